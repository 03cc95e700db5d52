// The intercept-time and VSP evaluation of straight-line adaptations.
#include "analysis2d/InterceptTimeTable.h"

#include "interpretation/AdaptationFiles.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A line through (x, t) with velocity v (displayed unit m/ns on an ns, m profile).
TAdaptationItemRecord Line(float v, float x, float t) {
  // The reset fills the fields that are not set below, so it has to come first.
  TAdaptationItemRecord item;
  ResetAdaptationItem(item);
  item.ItemType = kInterceptItem;
  item.Velocity = v;
  item.X = x;
  item.T = t;
  return item;
}

class InterceptTimeTable : public ::testing::Test {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    Header.TimeDimension = "ns";
    Header.DistanceDimension = "METER";
    Settings.VelocityDimension = "m/ns";
    ResetAdaptationItems();
  }
  void TearDown() override { ResetAdaptationItems(); }
  // UpdateInterceptTimes writes its results into the items themselves. Without VSP, X2 is the
  // intercept time and T2 the depth; with VSP, X2 is the thickness and T2 the depth.
  auto& Items() { return VelocityFunctions.AdaptationItems; }
};

TEST_F(InterceptTimeTable, OneLineAndEqualVelocitiesGiveNoDepth) {
  Items() = {Line(0.1f, 10, 100)};
  UpdateInterceptTimes(false);
  EXPECT_FLOAT_EQ(Items()[0].X2, 0);
  EXPECT_FLOAT_EQ(Items()[0].T2, 0);
  // Equal velocities make asin(v1 / v2) a right angle with cosine 0, by which the depth formula
  // would divide; the depth stays 0 instead.
  Items() = {Line(0.1f, 10, 100), Line(0.1f, 30, 320)};
  UpdateInterceptTimes(false);
  EXPECT_FLOAT_EQ(Items()[0].T2, 0);
}

TEST_F(InterceptTimeTable, ThreeLayersFollowTheInterceptTimeFormula) {
  const float v1 = 0.1f, v2 = 0.2f, v3 = 0.4f;
  // Negative typed velocities count (and are kept) as their absolute values.
  Items() = {Line(v1, 10, 100), Line(-v2, 40, 260), Line(v3, 80, 330)};
  Header.ShotPosition = 0;
  UpdateInterceptTimes(false);
  EXPECT_FLOAT_EQ(Items()[1].Velocity, v2);
  // The intercept is t - x / v, here 60 and 130. They lead to h1 of about 3.46 and h2 of about
  // 7.27, so the second depth is about 10.73.
  const double tau2 = 260 - 40 / v2, tau3 = 330 - 80 / v3;
  EXPECT_NEAR(Items()[1].X2, tau2, 1e-3);
  EXPECT_NEAR(Items()[2].X2, tau3, 1e-3);
  const double h1 = tau2 * v1 / (2 * std::cos(std::asin(v1 / v2)));
  const double s = 2 * h1 * std::sqrt(v3 * v3 - v1 * v1) / (v3 * v1);
  const double h2 = (tau3 - s) * 0.5 * v2 / std::cos(std::asin(v2 / v3));
  EXPECT_NEAR(Items()[0].T2, h1, 1e-3);
  EXPECT_NEAR(Items()[1].T2, h1 + h2, 1e-3);
  // The last line has no faster one after it to mark its lower edge, so it gets no depth.
  EXPECT_FLOAT_EQ(Items()[2].T2, 0);
  const auto rows = InterceptTableRows(false);
  // One heading row and one row per line, so rows[2] belongs to Items()[1].
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"no.", "depth", "velocity", "intercepttime", "distance", "time"}));
  EXPECT_EQ(rows[2][0], "2");
  EXPECT_NEAR(std::stod(rows[2][1]), h1 + h2, 1e-3);
}

TEST_F(InterceptTimeTable, VspThicknessesAddUpToDepths) {
  Header.ShotLateralOffset = 1;
  Items() = {Line(0.1f, 0, 50), Line(0.2f, 0, 80)};
  // Times are one-way: 50 * 0.1 = 5, then (80 - 50) * 0.2 = 6. The offset 1 enters the depths
  // once, giving 6 and 12.
  UpdateInterceptTimes(true);
  EXPECT_FLOAT_EQ(Items()[0].X2, 5);
  EXPECT_FLOAT_EQ(Items()[0].T2, 6);
  EXPECT_FLOAT_EQ(Items()[1].X2, 6);
  EXPECT_FLOAT_EQ(Items()[1].T2, 12);
  EXPECT_EQ(InterceptTableRows(true)[0],
            (std::vector<std::string>{"no.", "depth", "velocity", "thickness", "time"}));
}

} // namespace
