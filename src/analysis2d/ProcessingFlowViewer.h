// The processing-flow viewer of the 2D window ("Processing&Flow"): the
// processing history of the primary line (Header.ProcessingFlow) as text,
// saved as a flow file the sequence window can load, exported as text (of
// this line or of several chosen profiles), or emptied. The form is
// windows/analysis2d/ProcessingFlowForm; the choice of several profiles is
// the modal "OpenFileDialog1" (fill ProcessingFlowViewer.ChosenFiles).
#pragma once
#include <functional>
#include <string>
#include <vector>

struct TProcessingStepRecord;

struct TProcessingFlowViewerState {
  // ListBox1: "file: " + the line, an empty line, then entries 1..40.
  std::vector<std::string> Lines = std::vector<std::string>(22);
  // "several files": export and reset work on chosen profiles.
  bool SeveralFiles = false;
  // What the multiple-file dialog was set up with and gave back.
  std::string DialogInitialDir;
  std::string DialogFilter;
  std::vector<std::string> ChosenFiles;
};

inline TProcessingFlowViewerState ProcessingFlowViewer;

// The form shows the multiple-file dialog on the set-up above and fills
// ChosenFiles; unset, the dialog counts as cancelled.
struct TProcessingFlowViewerHooks {
  std::function<int()> ExecuteOpenFileDialog;
};

inline TProcessingFlowViewerHooks ProcessingFlowViewerHooks;

inline constexpr const char* kResetFlowQuestion =
    "you want to reset the complete processingflow? - if yes the processingflow will be lost";

// One entry as text: the name, its four values, " /", then options 1..options.
std::string FlowEntryText(const TProcessingStepRecord& entry, int options);
// "file: " + DataFileNames[1] and the 40 entries with options 1..4 (41 lines).
void WriteFlowAsText(std::vector<std::string>& text);

// The form's handlers.
void ProcessingFlowViewerActivate();
void ProcessingFlowSaveClick();
void ProcessingFlowExportClick();
void ProcessingFlowResetClick();
