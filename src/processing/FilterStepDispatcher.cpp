#include "processing/FilterStepDispatcher.h"

#include "base/NumericRoutines.h"
#include "base/TextRoutines.h"
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "processing/DeclipUnwrap.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/External64BitProgram.h"
#include "processing/InverseQDeconvolution.h"
#include "processing/OutputNaming.h"
#include "processing/OutputTraceHeader.h"
#include "processing/PhaseAlignment.h"
#include "processing/RoutineTable.h"
#include "processing/TraceFilterLoopSteps.h"

#include <algorithm>
#include <cmath>

// --- which road runs a step ---

namespace {

struct TDispatchName {
  const char* StepName;
  const char* Routine;
  std::int32_t Mode;
  std::int32_t SizeFactor;
  bool TraceLimit;
};

// The steps that whole-profile routines run; the seven with a size factor
// may go to the external 64-bit program.
constexpr TDispatchName kDispatchTable[] = {
    {"mov.window spectrum", "MovingWindowSpectrum", 0, 0, false},
    {"extract wavelet", "ExtractWavelet", 0, 0, false},
    {"running average", "RunningAverageFilter2D", 0, 0, false},
    {"average xy-filter", "XyFilter2D", 0, 0, false},
    {"median xy-filter", "XyFilter2D", 0, 0, false},
    {"dilation xy-filter", "XyFilter2D", 0, 0, false},
    {"erosion xy-filter", "XyFilter2D", 0, 0, false},
    {"sharpen edges xy", "XyFilter2D", 0, 0, false},
    {"constrain borders", "ConstrainBorders", 0, 0, false},
    {"compress", "CompressExpandTraces", 0, 0, false},
    {"compress 3D-file", "CompressExpandTraces", 0, 0, false},
    {"expand", "CompressExpandTraces", 0, 0, false},
    {"stack traces", "CompressExpandTraces", 0, 0, false},
    {"subtract traces", "CompressExpandTraces", 0, 0, false},
    {"expand 3D-file", "Expand3DFile", 0, 0, false},
    {"average 3D-filter", "Average3DFilter", 0, 0, false},
    {"Kirchhoff migration", "KirchhoffMigration", 0, 0, false},
    {"Kirchhoff 2D-veloc", "KirchhoffMigration", 0, 0, false},
    {"topography migration", "KirchhoffMigration", 0, 0, false},
    {"diffraction stack", "KirchhoffMigration", 1, 0, false},
    {"diffraction 2D-veloc", "KirchhoffMigration", 1, 0, false},
    {"FD-migration", "FdMigration", 1, 4, false},
    {"timedepth conversion", "TimeDepthConversion", 0, 0, false},
    {"prestack migration", "PrestackMigration", 0, 4, false},
    {"3D-diffraction stack", "Migration3D", 1, 4, false},
    {"3D-Kirchh. migration", "Migration3D", 0, 4, false},
    {"3D-Kirchh. 2D-vel.", "Migration3D", 0, 4, false},
    {"fk migration (Stolt)", "StoltMigration", 0, 8, true},
    {"3D-fk migration", "StoltMigration3D", 0, 8, false},
    {"semblance", "SemblanceSection", 0, 0, false},
    {"3D-semblance", "SemblanceSection", 0, 0, false},
    {"deconvolution/shap.", "DeconvolutionShaping", 0, 0, false},
    {"rotate 2 components", "RotateTwoComponents", 0, 0, false},
    {"texture attribute", "TextureAttribute", 0, 0, false},
    {"spectrum spikes", "FilterSpectrumSpikes", 0, 0, false},
};

} // namespace

std::optional<TFilterDispatchRow> FindFilterDispatchRow(const std::string& stepName) {
  const TStepGlobals& g = StepGlobals;
  if (stepName == "subtracting average")
    return TFilterDispatchRow{g.StepOption1 == 2 ? "XyFilter2D" : "RunningAverageFilter2D"};
  if (stepName == "expand" && platform::Round(g.StepFilterValue3) == 1)
    return TFilterDispatchRow{"ExpandTracesInMemory"};
  for (const TDispatchName& d : kDispatchTable)
    if (stepName == d.StepName) return TFilterDispatchRow{d.Routine, d.Mode, d.SizeFactor, d.TraceLimit};
  return std::nullopt;
}

// --- step hooks of the trace loop ---

namespace {

// The frequency unit of a spectrum of data in the given time unit.
std::string FrequencyUnitOf(const std::string& timeUnit) {
  const std::string u = UpperCaseAnsi(timeUnit);
  if (u.rfind("MS", 0) == 0) return "HZ";
  if (u.rfind("US", 0) == 0 || (!u.empty() && u[0] == '\xB5')) return "KHZ";
  if (u.rfind("PS", 0) == 0) return "GHZ";
  return "MHZ";
}

// Spectra: n = the power of two of the padded input; the output holds n/2
// frequencies from 0, cut at the maximum frequency (filter value 4).
bool PrepareSpectrumOutput(TFilterLoopRun& run) {
  const TStepGlobals& g = StepGlobals;
  const std::int64_t padded = static_cast<std::int64_t>(run.InputSamples) * g.StepOption1;
  const std::int32_t n =
      NextPowerOfTwo(static_cast<std::int32_t>(std::clamp<std::int64_t>(padded, 0, 1 << 30)));
  Header.SamplesPerTrace = n / 2;
  Header.TimeDimension = FrequencyUnitOf(Header.TimeDimension);
  SetFrequencyAxisName(false);
  Header.StartTime = 0;
  const double period = n * run.InputTimeIncrement;
  Header.TimeIncrement = period > 0 ? static_cast<float>(1000.0 / period) : 0.0f;
  if (Header.TimeIncrement > 0 &&
      (Header.SamplesPerTrace - 1) * static_cast<double>(Header.TimeIncrement) > g.StepFilterValue4)
    Header.SamplesPerTrace = platform::Round32(g.StepFilterValue4 / Header.TimeIncrement);
  return true;
}

// Resampling: the new interval (filter value 1), with option 1 = 1 moved to
// a power-of-two ratio of the old one.
bool PrepareResampledOutput(TFilterLoopRun& run) {
  const TStepGlobals& g = StepGlobals;
  const double old = run.InputTimeIncrement;
  const double wanted = g.StepFilterValue1;
  if (!(wanted > 0)) {
    platform::ShowError("timeincrement <= 0");
    run.Abort = true;
    return false;
  }
  Header.TimeIncrement = static_cast<float>(wanted);
  if (g.StepOption1 == 1 && old > 0) {
    if (old < wanted)
      Header.TimeIncrement = static_cast<float>(NextPowerOfTwo(platform::Round32(wanted / old)) * old);
    else if (old > wanted)
      Header.TimeIncrement = static_cast<float>(old / NextPowerOfTwo(platform::Round32(old / wanted)));
  }
  Header.SamplesPerTrace = platform::Round32(run.InputSamples * old / Header.TimeIncrement);
  return true;
}

TTraceLoopStepTable BuildTraceLoopStepTable() {
  TTraceLoopStepTable table;
  table.Steps["trace-spectrum"].Prepare = PrepareSpectrumOutput;
  table.Steps["trace phase-spectrum"].Prepare = PrepareSpectrumOutput;
  table.Steps["resampling"].Prepare = PrepareResampledOutput;
  // The units of further one-trace filters add their loop work here.
  AddTraceFilterLoopSteps(table);
  AddDeconvolutionLoopSteps(table);
  AddInverseQLoopSteps(table);
  AddPhaseAlignmentLoopSteps(table);
  AddDeclipUnwrapLoopSteps(table);
  return table;
}

} // namespace

TTraceLoopStepTable& TraceLoopStepTable() {
  static TTraceLoopStepTable table = BuildTraceLoopStepTable();
  return table;
}

void RegisterTraceLoopStep(const std::string& stepName, TTraceLoopStepHooks hooks) {
  TraceLoopStepTable().Steps[stepName] = std::move(hooks);
}

const TTraceLoopStepHooks* FindTraceLoopStep(const std::string& stepName) {
  const auto& steps = TraceLoopStepTable().Steps;
  auto it = steps.find(stepName);
  return it == steps.end() ? nullptr : &it->second;
}

// --- input of the trace loop ---

void ReadLoopInputTrace(TFilterLoopRun& run) {
  // The header globals describe the output; the record layout of the input
  // is the input's own.
  const std::int32_t samples = Header.SamplesPerTrace, format = Header.DataFormatCode;
  Header.SamplesPerTrace = run.InputSamples;
  Header.DataFormatCode = run.InputFormatCode;
  ReadTraceRecord(run.Input, run.InputTrace->data(), run.InputSamples);
  Header.SamplesPerTrace = samples;
  Header.DataFormatCode = format;
}

void SeekLoopInput(TFilterLoopRun& run, std::int64_t traceIndex) { Seek64(run.Input, traceIndex); }

// --- the whole-profile roads ---

namespace {

void AddFixedStatusLine(const std::string& text) {
  ProcessingStatus.Memo1.Add(text);
  ++ProcessingStatus.StatusMemoLine;
}

bool RunsWithoutImages(const std::string& routine) {
  return routine == "MovingWindowSpectrum" || routine == "ExtractWavelet";
}

void RunWholeProfileStep(const TFilterDispatchRow& row, bool& Abort, bool& Cancel, bool ClearStatus,
                         TTraceImage* OutputImage, TTraceImage* InputImage) {
  const TStepGlobals& g = StepGlobals;
  WriteStatusHeaderLines(ClearStatus);
  const std::string& input = Header.DataFileNames[1];
  const std::string& output = TraceIo.OutputDataFileName;
  if (row.SizeFactor > 0 && External64BitRuleApplies(Header.TraceCount, Header.SamplesPerTrace,
                                                     row.SizeFactor, row.TraceLimit, input, output)) {
    if (External64BitProgramPresent()) {
      if (!RunExternal64BitProgram(External64BitArguments(input, output))) Abort = true;
      return;
    }
    AddFixedStatusLine(kExternal64BitAbsentLine);
  }
  const TTwoDRoutine* routine = FindTwoDRoutine(row.Routine);
  if (routine == nullptr) {
    platform::ShowError("processing step " + g.StepName + " not available");
    Abort = true;
    return;
  }
  const bool plain = RunsWithoutImages(row.Routine);
  auto work = std::make_unique<TFilterArray>();
  TTwoDStepArgs args = CurrentStepArgs(Cancel);
  if (!plain) {
    args.WorkTrace = work->data();
    args.InputImage = InputImage;
    args.OutputImage = OutputImage;
  }
  args.Mode = row.Mode;
  (*routine)(args);
}

// --- the trace loop ---

bool IsInstantPhaseStep(const std::string& name) { return name.rfind("instant.phase", 0) == 0; }

bool OpenLoopInput(TFilterLoopRun& run) {
  const std::string& input = Header.DataFileNames[1];
  run.Input.Assign(input);
  if (run.Input.OpenRead(TraceRecordLength())) return true;
  run.Input.IOResult();
  run.Input.Close();
  platform::ShowError("error during reading file " + input);
  run.Abort = true;
  return false;
}

void KeepInputGrid(TFilterLoopRun& run) {
  run.InputSamples = std::clamp(Header.SamplesPerTrace, 0, kMaxSamples);
  run.InputTraceCount = Header.TraceCount;
  run.InputFormatCode = Header.DataFormatCode;
  run.InputTimeIncrement = Header.TimeIncrement;
  run.InputStartTime = Header.StartTime;
}

// The output grid must fit the trace buffers.
bool OutputGridFits(TFilterLoopRun& run) {
  if (Header.SamplesPerTrace >= 0 && Header.SamplesPerTrace <= kMaxSamples) return true;
  platform::ShowError("resulting number of samples too big");
  run.Abort = true;
  return false;
}

bool OpenLoopOutput(TFilterLoopRun& run) {
  const std::string& output = TraceIo.OutputDataFileName;
  // A 16-bit input gives a float phase.
  if (IsInstantPhaseStep(StepGlobals.StepName) && (Header.DataFormatCode == 0 || Header.DataFormatCode == 2))
    ++Header.DataFormatCode;
  run.OutputRecordLength = TraceRecordLength();
  run.OutputScratchName = platform::UniqueScratchName(output);
  run.Output.Assign(run.OutputScratchName);
  if (run.Output.Create(run.OutputRecordLength)) return true;
  run.Output.IOResult();
  run.Output.Close();
  run.Input.Close();
  platform::ShowError("error during opening output file " + output);
  run.Abort = true;
  return false;
}

bool AllSamplesZero(const TFilterLoopRun& run) {
  const float* x = run.InputTrace->data();
  return std::all_of(x + 1, x + 1 + run.InputSamples, [](float v) { return v == 0.0f; });
}

void FilterOneTrace(TFilterLoopRun& run, const TTraceLoopStepHooks* hooks) {
  float* in = run.InputTrace->data();
  float* out = run.OutputTrace->data();
  if (hooks && hooks->CopyTrace && hooks->CopyTrace(run)) {
    std::copy(in + 1, in + 1 + run.InputSamples, out + 1);
    return;
  }
  bool known = true;
  ApplyNamedTraceFilter(in, out, run.ReferenceTrace->data(), run.TraceNumber, known, run.OutputOwnScale,
                        run.FirstTrace, run.ReferenceMean, run.ReferenceWindowLength);
  if (!known) run.StepFound = false;
}

void WriteOneTrace(TFilterLoopRun& run) {
  bool failed = false;
  WriteTraceRecord(run.Output, run.OutputTrace->data(), TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
                   TraceIo.OutputDataFileName, run.OutputRecordLength, failed);
  if (failed) {
    TraceIo.TraceWriteFailed = true;
    run.Cancel = true;
    return;
  }
  ++run.WrittenCount;
}

float MaxAbsOf(const float* x, std::int32_t n) {
  float m = 0;
  for (std::int32_t i = 1; i <= n; ++i)
    m = std::max(m, std::fabs(x[i]));
  return m;
}

// The input trace at its own scale, the output at the same scale unless it
// is no amplitude trace.
void DrawLoopTraces(TFilterLoopRun& run) {
  run.DisplayScale = MaxAbsOf(run.InputTrace->data(), run.InputSamples);
  if (run.InputImage)
    DrawProcessingTrace(run.InputTrace->data(), *run.InputImage, run.InputSamples, run.DisplayScale, false,
                        false, 1, true, run.InputTimeIncrement, run.InputStartTime);
  if (run.OutputImage)
    DrawProcessingTrace(run.OutputTrace->data(), *run.OutputImage, Header.SamplesPerTrace, run.DisplayScale,
                        run.OutputOwnScale, false, 2, true, Header.TimeIncrement, Header.StartTime);
}

void ReportLoopProgress(TFilterLoopRun& run) {
  ProcessingStatus.WriteCounterLine("process trace no: " + std::to_string(run.TraceNumber) + " of " +
                                    std::to_string(run.InputTraceCount));
  DrawLoopTraces(run);
  ProcessingStatus.ProgressBar1.StepIt();
  ProcessingStatus.ProcessMessages();
}

// False when the input ended before its last trace (the reader has said so).
bool FilterAllTraces(TFilterLoopRun& run, const TTraceLoopStepHooks* hooks) {
  const TStepGlobals& g = StepGlobals;
  for (std::int32_t i = 1; i <= run.InputTraceCount; ++i) {
    run.TraceNumber = i;
    std::fill(run.InputTrace->begin(), run.InputTrace->end(), 0.0f);
    std::fill(run.OutputTrace->begin(), run.OutputTrace->end(), 0.0f);
    ReadLoopInputTrace(run);
    if (TraceReadCutShort(Header.DataFileNames[1], i)) return false;
    run.EmptyTrace = AllSamplesZero(run);
    if (hooks && hooks->BeforeFilter) hooks->BeforeFilter(run);
    FilterOneTrace(run, hooks);
    // With option 8 = 1 the traces before option 3 are all filtered as first traces.
    run.FirstTrace = g.StepOption8 == 1 && i < g.StepOption3;
    if (!hooks || !hooks->WriteTrace || hooks->WriteTrace(run)) WriteOneTrace(run);
    if (i % kFilterProgressInterval == 0 || run.Cancel) {
      ReportLoopProgress(run);
      if (run.Cancel) break;
    }
  }
  return true;
}

void RecordAppliedStep() {
  TStepGlobals& g = StepGlobals;
  TProcessingStepRecord& r = g.AppliedProcessingStep;
  r = EmptyStepRecord();
  SetStepRecordName(r, g.StepName);
  for (int k = 1; k <= 8; ++k)
    r.Options[k - 1] = StoredStepOption(g.StepOption(k));
  r.DialogCode = StoredStepOption(g.StepDialogCode);
  for (int k = 1; k <= 4; ++k) {
    r.FilterValues[k - 1] = g.StepFilterValue(k);
    r.FilterValueShown[k - 1] = g.StepFilterValueShown[static_cast<std::size_t>(k - 1)] ? 1 : 0;
  }
  AppendProcessingFlowStep(r, Header.ProcessingFlow);
}

void SetOutputValueUnit(const std::string& name) {
  if (IsInstantPhaseStep(name))
    Header.ValueDimension = "PHASE";
  else if (name.rfind("instant.frequency", 0) == 0)
    Header.ValueDimension = "FREQUENCY";
  else if (name == "conv. v to epsilon")
    Header.ValueDimension = platform::Round(StepGlobals.StepFilterValue1) == 0 ? "epsilon" : "v [m/ns]";
}

// The loop ran: the output takes its name and gets its parameter file with
// the step appended to its history.
void FinishLoopOutput(TFilterLoopRun& run, bool complete) {
  const std::string& output = TraceIo.OutputDataFileName;
  if (!complete) {
    platform::DeleteFile(run.OutputScratchName);
    run.Abort = true;
    return;
  }
  const THeaderGlobals before = Header;
  RecordAppliedStep();
  SetOutputValueUnit(StepGlobals.StepName);
  // Data and parameter file go in together: an output never carries the
  // parameters (trace count, history) of an earlier run.
  const TPairCommit result =
      CommitDataWithParameterFile(run.OutputScratchName, output, Header.OutputParameterFileName);
  if (result == TPairCommit::DataFailed) {
    Header = before; // as though the step had not run
    platform::ShowErrorOk("error during writing data");
  }
  if (result != TPairCommit::Done) run.Abort = true;
}

void RunTraceLoop(TFilterLoopRun& run, bool ClearStatus) {
  const std::string& name = StepGlobals.StepName;
  // A name that no filter knows is left to the other dispatcher, before
  // anything is opened or written.
  if (!IsNamedTraceFilter(name)) {
    run.StepFound = false;
    return;
  }
  if (OutputNameEqualsInput(Header.DataFileNames[1], TraceIo.OutputDataFileName)) {
    platform::ShowErrorOk(kInputEqualsOutputMessage);
    run.Cancel = true;
    return;
  }
  if (!OpenLoopInput(run)) return;
  WriteStatusHeaderLines(ClearStatus);
  run.FirstTrace = true;
  KeepInputGrid(run);
  const TTraceLoopStepHooks* hooks = FindTraceLoopStep(name);
  if ((hooks && hooks->Prepare && !hooks->Prepare(run)) || !OutputGridFits(run)) {
    run.Input.Close();
    return;
  }
  if (!OpenLoopOutput(run)) return;
  const bool complete = FilterAllTraces(run, hooks);
  if (complete && hooks && hooks->AfterLoop) hooks->AfterLoop(run);
  Header.TraceCount = run.WrittenCount;
  run.Input.Close();
  run.Output.Close();
  // A write that failed on the way (a full disk) leaves a gap in the output.
  FinishLoopOutput(run, run.Output.IOResult() == 0 && complete);
}

} // namespace

void RunFilterStep(bool& Abort, bool& Cancel, bool& StepFound, bool ClearStatus, bool MakeOutputName,
                   bool& OutputOwnScale, TTraceImage* ReferenceImage, TTraceImage* OutputImage,
                   TTraceImage* InputImage) {
  StepFound = true;
  TStatusProgressBar& bar = ProcessingStatus.ProgressBar1;
  bar.SetMax(Header.TraceCount);
  bar.SetPosition(0);
  bar.SetStep(kFilterProgressInterval);
  SaveHeaderState();
  // Whole-section routines write the primary parameter-file name; this keeps
  // them away from the input's own parameter file.
  Header.ParameterFileName =
      platform::JoinPath(ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA"), "PROCESS.PAR");
  if (MakeOutputName) MakeProcessedFileName();
  Abort = false;
  if (const auto row = FindFilterDispatchRow(StepGlobals.StepName)) {
    RunWholeProfileStep(*row, Abort, Cancel, ClearStatus, OutputImage, InputImage);
  } else {
    TFilterLoopRun run(Abort, Cancel, StepFound, OutputOwnScale);
    run.ReferenceImage = ReferenceImage;
    run.OutputImage = OutputImage;
    run.InputImage = InputImage;
    RunTraceLoop(run, ClearStatus);
  }
  RestoreHeaderState();
}
