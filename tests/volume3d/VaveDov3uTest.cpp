/*
 * Writes small text descriptions and data files, reads them through Read3DDataIntoRam and compares
 * the resulting volume with values worked out apart from the reader. Description builds the text
 * of a .hd file from a TGrid, and ReadVave then asks for the .dat of the same base name, which the
 * tests do not write. Results land in the globals Volume3DState and Header, so these are reset
 * before each test. Gridded values are checked against GridValue, scattered points against a numpy
 * script.
 */
#include "Volume3DFixture.h"

#include "volume3d/VaveDov3u.h"

#include <cmath>
#include <filesystem>
#include <sstream>

using namespace volume3dtest;

namespace {

struct TGrid {
  int Nx = 3, Ny = 2, Ns = 4;
  double Dx = 1, Dy = 2, Dz = 0.5;
  double X0 = 10, Y0 = 20, Z0 = 1;
};

// An extent ends at start + (count - 1) · increment, so the default y runs from 20 to 20 + 1 · 2 =
// 22. The sixth value, after the z start, is written as a plain 0, and seven appends one more to
// the same line.
std::string Description(const std::string& marker, const std::string& dataFile, const TGrid& g, bool seven) {
  std::ostringstream d;
  d << marker << "\r\n" << dataFile << "\r\n"
    << g.X0 << " " << g.X0 + (g.Nx - 1) * g.Dx << " " << g.Y0 << " " << g.Y0 + (g.Ny - 1) * g.Dy << " " << g.Z0
    << " 0" << (seven ? " 7" : "") << "\r\n"
    << g.Nx << " " << g.Ny << " " << g.Ns << "\r\n"
    << g.Dx << " " << g.Dy << " " << g.Dz << "\r\n";
  return d.str();
}

// Gives quarter steps from -2 to 2.5, which a scale of 1000 turns into whole numbers: node 1,
// sample 1 is 11 · 0.25 - 2 = 0.75, stored as 750.
float GridValue(int node, int k) { return static_cast<float>((node * 10 + k) % 19) * 0.25f - 2.0f; }

// The reader changes its copy of name: model.dat goes in, the path of vals.txt comes out, and that
// is what Volume3DFileName receives.
bool ReadVave(std::string name, int window = 1) {
  bool error = false;
  Read3DDataIntoRam(name, error, window, window == 1 ? Volume3DState.Volume3D : Volume3DState.Volume3DWork, 1,
                    false);
  Volume3DState.Volume3DFileName[window] = name;
  return !error;
}

class VaveDov3u : public ::testing::Test {
protected:
  void SetUp() override { ResetVolumeTestGlobals(); }
  testsupport::TempDir dir;
};

} // namespace

TEST_F(VaveDov3u, GridOrderWithSixOrSevenExtentValues) {
  const TGrid g;
  // The coordinates are all 0, so the order of the lines alone must place the values.
  std::ostringstream data;
  for (int node = 1; node <= g.Nx * g.Ny; ++node)
    for (int k = 1; k <= g.Ns; ++k) data << "0 0 0 " << GridValue(node, k) << "\n";
  testsupport::WriteText(dir.file("vals.txt"), data.str());
  for (bool seven : {false, true}) {
    ResetVolumeTestGlobals();
    testsupport::WriteText(dir.file("model.hd"), Description("1", dir.file("vals.txt"), g, seven));
    ASSERT_TRUE(ReadVave(dir.file("model.dat"))) << seven;
    const auto& s = Volume3DState;
    EXPECT_EQ(s.Volume3DFileName[1], dir.file("vals.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("vals.PAR")));
    EXPECT_FLOAT_EQ(s.Volume3DValueScale[1], 1000.0f); // every value within ±9.9
    EXPECT_EQ(Header.DataTypeName, "xyz-data");
    EXPECT_EQ(Header.TimeDimension, "METER");
    EXPECT_EQ(s.Volume3DAxisCountX, 3);
    EXPECT_EQ(s.Volume3DAxisCountY, 2);
    EXPECT_DOUBLE_EQ(s.Volume3DAxisXStart, 10.0);
    EXPECT_DOUBLE_EQ(s.Volume3DAxisYEnd, 22.0);
    EXPECT_FLOAT_EQ(s.Volume3DZStart[1], 1.0f);
    // Node j = (line - 1)·nx + column, its samples in file order.
    for (int y = 1; y <= g.Ny; ++y)
      for (int x = 1; x <= g.Nx; ++x)
        for (int k = 1; k <= g.Ns; ++k)
          ASSERT_EQ(s.Volume3D[x][y][k], std::lround(GridValue((y - 1) * g.Nx + x, k) * 1000)) << x << y << k;
    double sum = 0;
    for (int node = 1; node <= 6; ++node)
      for (int k = 1; k <= 4; ++k) sum += GridValue(node, k);
    EXPECT_NEAR(s.Volume3DValueOffset[1], sum / 24 * 1000, 0.01);
  }
}

TEST_F(VaveDov3u, ScatteredPointsByInverseCubeDistances) {
  const TGrid g{2, 2, 2, 1, 1, 1, 0, 0, 0};
  // One point on node (1, 1, sample 1); the others between the nodes.
  const std::vector<std::array<double, 4>> points = {
      {0, 0, 0, 250}, {0.5, 0.2, 0.7, 1000}, {1.3, 0.9, 0.1, -400}, {0.8, 1.6, 1.4, 30}};
  std::ostringstream data;
  for (const auto& p : points) data << p[0] << " " << p[1] << " " << p[2] << " " << p[3] << "\n";
  testsupport::WriteText(dir.file("pts.xyz"), data.str());
  testsupport::WriteText(dir.file("scat.hd"), Description("3", "pts.xyz", g, false));
  ASSERT_TRUE(ReadVave(dir.file("scat.dat")));
  const auto& v = Volume3DState.Volume3D;
  EXPECT_FLOAT_EQ(Volume3DState.Volume3DValueScale[1], 1.0f);
  EXPECT_EQ(v[1][1][1], 250); // on the point: its value unchanged

  const std::string script = dir.file("idw.py");
  // The weight is 1 / (|dx|³ + |dy|³ + |dz|³), with the cubes summed per axis. For the second
  // point and the node at (1, 1, 1) that is 1 / (0.125 + 0.512 + 0.027), about 1.51. A sum of 0
  // cannot be inverted, so there the point's own value is taken.
  std::ostringstream py;
  py << "import numpy as np\n"
     << "p = np.loadtxt('" << dir.file("pts.xyz") << "')\n"
     << "out = []\n"
     << "for y in range(2):\n"
     << "  for x in range(2):\n"
     << "    for z in range(2):\n"
     << "      d = np.abs(p[:,0]-x)**3 + np.abs(p[:,1]-y)**3 + np.abs(p[:,2]-z)**3\n"
     << "      if np.any(d == 0): out.append(p[d == 0][0, 3])\n"
     << "      else: w = 1/d; out.append(np.sum(w*p[:,3])/np.sum(w))\n"
     << "print(' '.join('%.4f' % o for o in out))\n";
  testsupport::WriteText(script, py.str());
  const std::vector<double> expected = Numbers(RunPythonScript(script));
  // Empty output skips the test if numpy is missing; with numpy present, a failed script goes on
  // to the size check and fails there.
  if (expected.empty() && !PythonHas("numpy", dir)) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
  ASSERT_EQ(expected.size(), 8u);
  // The script prints y outermost and z innermost, and these loops must keep that order for n to
  // match. The tolerance covers rounding to the volume's whole numbers.
  std::size_t n = 0;
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x)
      for (int z = 1; z <= 2; ++z) EXPECT_NEAR(v[x][y][z], expected[n++], 0.5) << x << y << z;
}

TEST_F(VaveDov3u, OneNodePerLineStartsALineAtEveryNode) {
  // With one node in x, each node is both the first and the last of its line, so y has to advance
  // after every two samples. The file gives five values for 1 · 3 · 2 = 6 places.
  const TGrid g{1, 3, 2, 1, 1, 1, 0, 0, 0};
  testsupport::WriteText(dir.file("col.txt"), "0 0 0 100\n0 0 0 101\n0 0 0 200\n0 0 0 201\n0 0 0 300\n");
  testsupport::WriteText(dir.file("col.hd"), Description("grid", dir.file("col.txt"), g, false));
  ASSERT_TRUE(ReadVave(dir.file("col.dat")));
  const auto& v = Volume3DState.Volume3D;
  EXPECT_EQ(Volume3DState.Volume3DSizeY, 3);
  EXPECT_EQ(v[1][2][1], 200);
  EXPECT_EQ(v[1][3][1], 300);
  EXPECT_EQ(v[1][3][2], 0); // missing at the end of the file: 0
}

TEST_F(VaveDov3u, MissingOrImpossibleDescriptionsAreRefused) {
  EXPECT_FALSE(ReadVave(dir.file("none.dat")));
  EXPECT_EQ(platform::Dialogs::LastText(), kErrorDuringReadingMessage);
  TGrid g;
  g.Nx = 0;
  testsupport::WriteText(dir.file("empty.txt"), "");
  testsupport::WriteText(dir.file("bad.hd"), Description("1", dir.file("empty.txt"), g, false));
  EXPECT_FALSE(ReadVave(dir.file("bad.dat")));
  // A data file without a single value: mean 0, the volume all zero.
  g.Nx = 2;
  testsupport::WriteText(dir.file("zero.hd"), Description("1", dir.file("empty.txt"), g, false));
  platform::Dialogs::Reset();
  // With no values the mean would be 0 / 0, which is NaN, unless the empty count is handled. The
  // return value is not tested here.
  ReadVave(dir.file("zero.dat"));
  EXPECT_FLOAT_EQ(Volume3DState.Volume3DValueOffset[1], 0.0f);
  EXPECT_FALSE(std::isnan(Volume3DState.Volume3DValueOffset[1]));
}
