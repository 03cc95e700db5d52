// The network tracer on 400 x 400 nodes with star 5 against one pass that
// computes every connection time of the same graph.
#include "traveltimes/NetworkRayTracer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Slowness falls with depth: at x = 0 it goes from 1000/1000 = 1 at z = 0 to 1000/2995, about
// 0.33, at z = 399, with a small ripple from x % 7.
TNetworkGrid Grid() {
  TNetworkGrid g;
  g.Nz = 400, g.Nx = 400, g.D = 1;
  // The extents are set first because the node count is taken from the grid itself.
  g.Slowness.resize(static_cast<std::size_t>(g.Nodes()));
  for (std::int32_t x = 0; x < g.Nx; ++x)
    for (std::int32_t z = 0; z < g.Nz; ++z)
      g.Slowness[static_cast<std::size_t>(g.Node(z, x, 0))] = 1000.0f / (1000.0f + 5.0f * z + (x % 7));
  return g;
}

void BM_NetworkTraveltimes(benchmark::State& state) {
  const TNetworkGrid g = Grid();
  std::vector<double> t;
  std::vector<std::int64_t> pred;
  for (auto _ : state) {
    // The source is at z = 0, x = 200, halfway along the top row. Both result vectors live outside
    // the loop, so their storage can be reused.
    NetworkTraveltimes(g, 5, g.Node(0, 200, 0), t, pred);
    benchmark::DoNotOptimize(t.back());
  }
}
BENCHMARK(BM_NetworkTraveltimes)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AllConnectionTimes(benchmark::State& state) {
  const TNetworkGrid g = Grid();
  for (auto _ : state) benchmark::DoNotOptimize(SumOfConnectionTimes(g, 5));
}
BENCHMARK(BM_AllConnectionTimes)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
