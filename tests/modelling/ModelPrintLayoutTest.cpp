#include "modelling/ModelPrintLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(ModelPrintLayout, AxisLengthsToScaleComeFromTheShownRange) {
  TPrintSettings s;
  s.PrintXAxisLength = 7, s.PrintYAxisLength = 5;
  // Without the scale outputs the typed lengths stay.
  ModelPrintAxisLengths(0, 40, 0, 10, 1, s);
  EXPECT_FLOAT_EQ(s.PrintXAxisLength, 7);
  EXPECT_FLOAT_EQ(s.PrintYAxisLength, 5);
  // 1:200 over 20 m of a zoomed view is 10 cm; 1:100 over 10 m is 10 cm.
  s.PrintXScaleOutput = s.PrintYScaleOutput = true;
  s.PrintXScale = 200, s.PrintYScale = 100;
  ModelPrintAxisLengths(30, 50, 5, 15, 1, s);
  EXPECT_FLOAT_EQ(s.PrintXAxisLength, 10);
  EXPECT_FLOAT_EQ(s.PrintYAxisLength, 10);
  // In feet (3.2808 units a metre) the same paper length needs 3.28 times
  // the range.
  ModelPrintAxisLengths(0, 65.616f, 0, 32.808f, 3.2808f, s);
  EXPECT_NEAR(s.PrintXAxisLength, 10, 1e-4);
  EXPECT_NEAR(s.PrintYAxisLength, 10, 1e-4);
}

TEST(ModelPrintLayout, StripsMeetWithoutGapsAndALastNarrowerOneEndsThem) {
  struct Case {
    int left, width, n;
    std::vector<std::pair<int, int>> strips; // left, width
  };
  const Case cases[] = {
      {10, 100, 1, {{10, 100}}},
      {10, 100, 4, {{10, 25}, {35, 25}, {60, 25}, {85, 25}}},
      {10, 100, 3, {{10, 33}, {43, 33}, {76, 33}, {109, 1}}},
      {0, 5, 9, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {0, 0, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " in " << c.n);
    const auto strips = ModelPrintStrips(c.left, c.width, c.n, 100.0f, 0.5f);
    ASSERT_EQ(strips.size(), c.strips.size());
    int next = c.left;
    for (std::size_t k = 0; k < strips.size(); ++k) {
      EXPECT_EQ(strips[k].Left, c.strips[k].first);
      EXPECT_EQ(strips[k].Width, c.strips[k].second);
      EXPECT_EQ(strips[k].Left, next) << "strip " << k << " leaves a gap";
      // Each part starts at the model x of its own left edge.
      EXPECT_FLOAT_EQ(strips[k].XStart, 100.0f + 0.5f * static_cast<float>(strips[k].Left - c.left));
      next = strips[k].Left + strips[k].Width;
    }
    if (!strips.empty()) EXPECT_EQ(next, c.left + c.width);
  }
}

TEST(ModelPrintLayout, PartitionsByPictureSize) {
  EXPECT_EQ(ModelPrintPartitions(1000, 1000, 4000000), 1);
  EXPECT_EQ(ModelPrintPartitions(1000, 1001, 4000000), 2);
  EXPECT_EQ(ModelPrintPartitions(3000, 1000, 4000000), 4);
  EXPECT_EQ(ModelPrintPartitions(0, 1000, 4000000), 1);
}

} // namespace
