// The individual oblique cut: the plane's tolerance, the azimuth and dip,
// the sketch's cut pixels against numpy's sampling of the cube on a plane
// known in closed form.
#include "Volume3DFixture.h"

#include "volume3d/IndividualCut.h"

#include <cmath>
#include <fstream>
#include <numbers>
#include <set>

using namespace volume3dtest;

namespace {

double Deg(double r) { return r * 180 / std::numbers::pi; }

TEST(IndividualCut, ToleranceIsHalfASampleAtOneHundredPercent) {
  // z = 3 for every x and y: C is the coefficient 1, distances are along z.
  const std::array<TIndCutPoint, 3> flat{{{1, 1, 3}, {5, 1, 3}, {1, 4, 3}}};
  struct Case {
    int scale;
    double z;
    bool on;
  };
  for (const Case c : {Case{100, 3.5, true}, Case{100, 3.51, false}, Case{100, 2.5, true}, Case{1, 3.005, true},
                       Case{1, 3.0051, false}}) {
    const TIndividualCutPlane plane = MakeIndividualCutPlane(flat, c.scale);
    EXPECT_EQ(OnIndividualCut(plane, 2, 2, c.z), c.on) << c.scale << " " << c.z;
  }
  // Points on one line make no plane: every point passes.
  const TIndividualCutPlane none = MakeIndividualCutPlane({{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}}, 1);
  EXPECT_EQ(none.A, 0);
  EXPECT_TRUE(OnIndividualCut(none, 7, 1, 40));
}

TEST(IndividualCut, AzimuthAndDip) {
  // x = 1: B = 0.
  EXPECT_DOUBLE_EQ(Deg(IndividualCutAzimuth(MakeIndividualCutPlane({{{1, 1, 1}, {1, 5, 1}, {1, 1, 4}}}, 100), 1, 1)),
                   90.0);
  // The vertical plane y = x (samples), trace at 45° with equal increments,
  // atan(2) with y twice as far per sample.
  const TIndividualCutPlane diagonal = MakeIndividualCutPlane({{{1, 1, 1}, {4, 4, 1}, {1, 1, 5}}}, 100);
  EXPECT_NEAR(Deg(IndividualCutAzimuth(diagonal, 1, 1)), 45.0, 1e-9);
  EXPECT_NEAR(Deg(IndividualCutAzimuth(diagonal, 1, 2)), Deg(std::atan(2.0)), 1e-9);
  using P = std::array<std::array<double, 3>, 3>;
  EXPECT_EQ(Deg(IndividualCutDip(P{{{0, 0, 2}, {3, 0, 2}, {0, 4, 2}}})), 0.0);
  EXPECT_DOUBLE_EQ(Deg(IndividualCutDip(P{{{1, 1, 0}, {1, 1, 5}, {4, 1, 0}}})), 90.0);
  EXPECT_DOUBLE_EQ(Deg(IndividualCutDip(P{{{1, 1, 5}, {1, 1, 0}, {4, 1, 0}}})), 270.0);
  // First pair with equal z is passed over: (1, 3) gives atan(2 / 5).
  EXPECT_NEAR(Deg(IndividualCutDip(P{{{0, 0, 1}, {7, 7, 1}, {3, 4, 3}}})), Deg(std::atan(2.0 / 5)), 1e-9);
}

TEST(IndividualCut, SketchPixelsAgreeWithNumpy) {
  testsupport::TempDir dir;
  if (!PythonHas("numpy", dir)) GTEST_SKIP() << "numpy not available";
  // The plane x + 2y - z = 0 through (2, 1, 4), (1, 3, 7) and (4, 2, 8).
  const TIndividualCutPlane plane = MakeIndividualCutPlane({{{2, 1, 4}, {1, 3, 7}, {4, 2, 8}}}, 100);
  ASSERT_DOUBLE_EQ(plane.A, 1);
  EXPECT_NEAR(plane.B, 2, 1e-12);
  EXPECT_NEAR(plane.C, -1, 1e-12);
  EXPECT_NEAR(plane.D, 0, 1e-12);
  for (bool flip : {false, true}) {
    const TIndCutSketch sketch = MakeIndCutSketch(170, 12, 9, 30, flip);
    const TIndCutRange range{1, 12, 1, 9, 1, 30};
    const auto pixels = IndCutSketchPixels(sketch, range, plane);
    const std::string script = dir.file("sketch.py");
    testsupport::WriteText(script,
                           "import numpy as np\n"
                           "e = int(170 / 1.707) - 1\ns = round(e * 0.707)\n"
                           "x, y, z = np.meshgrid(np.arange(1, 13), np.arange(1, 10), np.arange(1, 31), indexing='ij')\n"
                           "on = np.abs(x + 2 * y - z) <= 0.5\n"
                           "u, v, w = x[on], y[on], z[on]\n"
                           "w = 30 - w if " + std::string(flip ? "True" : "False") + " else w\n"
                           "d = np.round(v / 9 * e * 0.707)\n"
                           "c = np.round(u / 12 * e) + d - 1\nr = s + np.round(w / 30 * e) - d\n"
                           "print(len(c), ' '.join(f'{int(a)} {int(b)}' for a, b in sorted(set(zip(c, r)))))\n");
    const std::vector<double> n = Numbers(RunPythonScript(script));
    ASSERT_GE(n.size(), 1u);
    std::set<std::pair<int, int>> expected;
    for (std::size_t i = 1; i + 1 < n.size(); i += 2) expected.insert({int(n[i]), int(n[i + 1])});
    const std::set<std::pair<int, int>> ours(pixels.begin(), pixels.end());
    EXPECT_EQ(ours, expected);
    // Only consecutive repeats are skipped.
    EXPECT_LE(pixels.size(), std::size_t(n[0]));
    EXPECT_GE(pixels.size(), expected.size());
  }
  // Without a volume nothing but the outline.
  const TIndCutSketch empty = MakeIndCutSketch(170, 0, 0, 0, false);
  EXPECT_TRUE(IndCutSketchPixels(empty, TIndCutRange{1, 0, 1, 0, 1, 0}, plane).empty());
  EXPECT_EQ(IndCutSketchOutline(empty).size(), 9u);
}

} // namespace
