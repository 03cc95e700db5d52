// The current processing step and the flows held in memory. The dialogs fill
// the current step, the sequence executor loads it from a flow entry before
// each step, and the dispatchers and step routines read it. One instance,
// `StepGlobals`; a test resets it with `StepGlobals = TStepGlobals{}`.
#pragma once
#include "model/ProcessingStep.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kMaxStepNameLength = 20;
inline constexpr int kMaxFlowSteps = 40;

struct TStepGlobals {
  // The current step. An empty name means that no step is chosen. The name
  // is a short string of at most 20 characters when it is stored.
  std::string StepName;
  std::int32_t StepOption1 = 0, StepOption2 = 0, StepOption3 = 0, StepOption4 = 0;
  std::int32_t StepOption5 = 0, StepOption6 = 0, StepOption7 = 0, StepOption8 = 0;
  float StepFilterValue1 = 0, StepFilterValue2 = 0, StepFilterValue3 = 0, StepFilterValue4 = 0;
  // Shown flags of filter values 1..4 at [0..3].
  std::array<bool, 4> StepFilterValueShown{};
  // 0 the filter/migration dialog, 10 the trace-editing dialog.
  std::int32_t StepDialogCode = 0;

  // Two-digit label 0..99 of the next output file; callers that run a flow
  // of their own may set other values for the time of their run.
  std::int32_t ProcessingLabel = 0;

  // The flow shown in the sequence window and run by the executor, its step
  // count (recounted when a run starts) and the auxiliary file of each step
  // (steps 1..40 at [0..39]; not part of the flow file).
  TProcessingFlow SequenceProcessingFlow{};
  std::int32_t ProcessingFlowStepCount = 0;
  std::array<std::string, kMaxFlowSteps> SequenceStepFiles{};
  // The step as a step routine applied it, appended to the output's history.
  TProcessingStepRecord AppliedProcessingStep{};

  // Options 1..8 by number (k outside 1..8 is a programming error).
  std::int32_t& StepOption(int k);
  std::int32_t StepOption(int k) const;
  float& StepFilterValue(int k);
  float StepFilterValue(int k) const;
};

inline TStepGlobals StepGlobals;

// The current step from a flow entry: options sign-extended from 16 bits,
// filter values bit for bit; option 9 is not copied.
void CopyStepRecordToCurrentStep(const TProcessingStepRecord& entry);
// A flow entry from the current step: the name cut to 20 characters, the
// options and dialog code cut to their low 16 bits; option 9 is left as it
// was. "move starttime" with option 1 = 0 stores its first shown flag as 0.
void CopyCurrentStepToRecord(TProcessingStepRecord& entry);

// The low 16 bits of an option as the record stores it.
inline std::int16_t StoredStepOption(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

// Flow files (*.PFL): exactly one 2440-byte flow, no header. Both show the
// system's error box and return false on failure; the flow in memory and
// the file on disk are then as they were.
bool SaveProcessingFlowFile(const std::string& fileName, const TProcessingFlow& flow);
bool LoadProcessingFlowFile(const std::string& fileName, TProcessingFlow& flow);
