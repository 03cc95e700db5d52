/*
 * Computes shot and receiver positions for borehole profiles and writes them into the trace
 * headers. One import builds a table of probe positions per trace from a position file, optionally
 * looking depths up in two deviation tables; the other reads two trajectories and moves the
 * positions already in the headers along them. Both load the profile parameters first, read all
 * their input before touching the data, and hand a per-trace callback to RewriteTraceHeaders.
 * Their failed flag is set early, so each early return reports failure.
 */
#include "geometry/BoreholeGeometry.h"

#include "datafile/FileNameRoutines.h"
#include "geometry/NmeaSentences.h"
#include "geometry/TraceHeaderImport.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <cmath>
#include <optional>
#include <sstream>

namespace {

constexpr std::size_t kMaxDeviationLines = 10000;
constexpr std::size_t kMaxTrajectoryPoints = 65000;

// Splits at blanks, tabs, commas and semicolons. Empty pieces and pieces that ParseGpsNumber
// rejects leave no gap, so the numbers after them move up: "5,,7" gives two values, not three.
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> out;
  std::string t;
  const auto flush = [&] {
    double v = 0;
    if (!t.empty() && ParseGpsNumber(t, v)) out.push_back(v);
    t.clear();
  };
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == ';')
      flush();
    else
      t += c;
  }
  // The last number has no separator after it and would be lost without this call.
  flush();
  return out;
}

bool ReadDeviationTable(const std::string& file, std::vector<TDeviationLine>& table) {
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during opening Ramac borehole file " + file);
    return false;
  }
  for (const std::string& line : lines) {
    const std::vector<double> v = Numbers(line);
    // Lines with fewer than four numbers, such as headings, are skipped; further columns are
    // ignored.
    if (v.size() < 4) continue;
    // Reaching the limit only warns: the lines read so far are kept and the import goes on.
    if (table.size() == kMaxDeviationLines) {
      platform::ShowWarning("max.number 10000 of borehole values reached");
      break;
    }
    table.push_back({v[0], {v[1], v[2], v[3]}});
  }
  return true;
}

// One line covers the traces First + 1 to Last; the transmitter moves over them while the receiver
// stays at one depth.
struct TTlfLine {
  long First = 0, Last = 0;
  double TransmitterStart = 0, TransmitterEnd = 0, Receiver = 0;
};

// Lines are read up to the first one that does not hold the five numbers.
std::vector<TTlfLine> TlfLines(const std::vector<std::string>& lines) {
  std::vector<TTlfLine> out;
  // Starts at 1 because the first line of the file is not read as data.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::istringstream in(lines[k]);
    TTlfLine l;
    if (!(in >> l.First >> l.Last >> l.TransmitterStart >> l.TransmitterEnd >> l.Receiver)) break;
    out.push_back(l);
  }
  return out;
}

struct TProbes {
  TBoreholePoint Shot, Receiver;
};

// The midpoint is set in x and y only.
void SetProbes(TTraceHeaderRecord& h, const TProbes& p) {
  h.ShotX = p.Shot.X;
  h.ShotY = p.Shot.Y;
  h.ShotZ = p.Shot.Z;
  h.ReceiverX = p.Receiver.X;
  h.ReceiverY = p.Receiver.Y;
  h.ReceiverZ = p.Receiver.Z;
  h.CmpX = (p.Shot.X + p.Receiver.X) / 2;
  h.CmpY = (p.Shot.Y + p.Receiver.Y) / 2;
}

double Length3D(const TBoreholePoint& a, const TBoreholePoint& b) {
  return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
}

} // namespace

// Expects the lines in ascending depth, since the search stops at the first line not above d. With
// depth 0 at X 0 and depth 10 at X 4, d = 2.5 stops at the second line; w is 7.5 / 10 = 0.75 and X
// becomes 4 + (0 - 4) * 0.75 = 1.
TBoreholePoint DeviationPositionAt(const std::vector<TDeviationLine>& table, double d) {
  if (table.empty()) return {};
  std::size_t k = 0;
  while (k + 1 < table.size() && d > table[k].Depth)
    ++k;
  // Between two lines (the last one included) the place is interpolated;
  // above the first and below the last line the end line's place holds.
  if (k == 0 || d == table[k].Depth || d > table[k].Depth) return table[k].At;
  const double span = table[k].Depth - table[k - 1].Depth;
  const double w = span > 0 ? (table[k].Depth - d) / span : 0;
  const TBoreholePoint& a = table[k].At;
  const TBoreholePoint& b = table[k - 1].At;
  return {a.X + (b.X - a.X) * w, a.Y + (b.Y - a.Y) * w, a.Z + (b.Z - a.Z) * w};
}

TBoreholePoint PositionAlongTrajectory(const std::vector<TBoreholePoint>& points, double depth) {
  if (points.empty()) return {};
  const double target = points[0].Z + depth;
  double h = points[0].Z;
  for (std::size_t p = 1; p < points.size() && h > target; ++p) {
    const double previous = h;
    h -= Length3D(points[p - 1], points[p]);
    if (h <= target) {
      const double w = previous != h ? (target - h) / (previous - h) : 0;
      const TBoreholePoint& a = points[p];
      const TBoreholePoint& b = points[p - 1];
      return {a.X + (b.X - a.X) * w, a.Y + (b.Y - a.Y) * w, a.Z + (b.Z - a.Z) * w};
    }
  }
  // Holds only when the loop never ran, that is for a depth of zero or above the top, because a
  // target reached inside the loop has already returned.
  if (h <= target) return points[0];
  const TBoreholePoint& last = points.back();
  // target - h is the negative rest beyond the last point. In the example above, depth -7 leaves
  // -2, so z becomes -6 while x stays 3.
  return {last.X, last.Y, target - h + last.Z};
}

// The list is emptied first, so a failed open leaves no old points. The sort matters to
// PositionAlongTrajectory, which takes the first point as the top; its cost grows with the square
// of the point count.
bool ReadBoreholeTrajectory(const std::string& file, std::vector<TBoreholePoint>& points) {
  points.clear();
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) {
    platform::ShowError("error during opening borehole file " + file);
    return false;
  }
  for (const std::string& line : lines) {
    if (points.size() == kMaxTrajectoryPoints) break;
    const std::vector<double> v = Numbers(line);
    if (v.size() >= 3) points.push_back({v[0], v[1], v[2]});
  }
  // The exchange sort of the system: later points with a larger z move up.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j)
      if (points[j].Z > points[i].Z) std::swap(points[i], points[j]);
  return true;
}

void ImportRamacBorehole(bool& failed, const std::string& dataFile, const std::string& tlfFile,
                         double transmitterX, double receiverX, bool useDeviationFiles) {
  LoadProfileParameters(dataFile);
  failed = true;
  std::vector<TDeviationLine> transmitter, receiver;
  if (useDeviationFiles) {
    const std::string folder = ExtractDirectoryPart(tlfFile, false);
    if (!ReadDeviationTable(platform::JoinPath(folder, "F1.FOT"), transmitter)) return;
    if (!ReadDeviationTable(platform::JoinPath(folder, "F2.FOT"), receiver)) return;
  }
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(tlfFile, lines)) {
    platform::ShowError("error during opening geometry file " + tlfFile);
    return;
  }
  const auto count = static_cast<std::size_t>(std::max(Header.TraceCount, 0));
  // Traces that no line of the position file covers stay empty here and keep their header
  // positions.
  std::vector<std::optional<TProbes>> probes(count);
  for (const TTlfLine& l : TlfLines(lines)) {
    // The range is divided by the number of traces, so the end value lies one step past the last
    // one: First 0, Last 10, from 1 to 6 gives a step of 0.5, trace 1 at 1 and trace 10 at 5.5.
    const double step =
        l.Last - l.First >= 1 ? (l.TransmitterEnd - l.TransmitterStart) / (l.Last - l.First) : 0;
    for (long i = l.First + 1; i <= l.Last; ++i) {
      // Trace numbers outside the profile are skipped, which keeps the index into probes valid.
      if (i < 1 || i > static_cast<long>(count)) continue;
      const double d = l.TransmitterStart + static_cast<double>(i - l.First - 1) * step;
      TProbes p;
      if (useDeviationFiles) {
        p.Shot = DeviationPositionAt(transmitter, d);
        p.Receiver = DeviationPositionAt(receiver, l.Receiver);
      } else {
        // Without deviation files the depth goes into y, and z stays 0.
        p.Shot = {transmitterX, d, 0};
        p.Receiver = {receiverX, l.Receiver, 0};
      }
      // Where lines overlap, the later one wins.
      probes[static_cast<std::size_t>(i - 1)] = p;
    }
  }
  TTraceHeaderRewrite r;
  r.Change = [&](std::int32_t i, TTraceHeaderRecord& h) {
    if (i >= 1 && static_cast<std::size_t>(i) <= probes.size() && probes[static_cast<std::size_t>(i - 1)])
      SetProbes(h, *probes[static_cast<std::size_t>(i - 1)]);
  };
  failed = !RewriteTraceHeaders(dataFile, r);
}

void ApplyBoreholeDeviations(bool& failed, const std::string& dataFile, const std::string& transmitterFile,
                             const std::string& receiverFile) {
  LoadProfileParameters(dataFile);
  failed = true;
  std::vector<TBoreholePoint> transmitter, receiver;
  if (!ReadBoreholeTrajectory(transmitterFile, transmitter) ||
      !ReadBoreholeTrajectory(receiverFile, receiver))
    return;
  TTraceHeaderRewrite r;
  r.Change = [&](std::int32_t, TTraceHeaderRecord& h) {
    // A trajectory file without usable points is no error; that probe's positions stay unchanged.
    if (!transmitter.empty()) {
      // The old z is the depth along the hole and is then overwritten with the resulting height,
      // so a second pass over the same profile would start from the moved values.
      const TBoreholePoint s = PositionAlongTrajectory(transmitter, h.ShotZ);
      h.ShotX = s.X, h.ShotY = s.Y, h.ShotZ = s.Z;
    }
    if (!receiver.empty()) {
      const TBoreholePoint g = PositionAlongTrajectory(receiver, h.ReceiverZ);
      h.ReceiverX = g.X, h.ReceiverY = g.Y, h.ReceiverZ = g.Z;
    }
  };
  failed = !RewriteTraceHeaders(dataFile, r);
}
