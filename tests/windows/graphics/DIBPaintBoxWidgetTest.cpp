/*
 * Checks that a paint box keeps its drawing surface at the control's size, and that surface row 0
 * appears at the bottom of the painted widget. A grabbed picture is then copied back into a second
 * surface with the same palette, which must give the original indices.
 */
#include "windows/graphics/DIBPaintBoxWidget.h"

#include "graphics/DIBSurface.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

TEST(DIBPaintBoxTest, KeepsTheSurfaceTheSizeOfTheControl) {
  TDIBPaintBox box;
  EXPECT_EQ(box.DIBSurface().Width(), 105);
  EXPECT_EQ(box.DIBSurface().Height(), 105);
  box.DIBSurface().SetPixel(3, 3, 12);
  // A move without a size change keeps the pixels drawn.
  box.SetBounds(10, 20, 105, 105);
  EXPECT_EQ(box.DIBSurface().ReadPixel(3, 3), 12);
  box.SetBounds(0, 0, 4, 2);
  EXPECT_EQ(box.DIBSurface().Width(), 4);
  EXPECT_EQ(box.DIBSurface().Height(), 2);
  // Row 3 now lies outside the surface, and reading there gives 0.
  EXPECT_EQ(box.DIBSurface().ReadPixel(3, 3), 0);
}

TEST(DIBPaintBoxTest, PaintsTheSurfaceBottomRowLast) {
  TDIBPaintBox box;
  box.SetBounds(0, 0, 4, 2);
  TLogPalette256 pal;
  pal.palPalEntry[10] = {255, 0, 0, PC_RESERVED};
  pal.palPalEntry[11] = {0, 0, 255, PC_RESERVED};
  box.DIBSurface().SetPalette(pal);
  box.DIBSurface().SetPixel(0, 0, 10);
  box.DIBSurface().SetPixel(3, 1, 11);
  int painted = 0;
  box.OnPaint = [&](TDIBPaintBox* sender, QPainter&) { painted += sender == &box; };
  QImage shot = box.grab().toImage();
  EXPECT_EQ(painted, 1);
  ASSERT_EQ(shot.width(), 4);
  // Surface row 0 is image row 2 - 1 - 0 = 1.
  EXPECT_EQ(shot.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(3, 0), qRgb(0, 0, 255));
  EXPECT_EQ(shot.pixel(1, 1), qRgb(0, 0, 0));

  // The screen-to-surface copy maps each colour to its table index.
  TDIBSurface back(4, 2);
  back.SetPalette(pal);
  ImageToDIBSurface(shot, back);
  EXPECT_EQ(back.ReadPixel(0, 0), 10);
  EXPECT_EQ(back.ReadPixel(3, 1), 11);
}

} // namespace
