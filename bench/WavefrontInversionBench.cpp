// The layer building of the wavefront inversion on a 2000 x 1000 raster:
// the column scan of the forward and reverse wavefront tables for the
// refractor (every column, the worst case; the inversion itself takes about
// 250) and the regression of the points' times, beside one plain pass that
// sums the two tables (the least a look at both must cost), in the same run.
#include "processing/RegressionFits.h"
#include "traveltimes/WavefrontInversion.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr std::int32_t kNx = 2001, kNz = 1001;
constexpr double kDx = 0.5;

struct TTables {
  TFDRaster Forward, Reverse;
  std::vector<double> Positions;
  float Reciprocal = 0;
};

// Forward and reverse tables whose sum passes the reciprocal time at a
// refractor that undulates between 100 and 300 m.
const TTables& Tables() {
  static const TTables t = [] {
    TTables r;
    r.Forward.Resize(kNx, kNz, 0.0f), r.Reverse.Resize(kNx, kNz, 0.0f);
    r.Reciprocal = 1.0f;
    for (std::int32_t i = 1; i <= kNx; ++i) {
      const double x = (i - 1) * kDx, depth = 200 + 100 * std::sin(x / 150);
      for (std::int32_t k = 1; k <= kNz; ++k) {
        const double z = (k - 1) * kDx, s = 1 + (z - depth) * 0.002;
        r.Forward.At(i, k) = static_cast<float>(0.5 * s + 0.0001 * x);
        r.Reverse.At(i, k) = static_cast<float>(0.5 * s - 0.0001 * x);
      }
      r.Positions.push_back(x);
    }
    return r;
  }();
  return t;
}

void BM_SumPassOverBothTables(benchmark::State& state) {
  const TTables& t = Tables();
  for (auto _ : state) {
    double sum = 0;
    const std::size_t n = t.Forward.Values.size();
    const float* f = t.Forward.Values.data();
    const float* r = t.Reverse.Values.data();
    for (std::size_t g = 0; g < n; ++g) sum += static_cast<double>(f[g]) + static_cast<double>(r[g]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SumPassOverBothTables)->Unit(benchmark::kMillisecond);

void BM_LayerBuildingScanAndRegression(benchmark::State& state) {
  const TTables& t = Tables();
  std::size_t found = 0;
  for (auto _ : state) {
    const auto points = ScanWavefrontBoundary(t.Forward, t.Reverse, t.Positions, t.Reciprocal, 0, 0, kDx, 1);
    std::vector<float> x(points.size() + 1), f(points.size() + 1), r(points.size() + 1);
    for (std::size_t i = 0; i < points.size(); ++i)
      x[i + 1] = static_cast<float>(points[i].X), f[i + 1] = points[i].Forward, r[i + 1] = points[i].Reverse;
    for (const auto& [first, last] : WavefrontSegments(static_cast<std::int32_t>(points.size()), 3)) {
      float slope = 0, correlation = 0, intercept = 0;
      RegressionFit(x.data(), f.data(), first, slope, correlation, intercept, last, 0);
      RegressionFit(x.data(), r.data(), first, slope, correlation, intercept, last, 0);
      benchmark::DoNotOptimize(slope);
    }
    found = points.size();
  }
  state.counters["points"] = static_cast<double>(found);
}
BENCHMARK(BM_LayerBuildingScanAndRegression)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
