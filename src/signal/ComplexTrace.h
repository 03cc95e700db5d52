// The complex trace x + i·h of a real trace x (h its quadrature trace) and
// the instantaneous frequency taken from it, shared by the trace-filter
// library and the automatic picking so that both give the same numbers.
// Buffers are 1-based: x[1..n], n a power of two.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// h[1..n] := the quadrature trace of x[1..n] (every frequency turned by 90
// degrees, the mean and the Nyquist value dropped); h is resized to n + 1.
void QuadratureTraceInto(std::span<const float> x, std::vector<float>& h, std::int32_t n);

// out[i] (i = 2..n-1) := |the instantaneous frequency| of z = x + i·h at
// sample i: the phase advance of z over its two neighbouring steps,
// arg(z[i]·conj(z[i-1])) + arg(z[i+1]·conj(z[i])), divided by 2·2π·dt.
// Exact for a constant frequency and for a linear sweep (no difference
// quotient that under-reads at high frequencies), valid up to the Nyquist
// frequency. out[1] = out[n] = 0; 0 where z[i] is 0. dt1000 is the sample
// interval × 1000: with it in ps the result is in MHz (Hz for ms data).
void InstantaneousFrequencyOfComplexTrace(std::span<const float> x, std::span<const float> h,
                                          std::span<float> out, std::int32_t n, float dt1000);
