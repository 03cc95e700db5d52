// Start, batch start, the label spin edit, the secondary lines and the
// reference trace of the trace-editing dialog, on a small project.
#include "TraceEditDialogFixture.h"

#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace traceeditdialogtest;
using platform::Dialogs;

// Each case sets the global dialog, header and step state, calls a handler directly and then
// checks those globals or the files on disk. Answers to modal dialogs have to be queued before the
// click, because the handler asks for them while it runs.
class TraceEditStartTest : public TraceEditDialogTest {
protected:
  // Bytes of the data file and its parameter file.
  static std::pair<std::vector<unsigned char>, std::vector<unsigned char>> Output(const std::string& data) {
    // Both files are read whole, so two equal pairs mean that data and parameter file agree byte
    // for byte.
    return {testsupport::ReadAllBytes(data), testsupport::ReadAllBytes(ParameterFileNameOf(data))};
  }
  void AnswerFiles(const std::vector<std::string>& files) {
    // The lambda keeps its own copy of the list, as it runs only later, when the handler opens the
    // dialog. An empty list still answers mrOk, with an empty FileName.
    Dialogs::QueueModal("OpenFileDialog1", [files] {
      TraceEditDialog.OpenFileDialog1.Files = files;
      TraceEditDialog.OpenFileDialog1.FileName = files.empty() ? "" : files.front();
      return static_cast<int>(platform::mrOk);
    });
  }
  // Counts only the calls that disable the module windows; enabling them again adds 0, so a
  // complete run leaves 1 here.
  int disabled = 0;
  void CountDisabling() {
    TraceEditDialogHooks.EnableModuleWindows = [this](bool enabled) { disabled += enabled ? 0 : 1; };
  }
};

TEST_F(TraceEditStartTest, RefusalsDisableNothing) {
  CountDisabling();
  Open(kVariantGain);
  TraceEditStartClick();
  EXPECT_EQ(Dialogs::LastText(), "no processing step choosen");
  EXPECT_EQ(Dialogs::Shown().back().Buttons, platform::mbAbort);
  SelectTraceEditStep("AGCGain");
  // A step is selected by now, so the click gets past the first refusal and reaches the check for
  // the primary line, which is slot 1.
  Header.DataFileNames[1].clear();
  TraceEditStartClick();
  EXPECT_EQ(Dialogs::LastText(), "no primary file loaded");
  EXPECT_EQ(Dialogs::Shown().size(), 2u);
  // A refusal has to come before the module windows are disabled, otherwise they would need
  // enabling again on this path too.
  EXPECT_EQ(disabled, 0);
  EXPECT_TRUE(TraceEditDialog.Enabled);
}

// The dialog hands the step to the engine unchanged: its output is the
// engine's own for the same table and values.
TEST_F(TraceEditStartTest, ManualYGainAndAgcAreTheEnginesOwn) {
  const TProfileLayout layout{.Samples = 40, .Traces = 6, .TimeIncrement = 0.5f};
  const std::string input = MakeInput(layout);
  CountDisabling();
  Open(kVariantGain);
  SelectTraceEditStep("YGainInput");
  TEditGrid& g = TraceEditDialog.StringGrid1;
  // Cells are addressed as column, row: column 1 holds the time and column 2 the gain. The later
  // time stands in the first row, while the engine's table below is ascending, so equal output
  // also depends on the dialog ordering the rows.
  g.SetCell(1, 1, "10"), g.SetCell(2, 1, "6");
  g.SetCell(1, 2, "2"), g.SetCell(2, 2, "-3");
  StepGlobals.ProcessingLabel = 3;
  TraceEditStartClick();
  EXPECT_TRUE(TraceEditDialog.Enabled);
  EXPECT_EQ(disabled, 1);
  const std::string output = TraceIo.OutputDataFileName;
  ASSERT_TRUE(std::filesystem::exists(output));
  EXPECT_EQ(Header.DataFileNames[2], output);
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  EXPECT_EQ(Header.DataFileNames[1], input);
  // The bytes are read now because the engine run below writes to the same file name.
  const auto fromDialog = Output(output);
  // The engine on the same table and the same step.
  const TStepGlobals step = StepGlobals;
  // Without the removal, a second run that wrote nothing would still find the dialog's file and
  // compare equal.
  std::filesystem::remove(output);
  LoadInput(input);
  StepGlobals = step;
  // The sample numbers count from 1: time 2 at an increment of 0.5 is sample 2 / 0.5 + 1 = 5, and
  // time 10 is sample 21.
  SetEditValues({{5, -3}, {21, 6}});
  EditValueTable.EditValuePositions[0] = 2, EditValueTable.EditValuePositions[1] = 10;
  RunAndRead();
  EXPECT_EQ(Output(output), fromDialog);

  Open(kVariantGain);
  SelectTraceEditStep("AGCGain");
  Filter1EditChange(1, "4");
  StepGlobals.ProcessingLabel = 4;
  TraceEditStartClick();
  const std::string agc = TraceIo.OutputDataFileName;
  const auto agcDialog = Output(agc);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 4.0f);
  // Only value 1 was typed; the 10000 in value 3 is supplied by the dialog and must be in the copy
  // handed to the second run.
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 10000.0f);
  const TStepGlobals agcStep = StepGlobals;
  std::filesystem::remove(agc);
  LoadInput(input);
  StepGlobals = agcStep;
  RunAndRead();
  EXPECT_EQ(Output(agc), agcDialog);
}

TEST_F(TraceEditStartTest, PointModeSplitsAndCloseAfterProcessingCloses) {
  MakeInput();
  Open(kVariantGain);
  SelectTraceEditStep("TraceNormalize");
  Header.PlotMode = "Pointmode";
  bool closed = false;
  // The hook stands in for the real closing and writes to a local flag, so it may only be called
  // while this test is running.
  TraceEditDialogHooks.CloseDialog = [&closed] { closed = true; };
  TraceEditDialog.CloseAfterProcessing.Checked = true;
  TraceEditStartClick();
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  EXPECT_TRUE(closed);
}

TEST_F(TraceEditStartTest, AFailedRunShowsNoSecondLine) {
  // The time increment of 0 is what makes the run fail; the step itself is an ordinary gain.
  MakeInput({.TimeIncrement = 0});
  CountDisabling();
  Open(kVariantGain);
  SelectTraceEditStep("AGCGain");
  Header.DataFileNames[2] = "earlier.05T";
  TraceEditStartClick();
  // Slot 2 must keep the earlier name: it changes only when a run has left output to show.
  EXPECT_EQ(Header.DataFileNames[2], "earlier.05T");
  EXPECT_TRUE(TraceEditDialog.Enabled);
  // In contrast to a refusal, the failure comes after the windows were disabled once, so the
  // dialog has to be enabled again on this path.
  EXPECT_EQ(disabled, 1);
}

// A Cancel during the run keeps the traces written so far with their
// parameter file: that output is the second line.
TEST_F(TraceEditStartTest, ACancelledRunShowsWhatItKept) {
  MakeInput({.Traces = 200});
  CountDisabling();
  Open(kVariantGain);
  SelectTraceEditStep("AGCGain");
  Filter1EditChange(1, "4");
  Header.DataFileNames[2] = "earlier.05T";
  // The request is made from the callback that the run itself calls, so it arrives while traces
  // are being processed and not before the start.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  TraceEditStartClick();
  // ProcessingStatus is global: a callback left in place would cancel later runs as well.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  const std::string output = TraceIo.OutputDataFileName;
  ASSERT_TRUE(std::filesystem::exists(ParameterFileNameOf(output)));
  EXPECT_EQ(Header.DataFileNames[2], output);
  EXPECT_TRUE(TraceEditDialog.Enabled);
}

TEST_F(TraceEditStartTest, BatchMixProfileTakesTheSuffixedSecondLine) {
  const std::string primary = MakeInput();
  const std::string a12 = WriteProfile(ProcFolder(), "A12.01T", {});
  LoadInput(primary);
  Open(kVariantFkAnalysisFusion);
  SelectTraceEditStep("MixProfile");
  // The suffix goes between name and extension, so A12.01T with "_2" gives A12_2.01T, and its
  // parameter file ends in R instead of T.
  Dialogs::QueueInput(std::string("_2"));
  AnswerFiles({a12});
  TraceEditBatchStartClick();
  EXPECT_EQ(ProjectNameInputs.SecondDataFileName, ProcFolder() + "/A12_2.01T");
  EXPECT_EQ(ProjectNameInputs.SecondDataParameterFileName, ProcFolder() + "/A12_2.01R");
  // The batch works on other lines, but the primary line and its parameter file must be the
  // current ones again afterwards.
  EXPECT_EQ(Header.DataFileNames[1], primary);
  EXPECT_EQ(Header.ParameterFileName, ParameterFileNameOf(primary));
  // Without a suffix the batch does not start.
  Dialogs::Reset();
  // An empty optional is a cancelled input. The suffix is asked for before the files, so the file
  // dialog must not have run at all since the reset.
  Dialogs::QueueInput(std::nullopt);
  TraceEditBatchStartClick();
  EXPECT_EQ(std::count(Dialogs::ModalsRun().begin(), Dialogs::ModalsRun().end(), "OpenFileDialog1"), 0);
  SelectTraceEditStep("FileSplit");
  TraceEditBatchStartClick();
  EXPECT_EQ(Dialogs::LastText(), "processing step split file not availabe for batch processing");
}

TEST_F(TraceEditStartTest, LabelsAndTheUsedLabelList) {
  const std::string primary = MakeInput();
  WriteProfile(ProcFolder(), "LINE1.07T", {});
  LoadInput(primary);
  // Labels are held within 0 to 99: 150 is cut to 99, -3 is raised to 0, and text that is no
  // number counts as 0.
  const std::pair<const char*, int> cases[] = {{"150", 99}, {"-3", 0}, {"x", 0}, {"12", 12}};
  for (const auto& [text, label] : cases) {
    ProcessingLabelSpinEditChange(text);
    EXPECT_EQ(StepGlobals.ProcessingLabel, label) << text;
  }
  EXPECT_EQ(TraceEditDialog.ProcessingLabelSpinEdit.Text, "12");
  ProcessingLabelSpinEditEnter();
  // The list has one entry for each label from 0 to 99, at the index of that label. LINE1.07T uses
  // label 7, so entry 7 shows it and the unused entry 6 stays empty.
  ASSERT_EQ(TraceEditDialog.ProcLabelsMemo.Items.size(), 100u);
  EXPECT_EQ(TraceEditDialog.ProcLabelsMemo.Items[7], "7");
  EXPECT_EQ(TraceEditDialog.ProcLabelsMemo.Items[6], "");
  ProcessingLabelSpinEditExit();
  EXPECT_FALSE(TraceEditDialog.ProcLabelsMemo.Visible);
}

TEST_F(TraceEditStartTest, SecondaryLinesSortAndTheLengthQuestion) {
  const std::vector<std::string> files{"/p/B2.01T", "/p/A10.01T", "/p/A9.01T"};
  Dialogs::QueueAnswer(platform::mrNo);
  // With "no" the names sort as plain text, where A10 comes before A9 because '1' is less than
  // '9'.
  EXPECT_EQ(SortSecondaryLines(files), (std::vector<std::string>{"/p/A10.01T", "/p/A9.01T", "/p/B2.01T"}));
  Dialogs::QueueAnswer(platform::mrYes);
  // With "yes" the shorter names come first and text order decides among equal lengths, so A10
  // goes last.
  EXPECT_EQ(SortSecondaryLines(files), (std::vector<std::string>{"/p/A9.01T", "/p/B2.01T", "/p/A10.01T"}));
  EXPECT_EQ(Dialogs::Shown().size(), 2u);
  // Names of equal length give the same order either way, so no question is asked and the count
  // stays at 2.
  SortSecondaryLines({"/p/B2.01T", "/p/A1.01T"});
  EXPECT_EQ(Dialogs::Shown().size(), 2u);
}

TEST_F(TraceEditStartTest, ReferenceTraceIsSavedAsOneTraceProfile) {
  MakeInput({.Samples = 6, .Traces = 4});
  Open(kVariantGain);
  SelectTraceEditStep("AGCGain");
  TraceEditGlobals.ReferenceTraceNumber = 3;
  const std::string target = ProcFolder() + "/X.00t";
  Dialogs::QueueModal("SaveDialog1", [target] {
    TraceEditDialog.SaveDialog1.FileName = target;
    return static_cast<int>(platform::mrOk);
  });
  TraceEditSaveReferenceTraceClick();
  ASSERT_TRUE(std::filesystem::exists(target));
  ASSERT_TRUE(std::filesystem::exists(ProcFolder() + "/X.00R"));
  const auto traces = testsupport::ReadSyntheticProfile(target, true);
  ASSERT_EQ(traces.size(), 1u);
  // The single trace has to carry the samples of trace 3, the reference trace, and not those of
  // the first trace in the file.
  EXPECT_FLOAT_EQ(traces[0].Samples[2], testsupport::DefaultSample(3, 2));
}

TEST_F(TraceEditStartTest, BatchSaveNamesAMarkerFileItCannotCreate) {
  const std::string primary = MakeInput();
  const std::string line = WriteProfile(ProcFolder(), "L2.01T", {});
  LoadInput(primary);
  Open(kVariantTraceInterpolation);
  SelectTraceEditStep("markerinterpol");
  TraceEditDialog.FirstTraceMarker.Checked = true;
  TraceEditDialog.LastTraceMarker.Checked = true;
  StepGlobals.StepFilterValue2 = 10;
  AnswerFiles({line});
  BatchSaveMarkerFileClick();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir_.file("L2.mar"), lines));
  // Guards the index below: with fewer than two lines the unsigned size() - 2 would wrap round.
  ASSERT_GE(lines.size(), 2u);
  // A line holds a trace number and a value in exponent form, here 10. The fixed first trace gives
  // the line for trace 1 and the fixed last trace the one for trace 10.
  EXPECT_EQ(lines[lines.size() - 2], "1  1.00000000000000E+0001");
  EXPECT_EQ(lines.back(), "10  1.00000000000000E+0001");
  EXPECT_EQ(Header.DataFileNames[1], primary);
  // A marker file in a folder that is gone is named, the batch goes on.
  Settings.ProjectDirectory = dir_.file("gone");
  AnswerFiles({line});
  BatchSaveMarkerFileClick();
  // The folder comes from the project directory and the file name from the batch line, so the
  // message names L2.mar in the folder that does not exist.
  EXPECT_EQ(Dialogs::LastText(), "error during opening file " + dir_.file("gone") + "/L2.mar");
}

} // namespace
