#include "processing/DeclipUnwrap.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/NamedTraceFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The trace's sample count, never beyond either buffer.
std::int32_t SampleCount(std::span<const float> input, std::span<float> output) {
  const std::int64_t last = std::min<std::int64_t>({Header.SamplesPerTrace, kMaxSamples,
                                                    static_cast<std::int64_t>(input.size()) - 1,
                                                    static_cast<std::int64_t>(output.size()) - 1});
  return static_cast<std::int32_t>(std::max<std::int64_t>(last, 0));
}

void CopyInput(std::span<const float> input, std::span<float> output, std::int32_t n) {
  std::copy(input.begin() + 1, input.begin() + 1 + n, output.begin() + 1);
}

void Scale(std::span<float> output, std::int32_t n, float scale) {
  for (std::int32_t i = 1; i <= n; ++i)
    output[static_cast<std::size_t>(i)] *= scale;
}

bool Clipped(float v, float threshold) { return std::fabs(v) >= threshold; }

// Replaces samples first..last by the cubic through the two samples before
// and after the run.
void FillRunWithCubic(std::span<const float> x, std::span<float> y, std::int32_t first, std::int32_t after) {
  const std::array<double, 4> xs{double(first - 2), double(first - 1), double(after), double(after + 1)};
  const std::array<double, 4> ys{x[static_cast<std::size_t>(first - 2)],
                                 x[static_cast<std::size_t>(first - 1)], x[static_cast<std::size_t>(after)],
                                 x[static_cast<std::size_t>(after + 1)]};
  for (std::int32_t j = first; j < after; ++j) {
    double error = 0, value = 0;
    PolynomialInterpolate(xs, ys, 4, error, value, j);
    y[static_cast<std::size_t>(j)] = static_cast<float>(value);
  }
}

} // namespace

void PolynomialInterpolate(std::span<const double> xs, std::span<const double> ys, std::int32_t n,
                           double& errorEstimate, double& y, double x) {
  if (n < 1 || xs.size() < static_cast<std::size_t>(n) || ys.size() < static_cast<std::size_t>(n)) return;
  std::vector<double> c(ys.begin(), ys.begin() + n), d(c);
  std::int32_t ns = 0;
  double nearest = std::fabs(x - xs[0]);
  for (std::int32_t i = 1; i < n; ++i)
    if (const double gap = std::fabs(x - xs[static_cast<std::size_t>(i)]); gap < nearest) {
      nearest = gap;
      ns = i;
    }
  y = ys[static_cast<std::size_t>(ns)];
  --ns;
  errorEstimate = 0;
  for (std::int32_t m = 1; m < n; ++m) {
    for (std::int32_t i = 0; i < n - m; ++i) {
      const double ho = xs[static_cast<std::size_t>(i)] - x;
      const double hp = xs[static_cast<std::size_t>(i + m)] - x;
      const double den = ho - hp;
      if (den == 0) return;
      const double w = (c[static_cast<std::size_t>(i + 1)] - d[static_cast<std::size_t>(i)]) / den;
      d[static_cast<std::size_t>(i)] = hp * w;
      c[static_cast<std::size_t>(i)] = ho * w;
    }
    errorEstimate =
        2 * (ns + 1) < n - m ? c[static_cast<std::size_t>(ns + 1)] : d[static_cast<std::size_t>(ns--)];
    y += errorEstimate;
  }
}

void DeclipTrace(std::span<const float> input, std::span<float> output, float scale, float threshold,
                 TClipRun runs) {
  const std::int32_t n = SampleCount(input, output);
  CopyInput(input, output, n);
  const bool mixed = runs == TClipRun::BeyondThreshold;
  auto at = [&](std::int32_t i) { return input[static_cast<std::size_t>(i)]; };
  std::int32_t p = 3;
  while (p <= n - 2) {
    const float b = at(p);
    auto inRun = [&](std::int32_t k) { return at(k) == b || (mixed && Clipped(at(k), threshold)); };
    if (!(Clipped(b, threshold) && Clipped(at(p + 1), threshold) && (mixed || at(p + 1) == b))) {
      ++p;
      continue;
    }
    std::int32_t e = p + 1;
    while (e <= n - 2 && inRun(e))
      ++e;
    // A run that goes on into sample 2 or N - 1 has no good samples on that
    // side to bend the cubic through: clipped values would steer it, so the
    // run is left as recorded.
    const bool bracketed = !(p == 3 && inRun(2)) && !inRun(e);
    if (bracketed) FillRunWithCubic(input, output, p, e);
    p = e;
  }
  Scale(output, n, scale);
}

void UnwrapTrace(std::span<const float> input, std::span<float> output, float scale, float wrappingValue) {
  const std::int32_t n = SampleCount(input, output);
  CopyInput(input, output, n);
  const double w = wrappingValue;
  // Only a positive wrapping value describes a value range.
  if (!(w > 0)) {
    Scale(output, n, scale);
    return;
  }
  auto at = [&](std::int32_t i) { return static_cast<double>(input[static_cast<std::size_t>(i)]); };
  auto jump = [&](std::int32_t k) { return std::fabs(at(k) - at(k - 1)) >= w; };
  std::int32_t j = 3;
  while (j <= n - 2) {
    if (!jump(j)) {
      ++j;
      continue;
    }
    // The stored values of a run are off by one whole period of the value
    // range (-W..W), in the direction away from the last good sample.
    const double period = at(j - 1) > 0 ? 2 * w : -2 * w;
    std::int32_t k = j;
    do {
      output[static_cast<std::size_t>(k)] = static_cast<float>(at(k) + period);
      ++k;
    } while (k <= n - 2 && !jump(k));
    // Sample k brought the jump back: it keeps its value.
    j = k + 1;
  }
  Scale(output, n, scale);
}

namespace {

std::span<const float> InputOf(const TTraceFilterCall& c) {
  return {c.Input, static_cast<std::size_t>(kMaxSamples) + 1};
}
std::span<float> OutputOf(const TTraceFilterCall& c) { return {c.Output, kFilterArraySize}; }

void DeclippingStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  const TClipRun runs =
      g.StepName == "declipping/threshold" ? TClipRun::BeyondThreshold : TClipRun::RepeatedValue;
  DeclipTrace(InputOf(c), OutputOf(c), g.StepFilterValue1, g.StepFilterValue2, runs);
}

void UnwrappingStep(TTraceFilterCall& c) {
  UnwrapTrace(InputOf(c), OutputOf(c), StepGlobals.StepFilterValue1, StepGlobals.StepFilterValue2);
}

} // namespace

namespace {

// The repaired samples lie beyond the range the input was recorded in (an
// unwrapped sample beyond +-W by definition): a 16-bit input is written as a
// float profile, so that they are not clipped again on the way out.
bool PrepareFloatOutput(TFilterLoopRun&) {
  if (Header.DataFormatCode == 0 || Header.DataFormatCode == 2) ++Header.DataFormatCode;
  return true;
}

} // namespace

void AddDeclipUnwrapTraceFilters(TTraceFilterTable& table) {
  table.Prefixes["declipping"] = {DeclippingStep};
  table.Prefixes["unwrapping"] = {UnwrappingStep};
}

void AddDeclipUnwrapLoopSteps(TTraceLoopStepTable& table) {
  for (const char* name :
       {"declipping/max.value", "declipping/plateau", "declipping/threshold", "unwrapping"})
    table.Steps[name].Prepare = PrepareFloatOutput;
}
