/*
 * Brings values from text files into the trace headers of a profile: heights and surface positions
 * from x, z points, and acquisition times from a table. Both imports load the profile's parameters
 * first, because Header supplies the trace count and increment, then parse the text and hand
 * RewriteTraceHeaders a callback that changes one header at a time. For the surface layout the
 * sorted points are split at x = 0 into two branches with summed lengths, which convert between
 * horizontal position and distance along the ground. The caller's failed flag is set early and
 * cleared only by a successful rewrite.
 */
#include "geometry/TopographyImport.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "geometry/NmeaSentences.h"
#include "geometry/ProfileCoordinates.h"
#include "geometry/TraceHeaderImport.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kMaxPoints = 65000;

// A run of separators counts as one, so "5,,7" gives two tokens and an empty column shifts the
// later ones left. The comma always separates: "1,5" is two tokens.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> out;
  std::string t;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == ',' || c == ';') {
      if (!t.empty()) out.push_back(t);
      t.clear();
    } else {
      t += c;
    }
  }
  if (!t.empty()) out.push_back(t);
  return out;
}

// A line that holds no x and z contributes no point.
std::vector<TTopographyPoint> ReadPoints(const std::vector<std::string>& lines) {
  std::vector<TTopographyPoint> points;
  for (const std::string& line : lines) {
    // The cap counts points in file order, before sorting, so later lines are dropped whatever
    // their x.
    if (points.size() >= kMaxPoints) break;
    const std::vector<std::string> t = Tokens(line);
    TTopographyPoint p;
    if (t.size() >= 2 && ParseGpsNumber(t[0], p.X) && ParseGpsNumber(t[1], p.Z)) points.push_back(p);
  }
  // The lookups need rising x; the stable sort keeps points of equal x in file order.
  std::stable_sort(points.begin(), points.end(),
                   [](const TTopographyPoint& a, const TTopographyPoint& b) { return a.X < b.X; });
  return points;
}

// The branch of one sign, starting at x = 0, with the summed surface
// length at every point.
struct TBranch {
  std::vector<TTopographyPoint> Points;
  // Parallel to Points, with Length[0] = 0: the points (0, 0) and (3, 4) give 0 and 5.
  std::vector<double> Length;
};

bool SplitBranches(const std::vector<TTopographyPoint>& points, TBranch& positive, TBranch& negative) {
  const auto zero = std::find_if(points.begin(), points.end(),
                                 [](const TTopographyPoint& p) { return std::fabs(p.X) <= 1e-20; });
  // Without a point at x = 0 there is no origin to measure from, and both branches stay empty.
  if (zero == points.end()) return false;
  for (auto it = zero; it != points.end(); ++it)
    if (it->X >= 0 || it == zero) positive.Points.push_back(*it);
  // A reverse iterator made from zero + 1 points at zero itself, so this branch too starts at the
  // origin and runs outward towards smaller x.
  for (auto it = std::make_reverse_iterator(zero + 1); it != points.rend(); ++it)
    if (it->X <= 0) negative.Points.push_back(*it);
  for (TBranch* b : {&positive, &negative}) {
    b->Length.assign(b->Points.size(), 0);
    for (std::size_t k = 1; k < b->Points.size(); ++k)
      b->Length[k] = b->Length[k - 1] +
                     std::hypot(b->Points[k].X - b->Points[k - 1].X, b->Points[k].Z - b->Points[k - 1].Z);
  }
  return true;
}

// Position and height of the point a surface distance s from x = 0.
TTopographyPoint AlongSurface(const TBranch& b, double s) {
  // Lengths are positive on both branches; the sign of s matters only for the extension past the
  // last point.
  const double a = std::fabs(s);
  for (std::size_t k = 0; k < b.Points.size(); ++k) {
    if (b.Length[k] < a) continue;
    if (k == 0 || b.Length[k] == a) return b.Points[k];
    // w is the share of the segment still to go back from point k. With (0, 0) and (3, 4), s = 2.5
    // gives w = 0.5 and the point (1.5, 2).
    const double w = (b.Length[k] - a) / (b.Length[k] - b.Length[k - 1]);
    return {b.Points[k].X + (b.Points[k - 1].X - b.Points[k].X) * w,
            b.Points[k].Z + (b.Points[k - 1].Z - b.Points[k].Z) * w};
  }
  const TTopographyPoint& end = b.Points.back();
  // Past the last point the ground is taken as level: on the same branch s = 7 lies 2 beyond
  // length 5 and gives (5, 4).
  const double beyond = a - b.Length.back();
  return {end.X + (s >= 0 ? beyond : -beyond), end.Z};
}

// The surface distance from x = 0 to the horizontal position d.
double SurfaceDistance(const TBranch& b, double d) {
  // Works on magnitudes, so both branches share one search for the first point at or beyond |d|;
  // the sign returns at the end.
  const double a = std::fabs(d);
  double result = 0;
  bool found = false;
  for (std::size_t k = 0; k < b.Points.size() && !found; ++k) {
    const double xk = std::fabs(b.Points[k].X);
    if (xk < a) continue;
    found = true;
    if (k == 0) {
      result = 0;
    } else {
      const double xp = std::fabs(b.Points[k - 1].X);
      // Interpolates the length by horizontal position: with (0, 0) and (3, 4), d = 1.5 gives 5 +
      // (0 - 5) * 1.5 / 3 = 2.5. On a vertical step xk equals xp, and the test avoids dividing by
      // zero.
      result = xk != xp ? b.Length[k] + (b.Length[k - 1] - b.Length[k]) * (xk - a) / (xk - xp) : b.Length[k];
    }
  }
  // Beyond the last point the horizontal excess is added as it is, matching the level ground of
  // AlongSurface.
  if (!found) result = b.Length.back() + (a - std::fabs(b.Points.back().X));
  return d < 0 ? -result : result;
}

// One of shot or receiver: its height, and with the surface layout its x.
void UpdateElevation(const std::vector<TTopographyPoint>& points, const TBranch* positive,
                     const TBranch* negative, bool useHeaderX, double nominal, double& x, double& z) {
  // p only selects where the height is looked up. The surface layout below overrides that height
  // and always starts from the header's x, whatever useHeaderX says.
  const double p = useHeaderX ? x : nominal;
  z = TopographyHeightAt(points, p);
  if (!positive) return;
  const TTopographyPoint at = AlongSurface(x >= 0 ? *positive : *negative, x);
  x = at.X;
  z = at.Z;
}

} // namespace

double TopographyHeightAt(const std::vector<TTopographyPoint>& points, double x) {
  if (x <= points.front().X) return points.front().Z;
  if (x >= points.back().X) return points.back().Z;
  const auto right = std::lower_bound(points.begin(), points.end(), x,
                                      [](const TTopographyPoint& p, double v) { return p.X < v; });
  if (right->X == x) return right->Z;
  // Here x lies strictly between left and right, so the divisor is not zero even with duplicate x
  // values. Points (0, 10) and (4, 18) give 12 at x = 1.
  const auto left = right - 1;
  return left->Z + (right->Z - left->Z) * (x - left->X) / (right->X - left->X);
}

void ImportTopography(bool& failed, const std::string& dataFile, const std::string& topographyFile,
                      const TTopographyOptions& options) {
  LoadProfileParameters(dataFile);
  // Set before the first early return, so each of them reports failure.
  failed = true;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(topographyFile, lines)) {
    platform::ShowError("error during opening topography file " + topographyFile);
    return;
  }
  const std::vector<TTopographyPoint> points = ReadPoints(lines);
  if (points.empty()) {
    platform::ShowError("no topography point within " + topographyFile);
    return;
  }
  TTopographyOptions o = options;
  TBranch positive, negative;
  if ((o.ApplyXZTopography || o.DistanceAlongTopography) && !SplitBranches(points, positive, negative)) {
    platform::ShowError("xz topography must have a value at x=0");
    // Only the surface options are dropped; the plain height update still goes ahead.
    o.ApplyXZTopography = o.DistanceAlongTopography = false;
  }
  const TBranch* pos = o.ApplyXZTopography ? &positive : nullptr;
  const TBranch* neg = o.ApplyXZTopography ? &negative : nullptr;
  // Copies, because the callback may move ProfileRange at trace 1, while the nominal positions of
  // the later traces must still count from the old start.
  const double start = ProfileRange.ProfileStart, end = ProfileRange.ProfileEnd, step = Header.TraceIncrement;
  TTraceHeaderRewrite r;
  r.RecordOutputName = false;
  r.Change = [&](std::int32_t i, TTraceHeaderRecord& h) {
    const double nominal = start + (i - 1) * step;
    double x = 0, z = 0;
    if (o.UpdateShotZ) {
      x = h.ShotX, z = h.ShotZ;
      UpdateElevation(points, pos, neg, o.UseHeaderX, nominal, x, z);
      h.ShotX = x, h.ShotZ = z;
    }
    if (o.UpdateReceiverZ) {
      x = h.ReceiverX, z = h.ReceiverZ;
      UpdateElevation(points, pos, neg, o.UseHeaderX, nominal, x, z);
      h.ReceiverX = x, h.ReceiverZ = z;
    }
    // Uses the shot and receiver x just stored, so it has to follow both updates.
    if (o.UpdateShotZ && o.UpdateReceiverZ) h.CmpX = (h.ShotX + h.ReceiverX) / 2;
    // The header distance is read as horizontal and replaced by the length along the ground,
    // keeping its sign.
    if (o.DistanceAlongTopography && !o.ApplyXZTopography)
      h.Distance = SurfaceDistance(h.Distance >= 0 ? positive : negative, h.Distance);
    // Shifts the range to begin at the first receiver with its length unchanged: 0 to 100 with a
    // receiver at -5 becomes -5 to 95.
    if (i == 1 && h.ReceiverX < 0 && !o.DistanceAlongTopography) {
      const double first = h.ReceiverX;
      SetProfileDirectionRange(static_cast<float>(first), static_cast<float>(first - start + end));
      ProfileRange.ProfileStart = first;
      ProfileRange.ProfileEnd = first - start + end;
    }
  };
  // A range moved to a negative first receiver belongs to the profile: its
  // parameter file is written in the same commit as the traces.
  if (!o.DistanceAlongTopography) {
    // Whether the parameter file must be written has to be known before the rewrite starts, so the
    // receiver update of trace 1 is worked out here in advance. It must stay in step with the
    // callback.
    std::vector<TTraceHeaderRecord> first;
    if (ReadAllTraceHeaders(dataFile, first) && !first.empty()) {
      double x = first[0].ReceiverX, z = 0;
      if (o.UpdateReceiverZ) UpdateElevation(points, pos, neg, o.UseHeaderX, start, x, z);
      r.WithParameterFile = x < 0;
    }
  }
  failed = !RewriteTraceHeaders(dataFile, r);
}

void ImportTraceTimesFromColumns(bool& failed, const std::string& dataFile, const std::string& tableFile,
                                 const TColumnTable& table) {
  LoadProfileParameters(dataFile);
  failed = true;
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(tableFile, lines)) {
    platform::ShowError("error during opening coordinate file " + tableFile);
    return;
  }
  const auto n = static_cast<std::size_t>(std::max(Header.TraceCount, 0));
  // known[k] holds the trace number k + 1 once a row gave its value and 0 otherwise; the zeros
  // mark the gaps for the interpolation.
  std::vector<std::int32_t> known(n, 0);
  std::vector<double> values(n, 0);
  for (std::size_t k = static_cast<std::size_t>(std::max(table.HeaderLines, 0)); k < lines.size(); ++k) {
    std::string line = lines[k];
    // A one-character token that ends a line is not read.
    if (line.size() >= 2 && std::string(" \t,;").find(line[line.size() - 2]) != std::string::npos)
      line.pop_back();
    const std::vector<std::string> t = Tokens(line);
    // Columns count from 1; a column below 1 or past the end of the row fails, and the row is then
    // skipped.
    auto at = [&t](int column, double& v) {
      return column >= 1 && static_cast<std::size_t>(column) <= t.size() &&
             ParseGpsNumber(t[static_cast<std::size_t>(column - 1)], v);
    };
    double trace = 0, value = 0, channel = 0;
    if (!at(table.TraceColumn, trace) || !at(table.ValueColumn, value) || !at(table.ChannelColumn, channel))
      continue;
    // Brings both ways of counting to 1-based: with CountFromZero, trace 0 of the table becomes i
    // = 1.
    const long i = std::lround(trace) + (table.CountFromZero ? 1 : 0);
    if (i < 1 || static_cast<std::size_t>(i) > n || std::lround(channel) != table.Channel) continue;
    // When a trace occurs in several rows, the last one wins.
    values[static_cast<std::size_t>(i - 1)] = value;
    known[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(i);
  }
  InterpolateColumnGaps(known, values);
  TTraceHeaderRewrite r;
  r.RecordOutputName = false;
  r.Change = [&](std::int32_t i, TTraceHeaderRecord& h) {
    // With another value mode the traces are rewritten with their headers unchanged.
    if (table.ValueMode != kColumnTimeOfDay) return;
    const double v = values[static_cast<std::size_t>(i - 1)];
    // Splits hhmmss.ss by decimal places: 123045.5 gives hh = 12, mm = 30 and 45.5 seconds, stored
    // as 45045.5 seconds.
    const double whole = std::trunc(v);
    const double hh = std::trunc(whole / 10000);
    const double mm = std::trunc((whole - hh * 10000) / 100);
    h.TimeCollect = hh * 3600 + mm * 60 + (v - hh * 10000 - mm * 100);
  };
  failed = !RewriteTraceHeaders(dataFile, r);
}
