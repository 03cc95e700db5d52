/*
 * Puts a stored step back into one of two processing dialogs. Step choices and variant flags of
 * both dialogs are cleared and both windows closed first; then a nonzero DialogCode leads to the
 * trace editing dialog and zero to the 1D one. The chosen window is shown before the step is
 * filled in.
 */
#include "windows/procdialogs/StepReplay.h"

#include "model/ProcessingStep.h"
#include "model/StepGlobals.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FilterDialog.h"
#include "procdialogs/TraceEditDialogLink.h"
#include "windows/analysis2d/ProcessingMenu.h"
#include "windows/procdialogs/OneDProcessingForm.h"

void ReplayStepIntoProcessingDialog(const TProcessingStepRecord& entry) {
  StepGlobals.StepName.clear();
  ResetAllFilterChecked();
  // The trace editing dialog empties this link in its destructor, so each hook is tested before it
  // is called.
  if (TraceEditDialogLink.ResetAllFilterChecked) TraceEditDialogLink.ResetAllFilterChecked();
  if (Windows.OneDProcessing) Windows.OneDProcessing->close();
  if (Windows.TraceInterpolationProcessing) Windows.TraceInterpolationProcessing->close();
  FilterDialogVariant.fill(false);
  TraceEditDialogVariant.fill(false);
  if (entry.DialogCode != 0) {
    if (!Windows.TraceInterpolationProcessing) return;
    KeepAboveDataAnalysis(Windows.TraceInterpolationProcessing);
    Windows.TraceInterpolationProcessing->show();
    if (TraceEditDialogLink.SetSequenceProcessingCheck) TraceEditDialogLink.SetSequenceProcessingCheck(true);
    if (TraceEditDialogLink.ReplayStep) TraceEditDialogLink.ReplayStep(entry);
    return;
  }
  if (!Windows.OneDProcessing) return;
  KeepAboveDataAnalysis(Windows.OneDProcessing);
  Windows.OneDProcessing->show();
  ReplayStepIntoFilterDialog(entry);
  Windows.OneDProcessing->SyncFromState();
}
