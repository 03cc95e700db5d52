/*
 * Places the layer bars of the cores near a vertical cut, tests them against the mouse and draws
 * them. Each core position is mapped to cut axes, dropped when it lies too far across the cut, and
 * turned into a pixel rectangle. Drawing waits until every bar is placed, since a later bar can
 * still take over the hit and with it the highlight.
 */
#include "volume3d/CutCores.h"

#include "graphics/Canvas.h"
#include "graphics/CoreBars.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/CoreTable.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// A value that is not finite becomes 2^40, far past the 100000 limit checked below, so its bar is
// dropped.
std::int64_t RoundBounded(double t) {
  return std::isfinite(t) ? platform::Round(std::clamp(t, -1e9, 1e9)) : std::int64_t{1} << 40;
}

} // namespace

TCoreHit PlotCoresInto3DCut(TImage& image, const TCoreCutPlacement& p, std::int32_t mouseX, std::int32_t mouseY,
                            bool select) {
  TCoreHit hit;
  if (p.View == TCutView::Slice || PlotSettings.Rotate90Degree) return hit;
  // Written as a negated comparison so that a NaN scale is refused as well as zero or a negative
  // one.
  if (!(p.XUnitsPerPixel > 0) || !(p.YUnitsPerPixel > 0)) return hit;
  const int size = std::max(1, Settings.CoreBarSize);
  struct TPlaced {
    TRect Rect;
    TCoreLayerBar Bar;
  };
  std::vector<TPlaced> placed;
  // The bars of every core (this completes the table's velocities and
  // times); a core is placed by its x and y, mapped into the cut.
  for (const TCoreLayerBar& b : CoreLayerBars(Header.TimeAxisIsTime)) {
    const TCoreRecord& core = CoreTables.CoreTable[static_cast<std::size_t>(b.Core - 1)];
    const TCutAxesPoint a =
        MapVolumeAxesToCutAxes(p.View, core.CorePosition, core.CoreY, 0, p.Grid, p.CutSmoothingCount);
    if (!LiesInCut(a.Depth, p.CutCoordinate, a.Thickness)) continue;
    const std::int64_t px = RoundBounded((a.Horizontal - p.HorizontalStart) / p.XUnitsPerPixel) + p.CutImageOffsetX;
    // With VerticalStart 0, VerticalEnd 100 and 2 units per pixel, the value 80 falls on row 40,
    // or on row 10 when flipped, before the offset.
    const auto row = [&](double v) {
      const double t = p.FlipRows ? (p.VerticalEnd - v) : (v - p.VerticalStart);
      return RoundBounded(t / p.YUnitsPerPixel) + p.CutImageOffsetY;
    };
    const std::int64_t y1 = row(b.Top), y2 = row(b.Bottom);
    // Keeps the casts to 32 bits below within range.
    if (std::llabs(px) > 100000 || std::llabs(y1) > 100000 || std::llabs(y2) > 100000) continue;
    // Centres the bar on the core: size 5 at pixel 50 runs from 48 to 53, before the margin.
    const auto left = static_cast<std::int32_t>(px) + p.AxisMarginLeft - size / 2;
    // Flipped rows put the layer's bottom above its top, hence the min and max.
    const TRect bar{left, static_cast<std::int32_t>(std::min(y1, y2)) + p.TopOffset, left + size,
                    static_cast<std::int32_t>(std::max(y1, y2)) + p.TopOffset};
    placed.push_back({bar, b});
    if (select && mouseX >= bar.Left && mouseX <= bar.Right && mouseY >= bar.Top && mouseY <= bar.Bottom) {
      hit.Core = b.Core;
      hit.Layer = b.Layer;
      PlotOptionsGlobals.AdaptationVelocity =
          core.LayerVelocity[static_cast<std::size_t>(std::clamp(b.Layer, 1, kMaxCoreLayers) - 1)];
    }
  }
  TCanvas& canvas = image.Canvas();
  const TRect area{p.AxisMarginLeft, p.TopOffset, image.Width() - p.AxisMarginRight,
                   image.Height() - p.AxisMarginBottom};
  for (const TPlaced& d : placed)
    DrawCoreLayerBar(canvas, d.Rect, area, d.Bar, d.Bar.Core == hit.Core && d.Bar.Layer == hit.Layer);
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clWhite;
  return hit;
}
