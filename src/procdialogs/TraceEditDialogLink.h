// What the 2D window's "&Processing" menu asks of the trace-editing dialog
// beyond showing it: unchecking its step buttons, choosing its "fk filter"
// step (for "&FK-analysis/data-fusion") and its "SequenceProc." box. The
// dialog sets these when it is created; unset they do nothing.
#pragma once
#include <functional>

struct TTraceEditDialogLink {
  // ResetAllFilterChecked of the dialog (only while no step is chosen).
  std::function<void()> ResetAllFilterChecked;
  // Checks the "fk filter" button in the normal button colour and runs its
  // click handler, so the dialog opens with the fk filter parameterised.
  std::function<void()> ChooseFkFilter;
  // Checks or unchecks the dialog's "SequenceProc." box.
  std::function<void(bool checked)> SetSequenceProcessingCheck;
};

inline TTraceEditDialogLink TraceEditDialogLink;
