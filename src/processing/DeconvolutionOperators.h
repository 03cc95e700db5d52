// The Wiener-filter machinery of the one-trace filter library and the named
// steps built on it: "deconvolution" (spiking deconvolution with a
// prediction-error operator designed in a time window of each trace),
// "autocorrelation", "crosscorrelation" with a reference trace, and
// "shaping" (a least-squares filter that turns an input wavelet into a
// desired wavelet at the lag of least error). The shaping filter is designed
// once per run before the trace loop (DesignShapingFilterForStep) and
// applied to every trace by the named filter.
//
// Design routines work on double arrays used from index 1 (element 0 unused);
// the per-trace routines on the single-precision filter buffers.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

struct TTraceFilterTable;
struct TTraceLoopStepTable;

// The wavelets of "shaping" and the filter designed from them. The filter
// dialog (or the sequence step inputs) loads the two wavelets from the first
// trace of chosen data files, already at the profile's time increment.
struct TShapingGlobals {
  std::vector<double> InputWaveletSamples;   // B
  std::int32_t InputWaveletLength = 0;       // LB
  std::vector<double> DesiredWaveletSamples; // D
  std::int32_t DesiredWaveletLength = 0;     // LD
  // The designed filter A and its length LA; LC = LA + LB - 1 values of the
  // actual output A * B.
  std::vector<double> ShapingFilterSamples;
  std::int32_t ShapingFilterLength = 0;
  std::int32_t ShapingOutputLength = 0;
  // The actual output of the design, then the convolution of each trace.
  std::vector<double> ShapingOutputSamples;
  // The normalised error per trial lag, then the copy of each trace.
  std::vector<double> ShapingErrorSamples;
  // Autocorrelation, cross-correlation and operator of the design (3 LA).
  std::vector<double> ShapingWorkSamples;
  std::int32_t ShapingLagCount = 0;
  std::int32_t ShapingBestLag = 0;
};

inline TShapingGlobals Shaping;

// ---- double-array helpers (1-based) ----------------------------------------
void ZeroDoubleArray(std::span<double> a, std::int32_t count);
// result := sum of a[offsetA + i] * b[offsetB + i], i = 1..count.
void DotProduct(std::span<const double> a, std::span<const double> b, double& result, std::int32_t offsetB,
                std::int32_t offsetA, std::int32_t count);
// target[targetOffset + i] := source[sourceOffset + i], i = 1..count.
void MoveDoubleArray(std::int32_t count, std::span<const double> source, std::span<double> target,
                     std::int32_t targetOffset, std::int32_t sourceOffset);
// result[l + 1] := sum over the overlap min(lengthA - l, lengthB) of
// a[l + i] * b[i], l = 0..lags - 1 (the autocorrelation when a = b).
void CrossCorrelateLags(std::span<const double> a, std::span<const double> b, std::span<double> result,
                        std::int32_t lags, std::int32_t lengthB, std::int32_t lengthA);
// result[1..count + n - 1] := a (n values) convolved with b (count values).
void ConvolveDoubleArrays(std::span<const double> a, std::span<const double> b, std::span<double> result,
                          std::int32_t count, std::int32_t n);

// ---- Toeplitz solutions ------------------------------------------------------
// Solves sum_j r[|i - j| + 1] f[j] = g[i], i = 1..n, by Levinson's
// recursion; a receives the prediction-error operator (a[1] = 1). With
// r[1] = 0 nothing else is computed; a singular leading minor ends the
// recursion with the lower-order solution.
void LevinsonRecursion(std::int32_t n, std::span<const double> r, std::span<const double> g,
                       std::span<double> a, std::span<double> f);
// f solves the system for the previous right-hand side; afterwards it solves
// the one shifted down by one lag with the new first value g[1] (g[2..n] are
// the previous g[1..n-1]), in O(n) from the operator a of the same order.
// No change when the prediction-error power of a is 0.
void UpdateShiftedSolution(std::int32_t n, std::span<const double> g, std::span<double> f,
                           std::span<const double> r, std::span<const double> a);
// The smallest of values[1..count] and its index (the first on ties).
void FindMinimumIndex(std::int32_t count, std::span<const double> values, double& minimum,
                      std::int32_t& index);

// ---- shaping filters ---------------------------------------------------------
// The least-squares filter A (LA values) that turns B (LB) into the trial
// output desired (desiredLength values); space holds 3 LA values
// (autocorrelation, cross-correlation, operator), actual receives A * B
// (LA + LB - 1 values). Returns the normalised error (0 for a desired
// output without energy).
double DesignShapingFilter(std::span<const double> B, std::span<const double> desired, std::span<double> A,
                           std::int32_t LA, std::int32_t LB, std::int32_t desiredLength,
                           std::span<double> space, std::span<double> actual);
// The optimum-lag shaping filter: every lag of D against the actual output
// is tried (lagCount = LA + LB + LD - 2 lags, errors[1..lagCount]); A is
// the filter of the lag of least error (bestLag, the first on ties), actual
// its output (LC = LA + LB - 1 values).
void LevinsonSolve(std::span<const double> B, std::span<const double> D, std::span<double> A,
                   std::int32_t& lagCount, std::int32_t& bestLag, std::int32_t& LC, std::int32_t LA,
                   std::int32_t LD, std::int32_t LB, std::span<double> space, std::span<double> errors,
                   std::span<double> actual);
// The filter of the current "shaping" step: length trunc(filter value 1 /
// TimeIncrement) + 1 samples, designed from the wavelets of Shaping. False
// (and no filter) when a wavelet is missing or the time increment is not
// positive.
bool DesignShapingFilterForStep();

// ---- per-trace routines --------------------------------------------------------
// result[1..S] := the autocorrelation of window[1..S] normalised to its
// zero lag. Windows of at most 512 samples (directFlag false) go through
// the FFT, which removes the window's mean; longer ones (directFlag is set)
// are summed directly, only for the first `lags` lags when lags >= 0 (a
// caller that needs no more saves the work of the others).
void NormalizedAutocorrelation(std::span<const float> window, std::span<float> result, bool& directFlag,
                               std::int32_t S, std::int32_t lags = -1);
// The prediction-error operator op[1..V] (op[1] = 1) of the normalised
// autocorrelation rho (rho[1] = 1), single precision. A prediction-error
// power that falls to 0 ends the recursion with the lower order.
void PredictionErrorOperator(std::span<const float> rho, std::span<float> op, std::int32_t V);
// y[i] := sum over k = 1..L of r[k] x[i + k - s] / (sqrt(j) norm), s = 0
// causal, else L div 2; only indices 1..SamplesPerTrace are used, j counts
// them. y[i] = 0 where sqrt(j) norm is not positive. L is limited to
// SamplesPerTrace.
void ConvolveTraceWithOperator(std::span<const float> r, std::span<const float> x, std::span<float> y,
                               bool causal, float norm, std::int32_t& L);
// The causal correlation of ConvolveTraceWithOperator computed in the
// frequency domain (zero-padded, so it does not wrap), with the same scaling.
void CorrelateTraceInFrequencyDomain(std::span<const float> r, std::span<const float> x, std::span<float> y,
                                     float norm, std::int32_t& L);

// The rows "deconvolution", "autocorrelation", "crosscorrelation" and
// "shaping".
void AddDeconvolutionTraceFilters(TTraceFilterTable& table);
// The loop work of "crosscorrelation" (reference trace, per ensemble with
// option 3) and "shaping" (the filter design).
void AddDeconvolutionLoopSteps(TTraceLoopStepTable& table);
