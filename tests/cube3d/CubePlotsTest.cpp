/*
 * Runs the cube plots on small files written for each test and checks the scenes they return:
 * marks, lines, colours and axis names. Positions are expected in box units, with each data range
 * stretched over a box of 1000, except in the hodogram, which scales from the origin. The plots
 * work with global state such as Header and Settings, so the fixture resets it before each test.
 * When there is nothing to draw, a plot returns no scene.
 */
#include "cube3d/CubePlots.h"
#include "datafile/FileHeader.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CubePlots : public ::testing::Test {
protected:
  // The reset comes first, so that the project directory set last is the one that holds; it points
  // to this test's own folder.
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    platform::Dialogs::Reset();
    Settings.ProjectDirectory = dir.str();
  }
  // Returns the full path, so the call can stand directly where a plot expects a file name.
  std::string Text(const std::string& name, const std::string& text) {
    testsupport::WriteText(dir.file(name), text);
    return dir.file(name);
  }
  testsupport::TempDir dir;
};

// Three traces: shots down one hole at x 0, receivers at x 5 and y 2.
std::string CrossholeProfile(const std::string& folder, bool oneDepth) {
  testsupport::TSyntheticProfile p;
  p.Folder = folder;
  p.Traces = 3;
  // Traces count from 1, so the shots lie at z 1, 2, 3 and the receivers at 2, 4, 6. With oneDepth
  // all six points lie at z 4.
  p.Trace = [oneDepth](int t, TTraceHeaderRecord& h) {
    h.ShotX = 0;
    h.ShotY = 0;
    h.ShotZ = oneDepth ? 4 : t;
    h.ReceiverX = 5;
    h.ReceiverY = 2;
    h.ReceiverZ = oneDepth ? 4 : 2 * t;
  };
  return testsupport::WriteSyntheticProfile(p);
}

TEST_F(CubePlots, EveryTraceGivesABlueShotAndARedReceiverMark) {
  const std::string slot1 = CrossholeProfile(dir.str(), false);
  testsupport::TSyntheticProfile other;
  other.Folder = dir.str();
  other.Name = "OTHER.DAT";
  other.Traces = 7;
  // The second profile has 7 traces and fills slot 1, while the plot is given the first one with
  // 3. That makes it visible whose trace count is left in Header after the plot.
  Header.DataFileNames[1] = testsupport::WriteSyntheticProfile(other);
  const auto scene = PlotSourceAndReceiver(slot1, TCubeNoDistortion::No, 1000);
  ASSERT_TRUE(scene.has_value());
  // Two marks for each of the 3 traces, shot before receiver, so even indices are shots.
  ASSERT_EQ(scene->Marks.size(), 6u);
  EXPECT_EQ(scene->Count, 6);
  EXPECT_DOUBLE_EQ(scene->OriginX, 500);
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_EQ(scene->Marks[k].Color, k % 2 == 0 ? kCubeBlue : kCubeRed);
  // z from 1 to 6 on the view's x, y 0..2 on its y, x 0..5 on its z.
  EXPECT_DOUBLE_EQ(scene->Marks[0].X, 0);
  EXPECT_DOUBLE_EQ(scene->Marks[0].Z, 0);
  // The last receiver has the largest z, y and x at once and therefore lands in the far corner of
  // the box.
  EXPECT_DOUBLE_EQ(scene->Marks[5].X, 1000);
  EXPECT_DOUBLE_EQ(scene->Marks[5].Y, 1000);
  EXPECT_DOUBLE_EQ(scene->Marks[5].Z, 1000);
  // The first receiver is at z 2 in a range from 1 to 6, which gives 200.
  EXPECT_DOUBLE_EQ(scene->Marks[1].X, 1000.0 * (2 - 1) / 5);
  // The 2D window's first file describes the header globals again.
  EXPECT_EQ(Header.TraceCount, 7);
}

TEST_F(CubePlots, SourcesAndReceiversAtOneDepthLieInOnePlane) {
  const auto scene = PlotSourceAndReceiver(CrossholeProfile(dir.str(), true), TCubeNoDistortion::No, 1000);
  ASSERT_TRUE(scene.has_value());
  // With every z equal to 4 the extent is 0 and counts as 1, so each mark falls on 0 rather than
  // on an undefined position.
  for (const TCubeMark& m : scene->Marks)
    EXPECT_DOUBLE_EQ(m.X, 0);
}

TEST_F(CubePlots, ATruncatedDataFileGivesMarksOfItsWholeTracesOnly) {
  const std::string file = CrossholeProfile(dir.str(), false);
  std::vector<unsigned char> bytes = testsupport::ReadAllBytes(file);
  bytes.resize(bytes.size() - bytes.size() / 6); // half of the last trace
  testsupport::WriteAllBytes(file, bytes);
  const auto scene = PlotSourceAndReceiver(file, TCubeNoDistortion::No, 1000);
  ASSERT_TRUE(scene.has_value());
  EXPECT_EQ(scene->Marks.size(), 4u);
  // The range is that of the two whole traces: receiver z 4 at the far end.
  EXPECT_DOUBLE_EQ(scene->Marks[3].X, 1000);
}

TEST_F(CubePlots, NoNameOrNoFileDrawsNothing) {
  EXPECT_FALSE(PlotSourceAndReceiver("", TCubeNoDistortion::No, 1000).has_value());
  EXPECT_FALSE(PlotSourceAndReceiver(dir.file("MISSING.DAT"), TCubeNoDistortion::No, 1000).has_value());
  EXPECT_FALSE(PlotBoreholeAndMigration("", "", TCubeNoDistortion::No, 1000).has_value());
  // An existing borehole file is not enough; without the migration file there is no scene.
  EXPECT_FALSE(PlotBoreholeAndMigration(Text("hole.txt", "1 2 3 0 0 0\n"), dir.file("none.vmz"),
                                        TCubeNoDistortion::No, 1000)
                   .has_value());
  EXPECT_FALSE(PlotTomographyRays(dir.file("none.ray"), {}, TCubeNoDistortion::No, 1000).has_value());
  TotalLineGraphRecord picks;
  EXPECT_FALSE(PlotLinePicks(0, picks, {}, false, 1000).has_value());
}

TEST_F(CubePlots, TheBoreholeGoesDownInRedAndTheMigratedPicksFollowInBlue) {
  // The second line's first column is blank, as the trajectory file left it.
  const std::string hole = Text("emrbohr.txt", "1 0.1 1 0 0 0\n    0.2 2 0 0 -10\n");
  const std::string migrated =
      Text("out.VMZ", "0012     45      100    1.00       4.000       0.000    -5.000\n"
                      "a line that holds no numbers\n");
  const auto scene = PlotBoreholeAndMigration(hole, migrated, TCubeNoDistortion::No, 1000);
  ASSERT_TRUE(scene.has_value());
  // Two points of the hole and one pick. The line without numbers adds no mark and does not stop
  // the plot.
  ASSERT_EQ(scene->Marks.size(), 3u);
  EXPECT_EQ(scene->Marks[0].Color, kCubeRed);
  EXPECT_EQ(scene->Marks[2].Color, kCubeBlue);
  // The top of the hole (z 0, the largest) is at 0, the bottom at the box.
  EXPECT_DOUBLE_EQ(scene->Marks[0].X, 0);
  EXPECT_DOUBLE_EQ(scene->Marks[1].X, 1000);
  // The depth axis is turned over: z runs from 0 at the top to -10 at the bottom, so the pick at z
  // -5 is halfway.
  EXPECT_DOUBLE_EQ(scene->Marks[2].X, 500);
  // The pick's x of 4 is the largest, as the hole stays at x 0, and x is drawn on the view's z.
  EXPECT_DOUBLE_EQ(scene->Marks[2].Z, 1000);
}

TEST_F(CubePlots, RaySegmentsAreReadToTheEndAndAZeroTimeIsTheSlowestClass) {
  const std::string rays = Text("rays.txt", "2 1 0 0 0 10 0 0\n\n0 7 10 0 0 10 5 5\n\n\n");
  TRayColouring c;
  c.ShowRayColors = true;
  c.ColorMin = 0;
  c.ColorMax = 10;
  c.ColorIndexBase = 1;
  const auto scene = PlotTomographyRays(rays, c, TCubeNoDistortion::No, 1000);
  ASSERT_TRUE(scene.has_value());
  // Blank lines between and after the segments are skipped. Each of the two segments gives one
  // line and a mark at both ends, and Count follows the marks.
  EXPECT_EQ(scene->Marks.size(), 4u);
  EXPECT_EQ(scene->Lines.size(), 2u);
  EXPECT_EQ(scene->Count, 4);
  // velocity 10 / 2 = 5: index 1 + 64, class 4.
  EXPECT_EQ(scene->Lines[0].Color, RayClassColor(4));
  // This segment has time 0, for which no velocity can be formed by division; it is drawn black.
  EXPECT_EQ(scene->Lines[1].Color, kCubeBlack);
  // Velocities far above ColorMax stop at the last index, 128.
  EXPECT_EQ(RayColorIndex(1e9, c), 128);
  c.ColorMin = 5; // above the maximum: both become 0
  c.ColorMax = 1;
  EXPECT_EQ(RayColorIndex(3, c), 1);
  c.ShowRayColors = false;
  // With ray colours switched off, the velocity no longer matters and the line is blue.
  EXPECT_EQ(PlotTomographyRays(rays, c, TCubeNoDistortion::No, 1000)->Lines[0].Color, kCubeBlue);
}

// Twelve traces of 3-component stations, sample i of trace t = t * 100 + i.
std::string ThreeComponentProfile(const std::string& folder) {
  testsupport::TSyntheticProfile p;
  p.Folder = folder;
  // Twelve traces make four stations of three components: 1 to 3, 4 to 6, 7 to 9 and 10 to 12.
  p.Traces = 12;
  p.Samples = 8;
  p.TimeIncrement = 1;
  return testsupport::WriteSyntheticProfile(p);
}

TEST_F(CubePlots, TheHodogramReadsTheWholeStationOfTheCursorTrace) {
  THodogramRequest q;
  q.DataFile = ThreeComponentProfile(dir.str());
  Header.DataFileNames[1] = q.DataFile;
  q.TraceNumber = 11;
  q.Component = 2;
  q.Time = 2;
  q.Window = 4;
  const auto scene = PlotHodogram(q, 1000);
  // Trace 11 is component 2, so its station begins one trace earlier. The request itself is
  // changed to that first trace.
  EXPECT_EQ(q.TraceNumber, 10);
  ASSERT_TRUE(scene.has_value());
  ASSERT_EQ(scene->Marks.size(), 4u);
  EXPECT_EQ(scene->AxisNameY.value_or(""), "x (North)");
  EXPECT_EQ(scene->AxisNameZ.value_or(""), "y (East)");
  EXPECT_DOUBLE_EQ(scene->OriginX, 0);
  // Samples 3..6 of traces 10, 11, 12; the largest is 1206.
  const double k = 500.0 / 1206;
  // One factor scales all three components, so the shape of the motion is kept. The largest value,
  // 1206, reaches half the box. The station's third trace goes to X, its first to Y and its second
  // to Z.
  EXPECT_DOUBLE_EQ(scene->Marks[0].X, k * 1203);
  EXPECT_DOUBLE_EQ(scene->Marks[0].Y, k * 1003);
  EXPECT_DOUBLE_EQ(scene->Marks[0].Z, k * 1103);
  EXPECT_DOUBLE_EQ(scene->Marks[3].X, 500);
}

TEST_F(CubePlots, AHodogramWindowBeforeTheFirstSampleIsFilledWithZeros) {
  THodogramRequest q;
  q.DataFile = ThreeComponentProfile(dir.str());
  q.TraceNumber = 4;
  q.Component = 1;
  q.Time = 1;
  q.Window = 4;
  q.AnalysisStart = 2; // the window ends at the cursor: samples -2..1
  const auto scene = PlotHodogram(q, 1000);
  ASSERT_TRUE(scene.has_value());
  ASSERT_EQ(scene->Marks.size(), 4u);
  // Samples -2, -1 and 0 lie before the start of the trace and count as zero, so the window still
  // gives its full four marks.
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(scene->Marks[static_cast<std::size_t>(i)].X, 0);
    EXPECT_DOUBLE_EQ(scene->Marks[static_cast<std::size_t>(i)].Y, 0);
  }
  EXPECT_DOUBLE_EQ(scene->Marks[3].X, 500); // trace 6 sample 1, the largest
  // Trace 4 is already component 1, so the station is traces 4 to 6. Sample 1 holds 401 in trace 4
  // and 601 in trace 6.
  EXPECT_DOUBLE_EQ(scene->Marks[3].Y, 500.0 * 401 / 601);
  q.Window = 0;
  EXPECT_FALSE(PlotHodogram(q, 1000).has_value());
}

TEST_F(CubePlots, LineMapPicksArePlacedInTheMapRangeAndColouredByCode) {
  // The colour table has to be filled before the plot, as the expected colours are read from it.
  InitCodeColorTable();
  TotalLineGraphRecord picks;
  picks.LineGraphValues.resize(2);
  picks.LineGraphValues[0].RecX = 100;
  picks.LineGraphValues[0].RecY = 50;
  picks.LineGraphValues[0].Time = 10;
  picks.LineGraphValues[0].Code = 2;
  picks.LineGraphValues[1].RecX = 200;
  picks.LineGraphValues[1].RecY = 100;
  picks.LineGraphValues[1].Time = 60;
  picks.LineGraphValues[1].Code = 104;
  TLinePickRange r{100, 200, 0, 100, 10, 50};
  const auto scene = PlotLinePicks(2, picks, r, true, 1000);
  ASSERT_TRUE(scene.has_value());
  ASSERT_EQ(scene->Marks.size(), 2u);
  EXPECT_DOUBLE_EQ(scene->Marks[0].X, 0);
  // A y of 50 is the middle of the map's 0 to 100. The range comes from the map, not from the
  // picks, whose y values start at 50.
  EXPECT_DOUBLE_EQ(scene->Marks[0].Y, 500);
  EXPECT_DOUBLE_EQ(scene->Marks[0].Z, 0);
  EXPECT_DOUBLE_EQ(scene->Marks[1].X, 1000);
  EXPECT_DOUBLE_EQ(scene->Marks[1].Z, 1000);
  EXPECT_EQ(scene->Marks[0].Color, LayerCodeTable.LayerShowColors[1]);
  // Code 2 takes table entry 1 and code 104 takes entry 3, so the hundred is dropped and the rest
  // counts from 1. Without colouring by code the mark is blue.
  EXPECT_EQ(scene->Marks[1].Color, LayerCodeTable.LayerShowColors[3]);
  EXPECT_EQ(PlotLinePicks(2, picks, r, false, 1000)->Marks[1].Color, kCubeBlue);
}

} // namespace
