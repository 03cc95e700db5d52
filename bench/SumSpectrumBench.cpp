// The sum spectrum of a whole profile (2000 traces of 1024 float samples)
// as the histogram window computes it, beside one pass that only reads the
// same profile trace by trace in the same run: the difference is what the
// spectra add to the file reading.
#include "BenchProject.h"
#include "BenchProfile.h"
#include "analysis2d/SumSpectrum.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

constexpr int kTraces = 2000;
constexpr int kSamples = 1024;

bool WriteLine(const std::string& name) {
  return WriteBenchProfile(name, kTraces, kSamples, [](int t) {
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>(800 * std::sin(i * 0.094) + 400 * std::sin(i * 0.011 + t));
  });
}

struct TLine {
  TBenchProject project{"sumspectrum"};
  std::string Name = project.File("ROHDATA/LINE1.DAT");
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

void BM_SumSpectrum(benchmark::State& state) {
  TLine& line = Line();
  if (!line.Written) return state.SkipWithError("profile not written");
  for (auto _ : state) {
    Header.DataFileNames[1] = line.Name;
    const TSumSpectrumResult r = ComputeSumSpectrum(0, {});
    benchmark::DoNotOptimize(r.Sum.data());
  }
  SetCounters(state);
}

BENCHMARK(BM_ReadPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumSpectrum)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
