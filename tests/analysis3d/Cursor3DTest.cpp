// The 3D window's cursor without the window: the read-out numbers, the
// window under the cursor with its border snapping, the smoothed amplitude,
// the read-out lines of the scroll mode, the sample of FD snapshots and the
// trace of a pick; the rules of the load commands and the zoom rectangle.
#include "analysis3d/Cursor3D.h"
#include "analysis3d/Interaction3D.h"
#include "analysis3d/View3DState.h"
#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "graphics/PlotOptionsState.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "volume3d/Volume3DState.h"

#include <gtest/gtest.h>

namespace {

class Cursor3DTest : public ::testing::Test {
protected:
  void SetUp() override {
    View3D = TView3DState{};
    Cursor3D = T3DCursorState{};
    Cursor3DGeometry = T3DCursorGeometry{};
    ResetVolume3DState();
    testsupport::ResetProfileGlobals();
    PlotSettings = TPlotSettings{};
    PlotOptionsGlobals = TPlotOptionsGlobals{};
  }
  // A volume of 4 x 3 x 5 with sample (i, j, k) = 100 i + 10 j + k, shown
  // as x-cuts in the scroll mode: 1 unit per pixel, data from pixel (10, 20).
  void ScrollView() {
    auto& s = Volume3DState;
    ASSERT_TRUE(s.Volume3D.Allocate(4, 3, 5));
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 5; ++k) s.Volume3D.At(i, j, k) = static_cast<std::int16_t>(100 * i + 10 * j + k);
    s.Volume3DInRam[0] = true;
    auto& v = View3D;
    v.ThreeDDisplayMode2 = true;
    Set3DCutKind(T3DCutKind::XCuts);
    v.CutWidthPoints = 3, v.CutHeightPoints = 5, v.CutCount = 4;
    v.CutHorizontalIncrement = 2, v.CutVerticalIncrement = 1;
    v.BoxXStart[1] = v.BoxXOrigin[1] = 0, v.BoxXEnd[1] = 4;
    v.BoxYStart[1] = v.BoxYOrigin[1] = 0, v.BoxYEnd[1] = 4;
    v.ScrollOrigin = 0, v.ScrollIncrement = 1;
    Cursor3DGeometry.BoxDataLeft[1] = 10, Cursor3DGeometry.BoxDataTop[1] = 20;
    Cursor3DGeometry.WindowUnitsPerPixelX[1] = Cursor3DGeometry.WindowUnitsPerPixelY[1] = 1;
    Header.TimeIncrement = 1;
    Header.StartTime = 0;
  }
  T3DCursorResult At(int x, int y, bool amplitudes, int track = 2) {
    T3DCursorInput in;
    in.ShowAmplitudes = amplitudes;
    in.TrackPosition = track;
    in.Primary = &Volume3DState.Volume3D;
    return CursorToCutCoordinates(x, y, in);
  }
};

TEST_F(Cursor3DTest, ReadoutNumbersKeepOneThreeOrFiveDecimals) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {{1234.5678, "1234.6"}, {12.345678, "12.346"}, {3.14159265, "3.14159"},
               {-2000.26, "-2000.3"}, {10.0, "10.00000"}, {0, "0.00000"}};
  for (const auto& c : cases) EXPECT_EQ(Format3DCursorValue(c.Value), c.Text) << c.Value;
}

TEST_F(Cursor3DTest, APressBesideAWindowSnapsOntoItAndTheHigherWindowWins) {
  std::array<TRect, kMax3DWindows + 1> rects{};
  rects[1] = {100, 50, 200, 150};
  rects[2] = {300, 50, 400, 150};
  // 15 pixels left of window 1, inside its vertical extent.
  std::int32_t x = 85, y = 80;
  EXPECT_EQ(Find3DCursorWindow(rects, x, y), 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 80);
  // Nothing within 20 pixels: no window, the position unchanged.
  x = 250, y = 100;
  EXPECT_EQ(Find3DCursorWindow(rects, x, y), 0);
  EXPECT_EQ(x, 250);
  // Overlapping windows: the higher one is reported.
  rects[3] = {150, 60, 250, 140};
  x = 160, y = 100;
  EXPECT_EQ(Find3DCursorWindow(rects, x, y), 3);
  // Empty places of the grid do not catch presses near the corner.
  x = 5, y = 5;
  EXPECT_EQ(Find3DCursorWindow(rects, x, y), 0);
}

TEST_F(Cursor3DTest, SmoothingAveragesTheCutsThatExist) {
  ScrollView();
  const auto& volume = Volume3DState.Volume3D;
  View3D.CutSmoothing = 3;
  // At cut 1 only cuts 1 and 2 contribute: (112 + 212) / 2.
  EXPECT_FLOAT_EQ(AverageCutAmplitude(volume, T3DCutKind::XCuts, 1, 1, 2), 162.0f);
  // Inside: cuts 1..3 of (column 2, row 3).
  EXPECT_FLOAT_EQ(AverageCutAmplitude(volume, T3DCutKind::XCuts, 2, 2, 3), (123 + 223 + 323) / 3.0f);
  View3D.CutSmoothing = 1;
  EXPECT_FLOAT_EQ(AverageCutAmplitude(volume, T3DCutKind::Slices, 4, 3, 2), 324.0f);
  EXPECT_FLOAT_EQ(AverageCutAmplitude(volume, T3DCutKind::XCuts, 2, 0, 3), 0.0f);
  EXPECT_FLOAT_EQ(AverageCutAmplitude(volume, T3DCutKind::XCuts, 2, 4, 3), 0.0f);
}

TEST_F(Cursor3DTest, ScrollReadoutsNameThePointAmplitudeAndDepth) {
  ScrollView();
  // Pixel (12, 23): y = 2, t = 3; column 2, row 4 of x-cut 2.
  T3DCursorResult r = At(12, 23, false);
  EXPECT_EQ(r.Coordinates[0], "x: 2.00000");
  EXPECT_EQ(r.Coordinates[1], "y: 3.00000");
  EXPECT_EQ(r.Coordinates[2], " ");
  EXPECT_EQ(r.Coordinates[3], " ");
  EXPECT_EQ(Cursor3D.CursorColumnIndex, 2);
  EXPECT_EQ(Cursor3D.CursorRowIndex, 4);
  EXPECT_EQ(Cursor3D.Current3DSampleNumber, 4);
  EXPECT_DOUBLE_EQ(Cursor3D.Cursor3DX, 1.0); // cut 2 at origin 0, increment 1
  EXPECT_DOUBLE_EQ(Cursor3D.Cursor3DY, 2.0);
  EXPECT_DOUBLE_EQ(Cursor3D.Cursor3DTime, 3.0);
  EXPECT_TRUE(r.Cuts[0].empty());
  r = At(12, 23, true);
  EXPECT_EQ(r.Coordinates[2], "A: 224.0");
  EXPECT_FLOAT_EQ(r.Amplitude, 224);
  // The depth line with the depth axis: t x velocity / 2.
  PlotSettings.ShowDepthAxis = true;
  Settings.PlotVelocity = 0.1f;
  r = At(12, 23, false);
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  EXPECT_EQ(r.Coordinates[3], "d: " + Format3DCursorValue(3.0 * factor * Settings.PlotVelocity * 0.5));
  // A flipped axis counts from the end of the range.
  PlotSettings.FlipYAxis = true;
  r = At(12, 23, false);
  EXPECT_EQ(r.Coordinates[1], "y: 1.00000");
}

TEST_F(Cursor3DTest, SlicesNameTheirGridCellsAndFDSnapshotsTheirLine) {
  ScrollView();
  Set3DCutKind(T3DCutKind::Slices);
  T3DCursorResult r = At(14, 22, false);
  EXPECT_EQ(r.Cuts[0], "x-cut: 3");
  EXPECT_EQ(r.Cuts[1], "y-cut: 3");
  // FD snapshots: the sample is the line of the cross coordinate.
  Set3DCutKind(T3DCutKind::XCuts);
  Header.DataTypeName = "FD-Snapshots";
  Header.LineIncrement = 0.5f;
  ProfileRange.ProfileCrossStart = 1;
  At(14, 22, false); // h = 4: (4 - 1) / 0.5 + 1
  EXPECT_EQ(Cursor3D.Current3DSampleNumber, 7);
  Header.LineIncrement = 0;
  At(14, 22, false);
  EXPECT_EQ(Cursor3D.Current3DSampleNumber, 0);
}

TEST_F(Cursor3DTest, APickTraceCountsAlongTheLinesOfEitherOrientation) {
  EXPECT_EQ(PickTraceNumber(2, 1, "X", "Y", 5, 3), 2 + 1 * 5 + 1);
  EXPECT_EQ(PickTraceNumber(2, 1, "x", "y", 5, 3), 8);
  EXPECT_EQ(PickTraceNumber(2, 1, "Y", "X", 5, 3), 1 + 2 * 3 + 1);
}

TEST_F(Cursor3DTest, ThirtyChosenFilesKeepTheTwentyFiveFirstByName) {
  std::vector<std::string> names;
  for (int i = 30; i >= 1; --i) names.push_back("LINE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT");
  bool truncated = false;
  const std::vector<std::string> kept = Keep2DFiles(names, truncated);
  EXPECT_TRUE(truncated);
  ASSERT_EQ(kept.size(), 25u);
  EXPECT_EQ(kept.front(), "LINE01.DAT");
  EXPECT_EQ(kept.back(), "LINE25.DAT");
  Keep2DFiles({"B", "A"}, truncated);
  EXPECT_FALSE(truncated);
  // The key order, equal keys kept in their place.
  std::vector<std::string> files{"a", "b", "c", "d"};
  SortFilesByKeys(files, {3.0f, 1.0f, 3.0f, 0.5f});
  EXPECT_EQ(files, (std::vector<std::string>{"d", "b", "c", "a"}));
  EXPECT_EQ(DataFileBaseNameOf3DFile("/p/ROHDATA/CUBE.05T"), "CUBE");
  EXPECT_EQ(DataFileBaseNameOf3DFile("/p/ROHDATA/CUBE"), "CUBE");
}

TEST_F(Cursor3DTest, AZoomRectangleInAnyDirectionTakesItsUpperLeftCorner) {
  T3DZoomRectangle z = Zoom3DRectangle(300, 200, 100, 100, 400, 300);
  ASSERT_TRUE(z.Applies);
  EXPECT_EQ(z.CornerX, 100);
  EXPECT_EQ(z.CornerY, 100);
  EXPECT_DOUBLE_EQ(z.ZoomX, 2.0);
  EXPECT_DOUBLE_EQ(z.ZoomY, 3.0);
  EXPECT_FALSE(z.Enlarged);
  EXPECT_FALSE(Zoom3DRectangle(100, 100, 100, 250, 400, 300).Applies);
  // Beyond the largest bitmap the zoom shrinks by the same factor.
  const auto saved = Settings.MaxBitmapPixels;
  Settings.MaxBitmapPixels = 100000;
  z = Zoom3DRectangle(0, 0, 10, 10, 400, 300);
  Settings.MaxBitmapPixels = saved;
  EXPECT_TRUE(z.Enlarged);
  EXPECT_LT(z.ZoomX, 40.0);
  EXPECT_NEAR(z.ZoomX / z.ZoomY, 40.0 / 30.0, 0.01);
  EXPECT_LE((400 * z.ZoomX + 1) * (300 * z.ZoomY + 1), 100000 * 1.01);
  // Cut positions of the xyz view and the velocity keys.
  EXPECT_EQ(XYZCutIndex(4.0, 1.0, 1.5), 3);
  EXPECT_EQ(XYZCutIndex(4.0, 1.0, 0), 0);
  EXPECT_DOUBLE_EQ(StepAdaptationVelocity(0.1, true), 0.102);
  EXPECT_DOUBLE_EQ(StepAdaptationVelocity(0.1, false), 0.098);
}

TEST_F(Cursor3DTest, SeveralTwoDFilesReadTheTraceUnderTheCursorAndNoneBeyond) {
  testsupport::TempDir dir;
  testsupport::TSyntheticProfile p;
  p.Folder = dir.path().string();
  p.Traces = 4;
  p.TraceIncrement = 1;
  // The header counts three traces; the file holds a fourth behind them.
  p.Parameters = [] { Header.TraceCount = Header.HeaderTraceCount = 3; };
  const std::vector<std::string> files{testsupport::WriteSyntheticProfile(p)};
  testsupport::ResetProfileGlobals();
  auto& v = View3D;
  v.ThreeDDisplayMode1 = true, v.ThreeDDisplayMode2 = false;
  v.WindowRects[1] = {10, 10, 110, 110};
  v.BoxXStart[1] = 0, v.BoxXEnd[1] = 100, v.BoxYStart[1] = 0, v.BoxYEnd[1] = 100;
  v.CutHorizontalIncrement = v.CutVerticalIncrement = 1;
  Cursor3DGeometry.WindowUnitsPerPixelX[1] = Cursor3DGeometry.WindowUnitsPerPixelY[1] = 1;
  Volume3DState.Volume3DInRam[0] = false;
  T3DCursorInput in;
  in.ShowAmplitudes = true;
  in.ChosenFiles = &files;
  // Distance 2 (trace 3), time 4 (sample 5): 3 * 100 + 5.
  std::int32_t x = 12, y = 14;
  T3DCursorResult r = CursorToCutCoordinates(x, y, in);
  EXPECT_EQ(r.Window, 1);
  EXPECT_EQ(Cursor3D.Current3DTraceNumber, 3);
  EXPECT_EQ(Cursor3D.Current3DSampleNumber, 5);
  EXPECT_FLOAT_EQ(r.Amplitude, 305);
  EXPECT_EQ(r.Coordinates[2], "A: 305.0");
  // Trace 4 lies beyond the header's traces: no amplitude.
  x = 13, y = 14;
  r = CursorToCutCoordinates(x, y, in);
  EXPECT_EQ(Cursor3D.Current3DTraceNumber, 4);
  EXPECT_FLOAT_EQ(r.Amplitude, 0);
}

TEST_F(Cursor3DTest, SetPickTraceFromCursorNamesTraceDistanceAndSample) {
  testsupport::TempDir dir;
  testsupport::TSyntheticProfile p;
  p.Folder = dir.path().string();
  p.Traces = 12;
  p.TraceIncrement = 0.5f;
  p.Parameters = [] {
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
  };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  testsupport::ResetProfileGlobals();
  auto& s = Volume3DState;
  s.Volume3DAxisXStart = 0, s.Volume3DAxisIncrementX = 0.5f, s.Volume3DAxisCountX = 4;
  s.Volume3DAxisYStart = 0, s.Volume3DAxisIncrementY = 1, s.Volume3DAxisCountY = 3;
  s.Volume3DAxisZStart = 0, s.Volume3DAxisIncrementZ = 1;
  Cursor3D.Cursor3DX = 1.0, Cursor3D.Cursor3DY = 2.0, Cursor3D.Cursor3DTime = 3.0;
  ASSERT_TRUE(SetPickTraceFromCursor(file));
  // ix 2, iy 2: 2 + 2 * 4 + 1.
  EXPECT_EQ(Cursor3D.Current3DTraceNumber, 11);
  EXPECT_DOUBLE_EQ(Cursor3D.Cursor3DDistance, 10 * 0.5);
  EXPECT_EQ(Cursor3D.Current3DSampleNumber, 4);
}

} // namespace

// The grid index of a position is its nearest node plus one; a position far
// beyond the grid (a typed 1e30) saturates instead of wrapping past the
// int range.
TEST(Cursor3DGridIndexTest, NearestNodePlusOneSaturates) {
  EXPECT_EQ(Cursor3DGridIndex(10.0, 0.0, 2.5), 5);
  EXPECT_EQ(Cursor3DGridIndex(-3.0, 0.0, 1.0), -2);
  EXPECT_EQ(Cursor3DGridIndex(5.0, 0.0, 0.0), 0);
  EXPECT_EQ(Cursor3DGridIndex(1e30, 0.0, 1.0), 2147483647);
  EXPECT_EQ(Cursor3DGridIndex(-1e30, 0.0, 1.0), -2147483647 - 1);
}
