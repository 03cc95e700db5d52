// The fk family against its simpler steps and the plain copy of the section
// (every record read, written and committed, as a step writes its output),
// in one run, on a 1024 x 1024 section of plane waves and a diffractor:
// - "fk migration (Stolt)" against "fk spectrum" + "fk filter" with a
//   pass-all polygon (the same two transforms);
// - "fk filter-lineparts" in 4 parts against one whole-line part;
// - the phase-shift "dispersion curve" (trace spectra computed once)
//   against the fk method.
#include "BenchProfile.h"
#include "BenchProject.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/TraceEditDispatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Times whole processing steps, each started through its dispatcher by step name, on a synthetic
// section in a scratch project. Run writes the section once per benchmark, then reloads its header
// with the clock stopped before it calls the timed body. A body fills StepGlobals through SetStep,
// adds its own options and starts the step; a false result ends the benchmark with an error.
// Input, options and status travel through globals, so the order load, SetStep, options, run has
// to be kept.
constexpr int kSamples = 1024;
constexpr int kTraces = 1024;

bool WriteSection(const std::string& name) {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = 1;
  Header.TraceIncrement = 1;
  Header.TimeDimension = "ms";
  Header.DataFormatCode = 3;
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    TraceIo.TraceHeader().EnsembleNumber = 1;
    for (int i = 1; i <= kSamples; ++i) {
      // The wavelet peaks where a is 0, at i = 101 + 5 * (t - 1): sample 101 on trace 1 and 106 on
      // trace 2. From trace 186 on, the peak lies beyond sample 1024 and the sine wave dominates.
      const double a = 3.14159265 * 0.04 * ((i - 1) - 100 - (t - 1) * 5.0);
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a) + 100 * std::sin(0.3 * i + 0.1 * t));
    }
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  // The header record goes out after the traces, to the parameter file belonging to this data
  // file; a failed trace write skips it.
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

// Makes a data file the current input: Header and HeaderState are cleared first so that nothing
// from an earlier step survives, then the file's own header is read back.
void LoadLine(const std::string& line) {
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  Header.DataFileNames[1] = line;
  Header.ParameterFileName = ParameterFileNameOf(line);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
}

// Clears all of StepGlobals, so step options must be set after this call, and anything needed from
// the previous step must be saved before it. The status reset also drops an old cancel request.
void SetStep(const std::string& name, int dialogCode, int label) {
  StepGlobals = TStepGlobals{};
  StepGlobals.StepName = name;
  StepGlobals.StepDialogCode = static_cast<std::int16_t>(dialogCode);
  StepGlobals.ProcessingLabel = label;
  ProcessingStatus = TProcessingStatusChannel{};
}

bool RunTraceEdit(bool makeName = true) {
  bool abort = false, found = false;
  RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr,
                   makeName, true);
  // A step name the dispatcher does not know counts as a failure too; otherwise a benchmark could
  // time a step that never ran.
  return found && !abort && !ProcessingStatus.CancelRequested;
}

void PassAllPolygon() {
  EditValueTable = TEditValueTable{};
  // The corners run round a rectangle over all traces and 0 to 1000. The third value is the
  // wavenumber of the trace column: trace 1 gives -512 / 1024 = -0.5, trace 1024 gives 511 / 1024,
  // about 0.499.
  for (const auto& [trace, f] : {std::pair{1, 0.0f}, {1, 1000.0f}, {kTraces, 1000.0f}, {kTraces, 0.0f}})
    AppendEditValue(trace, f, (trace - 1 - kTraces / 2) * (1000.0f / kTraces / 1000));
}

// Runs body once per iteration on a fresh copy of the globals.
void Run(benchmark::State& state, const std::function<bool(const std::string&)>& body) {
  // Clears what the previous benchmark left in the trace globals. The scratch project is local to
  // this call, so each benchmark works on a newly written section.
  ResetTraceIoGlobals();
  TBenchProject project("fkbench");
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  const std::string line = project.File("ROHDATA/LINE1.DAT");
  if (!WriteSection(line)) {
    state.SkipWithError("profile not written");
    return;
  }
  for (auto _ : state) {
    // Only the header reload is kept off the clock; the trace reading a step does itself is timed.
    state.PauseTiming();
    LoadLine(line);
    state.ResumeTiming();
    if (!body(line)) {
      state.SkipWithError("step failed");
      break;
    }
  }
}

void BM_PlainCopy(benchmark::State& s) {
  Run(s, [](const std::string& line) {
    return CopyProfileCommitted(line, Settings.ProjectDirectory + "/PROCDATA/COPY.DAT");
  });
}

// Goes through RunFilterStep, unlike the other steps here, so it repeats the success test of
// RunTraceEdit with its own flags.
void BM_StoltMigration(benchmark::State& s) {
  Run(s, [](const std::string&) {
    SetStep("fk migration (Stolt)", 0, 3);
    StepGlobals.StepFilterValue1 = 1;
    StepGlobals.StepFilterValue2 = 200;
    StepGlobals.StepFilterValue4 = 1e9f;
    bool abort = false, found = false, ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    return found && !abort && !ProcessingStatus.CancelRequested;
  });
}

void BM_FkSpectrumAndPassAllFilter(benchmark::State& s) {
  Run(s, [](const std::string& line) {
    SetStep("fk spectrum", 10, 3);
    ProjectNameInputs.SavedInputDataFileName = line;
    StepGlobals.StepFilterValue1 = 1;
    // The four values span the full section, traces 1 to 1024 and samples 1 to 1024.
    StepGlobals.StepFilterValue2 = kTraces;
    StepGlobals.StepFilterValue3 = 1;
    StepGlobals.StepFilterValue4 = kSamples;
    if (!RunTraceEdit()) return false;
    // Copied out because the next SetStep clears StepGlobals; it is put back below so that the
    // filter step finds the record the spectrum step left.
    const TProcessingStepRecord applied = StepGlobals.AppliedProcessingStep;
    // The spectrum's output becomes the filter's input. This reload lies inside the timed body,
    // unlike the one in Run.
    LoadLine(TraceIo.OutputDataFileName);
    SetStep("fk filter", 10, 4);
    StepGlobals.AppliedProcessingStep = applied;
    StepGlobals.StepOption7 = StepGlobals.StepOption8 = 1;
    PassAllPolygon();
    return RunTraceEdit();
  });
}

void LineParts(benchmark::State& s, int perPart) {
  Run(s, [perPart](const std::string& line) {
    SetStep("fk filter-lineparts", 10, 3);
    ProjectNameInputs.SavedInputDataFileName = line;
    // Traces per part: 1024 / 4 = 256 for the four-part run, 1024 for the whole line.
    StepGlobals.StepOption2 = perPart;
    StepGlobals.StepOption5 = 3;
    StepGlobals.StepOption7 = StepGlobals.StepOption8 = 1;
    return RunTraceEdit();
  });
}
void BM_FkLinePartsFour(benchmark::State& s) { LineParts(s, kTraces / 4); }
void BM_FkLinePartsWhole(benchmark::State& s) { LineParts(s, kTraces); }

// Both methods get identical limits, so only StepOption5 differs: 1 for phase shift, 0 for fk.
void Dispersion(benchmark::State& s, int method) {
  Run(s, [method](const std::string&) {
    SetStep("dispersion curve", 10, 3);
    StepGlobals.StepOption5 = method;
    StepGlobals.StepFilterValue1 = 50;
    StepGlobals.StepFilterValue2 = 1000;
    StepGlobals.StepFilterValue3 = 10;
    StepGlobals.StepFilterValue4 = 100;
    return RunTraceEdit();
  });
}
void BM_DispersionPhaseShift(benchmark::State& s) { Dispersion(s, 1); }
void BM_DispersionFk(benchmark::State& s) { Dispersion(s, 0); }

} // namespace

// Iterations(1) makes each figure a single run, not a mean, so small differences between steps are
// within noise.
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StoltMigration)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FkSpectrumAndPassAllFilter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FkLinePartsFour)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FkLinePartsWhole)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DispersionPhaseShift)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DispersionFk)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
