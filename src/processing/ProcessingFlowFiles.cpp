#include "processing/ProcessingFlowFiles.h"

#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"

namespace {

// Runs one of the two dialogs; true when a file was chosen.
bool RunFlowFileDialog(const char* name, TFlowFileDialog& dialog) {
  dialog.InitialDir = Settings.ProjectDirectory;
  dialog.FileName.clear();
  const int result = platform::Dialogs::RunModal(name, [&dialog] {
    const auto& execute = ProcessingFlowFileHooks.ExecuteFileDialog;
    return execute ? execute(dialog) : static_cast<int>(platform::mrCancel);
  });
  return result == platform::mrOk && !dialog.FileName.empty();
}

} // namespace

bool LoadSequenceClick() {
  TFlowFileDialog& dialog = ProcessingFlowFiles.OpenDialog1;
  dialog.Title = kLoadFlowDialogTitle;
  dialog.Filter = kFlowFileFilter;
  dialog.DefaultExt.clear();
  if (!RunFlowFileDialog("OpenDialog1", dialog)) return false;
  if (!LoadProcessingFlowFile(dialog.FileName, StepGlobals.SequenceProcessingFlow)) return false;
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
