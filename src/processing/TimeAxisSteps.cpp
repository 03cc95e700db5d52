/*
 * Trace filters that change where samples lie in time: a moveout correction, a cut or extension to
 * a new end time, a shift of the start, and the stretching and thinning of a window. Samples count
 * from 1 in all arrays, and the parameters come from the global step settings and the header. Time
 * cut and start shift also change the sample count in the header, and the grid routine sets that
 * count without touching any samples. The small wrappers at the end fit these functions to the
 * filter table.
 */
#include "processing/TimeAxisSteps.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/NamedTraceFilter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Element 0 of both spans is unused, so a span of 101 elements holds 100 samples.
std::int64_t UsableCount(std::int64_t count, std::span<const float> input, std::span<float> output) {
  return std::max<std::int64_t>(0, std::min<std::int64_t>({count, static_cast<std::int64_t>(input.size()) - 1,
                                                           static_cast<std::int64_t>(output.size()) - 1}));
}

// The extra sample is the one at time 0: a cut at 100 with increment 0.5 gives 201 samples.
// Callers check first that the increment is positive.
std::int32_t TimeCutSampleCount() {
  const std::int32_t n = platform::Round32Plus(StepGlobals.StepFilterValue1 / Header.TimeIncrement, 1);
  return std::clamp(n, 1, kMaxSamples);
}

std::int32_t StartShiftSamples() {
  return platform::Round32(StepGlobals.StepFilterValue1 / Header.TimeIncrement);
}

} // namespace

// Moves each sample from t to sqrt(t^2 - delta), where delta is the squared moveout and carries
// the sign of the distance. A moveout of 30 brings t = 50 to 40; a negative distance moves samples
// later instead. Without a positive velocity delta stays 0 and the samples keep their places.
void DynamicCorrectionTrace(std::span<const float> input, std::span<float> output, std::int32_t count) {
  const std::int64_t n = UsableCount(count, input, output);
  std::fill(output.begin() + 1, output.begin() + 1 + n, 0.0f);
  const long double dt = Header.TimeIncrement;
  if (!(dt > 0)) return;
  float k = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(k, perBase, unit, false);
  const TStepGlobals& g = StepGlobals;
  long double delta = 0;
  if (g.StepFilterValue2 > 0) {
    const long double moveout = static_cast<long double>(k) * g.StepFilterValue1 / g.StepFilterValue2;
    delta = moveout * moveout;
    if (g.StepFilterValue1 < 0) delta = -delta;
  }
  const std::int64_t lastOutput =
      std::min<std::int64_t>(kMaxSamples, static_cast<std::int64_t>(output.size()) - 1);
  std::int64_t last = 0;
  for (std::int64_t e = 1; e <= n; ++e) {
    const long double t = (e - 1) * dt + Header.StartTime;
    long double t0 = t;
    // Samples earlier than the moveout have no real root and go to time 0. Times at or before 0
    // are not moved.
    if (t > 0) t0 = t * t - delta <= 0 ? 0.0L : std::sqrt(t * t - delta);
    // Sample numbers count from 1 at StartTime: without the + 1 a trace of
    // offset 0 would come out one sample early.
    const std::int64_t m = platform::Round((t0 - Header.StartTime) / dt) + 1;
    // Fills the gap since the last target with the current sample: after last = 3, m = 6 writes
    // outputs 4, 5 and 6. If several samples fall on one target the first stays, because the loop
    // is then empty.
    if (m >= 1 && m <= lastOutput)
      for (std::int64_t j = std::max<std::int64_t>(last + 1, 1); j <= m; ++j)
        output[static_cast<std::size_t>(j)] = input[static_cast<std::size_t>(e)];
    last = m;
  }
}

void TimeCutTrace(std::span<const float> input, std::span<float> output, std::int32_t count) {
  const std::int64_t n = UsableCount(count, input, output);
  std::fill(output.begin() + 1, output.begin() + 1 + n, 0.0f);
  if (!(Header.TimeIncrement > 0)) return;
  Header.SamplesPerTrace = TimeCutSampleCount();
  const std::int64_t newCount =
      std::min<std::int64_t>(Header.SamplesPerTrace, static_cast<std::int64_t>(output.size()) - 1);
  // Matters only when the trace grows: from 100 to 150 samples, outputs 101 to 150 repeat sample
  // 100, or are 0 when the option is off.
  const bool repeatLast = platform::Round(StepGlobals.StepFilterValue2) != 0;
  const float fill = repeatLast && n >= 1 ? input[static_cast<std::size_t>(n)] : 0.0f;
  for (std::int64_t i = 1; i <= newCount; ++i)
    output[static_cast<std::size_t>(i)] = i <= n ? input[static_cast<std::size_t>(i)] : fill;
}

void PrepareTimeAxisOutputGrid(std::int32_t inputSamples) {
  const std::string& name = StepGlobals.StepName;
  if (!(Header.TimeIncrement > 0)) return;
  if (name == "time cut") {
    Header.SamplesPerTrace = TimeCutSampleCount();
  } else if (name == "move starttime") {
    // 1000 samples with a shift of -200 leave 800. The shift comes from the filter value, not from
    // StartTime, so calling this again for each trace gives the same grid.
    Header.SamplesPerTrace = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(inputSamples) + StartShiftSamples(), 0, kMaxSamples));
    Header.StartTime = 0;
  }
}

// In the window after s1, the first quarter is doubled by inserting midpoints and the rest keeps
// only even sample numbers. With s1 = 100 and s2 = 80, samples 101 to 120 become 40 values and 121
// to 179 become 29.
void RemoveJitterTrace(std::span<const float> input, std::span<float> output, std::int32_t count) {
  const std::int64_t n = UsableCount(count, input, output);
  if (!(Header.TimeIncrement > 0)) return;
  const std::int64_t s1 = platform::Round(StepGlobals.StepFilterValue1 / Header.TimeIncrement);
  const std::int64_t s2 = platform::Round(StepGlobals.StepFilterValue2 / Header.TimeIncrement);
  // The stretched quarter adds samples: without a bound a window that runs
  // past the trace end would append beyond the trace (and the buffer).
  std::int64_t k = 0;
  auto append = [&](float v) {
    if (k < n) output[static_cast<std::size_t>(++k)] = v;
  };
  // The midpoint after the last sample needs a neighbour beyond the trace, which counts as 0.
  auto at = [&](std::int64_t i) { return i <= n ? input[static_cast<std::size_t>(i)] : 0.0f; };
  for (std::int64_t i = 1; i <= n && k < n; ++i) {
    const bool inside = s1 < i && i < s1 + s2;
    if (inside && i <= s1 + s2 / 4) {
      append(at(i));
      append(at(i) + 0.5f * (at(i + 1) - at(i)));
    } else if (inside) {
      if (i % 2 == 0) append(at(i));
    } else {
      append(at(i));
    }
  }
}

namespace {

std::span<const float> InputOf(const TTraceFilterCall& c) {
  return {c.Input, static_cast<std::size_t>(kMaxSamples) + 1};
}
std::span<float> OutputOf(const TTraceFilterCall& c) { return {c.Output, kFilterArraySize}; }

void DynamicCorrectionStep(TTraceFilterCall& c) { DynamicCorrectionTrace(InputOf(c), OutputOf(c), c.N); }
void TimeCutStep(TTraceFilterCall& c) { TimeCutTrace(InputOf(c), OutputOf(c), c.N); }
void RemoveJitterStep(TTraceFilterCall& c) { RemoveJitterTrace(InputOf(c), OutputOf(c), c.N); }

// A shift of 3 puts zeros in outputs 1 to 3 and input 1 in output 4; a shift of -3 starts with
// input 4. The grid is set first because the loop runs to the new sample count.
void MoveStartTimeStep(TTraceFilterCall& c) {
  const std::int64_t s = StartShiftSamples();
  PrepareTimeAxisOutputGrid(c.N);
  for (std::int64_t i = 1; i <= Header.SamplesPerTrace; ++i) {
    const std::int64_t source = i - s;
    c.Output[i] = source >= 1 && source <= c.N ? c.Input[source] : 0.0f;
  }
}

} // namespace

// "time cut" and "move starttime" are also compared in PrepareTimeAxisOutputGrid, so a renamed key
// must change there too.
void AddTimeAxisTraceFilters(TTraceFilterTable& table) {
  auto& t = table.Names;
  t["dynamic correction"] = {DynamicCorrectionStep};
  t["time cut"] = {TimeCutStep};
  t["move starttime"] = {MoveStartTimeStep};
  t["remove jitter"] = {RemoveJitterStep};
}
