/*
 * Turns the global core table into coloured vertical bars, then paints them one by one.
 * CoreLayerBars sums layer thicknesses into depths, converts these to two-way times and writes
 * filled-in velocities, mean velocities and bottom times back into the table as it goes.
 * DrawCoreLayerBar looks up the core's name again through the 1-based index stored in the bar, so
 * the table must not be reordered or shortened between the two calls.
 */
#include "graphics/CoreBars.h"

#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/CoreTable.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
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

// Classes below 1 take the first colour and those above 100 count as 100. The modulo then wraps
// within the list, which must not be empty: with 20 colours, class 25 gives index 24 % 20 = 4.
TColor LayerColour(std::int32_t c) {
  const auto& colors = LayerCodeTable.LayerShowColors;
  return colors[static_cast<std::size_t>(std::clamp(c, 1, 100) - 1) % colors.size()];
}

double Position(const TCoreRecord& core) {
  // Traces count from 1, so trace 11 with increment 0.5 and start 2 lies at 10 * 0.5 + 2 = 7.
  if (Settings.Dialog.CoreUseXYTraceHeaderCoordinates && core.CoreNearestTrace > 0)
    return (core.CoreNearestTrace - 1) * static_cast<double>(Header.TraceIncrement) +
           ProfileRange.ProfileStart;
  return core.CorePosition;
}

// Mean velocity down to the bottom of layer i (time-weighted over the
// layers above) into the table, and that bottom's two-way time.
double MeanVelocityAndBottomTime(TCoreRecord& core, std::size_t i, double depth, float factor) {
  // The sums restart at the top layer on every call, so layers 0 to i must already have their
  // velocities.
  double t = 0, dt = 0, v = 0, s = 0;
  for (std::size_t j = 0; j <= i; ++j)
    AccumulateVelocity(t, dt, v, core.LayerVelocity[j], core.LayerThickness[j], s, 1);
  core.LayerMeanVelocity[i] = static_cast<float>(v);
  const double divisor = v * factor;
  // Down and back up doubles the path: depth 2 at a scaled velocity of 0.1 gives 40. A velocity of
  // zero gives time 0 instead of a division by zero.
  const double bottom = divisor > 0 ? 2 * depth / divisor : 0;
  core.LayerBottomTime[i] = static_cast<float>(bottom);
  return bottom;
}

// The shift that hangs a core from its own elevation when the depth axis is
// shown: against the reference level on an elevation axis, else the stored
// elevation itself; in time by the plot velocity.
double ElevationShift(const TCoreRecord& core, bool timeAxis, float factor) {
  if (!PlotSettings.ShowDepthAxis || core.CoreElevation == 0) return 0;
  const double e = PlotSettings.ElevationAxis && PlotSettings.ElevationAxisEnabled
                       ? ElevationReferenceValue() - core.CoreElevation
                       : core.CoreElevation;
  if (!timeAxis) return e;
  const double v = static_cast<double>(Settings.PlotVelocity) * factor;
  return v > 0 ? 2 * e / v : 0;
}

TColor QualityColour(std::int32_t quality) {
  if (quality == 2) return clYellow;
  if (quality == 3) return clRed;
  return clWhite;
}

} // namespace

std::vector<TCoreLayerBar> CoreLayerBars(bool timeAxis) {
  std::vector<TCoreLayerBar> bars;
  const float factor = VelocityFactor();
  const double vr = static_cast<double>(Settings.PlotVelocity) * factor;
  for (std::size_t k = 0; k < CoreTables.CoreTable.size(); ++k) {
    TCoreRecord& core = CoreTables.CoreTable[k];
    if (core.CoreLayerCount <= 0) continue;
    const double position = Position(core);
    const double shift = ElevationShift(core, timeAxis, factor);
    // Each layer starts where the previous one ended, so only the first top needs the shift.
    double depth = 0, top = shift;
    for (std::int32_t i = 0; i < core.CoreLayerCount && i < kMaxCoreLayers; ++i) {
      const auto j = static_cast<std::size_t>(i);
      depth += core.LayerThickness[j];
      // Must come before the mean velocity below, which reads this layer too. The filled-in value
      // stays in the table, so later calls keep it once it is non-zero.
      if (core.LayerVelocity[j] == 0) core.LayerVelocity[j] = PlotOptionsGlobals.AdaptationVelocity;
      const double time = MeanVelocityAndBottomTime(core, j, depth, factor);
      double bottom = timeAxis ? time : depth;
      if (PlotSettings.UseReductionVelocity && vr != 0)
        bottom -= std::fabs(position - Header.ShotPosition) / vr;
      bottom += shift;
      // Setting 2 colours the bar itself by quality; setting 1 keeps the layer colour and adds the
      // separate box when drawing.
      const std::int32_t cls = Settings.Dialog.CoreQuality == 2 ? core.QualityClass[j] : core.LayerClass[j];
      bars.push_back({position, top, bottom, LayerColour(cls), static_cast<std::int32_t>(k + 1), i + 1,
                      core.QualityClass[j]});
      top = bottom;
    }
  }
  return bars;
}

void DrawCoreLayerBar(TCanvas& canvas, const TRect& bar, const TRect& area, const TCoreLayerBar& b,
                      bool hit) {
  if (bar.Right < area.Left || bar.Left > area.Right) return;
  // Bars reaching into the margins are cut at the data area.
  const TRect r{std::max(bar.Left, area.Left), std::max(bar.Top, area.Top), std::min(bar.Right, area.Right),
                std::min(bar.Bottom, area.Bottom)};
  // A bar wholly above or below the area comes out of the cut with its ends reversed.
  if (r.Bottom < r.Top) return;
  canvas.Brush.Style = hit ? TBrushStyle::DiagCross : TBrushStyle::Solid;
  canvas.Brush.Color = b.Colour;
  canvas.Pen.Color = Settings.ShowBorder != 0 ? clBlack : b.Colour;
  canvas.Pen.Width = 1;
  canvas.Rectangle(r.Left, r.Top, r.Right, std::max(r.Bottom, r.Top + 1));
  if (Settings.Dialog.CoreQuality == 1) {
    // Taken from the uncut bar, so the box keeps its full width when the bar is cut.
    const int width = bar.Right - bar.Left;
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Brush.Color = QualityColour(b.Quality);
    canvas.Pen.Color = Settings.ShowBorder != 0 ? clBlack : canvas.Brush.Color;
    canvas.Rectangle(r.Right, r.Top, r.Right + width, std::max(r.Bottom, r.Top + 1));
  }
  const std::string& name = CoreTables.CoreTable[static_cast<std::size_t>(b.Core - 1)].CoreName;
  // The first four characters are left off the label, so shorter names get none.
  if (b.Layer == 1 && Settings.ShowLabel != 0 && name.size() > 4) {
    const std::string label = name.substr(4);
    // The font is set before TextWidth measures the label for centring.
    canvas.Font = Settings.NumberFont;
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.TextOut((r.Left + r.Right - canvas.TextWidth(label)) / 2, r.Top, label);
  }
}
