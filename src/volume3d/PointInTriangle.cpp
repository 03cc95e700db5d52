#include "volume3d/PointInTriangle.h"

namespace {

bool Between(float v, float a, float b) { return (v >= a && v <= b) || (v >= b && v <= a); }

// Crossing of edge a-b with the line u = pu (u the first coordinate, v the
// second); an edge without extent in u gives the point's own pv. Sets high
// for a counted crossing above pv, low for one at or below it.
void Cross(float ua, float va, float ub, float vb, float pu, float pv, bool& high, bool& low) {
  const float du = ub - ua;
  const float v = du != 0 ? va + (vb - va) * (pu - ua) / du : pv;
  if (!Between(v, va, vb)) return;
  if (v > pv)
    high = true;
  else
    low = true;
}

} // namespace

void PointInTriangle(float& x1, float& y1, float& x2, float& y2, float& x3, float& y3, float& px, float& py,
                     bool& inside) {
  bool above = false, below = false, right = false, left = false;
  Cross(x1, y1, x2, y2, px, py, above, below);
  Cross(x1, y1, x3, y3, px, py, above, below);
  Cross(x2, y2, x3, y3, px, py, above, below);
  Cross(y1, x1, y2, x2, py, px, right, left);
  Cross(y1, x1, y3, x3, py, px, right, left);
  Cross(y2, x2, y3, x3, py, px, right, left);
  inside = above && below && right && left;
}

bool IsPointInTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float px, float py) {
  bool inside = false;
  PointInTriangle(x1, y1, x2, y2, x3, y3, px, py, inside);
  return inside;
}
