// The gain routines of the trace-filter library that the profile display
// applies as display-only filters as well: automatic gain control, the
// stripe compensation of repeating antenna patterns, the per-sample gain
// curve interpolated from edit-value points, and the energy-decay curve of
// a whole profile. Traces and curves are 1-based sample buffers (element 0
// unused, up to 65000 samples; the filter buffers hold 65537).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Automatic gain control over a running window of windowLength (time units
// of the profile) samples: output[i] := input[i] x min(maxGain, scaling x
// largest window sum / window sum at i), 0 where that sum is 0; 16-bit
// profiles are rounded and limited to +-32000. A scaling of 0 becomes 1; a
// window under two samples copies the trace; nothing happens when the time
// increment is not positive. With normalize = 1 the result is scaled to a
// largest magnitude of maxNormalizeValue.
void ApplyAgcGain(std::span<const float> input, std::span<float> output, float windowLength,
                  std::int32_t normalize, float maxNormalizeValue, float maxGain, std::int32_t count,
                  float& scaling);

// ApplyAgcGain for up to kAgcLanes traces of n samples each (1-based
// buffers of at least n + 1 values), each trace given the bytes
// ApplyAgcGain gives it alone with the same settings; the scaling is
// read, not written (0 is taken as 1).
inline constexpr std::int32_t kAgcLanes = 8;
void ApplyAgcGainTraces(std::int32_t traces, const float* const* input, float* const* output, std::int32_t n,
                        float windowLength, std::int32_t normalize, float maxNormalizeValue, float maxGain,
                        float scaling);

// Stripe compensation of one trace with the current step's values: filter
// values 1..3 are the factors of antennas 2..4, filter value 4 the pattern
// (its sign chooses trace or sample direction), options 1..2 the sample
// range and 3..4 the trace range. Traces outside the range are copied.
void CompensateStripes(std::span<const float> input, std::span<float> output, std::int32_t traceNumber,
                       std::int32_t sampleCount);

// curve[j], j = 1..SamplesPerTrace, interpolated linearly between the
// EditValueCount points (positions[k - 1], values[k - 1]) of ascending
// positions, constant before the first and after the last point; without
// points every sample takes values[0]. With inDecibel the values are dB
// and turned into factors.
void InterpolateEditCurve(std::span<float> curve, const std::vector<std::int32_t>& positions,
                          const std::vector<float>& values, bool inDecibel);

// Rebuilds the edit-value table as the energy-decay gain of the profile in
// dataFileName (its header globals must describe it): one point per sample
// (every n-th sample beyond 32000), the sample number in
// EditValueTraceNumbers2 and scale x largest / own smoothed mean amplitude
// in EditValuePositions. The mean absolute amplitude per sample over all
// traces (dewowed first while the display dewow is on) is smoothed by a
// running median of 21 samples. A file that cannot be read whole leaves the
// table empty.
void ComputeEnergyDecayCurve(const std::string& dataFileName, float& scale);
