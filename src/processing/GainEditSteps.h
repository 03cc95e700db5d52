// The amplitude steps of the trace-editing dialog family: "AGC-Gain",
// "compensate stripes", "energy decay", "manual gain (y)", "remove header
// gain", "manual gain (x)", "trace normalize", "normalize profiles",
// "normalize 3D-file", "scaled windowgain(x)", "gain function",
// "div. compensation", "x-distance decay(db)" and "timedependent decon.".
// They run in the trace loop of the trace-editing dispatcher and write
// exactly one output trace per input trace, with the input trace's header.
// Several first compute a gain curve, a scale or per-ensemble values from the
// whole input file. The steps marked for the trace range copy a trace whose
// running number lies outside options 3..4 unchanged when option 8 is 1.
#pragma once
#include "processing/TraceEditDispatcher.h"

#include <string>
#include <vector>

// The smoothing window of the normalize steps: n = round(smoothRange /
// TimeIncrement) + 1 samples, limited to 1..2048, as offsets lo = -(n div 2)
// and hi = n div 2.
void NormalizeSmoothingWindow(float smoothRange, int& lo, int& hi);

// Per-ensemble levels of "scaled windowgain(x)" with "line parts":
// factors[e] (e = 0..65000) := target x (mean |amplitude| of ensemble e in
// the time window of filter values 1 and 2) / (the same mean of the whole
// file), so every line part keeps its level relative to the file while the
// file as a whole is scaled to the target. An ensemble without traces gets
// 0; a file whose mean is 0 gives every ensemble the target.
void ComputeEnsembleWindowFactors(const std::string& dataFile, float target, std::vector<float>& factors);

// Adds the rows of these steps to the dispatcher's step table.
void AddGainEditSteps(TTraceEditStepTable& table);
