#include "processing/SurfaceElevationIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The quadrant of a point seen from the query point, as the plain
// interpolation numbers them: 1 (dx >= 0, dy >= 0), 2 (dx >= 0, dy < 0),
// 3 (dx < 0, dy < 0), 4 (dx < 0, dy >= 0).
std::size_t Quadrant(double dx, double dy) { return dx >= 0 ? (dy >= 0 ? 1 : 2) : (dy < 0 ? 3 : 4); }

} // namespace

TSurfaceElevationIndex::TSurfaceElevationIndex(const TTopographyTable& table) : table_(table) {
  const std::size_t n = std::min({table.X.size(), table.Y.size(), table.Z.size()});
  if (n == 0) return;
  double xMin = table.X[0], xMax = xMin, yMin = table.Y[0], yMax = yMin;
  for (std::size_t p = 0; p < n; ++p) {
    const double x = table.X[p], y = table.Y[p];
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    xMin = std::min(xMin, x), xMax = std::max(xMax, x);
    yMin = std::min(yMin, y), yMax = std::max(yMax, y);
  }
  const double w = xMax - xMin, h = yMax - yMin, cells = std::max(1.0, static_cast<double>(n) / 2);
  cell_ = w > 0 && h > 0 ? std::sqrt(w * h / cells) : std::max(w, h) / cells;
  if (!(cell_ > 0) || !std::isfinite(cell_)) cell_ = 1;
  // A long narrow table gets no more cells along its length than points.
  cell_ = std::max({cell_, w / static_cast<double>(n), h / static_cast<double>(n)});
  x0_ = xMin, y0_ = yMin;
  nx_ = static_cast<std::int32_t>(std::floor(w / cell_)) + 1;
  ny_ = static_cast<std::int32_t>(std::floor(h / cell_)) + 1;
  const auto cellOf = [&](std::size_t p) {
    const auto i = std::clamp(static_cast<std::int32_t>(std::floor((table.X[p] - x0_) / cell_)), 0, nx_ - 1);
    const auto j = std::clamp(static_cast<std::int32_t>(std::floor((table.Y[p] - y0_) / cell_)), 0, ny_ - 1);
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i);
  };
  start_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) + 1, 0);
  for (std::size_t p = 0; p < n; ++p) ++start_[cellOf(p) + 1];
  for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  std::vector<std::int32_t> next(start_.begin(), start_.end() - 1);
  order_.resize(n);
  for (std::size_t p = 0; p < n; ++p) order_[static_cast<std::size_t>(next[cellOf(p)]++)] = static_cast<std::int32_t>(p);
  grid_ = true;
}

float TSurfaceElevationIndex::Elevation(double x, double y, bool squaredDistance) const {
  if (!grid_ || !std::isfinite(x) || !std::isfinite(y)) return InterpolateSurfaceElevation(table_, x, y, squaredDistance);
  std::array<double, 5> best{};
  std::array<std::int32_t, 5> index{};
  std::array<bool, 5> has{}, open{false, true, true, true, true};
  const auto consider = [&](std::int32_t p) {
    const double dx = table_.X[static_cast<std::size_t>(p)] - x, dy = table_.Y[static_cast<std::size_t>(p)] - y;
    const std::size_t q = Quadrant(dx, dy);
    if (!open[q]) return;
    const double d = squaredDistance ? dx * dx + dy * dy : std::sqrt(dx * dx + dy * dy);
    if (!has[q] || d < best[q] || (d == best[q] && p < index[q])) {
      has[q] = true;
      best[q] = d;
      index[q] = p;
    }
  };
  // The cell of the query point on the grid's lattice (it may lie outside
  // the grid). Coordinates in cell units only grow with the coordinate, so
  // a point of dx >= 0 lies in a column at or right of cx, one of dx < 0 at
  // or left of it, and the same for the rows.
  const double fx = std::floor((x - x0_) / cell_), fy = std::floor((y - y0_) / cell_);
  // A point farther from the table than its own extent passes every point.
  if (fx < -nx_ || fx > 2.0 * nx_ || fy < -ny_ || fy > 2.0 * ny_)
    return InterpolateSurfaceElevation(table_, x, y, squaredDistance);
  const auto cx = static_cast<std::int64_t>(fx), cy = static_cast<std::int64_t>(fy);
  // The columns and rows of each quadrant's points on the grid.
  std::array<std::int64_t, 5> iLo{}, iHi{}, jLo{}, jHi{};
  for (std::size_t q = 1; q <= 4; ++q) {
    const bool right = q <= 2, up = q == 1 || q == 4;
    iLo[q] = right ? std::max<std::int64_t>(cx, 0) : 0;
    iHi[q] = right ? nx_ - 1 : std::min<std::int64_t>(cx, nx_ - 1);
    jLo[q] = up ? std::max<std::int64_t>(cy, 0) : 0;
    jHi[q] = up ? ny_ - 1 : std::min<std::int64_t>(cy, ny_ - 1);
    if (iLo[q] > iHi[q] || jLo[q] > jHi[q]) open[q] = false;
  }
  const auto visit = [&](std::int64_t i, std::int64_t j) {
    if (i < 0 || i >= nx_ || j < 0 || j >= ny_) return;
    bool wanted = false;
    for (std::size_t q = 1; q <= 4 && !wanted; ++q)
      wanted = open[q] && i >= iLo[q] && i <= iHi[q] && j >= jLo[q] && j <= jHi[q];
    if (!wanted) return;
    const std::size_t c = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i);
    for (std::int32_t k = start_[c]; k < start_[c + 1]; ++k) consider(order_[static_cast<std::size_t>(k)]);
  };
  for (std::int64_t r = 0;; ++r) {
    if (r == 0) {
      visit(cx, cy);
    } else {
      for (std::int64_t i = cx - r; i <= cx + r; ++i) visit(i, cy - r), visit(i, cy + r);
      for (std::int64_t j = cy - r + 1; j <= cy + r - 1; ++j) visit(cx - r, j), visit(cx + r, j);
    }
    // Every cell beyond ring r lies at least r cells from the query's cell,
    // so at least (r - 1) cell widths from the query point itself (one
    // width spared for the rounding of the cell coordinates).
    const double reach = static_cast<double>(r - 1) * cell_;
    bool any = false;
    for (std::size_t q = 1; q <= 4; ++q) {
      if (!open[q]) continue;
      const std::int64_t farthest = std::max({std::abs(iLo[q] - cx), std::abs(iHi[q] - cx), std::abs(jLo[q] - cy),
                                              std::abs(jHi[q] - cy)});
      const double distance = has[q] ? (squaredDistance ? std::sqrt(best[q]) : best[q]) : 0;
      if (farthest <= r || (has[q] && distance < reach)) open[q] = false;
      any = any || open[q];
    }
    if (!any) break;
  }
  double sum = 0, weights = 0;
  for (std::size_t q = 1; q <= 4; ++q) {
    if (!has[q]) continue;
    const float z = table_.Z[static_cast<std::size_t>(index[q])];
    if (best[q] == 0) return z;
    sum += z / best[q];
    weights += 1 / best[q];
  }
  return weights > 0 ? static_cast<float>(sum / weights) : 0.0f;
}
