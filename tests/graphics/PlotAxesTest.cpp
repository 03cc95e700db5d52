#include "PlotFixture.h"

#include "datafile/FileHeader.h"
#include "graphics/PlotAxes.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "signal/VelocityFile1D.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

const std::string kMicro = std::string(1, '\xB5');

class PlotAxesTest : public ::testing::Test {
protected:
  void SetUp() override {
    plottest::ResetPlotGlobals();
    PlotSettings.TickNumber = 0;
  }
  // A horizontal axis from (10, 20), 200 pixels long unless given.
  float Horizontal(float min, float max, float increment = 0, int length = 200, bool labels = false,
                   int dir = 1) {
    int hb = 30, vb = 40;
    DrawPlotAxes(10, 20, length, 50, false, hb, vb, bitmap_.Canvas(), "X", false, labels, dir, true, -1,
                 increment, (max - min) / length, max, min);
    return increment;
  }
  void Clear() {
    bitmap_.Canvas().Brush = {clWhite, TBrushStyle::Solid};
    bitmap_.Canvas().FillRect(TRect{0, 0, 300, 120});
  }
  bool TickAt(int x) const { return bitmap_.Canvas().Pixel(x, 19) == clBlack; }
  TBitmap bitmap_{300, 120};
};

} // namespace

TEST_F(PlotAxesTest, AutomaticStepIsTheLargestPowerOfTenFittingTwice) {
  EXPECT_FLOAT_EQ(Horizontal(0, 100), 10);
  EXPECT_FLOAT_EQ(Horizontal(0, 19), 1);
  EXPECT_FLOAT_EQ(Horizontal(0, 1.5f), 0.1f); // label factor 10: scaled range 15, step 1
  EXPECT_FLOAT_EQ(Horizontal(0, 1.9f), 0.1f);
}

TEST_F(PlotAxesTest, TicksDoubleUntilTenPixelsApart) {
  Horizontal(0, 1000);
  for (int x : {10, 30, 50, 190, 210})
    EXPECT_TRUE(TickAt(x)) << x;
  EXPECT_FALSE(TickAt(20));
  Clear();
  Horizontal(0, 1000, 0, 50); // step 200: 10 pixels
  EXPECT_TRUE(TickAt(20));
  EXPECT_TRUE(TickAt(60));
  EXPECT_FALSE(TickAt(15));
}

TEST_F(PlotAxesTest, AnAxisWithoutRoomForTicksDrawsNone) {
  // A box squeezed to nothing by the panels above it: no tick, no label,
  // and no tick value counted past the range of its type.
  Horizontal(0, 100, 0, 0, true);
  for (int x = 0; x < 300; ++x)
    ASSERT_FALSE(TickAt(x)) << x;
}

TEST_F(PlotAxesTest, FirstTickIsTheFirstMultipleInsideTheRange) {
  Horizontal(3.5f, 13.5f); // step 1, 20 pixels; tick 4 half a step in
  EXPECT_FALSE(TickAt(10));
  EXPECT_TRUE(TickAt(20));
  EXPECT_TRUE(TickAt(40));
  EXPECT_FALSE(TickAt(30));
}

TEST_F(PlotAxesTest, DirectionMinusOneCountsFromTheFarEnd) {
  Horizontal(3.2f, 13.2f); // first tick 16 pixels in
  EXPECT_TRUE(TickAt(26));
  EXPECT_FALSE(TickAt(194));
  Clear();
  Horizontal(3.2f, 13.2f, 0, 200, false, -1);
  EXPECT_TRUE(TickAt(194));
  EXPECT_FALSE(TickAt(26));
}

TEST_F(PlotAxesTest, MinorTicksAreHalfLength) {
  PlotSettings.TickNumber = 2;
  Horizontal(0, 100); // major every 20 pixels, minor half way
  EXPECT_TRUE(TickAt(20));
  EXPECT_EQ(bitmap_.Canvas().Pixel(20, 18), clWhite); // half of the 2-pixel tick
  EXPECT_TRUE(TickAt(30) || bitmap_.Canvas().Pixel(30, 18) == clBlack);
  EXPECT_FALSE(TickAt(25));
}

TEST_F(PlotAxesTest, ManualIncrementAbove32000DrawsNoTicks) {
  PlotSettings.ManualAxisIncrements = true;
  const float out = Horizontal(0, 100000, 50000);
  EXPECT_FLOAT_EQ(out, 50000);
  EXPECT_EQ(bitmap_.Canvas().Pixel(100, 20), clBlack); // the line is there
  for (int x = 10; x <= 210; ++x)
    EXPECT_FALSE(TickAt(x)) << x;
  Clear();
  EXPECT_FLOAT_EQ(Horizontal(0, 100, 25), 25);
  EXPECT_TRUE(TickAt(60));
  EXPECT_FALSE(TickAt(30));
}

TEST_F(PlotAxesTest, LabelFactorAndTitles) {
  Header.TimeDimension = "ns";
  Header.DistanceDimension = "METER";
  PlotSettings.AxisWithExponent = true;
  struct {
    std::string title;
    float min, max;
    float factor;
    std::string shown;
  } const cases[] = {
      {"TIME [ns]", 0, 20000, 0.001f, "TIME [" + kMicro + "s]"},
      {"DISTANCE [METER]", 0, 20000, 0.001f, "DISTANCE [KM]"},
      {"DISTANCE [CM]", 0, 20000, 0.001f, "DISTANCE [CM]*10E+3"},
      {"X", 0, 500, 1, "X"},
      {"X", 0, 5000, 0.1f, "X*10"},
      {"X", 9000, 10500, 0.01f, "X*10E+2"},
      {"X", 0, 0.005f, 10000, "X*10E-4"},
      {"X", 0, 0.04f, 1000, "X*10E-3"},
      {"X", 0, 0.2f, 100, "X"},
      {"X", 0, 100, 1, "X"},
      {"X", 0, 1.5f, 10, "X"},
  };
  for (const auto& c : cases) {
    float f = 0;
    std::string shown;
    AxisLabelFactor(c.title, c.max, c.min, 0, 300, f, shown);
    EXPECT_FLOAT_EQ(f, c.factor) << c.title << " " << c.max;
    EXPECT_EQ(shown, c.shown) << c.title << " " << c.max;
  }
  float f = 0;
  std::string shown;
  AxisLabelFactor("X", 5000, 0, 0, 500, f, shown); // the factor 10 only on short axes
  EXPECT_FLOAT_EQ(f, 1);
  PlotSettings.ManualAxisIncrements = true;
  AxisLabelFactor("X", 0.5f, 0, 0.05f, 300, f, shown);
  EXPECT_FLOAT_EQ(f, 1000);
  PlotSettings.ManualAxisIncrements = false;
  Settings.AxisLanguage = 1;
  AxisLabelFactor("ZEIT [ns]", 20000, 0, 0, 300, f, shown);
  EXPECT_EQ(shown, "ZEIT [" + kMicro + "s]");
}

TEST_F(PlotAxesTest, VerticalNumbersGoLeftOfTheAxisForSidePlusOne) {
  int hb = 30, vb = 40;
  float inc = 0;
  DrawPlotAxes(50, 10, 100, 100, false, hb, vb, bitmap_.Canvas(), "TIME", false, true, 1, false, 1, inc, 1,
               100, 0);
  int left = 0, right = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 300; ++x) {
      if (bitmap_.Canvas().Pixel(x, y) == clWhite) continue;
      if (x < 46) ++left;
      if (x > 54) ++right;
    }
  EXPECT_GT(left, 20);
  EXPECT_EQ(right, 0);
}

TEST_F(PlotAxesTest, GridLinesRunAcrossTheDataArea) {
  PlotSettings.GridColor = clRed;
  int hb = 30, vb = 40;
  float inc = 0;
  DrawPlotAxes(10, 20, 200, 50, true, hb, vb, bitmap_.Canvas(), "X", true, false, 1, true, -1, inc, 0.5f, 100,
               0);
  int red = 0;
  for (int y = 0; y < 120; ++y)
    red += bitmap_.Canvas().Pixel(30, y) == clRed;
  EXPECT_GT(red, 10);
  EXPECT_EQ(bitmap_.Canvas().Pixel(100, 20), clWhite); // NoLine: no axis line
  EXPECT_EQ(bitmap_.Canvas().Pen.Color, clBlack);
}

TEST_F(PlotAxesTest, NothingWithoutABandOrWithNoLineAndNoGrid) {
  int hb = 0, vb = 40;
  float inc = 0;
  DrawPlotAxes(10, 20, 200, 50, false, hb, vb, bitmap_.Canvas(), "X", false, true, 1, true, -1, inc, 0.5f,
               100, 0);
  hb = 30;
  DrawPlotAxes(10, 20, 200, 50, true, hb, vb, bitmap_.Canvas(), "X", false, true, 1, true, -1, inc, 0.5f, 100,
               0);
  for (int x = 0; x < 300; ++x)
    EXPECT_EQ(bitmap_.Canvas().Pixel(x, 20), clWhite);
}

namespace {

class NonLinearDepthAxisTest : public PlotAxesTest {
protected:
  void SetUp() override {
    PlotAxesTest::SetUp();
    Header.TimeDimension = "ns";
    Header.DistanceDimension = "METER";
    Header.SamplesPerTrace = 101;
    Header.TimeIncrement = 1;
    Header.StartTime = 0;
    file_ = dir_.file("model.vel");
    testsupport::WriteText(file_, "model\nlabel\n 10.0 0.0\n0 0.1\n20 0.1\n");
  }
  void Draw() {
    int hb = 30, vb = 40;
    float inc = 0;
    DrawNonLinearDepthAxis(100, 10, 100, false, hb, vb, bitmap_.Canvas(), "DEPTH", false, false, 1, false, -1,
                           inc, 1, 1, 100, 0, 100);
  }
  bool DepthTickAt(int y) const { return bitmap_.Canvas().Pixel(101, y) == clBlack; }
  testsupport::TempDir dir_;
  std::string file_;
};

} // namespace

TEST_F(NonLinearDepthAxisTest, ReadsTheModelFile) {
  TVelocityNodes v{}, d{};
  std::string name, label;
  std::int32_t count = -1;
  float pos = 0, second = 0;
  bool failed = true;
  ReadVelocityFile1D(file_, name, v, d, label, count, pos, second, failed, false);
  EXPECT_FALSE(failed);
  EXPECT_EQ(name, "model");
  EXPECT_EQ(count, 1); // two node lines: the last is the bottom node
  EXPECT_FLOAT_EQ(pos, 10);
  EXPECT_FLOAT_EQ(d[2], 20);
  EXPECT_FLOAT_EQ(v[1], 0.1f);
  testsupport::WriteText(file_, "m\nl\n0 0\n0 -1\n5 0.2\n\n9 9\n");
  ReadVelocityFile1D(file_, name, v, d, label, count, pos, second, failed, false);
  EXPECT_EQ(count, 2);           // an empty line after two nodes
  EXPECT_FLOAT_EQ(v[1], 0.001f); // a velocity that is not positive
  EXPECT_FLOAT_EQ(v[3], 0.0f);
  ReadVelocityFile1D(dir_.file("none.vel"), name, v, d, label, count, pos, second, failed, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(count, 0);
  EXPECT_NE(platform::Dialogs::LastText().find("not found - velocities set to 0"), std::string::npos);
}

TEST_F(NonLinearDepthAxisTest, TicksFollowTheDepthOfTheModel) {
  PlotSettings.DepthAxisVelocityFile = file_;
  Draw(); // 0.1 m/ns: 1 m every 20 ns, 1 pixel per ns
  for (int y : {10, 30, 50, 70, 90})
    EXPECT_TRUE(DepthTickAt(y)) << y;
  EXPECT_FALSE(DepthTickAt(20));
}

TEST_F(NonLinearDepthAxisTest, AsksForTheFileOnceAndGivesUpWhenCancelled) {
  Draw(); // no dialog available: cancelled
  for (int y = 0; y < 120; ++y)
    EXPECT_EQ(bitmap_.Canvas().Pixel(100, y), clWhite);
  std::string folder;
  PlotWindowState.OpenVelocityFileDialog = [&](std::string& name, const std::string& dir,
                                               const std::string& filter) {
    folder = dir;
    EXPECT_EQ(filter, "1D-models(*.vel)|*.vel");
    name = file_;
    return true;
  };
  Settings.ProjectDirectory = "/proj";
  Draw();
  EXPECT_EQ(folder, "/proj/ROHDATA");
  EXPECT_EQ(PlotSettings.DepthAxisVelocityFile, file_);
  EXPECT_TRUE(DepthTickAt(30));
}

// Axes far out on a line (a header that gives a start of 9e18) or with a
// range of the order of a long: tick values and pixel positions are taken
// in double and saturate, nothing wraps (the sanitizer run fails on a signed
// overflow).
TEST_F(PlotAxesTest, AxesFarOutOrHugeDrawWithoutOverflow) {
  const struct {
    float min, max;
  } cases[] = {{9.2e18f, 9.21e18f}, {-9.22e18f, -9.1e18f}, {-9e18f, 9e18f}, {1e30f, 2e30f}, {-3e38f, 3e38f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.min);
    Clear();
    Horizontal(c.min, c.max, 0, 200, true);
    int ticks = 0;
    for (int x = 10; x <= 210; ++x) ticks += TickAt(x);
    EXPECT_LE(ticks, 201);
  }
  // A manual increment far below the range: counted ticks stop at the end.
  PlotSettings.ManualAxisIncrements = true;
  Clear();
  float inc = 1;
  int hb = 30, vb = 40;
  DrawPlotAxes(10, 20, 200, 50, false, hb, vb, bitmap_.Canvas(), "X", false, true, 1, true, -1, inc, 4.6e16f,
               9.2e18f, 0);
  EXPECT_TRUE(TickAt(10));
}

// Found by the soak: a tick number of two thousand million (typed into the
// plot options) drew that many minor ticks between every two major ones and
// held the travel-time window for minutes. Ticks closer than a pixel add no
// pixel: the axis looks as with a tick number of one a pixel.
TEST_F(PlotAxesTest, HugeTickNumberDrawsTheSamePixelsAsOneTickAPixel) {
  const auto picture = [this](int tickNumber) {
    PlotSettings.TickNumber = tickNumber;
    Clear();
    Horizontal(0, 100); // major ticks 20 pixels apart
    return bitmap_.Canvas().Picture().copy();
  };
  const QImage pixelApart = picture(64);
  EXPECT_EQ(picture(2000000000), pixelApart);
  EXPECT_EQ(picture(2147483647), pixelApart);
}
