// The random-medium generator against the statistics its definition gives,
// on fields of a million points measured by numpy. Seeds of value
// 0.5 r Variance G (G = sqrt(F A), one point in F a seed, A the correlation
// area in cells) filtered by w(k) make a field of variance
//   0.25 Variance^2 A E[r^2] dx^2 * integral of w^2 over the wavenumbers,
// for the normal filter w = 0.5 exp(-e^2) (e^2 = (kx cx)^2 + (kz cz)^2)
// sigma = Variance sqrt(pi E[r^2] / 32), and for the white one (w = 0.5 for
// e <= 1) sigma = Variance sqrt(pi E[r^2] / 16); E[r^2] is 1 for normal and
// 1/3 for uniform values. The normal filter's autocorrelation is
// rho(lag) = exp(-pi^2 lag^2 / (2 c^2)) along each axis with its own
// correlation length c. In 3D (every point a seed, G = sqrt(V)) the normal
// filter gives sigma = 0.25 Variance (pi / 2)^0.75 sqrt(E[r^2]). With a mean
// value m every value above 0.01 Variance in magnitude is raised by m, so
// that a normal field has the mean m P(|v| > 0.01 Variance).
#include "processing/RandomMedia.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "processing/Fk3DArray.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

using platform::Dialogs;

namespace {

// mean, standard deviation, then the correlation length (in cells) along x,
// y and z (0 for an axis of one point) fitted to ln rho = -pi^2 lag^2 / (2 c^2)
// over the lags before rho first falls to 0.05.
const char* kStatistics = R"PY(
import sys
import numpy as np
name, nx, ny, nz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
v = np.fromfile(name, dtype='<f4').astype(np.float64).reshape(ny, nx, nz)
out = [v.mean(), v.std()]
a = v - v.mean()
for axis in (1, 0, 2):
    n = v.shape[axis]
    if n == 1:
        out.append(0.0)
        continue
    spectrum = np.fft.fft(a, axis=axis)
    ac = np.fft.ifft(np.abs(spectrum) ** 2, axis=axis).real
    ac = ac.mean(axis=tuple(i for i in range(3) if i != axis))
    rho = ac[1:n // 2] / ac[0]
    lags = np.arange(1, n // 2, dtype=np.float64)
    end = int(np.argmax(rho <= 0.05))
    lags, rho = lags[:end], rho[:end]
    k = -np.sum(lags ** 2 * np.log(rho)) / np.sum(lags ** 4)
    out.append(np.pi / np.sqrt(2 * k))
print(' '.join(repr(float(x)) for x in out))
)PY";

class RandomMediaStatistics : public ::testing::Test {
protected:
  void SetUp() override {
    Settings.ProgramDataDirectory = dir.str();
    Dialogs::Reset();
    Dialogs::EnableTestMode();
    std::ofstream(dir.file("stats.py")) << kStatistics;
  }
  void TearDown() override {
    Settings = TSettings{};
    FkWork = TFkWorkGlobals{};
    Fk3D = TFk3DGlobals{};
    Dialogs::Reset();
  }
  // numpy's statistics of the file of random object n (empty without numpy).
  std::vector<double> Statistics(int n, int nx, int ny, int nz) {
    const std::string command = "/usr/bin/python3 " + dir.file("stats.py") + " " + RandomMediumFileName(n) + " " +
                                std::to_string(nx) + " " + std::to_string(ny) + " " + std::to_string(nz) +
                                " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string text;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    if (pclose(pipe) != 0) return {};
    std::istringstream in(text);
    std::vector<double> v;
    for (double d; in >> d;) v.push_back(d);
    return v;
  }
  testsupport::TempDir dir;
};

TEST_F(RandomMediaStatistics, TwoDimensionalFieldsHaveTheirClosedFormStatistics) {
  const double pi = std::acos(-1.0);
  struct Case {
    const char* Name;
    int Filter, Distribution;
    float Density, Dz, CorrX, CorrZ;
  };
  // 1024 x 1024 points at dx 1 m; dz 0.5 m gives the z length in cells
  // twice its metres.
  const Case cases[] = {
      {"normal filter, normal values, every point a seed", 1, 1, 100, 0.5f, 16, 4},
      {"normal filter, uniform values, one point in 356 a seed", 1, 0, 20, 0.5f, 16, 4},
      {"normal filter, isotropic, dz = dx", 1, 1, 100, 1, 10, 10},
      {"white filter, normal values", 0, 1, 100, 1, 12, 6},
  };
  const int n = 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bool failed = true;
    GenerateRandomMedium2D(n, n, 0, 1, c.Dz, c.Filter, c.Distribution, 1, c.CorrX, c.CorrZ, 0, 1, c.Density,
                           false, failed);
    ASSERT_FALSE(failed) << Dialogs::LastText();
    const std::vector<double> s = Statistics(1, n, 1, n);
    if (s.empty()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
    ASSERT_EQ(s.size(), 5u);
    const double r2 = c.Distribution == 1 ? 1 : 1.0 / 3;
    const double sigma = std::sqrt(pi * r2 / (c.Filter == 1 ? 32 : 16));
    EXPECT_NEAR(s[0], 0, 1e-3 * sigma);
    EXPECT_NEAR(s[1], sigma, 0.03 * sigma);
    if (c.Filter != 1) continue;
    EXPECT_NEAR(s[2], c.CorrX, 0.03 * c.CorrX);            // cells of 1 m along x
    EXPECT_NEAR(s[4] * c.Dz, c.CorrZ, 0.03 * c.CorrZ);     // cells of dz along z
  }
  // The mean value raises every value above 0.01 in magnitude (Variance 1):
  // a normal field of sigma s then has the mean 5 (1 - erf(0.01 / (s sqrt 2))).
  bool failed = true;
  GenerateRandomMedium2D(n, n, 0, 1, 0.5f, 1, 1, 2, 16, 4, 5, 1, 100, false, failed);
  ASSERT_FALSE(failed);
  const std::vector<double> s = Statistics(2, n, 1, n);
  ASSERT_EQ(s.size(), 5u);
  const double sigma = std::sqrt(pi / 32);
  EXPECT_NEAR(s[0], 5 * (1 - std::erf(0.01 / (sigma * std::sqrt(2.0)))), 0.01);
}

TEST_F(RandomMediaStatistics, ThreeDimensionalFieldHasItsClosedFormStatistics) {
  const double pi = std::acos(-1.0);
  // 128 x 256 x 32 points of 1 m (dz 0.5 m), every point a seed; lengths of
  // 8, 4 and 3 m (6 cells along z).
  const int nx = 128, ny = 256, nz = 32;
  const double cy = 4;
  bool failed = true;
  GenerateRandomMedium3D(nx, nz, ny, 1, 0.5f, 1, 0, 1, 1, 1, 8, 3, static_cast<float>(cy), 0, 1, 100, false, failed);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  const std::vector<double> s = Statistics(1, nx, ny, nz);
  if (s.empty()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  ASSERT_EQ(s.size(), 5u);
  // The forward transform leaves out the zero wavenumber along y (every
  // z-x position has zero mean along y): the variance loses that row's
  // share of w^2, 1 / sum over j of exp(-2 (j cy / ny)^2).
  double rows = 0;
  for (int j = -ny / 2 + 1; j <= ny / 2; ++j) rows += std::exp(-2 * (j * cy / ny) * (j * cy / ny));
  const double sigma = 0.25 * std::pow(pi / 2, 0.75) * std::sqrt(1 - 1 / rows);
  EXPECT_NEAR(s[0], 0, 1e-3 * sigma);
  EXPECT_NEAR(s[1], sigma, 0.03 * sigma);
  EXPECT_NEAR(s[2], 8, 0.03 * 8);
  EXPECT_NEAR(s[3], cy, 0.03 * cy);
  EXPECT_NEAR(s[4] * 0.5, 3, 0.03 * 3);
}

} // namespace
