// Loading a full pick file (1,048,576 picks) and then "sort" and "control"
// per code on it, against a plain read of the same file in the same run:
// the pick operations should stay within a small multiple of the bare I/O.
#include "BenchProject.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickOperations.h"
#include "interpretation/PickReading.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

const TBenchProject& Project() {
  static TBenchProject project("picks");
  static bool written = false;
  if (!written) {
    std::filesystem::create_directories(project.File("LINEDATA"));
    Settings.ProjectDirectory = project.Root();
    std::mt19937 rng(7);
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < kMaxPicksPerSet; ++i) {
      TPickRecord p{};
      p.TraceNo = static_cast<std::int32_t>(rng() % 200000);
      p.Code = static_cast<std::int32_t>(rng() % 8);
      p.Time = static_cast<double>(rng() % 1000);
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, "BENCH");
    written = true;
  }
  return project;
}

void BM_PlainRead(benchmark::State& state) {
  const std::string file = Project().File("LINEDATA/BENCH.PCK");
  std::vector<unsigned char> buffer(145 + 84 * static_cast<std::size_t>(kMaxPicksPerSet));
  for (auto _ : state) {
    platform::TBinaryFile f(file);
    f.OpenRead(1);
    benchmark::DoNotOptimize(f.ReadBytes(buffer.data(), static_cast<std::int64_t>(buffer.size())));
    f.Close();
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_LoadSortControlPerCode(benchmark::State& state) {
  const std::string file = Project().File("LINEDATA/BENCH.PCK");
  Settings.PickUseCode = true;
  for (auto _ : state) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    bool error = false;
    ReadPickFile(count, set, error, file, true, false, false, kPickKindBinary, false);
    SortPicksByCode(false, count, set);
    SortPicksByTraceNumber(false, count, set);
    RemoveDoublePicks(count, set, false, 0, 3);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_LoadSortControlPerCode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
