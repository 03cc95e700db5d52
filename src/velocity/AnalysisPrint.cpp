/*
 * Lays out a print page and draws picks on it. ComputePrintLayout adds up bands and images in
 * centimetres, tests the total against the printable area, and only then converts to printer
 * pixels, so an aborted layout carries its message but no usable rectangles or borders. Its result
 * depends on the input alone, whereas PrintTravelTimePicks reads the global plot, pick and font
 * settings and takes its rectangle and scales from the caller.
 */
#include "velocity/AnalysisPrint.h"

#include "datafile/UnitFactors.h"
#include "graphics/PickDrawing.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounded halves away from 0 as always, held to +-kFarPixel: a border or a
// negative axis length of 1e11 cm typed in the print set-up gives pixels
// the layout's rectangles can add up.
int Pixels(double cm, double perCm) {
  const double p = std::round(cm * perCm);
  // NaN is the one value unequal to itself; it becomes 0 here because clamp would let it through
  // to an undefined cast to int.
  return p == p ? static_cast<int>(std::clamp<double>(p, -platform::kFarPixel, platform::kFarPixel)) : 0;
}

} // namespace

TAnalysisPrintLayout ComputePrintLayout(const TAnalysisPrintInput& in) {
  TAnalysisPrintLayout L;
  const double px = in.PixelsPerCmX, py = in.PixelsPerCmY;
  const double hText = in.TextHeight, hNumber = in.NumberHeight;
  // The left band holds a title and three digits' height of numbers; the
  // axis band above a title and two.
  L.Q = px > 0 ? static_cast<float>(2 * hText / px + 3 * hNumber / px) : 0;
  L.S = py > 0 ? static_cast<float>(2 * hText / py + 2 * hNumber / py) : 0;
  L.R = in.DepthAxis ? L.Q : 0;
  // With an axis length of 10, a scale of 0.33, Q = 1.7 and no depth axis this gives 3.3 + 1.7 +
  // 10 + 1.7 = 16.7 cm; the spectrum adds another 11.7.
  L.W = in.CmpDisplayScale * in.XAxisLength + L.Q + in.XAxisLength + L.Q + L.R;
  if (in.Analysis) L.W += in.XAxisLength + L.Q + L.R;
  L.H = in.YAxisLength + L.S;
  if (in.Comment) {
    L.C = py > 0 ? static_cast<float>(3.2 * hText / py) : 1;
    if (in.SecondCommentLine) L.C = py > 0 ? std::round(L.C * 1.5f) : L.C * 2;
    L.H += L.C;
  }
  if (in.Frame) {
    // W and H were summed from the bands above, so widening Q, R and S now does not enter the
    // totals a second time; the totals get their own allowance.
    L.H += 0.2f, L.Q += 0.1f, L.R += 0.1f, L.W += 0.4f, L.S += 0.1f;
  }
  if (L.H > in.PrintableHeightCm) {
    L.Aborted = true;
    L.Error = "print size in y-direction too big - abort";
    return L;
  }
  if (L.W > in.PrintableWidthCm) {
    L.Aborted = true;
    L.Error = "print size in x-direction too big - abort";
    return L;
  }
  L.LeftBorder = in.LeftBorder, L.UpperBorder = in.UpperBorder;
  L.FrameWidth = Pixels(L.W, px), L.FrameHeight = Pixels(L.H, py);
  // Borders count from the edge of the sheet, pixel positions from the printable area, hence the
  // subtracted offset.
  L.FrameX = std::max(0, Pixels(L.LeftBorder, px) - in.OffsetX);
  L.FrameY = Pixels(L.UpperBorder, py) - in.OffsetY;
  if (in.AutomaticCenter && px > 0 && py > 0) {
    // Half the free paper on each side, never outside the printable area.
    const double left = (in.PhysicalWidth - L.FrameWidth) / px / 2;
    const double upper = (in.PhysicalHeight - L.FrameHeight) / py / 2;
    L.FrameX = std::max(0, Pixels(left, px) - in.OffsetX);
    L.FrameY = std::max(0, Pixels(upper, py) - in.OffsetY);
    // The rectangles below start from the borders, so these are recomputed from the clamped frame
    // position; otherwise images and frame would drift apart.
    L.LeftBorder = static_cast<float>((in.OffsetX + L.FrameX) / px);
    L.UpperBorder = static_cast<float>((in.OffsetY + L.FrameY) / py);
  }

  const int x0 = std::max(0, Pixels(L.LeftBorder, px) - in.OffsetX);
  const int y0 = std::max(0, Pixels(L.UpperBorder, py) - in.OffsetY);
  const int yb = y0 + Pixels(L.H, py);
  if (in.ShowAxis) {
    L.TopMargin = Pixels(L.S, py);
    L.LeftMargin = Pixels(L.Q, px);
    if (in.DepthAxis && (in.EnsembleLoaded || !in.Rotated)) L.RightMargin = L.LeftMargin;
  }
  L.ModelDataWidth = Pixels(in.XAxisLength * in.CmpDisplayScale, px);
  L.ModelDataHeight = Pixels(in.YAxisLength, py);
  L.DataWidth = Pixels(in.XAxisLength, px);
  L.DataHeight = Pixels(in.YAxisLength, py);
  // The model rectangle includes its own axis bands, left and top, while Data and Analysis start
  // inside theirs. All three end at yb, which covers the full height H.
  L.Model = {x0, y0, x0 + Pixels(in.CmpDisplayScale * in.XAxisLength, px) + L.LeftMargin, yb};
  const int dataLeft = L.Model.Right + L.LeftMargin;
  L.Data = {dataLeft, y0 + L.TopMargin, dataLeft + L.DataWidth, yb};
  if (in.Analysis) {
    const int left = L.Data.Right + L.RightMargin + L.LeftMargin;
    L.Analysis = {left, y0 + L.TopMargin, left + L.DataWidth, yb};
  }
  return L;
}

int PrintTravelTimePicks(TCanvas& c, const TotalLineGraphRecord& picks, std::int32_t count, const TPrintRect& rect,
                         const TPrintedImageScales& sc, double shotPosition) {
  // Written as negated comparisons so that NaN is refused along with zero and negative scales.
  if (!(sc.XPerPixel > 0) || !(sc.YPerPixel > 0)) return 0;
  c.Font = Settings.SymbolFont;
  const int h = std::max(1, c.TextHeight("x") / 6);
  const bool bold = Settings.SymbolFont.Style == platform::fsBold;
  // A thin pen draws the cross arms one pixel longer, so both look alike.
  const int extension = bold ? 0 : 1;
  c.Pen = TPen{static_cast<TColor>(PickDrawing.PickColorPanel), bold ? 2 : 1, TPenStyle::Solid, TPenMode::Copy};
  c.Brush.Style = PickDrawing.PickCodeTransparent ? TBrushStyle::Clear : TBrushStyle::Solid;
  double reduction = 0;
  if (PlotSettings.UseReductionVelocity) {
    float factor = 1, perBase = 1;
    std::string unit;
    GetVelocityUnitFactor(factor, perBase, unit, true);
    reduction = static_cast<double>(Settings.PlotVelocity) * factor;
  }
  const bool rotated = PlotSettings.Rotate90Degree;
  const std::int32_t n = UsablePickCount(picks, count);
  int drawn = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    const TPickRecord& p = PickAt(picks, i);
    double t = p.Time;
    // With reduction 2, a pick 20 distance units from the shot on either side moves up by 10 time
    // units.
    if (reduction != 0) t -= std::fabs(p.Distance - shotPosition) / reduction;
    const double along = (p.Distance - sc.DistanceStart) / sc.XPerPixel;
    // The flip applies only to the unrotated plot. For times 0 to 100 at 0.5 per pixel, t = 30
    // lies 60 pixels down, or 140 when flipped.
    const double down =
        PlotSettings.FlipYAxis && !rotated ? (sc.TimeEnd - t) / sc.YPerPixel : (t - sc.TimeStart) / sc.YPerPixel;
    // Drops NaN and far-off picks before lround and the addition of the rectangle's edge could
    // overflow an int.
    if (!(std::fabs(along) < 1e6) || !(std::fabs(down) < 1e6)) continue;
    const int x = rect.Left + static_cast<int>(std::lround(rotated ? down : along));
    const int y = rect.Top + static_cast<int>(std::lround(rotated ? along : down));
    // Only the centre is tested, so the arms of a pick near the edge may reach beyond rect by
    // about h.
    if (x < rect.Left || x > rect.Right || y < rect.Top || y > rect.Bottom) continue;
    if (Settings.PickUseCode && PickDrawing.UseLayerShowColors) c.Pen.Color = LayerShowColorOfCode(p.Code);
    if (Settings.Dialog.PickSymbols != 0) {
      c.MoveTo(x - h, y);
      c.LineTo(x + h, y);
    } else {
      c.MoveTo(x - h, y - h);
      c.LineTo(x + h + extension, y + h + extension);
      c.MoveTo(x - h, y + h);
      c.LineTo(x + h + extension, y - h - extension);
    }
    ++drawn;
  }
  c.Brush.Style = TBrushStyle::Solid;
  c.Pen = TPen{};
  return drawn;
}
