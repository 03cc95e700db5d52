// The shift and normalize tables on a shown cut and over every cut of a
// 500 × 500 × 512 volume, and the individual cut's plane test over the
// whole cube range, each against one plain pass over the same samples in
// the same run.
#include "analysis3d/Cut3DBuild.h"
#include "model/HeaderGlobals.h"
#include "volume3d/CutBufferFilters.h"
#include "volume3d/IndividualCut.h"
#include "volume3d/Normalize3DCuts.h"
#include "volume3d/Volume3DOperations.h"

#include "CubeRenderBenchArgs.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Times the shift and normalize steps on y-cuts, and the sketch plane test, next to plain loops
// that touch the same number of samples. The benchmarks that need volume data get it from one
// shared fixture, which also fills the global header and normalize table. Cuts go from the volume
// through TakeYCut into the global CutBuffer, where the filters and Sum work on them, so each
// benchmark takes its own cut before it measures. Volume indices and cut rows count from 1.
constexpr int kX = 500, kY = 500, kZ = 512;

// Ready turns true only as the constructor's last step, so a failed allocation leaves it false and
// the header and normalize table untouched. The benchmarks that use the fixture test it first and
// report an error when it is false.
struct TBenchVolume {
  T3DSmallIntArray Volume;
  TShift3DCutTable Shift{};
  bool Ready = false;
  TBenchVolume() {
    if (!Volume.Allocate(kX, kY, kZ)) return;
    // The values repeat a ramp from -2000 to 1999, which fits 16 bits. At x = y = k = 1 the sum is
    // 11, giving -1989; at the far corner it is 5512, which wraps to 1512 and gives -488.
    for (int x = 1; x <= kX; ++x)
      for (int y = 1; y <= kY; ++y)
        for (int k = 1; k <= kZ; ++k) Volume[x][y][k] = static_cast<std::int16_t>((x * 7 + y * 3 + k) % 4000 - 2000);
    Header.TraceIncrement = 0.1f;
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Shift[1] = {1, kY, 0.3, 0};
    // Ten boxes in the time-dependent mode: the costlier one.
    EnsureNormalize3DCurves();
    // The curves are ensured and the table reset before the loops below, which write through each
    // region's Curve pointer; a reset after them could undo the setup.
    ResetNormalize3DTable(kZ);
    for (int b = 1; b <= kNormalizeBoxes; ++b) {
      auto& r = NormalizeTable.Regions[static_cast<std::size_t>(b)];
      // Each box is 50 traces wide, so box 1 covers x 1 to 50 and box 10 covers 451 to 500, side
      // by side without overlap over all lines. The curve differs per box and depth: 1.001 for box
      // 1 at k = 0, 1.522 for box 10 at k = 512.
      r.XFrom = (b - 1) * 50 + 1, r.XTo = b * 50, r.YFrom = 1, r.YTo = kY;
      for (int k = 0; k <= kZ; ++k) (*r.Curve)[static_cast<std::size_t>(k)] = 1.0f + 0.001f * (k + b);
    }
    for (int k = 0; k <= kZ; ++k) (*NormalizeTable.Regions[0].Curve)[static_cast<std::size_t>(k)] = 1.2f;
    NormalizeTable.NormalizeMode = 1;
    Ready = true;
  }
};

// Built on the first call and shared from then on. The samples alone take 256 MB, and since the
// calls stand before the timing loops, filling them is not measured.
TBenchVolume& Bench() {
  static TBenchVolume b;
  return b;
}

// The y-cut of line y into the buffer, h across the traces.
void TakeYCut(const T3DSmallIntArray& v, int y) {
  for (int h = 1; h <= kX; ++h) {
    const std::int16_t* t = v[h][y];
    // The row pointer starts at sample 1, hence out[k - 1] against t[k]. This relies on a buffer
    // row being contiguous over kZ samples.
    std::int32_t* out = &CutBuffer.At(h, 1);
    for (int k = 1; k <= kZ; ++k) out[k - 1] = t[k];
  }
}

// The total is 64 bits wide because the sum over a whole volume may reach 128 million samples
// times 2000, far beyond 32 bits.
std::int64_t Sum() {
  std::int64_t s = 0;
  for (int h = 1; h <= kX; ++h) {
    const std::int32_t* row = &CutBuffer.At(h, 1);
    for (int k = 0; k < kZ; ++k) s += row[k];
  }
  return s;
}

void BM_PlainPassOverOneCut(benchmark::State& state) {
  TBenchVolume& b = Bench();
  if (!b.Ready) state.SkipWithError("no memory");
  TakeYCut(b.Volume, 7);
  for (auto _ : state) benchmark::DoNotOptimize(Sum());
}
BENCHMARK(BM_PlainPassOverOneCut)->Unit(benchmark::kMicrosecond);

// The pass the replot makes over the cut's samples anyway: the cut taken
// from the volume into the buffer.
void BM_PlainCopyOfOneCut(benchmark::State& state) {
  TBenchVolume& b = Bench();
  if (!b.Ready) state.SkipWithError("no memory");
  for (auto _ : state) {
    TakeYCut(b.Volume, 7);
    benchmark::DoNotOptimize(CutBuffer.At(3, 3));
  }
}
BENCHMARK(BM_PlainCopyOfOneCut)->Unit(benchmark::kMicrosecond);

void BM_ShiftOnOneCut(benchmark::State& state) {
  TBenchVolume& b = Bench();
  if (!b.Ready) state.SkipWithError("no memory");
  // The cut is taken once outside the loop, so its copy is not timed and later iterations work on
  // whatever the previous call left in the buffer.
  TakeYCut(b.Volume, 7);
  for (auto _ : state) {
    Apply3DCutShift(CutBuffer, T3DCutKind::YCuts, 7, kX, kZ, b.Shift, Header.TraceIncrement);
    benchmark::DoNotOptimize(CutBuffer.At(3, 3));
  }
}
BENCHMARK(BM_ShiftOnOneCut)->Unit(benchmark::kMicrosecond);

void BM_NormalizeOnOneCut(benchmark::State& state) {
  TBenchVolume& b = Bench();
  if (!b.Ready) state.SkipWithError("no memory");
  TakeYCut(b.Volume, 7);
  for (auto _ : state) {
    ApplyNormalize3DToCut(CutBuffer, TNormalizeCutAxes::YCut, 7, kX, kZ);
    benchmark::DoNotOptimize(CutBuffer.At(3, 3));
  }
}
BENCHMARK(BM_NormalizeOnOneCut)->Unit(benchmark::kMicrosecond);

void BM_TablesOnOneCut(benchmark::State& state) {
  TBenchVolume& b = Bench();
  if (!b.Ready) state.SkipWithError("no memory");
  for (auto _ : state) {
    // Both filters start from a fresh cut in each iteration; the pause keeps that copy out of the
    // measured time.
    state.PauseTiming();
    TakeYCut(b.Volume, 7);
    state.ResumeTiming();
    Apply3DCutShift(CutBuffer, T3DCutKind::YCuts, 7, kX, kZ, b.Shift, Header.TraceIncrement);
    ApplyNormalize3DToCut(CutBuffer, TNormalizeCutAxes::YCut, 7, kX, kZ);
    benchmark::DoNotOptimize(CutBuffer.At(3, 3));
  }
}
BENCHMARK(BM_TablesOnOneCut)->Unit(benchmark::kMicrosecond);

// Every y-cut of the volume taken, then summed (the baseline) or normalized.
void BM_PlainPassOverTheVolume(benchmark::State& state) {
  TBenchVolume& b = Bench();
  if (!b.Ready) state.SkipWithError("no memory");
  for (auto _ : state) {
    std::int64_t s = 0;
    for (int y = 1; y <= kY; ++y) {
      // The copy is timed here and in BM_NormalizeOverTheVolume alike, so the two differ only in
      // what follows it.
      TakeYCut(b.Volume, y);
      s += Sum();
    }
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_PlainPassOverTheVolume)->Unit(benchmark::kMillisecond);

void BM_NormalizeOverTheVolume(benchmark::State& state) {
  TBenchVolume& b = Bench();
  if (!b.Ready) state.SkipWithError("no memory");
  for (auto _ : state) {
    for (int y = 1; y <= kY; ++y) {
      TakeYCut(b.Volume, y);
      ApplyNormalize3DToCut(CutBuffer, TNormalizeCutAxes::YCut, y, kX, kZ);
    }
    benchmark::DoNotOptimize(CutBuffer.At(3, 3));
  }
}
BENCHMARK(BM_NormalizeOverTheVolume)->Unit(benchmark::kMillisecond);

void BM_PlainPassOverTheCubeRange(benchmark::State& state) {
  TBenchVolume& b = Bench();
  if (!b.Ready) state.SkipWithError("no memory");
  for (auto _ : state) {
    std::int64_t s = 0;
    for (int x = 1; x <= kX; ++x)
      for (int y = 1; y <= kY; ++y) {
        // Reads the traces straight from the volume, without the cut buffer, and takes the
        // absolute value so that each sample costs a small operation.
        const std::int16_t* t = b.Volume[x][y];
        for (int k = 1; k <= kZ; ++k) s += std::abs(t[k]);
      }
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_PlainPassOverTheCubeRange)->Unit(benchmark::kMillisecond);

void BM_SketchPlaneTestOverTheCubeRange(benchmark::State& state) {
  // An oblique plane through the whole cube.
  const TIndividualCutPlane plane = MakeIndividualCutPlane({{{1, 1, 100}, {500, 1, 300}, {1, 500, 500}}}, 100);
  const TIndCutSketch sketch = MakeIndCutSketch(170, kX, kY, kZ, false);
  const TIndCutRange range{1, kX, 1, kY, 1, kZ};
  // Plane and sketch are made once beforehand, so only the pixel search and the release of its
  // result are timed. No volume is needed, as the test gets only the sketch, the index range and
  // the plane.
  for (auto _ : state) benchmark::DoNotOptimize(IndCutSketchPixels(sketch, range, plane).size());
}
BENCHMARK(BM_SketchPlaneTestOverTheCubeRange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRepeatedInterleavedRuns(argc, argv);
}
