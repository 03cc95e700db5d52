// The semblance scan of a CMP set of 9 600 traces x 1 001 samples (200
// ensembles of 48 traces, one run each), 60 velocities, window 5 samples, on
// one thread and on the worker pool with every core, beside one plain read
// of the same 200 files in the same run. The trace sums of each t0 are made
// once per velocity and slid over the window, so the scan aims at most at
// 75 reads on one thread and 0.3 of that on the pool.
#include "BenchProfile.h"
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"
#include "velocity/AnalysisModel.h"
#include "velocity/VelocitySpectrum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTraces = 48, kSamples = 1001, kEnsembles = 200;

struct TEnsembles {
  TBenchProject Project{"velocity-spectrum"};
  std::vector<std::string> Files;
  bool Ready = true;

  TEnsembles() {
    platform::Dialogs::EnableTestMode();
    Settings = TSettings{};
    Settings.ProjectDirectory = Project.Root();
    for (int e = 1; e <= kEnsembles && Ready; ++e) {
      char name[32];
      std::snprintf(name, sizeof name, "ROHDATA/CMP_%04d.DAT", e);
      Files.push_back(Project.File(name));
      Ready = Write(Files.back(), e);
    }
  }

  // Offsets 50 .. 2400 m, three events on their hyperbolas, 4 ms samples.
  static bool Write(const std::string& file, int e) {
    if (!WriteBenchProfile(file, kTraces, kSamples, [e](int t) {
          const double x = 50.0 * t;
          for (int i = 1; i <= kSamples; ++i)
            TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 0.01f * static_cast<float>(std::sin(0.7 * i + t + e));
          for (const auto& [t0, vr] : {std::pair{600.0, 1.8}, std::pair{1200.0, 2.1}, std::pair{2000.0, 2.6}}) {
            const auto i = static_cast<int>(std::lround(std::sqrt(t0 * t0 + x * x / (vr * vr)) / 4)) + 1;
            if (i <= kSamples) TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 1;
          }
        }))
      return false;
    Header.TimeIncrement = 4;
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
    Header.TraceIncrement = 50;
    return WriteFileHeaderRecord(false);
  }
};

TEnsembles& Ensembles() {
  static TEnsembles e;
  return e;
}

void BM_ReadTwoHundredEnsembles(benchmark::State& state) {
  TEnsembles& e = Ensembles();
  if (!e.Ready) return state.SkipWithError("ensembles not written");
  for (auto _ : state)
    if (!ReadProfilesOnce(e.Files)) return state.SkipWithError("profile not opened");
}

// state.range(0): worker count (0: one per core).
void BM_SemblanceOfTwoHundredEnsembles(benchmark::State& state) {
  TEnsembles& e = Ensembles();
  if (!e.Ready) return state.SkipWithError("ensembles not written");
  SetTraceLoopWorkerCount(static_cast<std::int32_t>(state.range(0)));
  auto& m = AnalysisModel;
  m.SpectrumMinVelocity = 1500;
  m.SpectrumMaxVelocity = 1500 + 59 * 35;
  m.SpectrumVelocityStep = 35;
  m.SpectrumTimeWindow = 20;
  m.AnalysisShotPosition = 0;
  m.AnalysisFirstTrace = 1;
  m.AnalysisLastTrace = kTraces;
  m.AnalysisTraceStep = 1;
  for (auto _ : state)
    for (const std::string& f : e.Files) {
      Header.DataFileNames[8] = f;
      ProcessingStatus = TProcessingStatusChannel{};
      const TSpectrumResult r = ComputeVelocitySpectrum(TSpectrumMode::Semblance);
      if (!r.Written) return state.SkipWithError("spectrum not written");
      benchmark::DoNotOptimize(r.MaxValue);
    }
  SetTraceLoopWorkerCount(0);
}

BENCHMARK(BM_ReadTwoHundredEnsembles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemblanceOfTwoHundredEnsembles)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
