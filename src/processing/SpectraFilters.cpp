/*
 * Filters, analyses and resamples one trace at a time, mostly by way of a real transform of
 * power-of-two length. A trace is zero-padded to that length, transformed in place, changed pair
 * by pair and, unless the spectrum itself is wanted, transformed back. The step functions at the
 * end adapt a filter call and the global step options to the plain span functions above them, and
 * the table at the bottom ties them to step names. Buffers count from 1, with frequency k at
 * positions 2k + 1 and 2k + 2. Steps that change the sampling write the new increment into Header,
 * so the input's own grid has to be read from HeaderState.
 */
#include "processing/SpectraFilters.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Rounding.h"
#include "processing/NamedTraceFilter.h"
#include "signal/ComplexTrace.h"
#include "signal/RunningFilters.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <vector>

namespace {

constexpr long double kPi = 3.141592653589793238L;

// A power of two has a single bit set, which n & (n - 1) clears: 1024 & 1023 is 0, while 1000 &
// 999 is 992. Length 1 is refused because the packed spectrum needs two positions.
bool IsTransformLength(std::int32_t n) { return n >= 2 && n <= kMaxTransformLength && (n & (n - 1)) == 0; }

// An empty buffer gives -1, so size tests against a valid length fail and loops from 1 do not run.
std::int64_t LastIndex(std::span<const float> buffer) { return static_cast<std::int64_t>(buffer.size()) - 1; }

// work[1..n] := input[1..n]; samples past 65000 or past the input buffer
// count as 0. The input and the work buffer may be the same.
void LoadSamples(std::span<const float> input, std::span<float> work, std::int32_t n) {
  // The smallest of the three limits; with an empty input it is -1, which the padding loop below
  // lifts to 0 so that it starts at element 1.
  const std::int64_t have = std::min<std::int64_t>({n, kMaxSamples, LastIndex(input)});
  // When both spans start at the same element the samples are already in place and the padding
  // alone is needed.
  if (input.data() != work.data())
    for (std::int64_t i = 1; i <= have; ++i)
      work[i] = input[i];
  for (std::int64_t i = std::max<std::int64_t>(have, 0) + 1; i <= n; ++i)
    work[i] = 0.0f;
}

// The samples of input[1..n] a transform takes; those past 65000 are
// cleared in the input, so that the caller's buffer shows what was
// transformed.
std::int64_t ClearPastLastSample(std::span<float> input, std::int32_t n) {
  // Bounds the clearing by the buffer as well as by n. An input span that ends at sample 65000
  // therefore has nothing to clear.
  const std::int64_t last = std::min<std::int64_t>(n, LastIndex(input));
  for (std::int64_t i = kMaxSamples + 1; i <= last; ++i)
    input[i] = 0.0f;
  return std::min<std::int64_t>({n, kMaxSamples, LastIndex(input)});
}

// LoadSamples of a writable input, cleared past 65000.
void LoadAndClearSamples(std::span<float> input, std::span<float> work, std::int32_t n) {
  // The returned count can be dropped because LoadSamples works out the same limit itself.
  ClearPastLastSample(input, n);
  LoadSamples(input, work, n);
}

// Both ends are included, and a last index below first changes nothing.
void Scale(std::span<float> data, std::int64_t first, std::int64_t last, double factor) {
  for (std::int64_t i = first; i <= last; ++i)
    data[i] = static_cast<float>(data[i] * factor);
}

// Forward transform of work[1..n] without the mean and the Nyquist value.
// The steps transform every trace of a profile: the tabled transform.
void ForwardSpectrum(std::span<float> work, std::int32_t n) {
  FastRealFFT(work, n, 1);
  // Positions 1 and 2 are two separate real values, not the parts of one complex number. Left in,
  // they would be read as the pair of frequency 0 by loops that start at k = 0.
  work[1] = 0.0f;
  work[2] = 0.0f;
}

// Back into the time domain with the amplitudes of the input.
void InverseSpectrum(std::span<float> work, std::int32_t n) {
  FastRealFFT(work, n, -1);
  // A forward and an inverse transform together multiply the samples by n / 2, which this factor
  // takes out.
  Scale(work, 1, n, 2.0 / n);
}

// ---- Band-pass weights ----------------------------------------------------

struct TCornerBins {
  // Corner bins in 1..n/2, kept in the order b1 <= b2 <= b3 <= b4 that the weight loops rely on.
  std::int32_t b1, b2, b3, b4;
};

// Turns corner frequencies into bins. Types below 2 have flanks and use four corners; the others
// use f2 and f3 alone, so that b1 = b2 and b3 = b4. With n = 1024 and a time increment of 4,
// dt1000 is 4000, s is 4.096, and a corner of 30 gives 122.88, hence bin 122.
TCornerBins CornerBins(std::int32_t n, std::int32_t type, float f1, float f2, float f3, float f4,
                       float dt1000) {
  const std::int32_t h = n / 2;
  // Frequency -> bin index: s = n x TimeIncrement / 1000.
  const long double s = static_cast<long double>(n) * dt1000 / 1.0e6L;
  auto bin = [&](float f) {
    const long double x = s * f;
    // NaN and values up to 1 go to the first bin. This test and the next come before the
    // conversion, since converting NaN or a value beyond the integer range is undefined.
    if (!(x == x) || x <= 1.0L) return std::int32_t{1};
    if (x >= h) return h;
    return static_cast<std::int32_t>(std::truncl(x));
  };
  TCornerBins b{};
  b.b1 = bin(type < 2 ? f1 : f2);
  // Corners given out of order are raised to their predecessor, which makes the flank between them
  // zero bins wide instead of giving it a negative width.
  b.b2 = std::max(bin(f2), b.b1);
  b.b3 = std::max(bin(f3), b.b2);
  b.b4 = std::max(bin(type < 2 ? f4 : f3), b.b3);
  return b;
}

// Angle per bin of a flank; 0 for a flank narrower than one bin.
double TaperRate(std::int32_t width, std::int32_t type) {
  // Such a flank has an empty loop in the taper and notch weights, so the value is not used there;
  // returning 0 avoids the division.
  if (width < 1) return 0.0;
  const double span =
      type == kBandpassCosSquaredTaper ? static_cast<double>(kPi) / 2 : static_cast<double>(kPi);
  return span / width;
}

// Expects w filled with 1, which remains outside b1..b4. A falling flank of 4 bins has B = pi / 4
// and the weights 1, 0.854, 0.5 and 0.146, after which the stop band starts at b2 with 0.
void NotchWeights(std::vector<double>& w, const TCornerBins& b, double B, double E) {
  for (std::int32_t q = b.b1; q <= b.b2 - 1; ++q)
    w[q] = 0.5 + 0.5 * std::cos((q - b.b1) * B);
  for (std::int32_t q = b.b2; q <= b.b3; ++q)
    w[q] = 0.0;
  for (std::int32_t q = b.b3 + 1; q <= b.b4; ++q)
    w[q] = 0.5 + 0.5 * std::cos((b.b4 - q) * E);
}

// Expects w filled with 1: the plateau b2..b3 - 1 is not written here. The order of the loops
// matters where corners coincide. With b1 = b2 = b3 below b4, the first loop clears that bin and
// the falling flank then sets it to 1; the last loop makes b4 zero in every case.
void TaperWeights(std::vector<double>& w, const TCornerBins& b, std::int32_t h, std::int32_t type, double B,
                  double E) {
  // Type 1 reaches the plateau with 1 - cos^2 over a quarter period, type 0
  // with the raised cosine over half a period.
  auto flank = [type](double angle) {
    if (type == kBandpassCosSquaredTaper) return 1.0 - std::cos(angle) * std::cos(angle);
    return 0.5 - 0.5 * std::cos(angle);
  };
  for (std::int32_t q = 1; q <= b.b1; ++q)
    w[q] = 0.0;
  for (std::int32_t q = b.b1; q <= b.b2 - 1; ++q)
    w[q] = flank((q - b.b1) * B);
  for (std::int32_t q = b.b3; q <= b.b4 - 1; ++q)
    w[q] = flank((b.b4 - q) * E);
  for (std::int32_t q = b.b4; q <= h; ++q)
    w[q] = 0.0;
}

// A band-pass in the variable u, which is 0 at the geometric mean of b1 and b4 and has magnitude 1
// at both corners. For b1 = 10 and b4 = 40 the weight is 1 at bin 20 and 0.707 at bins 10 and 40;
// a higher order steepens the fall outside.
void ButterworthWeights(std::vector<double>& w, const TCornerBins& b, std::int32_t h, std::int32_t order) {
  for (std::int32_t q = 1; q <= h; ++q) {
    const double den = static_cast<double>(b.b1 - b.b4) * q;
    // Equal corners make den 0; u = 0 then gives the same weight at each bin instead of a division
    // by zero.
    const double u = den != 0 ? (static_cast<double>(q) * q - static_cast<double>(b.b4) * b.b1) / den : 0.0;
    w[q] = 1.0 / std::sqrt(1.0 + std::pow(std::fabs(u), 2.0 * order));
  }
}

// A low-pass at b1 times a high-pass at b4: in between both fall off at the
// same rate, so the product is flat there and becomes the pass band once it
// is normalised. Extended precision keeps the flat level from underflowing
// at high orders.
void HighLowButterWeights(std::vector<double>& w, const TCornerBins& b, std::int32_t h, std::int32_t order) {
  std::vector<long double> v(static_cast<std::size_t>(h) + 1, 0.0L);
  long double largest = 0;
  for (std::int32_t q = 1; q <= h; ++q) {
    // Far above b1 this falls as (b1 / q)^order while the other factor rises as (q / b4)^order, so
    // q cancels in the product. With b1 = 10, b4 = 40 and order 4 the level in between is about
    // (1/4)^4 = 1/256.
    const long double w1 =
        1.0L / std::sqrt(1.0L + std::pow(static_cast<long double>(q) / b.b1, 2.0L * order));
    const long double w2 =
        1.0L / std::sqrt(1.0L + std::pow(static_cast<long double>(b.b4) / q, 2.0L * order));
    v[q] = w1 * w2;
    largest = std::max(largest, v[q]);
  }
  // Dividing by the largest product lifts the band to a peak of 1. If every product underflowed to
  // 0 the values stay as they are, which avoids 0 / 0.
  for (std::int32_t q = 1; q <= h; ++q)
    w[q] = static_cast<double>(largest > 0 ? v[q] / largest : v[q]);
}

std::vector<double> BandpassWeights(std::int32_t n, std::int32_t order, std::int32_t type, bool notch,
                                    float f1, float f2, float f3, float f4, float dt1000) {
  const std::int32_t h = n / 2;
  // Element q belongs to bin q and element 0 is unused. The fill with 1 is part of the result, as
  // the notch and taper functions write just the bins that differ from full pass.
  std::vector<double> w(static_cast<std::size_t>(h) + 1, 1.0);
  const TCornerBins b = CornerBins(n, type, f1, f2, f3, f4, dt1000);
  const double B = TaperRate(b.b2 - b.b1, type);
  const double E = TaperRate(b.b4 - b.b3, type);
  // The notch is tested first, so it takes its cosine flanks whatever the type, and the order has
  // no effect on it.
  if (notch)
    NotchWeights(w, b, B, E);
  else if (type == kBandpassButterworth)
    ButterworthWeights(w, b, h, order);
  else if (type == kBandpassHighLowButter)
    HighLowButterWeights(w, b, h, order);
  else
    TaperWeights(w, b, h, type, B, E);
  return w;
}

// The weights of the last call on this thread: every trace of a run asks
// for the same ones, and their cosines cost more than the transform.
const std::vector<double>& CachedBandpassWeights(std::int32_t n, std::int32_t order, std::int32_t type,
                                                 bool notch, float f1, float f2, float f3, float f4,
                                                 float dt1000) {
  // Holds every argument the weights depend on; a new parameter of BandpassWeights must be added
  // here too, or stale weights would be returned. A NaN corner does not equal itself, so it costs
  // a new calculation per call but cannot give a false match.
  struct TKey {
    std::int32_t n, order, type;
    bool notch;
    float f1, f2, f3, f4, dt1000;
    bool operator==(const TKey&) const = default;
  };
  // Empty until the first call on the thread. As key and weights are per thread no lock is needed,
  // but the returned reference holds its values just until the same thread asks for other weights.
  thread_local std::optional<TKey> key;
  thread_local std::vector<double> weights;
  const TKey wanted{n, order, type, notch, f1, f2, f3, f4, dt1000};
  if (!key || !(*key == wanted)) {
    // The weights are replaced before the key, so an exception while they are built leaves the old
    // key with the old weights.
    weights = BandpassWeights(n, order, type, notch, f1, f2, f3, f4, dt1000);
    key = wanted;
  }
  return weights;
}

// ---- Spectra ----------------------------------------------------------------

template <typename F>
bool SpectrumOfTrace(std::span<float> input, std::span<float> output, std::int32_t n, float& frequencyStep,
                     float timeIncrement, F value) {
  // The frequency step is 1000 / (n x increment), for example 1000 / 4096 = 0.244 for n = 1024 and
  // an increment of 4. It is set before the length checks, so the caller gets it even when the
  // result is false.
  const long double length = static_cast<long double>(n) * timeIncrement;
  frequencyStep = length > 0 ? static_cast<float>(1000.0L / length) : 0.0f;
  // The transform runs in the output buffer, which therefore needs n + 1 elements although the
  // result fills positions 1..n/2.
  if (!IsTransformLength(n) || LastIndex(output) < n) return false;
  LoadAndClearSamples(input, output, n);
  ForwardSpectrum(output, n);
  // Pair k + 1 sits at positions 2k + 1, 2k + 2, never before position k + 1,
  // so the values can be packed down in place.
  for (std::int32_t k = 0; k <= n / 2 - 1; ++k)
    output[k + 1] = value(output[2 * k + 1], output[2 * k + 2]);
  return true;
}

// ---- Complex-trace attributes -----------------------------------------------

// The quadrature trace: every frequency turned by 90 degrees.
std::vector<float> QuadratureTrace(std::span<const float> x, std::int32_t n) {
  std::vector<float> h;
  QuadratureTraceInto(x, h, n);
  return h;
}

constexpr float kHalfPi = 1.5707964f;

// The continued phase takes off the wrap of the angle's range: a step of
// more than pi from one sample to the next is a wrap, and 2 pi against its
// direction joins the phase again, so that a tone's phase runs on by 2 pi a
// period.
void InstantaneousPhase(const std::vector<float>& x, const std::vector<float>& h, std::span<float> output,
                        std::int32_t n, bool continuous) {
  constexpr double kTwoPi = 2 * static_cast<double>(kPi);
  // The sum of the turns added so far; it stays in force for the samples that follow.
  double offset = 0;
  double previous = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const double phi = x[i] != 0 ? VectorAngle(x[i], h[i]) : kHalfPi;
    if (continuous) {
      // Compares two angles as measured, without the offset. From 3.0 to -3.0 the step is -6.0, so
      // 2 pi is added and the continued phase goes on to 3.283.
      const double step = phi - previous;
      if (step > static_cast<double>(kPi))
        offset -= kTwoPi;
      else if (step < -static_cast<double>(kPi))
        offset += kTwoPi;
    }
    // Keeps the measured angle; with the continued one stored here, the next comparison would
    // count earlier turns again.
    previous = phi;
    output[i] = static_cast<float>(continuous ? phi + offset : phi);
  }
}

// ---- Noise --------------------------------------------------------------------

double NoiseWeight(std::int32_t type, double t) {
  // Here t is the frequency divided by the nominal one. At t = 1 the types 1, 2 and 3 give 0.389,
  // 0.354 and 0.5; other types leave the noise unshaped.
  switch (type) {
  case 1: {
    const double g = -0.25 * t * t;
    // The exponent is cut off at -10, that is for t above about 6.3, and t = 0 gives 0 as well.
    // The caller counts its frequencies from 1 for this reason among others: its first t is above
    // 0.
    return g >= -10 && g < 0 ? 0.5 * std::exp(g) : 0.0;
  }
  case 2:
    return 1.0 / std::pow(1.0 + t * t, 1.5);
  case 3:
    return 1.0 / (1.0 + t * t);
  default:
    return 1.0;
  }
}

} // namespace

bool BandpassTraceSpectrum(std::span<float> input, std::span<float> output, std::int32_t n,
                           std::int32_t order, std::int32_t type, bool notch, float f1, float f2, float f3,
                           float f4, float dt1000) {
  // A false result leaves both input and output untouched.
  if (!IsTransformLength(n) || LastIndex(output) < n) return false;
  const std::int64_t have = ClearPastLastSample(input, n);
  // Refers to this thread's cached weights, so it must be used before weights with other
  // parameters are requested.
  const std::vector<double>& w = CachedBandpassWeights(n, order, type, notch, f1, f2, f3, f4, dt1000);
  // The forward transform, its mean and Nyquist value cleared, the weights
  // and the inverse in one.
  return FastRealFFTFilter(input, have, output, n, w);
}

bool AmplitudeSpectrum(std::span<float> input, std::span<float> output, std::int32_t n, float& frequencyStep,
                       float timeIncrement) {
  // With this factor a sine of amplitude A that fits the length a whole number of times shows A in
  // its bin. For n = 0 the quotient is not used, because the length check refuses before a value
  // is formed.
  const double scale = 2.0 / n;
  return SpectrumOfTrace(input, output, n, frequencyStep, timeIncrement, [scale](double re, double im) {
    return static_cast<float>(scale * std::sqrt(re * re + im * im));
  });
}

bool PhaseSpectrum(std::span<float> input, std::span<float> output, std::int32_t n, float& frequencyStep,
                   float timeIncrement) {
  // An angle depends on the ratio of the two parts alone, so no amplitude factor is needed.
  return SpectrumOfTrace(input, output, n, frequencyStep, timeIncrement,
                         [](double re, double im) { return static_cast<float>(VectorAngle(re, im)); });
}

// Each new sample is weighted between its two old neighbours by distance. From increment 4 to 3,
// the second output sample lies at 3 past the start: a = 0.75, b = 0.25, and the result is 0.25 of
// sample 1 plus 0.75 of sample 2.
void ResampleTraceLinear(std::span<const float> input, std::span<float> output, std::int32_t newCount,
                         float newIncrement, float oldIncrement) {
  if (oldIncrement == 0) return;
  const std::int64_t count = std::min<std::int64_t>(newCount, LastIndex(output));
  // Positions outside the input read as 0, so a new grid that runs past the old end fades to zero
  // rather than reading beyond the buffer.
  auto sample = [&](std::int64_t k) {
    return k >= 1 && k <= std::min<std::int64_t>(kMaxSamples, LastIndex(input)) ? input[k] : 0.0f;
  };
  const long double start = Header.StartTime;
  const long double span = std::fabs(static_cast<long double>(oldIncrement));
  for (std::int64_t i = 0; i < count; ++i) {
    const long double t = start + static_cast<long double>(newIncrement) * i;
    // The number of whole old increments before t, counted from 0; the old neighbours are
    // therefore samples j + 1 and j + 2.
    const std::int64_t j = static_cast<std::int64_t>(std::truncl((t - start) / oldIncrement));
    const long double t0 = start + static_cast<long double>(oldIncrement) * j;
    const long double t1 = start + static_cast<long double>(oldIncrement) * (j + 1);
    const float a = static_cast<float>(std::fabs(t - t0) / span);
    // A hit on an old sample is copied, without involving the next one.
    if (a == 0) {
      output[i + 1] = sample(j + 1);
      continue;
    }
    // If rounding puts the quotient just below a whole number, t can coincide with the later
    // neighbour, which is then taken alone.
    const float b = static_cast<float>(std::fabs(t - t1) / span);
    output[i + 1] = b == 0 ? sample(j + 2) : b * sample(j + 1) + a * sample(j + 2);
  }
}

// Changes the sampling by transforming back with another length: L2 above L1 adds zero high
// frequencies, L2 below L1 drops some. The output must not be the input buffer, since it is
// cleared before the input is loaded.
bool ResampleTraceSpectral(std::span<const float> input, std::span<float> output, std::int32_t L1,
                           std::int32_t L2) {
  if (L2 <= 0) return false;
  L1 = std::min(L1, kMaxTransformLength);
  L2 = std::min(L2, kMaxTransformLength);
  if (!IsTransformLength(L1) || !IsTransformLength(L2) || LastIndex(output) < std::max(L1, L2)) return false;
  // The clearing must reach at least L2, because the positions from L1 + 1 on become the added
  // high frequencies of the longer inverse.
  const std::int64_t clearTo =
      std::min<std::int64_t>(std::max<std::int32_t>(kMaxSamples, L2), LastIndex(output));
  std::fill(output.begin() + 1, output.begin() + clearTo + 1, 0.0f);
  LoadSamples(input, output, L1);
  RealFFT(output, L1, 1);
  RealFFT(output, L2, -1);
  // The factor uses L1, not L2, since the size of the spectrum comes from the number of samples
  // summed in the forward transform.
  Scale(output, 1, L2, 2.0 / L1);
  // A shorter transform leaves the dropped high frequencies behind it.
  for (std::int64_t i = L2 + 1; i <= L1; ++i)
    output[i] = 0.0f;
  return true;
}

// Works in place by multiplying the spectrum: type 1 by i / omega (integration), type 2 by -i
// omega (differentiation), type 3 by -omega squared, which is type 2 applied twice. The factors of
// types 1 and 2 multiply to 1, so one undoes the other.
bool SpectralDerivativeTrace(std::span<float> buffer, std::int32_t n, std::int32_t type,
                             std::int32_t physicalUnits) {
  if (!IsTransformLength(n) || LastIndex(buffer) < n) return false;
  for (std::int64_t i = kMaxSamples + 1; i <= n; ++i)
    buffer[i] = 0.0f;
  RealFFT(buffer, n, 1);
  const long double length = static_cast<long double>(n) * Header.TimeIncrement;
  const double df = length > 0 ? static_cast<double>(1000.0L / length) : 0.0;
  const bool physical = physicalUnits == 1;
  // Positions 2k + 1, 2k + 2 hold frequency k, so omega belongs to k itself.
  for (std::int32_t k = 2; k <= n / 2 - 1; ++k) {
    // In physical units omega is 2 pi times the frequency; otherwise it is the bare bin number,
    // and the factor e below makes up for the length.
    const double omega = physical ? 2.0 * static_cast<double>(kPi) * df * k : static_cast<double>(k);
    float& re = buffer[2 * k + 1];
    float& im = buffer[2 * k + 2];
    // Copies are needed because re is overwritten before im is computed from it.
    const double r = re, m = im;
    if (type == 1) {
      // In physical units omega is 0 when the header gives no positive trace length; the pair is
      // then cleared instead of divided by zero.
      re = omega != 0 ? static_cast<float>(-m / omega) : 0.0f;
      im = omega != 0 ? static_cast<float>(r / omega) : 0.0f;
    } else if (type == 2) {
      re = static_cast<float>(m * omega);
      im = static_cast<float>(-r * omega);
    } else if (type == 3) {
      re = static_cast<float>(-r * omega * omega);
      im = static_cast<float>(-m * omega * omega);
    }
  }
  // The result has no mean, so an integral carries no constant of its own.
  buffer[1] = 0.0f;
  buffer[2] = 0.0f;
  RealFFT(buffer, n, -1);
  double e = 1.0;
  if (!physical) {
    const double nn = n;
    // Makes bin n / 8 the frequency of unit gain: for n = 1024, type 1 divides by 128 there and e
    // multiplies by 128. Types 1 and 2 have reciprocal factors, and type 3 has the square of type
    // 2's.
    e = type == 1 ? nn / 8 : type == 2 ? 8 / nn : type == 3 ? 64 / (nn * nn) : 1.0;
  }
  Scale(buffer, 1, n, e * 2.0 / n);
  return true;
}

void ComputeInstantaneousAttribute(std::span<float> input, std::span<float> output, std::int32_t n,
                                   bool& attributeFailed, const std::string& name, float dt1000) {
  // The flag reports an unusable increment, length or output size. An unknown name clears it and
  // returns with the output unwritten.
  attributeFailed = true;
  if (!(dt1000 > 0) || !IsTransformLength(n) || LastIndex(output) < n) return;
  attributeFailed = false;
  const std::string key = name.substr(0, 20);
  const bool envelope = key == "envelope", frequency = key == "instant.frequency";
  const bool phase = key == "instant.phase/2Pi", continuous = key == "instant.phase/cont.";
  if (!envelope && !frequency && !phase && !continuous) return;
  // Own copy: the output may be the input buffer.
  std::vector<float> x(static_cast<std::size_t>(n) + 1, 0.0f);
  LoadAndClearSamples(input, x, n);
  // x and h are the real and imaginary part of the complex trace from which the attributes below
  // are formed.
  const std::vector<float> h = QuadratureTrace(x, n);
  if (envelope) {
    for (std::int32_t i = 1; i <= n; ++i)
      output[i] =
          static_cast<float>(std::sqrt(static_cast<double>(x[i]) * x[i] + static_cast<double>(h[i]) * h[i]));
  } else if (frequency) {
    InstantaneousFrequencyOfComplexTrace(x, h, output, n, dt1000);
  } else {
    InstantaneousPhase(x, h, output, n, continuous);
  }
}

bool AddRandomNoiseTrace(std::span<const float> input, std::span<float> output, std::span<float> work,
                         std::int32_t noiseType, float maximumAmplitude, float nominalFrequency,
                         float percentage) {
  // The shortest of trace length, sample limit and output buffer; with nothing to write the
  // function returns before the output is touched.
  const std::int32_t N = std::min<std::int64_t>({Header.SamplesPerTrace, kMaxSamples, LastIndex(output)});
  if (N <= 0) return false;
  const bool shaped = noiseType >= 1 && noiseType <= 3;
  const std::int32_t n = std::min(NextPowerOfTwo(N), kMaxTransformLength);
  // Shaped noise divides by the nominal frequency, so it must be positive, and the transform needs
  // n + 1 work elements. Otherwise the output becomes a plain copy of the input and the result is
  // false.
  if ((shaped && !(nominalFrequency > 0)) || LastIndex(work) < n) {
    LoadSamples(input, output, N);
    return false;
  }
  const long double length = static_cast<long double>(n) * Header.TimeIncrement;
  const double df = length > 0 ? static_cast<double>(1000.0L / length) : 0.0;
  // The bin of the nominal frequency, doubled: the band of white noise.
  std::int64_t c =
      platform::Trunc(static_cast<long double>(nominalFrequency) * Header.TimeIncrement * n * 0.001L);
  // For a nominal frequency of 30, an increment of 4 and n = 1024 the bin is 122 and c becomes
  // 244; the next line limits it to the n / 2 bins there are.
  c = c > 0 ? 2 * std::min<std::int64_t>(c, n) : 1;
  c = std::min<std::int64_t>(c, n / 2);
  // The ratio of the n / 2 bins to the c bins of the band raises the raw noise for what the filter
  // will remove. In the example it is 512 / 244 = 2.1, and half of that for type 0.
  double m = static_cast<double>(n) / (2.0 * c);
  if (noiseType == 0) m /= 2;
  // The percentage is taken of the maximum amplitude: 10 percent of 1000 is 100, before the factor
  // m.
  const double level = static_cast<double>(maximumAmplitude) * 0.01 * percentage * m;
  for (std::int32_t i = 1; i <= N; ++i)
    work[i] = static_cast<float>((RandomUniform() - 0.5) * level);
  // The work buffer may hold old values, so the padding up to n has to be cleared before the
  // transform.
  std::fill(work.begin() + N + 1, work.begin() + n + 1, 0.0f);

  RealFFT(work, n, 1);
  for (std::int32_t k = 0; k <= n / 2 - 1; ++k) {
    // Type 0 keeps the first c pairs and drops the rest, types 1 to 3 are shaped by NoiseWeight,
    // and other types keep the weight 1.
    double weight = 1.0;
    if (noiseType == 0)
      weight = k + 1 > c ? 0.0 : 1.0;
    else if (shaped)
      weight = NoiseWeight(noiseType, df * (k + 1) / nominalFrequency);
    work[2 * k + 1] = static_cast<float>(work[2 * k + 1] * weight);
    work[2 * k + 2] = static_cast<float>(work[2 * k + 2] * weight);
  }
  // Without a mean the noise does not shift the level of the trace.
  work[1] = 0.0f;
  work[2] = 0.0f;
  InverseSpectrum(work, n);
  // Past the end of the input there is nothing to add to, so the output is the noise alone.
  for (std::int32_t i = 1; i <= N; ++i)
    output[i] = i <= std::min<std::int64_t>(kMaxSamples, LastIndex(input)) ? input[i] + work[i] : work[i];
  return true;
}

// ---- The named steps ------------------------------------------------------

namespace {

// The call carries bare pointers, so the sizes here are a promise: Input must hold 65001 elements.
// The span is a view, and steps that clear or taper it change the caller's trace.
std::span<float> InputOf(const TTraceFilterCall& c) {
  return {c.Input, static_cast<std::size_t>(kMaxSamples) + 1};
}
std::span<float> OutputOf(const TTraceFilterCall& c) { return {c.Output, kFilterArraySize}; }
std::span<float> AuxOf(const TTraceFilterCall& c) { return {c.Aux, kFilterArraySize}; }

// The count is limited while still 64 bits wide, so a large product cannot wrap when narrowed. For
// example, 1500 samples give a length of 2048.
std::int32_t TransformLengthFor(std::int64_t samples) {
  return std::min(
      NextPowerOfTwo(static_cast<std::int32_t>(std::min<std::int64_t>(samples, kMaxTransformLength))),
      kMaxTransformLength);
}

float Dt1000() { return Header.TimeIncrement * 1000.0f; }

void BandpassFrequencyStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  // Uses the shared length rule rather than TransformLengthFor, as option 5 may double the
  // padding.
  const std::int32_t n = BandpassFrequencyLength(c.N);
  BandpassTraceSpectrum(InputOf(c), OutputOf(c), n, g.StepOption2, g.StepOption1, false, g.StepFilterValue1,
                        g.StepFilterValue2, g.StepFilterValue3, g.StepFilterValue4, Dt1000());
}

void NotchFrequencyStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  BandpassTraceSpectrum(InputOf(c), OutputOf(c), TransformLengthFor(c.N), 1, kBandpassCosTaper, true,
                        g.StepFilterValue1, g.StepFilterValue2, g.StepFilterValue3, g.StepFilterValue4,
                        Dt1000());
}

// Tapers the input over samples 1..length to the window FV1..FV2 with
// raised-cosine flanks of FV3 (times of the input grid).
void TaperSpectrumWindow(std::span<float> x, std::int32_t length) {
  const TStepGlobals& g = StepGlobals;
  // The saved values describe the input grid; Header may already describe the spectrum that is to
  // be written.
  const long double dt = HeaderState.SavedTimeIncrement;
  const long double t0 = HeaderState.SavedStartTime;
  const std::int64_t s1 = platform::Round32((g.StepFilterValue1 - t0) / dt);
  const std::int64_t s2 = platform::Round32((g.StepFilterValue2 - t0) / dt);
  const std::int64_t t = std::max(platform::Round32(g.StepFilterValue3 / dt), 0);
  const double pi = static_cast<double>(kPi);
  // With s1 = 101 and t = 20 the weight is 0 at sample 81, 0.5 at 91 and 1 at 101; the far flank
  // mirrors this from s2 to s2 + t. The two tests are independent, so in a narrow window both
  // flanks multiply the same sample. Testing t >= 1 avoids a division by zero when there is no
  // flank.
  for (std::int64_t i = 1; i <= length; ++i) {
    if (i < s1 - t)
      x[i] = 0.0f;
    else if (t >= 1 && i <= s1)
      x[i] = static_cast<float>(x[i] * (0.5 - 0.5 * std::cos((s1 + t - i) * pi / t)));
    if (i > s2 + t)
      x[i] = 0.0f;
    else if (t >= 1 && i >= s2)
      x[i] = static_cast<float>(x[i] * (0.5 + 0.5 * std::cos((i - s2) * pi / t)));
  }
}

// The caller has set the spectrum's output header; the frequency step
// becomes the output's sample increment.
void TraceSpectrumStep(TTraceFilterCall& c, bool phase) {
  // Set before the increment is checked, so the output is marked as a spectrum even if nothing is
  // computed.
  c.SpectrumOutput = true;
  if (!(HeaderState.SavedTimeIncrement > 0)) return;
  // Option 1 stretches the length to get a finer frequency step: 1000 samples times 4 give 4000
  // and a transform of 4096. The product is formed in 64 bits to avoid overflow.
  const std::int64_t length = static_cast<std::int64_t>(c.N) * StepGlobals.StepOption1;
  TaperSpectrumWindow(InputOf(c),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(length, 0, kMaxSamples)));
  const std::int32_t n = TransformLengthFor(std::max<std::int64_t>(length, 0));
  // Header.TimeIncrement is passed as the result for the frequency step, which is why the input's
  // increment must come from the saved header.
  if (phase)
    PhaseSpectrum(InputOf(c), OutputOf(c), n, Header.TimeIncrement, HeaderState.SavedTimeIncrement);
  else
    AmplitudeSpectrum(InputOf(c), OutputOf(c), n, Header.TimeIncrement, HeaderState.SavedTimeIncrement);
}

void AmplitudeSpectrumStep(TTraceFilterCall& c) { TraceSpectrumStep(c, false); }
void PhaseSpectrumStep(TTraceFilterCall& c) { TraceSpectrumStep(c, true); }

void AttributeStep(TTraceFilterCall& c) {
  const std::string& name = StepGlobals.StepName;
  // The envelope keeps the character of an ordinary trace; the other attributes are flagged like
  // spectra.
  c.SpectrumOutput = name != "envelope";
  bool failed = false;
  ComputeInstantaneousAttribute(InputOf(c), OutputOf(c), TransformLengthFor(c.N), failed, name, Dt1000());
  if (name != "instant.frequency") return;
  // A running median over the window of filter value 1 steadies the
  // frequency where the amplitude passes through zero.
  std::copy(c.Output, c.Output + kFilterArraySize, c.Aux);
  std::int32_t count = c.N;
  // Reads the copy in Aux and writes Output, so medians already written do not enter later
  // windows.
  ThresholdMedianFilterTrace(AuxOf(c), OutputOf(c), count, 0.0f, c.WindowHi, c.WindowLo);
}

void DerivativeStep(TTraceFilterCall& c, std::int32_t type) {
  // The derivative works in place, so it is given a copy in Output and the input trace stays as it
  // was.
  std::copy(c.Input + 1, c.Input + 1 + c.N, c.Output + 1);
  const std::int32_t degree = platform::Round32(StepGlobals.StepFilterValue1);
  const std::int32_t units = platform::Round32(StepGlobals.StepFilterValue2);
  const std::int32_t n = TransformLengthFor(c.N);
  // Each pass takes the result of the one before, so a degree of 2 integrates or differentiates
  // twice. A degree of 0 or less leaves the plain copy.
  for (std::int32_t k = 1; k <= degree; ++k)
    SpectralDerivativeTrace(OutputOf(c), n, type, units);
}

void IntegrationStep(TTraceFilterCall& c) { DerivativeStep(c, 1); }
void DifferentiationStep(TTraceFilterCall& c) { DerivativeStep(c, 2); }

// The new increment, moved to a power-of-two ratio of the old one when
// option 1 asks for it.
float ResampledIncrement(float requested, float old) {
  if (StepGlobals.StepOption1 != 1) return requested;
  // From 4 to a requested 1.5 the ratio 2.67 rounds to 3 and goes up to 4, giving an increment of
  // 1. In the other direction, from 2 to 6, the ratio 3 also goes up to 4 and gives 8.
  if (old > requested) return old / static_cast<float>(NextPowerOfTwo(platform::Round32(old / requested)));
  if (old < requested) return old * static_cast<float>(NextPowerOfTwo(platform::Round32(requested / old)));
  return requested;
}

// The new sample count is kept within the trace buffer: a finer grid keeps
// the first 65000 samples.
void ResamplingStep(TTraceFilterCall& c) {
  const float old = HeaderState.SavedTimeIncrement;
  const float requested = StepGlobals.StepFilterValue1;
  if (!(requested > 0) || !(old > 0)) return;
  // From here on Header describes the output, so the old increment has to be taken from the local
  // copy.
  Header.TimeIncrement = ResampledIncrement(requested, old);
  const long double count = static_cast<long double>(c.N) * old / Header.TimeIncrement;
  Header.SamplesPerTrace = std::clamp(platform::Round32(count), 0, kMaxSamples);
  // The spectral way changes the sampling by the ratio of two transform lengths: 1000 samples
  // going from increment 4 to 2 become 2000, with lengths 1024 and 2048. Longer traces and option
  // 0 are interpolated linearly.
  if (StepGlobals.StepOption1 != 0 && c.N <= 32768)
    ResampleTraceSpectral(InputOf(c), OutputOf(c), TransformLengthFor(c.N),
                          TransformLengthFor(Header.SamplesPerTrace));
  else
    ResampleTraceLinear(InputOf(c), OutputOf(c), Header.SamplesPerTrace, Header.TimeIncrement, old);
}

void AddRandomNoiseStep(TTraceFilterCall& c) {
  const TStepGlobals& g = StepGlobals;
  std::vector<float> work(kFilterArraySize, 0.0f);
  // The filter values do not follow the parameter order: value 3 is the maximum amplitude, value 2
  // the nominal frequency and value 1 the percentage.
  AddRandomNoiseTrace(InputOf(c), OutputOf(c), work, g.StepOption1, g.StepFilterValue3, g.StepFilterValue2,
                      g.StepFilterValue1);
}

} // namespace

// Option 5 doubles the length for shorter traces, so 1000 samples take 2048 instead of 1024. The
// extra zeros keep the filter's response at one end of the trace from wrapping round to the other.
std::int32_t BandpassFrequencyLength(std::int64_t samples) {
  return StepGlobals.StepOption5 == 1 && samples < 32500 ? TransformLengthFor(2 * samples)
                                                         : TransformLengthFor(samples);
}

// The attribute names must match, letter for letter, the strings compared in AttributeStep and
// ComputeInstantaneousAttribute: the four share one function, which tells them apart by the step
// name.
void AddSpectralTraceFilters(TTraceFilterTable& table) {
  auto& t = table.Names;
  t["bandpassfrequency"] = {BandpassFrequencyStep, TTraceRangeRule::OverwriteResult};
  t["notchfilter/frequ."] = {NotchFrequencyStep, TTraceRangeRule::OverwriteResult};
  t["trace-spectrum"] = {AmplitudeSpectrumStep};
  t["trace phase-spectrum"] = {PhaseSpectrumStep};
  t["envelope"] = {AttributeStep};
  // Asks for a window in samples because the median that follows this attribute takes its bounds
  // from the call.
  t["instant.frequency"] = {AttributeStep, TTraceRangeRule::None, TWindowPrelude::Samples};
  t["instant.phase/2Pi"] = {AttributeStep};
  t["instant.phase/cont."] = {AttributeStep};
  t["integration"] = {IntegrationStep};
  t["differentiation"] = {DifferentiationStep};
  t["resampling"] = {ResamplingStep};
  t["add random noise"] = {AddRandomNoiseStep};
}
