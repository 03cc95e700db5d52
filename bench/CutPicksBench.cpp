// "correct all" of the 3D window, type 4 (strongest phase among 10
// neighbours each side), over 100 000 picks on a 200 x 200 x 512 volume,
// against copying the same 2.1 million traces (the 21 neighbours of every
// pick) out of the volume into a Single buffer in the same run.
#include "analysis3d/CutPicks.h"
#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "volume3d/Volume3DState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The set-up fills the shared state that the correction works on (Header, Settings, the volume and
// a cut window) and keeps its own master list of picks. The correction runs on a copy of that list
// in PickSets, while the baseline reads the master list and finds each pick's traces from its
// trace number.
constexpr int kN = 200, kNs = 512, kPicks = 100000, kNeighbours = 10;

struct TBenchSetUp {
  std::vector<TPickRecord> Picks;
  TBenchSetUp() {
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Header.TraceIncrement = Header.LineIncrement = 1;
    Header.TimeIncrement = 1;
    Header.SamplesPerTrace = kNs;
    Header.TraceCount = kN * kN;
    auto& s = Volume3DState;
    s.Volume3DSizeX = s.Volume3DSizeY = kN;
    // Takes no arguments, so the sizes and increments it may need are set before it.
    Actualize3DAxisRanges();
    s.Volume3D.Allocate(kN, kN, kNs);
    for (int i = 1; i <= kN; ++i)
      for (int j = 1; j <= kN; ++j)
        for (int k = 1; k <= kNs; ++k)
          s.Volume3D.At(i, j, k) = static_cast<std::int16_t>(3000 * std::sin((k - 100 - 0.1 * i - 0.05 * j) * 0.3));
    s.Volume3DInRam[0] = true;
    Settings.PickCorrectTraces = kNeighbours;
    TCutWindowMapping& m = CutPicks.Windows[1];
    m.Valid = true;
    m.Kind = T3DCutKind::YCuts;
    for (int p = 0; p < kPicks; ++p) {
      TPickRecord r{};
      // The picks run through all 40,000 traces and then start again: pick 40,000 is back at ix 1,
      // iy 1, but with time 200 instead of 100.
      const int ix = p % kN + 1, iy = (p / kN) % kN + 1;
      // Indices count from 1 and coordinates from 0, with an increment of 1.
      r.ShotX = r.RecX = ix - 1;
      r.ShotY = r.RecY = iy - 1;
      r.Time = 100 + p % 300;
      r.TraceNo = ix + (iy - 1) * kN;
      r.Code = 1;
      Picks.push_back(r);
    }
  }
};

TBenchSetUp& SetUp() {
  static TBenchSetUp s;
  return s;
}

void BM_CorrectAllType4(benchmark::State& state) {
  auto& s = SetUp();
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration must start from uncorrected picks; the timer is paused so that restoring them
    // is not measured.
    PickSets.ActualPicks.LineGraphValues = s.Picks;
    PickSets.ActualPickCount = kPicks;
    state.ResumeTiming();
    Correct3DPicks(1, kPicks, 1, false, k3DCorrectMaxDistRange, k3DPickSearchHalfWidth, true);
    benchmark::DoNotOptimize(PickSets.ActualPicks.LineGraphValues.data());
  }
}
BENCHMARK(BM_CorrectAllType4)->Unit(benchmark::kMillisecond);

// The baseline: the same neighbour traces copied into a Single buffer.
void BM_CopyNeighbourTraces(benchmark::State& state) {
  auto& s = SetUp();
  const auto& v = Volume3DState.Volume3D;
  std::vector<float> buffer(kNs + 2);
  for (auto _ : state) {
    double sum = 0;
    for (const TPickRecord& p : s.Picks) {
      // Inverts the numbering of the set-up: trace 203 gives ix 3, iy 2.
      const int ix = (p.TraceNo - 1) % kN + 1, iy = (p.TraceNo - 1) / kN + 1;
      for (int j = -kNeighbours; j <= kNeighbours; ++j) {
        // At the edge the border trace is repeated, so each pick still costs 21 copies; for ix 1,
        // trace 1 is copied 11 times.
        const std::int16_t* t = v.Trace(std::clamp(ix + j, 1, kN), iy);
        for (int k = 1; k <= kNs; ++k) buffer[static_cast<std::size_t>(k)] = t[k];
        // Using one value from each copy, at an index between 1 and 512, keeps the copying from
        // being optimised away.
        sum += buffer[static_cast<std::size_t>(p.TraceNo % kNs + 1)];
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CopyNeighbourTraces)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
