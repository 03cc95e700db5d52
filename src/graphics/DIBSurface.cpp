#include "graphics/DIBSurface.h"

#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kFirstFreeEntry = 10;
constexpr int kLastFreeEntry = 245;
constexpr int kMaxFileColors = kLastFreeEntry - kFirstFreeEntry + 1; // 236

// The standard static colours that every palette display reserves: the
// first ten and the last ten entries of the system palette.
constexpr std::array<TPaletteEntry, 10> kLowStaticColors{{{0, 0, 0, 0},
                                                          {128, 0, 0, 0},
                                                          {0, 128, 0, 0},
                                                          {128, 128, 0, 0},
                                                          {0, 0, 128, 0},
                                                          {128, 0, 128, 0},
                                                          {0, 128, 128, 0},
                                                          {192, 192, 192, 0},
                                                          {192, 220, 192, 0},
                                                          {166, 202, 240, 0}}};
constexpr std::array<TPaletteEntry, 10> kHighStaticColors{{{255, 251, 240, 0},
                                                           {160, 160, 164, 0},
                                                           {128, 128, 128, 0},
                                                           {255, 0, 0, 0},
                                                           {0, 255, 0, 0},
                                                           {255, 255, 0, 0},
                                                           {0, 0, 255, 0},
                                                           {255, 0, 255, 0},
                                                           {0, 255, 255, 0},
                                                           {255, 255, 255, 0}}};

std::array<TPaletteEntry, 256> BuildSystemPalette() {
  std::array<TPaletteEntry, 256> entries{};
  for (int i = 0; i < 10; ++i) {
    entries[i] = kLowStaticColors[i];
    entries[246 + i] = kHighStaticColors[i];
  }
  return entries;
}

void CopyStaticEntries(TLogPalette256& pal) {
  const auto& sys = SystemPaletteEntries();
  for (int i = 0; i < kFirstFreeEntry; ++i)
    pal.palPalEntry[i] = sys[i];
  for (int i = kLastFreeEntry + 1; i < 256; ++i)
    pal.palPalEntry[i] = sys[i];
}

// Skips blanks, then reads an optionally signed decimal number up to the
// next blank or the end of the text. A malformed number gives 0.
int ReadNumber(const std::string& line, std::size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
    ++pos;
  std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
    ++pos;
  std::string word = line.substr(start, pos - start);
  if (word.empty() || word.size() > 10) return 0;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return 0;
  return static_cast<int>(v);
}

std::uint8_t ColorByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

TColorTable ColorTableOf(const TLogPalette256& pal) {
  TColorTable table{};
  for (int i = 0; i < 256; ++i) {
    const TPaletteEntry& e = pal.palPalEntry[i];
    table[i] = TRGBQuad{e.peBlue, e.peGreen, e.peRed, e.peFlags};
  }
  return table;
}

} // namespace

const std::array<TPaletteEntry, 256>& SystemPaletteEntries() {
  static const std::array<TPaletteEntry, 256> entries = BuildSystemPalette();
  return entries;
}

// ---------------------------------------------------------------- TPalette

TPalette::TPalette() { LogPalette.palPalEntry = SystemPaletteEntries(); }

TPalette::TPalette(const TLogPalette256& pal) : TPalette() { LogPalette.palPalEntry = pal.palPalEntry; }

void TPalette::Recreate() { CopyStaticEntries(LogPalette); }

void TPalette::LoadFromFile(const std::string& fileName) {
  std::vector<std::string> lines;
  if (!platform::FileExists(fileName) || !platform::ReadTextLines(fileName, lines))
    throw EDIB("TPalette.LoadFromFile : \r" + fileName + " not found");
  std::size_t pos = 0;
  int n = lines.empty() ? 0 : ReadNumber(lines[0], pos);
  // A negative count cannot describe a palette; refuse the file rather than
  // guess, so the palette stays as it was.
  if (n < 0) throw EDIB("TPalette.LoadFromFile : \r" + fileName + " has a negative number of colors");
  n = std::min(n, kMaxFileColors);
  nColors = n;
  CopyStaticEntries(LogPalette);
  for (int i = 0; i < n; ++i) {
    // Colour lines missing at the end of the file read as black.
    std::string line = static_cast<std::size_t>(i + 1) < lines.size() ? lines[i + 1] : std::string();
    if (line.size() > 255) line.resize(255);
    std::size_t p = 0;
    int r = ReadNumber(line, p);
    int g = ReadNumber(line, p);
    int b = ReadNumber(line, p);
    LogPalette.palPalEntry[kFirstFreeEntry + i] =
        TPaletteEntry{ColorByte(r), ColorByte(g), ColorByte(b), PC_RESERVED};
  }
  if (n > 0) {
    for (int i = n; i < kMaxFileColors; ++i) {
      TPaletteEntry e = LogPalette.palPalEntry[kFirstFreeEntry + i - n];
      e.peFlags = PC_RESERVED;
      LogPalette.palPalEntry[kFirstFreeEntry + i] = e;
    }
  } else {
    // Repeating zero colours leaves every entry as it is, flags included.
    for (int i = 0; i < kMaxFileColors; ++i)
      LogPalette.palPalEntry[kFirstFreeEntry + i].peFlags = PC_RESERVED;
  }
}

// ------------------------------------------------------------- TDIBSurface

TDIBSurface::TDIBSurface(std::int32_t aWidth, std::int32_t aHeight) : FPalette(std::make_unique<TPalette>()) {
  Allocate(aWidth, aHeight);
}

TDIBSurface::TDIBSurface(const TLogPalette256& pal, std::int32_t aWidth, std::int32_t aHeight)
    : FPalette(std::make_unique<TPalette>(pal)) {
  Allocate(aWidth, aHeight);
}

void TDIBSurface::Allocate(std::int32_t w, std::int32_t h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  BitmapInfo = TBitmapInfoPal{};
  BitmapInfo.bmiHeader.biWidth = w;
  BitmapInfo.bmiHeader.biHeight = h;
  FDWordWidth = static_cast<std::int32_t>((static_cast<std::int64_t>(w) + 3) & ~std::int64_t{3});
  FSize = static_cast<std::int32_t>(static_cast<std::int64_t>(FDWordWidth) * h);
  FBits.assign(static_cast<std::size_t>(FSize), 0);
}

void TDIBSurface::Resize(std::int32_t w, std::int32_t h) { Allocate(w, h); }

void TDIBSurface::SetPalette(const TLogPalette256& pal) {
  FPalette = std::make_unique<TPalette>(pal);
  BitmapInfo.bmiColors = ColorTableOf(pal);
}

void TDIBSurface::SetPaletteForAnyHandle(const TLogPalette256& pal, TColorTable& target) {
  FPalette = std::make_unique<TPalette>(pal);
  target = ColorTableOf(pal);
}

void TDIBSurface::SetExistingPalette(const TLogPalette256& pal) {
  if (!FPalette) FPalette = std::make_unique<TPalette>(pal);
  BitmapInfo.bmiColors = ColorTableOf(pal);
}

void TDIBSurface::Clear() { std::fill(FBits.begin(), FBits.end(), std::uint8_t{0}); }

void TDIBSurface::SetPixel(std::int32_t x, std::int32_t y, std::uint8_t b) {
  if (FSize == 0) return;
  std::int64_t offset = static_cast<std::int64_t>(x) + static_cast<std::int64_t>(y) * FDWordWidth;
  if (offset < 0 || offset >= FSize) offset = 0;
  FBits[static_cast<std::size_t>(offset)] = b;
}

std::uint8_t TDIBSurface::ReadPixel(std::int32_t x, std::int32_t y) const {
  std::int64_t offset = static_cast<std::int64_t>(x) + static_cast<std::int64_t>(y) * FDWordWidth;
  if (offset < 0 || offset >= FSize) return 0;
  return FBits[static_cast<std::size_t>(offset)];
}

void TDIBSurface::SafeSetPixel(std::int32_t x, std::int32_t y, std::uint8_t b) {
  if (x >= 0 && x < Width() && y >= 0 && y < Height())
    FBits[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * FDWordWidth] = b;
}

std::uint8_t TDIBSurface::SafeReadPixel(std::int32_t x, std::int32_t y) const {
  if (x >= 0 && x < Width() && y >= 0 && y < Height())
    return FBits[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * FDWordWidth];
  return 0;
}

void TDIBSurface::PlotClipped(std::int64_t x, std::int64_t y, std::uint8_t b) {
  if (x >= 0 && x < Width() && y >= 0 && y < Height())
    FBits[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * FDWordWidth] = b;
}

void TDIBSurface::DrawHorizontalLine(std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint8_t b) {
  if (y < 0 || y >= Height()) return;
  std::int32_t from = std::max(std::min(x1, x2), 0);
  std::int32_t to = std::min(std::max(x1, x2), Width() - 1);
  if (from > to) return;
  std::uint8_t* row = FBits.data() + static_cast<std::size_t>(y) * FDWordWidth;
  std::memset(row + from, b, static_cast<std::size_t>(to - from + 1));
}

void TDIBSurface::DrawVerticalLine(std::int32_t x, std::int32_t y1, std::int32_t y2, std::uint8_t b) {
  if (x < 0 || x >= Width()) return;
  std::int32_t from = std::max(std::min(y1, y2), 0);
  std::int32_t to = std::min(std::max(y1, y2), Height() - 1);
  for (std::int32_t y = from; y <= to; ++y)
    FBits[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * FDWordWidth] = b;
}

void TDIBSurface::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                           std::uint8_t b) {
  if (x1 == x2 && y1 == y2) {
    PlotClipped(x1, y1, b);
  } else if (y1 == y2) {
    DrawHorizontalLine(x1, x2, y1, b);
  } else if (x1 == x2) {
    DrawVerticalLine(x1, y1, y2, b);
  } else {
    DrawSlantedLine(x1, y1, x2, y2, b);
  }
}

// Walks the major axis upward from the end with the smaller coordinate; the
// minor coordinate steps whenever the accumulator (starting at half the
// minor span) exceeds the major span. After i steps of a major span L and a
// minor span N the minor coordinate has stepped floor((N/2 + i N - 1) / L)
// times (none at i = 0), so the walk starts at the first step that can
// reach the surface and ends after the last: a line a billion pixels long
// costs what its visible part does, and sets the same pixels.
void TDIBSurface::DrawSlantedLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                                  std::uint8_t b) {
  const std::int64_t dx = x2 - x1, dy = y2 - y1;
  const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const bool xMajor = ady < adx;
  const std::int64_t L = xMajor ? adx : ady, N = xMajor ? ady : adx;
  const bool forward = xMajor ? dx > 0 : dy > 0;
  // The start (major and minor coordinate) and the minor direction.
  const std::int64_t a0 = xMajor ? (forward ? x1 : x2) : (forward ? y1 : y2);
  const std::int64_t b0 = xMajor ? (forward ? y1 : y2) : (forward ? x1 : x2);
  const std::int64_t s = xMajor ? (dy > 0 ? 1 : -1) : (dx > 0 ? 1 : -1);
  const std::int64_t step = forward ? s : -s;
  const std::int64_t aSize = xMajor ? Width() : Height(), bSize = xMajor ? Height() : Width();
  // Steps with the major coordinate on the surface.
  std::int64_t first = std::max<std::int64_t>(0, -a0), last = std::min<std::int64_t>(L, aSize - 1 - a0);
  // Steps with the minor coordinate on it (a step or two wider; each pixel
  // is still checked).
  const std::int64_t mLo = step > 0 ? -b0 : b0 - (bSize - 1), mHi = step > 0 ? bSize - 1 - b0 : b0;
  if (mHi < 0) return;
  const __int128 half = N / 2;
  if (mLo > 0) first = std::max<std::int64_t>(first, static_cast<std::int64_t>((mLo * static_cast<__int128>(L) - half) / N) - 2);
  last = std::min<std::int64_t>(
      last, static_cast<std::int64_t>(std::min<__int128>(((mHi + 1) * static_cast<__int128>(L) - half) / N + 2, L)));
  if (first > last) return;
  const std::int64_t m = first == 0 ? 0 : static_cast<std::int64_t>((half + first * static_cast<__int128>(N) - 1) / L);
  std::int64_t acc = static_cast<std::int64_t>(half + first * static_cast<__int128>(N) - m * static_cast<__int128>(L));
  std::int64_t a = a0 + first, bb = b0 + step * m;
  for (std::int64_t i = first; i <= last; ++i, ++a) {
    if (xMajor)
      PlotClipped(a, bb, b);
    else
      PlotClipped(bb, a, b);
    acc += N;
    if (acc > L) bb += step, acc -= L;
  }
}

namespace {

// One side of a convex polygon walked downward from its top vertex; dir +1
// follows the vertex list, -1 runs against it.
struct TPolygonChain {
  const std::vector<TPolygonPoint>* v = nullptr;
  int n = 0, dir = 1, a = 0, b = 0, moves = 0;

  void Start(int top) { a = top, b = Next(top); }
  int Next(int i) const { return ((i + dir) % n + n) % n; }
  // Moves on to the next edge while y lies beyond the current edge's end;
  // a chain never runs more than once round the polygon.
  void Follow(std::int64_t y) {
    while (y > (*v)[b].y && moves < n)
      a = b, b = Next(b), ++moves;
  }
  std::int64_t X(std::int64_t y) const {
    const TPolygonPoint& pa = (*v)[a];
    const TPolygonPoint& pb = (*v)[b];
    if (pb.y == pa.y) return pa.x;
    // Far-off vertices may push the product beyond 64 bits.
    __int128 num = static_cast<__int128>(y - pa.y) * (static_cast<std::int64_t>(pb.x) - pa.x);
    __int128 q = num / (static_cast<std::int64_t>(pb.y) - pa.y);
    constexpr __int128 kFar = __int128{1} << 40;
    return pa.x + static_cast<std::int64_t>(std::clamp(q, -kFar, kFar));
  }
};

std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void TDIBSurface::FillPolygon(const std::vector<TPolygonPoint>& points, std::uint8_t b) {
  int n = static_cast<int>(points.size()) - 1;
  if (n < 1) return;
  int top = 0;
  std::int64_t ymax = points[0].y;
  for (int i = 1; i < n; ++i) {
    if (points[i].y < points[top].y) top = i;
    ymax = std::max<std::int64_t>(ymax, points[i].y);
  }
  TPolygonChain forward{&points, n, 1}, backward{&points, n, -1};
  forward.Start(top);
  backward.Start(top);
  // Rows outside the surface draw nothing; the chains catch up on the
  // first visible row.
  std::int64_t yFirst = std::max<std::int64_t>(points[top].y, 0);
  std::int64_t yLast = std::min<std::int64_t>(ymax, static_cast<std::int64_t>(Height()) - 1);
  for (std::int64_t y = yFirst; y <= yLast; ++y) {
    forward.Follow(y);
    backward.Follow(y);
    DrawHorizontalLine(ClampToInt32(forward.X(y)), ClampToInt32(backward.X(y)), static_cast<std::int32_t>(y),
                       b);
  }
}
