// Flows run through the sequence executor on small profiles: the result
// against the same steps run by hand, the intermediate profiles, failures and
// Cancel leaving the final names alone, single-processing labels, and the
// preparations the executor makes for particular steps.
#include "TraceEditFixture.h"

#include "datafile/FlowList.h"
#include "platform/FileFaults.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"
#include "processing/TraceStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using platform::Dialogs;
namespace fs = std::filesystem;

namespace {

using traceedittest::TTraceCopy;

// A trace with a fast and a slow swing; traces 3 and 4 are all zero.
float Wave(int t, int i) {
  // The two zero traces are what "remove zero traces" takes out, so a line of 10 comes out with 8.
  // Adding t below keeps the other traces distinct.
  if (t == 3 || t == 4) return 0;
  return static_cast<float>(1000 * std::sin(i * 0.9) + 300 * std::sin(i * 0.05) + t);
}

// Only the first two filter values can be given here; options and further values are zero until a
// test sets them in the record.
TProcessingStepRecord Step(const std::string& name, std::int16_t dialogCode, float fv1 = 0, float fv2 = 0) {
  TProcessingStepRecord r{};
  SetStepRecordName(r, name);
  r.DialogCode = dialogCode;
  r.FilterValues[0] = fv1;
  r.FilterValues[1] = fv2;
  return r;
}

// The two steps most flows here are built from. They carry different dialog codes, 0 and 10, so a
// flow of both crosses from one dialog's steps to the other's.
TProcessingStepRecord Bandpass() { return Step("bandpassbutterworth", 0, 50, 200); }
TProcessingStepRecord RemoveZeroTraces() { return Step("remove zero traces", 10); }

// Runs flows on a line in the temporary project. The executor works on global state, so the
// fixture clears it around each test and keeps the input's name and the stop flag for the checks.
class SequenceExecutorTest : public traceedittest::TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    // Done after the base has set up its project, and undone before the base tears it down, so no
    // hook or flag of one test reaches the next.
    ResetExecutorGlobals();
  }
  void TearDown() override {
    ResetExecutorGlobals();
    TraceEditProject::TearDown();
  }
  static void ResetExecutorGlobals() {
    SequenceExecutor = TSequenceExecutorGlobals{};
    SequenceExecutorHooks = TSequenceExecutorHooks{};
    FilterStepGlobals = TFilterStepGlobals{};
    Shaping = TShapingGlobals{};
  }

  // ROHDATA/LINE1.DAT, made the current line.
  std::string MakeLine(int traces = 10, int samples = 32) {
    // The name is kept because ExpectInputRestored compares the current line with it after the
    // run.
    input = MakeInput({.Samples = samples, .Traces = traces, .Sample = Wave});
    return input;
  }
  void SetFlow(const std::vector<TProcessingStepRecord>& steps) {
    // Cleared first, or the later steps of a longer earlier flow would remain behind the new ones.
    StepGlobals.SequenceProcessingFlow = TProcessingFlow{};
    for (std::size_t k = 0; k < steps.size(); ++k)
      StepGlobals.SequenceProcessingFlow[k] = steps[k];
    // The count ends at the first unused entry, so a gap in the steps shortens the flow.
    StepGlobals.ProcessingFlowStepCount = CountProcessingFlowSteps(StepGlobals.SequenceProcessingFlow);
  }
  // A run as the sequence window starts it on the current line.
  void Run(int label, bool firstStep = true) {
    // The stop member is handed over as it is and not cleared here; tests that run several flows
    // set it to false themselves. The report file stays unopened, as no report is asked for.
    StepGlobals.ProcessingLabel = label;
    bool unused = false;
    std::int32_t width = kSequenceReportLineWidth;
    platform::TBinaryFile report;
    RunProcessingSequence(firstStep, unused, stop, ProcessingStatus.CancelRequested, true, 1, 1, report,
                          false, width);
  }
  std::string Proc(const std::string& name) const { return ProcFolder() + "/" + name; }
  // Files in the project folder itself: the intermediates would be there.
  std::vector<std::string> ProjectRootFiles() const {
    std::vector<std::string> names;
    // Only regular files count; the data folders inside the project are passed over.
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    return names;
  }
  static std::vector<std::string> HistoryOf(const THeaderGlobals& h) {
    std::vector<std::string> names;
    // Unused entries are skipped, so the names come out in order of processing without blanks.
    for (const auto& e : h.ProcessingFlow)
      if (StepRecordUsed(e)) names.push_back(StepRecordName(e));
    return names;
  }
  // The input is current again, as before the run.
  void ExpectInputRestored(int label) {
    EXPECT_EQ(Header.DataFileNames[1], input);
    EXPECT_EQ(Header.FourthParameterFileName, ParameterFileNameOf(input));
    // Fits only lines made with the default 10 traces; tests with longer lines check the count
    // themselves. Call this before ReadProfile, which makes another header current.
    EXPECT_EQ(Header.TraceCount, 10);
    EXPECT_EQ(StepGlobals.ProcessingLabel, label);
    EXPECT_FALSE(SequenceExecutor.SequenceRunActive);
  }

  std::string input;
  bool stop = false;
};

} // namespace

TEST_F(SequenceExecutorTest, TwoStepFlowGivesTheResultOfBothStepsRunByHand) {
  MakeLine();
  SetFlow({Bandpass(), RemoveZeroTraces()});
  Run(4);
  ASSERT_FALSE(stop) << Dialogs::LastText();
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  ExpectInputRestored(4);
  EXPECT_TRUE(ProjectRootFiles().empty());
  // Reading the output loads its header into Header, and the copy has to be taken before the input
  // is loaded again for the run by hand.
  const std::vector<TTraceCopy> sequenced = traceedittest::ReadProfile(Proc("LINE1.04T"));
  const THeaderGlobals sequencedHeader = Header;

  // The same two steps by hand: the band-pass into label 5, then the zero
  // traces of that output removed into label 6.
  traceedittest::LoadInput(input);
  // Labels 5 and 6 keep the files made by hand apart from the flow's LINE1.04T.
  StepGlobals.ProcessingLabel = 5;
  CopyStepRecordToCurrentStep(Bandpass());
  bool abort = false, cancel = false, found = true;
  RunFilterStep(abort, cancel, found, true, true, FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr,
                nullptr);
  ASSERT_TRUE(found && !abort && !cancel);
  traceedittest::LoadInput(Proc("LINE1.05T"));
  StepGlobals.ProcessingLabel = 6;
  CopyStepRecordToCurrentStep(RemoveZeroTraces());
  // Outside a flow the ranges of zero traces must be collected before the step runs, and from the
  // band-passed file, since that is the step's input.
  CollectZeroTraceRanges(Proc("LINE1.05T"));
  // Qualified because the fixture's own Run hides that of the base.
  const traceedittest::TRunResult r = TraceEditProject::Run();
  ASSERT_TRUE(r.Found && !r.Abort);
  const std::vector<TTraceCopy> byHand = traceedittest::ReadProfile(Proc("LINE1.06T"));

  // Ten traces less the zero traces 3 and 4.
  ASSERT_EQ(sequenced.size(), 8u);
  ASSERT_EQ(byHand.size(), sequenced.size());
  for (std::size_t t = 0; t < byHand.size(); ++t) {
    EXPECT_EQ(sequenced[t].Header.TraceNumber, byHand[t].Header.TraceNumber);
    EXPECT_EQ(sequenced[t].Samples, byHand[t].Samples) << "trace " << t + 1;
  }
  // Header now belongs to LINE1.06T, read last, so this compares the histories of the two outputs.
  EXPECT_EQ(HistoryOf(sequencedHeader), HistoryOf(Header));
  EXPECT_EQ(HistoryOf(sequencedHeader).back(), "remove zero traces");
}

TEST_F(SequenceExecutorTest, OneAndThreeStepFlowsEndInTheFinalNamesWithTheirWholeHistory) {
  MakeLine();
  const THeaderGlobals inputHeader = Header;
  SetFlow({Bandpass()});
  Run(2);
  ASSERT_FALSE(stop);
  // Called only to make the output's header current; the traces are not needed.
  traceedittest::ReadProfile(Proc("LINE1.02T"));
  std::vector<std::string> history = HistoryOf(inputHeader);
  history.push_back("bandpassbutterworth");
  EXPECT_EQ(HistoryOf(Header), history);

  // The header of LINE1.02T is current after the read above, so the input has to be loaded before
  // the next flow.
  traceedittest::LoadInput(input);
  SetFlow({Bandpass(), RemoveZeroTraces(), Bandpass()});
  Run(3);
  ASSERT_FALSE(stop) << Dialogs::LastText();
  ExpectInputRestored(3);
  EXPECT_TRUE(ProjectRootFiles().empty());
  EXPECT_EQ(traceedittest::ReadProfile(Proc("LINE1.03T")).size(), 8u);
  // The band-pass of the first run is in the list already and stands for the first of the three
  // steps, so two names are added.
  history.push_back("remove zero traces");
  history.push_back("bandpassbutterworth");
  EXPECT_EQ(HistoryOf(Header), history);
}

TEST_F(SequenceExecutorTest, StepsBehindAGapInTheFlowAreNotRun) {
  MakeLine();
  // The empty third record ends the flow: the count is 2 and the band-pass behind it must not show
  // up in the history.
  SetFlow({Bandpass(), RemoveZeroTraces(), TProcessingStepRecord{}, Bandpass()});
  EXPECT_EQ(StepGlobals.ProcessingFlowStepCount, 2);
  Run(4);
  ASSERT_FALSE(stop);
  traceedittest::ReadProfile(Proc("LINE1.04T"));
  EXPECT_EQ(HistoryOf(Header), (std::vector<std::string>{"bandpassbutterworth", "remove zero traces"}));
}

TEST_F(SequenceExecutorTest, AFailingStepStopsTheRunAndLeavesTheFinalNamesAsTheyWere) {
  struct Case {
    const char* what;
    TProcessingStepRecord failing;
    std::string message;
  };
  // No step file is set for it, so its preparation finds no model list to open.
  TProcessingStepRecord fd = Step("FD-migration", 0);
  const std::vector<Case> cases = {
      {"unknown step", Step("no such step", 0), std::string(kSequenceStepNotFoundMessage) + "no such step"},
      {"foreign dialog code", Step("bandpassbutterworth", 7), ""},
      {"model list missing", fd, "error during opening 2D-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Forgets the dialogs of the case before, which would otherwise satisfy or spoil the message
    // check.
    Dialogs::Reset();
    MakeLine();
    // An earlier result under the final names must survive the failed run.
    testsupport::WriteAllBytes(Proc("LINE1.04T"), {1, 2, 3});
    testsupport::WriteAllBytes(Proc("LINE1.04R"), {4, 5});
    // The failing step stands in the middle: the step before it has already written an
    // intermediate, which must be gone afterwards, and the step behind it must not run.
    SetFlow({Bandpass(), c.failing, Bandpass()});
    stop = false;
    Run(4);
    EXPECT_TRUE(stop);
    // An empty message stands for a run that stops without a dialog.
    if (c.message.empty())
      EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    else
      EXPECT_EQ(Dialogs::LastText(), c.message);
    EXPECT_EQ(testsupport::ReadAllBytes(Proc("LINE1.04T")), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(testsupport::ReadAllBytes(Proc("LINE1.04R")), (std::vector<unsigned char>{4, 5}));
    EXPECT_TRUE(ProjectRootFiles().empty());
    ExpectInputRestored(4);
  }
}

TEST_F(SequenceExecutorTest, CancelDuringAStepEndsTheRunWithoutOutput) {
  MakeLine(60);
  int ticks = 0;
  // The hook presses Cancel the first time the running step lets messages through. A single tick
  // at the end shows that the step did not go on to another such point.
  ProcessingStatus.OnProcessMessages = [&ticks] {
    ++ticks;
    ProcessingStatus.CancelButtonClick();
  };
  SetFlow({Bandpass(), RemoveZeroTraces()});
  Run(4);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  // Cancel during a step is reported through CancelRequested alone; the stop flag is left for
  // failures.
  EXPECT_FALSE(stop);
  EXPECT_FALSE(fs::exists(Proc("LINE1.04T")));
  EXPECT_FALSE(fs::exists(Proc("LINE1.04R")));
  EXPECT_TRUE(ProjectRootFiles().empty());
  EXPECT_EQ(Header.DataFileNames[1], input);
  // Checked here by hand, as ExpectInputRestored expects 10 traces.
  EXPECT_EQ(Header.TraceCount, 60);
}

// A run cancelled on its way leaves a complete earlier result of its label
// as it was, whether its steps write through the intermediates or each its
// own label, and says so.
TEST_F(SequenceExecutorTest, ACancelledRunKeepsTheEarlierResultOfItsLabelAndSaysSo) {
  for (const bool single : {false, true}) {
    SCOPED_TRACE(single ? "single processing" : "through the intermediates");
    Dialogs::Reset();
    MakeLine(60);
    testsupport::WriteAllBytes(Proc("LINE1.04T"), {1, 2, 3});
    testsupport::WriteAllBytes(Proc("LINE1.04R"), {4, 5});
    SequenceExecutor.SingleProcessing = single;
    stop = false;
    // A fresh channel clears the CancelRequested left by the first pass, which would otherwise
    // cancel the second before it starts.
    ProcessingStatus = TProcessingStatusChannel{};
    ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelButtonClick(); };
    SetFlow({Bandpass(), RemoveZeroTraces()});
    Run(4);
    ProcessingStatus.OnProcessMessages = nullptr;
    EXPECT_EQ(testsupport::ReadAllBytes(Proc("LINE1.04T")), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(testsupport::ReadAllBytes(Proc("LINE1.04R")), (std::vector<unsigned char>{4, 5}));
    // In single processing the second step would write label 5, so its absence shows that the
    // cancel ended the whole run and not just one step.
    EXPECT_FALSE(fs::exists(Proc("LINE1.05T")));
    ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
    const std::string message = Dialogs::LastText();
    // rfind from position 0 tests for a prefix. The number of traces done is left open; only the
    // total of 60 is fixed.
    EXPECT_EQ(message.rfind("processing cancelled after ", 0), 0u) << message;
    EXPECT_NE(message.find(" of 60 traces: " + Proc("LINE1.04T") + " keeps its earlier complete result"),
              std::string::npos)
        << message;
    EXPECT_TRUE(ProjectRootFiles().empty());
    EXPECT_EQ(Header.DataFileNames[1], input);
    EXPECT_EQ(Header.TraceCount, 60);
    EXPECT_EQ(StepGlobals.ProcessingLabel, 4);
  }
  SequenceExecutor.SingleProcessing = false;
}

TEST_F(SequenceExecutorTest, SingleProcessingWritesOneLabelPerStepFromTheUnchangedInput) {
  MakeLine();
  SequenceExecutor.SingleProcessing = true;
  // The third step tells the two modes apart: it has 10 traces only if it reads the input itself,
  // while behind the second step in a chain it would have 8.
  SetFlow({Bandpass(), RemoveZeroTraces(), Bandpass()});
  Run(5);
  ASSERT_FALSE(stop) << Dialogs::LastText();
  ExpectInputRestored(5);
  struct Output {
    const char* name;
    std::size_t traces;
    const char* step;
  };
  for (const Output& o :
       {Output{"LINE1.05T", 10, "bandpassbutterworth"}, Output{"LINE1.06T", 8, "remove zero traces"},
        Output{"LINE1.07T", 10, "bandpassbutterworth"}}) {
    // The read also loads this output's header, which the history check below relies on.
    EXPECT_EQ(traceedittest::ReadProfile(Proc(o.name)).size(), o.traces) << o.name;
    // Each output holds the input's history and its own step alone.
    EXPECT_EQ(HistoryOf(Header), std::vector<std::string>{o.step}) << o.name;
  }
  // Three steps from label 5 end at 7.
  EXPECT_FALSE(fs::exists(Proc("LINE1.08T")));
}

TEST_F(SequenceExecutorTest, SingleProcessingStopsAtLabel99) {
  MakeLine();
  SequenceExecutor.SingleProcessing = true;
  SetFlow({Bandpass(), Bandpass()});
  // The first step still gets label 99 and its file stays; the second would need label 100, so the
  // run stops there with the message.
  Run(99);
  EXPECT_TRUE(stop);
  EXPECT_EQ(Dialogs::LastText(), kMaxLabelReachedMessage);
  EXPECT_TRUE(fs::exists(Proc("LINE1.99T")));
  ExpectInputRestored(99);
}

TEST_F(SequenceExecutorTest, InputEqualToTheOutputAsksFirst) {
  MakeLine();
  SetFlow({Bandpass()});
  // The input is the final output of label 0 itself.
  fs::copy_file(input, Proc("LINE1.00T"));
  // A line consists of data file and parameter file, and both are needed to load the copy.
  fs::copy_file(ParameterFileNameOf(input), Proc("LINE1.00R"));
  input = Proc("LINE1.00T");
  traceedittest::LoadInput(input);
  const auto before = testsupport::ReadAllBytes(input);
  // The answer has to be queued before the run asks. Yes ends the run with the stop flag set and
  // the input untouched.
  Dialogs::QueueAnswer(platform::mrYes);
  Run(0);
  EXPECT_TRUE(stop);
  EXPECT_EQ(Dialogs::LastText(), kInputEqualsOutputQuestion);
  EXPECT_EQ(testsupport::ReadAllBytes(input), before);
  EXPECT_FALSE(SequenceExecutor.SequenceRunActive);
}

TEST_F(SequenceExecutorTest, FkFilterOfAFlowRunsOverTheWholeLineAndKeepsItsFlowName) {
  MakeLine();
  // A foreign dialog code keeps the step from being dispatched; the
  // preparation has been made by then.
  SetFlow({Step("fk filter-sequence", 7)});
  Run(4);
  EXPECT_TRUE(stop);
  // The name is shortened in the flow's entry, while the current step keeps the name with its
  // suffix.
  EXPECT_EQ(StepRecordName(StepGlobals.SequenceProcessingFlow[0]), "fk filter");
  EXPECT_EQ(StepGlobals.StepName, "fk filter-sequence");
  EXPECT_EQ(StepGlobals.StepOption1, 1);
  // Options 1 and 2 become the first and last trace of the line, 1 and 10.
  EXPECT_EQ(StepGlobals.StepOption2, 10);
  EXPECT_EQ(ProjectNameInputs.SavedInputDataFileName, input);
  EXPECT_EQ(SequenceExecutor.SavedInputHeaderFileName, ParameterFileNameOf(input));
}

TEST_F(SequenceExecutorTest, PreparationsTakeTheirValuesFromTheInput) {
  MakeInput({.Samples = 8, .Traces = 5, .StartTime = 2.5});
  StepGlobals.StepName = "move starttime";
  StepGlobals.StepOption1 = 0;
  // These hide the fixture's stop on purpose of a direct call: PrepareSequenceStep is run without
  // the executor around it.
  bool stop = false, endRun = false;
  PrepareSequenceStep(1, {}, stop, endRun);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 2.5f);

  StepGlobals.StepName = "make equidist.traces";
  PrepareSequenceStep(1, {}, stop, endRun);
  EXPECT_FALSE(stop);
  // The range runs from the first trace to the last, so five traces have four intervals.
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, 0.0f);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue3, 2.0f); // 4 x 0.5

  StepGlobals.StepName = "extract_2D";
  PrepareSequenceStep(1, {}, stop, endRun);
  // The flow's name for the step is replaced by the plain one.
  EXPECT_EQ(StepGlobals.StepName, "extract");
  EXPECT_FALSE(stop || endRun);

  // A step file of a step that reads edit values fills the table.
  StepGlobals.StepName = "remove";
  testsupport::WriteText(dir_.file("remove.001"), "4 6\r\n9 9\r\n");
  // Steps count from 1 but their files from 0, so step 1 reads entry 0.
  StepGlobals.SequenceStepFiles[0] = dir_.file("remove.001");
  PrepareSequenceStep(1, {}, stop, endRun);
  EXPECT_FALSE(stop);
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  // The table counts from 0, so entry 1 is the second line of the file, "9 9".
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 9);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[0], 6.0f);
}

TEST_F(SequenceExecutorTest, MarkerInterpolationReadsTheLinesOwnMarkerFile) {
  // The line's name is in lower case while the marker file expected below is LINE7.mar in the
  // project folder, so the name is put in upper case on the way. Traces 3 and 7 carry the markers.
  const std::string line = traceedittest::WriteProfile(
      ProcFolder(), "line7.03T",
      {.Traces = 10, .Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = (t == 3 || t == 7) ? 1 : 0; }});
  traceedittest::LoadInput(line);
  Header.MarkerFlag = 1;
  // PrepareMarkerTable is called directly, so the state a running flow would have is set by hand.
  SequenceExecutor.SequenceRunActive = true;
  SequenceExecutor.InputDataFileName = line;
  // Mode 2 looks for the marker file by the line's name and enters it for the step; mode 0 uses
  // the step's increment and mode 1 the file already entered.
  SequenceExecutor.MarkerIncrementMode = 2;
  StepGlobals.StepName = "markerinterpol";
  testsupport::WriteText(dir_.file("LINE7.mar"), "3 1.5\r\n7 2.5\r\n");
  PrepareMarkerTable(2, {});
  EXPECT_EQ(StepGlobals.SequenceStepFiles[1], dir_.file("LINE7.mar"));
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 3);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 7);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[0], 1.5f);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[1], 2.5f);

  // Without a file every marker gets the equidistant increment.
  SequenceExecutor.MarkerIncrementMode = 0;
  // The call above entered the line's own file here; it is taken out so that only the increment is
  // left.
  StepGlobals.SequenceStepFiles[1].clear();
  StepGlobals.StepFilterValue2 = 4;
  PrepareMarkerTable(2, {});
  ASSERT_EQ(EditValueTable.EditValueCount, 2);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[1], 4.0f);

  // A missing marker file: the message, and no increments.
  SequenceExecutor.MarkerIncrementMode = 1;
  StepGlobals.SequenceStepFiles[1] = dir_.file("missing.mar");
  PrepareMarkerTable(2, {});
  EXPECT_EQ(Dialogs::LastText(), "error during reading markerfile " + dir_.file("missing.mar"));
  // The call before left 4 in the table, so zeros show that old increments do not survive a failed
  // read.
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[0], 0.0f);
  EXPECT_FLOAT_EQ(EditValueTable.EditValueTimes[1], 0.0f);
}

TEST_F(SequenceExecutorTest, MarkerReportLinesArePaddedToTheLineWidth) {
  const std::string line = traceedittest::WriteProfile(ProcFolder(), "LINE7.03T", {.Traces = 4});
  traceedittest::LoadInput(line);
  ProfileRange.ProfileStart = 0;
  // With the increment of 10 below, the range 0 to 150 holds 150 / 10 + 1 = 16 markers, the number
  // in the second report line.
  ProfileRange.ProfileEnd = 150;
  StepGlobals.StepName = "markerinterpol";
  StepGlobals.StepFilterValue2 = 10;
  SequenceRunFiles.FileNames = {"LINE7.03T"};
  platform::TBinaryFile report(dir_.file("SEQUENCE.OUT"));
  // Opened with records of one byte, so sizes and positions in the report are plain byte counts.
  ASSERT_TRUE(report.Create(1));
  TSequenceStepContext context;
  context.FileIndex = 1;
  context.ReportFile = &report;
  context.WriteMarkerReport = true;
  context.LineWidth = 60;
  PrepareMarkerTable(1, context);
  // Closed before the file is read back, so that all of it is on disk.
  report.Close();
  // ResetExecutorGlobals does not cover this list, so the test empties it itself.
  SequenceRunFiles.FileNames.clear();
  const auto bytes = testsupport::ReadAllBytes(dir_.file("SEQUENCE.OUT"));
  // Two lines of 60 characters, each followed by carriage return and line feed.
  ASSERT_EQ(bytes.size(), 2u * 62);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 28), "markers for LINE7.03T found:");
  EXPECT_EQ(text.substr(60, 2), "\r\n");
  EXPECT_EQ(text.substr(62, 39), "-calc.:16-from: 0.0E+0000-to: 1.5E+0002");
  // The text of the second line is 39 characters long, so 21 blanks fill it up to 60.
  EXPECT_EQ(text.substr(101, 23), std::string(21, ' ') + "\r\n");
}

TEST(SequenceMarkerReport, PositionsHaveTwoSignificantDigitsAndFourExponentDigits) {
  // A blank takes the place of the minus sign, so positive and negative positions are equally
  // wide.
  EXPECT_EQ(FormatMarkerReportPosition(150), " 1.5E+0002");
  EXPECT_EQ(FormatMarkerReportPosition(-0.25), "-2.5E-0001");
  EXPECT_EQ(FormatMarkerReportPosition(0), " 0.0E+0000");
  // Rounding to two digits carries over: 9.96 becomes 10, which is written with the next exponent
  // and not as 10.0E+0000.
  EXPECT_EQ(FormatMarkerReportPosition(9.96), " 1.0E+0001");
}

TEST_F(SequenceExecutorTest, ShapingWaveletsAreResampledToTheInputsInterval) {
  MakeInput({.Samples = 8, .Traces = 2, .TimeIncrement = 0.5f});
  // Wavelet samples count from 1; element 0 is unused, so a length of 3 needs four elements.
  Shaping.DesiredWaveletSamples = {0, 1, 3, 5};
  Shaping.DesiredWaveletLength = 3;
  Shaping.InputWaveletSamples = {0, 2, 4};
  Shaping.InputWaveletLength = 2;
  SequenceExecutor.DesiredWaveletInterval = 0.5f;
  SequenceExecutor.InputWaveletInterval = 1.0f;
  StepGlobals.StepName = "shaping";
  bool stop = false, endRun = false;
  PrepareSequenceStep(1, {}, stop, endRun);
  EXPECT_FALSE(stop || endRun);
  // The desired wavelet is at the data's interval already: untouched.
  EXPECT_EQ(Shaping.DesiredWaveletSamples, (std::vector<double>{0, 1, 3, 5}));
  EXPECT_EQ(Shaping.DesiredWaveletLength, 3);
  // The input wavelet of 1.0 becomes four samples of 0.5.
  ASSERT_EQ(Shaping.InputWaveletLength, 4);
  // At half the interval 2 and 4 get the mean 3 between them. The last sample lies half an
  // interval behind the 4 and runs out towards zero, which gives 2.
  EXPECT_EQ(Shaping.InputWaveletSamples, (std::vector<double>{0, 2, 3, 4, 2}));
  EXPECT_FLOAT_EQ(SequenceExecutor.InputWaveletInterval, 0.5f);

  // Together with the 8 samples of the line this comes to exactly kMaxSamples, and that is refused
  // already. The vector is one longer for the unused element 0.
  Shaping.DesiredWaveletLength = kMaxSamples - 8;
  Shaping.DesiredWaveletSamples.assign(kMaxSamples - 7, 1.0);
  PrepareSequenceStep(1, {}, stop, endRun);
  EXPECT_TRUE(stop && endRun);
  EXPECT_EQ(Dialogs::LastText(), "max. number of 65000 reached - please reduce sample number");
}

TEST(SequenceExclusion, StepsThatCannotBePartOfAFlow) {
  struct Case {
    const char* name;
    bool inSequence;
    bool excluded;
  };
  // "merge files" is excluded even outside a flow, "replace" only within one. The spelling with a
  // capital M is not excluded, so the comparison minds upper and lower case.
  for (const Case& c :
       {Case{"merge files", false, true}, Case{"Yo-Yo section", true, true}, Case{"replace", true, true},
        Case{"replace", false, false}, Case{"suppress multiples", true, true},
        Case{"Merge files", false, false}, Case{"bandpassbutterworth", true, false}}) {
    // Starts with the opposite of the expected result, so a call that leaves the flag alone fails.
    bool excluded = !c.excluded;
    IsStepExcludedFromSequence(c.name, excluded, c.inSequence);
    EXPECT_EQ(excluded, c.excluded) << c.name << " in sequence " << c.inSequence;
  }
}

TEST_F(SequenceExecutorTest, AFailedCommitOfTheFinalOutputKeepsTheEarlierResultWhole) {
  using platform::faults::TFileOp;
  const std::string dataMessage = "error during writing data " + Proc("LINE1.04T");
  // Each case names the file operation that fails and the message it must lead to. The sync fails
  // first on the parameter file, hence the other text.
  const std::pair<TFileOp, std::string> cases[] = {
      {TFileOp::Sync, "error during writing parameterfile " + Proc("LINE1.04R")}, // its scratch
      {TFileOp::Link, dataMessage},
      {TFileOp::Rename, dataMessage},
  };
  for (const auto& [op, message] : cases) {
    SCOPED_TRACE(static_cast<int>(op));
    Dialogs::Reset();
    MakeLine();
    testsupport::WriteAllBytes(Proc("LINE1.04T"), {1, 2, 3});
    testsupport::WriteAllBytes(Proc("LINE1.04R"), {4, 5});
    SetFlow({Bandpass(), Bandpass()});
    stop = false;
    // Only the final output's commit fails, not those of the intermediates.
    const std::string finalNames = Proc("LINE1.04");
    bool fired = false;
    // Returning true makes the operation fail. op is captured by an initialiser because a
    // structured binding cannot be captured directly before C++20.
    platform::faults::SetFaultHook([&, op = op](TFileOp o, const std::string& path) {
      // Fails once only, and only for paths that begin with the final name, which takes in scratch
      // files named after it.
      if (fired || o != op || path.rfind(finalNames, 0) != 0) return false;
      return fired = true;
    });
    Run(4);
    // Removed before the checks, so that they work on an undisturbed file system.
    platform::faults::SetFaultHook({});
    // Without this the case could pass although the operation was never reached.
    EXPECT_TRUE(fired);
    EXPECT_TRUE(stop);
    EXPECT_EQ(Dialogs::LastText(), message);
    EXPECT_EQ(testsupport::ReadAllBytes(Proc("LINE1.04T")), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(testsupport::ReadAllBytes(Proc("LINE1.04R")), (std::vector<unsigned char>{4, 5}));
    // Just the two earlier files are left in the folder: no scratch file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(ProcFolder()), fs::directory_iterator()), 2);
    EXPECT_TRUE(ProjectRootFiles().empty());
  }
}

TEST_F(SequenceExecutorTest, MigrationsAndTheDepthConversionRunInAFlow) {
  MakeLine(12, 64);
  TProcessingStepRecord stack = Step("diffraction stack", 0, 3, 100);
  stack.FilterValues[3] = 5;
  TProcessingStepRecord depth = Step("timedepth conversion", 0);
  depth.Options[2] = 1;
  depth.FilterValues[2] = 100;
  // The conversion reads what the diffraction stack has written, so this also shows that a
  // migrated section is fit as input for the next step.
  SetFlow({stack, depth});
  Run(4);
  ASSERT_FALSE(stop);
  const std::vector<traceedittest::TTraceCopy> out = traceedittest::ReadProfile(Proc("LINE1.04T"));
  EXPECT_EQ(out.size(), 12u);
  // After the conversion the vertical axis is a depth, so it has the same unit as the distance
  // along the line.
  EXPECT_EQ(Header.TimeDimension, Header.DistanceDimension);
  EXPECT_EQ(HistoryOf(Header).back(), "timedepth conversion");
}

TEST_F(SequenceExecutorTest, ATwoDVelocityStepMakesTheVelocityFileFromItsModelList) {
  MakeLine(12, 64);
  testsupport::WriteText(RawFolder() + "/C.VEL", "c\nl\n0 0\n0 100\n1000 100\n");
  // The list holds the number of models and then their file names, here a single one.
  testsupport::WriteText(RawFolder() + "/M.2DM", "   1\nC.VEL\n");
  TProcessingStepRecord migration = Step("Kirchhoff 2D-veloc", 0, 3);
  migration.FilterValues[3] = 5;
  SetFlow({migration});
  // Step files are kept beside the flow and not in its records, so SetFlow does not set them.
  StepGlobals.SequenceStepFiles[0] = RawFolder() + "/M.2DM";
  Run(4);
  ASSERT_FALSE(stop) << Dialogs::LastText();
  // The velocity file is written to the raw data folder with one velocity trace for each of the
  // line's 12 traces.
  EXPECT_EQ(traceedittest::ReadProfile(RawFolder() + "/VELOC0001.DAT").size(), 12u);
  EXPECT_EQ(traceedittest::ReadProfile(Proc("LINE1.04T")).size(), 12u);
  EXPECT_EQ(HistoryOf(Header).back(), "Kirchhoff 2D-veloc");
}

TEST_F(SequenceExecutorTest, AnFdMigrationTakesItsVelocityProfileResampledOntoTheLine) {
  MakeLine(12, 64);
  // The raster is much coarser than the line, 3 traces against 12 and 16 samples against 64, so it
  // can serve only after resampling. Its constant value makes the result independent of the
  // interpolation.
  const std::string raster = traceedittest::WriteProfile(
      RawFolder(), "VEL.DAT",
      {.Samples = 16, .Traces = 3, .TraceIncrement = 3.0f, .TimeIncrement = 4.0f, .Sample = [](int, int) {
         return 100.0f;
       }});
  // The raster is not the line to be processed, so the input is made current before the run.
  traceedittest::LoadInput(input);
  TProcessingStepRecord fd = Step("FD-migration", 0, 50);
  // With 2 here the velocities come from a profile; left at 0, as in the test of failing steps,
  // the same migration looks for a model list.
  fd.Options[1] = 2;
  SetFlow({fd});
  StepGlobals.SequenceStepFiles[0] = raster;
  Run(4);
  ASSERT_FALSE(stop) << Dialogs::LastText();
  const std::vector<traceedittest::TTraceCopy> velocities =
      traceedittest::ReadProfile(RawFolder() + "/VELOC0001.DAT");
  ASSERT_EQ(velocities.size(), 12u);
  EXPECT_NEAR(velocities[5].Samples[30], 0.1f, 1e-6); // 100 m/s in m/ms
  EXPECT_EQ(traceedittest::ReadProfile(Proc("LINE1.04T")).size(), 12u);
  EXPECT_EQ(HistoryOf(Header).back(), "FD-migration");
}

TEST_F(SequenceExecutorTest, ACancelWhileTheVelocityFileIsMadeStopsTheStepWithoutOutput) {
  MakeLine(60, 32);
  testsupport::WriteText(RawFolder() + "/C.VEL", "c\nl\n0 0\n0 100\n1000 100\n");
  testsupport::WriteText(RawFolder() + "/M.2DM", "   1\nC.VEL\n");
  TProcessingStepRecord migration = Step("Kirchhoff 2D-veloc", 0, 3);
  migration.FilterValues[3] = 5;
  SetFlow({migration});
  StepGlobals.SequenceStepFiles[0] = RawFolder() + "/M.2DM";
  // Sets the flag itself at the first chance, which comes while the velocity file is still being
  // made, before the migration has started.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  Run(4);
  ProcessingStatus.OnProcessMessages = nullptr;
  // Unlike a cancel within a step, one during the preparation does set the stop flag.
  EXPECT_TRUE(stop);
  EXPECT_FALSE(fs::exists(Proc("LINE1.04T")));
}
