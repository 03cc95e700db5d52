// "3D-Kirchh. migration" of 64 lines of 64 traces of 512 32-bit samples
// over an area of 15 increments (15 x 15 traces), beside the 2D "Kirchhoff
// migration" of a 4096-trace profile of the same samples over 225 traces,
// in the same run. Both report the summed trace-samples per second (the
// traces each output trace adds, over the whole window); the aim is at most
// 1.5 times the time of the 2D step per summed trace-sample.
#include "BenchProfile.h"
#include "BenchProject.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "processing/FilterStepDispatcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kSide = 64;
constexpr int kTraces = kSide * kSide;
constexpr int kSamples = 512;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("migration3dbench") {}
  std::string Cube() const { return File("ROHDATA/CUBE1.DAT"); }
  std::string Line() const { return File("ROHDATA/LINE1.DAT"); }
};

float Sample(int t, int i) {
  return static_cast<float>(500 * std::sin(i * 0.07 + t * 0.013) + (t * 7919 + i * 104729) % 97);
}

BenchProject& Project() {
  static BenchProject project;
  static const bool written = WriteBenchProfile(project.Cube(), kTraces, kSamples, [](int t) {
    TraceIo.TraceHeader().EnsembleNumber = (t - 1) / kSide + 1;
    for (int i = 1; i <= kSamples; ++i) TraceIo.TraceSamples[static_cast<std::size_t>(i)] = Sample(t, i);
  }) && WriteBenchProfile(project.Line(), kTraces, kSamples, [](int t) {
    for (int i = 1; i <= kSamples; ++i) TraceIo.TraceSamples[static_cast<std::size_t>(i)] = Sample(t, i);
  });
  (void)written;
  return project;
}

// The traces an output trace adds along one axis of n positions with half-width w, summed over the axis.
double Fold(int n, int w) {
  double sum = 0;
  for (int k = 1; k <= n; ++k) sum += std::min(k + w, n) - std::max(k - w, 1) + 1;
  return sum;
}

void Run(benchmark::State& state, const std::string& file, const char* step, float width, double summed) {
  BenchProject& project = Project();
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  for (auto _ : state) {
    state.PauseTiming();
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    Header.DataFileNames[1] = file;
    Header.ParameterFileName = ParameterFileNameOf(file);
    ReadFileHeaderRecord(1, 0, 0);
    Header.LineIncrement = Header.TraceIncrement;
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = step;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = width;
    StepGlobals.StepFilterValue2 = 100;
    StepGlobals.StepFilterValue3 = 0;
    StepGlobals.StepFilterValue4 = (kSamples - 1) * Header.TimeIncrement;
    ProcessingStatus = TProcessingStatusChannel{};
    state.ResumeTiming();
    bool abort = false, found = false, ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr, nullptr);
    if (abort || !found || ProcessingStatus.CancelRequested) {
      state.SkipWithError("step failed");
      break;
    }
  }
  state.counters["summed trace-samples/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * summed * kSamples, benchmark::Counter::kIsRate);
}

void BM_Kirchhoff2D225(benchmark::State& state) {
  Run(state, Project().Line(), "Kirchhoff migration", 225, Fold(kTraces, 112));
}
BENCHMARK(BM_Kirchhoff2D225)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Kirchhoff3D15x15(benchmark::State& state) {
  // 15 increments: half-width 7 along and across the lines.
  Run(state, Project().Cube(), "3D-Kirchh. migration", 15 * 0.05f, Fold(kSide, 7) * Fold(kSide, 7));
}
BENCHMARK(BM_Kirchhoff3D15x15)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
