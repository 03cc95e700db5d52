// Declipping and unwrapping: clipped runs repaired by the cubic through the
// good samples around them (three ways of telling a clipped run), wrapped
// integer data lifted back by one period, the scaling factor, the samples at
// the trace ends, and the ten-character prefix rule of the step names.
#include "NamedFilterFixture.h"

#include "datafile/FileHeader.h"
#include "model/StepGlobals.h"
#include "processing/DeclipUnwrap.h"
#include "processing/NamedTraceFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

class DeclipUnwrapTest : public namedfiltertest::NamedFilterRun {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    StepGlobals = TStepGlobals{};
  }
  void TearDown() override {
    Header = THeaderGlobals{};
    StepGlobals = TStepGlobals{};
  }
  // Runs the named step on x (the grid sized to it).
  std::vector<float> Run(const std::string& name, const std::vector<float>& x, float fv1, float fv2) {
    SetGrid(static_cast<int>(x.size()), 0.5f, 0);
    SetInput(x);
    StepGlobals.StepName = name;
    StepGlobals.StepFilterValue1 = fv1;
    StepGlobals.StepFilterValue2 = fv2;
    Apply(1, 99);
    return Output(static_cast<int>(x.size()));
  }
};

std::vector<float> SineTrace(int n, double amplitude, double period) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    x[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * kPi * (i + 0.3) / period));
  return x;
}

std::vector<float> Clip(std::vector<float> x, float level) {
  for (float& v : x)
    v = std::clamp(v, -level, level);
  return x;
}

double MaxError(const std::vector<float>& a, const std::vector<float>& b) {
  double e = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    e = std::max(e, std::fabs(static_cast<double>(a[i]) - b[i]));
  return e;
}

TEST(PolynomialInterpolateTest, NevilleReproducesACubicAndStopsAtEqualAbscissae) {
  auto cubic = [](double x) { return 2 - x + 0.5 * x * x - 0.25 * x * x * x; };
  const std::array<double, 4> xs{1, 2, 7, 8};
  std::array<double, 4> ys{};
  for (int k = 0; k < 4; ++k)
    ys[static_cast<std::size_t>(k)] = cubic(xs[static_cast<std::size_t>(k)]);
  for (double x : {1.0, 3.0, 4.5, 6.0, 8.0}) {
    double error = 1, y = 0;
    PolynomialInterpolate(xs, ys, 4, error, y, x);
    EXPECT_NEAR(y, cubic(x), 1e-9) << x;
  }
  // Two equal xs: the value of the nearest point, no division by zero.
  const std::array<double, 4> twice{1, 1, 7, 8};
  double error = 0, y = 0;
  PolynomialInterpolate(twice, ys, 4, error, y, 7.2);
  EXPECT_EQ(y, ys[2]);
}

TEST_F(DeclipUnwrapTest, ClippedSineIsRestoredByTheMaxValueVariant) {
  // The last crest (samples 191..200) is clipped right into the trace end.
  const std::vector<float> truth = SineTrace(200, 1000, 60);
  const std::vector<float> clipped = Clip(truth, 800);
  const std::vector<float> y = Run("declipping/max.value", clipped, 1, 800);
  EXPECT_TRUE(known);
  const std::vector<float> inside(truth.begin(), truth.begin() + 180), repaired(y.begin(), y.begin() + 180);
  ASSERT_GT(MaxError(std::vector<float>(clipped.begin(), clipped.begin() + 180), inside), 190);
  EXPECT_LT(MaxError(repaired, inside), 20);
  EXPECT_GT(*std::max_element(repaired.begin(), repaired.end()), 980);
  EXPECT_LT(*std::min_element(repaired.begin(), repaired.end()), -980);
  // The crest at the end has no good samples after it: left as recorded.
  ASSERT_EQ(clipped[190], 800);
  for (int i = 190; i < 200; ++i)
    EXPECT_EQ(y[static_cast<std::size_t>(i)], clipped[static_cast<std::size_t>(i)]) << i + 1;
}

TEST_F(DeclipUnwrapTest, UnclippedTraceIsOnlyScaled) {
  const std::vector<float> x = SineTrace(120, 500, 37);
  for (const char* name : {"declipping/max.value", "declipping/plateau", "declipping/threshold"}) {
    const float threshold = std::string(name) == "declipping/plateau" ? 0.0f : 501.0f;
    const std::vector<float> y = Run(name, x, 2, threshold);
    for (std::size_t i = 0; i < x.size(); ++i)
      ASSERT_EQ(y[i], 2 * x[i]) << name << " sample " << i + 1;
  }
}

TEST_F(DeclipUnwrapTest, PlateauTreatsEveryRunOfEqualSamplesAsClippedButNotAtTheEnds) {
  // Runs of equal values at samples 1-2, 4-5 (zeros), 7-8 and 10-12 (the end).
  const std::vector<float> x{5, 5, 1, 0, 0, 3, 4, 4, 2, 6, 6, 6};
  const std::vector<float> y = Run("declipping/plateau", x, 1, 0);
  // Samples 4 and 5 lie on the cubic through samples 2, 3, 6 and 7, samples
  // 7 and 8 on the one through 5, 6, 9 and 10 (the zeros as recorded).
  auto onCubic = [&](std::array<double, 4> xs, int j) {
    std::array<double, 4> ys{};
    for (int k = 0; k < 4; ++k)
      ys[static_cast<std::size_t>(k)] = x[static_cast<std::size_t>(xs[static_cast<std::size_t>(k)] - 1)];
    double error = 0, value = 0;
    PolynomialInterpolate(xs, ys, 4, error, value, j);
    return static_cast<float>(value);
  };
  EXPECT_FLOAT_EQ(y[3], onCubic({2, 3, 6, 7}, 4));
  EXPECT_FLOAT_EQ(y[4], onCubic({2, 3, 6, 7}, 5));
  EXPECT_FLOAT_EQ(y[6], onCubic({5, 6, 9, 10}, 7));
  EXPECT_FLOAT_EQ(y[7], onCubic({5, 6, 9, 10}, 8));
  EXPECT_NE(y[3], 0.0f);
  // Samples 1, 2, N - 1, N and the run that runs into them stay; so do the
  // good samples between the runs.
  for (int i : {1, 2, 3, 6, 9, 10, 11, 12})
    EXPECT_EQ(y[static_cast<std::size_t>(i - 1)], x[static_cast<std::size_t>(i - 1)]) << i;
  // A run from sample 2 on is not bracketed either.
  EXPECT_EQ(Run("declipping/plateau", {1, 7, 7, 7, 3, 2, 1}, 1, 0),
            (std::vector<float>{1, 7, 7, 7, 3, 2, 1}));
}

TEST_F(DeclipUnwrapTest, ThresholdVariantAcceptsRunsOfMixedValuesBeyondTheThreshold) {
  // Samples 4..6 all reach 90 in magnitude but differ; the cubic through
  // samples 2, 3, 7 and 8 (40, 70, 70, 40) gives the arc 88, 94, 88.
  const std::vector<float> x{0, 40, 70, 95, 97, 92, 70, 40, 0, 0};
  std::vector<float> y = Run("declipping/threshold", x, 1, 90);
  EXPECT_EQ(y, (std::vector<float>{0, 40, 70, 88, 94, 88, 70, 40, 0, 0}));
  // The other variants want one repeated value: nothing to repair.
  y = Run("declipping/max.value", x, 1, 90);
  EXPECT_EQ(y, x);
}

TEST_F(DeclipUnwrapTest, StepNamesMatchByTheirFirstTenCharactersCaseSensitively) {
  const std::vector<float> x{1, 2, 3, 4};
  EXPECT_EQ(Run("declipping/plateau", x, 3, 0), (std::vector<float>{3, 6, 9, 12}));
  EXPECT_TRUE(known);
  EXPECT_EQ(Run("unwrapping", x, -1, 32768), (std::vector<float>{-1, -2, -3, -4}));
  EXPECT_TRUE(known);
  for (const char* name : {"Declipping/plateau", "declippin", "Unwrapping", "unwrap"}) {
    EXPECT_EQ(Run(name, x, 3, 0), (std::vector<float>{0, 0, 0, 0})) << name;
    EXPECT_FALSE(known) << name;
  }
}

TEST_F(DeclipUnwrapTest, WrappedRampIsLiftedBackByOnePeriod) {
  // A 16-bit ramp from 32000 upward by 250 wraps at 32767 to -32768 and
  // beyond; the stored values are 65536 too low.
  std::vector<float> truth, stored;
  for (int i = 0; i < 12; ++i) {
    const int v = 32000 + 250 * i;
    truth.push_back(static_cast<float>(v));
    stored.push_back(static_cast<float>(v > 32767 ? v - 65536 : v));
  }
  EXPECT_EQ(Run("unwrapping", stored, 1, 32768), [&] {
    std::vector<float> expected = truth;
    // The last two samples are never changed.
    expected[10] = stored[10];
    expected[11] = stored[11];
    return expected;
  }());
  // From 32760 to -32760: lifted by 2W to 32776; the jump back at sample 6
  // ends the run and keeps its value. A run after a negative sample is
  // lowered.
  const std::vector<float> x{32700, 32740,  32760, -32760, -32750, 32755, 100,
                             -200,  -32760, 32760, 32750,  0,      0};
  const std::vector<float> y = Run("unwrapping", x, 1, 32768);
  EXPECT_EQ(y, (std::vector<float>{32700, 32740, 32760, 32776, 32786, 32755, 100, -200, -32760, -32776,
                                   -32786, 0, 0}));
}

TEST_F(DeclipUnwrapTest, NonPositiveWrappingValueUnwrapsNothing) {
  const std::vector<float> x{1, 5, -7, 9, 2, 3};
  EXPECT_EQ(Run("unwrapping", x, 1, 0), x);
  EXPECT_EQ(Run("unwrapping", x, 1, -10), x);
}

} // namespace
