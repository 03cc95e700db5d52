// "Yo-Yo section": the positive- and negative-wavenumber halves of the
// profile joined into one double-length trace per shot position.
#include "TraceEditFixture.h"

#include "datafile/FlowList.h"
#include "processing/YoYoSection.h"

#include <cmath>

namespace {

using namespace traceedittest;
using platform::Dialogs;

// Runs the step on a small profile and, through FkHalf, makes the two filtered halves separately,
// so that the joined traces can be compared sample by sample with their sources.
class YoYo : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    // The refusal test below reads the message text back through Dialogs.
    Dialogs::EnableTestMode();
  }
  // Six shots, one trace each, every ray midpoint at y = 5.
  std::string MakeShots() {
    return MakeInput(
        {.Samples = 16,
         .Traces = 6,
         .Sample = [](int t, int i) { return static_cast<float>(std::sin(0.6 * i + 1.1 * t) + 2); },
         .Trace =
             [](int t, TTraceHeaderRecord& h) {
               // Shot and receiver move towards each other by the same amount, so the midpoint (t
               // + 10 - t) / 2 stays at 5: trace 2 has its shot at 2 and its receiver at 8.
               h.ShotX = h.ReceiverX = 0;
               h.ShotY = t;
               h.ReceiverY = 10 - t;
             }});
  }
  // StepOption5 selects the half: the tests take 3 as the upgoing and 2 as the downgoing one. Each
  // call loads the input anew, so the second half is not filtered from the first.
  std::vector<TTraceCopy> FkHalf(const std::string& input, int side, int label) {
    LoadInput(input);
    SetStep("fk filter-lineparts");
    StepGlobals.ProcessingLabel = label;
    StepGlobals.StepOption1 = 1;
    StepGlobals.StepOption2 = 6;
    StepGlobals.StepOption5 = side;
    return RunAndRead();
  }
  void SetYoYo(float midpoint, float bin, float velocity) {
    SetStep("Yo-Yo section");
    StepGlobals.ProcessingLabel = 5;
    StepGlobals.StepFilterValue1 = midpoint;
    StepGlobals.StepFilterValue2 = bin;
    StepGlobals.StepFilterValue3 = 6;
    StepGlobals.StepFilterValue4 = velocity;
  }
};

// Velocity 0: no shift, 2N samples, the start time as it was; the upgoing
// half reversed in time before the joint, the downgoing half after it.
TEST_F(YoYo, JoinsTheTwoFilteredHalvesAroundTheJoint) {
  const std::string input = MakeShots();
  const std::vector<TTraceCopy> up = FkHalf(input, 3, 2);
  const std::vector<TTraceCopy> down = FkHalf(input, 2, 3);
  LoadInput(input);
  // The start time is noted before the run, because Header describes the result afterwards.
  const float start = Header.StartTime;
  SetYoYo(5, 0.5f, 0);
  const std::vector<TTraceCopy> out = RunAndRead();
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(+Header.SamplesPerTrace, 32);
  EXPECT_FLOAT_EQ(+Header.StartTime, start);
  const int n = 16, m = 6;
  for (int j = 1; j <= m; ++j) {
    const std::vector<float>& u = up[static_cast<std::size_t>(j - 1)].Samples;
    // The downgoing half is taken in mirrored trace order: output trace 1 joins up trace 1 with
    // down trace 6.
    const std::vector<float>& d = down[static_cast<std::size_t>(m - j)].Samples;
    const std::vector<float>& o = out[static_cast<std::size_t>(j - 1)].Samples;
    // Samples count from 1. Output sample 1 is u[15] and sample 15 is u[1], so the last upgoing
    // sample u[16] has no place in the result.
    for (int k = 1; k < n; ++k)
      EXPECT_NEAR(o[static_cast<std::size_t>(k)], u[static_cast<std::size_t>(n - k)], 1e-4) << j << " " << k;
    // The joint at sample 16 is the mean of both first samples; d[1] appears once more unchanged
    // at sample 17.
    EXPECT_NEAR(o[static_cast<std::size_t>(n)], (u[1] + d[1]) / 2, 1e-4);
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(o[static_cast<std::size_t>(n + i)], d[static_cast<std::size_t>(i)], 1e-4) << j << " " << i;
  }
  const TProcessingStepRecord& last =
      Header.ProcessingFlow[static_cast<std::size_t>(CountProcessingFlowSteps(Header.ProcessingFlow) - 1)];
  EXPECT_EQ(StepRecordName(last), "Yo-Yo section");
  // The two intermediate files must be gone once the step is done.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "DUMMYUP.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "DUMMYDown.DAT"));
}

TEST_F(YoYo, NoMidpointInTheBinGivesAnEmptySection) {
  MakeShots();
  // The midpoints all lie at 5, far outside 50 +- 0.5. That is not refused: the step ends with a
  // profile of no traces.
  SetYoYo(50, 0.5f, 0);
  EXPECT_TRUE(RunAndRead().empty());
  EXPECT_EQ(+Header.TraceCount, 0);
}

TEST_F(YoYo, AJoinOverTheSampleLimitIsRefused) {
  // Twice 32501 is 65002, just over the limit; 32500 samples would join to exactly 65000.
  MakeInput({.Samples = 32501, .Traces = 2});
  // The huge bin lets the traces in whatever their midpoints, so the sample count decides.
  SetYoYo(0, 1e6f, 0);
  Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText(), "max. number of samples 65000 reached");
  EXPECT_TRUE(ProcFiles().empty());
}

} // namespace
