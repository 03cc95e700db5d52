// "3D-FD": the simulator on 3D rasters (slices written by the modelling
// rasteriser, the parameter file with dimension code 11) against the closed
// forms of point sources in a homogeneous space, the free surface, and the
// thread-count rule.
#include "FdSimTestSupport.h"

#include <fstream>
#include <iterator>

namespace {

using fdtest::Trace;

// The simulator's signal 2 (Ricker, delayed by one period), its derivative
// and its integral, from the textbook form.
double Ricker(double t, double period) {
  const double a = M_PI * (t - period) / period;
  return (1 - 2 * a * a) * std::exp(-a * a);
}
double RickerDerivative(double t, double period) {
  const double a = M_PI * (t - period) / period;
  return (-6 * a + 4 * a * a * a) * std::exp(-a * a) * M_PI / period;
}
double RickerIntegral(double t, double period) {
  const double a = M_PI * (t - period) / period;
  return period / M_PI * a * std::exp(-a * a);
}

class ThreeD : public fdtest::FdProject {};

// The lag in [from, to] of the largest correlation of trace t with the
// shape e (samples, refined by a parabola); of the largest magnitude with
// the sign the two have unshifted, or (positive) of the largest value.
double CorrelationLag(const Trace& t, const Trace& e, int from = -40, int to = 40, bool positive = false) {
  const int n = static_cast<int>(t.size());
  auto at = [&](int lag) {
    double s = 0;
    for (int i = 0; i < n; ++i)
      if (i + lag >= 0 && i + lag < n) s += t[static_cast<std::size_t>(i + lag)] * e[static_cast<std::size_t>(i)];
    return s;
  };
  const double sign = positive || at(0) >= 0 ? 1 : -1;
  int best = from;
  for (int lag = from; lag <= to; ++lag)
    if (sign * at(lag) > sign * at(best)) best = lag;
  const double a = sign * at(best - 1), b = sign * at(best), c = sign * at(best + 1), d = a - 2 * b + c;
  return best + (d != 0 ? 0.5 * (a - c) / d : 0.0);
}

// A point source in a homogeneous space; receivers along x through the
// source at offsets of 20, 30 and 40 raster increments. A source fed with
// w(t) dt a step at one node is a point source of strength dx^3 w(t); the
// exact responses (t' = t - r / v, W the integral of w, k = dx^3 / (4 pi)):
//   acoustic, pressure fed at the node:  p  = k w'(t') / (v^2 r)
//   electromagnetic, Ey fed (a dipole), broadside:
//                                        Ey = k (W(t') / r^3 + w(t') / (v r^2) + w'(t') / (v^2 r))
//   elastic explosion (the three normal stresses fed), radial displacement:
//                                        ux = -k / (rho v^2) (W(t') / r^2 + w(t') / (v r))
// Each trace has the exact shape (correlation 0.99), its time (lag within
// half a sample) and its size (within 2 %): the 1 / r spreading of 3D, not
// the 1 / sqrt(r) of 2D, and the near fields of the dipole and the explosion.
TEST_F(ThreeD, PointSourcePulsesFollowTheExactSolutionsOfThreeDimensions) {
  const fdtest::TDirectCase cases[] = {
      {"acoustic", 11, {2000, 0, 1}, 1, 0.2f, 10, "PT", 2.0, 0},
      {"electromagnetic eps 4", 0, {4, 1, 0}, 0.05f, 0.15f, 6, "EY", 0.299792458 / 2, 0},
      // vx lies half a cell beyond its node.
      {"elastic explosion", 10, {2000, 1000, 1}, 1, 0.2f, 10, "UX", 2.0, 0, 0.5},
  };
  for (const fdtest::TDirectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    WaveCode(c.WaveCode);
    const float d = c.Dx;
    Raster3D(0, 60 * d, 0, 16 * d, 0, 16 * d, d);
    Layer(1, 0, c.Medium);
    rec.DeltaT = c.Dt, rec.SignalPeriod = c.Period, rec.SignalType = 2;
    rec.SourceX = 10 * d, rec.SourceZ = 8 * d, rec.CutY = 8 * d;
    rec.BoundaryCondition = 1;
    if (c.WaveCode >= 10) rec.Excitation[0] = 1, rec.Excitation[1] = 0;
    for (int k = 0; k < 6; ++k) rec.Registration[k] = 0;
    rec.Registration[1] = 1; // EY, or UX
    Line(30 * d, 8 * d, 50 * d, 8 * d);
    rec.XZScaling = 10;
    rec.TMax = static_cast<float>(40 * d / c.Velocity + 3 * c.Period);
    Prepare3D();
    ASSERT_EQ(Run(2), 0) << message;
    const auto t = Traces(std::string("m") + c.Component);
    ASSERT_EQ(t.size(), 3u);
    const double v = c.Velocity, k = double(d) * d * d / (4 * M_PI);
    for (std::size_t j = 0; j < 3; ++j) {
      const double r = (20 + 10 * static_cast<double>(j) + c.Shift) * d;
      SCOPED_TRACE(r);
      Trace exact;
      for (std::size_t i = 0; i < t[j].size(); ++i) {
        const double tau = static_cast<double>(i) * c.Dt - r / v;
        const double w = Ricker(tau, c.Period), dw = RickerDerivative(tau, c.Period), iw = RickerIntegral(tau, c.Period);
        if (c.WaveCode == 11) exact.push_back(k * dw / (v * v * r));
        else if (c.WaveCode < 10) exact.push_back(k * (iw / (r * r * r) + w / (v * r * r) + dw / (v * v * r)));
        else exact.push_back(-k / (c.Medium[2] * v * v) * (iw / (r * r) + w / (v * r)));
      }
      double te = 0, ee = 0, tt = 0;
      for (std::size_t i = 0; i < exact.size(); ++i) te += t[j][i] * exact[i], ee += exact[i] * exact[i], tt += t[j][i] * t[j][i];
      ASSERT_GT(ee, 0);
      ASSERT_GT(tt, 0);
      EXPECT_GT(te / std::sqrt(ee * tt), 0.99);
      EXPECT_NEAR(te / ee, 1.0, 0.02);
      EXPECT_NEAR(CorrelationLag(t[j], exact), 0.0, 0.5);
    }
  }
}

// One 3D model run at two time steps: the same peaks within 2 % (the
// source enters as a rate, times the step).
TEST_F(ThreeD, PeaksDoNotDependOnTheTimeStep) {
  struct Case {
    const char* Name;
    std::int32_t WaveCode;
    std::array<float, 3> Medium;
    const char* Component;
  };
  const Case cases[] = {{"acoustic", 11, {2000, 0, 1}, "PT"}, {"elastic explosion", 10, {2000, 1000, 1}, "UX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::vector<double>> peaks;
    for (float dt : {0.2f, 0.25f}) {
      SCOPED_TRACE(dt);
      SetUp();
      WaveCode(c.WaveCode);
      Raster3D(0, 40, 0, 12, 0, 12, 1);
      Layer(1, 0, c.Medium);
      rec.DeltaT = dt, rec.SignalPeriod = 10, rec.SignalType = 2;
      rec.SourceX = 8, rec.SourceZ = 6, rec.CutY = 6;
      rec.BoundaryCondition = 1;
      rec.Excitation[0] = 1, rec.Excitation[1] = 0;
      for (int k = 0; k < 6; ++k) rec.Registration[k] = 0;
      rec.Registration[1] = 1;
      Line(18, 6, 28, 6);
      rec.XZScaling = 10; // offsets of 10 and 20 m
      rec.TMax = 20 / 2.0f + 2 * rec.SignalPeriod; // the peak at 20 ms
      Prepare3D();
      ASSERT_EQ(Run(2), 0) << message;
      const auto t = Traces(std::string("m") + c.Component);
      ASSERT_EQ(t.size(), 2u);
      peaks.push_back({fdtest::PeakValue(t[0]), fdtest::PeakValue(t[1])});
      ASSERT_NE(peaks.back()[0], 0);
    }
    for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(peaks[1][j] / peaks[0][j], 1.0, 0.02) << j;
  }
}

// The Rayleigh velocity of a Poisson solid: the root c / vs of
// (2 - xi^2)^2 = 4 sqrt(1 - xi^2 / 3) sqrt(1 - xi^2), 0.919402.
TEST_F(ThreeD, ElasticFreeSurfaceCarriesTheRayleighWave) {
  // An explosion one metre under the free surface of a Poisson solid: along
  // the surface the vertical displacement is the Rayleigh wave, whose far
  // field keeps its shape; the lag between receivers 40 and 60 m out gives its
  // velocity within 1.5 % (12 raster increments a Rayleigh wavelength).
  const double vp = 2000, vs = vp / std::sqrt(3.0), vr = 0.919402 * vs;
  WaveCode(10);
  Raster3D(0, 80, 0, 16, 0, 16, 1);
  Layer(1, 0, {static_cast<float>(vp), static_cast<float>(vs), 1});
  rec.FreeSurface = 1;
  rec.DeltaT = 0.2f, rec.SignalPeriod = 12, rec.SignalType = 2;
  rec.SourceX = 10, rec.SourceZ = 1, rec.CutY = 8;
  rec.Excitation[0] = 1, rec.Excitation[1] = 0;
  rec.Registration[0] = 1, rec.Registration[1] = 0;
  Line(50, 0, 70, 0);
  rec.XZScaling = 20;
  rec.TMax = static_cast<float>(60 / vr * 1000 + 3 * rec.SignalPeriod);
  Prepare3D();
  ASSERT_EQ(Run(3), 0) << message;
  const auto t = Traces("mWZ");
  ASSERT_EQ(t.size(), 2u);
  for (std::size_t j = 0; j + 1 < t.size(); ++j) {
    Trace later(t[j + 1].begin(), t[j + 1].end());
    const double lag = CorrelationLag(later, t[j], 1, 300, true) * rec.DeltaT / 1000; // s
    ASSERT_GT(lag, 0);
    EXPECT_NEAR(20 / lag / vr, 1.0, 0.015) << j;
  }
}

TEST_F(ThreeD, ResultsAreIdenticalForAnyThreadCount) {
  struct TCase {
    const char* Name;
    std::int32_t WaveCode, Output;
  } const cases[] = {{"electromagnetic, all six components, lossy, single line", 0, 3},
                     {"elastic with free surface, snapshots", 10, 1},
                     {"acoustic, total wavefield", 11, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string first;
    for (int threads : {1, 3}) {
      SetUp();
      WaveCode(c.WaveCode);
      if (c.WaveCode < 10) {
        Raster3D(0, 1.5f, 0, 0.5f, 0, 1, 0.05f);
        Layer(1, 0, {4, 1, 0});
        Layer(2, 0.5f, {9, 1, 0.01f});
        rec.DeltaT = 0.05f, rec.SignalPeriod = 5, rec.TMax = 3;
        rec.SourceX = 0.5f, rec.SourceZ = 0.3f, rec.CutY = 0.25f;
        for (int k = 0; k < 6; ++k) rec.Excitation[k] = 1, rec.Registration[k] = 1;
        Line(0.2f, 0.2f, 1.3f, 0.2f);
      } else {
        Raster3D(0, 30, 0, 10, 0, 20, 1);
        Layer(1, 0, {1500, 800, 1.8f});
        Layer(2, 10, {3000, 1600, 2.2f});
        rec.DeltaT = 0.1f, rec.SignalPeriod = 10, rec.TMax = 4, rec.FreeSurface = 1;
        rec.SourceX = 12, rec.SourceZ = 4, rec.CutY = 5;
        rec.Excitation[0] = 1, rec.Registration[0] = 1, rec.Registration[1] = 1;
        Line(2, 1, 28, 1);
      }
      rec.OutputType = c.Output, rec.TimeScaling = 10, rec.XZScaling = c.Output == 2 ? 2 : 4;
      Prepare3D();
      ASSERT_EQ(Run(threads), 0) << message;
      std::string bytes;
      for (const char* f : {"ROHDATA", "ASCII"})
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / f)) {
          std::ifstream in(e.path(), std::ios::binary);
          bytes += e.path().filename().string() + ":" + std::string(std::istreambuf_iterator<char>(in), {});
        }
      ASSERT_FALSE(bytes.empty());
      if (threads == 1) first = bytes;
      else EXPECT_TRUE(bytes == first);
    }
  }
}

TEST_F(ThreeD, SnapshotsHoldEverySliceInTheRasterLayout) {
  WaveCode(11);
  Raster3D(0, 20, 0, 4, 0, 9, 1);
  Layer(1, 0, {1000, 0, 1});
  rec.DeltaT = 0.2f, rec.SignalPeriod = 10, rec.TMax = 4;
  rec.SourceX = 10, rec.SourceZ = 5, rec.CutY = 2;
  rec.OutputType = 1, rec.TimeScaling = 10;
  Prepare3D();
  ASSERT_EQ(Run(), 0) << message;
  // Three snapshots (0, 2 and 4 ms) of 21 columns x 5 slices, a column of
  // ten values one line of 120 characters.
  const auto size = std::filesystem::file_size(dir.file("ASCII/m.PPT"));
  EXPECT_EQ(size, static_cast<std::uintmax_t>(3 * ExpectedRasterFileSize(20, 9, 5, 12)));
}

} // namespace
