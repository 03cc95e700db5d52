// The trace-editing steps that combine the input profile with a second
// profile (SecondDataFileName): "replace" takes the traces of the marked
// ranges from the second profile, "insert profile" inserts all traces of
// the second profile at one position, "mix profile" combines both trace by
// trace and sample by sample (add, subtract, multiply, divide, overlay).
// The second profile is checked and opened before the input; its traces are
// read in step with the input, each with its own sample count and format.
#pragma once
#include "processing/TraceEditDispatcher.h"

#include <cstdint>

// Reads trace `trace` (1-based) of the open second profile into samples
// (1..its sample count) and TraceHeader; the header globals describe the
// first profile again afterwards. False when it cannot be read (reported).
bool ReadSecondProfileTrace(TraceEditRunState& state, std::int32_t trace, float* samples);

// Adds the rows of these steps to the dispatcher's step table.
void AddSecondProfileSteps(TTraceEditStepTable& table);
