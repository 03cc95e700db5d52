// The canonical sort of a refraction line's travel times (shots, receivers,
// numbering, removal of repeats) on 400 shots x 250 receivers in shuffled
// order, against std::stable_sort of the same records by the same keys.
#include "refraction/TravelTimeSets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace {

std::vector<TPickRecord> ShuffledLine() {
  std::vector<TPickRecord> picks;
  picks.reserve(400 * 250);
  for (int s = 0; s < 400; ++s)
    for (int r = 0; r < 250; ++r) {
      TPickRecord p{};
      p.ShotX = 1000 + 2.5 * s;
      p.RecX = 1000 + 2.5 * (s + r - 125);
      p.Time = 0.4 * std::abs(r - 125) + 1;
      picks.push_back(p);
    }
  std::mt19937 random(11);
  std::shuffle(picks.begin(), picks.end(), random);
  return picks;
}

void BM_TravelTimeSort(benchmark::State& state) {
  const std::vector<TPickRecord> picks = ShuffledLine();
  for (auto _ : state) {
    state.PauseTiming();
    TotalLineGraphRecord set;
    set.LineGraphValues = picks;
    std::int32_t n = static_cast<std::int32_t>(picks.size());
    state.ResumeTiming();
    SortTravelTimesByShotAndReceiver(set, n, true, false, false);
    benchmark::DoNotOptimize(set.LineGraphValues.data());
  }
}
BENCHMARK(BM_TravelTimeSort)->Unit(benchmark::kMillisecond);

void BM_StableSortBaseline(benchmark::State& state) {
  const std::vector<TPickRecord> picks = ShuffledLine();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TPickRecord> v = picks;
    state.ResumeTiming();
    std::stable_sort(v.begin(), v.end(), [](const TPickRecord& a, const TPickRecord& b) {
      return std::make_tuple(a.ShotY, a.ShotX, a.RecX + a.RecY) < std::make_tuple(b.ShotY, b.ShotX, b.RecX + b.RecY);
    });
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_StableSortBaseline)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
