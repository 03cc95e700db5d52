// The migrations against their simpler variants, in one run, on a 2000 x
// 1024 section of one point diffractor (a 512-trace part for the FD pair):
// - "Kirchhoff migration" against "diffraction stack", width 127;
// - the constant-velocity index tables ("Kirchhoff migration") against the
//   per-point travel times ("topography migration" on flat ground, the same
//   result);
// - "FD-migration" against "Kirchhoff migration" on 512 x 1024;
// - "timedepth conversion" at a constant velocity against the diffraction
//   stack of width 0 (three traces, the cheapest whole-profile pass);
// - "prestack migration" of the zero-offset section (time migration,
//   Kirchhoff weights, the aperture limited to 32 degrees, which reaches the
//   63 traces either side of "Kirchhoff migration" width 127 at the deepest
//   sample) against that "Kirchhoff migration".
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/VelocityFile2D.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace {

constexpr int kSamples = 1024;
constexpr float kDt = 0.1f; // ms: velocities in m/s

struct BenchProject {
  BenchProject() {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("korvex-migrationbench-" + std::to_string(rd()));
    std::filesystem::create_directories(root / "ROHDATA");
    std::filesystem::create_directories(root / "PROCDATA");
  }
  ~BenchProject() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string Line() const { return (root / "ROHDATA" / "LINE1.DAT").string(); }
  std::filesystem::path root;
};

bool WriteSection(const std::string& name, int traces, int format,
                  const std::function<float(int, int)>& value) {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = traces;
  Header.TimeIncrement = kDt;
  Header.TraceIncrement = 0.05f;
  Header.TimeDimension = "ms";
  Header.DataFormatCode = static_cast<decltype(Header.DataFormatCode)>(format);
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= traces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = value(t, i);
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

float Diffractor(int traces, int t, int i) {
  const double x = (t - traces / 2) * 0.05, arrival = 2 * std::sqrt(4.0 + x * x) / 0.1;
  const double a = 3.14159265 * ((i - 1) * kDt - arrival);
  return static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a));
}

struct TStepSetup {
  std::string Name;
  int Option3 = 0, Option4 = 0;
  float Value1 = 0, Value2 = 0, Value3 = 0, Value4 = 0;
  int Option1 = 0, Option5 = 0, Option6 = 0, Option7 = 0;
};

void RunMigration(benchmark::State& state, int traces, const TStepSetup& step) {
  ResetTraceIoGlobals();
  BenchProject project;
  Settings = TSettings{};
  Settings.ProjectDirectory = project.root.string();
  const auto diffractor = [traces](int t, int i) { return Diffractor(traces, t, i); };
  if (!WriteSection(project.Line(), traces, 3, diffractor) ||
      !WriteSection(DefaultVelocityFile2DName(), traces, 1, [](int, int) { return 0.1f; })) {
    state.SkipWithError("profiles not written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    Header.DataFileNames[1] = project.Line();
    Header.ParameterFileName = ParameterFileNameOf(project.Line());
    ReadFileHeaderRecord(1, 0, 0);
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = step.Name;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepOption3 = step.Option3;
    StepGlobals.StepOption4 = step.Option4;
    StepGlobals.StepOption1 = step.Option1;
    StepGlobals.StepOption5 = step.Option5;
    StepGlobals.StepOption6 = step.Option6;
    StepGlobals.StepOption7 = step.Option7;
    StepGlobals.StepFilterValue1 = step.Value1;
    StepGlobals.StepFilterValue2 = step.Value2;
    StepGlobals.StepFilterValue3 = step.Value3;
    StepGlobals.StepFilterValue4 = step.Value4;
    ProcessingStatus = TProcessingStatusChannel{};
    state.ResumeTiming();
    bool abort = false, found = false, ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    if (abort || !found || ProcessingStatus.CancelRequested) {
      state.SkipWithError("step failed");
      break;
    }
  }
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * traces, benchmark::Counter::kIsRate);
}

constexpr float kEnd = (kSamples - 2) * kDt;

void BM_KirchhoffMigration(benchmark::State& s) {
  RunMigration(s, 2000, {"Kirchhoff migration", 0, 0, 127, 100, 0, kEnd});
}
void BM_DiffractionStack(benchmark::State& s) {
  RunMigration(s, 2000, {"diffraction stack", 0, 0, 127, 100, 0, kEnd});
}
void BM_KirchhoffPerPoint(benchmark::State& s) {
  RunMigration(s, 2000, {"topography migration", 0, 2, 127, 100, 0, kEnd});
}
void BM_FdMigration512(benchmark::State& s) { RunMigration(s, 512, {"FD-migration", 0, 0, 300}); }
void BM_KirchhoffMigration512(benchmark::State& s) {
  RunMigration(s, 512, {"Kirchhoff migration", 0, 0, 127, 100, 0, kEnd});
}
void BM_TimeDepthConversion(benchmark::State& s) {
  RunMigration(s, 2000, {"timedepth conversion", 1, 0, 0, 0, 100, 0});
}
void BM_NarrowDiffractionStack(benchmark::State& s) {
  RunMigration(s, 2000, {"diffraction stack", 0, 0, 0, 100, 0, kEnd});
}
void BM_PrestackMigration(benchmark::State& s) {
  RunMigration(s, 2000, {"prestack migration", 1, 0, 10, 100, 0, 0, 0, 1, 1, 32});
}

} // namespace

BENCHMARK(BM_KirchhoffMigration)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DiffractionStack)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KirchhoffPerPoint)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FdMigration512)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KirchhoffMigration512)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TimeDepthConversion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NarrowDiffractionStack)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrestackMigration)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
