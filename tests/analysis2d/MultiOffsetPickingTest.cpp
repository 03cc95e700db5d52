// The 2D window's pick-velocity settings without the window: the
// heterogeneity factors of the long-offset approximation, the value of a
// click into the two-column strip in both vertical senses, and when the
// interpolation button may stay down.
#include "analysis2d/MultiOffsetPicking.h"

#include "analysis2d/TwoColumnData.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

TEST(MultiOffsetPicking, HeterogeneityFactorsPerSample) {
  Header.SamplesPerTrace = 5;
  const std::vector<float> f = FillHeterogeneityFactors(2);
  ASSERT_EQ(f.size(), 5u);
  for (float x : f)
    EXPECT_FLOAT_EQ(x, 0.02f);
  Header = THeaderGlobals{};
}

TEST(MultiOffsetPicking, StripValueFollowsTheManualRangeAndItsSense) {
  TwoColumnData = {};
  TwoColumnData.TwoColumnMinValue = 1000;
  TwoColumnData.TwoColumnMaxValue = 2000;
  // 108 pixels: 100 between the margins of 4, 10 per pixel.
  struct Case {
    bool flip;
    int y;
    float value;
  } const cases[] = {
      {true, 104, 1000}, {true, 4, 2000}, {true, 54, 1500}, {false, 4, 1000}, {false, 104, 2000}};
  for (const Case& c : cases) {
    TwoColumnData.TwoColumnFlipYAxis = c.flip;
    EXPECT_FLOAT_EQ(StripClickValue(c.y, 108), c.value) << c.flip << " " << c.y;
  }
  TwoColumnData = {};
}

TEST(MultiOffsetPicking, InterpolationNeedsTheStripWithManualScaling) {
  TwoColumnData = {};
  TwoColumnData.Shown = true;
  EXPECT_FALSE(PickVelocityInterpolationAllowed());
  TwoColumnData.TwoColumnManualScaling = true;
  EXPECT_TRUE(PickVelocityInterpolationAllowed());
  TwoColumnData.TwoColumnOverlay = true;
  EXPECT_FALSE(PickVelocityInterpolationAllowed());
  TwoColumnData = {};
}

TEST(MultiOffsetPicking, TheTableHasANameOfItsOwnInTheProject) {
  Settings.ProjectDirectory = "/p/proj";
  EXPECT_EQ(MultiOffsetTableFile(), "/p/proj/MULTIOFFSETVEL.DAT");
}

} // namespace
