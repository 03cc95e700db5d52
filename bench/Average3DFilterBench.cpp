// "average 3D-filter" with a 5 x 5 x 5 box on a 3D file of 200 lines of
// 200 traces of 512 32-bit samples, beside the plain copy of the same file
// as a step writes its output (every record read and written, then
// committed with its parameter file) in the same run (aim: at most 3 times
// the copy).
#include "BenchProject.h"
#include "Volume3DBenchFiles.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "processing/FilterStepDispatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int kTracesPerLine = 200;
constexpr int kTraces = 200 * kTracesPerLine;
constexpr int kSamples = 512;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("average3dbench") {}
  std::string Cube() const { return File("ROHDATA/CUBE1.DAT"); }
  std::string Copy() const { return File("PROCDATA/COPY.DAT"); }
};

BenchProject& Project() {
  static BenchProject project;
  static const bool written = WriteBenchProfile(project.Cube(), kTraces, kSamples, [](int t) {
    TraceIo.TraceHeader().EnsembleNumber = (t - 1) / kTracesPerLine + 1;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>(500 * std::sin(i * 0.07 + t * 0.013) + (t * 7919 + i * 104729) % 97);
  });
  (void)written;
  return project;
}

void BM_CopyCommitted(benchmark::State& state) {
  BenchProject& project = Project();
  RunCommittedCopy(state, project.Cube(), project.Copy(), kTraces);
}
BENCHMARK(BM_CopyCommitted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Average3DFilter555(benchmark::State& state) {
  BenchProject& project = Project();
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  for (auto _ : state) {
    state.PauseTiming();
    LoadBenchInput(project.Cube());
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = "average 3D-filter";
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = StepGlobals.StepFilterValue2 = StepGlobals.StepFilterValue3 = 5;
    ProcessingStatus = TProcessingStatusChannel{};
    state.ResumeTiming();
    bool abort = false, found = false, ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr, nullptr);
    if (abort || !found || ProcessingStatus.CancelRequested) {
      state.SkipWithError("step failed");
      break;
    }
  }
  SetTraceRate(state, kTraces);
}
BENCHMARK(BM_Average3DFilter555)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
