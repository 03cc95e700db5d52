/*
 * Turns coordinates of a cut into pixels and draws symbols, picks, model contours and crossing
 * lines over the picture. TCutPixelMapping measures from the view start, scales, and adds margin
 * and offset; RowOf measures from ViewYEnd instead for mirrored cuts. The functions leave their
 * changes to the canvas's pen, brush or font in place, which a caller must allow for.
 */
#include "volume3d/CutOverlays.h"

#include "base/Tokenizers.h"
#include "graphics/Canvas.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr std::int64_t kPixelLimit = 32000;

// Narrows after limiting, so callers add margin and offset in 64 bits first.
std::int32_t Clamped(std::int64_t p) { return static_cast<std::int32_t>(std::clamp(p, -kPixelLimit, kPixelLimit)); }

// round(t), with t first kept far inside the integer range.
std::int64_t RoundBounded(double t) { return platform::Round(std::clamp(t, -1e9, 1e9)); }

// The numbers of a line, as many as wanted (missing ones are 0).
void ReadNumbers(const std::string& line, double* values, int count) {
  // One pos runs through the line, moved on by ExtractNextToken. Text that is no number gives 0,
  // as do infinities and NaN.
  std::int32_t pos = 1;
  for (int i = 0; i < count; ++i) {
    std::string token;
    ExtractNextToken(line, pos, token);
    char* end = nullptr;
    const double v = token.empty() ? 0.0 : std::strtod(token.c_str(), &end);
    values[i] = std::isfinite(v) ? v : 0.0;
  }
}

// A backward search from position 0 can match at the start alone, so stars later in the line do
// not end a block.
bool EndsBlock(const std::string& line) { return line.rfind("**", 0) == 0; }

// The row of vertical coordinate v; a mirrored cut counts its rows from
// ViewYEnd upwards.
std::int32_t RowOf(const TCutPixelMapping& m, double v, double ViewYEnd, bool flipRows) {
  // With ViewYEnd 50 and 0.5 units per pixel, 40 lies 20 rows below the top of the data when
  // flipped, but 80 when not flipped with ViewYStart 0.
  if (!flipRows) return m.Row(v);
  return Clamped(RoundBounded((ViewYEnd - v) / m.YUnitsPerPixel) + m.AxisMarginTop + m.CutImageOffsetY);
}

} // namespace

std::int32_t TCutPixelMapping::Column(double h) const {
  return Clamped(RoundBounded((h - ViewXStart) / XUnitsPerPixel) + AxisMarginLeft + CutImageOffsetX);
}

std::int32_t TCutPixelMapping::Row(double v) const {
  return Clamped(RoundBounded((v - ViewYStart) / YUnitsPerPixel) + AxisMarginTop + CutImageOffsetY);
}

// Measures both fonts and leaves NumberFont set. With text height 16, digits of 8 x 14 and a start
// of 12000 the label width is 20 + 8 * 8 = 84, the height 20 + 21 = 41 and the colour bar 104.
TCutAxisLabelSizes ComputeCutAxisLabelSizes(TCanvas& canvas, double DataYStart) {
  canvas.Font = Settings.TextFont;
  const int h = canvas.TextHeight("X");
  canvas.Font = Settings.NumberFont;
  const int w0 = canvas.TextWidth("0");
  const int h0 = canvas.TextHeight("0");
  const double a = std::fabs(DataYStart);
  const int digits = a >= 1000000 ? 10 : a >= 10000 ? 8 : 6;
  TCutAxisLabelSizes s;
  s.AxisLabelWidth = static_cast<std::int32_t>(platform::Round(1.25 * h)) + digits * w0;
  s.AxisLabelHeight = static_cast<std::int32_t>(platform::Round(1.25 * h) + platform::Round(1.5 * h0));
  s.ColorBarWidth = 8 * w0 + 40;
  return s;
}

// A block opens with a kind number and ends at a line starting with two stars or at the end of the
// file. Kind 1 is a line through the points that follow; kinds 2 and 3 give a radius, or width and
// height, and then one centre per line. Other kinds are read through without drawing.
void DrawSymbolFileOverlay(TCanvas& canvas, const std::string& SymbolFileName, const TCutPixelMapping& m,
                           double ViewYEnd, bool flipRows) {
  const auto row = [&](double v) { return RowOf(m, v, ViewYEnd, flipRows); };
  std::ifstream in(SymbolFileName);
  if (!in) return;
  canvas.Brush.Style = TBrushStyle::Clear;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    double kindValue = 0;
    ReadNumbers(line, &kindValue, 1);
    const int kind = static_cast<int>(kindValue);
    double size[2] = {0, 0};
    int lineOfBlock = 1;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (EndsBlock(line)) break;
      ++lineOfBlock;
      double xyz[3] = {0, 0, 0};
      // lineOfBlock counts the kind line as 1, so 2 is the first line after it: the starting point
      // for kind 1, the size for kinds 2 and 3.
      if (lineOfBlock == 2 || kind == 1) {
        if (kind == 1) {
          ReadNumbers(line, xyz, 2);
          if (lineOfBlock == 2)
            canvas.MoveTo(m.Column(xyz[0]), row(xyz[1]));
          else
            canvas.LineTo(m.Column(xyz[0]), row(xyz[1]));
        } else if (kind == 2) {
          ReadNumbers(line, size, 1);
        } else if (kind == 3) {
          ReadNumbers(line, size, 2);
        }
        continue;
      }
      ReadNumbers(line, xyz, 2);
      if (kind == 2) {
        const double r = size[0];
        // The radius is in data units: 2 at 0.1 and 0.2 units per pixel gives an ellipse 40 wide
        // and 20 high. Flipped rows exchange the two edges, hence min and max.
        const std::int32_t a = row(xyz[1] - r), b = row(xyz[1] + r), top = std::min(a, b), bottom = std::max(a, b);
        canvas.Ellipse(m.Column(xyz[0] - r), top, m.Column(xyz[0] + r), bottom);
      } else if (kind == 3) {
        const double w = size[0] / 2, hgt = size[1] / 2;
        const std::int32_t a = row(xyz[1] - hgt), b = row(xyz[1] + hgt), top = std::min(a, b),
                           bottom = std::max(a, b);
        canvas.Rectangle(m.Column(xyz[0] - w), top, m.Column(xyz[0] + w), bottom);
      }
    }
  }
}

void Draw3DPickSymbol(TCanvas& canvas, std::int32_t x, std::int32_t y, bool erase, std::int32_t pickCode,
                      bool usePickCode, std::uint32_t pickColor) {
  TColor colour = pickColor;
  if (erase) {
    colour = clWhite;
  } else if (usePickCode) {
    // In 64 bits: the code of -2^31 has no int magnitude.
    auto entry = static_cast<std::int32_t>(std::abs(std::int64_t{pickCode}) % 100);
    // Codes share 100 table entries: 205 takes entry 5 at index 4, -7 takes entry 7, and 300, like
    // 0, takes entry 100 at index 99.
    if (entry == 0) entry = 100;
    colour = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(entry - 1)];
  }
  const bool bold = Settings.SymbolFont.Style == platform::fsBold;
  // Thin crosses get one more pixel at the far ends: with h = 3 a stroke runs from x - 3 to x + 4.
  const int e = bold ? 0 : 1;
  canvas.Pen.Color = colour;
  canvas.Pen.Width = bold ? 2 : 1;
  canvas.Font = Settings.SymbolFont;
  const int h = canvas.TextHeight("x") / 6;
  // A pick far off the picture stays off it: held to +-kFarPixel, the few
  // pixels of the mark around it stay in the int range.
  x = std::clamp(x, -platform::kFarPixel, platform::kFarPixel);
  y = std::clamp(y, -platform::kFarPixel, platform::kFarPixel);
  if (Settings.Dialog.PickSymbols == 0) {
    canvas.MoveTo(x - h, y - h);
    canvas.LineTo(x + h + e, y + h + e);
    canvas.MoveTo(x - h, y + h);
    canvas.LineTo(x + h + e, y - h - e);
  } else if (PlotSettings.Rotate90Degree) {
    canvas.MoveTo(x, y - h);
    canvas.LineTo(x, y + h);
  } else {
    canvas.MoveTo(x - h, y);
    canvas.LineTo(x + h, y);
  }
}

void DrawModelContoursIntoCut(TCanvas& canvas, const std::vector<std::uint8_t>& model, const TRect& DataRect,
                              const TCutPixelMapping& m, double ViewYEnd, bool rotated, bool flipRows) {
  canvas.Pen.Width = Settings.SymbolFont.Style == platform::fsBold ? 2 : 1;
  canvas.Pen.Color = Settings.SymbolFont.Color;
  // Copies bytes because the fields may sit at unaligned offsets, and refuses reads past the end,
  // so a short model block yields fewer contours.
  const auto at = [&](std::size_t offset, auto& value) {
    if (offset + sizeof value > model.size()) return false;
    std::memcpy(&value, model.data() + offset, sizeof value);
    return true;
  };
  const auto ox = m.AxisMarginLeft + m.CutImageOffsetX, oy = m.AxisMarginTop + m.CutImageOffsetY;
  for (std::size_t k = 1; k <= 500; ++k) {
    // Records are 10102 bytes apart: the first starts at 10219, with its point count at 10319 and
    // its first x at 10321. Points are 40 bytes apart, z 8 bytes after x; the cap of 250 keeps the
    // last point inside its own record.
    const std::size_t record = 117 + 10102 * k;
    std::int16_t count = 0;
    if (!at(record + 100, count) || count <= 0) continue;
    std::vector<TPoint> points;
    for (std::size_t p = 1; p <= static_cast<std::size_t>(std::min<std::int16_t>(count, 250)); ++p) {
      float x = 0, z = 0;
      if (!at(record + 62 + 40 * p, x) || !at(record + 62 + 40 * p + 8, z)) break;
      TPoint pixel;
      // Rotated, x runs down and z across, while the margins stay with their sides; flipRows has
      // no effect then.
      if (rotated) {
        pixel.y = Clamped(RoundBounded((x - m.ViewXStart) / m.XUnitsPerPixel) + oy);
        pixel.x = Clamped(RoundBounded((z - m.ViewYStart) / m.YUnitsPerPixel) + ox);
      } else {
        pixel.x = m.Column(x);
        pixel.y = RowOf(m, z, ViewYEnd, flipRows);
      }
      if (pixel.x >= DataRect.Left && pixel.x <= DataRect.Right && pixel.y >= DataRect.Top && pixel.y <= DataRect.Bottom)
        points.push_back(pixel);
    }
    if (!points.empty()) canvas.Polyline(points);
  }
}

void DrawCrossingCutLines(TCanvas& canvas, const TRect& DataRect, const TCutPixelMapping& m, double h, double v,
                          double ViewYEnd, bool rotated, bool flipRows) {
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  const auto ox = m.AxisMarginLeft + m.CutImageOffsetX, oy = m.AxisMarginTop + m.CutImageOffsetY;
  std::int32_t column = 0, row = 0;
  // As with the contours, h runs down a rotated picture and flipRows is ignored.
  if (rotated) {
    row = Clamped(RoundBounded((h - m.ViewXStart) / m.XUnitsPerPixel) + oy);
    column = Clamped(RoundBounded((v - m.ViewYStart) / m.YUnitsPerPixel) + ox);
  } else {
    column = m.Column(h);
    row = RowOf(m, v, ViewYEnd, flipRows);
  }
  canvas.MoveTo(DataRect.Left, row);
  canvas.LineTo(DataRect.Right, row);
  canvas.MoveTo(column, DataRect.Top);
  canvas.LineTo(column, DataRect.Bottom);
}
