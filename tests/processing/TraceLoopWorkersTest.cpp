// The trace loop on worker threads writes the file of the one-thread loop,
// byte for byte: for the band-passes and the gain control, which run on
// workers, over more traces than one batch holds, with the first traces of
// option 8, and when Cancel stops the run midway. The workers filter one
// batch while the run's thread writes the one before and reads the one
// after: a stop, a failed write or an input cut short in any batch ends
// both runs alike.
#include "FilterStepFixture.h"

#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "platform/ProcessorCores.h"
#include "processing/ButterworthBandpass.h"
#include "processing/NamedTraceFilter.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceLoopWorkers.h"
#include "signal/DisplayFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sched.h>

namespace {

struct TStepCase {
  const char* Name;
  float Values[4];
  std::int32_t Option8 = 0;
  std::int32_t Option3 = 0;
  std::int32_t Option5 = 0;
};

std::vector<char> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TraceLoopWorkersTest : public filtersteptest::FilterStepProject {
protected:
  static constexpr int kTraces = 300;
  // Long traces: a batch holds about a hundred of them.
  static constexpr int kSamples = 4001;

  void SetUp() override {
    FilterStepProject::SetUp();
    filtersteptest::TImportedProfile p;
    p.Traces = kTraces;
    p.Samples = kSamples;
    p.TimeIncrement = 2.0f; // ms: the corners are in Hz
    p.Sample = [](int t, int i) {
      return (t % 3 == 0 ? 2500.0f : 40.0f) * std::sin(i * (0.03f + 0.001f * t)) +
             (i == t % kSamples ? 900.0f : 0);
    };
    ASSERT_NO_FATAL_FAILURE(filtersteptest::WriteImportedProfile(project + "/ROHDATA/LINE.DAT", p));
  }
  void TearDown() override {
    SetTraceLoopWorkerCount(0);
    FilterStepProject::TearDown();
  }

  // Called at every progress report of RunStep, if set.
  std::function<void()> onReport;

  struct TRunResult {
    bool Abort = false;
    std::vector<char> Bytes;     // of the output data file
    std::int32_t TraceCount = 0; // of its parameter file
    std::vector<std::string> Messages;
    std::vector<std::string> ProcdataFiles;
  };

  // Runs the step; cancelAfter > 0 presses Cancel when that many progress
  // reports have been made; reports gets the counter line of each. The
  // output is removed afterwards.
  TRunResult RunStep(const TStepCase& step, std::int32_t workers, int cancelAfter = 0,
                     std::vector<std::string>* reports = nullptr) {
    filtersteptest::ResetFilterStepGlobals();
    platform::Dialogs::Reset();
    Settings.ProjectDirectory = project;
    Settings.ProgramDirectory = tmp.str() + "/program";
    SetTraceLoopWorkerCount(workers);
    EXPECT_NO_FATAL_FAILURE(LoadInput(project + "/ROHDATA/LINE.DAT"));
    StepGlobals.StepName = step.Name;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = step.Values[0];
    StepGlobals.StepFilterValue2 = step.Values[1];
    StepGlobals.StepFilterValue3 = step.Values[2];
    StepGlobals.StepFilterValue4 = step.Values[3];
    StepGlobals.StepOption8 = step.Option8;
    StepGlobals.StepOption3 = step.Option3;
    StepGlobals.StepOption5 = step.Option5;
    int made = 0;
    ProcessingStatus.OnProcessMessages = [&] {
      if (reports)
        reports->push_back(ProcessingStatus.Memo1.Lines().back() + ", " +
                           std::to_string(platform::Dialogs::Shown().size()) + " messages");
      if (onReport) onReport();
      if (++made == cancelAfter) ProcessingStatus.CancelRequested = true;
    };
    bool ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    TRunResult r;
    r.Abort = abort;
    EXPECT_TRUE(found) << step.Name;
    for (const auto& m : platform::Dialogs::Shown())
      r.Messages.push_back(m.Text);
    for (const auto& e : std::filesystem::directory_iterator(project + "/PROCDATA"))
      r.ProcdataFiles.push_back(e.path().filename().string());
    const std::string output = TraceIo.OutputDataFileName;
    if (std::filesystem::exists(output)) {
      r.TraceCount = ReadOutputHeader(ParameterFileNameOf(output)).TraceCount;
      r.Bytes = FileBytes(output);
      std::filesystem::remove(output);
      std::filesystem::remove(ParameterFileNameOf(output));
    }
    return r;
  }

  // The bytes of the output data file and its trace count of a run that
  // completes.
  std::pair<std::vector<char>, std::int32_t> Run(const TStepCase& step, std::int32_t workers,
                                                 int cancelAfter = 0) {
    TRunResult r = RunStep(step, workers, cancelAfter);
    EXPECT_FALSE(r.Abort) << step.Name;
    return {r.Bytes, r.TraceCount};
  }
};

// Every item of a batch runs once, on a worker of the pool, while the
// calling thread is busy between Start and Finish; a batch left by an
// exception is finished before the items' data goes away. A pool of one
// has no threads: its items run only when the batch is finished.
TEST(TraceLoopWorkerPool, EveryItemRunsOnceAlsoWhenTheCallerLeavesByAnException) {
  constexpr std::int32_t kItems = 2000;
  for (const std::int32_t count : {1, 4}) {
    TTraceLoopWorkers workers(count);
    ASSERT_EQ(workers.Count(), count);
    for (const bool fail : {false, true, false}) {
      SCOPED_TRACE(std::to_string(count) + (fail ? " workers, the caller fails" : " workers"));
      std::vector<std::atomic<int>> runs(kItems);
      std::atomic<bool> badWorker{false};
      const TTraceLoopWorkers::TItem item = [&](std::int32_t index, std::int32_t w) {
        if (w < 0 || w >= count) badWorker = true;
        ++runs[static_cast<std::size_t>(index)];
      };
      try {
        const TTraceLoopWorkers::TStarted started(workers, kItems, item);
        if (fail) throw std::runtime_error("the caller fails");
      } catch (const std::runtime_error&) {
        EXPECT_TRUE(fail);
      }
      EXPECT_FALSE(badWorker);
      for (std::int32_t i = 0; i < kItems; ++i)
        ASSERT_EQ(runs[static_cast<std::size_t>(i)], 1) << "item " << i;
    }
  }
}

TEST_F(TraceLoopWorkersTest, WorkersWriteTheFileOfOneThread) {
  const TStepCase steps[] = {
      {"bandpassbutterworth", {10, 50, 0, 0}}, {"bandpassbutterworth", {10, 50, 0, 0}, 1, 4},
      {"bandpassfrequency", {5, 10, 50, 70}},  {"bandpassfrequency", {5, 10, 50, 70}, 1, 140},
      {"AGC-Gain", {250, 0, 10000, 0}},
      // A window far longer than the trace (its running sums once walked
      // the whole window for every sample: hours).
      {"AGC-Gain", {999999999.0f, 0, 10000, 0}},
  };
  for (const TStepCase& step : steps) {
    const auto one = Run(step, 1);
    EXPECT_EQ(one.second, kTraces) << step.Name;
    EXPECT_FALSE(one.first.empty()) << step.Name;
    const auto four = Run(step, 4);
    EXPECT_EQ(four.second, kTraces) << step.Name;
    EXPECT_TRUE(one.first == four.first) << step.Name << " option 8 = " << step.Option8;
  }
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

// Every named filter of the table gives the same file, trace count and
// messages with one worker and with four, whether it runs on the workers
// or stays on the run's thread (a shorter profile: the table is long). The
// noise step draws new noise at every run; filter value 4 of 0 keeps the
// deconvolution's prewhitening noise out.
TEST_F(TraceLoopWorkersTest, EveryNamedFilterWritesTheFileOfOneThread) {
  filtersteptest::TImportedProfile p;
  p.Traces = 40;
  p.Samples = 301;
  p.TimeIncrement = 2.0f;
  p.Sample = [](int t, int i) {
    return (t % 3 == 0 ? 900.0f : 30.0f) * std::sin(i * (0.05f + 0.002f * t)) + t;
  };
  ASSERT_NO_FATAL_FAILURE(filtersteptest::WriteImportedProfile(project + "/ROHDATA/LINE.DAT", p));
  std::vector<std::string> names;
  for (const auto& [name, entry] : TraceFilterTable().Names)
    if (name != "add random noise") names.push_back(name);
  ASSERT_GT(names.size(), 20u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const TStepCase step{name.c_str(), {10, 50, 2, 0}};
    const TRunResult one = RunStep(step, 1);
    const TRunResult four = RunStep(step, 4);
    EXPECT_EQ(one.Abort, four.Abort);
    EXPECT_EQ(one.TraceCount, four.TraceCount);
    EXPECT_TRUE(one.Bytes == four.Bytes);
    EXPECT_EQ(one.Messages, four.Messages);
  }
}

// The traces of the recursive band-pass and of the gain control, filtered
// side by side in their batches, are those each filter gives each trace
// alone (the gain control's scaling of 0 taken as 1); so are those of the
// frequency-domain band-pass, in the plain loop and on the workers.
TEST_F(TraceLoopWorkersTest, SideBySideTracesEqualEachFilteredAlone) {
  const std::vector<char> input = FileBytes(project + "/ROHDATA/LINE.DAT");
  struct TAlone {
    TStepCase Step;
    std::function<void(std::vector<float>&, std::vector<float>&)> Filter;
  };
  const TAlone filters[] = {
      {{"bandpassbutterworth", {10, 50, 0, 0}},
       [](std::vector<float>& x, std::vector<float>& y) {
         bool first = true;
         ButterworthBandpassTrace(x, y, kSamples, false, first, static_cast<double>(2.0f) * 0.001, 0, 0, 50,
                                  10);
       }},
      {{"AGC-Gain", {250, 0, 10000, 0}},
       [](std::vector<float>& x, std::vector<float>& y) {
         float scaling = 0;
         ApplyAgcGain(x, y, 250, 0, 0, 10000, kSamples, scaling);
       }},
      // The frequency-domain band-pass over its transform of 4096 points,
      // and of 8192 with zero padding.
      {{"bandpassfrequency", {5, 10, 50, 70}},
       [](std::vector<float>& x, std::vector<float>& y) {
         BandpassTraceSpectrum(x, y, 4096, StepGlobals.StepOption2, StepGlobals.StepOption1, false, 5, 10, 50,
                               70, 2000);
       }},
      {{"bandpassfrequency", {5, 10, 50, 70}, 0, 0, 1},
       [](std::vector<float>& x, std::vector<float>& y) {
         BandpassTraceSpectrum(x, y, 8192, StepGlobals.StepOption2, StepGlobals.StepOption1, false, 5, 10, 50,
                               70, 2000);
       }},
  };
  for (const TAlone& f : filters)
    for (const std::int32_t workers : {1, 3}) {
      SCOPED_TRACE(std::string(f.Step.Name) + ", " + std::to_string(workers) + " workers");
      const auto run = Run(f.Step, workers);
      const std::size_t record = 4 * kSamples + 158;
      ASSERT_EQ(run.first.size(), kTraces * record);
      ASSERT_EQ(input.size(), kTraces * record);
      for (const int t : {1, 2, 3, 4, 5, 9, 150, 299, 300}) {
        std::vector<float> x(kMaxSamples + 1, 0.0f), y(kFilterArraySize, 0.0f);
        const char* in = input.data() + (t - 1) * record + 154;
        const char* out = run.first.data() + (t - 1) * record + 154;
        for (int i = 1; i <= kSamples; ++i)
          std::memcpy(&x[i], in + 4 * i, 4);
        f.Filter(x, y);
        for (int i = 1; i <= kSamples; ++i)
          ASSERT_EQ(std::memcmp(&y[i], out + 4 * i, 4), 0) << "trace " << t << " sample " << i;
      }
    }
}

// The threads of this process now (the tasks /proc lists).
int ProcessThreads() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Under an affinity mask of two cores (as taskset or a container's CPU set
// leaves a process) the default worker count is two, not one per core of
// the machine: the step starts one thread beside the run's own and writes
// the bytes of one worker.
TEST_F(TraceLoopWorkersTest, AnAffinityMaskSetsTheWorkerCount) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  ASSERT_EQ(platform::UsableProcessorCores(), CPU_COUNT(&all));
  if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "the process may run on fewer than three cores";
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < 2; ++c)
    if (CPU_ISSET(c, &all)) CPU_SET(c, &two), ++taken;
  const TStepCase step{"AGC-Gain", {250, 0, 10000, 0}};
  const auto one = Run(step, 1);
  ASSERT_FALSE(one.first.empty());
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  struct TRestore {
    cpu_set_t& Set;
    ~TRestore() { sched_setaffinity(0, sizeof Set, &Set); }
  } restore{all};
  EXPECT_EQ(platform::UsableProcessorCores(), 2);
  SetTraceLoopWorkerCount(0);
  EXPECT_EQ(TraceLoopWorkerCount(), 2);
  const int before = ProcessThreads();
  int most = 0;
  onReport = [&] { most = std::max(most, ProcessThreads()); };
  const auto masked = Run(step, 0);
  onReport = nullptr;
  EXPECT_EQ(most - before, 1) << "threads started beside the run's own";
  EXPECT_TRUE(masked.first == one.first);
  EXPECT_EQ(masked.second, kTraces);
}

// Cancel at the first, third and last progress report: in the first batch,
// while the batch after is filtered, and at the last trace. Both runs stop
// after the same trace and keep the traces written so far.
TEST_F(TraceLoopWorkersTest, CancelStopsBothAfterTheSameTrace) {
  const TStepCase steps[] = {
      {"bandpassbutterworth", {10, 50, 0, 0}},
      {"bandpassfrequency", {5, 10, 50, 70}},
      {"AGC-Gain", {250, 0, 10000, 0}},
  };
  for (const TStepCase& step : steps)
    for (const int report : {1, 3, kTraces / kFilterProgressInterval}) {
      SCOPED_TRACE(std::string(step.Name) + " cancelled at report " + std::to_string(report));
      const auto one = Run(step, 1, report);
      const auto four = Run(step, 4, report);
      EXPECT_EQ(one.second, report * kFilterProgressInterval);
      EXPECT_EQ(four.second, report * kFilterProgressInterval);
      EXPECT_EQ(one.first.size(),
                static_cast<std::size_t>(report * kFilterProgressInterval) * (4 * kSamples + 158));
      EXPECT_TRUE(one.first == four.first);
    }
}

// The disk is full from trace 140 on (in the second batch, written while the
// third is filtered): both runs say so once, write no output and leave no
// scratch file.
TEST_F(TraceLoopWorkersTest, AFailedWriteEndsBothRunsWithoutOutput) {
  using platform::faults::TFileOp;
  for (const TStepCase& step :
       {TStepCase{"bandpassbutterworth", {10, 50, 0, 0}}, TStepCase{"bandpassfrequency", {5, 10, 50, 70}}})
    for (const std::int32_t workers : {1, 4}) {
      SCOPED_TRACE(std::string(step.Name) + " on " + std::to_string(workers) + " workers");
      int writes = 0;
      platform::faults::SetFaultHook(
          [&](TFileOp op, const std::string&) { return op == TFileOp::DataWrite && ++writes >= 140; });
      const TRunResult r = RunStep(step, workers);
      platform::faults::SetFaultHook({});
      EXPECT_TRUE(r.Abort);
      EXPECT_EQ(writes, 140);
      EXPECT_EQ(r.Messages, std::vector<std::string>{"disk full"});
      EXPECT_TRUE(r.ProcdataFiles.empty());
    }
}

// The header promises 300 traces, the file holds 200: the input ends in the
// second batch, read while the first is written. Both runs give the same
// message after the progress of trace 200, as the plain loop does, and keep
// no output.
TEST_F(TraceLoopWorkersTest, AnInputCutShortEndsBothRunsAlike) {
  filtersteptest::TImportedProfile p;
  p.Traces = kTraces;
  p.TracesInFile = 200;
  p.Samples = kSamples;
  p.TimeIncrement = 2.0f;
  p.Sample = [](int t, int i) { return 100.0f * std::sin(i * 0.02f * t); };
  ASSERT_NO_FATAL_FAILURE(filtersteptest::WriteImportedProfile(project + "/ROHDATA/LINE.DAT", p));
  for (const TStepCase& step :
       {TStepCase{"bandpassbutterworth", {10, 50, 0, 0}}, TStepCase{"bandpassfrequency", {5, 10, 50, 70}}}) {
    SCOPED_TRACE(step.Name);
    std::vector<std::string> progress[2];
    TRunResult runs[2];
    for (const int k : {0, 1})
      runs[k] = RunStep(step, k == 0 ? 1 : 4, 0, &progress[k]);
    for (const TRunResult& r : runs) {
      EXPECT_TRUE(r.Abort);
      EXPECT_EQ(r.Messages, std::vector<std::string>{"error during reading datafile " + project +
                                                     "/ROHDATA/LINE.DAT - trace 201 missing or incomplete"});
      EXPECT_TRUE(r.ProcdataFiles.empty());
    }
    ASSERT_EQ(progress[0].size(), 4u);
    EXPECT_EQ(progress[0].back(), "process trace no: 200 of 300, 0 messages");
    EXPECT_EQ(progress[0], progress[1]);
  }
}

} // namespace
