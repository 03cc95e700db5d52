/*
 * Turns the time differences between measured and computed picks into new depths for a reflector's
 * raster points. Position and overlying velocity are sampled first, as every correction needs
 * both. The matched pairs then add depth changes to the nearest point, and averaging, gap filling,
 * smoothing and thinning follow in that order. The result arrays share the index of the geometry's
 * columns and rows, where 2 is the first reflector point, and nothing is kept between calls.
 */
#include "traveltimes/ReflectorAdaptation.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

double Axis(const TPickRecord& p, bool shot, std::int32_t axis) {
  if (axis == 1) return shot ? p.ShotY : p.RecY;
  if (axis == 2) return shot ? p.ShotZ : p.RecZ;
  return shot ? p.ShotX : p.RecX;
}

} // namespace

TAdaptationStep AdaptReflectorStep(const TAdaptationGeometry& g, const TAdaptationPicks& picks,
                                   const std::function<double(std::int32_t, std::int32_t)>& rasterValue,
                                   std::int32_t state) {
  TAdaptationStep s;
  // A count of 0 or less is treated as 1: the loops from 2 then do nothing and the layer comes
  // back empty.
  const std::int32_t n = std::max<std::int32_t>(1, g.Count);
  const auto size = static_cast<std::size_t>(n) + 1;
  s.X.assign(size, 0), s.Z.assign(size, 0), s.Velocity.assign(size, 0), s.NewDepth.assign(size, 0);
  s.Smoothed.assign(size, 0), s.Hits.assign(size, 0);
  std::vector<double> sum(size, 0);
  const double dx = g.Dx, bin = dx * 0.5;
  for (std::int32_t i = 2; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    s.X[k] = (g.Columns[k] - 1) * dx + g.XMin;
    s.Z[k] = (g.Rows[k] - 1) * dx + g.ZMin;
    // The medium the reflection travels in: one raster increment above.
    const std::int32_t c = platform::Round32((s.X[k] - g.XMin) / dx);
    // Two bins are one raster increment. With dx 0.5, ZMin 0 and 1-based row 5, Z is 2.0 and r
    // becomes 3, while the reflector itself lies in 0-based row 4.
    const std::int32_t r = platform::Round32((s.Z[k] - 2 * bin - g.ZMin) / dx);
    const double v = rasterValue(c, r);
    // A value of 0 or less leaves the velocity at 0, which keeps the point from taking hits below.
    if (v > 0) s.Velocity[k] = v;
  }
  const double divisor = state >= 2 ? 2.0 : 1.0;
  for (std::int32_t ci = 0; ci < picks.ComputedCount; ++ci) {
    const TPickRecord& c = picks.Computed[ci];
    // A pick whose source and receiver coincide has no reflection point of
    // its own.
    if (std::fabs(c.RecX - c.ShotX) + std::fabs(c.RecY - c.ShotY) + std::fabs(c.RecZ - c.ShotZ) == 0) continue;
    // The first data pick within half an increment at both ends settles this computed pick, even
    // if it yields no correction.
    for (std::int32_t di = 0; di < picks.DataCount; ++di) {
      const TPickRecord& d = picks.Data[di];
      if (std::fabs(Axis(c, true, picks.ProjectAxis) - Axis(d, true, picks.ProjectAxis)) > bin ||
          std::fabs(Axis(c, false, picks.ProjectAxis) - Axis(d, false, picks.ProjectAxis)) > bin)
        continue;
      const double dt = d.Time - c.Time;
      const double half = std::fabs(c.RecX - c.ShotX) * 0.5, mid = c.ShotX + (c.RecX - c.ShotX) * 0.5;
      std::int32_t best = 2;
      for (std::int32_t i = 3; i <= n; ++i)
        if (std::fabs(s.X[static_cast<std::size_t>(i)] - mid) < std::fabs(s.X[static_cast<std::size_t>(best)] - mid))
          best = i;
      const auto k = static_cast<std::size_t>(best);
      // n >= 2 has to be tested first: with n = 1 there is no entry 2 to read. A positive half
      // offset also keeps the cosine from becoming 0/0 at depth 0.
      if (n >= 2 && std::fabs(mid - s.X[k]) <= bin && half > 0 && s.Velocity[k] > 0) {
        // d(2 sqrt(h^2 + z^2) / v) / dz = 2 cos(i) / v: the depth change of
        // a two-way time change is v dt / (2 cos i); the step takes the
        // smaller v dt cos(i) / 2, which cannot overshoot at wide angles.
        const double cosine = std::fabs(s.Z[k]) / std::hypot(half, s.Z[k]);
        // Half offset 30 and depth 40 give cosine 0.8; with v 1000 and dt 0.01 the point moves
        // down by 4, or by 2 in state 2. A measured time shorter than the computed one moves it
        // up.
        sum[k] += cosine * 0.5 * dt * s.Velocity[k] / divisor;
        ++s.Hits[k];
      }
      break;
    }
  }
  // New depths, the points between hits interpolated in x.
  std::int32_t first = 0, last = 0;
  for (std::int32_t i = 2; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    s.NewDepth[k] = s.Z[k];
    if (s.Hits[k] > 0) {
      s.NewDepth[k] = s.Z[k] + sum[k] / s.Hits[k];
      if (first == 0) first = i;
      last = i;
    }
  }
  if (first > 0) {
    std::int32_t previous = first;
    for (std::int32_t i = 2; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      if (s.Hits[k] > 0) {
        previous = i;
        continue;
      }
      if (i < first) {
        s.NewDepth[k] = s.NewDepth[static_cast<std::size_t>(first)];
      } else if (i > last) {
        s.NewDepth[k] = s.NewDepth[static_cast<std::size_t>(last)];
      } else {
        // The search needs no bound, since the point at last has hits and lies beyond i.
        std::int32_t next = i + 1;
        while (s.Hits[static_cast<std::size_t>(next)] == 0) ++next;
        const auto a = static_cast<std::size_t>(previous), b = static_cast<std::size_t>(next);
        const double span = s.X[b] - s.X[a];
        s.NewDepth[k] = span != 0 ? s.NewDepth[a] + (s.NewDepth[b] - s.NewDepth[a]) * (s.X[k] - s.X[a]) / span
                                  : s.NewDepth[a];
      }
    }
  }
  // Smoothing over W points, then every W-th point (W raised until at most
  // 248 layer points).
  std::int32_t w = n / 250 + 1;
  for (std::int32_t i = 2; i <= n; ++i) {
    double total = 0;
    std::int32_t count = 0;
    for (std::int32_t j = i - w / 2 + 1; j <= i - w / 2 + w; ++j)
      if (j >= 2 && j <= n) total += s.NewDepth[static_cast<std::size_t>(j)], ++count;
    s.Smoothed[static_cast<std::size_t>(i)] = count > 0 ? total / count : s.NewDepth[static_cast<std::size_t>(i)];
  }
  while (n / w > 248) ++w;
  // This is the thinning step, which can exceed the smoothing width: n = 499 is smoothed with 2,
  // but 499 / 2 = 249 raises the step to 3.
  s.Window = w;
  for (std::int32_t p = 2; p <= n; ++p)
    if (p % w == 0) {
      s.LayerX.push_back(s.X[static_cast<std::size_t>(p)]);
      // The depth limit applies only to the layer points; Smoothed keeps the uncapped depth.
      s.LayerZ.push_back(std::min(s.Smoothed[static_cast<std::size_t>(p)], g.ZMax));
    }
  return s;
}
