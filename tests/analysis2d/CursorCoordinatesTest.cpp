/*
 * Checks the conversion between pixels of a box and profile data in both directions, with the
 * amplitude, depth and second-axis values read at the cursor, and the drawing of a trace that is
 * dragged to a new time. Everything runs on shared globals: the tests set margins, window ranges
 * and plot options, call the conversion and compare its output arguments. Tests that need samples
 * write a small profile and name it as the file of slot 1.
 */
#include "analysis2d/CursorCoordinates.h"

#include "LayoutTestProfiles.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "datafile/TraceRecord.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class CursorCoordinatesTest : public ::testing::Test {
protected:
  // Box 1 is 400 pixels each way: distance 10 to 50 at 0.1 per pixel and time 5 to 105 at 0.25.
  // With the margins, the data area covers columns 40 to 439 and rows 12 to 411.
  void SetUp() override {
    layouttest::ResetLayoutGlobals();
    TDisplayWindows& d = DisplayWindows;
    d.AxisMarginLeft = 40;
    d.AxisMarginTop = 12;
    d.WindowDistanceStart[1] = 10;
    d.WindowDistanceEnd[1] = 50;
    d.WindowXPerPixel[1] = 0.1f;
    d.WindowTimeStart[1] = 5;
    d.WindowTimeEnd[1] = 105;
    d.WindowYPerPixel[1] = 0.25f;
  }

  // The pixel that the data under (x, y) goes back to.
  void RoundTrip(int x, int y, int& rx, int& ry) {
    // Distance and time are handed back rather than xValue and yValue, because those two swap
    // their meaning when the plot is rotated.
    double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
    float amplitude = 0;
    PixelToDataAndAmplitude(x, y, 1, xValue, yValue, distance, time, depth, amplitude, second);
    DataToPixel(rx, ry, 1, distance, time);
  }
};

TEST_F(CursorCoordinatesTest, PixelToDataAndBackGivesThePixelInEveryOrientation) {
  struct TCase {
    bool FlipX, FlipY, Rotated;
  };
  // Rotation is listed without flips, since the flips have no effect on a rotated plot.
  const TCase cases[] = {{false, false, false},
                         {true, false, false},
                         {false, true, false},
                         {true, true, false},
                         {false, false, true}};
  // The first pixel is the top left corner of the data area and (439, 411) the bottom right one.
  // The match must be exact, so the rounding error of 0.1f may not cost a pixel.
  const int pixels[][2] = {{40, 12}, {41, 13}, {237, 301}, {439, 411}, {123, 77}};
  for (const TCase& c : cases) {
    PlotSettings.FlipXAxis = c.FlipX;
    PlotSettings.FlipYAxis = c.FlipY;
    PlotSettings.Rotate90Degree = c.Rotated;
    for (const auto& p : pixels) {
      // -1 is none of the tested positions, so a result that was not written shows up.
      int x = -1, y = -1;
      RoundTrip(p[0], p[1], x, y);
      EXPECT_EQ(x, p[0]) << c.FlipX << c.FlipY << c.Rotated;
      EXPECT_EQ(y, p[1]) << c.FlipX << c.FlipY << c.Rotated;
    }
  }
}

TEST_F(CursorCoordinatesTest, ABoxWithoutPixelSizeGivesPositionsAtTheLimitsOfTheType) {
  // A box squeezed to no height by the panels above it has no time per
  // pixel; its picks lie off the picture, no position runs past INT_MAX.
  DisplayWindows.WindowYPerPixel[1] = 0;
  DisplayWindows.WindowXPerPixel[1] = 0;
  int x = 0, y = 0;
  // Distance 20 and time 15 lie behind the window starts 10 and 5. Both offsets are positive, and
  // with no pixel size they end at the upper limit.
  DataToPixel(x, y, 1, 20, 15);
  EXPECT_EQ(x, INT32_MAX);
  EXPECT_EQ(y, INT32_MAX);
  PlotSettings.FlipYAxis = true;
  // Distance 5 lies before the start 10, so x runs to the negative side. The flipped time counts
  // from the end, 105 - 15 = 90, and stays positive.
  DataToPixel(x, y, 1, 5, 15);
  EXPECT_LT(x, -2000000000); // far off the left edge
  EXPECT_EQ(y, INT32_MAX);
}

TEST_F(CursorCoordinatesTest, ReadOutAlongTheAxesOfEachOrientation) {
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  // 100 columns behind the margin give 10 + 100 * 0.1 = 20, and 40 rows give 5 + 40 * 0.25 = 15.
  PixelToDataAndAmplitude(140, 52, 1, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_NEAR(distance, 20, 1e-5);
  EXPECT_NEAR(time, 15, 1e-5);
  PlotSettings.FlipXAxis = true;
  PlotSettings.FlipYAxis = true;
  // The flipped axes count back from the window ends: 50 - 10 = 40 and 105 - 10 = 95.
  PixelToDataAndAmplitude(140, 52, 1, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_NEAR(distance, 40, 1e-5);
  EXPECT_NEAR(time, 95, 1e-5);
  // Rotated: time to the right, distance downward; no flips.
  PlotSettings.Rotate90Degree = true;
  // Both flips are still set here and must be ignored. The 100 columns now count as time, 5 + 25 =
  // 30, and the 40 rows as distance, 10 + 4 = 14.
  PixelToDataAndAmplitude(140, 52, 1, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_NEAR(time, 30, 1e-5);
  EXPECT_NEAR(distance, 14, 1e-5);
  EXPECT_DOUBLE_EQ(xValue, time);
  EXPECT_DOUBLE_EQ(yValue, distance);
}

TEST_F(CursorCoordinatesTest, LayerShowInBoxTwoReadsDepthFromItsOwnTopMargin) {
  TDisplayWindows& d = DisplayWindows;
  d.WindowDistanceStart[2] = 0;
  d.WindowXPerPixel[2] = 1;
  d.WindowTimeStart[2] = 2;
  d.WindowYPerPixel[2] = 0.5f;
  PlotWindowState.SpeedLayerShow = true;
  PlotSettings.FlipYAxis = true; // the layer show is never flipped
  CursorCoordinates.LayerShowMarginTop = 30;
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  // The expected value is 22. With the common top margin of 12 it would be 31, so a mix-up of the
  // two margins is noticed.
  PixelToDataAndAmplitude(50, 70, 2, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_NEAR(yValue, (70 - 30) * 0.5 + 2, 1e-6);
  EXPECT_DOUBLE_EQ(depth, yValue);
  EXPECT_NEAR(distance, 10, 1e-6);
}

TEST_F(CursorCoordinatesTest, ReductionVelocityShiftsTimeOnlyWhenNotZero) {
  Header.TimeDimension = "ns";
  Header.DistanceDimension = "METER";
  Header.ShotPosition = 12;
  PlotSettings.UseReductionVelocity = true;
  // Velocity zero must leave the time alone, as the shift divides by it.
  Settings.PlotVelocity = 0;
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(140, 52, 1, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_NEAR(time, 15, 1e-5);
  Settings.PlotVelocity = 0.1f; // m/ns on a nanosecond profile in metres
  PixelToDataAndAmplitude(140, 52, 1, xValue, yValue, distance, time, depth, amplitude, second);
  // Distance 20 is 8 from the shot at 12, which adds 8 / 0.1 = 80 to the time, giving 95.
  EXPECT_NEAR(time, 15 + 8 / 0.1, 1e-3);
  EXPECT_DOUBLE_EQ(yValue, time);
}

TEST_F(CursorCoordinatesTest, DepthIsHalfTheTravelPathAndCanCountDownFromAnElevation) {
  Header.TimeDimension = "ns";
  Header.DistanceDimension = "METER";
  Settings.PlotVelocity = 0.1f;
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(140, 52, 1, xValue, yValue, distance, time, depth, amplitude, second);
  // 15 ns at 0.1 m/ns is a path of 1.5 there and back, so the depth is 0.75. With the elevation
  // reference 100 below, it reads 99.25.
  EXPECT_NEAR(depth, 15 * 0.05, 1e-5);
  PlotSettings.ElevationAxis = true;
  PlotSettings.ElevationReferenceEdit = "100";
  PixelToDataAndAmplitude(140, 52, 1, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_NEAR(depth, 100 - 15 * 0.05, 1e-4);
}

TEST_F(CursorCoordinatesTest, AmplitudeUnderTheCursorComesFromTheSlotsFile) {
  testsupport::TempDir dir;
  layouttest::TSmallProfile shape;
  // No header is loaded here; the readout has to get it from the file named for the slot.
  Header.DataFileNames[1] = layouttest::WriteSmallProfile(dir.str(), "LINE.00T", shape);
  Settings.DataAnalysis.ShowAmplitudes = true;
  TDisplayWindows& d = DisplayWindows;
  d.WindowDistanceStart[1] = 0;
  d.WindowXPerPixel[1] = 1;
  d.WindowTimeStart[1] = 0;
  d.WindowYPerPixel[1] = 1;
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  // Distance 3 is trace 4, time 5 is sample 6.
  PixelToDataAndAmplitude(43, 17, 1, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_EQ(CursorCoordinates.CurrentTraceNumber, 4);
  EXPECT_EQ(CursorCoordinates.CurrentSampleNumber, 6);
  // The samples of this profile are 100 * trace + sample, so trace 4 and sample 6 give 406.
  EXPECT_FLOAT_EQ(amplitude, 406);
  EXPECT_DOUBLE_EQ(second, 3);
  EXPECT_FLOAT_EQ(TraceIo.TraceSamples[1], 401); // the trace window draws from here

  // Past the end of the profile the trace number is still reported as counted, and only the
  // amplitude falls back to 0.
  PixelToDataAndAmplitude(60, 17, 1, xValue, yValue, distance, time, depth, amplitude, second); // trace 21
  EXPECT_EQ(CursorCoordinates.CurrentTraceNumber, 21);
  EXPECT_FLOAT_EQ(amplitude, 0);
  PixelToDataAndAmplitude(43, 60, 1, xValue, yValue, distance, time, depth, amplitude, second); // sample 49
  EXPECT_FLOAT_EQ(amplitude, 0);
}

TEST_F(CursorCoordinatesTest, UnreadableFileGivesAmplitudeZeroWithoutAMessage) {
  testsupport::TempDir dir;
  Header.DataFileNames[1] = dir.file("MISSING.00T");
  Settings.DataAnalysis.ShowAmplitudes = true;
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  // Starts at 5 so that the 0 below proves the readout wrote it.
  float amplitude = 5;
  PixelToDataAndAmplitude(140, 52, 1, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_FLOAT_EQ(amplitude, 0);
  EXPECT_NEAR(distance, 20, 1e-5);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // The switch for header messages must still be on afterwards, or later read errors would stay
  // silent.
  EXPECT_TRUE(Header.ShowHeaderReadErrors);
}

TEST_F(CursorCoordinatesTest, CmpDisplayReadsTheSortNumbersOfTheTrace) {
  testsupport::TempDir dir;
  layouttest::TSmallProfile shape;
  Header.DataFileNames[1] = layouttest::WriteSmallProfile(dir.str(), "CMP.00T", shape);
  // The header of slot 1 comes first, because LoadPrimaryTraceDistances is told neither slot nor
  // file.
  LoadFileHeaderOfSlot(1);
  std::int32_t length = 0;
  LoadPrimaryTraceDistances(length);
  CursorCoordinates.CmpSortedShown = true;
  CursorCoordinates.SpeedCMPProcessing = true;
  CursorCoordinates.CMPSortingGroup = 1; // shot
  CursorCoordinates.ShowSecondAxis = 4;  // field record
  TDisplayWindows& d = DisplayWindows;
  d.WindowDistanceStart[1] = 0;
  d.WindowXPerPixel[1] = 1;
  d.WindowTimeStart[1] = 0;
  d.WindowYPerPixel[1] = 1;
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(46, 14, 1, xValue, yValue, distance, time, depth, amplitude, second);
  EXPECT_EQ(CursorCoordinates.CurrentTraceNumber, 7);
  EXPECT_FLOAT_EQ(amplitude, 703);
  // The horizontal value is the sort number of trace 7, not its distance 6; the second axis takes
  // its number from the other group.
  EXPECT_DOUBLE_EQ(xValue, 2007);
  EXPECT_DOUBLE_EQ(second, 4007);
}

TEST_F(CursorCoordinatesTest, DraggedTraceIsErasedWhereItWasAndDrawnAtItsNewShift) {
  testsupport::TempDir dir;
  layouttest::TSmallProfile shape;
  shape.TraceIncrement = 10;
  // Zero samples give no deflection, so the trace is a straight line in its own column.
  shape.Sample = [](int, int) { return 0.0f; };
  Header.DataFileNames[1] = layouttest::WriteSmallProfile(dir.str(), "MOVE.00T", shape);
  TDisplayWindows& d = DisplayWindows;
  // The default window has no margins, so distance 40 is column 40 and time equals the row.
  d = TDisplayWindows{};
  d.WindowXPerPixel[1] = 1;
  d.WindowYPerPixel[1] = 1;
  d.WindowFirstSample[1] = 1;
  d.WindowLastSample[1] = 20;
  TImage& image = *DataAnalysisBox(1).Image;
  image.SetBounds(200, 150);
  DataAnalysisState.MoveTraceNumber = 5; // at distance 40
  DataAnalysisState.MoveTraceShift = 0;
  GenerateMoveTraceAndPlotIt(true);
  EXPECT_EQ(image.Canvas().Pixel(40, 5), clBlack);
  EXPECT_EQ(image.Canvas().Pixel(40, 60), clWhite);

  // The previous shift tells the next call where to erase; the new line then lies 50 rows lower.
  DataAnalysisState.MoveTracePreviousShift = 0;
  DataAnalysisState.MoveTraceShift = 50;
  GenerateMoveTraceAndPlotIt(false);
  EXPECT_EQ(image.Canvas().Pixel(40, 5), clWhite);
  EXPECT_EQ(image.Canvas().Pixel(40, 60), clBlack);
  // Pen mode and wiggle colour are shared with other drawing, so erasing may not leave them
  // changed.
  EXPECT_EQ(image.Canvas().Pen.Mode, TPenMode::Copy);
  EXPECT_EQ(PlotSettings.WiggleColor, 0u);

  DataAnalysisState.MoveTraceNumber = 99; // beyond the profile: the last trace
  DataAnalysisState.MoveTraceShift = 50;
  GenerateMoveTraceAndPlotIt(true);
  // Column 90 is the tenth trace, at ten distance units per trace.
  EXPECT_EQ(image.Canvas().Pixel(90, 60), clBlack);
}

} // namespace
