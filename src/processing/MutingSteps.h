// The trace-editing steps that set parts of every trace to zero with a
// smooth cosine-squared edge: "muting" follows a time curve picked along the
// profile (the edit-value table, trace and time), "surgical muting" follows
// one or two straight trajectories t = d / v of the shot-receiver distance
// of each trace. One output trace is written per input trace.
#pragma once
#include "processing/TraceEditDispatcher.h"

#include <cstdint>

// The taper factor at k samples inside a muted zone of taper length w:
// cos(pi/2 x k/w) squared, 1 at the edge and 0 at k = w (0 for w = 0).
double MuteTaperFactor(std::int32_t k, std::int32_t w);

// The zone of one curve: samples n - W < s < n (above) or n < s < n + W
// (below) are muted, the w samples next to the curve tapered; everything
// else is kept. x and out are indexed from 1, count samples.
void MuteAbove(const float* x, float* out, std::int32_t count, std::int32_t n, std::int32_t w,
               std::int32_t W);
void MuteBelow(const float* x, float* out, std::int32_t count, std::int32_t n, std::int32_t w,
               std::int32_t W);

// The trace-range restriction of the amplitude steps: with option 8 = 1 a
// trace whose running number lies outside options 3 .. 4 is left unchanged.
bool OutsideStepTraceRange(std::int32_t runningTrace);

// Adds the rows of these steps to the dispatcher's step table.
void AddMutingSteps(TTraceEditStepTable& table);
