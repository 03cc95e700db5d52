// The named one-trace steps over a running window or a fixed time window:
// "meanfilter", "medianfilter" (filtered only where the trace jumps),
// "subtract-mean(dewow)" and "subtract-DC-shift". The window of the first
// three comes from the prelude of ApplyNamedTraceFilter (filter value 1 as
// samples, or as a time for the dewow); all four obey the trace-range rule.
#pragma once
#include <cstdint>
#include <span>

struct TTraceFilterTable;

// output[i] := mean of input[i + lo .. i + hi] over the positions within
// 1..count (a running sum; 0 where no position counts), i = 1..count.
void MeanFilterTrace(std::span<const float> input, std::span<float> output, std::int32_t count,
                     std::int32_t lo, std::int32_t hi);

// The rows "meanfilter", "medianfilter", "subtract-mean(dewow)" and
// "subtract-DC-shift".
void AddRunningWindowTraceFilters(TTraceFilterTable& table);
