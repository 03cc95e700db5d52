// Whole profiles through the filter dispatcher for the alignment, repair and
// whitening steps: the target time of the max-phase steps is found over the
// whole input before the first trace, and the repaired or whitened profile
// is written under its processing label with the step in its history.
#include "FilterStepFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/PhaseAlignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using platform::Dialogs;
namespace fs = std::filesystem;

namespace {

class AlignmentAndRepairRunsTest : public filtersteptest::FilterStepProject {
protected:
  void TearDown() override {
    PhaseAlignment = TPhaseAlignmentGlobals{};
    FilterStepProject::TearDown();
  }
  void MakeProfile(int traces, int samples, int format, const filtersteptest::TSampleFunction& value) {
    input = project + "/ROHDATA/LINE1.DAT";
    filtersteptest::TImportedProfile p;
    p.Traces = traces;
    p.Samples = samples;
    p.FormatCode = format;
    p.TimeIncrement = 0.5f;
    p.Sample = value;
    ASSERT_NO_FATAL_FAILURE(filtersteptest::WriteImportedProfile(input, p));
    ASSERT_NO_FATAL_FAILURE(LoadInput(input));
  }
  void Run(const std::string& name, float fv1, float fv2, std::int32_t option1 = 0) {
    fs::remove(Procdata("LINE1.03T"));
    ASSERT_NO_FATAL_FAILURE(LoadInput(input));
    StepGlobals.StepName = name;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = fv1;
    StepGlobals.StepFilterValue2 = fv2;
    StepGlobals.StepOption1 = option1;
    abort = true;
    found = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true,
                  FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr, nullptr);
    EXPECT_FALSE(abort) << name;
    EXPECT_TRUE(found) << name;
    EXPECT_TRUE(Dialogs::Shown().empty()) << name;
    output = ReadOutputHeader(Procdata("LINE1.03R"));
    ASSERT_FALSE(output.HeaderReadFailed) << name;
    const std::int32_t steps = CountProcessingFlowSteps(output.ProcessingFlow);
    ASSERT_EQ(steps, 2) << name;
    EXPECT_EQ(StepRecordName(output.ProcessingFlow[1]), name);
  }
  std::vector<float> Trace(int t) { return ReadOutputTrace(Procdata("LINE1.03T"), output, t); }

  std::string input;
  THeaderGlobals output;
};

// The peak of trace t at sample 20 + 2t (time 9.5 + t).
float PeakTrace(int t, int i) {
  return i == 20 + 2 * t ? 100.0f : (std::abs(i - 20 - 2 * t) == 1 ? 50.0f : 0.0f);
}

TEST_F(AlignmentAndRepairRunsTest, MaxPhaseStepsMoveEveryPeakToTheMeanPeakTime) {
  // Peaks at samples 22..40 (traces 1..10): mean time 15, sample 31.
  ASSERT_NO_FATAL_FAILURE(MakeProfile(10, 64, 3, PeakTrace));
  Run("correct max. phase", 0, 31.5f, 1);
  EXPECT_EQ(PhaseAlignment.MaxPhaseTargetTime, 15.0f);
  EXPECT_EQ(output.TraceCount, 10);
  EXPECT_EQ(output.SamplesPerTrace, 64);
  for (int t = 1; t <= 10; ++t) {
    const std::vector<float> y = Trace(t);
    EXPECT_EQ(y[30], 100.0f) << "trace " << t;
    EXPECT_EQ(y[29], 50.0f) << "trace " << t;
  }
  // The wrap step aims at a quarter of the mean time (3.75, sample 8.5: the
  // fine grid puts the peak half-way) and refills the end.
  Run("corr.max.phase/wrap", 0, 31.5f, 1);
  EXPECT_EQ(PhaseAlignment.MaxPhaseTargetTime, 3.75f);
  const std::vector<float> y = Trace(1);
  EXPECT_EQ(y[7], 75.0f);
  EXPECT_EQ(y[8], 75.0f);
  EXPECT_EQ(*std::max_element(y.begin(), y.end()), 75.0f);
}

TEST_F(AlignmentAndRepairRunsTest, ClippedSixteenBitProfileIsDeclippedIntoAFloatProfile) {
  // 16-bit traces of a sine of 40000 recorded up to 32000: the repaired
  // crests rise beyond the 16-bit range, so the output is a float profile.
  auto clipped = [](int t, int i) {
    const double v = 40000 * std::sin(2 * 3.14159265358979 * (i + 0.2 * t) / 40);
    return static_cast<float>(std::clamp(std::round(v), -32000.0, 32000.0));
  };
  ASSERT_NO_FATAL_FAILURE(MakeProfile(6, 128, 2, clipped));
  Run("declipping/plateau", 1, 0);
  EXPECT_EQ(output.DataFormatCode, 3);
  EXPECT_EQ(fs::file_size(Procdata("LINE1.03T")), 6u * (4 * 128 + 158));
  for (int t = 1; t <= 6; ++t) {
    const std::vector<float> y = Trace(t);
    const float top = *std::max_element(y.begin() + 10, y.end() - 10);
    EXPECT_GT(top, 38000) << "trace " << t;
    EXPECT_LT(top, 41000) << "trace " << t;
  }
  EXPECT_EQ(Header.DataFormatCode, 2); // the globals describe the input again
  // Whitening keeps the input's grid and format.
  StepGlobals.StepFilterValue3 = 1;
  Run("spectral whitening", 10, 200);
  EXPECT_EQ(output.SamplesPerTrace, 128);
  EXPECT_EQ(output.TraceCount, 6);
  EXPECT_EQ(output.DataFormatCode, 2);
  const std::vector<float> y = Trace(3);
  EXPECT_TRUE(std::any_of(y.begin(), y.end(), [](float v) { return v != 0; }));
}

TEST_F(AlignmentAndRepairRunsTest, WrappedSixteenBitRampIsUnwrappedBeyondThe16BitRange) {
  // Samples 30000 + 500 i, stored as 16-bit values that wrapped past 32767.
  auto wrapped = [](int, int i) {
    const int v = 30000 + 500 * i;
    return static_cast<float>(v > 32767 ? v - 65536 : v);
  };
  ASSERT_NO_FATAL_FAILURE(MakeProfile(3, 20, 2, wrapped));
  Run("unwrapping", 1, 32768);
  EXPECT_EQ(output.DataFormatCode, 3);
  const std::vector<float> y = Trace(2);
  for (int i = 1; i <= 18; ++i)
    EXPECT_EQ(y[static_cast<std::size_t>(i - 1)], 30000.0f + 500 * i) << i;
}

} // namespace
