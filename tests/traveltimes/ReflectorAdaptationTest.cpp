// The reflector adaptation's step against the closed form of a flat
// reflector's two-way times, t = 2 sqrt(h^2 + (x / 2)^2) / v, and its rules
// for half steps, zero offsets, points without hits and thinning.
#include "traveltimes/ReflectorAdaptation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kV = 1.0; // m/ms

// Points every metre from 0 to 100 at depth z, on the raster row nearest
// to it (raster increment dx from 0).
TAdaptationGeometry Flat(double z, std::int32_t points = 101, double dx = 1) {
  TAdaptationGeometry g;
  g.Columns.assign(static_cast<std::size_t>(points) + 2, 0);
  g.Rows.assign(g.Columns.size(), 0);
  g.Count = points + 1;
  g.Dx = dx;
  const auto step = static_cast<std::int32_t>(std::lround(1 / dx));
  for (std::int32_t i = 2; i <= g.Count; ++i) {
    g.Columns[static_cast<std::size_t>(i)] = (i - 2) * step + 1;
    g.Rows[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::lround(z / dx)) + 1;
  }
  g.ZMax = 50;
  return g;
}

// Shots every 10 m from 0 to 80, receivers 2 .. 20 m beyond each, times of a
// flat reflector at depth h.
std::vector<TPickRecord> Picks(double h) {
  std::vector<TPickRecord> p;
  for (double s = 0; s <= 80; s += 10)
    for (double o = 2; o <= 20; o += 2) {
      TPickRecord r{};
      r.ShotX = s, r.RecX = s + o;
      r.Time = 2 * std::hypot(h, o / 2) / kV;
      p.push_back(r);
    }
  return p;
}

const auto kMedium = [](std::int32_t, std::int32_t) { return kV; };

// A flat reflector at 10 m and the data times of one at 12 m: step after
// step (the computed times of the new depth, rastered at 0.25 m) the layer
// ends within one raster increment of 12 m everywhere.
TEST(ReflectorAdaptation, FlatReflectorMovesToTheDepthOfTheDataTimes) {
  const std::vector<TPickRecord> data = Picks(12);
  double depth = 10;
  TAdaptationStep s;
  for (int it = 0; it < 5; ++it) {
    const std::vector<TPickRecord> computed = Picks(depth);
    TAdaptationPicks p{data.data(), static_cast<std::int32_t>(data.size()), computed.data(),
                       static_cast<std::int32_t>(computed.size()), 0};
    s = AdaptReflectorStep(Flat(depth, 101, 0.25), p, kMedium, 1);
    ASSERT_FALSE(s.LayerZ.empty());
    double mean = 0;
    for (double z : s.LayerZ) mean += z;
    depth = mean / static_cast<double>(s.LayerZ.size());
  }
  for (double z : s.LayerZ) EXPECT_NEAR(z, 12, 0.25);
  // Midpoints lie from 1 to 90 m: the points before and after take the
  // nearest hit's depth.
  EXPECT_EQ(s.Hits[2], 0);
  EXPECT_GT(s.Hits[12], 0);
  EXPECT_DOUBLE_EQ(s.NewDepth[2], s.NewDepth[3]);
  EXPECT_EQ(s.Hits[102], 0);
}

// Half steps in state 2; a computed pick whose source and receiver
// coincide gives nothing; only the first matching data pick counts.
TEST(ReflectorAdaptation, HalfStepsZeroOffsetsAndFirstMatch) {
  TPickRecord c{}, d{}, e{};
  c.ShotX = 40, c.RecX = 60, c.Time = 2 * std::hypot(10.0, 10.0);
  d = c, d.Time = c.Time + 2;
  e = c, e.Time = c.Time + 20; // a later match: not used
  const std::vector<TPickRecord> data{d, e};
  const TAdaptationPicks p{data.data(), 2, &c, 1, 0};
  const auto one = AdaptReflectorStep(Flat(10), p, kMedium, 1), two = AdaptReflectorStep(Flat(10), p, kMedium, 2);
  // The point under the midpoint at 50 m: 0.5 dt v cos(45 degrees).
  EXPECT_EQ(one.Hits[52], 1);
  EXPECT_NEAR(one.NewDepth[52] - 10, 0.5 * 2 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(two.NewDepth[52] - 10, (one.NewDepth[52] - 10) / 2, 1e-9);
  TPickRecord z = c;
  z.RecX = z.ShotX;
  const TAdaptationPicks none{data.data(), 2, &z, 1, 0};
  const auto zero = AdaptReflectorStep(Flat(10), none, kMedium, 1);
  for (int h : zero.Hits) EXPECT_EQ(h, 0);
  // Without any hit every point keeps its depth.
  for (double v : zero.LayerZ) EXPECT_DOUBLE_EQ(v, 10);
  // A medium without a velocity above the point gives no correction.
  const auto dry = AdaptReflectorStep(Flat(10), p, [](std::int32_t, std::int32_t) { return -1.0; }, 1);
  EXPECT_EQ(dry.Hits[52], 0);
}

// 600 reflector points: a smoothing window of 3, every third point a layer
// point; new depths deeper than the view's bottom are held there.
TEST(ReflectorAdaptation, ManyPointsAreSmoothedAndThinned) {
  TAdaptationGeometry g = Flat(10, 599); // points 2..600
  g.ZMax = 10.5;
  TPickRecord c{}, d{};
  c.ShotX = 40, c.RecX = 60, c.Time = 2 * std::hypot(10.0, 10.0);
  d = c, d.Time = c.Time + 4;
  const TAdaptationPicks p{&d, 1, &c, 1, 0};
  const auto s = AdaptReflectorStep(g, p, kMedium, 1);
  EXPECT_EQ(s.Window, 3);
  ASSERT_EQ(s.LayerX.size(), 200u);
  EXPECT_DOUBLE_EQ(s.LayerX[0], s.X[3]);
  EXPECT_DOUBLE_EQ(s.LayerX[1], s.X[6]);
  for (double z : s.LayerZ) EXPECT_LE(z, 10.5);
  // Smoothed over points i - 0 .. i + 2 (W div 2 = 1).
  EXPECT_NEAR(s.Smoothed[10], (s.NewDepth[10] + s.NewDepth[11] + s.NewDepth[12]) / 3, 1e-12);
}

} // namespace
