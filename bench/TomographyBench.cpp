// One tomography iteration against the work it cannot do without, in the
// same run:
// - curved rays: crosshole, 40 x 40 rays on 200 x 400 cells, against the
//   first arrivals and back-traced rays of its 40 shots alone;
// - straight rays: refraction spread, 48 x 96 rays on 1000 x 100 cells,
//   against the grid walk of its rays alone;
// - 3D: 200 x 200 x 50 cells and 100 000 rays against their grid walk.
// The iteration's time is the run's own measure of its second iteration
// (rays, back-projection and update); the set-up, files and profile are
// outside it. Each iteration runs on one thread (the plain path) and on the
// worker pool (one worker per core); the baselines run on one thread.
#include "BenchProject.h"

#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"
#include "traveltimes/FDTraveltimes.h"
#include "traveltimes/TomographyRun.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

namespace {

// Builds three synthetic surveys (crosshole, refraction spread and volume), writes start model,
// integer raster and travel times to a project folder, and runs the tomography on them with one
// worker or a pool. The reported time is the second entry of the list of seconds that the run
// fills, so files and set-up do not count. The baselines skip the files: one computes first
// arrivals and rays for the crosshole shots, the others walk straight rays through the grid.
// Scenes use coordinates from 0, the grid calls indexes from 1.
struct TRay {
  double sx, sy, sz, rx, ry, rz, t;
};

// A 2D scene keeps ny at 1 and y at 0, so the loops over nx * ny columns serve both cases. The ray
// times stay 0 until WriteFiles fills them.
struct TScene {
  std::int32_t nx = 1, ny = 1, nz = 1;
  double dx = 1;
  bool threeD = false;
  std::vector<TRay> rays;
};

TScene Crosshole() {
  TScene s;
  s.nx = 200, s.nz = 400, s.dx = 1;
  // 40 shots at x = 0 and 40 receivers at x = 199, both at depths 5, 15, up to 395, give 1600
  // rays. BM_CurvedRayForwardPass repeats this layout by hand and must be changed with it.
  for (int a = 0; a < 40; ++a)
    for (int b = 0; b < 40; ++b)
      s.rays.push_back({0, 0, 5.0 + 10 * a, 199, 0, 5.0 + 10 * b, 0});
  return s;
}

TScene Refraction() {
  TScene s;
  // 48 shots at x = 10 to 950 and 96 receivers at x = 5 to 993, all on the surface, give 4608 rays
  // inside the 0 to 999 range.
  s.nx = 1000, s.nz = 100, s.dx = 1;
  for (int a = 0; a < 48; ++a)
    for (int b = 0; b < 96; ++b) s.rays.push_back({20.0 * a + 10, 0, 0, 10.4 * b + 5, 0, 0, 0});
  return s;
}

TScene Volume() {
  TScene s;
  s.nx = 200, s.ny = 200, s.nz = 50, s.dx = 1, s.threeD = true;
  std::uint32_t seed = 1;
  const auto next = [&] {
    // A linear congruential generator that relies on the wrap-around of unsigned 32-bit
    // arithmetic. The shift keeps the upper 24 bits and 16777216 is 2 to the power of 24, so the
    // result is at least 0 and below 1. The fixed seed gives the iteration and the grid walk the
    // same rays.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  };
  for (int k = 0; k < 100000; ++k)
    s.rays.push_back({next() * 199, next() * 199, 0, next() * 199, next() * 199, next() * 49, 0});
  return s;
}

double Velocity(double x, double z) { return 1500 + 10 * z + 0.5 * x; }

void WriteFiles(const TBenchProject& project, TScene& s) {
  std::string text;
  std::vector<float> col(static_cast<std::size_t>(s.nz));
  // Columns are written with x running fastest, then y; c % nx is the x index, so the velocity
  // repeats for each y. The index stands in for the coordinate because the spacing is 1.
  for (std::int32_t c = 0; c < s.nx * s.ny; ++c) {
    for (std::int32_t k = 0; k < s.nz; ++k) col[static_cast<std::size_t>(k)] = static_cast<float>(Velocity(c % s.nx, k));
    AppendRasterColumn(text, col.data(), s.nz, 12, 4);
  }
  std::ofstream(project.File("MODEL/start.FDP"), std::ios::binary) << text;
  text.clear();
  std::fill(col.begin(), col.end(), 2.0f);
  for (std::int32_t c = 0; c < s.nx * s.ny; ++c) AppendRasterIntegerColumn(text, col.data(), s.nz, 12);
  std::ofstream(project.File("MODEL/final.FDI"), std::ios::binary) << text;
  std::ofstream data(project.File("ASCII/data.tom"), std::ios::binary);
  char line[256];
  for (TRay& r : s.rays) {
    // Times of a model 5 % slower along the straight line.
    const double d = std::sqrt((r.rx - r.sx) * (r.rx - r.sx) + (r.ry - r.sy) * (r.ry - r.sy) + (r.rz - r.sz) * (r.rz - r.sz));
    // Uses the velocity at the middle of the ray. The first crosshole ray has length 199 and
    // middle (99.5, 5), so the velocity is 1599.75 and the time 1.05 x 199 / 1.59975 = about
    // 130.61.
    r.t = 1.05 * d / (0.001 * Velocity(0.5 * (r.sx + r.rx), 0.5 * (r.sz + r.rz)));
    std::snprintf(line, sizeof line, "%.6f 1 %.4f %.4f %.4f %.4f %.4f %.4f\n", r.t, r.sx, r.sy, r.sz, r.rx, r.ry, r.rz);
    data << line;
  }
}

TTomographyParameterRecord Parameters(const TScene& s, bool curved) {
  TTomographyParameterRecord p;
  // The defaults must come first, as the lines below replace only some of them.
  InitTomographyParameters(p);
  p.XMin = 0, p.XMax = static_cast<float>(s.nx - 1), p.ZMin = 0, p.ZMax = static_cast<float>(s.nz - 1);
  p.YMin = 0, p.YMax = static_cast<float>(s.ny - 1);
  p.SpaceIncrement = static_cast<float>(s.dx);
  // Points and intervals differ by one: 200 points span 0 to 199 in 199 intervals. The extents are
  // given in points, which fits a spacing of 1 as in the three scenes.
  p.IntervalsX = s.nx - 1, p.IntervalsZ = s.nz - 1, p.IntervalsY = s.ny - 1;
  p.WaveCode = 10, p.MaxIterations = 1, p.ConvergenceSearch = 100;
  p.CurvedRay = curved, p.StartCurvedRay = 1;
  p.StatCriterium = 0, p.CheckNoRayArea = 0;
  p.DefaultDataVariance = 1;
  SetTomographyModelNames(p, "start", "final");
  return p;
}

// The second iteration of a run, timed by the run itself.
void Iteration(benchmark::State& state, TScene (*make)(), bool curved, bool pool) {
  TBenchProject project("tomo");
  // The folders must exist before WriteFiles, because an ofstream does not create them and its
  // failure is not checked there.
  for (const char* f : {"MODEL", "ASCII", "LINEDATA"}) std::filesystem::create_directories(project.File(f));
  Settings.ProjectDirectory = project.Root();
  platform::Dialogs::EnableTestMode();
  TScene s = make();
  WriteFiles(project, s);
  for (auto _ : state) {
    // Parameters, context and pool are new for each pass, while the input files are written once
    // and used again. The context points to locals of this loop, which outlive the run call.
    TTomographyParameterRecord p = Parameters(s, curved);
    TRayParameterRecord ray;
    TTomographyRunContext c;
    c.Parameters = &p;
    c.RayParameters = &ray;
    c.DataFileName = project.File("ASCII/data.tom");
    c.FinalModelField = "final";
    c.SurfaceRows.assign(static_cast<std::size_t>(s.nx) + 2, 0);
    std::vector<double> seconds;
    c.IterationSeconds = &seconds;
    TTraceLoopWorkers workers(pool ? TraceLoopWorkerCount() : 1);
    c.Workers = workers.Count();
    c.ForEach = [&workers](std::int32_t items, const std::function<void(std::int32_t)>& item) {
      // Adapts the run's one-argument item to the pool's two-argument form by dropping the second.
      // TStarted is declared after the function it refers to and so is destroyed before it.
      const TTraceLoopWorkers::TItem each = [&item](std::int32_t index, std::int32_t) { item(index); };
      TTraceLoopWorkers::TStarted started(workers, items, each);
    };
    state.counters["workers"] = c.Workers;
    bool error = false;
    if (s.threeD)
      RunTomography3D(c, error);
    else
      RunTomography(c, error);
    // Entry 1, the second iteration, is the reported time, so a run that recorded fewer than two
    // counts as failed.
    if (error || seconds.size() < 2) {
      state.SkipWithError("the run failed");
      return;
    }
    // Takes effect because these benchmarks are registered with UseManualTime. The count in
    // Iterations is therefore a number of complete runs, each adding one measured iteration.
    state.SetIterationTime(seconds[1]);
  }
}

void BM_CurvedRayIteration(benchmark::State& state) { Iteration(state, Crosshole, true, false); }
BENCHMARK(BM_CurvedRayIteration)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
void BM_CurvedRayIterationPool(benchmark::State& state) { Iteration(state, Crosshole, true, true); }
BENCHMARK(BM_CurvedRayIterationPool)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The forward pass of the same 40 shots: first arrivals and the rays
// traced back from the 40 receivers of each.
void BM_CurvedRayForwardPass(benchmark::State& state) {
  const TScene s = Crosshole();
  TRayParameterRecord rec;
  rec.XMax = s.nx - 1, rec.ZMax = s.nz - 1, rec.RasterIncrement = 1;
  rec.Nx = s.nx - 1, rec.Nz = s.nz - 1;
  rec.Podvin = 1, rec.ExactRays = 1, rec.CalculateRays = 1, rec.RayTracingKind = 1;
  TFDRaster grid;
  grid.Resize(s.nx, s.nz, 0.0f);
  TRayPaths paths;
  // 41 points: the shot and its 40 receivers.
  paths.Allocate(41, s.nx, s.nz, true);
  for (auto _ : state) {
    for (int a = 0; a < 40; ++a) {
      // The grid goes into the call as Times, so it is filled again with slowness for each shot,
      // and this filling is part of the timed work. The first cell gets 1 / 1.5 = 0.667.
      for (std::int32_t i = 1; i <= s.nx; ++i)
        for (std::int32_t k = 1; k <= s.nz; ++k) grid.At(i, k) = static_cast<float>(1 / (0.001 * Velocity(i - 1, k - 1)));
      TFDTraveltimeCall call;
      call.Parameters = &rec;
      call.Times = &grid;
      call.Rays = &paths;
      call.Mode = 1;
      // Slots count from 1: slot 1 is the shot, slots 2 to 41 are the receivers and slot 0 is
      // spare, hence 42.
      call.PointColumns.assign(42, 0), call.PointRows.assign(42, 0);
      // Depth 5 + 10a from Crosshole becomes row 6 + 10a, as rows count from 1; the receivers
      // below follow the same rule in the last column.
      call.PointColumns[1] = 1, call.PointRows[1] = 6 + 10 * a;
      for (int b = 0; b < 40; ++b)
        call.PointColumns[static_cast<std::size_t>(b + 2)] = s.nx, call.PointRows[static_cast<std::size_t>(b + 2)] = 6 + 10 * b;
      call.PointCount = 41;
      bool failed = false;
      ComputeFDTraveltimes(call, failed);
      benchmark::DoNotOptimize(paths.Lengths.data());
    }
  }
}
BENCHMARK(BM_CurvedRayForwardPass)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_StraightRayIteration(benchmark::State& state) { Iteration(state, Refraction, false, false); }
BENCHMARK(BM_StraightRayIteration)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
void BM_StraightRayIterationPool(benchmark::State& state) { Iteration(state, Refraction, false, true); }
BENCHMARK(BM_StraightRayIterationPool)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void GridWalk(benchmark::State& state, TScene (*make)()) {
  const TScene s = make();
  // One vector serves all rays, so its memory can be used again from ray to ray.
  std::vector<TRayCell> cells;
  for (auto _ : state) {
    for (const TRay& r : s.rays) {
      // Adding 1 moves scene coordinates to the 1-based grid: x = 0 becomes 1 and x = 199 becomes
      // 200, the last of 200 cells. In 2D y becomes 1, which equals ny.
      TraceStraightRay(r.sx + 1, r.sy + 1, r.sz + 1, r.rx + 1, r.ry + 1, r.rz + 1, s.dx, s.nx, s.ny, s.nz, s.threeD,
                       cells);
      benchmark::DoNotOptimize(cells.data());
    }
  }
}

void BM_StraightRayGridWalk(benchmark::State& state) { GridWalk(state, Refraction); }
BENCHMARK(BM_StraightRayGridWalk)->Unit(benchmark::kMillisecond);

void BM_Iteration3D(benchmark::State& state) { Iteration(state, Volume, false, false); }
BENCHMARK(BM_Iteration3D)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
void BM_Iteration3DPool(benchmark::State& state) { Iteration(state, Volume, false, true); }
BENCHMARK(BM_Iteration3DPool)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_GridWalk3D(benchmark::State& state) { GridWalk(state, Volume); }
BENCHMARK(BM_GridWalk3D)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
