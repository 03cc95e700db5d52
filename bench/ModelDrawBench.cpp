// The modelling window's redraw of a full model (500 layers of 250 points,
// crosses and parameter labels on) against drawing the same polylines alone
// into the same picture; and loading a 5,061,511-byte model file against
// reading the file into memory.
#include "graphics/Canvas.h"
#include "model/PlotSettings.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a synthetic model with all layers and points in use and times two pairs on it:
// DrawModelLayers against bare polylines, and LoadModelFile against a raw read of the file. The
// drawing benchmarks share the global ModelImage, so SetRange must run before anything is drawn or
// converted to pixels. The loading pair shares one file, written by ModelFile on its first call
// and deleted at the end of main.
std::unique_ptr<TModelRecord> FullModel() {
  auto m = NewModelRecord();
  m->XMax = 2490, m->ZMax = 1000, m->WaveCode = 10;
  for (int l = 1; l <= kModelLayers; ++l) {
    for (int i = 1; i <= kLayerPoints; ++i) {
      TModelPointRecord& p = Pt(m->Layers[l], i);
      p.X = 10.0f * (i - 1);
      // Layers lie 2 apart and the zigzag adds 0, 0.3 or 0.6, so neighbours never cross. Layer 1,
      // point 1 gives 1 + 2 * 0.3 = 1.6; layer 500 reaches at most 999.6, below ZMax.
      p.Z = 2.0f * l - 1 + ((i + l) % 3) * 0.3f;
      // Integer division raises the value by 10 at every 25th point: in layer 1, points 1 to 24
      // have 1001 and point 250 has 1101.
      p.Par[0] = 1000.0f + l + (i / 25) * 10.0f;
    }
    m->Layers[l].Count = kLayerPoints;
  }
  return m;
}

void SetRange() {
  auto& v = ModelImage;
  v.ModelXMin = v.ZoomXMin = 0, v.ModelXMax = v.ZoomXMax = 2490;
  v.ModelZMin = v.ZoomZMin = 0, v.ModelZMax = v.ZoomZMax = 1000;
  v.ShowPoints = v.ShowLayers = v.ShowParameters = true;
}

void BM_DrawModelLayers(benchmark::State& state) {
  auto m = FullModel();
  // Turns all three display flags on, so it must come before the lines that switch some of them
  // off for this argument.
  SetRange();
  // 0: crosses and labels, 1: no labels, 2: lines only.
  ModelImage.ShowParameters = state.range(0) == 0;
  ModelImage.ShowPoints = state.range(0) <= 1;
  TImage image(1200, 800);
  Modelling.ActualLayer = 7;
  for (auto _ : state) {
    DrawModelLayers(image, *m, false, false, false);
    benchmark::DoNotOptimize(image.Canvas().Pixel(10, 10));
  }
}
BENCHMARK(BM_DrawModelLayers)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PolylinesBaseline(benchmark::State& state) {
  auto m = FullModel();
  SetRange();
  TImage image(1200, 800);
  // ModelPixelX and ModelPixelZ take neither image nor scale, so they work from shared state; one
  // untimed draw into a picture of this size comes before the points are converted.
  DrawModelLayers(image, *m, false, false, false);
  std::vector<std::vector<TPoint>> lines;
  for (int l = 1; l <= kModelLayers; ++l) {
    std::vector<TPoint> line;
    for (int i = 1; i <= kLayerPoints; ++i)
      line.push_back({ModelPixelX(Pt(m->Layers[l], i).X), ModelPixelZ(Pt(m->Layers[l], i).Z)});
    lines.push_back(line);
  }
  for (auto _ : state) {
    TCanvas& c = image.Canvas();
    c.Brush = TBrush{};
    c.FillRect(TRect{0, 0, 1200, 800});
    for (const auto& line : lines) c.Polyline(line);
    benchmark::DoNotOptimize(c.Pixel(10, 10));
  }
}
BENCHMARK(BM_PolylinesBaseline)->Unit(benchmark::kMillisecond);

std::string ModelFile() {
  static const std::string file = [] {
    const std::string name = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/korvex_model_bench.MOD";
    SaveModelFile(name, *FullModel(), TFDParameterRecord{}, false);
    return name;
  }();
  return file;
}

void BM_LoadModelFile(benchmark::State& state) {
  const std::string file = ModelFile();
  auto m = NewModelRecord();
  for (auto _ : state) {
    LoadModelFile(file, true, *m, false);
    const std::int16_t count = m->Layers[500].Count;
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_LoadModelFile)->Unit(benchmark::kMillisecond);

void BM_ReadFileBaseline(benchmark::State& state) {
  const std::string file = ModelFile();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadFileBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the application object is built, so the variable is set before
  // that; a value already in the environment wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  platform::Dialogs::EnableTestMode();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // If a filter kept the loading benchmarks from running, this call first writes the file and then
  // removes it.
  std::remove(ModelFile().c_str());
  return 0;
}
