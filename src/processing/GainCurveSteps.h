// The named one-trace gain steps: the automatic gain control "AGC-Gain";
// the steps that multiply the trace by a per-sample gain curve the caller
// has put into the auxiliary buffer ("energy decay", "manual gain (y)",
// "remove header gaincurve"); "remove header gain", which undoes the gain
// points an instrument stored in the profile header; the window-scaled gain
// "scaled windowgain(x)" and the offset gain "x-distance decay(db)".
#pragma once
#include <cstdint>

struct TTraceFilterTable;

// The rows "AGC-Gain", "energy decay", "manual gain (y)",
// "remove header gaincurve", "remove header gain", "scaled windowgain(x)"
// and "x-distance decay(db)".
void AddGainCurveTraceFilters(TTraceFilterTable& table);

// "AGC-Gain" with the current step's values for up to kAgcLanes traces of n
// samples side by side, each with the bytes the row gives it alone. The
// scaling is read, not written: the run's first trace, gained alone, has
// made a scaling of 0 a 1.
void AgcGainStepTraces(std::int32_t traces, const float* const* input, float* const* output, std::int32_t n);
