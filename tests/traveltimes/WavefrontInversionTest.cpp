// The layer building of the wavefront inversion: the refractor found from
// the forward and reverse curves of a two-layer model (closed-form head
// waves), the segments, the distances along the surface, the permittivity.
#include "traveltimes/WavefrontInversion.h"

#include "traveltimes/FDRayTracing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Least-squares slope of y over x.
double Slope(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// Layer 1 of 500 m/s over a refractor of 2000 m/s at 10 m, a line of
// 250 m with the forward shot at 0 and the reverse shot at 250: the curves
// are min(x / v1, x / v2 + 2 h cos(ic) / v1), and both reach the other
// shot with the reciprocal time. Each receiver's wavefront goes down
// through layer 1 alone (the model the inversion starts from), started with
// the time still missing to the curve's largest time. Over the inner 80 %
// of the line the refractor points lie at 10 m within one raster increment,
// and their table times fall off along the refractor with its velocity:
// 2000 m/s within 2 % over those points, within 3 % in each of three
// segments. (Within some 22 m of either shot the first arrivals are direct
// waves, whose wavefronts do not meet the refractor there: those points
// lie shallower.)
TEST(WavefrontInversion, TwoLayerCurvesGiveTheRefractorAndItsVelocity) {
  const double v1 = 500, v2 = 2000, h = 10, length = 250, dx = 0.5;
  const double ti = 2 * h * std::sqrt(1 - (v1 / v2) * (v1 / v2)) / v1;
  auto curve = [&](double x) { return std::min(x / v1, x / v2 + ti); };
  const std::int32_t nx = static_cast<std::int32_t>(length / dx) + 1, nz = 41; // 0 .. 20 m
  TFDRaster s;
  s.Resize(nx, nz, static_cast<float>(1 / v1));
  TFDRaster forward, reverse, t;
  forward.Resize(nx, nz, 0.0f), reverse.Resize(nx, nz, 0.0f);
  const float maxTime = static_cast<float>(curve(length));
  std::vector<double> positions;
  for (double x = 0; x <= length + 1e-9; x += 1) {
    positions.push_back(x);
    const std::int32_t i = static_cast<std::int32_t>(std::lround(x / dx)) + 1;
    // Forward: the receiver at x; reverse: the receiver at x of the shot at
    // the far end.
    ExpandTravelTimes(s, t, i, 1, dx, true, 1, 40);
    AccumulateWavefrontTimes(t, maxTime - static_cast<float>(curve(x)), forward);
    AccumulateWavefrontTimes(t, maxTime - static_cast<float>(curve(length - x)), reverse);
  }
  // The forward and reverse maxima are equal: the reciprocal time.
  const auto points = ScanWavefrontBoundary(forward, reverse, positions, maxTime, 0, 0, dx, 1);
  std::vector<double> x, fwd, rev;
  for (const TWavefrontPoint& p : points) {
    if (p.X < 0.1 * length || p.X > 0.9 * length) continue;
    x.push_back(p.X), fwd.push_back(p.Forward), rev.push_back(p.Reverse);
    EXPECT_NEAR(p.Z, h, dx) << p.X;
  }
  ASSERT_EQ(x.size(), 201u); // every metre from 25 to 225 m
  EXPECT_NEAR(1 / std::fabs(Slope(x, fwd)) / v2, 1.0, 0.02);
  EXPECT_NEAR(1 / std::fabs(Slope(x, rev)) / v2, 1.0, 0.02);
  for (const auto& [first, last] : WavefrontSegments(static_cast<std::int32_t>(x.size()), 3)) {
    const std::vector<double> sx(x.begin() + first - 1, x.begin() + last), sf(fwd.begin() + first - 1, fwd.begin() + last),
        sr(rev.begin() + first - 1, rev.begin() + last);
    const double v = 0.5 * (1 / std::fabs(Slope(sx, sf)) + 1 / std::fabs(Slope(sx, sr)));
    EXPECT_NEAR(v / v2, 1.0, 0.03) << first << ".." << last;
  }
  // Near the shots the points come out shallower.
  ASSERT_FALSE(points.empty());
  EXPECT_LT(points.front().Z, h - 1);
}

TEST(WavefrontInversion, ColumnScanEdgeCases) {
  TFDRaster f, r;
  f.Resize(5, 6, 0.0f), r.Resize(5, 6, 0.0f);
  // Column 2 (x = 1): sums 10, 20, 30, 40 in entries 1..4, reciprocal 30:
  // reached exactly at entry 3, so z = 2 dx without an interpolated part.
  for (std::int32_t k = 1; k <= 4; ++k) f.At(2, k) = 5.0f * k, r.At(2, k) = 5.0f * k;
  // Column 3 (x = 2): 10, then 50 at entry 2: the sum passes 30 half-way.
  f.At(3, 1) = 10, f.At(3, 2) = 50;
  // Column 4 (x = 3): the wavefront of one side never arrived (sum 0 above).
  f.At(4, 2) = 40;
  const auto p = ScanWavefrontBoundary(f, r, {1, 2, 3, 4.5, -3}, 30, 0, 100, 1, 1);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_DOUBLE_EQ(p[0].X, 1);
  EXPECT_DOUBLE_EQ(p[0].Z, 102);
  EXPECT_FLOAT_EQ(p[0].Forward, 15);
  EXPECT_DOUBLE_EQ(p[1].Z, 100 + 1 - 0.5);
  // Only the columns that are multiples of the output scale.
  EXPECT_EQ(ScanWavefrontBoundary(f, r, {1, 2}, 30, 0, 100, 1, 2).size(), 1u);
  // At most about 250 points.
  EXPECT_EQ(WavefrontOutputScale(400, 1), 1);
  EXPECT_EQ(WavefrontOutputScale(1200, 1), 3);
  EXPECT_EQ(WavefrontOutputScale(1200, 0), 3);
}

TEST(WavefrontInversion, SegmentsEpsilonAndDistancesAlongTheSurface) {
  using Segments = std::vector<std::pair<std::int32_t, std::int32_t>>;
  EXPECT_EQ(WavefrontSegments(10, 1), (Segments{{1, 10}}));
  EXPECT_EQ(WavefrontSegments(9, 3), (Segments{{1, 4}, {4, 7}, {7, 9}}));
  // Three points in five segments: length 2, the later ones collapse onto
  // the last point.
  EXPECT_EQ(WavefrontSegments(3, 5), (Segments{{1, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}}));
  EXPECT_DOUBLE_EQ(EpsilonFromVelocity(0.1, 0.3), 9.0);
  EXPECT_DOUBLE_EQ(EpsilonFromVelocity(0, 0.3), 0.0);
  // A surface only at x >= 0, flat to 10 m, then rising by 10 m over the
  // next 10 m: the origin takes the first depth; negative positions go on
  // horizontally beyond it.
  std::vector<std::pair<double, double>> surface{{20, 12}, {10, 2}};
  std::vector<double> v{-5, 0, 5, 15, 20, 25};
  ProfileDistancesAlongTopography(surface, v);
  const double slope = std::sqrt(200.0);
  const std::vector<double> expected{-5, 0, 5, 10 + slope / 2, 10 + slope, 10 + slope + 5};
  ASSERT_EQ(v.size(), expected.size());
  for (std::size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], expected[i], 1e-9) << i;
  // Both sides with an origin point of their own.
  surface = {{-10, 0}, {0, 0}, {10, 10}};
  v = {-10, 10};
  ProfileDistancesAlongTopography(surface, v);
  EXPECT_NEAR(v[0], -10, 1e-12);
  EXPECT_NEAR(v[1], std::sqrt(200.0), 1e-12);
}

} // namespace
