#include "traveltimes/TravelTimeDisplay.h"

#include "traveltimes/TravelTimeComparison.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

TPickRecord Pick(double sx, double rx, double t, std::int32_t shot = 1) {
  TPickRecord p{};
  p.ShotX = sx, p.RecX = rx, p.Time = t, p.ShotNo = shot;
  return p;
}

// A plot 400 x 300 with margins 40 left, 20 top, 0 right: 0.25 m and 1 ns a
// pixel from x = 0 and t = 0.
TTravelTimePlotView View() {
  TTravelTimePlotView v;
  v.ZoomXMin = 0, v.XPerPixel = 0.25f, v.ZoomZMin = 0, v.ZPerPixel = 0.5f;
  v.TimeViewStart = 0, v.TimeViewPerPixel = 1;
  v.Left = 40, v.Top = 20, v.Right = 0, v.ImageWidth = 400, v.ImageHeight = 300;
  v.CrossHalf = 2;
  return v;
}

// Direct wave of a shot at x = 0 over 0.5 m/ns: t = x / 0.5.
std::vector<TPickRecord> DirectWave(double v, double intercept = 0) {
  std::vector<TPickRecord> picks;
  for (int x = 10; x <= 50; x += 10) picks.push_back(Pick(0, x, x / v + intercept));
  return picks;
}

TEST(TravelTimeDisplay, CrossesOfADirectWaveSitAtTheirClosedFormPixels) {
  const auto picks = DirectWave(0.5);
  const TDisplayPlan plan = PlanTravelTimes(picks.data(), 5, View());
  // px = round(x / 0.25) + 40, py = round((x / 0.5) / 1) + 20, by hand.
  const Points expected{{80, 40}, {120, 60}, {160, 80}, {200, 100}, {240, 120}};
  ASSERT_EQ(plan.Crosses.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(plan.Crosses[i].X, expected[i].first) << i;
    EXPECT_EQ(plan.Crosses[i].Y, expected[i].second) << i;
  }
  ASSERT_EQ(plan.Lines.size(), 1u);
  EXPECT_EQ(plan.Lines[0].Points, expected);
  // One pixel wide: the strokes reach one pixel further.
  EXPECT_EQ(plan.Crosses[0].Width, 1);
  EXPECT_EQ(plan.Crosses[0].Stroke(0), (std::pair{std::pair{78, 38}, std::pair{83, 43}}));
  EXPECT_EQ(plan.Crosses[0].Stroke(1), (std::pair{std::pair{78, 42}, std::pair{83, 37}}));
}

TEST(TravelTimeDisplay, ReductionVelocityFlattensALineOfSlopeOneOverV) {
  auto v = View();
  v.Reduction = true;
  v.ReductionVelocity = 0.5f;
  // Intercept 7 ns: every pick at t = 7, pixel row 27.
  const auto picks = DirectWave(0.5, 7);
  const TDisplayPlan plan = PlanTravelTimes(picks.data(), 5, v);
  ASSERT_EQ(plan.Lines.size(), 1u);
  for (const auto& [x, y] : plan.Lines[0].Points) EXPECT_EQ(y, 27) << x;
  // Off, the same set climbs.
  v.Reduction = false;
  EXPECT_EQ(PlanTravelTimes(picks.data(), 5, v).Lines[0].Points.back().second, 20 + 107);
  // A reduction velocity of 0 changes nothing.
  v.Reduction = true;
  v.ReductionVelocity = 0;
  EXPECT_EQ(PlanTravelTimes(picks.data(), 5, v).Lines[0].Points.back().second, 20 + 107);
}

TEST(TravelTimeDisplay, YAndZProjectionsRunTimeToTheRight) {
  auto v = View();
  v.Project = 2;
  TPickRecord p = Pick(0, 0, 30);
  p.RecZ = 12;
  const TDisplayPlan plan = PlanTravelTimes(&p, 1, v);
  ASSERT_EQ(plan.Crosses.size(), 1u);
  // px = round(30 / 1) + 40, py = round(12 / 0.5) + 20.
  EXPECT_EQ(plan.Crosses[0].X, 70);
  EXPECT_EQ(plan.Crosses[0].Y, 44);
}

TEST(TravelTimeDisplay, LinesBreakAtShotsGapsAndTurns) {
  struct Case {
    const char* name;
    std::vector<TPickRecord> picks;
    std::size_t lines;
  };
  const Case cases[] = {
      {"two shots, a gap of 1500 in the first",
       {Pick(0, 0, 1, 1), Pick(0, 10, 2, 1), Pick(0, 1510, 3, 1), Pick(0, 1520, 4, 1), Pick(5, 0, 1, 2),
        Pick(5, 10, 2, 2)},
       3},
      {"receivers going back break at the turn", {Pick(0, 0, 1), Pick(0, 10, 2), Pick(0, 5, 3), Pick(0, 8, 4)}, 2},
      {"one shot in order is one line", {Pick(0, 0, 1), Pick(0, 10, 2), Pick(0, 20, 3)}, 1},
  };
  auto v = View();
  v.XPerPixel = 10; // 1520 m within the image
  for (const Case& c : cases)
    EXPECT_EQ(PlanTravelTimes(c.picks.data(), static_cast<std::int32_t>(c.picks.size()), v).Lines.size(), c.lines)
        << c.name;
}

TEST(TravelTimeDisplay, HighlightedShotAndPenWidths) {
  std::vector<TPickRecord> picks;
  for (int shot = 1; shot <= 4; ++shot)
    for (int x = 0; x <= 20; x += 10) picks.push_back(Pick(0, x, 10 * shot + x / 10, shot));
  auto v = View();
  v.Computed = true;
  v.Pen.HighlightedShot = 3;
  v.HideOtherShots = true;
  TDisplayPlan plan = PlanTravelTimes(picks.data(), static_cast<std::int32_t>(picks.size()), v);
  ASSERT_EQ(plan.Lines.size(), 1u);
  EXPECT_EQ(plan.Lines[0].Width, 3);
  EXPECT_EQ(plan.Lines[0].Color, RayShotColor(3));
  ASSERT_EQ(plan.Crosses.size(), 3u);
  for (const TDisplayCross& c : plan.Crosses) {
    EXPECT_EQ(c.Width, 3);
    EXPECT_EQ(c.Ext, 0);
  }
  // Bold symbol font without a highlighted shot: every line 2 wide.
  v.HideOtherShots = false;
  v.Pen.HighlightedShot = 0;
  v.Pen.BoldFont = true;
  plan = PlanTravelTimes(picks.data(), static_cast<std::int32_t>(picks.size()), v);
  ASSERT_EQ(plan.Lines.size(), 4u);
  for (const TDisplayLine& l : plan.Lines) EXPECT_EQ(l.Width, 2);
  // The pen rule itself.
  const TRayPenRule bold{true, 0}, boldHighlighted{true, 2}, plain{false, 2};
  EXPECT_EQ(bold.Width(true, 3), 1);
  EXPECT_EQ(boldHighlighted.Width(true, 3), 3);
  EXPECT_EQ(boldHighlighted.Width(false, 3), 1);
  EXPECT_EQ(plain.Width(true, 2), 2);
}

TEST(TravelTimeDisplay, ShotColoursCycleByTen) {
  EXPECT_EQ(RayShotColor(1), 0x008000u);  // green
  EXPECT_EQ(RayShotColor(3), 0xFF00FFu);  // fuchsia
  EXPECT_EQ(RayShotColor(4), 0x0000FFu);  // red
  EXPECT_EQ(RayShotColor(10), 0x000000u); // black
  EXPECT_EQ(RayShotColor(20), 0x000000u);
  EXPECT_EQ(RayShotColor(19), 0x00FF00u); // lime
}

TEST(TravelTimeDisplay, PicksOutsideThePlotAreNotDrawn) {
  auto v = View();
  const std::vector<TPickRecord> picks{Pick(0, -10, 10), Pick(0, 10, 10), Pick(0, 10, 400)};
  const TDisplayPlan plan = PlanTravelTimes(picks.data(), 3, v);
  ASSERT_EQ(plan.Crosses.size(), 1u);
  EXPECT_EQ(plan.Crosses[0].X, 80);
  // Nothing without a scale.
  v.TimeViewPerPixel = 0;
  EXPECT_TRUE(PlanTravelTimes(picks.data(), 3, v).Crosses.empty());
}

TEST(TravelTimeDisplay, TimeRangeOfTheShownSets) {
  const auto data = DirectWave(0.5);
  const std::vector<TPickRecord> calc{Pick(0, 10, -4), Pick(0, 10, 50)};
  float start = 1, end = 1;
  TravelTimeViewRange(data.data(), 5, calc.data(), 2, false, 0, start, end);
  EXPECT_FLOAT_EQ(start, -4);
  EXPECT_FLOAT_EQ(end, 105);
  TravelTimeViewRange(data.data(), 5, nullptr, 0, true, 0.5f, start, end);
  EXPECT_FLOAT_EQ(start, 0);
  EXPECT_NEAR(end, 0, 1e-5);
}

// Two rays of shot 1, a shot change, one ray of shot 2, as the ray tracer
// writes a single result file: z first, then x.
const char* kRays = "header\n"
                    "  2.0  10.0  0.0  5.0 /\n"
                    "  4.0  20.0  0.0  3.0 /\n"
                    "/\n"
                    "  6.0; 30.0\n"
                    "  8.0, 40.0\n"
                    "/\n"
                    "/\n"
                    "/\n"
                    "/\n"
                    "  1.0\t12.0\n"
                    "  3.0  14.0\n"
                    "/\n";

TRayPlotView RayView() {
  TRayPlotView v;
  v.ZoomXMin = 0, v.ZoomZMin = 0, v.XPerPixel = 0.5f, v.ZPerPixel = 0.25f;
  v.Left = 30, v.Top = 10, v.ImageWidth = 300, v.ImageHeight = 200;
  return v;
}

TEST(TravelTimeDisplay, RayPolylinesFromAHandWrittenRayFile) {
  testsupport::TempDir dir;
  testsupport::WriteText(dir.file("R.NRA"), kRays);
  TRayPointCache cache;
  const TRayReading read = ReadRayFiles({dir.file("R.NRA")}, RayView(), cache);
  EXPECT_FALSE(read.Stopped);
  // x pixel = round(x / 0.5) + 30, z pixel = round(z / 0.25) + 10.
  ASSERT_EQ(read.Plan.Lines.size(), 3u);
  EXPECT_EQ(read.Plan.Lines[0].Points, (Points{{50, 18}, {70, 26}}));
  EXPECT_EQ(read.Plan.Lines[1].Points, (Points{{90, 34}, {110, 42}}));
  EXPECT_EQ(read.Plan.Lines[2].Points, (Points{{54, 14}, {58, 22}}));
  // While reading, the file gives colour and width.
  for (const TDisplayLine& l : read.Plan.Lines) {
    EXPECT_EQ(l.Color, RayShotColor(1));
    EXPECT_EQ(l.Width, 1);
  }
  ASSERT_TRUE(cache.Cached);
  ASSERT_EQ(cache.Count, 6);
  // The cache keeps the shot change.
  EXPECT_EQ(cache.Points[1].Shot, 1);
  EXPECT_EQ(cache.Points[3].Ray, 2);
  EXPECT_EQ(cache.Points[5].Shot, 2);
  EXPECT_EQ(cache.Points[5].Ray, 1);
  EXPECT_FLOAT_EQ(cache.Points[5].X, 12);
  EXPECT_FLOAT_EQ(cache.Points[5].Z, 1);
  // Drawn from the cache the second shot has its own colour, and a changed
  // range moves the pixels.
  auto v = RayView();
  v.ZoomXMin = 10;
  const TRayDrawing drawn = DrawCachedRays(cache, v, false, {});
  ASSERT_EQ(drawn.Plan.Lines.size(), 3u);
  EXPECT_EQ(drawn.Plan.Lines[0].Points, (Points{{30, 18}, {50, 26}}));
  EXPECT_EQ(drawn.Plan.Lines[2].Color, RayShotColor(2));
  EXPECT_EQ(drawn.Plan.Lines[2].Points, (Points{{34, 14}, {38, 22}}));
  // Highlighted only: just shot 2, two pixels wide.
  v.Pen.HighlightedShot = 2;
  const TRayDrawing top = DrawCachedRays(cache, v, true, {});
  ASSERT_EQ(top.Plan.Lines.size(), 1u);
  EXPECT_EQ(top.Plan.Lines[0].Width, 2);
}

TEST(TravelTimeDisplay, RayFilesOfSeveralShotsDecimationAndMissingFiles) {
  testsupport::TempDir dir;
  std::string text = "header\n";
  // Seven rays of two points: (z r, x r) and (z r, x r + 1).
  for (int r = 1; r <= 7; ++r)
    text += std::to_string(r) + " " + std::to_string(r) + "\n" + std::to_string(r) + " " + std::to_string(r + 1) + "\n/\n";
  testsupport::WriteText(dir.file("A.NRA"), text);
  testsupport::WriteText(dir.file("B.NRA"), kRays);
  auto v = RayView();
  v.Decimation = 3;
  TRayPointCache cache;
  TRayReading read = ReadRayFiles({dir.file("A.NRA")}, v, cache);
  // Rays 3 and 6.
  ASSERT_EQ(read.Plan.Lines.size(), 2u);
  EXPECT_EQ(read.Plan.Lines[0].Points, (Points{{36, 22}, {38, 22}}));
  EXPECT_EQ(read.Plan.Lines[1].Points, (Points{{42, 34}, {44, 34}}));
  // Two files: the "/" lines of the second are no shot change; file 2
  // highlighted, the others hidden.
  v.Decimation = 1;
  v.Pen.HighlightedShot = 2;
  v.HideOtherShots = true;
  read = ReadRayFiles({dir.file("A.NRA"), dir.file("B.NRA")}, v, cache);
  ASSERT_EQ(read.Plan.Lines.size(), 3u);
  for (const TDisplayLine& l : read.Plan.Lines) {
    EXPECT_EQ(l.Color, RayShotColor(2));
    EXPECT_EQ(l.Width, 2);
  }
  EXPECT_EQ(cache.Points[static_cast<std::size_t>(cache.Count)].Shot, 2);
  // A file that cannot be opened ends the reading: nothing is cached.
  read = ReadRayFiles({dir.file("A.NRA"), dir.file("missing.NRA")}, RayView(), cache);
  EXPECT_TRUE(read.Stopped);
  EXPECT_FALSE(cache.Cached);
  EXPECT_EQ(read.Plan.Lines.size(), 7u);
}

TEST(TravelTimeDisplay, SeventyThousandRayPointsAreDrawnButNotCached) {
  testsupport::TempDir dir;
  std::string text = "header\n";
  for (int r = 0; r < 700; ++r) {
    for (int k = 0; k < 100; ++k) text += "5 " + std::to_string(k) + "\n";
    text += "/\n";
  }
  testsupport::WriteText(dir.file("M.NRA"), text);
  TRayPointCache cache;
  const TRayReading read = ReadRayFiles({dir.file("M.NRA")}, RayView(), cache);
  EXPECT_EQ(cache.Count, 70000);
  EXPECT_FALSE(cache.Cached);
  EXPECT_EQ(read.Plan.Lines.size(), 700u);
}

TEST(TravelTimeDisplay, RaysColouredByTheirTravelTimeDifference) {
  // Three rays from a source at (x 0, z 0) to receivers at x 10, 20, 30.
  testsupport::TempDir dir;
  testsupport::WriteText(dir.file("C.NRA"), "h\n0 10\n0 0\n/\n0 20\n0 0\n/\n0 30\n0 0\n/\n");
  TRayPointCache cache;
  ReadRayFiles({dir.file("C.NRA")}, RayView(), cache);
  ASSERT_TRUE(cache.Cached);
  // Measured minus computed: +1 (x 10), -3 (x 20), +0.1 (x 30).
  const std::vector<TPickRecord> data{Pick(0, 10, 11), Pick(0, 20, 17), Pick(0, 30, 30.1)};
  const std::vector<TPickRecord> calc{Pick(0, 10, 10), Pick(0, 20, 20), Pick(0, 30, 30)};
  TRayColouring col;
  col.On = true;
  col.Data = data.data(), col.DataCount = 3, col.Calc = calc.data(), col.CalcCount = 3;
  col.Tolerance = 0.01f;
  // RMS = sqrt((1 + 9 + 0.01) / 3) = 1.82665; |d| from 0.1 to 3.
  col.Rms = 1.82665f, col.Smallest = 0.1f, col.Largest = 3;
  col.Factor = 10; // 0.183 counts as a match
  TRayDrawing d = DrawCachedRays(cache, RayView(), false, col);
  ASSERT_EQ(d.Plan.Lines.size(), 3u);
  EXPECT_EQ(d.Plan.Lines[0].Color, kRayBlue);
  EXPECT_EQ(d.Plan.Lines[1].Color, kRayRed);
  EXPECT_EQ(d.Plan.Lines[2].Color, kRayLime);
  EXPECT_EQ(d.Green, 1);
  EXPECT_EQ(d.Blue, 1);
  EXPECT_EQ(d.Red, 1);
  EXPECT_FALSE(d.Unmatched);
  // The pairing statistics give the RMS used above.
  TPairingOptions o;
  o.Tolerance = 0.01f;
  const TTravelTimeDifferences s = TravelTimeDifferences(data.data(), 3, calc.data(), 3, o);
  EXPECT_NEAR(s.Rms, 1.82665, 1e-4);
  EXPECT_NEAR(s.SmallestAbsolute, 0.1, 1e-5);
  // Every |d| alike: no class step, all black and unmatched.
  col.Smallest = col.Largest = 1;
  d = DrawCachedRays(cache, RayView(), false, col);
  for (const TDisplayLine& l : d.Plan.Lines) EXPECT_EQ(l.Color, kRayBlack);
  EXPECT_TRUE(d.Unmatched);
  EXPECT_EQ(d.Green + d.Blue + d.Red, 0);
  // A ray without a pick pair is black.
  col.Largest = 3;
  col.DataCount = 1;
  d = DrawCachedRays(cache, RayView(), false, col);
  EXPECT_EQ(d.Plan.Lines[0].Color, kRayBlue);
  EXPECT_EQ(d.Plan.Lines[1].Color, kRayBlack);
  EXPECT_TRUE(d.Unmatched);
}

TEST(TravelTimeDisplay, PickPairOfARayTriesTheNextMeasuredPick) {
  // The first matching measured pick has no computed partner within the
  // tolerance in z; the second has.
  TPickRecord d1 = Pick(0, 10, 5), d2 = Pick(0, 10, 7), c = Pick(0, 10, 4);
  d1.RecY = 0.5; // outside 0.1 for the y coordinate, inside for z
  double diff = 0;
  std::vector<TPickRecord> data{d1, d2};
  ASSERT_TRUE(FindRayTravelTimeDifference(data.data(), 2, &c, 1, 0, 10, 0, 0, 0.1f, false, diff));
  EXPECT_DOUBLE_EQ(diff, 3);
  ASSERT_TRUE(FindRayTravelTimeDifference(data.data(), 2, &c, 1, 0, 10, 0, 0, 0.1f, true, diff));
  EXPECT_DOUBLE_EQ(diff, 1);
  EXPECT_FALSE(FindRayTravelTimeDifference(data.data(), 2, &c, 1, 0, 11, 0, 0, 0.1f, true, diff));
}

TEST(TravelTimeDisplay, TomographyDataRaysEveryNthColouredByApparentVelocity) {
  testsupport::TempDir dir;
  // time, ray, source x y z, receiver x y z: distances 100, 50 and 80 (3-4-5
  // triangles), times 0.2, 0.25 and 0.1: 500, 200 and 800 m per time unit.
  testsupport::WriteText(dir.file("T.TOM"), "0.2 1 0 0 0 100 0 0\n"
                                            "not a ray\n"
                                            "0.25 2 10 30 40 10 0 0\n"
                                            "0.1 3 0 0 0 0 48 64\n");
  TTomographyRayView v;
  v.XPerPixel = 1, v.ZPerPixel = 1, v.Left = 10, v.Top = 5;
  v.VMin = 0, v.VMax = 1280; // 10 a colour step
  v.Coloured = true;
  v.ColorIndexBase = 100;
  TDisplayPlan plan;
  ASSERT_TRUE(PlanTomographyDataRays(dir.file("T.TOM"), v, plan));
  ASSERT_EQ(plan.Lines.size(), 3u);
  EXPECT_EQ(plan.Lines[0].Points, (Points{{10, 5}, {110, 5}}));
  EXPECT_EQ(plan.Lines[1].Points, (Points{{20, 45}, {20, 5}}));
  EXPECT_EQ(plan.Lines[0].Color, 150u);
  EXPECT_EQ(plan.Lines[1].Color, 120u);
  EXPECT_EQ(plan.Lines[2].Color, 180u);
  // y as the depth, every second ray.
  v.YAsDepth = true;
  v.Step = 2;
  ASSERT_TRUE(PlanTomographyDataRays(dir.file("T.TOM"), v, plan));
  ASSERT_EQ(plan.Lines.size(), 1u);
  EXPECT_EQ(plan.Lines[0].Points, (Points{{20, 35}, {20, 5}}));
  // A range upside down: every ray the lowest colour; seismic velocities
  // x 1000 stay within the 128 entries.
  v.Step = 1;
  v.VMin = 2000, v.VMax = 0;
  v.Seismic = true;
  ASSERT_TRUE(PlanTomographyDataRays(dir.file("T.TOM"), v, plan));
  for (const TDisplayLine& l : plan.Lines) EXPECT_EQ(l.Color, 100u);
  v.VMin = 0, v.VMax = 1280;
  ASSERT_TRUE(PlanTomographyDataRays(dir.file("T.TOM"), v, plan));
  EXPECT_EQ(plan.Lines[0].Color, 227u);
  // Only the ends: two crosses a ray, no lines.
  v.OnlyEnds = true;
  ASSERT_TRUE(PlanTomographyDataRays(dir.file("T.TOM"), v, plan));
  EXPECT_TRUE(plan.Lines.empty());
  ASSERT_EQ(plan.Crosses.size(), 6u);
  EXPECT_EQ(plan.Crosses[1].X, 110);
  EXPECT_FALSE(PlanTomographyDataRays(dir.file("none.TOM"), v, plan));
}

TEST(TravelTimeDisplay, ReadoutNumbers) {
  EXPECT_EQ(ReadoutNumber(1234.56), "1234.6");
  EXPECT_EQ(ReadoutNumber(-2000), "-2000.0");
  EXPECT_EQ(ReadoutNumber(12.3456), "12.346");
  EXPECT_EQ(ReadoutNumber(1000), "1000.000");
  EXPECT_EQ(ReadoutNumber(1.234567), "1.23457");
  EXPECT_EQ(ReadoutNumber(10), "10.00000");
  EXPECT_EQ(ReadoutNumber(0), "0.00000");
}

} // namespace
