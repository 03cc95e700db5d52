#include "processing/DeconvolutionOperators.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/NamedTraceFilter.h"
#include "processing/TraceStatistics.h"

#include <algorithm>
#include <cmath>

namespace {

using Index = std::size_t;

constexpr double kPi = 3.14159265358979323846;
// Windows up to this transform size are autocorrelated through the FFT.
constexpr std::int32_t kLargestFftAutocorrelation = 512;

Index At(std::int32_t i) { return static_cast<Index>(i); }

} // namespace

// ---- double-array helpers ----------------------------------------------------

void ZeroDoubleArray(std::span<double> a, std::int32_t count) {
  for (std::int32_t i = 1; i <= count; ++i)
    a[At(i)] = 0.0;
}

void DotProduct(std::span<const double> a, std::span<const double> b, double& result, std::int32_t offsetB,
                std::int32_t offsetA, std::int32_t count) {
  double sum = 0.0;
  for (std::int32_t i = 1; i <= count; ++i)
    sum += a[At(offsetA + i)] * b[At(offsetB + i)];
  result = sum;
}

void MoveDoubleArray(std::int32_t count, std::span<const double> source, std::span<double> target,
                     std::int32_t targetOffset, std::int32_t sourceOffset) {
  for (std::int32_t i = 1; i <= count; ++i)
    target[At(targetOffset + i)] = source[At(sourceOffset + i)];
}

void CrossCorrelateLags(std::span<const double> a, std::span<const double> b, std::span<double> result,
                        std::int32_t lags, std::int32_t lengthB, std::int32_t lengthA) {
  for (std::int32_t l = 0; l < lags; ++l)
    DotProduct(a, b, result[At(l + 1)], 0, l, std::min(lengthA - l, lengthB));
}

void ConvolveDoubleArrays(std::span<const double> a, std::span<const double> b, std::span<double> result,
                          std::int32_t count, std::int32_t n) {
  ZeroDoubleArray(result, count + n - 1);
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = 1; j <= count; ++j)
      result[At(i + j - 1)] += a[At(i)] * b[At(j)];
}

// ---- Toeplitz solutions -----------------------------------------------------------

namespace {

// a := a + k * (a reversed over 1..m), in place.
void AddReversedOperator(std::span<double> a, std::int32_t m, double k) {
  for (std::int32_t i = 1, j = m; i <= j; ++i, --j) {
    const double ai = a[At(i)], aj = a[At(j)];
    a[At(i)] = ai + k * aj;
    if (i != j) a[At(j)] = aj + k * ai;
  }
}

} // namespace

void LevinsonRecursion(std::int32_t n, std::span<const double> r, std::span<const double> g,
                       std::span<double> a, std::span<double> f) {
  a[1] = 1.0;
  if (n < 1 || r[1] == 0) return;
  ZeroDoubleArray(f, n);
  for (std::int32_t i = 2; i <= n; ++i)
    a[At(i)] = 0.0;
  double v = r[1];
  f[1] = g[1] / v;
  for (std::int32_t m = 2; m <= n; ++m) {
    double d = 0.0;
    for (std::int32_t i = 1; i < m; ++i)
      d += a[At(i)] * r[At(m - i + 1)];
    const double k = -d / v;
    const double power = v + k * d;
    // A singular leading minor: the solution of the lower order stays.
    if (power == 0 || !std::isfinite(power) || (power > 0) != (v > 0)) return;
    AddReversedOperator(a, m, k);
    v = power;
    double q = 0.0;
    for (std::int32_t i = 1; i < m; ++i)
      q += f[At(i)] * r[At(m - i + 1)];
    f[At(m)] = (g[At(m)] - q) / v;
    for (std::int32_t i = 1; i < m; ++i)
      f[At(i)] += f[At(m)] * a[At(m - i + 1)];
  }
}

// With T the Toeplitz matrix of r and Z the down-shift, T Z - Z T has only
// a first row (the lags 1..n-1) and a last column (the same lags reversed),
// so T^-1 Z g follows from f = T^-1 g, the operator a = v T^-1 e1 and its
// reversal: x = Z f + a (g1 - rho.f) / v + f[n] J T^-1 rho, where
// T^-1 rho = [p; 0] - (w / v) a_reversed with the predictor p = -a[2..n].
void UpdateShiftedSolution(std::int32_t n, std::span<const double> g, std::span<double> f,
                           std::span<const double> r, std::span<const double> a) {
  if (n < 1) return;
  double v = 0.0;
  for (std::int32_t j = 1; j <= n; ++j)
    v += r[At(j)] * a[At(j)];
  if (v == 0) return;
  double e = 0.0;
  for (std::int32_t j = 1; j < n; ++j)
    e += r[At(j + 1)] * f[At(j)];
  double w = 0.0;
  for (std::int32_t k = 2; k <= n; ++k)
    w -= r[At(n - k + 2)] * a[At(k)];
  const double last = f[At(n)];
  const double c = (g[1] - e) / v;
  const double wv = w / v;
  // Downwards, so that f[i - 1] is still the previous solution.
  for (std::int32_t i = n; i >= 1; --i) {
    const double shifted = i > 1 ? f[At(i - 1)] : 0.0;
    const double reversedPredictor = i > 1 ? -a[At(n + 2 - i)] : 0.0;
    f[At(i)] = shifted + a[At(i)] * c + last * (reversedPredictor - wv * a[At(i)]);
  }
}

void FindMinimumIndex(std::int32_t count, std::span<const double> values, double& minimum,
                      std::int32_t& index) {
  index = count >= 1 ? 1 : 0;
  minimum = count >= 1 ? values[1] : 0.0;
  for (std::int32_t i = 2; i <= count; ++i)
    if (values[At(i)] < minimum) {
      minimum = values[At(i)];
      index = i;
    }
}

// ---- shaping filters ------------------------------------------------------------------

namespace {

double Energy(std::span<const double> a, std::int32_t count) {
  double sum = 0.0;
  DotProduct(a, a, sum, 0, 0, count);
  return sum;
}

double NormalisedError(double desiredEnergy, std::span<const double> A, std::span<const double> g,
                       std::int32_t LA) {
  if (desiredEnergy == 0) return 0.0;
  double ag = 0.0;
  DotProduct(A, g, ag, 0, 0, LA);
  return (desiredEnergy - ag) / desiredEnergy;
}

// t[1..count] := 0 with D placed so that its last value lies at position lag.
void PlaceDesiredOutput(std::span<const double> D, std::int32_t LD, std::int32_t lag, std::span<double> t,
                        std::int32_t count) {
  ZeroDoubleArray(t, count);
  for (std::int32_t m = 1; m <= LD; ++m) {
    const std::int32_t p = lag - LD + m;
    if (p >= 1 && p <= count) t[At(p)] = D[At(m)];
  }
}

// Lag 0 of the cross-correlation of the trial output of `lag` with B:
// sum of t[i] B[i], i = 1..count, t holding D with its last value at lag.
double LeadingCrossCorrelation(std::span<const double> D, std::int32_t LD, std::int32_t lag,
                               std::span<const double> B, std::int32_t count) {
  double sum = 0.0;
  for (std::int32_t i = std::max(1, lag - LD + 1); i <= std::min(count, lag); ++i)
    sum += D[At(LD - lag + i)] * B[At(i)];
  return sum;
}

} // namespace

double DesignShapingFilter(std::span<const double> B, std::span<const double> desired, std::span<double> A,
                           std::int32_t LA, std::int32_t LB, std::int32_t desiredLength,
                           std::span<double> space, std::span<double> actual) {
  std::span<double> r = space.subspan(0), g = space.subspan(At(LA)), op = space.subspan(At(2 * LA));
  CrossCorrelateLags(B, B, r, LA, LB, LB);
  CrossCorrelateLags(desired, B, g, LA, LB, desiredLength);
  ZeroDoubleArray(A, LA);
  LevinsonRecursion(LA, r, g, op, A);
  ConvolveDoubleArrays(A, B, actual, LB, LA);
  return NormalisedError(Energy(desired, desiredLength), A, g, LA);
}

void LevinsonSolve(std::span<const double> B, std::span<const double> D, std::span<double> A,
                   std::int32_t& lagCount, std::int32_t& bestLag, std::int32_t& LC, std::int32_t LA,
                   std::int32_t LD, std::int32_t LB, std::span<double> space, std::span<double> errors,
                   std::span<double> actual) {
  LC = std::max(LA + LB - 1, 0);
  lagCount = 0;
  bestLag = 0;
  if (LA < 1 || LB < 1 || LD < 1) return;
  lagCount = LA + LB + LD - 2;
  const double DD = Energy(D, LD);
  std::span<double> r = space.subspan(0), g = space.subspan(At(LA)), op = space.subspan(At(2 * LA));
  CrossCorrelateLags(B, B, r, LA, LB, LB);
  std::vector<double> trial(At(lagCount) + 2, 0.0);
  for (std::int32_t l = 1; l <= lagCount; ++l) {
    if (l == 1) {
      PlaceDesiredOutput(D, LD, l, trial, lagCount + 1);
      CrossCorrelateLags(trial, B, g, LA, LB, LC);
      LevinsonRecursion(LA, r, g, op, A);
    } else {
      // The trial output moved down by one sample: so does the
      // cross-correlation, and only its first lag is new.
      for (std::int32_t k = LA; k >= 2; --k)
        g[At(k)] = g[At(k - 1)];
      g[1] = LeadingCrossCorrelation(D, LD, l, B, std::min(LC, LB));
      UpdateShiftedSolution(LA, g, A, r, op);
    }
    errors[At(l)] = NormalisedError(DD, A, g, LA);
  }
  double minimum = 0.0;
  FindMinimumIndex(lagCount, errors, minimum, bestLag);
  PlaceDesiredOutput(D, LD, bestLag, trial, lagCount);
  DesignShapingFilter(B, trial, A, LA, LB, lagCount, space, actual);
}

bool DesignShapingFilterForStep() {
  TShapingGlobals& s = Shaping;
  s.ShapingFilterLength = 0;
  s.ShapingOutputLength = 0;
  s.ShapingLagCount = 0;
  s.ShapingBestLag = 0;
  const double dt = Header.TimeIncrement;
  const std::int32_t LB = std::min<std::int32_t>(s.InputWaveletLength,
                                                 static_cast<std::int32_t>(s.InputWaveletSamples.size()) - 1);
  const std::int32_t LD = std::min<std::int32_t>(
      s.DesiredWaveletLength, static_cast<std::int32_t>(s.DesiredWaveletSamples.size()) - 1);
  if (!(dt > 0) || LB < 1 || LD < 1) return false;
  const std::int32_t LA =
      std::clamp(platform::Trunc32Plus(std::min(StepGlobals.StepFilterValue1 / dt, 1.0e9), 1), 1,
                 static_cast<std::int32_t>(kMaxSamples));
  const std::int32_t lags = LA + LB + LD - 2;
  s.ShapingFilterSamples.assign(At(LA) + 1, 0.0);
  s.ShapingWorkSamples.assign(3 * At(LA) + 1, 0.0);
  s.ShapingErrorSamples.assign(At(lags) + 1, 0.0);
  s.ShapingOutputSamples.assign(At(LA + LB), 0.0);
  std::int32_t lagCount = 0, bestLag = 0, LC = 0;
  LevinsonSolve(s.InputWaveletSamples, s.DesiredWaveletSamples, s.ShapingFilterSamples, lagCount, bestLag, LC,
                LA, LD, LB, s.ShapingWorkSamples, s.ShapingErrorSamples, s.ShapingOutputSamples);
  s.ShapingFilterLength = LA;
  s.ShapingOutputLength = LC;
  s.ShapingLagCount = lagCount;
  s.ShapingBestLag = bestLag;
  return true;
}

// ---- per-trace routines -----------------------------------------------------------

void NormalizedAutocorrelation(std::span<const float> window, std::span<float> result, bool& directFlag,
                               std::int32_t S, std::int32_t lags) {
  if (S < 1) return;
  const std::int32_t m = NextPowerOfTwo(S);
  if (!directFlag && m <= kLargestFftAutocorrelation) {
    const std::int32_t n = 2 * m;
    std::vector<float> t(At(n) + 1, 0.0f);
    std::copy(window.begin() + 1, window.begin() + 1 + S, t.begin() + 1);
    RealFFT(t, n, 1);
    t[1] = t[2] = 0.0f;
    for (std::int32_t q = 2; q <= n / 2; ++q) {
      const float re = t[At(2 * q - 1)], im = t[At(2 * q)];
      t[At(2 * q - 1)] = re * re + im * im;
      t[At(2 * q)] = 0.0f;
    }
    RealFFT(t, n, -1);
    const float zero = t[1] == 0 ? 1.0f : t[1];
    for (std::int32_t i = 1; i <= S; ++i)
      result[At(i)] = t[At(i)] / zero;
    return;
  }
  directFlag = true;
  auto lagSum = [&](std::int32_t k) {
    double c = 0.0;
    for (std::int32_t j = 1; j <= S - k; ++j)
      c += static_cast<double>(window[At(j)]) * window[At(j + k)];
    return c;
  };
  double zero = lagSum(0);
  if (zero == 0) zero = 1.0;
  const std::int32_t count = lags < 0 ? S : std::min(lags, S);
  for (std::int32_t k = 0; k < count; ++k)
    result[At(k + 1)] = static_cast<float>(lagSum(k) / zero);
}

void PredictionErrorOperator(std::span<const float> rho, std::span<float> op, std::int32_t V) {
  op[1] = 1.0f;
  if (V < 2) return;
  std::fill(op.begin() + 2, op.begin() + 1 + V, 0.0f);
  std::vector<float> previous(At(V) + 1, 0.0f);
  previous[1] = rho[1];
  float power = 1.0f;
  for (std::int32_t m = 2; m <= V; ++m) {
    if (!(power > 0)) return;
    float gamma = 0.0f;
    for (std::int32_t b = 2; b <= m; ++b)
      gamma += rho[At(b)] * op[At(m - b + 1)];
    const float kappa = gamma / power;
    power -= gamma * kappa;
    for (std::int32_t b = 1; b <= m; ++b)
      op[At(b)] = previous[At(b)] - kappa * previous[At(m - b + 1)];
    std::copy(op.begin() + 1, op.begin() + 1 + m, previous.begin() + 1);
  }
}

namespace {

std::int32_t TraceSampleCount(std::span<const float> x, std::span<float> y) {
  return std::clamp<std::int32_t>(Header.SamplesPerTrace, 0,
                                  static_cast<std::int32_t>(std::min(x.size(), y.size())) - 1);
}

} // namespace

void ConvolveTraceWithOperator(std::span<const float> r, std::span<const float> x, std::span<float> y,
                               bool causal, float norm, std::int32_t& L) {
  const std::int32_t ns = TraceSampleCount(x, y);
  L = std::clamp(L, 0, std::min(ns, static_cast<std::int32_t>(r.size()) - 1));
  const std::int32_t s = causal ? 0 : L / 2;
  for (std::int32_t i = 1; i <= ns; ++i) {
    double sum = 0.0;
    std::int32_t terms = 0;
    const std::int32_t kFirst = std::max(1, 1 - i + s), kLast = std::min(L, ns - i + s);
    for (std::int32_t k = kFirst; k <= kLast; ++k) {
      sum += static_cast<double>(r[At(k)]) * x[At(i + k - s)];
      ++terms;
    }
    const double divisor = std::sqrt(static_cast<double>(terms)) * norm;
    y[At(i)] = divisor > 0 ? static_cast<float>(sum / divisor) : 0.0f;
  }
}

// X conj(R) is the spectrum of sum_k r[k] x[k + m]; the inverse puts lag m
// at position m + 1, so the causal correlation y[i] (lag i) is position
// i + 1. The padding to at least ns + L keeps the lags from wrapping.
void CorrelateTraceInFrequencyDomain(std::span<const float> r, std::span<const float> x, std::span<float> y,
                                     float norm, std::int32_t& L) {
  const std::int32_t ns = TraceSampleCount(x, y);
  L = std::clamp(L, 0, std::min(ns, static_cast<std::int32_t>(r.size()) - 1));
  std::fill(y.begin() + 1, y.begin() + 1 + ns, 0.0f);
  if (L < 1 || !(norm > 0)) return;
  const std::int32_t n = NextPowerOfTwo(ns + L);
  std::vector<float> R(At(n) + 1, 0.0f), X(At(n) + 1, 0.0f);
  std::copy(r.begin() + 1, r.begin() + 1 + L, R.begin() + 1);
  std::copy(x.begin() + 1, x.begin() + 1 + ns, X.begin() + 1);
  RealFFT(R, n, 1);
  RealFFT(X, n, 1);
  X[1] *= R[1];
  X[2] *= R[2];
  for (std::int32_t q = 2; q <= n / 2; ++q) {
    const float xr = X[At(2 * q - 1)], xi = X[At(2 * q)];
    const float rr = R[At(2 * q - 1)], ri = R[At(2 * q)];
    X[At(2 * q - 1)] = xr * rr + xi * ri;
    X[At(2 * q)] = xi * rr - xr * ri;
  }
  RealFFT(X, n, -1);
  const double scale = 2.0 / n;
  for (std::int32_t i = 1; i <= ns; ++i) {
    const std::int32_t terms = std::min(L, ns - i);
    const double divisor = std::sqrt(static_cast<double>(terms)) * norm;
    y[At(i)] = divisor > 0 ? static_cast<float>(X[At(i + 1)] * scale / divisor) : 0.0f;
  }
}

// ---- the named steps ------------------------------------------------------------------

namespace {

std::span<float> Buffer(float* p) { return {p, static_cast<Index>(kFilterArraySize)}; }
std::span<const float> InputBuffer(const float* p) { return {p, static_cast<Index>(kMaxSamples) + 1}; }

// trunc(x) + 1 as a sample number; values far beyond any trace are held
// within the integers.
std::int32_t SampleAfter(long double x) { return platform::Trunc32Plus(std::clamp(x, -1.0e9L, 1.0e9L), 1); }

// The design window of filter values 1 and 2 (first sample Q, S samples):
// false when it is empty. A window reaching the last sample takes the whole
// trace; a start before the first sample starts at the first.
bool DesignWindow(std::int32_t N, std::int32_t& Q, std::int32_t& S) {
  const TStepGlobals& g = StepGlobals;
  const long double dt = Header.TimeIncrement, t0 = Header.StartTime;
  Q = std::max(SampleAfter((g.StepFilterValue1 - t0) / dt), 1);
  std::int32_t R = SampleAfter((g.StepFilterValue2 - t0) / dt);
  if (N < R + 1) {
    Q = 1;
    R = N;
  }
  S = R - Q + 1;
  return S >= 1;
}

// Spiking deconvolution: the prediction-error operator of the windowed
// autocorrelation (with white noise against an unstable design) is run
// over the whole trace, one sample delayed.
void DeconvolutionStep(TTraceFilterCall& c) {
  TStepGlobals& g = StepGlobals;
  const std::int32_t N = c.N;
  std::int32_t Q = 1, S = 0;
  if (!DesignWindow(N, Q, S)) return;
  // The operator length is a duration, independent of the start time.
  std::int32_t V = SampleAfter(g.StepFilterValue3 / static_cast<long double>(Header.TimeIncrement));
  if (V < 1 || V > S) V = S;
  g.StepFilterValue4 = std::clamp(g.StepFilterValue4, 0.0f, 100.0f);
  const float p = g.StepFilterValue4 / 100.0f;
  const float* x = c.Input;
  float W = 0.0f;
  for (std::int32_t v = 1; v <= S; ++v)
    W = std::max(W, std::fabs(x[v]));
  std::vector<float> t(At(S) + 1, 0.0f);
  for (std::int32_t v = 1; v <= S; ++v)
    t[At(v)] = static_cast<float>(RandomUniform()) * W * p + x[v + Q - 1];
  for (std::int32_t v = std::max(1, S - 5); v <= S; ++v)
    t[At(v)] *= static_cast<float>(1.0 - std::cos((S - v) * kPi / 10.0));
  std::vector<float> rho(At(S) + 1, 0.0f), op(At(V) + 1, 0.0f);
  bool direct = false;
  NormalizedAutocorrelation(t, rho, direct, S, V);
  PredictionErrorOperator(rho, op, V);
  for (std::int32_t v = 1; v <= N; ++v) {
    double sum = 0.0;
    for (std::int32_t k = 1; k <= std::min(V, v - 1); ++k)
      sum += static_cast<double>(x[v - k]) * op[At(k)];
    c.Output[v] = static_cast<float>(2.0 * sum);
  }
}

void AutocorrelationStep(TTraceFilterCall& c) {
  std::int32_t Q = 1, S = 0;
  if (!DesignWindow(c.N, Q, S)) return;
  std::vector<float> t(At(S) + 1, 0.0f);
  std::copy(c.Input + Q, c.Input + Q + S, t.begin() + 1);
  bool direct = false;
  NormalizedAutocorrelation(t, Buffer(c.Output), direct, S);
  const float scale = StepGlobals.StepFilterValue3;
  const std::int32_t ns = std::clamp(Header.SamplesPerTrace, 0, kFilterArraySize - 1);
  for (std::int32_t i = 1; i <= ns; ++i)
    c.Output[i] *= scale;
}

// The reference trace (auxiliary buffer, WindowLength samples, mean
// absolute amplitude ReferenceNorm) correlated with the trace; option 2 = 1
// computes the same in the frequency domain.
void CrossCorrelationStep(TTraceFilterCall& c) {
  const std::span<const float> r = Buffer(c.Aux);
  if (StepGlobals.StepOption2 == 1)
    CorrelateTraceInFrequencyDomain(r, InputBuffer(c.Input), Buffer(c.Output), c.ReferenceNorm,
                                    c.WindowLength);
  else
    ConvolveTraceWithOperator(r, InputBuffer(c.Input), Buffer(c.Output), true, c.ReferenceNorm,
                              c.WindowLength);
}

// The designed shaping filter run over the trace, scaled by filter value 3
// and moved earlier by the time shift of filter value 2 (kept in samples
// in option 1).
void ShapingStep(TTraceFilterCall& c) {
  TShapingGlobals& s = Shaping;
  TStepGlobals& g = StepGlobals;
  const std::int32_t N = std::clamp(Header.SamplesPerTrace, 0, static_cast<std::int32_t>(kMaxSamples));
  const std::int32_t LA = s.ShapingFilterLength;
  // A shift beyond the trace leaves nothing to write; it is held there.
  const std::int32_t d = std::clamp(platform::Round32(g.StepFilterValue2 / Header.TimeIncrement), 0,
                                    static_cast<std::int32_t>(kMaxSamples));
  g.StepOption1 = d;
  if (LA < 1 || static_cast<std::int32_t>(s.ShapingFilterSamples.size()) < LA + 1 || N < 1) return;
  s.ShapingErrorSamples.assign(At(N) + 1, 0.0);
  for (std::int32_t i = 1; i <= N; ++i)
    s.ShapingErrorSamples[At(i)] = c.Input[i];
  const std::int32_t count = N + LA - 1;
  s.ShapingOutputSamples.assign(At(count) + 1, 0.0);
  ConvolveDoubleArrays(s.ShapingFilterSamples, s.ShapingErrorSamples, s.ShapingOutputSamples, N, LA);
  // Samples past the desired wavelet's reach after the trace stay 0.
  const std::int32_t reach = std::min(count, N + s.DesiredWaveletLength);
  const double scale = g.StepFilterValue3;
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t j = i + d;
    c.Output[i] = j <= reach ? static_cast<float>(scale * s.ShapingOutputSamples[At(j)]) : 0.0f;
  }
}

} // namespace

void AddDeconvolutionTraceFilters(TTraceFilterTable& table) {
  auto& t = table.Names;
  t["deconvolution"] = {DeconvolutionStep, TTraceRangeRule::OverwriteResult};
  t["autocorrelation"] = {AutocorrelationStep};
  t["crosscorrelation"] = {CrossCorrelationStep};
  t["shaping"] = {ShapingStep};
}

// ---- loop work of the filter dispatcher -------------------------------------------

namespace {

// The reference of "crosscorrelation": the window of filter values 1 and 2
// of trace `trace`, packed to the start of the auxiliary buffer. It is read
// through a file of its own, so that the loop's input keeps its position;
// the current trace header is kept around the read.
void BuildCrossCorrelationReference(TFilterLoopRun& run, std::int32_t trace) {
  TStepGlobals& g = StepGlobals;
  const float keep = g.StepFilterValue3;
  const TTraceHeaderRecord current = TraceIo.TraceHeader();
  run.ReferenceTraceNumber = std::clamp(trace, 1, std::max(Header.TraceCount, 1));
  g.StepFilterValue3 = static_cast<float>(run.ReferenceTraceNumber);
  run.ReferenceMean = 0;
  run.ReferenceWindowLength = 0;
  platform::TBinaryFile file(Header.DataFileNames[1]);
  if (file.OpenRead(TraceRecordLength())) {
    BuildAverageTraceOfRange(run.ReferenceTrace->data(), file, run.ReferenceWindowLength, true,
                             run.ReferenceImage, run.ReferenceMean);
    file.Close();
  }
  file.IOResult();
  g.StepFilterValue3 = keep;
  TraceIo.TraceHeader() = current;
}

bool PrepareCrossCorrelation(TFilterLoopRun& run) {
  BuildCrossCorrelationReference(run, platform::Round32(StepGlobals.StepFilterValue3));
  return true;
}

// "line parts": every ensemble has its own reference, the trace at the same
// offset after the ensemble's first trace.
void RebuildEnsembleReference(TFilterLoopRun& run) {
  if (StepGlobals.StepOption3 != 1) return;
  const std::int32_t ensemble = TraceIo.TraceHeader().EnsembleNumber;
  if (run.TraceNumber != 1 && ensemble == run.ReferenceEnsemble) return;
  run.ReferenceEnsemble = ensemble;
  BuildCrossCorrelationReference(run,
                                 run.TraceNumber + platform::Round32Plus(StepGlobals.StepFilterValue3, -1));
}

// With option 1 the reference trace itself is written, not its correlation.
bool KeepsReferenceTrace(const TFilterLoopRun& run) {
  return StepGlobals.StepOption1 == 1 && run.TraceNumber == run.ReferenceTraceNumber;
}

bool PrepareShapingFilter(TFilterLoopRun& run) {
  if (DesignShapingFilterForStep()) return true;
  platform::ShowError("shaping: input wavelet and desired wavelet must be loaded first");
  run.Abort = true;
  return false;
}

} // namespace

void AddDeconvolutionLoopSteps(TTraceLoopStepTable& table) {
  TTraceLoopStepHooks& cross = table.Steps["crosscorrelation"];
  cross.Prepare = PrepareCrossCorrelation;
  cross.BeforeFilter = RebuildEnsembleReference;
  cross.CopyTrace = KeepsReferenceTrace;
  table.Steps["shaping"].Prepare = PrepareShapingFilter;
}
