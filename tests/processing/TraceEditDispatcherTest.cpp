#include "TraceEditFixture.h"

#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "processing/OutputNaming.h"
#include "processing/OutputTraceHeader.h"
#include "processing/RoutineTable.h"
#include "processing/DispersionCurves.h"
#include "processing/TraceEditDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace traceedittest;

namespace {

class TraceEditRun : public TraceEditProject {};

TEST_F(TraceEditRun, WritesTheLabelledOutputWithTheStepInItsHistory) {
  MakeInput();
  StepGlobals.ProcessingLabel = 3;
  SetStep("set to zero");
  // Options and filter values have to follow SetStep, which starts from fresh step globals; only
  // the label may be set before it.
  StepGlobals.StepOption4 = 7;
  StepGlobals.StepFilterValue2 = 2.5f;
  StepGlobals.StepFilterValueShown = {false, true, false, false};
  SetEditValues({{2, 3}});
  const auto traces = RunAndRead();

  // Label 3 becomes the two digits of both extensions: 03T for the traces and 03R for the
  // parameter file.
  EXPECT_EQ(platform::ExtractFileName(TraceIo.OutputDataFileName), "LINE1.03T");
  EXPECT_EQ(platform::ExtractFileName(Header.OutputParameterFileName), "LINE1.03R");
  const auto files = ProcFiles();
  EXPECT_EQ(files.size(), 2u) << "no scratch file is left behind";
  ASSERT_EQ(traces.size(), 10u);
  EXPECT_EQ(Header.TraceCount, 10);
  // RunAndRead has loaded the output's parameter file into Header, so the flow checked here is the
  // one stored on disk, not a leftover in memory.
  EXPECT_EQ(CountProcessingFlowSteps(Header.ProcessingFlow), 1);
  const TProcessingStepRecord& step = Header.ProcessingFlow[0];
  EXPECT_EQ(StepRecordName(step), "set to zero");
  // Copies: the record is packed.
  EXPECT_EQ(static_cast<int>(step.DialogCode), 10);
  // The record's arrays count from 0 while the step globals count from 1: StepOption4 lands in
  // Options[3] and StepFilterValue2 in FilterValues[1].
  EXPECT_EQ(static_cast<int>(step.Options[3]), 7);
  EXPECT_EQ(static_cast<float>(step.FilterValues[1]), 2.5f);
  EXPECT_EQ(static_cast<int>(step.FilterValueShown[1]), 1);
  EXPECT_EQ(static_cast<int>(step.Options[8]), 0);
  // The status memo carries the heading of the run.
  EXPECT_EQ(ProcessingStatus.Memo1.Strings(0), "data-processing: set to zero");
}

TEST_F(TraceEditRun, LeavesTheHeaderGlobalsOnTheInputAndNamesTheScratchParameterFile) {
  MakeInput({.Traces = 10});
  SetStep("fix profile length");
  // With the default trace increment of 0.5, a length of 1.5 holds traces at 0, 0.5, 1.0 and 1.5.
  StepGlobals.StepFilterValue1 = 1.5f; // 4 traces
  const TRunResult r = Run();
  EXPECT_TRUE(r.Found);
  // Run does not read the output back, so Header must still describe the 10 input traces here. The
  // ReadProfile call below then moves it to the output with its 4 traces.
  EXPECT_EQ(Header.TraceCount, 10);
  EXPECT_EQ(platform::ExtractFileName(Header.ParameterFileName), "PROCESS.PAR");
  ReadProfile(TraceIo.OutputDataFileName);
  EXPECT_EQ(Header.TraceCount, 4);
}

// A name of the other dispatcher (also a named filter that shares its name
// with a dialog step) and an empty name are left to the other dispatcher
// without an output.
TEST_F(TraceEditRun, UnknownStepsLeaveNoOutputAndNoMessage) {
  for (const char* name : {"bandpassbutterworth", "remove jitter", ""}) {
    platform::Dialogs::Reset();
    MakeInput();
    SetStep(name);
    ProcessingStatus.Memo1.Clear();
    // Run asks for the status to be cleared by default, so this line survives only if the name is
    // turned down before the memo is touched.
    ProcessingStatus.Memo1.Add("kept");
    const TRunResult r = Run();
    EXPECT_FALSE(r.Found) << name;
    EXPECT_FALSE(r.Abort) << name;
    EXPECT_TRUE(ProcFiles().empty()) << name;
    EXPECT_TRUE(platform::Dialogs::Shown().empty()) << name;
    EXPECT_EQ(ProcessingStatus.Memo1.Strings(0), "kept") << name;
    EXPECT_FALSE(IsTraceEditStepKnown(name)) << name;
  }
  EXPECT_TRUE(IsTraceEditStepKnown("remove"));
}

// A step of this dispatcher whose routine is not part of the program says
// so and stops the run: a flow must not report it as an unknown name.
TEST_F(TraceEditRun, AStepWithoutItsRoutineIsNotAvailable) {
  // Every step has its routine now: one is taken out for the run.
  const TTwoDRoutine kept = *FindTwoDRoutine("Correct3DTopography");
  UnregisterTwoDRoutine("Correct3DTopography");
  for (const char* name : {"correct 3Dtopography"}) {
    platform::Dialogs::Reset();
    MakeInput();
    SetStep(name);
    const TRunResult r = Run();
    EXPECT_TRUE(r.Found) << name;
    EXPECT_TRUE(r.Abort) << name;
    EXPECT_TRUE(ProcFiles().empty()) << name;
    EXPECT_EQ(platform::Dialogs::LastText(), std::string("processing step ") + name + " not available");
  }
  // The table outlives the test and TraceEditRun does not save it as WholeFileSteps does, so the
  // routine has to be put back by hand.
  RegisterTwoDRoutine("Correct3DTopography", kept);
}

TEST_F(TraceEditRun, RefusesToWriteOverItsInput) {
  // The input is placed in the output folder under exactly the name that label 3 gives to an
  // output of LINE1, so input and output coincide.
  const std::string input = WriteProfile(ProcFolder(), "LINE1.03T", {});
  LoadInput(input);
  const auto before = testsupport::ReadAllBytes(input);
  StepGlobals.ProcessingLabel = 3;
  SetStep("remove");
  SetEditValues({{1, 1}});
  const TRunResult r = Run();
  EXPECT_TRUE(r.Found);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(), kInputEqualsOutputMessage);
  EXPECT_EQ(testsupport::ReadAllBytes(input), before);
  // The two files are the input and its own parameter file; a third would be an output or a
  // scratch file.
  EXPECT_EQ(ProcFiles().size(), 2u);
}

TEST_F(TraceEditRun, CancelBetweenTracesKeepsTheTracesWrittenAndRecordsTheStep) {
  MakeInput({.Traces = 240});
  SetStep("reverse polarity");
  SetEditValues({{1, 240}});
  int reports = 0;
  ProcessingStatus.OnProcessMessages = [&] {
    if (++reports == 2) ProcessingStatus.CancelButtonClick(); // while trace 100 is reported
  };
  // The image only serves to count redraws: OnChange fires when the run draws into it, so at least
  // two reports must have reached it.
  TTraceImage image;
  image.SetSize(40, 30);
  int drawn = 0;
  image.OnChange = [&] { ++drawn; };
  const TRunResult r = Run(true, true, &image);
  EXPECT_GE(drawn, 2) << "the running input trace is drawn at every report";
  EXPECT_TRUE(r.Found);
  // A cancel is not a failure: Abort stays false and CancelRequested carries the news, unlike the
  // runs with a broken input, which set Abort.
  EXPECT_FALSE(r.Abort);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(ProcessingStatus.Memo1.Strings(ProcessingStatus.StatusMemoLine), "process trace no: 100 of 240");
  EXPECT_EQ(ProcessingStatus.Memo1.Strings(2), "output file: " + TraceIo.OutputDataFileName)
      << "the counter line does not replace the heading";
  const auto traces = ReadProfile(TraceIo.OutputDataFileName);
  // The trace being reported when the cancel arrives is still written, so the output ends with
  // trace 100 and its header must agree with that count.
  ASSERT_EQ(traces.size(), 100u);
  // Samples are indexed from 1. Sample 1 of trace 100 starts as 100 * 100 + 1 = 10001 and comes
  // out with its sign reversed.
  EXPECT_EQ(traces[99].Samples[1], -10001.0f);
  EXPECT_EQ(CountProcessingFlowSteps(Header.ProcessingFlow), 1);
}

// The same step rerun under the label of its complete result and cancelled
// on its way: the result stays byte for byte and the message says so.
TEST_F(TraceEditRun, ACancelledRerunKeepsTheCompleteEarlierOutputOfItsLabel) {
  MakeInput({.Traces = 240});
  SetStep("reverse polarity");
  SetEditValues({{1, 240}});
  ASSERT_FALSE(Run().Abort);
  const std::string data = TraceIo.OutputDataFileName;
  ASSERT_EQ(ReadProfile(data).size(), 240u);
  // Both files are kept as bytes, since a rerun that touched only the parameter file would leave a
  // pair that no longer matches.
  const auto whole = testsupport::ReadAllBytes(data);
  const auto wholeHeader = testsupport::ReadAllBytes(ParameterFileNameOf(data));

  platform::Dialogs::Reset();
  SetStep("reverse polarity");
  SetEditValues({{1, 240}});
  int reports = 0;
  ProcessingStatus.OnProcessMessages = [&] {
    if (++reports == 2) ProcessingStatus.CancelButtonClick();
  };
  Run();
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(testsupport::ReadAllBytes(data) == whole);
  EXPECT_TRUE(testsupport::ReadAllBytes(ParameterFileNameOf(data)) == wholeHeader);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "processing cancelled after 100 of 240 traces: " + data + " keeps its earlier complete result");
  EXPECT_EQ(ProcFiles().size(), 2u);
}

TEST_F(TraceEditRun, ACallFromASequenceKeepsTheMemoAndItsNames) {
  MakeInput();
  const std::string out = platform::JoinPath(ProcFolder(), "SEQ.07T");
  // The caller supplies both output names because Run gets false for makeOutputName; the
  // dispatcher must use them unchanged.
  TraceIo.OutputDataFileName = out;
  Header.OutputParameterFileName = ParameterFileNameOf(out);
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add("sequence line");
  ProcessingStatus.StatusMemoLine = 1;
  SetStep("duplicate");
  SetEditValues({{1, 1}});
  const TRunResult r = Run(false, false);
  EXPECT_TRUE(r.Found);
  EXPECT_EQ(TraceIo.OutputDataFileName, out);
  EXPECT_EQ(ProcessingStatus.Memo1.Strings(0), "sequence line");
  EXPECT_EQ(ProcessingStatus.Memo1.Strings(1), "data-processing: duplicate");
  // Duplicating trace 1 adds one trace to the 10 of the input.
  EXPECT_EQ(ReadProfile(out).size(), 11u);
}

// Backward, overlapping, nested and unsorted ranges become one sorted table.
TEST_F(TraceEditRun, BuildsTheRangeTableSortedAndMerged) {
  MakeInput({.Traces = 12});
  SetStep("set to zero");
  // {8, 6} is turned round to 6..8 and swallows {7, 7}; {2, 3} and {3, 4} share trace 3 and become
  // 2..4. {11, 11} and {12, 12} merely touch, so they stay two ranges, which makes four in all.
  SetEditValues({{8, 6}, {2, 3}, {3, 4}, {11, 11}, {7, 7}, {12, 12}});
  const auto traces = RunAndRead();
  const TEditValueTable& t = EditValueTable;
  ASSERT_EQ(t.EditRangeCount, 4);
  const std::vector<std::pair<int, int>> expected = {{2, 4}, {6, 8}, {11, 11}, {12, 12}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    // Row 0 of the table holds the first trace of a range and row 2 the last.
    EXPECT_EQ(t.EditCurveTraceIndex[0][k], expected[k].first) << k;
    EXPECT_EQ(t.EditCurveTraceIndex[2][k], expected[k].second) << k;
  }
  ASSERT_EQ(traces.size(), 12u);
  std::vector<int> zeroed;
  // Default samples are t * 100 + i and so never 0, which makes a zero first sample a sure mark of
  // an edited trace.
  for (std::size_t i = 0; i < traces.size(); ++i)
    if (traces[i].Samples[1] == 0) zeroed.push_back(static_cast<int>(i) + 1);
  EXPECT_EQ(zeroed, (std::vector<int>{2, 3, 4, 6, 7, 8, 11, 12}));
}

TEST_F(TraceEditRun, AnEmptyEditTableCopiesTheProfile) {
  for (const char* name : {"remove", "extract", "set to zero", "interpolate", "duplicate", "move"}) {
    MakeInput({.Traces = 5});
    SetStep(name);
    EditValueTable = TEditValueTable{};
    const auto traces = RunAndRead();
    EXPECT_EQ(InputTraces(traces), (std::vector<int>{1, 2, 3, 4, 5})) << name;
    // Sample 6 of trace 5 is 5 * 100 + 6 = 506, so the last sample of the last trace has come
    // through as well.
    EXPECT_EQ(traces[4].Samples[6], 506.0f) << name;
  }
}

TEST_F(TraceEditRun, ATruncatedInputIsReportedAndLeavesNoOutput) {
  const std::string input = MakeInput({.Traces = 6});
  // Three whole records and 10 bytes of the next remain, so trace 4 is the first that cannot be
  // read. The record length is asked for after MakeInput, when the header globals describe this
  // profile.
  std::filesystem::resize_file(input, 3 * static_cast<std::uintmax_t>(TraceRecordLength()) + 10);
  SetStep("reverse polarity");
  SetEditValues({{1, 6}});
  const TRunResult r = Run();
  EXPECT_TRUE(r.Abort);
  EXPECT_NE(platform::Dialogs::LastText().find("trace 4 missing or incomplete"), std::string::npos);
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(TraceEditRun, AnUnopenableInputIsReported) {
  MakeInput();
  // Only the data file name is changed. The header is already loaded, so the run gets as far as
  // opening the data and fails there.
  Header.DataFileNames[1] = platform::JoinPath(RawFolder(), "GONE.DAT");
  SetStep("remove");
  const TRunResult r = Run();
  EXPECT_TRUE(r.Abort);
  // The message names the system's reason.
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during reading file " + Header.DataFileNames[1] + " (No such file or directory)");
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(TraceEditRun, AFailedRunKeepsAnEarlierOutputOfTheSameName) {
  MakeInput({.Traces = 3});
  SetStep("duplicate");
  SetEditValues({{1, 1}});
  RunAndRead();
  const std::string out = TraceIo.OutputDataFileName;
  const auto before = testsupport::ReadAllBytes(out);
  const std::string input = MakeInput({.Traces = 3});
  // Ten bytes are less than one trace record, so the second run fails at its first trace while the
  // output of the first run already exists.
  std::filesystem::resize_file(input, 10);
  Run();
  EXPECT_EQ(testsupport::ReadAllBytes(out), before);
  EXPECT_EQ(ProcFiles().size(), 2u);
}

// ------------------------------------------------------- whole-profile steps

// The tests put stand-ins into the routine table; the real routines are
// back for every later test.
class WholeFileSteps : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    // The whole map is copied, so restoring it undoes replaced, added and removed entries alike,
    // even when a test leaves early through a failed ASSERT.
    savedRoutines_ = TwoDRoutineTable().Routines;
  }
  void TearDown() override {
    TwoDRoutineTable().Routines = savedRoutines_;
    TraceEditProject::TearDown();
  }

private:
  std::map<std::string, TTwoDRoutine> savedRoutines_;
};

TEST_F(WholeFileSteps, HandOverToTheirRoutineWithTheStepAndRestoreTheHeader) {
  MakeInput();
  std::vector<std::string> calls;
  RegisterTwoDRoutine("FkSpectrum", [&](TTwoDStepArgs& a) {
    calls.push_back(a.StepName + " " + std::to_string(a.Option2) + " " + std::to_string(a.FilterValue3));
    EXPECT_NE(a.WorkTrace, nullptr);
    EXPECT_EQ(a.Memo.Strings(0), "data-processing: fk spectrum");
    // The change is deliberate: the input has 6 samples per trace, and the check after the run
    // expects 6 again, so the dispatcher has to put the header back.
    Header.SamplesPerTrace = 999; // a routine works on the globals
  });
  SetStep("fk spectrum");
  StepGlobals.StepOption2 = 4;
  StepGlobals.StepFilterValue3 = 0.5f;
  const TRunResult r = Run();
  EXPECT_TRUE(r.Found);
  ASSERT_EQ(calls.size(), 1u);
  // std::to_string prints a float with six decimals, hence 0.500000.
  EXPECT_EQ(calls[0], "fk spectrum 4 0.500000");
  EXPECT_EQ(Header.SamplesPerTrace, 6);
  EXPECT_TRUE(ProcFiles().empty()) << "the routine writes the output itself";
}

TEST_F(WholeFileSteps, TakeTheDialogChoicesTheyNeed) {
  MakeInput();
  float combine = -1;
  RegisterTwoDRoutine("CombineFilesForCmp", [&](TTwoDStepArgs& a) { combine = a.FilterValue1; });
  // The button choice lives outside the step globals, so SetStep does not reset it; the routine
  // must receive it as its first filter value.
  TraceEditDialogControls.CMPCombineButtonBox = 2;
  SetStep("combine files f.CMP");
  Run();
  EXPECT_EQ(combine, 2.0f);

  bool phaseShift = false, fk = false;
  RegisterTwoDRoutine("DispersionCurvePhaseShift", [&](TTwoDStepArgs&) { phaseShift = true; });
  RegisterTwoDRoutine("DispersionCurveFk", [&](TTwoDStepArgs&) { fk = true; });
  SetStep("dispersion curve");
  StepGlobals.StepOption5 = 0;
  EXPECT_TRUE(Run().Found);
  EXPECT_TRUE(fk && !phaseShift) << "option 5 = 0 asks for the fk routine";
  fk = false;
  StepGlobals.StepOption5 = 1;
  EXPECT_TRUE(Run().Found);
  EXPECT_TRUE(phaseShift && !fk);
  AddDispersionCurveRoutines(TwoDRoutineTable());
}

TEST_F(WholeFileSteps, SplittingMayWriteBesideItsInput) {
  // This is the same clash of names that makes the remove step cancel. Splitting must be let
  // through, so CancelRequested is expected to stay false.
  LoadInput(WriteProfile(ProcFolder(), "LINE1.03T", {}));
  StepGlobals.ProcessingLabel = 3;
  bool called = false;
  RegisterTwoDRoutine("SplitDataFile", [&](TTwoDStepArgs& a) {
    called = true;
    EXPECT_EQ(a.WorkTrace, nullptr);
    EXPECT_EQ(a.Memo.Count(), 0) << "the memo is cleared for it";
  });
  SetStep("split file");
  const TRunResult r = Run();
  UnregisterTwoDRoutine("SplitDataFile");
  EXPECT_TRUE(r.Found);
  EXPECT_TRUE(called);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
}

TEST_F(WholeFileSteps, TopographyCorrectionNeedsATopographyFile) {
  MakeInput();
  bool called = false;
  RegisterTwoDRoutine("Correct3DTopography", [&](TTwoDStepArgs&) { called = true; });
  SetStep("correct 3Dtopography");
  Run();
  EXPECT_FALSE(called);
  EXPECT_EQ(platform::Dialogs::LastText(), "no topography file loaded");
  // Option 2 set to 1 gets past the topography file check, so the same step now reaches its
  // routine without a file being loaded.
  StepGlobals.StepOption2 = 1;
  Run();
  EXPECT_TRUE(called);
}

// ------------------------------------------------------------ edit values

TEST(EditValueOrdering, SortLeavesEntriesWithoutTraceInPlace) {
  SetEditValues({{7, 70}, {0, 1}, {3, 30}, {-2, 2}, {5, 50}});
  SortEditValues();
  const auto& t = EditValueTable;
  // Only positions 0, 2 and 4 hold positive trace numbers; 7, 3, 5 become 3, 5, 7 there, while 0
  // and -2 keep positions 1 and 3. Times travel with their traces.
  EXPECT_EQ(std::vector<int>(t.EditValueTraceNumbers.begin(), t.EditValueTraceNumbers.begin() + 5),
            (std::vector<int>{3, 0, 5, -2, 7}));
  EXPECT_EQ(t.EditValueTimes[0], 30.0f);
  EXPECT_EQ(t.EditValueTimes[4], 70.0f);
  float lo = 0, hi = 0;
  GetEditValueRange(lo, hi);
  // The lowest value, 1, belongs to the entry with trace 0, so entries without a trace count
  // towards the range.
  EXPECT_EQ(lo, 1.0f);
  EXPECT_EQ(hi, 70.0f);
  EditValueTable = TEditValueTable{};
  GetEditValueRange(lo, hi);
  // An empty table gives a low bound above the high bound, which a caller can tell from a real
  // range.
  EXPECT_EQ(lo, 1e20f);
  EXPECT_EQ(hi, -1e20f);
}

TEST(EditValueOrdering, DuplicatesAreRemovedOrSeparated) {
  SetEditValues({{5, 1}, {5, 2}, {5, 3}, {0, 4}, {0, 5}, {6, 6}});
  RemoveDuplicateEditValues();
  const auto& t = EditValueTable;
  ASSERT_EQ(t.EditValueCount, 4);
  // The first entry for trace 5 stays and the two after it go. Entries with trace 0 are not
  // treated as duplicates, so both remain and the count falls from 6 to 4.
  EXPECT_EQ(std::vector<int>(t.EditValueTraceNumbers.begin(), t.EditValueTraceNumbers.begin() + 4),
            (std::vector<int>{5, 0, 0, 6}));
  EXPECT_EQ(t.EditValueTimes[3], 6.0f);
  // The slots freed at the end are set back to zero, so no old entries linger behind the count.
  EXPECT_EQ(t.EditValueTraceNumbers[4], 0);
  EXPECT_EQ(t.EditValueTimes[5], 0.0f);

  SetEditValues({{5, 1}, {5, 2}, {5, 3}});
  SeparateDuplicateEditTraces();
  // The second 5 moves up to 6 and the third stays 5. Trace 5 still occurs twice, but no two
  // neighbours are equal.
  EXPECT_EQ(std::vector<int>(t.EditValueTraceNumbers.begin(), t.EditValueTraceNumbers.begin() + 3),
            (std::vector<int>{5, 6, 5}));
  // These tests have no fixture to reset the globals, so the table is emptied by hand.
  EditValueTable = TEditValueTable{};
}

} // namespace

namespace {

// A run onto an existing output that fails while its files are put in place
// leaves the earlier output pair byte for byte.
TEST_F(TraceEditRun, AFailedCommitOfTheOutputKeepsTheEarlierPairWhole) {
  using platform::faults::TFileOp;
  // Each pair names a file operation and which call of it fails. With the second rename the first
  // has already gone through, so a half-finished exchange has to be undone.
  const std::pair<TFileOp, int> faults[] = {{TFileOp::Write, 1}, {TFileOp::Link, 1}, {TFileOp::Rename, 2}};
  MakeInput();
  StepGlobals.ProcessingLabel = 3;
  SetStep("set to zero");
  SetEditValues({{2, 3}});
  RunAndRead();
  const std::string data = TraceIo.OutputDataFileName, parameter = Header.OutputParameterFileName;
  const auto earlierData = testsupport::ReadAllBytes(data);
  const auto earlierParameter = testsupport::ReadAllBytes(parameter);
  for (const auto& [op, nth] : faults) {
    SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " " + std::to_string(nth));
    // The new input differs in trace count and edited range, so an output that was replaced by
    // mistake could not match the earlier bytes.
    MakeInput({.Traces = 14});
    StepGlobals.ProcessingLabel = 3;
    SetStep("set to zero");
    SetEditValues({{4, 5}});
    int count = 0;
    // The hook is set after the input is written, so only calls made by the run count. The
    // operation is compared first, so other operations do not advance the counter, and just the
    // nth call fails while later ones work again. The captures copy op and nth because structured
    // bindings cannot be captured directly before C++20.
    platform::faults::SetFaultHook(
        [&, op = op, nth = nth](TFileOp o, const std::string&) { return o == op && ++count == nth; });
    const TRunResult r = Run();
    // The hook refers to the local counter and would also act on later file work, so it is removed
    // straight after the run.
    platform::faults::SetFaultHook({});
    EXPECT_TRUE(r.Abort);
    EXPECT_FALSE(platform::Dialogs::LastText().empty());
    EXPECT_EQ(testsupport::ReadAllBytes(data), earlierData);
    EXPECT_EQ(testsupport::ReadAllBytes(parameter), earlierParameter);
    EXPECT_EQ(ProcFiles().size(), 2u);
  }
}

// A full disk in the middle of a run over an earlier output: the run fails
// with the write error, and the earlier 1000 traces and their header stay.
TEST_F(TraceEditRun, DiskFullDuringARunKeepsTheEarlierOutput) {
  using platform::faults::TFileOp;
  MakeInput({.Traces = 1000});
  StepGlobals.ProcessingLabel = 3;
  SetStep("reverse polarity");
  ASSERT_FALSE(Run().Abort);
  const std::string data = TraceIo.OutputDataFileName, parameter = Header.OutputParameterFileName;
  const auto earlierData = testsupport::ReadAllBytes(data);
  const auto earlierParameter = testsupport::ReadAllBytes(parameter);

  MakeInput({.Traces = 1200});
  StepGlobals.ProcessingLabel = 3;
  SetStep("reverse polarity");
  int writes = 0;
  // The first 535 data writes succeed and all later ones fail, as on a disk that stays full,
  // unlike the single failure in the commit test.
  platform::faults::SetFaultHook(
      [&](TFileOp op, const std::string&) { return op == TFileOp::DataWrite && ++writes > 535; });
  const TRunResult r = Run();
  platform::faults::SetFaultHook({});
  EXPECT_TRUE(r.Abort);
  EXPECT_FALSE(platform::Dialogs::LastText().empty());
  EXPECT_EQ(testsupport::ReadAllBytes(data), earlierData);
  EXPECT_EQ(testsupport::ReadAllBytes(parameter), earlierParameter);
  // Only the earlier data and parameter files may remain; the partly written new output has to be
  // gone.
  EXPECT_EQ(ProcFiles().size(), 2u);
}

} // namespace
