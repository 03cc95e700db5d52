// The trace-editing dialog `TTraceInterpolationProcessing` as plain state:
// every control it shows is a `TImportControl` here (shown, enabled, checked,
// text, caption, hint), its edit grid a `TEditGrid`, its preview pictures
// `TTraceImage`s. The window (windows/procdialogs/TraceInterpolationForm)
// mirrors them and hands every user action to the handlers of this unit and
// of TraceEditGrid / TraceEditPreview, so the dialog's behaviour is tested
// headless and the window stays a thin layer. It reaches the windows above
// it (the y-gain window, the file dialogs, the disabling of the module
// windows, the progress window) through `TraceEditDialogHooks`.
#pragma once
#include "procdialogs/DialogMessages.h"
#include "analysis2d/DataAnalysisState.h"
#include "exchange/ImportOptions.h"
#include "model/ProcessingStep.h"
#include "processing/OutputTraceHeader.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The grid `StringGrid1`: row 0 the headings, column 0 the row numbers.
struct TEditGrid {
  bool Visible = true;
  std::int32_t RowCount = 10;
  std::int32_t ColCount = 3;
  // Column 0 width; the others have the default width.
  std::int32_t FirstColumnWidth = 35;
  std::vector<std::vector<std::string>> Cells = std::vector<std::vector<std::string>>(10, {"", "", ""});

  std::string Cell(std::int32_t col, std::int32_t row) const;
  void SetCell(std::int32_t col, std::int32_t row, const std::string& text);
  // Rows added are empty; rows removed are dropped.
  void SetRowCount(std::int32_t rows);
  void SetColCount(std::int32_t cols);
};

// One step radio button: its group (the variant index), object name and caption (the step name).
struct TTraceEditStepButton {
  std::size_t Group;
  const char* Name;
  const char* Caption;
};
const std::vector<TTraceEditStepButton>& TraceEditStepButtons();

// One option control of the interpolation, trace-range, correction and fk
// step groups: the box it sits in, its object name, what it is, its caption
// and items, and whether it starts checked (or its text).
enum class TStepOptionKind { Check, RadioGroup, RadioButton, Edit };
struct TStepOptionControl {
  const char* Box;
  const char* Name;
  TStepOptionKind Kind;
  const char* Caption;
  std::vector<std::string> Items;
  bool Checked = false;
  const char* Text = "";
};
const std::vector<TStepOptionControl>& TraceEditStepOptionControls();
// The option boxes a step shows beside the common layout.
std::vector<std::string> TraceEditStepOptionBoxes(const std::string& buttonName);

// A file dialog of the dialog (`OpenFileDialog1`, `SaveDialog1`): set up
// by a handler, answered by the window (or a test), several names when
// multi-selection is allowed.
struct TTraceEditFileDialog {
  std::string Title;
  std::string InitialDir;
  std::string Filter;
  std::string DefaultExt;
  bool MultiSelect = false;
  bool Save = false;
  std::string FileName;
  std::vector<std::string> Files;
};

struct TTraceEditDialogState {
  TTraceEditDialogState();

  std::string Caption = "trace editing and interpolation";
  bool Enabled = true;
  bool Visible = false;

  // The five step group boxes, by variant index.
  std::array<TImportControl, 5> StepGroups;
  // Step radio buttons by object name.
  std::map<std::string, TImportControl> StepButtons;

  // "Filter parameter".
  TImportControl GroupBox1;
  std::array<TImportControl, 4> FilterLabels, FilterEdits;
  TImportControl FilterChangePercent, ApplyFilterParameterChange, ApplyOnOriginalData;

  // The edit group with the grid and its panels.
  TImportControl EditTraceGroupBox, ShowCoordinates, TraceNumberSpinEdit, ApplyOnAllShots, ActualizeProfile;
  TEditGrid StringGrid1;
  TImportControl RemoveSetPanel, RemoveMarker, InsertMarker, ChangeMarker;
  TImportControl LoadSavePanel, ResetFKPolygon, LoadEditValues, SaveEditValues, LoadPickData,
      MarkerInterpolIgnoreTraceNumbers, MarkerInterpolViewOnly, GetZeroTracesButton, InterpolateGroups,
      GetFactorsFor3DFile;
  TImportControl EditTracesButtonBox, EditTracesButton, EditTraceRangesButton;
  TImportControl EditSecondProfileButtonBox, EditTraceButton, AttachSecondProfile, TrueDistanceSecondLine;
  TImportControl SkipTracesPanel, ReadMarker, SkipTracesLabel, SkipTracesSpinEdit, BatchSaveMarkerFile,
      CalcMarkerInc, CommentMarker, FirstTraceMarker, LastTraceMarker, FixEndCoordinate;
  TImportControl EditSpinTracesBox, UseLineParts, ShiftProfileStartCoordinate, KeepMarkers;
  // The time zoom and the start samples of the grid layouts' preview.
  TImportControl UpDown3, UpDown4, UpDown5;

  // The preview group.
  TImportControl TraceGroupBox, TraceNumberSpinEdit1, FilterTraceLabel, SaveReferenceTrace, UpDown1, UpDown2;
  // The reference pane's image (its caption is FilterTraceLabel).
  TImportControl Image9View;
  // The read-out of the preview images: items "x:" and "y:".
  TImportControl ShowCoordinates1;
  // Second line and control panel.
  TImportControl SecondLineGroupBox, LoadSecondLine, SecondFileNameLabel;
  TImportControl ControlPanel, ProcessingLabelSpinEdit, Start, Exit, SequenceProcessingCheck,
      CloseAfterProcessing, BatchStart, ProcLabelsMemo;
  TImportControl FKFilterBox1, GenerateSpectrum, CancelStop;

  // Option boxes of the gain steps.
  TImportControl DistanceRangeGroupBox, DistanceRangeComplete, DistanceRangeFirstTrace,
      DistanceRangeLastTrace;
  TImportControl AGCGainGroupBox, AGCNormalize;
  TImportControl ScaledWindowGainGroupBox, FixWindowValue;
  TImportControl NormalizeProfilesGroupBox, NormalizeProfilesRadioBox, NormalizeProfilesAllTraces,
      NormalizeStartTrace, NormalizeEndTrace;
  TImportControl TimeDecoGroupBox, TimeDecoNoiseEdit, TimeDecoZeroPhase, TimeDecoLimit, TimeDecoWindowGroup;
  TImportControl DivergenceCompensationRadioGroup;
  TImportControl RemoveStripesGroupBox, RemoveStripesPattern, RemoveStripesDirection,
      RemoveStripesFirstSample, RemoveStripesLastSample;
  // The option boxes of the other step groups, hidden by every layout
  // until their steps show them.
  std::map<std::string, TImportControl> OtherOptionBoxes;
  // Their controls by object name (TraceEditStepOptionControls).
  std::map<std::string, TImportControl> StepOptions;

  // Preview images by kind: Image1 (kind 1) and Image3 (kind 3) of the edit
  // group, Image5..Image9 of the preview group.
  TTraceImage Image1, Image2, Image3, Image4, Image5, Image6, Image7, Image8, Image9;

  TTraceEditFileDialog OpenFileDialog1, SaveDialog1;
};

struct TTraceEditDialogGlobals {
  // The trace of the last click in the 2D window and of the previews (at least 1).
  std::int32_t ReferenceTraceNumber = 1;
  std::int32_t ClickedTraceNumber = 1;
  float ClickedPosition = 0;
  float ClickedTime = 0;
  float MoveTracePreviousShift = 0;
  // Grid row filled by the last click; 0 after a reset of the grid.
  std::int32_t EditGridRow = 0;
  bool MarkerRemoveMode = false, MarkerInsertMode = false, MarkerChangeMode = false;
  std::array<bool, 4> FilterEditFocused{};
  bool FkSpectrumShown = false;
  bool FkSpectrumGenerated = false;
  std::array<float, 4> FkFanFilterValues{};
  std::int32_t FkTaperWidthF = 0, FkTaperWidthK = 0;
  bool ProcessingAbort = false;
  // The y-gain window exists (created on the first "manual gain (y)").
  bool YGainManualExists = false;
  bool YGainManualVisible = false;
};

// Where the dialog reaches up. Unset hooks do nothing (a file dialog is
// then cancelled).
struct TTraceEditDialogHooks {
  // Runs OpenFileDialog1 or SaveDialog1; mrOk with FileName/Files set.
  std::function<int(TTraceEditFileDialog& dialog)> ExecuteFileDialog;
  // The y-gain window: created on demand, shown or hidden, drawn again.
  std::function<void(bool show)> ShowYGainManual;
  std::function<void()> RedrawYGainManual;
  // The module windows disabled during a run and enabled again afterwards.
  std::function<void(bool enabled)> EnableModuleWindows;
  // The progress window shown or closed.
  std::function<void(bool show)> ShowProgress;
  // The 2D window shows its box images again (after marks were drawn).
  std::function<void()> RepaintDataAnalysis;
  // The 2D window's prompt ("Choose single trace in primary line", ...).
  std::function<void(const std::string& text)> SetWorkingInfo;
  // The dialog closes (ExitClick's last step).
  std::function<void()> CloseDialog;
  // The sequence window shown or closed.
  std::function<void(bool show)> ShowSequenceWindow;
  // The plot-options window's "traceheader distancies" box unticked.
  std::function<void()> UncheckTraceHeaderDistances;
};

inline TTraceEditDialogState TraceEditDialog;
inline TTraceEditDialogGlobals TraceEditGlobals;
inline TTraceEditDialogHooks TraceEditDialogHooks;

// Who runs a handler: a step's own radio button (a fresh selection), one of
// its option controls (re-selection keeping the values), the sequence window
// (replay with the stored values), the dialog itself (Start, the spectrum),
// the 2D window (a left click: take the point) or its image (a right click).
enum class TTraceEditSender {
  StepButton,
  OptionControl,
  SequenceProcessing,
  Dialog,
  DataAnalysis,
  DataAnalysisImage,
  // Option controls that re-select their step in a way of their own: the
  // polarity and time-correction groups of the max-phase steps, the
  // topography source and "manual z-reference".
  PolarityGroup,
  TimeCorrectGroup,
  TopographySource,
  ManualReference
};

// The point of a left click at pixel (x, y) of the 2D window's primary
// line: ReferenceTraceNumber and ClickedTraceNumber (Round((x - ProfileStart)
// / TraceIncrement) + 1, at least 1), ClickedPosition and ClickedTime.
void SetTraceEditClickFromPixel(int x, int y);
// The same point given as trace, distance and time (the 2D window's mouse
// layer has converted the pixel); for a dragged range the first and last
// trace go to ReferenceTraceNumber and ClickedTraceNumber.
void SetTraceEditClick(std::int32_t trace, float position, float time);
void SetTraceEditClick(std::int32_t firstTrace, std::int32_t lastTrace, float position, float time);

// --- life cycle and layout ---
void TraceEditFormCreate();
void TraceEditFormShow();
void TraceEditFormActivate(TTraceEditSender sender);
void TraceEditExitClick();
void TraceEditFormClose();
// Index of the variant the dialog lays itself out for (TraceEditDialogVariant).
std::size_t TraceEditVariant();
void ResetTraceEditStepsChecked();
void ArrangeStepControls();
void ShowStepValues();

// --- parameter fields ---
void Filter1EditEnter(int field);
// A user edit of field 1..4; text that is not a number shows the
// conversion error and keeps the value.
void Filter1EditChange(int field, const std::string& text);
void TraceEditSpinButtonClick(int field, bool up);
void TraceEditSetParameterFields(TTraceEditSender sender, bool use1, bool use2, bool use3, bool use4,
                                 bool reset);
void TraceEditRestoreParameterFields(TTraceEditSender sender, bool use1, bool use2, bool use3, bool use4);
void RefreshParameterFields();
void SetMarkerControls(bool markerControls, bool gridVisible, bool singleTracesOnly);
void TraceEditDistanceRangeCompleteClick();
void DistanceRangeTraceChange();
void UpdateNormalizeRangeControls();

// --- step selection ---
// The user checks a step's radio button (by object name).
void SelectTraceEditStep(const std::string& buttonName,
                         TTraceEditSender sender = TTraceEditSender::StepButton);
// The checked step button, "" when none.
std::string CheckedStepButton();
bool StepChecked(const std::string& buttonName);
// The sequence window's double click on a stored trace-editing step: the
// step's variant and button, with the stored options and values shown.
void ReplayStepIntoTraceEditDialog(const TProcessingStepRecord& entry);
// "&FK-analysis/data-fusion": the "fk filter" button checked and its click
// handler run, so the dialog opens with the fk filter parameterised.
void ChooseTraceEditFkFilter();
void UpDown3Click(int position);
void UpDown4Click(int position);
void UpDown5Click(int position);
void ResetFKPolygonClick();
// The option controls of the gain steps.
void AGCNormalizeClick();
void FixWindowValueClick();
void NormalizeProfilesRadioGroupBoxClick();
void NormalizeProfilesAllTracesClick();
void NormalizeTraceChange();
void TimeDecoNoiseEditChange(const std::string& text);
void TimeDecoWindowGroupClick();
void DivergenceCompensationRadioGroupClick();
void RemoveStripesPatternClick();
void RemoveStripesFirstSampleChange();
void ApplyOnOriginalDataClick();
void YGainInputDblClick();
void InsertMarkerClick();
// The user has clicked an option control of the other step groups (its
// state already changed), or typed into one of their edits.
void TraceEditOptionClick(const std::string& name);
void TraceEditOptionChange(const std::string& name, const std::string& text);

// --- start, batch, second line, labels, reference trace ---
void TraceEditStartClick(TTraceEditSender sender = TTraceEditSender::Dialog);
void TraceEditBatchStartClick();
void GenerateSpectrumClick(TTraceEditSender sender = TTraceEditSender::Dialog);
void LoadSecondLineClick();
void TraceEditSaveReferenceTraceClick();
void ProcessingLabelSpinEditChange(const std::string& text);
void ProcessingLabelSpinEditEnter();
void ProcessingLabelSpinEditExit();
void TraceNumberSpinEditChange(const std::string& text);
void TraceEditSequenceProcessingCheckClick();

// Sorts the secondary lines as the merge steps read them: alphabetically
// (case-blind), then, when the names differ in length and the user agrees,
// by length with the alphabetical order inside one length.
std::vector<std::string> SortSecondaryLines(std::vector<std::string> files);
