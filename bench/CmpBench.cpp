// The CMP panel's two whole-line steps beside one plain read of the same
// profile in the same run:
// - the sort numbers of 100 000 traces (2 000 shots x 50 channels of a
//   moving split spread, 256 float samples a trace), the trace headers read
//   once beforehand (that read is not what is measured);
// - the NMO stack of 9 600 traces x 1 001 samples (200 CMP gathers of 48
//   offsets, 4 ms) with a model list of three 1D cuts along the line, on
//   one worker and on one per core.
#include "BenchProfile.h"
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "geometry/CmpGeometry.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"
#include "signal/VelocityFile1D.h"
#include "velocity/NmoStack.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

constexpr int kShots = 2000, kChannels = 50, kSortSamples = 256;
constexpr int kCmps = 200, kFold = 48, kStackSamples = 1001;

struct TLines {
  TBenchProject Project{"cmp"};
  std::string SortLine = Project.File("ROHDATA/SHOTS.DAT");
  std::string StackLine = Project.File("ROHDATA/CMPS.DAT");
  bool SortReady = false, StackReady = false;
  TCmpGeometry SortGeometry, StackGeometry;

  TLines() {
    platform::Dialogs::EnableTestMode();
    Settings = TSettings{};
    Settings.ProjectDirectory = Project.Root();
    SortReady = WriteShots() && ReadGeometryFromTraceHeaders(SortLine, SortGeometry);
    StackReady = WriteCmps() && WriteModel() && Prepare();
  }

  // Shot s at 5 s m, channel c at -122.5 + 5 c m from it (no zero offset).
  bool WriteShots() {
    return WriteBenchProfile(SortLine, kShots * kChannels, kSortSamples, [](int t) {
      const int s = (t - 1) / kChannels, c = (t - 1) % kChannels;
      TTraceHeaderRecord& h = TraceIo.TraceHeader();
      h.ShotX = 5.0 * s;
      h.ReceiverX = h.ShotX - 122.5 + 5.0 * c;
      h.CmpX = (h.ShotX + h.ReceiverX) / 2;
      for (int i = 1; i <= kSortSamples; ++i)
        TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>((t + i) % 17);
    });
  }

  // CMP g at 10 g m, offsets 25 .. 1200 m; three events on their
  // hyperbolas, so the stack does real work on every sample.
  bool WriteCmps() {
    const bool written = WriteBenchProfile(StackLine, kCmps * kFold, kStackSamples, [](int t) {
      const int g = (t - 1) / kFold, k = (t - 1) % kFold;
      const double x = 25.0 * (k + 1), cmp = 10.0 * g;
      TTraceHeaderRecord& h = TraceIo.TraceHeader();
      h.ShotX = cmp - x / 2;
      h.ReceiverX = cmp + x / 2;
      h.CmpX = cmp;
      for (int i = 1; i <= kStackSamples; ++i)
        TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 0;
      for (const auto& [t0, v] : {std::pair{400.0, 1.5}, std::pair{1200.0, 2.0}, std::pair{2800.0, 2.5}}) {
        const auto i = static_cast<int>(std::lround(std::sqrt(t0 * t0 + x * x / (v * v)) / 4)) + 1;
        if (i <= kStackSamples) TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 1;
      }
    });
    if (!written) return false;
    // A seismic line: 4 ms samples, metres.
    Header.TimeIncrement = 4;
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
    Header.TraceIncrement = 10;
    return WriteFileHeaderRecord(false);
  }

  // Three cuts of three layers each along the line, and their list.
  bool WriteModel() {
    for (int c = 0; c < 3; ++c) {
      std::ofstream out(Project.File("ROHDATA/CUT" + std::to_string(c + 1) + ".VEL"));
      out << "three layers\nbench\n" << 1000.0 * c << " 0\n";
      const double v[] = {1500.0 + 50 * c, 2000.0 + 50 * c, 2500.0 + 50 * c, 3000.0};
      const double z[] = {0.0, 300.0, 1100.0, 3000.0, 5000.0};
      for (int layer = 0; layer < 4; ++layer)
        out << z[layer] << ' ' << v[layer] << '\n' << z[layer + 1] << ' ' << v[layer] << '\n';
      if (!out) return false;
    }
    std::ofstream list(Project.File("ROHDATA/LINE.2DM"));
    list << "3\nCUT1.VEL\nCUT2.VEL\nCUT3.VEL\n";
    return static_cast<bool>(list);
  }

  bool Prepare() {
    if (!ReadGeometryFromTraceHeaders(StackLine, StackGeometry)) return false;
    if (!CreateCmpSortNumbers(StackGeometry, 0.5, 0.0001)) return false;
    bool failed = false;
    ReadModelListFile2D(VelocityFunctions.TwoDModelFileNames, VelocityFunctions.TwoDModelFileCount,
                        Project.File("ROHDATA/LINE.2DM"), failed);
    NmoStack = TNmoStackGlobals{};
    NmoStack.NmoModelKind = 1;
    return !failed && StackGeometry.CmpRange.Highest == kCmps;
  }
};

TLines& Lines() {
  static TLines lines;
  return lines;
}

void CountTraces(benchmark::State& state, int traces) {
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * traces, benchmark::Counter::kIsRate);
}

void ReadPass(benchmark::State& state, const std::string& line, int traces) {
  for (auto _ : state) {
    float sum = 0;
    if (!ReadProfileOnce(line, sum)) return state.SkipWithError("profile not opened");
    benchmark::DoNotOptimize(sum);
  }
  CountTraces(state, traces);
}

void BM_ReadShotLine(benchmark::State& state) {
  if (!Lines().SortReady) return state.SkipWithError("line not written");
  ReadPass(state, Lines().SortLine, kShots * kChannels);
}

void BM_CreateCmpSortNumbers(benchmark::State& state) {
  TLines& lines = Lines();
  if (!lines.SortReady) return state.SkipWithError("line not written");
  for (auto _ : state) {
    // With the progress channel, as the panel numbers a line.
    if (!CreateCmpSortNumbers(lines.SortGeometry, 0.5, 0.0001, true)) return state.SkipWithError("numbering ended");
    benchmark::DoNotOptimize(lines.SortGeometry.CmpNumbers.data());
  }
  if (lines.SortGeometry.ShotRange.Highest != kShots) state.SkipWithError("wrong shot numbers");
  CountTraces(state, kShots * kChannels);
}

void BM_ReadCmpLine(benchmark::State& state) {
  if (!Lines().StackReady) return state.SkipWithError("line not written");
  ReadPass(state, Lines().StackLine, kCmps * kFold);
}

// The argument is the worker count (0: one per core).
void BM_NmoStack(benchmark::State& state) {
  TLines& lines = Lines();
  if (!lines.StackReady) return state.SkipWithError("line not prepared");
  SetTraceLoopWorkerCount(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Header.DataFileNames[1] = lines.StackLine;
    Header.ParameterFileName = ParameterFileNameOf(lines.StackLine);
    ReadFileHeaderRecord(1, 1, 0);
    platform::Dialogs::Reset();
    platform::Dialogs::QueueInput(std::string("STACK"));
    platform::Dialogs::QueueAnswer(platform::mrYes); // the output of the run before
    TNmoStackRequest q;
    q.Mode = 0;
    q.LastEnsemble = kCmps;
    state.ResumeTiming();
    if (!NmoCorrectAndStack(q, lines.StackGeometry))
      return state.SkipWithError(("stack failed: " + platform::Dialogs::LastText()).c_str());
  }
  SetTraceLoopWorkerCount(0);
  if (Header.TraceCount != kCmps) state.SkipWithError("wrong stack trace count");
  CountTraces(state, kCmps * kFold);
}

BENCHMARK(BM_ReadShotLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateCmpSortNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCmpLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NmoStack)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
