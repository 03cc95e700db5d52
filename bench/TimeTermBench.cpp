// The time-term analysis of a refraction survey of 500 shots x 2000
// receivers (1 000 000 refracted picks, every shot at a receiver, so that
// reciprocal pairs exist): the whole run (numbering, matrices, reciprocal
// marks, solution, terms and file), and its numbering and marking alone,
// against std::sort of the same picks by receiver position in the same run.
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "refraction/TravelTimeSets.h"
#include "refraction/TravelTimeTimeTerms.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Builds a million synthetic picks once and times three jobs on copies of them: the complete
// time-term analysis, its receiver numbering and reciprocal marking alone, and a std::sort by
// receiver position as the yardstick. The complete run takes its picks from the global working set
// and writes its file to a temporary folder, while the other two work on local copies. Copying the
// picks happens with the clock paused.
constexpr int kShots = 500, kReceivers = 2000;

std::vector<TPickRecord> Survey() {
  std::vector<TPickRecord> picks;
  picks.reserve(static_cast<std::size_t>(kShots) * kReceivers);
  for (int s = 0; s < kShots; ++s)
    for (int r = 0; r < kReceivers; ++r) {
      TPickRecord p{};
      // Shot s stands at receiver position 4s, the last at 1996 of 1999. So shot 1 (at 4) recorded
      // at 8 and shot 2 (at 8) recorded at 4 form a reciprocal pair.
      p.ShotX = 4.0 * s;
      p.RecX = 1.0 * r;
      const double x = std::fabs(p.RecX - p.ShotX);
      // A constant, a shot term, a receiver term, the distance at velocity 2 and a small
      // repeatable scatter. For s = 1, r = 8: 8 + 0.1 + 0.15 + 2 + 0.11 = 10.36.
      p.Time = 8 + 0.1 * (s % 7) + 0.05 * (r % 5) + x / 2.0 + 0.01 * ((s * 31 + r * 17) % 13);
      p.ShotNo = s + 1;
      // The same number as the layer that BM_TimeTermRun asks for.
      p.Code = 2;
      picks.push_back(p);
    }
  return picks;
}

const std::vector<TPickRecord>& Picks() {
  static const std::vector<TPickRecord> picks = Survey();
  return picks;
}

void BM_TimeTermRun(benchmark::State& state) {
  const std::string dir = (std::filesystem::temp_directory_path() / "korvex_timeterm_bench").string();
  std::filesystem::create_directories(dir);
  Settings.ProjectDirectory = dir;
  Header.TimeDimension = "ms";
  Header.DistanceDimension = "METER";
  for (auto _ : state) {
    state.PauseTiming();
    WorkingSet().LineGraphValues = Picks();
    // The count is kept apart from the vector and must be set with it.
    WorkingCount() = static_cast<std::int32_t>(Picks().size());
    state.ResumeTiming();
    TTimeTermOptions o;
    o.Layer = 2;
    TTimeTermRange range;
    RunTimeTermAnalysis(o, TimeTermFileName("BENCH"), range);
    benchmark::DoNotOptimize(range.Velocity);
  }
  TravelTimeAnalysis = TTravelTimeAnalysisState{};
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TimeTermRun)->Unit(benchmark::kMillisecond);

void BM_NumberAndMarkReceivers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TotalLineGraphRecord set;
    set.LineGraphValues = Picks();
    const auto n = static_cast<std::int32_t>(Picks().size());
    state.ResumeTiming();
    std::int32_t receivers = 0;
    NumberReceiverPositions(set, n, receivers);
    std::vector<TTimeTermCell> cells;
    cells.reserve(static_cast<std::size_t>(n));
    // Survey leaves TraceNo unset, so the cells can be built only after the receivers are
    // numbered. Picks count from 1.
    for (std::int32_t i = 1; i <= n; ++i) cells.push_back({i, PickAt(set, i).ShotNo, PickAt(set, i).TraceNo});
    std::vector<std::int32_t> m(static_cast<std::size_t>(kShots) * static_cast<std::size_t>(receivers), 0);
    MarkReciprocalPairs(set, cells, receivers, m);
    benchmark::DoNotOptimize(m.data());
  }
}
BENCHMARK(BM_NumberAndMarkReceivers)->Unit(benchmark::kMillisecond);

void BM_StdSortBaseline(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy each pass; otherwise later passes would sort picks already in order.
    std::vector<TPickRecord> v = Picks();
    state.ResumeTiming();
    std::sort(v.begin(), v.end(), [](const TPickRecord& a, const TPickRecord& b) {
      // Survey leaves RecY equal in each pick, so here RecX decides.
      return a.RecY != b.RecY ? a.RecY < b.RecY : a.RecX < b.RecX;
    });
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_StdSortBaseline)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
