/*
 * Places a point on the screen in two steps: Rot3DBoxPoint shifts and scales it into the box, then
 * ProjectRot3D turns it and enlarges it by Rot3DPixelScale. Nothing is kept between calls, so both
 * steps need the same camera.
 */
#include "platform/Rot3DProjection.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

TRot3DVector Turn(const TRot3DVector& p, double ax, double ay, double az) {
  const double cx = std::cos(ax * kRadiansPerDegree), sx = std::sin(ax * kRadiansPerDegree);
  const double cy = std::cos(ay * kRadiansPerDegree), sy = std::sin(ay * kRadiansPerDegree);
  const double cz = std::cos(az * kRadiansPerDegree), sz = std::sin(az * kRadiansPerDegree);
  // Each turn works on the result of the one before, and another order would give another picture.
  // With az = 90 alone, (1, 0, 0) becomes (0, 1, 0).
  const TRot3DVector a{p.X, cx * p.Y - sx * p.Z, sx * p.Y + cx * p.Z};
  const TRot3DVector b{cy * a.X + sy * a.Z, a.Y, -sy * a.X + cy * a.Z};
  return {cz * b.X - sz * b.Y, sz * b.X + cz * b.Y, b.Z};
}

} // namespace

TRot3DVector Rot3DBoxPoint(const TRot3DCamera& c, double x, double y, double z) {
  return {(x - c.OriginX) * c.ScaleFactX, (y - c.OriginY) * c.ScaleFactY, (z - c.OriginZ) * c.ScaleFactZ};
}

double Rot3DPixelScale(const TRot3DCamera& c) {
  // The box diagonal is sqrt(3) box sizes; a little room is left for the
  // axis names.
  const double box = c.BoundBoxSize > 0 ? c.BoundBoxSize : 1.0;
  return c.Magnification * std::max(1.0, c.ViewSize) / (box * 1.8);
}

TRot3DScreenPoint ProjectRot3D(const TRot3DCamera& c, const TRot3DVector& box) {
  const TRot3DVector r = Turn({box.X, box.Y, -box.Z}, c.ViewAngleX, c.ViewAngleY, c.ViewAngleZ);
  const double k = Rot3DPixelScale(c);
  // Screen y grows downwards, hence the minus; the depth stays in box units.
  return {c.CentX + k * r.X, c.CentY - k * r.Y, r.Z};
}

} // namespace platform
