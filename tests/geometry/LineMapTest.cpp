// The plan view of a project's lines: reading the lines and their range,
// the trace-header paths, the click rules and the hand-back to the 2D
// window, on small profiles written through the real writers.
#include "geometry/LineMap.h"

#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>

namespace {

struct TEnds {
  double X0, Y0, X1, Y1;
  std::string Direction = "X", Constant = "Y";
};

class LineMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    LineMap = TLineMapState{};
    LineMap.LineDirectory = dir.str() + "/";
    LineMap.LineChoiceMaxLines = 4;
    LineMap.MapMarginLeft = 50;
    LineMap.MapMarginBottom = 40;
  }
  void TearDown() override { LineMap = TLineMapState{}; }

  // Writes <name> with the given parameter-file ends and lists it.
  void Line(const std::string& name, const TEnds& e, int traces = 4,
            std::function<void(int, TTraceHeaderRecord&)> trace = {}) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = name;
    p.Traces = traces;
    p.Trace = std::move(trace);
    // A parameter file's end follows from its trace count and increment.
    const double extent = e.Direction == "X" ? e.X1 - e.X0 : e.Y1 - e.Y0;
    p.TraceIncrement = static_cast<float>(std::fabs(extent) / (traces - 1));
    p.Parameters = [e] {
      Header.XStart = e.X0, Header.YStart = e.Y0, Header.XEnd = e.X1, Header.YEnd = e.Y1;
      Header.ProfileDirection = e.Direction;
      Header.ProfileConstantDirection = e.Constant;
    };
    testsupport::WriteSyntheticProfile(p);
    LineMap.InputLines.push_back(name);
  }
  void Read(bool reset = false) { UpdateLineMapLines(reset, 400, 300); }
  // Draws onto a 450 x 340 picture (plot 400 x 300).
  QImage Draw() {
    QImage picture(450, 340, QImage::Format_RGB32);
    picture.fill(Qt::white);
    TCanvas canvas(picture);
    PaintLineMap(canvas, 0, 50, 300, 400);
    return picture;
  }
  static int RedPixels(const QImage& p) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        n += p.pixel(x, y) == qRgb(255, 0, 0);
    return n;
  }
  static bool Click(double x, double y, bool set = true, char d = 'X') {
    return ChooseLineAtPoint(LineMap.LineChoiceMaxLines, x, y, d, set, !set).empty();
  }

  testsupport::TempDir dir;
};

TEST_F(LineMapTest, RangeOfDegenerateAndOrdinaryLinesWithItsMargin) {
  struct TCase {
    TEnds Ends;
    double XMin, XMax, YMin, YMax;
  } cases[] = {
      {{5, 7, 5, 7}, 5 - 1.1, 5 + 1.1, 7 - 1.1, 7 + 1.1},
      {{0, 0, 100, 50}, -5, 105, -2.5, 52.5},
      {{100, 50, 0, 0}, -5, 105, -2.5, 52.5},
  };
  for (const auto& c : cases) {
    SetUp();
    Line("A.00T", c.Ends);
    Read();
    EXPECT_EQ(LineMap.MapLineCount, 1);
    EXPECT_NEAR(LineMap.MapXMin, c.XMin, 1e-9);
    EXPECT_NEAR(LineMap.MapXMax, c.XMax, 1e-9);
    EXPECT_NEAR(LineMap.MapYMin, c.YMin, 1e-9);
    EXPECT_NEAR(LineMap.MapYMax, c.YMax, 1e-9);
    EXPECT_EQ(LineMap.FullMapXMax, LineMap.MapXMax);
  }
}

TEST_F(LineMapTest, LinesOutsideThePlaneLeaveTheListAndAnUnreadableOneToo) {
  Line("A.00T", {0, 0, 0, 10, "Y", "X"});
  Line("B.00T", {0, 0, 10, 0, "X", "Z"});
  LineMap.InputLines.push_back("MISSING.00T");
  Read();
  ASSERT_EQ(LineMap.InputLines, std::vector<std::string>{"A.00T"});
  EXPECT_EQ(LineMap.LineStates[0], -2);
  LineMap.MapHorizontalAxis = "X", LineMap.MapVerticalAxis = "Z";
  Line("A2.00T", {0, 0, 0, 10, "Y", "X"});
  Read();
  EXPECT_TRUE(LineMap.InputLines.empty());
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(LineMapTest, DistortionFreeMovesOnlyTheMaximum) {
  Line("A.00T", {0, 0, 100, 100});
  LineMap.Options.DistortionFree = true;
  Read();
  // 400 x 300 pixels: the x range grows by 4/3 from its minimum.
  EXPECT_NEAR(LineMap.MapXMin, -5, 1e-9);
  EXPECT_NEAR(LineMap.MapXMax, -5 + 110 * 4.0 / 3.0, 1e-9);
  EXPECT_NEAR(LineMap.MapYMax, 105, 1e-9);
}

TEST_F(LineMapTest, TheLineAfterTheThreeThousandthIsNotRead) {
  Line("L0.00T", {0, 0, 10, 0});
  for (int i = 1; i <= 3000; ++i) {
    const std::string n = "L" + std::to_string(i);
    std::filesystem::copy_file(dir.file("L0.00T"), dir.file(n + ".00T"));
    std::filesystem::copy_file(dir.file("L0.00R"), dir.file(n + ".00R"));
    LineMap.InputLines.push_back(n + ".00T");
  }
  Read();
  EXPECT_EQ(LineMap.MapLineCount, 3000);
  EXPECT_EQ(LineMap.InputLines.size(), 3001u);
}

TEST_F(LineMapTest, CoincidentLinesShowTheirNumberAndTurnRedTogether) {
  Line("A.00T", {0, 0, 100, 0});
  Line("B.00T", {0, 0, 100, 0});
  Line("C.00T", {0, 50, 100, 50});
  Read();
  EXPECT_EQ(CountCoincidentLines(1), 2);
  EXPECT_EQ(CountCoincidentLines(3), 1);
  EXPECT_EQ(RedPixels(Draw()), 0);
  // A click on the pair leaves the choice to the box of both names.
  EXPECT_EQ(ChooseLineAtPoint(4, 50, 0, 'X', true, false), (std::vector<std::int32_t>{1, 2}));
  LineMap.LineStates[0] = 1;
  const QImage picture = Draw();
  EXPECT_GT(RedPixels(picture), 100);
}

TEST_F(LineMapTest, ClickRules) {
  Line("A.00T", {0, 0, 100, 0});
  Line("B.00T", {0, 20, 100, 20});
  Line("Y.00T", {10, -10, 10, 30, "Y", "X"});
  Line("C.00T", {0, 40, 100, 40});
  Line("D.00T", {0, 60, 100, 60});
  Line("E.00T", {0, 80, 100, 80});
  Read();
  // Equal distance to A and B: the earlier line.
  EXPECT_TRUE(Click(50, 10));
  EXPECT_EQ(LineMap.ChosenLines.back(), LineMap.LineDirectory + "A.00T");
  // Nearest to the Y line, but only X lines qualify: B is taken.
  EXPECT_TRUE(Click(10.5, 19));
  EXPECT_EQ(LineMap.ChosenLines.back(), LineMap.LineDirectory + "B.00T");
  EXPECT_EQ(LineMap.LineStates[1], 1);
  EXPECT_TRUE(Click(50, 41));
  EXPECT_TRUE(Click(50, 61));
  ASSERT_EQ(LineMap.ChosenLineCount, 4);
  // A fifth line in set mode changes nothing.
  EXPECT_TRUE(Click(50, 81));
  EXPECT_EQ(LineMap.ChosenLineCount, 4);
  EXPECT_EQ(LineMap.LineStates[5], -1);
  // Remove mode still works.
  EXPECT_TRUE(Click(50, 1, false));
  EXPECT_EQ(LineMap.ChosenLineCount, 3);
  EXPECT_EQ(LineMap.LineStates[0], -1);
  EXPECT_FALSE(LineMap.InputChecked[0]);
  // The Y line is chosen in Y direction.
  EXPECT_TRUE(Click(10.5, 5, true, 'Y'));
  EXPECT_EQ(LineMap.LineStates[2], 2);
}

TEST_F(LineMapTest, MeasureOfAPointToALine) {
  Line("A.00T", {0, 0, 4, 0});
  Line("P.00T", {2, 2, 2, 2});
  Read();
  // On the segment the path excess is 0.
  EXPECT_DOUBLE_EQ(LineDistanceToPoint(1, 2, 0), 0);
  // Beside its middle: excess (2 sqrt 5 - 4) times median 1.
  EXPECT_NEAR(LineDistanceToPoint(1, 2, 1), 2 * std::sqrt(5.0) - 4, 1e-6);
  EXPECT_EQ(LineDistanceToPoint(2, 0, 0), 1e20);
  LineMap.Options.UseTraceHeaderCoordinates = true;
  EXPECT_DOUBLE_EQ(LineDistanceToPoint(1, 2, 3), 1.5);
  EXPECT_DOUBLE_EQ(LineDistanceToPoint(2, 7, 7), 0);
}

TEST_F(LineMapTest, TraceHeaderPathIsSampledAndSplitByEnsemble) {
  EXPECT_EQ(MapTraceSampleStep(2500, false), 2);
  EXPECT_EQ(MapTraceSampleStep(2500, true), 1);
  EXPECT_EQ(MapTraceSampleStep(500, false), 1);
  // Two parts of a constant-offset file: ensembles 1 and 2 side by side.
  Line("A.00T", {0, 0, 1, 1}, 20, [](int t, TTraceHeaderRecord& h) {
    h.EnsembleNumber = t <= 10 ? 1 : 2;
    h.ReceiverX = t <= 10 ? t * 10.0 : (t - 10) * 10.0;
    h.ReceiverY = t <= 10 ? 0 : 100;
  });
  LineMap.Options.UseTraceHeaderCoordinates = true;
  Read();
  // The receivers' bounding box replaces the parameter-file ends.
  EXPECT_NEAR(LineMap.MapXMin, 10 - 4.5, 1e-9);
  EXPECT_NEAR(LineMap.MapYMax, 105, 1e-9);
  const auto blackIn = [](const QImage& p, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        n += p.pixel(x, y) == qRgb(0, 0, 0);
    return n;
  };
  // Halfway between the parts (y = 50): joined only without line parts.
  Draw();
  const int midY = MapPixel(0, 50, 0, 50, 300).y;
  const int x0 = MapPixel(20, 0, 0, 50, 300).x, x1 = MapPixel(90, 0, 0, 50, 300).x;
  EXPECT_GT(blackIn(Draw(), x0, x1, midY - 2, midY + 2), 0);
  LineMap.Options.UseLineparts = true;
  EXPECT_EQ(blackIn(Draw(), x0, x1, midY - 2, midY + 2), 0);
}

TEST_F(LineMapTest, PixelMappingAndCursorTexts) {
  Line("A.00T", {0, 0, 100, 0});
  Read();
  Draw();
  EXPECT_NEAR(LineMap.MapXUnitsPerPixel, 110.0 / 400, 1e-6);
  const TPoint p = MapPixel(LineMap.MapXMin, LineMap.MapYMin, 0, 50, 300);
  EXPECT_EQ(p, (TPoint{50, 300}));
  double x = 0, y = 0;
  MapCoordinatesOfPixel(50, 0, x, y);
  EXPECT_DOUBLE_EQ(x, LineMap.MapXMin);
  EXPECT_DOUBLE_EQ(y, LineMap.MapYMax);
  // The pixel of a saturated position (the int range's end) minus a margin.
  MapCoordinatesOfPixel(-2147483647 - 1, 2147483647, x, y);
  EXPECT_DOUBLE_EQ(x, (-2147483648.0 - LineMap.MapMarginLeft) * LineMap.MapXUnitsPerPixel + LineMap.MapXMin);
  EXPECT_LT(y, LineMap.MapYMin);
  EXPECT_EQ(FormatCursorCoordinate(1234.5678), "1234.57");
  EXPECT_EQ(FormatCursorCoordinate(-12.34567), "-12.346");
  EXPECT_EQ(FormatCursorCoordinate(3.5), "3.50000");
}

// The position mark of a point far off the map (its pixel saturates at the
// int range) is not drawn, and a mark inside is: its cross, centred.
TEST_F(LineMapTest, APositionMarkFarOffTheMapIsNotDrawn) {
  Line("A.00T", {0, 0, 100, 0});
  Read();
  Draw();
  TBitmap b(200, 100);
  DrawMapPosition(b.Canvas(), clRed, -1e30, 1e30, 3);
  DrawMapPosition(b.Canvas(), clRed, 1e30, -1e30, 2147483647);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(b.Canvas().Pixel(x, y), clWhite) << x << "," << y;
  const TPoint p = MapPixel(LineMap.MapXMin, LineMap.MapYMin, LineMap.MapMarginTop, LineMap.MapMarginLeft,
                            b.Height() - LineMap.MapMarginTop - LineMap.MapMarginBottom);
  DrawMapPosition(b.Canvas(), clRed, LineMap.MapXMin, LineMap.MapYMin, 3);
  ASSERT_TRUE(p.x >= 1 && p.x < 199 && p.y >= 1 && p.y < 99) << p.x << "," << p.y;
  EXPECT_EQ(b.Canvas().Pixel(p.x + 1, p.y + 1), clRed);
}

TEST_F(LineMapTest, ManualScalingTakesTheEdits) {
  Line("A.00T", {0, 0, 100, 0});
  Read();
  auto& o = LineMap.Options;
  o.ManualScaling = true;
  o.ManualXMin = 0, o.ManualXMax = 50, o.ManualYMin = -10, o.ManualYMax = 10, o.ManualDx = 10;
  ApplyManualCoordinateScaling();
  EXPECT_EQ(LineMap.MapXMax, 50);
  EXPECT_EQ(LineMap.MapAxisStepX, 10);
  // Zoomed far in, the line's points lie beyond the int range of pixels:
  // as points, with markers, their marks are off the picture and not drawn.
  o.ManualXMin = 0, o.ManualXMax = 1e-30, o.ManualYMin = 0, o.ManualYMax = 1e-30, o.ManualDx = 1e-31;
  ApplyManualCoordinateScaling();
  o.ViewAsPoints = true;
  o.ShowMarkers = true;
  const QImage picture = Draw();
  EXPECT_EQ(RedPixels(picture), 0);
}

TEST_F(LineMapTest, ChosenLinesGoToTheSlotsOfThe2DWindow) {
  struct TCase {
    int Chosen;
    bool Second;
    int Displayed;
  } cases[] = {{0, false, 2}, {1, false, 2}, {2, true, 2}, {3, true, 3}, {4, true, 4}};
  for (const auto& c : cases) {
    LineMap.ChosenLines.clear();
    for (int i = 0; i < c.Chosen; ++i)
      LineMap.ChosenLines.push_back("L" + std::to_string(i + 1));
    HandChosenLinesToDataAnalysis();
    EXPECT_EQ(PlotSettings.ShowSecondLine, c.Second);
    EXPECT_EQ(DisplayWindows.DisplayedLineCount, c.Displayed);
    EXPECT_EQ(Header.DataFileNames[1], c.Chosen ? "L1" : "");
    if (c.Chosen >= 2)
      EXPECT_EQ(Header.DataFileNames[static_cast<std::size_t>(c.Chosen)], "L" + std::to_string(c.Chosen));
  }
}

TEST_F(LineMapTest, FolderListingKeepsDataFilesOfTheFolderKind) {
  for (const char* name : {"A.00T", "B.05T", "C.05R", "D.DAT", "E.TXT"})
    testsupport::WriteText(dir.file(name), "x");
  EXPECT_EQ(ListLinesOfFolder(dir.str(), "*.??t", false), (std::vector<std::string>{"A.00T", "B.05T"}));
  EXPECT_EQ(ListLinesOfFolder(dir.str(), "*.dat", true), (std::vector<std::string>{"D.DAT"}));
  std::string parameter, data;
  MapLineFileNames("D.DAT", parameter, data);
  EXPECT_EQ(parameter, "D.PAR");
  MapLineFileNames("B.05T", parameter, data);
  EXPECT_EQ(parameter, "B.05R");
  EXPECT_EQ(data, "B.05T");
}

} // namespace
