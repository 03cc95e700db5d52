// The text kinds of the pick reader, from the example lines of the formats.
#include "interpretation/PickFiles.h"
#include "interpretation/PickReading.h"

#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class PickText : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    PickSets = TPickSetGlobals{};
    PickReadingHooks = TPickReadingHooks{};
    PickReadingHooks.PickVelocity = [] { return 0.1f; };
    Settings.CrossholeLayout = false;
    PlotSettings.UseTraceHeaderDistances = false;
    Header = THeaderGlobals{};
    Header.TraceIncrement = 0.5f;
    ProfileRange.ProfileStart = 0;
  }
  // Reads text as a file of the kind into the actual picks.
  bool Read(const std::string& text, std::int32_t kind, bool replace = true, bool useDataFile = false) {
    testsupport::WriteText(dir.file("p.txt"), text);
    bool error = false;
    ReadPickFile(count, set, error, dir.file("p.txt"), replace, false, false, kind, useDataFile);
    return !error;
  }
  TotalLineGraphRecord& set = PickSets.ActualPicks;
  std::int32_t& count = PickSets.ActualPickCount;
  testsupport::TempDir dir;
};

TEST_F(PickText, TwoColumnsEndAtTheFirstEmptyLine) {
  ASSERT_TRUE(Read("12.5 40.25\n\n13 50\n", kPickKindTwoColumns));
  ASSERT_EQ(count, 1);
  const TPickRecord& p = PickAt(set, 1);
  EXPECT_EQ(+p.Distance, 12.5);
  EXPECT_EQ(+p.RecX, 12.5);
  EXPECT_EQ(+p.Time, 40.25);
  EXPECT_EQ(+p.Velocity, 0.0f);
  EXPECT_EQ(+p.TraceNo, 26); // round(12.5 / 0.5) + 1
  // A value that is no number ends the file there; what came before stays.
  ASSERT_TRUE(Read("1 2\n3 x\n5 6\n", kPickKindTwoColumns));
  EXPECT_EQ(count, 1);
}

TEST_F(PickText, TomographyKindFollowsTheValuesOfTheFirstLine) {
  // Asked for 3D, six values a line: read as 2D, distance from receiver x.
  ASSERT_TRUE(Read("30.5 2 1 2 7 8\n", kPickKindTomo3D));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(+PickAt(set, 1).Distance, 7.0);
  EXPECT_EQ(+PickAt(set, 1).Code, 2);
  EXPECT_EQ(+PickAt(set, 1).Velocity, 0.1f);
  // A profile along y (lower case) gives receiver y, but only for the profile.
  Header.ProfileDirection = "y";
  ASSERT_TRUE(Read("30.5 2 1 2 7 8\n", kPickKindTomo2D, true, true));
  EXPECT_EQ(+PickAt(set, 1).Distance, 8.0);
  ASSERT_TRUE(Read("30.5 2 1 2 7 8\n", kPickKindTomo2D, true, false));
  EXPECT_EQ(+PickAt(set, 1).Distance, 7.0);
  // Asked for 2D, eight values: read as 3D without a profile: trace 1.
  ASSERT_TRUE(Read("30.5 2.5 1 2 3 4 5 6\n", kPickKindTomo2D));
  ASSERT_EQ(count, 1);
  const TPickRecord& p = PickAt(set, 1);
  EXPECT_EQ(+p.ShotZ, 3.0);
  EXPECT_EQ(+p.RecZ, 6.0);
  EXPECT_EQ(+p.Code, 2); // round(2.5) to even
  EXPECT_EQ(+p.TraceNo, 1);
  EXPECT_EQ(+p.Distance, 4.0);
}

TEST_F(PickText, MatrixGivesOnePickPerShot) {
  ASSERT_TRUE(Read("0\t10\t20\n0 0 0\n5 0 1.5 2.5 3\n", kPickKindMatrix));
  ASSERT_EQ(count, 3);
  for (int s = 0; s < 3; ++s) {
    const TPickRecord& p = PickAt(set, s + 1);
    EXPECT_EQ(+p.Distance, 5.0);
    EXPECT_EQ(+p.ShotX, 10.0 * s);
  }
  EXPECT_EQ(+PickAt(set, 3).Time, 3.0); // a last time of one digit is read too
  // Commas are decimal points.
  ASSERT_TRUE(Read("0\n0\n5,5 0 1,25\n", kPickKindMatrix));
  EXPECT_EQ(+PickAt(set, 1).Distance, 5.5);
  EXPECT_EQ(+PickAt(set, 1).Time, 1.25);
}

TEST_F(PickText, ColumnsAreSortedOutByTheirNumber) {
  struct Case {
    const char* line;
    double recX, time;
    float amplitude;
    std::int32_t code;
  };
  const Case cases[] = {
      {"1 0 20 0 7", 0, 20, 7, 0},
      {"1 0 20 0 7 4", 0, 20, 7, 4},
      {"1 0 3 4 5 20 0 7 9", 3, 20, 7, 9},
      {"1 0 11 12 13 3 4 5 20 0 7 2", 3, 20, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(Read(std::string(c.line) + "\n", kPickKindColumns));
    ASSERT_EQ(count, 1);
    const TPickRecord& p = PickAt(set, 1);
    EXPECT_EQ(+p.Distance, 1.0);
    EXPECT_EQ(+p.RecX, c.recX);
    EXPECT_EQ(+p.Time, c.time);
    EXPECT_EQ(+p.Amplitude, c.amplitude);
    EXPECT_EQ(+p.Code, c.code);
  }
}

TEST_F(PickText, DifferenceLinesGiveTwoPicks) {
  ASSERT_TRUE(Read("100 2 0 0 30 32 4 1 2 3 4\n200 2 0 0 40 41 5\n", kPickKindDifference));
  ASSERT_EQ(count, 4);
  EXPECT_EQ(+PickAt(set, 1).Distance, 98.0);
  EXPECT_EQ(+PickAt(set, 1).Time, 30.0);
  EXPECT_EQ(+PickAt(set, 2).Distance, 100.0);
  EXPECT_EQ(+PickAt(set, 2).Time, 32.0);
  EXPECT_EQ(+PickAt(set, 2).Code, 4);
  // The second line keeps the coordinates of the first.
  EXPECT_EQ(+PickAt(set, 4).RecY, 4.0);
  EXPECT_EQ(+PickAt(set, 4).Code, 5);
}

TEST_F(PickText, UnitsAndAppendingFollowTheSet) {
  Header.DistanceDimension = "FOOT";
  Header.TimeDimension = "";
  StoreShortString(set.LineGraphHeader.Code1, 40, "kept");
  ASSERT_TRUE(Read("1 2\n", kPickKindTwoColumns));
  EXPECT_EQ(Header.DistanceDimension, "METER");
  EXPECT_EQ(Header.TimeDimension, "ms");
  EXPECT_EQ(PickSetTimeDimension(set.LineGraphHeader), "ms");
  EXPECT_EQ(LoadShortString(set.LineGraphHeader.Code1, 40), "kept");
  // The set's own unit wins over the current one.
  StoreShortString(set.LineGraphHeader.TimeDimension, 20, "ns");
  ASSERT_TRUE(Read("3 4\n", kPickKindTwoColumns, false));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Header.TimeDimension, "ns");
}

TEST_F(PickText, MissingFilesAndNamesAreReported) {
  bool error = false;
  ReadPickFile(count, set, error, "", true, false, false, kPickKindTwoColumns, false);
  EXPECT_TRUE(error);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  ReadPickFile(count, set, error, dir.file("none.txt"), true, false, false, kPickKindColumns, false);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening ASCII pick file " + dir.file("none.txt"));
  ReadPickFile(count, set, error, dir.file("none.txt"), true, false, false, kPickKindTomo3D, false);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during assing datafile " + dir.file("none.txt"));
  // The free format without a saved layout is refused openly, the set stays.
  Settings.ProgramDataDirectory = dir.str();
  testsupport::WriteText(dir.file("free.pck"), "1 2\n");
  ReadPickFile(count, set, error, dir.file("free.pck"), true, false, false, kPickKindFreeFormat, false);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "no columns of the ASCII-free format chosen within the pick save menu - " + dir.file("free.pck") +
                " is not read");
  // The file name reaches the pick-save dialog's box when it exists.
  PickSaveLink.Exists = true;
  testsupport::WriteText(dir.file("line7.pck"), "1 2\n");
  ReadPickFile(count, set, error, dir.file("line7.pck"), true, true, false, kPickKindTwoColumns, false);
  EXPECT_EQ(PickSaveLink.FileName, "LINE7");
  PickSaveLink = TPickSaveLink{};
}

TEST(PickKinds, FilterIndexesMapToKinds) {
  const std::pair<int, int> table[] = {{1, 1}, {2, 2}, {3, 3}, {4, 8}, {5, 6}, {6, 7}};
  for (auto [index, kind] : table)
    EXPECT_EQ(PickKindOfFilterIndex(index), kind) << index;
}

} // namespace
