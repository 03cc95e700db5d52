/*
 * Fits straight lines to two travel-time series segment by segment, draws them and turns their
 * slopes into layer velocities. Points lie in LinearRegression and count from 1, while the
 * segments lie in the shared edit-value table as pairs of entries, so other use of that table
 * would destroy them. The points have to be set before the segments, because boundaries are
 * clamped to the point count and fitted at once. A drag picks a boundary, moves it to the nearest
 * allowed point and refits, after which drawing, read-out and transfer all use the stored fits.
 */
#include "windows/modelling/LinearRegressionSegments.h"

#include "base/NumberText.h"
#include "graphics/Canvas.h"
#include "graphics/PlotAxes.h"
#include "model/EditValues.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "modelling/ModelRecord.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"
#include "processing/RegressionFits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

TLinearRegressionData& R() { return LinearRegression; }
TEditValueTable& T() { return EditValueTable; }

// Entry k (1-based) of the segment table.
std::int32_t& Boundary(std::int32_t k) { return T().EditValueTraceNumbers[static_cast<std::size_t>(k - 1)]; }
// Segment s owns entries 2s - 1 and 2s. Boundary holds its first and last point there, while Fit1
// (first series) and Fit2 (second series) hold the time b at XMin in the odd entry and the
// velocity m in the even one.
float& Fit1(std::int32_t k) { return T().EditValueTimes[static_cast<std::size_t>(k - 1)]; }
float& Fit2(std::int32_t k) { return T().EditValuePositions[static_cast<std::size_t>(k - 1)]; }

// Holds the count within the table and rounds it down to whole pairs, so a count of 7 gives 6
// entries and three segments.
std::int32_t Entries() { return std::clamp(T().EditValueCount, 0, kEditValueCapacity) / 2 * 2; }

// The limit is applied while the value is still a double, since converting one beyond the int
// range is undefined.
int Clamp16(double v) { return static_cast<int>(std::clamp(v, -32000.0, 32000.0)); }

} // namespace

void SetLinearRegressionPoints(const std::vector<float>& distances, const std::vector<float>& times1,
                               const std::vector<float>& times2, float xmin) {
  // Surplus values of the longer lists are dropped, so one index is valid in all three series.
  const std::size_t n = std::min({distances.size(), times1.size(), times2.size()});
  auto& r = R();
  // Element 0 is a filler that makes point i sit at index i.
  r.Distances.assign(1, 0.0f), r.Times1.assign(1, 0.0f), r.Times2.assign(1, 0.0f);
  r.Distances.insert(r.Distances.end(), distances.begin(), distances.begin() + static_cast<std::ptrdiff_t>(n));
  r.Times1.insert(r.Times1.end(), times1.begin(), times1.begin() + static_cast<std::ptrdiff_t>(n));
  r.Times2.insert(r.Times2.end(), times2.begin(), times2.begin() + static_cast<std::ptrdiff_t>(n));
  r.XMin = xmin;
  r.Dragging = false, r.SelectedBoundary = 0;
}

// Neighbouring segments share their boundary point: boundaries 1, 20, 50 become the entries 1, 20,
// 20, 50. Fewer than two boundaries leave the table empty.
void SetRegressionSegments(const std::vector<std::int32_t>& boundaries) {
  ClearEditValueTable();
  const std::int32_t n = R().PointCount();
  std::int32_t k = 0;
  for (std::size_t i = 1; i < boundaries.size() && k + 2 <= kEditValueCapacity; ++i) {
    // The inner max keeps the upper limit at 1 when there are no points, as clamp needs limits in
    // order. The refit then skips such a segment because its last point exceeds the count.
    const std::int32_t first = std::clamp(boundaries[i - 1], 1, std::max(1, n));
    const std::int32_t last = std::clamp(boundaries[i], 1, std::max(1, n));
    Boundary(++k) = first;
    Boundary(++k) = last;
  }
  T().EditValueCount = k;
  RefitRegressionSegments();
}

std::int32_t RegressionSegmentCount() { return Entries() / 2; }

void RefitRegressionSegments() {
  const auto& r = R();
  const std::int32_t n = r.PointCount();
  for (std::int32_t i = 1; i <= RegressionSegmentCount(); ++i) {
    const std::int32_t first = Boundary(2 * i - 1), last = Boundary(2 * i);
    float m = 0, corr = 0, b = 0;
    // Zeros stay in place for a segment outside the data; they mean "no fit", so no line is drawn
    // and the mean velocity is 0.
    Fit1(2 * i - 1) = Fit1(2 * i) = Fit2(2 * i - 1) = Fit2(2 * i) = 0;
    if (first < 1 || last > n) continue;
    RegressionFit(r.Distances.data(), r.Times1.data(), first, m, corr, b, last, r.XMin);
    Fit1(2 * i - 1) = b, Fit1(2 * i) = m;
    RegressionFit(r.Distances.data(), r.Times2.data(), first, m, corr, b, last, r.XMin);
    Fit2(2 * i - 1) = b, Fit2(2 * i) = m;
  }
}

// Times grow downwards, with TMin at the top edge of the plot.
int TRegressionPlot::PixelX(float x) const { return Clamp16(Left + (x - XMin) * static_cast<double>(XScale)); }
int TRegressionPlot::PixelY(float t) const { return Clamp16(Top + (t - TMin) * static_cast<double>(TScale)); }

// Takes the ranges over both series so that they share one time axis. Without points, or with a
// range or plot size that is not positive, the scales keep their initial values, and callers have
// to ask Scaled() before dividing by them.
TRegressionPlot RegressionPlotFor(int imageWidth, int imageHeight) {
  TRegressionPlot p;
  // Margins are taken off at the left and top only; the plot runs to the right and bottom edges of
  // the image.
  p.Width = imageWidth - p.Left, p.Height = imageHeight - p.Top;
  const auto& r = R();
  const std::int32_t n = r.PointCount();
  if (n < 1) return p;
  p.XMin = p.XMax = r.Distances[1];
  p.TMin = p.TMax = r.Times1[1];
  for (std::int32_t i = 1; i <= n; ++i) {
    p.XMin = std::min(p.XMin, r.Distances[static_cast<std::size_t>(i)]);
    p.XMax = std::max(p.XMax, r.Distances[static_cast<std::size_t>(i)]);
    for (float t : {r.Times1[static_cast<std::size_t>(i)], r.Times2[static_cast<std::size_t>(i)]})
      p.TMin = std::min(p.TMin, t), p.TMax = std::max(p.TMax, t);
  }
  if (p.XMax > p.XMin && p.TMax > p.TMin && p.Width > 0 && p.Height > 0) {
    p.XScale = static_cast<float>(p.Width) / (p.XMax - p.XMin);
    p.TScale = static_cast<float>(p.Height) / (p.TMax - p.TMin);
  }
  return p;
}

// From wave code 10 on times are in ms, so a slope of 1.5 m/ms becomes 1500 m/s. Below that, m/ns
// stays as it is.
float RegressionVelocityScale(std::int32_t waveCode) { return waveCode < 10 ? 1.0f : 1000.0f; }

// Returns an entry number, or 0 if no entry points to valid data. An inner boundary appears twice
// at the same pixel, and the side of the mouse settles the tie: with entries 1, 20, 20, 50 a
// position just left of point 20 gives entry 2, the end of segment 1, while one on it or to its
// right gives entry 3, the start of segment 2.
std::int32_t FindNearestSegmentBoundary(const TRegressionPlot& plot, int x) {
  const std::int32_t n = R().PointCount();
  std::int32_t best = 0;
  int bestDistance = 0;
  for (std::int32_t k = 1; k <= Entries(); ++k) {
    const std::int32_t point = Boundary(k);
    if (point < 1 || point > n) continue;
    const int column = plot.PixelX(R().Distances[static_cast<std::size_t>(point)]);
    const int d = std::abs(column - x);
    const bool wanted = x < column ? k % 2 == 0 : k % 2 == 1;
    if (best == 0 || d < bestDistance || (d == bestDistance && wanted)) best = k, bestDistance = d;
  }
  return best;
}

void StartRegressionDrag(const TRegressionPlot& plot, int x) {
  auto& r = R();
  r.Dragging = false;
  // Fewer than two segments have no inner boundary to move.
  if (!plot.Scaled() || Entries() < 3) return;
  r.SelectedBoundary = FindNearestSegmentBoundary(plot, x);
  r.Dragging = r.SelectedBoundary > 0;
}

// Returns true only if a boundary changed and the lines were fitted again, which is the caller's
// signal to redraw.
bool DragRegressionBoundary(const TRegressionPlot& plot, int x) {
  auto& r = R();
  const std::int32_t count = Entries(), k = r.SelectedBoundary, n = r.PointCount();
  if (!r.Dragging || !plot.Scaled() || count < 2 || k < 1 || k > count) return false;
  // The very first and the very last boundary are the ends of the data.
  if (k == 1 || k == count) return false;
  std::int32_t nearest = 0;
  int bestDistance = 0;
  // The search compares pixels, not distances, and of several points in the same column the lowest
  // index wins.
  for (std::int32_t i = 1; i <= n; ++i) {
    const int d = std::abs(plot.PixelX(r.Distances[static_cast<std::size_t>(i)]) - x);
    if (nearest == 0 || d < bestDistance) nearest = i, bestDistance = d;
  }
  // Each segment keeps two points, so the boundaries never pass each other.
  std::int32_t low = 1, high = n;
  // Both entries of a shared boundary lead to the same limits: with 1, 20, 20, 50 either entry 2
  // or entry 3 may move from point 2 to point 49.
  if (k % 2 == 0) {
    low = Boundary(k - 1) + 1;
    if (k + 2 <= count) high = Boundary(k + 2) - 1;
  } else {
    high = Boundary(k + 1) - 1;
    if (k - 2 >= 1) low = Boundary(k - 2) + 1;
  }
  // Segments too short to leave room end here, for clamp must not be given crossed limits.
  if (low > high) return false;
  nearest = std::clamp(nearest, low, high);
  if (nearest == Boundary(k)) return false;
  Boundary(k) = nearest;
  // The twin entry follows, entry 3 after entry 2 or entry 2 after entry 3, so the segments stay
  // joined without a gap.
  if (k % 2 == 0 && k + 1 <= count) Boundary(k + 1) = nearest;
  if (k % 2 == 1 && k > 2) Boundary(k - 1) = nearest;
  RefitRegressionSegments();
  return true;
}

// Averages the two series by magnitude, since times that fall with distance give a negative slope:
// 0.10 and -0.12 at scale 1 give 0.11. A number outside the segments gives 0.
float SegmentMeanVelocity(std::int32_t s, float scale) {
  if (s < 1 || s > RegressionSegmentCount()) return 0;
  return (std::fabs(Fit1(2 * s)) + std::fabs(Fit2(2 * s))) / 2 * scale;
}

// Point j of the regression goes to point j of the layer, cut to the range 1 to kLayerPoints. A
// shared boundary point is written twice and keeps the later segment's velocity. With fewer than
// two segments nothing is written and the result is false.
bool TakeOverRegressionVelocities(TModelLayerRecord& layer, float scale) {
  if (Entries() <= 2) return false;
  for (std::int32_t s = 1; s <= RegressionSegmentCount(); ++s) {
    const float v = SegmentMeanVelocity(s, scale);
    const std::int32_t first = std::max(1, Boundary(2 * s - 1)), last = std::min(kLayerPoints, Boundary(2 * s));
    for (std::int32_t j = first; j <= last; ++j) Pt(layer, j).Par[0] = v;
  }
  return true;
}

// Inverts PixelX and PixelY to get the position under the mouse. An unscaled plot returns no
// lines, as the division would have no valid scale.
std::vector<std::string> RegressionReadout(const TRegressionPlot& plot, int x, int y, const std::string& timeUnit,
                                           bool withVelocity, float scale) {
  if (!plot.Scaled()) return {};
  const float distance = plot.XMin + static_cast<float>(x - plot.Left) / plot.XScale;
  const float time = plot.TMin + static_cast<float>(y - plot.Top) / plot.TScale;
  const float ad = std::fabs(distance), at = std::fabs(time);
  // Larger values get fewer decimals: a distance of 250 shows 2, one of 12 shows 3 and one of 5
  // shows 5. Times skip the middle step, so 250 shows 3.
  const int dd = ad > 1000 ? 1 : ad > 100 ? 2 : ad > 10 ? 3 : 5;
  const int td = at > 1000 ? 1 : at > 10 ? 3 : 5;
  std::vector<std::string> lines{"x: " + platform::FormatFixed(distance, 15, dd) + "[m]",
                                 "y: " + platform::FormatFixed(time, 15, td) + "[" + timeUnit + "]", "m: "};
  const std::int32_t k = FindNearestSegmentBoundary(plot, x);
  // Halving turns the entry into its segment: entries 1 and 2 give segment 1, entries 3 and 4 give
  // segment 2.
  if (withVelocity && k > 0) lines[2] += platform::FormatGeneral(SegmentMeanVelocity((k + 1) / 2, scale), 7);
  return lines;
}

// Clears the image before testing the scale, so a plot without usable data comes out empty instead
// of keeping the last picture.
void DrawLinearRegression(TCanvas& c, const TRegressionPlot& plot, bool withAxes, const std::string& timeUnit,
                          float scale) {
  c.Font = Settings.NumberFont;
  c.Pen = TPen{};
  c.Brush = TBrush{};
  c.FillRect(TRect{0, 0, c.Width(), c.Height()});
  if (!plot.Scaled()) return;
  const auto& r = R();
  if (withAxes) {
    c.Brush.Style = TBrushStyle::Clear;
    int hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth;
    // A tenth of the range is passed as the axis step, so distances from 0 to 50 give steps of 5.
    // The reciprocal scale passed with it is the distance per pixel.
    float increment = (plot.XMax - plot.XMin) / 10;
    DrawPlotAxes(plot.Left, plot.Top - PlotSettings.AxisSpace, plot.Width, plot.Height, false, hBand, vBand, c,
                 "distance", false, true, 1, true, -1, increment, 1 / plot.XScale, plot.XMax, plot.XMin);
    hBand = PlotSettings.AxisLabelHeight, vBand = PlotSettings.AxisLabelWidth;
    increment = (plot.TMax - plot.TMin) / 10;
    DrawPlotAxes(plot.Left - PlotSettings.AxisSpace, plot.Top, plot.Width, plot.Height, false, hBand, vBand, c,
                 "time [" + timeUnit + "]", false, true, 1, false, 1, increment, 1 / plot.TScale, plot.TMax,
                 plot.TMin);
  }
  c.Brush.Style = TBrushStyle::Clear;
  const int starW = c.TextWidth("*"), starH = c.TextHeight("*");
  const int circW = c.TextWidth("o"), circH = c.TextHeight("o");
  for (std::int32_t i = 1; i <= r.PointCount(); ++i) {
    const auto at = static_cast<std::size_t>(i);
    const int px = plot.PixelX(r.Distances[at]);
    // Text is placed by its top left corner, so half the size of the character is taken off to
    // centre it on the point.
    c.TextOut(px - starW / 2, plot.PixelY(r.Times1[at]) - starH / 2, "*");
    c.TextOut(px - circW / 2, plot.PixelY(r.Times2[at]) - circH / 2, "o");
  }
  // One line per series and segment, in the layer-show colour of the
  // segment, its velocity written at its middle.
  const auto line = [&](std::int32_t segment, float m, float b) {
    // A slope of 0 marks a segment without a fit and would also divide by zero below.
    if (m == 0) return;
    const std::int32_t first = Boundary(2 * segment - 1), last = Boundary(2 * segment);
    if (first < 1 || last > r.PointCount()) return;
    const float x1 = r.Distances[static_cast<std::size_t>(first)], x2 = r.Distances[static_cast<std::size_t>(last)];
    // The slope is distance per time, so time comes from dividing by it: with b = 10, XMin = 0 and
    // m = 0.1, distance 5 lies at time 60.
    const int px1 = plot.PixelX(x1), py1 = plot.PixelY(b + (x1 - r.XMin) / m);
    const int px2 = plot.PixelX(x2), py2 = plot.PixelY(b + (x2 - r.XMin) / m);
    c.Pen = TPen{};
    // Colours repeat after ten segments; segment 10 uses entry 0 and segment 11 uses entry 1.
    c.Pen.Color = LayerCodeTable.LayerShowColors[static_cast<std::size_t>(segment % 10)];
    c.MoveTo(px1, py1);
    c.LineTo(px2, py2);
    std::string text;
    // The label gives this one series' velocity with its sign, whereas the read-out and the layer
    // get the mean of both magnitudes.
    FormatFloatByMagnitude(text, m * scale);
    c.TextOut((px1 + px2) / 2, (py1 + py2) / 2, text);
  };
  for (std::int32_t s = 1; s <= RegressionSegmentCount(); ++s) {
    line(s, Fit1(2 * s), Fit1(2 * s - 1));
    line(s, Fit2(2 * s), Fit2(2 * s - 1));
  }
  c.Pen = TPen{};
}
