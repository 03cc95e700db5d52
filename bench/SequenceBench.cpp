// A three-step 1D flow over 20 profiles of 2000 traces of 1024 samples,
// once as the sequence window's several-lines run and once as the same
// steps started one by one through the filter dispatcher per profile. The
// run's own costs (the report, the step-file questions, the intermediate
// profiles and their renames) should stay small beside the trace loops:
// aim at most 1.15 times the step-by-step time.
#include "BenchProfile.h"
#include "BenchProject.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "procdialogs/SequenceWindow.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the same three filter steps over 20 synthetic profiles in two ways: in one call of the
// several-lines run, and by a loop that calls the filter dispatcher for each profile and step.
// Both build the same project of raw profiles first and hand names, flow and status over through
// globals, which they reset before use. The files written to PROCDATA are deleted between passes
// with the clock paused, so that each pass starts with the same folder.
constexpr int kSamples = 1024;
constexpr int kTraces = 2000;
constexpr int kProfiles = 20;

bool WriteLine(const std::string& name) {
  return WriteBenchProfile(name, kTraces, kSamples, [](int t) {
    for (int i = 1; i <= kSamples; ++i)
      TraceIo.TraceSamples[static_cast<std::size_t>(i)] = static_cast<float>(
          800 * std::sin(i * 0.094) + 400 * std::sin(i * 0.011 + t) + 300 * std::sin(i * 1.9));
  });
}

// The record starts zeroed, and the two filter values in use are also marked as shown; the other
// values and marks stay 0.
TProcessingStepRecord Step(const std::string& name, float fv1, float fv2) {
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  r.FilterValues[0] = fv1;
  r.FilterValues[1] = fv2;
  r.FilterValueShown[0] = r.FilterValueShown[1] = 1;
  return r;
}

const std::vector<TProcessingStepRecord>& Flow() {
  static const std::vector<TProcessingStepRecord> flow = {Step("bandpassbutterworth", 50, 250),
                                                          Step("bandpassbutterworth", 80, 200),
                                                          Step("bandpassbutterworth", 20, 400)};
  return flow;
}

class SequenceBenchProject : public TBenchProject {
public:
  SequenceBenchProject() : TBenchProject("sequencebench") {
    ResetTraceIoGlobals();
    Settings = TSettings{};
    Settings.ProjectDirectory = Root();
    Settings.ImportDirectory = File("ROHDATA");
    // Stops at the first failed write. Names holds bare file names, to which the loops here add
    // the ROHDATA folder themselves.
    for (int k = 1; k <= kProfiles && written_; ++k) {
      Names.push_back("LINE" + std::to_string(k) + ".DAT");
      written_ = WriteLine(File("ROHDATA/" + Names.back()));
    }
    platform::Dialogs::EnableTestMode();
  }
  bool Written() const { return written_; }
  // Throws if an entry cannot be removed, for example a folder that is not empty.
  void ClearOutputs() const {
    for (const auto& e : std::filesystem::directory_iterator(File("PROCDATA")))
      std::filesystem::remove(e.path());
  }
  std::vector<std::string> Names;

private:
  bool written_ = true;
};

void BM_SeveralLinesRun(benchmark::State& state) {
  SequenceBenchProject project;
  if (!project.Written()) {
    state.SkipWithError("profiles not written");
    return;
  }
  for (auto _ : state) {
    Header = THeaderGlobals{};
    // The reset also empties the flow, so the three steps must be copied in after it.
    StepGlobals = TStepGlobals{};
    for (std::size_t k = 0; k < Flow().size(); ++k)
      StepGlobals.SequenceProcessingFlow[k] = Flow()[k];
    StepGlobals.ProcessingLabel = 1;
    SequenceRunFiles.FileNames = project.Names;
    SequenceWindow = TSequenceWindowState{};
    ProcessingStatus = TProcessingStatusChannel{};
    StartSeveralLinesClick(true);
    // Failure is read from the window state, which was reset before the start, so an error of an
    // earlier pass cannot show up here.
    if (SequenceWindow.RunFailed) {
      state.SkipWithError("run failed");
      break;
    }
    state.PauseTiming();
    project.ClearOutputs();
    state.ResumeTiming();
  }
}

void BM_StepsOneByOne(benchmark::State& state) {
  SequenceBenchProject project;
  if (!project.Written()) {
    state.SkipWithError("profiles not written");
    return;
  }
  for (auto _ : state) {
    for (const std::string& name : project.Names) {
      // Chains the steps: the first reads the raw profile, each later one the output of the step
      // before, and the label counts 1, 2, 3 along the way.
      std::string input = project.File("ROHDATA/" + name);
      int label = 1;
      for (const TProcessingStepRecord& step : Flow()) {
        // The header is emptied, given the input's names and only then read from file. Skipping
        // this would run a step with the header of the step or profile before.
        Header = THeaderGlobals{};
        Header.DataFileNames[1] = input;
        Header.ParameterFileName = Header.FourthParameterFileName = ParameterFileNameOf(input);
        ReadFileHeaderRecord(1, 0, 0);
        StepGlobals.ProcessingLabel = label++;
        CopyStepRecordToCurrentStep(step);
        ProcessingStatus = TProcessingStatusChannel{};
        // found starts as true here, so the check below reacts only if the dispatcher clears it.
        bool abort = false, found = true, own = false;
        RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, own, nullptr, nullptr,
                      nullptr);
        if (abort || !found) {
          state.SkipWithError("step failed");
          return;
        }
        // Must be taken before the next step runs, as it is the link from one step to the next.
        input = TraceIo.OutputDataFileName;
      }
    }
    state.PauseTiming();
    project.ClearOutputs();
    state.ResumeTiming();
  }
}

} // namespace

// One pass is 20 profiles x 3 steps = 60 filter runs, so two passes are enough for a stable time.
BENCHMARK(BM_SeveralLinesRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_StepsOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_MAIN();
