// The whole-profile steps against their simpler variants, in one run:
// - "resort-traceheader" order of 10^5 traces: the stable sort against the
//   repeated minimum search (same order checked);
// - "make equidist.traces" neighbour choice over 10^5 irregular traces: the
//   binary search against the linear scan (same choices checked), for 2000
//   output positions each;
// - "deconvolution/shap." spiking against the one-trace "deconvolution"
//   filter with the same operator length, both through the filter
//   dispatcher on one 5000 x 1024 profile;
// - "semblance" hyperbola sums of 20 traces of a 2000 x 1024 section through
//   the index table against the per-point path.
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "processing/EquidistantTraces.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/ProfileResort.h"
#include "processing/SemblanceSection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kResortTraces = 100000;

// The fixed seed gives both resort benchmarks the same keys. With 5001 possible values for 100000
// traces a key occurs about 20 times, so the comparison also covers the order among equal keys.
// Steps of 0.25 are exact in binary, so equal keys compare equal.
std::vector<double> ResortKeys() {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> key(0, 5000); // many equal keys
  std::vector<double> keys(kResortTraces);
  for (double& k : keys)
    k = key(random) * 0.25;
  return keys;
}

void BM_ResortStableSort(benchmark::State& state) {
  const std::vector<double> keys = ResortKeys();
  for (auto _ : state)
    benchmark::DoNotOptimize(ResortTraceOrder(keys));
}

void BM_ResortMinimumSearch(benchmark::State& state) {
  const std::vector<double> keys = ResortKeys();
  for (auto _ : state) {
    // The result is compared with the stable sort while the clock is stopped, so the check adds
    // nothing to the measured search.
    const std::vector<std::int32_t> order = ResortTraceOrderBySearch(keys);
    state.PauseTiming();
    if (order != ResortTraceOrder(keys)) state.SkipWithError("orders differ");
    state.ResumeTiming();
  }
}

// Steps lie between 0.01 and 0.09 with a mean of 0.05, so 100000 traces make a line of about 5000.
// Near that end neighbouring float values are about 0.0005 apart, well below the smallest step, so
// the distances keep increasing as the binary search needs. No trace carries a marker.
TEquidistantDistances IrregularLine() {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> step(0.01f, 0.09f);
  std::vector<float> d(kResortTraces);
  std::vector<std::int16_t> markers(kResortTraces, 0);
  float x = 0;
  for (float& v : d)
    v = x += step(random);
  return TEquidistantDistances(d, markers);
}

// One body serves both variants, so they see the same line and the same positions. The template
// flag settles the choice at compile time and leaves no run-time test in the loop.
template <bool Scan> void EquidistantChoices(benchmark::State& state) {
  const TEquidistantDistances line = IrregularLine();
  for (auto _ : state)
    for (int k = 0; k < 2000; ++k) {
      // Output positions run from 0 to 1999 * 2.5 = 4997.5, which spreads them over nearly the
      // whole line. The scan therefore meets near and far targets alike.
      const float x = static_cast<float>(k) * 2.5f;
      const TEquidistantChoice c = Scan ? line.ChooseByScan(x, 0.025f) : line.Choose(x, 0.025f);
      benchmark::DoNotOptimize(c);
      // In the binary variant every hundredth position is also scanned, which makes 20 checks per
      // pass. Checking all 2000 would let the scan dominate the time.
      if (!Scan && k % 100 == 0) {
        const TEquidistantChoice s = line.ChooseByScan(x, 0.025f);
        if (s.Left != c.Left || s.Right != c.Right || s.Nearest != c.Nearest)
          state.SkipWithError("choices differ");
      }
    }
}
void BM_EquidistantBinarySearch(benchmark::State& state) { EquidistantChoices<false>(state); }
void BM_EquidistantLinearScan(benchmark::State& state) { EquidistantChoices<true>(state); }

// --- deconvolution over a profile file

constexpr int kTraces = 5000;
constexpr int kSamples = 1024;
constexpr float kDt = 0.1f;

// A project folder that lives as long as the object. The random suffix keeps parallel runs apart,
// and both data folders exist before any file is written.
struct BenchProject {
  BenchProject() {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("korvex-restructbench-" + std::to_string(rd()));
    std::filesystem::create_directories(root / "ROHDATA");
    std::filesystem::create_directories(root / "PROCDATA");
  }
  ~BenchProject() {
    // With the error code the removal reports a failure instead of throwing, which a destructor
    // must not do.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string Line() const { return (root / "ROHDATA" / "LINE1.DAT").string(); }
  std::filesystem::path root;
};

// Writes a line of two sine waves plus noise. The seed is fixed, so both deconvolution benchmarks
// filter identical data.
bool WriteLine(const std::string& name) {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = kDt;
  Header.TraceIncrement = 0.05f;
  Header.DataFormatCode = 3;
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 20.0f);
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    // Clears what the previous trace left in the shared header record before the new number goes
    // in.
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>(800 * std::sin(i * 0.094) + 300 * std::sin(i * 1.9)) + noise(random);
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  // The header file is written last, and just when the traces went through; a failure of either
  // makes the result false.
  return !failed && WriteFileHeaderRecord(false);
}

// Runs one named step through the dispatcher on a freshly written profile. The two callers differ
// in the step name and first option alone, so the remaining parameters are the same for both.
void RunDeconvolution(benchmark::State& state, const std::string& step, std::int32_t option1) {
  ResetTraceIoGlobals();
  // A local object, so the folder is removed on every way out, including the early return.
  BenchProject project;
  Settings = TSettings{};
  Settings.ProjectDirectory = project.root.string();
  if (!WriteLine(project.Line())) {
    state.SkipWithError("profile not written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // The order matters: the globals are wiped, the file names are entered, and then the header is
    // read back from the file. Wiping later would lose the names, and without the reload the
    // sample count and increments would be missing.
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    Header.DataFileNames[1] = project.Line();
    Header.ParameterFileName = ParameterFileNameOf(project.Line());
    ReadFileHeaderRecord(1, 0, 0);
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = step;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepOption1 = option1;
    StepGlobals.StepFilterValue1 = 0;
    // 1024 * 0.1 = 102.4, the full time range of a trace.
    StepGlobals.StepFilterValue2 = kSamples * kDt; // the whole trace
    // 2.0 divided by the increment of 0.1 gives the 20 samples.
    StepGlobals.StepFilterValue3 = 2.0f;           // 20 samples of operator
    StepGlobals.StepFilterValue4 = 0;
    ProcessingStatus = TProcessingStatusChannel{};
    state.ResumeTiming();
    bool abort = false, found = false, ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    // A step name that the dispatcher does not find counts as a failure too, since otherwise an
    // idle pass would be timed as a very fast filter.
    if (abort || !found || ProcessingStatus.CancelRequested) {
      state.SkipWithError("step failed");
      break;
    }
  }
  // The library divides a rate counter by the measured time: two passes of one second each give 2
  // * 5000 / 2 = 5000 traces per second.
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTraces, benchmark::Counter::kIsRate);
}

void BM_DeconvolutionShapingSpiking(benchmark::State& state) {
  RunDeconvolution(state, "deconvolution/shap.", 2);
}
void BM_DeconvolutionOneTraceFilter(benchmark::State& state) { RunDeconvolution(state, "deconvolution", 0); }

// --- semblance sums

template <bool Table> void SemblanceTraces(benchmark::State& state) {
  // Both variants use this geometry and the same seeded random section, so their times differ by
  // the summing path alone.
  TSemblanceGeometry g;
  g.Samples = 1024;
  g.Positions = 2000;
  g.Dt = 0.1f;
  g.Dx = 0.05f;
  g.Velocity = 0.1f;
  g.S = 20;
  // The template flag is handed to the cube, which takes the table or the per-point path
  // accordingly. Building and filling the cube happens before the timed loop.
  TSemblanceCube cube(g, Table);
  std::mt19937 random(3);
  std::normal_distribution<float> value;
  for (int p = 1; p <= g.Positions; ++p)
    for (int n = 1; n <= g.Samples; ++n)
      cube.At(n, p, 1) = value(random);
  // 1024 samples plus one element, in keeping with sample numbers that start at 1.
  std::vector<float> out(1025);
  for (auto _ : state)
    for (int p = 1000; p < 1020; ++p) {
      cube.ComputeTrace(0, p, 1, out.data());
      benchmark::DoNotOptimize(out.data());
    }
}
void BM_SemblanceIndexTable(benchmark::State& state) { SemblanceTraces<true>(state); }
void BM_SemblancePerPoint(benchmark::State& state) { SemblanceTraces<false>(state); }

} // namespace

BENCHMARK(BM_ResortStableSort)->Unit(benchmark::kMillisecond);
// One pass is enough here: the repeated search grows with the square of the 100000 traces, while
// the sort above can be repeated as often as the library likes.
BENCHMARK(BM_ResortMinimumSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EquidistantBinarySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquidistantLinearScan)->Unit(benchmark::kMillisecond)->Iterations(2);
// The fixed count keeps the run short, as a pass filters the complete 5000-trace profile; the
// one-trace filter gets the same count.
BENCHMARK(BM_DeconvolutionShapingSpiking)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DeconvolutionOneTraceFilter)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SemblanceIndexTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SemblancePerPoint)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
