/*
 * Runs filter steps on small generated profiles in a temporary project and checks what a run
 * leaves behind: output pair, flags, messages and the shared header. A typical test calls
 * MakeProfile, which writes the input and loads its header into the globals, then SetStep, then
 * Run, and reads the result back from PROCDATA. Because Header, StepGlobals, ProcessingStatus and
 * the routine tables are global, the fixtures reset or restore them around a test, and later
 * changes must follow MakeProfile or they are lost. Further tests cover the dispatch table, the
 * external program rule, the trace preview and the output trace header.
 */
#include "FilterStepFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/FlowList.h"
#include "datafile/ProjectTree.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "processing/External64BitProgram.h"
#include "processing/ConstrainBorders.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/FdMigration.h"
#include "processing/KirchhoffMigration.h"
#include "processing/OutputTraceHeader.h"
#include "processing/RoutineTable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

using platform::Dialogs;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

using filtersteptest::TSampleFunction;

// Sample values that tell where they came from: trace 37, sample 1 gives 371. Samples above 10
// overlap with the next trace, as trace 1, sample 11 and trace 2, sample 1 are both 21.
float Ramp(int trace, int sample) { return static_cast<float>(trace * 10 + sample); }

// Tests replace or remove entries of the three routine tables, which outlive a single test. The
// fixture therefore holds copies of them, so a stub registered in one test cannot reach the next.
class FilterStepDispatcherTest : public filtersteptest::FilterStepProject {
protected:
  // The copies are taken before the test body runs, so they hold the tables as they were before
  // this test registered anything.
  void SetUp() override {
    FilterStepProject::SetUp();
    savedFilters = TraceFilterTable();
    savedRoutines = TwoDRoutineTable();
    savedLoopSteps = TraceLoopStepTable();
  }
  // Runs after a failed ASSERT too, so a test that returns early still gives the tables back.
  void TearDown() override {
    TraceFilterTable() = savedFilters;
    TwoDRoutineTable() = savedRoutines;
    TraceLoopStepTable() = savedLoopSteps;
    FilterStepProject::TearDown();
  }

  // Writes a profile with one earlier step in its history and loads its
  // header as a processing dialog does before it starts a step.
  std::string MakeProfile(const std::string& name, int traces, int samples, int format = 3,
                          TSampleFunction value = Ramp, int tracesInFile = -1) {
    // The name carries its subfolder, so a test can put its input in ROHDATA or, to provoke a
    // clash with the output, in PROCDATA.
    const std::string data = project + "/" + name;
    filtersteptest::TImportedProfile p;
    p.Traces = traces;
    p.Samples = samples;
    p.FormatCode = format;
    // A count below zero writes all the traces; a smaller count than traces gives a file shorter
    // than its header promises.
    p.TracesInFile = tracesInFile;
    p.Sample = value;
    // The distances follow the profile's default trace increment of 0.05, so trace 120 lies at
    // 6.0.
    p.Trace = [](int t, TTraceHeaderRecord& h) { h.Distance = t * 0.05; };
    filtersteptest::WriteImportedProfile(data, p);
    // Loading replaces the whole Header, so a test that wants other header values must set them
    // after this call.
    LoadInput(data);
    return data;
  }
  // Sets only the name and the label; filter values and options keep what an earlier step in the
  // same test gave them. The label becomes the two digits of the output's extension, so 2 gives
  // .02T and .02R.
  void SetStep(const std::string& name, int label) {
    StepGlobals.StepName = name;
    StepGlobals.ProcessingLabel = label;
  }
  // Runs the current step as the filter dialog's Start does.
  void Run(TTraceImage* out = nullptr, TTraceImage* in = nullptr) {
    // Both flags start at the value opposite to a good run, so a test that expects abort false and
    // found true proves that the run set them. CancelRequested is not reset here; a test that runs
    // twice and checks it must clear it itself.
    abort = true;
    found = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true,
                  FilterStepGlobals.OutputTraceOwnScale, nullptr, out, in);
  }
  std::vector<std::string> ProcdataFiles() const {
    std::vector<std::string> names;
    // The directory order is unspecified, so callers compare the count or a single name. The names
    // are collected first, which lets a caller delete the files while it walks the list.
    for (const auto& e : fs::directory_iterator(project + "/PROCDATA"))
      names.push_back(e.path().filename().string());
    return names;
  }

  TTraceFilterTable savedFilters;
  TTwoDRoutineTable savedRoutines;
  TTraceLoopStepTable savedLoopSteps;
};

TEST_F(FilterStepDispatcherTest, NamedStepWritesTheOutputProfileWithTheStepInItsHistory) {
  // With 120 traces the run passes the progress report at trace 100 but ends before the one at
  // 150, which fixes the memo and progress bar values checked below.
  const std::string input = MakeProfile("ROHDATA/line1.dat", 120, 20);
  // Kept now because the run leaves another parameter file name in Header.
  const std::string inputParameter = Header.ParameterFileName;
  SetStep("addition", 2);
  StepGlobals.StepFilterValue1 = 5;
  StepGlobals.StepOption2 = 7;
  StepGlobals.StepFilterValueShown = {true, false, false, false};
  TTraceImage in, out;
  in.SetSize(60, 40);
  out.SetSize(60, 40);
  Run(&out, &in);

  EXPECT_FALSE(abort);
  EXPECT_TRUE(found);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(Dialogs::Shown().empty());
  const std::string data = Procdata("LINE1.02T"), parameter = Procdata("LINE1.02R");
  ASSERT_TRUE(fs::exists(data));
  ASSERT_TRUE(fs::exists(parameter));
  // Each trace takes 4 bytes per sample plus a 158 byte header: 120 * (80 + 158) = 28560 bytes.
  EXPECT_EQ(fs::file_size(data), 120u * (4 * 20 + 158));
  const THeaderGlobals h = ReadOutputHeader(parameter);
  EXPECT_EQ(h.TraceCount, 120);
  EXPECT_EQ(h.SamplesPerTrace, 20);
  EXPECT_EQ(StepRecordName(h.ProcessingFlow[0]), "import");
  // Slot 0 holds the import, so the step just run is appended in slot 1.
  const TProcessingStepRecord& step = h.ProcessingFlow[1];
  EXPECT_EQ(StepRecordName(step), "addition");
  // Copies: the packed record's fields are not aligned.
  const float value1 = step.FilterValues[0];
  // The record's arrays count from 0 and the globals from 1: StepOption2 lands in Options[1]. The
  // ninth option was not set and must be stored as 0.
  const std::int16_t option2 = step.Options[1], option9 = step.Options[8];
  const std::uint8_t shown1 = step.FilterValueShown[0];
  EXPECT_EQ(value1, 5.0f);
  EXPECT_EQ(option2, 7);
  EXPECT_EQ(option9, 0);
  EXPECT_EQ(shown1, 1);
  EXPECT_EQ(CountProcessingFlowSteps(h.ProcessingFlow), 2);
  // The returned vector counts from 0, so [0] is sample 1: 371 + 5 = 376. The next check takes the
  // last sample of the last trace, 1220 + 5 = 1225.
  EXPECT_EQ(ReadOutputTrace(data, h, 37)[0], Ramp(37, 1) + 5);
  EXPECT_EQ(ReadOutputTrace(data, h, 120)[19], Ramp(120, 20) + 5);

  // The input is untouched and the globals describe it again.
  EXPECT_EQ(fs::file_size(input), 120u * (4 * 20 + 158));
  EXPECT_EQ(Header.TraceCount, 120);
  // The name in Header is upper case although the file on disk is line1.dat, so comparisons with
  // Header or messages need the upper case form.
  EXPECT_EQ(Header.DataFileNames[1], project + "/ROHDATA/LINE1.DAT");
  EXPECT_EQ(Header.ParameterFileName, project + "/PROCDATA/PROCESS.PAR");
  // After the run Header only names PROCESS.PAR; no such file is written.
  EXPECT_FALSE(fs::exists(project + "/PROCDATA/PROCESS.PAR"));
  EXPECT_NE(inputParameter, Header.ParameterFileName);

  const std::vector<std::string> memo = ProcessingStatus.Memo1.Lines();
  // Three heading lines and one progress line: the progress report replaces its line instead of
  // adding one for each report.
  ASSERT_EQ(memo.size(), 4u);
  EXPECT_EQ(memo[0], "data-processing: addition");
  EXPECT_EQ(memo[1], "input file: " + project + "/ROHDATA/LINE1.DAT");
  EXPECT_EQ(memo[2], "output file: " + data);
  EXPECT_EQ(memo[3], "process trace no: 100 of 120");
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Max(), 120);
  // The bar stays at the last report, trace 100, and is not moved on to 120 at the end.
  EXPECT_EQ(ProcessingStatus.ProgressBar1.Position(), 100);
  // Trace 100 was drawn into both images.
  EXPECT_NE(std::count(in.Pixels.begin(), in.Pixels.end(), kColorBlack), 0);
  EXPECT_NE(std::count(out.Pixels.begin(), out.Pixels.end(), kColorBlack), 0);
}

TEST_F(FilterStepDispatcherTest, CancelDuringTracesOneHundredToOneFortyNineIsNoticedAtTrace150) {
  MakeProfile("ROHDATA/line2.dat", 1000, 8);
  SetStep("square", 4);
  ProcessingStatus.CancelRequested = false;
  int pumps = 0;
  // Stands in for the message pump of the window system, which the loop calls at a progress
  // report. The reports come every 50 traces, so the third call is at trace 150.
  ProcessingStatus.OnProcessMessages = [&] {
    // The click waiting in the window system runs at the third report.
    if (++pumps == 3) ProcessingStatus.CancelButtonClick();
  };
  Run();
  EXPECT_EQ(pumps, 3);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  // A cancel is not an abort: the step was found and its shortened output is valid, so only
  // CancelRequested tells the two endings apart.
  EXPECT_FALSE(abort);
  EXPECT_TRUE(found);
  const std::string data = Procdata("LINE2.04T");
  // The 150 finished traces are kept: 150 * (32 + 158) = 28500 bytes, and the output header below
  // must give the same count or the file could not be read.
  EXPECT_EQ(fs::file_size(data), 150u * (4 * 8 + 158));
  const THeaderGlobals h = ReadOutputHeader(Procdata("LINE2.04R"));
  EXPECT_EQ(h.TraceCount, 150);
  EXPECT_EQ(StepRecordName(h.ProcessingFlow[1]), "square");
  EXPECT_EQ(ProcessingStatus.Memo1.Lines().back(), "process trace no: 150 of 1000");
  EXPECT_EQ(Header.TraceCount, 1000);
}

// A rerun under the label of a complete result, cancelled on its way, leaves
// that result byte for byte (a trace filter and a whole-profile routine, the
// Kirchhoff migration); the message says how far the run came and which
// file holds what. Without an earlier result the cancelled run's traces stay.
TEST_F(FilterStepDispatcherTest, ACancelledRerunKeepsTheCompleteEarlierOutputOfItsLabel) {
  struct TCase {
    const char* step;
    std::array<float, 4> values;
  };
  // The two steps write their output by different routes, a loop over traces and a whole-profile
  // routine, and both must keep the same promise.
  for (const TCase& c : {TCase{"square", {0, 0, 0, 0}}, TCase{"Kirchhoff migration", {5, 0.1f, 0, 0}}}) {
    SCOPED_TRACE(c.step);
    // Both cases write LINE9.03T. Without this the second case would find the first one's complete
    // output and its opening run would no longer be a run without an earlier result.
    for (const std::string& f : ProcdataFiles())
      fs::remove(Procdata(f));
    auto setUp = [&] {
      MakeProfile("ROHDATA/line9.dat", 400, 8);
      SetStep(c.step, 3);
      for (int k = 1; k <= 4; ++k)
        StepGlobals.StepFilterValue(k) = c.values[static_cast<std::size_t>(k - 1)];
      Dialogs::Reset();
      // A fresh channel drops the cancel flag and the message hook of the run before. A hook must
      // therefore be set after setUp, and a run without one goes to its end.
      ProcessingStatus = TProcessingStatusChannel{};
    };
    int pumps = 0;
    auto cancelAtSecondReport = [&] {
      // Fires on exactly the second report, so the counter must be back at 0 before the hook is
      // used for another run.
      if (++pumps == 2) ProcessingStatus.CancelButtonClick();
    };
    // The first run, cancelled: no earlier result, its traces stay.
    setUp();
    ProcessingStatus.OnProcessMessages = cancelAtSecondReport;
    Run();
    const std::string data = Procdata("LINE9.03T");
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    const std::string partial = Dialogs::LastText();
    // rfind with position 0 tests only whether the text starts with these words.
    EXPECT_EQ(partial.rfind("processing cancelled after ", 0), 0u) << partial;
    EXPECT_NE(partial.find(" of 400 traces: " + data + " holds the "), std::string::npos) << partial;
    // The two steps need not stop at the same trace, so the count is taken from the written header
    // and the message must name that same number.
    const std::int32_t kept = ReadOutputHeader(Procdata("LINE9.03R")).TraceCount;
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 400);
    EXPECT_NE(partial.find("after " + std::to_string(kept) + " of 400"), std::string::npos) << partial;

    // A whole run, then a rerun cancelled on its way.
    setUp();
    Run();
    // The rest of the case compares with this result, so it stops here if the uncancelled run
    // failed.
    ASSERT_FALSE(abort) << Dialogs::LastText();
    ASSERT_EQ(ReadOutputHeader(Procdata("LINE9.03R")).TraceCount, 400);
    const auto whole = testsupport::ReadAllBytes(data);
    const auto wholeHeader = testsupport::ReadAllBytes(Procdata("LINE9.03R"));
    setUp();
    pumps = 0;
    ProcessingStatus.OnProcessMessages = cancelAtSecondReport;
    Run();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two arrays of 400 * 190 =
    // 76000 bytes.
    EXPECT_TRUE(testsupport::ReadAllBytes(data) == whole);
    EXPECT_TRUE(testsupport::ReadAllBytes(Procdata("LINE9.03R")) == wholeHeader);
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    const std::string message = Dialogs::LastText();
    EXPECT_EQ(message.rfind("processing cancelled after ", 0), 0u) << message;
    EXPECT_NE(message.find(" of 400 traces: " + data + " keeps its earlier complete result"), std::string::npos)
        << message;
    // A count of 400 would mean that the run had finished before the cancel and that the test
    // proved nothing about an interrupted one.
    EXPECT_EQ(message.find("after 400 "), std::string::npos) << message;
    // No way back or scratch file stays beside the pair.
    EXPECT_EQ(ProcdataFiles().size(), 2u);
    EXPECT_EQ(Header.TraceCount, 400);
  }
}

// A read-only project: the step's message keeps its words and names the
// system's reason; nothing is written. (The tests run as root, whom no
// permission stops, so the open fails through the fault layer.)
TEST_F(FilterStepDispatcherTest, AnUnwritableProjectNamesTheSystemsReason) {
  struct TCase {
    const char* step;
    const char* message;
  };
  // The two routes open their output in different places and word the failure differently, so the
  // expected text belongs to the step.
  for (const TCase& c : {TCase{"Kirchhoff migration", "error during assigning outputfile "},
                         TCase{"addition", "error during opening output file "}}) {
    for (const auto& [error, reason] :
         {std::pair{EACCES, "Permission denied"}, std::pair{EROFS, "Read-only file system"}}) {
      SCOPED_TRACE(std::string(c.step) + ": " + reason);
      MakeProfile("ROHDATA/line8.dat", 20, 8);
      SetStep(c.step, 3);
      StepGlobals.StepFilterValue1 = 5;
      StepGlobals.StepFilterValue2 = 0.1f;
      Dialogs::Reset();
      // The empty name gives the folder with its closing slash, used below as the prefix of every
      // path in PROCDATA.
      const std::string procdata = Procdata("");
      // The hook gives the error number for an open, or 0 to let it pass. Error is copied under
      // its own name because C++17 does not let a lambda capture a structured binding directly.
      platform::faults::SetOpenFaultHook([&, error = error](const std::string& path, bool writing) {
        // Only opens for writing below PROCDATA fail; the input in ROHDATA must still open, or the
        // run would stop with a reading error instead.
        return writing && path.rfind(procdata, 0) == 0 ? error : 0;
      });
      Run();
      // Removed before the checks, since a failed ASSERT leaves the function at once and the hook
      // refers to local variables.
      platform::faults::SetOpenFaultHook({});
      ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
      EXPECT_EQ(Dialogs::LastText(), c.message + Procdata("LINE8.03T") + " (" + reason + ")");
      EXPECT_TRUE(ProcdataFiles().empty());
    }
  }
}

TEST_F(FilterStepDispatcherTest, ARunOnItsOwnOutputWithTheSameLabelIsRefusedAndWritesNothing) {
  // Extension 03t together with label 3 makes the output name LINE3.03T, which differs from the
  // input only in case and must still count as the same file.
  MakeProfile("PROCDATA/line3.03t", 10, 4);
  const auto before = testsupport::ReadAllBytes(Procdata("line3.03t"));
  const auto beforeHeader = testsupport::ReadAllBytes(Procdata("line3.03r"));
  SetStep("addition", 3);
  Run();
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "inputfile name = output file name - please change processing label");
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
  EXPECT_EQ(Dialogs::Shown()[0].Buttons, static_cast<unsigned>(platform::mbOK));
  // This refusal is reported through the cancel flag, so a caller that looks only at that flag
  // stops as well.
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(testsupport::ReadAllBytes(Procdata("line3.03t")), before);
  EXPECT_EQ(testsupport::ReadAllBytes(Procdata("line3.03r")), beforeHeader);
  // Still only the input pair: no second pair with upper case names has appeared beside it.
  EXPECT_EQ(ProcdataFiles().size(), 2u);
}

TEST_F(FilterStepDispatcherTest, AnUnknownStepNameLeavesNoOutputForTheOtherDispatcher) {
  MakeProfile("ROHDATA/line4.dat", 10, 4);
  SetStep("resort traces", 1);
  Run();
  // Found false without an abort, a cancel or a message is how the caller learns that the step
  // belongs elsewhere, so nothing may have been created by then.
  EXPECT_FALSE(found);
  EXPECT_FALSE(abort);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_TRUE(ProcdataFiles().empty());
  EXPECT_EQ(Header.TraceCount, 10);
}

TEST_F(FilterStepDispatcherTest, UnreadableOrCutShortInputsAbortWithoutOutput) {
  // The data file is missing.
  MakeProfile("ROHDATA/line5.dat", 10, 4);
  // Deleted after MakeProfile has loaded the header, so the run starts with a good header and
  // fails only when it opens the data.
  fs::remove(project + "/ROHDATA/line5.dat");
  SetStep("addition", 1);
  Run();
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::LastText(), "error during reading file " + project + "/ROHDATA/LINE5.DAT (No such file or directory)");
  EXPECT_TRUE(ProcdataFiles().empty());

  // The header promises 100 traces, the file holds 60; an older output of the
  // same label stays as it was.
  Dialogs::Reset();
  // Header and file disagree on purpose. Traces 1 to 60 are read without trouble and the failure
  // comes at trace 61, after the run has produced output.
  MakeProfile("ROHDATA/line6.dat", 100, 4, 3, Ramp, 60);
  testsupport::WriteText(Procdata("LINE6.01T"), "older output");
  Run();
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::LastText(), "error during reading datafile " + project +
                                     "/ROHDATA/LINE6.DAT - trace 61 missing or incomplete");
  // The list holds the older file alone, so neither a parameter file nor a scratch file remains
  // from the failed run.
  EXPECT_EQ(ProcdataFiles(), std::vector<std::string>{"LINE6.01T"});
  EXPECT_EQ(testsupport::ReadAllBytes(Procdata("LINE6.01T")).size(), std::string("older output").size());
}

TEST_F(FilterStepDispatcherTest, DispatchTableChoosesRoutinesByNameOptionAndValue) {
  struct Case {
    const char* name;
    std::int32_t option1;
    float value3;
    const char* routine;
    std::int32_t mode, sizeFactor;
  };
  // Option 1 chooses between the two averaging routines and value 3 between the two for expand:
  // 1.2 goes to the one in memory, 2 to CompressExpandTraces. Several names share
  // KirchhoffMigration and differ only in the mode.
  const Case cases[] = {
      {"subtracting average", 2, 0, "XyFilter2D", 0, 0},
      {"subtracting average", 1, 0, "RunningAverageFilter2D", 0, 0},
      {"expand", 0, 1.2f, "ExpandTracesInMemory", 0, 0},
      {"expand", 0, 2, "CompressExpandTraces", 0, 0},
      {"diffraction 2D-veloc", 0, 0, "KirchhoffMigration", 1, 0},
      {"topography migration", 0, 0, "KirchhoffMigration", 0, 0},
      {"FD-migration", 0, 0, "FdMigration", 1, 4},
      {"3D-diffraction stack", 0, 0, "Migration3D", 1, 4},
      {"fk migration (Stolt)", 0, 0, "StoltMigration", 0, 8},
      {"3D-semblance", 0, 0, "SemblanceSection", 0, 0},
  };
  for (const Case& c : cases) {
    // The lookup receives only the name and reads option and value from StepGlobals, so these must
    // be set before it.
    StepGlobals.StepOption1 = c.option1;
    StepGlobals.StepFilterValue3 = c.value3;
    const auto row = FindFilterDispatchRow(c.name);
    ASSERT_TRUE(row.has_value()) << c.name;
    EXPECT_EQ(row->Routine, c.routine) << c.name;
    EXPECT_EQ(row->Mode, c.mode) << c.name;
    EXPECT_EQ(row->SizeFactor, c.sizeFactor) << c.name;
  }
  // No row does not mean an unknown step: RunFilterStep carries out addition by another route. The
  // second name differs from a known one only in a capital M, so the lookup is case-sensitive.
  EXPECT_FALSE(FindFilterDispatchRow("addition").has_value());
  EXPECT_FALSE(FindFilterDispatchRow("Kirchhoff Migration").has_value());
}

TEST_F(FilterStepDispatcherTest, WholeProfileRoutineGetsTheStepAndRunsAfterTheHeading) {
  MakeProfile("ROHDATA/line7.dat", 10, 4);
  TTwoDStepArgs* seen = nullptr;
  int calls = 0;
  std::size_t memoLinesAtCall = 0;
  std::string name;
  std::int32_t mode = -1, option3 = 0;
  float value2 = 0;
  bool hadWork = false, hadImages = false;
  // Replaces the real migration with a recorder. It copies the fields during the call because the
  // arguments may not outlive it; the pointer kept in seen is only compared with null afterwards.
  RegisterTwoDRoutine("KirchhoffMigration", [&](TTwoDStepArgs& a) {
    ++calls;
    seen = &a;
    name = a.StepName;
    mode = a.Mode;
    option3 = a.Option3;
    value2 = a.FilterValue2;
    hadWork = a.WorkTrace != nullptr;
    hadImages = a.InputImage != nullptr && a.OutputImage != nullptr;
    memoLinesAtCall = a.Memo.Lines().size();
    // Set to show that Cancel is tied to the caller's flag and is not a private copy.
    a.Cancel = true;
  });
  SetStep("diffraction stack", 5);
  StepGlobals.StepOption3 = 9;
  StepGlobals.StepFilterValue2 = 0.1f;
  TTraceImage in, out;
  Run(&out, &in);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(name, "diffraction stack");
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(option3, 9);
  EXPECT_EQ(value2, 0.1f);
  EXPECT_TRUE(hadWork);
  EXPECT_TRUE(hadImages);
  // Step name, input file and output file are already in the memo when the routine starts, so it
  // may add its own lines below them.
  EXPECT_EQ(memoLinesAtCall, 3u);
  EXPECT_NE(seen, nullptr);
  // The routine's stop flag is the caller's.
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(TraceIo.OutputDataFileName, Procdata("LINE7.05T"));

  // A routine the program does not have is refused with a message.
  Dialogs::Reset();
  // Removes only the routine. The step name still has its row in the dispatch table, so the step
  // is known but cannot be carried out, which must abort with a message.
  UnregisterTwoDRoutine("ConstrainBorders");
  SetStep("constrain borders", 6);
  Run();
  // Put back before the checks, so the table is whole again whatever they find.
  AddConstrainBordersRoutines(TwoDRoutineTable());
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::LastText(), "processing step constrain borders not available");
  // The program's own routine again for the tests that follow.
  RegisterTwoDRoutine("KirchhoffMigration", KirchhoffMigration);
}

TEST_F(FilterStepDispatcherTest, ExternalProgramRuleAtItsSizeAndTraceLimits) {
  const std::string in = "/p/ROHDATA/A.DAT", out = "/p/PROCDATA/A.00T";
  struct Case {
    std::int32_t traces, samples, factor;
    bool traceLimit;
    std::string output;
    std::int32_t use64;
    bool external;
  };
  // The size is traces * samples * factor * 4 bytes, and the external program is used only above
  // 500000 KiB: 32000 * 1000 * 16 / 1024 is exactly 500000 and stays inside, 32001 traces give
  // 500015.6 and go out. The trace limit works alone: 32501 traces of 10 samples are only about
  // 10157 KiB. A space in the output path or a zero setting keeps the step inside at any size.
  const Case cases[] = {
      {32000, 1000, 4, false, out, 1, false}, // exactly 500000 KiB
      {32001, 1000, 4, false, out, 1, true},
      {16000, 1000, 8, false, out, 1, false},
      {16001, 1000, 8, false, out, 1, true},
      {32501, 10, 8, true, out, 1, true}, // Stolt: the trace count alone
      {32500, 10, 8, true, out, 1, false},
      {32501, 10, 8, false, out, 1, false},
      {32001, 1000, 4, false, "/p/my data/A.00T", 1, false},
      {32001, 1000, 4, false, out, 0, false},
  };
  for (const Case& c : cases) {
    Settings.Use64BitProcessing = c.use64;
    EXPECT_EQ(External64BitRuleApplies(c.traces, c.samples, c.factor, c.traceLimit, in, c.output), c.external)
        << c.traces << " x " << c.samples << " factor " << c.factor << " " << c.output;
  }
  // The second estimate is about 2.08e12 bytes, far beyond 32 bits, so the product must be formed
  // in a wider type before the division.
  EXPECT_DOUBLE_EQ(StepSizeKiB(32000, 1000, 4), 500000.0);
  // 64-bit size estimate.
  EXPECT_DOUBLE_EQ(StepSizeKiB(1000000, 65000, 8), 1000000.0 * 65000 * 32 / 1024);
}

// Runs the external road with a shell script as the program and a header that claims a large
// profile, so no large file is ever needed.
class ExternalProgramTest : public FilterStepDispatcherTest {
protected:
  // A stand-in for the 64-bit program: it writes its arguments and working
  // folder beside itself and ends with the exit code given.
  void WriteFakeProgram(int exitCode, bool executable = true) {
    // The script goes to the path where the dispatcher looks for the program. A test that does not
    // call this has no program at all.
    const std::string path = External64BitProgramPath();
    std::ofstream f(path);
    f << "#!/bin/sh\n"
      << "dir=$(dirname \"$0\")\n"
      << "printf '%s\\n' \"$@\" > \"$dir/args.txt\"\n"
      << "pwd > \"$dir/cwd.txt\"\n"
      << "exit " << exitCode << "\n";
    // Closed before the start: the text must be on disk, and Linux refuses to execute a file that
    // is still open for writing.
    f.close();
    // Replaces all permission bits. Without an execute bit even root cannot start the file, which
    // gives a program that is present but fails to start.
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  }
  // Gives an empty list if the file does not exist, so a program that never ran shows up as a
  // failed comparison.
  std::vector<std::string> RecordedLines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream f(Settings.ProgramDirectory + "/" + name);
    for (std::string line; std::getline(f, line);)
      lines.push_back(line);
    return lines;
  }
  // A large header for a profile that only the external program reads.
  void LargeMigration(const std::string& name) {
    // The files on disk hold 2 traces of 4 samples; only the header in memory is raised, to 32001
    // * 1000, just over the limit for factor 4. A routine run inside on this profile must be a
    // stub, since the data is not there.
    MakeProfile("ROHDATA/big.dat", 2, 4);
    Header.TraceCount = 32001;
    Header.SamplesPerTrace = 1000;
    SetStep(name, 8);
    StepGlobals.StepFilterValue1 = 0.1f;
    StepGlobals.StepFilterValue2 = -2.5f;
    // The values cover the number formats of the command line: a fraction, a negative, one small
    // enough for an exponent, and a whole number.
    StepGlobals.StepFilterValue3 = 1e-7f;
    StepGlobals.StepFilterValue4 = 3;
    for (int k = 1; k <= 8; ++k)
      StepGlobals.StepOption(k) = k * 11;
  }
};

TEST_F(ExternalProgramTest, LargeMigrationRunsTheProgramWithFifteenArguments) {
  WriteFakeProgram(0);
  LargeMigration("3D-Kirchh. migration");
  bool routineRan = false;
  // A stub that only notes a call, so the test can prove that the step did not run inside as well.
  RegisterTwoDRoutine("Migration3D", [&](TTwoDStepArgs&) { routineRan = true; });
  Run();
  EXPECT_FALSE(abort);
  EXPECT_FALSE(routineRan);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::vector<std::string> args = RecordedLines("args.txt");
  // The arguments are step name, input, output, four values and eight options, 15 in all. The step
  // name loses its space so that it stays one argument, and the floats are written in short form,
  // 0.1 and not 0.100000001.
  const std::vector<std::string> expected{"3D-Kirchh.migration",
                                          project + "/ROHDATA/BIG.DAT",
                                          Procdata("BIG.08T"),
                                          "0.1",
                                          "-2.5",
                                          "1E-7",
                                          "3",
                                          "11",
                                          "22",
                                          "33",
                                          "44",
                                          "55",
                                          "66",
                                          "77",
                                          "88"};
  EXPECT_EQ(args, expected);
  // The expected folder is resolved through canonical because the temporary folder may be reached
  // through a symbolic link.
  EXPECT_EQ(RecordedLines("cwd.txt"),
            std::vector<std::string>{fs::canonical(Settings.ProgramDirectory).string()});
  EXPECT_EQ(ProcessingStatus.Memo1.Lines().size(), 3u);
  // The dispatcher itself writes nothing on this road.
  EXPECT_TRUE(ProcdataFiles().empty());
}

TEST_F(ExternalProgramTest, FailedProgramReadsAsCancelAndAFailedStartAsAbort) {
  // An exit code other than 0 means that the program did start. The run reports this as a cancel,
  // with no message of its own.
  WriteFakeProgram(3);
  LargeMigration("FD-migration");
  Run();
  EXPECT_FALSE(abort);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(Dialogs::Shown().empty());

  // Present but not startable: the step has not run, which is no success.
  WriteFakeProgram(0, false);
  // Cleared by hand, since Run leaves this flag alone and the first run set it.
  ProcessingStatus.CancelRequested = false;
  Run();
  EXPECT_TRUE(abort);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  // Only the start of the message is compared, because the remaining arguments follow the step
  // name.
  EXPECT_EQ(Dialogs::LastText().rfind("ERROR exceuting " + External64BitProgramPath() + " FD-migration ", 0),
            0u)
      << Dialogs::LastText();
}

TEST_F(ExternalProgramTest, WithoutTheProgramTheStepRunsInsideAndTheStatusSaysSo) {
  // No script is written, so the rule asks for the external program and the dispatcher does not
  // find it.
  LargeMigration("FD-migration");
  std::int32_t mode = -1;
  RegisterTwoDRoutine("FdMigration", [&](TTwoDStepArgs& a) { mode = a.Mode; });
  Run();
  EXPECT_EQ(mode, 1);
  EXPECT_FALSE(abort);
  const std::vector<std::string> memo = ProcessingStatus.Memo1.Lines();
  ASSERT_EQ(memo.size(), 4u);
  // The notice takes the line after the three heading lines, so the user can see why a large step
  // runs inside.
  EXPECT_EQ(memo[3], kExternal64BitAbsentLine);
  EXPECT_EQ(ProcessingStatus.StatusMemoLine, 4);
  RegisterTwoDRoutine("FdMigration", FdMigration);
}

// A one-trace filter of a later unit, registered for a test only.
void CopyFilter(TTraceFilterCall& c) {
  for (std::int32_t i = 1; i <= c.N; ++i)
    c.Output[i] = c.Input[i];
  c.SpectrumOutput = true;
}

TEST_F(FilterStepDispatcherTest, SpectrumAndResamplingStepsGetTheirOutputGridBeforeTheLoop) {
  RegisterTraceFilter("trace-spectrum", {CopyFilter});
  RegisterTraceFilter("resampling", {CopyFilter});
  struct Case {
    const char* name;
    std::int32_t option1;
    float value1, value4;
    std::int32_t samples;
    float increment;
    const char* unit;
  };
  // Input is 512 samples at 0.1 ns. The spectrum step is 1000 / (1024 * 0.1) = 9.765625 MHz, so a
  // limit of 100 MHz leaves 10 samples. Resampling to 0.3 is a ratio of 3, which option 1 raises
  // to 4, giving 512 / 4 = 128 samples at 0.4 ns; with option 0 a ratio of 2 gives 256.
  const Case cases[] = {
      {"trace-spectrum", 2, 0, 1e9f, 512, 1000.0f / (1024 * 0.1f), "MHZ"},
      {"trace-spectrum", 2, 0, 100, 10, 1000.0f / (1024 * 0.1f), "MHZ"}, // cut at 100 MHz
      {"resampling", 1, 0.3f, 0, 128, 0.4f, "ns"},                       // ratio forced to 4
      {"resampling", 0, 0.2f, 0, 256, 0.2f, "ns"},
  };
  int label = 10;
  for (const Case& c : cases) {
    // Written and loaded afresh for each case because the unit set by a spectrum step stays in
    // Header and would carry over into the next one.
    MakeProfile("ROHDATA/grid.dat", 3, 512);
    // Labels 11 to 14, so that no case meets the output of an earlier one.
    SetStep(c.name, ++label);
    StepGlobals.StepOption1 = c.option1;
    StepGlobals.StepFilterValue1 = c.value1;
    StepGlobals.StepFilterValue4 = c.value4;
    Run();
    EXPECT_FALSE(abort) << c.name;
    const THeaderGlobals h = ReadOutputHeader(Procdata("GRID." + std::to_string(label) + "R"));
    EXPECT_EQ(h.SamplesPerTrace, c.samples) << c.name << " " << label;
    EXPECT_NEAR(h.TimeIncrement, c.increment, 1e-5f) << c.name << " " << label;
    EXPECT_EQ(h.TimeDimension, c.unit) << c.name << " " << label;
    // The file must follow the new grid, not the input's: for 10 samples it is 3 * (40 + 158) =
    // 594 bytes.
    EXPECT_EQ(fs::file_size(Procdata("GRID." + std::to_string(label) + "T")), 3u * (4 * c.samples + 158));
    // The grid of the input is back; the unit keeps what the step set.
    EXPECT_EQ(Header.SamplesPerTrace, 512);
    EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.1f);
    EXPECT_TRUE(FilterStepGlobals.OutputTraceOwnScale);
  }
}

TEST_F(FilterStepDispatcherTest, ResamplingBeyondTheTraceBufferIsRefused) {
  RegisterTraceFilter("resampling", {CopyFilter});
  MakeProfile("ROHDATA/long.dat", 3, 40000);
  SetStep("resampling", 1);
  // Halving the increment from 0.1 to 0.05 doubles 40000 samples to 80000. This has to be refused
  // before the loop, since the filter would otherwise write past the trace.
  StepGlobals.StepFilterValue1 = 0.05f;
  Run();
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::LastText(), "resulting number of samples too big");
  EXPECT_TRUE(ProcdataFiles().empty());
}

TEST_F(FilterStepDispatcherTest, InstantPhaseOfSixteenBitDataIsWrittenAsFloatPhase) {
  RegisterTraceFilter("instant.phase/2Pi", {CopyFilter});
  // Format code 2 stores 16-bit samples. The values rise by 100 per sample and are the same in
  // each trace, so sample 16 is 1600.
  MakeProfile("ROHDATA/phase.dat", 4, 16, 2, [](int, int i) { return i * 100.0f; });
  SetStep("instant.phase/2Pi", 2);
  Run();
  EXPECT_FALSE(abort);
  const THeaderGlobals h = ReadOutputHeader(Procdata("PHASE.02R"));
  EXPECT_EQ(h.DataFormatCode, 3);
  EXPECT_EQ(h.ValueDimension, "PHASE");
  // The size shows that the samples really are stored as 4 byte floats, 4 * (64 + 158) = 888
  // bytes, and that the format code is not merely changed in the header.
  EXPECT_EQ(fs::file_size(Procdata("PHASE.02T")), 4u * (4 * 16 + 158));
  EXPECT_EQ(ReadOutputTrace(Procdata("PHASE.02T"), h, 4)[15], 1600.0f);
  // The change of format applies to the output alone; the globals describe the 16-bit input again.
  EXPECT_EQ(Header.DataFormatCode, 2);
}

TEST_F(FilterStepDispatcherTest, VelocityConversionNamesTheOutputsValueUnit) {
  // Filter value 1 chooses the direction of the conversion: 0 gives epsilon and 1 gives velocity.
  // The same step name serves both, so the unit cannot be derived from the name.
  const std::pair<float, const char*> cases[] = {{0, "epsilon"}, {1, "v [m/ns]"}};
  int label = 20;
  for (const auto& [mode, unit] : cases) {
    MakeProfile("ROHDATA/vel.dat", 2, 4, 3, [](int, int) { return 0.1f; });
    SetStep("conv. v to epsilon", ++label);
    StepGlobals.StepFilterValue1 = mode;
    Run();
    EXPECT_EQ(ReadOutputHeader(Procdata("VEL." + std::to_string(label) + "R")).ValueDimension, unit);
  }
}

// --- the trace preview and the output trace header ---

class ProcessingTracePreviewTest : public ::testing::Test {
protected:
  // Drawing reads and writes these globals, and a zoom or first sample left by another test would
  // shift the scales checked here.
  void SetUp() override {
    TracePreview = TTracePreviewGlobals{};
    PlotSettings = TPlotSettings{};
  }
  void TearDown() override { TracePreview = TTracePreviewGlobals{}; }
};

TEST_F(ProcessingTracePreviewTest, ZeroTraceIsAStraightLineThroughTheMiddle) {
  TTraceImage image;
  image.SetSize(110, 50);
  // One element more than the samples, because index 0 is unused.
  std::vector<float> zeros(101, 0.0f);
  float scale = 0;
  DrawProcessingTrace(zeros.data(), image, 100, scale, true, false, 1, true, 0.5, 2.0);
  // A margin of 5 pixels leaves 100 of the 110 for the trace. The loop stops before 104 because
  // the end pixel of the polyline is not painted.
  for (int x = 5; x < 104; ++x)
    EXPECT_EQ(image.Pixel(x, 25), kColorBlack) << x;
  EXPECT_EQ(image.Pixel(3, 25), kColorAqua);
  EXPECT_EQ(image.Pixel(50, 24), kColorAqua);
  // Image number 1 uses slot 0. With all samples zero there is no amplitude range, and the
  // vertical scale is stored as 0 instead of coming from a division by zero.
  const TTraceImageScale& r = TracePreview.TraceImageScales[0];
  EXPECT_DOUBLE_EQ(r.XUnitsPerPixel, 0.5); // 100 pixels for 50 time units
  EXPECT_DOUBLE_EQ(r.YUnitsPerPixel, 0);
  EXPECT_DOUBLE_EQ(r.XOriginValue, 2.0);
  EXPECT_DOUBLE_EQ(r.XOriginPixel, 5);
  EXPECT_DOUBLE_EQ(r.YOriginPixel, 25);
}

TEST_F(ProcessingTracePreviewTest, AtMostMaxWiggleSamplesPointsAreDrawn) {
  TTraceImage image;
  // 20010 pixels less the two margins leave 20000, one for each sample, so a pixel column shows
  // directly which point was drawn.
  image.SetSize(20010, 20);
  std::vector<float> zeros(20001, 0.0f);
  float scale = 1;
  DrawProcessingTrace(zeros.data(), image, 20000, scale, false, false, 2, true, 1.0, 0);
  // Point i sits at x = i + 4; the polyline ends at point 15000.
  EXPECT_EQ(image.Pixel(15003, 10), kColorBlack);
  EXPECT_EQ(image.Pixel(15004, 10), kColorAqua);
  EXPECT_EQ(image.Pixel(18000, 10), kColorAqua);
}

TEST_F(ProcessingTracePreviewTest, FromEdgeUsesTheWholeImageAndScalesConvertBack) {
  TTraceImage image;
  image.SetSize(50, 60);
  std::vector<float> s{0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  float scale = 0;
  DrawProcessingTrace(s.data(), image, 10, scale, true, true, 3, true, 1.0, 0);
  // The scale is passed in as 0 and computed by the call. The 50 pixel data height then spans 2 *
  // 2 = 4 units, or 12.5 pixels per unit, which brings the value 4 to the top.
  EXPECT_FLOAT_EQ(scale, 2.0f);
  // a = (60 - 10) / (2 * 2); y = 60 - round(4 * 12.5) - 5 = 5: the top of the data area.
  EXPECT_EQ(image.Pixel(20, 5), kColorBlack);
  const TTraceImageScale& r = TracePreview.TraceImageScales[2];
  EXPECT_DOUBLE_EQ(r.YOriginPixel, 55);
  // Negative because pixel rows grow downwards while amplitudes grow upwards.
  EXPECT_DOUBLE_EQ(r.YUnitsPerPixel, -1 / 12.5);
  // The dialog's conversion of pixel row 5 gives the amplitude back.
  EXPECT_NEAR((5 - r.YOriginPixel) * r.YUnitsPerPixel + r.YOriginValue, 4.0, 1e-9);

  // Vertical: time downwards from the first sample the dialog chose.
  TracePreview.TraceImageScales[2].FirstSample = 3;
  // Set between the two drawings, since the draw reads first sample and zoom from the slot and
  // writes the resulting scales back into it.
  TracePreview.TraceImageScales[2].TimeZoom = 2;
  DrawProcessingTrace(s.data(), image, 10, scale, true, false, 3, false, 0.5, 1.0);
  // Sample 3 lies two increments after the start: 1.0 + 2 * 0.5 = 2.0.
  EXPECT_DOUBLE_EQ(r.YOriginValue, 2.0);
  // Ten samples of 0.5 are 5 time units on 50 pixels, 10 pixels per unit; the zoom of 2 makes it
  // 20, so one pixel is 0.05 units.
  EXPECT_DOUBLE_EQ(r.YUnitsPerPixel, 1 / ((60 - 10) / 5.0 * 2));
  EXPECT_DOUBLE_EQ(r.XOriginPixel, 25);
}

TEST_F(ProcessingTracePreviewTest, OutputHeaderTakesTheCurrentTraceHeaderWithNewNumberCountAndMarker) {
  // This fixture resets neither TraceIo nor Header, so the test clears TraceIo before use and both
  // again at its end.
  ResetTraceIoGlobals();
  Header.SamplesPerTrace = 321;
  TTraceHeaderRecord& current = TraceIo.TraceHeader();
  current.TraceNumber = 9;
  current.Distance = 12.5;
  current.ScanDirection = 4;
  current.Marker = 2;
  TTraceHeaderRecord record;
  // A recognisable filling shows which bytes the call writes; the spare bytes must still hold it
  // afterwards.
  std::memset(&record, 0xAB, sizeof record);
  FillOutputHeaderRecord(record, 77, 5);
  // Copies: the packed record's fields are not aligned.
  const std::int32_t number = record.TraceNumber, count = record.SampleCount, scan = record.ScanDirection;
  const std::int16_t marker = record.Marker;
  const double distance = record.Distance;
  EXPECT_EQ(number, 77);
  // The count comes from Header.SamplesPerTrace, not from the current trace header, so it stays
  // right when a step has changed the grid.
  EXPECT_EQ(count, 321);
  EXPECT_EQ(marker, 5);
  EXPECT_EQ(distance, 12.5);
  EXPECT_EQ(scan, 4);
  EXPECT_EQ(record.Spare[0], 0xAB);
  EXPECT_EQ(record.Spare[23], 0xAB);
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
}

} // namespace

// A second run onto an existing output that fails at one step of putting
// its files in place leaves the earlier output pair as it was.
TEST_F(FilterStepDispatcherTest, AFailedCommitOfTheOutputKeepsTheEarlierPairWhole) {
  using platform::faults::TFileOp;
  // Op and Nth name the file operation that fails, counted within one run; Message is the start of
  // the expected text.
  struct TCase {
    TFileOp Op;
    int Nth;
    const char* Message;
  };
  const TCase cases[] = {
      {TFileOp::Write, 1, "error during writing parameterfile "}, // the parameter file's scratch
      {TFileOp::Sync, 1, "error during writing parameterfile "},
      {TFileOp::Sync, 2, "error during writing data"}, // the data file's scratch
      {TFileOp::Rename, 1, "error during writing data"},
      {TFileOp::Rename, 2, "error during writing data"}, // data already in place, parameters not
      {TFileOp::DataWrite, 12, "disk full"},             // the disk is full from trace 12 on
  };
  MakeProfile("ROHDATA/line9.dat", 30, 8);
  SetStep("addition", 2);
  StepGlobals.StepFilterValue1 = 5;
  // Makes the earlier pair, with 5 added to the samples, that the later runs must not damage.
  Run();
  ASSERT_FALSE(abort);
  const std::string data = Procdata("LINE9.02T"), parameter = Procdata("LINE9.02R");
  const auto earlierData = testsupport::ReadAllBytes(data);
  const auto earlierParameter = testsupport::ReadAllBytes(parameter);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Op)) + " " + std::to_string(c.Nth));
    LoadInput(project + "/ROHDATA/LINE9.DAT");
    SetStep("addition", 2);
    // Another value than the first run's 5, so that data replaced by mistake would differ from the
    // earlier bytes and be noticed.
    StepGlobals.StepFilterValue1 = 7;
    int count = 0;
    // Only operations of the wanted kind are counted. Others fail once, so a later rename that
    // puts the earlier file back can succeed, while a full disk keeps failing: with Nth 12 the
    // first 11 data writes pass and the 12th and all after it fail.
    platform::faults::SetFaultHook([&](TFileOp op, const std::string&) {
      return op == c.Op && (++count == c.Nth || (op == TFileOp::DataWrite && count > c.Nth));
    });
    Run();
    // Removed before the outputs are read and before the next case loads its input.
    platform::faults::SetFaultHook({});
    EXPECT_TRUE(abort);
    EXPECT_EQ(Dialogs::LastText().rfind(c.Message, 0), 0u) << Dialogs::LastText();
    EXPECT_EQ(testsupport::ReadAllBytes(data), earlierData);
    EXPECT_EQ(testsupport::ReadAllBytes(parameter), earlierParameter);
    // Exactly the earlier pair, so neither a scratch file nor a set-aside copy outlives the
    // failure.
    EXPECT_EQ(ProcdataFiles().size(), 2u);
  }
}
