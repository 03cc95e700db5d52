#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/ImageCopy.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr TColor kGreen = 0x00FF00;

int CountColor(const TCanvas& c, TColor color) {
  int n = 0;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      n += c.Pixel(x, y) == color;
  return n;
}

} // namespace

TEST(CanvasTest, LineToLeavesTheEndPixelAndMovesThePen) {
  TBitmap b(20, 20);
  TCanvas& c = b.Canvas();
  c.MoveTo(2, 5);
  c.LineTo(10, 5);
  for (int x = 2; x < 10; ++x)
    EXPECT_EQ(c.Pixel(x, 5), clBlack) << x;
  EXPECT_EQ(c.Pixel(10, 5), clWhite);
  EXPECT_EQ(c.PenPos(), (TPoint{10, 5}));
  c.LineTo(10, 12); // vertical, continues from the pen position
  EXPECT_EQ(c.Pixel(10, 5), clBlack);
  EXPECT_EQ(c.Pixel(10, 11), clBlack);
  EXPECT_EQ(c.Pixel(10, 12), clWhite);
  EXPECT_EQ(CountColor(c, clBlack), 8 + 7);
}

// A polyline takes the picture's rows once for all its segments: drawn on a
// picture that is shared (a page or a slice shown on the screen), the
// segments land on the canvas as the lines drawn one by one do, and the
// shared copy keeps what it had.
TEST(CanvasTest, PolylineOnASharedPictureDrawsLikeItsSegments) {
  TBitmap one(64, 64), each(64, 64);
  const QImage shared = one.Canvas().Picture();
  std::vector<TPoint> wiggle;
  for (int i = 0; i < 60; ++i) wiggle.push_back({i, 32 + ((i * 7) % 21) - 10});
  for (TCanvas* c : {&one.Canvas(), &each.Canvas()}) c->Pen.Color = clRed;
  one.Canvas().Polyline(wiggle);
  TCanvas& e = each.Canvas();
  for (std::size_t i = 1; i < wiggle.size(); ++i) {
    e.MoveTo(wiggle[i - 1].x, wiggle[i - 1].y);
    e.LineTo(wiggle[i].x, wiggle[i].y);
  }
  EXPECT_GT(CountColor(one.Canvas(), clRed), 59);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(one.Canvas().Pixel(x, y), e.Pixel(x, y)) << x << "," << y;
  EXPECT_EQ(shared.pixel(1, 32 + 7 - 10) & 0xFFFFFF, 0xFFFFFFu) << "the shared copy was drawn on";
}

TEST(CanvasTest, RectangleAndFillRectExcludeRightAndBottom) {
  TBitmap b(20, 20);
  TCanvas& c = b.Canvas();
  c.Pen.Color = clRed;
  c.Brush.Color = kGreen;
  c.Rectangle(2, 3, 7, 9); // 5 x 6 pixels: border red, inside green
  EXPECT_EQ(c.Pixel(2, 3), clRed);
  EXPECT_EQ(c.Pixel(6, 8), clRed);
  EXPECT_EQ(c.Pixel(7, 8), clWhite);
  EXPECT_EQ(c.Pixel(6, 9), clWhite);
  EXPECT_EQ(c.Pixel(4, 5), kGreen);
  EXPECT_EQ(CountColor(c, kGreen), 3 * 4);
  c.Brush.Color = clAqua;
  c.FillRect(TRect{10, 10, 13, 12});
  EXPECT_EQ(CountColor(c, clAqua), 6);
  c.FillRect(TRect{15, 15, 15, 18}); // empty
  EXPECT_EQ(CountColor(c, clAqua), 6);
}

TEST(CanvasTest, ClearBrushAndClearPen) {
  TBitmap b(10, 10);
  TCanvas& c = b.Canvas();
  c.Brush.Style = TBrushStyle::Clear;
  c.Rectangle(1, 1, 6, 6);
  EXPECT_EQ(c.Pixel(3, 3), clWhite);
  EXPECT_EQ(c.Pixel(1, 1), clBlack);
  c.Pen.Style = TPenStyle::Clear;
  c.Brush = {clRed, TBrushStyle::Solid};
  c.Rectangle(0, 0, 4, 4); // without a pen one pixel smaller each way
  EXPECT_EQ(c.Pixel(2, 2), clRed);
  EXPECT_EQ(c.Pixel(3, 2), clWhite);
}

TEST(CanvasTest, DottedPenLeavesGapsAndNotXorInverts) {
  TBitmap b(40, 4);
  TCanvas& c = b.Canvas();
  c.Pen.Style = TPenStyle::Dot;
  c.MoveTo(0, 1);
  c.LineTo(40, 1);
  const int drawn = [&] {
    int n = 0;
    for (int x = 0; x < 40; ++x)
      n += c.Pixel(x, 1) == clBlack;
    return n;
  }();
  EXPECT_GT(drawn, 10);
  EXPECT_LT(drawn, 30);
  c.Pen = TPen{clBlack, 1, TPenStyle::Solid, TPenMode::NotXor};
  c.MoveTo(0, 2);
  c.LineTo(3, 2);
  EXPECT_EQ(c.Pixel(0, 2), clBlack); // a black not-xor pen inverts
  c.MoveTo(0, 2);
  c.LineTo(3, 2);
  EXPECT_EQ(c.Pixel(0, 2), clWhite); // and a second stroke restores
  c.Pen.Mode = TPenMode::Xor;
  c.Pen.Color = clWhite;
  c.MoveTo(0, 3);
  c.LineTo(2, 3);
  EXPECT_EQ(c.Pixel(1, 3), clBlack);
}

TEST(CanvasTest, CopyRectMirrorsAndCombines) {
  TBitmap src(4, 1), dst(4, 1);
  const TColor colours[4] = {clRed, kGreen, clAqua, clBlack};
  for (int x = 0; x < 4; ++x)
    src.Canvas().SetPixel(x, 0, colours[x]);
  dst.Canvas().CopyRect(TRect{0, 0, 4, 1}, src.Canvas(), TRect{4, 0, 0, 1}); // left and right exchanged
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(dst.Canvas().Pixel(x, 0), colours[3 - x]) << x;
  // AND with white keeps the source; AND with black gives black.
  TBitmap white(4, 1);
  white.Canvas().CopyMode = SRCAND;
  white.Canvas().CopyRect(TRect{0, 0, 4, 1}, src.Canvas(), TRect{0, 0, 4, 1});
  EXPECT_EQ(white.Canvas().Pixel(0, 0), clRed);
  dst.Canvas().CopyMode = SRCAND;
  dst.Canvas().CopyRect(TRect{0, 0, 4, 1}, src.Canvas(), TRect{0, 0, 4, 1});
  EXPECT_EQ(dst.Canvas().Pixel(0, 0), clBlack & clRed);
  EXPECT_EQ(dst.Canvas().Pixel(1, 0), kGreen & clAqua);
}

TEST(CanvasTest, StretchOfABottomUpSurfaceShowsRowZeroAtTheBottom) {
  TDIBSurface s(2, 2);
  TLogPalette256 pal;
  pal.palPalEntry[1] = {255, 0, 0, 0};
  pal.palPalEntry[2] = {0, 0, 255, 0};
  s.SetPalette(pal);
  s.SetPixel(0, 0, 1); // bottom left: red
  s.SetPixel(1, 1, 2); // top right: blue
  TBitmap b(4, 4);
  b.Canvas().StretchDIBSurface(0, 0, 4, 4, s, SRCCOPY);
  EXPECT_EQ(b.Canvas().Pixel(0, 3), clRed);
  EXPECT_EQ(b.Canvas().Pixel(1, 2), clRed);
  EXPECT_EQ(b.Canvas().Pixel(3, 0), 0xFF0000u); // blue in 0x00BBGGRR
  EXPECT_EQ(b.Canvas().Pixel(0, 0), clBlack);   // index 0 of this palette
}

TEST(CanvasTest, TextOutPaintsTheCellFromItsTopLeftCorner) {
  TBitmap b(120, 40);
  TCanvas& c = b.Canvas();
  c.Font = platform::TFontValue{"Arial", 10, 0, clBlack};
  c.Brush = {clYellow, TBrushStyle::Solid};
  c.TextOut(10, 8, "HHH");
  const int w = c.TextWidth("HHH"), h = c.TextHeight("HHH");
  EXPECT_GT(w, 10);
  EXPECT_GT(h, 8);
  EXPECT_EQ(c.Pixel(10, 8), clYellow); // the cell starts here
  EXPECT_EQ(c.Pixel(9, 8), clWhite);
  EXPECT_EQ(c.Pixel(10, 7), clWhite);
  EXPECT_EQ(c.Pixel(10 + w, 8), clWhite);
  int ink = 0;
  for (int y = 8; y < 8 + h; ++y)
    for (int x = 10; x < 10 + w; ++x)
      ink += c.Pixel(x, y) == clBlack;
  EXPECT_GT(ink, 10);
  c.Brush.Style = TBrushStyle::Clear;
  c.TextOut(60, 8, "HHH");
  EXPECT_EQ(c.Pixel(60, 8), clWhite);
}

// Labels drawn many at once set the same pixels as the painter draws each
// one; centred ones stay inside their bounds.
TEST(CanvasTest, ManyLabelsAtOnceLookAsEachDrawnAlone) {
  const std::vector<std::string> texts{"1235", "123.5", "-12.35", "0.50000", "x: 7"};
  for (int bold = 0; bold <= 1; ++bold) {
    TBitmap one(400, 60), many(400, 60);
    for (TBitmap* b : {&one, &many}) {
      b->Canvas().Font = platform::TFontValue{"Arial", 10, bold ? platform::fsBold : 0, clRed};
      b->Canvas().Brush.Style = TBrushStyle::Clear;
    }
    std::vector<TCanvasText> batch;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const int x = 5 + 75 * static_cast<int>(i), y = 10 + 3 * static_cast<int>(i);
      one.Canvas().TextOut(x, y, texts[i]);
      batch.push_back(TCanvasText{x, y, texts[i]});
    }
    // Labels over the left, right and bottom edges are cut the same way.
    for (const TCanvasText& t : {TCanvasText{-7, 50, "88"}, TCanvasText{394, 0, "77"}, TCanvasText{200, -6, "5"}}) {
      one.Canvas().TextOut(t.X, t.Y, t.Text);
      batch.push_back(t);
    }
    many.Canvas().TextOutMany(batch);
    int ink = 0, differ = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 400; ++x) {
        ink += one.Canvas().Pixel(x, y) == clRed;
        differ += one.Canvas().Pixel(x, y) != many.Canvas().Pixel(x, y);
      }
    EXPECT_GT(ink, 100) << bold;
    EXPECT_EQ(differ, 0) << bold;
    EXPECT_EQ(many.Canvas().PenPos().x, one.Canvas().PenPos().x) << bold;
  }
  // Centred on x = 10 with the left bound at 20: it starts at 20; at the
  // right bound it ends there.
  TBitmap b(200, 40);
  TCanvas& c = b.Canvas();
  c.Font = platform::TFontValue{"Arial", 10, 0, clBlack};
  c.Brush = {clYellow, TBrushStyle::Solid};
  const int w = c.TextWidth("5.000");
  c.TextOutMany({TCanvasText{10, 5, "5.000", true, 20, 190}, TCanvasText{100, 20, "5.000", true, 20, 110}});
  EXPECT_EQ(c.Pixel(20, 5), clYellow);
  EXPECT_EQ(c.Pixel(19, 5), clWhite);
  EXPECT_EQ(c.Pixel(109, 20), clYellow);
  EXPECT_EQ(c.Pixel(110, 20), clWhite);
  EXPECT_EQ(c.Pixel(110 - w, 20), clYellow);
}

TEST(ImageCopyTest, RectangleEdgesAreClampedIntoTheSource) {
  TImage source(40, 10), target(40, 10);
  source.Canvas().Brush.Color = clRed;
  source.Canvas().FillRect(TRect{0, 0, 40, 10});
  CopyImageRect(source, target, SRCCOPY, -10, 2, 30, 3);
  EXPECT_EQ(target.Canvas().Pixel(0, 2), clRed);
  EXPECT_EQ(target.Canvas().Pixel(19, 4), clRed);
  EXPECT_EQ(target.Canvas().Pixel(20, 4), clWhite); // right edge excluded
  EXPECT_EQ(target.Canvas().Pixel(5, 5), clWhite);
  EXPECT_EQ(target.Canvas().Pixel(5, 1), clWhite);
  TImage other(40, 10);
  CopyImageRect(source, other, SRCCOPY, 45, 0, 10, 10); // collapses to the right edge
  EXPECT_EQ(other.Canvas().Pixel(39, 5), clWhite);
}

TEST(ImageCopyTest, WholeImageCopiesOnlyWhatFits) {
  TImage source(10, 10), small(5, 5), large(20, 20);
  source.Canvas().Brush.Color = clRed;
  source.Canvas().FillRect(TRect{0, 0, 10, 10});
  large.Canvas().Brush.Color = clAqua;
  large.Canvas().FillRect(TRect{0, 0, 20, 20});
  EXPECT_TRUE(CopyImageToImage(source, small, SRCCOPY));
  EXPECT_EQ(small.Canvas().Pixel(4, 4), clRed);
  EXPECT_TRUE(CopyImageToImage(source, large, SRCCOPY));
  EXPECT_EQ(large.Canvas().Pixel(9, 9), clRed);
  EXPECT_EQ(large.Canvas().Pixel(10, 10), clAqua);
  TBitmap corner;
  CopyImageToBitmap(source, corner, SRCCOPY, 3, 2);
  EXPECT_EQ(corner.Width(), 3);
  EXPECT_EQ(corner.Height(), 2);
  EXPECT_EQ(corner.Canvas().Pixel(2, 1), clRed);
}

namespace {

// The rubber shapes of the mouse gestures: a wide not-xor pen draws the
// whole outline once and a second drawing restores the picture.
TEST(CanvasTest, AWideNotXorShapeDrawnTwiceErasesItself) {
  TBitmap b(40, 30);
  TCanvas& c = b.Canvas();
  c.Brush.Color = clWhite;
  c.FillRect({0, 0, 40, 30});
  c.SetPixel(20, 5, kGreen);
  c.Pen.Color = clBlack;
  c.Pen.Width = 2;
  c.Pen.Mode = TPenMode::NotXor;
  c.Brush.Style = TBrushStyle::Clear;
  c.Rectangle(5, 5, 30, 20);
  EXPECT_EQ(c.Pixel(15, 5), clBlack);
  EXPECT_EQ(c.Pixel(5, 12), clBlack);
  EXPECT_EQ(c.Pixel(29, 19), clBlack);
  c.MoveTo(2, 25);
  c.LineTo(35, 28);
  EXPECT_EQ(c.Pixel(2, 25), clBlack);
  EXPECT_EQ(c.Pixel(18, 26), clBlack);
  c.MoveTo(2, 25);
  c.LineTo(35, 28);
  c.Rectangle(5, 5, 30, 20);
  EXPECT_EQ(CountColor(c, clWhite), 40 * 30 - 1);
  EXPECT_EQ(c.Pixel(20, 5), kGreen);
}

TEST(CanvasTest, CopyRectBetweenCanvasesCopiesTheBandExactly) {
  TBitmap from(20, 10), to(20, 10);
  from.Canvas().Brush.Color = kGreen;
  from.Canvas().FillRect({0, 0, 20, 10});
  from.Canvas().SetPixel(3, 4, clBlack);
  to.Canvas().Brush.Color = clWhite;
  to.Canvas().FillRect({0, 0, 20, 10});
  to.Canvas().CopyRect({2, 3, 6, 6}, from.Canvas(), {2, 3, 6, 6});
  EXPECT_EQ(CountColor(to.Canvas(), clWhite), 200 - 12);
  EXPECT_EQ(to.Canvas().Pixel(3, 4), clBlack);
  EXPECT_EQ(to.Canvas().Pixel(2, 3), kGreen);
  EXPECT_EQ(to.Canvas().Pixel(6, 3), clWhite);
}

} // namespace

// The pixel height of a font: points x dots per inch / 72, rounded halves to
// even; a size from a settings file beyond any screen saturates at the int's
// limit instead of wrapping to a negative height.
TEST(FontPixelHeightTest, PointsAtTheResolutionSaturateAtTheIntLimit) {
  struct Case {
    int Size, Dpi, Pixels;
  };
  // 10 pt at 600 dpi: 83.3; 3 pt at 60 dpi: 2.5, to the even 2.
  for (const Case c : {Case{12, 96, 16}, Case{9, 96, 12}, Case{10, 600, 83}, Case{3, 60, 2}}) {
    platform::TFontValue font;
    font.Size = c.Size;
    EXPECT_EQ(FontPixelHeight(font, c.Dpi), c.Pixels) << c.Size << " pt at " << c.Dpi;
  }
  platform::TFontValue huge;
  huge.Size = 2147483647;
  EXPECT_EQ(FontPixelHeight(huge, 600), 2147483647);
  huge.Size = -2147483647;
  EXPECT_EQ(FontPixelHeight(huge, 600), -2147483647 - 1);
}
