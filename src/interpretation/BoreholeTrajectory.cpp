/*
 * Turns the surveyed points of a hole, read from fixed-column lines, into points at regular
 * profile positions or into a length and height curve for drawing. Both ways skip blank lines and
 * measure length as the sum of straight distances between neighbouring points, with 0 at the
 * first. The resampling walks the segments once, forwards, interpolates at each position and
 * collects a text line per point, written out after the last one. Nothing is kept between calls;
 * results go into the caller's structures.
 */
#include "interpretation/BoreholeTrajectory.h"

#include "interpretation/PickExportsAscii.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::int32_t kMaxResampledPoints = 65000;

// The standard conversion of a column range: leading and trailing blanks
// allowed; anything else that is no number reads 0.
double ColumnNumber(const std::string& line, std::size_t column, std::size_t width) {
  if (line.size() < column) return 0;
  std::string field = line.substr(column - 1, width);
  const auto first = field.find_first_not_of(" \t");
  if (first == std::string::npos) return 0;
  const auto last = field.find_last_not_of(" \t\r");
  field = field.substr(first, last - first + 1);
  // from_chars takes a minus sign but no leading plus.
  if (!field.empty() && field[0] == '+') field.erase(0, 1);
  double v = 0;
  const auto r = std::from_chars(field.data(), field.data() + field.size(), v);
  // The number must fill the whole trimmed field: "12.5" reads 12.5, while "12.5m" reads 0.
  return r.ec == std::errc{} && r.ptr == field.data() + field.size() ? v : 0;
}

double Distance(const TBoreholeXyz& a, const TBoreholeXyz& b) {
  return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
}

bool BlankLine(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// Removes width characters at column and inserts text there; a line
// shorter than the column takes the text at its end.
void ReplaceField(std::string& line, std::size_t column, std::size_t width, const std::string& text) {
  // erase and insert throw for a position past the end, hence the limit to the line's size.
  const std::size_t at = std::min(column - 1, line.size());
  line.erase(at, width);
  line.insert(at, text);
}

// The segment of the trajectory walk: P1 to P2 from length S0 on.
struct TSegment {
  TBoreholeXyz P1, P2;
  double S0 = 0, L = 0;
  // The file line of P2; columns that the resampling does not replace are carried over from it.
  std::string Template;
  double S1() const { return S0 + L; }
};

} // namespace

// The limits start inverted, minimum above maximum, so the first point has to set both; that is
// why no test is an else of another.
void TCurveRanges::Widen(double length, double z) {
  if (length < MinLength) MinLength = length;
  if (length > MaxLength) MaxLength = length;
  if (z < MinZ) MinZ = z;
  if (z > MaxZ) MaxZ = z;
}

TBoreholeXyz TrajectoryLinePoint(const std::string& line) {
  return {ColumnNumber(line, 49, 12), ColumnNumber(line, 61, 12), ColumnNumber(line, 73, 10)};
}

std::string ResampledBoreholeLine(std::string line, double p, const TBoreholeXyz& at) {
  ReplaceField(line, 9, 8, FixedField(0.1 * p, 8, 2));
  ReplaceField(line, 17, 8, FixedField(p, 8, 2));
  ReplaceField(line, 49, 12, FixedField(at.X, 12, 3));
  ReplaceField(line, 61, 12, FixedField(at.Y, 12, 3));
  ReplaceField(line, 73, 12, FixedField(at.Z, 12, 3));
  return line;
}

bool ResampleBoreholeTrajectory(const TResampleRequest& q, TResampledBorehole& out) {
  out = {};
  const double inc = q.TraceIncrement;
  if (!(inc > 0)) return false;
  const std::int32_t k = std::max(q.Resolution, 1);
  // Rounded to whole increments: 0.7 at an increment of 0.5 is 1.4 increments, which gives e =
  // 0.5.
  const double e = static_cast<double>(platform::Round(q.Extrapolation / inc)) * inc;
  const auto start = static_cast<float>(q.ProfileStart - e);
  const auto end = static_cast<float>(q.ProfileStart + (q.TraceCount - 1) * inc + e);
  std::vector<std::string> all;
  if (!platform::ReadTextLines(q.TrajectoryFile, all)) return false;
  std::vector<std::string> lines;
  for (const std::string& l : all)
    if (!BlankLine(l)) lines.push_back(l);
  if (lines.empty()) return false;

  // Each trace position, the last included, brings k points: 101 traces at 0.1 with k = 2 and no
  // extrapolation give 2 x (100 + 1) = 202 points, the last half an increment past the last trace.
  // Rounding absorbs the float error of start and end.
  const std::int64_t n64 = k * q.TraceCount - 1 > 0
                               ? k * (platform::Round((static_cast<double>(end) - start) / inc) + 1)
                               : static_cast<std::int64_t>(k) * q.TraceCount;
  if (n64 > kMaxResampledPoints) {
    platform::ShowError("max. number " + std::to_string(kMaxResampledPoints) + " of traces exceeded");
    return false;
  }
  const auto n = static_cast<std::int32_t>(std::max<std::int64_t>(n64, 0));
  std::size_t next = 0;
  TSegment s;
  s.P1 = TrajectoryLinePoint(lines[next]);
  s.Template = lines[next++];
  s.P2 = s.P1;
  if (next < lines.size()) {
    s.P2 = TrajectoryLinePoint(lines[next]);
    s.Template = lines[next++];
  }
  s.L = Distance(s.P1, s.P2);

  out.P.assign(static_cast<std::size_t>(n) + 1, 0);
  out.X = out.Y = out.Z = out.P;
  double smallest = 1.0e10, largest = -1.0e11;
  std::vector<std::string> written;
  written.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 1; i <= n; ++i) {
    const double p = start + (i - 1) * inc / k;
    // Positions grow with i, so the walk never has to step back. With survey points at lengths 0,
    // 5 and 12, p = 7 moves on to the segment with S0 = 5 and L = 7. A repeated point in between
    // makes a segment of length 0, which is passed over because p still exceeds S1.
    while (p > s.S1() && next < lines.size()) {
      s.P1 = s.P2;
      // S1() still uses the old L here, so this must come before L is recomputed.
      s.S0 = s.S1();
      s.P2 = TrajectoryLinePoint(lines[next]);
      s.Template = lines[next++];
      s.L = Distance(s.P1, s.P2);
    }
    TBoreholeXyz at = s.P2;
    if (s.L > 0) {
      // p = 7 with S0 = 5 and L = 7 gives t = 2/7. Beyond the last survey point t exceeds 1 and
      // the last segment is continued in a straight line.
      const double t = (p - s.S0) / s.L;
      at = {s.P1.X + t * (s.P2.X - s.P1.X), s.P1.Y + t * (s.P2.Y - s.P1.Y), s.P1.Z + t * (s.P2.Z - s.P1.Z)};
    } else if (p <= s.S1()) {
      // Only the first segment can get here, as later ones are entered once p is past their start.
      platform::ShowError("profile start coordinate < 0");
      return false;
    }
    // A last segment of length 0 (a one-point file, or the last two points
    // alike) leaves the positions beyond it at the last point.
    const auto u = static_cast<std::size_t>(i);
    out.P[u] = p, out.X[u] = at.X, out.Y[u] = at.Y, out.Z[u] = at.Z;
    if (p < smallest) smallest = p, out.Start = at;
    if (p > largest) largest = p, out.End = at;
    written.push_back(ResampledBoreholeLine(s.Template, p, at));
  }
  // Set last, so a false return leaves N at 0 even when the arrays are already sized.
  out.N = n;
  // The resampled file only feeds the 3D view: a failure is said once and
  // the migration goes on with the points.
  if (!q.ResampledFile.empty() && !platform::WriteTextLines(q.ResampledFile, written))
    platform::ShowError("error during opening outputfile " + q.ResampledFile);
  return true;
}

bool ReadBoreholeTrajectory(const std::string& file, TBoreholeCurve& curve, TCurveRanges& ranges) {
  curve = {};
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) return false;
  TBoreholeXyz previous;
  double length = 0;
  for (const std::string& line : lines) {
    // Points past the limit are dropped without a message, and the result is still true.
    if (curve.Length.size() == static_cast<std::size_t>(kMaxResampledPoints)) break;
    if (BlankLine(line)) continue;
    const TBoreholeXyz at = TrajectoryLinePoint(line);
    if (!curve.Length.empty()) length += Distance(previous, at);
    previous = at;
    // Summed in double and narrowed only for storage, so float rounding does not build up along
    // the hole.
    curve.Length.push_back(static_cast<float>(length));
    curve.Z.push_back(static_cast<float>(at.Z));
    ranges.Widen(length, at.Z);
  }
  return true;
}
