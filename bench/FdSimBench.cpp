// Time steps of the FD simulator's electromagnetic scheme (TE, lossy, with
// its absorbing strips) on a 2000 x 1000 raster, as cell updates per second,
// beside a plain memory pass over the same arrays in the same run: the pass
// reads the six arrays of a step (three fields, loss, two coefficients) and
// writes the three fields once, 36 bytes per cell, which is the least a
// step must move. Both with one worker and with the pool's full count.
//
// The whole chain as the modelling window runs it, on an acoustic two-layer
// model of 2001 x 1001 points and 400 steps: the rasteriser writes the
// raster files, the parameter file and FDEM.DAT, the simulator reads them,
// steps and writes its line profile. Beside it, in the same run, the
// simulation alone: the time of the steps between the first and the last
// progress report, taken for all the steps.
#include "BenchProject.h"
#include "fdsim/FdSimRun.h"
#include "fdsim/ScalarWave2D.h"
#include "model/FDParameterFile.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "modelling/ModelRasterizer.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sched.h>

namespace {

constexpr std::int32_t kStrip = 16;
constexpr std::int32_t kNx = 2001 + 2 * kStrip, kNz = 1001 + 2 * kStrip;

std::unique_ptr<TScalarWave2D> Scheme() {
  TPmlProfile profile{0.3, 0.05, 0.1, 1e-5, 2};
  auto s = std::make_unique<TScalarWave2D>(kNx, kNz, TPmlWidths{kStrip, kStrip, kStrip, kStrip}, profile, 0.05, false);
  s->SLoss.assign(s->S.size(), 0.0f);
  for (std::int32_t i = 0; i < kNx; ++i)
    for (std::int32_t k = 0; k < kNz; ++k) {
      const std::size_t g = s->Index(i, k);
      const float eps = k < 300 ? 4.0f : 9.0f + 0.001f * static_cast<float>(i % 17);
      s->SLoss[g] = 0.999f;
      s->SCoef[g] = 0.3f / eps;
      s->VCoef[g] = 0.3f;
    }
  s->S[s->Index(kNx / 2, kNz / 3)] = 1.0f;
  return s;
}

// 0: every core the process may run on.
std::int32_t Workers(const benchmark::State& state) {
  if (state.range(0) != 0) return static_cast<std::int32_t>(state.range(0));
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return TraceLoopWorkerCount();
}

// One step of the scheme and one memory pass in turn, timed apart, so that
// both see the same machine: Mcells/s of each and their ratio.
void BM_FdStepBesideMemoryPass(benchmark::State& state) {
  auto s = Scheme();
  const std::int32_t n = Workers(state);
  TTraceLoopWorkers workers(n);
  const std::int32_t chunks = 64;
  const TTraceLoopWorkers::TItem pass = [&](std::int32_t c, std::int32_t) {
    const std::size_t size = s->S.size();
    const std::size_t from = size * static_cast<std::size_t>(c) / chunks, to = size * static_cast<std::size_t>(c + 1) / chunks;
    float *S = s->S.data(), *A = s->A.data(), *B = s->B.data();
    const float *sl = s->SLoss.data(), *sc = s->SCoef.data(), *vc = s->VCoef.data();
    for (std::size_t g = from; g < to; ++g) {
      const float a = A[g], b = B[g], v = S[g];
      S[g] = sl[g] * v + sc[g] * (a + b);
      A[g] = a + vc[g] * v;
      B[g] = b - vc[g] * v;
    }
  };
  // The pass leaves the fields as noise of the same size; the step works on
  // copies of the same arrays either way.
  s->Step(&workers);
  { const TTraceLoopWorkers::TStarted first(workers, chunks, pass); }
  double stepSeconds = 0, passSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    s->Step(&workers);
    const auto t1 = Clock::now();
    { const TTraceLoopWorkers::TStarted running(workers, chunks, pass); }
    const auto t2 = Clock::now();
    stepSeconds += std::chrono::duration<double>(t1 - t0).count();
    passSeconds += std::chrono::duration<double>(t2 - t1).count();
    benchmark::DoNotOptimize(s->S.data());
  }
  const double cells = static_cast<double>(kNx) * kNz * static_cast<double>(state.iterations());
  state.counters["step Mcells/s"] = cells / stepSeconds / 1e6;
  state.counters["pass Mcells/s"] = cells / passSeconds / 1e6;
  state.counters["step/pass"] = passSeconds / stepSeconds;
  state.counters["workers"] = n;
  state.counters["stored bytes/cell"] = static_cast<double>(s->BytesPerNode());
}
BENCHMARK(BM_FdStepBesideMemoryPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The model, rasters, parameter file and FDEM.DAT of the chain; the time
// they took.
double PrepareChain(const TBenchProject& project, TFDParameterRecord& rec) {
  const auto t0 = std::chrono::steady_clock::now();
  auto model = NewModelRecord();
  InitFDParameterRecord(rec);
  rec.WaveCode = model->WaveCode = 11;
  rec.XMin = 0, rec.XMax = 2000, rec.ZMin = 0, rec.ZMax = 1000, rec.DeltaX = 1;
  rec.Nx = 2000, rec.Nz = 1000;
  const std::array<float, 3> layers[2] = {{1500, 800, 1.8f}, {3000, 1600, 2.2f}};
  for (int layer = 1; layer <= 2; ++layer) {
    TModelLayerRecord& l = model->Layers[layer];
    l.Count = 2;
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& pt = Pt(l, i);
      pt.X = i == 1 ? -1000 : 3000;
      pt.Z = layer == 1 ? 0 : 400;
      for (int k = 0; k < 3; ++k) pt.Par[k] = layers[layer - 1][static_cast<std::size_t>(k)], pt.Grad[k] = 0;
    }
  }
  rec.DeltaT = 0.1f, rec.SignalPeriod = 20, rec.TMax = 40, rec.FreeSurface = 1;
  rec.SourceX = 1000, rec.SourceZ = 10;
  rec.OutputType = 3;
  rec.ReceiverStartX = 100, rec.ReceiverStartZ = 5, rec.ReceiverEndX = 1900, rec.ReceiverEndZ = 5;
  rec.Excitation[0] = 1, rec.Registration[0] = 1;
  rec.XZScaling = 4, rec.TimeScaling = 1;
  TRasterizeOptions o;
  o.Frequency = 1000 / rec.SignalPeriod;
  TRasterizeSession session;
  if (RasterizeActualModel(*model, "m", rec, o, {}, session).Failed) return -1;
  bool failed = false;
  std::vector<float> wavelet;
  WriteFDParameterFile(rec, "m", false, wavelet, failed);
  if (!failed) WriteFDCommunicationFile("m", "m", rec, false, failed);
  if (failed) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FdChainBesideSimulation(benchmark::State& state) {
  TBenchProject project("fdchain");
  for (const char* f : {"MODEL", "ASCII"}) std::filesystem::create_directories(project.File(f));
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  Settings.ProgramDirectory = project.Root();
  platform::Dialogs::EnableTestMode();
  platform::Dialogs::Reset();
  using Clock = std::chrono::steady_clock;
  double chain = 0, rastering = 0, simulation = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TFDParameterRecord rec;
    const double prepared = PrepareChain(project, rec);
    if (prepared < 0) {
      state.SkipWithError("the rasters were not written");
      return;
    }
    Clock::time_point first{}, last{};
    std::int32_t firstStep = 0, lastStep = 0, steps = 0;
    TFdRunHooks hooks;
    hooks.Threads = static_cast<std::int32_t>(state.range(0));
    hooks.Progress = [&](std::int32_t n, std::int32_t m) {
      const auto now = Clock::now();
      if (firstStep == 0) first = now, firstStep = n;
      last = now, lastStep = n, steps = m;
    };
    std::string message;
    if (RunFdSimulation(project.File("FDEM.DAT"), hooks, message) != 0) {
      state.SkipWithError(message.c_str());
      return;
    }
    chain += std::chrono::duration<double>(Clock::now() - t0).count();
    rastering += prepared;
    if (lastStep > firstStep)
      simulation += std::chrono::duration<double>(last - first).count() * steps / (lastStep - firstStep);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["chain s"] = chain / n;
  state.counters["rasters s"] = rastering / n;
  state.counters["simulation s"] = simulation / n;
  state.counters["chain/simulation"] = chain / simulation;
}
BENCHMARK(BM_FdChainBesideSimulation)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
