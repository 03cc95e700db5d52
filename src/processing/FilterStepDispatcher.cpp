#include "processing/FilterStepDispatcher.h"
#include "processing/CancelledRunOutput.h"
#include "processing/StepValueChecks.h"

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
#include "platform/LargeBuffer.h"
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
#include "processing/ButterworthBandpass.h"
#include "processing/GainCurveSteps.h"
#include "processing/RoutineTable.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceFilterLoopSteps.h"
#include "processing/TraceLoopWorkers.h"
#include "signal/DisplayFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <span>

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

void ReadLoopInputTrace(TFilterLoopRun& run) { ReadLoopInputTrace(run, run.InputTrace->data()); }

void ReadLoopInputTrace(TFilterLoopRun& run, float* samples) {
  // The header globals describe the output; the record layout of the input
  // is the input's own. Where both agree the globals are left alone: the
  // workers read them while the run's thread reads the next batch.
  const std::int32_t count = Header.SamplesPerTrace, format = Header.DataFormatCode;
  if (count == run.InputSamples && format == run.InputFormatCode) {
    ReadTraceRecord(run.Input, samples, run.InputSamples);
    return;
  }
  Header.SamplesPerTrace = run.InputSamples;
  Header.DataFormatCode = run.InputFormatCode;
  ReadTraceRecord(run.Input, samples, run.InputSamples);
  Header.SamplesPerTrace = count;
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

// Traces are read and written in blocks of this size.
constexpr std::int64_t kLoopBlockBytes = 1 << 20;

bool IsInstantPhaseStep(const std::string& name) { return name.rfind("instant.phase", 0) == 0; }

bool OpenLoopInput(TFilterLoopRun& run) {
  const std::string& input = Header.DataFileNames[1];
  run.Input.Assign(input);
  if (run.Input.OpenRead(TraceRecordLength())) return true;
  run.Input.IOResult();
  run.Input.Close();
  platform::ShowError(platform::WithSystemReason("error during reading file " + input, run.Input));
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
  platform::ShowError(platform::WithSystemReason("error during opening output file " + output, run.Output));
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

void WriteOneTrace(TFilterLoopRun& run, const float* samples) {
  bool failed = false;
  WriteTraceRecord(run.Output, samples, TraceIo.TraceHeaderRecord, Header.SamplesPerTrace,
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

// The steps whose filter reads nothing of a trace but its samples and the
// run's settings, and keeps no state from trace to trace beyond what each
// thread keeps for itself, so that they could run on worker threads. Their
// reach is known too: the sample-by-sample steps write the samples of the trace,
// the recursive band-pass runs out a little beyond them, the frequency
// band-pass works over its transform length.
enum class TStepReach { Unknown, Samples, ButterworthRunOut, Transform };

TStepReach StepReachOf(const std::string& name) {
  static const std::map<std::string, TStepReach> kSteps = {
      {"addition", TStepReach::Samples},
      {"multiplication", TStepReach::Samples},
      {"square", TStepReach::Samples},
      {"root", TStepReach::Samples},
      {"natural log", TStepReach::Samples},
      {"absolute", TStepReach::Samples},
      {"exp x", TStepReach::Samples},
      {"reciprocal (1/value)", TStepReach::Samples},
      {"set ampl.range to 0", TStepReach::Samples},
      {"conv. v to epsilon", TStepReach::Samples},
      {"AGC-Gain", TStepReach::Samples},
      {"bandpassbutterworth", TStepReach::ButterworthRunOut},
      {"bandpassfrequency", TStepReach::Transform},
  };
  const auto it = kSteps.find(name);
  return it == kSteps.end() ? TStepReach::Unknown : it->second;
}

// The highest buffer index a trace of the step can write. Clearing the whole
// buffers before each trace costs more than many filters; the steps of
// unknown reach keep it.
std::int32_t StepWriteReach(const TFilterLoopRun& run) {
  const std::int64_t samples = std::max(run.InputSamples, Header.SamplesPerTrace);
  std::int64_t reach = kFilterArraySize - 1;
  switch (StepReachOf(StepGlobals.StepName)) {
  case TStepReach::Samples:
    reach = samples;
    break;
  case TStepReach::ButterworthRunOut:
    reach = samples + kButterworthRunOut;
    break;
  case TStepReach::Transform:
    // The band-pass's own transform length: twice the samples' only where
    // it pads.
    reach = std::max<std::int64_t>(samples, BandpassFrequencyLength(samples));
    break;
  case TStepReach::Unknown:
    break;
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(reach, 0, kFilterArraySize - 1));
}

std::int32_t OutputSamples() { return std::clamp(Header.SamplesPerTrace, 0, kMaxSamples); }

// Clears buffer[0..end) but for [1..keep], which the trace overwrites.
void ClearAround(TFilterArray& buffer, std::size_t end, std::size_t keep) {
  keep = std::min(keep, end > 0 ? end - 1 : 0);
  if (end > 0) buffer[0] = 0.0f;
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(keep) + 1,
            buffer.begin() + static_cast<std::ptrdiff_t>(end), 0.0f);
}

// The reading of the trace overwrites the input's samples, and a named
// filter without loop hooks starts by clearing the output's: the rest of
// what the previous trace may have written is cleared here.
void ClearTraceBuffers(TFilterLoopRun& run, const TTraceLoopStepHooks* hooks) {
  const std::size_t end = static_cast<std::size_t>(run.ClearReach) + 1;
  ClearAround(*run.InputTrace, end, static_cast<std::size_t>(run.InputSamples));
  ClearAround(*run.OutputTrace, end, hooks == nullptr ? static_cast<std::size_t>(OutputSamples()) : 0);
}

enum class TTraceEnd { Next, Stop, CutShort };

// After trace i was written: progress every so many traces, and the stop
// request read there.
TTraceEnd AfterWrite(TFilterLoopRun& run, std::int32_t i) {
  // Slow traces still let the status window paint and its Cancel through.
  if (ProcessingStatus.Poll()) run.Cancel = true;
  if (i % kFilterProgressInterval == 0 || run.Cancel) {
    ReportLoopProgress(run);
    if (run.Cancel) return TTraceEnd::Stop;
  }
  return TTraceEnd::Next;
}

TTraceEnd FilterTraceAt(TFilterLoopRun& run, const TTraceLoopStepHooks* hooks, std::int32_t i,
                        std::int32_t reach) {
  const TStepGlobals& g = StepGlobals;
  run.TraceNumber = i;
  ClearTraceBuffers(run, hooks);
  run.ClearReach = reach;
  ReadLoopInputTrace(run);
  if (TraceReadCutShort(Header.DataFileNames[1], i)) return TTraceEnd::CutShort;
  run.EmptyTrace = AllSamplesZero(run);
  if (hooks && hooks->BeforeFilter) hooks->BeforeFilter(run);
  FilterOneTrace(run, hooks);
  // With option 8 = 1 the traces before option 3 are all filtered as first traces.
  run.FirstTrace = g.StepOption8 == 1 && i < g.StepOption3;
  if (!hooks || !hooks->WriteTrace || hooks->WriteTrace(run)) WriteOneTrace(run, run.OutputTrace->data());
  return AfterWrite(run, i);
}

// --- the trace loop on worker threads ---

// The samples a batch holds between reading and writing, at most.
constexpr std::int64_t kBatchBytes = 4 << 20;

// One trace between reading and writing.
struct TBatchTrace {
  TTraceHeaderRecord Header{};
  // In the batch's buffer.
  std::span<float> Input, Output;
  bool Known = true;
  bool OwnScale = false;
};

// A trace buffer of zeros that costs nothing until it is written: the pages
// beyond the step's reach are never touched.
class TZeroTraceBuffer {
public:
  TZeroTraceBuffer() : block_(sizeof(float) * kFilterArraySize) {}
  float* data() const { return static_cast<float*>(block_.data()); }

private:
  platform::TLargeBuffer block_;
};

// The buffers a worker filters in, as the run's own: zero beyond what the
// previous trace wrote.
struct TWorkerBuffers {
  TZeroTraceBuffer Input, Output, Reference;
  std::int32_t ClearReach = 0;
};

void FilterOnWorker(const TFilterLoopRun& run, TBatchTrace& trace, TWorkerBuffers& b,
                    std::int32_t traceNumber) {
  const std::size_t clear = static_cast<std::size_t>(b.ClearReach) + 1;
  std::fill_n(b.Input.data(), clear, 0.0f);
  std::fill_n(b.Output.data(), clear, 0.0f);
  b.ClearReach = run.ClearReach;
  std::copy(trace.Input.begin() + 1, trace.Input.end(), b.Input.data() + 1);
  float referenceMean = run.ReferenceMean;
  std::int32_t windowLength = run.ReferenceWindowLength;
  trace.Known = true;
  ApplyNamedTraceFilter(b.Input.data(), b.Output.data(), b.Reference.data(), traceNumber, trace.Known,
                        trace.OwnScale, false, referenceMean, windowLength);
  // The input as the filter left it is what the progress shows.
  std::copy_n(b.Input.data() + 1, trace.Input.size() - 1, trace.Input.begin() + 1);
  std::copy_n(b.Output.data() + 1, trace.Output.size() - 1, trace.Output.begin() + 1);
}

constexpr std::int32_t kMaxSideBySide = std::max(kAgcLanes, kButterworthLanes);

// The fixed-corner band-pass and the gain control filter the traces of a
// batch side by side, a group at a time, with the bytes each gets alone;
// where a trace might be left unfiltered (option 8) or the grids differ,
// each goes alone.
std::int32_t SideBySideGroupOf(const TFilterLoopRun& run) {
  const TStepGlobals& g = StepGlobals;
  if (!(Header.TimeIncrement > 0 && run.InputSamples > 0 && run.InputSamples == OutputSamples())) return 1;
  if (g.StepName == "AGC-Gain") return kAgcLanes;
  const bool grouped = g.StepName == "bandpassbutterworth" && g.StepOption8 != 1 &&
                       std::clamp(HeaderState.SavedSamples, 0, kFilterArraySize - 1) == run.InputSamples;
  return grouped ? kButterworthLanes : 1;
}

// The band-passes cost many times the reading and writing of a trace; the
// other sample-by-sample steps cost less than handing their traces to
// another core and back, and stay on the run's thread.
bool RunsOnWorkers(const TFilterLoopRun& run, const TTraceLoopStepHooks* hooks) {
  const TStepReach reach = StepReachOf(StepGlobals.StepName);
  // The steps that filter traces side by side take the batches with one
  // worker too: they hand them their traces together.
  return hooks == nullptr && run.InputTraceCount > 1 &&
         (reach == TStepReach::ButterworthRunOut || SideBySideGroupOf(run) > 1 ||
          (reach == TStepReach::Transform && TraceLoopWorkerCount() > 1));
}

// As FilterOnWorker for each of the count traces from `traces`: the
// band-pass leaves its forward pass in the input, shown by the progress;
// the gain control leaves the input as it was.
void FilterSideBySide(const TFilterLoopRun& run, TBatchTrace* traces, std::int32_t count) {
  const TStepGlobals& g = StepGlobals;
  const float* input[kMaxSideBySide];
  float* forward[kMaxSideBySide];
  float* output[kMaxSideBySide];
  for (std::int32_t k = 0; k < count; ++k) {
    TBatchTrace& t = traces[k];
    t.Known = true;
    t.OwnScale = false;
    input[k] = forward[k] = t.Input.data();
    output[k] = t.Output.data();
  }
  if (g.StepName == "AGC-Gain")
    AgcGainStepTraces(count, input, output, run.InputSamples);
  else
    ButterworthBandpassTraces(count, input, forward, output, run.InputSamples, run.InputSamples,
                              Header.TimeIncrement * 0.001, g.StepFilterValue2, g.StepFilterValue1);
}

// The reference trace of the run, as far as it holds anything.
void CopyReferenceTrace(const TFilterArray& from, float* to) {
  const auto last = std::find_if(from.rbegin(), from.rend(), [](float v) { return v != 0.0f; });
  std::copy(from.begin(), last.base(), to);
}

// The traces of one batch between reading and writing (Count from First),
// and the trace where the input ended before its last (0: none).
struct TBatch {
  platform::TLargeBuffer Samples{0};
  std::vector<TBatchTrace> Traces;
  std::int32_t First = 0;
  std::int32_t Count = 0;
  std::int32_t CutAt = 0;
};

// Reads traces first..last into the batch. A trace cut short ends it; the
// reader's message waits for WriteBatch, so that it comes where the plain
// loop shows it: after the traces before were written, and not at all when
// the run stops before them.
void ReadBatch(TFilterLoopRun& run, TBatch& batch, std::int32_t first, std::int32_t last) {
  batch.First = first;
  batch.Count = 0;
  batch.CutAt = 0;
  for (std::int32_t i = first; i <= last; ++i) {
    TBatchTrace& t = batch.Traces[static_cast<std::size_t>(batch.Count)];
    ReadLoopInputTrace(run, t.Input.data());
    if (TraceIo.TraceReadShort) {
      batch.CutAt = i;
      return;
    }
    ++batch.Count;
    t.Header = TraceIo.TraceHeader();
  }
}

// Next: the batch was written whole; CutShort: so were the traces before
// the input ended.
TTraceEnd WriteBatch(TFilterLoopRun& run, TBatch& batch) {
  for (std::int32_t k = 0; k < batch.Count; ++k) {
    const std::int32_t i = batch.First + k;
    TBatchTrace& t = batch.Traces[static_cast<std::size_t>(k)];
    run.TraceNumber = i;
    if (!t.Known) run.StepFound = false;
    run.OutputOwnScale = t.OwnScale;
    TraceIo.TraceHeader() = t.Header;
    WriteOneTrace(run, t.Output.data());
    // The run's buffers show the trace where the progress shows it or the
    // run stops, and at the end of the batch, as the plain loop leaves them.
    if (i % kFilterProgressInterval == 0 || run.Cancel || k == batch.Count - 1) {
      std::copy(t.Input.begin() + 1, t.Input.end(), run.InputTrace->begin() + 1);
      std::copy(t.Output.begin() + 1, t.Output.end(), run.OutputTrace->begin() + 1);
    }
    if (AfterWrite(run, i) == TTraceEnd::Stop) return TTraceEnd::Stop;
  }
  if (batch.CutAt == 0) return TTraceEnd::Next;
  TraceIo.TraceReadShort = true;
  TraceReadCutShort(Header.DataFileNames[1], batch.CutAt);
  return TTraceEnd::CutShort;
}

// The traces' samples in one zeroed block: megabytes that a fresh
// allocation per trace would fault in page by page at every run.
TBatch EmptyBatch(const TFilterLoopRun& run, std::int32_t size) {
  TBatch b;
  const std::size_t input = static_cast<std::size_t>(run.InputSamples) + 1;
  const std::size_t output = static_cast<std::size_t>(OutputSamples()) + 1;
  b.Samples = platform::TLargeBuffer(sizeof(float) * (input + output) * static_cast<std::size_t>(size));
  float* at = static_cast<float*>(b.Samples.data());
  b.Traces.resize(static_cast<std::size_t>(size));
  for (TBatchTrace& t : b.Traces) {
    t.Input = {at, input};
    t.Output = {at + input, output};
    at += input + output;
  }
  return b;
}

// The items of a batch, group traces each.
std::int32_t BatchItems(const TBatch& batch, std::int32_t group) { return (batch.Count + group - 1) / group; }

// Traces from..last of the input: read in order on the run's thread, a
// batch at a time, filtered on the workers, written in order. While the
// workers filter one batch, the run's thread writes the one before and
// reads the one after, then joins them. The file, the progress and the
// stop after the current trace are those of the plain loop: a batch is
// read only when the one before was written without a stop.
bool FilterTracesOnWorkers(TFilterLoopRun& run, std::int32_t from) {
  TTraceLoopWorkers workers(TraceLoopWorkerCount());
  std::vector<TWorkerBuffers> buffers(static_cast<std::size_t>(workers.Count()));
  for (TWorkerBuffers& b : buffers)
    CopyReferenceTrace(*run.ReferenceTrace, b.Reference.data());
  // Long batches: every batch ends by waiting for its slowest trace, which on
  // a busy machine is one whose thread was not running.
  const std::int64_t traceBytes = 4 * (static_cast<std::int64_t>(run.InputSamples) + OutputSamples() + 2);
  const std::int32_t batchSize = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(kBatchBytes / traceBytes, 4 * workers.Count(), 4096));
  const std::int32_t group = SideBySideGroupOf(run);
  // Being filtered, written before it, read after it.
  TBatch batches[3] = {EmptyBatch(run, batchSize), EmptyBatch(run, batchSize), EmptyBatch(run, batchSize)};
  TBatch* filtered = &batches[0];
  TBatch* written = &batches[1];
  TBatch* read = &batches[2];
  written->Count = 0;
  {
    // The first touch of the batches' megabytes costs the kernel a page at a
    // time: the pool threads map them, the first batch first, while this
    // thread reads into it.
    const std::size_t chunk = std::size_t{256} << 10;
    const std::size_t perBatch = (batches[0].Samples.size() + chunk - 1) / chunk;
    const TTraceLoopWorkers::TItem populate = [&](std::int32_t index, std::int32_t) {
      const std::size_t i = static_cast<std::size_t>(index);
      batches[i / perBatch].Samples.Populate(i % perBatch * chunk, chunk);
    };
    const TTraceLoopWorkers::TStarted mapping(workers, workers.Count() > 1 ? static_cast<std::int32_t>(3 * perBatch) : 0,
                                              populate);
    ReadBatch(run, *filtered, from, std::min(run.InputTraceCount, from + batchSize - 1));
  }
  for (;;) {
    TBatch& current = *filtered;
    const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t w) {
      const std::int32_t k = index * group;
      if (group > 1)
        FilterSideBySide(run, &current.Traces[static_cast<std::size_t>(k)],
                         std::min(group, current.Count - k));
      else
        FilterOnWorker(run, current.Traces[static_cast<std::size_t>(k)], buffers[static_cast<std::size_t>(w)],
                       current.First + k);
    };
    TTraceEnd end = TTraceEnd::Next;
    bool more = false;
    {
      const TTraceLoopWorkers::TStarted filtering(workers, BatchItems(current, group), item);
      end = WriteBatch(run, *written);
      const std::int32_t next = current.First + current.Count;
      more = end == TTraceEnd::Next && current.CutAt == 0 && next <= run.InputTraceCount;
      if (more) ReadBatch(run, *read, next, std::min(run.InputTraceCount, next + batchSize - 1));
    }
    if (end == TTraceEnd::Stop) return true;
    if (!more) {
      const TTraceEnd last = WriteBatch(run, *filtered);
      return last == TTraceEnd::Stop || last == TTraceEnd::Next;
    }
    std::swap(written, filtered);
    std::swap(filtered, read);
  }
}

// False when the input ended before its last trace (the reader has said so).
bool FilterAllTraces(TFilterLoopRun& run, const TTraceLoopStepHooks* hooks) {
  // The buffers start zero; the first trace clears them whole all the same.
  const std::int32_t reach = run.ClearReach;
  run.ClearReach = kFilterArraySize - 1;
  // The first traces run here: what they set for the run (a design, a
  // corrected setting) is in place before the workers share it.
  const bool workers = RunsOnWorkers(run, hooks);
  std::int32_t i = 1;
  for (; i <= run.InputTraceCount && (!workers || i == 1 || run.FirstTrace); ++i) {
    const TTraceEnd end = FilterTraceAt(run, hooks, i, reach);
    if (end == TTraceEnd::CutShort) return false;
    if (end == TTraceEnd::Stop) return true;
  }
  return i > run.InputTraceCount || FilterTracesOnWorkers(run, i);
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
  // A cancelled run leaves a complete earlier output of its label in place.
  if (KeepEarlierOutputOfCancelledRun(run.OutputScratchName, output, Header.OutputParameterFileName)) return;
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
  run.Input.UseBlockBuffer(kLoopBlockBytes);
  run.Output.UseBlockBuffer(kLoopBlockBytes);
  run.ClearReach = StepWriteReach(run);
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
  const auto row = FindFilterDispatchRow(StepGlobals.StepName);
  // Values the step cannot use: refused before anything is named or written.
  if ((row || IsNamedTraceFilter(StepGlobals.StepName)) && RefuseUnusableStepValues()) {
    Abort = true;
    return;
  }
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
  // A run puts in place what it wrote when it is cancelled; a cancelled
  // rerun must not leave the label's complete earlier output cut short.
  TCancelledRunOutput earlier;
  earlier.Begin(HeaderState.SavedTraces, IntermediateSequenceOutput());
  if (row) {
    RunWholeProfileStep(*row, Abort, Cancel, ClearStatus, OutputImage, InputImage);
  } else {
    TFilterLoopRun run(Abort, Cancel, StepFound, OutputOwnScale);
    run.ReferenceImage = ReferenceImage;
    run.OutputImage = OutputImage;
    run.InputImage = InputImage;
    RunTraceLoop(run, ClearStatus);
  }
  // The header globals still describe the output: its traces are those written.
  earlier.End(Cancel, Header.TraceCount);
  RestoreHeaderState();
}
