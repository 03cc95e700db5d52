/*
 * Turns stored interpretation records into printer pixels on the panel of one line: picks, core
 * layer bars, adaptation shapes and trace markers. Picks and shapes share one conversion from
 * distance and time to a point, while bars and markers work out their own positions; all of them
 * pass through the same clamp. The panel brings ranges and scales, but axis flips, rotation, fonts
 * and units come from globals. The marker drawing therefore reads the line's header before it
 * works out any range, and the shapes swap the header's units for a while and put them back.
 */
#include "graphics/printing/PrintedOverlays.h"

#include "datafile/File64.h"
#include "datafile/FileNameRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "datafile/UnitFactors.h"
#include "graphics/AdaptationShapes.h"
#include "graphics/CoreBars.h"
#include "graphics/PickDrawing.h"
#include "graphics/TraceMarkers.h"
#include "graphics/TracePass.h"
#include "interpretation/PickReading.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "graphics/printing/PrinterMetrics.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Round32;

// A pixel offset from an edge, clamped: a tiny scale or a value far off the
// printed range stays far outside instead of overflowing.
int PixelAt(int edge, double offset) {
  // The clamp must come before the rounding, since a double this far off would not fit an int.
  return Round32(std::clamp(static_cast<double>(edge) + offset, -1.0e9, 1.0e9));
}

// Velocity of the reduction and of two-way time into depth (0: none).
double PlotVelocityInHeaderUnits() {
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // Only factor is used; perBase and unit are there because the call needs somewhere to put them.
  return static_cast<double>(Settings.PlotVelocity) * factor;
}

// The pixel of a (distance, time) point on the panel.
TPoint PanelPoint(double distance, double t, const TPrintPanel& panel) {
  const TRect& r = panel.Rect;
  const double along = (distance - panel.XStart) / panel.XPerPixel;
  // Rotated, time runs from the left edge and distance down from the top, and the y flip has no
  // effect.
  if (PlotSettings.Rotate90Degree)
    return {PixelAt(r.Left, (t - panel.YMin) / panel.YPerPixel), PixelAt(r.Top, along)};
  // Flipped, YMax lies on the top edge. With YMin 0, YMax 100 and 0.5 per pixel, time 30 lies 60
  // pixels below the top, or 140 when flipped.
  const int y = PlotSettings.FlipYAxis ? PixelAt(r.Top, (panel.YMax - t) / panel.YPerPixel)
                                       : PixelAt(r.Top, (t - panel.YMin) / panel.YPerPixel);
  return {PixelAt(r.Left, along), y};
}

TPoint PickPlace(const TPickRecord& p, const TPrintPanel& panel, double reduction) {
  double t = p.Time;
  // Reduction takes off the travel time from the shot: time 30, distance 50, shot at 10 and
  // velocity 4 give 30 - 40 / 4 = 20. A velocity of 0 leaves the time as it is instead of dividing
  // by it.
  if (PlotSettings.UseReductionVelocity && reduction != 0) t -= std::fabs(p.Distance - p.ShotX) / reduction;
  return PanelPoint(p.Distance, t, panel);
}

bool Inside(const TRect& r, TPoint p) {
  return p.x >= r.Left && p.x <= r.Right && p.y >= r.Top && p.y <= r.Bottom;
}

void Symbol(TCanvas& c, TPoint p, int half, bool bold) {
  // With the thin pen the strokes of the cross run one pixel further at their end: half 4 goes
  // from -4 to +5, in bold to +4.
  const int e = bold ? 0 : 1;
  if (Settings.Dialog.PickSymbols == 0) {
    c.MoveTo(p.x - half, p.y - half);
    c.LineTo(p.x + half + e, p.y + half + e);
    c.MoveTo(p.x - half, p.y + half);
    c.LineTo(p.x + half + e, p.y - half - e);
  } else if (PlotSettings.Rotate90Degree) {
    // The plain symbol is a short bar at right angles to the time axis, so it stands upright when
    // the page is rotated.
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
  // The time is two-way, hence the half: dt 20 at velocity 0.1 gives a depth of 1.
  const double dt = std::fabs(b.Time - a.Time), dz = dt * 0.5 * velocity,
               dx = std::fabs(b.Distance - a.Distance);
  c.Font = Settings.NumberFont;
  const int h = c.TextHeight("H");
  // rows is the height above the pick in text heights, so the depth, time and distance texts stack
  // upwards without overlapping, each centred on the pick.
  auto at = [&](double v, double rows) {
    const std::string s = platform::FormatFixed(v, PickDrawing.PointNumber, PickDrawing.DecimalPointNumber);
    c.TextOut(p.x - c.TextWidth(s) / 2, p.y - static_cast<int>(platform::Round(rows * h)), s);
  };
  at(dt, 2.5);
  at(dz, 1.5);
  if (Settings.Dialog.UsePickDiffDistance) at(dx, 3.5);
  // PrintPicks sets the symbol font just once, before its loop; without this the codes of later
  // picks would be printed in the number font.
  c.Font = Settings.SymbolFont;
}

} // namespace

void PrintPicks(TCanvas& printer, std::int32_t count, const TotalLineGraphRecord& set,
                const TPrintPanel& panel) {
  // The caller's count may exceed what the set holds; the clamp keeps the 1-based PickAt calls
  // within it.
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
    // Without layer colours the panel colour set before the loop holds for every pick.
    if (Settings.PickUseCode && Settings.PickUseLayerShowColors) colour = LayerShowColorOfCode(p.Code);
    if (c.Pen.Color != colour) c.Pen.Color = colour;
    // A pick outside the panel loses its code and its difference texts along with its symbol.
    if (!Inside(panel.Rect, at)) continue;
    Symbol(c, at, half, bold);
    if (PickDrawing.ShowPickCode) {
      // Set for each code, because the font put back by Differences brings its own colour.
      c.Font.Color = colour;
      c.TextOut(at.x + half + 2, at.y - static_cast<int>(platform::Round(0.5 * c.TextHeight("H"))),
                std::to_string(p.Code));
    }
    // Pairs are picks 1 and 2, 3 and 4, and so on. The second carries the texts, even when the
    // first lies outside the panel.
    if (PickDrawing.DifferencePick && i > 1 && i % 2 == 0)
      Differences(c, PickAt(set, i - 1), p, at, velocity);
  }
  c.Brush = {clWhite, TBrushStyle::Solid};
  c.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
}

bool PrintLinePickFile(TCanvas& printer, int line, const TPrintPanel& panel) {
  if (!PrintedOverlayHooks.LinePickFile) return false;
  const std::string file = PrintedOverlayHooks.LinePickFile(line);
  if (file.empty()) return false;
  // A file that is named but does not exist still means "sec.files" is on, so the answer is true
  // with nothing printed; a read error below ends the same way.
  if (!FileExistsByReset(file)) return true;
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  bool error = false;
  ReadPickFile(count, set, error, file, true, false, false, kPickKindBinary, false);
  if (!error) PrintPicks(printer, count, set, panel);
  return true;
}

namespace {

// The bar of a core layer on the panel, or none where a value lies more
// than 100000 pixels off.
std::optional<TRect> CoreBarRect(const TCoreLayerBar& b, const TPrintPanel& p, float yFactor, int size) {
  const double c = PlotSettings.FlipXAxis ? (p.XEnd - b.X) / p.XPerPixel : (b.X - p.XStart) / p.XPerPixel;
  // yFactor takes the panel's time range into the units of the bars: 0 to 100 at 0.05 per time
  // unit becomes 0 to 5 in depth.
  const double y0 = static_cast<double>(yFactor) * p.YMin, y1 = static_cast<double>(yFactor) * p.YMax;
  const double top = PlotSettings.FlipYAxis ? (y1 - b.Top) / p.YPerPixel : (b.Top - y0) / p.YPerPixel;
  const double bottom =
      PlotSettings.FlipYAxis ? (y1 - b.Bottom) / p.YPerPixel : (b.Bottom - y0) / p.YPerPixel;
  // Negated so that a NaN position, which fails every comparison, gives no bar either.
  if (!(std::fabs(c) <= 100000 && std::fabs(top) <= 100000 && std::fabs(bottom) <= 100000))
    return std::nullopt;
  const int left = PixelAt(p.Rect.Left, c) - size / 2;
  const int t = PixelAt(p.Rect.Top, top), u = PixelAt(p.Rect.Top, bottom);
  // Flipping the y axis swaps the two ends, so they are sorted to keep Top above Bottom. The right
  // edge is taken from left, so the width is exactly size even when size is odd.
  return TRect{left, std::min(t, u), left + size, std::max(t, u)};
}

} // namespace

void PrintCores(TCanvas& printer, const TPrintPanel& panel, bool timeAxis, float yFactor) {
  if (PlotSettings.Rotate90Degree || !(panel.XPerPixel > 0) || !(panel.YPerPixel > 0)) return;
  // Without the hook both stay 0, which stands for no hit, and no bar is marked.
  std::int32_t hitCore = 0, hitLayer = 0;
  if (PrintedOverlayHooks.HitCoreLayer) PrintedOverlayHooks.HitCoreLayer(hitCore, hitLayer);
  const int size = std::max(1, Settings.CoreBarSize);
  for (const TCoreLayerBar& b : CoreLayerBars(timeAxis)) {
    const auto bar = CoreBarRect(b, panel, yFactor, size);
    if (bar) DrawCoreLayerBar(printer, *bar, panel.Rect, b, b.Core == hitCore && b.Layer == hitLayer);
  }
  printer.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
  printer.Brush = {clWhite, TBrushStyle::Solid};
}

namespace {

// An item is shaped in the units of the window it was fitted in (its
// velocity is in that window's unit); the printed line's header has its
// own units back afterwards.
struct TWindowUnits {
  TWindowUnits() : Time(Header.TimeDimension), Distance(Header.DistanceDimension) {}
  // Restoring in the destructor covers every way out of the scope.
  ~TWindowUnits() { Header.TimeDimension = Time, Header.DistanceDimension = Distance; }
  // A copy would write the units back a second time when it ended, so copying is ruled out.
  TWindowUnits(const TWindowUnits&) = delete;
  TWindowUnits& operator=(const TWindowUnits&) = delete;
  void Take(int window) const {
    const auto w = static_cast<std::size_t>(window);
    const auto& d = DisplayWindows;
    // An empty window unit falls back to the saved one and not to the current one, which may still
    // be that of the item before.
    Header.TimeDimension = d.WindowTimeDimension[w].empty() ? Time : d.WindowTimeDimension[w];
    Header.DistanceDimension = d.WindowDistanceDimension[w].empty() ? Distance : d.WindowDistanceDimension[w];
  }
  std::string Time, Distance;
};

} // namespace

void PrintAdaptationItems(TCanvas& printer, int line, const TPrintPanel& panel) {
  if (panel.XPerPixel == 0 || panel.YPerPixel == 0) return;
  if (line == 2 &&
      !(PrintedOverlayHooks.AdaptationOnSecondLine && PrintedOverlayHooks.AdaptationOnSecondLine()))
    return;
  const auto& items = VelocityFunctions.AdaptationItems;
  const int width = 2 * std::max(1, PrinterMetrics.PrinterPenWidthFactor);
  const TWindowUnits units;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const TAdaptationItemRecord& item = items[k];
    // Every window number other than 2 counts as window 1, so a line other than 1 or 2 gets no
    // items.
    const int window = item.WindowNumber == 2 ? 2 : 1;
    if (window != line) continue;
    // Must come before the shape is worked out, as that relies on the header's units.
    units.Take(window);
    const TAdaptationShape shape = AdaptationItemShape(item);
    std::vector<TPoint> pixels;
    for (const auto& [distance, time] : AdaptationShapePoints(shape)) {
      const TPoint p = PanelPoint(distance, time, panel);
      // Points outside are dropped and their neighbours joined directly; the line is not cut at
      // the panel's edge.
      if (Inside(panel.Rect, p)) pixels.push_back(p);
    }
    if (pixels.size() < 2) continue;
    printer.Pen = AdaptationShapePen(shape.Kind, static_cast<std::int32_t>(k + 1), width);
    printer.Polyline(pixels);
  }
  printer.Pen = {clBlack, 1, TPenStyle::Solid, TPenMode::Copy};
}

namespace {

double TraceX(std::int64_t t) {
  // This distance belongs to the trace read last, so the trace's record must be read before the
  // call.
  if (PlotSettings.UseTraceHeaderDistances) return TraceIo.TraceHeader().Distance;
  // Trace 1 lies at the profile start: with start 10 and increment 0.5, trace 5 is at 12.
  return static_cast<double>(t - 1) * Header.TraceIncrement + ProfileRange.ProfileStart;
}

} // namespace

bool PrintProfileMarkers(TCanvas& printer, int line, const TPrintPanel& panel) {
  if (!PlotSettings.ShowMarker) return true;
  // Has to come first: the increments, start time and trace count used below are those of this
  // line's file.
  ReadHeaderOfDataFileKeepDisplay(line);
  if (!(Header.TraceIncrement != 0) || !(Header.TimeIncrement != 0) || panel.XPerPixel == 0) return true;
  const double start = ProfileRange.ProfileStart;
  // Kept as doubles, since a tiny increment can give a number beyond any integer type.
  const double first = std::trunc((panel.XStart - start) / Header.TraceIncrement);
  const double last = std::trunc((panel.XEnd - start) / Header.TraceIncrement);
  const double s0 = std::trunc((panel.YMin - Header.StartTime) / Header.TimeIncrement) + 1;
  const double s1 = std::trunc((panel.YMax - Header.StartTime) / Header.TimeIncrement) + 1;
  if (last - first + 1 < 1 || s1 - s0 + 1 < 1) {
    platform::ShowError("plot range <= 0");
    return false;
  }
  platform::TBinaryFile file(Header.DataFileNames[static_cast<std::size_t>(line)]);
  // A file that can't be opened only costs the markers; the result stays true.
  if (!file.OpenRead(TraceRecordLength())) {
    file.IOResult();
    return true;
  }
  printer.Font = Settings.NumberFont;
  const int r = printer.TextWidth("H") / 2;
  // Clamped before the conversion: a spacing near zero puts the range far off.
  const auto trace = [](double t) { return static_cast<std::int64_t>(std::clamp(t, -1.0e15, 1.0e15)); };
  // first counts from 0 and traces from 1, which leaves a spare trace at either end. For 10 to 20
  // with increment 0.5 and start 0, traces 20 to 42 are read, and the test of x keeps 21 to 41.
  const std::int64_t from = std::max<std::int64_t>(1, trace(first));
  const std::int64_t to = std::min<std::int64_t>(Header.TraceCount, trace(last) + 2);
  // Trace from has from - 1 records before it; at trace 1 the file already stands in the right
  // place.
  if (from > 1) Seek64(file, from - 1);
  for (std::int64_t t = from; t <= to; ++t) {
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
    // A short read means the file holds fewer traces than its header says; the markers drawn so
    // far stay.
    if (TraceIo.TraceReadShort) break;
    const double x = TraceX(t);
    if (x < panel.XStart || x > panel.XEnd || !TraceCarriesMarker()) continue;
    const double along =
        PlotSettings.FlipXAxis ? (panel.XEnd - x) / panel.XPerPixel : (x - panel.XStart) / panel.XPerPixel;
    DrawTraceMarkerAtColumn(printer, PixelAt(panel.Rect.Left, along), panel.Rect.Top, r, panel.HeightPx);
  }
  file.Close();
  file.IOResult();
  return true;
}
