// Repair of amplitudes that hit the limits of the recording range, for the
// steps whose names begin with "declipping" ("declipping/max.value",
// "declipping/plateau", "declipping/threshold") and with "unwrapping".
// Declipping replaces each run of clipped samples by the cubic through the
// two good samples on either side; unwrapping undoes the wrap-around of
// integer data that overflowed. Both multiply the trace by a scaling factor
// at the end. Samples 1, 2, N - 1 and N are only scaled, never repaired
// (N = SamplesPerTrace): the cubic needs two samples on each side.
#pragma once
#include <cstdint>
#include <span>

struct TTraceFilterTable;
struct TTraceLoopStepTable;

// The polynomial through the n points (xs[k], ys[k]), k = 0..n-1, at x, by
// Neville's algorithm; errorEstimate is the last correction. With two equal
// xs it returns early: y holds the value of the nearest point plus the
// corrections made so far.
void PolynomialInterpolate(std::span<const double> xs, std::span<const double> ys, std::int32_t n,
                           double& errorEstimate, double& y, double x);

// Which runs count as clipped: runs of one repeated value at or beyond the
// threshold (the max.value and plateau variants), or runs of any values at
// or beyond it ("declipping/threshold").
enum class TClipRun { RepeatedValue, BeyondThreshold };

// output[1..N] := input with every clipped run (at least two samples of
// magnitude >= threshold, starting at sample 3 or later and ending by
// sample N - 2) replaced by the cubic through the two samples before and
// the two after it, then times scale. A run that reaches into sample 2 or
// N - 1 has no good samples on that side and is left as it is.
void DeclipTrace(std::span<const float> input, std::span<float> output, float scale, float threshold,
                 TClipRun runs = TClipRun::RepeatedValue);

// output[1..N] := input with every wrapped run lifted back by one wrapping
// period 2W (W = wrappingValue, e.g. 32768 for 16-bit data): a run starts
// at a jump of at least W between neighbouring samples and ends at the next
// such jump, whose sample keeps its value. A run after a positive sample is
// lifted by 2W, after a negative one lowered by 2W. A wrapping value <= 0
// unwraps nothing. Then times scale.
void UnwrapTrace(std::span<const float> input, std::span<float> output, float scale, float wrappingValue);

// The prefix rows "declipping" (filter value 1 scaling factor, 2 the
// threshold) and "unwrapping" (1 scaling factor, 2 the wrapping value).
void AddDeclipUnwrapTraceFilters(TTraceFilterTable& table);
// Their output in the filter dispatcher's loop ("declipping/max.value",
// "declipping/plateau", "declipping/threshold", "unwrapping"): a 16-bit
// input gives a float profile, which holds the repaired samples beyond the
// 16-bit range.
void AddDeclipUnwrapLoopSteps(TTraceLoopStepTable& table);
