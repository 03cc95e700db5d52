// "correct max. phase" from the trace-editing dialog on a 20,000 x 1024
// profile, in one run:
// - the median over 21 neighbouring traces ("average(traces)" 21, the
//   neighbours' picks kept from trace to trace) against each trace alone
//   ("average(traces)" 1); the aim is at most twice the time;
// - the median pass on its own with the kept picks against reading all
//   neighbours again for every trace (same outputs checked).
#include "BenchProject.h"

#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "processing/NamedTraceFilter.h"
#include "processing/PhaseAlignment.h"
#include "processing/TraceEditDispatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 1024;
constexpr int kTraces = 20000;

// A wavelet whose onset wanders slowly along the line, with a little noise.
bool WriteLine(const std::string& name) {
  Header = THeaderGlobals{};
  Header.SamplesPerTrace = kSamples;
  Header.TraceCount = kTraces;
  Header.TimeIncrement = 0.1f;
  Header.TraceIncrement = 0.05f;
  Header.TimeDimension = "ns";
  Header.DataFormatCode = 3;
  platform::TBinaryFile file(name);
  if (!file.Create(TraceRecordLength())) return false;
  bool failed = false;
  for (int t = 1; t <= kTraces && !failed; ++t) {
    TraceIo.TraceHeaderRecord = TTraceRecord16{};
    TraceIo.TraceHeader().TraceNumber = t;
    TraceIo.TraceHeader().EnsembleNumber = 1;
    const double onset = 200 + 40 * std::sin(t * 0.002);
    for (int i = 1; i <= kSamples; ++i) {
      const double a = 0.15 * (i - onset);
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] =
          static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a) + 20 * std::sin(0.7 * i + t));
    }
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kSamples, name,
                     TraceRecordLength(), failed);
  }
  file.Close();
  Header.OutputParameterFileName = ParameterFileNameOf(name);
  return !failed && WriteFileHeaderRecord(false);
}

void LoadLine(const std::string& line) {
  Header = THeaderGlobals{};
  HeaderState = THeaderState{};
  Header.DataFileNames[1] = line;
  Header.ParameterFileName = ParameterFileNameOf(line);
  Header.FourthParameterFileName = Header.ParameterFileName;
  ReadFileHeaderRecord(1, 0, 0);
}

void SetMaxPhaseStep(float average) {
  StepGlobals = TStepGlobals{};
  StepGlobals.StepName = "correct max. phase";
  StepGlobals.StepDialogCode = 10;
  StepGlobals.ProcessingLabel = 3;
  StepGlobals.StepOption1 = 1;
  StepGlobals.StepFilterValue1 = 5;
  StepGlobals.StepFilterValue2 = 40;
  StepGlobals.StepFilterValue4 = average;
  ProcessingStatus = TProcessingStatusChannel{};
  EditValueTable = TEditValueTable{};
}

// Runs body once per iteration with the line loaded.
void Run(benchmark::State& state, const std::function<bool(const std::string&)>& body) {
  ResetTraceIoGlobals();
  TBenchProject project("traceeditbench");
  Settings = TSettings{};
  Settings.ProjectDirectory = project.Root();
  const std::string line = project.File("ROHDATA/LINE1.DAT");
  if (!WriteLine(line)) {
    state.SkipWithError("profile not written");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    LoadLine(line);
    state.ResumeTiming();
    if (!body(line)) {
      state.SkipWithError("step failed");
      break;
    }
  }
}

void MaxPhase(benchmark::State& s, float average) {
  Run(s, [average](const std::string&) {
    SetMaxPhaseStep(average);
    bool abort = false, found = false;
    RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr, true,
                     true);
    return found && !abort && !ProcessingStatus.CancelRequested;
  });
}
void BM_MaxPhaseAverage21(benchmark::State& s) { MaxPhase(s, 21); }
void BM_MaxPhaseAverage1(benchmark::State& s) { MaxPhase(s, 1); }

// The median pass over the first traces of the line; with kept picks the
// outputs are compared with those of a fresh read.
constexpr int kMedianTraces = 2000;

void MedianPass(benchmark::State& s, bool keep) {
  Run(s, [keep](const std::string& line) {
    platform::TBinaryFile file(line);
    if (!file.OpenRead(TraceRecordLength())) return false;
    std::vector<float> out(kFilterArraySize, 0.0f), check(kFilterArraySize, 0.0f);
    TPhasePickRing ring;
    float mean = 0, checkMean = 0;
    bool same = true;
    for (int c = 1; c <= kMedianTraces; ++c) {
      MedianPhaseShiftTrace(file, out, 5, 0, c + 10, c - 10, c, mean, 20, 0, 1, 40, keep ? &ring : nullptr);
      if (keep && c % 200 == 0) {
        MedianPhaseShiftTrace(file, check, 5, 0, c + 10, c - 10, c, checkMean, 20, 0, 1, 40);
        same = same && check == out && checkMean == mean;
      }
    }
    file.Close();
    return same;
  });
}
void BM_MedianKeptPicks(benchmark::State& s) { MedianPass(s, true); }
void BM_MedianReadAgain(benchmark::State& s) { MedianPass(s, false); }

} // namespace

BENCHMARK(BM_MaxPhaseAverage21)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MaxPhaseAverage1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MedianKeptPicks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MedianReadAgain)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
