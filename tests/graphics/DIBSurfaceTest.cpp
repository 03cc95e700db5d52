// The 8-bit palette surface: addressing, pixel rules, clipped primitives,
// palettes and their text file, and the paint box that shows a surface.
#include "graphics/DIBSurface.h"
#include "graphics/DIBSurfaceImage.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <utility>

namespace {

using TPixelSet = std::set<std::pair<int, int>>;

// The pixels of a surface that hold a non-zero index.
TPixelSet SetPixels(const TDIBSurface& s) {
  // SafeReadPixel answers 0 for padding bytes, so a stray write there does not show up here;
  // PaddingClear looks for that.
  TPixelSet set;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (s.SafeReadPixel(x, y) != 0) set.insert({x, y});
  return set;
}

// True when no byte of the row padding was written.
bool PaddingClear(const TDIBSurface& s) {
  // Covers bytes Width to DWordWidth - 1 of each row, for a 5 x 3 surface 5 to 7, 13 to 15 and 21
  // to 23. It reads the raw bytes because the safe reader hides them.
  for (int y = 0; y < s.Height(); ++y)
    for (int x = s.Width(); x < s.DWordWidth(); ++x)
      if (s.Bits()[x + y * s.DWordWidth()] != 0) return false;
  return true;
}

TEST(DIBSurfaceTest, RowsArePaddedToFourBytesAndStoredBottomUp) {
  TDIBSurface s(5, 3);
  EXPECT_EQ(s.DWordWidth(), 8);
  EXPECT_EQ(s.Size(), 24);
  EXPECT_EQ(s.BitmapInfo.bmiHeader.biSize, 40u);
  EXPECT_EQ(s.BitmapInfo.bmiHeader.biHeight, 3);
  EXPECT_EQ(s.BitmapInfo.bmiHeader.biBitCount, 8);
  s.SetPixel(0, 0, 7);
  s.SetPixel(4, 2, 9);
  EXPECT_EQ(s.Bits()[0], 7);
  EXPECT_EQ(s.Bits()[4 + 2 * 8], 9);

  TLogPalette256 pal;
  pal.palPalEntry[7] = {255, 0, 0, 0};
  pal.palPalEntry[9] = {0, 0, 255, 0};
  s.SetPalette(pal);
  QImage image = DIBSurfaceToImage(s);
  ASSERT_EQ(image.format(), QImage::Format_Indexed8);
  // Row 0 of the surface is the bottom row of the picture.
  EXPECT_EQ(image.pixelIndex(0, 2), 7);
  EXPECT_EQ(image.pixel(0, 2), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(4, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixelIndex(1, 1), 0);
}

TEST(DIBSurfaceTest, SetPixelKeepsItsAddressingRule) {
  TDIBSurface s(5, 3);
  // Only the offset x + y * 8 is checked, not x and y on their own: (-1, 0) gives -1 and (0, 3)
  // gives 24, both outside the 24 bytes, while (8, 0) gives 8, which is pixel (0, 1).
  s.SetPixel(-1, 0, 3); // outside the buffer: first byte instead
  EXPECT_EQ(s.Bits()[0], 3);
  s.SetPixel(0, 3, 4); // one row above the top
  EXPECT_EQ(s.Bits()[0], 4);
  s.SetPixel(8, 0, 5); // x beyond the row lands in the next row
  EXPECT_EQ(s.SafeReadPixel(0, 1), 5);
  s.SetPixel(6, 0, 6); // padding byte of row 0
  EXPECT_EQ(s.ReadPixel(6, 0), 6);

  // The safe variants test x against Width and y against Height and drop the write. The safe read
  // returns 0 at (6, 0) although that byte holds 6.
  s.SafeSetPixel(-1, 0, 9);
  s.SafeSetPixel(5, 0, 9);
  s.SafeSetPixel(0, 3, 9);
  EXPECT_EQ(s.Bits()[0], 4);
  EXPECT_EQ(s.ReadPixel(5, 0), 0);
  EXPECT_EQ(s.SafeReadPixel(5, 0), 0);
  EXPECT_EQ(s.SafeReadPixel(6, 0), 0);
}

TEST(DIBSurfaceTest, ReadPixelOutsideTheBufferReadsZero) {
  TDIBSurface s(5, 3);
  // Every byte is 1, padding included, so a 0 below can come only from the bounds rule and not
  // from an empty buffer.
  for (int i = 0; i < s.Size(); ++i)
    s.Bits()[i] = 1;
  EXPECT_EQ(s.ReadPixel(-1, 0), 0);
  EXPECT_EQ(s.ReadPixel(0, 3), 0);
  EXPECT_EQ(s.ReadPixel(100000, 100000), 0);
  EXPECT_EQ(s.ReadPixel(4, 2), 1);
}

TEST(DIBSurfaceTest, LinesFollowTheAccumulatorWalk) {
  struct TCase {
    int x1, y1, x2, y2;
    TPixelSet pixels;
  };
  // The walk starts from the same end whichever way round the points are given. Between (2, 0) and
  // (0, 4), x is 2 for rows 0 and 1, 1 for rows 2 and 3, and 0 at row 4.
  const TCase cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 4, 2, 0, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},
      {1, 3, 1, 3, {{1, 3}}},
      {3, 1, 0, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {2, 4, 2, 2, {{2, 2}, {2, 3}, {2, 4}}},
  };
  for (const TCase& c : cases) {
    TDIBSurface s(6, 6);
    s.DrawLine(c.x1, c.y1, c.x2, c.y2, 1);
    EXPECT_EQ(SetPixels(s), c.pixels) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(DIBSurfaceTest, PrimitivesClipToTheSurface) {
  TDIBSurface s(5, 3);
  s.DrawHorizontalLine(-10, 100, 1, 2);
  EXPECT_EQ(SetPixels(s), (TPixelSet{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  // Rows 3 and -1, the span 7 to 9 and the columns 5 and -1 add nothing; column 2 is cut to rows 0
  // to 2.
  s.DrawHorizontalLine(-10, 100, 3, 2);
  s.DrawHorizontalLine(-10, 100, -1, 2);
  s.DrawHorizontalLine(7, 9, 0, 2);
  s.DrawVerticalLine(2, -50, 50, 3);
  s.DrawVerticalLine(5, 0, 2, 3);
  s.DrawVerticalLine(-1, 0, 2, 3);
  EXPECT_EQ(SetPixels(s), (TPixelSet{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {2, 0}, {2, 2}}));
  EXPECT_TRUE(PaddingClear(s));

  // A line running in and out of the surface keeps only its inside part;
  // nothing is dumped into pixel 0.
  TDIBSurface t(5, 3);
  t.DrawLine(-3, 4, 8, -1, 1);
  TPixelSet expected;
  // The expected pixels come from the same line moved by 5 both ways, which fits whole inside 20 x
  // 20 (x 2 to 13, y 4 to 9). Clipping must therefore not shift the steps of the walk.
  TDIBSurface big(20, 20);
  big.DrawLine(-3 + 5, 4 + 5, 8 + 5, -1 + 5, 1);
  for (auto [x, y] : SetPixels(big))
    if (x - 5 >= 0 && x - 5 < 5 && y - 5 >= 0 && y - 5 < 3) expected.insert({x - 5, y - 5});
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(SetPixels(t), expected);
  EXPECT_TRUE(PaddingClear(t));
  t.Clear();
  t.DrawLine(-1000000, -7, 2000000, -3, 1);
  t.DrawLine(-5, -5, -5, -5, 1);
  EXPECT_TRUE(SetPixels(t).empty());
  EXPECT_TRUE(PaddingClear(t));
}

TEST(DIBSurfaceTest, FillPolygonFillsConvexShapes) {
  TDIBSurface s(8, 8);
  // The outline is passed closed, and both ends of a row are filled: row 3 holds x 0 to 3.
  s.FillPolygon({{0, 0}, {4, 4}, {0, 4}, {0, 0}}, 5);
  TPixelSet triangle;
  for (int y = 0; y <= 4; ++y)
    for (int x = 0; x <= y; ++x)
      triangle.insert({x, y});
  EXPECT_EQ(SetPixels(s), triangle);

  s.Clear();
  s.FillPolygon({{3, 5}, {1, 5}, {1, 6}, {3, 6}, {3, 5}}, 5);
  // A horizontal edge counts with its start x, so the top row of a
  // rectangle is only its top vertex.
  EXPECT_EQ(SetPixels(s), (TPixelSet{{3, 5}, {1, 6}, {2, 6}, {3, 6}}));

  // A polygon larger than the surface fills it without touching the padding.
  TDIBSurface t(5, 3);
  t.FillPolygon({{-10, -10}, {100, -10}, {100, 100}, {-10, 100}, {-10, -10}}, 1);
  EXPECT_EQ(SetPixels(t).size(), 15u);
  EXPECT_TRUE(PaddingClear(t));
  t.Clear();
  // Differences between these corners reach 4000000000, more than a 32-bit int holds; only the
  // padding is checked.
  t.FillPolygon({{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}, {-2000000000, -2000000000}},
                1);
  EXPECT_TRUE(PaddingClear(t));
  t.FillPolygon({{1, 1}}, 1);
  t.FillPolygon({}, 1);
}

TEST(DIBSurfaceTest, PalettesAndColourTable) {
  TPalette fresh;
  EXPECT_EQ(fresh.nColors, 235);
  EXPECT_EQ(fresh.LogPalette.palVersion, 0x300);
  EXPECT_EQ(fresh.LogPalette.palNumEntries, 256);
  EXPECT_EQ(fresh.LogPalette.palPalEntry[0], (TPaletteEntry{0, 0, 0, 0}));
  EXPECT_EQ(fresh.LogPalette.palPalEntry[255], (TPaletteEntry{255, 255, 255, 0}));
  EXPECT_EQ(fresh.LogPalette.palPalEntry[249], (TPaletteEntry{255, 0, 0, 0}));

  TLogPalette256 pal;
  // The channels differ, so a mix-up is visible: entry 100 is red 100, green 155, blue 7, and the
  // colour table stores it as blue, green, red, hence {7, 155, 100}.
  for (int i = 0; i < 256; ++i)
    pal.palPalEntry[i] = {std::uint8_t(i), std::uint8_t(255 - i), 7, PC_RESERVED};
  TPalette copy(pal);
  EXPECT_EQ(copy.LogPalette.palPalEntry[3], pal.palPalEntry[3]);
  copy.Recreate();
  EXPECT_EQ(copy.LogPalette.palPalEntry[3], SystemPaletteEntries()[3]);
  EXPECT_EQ(copy.LogPalette.palPalEntry[250], SystemPaletteEntries()[250]);
  EXPECT_EQ(copy.LogPalette.palPalEntry[100], pal.palPalEntry[100]);

  TDIBSurface s(4, 4);
  EXPECT_EQ(s.ColorTable()[100], TRGBQuad{});
  TPalette* before = s.Palette();
  s.SetPalette(pal);
  EXPECT_NE(s.Palette(), before);
  EXPECT_EQ(s.ColorTable()[100], (TRGBQuad{7, 155, 100, PC_RESERVED}));
  EXPECT_EQ(s.Palette()->LogPalette.palPalEntry[100], pal.palPalEntry[100]);

  // SetExistingPalette refreshes only the colour table.
  TLogPalette256 other;
  other.palPalEntry[100] = {1, 2, 3, 0};
  TPalette* kept = s.Palette();
  s.SetExistingPalette(other);
  EXPECT_EQ(s.Palette(), kept);
  EXPECT_EQ(s.Palette()->LogPalette.palPalEntry[100], pal.palPalEntry[100]);
  EXPECT_EQ(s.ColorTable()[100], (TRGBQuad{3, 2, 1, 0}));

  TColorTable foreign{};
  s.SetPaletteForAnyHandle(pal, foreign);
  EXPECT_EQ(foreign[100], (TRGBQuad{7, 155, 100, PC_RESERVED}));
  EXPECT_EQ(s.ColorTable()[100], (TRGBQuad{3, 2, 1, 0}));

  // A resize loses the pixels and the colour table.
  s.SetPixel(1, 1, 9);
  // Width 6 still gives rows of 8 bytes, so pixel (1, 1) stays at byte 9; reading 0 there means
  // that the contents are gone, not moved.
  s.SetWidth(6);
  EXPECT_EQ(s.Width(), 6);
  EXPECT_EQ(s.Height(), 4);
  EXPECT_EQ(s.DWordWidth(), 8);
  EXPECT_EQ(s.ReadPixel(1, 1), 0);
  EXPECT_EQ(s.ColorTable()[100], TRGBQuad{});
}

// Palette text files written to a temporary folder: a count first, then one line of red, green and
// blue per colour, placed from entry 10 on.
class PaletteFileTest : public ::testing::Test {
protected:
  TPalette Load(const std::string& text) {
    testsupport::WriteText(dir.file("pal.txt"), text);
    TPalette p;
    p.LoadFromFile(dir.file("pal.txt"));
    return p;
  }
  testsupport::TempDir dir;
};

TEST_F(PaletteFileTest, FewColoursRepeatUpToEntry245) {
  // Line ends, leading blanks, tabs and a trailing word do not disturb the numbers.
  TPalette p = Load("2 colours\r\n  10 20 30\r\n40   50\t60 trailing\r\n");
  EXPECT_EQ(p.nColors, 2);
  for (int i = 10; i <= 245; ++i) {
    // Even distances from entry 10 take the first colour, odd ones the second; entry 245 is 235
    // away and gets the second.
    TPaletteEntry want =
        (i - 10) % 2 == 0 ? TPaletteEntry{10, 20, 30, PC_RESERVED} : TPaletteEntry{40, 50, 60, PC_RESERVED};
    ASSERT_EQ(p.LogPalette.palPalEntry[i], want) << i;
  }
  for (int i : {0, 9, 246, 255})
    EXPECT_EQ(p.LogPalette.palPalEntry[i], SystemPaletteEntries()[i]) << i;
}

TEST_F(PaletteFileTest, ManyColoursAreCutTo236) {
  // Entries 10 to 245 are 236 places, so colours 236 to 299 are dropped and entry 246 stays a
  // system colour.
  std::string text = "300\n";
  for (int i = 0; i < 300; ++i)
    text += std::to_string(i % 256) + " " + std::to_string(i / 2) + " 1\n";
  TPalette p = Load(text);
  EXPECT_EQ(p.nColors, 236);
  for (int i = 0; i < 236; ++i)
    ASSERT_EQ(p.LogPalette.palPalEntry[10 + i],
              (TPaletteEntry{std::uint8_t(i), std::uint8_t(i / 2), 1, PC_RESERVED}));
  EXPECT_EQ(p.LogPalette.palPalEntry[246], SystemPaletteEntries()[246]);
}

TEST_F(PaletteFileTest, MalformedNumbersReadAsZero) {
  // A word reads as 0 and 999 is limited to 255; the only colour then repeats up to entry 245.
  TPalette p = Load("1\nred 20 999\n");
  EXPECT_EQ(p.LogPalette.palPalEntry[10], (TPaletteEntry{0, 20, 255, PC_RESERVED}));
  EXPECT_EQ(p.LogPalette.palPalEntry[245], (TPaletteEntry{0, 20, 255, PC_RESERVED}));
}

TEST_F(PaletteFileTest, MissingFileAndNegativeCountRaise) {
  TPalette p;
  std::string missing = dir.file("missing.txt");
  try {
    p.LoadFromFile(missing);
    FAIL() << "no EDIB";
  } catch (const EDIB& e) {
    EXPECT_EQ(std::string(e.what()), "TPalette.LoadFromFile : \r" + missing + " not found");
  }
  testsupport::WriteText(dir.file("neg.txt"), "-3\n1 2 3\n");
  // The copy is taken before the failing load, to show that a refused count leaves both the
  // entries and nColors as they were.
  TLogPalette256 before = p.LogPalette;
  EXPECT_THROW(p.LoadFromFile(dir.file("neg.txt")), EDIB);
  EXPECT_EQ(p.nColors, 235);
  EXPECT_EQ(p.LogPalette.palPalEntry, before.palPalEntry);
}

} // namespace
