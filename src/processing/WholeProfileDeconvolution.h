// "deconvolution/shap.": a least-squares (Wiener) filter designed for every
// trace, or one from the mean autocorrelation of all traces, and convolved
// with the whole trace. The desired output is a spike at zero lag or at the
// lag, a chosen wavelet, a zero- or minimum-phase wavelet from the data's
// own spectrum, or the prediction of predictive deconvolution. The whole
// profile is held in memory (input and output); runs repeat the design and
// filtering on the result.
#pragma once
#include "processing/RoutineTable.h"

#include <cstdint>
#include <vector>

// Kinds of desired output (option 1).
enum TDeconvolutionKind : std::int32_t {
  kZeroLagSpike = 1,
  kSpiking = 2,
  kAnySignal = 3,
  kZeroPhase = 4,
  kMinimumPhase = 5,
  kPredictive = 6,
};

// The filter a[1..Nf+1] of the normal equations with autocorrelation
// r[0..Nf] (white noise 0.01 added to the zero lag) and right side
// g[0..Nf], by Levinson's recursion for a general Toeplitz matrix; a
// singular leading minor leaves the lower-order solution.
std::vector<float> SolveDeconvolutionSystem(const std::vector<float>& r, const std::vector<float>& g,
                                            std::int32_t Nf);

// The step routine (standard arguments): option 1 the kind, option 2
// "filter spectrum", option 3 "mean autocorr.", option 4 the runs (1..99,
// written back); filter values: design window start and end, filter
// length, lag.
void DeconvolutionShaping(TTwoDStepArgs& args);

void AddWholeProfileDeconvolutionRoutines(TTwoDRoutineTable& table);
