// The trace loop on worker threads writes the file of the one-thread loop,
// byte for byte: for the band-passes, which run on workers, over more
// traces than one batch holds, with the first traces of option 8, and when
// Cancel stops the run midway.
#include "FilterStepFixture.h"

#include "platform/Dialogs.h"
#include "processing/ButterworthBandpass.h"
#include "processing/TraceLoopWorkers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct TStepCase {
  const char* Name;
  float Values[4];
  std::int32_t Option8 = 0;
  std::int32_t Option3 = 0;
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

  // The bytes of the output data file and its trace count; cancelAfter > 0
  // presses Cancel when that many progress reports have been made.
  std::pair<std::vector<char>, std::int32_t> Run(const TStepCase& step, std::int32_t workers,
                                                 int cancelAfter = 0) {
    filtersteptest::ResetFilterStepGlobals();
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
    int reports = 0;
    if (cancelAfter > 0)
      ProcessingStatus.OnProcessMessages = [&] {
        if (++reports == cancelAfter) ProcessingStatus.CancelRequested = true;
      };
    bool ownScale = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    EXPECT_FALSE(abort) << step.Name;
    EXPECT_TRUE(found) << step.Name;
    const std::string output = TraceIo.OutputDataFileName;
    const THeaderGlobals h = ReadOutputHeader(ParameterFileNameOf(output));
    std::vector<char> bytes = FileBytes(output);
    std::filesystem::remove(output);
    return {bytes, h.TraceCount};
  }
};

TEST_F(TraceLoopWorkersTest, WorkersWriteTheFileOfOneThread) {
  const TStepCase steps[] = {
      {"bandpassbutterworth", {10, 50, 0, 0}},
      {"bandpassbutterworth", {10, 50, 0, 0}, 1, 4},
      {"bandpassfrequency", {5, 10, 50, 70}},
      {"bandpassfrequency", {5, 10, 50, 70}, 1, 140},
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

// The traces of the recursive band-pass, filtered side by side in its
// batches, are those the filter gives each trace alone.
TEST_F(TraceLoopWorkersTest, BandpassTracesEqualEachFilteredAlone) {
  const std::vector<char> input = FileBytes(project + "/ROHDATA/LINE.DAT");
  for (const std::int32_t workers : {1, 3}) {
    const auto run = Run({"bandpassbutterworth", {10, 50, 0, 0}}, workers);
    const std::size_t record = 4 * kSamples + 158;
    ASSERT_EQ(run.first.size(), kTraces * record);
    ASSERT_EQ(input.size(), kTraces * record);
    for (const int t : {1, 2, 3, 4, 5, 150, 299, 300}) {
      std::vector<float> x(kMaxSamples + 1, 0.0f), y(kFilterArraySize, 0.0f);
      const char* in = input.data() + (t - 1) * record + 154;
      const char* out = run.first.data() + (t - 1) * record + 154;
      for (int i = 1; i <= kSamples; ++i)
        std::memcpy(&x[i], in + 4 * i, 4);
      bool first = true;
      ButterworthBandpassTrace(x, y, kSamples, false, first, static_cast<double>(2.0f) * 0.001, 0, 0, 50, 10);
      for (int i = 1; i <= kSamples; ++i)
        ASSERT_EQ(std::memcmp(&y[i], out + 4 * i, 4), 0)
            << workers << " workers, trace " << t << " sample " << i;
    }
  }
}

// Cancel at the third progress report: both runs stop after trace 150 and
// keep the traces written so far.
TEST_F(TraceLoopWorkersTest, CancelStopsBothAfterTheSameTrace) {
  const TStepCase step{"bandpassbutterworth", {10, 50, 0, 0}};
  const auto one = Run(step, 1, 3);
  const auto four = Run(step, 4, 3);
  EXPECT_EQ(one.second, 3 * kFilterProgressInterval);
  EXPECT_EQ(four.second, 3 * kFilterProgressInterval);
  EXPECT_TRUE(one.first == four.first);
}

} // namespace
