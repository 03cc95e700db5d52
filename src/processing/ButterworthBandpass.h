// The recursive Butterworth band-pass of the steps "bandpassbutterworth"
// (fixed corners) and "filter/timedependent" (corners moving linearly along
// the trace): the band-pass transform of a 10th-order Butterworth low-pass,
// as a cascade of five fourth-order sections designed by the bilinear
// transform with pre-warped corners. The trace is filtered forwards and then
// backwards, so the result has no phase shift and the squared magnitude
// response of the cascade.
//
// Time step dt = TimeIncrement x 0.001 (us for ns data); the corners are in
// the frequency unit of the profile (MHz for ns data). Sample buffers are
// 1-based (element 0 unused).
#pragma once
#include <array>
#include <cstdint>
#include <span>

struct TTraceFilterTable;

inline constexpr std::int32_t kButterworthSections = 5;
// Zero samples run through the filter after the trace, so that the backward
// pass starts from the decayed ringing of the forward one.
inline constexpr std::int32_t kButterworthRunOut = 50;

// Filter state of a run: the coefficients of sections 1..5 (index 0 unused),
// kept from the first trace of a profile for the following ones, and the
// history, row 1 the last five input values and row k + 1 the last five
// outputs of section k (rows 1..6, element [row][0] the newest value).
struct TButterworthState {
  std::array<double, kButterworthSections + 1> Gain{};
  std::array<double, kButterworthSections + 1> B1{};
  std::array<double, kButterworthSections + 1> B2{};
  std::array<double, kButterworthSections + 1> B3{};
  std::array<double, kButterworthSections + 1> B4{};
  std::array<std::array<double, 5>, kButterworthSections + 2> History{};
  // What the fixed-corner coefficients were designed for: a trace that asks
  // for other corners or another time step gets its own design even when
  // the caller's first-trace flag is not set.
  bool Designed = false;
  double DesignedDt = 0;
  double DesignedUpper = 0;
  double DesignedLower = 0;
};

// Each thread that filters traces keeps its own.
inline thread_local TButterworthState ButterworthState;

// Designs count sections (indices 1..count of the coefficient arrays) for
// the pass band fLower..fUpper: negative corners become 0, an upper corner
// below the lower one is raised to it (zero gain), corners at or above the
// Nyquist frequency are used as just below it.
void DesignButterworthSections(std::int32_t count, std::span<double> gain, std::span<double> b1,
                               std::span<double> b4, std::span<double> b3, std::span<double> b2, double dt,
                               double fUpper, double fLower);

// Filters input[1..N] into output[1..N] (forward pass, then backward pass
// over the trace and a run-out of 50 zero samples, or up to sample 65000 for
// long traces; the run-out samples are written too). f1 lower and f2 upper
// corner; with timeDependent these hold at the first sample and f3 (lower)
// and f4 (upper) at the last, and the sections are redesigned at every
// sample. The input is overwritten by the forward pass; firstTrace is
// cleared. Nothing is done for N <= 0.
void ButterworthBandpassTrace(std::span<float> input, std::span<float> output, std::int32_t N,
                              bool timeDependent, bool& firstTrace, double dt, double f4, double f3,
                              double f2, double f1);

// The fixed-corner filter of ButterworthBandpassTrace for up to
// kButterworthLanes traces of N samples at once, with the same arithmetic in
// the same order for each, so that every trace gets the bytes it gets alone:
// the traces of a profile are independent, and filtering them side by side
// keeps the floating-point units busy where one trace's recursion would wait
// on itself. forward[k] receives the forward pass (what the single-trace
// filter leaves in its input; it may be input[k]) and output[k] the result,
// each over 1..min(stored, N + run-out), the run-out that of
// ButterworthRunOutOf; input[k] is read over 1..N.
// 1 <= traces <= kButterworthLanes, 0 < N <= kMaxSamples.
inline constexpr std::int32_t kButterworthLanes = 4;
std::int64_t ButterworthRunOutOf(std::int32_t N);
void ButterworthBandpassTraces(std::int32_t traces, const float* const* input, float* const* forward,
                               float* const* output, std::int32_t N, std::int64_t stored, double dt,
                               double fUpper, double fLower);

// The rows "bandpassbutterworth" (filter values 1 and 2 the lower and upper
// corner) and "filter/timedependent" (values 1 and 2 at the first sample,
// 3 and 4 at the last). Traces outside the trace range are not filtered.
void AddButterworthTraceFilters(TTraceFilterTable& table);
