// "average 3D-filter" with a 5 x 5 x 5 box on a 3D file of 200 lines of
// 200 traces of 512 32-bit samples, beside the plain read and write of the
// same file through the trace reader and writer in the same run (aim: at
// most 3 times the copy).
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "processing/FilterStepDispatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 200;
constexpr int kTracesPerLine = 200;
constexpr int kTraces = kLines * kTracesPerLine;
constexpr int kSamples = 512;

class BenchProject : public TBenchProject {
public:
  BenchProject() : TBenchProject("average3dbench") {}
  std::string Line() const { return File("ROHDATA/CUBE1.DAT"); }
  std::string Copy() const { return File("PROCDATA/COPY.DAT"); }
};

void UseCubeHeader() {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = 0.1f;
  Header.TraceIncrement = 0.05f;
  Header.LineIncrement = 0.05f;
  Header.DataFormatCode = 3;
}

bool WriteCube(const std::string& name) {
  UseCubeHeader();
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    TraceIo.TraceHeader().EnsembleNumber = (t - 1) / kTracesPerLine + 1;
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>(500 * std::sin(i * 0.07 + t * 0.013) + (t * 7919 + i * 104729) % 97);
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

void SetCounters(benchmark::State& state) {
  state.counters["traces/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kTraces, benchmark::Counter::kIsRate);
}

BenchProject& Project() {
  static BenchProject project;
  static const bool written = [] {
    ResetTraceIoGlobals();
    return WriteCube(project.Line());
  }();
  (void)written;
  return project;
}

void BM_CopyThroughTraceRecords(benchmark::State& state) {
  BenchProject& project = Project();
  std::vector<float> samples(kSamples + 1, 0.0f);
  for (auto _ : state) {
    UseCubeHeader();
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
BENCHMARK(BM_CopyThroughTraceRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Average3DFilter555(benchmark::State& state) {
  BenchProject& project = Project();
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  for (auto _ : state) {
    state.PauseTiming();
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    Header.DataFileNames[1] = project.Line();
    Header.ParameterFileName = ParameterFileNameOf(project.Line());
    ReadFileHeaderRecord(1, 0, 0);
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = "average 3D-filter";
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = StepGlobals.StepFilterValue2 = StepGlobals.StepFilterValue3 = 5;
    ProcessingStatus = TProcessingStatusChannel{};
    state.ResumeTiming();
    bool abort = false, found = false, ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr, nullptr);
    if (abort || !found || ProcessingStatus.CancelRequested) {
      state.SkipWithError("step failed");
      break;
    }
  }
  SetCounters(state);
}
BENCHMARK(BM_Average3DFilter555)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
