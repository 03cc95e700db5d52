// The points of an adaptation shape: a shape of width w has the 2 w + 1
// traces around its apex; a negative width (an item file's value) has none,
// also the most negative one, which used to be negated past the int range.
#include "PlotFixture.h"

#include "graphics/AdaptationShapes.h"
#include "interpretation/AdaptationFiles.h"

#include <gtest/gtest.h>

#include <limits>

TEST(AdaptationShapes, AShapeHasTheTracesOfItsWidthAndANegativeWidthNone) {
  plottest::ResetPlotGlobals();
  TAdaptationShape s;
  s.Kind = kLineItem;
  s.X = 10;
  s.T = 20;
  s.Velocity = 0.1f;
  s.TraceSpacing = 1;
  s.Width = 3;
  const auto points = AdaptationShapePoints(s);
  ASSERT_EQ(points.size(), 7u);
  EXPECT_DOUBLE_EQ(points.front().first, 7);
  EXPECT_DOUBLE_EQ(points.back().first, 13);
  for (const std::int32_t width : {-5, std::numeric_limits<std::int32_t>::min()}) {
    s.Width = width;
    EXPECT_TRUE(AdaptationShapePoints(s).empty()) << width;
  }
}

// A hyperbola without a positive velocity has no time anywhere: it gives no
// points at once, however wide (the width of a billion traces typed into the
// 2D window's adaptation edits had walked every trace).
TEST(AdaptationShapes, AShapeWithoutATimeGivesNoPointsAtAnyWidth) {
  plottest::ResetPlotGlobals();
  TAdaptationShape s;
  s.Kind = kReflectionItem;
  s.X = 10;
  s.T = 20;
  s.TraceSpacing = 1;
  s.Width = std::numeric_limits<std::int32_t>::max();
  for (const float velocity : {0.0f, -1.0f}) {
    s.Velocity = velocity;
    EXPECT_TRUE(AdaptationShapePoints(s).empty()) << velocity;
  }
  s.Velocity = 0.1f;
  s.Width = 3;
  EXPECT_EQ(AdaptationShapePoints(s).size(), 7u);
}
