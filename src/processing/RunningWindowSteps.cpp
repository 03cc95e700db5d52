/*
 * Filters one trace at a time with a sliding mean or median, a running-mean subtraction or a
 * constant shift. The table filled at the end maps each step name to a small adapter, which wraps
 * the call's raw buffers as spans and passes the prepared window to a filter. The constant shift
 * works out its own window from two global filter values instead. Buffers are 1-based, with
 * element 0 unused.
 */
#include "processing/RunningWindowSteps.h"

#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "processing/NamedTraceFilter.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <vector>

void MeanFilterTrace(std::span<const float> input, std::span<float> output, std::int32_t count,
                     std::int32_t lo, std::int32_t hi) {
  // Element 0 does not count as a sample, hence the size less one; an empty buffer gives -1 and
  // the call returns.
  const std::int64_t n = std::min<std::int64_t>(
      {count, static_cast<std::int64_t>(input.size()) - 1, static_cast<std::int64_t>(output.size()) - 1});
  if (n < 1) return;
  auto inside = [n](std::int64_t p) { return p >= 1 && p <= n; };
  double sum = 0;
  std::int64_t m = 0;
  // Sets up sum and count for output sample 1; the loop below only slides them.
  for (std::int64_t p = 1 + lo; p <= 1 + static_cast<std::int64_t>(hi); ++p)
    if (inside(p)) sum += input[static_cast<std::size_t>(p)], ++m;
  // The result goes to a scratch copy first: input and output may share a buffer.
  std::vector<float> result(static_cast<std::size_t>(n + 1), 0.0f);
  for (std::int64_t i = 1; i <= n; ++i) {
    if (i > 1) {
      // With lo = -1, hi = 1 and n = 5, sample 1 averages two values, sample 2 gains position 3
      // for three, and sample 5 loses position 3 without a replacement and is back to two.
      const std::int64_t entering = i + hi, leaving = i - 1 + lo;
      if (inside(entering)) sum += input[static_cast<std::size_t>(entering)], ++m;
      if (inside(leaving)) sum -= input[static_cast<std::size_t>(leaving)], --m;
    }
    result[static_cast<std::size_t>(i)] = m > 0 ? static_cast<float>(sum / static_cast<double>(m)) : 0.0f;
  }
  std::copy(result.begin() + 1, result.end(), output.begin() + 1);
}

namespace {

std::span<const float> InputOf(const TTraceFilterCall& c) {
  // The length is assumed, not checked: the caller's buffer must really hold kMaxSamples + 1
  // values.
  return {c.Input, static_cast<std::size_t>(kMaxSamples) + 1};
}
std::span<float> OutputOf(const TTraceFilterCall& c) { return {c.Output, kFilterArraySize}; }

void MeanFilterStep(TTraceFilterCall& c) {
  MeanFilterTrace(InputOf(c), OutputOf(c), c.N, c.WindowLo, c.WindowHi);
}

// Filter value 3 is the jump threshold the dispatcher derived from the
// file's largest sample jump (0 filters every sample).
void MedianFilterStep(TTraceFilterCall& c) {
  std::int32_t count = c.N;
  ThresholdMedianFilterTrace(InputOf(c), OutputOf(c), count, StepGlobals.StepFilterValue3, c.WindowHi,
                             c.WindowLo);
}

void DewowStep(TTraceFilterCall& c) {
  SubtractRunningMeanTrace(InputOf(c), OutputOf(c), c.N, c.WindowHi, c.WindowLo);
}

void SubtractDcShiftStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  std::int32_t lo = 0, hi = 0;
  // The two times may be given in either order.
  TimeWindowSamples(std::min(g.StepFilterValue1, g.StepFilterValue2),
                    std::max(g.StepFilterValue1, g.StepFilterValue2), lo, hi);
  lo = std::max(lo, 1);
  hi = std::min(hi, c.N);
  double sum = 0;
  for (std::int32_t j = lo; j <= hi; ++j)
    sum += c.Input[j];
  // A window outside the trace gives mean 0, so the trace is copied as it is. Otherwise the mean
  // of the window is taken off the whole trace.
  const double mean = hi >= lo ? sum / (hi - lo + 1) : 0.0;
  for (std::int32_t i = 1; i <= c.N; ++i)
    c.Output[i] = static_cast<float>(c.Input[i] - mean);
}

} // namespace

void AddRunningWindowTraceFilters(TTraceFilterTable& table) {
  auto& t = table.Names;
  t["meanfilter"] = {MeanFilterStep, TTraceRangeRule::OverwriteResult, TWindowPrelude::Samples};
  t["medianfilter"] = {MedianFilterStep, TTraceRangeRule::OverwriteResult, TWindowPrelude::Samples};
  t["subtract-mean(dewow)"] = {DewowStep, TTraceRangeRule::OverwriteResult, TWindowPrelude::Time};
  // No window prelude is named, as the step computes its window itself.
  t["subtract-DC-shift"] = {SubtractDcShiftStep, TTraceRangeRule::OverwriteResult};
}
