// The 8-bit palette drawing surface of the profile displays: sample values
// are written as palette indexes straight into a pixel buffer, which reaches
// the screen in one copy per repaint. `TPalette` holds a 256-entry logical
// palette whose entries 0-9 and 246-255 are the 20 standard static colours;
// `TDIBSurface` is the bottom-up 8-bit buffer (row 0 is the bottom row of the
// picture, rows padded to a multiple of 4 bytes) with its colour table, its
// palette object and a few primitives. There are no device contexts here:
// selecting and realising palettes has no effect on this system, and the
// conversion to a screen image lives in DIBPaintBoxWidget.h.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Flag of a palette entry that the system must not map other colours onto.
inline constexpr std::uint8_t PC_RESERVED = 1;

struct TPaletteEntry {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
  bool operator==(const TPaletteEntry&) const = default;
};

struct TLogPalette256 {
  std::uint16_t palVersion = 0x300;
  std::uint16_t palNumEntries = 256;
  std::array<TPaletteEntry, 256> palPalEntry{};
};

// The system palette as a new palette sees it: the 20 standard static
// colours at entries 0-9 and 246-255, black (flags 0) in between.
const std::array<TPaletteEntry, 256>& SystemPaletteEntries();

// Raised only by TPalette::LoadFromFile.
class EDIB : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TPalette {
public:
  // A palette of the system's current entries; nColors 235.
  TPalette();
  // The same, with all 256 entries replaced by those of pal.
  explicit TPalette(const TLogPalette256& pal);

  // Loads the palette text file: line 1 the number of colours n (at most
  // 236), then n lines "red green blue". The colours fill entries 10...;
  // with fewer than 236 they repeat up to entry 245. Entries 0-9 and 246-255
  // become the system's. Raises EDIB when the file does not exist or the
  // count is negative (the palette is then unchanged).
  void LoadFromFile(const std::string& fileName);
  // Entries 0-9 and 246-255 from the system palette again; 10-245 kept.
  void Recreate();

  std::int32_t nColors = 235;
  TLogPalette256 LogPalette;
};

struct TBitmapInfoHeader {
  std::uint32_t biSize = 40;
  std::int32_t biWidth = 0;
  // Positive: the rows are stored bottom row first.
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 8;
  std::uint32_t biCompression = 0;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

struct TRGBQuad {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
  bool operator==(const TRGBQuad&) const = default;
};

using TColorTable = std::array<TRGBQuad, 256>;

struct TBitmapInfoPal {
  TBitmapInfoHeader bmiHeader;
  // The colours the pixel indexes show on screen; all zero until a palette
  // is set.
  TColorTable bmiColors{};
};

struct TPolygonPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

class TDIBSurface {
public:
  TDIBSurface(std::int32_t aWidth, std::int32_t aHeight);
  // As above, with the palette object made from pal (its colour table stays
  // zero until SetPalette).
  TDIBSurface(const TLogPalette256& pal, std::int32_t aWidth, std::int32_t aHeight);

  // New size; the pixels are cleared and the colour table is zero again, so
  // callers set their palette once more before drawing.
  void Resize(std::int32_t w, std::int32_t h);

  std::int32_t Width() const { return BitmapInfo.bmiHeader.biWidth; }
  std::int32_t Height() const { return BitmapInfo.bmiHeader.biHeight; }
  std::int32_t GetWidth() const { return Width(); }
  std::int32_t GetHeight() const { return Height(); }
  void SetWidth(std::int32_t w) { Resize(w, Height()); }
  void SetHeight(std::int32_t h) { Resize(Width(), h); }
  // Buffer size in bytes (Height * DWordWidth) and the row stride.
  std::int32_t Size() const { return FSize; }
  std::int32_t DWordWidth() const { return FDWordWidth; }
  std::uint8_t* Bits() { return FBits.data(); }
  const std::uint8_t* Bits() const { return FBits.data(); }

  // Replaces the palette object by one made from pal and sets the colour
  // table from pal's entries (flags into the reserved byte).
  void SetPalette(const TLogPalette256& pal);
  // As SetPalette, but the colour table set is the given one (another
  // surface's or image's) instead of this surface's own.
  void SetPaletteForAnyHandle(const TLogPalette256& pal, TColorTable& target);
  // Refreshes only the colour table; the palette object is kept (created
  // only when there is none), so its own entries stay the old ones.
  void SetExistingPalette(const TLogPalette256& pal);
  TPalette* Palette() const { return FPalette.get(); }
  const TColorTable& ColorTable() const { return BitmapInfo.bmiColors; }

  // Every pixel to index 0.
  void Clear();
  // Offset x + y * DWordWidth; an offset outside the buffer writes pixel 0
  // (the first pixel of the bottom row) instead. x is not checked against
  // the width: an x beyond the row lands in the next row.
  void SetPixel(std::int32_t x, std::int32_t y, std::uint8_t b);
  // The byte at x + y * DWordWidth, 0 when that offset lies outside the
  // buffer.
  std::uint8_t ReadPixel(std::int32_t x, std::int32_t y) const;
  // Writes only inside 0 <= x < Width, 0 <= y < Height.
  void SafeSetPixel(std::int32_t x, std::int32_t y, std::uint8_t b);
  // The pixel there, 0 outside the surface.
  std::uint8_t SafeReadPixel(std::int32_t x, std::int32_t y) const;

  // Row y from min(x1, x2) to max(x1, x2), clipped to the surface.
  void DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint8_t b);
  // Column x from min(y1, y2) to max(y1, y2), clipped to the surface.
  void DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint8_t b);
  // A straight line by the integer accumulator walk; pixels outside the
  // surface are dropped.
  void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint8_t b);
  // Fills a convex polygon; the last point closes it (repeats the first).
  // Scan lines outside the surface are skipped, spans clipped.
  void FillPolygon(const std::vector<TPolygonPoint>& points, std::uint8_t b);

  TBitmapInfoPal BitmapInfo;

private:
  void Allocate(std::int32_t w, std::int32_t h);
  void PlotClipped(std::int64_t x, std::int64_t y, std::uint8_t b);
  void DrawSlantedLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, std::uint8_t b);

  std::vector<std::uint8_t> FBits;
  std::int32_t FSize = 0;
  std::int32_t FDWordWidth = 0;
  std::unique_ptr<TPalette> FPalette;
};
