/*
 * Filters a trace with a separate inverse operator for each output sample, so that later samples
 * get more gain and, past a noise limit, a narrower band. ApplyTimeVariantOperators fixes the
 * transform and operator lengths once, then walks the samples in time order: BuildInverseQOperator
 * turns gain and phase into a time-domain operator, and TimeVariantSample applies it. The band K
 * and the noise level epsilon are passed by reference and carried from sample to sample, so the
 * order of calls matters. The parameters come from the step globals and the header;
 * PrepareInverseQ tests them before a run and InverseQStep again for each trace.
 */
#include "processing/InverseQDeconvolution.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/NamedTraceFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Index = std::size_t;

constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallestAmplitude = 0.00001;
constexpr double kWindowNoise = 0.1;
constexpr double kCutoffNoise = 0.00001;

Index At(std::int64_t i) { return static_cast<Index>(i); }

bool IsPowerOfTwo(std::int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// round(x) + 1 for an index that is limited to `limit` anyway (x may be far
// beyond the integers).
std::int32_t RoundedIndex(double x, std::int32_t limit) {
  // The comparison is made in floating point, before the conversion, so a huge quotient never
  // reaches the integer rounding.
  return x >= limit ? limit : platform::Round32Plus(x, 1);
}

// The bin of the upper cutoff: the widest band any sample gets.
std::int32_t UpperCutoffBin(double fMax, double df, std::int32_t P) {
  // Staying below P / 2 keeps bin j and its mirror P - j apart, so writing one never overwrites
  // the other.
  return std::min(RoundedIndex(fMax / df, P), P / 2 - 1);
}

double WindowWeight(std::int32_t window, std::int32_t j, std::int32_t K) {
  // A raised cosine over the band: with K = 8 it is 0.5 at j = 2, 1 at j = 4 and 0 at j = 8.
  const double cosine = (std::cos((j - K / 2.0) * 2.0 * kPi / K) + 1.0) / 2.0;
  switch (window) {
  case kInverseQWindowSqrtCos:
    return std::sqrt(std::max(cosine, 0.0));
  case kInverseQWindowCosPlateau: {
    const std::int32_t h = K / 2;
    // With K = 8, h is 4: bins 2 to 6 weigh 1, bins 1 and 7 weigh 0.5 and bin 8 weighs 0. K = 1
    // gives h = 0 and returns here, before the division by h.
    if (h < 1 || (j >= K / 4 && j <= (h * 3) / 2)) return 1.0;
    return (std::cos((j - h / 2.0) * 2.0 * kPi / h) + 1.0) / 2.0;
  }
  default:
    return cosine;
  }
}

} // namespace

TInverseQParameters CurrentInverseQParameters() {
  const TStepGlobals& g = StepGlobals;
  TInverseQParameters p;
  const double timeUnits = GetTimeUnitsPerBaseUnit();
  const double frequencyUnits = GetFrequencyUnitFactor();
  // A zero unit factor yields 0 instead of a division by zero, and InverseQParametersValid then
  // rejects the set.
  p.Dt = timeUnits != 0 ? Header.TimeIncrement / timeUnits : 0.0;
  p.FMax = frequencyUnits != 0 ? g.StepFilterValue1 / frequencyUnits : 0.0;
  p.Velocity = g.StepFilterValue2;
  p.StaticFactor = g.StepFilterValue3;
  p.Quality = g.StepFilterValue4;
  p.Noise = g.StepOption1 * 1e-6;
  p.ZeroPhase = g.StepOption2 == 1;
  p.Limit = g.StepOption3 == 1;
  p.Window = g.StepOption4;
  return p;
}

bool InverseQParametersValid(const TInverseQParameters& p) {
  return p.Dt > 0 && p.FMax > 0 && p.Velocity > 0 && p.Quality > 0;
}

void ChooseInverseQFftLength(std::int32_t N, double dt, double fMax, std::int32_t& P, std::int32_t& K,
                             double& df) {
  P = std::max(IsPowerOfTwo(N) ? N : NextPowerOfTwo(N), 4);
  // The margin decides between two sizes: N = 800 keeps 1024 because 960 fits, while N = 1000
  // needs 1200 and gets 2048. InverseQWork repeats this rule and must change with it.
  if (P < platform::Round32(1.2L * N)) P *= 2;
  df = 1.0 / (P * dt);
  K = std::max(UpperCutoffBin(fMax, df, P), 1);
}

void InverseQWindowLength(std::int32_t& Wn, const TInverseQParameters& p, std::int32_t N) {
  // v (alpha + pi fMax / (v Q)), with the velocity taken out of the fraction.
  double r = p.Velocity * p.StaticFactor + kPi * p.FMax / p.Quality;
  // r is the growth of the gain exponent per unit of time at FMax, and -log(noise) / r the time at
  // which the gain reaches 1 / noise. With no static factor, FMax = 100 Hz, Q = 50 and noise 0.1
  // this is 0.366 s, or 367 samples at 1 ms. A zero r stays 0 and ends as a window of one sample.
  if (r != 0) r = -std::log(p.Noise > 0 ? p.Noise : kWindowNoise) / r;
  Wn = std::clamp(RoundedIndex(r / p.Dt, N), 1, std::max(N, 1));
}

void InverseQCutoffBin(std::int32_t t, std::int32_t& K, std::int32_t P, double df,
                       const TInverseQParameters& p, double& epsilon) {
  // As the caller's value changes, the gain limit in InverseQAmplitudeSpectrum is 1e5 from this
  // sample on.
  if (epsilon <= 0) epsilon = kCutoffNoise;
  const double tau = (t - 1) * p.Dt;
  if (!(tau > 0)) return;
  // Solves tau (v alpha + pi f / Q) = -log(epsilon) for f. With alpha = 0, Q = 50, epsilon = 1e-5
  // and tau = 1 s, fc is about 183 Hz.
  const double fc = -p.Quality * (std::log(epsilon) / tau + p.Velocity * p.StaticFactor) / kPi;
  if (fc > df)
    K = RoundedIndex(fc / df, P);
  else if (fc < df)
    K = 1;
  // A noise level that is only given for the cutoff must not widen the band
  // beyond the upper cutoff.
  K = std::clamp(K, 1, std::max(UpperCutoffBin(p.FMax, df, P), 1));
}

void InverseQAmplitudeSpectrum(std::span<float> spectrum, std::int32_t t, std::int32_t K, double df,
                               const TInverseQParameters& p, double epsilon, std::int32_t P) {
  // Bin 0, the bins above K and all imaginary parts keep this zero; the transform of the previous
  // sample has left its result in the array.
  std::fill(spectrum.begin(), spectrum.begin() + 2 * At(P) + 1, 0.0f);
  const double tau = (t - 1) * p.Dt;
  // The gain never exceeds the inverse noise level.
  const double largestExponent = epsilon > 0 ? -std::log(epsilon) : 700.0;
  for (std::int32_t j = 1; j <= K; ++j) {
    const double exponent = tau * (p.Velocity * p.StaticFactor + df * kPi * j / p.Quality);
    const float a =
        static_cast<float>(WindowWeight(p.Window, j, K) * std::exp(std::min(exponent, largestExponent)));
    spectrum[At(2 * j + 1)] = a;
    spectrum[At(2 * (P - j) + 1)] = a;
  }
}

void MinimumPhaseFromAmplitude(std::span<const float> spectrum, std::span<double> phase, std::int32_t P) {
  std::vector<float> c(2 * At(P) + 1, 0.0f);
  // Only real parts are read, so this must run before ApplyMinimumPhase replaces the amplitudes by
  // A cos phi. The floor keeps the logarithm finite for the empty bins.
  for (std::int32_t k = 1; k <= P; ++k)
    c[At(2 * k - 1)] = static_cast<float>(
        std::log(std::max(static_cast<double>(std::fabs(spectrum[At(2 * k - 1)])), kSmallestAmplitude)));
  ComplexFFT(c, P, -1);
  // The cepstrum folded onto the positive quefrencies.
  c[2] = 0.0f;
  // Doubling one half and clearing the other makes the sequence one-sided, so its transform has
  // the log amplitude as real part and the matching phase as imaginary part.
  for (std::int32_t k = 2; k <= P / 2; ++k) {
    c[At(2 * k - 1)] *= 2.0f;
    c[At(2 * k)] = 0.0f;
  }
  for (std::int32_t k = P / 2 + 1; k <= P; ++k)
    c[At(2 * k - 1)] = c[At(2 * k)] = 0.0f;
  ComplexFFT(c, P, 1);
  // The phase is the imaginary part; dividing by P removes the scale of the transform pair.
  for (std::int32_t j = 0; j < P; ++j)
    phase[At(j)] = static_cast<double>(c[At(2 * j + 2)]) / P;
}

void ApplyMinimumPhase(std::span<float> spectrum, std::span<const double> phase, std::int32_t K,
                       std::int32_t P) {
  for (std::int32_t j = 1; j <= K; ++j) {
    const double a = spectrum[At(2 * j + 1)];
    const double re = a * std::cos(phase[At(j)]), im = a * std::sin(phase[At(j)]);
    spectrum[At(2 * j + 1)] = static_cast<float>(re);
    spectrum[At(2 * j + 2)] = static_cast<float>(im);
    // The conjugate mirror makes the transformed operator real, which is why BuildInverseQOperator
    // can keep the real parts alone.
    spectrum[At(2 * (P - j) + 1)] = static_cast<float>(re);
    spectrum[At(2 * (P - j) + 2)] = static_cast<float>(-im);
  }
}

void BuildInverseQOperator(std::span<float> op, std::span<float> spectrum, std::span<double> phase,
                           std::int32_t t, std::int32_t Wn, std::int32_t& K, double df,
                           const TInverseQParameters& p, double& epsilon, std::int32_t P) {
  // Samples inside the window use K as passed in, so calls must start with the full band and go
  // forward in t.
  if (t > Wn) InverseQCutoffBin(t, K, P, df, p, epsilon);
  InverseQAmplitudeSpectrum(spectrum, t, K, df, p, epsilon, P);
  if (!p.ZeroPhase) {
    MinimumPhaseFromAmplitude(spectrum, phase, P);
    ApplyMinimumPhase(spectrum, phase, K, P);
  }
  // The direction must match the first transform in MinimumPhaseFromAmplitude, otherwise the
  // minimum phase operator would run towards negative lags. A constant factor in the result does
  // no harm, as the final peak scaling cancels it.
  ComplexFFT(spectrum, P, -1);
  for (std::int32_t k = 1; k <= P; ++k)
    op[At(k)] = spectrum[At(2 * k - 1)];
}

std::int32_t InverseQOperatorLength(std::int32_t K, std::int32_t P, bool limit, bool zeroPhase) {
  // P = 2048 and K = 100 give 164 lags, or 41 with limit. Zero phase stops at P / 2 because the
  // other half of the operator holds the negative lags.
  std::int32_t L = platform::Round32(8.0L * P / std::max(K, 1));
  if (limit) L /= 4;
  return std::clamp(L, 3, std::max(zeroPhase ? P / 2 : P, 3));
}

namespace {

// The band of the last sample: the operators are applied as they are built,
// so their length must be known before the first one.
std::int32_t FinalCutoffBin(std::int32_t N, std::int32_t Wn, std::int32_t K, std::int32_t P, double df,
                            const TInverseQParameters& p) {
  // A copy, so the replay leaves the parameters alone. It visits each sample because K keeps its
  // previous value where the cutoff equals df.
  double epsilon = p.Noise;
  for (std::int32_t t = Wn + 1; t <= N; ++t)
    InverseQCutoffBin(t, K, P, df, p, epsilon);
  return K;
}

double OperatorAtLag(std::span<const float> op, std::int32_t lag, std::int32_t P) {
  // Negative lags wrap to the end: with P = 8, lag 0 is op[1] and lag -1 is op[8].
  return lag >= 0 ? op[At(lag + 1)] : op[At(P + lag + 1)];
}

double TimeVariantSample(std::span<const float> input, std::span<const float> op, std::int32_t t,
                         std::int32_t N, std::int32_t L, bool zeroPhase, std::int32_t P) {
  double sum = 0.0;
  // The lag limits keep t - lag within 1..N, so samples beyond either end of the trace count as
  // zero.
  const std::int32_t firstLag = zeroPhase ? std::max(-(L - 1), t - N) : 0;
  const std::int32_t lastLag = std::min(L - 1, t - 1);
  for (std::int32_t lag = firstLag; lag <= lastLag; ++lag)
    sum += OperatorAtLag(op, lag, P) * input[At(t - lag)];
  return sum;
}

float LargestMagnitude(std::span<const float> x, std::int32_t N) {
  float m = 0.0f;
  for (std::int32_t i = 1; i <= N; ++i)
    m = std::max(m, std::fabs(x[At(i)]));
  return m;
}

} // namespace

// Input and output must not overlap: later samples still read earlier input, and the input peak is
// measured after the loop. Invalid parameters leave the output untouched and scale at 0.
void ApplyTimeVariantOperators(std::span<const float> input, std::span<float> output, std::int32_t N,
                               const TInverseQParameters& p, float& scale) {
  scale = 0.0f;
  if (N < 1 || !InverseQParametersValid(p)) return;
  std::int32_t P = 0, K = 0;
  double df = 0;
  ChooseInverseQFftLength(N, p.Dt, p.FMax, P, K, df);
  std::int32_t Wn = 1;
  InverseQWindowLength(Wn, p, N);
  const std::int32_t L = InverseQOperatorLength(FinalCutoffBin(N, Wn, K, P, df, p), P, p.Limit, p.ZeroPhase);
  std::vector<float> spectrum(2 * At(P) + 1), op(At(P) + 1);
  std::vector<double> phase(At(P));
  double epsilon = p.Noise;
  for (std::int32_t t = 1; t <= N; ++t) {
    BuildInverseQOperator(op, spectrum, phase, t, Wn, K, df, p, epsilon, P);
    output[At(t)] = static_cast<float>(TimeVariantSample(input, op, t, N, L, p.ZeroPhase, P));
  }
  const float largestOut = LargestMagnitude(output, N);
  // An all-zero output keeps scale at 0, which avoids a division by zero.
  if (largestOut > 0) scale = LargestMagnitude(input, N) / largestOut;
  for (std::int32_t t = 1; t <= N; ++t)
    output[At(t)] *= scale;
}

namespace {

std::int64_t InverseQWork(std::int32_t N) {
  const std::int32_t P = std::max(IsPowerOfTwo(N) ? N : NextPowerOfTwo(N), 4);
  // 8192 samples give P = 16384 and exactly the limit of 2^27, which passes; 8193 samples exceed
  // it. The 64-bit product cannot overflow.
  return static_cast<std::int64_t>(N) * (P < platform::Round32(1.2L * N) ? 2 * P : P);
}

void InverseQStep(TTraceFilterCall& c) {
  const std::int32_t N = std::clamp(Header.SamplesPerTrace, 0, kFilterArraySize - 1);
  const TInverseQParameters p = CurrentInverseQParameters();
  // Returns without a message and without writing c.Output; PrepareInverseQ is the place that
  // reports the same conditions.
  if (!InverseQParametersValid(p) || InverseQWork(N) > kInverseQMaxWork) return;
  float scale = 0.0f;
  ApplyTimeVariantOperators({c.Input, At(kFilterArraySize) - 1}, {c.Output, At(kFilterArraySize)}, N, p,
                            scale);
}

bool PrepareInverseQ(TFilterLoopRun& run) {
  if (!InverseQParametersValid(CurrentInverseQParameters())) {
    platform::ShowError("timedependent decon.: velocity, quality factor and upper cutoff must be > 0");
  } else if (InverseQWork(run.InputSamples) > kInverseQMaxWork) {
    platform::ShowError("timedependent decon.: at most 8192 samples per trace");
  } else {
    return true;
  }
  run.Abort = true;
  return false;
}

} // namespace

void AddInverseQTraceFilter(TTraceFilterTable& table) {
  table.Names["timedependent decon."] = {InverseQStep};
}

void AddInverseQLoopSteps(TTraceLoopStepTable& table) {
  // Sets only the Prepare member of the row, under the same name as the filter in
  // AddInverseQTraceFilter; the two strings must stay equal.
  table.Steps["timedependent decon."].Prepare = PrepareInverseQ;
}
