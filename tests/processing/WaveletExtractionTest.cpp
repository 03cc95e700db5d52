/*
 * Runs the "extract wavelet" step through the filter dispatcher on a small profile and checks the
 * single trace it writes. Extract puts the time window and distance range into the global step
 * settings and starts the step, and the tests then read the result from the processed folder.
 * Reading a result replaces the global Header, so the input must be loaded again before another
 * run.
 */
#include "processing/FilterStepDispatcher.h"
#include "TraceEditFixture.h"

using namespace traceedittest;
using platform::Dialogs;

namespace {

class WaveletExtractionTest : public TraceEditProject {
protected:
  // The filter dialog's Start for "extract wavelet" with the window t1..t2
  // and the distance range x1..x2.
  TRunResult Extract(float t1, float t2, float x1, float x2) {
    SetStep("extract wavelet");
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = t1;
    StepGlobals.StepFilterValue2 = t2;
    StepGlobals.StepFilterValue3 = x1;
    StepGlobals.StepFilterValue4 = x2;
    TRunResult r;
    bool ownScale = false;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    return r;
  }
};

} // namespace

TEST_F(WaveletExtractionTest, TheMeanOfTheTracesInTheRangeCutToTheWindow) {
  // Ten traces 0.5 apart of 6 samples 1 ms apart, sample t * 100 + i.
  MakeInput();
  // The distance 2.1 falls between trace 5 at 2.0 and trace 6 at 2.5, and trace 6 is left out.
  const TRunResult r = Extract(1, 3, 1, 2.1f); // samples 2..4, traces 3..5
  EXPECT_TRUE(r.Found);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(ProcFolder() + "/LINE1.03T");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_EQ(Header.TraceCount, 1);
  // The mean of traces 3, 4 and 5 gives 400, and output sample i is input sample i + 1.
  for (int i = 1; i <= 3; ++i)
    EXPECT_FLOAT_EQ(out[0].Samples[static_cast<std::size_t>(i)], 400.0f + static_cast<float>(i + 1)) << i;
  EXPECT_EQ(out[0].Header.TraceNumber, 5); // the header of the last trace read
  const TProcessingStepRecord& applied = StepGlobals.AppliedProcessingStep;
  EXPECT_EQ(Val(applied.Options[0]), 2);
  EXPECT_EQ(Val(applied.Options[1]), 4);
  EXPECT_EQ(Val(applied.Options[2]), 3);
  EXPECT_EQ(Val(applied.Options[3]), 5);
}

TEST_F(WaveletExtractionTest, AReversedRangeGivesAZeroTraceAndAReversedWindowNothing) {
  MakeInput();
  // No trace lies between 3 and 1, so the mean has no contributions and must come out as zeros,
  // without a division by zero.
  Extract(0, 100, 3, 1); // the window clamped to all six samples
  std::vector<TTraceCopy> out = ReadProfile(ProcFolder() + "/LINE1.03T");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Header.SamplesPerTrace, 6);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(out[0].Samples[static_cast<std::size_t>(i)], 0.0f);

  // Both files of the first run have to go, otherwise the check for an empty folder at the end
  // would find them.
  std::filesystem::remove(ProcFolder() + "/LINE1.03T");
  std::filesystem::remove(ProcFolder() + "/LINE1.03R");
  LoadInput(RawFolder() + "/LINE1.DAT");
  Extract(4, 2, 0, 1);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText(), "end reference time before start reference time - no wavelet extracted");
  EXPECT_TRUE(ProcFiles().empty());
}
