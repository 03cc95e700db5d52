// The preview's paper mapping, the box under the mouse and the drawing of
// the page, its plot rectangle and its boxes on an A4 sheet of 100 dpi.
#include "graphics/printing/PrintPreview.h"

#include "graphics/Canvas.h"
#include "graphics/printing/PrinterMetrics.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/PrintSettings.h"
#include "platform/PrintDevice.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The preview takes the sheet and plot sizes from globals and the boxes from the page passed in.
// The sheet here is 827 by 1169 pixels with an unprintable edge of 10, so expected pixels can be
// worked out from cm.
class PrintPreviewTest : public ::testing::Test {
protected:
  // The printer must be set before its metrics are read, and the boxes reset before the page is
  // taken from them. The flag starts as true, so a call that leaves it untouched fails the setup.
  void SetUp() override {
    platform::SetCurrentPrinter(
        std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10)));
    bool failed = true;
    GetPrinterPageMetrics(failed);
    ASSERT_FALSE(failed);
    ResetAllHeaderBoxes();
    page = HeaderBoxes.CurrentHeaderPage;
    PrintSettings = TPrintSettings{};
    PrintLayout = {};
  }
  void TearDown() override {
    platform::SetCurrentPrinter(nullptr);
    PrinterMetrics = TPrinterMetrics{};
  }
  // Box numbers count from 1, the arrays from 0. Positions and sizes are in cm from the sheet's
  // corner, and a negative size extends to the upper left.
  void Box(int n, float x, float y, float w, float h) {
    const auto i = static_cast<std::size_t>(n - 1);
    page.BoxCount = std::max(page.BoxCount, n);
    page.BoxX[i] = x, page.BoxY[i] = y, page.BoxWidth[i] = w, page.BoxHeight[i] = h;
  }
  // The full-size mapping: one preview pixel per printer pixel.
  TPreviewMapping FullSize() const {
    return PreviewMappingFor(PrinterMetrics.PrinterPhysicalWidth, PrinterMetrics.PrinterPhysicalHeight);
  }
  // The expected pixel at full size, worked out apart from the mapping under test: 2.54 cm is 100
  // pixels from the sheet's edge, less the 10 of the unprintable edge.
  static int Px(double cm) { return static_cast<int>(std::nearbyint(cm * 100 / 2.54)) - 10; }
  TPrintHeaderPage page;
};

TEST_F(PrintPreviewTest, PaperAndPreviewPixelsMapBothWays) {
  const TPreviewMapping full = FullSize();
  EXPECT_FLOAT_EQ(full.Scale, 1);
  EXPECT_EQ(full.Column(2.54), 90);
  EXPECT_EQ(full.Row(0), -10) << "the origin is the corner of the printable area";
  // 414 / 827 = 0.50 against 2000 / 1169 = 1.71; with the larger one the sheet would not fit the
  // preview's width.
  const TPreviewMapping half = PreviewMappingFor(414, 2000);
  EXPECT_NEAR(half.Scale, 414.0 / 827, 1e-6) << "the narrower side sets the scale";
  for (int c : {0, 37, 200, 400})
    EXPECT_EQ(half.Column(half.PaperX(c)), c);
  // A preview pixel is about 0.05 cm here, so rounding to a row can move the position by half of
  // that, 0.025 cm.
  EXPECT_NEAR(half.PaperY(half.Row(12.5)), 12.5, 0.03);
  const TRect printable = PreviewPageRect(half);
  EXPECT_EQ(printable.Right, static_cast<int>(std::nearbyint(807 * half.Scale)));

  PrinterMetrics.PrinterPhysicalWidth = 0;
  EXPECT_EQ(PreviewMappingFor(400, 400).Scale, 0) << "no printer metrics yet";
}

TEST_F(PrintPreviewTest, TheNearestTopLeftCornerTakesTheClick) {
  const TPreviewMapping m = FullSize();
  Box(1, 2, 2, 6, 6);
  Box(2, 3, 3, 6, 6);
  Box(3, 2, 2, 6, 6);     // the same place as box 1
  Box(4, 15, 15, -3, -3); // drawn to the upper left of its anchor
  // The point lies in boxes 1, 2 and 3, but only 0.2 cm from box 2's corner in each direction
  // against 1.2 for the others. At 2.4 box 2 has not begun, which leaves the tie between 1 and 3.
  EXPECT_EQ(PreviewBoxAt(m, page, Px(3.2), Px(3.2)), 2);
  EXPECT_EQ(PreviewBoxAt(m, page, Px(2.4), Px(2.4)), 1) << "a tie goes to the lower number";
  EXPECT_EQ(PreviewBoxAt(m, page, Px(2), Px(2)), 1) << "the border belongs to the box";
  // With sizes of -3 box 4 covers 12 to 15 cm, so its top left corner is at 12, not at its anchor.
  EXPECT_EQ(PreviewBoxAt(m, page, Px(13), Px(13)), 4);
  EXPECT_EQ(PreviewBoxAt(m, page, Px(10), Px(1)), 0);
  page.BoxCount = 1;
  EXPECT_EQ(PreviewBoxAt(m, page, Px(13), Px(13)), 0) << "only the boxes in use";
}

TEST_F(PrintPreviewTest, PagePlotAndBoxesAreDrawn) {
  const TPreviewMapping m = FullSize();
  TBitmap image(PrinterMetrics.PrinterPhysicalWidth, PrinterMetrics.PrinterPhysicalHeight);
  // With the layout's 10 by 5 cm the plot covers 2 to 12 cm across and 3 to 8 cm down, above all
  // three boxes.
  PrintSettings.PrintLeftBorder = 2, PrintSettings.PrintUpperBorder = 3;
  PrintLayout = {10, 5, 1};
  TBitmap plot(4, 4);
  plot.Canvas().Brush = {0x00FF00, TBrushStyle::Solid};
  plot.Canvas().FillRect({0, 0, 4, 4});
  Box(1, 4, 12, 4, 3); // red frame, blue fill
  page.BoxFrameColor[0] = 0x0000FF;
  page.BoxFillColor[0] = 0xFF0000;
  Box(2, 10, 12, 4, 3); // transparent, selected
  page.BoxTransparent[1] = 1;
  Box(3, 4, 18, 4, 3); // a picture that cannot be read
  page.BoxBitmapFile[2] = 1;
  page.Texts[2].Lines[5] = "/no/such/logo.png";
  page.Texts[0].Lines[0] = "Survey";
  page.Texts[0].LineX[0] = page.Texts[0].LineY[0] = 0.5f;
  page.Texts[0].FontSize[0] = 12;
  std::vector<int> unread;
  TPreviewDrawing d;
  d.PlotPicture = &plot;
  d.SelectedBox = 2;
  d.PrinterDpi = 100;
  d.PictureNotRead = [&unread](int box) { unread.push_back(box); };
  DrawPrintPreview(image.Canvas(), m, page, d);
  const TCanvas& c = image.Canvas();
  // Pixel 0 of the image is the corner of the printable area, which is 807 pixels wide, so column
  // 820 lies past it.
  EXPECT_EQ(c.Pixel(820, 1160), clGray) << "outside the printable area";
  EXPECT_EQ(c.Pixel(Px(1), Px(1)), clWhite);
  EXPECT_EQ(c.Pixel(Px(7), Px(5)), 0x00FF00u) << "the plot's picture in its rectangle";
  EXPECT_EQ(c.Pixel(Px(2), Px(5)), clBlack) << "the plot's outline";
  EXPECT_EQ(c.Pixel(Px(4), Px(13)), 0x0000FFu) << "the frame";
  EXPECT_EQ(c.Pixel(Px(6), Px(14)), 0xFF0000u) << "the fill";
  // Counts the pixels of the frame's colour within 4 of x0, which works because the colours on
  // both sides of these frames differ from it.
  const auto frameWidth = [&c](int x0, int y) {
    int n = 0;
    for (int x = x0 - 4; x <= x0 + 4; ++x)
      n += c.Pixel(x, y) == c.Pixel(x0, y);
    return n;
  };
  EXPECT_EQ(c.Pixel(Px(10), Px(13)), clBlack);
  EXPECT_EQ(frameWidth(Px(10), Px(13)), 3) << "the selected box has a frame of 3 pixels";
  EXPECT_EQ(frameWidth(Px(4), Px(13)), 2) << "pen width 1 at full size: trunc(1 x 1) + 1";
  EXPECT_EQ(c.Pixel(Px(12), Px(14)), clWhite) << "transparent";
  EXPECT_EQ(unread, std::vector<int>{3});
  // The line starts 0.5 cm inside the box, at 4.5 and 12.5 cm. One pixel unlike the fill is
  // enough, so the font's shapes do not matter, and the area searched keeps clear of the frame.
  bool text = false;
  for (int x = Px(4.5); x < Px(7); ++x)
    for (int y = Px(12.5); y < Px(13.2); ++y)
      text = text || c.Pixel(x, y) != 0xFF0000u;
  EXPECT_TRUE(text) << "the line's text over the fill";

  TBitmap untouched(50, 50);
  // The mapping was made earlier and still has scale 1, so the drawing itself must look at the
  // printer's size.
  PrinterMetrics.PrinterPhysicalHeight = 0;
  DrawPrintPreview(untouched.Canvas(), m, page, d);
  EXPECT_EQ(untouched.Canvas().Pixel(25, 25), clWhite) << "no printer size: nothing drawn";
}

// A box moved far off the sheet (a large step on the preview's arrows, a
// typed position) and a plot far larger than it: their preview pixels are
// held far off the picture instead of wrapping, and the page is drawn.
TEST_F(PrintPreviewTest, BoxesAndPlotsFarOffTheSheetAreHeldFarOff) {
  const TPreviewMapping m = FullSize();
  // 1e9 cm is about 3.9e10 pixels at 100 dpi, far more than the 2147483647 an int can hold.
  Box(1, -1e9f, -1e9f, 4, 4);
  Box(2, 1e9f, 5e8f, 1e9f, 1e9f);
  Box(3, 4, 4, 2, 2);
  page.BoxDegree[2] = 2147483647;
  page.Texts[2].Lines[0] = "far";
  page.Texts[2].FontSize[0] = 10;
  const TRect low = PreviewBoxRect(m, page, 1), high = PreviewBoxRect(m, page, 2);
  EXPECT_EQ(low.Left, -platform::kFarPixel);
  EXPECT_EQ(low.Top, -platform::kFarPixel);
  EXPECT_EQ(high.Left, platform::kFarPixel);
  EXPECT_EQ(high.Bottom, platform::kFarPixel);
  EXPECT_EQ(PreviewBoxAt(m, page, Px(5), Px(5)), 3);
  PrintSettings.PrintLeftBorder = 2, PrintSettings.PrintUpperBorder = 3;
  // Only the plot's right edge is out of range; the left one must still appear in its place at 2
  // cm.
  PrintLayout = {3e9f, 5, 1};
  TBitmap image(PrinterMetrics.PrinterPhysicalWidth, PrinterMetrics.PrinterPhysicalHeight);
  TPreviewDrawing d;
  d.PrinterDpi = 100;
  DrawPrintPreview(image.Canvas(), m, page, d);
  EXPECT_EQ(image.Canvas().Pixel(Px(2), Px(5)), clBlack) << "the plot's left edge";
  EXPECT_EQ(image.Canvas().Pixel(Px(4), Px(5)), clBlack) << "the box on the sheet";
}

TEST(PreviewCoordinates, DecimalsFollowTheMagnitude) {
  // Each text keeps five significant digits: 1 decimal for thousands, 3 for tens, 5 for a half.
  // The sign does not count.
  EXPECT_EQ(PreviewCoordinateText("x:", 1234.5678), "x: 1234.6");
  EXPECT_EQ(PreviewCoordinateText("y:", 12.3456789), "y: 12.346");
  EXPECT_EQ(PreviewCoordinateText("x:", -0.5), "x: -0.50000");
}

} // namespace
