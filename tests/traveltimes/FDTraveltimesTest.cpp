#include "traveltimes/FDTraveltimes.h"

#include "model/ModelParameters.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "traveltimes/FDRayTracing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;
using testsupport::ReadText;
using testsupport::TempDir;

using VelocityAt = std::function<double(double x, double z)>;

// Point slownesses (or cell slownesses, taken at the cell centre) of a
// velocity function on nx x nz points of spacing dx from the origin.
TFDRaster Slowness(std::int32_t nx, std::int32_t nz, double dx, const VelocityAt& v, bool cells) {
  TFDRaster s;
  s.Resize(nx, nz, 0.0f);
  const double shift = cells ? 0.5 : 0.0;
  for (std::int32_t i = 1; i <= nx; ++i)
    for (std::int32_t k = 1; k <= nz; ++k) s.At(i, k) = static_cast<float>(1 / v((i - 1 + shift) * dx, (k - 1 + shift) * dx));
  CopyRasterBorder(s);
  return s;
}

double RelativeError(double t, double exact) { return std::fabs(t / exact - 1); }

struct Worst {
  double error = 0;
  int checked = 0;
};

// Largest relative difference to exact beyond minNodes from the source.
Worst Compare(const TFDRaster& t, std::int32_t a, std::int32_t b, double minNodes,
              const std::function<double(std::int32_t, std::int32_t)>& exact) {
  Worst w;
  for (std::int32_t i = 1; i <= t.NX; ++i)
    for (std::int32_t k = 1; k <= t.NZ; ++k) {
      if (std::hypot(i - a, k - b) <= minNodes) continue;
      w.error = std::max(w.error, RelativeError(t.At(i, k), exact(i, k)));
      ++w.checked;
    }
  return w;
}

TEST(FDTraveltimes, HomogeneousNearSourceAndStraightTimes) {
  const double v = 2000, dx = 0.5, s = 1 / v;
  struct Case {
    const char* name;
    bool podvin;
    std::int32_t a, b;
    double minNodes, tolerance;
  };
  const Case cases[] = {
      {"Vidale, centre", false, 30, 20, 3, 0.001},
      {"Vidale, source in column 1", false, 1, 20, 3, 0.001},
      {"Vidale, corner source", false, 1, 1, 3, 0.001},
      {"podvin, centre", true, 30, 20, 10, 0.005},
      {"podvin, source in column 1", true, 1, 20, 10, 0.005},
      {"podvin, corner source", true, 1, 1, 10, 0.005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFDRaster S = Slowness(61, 41, dx, [&](double, double) { return v; }, c.podvin);
    TFDRaster T;
    ExpandTravelTimes(S, T, c.a, c.b, dx, c.podvin, 1, 40);
    const double tol = 1e-6;
    EXPECT_NEAR(T.At(c.a + 1, c.b), s * dx, tol);
    EXPECT_NEAR(T.At(c.a + 1, c.b + 1), std::sqrt(2.0) * s * dx, tol);
    EXPECT_NEAR(T.At(c.a + 1, c.b - 1), std::sqrt(2.0) * s * dx, tol);
    if (c.a > 1) EXPECT_NEAR(T.At(c.a - 1, c.b), s * dx, tol);
    const Worst w = Compare(T, c.a, c.b, c.minNodes,
                            [&](std::int32_t i, std::int32_t k) { return std::hypot(i - c.a, k - c.b) * dx * s; });
    EXPECT_GT(w.checked, 1000);
    EXPECT_LT(w.error, c.tolerance);
    // Every point is reached, the far border column too.
    for (std::int32_t k = 1; k <= T.NZ; ++k) EXPECT_LT(T.At(T.NX + 1, k), 999999.0f);
  }
}

TEST(FDTraveltimes, StencilsOfAPlaneWaveAndThePointSource) {
  // A plane wave along x with slowness s: the edge stencil gives t0 + s dx.
  EXPECT_NEAR(EdgeStencil(1, 0.5, 3, 0.5, 3, 0.5, 3, 0.5), 3.5, 1e-12);
  // Opposite neighbours too far apart for a plane wave: the earliest path,
  // here the diagonal step from B.
  EXPECT_NEAR(EdgeStencil(1, 0.5, 3, 0.5, 10, 0.5, 0, 0.5), 0.5 * std::sqrt(2.0), 1e-12);
  // A point source at distance 5 from C (0,0), along the diagonal.
  const double s = 1, t0 = 5 * std::sqrt(2.0), tA = std::hypot(5, 6), tB = std::hypot(6, 5);
  double r = 0;
  ASSERT_TRUE(CircularWaveStencil(1, 40, s, tA, tB, t0, r));
  EXPECT_NEAR(r, 6 * std::sqrt(2.0), 1e-6);
  // The fit fails beyond the limit and for no slowness.
  EXPECT_FALSE(CircularWaveStencil(1, 40, 0, tA, tB, t0, r));
  EXPECT_FALSE(CircularWaveStencil(1, 0.5, s, tA, tB, t0, r));
  // Then the corner stencil is the plane wave: t0 + sqrt(2 s^2 dx^2 - (tA - tB)^2).
  EXPECT_NEAR(CornerStencil(1, 0.5, 1, 2, 1, 2, 1, 1, 1), 1 + std::sqrt(2.0), 1e-12);
}

TEST(FDTraveltimes, SlownessOfRasterValues) {
  struct Case {
    double value;
    std::int32_t waveCode;
    float slowness;
  };
  const Case cases[] = {
      {2000, 10, 1 / 2.0f},             // seismic m/s: times in ms
      {0, 10, 100000}, {-5, 10, 100000}, // no velocity
      {9, 1, 1 / 0.1f},                  // permittivity 9: 0.3 / 3
      {0.1, 5, 1 / 0.1f},                // wave code 5: below 1 a velocity
      {4, 5, 1 / 0.15f},                 // from 1 on a permittivity
      {0, 5, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_NEAR(SlownessOfRasterValue(c.value, c.waveCode, 0.3), c.slowness, 1e-4 * c.slowness);
  }
}

// v = v0 + g z: t = arccosh(1 + g^2 r^2 / (2 v(zs) v(z))) / g.
TEST(FDTraveltimes, GradientModelAgreesWithTheClosedForm) {
  const double v0 = 1000, g = 8, dx = 1;
  const std::int32_t a = 40, b = 6;
  const auto v = [&](double, double z) { return v0 + g * z; };
  for (bool podvin : {false, true}) {
    SCOPED_TRACE(podvin ? "podvin" : "Vidale");
    const TFDRaster S = Slowness(81, 61, dx, v, podvin);
    TFDRaster T;
    ExpandTravelTimes(S, T, a, b, dx, podvin, 1, 40);
    const double zs = (b - 1) * dx;
    const Worst w = Compare(T, a, b, 10, [&](std::int32_t i, std::int32_t k) {
      const double z = (k - 1) * dx, r = std::hypot((i - a) * dx, z - zs);
      return std::acosh(1 + g * g * r * r / (2 * v(0, zs) * v(0, z))) / g;
    });
    EXPECT_GT(w.checked, 3000);
    EXPECT_LT(w.error, 0.01);
  }
}

// The same model through scikit-fmm (second order, on a four times finer
// grid), started on a circle of 1.5 fine nodes round the source with the
// time of the closed form there.
TEST(FDTraveltimes, GradientModelAgreesWithScikitFmm) {
  TempDir dir;
  const double v0 = 1000, g = 8, dx = 1;
  const std::int32_t nx = 81, nz = 61, a = 40, b = 6;
  const std::string out = dir.file("fmm.txt"), py = dir.file("fmm.py");
  std::ofstream(py) << "import sys\n"
                       "try:\n import numpy as np, skfmm\nexcept ImportError:\n sys.exit(3)\n"
                       "nx,nz,a,b,dx,v0,g=" << nx << "," << nz << "," << a - 1 << "," << b - 1 << "," << dx << ","
                    << v0 << "," << g << "\n"
                       "f=4\n"  // on a grid four times finer, read at the raster points
                       "x,z=np.meshgrid(np.arange((nx-1)*f+1)*dx/f,np.arange((nz-1)*f+1)*dx/f,indexing='ij')\n"
                       "v=v0+g*z\n"
                       "r0=1.5*dx/f\n"
                       "phi=np.hypot(x-a*dx,z-b*dx)-r0\n"
                       "t=np.asarray(skfmm.travel_time(phi,v,dx=dx/f,order=2))[::f,::f]\n"
                       "vs=v0+g*b*dx\n"
                       "t0=np.arccosh(1+g*g*r0*r0/(2*vs*vs))/g\n"
                       "np.savetxt('" << out << "',t+t0)\n";
  const int rc = std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str());
  if (rc != 0) GTEST_SKIP() << "/usr/bin/python3 with numpy and scikit-fmm (python3-scikit-fmm) not installed";
  std::ifstream in(out);
  std::vector<double> fmm;
  for (double d; in >> d;) fmm.push_back(d);
  ASSERT_EQ(fmm.size(), static_cast<std::size_t>(nx * nz));
  for (bool podvin : {false, true}) {
    SCOPED_TRACE(podvin ? "podvin" : "Vidale");
    const TFDRaster S = Slowness(nx, nz, dx, [&](double, double z) { return v0 + g * z; }, podvin);
    TFDRaster T;
    ExpandTravelTimes(S, T, a, b, dx, podvin, 1, 40);
    const Worst w = Compare(T, a, b, 10, [&](std::int32_t i, std::int32_t k) {
      return fmm[static_cast<std::size_t>((i - 1) * nz + (k - 1))];
    });
    EXPECT_GT(w.checked, 3000);
    EXPECT_LT(w.error, 0.01);
  }
}

// Signed relative differences to a closed form beyond minNodes from the
// source: the latest and the earliest node.
struct Spread {
  double late = 0, early = 0;
  long checked = 0;
};

Spread SignedCompare(const TFDRaster& t, std::int32_t a, std::int32_t b, double minNodes,
                     const std::function<double(std::int32_t, std::int32_t)>& exact) {
  Spread w;
  for (std::int32_t i = 1; i <= t.NX; ++i)
    for (std::int32_t k = 1; k <= t.NZ; ++k) {
      if (std::hypot(i - a, k - b) <= minNodes) continue;
      const double e = t.At(i, k) / exact(i, k) - 1;
      w.late = std::max(w.late, e), w.early = std::min(w.early, e);
      ++w.checked;
    }
  return w;
}

// A constant medium at the sizes and units of a survey: every node beyond
// ten cells within 1 % of r / v, and none earlier than the straight ray by
// more than 0.1 % (no first arrival beats it). Far from the source the
// times' float32 rounding exceeds the curvature of the front, and a fit of
// a point source to that rounding once put early sources on every line.
TEST(FDTraveltimes, ConstantMediumGivesTheStraightRayAtSurveySizes) {
  const double v = 2000;
  for (std::int32_t n : {201, 1001, 2001})
    for (double dx : {0.01, 1.0, 10.0})
      for (bool podvin : {false, true}) {
        const TFDRaster S = Slowness(
            n, n, dx, [&](double, double) { return v; }, podvin);
        for (bool surface : {false, true}) {
          const std::int32_t a = (n + 1) / 2, b = surface ? 1 : (n + 1) / 2;
          std::ostringstream name;
          name << n << "x" << n << " at " << dx << " m, " << (surface ? "surface" : "centre") << " shot, "
               << (podvin ? "podvin" : "Vidale");
          SCOPED_TRACE(name.str());
          TFDRaster T;
          ExpandTravelTimes(S, T, a, b, dx, podvin, 3, 40);
          const Spread w = SignedCompare(
              T, a, b, 10, [&](std::int32_t i, std::int32_t k) { return std::hypot(i - a, k - b) * dx / v; });
          std::printf("%-48s late %+.4f %%  early %+.4f %%\n", name.str().c_str(), 100 * w.late,
                      100 * w.early);
          EXPECT_GT(w.checked, static_cast<long>(n) * n / 2);
          EXPECT_LT(w.late, 0.01);
          EXPECT_GT(w.early, -0.001);
        }
      }
}

// The linear gradient v = v0 + k z from a surface and an inner shot:
// t = acosh(1 + k^2 r^2 / (2 v(zs) v(z))) / k. On 201 x 201 points in
// three length units the velocity rises from 1000 to 3000 m/s over the
// raster; v = 1000 + 10 z m/s also on 801 x 801 points at 0.25 m and on
// 1001 x 1001 at 1 m (to 11000 m/s), where the point-slowness scheme once
// arrived up to 3.4 % early and 4.4 % late.
TEST(FDTraveltimes, LinearGradientAgreesWithTheClosedFormInEveryUnit) {
  struct Case {
    std::int32_t n;
    double dx, k;
  };
  const Case cases[] = {{201, 0.01, 1000}, {201, 1, 10}, {201, 10, 1}, {801, 0.25, 10}, {1001, 1, 10}};
  for (const Case& c : cases)
    for (bool podvin : {false, true})
      for (bool surface : {true, false}) {
        const std::int32_t n = c.n, a = (n + 1) / 2, b = surface ? 1 : (n + 1) / 2;
        const double v0 = 1000, k = c.k, dx = c.dx;
        const auto v = [&](double, double z) { return v0 + k * z; };
        std::ostringstream name;
        name << "gradient " << n << "x" << n << " at " << dx << " m, " << (surface ? "surface" : "centre")
             << " shot, " << (podvin ? "podvin" : "Vidale");
        SCOPED_TRACE(name.str());
        const TFDRaster S = Slowness(n, n, dx, v, podvin);
        TFDRaster T;
        ExpandTravelTimes(S, T, a, b, dx, podvin, 3, 40);
        const double zs = (b - 1) * dx;
        const Spread w = SignedCompare(T, a, b, 10, [&](std::int32_t i, std::int32_t kk) {
          const double z = (kk - 1) * dx, r = std::hypot((i - a) * dx, z - zs);
          return std::acosh(1 + k * k * r * r / (2 * v(0, zs) * v(0, z))) / k;
        });
        std::printf("%-48s late %+.4f %%  early %+.4f %%\n", name.str().c_str(), 100 * w.late, 100 * w.early);
        EXPECT_GT(w.checked, 30000);
        EXPECT_LT(w.late, 0.01);
        EXPECT_GT(w.early, -0.01);
      }
}

// A slow layer over a fast half-space on a survey-sized line in two units:
// along the surface the direct wave and then the head wave,
// min(x / v1, x / v2 + 2 h cos(ic) / v1). Both schemes within 1 %, and
// never early: with the mean slowness of a cell across the interface in
// its corner stencils the point-slowness scheme once carried the slow
// layer's wave along the interface at the mean's speed, 18 % early at the
// surface, and before its stencils kept to the edges' single steps there
// it had no head wave and came 3.2 % late beyond the crossover.
TEST(FDTraveltimes, TwoLayersOnASurveyLineGiveTheHeadWave) {
  const double v1 = 1000, v2 = 3000;
  for (double dx : {1.0, 10.0})
    for (bool podvin : {true, false}) {
    SCOPED_TRACE(std::to_string(dx) + (podvin ? " podvin" : " Vidale"));
    const std::int32_t nx = 1001, nz = 101, boundaryRow = 21;
    TFDRaster S;
    S.Resize(nx, nz, 0.0f);
    for (std::int32_t i = 1; i <= nx; ++i)
      for (std::int32_t k = 1; k <= nz; ++k)
        S.At(i, k) = static_cast<float>(1 / (k >= boundaryRow ? v2 : v1));
    CopyRasterBorder(S);
    TFDRaster T;
    ExpandTravelTimes(S, T, 1, 1, dx, podvin, 3, 40);
    const double h = (boundaryRow - 1) * dx, cosIc = std::sqrt(1 - (v1 / v2) * (v1 / v2));
    double late = 0, early = 0;
    for (std::int32_t i = 11; i <= nx; ++i) {
      const double x = (i - 1) * dx;
      const double e = T.At(i, 1) / std::min(x / v1, x / v2 + 2 * h * cosIc / v1) - 1;
      late = std::max(late, e), early = std::min(early, e);
    }
    std::printf("head wave at %g m, %-7s late %+.4f %%  early %+.4f %%\n", dx, podvin ? "podvin" : "Vidale",
                100 * late, 100 * early);
    EXPECT_LT(late, 0.01);
    EXPECT_GT(early, podvin ? -0.01 : -0.001);
    EXPECT_LT(T.At(nx, 1), (nx - 1) * dx / v1 * 0.5); // the head wave is the first arrival far out
  }
}

// The first arrival of two layers over a horizontal interface at depth h:
// in the source's layer the direct wave or, below or above a faster layer,
// its head wave |x - xs| / vf + (|h - zs| + |h - z|) cos(ic) / vs; across
// the interface the refracted ray, whose crossing point minimises the time
// (a convex function of it, by ternary search).
double TwoLayerFirstArrival(double v1, double v2, double h, double xs, double zs, double x, double z) {
  const bool sourceAbove = zs < h, above = z < h;
  const double offset = std::fabs(x - xs);
  if (sourceAbove == above) {
    const double vs = above ? v1 : v2, vo = above ? v2 : v1;
    double t = std::hypot(offset, z - zs) / vs;
    if (vo > vs) {
      const double cosIc = std::sqrt(1 - (vs / vo) * (vs / vo)), tanIc = vs / vo / cosIc;
      const double legs = std::fabs(h - zs) + std::fabs(h - z);
      if (offset >= legs * tanIc) t = std::min(t, offset / vo + legs * cosIc / vs);
    }
    return t;
  }
  const double va = sourceAbove ? v1 : v2, vb = sourceAbove ? v2 : v1;
  const auto time = [&](double u) { return std::hypot(u, h - zs) / va + std::hypot(offset - u, z - h) / vb; };
  double lo = 0, hi = offset;
  for (int i = 0; i < 200; ++i) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (time(m1) < time(m2)) hi = m2;
    else lo = m1;
  }
  return time((lo + hi) / 2);
}

// First arrivals of the point-slowness scheme from shots in a corner, on an
// edge and inside, at 1 m and 0.25 m, against closed forms over the whole
// raster: never earlier than the physical path by more than 0.5 %; a
// gradient within 1 %; behind a sharp contrast at most 4 % late. The
// gradient v = 1000 + 10 z (shots whose rays stay inside the raster: below
// a shot at the foot they would dive under it) and two layers as the
// rasterizer makes them (a node on the interface in the lower layer), slow
// over fast and fast over slow. A plane wave extrapolated along a side once
// came out 25 % early on the surface of 800 over 2000 m/s, 2.7 % early
// down the edge column below a corner shot; the square reached the nodes
// above a fast layer before its head wave did (8.7 % late); and the slower
// node of a step across an interface put a slow layer's top a cell high
// (14 % late just below 2000 over 800 m/s).
TEST(FDTraveltimes, FirstArrivalsFromAnyShotPositionAreNeverEarlierThanThePath) {
  struct Case {
    const char* name;
    double dx, xMax, zMax, v1, v2, depth; // depth 0: the gradient v1 + v2 z
    double sx, sz;
    double late;
  };
  const Case cases[] = {
      {"gradient, corner shot", 1, 200, 200, 1000, 10, 0, 0, 0, 0.01},
      {"gradient, corner shot", 0.25, 200, 200, 1000, 10, 0, 0, 0, 0.01},
      {"gradient, shot on the left edge", 1, 200, 200, 1000, 10, 0, 0, 100, 0.01},
      {"gradient, shot on the top edge", 0.25, 200, 200, 1000, 10, 0, 100, 0, 0.01},
      {"gradient, shot inside", 1, 200, 200, 1000, 10, 0, 100, 100, 0.01},
      {"gradient, shot beside the corner", 1, 200, 200, 1000, 10, 0, 2, 1, 0.01},
      {"800 over 2000 at 8 m, shot (10, 1)", 1, 100, 30, 800, 2000, 8, 10, 1, 0.04},
      {"800 over 2000 at 8 m, shot (10, 1)", 0.25, 100, 30, 800, 2000, 8, 10, 1, 0.04},
      {"800 over 2000 at 8 m, corner shot", 1, 100, 30, 800, 2000, 8, 0, 0, 0.04},
      {"800 over 2000 at 8 m, shot below", 1, 100, 30, 800, 2000, 8, 50, 20, 0.04},
      {"2000 over 800 at 8 m, shot (10, 1)", 1, 100, 30, 2000, 800, 8, 10, 1, 0.04},
      {"2000 over 800 at 8 m, shot (10, 1)", 0.25, 100, 30, 2000, 800, 8, 10, 1, 0.04},
      {"1000 over 3000 at 50 m, corner shot", 1, 200, 100, 1000, 3000, 50, 0, 0, 0.04},
      {"1000 over 3000 at 50 m, corner shot", 0.25, 200, 100, 1000, 3000, 50, 0, 0, 0.04},
      {"1000 over 3000 at 50 m, shot inside", 1, 200, 100, 1000, 3000, 50, 60, 20, 0.04},
      {"3000 over 1000 at 50 m, corner shot", 1, 200, 100, 3000, 1000, 50, 0, 0, 0.04},
  };
  for (const Case& c : cases) {
    std::ostringstream name;
    name << c.name << " at " << c.dx << " m";
    SCOPED_TRACE(name.str());
    const double dx = c.dx;
    const std::int32_t nx = static_cast<std::int32_t>(std::lround(c.xMax / dx)) + 1;
    const std::int32_t nz = static_cast<std::int32_t>(std::lround(c.zMax / dx)) + 1;
    const bool layers = c.depth > 0;
    const auto v = [&](double, double z) { return layers ? (z >= c.depth ? c.v2 : c.v1) : c.v1 + c.v2 * z; };
    const TFDRaster S = Slowness(nx, nz, dx, v, false);
    const std::int32_t a = static_cast<std::int32_t>(std::lround(c.sx / dx)) + 1;
    const std::int32_t b = static_cast<std::int32_t>(std::lround(c.sz / dx)) + 1;
    const double xs = (a - 1) * dx, zs = (b - 1) * dx;
    const auto exact = [&](std::int32_t i, std::int32_t k) {
      const double x = (i - 1) * dx, z = (k - 1) * dx;
      if (layers) return TwoLayerFirstArrival(c.v1, c.v2, c.depth, xs, zs, x, z);
      const double r = std::hypot(x - xs, z - zs);
      return std::acosh(1 + c.v2 * c.v2 * r * r / (2 * v(0, zs) * v(0, z))) / c.v2;
    };
    TFDRaster T;
    ExpandTravelTimes(S, T, a, b, dx, false, 1, 40);
    const Spread w = SignedCompare(T, a, b, 10, exact);
    std::printf("%-48s late %+.4f %%  early %+.4f %%\n", name.str().c_str(), 100 * w.late, 100 * w.early);
    EXPECT_GT(w.checked, 2000);
    EXPECT_GT(w.early, -0.005);
    EXPECT_LT(w.late, c.late);
  }
}

// A shot in the fast layer (2500 m/s) below an interface z = 10 + 0.2 x
// dipping 11 degrees, 1000 m/s above: every node above it against the ray
// refracted through the plane, whose crossing point minimises the time. The
// raster's steps of the interface make the times late, by less as the
// cells shrink, but never early: the circular fit, tried within forty rings
// of the source, fitted a point source to the wave the interface sent on
// and came out 1.7 % early on 1 m cells.
TEST(FDTraveltimes, AboveADippingInterfaceTheRefractedWaveIsNeverBeaten) {
  const double v1 = 1000, v2 = 2500;
  const auto interface = [](double x) { return 10 + 0.2 * x; };
  struct Case {
    double dx, sx, sz, late;
  };
  const Case cases[] = {{1, 50, 35, 0.12}, {1, 0, 30, 0.12}, {0.25, 50, 35, 0.04}, {0.25, 100, 39, 0.04}};
  for (const Case& c : cases) {
    const double dx = c.dx;
    SCOPED_TRACE(std::to_string(dx) + " m, shot " + std::to_string(c.sx) + ", " + std::to_string(c.sz));
    const std::int32_t nx = static_cast<std::int32_t>(std::lround(100 / dx)) + 1;
    const std::int32_t nz = static_cast<std::int32_t>(std::lround(40 / dx)) + 1;
    const TFDRaster S = Slowness(nx, nz, dx, [&](double x, double z) { return z >= interface(x) ? v2 : v1; }, false);
    const std::int32_t a = static_cast<std::int32_t>(std::lround(c.sx / dx)) + 1;
    const std::int32_t b = static_cast<std::int32_t>(std::lround(c.sz / dx)) + 1;
    TFDRaster T;
    ExpandTravelTimes(S, T, a, b, dx, false, 1, 40);
    double late = 0, early = 0;
    long checked = 0;
    for (std::int32_t i = 1; i <= nx; ++i)
      for (std::int32_t k = 1; k <= nz; ++k) {
        const double x = (i - 1) * dx, z = (k - 1) * dx;
        if (z >= interface(x) || std::hypot(i - a, k - b) <= 10) continue;
        const auto time = [&](double u) {
          return std::hypot(u - c.sx, interface(u) - c.sz) / v2 + std::hypot(x - u, z - interface(u)) / v1;
        };
        double lo = std::min(x, c.sx) - 60, hi = std::max(x, c.sx) + 60;
        for (int q = 0; q < 100; ++q) {
          const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
          if (time(m1) < time(m2)) hi = m2;
          else lo = m1;
        }
        const double e = T.At(i, k) / time((lo + hi) / 2) - 1;
        late = std::max(late, e), early = std::min(early, e);
        ++checked;
      }
    std::printf("dipping interface at %g m, shot (%g, %g): late %+.4f %%  early %+.4f %%\n", dx, c.sx, c.sz,
                100 * late, 100 * early);
    EXPECT_GT(checked, 1500);
    EXPECT_GT(early, -0.005);
    EXPECT_LT(late, c.late);
  }
}

// The constant medium of a survey line and the gradient through scikit-fmm
// on the same grid (second order, started on a circle of 1.5 nodes with
// the closed form's time), printed beside this scheme's: both against the
// closed form.
TEST(FDTraveltimes, SurveySizedRastersBesideScikitFmm) {
  TempDir dir;
  struct Case {
    const char* name;
    std::int32_t n;
    double dx, k;
  };
  const Case cases[] = {{"constant 1001x1001 at 1 m", 1001, 1, 0},
                        {"gradient 201x201 at 1 m", 201, 1, 10},
                        {"gradient 801x801 at 0.25 m", 801, 0.25, 10}};
  const double v0Constant = 2000, v0Gradient = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t a = (c.n + 1) / 2, b = 1;
    const double v0 = c.k > 0 ? v0Gradient : v0Constant;
    const std::string out = dir.file("fmm.txt"), py = dir.file("fmm.py");
    std::ofstream(py) << "import sys\n"
                         "try:\n import numpy as np, skfmm\nexcept ImportError:\n sys.exit(3)\n"
                         "n,a,b,dx,v0,g="
                      << c.n << "," << a - 1 << "," << b - 1 << "," << c.dx << "," << v0 << "," << c.k
                      << "\n"
                         "x,z=np.meshgrid(np.arange(n)*dx,np.arange(n)*dx,indexing='ij')\n"
                         "v=v0+g*z\n"
                         "r0=1.5*dx\n"
                         "phi=np.hypot(x-a*dx,z-b*dx)-r0\n"
                         "t=np.asarray(skfmm.travel_time(phi,v,dx=dx,order=2))\n"
                         "t0=r0/v0 if g==0 else np.arccosh(1+g*g*r0*r0/(2*v0*v0))/g\n"
                         "np.savetxt('"
                      << out << "',(t+t0).reshape(-1),fmt='%.9e')\n";
    const int rc = std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str());
    if (rc != 0)
      GTEST_SKIP() << "/usr/bin/python3 with numpy and scikit-fmm (python3-scikit-fmm) not installed";
    std::ifstream in(out);
    std::vector<double> fmm;
    for (double d; in >> d;)
      fmm.push_back(d);
    ASSERT_EQ(fmm.size(), static_cast<std::size_t>(c.n) * static_cast<std::size_t>(c.n));
    const auto exact = [&](std::int32_t i, std::int32_t k) {
      const double z = (k - 1) * c.dx, r = std::hypot((i - a) * c.dx, z);
      return c.k == 0 ? r / v0 : std::acosh(1 + c.k * c.k * r * r / (2 * v0 * (v0 + c.k * z))) / c.k;
    };
    TFDRaster fmmRaster;
    fmmRaster.Resize(c.n, c.n, 0.0f);
    for (std::int32_t i = 1; i <= c.n; ++i)
      for (std::int32_t k = 1; k <= c.n; ++k)
        fmmRaster.At(i, k) = static_cast<float>(fmm[static_cast<std::size_t>((i - 1) * c.n + (k - 1))]);
    const Spread f = SignedCompare(fmmRaster, a, b, 10, exact);
    for (bool podvin : {false, true}) {
      const TFDRaster S = Slowness(
          c.n, c.n, c.dx, [&](double, double z) { return v0 + c.k * z; }, podvin);
      TFDRaster T;
      ExpandTravelTimes(S, T, a, b, c.dx, podvin, 3, 40);
      const Spread w = SignedCompare(T, a, b, 10, exact);
      double apart = 0;
      for (std::int32_t i = 1; i <= c.n; ++i)
        for (std::int32_t k = 1; k <= c.n; ++k)
          if (std::hypot(i - a, k - b) > 10)
            apart = std::max(apart, RelativeError(T.At(i, k), fmmRaster.At(i, k)));
      std::printf("%-28s %-7s late %+.4f %% early %+.4f %% | scikit-fmm late %+.4f %% early %+.4f %% | apart "
                  "%.4f %%\n",
                  c.name, podvin ? "podvin" : "Vidale", 100 * w.late, 100 * w.early, 100 * f.late,
                  100 * f.early, 100 * apart);
      // scikit-fmm's own error on this grid (its start near the source)
      // bounds this scheme's; the two stay within it of each other.
      const double worst = std::max(w.late, -w.early), fmmWorst = std::max(f.late, -f.early);
      EXPECT_LE(worst, fmmWorst);
      EXPECT_LT(apart, fmmWorst + 0.01);
    }
  }
}

// A smooth medium of +-15 % (2000 + 300 sin(x / 30 m) cos(z / 40 m) m/s,
// 201 x 201 at 2 m, a surface shot) against scikit-fmm on a four times
// finer grid: both schemes within 1 % (the point-slowness scheme was 4 %
// early and late while any discriminant below 1e-5 of its terms counted
// as a double root and a fit earlier than its neighbours counted, and
// 1.8 % early below a fast body while a plane wave earlier than the node
// its run came from counted).
TEST(FDTraveltimes, SmoothHeterogeneousMediumBesideScikitFmm) {
  TempDir dir;
  const std::int32_t n = 201, a = 101, b = 1;
  const double dx = 2;
  const auto v = [](double x, double z) { return 2000 + 300 * std::sin(x / 30) * std::cos(z / 40); };
  const std::string out = dir.file("fmm.txt"), py = dir.file("fmm.py");
  std::ofstream(py) << "import sys\n"
                       "try:\n import numpy as np, skfmm\nexcept ImportError:\n sys.exit(3)\n"
                       "n,a,b,dx,f="
                    << n << "," << a - 1 << "," << b - 1 << "," << dx
                    << ",4\n"
                       "x,z=np.meshgrid(np.arange((n-1)*f+1)*dx/f,np.arange((n-1)*f+1)*dx/f,indexing='ij')\n"
                       "v=2000+300*np.sin(x/30)*np.cos(z/40)\n"
                       "r0=1.5*dx/f\n"
                       "phi=np.hypot(x-a*dx,z-b*dx)-r0\n"
                       "t=np.asarray(skfmm.travel_time(phi,v,dx=dx/f,order=2))[::f,::f]+r0/v[a*f,b*f]\n"
                       "np.savetxt('"
                    << out << "',t.reshape(-1),fmt='%.9e')\n";
  const int rc = std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str());
  if (rc != 0)
    GTEST_SKIP() << "/usr/bin/python3 with numpy and scikit-fmm (python3-scikit-fmm) not installed";
  std::ifstream in(out);
  std::vector<double> fmm;
  for (double d; in >> d;)
    fmm.push_back(d);
  ASSERT_EQ(fmm.size(), static_cast<std::size_t>(n * n));
  for (bool podvin : {false, true}) {
    SCOPED_TRACE(podvin ? "podvin" : "Vidale");
    const TFDRaster S = Slowness(n, n, dx, v, podvin);
    TFDRaster T;
    ExpandTravelTimes(S, T, a, b, dx, podvin, 3, 40);
    const Spread w = SignedCompare(T, a, b, 10, [&](std::int32_t i, std::int32_t k) {
      return fmm[static_cast<std::size_t>((i - 1) * n + (k - 1))];
    });
    std::printf("smooth medium %-7s against scikit-fmm: late %+.4f %%  early %+.4f %%\n",
                podvin ? "podvin" : "Vidale", 100 * w.late, 100 * w.early);
    EXPECT_GT(w.checked, 30000);
    EXPECT_LT(w.late, 0.01);
    EXPECT_GT(w.early, -0.01);
  }
}

// A slow layer over a fast half-space: the surface sees the direct wave and
// beyond the crossover the head wave, min(x / v1, x / v2 + 2 h cos(ic) / v1)
// with h the depth of the first fast cell row.
TEST(FDTraveltimes, PodvinGivesTheHeadWaveOfTwoLayers) {
  const double v1 = 1000, v2 = 3000, dx = 1;
  const std::int32_t nx = 161, nz = 31, boundaryRow = 11; // cells from row 11 on are fast
  TFDRaster S;
  S.Resize(nx, nz, 0.0f);
  for (std::int32_t i = 1; i <= nx; ++i)
    for (std::int32_t k = 1; k <= nz; ++k) S.At(i, k) = static_cast<float>(1 / (k >= boundaryRow ? v2 : v1));
  CopyRasterBorder(S);
  TFDRaster T;
  ExpandTravelTimes(S, T, 1, 1, dx, true, 3, 40);
  const double h = (boundaryRow - 1) * dx, cosIc = std::sqrt(1 - (v1 / v2) * (v1 / v2));
  double worst = 0;
  for (std::int32_t i = 11; i <= nx; ++i) {
    const double x = (i - 1) * dx;
    const double exact = std::min(x / v1, x / v2 + 2 * h * cosIc / v1);
    worst = std::max(worst, RelativeError(T.At(i, 1), exact));
  }
  EXPECT_LT(worst, 0.01);
  // Far out the head wave is the first arrival.
  EXPECT_LT(T.At(nx, 1), (nx - 1) * dx / v1 * 0.8);
}

// The rasters of a gradient (with a small lateral ripple, so that the
// lines of the expanding square have many local minima) and of two layers
// as this scheme computed them before its corner updates were regrouped
// into independent runs: the same bits, in the vector lanes and scalar. The closed forms above are the independent checks; this file
// only guards the float32 results against a change of order.
TEST(FDTraveltimes, RastersKeepTheirBitsAcrossTheRegroupedSweeps) {
  std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/traveltimes/data/fd_traveltimes_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);
  struct Case {
    const char* name;
    bool layers;
    std::int32_t nx, nz, a, b;
    bool podvin;
    std::int32_t iterations;
  };
  const Case cases[] = {{"gradient-centre", false, 41, 31, 21, 2, false, 1},
                        {"gradient-corner", false, 41, 31, 1, 1, false, 1},
                        {"layers-vidale", true, 61, 21, 5, 1, false, 1},
                        {"layers-podvin", true, 61, 21, 5, 1, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name;
    std::size_t count = 0;
    in >> name >> count;
    ASSERT_EQ(name, c.name);
    std::vector<std::uint32_t> expected(count);
    for (std::uint32_t& u : expected) in >> std::hex >> u >> std::dec;
    TFDRaster S;
    S.Resize(c.nx, c.nz, 0.0f);
    for (std::int32_t i = 0; i <= c.nx + 1; ++i)
      for (std::int32_t k = 0; k <= c.nz + 1; ++k)
        S.At(i, k) = c.layers ? static_cast<float>(1.0 / (k >= 11 ? 3000.0 : 1000.0))
                              : 1.0f / (1500.0f + 2.0f * static_cast<float>(k) + static_cast<float>(i % 7));
    for (int lanes : {8, 4, 0}) {
      SCOPED_TRACE(std::to_string(lanes) + " lanes");
      if (SetVectorStencilLanes(lanes) != lanes) continue; // not on this processor
      TFDRaster T;
      ExpandTravelTimes(S, T, c.a, c.b, 1, c.podvin, c.iterations, 40);
      ASSERT_EQ(T.Values.size(), count);
      std::size_t differing = 0;
      for (std::size_t q = 0; q < count; ++q) {
        std::uint32_t u = 0;
        std::memcpy(&u, &T.Values[q], sizeof u);
        differing += u != expected[q];
      }
      EXPECT_EQ(differing, 0u);
    }
    SetVectorStencils(true);
  }
}

// Larger rasters, whose sides have long runs and many local minima: a
// gradient with a lateral ripple (source at the surface and inside), two
// layers, a gradient with slight noise and a rough random model, the
// source in a corner of a homogeneous one. Every width of the vector lanes
// gives each node the bits of the scalar stencils (the closed forms above
// are the independent checks of those).
TEST(FDTraveltimes, VectorLanesGiveTheBitsOfTheScalarStencils) {
  std::uint32_t seed = 12345;
  std::vector<float> noise(301 * 301);
  for (float& n : noise) {
    seed = seed * 1664525u + 1013904223u;
    n = static_cast<float>(seed >> 8) / 16777216.0f;
  }
  const auto rough = [&](std::int32_t i, std::int32_t k) { return noise[static_cast<std::size_t>(i * 301 + k)]; };
  struct Case {
    const char* name;
    std::int32_t nx, nz, a, b;
    std::function<float(std::int32_t, std::int32_t)> velocity;
    double dx;
  };
  const auto ripple = [](std::int32_t i, std::int32_t k) {
    return 1500.0f + 2.0f * static_cast<float>(k) + static_cast<float>(i % 7);
  };
  const Case cases[] = {
      {"ripple-surface", 260, 240, 130, 1, ripple, 1},
      {"ripple-inside", 240, 260, 71, 97, ripple, 1},
      {"ripple-dx-0.3", 200, 180, 60, 1, ripple, 0.3}, // 2 dx no power of two
      {"layers", 220, 200, 60, 1,
       [](std::int32_t, std::int32_t k) { return k >= 90 ? 3000.0f : 1000.0f + 5.0f * static_cast<float>(k); }, 1},
      {"slight-noise", 240, 240, 120, 5,
       [&](std::int32_t i, std::int32_t k) { return 1500.0f + 4.0f * static_cast<float>(k) + 30.0f * rough(i, k); }, 1},
      {"rough", 200, 200, 100, 100, [&](std::int32_t i, std::int32_t k) { return 1000.0f + 2000.0f * rough(i, k); }, 1},
      {"homogeneous-corner", 200, 150, 1, 1, [](std::int32_t, std::int32_t) { return 2000.0f; }, 0.5},
  };
  int widths = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFDRaster S;
    S.Resize(c.nx, c.nz, 0.0f);
    for (std::int32_t i = 1; i <= c.nx; ++i)
      for (std::int32_t k = 1; k <= c.nz; ++k) S.At(i, k) = 1.0f / c.velocity(i, k);
    CopyRasterBorder(S);
    SetVectorStencilLanes(0);
    TFDRaster scalar;
    ExpandTravelTimes(S, scalar, c.a, c.b, c.dx, false, 1, 40);
    for (int lanes : {8, 4}) {
      SCOPED_TRACE(std::to_string(lanes) + " lanes");
      if (SetVectorStencilLanes(lanes) != lanes) continue;
      ++widths;
      TFDRaster T;
      ExpandTravelTimes(S, T, c.a, c.b, c.dx, false, 1, 40);
      ASSERT_EQ(T.Values.size(), scalar.Values.size());
      std::size_t differing = 0;
      for (std::size_t q = 0; q < T.Values.size(); ++q)
        differing += std::memcmp(&T.Values[q], &scalar.Values[q], sizeof(float)) != 0;
      EXPECT_EQ(differing, 0u);
    }
  }
  SetVectorStencils(true);
  if (widths == 0) GTEST_SKIP() << "this processor has no AVX2: only the scalar stencils run";
}

// A raster keeps memory that is large enough (a caller computing shot
// after shot reuses it) and takes new memory, in one piece, only to grow;
// the values are those of the resize either way.
TEST(FDTraveltimes, RastersKeepTheirMemoryUnlessTheyGrow) {
  TFDRaster r;
  r.Resize(1200, 1000, 1.0f); // some 4.8 MB: large pages where the system has them
  const float* first = r.Values.data();
  ASSERT_EQ(r.Values.size(), 1202u * 1002u);
  EXPECT_EQ(r.At(600, 500), 1.0f);
  r.Resize(1000, 1000, 2.0f);
  EXPECT_EQ(r.Values.data(), first);
  EXPECT_EQ(r.Values.size(), 1002u * 1002u);
  EXPECT_EQ(r.At(1001, 1001), 2.0f);
  r.Resize(1500, 1500, 3.0f);
  EXPECT_GE(r.Values.capacity(), 1502u * 1502u);
  EXPECT_EQ(r.Values.size(), 1502u * 1502u);
  EXPECT_EQ(r.At(1501, 1501), 3.0f);
  EXPECT_EQ(r.At(0, 0), 3.0f);
  std::vector<float> v(10, 5.0f);
  ReserveRasterValues(v, 4);
  EXPECT_EQ(v.size(), 10u); // large enough: untouched
  ReserveRasterValues(v, 1 << 20);
  EXPECT_GE(v.capacity(), std::size_t{1} << 20);
}

// --- the whole call through its files ---

class FDRun : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    ModelParameters = TFDParameterRecord{};
    ModelParameters.WaveCode = 10;
    RasterFieldWidth = 12;
    for (const char* f : {"MODEL", "ASCII", "LINEDATA"}) std::filesystem::create_directories(dir.path() / f);
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    rec.XMin = 0, rec.ZMin = 0, rec.RasterIncrement = 1;
    rec.Nx = 40, rec.Nz = 20;
    rec.XMax = 40, rec.ZMax = 20;
    rec.WaveCode = 10;
    rec.SourceX = 5, rec.SourceZ = 0;
    rec.ReceiverXStart = 10, rec.ReceiverXEnd = 19, rec.ReceiverZStart = 0, rec.ReceiverZEnd = 0;
    rec.ModelName = "m", rec.OutputName = "out";
    rec.CalculateRays = 1, rec.ExactRays = 1, rec.RayDiscretisation = 1;
    WriteRaster([](int, int) { return 2000.0f; });
  }
  void WriteRaster(const std::function<float(int, int)>& value) {
    std::string text;
    std::vector<float> col(static_cast<std::size_t>(rec.Nz + 1));
    for (int c = 0; c <= rec.Nx; ++c) {
      for (int r = 0; r <= rec.Nz; ++r) col[static_cast<std::size_t>(r)] = value(c, r);
      AppendRasterColumn(text, col.data(), rec.Nz + 1, 12, 4);
    }
    testsupport::WriteText(dir.file("MODEL/m.FDP"), text);
  }
  TFDTraveltimeCall Call() {
    TFDTraveltimeCall c;
    c.Parameters = &rec;
    c.Times = &times;
    c.Rays = &rays;
    return c;
  }
  std::vector<TPickRecord> Picks(const std::string& name, LineGraphHeaderRecord* header = nullptr) {
    const std::string bytes = ReadText(dir.file(name));
    std::vector<TPickRecord> picks;
    if (bytes.size() < sizeof(LineGraphHeaderRecord)) return picks;
    if (header) std::memcpy(header, bytes.data(), sizeof *header);
    const std::size_t n = (bytes.size() - sizeof(LineGraphHeaderRecord)) / sizeof(TPickRecord);
    picks.resize(n);
    std::memcpy(picks.data(), bytes.data() + sizeof(LineGraphHeaderRecord), n * sizeof(TPickRecord));
    return picks;
  }
  TempDir dir;
  TRayParameterRecord rec;
  TFDRaster times;
  TRayPaths rays;
};

TEST_F(FDRun, HomogeneousLineGivesPicksAndRays) {
  TFDTraveltimeCall c = Call();
  c.ShotNumber = 7;
  bool failed = true;
  ComputeFDTraveltimes(c, failed);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  LineGraphHeaderRecord h{};
  const std::vector<TPickRecord> picks = Picks("LINEDATA/out.PCK", &h);
  ASSERT_EQ(picks.size(), 10u); // x = 10..19
  EXPECT_EQ(h.NoOfPoints, 10);
  EXPECT_EQ(PickSetTimeDimension(h), "ms");
  EXPECT_EQ(PickSetDistanceDimension(h), "METER");
  for (std::size_t i = 0; i < picks.size(); ++i) {
    const TPickRecord& p = picks[i];
    EXPECT_EQ(p.RecX, 10.0 + i);
    EXPECT_EQ(p.ShotX, 5.0);
    EXPECT_EQ(p.Distance, 10.0 + i);
    EXPECT_NEAR(p.Time, (p.RecX - 5) / 2.0, 0.001 * p.Time);
    EXPECT_EQ(p.TraceNo, static_cast<std::int32_t>(1 + i));
    EXPECT_EQ(p.ShotNo, 7);
  }
  // The ray file: one ray a receiver, each from the receiver to the source.
  std::vector<std::string> lines;
  std::istringstream in(ReadText(dir.file("ASCII/out.NRA")));
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - (l.ends_with('\r') ? 1 : 0)));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "/");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/"), 10 + 3);
  EXPECT_EQ(lines[1], RayFilePointLine(0, 10, picks[0].Time));
  EXPECT_EQ(lines[1], "      0.000000     10.000000    0.000000      2.500000 /");
}

TEST_F(FDRun, ExactRaysOfAHomogeneousModelFollowTheStraightLine) {
  rec.Nx = 60, rec.Nz = 40;
  WriteRaster([](int, int) { return 2000.0f; });
  rec.SourceX = 10, rec.SourceZ = 5;
  rec.ReceiverXStart = 20, rec.ReceiverXEnd = 60, rec.ReceiverZStart = 35, rec.ReceiverZEnd = 25;
  for (std::int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    // The tomography modes take the slowness in the time raster and their
    // own points.
    times.Resize(61, 41, 0.5f);
    TFDTraveltimeCall c = Call();
    c.Mode = mode;
    c.PointColumns.assign(6, 0), c.PointRows.assign(6, 0);
    const std::int32_t px[6] = {0, 11, 61, 41, 21, 11}, pz[6] = {0, 6, 36, 41, 1, 36};
    for (int i = 1; i < 6; ++i) c.PointColumns[static_cast<std::size_t>(i)] = px[i], c.PointRows[static_cast<std::size_t>(i)] = pz[i];
    c.PointCount = 5;
    bool failed = true;
    ComputeFDTraveltimes(c, failed);
    ASSERT_FALSE(failed) << Dialogs::LastText();
    for (int r = 2; r <= 5; ++r) {
      SCOPED_TRACE(r);
      const auto& cx = rays.Columns[static_cast<std::size_t>(r)];
      const auto& cz = rays.Rows[static_cast<std::size_t>(r)];
      std::size_t last = 1;
      while (last + 1 < cx.size() && cx[last + 1] > 0 && cz[last + 1] > 0) ++last;
      EXPECT_EQ(cx[last], 11);
      EXPECT_EQ(cz[last], 6);
      // Every ray point within one node of the straight line.
      const double ax = px[r] - 11.0, az = pz[r] - 6.0, len = std::hypot(ax, az);
      for (std::size_t k = 1; k <= last; ++k)
        EXPECT_LE(std::fabs((cx[k] - 11.0) * az - (cz[k] - 6.0) * ax) / len, 1.0) << k;
      EXPECT_NEAR(rays.Lengths[static_cast<std::size_t>(r)], len, 0.02 * len);
      float sum = 0;
      for (std::size_t k = 1; k <= last; ++k) sum += rays.PointLengths[static_cast<std::size_t>(r)][k];
      EXPECT_NEAR(sum, rays.Lengths[static_cast<std::size_t>(r)], 1e-3);
    }
    // No files in the tomography modes' first kind.
    if (mode == 1) EXPECT_FALSE(std::filesystem::exists(dir.file("LINEDATA/out.PCK")));
  }
}

TEST_F(FDRun, GridRaysEndAtTheSource) {
  rec.ExactRays = 0;
  TFDTraveltimeCall c = Call();
  bool failed = true;
  ComputeFDTraveltimes(c, failed);
  ASSERT_FALSE(failed);
  for (int r = 2; r <= 11; ++r) {
    const auto& cx = rays.Columns[static_cast<std::size_t>(r)];
    const auto& cz = rays.Rows[static_cast<std::size_t>(r)];
    std::size_t last = 1;
    while (last + 1 < cx.size() && cx[last + 1] > 0) ++last;
    EXPECT_EQ(cx[last], 6);
    EXPECT_EQ(cz[last], 1);
    EXPECT_EQ(last, static_cast<std::size_t>(cx[1] - 6 + 1)); // one step a column along the surface
  }
}

TEST_F(FDRun, PlacementCases) {
  struct Case {
    const char* name;
    double sx, sz, xs, zs, xe, ze;
    bool topography;
    std::int32_t sourceRow;                        // expected IZ[1]
    std::vector<std::pair<double, double>> picks; // (x, depth) of the receivers
  };
  const Case cases[] = {
      {"source above the surface moves below it", 5, 0, 10, 0, 12, 0, false, 4, {{10, 3}, {11, 3}, {12, 3}}},
      {"topography: interface row + 1", 5, 10, 10, 0, 10, 0, true, 9, {{10, 7}}},
      {"reversed line", 5, 6, 12, 5, 10, 5, false, 7, {{10, 5}, {11, 5}, {12, 5}}},
      {"vertical line", 5, 6, 10, 5, 10, 7, false, 7, {{10, 5}, {10, 6}, {10, 7}}},
      {"vertical line given upwards", 5, 6, 10, 7, 10, 5, false, 7, {{10, 5}, {10, 6}, {10, 7}}},
      {"one-point line", 5, 6, 10, 5, 10, 5, false, 7, {{10, 5}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    rec.SourceX = k.sx, rec.SourceZ = k.sz;
    rec.ReceiverXStart = k.xs, rec.ReceiverZStart = k.zs, rec.ReceiverXEnd = k.xe, rec.ReceiverZEnd = k.ze;
    rec.Topography = k.topography;
    TFDTraveltimeCall c = Call();
    c.SurfaceRows.assign(42, 3); // rows 1..3 are air
    c.SourceInterfaceRows.assign(42, 8);
    c.ReceiverInterfaceRows.assign(42, 7);
    c.DepthIntoZ = 1;
    bool failed = true;
    ComputeFDTraveltimes(c, failed);
    ASSERT_FALSE(failed) << Dialogs::LastText();
    const std::vector<TPickRecord> picks = Picks("LINEDATA/out.PCK");
    ASSERT_EQ(picks.size(), k.picks.size());
    for (std::size_t i = 0; i < picks.size(); ++i) {
      EXPECT_EQ(picks[i].RecX, k.picks[i].first) << i;
      EXPECT_EQ(picks[i].RecZ, k.picks[i].second) << i;
      EXPECT_EQ(picks[i].ShotZ, k.sourceRow - 1.0);
    }
  }
}

TEST_F(FDRun, OutputStepAndUnreachedTimes) {
  rec.ReceiverXStart = 10, rec.ReceiverXEnd = 19; // 10 receivers
  rec.OutputStep = 3;
  rec.RayDiscretisation = 4;
  // Columns 14 to 16 hold no velocity: a wall of slowness 100000.
  WriteRaster([](int c, int) { return c >= 14 && c <= 16 ? 0.0f : 2000.0f; });
  TFDTraveltimeCall c = Call();
  bool failed = true;
  ComputeFDTraveltimes(c, failed);
  ASSERT_FALSE(failed);
  LineGraphHeaderRecord h{};
  const std::vector<TPickRecord> picks = Picks("LINEDATA/out.PCK", &h);
  EXPECT_EQ(ReadText(dir.file("LINEDATA/out.PCK")).size(), 145u + 84u * 4);
  ASSERT_EQ(picks.size(), 4u);
  EXPECT_EQ(h.NoOfPoints, 4);
  const std::int32_t trace[4] = {1, 4, 7, 10};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(picks[static_cast<std::size_t>(i)].TraceNo, trace[i]);
    EXPECT_EQ(picks[static_cast<std::size_t>(i)].RecX, 9.0 + trace[i]);
  }
  // Behind the wall the time is huge (slowness 100000), not the mark.
  EXPECT_GT(picks[3].Time, 1000.0);
  // The ray file: the same 4 rays, every fourth entry, times decreasing.
  std::istringstream in(ReadText(dir.file("ASCII/out.NRA")));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - (l.ends_with('\r') ? 1 : 0)));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "/"), 4 + 3);
  const auto& cx = rays.Columns[2];
  ASSERT_GT(cx[5], 0);
  EXPECT_EQ(lines[2], RayFilePointLine(0, cx[5] - 1.0, times.At(cx[5], rays.Rows[2][5])));
  // A receiver that is still marked unreached gets time 0.
  TRayTraceContext ctx;
  TFDRaster t;
  t.Resize(3, 3, static_cast<float>(kUnreachedTime));
  std::vector<std::int32_t> ix{0, 1, 2}, iz{0, 1, 1};
  ctx.Times = &t, ctx.Columns = &ix, ctx.Rows = &iz, ctx.PointCount = 2;
  const std::string bytes = ComputedPickFileBytes(ctx, {});
  TPickRecord p{};
  std::memcpy(&p, bytes.data() + 145, sizeof p);
  EXPECT_EQ(p.Time, 0.0);
}

TEST_F(FDRun, FailuresShowTheirMessageAndWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(TRayParameterRecord&, TFDTraveltimeCall&)> set;
    std::string message;
  };
  const Case cases[] = {
      {"too many points in x", [](TRayParameterRecord& r, TFDTraveltimeCall&) { r.Nx = 99998; },
       "max. number of 99999 points in x-direction reached - please decrease increment or modelsize"},
      {"too many points in z", [](TRayParameterRecord& r, TFDTraveltimeCall&) { r.Nz = 100000; },
       "max. number of 100001 points in z-direction reached - please decrease increment or modelsize"},
      {"source outside", [](TRayParameterRecord& r, TFDTraveltimeCall&) { r.SourceX = 41; },
       "source outside model - please check"},
      {"receiver outside", [](TRayParameterRecord& r, TFDTraveltimeCall&) { r.ReceiverXEnd = 45; },
       "receiver outside model - please check"},
      {"too many receivers", [](TRayParameterRecord& r, TFDTraveltimeCall&) { r.RasterIncrement = 0.0001; r.SourceX = 0; r.ReceiverXEnd = 19; },
       "max. number of 50000 receivers reached - please decrease increment or receiver line"},
      {"caller's point count above 50000", [](TRayParameterRecord&, TFDTraveltimeCall& c) { c.Mode = 1; c.PointCount = 50001; },
       "max. number of 50000 receivers reached - please decrease increment or receiver line"},
      {"too many data picks", [](TRayParameterRecord&, TFDTraveltimeCall& c) { c.FromDataTimes = 1; c.FirstPick = 1; c.LastPick = 50000; },
       "max. number of 50000 receivers reached - please decrease number of picks per shot"},
      {"data pick outside", [](TRayParameterRecord&, TFDTraveltimeCall& c) { c.FromDataTimes = 1; c.FirstPick = 1; c.LastPick = 1; },
       "xz-location of a data traveltime(s) outside model range"},
      {"missing raster", [](TRayParameterRecord& r, TFDTraveltimeCall&) { r.ModelName = "none"; },
       ""}, // the file's message, checked below
      {"no raster points", [](TRayParameterRecord& r, TFDTraveltimeCall&) { r.Nx = -1; },
       "raster increment or number of raster points <= 0 - please check"},
  };
  TotalLineGraphRecord data;
  TPickRecord far{};
  far.RecX = 500;
  data.LineGraphValues.push_back(far);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    TFDTraveltimeCall c = Call();
    c.DataTimes = &data;
    k.set(rec, c);
    bool failed = false;
    ComputeFDTraveltimes(c, failed);
    EXPECT_TRUE(failed);
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::LastText(), k.message.empty() ? "rasterfile " + dir.file("MODEL/none.FDP") + " not found"
                                                     : k.message);
    EXPECT_FALSE(std::filesystem::exists(dir.file("LINEDATA/out.PCK")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/out.NRA")));
  }
}

TEST_F(FDRun, UnreadableRasterValuesFail) {
  for (const char* bad : {"short", "not a number"}) {
    SCOPED_TRACE(bad);
    Dialogs::Reset();
    std::string text = ReadText(dir.file("MODEL/m.FDP"));
    if (std::string(bad) == "short") text.resize(text.size() / 2);
    else text.replace(134, 12, "       x.xxx");
    testsupport::WriteText(dir.file("MODEL/m.FDP"), text);
    TFDTraveltimeCall c = Call();
    bool failed = false;
    ComputeFDTraveltimes(c, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Dialogs::LastText(), "error during reading file " + dir.file("MODEL/m.FDP"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("LINEDATA/out.PCK")));
    WriteRaster([](int, int) { return 2000.0f; });
  }
}

TEST_F(FDRun, ExplodingReflectorPassesGiveTwoWayTimes) {
  rec.Podvin = 1;
  rec.CalculateRays = 0;
  rec.SourceX = 0, rec.SourceZ = 0;
  rec.ReceiverXStart = 10, rec.ReceiverXEnd = 20, rec.ReceiverZStart = 0, rec.ReceiverZEnd = 0;
  // A flat reflector at depth 10 from x = 0 to 40.
  TFDTraveltimeCall c = Call();
  c.PointColumns.assign(43, 0), c.PointRows.assign(43, 0);
  for (int i = 2; i <= 42; ++i) c.PointColumns[static_cast<std::size_t>(i)] = i - 1, c.PointRows[static_cast<std::size_t>(i)] = 11;
  c.PointCount = 42;
  c.PassShot = 1;
  for (std::int32_t kind : {3, 4}) {
    SCOPED_TRACE(kind);
    c.PassKind = kind;
    bool failed = true;
    ComputeFDTraveltimes(c, failed);
    ASSERT_FALSE(failed) << Dialogs::LastText();
    const std::vector<TPickRecord> picks = Picks(kind == 4 ? "LINEDATA/dummy01.PCK" : "LINEDATA/outR1.PCK");
    ASSERT_EQ(picks.size(), 11u);
    // Straight up from the reflector and back: 2 * 10 m / 2000 m/s = 10 ms.
    for (const TPickRecord& p : picks) EXPECT_NEAR(p.Time, 10.0, 0.05);
  }
  EXPECT_EQ(rec.OutputStep, 1);
}

TEST_F(FDRun, ReflectionPassEndsWithAbsoluteTimes) {
  rec.Podvin = 1;
  rec.SourceX = 10, rec.SourceZ = 0;
  rec.ReceiverXStart = 10, rec.ReceiverXEnd = 30, rec.ReceiverZStart = 0, rec.ReceiverZEnd = 0;
  rec.OutputStep = 2;
  TFDTraveltimeCall c = Call();
  c.PointColumns.assign(43, 0), c.PointRows.assign(43, 0);
  for (int i = 2; i <= 42; ++i) c.PointColumns[static_cast<std::size_t>(i)] = i - 1, c.PointRows[static_cast<std::size_t>(i)] = 11;
  c.PointCount = 42;
  c.PassShot = 2;
  c.PassKind = 1;
  bool failed = true;
  ComputeFDTraveltimes(c, failed);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  EXPECT_EQ(rec.OutputStep, 2);
  const std::vector<TPickRecord> picks = Picks("LINEDATA/outR2.PCK");
  ASSERT_EQ(picks.size(), 11u);
  for (const TPickRecord& p : picks) {
    EXPECT_EQ(p.Code, 2);
    // The mirror source at depth 20: sqrt(offset^2 + 20^2) / 2000 m/s in ms.
    const double exact = std::hypot(p.RecX - 10, 20.0) / 2.0;
    EXPECT_NEAR(p.Time, exact, 0.03 * exact) << p.RecX;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file("ASCII/outR2.NRA")));
}

// Two hand-written ray files: each second-pass ray goes on with the
// first-pass ray from the line they share.
TEST_F(FDRun, MergeOfTwoRayFiles) {
  const std::string a = RayFilePointLine(10, 5, 4), b = RayFilePointLine(10, 6, 4.5), c = RayFilePointLine(5, 3, 2),
                    d = RayFilePointLine(0, 0, 0), e = RayFilePointLine(0, 8, 3), f = RayFilePointLine(5, 7, 3.5);
  const std::string one = "/\r\n" + a + "\r\n" + c + "\r\n" + d + "\r\n/\r\n" + b + "\r\n" + d + "\r\n/\r\n/\r\n/\r\n";
  const std::string two = "/\r\n" + e + "\r\n" + f + "\r\n" + b + "\r\n" + RayFilePointLine(1, 1, 1) + "\r\n/\r\n" +
                          e + "\r\n/\r\n/\r\n/\r\n";
  testsupport::WriteText(dir.file("ASCII/dummy01.nra"), one);
  testsupport::WriteText(dir.file("ASCII/dummy02.nra"), two);
  ASSERT_TRUE(MergeReflectionRayFiles(dir.file("ASCII/dummy01.nra"), dir.file("ASCII/dummy02.nra"),
                                      dir.file("ASCII/r.NRA"), 1));
  EXPECT_EQ(ReadText(dir.file("ASCII/r.NRA")),
            "/\r\n" + e + "\r\n" + f + "\r\n" + b + "\r\n" + d + "\r\n/\r\n" + e + "\r\n/\r\n/\r\n/\r\n");
  // Pass kind 4 copies the first-pass file.
  ASSERT_TRUE(MergeReflectionRayFiles(dir.file("ASCII/dummy01.nra"), dir.file("ASCII/none.nra"),
                                      dir.file("ASCII/r4.NRA"), 4));
  EXPECT_EQ(ReadText(dir.file("ASCII/r4.NRA")), one);
  // A missing input writes nothing.
  EXPECT_FALSE(MergeReflectionRayFiles(dir.file("ASCII/none.nra"), dir.file("ASCII/dummy02.nra"),
                                       dir.file("ASCII/r5.NRA"), 1));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/r5.NRA")));
  // A result that cannot be written is reported.
  Dialogs::Reset();
  EXPECT_FALSE(MergeReflectionRayFiles(dir.file("ASCII/dummy01.nra"), dir.file("ASCII/dummy02.nra"),
                                       dir.file("nofolder/r.NRA"), 1));
  EXPECT_EQ(Dialogs::LastText(), "error during writing file " + dir.file("nofolder/r.NRA"));
}

TEST_F(FDRun, RayFileWriteErrorFailsTheRun) {
  std::filesystem::remove_all(dir.path() / "ASCII");
  TFDTraveltimeCall c = Call();
  bool failed = false;
  ComputeFDTraveltimes(c, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during writing file " + dir.file("ASCII/out.NRA"));
}

TEST_F(FDRun, WavefrontAccumulationKeepsTheSmallerTime) {
  rec.RayTracingKind = 2;
  TFDRaster w1, w2;
  w1.Resize(41, 21, 0.0f);
  w1.At(20, 5) = 1.0f;  // smaller than what comes
  w1.At(30, 5) = 50.0f; // larger
  TFDTraveltimeCall c = Call();
  c.WavefrontRaster1 = &w1, c.WavefrontRaster2 = &w2;
  c.WavefrontOffset = 2;
  bool failed = true;
  ComputeFDTraveltimes(c, failed);
  ASSERT_FALSE(failed);
  EXPECT_EQ(w1.At(20, 5), 1.0f);
  EXPECT_NEAR(w1.At(30, 5), 2 + std::hypot(24, 4) / 2, 0.02);
  EXPECT_NEAR(w1.At(6, 1), 2, 1e-6);
  EXPECT_TRUE(w2.Values.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.file("LINEDATA/out.PCK")));
}

} // namespace

// The velocity profile of the prestack migration: one trace per raster
// column, one sample per row, velocities per second.
class FDVelocityFileRun : public FDRun {
protected:
  void WriteVelocities(int traces, int samples) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = "VELOC0001.DAT";
    p.Traces = traces;
    p.Samples = samples;
    p.TraceIncrement = 1;
    p.TimeIncrement = 1;
    p.Sample = [](int, int) { return 2000.0f; };
    testsupport::WriteSyntheticProfile(p);
  }
  TFDTraveltimeCall Mode5() {
    TFDTraveltimeCall c = Call();
    c.Mode = 5;
    c.Rays = nullptr;
    c.PointCount = 1;
    c.PointColumns = {0, 1};
    c.PointRows = {0, 1};
    rec.CalculateRays = 0;
    return c;
  }
};

TEST_F(FDVelocityFileRun, StraightTimesFromTheVelocityFileAndNoFiles) {
  WriteVelocities(41, 21);
  TFDTraveltimeCall c = Mode5();
  bool failed = true;
  ComputeFDTraveltimes(c, failed);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  // 2000 m/s: 0.5 ms per metre; the distance from (1, 1).
  for (const auto& [i, k] : {std::pair{41, 1}, std::pair{1, 21}, std::pair{31, 21}})
    EXPECT_NEAR(times.At(i, k), 0.5 * std::hypot(i - 1, k - 1), 0.001 * 0.5 * std::hypot(i - 1, k - 1));
  EXPECT_FALSE(std::filesystem::exists(dir.file("LINEDATA/out.PCK")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/out.NRA")));
}

TEST_F(FDVelocityFileRun, AShortOrMissingVelocityFileIsRefused) {
  const std::pair<int, int> files[] = {{40, 21}, {41, 20}, {0, 21}, {41, 0}};
  for (const auto& [traces, samples] : files) {
    SCOPED_TRACE(std::to_string(traces) + " traces of " + std::to_string(samples));
    std::filesystem::remove(dir.file("VELOC0001.DAT"));
    if (traces > 0 && samples > 0) WriteVelocities(traces, samples);
    Dialogs::Reset();
    TFDTraveltimeCall c = Mode5();
    bool failed = false;
    ComputeFDTraveltimes(c, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Dialogs::LastText(), "error during reading file " + dir.file("VELOC0001.DAT"));
  }
}

namespace {

TotalLineGraphRecord Times(const std::vector<double>& times) {
  TotalLineGraphRecord set;
  for (double t : times) {
    TPickRecord p{};
    p.Time = t;
    set.LineGraphValues.push_back(p);
  }
  return set;
}

// The two passes of the exploding reflector: equal counts keep the earlier
// time of each index; different counts leave the first pass as it was.
TEST(ExplodingReflectorPasses, EarlierTimesOfEqualCountsOnly) {
  struct Case {
    const char* name;
    std::vector<double> first, second;
    bool kept;
    std::vector<double> result;
  };
  const Case cases[] = {
      {"equal counts", {10, 20, 30}, {12, 15, 30}, true, {10, 15, 30}},
      {"second pass shorter", {10, 20, 30}, {1, 1}, false, {10, 20, 30}},
      {"second pass longer", {10, 20}, {1, 1, 1}, false, {10, 20}},
      {"both empty", {}, {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TotalLineGraphRecord first = Times(c.first);
    const TotalLineGraphRecord second = Times(c.second);
    EXPECT_EQ(KeepEarlierTravelTimes(first, static_cast<std::int32_t>(c.first.size()), second,
                                     static_cast<std::int32_t>(c.second.size())),
              c.kept);
    ASSERT_EQ(first.LineGraphValues.size(), c.result.size());
    for (std::size_t i = 0; i < c.result.size(); ++i) EXPECT_EQ(first.LineGraphValues[i].Time, c.result[i]) << i;
  }
  // A count beyond the block the set holds is no pass to pair with.
  TotalLineGraphRecord first = Times({10, 20});
  EXPECT_FALSE(KeepEarlierTravelTimes(first, 3, Times({1, 1, 1}), 3));
  EXPECT_EQ(first.LineGraphValues[0].Time, 10);
}

} // namespace
