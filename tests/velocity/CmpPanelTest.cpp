// The CMP panel's plain routines: labels and operations by sorting and
// button, the shot and index tables, the ensemble list and its file, the
// *.dst geometry text, the shown ensembles saved as a profile, the receiver
// distances of a non-equidistant spread and the CMP coverage.
#include "VelocityTestProject.h"

#include "platform/FileFaults.h"
#include "platform/TextFile.h"
#include "velocity/CmpPanel.h"

#include <fstream>

using namespace velocitytest;
using platform::Dialogs;

namespace {

// Exercises the CMP panel's routines on small data whose results can be worked out by hand. Plain
// TEST cases call functions that need only their arguments, while TEST_F cases work on the project
// folder and the globals CmpPanel and CmpGeometry. The usual path is that WriteLine stores a split
// spread of 24 traces as a line, Number fills CmpGeometry from it, and the routine under test then
// works on that geometry. Messages are checked word for word through Dialogs. The byte helpers
// bypass the list routines, so saving and loading are each checked against independent data.
class CmpPanelTest : public VelocityProject {
protected:
  void SetUp() override {
    VelocityProject::SetUp();
    // CmpPanel is a global that outlives a test, so bounds or file names set by one case would
    // otherwise leak into the next.
    CmpPanel = TCmpPanelGlobals{};
  }
  void WriteBytes(const std::string& file, const std::string& bytes) {
    // Binary mode keeps the bytes as given, with no line end conversion. The stream closes on
    // return, so the file is complete before a routine opens it.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }
  std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty string here, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST(CmpPanelLabels, FourSortingsAndTheirBounds) {
  // The texts are pinned to the blank: receiver and offset have none before the upper bound, CMP
  // and shot have one.
  struct Case {
    std::int32_t Sorting;
    const char *First, *Last;
  } cases[] = {{kSortCmp, "1. CMP (>=1)", "last CMP (<=17)"},
               {kSortShot, "1. shot (>=1)", "last shot (<=17)"},
               {kSortReceiver, "1. receiv. (>=1)", "last receiv.(<=17)"},
               {kSortOffset, "1. offset (>=1)", "last offset(<=17)"}};
  for (const Case& c : cases) {
    const auto [first, last] = CmpSortingLabels(c.Sorting, 1, 17);
    EXPECT_EQ(first, c.First);
    EXPECT_EQ(last, c.Last);
  }
}

TEST(CmpPanelLabels, ButtonsChooseTheirOperation) {
  // The residuals flag turns Stack from 0 into 4 and Correct from 2 into 5. For SlantStart the
  // sorting decides instead: receivers give 1, CMP and shot give 6.
  struct Case {
    TNmoButton Button;
    bool Residuals;
    std::int32_t Sorting, Mode;
  } cases[] = {{TNmoButton::Stack, false, kSortCmp, 0},       {TNmoButton::Stack, true, kSortCmp, 4},
               {TNmoButton::Correct, false, kSortCmp, 2},     {TNmoButton::Correct, true, kSortCmp, 5},
               {TNmoButton::Residuals, false, kSortCmp, 3},   {TNmoButton::Inverse, false, kSortCmp, 7},
               {TNmoButton::SlantStart, false, kSortReceiver, 1}, {TNmoButton::SlantStart, false, kSortCmp, 6},
               {TNmoButton::SlantStart, false, kSortShot, 6}};
  for (const Case& c : cases)
    EXPECT_EQ(NmoOperationOf(c.Button, c.Residuals, c.Sorting), c.Mode)
        << static_cast<int>(c.Button) << " " << c.Residuals << " " << c.Sorting;
}

TEST_F(CmpPanelTest, FileInfoCountsWholeStepsAndNextStopsAtTheEnd) {
  CmpPanel.CmpFirstEnsemble = 1;
  CmpPanel.CmpLastEnsemble = 10;
  CmpPanel.CmpEnsembleStep = 3;
  // The label counts steps, not ensemble numbers: from 1 to 10 by 3 there are three whole steps.
  EXPECT_EQ(CmpFileInfoLabel("X.DAT", 16), "X.DAT / ensembles: 3 / samples: 16");
  CmpPanel.CmpEnsembleLow = 1;
  CmpPanel.CmpEnsembleHigh = 11;
  // Both bounds move by the step of 3 and each is held within low and high on its own: 1 becomes
  // 4, while 10 would become 13 and stops at 11.
  StepCmpEnsembles(1);
  EXPECT_EQ(CmpPanel.CmpFirstEnsemble, 4);
  EXPECT_EQ(CmpPanel.CmpLastEnsemble, 11);
  for (int i = 0; i < 4; ++i)
    StepCmpEnsembles(1);
  // The first bound runs 4, 7, 10 and then stops at 11, so the range shrinks to one ensemble.
  EXPECT_EQ(CmpPanel.CmpFirstEnsemble, 11);
  EXPECT_EQ(CmpPanel.CmpLastEnsemble, 11);
  for (int i = 0; i < 5; ++i)
    StepCmpEnsembles(-1);
  // Going back does not restore the old width: both bounds run 11, 8, 5, 2 and then stay at 1.
  EXPECT_EQ(CmpPanel.CmpFirstEnsemble, 1);
  EXPECT_EQ(CmpPanel.CmpLastEnsemble, 1);
}

TEST_F(CmpPanelTest, ShotTableAndIndexTableOfTheSplitSpread) {
  Number(WriteLine(SplitSpread()));
  auto shots = CmpGeometryTableRows(0, CmpGeometry);
  // Four shots of six traces plus the heading row. The assertion ends the test before a shorter
  // table could be indexed out of range.
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(shots[0][0], "shot no");
  EXPECT_EQ(shots[0][8], "recy end");
  // Shot 2 stands at x 10 with receivers from -5 to 25 on traces 7..12.
  const std::vector<std::string> second = {"2", "7", "12", "10", "0", "-5", "25", "0", "0"};
  EXPECT_EQ(shots[2], second);
  auto index = CmpGeometryTableRows(1, CmpGeometry);
  // One heading row and 24 traces, so row n belongs to trace n.
  ASSERT_EQ(index.size(), 25u);
  EXPECT_EQ(index[0], (std::vector<std::string>{"trace", "shot", "receiver", "CMP", "offset"}));
  EXPECT_EQ(index[7][0], "7");
  EXPECT_EQ(index[7][1], "2");
  // Only 0 and 1 are asked for as tables above; 2 must give no rows, not even a heading.
  EXPECT_TRUE(CmpGeometryTableRows(2, CmpGeometry).empty());
}

TEST_F(CmpPanelTest, EnsembleListTakeOverLoadAndFileNames) {
  std::vector<bool> ticks(5, false);
  // Ensembles count from 1 and ticks from 0: 2 to 5 by 2 meets ensembles 2 and 4, which are
  // entries 1 and 3.
  TakeOverEnsembleRange(ticks, 2, 5, 2);
  EXPECT_EQ(ticks, (std::vector<bool>{false, true, false, true, false}));
  EXPECT_EQ(EnsembleListFileName(kSortOffset), dir.str() + "/OFFSET_Ensemble.list");
  EXPECT_EQ(EnsembleListFileName(kSortShot), dir.str() + "/SHOT_Ensemble.list");
  ASSERT_TRUE(SaveEnsembleList(kSortOffset, ticks));
  // One byte per entry, 0 or 1. The length is passed because the text starts with a zero byte and
  // would otherwise end there.
  EXPECT_EQ(ReadBytes(dir.str() + "/OFFSET_Ensemble.list"), std::string("\0\1\0\1\0", 5));
  // Written by hand: three bytes into five entries; the last byte holds on.
  WriteBytes(dir.str() + "/CMP_Ensemble.list", std::string("\1\0\1", 3));
  std::vector<bool> loaded(5, false);
  LoadEnsembleList(kSortCmp, loaded);
  EXPECT_EQ(loaded, (std::vector<bool>{true, false, true, true, true}));
  // A longer file: the surplus is ignored.
  std::vector<bool> two(2, false);
  LoadEnsembleList(kSortCmp, two);
  EXPECT_EQ(two, (std::vector<bool>{true, false}));
  // Missing and empty files leave the ticks.
  std::vector<bool> kept = {true, false, true};
  LoadEnsembleList(kSortReceiver, kept);
  // An empty file has no last byte that could hold on for the remaining entries, so it must act
  // like a missing one.
  WriteBytes(dir.str() + "/SHOT_Ensemble.list", "");
  LoadEnsembleList(kSortShot, kept);
  EXPECT_EQ(kept, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(EnsembleListEntryText(kSortReceiver, 4), "receiver 4");
}

TEST_F(CmpPanelTest, GeometryAsciiLineAgainstTextWrittenByHand) {
  // A number that is not negative carries a blank in the place of the minus sign, and the exponent
  // has four digits.
  Number(WriteLine(SplitSpread()));
  // Trace 7: position 3 (increment 0.5), shot at 10, receiver at -5.
  EXPECT_EQ(GeometryAsciiLine(7, CmpGeometry),
            "7  3.00000000000000E+0000  1.00000000000000E+0001  0.00000000000000E+0000"
            " -5.00000000000000E+0000  0.00000000000000E+0000");
  EXPECT_EQ(GeometryAsciiFileName("/a/GEO.txt"), "/a/GEO.dst");
  EXPECT_EQ(GeometryAsciiFileName("/a/GEO"), "/a/GEO.dst");
  const std::string file = dir.str() + "/ASCII/GEO.dst";
  // The name is passed with .DST but the file is looked for as .dst, so the ending is replaced
  // here too, not just added.
  ASSERT_TRUE(SaveGeometryAsciiFile(dir.str() + "/ASCII/GEO.DST", CmpGeometry));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(file, lines));
  ASSERT_EQ(lines.size(), 24u);
  // The file has no heading, so trace 7 is at index 6.
  EXPECT_EQ(lines[6], GeometryAsciiLine(7, CmpGeometry));
}

TEST_F(CmpPanelTest, GeometryAsciiWriteErrorIsReportedAndLeavesNoFile) {
  Number(WriteLine(SplitSpread()));
  // Returning true makes the operation fail; here that hits each data write, while other file
  // operations go on.
  platform::faults::SetFaultHook([](platform::faults::TFileOp op, const std::string&) {
    return op == platform::faults::TFileOp::DataWrite;
  });
  const bool saved = SaveGeometryAsciiFile(dir.str() + "/ASCII/GEO", CmpGeometry);
  // The hook stays in force until it is cleared, so it goes right after the call, before the
  // checks and later tests touch files.
  platform::faults::SetFaultHook({});
  EXPECT_FALSE(saved);
  EXPECT_EQ(Dialogs::LastText(), "error during writing file " + dir.str() + "/ASCII/GEO.dst");
  // Neither the target nor any partly written helper file may remain in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "ASCII"));
}

TEST_F(CmpPanelTest, SavedEnsemblesGetTheDoubledIncrementAndNeverReplaceTheLine) {
  const std::string line = WriteLine(SplitSpread());
  Number(line);
  CmpPanel.CmpUnsortedDataFileName = line;
  CmpPanel.CmpUnsortedParameterFileName = ParameterFileNameOf(line);
  CmpPanel.SavedTraceIncrement = 0.5f;
  CmpPanel.Sorting = kSortCmp;
  TEnsembleChoice c;
  c.First = 1;
  c.Last = 4;
  // The sorting writes DUMMYDAT.DAT, whose traces the next call saves as a profile, so it has to
  // come first.
  ASSERT_TRUE(SortDataIntoEnsembles(c, TEnsembleKind::Cmp, 0, CmpGeometry));
  ASSERT_TRUE(SaveSortedEnsemblesAs("STACKED.DAT"));
  const std::string saved = dir.str() + "/PROCDATA/STACKED.00t";
  const auto traces = testsupport::ReadSyntheticProfile(saved, true);
  // The increment of 0.5 set above must arrive doubled in the saved profile.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
  const auto sorted = testsupport::ReadSyntheticProfile(dir.str() + "/DUMMYDAT.DAT", true);
  EXPECT_EQ(traces.size(), sorted.size());

  // A processed line as the unsorted one: its own name is refused, and the
  // line stays byte for byte.
  const std::string processed = dir.str() + "/PROCDATA/LINE2.00T";
  std::filesystem::copy_file(line, processed);
  std::filesystem::copy_file(ParameterFileNameOf(line), dir.str() + "/PROCDATA/LINE2.00R");
  const std::string before = ReadBytes(processed);
  CmpPanel.CmpUnsortedDataFileName = processed;
  CmpPanel.CmpUnsortedParameterFileName = dir.str() + "/PROCDATA/LINE2.00R";
  Dialogs::Reset();
  // The name differs from LINE2.00T in case and lacks the ending, yet it must be recognised as the
  // same line.
  EXPECT_FALSE(SaveSortedEnsemblesAs("line2"));
  EXPECT_EQ(Dialogs::LastText(), "the sorted ensembles cannot replace the unsorted line " + processed);
  EXPECT_EQ(ReadBytes(processed), before);
}

TEST_F(CmpPanelTest, NonEquidistantReceiversFromText) {
  const std::string file = dir.str() + "/ASCII/REC.txt";
  ASSERT_TRUE(platform::WriteTextLines(file, {"-10", "-5 m left", "7.5"}));
  std::vector<float> offsets;
  std::vector<std::string> listing;
  ASSERT_TRUE(LoadNonEquidistantReceivers(file, 5, 65000, offsets, listing));
  // The text after -5 is skipped, and the two channels without a line in the file are filled with
  // 0. The shortage is only reported; the load still succeeds.
  EXPECT_EQ(offsets, (std::vector<float>{-10, -5, 7.5f, 0, 0}));
  EXPECT_EQ(listing, (std::vector<std::string>{"  -10.00    1", "   -5.00    2", "    7.50    3"}));
  EXPECT_EQ(Dialogs::LastText(),
            "number of receivers within receiver configuration file smaller than entered nr. of channels");
  // A line that starts with no number ends the reading.
  const std::string broken = dir.str() + "/ASCII/BROKEN.txt";
  ASSERT_TRUE(platform::WriteTextLines(broken, {"1.5", "x2", "3"}));
  ASSERT_TRUE(LoadNonEquidistantReceivers(broken, 3, 65000, offsets, listing));
  // The 3 after the bad line is not taken up either, so one receiver is listed and the other
  // channels stay 0.
  EXPECT_EQ(offsets, (std::vector<float>{1.5f, 0, 0}));
  EXPECT_EQ(listing.size(), 1u);
  // A channel count above the buffer reads no further than the buffer.
  ASSERT_TRUE(LoadNonEquidistantReceivers(file, 100000, 2, offsets, listing));
  EXPECT_EQ(offsets, (std::vector<float>{-10, -5}));
  Dialogs::Reset();
  // The file exists and is readable, so the refusal comes from the channel count alone.
  EXPECT_FALSE(LoadNonEquidistantReceivers(file, 0, 65000, offsets, listing));
  EXPECT_EQ(Dialogs::LastText(),
            "nr. of channels is set to 0 - please change before loading the receiver configuration file");
  EXPECT_FALSE(LoadNonEquidistantReceivers(dir.str() + "/none.txt", 3, 65000, offsets, listing));
  EXPECT_EQ(Dialogs::LastText(), "error during opening receiver configuration file " + dir.str() + "/none.txt");
}

TEST_F(CmpPanelTest, CoverageIsSizedByTheHighestCmp) {
  Number(WriteLine(SplitSpread()));
  std::vector<std::int32_t> coverage = CmpCoverage(CmpGeometry);
  // Entries are indexed by the CMP number itself, which needs one more than the highest number.
  ASSERT_EQ(static_cast<std::int32_t>(coverage.size()), CmpGeometry.CmpRange.Highest + 1);
  std::int32_t total = 0;
  for (std::int32_t c : coverage)
    total += c;
  // Each of the 24 traces must be counted exactly once.
  EXPECT_EQ(total, 24);
  TCmpGeometry wide;
  // Three traces set by hand, two of them on CMP 70000, a number that does not fit into 16 bits.
  wide.CmpNumbers = {1, 70000, 70000};
  wide.CmpRange = {1, 70000};
  coverage = CmpCoverage(wide);
  ASSERT_EQ(coverage.size(), 70001u);
  EXPECT_EQ(coverage[70000], 2);
  EXPECT_EQ(coverage[1], 1);
}

} // namespace
