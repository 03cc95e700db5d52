// The rotated cube display and the cube view's point cloud on a 500 x 500 x
// 500 volume of 16-bit samples, each against the baseline in the same run:
// one plain pass (a sum) over the same samples. The full display runs on the
// worker pool (its CPU time that of the whole process), and on the calling
// thread alone.
#include "cube3d/CubeVectorState.h"
#include "cube3d/CubeVolume.h"
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/Palettes.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"
#include "volume3d/CubeRender.h"
#include "volume3d/Volume3DArray.h"

#include "CubeRenderBenchArgs.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 500;

struct TSetUp {
  T3DSmallIntArray Volume;
  TImage Image{1000, 1000};
  TDIBSurface Surface{1, 1};
  std::unique_ptr<TPalette> Palette;
  TSetUp() {
    platform::Dialogs::EnableTestMode();
    Header.PlotScale = 0.01f;
    ResetStandardPalettes(false);
    SetActiveColorTablesFromSlot(Palettes.ColorPaletteIndex);
    Volume.Allocate(kSide, kSide, kSide);
    for (int x = 1; x <= kSide; ++x)
      for (int y = 1; y <= kSide; ++y) {
        std::int16_t* t = Volume.Trace(x, y);
        for (int z = 1; z <= kSide; ++z) t[z] = static_cast<std::int16_t>((x * 7 + y * 3 + z * 5) % 4000 - 2000);
      }
  }
  TCubeRenderRequest Request(bool shading) {
    TCubeRenderRequest q;
    q.Image = &Image, q.Surface = &Surface, q.AppPalette = &Palette;
    q.Volume = &Volume;
    q.VolumeInRam = true;
    q.Grid = TCubeGrid3D{kSide, kSide, kSide, 0, 0, 0, 1, 1, 1};
    auto& k = q.Controls;
    k.XMax = k.YMax = k.ZMax = kSide;
    k.AngleX = 20, k.AngleZ = 30;
    k.Magnification = 100;
    k.Planes = TCubePlanes::Full;
    k.Hide = true;
    k.Shading = shading;
    return q;
  }
};

TSetUp& SetUp() {
  static TSetUp s;
  return s;
}

// The set-up's image fill (in Qt) leaves the upper halves of the vector
// registers in use, which slows every SSE loop after it two- to threefold;
// the renderer clears them before its loops, and so does the pass.
void BM_PlainPassOverTheSamples(benchmark::State& state) {
  TSetUp& s = SetUp();
  ClearUpperVectorState();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int x = 1; x <= kSide; ++x)
      for (int y = 1; y <= kSide; ++y) {
        const std::int16_t* t = s.Volume.Trace(x, y);
        for (int z = 1; z <= kSide; ++z) sum += t[z];
      }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainPassOverTheSamples)->Unit(benchmark::kMillisecond)->Iterations(3);

// The full display, shaded or not, on the worker pool or on the calling
// thread alone (the CPU time of the whole render).
void RenderFullDisplay(benchmark::State& state, bool shading, bool oneWorker) {
  TSetUp& s = SetUp();
  const TCubeRenderRequest q = s.Request(shading);
  if (oneWorker) SetTraceLoopWorkerCount(1);
  for (auto _ : state) {
    TCubeRenderResult r;
    RenderCubeDisplay(q, r);
    benchmark::DoNotOptimize(r.CutsPlotted);
  }
  SetTraceLoopWorkerCount(0);
}

void BM_CubeFullDisplay(benchmark::State& state) { RenderFullDisplay(state, false, false); }
BENCHMARK(BM_CubeFullDisplay)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_CubeFullDisplayOneWorker(benchmark::State& state) { RenderFullDisplay(state, false, true); }
BENCHMARK(BM_CubeFullDisplayOneWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CubeFullDisplayShaded(benchmark::State& state) { RenderFullDisplay(state, true, false); }
BENCHMARK(BM_CubeFullDisplayShaded)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();

void BM_CubeFullDisplayShadedOneWorker(benchmark::State& state) { RenderFullDisplay(state, true, true); }
BENCHMARK(BM_CubeFullDisplayShadedOneWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CubeViewPointCloud(benchmark::State& state) {
  TSetUp& s = SetUp();
  TCubeVolumeState v;
  v.SizeX = v.SizeY = kSide;
  v.InRam = true;
  v.Samples = s.Volume.Data();
  v.Stride2 = s.Volume.Length3();
  v.Stride1 = static_cast<std::int64_t>(s.Volume.Length2()) * s.Volume.Length3();
  v.N1 = v.N2 = v.N3 = kSide;
  TCubeGrid g;
  g.N1 = g.N2 = g.N3 = kSide;
  g.Increment1 = g.Increment2 = g.Increment3 = 1;
  const TCubeStretch stretch = StretchOf(g);
  TPointCloudOptions o;
  o.Threshold = 1990;
  for (auto _ : state) {
    const TCubeScene scene = PointCloud(v, g, stretch, o, 1000);
    benchmark::DoNotOptimize(scene.Count);
  }
}
BENCHMARK(BM_CubeViewPointCloud)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The axis texts need the font database of a GUI application.
int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  return RunBenchmarksWithRepeatedInterleavedRuns(argc, argv);
}
