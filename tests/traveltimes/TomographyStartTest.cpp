/*
 * Exercises the preparation of a tomography run: merging data files, taking ranges and a mean
 * velocity from them, finding the top rows of a start raster, and turning batch and several-lines
 * input into parameters and shot lines. The tests write small text files into a temporary
 * directory, or fill an input record, and compare the results with values worked out by hand.
 * Refused input is checked through both the result and the last dialog text, so the fixture has to
 * prepare Dialogs before a test body runs.
 */
#include "traveltimes/TomographyStart.h"

#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using platform::Dialogs;
using testsupport::ReadText;
using testsupport::TempDir;
using testsupport::WriteText;

// GoogleTest builds a new fixture for each test, but Settings and Dialogs outlive it, so SetUp
// resets both to keep one test's state out of the next.
class TomographyStart : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    Dialogs::EnableTestMode();
    Dialogs::Reset();
  }
  TempDir dir;
};

TEST_F(TomographyStart, MergeRangesVelocityAndTopography) {
  // Two files merged without their empty lines (a line of blanks stays).
  WriteText(dir.file("a.tom"), "10 1 0 0 0 1 0 0\n\n20 1 0 0 0 2 0 0\n");
  WriteText(dir.file("b.tom"), "   \n30 1 0 0 0 3 0 4\n");
  ASSERT_TRUE(MergeTomographyDataFiles({dir.file("a.tom"), dir.file("b.tom")}, dir.file("DUMMY.TOM")));
  // Line ends come out as CR LF although the input had bare LF.
  EXPECT_EQ(ReadText(dir.file("DUMMY.TOM")), "10 1 0 0 0 1 0 0\r\n20 1 0 0 0 2 0 0\r\n   \r\n30 1 0 0 0 3 0 4\r\n");
  EXPECT_FALSE(MergeTomographyDataFiles({dir.file("a.tom"), dir.file("none.tom")}, dir.file("X.TOM")));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning ASCII-file " + dir.file("none.tom"));

  // Mean apparent velocity 0.1 (electromagnetic) and 2 (seismic data in ms
  // read as ns), with the 2D depth from z or y.
  WriteText(dir.file("em.tom"), "30 1 0 0 0 3 0 0\n50 1 1 0 1 1 2 4\n");
  TTomographyDataRange r = MeanTomographyDataVelocity(dir.file("em.tom"), false, false, 0);
  // The second line's y offset of 2 is left out here: the velocities 3/30 = 0.1 and 3/50 = 0.06
  // average to 0.08.
  EXPECT_NEAR(r.MeanVelocity, 0.5 * (3.0 / 30 + std::hypot(0.0, 3.0) / 50), 1e-12);
  EXPECT_DOUBLE_EQ(r.XMin, 0);
  EXPECT_DOUBLE_EQ(r.XMax, 3);
  EXPECT_DOUBLE_EQ(r.ZMax, 4);
  EXPECT_DOUBLE_EQ(r.YMax, 0);
  r = MeanTomographyDataVelocity(dir.file("em.tom"), false, true, 10);
  // Now the second line's distance is its y offset: 0.1 and 2/50 = 0.04 average to 0.07, times
  // 1000 gives 70.
  EXPECT_NEAR(r.MeanVelocity, 1000 * 0.5 * (3.0 / 30 + 2.0 / 50), 1e-9);
  r = MeanTomographyDataVelocity(dir.file("em.tom"), true, false, 0);
  EXPECT_DOUBLE_EQ(r.YMax, 2);

  // 1000 distinct receiver x: every fourth, 250 points; equal x once.
  std::string text;
  // Written in descending x, so the ascending points expected below also prove the sorting.
  for (int k = 999; k >= 0; --k) text += "1 1 0 0 0 " + std::to_string(k) + " 0 " + std::to_string(k % 7) + "\n";
  text += "1 1 0 0 0 5 0 99\n";
  WriteText(dir.file("topo.tom"), text);
  const auto pts = TomographyTopographyPoints(dir.file("topo.tom"), false);
  ASSERT_EQ(pts.size(), 250u);
  EXPECT_DOUBLE_EQ(pts[0].first, 0);
  EXPECT_DOUBLE_EQ(pts[1].first, 4);
  EXPECT_DOUBLE_EQ(pts[1].second, 4 % 7);
}

TEST_F(TomographyStart, ColumnTopsAreSizedFromTheRaster) {
  // 40000 columns (beyond a table of 32000) of 3 rows; air (0) above.
  const std::int32_t nx = 39999, nz = 2;
  std::string raster;
  for (std::int32_t c = 0; c <= nx; ++c) {
    // Even c has one air row and odd c two, so the expected tops alternate between 1 and 2.
    const float col[3] = {0.0f, c % 2 ? 0.0f : 4.0f, 4.0f};
    AppendRasterColumn(raster, col, 3, 12, 4);
  }
  WriteText(dir.file("r.FDP"), raster);
  const std::vector<std::int32_t> tops = ReadStartRasterTopIndices(dir.file("r.FDP"), nx, nz, false);
  // Entry 0 is a spare, so column c of the loop is found at tops[c + 1], and its value is the
  // 0-based row of the first non-air cell.
  ASSERT_EQ(tops.size(), static_cast<std::size_t>(nx) + 2);
  EXPECT_EQ(tops[1], 1);
  EXPECT_EQ(tops[2], 2);
  EXPECT_EQ(tops[40000], 2);
  // Seismic air is 1 and below; no file gives zeros.
  EXPECT_EQ(ReadStartRasterTopIndices(dir.file("none.FDP"), 3, 2, true), std::vector<std::int32_t>(5, 0));
}

TEST_F(TomographyStart, BatchFileAndSeveralLinesFile) {
  // 18 lines (the last two ignored), the last used line with 2 values.
  std::string text;
  for (int i = 1; i <= 18; ++i) text += "label" + std::to_string(i) + (i == 16 ? " 1; 0\n" : "\t" + std::to_string(i) + ",7,8\n");
  WriteText(dir.file("tomo1.txt"), text);
  TTomographyBatchTable t;
  ASSERT_TRUE(ReadTomographyBatchFile(dir.file("tomo1.txt"), t));
  ASSERT_EQ(t.Rows.size(), 16u);
  EXPECT_EQ(t.Runs(), 2);
  TTomographyParameterRecord p;
  ApplyTomographyBatchRun(t, 1, p);
  EXPECT_EQ(p.MaxIterations, 1);
  EXPECT_FLOAT_EQ(p.Threshold, 2);
  EXPECT_EQ(p.ConvergenceSearch, 5);
  EXPECT_EQ(p.MaxChangeForNewBestModel, 1);
  EXPECT_EQ(p.AverageZ, 11);
  EXPECT_EQ(p.ForceIteration, 1);
  ApplyTomographyBatchRun(t, 2, p);
  EXPECT_EQ(p.MaxIterations, 7);
  EXPECT_EQ(p.ForceIteration, 0);
  // More than 1000 values: the rest is ignored.
  std::string wide = "x";
  for (int k = 0; k < 1200; ++k) wide += " " + std::to_string(k);
  WriteText(dir.file("tomo2.txt"), wide + "\n");
  ASSERT_TRUE(ReadTomographyBatchFile(dir.file("tomo2.txt"), t));
  // The table still held two runs from the first file; reading again replaces them.
  EXPECT_EQ(t.Runs(), 1000);

  struct Case {
    const char* name;
    double x0, x1, inc;
    bool moving;
    std::vector<double> sourceX, recStart;
  };
  const Case cases[] = {
      {"length 0", 3, 3, 1, false, {3}, {0}},
      {"fixed", 0, 10, 2.5, false, {0, 2.5, 5, 7.5, 10}, {0, 0, 0, 0, 0}},
      {"moving", 0, 10, 2.5, true, {0, 2.5, 5, 7.5, 10}, {0, 2.5, 5, 7.5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSeveralLinesInput in;
    in.ShotXStart = c.x0, in.ShotXEnd = c.x1, in.Increment = c.inc, in.MovingLine = c.moving;
    in.RecXStart = 0, in.RecXEnd = 4, in.Name = "s";
    in.ModelXMin = -100, in.ModelXMax = 100, in.ModelZMin = 0, in.ModelZMax = 50;
    bool ok = false;
    // The shot count is (x1 - x0) / inc + 1, here 10 / 2.5 + 1 = 5, and a line of length 0 still
    // gives one shot.
    const std::vector<std::string> lines = SeveralLinesFileLines(in, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), c.sourceX.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      // Fields are 10 characters wide: the source x starts at character 0, the receiver start at
      // 20.
      EXPECT_NEAR(std::stod(lines[k].substr(0, 10)), c.sourceX[k], 1e-3);
      EXPECT_NEAR(std::stod(lines[k].substr(20, 10)), c.recStart[k], 1e-3);
    }
  }
  TSeveralLinesInput in;
  in.ShotXEnd = 110, in.Increment = 10, in.Name = "shot";
  in.ModelXMax = 100, in.ModelZMax = 10;
  bool ok = false;
  const std::vector<std::string> lines = SeveralLinesFileLines(in, ok);
  // Shots at 0, 10, .. 110 make twelve; the last would lie 10 beyond ModelXMax.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[11].substr(lines[11].size() - 9), " shot0012");
  EXPECT_NEAR(std::stod(lines[11].substr(0, 10)), 100, 1e-9); // limited to the model
  in.Increment = 0;
  EXPECT_TRUE(SeveralLinesFileLines(in, ok).empty());
  EXPECT_FALSE(ok);
  EXPECT_EQ(Dialogs::LastText(), "shotincrement <= 0");
  // 110 m in steps of 1e-30 m: refused, where it listed shots without end.
  in.Increment = 1e-30;
  EXPECT_TRUE(SeveralLinesFileLines(in, ok).empty());
  EXPECT_FALSE(ok);
  EXPECT_EQ(Dialogs::LastText(), "shotincrement too small - more than 100000 shots");
  in.Increment = 110.0 / 99999; // 100 000 shots: still listed
  // 99999 steps plus the first shot reach the limit exactly, and ok turns true again after the
  // refusal.
  EXPECT_EQ(SeveralLinesFileLines(in, ok).size(), 100000u);
  EXPECT_TRUE(ok);
}

} // namespace
