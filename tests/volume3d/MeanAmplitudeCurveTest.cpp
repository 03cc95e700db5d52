// The mean amplitude curve of the normalize table against numpy: the mean
// |value| per sample over the traces of a range (clamped to the volume),
// the mean of that curve, and in the whole-trace mode the curve smoothed by
// scipy's median filter over 2 (L div 2) + 1 samples with the edges
// repeated (mode "nearest").
#include "Volume3DFixture.h"

#include "volume3d/Normalize3DCuts.h"

#include <cmath>
#include <sstream>

using namespace volume3dtest;

namespace {

constexpr int kX = 3, kY = 4, kZ = 40;

std::int16_t ValueAt(int x, int y, int k) {
  if (k == 20) return static_cast<std::int16_t>(1000 + x); // a spike the smoothing takes away
  return static_cast<std::int16_t>(((k * 7 + x * 3 + y) % 11 - 5) * (x + 2 * y) + (k > 30 ? 40 : 0));
}

} // namespace

TEST(MeanAmplitudeCurve3D, CurveMeanAndSmoothingEqualNumpy) {
  testsupport::TempDir dir;
  T3DSmallIntArray v;
  ASSERT_TRUE(v.Allocate(kX, kY, kZ));
  std::ostringstream values;
  for (int x = 1; x <= kX; ++x)
    for (int y = 1; y <= kY; ++y)
      for (int k = 1; k <= kZ; ++k) {
        v[x][y][k] = ValueAt(x, y, k);
        values << v[x][y][k] << ' ';
      }
  // x1, x2, y1, y2, z1, z2, mode, smoothing length; time increment 0.5:
  // lengths 2 and 1.5 give L = 5 and 4, both a window of 5 samples.
  struct TCase {
    int X1, X2, Y1, Y2, Z1, Z2, Mode;
    float Smooth;
  } cases[] = {{2, 3, 1, 4, 5, 30, 0, 0}, {0, 9, 2, 3, 1, 40, 0, 0}, {1, 3, 1, 4, 7, 9, 1, 2.0f},
               {2, 2, 0, 99, 1, 1, 1, 1.5f}, {1, 3, 1, 4, 1, 40, 1, 0}};
  std::ostringstream script;
  std::string list = values.str();
  for (char& c : list)
    if (c == ' ') c = ',';
  script << "import numpy as np\nfrom scipy.ndimage import median_filter\n"
         << "v = np.abs(np.array([" << list << "], dtype=np.float64).reshape(" << kX << ", " << kY << ", " << kZ
         << "))\n";
  for (const TCase& c : cases) {
    const int x1 = std::max(c.X1, 1), x2 = std::min(c.X2, kX), y1 = std::max(c.Y1, 1), y2 = std::min(c.Y2, kY);
    const int z1 = c.Mode == 1 ? 1 : c.Z1, z2 = c.Mode == 1 ? kZ : c.Z2;
    const int length = static_cast<int>(std::lround(c.Smooth / 0.5f)) + 1;
    script << "c = v[" << x1 - 1 << ":" << x2 << ", " << y1 - 1 << ":" << y2 << ", " << z1 - 1 << ":" << z2
           << "].mean(axis=(0, 1)).astype(np.float32).astype(np.float64)\n"
           << "m = c.mean()\n";
    if (c.Mode == 1) script << "c = median_filter(c, size=" << 2 * (length / 2) + 1 << ", mode='nearest')\n";
    script << "print(repr(m), ' '.join(repr(float(x)) for x in c))\n";
  }
  const std::string file = dir.file("curve.py");
  testsupport::WriteText(file, script.str());
  const std::string out = RunPythonScript(file);
  if (out.empty() && !PythonHas("numpy, scipy", dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy and scipy not installed";
  ASSERT_FALSE(out.empty()) << "numpy failed";
  std::istringstream lines(out);
  for (const TCase& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const std::vector<double> want = Numbers(line);
    std::vector<float> curve(kZ + 5, -1.0f);
    const double mean = ComputeMeanAmplitudeCurve3D(v, c.X1, c.X2, c.Y1, c.Y2, c.Z1, c.Z2, c.Mode, c.Smooth, 0.5f, &curve);
    SCOPED_TRACE("x " + std::to_string(c.X1) + ".." + std::to_string(c.X2) + " mode " + std::to_string(c.Mode));
    EXPECT_NEAR(mean, want[0], 1e-4);
    const int z1 = c.Mode == 1 ? 1 : c.Z1;
    ASSERT_EQ(want.size(), static_cast<std::size_t>((c.Mode == 1 ? kZ : c.Z2) - z1 + 2));
    for (std::size_t i = 1; i < want.size(); ++i)
      EXPECT_NEAR(curve[z1 + i - 1], want[i], 1e-4) << "sample " << z1 + i - 1;
    EXPECT_EQ(curve[0], 0.0f) << "the curve is cleared first";
  }
  // The spike at sample 20 is in the raw curve and gone from the smoothed one.
  std::vector<float> raw(kZ + 1), smooth(kZ + 1);
  ComputeMeanAmplitudeCurve3D(v, 1, kX, 1, kY, 1, kZ, 0, 0, 0.5f, &raw);
  ComputeMeanAmplitudeCurve3D(v, 1, kX, 1, kY, 1, kZ, 1, 2.0f, 0.5f, &smooth);
  EXPECT_GT(raw[20], 900.0f);
  EXPECT_LT(smooth[20], 100.0f);
}
