#include "analysis2d/CoreDrawing.h"

#include "analysis2d/CursorCoordinates.h"
#include "datafile/UnitFactors.h"
#include "datafile/RectRoutines.h"
#include "graphics/Canvas.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/CoreTable.h"
#include "datafile/ProfileRange.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "signal/VelocityFile1D.h"

#include <algorithm>
#include <cmath>

namespace {

float VelocityFactor() {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  return factor;
}

TColor LayerColour(std::int32_t c) {
  const auto& colors = LayerCodeTable.LayerShowColors;
  return colors[static_cast<std::size_t>(std::clamp(c, 1, 100) - 1) % colors.size()];
}

double Position(const TCoreRecord& core) {
  if (Settings.Dialog.CoreUseXYTraceHeaderCoordinates && core.CoreNearestTrace > 0)
    return (core.CoreNearestTrace - 1) * static_cast<double>(Header.TraceIncrement) +
           ProfileRange.ProfileStart;
  return core.CorePosition;
}

// Mean velocity down to the bottom of layer i (time-weighted over the
// layers above) into the table, and that bottom's two-way time.
double MeanVelocityAndBottomTime(TCoreRecord& core, std::size_t i, double depth, float factor) {
  double t = 0, dt = 0, v = 0, s = 0;
  for (std::size_t j = 0; j <= i; ++j)
    AccumulateVelocity(t, dt, v, core.LayerVelocity[j], core.LayerThickness[j], s, 1);
  core.LayerMeanVelocity[i] = static_cast<float>(v);
  const double divisor = v * factor;
  const double bottom = divisor > 0 ? 2 * depth / divisor : 0;
  core.LayerBottomTime[i] = static_cast<float>(bottom);
  return bottom;
}

} // namespace

void PlotCoresIntoImage(TImage& image, int w, int mouseX, int mouseY, bool hitTest, std::int32_t& hitCore,
                        std::int32_t& hitLayer, bool timeAxis) {
  const TDisplayWindows& d = DisplayWindows;
  const auto W = static_cast<std::size_t>(w);
  if (!(d.WindowXPerPixel[W] > 0) || !(d.WindowYPerPixel[W] > 0) || PlotSettings.Rotate90Degree) return;
  if (hitTest) hitCore = hitLayer = 0;
  const float factor = VelocityFactor();
  const int size = std::max(1, Settings.CoreBarSize);
  TCanvas& canvas = image.Canvas();
  struct TBar {
    TRect Rect;
    TColor Colour;
    std::int32_t Core, Layer;
  };
  std::vector<TBar> bars;
  for (std::size_t k = 0; k < CoreTables.CoreTable.size(); ++k) {
    TCoreRecord& core = CoreTables.CoreTable[k];
    if (core.CoreLayerCount <= 0) continue;
    const double position = Position(core);
    double depth = 0, top = 0;
    for (std::int32_t i = 0; i < core.CoreLayerCount && i < kMaxCoreLayers; ++i) {
      const auto j = static_cast<std::size_t>(i);
      depth += core.LayerThickness[j];
      if (core.LayerVelocity[j] == 0) core.LayerVelocity[j] = PlotOptionsGlobals.AdaptationVelocity;
      const double time = MeanVelocityAndBottomTime(core, j, depth, factor);
      double bottom = timeAxis ? time : depth;
      const double vr = static_cast<double>(Settings.PlotVelocity) * factor;
      if (PlotSettings.UseReductionVelocity && vr != 0)
        bottom -= std::fabs(position - Header.ShotPosition) / vr;
      std::int32_t x = 0, y1 = 0, y2 = 0;
      DataToPixel(x, y1, w, position, top);
      DataToPixel(x, y2, w, position, bottom);
      top = bottom;
      if (std::abs(x) > 100000 || std::abs(y1) > 100000 || std::abs(y2) > 100000) continue;
      const std::int32_t cls = Settings.Dialog.CoreQuality == 2 ? core.QualityClass[j] : core.LayerClass[j];
      const TRect bar{x - size / 2, std::min(y1, y2), x - size / 2 + size, std::max(y1, y2)};
      bars.push_back({bar, LayerColour(cls), static_cast<std::int32_t>(k + 1), i + 1});
      if (hitTest && mouseX >= bar.Left && mouseX <= bar.Right && mouseY >= bar.Top && mouseY <= bar.Bottom) {
        hitCore = static_cast<std::int32_t>(k + 1);
        hitLayer = i + 1;
      }
    }
  }
  for (const TBar& b : bars) {
    if (b.Rect.Right < 0 || b.Rect.Left >= image.Width()) continue;
    canvas.Brush.Style =
        b.Core == hitCore && b.Layer == hitLayer ? TBrushStyle::DiagCross : TBrushStyle::Solid;
    canvas.Brush.Color = b.Colour;
    canvas.Pen.Color = Settings.ShowBorder != 0 ? clBlack : b.Colour;
    canvas.Pen.Width = 1;
    canvas.Rectangle(b.Rect.Left, b.Rect.Top, b.Rect.Right, std::max(b.Rect.Bottom, b.Rect.Top + 1));
  }
  canvas.Pen.Width = 1;
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.Brush.Color = clWhite;
}
