// The 3D scan tool's survey description: the plain mirror of its window's
// controls (`Kor3DScanControls`, shown by windows/fixedarray/Kor3DScanForm),
// the tool's numeric and run globals (`Scan3D`), the settings file
// Kor3DScan.fil that brings the description back at the next use, and the
// rules that enable the controls for a format and an acquisition type.
// Tests reset both with `Kor3DScanControls = TKor3DScanControls{}` and
// `Scan3D = TScan3DGlobals{}`.
#pragma once
#include "exchange/ImportOptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Data formats of `DataFormatRadioGroup`, by item index.
inline constexpr int kScanFormatRd3 = 0;
inline constexpr int kScanFormatIds = 4;
inline constexpr int kScanFormatSegy = 6;
inline constexpr int kScanFormatRd6 = 7;
inline constexpr int kScanFormatIdsFixedArray = 8;
inline constexpr int kScanFormatCount = 11;

// The import format name, code and file filter of format index f.
struct TScanFormat {
  const char* Item;
  const char* ImportName;
  std::int32_t ImportCode;
  const char* Filter;
};
const TScanFormat& ScanFormat(int f);

// Heights of the processing panels whose order the user chooses; the
// panels are stacked, so a move swaps two tops.
inline constexpr int kStaticCorrectionBoxHeight = 57;
inline constexpr int kDewowBoxHeight = 25;
inline constexpr int kMigrationGroupHeight = 41;
inline constexpr int kGainBoxHeight = 65;

struct TKor3DScanControls {
  TKor3DScanControls();

  // "number of scans and traces".
  TImportControl DataFormatRadioGroup, DataAcquisitionType, TracesXScanLabel, TracesXScanEdit, NumberXScanLabel,
      NumberXScanEdit, TracesYScanLabel, TracesYScanEdit, NumberYScanLabel, NumberYScanEdit, LineIncrementLabel,
      LineIncrementEdit, DifferentLineIncrement, Do3DTraceInterpolation, AnalyseXCuts3DFile, AnalyseYCuts3DFile,
      AnalyseXScans, AnalyseYScans, FlipSortingXScans, FlipSortingYScans, MalaReadBaseline, MalaReadBaselineValue,
      IDSOldFormat, VelocityLabel, VelocityEdit, FrequencyEdit, DistanceDimensionGroupBox, InputScalingEdit;
  // "processing box".
  TImportControl ProcessXYScansIndependently, AddXYScansByXOR, AddXYScansByEnvelope, FlipEverySecondScan,
      FlipEverySecondScanEdit, CompressInTimeDirection, CompressInTimeDirectionEdit, CompressInScanDirection,
      CompressInScanDirectionEdit, SubtractDCShift, StaticCorrection, StaticCorrectionGroup, StaticCorrectionUseMean,
      Dewow, TimeCut, TimeCutEdit, BackgroundRemoval, BackgroundGroup, Bandpassbutterworth, BandpassbutterworthEdit1,
      BandpassbutterworthEdit2, SubAverage, SubAverageEdit1, Migration, MigrationRadioGroup, Gain, GainFunctionEdit1,
      GainFunctionEdit2, GainDampingEdit, GainFunctionEdit4, SpeedCorrectionDown, SpeedCorrectionUp, SpeedPickDown,
      SpeedPickUp;
  // Control box.
  TImportControl FileNameEdit, FileNameExistLabel, Start3DScan, Exit3DScan, BitBtn1, WorkingDirectory, AboutButton,
      Load3DFile;

  // Tops of the movable panels within the processing box.
  int StaticCorrectionTop = 60;
  int DewowTop = 60 + kStaticCorrectionBoxHeight;
  int MigrationTop = 400;
  int GainTop = 400 + kMigrationGroupHeight;
};

inline TKor3DScanControls Kor3DScanControls;

struct TScan3DGlobals {
  // The tool's numeric parameters.
  float ScanGainDamping = 0, ScanGainLinear = 0, ScanGainStartTime = 0, ScanGainMax = 10000;
  float ScanBandpassLow = 0, ScanBandpassHigh = 4000, ScanTimeCutRange = 0;
  std::int32_t ScanAverageTraces = 0, ScanCompressFactor = 1, ScanTimeCompressFactor = 1;
  bool ScanSettingsLoading = false;

  // Left by the import for the later stages of a run.
  bool ScanAutoFlip = false;
  double ScanPolarizationOffset = 0;
  // Profile start and end, cross start and end of each polarization.
  std::array<double, 4> ScanPolarization1Range{};
  std::array<double, 4> ScanPolarization2Range{};
  // Number of files of the last file choice.
  std::int32_t LastFileChoiceCount = 0;
  // The per-file table of the fixed-array and baseline path: along-scan
  // start, cross position and trace count of file n at [n - 1].
  std::vector<double> FileStarts, FileCrossPositions, FileTraceCounts;
  double SmallestStartOfFiles = 0;
  bool LastDirectionX = true;
  std::array<double, 2> CrossRangeX{}, CrossRangeY{};
  // The base name of the run's files (ScanManualFileName of the typed
  // name) and the raw survey file the import wrote ("" before one); kept
  // here, since reading any parameter file changes Header.ManualFileName.
  std::string ManualFileName = "Scan3DFile";
  std::string RawFileName;

  // The two parts of a run (1 x part, 2 y part) and their sample counts.
  std::array<std::string, 3> ScanPartFileNames{};
  std::array<std::int32_t, 3> ScanPartSamples{};
  float Scan3DMaxValue = 0;
  std::int32_t SavedTraces = 0;
};

inline TScan3DGlobals Scan3D;

// The edits into their globals. An empty text or a lone "-", "." or ","
// leaves a global unchanged; other text that is no number throws
// EConvertError (the window's action shows it and ends).
void ReadScanParameters();
// The globals into the edits (reals with 7 significant digits).
void ShowScanParameters();
// The defaults a show starts from (LineIncrement and InputScaling keep theirs).
void SetScanParameterDefaults();

// Settings file ProgramDataDirectory/Kor3DScan.fil.
std::string ScanSettingsFileName();
// False when the file could not be written (nothing is said).
bool SaveScanSettings();
// False when the file could not be opened: nothing changes, the
// working-directory group stays. A line that is no number ends the reading.
bool LoadScanSettings();
// A real in the settings file's 23-character scientific field.
std::string ScanSettingsReal(double value);

// The enabling rules for the format and the acquisition type (also after
// "process x- and y-scans independently" and "interpolate scan to trace
// increment"); corrects forbidden combinations with their messages.
void ApplyScanEnablingRules();

// Small handlers.
void ScanFormatClick(int index);
void ScanAcquisitionTypeClick(int index);
void MalaReadBaselineClick();
void FlipEverySecondScanClick();
void DistanceDimensionClick(int index);
void ScanFileNameChange(const std::string& text);
void SpeedCorrectionDownClick();
void SpeedCorrectionUpClick();
void SpeedPickDownClick();
void SpeedPickUpClick();
// Item 0 "program directory", 1 "manual directory" (the project-directory
// dialog, chooseDirectory; an empty result keeps the directory).
void WorkingDirectoryClick(int index, const std::string& chosenDirectory);

// The base name of the tool's files: at most 20 characters of the typed
// name (reduced to one safe file-name component), "Scan3DFile" when empty,
// "_" appended up to 8 characters.
std::string ScanManualFileName(const std::string& typed);
