#include "exchange/ImportHeaderCompletion.h"

#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReport.h"
#include "geometry/ProfileRange.h"
#include "platform/BinaryFile.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "processing/ProcessingStatus.h"
#include "processing/StepGlobals.h"
#include "processing/TraceHeaderRewrites.h"
#include "shell/Settings.h"
#include "shell/StartupState.h"
#include "shell/TextRoutines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Formats whose header gives a trace increment the end coordinate follows
// from (while it is known).
constexpr std::array<const char*, 21> kIncrementFormats = {"RADAN",
                                                           "RADAN_ANALOG",
                                                           "RAMAC",
                                                           "MALA RD3",
                                                           "MALA RD7",
                                                           "MALA RD6",
                                                           "IMPULSERADAR",
                                                           "DECOD",
                                                           "SEG2",
                                                           "SEGY",
                                                           "SEGY-PRISM",
                                                           "SEG2-RADAR",
                                                           "PULSEEKKO",
                                                           "IDS",
                                                           "UTSI",
                                                           "GEOSCAN32",
                                                           "GEOSCANNERS_GSF",
                                                           "VIY",
                                                           "FD-total wavefield",
                                                           "ASCII-3D-QUARVEN",
                                                           "ASCII-3COLUMS"};

bool EndFollowsFromIncrement() {
  const std::string& name = Settings.ImportFormatName;
  if (name == "EMR" || name == "DISCO") return true;
  if (ConversionRun.TraceIncrementMissing) return false;
  return std::any_of(kIncrementFormats.begin(), kIncrementFormats.end(),
                     [&](const char* n) { return name == n; });
}

char ProfileAxis() {
  const std::string dir = UpperCaseAnsi(Header.ProfileDirection);
  if (dir == "X" || Header.DataType == 1 || Header.DataType == 2) return 'X';
  if (dir == "Y" || Header.DataType == 5 || Header.DataType == 6) return 'Y';
  return 'Z';
}

void AxisRange(char axis, double*& start, double*& end) {
  THeaderGlobals& h = Header;
  start = axis == 'X' ? &h.XStart : axis == 'Y' ? &h.YStart : &h.ZStart;
  end = axis == 'X' ? &h.XEnd : axis == 'Y' ? &h.YEnd : &h.ZEnd;
}

void ApplyEndCoordinateRule(bool keepDirection) {
  double* start = nullptr;
  double* end = nullptr;
  AxisRange(ProfileAxis(), start, end);
  const double length = (Header.TraceCount - 1) * static_cast<double>(Header.TraceIncrement);
  if (ImportSettings.FixEndCoordinate) {
    *start = *end - length;
  } else if (!keepDirection && *end < *start) {
    *end = *start - length;
  } else {
    *end = *start + length;
  }
}

bool KeepsExistingParameterFile() {
  const std::int32_t code = Header.ImportFormatCode;
  return Settings.ReadExistingParFiles != 0 && (code == 1 || code == 5 || code == 8 || code == 19) &&
         platform::FileExists(Header.SecondParameterFileName);
}

void RecordFlipStep(const std::string& name, int optionValue) {
  TProcessingStepRecord step{};
  ClearProcessingFlowEntry(step);
  SetStepRecordName(step, name);
  step.FilterValues[0] = static_cast<float>(optionValue);
  StepGlobals.AppliedProcessingStep = step;
  AppendProcessingFlowStep(step, Header.ProcessingFlow);
}

// The flip goes through the trace-header rewrite of the processing library,
// in place on the imported data file; it records the step in the profile's
// history itself.
bool RunFlip(const std::string& stepName, int optionValue) {
  bool failed = false;
  ProcessingStatus.Memo1.Clear();
  if (ImportCompletionHooks.RewriteWithTraceHeaders) {
    ImportCompletionHooks.RewriteWithTraceHeaders(stepName, optionValue, failed);
    if (!failed) RecordFlipStep(stepName, optionValue);
    return !failed;
  }
  Header.DataFileNames[1] = ProjectTree.ImportDataFileName;
  TraceIo.OutputDataFileName = ProjectTree.ImportDataFileName;
  Header.OutputParameterFileName = ParameterFileNameOf(ProjectTree.ImportDataFileName);
  // The rewrite reads the profile through its parameter file.
  if (!WriteFileHeaderRecord(false)) return false;
  std::int32_t option1 = 0, option2 = 0, option3 = 0, option4 = 0;
  float value1 = static_cast<float>(optionValue), value2 = 0, value3 = 0, value4 = 0;
  RewriteWithTraceHeaders(failed, stepName, option1, option2, option3, option4, value1, value2, value3,
                          value4, false, ProcessingStatus.Memo1);
  return !failed;
}

} // namespace

void ApplyImportPostProcessing(bool caller, bool& flipped, double& lineStart, double& lineEnd) {
  (void)caller;
  TConversionRun& run = ConversionRun;
  run.ImportFlowApplied = false;
  GetProfileCoordinateRange(lineStart, lineEnd);
  ProfileRange.ProfileStart = lineStart;
  ProfileRange.ProfileEnd = lineEnd;
  flipped = run.ImportFileFlipped = false;
  if (Header.DataType == 2) return;
  const std::string savedSlot = Header.DataFileNames[1];
  // The profile positions of the line as recorded, before any flip.
  const double start = lineStart;
  const double end = lineEnd;
  std::string step;
  int option = 0;
  if (StartupState.ConversionSequence == kSequenceCombine) {
    if (ImportSettings.Meandering) {
      step = "XFlip-3DFile";
      option = start > end ? 2 : 1;
    }
  } else if (end < start) {
    step = "XFlipProfile";
  }
  if (!step.empty() && RunFlip(step, option)) flipped = run.ImportFileFlipped = true;
  Header.DataFileNames[1] = savedSlot;
}

bool CompleteImportHeader(bool writeHeader, bool skipWrite, bool keepDirection, int channelIndex) {
  THeaderGlobals& h = Header;
  if (h.TraceCount > 0 && !EndFollowsFromIncrement())
    ComputeTraceIncrementFromCoordinates(h.TraceCount);
  else
    ApplyEndCoordinateRule(keepDirection);
  if (StartupState.ConversionSequence == kSequence3DEquidistant && ConversionRun.TraceIncrementMissing)
    h.TraceIncrement = ConversionRun.ImportTraceIncrement;
  if (h.TraceIncrement <= 0) h.TraceIncrement = 1;
  if (h.DistanceDimension == "SPURNR." || h.DistanceDimension == "TRACENR.") h.TraceIncrement = 1;
  if (h.SamplesPerTrace != 0) h.TimeIncrement = h.TimeRange / static_cast<float>(h.SamplesPerTrace);
  bool written = true;
  if (writeHeader && !skipWrite) {
    if (KeepsExistingParameterFile()) ReadFileHeaderRecord(1, 0, 1);
    h.ParameterFileName = channelIndex == 0
                              ? platform::JoinPath(ProjectTree.RawDataDirectory, kMessrohFileName)
                              : h.SecondParameterFileName;
    if (h.DataType == 1 || h.DataType == 5 || h.DataType == 6) SetShotProfileCoordinates(true);
    if (h.DataType == 2) ResetSeveralShotsCoordinates(true);
    written = WriteFileHeaderRecord(true);
    if (written && ImportEngineHooks.UpdateTraceHeadersFromGps) {
      bool failed = false;
      ImportEngineHooks.UpdateTraceHeadersFromGps(failed);
    }
  }
  ClearProcessingFlow(h.ProcessingFlow);
  ClearProcessingFlowEntry(StepGlobals.AppliedProcessingStep);
  return written;
}

void TraceIncrementFromSpan(std::int32_t scanCount) {
  const THeaderGlobals& h = Header;
  const char along = ProfileAxis();
  double* start = nullptr;
  double* end = nullptr;
  AxisRange(along, start, end);
  const double dp = std::fabs(*end - *start);
  const std::string c = UpperCaseAnsi(h.ProfileConstantDirection);
  double dc = 0;
  if ((c == "X" || c == "Y" || c == "Z") && c[0] != along) {
    AxisRange(c[0], start, end);
    dc = std::fabs(*end - *start);
  }
  Header.TraceIncrement =
      scanCount <= 0 ? 0.0f : static_cast<float>(std::sqrt(dp * dp + dc * dc) / scanCount);
}

void EstimateTraceIncrement(std::int32_t traceCount) {
  TraceIncrementFromSpan(ConversionRun.ScanCount > 0 ? ConversionRun.ScanCount : traceCount);
}
