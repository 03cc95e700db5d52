// The canonical sort of a refraction line's travel times (shots, receivers,
// numbering, removal of repeats) against std::stable_sort of the same
// records by the same keys: 400 shots x 250 receivers shuffled, and sets of
// 25 000 picks as files hold them (shuffled, shots in descending order,
// shot positions a little off from pick to pick, every receiver picked
// twice, codes; and shots that chain within the tolerance, the one layout
// whose passes are replayed exchange by exchange).
#include "refraction/TravelTimeSets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace {

enum TLayout { kShuffled, kDescending, kJittered, kRepeated, kCodes, kChained };

std::vector<TPickRecord> Line(int shots, int receivers, TLayout layout) {
  std::vector<TPickRecord> picks;
  picks.reserve(static_cast<std::size_t>(shots * receivers));
  std::mt19937 random(11);
  for (int s = 0; s < shots; ++s)
    for (int r = 0; r < receivers; ++r) {
      TPickRecord p{};
      // Chained: each shot 6 mm from the next, within the 10 mm tolerance of
      // its neighbours but not of the shots beyond (the exchanges replayed).
      p.ShotX = layout == kChained ? 1000 + 0.006 * s : 1000 + 2.5 * s + (layout == kJittered ? 0.001 * (random() % 4) : 0);
      p.ShotY = layout == kJittered ? 0.001 * (random() % 4) : 0;
      p.RecX = 1000 + 2.5 * (s + (layout == kRepeated ? r / 2 : r) - receivers / 2);
      p.Time = 0.4 * std::abs(r - receivers / 2) + 1 + (layout == kRepeated ? 0.1 * (r % 2) : 0);
      p.Code = layout == kCodes ? static_cast<std::int32_t>(random() % 3) : 0;
      p.Amplitude = static_cast<float>(picks.size());
      picks.push_back(p);
    }
  if (layout == kDescending)
    std::reverse(picks.begin(), picks.end());
  else
    std::shuffle(picks.begin(), picks.end(), random);
  return picks;
}

void RunSort(benchmark::State& state, const std::vector<TPickRecord>& picks, bool byCode) {
  for (auto _ : state) {
    state.PauseTiming();
    TotalLineGraphRecord set;
    set.LineGraphValues = picks;
    std::int32_t n = static_cast<std::int32_t>(picks.size());
    state.ResumeTiming();
    SortTravelTimesByShotAndReceiver(set, n, true, false, byCode);
    benchmark::DoNotOptimize(set.LineGraphValues.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(picks.size()));
}

void RunBaseline(benchmark::State& state, const std::vector<TPickRecord>& picks) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TPickRecord> v = picks;
    state.ResumeTiming();
    std::stable_sort(v.begin(), v.end(), [](const TPickRecord& a, const TPickRecord& b) {
      return std::make_tuple(a.ShotY, a.ShotX, a.RecX + a.RecY) < std::make_tuple(b.ShotY, b.ShotX, b.RecX + b.RecY);
    });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(picks.size()));
}

void BM_TravelTimeSort(benchmark::State& state) { RunSort(state, Line(400, 250, kShuffled), false); }
BENCHMARK(BM_TravelTimeSort)->Unit(benchmark::kMillisecond);
void BM_StableSortBaseline(benchmark::State& state) { RunBaseline(state, Line(400, 250, kShuffled)); }
BENCHMARK(BM_StableSortBaseline)->Unit(benchmark::kMillisecond);

// 25 000 picks: 100 shots x 250 receivers.
void BM_TravelTimeSort25k(benchmark::State& state) {
  const auto layout = static_cast<TLayout>(state.range(0));
  RunSort(state, Line(100, 250, layout), layout == kCodes);
}
BENCHMARK(BM_TravelTimeSort25k)
    ->ArgName("shuffled0_descending1_jittered2_repeated3_codes4_chained5")
    ->DenseRange(kShuffled, kChained)
    ->Unit(benchmark::kMillisecond);
void BM_StableSortBaseline25k(benchmark::State& state) {
  RunBaseline(state, Line(100, 250, static_cast<TLayout>(state.range(0))));
}
BENCHMARK(BM_StableSortBaseline25k)
    ->ArgName("shuffled0_descending1_jittered2_repeated3_codes4_chained5")
    ->DenseRange(kShuffled, kChained)
    ->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
