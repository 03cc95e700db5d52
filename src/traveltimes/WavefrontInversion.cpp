/*
 * Locates a refractor from a forward and a reverse wavefront time table and does the small
 * calculations around that step. The scan walks chosen table columns down to where the summed
 * times reach the reciprocal time, and the other functions choose the column step, cut a count of
 * points into index ranges, and convert velocities and distances. They share no state and work
 * only on their arguments.
 */
#include "traveltimes/WavefrontInversion.h"

#include <algorithm>
#include <cmath>

std::int32_t WavefrontOutputScale(std::int32_t count, std::int32_t outputScale) {
  std::int32_t s = std::max(outputScale, 1);
  // With s = count / 500 + 1, count stays below 500 s and the quotient below 250: 1200 records at
  // scale 1 give 600, so s becomes 3 and the quotient 200.
  if (count / (2 * s) > 250) s = count / 500 + 1;
  return std::max(s, 1);
}

std::vector<TWavefrontPoint> ScanWavefrontBoundary(const TFDRaster& forward, const TFDRaster& reverse,
                                                   const std::vector<double>& positions, float reciprocalTime,
                                                   double xMin, double zMin, double dx, std::int32_t outputScale) {
  std::vector<TWavefrontPoint> points;
  const std::int32_t scale = std::max(outputScale, 1);
  const std::int32_t nx = forward.NX - 1, nz = forward.NZ - 1; // raster intervals
  if (!(dx > 0) || reverse.NX != forward.NX || reverse.NZ != forward.NZ) return points;
  const double t = reciprocalTime;
  for (const double d : positions) {
    const double q = (d - xMin) / dx;
    // Written so that a NaN fails too, and tested before the cast so that q fits an integer. A
    // position less than one dx left of xMin still counts, because trunc takes its q to 0 and so
    // to column 1.
    if (!(q > -1) || q >= static_cast<double>(nx)) continue;
    const std::int32_t c = static_cast<std::int32_t>(std::trunc(q)) + 1;
    if (c < 1 || c > nx || c % scale != 0) continue;
    double before = 0;
    for (std::int32_t k = 1; k <= nz; ++k) {
      const double s = static_cast<double>(forward.At(c, k)) + static_cast<double>(reverse.At(c, k));
      if (s >= t && before <= t && before > 0) {
        // Interpolates back from row k: with t = 100, sums 90 and 110 and dx = 2, delta is 1.
        // Equal sums can only both be t here and would divide by zero.
        const double delta = s != before ? dx * (s - t) / (s - before) : 0;
        if (points.size() < static_cast<std::size_t>(kMaxWavefrontPoints))
          points.push_back({d, (k - 1) * dx + zMin - delta, forward.At(c, k), reverse.At(c, k)});
        break;
      }
      before = s;
    }
  }
  return points;
}

std::vector<std::pair<std::int32_t, std::int32_t>> WavefrontSegments(std::int32_t p, std::int32_t n) {
  std::vector<std::pair<std::int32_t, std::int32_t>> s;
  if (p < 1 || n < 1) return s;
  const std::int32_t length = std::max(2, p / n);
  for (std::int32_t j = 1; j <= n; ++j) {
    // Neighbours share a point: p = 10, n = 3 gives 1-4, 4-7 and 7-10. With too few points the
    // surplus segments shrink to the last one: p = 3, n = 4 gives 1-3, then 3-3 three times.
    std::int32_t first = (j - 1) * length + 1, last = first + length;
    if (j == n) last = p;
    last = std::min(last, p);
    first = std::min(first, last);
    s.emplace_back(first, last);
  }
  return s;
}

double EpsilonFromVelocity(double value, double lightVelocity) {
  return value > 0 ? (lightVelocity / value) * (lightVelocity / value) : value;
}

void ProfileDistancesAlongTopography(const std::vector<std::pair<double, double>>& surface, std::vector<double>& values) {
  // The two sides from the origin outwards: (|x|, z).
  std::vector<std::pair<double, double>> plus, minus;
  bool origin = false;
  for (auto [x, z] : surface) {
    // A point at the origin goes to both sides, so that both walks start from it.
    if (std::fabs(x) <= 1e-20) x = 0, origin = true;
    if (x >= 0 && plus.size() < static_cast<std::size_t>(kMaxWavefrontPoints)) plus.emplace_back(x, z);
    if (x <= 0 && minus.size() < static_cast<std::size_t>(kMaxWavefrontPoints)) minus.emplace_back(-x, z);
  }
  auto byX = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::stable_sort(plus.begin(), plus.end(), byX);
  std::stable_sort(minus.begin(), minus.end(), byX);
  if (!origin && (!plus.empty() || !minus.empty())) {
    const double z0 = !plus.empty() && !minus.empty() ? 0.5 * (plus.front().second + minus.front().second)
                      : plus.empty()                  ? minus.front().second
                                                      : plus.front().second;
    plus.insert(plus.begin(), {0.0, z0});
    minus.insert(minus.begin(), {0.0, z0});
  }
  auto walk = [](const std::vector<std::pair<double, double>>& side, double x) {
    if (side.empty()) return x;
    double length = 0;
    for (std::size_t k = 1; k < side.size(); ++k) {
      const double step = std::hypot(side[k].first - side[k - 1].first, side[k].second - side[k - 1].second);
      const double next = length + step;
      if (side[k].first >= x) {
        if (side[k].first == side[k - 1].first) return next;
        // Interpolates back from the far end of the step: between (0, 0) and (3, 4), x = 1.5 gives
        // 5 - 5 * 0.5 = 2.5.
        return next + (length - next) * (side[k].first - x) / (side[k].first - side[k - 1].first);
      }
      length = next;
    }
    return length + (x - side.back().first);
  };
  for (double& v : values) v = v < 0 ? -walk(minus, -v) : walk(plus, v);
}
