// What the one-trace steps of this library need from the filter
// dispatcher's trace loop: values taken from the whole input before the
// first trace (the jump threshold of "medianfilter", the largest amplitude
// "add random noise" scales its noise to), the output grid of the steps that
// change it ("time cut", "move starttime"), and the background trace of
// "background removal", built once, per ensemble, or from a distance range.
#pragma once

struct TTraceLoopStepTable;

void AddTraceFilterLoopSteps(TTraceLoopStepTable& table);
