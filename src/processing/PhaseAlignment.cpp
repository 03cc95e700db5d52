/*
 * Aligns traces in time by picking a phase (a peak, an onset or a zero crossing) and shifting the
 * trace so that the pick lands on a target time. Both correction functions remember the trace's
 * grid, make an oversampled copy, pick and shift on it, and decimate back to the original grid.
 * One takes the shift from the trace's own pick, the other from the median pick of neighbouring
 * traces. Oversampling changes the global Header, which stays on the fine grid until DecimateTrace
 * or BackToTraceGrid restores it, so the order of these calls matters.
 */
#include "processing/PhaseAlignment.h"

#include "base/NumericRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/NamedTraceFilter.h"
#include "processing/TraceStatistics.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One element more than the largest sample count, because index 0 is not used.
constexpr std::size_t kTraceBufferSize = static_cast<std::size_t>(kMaxSamples) + 1;
constexpr std::int32_t kMaxDewowWindow = 2048;

using TTrace = std::vector<float>;

// Where the search for a phase looks and what it does with the pick.
struct TPhaseRule {
  // Polarity 1 or -1 seeks the largest sample of that sign between the times Fv1 and Fv2. With 0
  // the onset is sought instead: Fv1 is then an amplitude threshold and Fv2 the frequency that
  // sets the dewow window.
  std::int32_t Polarity = 1;
  float Fv1 = 0, Fv2 = 0;
  bool ZeroCrossing = false;
  // The zero crossing is the first sample of the half-cycle (median
  // alignment) or the sample nearer to zero around the change of sign.
  bool HalfCycleStart = false;
};

struct TPhasePick {
  std::int32_t Sample = 0; // 0: no pick
  std::int32_t Sign = 0;
};

// Values other than 0 and -1 count as 1.
std::int32_t NormalPolarity(std::int32_t polarity) { return polarity == 0 || polarity == -1 ? polarity : 1; }

// The trace's own grid, remembered before it is oversampled.
void KeepTraceGrid() {
  // Must run while Header still describes the trace itself. OversampleCurrentTrace takes its count
  // and increment from these saved values, so saving a fine grid here would make the original one
  // unrecoverable.
  HeaderState.SavedSamples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  HeaderState.SavedTimeIncrement = Header.TimeIncrement;
  HeaderState.SavedStartTime = Header.StartTime;
}

void BackToTraceGrid() {
  // The start time needs no restoring, because oversampling leaves it alone.
  Header.SamplesPerTrace = HeaderState.SavedSamples;
  Header.TimeIncrement = HeaderState.SavedTimeIncrement;
}

// A fine copy of samples 1..SavedSamples of trace; the header on the fine grid.
TTrace FineCopy(std::span<const float> trace, std::int32_t factor) {
  TTrace fine(kTraceBufferSize, 0.0f);
  const std::size_t have =
      std::min<std::size_t>(trace.size(), static_cast<std::size_t>(HeaderState.SavedSamples) + 1);
  if (have > 1)
    std::copy(trace.begin() + 1, trace.begin() + static_cast<std::ptrdiff_t>(have), fine.begin() + 1);
  // From here the header is on the fine grid, and sample numbers found in the copy are fine sample
  // numbers.
  OversampleCurrentTrace(fine, factor);
  return fine;
}

// Uses the increment in Header at the time of the call, so the result belongs to the fine grid
// when the trace has been oversampled. Times outside the trace move to its first or last sample.
std::int32_t WindowSample(float t, std::int32_t ns) {
  const std::int32_t s = platform::Trunc32Plus((t - Header.StartTime) / Header.TimeIncrement, 1);
  return std::clamp(s, 1, std::max(ns, 1));
}

// Half of one period in samples: frequency 100 and increment 0.1 give 1000 / 100 / 0.1 = 100
// samples, so 50. A frequency of 0 or less gives 1 / 2 = 0, which PickPhase takes as no dewow.
std::int32_t DewowHalfWindow(float frequency) {
  std::int32_t w = 0;
  if (frequency > 0) w = platform::Round32(1000.0L / frequency / Header.TimeIncrement);
  return std::clamp(w, 1, kMaxDewowWindow) / 2;
}

TPhasePick PickPeak(const TTrace& x, const TPhaseRule& r, std::int32_t ns) {
  const std::int32_t lo = WindowSample(r.Fv1, ns);
  const std::int32_t hi = std::max(WindowSample(r.Fv2, ns), lo);
  TPhasePick pick{0, r.Polarity};
  float best = -1;
  for (std::int32_t j = lo; j <= hi; ++j) {
    const float v = x[static_cast<std::size_t>(j)];
    // The strict comparison keeps the earliest of equal peaks. If no sample in the window has the
    // wanted sign, Sample stays 0.
    if (SignOf(v) == r.Polarity && std::fabs(v) > best) {
      best = std::fabs(v);
      pick.Sample = j;
    }
  }
  return pick;
}

// Finds the first sample that reaches the threshold, then the largest one in the same half-cycle.
// With threshold 5, the samples 1, 3, 6, 9, 4, -2 start at number 3 and give number 4.
TPhasePick PickOnset(const TTrace& x, const TPhaseRule& r, std::int32_t ns) {
  auto at = [&](std::int32_t j) { return x[static_cast<std::size_t>(j)]; };
  std::int32_t j = 1;
  while (j <= ns && std::fabs(at(j)) < std::fabs(r.Fv1))
    ++j;
  if (j > ns) return {};
  TPhasePick pick{j, SignOf(at(j))};
  for (; j <= ns && SignOf(at(j)) == pick.Sign; ++j)
    if (std::fabs(at(j)) > std::fabs(at(pick.Sample))) pick.Sample = j;
  return pick;
}

// Walks back from the pick to where the sign of y changes.
std::int32_t ZeroCrossingBefore(const TTrace& y, std::int32_t p, std::int32_t sign, bool halfCycleStart) {
  auto at = [&](std::int32_t j) { return y[static_cast<std::size_t>(j)]; };
  // For y = -1, 2, 5, 7 and a pick at 4, the half-cycle start is sample 2. The other mode walks on
  // to sample 1, where the sign differs, and returns it because 1 is nearer to zero than 2.
  if (halfCycleStart) {
    while (p > 1 && SignOf(at(p - 1)) == sign)
      --p;
    return p;
  }
  while (p > 1 && SignOf(at(p)) == sign)
    --p;
  if (SignOf(at(p)) == sign) return p; // reached sample 1
  if (p + 1 >= static_cast<std::int32_t>(y.size())) return p;
  return std::fabs(at(p)) <= std::fabs(at(p + 1)) ? p : p + 1;
}

// The pick on the current (fine) grid.
TPhasePick PickPhase(const TTrace& x, const TPhaseRule& r) {
  const std::int32_t ns = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  TPhasePick pick = r.Polarity != 0 ? PickPeak(x, r, ns) : PickOnset(x, r, ns);
  if (pick.Sample == 0 || !r.ZeroCrossing) return pick;
  // The dewow applies to onset picks alone, since with a polarity Fv2 is the end of the time
  // window.
  const std::int32_t half = r.Polarity == 0 ? DewowHalfWindow(r.Fv2) : 0;
  if (half == 0) {
    pick.Sample = ZeroCrossingBefore(x, pick.Sample, pick.Sign, r.HalfCycleStart);
    return pick;
  }
  TTrace dewowed(kTraceBufferSize, 0.0f);
  // The pick comes from the raw trace; just the walk to the zero crossing uses the dewowed copy,
  // so a slow drift does not hide the change of sign.
  SubtractRunningMeanTrace(x, dewowed, ns, half, -half);
  pick.Sample = ZeroCrossingBefore(dewowed, pick.Sample, pick.Sign, r.HalfCycleStart);
  return pick;
}

double PickTime(std::int32_t sample) {
  // Sample 1 lies at the start time. The sample must belong to the grid Header currently
  // describes: fine sample 201 at increment 0.1 and start 0 is time 20.
  return (sample - 1) * static_cast<double>(Header.TimeIncrement) + HeaderState.SavedStartTime;
}

std::int32_t ShiftSamples(double time) {
  const std::int32_t ns = Header.SamplesPerTrace;
  // A shift by the full length already moves the whole trace out, so larger ones are cut to it.
  return std::clamp(platform::Round32(time / Header.TimeIncrement), -ns, ns);
}

// y[i] := x[i + h] over 1..ns; the vacated end is zero, or with wrap (h > 0)
// the first h samples.
void ShiftSamplesInto(const TTrace& x, TTrace& y, std::int32_t h, bool wrap) {
  // With ns = 5 and h = 2, y becomes x3, x4, x5, 0, 0, or with wrap x3, x4, x5, x1, x2. A negative
  // h moves the trace later and leaves zeros at its start, with or without wrap.
  const std::int32_t ns = Header.SamplesPerTrace;
  for (std::int32_t i = 1; i <= ns; ++i) {
    const std::int32_t from = i + h;
    float v = 0;
    if (from >= 1 && from <= ns)
      v = x[static_cast<std::size_t>(from)];
    else if (wrap && from > ns)
      v = x[static_cast<std::size_t>(from - ns)];
    y[static_cast<std::size_t>(i)] = v;
  }
}

void ClearOutput(std::span<float> output, std::int32_t n) {
  const std::ptrdiff_t last = std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(output.size()) - 1);
  if (last > 0) std::fill(output.begin() + 1, output.begin() + 1 + last, 0.0f);
}

// The fine output back on the trace's grid into output[1..SavedSamples].
void DecimateInto(TTrace& fine, std::int32_t factor, std::span<float> output) {
  // Phase 1 takes the first fine sample of each group, where oversampling put the original sample.
  // The call also restores the header.
  DecimateTrace(factor, 1, fine);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(HeaderState.SavedSamples), output.size() - 1);
  std::copy(fine.begin() + 1, fine.begin() + 1 + static_cast<std::ptrdiff_t>(n), output.begin() + 1);
}

} // namespace

std::int32_t PhaseOversamplingFactor(std::int32_t samples) {
  // With factor 1 the fine grid equals the trace's own, and picks and shifts are then no finer
  // than one sample.
  return samples < kPhaseOversamplingLimit ? kPhaseOversampling : 1;
}

void OversampleCurrentTrace(std::span<float> trace, std::int32_t factor) {
  const std::int32_t a = std::max(factor, 1);
  const std::int64_t room = static_cast<std::int64_t>(std::min(trace.size(), kTraceBufferSize)) - 1;
  const std::int32_t n =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(HeaderState.SavedSamples, 0, room));
  // From the last sample down: the fine samples of sample i lie at or after
  // position i + 1 (i >= 2) and so never cover a sample still to be read.
  for (std::int32_t i = n; i >= 1; --i) {
    const float x = trace[static_cast<std::size_t>(i)];
    // Read before anything is written, because for i = 1 the fine samples cover sample 2. The last
    // sample has no successor and is held: with factor 4, the samples 0 and 8 become 0, 2, 4, 6,
    // 8, 8, 8, 8.
    const float step = i < n ? trace[static_cast<std::size_t>(i + 1)] - x : 0.0f;
    for (std::int32_t h = a; h >= 1; --h) {
      const std::int64_t k = h + static_cast<std::int64_t>(a) * (i - 1);
      if (k <= room)
        trace[static_cast<std::size_t>(k)] = x + step * static_cast<float>(h - 1) / static_cast<float>(a);
    }
  }
  // The count is cut to the same room as the writes above, so Header never covers samples that
  // were dropped.
  Header.SamplesPerTrace =
      static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n) * a, room));
  Header.TimeIncrement = HeaderState.SavedTimeIncrement / static_cast<float>(a);
}

void DecimateTrace(std::int32_t factor, std::int32_t phase, std::span<float> trace) {
  const std::int32_t a = std::max(factor, 1);
  const std::int64_t fineCount = std::min<std::int64_t>(
      {Header.SamplesPerTrace, kMaxSamples, static_cast<std::int64_t>(trace.size()) - 1});
  // Positions written never lie ahead of the one read, so in place is safe.
  for (std::int64_t i = 0; i < fineCount; ++i)
    if (i % a + 1 == phase)
      trace[static_cast<std::size_t>(i / a + 1)] = trace[static_cast<std::size_t>(i + 1)];
  BackToTraceGrid();
}

// Shifts on the grid in Header, without oversampling. Increment 0.5 and time 2 give s = 4, so
// output sample 1 is input sample 5 and the trace moves earlier. A non-positive increment gives an
// unshifted copy. For a negative time the buffers must not overlap, as samples would be
// overwritten before they are read.
void ShiftTraceByTime(std::span<const float> input, std::span<float> output, float time) {
  const std::int32_t n = std::clamp<std::int32_t>(
      Header.SamplesPerTrace, 0,
      static_cast<std::int32_t>(std::min({input.size(), output.size(), kTraceBufferSize})) - 1);
  std::int32_t s = 0;
  if (Header.TimeIncrement > 0) s = std::clamp(platform::Round32(time / Header.TimeIncrement), -n, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t from = i + s;
    output[static_cast<std::size_t>(i)] =
        from >= 1 && from <= n ? input[static_cast<std::size_t>(from)] : 0.0f;
  }
}

void CorrectMaxPhaseTrace(std::span<const float> input, std::span<float> output, float fv1, bool wrap,
                          std::int32_t& polarityUsed, float target, std::int32_t zeroCrossing,
                          std::int32_t useTarget, std::int32_t polarity, float fv2) {
  KeepTraceGrid();
  const std::int32_t n = HeaderState.SavedSamples;
  ClearOutput(output, n);
  if (!(Header.TimeIncrement > 0)) return;
  const std::int32_t factor = PhaseOversamplingFactor(n);
  const TTrace x = FineCopy(input, factor);
  const TPhaseRule rule{NormalPolarity(polarity), fv1, fv2, zeroCrossing == 1, false};
  // Without a pick the trace has nothing to be aligned on and stays put.
  double pickTime = target;
  polarityUsed = rule.Polarity;
  // With useTarget 1 no pick is made and pickTime remains the target, so the shift is 0.
  // polarityUsed then reports the requested polarity; after an onset pick it holds the sign
  // actually found.
  if (useTarget != 1) {
    const TPhasePick pick = PickPhase(x, rule);
    if (pick.Sample != 0) {
      pickTime = PickTime(pick.Sample);
      polarityUsed = pick.Sign;
    }
  }
  TTrace y(kTraceBufferSize, 0.0f);
  // Done while Header is still on the fine grid. A pick at 30 with target 20 and fine increment
  // 0.1 gives h = 100, which brings the pick forward to 20.
  ShiftSamplesInto(x, y, ShiftSamples(pickTime - target), wrap);
  DecimateInto(y, factor, output);
}

void MedianPhaseShiftTrace(platform::TBinaryFile& file, std::span<float> output, float fv1,
                           std::int32_t keepMeanShift, std::int32_t lastTrace, std::int32_t firstTrace,
                           std::int32_t currentTrace, float& meanShift, float target,
                           std::int32_t zeroCrossing, std::int32_t polarity, float fv2, TPhasePickRing* ring,
                           float* medianShift) {
  KeepTraceGrid();
  const std::int32_t n = HeaderState.SavedSamples;
  const std::int32_t factor = PhaseOversamplingFactor(n);
  const TPhaseRule rule{NormalPolarity(polarity), fv1, fv2, zeroCrossing == 1, true};
  if (currentTrace < 1 || currentTrace > Header.TraceCount) {
    ClearOutput(output, n);
    return;
  }
  // The neighbourhood is cut to the range of traces given by the caller and then to the profile.
  const std::int32_t first = std::clamp(std::max(firstTrace, currentTrace - kMedianPhaseNeighbours), 1,
                                        std::max(Header.TraceCount, 1));
  const std::int32_t last = std::clamp(std::min(lastTrace, currentTrace + kMedianPhaseNeighbours), 1,
                                       std::max(Header.TraceCount, 1));
  // Loads into the shared buffer TraceIo.TraceSamples, so each call replaces the trace read
  // before.
  auto readTrace = [&](std::int32_t k) {
    Seek64(file, k - 1);
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), n);
  };
  // A slot per trace of the neighbourhood and one more, so that the trace
  // entering never overwrites one still in use.
  const std::size_t slots = static_cast<std::size_t>(last - first) + 2;
  // Growing the ring drops the picks it held; they are simply found again. Five neighbours need
  // six slots, and six consecutive trace numbers modulo 6 never collide.
  if (ring && ring->Slots.size() < slots) ring->Slots.assign(slots, {});
  std::vector<std::int32_t> picks;
  double sum = 0;
  for (std::int32_t k = first; k <= last && Header.TimeIncrement > 0; ++k) {
    TPhasePickRing::TSlot found;
    TPhasePickRing::TSlot* kept =
        ring ? &ring->Slots[static_cast<std::size_t>(k) % ring->Slots.size()] : nullptr;
    // A slot is recognised by trace number alone. A ring may therefore serve just one run, with
    // the same file, picking rule and target grid; another run needs an empty one.
    if (kept && kept->Trace == k) {
      found = *kept;
    } else {
      readTrace(k);
      const TTrace x = FineCopy(TraceIo.TraceSamples, factor);
      const TPhasePick pick = PickPhase(x, rule);
      // The time has to be worked out before the return to the trace's grid, because the sample
      // number is a fine one. A result without a pick is kept too, so that trace is not searched
      // again.
      found = {k, pick.Sample,
               (pick.Sample - 1) * static_cast<double>(Header.TimeIncrement) + Header.StartTime};
      BackToTraceGrid();
      if (kept) *kept = found;
    }
    if (found.Sample != 0) {
      picks.push_back(found.Sample);
      sum += found.Time;
    }
  }
  // Read again after the loop, which leaves the last neighbour it read in the shared buffer, or
  // nothing new when the ring supplied the picks.
  readTrace(currentTrace);
  file.IOResult();
  ClearOutput(output, n);
  if (!(Header.TimeIncrement > 0)) return;
  const TTrace x = FineCopy(TraceIo.TraceSamples, factor);
  std::int32_t shift = 0;
  if (medianShift) *medianShift = 0;
  if (!picks.empty()) {
    // The median of the picks that exist: traces without a pick and a
    // neighbourhood cut short at the profile's ends do not pull it aside.
    std::sort(picks.begin(), picks.end());
    // The middle of the sorted picks, for an even number the upper of the two: 4 picks use the
    // third. Picks of 100, 102 and 140 give 102, so one outlier does not move the trace.
    const double medianTime = PickTime(picks[picks.size() / 2]);
    // The mean is handed to the caller and does not enter the shift. A non-zero keepMeanShift
    // leaves the caller's value as it was.
    if (keepMeanShift == 0) meanShift = static_cast<float>(sum / static_cast<double>(picks.size()) - target);
    shift = ShiftSamples(medianTime - target);
    if (medianShift) *medianShift = static_cast<float>(medianTime - target);
  }
  TTrace y(kTraceBufferSize, 0.0f);
  ShiftSamplesInto(x, y, shift, false);
  DecimateInto(y, factor, output);
}

// --- the named steps ---

namespace {

// Option 1 is the polarity, option 3 = 1 switches the pick off and option 4 = 1 asks for the zero
// crossing. The polarity used goes into the shared PhaseAlignment globals.
void CorrectMaxPhaseStep(TTraceFilterCall& c, bool wrap) {
  const TStepGlobals& g = StepGlobals;
  TPhaseAlignmentGlobals& p = PhaseAlignment;
  CorrectMaxPhaseTrace(std::span<const float>(c.Input, kTraceBufferSize),
                       std::span<float>(c.Output, kFilterArraySize), g.StepFilterValue1, wrap,
                       p.MaxPhasePolarityUsed, p.MaxPhaseTargetTime, g.StepOption4, g.StepOption3,
                       g.StepOption1, g.StepFilterValue2);
}

void CorrectMaxPhase(TTraceFilterCall& c) { CorrectMaxPhaseStep(c, false); }
void CorrectMaxPhaseWithWrap(TTraceFilterCall& c) { CorrectMaxPhaseStep(c, true); }

// The target of every trace: the mean pick time of the input; the wrap step
// aims at a quarter of it.
bool PrepareMaxPhaseTarget(TFilterLoopRun&) {
  const TStepGlobals& g = StepGlobals;
  // Has to run before the first trace is corrected, since CorrectMaxPhaseStep reads this target
  // for each trace.
  PhaseAlignment.MaxPhaseTargetTime = 0;
  FindMaxPhaseTimes(Header.DataFileNames[1], g.StepFilterValue1, g.StepFilterValue2,
                    g.StepName == "corr.max.phase/wrap", false, PhaseAlignment.MaxPhaseTargetTime,
                    g.StepOption4, g.StepOption1);
  return true;
}

} // namespace

// The rows carry no range rule: options 3 and 4, which would be its trace limits, have another
// meaning in these steps.
void AddPhaseAlignmentTraceFilters(TTraceFilterTable& table) {
  table.Names["correct max. phase"] = {CorrectMaxPhase};
  table.Names["corr.max.phase/wrap"] = {CorrectMaxPhaseWithWrap};
}

// These names must match the trace filter rows exactly, or a step would run without its target
// being prepared.
void AddPhaseAlignmentLoopSteps(TTraceLoopStepTable& table) {
  table.Steps["correct max. phase"].Prepare = PrepareMaxPhaseTarget;
  table.Steps["corr.max.phase/wrap"].Prepare = PrepareMaxPhaseTarget;
}
