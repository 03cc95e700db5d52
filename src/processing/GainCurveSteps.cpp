/*
 * Computes the gain of one trace at a time, reading samples 1..N from the call's input and writing
 * the result to its output. A table row binds each step name to its function. The parameters do
 * not travel in the call: they come from the shared step values, the profile header and the
 * current trace header, so these must be set before a step runs. Steps driven by a curve meet in
 * one multiplication by the auxiliary buffer, which must be filled by then.
 */
#include "processing/GainCurveSteps.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/NamedTraceFilter.h"
#include "signal/DisplayFilters.h"

#include <algorithm>
#include <cmath>

namespace {

// The header's gain-point arrays hold eight entries, so a larger count would index past them.
constexpr std::int32_t kMaxHeaderGainPoints = 8;

std::span<const float> InputOf(const TTraceFilterCall& c) {
  return {c.Input, static_cast<std::size_t>(kMaxSamples) + 1};
}
std::span<float> OutputOf(const TTraceFilterCall& c) { return {c.Output, kFilterArraySize}; }

// Filter value 2 (the scaling) is passed on as the global: a scaling of 0
// becomes 1 for the rest of the run.
void AgcGainStep(TTraceFilterCall& c) {
  TStepGlobals& g = StepGlobals;
  ApplyAgcGain(InputOf(c), OutputOf(c), g.StepFilterValue1, g.StepOption5, g.StepFilterValue4,
               g.StepFilterValue3, Header.SamplesPerTrace, g.StepFilterValue2);
}

void MultiplyByAuxCurve(TTraceFilterCall& c) {
  for (std::int32_t i = 1; i <= c.N; ++i)
    c.Output[i] = c.Input[i] * c.Aux[i];
}

// The header's gain points (time, dB) become a curve of the opposite gain
// through the edit-value table, which is overwritten for it.
void RemoveHeaderGainStep(TTraceFilterCall& c) {
  // The limited count is written back to the header, so it stays in force after this trace.
  Header.GainPointCount = std::clamp(Header.GainPointCount, 0, kMaxHeaderGainPoints);
  TEditValueTable& t = EditValueTable;
  t.EditValueCount = Header.GainPointCount;
  for (std::int32_t k = 0; k < Header.GainPointCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    t.EditValueTraceNumbers[i] =
        platform::Round32((Header.GainPointTimes[i] - Header.StartTime) / Header.TimeIncrement);
    // The sign change turns a stored gain of 6 dB into -6 dB, which the multiplication then
    // cancels.
    t.EditValueTimes[i] = -Header.GainPointValues[i];
  }
  InterpolateEditCurve({c.Aux, kFilterArraySize}, t.EditValueTraceNumbers, t.EditValueTimes, true);
  MultiplyByAuxCurve(c);
}

// Brings the mean magnitude inside the window to filter value 3: with a mean of 50 and a value of
// 200, a sample of 25 becomes 25 / 50 x 200 = 100. An empty or all-zero window gives factor 0,
// hence a zero trace.
void ScaledWindowGainStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  std::int32_t lo = 0, hi = 0;
  TimeWindowSamples(g.StepFilterValue1, g.StepFilterValue2, lo, hi);
  lo = std::max(lo, 1);
  hi = std::min(hi, c.N);
  double sum = 0;
  for (std::int32_t j = lo; j <= hi; ++j)
    sum += std::fabs(c.Input[j]);
  const double mean = hi >= lo ? sum / (hi - lo + 1) : 0.0;
  const double factor = mean > 0 ? 1.0 / mean : 0.0;
  for (std::int32_t i = 1; i <= c.N; ++i)
    c.Output[i] = static_cast<float>(c.Input[i] * factor * g.StepFilterValue3);
}

// The offset of the current trace from its shot and receiver coordinates;
// offsets up to filter value 2 count as filter value 2.
void DistanceDecayStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  const TTraceHeaderRecord& h = TraceIo.TraceHeader();
  const double dx = h.ShotX - h.ReceiverX, dy = h.ShotY - h.ReceiverY;
  double d = std::fabs(std::sqrt(dx * dx + dy * dy));
  // The lower bound keeps small offsets from scaling the trace towards zero. Coordinate
  // differences of 3 and 4 give offset 5; with filter value 1 = 2 the factor is 10, or 16 if
  // filter value 2 is 8.
  if (d <= g.StepFilterValue2) d = g.StepFilterValue2;
  for (std::int32_t i = 1; i <= c.N; ++i)
    c.Output[i] = static_cast<float>(c.Input[i] * g.StepFilterValue1 * d);
}

} // namespace

void AgcGainStepTraces(std::int32_t traces, const float* const* input, float* const* output, std::int32_t n) {
  // The count comes from the caller here, while the single-trace step takes the header's samples
  // per trace; equal results need the two to agree.
  const TStepGlobals& g = StepGlobals;
  ApplyAgcGainTraces(traces, input, output, n, g.StepFilterValue1, g.StepOption5, g.StepFilterValue4,
                     g.StepFilterValue3, g.StepFilterValue2);
}

void AddGainCurveTraceFilters(TTraceFilterTable& table) {
  auto& t = table.Names;
  t["AGC-Gain"] = {AgcGainStep};
  t["energy decay"] = {MultiplyByAuxCurve};
  t["manual gain (y)"] = {MultiplyByAuxCurve};
  t["remove header gaincurve"] = {MultiplyByAuxCurve};
  t["remove header gain"] = {RemoveHeaderGainStep};
  t["scaled windowgain(x)"] = {ScaledWindowGainStep};
  t["x-distance decay(db)"] = {DistanceDecayStep};
}
