#include "processing/WalshBandpass.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/NamedTraceFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::int32_t kMinimumWalshLength = 256;
constexpr std::int32_t kMaximumWalshLength = 65536;

std::int32_t WalshLength(std::int32_t count) {
  std::int32_t n = NextPowerOfTwo(std::max(count, 1));
  while (n < kMinimumWalshLength)
    n *= 2;
  return std::min(n, kMaximumWalshLength);
}

double RaisedCosine(std::int32_t v, std::int32_t length) {
  return 0.5 + 0.5 * std::cos(v * std::numbers::pi / length);
}

} // namespace

void WalshBandpassTrace(std::span<const float> input, std::span<float> output, std::int32_t count,
                        std::int32_t lower, std::int32_t upper, std::int32_t lowerTaper,
                        std::int32_t upperTaper) {
  if (output.size() < static_cast<std::size_t>(kMaximumWalshLength) + 1) return;
  const std::int32_t n = WalshLength(count);
  const std::int32_t N = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(input.size()) - 1);
  std::fill(output.begin(), output.begin() + n + 1, 0.0f);
  std::copy(input.begin() + 1, input.begin() + 1 + std::min(N, n), output.begin() + 1);
  WalshTransform(output, n, 0);
  // Position n lies outside the transform (reached only when the count is
  // n itself): the band limits stop before it, so it keeps its sample.
  const std::int64_t last = std::min(N, n - 1);
  // Limits and tapers typed far past the transform (9.9e9 arrives as the
  // largest int) are summed in 64 bits, and each taper visits only its
  // positions inside the transform, not every step of its length.
  const std::int64_t lo = lower, hi = upper, loTaper = lowerTaper, hiTaper = upperTaper;
  for (std::int64_t p = 1; p <= std::min(lo - loTaper - 1, last); ++p)
    output[static_cast<std::size_t>(p)] = 0.0f;
  for (std::int64_t v = std::max<std::int64_t>(1, lo - last); v <= std::min(loTaper, lo - 1); ++v)
    output[static_cast<std::size_t>(lo - v)] *=
        static_cast<float>(RaisedCosine(static_cast<std::int32_t>(v), lowerTaper));
  for (std::int64_t v = std::max<std::int64_t>(1, 1 - hi); v <= std::min(hiTaper, last - hi); ++v)
    output[static_cast<std::size_t>(hi + v)] *=
        static_cast<float>(RaisedCosine(static_cast<std::int32_t>(v), upperTaper));
  for (std::int64_t p = std::max<std::int64_t>(hi + hiTaper + 1, 1); p <= last; ++p)
    output[static_cast<std::size_t>(p)] = 0.0f;
  WalshTransform(output, n, 1);
  output[0] = 0.0f;
}

namespace {

void WalshBandpassStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  WalshBandpassTrace({c.Input, static_cast<std::size_t>(kMaxSamples) + 1}, {c.Output, kFilterArraySize}, c.N,
                     platform::Round32(g.StepFilterValue1), platform::Round32(g.StepFilterValue2),
                     platform::Round32(g.StepFilterValue3), platform::Round32(g.StepFilterValue4));
}

} // namespace

void AddWalshBandpassTraceFilter(TTraceFilterTable& table) {
  table.Names["walsh bandpass"] = {WalshBandpassStep};
}
