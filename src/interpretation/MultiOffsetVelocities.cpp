/*
 * Finds a velocity for each usable pick by trying evenly spaced velocities on every offset profile
 * and keeping the one whose predicted arrival meets the strongest sample of the pick's polarity.
 * The winners are summed per pick number across the profiles, then smoothed along the line and
 * divided by the number of profiles with a nonzero offset. Pick order must therefore stay fixed
 * from the sort until the table is written. The scan works through the shared Header and
 * ProfileRange, which are saved and put back around it. Separate helpers fit one velocity to
 * offset/time pairs, interpolate pick velocities and format numbers.
 */
#include "interpretation/MultiOffsetVelocities.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/File64.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickOperations.h"
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {

// Pairs beyond this count are dropped in the order given, before the sorting by offset.
constexpr int kMaxFitPairs = 100;

// The older headers spell the units out ("NSEK", "MSEC").
bool IsNanoUnit(const std::string& u) { return u == "ns" || u == "ps" || u == "NSEK" || u == "NSEC"; }
// The micro sign is accepted as a single Latin-1 byte and as its two-byte UTF-8 form.
bool IsMilliUnit(const std::string& u) {
  return u == "ms" || u == "\xB5s" || u == "\xC2\xB5s" || u == "MSEK" || u == "MSEC";
}

// Keeps the sign outside the root, so -9 gives -3 instead of NaN and later comparisons still work.
double SignedRoot(double t2) { return (t2 < 0 ? -1.0 : 1.0) * std::sqrt(std::fabs(t2)); }

float VelocityUnitFactor() {
  float f = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(f, perBase, unit, false);
  return f;
}

// The lambda takes unsigned char because toupper is undefined for negative char values, such as
// accented letters in a file name.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// The arrival time a velocity predicts at offset x for zero-offset time t0;
// with the long-offset approximation the heterogeneity eta bends the
// hyperbola. f turns x / v into the time unit of the data.
double PredictedTime(double t0, double x, double v, double f, bool longOffset, double eta) {
  // The offset part of the travel time: with t0 = 3 and move = 4 the plain hyperbola gives 5.
  const double move = f * x / v;
  if (longOffset && t0 > 0) {
    // With eta = 0 the divisor is 1 and the plain hyperbola returns. With t0 = 10, move = 10 and
    // eta = 0.25 it is 1.2, so the arrival comes at about 12.9 instead of 14.1. The t0 > 0 test
    // keeps t0 * t0 out of a zero division.
    const double t2 = (move * move + t0 * t0) / (1 + eta * move * move / (t0 * t0 * (1 + eta)));
    return SignedRoot(t2);
  }
  return SignedRoot(t0 * t0 + move * move);
}

// The table is indexed by zero-offset time in samples. Times outside it get 0, which turns the
// long-offset formula back into the plain hyperbola.
double HeterogeneityAt(const TMultiOffsetRun& run, double t0) {
  if (!run.LongOffset || !(Header.TimeIncrement > 0)) return 0;
  const std::int64_t i = platform::Round(t0 / Header.TimeIncrement);
  if (i < 0 || i >= static_cast<std::int64_t>(run.Heterogeneity.size())) return 0;
  return run.Heterogeneity[static_cast<std::size_t>(i)];
}

// Scan settings shared by all profiles. Steps counts intervals, so Steps + 1 velocities are tried,
// both ends included.
struct TScan {
  float MinVelocity, Step, Middle;
  int Steps;
  float F;
};

// The best velocity of one pick in the trace just read, and its arrival
// time; the middle of the range (time 0) when no sample of the pick's
// polarity was met.
void ScanTrace(const TMultiOffsetRun& run, const TScan& s, const TPickRecord& p, double x,
               const float* samples, float& velocity, double& time) {
  // The shift is taken off before the moveout is computed and added back to each predicted time,
  // so samples are looked up on the recorded time axis.
  const double t0 = p.Time - run.TShift;
  const int polarity = p.Amplitude < 0 ? -1 : (p.Amplitude > 0 ? 1 : 0);
  const double eta = HeterogeneityAt(run, t0);
  // Starting below zero lets a sample of amplitude 0 win for a pick of amplitude 0. Among equal
  // amplitudes the first velocity tried stays.
  double largest = -1;
  velocity = s.Middle;
  time = 0;
  for (int k = 0; k <= s.Steps; ++k) {
    const double v = s.MinVelocity + k * static_cast<double>(s.Step);
    if (v <= 0) continue;
    const double t = PredictedTime(t0, x, v, s.F, run.LongOffset, eta) + run.TShift;
    const double q = (t - Header.StartTime) / Header.TimeIncrement;
    // Also rejects NaN and infinity, which must not reach the integer cast below.
    if (!(std::fabs(q) < 1e9)) continue;
    // Samples count from 1: with start time 0 and increment 0.5, t = 10.2 gives q = 20.4 and
    // sample 21.
    const std::int64_t sample = static_cast<std::int64_t>(std::trunc(q)) + 1;
    if (sample < 1 || sample >= Header.SamplesPerTrace || sample > kMaxSamples) continue;
    const float a = samples[sample];
    const int sign = a < 0 ? -1 : (a > 0 ? 1 : 0);
    if (sign == polarity && std::fabs(a) > largest) {
      largest = std::fabs(a);
      velocity = static_cast<float>(v);
      time = t;
    }
  }
}

// Trace of a pick distance; a distance that lies on a trace position within
// rounding belongs to that trace.
std::int64_t TraceOfDistance(double distance) {
  // 0 means no trace; the caller accepts numbers from 1 up.
  if (!(Header.TraceIncrement > 0)) return 0;
  const double q = (distance - ProfileRange.ProfileStart) / Header.TraceIncrement;
  if (!(std::fabs(q) < 1e12)) return 0;
  // The small nudge away from zero absorbs rounding: a quotient of 2.9999999 counts as 3 and gives
  // trace 4, not 3.
  return static_cast<std::int64_t>(std::trunc(q + 1e-6 * (q >= 0 ? 1 : -1))) + 1;
}

// One profile's contribution to the sums; false (shown) when it cannot be
// read at all.
bool ScanFile(const TMultiOffsetRun& run, const TScan& scan, const std::string& file,
              TotalLineGraphRecord& picks, std::int32_t n, std::vector<double>& sums, int& filesWithOffset) {
  const bool headerRead = ReadParameterFileOf(file);
  platform::TBinaryFile data(file);
  if (!headerRead || !data.OpenRead(TraceRecordLength())) {
    data.IOResult();
    platform::ShowError("error during opening file " + file);
    return false;
  }
  // At zero offset every velocity predicts the same arrival, so such a profile tells nothing about
  // velocity and is left out of both the count and the sums.
  const double x = Header.SRDistance;
  if (x != 0) ++filesWithOffset;
  const bool secondLine = !run.SecondLineFile.empty() && Upper(file) == Upper(run.SecondLineFile);
  float* samples = TraceIo.TraceSamples.data();
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    // A pick outside the profile, or one whose trace is read short, still adds the middle
    // velocity. Each sum thus has one term per counted profile, which the later division relies
    // on.
    float velocity = scan.Middle;
    double time = 0;
    const std::int64_t trace = TraceOfDistance(p.Distance);
    if (trace >= 1 && trace <= Header.TraceCount) {
      // Trace numbers start at 1, record positions at 0.
      Seek64(data, trace - 1);
      ReadTraceRecord(data, samples, std::clamp(Header.SamplesPerTrace, 0, kMaxSamples));
      if (!TraceIo.TraceReadShort) ScanTrace(run, scan, p, x, samples, velocity, time);
    }
    if (x == 0) continue;
    sums[static_cast<std::size_t>(i)] += velocity;
    if (secondLine) {
      // The copy carries the offset in Amplitude, where RetimeSecondaryPicks reads it back. One
      // copy is appended per pick, even without a match, so both sets pair up by index.
      TPickRecord copy = p;
      copy.Time = time;
      copy.Amplitude = static_cast<float>(x);
      AppendPick(PickSets.SecondaryPicks, PickSets.SecondaryPickCount, copy);
    }
  }
  data.Close();
  data.IOResult();
  return true;
}

void SmoothVelocities(const TMultiOffsetRun& run, TotalLineGraphRecord& picks, std::int32_t n,
                      const std::vector<double>& sums, int filesWithOffset) {
  // Without any offset profile the picks keep their velocities, and the division below cannot be
  // by zero.
  if (filesWithOffset == 0) return;
  // The window is counted in picks, w / 2 to either side: w = 4 and w = 5 both take five picks, w
  // = 0 just the pick itself.
  const std::int64_t w =
      Header.TraceIncrement > 0 ? platform::Round(run.AverageRange / Header.TraceIncrement) : 0;
  std::vector<float> window;
  for (std::int32_t i = 1; i <= n; ++i) {
    window.assign(1, 0.0f); // element 0 unused
    for (std::int64_t j = -(w / 2); j <= w / 2; ++j) {
      const std::int64_t k = i + j;
      // Near the ends of the line the window shrinks instead of being padded.
      if (k >= 1 && k <= n) window.push_back(static_cast<float>(sums[static_cast<std::size_t>(k)]));
    }
    const auto last = static_cast<std::int32_t>(window.size() - 1);
    const float value = RangeMeanOrMedian(window, 1, last, run.Median ? 1 : 0);
    PickAt(picks, i).Velocity = value / static_cast<float>(filesWithOffset);
  }
}

// The second line's predicted arrivals follow the smoothed velocities.
void RetimeSecondaryPicks(const TMultiOffsetRun& run, const TotalLineGraphRecord& picks, std::int32_t n,
                          float f) {
  // Picks are matched by index, so the times are left alone unless both sets have the same size.
  if (PickSets.SecondaryPickCount != n) return;
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& s = PickAt(PickSets.SecondaryPicks, i);
    const double v = PickAt(picks, i).Velocity;
    const double h = PickAt(picks, i).Time;
    const double x = s.Amplitude;
    if (v == 0) continue;
    if (run.LongOffset && h > 0) {
      const double eta = HeterogeneityAt(run, h);
      const double move = f * x / (v / std::sqrt(eta + 1));
      s.Time = SignedRoot((move * move + h * h) / (1 + eta * move * move / (h * h * (eta + 1))));
    } else {
      s.Time = SignedRoot(h * h + (f * x / v) * (f * x / v));
    }
  }
}

} // namespace

// 0 marks an unknown unit: the fit then returns zeros, and the scan tries just the minimum
// velocity.
int MultiOffsetVelocitySteps(const std::string& timeUnit) {
  if (IsNanoUnit(timeUnit)) return 300;
  if (IsMilliUnit(timeUnit)) return 1000;
  return 0;
}

// Each trial velocity reduces all pairs to a zero-offset half time; the one with the smallest
// summed deviation from the shortest-offset pair wins. With f = 1, offsets 0 and 0.6 and times 8
// and 10 in ns, v = 0.1 gives 4 for both pairs, hence time 8 and depth 0.4.
void FitVelocityFromMultiOffsetTimes(std::span<const float> offsets, std::span<const float> times, int count,
                                     const std::string& timeUnit, float f, float& velocity, float& time,
                                     float& depth) {
  velocity = time = depth = 0;
  count = std::min({count, kMaxFitPairs, static_cast<int>(offsets.size()), static_cast<int>(times.size())});
  const int steps = MultiOffsetVelocitySteps(timeUnit);
  if (count <= 1 || steps == 0 || !(f > 0)) return;
  std::vector<int> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // Sorting indices keeps offsets and times paired and the caller's data untouched. Absolute
  // values let offsets lie on either side.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return std::fabs(offsets[static_cast<std::size_t>(a)]) < std::fabs(offsets[static_cast<std::size_t>(b)]);
  });
  // The trials run from 0.001 to 0.3 for the nano units and from 10 to 10000 for the milli units.
  const double step = IsNanoUnit(timeUnit) ? 0.001 : 10.0;
  double best = 0;
  for (int k = 1; k <= steps; ++k) {
    const double v = k * step;
    double spread = 0, e1 = 0;
    for (int j = 0; j < count; ++j) {
      const std::size_t i = static_cast<std::size_t>(order[static_cast<std::size_t>(j)]);
      const double half = 0.5 * times[i];
      const double move = f * 0.5 * offsets[i] / v;
      const double e = SignedRoot(half * half - move * move);
      if (j == 0)
        e1 = e;
      else
        spread += std::fabs(e - e1);
    }
    // The first trial is taken unconditionally because best has no meaning yet; on a tie the
    // slower velocity stays.
    if (k > 1 && !(spread < best)) continue;
    best = spread;
    velocity = static_cast<float>(v);
    if (e1 > 0) {
      time = static_cast<float>(2 * e1);
      depth = static_cast<float>(v * e1 / f);
    } else {
      // A reference time that is not positive gives no depth, though the velocity is kept.
      // Clearing also removes the values of an earlier trial.
      time = depth = 0;
    }
  }
}

bool PickMultiOffsetVelocities(const TMultiOffsetRun& run, TotalLineGraphRecord& picks, std::int32_t count) {
  // With no profiles the picks stay as they are and no table is written.
  if (run.Files.empty()) return true;
  const THeaderGlobals before = Header;
  const TProfileRangeGlobals rangeBefore = ProfileRange;
  picks.LineGraphHeader.VelocityCode = 0;
  const std::int32_t n = UsablePickCount(picks, count);
  TScan scan{};
  scan.Steps = MultiOffsetVelocitySteps(Header.TimeDimension);
  scan.F = VelocityUnitFactor();
  scan.MinVelocity = run.MinVelocity;
  scan.Step = scan.Steps > 0 ? (run.MaxVelocity - run.MinVelocity) / static_cast<float>(scan.Steps) : 0.0f;
  scan.Middle = 0.5f * (run.MaxVelocity + run.MinVelocity);
  // Indexed by pick number from 1; element 0 is unused.
  std::vector<double> sums(static_cast<std::size_t>(n) + 1, 0.0);
  // Must precede the scan, which appends to this set.
  ClearPickSet(PickSets.SecondaryPicks, PickSets.SecondaryPickCount);
  // Sorting comes before the scan because sums are kept by pick index, and smoothing takes
  // neighbouring indices as neighbours along the line.
  SortPicksByTraceNumber(true, n, picks);
  // A profile that cannot be opened is reported and skipped without being counted, so the average
  // covers the remaining ones.
  int filesWithOffset = 0;
  for (const std::string& file : run.Files)
    ScanFile(run, scan, file, picks, n, sums, filesWithOffset);
  // Restored before smoothing, which needs the trace and time increments of the picked line, not
  // those of the last profile read.
  Header = before;
  ProfileRange = rangeBefore;
  SmoothVelocities(run, picks, n, sums, filesWithOffset);
  RetimeSecondaryPicks(run, picks, n, scan.F);
  // The result reports the table alone; profiles that failed to open do not make it false.
  return WritePickVelocityTable(run.OutputFile, picks, count);
}

// An empty file name is handled like a failed write: the error is shown and false returned.
bool WritePickVelocityTable(const std::string& fileName, const TotalLineGraphRecord& picks,
                            std::int32_t count) {
  std::string text;
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i)
    text +=
        GeneralRealText(PickAt(picks, i).Distance) + " " + GeneralRealText(PickAt(picks, i).Velocity) + "\n";
  if (fileName.empty() || !platform::WriteFileSafely(fileName, text)) {
    platform::ShowError("error during opening output file " + fileName);
    return false;
  }
  return true;
}

bool InterpolatePickVelocitiesBetween(TotalLineGraphRecord& picks, std::int32_t count, double firstDistance,
                                      float firstVelocity, double secondDistance, float secondVelocity) {
  if (!(secondDistance > firstDistance) || firstVelocity == secondVelocity) return false;
  const std::int32_t n = UsablePickCount(picks, count);
  for (std::int32_t i = 1; i <= n; ++i) {
    TPickRecord& p = PickAt(picks, i);
    if (p.Distance < firstDistance || p.Distance > secondDistance) continue;
    p.Velocity = static_cast<float>((p.Distance - firstDistance) / (secondDistance - firstDistance) *
                                        (secondVelocity - firstVelocity) +
                                    firstVelocity);
  }
  return true;
}

// Finite values take 23 characters, so columns line up: 12.5 becomes " 1.25000000000000E+0001".
std::string GeneralRealText(double x) {
  if (!std::isfinite(x))
    return std::string(23 - 3, ' ') + (std::isnan(x) ? "Nan" : (x < 0 ? "-Inf" : "+Inf"));
  char mantissa[32];
  // The absolute value is formatted because the sign column is written separately, blank for
  // values not below zero.
  std::snprintf(mantissa, sizeof mantissa, "%.14E", std::fabs(x));
  // "%E" gives at least two exponent digits; the writer shows four.
  std::string m(mantissa);
  const std::size_t e = m.find('E');
  const int exponent = std::stoi(m.substr(e + 1));
  char out[40];
  std::snprintf(out, sizeof out, "%c%sE%c%04d", x < 0 ? '-' : ' ', m.substr(0, e).c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return out;
}
