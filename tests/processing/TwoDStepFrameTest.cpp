// The common frame of the whole-profile routines, run on small synthetic
// profiles written and read back through the real writers and readers.
#include "processing/TwoDStepFrame.h"

#include "TraceEditFixture.h"
#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "processing/OutputNaming.h"
#include "processing/OutputTraceHeader.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace traceedittest;

// Drives the frame directly with small callbacks, so what is tested is the reading, writing and
// recording around a step, not the step's arithmetic.
class TwoDStepFrameTest : public TraceEditProject {
protected:
  // Makes ROHDATA/LINE1.DAT the input and names the output as the dialogs' Start does.
  void PrepareInput(const TProfileLayout& layout = {}) {
    // The order matters: the label has to be set before the output name is made from it, and the
    // header state is saved last, because the frame reads the input by that saved state even if a
    // test changes Header afterwards.
    MakeInput(layout);
    StepGlobals.ProcessingLabel = 7;
    MakeProcessedFileName();
    SaveHeaderState();
  }

  // Runs "scale test" (every sample times filter value 1) through the frame.
  bool RunScale(float factor, std::int32_t option1 = 3) {
    // The fields are filled by position, so this list must follow the order of TTwoDStepArgs: four
    // options, then four filter values, of which factor is the first.
    TTwoDStepArgs args{ProcessingStatus.CancelRequested,
                       "scale test",
                       option1,
                       0,
                       0,
                       0,
                       factor,
                       0,
                       0,
                       0,
                       ProcessingStatus.Memo1};
    // The callback gets one trace at a time in buffers that count samples from 1.
    return RunTraceByTraceStep(args, [&](std::int32_t, const float* in, float* out) {
      for (int j = 1; j <= Header.SamplesPerTrace; ++j)
        out[j] = in[j] * args.FilterValue1;
    });
  }
};

TEST_F(TwoDStepFrameTest, WritesEveryTraceRecordsTheStepAndWritesTheParameterFile) {
  PrepareInput({.Traces = 120});
  // The arguments carry just four options; the fifth reaches the step record through StepGlobals.
  StepGlobals.StepOption5 = 9;
  StepGlobals.StepDialogCode = 0;
  StepGlobals.StepFilterValueShown = {true, false, true, false};
  ASSERT_TRUE(RunScale(2.0f));
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::string output = TraceIo.OutputDataFileName;
  EXPECT_EQ(output, ProcFolder() + "/LINE1.07T");
  // Ticks at 50 and 100 only; the counter replaces the last line.
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Position(), 2);
  EXPECT_EQ(ProcessingStatus.Memo1.Lines().back(), "processing trace no: 100 of 120 traces");

  const auto traces = ReadProfile(output);
  ASSERT_EQ(traces.size(), 120u);
  EXPECT_EQ(Header.TraceCount, 120);
  // Sample 3 of trace 5 is 503 in the input, so 1006 is expected.
  EXPECT_FLOAT_EQ(traces[4].Samples[3], 2.0f * 503);
  EXPECT_EQ(Val(traces[4].Header.TraceNumber), 5);
  ASSERT_EQ(CountProcessingFlowSteps(Header.ProcessingFlow), 1);
  const TProcessingStepRecord& r = Header.ProcessingFlow[0];
  EXPECT_EQ(StepRecordName(r), "scale test");
  EXPECT_EQ(Val(r.Options[0]), 3);
  EXPECT_EQ(Val(r.Options[4]), 9);
  EXPECT_EQ(Val(r.Options[8]), 0);
  EXPECT_FLOAT_EQ(Val(r.FilterValues[0]), 2.0f);
  EXPECT_EQ(r.FilterValueShown[0], 1);
  EXPECT_EQ(r.FilterValueShown[1], 0);
  // No scratch file is left beside the output.
  EXPECT_EQ(ProcFiles().size(), 2u);
}

TEST_F(TwoDStepFrameTest, AFailedCommitOfTheOutputKeepsTheEarlierPairWhole) {
  using platform::faults::TFileOp;
  // Data and parameter file are replaced as a pair. If the second rename fails, the first has
  // already happened and must be undone, or new data would stand beside old parameters.
  const std::pair<TFileOp, int> faults[] = {{TFileOp::Write, 1}, {TFileOp::Rename, 1}, {TFileOp::Rename, 2}};
  PrepareInput({.Traces = 12});
  ASSERT_TRUE(RunScale(2.0f));
  const std::string data = TraceIo.OutputDataFileName, parameter = Header.OutputParameterFileName;
  const auto earlierData = testsupport::ReadAllBytes(data);
  const auto earlierParameter = testsupport::ReadAllBytes(parameter);
  for (const auto& [op, nth] : faults) {
    SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " " + std::to_string(nth));
    platform::Dialogs::Reset();
    // The previous run changed Header, so the input is rebuilt. This happens before the hook is
    // set, or its own file writes would use up the count.
    PrepareInput({.Traces = 12});
    int count = 0;
    // Calls are counted for the chosen operation alone, and just the nth one fails, so any
    // clean-up after it can still succeed.
    platform::faults::SetFaultHook(
        [&, op = op, nth = nth](TFileOp o, const std::string&) { return o == op && ++count == nth; });
    // A factor other than the earlier 2 makes new output differ from the old bytes, so a replaced
    // file cannot go unnoticed.
    RunScale(3.0f);
    platform::faults::SetFaultHook({});
    EXPECT_FALSE(platform::Dialogs::LastText().empty());
    EXPECT_EQ(testsupport::ReadAllBytes(data), earlierData);
    EXPECT_EQ(testsupport::ReadAllBytes(parameter), earlierParameter);
    EXPECT_EQ(ProcFiles().size(), 2u);
  }
}

TEST_F(TwoDStepFrameTest, RefusesAnOutputThatReachesTheInputUnderAnotherSpelling) {
  PrepareInput();
  // The two paths differ as text but name the same file, so comparing strings would not catch it,
  // and opening the output would destroy the input.
  TraceIo.OutputDataFileName = RawFolder() + "/./LINE1.DAT";
  const auto before = std::filesystem::last_write_time(Header.DataFileNames[1]);
  EXPECT_FALSE(RunScale(2.0f));
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Text, kInputEqualsOutputMessage);
  EXPECT_EQ(CountProcessingFlowSteps(Header.ProcessingFlow), 0);
  EXPECT_TRUE(ProcFiles().empty());
  EXPECT_EQ(std::filesystem::last_write_time(Header.DataFileNames[1]), before);
  EXPECT_EQ(ReadProfile(Header.DataFileNames[1]).size(), 10u);
}

TEST_F(TwoDStepFrameTest, CancelAtATickKeepsTheTracesWrittenAndRecordsTheStep) {
  // Progress ticks come at traces 50 and 100, so a cancel at the second one leaves 100 of 130
  // traces.
  PrepareInput({.Traces = 130});
  int ticks = 0;
  ProcessingStatus.OnProcessMessages = [&] {
    if (++ticks == 2) ProcessingStatus.CancelButtonClick();
  };
  // A cancelled run still returns true, because the shortened output is kept; callers have to look
  // at CancelRequested to tell the difference.
  ASSERT_TRUE(RunScale(1.0f));
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  const auto traces = ReadProfile(TraceIo.OutputDataFileName);
  EXPECT_EQ(traces.size(), 100u);
  EXPECT_EQ(Header.TraceCount, 100);
  ASSERT_EQ(CountProcessingFlowSteps(Header.ProcessingFlow), 1);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "scale test");
}

TEST_F(TwoDStepFrameTest, AChangedSampleCountIsWrittenWhileTheInputIsReadWithTheSavedOne) {
  PrepareInput({.FormatCode = 2, .Samples = 6, .Traces = 4});
  // These changes come after the state was saved with 6 samples and format 2, so they describe the
  // output alone.
  Header.SamplesPerTrace = 3;
  Header.DataFormatCode = 3;
  TTwoDStepArgs args{
      ProcessingStatus.CancelRequested, "first half", 0, 0, 0, 0, 0, 0, 0, 0, ProcessingStatus.Memo1};
  std::vector<float> seen;
  ASSERT_TRUE(RunTraceByTraceStep(args, [&](std::int32_t, const float* in, float* out) {
    // Sample 6 is present only if the input is still read at its full length; for trace 4 it is
    // 406.
    seen.push_back(in[6]);
    for (int j = 1; j <= 3; ++j)
      out[j] = in[j];
  }));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_FLOAT_EQ(seen[3], 406.0f);
  const auto traces = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_EQ(Header.DataFormatCode, 3);
  EXPECT_FLOAT_EQ(traces[1].Samples[3], 203.0f);
}

TEST_F(TwoDStepFrameTest, AFullHistoryHasItsLastEntryReplaced) {
  PrepareInput();
  // With all 40 entries taken, a new step overwrites index 39 and leaves index 38 alone.
  for (auto& e : Header.ProcessingFlow)
    SetStepRecordName(e, "old");
  // The name is cut to 20 characters. The expected value for 70000 goes through StoredStepOption,
  // which ties the record to that conversion and not to the raw number.
  RecordAppliedStep("a name longer than twenty", -1, 70000, 0, 0, 1.5f, 0, 0, 0);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[38]), "old");
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[39]), "a name longer than t");
  EXPECT_EQ(Val(Header.ProcessingFlow[39].Options[0]), -1);
  EXPECT_EQ(Val(Header.ProcessingFlow[39].Options[1]), StoredStepOption(70000));
}

TEST(TwoDStepFrameHelpers, CopyTraceHeaderFieldsKeepsTheSpareBytes) {
  TTraceHeaderRecord source{}, destination{};
  source.TraceNumber = 12;
  source.CmpY = 4.5;
  source.ScanDirection = -1;
  // Different fill patterns show whose spare bytes end up in the destination: 0x11 means its own
  // were kept, 0xAB would mean the whole record was copied.
  std::fill(std::begin(source.Spare), std::end(source.Spare), 0xAB);
  std::fill(std::begin(destination.Spare), std::end(destination.Spare), 0x11);
  CopyTraceHeaderFields(destination, source);
  EXPECT_EQ(Val(destination.TraceNumber), 12);
  EXPECT_EQ(Val(destination.CmpY), 4.5);
  EXPECT_EQ(Val(destination.ScanDirection), -1);
  EXPECT_EQ(destination.Spare[0], 0x11);
  EXPECT_EQ(destination.Spare[23], 0x11);
}

} // namespace
