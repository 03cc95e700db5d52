// The velocity-analysis print's page layout, worked out by hand for a
// printer of 50 pixels per cm with text 40 and number 30 pixels high
// (left band q = 2·40/50 + 3·30/50 = 3.4 cm, axis band s = 2·40/50 +
// 2·30/50 = 2.8 cm), and the travel-time picks on the printed ensemble.
#include "velocity/AnalysisPrint.h"

#include "graphics/PickDrawing.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TAnalysisPrintInput Printer() {
  TAnalysisPrintInput in;
  in.PixelsPerCmX = in.PixelsPerCmY = 50;
  in.TextHeight = 40, in.NumberHeight = 30;
  in.PrintableWidthCm = 45, in.PrintableHeightCm = 28;
  in.PhysicalWidth = 2100, in.PhysicalHeight = 1484;
  in.OffsetX = in.OffsetY = 20;
  in.XAxisLength = 10, in.YAxisLength = 8, in.LeftBorder = 1.5f, in.UpperBorder = 1;
  in.CmpDisplayScale = 0.5f;
  return in;
}

// A left border of 1e11 cm and a negative x axis of 1e11 cm typed in the
// print set-up (the width check lets a negative length pass): the pixels are
// held far off the sheet, the rectangles keep their order.
TEST(AnalysisPrintLayout, LengthsFarOffTheSheetAreHeldFarOff) {
  TAnalysisPrintInput in = Printer();
  in.Analysis = true;
  in.LeftBorder = 1e11f, in.XAxisLength = -1e11f;
  const TAnalysisPrintLayout L = ComputePrintLayout(in);
  ASSERT_FALSE(L.Aborted) << L.Error;
  EXPECT_EQ(L.Model.Left, platform::kFarPixel - 20);
  EXPECT_EQ(L.DataWidth, -platform::kFarPixel);
  EXPECT_EQ(L.Data.Left, L.Model.Right + 170);
  EXPECT_EQ(L.Analysis.Right, L.Analysis.Left - platform::kFarPixel);
}

TEST(AnalysisPrintLayout, TwoOrThreeImagesWithTheirBands) {
  struct Case {
    bool analysis, depth;
    float width;            // W in cm
    int analysisLeft;       // 0: no spectrum
  };
  // x0 = 1.5·50 − 20 = 55; left margin 170; model right 55 + 250 + 170 = 475;
  // data 645 .. 1145; the spectrum starts a left (and right) band further.
  const Case cases[] = {
      {false, false, 5 + 3.4f + 10 + 3.4f, 0},
      {true, false, 5 + 3.4f + 10 + 3.4f + 10 + 3.4f, 1145 + 170},
      {false, true, 5 + 3.4f + 10 + 3.4f + 3.4f, 0},
      {true, true, 5 + 3.4f + 2 * (10 + 3.4f + 3.4f), 1145 + 170 + 170},
  };
  for (const Case& c : cases) {
    TAnalysisPrintInput in = Printer();
    in.Analysis = c.analysis, in.DepthAxis = c.depth;
    const TAnalysisPrintLayout L = ComputePrintLayout(in);
    SCOPED_TRACE(testing::Message() << "analysis " << c.analysis << " depth " << c.depth);
    ASSERT_FALSE(L.Aborted) << L.Error;
    EXPECT_NEAR(L.Q, 3.4f, 1e-5);
    EXPECT_NEAR(L.S, 2.8f, 1e-5);
    EXPECT_NEAR(L.W, c.width, 1e-4);
    EXPECT_NEAR(L.H, 8 + 2.8f, 1e-5);
    EXPECT_EQ(L.Model, (TPrintRect{55, 30, 475, 30 + 540}));
    EXPECT_EQ(L.Data, (TPrintRect{645, 30 + 140, 1145, 30 + 540}));
    EXPECT_EQ(L.RightMargin, c.depth ? 170 : 0);
    EXPECT_EQ(L.ModelDataWidth, 250);
    EXPECT_EQ(L.DataWidth, 500);
    EXPECT_EQ(L.DataHeight, 400);
    if (c.analysisLeft) {
      EXPECT_EQ(L.Analysis, (TPrintRect{c.analysisLeft, 170, c.analysisLeft + 500, 570}));
    } else {
      EXPECT_EQ(L.Analysis, TPrintRect{});
    }
  }
}

TEST(AnalysisPrintLayout, CommentFrameAndPagesTooSmall) {
  TAnalysisPrintInput in = Printer();
  in.Comment = true;
  // c = 3.2·40/50 = 2.56 cm; a second comment line makes it round(3.84) = 4.
  EXPECT_NEAR(ComputePrintLayout(in).C, 2.56f, 1e-5);
  in.SecondCommentLine = true;
  EXPECT_NEAR(ComputePrintLayout(in).C, 4.0f, 1e-6);
  EXPECT_NEAR(ComputePrintLayout(in).H, 8 + 2.8f + 4, 1e-5);
  in.Comment = false;
  in.Frame = true;
  const TAnalysisPrintLayout framed = ComputePrintLayout(in);
  EXPECT_NEAR(framed.H, 8 + 2.8f + 0.2f, 1e-5);
  EXPECT_NEAR(framed.W, 5 + 3.4f + 10 + 3.4f + 0.4f, 1e-4);
  EXPECT_NEAR(framed.Q, 3.5f, 1e-5);
  EXPECT_NEAR(framed.S, 2.9f, 1e-5);
  EXPECT_EQ(framed.FrameWidth, static_cast<int>(std::lround(framed.W * 50)));

  // Too high is said before too wide.
  TAnalysisPrintInput small = Printer();
  small.Analysis = true;
  small.PrintableWidthCm = 30;
  TAnalysisPrintLayout L = ComputePrintLayout(small);
  EXPECT_TRUE(L.Aborted);
  EXPECT_EQ(L.Error, "print size in x-direction too big - abort");
  small.PrintableHeightCm = 10;
  L = ComputePrintLayout(small);
  EXPECT_EQ(L.Error, "print size in y-direction too big - abort");
  small.Analysis = false;
  small.PrintableWidthCm = 40;
  small.PrintableHeightCm = 10.8f;
  EXPECT_FALSE(ComputePrintLayout(small).Aborted) << "exactly the page height fits";
}

TEST(AnalysisPrintLayout, AutomaticCentringStaysInsideThePrintableArea) {
  TAnalysisPrintInput in = Printer();
  in.AutomaticCenter = true;
  // W = 21.8 cm = 1090 px, H = 10.8 cm = 540 px on a 2100 × 1484 sheet:
  // (2100 − 1090) / 2 − 20 = 485, (1484 − 540) / 2 − 20 = 452.
  TAnalysisPrintLayout L = ComputePrintLayout(in);
  EXPECT_EQ(L.FrameX, 485);
  EXPECT_EQ(L.FrameY, 452);
  EXPECT_NEAR(L.LeftBorder, (20 + 485) / 50.0, 1e-5);
  EXPECT_EQ(L.Model.Left, 485);
  EXPECT_EQ(L.Model.Top, 452);
  // A sheet narrower than the print: the position left of the printable
  // area becomes 0, the border the printer offset.
  in.PhysicalWidth = 1000;
  in.PrintableWidthCm = 60;
  L = ComputePrintLayout(in);
  EXPECT_EQ(L.FrameX, 0);
  EXPECT_NEAR(L.LeftBorder, 20 / 50.0, 1e-6);
  EXPECT_EQ(L.Model.Left, 0);
}

TEST(AnalysisPrintPicks, PicksInsideTheEnsembleAtThePrintScales) {
  const TSettings keptSettings = Settings;
  const TPlotSettings keptPlot = PlotSettings;
  const TPickDrawingGlobals keptDrawing = PickDrawing;
  const THeaderGlobals keptHeader = Header;
  TotalLineGraphRecord picks;
  const auto pick = [](double x, double t) {
    TPickRecord p{};
    p.Distance = x, p.Time = t;
    return p;
  };
  // Distance 0 .. 100 over 200 px, time 0 .. 400 over 400 px.
  picks.LineGraphValues = {pick(50, 100), pick(25, 300), pick(150, 100)};
  PickDrawing.PickColorPanel = clRed;
  TImage image(400, 500);
  const TPrintRect rect{50, 20, 250, 420};
  const TPrintedImageScales scales{0, 0, 400, 0.5, 1};
  EXPECT_EQ(PrintTravelTimePicks(image.Canvas(), picks, 3, rect, scales, 0), 2) << "the third lies right of the image";
  EXPECT_EQ(image.Canvas().Pixel(50 + 100, 20 + 100), clRed);
  EXPECT_EQ(image.Canvas().Pixel(50 + 50, 20 + 300), clRed);
  // The reduction velocity (1000 m/s shown, 1 m/ms in the header's units)
  // takes |x| / v off each time.
  TImage reduced(400, 500);
  PlotSettings.UseReductionVelocity = true;
  Settings.PlotVelocity = 1000;
  Header.TimeDimension = "ms";
  Header.DistanceDimension = "METER";
  EXPECT_EQ(PrintTravelTimePicks(reduced.Canvas(), picks, 2, rect, scales, 0), 2);
  EXPECT_EQ(reduced.Canvas().Pixel(50 + 100, 20 + 50), clRed);
  EXPECT_EQ(reduced.Canvas().Pixel(50 + 50, 20 + 275), clRed);
  Settings = keptSettings;
  PlotSettings = keptPlot;
  PickDrawing = keptDrawing;
  Header = keptHeader;
}

} // namespace
