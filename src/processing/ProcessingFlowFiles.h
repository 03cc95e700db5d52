// Loading and saving the flow of the sequence window as a flow file
// (*.PFL): the open and save dialogs, the file itself (one 2440-byte flow,
// SaveProcessingFlowFile / LoadProcessingFlowFile in StepGlobals.h) and the
// redisplay of the step list. The step files of the flow are not part of a
// flow file; they are asked for again before each run.
//
// The dialogs run through the dialog facade as the modals "OpenDialog1"
// and "SaveDialog1": their set-up and their answer are
// `ProcessingFlowFiles.OpenDialog1` / `.SaveDialog1`, so a test answers them
// by filling `FileName` in a queued handler.
#pragma once
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kFlowFileFilter = "proc.flow(*.pfl)|*.pfl";
inline constexpr const char* kFlowFileDefaultExt = "pfl";
inline constexpr const char* kLoadFlowDialogTitle = "load sequence processing";

// What an open or save dialog of flow files is given and gives back.
struct TFlowFileDialog {
  std::string Title;
  std::string Filter = kFlowFileFilter;
  // Empty for the open dialog (no options).
  std::string DefaultExt;
  std::string InitialDir;
  // The chosen file after OK.
  std::string FileName;
  // Several files may be chosen; FileNames then holds them (FileName the
  // first).
  bool Multiple = false;
  std::vector<std::string> FileNames;
  // The filter in use when OK was pressed, from 1.
  int FilterIndex = 1;
};

struct TProcessingFlowFileGlobals {
  TFlowFileDialog OpenDialog1;
  TFlowFileDialog SaveDialog1;
  // The sequence window's choice of profiles and wavelet files.
  TFlowFileDialog OpenFileDialog1;
};

inline TProcessingFlowFileGlobals ProcessingFlowFiles;

// What the sequence window provides; unset hooks count as a cancelled dialog
// and a step list that needs no redisplay.
struct TProcessingFlowFileHooks {
  // Production: shows the file dialog on the given set-up and returns the
  // modal result (mrOk when a file was chosen).
  std::function<int(TFlowFileDialog& dialog)> ExecuteFileDialog;
  // Redisplays the step list from SequenceProcessingFlow.
  std::function<void()> RedisplayStepList;
};

inline TProcessingFlowFileHooks ProcessingFlowFileHooks;

// Runs one of the sequence window's file dialogs (by its modal name) as it
// is set up; the chosen names are cleared first. True when at least one
// file was chosen; FileNames then holds every chosen file.
bool RunSequenceFileDialog(const char* name, TFlowFileDialog& dialog);

// The "load" button: asks for a flow file in the project directory and
// loads it into SequenceProcessingFlow. ProcessingFlowStepCount is left as
// it is: every run recounts it. False when cancelled or not loaded (the
// error box has been shown; the flow is unchanged).
bool LoadSequenceClick();
// The "save" button: asks for a file name and writes SequenceProcessingFlow.
// False when cancelled or not written (error box shown, an existing file is
// left as it was).
bool SaveSequenceClick();
