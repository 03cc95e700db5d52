/*
 * Shows the processing flow held in Header as text lines, and saves, exports or resets it. The
 * commands work on the shared Header, which describes one file at a time. With SeveralFiles set,
 * export and reset load each chosen profile into it in turn and then reload the primary file. Save
 * and reset change the flow in Header and refresh the lines afterwards.
 */
#include "analysis2d/ProcessingFlowViewer.h"

#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "graphics/WindowRoutines.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStep.h"
#include "model/StepGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/TextFile.h"

namespace {

// False after a cancel and also for an empty name, so callers never build a file name without one.
bool AskName(std::string& name) {
  name.clear();
  return InputQueryAnsi("processing flow name", "enter name of actual processing flow", name) &&
         !name.empty();
}

// Replaces the current file in Header, so a caller that goes through several files must reload the
// primary one at the end.
void ReadParameterFileOf(const std::string& dataFile) {
  Header.DataFileNames[1] = dataFile;
  Header.ParameterFileName = ParameterFileNameOf(dataFile);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 1, 0);
}

// The profiles chosen for export or reset; empty after a cancel.
std::vector<std::string> ChooseProfiles() {
  TProcessingFlowViewerState& v = ProcessingFlowViewer;
  v.DialogInitialDir = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA") + "/";
  v.DialogFilter = "proc.data|*.??t";
  // Cleared first, so that files from an earlier choice cannot return. Without a hook the dialog
  // counts as cancelled.
  v.ChosenFiles.clear();
  const int result = platform::Dialogs::RunModal("OpenFileDialog1", [] {
    const auto& execute = ProcessingFlowViewerHooks.ExecuteOpenFileDialog;
    return execute ? execute() : static_cast<int>(platform::mrCancel);
  });
  if (result != platform::mrOk) return {};
  return v.ChosenFiles;
}

// The current file's parameter file keeps every header value, with an
// empty flow.
void WriteEmptyFlow() {
  ClearProcessingFlow(Header.ProcessingFlow);
  Header.OutputParameterFileName = Header.FourthParameterFileName;
  Header.ParameterFileName = Header.FourthParameterFileName;
  WriteFileHeaderRecord(false);
}

} // namespace

std::string FlowEntryText(const TProcessingStepRecord& entry, int options) {
  std::string text = StepRecordName(entry);
  if (text.empty()) return text;
  for (int k = 0; k < 4; ++k) // by index: the record is packed
    text += " / " + platform::FloatToText(entry.FilterValues[k]);
  // The extra slash sets the options apart: with two options the form is "name / v1 / v2 / v3 / v4
  // / / o1 / o2".
  text += " /";
  for (int k = 0; k < options; ++k)
    text += " / " + platform::FloatToText(static_cast<float>(entry.Options[k]));
  return text;
}

void WriteFlowAsText(std::vector<std::string>& text) {
  text.push_back("file: " + Header.DataFileNames[1]);
  for (const TProcessingStepRecord& e : Header.ProcessingFlow)
    text.push_back(FlowEntryText(e, 4));
}

void ProcessingFlowViewerActivate() {
  std::vector<std::string>& lines = ProcessingFlowViewer.Lines;
  if (lines.size() < 2) lines.resize(2);
  lines[0] = "file: " + Header.DataFileNames[1];
  for (int k = 1; k <= 40; ++k) {
    const TProcessingStepRecord& e = Header.ProcessingFlow[static_cast<std::size_t>(k - 1)];
    std::string text = FlowEntryText(e, 8);
    if (StepRecordName(e) == "manual gain (y)" && e.Options[0] == 1)
      text += " / " + Header.ProcessingAuxFileName;
    const auto row = static_cast<std::size_t>(k + 1);
    if (row < lines.size())
      lines[row] = text;
    else
      lines.push_back(text);
  }
}

void ProcessingFlowSaveClick() {
  std::string name;
  if (!AskName(name)) return;
  // Works on the flow in Header itself and not on a copy, which is why the lines are refreshed
  // after saving.
  RemoveOffsetCorrectionSteps(Header.ProcessingFlow);
  // An existing flow file is replaced only by a complete one.
  SaveProcessingFlowFile(Settings.ProjectDirectory + "/" + name + ".PFL", Header.ProcessingFlow);
  ProcessingFlowViewerActivate();
}

void ProcessingFlowExportClick() {
  std::string name;
  if (!AskName(name)) return;
  const std::string file = Settings.ProjectDirectory + "/" + name + ".PFL.txt";
  std::vector<std::string> text;
  if (!ProcessingFlowViewer.SeveralFiles) {
    WriteFlowAsText(text);
  } else {
    // A copy is needed, because loading the profiles overwrites this name.
    const std::string primary = Header.DataFileNames[1];
    for (const std::string& f : ChooseProfiles()) {
      ReadParameterFileOf(f);
      WriteFlowAsText(text);
    }
    ReadParameterFileOf(primary);
  }
  if (!platform::WriteTextLines(file, text)) platform::ShowError("error during opening output file " + file);
}

void ProcessingFlowResetClick() {
  if (!platform::AskYesNo(kResetFlowQuestion)) return;
  if (!ProcessingFlowViewer.SeveralFiles) {
    WriteEmptyFlow();
  } else {
    const std::string primary = Header.DataFileNames[1];
    for (const std::string& f : ChooseProfiles()) {
      ReadParameterFileOf(f);
      // A profile whose header could not be read is skipped, otherwise its parameter file would be
      // written with whatever Header then holds.
      if (!Header.HeaderReadFailed) WriteEmptyFlow();
    }
    ReadParameterFileOf(primary);
  }
  ProcessingFlowViewerActivate();
}
