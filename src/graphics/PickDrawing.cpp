/*
 * Turns picks, given by distance and time, into pixels and draws them as symbols, joining lines
 * and texts. The target is either a window's image or a canvas with scales handed in. The drawing
 * routines limit their index range, get a pixel position from PlaceAt through PlaceOf or
 * PlaceInWindow, and test it against the data area. Display choices come from the shared globals
 * Settings, PlotSettings, DisplayWindows and PickDrawing. Scales must be positive before PlaceAt
 * is reached, as it divides by them.
 */
#include "graphics/PickDrawing.h"

#include "datafile/UnitFactors.h"
#include "graphics/ImageCopy.h"
#include "interpretation/CmpSortedPicks.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Offsets of this many pixels or more make PlaceAt give up on a pick, which keeps the cast to int
// in range.
constexpr double kFarOff = 100000;

// Symbol half-size from the symbol font, as the pick symbols were always sized.
int SymbolHalfSize() { return std::max(1, FontPixelHeight(Settings.SymbolFont) / 6); }

// Reduced time of a pick at distance x with the reduction-velocity display.
double ReducedTime(double time, double x) {
  if (!PlotSettings.UseReductionVelocity) return time;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double v = static_cast<double>(Settings.PlotVelocity) * factor;
  // A zero, negative or NaN velocity leaves the time as it is. With time 30, v 5 and a pick 100
  // from the shot on either side, the result is 30 - 100 / 5 = 10.
  if (!(v > 0)) return time;
  return time - std::abs(x - Header.ShotPosition) / v;
}

struct TPlace {
  bool Valid = false;
  int x = 0;
  int y = 0;
};

// The pick at the given distance along the display (its own, or on the
// CMP-sorted display that of its trace there).
TPlace PlaceAt(const TPickRecord& p, double distance, double distanceStart, double timeStart, double timeEnd,
               float xPerPixel, float yPerPixel, int marginLeft, int marginTop) {
  const double time = ReducedTime(p.Time, distance);
  // Scales are distance or time per pixel: distance 50 on a display starting at 10 with 0.5 per
  // pixel lies 80 pixels in, at x = 140 with a left margin of 60.
  double dx = (distance - distanceStart) / xPerPixel;
  double dy = PlotSettings.FlipYAxis ? (timeEnd - time) / yPerPixel : (time - timeStart) / yPerPixel;
  // Rotation swaps the axes and overwrites both offsets, so FlipYAxis has no effect here.
  if (PlotSettings.Rotate90Degree) {
    dx = (time - timeStart) / yPerPixel;
    dy = (distance - distanceStart) / xPerPixel;
  }
  // The negated less-than tests refuse a NaN offset too, since comparisons with NaN are false.
  if (!(std::abs(dx) < kFarOff) || !(std::abs(dy) < kFarOff)) return {};
  return {true, std::min(32000, marginLeft + static_cast<int>(platform::Round(dx))),
          marginTop + static_cast<int>(platform::Round(dy))};
}

TPlace PlaceOf(const TPickRecord& p, double distanceStart, double timeStart, double timeEnd, float xPerPixel,
               float yPerPixel, int marginLeft, int marginTop) {
  return PlaceAt(p, p.Distance, distanceStart, timeStart, timeEnd, xPerPixel, yPerPixel, marginLeft,
                 marginTop);
}

// The pick in window's geometry; a pick the CMP-sorted display holds no
// trace of is not placed.
TPlace PlaceInWindow(const TPickRecord& p, int window) {
  const TDisplayWindows& d = DisplayWindows;
  double distance = p.Distance;
  if (!PickDisplayDistance(p, window, distance)) return {};
  return PlaceAt(p, distance, d.WindowDistanceStart[window], d.WindowTimeStart[window],
                 d.WindowTimeEnd[window], d.WindowXPerPixel[window], d.WindowYPerPixel[window],
                 d.AxisMarginLeft, d.AxisMarginTop);
}

void DrawSymbol(TCanvas& c, int x, int y, int q, bool dash) {
  // The dash runs along the distance axis, so it turns upright on the rotated display. The dash
  // flag comes first, so a caller gets a mark even with setting 2.
  if (dash || Settings.Dialog.PickSymbols == 1) {
    if (PlotSettings.Rotate90Degree) {
      c.MoveTo(x, y - q);
      c.LineTo(x, y + q);
    } else {
      c.MoveTo(x - q, y);
      c.LineTo(x + q, y);
    }
    return;
  }
  if (Settings.Dialog.PickSymbols == 2) return;
  // A one-pixel pen goes one pixel further at the far end of each diagonal, for lines that stop
  // short of their end point as GDI lines do. With q = 3 they span x - 3 to x + 4.
  const int e = c.Pen.Width == 1 ? 1 : 0;
  c.MoveTo(x - q, y - q);
  c.LineTo(x + q + e, y + q + e);
  c.MoveTo(x - q, y + q);
  c.LineTo(x + q + e, y - q - e);
}

// Below the second pick of a difference pair: its time difference, the
// depth that is at the plot velocity and, with "use distance", the distance.
void DrawPickDifferences(TCanvas& c, const TPickRecord& a, const TPickRecord& b, int x, int y) {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double dt = std::fabs(b.Time - a.Time);
  // Half the time difference counts because the time covers the way down and back: dt 20 at
  // velocity 0.1 and factor 1 gives a depth of 1.
  const double dz = 0.5 * dt * Settings.PlotVelocity * static_cast<double>(factor);
  const double dx = std::fabs(b.Distance - a.Distance);
  c.Font = Settings.NumberFont;
  const int h = c.TextHeight("H");
  auto text = [&](double value, double rows) {
    const std::string s = platform::FormatFixed(value, Settings.PickPlaces, Settings.PickDecimalPlaces);
    c.TextOut(x - c.TextWidth(s) / 2, y - static_cast<int>(platform::Round(rows * h)), s);
  };
  text(dt, 2.5);
  text(dz, 1.5);
  if (Settings.Dialog.UsePickDiffDistance) text(dx, 3.5);
  c.Font = Settings.SymbolFont;
}

TColor NormalColor(const TPickRecord& p) {
  if (!Settings.PickUseCode || p.Code == PickSets.PickCode) return PickDrawing.PickColorPanel;
  return PickDrawing.UseLayerShowColors ? LayerShowColorOfCode(p.Code) : Settings.InactivePicksColor;
}

} // namespace

TColor LayerShowColorOfCode(std::int32_t code) {
  std::int32_t k = code % 100;
  // The remainder keeps the sign of code, so 0 and negatives both go to entry 100. Code 205 gives
  // 5 and index 4; codes 200 and -7 both end at index 99.
  if (k <= 0) k = 100;
  return LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k - 1)];
}

void PlotPicksIntoImage(TImage& display, TImage& work, int window, std::int32_t count,
                        const TotalLineGraphRecord& picks, std::int32_t first, std::int32_t last,
                        const TPickDrawOptions& options) {
  if (window < 1 || window > kDisplayWindowCount) return;
  const TDisplayWindows& d = DisplayWindows;
  const float xpp = d.WindowXPerPixel[window];
  const float ypp = d.WindowYPerPixel[window];
  if (!(xpp > 0) || !(ypp > 0) || first > last) return;
  if (options.RestoreFirst) {
    CopyImageToImage(work, display, SRCCOPY);
    // An empty set returns further down before the closing Repaint, so the restored image has to
    // be shown here.
    if (count == 0) display.Repaint();
  }
  const std::int32_t n = UsablePickCount(picks, count);
  first = std::max(first, 1);
  last = std::min(last, n);
  if (last <= 0 || first > last) return;
  TCanvas& c = display.Canvas();
  const TColor fixed = options.SecondaryStyle ? Settings.SecPicksColor : PlotSettings.BackgroundColor;
  c.Pen.Width = (Settings.SymbolFont.Style == platform::fsBold) ? 2 : 1;
  c.Pen.Style = TPenStyle::Solid;
  c.Pen.Mode = TPenMode::Copy;
  const int q = SymbolHalfSize();
  // With symbol setting 2 the lines stand in for the symbols, so they are drawn unasked. A range
  // of one pick has no line and gets a dash through first == last below.
  const bool connect = options.ConnectPicks || (Settings.Dialog.PickSymbols == 2 && first != last);
  const int right = display.Width() - d.AxisMarginRight;
  TPlace previous;
  std::int32_t previousCode = 0;
  for (std::int32_t i = first; i <= last; ++i) {
    // The test is on the pick's index in the set, so partial and full redraws show the same picks:
    // with 5, picks 5, 10 and 15. Skipped picks leave previous alone, so lines join the shown
    // ones.
    if (PickDrawing.PickDisplayEveryNth > 1 && i % PickDrawing.PickDisplayEveryNth != 0) continue;
    const TPickRecord& p = PickAt(picks, i);
    const TColor colour = (options.SecondaryStyle || options.EraseStyle) ? fixed : NormalColor(p);
    c.Pen.Color = colour;
    const TPlace at = PlaceInWindow(p, window);
    const bool inside = at.Valid && at.x >= d.AxisMarginLeft && at.x <= right && at.y >= d.AxisMarginTop &&
                        at.y <= display.Height();
    if (inside) {
      DrawSymbol(c, at.x, at.y, q, first == last);
      if (PickDrawing.ShowPickCode && !options.EraseStyle) {
        c.Font = Settings.SymbolFont;
        c.Brush.Style = TBrushStyle::Clear;
        c.TextOut(at.x + q + 2, at.y - FontPixelHeight(Settings.SymbolFont) / 2, std::to_string(p.Code));
      }
      // Pairs are 1 with 2, 3 with 4 and so on, with the texts at the even one. Its partner is
      // read even if it lies before first.
      if (PickDrawing.DifferencePick && Settings.Dialog.ShowPickDifferences && i > 1 && i % 2 == 0 &&
          !options.EraseStyle && !options.SecondaryStyle) {
        c.Brush.Style = TBrushStyle::Clear;
        DrawPickDifferences(c, PickAt(picks, i - 1), p, at.x, at.y);
      }
    }
    const bool sameLine = !Settings.PickUseCode || p.Code == previousCode;
    // The line may run on to a pick outside the area, but must not start from one left of or above
    // it. With codes in use, a pick of another code in between breaks the line.
    if (connect && i > first && previous.Valid && at.Valid && sameLine && previous.x >= d.AxisMarginLeft &&
        previous.y >= d.AxisMarginTop) {
      c.MoveTo(previous.x, previous.y);
      c.LineTo(at.x, at.y);
    }
    previous = at;
    previousCode = p.Code;
  }
  c.Pen.Color = clBlack;
  c.Pen.Width = 1;
  c.Brush.Style = TBrushStyle::Clear;
  display.Repaint();
}

void DrawPicksIntoBitmap(TCanvas& canvas, std::int32_t count, const TotalLineGraphRecord& picks,
                         std::int32_t first, std::int32_t last, double distanceStart, double timeStart,
                         double timeEnd, float xPerPixel, float yPerPixel, int marginLeft, int marginTop,
                         int width, int height) {
  const std::int32_t n = UsablePickCount(picks, count);
  first = std::max(first, 1);
  last = std::min(last, n);
  if (last <= 0 || first > last || !(xPerPixel > 0) || !(yPerPixel > 0)) return;
  canvas.Pen.Color = static_cast<TColor>(picks.LineGraphHeader.PickColor);
  canvas.Pen.Width = (Settings.SymbolFont.Style == platform::fsBold) ? 2 : 1;
  const int q = SymbolHalfSize();
  for (std::int32_t i = first; i <= last; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    if (Settings.PickUseCode && PickDrawing.UseLayerShowColors)
      canvas.Pen.Color = LayerShowColorOfCode(p.Code);
    const TPlace at =
        PlaceOf(p, distanceStart, timeStart, timeEnd, xPerPixel, yPerPixel, marginLeft, marginTop);
    if (!at.Valid || at.x < marginLeft || at.y < marginTop || at.x > width - DisplayWindows.AxisMarginRight ||
        at.y > height)
      continue;
    // Setting 2 would leave the picture without marks, as no lines are drawn here, so every
    // setting but 0 gives dashes.
    DrawSymbol(canvas, at.x, at.y, q, Settings.Dialog.PickSymbols != 0);
  }
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  canvas.Brush.Style = TBrushStyle::Clear;
}

namespace {

// Picks first..n as one polyline, each placed by place(pick).
template <class Place>
void DrawPlacedPolyline(TCanvas& canvas, std::int32_t count, const TotalLineGraphRecord& picks, int height,
                        int width, int marginLeft, int marginTop, std::int32_t first, Place place) {
  const std::int32_t n = UsablePickCount(picks, count);
  if (n < 1) return;
  canvas.Pen.Color = static_cast<TColor>(picks.LineGraphHeader.PickColor);
  canvas.Pen.Width = (Settings.SymbolFont.Style == platform::fsBold) ? 2 : 1;
  canvas.Pen.Style = TPenStyle::Solid;
  bool drawing = false;
  for (std::int32_t i = std::max(first, 1); i <= n; ++i) {
    const TPlace at = place(PickAt(picks, i));
    const bool inside = at.Valid && at.x >= marginLeft && at.y >= marginTop &&
                        at.x <= width - DisplayWindows.AxisMarginRight && at.y <= height;
    if (!inside) {
      drawing = false;
      continue;
    }
    if (drawing) {
      canvas.LineTo(at.x, at.y);
    } else {
      // Start of a stretch: a line one pixel long makes a lone pick visible, then the position
      // goes back so the next LineTo starts at the pick itself.
      canvas.MoveTo(at.x, at.y);
      canvas.LineTo(at.x + 1, at.y);
      canvas.MoveTo(at.x, at.y);
    }
    drawing = true;
  }
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
}

} // namespace

void DrawPickPolyline(TCanvas& canvas, std::int32_t count, const TotalLineGraphRecord& picks, int height,
                      int width, int marginLeft, int marginTop, double distanceStart, double timeStart,
                      double timeEnd, float xPerPixel, float yPerPixel, std::int32_t first) {
  if (!(xPerPixel > 0) || !(yPerPixel > 0)) return;
  DrawPlacedPolyline(
      canvas, count, picks, height, width, marginLeft, marginTop, first, [&](const TPickRecord& p) {
        return PlaceOf(p, distanceStart, timeStart, timeEnd, xPerPixel, yPerPixel, marginLeft, marginTop);
      });
}

void DrawPickPolylineInWindow(TCanvas& canvas, int window, std::int32_t count,
                              const TotalLineGraphRecord& picks) {
  if (window < 1 || window > kDisplayWindowCount) return;
  const TDisplayWindows& d = DisplayWindows;
  if (!(d.WindowXPerPixel[window] > 0) || !(d.WindowYPerPixel[window] > 0)) return;
  // A pick without a trace on the CMP-sorted display gets no valid place and breaks the line like
  // one outside the area.
  DrawPlacedPolyline(canvas, count, picks, canvas.Height(), canvas.Width(), d.AxisMarginLeft, d.AxisMarginTop,
                     1, [&](const TPickRecord& p) { return PlaceInWindow(p, window); });
}
