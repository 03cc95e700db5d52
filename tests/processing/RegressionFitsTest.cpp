#include "processing/RegressionFits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Rows "name v1 v2 ..." of the grid-search reference (script in data/), each
// from index 1.
std::map<std::string, std::vector<float>> GridReference() {
  std::map<std::string, std::vector<float>> rows;
  std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/processing/data/gradient_grid_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    std::vector<float> v{0.0f};
    double x = 0;
    while (fields >> x)
      v.push_back(static_cast<float>(x));
    rows[name] = v;
  }
  return rows;
}

} // namespace

TEST(RegressionFit, ALineGivesItsReciprocalSlopeCorrelationAndIntercept) {
  const std::vector<float> x{0, 1, 2, 4, 7, 9};
  std::vector<float> t(x.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    t[i] = 2 + 0.5f * x[i];
  float rs = -1, r2 = -1, t0 = -1;
  RegressionFit(x.data(), t.data(), 1, rs, r2, t0, 5, 0);
  EXPECT_NEAR(rs, 2.0f, 1e-5f);
  EXPECT_NEAR(r2, 1.0f, 1e-5f);
  EXPECT_NEAR(t0, 2.0f, 1e-5f);
  // The offset moves the intercept to the time at that position.
  RegressionFit(x.data(), t.data(), 1, rs, r2, t0, 5, 2);
  EXPECT_NEAR(t0, 3.0f, 1e-5f);
}

TEST(RegressionFit, EqualPositionsOrASinglePointGiveZeros) {
  const std::vector<float> x{0, 3, 3}, t{0, 1, 2};
  float rs = -1, r2 = -1, t0 = -1;
  RegressionFit(x.data(), t.data(), 1, rs, r2, t0, 2, 0);
  EXPECT_EQ(rs, 0.0f);
  EXPECT_EQ(r2, 0.0f);
  EXPECT_EQ(t0, 0.0f);
  RegressionFit(x.data(), t.data(), 2, rs, r2, t0, 2, 0);
  EXPECT_EQ(rs, 0.0f);
}

TEST(GradientGridSearch, EqualsTheExhaustiveEvaluationOfTheGrid) {
  const auto ref = GridReference();
  ASSERT_EQ(ref.count("positions"), 1u) << "reference file missing";
  const std::vector<float>& x = ref.at("positions");
  const std::vector<float>& t = ref.at("times");
  float g10 = 0, v = 0;
  FitGradientVelocityGridSearch(x.data(), t.data(), 1, g10, v, 1.0f, static_cast<std::int32_t>(x.size() - 1),
                                2);
  EXPECT_FLOAT_EQ(v, ref.at("velocity")[1]);
  EXPECT_FLOAT_EQ(g10, ref.at("gradient10")[1]);
}

TEST(GradientGridSearch, TiesKeepTheSmallestVelocityAndGradient) {
  // Times of zero are missed by every model equally little when the
  // distances are zero: the first cell of the grid wins.
  const std::vector<float> x{0, 0, 0, 0}, t{0, 0, 0, 0};
  float g10 = -1, v = -1;
  FitGradientVelocityGridSearch(x.data(), t.data(), 1, g10, v, 2.0f, 3, 0);
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(g10, 0.0f);
  // No model exists without a positive reference velocity.
  FitGradientVelocityGridSearch(x.data(), t.data(), 1, g10, v, 0.0f, 3, 0);
  EXPECT_EQ(v, 0.0f);
}
