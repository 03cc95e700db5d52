// The step "spectral whitening": both of its methods flatten the amplitude
// spectrum of a trace between a start and an end frequency and scale the
// result.
//  - "norm frequ.bands" (option 5 = 1) splits the band into ten sub-bands
//    and brings each one, with a gain that varies along the trace, to the
//    level of the first; the parts below and above the band pass unchanged,
//    and the sum follows the running envelope of the input.
//  - "add derivatives" (any other option 5) adds the band-limited trace,
//    its three-point average and its second, fourth and sixth derivatives,
//    each scaled to the level of the band-limited trace. The second
//    derivative multiplies the spectrum by -omega^2, so the alternating
//    signs add every term with positive weight and lift the high end.
//
// Traces are 1-based sample buffers of at least n + 1 values; n is the
// transform length (a power of two, at least the sample count
// SamplesPerTrace). Frequencies belong to the profile's time unit (MHz for
// ns data); the band-passes take the time step as TimeIncrement x 1000.
#pragma once
#include <cstdint>
#include <span>

struct TTraceFilterTable;

// Mode of RunningMedianEnvelope.
enum TMedianEnvelopeMode : std::int32_t {
  kMedianEnvelope = 0, // output := running median / reference
  kMedianGain = 1,     // output := reference / running median
};

// The running median of |input| over 21 samples (positions below 1 take
// sample 1, above count sample count), for samples 1..count. With reset the
// reference becomes the largest running median first. Mode 1 (gain):
// reference / median where the median is positive, else 1. Mode 0
// (envelope): median / reference, a reference of 0 counting as 1.
void RunningMedianEnvelope(std::span<const float> input, std::span<float> output, std::int32_t count,
                           float& reference, bool reset, std::int32_t mode);

// "norm frequ.bands": output[1..SamplesPerTrace] := the whitened input,
// multiplied by scale; output samples above SamplesPerTrace up to n are 0.
// False (output untouched) when n is no valid transform length.
bool WhitenByBands(std::span<const float> input, std::span<float> output, std::int32_t n, float scale,
                   float nyquist, float endFrequency, float startFrequency, float dt1000);

// "add derivatives": output[1..n] := the whitened input times scale.
bool WhitenByDerivatives(std::span<const float> input, std::span<float> output, std::int32_t n, float scale,
                         float nyquist, float endFrequency, float startFrequency, float dt1000);

// The row "spectral whitening": filter value 1 start, 2 end frequency, 3 the
// scaling value, option 5 the method.
void AddSpectralWhiteningTraceFilter(TTraceFilterTable& table);
