// What the sequence window does, without its widgets: the step list shown
// as a check list (item 0 the caption, items 1..40 the entries of
// SequenceProcessingFlow), its editing (add, insert, replace, delete, drag
// to swap, reset), the processing label, the questions for the step files
// before a run, the runs on the current line and on several lines, batch
// files and the sequence report. The window (windows/processing/
// SequenceProcessingForm) shows this state and forwards its controls here.
//
// File dialogs run through the dialog facade as the modals "OpenDialog1"
// (step files, additional flows, batch files; ProcessingFlowFiles.
// OpenDialog1) and "OpenFileDialog1" (profiles and wavelet files;
// ProcessingFlowFiles.OpenFileDialog1); the marker question is the modal
// "MarkerIncrements" (fill SequenceWindow.MarkerIncrementChoice).
#pragma once
#include "datafile/ProjectTree.h"
#include "platform/BinaryFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kSequenceListItems = 41;
inline constexpr int kMaxSequenceFiles = 5000;

inline constexpr const char* kNoSequenceStepChosenMessage =
    "no processing step chooen within processing menu";
inline constexpr const char* kStepNotForSequenceMessage =
    "chosen processing step not available for the sequence processing";
inline constexpr const char* kMarkStepToReplaceMessage =
    "the processing step to be replaced must be marked within the sequence processing menu";
inline constexpr const char* kNormalizeFirstMessage =
    "a sequence processing containing normalize profiles must "
    "start with the processing option normalize profiles";
inline constexpr const char* kLabelTooHighMessage =
    "processing label must be decreased for the several processing flows";
inline constexpr const char* kEverySecondLineQuestion =
    "you only want to perform the sequence processing for every 2. line?";
inline constexpr const char* kSequenceReportName = "SEQUENCE.OUT";

struct TSequenceWindowState {
  // The item texts and check marks of SequenceListBox.
  std::array<std::string, kSequenceListItems> Items{};
  std::array<bool, kSequenceListItems> Checked{};
  // The check marks last seen (one step item is checked at a time).
  std::array<bool, kSequenceListItems> SequenceListCheckStates{};
  // Items under the pointer at mouse-down and mouse-up, -1 for none.
  std::int32_t DragSourceItem = -1;
  std::int32_t DragTargetItem = -1;

  // The run options of the window (SingleProcessing and PlotProcData live in
  // SequenceExecutor).
  bool EverySecondLine = false;
  bool SeveralProcessingFlows = false;
  // "rawdata", "procdata" or empty.
  std::string FilepathText;
  // The text of ProcessingLabelSpinEdit.
  std::string LabelText = "0";

  // ListBox1: the report or a batch file shown over the step list.
  std::vector<std::string> ListBox1;
  bool ListBox1Visible = false;
  // ProcLabelsMemo: item p shows p when PROCDATA holds that label of the
  // current input.
  std::array<std::string, kProcessingLabelCount> ProcLabelsMemo{};
  bool ProcLabelsMemoVisible = false;

  // The answer of the marker question: 0 "equidistant", 1 "read from one
  // markerfile", 2 "read from profile markerfile".
  std::int32_t MarkerIncrementChoice = 0;
  // Set by a refusal or failure of the last run (the window's error flag).
  bool RunFailed = false;
};

inline TSequenceWindowState SequenceWindow;

// What the window provides; unset hooks do nothing.
struct TSequenceWindowHooks {
  // The other windows disabled while a run lasts (withModelling: the
  // current-line run also disables the modelling window).
  std::function<void(bool enabled, bool withModelling)> EnableOtherWindows;
  // The 2D window drops its cached plot before a run that plots.
  std::function<void()> DropCachedPlot;
  // The 2D window shows the run's output as its second line.
  std::function<void(const std::string& dataFile)> ShowSecondLine;
  // The 2D window replots at full extent.
  std::function<void()> ReplotDataAnalysis;
  // The window shows the state again (step list, label, list box).
  std::function<void()> Redisplay;
};

inline TSequenceWindowHooks SequenceWindowHooks;

// --- the step list ---
// The text of a list item for a flow entry ("" for an unused entry).
std::string SequenceItemText(const struct TProcessingStepRecord& entry);
// Mode 1: all 40 items from the flow. Mode 0: the current step into the
// first checked or unused item (entries from a checked item move down).
void FormatSequenceStepList(int mode);
void AddFilterClick();
void ReplaceFilterClick();
void DeleteFilterClick();
void ResetProcessingClick();
void UncheckAllItems();
// A click on the check mark of an item: it becomes the only checked one.
void SequenceListBoxClickCheck(int item, bool checked);
void RememberCheckStates();
// Drag from item source to item target (-1 for none): swaps the entries.
void SequenceListDrag(int source, int target);
// The label from LabelText (clamped to 0..99; not a number: 0, text "0").
void SequenceLabelSpinEditChange();
// Fills ProcLabelsMemo from the labels PROCDATA holds for the input.
void SequenceLabelSpinEditEnter();

// --- step inputs and runs ---
// Asks for the step files of the flow; abort when a question was cancelled
// or the flow cannot run as a sequence.
void CollectSequenceStepInputs(bool& abort);
void StartActualLineClick();
// fromBatch: the caller filled MultiFileList, ImportDirectory, the label
// and the flow (no confirmation, no choice of profiles).
void StartSeveralLinesClick(bool fromBatch);

// --- batch files and the report ---
void GenerateBatchFileClick();
void StartBatchFileClick();
// Creates <project>/SEQUENCE.OUT with its head (open for the executor's
// marker lines); lineWidth := 80.
void WriteSequenceReport(platform::TBinaryFile& report, std::int32_t& lineWidth);
// Adds the report's lines to ListBox1 and shows it.
void ShowSequenceReport();
// The "close" button of ListBox1.
void SequenceExitListBox1Click();
