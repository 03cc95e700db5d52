// The whole-section filters on a real GSSI line, imported as a user imports
// it: every step of the table gives its trace and sample counts and no NaN.
#include "ImportFixture.h"

#include "../processing/SectionStepTable.h"

#include "processing/FilterStepDispatcher.h"
#include "processing/TraceEditDispatcher.h"

#include <cmath>

using namespace importtest;
using platform::Dialogs;

namespace {

// Imports one real line once, then sends it through every entry of a shared step table. For each
// entry the header is loaded afresh, the entry builds its parameters from the sample count and
// time increment, RunStep hands them to the dispatcher, and the output is compared with the counts
// the entry predicts. Steps don't build on one another. Most checks let the loop go on, so one run
// can report several failing steps.
constexpr const char* kLine = "dzt/NSGeophysics+GPRPy/GSSI";

class SectionFiltersOnRealData : public ImportTest {
protected:
  // Runs the step as the filter or trace-editing dialog's Start does.
  void RunStep(const sectiontest::TFilterStep& s, std::int16_t dialogCode) {
    // The label is carried over the reset, so clearing the other step settings doesn't set it
    // back.
    const std::int32_t label = StepGlobals.ProcessingLabel;
    StepGlobals = TStepGlobals{};
    StepGlobals.ProcessingLabel = label;
    StepGlobals.StepName = s.Name;
    StepGlobals.StepDialogCode = dialogCode;
    StepGlobals.StepFilterValue1 = s.Fv1;
    StepGlobals.StepFilterValue2 = s.Fv2;
    StepGlobals.StepFilterValue3 = s.Fv3;
    StepGlobals.StepFilterValue4 = s.Fv4;
    // Options count from 1 in StepGlobals and from 0 in this array, hence the k - 1 below.
    const std::int32_t options[8] = {s.O1, s.O2, s.O3, s.O4, s.O5, s.O6, s.O7, s.O8};
    for (int k = 1; k <= 8; ++k)
      StepGlobals.StepOption(k) = options[k - 1];
    bool abort = false, found = false, ownScale = false;
    // Code 10 selects the trace-editing dispatcher and any other code the filter dispatcher. A
    // table entry with the wrong code would reach a dispatcher that may not know its name, and
    // found would stay false.
    if (dialogCode == 10) {
      RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr,
                       true, true);
    } else {
      RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true, ownScale, nullptr, nullptr,
                    nullptr);
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(abort);
  }
};

TEST_F(SectionFiltersOnRealData, GssiLineThroughEveryStep) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty() || !std::filesystem::exists(samples + "/" + kLine + "/FILE____032.DZT"))
    GTEST_SKIP() << "the GSSI sample FILE____032.DZT is not present";
  std::filesystem::create_directories(dir.path() / "PROCDATA");
  Header.DataFormatCode = 2;
  ConversionRun.Dialog.ReadFileHeader = false;
  Settings.ImportFormatName = "RADAN";
  ImportSettings.ReadTraceIncrement = true;
  Settings.ImportDirectory = samples + "/" + kLine;
  Choose({"FILE____032.DZT"});
  ASSERT_TRUE(Run(1)) << Dialogs::LastText();
  const std::string line = Raw(RawFiles().front());
  for (const sectiontest::TSectionStepCase& c : sectiontest::SectionStepCases()) {
    ReadHeaderOf(line);
    Header.DataFileNames[1] = line;
    // Copied before the step runs, because afterwards Header holds the counts of the output. The
    // expected counts are worked out from these input values.
    const int traces = Header.TraceCount, ns = Header.SamplesPerTrace;
    ASSERT_EQ(traces, 1040);
    ASSERT_EQ(ns, 512);
    // Parameters depend on the line, so the same table can serve profiles of other lengths and
    // time increments.
    const sectiontest::TFilterStep step = c.Step(ns, Header.TimeIncrement);
    SCOPED_TRACE(step.Name);
    // Cleared for each step, so a message from an earlier one can't fail this one.
    Dialogs::Reset();
    Dialogs::EnableTestMode();
    RunStep(step, c.DialogCode);
    EXPECT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
    // Even a step that completes fails here if it showed a message on the way.
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    const std::vector<TWrittenTrace> out = ReadProfile(TraceIo.OutputDataFileName);
    // The count is checked twice: in the traces actually stored and, next, in the header that
    // describes them.
    EXPECT_EQ(static_cast<int>(out.size()), c.Traces(traces));
    EXPECT_EQ(Header.TraceCount, c.Traces(traces));
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples(ns));
    // NaN samples are counted over the whole profile, so a bad step gives one failure with a total
    // instead of up to 532480 of them.
    std::size_t nan = 0;
    for (const TWrittenTrace& t : out)
      for (float v : t.Samples)
        nan += std::isnan(v) ? 1 : 0;
    EXPECT_EQ(nan, 0u);
  }
}

} // namespace
