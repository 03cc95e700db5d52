// Every whole-section filter as a one-step flow run by the sequence
// executor, as the sequence window starts it on the current line.
#include "SectionFilterFixture.h"

#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"

#include <cmath>

namespace {

using namespace sectiontest;

class SectionStepFlows : public SectionFilterProject {
protected:
  void SetUp() override {
    SectionFilterProject::SetUp();
    SequenceExecutor = TSequenceExecutorGlobals{};
  }
  void TearDown() override {
    SequenceExecutor = TSequenceExecutorGlobals{};
    SectionFilterProject::TearDown();
  }
  bool RunFlow(const TProcessingStepRecord& step) {
    StepGlobals.SequenceProcessingFlow = TProcessingFlow{};
    StepGlobals.SequenceProcessingFlow[0] = step;
    StepGlobals.ProcessingFlowStepCount = 1;
    StepGlobals.ProcessingLabel = 7;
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
  for (const TSectionStepCase& c : SectionStepCases()) {
    const TFilterStep step = c.Step(samples, 1.0f);
    SCOPED_TRACE(step.Name);
    MakeInput({.Samples = samples, .Traces = traces, .Sample = sample});
    ASSERT_TRUE(RunFlow(StepRecordOf(step, c.DialogCode))) << Dialogs::LastText();
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    const std::vector<TTraceCopy> out = ReadProfile(ProcFolder() + "/LINE1.07T");
    EXPECT_EQ(static_cast<int>(out.size()), c.Traces(traces));
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples(samples));
    const auto& last =
        Header.ProcessingFlow[static_cast<std::size_t>(CountProcessingFlowSteps(Header.ProcessingFlow) - 1)];
    EXPECT_EQ(StepRecordName(last), step.Name);
    Dialogs::Reset();
    Dialogs::EnableTestMode();
  }
}

} // namespace
