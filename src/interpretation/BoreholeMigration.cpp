/*
 * Turns travel-time picks along a borehole into reflector positions, one reflector class after the
 * other, and reads the resulting text file back as a curve. MigrateBoreholePicks resamples the
 * trajectory, sorts the picks and calls MigrateReflectorClass per class; that turns the borehole,
 * builds the envelope of the picks' ellipses at each point, corrects it, turns it back and filters
 * it. The steps share one TClassWork, in which index 0 is unused and a Pick of 0 means that a
 * point has no reflector. The class code travels through the global CurrentVMCode, which must be
 * set before each class. Output lines are collected and written once at the end.
 */
#include "interpretation/BoreholeMigration.h"

#include "base/NumericRoutines.h"
#include "datafile/TraceHeaderArrays.h"
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickOperations.h"
#include "model/ProcessingStatus.h"
#include "platform/DiskSpace.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

using TDir = TMigrationDirection;

constexpr std::int32_t kMaxPoints = 65000;

// Chooses the plane of the ellipse and the coordinate that is compared: Z for Up and Down, X for
// Left and Right.
bool Vertical(TDir d) { return d == TDir::Up || d == TDir::Down; }

// The work values of one class.
struct TClassWork {
  // In the turned coordinates of the class, because the borehole is turned before the picks are
  // located.
  std::vector<TBoreholeXyz> Location; // per pick (index from 1)
  std::vector<double> Offset;
  std::vector<std::uint8_t> Edge; // 0 none, 1 start, 2 end
  // Pick numbers of the class in sorted order.
  std::vector<std::int32_t> Members;
  // Per point.
  std::vector<TBoreholeXyz> Reflector;
  // Pick is the number of the winning pick; later steps drop a point by setting it to 0 and leave
  // its other values in place.
  std::vector<std::int32_t> Pick, Code;
  std::vector<float> Amplitude;
  // Best and Second are the winning and the next coordinate along the direction, with 0 for no
  // second value; Radius is the distance the reflector must have from its pick.
  std::vector<double> Best, Second, Radius;
};

// The sign counts as one of the four places: 7 gives "0007" and -7 gives "-007", each filled with
// blanks to 8 characters.
std::string CodeField(std::int32_t code) {
  std::string digits = std::to_string(code < 0 ? -static_cast<std::int64_t>(code) : code);
  if (digits.size() < (code < 0 ? 3u : 4u)) digits.insert(0, (code < 0 ? 3u : 4u) - digits.size(), '0');
  std::string s = (code < 0 ? "-" : "") + digits;
  s.resize(8, ' ');
  return s;
}

// A number wider than the field is not cut, so it would shift the columns behind it.
std::string IntRight(std::int64_t v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

bool InClass(std::int32_t code, std::int32_t first, std::int32_t step) {
  // The sign of a code is ignored: with first 50 and step 25 both 60 and -60 belong to the class,
  // 75 does not. The 64-bit value keeps the absolute value from overflowing.
  const std::int64_t d = std::llabs(static_cast<std::int64_t>(code)) - first;
  return d >= 0 && d <= step - 1;
}

void TurnPlan(TResampledBorehole& b, double c, double s) {
  for (std::int32_t i = 1; i <= b.N; ++i) {
    // Both old coordinates are saved first, since each new one needs both. Start, End and the
    // positions P are not turned.
    const double x = b.X[i], y = b.Y[i];
    b.X[i] = x * c - y * s;
    b.Y[i] = x * s + y * c;
  }
}

void TurnXz(TResampledBorehole& b, double c, double s) {
  // A turn by the migration angle brings the direction (sin, cos) in X and Z onto the Z axis.
  for (std::int32_t i = 1; i <= b.N; ++i) {
    const double x = b.X[i], z = b.Z[i];
    b.X[i] = x * c - z * s;
    b.Z[i] = x * s + z * c;
  }
}

// Moves the points in plan only; depth and position along the borehole stay as they are.
void ProjectOntoPlanLine(TResampledBorehole& b) {
  double slope = 0, intercept = 0, xVertical = 0;
  bool vertical = false;
  LineThroughTwoPoints(b.Start.X, b.Start.Y, b.End.X, b.End.Y, slope, intercept, xVertical, vertical);
  for (std::int32_t i = 1; i <= b.N; ++i) {
    double fx = 0, fy = 0;
    PerpendicularFootOnLine(b.X[i], b.Y[i], fx, fy, slope, intercept, xVertical, vertical);
    b.X[i] = fx, b.Y[i] = fy;
  }
}

// The first resampled point within 0.01 of d (the positions increase).
TBoreholeXyz LocationOf(const TResampledBorehole& b, double d) {
  // The binary search relies on increasing positions. A pick without a point within 0.01 gets a
  // default location.
  const auto first = std::lower_bound(b.P.begin() + 1, b.P.begin() + 1 + b.N, d - 0.01);
  for (auto it = first; it != b.P.begin() + 1 + b.N && *it <= d + 0.01; ++it)
    if (std::fabs(d - *it) <= 0.01) {
      const auto i = static_cast<std::size_t>(it - b.P.begin());
      return {b.X[i], b.Y[i], b.Z[i]};
    }
  return {};
}

// Here from and to are places in Members, counted from 0, and not pick numbers. They are clipped,
// so a run shorter than the number of edge picks is no problem.
void MarkRange(TClassWork& w, std::int64_t from, std::int64_t to, std::uint8_t mark) {
  const auto m = static_cast<std::int64_t>(w.Members.size());
  for (std::int64_t j = std::max<std::int64_t>(from, 0); j <= std::min(to, m - 1); ++j)
    w.Edge[static_cast<std::size_t>(w.Members[static_cast<std::size_t>(j)])] = mark;
}

// Step 7: offsets, borehole locations and edge marks of the class picks.
struct TTraceOffsets {
  std::vector<double> sx, sy, sz, rx, ry, rz;
};

void PreparePicks(std::int32_t n, const TotalLineGraphRecord& picks, const TResampledBorehole& b,
                  const TMigrationRun& run, const TTraceOffsets& traces, std::int32_t first,
                  std::int32_t step, TClassWork& w) {
  const std::vector<double>& sx = traces.sx;
  const std::vector<double>& rx = traces.rx;
  const auto slots = static_cast<std::size_t>(n) + 1;
  w.Location.assign(slots, {});
  w.Offset.assign(slots, run.SRDistance);
  w.Edge.assign(slots, 0);
  w.Members.clear();
  // At least one pick is marked at each edge.
  const std::int64_t e = std::max(run.EdgePicks, 1);
  for (std::int32_t j = 1; j <= n; ++j) {
    const TPickRecord& p = PickAt(picks, j);
    const auto u = static_cast<std::size_t>(j);
    if (run.UseTraceHeaderDistances) {
      // Trace numbers start at 1, the header arrays at 0. The offset is the difference of the x
      // coordinates alone, and a trace outside the arrays gets offset 0, not SRDistance.
      const std::int64_t t = static_cast<std::int64_t>(p.TraceNo) - 1;
      w.Offset[u] = t >= 0 && t < static_cast<std::int64_t>(rx.size())
                        ? std::fabs(rx[static_cast<std::size_t>(t)] - sx[static_cast<std::size_t>(t)])
                        : 0;
    }
    w.Location[u] = LocationOf(b, p.Distance);
    if (!InClass(p.Code, first, step)) continue;
    const auto k = static_cast<std::int64_t>(w.Members.size());
    // A run is a stretch of class picks with the same code; a change of code ends one and starts
    // the next.
    const bool startsRun = k == 0 || p.Code != PickAt(picks, w.Members.back()).Code;
    w.Members.push_back(j);
    if (!startsRun) continue;
    // The marks of the picks not yet met are set as they join.
    if (k > 0) MarkRange(w, k - e, k - 1, 2);
    // End marks are set later and replace start marks. With two edge picks and the codes 50 50 50
    // 51 51 51 the marks end up as 1 2 2 1 2 2.
    w.Edge[u] = 1;
    for (std::int32_t later = j + 1, marked = 1; later <= n && marked < e; ++later)
      if (InClass(PickAt(picks, later).Code, first, step)) {
        w.Edge[static_cast<std::size_t>(later)] = 1;
        ++marked;
      }
  }
  // No later pick closes the last run, so its end is marked here.
  const auto m = static_cast<std::int64_t>(w.Members.size());
  if (m > 0) MarkRange(w, m - e, m - 1, 2);
}

// Needed before each class: Envelope takes a Pick of 0 as "nothing found yet" and moves Best into
// Second.
void ClearPoints(TClassWork& w, std::int32_t points) {
  const auto slots = static_cast<std::size_t>(points) + 1;
  w.Reflector.assign(slots, {});
  w.Pick.assign(slots, 0);
  w.Code.assign(slots, 0);
  w.Amplitude.assign(slots, 0);
  w.Best.assign(slots, 0);
  w.Second.assign(slots, 0);
  w.Radius.assign(slots, 0);
}

// Step 9 at point i.
void Envelope(std::int32_t i, const TResampledBorehole& b, const TotalLineGraphRecord& picks, double v,
              TDir dir, double alpha, TClassWork& w) {
  // Each pick of the class offers one candidate, the point of its ellipse at the distance s
  // between borehole point and pick; the candidate reaching furthest in the direction wins.
  const auto u = static_cast<std::size_t>(i);
  const double xi = b.X[u], yi = b.Y[u], zi = b.Z[u];
  const double sa = std::sin(alpha), ca = std::cos(alpha);
  for (const std::int32_t k : w.Members) {
    const TBoreholeXyz& B = w.Location[static_cast<std::size_t>(k)];
    const double a = w.Offset[static_cast<std::size_t>(k)];
    const TPickRecord& p = PickAt(picks, k);
    const double s = Vertical(dir) ? std::sqrt((B.X - xi) * (B.X - xi) + (B.Y - yi) * (B.Y - yi))
                                   : std::sqrt((B.Y - yi) * (B.Y - yi) + (B.Z - zi) * (B.Z - zi));
    // The time over the offset is added to the pick time. For a time of 0 or more this keeps A at
    // half the offset or above, so B2 is not negative.
    const double T = p.Time + std::fabs(a) / v;
    const double A = 0.5 * T * v;
    const double B2 = A * A - 0.25 * a * a;
    const double minor = B2 >= 0 ? std::sqrt(B2) : 0;
    double phi = 0;
    // A point beyond the end of the ellipse leaves phi at 0 and the pick is passed over.
    if (A != 0 && s / A >= -1 && s / A <= 1) phi = ArcCosViaArcTan(static_cast<float>(s / A));
    if (phi == 0) continue;
    // Example: time 10, v 0.1 and offset 1 give T = 20, A = 1 and minor = 0.866; at s = 0.6 the
    // sine is 0.8 and h = 0.693.
    const double h = std::fabs(minor * std::sin(phi));
    TBoreholeXyz c;
    if (Vertical(dir))
      c = {xi + h * sa, yi, B.Z + h * ca};
    else
      c = {B.X + h * sa, yi, zi + h * ca};
    const bool none = w.Pick[u] == 0;
    const TBoreholeXyz& now = w.Reflector[u];
    // Up wants the largest Z, Down the smallest, Right the largest X and Left the smallest. Equal
    // values keep the earlier pick.
    const bool better = none || (dir == TDir::Up && c.Z > now.Z) || (dir == TDir::Down && c.Z < now.Z) ||
                        (dir == TDir::Left && c.X < now.X) || (dir == TDir::Right && c.X > now.X);
    if (better) {
      w.Code[u] = p.Code;
      w.Amplitude[u] = p.Amplitude;
      w.Reflector[u] = c;
      w.Pick[u] = k;
      // Distance from the centre of the ellipse to the candidate; in the example above, the root
      // of 0.48 + 0.36, or 0.917. CorrectRadii restores it later.
      w.Radius[u] =
          std::sqrt(minor * std::sin(phi) * minor * std::sin(phi) + A * std::cos(phi) * A * std::cos(phi));
      // The beaten value moves to Second, so this must come before Best is overwritten. For the
      // first pick Best is still 0 and Second stays empty.
      w.Second[u] = w.Best[u];
      w.Best[u] = Vertical(dir) ? c.Z : c.X;
    } else if (dir == TDir::Up && (w.Second[u] < c.Z || w.Second[u] == 0)) {
      // For Up, a candidate that loses to the best can still raise the second value; in the other
      // directions Second changes only when the best is beaten.
      w.Second[u] = c.Z;
    }
  }
}

double DistanceTo(const TBoreholeXyz& a, const TBoreholeXyz& b) {
  return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
}

// Step 10: each step moves the point along the direction by the change of
// D that direction gives to first order (a Newton step on D); where the
// direction is across the line to the pick, by the whole difference.
void CorrectRadii(std::int32_t points, double alpha, TClassWork& w) {
  // The shift along a slanted direction in Envelope changes the distance to the pick, which is why
  // the radius has to be restored.
  const double dx = std::sin(alpha), dz = std::cos(alpha);
  for (std::int32_t i = 1; i <= points; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (w.Pick[u] == 0) continue;
    const TBoreholeXyz& B = w.Location[static_cast<std::size_t>(w.Pick[u])];
    TBoreholeXyz& P = w.Reflector[u];
    const double r = w.Radius[u];
    double D = DistanceTo(B, P);
    for (int steps = 0; std::fabs(D - r) > 0.1 && steps < 10; ++steps) {
      const double g = D > 0 ? ((P.X - B.X) * dx + (P.Z - B.Z) * dz) / D : 1;
      // With the pick at the origin, the point at X = 3, Z = 4, r = 5.5 and direction Z: D = 5, g
      // = 0.8, move = 0.625. The new D is 5.51, and the loop ends.
      const double move = std::fabs(g) > 1e-3 ? (r - D) / g : r - D;
      P.X += move * dx;
      P.Z += move * dz;
      D = DistanceTo(B, P);
    }
    // A point still more than 0.5 off after the steps is dropped; one between 0.1 and 0.5 off is
    // kept.
    if (std::fabs(D - r) > 0.5) w.Pick[u] = 0;
  }
}

// Step 12: an end pick keeps its first q points, a start pick its last q + 1.
void TrimEdgePicks(std::int32_t points, std::int32_t q, TClassWork& w) {
  std::int32_t run = 0, previous = 0;
  for (std::int32_t i = 1; i <= points; ++i) {
    const std::int32_t k = w.Pick[static_cast<std::size_t>(i)];
    if (k == 0) continue;
    // The run counts from 0, and points without a pick do not interrupt it. With q = 2 an end pick
    // on points 4 to 8 keeps 4 and 5.
    run = k == previous ? run + 1 : 0;
    previous = k;
    if (w.Edge[static_cast<std::size_t>(k)] == 2 && q <= run) w.Pick[static_cast<std::size_t>(i)] = 0;
  }
  run = 0, previous = 0;
  // Going backwards makes the last points of a start pick come first: with q = 2, one on points 1
  // to 5 keeps 3, 4 and 5.
  for (std::int32_t i = points; i >= 1; --i) {
    const std::int32_t k = w.Pick[static_cast<std::size_t>(i)];
    if (k == 0) continue;
    run = k == previous ? run + 1 : 0;
    previous = k;
    if (w.Edge[static_cast<std::size_t>(k)] == 1 && q < run) w.Pick[static_cast<std::size_t>(i)] = 0;
  }
}

// Step 13.
void SpreadFilter(std::int32_t points, std::int32_t factor, TClassWork& w) {
  // The limit on the gap between best and second value is factor divided by the mean radius. A
  // mean of 5 and a factor of 10 allow 2, so a point with 12 and 9.5 is dropped.
  double sum = 0;
  std::int64_t count = 0;
  for (std::int32_t i = 1; i <= points; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (w.Pick[u] != 0 && w.Second[u] != 0) sum += w.Radius[u], ++count;
  }
  const double m2 = count > 0 ? sum / static_cast<double>(count) : 0;
  const double f = std::fabs(m2) > 0 ? 1 / std::fabs(m2) : 0;
  // Without any point that has a second value there is no mean, and nothing is filtered.
  if (f <= 0) return;
  for (std::int32_t i = 1; i <= points; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (w.Pick[u] != 0 && factor * f < std::fabs(w.Best[u] - w.Second[u])) w.Pick[u] = 0;
  }
}

// One class.
void MigrateReflectorClass(std::int32_t n, const TotalLineGraphRecord& picks, TResampledBorehole& b,
                           const TMigrationRun& run, const TTraceOffsets& traces, std::int32_t step,
                           std::int32_t angle, TClassWork& w, std::vector<std::string>& out) {
  const double theta = VectorAngle(b.End.X - b.Start.X, b.End.Y - b.Start.Y);
  // The projection must come before TurnPlan, because its line runs through Start and End, which
  // stay unturned.
  if (run.Projection) ProjectOntoPlanLine(b);
  TDir dir = MigrationDirectionOf(angle);
  double alpha = static_cast<float>(angle * std::numbers::pi / 180);
  TurnPlan(b, std::cos(theta), std::sin(theta));
  const double beta = alpha;
  // Instead of searching along a slanted direction, the borehole is turned so that the direction
  // becomes Z and the class is solved as Up with angle 0. The angle is kept in beta for turning
  // the result back.
  if (run.UseZRotation) {
    TurnXz(b, std::cos(beta), std::sin(beta));
    alpha = 0;
    dir = TDir::Up;
  }
  // The pick locations are looked up after the turns, so picks and borehole points share one
  // system.
  PreparePicks(n, picks, b, run, traces, CurrentVMCode, step, w);
  if (w.Members.empty()) return;
  ClearPoints(w, b.N);
  for (std::int32_t i = 1; i <= b.N; ++i)
    Envelope(i, b, picks, run.Velocity, dir, alpha, w);
  CorrectRadii(b.N, alpha, w);
  for (std::int32_t i = 1; i <= b.N; ++i) {
    TBoreholeXyz& P = w.Reflector[static_cast<std::size_t>(i)];
    // The turns are undone in reverse order, X-Z first and plan second. Only the reflectors are
    // turned back; the borehole stays turned, and the caller must restore it.
    if (run.UseZRotation) {
      const double x = P.X, z = P.Z;
      P.X = x * std::cos(-beta) - z * std::sin(-beta);
      P.Z = x * std::sin(-beta) + z * std::cos(-beta);
    }
    const double x = P.X, y = P.Y;
    P.X = x * std::cos(-theta) - y * std::sin(-theta);
    P.Y = x * std::sin(-theta) + y * std::cos(-theta);
  }
  // Trimming comes first so that the points it removes do not enter the mean radius of the spread
  // filter.
  TrimEdgePicks(b.N, run.StopCriterion1, w);
  if (run.SpreadFilter) SpreadFilter(b.N, run.StopCriterion2, w);
  for (std::int32_t i = 1; i <= b.N; ++i) {
    const auto u = static_cast<std::size_t>(i);
    if (w.Pick[u] != 0)
      out.push_back(MigratedReflectorLine(w.Code[u], angle, w.Amplitude[u], b.P[u], w.Reflector[u]));
  }
}

TResampleRequest ResampleOf(const TMigrationRun& run) {
  TResampleRequest q;
  q.TrajectoryFile = run.TrajectoryFile;
  q.Resolution = run.Resolution;
  q.Extrapolation = run.Extrapolation;
  q.ProfileStart = run.ProfileStart;
  q.TraceIncrement = run.TraceIncrement;
  q.TraceCount = run.TraceCount;
  q.ResampledFile = run.ResampledFile;
  return q;
}

// The column counts from 1, as in the file. A line that is too short or a field without a number
// gives 0.
double ColumnValue(const std::string& line, std::size_t column, std::size_t width) {
  if (line.size() < column) return 0;
  try {
    return std::stod(line.substr(column - 1, width));
  } catch (...) {
    return 0;
  }
}

} // namespace

TMigrationDirection MigrationDirectionOf(std::int32_t a) {
  // The limits belong to the earlier case: 45 is Up, 46 Right, 135 Right, 136 Down, 225 Down, 226
  // Left and 315 Up again.
  if (a <= 45 || a >= 315) return TDir::Up;
  if (a <= 135) return TDir::Right;
  if (a <= 225) return TDir::Down;
  return TDir::Left;
}

std::int32_t MigrationAngleOfCode(std::int32_t code) {
  // Each 25 codes share an angle, whatever the sign: 60 and -60 both give 60 / 25 + 1 = 3. Beyond
  // entry 400 the angle is 0.
  const std::int32_t g = std::abs(code) / 25 + 1;
  return g >= 1 && g <= 400 ? VMAngles[static_cast<std::size_t>(g)] : 0;
}

// Uses the same formulas as Envelope for a single distance, so a change to one belongs in the
// other. The speed v must not be 0.
double EllipseHeightAt(double s, double t, double a, double v) {
  const double A = 0.5 * (t + std::fabs(a) / v) * v;
  const double B2 = A * A - 0.25 * a * a;
  if (A == 0 || s / A < -1 || s / A > 1) return 0;
  const double phi = ArcCosViaArcTan(static_cast<float>(s / A));
  return phi == 0 ? 0 : std::fabs((B2 >= 0 ? std::sqrt(B2) : 0) * std::sin(phi));
}

std::string MigratedReflectorLine(std::int32_t code, std::int32_t angle, float amplitude, double p,
                                  const TBoreholeXyz& at) {
  // The field widths fix the columns that ReadMigratedReflectorFile cuts out: position from column
  // 25, Z from column 57. Both must change together.
  return CodeField(code) + IntRight(angle, 8) + FixedField(amplitude, 8, 0) + FixedField(p, 8, 2) +
         FixedField(at.X, 12, 3) + FixedField(at.Y, 12, 3) + FixedField(at.Z, 10, 3);
}

// The flag error reports a failed resampling; the other failures show their message and return
// with it false.
void MigrateBoreholePicks(std::int32_t count, TotalLineGraphRecord& picks, const std::string& dataFile,
                          const TMigrationRun& run, bool& error) {
  error = false;
  TResampledBorehole b;
  const TResampleRequest request = ResampleOf(run);
  if (!ResampleBoreholeTrajectory(request, b)) {
    platform::ShowError("error during reading from borehole file " + run.TrajectoryFile);
    error = true;
    return;
  }
  if (run.CheckDiskSpace) {
    const auto free = platform::FreeSpaceBytes(platform::ExtractFileDir(run.OutputFile));
    // Unlike a known shortage, free space that cannot be determined does not stop the run.
    if (free && *free < 82ull * static_cast<std::uint64_t>(b.N)) {
      platform::ShowError("not enough space on disk for saving");
      return;
    }
  }
  // Opening for append tests that the file can be written before the long calculation, without
  // emptying an existing one.
  std::ofstream probe(run.OutputFile, std::ios::binary | std::ios::app);
  if (!probe) {
    platform::ShowError("error during opening outputfile " + run.OutputFile);
    return;
  }
  probe.close();
  // The profile is read once: a class after a failed read could not fare
  // better, and one message says it.
  TTraceOffsets traces;
  bool failed = false;
  ReadTraceHeaderCoordinateArrays(dataFile, traces.sx, traces.sy, traces.sz, traces.rx, traces.ry, traces.rz,
                                  failed);
  if (failed) {
    platform::ShowError("error during opening file " + dataFile);
    return;
  }
  // With AllCodes each code is a class of its own, otherwise 25 codes form one.
  const std::int32_t step = run.AllCodes ? 1 : 25;
  // Every class starts from the resampled points, which the class before
  // turned; they are the same each time, so they are kept instead of read.
  const TResampledBorehole resampled = b;
  ProcessingStatus.Show();
  ProcessingStatus.ProgressBar1.SetMax((run.MaxCode - run.MinCode + 1) / step);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  // PreparePicks finds runs and their edges from the order of the picks, so sorting must come
  // first.
  SortPicksByTraceNumber(false, count, picks);
  const std::int32_t n = UsablePickCount(picks, count);
  std::vector<std::string> lines;
  TClassWork w;
  for (std::int32_t c = run.MinCode; c <= run.MaxCode; c += step) {
    ProcessingStatus.Memo1.Clear();
    ProcessingStatus.Memo1.Add("migration started");
    ProcessingStatus.Memo1.Add("");
    ProcessingStatus.Memo1.Add("reflector class " + std::to_string(c) + " finished");
    // Rounds down to the first code of the class: a start at 60 handles the class from 50 to 74.
    CurrentVMCode = run.AllCodes ? c : (c / 25) * 25;
    b = resampled;
    std::int32_t angle = MigrationAngleOfCode(c);
    // Mirrors left and right: 90 becomes 270. An angle of 0 becomes 360, which still means Up.
    if (run.SwitchAngles) angle = 360 - angle;
    MigrateReflectorClass(n, picks, b, run, traces, step, angle, w, lines);
    ProcessingStatus.ProgressBar1.StepIt();
    // A Cancel recorded since the last report counts as well.
    ProcessingStatus.ProcessMessages();
    // Leaves only the loop; the classes finished so far are still written below.
    if (ProcessingStatus.CancelRequested) break;
  }
  ProcessingStatus.Close();
  if (!platform::WriteTextLines(run.OutputFile, lines))
    platform::ShowError("error during opening outputfile " + run.OutputFile);
}

bool ReadMigratedReflectorFile(const std::string& file, TBoreholeCurve& curve, TCurveRanges& ranges) {
  // The curve is emptied even if the file cannot be read, while the ranges are only widened and
  // keep what the caller had in them.
  curve = {};
  std::vector<std::string> lines;
  if (!platform::ReadTextLines(file, lines)) return false;
  for (const std::string& line : lines) {
    if (curve.Length.size() == static_cast<std::size_t>(kMaxPoints)) break;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const double p = ColumnValue(line, 25, 8), z = ColumnValue(line, 57, 10);
    // Takes the first four characters, so "-007" is read as -7.
    curve.Code.push_back(static_cast<std::int16_t>(ColumnValue(line, 1, 4)));
    curve.Length.push_back(static_cast<float>(p));
    curve.Z.push_back(static_cast<float>(z));
    ranges.Widen(p, z);
  }
  return true;
}
