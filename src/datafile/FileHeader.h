// The profile header: the header globals that every unit reads and writes,
// and the parameter file (`TFileHeaderRecord`, 3568 bytes; the older
// 2196-byte form is converted on reading) in which a profile keeps them.
// One instance, `Header`; `Header = THeaderGlobals{}` gives a blank state for
// tests, `ResetFileHeaderGlobals` the defaults of a new profile.
#pragma once
#include "model/ProcessingStep.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kFileHeaderRecordSize = 3568;
inline constexpr int kLegacyFileHeaderRecordSize = 2196;

// Byte images of the two stored forms.
struct TFileHeaderRecord {
  std::array<unsigned char, kFileHeaderRecordSize> Bytes{};
};
struct TLegacyFileHeaderRecord {
  std::array<unsigned char, kLegacyFileHeaderRecordSize> Bytes{};
};

struct TTimesliceClass {
  std::int16_t Lower = 0;
  std::int16_t Upper = 0;
};

struct THeaderGlobals {
  // Texts of the record (8-bit ANSI text, at most 20 characters when stored).
  std::string ManualFileName;
  std::string ProfileDirection = "X";
  std::string ProfileConstantDirection = "Y";
  std::string DataTypeName = "ZERO-OFFSET";
  std::string HeaderSpareText1;
  std::string AcquisitionDate;
  std::string UtmZone;
  std::string PlotMode = "Pointmode";
  std::string ShowWiggleText = "LINIE";
  std::string FileNameSpecification = "original name";
  std::string DistanceDimension = "METER";
  std::string TimeDimension = "ns";
  std::string HeaderSpareText2;
  std::string XAxisName;
  std::string YAxisName;
  std::string ValueDimension = "AMPLITUDE";
  std::string ProcessingAuxFileName;

  // Integers of the record.
  std::int32_t SamplesPerTrace = 0;
  std::int32_t WiggleFillMode = 50;
  std::int32_t WiggleScaleNorm = 4;
  std::int32_t HeaderSpareInt1 = 1;
  std::int32_t LineNumber = 0;
  std::int32_t WiggleClip = 100;
  std::int32_t DataFormatCode = 2;
  std::int32_t HeaderSpareInt2 = 0;
  std::int32_t MarkerFlag = 0;
  std::int32_t GainPointCount = 0;
  std::int32_t DataType = 0;
  std::int32_t ImportFormatCode = 0;
  std::int32_t HeaderTraceCount = 0;

  // Reals of the record (32-bit in memory unless the record keeps 64 bits).
  float TraceIncrement = 0;
  float TimeIncrement = 0;
  float TimeRange = 0;
  double StartTime = 0;
  float DistancePerTick = 0;
  float WiggleScale = 0;
  float InputScaling = 1;
  double XStart = 0, YStart = 0, ZStart = 0;
  double XEnd = 0, YEnd = 0, ZEnd = 0;
  float PlotScale = 1;
  float ShotPosition = 0;
  float SRDistance = 0;
  float NominalFrequency = 0;
  float LineIncrement = 0;
  float CmpBinSize = 0;
  float OffsetBinSize = 0.0001f;

  // Tables and the tail (entries 1..n at [0..n-1]).
  std::array<TTimesliceClass, 16> TimesliceClassTable{};
  std::array<std::string, 12> HeaderCommentLines{};
  std::array<float, 8> GainPointTimes{};
  std::array<float, 8> GainPointValues{};
  float AmplitudeZeroLevel = 0;
  float ShotLateralOffset = 0;
  float ScansPerSecond = 0;
  float ChannelNumber = 1;
  TProcessingFlow ProcessingFlow{};

  // Globals beside the record fields.
  std::int32_t TraceCount = 0;
  std::string DistanceUnitLabel = "m";
  // Frequency unit of spectra of the current profile ("MHZ", "HZ", ...), set
  // with the velocity unit by GetVelocityUnitFactor.
  std::string FrequencyDimension = "MHZ";
  std::string DepthAxisName;
  std::string ZAxisName;
  std::string HeaderComment1;
  std::string HeaderComment2;
  bool TimeAxisIsTime = true;
  bool ShowWiggleInPointMode = false;
  std::int32_t PlotEveryNthTrace = 1;
  std::int32_t PlotFirstTrace = 1;
  bool UserXAxisName = false;
  bool UserYAxisName = false;
  bool ManualPlotRange = false;
  float FileNameFactor = 1;

  // File slots 0..3 and the target of a write with the flag clear.
  std::string ParameterFileName;
  std::string SecondParameterFileName;
  std::string ThirdParameterFileName;
  std::string FourthParameterFileName;
  std::string OutputParameterFileName;
  // Data file of each display slot 1..12 (index 0 unused).
  std::array<std::string, 13> DataFileNames{};

  bool HeaderReadFailed = false;
  bool HeaderReadStarted = false;
  bool ShowHeaderReadErrors = true;
  // Set when the last parameter-file write failed (message already shown).
  bool HeaderWriteFailed = false;
  // Drive number of the last file written (kept for the stored form; the
  // free-space tests use the file's own path).
  std::uint8_t ProjectDriveNumber = 0;
};

inline THeaderGlobals Header;

// Reading and writing the parameter files of file slots 0..3.
void ReadFileHeaderRecord(int slot, int decodeMode, int file);
// The header of DataFileNames[slot] (decode mode 0, or 1 to keep the display
// settings). A data file whose name derives to itself ("X.PAR", "X.05R") is
// refused with HeaderReadFailed, so that no later write can replace it.
void ReadHeaderOfDataFile(int slot);
void ReadHeaderOfDataFileKeepDisplay(int slot);
// Returns false (and sets Header.HeaderWriteFailed) when a file could not be
// written: no space (with the check on), a write error, or a target that is
// the data file of a display slot or the output data file. Each file is
// replaced only when complete; an empty target name is skipped.
bool WriteFileHeaderRecord(bool flag);
bool WriteLegacyFileHeaderRecord(bool flag);

void DecodeFileHeaderRecord(const TFileHeaderRecord& record, int slot, int decodeMode);
void EncodeFileHeaderRecord(TFileHeaderRecord& record);
void ClearFileHeaderRecord(TFileHeaderRecord& record);
void ConvertLegacyFileHeader(TFileHeaderRecord& record, const TLegacyFileHeaderRecord& legacy);
void ConvertToLegacyFileHeader(const TFileHeaderRecord& record, TLegacyFileHeaderRecord& legacy);

void ResetFileHeaderGlobals();
void SetDefaultXAxisName();
void SetDefaultYAxisName();
void SetFrequencyAxisName(bool xAxis);
void SetTimeDimensionFromImportFormat();
void SetDefaultPlotScaleForImportFormat();

void ComputeTraceIncrementFromCoordinates(int traceCount);
void GetProfileCoordinateRange(double& start, double& end);
void SetProfileCoordinateRange(double start, double end);
void GetConstantCoordinateRange(double& start, double& end);
void SetConstantCoordinateRange(double start, double end);
void ShiftConstantCoordinateRange(float offset);

void ReadCommentMarkerText(std::string& text, int markerCode);

// The parameter file of a data file: "X.DAT" -> "X.PAR", "X.05T" -> "X.05R".
std::string ParameterFileNameOf(const std::string& dataFileName);
