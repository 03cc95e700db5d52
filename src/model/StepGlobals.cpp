/*
 * Moves a processing step between the one current step in StepGlobals and the packed entries of a
 * flow, and moves whole flows between memory and disk. Loading an entry widens its fields into
 * StepGlobals and storing narrows them again, so a change to one copy function usually needs its
 * mirror in the other. The file functions treat a flow as one raw block of kFlowBytes, so the
 * memory layout of the entries is also the file format.
 */
#include "model/StepGlobals.h"

#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/SafeRewrite.h"

#include <cassert>
#include <string_view>

namespace {

constexpr std::int64_t kFlowBytes = sizeof(TProcessingFlow);

// The step whose first filter value only counts when option 1 selects it.
constexpr const char* kMoveStartTime = "move starttime";

} // namespace

std::int32_t& TStepGlobals::StepOption(int k) {
  assert(k >= 1 && k <= 8);
  std::int32_t* options[8] = {&StepOption1, &StepOption2, &StepOption3, &StepOption4,
                              &StepOption5, &StepOption6, &StepOption7, &StepOption8};
  // The options are separate members, so a table of their addresses turns the 1-based number into
  // a reference: k = 3 picks index 2, StepOption3. Callers may assign through it.
  return *options[k - 1];
}

// The cast only shares the table above; the result is a copy, so a const object stays unchanged.
std::int32_t TStepGlobals::StepOption(int k) const { return const_cast<TStepGlobals*>(this)->StepOption(k); }

float& TStepGlobals::StepFilterValue(int k) {
  assert(k >= 1 && k <= 4);
  float* values[4] = {&StepFilterValue1, &StepFilterValue2, &StepFilterValue3, &StepFilterValue4};
  return *values[k - 1];
}

float TStepGlobals::StepFilterValue(int k) const {
  return const_cast<TStepGlobals*>(this)->StepFilterValue(k);
}

void CopyStepRecordToCurrentStep(const TProcessingStepRecord& entry) {
  TStepGlobals& g = StepGlobals;
  g.StepName = StepRecordName(entry);
  for (int k = 1; k <= 8; ++k)
    g.StepOption(k) = entry.Options[k - 1];
  for (int k = 1; k <= 4; ++k)
    g.StepFilterValue(k) = entry.FilterValues[k - 1];
  for (int k = 0; k < 4; ++k)
    g.StepFilterValueShown[k] = entry.FilterValueShown[k] != 0;
  g.StepDialogCode = entry.DialogCode;
}

void CopyCurrentStepToRecord(TProcessingStepRecord& entry) {
  const TStepGlobals& g = StepGlobals;
  SetStepRecordName(entry, g.StepName);
  // Only the low 16 bits survive: 40000 is stored as -25536 and comes back as that.
  entry.DialogCode = StoredStepOption(g.StepDialogCode);
  for (int k = 1; k <= 8; ++k)
    entry.Options[k - 1] = StoredStepOption(g.StepOption(k));
  for (int k = 1; k <= 4; ++k)
    entry.FilterValues[k - 1] = g.StepFilterValue(k);
  for (int k = 0; k < 4; ++k)
    entry.FilterValueShown[k] = g.StepFilterValueShown[k] ? 1 : 0;
  // Without option 1 the start-time shift has no first value, so the step
  // list and the report must not show one.
  if (g.StepName == kMoveStartTime && entry.Options[0] == 0) entry.FilterValueShown[0] = 0;
}

bool SaveProcessingFlowFile(const std::string& fileName, const TProcessingFlow& flow) {
  std::string_view bytes(reinterpret_cast<const char*>(flow.data()), kFlowBytes);
  if (!platform::WriteFileSafely(fileName, bytes)) {
    platform::ShowError("error during opening output file " + fileName);
    return false;
  }
  return true;
}

bool LoadProcessingFlowFile(const std::string& fileName, TProcessingFlow& flow) {
  platform::TBinaryFile file(fileName);
  // The record length is one whole flow, so the read below counts in flows and 1 is the only full
  // result.
  if (!file.OpenRead(kFlowBytes)) {
    platform::ShowError("error during opening input file " + fileName);
    return false;
  }
  // Read into a scratch flow so that a short file changes nothing; a longer
  // file is read for its first flow.
  TProcessingFlow loaded{};
  std::int64_t records = file.ReadRecords(loaded.data(), 1);
  file.Close();
  if (records != 1) {
    platform::ShowError("error during reading input file " + fileName);
    return false;
  }
  flow = loaded;
  return true;
}
