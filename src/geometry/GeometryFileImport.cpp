/*
 * Reads a text table of shot and receiver positions and writes it into the trace headers of a
 * profile. One import assigns lines by trace number, the other treats them as support points along
 * the distance and interpolates values for each trace. Both load the profile's parameters first,
 * since the trace count and increment come from Header, and both hand RewriteTraceHeaders a
 * callback that fills one header at a time. The failed flag is raised before the file is read, so
 * an early return reports failure.
 */
#include "geometry/GeometryFileImport.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "geometry/TraceHeaderImport.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr std::size_t kMaxKeptLines = 1048576;

struct TGeometryLine {
  double Trace = 0, Distance = 0, ShotX = 0, ShotY = 0, ReceiverX = 0, ReceiverY = 0, ShotZ = 0,
         ReceiverZ = 0;
  bool HasZ = false;
};

// The numbers of a line; blanks and tabs after the last one end the line
// like its end does. False when a field is no number.
bool LineNumbers(const std::string& line, std::vector<double>& values) {
  values.clear();
  std::istringstream in(line);
  std::string token;
  // A blank line yields no tokens and returns true with no values, which ReadGeometryLines skips.
  while (in >> token) {
    long double v = 0;
    if (!platform::ParseFloat(token, v, true)) return false;
    values.push_back(static_cast<double>(v));
  }
  return true;
}

// A column a line does not carry takes the value the table gives for it.
TGeometryLine FromValues(const std::vector<double>& v, const TGeometryLine& previous) {
  TGeometryLine g;
  auto at = [&v](std::size_t k, double fallback) { return v.size() > k ? v[k] : fallback; };
  g.Trace = at(0, 0);
  g.Distance = at(1, 0);
  g.ShotX = at(2, previous.ShotX);
  g.ShotY = at(3, previous.ShotY);
  g.ReceiverX = at(4, g.ShotX);
  g.ReceiverY = at(5, g.ShotY);
  g.HasZ = v.size() >= 8;
  g.ShotZ = at(6, 0);
  g.ReceiverZ = at(7, 0);
  return g;
}

// The non-empty lines of the file (at most maxLines, 0 for all) as geometry
// lines; false with the message shown when it cannot be opened or read.
bool ReadGeometryLines(const std::string& file, std::size_t maxLines, std::vector<TGeometryLine>& lines) {
  std::vector<std::string> text;
  if (!platform::ReadTextLines(file, text)) {
    platform::ShowError("error during opening geometry file " + file);
    return false;
  }
  lines.clear();
  TGeometryLine previous;
  std::vector<double> values;
  for (const std::string& t : text) {
    if (maxLines != 0 && lines.size() >= maxLines) break;
    if (!LineNumbers(t, values)) {
      platform::ShowError("error during reading from geometry file " + file);
      return false;
    }
    if (values.empty()) continue;
    previous = FromValues(values, previous);
    lines.push_back(previous);
  }
  return true;
}

bool AllDistancesZero(const std::vector<TGeometryLine>& lines) {
  // True for an empty list as well, so a geometry file without lines ends the distance import with
  // the message about zero distances.
  return std::all_of(lines.begin(), lines.end(), [](const TGeometryLine& g) { return g.Distance == 0; });
}

// A weight of 0 gives a and 1 gives b; values outside 0..1 extrapolate. Trace and HasZ stay those
// of a.
TGeometryLine Blend(const TGeometryLine& a, const TGeometryLine& b, double w) {
  auto mix = [w](double x, double y) { return x + (y - x) * w; };
  TGeometryLine g = a;
  g.Distance = mix(a.Distance, b.Distance);
  g.ShotX = mix(a.ShotX, b.ShotX);
  g.ShotY = mix(a.ShotY, b.ShotY);
  g.ReceiverX = mix(a.ReceiverX, b.ReceiverX);
  g.ReceiverY = mix(a.ReceiverY, b.ReceiverY);
  g.ShotZ = mix(a.ShotZ, b.ShotZ);
  g.ReceiverZ = mix(a.ReceiverZ, b.ReceiverZ);
  return g;
}

// The values at position x from the kept lines (distances strictly
// increasing, at least two), and whether x lies within half an increment
// of a line.
TGeometryLine ValuesAt(const std::vector<TGeometryLine>& kept, double x, double halfStep, bool& nearLine) {
  // Finds the first line beyond x, so a line exactly at x becomes b below.
  const auto above = std::upper_bound(kept.begin(), kept.end(), x,
                                      [](double v, const TGeometryLine& g) { return v < g.Distance; });
  const auto a = static_cast<std::size_t>(above - kept.begin());
  if (a == 0) { // before the first line
    const double v = kept[0].Distance - x;
    nearLine = v < halfStep;
    // The negative weight extends the first segment backwards: lines at 10 and 20 with x = 7 give
    // -0.3.
    return Blend(kept[0], kept[1], -v / (kept[1].Distance - kept[0].Distance));
  }
  const std::size_t b = a - 1;
  const double u = x - kept[b].Distance;
  if (u == 0) {
    nearLine = true;
    return kept[b];
  }
  if (a == kept.size()) { // after the last line
    // Extends the last segment forwards: lines at 10 and 20 with x = 23 give the weight 13 / 10 =
    // 1.3.
    const double d = kept[b].Distance - kept[b - 1].Distance;
    nearLine = u < halfStep;
    return Blend(kept[b - 1], kept[b], (u + d) / d);
  }
  const double v = kept[a].Distance - x;
  nearLine = u < halfStep || v < halfStep;
  return Blend(kept[b], kept[a], u / (u + v));
}

} // namespace

void ImportGeometryFile(bool& failed, const std::string& dataFile, const std::string& geometryFile,
                        bool interpolate) {
  LoadProfileParameters(dataFile);
  failed = true;
  const std::int32_t n = Header.TraceCount;
  std::vector<TGeometryLine> lines;
  // At most as many lines as traces are read; the lower bound of 1 is needed because 0 means all
  // lines.
  if (!ReadGeometryLines(geometryFile, static_cast<std::size_t>(std::max(n, 1)), lines)) return;
  const bool zeroDistances = AllDistancesZero(lines);
  TTraceColumns c(n);
  for (const TGeometryLine& g : lines) {
    // Lines for traces outside the profile are skipped; a later line for the same trace overwrites
    // its positions.
    const long t = std::lround(g.Trace);
    if (t < 1 || t > n) continue;
    const auto k = static_cast<std::size_t>(t - 1);
    c.Distance[k] = g.Distance;
    if (zeroDistances) {
      // Without distances in the file the shot-receiver distance is used: shot 0,0 and receiver
      // 3,4 give 5.
      const double dz = g.HasZ ? g.ReceiverZ - g.ShotZ : 0;
      c.Distance[k] =
          std::sqrt(std::pow(g.ReceiverX - g.ShotX, 2) + std::pow(g.ReceiverY - g.ShotY, 2) + dz * dz);
    }
    c.ShotX[k] = g.ShotX;
    c.ShotY[k] = g.ShotY;
    c.ReceiverX[k] = g.ReceiverX;
    c.ReceiverY[k] = g.ReceiverY;
    if (g.HasZ) {
      c.ShotZ[k] = g.ShotZ;
      c.ReceiverZ[k] = g.ReceiverZ;
    }
    c.Read[k] = 1;
  }
  TTraceHeaderRewrite r;
  r.Change = [&c, interpolate](std::int32_t i, TTraceHeaderRecord& h) { c.WriteInto(i, h, interpolate); };
  r.InterpolateMarked = interpolate;
  failed = !RewriteTraceHeaders(dataFile, r);
}

void ImportGeometryFileByDistance(bool& failed, const std::string& dataFile,
                                  const std::string& geometryFile) {
  LoadProfileParameters(dataFile);
  failed = true;
  std::vector<TGeometryLine> lines;
  if (!ReadGeometryLines(geometryFile, 0, lines)) return;
  // Only the first TraceCount lines decide, even if later ones carry distances.
  const std::size_t prescan =
      std::min(lines.size(), static_cast<std::size_t>(std::max(Header.TraceCount, 0)));
  if (AllDistancesZero({lines.begin(), lines.begin() + static_cast<long>(prescan)})) {
    platform::ShowError("all distancies within ASCII-file are 0");
    return;
  }
  std::vector<TGeometryLine> kept;
  for (const TGeometryLine& g : lines) {
    if (kept.size() >= kMaxKeptLines) break;
    // ValuesAt searches and divides by distance gaps, so only rising distances are kept: 0, 5, 5,
    // 3, 8 leaves 0, 5, 8.
    if (kept.empty() ? g.Distance > -1e20 : g.Distance > kept.back().Distance) kept.push_back(g);
  }
  if (kept.size() < 2) {
    platform::ShowError("number of lines within geometry file must be grreater than 1");
    return;
  }
  // The last line read, kept or not, decides on z for the whole profile.
  const bool withZ = lines.back().HasZ;
  const double start = ProfileRange.ProfileStart, step = Header.TraceIncrement;
  const double halfStep = std::fabs(step) / 2;
  const bool gpsMarker = GpsMarkerWanted();
  const std::int16_t gpsCode = gpsMarker ? GpsMarkerCode() : 0;
  TTraceHeaderRewrite r;
  r.Change = [&](std::int32_t i, TTraceHeaderRecord& h) {
    bool nearLine = false;
    // With start 10 and step 0.5, trace 5 lies at 12.
    const TGeometryLine g = ValuesAt(kept, start + (i - 1) * step, halfStep, nearLine);
    h.Distance = g.Distance;
    h.ShotX = g.ShotX;
    h.ShotY = g.ShotY;
    h.ReceiverX = g.ReceiverX;
    h.ReceiverY = g.ReceiverY;
    h.CmpX = (g.ShotX + g.ReceiverX) / 2;
    h.CmpY = (g.ShotY + g.ReceiverY) / 2;
    if (withZ) {
      h.ShotZ = g.ShotZ;
      h.ReceiverZ = g.ReceiverZ;
    }
    // Traces further from a line keep the marker they had; the test is strict, so a line midway
    // between two traces marks neither.
    if (nearLine && gpsMarker) h.Marker = gpsCode;
  };
  failed = !RewriteTraceHeaders(dataFile, r);
}
