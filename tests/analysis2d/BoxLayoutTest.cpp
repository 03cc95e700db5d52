/*
 * Checks how the 2D window places its up to four boxes and how their scroll bars move them. The
 * first tests pass a TBoxLayoutInput to ComputeBoxLayout and compare rectangles with hand-computed
 * pixels. The next group sets window globals, calls split commands, GenerateBoxSizes or
 * FormResize, and reads the result back from those globals. The scroll tests call PlanBoxScroll,
 * which moves bars and offsets and returns what has to be redrawn; the last one goes through the
 * window's own handlers. Much of this state is global, so the fixture resets it before each test.
 */
#include "analysis2d/BoxLayout.h"

#include "LayoutTestProfiles.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

// A 600 x 800 plot area below a 45-pixel tool panel, info labels on.
TBoxLayoutInput Area(int lines) {
  // Only four fields are set; the panel height and the label setting are the struct's defaults,
  // and the expected tops below depend on them.
  TBoxLayoutInput in;
  in.PlotAreaHeight = 600;
  in.PlotAreaWidth = 800;
  in.LineCount = lines;
  in.AxisColorBarWidth = 88;
  return in;
}

// Visible is left at its default here and in Placed, so a comparison of the two concerns the
// rectangle alone.
TControlBounds Bounds(int left, int top, int width, int height) { return {left, top, width, height}; }

// Copies the rectangle without Visible; a box can then be compared with plain numbers whether it
// is shown, hidden or neither.
TControlBounds Placed(const TControlBounds& b) { return {b.Left, b.Top, b.Width, b.Height}; }

class BoxLayoutTest : public ::testing::Test {
protected:
  void SetUp() override { layouttest::ResetLayoutGlobals(); }
};

// Two lines are loaded but ShowSecondLine is off, so box 1 gets everything. Each box gives 17
// pixels to its scroll bars: 800 - 17 = 783 wide, 600 - 17 = 583 high. The bars follow directly at
// 65 + 583 = 648 and 1 + 783 = 784.
TEST_F(BoxLayoutTest, OneLineFillsThePlotAreaAndBoxTwoHasNoSize) {
  const TBoxLayout l = ComputeBoxLayout(Area(2));
  // Top of box 1: tool panel 45 + info label 20.
  EXPECT_EQ(Placed(l.Images[0]), Bounds(1, 65, 783, 583));
  EXPECT_EQ(Placed(l.Images[1]), Bounds(0, 0, 0, 0));
  EXPECT_TRUE(l.ResetWindow2PlotRange);
  EXPECT_EQ(Placed(l.HorScrollBars[0]), Bounds(1, 648, 783, 17));
  EXPECT_EQ(Placed(l.VerScrollBars[0]), Bounds(784, 65, 17, 583));
  EXPECT_EQ(Placed(l.InfoLabels[0]), Bounds(1, 45, 783, 20));
  EXPECT_EQ(l.HorScrollBars[1].Visible, TVisibility::Hide);
  EXPECT_EQ(l.InfoLabels[2].Visible, TVisibility::Hide);
  EXPECT_EQ(Placed(l.WorkImages[0]), Placed(l.Images[0]));
  EXPECT_EQ(l.ImageBoxBottomSpace, 20);
  EXPECT_EQ(l.WorkingInfoPanel.Visible, TVisibility::Show);
}

TEST_F(BoxLayoutTest, ModePanelsAndDockedTwoColumnDataPushTheBoxesDown) {
  TBoxLayoutInput in = Area(2);
  in.ModePanelsHeight = 30;
  in.TwoColumnDataDocked = true;
  in.TwoColumnDataHeight = 50;
  const TBoxLayout l = ComputeBoxLayout(in);
  // From the top: tool panel 45, mode panels 30, data image 50, info label 20, then the box at
  // 145. The data image therefore starts at 75.
  EXPECT_EQ(l.Images[0].Top, 45 + 20 + 30 + 50);
  // The data image sits directly above box 1's info label.
  EXPECT_EQ(Placed(l.TwoColumnData), Bounds(1, l.InfoLabels[0].Top - 50, 783, 50));
}

TEST_F(BoxLayoutTest, SecondLineWithoutSplitLiesExactlyOnBoxOne) {
  TBoxLayoutInput in = Area(2);
  in.ShowSecondLine = true;
  const TBoxLayout l = ComputeBoxLayout(in);
  // Without a split both boxes share one rectangle, and box 2 needs no vertical bar of its own.
  EXPECT_EQ(Placed(l.Images[1]), Placed(l.Images[0]));
  EXPECT_FALSE(l.ResetWindow2PlotRange);
  EXPECT_EQ(l.VerScrollBars[1].Visible, TVisibility::Hide);
}

TEST_F(BoxLayoutTest, TheTwoGridOrdersSwapBoxesTwoAndThree) {
  TBoxLayoutInput in = Area(4);
  in.ShowSecondLine = true;
  // Box height (600 - 20) div 2 - 17, width 800 div 2 - 17; the right
  // column starts at 1 + 383 + 17, the lower row at 65 + 273 + 20 + 17.
  in.OverlaySplit = true; // FourSplit1: 1 3 / 2 4
  // With four lines OverlaySplit no longer means an overlay; it selects the grid order. Boxes 1
  // and 4 keep their corners in both orders, only 2 and 3 change places.
  TBoxLayout l = ComputeBoxLayout(in);
  EXPECT_EQ(Placed(l.Images[0]), Bounds(1, 65, 383, 273));
  EXPECT_EQ(Placed(l.Images[2]), Bounds(401, 65, 383, 273));
  EXPECT_EQ(Placed(l.Images[1]), Bounds(1, 375, 383, 273));
  EXPECT_EQ(Placed(l.Images[3]), Bounds(401, 375, 383, 273));
  in.OverlaySplit = false; // FourSplit2: 1 2 / 3 4
  l = ComputeBoxLayout(in);
  EXPECT_EQ(Placed(l.Images[1]), Bounds(401, 65, 383, 273));
  EXPECT_EQ(Placed(l.Images[2]), Bounds(1, 375, 383, 273));
  EXPECT_EQ(l.HorScrollBars[3].Visible, TVisibility::Show);
  EXPECT_FALSE(l.SecondToPrimaryEnabled);
}

TEST_F(BoxLayoutTest, StackedAndSideBySideBoxes) {
  TBoxLayoutInput in = Area(3);
  in.ShowSecondLine = true;
  in.VerticalSplit = true;
  // Height (600 - 2 x 20) div 3 - 17 = 169, one box every 169 + 20 + 17.
  TBoxLayout l = ComputeBoxLayout(in);
  // The division drops its remainder: 560 div 3 is 186, less 17 gives 169. The step is 206, so the
  // tops are 65, 271 and 477.
  EXPECT_EQ(Placed(l.Images[0]), Bounds(1, 65, 783, 169));
  EXPECT_EQ(Placed(l.Images[1]), Bounds(1, 271, 783, 169));
  EXPECT_EQ(Placed(l.Images[2]), Bounds(1, 477, 783, 169));
  EXPECT_EQ(Placed(l.InfoLabels[2]), Bounds(1, 457, 783, 20));
  EXPECT_EQ(l.HorScrollBars[2].Visible, TVisibility::Show);
  EXPECT_EQ(l.HorScrollBars[3].Visible, TVisibility::Hide);

  in = Area(2);
  in.ShowSecondLine = true;
  in.HorizontalSplit = true;
  in.ShowColorBars = true; // one bar beside the boxes takes its width
  l = ComputeBoxLayout(in);
  // The common bar's 88 pixels come off before the halving: (800 - 88) div 2 - 17 = 339, and box 2
  // starts at 1 + 339 + 17 = 357.
  EXPECT_EQ(Placed(l.Images[0]), Bounds(1, 65, 339, 583));
  EXPECT_EQ(Placed(l.Images[1]), Bounds(357, 65, 339, 583));
  EXPECT_EQ(l.HorScrollBars[1].Visible, TVisibility::Show);
  EXPECT_EQ(l.ColorBars[0].Left, 1 + 800 - 88 + 2);
  EXPECT_EQ(l.ColorBars[0].Height, 500);
  // Both boxes share one scale here, so a second bar would have nothing of its own to show.
  EXPECT_EQ(l.ColorBars[1].Visible, TVisibility::Hide);
}

TEST_F(BoxLayoutTest, OwnScalesSideBySidePutTheColourBarsBelowTheBoxes) {
  TBoxLayoutInput in = Area(2);
  in.ShowSecondLine = true;
  in.HorizontalSplit = true;
  in.ShowColorBars = true;
  in.PlotOptionsFromEachFileHeader = true;
  const TBoxLayout l = ComputeBoxLayout(in);
  // With bars below, no width is lost beside the boxes, so each bar is 383 wide again, as 800 div
  // 2 - 17. ColorBarWidth now acts as the bars' height, and they start under the horizontal scroll
  // bar at 65 + 583 + 17 = 665.
  ASSERT_TRUE(l.BarsBelow);
  // (88 - 40) x 3 div 8 + 40: three digit widths and the bar's margin.
  EXPECT_EQ(l.ColorBarWidth, 58);
  EXPECT_EQ(l.ImageBoxBottomSpace, 58);
  EXPECT_EQ(l.WorkingInfoPanel.Visible, TVisibility::Hide);
  EXPECT_EQ(Placed(l.ColorBars[0]), Bounds(0, 665, 383, 58));
  EXPECT_EQ(Placed(l.ColorBars[1]), Bounds(400, 665, 383, 58));
}

TEST_F(BoxLayoutTest, StackedBoxesWithOwnScalesGetABarEach) {
  TBoxLayoutInput in = Area(2);
  in.ShowSecondLine = true;
  in.VerticalSplit = true;
  in.ShowColorBars = true;
  in.PlotOptionsFromEachFileHeader = true;
  const TBoxLayout l = ComputeBoxLayout(in);
  ASSERT_TRUE(l.PerBoxBars);
  // Box height (600 - 20) div 2 - 17 = 273; centred on box 1, the next
  // one H div 2 lower.
  EXPECT_EQ(Placed(l.ColorBars[0]), Bounds(1 + 800 - 88 + 2, 600 / 4 + 65 - 273 / 2, 88, 273));
  EXPECT_EQ(l.ColorBars[1].Top, l.ColorBars[0].Top + 300);
  EXPECT_EQ(l.ColorBars[1].Visible, TVisibility::Show);
}

TEST_F(BoxLayoutTest, SplitCommandsSetTheArrangement) {
  struct TCase {
    TSplitCommand Command;
    bool Vertical, Horizontal, Overlay;
  };
  // Two pairs of commands set the same flags: Overlay and FourSplit1, NoSplit and FourSplit2. The
  // number of lines decides between overlay and grid, as the layout tests above show.
  const TCase cases[] = {
      {TSplitCommand::Vertical, true, false, false},    {TSplitCommand::Horizontal, false, true, false},
      {TSplitCommand::Overlay, false, false, true},     {TSplitCommand::NoSplit, false, false, false},
      {TSplitCommand::FourSplit2, false, false, false}, {TSplitCommand::FourSplit1, false, false, true}};
  for (const TCase& c : cases) {
    // Each flag starts as the opposite of what is expected, so a command that leaves one unwritten
    // fails.
    DisplayWindows.VerticalSplit = !c.Vertical;
    DisplayWindows.HorizontalSplit = !c.Horizontal;
    DisplayWindows.OverlaySplit = !c.Overlay;
    bool uncheck = false;
    ApplySplitCommand(c.Command, uncheck);
    EXPECT_EQ(DisplayWindows.VerticalSplit, c.Vertical);
    EXPECT_EQ(DisplayWindows.HorizontalSplit, c.Horizontal);
    EXPECT_EQ(DisplayWindows.OverlaySplit, c.Overlay);
  }
  bool uncheck = false;
  PlotSettings.ShowSecondLine = true;
  DisplayWindows.DisplayedLineCount = 3;
  ApplySplitCommand(TSplitCommand::NoSplit, uncheck);
  EXPECT_TRUE(PlotSettings.ShowSecondLine); // more than two lines stay
  DisplayWindows.DisplayedLineCount = 2;
  ApplySplitCommand(TSplitCommand::NoSplit, uncheck);
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  // The point mode makes the four-box command ask for its button to be unchecked. The wiggle call
  // after it starts with uncheck still true, which shows that the command also writes false.
  Header.PlotMode = "Pointmode";
  ApplySplitCommand(TSplitCommand::FourSplit2, uncheck);
  EXPECT_TRUE(uncheck);
  Header.PlotMode = "Wigglemode";
  ApplySplitCommand(TSplitCommand::FourSplit2, uncheck);
  EXPECT_FALSE(uncheck);
}

TEST_F(BoxLayoutTest, SplitCommandLaysTheBoxesOutAgain) {
  DataAnalysisState.WindowHeight = 700;
  DataAnalysisState.WindowWidth = 900;
  DataAnalysisState.LastPlotAreaHeight = 600;
  DataAnalysisState.LastPlotAreaWidth = 800;
  DataAnalysisState.ToolPanelsHeight = 60;
  PlotSettings.ShowSecondLine = true;
  // The reset replot of the split command relays the boxes out; here the
  // boxes are laid out directly as it does.
  VerticalSplitClick();
  GenerateBoxSizes(true);
  EXPECT_TRUE(DisplayWindows.VerticalSplit);
  EXPECT_EQ(DataAnalysisBox(2).Left, DataAnalysisBox(1).Left);
  // Strictly greater, because box 1's horizontal scroll bar and box 2's info label lie between the
  // two images.
  EXPECT_GT(DataAnalysisBox(2).Top, DataAnalysisBox(1).Top + DataAnalysisBox(1).Image->Height());
}

TEST_F(BoxLayoutTest, ResizeLaysOutOnlyOnARealSizeChange) {
  // A relayout makes the box bitmaps anew (the new one exists before the
  // old one goes, so its address differs).
  int relayouts = 0;
  // Counts a relayout by comparing the address of box 1's bitmap before and after FormResize.
  auto resize = [&](TResizeSender sender) {
    const TBitmap* before = DataAnalysisState.BoxBitmaps[1].get();
    FormResize(sender);
    relayouts += DataAnalysisState.BoxBitmaps[1].get() != before ? 1 : 0;
  };
  DataAnalysisState.WindowHeight = 700;
  DataAnalysisState.WindowWidth = 900;
  DataAnalysisState.ToolPanelsHeight = 60;
  resize(TResizeSender::Window);
  ASSERT_EQ(relayouts, 1);
  // The last 20 is the bottom space under the boxes; the result, 600, is the plot height from
  // which the image then loses 17 for its scroll bar.
  EXPECT_EQ(DataAnalysisState.LastPlotAreaHeight, 700 - 60 - 20 - 20);
  EXPECT_EQ(DataAnalysisState.LastPlotAreaWidth, 900 - 1 - 10);
  const TBitmap* bitmap = DataAnalysisState.BoxBitmaps[1].get();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), DataAnalysisBox(1).Image->Width());
  EXPECT_EQ(DataAnalysisBox(1).Image->Height(), 600 - 17);

  resize(TResizeSender::Window); // same size: nothing happens
  EXPECT_EQ(relayouts, 1);
  EXPECT_EQ(DataAnalysisState.BoxBitmaps[1].get(), bitmap);

  resize(TResizeSender::ShowColorBarsItem); // the colour-bar switch forces it
  EXPECT_EQ(relayouts, 2);

  DataAnalysisState.WindowWidth = 1000;
  resize(TResizeSender::Window);
  EXPECT_EQ(relayouts, 3);
  EXPECT_EQ(DataAnalysisBox(1).Image->Width(), 1000 - 11 - 17);

  // The width does change to 950 here, but an inactive window is not laid out, so the count stays
  // at 3.
  BoxLayoutServices.WindowActive = [] { return false; };
  DataAnalysisState.WindowWidth = 950;
  resize(TResizeSender::Window);
  EXPECT_EQ(relayouts, 3);
}

// Whether the bars lie below is a result of the layout, yet their height reduces the plot area the
// layout starts from. The first pass finds the new bottom space, the second uses it.
TEST_F(BoxLayoutTest, BarsBelowTheBoxesMakeTheLayoutRunASecondTime) {
  DataAnalysisState.WindowHeight = 700;
  DataAnalysisState.WindowWidth = 900;
  DataAnalysisState.ToolPanelsHeight = 60;
  DisplayWindows.HorizontalSplit = true;
  PlotSettings.ShowSecondLine = true;
  Settings.DataAnalysis.ShowColorBars = true;
  PlotOptionsGlobals.PlotOptionsFromEachFileHeader = true;
  FormResize(TResizeSender::Window);
  // Must differ from the normal 20, or the height checks below would also hold after a single
  // pass.
  ASSERT_NE(BoxLayout.ImageBoxBottomSpace, 20);
  EXPECT_EQ(BoxLayout.ImageBoxBottomSpace, WindowRoutines.ColorBarWidth);
  EXPECT_FALSE(BoxLayout.WorkingInfoPanelVisible);
  // The plot area shrank by the bars' height, and the boxes with it.
  EXPECT_EQ(DataAnalysisState.LastPlotAreaHeight, 700 - 60 - 20 - BoxLayout.ImageBoxBottomSpace);
  EXPECT_EQ(DataAnalysisBox(1).Image->Height(), DataAnalysisState.LastPlotAreaHeight - 17);
  EXPECT_TRUE(DataAnalysisBox(2).ColorBarVisible);
  // The 17 leaves room for the horizontal scroll bar between the image and its colour bar.
  EXPECT_EQ(DataAnalysisBox(1).ColorBarTop, DataAnalysisBox(1).Top + DataAnalysisBox(1).Image->Height() + 17);
}

// --- scrolling ---

class BoxScrollTest : public BoxLayoutTest {
protected:
  void SetUp() override {
    BoxLayoutTest::SetUp();
    // Boxes count from 1, so entry 0 stays unused. The steps differ per box, 0.5 k across and 2 k
    // down, so an offset computed with another box's step shows up in the numbers.
    for (int k = 1; k <= 4; ++k) {
      hor[k].Max = ver[k].Max = 100;
      bars.Hor[static_cast<std::size_t>(k)] = &hor[k];
      bars.Ver[static_cast<std::size_t>(k)] = &ver[k];
      DisplayWindows.WindowHorScrollStep[static_cast<std::size_t>(k)] = 0.5 * k;
      DisplayWindows.WindowVerScrollStep[static_cast<std::size_t>(k)] = 2.0 * k;
    }
    // Box 1 shows distances 10 to 30; the position label is computed from this view.
    DisplayWindows.PlotXMin[1] = 10;
    DisplayWindows.WindowDistanceStart[1] = 10;
    DisplayWindows.WindowDistanceEnd[1] = 30;
  }
  TScrollAction Scroll(bool horizontal, int box, int position, TScrollCode code = TScrollCode::LineDown) {
    return PlanBoxScroll(horizontal, box, code, position, bars, context);
  }
  // Packs the redraw flags into one number, bit k for box k: boxes 1 and 3 give 2 + 8 = 10.
  static int Redrawn(const TScrollAction& a) {
    int mask = 0;
    for (int k = 1; k <= 4; ++k)
      if (a.Redraw[static_cast<std::size_t>(k)]) mask |= 1 << k;
    return mask;
  }
  TScrollBar hor[5], ver[5];
  TBoxScrollBars bars;
  TScrollContext context;
};

TEST_F(BoxScrollTest, DraggingTheThumbOnlyUpdatesThePositionLabel) {
  const TScrollAction a = Scroll(true, 1, 40, TScrollCode::Track);
  EXPECT_TRUE(a.ScrollPositionLabelChanged);
  // Centre of the view: 10 + 40 x 0.5 + (30 - 10) / 2.
  EXPECT_EQ(a.ScrollPositionLabel, "     act scroll position: 40");
  EXPECT_EQ(Redrawn(a), 0);
  EXPECT_FALSE(a.CompleteReplot);
  // While the thumb is dragged neither the offset nor the bar's stored position moves, so the
  // later drop still counts as a change.
  EXPECT_EQ(DisplayWindows.WindowHorScrollOffset[1], 0);
  EXPECT_EQ(hor[1].Position, 0);
}

TEST_F(BoxScrollTest, AHorizontalStepRedrawsOnlyWhenTheOffsetChanged) {
  TScrollAction a = Scroll(true, 1, 10);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[1], 5);
  EXPECT_EQ(Redrawn(a), 1 << 1);
  EXPECT_TRUE(a.DrawPicks);
  a = Scroll(true, 1, 10); // already there
  EXPECT_EQ(Redrawn(a), 0);
  EXPECT_FALSE(a.CompleteReplot);

  // With this switch a changed offset asks for one complete replot in place of the single box's
  // redraw, never both.
  context.CompletePlotScroll = true;
  a = Scroll(true, 2, 4);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[2], 4);
  EXPECT_TRUE(a.CompleteReplot);
  EXPECT_EQ(Redrawn(a), 0);
}

TEST_F(BoxScrollTest, VerticalBarsOfTheOtherBoxesReplotOnEveryStep) {
  TScrollAction a = Scroll(false, 1, 3);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowVerScrollOffset[1], 6);
  EXPECT_TRUE(a.CompleteReplot);
  a = Scroll(false, 1, 3);
  EXPECT_FALSE(a.CompleteReplot);
  // Each box is scrolled twice to the same position: unlike box 1, these ask for a replot even
  // when the offset stays the same.
  for (int box = 2; box <= 4; ++box) {
    EXPECT_TRUE(Scroll(false, box, 3).CompleteReplot);
    EXPECT_TRUE(Scroll(false, box, 3).CompleteReplot);
  }
}

TEST_F(BoxScrollTest, CoupledBoxesFollowBoxOne) {
  PlotSettings.ShowSecondLine = true;
  DisplayWindows.DisplayedLineCount = 3;
  // The position is copied, not the offset: 10 becomes 10 x 1.0 in box 2 and 10 x 1.5 = 15 in box
  // 3. Box 4 stays put because only three lines are displayed.
  TScrollAction a = Scroll(true, 1, 10); // no split: always coupled
  EXPECT_EQ(hor[2].Position, 10);
  EXPECT_EQ(hor[3].Position, 10);
  EXPECT_EQ(hor[4].Position, 0);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[2], 10);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[3], 15);
  EXPECT_EQ(Redrawn(a), (1 << 1) | (1 << 2) | (1 << 3));

  a = Scroll(false, 1, 5);
  EXPECT_EQ(ver[2].Position, 5);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowVerScrollOffset[3], 30);

  DisplayWindows.VerticalSplit = true; // stacked without "synchronize scrolling"
  a = Scroll(true, 1, 20);
  // Box 2 keeps the 10 from the coupled step, since a split separates the boxes until
  // synchronizing is switched on.
  EXPECT_EQ(hor[2].Position, 10);
  EXPECT_EQ(Redrawn(a), 1 << 1);
  Settings.SynchronizeScrolling = 1;
  Scroll(true, 1, 30);
  EXPECT_EQ(hor[2].Position, 30);
}

TEST_F(BoxScrollTest, RotatedBarsSwapDistanceAndTime) {
  PlotSettings.Rotate90Degree = true;
  // The horizontal bar now drives time with the vertical step, 4 x 2 = 8. What gets redrawn
  // follows the axis, not the bar: time replots everything, distance redraws one box and alone
  // concerns the position label.
  TScrollAction a = Scroll(true, 1, 4);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowVerScrollOffset[1], 8);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[1], 0);
  EXPECT_TRUE(a.CompleteReplot);
  EXPECT_FALSE(a.ScrollPositionLabelChanged);
  a = Scroll(false, 1, 4);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[1], 2);
  EXPECT_EQ(Redrawn(a), 1 << 1);
  EXPECT_TRUE(Scroll(false, 3, 4).CompleteReplot);
}

TEST_F(BoxScrollTest, TheWindowsBarsScrollTheirBoxes) {
  // The handlers work on the window's own bars, not on the fixture's hor and ver, so the range is
  // set here.
  DataAnalysisBox(1).HorScrollBar.Max = 100;
  HorScrollBar1Scroll(TScrollCode::Track, 40);
  EXPECT_EQ(BoxLayout.ActScrollPosition, "     act scroll position: 40");
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Position, 0);
  // Releasing the thumb commits what the drag only announced: position 40, offset 40 x 0.5 = 20.
  HorScrollBar1Scroll(TScrollCode::Position, 40);
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Position, 40);
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowHorScrollOffset[1], 20);
  EXPECT_FALSE(DataAnalysisState.ScrollInProgress);
  DataAnalysisBox(3).VerScrollBar.Max = 100;
  VerScrollBar3Scroll(TScrollCode::LineDown, 2);
  // Box 3's vertical step is 2 x 3 = 6, so position 2 gives 12.
  EXPECT_DOUBLE_EQ(DisplayWindows.WindowVerScrollOffset[3], 12);
}

} // namespace
