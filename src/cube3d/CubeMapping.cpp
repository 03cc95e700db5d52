/*
 * Places coordinates inside the cube's box and picks colours for pick codes. A caller feeds its
 * points to Take, then lets ApplyNoDistortion widen the finished ranges, and only then maps:
 * MapIntoBox uses the range as it stands, so a later change would put points on different scales.
 */
#include "cube3d/CubeMapping.h"

#include "cube3d/CubeScene.h"
#include "cube3d/CubeViewState.h"
#include "model/LayerCodeTable.h"

#include <algorithm>

TCubeScene BoxCentredScene(double boxSize) {
  TCubeScene s;
  s.OriginX = s.OriginY = s.OriginZ = boxSize / 2;
  return s;
}

std::uint32_t PickCodeColor(std::int32_t code) {
  // The second modulo lifts negative codes: -1 gives 99, and 200 gives 0, which becomes 100 and
  // reads entry 99.
  std::int32_t c = ((code % 100) + 100) % 100;
  if (c == 0) c = 100;
  return LayerCodeTable.LayerShowColors[static_cast<std::size_t>(c - 1)];
}

void TCubeAxisRange::Take(double v) {
  if (!Started) {
    Min = Max = v;
    Started = true;
    return;
  }
  Min = std::min(Min, v);
  Max = std::max(Max, v);
}

double TCubeAxisRange::Extent() const {
  const double e = Max - Min;
  return e > 0 ? e : 1.0;
}

double MapIntoBox(double c, const TCubeAxisRange& range, double boxSize) {
  return boxSize * (c - range.Min) / range.Extent();
}

namespace {

void WidenTo(TCubeAxisRange& r, double largest) {
  // Half the difference goes to each side: 2..6 widened to 10 becomes -1..9.
  const double grow = (largest - r.Extent()) / 2;
  r.Min -= grow;
  r.Max += grow;
}

} // namespace

void ApplyNoDistortion(TCubeNoDistortion mode, TCubeAxisRange& x, TCubeAxisRange& y, TCubeAxisRange& z) {
  if (mode == TCubeNoDistortion::XYZ) {
    TCubeAxisRange* axes[3] = {&x, &y, &z};
    const double e[3] = {x.Extent(), y.Extent(), z.Extent()};
    for (int k = 0; k < 3; ++k) {
      const int a = (k + 1) % 3, b = (k + 2) % 3;
      if (e[k] > e[a] && e[k] > e[b]) {
        WidenTo(*axes[a], e[k]);
        WidenTo(*axes[b], e[k]);
        return;
      }
    }
  } else if (mode == TCubeNoDistortion::XY) {
    const double ex = x.Extent(), ey = y.Extent();
    if (ex == 1.0 || ey == 1.0) return;
    if (ex < ey) WidenTo(x, ey);
    if (ey < ex) WidenTo(y, ex);
  }
}

double CubeAngleIn360(double a) {
  while (a > 360)
    a -= 360;
  while (a < 0)
    a += 360;
  return a;
}
