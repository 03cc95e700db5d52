// Sliding-window routines of the one-trace filter library. Traces are
// 1-based sample buffers (element 0 unused) in which positions 1..65000 are
// valid; a window is given by two offsets relative to the output sample.
#pragma once
#include <span>

// output[i] := mean of input[i + k], k = lo..hi, over the positions that lie
// within 1..65000 (and inside the input buffer), for i = 1..SamplesPerTrace;
// where no position counts, output[i] := input[i]. Samples beyond the
// output buffer are not written. Input and output may be the same buffer.
void MovingAverageTrace(std::span<const float> input, std::span<float> output, int lo, int hi);

// Subtracts the running mean ("dewow"): output[i] := input[i] minus the mean
// of input[i + lo .. i + hi] restricted to 1..count (0 when no position
// counts), for i = 1..count. The sum runs in single precision, kept by
// adding the entering and removing the leaving sample. Input and output may
// be the same buffer. Positions beyond either buffer are not used.
void SubtractRunningMeanTrace(std::span<const float> input, std::span<float> output, int count, int hi,
                              int lo);
// A median filter applied only where the trace jumps: for i = 1..count,
// output[i] := input[i] where |input[i] - input[i - 1]| (for i = 1 the jump
// from sample 1 to 2) is below threshold, else the median of
// input[i + lo .. i + hi] (positions below 1 take input[1], above 65000
// input[count], and count + 1..65000 what the buffer holds). Nothing for
// count <= 0; a threshold of 0 filters every sample.
void ThresholdMedianFilterTrace(std::span<const float> input, std::span<float> output, int& count,
                                float threshold, int hi, int lo);
// Ascending in place over values[1..n] (a Shell sort whose passes use the
// gaps n div 2, n div 4, ... down to floor(log2 n) passes).
void ShellSortFloats(std::span<float> values, int n);
