// The 3D reader and the cuts of a volume against their baselines in the same
// run: Read3DDataIntoRam of a 512 × 512 × 2048 file of 32-bit samples
// (about 2.1 GB) against one plain sequential read of the same records, both
// from a warm page cache; and an x-cut, a y-cut and a time slice taken from
// the volume against the same gathers over a flat array of the same size.
#include "BenchProfile.h"
#include "BenchProject.h"
#include "Volume3DBenchFiles.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"
#include "volume3d/Read3DData.h"
#include "volume3d/Volume3DState.h"
#include "volume3d/VolumeCuts.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kTraces = 512, kLines = 512, kSamples = 2048;

struct TBenchSetUp {
  TBenchProject Project{"volume3dbench"};
  std::string Cube = Project.File("ROHDATA/CUBE.DAT");
  bool Ready = false;
  TBenchSetUp() {
    platform::Dialogs::EnableTestMode();
    Ready = WriteBench3DFile(Cube, kLines, kTraces, kSamples, [](int t) {
      for (int k = 1; k <= kSamples; ++k) TraceIo.TraceSamples[static_cast<std::size_t>(k)] = (t + k) % 4000 - 2000;
    });
    // Sizes above 2048 are not reached; the machine's memory is asked.
    Read3DHooks = T3DReaderHooks{};
  }
};

TBenchSetUp& SetUp() {
  static TBenchSetUp s;
  return s;
}

void BM_PlainReadOfTheFile(benchmark::State& state) {
  TBenchSetUp& s = SetUp();
  if (!s.Ready) state.SkipWithError("file not written");
  for (auto _ : state) {
    float sum = 0;
    if (!ReadProfileOnce(s.Cube, sum)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(sum);
  }
}

// Argument: the workers that store the records (0: one per core).
void BM_Read3DDataIntoRam(benchmark::State& state) {
  TBenchSetUp& s = SetUp();
  if (!s.Ready) state.SkipWithError("file not written");
  SetTraceLoopWorkerCount(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {
    bool error = false;
    std::string name = s.Cube;
    Read3DDataIntoRam(name, error, 1, Volume3DState.Volume3D, 0, false);
    if (error) state.SkipWithError(platform::Dialogs::LastText().c_str());
  }
  SetTraceLoopWorkerCount(0);
}

// The cuts of the volume and of a flat array [x][y][k] of the same size.
struct TCuts {
  std::vector<std::int16_t> Flat;
  std::vector<std::int32_t> Cut = std::vector<std::int32_t>(static_cast<std::size_t>(kSamples) * kLines);
  TCuts() {
    Flat.assign(static_cast<std::size_t>(kTraces) * kLines * kSamples, 1);
    if (Volume3DState.Volume3D.N1() != kTraces) Volume3DState.Volume3D.Allocate(kTraces, kLines, kSamples);
  }
  std::int16_t FlatAt(int x, int y, int k) const {
    return Flat[(static_cast<std::size_t>(x - 1) * kLines + (y - 1)) * kSamples + (k - 1)];
  }
};

TCuts& Cuts() {
  static TCuts c;
  return c;
}

enum TCutKind { kXCut, kYCut, kSlice };

template <typename At> void Gather(TCutKind kind, int at, std::vector<std::int32_t>& cut, At value) {
  std::size_t n = 0;
  if (kind == kXCut)
    for (int y = 1; y <= kLines; ++y)
      for (int k = 1; k <= kSamples; ++k) cut[n++] = value(at, y, k);
  else if (kind == kYCut)
    for (int x = 1; x <= kTraces; ++x)
      for (int k = 1; k <= kSamples; ++k) cut[n++] = value(x, at, k);
  else
    for (int x = 1; x <= kTraces; ++x)
      for (int y = 1; y <= kLines; ++y) cut[n++] = value(x, y, at);
}

// The cut as the window takes it: traces as runs of memory, the slice
// stepping from trace to trace.
void BM_CutFromVolume(benchmark::State& state) {
  TCuts& c = Cuts();
  const auto kind = static_cast<TCutKind>(state.range(0));
  const T3DSmallIntArray& v = Volume3DState.Volume3D;
  const TVolumeCutKind cutKind = kind == kXCut   ? TVolumeCutKind::AcrossFirstIndex
                                 : kind == kYCut ? TVolumeCutKind::AcrossSecondIndex
                                                 : TVolumeCutKind::AtSample;
  const std::int32_t rows = kind == kSlice ? kLines : kSamples;
  for (auto _ : state) {
    TakeVolumeCut(v, cutKind, 100, c.Cut.data(), rows, kind == kSlice ? kTraces : kLines);
    benchmark::DoNotOptimize(c.Cut.data());
  }
}

void BM_CutFromFlatArray(benchmark::State& state) {
  TCuts& c = Cuts();
  const auto kind = static_cast<TCutKind>(state.range(0));
  for (auto _ : state) {
    Gather(kind, 100, c.Cut, [&](int x, int y, int k) { return c.FlatAt(x, y, k); });
    benchmark::DoNotOptimize(c.Cut.data());
  }
}

// The baseline first, so that both find the file in the page cache.
BENCHMARK(BM_PlainReadOfTheFile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Read3DDataIntoRam)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CutFromFlatArray)->Arg(kXCut)->Arg(kYCut)->Arg(kSlice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutFromVolume)->Arg(kXCut)->Arg(kYCut)->Arg(kSlice)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
