/*
 * Does the arithmetic behind the cut windows: how large their bitmap is, which row and column
 * counts are offered, and how a point passes between volume and cut axes. SizeCutImage reads and
 * writes the global PlotSettings and resizes the two images; the counting and mapping functions
 * work on their arguments alone. MapVolumeAxesToCutAxes and LiesInCut go together: the depth and
 * thickness from the first fit the arguments of the second.
 */
#include "volume3d/CutViewHelpers.h"

#include "graphics/Canvas.h"
#include "model/PlotSettings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr std::int64_t kMaxBitmapSide = 32767;

void RefuseSize(double maxScale) {
  platform::ShowError("image size too big - max XScale-value: " + platform::FormatGeneral(maxScale, 6));
}

} // namespace

namespace {

std::int64_t Far(std::int64_t v) { return std::clamp<std::int64_t>(v, -(std::int64_t{1} << 40), std::int64_t{1} << 40); }

} // namespace

bool SizeCutImage(TImage& image, TImage& workImage, const TCutImageLayout& l, TRect& DataRect,
                  std::int32_t& Width, std::int32_t& Height, bool keepPicture) {
  auto& ps = PlotSettings;
  TRect r;
  r.Left = l.AxisMarginLeft + l.CutImageOffsetX;
  r.Top = l.AxisMarginTop + l.CutImageOffsetY;
  std::int64_t bw = 0, bh = 0;
  const std::int64_t inner = static_cast<std::int64_t>(l.ScrollBoxWidth) - 4;
  const std::int64_t innerHeight = static_cast<std::int64_t>(l.ScrollBoxHeight) - 4;
  double maxX = 0, maxY = 0;
  if (ps.PixelsPerTraceMode) {
    ps.Rotate90Degree = false;
    // Held far inside the 64-bit range, so that the margins can be added.
    const std::int64_t w = Far(platform::Round(static_cast<long double>(l.ColumnCount) * ps.WindowScaleX3D));
    const std::int64_t h = Far(platform::Round(static_cast<long double>(l.RowCount) * ps.WindowScaleY3D));
    r.Right = static_cast<std::int32_t>(std::clamp<std::int64_t>(r.Left + w, INT32_MIN, INT32_MAX));
    r.Bottom = static_cast<std::int32_t>(std::clamp<std::int64_t>(r.Top + h - l.AxisMarginBottom, INT32_MIN, INT32_MAX));
    bw = l.WindowsMode ? inner : w + l.AxisMarginLeft + l.AxisMarginRight;
    bh = l.WindowsMode ? innerHeight : h + l.AxisMarginTop;
    // The scale offered is worked out for 32000 pixels, a little below the real limit, so that
    // rounding cannot push it over again: 4000 columns with margins 60 and 20 give 31920 / 4000 =
    // 7.98.
    maxX = l.ColumnCount > 0 ? (32000.0 - l.AxisMarginLeft - l.AxisMarginRight) / l.ColumnCount : 0;
    maxY = l.RowCount > 0 ? (32000.0 - l.AxisMarginTop) / l.RowCount : 0;
  } else {
    const std::int64_t w = Far(platform::Round(static_cast<long double>(inner) * ps.ZoomX));
    const std::int64_t h = Far(platform::Round(static_cast<long double>(innerHeight) * ps.ZoomY));
    r.Right = static_cast<std::int32_t>(std::clamp<std::int64_t>(r.Left + w - l.AxisMarginLeft - l.AxisMarginRight, INT32_MIN, INT32_MAX));
    r.Bottom = static_cast<std::int32_t>(std::clamp<std::int64_t>(r.Top + h - l.AxisMarginTop - l.AxisMarginBottom, INT32_MIN, INT32_MAX));
    bw = l.WindowsMode ? inner : w;
    bh = l.ScrollBoxHeight >= 4 ? (l.WindowsMode ? innerHeight : h) : 1;
    maxX = inner > 0 ? 32000.0 / static_cast<double>(inner) : 0;
    maxY = innerHeight > 0 ? 32000.0 / static_cast<double>(innerHeight) : 0;
  }
  bw = std::max<std::int64_t>(bw, 1);
  bh = std::max<std::int64_t>(bh, 1);
  // Neither side may exceed what a bitmap can hold: a tall one is refused
  // like a wide one.
  if (bw > kMaxBitmapSide) {
    RefuseSize(maxX);
    return false;
  }
  if (bh > kMaxBitmapSide) {
    RefuseSize(maxY);
    return false;
  }
  // Nothing is handed out before both sides have passed, so a refused size leaves the caller's
  // rectangle and sizes as they were.
  DataRect = r;
  // In 64 bits: a negative zoom puts the corner at the other end of the
  // range.
  Width = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(r.Right) - r.Left, INT32_MIN, INT32_MAX));
  Height = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(r.Bottom) - r.Top, INT32_MIN, INT32_MAX));
  image.Canvas().CopyMode = SRCCOPY;
  if (!keepPicture) image.SetBounds(static_cast<int>(bw), static_cast<int>(bh));
  // Follows image itself and not bw and bh, because with keepPicture the image may have another
  // size than the one just computed.
  workImage.SetBounds(image.Width(), image.Height());
  return true;
}

// Tries 1, 2, 3 and so on as c, each twice for the two ways of writing it, with d the count needed
// to hold n windows. For n = 6 there are five rounds: 6/1, 1/6, 3/2, 2/3 and a second 2/3, which
// is skipped. The fourth is selected, with FirstCount 2 and SecondCount 3. An n of 0 or less gives
// an empty result.
TWindowCombinations FillWindowCombinations(std::int32_t n) {
  TWindowCombinations out;
  if (n <= 0) return out;
  std::int64_t a = n < 2 ? 1 : (n + 1) / 2 + 2;
  const std::int64_t rounds = a;
  for (std::int64_t i = 1; i <= rounds; ++i) {
    const std::int64_t c = (i + 1) / 2;
    const std::int64_t d = c < 1 ? 1 : (n + c - 1) / c;
    if (c * d < n) continue;
    const std::string text = i % 2 == 1 ? std::to_string(d) + "/" + std::to_string(c)
                                        : std::to_string(c) + "/" + std::to_string(d);
    if (std::find(out.Texts.begin(), out.Texts.end(), text) != out.Texts.end()) continue;
    out.Texts.push_back(text);
    if (std::llabs(c - d) <= a) {
      out.FirstCount = static_cast<std::int32_t>(c);
      out.SecondCount = static_cast<std::int32_t>(d);
      out.Selected = text;
      a = std::llabs(c - d);
    }
  }
  return out;
}

namespace {

// With origin 10 and increment 0.5 the value 10.8 is 1.6 steps out, rounds to 2 and gives 11. An
// infinite or NaN value has no node and passes through.
double Snapped(double value, double origin, double increment) {
  if (!(increment != 0) || !std::isfinite(value)) return value;
  return origin + static_cast<double>(platform::Round((value - origin) / increment)) * increment;
}

} // namespace

void SnapPointToVolumeGrid(double& x, double& y, double& z, const TVolumeGrid& g) {
  x = Snapped(x, g.OriginX, g.IncrementX);
  y = Snapped(y, g.OriginY, g.IncrementY);
  z = Snapped(z, g.OriginZ, g.IncrementZ);
}

TCutAxesPoint MapVolumeAxesToCutAxes(TCutView view, double x, double y, double z, const TVolumeGrid& g,
                                     std::int32_t cutSmoothingCount) {
  // A smoothing count below 1 still counts as one cut, so the thickness never falls to zero
  // through it.
  const double n = std::max(1, cutSmoothingCount);
  switch (view) {
  case TCutView::Slice:
    return {x, y, z, n * g.IncrementZ};
  case TCutView::XCut:
    return {y, z, x, n * g.IncrementX};
  case TCutView::YCut:
    return {x, z, y, n * g.IncrementY};
  }
  return {};
}

void MapCutAxesToVolumeAxes(TCutView view, double& x, double& y, double& z, double h, double v, double d,
                            double& increment, const TVolumeGrid& g) {
  switch (view) {
  case TCutView::Slice:
    x = h, y = v, z = d, increment = g.IncrementZ;
    break;
  case TCutView::XCut:
    y = h, z = v, x = d, increment = g.IncrementX;
    break;
  case TCutView::YCut:
    x = h, z = v, y = d, increment = g.IncrementY;
    break;
  }
}

// A cut at 5 with thickness 0.5 takes depths 4.75 to 5.25, so with cuts 0.5 apart a point exactly
// midway belongs to both neighbours.
bool LiesInCut(double depth, double cutCoordinate, double thickness) {
  return std::fabs(cutCoordinate - depth) <= thickness / 2;
}
