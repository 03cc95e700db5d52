/*
 * Moves stored picks onto the recorded waveform, onto traces or onto a smoother line.
 * CorrectPicksToPhase opens the data file and branches: types that add, delete or compare picks
 * work on the whole set at once, the others go pick by pick through CorrectOnePick. Traces come in
 * through TProfileTraceReader, whose buffer is global, so whatever is needed from a trace must be
 * taken before the next Read. Sample and trace geometry come from the header globals, which must
 * describe the data file beforehand. CorrectPicksBySecondaryPicks stands apart and reads no file.
 */
#include "interpretation/PhaseCorrection.h"

#include "base/NumericRoutines.h"
#include "datafile/File64.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Brings a negative or too large header value into 0..kMaxSamples, because the loops below take it
// as their upper bound.
std::int32_t SampleCount() { return std::clamp(Header.SamplesPerTrace, 0, kMaxSamples); }

// With StartTime 10 and TimeIncrement 0.5, sample 5 lies at 10 + 4 x 0.5 = 12.
double SampleTime(std::int32_t s) {
  return Header.StartTime + (s - 1) * static_cast<double>(Header.TimeIncrement);
}

// Times before or after the trace go to its first or last sample, so the result can index the
// buffer directly. An increment that is zero, negative or NaN gives sample 1 instead of a
// division.
std::int32_t SampleOfTime(double time) {
  if (!(Header.TimeIncrement > 0)) return 1;
  const std::int32_t s = platform::Round32Plus((time - Header.StartTime) / Header.TimeIncrement, 1);
  return std::clamp(s, 1, std::max(1, SampleCount()));
}

// Without header distances the position follows from the number: ProfileStart 10 and
// TraceIncrement 0.5 put trace 5 at 12.
double TraceDistance(std::int32_t trace, const TTraceHeaderRecord& h) {
  if (PlotSettings.UseTraceHeaderDistances) return h.Distance;
  return ProfileRange.ProfileStart + (trace - 1) * static_cast<double>(Header.TraceIncrement);
}

// Sets the fields that depend on the trace together, so that number, distance and coordinates
// agree. Time, amplitude, code and velocity stay with the pick.
void PlaceOnTrace(TPickRecord& p, std::int32_t trace, const TTraceHeaderRecord& h) {
  p.TraceNo = trace;
  p.Distance = TraceDistance(trace, h);
  p.ShotX = h.ShotX;
  p.ShotY = h.ShotY;
  p.ShotZ = h.ShotZ;
  p.RecX = h.ReceiverX;
  p.RecY = h.ReceiverY;
  p.RecZ = h.ReceiverZ;
}

struct TExtremum {
  float Amplitude = 0;
  double Time = 0;
  std::int32_t Sample = 1;
  // ExtremumAt leaves this 0; the caller enters the trace it has read.
  std::int32_t Trace = 0;
};

// Works on whatever trace the reader loaded last, so the Read of the wanted trace has to come
// first.
TExtremum ExtremumAt(const TProfileTraceReader& r, std::int32_t sample, std::int32_t polarity, bool keep,
                     std::int32_t halfWidth) {
  TExtremum e;
  e.Sample = sample;
  FindPhaseExtremum(keep, e.Amplitude, e.Time, polarity, e.Sample, halfWidth, r.Samples());
  return e;
}

// Types 2 and 3: the best extremum over the pick's trace and its neighbours.
void CorrectOverNeighbours(TProfileTraceReader& r, TPickRecord& p, std::int32_t halfWidth, bool earliest) {
  const std::int32_t s = SampleOfTime(p.Time);
  // The polarity comes from the pick's own trace and must be fetched before the first neighbour
  // overwrites the buffer. It then holds for both sides.
  const std::int32_t polarity = SignOf(r.Sample(s));
  TExtremum best = ExtremumAt(r, s, polarity, true, halfWidth);
  best.Trace = p.TraceNo;
  const TExtremum own = best;
  // No neighbour lies further than the line has traces: a count of two
  // thousand million (typed in the global settings) walked that far.
  const std::int32_t n = std::clamp(Settings.PickCorrectTraces, 0, std::max(Header.TraceCount, 0));
  for (const std::int32_t side : {-1, 1}) {
    // Each side starts again from the pick's own extremum, not from where the other side ended.
    std::int32_t start = own.Sample;
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::int32_t trace = p.TraceNo + side * k;
      if (!r.Read(trace)) continue;
      TExtremum e = ExtremumAt(r, start, polarity, false, halfWidth);
      e.Trace = trace;
      // The next trace is searched from the sample found on this one, which lets the search follow
      // a dipping phase. An unreadable trace is skipped and leaves the start where it was.
      start = e.Sample;
      // Both comparisons are strict, so on a tie the trace found first wins, beginning with the
      // pick's own.
      const bool better = earliest ? e.Time < best.Time : std::fabs(e.Amplitude) > std::fabs(best.Amplitude);
      if (better) best = e;
    }
  }
  // The buffer now holds the last neighbour read; the winner is loaded again because PlaceOnTrace
  // needs its header.
  if (!r.Read(best.Trace)) return;
  p.Time = best.Time;
  p.Amplitude = best.Amplitude;
  PlaceOnTrace(p, best.Trace, r.TraceHeader());
}

void CorrectForElevations(const TTraceHeaderRecord& h, TPickRecord& p) {
  if (!PlotSettings.UseTraceHeaderElevations) return;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double v = static_cast<double>(Settings.PlotVelocity) * factor;
  if (!(v > 0)) return;
  const double e = ElevationReferenceValue();
  // Adds the path from receiver and shot to the reference level. With reference 100, receiver 98,
  // shot 99 and v = 0.1 the pick gets (2 + 1) / 0.1 = 30 later. The shift is added to the stored
  // time, so a second run adds it again.
  p.Time += ((e - h.ReceiverZ) + (e - h.ShotZ)) / v;
}

// Type -4: a pick one period late moves back onto the period before it.
void CorrectByPeriod(const TProfileTraceReader& r, TPickRecord& p, float period) {
  const std::int32_t ns = SampleCount();
  if (!(Header.TimeIncrement > 0) || ns < 1) return;
  const std::int32_t w = platform::Round32Plus(period / Header.TimeIncrement, 1);
  const std::int32_t s = SampleOfTime(p.Time);
  // Sign and size come from the amplitude stored in the pick, not from the sample under it, so an
  // outdated amplitude changes what fits.
  const std::int32_t polarity = SignOf(p.Amplitude);
  const float a = std::fabs(p.Amplitude);
  const auto fits = [&](std::int32_t k, float share) {
    const float v = r.Sample(k);
    return SignOf(v) == polarity && std::fabs(v) >= share * a;
  };
  // Looks around one period later first. With s = 100 and w = 20 that is 110..130; a sample there
  // of the same sign with at least 75 % of the pick's amplitude means the pick stays where it is.
  for (std::int32_t k = std::max(1, s + w - w / 2); k <= std::min(ns, s + w + w / 2); ++k)
    if (fits(k, 0.75f)) return;
  std::int32_t best = 0;
  // Otherwise the window one period earlier, 70..90 in the same example, is searched for the
  // strongest sample of the same sign with at least 30 %. Without one the pick is left alone.
  for (std::int32_t k = std::max(1, s - w - w / 2); k <= std::min(s, s - w + w / 2); ++k)
    if (fits(k, 0.3f) && (best == 0 || std::fabs(r.Sample(k)) > std::fabs(r.Sample(best)))) best = k;
  if (best == 0) return;
  p.Amplitude = r.Sample(best);
  p.Time = SampleTime(best);
}

void CorrectOnePick(TProfileTraceReader& r, const TPhaseCorrectionRequest& q, TPickRecord& p) {
  // A pick off the profile would make every type below read a foreign record.
  if (!r.Read(p.TraceNo)) return;
  const std::int32_t s = SampleOfTime(p.Time);
  switch (q.Type) {
  case kCorrectToMax: {
    // The sign is taken at the pick's own sample, so the start already lies in the wanted lobe.
    const TExtremum e = ExtremumAt(r, s, SignOf(r.Sample(s)), true, q.HalfWidth);
    p.Time = e.Time;
    p.Amplitude = e.Amplitude;
    break;
  }
  case kCorrectToZero: {
    std::int32_t sample = s;
    float amplitude = r.Sample(s);
    // Starts as the pick's time because FindZeroCrossingTime leaves it untouched when it ends on
    // sample 1.
    double time = p.Time;
    FindZeroCrossingTime(amplitude, time, SignOf(r.Sample(s)), sample, r.Samples());
    p.Time = time;
    p.Amplitude = amplitude;
    break;
  }
  case kCorrectMaxMinTime:
  case kCorrectMaxDistRange:
    CorrectOverNeighbours(r, p, q.HalfWidth, q.Type == kCorrectMaxMinTime);
    break;
  case kCorrectHeaderElevations:
    CorrectForElevations(r.TraceHeader(), p);
    break;
  case kCorrectSetVelocities:
    p.Velocity = q.Velocity;
    break;
  case kCorrectRefreshAmplitudes:
    p.Amplitude = r.Sample(s);
    break;
  case kCorrectRefreshPositions:
    PlaceOnTrace(p, p.TraceNo, r.TraceHeader());
    break;
  case kCorrectPeriodControl:
    CorrectByPeriod(r, p, q.Period);
    break;
  default:
    break;
  }
}

// Adds a pick for each trace whose header carries a marker, at the fixed time of sample 11. The
// scan ends at the first unreadable trace or when the set is full.
void SetMarkerPicks(TProfileTraceReader& r, const TPhaseCorrectionRequest& q, std::int32_t& count,
                    TotalLineGraphRecord& picks) {
  const std::int32_t ns = SampleCount();
  for (std::int32_t t = 1; t <= Header.TraceCount && count < kMaxPicksPerSet; ++t) {
    if (!r.Read(t)) break;
    if (r.TraceHeader().Marker == 0) continue;
    TPickRecord p{};
    PlaceOnTrace(p, t, r.TraceHeader());
    // Traces with fewer than 11 samples give the amplitude of their last sample, while the time
    // stays at ten increments after the start.
    const std::int32_t s = std::min(11, std::max(1, ns));
    p.Time = Header.StartTime + 10.0 * Header.TimeIncrement;
    p.Amplitude = r.Sample(s);
    p.Code = q.Code;
    p.Velocity = q.Velocity;
    p.ShotNo = q.LineTag;
    AppendPick(picks, count, p);
  }
}

// Entry k belongs to trace k + 1. Stopping at the first unreadable trace, rather than skipping it,
// keeps that relation, on which both callers rely.
std::vector<TTraceHeaderRecord> AllTraceHeaders(TProfileTraceReader& r) {
  std::vector<TTraceHeaderRecord> headers;
  for (std::int32_t t = 1; t <= Header.TraceCount && r.Read(t); ++t)
    headers.push_back(r.TraceHeader());
  return headers;
}

// keep[i - 1] decides on pick i. The order of the remaining picks is kept, and the stored vector
// then has exactly count entries.
void DeletePicks(std::int32_t& count, TotalLineGraphRecord& picks, const std::vector<bool>& keep) {
  std::vector<TPickRecord> kept;
  for (std::int32_t i = 1; i <= count; ++i)
    if (keep[static_cast<std::size_t>(i - 1)]) kept.push_back(PickAt(picks, i));
  kept.swap(picks.LineGraphValues);
  count = static_cast<std::int32_t>(picks.LineGraphValues.size());
}

void AssignByCoordinates(TProfileTraceReader& r, std::int32_t first, std::int32_t last, std::int32_t& count,
                         TotalLineGraphRecord& picks) {
  const std::vector<TTraceHeaderRecord> headers = AllTraceHeaders(r);
  // The setting is a percentage of the trace increment: 10 with an increment of 0.5 allows a
  // deviation of 0.05.
  const double limit = Settings.PickCorrXYCoordBin * 0.01 * Header.TraceIncrement;
  // Picks outside first..last keep their true and so survive the deletion.
  std::vector<bool> keep(static_cast<std::size_t>(count), true);
  for (std::int32_t i = first; i <= last; ++i) {
    TPickRecord& p = PickAt(picks, i);
    keep[static_cast<std::size_t>(i - 1)] = false;
    for (std::size_t k = 0; k < headers.size(); ++k) {
      const TTraceHeaderRecord& h = headers[k];
      // The four horizontal differences are summed, not combined as a distance, and elevations do
      // not count. The first trace within the limit is taken, even if a later one fits better.
      const double d = std::fabs(p.ShotX - h.ShotX) + std::fabs(p.ShotY - h.ShotY) +
                       std::fabs(p.RecX - h.ReceiverX) + std::fabs(p.RecY - h.ReceiverY);
      if (d <= limit) {
        PlaceOnTrace(p, static_cast<std::int32_t>(k) + 1, h);
        keep[static_cast<std::size_t>(i - 1)] = true;
        break;
      }
    }
  }
  DeletePicks(count, picks, keep);
}

void BinExactly(TProfileTraceReader& r, const TPhaseCorrectionRequest& q, std::int32_t first,
                std::int32_t last, std::int32_t& count, TotalLineGraphRecord& picks) {
  const std::vector<TTraceHeaderRecord> headers = AllTraceHeaders(r);
  // Half a bin to either side: BinExact 1 with a trace increment of 0.5 accepts receivers up to
  // 0.25 away.
  const double limit = 0.5 * q.BinExact * Header.TraceIncrement;
  std::vector<bool> keep(static_cast<std::size_t>(count), true);
  for (std::int32_t i = first; i <= last; ++i) {
    TPickRecord& p = PickAt(picks, i);
    p.ShotNo = 0;
    double least = limit;
    std::int32_t nearest = 0;
    for (std::size_t k = 0; k < headers.size(); ++k) {
      const double d = std::hypot(p.RecX - headers[k].ReceiverX, p.RecY - headers[k].ReceiverY);
      // The second condition admits a pick lying exactly on the edge of the bin, which the strict
      // comparison alone would refuse.
      if (d < least || (nearest == 0 && d <= limit)) {
        least = d;
        nearest = static_cast<std::int32_t>(k) + 1;
      }
    }
    keep[static_cast<std::size_t>(i - 1)] = nearest != 0;
    if (nearest == 0) continue;
    p.ShotNo = q.Window;
    // The pick takes over the distance of the trace but keeps its own trace number and
    // coordinates.
    p.Distance = TraceDistance(nearest, headers[static_cast<std::size_t>(nearest - 1)]);
    if (q.SecondCopy && static_cast<std::size_t>(i) <= q.SecondCopy->LineGraphValues.size()) {
      // Index i is valid for the copy because the deletion from picks waits until the loop has
      // ended.
      TPickRecord& c = PickAt(*q.SecondCopy, i);
      c.ShotNo = p.ShotNo;
      c.Distance = p.Distance;
    }
  }
  DeletePicks(count, picks, keep);
}

void MedianControl(const TPhaseCorrectionRequest& q, std::int32_t first, std::int32_t last,
                   TotalLineGraphRecord& picks) {
  if (!(q.MaxTimeDiff > 0) || !(Header.TraceIncrement > 0)) return;
  // Half the window, counted in picks: a range of 5 with an increment of 0.5 gives 10 / 2 = 5, so
  // up to 11 picks are looked at. Near first and last the window is cut off.
  const std::int32_t n = platform::Round32(q.AverageRange / Header.TraceIncrement) / 2;
  for (std::int32_t i = first; i <= last; ++i) {
    std::vector<float> times;
    for (std::int32_t k = std::max(first, i - n); k <= std::min(last, i + n); ++k)
      times.push_back(static_cast<float>(PickAt(picks, k).Time));
    // Rises minus falls within the window. With n = 5, eight rises and two falls give 6, which
    // counts as a trend and widens the permitted deviation fourfold.
    std::int32_t steps = 0;
    for (std::size_t k = 1; k < times.size(); ++k)
      steps += times[k] > times[k - 1] ? 1 : times[k] < times[k - 1] ? -1 : 0;
    const bool trend = q.UpDownTendency && (steps < -n || steps > n);
    const float m = RangeMeanOrMedian(times, 0, static_cast<std::int32_t>(times.size()) - 1, 1);
    TPickRecord& p = PickAt(picks, i);
    const double limit = trend ? 4.0 * q.MaxTimeDiff : q.MaxTimeDiff;
    // The replacement is made in place, so the windows of the following picks already contain the
    // new time.
    if (std::fabs(p.Time - m) > limit) p.Time = m;
  }
}

} // namespace

// The record length is computed from the header globals, so these must be set for this file before
// the reader is built.
TProfileTraceReader::TProfileTraceReader(const std::string& name) {
  file_.Assign(name);
  open_ = file_.OpenRead(TraceRecordLength());
  file_.IOResult();
}

TProfileTraceReader::~TProfileTraceReader() {
  if (open_) file_.Close();
  file_.IOResult();
}

bool TProfileTraceReader::Read(std::int32_t trace) {
  if (!open_ || trace < 1 || trace > Header.TraceCount) return false;
  // Records count from zero, traces from one.
  Seek64(file_, trace - 1);
  file_.IOResult();
  ReadTraceRecord(file_, TraceIo.TraceSamples.data(), SampleCount());
  return !TraceIo.TraceReadShort;
}

void FindPhaseExtremum(bool keepSample, float& amplitude, double& time, std::int32_t polarity,
                       std::int32_t& sample, std::int32_t window, const float* samples) {
  const std::int32_t ns = SampleCount();
  // The window is measured from s0 even when the start moves to another sample below.
  const std::int32_t s0 = std::clamp(sample, 1, std::max(1, ns));
  sample = s0;
  amplitude = samples[s0];
  if (!keepSample && SignOf(samples[s0]) != polarity) {
    std::int32_t back = 0, ahead = 0;
    for (std::int32_t k = s0 - 1; k >= 1 && back == 0; --k)
      if (SignOf(samples[k]) == polarity) back = k;
    for (std::int32_t k = s0 + 1; k <= ns && ahead == 0; ++k)
      if (SignOf(samples[k]) == polarity) ahead = k;
    // From s0 = 100 with candidates 97 and 103 the search goes to 103. If the polarity does not
    // occur, it stays at s0 and both walks end at once.
    if (ahead != 0 && (back == 0 || ahead - s0 <= s0 - back))
      sample = ahead;
    else if (back != 0)
      sample = back;
    amplitude = samples[sample];
  }
  const auto walk = [&](std::int32_t from, std::int32_t to, std::int32_t step) {
    for (std::int32_t k = from; step < 0 ? k >= to : k <= to; k += step) {
      if (SignOf(samples[k]) != polarity) break;
      if (std::fabs(samples[k]) > std::fabs(amplitude)) {
        amplitude = samples[k];
        sample = k;
      }
      // Tested after the comparison, so with s0 = 100 and window 5 the samples 94 and 106 still
      // count.
      if (std::abs(k - s0) > window) break;
    }
  };
  walk(sample - 1, 2, -1);
  // Starts beside the extremum the backward walk may have found and passes over the lobe again;
  // equal or smaller values change nothing.
  walk(sample + 1, ns - 1, 1);
  time = SampleTime(sample);
}

void FindZeroCrossingTime(float& amplitude, double& time, std::int32_t polarity, std::int32_t& sample,
                          const float* samples) {
  const std::int32_t ns = SampleCount();
  std::int32_t s = std::clamp(sample, 1, std::max(1, ns));
  // s becomes the first sample behind the crossing. In the other branch it becomes the first
  // sample of the lobe, so in both cases the crossing lies between s - 1 and s.
  if (s < ns && SignOf(samples[s + 1]) != polarity) {
    ++s;
    amplitude = samples[s];
  } else {
    for (std::int32_t k = s - 1; k >= 2; --k) {
      amplitude = samples[k];
      if (SignOf(samples[k]) != polarity) {
        s = k + 1;
        break;
      }
    }
  }
  sample = s;
  // Sample 1 has no predecessor to interpolate with.
  if (s < 2) return;
  const double a = std::fabs(samples[s]);
  const double d = a + std::fabs(samples[s - 1]);
  // Values -1 and 3 with an increment of 0.5 give 0.5 x 3 / 4 = 0.375 before sample s. Two zeros
  // would divide by zero, hence the test.
  const double shift = d > 0 ? Header.TimeIncrement * a / d : 0;
  time = SampleTime(s) - shift;
}

bool CorrectPicksToPhase(const TPhaseCorrectionRequest& q, std::int32_t& count, TotalLineGraphRecord& picks) {
  count = UsablePickCount(picks, count);
  TProfileTraceReader reader(q.DataFileName);
  if (!reader.Open()) return false;
  // Handled before the test for an empty set, since marker picks may be the first ones in it.
  if (q.Type == kCorrectMarkerPicks) {
    SetMarkerPicks(reader, q, count, picks);
    return true;
  }
  if (count <= 0) return false;
  const std::int32_t first = std::max(1, q.First);
  const std::int32_t last = std::min(count, q.Last);
  if (first > last) return false;
  switch (q.Type) {
  case kCorrectAssignByCoordinates:
    AssignByCoordinates(reader, first, last, count, picks);
    return true;
  case kCorrectExact3DBinning:
    BinExactly(reader, q, first, last, count, picks);
    return true;
  case kCorrectMedianControl:
    MedianControl(q, first, last, picks);
    return true;
  default:
    break;
  }
  // Types with negative numbers ignore the code filter.
  const bool coded = q.Type >= 0 && q.Type <= kCorrectRefreshAmplitudes;
  for (std::int32_t i = first; i <= last; ++i) {
    TPickRecord& p = PickAt(picks, i);
    if (coded && q.CodeOnly && p.Code != q.Code) continue;
    CorrectOnePick(reader, q, p);
  }
  return true;
}

void CorrectPicksBySecondaryPicks(std::int32_t first, std::int32_t last, std::int32_t count,
                                  TotalLineGraphRecord& picks, std::int32_t secondaryCount,
                                  const TotalLineGraphRecord& secondary) {
  count = UsablePickCount(picks, count);
  secondaryCount = UsablePickCount(secondary, secondaryCount);
  if (secondaryCount < 1) return;
  first = std::max(1, first);
  last = std::min(count, last);
  for (std::int32_t i = first; i <= last; ++i) {
    TPickRecord& p = PickAt(picks, i);
    const auto diff = [&](std::int32_t j) { return PickAt(secondary, j).Distance - p.Distance; };
    // The nearest secondary pick at or before the pick and the nearest at or
    // after it; a side without one takes the other side's.
    std::int32_t left = 0, right = 0;
    // The whole set is scanned, so the secondary picks need not be sorted by distance. Among equal
    // distances the first one wins.
    for (std::int32_t j = 1; j <= secondaryCount; ++j) {
      const double d = diff(j);
      if (d <= 0 && (left == 0 || -d < -diff(left))) left = j;
      if (d >= 0 && (right == 0 || d < diff(right))) right = j;
    }
    if (left == 0) left = right;
    if (right == 0) right = left;
    const double dl = std::fabs(diff(left)), dr = std::fabs(diff(right));
    const double tl = PickAt(secondary, left).Time, tr = PickAt(secondary, right).Time;
    // Secondary times 4 at distance 10 and 8 at distance 14 give a pick at 11 the shift 4 + 1 x 4
    // / 4 = 5. Beyond the ends both sides are the same pick, and its time is used unchanged.
    const double shift = dl + dr > 0 ? tl + dl * (tr - tl) / (dl + dr) : tl;
    p.Time += static_cast<float>(shift);
  }
}
