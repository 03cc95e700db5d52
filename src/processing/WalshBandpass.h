// The band-pass of the Walsh (sequency) domain: a trace is transformed into
// Walsh coefficients, the coefficients outside a band are cleared with
// raised-cosine flanks, and the rest is transformed back. Suits blocky,
// step-like signals that a Fourier band-pass would ring on.
#pragma once
#include <cstdint>
#include <span>

struct TTraceFilterTable;

// output[1..count] := input[1..count] filtered to the coefficients
// lower..upper with flanks of lowerTaper and upperTaper coefficients. The
// transform covers positions 0..n-1 of output (n: the power of two of count,
// at least 256); output[0] is used as position 0 and left 0. output must
// hold 65537 values.
void WalshBandpassTrace(std::span<const float> input, std::span<float> output, std::int32_t count,
                        std::int32_t lower, std::int32_t upper, std::int32_t lowerTaper,
                        std::int32_t upperTaper);

// The row "walsh bandpass" (filter values 1..4: lower and upper coefficient,
// lower and upper taper length).
void AddWalshBandpassTraceFilter(TTraceFilterTable& table);
