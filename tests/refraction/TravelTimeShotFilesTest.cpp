/*
 * Checks how a set of travel time picks gets zero times at its shots, is sorted to midpoints and
 * is split into one pick file per shot. Each test builds a small set in memory, passes it on
 * together with its pick count and then looks at the changed set or at the files in the LINEDATA
 * folder of a temporary project. The functions depend on globals such as Settings and
 * TravelTimeAnalysis, which the fixture sets up before each test. PickAt counts from 1, while
 * LineGraphValues counts from 0.
 */
#include "refraction/TravelTimeShotFiles.h"

#include "interpretation/PickFiles.h"
#include "interpretation/PickReading.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "refraction/TravelTimeSets.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace {

using platform::Dialogs;

// Code starts at 2, so a code of 0 in a result must have been written by the function under test.
TPickRecord Pick(double sx, double sy, double rx, double ry, double t, std::int32_t shot = 0) {
  TPickRecord p{};
  p.ShotX = sx, p.ShotY = sy, p.RecX = rx, p.RecY = ry, p.Time = t, p.ShotNo = shot, p.Code = 2;
  p.Distance = rx;
  return p;
}

class ShotFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    TravelTimeAnalysis = TTravelTimeAnalysisState{};
    Settings.ProjectDirectory = dir.str();
    // PickFiles iterates over this folder and would throw if it did not exist.
    platform::CreateDirectories(dir.file("LINEDATA"));
    Dialogs::Reset();
  }
  void TearDown() override { TravelTimeAnalysis = TTravelTimeAnalysisState{}; }
  static TotalLineGraphRecord SetOf(const std::vector<TPickRecord>& picks) {
    TotalLineGraphRecord s;
    StoreShortString(s.LineGraphHeader.TimeDimension, 20, "ms");
    StoreShortString(s.LineGraphHeader.DistanceDimension, 20, "METER");
    s.LineGraphValues = picks;
    return s;
  }
  std::vector<std::string> PickFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("LINEDATA")))
      names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before a test compares
    // them with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<TPickRecord> Read(const std::string& name) const {
    TotalLineGraphRecord s;
    std::int32_t n = 0;
    bool error = false;
    ReadPickFile(n, s, error, dir.file("LINEDATA/" + name), true, false, false, 1, false);
    EXPECT_FALSE(error);
    // The number of picks read comes back in n, apart from the vector, so the vector is cut to n
    // before its size is compared.
    s.LineGraphValues.resize(static_cast<std::size_t>(n));
    return s.LineGraphValues;
  }
  testsupport::TempDir dir;
};

TEST_F(ShotFilesTest, ZeroTimesAtEveryShotWithoutRepeats) {
  // Shot 1 holds a pick at its shot (not the first of its picks): it becomes
  // 0 and the inserted zero pick repeating it goes again; shot 2 has none.
  TotalLineGraphRecord set = SetOf({Pick(0, 0, 5, 0, 2.5, 1), Pick(0, 0, 0, 0, 0.3, 1), Pick(0, 0, 10, 0, 5, 1),
                                    Pick(20, 0, 10, 0, 5, 2), Pick(20, 0, 15, 0, 2.5, 2)});
  set.LineGraphValues[3].ShotZ = 4;
  std::int32_t n = 5;
  // Five picks become six: shot 1 ends with the one pick it had at its shot, shot 2 gains one.
  // ShotZ 4 plus the 1.5 passed here gives the RecZ of 5.5 checked below.
  InsertShotZeroTimes(set, n, 1.5);
  ASSERT_EQ(n, 6);
  std::int32_t zeros = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(set, i);
    if (p.RecX != p.ShotX) continue;
    ++zeros;
    EXPECT_EQ(p.Time, 0);
    if (p.ShotX == 20) {
      EXPECT_EQ(p.RecZ, 5.5);
      EXPECT_EQ(p.Distance, 20);
      EXPECT_EQ(p.Code, 0);
    }
  }
  EXPECT_EQ(zeros, 2);
}

TEST_F(ShotFilesTest, CmpSortOnTheBinGrid) {
  struct Case {
    double shot, receiver;
    float bin;
    double midpoint;
  };
  // Without a bin the midpoint stays as it is, (10 + 16.4) / 2 = 13.2. With a bin of 2 it moves to
  // the nearest multiple: 13.2 / 2 = 6.6 gives 7 and so 14, and 14.9 / 2 = 7.45 gives 14 too. The
  // halfway case 13 / 2 = 6.5 ends at 6, so 12, from either shooting direction.
  const std::vector<Case> cases = {
      {10, 16.4, 0, 13.2}, {10, 16.4, 2, 14}, {10, 19.8, 2, 14}, {10, 16, 2, 12}, {20, 6, 2, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.receiver);
    TotalLineGraphRecord set = SetOf({Pick(c.shot, 0, c.receiver, 0, 7, 3)});
    std::int32_t n = 1;
    SortTravelTimesToCmp(set, n, c.bin);
    const TPickRecord& p = PickAt(set, 1);
    EXPECT_NEAR(p.ShotX, c.midpoint, 1e-12);
    // The signed offset, shot minus receiver, is counted from the midpoint: 13.2 + (10 - 16.4) =
    // 6.8 in the first case.
    EXPECT_NEAR(p.RecX, c.midpoint + (c.shot - c.receiver), 1e-12);
    EXPECT_EQ(p.Distance, p.RecX);
    EXPECT_EQ(p.Time, 7);
    EXPECT_EQ(p.ShotNo, 0);
    EXPECT_EQ(p.Code, 0);
  }
  // A line along y keeps its distances in y.
  TotalLineGraphRecord set = SetOf({Pick(0, 0, 0, 10, 1), Pick(0, 0, 0, 20, 2)});
  std::int32_t n = 2;
  SortTravelTimesToCmp(set, n, 0);
  // Shot 0 and receiver 20 have the midpoint 10, and 10 + (0 - 20) = -10 becomes both the
  // receiver's y and the distance.
  EXPECT_EQ(PickAt(set, 2).ShotY, 10);
  EXPECT_EQ(PickAt(set, 2).RecY, -10);
  EXPECT_EQ(PickAt(set, 2).Distance, -10);
}

TEST_F(ShotFilesTest, AutomaticNamesOfTheShotCoordinate) {
  const TShotFileSearch search;
  struct Case {
    float scaling;
    double x;
    const char* name;
  };
  // Four digits follow the prefix: 12.34 times 10 is 123.4 and gives 0123, 123456 keeps its first
  // four digits, and 2.5 gives 0002.
  for (const Case& c : {Case{10, 12.34, "LINE0123"}, Case{1, 123456, "LINE1234"}, Case{1, 2.5, "LINE0002"}})
    EXPECT_EQ(MakeShotPickFileName(TShotFileNaming::Automatic, Pick(c.x, 0, 0, 0, 1), "LINE", c.scaling, search),
              c.name);
  // Receivers spread along y name the shots by y.
  TravelTimeAnalysis.Plot.ReceiverYSpread = 100;
  EXPECT_EQ(MakeShotPickFileName(TShotFileNaming::Automatic, Pick(5, 7, 0, 0, 1), "AB", 1, search), "AB0007");
}

TEST_F(ShotFilesTest, OneFilePerShotAndZeroTimesLeftOut) {
  TotalLineGraphRecord set = SetOf({Pick(0, 0, 0, 0, 0, 1), Pick(0, 0, 5, 0, 2, 1), Pick(0, 0, 10, 0, 4, 1),
                                    Pick(30, 0, 30, 0, 0, 2), Pick(30, 0, 25, 0, 2, 2)});
  EXPECT_TRUE(WriteSingleShotPickFiles(set, 5, TShotFileNaming::Automatic, true, 1, "LINE1", TShotFileSearch{}));
  EXPECT_EQ(PickFiles(), (std::vector<std::string>{"LINE0000.PCK", "LINE0030.PCK"}));
  // Each shot loses its zero time: three picks leave two in the first file, two leave one in the
  // second. Of the prefix LINE1 only four characters enter the names.
  EXPECT_EQ(Read("LINE0000.PCK").size(), 2u);
  const auto second = Read("LINE0030.PCK");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].RecX, 25);
  EXPECT_EQ(TravelTimeAnalysis.TravelTimeSetCounts[2], 0);
  // Kept with the box unchecked; a typed name stays inside LINEDATA.
  EXPECT_TRUE(WriteSingleShotPickFiles(set, 5, TShotFileNaming::Automatic, false, 1, "../x", TShotFileSearch{}));
  EXPECT_EQ(Read("LINE0000.PCK").size(), 2u);
  EXPECT_EQ(Read("x0000.PCK").size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x0000.PCK"));
}

TEST_F(ShotFilesTest, NamesFromTheMatchingShotFile) {
  // Two raw shot files: shot 0 with receivers 0..15 m, shot 30 with 20..35 m.
  platform::CreateDirectories(dir.file("ROHDATA"));
  for (const auto& [name, shot, start] : {std::tuple{"SHOTA.DAT", 0.0, 0.0}, std::tuple{"SHOTB.DAT", 30.0, 20.0}}) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.file("ROHDATA");
    p.Name = name;
    p.TraceIncrement = 5; // receivers over 15 m
    // Structured bindings cannot be captured directly before C++20, so the lambda copies both
    // values into captures of its own.
    p.Parameters = [shot = shot, start = start] {
      Header.ShotPosition = static_cast<float>(shot);
      Header.XStart = start;
    };
    testsupport::WriteSyntheticProfile(p);
  }
  TotalLineGraphRecord set = SetOf({Pick(0, 0, 5, 0, 2, 1), Pick(0, 0, 10, 0, 4, 1), Pick(30, 0, 25, 0, 2, 2),
                                    Pick(30, 0, 50, 0, 9, 2)});
  TShotFileSearch search;
  // Shot 30 with its receiver at 25 m falls into 20..35 m. The name found is that of the parameter
  // file, not of the data file.
  EXPECT_EQ(platform::ExtractFileName(FindShotDataFile(search, PickAt(set, 3))), "SHOTB.PAR");
  EXPECT_EQ(MakeShotPickFileName(TShotFileNaming::FromOriginalData, PickAt(set, 1), "", 1, search), "SHOTA.PAR");
  // The receiver at 50 m lies on no shot file: its group has no name, which
  // the pick-file writer refuses.
  EXPECT_FALSE(WriteSingleShotPickFiles(set, 4, TShotFileNaming::FromOriginalData, false, 1, "X", search));
  // The refused group does not undo the others: both named groups have their files, and SHOTB.PCK
  // holds just the receiver at 25 m.
  EXPECT_EQ(PickFiles(), (std::vector<std::string>{"SHOTA.PCK", "SHOTB.PCK"}));
  EXPECT_EQ(Read("SHOTB.PCK").size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "file name not specified");
  // Processed files: the pattern of the parameter files.
  EXPECT_EQ(ShotFilePattern({false, "*.01t"}), "*.01R");
  EXPECT_EQ(ShotFilePattern({false, "*.01x"}), "*.01x");
  EXPECT_EQ(ShotFilePattern({true, "*.01t"}), "*.par");
}

} // namespace
