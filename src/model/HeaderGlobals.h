// The header globals: the values of the profile in hand that every unit
// reads and writes. One instance, `Header`; `Header = THeaderGlobals{}` gives
// a blank state for tests. The parameter file that stores them, and the
// defaults of a new profile (`ResetFileHeaderGlobals`), are in
// datafile/FileHeader.h.
#pragma once
#include "model/ProcessingStep.h"

#include <array>
#include <cstdint>
#include <string>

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
