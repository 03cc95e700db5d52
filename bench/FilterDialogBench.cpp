// The filter dialog's two costs on a large profile: the one-trace preview
// of "bandpassbutterworth", which seeks to its trace and so should not grow
// with the profile (50000 traces against 100, both of 1024 samples), and
// Start from the dialog against a direct run of the dispatcher on the same
// profile (the dialog adds the header reads, the replot bookkeeping and the
// window hooks, which must stay small beside the trace loop).
#include "BenchProfile.h"
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FilterDialog.h"
#include "processing/FilterStepDispatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kSamples = 1024;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("dialogbench") {}
  std::string Line() const { return File("ROHDATA/LINE1.DAT"); }
  std::string Output() const { return File("PROCDATA/LINE1.00T"); }
};

bool WriteLine(const std::string& name, int traces) {
  return WriteBenchProfile(name, traces, kSamples, [](int t) {
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(
          800 * std::sin(i * 0.094) + 400 * std::sin(i * 0.011 + t) + 300 * std::sin(i * 1.9));
  });
}

// The line opened in the 2D window and the band-pass chosen in the dialog.
bool PrepareDialog(BenchProject& project, int traces) {
  ResetTraceIoGlobals();
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  if (!WriteLine(project.Line(), traces)) return false;
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  Header.DataFileNames[1] = project.Line();
  Header.ParameterFileName = ParameterFileNameOf(project.Line());
  ReadFileHeaderRecord(1, 0, 0);
  StepGlobals = TStepGlobals{};
  ResetFilterDialog();
  FilterDialogCreate();
  FilterDialogVariant.fill(false);
  FilterDialogVariant[kVariant1DFilter] = true;
  FilterDialogActivate();
  SelectFilterStep("bandpassbutterworth", TFilterSender::User);
  FilterEditChange(1, "50");
  FilterEditChange(2, "250");
  return true;
}

void BM_PreviewBandpass(benchmark::State& state) {
  BenchProject project;
  const int traces = static_cast<int>(state.range(0));
  if (!PrepareDialog(project, traces)) {
    state.SkipWithError("profile not written");
    return;
  }
  int trace = 1;
  for (auto _ : state) {
    FilterDialog.ReferenceTraceNumber = trace;
    trace = trace % traces + 97;
    bool error = false;
    PreviewFilterOnTrace(error);
    if (error) {
      state.SkipWithError("preview failed");
      break;
    }
  }
}

void BM_StartFromDialog(benchmark::State& state) {
  BenchProject project;
  if (!PrepareDialog(project, static_cast<int>(state.range(0)))) {
    state.SkipWithError("profile not written");
    return;
  }
  for (auto _ : state) {
    ProcessingStatus = TProcessingStatusChannel{};
    StartClick();
    state.PauseTiming();
    std::filesystem::remove(project.Output());
    state.ResumeTiming();
  }
}

void BM_DirectRunFilterStep(benchmark::State& state) {
  BenchProject project;
  if (!PrepareDialog(project, static_cast<int>(state.range(0)))) {
    state.SkipWithError("profile not written");
    return;
  }
  for (auto _ : state) {
    ProcessingStatus = TProcessingStatusChannel{};
    bool abort = false, found = true, own = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, own, nullptr, nullptr, nullptr);
    if (abort) {
      state.SkipWithError("step failed");
      break;
    }
    state.PauseTiming();
    std::filesystem::remove(project.Output());
    state.ResumeTiming();
  }
}

} // namespace

BENCHMARK(BM_PreviewBandpass)->Arg(100)->Arg(50000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StartFromDialog)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectRunFilterStep)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
