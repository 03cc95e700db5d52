// "first arrivals" automatic picking over a 5,000-trace x 1,024-sample
// profile with an onset on every trace, against a plain read of the same
// profile through the trace reader in the same run: the picking (two passes
// with the instantaneous frequency of every trace) should stay within ten
// times the bare read.
#include "BenchProject.h"
#include "analysis2d/AutoPicking.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/PickSets.h"
#include "platform/BinaryFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

namespace {

// The first call to Project() writes the profile into a temporary project, and both benchmarks
// then work from that one file. WriteLine passes its data to the record writers through the shared
// Header and TraceIo, so the header fields must be set before the first record goes out. The read
// loop likewise takes its trace and sample counts from Header.
constexpr int kTraces = 5000;
constexpr int kSamples = 1024;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("autopickbench") {}
  std::string Line() const { return File("ROHDATA/LINE1.DAT"); }
};

// Noise, then an onset that dips along the line.
bool WriteLine(const std::string& name) {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = 0.1f;
  Header.TraceIncrement = 0.05f;
  Header.DataFormatCode = 3;
  // The fixed seed gives every run the same noise, so timings compare equal data.
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 5.0f);
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    // The onset moves one sample later per trace and starts again every 300 traces: trace 1 has it
    // at sample 201, trace 299 at 499, trace 300 at 200.
    const int onset = 200 + t % 300;
    for (int i = 1; i <= kSamples; ++i) {
      const int k = i - onset;
      // An 8-sample period that decays by 1/e over 60 samples. The sine is zero at the onset
      // itself; the next sample is already about 695, far above the noise deviation of 5.
      const double wave = k < 0 ? 0 : 1000 * std::sin(2 * M_PI * k / 8.0) * std::exp(-k / 60.0);
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(wave) + noise(random);
    }
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

const BenchProject& Project() {
  static BenchProject project;
  static bool written = false;
  // A failed write leaves the flag false, so the next call writes the profile again.
  if (!written) {
    std::filesystem::create_directories(project.File("ROHDATA"));
    written = WriteLine(project.Line());
  }
  return project;
}

void BM_PlainTraceRead(benchmark::State& state) {
  const std::string line = Project().Line();
  for (auto _ : state) {
    // Reading the parameter file and opening the profile are inside the timed loop, so they count
    // towards the baseline.
    ReadParameterFileOf(line);
    platform::TBinaryFile file(line);
    file.OpenRead(TraceRecordLength());
    for (int t = 1; t <= Header.TraceCount; ++t)
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    benchmark::DoNotOptimize(TraceIo.TraceSamples[1]);
  }
  state.SetItemsProcessed(state.iterations() * kTraces);
}
BENCHMARK(BM_PlainTraceRead)->Unit(benchmark::kMillisecond);

void BM_FirstArrivals(benchmark::State& state) {
  const std::string line = Project().Line();
  TAutoPickParameterRecord p{};
  InitAutoPickParameters(p);
  p.AutoPickType = kAutoPickFirstArrivals;
  p.TotalDistanceRange = 1;
  p.AmpScale = 0.2f;
  p.AmpDiffScale = 1;
  p.SearchStartTime = 0;
  // 1,024 samples at 0.1 make 102.4, so the search window spans the whole trace.
  p.SearchEndTime = kSamples * 0.1f;
  for (auto _ : state) {
    // A fresh list and count keep picks from piling up between iterations.
    TotalLineGraphRecord picks;
    std::int32_t count = 0;
    AutoPickTraces(0, line, p, nullptr, nullptr, 1, count, picks);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kTraces);
}
BENCHMARK(BM_FirstArrivals)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
