/*
 * Turns the layer bars of the core table into pixel rectangles of one box, finds the bar under the
 * mouse, and then paints them. Placing and painting are separate passes because the marked bar is
 * known only once the last rectangle has been tested. Without a hit test, hitCore and hitLayer act
 * as input and mark the layer chosen earlier.
 */
#include "analysis2d/CoreDrawing.h"

#include "analysis2d/CursorCoordinates.h"
#include "graphics/Canvas.h"
#include "graphics/CoreBars.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <algorithm>
#include <cstdlib>

void PlotCoresIntoImage(TImage& image, int w, int mouseX, int mouseY, bool hitTest, std::int32_t& hitCore,
                        std::int32_t& hitLayer, bool timeAxis) {
  const TDisplayWindows& d = DisplayWindows;
  const auto W = static_cast<std::size_t>(w);
  // This exit comes before the reset below, so a rotated box or one without a scale leaves the
  // caller's hit unchanged.
  if (!(d.WindowXPerPixel[W] > 0) || !(d.WindowYPerPixel[W] > 0) || PlotSettings.Rotate90Degree) return;
  if (hitTest) hitCore = hitLayer = 0;
  const int size = std::max(1, Settings.CoreBarSize);
  struct TPlaced {
    TRect Rect;
    TCoreLayerBar Bar;
  };
  std::vector<TPlaced> placed;
  for (const TCoreLayerBar& b : CoreLayerBars(timeAxis)) {
    std::int32_t x = 0, y1 = 0, y2 = 0;
    DataToPixel(x, y1, w, b.X, b.Top);
    DataToPixel(x, y2, w, b.X, b.Bottom);
    if (std::abs(x) > 100000 || std::abs(y1) > 100000 || std::abs(y2) > 100000) continue;
    // Centred on x: with size 5 and x 100 the bar runs from 98 to 103. The depth edges are sorted
    // because a flipped axis swaps them.
    const TRect bar{x - size / 2, std::min(y1, y2), x - size / 2 + size, std::max(y1, y2)};
    placed.push_back({bar, b});
    if (hitTest && mouseX >= bar.Left && mouseX <= bar.Right && mouseY >= bar.Top && mouseY <= bar.Bottom) {
      hitCore = b.Core;
      hitLayer = b.Layer;
    }
  }
  TCanvas& canvas = image.Canvas();
  const TRect area{d.AxisMarginLeft, d.AxisMarginTop, image.Width() - d.AxisMarginRight,
                   image.Height() - d.AxisMarginBottom};
  for (const TPlaced& p : placed)
    DrawCoreLayerBar(canvas, p.Rect, area, p.Bar, p.Bar.Core == hitCore && p.Bar.Layer == hitLayer);
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clWhite;
}
