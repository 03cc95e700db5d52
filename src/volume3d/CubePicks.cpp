/*
 * Maps pick coordinates to image pixels and tests them against the surface drawn there. A pick
 * goes from its coordinates to a scaled cube position, through the rotation to a pixel, then to
 * the read-out cell under that pixel. The steps share CubeDisplay, so a render with the same
 * scales and magnification has to come first.
 */
#include "volume3d/CubePicks.h"

#include "platform/Rounding.h"
#include "volume3d/CutOverlays.h"

#include <cmath>

namespace {

// The first grid value lands on s, not 0: with origin 100, increment 25 and s = 2, c = 150 gives 2
// * 50 / 25 + 2 = 6. A zero increment counts as 1 to avoid dividing by zero.
float PositionOf(double c, double origin, float increment, std::int32_t s) {
  const double inc = increment != 0 ? increment : 1;
  return static_cast<float>(platform::Round(s * (c - origin) / inc) + s);
}

} // namespace

TPoint CubePixelOfPosition(const TCubePickInput& in, float x, float y, float z) {
  const auto& d = CubeDisplay;
  const double m = in.Magnification / 100.0;
  // Mirrors z: with ZMin 1, CubeZMax 100 and ScaleZ 2, position 2 becomes 200 and 200 becomes 2.
  if (in.FlipZ) z = static_cast<float>((in.ZMin + d.CubeZMax) * in.ScaleZ) - z;
  RotateCubePoint(d.CubeRotation, x, y, z);
  return TPoint{platform::Round32((x - d.CubeOffsetX) * m) + d.CubeImageRect.Left,
                platform::Round32((z - d.CubeOffsetZ) * m) + d.CubeImageRect.Top};
}

bool CubeCellUnderPixel(const TCubePickInput& in, std::int32_t X, std::int32_t Y, std::int32_t& i, std::int32_t& j) {
  const auto& d = CubeDisplay;
  const double m = in.Magnification / 100.0;
  if (m <= 0) return false;
  // The cells are DIB pixels: at a fill scale above 100 % the cube pixels
  // are reduced by the fill factor.
  const double f = d.CubeFillFactor;
  // At magnification 200 and fill factor 0.5, a pixel 120 right of the image edge is cell 120 / 2
  // * 0.5 = 30.
  i = platform::Round32((X - d.CubeImageRect.Left) / m * f);
  j = platform::Round32((Y - d.CubeImageRect.Top) / m * f);
  const auto& pc = d.CubePixelCoordinates;
  return !pc.Empty() && i >= 1 && j >= 1 && i < pc.Length1() && j < pc.Length2();
}

std::int32_t Plot3DPicksIntoCube(const TCubePickInput& in, TImage* image, std::int32_t mouseX, std::int32_t mouseY,
                                 TCubePickHit& hit) {
  hit = TCubePickHit{};
  if (in.Magnification <= 0 || in.Count <= 0 || in.Picks == nullptr) return 0;
  const std::int32_t n = UsablePickCount(*in.Picks, in.Count);
  const auto& g = in.Grid;
  double best = 1e20;
  std::int32_t onSurface = 0;
  for (std::int32_t p = 1; p <= n; ++p) {
    const TPickRecord& r = PickAt(*in.Picks, p);
    const TPoint px = CubePixelOfPosition(in, PositionOf(r.ShotX, g.OriginX, g.IncrementX, in.ScaleX),
                                          PositionOf(r.ShotY, g.OriginY, g.IncrementY, in.ScaleY),
                                          PositionOf(r.Time, g.OriginZ, g.IncrementZ, in.ScaleZ));
    std::int32_t i = 0, j = 0;
    if (!CubeCellUnderPixel(in, px.x, px.y, i, j)) continue;
    const double* cell = CubeDisplay.CubePixelCoordinates.Trace(i, j);
    // Where the surface lies in front of the pick, the cell holds other coordinates, so a hidden
    // pick fails here.
    if (!(std::fabs(cell[0] - r.ShotX) < std::fabs(g.IncrementX) && std::fabs(cell[1] - r.ShotY) < std::fabs(g.IncrementY) &&
          std::fabs(cell[2] - r.Time) < std::fabs(g.IncrementZ)))
      continue;
    ++onSurface;
    if (image) {
      Draw3DPickSymbol(image->Canvas(), px.x, px.y, false, r.Code, in.UsePickCode, in.PickColor);
    } else {
      const double distance = std::hypot(double(mouseX - px.x), double(mouseY - px.y));
      if (distance < best) {
        best = distance;
        hit = TCubePickHit{p, px.x, px.y};
      }
    }
  }
  return onSurface;
}
