// The overlays of a cut image: the label band sizes and a hand-written
// symbol file drawn into a real image.
#include "graphics/Canvas.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "support/TempDir.h"
#include "volume3d/CutOverlays.h"

#include <QImage>

#include <cstring>
#include <utility>

#include <gtest/gtest.h>

namespace {

TEST(CutOverlays, LabelWidthGrowsWithTheVerticalStart) {
  Settings = TSettings{};
  TImage image(20, 20);
  TCanvas& canvas = image.Canvas();
  canvas.Font = Settings.TextFont;
  const int h = canvas.TextHeight("X");
  canvas.Font = Settings.NumberFont;
  const int w0 = canvas.TextWidth("0");
  ASSERT_GT(w0, 0);
  const struct {
    double start;
    int digits;
  } cases[] = {{0, 6}, {9999, 6}, {25000, 8}, {-25000, 8}, {999999, 8}, {1000000, 10}, {-2.5e6, 10}};
  for (const auto& c : cases) {
    const TCutAxisLabelSizes s = ComputeCutAxisLabelSizes(canvas, c.start);
    EXPECT_EQ(s.AxisLabelWidth, static_cast<int>(std::nearbyint(1.25 * h)) + c.digits * w0) << c.start;
    EXPECT_EQ(s.ColorBarWidth, 8 * w0 + 40);
    EXPECT_GT(s.AxisLabelHeight, h);
  }
}

TEST(CutOverlays, SymbolFileCirclesPolylinesAndAnOpenLastBlock) {
  testsupport::TempDir dir;
  const std::string file = dir.file("POINTS.SYM");
  // A circle of radius 5 around (100, 200); a three-vertex polyline; a text
  // block; a wild vertex; a rectangle block without a closing line.
  testsupport::WriteText(file,
                         "2\n5\n100\t200\t0\n**\n"
                         "1\n10,10,0\n30;10;0\n30 30 0\n**\n"
                         "0\nsome text\n1 2 3\n**\n"
                         "1\n10 260 0\n1e30 260 0\n**\n"
                         "3\n4 6\n50 50 0\n");
  TImage image(300, 300);
  TCanvas& canvas = image.Canvas();
  canvas.Pen.Color = clBlack;
  TCutPixelMapping m; // one unit per pixel from (0, 0)
  DrawSymbolFileOverlay(canvas, file, m, 0, false);
  const auto black = [&](int x, int y) { return canvas.Pixel(x, y) == clBlack; };
  // Circle: the ellipse in (95, 195)-(105, 205), not filled.
  EXPECT_TRUE(black(95, 200));
  EXPECT_TRUE(black(100, 195));
  EXPECT_FALSE(black(100, 200));
  EXPECT_FALSE(black(93, 200));
  // Two connected segments; the last pixel of a line stays undrawn.
  EXPECT_TRUE(black(10, 10));
  EXPECT_TRUE(black(20, 10));
  EXPECT_TRUE(black(30, 20));
  EXPECT_FALSE(black(20, 20));
  // The wild x is kept at the pixel limit: the line crosses the image.
  EXPECT_TRUE(black(150, 260));
  EXPECT_TRUE(black(299, 260));
  // The rectangle of the last block: (48, 47)-(52, 53).
  EXPECT_TRUE(black(48, 50));
  EXPECT_TRUE(black(50, 47));
  EXPECT_FALSE(black(50, 50));
  // The text block drew nothing at (1, 2).
  EXPECT_FALSE(black(1, 2));
  // A missing file draws nothing.
  TImage other(50, 50);
  DrawSymbolFileOverlay(other.Canvas(), dir.file("NONE.SYM"), m, 0, false);
  EXPECT_EQ(other.Canvas().Pixel(10, 10), clWhite);
}

TEST(CutOverlays, SymbolsOfAMirroredCutCountRowsFromTheEndOfTheView) {
  testsupport::TempDir dir;
  const std::string file = dir.file("FLIP.SYM");
  // A circle of radius 5 around (100, 40) and a vertical line from
  // (20, 10) to (20, 30) in a view of 0..300 vertically.
  testsupport::WriteText(file, "2\n5\n100 40 0\n**\n1\n20 10 0\n20 30 0\n**\n");
  TImage image(320, 320);
  TCanvas& canvas = image.Canvas();
  canvas.Pen.Color = clBlack;
  TCutPixelMapping m;
  m.AxisMarginTop = 10;
  constexpr double kViewYEnd = 300;
  DrawSymbolFileOverlay(canvas, file, m, kViewYEnd, true);
  const auto black = [&](int x, int y) { return canvas.Pixel(x, y) == clBlack; };
  // Row of v: 300 - v + 10. The circle is centred on row 270.
  EXPECT_TRUE(black(95, 270));
  EXPECT_TRUE(black(100, 265));
  EXPECT_FALSE(black(100, 270));
  EXPECT_FALSE(black(95, 50));
  // The line runs from row 300 up to row 280 (its end pixel undrawn).
  EXPECT_TRUE(black(20, 300));
  EXPECT_TRUE(black(20, 281));
  EXPECT_FALSE(black(20, 25));
}

TEST(CutOverlays, PixelsOfTheMapping) {
  TCutPixelMapping m;
  m.ViewXStart = 100, m.ViewYStart = -50, m.XUnitsPerPixel = 0.5f, m.YUnitsPerPixel = 2;
  m.AxisMarginLeft = 40, m.AxisMarginTop = 20, m.CutImageOffsetX = 3, m.CutImageOffsetY = 4;
  EXPECT_EQ(m.Column(110), 20 + 43);
  EXPECT_EQ(m.Row(-50), 24);
  EXPECT_EQ(m.Row(-45), 2 + 24);  // 2.5 rounds to even
  EXPECT_EQ(m.Column(1e20), 32000);
  EXPECT_EQ(m.Row(-1e20), -32000);
}

TEST(CutOverlays, PickSymbolColourAndWidth) {
  Settings = TSettings{};
  PlotSettings = TPlotSettings{};
  LayerCodeTable = TLayerCodeTable{};
  for (int i = 0; i < kLayerCodeCount; ++i) LayerCodeTable.LayerShowColors[static_cast<std::size_t>(i)] = 0x010101u * static_cast<unsigned>(i + 1);
  Settings.SymbolFont.Size = 24; // a cross of a few pixels
  const auto count = [](const TImage& image, TColor c) {
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += image.Canvas().Pixel(x, y) == c;
    return n;
  };
  TImage thin(40, 40);
  Draw3DPickSymbol(thin.Canvas(), 20, 20, false, 105, true, clRed);
  const TColor five = LayerCodeTable.LayerShowColors[4];
  EXPECT_EQ(thin.Canvas().Pixel(20, 20), five);
  TCanvas probe(thin.Canvas().Picture());
  probe.Font = Settings.SymbolFont;
  const int h = probe.TextHeight("x") / 6;
  ASSERT_GT(h, 1);
  // The extra pixel reaches the corner (x + h, y + h).
  EXPECT_EQ(thin.Canvas().Pixel(20 + h, 20 + h), five);
  EXPECT_NE(thin.Canvas().Pixel(21 + h, 21 + h), five);
  // A code of 200 takes colour 100; without codes the pick colour.
  TImage hundred(40, 40), plain(40, 40), erased(40, 40);
  Draw3DPickSymbol(hundred.Canvas(), 20, 20, false, 200, true, clRed);
  EXPECT_EQ(hundred.Canvas().Pixel(20, 20), LayerCodeTable.LayerShowColors[99]);
  Draw3DPickSymbol(plain.Canvas(), 20, 20, false, 105, false, clRed);
  EXPECT_EQ(plain.Canvas().Pixel(20, 20), clRed);
  erased.Canvas().Brush = {clBlack, TBrushStyle::Solid};
  erased.Canvas().FillRect(TRect{0, 0, 40, 40});
  Draw3DPickSymbol(erased.Canvas(), 20, 20, true, 105, true, clRed);
  EXPECT_EQ(erased.Canvas().Pixel(20, 20), clWhite);
  // Bold: 2 pixels wide, the corner pixel not extended.
  Settings.SymbolFont.Style = platform::fsBold;
  TImage bold(40, 40);
  Draw3DPickSymbol(bold.Canvas(), 20, 20, false, 105, true, clRed);
  EXPECT_GT(count(bold, five), count(thin, five));
  EXPECT_NE(bold.Canvas().Pixel(21 + h, 21 + h), five);

  // A pick at the int limits draws nothing onto the picture and wraps no
  // coordinate; the code of -2^31 takes colour 48 (2147483648 mod 100).
  Settings.SymbolFont.Style = {};
  constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
  for (const auto& [x, y] : {std::pair{kMax, kMax}, {kMin, kMin}, {kMax, kMin}, {kMin, 20}, {20, kMax}}) {
    TImage far(40, 40);
    Draw3DPickSymbol(far.Canvas(), x, y, false, 105, true, clRed);
    EXPECT_EQ(count(far, five), 0) << x << " " << y;
  }
  TImage lowest(40, 40);
  Draw3DPickSymbol(lowest.Canvas(), 20, 20, false, kMin, true, clRed);
  EXPECT_EQ(lowest.Canvas().Pixel(20, 20), LayerCodeTable.LayerShowColors[47]);
}

TEST(CutOverlays, ModelLayersJoinTheirInsidePoints) {
  Settings = TSettings{};
  std::vector<std::uint8_t> model(117 + 10102 * 3, 0);
  const auto layer = [&](std::size_t k, const std::vector<std::pair<float, float>>& points) {
    const std::size_t record = 117 + 10102 * k;
    const auto count = static_cast<std::int16_t>(points.size());
    std::memcpy(model.data() + record + 100, &count, sizeof count);
    for (std::size_t p = 1; p <= points.size(); ++p) {
      std::memcpy(model.data() + record + 62 + 40 * p, &points[p - 1].first, 4);
      std::memcpy(model.data() + record + 62 + 40 * p + 8, &points[p - 1].second, 4);
    }
  };
  // Layer 1 leaves the rectangle at (500, 10) and comes back; layer 2 lies
  // wholly outside.
  layer(1, {{10, 10}, {20, 10}, {500, 10}, {30, 20}, {40, 20}});
  layer(2, {{200, 10}, {300, 50}});
  TImage image(120, 120);
  TCutPixelMapping m;
  DrawModelContoursIntoCut(image.Canvas(), model, TRect{0, 0, 100, 100}, m, 100, false, false);
  const auto black = [&](int x, int y) { return image.Canvas().Pixel(x, y) == clBlack; };
  EXPECT_TRUE(black(15, 10));
  EXPECT_TRUE(black(25, 15)); // the join from (20, 10) to (30, 20)
  EXPECT_TRUE(black(35, 20));
  EXPECT_FALSE(black(60, 10));
  int drawnRight = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 41; x < 120; ++x) drawnRight += black(x, y);
  EXPECT_EQ(drawnRight, 0);
  // Flipped rows count z from the bottom of the view.
  TImage flipped(120, 120);
  DrawModelContoursIntoCut(flipped.Canvas(), model, TRect{0, 0, 100, 100}, m, 100, false, true);
  EXPECT_TRUE(flipped.Canvas().Pixel(15, 90) == clBlack);
  // A short block draws nothing and reads nothing beyond its end.
  TImage none(120, 120);
  DrawModelContoursIntoCut(none.Canvas(), std::vector<std::uint8_t>(200, 0xFF), TRect{0, 0, 100, 100}, m, 100, false, false);
  EXPECT_EQ(none.Canvas().Pixel(15, 10), clWhite);
}

TEST(CutOverlays, CrossingLinesOfTheTrackPoint) {
  const struct {
    bool rotated, flip;
    int column, row;
  } cases[] = {{false, false, 30, 20}, {false, true, 30, 70}, {true, false, 25, 25}};
  for (const auto& c : cases) {
    TImage image(100, 100);
    TCutPixelMapping m;
    m.ViewXStart = 100, m.ViewYStart = 0, m.XUnitsPerPixel = 2, m.YUnitsPerPixel = 1;
    m.AxisMarginLeft = 10, m.AxisMarginTop = 5;
    // h = 140 is 20 pixels from the view start, v = 15 is 15 (or 65 from
    // the view end 80); the margins add 10 across and 5 down.
    DrawCrossingCutLines(image.Canvas(), TRect{10, 5, 90, 85}, m, 140, 15, 80, c.rotated, c.flip);
    const auto black = [&](int x, int y) { return image.Canvas().Pixel(x, y) == clBlack; };
    EXPECT_TRUE(black(50, c.row)) << c.rotated << c.flip;
    EXPECT_TRUE(black(c.column, 50)) << c.rotated << c.flip;
    EXPECT_FALSE(black(50, c.row + 2)) << c.rotated << c.flip;
    EXPECT_FALSE(black(c.column + 2, 50)) << c.rotated << c.flip;
  }
}

} // namespace
