// The small list operations on a processing flow (a profile's history or a
// flow of the sequence window): counting the used steps, clearing, appending
// the step a routine has just applied, and dropping the offset corrections.
#pragma once
#include "model/ProcessingStep.h"

#include <cstdint>

// The step name the import and the geometry operations give an offset
// correction; such steps are removed before a flow is replayed.
inline constexpr const char* kOffsetCorrectionStepName = "correct for offset";

// count := the used entries before the first unused one (at most 40).
void CountProcessingFlowSteps(const TProcessingFlow& flow, std::int32_t& count);
std::int32_t CountProcessingFlowSteps(const TProcessingFlow& flow);

// Every entry: empty name, options, dialog code, filter values and shown
// flags 0.
void ClearProcessingFlow(TProcessingFlow& flow);
void ClearProcessingFlowEntry(TProcessingStepRecord& entry);

// Appends a copy of step (name, options 1..9, filter values and shown flags)
// after the last used entry; its dialog code is the current StepDialogCode.
// A step with an empty name is not appended. When entry 40 is used the new
// step replaces it.
void AppendProcessingFlowStep(const TProcessingStepRecord& step, TProcessingFlow& flow);

// Removes every entry named "correct for offset"; the entries behind it move
// up and the name of entry 40 is emptied.
void RemoveOffsetCorrectionSteps(TProcessingFlow& flow);
