// Rastering a 20-layer model onto 4000 x 1000 points into its three FD
// rasters against writing the same three rasters from columns made ready
// beforehand (the text formatting and file writing alone).
#include "model/FDParameterFile.h"
#include "model/Settings.h"
#include "modelling/ModelRasterizer.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds a temporary project folder, a layered model and the raster settings, built anew for both
// benchmarks. One times RasterizeActualModel as a whole; the other computes its columns with
// RasterizeColumn before the clock starts, so that its loop does no rastering. The constructor
// points the global Settings at the folder before any raster is made, and the destructor deletes
// the folder with its files.
struct TFixture {
  std::string Dir;
  std::unique_ptr<TModelRecord> Model;
  TFDParameterRecord Rec;
  TFixture() {
    Dir = (std::filesystem::temp_directory_path() / ("korvex-raster-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(Dir + "/MODEL");
    Settings.ProjectDirectory = Settings.ProgramDirectory = Dir;
    platform::Dialogs::EnableTestMode();
    Model = NewModelRecord();
    Model->WaveCode = 10;
    for (int l = 1; l <= 20; ++l) {
      TModelLayerRecord& layer = Model->Layers[l];
      layer.Count = 40;
      for (int i = 1; i <= 40; ++i) {
        TModelPointRecord& p = Pt(layer, i);
        p.X = 100.0f * (i - 1) - 1;
        // Layers start 45 apart and the offset is at most 15, so they never cross. Layer 2, point
        // 3 gives 45 + 5 * (6 % 4) = 55.
        p.Z = 45.0f * (l - 1) + 5 * ((i * l) % 4);
        p.Par[0] = 1000.0f + 100 * l, p.Par[1] = 500.0f + 50 * l, p.Par[2] = 1.8f + 0.01f * l;
        p.Grad[0] = 0.5f;
      }
    }
    InitFDParameterRecord(Rec);
    Rec.WaveCode = 10;
    // Nx and Nz are the highest indices, not counts: 0 to 3999 and 0 to 999 give 4000 columns of
    // 1000 points, hence the + 1 where they set a size.
    Rec.XMin = 0, Rec.XMax = 3999, Rec.ZMin = 0, Rec.ZMax = 999, Rec.DeltaX = 1, Rec.Nx = 3999, Rec.Nz = 999;
  }
  ~TFixture() { std::filesystem::remove_all(Dir); }
};

void BM_RasterizeActualModel(benchmark::State& state) {
  TFixture f;
  for (auto _ : state) {
    TRasterizeSession session;
    benchmark::DoNotOptimize(RasterizeActualModel(*f.Model, "bench", f.Rec, {}, {}, session).Failed);
  }
}
BENCHMARK(BM_RasterizeActualModel)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WriteThreeRastersFromColumns(benchmark::State& state) {
  TFixture f;
  f.Rec.DeltaZ = f.Rec.DeltaX;
  std::vector<TRasterColumns> columns(static_cast<std::size_t>(f.Rec.Nx) + 1);
  TRasterizeResult r;
  for (int c = 0; c <= f.Rec.Nx; ++c) {
    // Starts column c as a copy of its left neighbour, so whatever RasterizeColumn leaves
    // untouched carries over; the columns must therefore be made from left to right.
    if (c > 0) columns[static_cast<std::size_t>(c)] = columns[static_cast<std::size_t>(c) - 1];
    RasterizeColumn(*f.Model, f.Rec, {}, c, columns[static_cast<std::size_t>(c)], r);
  }
  const int n = f.Rec.Nz + 1;
  for (auto _ : state) {
    TRasterFileWriter w[3];
    const char* ext[3] = {".FDP", ".FDS", ".FDD"};
    for (int k = 0; k < 3; ++k) w[k].Create(f.Dir + "/MODEL/base" + ext[k]);
    std::string text;
    for (const TRasterColumns& c : columns)
      for (int k = 0; k < 3; ++k) {
        // The column text is appended, so without this the previous raster's column would be
        // written again.
        text.clear();
        AppendRasterColumn(text, c.P[k].data(), n, 12, k == 2 ? 8 : 4);
        w[k].Write(text);
      }
    for (auto& x : w) benchmark::DoNotOptimize(x.Commit());
  }
}
BENCHMARK(BM_WriteThreeRastersFromColumns)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
