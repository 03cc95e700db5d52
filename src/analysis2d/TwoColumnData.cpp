/*
 * Turns a text table of positions and values into a pixel curve and draws it over box 1 or into a
 * separate strip; sampled traces take a second, independent path. For the table,
 * DrawTwoColumnDataOfPrimary picks the target image, PlotTwoColumnDataIntoImage reads the file
 * again at each draw, and ComputeTwoColumnCurve fixes the scales and pixels that both the axes and
 * the polyline use. File name, manual range and orientation come from the shared TwoColumnData
 * settings, so these must be set before drawing.
 */
#include "analysis2d/TwoColumnData.h"

#include "analysis2d/DataAnalysisState.h"
#include "graphics/PlotAxes.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The numbers of one line up to the first word that is not one.
std::vector<double> LineNumbers(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be consumed, so "3 4.5 7m 8" yields 3 and 4.5 only; infinities and NaN
    // also end the line, which keeps them out of the scales.
    if (end == word.c_str() || *end != '\0' || !std::isfinite(v)) break;
    numbers.push_back(v);
  }
  return numbers;
}

// ReadTwoColumnPoints delivers at most 64999 points, so this cap only takes effect for longer
// vectors from another source.
constexpr std::size_t kMaxKeptPoints = 65000;

} // namespace

bool ReadTwoColumnPoints(const std::string& fileName, bool useColumns, int xColumn, int yColumn,
                         std::vector<TTwoColumnPoint>& points) {
  points.clear();
  std::ifstream in(fileName);
  if (fileName.empty() || !in) return false;
  // Columns are 1-based; raising 0 or a negative number to 1 keeps the unsigned index from
  // wrapping around.
  const std::size_t xIndex = useColumns ? static_cast<std::size_t>(std::max(xColumn, 1)) - 1 : 0;
  const std::size_t yIndex = useColumns ? static_cast<std::size_t>(std::max(yColumn, 1)) - 1 : 1;
  std::string line;
  // The limit counts lines read, not points kept, so skipped header or short lines use it up too.
  for (int n = 0; n < kTwoColumnMaxLines && std::getline(in, line); ++n) {
    const std::vector<double> numbers = LineNumbers(line);
    // The larger index decides: columns 2 and 5 need at least five leading numbers, and a word of
    // text in column 3 hides column 5.
    if (numbers.size() <= std::max(xIndex, yIndex)) continue;
    points.push_back({numbers[xIndex], numbers[yIndex]});
  }
  return true;
}

void ReadTwoColumnDataFile(float& minValue, float& maxValue, bool& failed, bool useColumn, int column) {
  failed = false;
  std::vector<TTwoColumnPoint> points;
  if (!ReadTwoColumnPoints(TwoColumnData.TwoColumnDataFileName, useColumn, 1, column, points)) {
    platform::ShowError("error during assignment of file " + TwoColumnData.TwoColumnDataFileName);
    failed = true;
    return;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto v = static_cast<float>(points[i].Value);
    // The first point replaces the caller's range instead of widening it, so old limits do not
    // leak in.
    minValue = i == 0 ? v : std::min(minValue, v);
    maxValue = i == 0 ? v : std::max(maxValue, v);
  }
}

TTwoColumnCurve ComputeTwoColumnCurve(const std::vector<TTwoColumnPoint>& points, const TTwoColumnFrame& f) {
  TTwoColumnCurve c;
  // The range covers all points, even those outside the displayed distance, so the value scale
  // stays the same when the section is scrolled.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto v = static_cast<float>(points[i].Value);
    c.MinValue = i == 0 ? v : std::min(c.MinValue, v);
    c.MaxValue = i == 0 ? v : std::max(c.MaxValue, v);
  }
  if (f.ManualRange) c.MinValue = f.RangeMin, c.MaxValue = f.RangeMax;
  // A strip 100 pixels high gives Top 4 and Height 92; an overlay in 400 pixels with a top margin
  // of 30 gives Top 34 and Height 362.
  c.Top = f.OwnPanel ? 4 : f.AxisMarginTop + 4;
  c.Height = f.OwnPanel ? f.ImageHeight - 2 * c.Top : f.ImageHeight - c.Top - 4;
  // Equal values or an inverted manual range give scale 0, which avoids the division and later
  // tells the drawing to leave out the axes.
  c.ValueScale = c.MaxValue > c.MinValue ? c.Height / static_cast<double>(c.MaxValue - c.MinValue) : 0.0;
  const double span = f.DistanceEnd - f.DistanceStart;
  c.PositionScale = span > 0 ? f.DrawWidth / span : 0.0;
  for (const TTwoColumnPoint& p : points) {
    if (c.Points.size() >= kMaxKeptPoints) break;
    const std::int32_t x =
        platform::Round32((p.Position - f.DistanceStart) * c.PositionScale) + f.AxisMarginLeft;
    std::int32_t y = platform::Round32((p.Value - c.MinValue) * c.ValueScale) + c.Top;
    // Mirrors within the frame. With Top 4, Height 92 and a range of 10 to 20, the value 12.5 lies
    // at 4 + 23 = 27 and moves to 100 - 27 = 73.
    if (f.Reverse) y = 2 * c.Top + c.Height - y;
    // Only the position is tested; with a manual range, y may lie outside the frame.
    if (x >= f.AxisMarginLeft && x <= f.AxisMarginLeft + f.DrawWidth) c.Points.push_back({x, y});
  }
  return c;
}

namespace {

void DrawValueAxes(TCanvas& canvas, const TTwoColumnCurve& c, const TTwoColumnFrame& f, bool reverse) {
  int hBand = 0, vBand = 0;
  float increment = 0;
  // Value units per pixel, the inverse of the curve's scale; the caller must have ruled out a
  // scale of 0.
  const float perPixel = static_cast<float>(1.0 / c.ValueScale);
  const bool grid = PlotSettings.ShowGrid && !PlotSettings.ShowDepthAxis;
  const int direction = reverse ? -1 : 1;
  DrawPlotAxes(f.AxisMarginLeft - 5, c.Top, f.DrawWidth, c.Height, false, hBand, vBand, canvas, "", grid,
               true, direction, false, 1, increment, perPixel, c.MaxValue, c.MinValue);
  if (PlotSettings.ShowDepthAxis)
    DrawPlotAxes(f.AxisMarginLeft + f.DrawWidth + 5, c.Top, f.DrawWidth, c.Height, false, hBand, vBand,
                 canvas, "", false, true, direction, false, -1, increment, perPixel, c.MaxValue, c.MinValue);
}

} // namespace

void PlotTwoColumnDataIntoImage(TImage& image, bool ownPanel, bool drawAxis, bool reverse, bool useColumns,
                                int xColumn, int yColumn) {
  if (PlotSettings.Rotate90Degree || PlotSettings.FlipYAxis) return;
  std::vector<TTwoColumnPoint> points;
  if (!ReadTwoColumnPoints(TwoColumnData.TwoColumnDataFileName, useColumns, xColumn, yColumn, points)) {
    platform::ShowError("error during assignment of file " + TwoColumnData.TwoColumnDataFileName);
    return;
  }
  const auto& d = DisplayWindows;
  TTwoColumnFrame f;
  f.ImageHeight = image.Height();
  // The width is taken from box 1 even when drawing into the strip, so equal distances share the
  // same x in both.
  f.DrawWidth = DataAnalysisBox(1).Image->Width() - d.AxisMarginLeft - d.AxisMarginRight;
  f.AxisMarginLeft = d.AxisMarginLeft;
  f.AxisMarginTop = d.AxisMarginTop;
  f.OwnPanel = ownPanel;
  f.Reverse = reverse;
  f.DistanceStart = d.WindowDistanceStart[1];
  f.DistanceEnd = d.WindowDistanceEnd[1];
  f.ManualRange = TwoColumnData.TwoColumnManualScaling;
  f.RangeMin = TwoColumnData.TwoColumnMinValue;
  f.RangeMax = TwoColumnData.TwoColumnMaxValue;
  const TTwoColumnCurve c = ComputeTwoColumnCurve(points, f);

  TCanvas& canvas = image.Canvas();
  const TPen pen = canvas.Pen;
  const TBrush brush = canvas.Brush;
  canvas.Pen = TPen{};
  canvas.Pen.Color = Settings.NumberFont.Color;
  canvas.Pen.Width = Settings.NumberFont.Style == platform::fsBold ? 2 : 1;
  canvas.Font = Settings.NumberFont;
  canvas.Brush = TBrush{clWhite, TBrushStyle::Solid};
  if (ownPanel && image.Width() > 0 && image.Height() > 0) {
    canvas.FillRect({0, 0, image.Width(), image.Height()});
    // The frame borrows the pen for its own colour; restoring it lets the axes and curve use the
    // number font's colour.
    const TPen curvePen = canvas.Pen;
    canvas.Pen.Color = PlotSettings.WiggleColor;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Rectangle(0, 0, image.Width(), image.Height());
    canvas.Brush.Style = TBrushStyle::Solid;
    canvas.Pen = curvePen;
  }
  if (drawAxis && c.ValueScale > 0) DrawValueAxes(canvas, c, f, reverse);
  if (c.Points.size() > 1) canvas.Polyline(c.Points);
  canvas.Pen = pen;
  canvas.Brush = brush;
  image.Repaint();
}

std::vector<TPoint> TraceCurvePoints(const std::vector<float>& values, double origin, double start,
                                     double end, double increment, bool horizontal, bool oneSided,
                                     float maxAbs, int width, int height, int marginTop) {
  std::vector<TPoint> points;
  if (!(end > start) || !(increment > 0)) return points;
  // m and n are 1-based sample numbers: origin 0, start 10, end 20 and increment 0.5 give 21 and
  // 41, hence 21 points. They may lie outside the stored values.
  const std::int64_t m = platform::Round((start - origin) / increment) + 1;
  const std::int64_t n = platform::Round((end - origin) / increment) + 1;
  if (m >= n) return points;
  const int across = horizontal ? height : width;
  const int along = horizontal ? width : height;
  // Leaves 5 pixels at each side: 110 across with maxAbs 2 gives scale 25, so the value 2 lies 50
  // from the centre, at 105.
  const double scale = maxAbs > 0 ? (across - 10) / (2.0 * maxAbs) : 0.0;
  // As k starts at 1, the first point lies one step past the margin and the last exactly at the
  // far edge.
  const double step = (along - marginTop) / static_cast<double>(n - m + 1);
  const auto count = static_cast<std::int64_t>(values.size());
  for (std::int64_t k = 1; k <= n - m + 1; ++k) {
    const std::int64_t i = m + k - 1;
    const std::int32_t a = platform::Round32(k * step) + marginTop;
    std::int32_t b = across / 2;
    if (i >= 1 && i <= count) {
      const std::int32_t v = platform::Round32(values[static_cast<std::size_t>(i - 1)] * scale);
      if (horizontal)
        b = oneSided ? height - v - 5 : height / 2 - v;
      else
        b = oneSided ? v + 5 : v + width / 2;
    }
    points.push_back(horizontal ? TPoint{a, b} : TPoint{b, a});
  }
  return points;
}

void PlotTraceIntoImage(const std::vector<float>& values, TImage& image, double origin, double start,
                        double end, double increment, bool horizontal, bool oneSided, bool computeMax,
                        float& maxAbs, const std::string& title, bool clearImage) {
  if (!(end > start) || !(increment > 0)) return;
  if (computeMax) {
    maxAbs = 0;
    for (float v : values)
      maxAbs = std::max(maxAbs, std::fabs(v));
    // One-sided curves have the full width for one sign, so halving doubles the scale. The caller
    // receives the halved value and can pass it back with computeMax off to keep the same scale.
    if (oneSided) maxAbs *= 0.5f;
  }
  const int marginTop = DisplayWindows.AxisMarginTop;
  const std::vector<TPoint> points =
      TraceCurvePoints(values, origin, start, end, increment, horizontal, oneSided, maxAbs, image.Width(),
                       image.Height(), marginTop);
  // Leaving before the fill keeps the previous picture, though maxAbs may already have changed.
  if (points.empty()) return;
  TCanvas& canvas = image.Canvas();
  canvas.Font = Settings.TextFont;
  canvas.Pen.Color = PlotSettings.WiggleFillColor;
  canvas.Pen.Style = TPenStyle::Solid;
  canvas.Brush.Color = clAqua;
  canvas.Brush.Style = TBrushStyle::Solid;
  // Without clearing, the new curve is drawn in red so it stands out from what the image already
  // holds.
  if (clearImage)
    canvas.FillRect({0, 0, image.Width(), image.Height()});
  else
    canvas.Pen.Color = clRed;
  if (marginTop > 0) {
    const std::string shown = title.substr(0, 20);
    if (horizontal)
      canvas.TextOut(marginTop / 2, 5, shown);
    else
      canvas.TextOut(5, marginTop / 2, shown);
  }
  canvas.Polyline(points);
  image.Repaint();
}

TImage& TwoColumnStripImage() {
  static TImage strip;
  return strip;
}

void DrawTwoColumnDataOfPrimary() {
  if (!TwoColumnData.Shown) return;
  // Without a hook the defaults apply, with MultiColumns off, so the first two numbers of each
  // line are used.
  const TTwoColumnColumns columns =
      TwoColumnDataHooks.Columns ? TwoColumnDataHooks.Columns() : TTwoColumnColumns{};
  const bool reverse = TwoColumnData.TwoColumnFlipYAxis;
  // The overlay does not clear box 1, so the profile must already be drawn there; a strip without
  // height is skipped.
  if (TwoColumnData.TwoColumnOverlay)
    PlotTwoColumnDataIntoImage(*DataAnalysisBox(1).Image, false, true, reverse, columns.MultiColumns,
                               columns.FirstColumn, columns.SecondColumn);
  else if (TwoColumnStripImage().Height() > 0)
    PlotTwoColumnDataIntoImage(TwoColumnStripImage(), true, true, reverse, columns.MultiColumns,
                               columns.FirstColumn, columns.SecondColumn);
}
