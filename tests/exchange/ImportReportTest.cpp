/*
 * Checks the text side of an import: the marker comment table in COMMENT.FIL, the fixed-width
 * report in IMPORT.REP, the parsers for geometry and multi-component lists, and the rules that
 * turn shot data into header coordinates. The functions work on shared globals such as Header,
 * ImportSettings and TraceIo, so the tests fill these first. The line parsers report trouble
 * through a bool passed by reference, while the geometry list check also shows a message.
 */
#include "ImportFixture.h"

#include "platform/TextFile.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// Adds short forms for the comment table tests. Files are looked up in the fixture's directory,
// where COMMENT.FIL is created on demand.
class ImportReportTest : public ImportTest {
protected:
  // Takes the text by value because the lookup trims its argument in place. The code starts at -1,
  // which no test expects, so a lookup that sets nothing is noticed.
  std::int32_t Code(std::string text, const std::string& previous = "") {
    std::int32_t code = -1;
    LookupMarkerCommentCode(text, code, previous);
    return code;
  }
  std::vector<std::string> CommentLines() {
    std::vector<std::string> lines;
    platform::ReadTextLines(dir.file("COMMENT.FIL"), lines);
    return lines;
  }
};

} // namespace

TEST_F(ImportReportTest, MarkerCommentsGetTheirLineOfCommentFil) {
  // Ordinary markers never touch the file.
  EXPECT_EQ(Code(""), 1);
  EXPECT_EQ(Code("f3"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("COMMENT.FIL")));
  // The first comment creates the file.
  EXPECT_EQ(Code("pipe"), 101);
  EXPECT_EQ(Code("cable  "), 102);
  // Trailing blanks do not make a new comment.
  EXPECT_EQ(Code("pipe   "), 101);
  EXPECT_EQ(Code("cable"), 102);
  // The same comment on the next trace is an ordinary marker.
  EXPECT_EQ(Code("cable", "cable"), 1);
  EXPECT_EQ(CommentLines(), (std::vector<std::string>{"pipe", "cable"}));
}

// 31900 lines use up the codes, as 100 + 31900 = 32000. A further comment gets that last code too,
// and the file does not grow.
TEST_F(ImportReportTest, FullCommentTableGivesNoNewCodeAndWarnsOncePerHeaderRead) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 31900; ++i)
    lines.push_back("c" + std::to_string(i));
  platform::WriteTextLines(dir.file("COMMENT.FIL"), lines);
  // Set before the lookups; of the two that find the table full, the first gives the message and
  // the second stays silent.
  Header.HeaderReadStarted = true;
  EXPECT_EQ(Code("new one"), 32000);
  EXPECT_EQ(Code("another"), 32000);
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), kCommentTableFullMessage);
  EXPECT_EQ(CommentLines().size(), 31900u);
  // A comment already on the last line still finds its own code, which is the same number.
  EXPECT_EQ(Code("c31900"), 32000);
}

TEST_F(ImportReportTest, ConnectedLookupServesTheReaders) {
  ConnectMarkerCommentLookup();
  std::string text = "tree ";
  // Goes through the connected hook instead of a direct call. The trimmed text comes back through
  // the reference, so the reader goes on with "tree".
  EXPECT_EQ(LookupImportMarkerCode(text, ""), 101);
  EXPECT_EQ(text, "tree");
}

TEST_F(ImportReportTest, ReportLinesAreCutAndPadded) {
  ASSERT_TRUE(OpenImportReport(dir.str()));
  WriteImportReportLine(std::string(200, 'x'));
  WriteImportReportLine("short");
  CloseImportReport();
  const auto lines = ReportLines();
  // Opening the report writes two lines itself, so the test's own lines begin at index 2.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], std::string(160, 'x'));
  EXPECT_EQ(lines[3], "short");
  // Each record takes 162 bytes: 160 characters, cut or padded to that width, and two bytes that
  // end the line.
  EXPECT_EQ(testsupport::ReadAllBytes(dir.file("IMPORT.REP")).size(), 4u * 162u);
}

// The same header fields are printed under other names for each data type. Type 2 leaves the three
// coordinate lines blank but still writes them, so the lines that follow keep their positions.
TEST_F(ImportReportTest, ReportBlockFollowsTheDataType) {
  struct Case {
    int type;
    std::vector<std::string> lines;
  } cases[] = {
      {0,
       {"  XcoordBegin:      1.500 / XCoordEnd:     11.500",
        "  YcoordBegin:      2.000 / YCoordEnd:      2.000",
        "  ZcoordBegin:      0.000 / ZCoordEnd:      0.000"}},
      {1,
       {"  rec.start:      1.500 / rec.end:     11.500", "  rec. lat.offset:      2.000",
        "  shot pos.:      0.000 / shot lat.offset:      0.000"}},
      {5,
       {"  rec. offset:      1.500", "  rec.start:      2.000 / rec.end:      2.000",
        "  shot offset:      0.000 / shot position:      0.000"}},
      {2, {"", "", ""}},
  };
  for (const Case& c : cases) {
    Header.DataType = c.type;
    Header.XStart = 1.5;
    Header.XEnd = 11.5;
    Header.YStart = Header.YEnd = 2;
    Header.TraceCount = 11;
    Header.TraceIncrement = 1;
    Header.SamplesPerTrace = 512;
    Header.TimeIncrement = 0.125f;
    ImportSettings.MultiFileList = {"LINE.DZT"};
    ProjectTree.ImportDataFileName = "/p/ROHDATA/LINE____.DAT";
    ASSERT_TRUE(OpenImportReport(dir.str()));
    WriteConversionReport(1, 160);
    CloseImportReport();
    const auto lines = ReportLines();
    // Two opening lines and a block of nine. The count stays at 11 in each round, so opening the
    // report starts it afresh and does not append.
    ASSERT_EQ(lines.size(), 11u) << c.type;
    EXPECT_EQ(lines[2], "1.conversion:");
    EXPECT_EQ(lines[4], "  outputfile: /p/ROHDATA/LINE____.DAT");
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_EQ(lines[5 + k], c.lines[k]) << c.type;
    EXPECT_EQ(lines[8], "  traces: 11 -  traceincrement:     1.0000");
    EXPECT_EQ(lines[9], "  samples: 512 -  timeincrement:     0.1250");
    EXPECT_EQ(lines[10], "");
  }
}

// A line needs a file name, two axis letters and four numbers; an output name and a comment may
// follow. Letters are stored in upper case, and blanks or tabs separate the tokens.
TEST_F(ImportReportTest, GeometryLinesNeedSevenTokens) {
  TGeometryLine entry;
  entry.Comment = "kept";
  bool failed = true;
  ParseGeometryLine("LINE1.DAT x y 0 100. 5 5", entry, failed);
  ASSERT_FALSE(failed);
  EXPECT_EQ(entry.FileName, "LINE1.DAT");
  EXPECT_EQ(entry.ProfileLetter, "X");
  EXPECT_EQ(entry.ConstantLetter, "Y");
  EXPECT_DOUBLE_EQ(entry.ProfileEnd, 100.0);
  EXPECT_DOUBLE_EQ(entry.ConstantStart, 5.0);
  // A line without a comment leaves the entry's earlier one in place.
  EXPECT_EQ(entry.Comment, "kept");

  ParseGeometryLine("L2\tZ\tX\t-1.5\t2\t3\t4\tOUT a long comment", entry, failed);
  ASSERT_FALSE(failed);
  EXPECT_EQ(entry.OutputName, "OUT");
  EXPECT_EQ(entry.Comment, "a long comment");

  // In turn: six tokens, an unknown axis letter, a decimal comma and an empty line.
  for (const char* bad : {"LINE1.DAT x y 0 100 5", "LINE1.DAT w y 0 1 2 3", "LINE1.DAT x y 0 1,5 2 3", ""}) {
    ParseGeometryLine(bad, entry, failed);
    EXPECT_TRUE(failed) << bad;
  }
  // The list variant signals a bad line by returning an empty name instead of setting a flag.
  EXPECT_EQ(ParseGeometryListLine("LINE1.DAT x y 0 100 5", entry), "");
  EXPECT_EQ(ParseGeometryListLine("LINE1.DAT x y 0 100 5 5", entry), "LINE1.DAT");
}

TEST_F(ImportReportTest, GeometryListMustNameEveryChosenFile) {
  testsupport::WriteText(dir.file("geometry.lst"),
                         "a1.dat x y 0 1 0 0 o comment text\n\nB2.DAT x y 0 1 1 1\n");
  // Names are matched without regard to case, and the blank line in the list is skipped.
  Choose({"A1.DAT", "b2.dat"});
  bool failed = true;
  CheckGeometryFileList(failed, dir.file("geometry.lst"));
  EXPECT_FALSE(failed);
  EXPECT_EQ(Header.HeaderCommentLines[0], "comment text");

  Choose({"A1.DAT", "C3.DAT"});
  CheckGeometryFileList(failed, dir.file("geometry.lst"));
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(),
            "at least one choosen file not found within the geometry file - please check");

  // One short line spoils the whole list, and the message then names the file.
  testsupport::WriteText(dir.file("bad.lst"), "a1.dat x y 0 1 0\n");
  CheckGeometryFileList(failed, dir.file("bad.lst"));
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during reading geometry file " + dir.file("bad.lst"));
}

// The fourth token announces how many angles follow, and the two must agree. The failing lines
// have 129 angles, one angle too few, and a tilt that is no number.
TEST_F(ImportReportTest, MultiComponentLinesHoldUpTo128Angles) {
  TMultiComponentLine entry;
  bool failed = true;
  ParseMultiComponentLine("shot1.sg2 10 5 3 0 90 -90", entry, failed);
  ASSERT_FALSE(failed);
  EXPECT_EQ(entry.FileName, "shot1.sg2");
  EXPECT_DOUBLE_EQ(entry.Azimuth, 10);
  EXPECT_DOUBLE_EQ(entry.Tilt, 5);
  EXPECT_EQ(entry.Angles, (std::vector<double>{0, 90, -90}));
  std::string many = "f 0 0 129";
  for (int i = 0; i < 129; ++i)
    many += " 1";
  for (const std::string& bad : {many, std::string("f 0 0 3 0 90"), std::string("f 0 x 1 0")}) {
    ParseMultiComponentLine(bad, entry, failed);
    EXPECT_TRUE(failed) << bad;
  }
}

// For type 5 the receivers share one X, so XEnd drops its 9 for the 3 of XStart, and the Z pair
// supplies shot position and lateral offset.
TEST_F(ImportReportTest, ShotCoordinatesFollowTheDataType) {
  Header.DataType = 5;
  Header.XStart = 3;
  Header.XEnd = 9;
  Header.ZStart = 1.5;
  Header.ZEnd = 2.5;
  SetShotProfileCoordinates(true);
  EXPECT_EQ(Header.ProfileDirection, "Y");
  EXPECT_DOUBLE_EQ(Header.XEnd, 3);
  EXPECT_FLOAT_EQ(Header.ShotPosition, 1.5f);
  EXPECT_FLOAT_EQ(Header.ShotLateralOffset, 2.5f);

  StartupState.ConversionSequence = "several lines";
  Header.DataType = 1;
  Header.TraceCount = 5;
  Header.XStart = 0;
  Header.XEnd = 8;
  Header.YStart = 4;
  SetShotProfileCoordinates(false);
  EXPECT_DOUBLE_EQ(Header.YEnd, 4);
  // Five traces from 0 to 8 have four gaps, so the increment is 8 / 4 = 2.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 2.0f);

  Header.XStart = 0.25;
  ResetSeveralShotsCoordinates(true);
  // For several shots XStart carries the increment. It has to be saved before XStart and XEnd are
  // overwritten with 1 and 2.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.25f);
  EXPECT_DOUBLE_EQ(Header.XStart, 1);
  EXPECT_DOUBLE_EQ(Header.XEnd, 2);
  EXPECT_FLOAT_EQ(Header.ShotPosition, 0);
}

// X and Y hold the smallest and largest receiver coordinates, so the order of the traces does not
// matter: 5 then 2 gives 2 to 5. The Z pair holds the shot's X and Y. The call for trace 1 has to
// begin the range anew, since a 0 left in XStart would hide the true minimum.
TEST_F(ImportReportTest, SeveralShotLinesSpanTheirReceivers) {
  auto& th = TraceIo.TraceHeader();
  th.ShotX = 7;
  th.ShotY = 8;
  th.ReceiverX = 5;
  th.ReceiverY = 1;
  TrackShotLineCoordinates(1);
  th.ReceiverX = 2;
  th.ReceiverY = 4;
  TrackShotLineCoordinates(2);
  EXPECT_DOUBLE_EQ(Header.XStart, 2);
  EXPECT_DOUBLE_EQ(Header.XEnd, 5);
  EXPECT_DOUBLE_EQ(Header.YStart, 1);
  EXPECT_DOUBLE_EQ(Header.YEnd, 4);
  EXPECT_DOUBLE_EQ(Header.ZStart, 7);
  EXPECT_DOUBLE_EQ(Header.ZEnd, 8);
}
