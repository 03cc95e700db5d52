/*
 * Checks zooming in the 2D window from the arithmetic up to the mouse: a dragged rectangle becomes
 * two factors, these multiply the current zoom, and the scroll bars then move to the rectangle's
 * corner. Most steps talk through globals such as PlotSettings and DisplayWindows, so the fixture
 * resets them before a test fills in its own values. The simpler tests replace the view
 * preparation with a recorder, while the rectangle tests lay out a box for a real profile on disk.
 * The last tests cover the track bar and the tool bar fields for palette, plot scale, split and
 * layer colour.
 */
#include "analysis2d/PlotScaleZoom.h"

#include "LayoutTestProfiles.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The reset happens in SetUp and there is no TearDown, so a test's values stay in the globals
// until another reset.
class PlotScaleZoomTest : public ::testing::Test {
protected:
  void SetUp() override { layouttest::ResetLayoutGlobals(); }
};

TEST_F(PlotScaleZoomTest, EitherDragDirectionGivesTheSameRectangle) {
  const TZoomRectangle a = ZoomRectangleOf(10, 20, 110, 70);
  const TZoomRectangle b = ZoomRectangleOf(110, 70, 10, 20);
  EXPECT_EQ(a.CornerX, 10);
  EXPECT_EQ(a.CornerY, 20);
  EXPECT_EQ(a.Width, 100);
  EXPECT_EQ(a.Height, 50);
  EXPECT_EQ(b.CornerX, a.CornerX);
  EXPECT_EQ(b.CornerY, a.CornerY);
  // With a flipped axis the section starts at the other end, so the corner moves to the larger
  // coordinate: 110 instead of 10, and 70 instead of 20 for y.
  PlotSettings.FlipXAxis = true;
  EXPECT_EQ(ZoomRectangleOf(10, 20, 110, 70).CornerX, 110);
  PlotSettings.FlipYAxis = true;
  EXPECT_EQ(ZoomRectangleOf(10, 20, 110, 70).CornerY, 70);
}

TEST_F(PlotScaleZoomTest, FactorsMakeTheRectangleFillTheDataArea) {
  DisplayWindows.AxisMarginLeft = 40;
  DisplayWindows.AxisMarginRight = 10;
  DisplayWindows.AxisMarginTop = 5;
  DisplayWindows.AxisMarginBottom = 45;
  float rx = 0, ry = 0;
  // The area is 450 - 40 - 10 = 400 wide and 350 - 5 - 45 = 300 high, so the factors are 400 / 200
  // = 2 and 300 / 50 = 6.
  ZoomRectangleFactors({0, 0, 200, 50}, 450, 350, rx, ry); // data area 400 x 300
  EXPECT_FLOAT_EQ(rx, 2);
  EXPECT_FLOAT_EQ(ry, 6);
}

// A view preparation that sees the zoom factors of each window and gives
// every bar 100 steps of 0.5 distance and 2 time units.
struct TRecordedViews {
  // Indexed by window number, which starts at 1; entry 0 stays unused.
  float ZoomX[5]{}, ZoomY[5]{};
  // The returned function keeps a pointer to this recorder, so the recorder must outlive its use.
  TPrepareWindowView Prepare() {
    return [this](int w) {
      ZoomX[w] = PlotSettings.ZoomX;
      ZoomY[w] = PlotSettings.ZoomY;
      // The step grows with the window number, 0.5 for window 1 and 1 for window 2, so a test can
      // tell whose step went into an offset.
      DisplayWindows.WindowHorScrollStep[static_cast<std::size_t>(w)] = 0.5 * w;
      DisplayWindows.WindowVerScrollStep[static_cast<std::size_t>(w)] = 2.0 * w;
    };
  }
};

// Runs the same zoom twice with different choices for the second box. The recorder shows the
// factors in force while a box was prepared, which can differ from those left in PlotSettings.
TEST_F(PlotScaleZoomTest, SecondBoxFollowsByTheSecondaryZoomChoice) {
  PlotSettings.ShowSecondLine = true;
  PlotSettings.ZoomX = PlotSettings.ZoomY = 2;
  DisplayWindows.WindowActXStart[1] = 10;
  DisplayWindows.PlotYMin[1] = 4;
  for (int k = 1; k <= 2; ++k)
    DataAnalysisBox(k).HorScrollBar.Max = DataAnalysisBox(k).VerScrollBar.Max = 1000;

  PlotOptionsGlobals.SecondaryZoomBox = 1; // "no"
  TRecordedViews views;
  UpdateZoomAndScroll(2, 3, 15, 24, true, views.Prepare());
  // The factors multiply the current zoom: 2 * 2 = 4 and 2 * 3 = 6.
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 4);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 6);
  // Box 2 was prepared at factor 1 although PlotSettings ends at 4 and 6, so the primary factors
  // must be put back after the second box is done.
  EXPECT_FLOAT_EQ(views.ZoomX[2], 1);
  EXPECT_FLOAT_EQ(views.ZoomY[2], 1);
  EXPECT_EQ(DataAnalysisBox(2).HorScrollBar.Max, Settings.ScrollSize);
  // Box 1 starts at the corner: (15 - 10) / 0.5 and (24 - 4) / 2 steps.
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Position, 10);
  EXPECT_EQ(DataAnalysisBox(1).VerScrollBar.Position, 10);
  // 10 steps of 0.5.
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[1], 5);
  EXPECT_EQ(DataAnalysisBox(2).HorScrollBar.Position, 0);
  EXPECT_EQ(DataAnalysisBox(2).VerScrollBar.Position, 0);

  PlotOptionsGlobals.SecondaryZoomBox = 2; // "x"
  // Back to 2, as the first call left 4 and 6 and the factors would multiply on top of them.
  PlotSettings.ZoomX = PlotSettings.ZoomY = 2;
  UpdateZoomAndScroll(2, 3, 15, 24, true, views.Prepare());
  EXPECT_FLOAT_EQ(views.ZoomX[2], 4);
  EXPECT_FLOAT_EQ(views.ZoomY[2], 1);
  EXPECT_EQ(DataAnalysisBox(2).HorScrollBar.Position, 10);
  // Box 2 takes over the position 10 of box 1, but its step is 1, so its offset is 10 and not 5.
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[2], 10); // its own step
  EXPECT_EQ(DataAnalysisBox(2).VerScrollBar.Position, 0);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 6);
}

// With the flag false the two factors, here 0, are not applied; just the start values count. The
// positions are 7.5 / 0.5 = 15 and 8 / 2 = 4, and the horizontal range of 1000 is replaced.
TEST_F(PlotScaleZoomTest, RestoringOffsetsKeepsTheFactors) {
  PlotSettings.ZoomX = 3;
  DataAnalysisBox(1).HorScrollBar.Max = DataAnalysisBox(1).VerScrollBar.Max = 1000;
  TRecordedViews views;
  UpdateZoomAndScroll(0, 0, 7.5f, 8, false, views.Prepare());
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 3);
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Max, 30);
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Position, 15);
  EXPECT_EQ(DataAnalysisBox(1).VerScrollBar.Position, 4);
}

// Lays out box 1 for a real profile in the order the calls build on one another: file name, window
// sizes, box sizes, plot range, image.
class RectangleZoomTest : public PlotScaleZoomTest {
protected:
  void SetUp() override {
    PlotScaleZoomTest::SetUp();
    layouttest::TSmallProfile shape;
    shape.Traces = 101;
    shape.Samples = 200;
    Header.DataFileNames[1] = layouttest::WriteSmallProfile(dir.str(), "ZOOM.00T", shape);
    DataAnalysisState.WindowHeight = 600;
    DataAnalysisState.WindowWidth = 800;
    DataAnalysisState.LastPlotAreaHeight = 500;
    DataAnalysisState.LastPlotAreaWidth = 780;
    GenerateBoxSizes(true);
    // The parity is known only after a layout, so an odd width is widened by one pixel and the
    // boxes are laid out again.
    if (DataWidth() % 2 != 0) { // an even data width halves exactly
      ++DataAnalysisState.LastPlotAreaWidth;
      GenerateBoxSizes(true);
    }
    std::string name = Header.DataFileNames[1];
    SetFullPlotRangeOfWindow(1, name);
    TDataAnalysisBox& box = DataAnalysisBox(1);
    PrepareProfileImage(*box.Image, *DataAnalysisState.BoxBitmaps[1], &box.HorScrollBar, name, 1, false,
                        &box.VerScrollBar);
  }
  // Arms the zoom and drags from (x1, y1); the release follows.
  void Press(int x1, int y1) {
    // Arming comes first, then the press is written straight into the state because no mouse event
    // arrives here. Start and current position are equal, as at the moment of a press, and
    // RangeDragActive makes the later release count as the end of a drag.
    ManualZoom1Click();
    DataAnalysisState.MouseDownX = DataAnalysisState.MouseMoveX = x1;
    DataAnalysisState.MouseDownY = DataAnalysisState.MouseMoveY = y1;
    DataAnalysisState.RangeDragActive = true;
  }
  int DataWidth() const {
    return DataAnalysisBox(1).Image->Width() - DisplayWindows.AxisMarginLeft - DisplayWindows.AxisMarginRight;
  }
  testsupport::TempDir dir;
};

TEST_F(RectangleZoomTest, HalfTheDataWidthDoublesZoomX) {
  PlotSettings.ZoomX = 1.5f;
  const int left = DisplayWindows.AxisMarginLeft + 20;
  const int top = DisplayWindows.AxisMarginTop + 10;
  ASSERT_EQ(DataWidth() % 2, 0);
  // The rectangle is half the data width, so the factor is 2 and the zoom goes from 1.5 to 3.
  // Dragging backwards also checks that the direction does not matter.
  Press(left + DataWidth() / 2, top + 100); // from lower right to upper left
  EXPECT_TRUE(PlotScaleZoom.ManualZoomActive);
  EXPECT_EQ(DataAnalysisState.Controls.WorkingInfo, "Choose zoom range in primary line");
  // Arming keeps a copy of the zoom in force at that moment.
  EXPECT_FLOAT_EQ(PlotScaleZoom.ManualZoomX, 1.5f);
  ASSERT_TRUE(ZoomRectangleMouseUp(left, top));
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 3);
  EXPECT_FALSE(PlotScaleZoom.ManualZoomActive);
  EXPECT_FALSE(PlotScaleZoom.SpeedButton9);
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  EXPECT_TRUE(DataAnalysisState.Controls.WorkingInfo.empty());
  EXPECT_EQ(DataAnalysisState.MouseMoveX, 0);
  // The section starts near the corner of the rectangle (20 pixels into it).
  const double corner = 20 * static_cast<double>(DisplayWindows.WindowXPerPixel[1]);
  // The offset moves in scroll steps, so it is compared to within one step.
  EXPECT_NEAR(DisplayWindows.WindowHorScrollOffset[1], corner, DisplayWindows.WindowHorScrollStep[1]);
}

TEST_F(RectangleZoomTest, ARectangleWithoutSizeOnlyEndsTheArmedZoom) {
  const int x = DisplayWindows.AxisMarginLeft + 30;
  const int y = DisplayWindows.AxisMarginTop + 30;
  Press(x, y);
  // 50 pixels wide but 0 high: no factor can be formed from a zero side, so neither zoom changes.
  // The release still returns true because it ended a running drag.
  ASSERT_TRUE(ZoomRectangleMouseUp(x + 50, y));
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 1);
  EXPECT_FALSE(PlotScaleZoom.ManualZoomActive);
  EXPECT_FALSE(ZoomRectangleMouseUp(x + 50, y + 50)); // no drag running any more
}

TEST_F(PlotScaleZoomTest, ManualZoomIsRefusedInPixelsPerTraceMode) {
  PlotSettings.PixelsPerTraceMode = true;
  // The button starts pressed, so the test shows that a refusal releases it again.
  PlotScaleZoom.SpeedButton9 = true;
  ManualZoom1Click();
  EXPECT_FALSE(PlotScaleZoom.ManualZoomActive);
  EXPECT_FALSE(PlotScaleZoom.SpeedButton9);
  // The size is asserted first, as the next lines index the list.
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Text, "manual zooming not allowed for pointmode PixelsPerTrace");
  EXPECT_EQ(platform::Dialogs::Shown()[0].Type, platform::TMsgDlgType::Warning);
  SmoothZoom1Click();
  EXPECT_FALSE(DataAnalysisState.Controls.TrackBar1Visible);
}

// The position p stands for the factor 1 + p / 50: 0 gives 1, 1 gives 1.02 and 100 gives 3. It is
// applied to the zoom saved when the bar was shown, so 2 and 1.5 become 6 and 4.5.
TEST_F(PlotScaleZoomTest, TrackBarScalesTheSavedFactorsWithoutRedrawing) {
  PlotSettings.ZoomX = 2;
  PlotSettings.ZoomY = 1.5f;
  SmoothZoom1Click();
  EXPECT_TRUE(DataAnalysisState.Controls.TrackBar1Visible);
  EXPECT_TRUE(DataAnalysisState.Controls.TrackBar1Enabled);
  TrackBar1Change(100); // no plot cached yet: nothing happens
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 2);
  DataAnalysisState.CachedPlotValid = true;
  int repaints = 0;
  DataAnalysisBox(2).Image->OnRepaint = [&] { ++repaints; };
  TrackBar1Change(100);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 6);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 4.5f);
  EXPECT_EQ(repaints, 1);
  // Position 0 returns to 2, which shows that the saved zoom is scaled and not the current 6.
  TrackBar1Change(0);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 2);
  EXPECT_FLOAT_EQ(TrackBarZoomFactor(1), 1.02f);
  ManualZoom1Click(); // arming the rectangle zoom hides the track bar
  EXPECT_FALSE(DataAnalysisState.Controls.TrackBar1Visible);
}

TEST_F(PlotScaleZoomTest, PaletteBoxListsThePalettesAndShowsTheActiveOne) {
  ResetStandardPalettes(false);
  Palettes.ColorPaletteIndex = 2;
  ActualizePredefinedPalettes();
  ASSERT_EQ(PlotScaleZoom.PredefinedPalettesItems.size(), 6u);
  // The list counts from 0 and the palettes from 1, so palette 2 is entry 1.
  EXPECT_EQ(PlotScaleZoom.PredefinedPalettesItems[1], Palettes.ColorPalettes[2].Name);
  EXPECT_EQ(PlotScaleZoom.PredefinedPalettesText, Palettes.ColorPalettes[2].Name);
  EXPECT_EQ(PlotOptionsGlobals.Kor3DPaletteIndex, 2);

  // Marks the text and empties the list: an index beyond the listed palettes must refill the list
  // yet leave the text and the 3D index as they were.
  PlotScaleZoom.PredefinedPalettesText = "kept";
  PlotScaleZoom.PredefinedPalettesItems.clear();
  Palettes.ColorPaletteIndex = 60;
  ActualizePredefinedPalettes();
  EXPECT_EQ(PlotScaleZoom.PredefinedPalettesItems.size(), 6u);
  EXPECT_EQ(PlotScaleZoom.PredefinedPalettesText, "kept");
  EXPECT_EQ(PlotOptionsGlobals.Kor3DPaletteIndex, 2);
}

TEST_F(PlotScaleZoomTest, PlotScaleFieldAndSplitButtonsFollowTheMode) {
  Header.PlotMode = "Pointmode";
  Header.PlotScale = 2.5f;
  ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender::None);
  EXPECT_EQ(PlotScaleZoom.PlotscaleEdit, "2.5");
  EXPECT_FALSE(PlotScaleZoom.SpeedButton21);
  EXPECT_FALSE(PlotScaleZoom.FourSplit1Visible);
  EXPECT_TRUE(PlotScaleZoom.OverlaySplitVisible);
  EXPECT_TRUE(PlotScaleZoom.NoSplitVisible);
  EXPECT_EQ(PlotScaleZoom.PressedSplitButton, TSplitCommand::NoSplit);

  Header.PlotMode = "Wigglemode";
  PlotSettings.TraceNormalize = true;
  // In this mode with trace normalizing on, the field shows this value and not the 2.5 still held
  // in PlotScale.
  Header.WiggleScaleNorm = 4;
  DisplayWindows.DisplayedLineCount = 4;
  // Set on purpose with four lines: the four-way split button is still the pressed one.
  DisplayWindows.OverlaySplit = true;
  ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender::None);
  EXPECT_EQ(PlotScaleZoom.PlotscaleEdit, "4");
  EXPECT_TRUE(PlotScaleZoom.SpeedButton21);
  EXPECT_TRUE(PlotScaleZoom.FourSplit2Visible);
  EXPECT_FALSE(PlotScaleZoom.NoSplitVisible);
  EXPECT_EQ(PlotScaleZoom.PressedSplitButton, TSplitCommand::FourSplit1);

  DisplayWindows.DisplayedLineCount = 2;
  // OverlaySplit is still true from the step before, so this also shows that the horizontal split
  // wins over it with two lines.
  DisplayWindows.HorizontalSplit = true;
  Settings.CompactLayout = true;
  ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender::None);
  EXPECT_FALSE(PlotScaleZoom.OverlaySplitVisible);
  EXPECT_FALSE(PlotScaleZoom.NoSplitVisible);
  EXPECT_EQ(PlotScaleZoom.PressedSplitButton, TSplitCommand::Horizontal);
}

TEST_F(PlotScaleZoomTest, LayerShowColourEntryShowsTheChosenCode) {
  LayerCodeTable.LayerShowColors[6] = 0x00123456;
  LayerCodeTable.LayerShowThickness[6] = 1;
  LayerCodeTable.LayerShowDash[6] = 0;
  // Codes count from 1 and the arrays from 0, so code 7 shows entry 6. Thickness 1 and dash 0
  // become a set and a cleared check box.
  PlotScaleZoom.LayerShowColorEdit = 7;
  ShowLayerShowColorEntry();
  EXPECT_EQ(PlotScaleZoom.LayerShowColorA, 0x00123456u);
  EXPECT_TRUE(PlotScaleZoom.LayerShowThickA);
  EXPECT_FALSE(PlotScaleZoom.LayerShowDashA);
}

} // namespace
