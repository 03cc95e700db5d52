// The compact geometry and processing panel of the 2D edition: every newly
// opened line passes through it. The user sets the line geometry (start,
// end, trace increment, shot position, lateral offset, time unit, start
// time, nominal frequency) and the plot scale, and ticks any of fifteen
// processing steps; "apply" turns the ticked steps into a flow, runs it on
// the file as it was opened, makes the result the primary line and keeps
// geometry and flow in the line's own parameter file
// <project>/PROCDATA/<line>.par (or in a chosen project processing file),
// from which the panel restores them when the line is opened again.
//
// The panel's controls are plain state here, as the import dialog keeps
// its own (exchange/ImportOptions.h): the window (windows/procdialogs/
// Korvexw2DLiteGeometryForm) mirrors `CompactPanelControls` into its widgets
// and forwards every user action to the handlers below, so the panel works
// and is tested without a screen.
//
// Two instances: `CompactPanel` (the unit state) and `CompactPanelControls`
// (the design-time control states); a test resets them with
// `CompactPanel = TCompactPanelGlobals{}` and
// `CompactPanelControls = TCompactPanelControls{}`.
#pragma once
#include "exchange/ImportOptions.h"
#include "model/ProcessingStep.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One control as the window shows it (caption, check state, text, items).
using TPanelControl = TImportControl;

// The geometry of the line as it was opened (or as its line file gave it);
// "reset geometry" returns to it.
struct TSavedLineGeometry {
  double ProfileStart = 0;
  double ProfileEnd = 0;
  double ProfileCrossStart = 0;
  double ProfileCrossEnd = 0;
  float TraceIncrement = 0;
  float ShotPosition = 0;
  // The time increment as the import wrote it; the time unit chosen in
  // the panel is applied to it afresh at every apply.
  float ImportedTimeIncrement = 0;
  float NominalFrequency = 0;
  std::string TimeDimension;
};

// A file dialog of the panel: the set-up and, after OK, the chosen file.
struct TCompactFileDialog {
  std::string InitialDir;
  std::string Filter;
  // Appended (with ".") to a chosen name without extension.
  std::string DefaultExt;
  bool Save = false;
  std::string FileName;
};

struct TCompactPanelGlobals {
  // Set by the 2D window before it shows the panel for a newly opened
  // line: the next activation initialises the panel for it and clears it.
  bool NewLineLoaded = false;
  // False while the panel fills its edits itself; the geometry edits then
  // do not write back.
  bool CompactPanelEditsLive = false;
  TSavedLineGeometry SavedLineGeometry;
  // The project processing file chosen with "project processing"; empty:
  // the line's own file.
  std::string ProjectProcessingFileName;
  // "show warning messages": read by the first-arrival static correction
  // for its warning about different phase polarities.
  bool ShowWarningMessages = true;
  // Largest absolute amplitude of the file as opened (from the scan at
  // activation): the first-arrival threshold is a tenth of it.
  float MaxAbsAmplitude = 0;
  // The static-correction panel lies below the dewow panel ("move down").
  bool StaticCorrectionBelowDewow = false;
  // The file dialogs: "project processing" (OpenDialog1), "save
  // act.processing" (SaveDialog1) and the topography file of "correct
  // topography" (OpenDialog2). They run through the dialog facade under
  // these names; a test answers one by setting its FileName in a queued
  // handler.
  TCompactFileDialog OpenDialog1, SaveDialog1, OpenDialog2;
};

inline TCompactPanelGlobals CompactPanel;

inline constexpr const char* kGeometryFileQuestion =
    "processing/geometry parameterfile already found - do you wish to load the geometry and filter "
    "informations from this file?";
inline constexpr const char* kProjectFileMissingMessage = "chosen project processing file does not exist";
inline constexpr const char* kTraceIncrementNotPositiveMessage =
    "attention traceincrement <= 0 and no x-flipping active - traceincrement set to 1";
inline constexpr const char* kPlotOptionsOpenMessage = "plot options menu already open - please close it";
inline constexpr const char* kTraceCoordinateTableMissingMessage =
    "the trace-coordinate table is not available in this version";
inline constexpr const char* kTopographyFilter = "topography(top*.*)|top*.*";

struct TCompactPanelControls {
  TCompactPanelControls();

  // Group boxes.
  TPanelControl Geometry, FileInformation, ControlPanel, FilterSpecification;

  // "Geometry/Plotoptions".
  TPanelControl StartEdit, EndEdit, TraceIncEdit, ShotPosEdit, LatOffsetEdit, StartTimeEdit, TimeDimBox,
      ResetGeom, ShowTraceHeaderTabella, PlotscaleEdit, SpinButton1, Options1SpeedButton;

  // "file information".
  TPanelControl FileName, TraceNumber, SampleNumber, NominalFrequencyEdit, GeometryFileCheck,
      ShowWarningMessage;

  // The control panel.
  TPanelControl ApplyButton, CloseButton, ResetProc, SaveProc, ProjectProcessing, ProjectProcessingLabel,
      WorkingDirectory;

  // "filter specification": the fifteen step boxes and their edits.
  TPanelControl XFlipProfile;
  TPanelControl SubtractDCShift, SubtractDCShiftEdit1;
  TPanelControl StackTraces, StackTracesEdit1;
  TPanelControl StaticCorrection, StaticCorrectionGroup, StaticCorrectionUseMean, MaxPhasePanel,
      StaticCorrectionStartTimeEdit, StaticCorrectionEndTimeEdit, StaticCorrectionPolarity, SpeedPickDown,
      SpeedPickUp;
  TPanelControl SubtractMean, SubtractMeanEdit1;
  TPanelControl TimeCut, TimeCutEdit;
  TPanelControl Compress, CompressEdit1, CompressEdit2;
  TPanelControl GainFunction, GainFunctionEdit1, GainFunctionEdit2, GainFunctionEdit3, GainFunctionEdit4;
  TPanelControl Bandpassbutterworth, BandpassbutterworthEdit1, BandpassbutterworthEdit2;
  TPanelControl BackgroundRemoval;
  TPanelControl RunAverage, RunAverageEdit1;
  TPanelControl SubAverage, SubAverageEdit1;
  TPanelControl FKMigration, FKMigrationEdit1;
  TPanelControl CorrectTopography, CorrectTopographyEdit1;
  TPanelControl ExtractDataPart, ExtractDataPartEdit1, ExtractDataPartEdit2, ExtractDataUpdateCoordinates;

  // The fifteen step boxes in the order of their panels from the top
  // (static correction in its design place, above the dewow panel).
  std::vector<TPanelControl*> StepBoxes();
};

inline TCompactPanelControls CompactPanelControls;

// StaticCorrectionGroup items.
inline constexpr int kStaticReadStartTime = 0;
inline constexpr int kStaticFirstArrival = 1;
inline constexpr int kStaticMaxPhase = 2;

// What the panel asks of the windows; unset hooks count as a cancelled
// dialog, a normal cursor and no trace-coordinate table.
struct TCompactPanelHooks {
  // Production: shows the file dialog on the set-up and returns the modal
  // result (mrOk with FileName set when a file was chosen).
  std::function<int(TCompactFileDialog& dialog)> ExecuteFileDialog;
  // The hourglass during a run (true) and the normal cursor after it.
  std::function<void(bool busy)> SetBusyCursor;
  // Shows the trace-coordinate table modally (mode 3, the buttons that
  // take the coordinates to and from the file header).
  std::function<void()> ShowTraceCoordinateTable;
};

inline TCompactPanelHooks CompactPanelHooks;

// --- life cycle ---

// ProjectProcessingFileName emptied.
void CompactPanelCreate();
// The activation: starts again from the file as opened
// (GeneratedDataFileName; without one the primary line stays), scans it for its dominant frequency, fills the
// information and, for a newly loaded line, resets the steps, takes the
// SEG-Y/SEG-2 receiver geometry, and restores geometry and steps from the
// line file (after asking) or the project processing file.
void CompactPanelActivate();

// --- the two unit routines ---

// Reset processing: the step edits from the nominal frequency, the time
// range, the plot velocity and the trace count, all steps unticked
// (frequencyScale := 1000). Reset geometry: the saved geometry into the
// header globals and the edits.
void ResetCompactPanel(float& frequencyScale, bool resetProcessing, bool resetGeometry);
// Builds the flow of the ticked steps, runs it on DataFileNames[1] and
// writes the line (or project) parameter file. Nothing without a primary
// file. A step edit that holds no number throws EConvertError
// (base/NumberText.h) before anything is changed.
void ApplyCompactProcessing();

// The steps of the panel for the current edits, as ApplyCompactProcessing
// appends them (without the topography question and without running).
// Throws EConvertError like ApplyCompactProcessing.
TProcessingFlow BuildCompactProcessingFlow(std::int32_t& count);

// Ticks the step boxes and fills their edits from the entries of a flow,
// compared by whole name; traceCount is the last trace of the extract range.
void RestoreCompactPanelSteps(const TProcessingFlow& flow, std::int32_t traceCount);

// --- handlers (the window forwards its controls here) ---

// "apply" and "apply/close" up to the replot: the trace increment check,
// the run and the plot check. Throws EConvertError (nothing changed) when
// an edit holds no number.
void CompactApplyClick();
void CompactResetProcClick();
void CompactResetGeomClick();
// The geometry edits: the new text of the edit.
void CompactTraceIncEditChange(const std::string& text);
void CompactStartEditChange(const std::string& text);
void CompactEndEditChange(const std::string& text);
void CompactLatOffsetEditChange(const std::string& text);
void CompactShotPosEditChange(const std::string& text);
void CompactStartTimeEditChange(const std::string& text);
void CompactNominalFrequencyEditChange(const std::string& text);
// The plot-scale edit and the spin step (+1 up, -1 down); the window then
// applies again.
void CompactPlotscaleEditChange(const std::string& text);
void CompactSpinButton1Click(bool up);
// "working directory": item 0 the program directory, 1 the data directory.
void CompactWorkingDirectoryClick(int item);
// "project processing" ticked or cleared: the project file chosen or
// forgotten, and the line initialised again.
void CompactProjectProcessingClick(bool checked);
// "save act.processing": applies and writes the header with the flow to a
// chosen file.
void CompactSaveProcClick();
// "trace coordinates".
void CompactShowTraceHeaderTabellaClick();
// The static-correction panel below (down) or above the dewow panel.
void CompactSpeedPickDownClick();
void CompactSpeedPickUpClick();
void CompactStaticCorrectionGroupClick(int item);
void CompactShowWarningMessageClick(bool checked);

// The plot-scale text of the current plot mode (the 2D window shows the same).
std::string CompactPlotScaleText();
// <project>/PROCDATA/<line>.par of the current line.
std::string CompactLineFileName();
