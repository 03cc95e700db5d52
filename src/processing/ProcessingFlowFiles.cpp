/*
 * Runs the open and save dialogs for flow files and passes the chosen name on to the loader or
 * writer. Both click routines set up their shared dialog record and go through RunFlowFileDialog
 * to RunSequenceFileDialog, which clears old answers, runs the modal and evens out the names it
 * gave. A later stage runs only if the one before succeeded.
 */
#include "processing/ProcessingFlowFiles.h"

#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"

bool RunSequenceFileDialog(const char* name, TFlowFileDialog& dialog) {
  dialog.FileName.clear();
  dialog.FileNames.clear();
  const int result = platform::Dialogs::RunModal(name, [&dialog] {
    const auto& execute = ProcessingFlowFileHooks.ExecuteFileDialog;
    return execute ? execute(dialog) : static_cast<int>(platform::mrCancel);
  });
  if (result != platform::mrOk) return false;
  // A handler may fill only FileName or only FileNames; these two lines derive the missing one, so
  // callers can use either.
  if (dialog.FileNames.empty() && !dialog.FileName.empty()) dialog.FileNames.push_back(dialog.FileName);
  if (dialog.FileName.empty() && !dialog.FileNames.empty()) dialog.FileName = dialog.FileNames.front();
  return !dialog.FileName.empty();
}

namespace {

// Runs one of the two flow dialogs in the project directory.
bool RunFlowFileDialog(const char* name, TFlowFileDialog& dialog) {
  dialog.InitialDir = Settings.ProjectDirectory;
  dialog.Multiple = false;
  return RunSequenceFileDialog(name, dialog);
}

} // namespace

bool LoadSequenceClick() {
  TFlowFileDialog& dialog = ProcessingFlowFiles.OpenDialog1;
  dialog.Title = kLoadFlowDialogTitle;
  dialog.Filter = kFlowFileFilter;
  dialog.DefaultExt.clear();
  if (!RunFlowFileDialog("OpenDialog1", dialog)) return false;
  if (!LoadProcessingFlowFile(dialog.FileName, StepGlobals.SequenceProcessingFlow)) return false;
  // Reached only after a successful load, since a failed one leaves nothing new to show.
  if (ProcessingFlowFileHooks.RedisplayStepList) ProcessingFlowFileHooks.RedisplayStepList();
  return true;
}

bool SaveSequenceClick() {
  TFlowFileDialog& dialog = ProcessingFlowFiles.SaveDialog1;
  dialog.Filter = kFlowFileFilter;
  dialog.DefaultExt = kFlowFileDefaultExt;
  if (!RunFlowFileDialog("SaveDialog1", dialog)) return false;
  return SaveProcessingFlowFile(dialog.FileName, StepGlobals.SequenceProcessingFlow);
}
