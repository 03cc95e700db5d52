// Borehole geometry into trace headers: the *.tlf trace ranges, the probe
// places from the F1.FOT / F2.FOT deviation tables and the deviated
// trajectories, each through the in-place rewrite of a synthetic profile.
#include "geometry/BoreholeGeometry.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Writes a small synthetic profile, lets the geometry functions rewrite its trace headers in
// place, and reads the file back to compare positions with values worked out by hand. The geometry
// comes from text files the tests create: trace ranges with depths, deviation tables for the two
// holes, or hole trajectories. Write has to come before Read, because the path of the profile is
// kept in the fixture. Failure is reported through the first argument and a dialog text, so tests
// preset the flag to the opposite of what they expect where it matters.
class BoreholeGeometry : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    platform::Dialogs::Reset();
    Settings.ProjectDirectory = dir.str();
  }
  std::string Write(int traces) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = traces;
    // Presets the coordinates to -1, so a trace the import leaves alone can be told from one that
    // was given a position.
    p.Trace = [](int, TTraceHeaderRecord& h) { h.ShotX = h.ShotY = h.ReceiverY = -1; };
    file = testsupport::WriteSyntheticProfile(p);
    return file;
  }
  std::string Text(const std::string& name, const std::string& text) {
    testsupport::WriteText(dir.file(name), text);
    return dir.file(name);
  }
  std::vector<testsupport::TTraceCopy> Read() { return testsupport::ReadSyntheticProfile(file, true); }
  testsupport::TempDir dir;
  std::string file;
};

TEST_F(BoreholeGeometry, TlfRangesMeetWithoutGapOrOverlapAndAnEmptyRangeAssignsNothing) {
  Write(201);
  // The first line is skipped. A range excludes its start and includes its end: "0 100" covers
  // traces 1 to 100 and "100 200" goes on with 101, while "5 5" covers none. Then follow the first
  // and last depth of the shot and the depth of the receiver.
  const std::string tlf = Text("POS.tlf", "header line\n0 100 1 100 7\n100 200 101 200 8\n5 5 99 99 99\n");
  bool failed = true;
  ImportRamacBorehole(failed, file, tlf, 0, 10, false);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = Read();
  EXPECT_DOUBLE_EQ(+t[0].Header.ShotY, 1);       // trace 1: first depth of the first range
  // The step is the depth difference over the number of traces, (100 - 1) / 100 = 0.99, so trace
  // 100 lies at 1 + 99 * 0.99 = 99.01 and not at 100.
  EXPECT_NEAR(+t[99].Header.ShotY, 99.01, 1e-9); // trace 100: 99 steps of 0.99 on
  EXPECT_DOUBLE_EQ(+t[99].Header.ReceiverY, 7);
  EXPECT_DOUBLE_EQ(+t[100].Header.ShotY, 101); // trace 101 starts the second range
  EXPECT_DOUBLE_EQ(+t[100].Header.ReceiverY, 8);
  EXPECT_NEAR(+t[199].Header.ShotY, 199.01, 1e-9);
  EXPECT_DOUBLE_EQ(+t[199].Header.ReceiverX, 10);
  // The midpoint between the shot hole at 0 and the receiver hole at 10.
  EXPECT_DOUBLE_EQ(+t[199].Header.CmpX, 5);
  EXPECT_DOUBLE_EQ(+t[200].Header.ShotY, -1);  // trace 201 lies in no range: untouched
  EXPECT_NEAR(+t[5].Header.ShotY, 5.95, 1e-9); // the range 5..5 changed nothing
}

TEST_F(BoreholeGeometry, DeviationDepthsAreInterpolatedAndHeldBeyondTheTable) {
  const std::vector<TDeviationLine> table = {{10, {1, 2, -10}}, {20, {3, 4, -20}}, {30, {5, 6, -30}}};
  // Depth 15 lies halfway between the lines at 10 and 20, so X is 2 and Z is -15. Depths 0 and 99
  // lie outside and take the first and last line unchanged.
  const struct {
    double Depth, X, Z;
  } cases[] = {{0, 1, -10}, {10, 1, -10}, {15, 2, -15}, {25, 4, -25}, {30, 5, -30}, {99, 5, -30}};
  for (const auto& c : cases) {
    const TBoreholePoint p = DeviationPositionAt(table, c.Depth);
    EXPECT_DOUBLE_EQ(p.X, c.X) << c.Depth;
    EXPECT_DOUBLE_EQ(p.Z, c.Z) << c.Depth;
  }

  Write(2);
  // F1.FOT describes the shot hole, F2.FOT the receiver hole.
  Text("F1.FOT", "10 1 2 -10\n30 5 6 -30\n");
  Text("F2.FOT", "0 50 0 0\n100 50 0 -100\n");
  // Two traces from 20 to 60 make a step of (60 - 20) / 2 = 20, so the shots lie at depths 20 and
  // 40. The receiver stays at 50.
  const std::string tlf = Text("P.tlf", "x\n0 2 20 60 50\n");
  bool failed = true;
  ImportRamacBorehole(failed, file, tlf, 0, 0, true);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = Read();
  EXPECT_DOUBLE_EQ(+t[0].Header.ShotX, 3);   // depth 20
  EXPECT_DOUBLE_EQ(+t[1].Header.ShotZ, -30); // depth 40 below the table
  EXPECT_DOUBLE_EQ(+t[1].Header.ReceiverZ, -50);
}

TEST_F(BoreholeGeometry, TheTenThousandFirstDeviationLineIsWarnedAboutAndLeftOut) {
  std::string many;
  // Makes 10001 lines with depths 0 to 10000, one more than the table takes.
  for (int i = 0; i <= 10000; ++i)
    many += std::to_string(i) + " 0 0 " + std::to_string(-i) + "\n";
  Text("F1.FOT", many);
  Text("F2.FOT", "0 0 0 0\n");
  Write(1);
  // Depth 10005 is beyond the table, so the shot takes the last line kept, which exposes where the
  // table was cut: at -9999.
  const std::string tlf = Text("P.tlf", "x\n0 1 10005 10005 0\n");
  bool failed = true;
  ImportRamacBorehole(failed, file, tlf, 0, 0, true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(platform::Dialogs::Shown().front().Text, "max.number 10000 of borehole values reached");
  EXPECT_DOUBLE_EQ(+Read()[0].Header.ShotZ, -9999);
}

TEST_F(BoreholeGeometry, MissingFilesSayWhichAndLeaveTheProfile) {
  Write(2);
  // The rewrite works in place, so a byte comparison at the end shows that none of the failed
  // calls touched the profile.
  const auto before = testsupport::ReadAllBytes(file);
  bool failed = false;
  ImportRamacBorehole(failed, file, dir.file("NONE.tlf"), 0, 0, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening geometry file " + dir.file("NONE.tlf"));
  // This time the range file exists, so the import gets as far as the deviation tables and stops
  // at the first one.
  ImportRamacBorehole(failed, file, Text("P.tlf", "x\n"), 0, 0, true);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening Ramac borehole file " + dir.file("F1.FOT"));
  ApplyBoreholeDeviations(failed, file, dir.file("S.xyz"), dir.file("R.xyz"));
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening borehole file " + dir.file("S.xyz"));
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);
}

TEST_F(BoreholeGeometry, TrajectoriesAreWalkedDownTheHoleAndContinueStraightBelowIt) {
  // Given bottom first: the read sorts the top to the front.
  const std::string source = Text("S.xyz", "3 0 -4\n0 0 0\nbad line\n");
  // Semicolons and commas separate the values as blanks do.
  const std::string receiver = Text("R.xyz", "10;0;0\n10,0,-2\n");
  std::vector<TBoreholePoint> points;
  ASSERT_TRUE(ReadBoreholeTrajectory(source, points));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_DOUBLE_EQ(points[0].Z, 0);

  Write(3);
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Traces = 3;
  p.Trace = [](int t, TTraceHeaderRecord& h) {
    // The hole runs from (0, 0, 0) to (3, 0, -4), a length of 5. A shot at 2.5 is therefore
    // halfway, at X 1.5 and Z -2.
    h.ShotZ = t == 1 ? 0 : t == 2 ? -2.5 : -8; // along the hole: 0, half the segment, beyond it
    h.ReceiverZ = -1.0 * t;
  };
  file = testsupport::WriteSyntheticProfile(p);
  bool failed = true;
  ApplyBoreholeDeviations(failed, file, source, receiver);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = Read();
  EXPECT_DOUBLE_EQ(+t[0].Header.ShotX, 0);
  EXPECT_DOUBLE_EQ(+t[0].Header.ShotZ, 0);
  EXPECT_NEAR(+t[1].Header.ShotX, 1.5, 1e-12);
  EXPECT_NEAR(+t[1].Header.ShotZ, -2, 1e-12);
  // The shot at 8 is 3 past the end and goes on vertically from there: X stays 3 and Z becomes -4
  // - 3 = -7.
  EXPECT_DOUBLE_EQ(+t[2].Header.ShotX, 3); // 3 below the end of the 5 long hole
  EXPECT_DOUBLE_EQ(+t[2].Header.ShotZ, -7);
  // The receiver hole is only 2 long, so the receiver at 3 also continues straight down, to -3.
  EXPECT_DOUBLE_EQ(+t[2].Header.ReceiverZ, -3);
  EXPECT_DOUBLE_EQ(+t[2].Header.ReceiverX, 10);
}

} // namespace
