// The ranges and points of the array-geometry view from CorrectOffset.txt
// lines, and its mouse text.
#include "exchange/ArrayGeometryView.h"

#include <gtest/gtest.h>

namespace {

TEST(ArrayGeometryView, RangesIncludeTheGpsAntennaAndGetMargins) {
  const TArrayGeometry four =
      ArrayGeometryOfLines({"1 -0.5 -0.3", "2 -0.5 -0.1", "3 -0.5 0.1 extra", "4 -0.5 0.3"}, 4);
  ASSERT_EQ(four.Points.size(), 4u);
  // The second column gives Y with its sign turned, the third gives X. The antenna at 0 widens Y
  // to 0..0.5, with a margin of 0.1; X gets 5 percent of 0.6, which is 0.03.
  EXPECT_DOUBLE_EQ(four.Points[0].Y, 0.5);
  EXPECT_NEAR(four.AxisMinX(), -0.33, 1e-12);
  EXPECT_NEAR(four.AxisMaxX(), 0.33, 1e-12);
  EXPECT_NEAR(four.AxisMinY(), -0.1, 1e-12);
  EXPECT_NEAR(four.AxisMaxY(), 0.6, 1e-12);

  // A single point at the antenna has no extent, so the range is opened to 0.1 on each side.
  const TArrayGeometry origin = ArrayGeometryOfLines({"1 0 0"}, 1);
  EXPECT_DOUBLE_EQ(origin.MinX, -0.1);
  EXPECT_DOUBLE_EQ(origin.MaxX, 0.1);
  EXPECT_DOUBLE_EQ(origin.MinY, -0.1);
  EXPECT_DOUBLE_EQ(origin.MaxY, 0.1);
}

TEST(ArrayGeometryView, ChannelsAboveTheDataAreLeftOutAndBadLinesEndTheFile) {
  const TArrayGeometry two = ArrayGeometryOfLines({"1 0 -1", "2 0 1", "3 0 5", "4 0 9"}, 2);
  // Channels 3 and 4 must not widen the range either, so MaxX stays 1.
  ASSERT_EQ(two.Points.size(), 2u);
  EXPECT_DOUBLE_EQ(two.MaxX, 1);
  EXPECT_EQ(ArrayGeometryOfLines({"1 0 -1", "x", "2 0 1"}, 4).Points.size(), 1u);
  EXPECT_EQ(ArrayGeometryMouseText(0.125, -1234567.8), "x: 0.125   y: -1234568");
}

} // namespace
