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
