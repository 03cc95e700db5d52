#include "modelling/TwoPointVelocity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two points on the straight travel-time line t = x / v of a direct wave.
struct TLineCase {
  const char* Name;
  std::int32_t WaveCode;
  double V;      // in the image's velocity unit (m/ns or m/s)
  double Factor; // time units per velocity unit's time (1 for ns, 1/1000 s in ms)
  double X0, X1;
};

double TimeOnLine(const TLineCase& c, double x) { return x / c.V / c.Factor; }

TEST(TwoPointVelocity, TwoPointsOnAStraightLineGiveItsVelocity) {
  const TLineCase cases[] = {
      {"radar 0.1 m/ns", 1, 0.1, 1, 2, 7},
      {"radar 0.3 m/ns, dragged backwards", 0, 0.3, 1, 9, 1.5},
      {"seismic 2000 m/s (ms)", 10, 2000, 0.001, 10, 110},
      {"seismic 450 m/s, dragged backwards", 12, 450, 0.001, 40, 5},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTwoPointLine line;
    BeginTwoPointLine(line, static_cast<float>(c.X0), static_cast<float>(TimeOnLine(c, c.X0)), 10, 20);
    EXPECT_TRUE(line.Dragging);
    TTwoPointTimeAxis axis;
    axis.VelocityFactor = TravelTimeVelocityFactor(c.WaveCode);
    TTwoPointReading r;
    ReadTwoPointLine(line, static_cast<float>(c.X1), static_cast<float>(TimeOnLine(c, c.X1)), axis, r);
    EXPECT_NEAR(r.Velocity, c.V, c.V * 1e-5);
    const double dx = c.X1 - c.X0, dt = TimeOnLine(c, c.X1) - TimeOnLine(c, c.X0);
    EXPECT_NEAR(r.Length, std::hypot(dx, dt), 1e-4 * std::hypot(dx, dt));
  }
}

// The image shows t - |x| / vred for a shot at x = 0 (times in ms, vred in
// m/ms as the image's units): the velocity read on the reduced line is
// still the true one, on either side of the shot.
TEST(TwoPointVelocity, AReducedDisplayGivesTheTrueVelocity) {
  const double v = 1500, vred = 3; // 1500 m/s under 3000 m/s
  const auto shown = [&](double x) { return std::fabs(x) / v * 1000 - std::fabs(x) / vred; };
  for (const auto& [x0, x1] : {std::pair{20.0, 80.0}, std::pair{-20.0, -80.0}}) {
    SCOPED_TRACE(x0);
    TTwoPointLine line;
    BeginTwoPointLine(line, static_cast<float>(x0), static_cast<float>(shown(x0)), 0, 0);
    TTwoPointTimeAxis axis{true, static_cast<float>(vred), TravelTimeVelocityFactor(10)};
    TTwoPointReading r;
    ReadTwoPointLine(line, static_cast<float>(x1), static_cast<float>(shown(x1)), axis, r);
    EXPECT_NEAR(std::fabs(r.Velocity), v, v * 1e-5);
    // Without the reduction the reduced line's own slope is read.
    axis.Reduced = false;
    ReadTwoPointLine(line, static_cast<float>(x1), static_cast<float>(shown(x1)), axis, r);
    EXPECT_NEAR(std::fabs(r.Velocity), 1 / (1 / v - 1 / (vred * 1000)), 0.1);
  }
}

TEST(TwoPointVelocity, AVerticalOrHorizontalLineHasNoVelocityAndKeepsTheLength) {
  TTwoPointLine line;
  BeginTwoPointLine(line, 5, 50, 0, 0);
  TTwoPointTimeAxis axis;
  TTwoPointReading r;
  ReadTwoPointLine(line, 8, 54, axis, r);
  EXPECT_FLOAT_EQ(r.Length, 5);
  EXPECT_FLOAT_EQ(r.Velocity, 0.75f); // 3 m in 4 ns
  for (const auto& [x, t] : {std::pair{5.0f, 70.0f}, std::pair{9.0f, 50.0f}}) {
    ReadTwoPointLine(line, x, t, axis, r);
    EXPECT_EQ(r.Velocity, 0);
    EXPECT_FLOAT_EQ(r.Length, 5);
  }
}

} // namespace
