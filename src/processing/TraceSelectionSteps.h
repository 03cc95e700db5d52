// The trace-editing steps that change which traces the output holds, or
// alter whole traces chosen by trace number: "remove", "remove range",
// "extract", "interpolate", "duplicate", "insert zero traces", "set to
// zero", "reverse polarity", "swap 2 timeblocks", "move", "remove zero
// traces", "remove idle traces", "fix profile length" and "YFlipProfile".
// They run in the trace loop of the trace-editing dispatcher; most are
// driven by the edit-value table, read as trace ranges (first trace, last
// trace) or as single traces with a value.
#pragma once
#include "processing/TraceEditDispatcher.h"

// Adds the rows of these steps to the dispatcher's step table.
void AddTraceSelectionSteps(TTraceEditStepTable& table);
