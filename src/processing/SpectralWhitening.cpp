/*
 * Flattens a trace's spectrum between two frequencies by one of two methods, chosen by option 5 in
 * the step routine at the end. Both methods cut the trace up with cos-taper band-passes and return
 * false before writing anything when the transform length or the output buffer does not fit. The
 * band method evens out each sub-band along the trace with a running-median gain, then puts the
 * input's own envelope back on the sum. The derivative method adds repeated second derivatives,
 * each weighted to a common median level. Buffers are 1-based throughout, so vectors have n + 1
 * elements.
 */
#include "processing/SpectralWhitening.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "processing/NamedTraceFilter.h"
#include "processing/SpectraFilters.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr std::int32_t kMedianHalfWidth = 10;
constexpr std::int32_t kSubBands = 10;

using TTrace = std::vector<float>;

// A power of two has a single bit set, so n & (n - 1) is 0: 1024 & 1023 = 0, but 1000 & 999 = 992.
bool IsTransformLength(std::int32_t n) { return n >= 2 && n <= kMaxTransformLength && (n & (n - 1)) == 0; }

// The samples the whitening works on: the trace's own, never more than the
// transform holds.
std::int32_t SampleCount(std::int32_t n) { return std::clamp(Header.SamplesPerTrace, 0, n); }

// A cos-taper band-pass of order 1 with the corners lower cutoff, lower
// plateau, upper plateau and upper cutoff; input positions past its buffer
// count as 0.
TTrace BandPass(std::span<const float> input, std::int32_t n, float fa, float fb, float fc, float fd,
                float dt1000) {
  // The filter takes a writable input and may clear samples in it, so it works on a copy;
  // WhitenByBands passes the same input to twelve band-passes.
  TTrace source(static_cast<std::size_t>(n) + 1, 0.0f), result(source.size(), 0.0f);
  const std::size_t have = std::min(source.size(), input.size());
  if (have > 1)
    std::copy(input.begin() + 1, input.begin() + static_cast<std::ptrdiff_t>(have), source.begin() + 1);
  BandpassTraceSpectrum(source, result, n, 1, kBandpassCosTaper, false, fa, fb, fc, fd, dt1000);
  return result;
}

// The level of a trace: the median of |s| over the trace's samples.
float Level(const TTrace& s, std::int32_t count) {
  TTrace magnitude(s.size());
  std::transform(s.begin(), s.end(), magnitude.begin(), [](float v) { return std::fabs(v); });
  return RangeMeanOrMedian(magnitude, 1, count, 1);
}

// A trace of level 2 against a reference of 6 is multiplied by 3; a level of 0 would divide by
// zero and gets weight 1.
float WeightFor(float reference, float level) { return level > 0 ? reference / level : 1.0f; }

// The second derivative (dimensionless) of a copy of s.
TTrace SecondDerivative(const TTrace& s, std::int32_t n) {
  // The derivative routine works in place, and s is still needed for the final sum.
  TTrace d = s;
  SpectralDerivativeTrace(d, n, 3, 0);
  return d;
}

} // namespace

void RunningMedianEnvelope(std::span<const float> input, std::span<float> output, std::int32_t count,
                           float& reference, bool reset, std::int32_t mode) {
  // The last usable sample is limited by both buffers, whose element 0 is not a sample. An empty
  // range writes nothing, but a reset still leaves the reference at 0.
  const std::int64_t last = std::min<std::int64_t>(
      {count, static_cast<std::int64_t>(input.size()) - 1, static_cast<std::int64_t>(output.size()) - 1});
  if (reset) reference = 0;
  if (last < 1) return;
  auto magnitude = [&](std::int64_t d) {
    return std::fabs(input[static_cast<std::size_t>(std::clamp(d, std::int64_t{1}, last))]);
  };
  // All medians are collected before any output is written, because a reset takes the reference
  // from the largest of them.
  std::vector<float> median(static_cast<std::size_t>(last) + 1, 0.0f);
  std::array<float, 2 * kMedianHalfWidth + 1> window{};
  for (std::int64_t d = 1; d <= last; ++d) {
    // The window is refilled for each sample because nth_element reorders it. At sample 1 the
    // offsets -10 to 0 all take sample 1, which is 11 of 21 values, so the median there is |sample
    // 1| itself; the last sample behaves alike.
    for (std::int32_t o = -kMedianHalfWidth; o <= kMedianHalfWidth; ++o)
      window[static_cast<std::size_t>(o + kMedianHalfWidth)] = magnitude(d + o);
    std::nth_element(window.begin(), window.begin() + kMedianHalfWidth, window.end());
    median[static_cast<std::size_t>(d)] = window[kMedianHalfWidth];
  }
  if (reset) reference = *std::max_element(median.begin() + 1, median.end());
  for (std::int64_t d = 1; d <= last; ++d) {
    const float m = median[static_cast<std::size_t>(d)];
    float& y = output[static_cast<std::size_t>(d)];
    if (mode == kMedianGain)
      y = m > 0 ? reference / m : 1.0f;
    else
      y = m / (reference == 0 ? 1.0f : reference);
  }
}

bool WhitenByBands(std::span<const float> input, std::span<float> output, std::int32_t n, float scale,
                   float nyquist, float endFrequency, float startFrequency, float dt1000) {
  if (!IsTransformLength(n) || output.size() < static_cast<std::size_t>(n) + 1) return false;
  const std::int32_t count = SampleCount(n);
  // Start 50 and end 250 give sub-bands 20 wide. The part below then has the corners 0, 0, 30, 50
  // and the part above starts with 230, 250.
  const float q = (endFrequency - startFrequency) / kSubBands;
  // Below the whitening band.
  TTrace sum = BandPass(input, n, 0, 0, startFrequency - q, startFrequency, dt1000);
  TTrace gain(static_cast<std::size_t>(n) + 1, 1.0f);
  // Carried from call to call: the first band sets it, the other nine only read it.
  float reference = 0;
  for (std::int32_t j = 1; j <= kSubBands; ++j) {
    const float o = startFrequency + static_cast<float>(j - 1) * q;
    // With the numbers above, band 1 has the corners 30, 50, 70, 90 and band 2 has 50, 70, 90,
    // 110, so each ramp lies across a neighbour's plateau or ramp.
    const TTrace band = BandPass(input, n, o - q, o, o + q, o + 2 * q, dt1000);
    // Every band is brought to the level of the first one: its largest
    // running median is the reference of all ten.
    RunningMedianEnvelope(band, gain, count, reference, j == 1, kMedianGain);
    for (std::int32_t d = 1; d <= count; ++d)
      sum[static_cast<std::size_t>(d)] +=
          gain[static_cast<std::size_t>(d)] * band[static_cast<std::size_t>(d)];
  }
  // Above the band.
  const TTrace high = BandPass(input, n, endFrequency - q, endFrequency, nyquist, nyquist, dt1000);
  // The gains remove the amplitude variation along the trace. This envelope, 1 where the input's
  // running median is largest and smaller elsewhere, brings it back.
  TTrace envelope(static_cast<std::size_t>(n) + 1, 0.0f);
  float envelopeReference = 0;
  RunningMedianEnvelope(input, envelope, count, envelopeReference, true, kMedianEnvelope);
  std::fill(output.begin() + 1, output.begin() + n + 1, 0.0f);
  for (std::int32_t d = 1; d <= count; ++d) {
    const auto k = static_cast<std::size_t>(d);
    output[k] = (sum[k] + high[k]) * envelope[k] * scale;
  }
  return true;
}

bool WhitenByDerivatives(std::span<const float> input, std::span<float> output, std::int32_t n, float scale,
                         float /*nyquist*/, float endFrequency, float startFrequency, float dt1000) {
  if (!IsTransformLength(n) || output.size() < static_cast<std::size_t>(n) + 1) return false;
  const std::int32_t count = SampleCount(n);
  // Here q is the width of the tapers, which lie inside the band: 50 to 250 gives the corners 50,
  // 70, 230, 250.
  const float q = (endFrequency - startFrequency) / kSubBands;
  auto band = [&](std::span<const float> x) {
    return BandPass(x, n, startFrequency, startFrequency + q, endFrequency - q, endFrequency, dt1000);
  };
  const TTrace s = band(input);
  // Each derivative is taken from the previous band-limited one, so v1, v2 and v3 are the second,
  // fourth and sixth. The order of these lines matters.
  const TTrace v1 = band(SecondDerivative(s, n));
  const TTrace v2 = band(SecondDerivative(v1, n));
  const TTrace v3 = band(SecondDerivative(v2, n));
  TTrace m(s.size(), 0.0f);
  MovingAverageTrace(s, m, -1, 1);
  // Every weight is l0 divided by the term's own level. This also cancels the power-of-n scale of
  // the dimensionless derivative.
  const float l0 = Level(s, count);
  const float wM = WeightFor(l0, Level(m, count));
  const float w1 = WeightFor(l0, Level(v1, count));
  const float w2 = WeightFor(l0, std::fabs(Level(v2, count)));
  const float w3 = WeightFor(l0, Level(v3, count));
  for (std::int32_t i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Five terms of about equal level are added, so 0.2 makes the sum their mean before scale is
    // applied. Unlike the band method, this one also fills the samples between the trace's end and
    // n.
    output[k] = 0.2f * scale * (s[k] + wM * m[k] - w1 * v1[k] + w2 * v2[k] - w3 * v3[k]);
  }
  return true;
}

namespace {

void SpectralWhiteningStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  // The count is limited before rounding up and the result again after it, so n stays within the
  // filter buffers; 1000 samples give 1024.
  const std::int32_t n = std::min(NextPowerOfTwo(std::min(c.N, kMaxTransformLength)), kMaxTransformLength);
  const float dt = Header.TimeIncrement;
  // A time step of 0.5 ns gives 1000 MHz.
  const float nyquist = 1000.0f / (2 * dt);
  const std::span<const float> input(c.Input, static_cast<std::size_t>(kMaxSamples) + 1);
  const std::span<float> output(c.Output, kFilterArraySize);
  // Both methods take the end frequency (value 2) before the start frequency (value 1); swapping
  // them would make q negative.
  if (g.StepOption5 == 1)
    WhitenByBands(input, output, n, g.StepFilterValue3, nyquist, g.StepFilterValue2, g.StepFilterValue1,
                  dt * 1000.0f);
  else
    WhitenByDerivatives(input, output, n, g.StepFilterValue3, nyquist, g.StepFilterValue2, g.StepFilterValue1,
                        dt * 1000.0f);
}

} // namespace

void AddSpectralWhiteningTraceFilter(TTraceFilterTable& table) {
  table.Names["spectral whitening"] = {SpectralWhiteningStep};
}
