// First arrivals on a gradient model of 1000 x 1000 (and 2000 x 2000)
// raster points against one plain pass over the same raster (slowness
// 1 / v and the time reset, the steps every computation starts with); the
// cell-slowness scheme with one iteration; the exact rays of 1000
// receivers against the first arrivals of their shot.
#include "traveltimes/FDRayTracing.h"
#include "traveltimes/FDTraveltimes.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<float> Velocities(std::int32_t n) {
  std::vector<float> v(static_cast<std::size_t>(n + 2) * static_cast<std::size_t>(n + 2));
  for (std::int32_t i = 0; i < n + 2; ++i)
    for (std::int32_t k = 0; k < n + 2; ++k)
      v[static_cast<std::size_t>(i) * static_cast<std::size_t>(n + 2) + static_cast<std::size_t>(k)] =
          1500.0f + 2.0f * static_cast<float>(k) + static_cast<float>(i % 7);
  return v;
}

// The rasters of the plain pass are plain vectors: the computation's
// rasters are asked for large pages, which here make the row sides'
// column-apart steps cheaper but a plain stream over memory slower.
void BM_PlainRasterPass(benchmark::State& state) {
  const std::int32_t n = static_cast<std::int32_t>(state.range(0));
  const std::vector<float> v = Velocities(n);
  struct {
    std::vector<float> Values;
  } s, t;
  s.Values.assign(v.size(), 0.0f), t.Values.assign(v.size(), 0.0f);
  for (auto _ : state) {
    for (std::size_t i = 0; i < v.size(); ++i) s.Values[i] = v[i] > 0 ? 1.0f / v[i] : kNoVelocitySlowness;
    std::fill(t.Values.begin(), t.Values.end(), static_cast<float>(kUnreachedTime));
    benchmark::DoNotOptimize(s.Values.data());
    benchmark::DoNotOptimize(t.Values.data());
  }
}
BENCHMARK(BM_PlainRasterPass)->Arg(1000)->Unit(benchmark::kMillisecond);

// The whole call as the tomography makes it: slowness in the time raster,
// one source, no rays.
void FirstArrivals(benchmark::State& state, bool podvin) {
  const std::int32_t n = static_cast<std::int32_t>(state.range(0));
  const std::vector<float> v = Velocities(n);
  TRayParameterRecord rec;
  rec.RasterIncrement = 1, rec.Nx = n - 1, rec.Nz = n - 1;
  rec.CalculateRays = 0, rec.Podvin = podvin, rec.Iterations = 1;
  TFDRaster t, work;
  t.Resize(n, n, 0.0f);
  const auto run = [&] {
    TFDTraveltimeCall call;
    call.Parameters = &rec;
    call.Times = &t;
    call.Slowness = &work; // kept from shot to shot, as the tomography does
    call.Mode = 2;
    call.PointColumns = {0, n / 2}, call.PointRows = {0, 1};
    call.PointCount = 1;
    rec.CalculateRays = 0;
    bool failed = false;
    ComputeFDTraveltimes(call, failed);
  };
  // The calls of a run after its first: the work raster has its memory
  // (the plain pass, too, writes rasters it already has).
  for (std::size_t i = 0; i < v.size(); ++i) t.Values[i] = 1.0f / v[i];
  run();
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < v.size(); ++i) t.Values[i] = 1.0f / v[i];
    state.ResumeTiming();
    run();
    benchmark::DoNotOptimize(t.At(n, n));
  }
}
void BM_FirstArrivalsVidale(benchmark::State& state) { FirstArrivals(state, false); }
void BM_FirstArrivalsPodvin(benchmark::State& state) { FirstArrivals(state, true); }
BENCHMARK(BM_FirstArrivalsVidale)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstArrivalsPodvin)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExactRays1000Receivers(benchmark::State& state) {
  const std::int32_t n = 1000;
  const std::vector<float> v = Velocities(n);
  TFDRaster s, t;
  s.Resize(n, n, 0.0f);
  for (std::size_t i = 0; i < v.size(); ++i) s.Values[i] = 1.0f / v[i];
  ExpandTravelTimes(s, t, n / 2, 1, 1, false, 1, 40);
  std::vector<std::int32_t> ix(1002), iz(1002);
  ix[1] = n / 2, iz[1] = 1;
  for (std::int32_t r = 2; r <= 1001; ++r) ix[static_cast<std::size_t>(r)] = r - 1, iz[static_cast<std::size_t>(r)] = 1;
  TRayTraceContext ctx;
  ctx.Times = &t, ctx.Columns = &ix, ctx.Rows = &iz, ctx.PointCount = 1001;
  TRayPaths rays;
  rays.Allocate(1001, n, n, false);
  for (auto _ : state) {
    TraceExactRays(ctx, rays);
    benchmark::DoNotOptimize(rays.Columns[1001][2]);
  }
}
BENCHMARK(BM_ExactRays1000Receivers)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
