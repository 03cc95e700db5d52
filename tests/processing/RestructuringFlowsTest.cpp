// The restructuring and whole-profile steps in a flow of the sequence
// executor: each step reached through its dispatcher by the flow entry
// alone, and transposing twice gives the input back.
#include "TraceEditFixture.h"

#include "datafile/FlowList.h"
#include "processing/ProfileSplit.h"
#include "processing/SecondaryFiles.h"
#include "processing/SequenceExecutor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

using platform::Dialogs;
using traceedittest::TTraceCopy;

namespace {

// The dialog code stored in a flow entry beside the step name; the tests give the filter steps 0
// and the trace-editing steps 10.
constexpr std::int16_t kFilterDialog = 0, kTraceEditDialog = 10;

// Builds a flow entry from a zeroed record, so each value or option not given is 0. Both lists
// fill their arrays from index 0: {1, 0, 4.5f} sets FilterValues[0] = 1 and FilterValues[2] = 4.5.
// The caller keeps the lists within the record's arrays.
TProcessingStepRecord Step(const std::string& name, std::int16_t dialogCode, std::vector<float> values = {},
                           std::vector<std::int16_t> options = {}) {
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  r.DialogCode = dialogCode;
  for (std::size_t k = 0; k < values.size(); ++k)
    r.FilterValues[k] = values[k];
  for (std::size_t k = 0; k < options.size(); ++k)
    r.Options[k] = options[k];
  return r;
}

class RestructuringFlowsTest : public traceedittest::TraceEditProject {
protected:
  void SetUp() override {
    // The base sets up the project first. The executor state and the secondary file list are
    // globals that outlive a test, so they are cleared here and again in TearDown.
    TraceEditProject::SetUp();
    SequenceExecutor = TSequenceExecutorGlobals{};
    SecondaryFileList.clear();
  }
  void TearDown() override {
    SecondaryFileList.clear();
    SequenceExecutor = TSequenceExecutorGlobals{};
    TraceEditProject::TearDown();
  }
  // Runs the steps as one flow on the current line. The whole flow is blanked first, so a shorter
  // flow does not keep entries of a longer one run before it.
  void RunFlow(const std::vector<TProcessingStepRecord>& steps, int label) {
    StepGlobals.SequenceProcessingFlow = TProcessingFlow{};
    for (std::size_t k = 0; k < steps.size(); ++k)
      StepGlobals.SequenceProcessingFlow[k] = steps[k];
    StepGlobals.ProcessingFlowStepCount = CountProcessingFlowSteps(StepGlobals.SequenceProcessingFlow);
    // The label ends up in the output's extension: 3 gives LINE1.03T, 4 gives LINE1.04T.
    StepGlobals.ProcessingLabel = label;
    bool firstStep = true, unused = false;
    std::int32_t width = kSequenceReportLineWidth;
    platform::TBinaryFile report;
    RunProcessingSequence(firstStep, unused, stop, ProcessingStatus.CancelRequested, true, 1, 1, report,
                          false, width);
  }
  // Set by the executor through RunFlow, which does not clear it; a test that runs several flows
  // resets it before each one.
  bool stop = false;
};

// Ten traces 0.5 apart, sample t * 100 + i, distances in the headers.
traceedittest::TProfileLayout Line() {
  traceedittest::TProfileLayout layout;
  layout.Samples = 32;
  // The phase shifts by one radian and the level by 1 from trace to trace, so traces that are
  // swapped or repeated show in a comparison.
  layout.Sample = [](int t, int i) { return static_cast<float>(std::sin(0.4 * i + t) * 100 + t); };
  return layout;
}

} // namespace

TEST_F(RestructuringFlowsTest, EveryStepRunsAsAFlowEntry) {
  struct Case {
    TProcessingStepRecord step;
    std::function<void()> prepare; // what the dialog would have left
    std::size_t traces;            // of the final output
  };
  // Makes LINE2 the only secondary file. LINE1 is loaded last so that it is the current input when
  // the flow starts; MakeInput must have written it already.
  const auto secondLine = [this] {
    SecondaryFileList = {traceedittest::WriteProfile(RawFolder(), "LINE2.DAT", Line())};
    traceedittest::LoadInput(RawFolder() + "/LINE1.DAT");
  };
  // The expected counts follow from ten traces of 32 samples. The exchange turns samples into
  // traces, giving 32; combining with the equally long LINE2 gives 10 + 10 = 20; positions 0 to
  // 4.5 at a spacing of 1 are 0, 1, 2, 3 and 4, so 5 traces.
  const Case cases[] = {
      {Step("resort-traceheader", kTraceEditDialog), nullptr, 10},
      {Step("resort-group", kTraceEditDialog, {2, 5}), nullptr, 10},
      {Step("XY-Exchange", kTraceEditDialog), nullptr, 32},
      {Step("merge files", kTraceEditDialog, {}, {4}), secondLine, 10},
      {Step("merge in timedir.", kTraceEditDialog, {}, {1}), secondLine, 10},
      {Step("combine files f.CMP", kTraceEditDialog), secondLine, 20},
      {Step("make equidist.traces", kTraceEditDialog, {1, 0, 4.5f}), nullptr, 5},
      {Step("semblance", kFilterDialog, {0.1f, 2}), nullptr, 10},
      {Step("3D-semblance", kFilterDialog, {0.1f, 2}, {0, 0, 1}), nullptr, 10},
      {Step("deconvolution/shap.", kFilterDialog, {0, 30, 8, 1}, {2}), nullptr, 10},
      {Step("extract wavelet", kFilterDialog, {2, 10, 0, 2}), nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StepRecordName(c.step));
    // All cases write the same LINE1.03T, so a file left by the case before would satisfy the
    // existence check below.
    std::filesystem::remove_all(ProcFolder());
    std::filesystem::create_directories(ProcFolder());
    Dialogs::Reset();
    stop = false;
    ProcessingStatus.CancelRequested = false;
    MakeInput(Line());
    if (c.prepare) c.prepare();
    RunFlow({c.step}, 3);
    EXPECT_FALSE(stop);
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    const std::string output = ProcFolder() + "/LINE1.03T";
    ASSERT_TRUE(std::filesystem::exists(output));
    const std::vector<TTraceCopy> out = traceedittest::ReadProfile(output);
    EXPECT_EQ(out.size(), c.traces);
    const int steps = CountProcessingFlowSteps(Header.ProcessingFlow);
    // Must hold before the last entry is taken: with no steps, steps - 1 would turn into a huge
    // index.
    ASSERT_GE(steps, 1);
    EXPECT_EQ(StepRecordName(Header.ProcessingFlow[static_cast<std::size_t>(steps - 1)]),
              StepRecordName(c.step));
  }
}

TEST_F(RestructuringFlowsTest, SplitFileInAFlowTakesThePickedPoints) {
  MakeInput(Line());
  // The picks 4 and 8 cut the ten traces into parts of 3, 4 and 3, which fits traces 1-3, 4-7 and
  // 8-10.
  traceedittest::SetEditValues({{4, 0}, {8, 0}});
  // Queued before the run, as the step asks for the name of the parts while the flow is running.
  Dialogs::QueueInput("CUT");
  RunFlow({Step("split file", kTraceEditDialog, {0, 0, 3})}, 3);
  EXPECT_EQ(traceedittest::ReadProfile(SplitPartFileName("CUT", 1)).size(), 3u);
  EXPECT_EQ(traceedittest::ReadProfile(SplitPartFileName("CUT", 2)).size(), 4u);
  // The last part is the step's result, which becomes the flow's output.
  EXPECT_EQ(traceedittest::ReadProfile(ProcFolder() + "/LINE1.03T").size(), 3u);
}

TEST_F(RestructuringFlowsTest, TransposingTwiceGivesTheInputBack) {
  const std::string input = MakeInput(Line());
  const std::vector<TTraceCopy> before = traceedittest::ReadProfile(input);
  traceedittest::LoadInput(input);
  // Both exchanges are in one flow, so the second works on the result of the first: 10 x 32
  // becomes 32 x 10 and then 10 x 32 again.
  RunFlow({Step("XY-Exchange", kTraceEditDialog), Step("XY-Exchange", kTraceEditDialog)}, 4);
  EXPECT_FALSE(stop);
  const std::vector<TTraceCopy> after = traceedittest::ReadProfile(ProcFolder() + "/LINE1.04T");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t t = 0; t < before.size(); ++t)
    EXPECT_EQ(after[t].Samples, before[t].Samples) << t;
  // The two axes trade places on the way, so their increments must be back at the input's values
  // as well as the samples.
  EXPECT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_EQ(Header.TimeIncrement, 1.0f);
}
