// The import dialog's controls as plain state, and the routines that keep
// them consistent with the header globals and the import settings: one set
// of check boxes serves about fifty instrument formats, so captions, hints,
// enabled and visible states follow the format, the data type and the
// conversion sequence. The window (DataImportForm) mirrors this state into
// its widgets and forwards every user action to the handlers here, so the
// dialog's behaviour runs and is tested without a screen; the conversion
// engine and the readers read the same controls.
//
// One instance, `DataImportControls` (the design-time state); a test
// resets it with `DataImportControls = TDataImportControls{}`.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One control: what the window shows of it. Check boxes use Checked, edits
// and combo boxes Text, combo boxes and radio groups Items and ItemIndex,
// the comment memo Items as its lines.
struct TImportControl {
  std::string Caption;
  std::string Hint;
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  std::string Text;
  std::vector<std::string> Items;
  int ItemIndex = -1;
};

std::vector<std::string> ImportItemList(const char* const* items, std::size_t count);

struct TDataImportControls {
  TDataImportControls();

  // Groups.
  TImportControl ControlPanel, FilenameSpec, FormatSpec, SpecialInput, HeaderInput, ConversionMode,
      Coordinates, UpdateTraceHeaderGroupBox, SEGYCoordinates;

  // "ControlPanel".
  TImportControl StartConversion, EndButton, Help, Options1SpeedButton, PrimaryFile, SecondaryFile,
      CheckExistingFilesButton, CheckDataForNANValues, ApplyProcessingFlow, HeaderInfo;

  // "filename specification".
  TImportControl FileNameSpecBox, FileNameLabel, FileNameEdit, FileNameFactorLabel, FileNameFactorEdit;

  // "format specification".
  TImportControl InputFormatBox, OutputFormatBox, InputScalingEdit;

  // "ControlOptions".
  TImportControl ReadTraceInc, ReadStartTimeBoolean, ReadCoordinates, SwapBytesBoolean, SwapHeader,
      ControlFormatBoolean, ReadFileHeader, ReadTraceHeader, ReadMarkerEvent,
      UseSweepLengthInsteadSampleNumber, ManualSampleNumber, IEEEBoolean, UnsignedBoolean, TimeIncrementInPs,
      FixEndCoordinate, Ignore32BitWheelMarker, UseDZXMarkers, CoordSecInDegree, IgnoreCoordinateScaler,
      UnsignedCoordinates, SEGYIgnoreGroupCoord, SEGYDataFormat, SEGYDataFormatLabel, MinMarkerLabel,
      MinMarkerEdit, MaxMarkerLabel, MaxMarkerEdit, FreeBitGroup;

  // "Time and comment specification".
  TImportControl TimeIncrementLabel, TimeIncrementEdit, SampleNumberLabel, SampleNumberEdit, TimeDim,
      TimeDimBox, TimeRangeLabel, FileHeaderLabel, FileHeaderEdit, TraceHeaderLabel, TraceHeaderEdit,
      TimeResamplingLabel, TimeResamplingEdit, CommentMemo;

  // "ConversionMode".
  TImportControl ConvSequBox, LineDistanceLabel, LineDistanceEdit, MaxTracesLineLabel, MaxTracesLineEdit,
      TraceIncrementLabel, TraceIncrementEdit, TraceNrPer2DLineLabel, TraceNrPer2DLineEdit, Meandering,
      CheckTraceLength, MoveReceivers, MoveShots;

  // "Fileheader-coordinates": the coordinate labels carry the names of
  // their values, the edits the names with "Edit".
  TImportControl DistDimBox, ProfDir, ProfDirBox, ProfConst, ProfConstBox, XStart, XStartEdit, XEnd, XEndEdit,
      YStart, YStartEdit, YEnd, YEndEdit, ZStart, ZStartEdit, ZEnd, ZEndEdit, NumberEdit, DataTypeBox;

  // "update traceheaders/gps coordinates".
  TImportControl UpdateTraceHeaders, UTMConversion, CalculateDistancies, OffsetOnXPostition,
      GPSLatitudeCoordinate, UTMLatitudeCoordinate, UpdateTraceheadersImportDir, NoDegreeConversion,
      ConsiderBlankGPSLines, CorrectForOffset, GPSReadFromoneSingleFile, UseCorrectOffsetFile,
      UpdateCorrectOffsetSmooth, UpdateCorrectOffsetSmoothDirection;

  // The report area.
  TImportControl ListBox1, ExitListBox1, SaveListBox1, Memo1;

  // While clear, edits of the sample number and time increment do not
  // recompute the time range (ShowImportSettings writes both).
  bool TimeRangeUpdateEnabled = true;
};

inline TDataImportControls DataImportControls;

// What the dialog's routines ask of other windows; the window connects them.
struct TImportDialogHooks {
  // True while the 2D data-analysis window is shown.
  std::function<bool()> DataAnalysisVisible;
};

inline TImportDialogHooks ImportDialogHooks;

// --- settings transfer (the dialog pattern: globals -> controls -> globals) ---

// Controls from the header globals and import settings, then every caption,
// hint, enabled and visible state for the format, data type and sequence.
void ShowImportSettings();
// Header globals and import settings from the controls. A number box that
// holds no number throws EConvertError (base/NumberText.h).
void TakeImportSettings();
// The header checks before a run; every failed test shows its message and
// sets failed (all tests run).
void CheckImportSettings(bool& failed);
// Sample count and time increment from their boxes, and the time-range text.
void UpdateTimeRangeLabel();
// Defaults set when a format is chosen.
void SetImportFormatDefaults();
// The options of the chosen trace-header update source.
void UpdateTraceHeadersChange();
// The chosen "FREE XXBIT" width item ("" when none).
std::string ChosenFreeBitItem();
// The engine's and readers' view of the controls (ImportSettings and
// ConversionRun.Dialog), copied right before a conversion.
void CopyImportControlsForEngine();

// --- dialog life cycle (the window calls these) ---
void ImportDialogCreate();
// The interactive part of showing: MESSROH.PAR as the defaults.
void ImportDialogShowInteractive();
void ImportDialogActivate();
void ImportDialogClose();

// --- change and click handlers ---
// Sets a check box as code does: a change runs its click handler.
void SetImportCheckBox(TImportControl& box, bool checked);
void InputFormatBoxChange(const std::string& text);
void ConvSequBoxChange(const std::string& text);
void FileNameSpecBoxChange(const std::string& text);
void FileNameEditChange(const std::string& text);
void DistDimBoxChange(const std::string& text);
void ProfDirBoxChange(const std::string& text);
void ProfConstBoxChange(const std::string& text);
void TimeDimBoxChange(const std::string& text);
void DataTypeBoxChange(const std::string& text);
void ManualSampleNumberClick();
void SampleNumberEditChange(const std::string& text);
void TimeIncrementEditChange(const std::string& text);
void PrimaryFileClick(bool primarySender);
void ExitListBox1Click();
void ReadTraceIncClick();
void ReadCoordinatesClick();
void SwapBytesBooleanClick();
void ReadFileHeaderClick();
void IgnoreCoordinateScalerClick();
void UTMLatitudeCoordinateClick();
void CorrectForOffsetClick();
