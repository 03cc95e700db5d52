#include "graphics/printing/PrintedOverlays.h"

#include "datafile/UnitFactors.h"
#include "graphics/PickDrawing.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using platform::Round32;

// Velocity of the reduction and of two-way time into depth (0: none).
double PlotVelocityInHeaderUnits() {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return static_cast<double>(Settings.PlotVelocity) * factor;
}

TPoint PickPlace(const TPickRecord& p, const TPrintPanel& panel, double reduction) {
  double t = p.Time;
  if (PlotSettings.UseReductionVelocity && reduction != 0) t -= std::fabs(p.Distance - p.ShotX) / reduction;
  const TRect& r = panel.Rect;
  const double along = (p.Distance - panel.XStart) / panel.XPerPixel;
  if (PlotSettings.Rotate90Degree)
    return {Round32((t - panel.YMin) / panel.YPerPixel) + r.Left, Round32(along) + r.Top};
  const int y = PlotSettings.FlipYAxis ? r.Top + Round32((panel.YMax - t) / panel.YPerPixel)
                                       : r.Top + Round32((t - panel.YMin) / panel.YPerPixel);
  return {Round32(along) + r.Left, y};
}

bool Inside(const TRect& r, TPoint p) {
  return p.x >= r.Left && p.x <= r.Right && p.y >= r.Top && p.y <= r.Bottom;
}

void Symbol(TCanvas& c, TPoint p, int half, bool bold) {
  const int e = bold ? 0 : 1;
  if (Settings.Dialog.PickSymbols == 0) {
    c.MoveTo(p.x - half, p.y - half);
    c.LineTo(p.x + half + e, p.y + half + e);
    c.MoveTo(p.x - half, p.y + half);
    c.LineTo(p.x + half + e, p.y - half - e);
  } else if (PlotSettings.Rotate90Degree) {
    c.MoveTo(p.x, p.y - half);
    c.LineTo(p.x, p.y + half);
  } else {
    c.MoveTo(p.x - half, p.y);
    c.LineTo(p.x + half, p.y);
  }
}

// The time, depth and distance between the picks of a pair.
void Differences(TCanvas& c, const TPickRecord& a, const TPickRecord& b, TPoint p, double velocity) {
  if (!Settings.Dialog.ShowPickDifferences) return;
  const double dt = std::fabs(b.Time - a.Time), dz = dt * 0.5 * velocity,
               dx = std::fabs(b.Distance - a.Distance);
  c.Font = Settings.NumberFont;
  const int h = c.TextHeight("H");
  auto at = [&](double v, double rows) {
    const std::string s = platform::FormatFixed(v, PickDrawing.PointNumber, PickDrawing.DecimalPointNumber);
    c.TextOut(p.x - c.TextWidth(s) / 2, p.y - static_cast<int>(platform::Round(rows * h)), s);
  };
  at(dt, 2.5);
  at(dz, 1.5);
  if (Settings.Dialog.UsePickDiffDistance) at(dx, 3.5);
  c.Font = Settings.SymbolFont;
}

} // namespace

void PrintPicks(TCanvas& printer, std::int32_t count, const TotalLineGraphRecord& set,
                const TPrintPanel& panel) {
  count = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(set.LineGraphValues.size()));
  if (count == 0 || panel.XPerPixel == 0 || panel.YPerPixel == 0) return;
  TCanvas& c = printer;
  c.Font = Settings.SymbolFont;
  const bool bold = Settings.SymbolFont.Style == platform::fsBold;
  const int half = c.TextHeight("x") / 6;
  c.Brush.Style = PickDrawing.PickCodeTransparent ? TBrushStyle::Clear : TBrushStyle::Solid;
  TColor colour = PickDrawing.PickColorPanel;
  c.Pen = {colour, bold ? 2 : 1, TPenStyle::Solid, TPenMode::Copy};
  const double velocity = PlotVelocityInHeaderUnits();
  for (std::int32_t i = 1; i <= count; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const TPoint at = PickPlace(p, panel, velocity);
    if (Settings.PickUseCode && Settings.PickUseLayerShowColors) colour = LayerShowColorOfCode(p.Code);
    if (c.Pen.Color != colour) c.Pen.Color = colour;
    if (!Inside(panel.Rect, at)) continue;
    Symbol(c, at, half, bold);
    if (PickDrawing.ShowPickCode) {
      c.Font.Color = colour;
      c.TextOut(at.x + half + 2, at.y - static_cast<int>(platform::Round(0.5 * c.TextHeight("H"))),
                std::to_string(p.Code));
    }
    if (PickDrawing.DifferencePick && i > 1 && i % 2 == 0)
      Differences(c, PickAt(set, i - 1), p, at, velocity);
  }
  c.Brush = {clWhite, TBrushStyle::Solid};
  c.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
}
