/*
 * Tests the polarization angle and linearity of component traces, first on small arrays and then
 * from a written profile file up to the pixels of a plot. Sample arrays count from 1, so element 0
 * is padding. The later test shares global state (Header, PlotSettings, PlotWindowState), which
 * the fixture resets and fills before the test body adjusts it for each step.
 */
#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "graphics/TraceDrawing.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "signal/Polarization.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// Shifts the values up by one behind a leading 0, so {1, -2} becomes {0, 1, -2} and sample 1 sits
// at index 1.
std::vector<float> Series(const std::vector<float>& values) {
  std::vector<float> s(values.size() + 1, 0.0f);
  for (std::size_t i = 0; i < values.size(); ++i)
    s[i + 1] = values[i];
  return s;
}

} // namespace

TEST(PolarizationTest, TwoComponentDirectionAndDegree) {
  const std::vector<float> a = Series({1, -2, 3, 0, 2, -1}), b = a;
  float azimuth = -1, degree = -1;
  ComputePolarization2C(a, b, 1, azimuth, degree, 6);
  EXPECT_NEAR(azimuth, kPi / 4, 1e-4);
  EXPECT_NEAR(degree, 1, 1e-5);
  // The products 1, -1, -1, 1 sum to zero, which makes the two series uncorrelated.
  const std::vector<float> x = Series({1, -1, 1, -1}), y = Series({1, 1, -1, -1});
  ComputePolarization2C(x, y, 1, azimuth, degree, 4);
  EXPECT_NEAR(degree, 0.25, 1e-5); // uncorrelated, equal variance
  const std::vector<float> zero = Series({0, 0, 0, 0});
  ComputePolarization2C(x, zero, 1, azimuth, degree, 4);
  EXPECT_EQ(azimuth, 0);                              // along the first axis: no part along the second
  ComputePolarization2C(x, y, 3, azimuth, degree, 1); // empty window
  EXPECT_EQ(azimuth, 0);
  EXPECT_EQ(degree, 0);
}

TEST(PolarizationTest, DipoleFrameAngleFollowsTheSignOfZ) {
  const std::vector<float> x = Series({1, -2, 3, -1, 2, -3, 1}), y = Series({0, 0, 0, 0, 0, 0, 0});
  // The -1 fill differs from the 0 expected outside the computed range, so an element left
  // unwritten fails the test.
  std::vector<float> z = x, angle(8, -1), linearity(8, -1);
  ComputeDipoleFramePolarization(7, 3, 0, z, x, y, 10, linearity, angle);
  EXPECT_NEAR(angle[3], 10, 1e-4);
  EXPECT_NEAR(linearity[3], 100, 1e-3);
  EXPECT_EQ(angle[1], 0); // outside first..last
  EXPECT_EQ(angle[7], 0);
  for (auto& v : z)
    v = -v;
  // Reversing z against x turns the direction by half a circle: 10 + 180 = 190.
  ComputeDipoleFramePolarization(7, 3, 0, z, x, y, 10, linearity, angle);
  EXPECT_NEAR(angle[3], 190, 1e-4);
}

// A negative window (typed in the plot options) counts as none: every
// angle stays within the trace and the samples beyond it are not touched.
TEST(PolarizationTest, ANegativeDipoleWindowStaysWithinTheTrace) {
  const std::vector<float> x = Series({1, -2, 3, -1, 2, -3, 1}), y = Series({0, 0, 0, 0, 0, 0, 0});
  const std::vector<float> z = x;
  // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
  for (const std::int32_t window : {-1, -2147483647 - 1}) {
    // Seven samples use indices 1 to 7; elements 8 to 11 are guards that must keep their -1.
    std::vector<float> angle(12, -1), linearity(12, -1), none(12, -1), noneLinearity(12, -1);
    ComputeDipoleFramePolarization(7, window, 0, z, x, y, 10, linearity, angle);
    ComputeDipoleFramePolarization(7, 0, 0, z, x, y, 10, noneLinearity, none);
    EXPECT_EQ(angle, none) << window;
    EXPECT_EQ(linearity, noneLinearity) << window;
    for (std::size_t k = 8; k < angle.size(); ++k)
      EXPECT_EQ(angle[k], -1) << window << " " << k;
  }
}

namespace {

class ThreeComponentPlotTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    PlotSettings.ShowAxis = false;
    plottest::TProfileLayout layout;
    layout.Traces = 6;
    layout.Samples = 20;
    // Components 1 and 2 move together: the angle in the xy plane is 45°.
    layout.Sample = [](int t, int i) {
      // Traces cycle through the components 1, 2, 3, 1, 2, 3: trace 5 gives 4 % 3 + 1 = 2.
      const int component = (t - 1) % 3 + 1;
      return component == 3 ? static_cast<float>((i * 7) % 5) : static_cast<float>(i % 5 - 2);
    };
    // Must follow the same cycle as the samples above, or the headers would name the wrong
    // component.
    layout.Trace = [](int t, TTraceHeaderRecord& h) { h.FieldRecordNumber = (t - 1) % 3 + 1; };
    file_ = plottest::WriteProfile(dir_.str(), "THREE.DAT", layout);
    auto& w = PlotWindowState;
    w.ThreeComponentMode = w.ThreeComponentColored = w.ThreeComponentColoredEnabled = true;
    w.ThreeCompAnalysisWindow = 4;
  }
  testsupport::TempDir dir_;
  std::string file_;
};

} // namespace

TEST_F(ThreeComponentPlotTest, AnglesOfTheEnsembleBecomeTheColours) {
  std::vector<float> angle(65537, 0), linearity(65537, 0);
  Header.ParameterFileName = ParameterFileNameOf(file_);
  ReadFileHeaderRecord(1, 1, 0);
  platform::TBinaryFile unused;
  float window = 4;
  ComputeThreeComponentPolarization(file_, unused, false, window, 5, 0, 0, 2, angle, linearity, false);
  EXPECT_NEAR(angle[6], 45, 1e-3);
  EXPECT_NEAR(linearity[6], 100, 1e-3);
  PlotWindowState.ThreeCompPlanes = 1; // "xz": component 2 lies outside
  // The arrays are reused, so this call has to replace the 45 left at element 6 by the first one.
  ComputeThreeComponentPolarization(file_, unused, false, window, 5, 0, 0, 2, angle, linearity, false);
  EXPECT_EQ(angle[6], 0);

  PlotWindowState.ThreeCompPlanes = 0;
  // Steps from trace 1 to trace 4, so six traces give two columns.
  Header.PlotEveryNthTrace = 3;
  Header.PlotFirstTrace = 1;
  Header.DataFileNames[1] = file_;
  plottest::TPlotWindow window1(60, 84);
  window1.Plot(file_);
  EXPECT_EQ(window1.Display.Width(), 2); // one column per ensemble
  // The first-component traces 1 and 4 are drawn with the colour of 45°.
  EXPECT_EQ(window1.Image.Canvas().Pixel(10, 20), plottest::SurfaceColorOfIndex(64 + 45));
  // Index 109 lies 45 above the middle index 64, one colour step per degree here.
  EXPECT_EQ(window1.Image.Canvas().Pixel(40, 20), plottest::SurfaceColorOfIndex(64 + 45));
}
