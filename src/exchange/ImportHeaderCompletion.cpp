#include "exchange/ImportHeaderCompletion.h"

#include "base/TextRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReport.h"
#include "geometry/HeaderRewriteFrame.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeRewrite.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"
#include "processing/TraceHeaderRewrites.h"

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

TProcessingStepRecord EditStep(const std::string& name, float value1 = 0, float value2 = 0) {
  TProcessingStepRecord step{};
  SetStepRecordName(step, name);
  step.DialogCode = 10;
  step.FilterValues[0] = value1;
  step.FilterValues[1] = value2;
  return step;
}

// The steps some formats always need after their import; empty for the others.
std::vector<TProcessingStepRecord> FixedImportSteps() {
  const std::string& format = Settings.ImportFormatName;
  if (format == "ASCII-GEOTOMCG") return {EditStep("XY-Exchange"), EditStep("YFlipProfile")};
  if (format == "MALA RD6" && ConversionRun.Dialog.ReadMarkerEvent) {
    const std::int32_t perLine = ImportSettings.TracesPer2DLine;
    const std::int32_t lines = perLine > 0 ? Header.TraceCount / perLine : 0;
    return {EditStep("resort-group", static_cast<float>(perLine), static_cast<float>(lines))};
  }
  return {};
}

// The project's import flow with the step files its gain and static steps
// read; false when there is none (a missing or unreadable file is skipped
// without a message).
bool LoadImportFlow() {
  const std::string file = platform::JoinPath(Settings.ProjectDirectory, kImportFlowFileName);
  if (!platform::FileExists(file)) return false;
  platform::TBinaryFile in(file);
  TProcessingFlow flow{};
  const bool read = in.OpenRead(sizeof flow) && in.ReadRecords(flow.data(), 1) == 1;
  in.Close();
  if (!read) return false;
  TStepGlobals& g = StepGlobals;
  g.SequenceProcessingFlow = flow;
  g.ProcessingFlowStepCount = CountProcessingFlowSteps(flow);
  for (std::size_t k = 0; k < g.SequenceStepFiles.size(); ++k) {
    const std::string name = StepRecordName(flow[k]);
    g.SequenceStepFiles[k].clear();
    if (name == "manual gain (y)")
      g.SequenceStepFiles[k] = platform::JoinPath(Settings.ProjectDirectory, "ygain.import");
    if (name == "static correction")
      g.SequenceStepFiles[k] = platform::JoinPath(Settings.ProjectDirectory, "correct.import");
  }
  return true;
}

// A name of the run's own for the flow's result beside the imported file,
// so that no processed profile of the line is replaced or deleted.
std::string ImportFlowResultName(const std::string& importedData) {
  std::string stem =
      platform::UniqueScratchName(platform::JoinPath(platform::ExtractFileDir(importedData), "IMPORTFLOW"));
  const std::size_t mark = stem.rfind(".~");
  if (mark != std::string::npos) stem.replace(mark, 2, "-");
  return stem + ".DAT";
}

struct TSavedFlowNames {
  std::string Slot1, Fourth, OutputData, OutputParameter;
  bool Single = false, Plot = false;
};

TSavedFlowNames SaveFlowNames() {
  return {Header.DataFileNames[1],        Header.FourthParameterFileName,    TraceIo.OutputDataFileName,
          Header.OutputParameterFileName, SequenceExecutor.SingleProcessing, SequenceExecutor.PlotProcData};
}

void RestoreFlowNames(const TSavedFlowNames& saved) {
  Header.DataFileNames[1] = saved.Slot1;
  Header.FourthParameterFileName = saved.Fourth;
  TraceIo.OutputDataFileName = saved.OutputData;
  Header.OutputParameterFileName = saved.OutputParameter;
  SequenceExecutor.SingleProcessing = saved.Single;
  SequenceExecutor.PlotProcData = saved.Plot;
}

// The result of the flow replaces the imported profile; false when it
// could not (the message has been shown).
bool TakeFlowResult(const std::string& result, const std::string& importedData,
                    const std::string& importedParameter) {
  Header.FourthParameterFileName = ParameterFileNameOf(result);
  ReadFileHeaderRecord(1, 2, 3);
  return !Header.HeaderReadFailed && CopyProfileWithHeader(result, importedData, importedParameter);
}

// Runs SequenceProcessingFlow on the imported profile. The header of the
// imported file is written first, because the flow reads it from there.
// A flow that fails or is cancelled leaves the imported profile as it was.
bool RunImportFlow() {
  TConversionRun& run = ConversionRun;
  CompleteImportHeader(true, false, run.ImportFileFlipped, 0);
  const std::string data = ProjectTree.ImportDataFileName;
  const std::string parameter = ParameterFileNameOf(data);
  const TSavedFlowNames saved = SaveFlowNames();
  // An import flow gives one result, whatever the sequence window shows.
  SequenceExecutor.SingleProcessing = false;
  SequenceExecutor.PlotProcData = false;
  Header.DataFileNames[1] = data;
  Header.FourthParameterFileName = parameter;
  ReadFileHeaderRecord(1, 2, 3);
  const std::string result = ImportFlowResultName(data);
  TraceIo.OutputDataFileName = result;
  Header.OutputParameterFileName = ParameterFileNameOf(result);
  bool first = true, unused = false, stop = Header.HeaderReadFailed;
  std::int32_t width = kSequenceReportLineWidth;
  platform::TBinaryFile report;
  SequenceRunFiles.FileNames = ImportSettings.MultiFileList;
  if (!stop)
    RunProcessingSequence(first, unused, stop, ProcessingStatus.CancelRequested, false, 1, 1, report, false,
                          width);
  const bool ok = !stop && !ProcessingStatus.CancelRequested && TakeFlowResult(result, data, parameter);
  platform::DeleteFile(result);
  platform::DeleteFile(ParameterFileNameOf(result));
  RestoreFlowNames(saved);
  if (ok) run.ImportFlowApplied = true;
  return ok;
}

bool RunFlowOfSteps(const std::vector<TProcessingStepRecord>& steps) {
  TStepGlobals& g = StepGlobals;
  g.SequenceProcessingFlow = TProcessingFlow{};
  for (std::size_t k = 0; k < steps.size() && k < g.SequenceProcessingFlow.size(); ++k)
    g.SequenceProcessingFlow[k] = steps[k];
  g.ProcessingFlowStepCount = CountProcessingFlowSteps(g.SequenceProcessingFlow);
  for (auto& file : g.SequenceStepFiles)
    file.clear();
  return RunImportFlow();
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
  const std::vector<TProcessingStepRecord> fixed = FixedImportSteps();
  // A fixed step that fails leaves the profile as imported and its message
  // shown; the run goes on, but it is no success.
  if (!fixed.empty() && !RunFlowOfSteps(fixed)) run.FixedImportStepFailed = true;
  if (ImportSettings.ApplyProcessingFlow && LoadImportFlow()) RunImportFlow();
}

namespace {

// The trace headers of the profile file data, read up to the first with a
// distance other than 0; false when it has one, or a trace could not be read.
bool HeadersWithoutDistance(const std::string& data, std::vector<TTraceHeaderRecord>& headers) {
  platform::TBinaryFile file(data);
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return false;
  }
  file.UseBlockBuffer(1 << 20);
  headers.assign(static_cast<std::size_t>(std::max(Header.TraceCount, 0)), TTraceHeaderRecord{});
  bool none = true;
  for (std::int32_t i = 1; i <= Header.TraceCount && none; ++i) {
    Seek64(file, static_cast<std::int64_t>(i) - 1);
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    if (TraceIo.TraceReadShort) {
      platform::ShowError("error during reading inputdatafile " + data + " at trace " + std::to_string(i));
      none = false;
      break;
    }
    headers[static_cast<std::size_t>(i - 1)] = TraceIo.TraceHeader();
    none = headers[static_cast<std::size_t>(i - 1)].Distance == 0;
  }
  file.Close();
  file.IOResult();
  return none;
}

// The distance of every trace of a zero-offset line whose reader gave none
// (all 0): from the trace increment the header holds, start + (i - 1) d along
// the line's direction; without an increment, from the distance marks the
// line carries (one mark each DistancePerTick metres, interpolated between
// marks and continued beyond the first and the last at their neighbours'
// spacing, the first trace at the start). A line with any distance of its own, or with neither source,
// stays as it was. GPS side files read afterwards replace these distances by
// those along their coordinates.
void WriteTraceDistances(const std::string& data) {
  const THeaderGlobals& h = Header;
  if (h.DataType != 0 || h.TraceCount < 2 || data.empty() || !platform::FileExists(data)) return;
  double start = 0, end = 0;
  GetProfileCoordinateRange(start, end);
  const bool fromIncrement = !ConversionRun.TraceIncrementMissing && h.TraceIncrement > 0;
  const bool fromMarks = ConversionRun.TraceIncrementMissing && h.DistancePerTick > 0;
  if (!fromIncrement && !fromMarks) return;
  // A file with a distance in any trace header keeps its headers: the
  // traces are looked at up to the first that has one (most imports give
  // the first trace one), and only a file without any is rewritten.
  std::vector<TTraceHeaderRecord> headers;
  if (!HeadersWithoutDistance(data, headers)) return;
  THeaderRewriteFrame frame;
  if (!frame.Open(data)) return;
  const auto n = static_cast<std::int32_t>(headers.size());
  std::vector<double> distance(static_cast<std::size_t>(n));
  if (fromIncrement) {
    const double d = end < start ? -static_cast<double>(h.TraceIncrement) : h.TraceIncrement;
    for (std::int32_t i = 0; i < n; ++i) distance[static_cast<std::size_t>(i)] = start + i * d;
  } else {
    std::vector<std::int32_t> marks;
    for (std::int32_t i = 0; i < n; ++i)
      if (headers[static_cast<std::size_t>(i)].Marker != 0) marks.push_back(i);
    if (marks.size() < 2) {
      frame.Abandon();
      return;
    }
    const double step = h.DistancePerTick * GetDistanceUnitsPerMeter();
    for (std::int32_t i = 0; i < n; ++i) {
      // The marks around trace i (the first or last pair outside them).
      const auto above = std::upper_bound(marks.begin(), marks.end(), i);
      const std::size_t k = std::clamp<std::size_t>(static_cast<std::size_t>(above - marks.begin()), 1,
                                                    marks.size() - 1);
      const double a = marks[k - 1], b = marks[k];
      distance[static_cast<std::size_t>(i)] = step * (static_cast<double>(k - 1) + (i - a) / (b - a));
    }
    // The first trace at the line's start, as with an increment.
    const double first = distance.front();
    for (double& d : distance) d += start - first;
  }
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!frame.Read(i)) return;
    TraceIo.TraceHeader().Distance = distance[static_cast<std::size_t>(i - 1)];
    if (!frame.Write()) return;
  }
  frame.Commit(false);
}

} // namespace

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
    if (written) WriteTraceDistances(ProjectTree.ImportDataFileName);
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
