/*
 * Checks the arithmetic that places data in the cube view: axis ranges are collected, optionally
 * widened to a common extent, and then used to map coordinates into a box of a given size.
 * Rotation angles are checked separately.
 */
#include "cube3d/CubeMapping.h"
#include "cube3d/CubeViewState.h"

#include <gtest/gtest.h>

namespace {

TCubeAxisRange Range(double lo, double hi) { return {lo, hi, true}; }

struct TDistortionCase {
  const char* Name;
  TCubeNoDistortion Mode;
  TCubeAxisRange X, Y, Z;
  TCubeAxisRange WantX, WantY, WantZ;
};

TEST(CubeMapping, NoDistortionWidensTheSmallerAxesAboutTheirCentres) {
  // Each widened axis keeps its centre and takes the largest extent. In the first case x spans
  // 100, so y, centred on 5, becomes 5 - 50 to 5 + 50, and z, centred on 10, becomes -40 to 60.
  const TDistortionCase cases[] = {
      {"XYZ widens y and z to the largest x", TCubeNoDistortion::XYZ, Range(0, 100), Range(0, 10),
       Range(0, 20), Range(0, 100), Range(-45, 55), Range(-40, 60)},
      {"XY widens only y", TCubeNoDistortion::XY, Range(0, 100), Range(0, 10), Range(0, 20), Range(0, 100),
       Range(-45, 55), Range(0, 20)},
      {"XY widens x when y is larger", TCubeNoDistortion::XY, Range(0, 10), Range(0, 100), Range(0, 20),
       Range(-45, 55), Range(0, 100), Range(0, 20)},
      {"XYZ with a tie for the largest changes nothing", TCubeNoDistortion::XYZ, Range(0, 100), Range(0, 100),
       Range(0, 20), Range(0, 100), Range(0, 100), Range(0, 20)},
      {"XY with an x extent of exactly 1 changes nothing", TCubeNoDistortion::XY, Range(3, 4), Range(0, 100),
       Range(0, 20), Range(3, 4), Range(0, 100), Range(0, 20)},
      {"XY with a flat x (extent 0 counts as 1) changes nothing", TCubeNoDistortion::XY, Range(3, 3),
       Range(0, 100), Range(0, 20), Range(3, 3), Range(0, 100), Range(0, 20)},
      {"no keeps every axis", TCubeNoDistortion::No, Range(0, 100), Range(0, 10), Range(0, 20), Range(0, 100),
       Range(0, 10), Range(0, 20)},
  };
  for (const TDistortionCase& c : cases) {
    // Copies, because ApplyNoDistortion changes its ranges in place.
    TCubeAxisRange x = c.X, y = c.Y, z = c.Z;
    ApplyNoDistortion(c.Mode, x, y, z);
    SCOPED_TRACE(c.Name);
    EXPECT_DOUBLE_EQ(x.Min, c.WantX.Min);
    EXPECT_DOUBLE_EQ(x.Max, c.WantX.Max);
    EXPECT_DOUBLE_EQ(y.Min, c.WantY.Min);
    EXPECT_DOUBLE_EQ(y.Max, c.WantY.Max);
    EXPECT_DOUBLE_EQ(z.Min, c.WantZ.Min);
    EXPECT_DOUBLE_EQ(z.Max, c.WantZ.Max);
  }
}

TEST(CubeMapping, CoordinatesFillTheBoxAndAnEmptyExtentCountsAsOne) {
  EXPECT_DOUBLE_EQ(MapIntoBox(5, Range(0, 10), 1000), 500);
  EXPECT_DOUBLE_EQ(MapIntoBox(10, Range(0, 10), 1000), 1000);
  // The extent of 1 stands in for 0 as divisor, so a flat axis maps to 0 instead of dividing by
  // zero. A reversed range gets the same extent.
  EXPECT_DOUBLE_EQ(MapIntoBox(7, Range(7, 7), 1000), 0);
  EXPECT_DOUBLE_EQ(Range(7, 7).Extent(), 1);
  EXPECT_DOUBLE_EQ(Range(7, 2).Extent(), 1);
  TCubeAxisRange r;
  r.Take(4);
  r.Take(-2);
  // A value inside the range moves neither end.
  r.Take(1);
  EXPECT_DOUBLE_EQ(r.Min, -2);
  EXPECT_DOUBLE_EQ(r.Max, 4);
}

TEST(CubeMapping, AnglesAreBroughtIntoOneTurn) {
  EXPECT_DOUBLE_EQ(CubeAngleIn360(400), 40);
  EXPECT_DOUBLE_EQ(CubeAngleIn360(-30), 330);
  // Exactly 360 stays 360 and is not turned into 0. Angles further out take several turns: -750 +
  // 3 * 360 = 330.
  EXPECT_DOUBLE_EQ(CubeAngleIn360(360), 360);
  EXPECT_DOUBLE_EQ(CubeAngleIn360(-750), 330);
}

} // namespace
