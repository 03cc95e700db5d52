// The trace-editing steps that move samples in time along an edit curve or
// by one rule for every trace, and adjust the start time and the trace
// delays: "static correction", "correct picked phase" (along the line's
// pick file), "correct for 2 layers", "move starttime", "time cut",
// "dynamic correction" and the two max-phase corrections. A step whose
// output would hold no sample is refused before any file is created.
#pragma once
#include "processing/TraceEditDispatcher.h"

void AddTraceEditCorrectionSteps(TTraceEditStepTable& table);

inline constexpr const char* kPolaritiesDifferMessage =
    "the phase polarities for the automatically determined first onsets are different";

// The message of a correction that would leave no sample.
inline constexpr const char* kNoSamplesLeftMessage =
    "no samples left after the correction - step not applied";
