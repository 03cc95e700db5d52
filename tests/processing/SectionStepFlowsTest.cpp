// Every whole-section filter as a one-step flow run by the sequence
// executor, as the sequence window starts it on the current line.
#include "SectionFilterFixture.h"

#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"
#include "platform/DiskSpace.h"

#include <cmath>

namespace {

using namespace sectiontest;

class SectionStepFlows : public SectionFilterProject {
protected:
  // The executor's state is global, so it starts blank here and is blanked again in TearDown.
  void SetUp() override {
    SectionFilterProject::SetUp();
    SequenceExecutor = TSequenceExecutorGlobals{};
  }
  void TearDown() override {
    SequenceExecutor = TSequenceExecutorGlobals{};
    SectionFilterProject::TearDown();
  }
  // Runs one step as a complete flow on the current line and returns true only if neither the stop
  // flag nor the cancel flag is set afterwards. Label 7 makes the output LINE1.07T.
  bool RunFlow(const TProcessingStepRecord& step) {
    StepGlobals.SequenceProcessingFlow = TProcessingFlow{};
    StepGlobals.SequenceProcessingFlow[0] = step;
    StepGlobals.ProcessingFlowStepCount = 1;
    StepGlobals.ProcessingLabel = 7;
    // Local, so every call starts as the first step of a new run.
    bool firstStep = true, unused = false, stop = false;
    std::int32_t width = kSequenceReportLineWidth;
    platform::TBinaryFile report;
    RunProcessingSequence(firstStep, unused, stop, ProcessingStatus.CancelRequested, true, 1, 1, report,
                          false, width);
    return !stop && !ProcessingStatus.CancelRequested;
  }
};

TEST_F(SectionStepFlows, EveryStepRunsInAFlow) {
  const int traces = 24, samples = 64;
  const auto sample = [](int t, int i) {
    return static_cast<float>(100 * std::sin(0.3 * i + 0.2 * t) + t - i);
  };
  // Each table row builds its step for the given sample count and time increment. Its Traces and
  // Samples functions turn the input's size into the expected output size, since a step may change
  // either.
  for (const TSectionStepCase& c : SectionStepCases()) {
    const TFilterStep step = c.Step(samples, 1.0f);
    SCOPED_TRACE(step.Name);
    MakeInput({.Samples = samples, .Traces = traces, .Sample = sample});
    // ASSERT ends the test here, as the output of a failed step cannot be checked; it also leaves
    // the remaining steps of the table untried.
    ASSERT_TRUE(RunFlow(StepRecordOf(step, c.DialogCode))) << Dialogs::LastText();
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    const std::vector<TTraceCopy> out = ReadProfile(ProcFolder() + "/LINE1.07T");
    EXPECT_EQ(static_cast<int>(out.size()), c.Traces(traces));
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples(samples));
    const auto& last =
        Header.ProcessingFlow[static_cast<std::size_t>(CountProcessingFlowSteps(Header.ProcessingFlow) - 1)];
    EXPECT_EQ(StepRecordName(last), step.Name);
    // Messages are collected across rounds, and the check above expects none for the next step.
    Dialogs::Reset();
    Dialogs::EnableTestMode();
  }
}

} // namespace

namespace {

using namespace sectiontest;

class SectionStepEnds : public SectionFilterProject {
protected:
  // Also reached when an ASSERT leaves the test body early, so neither the faked free space nor
  // the hook gets into a later test.
  void TearDown() override {
    platform::ClearFreeSpaceOverride();
    ProcessingStatus.OnProcessMessages = nullptr;
    SectionFilterProject::TearDown();
  }
};

// The disk fills while the traces are written: the step stops with the
// stop flag set and the message, and the profile of the output's name from
// an earlier run stays as it was.
TEST_F(SectionStepEnds, AFullDiskStopsAndKeepsTheEarlierProfile) {
  const std::vector<TFilterStep> steps = {{"average xy-filter", 3, 3, 0, 7},
                                          {"running average", 4, 0, 8},
                                          {"constrain borders", 1, 1},
                                          {"compress", 2, 1, 1, 1},
                                          {"spectrum spikes", 1, 300, 100, 0, 1},
                                          {"texture attribute", 8, 3, 3, 0, 0, 0, 0, 0, 1}};
  for (const TFilterStep& step : steps) {
    SCOPED_TRACE(step.Name);
    // The disk only fills on a progress tick, so the profile must be long enough for the step to
    // reach one.
    MakeInput({.Samples = 8, .Traces = 300});
    // This run has enough space and leaves the earlier profile that the snapshot records.
    FilterAndRead(step);
    const auto before = ProcSnapshot();
    // The second run must start from the same raw input to write to the same output name.
    LoadInput(RawFolder() + "/LINE1.DAT");
    // Switched on only after the first run and off again below, so the faked value affects nothing
    // but the second run.
    Settings.CheckDiskSpace = true;
    // The disk is full from the first progress tick on.
    ProcessingStatus.OnProcessMessages = [] { platform::SetFreeSpaceOverride(10); };
    SetFilterStep(step);
    RunFilter();
    platform::ClearFreeSpaceOverride();
    ProcessingStatus.OnProcessMessages = nullptr;
    Settings.CheckDiskSpace = false;
    EXPECT_TRUE(ProcessingStatus.CancelRequested);
    // Guards the access to the first message in the next line.
    ASSERT_FALSE(Dialogs::Shown().empty());
    EXPECT_NE(Dialogs::Shown()[0].Text.find("not enough space on disk"), std::string::npos);
    // Compares names and contents of all files in the folder, so a partly written file left behind
    // would fail as well.
    EXPECT_TRUE(ProcSnapshot() == before);
    ProcessingStatus.CancelRequested = false;
    Dialogs::Reset();
    Dialogs::EnableTestMode();
  }
}

} // namespace

namespace {

using namespace sectiontest;

// Needs nothing of its own: the base fixture resets WorkMemoryHooks before and after every test.
class SectionStepMemory : public SectionFilterProject {};

// More memory than the system has: the question, and No ends the step
// without output.
TEST_F(SectionStepMemory, NoToTheMemoryQuestionWritesNothing) {
  const std::vector<TFilterStep> steps = {
      {"average xy-filter", 3, 3, 0, 7},   {"running average", 4, 0, 8},
      {"constrain borders", 1, 1},         {"expand", 2, 1, 1},
      {"mov.window spectrum", 4, 2, 1, 8}, {"texture attribute", 8, 3, 3, 0, 0, 0, 0, 0, 1}};
  // With no memory reported as available, even 30 traces of 8 samples need too much, so the
  // question comes without a huge profile.
  WorkMemoryHooks.AvailableVirtualBytes = [] { return std::uint64_t{0}; };
  for (const TFilterStep& step : steps) {
    SCOPED_TRACE(step.Name);
    MakeInput({.Samples = 8, .Traces = 30});
    // Queued before each run, as the step asks while it is running.
    Dialogs::QueueAnswer(platform::mrNo);
    SetFilterStep(step);
    RunFilter();
    EXPECT_TRUE(ProcessingStatus.CancelRequested);
    // rfind with position 0 matches only at the start of the text, so this checks the prefix and
    // leaves the amount open.
    EXPECT_EQ(Dialogs::LastText().rfind("needed memory of ", 0), 0u) << Dialogs::LastText();
    // The folder is not emptied between rounds; it must stay empty over all of them because no
    // step gets as far as writing.
    EXPECT_TRUE(ProcFiles().empty());
    ProcessingStatus.CancelRequested = false;
    Dialogs::Reset();
    Dialogs::EnableTestMode();
  }
  // This step goes through the trace-editing start, TraceEditProject::Run, and not through
  // RunFilter, so it stands outside the loop.
  MakeInput({.Samples = 8, .Traces = 30});
  Dialogs::QueueAnswer(platform::mrNo);
  SetStep("speckle filter");
  StepGlobals.StepFilterValue1 = 9;
  TraceEditProject::Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(ProcFiles().empty());
}

} // namespace
