/*
 * Picks are moved between measured coordinates and positions along a line: surface distances
 * become x and z through a topography table, and crooked lines are projected on x. The topography
 * commands work on the global working set and report through Dialogs, while projection, lateral
 * correction and time shift are called with a set and its count. The fixture therefore resets the
 * global state before each test and gives it a temporary project directory with an ASCII folder
 * for tables.
 */
#include "refraction/TravelTimeGeometry.h"

#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "refraction/TravelTimeSets.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

TPickRecord Pick(double sx, double sy, double rx, double ry, double t = 1, std::int32_t shot = 1) {
  TPickRecord p{};
  p.ShotX = sx, p.ShotY = sy, p.RecX = rx, p.RecY = ry, p.Time = t, p.ShotNo = shot;
  return p;
}

class GeometryTest : public ::testing::Test {
protected:
  // The settings must be cleared before the project directory is set, or the reset would wipe it.
  void SetUp() override {
    TravelTimeAnalysis = TTravelTimeAnalysisState{};
    Settings = TSettings{};
    Header = THeaderGlobals{};
    Settings.ProjectDirectory = dir.str();
    platform::CreateDirectories(dir.file("ASCII"));
    Dialogs::Reset();
  }
  void TearDown() override { TravelTimeAnalysis = TTravelTimeAnalysisState{}; }
  // The list and its count are stored separately and have to be set together.
  void Use(const std::vector<TPickRecord>& picks) {
    WorkingSet().LineGraphValues = picks;
    WorkingCount() = static_cast<std::int32_t>(picks.size());
  }
  // Each call overwrites the same file, so a table is valid until the next call.
  std::string Table(const std::string& text) {
    const std::string file = dir.file("ASCII/topo.txt");
    testsupport::WriteText(file, text);
    return file;
  }
  TempDir dir;
};

TEST_F(GeometryTest, SurfaceDistancesOfTheTables) {
  struct Case {
    const char* name;
    std::string table;
    double distance, x, z;
  };
  // On the 45 degree slope a distance of 7.07 is the root of 50, hence x = z = 5. The slope is
  // 14.14 long, so a distance of 20 goes on flat for 5.86 to x 15.86 at z 10. A side without
  // points keeps the height at x = 0, and lines that do not begin with two numbers are skipped.
  const std::vector<Case> cases = {
      {"flat", "-50 3\n0 3\n50 3\n", 17.5, 17.5, 3},
      {"flat, negative side", "-50 3\n0 3\n50 3\n", -20, -20, 3},
      {"45 degrees", "0 0\n10 10\n", 7.0710678, 5, 5},
      {"beyond the last point", "0 0\n10 10\n", 20, 10 + (20 - std::sqrt(200.0)), 10},
      {"origin-only side", "0 2\n10 10\n", -3, -3, 2},
      {"separators and bad lines", "x z\n10;10\n0,0\n\t5 \t 5  extra\nfoo 1\n", 7.0710678, 5, 5},
      {"unsorted table", "10 10\n0 0\n5 5\n", 7.0710678, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSurfaceProfile profile;
    bool opened = false;
    ASSERT_TRUE(ReadXZTopography(Table(c.table), false, 0, profile, opened));
    const auto [x, z] = SurfacePointAtDistance(profile, c.distance);
    EXPECT_NEAR(x, c.x, 1e-6);
    EXPECT_NEAR(z, c.z, 1e-6);
  }
  // Altitudes become depths below the reference.
  TSurfaceProfile profile;
  bool opened = false;
  ASSERT_TRUE(ReadXZTopography(Table("0 100\n10 90\n"), true, 100, profile, opened));
  // The reference of 100 less the altitude 90 gives a depth of 10; entry 0 is the point at x = 0.
  EXPECT_EQ(profile.NonNegative[1].second, 10);
}

TEST_F(GeometryTest, TopographyCommandChecksAndMessages) {
  // Empty set, a line off x, a table without x = 0, a missing file.
  EXPECT_FALSE(CheckXZTopographyLine());
  EXPECT_EQ(Dialogs::LastText(), "no traveltimes loaded");
  Use({Pick(0, 0, 5, 0), Pick(0, 0, 10, 1e-5)});
  EXPECT_FALSE(CheckXZTopographyLine());
  EXPECT_EQ(Dialogs::LastText(), "all traveltimes must be strictly orientated in x-direction");
  // A y offset of 5e-7 still counts as on the line, whereas 1e-5 above did not.
  Use({Pick(0, 0, 5, 0), Pick(0, 0, 7.0710678, 5e-7)});
  EXPECT_TRUE(CheckXZTopographyLine());
  EXPECT_FALSE(ApplyXZTopography(Table("1 0\n10 10\n"), false, 0));
  EXPECT_EQ(Dialogs::LastText(), "xz topography must have a value at x=0");
  // A refused table leaves the picks as they were.
  EXPECT_EQ(PickAt(WorkingSet(), 2).RecX, 7.0710678);
  EXPECT_FALSE(ApplyXZTopography(dir.file("ASCII/none.txt"), false, 0));
  EXPECT_EQ(Dialogs::LastText(), "error during opening ascii-file " + dir.file("ASCII/none.txt"));
  ASSERT_TRUE(ApplyXZTopography(Table("0 0\n10 10\n"), false, 0));
  // The receiver's x was a distance along the surface; the 45 degree slope turns 7.07 into x = 5
  // and z = 5.
  EXPECT_NEAR(PickAt(WorkingSet(), 2).RecX, 5, 1e-6);
  EXPECT_NEAR(PickAt(WorkingSet(), 2).RecZ, 5, 1e-6);
  // The undo copy holds the set before.
  UndoTravelTimes();
  EXPECT_EQ(PickAt(WorkingSet(), 2).RecX, 7.0710678);
}

TEST_F(GeometryTest, ProjectionSignsAndTable) {
  // A line towards -x from its first receiver at 100: receivers get positive
  // positions; the shot beyond the first receiver (x 110) is negative only
  // when its y sign differs from the line's too.
  struct Case {
    const char* name;
    double shotY;
    double position;
  };
  // From the first receiver the line runs to smaller x and larger y. The shot lies 10 the other
  // way in x; with y = -3 both directions oppose the line and the position is -10.44, with y = 3
  // it is +10.44.
  for (const Case& c : {Case{"both signs differ", -3, -std::hypot(10, 3)}, Case{"only x differs", 3, std::hypot(10, 3)}}) {
    SCOPED_TRACE(c.name);
    TotalLineGraphRecord set;
    set.LineGraphValues = {Pick(110, c.shotY, 100, 0), Pick(110, c.shotY, 90, 1), Pick(110, c.shotY, 80, 2)};
    ASSERT_TRUE(ProjectTravelTimesOnX(set, 3, TProjectionOrigin::FirstReceiver, 0, ""));
    EXPECT_NEAR(PickAt(set, 1).RecX, 0, 1e-12);
    EXPECT_NEAR(PickAt(set, 2).RecX, std::hypot(10, 1), 1e-12);
    EXPECT_NEAR(PickAt(set, 1).ShotX, c.position, 1e-12);
    // After the projection the whole line lies on y = 0.
    EXPECT_EQ(PickAt(set, 3).RecY, 0);
    EXPECT_EQ(PickAt(set, 3).ShotY, 0);
  }
  // Origin at the smallest x, a start distance and the table of the
  // coordinates before.
  Settings.PickPlaces = 8;
  Settings.PickDecimalPlaces = 1;
  TotalLineGraphRecord set;
  set.LineGraphValues = {Pick(20, 0, 30, 0), Pick(20, 0, 10, 0)};
  set.LineGraphValues[0].ShotZ = 2;
  set.LineGraphValues[0].RecZ = 3;
  // The smallest receiver x is 10 and becomes the start distance: receiver 30 goes to 20 + 100 =
  // 120 and the shot at 20 to 110. The path part of the name is dropped, so the table lands in the
  // ASCII folder.
  ASSERT_TRUE(ProjectTravelTimesOnX(set, 2, TProjectionOrigin::MinX, 100, "../line"));
  EXPECT_EQ(PickAt(set, 1).RecX, 120);
  EXPECT_EQ(PickAt(set, 2).RecX, 100);
  EXPECT_EQ(PickAt(set, 1).ShotX, 110);
  std::ifstream f(dir.file("ASCII/line.DST"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), {});
  // A row holds the pick number, the new receiver position, the old x and y of shot and receiver,
  // then both depths.
  EXPECT_EQ(text, "     1   120.0    20.0     0.0    30.0     0.0     2.0     3.0\r\n"
                  "     2   100.0    20.0     0.0    10.0     0.0     0.0     0.0\r\n");
  // A table that cannot be written is reported; the projection stays.
  Settings.ProjectDirectory = dir.file("missing");
  EXPECT_FALSE(ProjectTravelTimesOnX(set, 2, TProjectionOrigin::MaxX, 0, "line"));
  EXPECT_EQ(Dialogs::LastText().rfind("error during writing outputfile ", 0), 0u);
  // Measured from the largest x, 120, the receiver at 100 now lies at 20.
  EXPECT_EQ(PickAt(set, 2).RecX, 20);
}

TEST_F(GeometryTest, LateralOffsetAndShotShift) {
  TotalLineGraphRecord set;
  set.LineGraphValues = {Pick(0, 0, 3, 4, 1, 1), Pick(0, 0, -3, 4, 1, 2), Pick(1, 1, 1, 1, 1, 3)};
  // The receiver is put at its true distance from the shot, on the side its x offset points to:
  // (3, 4) gives 5 and (-3, 4) gives -5. Without any offset it stays at the shot.
  CorrectLateralOffset(set, 3);
  EXPECT_EQ(PickAt(set, 1).RecX, 5);
  EXPECT_EQ(PickAt(set, 1).RecY, 0);
  EXPECT_EQ(PickAt(set, 2).RecX, -5);
  EXPECT_EQ(PickAt(set, 3).RecX, 1);
  EXPECT_EQ(PickAt(set, 3).ShotY, 0);
  // A first shot above the last is an empty range, so no time changes.
  MoveShotTimes(set, 3, 0.5f, 3, 2);
  for (const auto& p : set.LineGraphValues) EXPECT_EQ(p.Time, 1);
  // Both ends belong to the range: shots 2 and 3 are delayed by 0.5.
  MoveShotTimes(set, 3, 0.5f, 2, 3);
  EXPECT_EQ(PickAt(set, 1).Time, 1);
  EXPECT_EQ(PickAt(set, 2).Time, 1.5);
  EXPECT_EQ(PickAt(set, 3).Time, 1.5);
}

} // namespace
