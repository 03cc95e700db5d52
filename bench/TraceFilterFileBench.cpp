// Throughput of whole filter steps over a profile file: the recursive
// Butterworth band-pass ("bandpassbutterworth") and the frequency-domain
// band-pass ("bandpassfrequency") run through the filter dispatcher on a
// 10000-trace x 1024-sample 32-bit profile in a scratch project, beside two
// copies of the same file that show the share of the file I/O: the trace
// reader and writer without a filter, and a bare record-by-record copy.
// Reported as traces per second and bytes per second (bytes of the input).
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

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTraces = 10000;
constexpr int kSamples = 1024;
constexpr int kFloatFormat = 3;
constexpr float kTimeIncrementNs = 0.1f;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("filebench") {}
  std::string Line() const { return File("ROHDATA/LINE1.DAT"); }
  std::string Copy() const { return File("PROCDATA/COPY.DAT"); }
};

void UseProfileHeader() {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = kTimeIncrementNs;
  Header.TraceIncrement = 0.05f;
  Header.DataFormatCode = kFloatFormat;
}

// A few tones and noise in every trace, with its parameter file.
bool WriteLine(const std::string& name) {
  UseProfileHeader();
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 20.0f);
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>(800 * std::sin(i * 0.094) + 400 * std::sin(i * 0.011 + t) +
                             300 * std::sin(i * 1.9)) +
          noise(random);
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

// The header of the line as a processing dialog loads it before Start.
void LoadLine(const std::string& line) {
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  Header.DataFileNames[1] = line;
  Header.ParameterFileName = ParameterFileNameOf(line);
  ReadFileHeaderRecord(1, 0, 0);
}

void SetCounters(benchmark::State& state) {
  const double traces = static_cast<double>(state.iterations()) * kTraces;
  state.counters["traces/s"] = benchmark::Counter(traces, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTraces * (4 * kSamples + 158));
}

void RunStep(benchmark::State& state, const std::string& stepName, float f1, float f2, float f3, float f4) {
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
    LoadLine(project.Line());
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = stepName;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = f1;
    StepGlobals.StepFilterValue2 = f2;
    StepGlobals.StepFilterValue3 = f3;
    StepGlobals.StepFilterValue4 = f4;
    ProcessingStatus = TProcessingStatusChannel{};
    state.ResumeTiming();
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

void BM_BandpassButterworthFile(benchmark::State& state) {
  RunStep(state, "bandpassbutterworth", 50, 250, 0, 0);
}

void BM_BandpassFrequencyFile(benchmark::State& state) {
  RunStep(state, "bandpassfrequency", 30, 50, 250, 300);
}

// The same traces read and written through the trace-record reader and
// writer, without a filter between.
void BM_CopyThroughTraceRecords(benchmark::State& state) {
  ResetTraceIoGlobals();
  BenchProject project;
  if (!WriteLine(project.Line())) {
    state.SkipWithError("profile not written");
    return;
  }
  std::vector<float> samples(kSamples + 1, 0.0f);
  for (auto _ : state) {
    UseProfileHeader();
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

// A bare copy of the records as bytes.
void BM_CopyRecordBytes(benchmark::State& state) {
  ResetTraceIoGlobals();
  BenchProject project;
  if (!WriteLine(project.Line())) {
    state.SkipWithError("profile not written");
    return;
  }
  const int length = 4 * kSamples + 158;
  std::vector<unsigned char> record(static_cast<std::size_t>(length));
  for (auto _ : state) {
    platform::TBinaryFile in(project.Line()), out(project.Copy());
    if (!in.OpenRead(length) || !out.Create(length)) {
      state.SkipWithError("files not opened");
      break;
    }
    for (int t = 1; t <= kTraces; ++t) {
      in.ReadRecords(record.data(), 1);
      out.WriteRecords(record.data(), 1);
    }
    in.Close();
    out.Close();
  }
  SetCounters(state);
}

} // namespace

BENCHMARK(BM_BandpassButterworthFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BandpassFrequencyFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyThroughTraceRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyRecordBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
