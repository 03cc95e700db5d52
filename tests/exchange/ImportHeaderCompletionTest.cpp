/*
 * Checks the two steps that follow the reading of traces: completing the header globals and
 * post-processing the written profile. CompleteImportHeader derives the missing one of increment,
 * start and end, and on request writes the parameter files. ApplyImportPostProcessing then flips a
 * backwards line, runs the project's import flow or transposes one special format. Both work on
 * globals such as Header, ImportSettings and ConversionRun, so each test sets these first and
 * reads the results from the same globals or from the files on disk.
 */
#include "ImportFixture.h"

#include "processing/SequenceExecutor.h"

using namespace importtest;

namespace {

// Adds a shorthand for describing a line along X to the common import fixture.
class ImportHeaderCompletionTest : public ImportTest {
protected:
  void Line(const char* format, int traces, float increment, double xStart, double xEnd) {
    Settings.ImportFormatName = format;
    Header.TraceCount = traces;
    Header.TraceIncrement = increment;
    Header.XStart = xStart;
    Header.XEnd = xEnd;
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    // Equal Y ends leave the whole length of the line in X, so the expected values follow from the
    // X coordinates alone.
    Header.YStart = Header.YEnd = 0;
  }
};

} // namespace

// With n traces the line has n - 1 intervals. 101 traces of 0.05 span 5, so a start of 10 gives
// the end 15, and a fixed end of 15 gives the start 10. Where the increment is not trusted, 41
// traces from 0 to 20 give 20 / 40 = 0.5 in place of 7. The backwards row keeps its direction: 11
// traces of 1 from 20 end at 10, although the given end was 5.
TEST_F(ImportHeaderCompletionTest, EndOrIncrementIsDerived) {
  struct Case {
    const char* name;
    const char* format;
    bool missing;
    bool fixEnd;
    int traces;
    float increment;
    double xStart, xEnd;
    float wantIncrement;
    double wantStart, wantEnd;
  } cases[] = {
      {"end from increment", "RADAN", false, false, 101, 0.05f, 10, 10, 0.05f, 10, 15},
      {"fixed end", "RADAN", false, true, 101, 0.05f, 0, 15, 0.05f, 10, 15},
      {"format outside the list", "FREE XXBIT", false, false, 41, 7, 0, 20, 0.5f, 0, 20},
      {"listed format without increment", "SEGY", true, false, 41, 7, 0, 20, 0.5f, 0, 20},
      {"backwards line", "RADAN", false, false, 11, 1, 20, 5, 1, 20, 10},
  };
  for (const Case& c : cases) {
    // gtest calls SetUp once for the whole test, so it is repeated by hand for each row to begin
    // from the fixture's starting state.
    SetUp();
    Line(c.format, c.traces, c.increment, c.xStart, c.xEnd);
    ConversionRun.TraceIncrementMissing = c.missing;
    ImportSettings.FixEndCoordinate = c.fixEnd;
    EXPECT_TRUE(CompleteImportHeader(false, false, false, 0)) << c.name;
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.wantIncrement) << c.name;
    EXPECT_NEAR(Header.XStart, c.wantStart, 1e-5) << c.name;
    EXPECT_NEAR(Header.XEnd, c.wantEnd, 1e-5) << c.name;
  }
}

TEST_F(ImportHeaderCompletionTest, TraceNumberUnitsAndTimeIncrement) {
  Line("RADAN", 10, 0.25f, 0, 0);
  ConversionRun.TraceIncrementMissing = false;
  // With trace numbers as the distance unit the increment becomes 1, whatever was set; here 0.25
  // is replaced.
  Header.DistanceDimension = "TRACENR.";
  Header.TimeRange = 50;
  Header.SamplesPerTrace = 200;
  CompleteImportHeader(false, false, false, 0);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
  // The time range is divided by the number of samples, not by the intervals between them: 50 /
  // 200 = 0.25.
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.25f);
  // A non-positive increment becomes 1 as well.
  Line("FREE XXBIT", 1, -3, 0, 0);
  // The unit goes back to metres so that the 1 below comes from the rule for non-positive
  // increments and not from the trace number unit. One trace with equal ends offers no span to
  // derive an increment from.
  Header.DistanceDimension = "METER";
  CompleteImportHeader(false, false, false, 0);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
}

TEST_F(ImportHeaderCompletionTest, WritingGivesTheProfileAndMessrohParameterFiles) {
  Line("RADAN", 5, 1, 0, 0);
  Header.SecondParameterFileName = Raw("X.PAR");
  // The recorded step serves as a marker: it must reach the files but be gone from the globals
  // afterwards.
  SetStepRecordName(Header.ProcessingFlow[0], "XFlipProfile");
  Header.LineNumber = 17;
  ASSERT_TRUE(CompleteImportHeader(true, false, false, 0));
  // Because the globals are cleared here, the step name found further down can only have come from
  // the file read in between.
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "");
  ReadHeaderOf(Raw("X.DAT"));
  EXPECT_EQ(Header.LineNumber, 17);
  Header.ParameterFileName = Raw("MESSROH.PAR");
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_EQ(Header.LineNumber, 17);
  // The profile keeps its history; the next profile starts one of its own.
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "XFlipProfile");
  // A later channel writes only its own file.
  Header.SecondParameterFileName = Raw("Y.PAR");
  Header.LineNumber = 18;
  // The last argument is now 2, and it was 0 for the first channel. MESSROH.PAR must therefore
  // still hold line number 17 while the globals already say 18.
  ASSERT_TRUE(CompleteImportHeader(true, false, false, 2));
  ReadHeaderOf(Raw("MESSROH.DAT"));
  EXPECT_EQ(Header.LineNumber, 17);
}

// The span is the straight distance between the ends, sqrt(30 * 30 + 40 * 40) = 50, and it is
// divided by the number passed in: 50 / 100 = 0.5.
TEST_F(ImportHeaderCompletionTest, IncrementFromSpan) {
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  Header.XStart = 0;
  Header.XEnd = 30;
  Header.YStart = 0;
  Header.YEnd = 40;
  TraceIncrementFromSpan(100);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  // A count of zero must give an increment of 0 instead of a division by zero.
  TraceIncrementFromSpan(0);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.0f);
  // When both directions name the same axis the span is taken along that axis alone, so the result
  // is 30 / 10 = 3 and not 50 / 10 = 5.
  Header.ProfileConstantDirection = "X";
  TraceIncrementFromSpan(10);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 3.0f);
}

TEST_F(ImportHeaderCompletionTest, FlipGoesThroughTheConnectedRewrite) {
  // A start greater than the end is what marks the line as backwards and asks for a flip.
  Header.XStart = 10;
  Header.XEnd = 0;
  std::vector<std::string> steps;
  // The hook stands in for the real rewrite and records each request as "step:option", so no
  // profile file is needed. It reports success through the reference parameter failed.
  ImportCompletionHooks.RewriteWithTraceHeaders = [&](const std::string& step, int option, bool& failed) {
    steps.push_back(step + ":" + std::to_string(option));
    failed = false;
  };
  bool flipped = false;
  double start = 0, end = 0;
  ApplyImportPostProcessing(true, flipped, start, end);
  EXPECT_TRUE(flipped);
  // The coordinates handed back are those of the line as imported, still running from 10 to 0.
  EXPECT_DOUBLE_EQ(start, 10);
  EXPECT_DOUBLE_EQ(end, 0);
  EXPECT_EQ(steps, std::vector<std::string>{"XFlipProfile:0"});
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "XFlipProfile");

  // Several shots are never flipped; a combined meandering 3D file flips
  // every second line, starting by the direction of the first.
  steps.clear();
  Header.DataType = 2;
  ApplyImportPostProcessing(true, flipped, start, end);
  EXPECT_FALSE(flipped);
  Header.DataType = 0;
  StartupState.ConversionSequence = "combine lines/shots";
  ImportSettings.Meandering = true;
  ApplyImportPostProcessing(true, flipped, start, end);
  // The list was cleared before the call with data type 2, so a single entry also proves that this
  // earlier call requested no rewrite.
  EXPECT_EQ(steps, std::vector<std::string>{"XFlip-3DFile:2"});

  // A failed rewrite leaves the profile unflipped.
  ImportCompletionHooks.RewriteWithTraceHeaders = [](const std::string&, int, bool& failed) {
    failed = true;
  };
  ApplyImportPostProcessing(true, flipped, start, end);
  EXPECT_FALSE(flipped);
}

namespace {

// ROHDATA/X.DAT as the engine leaves it before its post-processing: four
// traces, the second all zero, the header globals describing it.
class ImportFlowTest : public ImportTest {
protected:
  // The base SetUp must run first, because Raw and dir are used right after it.
  void SetUp() override {
    ImportTest::SetUp();
    testsupport::TSyntheticProfile p;
    p.Folder = Raw("");
    p.Name = "X.DAT";
    p.Samples = 4;
    // A sample value names its origin: trace 3, sample 1 holds 301. Both numbers count from 1, and
    // trace 2 is zero throughout.
    p.Sample = [](int t, int i) { return t == 2 ? 0.0f : static_cast<float>(t * 100 + i); };
    data = testsupport::WriteSyntheticProfile(p);
    // The import flow file is looked up in the project directory, which is why SaveImportFlow
    // writes to the same folder.
    Settings.ProjectDirectory = dir.str();
    Settings.ImportFormatName = "FREE XXBIT";
    ProjectTree.ImportDataFileName = data;
    Header.SecondParameterFileName = Raw("X.PAR");
    // An unrelated name in the second slot, checked at the end to show that running the flow
    // leaves this slot as it was.
    Header.DataFileNames[1] = Raw("OTHER.DAT");
    ImportSettings.ApplyProcessingFlow = true;
  }
  void SaveImportFlow(const std::string& stepName) {
    // Value initialisation leaves the other steps of the flow empty, so the flow consists of its
    // first step.
    TProcessingFlow flow{};
    SetStepRecordName(flow[0], stepName);
    flow[0].DialogCode = 10;
    ASSERT_TRUE(SaveProcessingFlowFile(dir.file(kImportFlowFileName), flow));
  }
  void PostProcess() {
    bool flipped = false;
    double start = 0, end = 0;
    ApplyImportPostProcessing(true, flipped, start, end);
    EXPECT_FALSE(flipped);
  }
  // The imported profile and its parameter files only: the flow's result
  // and intermediates are gone.
  void ExpectOnlyTheImportedFilesLeft() {
    EXPECT_EQ(RawFiles(), (std::vector<std::string>{"MESSROH.PAR", "X.DAT", "X.PAR"}));
    // The iterator does not descend into subfolders, so this looks for leftovers directly in the
    // project folder, where the flow file is the one regular file allowed.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_TRUE(!e.is_regular_file() || e.path().filename() == kImportFlowFileName) << e.path();
    EXPECT_EQ(Header.DataFileNames[1], Raw("OTHER.DAT"));
  }

  std::string data;
};

} // namespace

TEST_F(ImportFlowTest, TheProjectsImportFlowReplacesTheImportedProfile) {
  SaveImportFlow("remove zero traces");
  PostProcess();
  EXPECT_TRUE(ConversionRun.ImportFlowApplied);
  EXPECT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  ExpectOnlyTheImportedFilesLeft();
  const std::vector<TWrittenTrace> traces = ReadProfile(data);
  ASSERT_EQ(traces.size(), 3u);
  // With the zero trace 2 removed, the former trace 3 moves up to index 1 and brings its first
  // sample 301 along.
  EXPECT_EQ(traces[1].Samples[0], 301.0f);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "remove zero traces");
}

TEST_F(ImportFlowTest, AFailingOrMissingFlowLeavesTheImportedTraces) {
  const auto before = testsupport::ReadAllBytes(data);
  // An unknown step name makes the flow fail. The user is told the name, and the profile must stay
  // identical byte for byte.
  SaveImportFlow("no such step");
  PostProcess();
  EXPECT_FALSE(ConversionRun.ImportFlowApplied);
  EXPECT_EQ(platform::Dialogs::LastText(), std::string(kSequenceStepNotFoundMessage) + "no such step");
  EXPECT_EQ(testsupport::ReadAllBytes(data), before);
  ExpectOnlyTheImportedFilesLeft();

  // The message of the first half is cleared so that the check below sees just the second half,
  // where an absent flow file is passed over silently.
  platform::Dialogs::Reset();
  std::filesystem::remove(dir.file(kImportFlowFileName));
  PostProcess();
  EXPECT_FALSE(ConversionRun.ImportFlowApplied);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  EXPECT_EQ(testsupport::ReadAllBytes(data), before);
}

TEST_F(ImportFlowTest, AnAsciiGeotomcgImportIsTransposedAndFlipped) {
  Settings.ImportFormatName = "ASCII-GEOTOMCG";
  // With the flow switched off, the changed traces can only result from the format name.
  ImportSettings.ApplyProcessingFlow = false;
  PostProcess();
  EXPECT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
  const std::vector<TWrittenTrace> traces = ReadProfile(data);
  ASSERT_EQ(traces.size(), 4u);
  // Output trace 1 holds sample 1 of input traces 4, 3, 2 (zero), 1.
  EXPECT_EQ(traces[0].Samples, (std::vector<float>{401, 301, 0, 101}));
  EXPECT_EQ(traces[3].Samples, (std::vector<float>{404, 304, 0, 104}));
}
