/*
 * Edits the processing flow held in StepGlobals and keeps the sequence window's list in step with
 * it. List item i stands for flow entry i - 1, because item 0 is the heading. Each editing handler
 * changes the flow, lets FormatSequenceStepList rebuild the item texts from it and then redisplays
 * the window. Checked and SequenceListCheckStates together hold the marks, the second remembering
 * the state before the latest click. The label handlers at the end turn the label text into a
 * number and list the labels already in use.
 */
#include "datafile/FlowList.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "procdialogs/SequenceWindow.h"
#include "procdialogs/TraceEditDialog.h"
#include "processing/SequenceExecutor.h"

#include <cstring>
#include <algorithm>

namespace {

TProcessingFlow& Flow() { return StepGlobals.SequenceProcessingFlow; }

// Spells out options as words for two steps; others get none. For "correct max. phase", options
// -1, 1, 0 give "/neg./auto/no". The "/auto" of "static correction" is also read by AskForItem,
// which then asks for no correction file.
std::string OptionWords(const std::string& name, const std::int16_t* options) {
  std::string words;
  if (name == "correct max. phase") {
    if (options[0] == -1) words += "/neg.";
    if (options[0] == 1) words += "/pos.";
    if (options[1] == 0) words += "/no";
    if (options[1] == 1) words += "/auto";
    if (options[1] == 2) words += "/man.";
    if (options[2] == 0) words += "/no";
    if (options[2] == 1) words += "/yes";
  } else if (name == "static correction" && options[1] == 1) {
    words += "/auto";
  }
  return words;
}

bool IsFkFilterStep(const std::string& name) {
  return name == "fk filter" || name == "fk filter-lineparts" || name == "2D-Walsh filter" ||
         name == "fk filter-sequence";
}

// The options the trace-editing dialog holds outside the current step.
void TakeTraceEditDialogOptions(bool inserting) {
  TStepGlobals& g = StepGlobals;
  // The option is reset just for an insertion at a mark; a step appended at a free entry keeps its
  // value.
  if (g.StepName == "merge in timedir." && inserting) g.StepOption1 = 0;
  if (!IsFkFilterStep(g.StepName)) return;
  g.StepOption7 = TraceEditGlobals.FkTaperWidthF;
  g.StepOption8 = TraceEditGlobals.FkTaperWidthK;
  // The fourth filter value is kept only when option 5 is 1, 4 or 5. FormatSequenceStepList puts
  // the current step's own value back after the copy.
  if (g.StepOption5 != 1 && g.StepOption5 != 4 && g.StepOption5 != 5) g.StepFilterValue4 = 0;
}

// Whether the current step may be added; shows the refusal otherwise.
bool CurrentStepMayBeAdded() {
  if (StepGlobals.StepName.empty()) {
    platform::ShowError(kNoSequenceStepChosenMessage);
    return false;
  }
  bool excluded = false;
  IsStepExcludedFromSequence(StepGlobals.StepName, excluded, true);
  if (excluded) {
    platform::ShowError(kStepNotForSequenceMessage);
    return false;
  }
  return true;
}

// Takes a list position from 1 to kMaxFlowSteps. Later entries move up by one and the last becomes
// empty: for k = 3, entry 4 lands in place 3. For the last position the loop does nothing and the
// entry is just cleared.
void RemoveEntry(int k) {
  TProcessingFlow& flow = Flow();
  for (int j = k; j < kMaxFlowSteps; ++j)
    flow[static_cast<std::size_t>(j - 1)] = flow[static_cast<std::size_t>(j)];
  ClearProcessingFlowEntry(flow[kMaxFlowSteps - 1]);
}

void Redisplay() {
  if (SequenceWindowHooks.Redisplay) SequenceWindowHooks.Redisplay();
}

} // namespace

// An unused entry gives an empty text, which the input questions treat as no step. The name must
// stay at the front, because those questions recognise a step by how its item begins.
std::string SequenceItemText(const TProcessingStepRecord& entry) {
  if (!StepRecordUsed(entry)) return "";
  const std::string name = StepRecordName(entry);
  std::string text = name;
  for (int k = 0; k < 4; ++k)
    if (entry.FilterValueShown[k] != 0) text += "/" + platform::FloatToText(entry.FilterValues[k]);
  for (int k = 0; k < 4; ++k)
    text += " / " + platform::FloatToText(static_cast<float>(entry.Options[k]));
  // The record is packed: copy the options out before reading them through a pointer.
  std::int16_t options[9];
  std::memcpy(options, entry.Options, sizeof options);
  return text + OptionWords(name, options);
}

// Mode 1 only rebuilds the item texts. Any other value first stores the current step, at the first
// item that is either marked or unused, and then rebuilds. A full flow without a mark stays as it
// is.
void FormatSequenceStepList(int mode) {
  TSequenceWindowState& w = SequenceWindow;
  TProcessingFlow& flow = Flow();
  w.Items[0] = "actual processing flow";
  if (mode == 1) {
    for (int i = 1; i <= kMaxFlowSteps; ++i) {
      TProcessingStepRecord& e = flow[static_cast<std::size_t>(i - 1)];
      // Clears the flag in the flow record itself, so the value disappears from the report's step
      // line too.
      if (StepRecordName(e) == "move starttime" && e.Options[0] == 0) e.FilterValueShown[0] = 0;
      w.Items[static_cast<std::size_t>(i)] = SequenceItemText(e);
    }
    return;
  }
  // Preparing the step for the copy can overwrite its filter values, so the four originals are put
  // back from here afterwards.
  const TStepGlobals saved = StepGlobals;
  for (int i = 1; i <= kMaxFlowSteps; ++i) {
    const bool checked = w.Checked[static_cast<std::size_t>(i)];
    if (!checked && StepRecordUsed(flow[static_cast<std::size_t>(i - 1)])) continue;
    TakeTraceEditDialogOptions(checked);
    if (checked) {
      // Works from the end so that no entry is overwritten before it has moved. With a mark on 3
      // and five steps, entries 3 to 5 become 4 to 6 and place 3 is free; in a full flow the last
      // entry drops out.
      for (int j = kMaxFlowSteps; j > i; --j)
        flow[static_cast<std::size_t>(j - 1)] = flow[static_cast<std::size_t>(j - 2)];
    }
    CopyCurrentStepToRecord(flow[static_cast<std::size_t>(i - 1)]);
    for (int k = 1; k <= 4; ++k)
      StepGlobals.StepFilterValue(k) = saved.StepFilterValue(k);
    break;
  }
  FormatSequenceStepList(1);
}

// Both arrays must be cleared together: a state left in the second one would make
// SequenceListBoxClickCheck remove the next mark set on that item.
void UncheckAllItems() {
  SequenceWindow.Checked.fill(false);
  SequenceWindow.SequenceListCheckStates.fill(false);
}

void AddFilterClick() {
  if (!CurrentStepMayBeAdded()) return;
  FormatSequenceStepList(0);
  UncheckAllItems();
  Redisplay();
}

// Inserts the current step at the mark, which pushes the old one down by one, and then removes the
// old one. With mark 2 the new step takes place 2 and the old one is deleted from place 3.
void ReplaceFilterClick() {
  if (!CurrentStepMayBeAdded()) return;
  TSequenceWindowState& w = SequenceWindow;
  int a = 0;
  for (int i = 1; i <= kMaxFlowSteps; ++i)
    if (w.Checked[static_cast<std::size_t>(i)]) a = i;
  if (a == 0) {
    platform::ShowError(kMarkStepToReplaceMessage);
    return;
  }
  // Needs its own branch because the old step would be pushed out of the flow and a + 1 would lie
  // beyond its end.
  if (a == kMaxFlowSteps) {
    // The last entry of a full flow is overwritten in place.
    CopyCurrentStepToRecord(Flow()[kMaxFlowSteps - 1]);
    FormatSequenceStepList(1);
  } else {
    FormatSequenceStepList(0);
    RemoveEntry(a + 1);
    FormatSequenceStepList(1);
  }
  UncheckAllItems();
  Redisplay();
}

// Goes from the last item to the first, so a removal shifts only items already dealt with. With
// marks on 2 and 4, entry 4 goes first and entry 2 is still in its place.
void DeleteFilterClick() {
  TSequenceWindowState& w = SequenceWindow;
  // Deleting moves the later items up, so the marks move with them.
  for (int k = kMaxFlowSteps; k >= 1; --k)
    if (w.Checked[static_cast<std::size_t>(k)]) RemoveEntry(k);
  FormatSequenceStepList(1);
  UncheckAllItems();
  Redisplay();
}

void ResetProcessingClick() {
  ClearProcessingFlow(Flow());
  FormatSequenceStepList(1);
  Redisplay();
}

void SequenceListBoxClickCheck(int item, bool checked) {
  TSequenceWindowState& w = SequenceWindow;
  if (item >= 0 && item < kSequenceListItems) w.Checked[static_cast<std::size_t>(item)] = checked;
  w.Checked[0] = false;
  // Makes the marks exclusive: an item marked both before and after the click loses its mark. If 3
  // was marked and 5 is clicked, 3 is cleared and 5 remains. The heading can't be marked at all.
  for (int i = 1; i < kSequenceListItems; ++i) {
    auto k = static_cast<std::size_t>(i);
    if (w.Checked[k] && w.SequenceListCheckStates[k]) w.Checked[k] = false;
  }
  w.SequenceListCheckStates = w.Checked;
  Redisplay();
}

void RememberCheckStates() { SequenceWindow.SequenceListCheckStates = SequenceWindow.Checked; }

// Exchanges the two entries rather than moving one between the others: dragging 2 onto 5 leaves 3
// and 4 where they are. The heading and positions outside the flow are ignored, though source and
// target are still recorded.
void SequenceListDrag(int source, int target) {
  SequenceWindow.DragSourceItem = source;
  SequenceWindow.DragTargetItem = target;
  if (source < 1 || source > kMaxFlowSteps || target < 1 || target > kMaxFlowSteps || source == target)
    return;
  std::swap(Flow()[static_cast<std::size_t>(source - 1)], Flow()[static_cast<std::size_t>(target - 1)]);
  FormatSequenceStepList(1);
  Redisplay();
}

// An empty text leaves the label unchanged, text that is no number sets it to 0, and numbers are
// limited to 0 to 99, so 120 becomes 99.
void SequenceLabelSpinEditChange() {
  TSequenceWindowState& w = SequenceWindow;
  if (w.LabelText.empty()) return;
  std::int32_t value = 0;
  if (!platform::ParseInteger(w.LabelText, value, true)) {
    StepGlobals.ProcessingLabel = 0;
    w.LabelText = "0";
    return;
  }
  StepGlobals.ProcessingLabel = std::clamp(value, 0, 99);
}

// The labels are scanned while the memo is hidden, not again while it is visible. Slot p holds its
// own number if label p is in use and is blank if it is free.
void SequenceLabelSpinEditEnter() {
  TSequenceWindowState& w = SequenceWindow;
  if (w.ProcLabelsMemoVisible) return;
  TUsedLabelFlags used{};
  ScanUsedProcdataExtensions(used);
  for (int p = 0; p < kProcessingLabelCount; ++p)
    w.ProcLabelsMemo[static_cast<std::size_t>(p)] =
        used[static_cast<std::size_t>(p)] ? std::to_string(p) : "";
  w.ProcLabelsMemoVisible = true;
}
