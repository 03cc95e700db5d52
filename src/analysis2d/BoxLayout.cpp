/*
 * Arranges the up to four data boxes of the 2D window and turns split commands, resizes and scroll
 * bar moves into new bounds, offsets and redraws. ComputeBoxLayout and PlanBoxScroll decide what
 * has to happen, while LayOut, ApplyBoxLayout and RunScroll carry it out on DataAnalysisState,
 * BoxLayout and DisplayWindows. A resize runs from FormResize through GenerateBoxSizes to LayOut,
 * which may compute the layout twice because the layout itself can change the height it was given.
 * The next resize is measured with the label and bottom heights the last layout stored in
 * BoxLayout. Boxes count from 1 in the window state but from 0 in the arrays of TBoxLayout.
 */
#include "analysis2d/BoxLayout.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotDrawing.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/WindowRoutines.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/FloatText.h"

#include <algorithm>

namespace {

// Width and height of every box and the places the arrangements use.
struct TBoxGrid {
  // Width of the image alone; the vertical scroll bar stands to its right and is not included.
  std::int32_t Width = 0;
  // Height of the image alone, without the info label above it and the horizontal scroll bar below
  // it.
  std::int32_t Height = 0;
  std::int32_t Top = 0; // T0, top of box 1
};

// Width of a full-width box: the plot area minus the vertical bar, the
// colour bar beside the boxes and a docked wiggle window.
std::int32_t FullBoxWidth(const TBoxLayoutInput& in, const TBoxLayout& out) {
  std::int32_t w = in.PlotAreaWidth - in.VerScrollBarWidth;
  // Bars that lie below the boxes take height instead of width, so they are not subtracted here.
  if (in.ShowColorBars && !out.BarsBelow) w -= out.ColorBarWidth;
  if (in.WiggleWindowDocked) w -= in.WiggleWindowWidth;
  return w;
}

// Adds up everything stacked above box 1. ComputeBoxLayout must have set FileInfoHeight before,
// because the info label of box 1 sits directly above its image.
std::int32_t TopOfFirstBox(const TBoxLayoutInput& in, const TBoxLayout& out) {
  std::int32_t top = in.Panel1Top + in.Panel1Height + out.FileInfoHeight + in.ModePanelsHeight;
  if (in.TwoColumnDataDocked) top += in.TwoColumnDataHeight;
  return top;
}

// Takes the 1-based box number k. Visibility stays Keep, so placing a box neither shows nor hides
// its image.
void SetBox(TBoxLayout& out, int k, std::int32_t left, std::int32_t top, const TBoxGrid& g) {
  out.Images[k - 1] = {left, top, g.Width, g.Height, TVisibility::Keep};
}

// Stacked boxes.
void LayOutVertical(const TBoxLayoutInput& in, TBoxLayout& out, TBoxGrid& g) {
  const std::int32_t n = std::max<std::int32_t>(in.LineCount, 1);
  // The label height of box 1 is already taken off the plot area, so just the n - 1 labels between
  // the boxes count. With a height of 620, n = 2, labels of 20 and bars of 16 a box gets (620 -
  // 20) / 2 - 16 = 284. Box 2 then starts 284 + 20 + 16 = 320 lower and ends with its bar at 620.
  g.Height = (in.PlotAreaHeight - (n - 1) * in.InfoLabelHeight) / n - in.HorScrollBarHeight;
  g.Width = FullBoxWidth(in, out);
  // All four boxes get bounds even when fewer lines are displayed; a box beyond n simply falls
  // outside the plot area.
  for (int k = 1; k <= 4; ++k)
    SetBox(out, k, in.ImageBoxLeft, g.Top + (k - 1) * (g.Height + out.FileInfoHeight + in.HorScrollBarHeight),
           g);
}

// Boxes side by side.
void LayOutHorizontal(const TBoxLayoutInput& in, TBoxLayout& out, TBoxGrid& g) {
  const std::int32_t n = std::max<std::int32_t>(in.LineCount, 1);
  g.Height = in.PlotAreaHeight - in.HorScrollBarHeight;
  // The colour bar is one strip for all boxes, so it comes off before the division, while each box
  // loses a whole vertical bar. For 1000 wide, a strip of 60, n = 2 and bars of 16 the width is
  // 940 / 2 - 16 = 454, and the second box with its bar ends at 940, where the strip begins.
  if (in.ShowColorBars && !out.BarsBelow)
    g.Width = (in.PlotAreaWidth - out.ColorBarWidth) / n - in.VerScrollBarWidth;
  else
    g.Width = in.PlotAreaWidth / n - in.VerScrollBarWidth;
  // The docked wiggle window is paid for in equal shares: at 300 wide and three boxes, each gives
  // up 100.
  if (in.WiggleWindowDocked) g.Width -= in.WiggleWindowWidth / n;
  for (int k = 1; k <= 4; ++k)
    SetBox(out, k, in.ImageBoxLeft + (k - 1) * (g.Width + in.VerScrollBarWidth), g.Top, g);
}

// No split, overlay and the two 2 x 2 orders.
void LayOutOverlayOrGrid(const TBoxLayoutInput& in, TBoxLayout& out, TBoxGrid& g) {
  const std::int32_t n = in.LineCount;
  const std::int32_t w = in.PlotAreaWidth;
  // With one or two lines box 1 fills the whole plot area; from three lines on the area is divided
  // into two rows and two columns.
  if (n < 3) {
    g.Height = in.PlotAreaHeight - in.HorScrollBarHeight;
    g.Width = FullBoxWidth(in, out);
  } else {
    g.Height = (in.PlotAreaHeight - in.InfoLabelHeight) / 2 - in.HorScrollBarHeight;
    if (in.ShowColorBars && !out.BarsBelow)
      g.Width = w / 2 - out.ColorBarWidth / 2 - in.FormBorderAllowance / 2 - in.VerScrollBarWidth / 2;
    else
      g.Width = w / 2 - in.VerScrollBarWidth;
    if (in.WiggleWindowDocked) g.Width -= in.WiggleWindowWidth / 2;
  }
  const std::int32_t left = in.ImageBoxLeft;
  const std::int32_t right = left + g.Width + in.VerScrollBarWidth;
  const std::int32_t below = g.Top + g.Height + out.FileInfoHeight + in.HorScrollBarHeight;
  SetBox(out, 1, left, g.Top, g);
  // Without a second line box 2 shrinks to nothing, and the flag tells LayOut to give window 2 its
  // full plot range again.
  if (!in.ShowSecondLine) {
    out.Images[1] = {0, 0, 0, 0, TVisibility::Keep};
    out.ResetWindow2PlotRange = true;
    SetBox(out, 3, left, below, g);
  } else if (in.OverlaySplit) {
    // This order runs down the columns: box 2 under box 1 and, from three lines on, box 3 at the
    // top right. The other branch runs along the rows, with box 2 at the top right and box 3 under
    // box 1. With fewer than three lines that other branch lays box 2 exactly over box 1.
    SetBox(out, 3, n < 3 ? left : right, g.Top, g);
    SetBox(out, 2, left, below, g);
  } else {
    SetBox(out, 2, n < 3 ? left : right, g.Top, g);
    SetBox(out, 3, left, below, g);
  }
  SetBox(out, 4, right, below, g);
}

// Scroll bars and info label beside each image.
void PlaceCompanions(const TBoxLayoutInput& in, TBoxLayout& out) {
  const std::int32_t n = in.LineCount;
  // Everything here is derived from the image bounds, so the images must be placed first.
  for (int k = 0; k < 4; ++k) {
    const TControlBounds& img = out.Images[k];
    out.HorScrollBars[k] = {img.Left, img.Top + img.Height, img.Width, in.HorScrollBarHeight,
                            TVisibility::Keep};
    out.VerScrollBars[k] = {img.Left + img.Width, img.Top, in.VerScrollBarWidth, img.Height,
                            TVisibility::Keep};
    out.InfoLabels[k] = {img.Left, img.Top - out.FileInfoHeight, img.Width, out.FileInfoHeight,
                         TVisibility::Keep};
    out.WorkImages[k] = img;
  }
  out.HorScrollBars[0].Visible = out.VerScrollBars[0].Visible = TVisibility::Show;
  // Bars 3 and 4 start hidden and are shown again below according to the line count; the order of
  // these assignments matters.
  for (int k = 2; k < 4; ++k)
    out.HorScrollBars[k].Visible = out.VerScrollBars[k].Visible = TVisibility::Hide;
  // Two lines on the same place share the bars of box 1, so bar 2 appears only for a real split or
  // for more than two lines.
  const bool split = in.HorizontalSplit || in.VerticalSplit || n > 2;
  out.HorScrollBars[1].Visible = out.VerScrollBars[1].Visible = split ? TVisibility::Show : TVisibility::Hide;
  if (split && n > 2) out.HorScrollBars[2].Visible = out.VerScrollBars[2].Visible = TVisibility::Show;
  if (split && n > 3) out.HorScrollBars[3].Visible = out.VerScrollBars[3].Visible = TVisibility::Show;
  out.InfoLabels[1].Visible = in.Image2Visible ? TVisibility::Show : TVisibility::Hide;
  // For more than two lines labels 3 and 4 stay at Keep: this layout hides them but does not show
  // them again.
  if (n <= 2) out.InfoLabels[2].Visible = out.InfoLabels[3].Visible = TVisibility::Hide;
}

// Chooses between three arrangements: one bar beside the boxes, one bar per stacked box, or one
// lying bar below each box. It reads the bounds of horizontal scroll bar 1, so PlaceCompanions has
// to run before it.
void PlaceColorBars(const TBoxLayoutInput& in, TBoxLayout& out, const TBoxGrid& g) {
  for (int k = 1; k < 4; ++k)
    out.ColorBars[k].Visible = TVisibility::Hide;
  if (!in.ShowColorBars) {
    out.ColorBars[0].Visible = TVisibility::Hide;
    return;
  }
  const std::int32_t n = std::max<std::int32_t>(in.LineCount, 1);
  const std::int32_t h = in.PlotAreaHeight;
  TControlBounds bar{0, 0, out.ColorBarWidth, std::min(in.ColorBarMaxHeight, h), TVisibility::Show};
  // Separate bars beside the boxes need a vertical split, and either several lines with their own
  // plot options or the layer fill with velocities.
  out.PerBoxBars =
      in.VerticalSplit && ((n > 1 && in.PlotOptionsFromEachFileHeader) || in.LayerShowFillWithVelocities);
  const std::int32_t panelTop = in.Panel1Top + in.Panel1Height + out.FileInfoHeight;
  if (out.PerBoxBars) {
    bar.Height = g.Height;
    // Centres the bar on the first of n equal stripes of the plot area. With h = 620, n = 2 and a
    // box height of 284 this gives 155 - 142 = 13 below panelTop; bar 2 follows 620 / 2 = 310
    // lower.
    bar.Top = h / (2 * n) + panelTop - bar.Height / 2;
  } else {
    bar.Top = panelTop + h / 2 - bar.Height / 2;
  }
  bar.Top += in.ModePanelsHeight;
  if (in.TwoColumnDataDocked) bar.Top += in.TwoColumnDataHeight;

  if (out.BarsBelow && n > 1) {
    // The bars lie on their side here: the box width becomes their length, and ColorBarWidth their
    // height.
    bar.Width = g.Width;
    bar.Height = out.ColorBarWidth;
    bar.Top = out.HorScrollBars[0].Top + out.HorScrollBars[0].Height;
    bar.Left = in.WorkingInfoPanelLeft;
    out.ColorBars[0] = bar;
    for (int k = 2; k <= std::min<std::int32_t>(n, 4); ++k) {
      TControlBounds other = bar;
      // Multiplying before dividing keeps the rounding loss below one pixel; PlotAreaWidth / n
      // first would let it grow with k.
      other.Left = (k - 1) * in.PlotAreaWidth / n + bar.Left;
      out.ColorBars[k - 1] = other;
    }
    return;
  }
  // Right-aligned in the plot area, in the strip that the box widths left free, and moved 2 pixels
  // to the right.
  bar.Left = in.ImageBoxLeft + in.PlotAreaWidth - out.ColorBarWidth + 2;
  out.ColorBars[0] = bar;
  if (!out.PerBoxBars) return;
  for (int k = 2; k <= std::min<std::int32_t>(n, 4); ++k) {
    TControlBounds other = bar;
    other.Top = h * (k - 1) / n + bar.Top;
    out.ColorBars[k - 1] = other;
  }
}

} // namespace

// Works from its input alone and changes no window state, so LayOut can call it and throw the
// result away. The label height, the colour bar width and BarsBelow must be settled first, since
// all placing functions read them from out.
TBoxLayout ComputeBoxLayout(const TBoxLayoutInput& in) {
  TBoxLayout out;
  const std::int32_t n = in.LineCount;
  out.FileInfoHeight = in.FileInfoChecked ? kFileInfoLabelHeight : 0;
  out.ImageBoxBottomSpace = kBottomSpaceHeight;
  out.ColorBarWidth = in.AxisColorBarWidth;
  // Lying bars make sense only when boxes stand side by side and each line brings its own plot
  // options.
  out.BarsBelow = in.ShowColorBars && in.HorizontalSplit && n >= 2 && in.PlotOptionsFromEachFileHeader;
  if (out.BarsBelow) {
    // The bars turn on their side below the boxes: 3 x the width of "0" + 40.
    out.ColorBarWidth = ((out.ColorBarWidth - 40) * 3 / 8) + 40;
    out.ImageBoxBottomSpace = out.ColorBarWidth;
  }
  out.SecondToPrimaryEnabled = n <= 2;

  TBoxGrid g;
  g.Top = TopOfFirstBox(in, out);
  if (in.VerticalSplit)
    LayOutVertical(in, out, g);
  else if (in.HorizontalSplit)
    LayOutHorizontal(in, out, g);
  else
    LayOutOverlayOrGrid(in, out, g);

  // Fills the gap that TopOfFirstBox left for the docked table. It takes the width of box 1, so it
  // must follow the placing of the boxes.
  if (in.TwoColumnDataDocked)
    out.TwoColumnData = {in.ImageBoxLeft, g.Top - out.FileInfoHeight - in.TwoColumnDataHeight,
                         out.Images[0].Width, in.TwoColumnDataHeight, TVisibility::Keep};
  PlaceCompanions(in, out);
  // The bars below the boxes occupy the same bottom strip, so the panel is hidden while they are
  // there.
  out.WorkingInfoPanel = {in.WorkingInfoPanelLeft, 0,
                          in.PlotAreaWidth - in.ImageShowSizeWidth - in.ImageShowSizeLeft,
                          out.ImageBoxBottomSpace, out.BarsBelow ? TVisibility::Hide : TVisibility::Show};
  PlaceColorBars(in, out, g);
  return out;
}

// Uses the label and bottom heights stored by the last layout. LayOut forms the same difference as
// its offered height; if the two formulas drifted apart, FormResize would see a changed height
// after a finished layout and lay out again at each resize.
void PlotAreaOfWindow(std::int32_t windowHeight, std::int32_t windowWidth, std::int32_t toolPanelsHeight,
                      std::int32_t& height, std::int32_t& width) {
  height = windowHeight - toolPanelsHeight - BoxLayout.FileInfoHeight - BoxLayout.ImageBoxBottomSpace;
  if (height < 0) height = 0;
  width = windowWidth - BoxLayout.ImageBoxLeft - BoxLayout.FormBorderAllowance;
}

// forced covers a change such as showing the colour bars, which alters the box widths while the
// window keeps its size.
bool ResizeNeedsRelayout(std::int32_t height, std::int32_t width, bool forced) {
  return forced || height != DataAnalysisState.LastPlotAreaHeight ||
         width != DataAnalysisState.LastPlotAreaWidth;
}

// Translates a command into the three split flags, of which at most one is set. FourSplit1 shares
// the overlay flag, and FourSplit2 clears all three like NoSplit; LayOutOverlayOrGrid then tells
// grid from overlay by the line count. The second line is switched off directly for NoSplit, but
// for FourSplit2 in Pointmode it is left to the caller through uncheckSecondLine.
void ApplySplitCommand(TSplitCommand command, bool& uncheckSecondLine) {
  uncheckSecondLine = false;
  TDisplayWindows& d = DisplayWindows;
  d.VerticalSplit = command == TSplitCommand::Vertical;
  d.HorizontalSplit = command == TSplitCommand::Horizontal;
  d.OverlaySplit = command == TSplitCommand::Overlay || command == TSplitCommand::FourSplit1;
  if (command == TSplitCommand::NoSplit && d.DisplayedLineCount <= 2) PlotSettings.ShowSecondLine = false;
  if (command == TSplitCommand::FourSplit2 && Header.PlotMode == "Pointmode" && d.DisplayedLineCount <= 2)
    uncheckSecondLine = true;
}

// --- scrolling ---

bool BoxesCoupled() {
  // Lines that share one place or a grid always scroll together; stacked or side-by-side boxes do
  // so only with the synchronize setting.
  return PlotSettings.ShowSecondLine && (Settings.SynchronizeScrolling == 1 ||
                                         (!DisplayWindows.VerticalSplit && !DisplayWindows.HorizontalSplit));
}

namespace {

using TOffsets = TDisplayWindows::TWindowDoubles;

// Sets offsets[box] := (position - Min) x step; true when it changed.
bool SetOffset(TOffsets& offsets, const TOffsets& steps, int box, const TScrollBar& bar, int position) {
  // The offset is computed afresh from the whole position, not added up step by step, so no
  // rounding error builds up and the exact comparison below works. Position 15 with Min 0 and a
  // step of 2.5 gives 37.5.
  const double offset = static_cast<double>(position - bar.Min) * steps[static_cast<std::size_t>(box)];
  const bool changed = offset != offsets[static_cast<std::size_t>(box)];
  offsets[static_cast<std::size_t>(box)] = offset;
  return changed;
}

// The coupled bars 2..n take the position and their boxes' offsets follow.
void CoupleBars(std::array<TScrollBar*, 5>& bars, TOffsets& offsets, const TOffsets& steps, int position) {
  const int n = std::min<int>(DisplayWindows.DisplayedLineCount, 4);
  // Each coupled box takes over the bar position, not the offset: its own Min and step turn it
  // into its own distance or time.
  for (int k = 2; k <= n; ++k) {
    TScrollBar* bar = bars[static_cast<std::size_t>(k)];
    if (!bar) continue;
    bar->Position = position;
    SetOffset(offsets, steps, k, *bar, position);
  }
}

// Bounded by the same line count as CoupleBars, so exactly the boxes whose offsets may have
// followed are redrawn.
void RedrawBoxAndCoupled(TScrollAction& action, int box, bool coupled) {
  action.Redraw[static_cast<std::size_t>(box)] = true;
  if (!coupled) return;
  for (int k = 2; k <= std::min<int>(DisplayWindows.DisplayedLineCount, 4); ++k)
    action.Redraw[static_cast<std::size_t>(k)] = true;
}

std::string ScrollPositionText(const TScrollBar& bar, int position) {
  TDisplayWindows& d = DisplayWindows;
  // The distance in the middle of the visible section of box 1. With PlotXMin 0, position 10, Min
  // 0, a step of 2 and a window from 0 to 50, the label shows 20 + 25 = 45.
  const double centre = d.PlotXMin[1] + (position - bar.Min) * d.WindowHorScrollStep[1] +
                        (d.WindowDistanceEnd[1] - d.WindowDistanceStart[1]) / 2;
  return "     act scroll position: " + platform::FormatGeneral(centre, 7);
}

void PlanHorizontal(int box, int position, TBoxScrollBars& bars, const TScrollContext& c, TScrollAction& a) {
  TDisplayWindows& d = DisplayWindows;
  TScrollBar& bar = *bars.Hor[static_cast<std::size_t>(box)];
  const bool replotAll = c.CompletePlotScroll || c.MovieRecording;
  // In the rotated plot the axes change places, so the horizontal bar drives the vertical offset.
  // Nothing is coupled here, and except for box 2 a full replot follows even when the offset stays
  // the same.
  if (PlotSettings.Rotate90Degree) {
    const bool changed = SetOffset(d.WindowVerScrollOffset, d.WindowVerScrollStep, box, bar, position);
    a.CompleteReplot = box != 2 || changed;
    a.DrawPicks = box > 2;
    return;
  }
  // Set before the early return, so picks are enabled also when the bar did not change the offset.
  a.DrawPicks = true;
  if (!SetOffset(d.WindowHorScrollOffset, d.WindowHorScrollStep, box, bar, position)) return;
  // Only box 1 leads; scrolling another box leaves the rest where they are.
  const bool coupled = box == 1 && BoxesCoupled();
  if (coupled) CoupleBars(bars.Hor, d.WindowHorScrollOffset, d.WindowHorScrollStep, position);
  if (replotAll)
    a.CompleteReplot = true;
  else
    RedrawBoxAndCoupled(a, box, coupled);
}

void PlanVertical(int box, int position, TBoxScrollBars& bars, TScrollAction& a) {
  TDisplayWindows& d = DisplayWindows;
  TScrollBar& bar = *bars.Ver[static_cast<std::size_t>(box)];
  // The rotated counterpart of PlanHorizontal: this bar now moves along the distance. Boxes 1 and
  // 2 are redrawn alone, the others through a complete replot, in each case without asking whether
  // the offset changed.
  if (PlotSettings.Rotate90Degree) {
    SetOffset(d.WindowHorScrollOffset, d.WindowHorScrollStep, box, bar, position);
    if (box <= 2)
      a.Redraw[static_cast<std::size_t>(box)] = true;
    else
      a.CompleteReplot = true;
    return;
  }
  const bool changed = SetOffset(d.WindowVerScrollOffset, d.WindowVerScrollStep, box, bar, position);
  if (box != 1) {
    a.CompleteReplot = true;
    return;
  }
  // The coupled bars are brought into line even when box 1 did not move, but the replot depends on
  // box 1 alone.
  if (BoxesCoupled()) CoupleBars(bars.Ver, d.WindowVerScrollOffset, d.WindowVerScrollStep, position);
  a.CompleteReplot = changed;
}

} // namespace

// Updates the bar positions and the offsets in DisplayWindows and returns what has to be drawn,
// but draws nothing itself. A box outside 1..4 or a missing bar gives an empty action and changes
// nothing. The position is stored as given, so callers must keep it within the range of the bar.
TScrollAction PlanBoxScroll(bool horizontal, int box, TScrollCode code, int position, TBoxScrollBars& bars,
                            const TScrollContext& context) {
  TScrollAction action;
  if (box < 1 || box > 4) return action;
  TScrollBar* bar =
      horizontal ? bars.Hor[static_cast<std::size_t>(box)] : bars.Ver[static_cast<std::size_t>(box)];
  if (!bar) return action;
  if (horizontal && box == 1 && !PlotSettings.Rotate90Degree) {
    action.ScrollPositionLabelChanged = true;
    action.ScrollPositionLabel = ScrollPositionText(*bar, position);
  }
  // While the thumb is dragged just the label follows. Bar, offsets and picture wait for a code
  // other than Track, which is why the label is made before this line.
  if (code == TScrollCode::Track) return action;
  bar->Position = position;
  if (horizontal)
    PlanHorizontal(box, position, bars, context, action);
  else
    PlanVertical(box, position, bars, action);
  action.ResetGpsMapPosition = horizontal && box == 1 && context.GpsMapShown;
  return action;
}

// --- the window's handlers ---

namespace {

bool SetVisible(bool current, TVisibility v) {
  if (v == TVisibility::Keep) return current;
  return v == TVisibility::Show;
}

// A fresh picture of the image's size in the total background colour.
void NewPicture(TImage& image, std::int32_t width, std::int32_t height, TColor color) {
  // Passing through 0 x 0 makes the bounds change even when the new size equals the old one.
  image.SetBounds(0, 0);
  image.SetBounds(width, height);
  TCanvas& canvas = image.Canvas();
  // The brush is copied and put back, so later drawing on this canvas does not inherit the
  // background fill.
  const TBrush saved = canvas.Brush;
  canvas.Brush.Color = color;
  canvas.Brush.Style = TBrushStyle::Solid;
  canvas.FillRect({0, 0, width, height});
  canvas.Brush = saved;
}

void ApplyBox(int k, const TBoxLayout& layout) {
  TDataAnalysisBox& box = DataAnalysisBox(k);
  const std::size_t i = static_cast<std::size_t>(k - 1);
  const TControlBounds& img = layout.Images[i];
  box.Left = img.Left;
  box.Top = img.Top;
  NewPicture(*box.Image, img.Width, img.Height, PlotSettings.TotalBackgroundColor);
  NewPicture(*box.Work, img.Width, img.Height, PlotSettings.TotalBackgroundColor);
  box.HorScrollBarVisible = SetVisible(box.HorScrollBarVisible, layout.HorScrollBars[i].Visible);
  box.VerScrollBarVisible = SetVisible(box.VerScrollBarVisible, layout.VerScrollBars[i].Visible);
  const TControlBounds& info = layout.InfoLabels[i];
  box.Info.Left = info.Left;
  box.Info.Top = info.Top;
  box.Info.Width = info.Width;
  box.Info.Visible = SetVisible(box.Info.Visible, info.Visible);
  const TControlBounds& bar = layout.ColorBars[i];
  box.ColorBarVisible = SetVisible(box.ColorBarVisible, bar.Visible);
  // A bar that is not shown keeps its old place and picture, so ApplyBox must run again before it
  // can be shown properly.
  if (bar.Visible == TVisibility::Show) {
    box.ColorBarLeft = bar.Left;
    box.ColorBarTop = bar.Top;
    NewPicture(*box.ColorBar, bar.Width, bar.Height, clWhite);
  }
}

// Assigning a new bitmap destroys the old one, so no pointer to it may be held across a layout.
// The new bitmaps have no profile drawn in them, and BoxBitmapIsNew records that for the drawing
// code.
void RecreateBoxBitmaps(const TBoxLayout& layout) {
  for (int k = 1; k <= kDataAnalysisBoxCount; ++k) {
    const TControlBounds& img = layout.Images[static_cast<std::size_t>(k - 1)];
    auto& bitmap = DataAnalysisState.BoxBitmaps[static_cast<std::size_t>(k)];
    bitmap = std::make_unique<TBitmap>(img.Width, img.Height);
    bitmap->Monochrome = false;
    DataAnalysisState.BoxBitmapIsNew[static_cast<std::size_t>(k)] = true;
  }
}

void LayOut(bool resetImageBitmap, int pass) {
  TBoxLayoutInput in = CurrentBoxLayoutInput();
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  // The freshly measured width must replace the value from CurrentBoxLayoutInput, which may
  // already be converted for bars below the boxes. Otherwise the conversion would run twice: 96
  // becomes 61, and 61 would shrink on to 47.
  in.AxisColorBarWidth = ComputeAxisMargins(*DataAnalysisBox(1).Image, left, bottom);
  PlotSettings.AxisLabelWidth = left;
  PlotSettings.AxisLabelHeight = bottom;
  const TBoxLayout layout = ComputeBoxLayout(in);
  // Stored before the height test because a second pass reads these values again through
  // CurrentBoxLayoutInput.
  BoxLayout.FileInfoHeight = layout.FileInfoHeight;
  BoxLayout.ImageBoxBottomSpace = layout.ImageBoxBottomSpace;
  WindowRoutines.ColorBarWidth = layout.ColorBarWidth;
  BoxLayout.SecondToPrimaryEnabled = layout.SecondToPrimaryEnabled;

  // The bars below the boxes change the bottom space, and with it the
  // height the boxes may take: lay out once more with that height.
  std::int32_t offered =
      DataAnalysisState.WindowHeight -
      (DataAnalysisState.ToolPanelsHeight + layout.FileInfoHeight + layout.ImageBoxBottomSpace);
  if (offered < 0) offered = 0;
  // Say the window is 800 high, with tool panels of 100, labels of 20 and a bottom space of 30:
  // the boxes had 650. If bars of 61 move below them, just 619 are left, so this layout is dropped
  // unapplied and computed again. The pass counter limits this to one repeat, and the bitmaps are
  // then always renewed because the height changed.
  if (offered != DataAnalysisState.LastPlotAreaHeight && pass == 0) {
    DataAnalysisState.LastPlotAreaHeight = offered;
    LayOut(true, pass + 1);
    return;
  }
  ApplyBoxLayout(layout);
  if (resetImageBitmap) RecreateBoxBitmaps(layout);
  // A range set by hand is kept even though box 2 is not shown.
  if (layout.ResetWindow2PlotRange && !Header.ManualPlotRange)
    SetFullPlotRangeOfWindow(2, Header.DataFileNames[2]);
}

} // namespace

// Collects the input from the window's globals. The scroll bar sizes are not filled in here and
// stay as TBoxLayoutInput sets them.
TBoxLayoutInput CurrentBoxLayoutInput() {
  TBoxLayoutInput in;
  const TBoxLayoutGlobals& g = BoxLayout;
  in.PlotAreaHeight = DataAnalysisState.LastPlotAreaHeight;
  in.PlotAreaWidth = DataAnalysisState.LastPlotAreaWidth;
  in.LineCount = DisplayWindows.DisplayedLineCount;
  // This is the label height of the previous layout. When the info labels have just been switched
  // on or off, the offered height in LayOut changes too, and the second pass picks up the new
  // value.
  in.InfoLabelHeight = g.FileInfoHeight;
  in.VerticalSplit = DisplayWindows.VerticalSplit;
  in.HorizontalSplit = DisplayWindows.HorizontalSplit;
  in.OverlaySplit = DisplayWindows.OverlaySplit;
  in.ShowSecondLine = PlotSettings.ShowSecondLine;
  in.ShowColorBars = Settings.DataAnalysis.ShowColorBars;
  in.PlotOptionsFromEachFileHeader = PlotOptionsGlobals.PlotOptionsFromEachFileHeader;
  in.FileInfoChecked = DataAnalysisState.Controls.ImageInfo1;
  in.LayerShowFillWithVelocities = g.LayerShowFillWithVelocities;
  in.WiggleWindowDocked = g.WiggleWindowDocked;
  in.WiggleWindowWidth = g.WiggleWindowWidth;
  in.Panel1Top = g.Panel1Top;
  in.Panel1Height = g.Panel1Height;
  in.ModePanelsHeight = g.ModePanelsHeight;
  in.TwoColumnDataDocked = g.TwoColumnDataDocked;
  in.TwoColumnDataHeight = g.TwoColumnDataHeight;
  in.AxisColorBarWidth = WindowRoutines.ColorBarWidth;
  in.ColorBarMaxHeight = g.ColorBarMaxHeight;
  in.ImageBoxLeft = g.ImageBoxLeft;
  in.FormBorderAllowance = g.FormBorderAllowance;
  in.WorkingInfoPanelLeft = g.WorkingInfoPanelLeft;
  in.ImageShowSizeLeft = g.ImageShowSizeLeft;
  in.ImageShowSizeWidth = g.ImageShowSizeWidth;
  in.Image2Visible = DataAnalysisBox(2).ImageVisible;
  return in;
}

void ApplyBoxLayout(const TBoxLayout& layout) {
  for (int k = 1; k <= kDataAnalysisBoxCount; ++k)
    ApplyBox(k, layout);
  // A table that is not docked keeps its own width and top.
  if (BoxLayout.TwoColumnDataDocked) {
    BoxLayout.TwoColumnDataWidth = layout.TwoColumnData.Width;
    BoxLayout.TwoColumnDataTop = layout.TwoColumnData.Top;
  }
  BoxLayout.WorkingInfoPanelVisible = layout.WorkingInfoPanel.Visible != TVisibility::Hide;
  BoxLayout.WorkingInfoPanelHeight = layout.WorkingInfoPanel.Height;
  BoxLayout.WorkingInfoPanelWidth = layout.WorkingInfoPanel.Width;
}

// The controls are synchronized once at the end, after a possible second pass, so they do not see
// the dropped layout.
void GenerateBoxSizes(bool resetImageBitmap) {
  LayOut(resetImageBitmap, 0);
  if (DataAnalysisHooks.SyncControls) DataAnalysisHooks.SyncControls();
}

void FormPaint() {
  if ((Settings.CompactLayout || Settings.CrossholeLayout) && BoxLayoutServices.MainWindowFollows)
    BoxLayoutServices.MainWindowFollows();
}

void FormResize(TResizeSender sender) {
  const TBoxLayoutServices& s = BoxLayoutServices;
  // An inactive window skips the whole resize, including FormPaint; without the service the window
  // counts as active.
  if (s.WindowActive && !s.WindowActive()) return;
  if (s.SetReadOutCodeLine) s.SetReadOutCodeLine(PlotWindowState.SpeedPick ? "code:" : "");
  std::int32_t h = 0;
  std::int32_t w = 0;
  PlotAreaOfWindow(DataAnalysisState.WindowHeight, DataAnalysisState.WindowWidth,
                   DataAnalysisState.ToolPanelsHeight, h, w);
  if (ResizeNeedsRelayout(h, w, sender == TResizeSender::ShowColorBarsItem)) {
    // Must be stored before GenerateBoxSizes, which takes the plot area from these two fields.
    DataAnalysisState.LastPlotAreaHeight = h;
    DataAnalysisState.LastPlotAreaWidth = w;
    GenerateBoxSizes(true);
    // The layout has just replaced pictures and bitmaps, so something must be drawn again. The CMP
    // button prepares box 1 directly on its new bitmap; all other senders request a rebuild and go
    // through the normal loading.
    if (sender == TResizeSender::CmpButton) {
      TDataAnalysisBox& box = DataAnalysisBox(1);
      if (DataAnalysisState.BoxBitmaps[1])
        PrepareProfileImage(*box.Image, *DataAnalysisState.BoxBitmaps[1], &box.HorScrollBar,
                            Header.DataFileNames[1], 1, true, &box.VerScrollBar);
    } else {
      DataAnalysisState.PlotRebuildRequested = true;
      LoadDataClick(TDataAnalysisSender::Plot1);
    }
    HideZoomTrackBar();
    if (s.PlaceEditGrids) s.PlaceEditGrids();
  }
  FormPaint();
}

namespace {

void RunSplitCommand(TSplitCommand command) {
  bool uncheckSecondLine = false;
  ApplySplitCommand(command, uncheckSecondLine);
  // Applied before Reset1Click, so that it already runs with the final split flags and line
  // setting.
  if (uncheckSecondLine) PlotSettings.ShowSecondLine = false;
  Reset1Click(TDataAnalysisSender::None);
}

} // namespace

void VerticalSplitClick() { RunSplitCommand(TSplitCommand::Vertical); }
void HorizontalSplitClick() { RunSplitCommand(TSplitCommand::Horizontal); }
void OverlaySplitClick() { RunSplitCommand(TSplitCommand::Overlay); }
void NoSplitClick() { RunSplitCommand(TSplitCommand::NoSplit); }
void FourSplit2Click() { RunSplitCommand(TSplitCommand::FourSplit2); }
void FourSplit1Click() { RunSplitCommand(TSplitCommand::FourSplit1); }

namespace {

// Hands out pointers to the live scroll bars, so what PlanBoxScroll writes lands directly in the
// window state. Index 0 is not filled in.
TBoxScrollBars StateScrollBars() {
  TBoxScrollBars bars;
  for (int k = 1; k <= kDataAnalysisBoxCount; ++k) {
    bars.Hor[static_cast<std::size_t>(k)] = &DataAnalysisBox(k).HorScrollBar;
    bars.Ver[static_cast<std::size_t>(k)] = &DataAnalysisBox(k).VerScrollBar;
  }
  return bars;
}

// Carries out the plan in a fixed order: label, picks, drawing, then the map position and the
// controls. For Track the action holds at most a label, so nothing is drawn.
void RunScroll(bool horizontal, int box, TScrollCode code, int position) {
  TScrollContext context;
  context.CompletePlotScroll = Settings.ActualizeScreen == 1;
  context.MovieRecording = DataAnalysisState.Controls.creatempegfile1;
  context.GpsMapShown = DataAnalysisState.Controls.gpsmap1;
  const bool marksScroll = box <= 2;
  if (marksScroll) DataAnalysisState.ScrollInProgress = true;
  TBoxScrollBars bars = StateScrollBars();
  const TScrollAction action = PlanBoxScroll(horizontal, box, code, position, bars, context);
  if (action.ScrollPositionLabelChanged) BoxLayout.ActScrollPosition = action.ScrollPositionLabel;
  if (action.DrawPicks) DataAnalysisState.PickDrawingEnabled = true;
  // A complete replot covers all boxes, so single redraw flags are ignored when it is set.
  if (action.CompleteReplot) {
    LoadDataClick(TDataAnalysisSender::Plot1);
  } else {
    for (int k = 1; k <= kDataAnalysisBoxCount; ++k)
      if (action.Redraw[static_cast<std::size_t>(k)])
        PlotSlotProfile(k, Header.DataFileNames[static_cast<std::size_t>(k)], false, true, true, false);
  }
  // This also clears the flag during an autoscroll, which is why SpeedButton1Click sets it again
  // after each step.
  if (marksScroll) DataAnalysisState.ScrollInProgress = false;
  if (action.ResetGpsMapPosition && BoxLayoutServices.ResetGpsMapPosition)
    BoxLayoutServices.ResetGpsMapPosition();
  if (DataAnalysisHooks.SyncControls) DataAnalysisHooks.SyncControls();
}

} // namespace

void HorScrollBarScroll(int box, TScrollCode code, int position) { RunScroll(true, box, code, position); }
void VerScrollBarScroll(int box, TScrollCode code, int position) { RunScroll(false, box, code, position); }

// A one-way copy of the present state: later changes to the range mode, axes or palette reach
// these fields only when this is called again.
void CopyPlotSettingsToBoxes() {
  auto& s = DataAnalysisState;
  s.Kor3DManualRange = Header.ManualPlotRange;
  s.Kor3DShowRightAxis = PlotSettings.ShowDepthAxis;
  s.Kor3DShowAxis = PlotSettings.ShowAxis;
  PlotOptionsGlobals.Kor3DPaletteIndex = Palettes.ColorPaletteIndex;
  PlotOptionsGlobals.OverlayPaletteIndex = Palettes.ColorPaletteIndex;
}
