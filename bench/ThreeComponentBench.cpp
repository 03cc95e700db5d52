// The 3-component analysis of a line of 1000 stations (3000 traces of 512
// float samples) beside one pass that only reads the same profile trace by
// trace in the same run: the save of angle and linearity of every station
// reads each trace once more for its station and writes two profiles.
#include "BenchProject.h"
#include "BenchProfile.h"
#include "analysis2d/ThreeComponentSave.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int kStations = 1000;
constexpr int kTraces = 3 * kStations;
constexpr int kSamples = 512;

bool WriteLine(const std::string& name) {
  return WriteBenchProfile(name, kTraces, kSamples, [](int t) {
    const int component = (t - 1) % 3;
    TraceIo.TraceHeader().FieldRecordNumber = component + 1;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>((component + 1) * 300 * std::sin(i * 0.094 + t / 3) + 40 * std::cos(i * 0.31));
  });
}

struct TLine {
  TBenchProject project{"threecomponent"};
  std::string Name = project.File("ROHDATA/LINE3C.DAT");
  bool Written = false;
  TLine() {
    Settings = TSettings{};
    Settings.ProjectDirectory = project.Root();
    Written = WriteLine(Name);
  }
};

TLine& Line() {
  static TLine line;
  return line;
}

// Plane "xy", an analysis window of 10 samples from the cursor on.
void UseAnalysis(const TLine& line) {
  Header.DataFileNames[1] = line.Name;
  PlotWindowState.ThreeComponentMode = true;
  PlotWindowState.ThreeCompPlanes = 0;
  PlotWindowState.ThreeCompAnalysisStart = 0;
  PlotWindowState.ThreeCompAnalysisWindow = 1.0f;
}

void SetCounters(benchmark::State& state) {
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTraces, benchmark::Counter::kIsRate);
}

void BM_ReadPass(benchmark::State& state) {
  TLine& line = Line();
  if (!line.Written) return state.SkipWithError("profile not written");
  for (auto _ : state) {
    float sum = 0;
    if (!ReadProfileOnce(line.Name, sum)) return state.SkipWithError("profile not opened");
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state);
}

void BM_SavePolarisation(benchmark::State& state) {
  TLine& line = Line();
  if (!line.Written) return state.SkipWithError("profile not written");
  UseAnalysis(line);
  for (auto _ : state)
    if (!SaveThreeComponentPolarisation(line.Name)) return state.SkipWithError("save failed");
  SetCounters(state);
}

BENCHMARK(BM_ReadPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePolarisation)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
