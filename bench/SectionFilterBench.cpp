// The whole-section filters on a 2000-trace x 1024-sample 32-bit profile,
// beside the plain copy of the same file through the trace reader and
// writer in the same run: "average xy-filter" and "running average" should
// stay within twice the copy. The median of 21 x 21 windows by nth_element
// is set against a full sort of each window, and the texture count that
// visits each pair once against the scan over every pair of grey levels
// (on the same windows, with the same integer counts).
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/TextureAttribute.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes a noisy sine profile to disk and times whole filter steps on it beside a bare read and
// write of the same file. A second group works in memory on the same samples: two ways to find a
// window median and two ways to count grey-level pairs. The file benchmarks pass data through the
// globals Header, StepGlobals and TraceIo, which are filled again before each pass. The in-memory
// ones use local vectors and leave file access out of the measurement.
constexpr int kTraces = 2000;
constexpr int kSamples = 1024;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("sectionbench") {}
  std::string Line() const { return File("ROHDATA/LINE1.DAT"); }
  std::string Copy() const { return File("PROCDATA/COPY.DAT"); }
};

// The distribution is built anew in each call, so a value depends only on t, i and the state of
// the generator. Two loops that start from the same seed and visit traces and samples in the same
// order therefore get identical noise.
float SampleOf(int t, int i, std::mt19937& random) {
  std::normal_distribution<float> noise(0.0f, 20.0f);
  return static_cast<float>(800 * std::sin(i * 0.094) + 400 * std::sin(i * 0.011 + t)) + noise(random);
}

void UseProfileHeader() {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = 0.1f;
  Header.TraceIncrement = 0.05f;
  Header.DataFormatCode = 3;
}

bool WriteLine(const std::string& name) {
  UseProfileHeader();
  // The fixed seed gives each benchmark the same file; Section uses the same seed and loop order
  // to get the same samples in memory.
  std::mt19937 random(7);
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    // A fresh header record keeps fields of the trace before out of this one; trace numbers start
    // at 1.
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = SampleOf(t, i, random);
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  // The parameter file name must be in Header before the header record is written. After a failed
  // trace the && skips that write and the function returns false.
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

void LoadLine(const std::string& line) {
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  Header.DataFileNames[1] = line;
  Header.ParameterFileName = ParameterFileNameOf(line);
  ReadFileHeaderRecord(1, 0, 0);
}

void SetCounters(benchmark::State& state) {
  // kIsRate divides the total by the elapsed time: 10 passes of 2000 traces in 4 seconds give 5000
  // traces/s.
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTraces, benchmark::Counter::kIsRate);
}

// Filled by position, the name and four filter values first, then the options, which stay 0 when
// left out. The texture step's list thus sets F1 to 16, F2 and F3 to 11, F4 and O1 to 0, and O5
// and O6 to 1.
struct TStep {
  const char* Name;
  float F1, F2, F3, F4;
  std::int32_t O1 = 0, O5 = 0, O6 = 0;
};

void RunStep(benchmark::State& state, const TStep& s) {
  ResetTraceIoGlobals();
  BenchProject project;
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  if (!WriteLine(project.Line())) {
    state.SkipWithError("profile not written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Header and step globals are rebuilt with the clock paused, so that a pass does not start
    // from what the one before left in them and the reload is not charged to the filter.
    LoadLine(project.Line());
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = s.Name;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = s.F1;
    StepGlobals.StepFilterValue2 = s.F2;
    StepGlobals.StepFilterValue3 = s.F3;
    StepGlobals.StepFilterValue4 = s.F4;
    StepGlobals.StepOption1 = s.O1;
    StepGlobals.StepOption5 = s.O5;
    StepGlobals.StepOption6 = s.O6;
    ProcessingStatus = TProcessingStatusChannel{};
    state.ResumeTiming();
    // found starts as false, so a step name that the dispatcher does not report as found ends in
    // "step failed" rather than in a very fast time.
    bool abort = false, found = false, ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    if (abort || !found || ProcessingStatus.CancelRequested) {
      state.SkipWithError("step failed");
      break;
    }
  }
  SetCounters(state);
}

// The time of the last sample, 1023 x 0.1 = 102.3. The factor must stay equal to
// Header.TimeIncrement in UseProfileHeader.
constexpr float kEnd = (kSamples - 1) * 0.1f;

void BM_CopyThroughTraceRecords(benchmark::State& state) {
  ResetTraceIoGlobals();
  BenchProject project;
  if (!WriteLine(project.Line())) {
    state.SkipWithError("profile not written");
    return;
  }
  // One element more than the trace has samples, because the record functions get the start of a
  // buffer whose samples sit at 1 to 1024, as in TraceIo.TraceSamples.
  std::vector<float> samples(kSamples + 1, 0.0f);
  for (auto _ : state) {
    UseProfileHeader();
    // Opening and closing both files is part of each timed pass.
    platform::TBinaryFile in(project.Line()), out(project.Copy());
    if (!in.OpenRead(TraceRecordLength()) || !out.Create(TraceRecordLength())) {
      state.SkipWithError("files not opened");
      break;
    }
    bool failed = false;
    for (int t = 1; t <= kTraces && !failed; ++t) {
      ReadTraceRecord(in, samples.data(), kSamples);
      WriteTraceRecord(out, samples.data(), TraceIo.TraceHeaderRecord, kSamples, project.Copy(),
                       TraceRecordLength(), failed);
    }
    in.Close();
    out.Close();
  }
  SetCounters(state);
}

// The place of the time limits depends on the step: the two xy filters take 0 and kEnd in F3 and
// F4, while the running average takes them in F2 and F3, with its single width in F1.
void BM_AverageXyFilter21(benchmark::State& state) { RunStep(state, {"average xy-filter", 21, 21, 0, kEnd}); }
void BM_RunningAverage21(benchmark::State& state) { RunStep(state, {"running average", 21, 0, kEnd, 0}); }
void BM_MedianXyFilter21(benchmark::State& state) { RunStep(state, {"median xy-filter", 21, 21, 0, kEnd}); }
void BM_TextureAttributeG16(benchmark::State& state) {
  RunStep(state, {"texture attribute", 16, 11, 11, 0, 0, 1, 1});
}

// The section in memory, trace by trace.
std::vector<float> Section() {
  std::mt19937 random(7);
  std::vector<float> v(static_cast<std::size_t>(kTraces) * kSamples);
  for (int t = 1; t <= kTraces; ++t)
    for (int i = 1; i <= kSamples; ++i)
      v[static_cast<std::size_t>(t - 1) * kSamples + static_cast<std::size_t>(i - 1)] =
          SampleOf(t, i, random);
  return v;
}

// The 21 x 21 median of every interior sample of the section by a full
// sort of its window: what the median step avoids with nth_element.
void BM_MedianWindowsByFullSort21(benchmark::State& state) {
  const std::vector<float> v = Section();
  std::vector<float> cells;
  // A window has 21 x 21 = 441 cells; reserving them once keeps allocation out of the timed loops.
  cells.reserve(441);
  for (auto _ : state) {
    double checksum = 0;
    // Zero-based centres run over traces 10 to 1989 and samples 10 to 1013, so the window, 10
    // cells to each side, stays inside the section: the first covers traces 0 to 20, the last 1979
    // to 1999.
    for (int t = 10; t < kTraces - 10; ++t)
      for (int i = 10; i < kSamples - 10; ++i) {
        cells.clear();
        for (int dt = -10; dt <= 10; ++dt) {
          const float* x = v.data() + static_cast<std::size_t>(t + dt) * kSamples;
          // The end is exclusive, so i - 10 to i + 11 copies 21 samples.
          cells.insert(cells.end(), x + i - 10, x + i + 11);
        }
        std::sort(cells.begin(), cells.end());
        // With 441 cells the index is 220, which leaves 220 cells on each side: the true median,
        // with no averaging of two middle values.
        checksum += cells[cells.size() / 2];
      }
    benchmark::DoNotOptimize(checksum);
  }
  SetCounters(state);
}

// The same windows by nth_element.
void BM_MedianWindowsByNthElement21(benchmark::State& state) {
  const std::vector<float> v = Section();
  std::vector<float> cells;
  cells.reserve(441);
  for (auto _ : state) {
    double checksum = 0;
    for (int t = 10; t < kTraces - 10; ++t)
      for (int i = 10; i < kSamples - 10; ++i) {
        cells.clear();
        for (int dt = -10; dt <= 10; ++dt) {
          const float* x = v.data() + static_cast<std::size_t>(t + dt) * kSamples;
          cells.insert(cells.end(), x + i - 10, x + i + 11);
        }
        auto middle = cells.begin() + static_cast<std::ptrdiff_t>(cells.size() / 2);
        // Puts at position 220 the value a full sort would put there and leaves both sides
        // unsorted, so the checksum equals that of the full-sort benchmark.
        std::nth_element(cells.begin(), middle, cells.end());
        checksum += *middle;
      }
    benchmark::DoNotOptimize(checksum);
  }
  SetCounters(state);
}

// A 16-level grey image of the section and 2000 windows of 11 x 11 in it.
TGreyImage GreyImage() {
  const std::vector<float> v = Section();
  // The largest absolute sample scales the image evenly on both sides of zero; it must not be 0,
  // as it is divided by below.
  const float a = std::fabs(
      *std::max_element(v.begin(), v.end(), [](float x, float y) { return std::fabs(x) < std::fabs(y); }));
  TGreyImage g;
  g.Traces = kTraces;
  g.Samples = kSamples;
  // One extra trace and one extra sample make room for indexes that start at 1.
  g.Levels.assign(static_cast<std::size_t>(kTraces + 1) * (kSamples + 1), 0);
  for (int t = 1; t <= kTraces; ++t)
    for (int i = 1; i <= kSamples; ++i)
      g.At(t, i) = static_cast<std::uint8_t>(
          std::lround((v[static_cast<std::size_t>(t - 1) * kSamples + static_cast<std::size_t>(i - 1)] + a) /
                      (2 * a) * 16));
  return g;
}

std::vector<TTextureWindow> TextureWindows() {
  std::vector<TTextureWindow> w;
  for (int k = 0; k < 2000; ++k) {
    // The steps 37 and 91 scatter the centres without a random generator. Centres lie at traces 10
    // to 1989 and samples 10 to 1013, so a window reaching 5 to each side stays within the 1-based
    // image; k = 1 gives centre (47, 101) and the window 42 to 52 by 96 to 106.
    const int t = 10 + (k * 37) % (kTraces - 20), s = 10 + (k * 91) % (kSamples - 20);
    w.push_back({t - 5, t + 5, s - 5, s + 5});
  }
  return w;
}

// The counting function is a template parameter, so the compiler can inline it and both variants
// run through the same loop. The comparison of the two counts comes before the timed loop and adds
// nothing to the time.
template <typename Count> void CountWindows(benchmark::State& state, Count count) {
  const TGreyImage g = GreyImage();
  const std::vector<TTextureWindow> windows = TextureWindows();
  const TPairDirections d{{1, 0}, {0, 1}};
  // 17 x 17 counters, one for each pair of levels from 0 to 16.
  std::vector<std::int32_t> counts(17 * 17), fast(17 * 17), scan(17 * 17);
  // Both counts must agree before either is timed.
  for (const TTextureWindow& w : windows) {
    std::fill(fast.begin(), fast.end(), 0);
    std::fill(scan.begin(), scan.end(), 0);
    CountCooccurrences(g, w, d, 16, fast);
    CountCooccurrencesByScan(g, w, d, 16, scan);
    if (fast != scan) {
      state.SkipWithError("the two counts differ");
      return;
    }
  }
  for (auto _ : state) {
    for (const TTextureWindow& w : windows) {
      // Clearing is timed in both variants alike, so their difference comes from the counting
      // itself.
      std::fill(counts.begin(), counts.end(), 0);
      count(g, w, d, counts);
      benchmark::DoNotOptimize(counts.data());
    }
  }
  state.counters["windows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * windows.size(),
                                                   benchmark::Counter::kIsRate);
}

void BM_TextureCountEachPairOnce(benchmark::State& state) {
  CountWindows(state, [](const TGreyImage& g, const TTextureWindow& w, const TPairDirections& d,
                         std::vector<std::int32_t>& c) { CountCooccurrences(g, w, d, 16, c); });
}
void BM_TextureCountByLevelScan(benchmark::State& state) {
  CountWindows(state, [](const TGreyImage& g, const TTextureWindow& w, const TPairDirections& d,
                         std::vector<std::int32_t>& c) { CountCooccurrencesByScan(g, w, d, 16, c); });
}

} // namespace

// Wall-clock time includes waits for the disk, which the CPU time of the thread would leave out;
// the rates follow the same clock.
BENCHMARK(BM_CopyThroughTraceRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AverageXyFilter21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunningAverage21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedianXyFilter21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedianWindowsByNthElement21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MedianWindowsByFullSort21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureAttributeG16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureCountEachPairOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextureCountByLevelScan)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
