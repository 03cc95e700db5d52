// Autoscroll of the 3D window over 100 time slices of a 1024 x 1024 x 256
// volume through the real handler ("autoscroll to larger cuts" pressed on
// the window), against its baseline in the same run: the 100 bare cut
// builds of the same slices with one RenderSliceImage call each into an
// image of the same size.
#include "analysis3d/Cut3DBuild.h"
#include "analysis3d/View3DState.h"
#include "datafile/ProfileRange.h"
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "volume3d/SliceRendering.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/shell/MainWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>
#include <QToolButton>

#include <memory>

namespace {

constexpr int kSide = 1024, kSamples = 256, kSlices = 100;

struct TVolume {
  TVolume() {
    platform::Dialogs::EnableTestMode();
    auto& s = Volume3DState;
    s.Volume3D.Allocate(kSide, kSide, kSamples);
    for (int i = 1; i <= kSide; ++i)
      for (int j = 1; j <= kSide; ++j) {
        std::int16_t* t = s.Volume3D.Trace(i, j);
        for (int k = 1; k <= kSamples; ++k) t[k] = static_cast<std::int16_t>((i * 7 + j * 3 + k * 11) % 2000 - 1000);
      }
  }
  // The header of the volume in the globals, as after a read.
  static void Header3D() {
    auto& s = Volume3DState;
    s.Volume3DSizeX = s.Volume3DSizeY = kSide;
    s.Volume3DFileName[1] = "BENCH.DAT";
    s.Volume3DInRam[0] = true;
    Header.SamplesPerTrace = kSamples;
    Header.TraceIncrement = Header.LineIncrement = 0.1f;
    Header.TimeIncrement = 1;
    Header.StartTime = 0;
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Header.PlotMode = "Pointmode";
    Header.PlotScale = 1;
    ProfileRange.ProfileStart = ProfileRange.ProfileCrossStart = 0;
  }
};

TVolume& Volume() {
  static TVolume v;
  return v;
}

// Freed before the application ends.
std::unique_ptr<TKor3DAnalysis> w;

TKor3DAnalysis& Window() {
  if (!w) {
    Volume();
    w = std::make_unique<TKor3DAnalysis>();
    w->resize(1200, 900);
    w->show();
    TVolume::Header3D();
    // As the reader leaves the window after a read, then time slices.
    w->Set3DView(nullptr, true, 1, true, true);
    w->SpeedButton3->click();
  }
  return *w;
}

void BM_BareSliceBuildsAndRenders(benchmark::State& state) {
  Volume();
  TVolume::Header3D();
  TKor3DAnalysis& w = Window();
  // The image the window draws into has this size.
  TImage image(w.Images[1].Width(), w.Images[1].Height());
  TDIBSurface surface{1, 1};
  TLogPalette256 palette;
  for (auto _ : state) {
    for (int c = 1; c <= kSlices; ++c) {
      Build3DCut(Volume3DState.Volume3D, T3DCutKind::Slices, c, 1, kSamples, kSide, kSide, CutBuffer);
      TSliceRenderRequest q;
      q.Image = &image, q.Surface = &surface, q.Palette = &palette;
      q.DataFileName = "BENCH.DAT";
      q.CutValues = &CutBuffer.At(1, 1);
      q.CutRowStride = static_cast<std::int32_t>(&CutBuffer.At(2, 1) - &CutBuffer.At(1, 1));
      q.ColumnCount = q.RowCount = kSide;
      q.ViewXStart = q.ViewYStart = -0.05, q.ViewXEnd = q.ViewYEnd = kSide * 0.1 - 0.05;
      q.DataXIncrement = q.DataYIncrement = 0.1;
      q.DataRect = {50, 40, image.Width(), image.Height()};
      q.ScrollBoxWidth = image.Width() + 4, q.ScrollBoxHeight = image.Height() + 4;
      TSliceRenderResult r;
      RenderSliceImage(q, r);
      benchmark::DoNotOptimize(r.Drawn);
    }
  }
}

void BM_AutoscrollThroughTheWindow(benchmark::State& state) {
  TKor3DAnalysis& w = Window();
  const std::int32_t before = w.ReplotCount;
  for (auto _ : state) {
    state.PauseTiming();
    w.TrackBar2->setMaximum(kSlices);
    w.TrackBar2->setValue(1);
    state.ResumeTiming();
    w.SpeedButton10->click(); // runs until the last of the 100 slices
    benchmark::DoNotOptimize(w.ReplotCount);
  }
  // Replots of the scroll itself (the reset to slice 1 adds one each time).
  state.counters["replots"] = static_cast<double>(w.ReplotCount - before) / static_cast<double>(state.iterations());
  state.counters["width"] = w.Images[1].Width();
  state.counters["height"] = w.Images[1].Height();
  state.counters["slices"] = View3D.ThreeDSlicesMode ? 1 : 0;
}

BENCHMARK(BM_BareSliceBuildsAndRenders)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutoscrollThroughTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  w.reset();
  return 0;
}
