// The sequence window's logic on small projects: the step list and its
// editing, the label, the step-file questions before a run, the runs on the
// current line and on several lines, the additional flows, batch files and
// the report. File dialogs and message boxes are answered through the
// dialog facade.
#include "processing/TraceEditFixture.h"

#include "datafile/FileNameRoutines.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "graphics/TraceDrawing.h"
#include "procdialogs/SequenceWindow.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/ProcessingFlowFiles.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceMeanReference.h"
#include "processing/SequenceStepPreparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using platform::Dialogs;
namespace fs = std::filesystem;

namespace {

using traceedittest::TTraceCopy;

// Exercises the sequence window on small synthetic profiles: editing the list, collecting step
// files, running one or several lines, batch files, the report and the mean reference. A test sets
// up a flow, queues the answers to the questions in the order they will come, calls the click
// routine and then looks at the files, messages and globals. The generated signal is zero on
// traces 3 and 4, so a step that removes zero traces turns 10 traces into 8, which tells some runs
// apart. List rows count from 1 under a caption in row 0, while the flow's elements count from 0.
float Wave(int t, int i) {
  if (t == 3 || t == 4) return 0;
  return static_cast<float>(1000 * std::sin(i * 0.9) + 300 * std::sin(i * 0.05) + t);
}

TProcessingStepRecord Step(const std::string& name, std::int16_t dialogCode = 0, float fv1 = 0,
                           float fv2 = 0) {
  // Value-initialised, so options, values and flags not set here are zero and count as unused.
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  r.DialogCode = dialogCode;
  r.FilterValues[0] = fv1;
  r.FilterValues[1] = fv2;
  return r;
}

TProcessingStepRecord Bandpass(float low = 50, float high = 200) {
  TProcessingStepRecord r = Step("bandpassbutterworth", 0, low, high);
  // Marks the two limits as shown. The item texts expected below carry values for steps with these
  // flags set, as in "bandpassbutterworth/20/250".
  r.FilterValueShown[0] = r.FilterValueShown[1] = 1;
  return r;
}

// The current step as a dialog leaves it.
void ChooseStep(const std::string& name, float fv1 = 0, float fv2 = 0) {
  StepGlobals.StepName = name;
  StepGlobals.StepFilterValue1 = fv1;
  StepGlobals.StepFilterValue2 = fv2;
  StepGlobals.StepFilterValueShown = {true, true, false, false};
}

// Drops the empty places at the end of the flow but keeps gaps inside it as empty names, so a hole
// between two steps still shows in a comparison.
std::vector<std::string> FlowNames() {
  std::vector<std::string> names;
  for (const auto& e : StepGlobals.SequenceProcessingFlow)
    names.push_back(StepRecordName(e));
  while (!names.empty() && names.back().empty())
    names.pop_back();
  return names;
}

// Queues the answer of the next file dialog of that name.
void AnswerFiles(const std::string& modal, TFlowFileDialog& dialog, std::vector<std::string> files,
                 int filterIndex = 1) {
  // The lambda runs later, when the dialog opens, so the file list is captured by value and the
  // dialog by reference. Filling the dialog at that moment also overrides whatever the calling
  // code prepared in it.
  Dialogs::QueueModal(modal, [&dialog, files, filterIndex] {
    dialog.FileNames = files;
    dialog.FilterIndex = filterIndex;
    return static_cast<int>(platform::mrOk);
  });
}
void AnswerOpen(std::vector<std::string> files, int filterIndex = 1) {
  AnswerFiles("OpenDialog1", ProcessingFlowFiles.OpenDialog1, std::move(files), filterIndex);
}
// Answers the profile dialog. Filter index 1 stands for the profiles themselves, 2 for a text file
// that lists their names.
void AnswerProfiles(std::vector<std::string> files, int filterIndex = 1) {
  AnswerFiles("OpenFileDialog1", ProcessingFlowFiles.OpenFileDialog1, std::move(files), filterIndex);
}

class SequenceWindowTest : public traceedittest::TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    Reset();
  }
  void TearDown() override {
    // Runs before the base takes down the project. The hooks set by a test hold references to
    // local variables that are gone by now, so they must not survive into the next test.
    Reset();
    TraceEditProject::TearDown();
  }
  static void Reset() {
    SequenceWindow = TSequenceWindowState{};
    SequenceWindowHooks = TSequenceWindowHooks{};
    SequenceExecutor = TSequenceExecutorGlobals{};
    SequenceExecutorHooks = TSequenceExecutorHooks{};
    SequenceRunFiles = TSequenceRunFiles{};
    ProcessingFlowFiles = TProcessingFlowFileGlobals{};
    ProcessingFlowFileHooks = TProcessingFlowFileHooks{};
    FilterStepGlobals = TFilterStepGlobals{};
  }
  // Takes at most 40 steps, the places of a flow. Clearing the flow first empties the places
  // behind the new steps, and formatting the list brings the window's items into line with it.
  void SetFlow(const std::vector<TProcessingStepRecord>& steps) {
    StepGlobals.SequenceProcessingFlow = TProcessingFlow{};
    for (std::size_t k = 0; k < steps.size(); ++k)
      StepGlobals.SequenceProcessingFlow[k] = steps[k];
    FormatSequenceStepList(1);
  }
  std::string Raw(const std::string& name, int traces = 10, int samples = 32) {
    return traceedittest::WriteProfile(RawFolder(), name,
                                       {.Samples = samples, .Traces = traces, .Sample = Wave});
  }
  std::string Proc(const std::string& name) const { return ProcFolder() + "/" + name; }
  std::string SaveFlow(const std::string& name, const std::vector<TProcessingStepRecord>& steps) {
    TProcessingFlow flow{};
    for (std::size_t k = 0; k < steps.size(); ++k)
      flow[k] = steps[k];
    const std::string file = dir_.file(name);
    EXPECT_TRUE(SaveProcessingFlowFile(file, flow));
    return file;
  }
  // Runs the flow on several profiles of ROHDATA chosen in the dialog.
  void RunSeveral(const std::vector<std::string>& names, int label) {
    SequenceWindow.LabelText = std::to_string(label);
    Dialogs::QueueAnswer(platform::mrOk);
    std::vector<std::string> files;
    for (const std::string& n : names)
      files.push_back(RawFolder() + "/" + n);
    AnswerProfiles(files);
    StartSeveralLinesClick(false);
  }
  static std::vector<std::string> Lines(const std::string& file) {
    // Read as binary, so the carriage return stays at the end of each line; the comparisons below
    // count on that "\r".
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l))
      lines.push_back(l);
    return lines;
  }
};

} // namespace

// --- the step list ---

TEST(SequenceItemText, ShowsTheValuesTheOptionsAndTheirWords) {
  EXPECT_EQ(SequenceItemText(Bandpass(20, 250)), "bandpassbutterworth/20/250 / 0 / 0 / 0 / 0");
  TProcessingStepRecord phase = Step("correct max. phase");
  phase.Options[0] = -1;
  phase.Options[1] = 1;
  phase.Options[2] = 1;
  // After the name come the four options and then the words for the first three: -1 is "neg.", 1
  // is "auto", 1 is "yes".
  EXPECT_EQ(SequenceItemText(phase), "correct max. phase / -1 / 1 / 1 / 0/neg./auto/yes");
  phase.Options[0] = 1;
  phase.Options[1] = 2;
  phase.Options[2] = 0;
  EXPECT_EQ(SequenceItemText(phase), "correct max. phase / 1 / 2 / 0 / 0/pos./man./no");
  TProcessingStepRecord statics = Step("static correction", 10);
  statics.Options[1] = 1;
  // The 10 is the dialog code and does not appear in the text. For this step a word follows only
  // when the second option is 1.
  EXPECT_EQ(SequenceItemText(statics), "static correction / 0 / 1 / 0 / 0/auto");
  statics.Options[3] = 12;
  statics.Options[1] = 0;
  EXPECT_EQ(SequenceItemText(statics), "static correction / 0 / 0 / 0 / 12");
  EXPECT_EQ(SequenceItemText(TProcessingStepRecord{}), "");
}

TEST_F(SequenceWindowTest, AddInsertDeleteAndDragEditTheFlow) {
  for (const char* name : {"bandpassbutterworth", "running average", "AGC-gain"}) {
    ChooseStep(name, 1, 2);
    AddFilterClick();
  }
  EXPECT_EQ(FlowNames(), (std::vector<std::string>{"bandpassbutterworth", "running average", "AGC-gain"}));
  // A checked row turns Add into an insert: the new step takes place 2, and the steps from there
  // on move down by one.
  SequenceListBoxClickCheck(2, true);
  ChooseStep("dewow", 7, 8);
  StepGlobals.StepFilterValue1 = 7;
  AddFilterClick();
  EXPECT_EQ(FlowNames(),
            (std::vector<std::string>{"bandpassbutterworth", "dewow", "running average", "AGC-gain"}));
  EXPECT_EQ(SequenceWindow.Items[2], "dewow/7/8 / 0 / 0 / 0 / 0");
  // The mark is gone after the insert, so another Add would not go to the same place unasked.
  EXPECT_FALSE(SequenceWindow.Checked[2]);
  // The current step keeps its values for the dialog it came from.
  EXPECT_EQ(StepGlobals.StepFilterValue1, 7);

  SequenceListBoxClickCheck(1, true);
  DeleteFilterClick();
  EXPECT_EQ(FlowNames(), (std::vector<std::string>{"dewow", "running average", "AGC-gain"}));
  // Deleting moves the later steps up, and the last of the 40 places has to be empty afterwards.
  EXPECT_FALSE(StepRecordUsed(StepGlobals.SequenceProcessingFlow[39]));

  SequenceListDrag(1, 3);
  // Dragging swaps the two places. Moving step 1 behind step 3 would have given running average,
  // AGC-gain, dewow.
  EXPECT_EQ(FlowNames(), (std::vector<std::string>{"AGC-gain", "running average", "dewow"}));
  SequenceListDrag(1, 10);
  EXPECT_FALSE(StepRecordUsed(StepGlobals.SequenceProcessingFlow[0]));
  EXPECT_EQ(StepRecordName(StepGlobals.SequenceProcessingFlow[9]), "AGC-gain");
  // Steps remain in places 2, 3 and 10, yet the count is 0: it ends at the first empty place, and
  // the swap has just emptied place 1.
  EXPECT_EQ(CountProcessingFlowSteps(StepGlobals.SequenceProcessingFlow), 0);
  // A drag that starts outside the list or ends where it began leaves the flow alone.
  SequenceListDrag(-1, 2);
  SequenceListDrag(2, 2);
  EXPECT_EQ(StepRecordName(StepGlobals.SequenceProcessingFlow[1]), "running average");

  ResetProcessingClick();
  EXPECT_TRUE(FlowNames().empty());
  EXPECT_EQ(SequenceWindow.Items[10], "");
}

TEST_F(SequenceWindowTest, OnlyOneItemIsCheckedAndTheCaptionNever) {
  SequenceListBoxClickCheck(0, true);
  // Row 0 is the caption and not a step, so it cannot be marked for insert, replace or delete.
  EXPECT_FALSE(SequenceWindow.Checked[0]);
  SequenceListBoxClickCheck(3, true);
  SequenceListBoxClickCheck(5, true);
  EXPECT_FALSE(SequenceWindow.Checked[3]);
  EXPECT_TRUE(SequenceWindow.Checked[5]);
  SequenceListBoxClickCheck(5, false);
  EXPECT_FALSE(SequenceWindow.Checked[5]);
}

TEST_F(SequenceWindowTest, ReplaceTakesTheMarkedPlaceAndAFullFlowTakesNothingMore) {
  std::vector<TProcessingStepRecord> steps;
  // The low limit equals the place number, so the first value of a record tells where the step
  // stood originally.
  for (int k = 1; k <= 40; ++k)
    steps.push_back(Bandpass(static_cast<float>(k), 300));
  SetFlow(steps);
  ChooseStep("dewow", 1, 2);
  AddFilterClick();
  // With 40 places taken, Add leaves the last step as it was and shows no message.
  EXPECT_EQ(+StepGlobals.SequenceProcessingFlow[39].FilterValues[0], 40.0f);
  EXPECT_TRUE(Dialogs::Shown().empty());

  SequenceListBoxClickCheck(3, true);
  ReplaceFilterClick();
  EXPECT_EQ(StepRecordName(StepGlobals.SequenceProcessingFlow[2]), "dewow");
  // Replace inserts at the mark and then takes out the old step, so the steps behind it are back
  // at their places: place 4 still holds 4 and place 39 still holds 39.
  EXPECT_EQ(+StepGlobals.SequenceProcessingFlow[3].FilterValues[0], 4.0f);
  EXPECT_EQ(+StepGlobals.SequenceProcessingFlow[38].FilterValues[0], 39.0f);
  // The insert pushed the last step out.
  EXPECT_FALSE(StepRecordUsed(StepGlobals.SequenceProcessingFlow[39]));

  SetFlow(steps);
  SequenceListBoxClickCheck(40, true);
  ChooseStep("AGC-gain");
  ReplaceFilterClick();
  // At the last place the insert pushes out the very step that is to be replaced, and there is
  // nothing behind it to move.
  EXPECT_EQ(StepRecordName(StepGlobals.SequenceProcessingFlow[39]), "AGC-gain");
  EXPECT_EQ(+StepGlobals.SequenceProcessingFlow[38].FilterValues[0], 39.0f);
}

TEST_F(SequenceWindowTest, StepsThatCannotBeAddedAreRefused) {
  struct TCase {
    std::string Step;
    bool Replace;
    bool Mark;
    std::string Message;
  };
  // The columns are the step, Replace instead of Add, a mark on row 1, and the message. The last
  // row has a valid step and fails just for want of a mark.
  const std::vector<TCase> cases = {
      {"", false, false, kNoSequenceStepChosenMessage},
      {"", true, true, kNoSequenceStepChosenMessage},
      {"mix profile", false, false, kStepNotForSequenceMessage},
      {"merge files", true, true, kStepNotForSequenceMessage},
      {"dewow", true, false, kMarkStepToReplaceMessage},
  };
  SetFlow({Bandpass()});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Step + (c.Replace ? " replace" : " add"));
    Dialogs::Reset();
    // Takes away the mark of the case before, which would otherwise let the unmarked replace
    // succeed.
    UncheckAllItems();
    if (c.Mark) SequenceListBoxClickCheck(1, true);
    StepGlobals.StepName = c.Step;
    c.Replace ? ReplaceFilterClick() : AddFilterClick();
    EXPECT_EQ(Dialogs::LastText(), c.Message);
    // A refused call must leave the flow as it was, whichever button was used.
    EXPECT_EQ(FlowNames(), std::vector<std::string>{"bandpassbutterworth"});
  }
}

TEST_F(SequenceWindowTest, TheLabelIsClampedAndTheUsedLabelsListed) {
  // Numbers are limited to 0 to 99, and a text that is no number counts as 0.
  const std::vector<std::pair<std::string, int>> cases = {{"150", 99}, {"-3", 0}, {"42", 42}, {"x1", 0}};
  for (const auto& [text, label] : cases) {
    SequenceWindow.LabelText = text;
    SequenceLabelSpinEditChange();
    EXPECT_EQ(StepGlobals.ProcessingLabel, label) << text;
  }
  // The field itself is corrected too: the last case typed "x1".
  EXPECT_EQ(SequenceWindow.LabelText, "0");
  StepGlobals.ProcessingLabel = 17;
  // An empty field is what the user sees halfway through typing, so it leaves the label at 17 and
  // does not set it to 0.
  SequenceWindow.LabelText.clear();
  SequenceLabelSpinEditChange();
  EXPECT_EQ(StepGlobals.ProcessingLabel, 17);

  Header.DataFileNames[1] = Raw("LINE1.DAT");
  // One byte of content is enough, as the list of used labels comes from the file names.
  std::ofstream(Proc("LINE1.03T")) << "x";
  std::ofstream(Proc("LINE1.12T")) << "x";
  SequenceLabelSpinEditEnter();
  EXPECT_TRUE(SequenceWindow.ProcLabelsMemoVisible);
  EXPECT_EQ(SequenceWindow.ProcLabelsMemo[3], "3");
  EXPECT_EQ(SequenceWindow.ProcLabelsMemo[12], "12");
  EXPECT_EQ(SequenceWindow.ProcLabelsMemo[4], "");
}

TEST_F(SequenceWindowTest, AFortyStepFlowSavesTo2440BytesAndLoadsBackEqual) {
  std::vector<TProcessingStepRecord> steps;
  for (int k = 1; k <= 40; ++k) {
    TProcessingStepRecord r = Bandpass(static_cast<float>(k), 250);
    // Negative options make sure that the sign survives the file.
    r.Options[0] = static_cast<std::int16_t>(-k);
    steps.push_back(r);
  }
  SetFlow(steps);
  const TProcessingFlow saved = StepGlobals.SequenceProcessingFlow;
  const std::string file = dir_.file("A.PFL");
  Dialogs::QueueModal("SaveDialog1", [&] {
    ProcessingFlowFiles.SaveDialog1.FileName = file;
    return static_cast<int>(platform::mrOk);
  });
  ASSERT_TRUE(SaveSequenceClick());
  // 40 records of 61 bytes each. Files already saved depend on this size, so a change in the
  // record's layout would show here.
  EXPECT_EQ(fs::file_size(file), 2440u);
  ResetProcessingClick();
  AnswerOpen({file});
  ASSERT_TRUE(LoadSequenceClick());
  // Compares the flow byte for byte, including fields that no routine of the window displays.
  EXPECT_EQ(std::memcmp(&saved, &StepGlobals.SequenceProcessingFlow, sizeof saved), 0);
}

// --- step inputs ---

TEST_F(SequenceWindowTest, StepInputsAskForTheFilesTheStepsNeed) {
  TProcessingStepRecord autoStatic = Step("static correction", 10);
  // With the second option at 1 the correction is automatic and needs no file, unlike the same
  // step without it.
  autoStatic.Options[1] = 1;
  TProcessingStepRecord fkSingle = Step("fk filter", 10);
  fkSingle.Options[4] = 4;
  TProcessingStepRecord fkManual = Step("fk filter", 10);
  struct TCase {
    std::vector<TProcessingStepRecord> Flow;
    std::vector<std::string> Filters;
  };
  const std::vector<TCase> cases = {
      {{Step("manual gain (y)", 10), Step("muting", 10), Bandpass()},
       {"ygain(ygain.*)|ygain.*", "correct(muting.*)|muting.*"}},
      {{autoStatic}, {}},
      {{Step("static correction", 10)}, {"correct(correct.*)|correct.*"}},
      {{fkSingle}, {}},
      {{fkManual}, {"fkfilter(fkfilt.*)|fkfilt.*"}},
      {{Step("remove zero traces", 10), Step("remove", 10)}, {"remove(remove.*)|remove.*"}},
      {{Step("FD-migration")}, {"2D-models(*.2DM)|*.2DM"}},
      {{Step("VSP corridor stack", 10)}, {"1D-velocity file(*.vel)|*.vel"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StepRecordName(c.Flow.front()));
    SetFlow(c.Flow);
    std::vector<std::string> asked;
    // Just as many answers are queued as questions are expected. The filter has to be noted while
    // the dialog is open, because the next question reuses the same dialog object.
    for (std::size_t k = 0; k < c.Filters.size(); ++k)
      Dialogs::QueueModal("OpenDialog1", [&asked, k] {
        asked.push_back(ProcessingFlowFiles.OpenDialog1.Filter);
        ProcessingFlowFiles.OpenDialog1.FileName = "/p/file" + std::to_string(k);
        return static_cast<int>(platform::mrOk);
      });
    // Starts as true, so the routine has to clear it itself when the questions went well.
    bool abort = true;
    CollectSequenceStepInputs(abort);
    EXPECT_FALSE(abort);
    EXPECT_EQ(asked, c.Filters);
    // No further question than those answered.
    EXPECT_EQ(Dialogs::ModalsRun().size(), c.Filters.size());
    Dialogs::Reset();
  }
  SetFlow({Step("manual gain (y)", 10), Step("muting", 10), Bandpass()});
  AnswerOpen({"/p/ygain.001"});
  AnswerOpen({"/p/muting.001"});
  bool abort = false;
  CollectSequenceStepInputs(abort);
  // The answers are stored by the place of the step, and a step that needs no file leaves an empty
  // name.
  EXPECT_EQ(StepGlobals.SequenceStepFiles[0], "/p/ygain.001");
  EXPECT_EQ(StepGlobals.SequenceStepFiles[1], "/p/muting.001");
  EXPECT_EQ(StepGlobals.SequenceStepFiles[2], "");
}

TEST_F(SequenceWindowTest, StepInputsRefuseFlowsThatCannotRun) {
  // A cancelled question aborts, but the other questions are still asked.
  SetFlow({Step("manual gain (y)", 10), Step("muting", 10)});
  AnswerOpen({"/p/muting.1"});
  Dialogs::QueueModal("OpenDialog1", [] { return static_cast<int>(platform::mrCancel); });
  bool abort = false;
  CollectSequenceStepInputs(abort);
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::ModalsRun().size(), 2u);
  Dialogs::Reset();

  SetFlow({Bandpass(), Step("mix profile", 10)});
  CollectSequenceStepInputs(abort);
  EXPECT_TRUE(abort);
  // The message quotes the whole row of the list, options included, and not just the name of the
  // step.
  EXPECT_EQ(Dialogs::LastText(),
            "processing step " + SequenceWindow.Items[2] + " not availabe for sequence processing");
  Dialogs::Reset();

  SetFlow({Bandpass(), Step("normalize profiles", 10), Step("mix profile", 10)});
  CollectSequenceStepInputs(abort);
  EXPECT_TRUE(abort);
  // The misplaced normalisation ends the check, so the step behind it, which cannot run either,
  // brings no second message.
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), kNormalizeFirstMessage);
  Dialogs::Reset();

  // The step is allowed in a sequence, but place 2 is already too late for it.
  SetFlow({Bandpass(), Step("data fusion", 10)});
  CollectSequenceStepInputs(abort);
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::LastText(),
            "processing step data fusion must be at the first place within the sequence processing");
}

TEST_F(SequenceWindowTest, AnUnreadableDesiredWaveletEndsTheQuestions) {
  SetFlow({Step("shaping"), Step("manual gain (y)", 10)});
  const std::string missing = dir_.file("PROCDATA/NONE.00T");
  AnswerFiles("OpenFileDialog1", ProcessingFlowFiles.OpenFileDialog1, {missing});
  bool abort = false;
  CollectSequenceStepInputs(abort);
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::LastText(), "error during reading file " + missing);
  // The gain step would have asked for its file next; one dialog shows that the questions ended at
  // the wavelet.
  EXPECT_EQ(Dialogs::ModalsRun().size(), 1u);
}

// --- runs ---

TEST_F(SequenceWindowTest, ACurrentLineRunGivesTheSamplesOfTheStepsRunOneByOne) {
  const std::string input = MakeInput({.Samples = 32, .Traces = 10, .Sample = Wave});
  SetFlow({Bandpass(50, 200), Bandpass(20, 150)});
  SequenceWindow.LabelText = "4";
  std::vector<std::string> plotted;
  SequenceExecutorHooks.PlotSequenceProfile = [&](int slot, const std::string& f, bool&) {
    plotted.push_back(std::to_string(slot) + ExtractFileNameUpper(f));
  };
  std::string second;
  SequenceWindowHooks.ShowSecondLine = [&](const std::string& f) { second = f; };
  SequenceExecutor.PlotProcData = true;
  // Confirms the message that names the label. Without a queued OK the run would not be let
  // through here.
  Dialogs::QueueAnswer(platform::mrOk);
  StartActualLineClick();
  ASSERT_FALSE(SequenceWindow.RunFailed) << Dialogs::LastText();
  EXPECT_EQ(Dialogs::Shown().front().Text, "the processed data files are stored with the extension 4");
  EXPECT_EQ(second, Proc("LINE1.04T"));
  EXPECT_EQ(Header.DataFileNames[1], input);
  // The run passes its steps through the current step, so the name is left empty and the last step
  // does not look like the user's choice.
  EXPECT_TRUE(StepGlobals.StepName.empty());
  EXPECT_FALSE(plotted.empty());
  const std::vector<TTraceCopy> sequenced = traceedittest::ReadProfile(Proc("LINE1.04T"));

  // Does by hand what the sequence did in one run: the output of the first step, label 5, is the
  // input of the second, label 6. The labels differ from 4, so the sequence's own file stays
  // untouched.
  std::string from = input;
  for (const auto& [label, step] : {std::pair{5, Bandpass(50, 200)}, std::pair{6, Bandpass(20, 150)}}) {
    traceedittest::LoadInput(from);
    StepGlobals.ProcessingLabel = label;
    CopyStepRecordToCurrentStep(step);
    bool abort = false, cancel = false, found = true;
    RunFilterStep(abort, cancel, found, true, true, FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr,
                  nullptr);
    ASSERT_TRUE(found && !abort && !cancel);
    // Chains the steps: the next turn reads the file just written.
    from = TraceIo.OutputDataFileName;
  }
  const std::vector<TTraceCopy> byHand = traceedittest::ReadProfile(Proc("LINE1.06T"));
  ASSERT_EQ(sequenced.size(), byHand.size());
  for (std::size_t t = 0; t < byHand.size(); ++t)
    EXPECT_EQ(sequenced[t].Samples, byHand[t].Samples) << "trace " << t + 1;
}

TEST_F(SequenceWindowTest, ACancelledLabelConfirmationRunsNothing) {
  MakeInput({.Samples = 32, .Traces = 10, .Sample = Wave});
  SetFlow({Bandpass()});
  int enabled = 0;
  SequenceWindowHooks.EnableOtherWindows = [&](bool on, bool) { enabled += on ? 1 : -1; };
  Dialogs::QueueAnswer(platform::mrCancel);
  StartActualLineClick();
  EXPECT_TRUE(ProcFiles().empty());
  // Enabling adds 1 and disabling takes 1 away, so 0 means no call at all or a balanced pair. The
  // empty PROCDATA above is what shows that nothing ran.
  EXPECT_EQ(enabled, 0);
}

TEST_F(SequenceWindowTest, NormalizeProfilesOnTheCurrentLineUsesThatLineAlone) {
  const std::string input = MakeInput({.Samples = 32, .Traces = 10, .Sample = Wave});
  // The other profile really exists, so a run that picked up the old list would write OTHER.02T
  // and be noticed.
  Raw("OTHER.DAT");
  // A list left by an earlier several-lines run.
  SequenceRunFiles.FileNames = {"OTHER.DAT"};
  Settings.ImportDirectory = RawFolder();
  TProcessingStepRecord normalize = Step("normalize profiles", 10, 0, 0);
  normalize.FilterValues[2] = 20;
  SetFlow({normalize});
  SequenceWindow.LabelText = "2";
  Dialogs::QueueAnswer(platform::mrOk);
  StartActualLineClick();
  ASSERT_FALSE(SequenceWindow.RunFailed) << Dialogs::LastText();
  EXPECT_TRUE(fs::exists(Proc("LINE1.02T")));
  EXPECT_FALSE(fs::exists(Proc("OTHER.02T")));
  EXPECT_EQ(Header.DataFileNames[1], input);
  // The list of the earlier run has to be there again after the single-line run.
  EXPECT_EQ(SequenceRunFiles.FileNames, std::vector<std::string>{"OTHER.DAT"});
}

TEST_F(SequenceWindowTest, EverySecondLineRunsTheFirstThirdAndFifth) {
  std::vector<std::string> names;
  for (int k = 1; k <= 5; ++k) {
    names.push_back("L" + std::to_string(k) + ".DAT");
    Raw(names.back());
  }
  SetFlow({Bandpass()});
  SequenceWindow.EverySecondLine = true;
  SequenceWindow.LabelText = "3";
  Dialogs::QueueAnswer(platform::mrOk);
  std::vector<std::string> files;
  for (const std::string& n : names)
    files.push_back(RawFolder() + "/" + n);
  AnswerProfiles(files);
  // The every-second-line option brings one more question, and Yes lets the thinned list run.
  Dialogs::QueueAnswer(platform::mrYes);
  StartSeveralLinesClick(false);
  // The names are kept without their folder, here files 1, 3 and 5 of the five chosen.
  EXPECT_EQ(SequenceRunFiles.FileNames, (std::vector<std::string>{"L1.DAT", "L3.DAT", "L5.DAT"}));
  for (int k = 1; k <= 5; ++k)
    EXPECT_EQ(fs::exists(Proc("L" + std::to_string(k) + ".03T")), k % 2 == 1) << k;
  EXPECT_TRUE(SequenceWindow.ListBox1Visible);
}

TEST_F(SequenceWindowTest, AdditionalFlowsRunOnTheResultsWithRisingLabels) {
  Raw("X.DAT");
  Raw("Y.DAT");
  SetFlow({Bandpass()});
  const TProcessingFlow current = StepGlobals.SequenceProcessingFlow;
  const std::string b = SaveFlow("B.pfl", {Step("remove zero traces", 10)});
  const std::string a = SaveFlow("A.pfl", {Bandpass(20, 100)});
  SequenceWindow.SeveralProcessingFlows = true;
  SequenceWindow.LabelText = "4";
  Dialogs::QueueAnswer(platform::mrOk);
  AnswerProfiles({RawFolder() + "/X.DAT", RawFolder() + "/Y.DAT"});
  // Chosen with B first on purpose: the flows run in name order, so the order of selection must
  // not matter.
  AnswerOpen({b, a});
  StartSeveralLinesClick(false);
  ASSERT_FALSE(SequenceWindow.RunFailed) << Dialogs::LastText();
  // The current flow writes label 4, A.pfl reads that result and writes 5, and B.pfl reads 5 and
  // writes 6.
  for (const char* n : {"X.04T", "Y.04T", "X.05T", "Y.05T", "X.06T", "Y.06T"})
    EXPECT_TRUE(fs::exists(Proc(n))) << n;
  // A.pfl (the band-pass) ran before B.pfl (the zero traces removed).
  EXPECT_EQ(traceedittest::ReadProfile(Proc("X.05T")).size(), 10u);
  // Two fewer than before, as traces 3 and 4 of the test signal are zero. Had B.pfl run first,
  // X.05T would already have 8.
  EXPECT_EQ(traceedittest::ReadProfile(Proc("X.06T")).size(), 8u);
  EXPECT_EQ(StepGlobals.ProcessingLabel, 6);
  // The additional flows are loaded over the current one, which has to be back unchanged after the
  // run.
  EXPECT_EQ(std::memcmp(&current, &StepGlobals.SequenceProcessingFlow, sizeof current), 0);
}

TEST_F(SequenceWindowTest, ALabelTooHighForTheAdditionalFlowsIsRefusedAfterTheCurrentFlow) {
  Raw("X.DAT");
  SetFlow({Bandpass()});
  const std::string b = SaveFlow("B.pfl", {Bandpass()});
  const std::string a = SaveFlow("A.pfl", {Bandpass()});
  SequenceWindow.SeveralProcessingFlows = true;
  // The current flow takes 98, and the two additional flows would need 99 and 100. The second is
  // above the limit, so neither of them starts.
  SequenceWindow.LabelText = "98";
  Dialogs::QueueAnswer(platform::mrOk);
  AnswerProfiles({RawFolder() + "/X.DAT"});
  AnswerOpen({b, a});
  StartSeveralLinesClick(false);
  EXPECT_TRUE(fs::exists(Proc("X.98T")));
  EXPECT_FALSE(fs::exists(Proc("X.99T")));
  EXPECT_EQ(Dialogs::LastText(), kLabelTooHighMessage);
}

TEST_F(SequenceWindowTest, AListFileNamesTheProfiles) {
  Raw("X.DAT");
  Raw("Y.DAT");
  SetFlow({Bandpass()});
  const std::string list = dir_.file("ASCII_list.txt");
  // The empty line has to be skipped and the blanks around Y.DAT cut off for both names to be
  // found.
  std::ofstream(list) << "X.DAT\r\n\r\n Y.DAT \r\n";
  SequenceWindow.FilepathText = "rawdata";
  SequenceWindow.LabelText = "1";
  Dialogs::QueueAnswer(platform::mrOk);
  AnswerProfiles({list}, 2);
  StartSeveralLinesClick(false);
  EXPECT_EQ(SequenceRunFiles.FileNames, (std::vector<std::string>{"X.DAT", "Y.DAT"}));
  // The path text "rawdata" selects the project's raw data folder, which is where the bare names
  // of the list are looked up.
  EXPECT_EQ(Settings.ImportDirectory, RawFolder());
  EXPECT_TRUE(fs::exists(Proc("Y.01T")));

  // More than 5000 names: a warning, and the first 5000 are taken.
  std::ofstream many(list);
  for (int k = 0; k < 5001; ++k)
    many << "N" << k << ".DAT\r\n";
  // Closed before the run, since names still in the stream's buffer would be missing when the list
  // is read.
  many.close();
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrOk);
  AnswerProfiles({list}, 2);
  StartSeveralLinesClick(false);
  EXPECT_EQ(SequenceRunFiles.FileNames.size(), 5000u);
  // Message 0 is the label confirmation, so the warning is the second one shown.
  EXPECT_EQ(Dialogs::Shown()[1].Text, "max. number 5000 of files reached");

  Dialogs::Reset();
  // Emptied first, so that the check at the end sees whether the absent list added any names.
  SequenceRunFiles.FileNames.clear();
  Dialogs::QueueAnswer(platform::mrOk);
  AnswerProfiles({dir_.file("absent.txt")}, 2);
  StartSeveralLinesClick(false);
  EXPECT_EQ(Dialogs::LastText(), "error during assigning file " + dir_.file("absent.txt"));
  EXPECT_TRUE(SequenceRunFiles.FileNames.empty());
}

// --- batch files and the report ---

TEST_F(SequenceWindowTest, AGeneratedBatchFileHoldsItsFiveLines) {
  const std::string flow = SaveFlow("A.PFL", {Bandpass()});
  // The answers follow the order of the questions: name of the batch file, flow file, profiles,
  // label. The profiles need not exist to be written into the batch.
  Dialogs::QueueInput("night");
  AnswerOpen({flow});
  AnswerProfiles({RawFolder() + "/x1.dat", RawFolder() + "/x2.dat"});
  Dialogs::QueueInput("7");
  GenerateBatchFileClick();
  const std::vector<std::string> lines = Lines(dir_.file("night.SEQ"));
  EXPECT_EQ(lines,
            (std::vector<std::string>{RawFolder() + "\r", flow + "\r", "7\r", "X1.DAT\r", "X2.DAT\r"}));
  EXPECT_EQ(StepGlobals.ProcessingLabel, 7);
  EXPECT_TRUE(SequenceWindow.ListBox1Visible);
  EXPECT_EQ(SequenceWindow.ListBox1.size(), 5u);
  SequenceExitListBox1Click();
  EXPECT_FALSE(SequenceWindow.ListBox1Visible);
  EXPECT_TRUE(SequenceWindow.ListBox1.empty());

  // A label that is no number writes no batch file at all.
  Dialogs::Reset();
  Dialogs::QueueInput("later");
  AnswerOpen({flow});
  AnswerProfiles({RawFolder() + "/x1.dat"});
  // The label is the last question, so the name, flow and profiles are already given when it
  // fails; still no file may appear.
  Dialogs::QueueInput("seven");
  GenerateBatchFileClick();
  EXPECT_FALSE(fs::exists(dir_.file("later.SEQ")));
}

TEST_F(SequenceWindowTest, BatchFilesRunInNameOrderAndAnUnreadableOneIsReported) {
  Raw("X.DAT");
  const std::string a = dir_.file("a.SEQ");
  const std::string b = dir_.file("b.SEQ");
  // This batch would leave 8 traces in X.02T and the other one 10. Both write the same file, so
  // the trace count tells which ran last.
  std::ofstream(a) << RawFolder() << "\r\n"
                   << SaveFlow("A.PFL", {Step("remove zero traces", 10)}) << "\r\n2\r\nX.DAT\r\n";
  std::ofstream(b) << RawFolder() << "\r\n" << SaveFlow("B.PFL", {Bandpass()}) << "\r\n2\r\nX.DAT\r\n";
  // Neither in name order nor complete: the missing file in the middle must not keep the other two
  // from running.
  AnswerOpen({b, dir_.file("gone.SEQ"), a});
  StartBatchFileClick();
  // b ran last: its band-pass output keeps every trace.
  EXPECT_EQ(traceedittest::ReadProfile(Proc("X.02T")).size(), 10u);
  bool reported = false;
  // Looks through all the messages, because the batch that runs after the missing one may add its
  // own.
  for (const auto& m : Dialogs::Shown())
    reported = reported || m.Text == "error during opening input file " + dir_.file("gone.SEQ");
  EXPECT_TRUE(reported);

  // A batch whose flow file is missing stops the batches after it.
  Dialogs::Reset();
  // "a0.SEQ" sorts before "b.SEQ", so the batch with the missing flow comes first and can stop the
  // other.
  const std::string c = dir_.file("a0.SEQ");
  std::ofstream(c) << RawFolder() << "\r\n" << dir_.file("NONE.PFL") << "\r\n3\r\nX.DAT\r\n";
  AnswerOpen({c, b});
  // Removes the result of the first part, so that its absence at the end shows that b.SEQ did not
  // run again.
  fs::remove(Proc("X.02T"));
  StartBatchFileClick();
  EXPECT_EQ(Dialogs::LastText(), "error during opening input file " + dir_.file("NONE.PFL"));
  EXPECT_FALSE(fs::exists(Proc("X.02T")));
}

TEST_F(SequenceWindowTest, EveryReportLineIs82BytesAndSingleProcessingListsItsLabels) {
  SetFlow({Bandpass(), Bandpass(10, 20), Bandpass(30, 40)});
  // The report is written here without a run, so the step count and label that a run would set are
  // given by hand.
  StepGlobals.ProcessingFlowStepCount = 3;
  StepGlobals.ProcessingLabel = 98;
  SequenceExecutor.SingleProcessing = true;
  // The second name and the directory below are both longer than a line of 80 characters, to test
  // that long texts keep the line length too.
  SequenceRunFiles.FileNames = {"X.DAT", std::string(100, 'L')};
  Settings.ProjectDirectory = dir_.str() + "/" + std::string(90, 'p');
  fs::create_directories(Settings.ProjectDirectory);
  platform::TBinaryFile report;
  std::int32_t width = 0;
  WriteSequenceReport(report, width);
  // The file has to be closed before its size and lines are read back.
  report.Close();
  EXPECT_EQ(width, 80);
  const std::string name = Settings.ProjectDirectory + "/SEQUENCE.OUT";
  const std::vector<std::string> lines = Lines(name);
  // A line has 80 characters, a carriage return and a line feed, 82 bytes; Lines drops the line
  // feed, which leaves 81.
  EXPECT_EQ(fs::file_size(name), lines.size() * 82);
  for (const std::string& l : lines)
    EXPECT_EQ(l.size(), 81u) << l;
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0].substr(0, 30), "single-processing - report to ");
  EXPECT_EQ(lines[2], std::string(80, ' ') + "\r");
  EXPECT_EQ(lines[4].substr(0, 30), "bandpassbutterworth / 50 / 200");
  // Single processing gives each step its own label, counting up from 98 but stopping at 99, so
  // the third step gets 99 again.
  EXPECT_EQ(lines[12].substr(0, 17), "labels: 98 99 99 ");
  ShowSequenceReport();
  // In the window the padding is gone: the file's line goes on with blanks after the last 99.
  EXPECT_EQ(SequenceWindow.ListBox1[12], "labels: 98 99 99");
}

// --- the mean reference ---

TEST_F(SequenceWindowTest, TheMeanReferenceAveragesThePerSampleMeans) {
  Raw("S500.DAT", 4, 500);
  Raw("S1000.DAT", 4, 1000);
  Settings.ImportDirectory = RawFolder();
  TProcessingStepRecord curve = Step("normalize profiles", 10);
  curve.Options[0] = 1;
  bool abort = false;

  SetFlow({curve});
  BuildMeanReferenceTrace(1, TMeanReferenceMode::PerSampleCount, abort);
  // No profiles are listed yet, so there is nothing to average, and both the level and the curve
  // have to be 0.
  EXPECT_EQ(+StepGlobals.SequenceProcessingFlow[0].FilterValues[3], 0.0f);
  EXPECT_EQ(TraceWorkBlock(2)[10], 0.0f);

  // Sets the flow anew for each call, because the routine writes its result into the flow's step.
  const auto referenceAt = [&](TMeanReferenceMode mode, std::vector<std::string> files, int sample) {
    SequenceRunFiles.FileNames = std::move(files);
    SetFlow({curve});
    BuildMeanReferenceTrace(1, mode, abort);
    return TraceWorkBlock(2)[sample];
  };
  const float alone = referenceAt(TMeanReferenceMode::PerSampleCount, {"S1000.DAT"}, 700);
  ASSERT_GT(alone, 0.0f);
  // Sample 700 exists only in the longer profile. Counting per sample divides it by 1, so adding
  // the short profile changes nothing.
  EXPECT_FLOAT_EQ(referenceAt(TMeanReferenceMode::PerSampleCount, {"S500.DAT", "S1000.DAT"}, 700), alone);
  // The preparation ends the curve at the last profile's length and divides
  // by the number of profiles.
  Header.SamplesPerTrace = 1000;
  // Counting per profile divides by 2 even where just one profile has data, which gives half the
  // value.
  EXPECT_FLOAT_EQ(referenceAt(TMeanReferenceMode::PerProfileCount, {"S500.DAT", "S1000.DAT"}, 700),
                  alone / 2);

  TProcessingStepRecord level = Step("normalize profiles", 10, 0, 30);
  level.FilterValues[2] = 10;
  SequenceRunFiles.FileNames = {"S1000.DAT"};
  SetFlow({level});
  BuildMeanReferenceTrace(1, TMeanReferenceMode::PerSampleCount, abort);
  // Here the second value, 30, is larger than the third, 10, and the reference level stays 0.
  EXPECT_EQ(+StepGlobals.SequenceProcessingFlow[0].FilterValues[3], 0.0f);
}
