// The named one-trace steps that move samples along the time axis: the
// normal-moveout correction of one trace ("dynamic correction"), cutting or
// extending the time range ("time cut"), shifting the trace to a new start
// ("move starttime") and removing the stretch of a jittering trigger
// ("remove jitter"). The steps that change the output grid write
// SamplesPerTrace and StartTime themselves; the trace loop sets the same
// grid before it opens the output (PrepareTimeAxisOutputGrid).
#pragma once
#include <cstdint>
#include <span>

struct TTraceFilterTable;

// Moves every input sample e (time t) to the zero-offset time
// t0 = sqrt(t^2 - (k x distance / velocity)^2), filling the output samples
// between the previous and the new position with it; filter value 1 is the
// source-receiver distance, filter value 2 the velocity in the display unit.
// output[1..count] is cleared first; nothing more without a time increment.
void DynamicCorrectionTrace(std::span<const float> input, std::span<float> output, std::int32_t count);

// SamplesPerTrace := round(filter value 1 / TimeIncrement) + 1 within
// 1..65000; the samples beyond the input's count are 0, or the last sample
// repeated when round(filter value 2) is not 0.
void TimeCutTrace(std::span<const float> input, std::span<float> output, std::int32_t count);

// The output grid of "time cut" and "move starttime" for an input of
// inputSamples samples, written into the header globals; other steps are
// left alone.
void PrepareTimeAxisOutputGrid(std::int32_t inputSamples);

// Output samples appended in order from the input: inside the jitter window
// (filter value 1 start, filter value 2 length, times from 0) its first
// quarter is stretched to twice its length and the rest thinned to every
// second sample; at most count samples are written (the trace keeps its
// length).
void RemoveJitterTrace(std::span<const float> input, std::span<float> output, std::int32_t count);

// The rows "dynamic correction", "time cut", "move starttime" and
// "remove jitter".
void AddTimeAxisTraceFilters(TTraceFilterTable& table);
