// The view state of the 3D window without the window: the cut geometry from
// the header globals, steps and windows of the windows mode, the scroll bar
// range, the combination texts, the range captions, the info line and the
// small rules of the view controls.
#include "analysis3d/Cut3DBuild.h"
#include "analysis3d/Cut3DReadouts.h"
#include "analysis3d/Layout3D.h"
#include "analysis3d/View3DState.h"
#include "datafile/ProfileRange.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "volume3d/Volume3DState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::Dialogs;

class View3DTest : public ::testing::Test {
protected:
  void SetUp() override {
    View3D = TView3DState{};
    ResetVolume3DState();
    testsupport::ResetProfileGlobals();
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    Settings.PlotVelocity = 0.1f;
    Dialogs::EnableTestMode();
    Dialogs::Reset();
  }
  // Lines along x: sizeX traces of sizeY lines, samples per trace.
  void Volume(int sizeX, int sizeY, int samples, const char* direction = "X", const char* across = "Y") {
    Volume3DState.Volume3DSizeX = sizeX;
    Volume3DState.Volume3DSizeY = sizeY;
    Header.SamplesPerTrace = samples;
    Header.TraceIncrement = 0.5f;
    Header.LineIncrement = 2;
    Header.TimeIncrement = 0.25f;
    Header.StartTime = 1;
    Header.ProfileDirection = direction;
    Header.ProfileConstantDirection = across;
    ProfileRange.ProfileStart = 10;
    ProfileRange.ProfileCrossStart = 100;
  }
};

TEST_F(View3DTest, CutGeometryFollowsTheCutKindAndTheLineOrientation) {
  Volume(6, 4, 8);
  Set3DCutKind(T3DCutKind::XCuts);
  Compute3DCutGeometry(1);
  EXPECT_EQ(View3D.CutWidthPoints, 4);
  EXPECT_EQ(View3D.CutHeightPoints, 8);
  EXPECT_EQ(View3D.CutCount, 6);
  EXPECT_DOUBLE_EQ(View3D.ScrollStart, 10);
  EXPECT_DOUBLE_EQ(View3D.ScrollIncrement, 0.5);
  EXPECT_DOUBLE_EQ(View3D.ScrollEnd, 12.5);
  // Cell edges: half an increment before the first point.
  EXPECT_DOUBLE_EQ(View3D.BoxXStart[1], 99);
  EXPECT_DOUBLE_EQ(View3D.BoxXEnd[1], 107);
  EXPECT_DOUBLE_EQ(View3D.BoxYStart[1], 0.875);
  EXPECT_DOUBLE_EQ(View3D.BoxYEnd[1], 2.875);

  Set3DCutKind(T3DCutKind::Slices);
  Compute3DCutGeometry(2);
  EXPECT_EQ(View3D.CutWidthPoints, 6);
  EXPECT_EQ(View3D.CutHeightPoints, 4);
  EXPECT_EQ(View3D.CutCount, 8);
  EXPECT_EQ(View3D.CutInterpolationX, 4);
  EXPECT_EQ(View3D.CutInterpolationY, 8);
  EXPECT_DOUBLE_EQ(View3D.BoxXOrigin[2], 10);

  // Lines along y: the roles of traces and lines change.
  Volume(6, 4, 8, "y", "x");
  Set3DCutKind(T3DCutKind::YCuts);
  Compute3DCutGeometry(1);
  EXPECT_EQ(View3D.CutWidthPoints, 4);
  EXPECT_EQ(View3D.CutCount, 6);
  Set3DCutKind(T3DCutKind::Slices);
  Compute3DCutGeometry(1);
  EXPECT_EQ(View3D.CutWidthPoints, 4);
  EXPECT_EQ(View3D.CutHeightPoints, 6);
}

TEST_F(View3DTest, WindowsModeStepsAndWindowCounts) {
  struct {
    int cuts, step, windows;
  } cases[] = {{30, 2, 15}, {25, 1, 25}, {60, 3, 20}, {10, 1, 10}};
  for (const auto& c : cases) {
    Volume(c.cuts, 3, 5);
    Set3DCutKind(T3DCutKind::XCuts);
    Compute3DCutGeometry(1);
    View3D.CutStep = Default3DCutStep(View3D.CutCount, true);
    EXPECT_EQ(View3D.CutStep, c.step) << c.cuts;
    EXPECT_EQ(Windows3DCount(), c.windows) << c.cuts;
    EXPECT_EQ(Default3DCutStep(c.cuts, false), 1);
  }
  // Window k shows cut k * step + first.
  EXPECT_EQ(Window3DCutNumber(3), 3);
  // A typed step as large as an int holds: the number ends at the range.
  View3D.CutStep = 2147483647;
  EXPECT_EQ(Window3DCutNumber(3), 2147483647);
}

// A scroll range far beyond the cube either way (typed 1e30): the steps
// from the origin end at the 32-bit range and the one after them is added
// in 64 bits; the track bar never ends past the last cut nor starts before
// the first, the window count stays within its limit.
TEST_F(View3DTest, AScrollRangeFarBeyondTheCube) {
  Volume(40, 3, 5);
  Compute3DCutGeometry(1);
  View3D.CutStep = 1;
  for (const double far : {1e30, -1e30}) {
    View3D.ScrollStart = -far;
    View3D.ScrollEnd = far;
    EXPECT_LE(Compute3DTrackRange().Max, 40) << far;
    EXPECT_GE(Compute3DTrackRange().Min, 1) << far;
    EXPECT_LE(Windows3DCount(), kMax3DWindows) << far;
  }
}

TEST_F(View3DTest, TrackBarRangeAndTheSameCutAfterAStepChange) {
  Volume(40, 3, 5);
  Compute3DCutGeometry(1);
  View3D.CutStep = 1;
  EXPECT_EQ(Compute3DTrackRange().Min, 1);
  EXPECT_EQ(Compute3DTrackRange().Max, 40);
  View3D.CutStep = 2;
  EXPECT_EQ(Compute3DTrackRange().Max, 20);
  EXPECT_EQ(Rescaled3DTrackPosition(10, 1, 2), 5);
  // A scroll start beyond the origin raises the minimum.
  View3D.CutStep = 1;
  View3D.ScrollStart = 10 + 5 * 0.5;
  EXPECT_EQ(Compute3DTrackRange().Min, 6);
  View3D.ScrollStart = 0;
  EXPECT_EQ(Compute3DTrackRange().Min, 1);
}

TEST_F(View3DTest, VaveDovSlicesScrollDownwards) {
  Volume(5, 5, 10);
  Volume3DState.Volume3DFileFormat[1] = 1;
  Volume3DState.Volume3DZStart[1] = 20;
  Set3DCutKind(T3DCutKind::Slices);
  Compute3DCutGeometry(1);
  EXPECT_DOUBLE_EQ(View3D.ScrollIncrement, -0.25);
  EXPECT_DOUBLE_EQ(View3D.ScrollStart, 21);
  EXPECT_DOUBLE_EQ(View3D.ScrollEnd, 21 - 9 * 0.25);
  EXPECT_EQ(View3DInfoLine(false, "GRID.HD", ""), "GRID.HD: 10 lines from 21 to 18.75 with -0.25 ns");
  View3D.CutStep = 2;
  EXPECT_EQ(View3DInfoLine(true, "GRID.HD", "B.DAT"),
            "GRID.HD: 5 lines from 21 to 18.75 with -0.5 ns  //  2.file: B.DAT");
  // A scroll range of more cuts than an int holds: the count of the last
  // line is worked out in 64 bits and stays positive.
  View3D.ScrollEnd = 1e12;
  View3D.ScrollIncrement = 1e-3;
  View3D.CutStep = 1;
  EXPECT_EQ(View3DInfoLine(true, "GRID.HD", "").rfind("GRID.HD: 2147483647 lines", 0), 0u)
      << View3DInfoLine(true, "GRID.HD", "");
}

TEST_F(View3DTest, WindowCombinationTexts) {
  struct {
    const char* text;
    int columns, rows;
  } cases[] = {{"3/2", 3, 2}, {"", 1, 1}, {"2/5/1", 2, 5}, {"a/b", 1, 1}, {"3", 1, 1}, {"4/x", 1, 1}};
  for (const auto& c : cases) {
    int columns = 9, rows = 9;
    ParseWindowCombination(c.text, columns, rows);
    EXPECT_EQ(columns, c.columns) << c.text;
    EXPECT_EQ(rows, c.rows) << c.text;
  }
}

TEST_F(View3DTest, RangeCaptionsByCutKindAndData) {
  struct {
    T3DCutKind kind;
    const char* data;
    const char *x, *y, *scroll;
  } cases[] = {
      {T3DCutKind::XCuts, "ZERO-OFFSET", "YStart:", "TimeStart:", "XStart:"},
      {T3DCutKind::XCuts, "FD-Snapshots", "TimeStart:", "ZStart:", "XStart:"},
      {T3DCutKind::XCuts, "xyz-data", "YStart:", "ZStart:", "XStart:"},
      {T3DCutKind::YCuts, "ZERO-OFFSET", "XStart:", "TimeStart:", "YStart:"},
      {T3DCutKind::YCuts, "FD-Snapshots", "XStart:", "YStart:", "TimeStart:"},
      {T3DCutKind::YCuts, "xyz-data", "XStart:", "ZStart:", "YStart:"},
      {T3DCutKind::Slices, "ZERO-OFFSET", "XStart:", "YStart:", "TimeStart:"},
      {T3DCutKind::Slices, "FD-Snapshots", "XStart:", "TimeStart:", "ZStart:"},
      {T3DCutKind::Slices, "xyz-data", "XStart:", "YStart:", "ZStart:"},
  };
  for (const auto& c : cases) {
    const T3DRangeCaptions r = RangeLabelCaptions(c.kind, c.data);
    EXPECT_STREQ(r.XStart, c.x) << c.data;
    EXPECT_STREQ(r.YStart, c.y) << c.data;
    EXPECT_STREQ(r.ScrollStart, c.scroll) << c.data;
    // The end captions follow their start captions.
    EXPECT_EQ(std::string(r.ScrollEnd).substr(0, std::strlen(r.ScrollEnd) - 4),
              std::string(r.ScrollStart).substr(0, std::strlen(r.ScrollStart) - 6));
  }
}

TEST_F(View3DTest, ControlRules) {
  bool rewrite = false;
  EXPECT_EQ(Parse3DCutCount("0", 4, rewrite), 1);
  EXPECT_TRUE(rewrite);
  EXPECT_EQ(Parse3DCutCount("ab", 4, rewrite), 1);
  EXPECT_TRUE(rewrite);
  EXPECT_EQ(Parse3DCutCount("-3", 4, rewrite), 1);
  EXPECT_EQ(Parse3DCutCount("", 4, rewrite), 4);
  EXPECT_FALSE(rewrite);
  EXPECT_EQ(Parse3DCutCount("7", 4, rewrite), 7);
  EXPECT_FALSE(rewrite);

  EXPECT_FLOAT_EQ(Step3DZoom(1, true), 1.1f);
  EXPECT_FLOAT_EQ(Step3DZoom(Step3DZoom(1, true), true), 1.21f);
  EXPECT_FLOAT_EQ(Step3DZoom(1.05f, false), 1.0f); // 0.945 stays at 1
  EXPECT_FLOAT_EQ(Step3DZoom(2, false), 1.8f);

  EXPECT_EQ(XYZTrackPosition(10, 11, 5, 1, 100), 15);
  EXPECT_EQ(XYZTrackPosition(10, 9, 5, 1, 100), 5);
  EXPECT_EQ(XYZTrackPosition(10, 12, 5, 1, 100), 12); // not a single step
  EXPECT_EQ(XYZTrackPosition(98, 99, 5, 1, 100), 100);
  EXPECT_EQ(XYZTrackPosition(10, 11, 1, 1, 100), 11);

  EXPECT_EQ(ScrollRangeCutStep(0, 25, 1), 1);
  EXPECT_EQ(ScrollRangeCutStep(0, 26, 1), 2);
  EXPECT_EQ(ScrollRangeCutStep(0, 60, 1), 3);
  EXPECT_EQ(ScrollRangeCutStep(0, 60, 0), 1);
}

} // namespace

namespace {

TEST(TwoDLinesView, TheLinesAreTheScrollAxis) {
  View3D = TView3DState{};
  struct Row {
    std::int32_t Lines;
    bool Windows;
    std::int32_t Step;
  };
  for (const Row r : {Row{3, false, 1}, Row{25, true, 1}, Row{30, true, 2}, Row{30, false, 1}}) {
    Compute2DLinesGeometry(r.Lines, 120, 512, r.Windows);
    EXPECT_EQ(View3D.CutCount, r.Lines);
    EXPECT_EQ(View3D.CutStep, r.Step) << r.Lines << " " << r.Windows;
    EXPECT_DOUBLE_EQ(View3D.ScrollStart, 1);
    EXPECT_DOUBLE_EQ(View3D.ScrollOrigin, 1);
    EXPECT_DOUBLE_EQ(View3D.ScrollEnd, r.Lines);
    EXPECT_EQ(View3D.CutWidthPoints, 120);
    EXPECT_EQ(View3D.CutHeightPoints, 512);
    EXPECT_EQ(Volume3DState.Volume3DSizeX, 120);
  }
}

TEST(TwoDLinesView, TheOrderOfTheLines) {
  const std::vector<std::string> files{"B.DAT", "A.DAT", "C.DAT"};
  struct Row {
    std::int32_t Item;
    std::vector<float> Keys;
    std::vector<std::string> Order;
  };
  const Row rows[] = {
      {0, {}, {"A.DAT", "B.DAT", "C.DAT"}},
      {1, {3, 1, 2}, {"A.DAT", "C.DAT", "B.DAT"}},
      {2, {-5, 0, -7.5f}, {"C.DAT", "B.DAT", "A.DAT"}},
      // Equal keys: the exchange sort swaps only on a strictly smaller later
      // key, which still reorders equal neighbours it passes over.
      {1, {2, 2, 1}, {"C.DAT", "A.DAT", "B.DAT"}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> f = files;
    Sort2DLineFiles(f, r.Item, r.Keys);
    EXPECT_EQ(f, r.Order) << r.Item;
  }
}

} // namespace
