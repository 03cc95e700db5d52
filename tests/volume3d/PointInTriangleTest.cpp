// The point-in-triangle test of the cube display: inside, outside, the
// vertices and the edges parallel to the axes.
#include "volume3d/PointInTriangle.h"

#include <gtest/gtest.h>

namespace {

struct TTriangleCase {
  const char* name;
  float x1, y1, x2, y2, x3, y3, px, py;
  bool inside;
};

TEST(PointInTriangle, TableOfCases) {
  const TTriangleCase cases[] = {
      {"centroid", 0, 0, 6, 0, 3, 9, 3, 3, true},
      {"centroid, other order", 3, 9, 0, 0, 6, 0, 3, 3, true},
      {"centroid of a slanted triangle", -4, 1, 5, -2, 2, 7, 1, 2, true},
      {"right of all vertices", 0, 0, 6, 0, 3, 9, 7, 3, false},
      {"left of all vertices", 0, 0, 6, 0, 3, 9, -1, 3, false},
      {"above the apex", 0, 0, 6, 0, 3, 9, 3, 10, false},
      {"(0.5, 0.5) in the right triangle", 0, 0, 2, 0, 0, 2, 0.5f, 0.5f, true},
      {"vertex (0, 0)", 0, 0, 2, 0, 0, 2, 0, 0, true},
      {"vertex (2, 0)", 0, 0, 2, 0, 0, 2, 2, 0, false},
      {"vertex (0, 2)", 0, 0, 2, 0, 0, 2, 0, 2, false},
      {"on the vertical edge", 0, 0, 2, 0, 0, 2, 0, 1, true},
      {"on the horizontal edge", 0, 0, 2, 0, 0, 2, 1, 0, true},
      {"beyond the hypotenuse", 0, 0, 2, 0, 0, 2, 1.5f, 1.5f, false},
      {"below the horizontal edge", 0, 0, 2, 0, 0, 2, 0.5f, -0.5f, false},
      // The vertical edge x = 4 yields py on the vertical line; it counts
      // only where py lies within its span 0..4.
      {"vertical edge, py inside its span", 4, 0, 4, 4, 0, 2, 3, 2, true},
      {"vertical edge, py beyond its span", 4, 0, 4, 4, 0, 2, 3, 5, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPointInTriangle(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.px, c.py), c.inside) << c.name;
    float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, x3 = c.x3, y3 = c.y3, px = c.px, py = c.py;
    bool inside = !c.inside;
    PointInTriangle(x1, y1, x2, y2, x3, y3, px, py, inside);
    EXPECT_EQ(inside, c.inside) << c.name;
  }
}

} // namespace
