/*
 * Maps picks to pixels and back and paints the travel-time picture. ReplotTravelTimes stores
 * margins and scales in the shared plot state, calls DrawTravelTimes and copies the result into
 * the work bitmap. The pixel functions and the mouse read-outs depend on that state, so the scales
 * must be set before they are used. DrawTravelTimes paints picks first, then whitens the left and
 * top margins over them and adds the axes. It also writes state back: the reduction velocity, the
 * last shot number plotted and the combine read-outs.
 */
#include "refraction/TravelTimePlotting.h"

#include "datafile/UnitFactors.h"
#include "graphics/PlotAxes.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "refraction/TravelTimeEditing.h"

#include <algorithm>
#include <cmath>

namespace {

TTravelTimeAnalysisState& A() { return TravelTimeAnalysis; }
TTravelTimePlot& P() { return TravelTimeAnalysis.Plot; }

constexpr TColor clFuchsia = 0xFF00FF;

// Half is the reach from the centre in pixels and Width the pen width. Extension lengthens the
// right and lower ends; DrawTravelTimes sets it to 1 for the thin pen and 0 for the bold one.
struct TSymbol {
  int Half = 1;
  int Extension = 1;
  int Width = 1;
};

// With Half 2 and Extension 1 at (10,10) the first diagonal goes from (8,8) to the end point
// (13,13). The star adds an upright and a level stroke of the same reach.
void Cross(TCanvas& c, int x, int y, const TSymbol& s, bool star) {
  const int h = s.Half, e = s.Extension;
  c.MoveTo(x - h, y - h);
  c.LineTo(x + h + e, y + h + e);
  c.MoveTo(x - h, y + h);
  c.LineTo(x + h + e, y - h - e);
  if (star) {
    c.MoveTo(x, y - h);
    c.LineTo(x, y + h + e);
    c.MoveTo(x - h, y);
    c.LineTo(x + h + e, y);
  }
}

void Square(TCanvas& c, int x, int y, const TSymbol& s) {
  // A clear brush keeps the picks under the square visible.
  c.Brush.Style = TBrushStyle::Clear;
  c.Rectangle(x - s.Half, y - s.Half, x + s.Half + s.Extension, y + s.Half + s.Extension);
}

// Tests the centre only, edges included. A symbol near the edge can still reach into a margin,
// which DrawTravelTimes whitens afterwards on the left and at the top.
bool Inside(int x, int y, int imageWidth, int imageHeight) {
  const auto& p = P();
  return x >= p.AxisMarginLeft && x <= imageWidth - p.RightMargin && y >= p.AxisMarginTop &&
         y <= imageHeight - p.AxisMarginBottom;
}

// The working picks are hidden only if all four hold: the Combine tool, a combined set with picks,
// manual combining, and the original not asked for.
bool WorkingPicksShown() {
  const auto& a = A();
  return !(a.Options.Tool == TTravelTimeTool::Combine && a.TravelTimePickCount > 0 && a.Options.ManualCombine &&
           !a.Options.ShowOriginal);
}

// The number of shot n at the pick nearest its shot among picks [from, to].
void DrawShotNumberLabel(TCanvas& c, const TotalLineGraphRecord& set, std::int32_t from, std::int32_t to,
                         std::int32_t n) {
  double best = 1e10;
  std::int32_t at = to;
  for (std::int32_t i = from; i <= to; ++i) {
    const double s = std::fabs(PickSide(PickAt(set, i)));
    // With <= the later of two equally near picks wins.
    if (s <= best) {
      best = s;
      at = i;
    }
  }
  // Picks count from 1, so an empty range ending at 0 has nothing to label.
  if (at < 1) return;
  const TPickRecord& p = PickAt(set, at);
  c.Brush.Style = TBrushStyle::Clear;
  c.TextOut(TravelTimePixelX(ReceiverDistance(p)), TravelTimePixelY(ShownTime(p)), std::to_string(n));
}

// A user's title replaces everything, unit included; otherwise the unit comes from the set's own
// header, not from the settings.
std::string AxisTitleX(const TotalLineGraphRecord& set) {
  if (Header.UserXAxisName) return PlotSettings.UserXAxisText;
  const bool foot = PickSetDistanceDimension(set.LineGraphHeader) == "FOOT";
  const std::string word = Settings.AxisLanguage == 1 ? "Entfernung" : "distance";
  return word + (foot ? " [ft]" : " [m]");
}

std::string AxisTitleT(const TotalLineGraphRecord& set) {
  const std::string word = Settings.AxisLanguage == 1 ? "Zeit [" : "time [";
  std::string title = word + PickSetTimeDimension(set.LineGraphHeader) + "]";
  if (PlotSettings.UseReductionVelocity) AppendReductionVelocityText(title);
  return title;
}

void DrawCombinedCurves(TCanvas& c, const TSymbol& base, int imageWidth, int imageHeight) {
  auto& a = A();
  const TotalLineGraphRecord& set = a.TravelTimePicks;
  const std::int32_t n = UsablePickCount(set, a.TravelTimePickCount);
  std::int32_t firstF = 0, lastF = 0, firstR = 0, lastR = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(set, i);
    const double s = PickSide(p);
    // A pick at its shot (s == 0) has no side, so its shot number decides the branch. If it
    // matches both shot numbers, the forward branch takes it below.
    const bool forward = s > 0 || (s == 0 && p.ShotNo == a.ForwardShotNumber);
    const bool reverse = s < 0 || (s == 0 && p.ShotNo == a.ReverseShotNumber);
    TSymbol sym = base;
    c.Pen.Color = forward || !reverse ? clBlack : clFuchsia;
    // The picks of the two chosen shots get the thicker outline.
    if ((s >= 0 && p.ShotNo == a.ForwardShotNumber && forward) || (reverse && p.ShotNo == a.ReverseShotNumber))
      sym.Width = 2;
    c.Pen.Width = sym.Width;
    const int x = TravelTimePixelX(ReceiverDistance(p)), y = TravelTimePixelY(ShownTime(p));
    if (Inside(x, y, imageWidth, imageHeight)) Square(c, x, y, sym);
    if (forward) {
      if (firstF == 0) firstF = i;
      lastF = i;
    } else if (reverse) {
      if (firstR == 0) firstR = i;
      lastR = i;
    }
  }
  // The read-outs compare the two branches, so both need at least one pick.
  if (!a.ShowCombineInfo || firstF == 0 || firstR == 0) return;
  // Taken by index, not by a search for the largest time: the forward far end is the last forward
  // pick, the reverse far end the first reverse one. The set must therefore be ordered along the
  // line. Maxima of 80 and 76.5 show a difference of 3.5.
  const float maxF = static_cast<float>(PickAt(set, lastF).Time), maxR = static_cast<float>(PickAt(set, firstR).Time);
  const std::string lines[5] = {
      "max. forward traveltime: " + platform::FloatToText(maxF),
      "max. reverse traveltime: " + platform::FloatToText(maxR),
      "difference: " + platform::FloatToText(std::fabs(maxF - maxR)),
      "forward intercepttime: " + platform::FloatToText(static_cast<float>(PickAt(set, firstF).Time)),
      "reverse intercepttime: " + platform::FloatToText(static_cast<float>(PickAt(set, lastR).Time))};
  c.Brush.Style = TBrushStyle::Clear;
  c.Font.Color = clBlack;
  const int h = c.TextHeight("H");
  for (int k = 1; k <= 5; ++k) {
    // k starts at 1, which leaves one text line free below the top margin: margin 20 and height 12
    // put the first text at 32.
    c.TextOut(P().AxisMarginLeft, P().AxisMarginTop + k * h, lines[k - 1]);
    a.CombineReadouts[static_cast<std::size_t>(k - 1)] = lines[k - 1];
  }
}

} // namespace

// Entries count from 1 and the table from 0. Clamping before the subtraction keeps the index in
// range, so entry 0 shows the colour of entry 1.
TColor TravelTimeLayerColor(std::int32_t entry) {
  entry = std::clamp(entry, 1, kLayerCodeCount);
  return LayerCodeTable.LayerShowColors[static_cast<std::size_t>(entry - 1)];
}

std::int32_t TravelTimePixelX(float distance) {
  const auto& p = P();
  // Without a scale the margin is returned, which avoids a division by zero.
  if (p.DistancePerPixel == 0) return p.AxisMarginLeft;
  // With XMin 0, 0.5 per pixel and a left margin of 40, distance 100 is 200 pixels into the plot,
  // so x = 240.
  const std::int64_t x = platform::RoundPlus((distance - p.XMin) / p.DistancePerPixel, p.AxisMarginLeft);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, -32000, 32000));
}

std::int32_t TravelTimePixelY(float shownTime) {
  const auto& p = P();
  if (p.TimePerPixel == 0) return p.AxisMarginTop;
  // Clamped to the drawable range before the margin is added: a time far
  // off the plot would overflow the sum.
  std::int64_t y = std::clamp<std::int64_t>(platform::Round((shownTime - p.TMin) / p.TimePerPixel), -64000, 64000);
  // Flipped, time grows upwards from the plot's lower edge. With TMin 0, 0.25 per pixel and height
  // 400, time 25 is 100 pixels in and becomes 300; the margin is added after the flip.
  if (PlotSettings.FlipYAxis) y = p.PlotHeight - y;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(y + p.AxisMarginTop, -32000, 32000));
}

// Inverse of TravelTimePixelX apart from its rounding and clamping; positions in the margin give
// values outside the range.
float TravelTimeDistanceAt(int x) {
  const auto& p = P();
  return static_cast<float>(x - p.AxisMarginLeft) * p.DistancePerPixel + p.XMin;
}

// Flipped, the time is counted down from TMax: with TMax 100, 0.25 per pixel and no top margin, y
// = 300 gives 100 - 75 = 25, matching TravelTimePixelY.
float TravelTimeTimeAt(int y) {
  const auto& p = P();
  if (PlotSettings.FlipYAxis) return p.TMax - static_cast<float>(y - p.AxisMarginTop) * p.TimePerPixel;
  return static_cast<float>(y - p.AxisMarginTop) * p.TimePerPixel + p.TMin;
}

void ReplotTravelTimes(TImage& image, TBitmap& work) {
  auto& p = P();
  p.AxisMarginLeft = p.RightMargin = p.AxisMarginTop = p.AxisMarginBottom = 0;
  // Margins come first because the plot size, and from it the scales, is what they leave of the
  // image. The distance axis takes the top, or the bottom when flipped.
  if (PlotSettings.ShowAxis) {
    p.AxisMarginLeft = PlotSettings.AxisLabelWidth;
    (PlotSettings.FlipYAxis ? p.AxisMarginBottom : p.AxisMarginTop) = PlotSettings.AxisLabelHeight;
  }
  const int width = image.Width() - p.RightMargin - p.AxisMarginLeft;
  const int height = image.Height() - p.AxisMarginTop - p.AxisMarginBottom;
  if (width <= 0 || height <= 0) return;
  p.PlotWidth = width;
  p.PlotHeight = height;
  // Needed before DrawTravelTimes, whose pixel mapping reads them. An empty range gives scale 0,
  // and then neither picks nor axes are drawn.
  p.DistancePerPixel = (p.XMax - p.XMin) / static_cast<float>(width);
  p.TimePerPixel = (p.TMax - p.TMin) / static_cast<float>(height);
  image.Picture().SetSize(image.Width(), image.Height());
  TCanvas& c = image.Canvas();
  c.Brush.Style = TBrushStyle::Solid;
  c.Brush.Color = clWhite;
  c.FillRect(TRect{0, 0, image.Width(), image.Height()});
  c.Pen = TPen{};
  // Height goes before width here; both are int, so a swap would compile unnoticed.
  DrawTravelTimes(c, WorkingSet(), WorkingCount(), image.Height(), image.Width());
  work.SetSize(image.Width(), image.Height());
  work.Canvas().CopyRect(TRect{0, 0, image.Width(), image.Height()}, c, TRect{0, 0, image.Width(), image.Height()});
  if (image.OnRepaint) image.OnRepaint();
}

// DrawTravelTimes calls this before it maps any pick, so a changed plot velocity or unit counts
// from the next drawing. Factor 0.001 and plot velocity 2000 store 2.
void UpdateTravelTimeReductionVelocity() {
  float factor = 1, perBase = 1;
  std::string unit = Settings.VelocityDimension;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  P().ReductionVelocity = factor * Settings.PlotVelocity;
}

void DrawTravelTimes(TCanvas& c, TotalLineGraphRecord& set, std::int32_t count, int imageHeight, int imageWidth) {
  auto& a = A();
  auto& p = P();
  const auto& o = a.Options;
  const auto& g = a.Gesture;
  count = UsablePickCount(set, count);
  const bool shown = WorkingPicksShown();
  const std::string titleX = AxisTitleX(set), titleT = AxisTitleT(set);
  // Emptied on every pass, so the texts of an earlier combination do not remain when
  // DrawCombinedCurves is skipped or returns early.
  a.CombineReadouts = {};
  if (p.DistancePerPixel > 0 && p.TimePerPixel > 0) {
    c.Pen.Color = static_cast<TColor>(set.LineGraphHeader.PickColor) & 0xFFFFFF;
    c.Font = Settings.SymbolFont;
    TSymbol sym;
    // The symbol follows the font size: text height 14 gives a reach of 2, and small fonts still
    // get 1.
    sym.Half = std::max(1, c.TextHeight("x") / 6);
    const bool bold = Settings.SymbolFont.Style == platform::fsBold;
    sym.Width = bold ? 2 : 1;
    sym.Extension = bold ? 0 : 1;
    UpdateTravelTimeReductionVelocity();
    // With these tools lines join neighbouring picks of the same code, so the polyline of the
    // whole shot is left out.
    const bool toolJoins = o.Tool == TTravelTimeTool::Assign || o.Tool == TTravelTimeTool::Combine;
    std::vector<TPoint> line;
    std::int32_t lastShot = -1, lastCode = 0, shotStart = 1;
    TPoint lastPixel{};
    // Draws the collected polyline if lines are wanted, but empties it in any case; otherwise the
    // next shot would be joined to this one.
    const auto flushLine = [&](std::int32_t shot) {
      if (!line.empty() && o.ShowLines && !toolJoins && shown) {
        // The remainder keeps the entry within 1..100: shot 99 takes entry 100 and shot 100 starts
        // again at 1.
        c.Pen.Color = o.Colored ? TravelTimeLayerColor(shot % 100 + 1) : clBlack;
        c.Pen.Width = shot == o.HighlightedShot && o.HighlightedShot > 0 ? 2 : 1;
        c.Polyline(line);
      }
      line.clear();
    };
    // Between 1 and 65000 points per polyline. Picks beyond the limit still get their cross.
    const std::size_t lineLimit =
        static_cast<std::size_t>(std::min<std::int32_t>(std::max(1, PlotSettings.MaxWiggleSamples), 65000));
    for (std::int32_t i = 1; i <= count; ++i) {
      const TPickRecord& q = PickAt(set, i);
      // A new shot number closes the shot before it, so the picks of a shot must be adjacent in
      // the set; a scattered shot would get several labels and lines.
      if (i > 1 && q.ShotNo != lastShot) {
        DrawShotNumberLabel(c, set, shotStart, i - 1, lastShot);
        flushLine(lastShot);
        shotStart = i;
      }
      const int x = TravelTimePixelX(ReceiverDistance(q)), y = TravelTimePixelY(ShownTime(q));
      const bool visible = Inside(x, y, imageWidth, imageHeight) && shown;
      // The sign of a code is ignored for colour, star and joining.
      const std::int32_t code = std::abs(q.Code);
      if (visible && o.ShowPoints) {
        TColor colour = o.Colored ? TravelTimeLayerColor(q.ShotNo % 100 + 1)
                                  : (code == 0 || code > 100 ? clBlack : TravelTimeLayerColor(code));
        // While picks are being moved, the first one of the range is marked, and the last one only
        // during the drag.
        const bool moveMark = o.Tool == TTravelTimeTool::Change && o.SetRemoveItem == 0 && g.MoveRangeChosen &&
                              (i == g.MoveFirstIndex || (g.MouseDragging && i == g.MoveLastIndex));
        if (moveMark) colour = clRed;
        c.Pen.Color = colour;
        c.Pen.Width = q.ShotNo == o.HighlightedShot && o.HighlightedShot > 0 ? 2 : sym.Width;
        // A star instead of a plain cross marks the current layer under the joining tools, or a
        // pick being moved.
        Cross(c, x, y, sym, (code == a.LayerNumber && toolJoins) || moveMark);
        if (toolJoins && i > 1 && q.ShotNo == lastShot && code == lastCode) {
          c.MoveTo(lastPixel.x, lastPixel.y);
          c.LineTo(x, y);
        }
      }
      // A pick outside the plot is left out, so its visible neighbours are joined directly.
      if (visible && line.size() < lineLimit) line.push_back(TPoint{x, y});
      // Kept up to date for hidden picks too, as the shot change and the code joins depend on the
      // direct predecessor.
      lastShot = q.ShotNo;
      lastCode = code;
      lastPixel = TPoint{x, y};
    }
    if (count > 0) {
      // The last shot has no successor to close it in the loop, so its label and line are drawn
      // here.
      DrawShotNumberLabel(c, set, shotStart, count, lastShot);
      a.LastPlottedShotNumber = lastShot;
      flushLine(lastShot);
    }
    if (o.SecondTravelTimes) {
      const TotalLineGraphRecord& second = a.TravelTimeSets[3];
      const std::int32_t n = UsablePickCount(second, a.TravelTimeSetCounts[3]);
      c.Pen.Color = clRed;
      c.Pen.Width = sym.Width;
      for (std::int32_t i = 1; i <= n; ++i) {
        const int x = TravelTimePixelX(ReceiverDistance(PickAt(second, i)));
        const int y = TravelTimePixelY(ShownTime(PickAt(second, i)));
        if (Inside(x, y, imageWidth, imageHeight)) Square(c, x, y, sym);
      }
    }
    // Comes after the other picks so that the combined squares lie on top.
    if (o.CombineChecked) DrawCombinedCurves(c, sym, imageWidth, imageHeight);
  }
  c.Pen = TPen{};
  c.Brush.Style = TBrushStyle::Solid;
  c.Brush.Color = clWhite;
  // Whitens the left and top margins after the picks, removing what symbols and labels left there,
  // before the axes are written on them.
  c.FillRect(TRect{0, 0, p.AxisMarginLeft, p.PlotHeight + p.AxisMarginTop});
  c.FillRect(TRect{0, 0, p.PlotWidth + p.AxisMarginLeft, p.AxisMarginTop});
  c.Brush.Style = TBrushStyle::Clear;
  if (PlotSettings.ShowAxis && p.DistancePerPixel > 0 && p.TimePerPixel > 0) {
    c.Font = Settings.NumberFont;
    // The bands beside the axes: the time-axis band is as high as the
    // distance axis's margin (top or, flipped, bottom).
    int hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth;
    float increment = 0;
    const bool flip = PlotSettings.FlipYAxis;
    // Flipped, the distance axis lies 5 pixels below the plot; otherwise it lies AxisSpace above
    // it.
    const int y0 = flip ? p.AxisMarginTop + p.PlotHeight + 5 : p.AxisMarginTop - PlotSettings.AxisSpace;
    DrawPlotAxes(p.AxisMarginLeft, y0, p.PlotWidth, p.PlotHeight, false, hBand, vBand, c, titleX,
                 PlotSettings.ShowGrid, true, 1, true, flip ? 1 : -1, increment, p.DistancePerPixel, p.XMax,
                 p.XMin);
    // Increment and bands are set again so that the time axis does not depend on what the first
    // call left in them.
    increment = 0;
    hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth;
    DrawPlotAxes(p.AxisMarginLeft - PlotSettings.AxisSpace, p.AxisMarginTop, p.PlotWidth, p.PlotHeight, false,
                 hBand, vBand, c, titleT, PlotSettings.ShowGrid, true, flip ? -1 : 1, false, 1, increment,
                 p.TimePerPixel, p.TMax, p.TMin);
  }
  c.Pen = TPen{};
}

// Fewer decimals for larger magnitudes: 1500 gets one, 12.5 three, 2 five. The limits themselves
// fall to the finer side, so 1000 still gets three and 10 five.
std::string TravelTimeReadoutText(float value) {
  const float m = std::fabs(value);
  return platform::FormatFixed(value, 7, m > 1000 ? 1 : m > 10 ? 3 : 5);
}

void ShowTravelTimeMousePosition(int x, int y, float& time, float& distance) {
  auto& a = A();
  distance = TravelTimeDistanceAt(x);
  time = TravelTimeTimeAt(y);
  a.Readouts[0] = "d: " + TravelTimeReadoutText(distance);
  a.Readouts[1] = "t: " + TravelTimeReadoutText(time);
  if (a.Options.ShowShotNumber) {
    std::int32_t index = 0;
    FindNearestTravelTime(distance, time, false, true, false, index, WorkingSet(), WorkingCount());
    // Index 0 means that no pick was found; the third read-out then keeps its text.
    if (index > 0) a.Readouts[2] = "no. " + std::to_string(PickAt(WorkingSet(), index).ShotNo);
  }
}

void TravelTimePrintAxisLengths() {
  auto& s = PrintSettings;
  const auto& p = TravelTimeAnalysis.Plot;
  const float u = GetDistanceUnitsPerMeter();
  // A range of 200 m at scale 1000 with u = 1 gives 0.2 * 100 = 20 cm. Without a positive scale or
  // unit factor the length stays as it was, which also rules out a division by zero.
  if (s.PrintXScaleOutput && s.PrintXScale > 0 && u > 0) s.PrintXAxisLength = (p.XMax - p.XMin) / s.PrintXScale * (100 / u);
  if (s.PrintYScaleOutput && s.PrintYScale > 0 && u > 0) s.PrintYAxisLength = (p.TMax - p.TMin) / s.PrintYScale * (100 / u);
}
