#include "graphics/Canvas.h"

#include "graphics/DIBSurface.h"
#include "platform/QtValues.h"
#include "platform/Rounding.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

QRgb ToRgb(TColor c) {
  return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
              static_cast<int>((c >> 16) & 0xFF));
}
TColor FromRgb(QRgb q) {
  return static_cast<TColor>(qRed(q)) | (static_cast<TColor>(qGreen(q)) << 8) |
         (static_cast<TColor>(qBlue(q)) << 16);
}
using platform::AnsiToQString;
using platform::ToQColor;

// The families of the system's fonts on this platform.
QString FontFamily(const std::string& name) {
  if (name == "Arial" || name.empty()) return QStringLiteral("Liberation Sans");
  if (name == "Small" || name == "Small Fonts") return QStringLiteral("DejaVu Sans");
  return AnsiToQString(name);
}

QFont ToQFont(const platform::TFontValue& f, int pixelsPerInch) {
  QFont font(FontFamily(f.Name));
  font.setPixelSize(std::max(1, FontPixelHeight(f, pixelsPerInch)));
  font.setBold((f.Style & platform::fsBold) != 0);
  font.setItalic((f.Style & platform::fsItalic) != 0);
  font.setUnderline((f.Style & platform::fsUnderline) != 0);
  font.setStrikeOut((f.Style & platform::fsStrikeOut) != 0);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

// The result of a raster operation on one pixel (RGB channels bitwise).
std::uint32_t ApplyRop(std::uint32_t rop, std::uint32_t s, std::uint32_t d) {
  switch (rop) {
  case SRCPAINT:
    return s | d;
  case SRCAND:
    return s & d;
  case SRCINVERT:
    return s ^ d;
  case SRCERASE:
    return s & ~d;
  case NOTSRCCOPY:
    return ~s;
  case NOTSRCERASE:
    return ~(s | d);
  case MERGEPAINT:
    return ~s | d;
  case DSTINVERT:
    return ~d;
  case BLACKNESS:
    return 0;
  case WHITENESS:
    return 0xFFFFFFu;
  default:
    return s;
  }
}

// Dash patterns of 1-pixel pens: lengths of the on and off runs.
const std::vector<int>& DashPattern(TPenStyle style) {
  static const std::vector<int> none;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
  case TPenStyle::Dash:
    return dash;
  case TPenStyle::Dot:
    return dot;
  case TPenStyle::DashDot:
    return dashDot;
  case TPenStyle::DashDotDot:
    return dashDotDot;
  default:
    return none;
  }
}

Qt::BrushStyle ToQtBrushStyle(TBrushStyle style) {
  switch (style) {
  case TBrushStyle::DiagCross:
    return Qt::DiagCrossPattern;
  case TBrushStyle::Cross:
    return Qt::CrossPattern;
  case TBrushStyle::Horizontal:
    return Qt::HorPattern;
  case TBrushStyle::Vertical:
    return Qt::VerPattern;
  case TBrushStyle::FDiagonal:
    return Qt::FDiagPattern;
  case TBrushStyle::BDiagonal:
    return Qt::BDiagPattern;
  case TBrushStyle::Clear:
    return Qt::NoBrush;
  default:
    return Qt::SolidPattern;
  }
}

void PreparePainter(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Source index of destination step i of n when n steps cover a source run
// of m pixels starting at first; mirrored runs count from their far end.
// In 128 bits: a stretch may span the whole range of coordinates.
long long StretchSource(long long i, long long n, long long first, long long m, bool mirrored) {
  long long k = static_cast<long long>((static_cast<__int128>(2 * i + 1) * m) / (2 * static_cast<__int128>(n)));
  k = std::clamp(k, 0LL, m - 1);
  return first + (mirrored ? m - 1 - k : k);
}

// The part [from, to) of the steps 0..n - 1 from origin that lands on
// 0..size - 1.
std::pair<long long, long long> VisibleSteps(long long origin, long long n, long long size) {
  return {std::max(0LL, -origin), std::min(n, size - origin)};
}

} // namespace

int FontPixelHeight(const platform::TFontValue& font, int pixelsPerInch) {
  return platform::Round32(font.Size * static_cast<long double>(pixelsPerInch) / 72.0L);
}

TCanvas::TCanvas(QImage& picture) : FPicture(&picture) {}

int TCanvas::Width() const { return FPicture->width(); }
int TCanvas::Height() const { return FPicture->height(); }

TColor TCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0xFFFFFFFFu;
  return FromRgb(FPicture->pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  FPicture->setPixel(x, y, ToRgb(color));
}

void TCanvas::TakePixelRows() {
  FRows = TPixelRows{};
  if (FPicture->isNull()) return;
  FRows.Bits = reinterpret_cast<std::uint32_t*>(FPicture->bits());
  FRows.Stride = FPicture->bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(std::uint32_t));
  FRows.Width = FPicture->width();
  FRows.Height = FPicture->height();
}

void TCanvas::PlotPenPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= FRows.Width || y >= FRows.Height) return;
  std::uint32_t* line = FRows.Bits + y * FRows.Stride;
  const std::uint32_t d = line[x] & 0xFFFFFFu;
  const std::uint32_t p = ToRgb(color) & 0xFFFFFFu;
  std::uint32_t r = p;
  switch (Pen.Mode) {
  case TPenMode::Not:
    r = ~d;
    break;
  case TPenMode::Xor:
    r = p ^ d;
    break;
  case TPenMode::NotXor:
    r = ~(p ^ d);
    break;
  case TPenMode::Merge:
    r = p | d;
    break;
  case TPenMode::Mask:
    r = p & d;
    break;
  default:
    break;
  }
  line[x] = 0xFF000000u | (r & 0xFFFFFFu);
}

bool TCanvas::PenToggles() const {
  return Pen.Width > 1 &&
         (Pen.Mode == TPenMode::Not || Pen.Mode == TPenMode::Xor || Pen.Mode == TPenMode::NotXor);
}

void TCanvas::PenPixel(int x, int y, std::vector<TPoint>* collected) {
  if (collected)
    collected->push_back({x, y});
  else
    PlotPenPixel(x, y, Pen.Color);
}

// A wide pen that inverts must touch each pixel of a shape once, or the
// overlapping squares of its steps cancel and a shape drawn twice would not
// erase itself.
void TCanvas::PlotCollected(std::vector<TPoint>& points) {
  TakePixelRows();
  std::sort(points.begin(), points.end(),
            [](const TPoint& a, const TPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  for (const TPoint& p : points)
    PlotPenPixel(p.x, p.y, Pen.Color);
}

void TCanvas::DrawLinePixels(int x1, int y1, int x2, int y2, bool withEnd, std::vector<TPoint>* shape) {
  if (Pen.Style == TPenStyle::Clear) return;
  TakePixelRows();
  DrawLineOnRows(x1, y1, x2, y2, withEnd, shape);
}

namespace {

// Floor and ceiling of a / b for b > 0.
__int128 FloorDiv(__int128 a, __int128 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
__int128 CeilDiv(__int128 a, __int128 b) { return -FloorDiv(-a, b); }

// The steps of a line's walk that can reach the picture. The walk from
// (x1, y1) to (x2, y2) takes one step along the longer axis each time
// (Count steps to the end pixel); after k steps the shorter axis has moved
// floor((Count + 2 k Short) / (2 Count)) times, so the walk's state at any
// step is known without walking there. Only the steps whose pixel lies
// within margin of the picture are walked: a line a billion pixels long
// costs what its visible part does, and sets the same pixels.
struct TLineSteps {
  long long First = 0, Last = -1;
  // The walk's state at step First.
  long long X = 0, Y = 0, Err = 0;
  long long Dx = 0, Dy = 0;
  int Sx = 1, Sy = 1;
  long long Count = 0;
};

TLineSteps ClipLineSteps(int x1, int y1, int x2, int y2, long long margin, int width, int height) {
  TLineSteps s;
  s.Dx = std::llabs(static_cast<long long>(x2) - x1);
  s.Dy = -std::llabs(static_cast<long long>(y2) - y1);
  s.Sx = x1 < x2 ? 1 : -1;
  s.Sy = y1 < y2 ? 1 : -1;
  const bool xMajor = s.Dx >= -s.Dy;
  const long long major = xMajor ? s.Dx : -s.Dy, minor = xMajor ? -s.Dy : s.Dx;
  s.Count = major;
  const long long a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
  const int sa = xMajor ? s.Sx : s.Sy, sb = xMajor ? s.Sy : s.Sx;
  const long long aLo = -margin, aHi = (xMajor ? width : height) - 1 + margin;
  const long long bLo = -margin, bHi = (xMajor ? height : width) - 1 + margin;
  // Steps whose longer-axis coordinate a1 + sa k lies in [aLo, aHi].
  long long first = sa > 0 ? aLo - a1 : a1 - aHi, last = sa > 0 ? aHi - a1 : a1 - aLo;
  // Moves m of the shorter axis with b1 + sb m in [bLo, bHi].
  const long long mLo = sb > 0 ? bLo - b1 : b1 - bHi, mHi = sb > 0 ? bHi - b1 : b1 - bLo;
  if (minor == 0) {
    if (mLo > 0 || mHi < 0) return s;
  } else {
    const __int128 M = major, N = minor;
    first = static_cast<long long>(std::max<__int128>(first, CeilDiv(2 * M * mLo - M, 2 * N)));
    last = static_cast<long long>(std::min<__int128>(last, CeilDiv(2 * M * (mHi + 1) - M, 2 * N) - 1));
  }
  s.First = std::max(first, 0LL);
  s.Last = std::min(last, major);
  if (s.First > s.Last) return s;
  const long long m =
      major == 0 ? 0 : static_cast<long long>((major + 2 * static_cast<__int128>(s.First) * minor) / (2 * static_cast<__int128>(major)));
  const long long e = static_cast<long long>(major - minor - static_cast<__int128>(s.First) * minor +
                                             static_cast<__int128>(m) * major);
  const long long a = a1 + sa * s.First, b = b1 + sb * m;
  s.X = xMajor ? a : b;
  s.Y = xMajor ? b : a;
  s.Err = xMajor ? e : -e;
  return s;
}

} // namespace

void TCanvas::DrawLineOnRows(int x1, int y1, int x2, int y2, bool withEnd, std::vector<TPoint>* shape) {
  if (!FRows.Bits) return;
  std::vector<TPoint> own;
  std::vector<TPoint>* collected = shape ? shape : PenToggles() ? &own : nullptr;
  const std::vector<int>& pattern = DashPattern(Pen.Style);
  const int w = std::max(1, Pen.Width);
  const bool end = withEnd || w > 1;
  TLineSteps s = ClipLineSteps(x1, y1, x2, y2, w, FRows.Width, FRows.Height);
  // The dash pattern where the walk starts.
  std::size_t run = 0;
  int inRun = 0;
  if (!pattern.empty() && s.First > 0) {
    long long period = 0;
    for (int n : pattern) period += n;
    long long into = s.First % period;
    while (into >= pattern[run]) into -= pattern[run], run = (run + 1) % pattern.size();
    inRun = static_cast<int>(into);
  }
  // A wide pen's square, held to the picture.
  const int o = w / 2;
  for (long long k = s.First; k <= s.Last; ++k) {
    const bool last = k == s.Count;
    if (last && !end) break;
    bool on = true;
    if (!pattern.empty()) {
      on = run % 2 == 0;
      if (++inRun >= pattern[run]) inRun = 0, run = (run + 1) % pattern.size();
    }
    if (on) {
      const int x = static_cast<int>(s.X), y = static_cast<int>(s.Y);
      if (w == 1) {
        PenPixel(x, y, collected);
      } else {
        const int a0 = std::max(0, o - x), a1 = std::min(w, FRows.Width + o - x);
        const int b0 = std::max(0, o - y), b1 = std::min(w, FRows.Height + o - y);
        for (int a = a0; a < a1; ++a)
          for (int b = b0; b < b1; ++b)
            PenPixel(x - o + a, y - o + b, collected);
      }
    }
    if (last) break;
    const long long e2 = 2 * s.Err;
    if (e2 >= s.Dy) s.Err += s.Dy, s.X += s.Sx;
    if (e2 <= s.Dx) s.Err += s.Dx, s.Y += s.Sy;
  }
  if (collected == &own) PlotCollected(own);
}

void TCanvas::MoveTo(int x, int y) { FPenPos = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  DrawLinePixels(FPenPos.x, FPenPos.y, x, y, false);
  FPenPos = {x, y};
}

void TCanvas::LineSegments(const std::vector<std::pair<TPoint, TPoint>>& segments) {
  if (segments.empty()) return;
  if (Pen.Style != TPenStyle::Clear) {
    TakePixelRows();
    if (Pen.Style == TPenStyle::Solid && Pen.Mode == TPenMode::Copy && Pen.Width <= 1 && FRows.Bits) {
      // Marks of a plain pen, in their thousands: the steps of
      // DrawLineOnRows, each pixel set in the pen colour, the bounds tested
      // once a segment when it lies inside.
      const std::uint32_t colour = 0xFF000000u | (ToRgb(Pen.Color) & 0xFFFFFFu);
      const TPixelRows rows = FRows;
      const auto inside = [&rows](const TPoint& p) {
        return p.x >= 0 && p.y >= 0 && p.x < rows.Width && p.y < rows.Height;
      };
      for (const auto& [from, to] : segments) {
        const bool whole = inside(from) && inside(to);
        TLineSteps s = ClipLineSteps(from.x, from.y, to.x, to.y, 0, rows.Width, rows.Height);
        // The end pixel is not drawn.
        for (long long k = s.First; k <= s.Last && k < s.Count; ++k) {
          if (whole || (s.X >= 0 && s.Y >= 0 && s.X < rows.Width && s.Y < rows.Height))
            rows.Bits[s.Y * rows.Stride + s.X] = colour;
          const long long e2 = 2 * s.Err;
          if (e2 >= s.Dy) s.Err += s.Dy, s.X += s.Sx;
          if (e2 <= s.Dx) s.Err += s.Dx, s.Y += s.Sy;
        }
      }
    } else {
      for (const auto& [from, to] : segments) DrawLineOnRows(from.x, from.y, to.x, to.y, false, nullptr);
    }
  }
  FPenPos = segments.back().second;
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.empty() || Pen.Style == TPenStyle::Clear) return;
  // The rows once a polyline, not once a segment: taking them may copy a
  // picture that is shared (a page, a slice shown on the screen).
  TakePixelRows();
  for (std::size_t i = 1; i < points.size(); ++i)
    DrawLineOnRows(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, false, nullptr);
}

void TCanvas::FillPolygonInterior(const std::vector<TPoint>& points) {
  if (Brush.Style == TBrushStyle::Clear || points.size() < 3 || FPicture->isNull()) return;
  QPolygon poly;
  for (const TPoint& p : points)
    poly << QPoint(p.x, p.y);
  QPainter painter(FPicture);
  PreparePainter(painter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QBrush(ToQColor(Brush.Color), ToQtBrushStyle(Brush.Style)));
  painter.drawPolygon(poly, Qt::OddEvenFill);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  FillPolygonInterior(points);
  if (Pen.Style == TPenStyle::Clear) return;
  TakePixelRows();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TPoint& a = points[i];
    const TPoint& b = points[(i + 1) % points.size()];
    DrawLineOnRows(a.x, a.y, b.x, b.y, false, nullptr);
  }
  if (points.size() == 1) DrawLineOnRows(points[0].x, points[0].y, points[0].x, points[0].y, true, nullptr);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const bool noPen = Pen.Style == TPenStyle::Clear;
  // Without a pen the filled area is one pixel smaller each way.
  const TRect inner = noPen ? TRect{x1, y1, x2 - 1, y2 - 1} : TRect{x1, y1, x2, y2};
  if (Brush.Style != TBrushStyle::Clear) {
    const TBrush keep = Brush;
    FillRect(inner);
    Brush = keep;
  }
  if (noPen || x2 <= x1 || y2 <= y1) return;
  std::vector<TPoint> outline;
  std::vector<TPoint>* shape = PenToggles() ? &outline : nullptr;
  DrawLinePixels(x1, y1, x2 - 1, y1, true, shape);
  DrawLinePixels(x2 - 1, y1, x2 - 1, y2 - 1, true, shape);
  DrawLinePixels(x2 - 1, y2 - 1, x1, y2 - 1, true, shape);
  DrawLinePixels(x1, y2 - 1, x1, y1, true, shape);
  if (shape) PlotCollected(outline);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 <= x1 || y2 <= y1 || FPicture->isNull()) return;
  // An ellipse that misses the picture draws nothing.
  if (x2 < -Pen.Width || y2 < -Pen.Width || x1 > Width() + Pen.Width || y1 > Height() + Pen.Width) return;
  QPainter painter(FPicture);
  PreparePainter(painter);
  if (Pen.Style == TPenStyle::Clear)
    painter.setPen(Qt::NoPen);
  else
    painter.setPen(QPen(ToQColor(Pen.Color), std::max(1, Pen.Width) == 1 ? 0 : Pen.Width));
  painter.setBrush(QBrush(ToQColor(Brush.Color), ToQtBrushStyle(Brush.Style)));
  const long long w = static_cast<long long>(x2) - x1 - 1, h = static_cast<long long>(y2) - y1 - 1;
  if (w <= std::numeric_limits<int>::max() && h <= std::numeric_limits<int>::max())
    painter.drawEllipse(QRect(x1, y1, static_cast<int>(w), static_cast<int>(h)));
  else
    painter.drawEllipse(QRectF(x1, y1, static_cast<double>(w), static_cast<double>(h)));
}

void TCanvas::FillRect(const TRect& rect) {
  const int l = std::max(0, rect.Left), t = std::max(0, rect.Top);
  const int r = std::min(Width(), rect.Right), b = std::min(Height(), rect.Bottom);
  if (r <= l || b <= t) return;
  if (Brush.Style == TBrushStyle::Solid) {
    const QRgb c = ToRgb(Brush.Color);
    for (int y = t; y < b; ++y) {
      auto* line = reinterpret_cast<QRgb*>(FPicture->scanLine(y));
      std::fill(line + l, line + r, c);
    }
    return;
  }
  if (Brush.Style == TBrushStyle::Clear) return;
  QPainter painter(FPicture);
  PreparePainter(painter);
  painter.fillRect(QRect(l, t, r - l, b - t), QBrush(ToQColor(Brush.Color), ToQtBrushStyle(Brush.Style)));
}

void TCanvas::TextOut(int x, int y, const std::string& text) { DrawTexts({TCanvasText{x, y, text}}, false); }

namespace {

// Aliased text of a plain font is a set of pixels a character: each
// character of a font is drawn once into a mask and then set pixel by
// pixel, which is what labels in their thousands need.
struct TGlyph {
  // The pixels the character sets, row by row, and the same as a list of
  // (column, row), which labels in their thousands walk.
  std::vector<std::uint8_t> On;
  std::vector<std::pair<int, int>> OnPixels;
  int Width = 0, Height = 0, Advance = 0;
};

class TGlyphCache {
public:
  // The font the glyphs are of (its value and resolution); another one
  // empties the cache.
  void Use(const platform::TFontValue& value, int pixelsPerInch) {
    if (made_any_ && value.Name == font_.Name && value.Size == font_.Size && value.Style == font_.Style &&
        pixelsPerInch == ppi_)
      return;
    font_ = value, ppi_ = pixelsPerInch, made_any_ = true;
    glyphs_ = {};
    made_ = {};
  }
  const TGlyph& Of(const QFont& font, const QFontMetrics& metrics, char c) {
    const auto i = static_cast<unsigned char>(c);
    if (!made_[i]) {
      TGlyph& g = glyphs_[i];
      const QChar q = QChar::fromLatin1(c);
      g.Advance = metrics.horizontalAdvance(q);
      const QRect box = metrics.boundingRect(q);
      QImage mask(std::max(1, std::max(g.Advance, box.right() + 1) + 1), std::max(1, metrics.height()),
                  QImage::Format_ARGB32_Premultiplied);
      mask.fill(Qt::transparent);
      {
        QPainter p(&mask);
        PreparePainter(p);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(0, metrics.ascent(), QString(q));
      }
      g.Width = mask.width(), g.Height = mask.height();
      g.On.assign(static_cast<std::size_t>(g.Width) * static_cast<std::size_t>(g.Height), 0);
      for (int y = 0; y < g.Height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < g.Width; ++x) g.On[static_cast<std::size_t>(y * g.Width + x)] = qAlpha(row[x]) >= 128;
      }
      g.OnPixels.clear();
      for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x)
          if (g.On[static_cast<std::size_t>(y * g.Width + x)]) g.OnPixels.emplace_back(x, y);
      made_[i] = true;
    }
    return glyphs_[i];
  }

private:
  platform::TFontValue font_;
  int ppi_ = 0;
  bool made_any_ = false;
  std::array<TGlyph, 256> glyphs_;
  std::array<bool, 256> made_{};
};

bool PlainAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

} // namespace

void TCanvas::TextOutMany(const std::vector<TCanvasText>& texts) { DrawTexts(texts, true); }

namespace {

// The Qt font and metrics of the last font value drawn with: labels in
// their hundreds of batches share them.
struct TFontObjects {
  platform::TFontValue Value;
  int PixelsPerInch = 0;
  std::optional<QFont> Font;
  std::optional<QFontMetrics> Metrics;
  void Use(const platform::TFontValue& v, int ppi) {
    if (Font && v.Name == Value.Name && v.Size == Value.Size && v.Style == Value.Style && ppi == PixelsPerInch)
      return;
    Value = v, PixelsPerInch = ppi;
    Font = ToQFont(v, ppi);
    Metrics.emplace(*Font);
  }
};

} // namespace

void TCanvas::DrawTexts(const std::vector<TCanvasText>& texts, bool glyphPixels) {
  static thread_local TFontObjects objects;
  objects.Use(Font, PixelsPerInch);
  const QFont& font = *objects.Font;
  const QFontMetrics& metrics = *objects.Metrics;
  // Labels of a plain font set their characters' pixels directly; rotated,
  // decorated or other texts go through the painter.
  const bool glyphs = glyphPixels && FontAngle == 0 && !TextSink && !font.underline() && !font.strikeOut() && !FPicture->isNull();
  static thread_local TGlyphCache cache;
  if (glyphs) {
    cache.Use(Font, PixelsPerInch);
    TakePixelRows();
  }
  const std::uint32_t colour = 0xFF000000u | (ToRgb(Font.Color) & 0xFFFFFFu);
  std::optional<QPainter> painter;
  for (const TCanvasText& t : texts) {
    if (t.Text.empty()) continue;
    const bool plain = glyphs && PlainAscii(t.Text);
    const QString s = plain ? QString() : AnsiToQString(t.Text);
    int advance = 0;
    if (plain)
      for (char c : t.Text) advance += cache.Of(font, metrics, c).Advance;
    else
      advance = metrics.horizontalAdvance(s);
    int x = t.X;
    if (t.Centred) x = std::max(t.MinLeft, std::min(t.X - advance / 2, t.MaxRight - advance));
    FPenPos = {x + advance, t.Y};
    // A canvas of no size (a window not laid out yet) has nothing to draw
    // on; the pen moves and a text sink gets the text all the same.
    if (FPicture->isNull()) {
      if (TextSink) TextSink(x, t.Y, t.Text);
      continue;
    }
    if (Brush.Style != TBrushStyle::Clear || !plain) {
      if (!painter) {
        painter.emplace(FPicture);
        PreparePainter(*painter);
        painter->setFont(font);
        painter->setPen(ToQColor(Font.Color));
      }
      painter->resetTransform();
      painter->translate(x, t.Y);
      if (FontAngle != 0) painter->rotate(-FontAngle / 10.0);
      if (Brush.Style != TBrushStyle::Clear)
        painter->fillRect(QRect(0, 0, advance, metrics.height()), ToQColor(Brush.Color));
      if (TextSink) {
        TextSink(x, t.Y, t.Text);
        continue;
      }
      if (!plain) {
        painter->drawText(0, metrics.ascent(), s);
        continue;
      }
      // The painter's fill must land before the pixels are set.
      painter.reset();
      TakePixelRows();
    }
    int gx = x;
    for (char c : t.Text) {
      const TGlyph& g = cache.Of(font, metrics, c);
      // The bounds once a character when its cell lies inside.
      const bool whole = gx >= 0 && t.Y >= 0 && gx + g.Width <= FRows.Width && t.Y + g.Height <= FRows.Height;
      for (const auto& [i, j] : g.OnPixels) {
        const int px = gx + i, y = t.Y + j;
        if (whole || (px >= 0 && px < FRows.Width && y >= 0 && y < FRows.Height)) FRows.Bits[y * FRows.Stride + px] = colour;
      }
      gx += g.Advance;
    }
  }
}

int TCanvas::TextWidth(const std::string& text) const {
  return QFontMetrics(ToQFont(Font, PixelsPerInch)).horizontalAdvance(AnsiToQString(text));
}

int TCanvas::TextHeight(const std::string& text) const {
  return QFontMetrics(ToQFont(Font, PixelsPerInch)).height();
}

// A plain copy of a rectangle inside both pictures, row by row; false when
// the transfer stretches, mirrors, mixes or reaches outside.
bool TCanvas::CopyUnstretched(const TRect& dest, const TCanvas& source, const TRect& src) {
  const long long w = static_cast<long long>(dest.Right) - dest.Left, h = static_cast<long long>(dest.Bottom) - dest.Top;
  if (CopyMode != SRCCOPY || w <= 0 || h <= 0 || static_cast<long long>(src.Right) - src.Left != w ||
      static_cast<long long>(src.Bottom) - src.Top != h)
    return false;
  const QImage& from = source.Picture();
  const auto inside = [](const TRect& r, int width, int height) {
    return r.Left >= 0 && r.Top >= 0 && r.Right <= width && r.Bottom <= height;
  };
  if (!inside(src, from.width(), from.height()) || !inside(dest, Width(), Height())) return false;
  if (from.format() != QImage::Format_RGB32 || FPicture->format() != QImage::Format_RGB32) return false;
  // Within one picture the rows go in the order that reads each source row
  // before it is overwritten, and each row moves as a whole, as a copy of
  // the picture read back would have them.
  const bool upward = &from == FPicture && dest.Top > src.Top;
  for (long long k = 0; k < h; ++k) {
    const long long j = upward ? h - 1 - k : k;
    const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(static_cast<int>(src.Top + j))) + src.Left;
    auto* out = reinterpret_cast<QRgb*>(FPicture->scanLine(static_cast<int>(dest.Top + j))) + dest.Left;
    std::memmove(out, in, static_cast<std::size_t>(w) * sizeof(QRgb));
  }
  return true;
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& src) {
  // Extents in 64 bits: a rectangle may reach from one end of the
  // coordinates to the other.
  const long long dw = static_cast<long long>(dest.Right) - dest.Left, dh = static_cast<long long>(dest.Bottom) - dest.Top;
  const long long sw = static_cast<long long>(src.Right) - src.Left, sh = static_cast<long long>(src.Bottom) - src.Top;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  const long long n = std::llabs(dw), m = std::llabs(dh);
  const long long sx0 = std::min(src.Left, src.Right), sy0 = std::min(src.Top, src.Bottom);
  const bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
  const long long dx0 = std::min(dest.Left, dest.Right), dy0 = std::min(dest.Top, dest.Bottom);
  // Only the columns and rows that land on the picture are worked out.
  const int width = Width(), height = Height();
  const auto [iFrom, iTo] = VisibleSteps(dx0, n, width);
  const auto [jFrom, jTo] = VisibleSteps(dy0, m, height);
  if (iFrom >= iTo || jFrom >= jTo) return;
  // Reading from a copy keeps an overlapping transfer within one canvas
  // right; another canvas is read in place (the mouse handlers restore
  // narrow bands of a large box on every move).
  const bool sameCanvas = &source == this;
  if (CopyUnstretched(dest, source, src)) return;
  const QImage copy = sameCanvas ? source.Picture().copy() : QImage();
  const QImage& from = sameCanvas ? copy : source.Picture();
  const int fromWidth = from.width(), fromHeight = from.height();
  // Rows of 32-bit pixels are read straight from their scan lines: the
  // colour is the pixel's own there, and a stretch of a full profile image
  // reads a million of them.
  const bool plainRows = from.format() == QImage::Format_RGB32 || from.format() == QImage::Format_ARGB32;
  std::vector<long long> sourceColumn(static_cast<std::size_t>(iTo - iFrom));
  for (long long i = iFrom; i < iTo; ++i)
    sourceColumn[static_cast<std::size_t>(i - iFrom)] = StretchSource(i, n, sx0, std::llabs(sw), mirrorX);
  for (long long j = jFrom; j < jTo; ++j) {
    const int y = static_cast<int>(dy0 + j);
    const long long syRaw = StretchSource(j, m, sy0, std::llabs(sh), mirrorY);
    auto* line = reinterpret_cast<QRgb*>(FPicture->scanLine(y));
    const bool rowInside = syRaw >= 0 && syRaw < fromHeight;
    const QRgb* sourceLine =
        rowInside && plainRows ? reinterpret_cast<const QRgb*>(from.constScanLine(static_cast<int>(syRaw))) : nullptr;
    for (long long i = iFrom; i < iTo; ++i) {
      const long long x = dx0 + i;
      const long long sx = sourceColumn[static_cast<std::size_t>(i - iFrom)];
      // Pixels outside the source read as black, as a transfer from beyond
      // a bitmap does.
      std::uint32_t s = 0;
      if (rowInside && sx >= 0 && sx < fromWidth)
        s = (sourceLine != nullptr ? sourceLine[sx] : from.pixel(static_cast<int>(sx), static_cast<int>(syRaw))) & 0xFFFFFFu;
      line[x] = 0xFF000000u | (ApplyRop(CopyMode, s, line[x] & 0xFFFFFFu) & 0xFFFFFFu);
    }
  }
}

bool TCanvas::BitBlt(int x, int y, int w, int h, const TCanvas& source, int sx, int sy, TCopyMode rop) {
  if (w <= 0 || h <= 0) return false;
  const TCopyMode keep = CopyMode;
  CopyMode = rop;
  // Corners beyond the coordinates are held to them.
  const auto end = [](int a, int extent) {
    return static_cast<int>(std::min<long long>(static_cast<long long>(a) + extent, std::numeric_limits<int>::max()));
  };
  CopyRect(TRect{x, y, end(x, w), end(y, h)}, source, TRect{sx, sy, end(sx, w), end(sy, h)});
  CopyMode = keep;
  return true;
}

void TCanvas::StretchDIBSurface(int x, int y, int w, int h, const TDIBSurface& surface, TCopyMode rop) {
  const int sw = surface.Width(), sh = surface.Height();
  if (w == 0 || h == 0 || sw <= 0 || sh <= 0) return;
  const long long n = std::llabs(static_cast<long long>(w)), m = std::llabs(static_cast<long long>(h));
  const long long dx0 = std::min<long long>(x, static_cast<long long>(x) + w),
                  dy0 = std::min<long long>(y, static_cast<long long>(y) + h);
  // The colours of the table as picture pixels, and the source column of
  // every destination column, worked out once for the whole transfer.
  std::array<std::uint32_t, 256> colours{};
  const TColorTable& table = surface.ColorTable();
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = static_cast<std::uint32_t>(table[i].rgbBlue) |
                 (static_cast<std::uint32_t>(table[i].rgbGreen) << 8) |
                 (static_cast<std::uint32_t>(table[i].rgbRed) << 16);
  const auto [from, to] = VisibleSteps(dx0, n, Width());
  const auto [jFrom, jTo] = VisibleSteps(dy0, m, Height());
  if (from >= to || jFrom >= jTo) return;
  std::vector<int> sourceColumn(static_cast<std::size_t>(to - from));
  for (long long i = from; i < to; ++i)
    sourceColumn[static_cast<std::size_t>(i - from)] = static_cast<int>(StretchSource(i, n, 0, sw, w < 0));
  for (long long j = jFrom; j < jTo; ++j) {
    const int dy = static_cast<int>(dy0 + j);
    // Picture row k is surface row sh - 1 - k (the surface is bottom-up).
    const long long k = StretchSource(j, m, 0, sh, h < 0);
    const std::uint8_t* row = surface.Bits() + static_cast<std::size_t>(sh - 1 - k) * surface.DWordWidth();
    auto* line = reinterpret_cast<QRgb*>(FPicture->scanLine(dy)) + dx0 + from;
    const auto transfer = [&](auto combine) {
      for (std::size_t i = 0; i < sourceColumn.size(); ++i)
        line[i] = 0xFF000000u | (combine(colours[row[sourceColumn[i]]], line[i] & 0xFFFFFFu) & 0xFFFFFFu);
    };
    if (rop == SRCCOPY)
      transfer([](std::uint32_t s, std::uint32_t) { return s; });
    else if (rop == SRCAND)
      transfer([](std::uint32_t s, std::uint32_t d) { return s & d; });
    else
      transfer([rop](std::uint32_t s, std::uint32_t d) { return ApplyRop(rop, s, d); });
  }
}

TBitmap::TBitmap() : TBitmap(0, 0) {}

TBitmap::TBitmap(int width, int height)
    : FPicture(std::make_unique<QImage>(std::max(0, width), std::max(0, height), QImage::Format_RGB32)),
      FCanvas(std::make_unique<TCanvas>(*FPicture)) {
  FPicture->fill(Qt::white);
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return FPicture->width(); }
int TBitmap::Height() const { return FPicture->height(); }

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width), height = std::max(0, height);
  if (width == Width() && height == Height()) return;
  *FPicture = QImage(width, height, QImage::Format_RGB32);
  FPicture->fill(Qt::white);
}

const QImage& TBitmap::Picture() const { return *FPicture; }

void TImage::SetBounds(int width, int height) {
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
  FPicture.SetSize(FWidth, FHeight);
}
