/*
 * Applies time-dependent gains to single traces and registers two of them as named trace filters.
 * The gain function runs in two stages: factors are derived from the header's time unit and,
 * without a nominal frequency, from the trace itself, then the samples are multiplied by the
 * resulting curve. Divergence compensation needs one pass. Parameters come from the shared Header,
 * HeaderState and StepGlobals, which must describe the current trace before a filter is called.
 */
#include "processing/GainFunction.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/NamedTraceFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const std::string kMicroseconds = platform::kMicroSecondsText;

bool NanoOrPico() { return Header.TimeDimension == "ns" || Header.TimeDimension == "ps"; }
bool MilliOrMicro() { return Header.TimeDimension == "ms" || Header.TimeDimension == kMicroseconds; }

// Element 0 counts towards the size, so 1001 elements give 1000; an empty buffer gives -1 and the
// 1-based loops do not run.
std::int64_t LastIndex(std::span<const float> buffer) { return static_cast<std::int64_t>(buffer.size()) - 1; }

// The lobe around the first largest sample, from one sign change to the
// next, read as a period: 1000 / its length in the time unit.
float LobeFrequency(std::span<const float> x) {
  const std::int64_t n = std::min<std::int64_t>({Header.SamplesPerTrace, kMaxSamples, LastIndex(x)});
  if (n < 1) return 0.0f;
  std::int64_t p = 1;
  for (std::int64_t i = 2; i <= n; ++i)
    if (std::fabs(x[i]) > std::fabs(x[p])) p = i;
  const std::int32_t sign = SignOf(x[p]);
  // Both searches end on the first sample beyond the lobe or at the trace edge. A lobe on samples
  // 10..14 gives a = 9 and b = 15; at an increment of 0.5 the length is 3 and the result 333.3.
  std::int64_t a = p - 1;
  while (a > 1 && SignOf(x[a]) == sign)
    --a;
  std::int64_t b = p + 1;
  while (b < n && SignOf(x[b]) == sign)
    ++b;
  const float c = static_cast<float>((b - a) * static_cast<long double>(Header.TimeIncrement));
  return c > 0 ? 1000.0f / c : c;
}

} // namespace

std::string DominantFrequencyText(float frequency) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%9.0f", static_cast<double>(frequency));
  return std::string(digits) + (NanoOrPico() ? " MHZ" : " HZ");
}

void EstimateDominantFrequency(std::span<const float> trace, std::span<float> /*output*/, float& k,
                               bool showMessage, float& ff) {
  k = 1.0f;
  ff = 1.0f;
  float f = 0.0f;
  if (Header.NominalFrequency <= 0) {
    f = LobeFrequency(trace);
    if (showMessage) platform::ShowInformation("calculated frequency: " + DominantFrequencyText(f));
  }
  if (NanoOrPico() || MilliOrMicro()) {
    k = NanoOrPico() ? 0.0115074795f : 0.1150748f;
    // If the estimate is not positive either, ff keeps the 1 set at the start.
    if (Header.NominalFrequency > 0)
      ff = Header.NominalFrequency / 1000.0f;
    else if (f > 0)
      ff = f / 1000.0f;
  } else {
    k = 1.0f / GetFrequencyScaleFactor();
  }
}

void ApplyGainFunction(std::span<const float> input, std::span<float> output, float ff, float k) {
  const TStepGlobals& g = StepGlobals;
  if (!(Header.TimeIncrement > 0)) return;
  // Last sample copied unchanged: start time 20, StartTime 0 and increment 0.5 give e = 40, so
  // sample 41 is the first amplified, with t = 0.5. A start before the trace makes e negative, and
  // sample 1 already has a larger t.
  const std::int64_t e = platform::Round32((g.StepFilterValue1 - Header.StartTime) / Header.TimeIncrement);
  const std::int64_t n =
      std::min<std::int64_t>({HeaderState.SavedSamples, LastIndex(input), LastIndex(output)});
  for (std::int64_t i = 1; i <= n; ++i) {
    if (i <= e) {
      output[i] = input[i];
      continue;
    }
    const double t = static_cast<double>(Header.TimeIncrement) * static_cast<double>(i - e);
    // The cap of 30 keeps the exponential finite; the maximum gain then limits the product of both
    // terms.
    double gain = std::exp(std::min(static_cast<double>(k) * g.StepFilterValue3 * t, 30.0)) *
                  (1.0 + static_cast<double>(ff) * g.StepFilterValue2 * t);
    if (g.StepFilterValue4 < gain) gain = g.StepFilterValue4;
    output[i] = static_cast<float>(gain * input[i]);
  }
}

void CompensateDivergence(std::span<const float> input, std::span<float> output, float scaling,
                          std::int32_t mode) {
  const std::int64_t n =
      std::min<std::int64_t>({Header.SamplesPerTrace, LastIndex(input), LastIndex(output)});
  for (std::int64_t i = 1; i <= n; ++i) {
    // Sample 8 at an increment of 0.5 has t = 4: mode 0 multiplies by 4, other modes by 2, each
    // times scaling.
    const double t = static_cast<double>(Header.TimeIncrement) * static_cast<double>(i);
    const double factor = mode != 0 ? std::sqrt(std::max(t, 0.0)) : t;
    output[i] = static_cast<float>(factor * input[i] * scaling);
  }
}

namespace {

std::span<const float> InputOf(const TTraceFilterCall& c) {
  return {c.Input, static_cast<std::size_t>(kMaxSamples) + 1};
}
std::span<float> OutputOf(const TTraceFilterCall& c) { return {c.Output, kFilterArraySize}; }

void GainFunctionStep(TTraceFilterCall& c) {
  float k = 1, ff = 1;
  // Runs for each call, so without a nominal frequency ff can differ from trace to trace; false
  // suppresses the message.
  EstimateDominantFrequency(InputOf(c), OutputOf(c), k, false, ff);
  ApplyGainFunction(InputOf(c), OutputOf(c), ff, k);
}

void DivergenceStep(TTraceFilterCall& c) {
  CompensateDivergence(InputOf(c), OutputOf(c), StepGlobals.StepFilterValue1, StepGlobals.StepOption1);
}

} // namespace

void AddGainFunctionTraceFilters(TTraceFilterTable& table) {
  table.Names["gain function"] = {GainFunctionStep};
  table.Names["div. compensation"] = {DivergenceStep};
}
