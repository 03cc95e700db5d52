#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LineCrossings.h"
#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using window2dtest::TLine;

// A line along x at y = 5 (traces 1 m apart from x = 0) and one along y at
// x = 3; they cross at trace 4 of the first and trace 6 of the second.
TLine AlongX() {
  TLine l;
  l.Receiver = [](int t, double& x, double& y) { x = t - 1.0, y = 5; };
  return l;
}
TLine AlongY() {
  TLine l;
  l.Receiver = [](int t, double& x, double& y) { x = 3, y = t - 1.0; };
  return l;
}

class LineCrossingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    PlotSettings.ShowSecondLine = true;
    DisplayWindows.DisplayedLineCount = 2;
  }
  std::vector<CrossingPoint> Points() const {
    return {DataAnalysisState.CrossingPoints.begin(),
            DataAnalysisState.CrossingPoints.begin() + DataAnalysisState.CrossingPointCount};
  }
  window2dtest::TProject project;
};

TEST_F(LineCrossingsTest, CrossingTracesOfTwoLinesGiveOneRecordEach) {
  Header.DataFileNames[1] = window2dtest::WriteLine(project.Raw(""), "A.DAT", AlongX());
  Header.DataFileNames[2] = window2dtest::WriteLine(project.Raw(""), "B.DAT", AlongY());
  ComputeLineCrossingPoints();
  const auto points = Points();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].Slot, 1);
  EXPECT_EQ(points[0].Trace, 4);
  EXPECT_DOUBLE_EQ(points[0].X, 3);
  EXPECT_DOUBLE_EQ(points[0].Y, 5);
  EXPECT_EQ(points[1].Slot, 2);
  EXPECT_EQ(points[1].Trace, 6);
  // The header globals describe the primary line again.
  EXPECT_EQ(Header.ParameterFileName, ParameterFileNameOf(Header.DataFileNames[1]));
}

TEST_F(LineCrossingsTest, TheReachIsHalfTheCoordinateBinOfATraceIncrement) {
  TLine b = AlongY();
  b.Receiver = [](int t, double& x, double& y) { x = 3.4, y = t - 1.0; };
  Header.DataFileNames[1] = window2dtest::WriteLine(project.Raw(""), "A.DAT", AlongX());
  Header.DataFileNames[2] = window2dtest::WriteLine(project.Raw(""), "B.DAT", b);
  Settings.PickCorrXYCoordBin = 100; // reach 0.5 m: 0.4 m apart is a crossing
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 2);
  Settings.PickCorrXYCoordBin = 50; // reach 0.25 m
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 0);
}

TEST_F(LineCrossingsTest, AFileShownInTwoBoxesDoesNotCrossItself) {
  const std::string a = window2dtest::WriteLine(project.Raw(""), "A.DAT", AlongX());
  const std::string b = window2dtest::WriteLine(project.Raw(""), "B.DAT", AlongY());
  DisplayWindows.DisplayedLineCount = 3;
  Header.DataFileNames[1] = a;
  Header.DataFileNames[2] = b;
  Header.DataFileNames[3] = a;
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 2);
  Header.DataFileNames[2] = a;
  Header.DataFileNames[3] = a;
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 0);
}

TEST_F(LineCrossingsTest, NothingIsSearchedWithoutPositionsOrASecondLine) {
  Header.DataFileNames[1] = window2dtest::WriteLine(project.Raw(""), "A.DAT", AlongX());
  Header.DataFileNames[2] = window2dtest::WriteLine(project.Raw(""), "Z.DAT", TLine{});
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 0);

  Header.DataFileNames[2] = window2dtest::WriteLine(project.Raw(""), "B.DAT", AlongY());
  PlotSettings.ShowSecondLine = false;
  DataAnalysisState.CrossingPointCount = 7; // untouched: nothing is searched
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 7);

  PlotSettings.ShowSecondLine = true;
  Header.DataFileNames[2].clear(); // an empty slot ends the search
  ComputeLineCrossingPoints();
  EXPECT_EQ(DataAnalysisState.CrossingPointCount, 0);
}

// The drawing: box 1 of 200 x 150 pixels, 0.1 m per pixel from distance 0,
// 1 ns per pixel from time -10, margins 20 left, 10 top and right.
class CrossingDrawingTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    for (int c = 0; c < kLayerCodeCount; ++c)
      LayerCodeTable.LayerShowColors[static_cast<std::size_t>(c)] =
          0x000100u * static_cast<std::uint32_t>(c + 1);
    TDisplayWindows& d = DisplayWindows;
    d.AxisMarginLeft = 20;
    d.AxisMarginTop = 10;
    d.AxisMarginRight = 10;
    d.WindowXPerPixel[1] = 0.1f;
    d.WindowYPerPixel[1] = 1;
    d.WindowDistanceStart[1] = 0;
    d.WindowTimeStart[1] = -10;
    d.WindowTimeEnd[1] = 130;
    DataAnalysisState.WindowProfileStart[1] = 0;
    DataAnalysisState.WindowTraceIncrement[1] = 1;
    Header.DataFileNames[1] = "LINE1.DAT";
    DataAnalysisBox(1).Image->SetBounds(200, 150);
    Clear();
  }
  void Clear() {
    TCanvas& c = DataAnalysisBox(1).Image->Canvas();
    c.Brush.Color = clWhite;
    c.FillRect({0, 0, 200, 150});
  }
  void Crossings(const std::vector<CrossingPoint>& points) {
    DataAnalysisState.CrossingPoints = points;
    DataAnalysisState.CrossingPointCount = static_cast<std::int32_t>(points.size());
  }
  std::uint32_t At(int x, int y) const {
    return DataAnalysisBox(1).Image->Canvas().Picture().pixel(x, y) & 0xFFFFFFu;
  }
  int Marked() const {
    const QImage& p = DataAnalysisBox(1).Image->Canvas().Picture();
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        n += (p.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
    return n;
  }
};

// The picture holds 0x00RRGGBB, the table 0x00BBGGRR; green is in the middle of both.
TEST_F(CrossingDrawingTest, EachPairTakesItsLayerColourFromTimeZeroToTheBottom) {
  // Records 1, 2 (pair 1) and 3, 4 (pair 2); records of box 2 are left out.
  Crossings({{0, 0, 1, 4}, {0, 0, 2, 6}, {0, 0, 1, 8}, {0, 0, 2, 1}});
  PlotLineCrossings(1);
  // Trace 4 at distance 3: pixel 30 + 20; time 0 at row 10 + 10.
  EXPECT_EQ(At(50, 20), 0x000100u);
  EXPECT_EQ(At(50, 149), 0x000100u);
  EXPECT_EQ(At(50, 19), 0xFFFFFFu);
  EXPECT_EQ(At(90, 60), 0x000200u);
  EXPECT_EQ(Marked(), 2 * 130);
}

TEST_F(CrossingDrawingTest, PairsAbove100StartTheColoursAgain) {
  std::vector<CrossingPoint> points(202, CrossingPoint{0, 0, 2, 1});
  points[200] = {0, 0, 1, 4};
  Crossings(points);
  PlotLineCrossings(1);
  EXPECT_EQ(At(50, 30), 0x000100u);
}

TEST_F(CrossingDrawingTest, OutsideTheShownRangeOrWithoutAFileNothingIsDrawn) {
  // Left of the shown distances, and a flipped axis that puts time 0 below.
  Crossings({{0, 0, 1, 1}, {0, 0, 2, 1}});
  DisplayWindows.WindowDistanceStart[1] = 5;
  PlotLineCrossings(1);
  EXPECT_EQ(Marked(), 0);
  DisplayWindows.WindowDistanceStart[1] = 0;
  PlotSettings.FlipYAxis = true;
  DisplayWindows.WindowTimeEnd[1] = 300;
  PlotLineCrossings(1);
  EXPECT_EQ(Marked(), 0);
  PlotSettings.FlipYAxis = false;
  Header.DataFileNames[1].clear();
  PlotLineCrossings(1);
  EXPECT_EQ(Marked(), 0);
  Header.DataFileNames[1] = "LINE1.DAT";
  Crossings({});
  PlotLineCrossings(1);
  EXPECT_EQ(Marked(), 0);
  // The rotated display exchanges the two axes.
  Crossings({{0, 0, 1, 4}, {0, 0, 2, 1}});
  PlotSettings.Rotate90Degree = true;
  PlotLineCrossings(1);
  EXPECT_EQ(At(30, 40), 0x000100u);
  EXPECT_EQ(At(50, 40), 0xFFFFFFu);
}

} // namespace

namespace {

TEST_F(CrossingDrawingTest, PositionsTurnIntoPixelsOfTheBoxAsItIsShown) {
  struct TCase {
    bool flip, rotate;
    double horizontal, vertical;
    std::int64_t x, y;
  };
  for (const TCase& c :
       std::vector<TCase>{{false, false, 3, 5, 50, 25},      // 30 columns, 15 rows into the data area
                          {true, false, 3, 5, 50, 135},      // counted up from the end time
                          {true, true, 3, 5, 35, 40},        // exchanged, the flip left out
                          {false, false, 1e6, 0, 32000, 20}, // no further right than 32000
                          {false, false, -1e12, 0, -999999980, 20}}) {
    PlotSettings.FlipYAxis = c.flip;
    PlotSettings.Rotate90Degree = c.rotate;
    const TBoxPixel p = ProfileCoordinatesToPixel(1, c.horizontal, c.vertical);
    EXPECT_EQ(p.X, c.x) << c.horizontal;
    EXPECT_EQ(p.Y, c.y) << c.horizontal;
  }
}

} // namespace
