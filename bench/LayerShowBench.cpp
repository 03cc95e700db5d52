// Building a layer show of 200,000 positions from three boundaries whose
// middle one misses every third position, with the gaps bridged from their
// neighbours, against the same build without gaps in the same run: bridging
// must not turn the build quadratic (aim: within 3x).
#include "BenchProject.h"
#include "base/ShortString.h"
#include "interpretation/LayerShowBuild.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"

#include <benchmark/benchmark.h>

namespace {

// Times BuildLayerShowFromPicks on pick files that the first call of Project() writes and both
// benchmarks then share. Build fills the global LayerShowInputs afresh and repeats the build; the
// two benchmarks differ in nothing but the file passed as the middle boundary. Project() has to
// run before the inputs are filled, since it sets the project directory and the units and supplies
// the file paths.
constexpr int kPositions = 200000;

void WriteBoundary(const std::string& name, int layer, float velocity, double t0, bool gaps) {
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  StoreShortString(set.LineGraphHeader.Code1, 40, name);
  set.LineGraphHeader.LayerNumber = layer;
  set.LineGraphHeader.LayerVelocity = velocity;
  for (int i = 0; i < kPositions; ++i) {
    // Skips i = 1, 4, 7 and so on up to 199999, which leaves 133333 picks. Position 0 is kept, but
    // the last position is itself a gap and has a neighbour on one side only.
    if (gaps && i % 3 == 1) continue;
    TPickRecord p{};
    p.Distance = 0.1 * i;
    // The boundaries climb by the same 0.001 per position, so they stay 70 and 80 apart and never
    // cross.
    p.Time = t0 + 0.001 * i;
    AppendPick(set, count, p);
  }
  bool error = false;
  WritePickFile(count, set, error, name);
}

const TBenchProject& Project() {
  static TBenchProject project("layershow");
  static bool written = false;
  if (!written) {
    std::filesystem::create_directories(project.File("LINEDATA"));
    Settings.ProjectDirectory = project.Root();
    Header.TimeDimension = "ns";
    Header.DistanceDimension = "METER";
    WriteBoundary("TOP", 1, 0.1f, 50, false);
    WriteBoundary("MID", 2, 0.08f, 120, false);
    WriteBoundary("MIDGAPS", 2, 0.08f, 120, true);
    WriteBoundary("BASE", 3, 0.12f, 200, false);
    written = true;
  }
  return project;
}

void Build(benchmark::State& state, const char* middle) {
  const TBenchProject& project = Project();
  // Clears what an earlier call left; the file names are appended below and would otherwise pile
  // up past three.
  LayerShowInputs = TLayerShowBuildInputs{};
  LayerShowInputs.LayerShowStart = 0;
  // Ends at 19999.9, so steps of 0.1 from 0 give 200,000 positions that match the picks' distances
  // of 0.1 * i.
  LayerShowInputs.LayerShowEnd = 0.1f * (kPositions - 1);
  LayerShowInputs.LayerShowIncrement = 0.1f;
  LayerShowInputs.VelocitySource = kLayerVelocityLayerSingle;
  LayerShowInputs.InterpolateLayer = true;
  for (const char* n : {"TOP", middle, "BASE"})
    LayerShowInputs.PickFileNames.push_back(project.File(std::string("LINEDATA/") + n + ".PCK"));
  LayerShowInputs.LayerShowOutputName = project.File("LINEDATA/BENCH.LAY");
  for (auto _ : state) {
    bool error = false;
    BuildLayerShowFromPicks(error);
    if (error) state.SkipWithError("build failed");
  }
}

void BM_LayerShowWithoutGaps(benchmark::State& state) { Build(state, "MID"); }
void BM_LayerShowEveryThirdMissing(benchmark::State& state) { Build(state, "MIDGAPS"); }

BENCHMARK(BM_LayerShowWithoutGaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerShowEveryThirdMissing)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
