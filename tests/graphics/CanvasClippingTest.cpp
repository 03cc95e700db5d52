// Lines, polylines, rectangles and stretches with coordinates far outside
// the picture (a manual scale of 999999999 puts a wiggle's points there):
// each costs what its visible part costs and sets the pixels the whole
// walk would set. A walk pixel by pixel from -2e9 to 2e9 takes seconds a
// line, so the tables of such lines below would run for hours unclipped.
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kW = 64, kH = 48;
// A big picture whose middle holds the small one: lines that leave the
// small picture lie inside the big one, where no part of them is skipped.
constexpr int kOffset = 600, kBig = 1300;

struct TPenCase {
  const char* Name;
  TPenStyle Style;
  int Width;
  TPenMode Mode;
};

const TPenCase kPens[] = {
    {"solid", TPenStyle::Solid, 1, TPenMode::Copy},       {"dash", TPenStyle::Dash, 1, TPenMode::Copy},
    {"dash-dot-dot", TPenStyle::DashDotDot, 1, TPenMode::Copy}, {"dot wide", TPenStyle::Dot, 3, TPenMode::Copy},
    {"wide xor", TPenStyle::Solid, 4, TPenMode::Xor},      {"not-xor", TPenStyle::Solid, 1, TPenMode::NotXor},
};

void UsePen(TCanvas& c, const TPenCase& p) {
  c.Pen.Color = clRed;
  c.Pen.Style = p.Style;
  c.Pen.Width = p.Width;
  c.Pen.Mode = p.Mode;
}

// The small picture's pixels against the big picture's middle.
void ExpectSameAsMiddle(const TCanvas& small, const TCanvas& big, const std::string& what) {
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(small.Pixel(x, y), big.Pixel(x + kOffset, y + kOffset)) << what << " at " << x << "," << y;
}

} // namespace

// Lines that start and end far outside the small picture, in every
// direction and with every kind of pen (dashes keep their phase): the
// pixels are those of the same line drawn where it lies wholly inside.
TEST(CanvasClipping, LinesLeavingThePictureSetThePixelsOfTheirWholeWalk) {
  std::mt19937 random(96);
  std::uniform_int_distribution<int> coordinate(-kOffset + 2, kOffset - 2);
  for (const TPenCase& pen : kPens) {
    for (int n = 0; n < 60; ++n) {
      const int x1 = coordinate(random), y1 = coordinate(random);
      // Every fourth line runs along a row or column through the picture.
      const int x2 = n % 4 == 1 ? x1 : coordinate(random), y2 = n % 4 == 2 ? y1 : coordinate(random);
      TBitmap small(kW, kH), big(kBig, kBig);
      UsePen(small.Canvas(), pen);
      UsePen(big.Canvas(), pen);
      small.Canvas().MoveTo(x1, y1);
      small.Canvas().LineTo(x2, y2);
      big.Canvas().MoveTo(x1 + kOffset, y1 + kOffset);
      big.Canvas().LineTo(x2 + kOffset, y2 + kOffset);
      const std::string what = std::string(pen.Name) + " line " + std::to_string(x1) + "," + std::to_string(y1) +
                               " -> " + std::to_string(x2) + "," + std::to_string(y2);
      ExpectSameAsMiddle(small.Canvas(), big.Canvas(), what);
      if (HasFatalFailure()) return;
    }
  }
}

// The same for polylines, polygons' outlines and batches of segments.
TEST(CanvasClipping, PolylinesPolygonsAndSegmentsLeavingThePicture) {
  std::mt19937 random(97);
  std::uniform_int_distribution<int> coordinate(-kOffset + 2, kOffset - 2);
  for (const TPenCase& pen : kPens) {
    std::vector<TPoint> points, moved;
    std::vector<std::pair<TPoint, TPoint>> segments, movedSegments;
    for (int n = 0; n < 12; ++n) {
      points.push_back({coordinate(random), coordinate(random)});
      moved.push_back({points.back().x + kOffset, points.back().y + kOffset});
    }
    for (int n = 0; n < 40; ++n) {
      const TPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
      segments.emplace_back(a, b);
      movedSegments.emplace_back(TPoint{a.x + kOffset, a.y + kOffset}, TPoint{b.x + kOffset, b.y + kOffset});
    }
    TBitmap small(kW, kH), big(kBig, kBig);
    for (TCanvas* c : {&small.Canvas(), &big.Canvas()}) {
      UsePen(*c, pen);
      c->Brush.Style = TBrushStyle::Clear;
    }
    small.Canvas().Polyline(points);
    big.Canvas().Polyline(moved);
    ExpectSameAsMiddle(small.Canvas(), big.Canvas(), std::string(pen.Name) + " polyline");
    small.Canvas().Polygon(points);
    big.Canvas().Polygon(moved);
    ExpectSameAsMiddle(small.Canvas(), big.Canvas(), std::string(pen.Name) + " polygon");
    small.Canvas().LineSegments(segments);
    big.Canvas().LineSegments(movedSegments);
    ExpectSameAsMiddle(small.Canvas(), big.Canvas(), std::string(pen.Name) + " segments");
    EXPECT_EQ(small.Canvas().PenPos(), segments.back().second);
    if (HasFatalFailure()) return;
  }
}

// Lines between points near the ends of the coordinates: the visible part
// is the straight line, one pixel a column of a line that runs more across
// than down (within a pixel of the exact line), none of them on the end
// pixel's side rules broken; two hundred of them finish at once.
TEST(CanvasClipping, LinesAcrossTheWholeCoordinateRangeDrawTheirVisiblePart) {
  std::mt19937 random(98);
  std::uniform_int_distribution<int> far(-2'000'000'000, 2'000'000'000);
  std::uniform_int_distribution<int> near(-20, kH + 20);
  TBitmap b(kW, kH);
  TCanvas& c = b.Canvas();
  c.Pen.Color = clRed;
  for (int n = 0; n < 200; ++n) {
    // From far left to far right through a point beside the picture: the
    // slope keeps the line in the picture's rows.
    const int yMid = near(random);
    const long long x1 = far(random) / 2 - 1'000'000'000LL, x2 = far(random) / 2 + 1'000'000'000LL;
    const double slope = (static_cast<double>(near(random)) - yMid) / 1e9;
    const long long y1 = yMid + std::llround(slope * static_cast<double>(x1)),
                    y2 = yMid + std::llround(slope * static_cast<double>(x2));
    c.Brush.Color = clWhite;
    c.FillRect(TRect{0, 0, kW, kH});
    c.MoveTo(static_cast<int>(x1), static_cast<int>(y1));
    c.LineTo(static_cast<int>(x2), static_cast<int>(y2));
    for (int x = 0; x < kW; ++x) {
      const long double exact = y1 + static_cast<long double>(y2 - y1) * (x - x1) / static_cast<long double>(x2 - x1);
      int count = 0, row = -1;
      for (int y = 0; y < kH; ++y)
        if (c.Pixel(x, y) == clRed) ++count, row = y;
      if (exact < -1 || exact > kH) {
        EXPECT_EQ(count, 0) << "line " << n << " column " << x;
        continue;
      }
      if (exact < 1 || exact > kH - 2) continue; // the line leaves at the edge
      ASSERT_EQ(count, 1) << "line " << n << " column " << x << " exact row " << static_cast<double>(exact);
      EXPECT_LE(std::fabs(static_cast<double>(row - exact)), 1.0) << "line " << n << " column " << x;
    }
  }
  // A wide line from one corner of the coordinates to the other: the
  // picture's diagonal is on it.
  c.Brush.Color = clWhite;
  c.FillRect(TRect{0, 0, kW, kH});
  c.Pen.Width = 3;
  c.MoveTo(-2'000'000'000, -2'000'000'000);
  c.LineTo(2'000'000'000, 2'000'000'000);
  for (int k = 0; k < kH; ++k) EXPECT_EQ(c.Pixel(k, k), clRed) << k;
  EXPECT_EQ(c.Pixel(kW - 1, 0), clWhite);
}

// A wiggle at a scale of 999999999: each amplitude sends its point a
// billion pixels to the side; the picture shows the segments' crossings of
// the trace's column band as the same polyline does where it fits.
TEST(CanvasClipping, AWiggleOfAHugeScaleDrawsWhatItsCrossingsShow) {
  std::vector<TPoint> wiggle;
  for (int i = 0; i < 2000; ++i) {
    const double amplitude = std::sin(i * 0.37);
    const long long x = 30 + std::llround(amplitude * 999999999.0 * 2.0);
    wiggle.push_back({static_cast<int>(std::clamp<long long>(x, INT32_MIN, INT32_MAX)), i / 40});
  }
  TBitmap b(kW, kH);
  b.Canvas().Pen.Color = clRed;
  b.Canvas().Polyline(wiggle);
  // Every row of the picture the wiggle runs through is crossed at the
  // trace's column band: a segment from far left to far right sets one
  // pixel a column there, and the rows hold red pixels near column 30.
  int rowsWithRed = 0;
  for (int y = 0; y < kH; ++y) {
    bool red = false;
    for (int x = 0; x < kW; ++x) red = red || b.Canvas().Pixel(x, y) == clRed;
    rowsWithRed += red;
  }
  EXPECT_GE(rowsWithRed, 40);
}

// Rectangles and ellipses whose corners lie at the ends of the coordinates:
// the visible edges and the fill are those of the same shape drawn inside.
TEST(CanvasClipping, RectanglesAndEllipsesOfHugeCorners) {
  TBitmap b(kW, kH);
  TCanvas& c = b.Canvas();
  c.Pen.Color = clRed;
  c.Pen.Style = TPenStyle::Dash;
  c.Brush.Color = clAqua;
  c.Rectangle(10, 5, 2'147'483'647, 2'000'000'000);
  // The top edge's dashes start at its corner: 18 pixels on, 6 off.
  EXPECT_EQ(c.Pixel(10, 5), clRed);
  EXPECT_EQ(c.Pixel(27, 5), clRed);
  EXPECT_EQ(c.Pixel(30, 5), clAqua);
  EXPECT_EQ(c.Pixel(34, 5), clRed);
  EXPECT_EQ(c.Pixel(11, 6), clAqua);  // the fill
  EXPECT_EQ(c.Pixel(kW - 1, kH - 1), clAqua);
  EXPECT_EQ(c.Pixel(9, 5), clWhite);
  c.Pen.Style = TPenStyle::Solid;
  c.Brush.Color = clYellow;
  c.Rectangle(-2'147'483'647 - 1, -2'000'000'000, 2'147'483'647, 2'000'000'000);
  EXPECT_EQ(c.Pixel(kW / 2, kH / 2), clYellow);
  c.Brush.Color = clWhite;
  c.Ellipse(-2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000);
  EXPECT_EQ(c.Pixel(kW / 2, kH / 2), clWhite) << "the inside of a huge circle";
  c.Brush.Color = clAqua;
  c.Ellipse(2'000'000'000, 0, 2'100'000'000, 10);
  EXPECT_EQ(c.Pixel(kW / 2, kH / 2), clWhite) << "an ellipse beside the picture";
}

// A stretch of a small source onto a rectangle a billion pixels wide: the
// visible pixels take the source pixel that covers them, and only they are
// worked out (a column table of the whole width would be gigabytes).
TEST(CanvasClipping, StretchesOntoHugeRectanglesWorkOutOnlyTheVisiblePixels) {
  TBitmap source(4, 2);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) source.Canvas().SetPixel(x, y, static_cast<TColor>(0x101010 * (x + 4 * y + 1)));
  TBitmap b(kW, kH);
  // The destination runs from -2e9 to 2e9 across and from 0 to 2e9 down:
  // the picture lies in source column 2 (the third quarter starts at 0)
  // and source row 0.
  b.Canvas().CopyRect(TRect{-2'000'000'000, 0, 2'000'000'000, 2'000'000'000}, source.Canvas(), TRect{0, 0, 4, 2});
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(b.Canvas().Pixel(x, y), 0x101010u * 3) << x << "," << y;
  // Mirrored: the picture is in source column 1.
  b.Canvas().CopyRect(TRect{2'000'000'000, 0, -2'000'000'000, 2'000'000'000}, source.Canvas(), TRect{0, 0, 4, 2});
  EXPECT_EQ(b.Canvas().Pixel(0, 0), 0x101010u * 2);
  EXPECT_EQ(b.Canvas().Pixel(kW - 1, kH - 1), 0x101010u * 2);
  // A block transfer that reaches past the end of the coordinates.
  TBitmap c(kW, kH);
  EXPECT_TRUE(c.Canvas().BitBlt(0, 0, 2'147'483'647, 2'147'483'647, source.Canvas(), 0, 0, SRCCOPY));
  EXPECT_EQ(c.Canvas().Pixel(1, 1), 0x101010u * 6);
  EXPECT_EQ(c.Canvas().Pixel(10, 10), clBlack) << "beyond the source reads as black";

  TDIBSurface surface(2, 2);
  TLogPalette256 pal;
  pal.palPalEntry[1] = {255, 0, 0, 0};
  pal.palPalEntry[2] = {0, 0, 255, 0};
  surface.SetPalette(pal);
  surface.SetPixel(0, 1, 1); // top left: red
  surface.SetPixel(1, 0, 2); // bottom right: blue
  TBitmap d(kW, kH);
  // A surface stretched from -2e9 to 2e9 both ways: the picture is just
  // past the middle, in the surface's bottom right (blue) quarter.
  d.Canvas().StretchDIBSurface(-2'000'000'000, -2'000'000'000, 2'100'000'000, 2'100'000'000, surface, SRCCOPY);
  EXPECT_EQ(d.Canvas().Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(d.Canvas().Pixel(kW - 1, kH - 1), 0xFF0000u);
  // Mirrored both ways, from 100 back to -2e9: the picture lies at the
  // far end, which shows the surface's top left (red) quarter.
  d.Canvas().StretchDIBSurface(100, 100, -2'000'000'000, -2'000'000'000, surface, SRCCOPY);
  EXPECT_EQ(d.Canvas().Pixel(0, 0), clRed);
  EXPECT_EQ(d.Canvas().Pixel(kW - 1, kH - 1), clRed);
}

// The palette surface's lines (the wiggles of the trace pass): a line that
// leaves the surface sets the pixels of the same line drawn where it lies
// inside a bigger surface, and lines across the whole coordinate range
// draw their visible part at once.
TEST(SurfaceClipping, LinesLeavingTheSurfaceSetThePixelsOfTheirWholeWalk) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> coordinate(-kOffset + 2, kOffset - 2);
  TDIBSurface small(kW, kH), big(kBig, kBig);
  for (int n = 0; n < 400; ++n) {
    const int x1 = coordinate(random), y1 = coordinate(random);
    const int x2 = n % 5 == 1 ? x1 : coordinate(random), y2 = n % 5 == 2 ? y1 : coordinate(random);
    const auto colour = static_cast<std::uint8_t>(1 + n % 250);
    small.DrawLine(x1, y1, x2, y2, colour);
    big.DrawLine(x1 + kOffset, y1 + kOffset, x2 + kOffset, y2 + kOffset, colour);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(small.SafeReadPixel(x, y), big.SafeReadPixel(x + kOffset, y + kOffset))
            << "line " << x1 << "," << y1 << " -> " << x2 << "," << y2 << " at " << x << "," << y;
  }
}

TEST(SurfaceClipping, AWiggleOfAHugeScaleDrawsItsCrossingsAtOnce) {
  TDIBSurface s(kW, kH);
  // Two hundred segments from far left to far right, each two rows down
  // over four billion pixels: the row in their middle is set across the
  // whole width.
  for (int n = 0; n < 200; ++n) {
    const int y = n / 4;
    s.DrawLine(-2'000'000'000 + n, y - 1, 2'000'000'000 - n, y + 1, 7);
  }
  for (int y = 0; y < kH; ++y) {
    int set = 0;
    for (int x = 0; x < kW; ++x) set += s.SafeReadPixel(x, y) == 7;
    EXPECT_EQ(set, kW) << "row " << y;
  }
  // A line from corner to corner of the coordinates sets the diagonal.
  TDIBSurface d(kW, kH);
  d.DrawLine(-2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000, 9);
  for (int k = 0; k < kH; ++k) EXPECT_EQ(d.SafeReadPixel(k, k), 9) << k;
  EXPECT_EQ(d.SafeReadPixel(kW - 1, 0), 0);
}
