/*
 * Checks the conversion of an instrument's offset file into ASCII/CorrectOffset.txt, from
 * splitting a line into fields to the layout of the written table. Convert stores the given text
 * in the temporary folder, runs the conversion and returns its failed flag; Output returns the
 * resulting bytes. The writer takes no path, so the fixture points Settings.ProjectDirectory at
 * the temporary folder. Both input forms give a channel number, the negated second offset and then
 * the first offset.
 */
#include "datafile/OffsetTable.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using platform::Dialogs;
using testsupport::TempDir;

namespace {

class OffsetTableTest : public ::testing::Test {
protected:
  // Settings must be reset before the separator and the project directory are set, or the reset
  // would wipe them. The ASCII folder is made here because the writer reports an error when it is
  // absent.
  void SetUp() override {
    Settings = TSettings{};
    SetDecimalSeparatorSetting('.');
    OffsetTable = TOffsetTableGlobals{};
    Dialogs::Reset();
    std::filesystem::create_directory(dir.path() / "ASCII");
    Settings.ProjectDirectory = dir.str();
  }
  // Some tests switch to a decimal comma; restoring the point keeps that from reaching later
  // tests.
  void TearDown() override { SetDecimalSeparatorSetting('.'); }

  // Works on raw bytes, so the CR LF line ends are part of the comparison.
  std::string Output() const {
    auto bytes = testsupport::ReadAllBytes(dir.file("ASCII/CorrectOffset.txt"));
    return std::string(bytes.begin(), bytes.end());
  }

  // failed starts false, so a true result was set by the conversion.
  bool Convert(const std::string& text, bool textForm) {
    testsupport::WriteText(dir.file("offsets.in"), text);
    bool failed = false;
    ConvertOffsetFileToCorrectOffset(dir.file("offsets.in"), textForm, failed);
    return failed;
  }

  TempDir dir;
};

} // namespace

TEST_F(OffsetTableTest, CsvFieldSkipsSeparatorsBlanksAndTabs) {
  std::string field;
  // Positions count from 1. After "12.5" the position is 5, on the first comma; the next call
  // skips both commas, takes the 3 at 7 and stops at 8, one past the end. Further calls there give
  // an empty field and leave the position alone.
  std::int32_t pos = 1;
  ExtractNextCsvField("12.5,,3", field, pos, ',');
  EXPECT_EQ(field, "12.5");
  EXPECT_EQ(pos, 5);
  ExtractNextCsvField("12.5,,3", field, pos, ',');
  EXPECT_EQ(field, "3");
  EXPECT_EQ(pos, 8);
  ExtractNextCsvField("12.5,,3", field, pos, ',');
  EXPECT_EQ(field, "");
  EXPECT_EQ(pos, 8);

  pos = 1;
  ExtractNextCsvField(" \t a;b c", field, pos, ';');
  EXPECT_EQ(field, "a");
  // The blank ends the field although the separator is a semicolon, so "b c" gives "b".
  ExtractNextCsvField(" \t a;b c", field, pos, ';');
  EXPECT_EQ(field, "b");

  pos = 1;
  ExtractNextCsvField("", field, pos, ',');
  EXPECT_EQ(field, "");
  EXPECT_EQ(pos, 1);
}

TEST_F(OffsetTableTest, CsvFieldOfALineWithFourCommasAtSevenIsEmpty) {
  std::string field = "old";
  std::int32_t pos = 1;
  // Commas fill columns 6 to 10 here, so columns 7 to 10 hold four of them. Such a line gives an
  // empty field and the position does not move, which is why the later calls still start at 1.
  ExtractNextCsvField("abc12,,,,,9", field, pos, ',');
  EXPECT_EQ(field, "");
  EXPECT_EQ(pos, 1);
  ExtractNextCsvField("abcdef,,,,", field, pos, ',');
  EXPECT_EQ(field, "");
  ExtractNextCsvField("abcdef,,,", field, pos, ','); // only three commas there
  EXPECT_EQ(field, "abcdef");
}

TEST_F(OffsetTableTest, TextFormTakesFieldsThreeAndFourAndNumbersChannelsFromOne) {
  // The fourth field is negated and written first, then the third: 0.5 0.25 becomes -0.25 0.5.
  EXPECT_FALSE(Convert("1 a 0.5 0.25\r\n2 b 0.5 -0.25\r\n", true));
  EXPECT_EQ(Output(), "1    -0.250000     0.500000\r\n"
                      "2     0.250000     0.500000\r\n");
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(OffsetTableTest, TextFormIgnoresFieldsAfterTheFourth) {
  EXPECT_FALSE(Convert("7 a 0.5 0.25 comment\n", true));
  // The channel is 1 although the line starts with 7: this form counts lines and ignores the first
  // field.
  EXPECT_EQ(Output(), "1    -0.250000     0.500000\r\n");
}

TEST_F(OffsetTableTest, TextFormUsesTheDecimalSeparatorOfTheSettings) {
  SetDecimalSeparatorSetting(',');
  EXPECT_FALSE(Convert("x\ty\t1,5\t-2,125\n", true));
  EXPECT_EQ(Output(), "1     2.125000     1.500000\r\n");
}

TEST_F(OffsetTableTest, NumericFormWritesTheChannelOneHigher) {
  // Lines keep their input order, so channel 4 stands before channel 1. Fields two and three hold
  // the offsets, and a negated 0 is printed without a sign. The fourth field does not reach the
  // table.
  EXPECT_FALSE(Convert("3 0.1 0.2 0\n0 -1.5 0 7\n", false));
  EXPECT_EQ(Output(), "4    -0.200000     0.100000\r\n"
                      "1     0.000000    -1.500000\r\n");
}

TEST_F(OffsetTableTest, NumericFormReadsPointDecimalsWhateverTheSettings) {
  SetDecimalSeparatorSetting(',');
  // A leading plus and an exponent are accepted, and the decimal comma in the settings has no
  // effect on this form.
  EXPECT_FALSE(Convert("1 +0.5 1e-1 0\n", false));
  EXPECT_EQ(Output(), "2    -0.100000     0.500000\r\n");
}

TEST_F(OffsetTableTest, BlankLinesHoldNoChannel) {
  // The second entry stands on the fourth line yet gets channel 2, because empty lines and lines
  // of blanks and tabs do not advance the count.
  EXPECT_FALSE(Convert("1 a 1 2\n\n  \t\n2 b 3 4\n\n", true));
  EXPECT_EQ(Output(), "1    -2.000000     1.000000\r\n"
                      "2    -4.000000     3.000000\r\n");
}

TEST_F(OffsetTableTest, ALineThatDoesNotParseFailsAndKeepsTheOldFile) {
  struct Case {
    const char* text;
    bool textForm;
  };
  const Case cases[] = {
      {"1 a 0.5 0.25\n1 a x 0.25\n", true}, // field 3 not a number
      {"1 a 0.5\n", true},                  // field 4 missing
      {"1 a - 0.5\n", true},                // a lone sign is no number
      {"3 abc 0.2 0\n", false},
      {"3 0.1\n", false},
      {"3 0.1 0.2 0 9\n", false},
      {"3.5 0.1 0.2 0\n", false},
      {"3 0.1 0.2 x\n", false},
      {"3 0.1 nan 0\n", false},
      {"99999999999 0.1 0.2 0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::WriteText(dir.file("ASCII/CorrectOffset.txt"), "old table\r\n");
    Dialogs::Reset();
    EXPECT_TRUE(Convert(c.text, c.textForm));
    EXPECT_EQ(Output(), "old table\r\n");
    EXPECT_TRUE(Dialogs::Shown().empty()); // the import reports it in its own words
  }
}

TEST_F(OffsetTableTest, MissingInstrumentFileIsReported) {
  bool failed = false;
  std::string name = dir.file("nothere.ord");
  ConvertOffsetFileToCorrectOffset(name, false, failed);
  EXPECT_TRUE(failed);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text,
            "error during assigning original ImpulseRadar or Mira Offset file" + name);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
  EXPECT_EQ(Dialogs::Shown()[0].Buttons, static_cast<unsigned>(platform::mbOK));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/CorrectOffset.txt")));
}

TEST_F(OffsetTableTest, UnwritableTargetIsReported) {
  // Removes the folder made in SetUp, so the target cannot be created.
  std::filesystem::remove(dir.path() / "ASCII");
  EXPECT_TRUE(Convert("1 0.1 0.2 0\n", false));
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "error during assigning Correct offset file CorrectOffset.txt");

  Dialogs::Reset();
  bool failed = false;
  WriteCorrectOffsetFile(failed, 1);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during assigning Correct offset file CorrectOffset.txt");
}

TEST_F(OffsetTableTest, WriteTableLinesOfChannelsOneToCount) {
  OffsetTable.CorrectOffsetColumn2[0] = 9; // channel 0 is never written
  OffsetTable.CorrectOffsetColumn2[1] = -0.25f;
  OffsetTable.CorrectOffsetColumn3[1] = 0.5f;
  // A number is padded to 12 places after a blank; this one needs 14, so the column grows instead
  // of cutting digits.
  OffsetTable.CorrectOffsetColumn2[2] = 1234567.0f;
  // Negative zero must come out as 0.000000.
  OffsetTable.CorrectOffsetColumn3[2] = -0.0f;
  bool failed = true;
  WriteCorrectOffsetFile(failed, 2);
  EXPECT_FALSE(failed);
  EXPECT_EQ(Output(), "1    -0.250000     0.500000\r\n"
                      "2 1234567.000000     0.000000\r\n");

  // A count of 0 is no failure: the file is emptied and the earlier two lines are gone.
  WriteCorrectOffsetFile(failed, 0);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(std::filesystem::exists(dir.file("ASCII/CorrectOffset.txt")));
  EXPECT_EQ(Output(), "");
}

TEST_F(OffsetTableTest, CountBeyondTheTableStopsAtChannel128) {
  // 128 is the last channel written; its value shows that the limit includes it, and the 128 line
  // ends show that the count of 500 was cut.
  OffsetTable.CorrectOffsetColumn3[128] = 2.5f;
  bool failed = true;
  WriteCorrectOffsetFile(failed, 500);
  EXPECT_FALSE(failed);
  std::string out = Output();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 128);
  EXPECT_NE(out.find("128     0.000000     2.500000\r\n"), std::string::npos);
}

TEST_F(OffsetTableTest, ExistingFileFoundCaseBlindIsRewrittenInPlace) {
  std::filesystem::remove(dir.path() / "ASCII");
  // The lower-case folder and file must be reused. The two checks for absent names below need a
  // file system that distinguishes case.
  std::filesystem::create_directory(dir.path() / "ascii");
  testsupport::WriteText(dir.file("ascii/correctoffset.txt"), "old\r\n");
  bool failed = true;
  WriteCorrectOffsetFile(failed, 0);
  EXPECT_FALSE(failed);
  EXPECT_EQ(testsupport::ReadAllBytes(dir.file("ascii/correctoffset.txt")).size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "ASCII"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ascii/CorrectOffset.txt")));
}
