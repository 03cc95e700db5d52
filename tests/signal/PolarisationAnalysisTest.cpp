// The covariance, eigenvalue and polarisation routines: their edge cases,
// and the eigen decomposition against numpy's linalg.eigh.
#include "signal/Polarization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 1-based sample buffer.
std::vector<float> Series(const std::vector<float>& values) {
  // Element 0 is padding: {1, 2} becomes {0, 1, 2}.
  std::vector<float> s(values.size() + 1, 0.0f);
  for (std::size_t i = 0; i < values.size(); ++i)
    s[i + 1] = values[i];
  return s;
}

struct TThreeC {
  // The start value -9 exposes an output that was never written: no component of a unit vector and
  // no eigenvalue of a covariance matrix can come near it.
  float E1z = -9, E1y = -9, E1x = -9, L3 = -9, L2 = -9, L1 = -9;
};

TThreeC ThreeC(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z,
               std::int32_t first, std::int32_t last) {
  TThreeC r;
  // The routine takes last before first and the vector as z, y, x, so the wrapper keeps this order
  // in one place.
  ComputePolarization3C(x, y, z, r.E1z, r.E1y, r.E1x, r.L3, r.L2, r.L1, last, first);
  return r;
}

// The script sits inside double quotes on a shell command line, so it must hold no double quote,
// dollar sign or backquote; single quotes are fine. Empty text means that the run failed.
std::string RunPython(const std::string& script) {
  FILE* pipe = popen(("/usr/bin/python3 -c \"" + script + "\" 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe))
    out += buffer;
  // The exit status is known only after pclose, so output of a script that broke off midway is
  // dropped here.
  return pclose(pipe) == 0 ? out : std::string{};
}

bool NumpyPresent() { return RunPython("import numpy; print(1)") == "1\n"; }

} // namespace

TEST(PolarisationAnalysisTest, WindowStatisticsAndTheirLimits) {
  const std::vector<float> v = Series({1, 2, 3, 4}), w = Series({2, 4, 6, 8});
  // The third argument is the distance from first to last sample, not a count: 1 and 3 cover
  // samples 1..4, so the mean is 10 / 4. The variance divides by n as well, 5 / 4.
  EXPECT_FLOAT_EQ(WindowMean(v, 1, 3), 2.5f);
  EXPECT_FLOAT_EQ(WindowVariance(v, 1, 3), 1.25f);
  EXPECT_FLOAT_EQ(WindowCovariance(v, w, 1, 3), 2.5f);
  EXPECT_FLOAT_EQ(WindowMean(v, -5, 6), 1.0f); // start below 1 becomes 1: samples 1..1
  // The end would be 3 + 10 = 13 but is cut to 4, which leaves (3 + 4) / 2.
  EXPECT_FLOAT_EQ(WindowMean(v, 3, 10), 3.5f); // the end stays within the buffer
  EXPECT_EQ(WindowMean(v, 2, -1), 0);
  EXPECT_EQ(WindowVariance(v, 65001, 2), 0);
  EXPECT_EQ(WindowCovariance(v, w, 0, -3), 0);
}

TEST(PolarisationAnalysisTest, JacobiSortsAndRejectsOrders) {
  TEigenMatrix a{}, v{};
  TEigenVector d{};
  std::int32_t rotations = -1;
  a[1][1] = 2, a[2][2] = 5, a[3][3] = 3;
  JacobiEigen(a, v, d, rotations, 3);
  EXPECT_EQ(rotations, 0); // already diagonal
  SortEigenDescending(v, d, 3);
  EXPECT_EQ(d[1], 5);
  EXPECT_EQ(d[2], 3);
  EXPECT_EQ(d[3], 2);
  // The first index of v is the component and the second the eigenvector, so column 1 is now the
  // unit vector of axis 2.
  EXPECT_EQ(v[2][1], 1); // the column of 5 moved along
  EXPECT_EQ(v[3][2], 1);
  for (const std::int32_t order : {0, 10, -1}) {
    // Filling with 7 first shows that a rejected order clears the results instead of leaving them
    // untouched.
    d.fill(7);
    v[1][1] = 7;
    JacobiEigen(a, v, d, rotations, order);
    EXPECT_EQ(d[1], 0) << order;
    EXPECT_EQ(v[1][1], 0) << order;
  }
  a = {};
  a[1][1] = 4;
  JacobiEigen(a, v, d, rotations, 1);
  EXPECT_EQ(d[1], 4);
  EXPECT_EQ(v[1][1], 1);
}

TEST(PolarisationAnalysisTest, EdgeCasesOfTheDegreeAndDirection) {
  // Identical components: principal direction at 45 degrees, degree 1.
  const std::vector<float> a = Series({1, -2, 3, 0, 2, -1});
  TThreeC r = ThreeC(a, a, a, 1, 6);
  // With x = y = z the main axis is (1, 1, 1) / sqrt(3). Its sign is arbitrary, hence the absolute
  // values.
  EXPECT_NEAR(std::fabs(r.E1x), 1 / std::sqrt(3.0f), 1e-5);
  EXPECT_NEAR(std::fabs(r.E1y), std::fabs(r.E1x), 1e-5);
  EXPECT_NEAR(r.L2, 0, 1e-5 * r.L1);
  float degree = -1, azimuth = -1;
  PolarisationDegree(r.L1, r.L2, r.L3, degree);
  EXPECT_NEAR(degree, 1, 1e-5);
  ComputePolarization2C(a, a, 1, azimuth, degree, 6);
  // An axis has two opposite directions, so pi/4 and 5 pi/4 both count as right.
  EXPECT_NEAR(std::fmod(azimuth, 3.14159265f), 3.14159265f / 4, 1e-5);
  EXPECT_NEAR(degree, 1, 1e-5);
  // Uncorrelated components of equal variance: l1 = l2, degree 0.25.
  const std::vector<float> x = Series({1, -1, 1, -1}), y = Series({1, 1, -1, -1}),
                           zero = Series({0, 0, 0, 0});
  r = ThreeC(x, y, zero, 1, 4);
  // Both variances are 1 and the covariance is (1 - 1 - 1 + 1) / 4 = 0, so the eigenvalues are 1,
  // 1 and 0.
  EXPECT_NEAR(r.L1, r.L2, 1e-6);
  EXPECT_NEAR(r.L3, 0, 1e-6);
  PolarisationDegree(r.L1, r.L2, r.L3, degree);
  EXPECT_NEAR(degree, 0.25, 1e-6);
  // An empty window (last before first): zero statistics, no direction.
  r = ThreeC(x, y, zero, 3, 1);
  EXPECT_EQ(r.L1, 0);
  EXPECT_EQ(r.L2, 0);
  PolarisationDegree(r.L1, r.L2, r.L3, degree);
  EXPECT_EQ(degree, 0);
  ComputePolarization2C(x, y, 3, azimuth, degree, 1);
  // Azimuth and degree still hold nonzero results from the calls above, so exact zeros prove that
  // they were written, and NaN would fail too.
  EXPECT_EQ(azimuth, 0);
  EXPECT_EQ(degree, 0);
}

// Windows of three components whose covariance is decomposed by numpy
// (population covariance, eigh) and by the routine here.
TEST(PolarisationAnalysisTest, EigenDecompositionMatchesNumpy) {
  if (!NumpyPresent()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  struct TCase {
    std::vector<float> X, Y, Z;
  };
  const std::vector<TCase> cases = {
      {{1, 2, 3, 4, 5}, {2, 1, 0, -1, -3}, {0.5f, 0.4f, 0.2f, 0.1f, -0.2f}},
      {{3, -1, 2, 0, 1, -2}, {1, 1, -2, 3, 0, 1}, {-1, 2, 0, 1, 2, -3}},
      {{10, 9, -8, -7, 6, 5, -4},
       {0.1f, -0.3f, 0.2f, 0.4f, -0.1f, 0, 0.3f},
       {5, 4.5f, -4, -3.4f, 3, 2.6f, -2}},
      {{1, 0, -1, 0}, {0, 1, 0, -1}, {0.7f, 0.7f, -0.7f, -0.7f}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const TCase& t = cases[c];
    std::ostringstream script;
    // Nine significant digits identify a float exactly, so numpy works on the same samples.
    script.precision(9);
    script << "import numpy as np; m=np.array([";
    for (const auto* v : {&t.X, &t.Y, &t.Z}) {
      script << "[";
      for (float f : *v)
        script << f << ",";
      script << "],";
    }
    // eigh sorts ascending: w is reversed to give L1, L2, L3, and column 2 of e belongs to the
    // largest eigenvalue. bias=True divides by n.
    script << "],dtype=float); w,e=np.linalg.eigh(np.cov(m,bias=True)); "
              "print(' '.join('%.9g'%q for q in list(w[::-1])+list(e[:,2])))";
    std::istringstream out(RunPython(script.str()));
    std::vector<double> ref(6);
    for (double& r : ref)
      out >> r;
    ASSERT_TRUE(out) << "numpy gave no result for case " << c;
    const auto n = static_cast<std::int32_t>(t.X.size());
    const TThreeC r = ThreeC(Series(t.X), Series(t.Y), Series(t.Z), 1, n);
    // Rounding errors scale with the largest eigenvalue, so it sets the tolerance for the small
    // ones too; the floor keeps the tolerance above zero.
    const double scale = std::max(1e-6, std::fabs(ref[0]));
    EXPECT_NEAR(r.L1, ref[0], 2e-5 * scale) << c;
    EXPECT_NEAR(r.L2, ref[1], 2e-5 * scale) << c;
    EXPECT_NEAR(r.L3, ref[2], 2e-5 * scale) << c;
    const double dot = r.E1x * ref[3] + r.E1y * ref[4] + r.E1z * ref[5]; // sign is free
    EXPECT_NEAR(std::fabs(dot), 1, 1e-4) << c;
  }
}

TEST(PolarisationAnalysisTest, JacobiOfOrderNineMatchesNumpy) {
  if (!NumpyPresent()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  TEigenMatrix a{};
  std::ostringstream script;
  script.precision(9);
  script << "import numpy as np; a=np.array([";
  for (std::size_t r = 1; r <= 9; ++r) {
    script << "[";
    for (std::size_t k = 1; k <= 9; ++k) {
      // Symmetric by construction, with 11..19 on the diagonal and small values beside it, such as
      // 1/3 at [1][2].
      const float value = r == k ? 10.0f + static_cast<float>(r) : 1.0f / static_cast<float>(r + k);
      a[r][k] = value;
      script << value << ",";
    }
    script << "],";
  }
  script << "]); print(' '.join('%.9g'%q for q in np.linalg.eigh(a)[0][::-1]))";
  std::istringstream out(RunPython(script.str()));
  TEigenMatrix v{};
  TEigenVector d{};
  std::int32_t rotations = 0;
  // Copied before the call, so the check below holds even if the routine works inside a.
  const TEigenMatrix original = a;
  JacobiEigen(a, v, d, rotations, 9);
  SortEigenDescending(v, d, 9);
  EXPECT_GT(rotations, 0);
  for (std::size_t k = 1; k <= 9; ++k) {
    double ref = 0;
    out >> ref;
    ASSERT_TRUE(out);
    EXPECT_NEAR(d[k], ref, 1e-4) << k;
    // A v_k = d_k v_k with the matrix as given.
    for (std::size_t r = 1; r <= 9; ++r) {
      double av = 0;
      for (std::size_t j = 1; j <= 9; ++j)
        av += static_cast<double>(r <= j ? original[r][j] : original[j][r]) * v[j][k];
      // Comparing eigenvalues alone would miss a value sorted apart from its vector; this residual
      // catches it.
      EXPECT_NEAR(av, d[k] * v[r][k], 1e-4) << r << "," << k;
    }
  }
}
