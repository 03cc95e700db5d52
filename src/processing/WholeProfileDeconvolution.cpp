/*
 * Designs least-squares filters for a whole profile held in memory, applies them and rescales the
 * result to the energy of the input. DeconvolutionShaping derives and checks the sizes and reads
 * the profile into A; RunOnce works from A to B, and a further run starts with B copied to A.
 * Within a run the order is window X, autocorrelation R, desired output D where the kind has one,
 * cross-correlation G, filter, convolution. These work arrays are shared and overwritten on the
 * way, so the calls depend on that order.
 */
#include "processing/WholeProfileDeconvolution.h"

#include "base/NumericRoutines.h"
#include "base/Transforms.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/MemoryQuestion.h"
#include "processing/TwoDStepFrame.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace {

constexpr std::int32_t kMaxRuns = 99;
constexpr std::int32_t kProgressInterval = 50;
// Added to the zero lag after NormalizeCorrelations has brought the largest magnitude of R to 1,
// so it acts as a relative level of about one percent, whatever the amplitude of the data.
constexpr float kWhiteNoise = 0.01f;
constexpr float kSmallestToeplitzValue = 1e-8f;

// The derived sizes of one run of the step.
struct TDeconvolutionDesign {
  std::int32_t Kind = kSpiking;
  // First and Last count samples from 1. Nc and Nf are highest offsets, not counts: the window has
  // Nc + 1 samples and the filter Nf + 1 coefficients. L is the lag in samples plus one, and Nsum
  // the last correlation index in use.
  std::int32_t Ns = 0, Traces = 0, First = 1, Last = 1, Nc = 0, Nf = 0, L = 1, Nsum = 0, Nfft = 2;
  bool MeanAutocorrelation = false, FilterSpectrum = false;
};

// The whole-profile arrays and the work buffers.
struct TDeconvolutionWork {
  std::vector<float> A, B; // traces x samples, sample s of trace i at i * Ns + s
  std::vector<float> X, R, G, D;
  std::vector<float> C1, C2; // complex buffers, 1-based interleaved
  float MaxR = 1, MaxG = 1;
};

float* TraceOf(std::vector<float>& a, const TDeconvolutionDesign& d, std::int32_t i) {
  return a.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(d.Ns);
}

// Element 0 stays unused: bin 0 sits at 1 and 2, bin 3 at 7 and 8, and a buffer of n bins reaches
// up to index 2n.
float& Re(std::vector<float>& c, std::int32_t k) { return c[static_cast<std::size_t>(2 * k + 1)]; }
float& Im(std::vector<float>& c, std::int32_t k) { return c[static_cast<std::size_t>(2 * k + 2)]; }

// Bin k and its mirror nfft - k.
void SetMirrored(std::vector<float>& c, std::int32_t n, std::int32_t k, float re, float im) {
  // The conjugate value in the mirror bin makes the inverse transform real. Callers keep k within
  // 1..n/2-1, so the two bins never coincide.
  Re(c, k) = re;
  Im(c, k) = im;
  Re(c, n - k) = re;
  Im(c, n - k) = -im;
}

// Copies the design window of trace i to the start of X and zeroes the rest, which later sums rely
// on when they run past Nc. With First = 101 and Last = 164, Nc is 63 and X[0..63] takes
// a[100..163].
void FillWindow(TDeconvolutionWork& w, const TDeconvolutionDesign& d, std::int32_t i) {
  std::fill(w.X.begin(), w.X.end(), 0.0f);
  const float* a = TraceOf(w.A, d, i);
  for (std::int32_t m = 0; m <= d.Nc; ++m)
    w.X[static_cast<std::size_t>(m)] = a[d.First - 1 + m];
}

// The power of the window's spectrum added into power[1..nfft/2-1].
void AddWindowPower(TDeconvolutionWork& w, const TDeconvolutionDesign& d, float scale,
                    std::vector<float>& power) {
  // The scale multiplies the samples and so enters the power squared. Its size does not matter for
  // the final result, because BalanceTraceEnergy sets the level of the output trace anew.
  std::fill(w.C1.begin(), w.C1.end(), 0.0f);
  for (std::int32_t m = 0; m <= d.Nc; ++m)
    Re(w.C1, m) = w.X[static_cast<std::size_t>(m)] * scale;
  ComplexFFT(w.C1, d.Nfft, 1);
  for (std::int32_t k = 1; k < d.Nfft / 2; ++k)
    power[static_cast<std::size_t>(k)] += Re(w.C1, k) * Re(w.C1, k) + Im(w.C1, k) * Im(w.C1, k);
}

// R from the power spectrum, mean and Nyquist removed.
void AutocorrelationFromPower(TDeconvolutionWork& w, const TDeconvolutionDesign& d,
                              const std::vector<float>& power) {
  // The power spectrum is real and even, so its inverse transform is the real autocorrelation,
  // with lag k in R[k].
  std::fill(w.C1.begin(), w.C1.end(), 0.0f);
  for (std::int32_t k = 1; k < d.Nfft / 2; ++k)
    SetMirrored(w.C1, d.Nfft, k, power[static_cast<std::size_t>(k)], 0);
  ComplexFFT(w.C1, d.Nfft, -1);
  for (std::int32_t k = 0; k < d.Nfft; ++k)
    w.R[static_cast<std::size_t>(k)] = Re(w.C1, k);
}

void TraceAutocorrelation(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  std::vector<float> power(static_cast<std::size_t>(d.Nfft), 0.0f);
  const float n = static_cast<float>(d.Nfft);
  AddWindowPower(w, d, 1 / (n * n), power);
  AutocorrelationFromPower(w, d, power);
}

void MeanAutocorrelation(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  std::vector<float> power(static_cast<std::size_t>(d.Nfft), 0.0f);
  const float n = static_cast<float>(d.Nfft), m = static_cast<float>(d.Traces) * n;
  // Without traces the divisor would be zero; the scale is then 1 and the loop below adds nothing.
  const float scale = m < 1 ? 1.0f : 1 / (static_cast<float>(d.Traces) * n * n);
  for (std::int32_t i = 0; i < d.Traces; ++i) {
    FillWindow(w, d, i);
    AddWindowPower(w, d, scale, power);
  }
  AutocorrelationFromPower(w, d, power);
}

// A_k = sqrt|Re F(R)_k| / nfft, k = 1..nfft/2-1.
std::vector<float> AmplitudesOfR(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  std::fill(w.C1.begin(), w.C1.end(), 0.0f);
  for (std::int32_t k = 0; k < d.Nfft; ++k)
    Re(w.C1, k) = w.R[static_cast<std::size_t>(k)];
  ComplexFFT(w.C1, d.Nfft, 1);
  std::vector<float> amplitude(static_cast<std::size_t>(d.Nfft / 2), 0.0f);
  // A power spectrum has no negative values, but rounding in the two transforms can leave slightly
  // negative ones; fabs keeps the root defined.
  for (std::int32_t k = 1; k < d.Nfft / 2; ++k)
    amplitude[static_cast<std::size_t>(k)] = std::sqrt(std::fabs(Re(w.C1, k))) / static_cast<float>(d.Nfft);
  return amplitude;
}

// Puts the start of the wavelet at index L of D and cuts it at Nsum. With L = 5 and Nsum = 100,
// values 0 to 95 go to D[5..100]; D[0..4] keep the zeros set by BuildDesiredOutput.
void DesiredFromBuffer(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  for (std::int32_t k = 0; d.L + k <= d.Nsum && k < d.Nfft; ++k)
    w.D[static_cast<std::size_t>(d.L + k)] = Re(w.C1, k);
}

void ZeroPhaseDesiredOutput(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  const std::vector<float> amplitude = AmplitudesOfR(w, d);
  std::fill(w.C1.begin(), w.C1.end(), 0.0f);
  for (std::int32_t k = 1; k < d.Nfft / 2; ++k)
    SetMirrored(w.C1, d.Nfft, k, amplitude[static_cast<std::size_t>(k)], 0);
  ComplexFFT(w.C1, d.Nfft, -1);
  DesiredFromBuffer(w, d);
}

// Keeps the amplitudes of R and takes a phase from their logarithm: the log spectrum is
// transformed to a real, even sequence, folded onto its first half and transformed back. The
// imaginary part of that result is used as the phase.
void MinimumPhaseDesiredOutput(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  const std::vector<float> amplitude = AmplitudesOfR(w, d);
  const std::int32_t n = d.Nfft, half = n / 2;
  std::fill(w.C2.begin(), w.C2.end(), 0.0f);
  // The floor of 1e-8 keeps the logarithm finite for empty bins; they enter as -8.
  for (std::int32_t k = 1; k < half; ++k)
    SetMirrored(w.C2, n, k, std::log10(std::max(amplitude[static_cast<std::size_t>(k)], 1e-8f)), 0);
  ComplexFFT(w.C2, n, -1);
  Re(w.C2, 0) /= static_cast<float>(n);
  // Doubling the first half and clearing the second makes the sequence one-sided. Term 0 has no
  // mirror partner and is therefore not doubled. Left even, the sequence would transform to a
  // purely real spectrum without any phase.
  for (std::int32_t m = 1; m < half; ++m)
    Re(w.C2, m) = 2 * Re(w.C2, m) / static_cast<float>(n);
  for (std::int32_t m = half; m < n; ++m)
    Re(w.C2, m) = Im(w.C2, m) = 0;
  for (std::int32_t m = 0; m < half; ++m)
    Im(w.C2, m) = 0;
  ComplexFFT(w.C2, n, 1);
  std::fill(w.C1.begin(), w.C1.end(), 0.0f);
  for (std::int32_t k = 1; k < half; ++k) {
    const float a = amplitude[static_cast<std::size_t>(k)], phi = Im(w.C2, k);
    SetMirrored(w.C1, n, k, a * std::cos(phi), a * std::sin(phi));
  }
  ComplexFFT(w.C1, n, -1);
  DesiredFromBuffer(w, d);
}

void BuildDesiredOutput(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  std::fill(w.D.begin(), w.D.end(), 0.0f);
  if (d.Kind == kAnySignal) {
    // The wavelet samples count from 1 and go to the same index of D, so D[0] stays zero. The copy
    // ends at the shortest of the stated length, Nsum and the stored samples.
    const std::int32_t n = std::min(Shaping.DesiredWaveletLength, d.Nsum);
    for (std::int32_t k = 1; k <= n && static_cast<std::size_t>(k) < Shaping.DesiredWaveletSamples.size();
         ++k)
      w.D[static_cast<std::size_t>(k)] =
          static_cast<float>(Shaping.DesiredWaveletSamples[static_cast<std::size_t>(k)]);
  } else if (d.Kind == kZeroPhase) {
    ZeroPhaseDesiredOutput(w, d);
  } else if (d.Kind == kMinimumPhase) {
    MinimumPhaseDesiredOutput(w, d);
  }
}

// Fills G, the right side of the normal equations, with the correlation of desired output and
// window. It reads R before NormalizeCorrelations scales R and G, so it has to come first.
void BuildCrossCorrelation(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  std::fill(w.G.begin(), w.G.end(), 0.0f);
  const auto u = [](std::int32_t k) { return static_cast<std::size_t>(k); };
  switch (d.Kind) {
  case kZeroLagSpike:
    w.G[0] = 1;
    break;
  case kSpiking:
    // For a unit spike at index L the general sum of D[a] * X[a - j] shrinks to the one term X[L -
    // j], which is zero for j above L.
    for (std::int32_t j = 0; j <= d.L; ++j)
      w.G[u(j)] = w.X[u(d.L - j)];
    break;
  case kPredictive:
    // Nf has already been reduced by L here, so L + j ends at the filter length that was entered.
    for (std::int32_t j = 0; j <= d.Nf; ++j)
      w.G[u(j)] = w.R[u(d.L + j)];
    break;
  default:
    for (std::int32_t j = 0; j <= d.Nf; ++j) {
      float sum = 0;
      for (std::int32_t a = j; a <= d.Nsum; ++a)
        sum += w.D[u(a)] * w.X[u(a - j)];
      w.G[u(j)] = sum;
    }
  }
}

// Returns 1 for an all-zero array, so that the callers can divide by the result and a silent trace
// passes through.
float LargestMagnitude(const std::vector<float>& v, std::int32_t last) {
  float m = 0;
  for (std::int32_t k = 0; k <= last; ++k)
    m = std::max(m, std::fabs(v[static_cast<std::size_t>(k)]));
  return m > 0 ? m : 1.0f;
}

void NormalizeCorrelations(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  w.MaxR = LargestMagnitude(w.R, d.Nsum);
  // The predictive right side is a piece of R and must keep its ratio to it, so both get the same
  // divisor and the solution needs no scaling back.
  w.MaxG = d.Kind == kPredictive ? w.MaxR : LargestMagnitude(w.G, d.Nsum);
  for (std::int32_t k = 0; k <= d.Nsum; ++k) {
    // R is changed in place. With the mean autocorrelation it is not rebuilt for the next trace,
    // which then finds a largest magnitude of 1; the differing filter scale is taken out by
    // BalanceTraceEnergy.
    w.R[static_cast<std::size_t>(k)] *= 1 / w.MaxR;
    w.G[static_cast<std::size_t>(k)] *= 1 / w.MaxG;
  }
}

// The filter of the current R and g, scaled back for kinds 1 to 5.
std::vector<float> DesignFilter(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  NormalizeCorrelations(w, d);
  std::vector<float> a = SolveDeconvolutionSystem(w.R, w.G, d.Nf);
  // The system was solved for R / MaxR and G / MaxG, so its solution is too large by MaxR / MaxG.
  // With MaxR = 4 and MaxG = 2 the coefficients are halved.
  if (d.Kind != kPredictive && w.MaxR > 0 && w.MaxG > 0)
    for (float& v : a)
      v *= w.MaxG / w.MaxR;
  return a;
}

// Convolves trace i of A with the filter into B; since x is never overwritten, filtered samples do
// not feed back. Coefficient a[k + 1] belongs to delay k, and the upper limits of k keep the index
// into x from going below 0.
void ApplyDeconvolutionFilter(TDeconvolutionWork& w, const TDeconvolutionDesign& d,
                              const std::vector<float>& a, std::int32_t i) {
  const float* x = TraceOf(w.A, d, i);
  float* y = TraceOf(w.B, d, i);
  for (std::int32_t s = 0; s < d.Ns; ++s) {
    if (d.Kind == kPredictive) {
      // The first L samples have no past far enough back to be predicted from and are copied. From
      // there on the prediction is subtracted, which leaves the prediction error.
      if (s < d.L) {
        y[s] = x[s];
        continue;
      }
      float sum = 0;
      for (std::int32_t k = 0; k <= std::min(s - d.L, d.Nf); ++k)
        sum += a[static_cast<std::size_t>(k + 1)] * x[s - d.L - k];
      y[s] = x[s] - sum;
    } else {
      float sum = 0;
      for (std::int32_t k = 0; k <= std::min(s, d.Nf); ++k)
        sum += a[static_cast<std::size_t>(k + 1)] * x[s - k];
      y[s] = sum;
    }
  }
}

// Multiplies the spectrum of the output trace by the amplitude spectrum of the input trace. The
// factor is real, so the phases of the output stay as they are; the level changes, which is why
// RunOnce balances the energy again afterwards.
void MatchInputSpectrum(TDeconvolutionWork& w, const TDeconvolutionDesign& d, std::int32_t i) {
  float* y = TraceOf(w.B, d, i);
  const float* x = TraceOf(w.A, d, i);
  std::fill(w.C1.begin(), w.C1.end(), 0.0f);
  std::fill(w.C2.begin(), w.C2.end(), 0.0f);
  for (std::int32_t s = 0; s < d.Ns; ++s) {
    Re(w.C1, s) = y[s];
    Re(w.C2, s) = x[s];
  }
  ComplexFFT(w.C1, d.Nfft, 1);
  ComplexFFT(w.C2, d.Nfft, 1);
  Re(w.C1, 0) = Im(w.C1, 0) = Re(w.C1, d.Nfft / 2) = Im(w.C1, d.Nfft / 2) = 0;
  for (std::int32_t k = 1; k < d.Nfft / 2; ++k) {
    const float m = std::hypot(Re(w.C2, k), Im(w.C2, k));
    SetMirrored(w.C1, d.Nfft, k, Re(w.C1, k) * m, Im(w.C1, k) * m);
  }
  ComplexFFT(w.C1, d.Nfft, -1);
  for (std::int32_t s = 0; s < d.Ns; ++s)
    y[s] = Re(w.C1, s);
}

// Scales y to the sum of squares of x: with 400 in x and 4 in y the factor is sqrt(100) = 10.
void BalanceTraceEnergy(TDeconvolutionWork& w, const TDeconvolutionDesign& d, std::int32_t i) {
  const float* x = TraceOf(w.A, d, i);
  float* y = TraceOf(w.B, d, i);
  double in = 0, out = 0;
  for (std::int32_t s = 0; s < d.Ns; ++s) {
    in += static_cast<double>(x[s]) * x[s];
    out += static_cast<double>(y[s]) * y[s];
  }
  // An all-zero output would divide by zero; with 1 instead the factor is finite and the trace
  // stays zero.
  if (!(out > 0)) out = 1;
  const float f = static_cast<float>(std::sqrt(in / out));
  for (std::int32_t s = 0; s < d.Ns; ++s)
    y[s] *= f;
}

// The progress point of the per-trace loop; true when Cancel ends it.
bool TraceLoopTick(std::int32_t i, const TDeconvolutionDesign& d, bool& stop, TStatusMemo& memo) {
  // Between the progress points nothing is done unless stop is already set, so a Cancel is noticed
  // at a multiple of 50 traces.
  if (i % kProgressInterval != 0 && !stop) return false;
  memo.ReplaceLastLine("processing trace no: " + std::to_string(i) + " of " + std::to_string(d.Traces) +
                       " traces");
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
  return stop;
}

void RunOnce(TDeconvolutionWork& w, const TDeconvolutionDesign& d, bool& stop, TStatusMemo& memo) {
  const bool designed = d.Kind >= kAnySignal && d.Kind <= kMinimumPhase;
  // One autocorrelation serves all traces, so the desired output is built once, before the first
  // DesignFilter rescales R. Otherwise both are rebuilt inside the loop from the window of the
  // trace at hand.
  if (d.MeanAutocorrelation) {
    MeanAutocorrelation(w, d);
    if (designed) BuildDesiredOutput(w, d);
  }
  for (std::int32_t i = 0; i < d.Traces; ++i) {
    // Needed with the mean autocorrelation too: MeanAutocorrelation leaves the window of the last
    // trace in X, while the cross-correlation may need that of trace i.
    FillWindow(w, d, i);
    if (!d.MeanAutocorrelation) {
      TraceAutocorrelation(w, d);
      if (designed) BuildDesiredOutput(w, d);
    }
    BuildCrossCorrelation(w, d);
    ApplyDeconvolutionFilter(w, d, DesignFilter(w, d), i);
    if (!d.MeanAutocorrelation && TraceLoopTick(i + 1, d, stop, memo)) break;
  }
  for (std::int32_t i = 0; i < d.Traces; ++i) {
    if (d.FilterSpectrum) {
      BalanceTraceEnergy(w, d, i);
      MatchInputSpectrum(w, d, i);
    }
    BalanceTraceEnergy(w, d, i);
  }
}

// "wrong input parameters - " and the last of the reasons that holds.
const char* ParameterFault(const TDeconvolutionDesign& d) {
  const char* reason = nullptr;
  if (d.Nf < 1 || d.Nc < 1 || d.First < 1 || d.Last > d.Ns || d.L < 0)
    reason = "correlationlength or filterlength too small";
  if (d.L >= d.Nf) reason = "lag must be smaller than filterlength";
  if (d.Nf > d.Nc) reason = "filterlength must be smaller than correlationlength";
  return reason;
}

// With start time 0, increment 0.5 and 1000 samples, a window of 50 to 100 gives First 101, Last
// 201 and Nc 100. A filter length of 20 gives Nf 40, a lag of 2 gives L 5, Nsum is 140 and Nfft
// 1024.
TDeconvolutionDesign DeriveDesign(const TTwoDStepArgs& args) {
  TDeconvolutionDesign d;
  const double dt = Header.TimeIncrement, t0 = Header.StartTime;
  d.Kind = args.Option1;
  d.FilterSpectrum = args.Option2 == 1;
  d.MeanAutocorrelation = args.Option3 == 1;
  d.Ns = Header.SamplesPerTrace;
  d.Traces = Header.TraceCount;
  // Sample counts of the times, in 64 bits and held far inside the 32-bit
  // range before anything is added: a time of 1e30 is no overflow but a
  // window beyond the trace, which the checks of the step then refuse.
  const auto samples = [](long double x) {
    return std::clamp<std::int64_t>(platform::Trunc(x), -(std::int64_t{1} << 30), std::int64_t{1} << 30);
  };
  // A start beyond the trace is not pulled back; since Last ends at Ns, Nc turns negative and
  // ParameterFault refuses the window.
  d.First = static_cast<std::int32_t>(std::max<std::int64_t>(samples((args.FilterValue1 - t0) / dt) + 1, 1));
  d.Last = static_cast<std::int32_t>(std::min<std::int64_t>(samples((args.FilterValue2 - t0) / dt) + 1, d.Ns));
  d.Nc = d.Last - d.First;
  d.Nf = static_cast<std::int32_t>(samples(args.FilterValue3 / dt));
  d.L = static_cast<std::int32_t>(samples(args.FilterValue4 / dt) + 1);
  if (d.L < 0) d.L = 1;
  d.Nsum = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{d.Nf} + d.Nc, d.Ns - 1));
  d.Nfft = NextPowerOfTwo(d.Ns);
  return d;
}

void Allocate(TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  const std::size_t cells = static_cast<std::size_t>(d.Traces) * static_cast<std::size_t>(d.Ns);
  w.A.assign(cells, 0.0f);
  w.B.assign(cells, 0.0f);
  // Covers the largest index of the real work arrays: the transform length, the correlation range,
  // and L + Nf, which the predictive right side reads from R. Nf must have its final value by now.
  const std::size_t n = static_cast<std::size_t>(std::max({d.Nfft, d.Nsum, d.L + d.Nf}) + 2);
  w.X.assign(n, 0.0f);
  w.R.assign(n, 0.0f);
  w.G.assign(n, 0.0f);
  w.D.assign(n, 0.0f);
  w.C1.assign(static_cast<std::size_t>(2 * d.Nfft + 2), 0.0f);
  w.C2.assign(w.C1.size(), 0.0f);
}

// The common way out once the files are open: both are closed, the scratch output is deleted and
// the output names are cleared, so that no name points to a result that was not made.
void AbandonOutput(TTwoDStepFiles& files) {
  files.Input.Close();
  files.Input.IOResult();
  files.Output.Close();
  files.Output.IOResult();
  platform::DeleteFile(files.OutputScratchName);
  TraceIo.OutputDataFileName.clear();
  Header.OutputParameterFileName.clear();
}

bool ReadProfileIntoArray(TTwoDStepFiles& files, TDeconvolutionWork& w, const TDeconvolutionDesign& d) {
  for (std::int32_t i = 0; i < d.Traces; ++i) {
    if (!ReadStepInputTrace(files, i + 1)) {
      TraceReadCutShort(Header.DataFileNames[1], i + 1);
      return false;
    }
    // TraceSamples counts from 1, the rows of A from 0.
    std::copy_n(TraceIo.TraceSamples.begin() + 1, d.Ns, TraceOf(w.A, d, i));
  }
  return true;
}

// The input records again for their headers, the samples from B.
void WriteProfileFromArray(TTwoDStepFiles& files, TDeconvolutionWork& w, const TDeconvolutionDesign& d,
                           bool& stop) {
  std::vector<float> out(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
  for (std::int32_t i = 0; i < d.Traces; ++i) {
    if (!ReadStepInputTrace(files, i + 1)) return;
    std::copy_n(TraceOf(w.B, d, i), d.Ns, out.begin() + 1);
    bool failed = false;
    WriteStepOutputTrace(files, out.data(), failed);
    if (failed) {
      stop = true;
      return;
    }
  }
}

} // namespace

// Grows the solution from order 1 to n, with G and H as the auxiliary vectors of the recursion.
// For r = {1, 0.5} and g = {1, 0} the diagonal is 1.01 and the order 1 solution 0.9901; the next
// order gives a[1] = 1.3115 and a[2] = -0.6493.
std::vector<float> SolveDeconvolutionSystem(const std::vector<float>& r, const std::vector<float>& g,
                                            std::int32_t Nf) {
  const std::int32_t n = Nf + 1;
  const auto u = [](std::int32_t k) { return static_cast<std::size_t>(k); };
  std::vector<float> T(u(2 * n), 0.0f), y(u(n + 1), 0.0f), a(u(n + 1), 0.0f);
  T[u(n)] = r[0] + kWhiteNoise;
  // T holds the matrix by diagonals: T[n] is the main one, T[n + k] and T[n - k] the k-th on
  // either side, so row i, column j is T[n + i - j].
  for (std::int32_t k = 1; k <= Nf; ++k)
    T[u(n + k)] = T[u(n - k)] = r[u(k)];
  for (std::int32_t k = 1; k <= n; ++k)
    y[u(k)] = g[u(k - 1)];
  for (std::int32_t m = 1; m <= 2 * n - 1; ++m)
    if (std::fabs(T[u(m)]) < kSmallestToeplitzValue)
      T[u(m)] = T[u(m)] >= 0 ? kSmallestToeplitzValue : -kSmallestToeplitzValue;
  if (T[u(n)] == 0) T[u(n)] = 1e-5f;
  a[1] = y[1] / T[u(n)];
  if (n == 1) return a;
  std::vector<long double> G(u(n + 1), 0), H(u(n + 1), 0);
  G[1] = static_cast<long double>(T[u(n - 1)]) / T[u(n)];
  H[1] = static_cast<long double>(T[u(n + 1)]) / T[u(n)];
  for (std::int32_t m = 1;; ++m) {
    const std::int32_t m1 = m + 1;
    long double sxn = -static_cast<long double>(y[u(m1)]), sd = -static_cast<long double>(T[u(n)]);
    for (std::int32_t j = 1; j <= m; ++j) {
      sxn += static_cast<long double>(T[u(n + m1 - j)]) * a[u(j)];
      sd += T[u(n + m1 - j)] * G[u(m - j + 1)];
    }
    // A zero divisor ends the recursion; the coefficients of the higher orders are still zero from
    // the allocation.
    if (sd == 0) break;
    a[u(m1)] = static_cast<float>(sxn / sd);
    // The new last coefficient disturbs the equations already solved, and this correction through
    // G restores them. It needs a[m1] first.
    for (std::int32_t j = 1; j <= m; ++j)
      a[u(j)] = static_cast<float>(a[u(j)] - a[u(m1)] * G[u(m - j + 1)]);
    // G and H serve only the next order, so their update is left out at the last one.
    if (m1 == n) break;
    long double sgn = -static_cast<long double>(T[u(n - m1)]), shn = -static_cast<long double>(T[u(n + m1)]);
    long double sgd = -static_cast<long double>(T[u(n)]);
    for (std::int32_t j = 1; j <= m; ++j) {
      sgn += T[u(n + j - m1)] * G[u(j)];
      shn += T[u(n + m1 - j)] * H[u(j)];
      sgd += T[u(n + j - m1)] * H[u(m - j + 1)];
    }
    if (sgd == 0) break;
    G[u(m1)] = sgn / sgd;
    H[u(m1)] = shn / sd;
    const long double pp = G[u(m1)], qq = H[u(m1)];
    std::int32_t k = m;
    // Works from both ends inward because an update needs the old values of both partners. For m =
    // 3 the pairs are (1, 3) and (2, 2); the middle one is written twice with the same value.
    for (std::int32_t j = 1; j <= (m + 1) / 2; ++j, --k) {
      const long double pt1 = G[u(j)], pt2 = G[u(k)], qt1 = H[u(j)], qt2 = H[u(k)];
      G[u(j)] = pt1 - pp * qt2;
      G[u(k)] = pt2 - pp * qt1;
      H[u(j)] = qt1 - qq * pt2;
      H[u(k)] = qt2 - qq * pt1;
    }
  }
  return a;
}

void DeconvolutionShaping(TTwoDStepArgs& args) {
  bool& stop = args.Cancel;
  if (RefuseOutputOverInput(stop)) return;
  if (!(Header.TimeIncrement > 0)) return;
  TDeconvolutionDesign d = DeriveDesign(args);
  args.Option4 = std::clamp(args.Option4, 1, kMaxRuns);
  SetOutputDriveNumber();
  TTwoDStepFiles files;
  const bool wasStopped = stop;
  if (!OpenStepFiles(files, stop)) {
    platform::ShowErrorOk("error during opening input files");
    TraceIo.OutputDataFileName.clear();
    Header.OutputParameterFileName.clear();
    return;
  }
  // Once the files are open, stop goes back to its value from before the call, so that only an
  // earlier stop is carried on.
  stop = wasStopped;
  if (const char* reason = ParameterFault(d)) {
    platform::ShowErrorOk(std::string("wrong input parameters - ") + reason);
    AbandonOutput(files);
    return;
  }
  // The entered length includes the lag: Nf = 40 and L = 5 leave 35. This has to follow
  // ParameterFault, which compares the full length, and precede Allocate.
  if (d.Kind == kPredictive) d.Nf -= d.L;
  // Input and output array at 4 bytes a sample: 1000 traces of 1000 samples need 8,000,000 bytes.
  // The product is formed in 64 bits because large profiles exceed 32.
  const std::uint64_t bytes =
      2ull * static_cast<std::uint64_t>(d.Traces) * static_cast<std::uint64_t>(d.Ns) * 4;
  if (!ConfirmMemoryNeed(bytes, stop)) {
    AbandonOutput(files);
    return;
  }
  TDeconvolutionWork w;
  try {
    Allocate(w, d);
  } catch (const std::bad_alloc&) {
    platform::ShowErrorOk("not enough memory for the profile of " + std::to_string(bytes / 1024) + " kbyte");
    stop = true;
    AbandonOutput(files);
    return;
  }
  if (!ReadProfileIntoArray(files, w, d)) {
    stop = true;
    AbandonOutput(files);
    return;
  }
  ProcessingStatus.ProgressBar1.SetMax(d.Traces);
  ProcessingStatus.ProgressBar1.SetPosition(0);
  ProcessingStatus.ProgressBar1.SetStep(1);
  for (std::int32_t run = 1; run <= args.Option4; ++run) {
    // The previous result becomes the input, so windows, autocorrelations and the energy reference
    // of this run are taken from it and not from the original profile.
    if (run >= 2) w.A = w.B;
    RunOnce(w, d, stop, args.Memo);
  }
  WriteProfileFromArray(files, w, d, stop);
  RecordAppliedStep(args);
  if (!CommitStepOutput(files)) stop = true;
}

void AddWholeProfileDeconvolutionRoutines(TTwoDRoutineTable& table) {
  table.Routines["DeconvolutionShaping"] = DeconvolutionShaping;
}
