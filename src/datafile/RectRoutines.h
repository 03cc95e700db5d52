// Pixel-rectangle chores of the plot windows: hit tests, clipping to a plot
// range, keeping off-screen bitmaps within the size limit of the settings,
// and shading colours for the faces of the cube display.
#pragma once
#include <cstdint>

// A pixel rectangle by its edges; the corners may come in any order.
struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
};

// The point lies in the rectangle, borders included.
bool PointInRect(const TRect& rect, std::int32_t x, std::int32_t y);
// The same for the box spanned by (x1, y1) and (x2, y2).
bool PointInBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t px,
                std::int32_t py);

// outside := 1 when the rectangle lies wholly left of left or wholly right
// of right, else 0; then its left and right edges are clamped into
// [left, right] and its top and bottom edges into [top, bottom]. A rectangle
// above or below the range is clamped but not flagged.
void ClipRectToRange(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t& outside,
                     TRect& rect, std::int32_t bottom);

// Shrinks width and height by the same factor so that their product stays
// within Settings.MaxBitmapPixels; true when they had to be reduced.
bool LimitBitmapSize(std::int32_t& width, std::int32_t& height);

// Colours are 0x00BBGGRR (r + 256 g + 65536 b); a system colour
// (0xFF0000nn, nn the system colour index) is first resolved to its RGB.
std::uint32_t ColorToRGB(std::uint32_t colour);
// amount > 0 lightens, amount < 0 darkens the colour, relative to the
// channels' mean distance from white or black.
void LightenOrDarkenColor(std::uint32_t& colour, std::int32_t amount);
