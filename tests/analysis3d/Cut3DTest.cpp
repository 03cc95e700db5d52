// Building a cut (smoothing over the neighbours that exist, truncation of
// negative means), the automatic scale, the shift table, the read-out texts
// and the box layout of the 3D window, each against hand-computed values.
#include "analysis3d/Cut3DBuild.h"
#include "analysis3d/Cut3DReadouts.h"
#include "analysis3d/Layout3D.h"
#include "analysis3d/View3DState.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "volume3d/Volume3DState.h"

#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using platform::Dialogs;

class Cut3DTest : public ::testing::Test {
protected:
  void SetUp() override {
    View3D = TView3DState{};
    testsupport::ResetProfileGlobals();
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    Settings.PlotVelocity = 0.1f;
    Settings.VelocityDimension = "m/ns";
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    // x-cut c of trace h, sample v holds value(c).
    volume.Allocate(4, 2, 3);
  }
  T3DSmallIntArray volume;
};

TEST_F(Cut3DTest, SmoothingAveragesTheNeighboursThatExist) {
  const std::int16_t values[] = {0, -7, 0, 6, 9}; // cut 1..4
  for (int c = 1; c <= 4; ++c)
    for (int h = 1; h <= 2; ++h)
      for (int v = 1; v <= 3; ++v) volume.At(c, h, v) = values[c];
  struct {
    int cut, smoothing, expected;
  } cases[] = {
      {2, 1, 0},  {1, 3, -3}, // cuts 1 and 2: -7 / 2 truncates to -3
      {1, 2, -3},             // smoothing 2 takes one neighbour on each side as 3 does
      {3, 3, 5},  {3, 2, 5}, {4, 3, 7}, {3, 5, 2}, // (-7 + 0 + 6 + 9) / 4 = 2
  };
  for (const auto& c : cases) {
    Build3DCut(volume, T3DCutKind::XCuts, c.cut, c.smoothing, 4, 2, 3, CutBuffer);
    for (int h = 1; h <= 2; ++h)
      for (int v = 1; v <= 3; ++v) EXPECT_EQ(CutBuffer.At(h, v), c.expected) << c.cut << " " << c.smoothing;
  }
}

// A cut number or step typed near the int limits: the neighbours it takes are
// the existing cuts within reach, and nothing wraps.
TEST_F(Cut3DTest, CutsNearTheIntLimitsTakeOnlyExistingNeighbours) {
  const std::int16_t values[] = {0, -7, 0, 6, 9}; // cut 1..4
  for (int c = 1; c <= 4; ++c)
    for (int h = 1; h <= 2; ++h)
      for (int v = 1; v <= 3; ++v) volume.At(c, h, v) = values[c];
  constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
  struct {
    int cut, smoothing, expected;
  } cases[] = {
      {kMax, 3, 0},          // beyond the last cut: an empty cut
      {kMin, 3, 0},          // before the first
      {kMin, kMax, 0},       // reach 1073741823 does not come back to the cuts
      {1073741826, kMax, 7}, // reach down to cut 3: (6 + 9) / 2
      {2, kMax, 2},          // every cut: (-7 + 0 + 6 + 9) / 4
  };
  for (const auto& c : cases) {
    CutBuffer.At(1, 1) = 99;
    Build3DCut(volume, T3DCutKind::XCuts, c.cut, c.smoothing, 4, 2, 3, CutBuffer);
    for (int h = 1; h <= 2; ++h)
      for (int v = 1; v <= 3; ++v) EXPECT_EQ(CutBuffer.At(h, v), c.expected) << c.cut << " " << c.smoothing;
  }
}

TEST_F(Cut3DTest, CutKindsTakeTheirIndexes) {
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= 3; ++k) volume.At(i, j, k) = static_cast<std::int16_t>(100 * i + 10 * j + k);
  Build3DCut(volume, T3DCutKind::XCuts, 3, 1, 4, 2, 3, CutBuffer);
  EXPECT_EQ(CutBuffer.At(2, 1), 321);
  Build3DCut(volume, T3DCutKind::YCuts, 2, 1, 2, 4, 3, CutBuffer);
  EXPECT_EQ(CutBuffer.At(4, 3), 423);
  Build3DCut(volume, T3DCutKind::Slices, 3, 1, 3, 4, 2, CutBuffer);
  EXPECT_EQ(CutBuffer.At(4, 1), 413);
  EXPECT_EQ(CutBuffer.At(1, 2), 123);
}

TEST_F(Cut3DTest, AutomaticScale) {
  float zero = 0, scale = 1;
  EXPECT_TRUE(AutoScale3DCut({0, -100, 400}, true, zero, scale));
  EXPECT_FLOAT_EQ(zero, 0);
  EXPECT_FLOAT_EQ(scale, 5.12f);
  EXPECT_TRUE(AutoScale3DCut({0, -100, 400}, false, zero, scale));
  EXPECT_FLOAT_EQ(zero, 150);
  EXPECT_FLOAT_EQ(scale, 2048.0f / 250);
  scale = 3;
  EXPECT_FALSE(AutoScale3DCut({0, 7, 7}, true, zero, scale));
  EXPECT_FLOAT_EQ(scale, 3);

  for (int h = 1; h <= 2; ++h)
    for (int v = 1; v <= 2; ++v) CutBuffer.At(h, v) = (h == 1 ? -1 : 1) * v * 10;
  const T3DCutStatistics s = Gather3DCutStatistics(CutBuffer, 2, 2);
  EXPECT_DOUBLE_EQ(s.MeanAbs, 15);
  EXPECT_DOUBLE_EQ(s.Min, -20);
  EXPECT_DOUBLE_EQ(s.Max, 20);
}

TEST_F(Cut3DTest, ShiftTable) {
  TShift3DCutTable table{};
  table[1] = {4, 10, 2.6, 0};
  table[2] = {11, 11, 2.5, 1};
  table[3] = {12, 12, 3.5, 1};
  table[4] = {13, 13, -1, 1};
  EXPECT_EQ(Shift3DCutPoints(table, 4, 1), 3);
  EXPECT_EQ(Shift3DCutPoints(table, 5, 1), 0); // mode 0: every second cut
  EXPECT_EQ(Shift3DCutPoints(table, 6, 1), 3);
  EXPECT_EQ(Shift3DCutPoints(table, 11, 1), 2); // halves to the even neighbour
  EXPECT_EQ(Shift3DCutPoints(table, 12, 1), 4);
  EXPECT_EQ(Shift3DCutPoints(table, 3, 1), 0);
  // An increment of 0 (kept by the reader) shifts nothing.
  EXPECT_EQ(Shift3DCutPoints(table, 4, 0), 0);

  std::int32_t line[] = {1, 2, 3, 4, 5};
  Shift3DLine(line, 1, 5, 2);
  EXPECT_EQ(std::vector<int>(line, line + 5), (std::vector<int>{0, 0, 1, 2, 3}));
  std::int32_t back[] = {1, 2, 3, 4, 5};
  Shift3DLine(back, 1, 5, -1);
  EXPECT_EQ(std::vector<int>(back, back + 5), (std::vector<int>{2, 3, 4, 5, 0}));

  // y-cuts of X lines move along their horizontal axis.
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  for (int h = 1; h <= 5; ++h) CutBuffer.At(h, 1) = h;
  Apply3DCutShift(CutBuffer, T3DCutKind::YCuts, 13, 5, 1, table, 1);
  EXPECT_EQ(CutBuffer.At(1, 1), 2);
  EXPECT_EQ(CutBuffer.At(5, 1), 0);
  // Their x-cuts are not shifted.
  for (int h = 1; h <= 5; ++h) CutBuffer.At(h, 1) = h;
  Apply3DCutShift(CutBuffer, T3DCutKind::XCuts, 13, 5, 1, table, 1);
  EXPECT_EQ(CutBuffer.At(1, 1), 1);
  // A shift of -1e30 points (a typed range over a tiny increment) clears
  // the cut, where the position it moved from passed the int range; a table
  // row from the lowest cut number counts its cuts in 64 bits.
  table[5] = {-2147483647 - 1, 14, -1e30, 0};
  EXPECT_EQ(Shift3DCutPoints(table, 14, 1), -platform::kFarPixel);
  for (int h = 1; h <= 5; ++h)
    CutBuffer.At(h, 1) = h;
  Apply3DCutShift(CutBuffer, T3DCutKind::YCuts, 14, 5, 1, table, 1);
  for (int h = 1; h <= 5; ++h)
    EXPECT_EQ(CutBuffer.At(h, 1), 0) << h;
}

TEST_F(Cut3DTest, CoordinateFormats) {
  struct {
    double value;
    int width, decimals;
  } cases[] = {{12000, 7, 0}, {1500, 6, 1}, {150, 6, 2}, {12.5, 6, 3}, {1, 6, 4},
               {0.5, 6, 5},   {0.0001, 7, 0}, {-12.5, 7, 0}, {0, 6, 4}};
  for (const auto& c : cases) {
    const T3DCoordinateFormat f = Format3DCoordinate(c.value, false);
    EXPECT_EQ(f.Width, c.width) << c.value;
    EXPECT_EQ(f.Decimals, c.decimals) << c.value;
  }
  EXPECT_EQ(Format3DCoordinate(12.5, true).Decimals, 2);
  EXPECT_EQ(Format3DCoordinate(12000, true).Decimals, 0);
  EXPECT_EQ(Format3DCoordinateText(-12.5), "-12.5");
  EXPECT_EQ(Format3DCoordinateText(12.5), "12.500");
}

TEST_F(Cut3DTest, ReadoutsAndMemoLines) {
  View3D.ScrollOrigin = 10;
  View3D.ScrollIncrement = 0.5;
  Set3DCutKind(T3DCutKind::XCuts);
  EXPECT_EQ(Compose3DCutReadout(3), "11.000");
  EXPECT_EQ(View3D.CutPositionText, "x: 11.000");
  EXPECT_DOUBLE_EQ(View3D.WindowCutCoordinate[1], 11);
  EXPECT_EQ(Scroll3DMemoLines("11.000", 3, false), (std::vector<std::string>{"3. actual x-line at: 11.000"}));
  Set3DCutKind(T3DCutKind::YCuts);
  EXPECT_EQ(Scroll3DMemoLines("11.000", 3, false).front(), "3. actual y-line at: 11.000");

  // Slices with the depth axis: the depth at half the velocity.
  Set3DCutKind(T3DCutKind::Slices);
  PlotOptionsGlobals.Scan3DShowRightAxis = true;
  View3D.ScrollOrigin = 0;
  View3D.ScrollIncrement = 10;
  Compose3DCutReadout(11); // 100 ns
  EXPECT_EQ(View3D.CutPositionText, "t: 100.00");
  EXPECT_EQ(View3D.CutDepthText, "d: 5.000"); // 0.1 m/ns * 0.5 * 100 ns
  std::vector<std::string> memo = Scroll3DMemoLines("100.00", 11, false);
  ASSERT_EQ(memo.size(), 2u);
  EXPECT_EQ(memo[0], "11.actual timeslice at: 100.00");
  EXPECT_EQ(memo[1], "depth: 5 at v=0.1[m/ns]");
  // The unit is the file's (ns and METER), whatever unit another window's
  // file (a scan run's seismic lines) left in the settings.
  Settings.VelocityDimension = "m/s";
  EXPECT_EQ(Scroll3DMemoLines("100.00", 11, false)[1], "depth: 5 at v=0.1[m/ns]");
  View3D.CutSmoothing = 3;
  EXPECT_EQ(Scroll3DMemoLines("100.00", 11, false)[0], "11.act.slice from 70.000 to 130.00");
  View3D.CutSmoothing = 1;
  View3D.BoxMeanAmplitude[1] = 12.4f;
  View3D.CutMin = -300;
  View3D.CutMax = 200;
  EXPECT_EQ(Scroll3DMemoLines("100.00", 11, true).back(), "mean: 12 max.: 300");

  // FD snapshots.
  Header.DataTypeName = "FD-Snapshots";
  Set3DCutKind(T3DCutKind::YCuts);
  Compose3DCutReadout(2);
  EXPECT_EQ(View3D.CutPositionText, "t: 10.000");
  EXPECT_EQ(View3D.CutDepthText, "d: 0.5");
  EXPECT_EQ(Scroll3DMemoLines("10.000", 2, false).front(), "actual snapshottime: 10.000");
  Set3DCutKind(T3DCutKind::XCuts);
  EXPECT_EQ(Scroll3DMemoLines("1", 2, false).front(), "actual x-pos at: 1");
  Set3DCutKind(T3DCutKind::Slices);
  Compose3DCutReadout(2);
  EXPECT_EQ(View3D.CutPositionText, "z: 10.000");
  EXPECT_EQ(Scroll3DMemoLines("1", 2, false).front(), "actual z-pos at: 1");
}

TEST_F(Cut3DTest, SecondBoxHalvesBesideOrBelow) {
  T3DViewBoxInput in;
  in.ViewAreaWidth = 1000;
  in.ViewAreaHeight = 700;
  in.SideWidth = 190;
  in.BottomBand = 80;
  const T3DViewBoxLayout one = Layout3DViewBoxes(in);
  EXPECT_EQ(one.Box1.Width, 1000 - 190 - 10);
  EXPECT_EQ(one.Box1.Height, 700 - 80 - 20);
  EXPECT_EQ(one.Box1.Left, 200);
  EXPECT_EQ(one.Box1.Top, 20);
  in.SecondFile = true;
  in.HorizontalSplit = true;
  const T3DViewBoxLayout beside = Layout3DViewBoxes(in);
  EXPECT_EQ(beside.Box1.Width, 400);
  EXPECT_EQ(beside.Box2.Width, 400);
  EXPECT_EQ(beside.Box2.Left, beside.Box1.Right() + 1);
  EXPECT_EQ(beside.Box2.Top, beside.Box1.Top);
  in.HorizontalSplit = false;
  const T3DViewBoxLayout below = Layout3DViewBoxes(in);
  EXPECT_EQ(below.Box1.Height, 300);
  EXPECT_EQ(below.Box2.Top, below.Box1.Bottom() + 1);
  EXPECT_EQ(below.Box2.Left, below.Box1.Left);

  // Free of distortion: 200 m across 100 m in 800 x 600 pixels.
  in.SecondFile = false;
  in.DistortionFree = true;
  in.HorizontalLength = 200;
  in.VerticalLength = 100;
  const T3DViewBoxLayout fitted = Layout3DViewBoxes(in);
  EXPECT_EQ(fitted.Box1.Width, 800);
  EXPECT_EQ(fitted.Box1.Height, 400);
}

// Pixels per trace at a window scale of 1e30 with the axes shown: the cut
// is as large as the 32-bit range, the label bands are added with
// saturation, and the box is held to the view area.
TEST_F(Cut3DTest, AHugeWindowScaleWithAxesIsHeldToTheViewArea) {
  T3DViewBoxInput in;
  in.ViewAreaWidth = 1000;
  in.ViewAreaHeight = 700;
  in.SideWidth = 190;
  in.TrackBarHeight = 30;
  in.PixelsPerTrace = true;
  in.CutWidthPoints = 100;
  in.CutHeightPoints = 50;
  in.WindowScaleX = in.WindowScaleY = 1e30f;
  in.ShowAxis = true;
  in.ShowDepthAxis = true;
  in.AxisLabelWidth = 60;
  in.AxisLabelHeight = 40;
  const T3DViewBoxLayout out = Layout3DViewBoxes(in);
  EXPECT_EQ(out.Box1.Width, 1000 - (190 + 20) + 10);
  EXPECT_EQ(out.Box1.Height, 700 - 2 * 30 + 10);
  // A negative scale of that size: a box of a pixel (and its border), its
  // right edge beside its left one rather than two billion pixels away.
  in.WindowScaleX = in.WindowScaleY = -1e30f;
  const T3DViewBoxLayout negative = Layout3DViewBoxes(in);
  EXPECT_EQ(negative.Box1.Width, 1 + 10);
  EXPECT_EQ(negative.Box1.Height, 1 + 10);
  EXPECT_GT(negative.Box1.Right(), negative.Box1.Left);
}

// Free of distortion with lengths of 1e-30 and 1e30 (typed ranges): the
// fitted side is worked out in long double and held to the view area's
// box, so that no edge of the box lies past the 32-bit range.
TEST_F(Cut3DTest, ADistortionFreeBoxOfAbsurdLengthsStaysInsideTheViewArea) {
  T3DViewBoxInput in;
  in.ViewAreaWidth = 1000;
  in.ViewAreaHeight = 700;
  in.SideWidth = 190;
  in.BottomBand = 80;
  in.DistortionFree = true;
  in.MarginLeft = 60, in.MarginTop = 30, in.MarginBottom = 40;
  for (const auto& [h, v] : {std::pair{1e30, 1e-30}, std::pair{1e-30, 1e30}}) {
    in.HorizontalLength = h;
    in.VerticalLength = v;
    const T3DViewBoxLayout out = Layout3DViewBoxes(in);
    EXPECT_GE(out.Box1.Width, 1) << h;
    EXPECT_LE(out.Box1.Width, 1000 - 190 - 10) << h;
    EXPECT_GE(out.Box1.Height, 1) << h;
    EXPECT_LE(out.Box1.Height, 700 - 80 - 20) << h;
  }
}

// Margins typed as large as an int holds: the boxes are computed in every
// grouping without wrapping (the sanitizers stop the test on an overflow),
// and their sides take the margin, saturated.
TEST_F(Cut3DTest, XYZBoxesWithHugeMarginsStayInTheIntRange) {
  for (int g = 0; g <= 4; ++g) {
    T3DXYZInput in;
    in.ViewAreaWidth = 1200;
    in.ViewAreaHeight = 800;
    in.SideWidth = 190;
    in.X = in.Y = in.Z = 50;
    in.Grouping = g;
    in.MarginLeft = in.MarginTop = 2147483647;
    const T3DXYZLayout out = Layout3DXYZBoxes(in);
    // The margin leaves no room, so the first box's width is the margin.
    const T3DBox& first = g <= 2 ? out.Box2 : out.Box1;
    EXPECT_EQ(first.Left, 191) << g;
    EXPECT_EQ(first.Width, 2147483647) << g;
    EXPECT_EQ(first.Right(), 2147483647) << g;
  }
  T3DBox b{20, -5, 2147483647, -2147483647};
  EXPECT_EQ(b.Right(), 2147483647);
  EXPECT_EQ(b.Bottom(), -2147483647 - 1);
}

TEST_F(Cut3DTest, XYZScaleMessagesAndGroupings) {
  T3DXYZInput in;
  in.ViewAreaWidth = 1200;
  in.ViewAreaHeight = 800;
  in.SideWidth = 190;
  in.X = 100;
  in.Y = 1; // exactly 100 times smaller: no message
  in.Z = 50;
  in.Grouping = 0;
  in.DistortionFreeXY = true;
  T3DXYZLayout out = Layout3DXYZBoxes(in);
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
  EXPECT_TRUE(out.DistortionFreeXY);
  in.Y = 0.5;
  out = Layout3DXYZBoxes(in);
  EXPECT_EQ(Dialogs::LastText(), kXYScaleMessage);
  EXPECT_FALSE(out.DistortionFreeXY);
  EXPECT_EQ(out.Grouping, 1);

  Dialogs::Reset();
  in.Y = 100;
  in.DistortionFreeXY = false;
  in.DepthAxis = true;
  in.DepthFactor = 1;
  in.Z = 2000; // 20 times x and y: no message
  out = Layout3DXYZBoxes(in);
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
  EXPECT_TRUE(out.DepthAxis);
  in.Z = 2500;
  out = Layout3DXYZBoxes(in);
  EXPECT_EQ(Dialogs::LastText(), kZScaleMessage);
  EXPECT_FALSE(out.DepthAxis);

  // The five arrangements.
  in.DepthAxis = false;
  in.Z = 50;
  in.Y = 50;
  for (int g = 0; g <= 4; ++g) {
    in.Grouping = g;
    out = Layout3DXYZBoxes(in);
    EXPECT_EQ(out.Grouping, g);
    const T3DBox &b1 = out.Box1, &b2 = out.Box2, &b3 = out.Box3;
    switch (g) {
    case 0:
      EXPECT_EQ(b1.Top, b2.Bottom()) << "y-cut below the slice";
      EXPECT_EQ(b1.Width, b2.Width);
      EXPECT_EQ(b3.Left, b2.Right()) << "x-cut right of the slice";
      EXPECT_EQ(b3.Height, b2.Height);
      break;
    case 1:
      EXPECT_EQ(b1.Left, b2.Right());
      EXPECT_EQ(b1.Top, b2.Top);
      EXPECT_EQ(b3.Top, b1.Bottom());
      break;
    case 2:
      EXPECT_EQ(b1.Top, b2.Bottom());
      EXPECT_EQ(b1.Width, b2.Width / 2);
      EXPECT_EQ(b3.Left, b1.Right());
      break;
    case 3:
      EXPECT_EQ(b2.Left, b1.Right());
      EXPECT_EQ(b3.Left, b2.Right());
      EXPECT_EQ(b1.Top, b3.Top);
      break;
    default:
      EXPECT_EQ(b2.Top, b1.Bottom());
      EXPECT_EQ(b3.Top, b2.Bottom());
      EXPECT_EQ(b1.Left, b3.Left);
    }
    // Within the view area but for the rounding of the sides.
    EXPECT_LE(std::max({b1.Right(), b2.Right(), b3.Right()}), 1200 + 2) << g;
    EXPECT_GT(std::min({b1.Width, b2.Width, b3.Width}), 50) << g;
  }
}

TEST_F(Cut3DTest, WindowGrid) {
  EXPECT_EQ(Window3DNumber(2, 2, 2, 3, 1), 4); // by columns
  EXPECT_EQ(Window3DNumber(2, 2, 2, 3, 0), 5); // by rows
  // 5 columns x 6 rows: the places of numbers above 25 stay empty.
  int above = 0;
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 5; ++c) above += Window3DNumber(r, c, 6, 5, 0) > 25;
  EXPECT_EQ(above, 5);

  T3DWindowRectInput in;
  in.BoxWidth = 604;
  in.BoxHeight = 404;
  in.Rows = 2;
  in.Columns = 3;
  in.MarginLeft = 50;
  in.MarginTop = 40;
  const T3DWindowRect w = Compute3DWindowRect(in, 2, 2);
  EXPECT_EQ(w.OffsetX, 200);
  EXPECT_EQ(w.OffsetY, 200);
  EXPECT_EQ(w.Rect.Left, 250);
  EXPECT_EQ(w.Rect.Top, 240);
  EXPECT_EQ(w.Rect.Right, 400);
  EXPECT_EQ(w.Rect.Bottom, 400);
  EXPECT_FALSE(w.Empty());
  in.Rows = 20; // 20 rows of 20 pixels cannot hold a 40-pixel label band
  EXPECT_TRUE(Compute3DWindowRect(in, 1, 1).Empty());
}

} // namespace
