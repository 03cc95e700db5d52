// The named one-trace gain steps: the automatic gain control "AGC-Gain";
// the steps that multiply the trace by a per-sample gain curve the caller
// has put into the auxiliary buffer ("energy decay", "manual gain (y)",
// "remove header gaincurve"); "remove header gain", which undoes the gain
// points an instrument stored in the profile header; the window-scaled gain
// "scaled windowgain(x)" and the offset gain "x-distance decay(db)".
#pragma once

struct TTraceFilterTable;

// The rows "AGC-Gain", "energy decay", "manual gain (y)",
// "remove header gaincurve", "remove header gain", "scaled windowgain(x)"
// and "x-distance decay(db)".
void AddGainCurveTraceFilters(TTraceFilterTable& table);
