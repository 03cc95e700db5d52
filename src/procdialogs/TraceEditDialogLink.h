// What the 2D window's "&Processing" menu asks of the trace-editing dialog
// beyond showing it: unchecking its step buttons, choosing its "fk filter"
// step (for "&FK-analysis/data-fusion") and its "SequenceProc." box. The
// dialog sets these when it is created; unset they do nothing.
#pragma once
#include <functional>

struct TProcessingStepRecord;

struct TTraceEditDialogLink {
  // ResetAllFilterChecked of the dialog (only while no step is chosen).
  std::function<void()> ResetAllFilterChecked;
  // Checks the "fk filter" button in the normal button colour and runs its
  // click handler, so the dialog opens with the fk filter parameterised.
  std::function<void()> ChooseFkFilter;
  // Checks or unchecks the dialog's "SequenceProc." box.
  std::function<void(bool checked)> SetSequenceProcessingCheck;
  // The sequence window's replay of a stored trace-editing step: its group,
  // its button and the stored values shown in the dialog.
  std::function<void(const TProcessingStepRecord& entry)> ReplayStep;
};

inline TTraceEditDialogLink TraceEditDialogLink;
