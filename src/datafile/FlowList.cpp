#include "datafile/FlowList.h"

#include "model/StepGlobals.h"

#include <cstring>

namespace {

constexpr int kFlowEntries = static_cast<int>(std::tuple_size_v<TProcessingFlow>);

// Index (0-based) of the last used entry, -1 for an empty flow.
int LastUsedEntry(const TProcessingFlow& flow) {
  for (int i = kFlowEntries - 1; i >= 0; --i)
    if (StepRecordUsed(flow[i])) return i;
  return -1;
}

} // namespace

void CountProcessingFlowSteps(const TProcessingFlow& flow, std::int32_t& count) {
  count = 0;
  for (const auto& entry : flow) {
    if (!StepRecordUsed(entry)) break;
    ++count;
  }
}

std::int32_t CountProcessingFlowSteps(const TProcessingFlow& flow) {
  std::int32_t count = 0;
  CountProcessingFlowSteps(flow, count);
  return count;
}

void ClearProcessingFlow(TProcessingFlow& flow) {
  for (auto& entry : flow)
    ClearProcessingFlowEntry(entry);
}

void ClearProcessingFlowEntry(TProcessingStepRecord& entry) { entry = EmptyStepRecord(); }

// The step goes behind the last used entry rather than to "number of used
// entries + 1": in a flow with a gap (a foreign or hand-edited flow file) the
// latter is a used entry, and appending would silently overwrite a step of
// the profile's history. For the usual compact flow both are the same place.
void AppendProcessingFlowStep(const TProcessingStepRecord& step, TProcessingFlow& flow) {
  if (!StepRecordUsed(step)) return;
  int position = LastUsedEntry(flow) + 1;
  if (position >= kFlowEntries) position = kFlowEntries - 1;

  TProcessingStepRecord& entry = flow[position];
  SetStepRecordName(entry, StepRecordName(step));
  std::memcpy(entry.Options, step.Options, sizeof entry.Options);
  std::memcpy(entry.FilterValues, step.FilterValues, sizeof entry.FilterValues);
  std::memcpy(entry.FilterValueShown, step.FilterValueShown, sizeof entry.FilterValueShown);
  // The dialog family is that of the step being run, whatever the record says.
  entry.DialogCode = StoredStepOption(StepGlobals.StepDialogCode);
}

void RemoveOffsetCorrectionSteps(TProcessingFlow& flow) {
  int i = 0;
  while (i < kFlowEntries) {
    if (StepRecordName(flow[i]) != kOffsetCorrectionStepName) {
      ++i;
      continue;
    }
    for (int j = i; j < kFlowEntries - 1; ++j)
      flow[j] = flow[j + 1];
    // Only the name of the last entry is emptied; its other fields stay.
    SetStepRecordName(flow[kFlowEntries - 1], "");
  }
}
