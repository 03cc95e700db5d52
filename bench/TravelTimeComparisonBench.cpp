// Pairing 20,000 measured with 20,000 computed picks (the first partner of
// each through the receiver index) against one pass over both sets.
#include "traveltimes/TravelTimeComparison.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<TPickRecord> Picks(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<TPickRecord> p(20000);
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Lays out 100 shots 10 apart with 200 receivers each, 2 apart. Pick 4321 has ShotX 210 and
    // RecX 242 plus 0, 0.01 or 0.02. Sets from different seeds therefore differ by at most 0.02 in
    // RecX at the same index.
    p[i].ShotX = static_cast<double>(i / 200) * 10;
    p[i].RecX = static_cast<double>(i % 200) * 2 + (random() % 3) * 0.01;
    p[i].Time = 1 + (random() % 1000) * 0.01;
  }
  return p;
}

void BM_OnePassOverBothSets(benchmark::State& state) {
  const std::vector<TPickRecord> d = Picks(1), c = Picks(2);
  for (auto _ : state) {
    double s = 0;
    // Adding up the positions and the time makes the pass load these fields of each record; the
    // sum itself has no meaning.
    for (const TPickRecord& p : d) s += p.ShotX + p.RecX + p.ShotY + p.RecY + p.ShotZ + p.RecZ + p.Time;
    for (const TPickRecord& p : c) s += p.ShotX + p.RecX + p.ShotY + p.RecY + p.ShotZ + p.RecZ + p.Time;
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_OnePassOverBothSets)->Unit(benchmark::kMillisecond);

void BM_PairTravelTimes(benchmark::State& state) {
  const std::vector<TPickRecord> d = Picks(1), c = Picks(2);
  const TPairingOptions o{true, 0, 0.05f};
  // The literal counts must match the size of the vectors made by Picks.
  for (auto _ : state) benchmark::DoNotOptimize(TravelTimeDifferences(d.data(), 20000, c.data(), 20000, o).Pairs);
}
BENCHMARK(BM_PairTravelTimes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
