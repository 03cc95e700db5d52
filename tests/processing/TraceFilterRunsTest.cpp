// Whole profiles through the filter dispatcher's trace loop: a raw line
// filtered into its processed profile, and the loop work the one-trace
// steps need (values from the whole file, a changed output grid, the
// background trace of "background removal").
#include "FilterStepFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "processing/FilterStepDispatcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

using platform::Dialogs;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

using filtersteptest::TSampleFunction;

struct TTraceContent {
  std::int32_t Ensemble = 0;
};

class TraceFilterRunsTest : public filtersteptest::FilterStepProject {
protected:
  // A profile with "import" in its history, loaded as the dialogs load the
  // current line before a step; ensembleOf gives each trace's ensemble.
  void MakeProfile(
      const std::string& name, int traces, int samples, int format, const TSampleFunction& value,
      const std::function<int(int)>& ensembleOf = [](int) { return 1; }) {
    input = project + "/" + name;
    filtersteptest::TImportedProfile p;
    p.Traces = traces;
    p.Samples = samples;
    p.FormatCode = format;
    p.TimeIncrement = 0.5f;
    p.NominalFrequency = 100;
    p.Sample = value;
    p.Trace = [&ensembleOf](int t, TTraceHeaderRecord& h) {
      h.EnsembleNumber = ensembleOf(t);
      h.Distance = (t - 1) * 0.05;
    };
    ASSERT_NO_FATAL_FAILURE(filtersteptest::WriteImportedProfile(input, p));
    ASSERT_NO_FATAL_FAILURE(LoadInput(input));
    ProfileRange.ProfileStart = 0;
  }
  void SetStep(const std::string& name, float fv1 = 0, float fv2 = 0, float fv3 = 0, float fv4 = 0) {
    StepGlobals.StepName = name;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = fv1;
    StepGlobals.StepFilterValue2 = fv2;
    StepGlobals.StepFilterValue3 = fv3;
    StepGlobals.StepFilterValue4 = fv4;
  }
  void Run() {
    abort = true;
    found = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true,
                  FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr, nullptr);
    EXPECT_FALSE(abort);
    EXPECT_TRUE(found);
    EXPECT_TRUE(Dialogs::Shown().empty());
  }
  THeaderGlobals OutputHeader() {
    const THeaderGlobals result = ReadOutputHeader(Procdata("LINE1.03R"));
    EXPECT_FALSE(result.HeaderReadFailed);
    return result;
  }
  // Trace t (from 1) of the output in its own layout.
  std::vector<float> OutputTrace(const THeaderGlobals& h, int t) {
    return ReadOutputTrace(Procdata("LINE1.03T"), h, t);
  }
  static std::string LastStepName(const THeaderGlobals& h) {
    const std::int32_t n = CountProcessingFlowSteps(h.ProcessingFlow);
    return n > 0 ? StepRecordName(h.ProcessingFlow[static_cast<std::size_t>(n - 1)]) : std::string();
  }

  std::string input;
};

float Wave(int trace, int sample) {
  return static_cast<float>(1000 * std::sin(sample * 0.9) + 300 * std::sin(sample * 0.05) + trace);
}

} // namespace

TEST_F(TraceFilterRunsTest, RawLineIsFilteredIntoItsProcessedProfileOfLabelThree) {
  MakeProfile("ROHDATA/LINE1.DAT", 75, 128, 3, Wave);
  SetStep("bandpassbutterworth", 50, 400);
  Run();

  ASSERT_TRUE(fs::exists(Procdata("LINE1.03T")));
  ASSERT_TRUE(fs::exists(Procdata("LINE1.03R")));
  EXPECT_EQ(fs::file_size(Procdata("LINE1.03T")), 75u * (4 * 128 + 158));
  const THeaderGlobals h = OutputHeader();
  EXPECT_EQ(h.TraceCount, 75);
  EXPECT_EQ(h.SamplesPerTrace, 128);
  EXPECT_EQ(CountProcessingFlowSteps(h.ProcessingFlow), 2);
  EXPECT_EQ(StepRecordName(h.ProcessingFlow[0]), "import");
  EXPECT_EQ(LastStepName(h), "bandpassbutterworth");
  // The slow term and the trace offsets are below the band: what is left
  // swings around zero with the fast term's amplitude.
  const std::vector<float> last = OutputTrace(h, 75);
  double mean = 0, largest = 0;
  for (int i = 64; i < 128; ++i) {
    mean += last[static_cast<std::size_t>(i)] / 64.0;
    largest = std::max(largest, static_cast<double>(std::fabs(last[static_cast<std::size_t>(i)])));
  }
  EXPECT_LT(std::fabs(mean), 100);
  EXPECT_GT(largest, 300);
  EXPECT_LT(largest, 1500);
  // The raw line is left as it was.
  EXPECT_EQ(fs::file_size(input), 75u * (4 * 128 + 158));
  EXPECT_EQ(Header.TraceCount, 75);
}

TEST_F(TraceFilterRunsTest, AgcOnASixteenBitProfileStaysWithinPlusMinus32000) {
  MakeProfile("ROHDATA/LINE1.DAT", 60, 100, 2, [](int t, int i) {
    return static_cast<float>((i == 70 ? 200 : i < 40 ? 20000 : 2) * (i % 2 ? 1 : -1) + t % 3);
  });
  SetStep("AGC-Gain", 4, 1, 1e6f, 0);
  Run();
  const THeaderGlobals h = OutputHeader();
  ASSERT_EQ(h.TraceCount, 60);
  float largest = 0;
  for (int t = 1; t <= 60; ++t)
    for (float v : OutputTrace(h, t))
      largest = std::max(largest, std::fabs(v));
  EXPECT_EQ(largest, 32000.0f);
}

TEST_F(TraceFilterRunsTest, MedianThresholdAndNoiseLevelAreTakenFromTheWholeFile) {
  // The largest jump of the file: 40 between samples 9 and 10 of trace 3.
  auto value = [](int t, int i) { return t == 3 && i == 10 ? 40.0f : 0.0f; };
  MakeProfile("ROHDATA/LINE1.DAT", 5, 20, 3, value);
  SetStep("medianfilter", 3, 150);
  Run();
  THeaderGlobals h = OutputHeader();
  TProcessingStepRecord applied = h.ProcessingFlow[1];
  const float fv2 = applied.FilterValues[1], fv3 = applied.FilterValues[2];
  EXPECT_EQ(fv2, 100.0f); // the slope is limited to 100 %
  EXPECT_EQ(fv3, 40.0f);
  EXPECT_EQ(OutputTrace(h, 3)[9], 0.0f); // the spike is a jump: filtered

  fs::remove(Procdata("LINE1.03T"));
  SetStep("add random noise", 10, 0);
  Run();
  h = OutputHeader();
  applied = h.ProcessingFlow[1];
  const float level = applied.FilterValues[2];
  EXPECT_EQ(level, 40.0f);
}

TEST_F(TraceFilterRunsTest, TimeCutAndMoveStarttimeWriteTheirNewGrid) {
  MakeProfile("ROHDATA/LINE1.DAT", 10, 20, 3, [](int, int i) { return static_cast<float>(i); });
  SetStep("time cut", 14.5f, 1); // 30 samples, the last one repeated
  Run();
  THeaderGlobals h = OutputHeader();
  EXPECT_EQ(h.SamplesPerTrace, 30);
  EXPECT_EQ(fs::file_size(Procdata("LINE1.03T")), 10u * (4 * 30 + 158));
  EXPECT_EQ(OutputTrace(h, 10)[29], 20.0f);
  EXPECT_EQ(Header.SamplesPerTrace, 20); // the globals describe the input again

  fs::remove(Procdata("LINE1.03T"));
  SetStep("move starttime", -2.0f); // 4 samples earlier
  Run();
  h = OutputHeader();
  EXPECT_EQ(h.SamplesPerTrace, 16);
  EXPECT_EQ(h.StartTime, 0.0);
  EXPECT_EQ(fs::file_size(Procdata("LINE1.03T")), 10u * (4 * 16 + 158));
  EXPECT_EQ(OutputTrace(h, 1)[0], 5.0f);
}

TEST_F(TraceFilterRunsTest, BackgroundOfTheWholeProfileOfEachEnsembleOrOfADistanceRange) {
  // Traces 1..6 in ensemble 1 carry 10 + trace, traces 7..12 in ensemble 2
  // carry 100 + trace, in samples 1..20; the window is 0..9.5 (all samples).
  auto value = [](int t, int) { return static_cast<float>(t <= 6 ? 10 + t : 100 + t); };
  auto ensemble = [](int t) { return t <= 6 ? 1 : 2; };
  struct Case {
    std::int32_t source;
    float fv3, fv4;
    float trace2, trace9;
  };
  const Case cases[] = {
      {0, 0, 0, 12 - 61.5f, 109 - 61.5f},        // mean of all twelve traces
      {1, 0, 0, 12 - 13.5f, 109 - 109.5f},       // mean of the trace's ensemble
      {2, 0.0f, 0.15f, 12 - 12.5f, 109 - 12.5f}, // mean of traces 1..4
      {3, 0.35f, 0.55f, 12.0f, 109 - 110.0f},    // traces 8..12 only; 2 unchanged
  };
  for (const Case& c : cases) {
    MakeProfile("ROHDATA/LINE1.DAT", 12, 20, 3, value, ensemble);
    fs::remove(Procdata("LINE1.03T"));
    SetStep("background removal", 0, 9.5f, c.fv3, c.fv4);
    StepGlobals.StepOption1 = c.source;
    Run();
    const THeaderGlobals h = OutputHeader();
    ASSERT_EQ(h.TraceCount, 12) << c.source;
    EXPECT_NEAR(OutputTrace(h, 2)[5], c.trace2, 1e-4) << c.source;
    EXPECT_NEAR(OutputTrace(h, 9)[5], c.trace9, 1e-4) << c.source;
    // The trace headers are those of the traces themselves.
    EXPECT_EQ(LastStepName(h), "background removal");
  }
}
