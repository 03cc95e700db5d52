/*
 * Fits a plane through three sample points, tests points against it, reads its azimuth and dip,
 * and projects it into a small cabinet drawing of the cube. The plane from MakeIndividualCutPlane
 * feeds the point test, the azimuth and the pixel list, while the dip works straight from real
 * coordinates. MakeIndCutSketch has to come before the drawing calls, since its edge and depth
 * scale both the pixels and the outline. The functions keep no state here and work from their
 * arguments.
 */
#include "volume3d/IndividualCut.h"

#include "base/NumericRoutines.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TIndividualCutPlane MakeIndividualCutPlane(const std::array<TIndCutPoint, 3>& p, std::int32_t fillScale) {
  TIndividualCutPlane plane;
  plane.Tolerance = fillScale * 0.5 / 100;
  PlaneThroughThreePoints(plane.A, plane.B, plane.C, p[0].X, p[0].Y, p[0].Z, p[1].X, p[1].Y, p[1].Z, p[2].X, p[2].Y,
                          p[2].Z, plane.D);
  return plane;
}

bool OnIndividualCut(const TIndividualCutPlane& plane, double x, double y, double z) {
  return PointNearPlane(x, y, z, plane.A, plane.B, plane.C, plane.D, plane.Tolerance);
}

double IndividualCutAzimuth(const TIndividualCutPlane& plane, double incrementX, double incrementY) {
  // With B = 0 the plane's equation has no y term, so the solves for y below would have nothing to
  // divide by.
  if (plane.B == 0) return std::numbers::pi / 2;
  double x0 = 0, y0 = 0, z = 0, x1 = 1, y1 = 0;
  SolvePlaneForCoordinate(x0, y0, z, plane.A, plane.B, plane.C, plane.D, false, true, false);
  SolvePlaneForCoordinate(x1, y1, z, plane.A, plane.B, plane.C, plane.D, false, true, false);
  return VectorAngle((y1 - y0) * incrementY, (x1 - x0) * incrementX);
}

double IndividualCutDip(const std::array<std::array<double, 3>, 3>& real) {
  for (auto [i, j] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
    const auto& a = real[static_cast<std::size_t>(i)];
    const auto& b = real[static_cast<std::size_t>(j)];
    // A pair at equal z would read as horizontal whatever the plane's slope, so the next pair is
    // tried.
    if (a[2] == b[2]) continue;
    return VectorAngle(b[2] - a[2], std::hypot(b[0] - a[0], b[1] - a[1]));
  }
  return 0;
}

TIndCutSketch MakeIndCutSketch(std::int32_t imageWidth, double maxX, double maxY, double maxZ, bool flipZ) {
  TIndCutSketch s;
  // 1.707 is 1 + 0.707, so the front square and its depth offset fit the width together: 300 gives
  // edge 174 and depth 123, 297 in all.
  s.Edge = platform::Trunc32Plus(imageWidth / 1.707, -1);
  s.Depth = platform::Round32(s.Edge * 0.707);
  s.MaxX = maxX, s.MaxY = maxY, s.MaxZ = maxZ, s.FlipZ = flipZ;
  return s;
}

std::pair<std::int32_t, std::int32_t> TIndCutSketch::Project(double u, double v, double w) const {
  const double e = Edge;
  // Larger v moves a point right and up by the same amount, up to Depth at MaxY.
  const std::int32_t depth = platform::Round32(v / MaxY * e * 0.707);
  const double wz = FlipZ ? MaxZ - w : w;
  return {platform::Round32(u / MaxX * e) + depth, Depth + platform::Round32(wz / MaxZ * e) - depth};
}

std::vector<std::pair<std::int32_t, std::int32_t>> IndCutSketchPixels(const TIndCutSketch& sketch,
                                                                      const TIndCutRange& r,
                                                                      const TIndividualCutPlane& plane) {
  std::vector<std::pair<std::int32_t, std::int32_t>> pixels;
  // Project divides by the three maxima, so a zero must not reach it.
  if (!sketch.HasVolume()) return pixels;
  const double tolerance = std::fabs(plane.Tolerance);
  std::pair<std::int32_t, std::int32_t> last{INT32_MIN, INT32_MIN};
  for (std::int32_t u = r.MinX; u <= r.MaxX; ++u)
    for (std::int32_t v = r.MinY; v <= r.MaxY; ++v) {
      // The plane's value moves by C per sample down the column: only the
      // samples around base + C·w = 0 can pass, a sample of margin kept
      // for rounding; each is still tested exactly.
      const double base = plane.A * u + plane.B * v + plane.D;
      std::int32_t wFirst = r.MinZ, wLast = r.MaxZ;
      if (plane.C != 0) {
        // With C = 1, base = -10.2 and tolerance 0.5 the bounds are 9.7 and 10.7, widened to
        // 8..12; only w = 10 then passes the test.
        const double a = (-tolerance - base) / plane.C, b = (tolerance - base) / plane.C;
        const double lo = std::floor(std::min(a, b)) - 1, hi = std::ceil(std::max(a, b)) + 1;
        wFirst = static_cast<std::int32_t>(std::max<double>(lo, r.MinZ));
        wLast = static_cast<std::int32_t>(std::min<double>(hi, r.MaxZ));
      } else if (!(std::fabs(base) <= tolerance)) {
        continue;
      }
      for (std::int32_t w = wFirst; w <= wLast; ++w) {
        if (!(std::fabs(base + plane.C * w) <= tolerance)) continue;
        const auto p = sketch.Project(u, v, w);
        // Compares with the previous pixel only, so a pixel reached again later is listed twice.
        if (p == last) continue;
        last = p;
        pixels.emplace_back(p.first - 1, p.second);
      }
    }
  return pixels;
}

std::vector<std::array<std::int32_t, 4>> IndCutSketchOutline(const TIndCutSketch& k) {
  const std::int32_t e = k.Edge, s = k.Depth;
  // The back face is the front square moved by (s, -s); the three edges meeting at its lower left
  // corner are hidden and left out.
  return {{0, s, e, s},         {e, s, e, s + e},     {e, s + e, 0, s + e}, {0, s + e, 0, s},
          {s, 0, s + e, 0},     {0, s, s, 0},         {e, s, s + e, 0},     {e, s + e, e + s, e},
          {e + s, e, e + s, 0}};
}
