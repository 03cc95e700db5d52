#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "graphics/TraceMarkers.h"
#include "model/DisplayWindows.h"
#include "platform/Rounding.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Window 1 with a 50-pixel left and 40-pixel top margin, one trace every
// 10 pixels (trace 1 at column 55) and 4 pixels per time unit.
class TraceMarkersTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    auto& d = DisplayWindows;
    d.AxisMarginLeft = 50, d.AxisMarginTop = 40, d.AxisMarginRight = 10;
    d.WindowDistanceStart[1] = -0.5;
    d.WindowXPerPixel[1] = 0.1f;
    d.WindowYPerPixel[1] = 0.25f;
    d.WindowTimeStart[1] = 0;
    d.WindowTimeEnd[1] = 20;
    Header.TraceIncrement = 1;
    ProfileRange.ProfileStart = 0;
    Settings.SymbolFont = platform::TFontValue{"Arial", 8, 0, clRed};
  }
  TColor At(int x, int y) const { return image_.Canvas().Pixel(x, y); }
  TImage image_{200, 140};
};

} // namespace

TEST_F(TraceMarkersTest, TraceColumnFollowsTheWindow) {
  EXPECT_EQ(TraceMarkerColumn(1, 1), 55);
  EXPECT_EQ(TraceMarkerColumn(4, 1), 85);
  EXPECT_EQ(TraceMarkerColumn(4, 0), 85); // other numbers use window 1
  // A trace far off the picture: held far off, with room for the marks
  // drawn around it.
  EXPECT_EQ(TraceMarkerColumn(2147483647, 1), platform::kFarPixel);
  EXPECT_EQ(TraceMarkerColumn(-2147483647, 1), -platform::kFarPixel);
}

TEST_F(TraceMarkersTest, RangeMarkersAndTheirErasure) {
  DrawTraceRangeMarkers(image_, 2, 5, 1, true);
  EXPECT_EQ(At(65, 35), clAqua);
  EXPECT_EQ(At(95, 35), clRed);
  EXPECT_EQ(At(95, 40), clWhite); // the boxes end above the data area
  DrawTraceRangeMarkers(image_, 2, 5, 1, false);
  EXPECT_EQ(At(65, 35), clWhite);
  EXPECT_EQ(At(60, 30), clWhite);
  EXPECT_EQ(image_.Canvas().Pen.Color, clBlack);
}

TEST_F(TraceMarkersTest, BoxesOnlyInsideTheDataArea) {
  DrawMarkerBoxAtTrace(image_, 0, 1, true);
  DrawMarkerBoxAtTrace(image_, -3, 1, true);
  for (int x = 0; x < 200; ++x)
    EXPECT_EQ(At(x, 50), clWhite);
  DisplayWindows.WindowDistanceStart[1] = 0; // trace 15 at column 190: the right border
  DrawMarkerBoxAtTrace(image_, 15, 1, true);
  EXPECT_EQ(At(190, 50), clAqua);
  DrawMarkerBoxAtTrace(image_, 16, 1, true);
  EXPECT_EQ(At(196, 50), clWhite);
  DrawMarkerShapeAtTrace(image_, 3, 1, clYellow, 20, false);
  EXPECT_EQ(At(70, 65), clYellow);
}

TEST_F(TraceMarkersTest, EditValueCurveCrossesJoinedAndHatchedBelow) {
  AppendEditValue(2, 10); // column 65, row 80
  AppendEditValue(6, 10); // column 105, row 80
  DrawEditValueCurve(image_, 1, true, false, false, true);
  EXPECT_EQ(At(65, 80), clRed);
  EXPECT_EQ(At(63, 78), clRed); // cross arm (half size 2)
  EXPECT_EQ(At(85, 80), clRed); // the joining line
  int hatched = 0;
  for (int y = 90; y < 140; ++y)
    hatched += At(85, y) == clRed;
  EXPECT_GT(hatched, 3);
  EXPECT_EQ(image_.Canvas().Brush.Style, TBrushStyle::Clear);
}

// An edit value at a time far beyond the window (typed, or from a window of
// almost no time range): its row is held far off the picture, and the line
// to it runs down from the other value as it would to any row below.
TEST_F(TraceMarkersTest, AnEditValueFarOffThePictureIsJoinedDownwards) {
  for (const double far : {1e12, 5.4e8}) {
    SCOPED_TRACE(far);
    image_.Canvas().Brush = {clWhite, TBrushStyle::Solid};
    image_.Canvas().FillRect(TRect{0, 0, 200, 140});
    EditValueTable = TEditValueTable{};
    AppendEditValue(2, 10); // column 65, row 80
    AppendEditValue(2, far);
    DrawEditValueCurve(image_, 1, true, false, false, false);
    EXPECT_EQ(At(65, 80), clRed);
    EXPECT_EQ(At(65, 130), clRed);
    EXPECT_EQ(At(65, 60), clWhite);
  }
}

TEST_F(TraceMarkersTest, EditValueCurveWithoutJoiningCollectsNoPoints) {
  AppendEditValue(2, 10);
  DrawEditValueCurve(image_, 1, false, true, true, false);
  EXPECT_EQ(At(85, 80), clWhite);
  EXPECT_EQ(At(100, 40), clRed); // only the line between the two top corners
  EXPECT_EQ(At(100, 60), clWhite);
}

TEST_F(TraceMarkersTest, EditValuesNeverCoverTheLeftMargin) {
  Settings.SymbolFont.Size = 80; // crosses of half size 20 reach into the margin
  image_.Canvas().Brush.Color = clAqua;
  image_.Canvas().FillRect(TRect{0, 0, 50, 140});
  AppendEditValue(1, 10);
  DrawEditValueCurve(image_, 1, true, true, false, false);
  EXPECT_EQ(At(40, 70), clAqua);
  EXPECT_EQ(At(45, 80), clAqua);
  EXPECT_EQ(At(60, 85), clRed);
}

TEST_F(TraceMarkersTest, BoldSymbolsDrawTwoPixelCrossesAndMoveTracesShiftsTimes) {
  Settings.SymbolFont.Style = platform::fsBold;
  Header.StartTime = 5;
  PlotWindowState.MoveTraces = true;
  AppendEditValue(2, 5); // 5 + start time 5 = row 80
  DrawEditValueCurve(image_, 1, false, false, false, false);
  EXPECT_EQ(At(65, 80), clRed);
  EXPECT_EQ(At(66, 80), clRed); // 2-pixel pen
}

TEST_F(TraceMarkersTest, EditValuePolygonIsClosedAndHatched) {
  AppendEditValue(2, 4);
  AppendEditValue(8, 4);
  AppendEditValue(5, 20);
  DrawEditValuePolygon(image_, 1, true);
  EXPECT_EQ(At(61, 56), clRed); // box round the first point
  int hatched = 0;
  for (int y = 60; y < 110; ++y)
    hatched += At(95, y) == clRed;
  EXPECT_GT(hatched, 3);
}

TEST_F(TraceMarkersTest, ProfileMarkersDistanceBoxDashLineAndComment) {
  testsupport::TempDir dir;
  Settings.ProjectDirectory = dir.str();
  testsupport::WriteText(dir.file("COMMENT.FIL"), "bridge\nconstruction change 2\n");
  PlotSettings.ShowHeadermarker = PlotSettings.ShowCommentMarker = true;
  TraceIo.TraceHeader().Marker = 5;
  DrawProfileTraceMarker(image_, 3, 1, 80, false, -0.5f, 9.5f, 0.1f);
  EXPECT_EQ(At(70, 45), clBlack);
  EXPECT_EQ(At(75, 45), clWhite);
  Settings.Dialog.MarkerType = 1;
  DrawProfileTraceMarker(image_, 6, 1, 80, false, -0.5f, 9.5f, 0.1f);
  EXPECT_EQ(At(105, 41), clBlack);    // the dash-dot line starts with a dash
  TraceIo.TraceHeader().Marker = 101; // "bridge": a box and its text only
  DrawProfileTraceMarker(image_, 9, 1, 80, false, -0.5f, 9.5f, 0.1f);
  EXPECT_EQ(At(135, 45), clYellow);
  EXPECT_EQ(At(135, 100), clWhite);
  TraceIo.TraceHeader().Marker = 102; // construction change: the line too
  DrawProfileTraceMarker(image_, 12, 1, 80, false, -0.5f, 9.5f, 0.1f);
  EXPECT_EQ(At(165, 100), clBlack);
  PlotSettings.FlipXAxis = true; // columns from the far end
  TraceIo.TraceHeader().Marker = 5;
  Settings.Dialog.MarkerType = 0;
  DrawProfileTraceMarker(image_, 1, 1, 80, false, -0.5f, 9.5f, 0.1f);
  EXPECT_EQ(At(140, 45), clBlack);
}

TEST_F(TraceMarkersTest, MarkersOnAnyCanvasAndOnSlices) {
  DisplayWindows.WindowActXStart[1] = -0.5f;
  DisplayWindows.PlotYMin[1] = 0;
  Header.StartTime = 0;
  TraceIo.TraceHeader().Marker = 3;
  PlotSettings.WiggleColor = clRed;
  DrawTraceMarkerOnCanvas(image_.Canvas(), 0, 0, 1, 2, 1, false); // trace 3
  EXPECT_EQ(At(72, 42), clRed);
  EXPECT_EQ(At(75, 43), clWhite);
  PlotSettings.ShowHeadermarker = true;
  DrawSliceTraceMarker(image_, 4, 0, 100, 20, true, 0, 0, 0.1f); // column 30
  EXPECT_EQ(At(25, 105), clBlack);
  PlotSettings.ShowHeadermarker = false;
  DrawSliceTraceMarker(image_, 6, 0, 100, 20, true, 0, 0, 0.1f);
  EXPECT_EQ(At(45, 105), clWhite);
}
