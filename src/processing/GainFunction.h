// The parametric gains of the one-trace filter library: the "gain function"
// (an exponential and a linear term in time, started at a chosen time and
// limited to a maximum gain) with the estimate of the dominant frequency it
// scales its linear term with, and the divergence compensation
// "div. compensation" (times t or sqrt(t)). The automatic gain control, the
// stripe compensation and the edit-value curves are in DisplayFilters.h.
// Traces are 1-based sample buffers (element 0 unused).
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct TTraceFilterTable;

// The exponential factor k and the frequency factor ff of the gain function
// for the header's time unit: ns/ps k = 0.0115074795, ms/us k = 0.1150748,
// with ff = NominalFrequency / 1000, or, without a nominal frequency, the
// estimate from the trace's largest lobe / 1000 (the lobe around the first
// largest sample, zero crossing to zero crossing, taken as the period); other
// units k = 0.001 and ff = 1. With showMessage the estimate is shown as
// "calculated frequency: " + the frequency in 9 places + " MHZ" or " HZ".
// output is not written.
void EstimateDominantFrequency(std::span<const float> trace, std::span<float> output, float& k,
                               bool showMessage, float& ff);

// The text of the estimate: the frequency right-aligned in 9 places without
// decimals and the unit (" MHZ" for ns and ps data, otherwise " HZ").
std::string DominantFrequencyText(float frequency);

// Filter values of the current step: FV1 start time, FV2 linear gain, FV3
// exponent, FV4 maximum gain. Samples up to the start time are copied; after
// it, with t the time since the start, g = exp(min(k FV3 t, 30)) (1 + ff FV2
// t), at most FV4, over samples 1..SavedSamples.
void ApplyGainFunction(std::span<const float> input, std::span<float> output, float ff, float k);

// output[i] := scaling x t x input[i] (mode 0) or scaling x sqrt(t) x
// input[i] (any other mode), t = TimeIncrement x i (not relative to the start
// time), for i = 1..SamplesPerTrace.
void CompensateDivergence(std::span<const float> input, std::span<float> output, float scaling,
                          std::int32_t mode);

// The rows "gain function" and "div. compensation".
void AddGainFunctionTraceFilters(TTraceFilterTable& table);
