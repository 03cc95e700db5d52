// "timedependent decon.": compensation of an attenuation that grows with
// travel time, exp(-(alpha + pi f / (v Q)) v t). Every output sample gets its
// own inverse filter whose amplitude spectrum undoes the damping of its time
// up to the frequency where the damping reaches the noise level (never above
// the upper cutoff), shaped by a spectral window and made minimum phase
// unless zero phase is asked for. The trace is convolved with these
// operators and scaled back to its own peak amplitude.
//
// Units: time increments in ns (ns, ps data) or s (ms, us data), frequencies
// in GHz or Hz accordingly; the velocity and the static factor (1/distance
// unit) are taken as entered. Spectra are interleaved complex arrays of P
// values used from index 1 (the layout of ComplexFFT); bin j is complex
// value j + 1, frequency j df.
#pragma once
#include <cstdint>
#include <span>

struct TTraceFilterTable;
struct TTraceLoopStepTable;

// Spectral windows of option 4.
enum TInverseQWindow : std::int32_t {
  kInverseQWindowCos = 0,        // "cos"
  kInverseQWindowSqrtCos = 1,    // "sqrt(cos)"
  kInverseQWindowCosPlateau = 2, // "cos-plateau"
};

// The longest trace the step takes: an operator of P points is built for
// every sample, so the work grows with N x P.
inline constexpr std::int64_t kInverseQMaxWork = std::int64_t{1} << 27;

// The values of one run, in base units.
struct TInverseQParameters {
  double Dt = 0;           // time increment
  double FMax = 0;         // upper cutoff frequency
  double Velocity = 0;     // v
  double StaticFactor = 0; // alpha
  double Quality = 0;      // Q
  double Noise = 0;        // epsilon = option 1 x 1e-6
  std::int32_t Window = kInverseQWindowCos;
  bool ZeroPhase = false;
  bool Limit = false; // "limit to 1 per.": operators a quarter as long
};

// The current step's parameters (filter values 1..4, options 1..4) with the
// header's units.
TInverseQParameters CurrentInverseQParameters();
// False when the velocity, the quality factor, the upper cutoff or the time
// increment is not positive.
bool InverseQParametersValid(const TInverseQParameters& p);

// P: N or the next power of two, doubled when below round(1.2 N); df =
// 1 / (P dt); K = round(fMax / df) + 1, at most P/2 - 1.
void ChooseInverseQFftLength(std::int32_t N, double dt, double fMax, std::int32_t& P, std::int32_t& K,
                             double& df);
// The samples over which the whole band up to fMax stays above the noise
// level (epsilon <= 0 counts as 0.1), 1..N.
void InverseQWindowLength(std::int32_t& Wn, const TInverseQParameters& p, std::int32_t N);
// The band of output sample t beyond the window: the bin of the frequency
// whose damping at (t - 1) dt reaches epsilon (epsilon <= 0 becomes 1e-5
// here, in the caller's value); 1 below df, unchanged at exactly df, never
// above the bin of fMax nor P/2 - 1.
void InverseQCutoffBin(std::int32_t t, std::int32_t& K, std::int32_t P, double df,
                       const TInverseQParameters& p, double& epsilon);
// Clears the spectrum and sets bins 1..K and their mirrors to the window
// times the inverse damping of time (t - 1) dt (never above 1 / epsilon).
void InverseQAmplitudeSpectrum(std::span<float> spectrum, std::int32_t t, std::int32_t K, double df,
                               const TInverseQParameters& p, double epsilon, std::int32_t P);
// phase[j] (j = 0..P-1) := the minimum phase of the amplitudes in the real
// parts of spectrum (amplitudes below 1e-5 count as 1e-5), by the folded
// cepstrum.
void MinimumPhaseFromAmplitude(std::span<const float> spectrum, std::span<double> phase, std::int32_t P);
// Bins 1..K := A (cos phi, sin phi), their mirrors the conjugate.
void ApplyMinimumPhase(std::span<float> spectrum, std::span<const double> phase, std::int32_t K,
                       std::int32_t P);
// The operator of output sample t: op[k] (k = 1..P) the real part of sample
// k of the inverse transform, i.e. lag k - 1 (negative lags at the end).
// spectrum holds 2P + 1 values, phase P values.
void BuildInverseQOperator(std::span<float> op, std::span<float> spectrum, std::span<double> phase,
                           std::int32_t t, std::int32_t Wn, std::int32_t& K, double df,
                           const TInverseQParameters& p, double& epsilon, std::int32_t P);
// The operator length: round(8 P / K) lags (about eight periods of the
// cutoff), a quarter of it with limit, at least 3 and within the operator.
std::int32_t InverseQOperatorLength(std::int32_t K, std::int32_t P, bool limit, bool zeroPhase);
// output[1..N] := every sample convolved with its own operator (causal for
// minimum phase, symmetric over +-(L - 1) lags for zero phase), then scaled
// to the input's peak; scale := max|input| / max|output| (0 for a zero
// output).
void ApplyTimeVariantOperators(std::span<const float> input, std::span<float> output, std::int32_t N,
                               const TInverseQParameters& p, float& scale);

// The row "timedependent decon." and the check of its parameters before a
// run.
void AddInverseQTraceFilter(TTraceFilterTable& table);
void AddInverseQLoopSteps(TTraceLoopStepTable& table);
