// The simulator against closed forms: arrival times, reflection and
// attenuation of plane waves, a diffraction hyperbola, a head wave and the
// absorbing boundary, each on a small raster through the whole file chain.
#include "FdSimTestSupport.h"

namespace {

using fdtest::FitLine;
using fdtest::PeakTime;
using fdtest::PeakValue;
using fdtest::SignedPeak;
using fdtest::Trace;

constexpr double kC = 0.299792458; // m/ns

class ClosedForm : public fdtest::FdProject {};

// The Ricker wavelet of the simulator's signal 2 and its derivative, written
// out here from the textbook form.
double Ricker(double t, double period, bool derivative) {
  const double a = M_PI * (t - period) / period, da = M_PI / period;
  const double g = std::exp(-a * a);
  return derivative ? (-6 * a + 4 * a * a * a) * g * da : (1 - 2 * a * a) * g;
}

// The exact 2D response at distance r of a line source fed with w(t) (or,
// for a source added to the node field itself, with w'(t)): with a = r / v,
// u(t) = integral over tau > a of w(t - tau) / sqrt(tau^2 - a^2), taken with
// tau = a cosh s.
double Exact2D(double t, double a, double period, bool derivative) {
  if (t <= a) return 0;
  const double top = std::acosh(t / a);
  const int n = 1000;
  double sum = 0;
  for (int i = 0; i <= n; ++i) {
    const double s = top * i / n;
    sum += (i == 0 || i == n ? 0.5 : 1.0) * Ricker(t - a * std::cosh(s), period, derivative);
  }
  return sum * top / n;
}

// A homogeneous medium: the direct pulse at three offsets along the source
// depth peaks where the exact 2D solution peaks, and travels at the
// medium's velocity.
using fdtest::TDirectCase;

TEST_F(ClosedForm, DirectPulseTravelsAtTheMediumVelocity) {
  const TDirectCase cases[] = {
      {"electromagnetic eps 9", 0, {9, 1, 0}, 0.05f, 0.1f, 10, "EY", kC / 3, 1},
      {"acoustic", 11, {2000, 0, 1}, 1, 0.2f, 10, "PT", 2.0, 1},
      // The SH output is the displacement, the integral of the velocity.
      {"sh", 12, {0, 1000, 1}, 0.5f, 0.2f, 10, "SH", 1.0, 2},
      {"elastic p wave", 10, {2000, 1000, 1}, 1, 0.2f, 10, "UX", 2.0, 0},
  };
  for (const TDirectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    WaveCode(c.WaveCode);
    // 20 raster increments per wavelength at the nominal frequency.
    const float dx = c.Dx;
    Raster(0, 160 * dx, 0, 60 * dx, dx);
    Layer(1, 0, c.Medium);
    rec.DeltaT = c.Dt, rec.SignalPeriod = c.Period, rec.SignalType = 2;
    rec.SourceX = 20 * dx, rec.SourceZ = 30 * dx;
    rec.BoundaryCondition = 1;
    // The seismic p-source alone; electromagnetic models keep the EY default.
    if (c.WaveCode >= 10) rec.Excitation[0] = 1, rec.Excitation[1] = 0;
    rec.Registration[1] = 1;
    Line(60 * dx, 30 * dx, 120 * dx, 30 * dx);
    rec.XZScaling = 30; // receivers at offsets of 40, 70 and 100 increments
    const double lastOffset = 100 * dx;
    rec.TMax = static_cast<float>(lastOffset / c.Velocity + 3 * c.Period);
    Prepare();
    ASSERT_EQ(Run(), 0) << message;
    const auto t = Traces(std::string("m") + c.Component);
    ASSERT_EQ(t.size(), 3u);
    std::vector<double> d, at;
    for (int j = 0; j < 3; ++j) {
      const double offset = (40 + 30 * j) * dx;
      d.push_back(offset), at.push_back(PeakTime(t[static_cast<std::size_t>(j)]) * c.Dt);
      if (c.Exact == 0) continue;
      Trace exact;
      for (std::size_t i = 0; i < t[0].size(); ++i)
        exact.push_back(Exact2D(static_cast<double>(i) * c.Dt, offset / c.Velocity, c.Period, c.Exact == 1));
      const double expected = PeakTime(exact) * c.Dt;
      EXPECT_NEAR(at.back(), expected, std::max<double>(c.Dt, 0.01 * expected)) << offset;
    }
    double t0 = 0, slowness = 0;
    FitLine(d, at, t0, slowness);
    EXPECT_NEAR(slowness * c.Velocity, 1.0, 0.01);
  }
}

// The source enters the schemes as a rate: one model run at two time steps
// has the same peaks (within 2 %), and from one offset to the next they fall
// as those of the exact 2D response (about as r^-0.5).
TEST_F(ClosedForm, PeaksDoNotDependOnTheTimeStep) {
  struct Case {
    const char* Name;
    std::int32_t WaveCode;
    std::array<float, 3> Medium;
    float Dx, Dt[2], Period;
    const char* Component;
    double Velocity;
    int Exact; // as in TDirectCase
  };
  const Case cases[] = {
      {"acoustic", 11, {2000, 0, 1}, 1, {0.2f, 0.25f}, 10, "PT", 2.0, 1},
      {"electromagnetic eps 9", 0, {9, 1, 0}, 0.05f, {0.08f, 0.1f}, 10, "EY", kC / 3, 1},
      {"sh", 12, {0, 1000, 1}, 0.5f, {0.2f, 0.25f}, 10, "SH", 1.0, 2},
      {"elastic p wave", 10, {2000, 1000, 1}, 1, {0.2f, 0.25f}, 10, "UX", 2.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::vector<double>> peaks;
    for (float dt : c.Dt) {
      SCOPED_TRACE(dt);
      SetUp();
      WaveCode(c.WaveCode);
      const float dx = c.Dx;
      Raster(0, 100 * dx, 0, 60 * dx, dx);
      Layer(1, 0, c.Medium);
      rec.DeltaT = dt, rec.SignalPeriod = c.Period, rec.SignalType = 2;
      rec.SourceX = 15 * dx, rec.SourceZ = 30 * dx;
      rec.BoundaryCondition = 1;
      if (c.WaveCode >= 10) rec.Excitation[0] = 1, rec.Excitation[1] = 0;
      rec.Registration[1] = 1;
      Line(45 * dx, 30 * dx, 75 * dx, 30 * dx);
      rec.XZScaling = 30; // offsets of 30 and 60 increments
      rec.TMax = static_cast<float>(60 * dx / c.Velocity + 3 * c.Period);
      Prepare();
      ASSERT_EQ(Run(), 0) << message;
      const auto t = Traces(std::string("m") + c.Component);
      ASSERT_EQ(t.size(), 2u);
      peaks.push_back({PeakValue(t[0]), PeakValue(t[1])});
      ASSERT_NE(peaks.back()[0], 0);
    }
    for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(peaks[1][j] / peaks[0][j], 1.0, 0.02) << j;
    if (c.Exact == 0) continue;
    std::vector<double> exact;
    for (double offset : {30 * c.Dx, 60 * c.Dx}) {
      Trace e;
      const double step = c.Period / 200;
      for (double time = 0; time < offset / c.Velocity + 3 * c.Period; time += step)
        e.push_back(Exact2D(time, offset / c.Velocity, c.Period, c.Exact == 1));
      exact.push_back(PeakValue(e));
    }
    EXPECT_NEAR((peaks[0][1] / peaks[0][0]) / (exact[1] / exact[0]), 1.0, 0.03);
  }
}

TEST_F(ClosedForm, NormalIncidenceReflectionOfTwoHalfSpaces) {
  // eps 4 over eps 9: r = (2 - 3) / (2 + 3) = -0.2 for the electric field.
  Raster(0, 1, 0, 6, 0.05f);
  Layer(1, 0, {4, 1, 0});
  Layer(2, 4, {9, 1, 0});
  rec.DeltaT = 0.1f, rec.SignalPeriod = 10, rec.TMax = 50;
  rec.SourceType = 1, rec.SourceX = 0.5f, rec.SourceZ = 1;
  Line(0.5f, 2, 0.5f, 2);
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto t = Traces("mEY");
  ASSERT_EQ(t.size(), 1u);
  // The direct pulse passes before 20 ns, the reflection (5 m at 0.15 m/ns)
  // arrives after 30 ns.
  const double direct = SignedPeak(t[0], 0, 200), reflected = SignedPeak(t[0], 250, 500);
  ASSERT_NE(direct, 0);
  EXPECT_NEAR(reflected / direct, -0.2, 0.01);
}

TEST_F(ClosedForm, FreeSurfaceReflectsThePlaneWaveWhole) {
  // A plane wave from 20 m depth passes a receiver at 15 m, and comes back
  // from the free surface: pressure with the coefficient -1, SH
  // displacement with +1; in 2D and on a 3D raster.
  struct TCase {
    std::int32_t WaveCode;
    std::array<float, 3> Medium;
    const char* Component;
    double Coefficient;
    bool ThreeD;
  } const cases[] = {{11, {1000, 0, 1}, "mPT", -1, false}, {12, {0, 1000, 1}, "mSH", 1, false},
                     {11, {1000, 0, 1}, "mPT", -1, true}, {12, {0, 1000, 1}, "mSH", 1, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Component << (c.ThreeD ? " 3D" : " 2D"));
    SetUp();
    WaveCode(c.WaveCode);
    if (c.ThreeD) Raster3D(0, 10, 0, 10, 0, 40, 0.5f), rec.CutY = 5;
    else Raster(0, 10, 0, 40, 0.5f);
    Layer(1, 0, c.Medium);
    rec.SourceType = 1, rec.SignalType = 2, rec.FreeSurface = 1;
    rec.DeltaT = 0.2f, rec.SignalPeriod = 10, rec.TMax = 60;
    rec.SourceX = 5, rec.SourceZ = 20;
    Line(5, 15, 5, 15);
    if (c.ThreeD) Prepare3D();
    else Prepare();
    ASSERT_EQ(Run(2), 0) << message;
    const auto t = Traces(c.Component);
    ASSERT_EQ(t.size(), 1u);
    // Up at 5 ms, back from the surface 2 x 15 m / 1 m/ms = 150 samples
    // later: the reflection is the coefficient times the direct pulse
    // delayed by that (least squares over the direct pulse's window).
    double cross = 0, power = 0;
    for (std::size_t i = 0; i < 150; ++i) cross += t[0][i] * t[0][i + 150], power += t[0][i] * t[0][i];
    ASSERT_GT(power, 0);
    EXPECT_NEAR(cross / power, c.Coefficient, 0.05);
  }
}

TEST_F(ClosedForm, ConductiveMediumAttenuatesAsALossyPlaneWave) {
  // Low loss (sigma / (omega eps) = 0.04 at 100 MHz): alpha = sigma eta0 / (2 sqrt(eps_r)).
  const double sigma = 0.002, eps = 9;
  Raster(0, 1, 0, 6, 0.05f);
  Layer(1, 0, {9, 1, static_cast<float>(sigma)});
  rec.DeltaT = 0.1f, rec.SignalPeriod = 10, rec.TMax = 60;
  rec.SourceType = 1, rec.SourceX = 0.5f, rec.SourceZ = 0.5f;
  Line(0.5f, 1.5f, 0.5f, 4.5f);
  rec.XZScaling = 60; // two receivers 3 m apart
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto t = Traces("mEY");
  ASSERT_EQ(t.size(), 2u);
  // The amplitudes at the nominal frequency: a plane wave decays exactly by
  // exp(-alpha dz) there.
  auto amplitude = [&](const Trace& u) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < u.size(); ++i) {
      const double ph = 2 * M_PI * 0.1 * static_cast<double>(i) * rec.DeltaT;
      re += u[i] * std::cos(ph), im -= u[i] * std::sin(ph);
    }
    return std::hypot(re, im);
  };
  const double a1 = amplitude(t[0]), a2 = amplitude(t[1]);
  const double omega = 2 * M_PI * 100e6, e = eps * 8.8541878128e-12, mu = 4e-7 * M_PI;
  const double p = sigma / (omega * e);
  const double alpha = omega * std::sqrt(mu * e / 2) * std::sqrt(std::sqrt(1 + p * p) - 1);
  const double measured = std::log(a1 / a2) / 3.0;
  EXPECT_NEAR(measured / alpha, 1.0, 0.1) << measured << " " << alpha;
}

TEST_F(ClosedForm, PointDiffractorGivesTheHyperbola) {
  // An exploding reflector of a small block 2 m down in eps 4: the picked
  // times follow t(x) = t0 + 2 sqrt(z^2 + (x - x0)^2) / v.
  Raster(0, 8, 0, 3, 0.05f);
  Layer(1, 0, {4, 1, 0});
  Layer(2, 2, {16, 1, 0}, 3.96f, 4.04f);
  Layer(3, 2.05f, {4, 1, 0}, 3.96f, 4.04f);
  rec.SourceType = 2;
  rec.DeltaT = 0.1f, rec.SignalPeriod = 10, rec.TMax = 60;
  Line(1, 0, 7, 0);
  rec.XZScaling = 5; // a receiver every 0.25 m
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto t = Traces("mEY");
  ASSERT_EQ(t.size(), 25u);
  const double v = kC / 2, z = 2.025;
  std::vector<double> picks, model;
  for (std::size_t j = 0; j < t.size(); ++j) {
    const double x = 1 + 0.25 * static_cast<double>(j);
    picks.push_back(PeakTime(t[j]) * rec.DeltaT);
    model.push_back(2 * std::sqrt(z * z + (x - 4) * (x - 4)) / v);
  }
  double t0 = 0;
  for (std::size_t j = 0; j < t.size(); ++j) t0 += (picks[j] - model[j]) / static_cast<double>(t.size());
  for (std::size_t j = 0; j < t.size(); ++j)
    EXPECT_NEAR(picks[j], t0 + model[j], 0.02 * (t0 + model[j])) << j;
}

TEST_F(ClosedForm, ExplodingReflectorGivesTwoWayTimes) {
  // Acoustic 1000 m/s over 2000 m/s at 20 m: the reflector row (19.5 m)
  // fires at t = 0 and runs at half the velocity, so its plane wave reaches
  // 5 m depth after the two-way time 2 x 14.5 m / 1 m/ms. The part sent down
  // comes back from the impedance step half a row below (at 19.75 m) with
  // the pressure coefficient (2 - 1) / (2 + 1), 2 x 0.25 m / 0.5 m/ms later.
  WaveCode(11);
  Raster(0, 40, 0, 30, 0.5f);
  Layer(1, 0, {1000, 0, 1});
  Layer(2, 20, {2000, 0, 1});
  rec.SourceType = 2, rec.SignalType = 2;
  rec.DeltaT = 0.2f, rec.SignalPeriod = 20, rec.TMax = 60;
  Line(20, 5, 20, 5);
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto t = Traces("mPT");
  ASSERT_EQ(t.size(), 1u);
  Trace expected;
  for (std::size_t i = 0; i < t[0].size(); ++i) {
    const double time = static_cast<double>(i) * rec.DeltaT;
    expected.push_back(Ricker(time - 29, 20, false) + Ricker(time - 30, 20, false) / 3);
  }
  const double at = PeakTime(expected) * rec.DeltaT;
  EXPECT_NEAR(PeakTime(t[0]) * rec.DeltaT, at, std::max(double(rec.DeltaT), 0.01 * at)); // a sample or 1 %
}

TEST_F(ClosedForm, HeadWaveHasTheLowerLayerVelocity) {
  // Acoustic 500 m/s over 2000 m/s at 10 m depth; source and receivers 3 m
  // down. Beyond 60 m offset the head wave arrives some 50 ms before all else.
  WaveCode(11);
  Raster(0, 130, 0, 30, 1);
  Layer(1, 0, {500, 0, 1});
  Layer(2, 10, {2000, 0, 1});
  rec.DeltaT = 0.2f, rec.SignalPeriod = 40, rec.TMax = 110;
  rec.SourceX = 10, rec.SourceZ = 3;
  Line(70, 3, 120, 3);
  rec.XZScaling = 5;
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto t = Traces("mPT");
  ASSERT_EQ(t.size(), 11u);
  // First breaks: where each trace first reaches 2 % of its largest value
  // before the direct wave, between samples by linear interpolation.
  std::vector<double> x, lag;
  for (std::size_t j = 0; j < t.size(); ++j) {
    const double offset = 60 + 5 * static_cast<double>(j);
    const std::size_t end = std::min(t[j].size(), static_cast<std::size_t>((offset / 0.5 - 25) / rec.DeltaT));
    double m = 0;
    for (std::size_t i = 0; i < end; ++i) m = std::max(m, std::fabs(t[j][i]));
    ASSERT_GT(m, 0);
    std::size_t i = 1;
    while (i < end && std::fabs(t[j][i]) < 0.02 * m) ++i;
    const double a0 = std::fabs(t[j][i - 1]), a1 = std::fabs(t[j][i]);
    x.push_back(offset);
    lag.push_back((static_cast<double>(i) - 1 + (0.02 * m - a0) / (a1 - a0)) * rec.DeltaT);
  }
  double t0 = 0, slowness = 0;
  FitLine(x, lag, t0, slowness);
  EXPECT_NEAR(1 / slowness / 2.0, 1.0, 0.01); // 2000 m/s within 1 %
}

TEST_F(ClosedForm, AbsorbingEdgeReflectsLessThanMinus40dB) {
  // The same source and receiver ten raster increments from the right edge
  // of a small raster, and far enough inside a large one that nothing comes
  // back within the time range: the difference is what the right edge
  // (normal incidence) and the top and bottom edges send back.
  struct TCase {
    const char* Name;
    std::int32_t WaveCode;
    std::array<float, 3> Medium;
    float Dx, Dt, Period, TMax; // m, ns or ms
    const char* Component;
  } const cases[] = {
      {"electromagnetic", 0, {4, 1, 0}, 0.05f, 0.1f, 10, 30, "mEY"},
      {"acoustic", 11, {2000, 0, 1}, 0.5f, 0.1f, 8, 24, "mPT"},
      // The p-wave meets the right edge head-on, the s-waves of the
      // corners obliquely.
      {"elastic", 10, {2000, 1000, 1}, 0.5f, 0.1f, 8, 24, "mUX"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto trace = [&](float x0, float x1, float z0, float z1) {
      SetUp();
      WaveCode(c.WaveCode);
      const float d = c.Dx;
      Raster(x0 * d, x1 * d, z0 * d, z1 * d, d);
      Layer(1, z0 * d, c.Medium);
      rec.DeltaT = c.Dt, rec.SignalPeriod = c.Period, rec.TMax = c.TMax, rec.SignalType = 2;
      rec.SourceX = 70 * d, rec.SourceZ = 40 * d;
      if (c.WaveCode >= 10) rec.Excitation[0] = 1, rec.Excitation[1] = 0;
      rec.Registration[1] = 1;
      Line(60 * d, 40 * d, 60 * d, 40 * d);
      Prepare();
      EXPECT_EQ(Run(), 0) << message;
      return Traces(c.Component).at(0);
    };
    const Trace small = trace(0, 80, 0, 80);
    const Trace large = trace(10, 130, -20, 100);
    ASSERT_EQ(small.size(), large.size());
    double direct = 0, error = 0;
    for (std::size_t i = 0; i < small.size(); ++i)
      direct += large[i] * large[i], error += (small[i] - large[i]) * (small[i] - large[i]);
    ASSERT_GT(direct, 0);
    EXPECT_LT(10 * std::log10(error / direct), -40);
  }
}

// The Rayleigh velocity of a half-space: the root c / vs in (0, 1) of
// (2 - xi^2)^2 = 4 sqrt(1 - xi^2 vs^2 / vp^2) sqrt(1 - xi^2), by bisection.
double RayleighVelocity(double vp, double vs) {
  const double q = vs * vs / (vp * vp);
  auto f = [&](double xi) {
    const double x2 = xi * xi;
    return (2 - x2) * (2 - x2) - 4 * std::sqrt(1 - x2 * q) * std::sqrt(1 - x2);
  };
  double lo = 0.5, hi = 0.999999;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(lo) > 0) == (f(mid) > 0) ? lo = mid : hi = mid;
  }
  return 0.5 * (lo + hi) * vs;
}

TEST_F(ClosedForm, ElasticFreeSurfaceCarriesTheRayleighWave) {
  // A Poisson solid (vp / vs = sqrt 3) under a free surface, an explosion two
  // metres down: along the surface the vertical displacement is the
  // Rayleigh wave, which travels without dispersion at 0.9194 vs.
  const double vp = 2000, vs = vp / std::sqrt(3.0);
  const double vr = RayleighVelocity(vp, vs);
  ASSERT_NEAR(vr / vs, 0.9194, 0.0005);
  WaveCode(10);
  Raster(0, 240, 0, 60, 1);
  Layer(1, 0, {static_cast<float>(vp), static_cast<float>(vs), 1});
  rec.FreeSurface = 1;
  rec.DeltaT = 0.2f, rec.SignalPeriod = 20, rec.SignalType = 2, rec.TMax = 240;
  rec.SourceX = 20, rec.SourceZ = 2;
  rec.Excitation[0] = 1, rec.Excitation[1] = 0;
  rec.Registration[0] = 1, rec.Registration[1] = 0;
  Line(100, 0, 200, 0);
  rec.XZScaling = 25; // receivers at offsets 80, 105, ..., 180
  Prepare();
  ASSERT_EQ(Run(), 0) << message;
  const auto t = Traces("mWZ");
  ASSERT_EQ(t.size(), 5u);
  std::vector<double> x, at;
  for (std::size_t j = 0; j < t.size(); ++j) {
    x.push_back(80 + 25 * static_cast<double>(j));
    at.push_back(PeakTime(t[j]) * rec.DeltaT / 1000); // s
    // The largest motion is the Rayleigh pulse, not the p-wave 40 ms and
    // more before it.
    EXPECT_GT(at.back(), x.back() / vr - 0.03);
  }
  double t0 = 0, slowness = 0;
  FitLine(x, at, t0, slowness);
  EXPECT_NEAR(1 / slowness / vr, 1.0, 0.02);
}

} // namespace
