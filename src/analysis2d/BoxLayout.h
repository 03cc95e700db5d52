// The geometry of the four display boxes of the 2D data-analysis window: how
// the plot area below the tool panels is divided among one to four boxes in
// the split arrangements (none, stacked, side by side, overlay, the two 2 x 2
// orders), where each box's info label, scroll bars, colour bar and work
// image go, when a resize lays the window out again, and how the scroll bars
// move the shown section of a profile and keep coupled boxes in step.
//
// The arithmetic is plain: ComputeBoxLayout turns a description of the
// window (TBoxLayoutInput) into the bounds of every control (TBoxLayout),
// and PlanBoxScroll turns one scroll event into new offsets and the redraw
// it needs. The window applies both; its handlers below only gather the
// inputs and carry the results out.
#pragma once
#include "graphics/ScreenPlot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Layout values shared with the other windows that use the same rules, and
// what the window reports of its panels (it keeps these in step whenever a
// panel is shown, hidden or resized). The plot-area size of the last layout,
// the tool-panel height and the scroll flag are window state
// (DataAnalysisState).
struct TBoxLayoutGlobals {
  // Left edge of the boxes (the crosshole panel moves it).
  std::int32_t ImageBoxLeft = 1;
  // Main window width minus its client width, plus 2 (set at start-up).
  std::int32_t FormBorderAllowance = 10;
  // Height of the info label above each box: 20 with View > FileInfo, else 0.
  std::int32_t FileInfoHeight = 20;
  // Height kept free below the boxes: 20, or the colour bars below them.
  std::int32_t ImageBoxBottomSpace = 20;
  // Largest height of the colour bar beside the boxes.
  std::int32_t ColorBarMaxHeight = 500;
  // The top tool panel, and the summed heights of the visible mode panels
  // aligned below it (adaptation, pick, CMP, layer show, comment marker,
  // GPS, 3-component).
  std::int32_t Panel1Top = 0;
  std::int32_t Panel1Height = 45;
  std::int32_t ModePanelsHeight = 0;
  // The two-column data image docked in the window (View > "add. 2colum
  // data" checked and not in its own window), and its height.
  bool TwoColumnDataDocked = false;
  std::int32_t TwoColumnDataHeight = 0;
  // Where the layout puts it: as wide as box 1, directly above its label.
  std::int32_t TwoColumnDataWidth = 0;
  std::int32_t TwoColumnDataTop = 0;
  // The wiggle window docked beside the boxes, and its width.
  bool WiggleWindowDocked = false;
  std::int32_t WiggleWindowWidth = 0;
  // Layer show on with "fill layers" and "with velocities" checked.
  bool LayerShowFillWithVelocities = false;
  // The status panel below the boxes and its size image.
  bool WorkingInfoPanelVisible = true;
  std::int32_t WorkingInfoPanelLeft = 0;
  std::int32_t WorkingInfoPanelHeight = 20;
  std::int32_t WorkingInfoPanelWidth = 0;
  std::int32_t ImageShowSizeLeft = 0;
  std::int32_t ImageShowSizeWidth = 0;
  // "2.->1." and "&ChangeSecondToPrimary" enabled.
  bool SecondToPrimaryEnabled = true;
  // The "act scroll position" label of the status panel.
  std::string ActScrollPosition;
};

inline TBoxLayoutGlobals BoxLayout;

inline constexpr int kScrollBarThickness = 17;
inline constexpr int kFileInfoLabelHeight = 20;
inline constexpr int kBottomSpaceHeight = 20;

// Bounds of one control. Visibility is a change request: Keep leaves the
// control as it is.
enum class TVisibility { Keep, Show, Hide };
struct TControlBounds {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TVisibility Visible = TVisibility::Keep;
  bool operator==(const TControlBounds&) const = default;
};

// What the layout reads of the window.
struct TBoxLayoutInput {
  // Plot area H x W (LastPlotAreaHeight, LastPlotAreaWidth).
  std::int32_t PlotAreaHeight = 0;
  std::int32_t PlotAreaWidth = 0;
  std::int32_t LineCount = 2; // DisplayedLineCount
  std::int32_t HorScrollBarHeight = kScrollBarThickness;
  std::int32_t VerScrollBarWidth = kScrollBarThickness;
  // Height of Image1Info as it stands (the label height of the last layout).
  std::int32_t InfoLabelHeight = kFileInfoLabelHeight;
  bool VerticalSplit = false;
  bool HorizontalSplit = false;
  bool OverlaySplit = false;
  bool ShowSecondLine = false;
  bool ShowColorBars = false;
  bool PlotOptionsFromEachFileHeader = false;
  // View > FileInfo checked.
  bool FileInfoChecked = true;
  // Layer show on with "fill layers" and "with velocities".
  bool LayerShowFillWithVelocities = false;
  // The wiggle window docked beside the boxes, and its width.
  bool WiggleWindowDocked = false;
  std::int32_t WiggleWindowWidth = 0;
  // Panel1 (top tool panel), the summed heights of the visible mode panels
  // below it, and the docked two-column data image.
  std::int32_t Panel1Top = 0;
  std::int32_t Panel1Height = 45;
  std::int32_t ModePanelsHeight = 0;
  bool TwoColumnDataDocked = false;
  std::int32_t TwoColumnDataHeight = 0;
  // ColorBarWidth as the axis margins left it (8 x width of "0" + 40).
  std::int32_t AxisColorBarWidth = 100;
  std::int32_t ColorBarMaxHeight = 500;
  std::int32_t ImageBoxLeft = 1;
  std::int32_t FormBorderAllowance = 10;
  // The status panel and its size image.
  std::int32_t WorkingInfoPanelLeft = 0;
  std::int32_t ImageShowSizeLeft = 0;
  std::int32_t ImageShowSizeWidth = 0;
  // Image2 is visible (its info label follows it).
  bool Image2Visible = true;
};

// Where everything goes. Arrays are indexed by box - 1.
struct TBoxLayout {
  std::int32_t FileInfoHeight = 0;
  std::int32_t ImageBoxBottomSpace = 0;
  std::int32_t ColorBarWidth = 0;
  // The colour bars lie below the boxes.
  bool BarsBelow = false;
  // Every stacked box has its own colour bar beside it.
  bool PerBoxBars = false;
  // "2.->1." and "ChangeSecondToPrimary" enabled (at most two lines).
  bool SecondToPrimaryEnabled = true;
  // Window 2's plot range goes back to the whole file (box 2 not shown and
  // the user's plot range not kept; the caller checks ManualPlotRange).
  bool ResetWindow2PlotRange = false;
  std::array<TControlBounds, 4> Images{};
  std::array<TControlBounds, 4> HorScrollBars{};
  std::array<TControlBounds, 4> VerScrollBars{};
  std::array<TControlBounds, 4> InfoLabels{};
  std::array<TControlBounds, 4> ColorBars{};
  // Work images take exactly their images' bounds.
  std::array<TControlBounds, 4> WorkImages{};
  TControlBounds WorkingInfoPanel;
  // Width and top of the docked two-column data image (only when docked).
  TControlBounds TwoColumnData;
};

// The layout of every box for the given window state.
TBoxLayout ComputeBoxLayout(const TBoxLayoutInput& in);

// Plot area for a window of the given outer size: height minus the tool
// panels, the info label and the bottom space (0 when negative); width minus
// the box edge and the border allowance.
void PlotAreaOfWindow(std::int32_t windowHeight, std::int32_t windowWidth, std::int32_t toolPanelsHeight,
                      std::int32_t& height, std::int32_t& width);

// A resize lays out again only on a real change of the plot area, or when
// forced (the colour-bar switch).
bool ResizeNeedsRelayout(std::int32_t height, std::int32_t width, bool forced);

// The split commands of the tool panel.
enum class TSplitCommand { Vertical, Horizontal, Overlay, NoSplit, FourSplit2, FourSplit1 };
// Sets the three arrangement flags (DisplayWindows) for a command, and for
// NoSplit (at most two lines) clears ShowSecondLine; for FourSplit2 in point
// mode with at most two lines uncheckSecondLine is set so that the caller
// unchecks the plot options' "second line" box.
void ApplySplitCommand(TSplitCommand command, bool& uncheckSecondLine);

// --- scrolling ---

// The scroll codes of a bar's OnScroll event.
enum class TScrollCode { LineUp, LineDown, PageUp, PageDown, Position, Track, Top, Bottom, EndScroll };

// The boxes' eight bars: [1..4], element 0 unused.
struct TBoxScrollBars {
  std::array<TScrollBar*, 5> Hor{};
  std::array<TScrollBar*, 5> Ver{};
};

// What a scroll asks of the window once the offsets are set.
struct TScrollAction {
  // Redraw the boxes flagged [1..4] (PlotSlotProfile with current ranges).
  std::array<bool, 5> Redraw{};
  // Reload and replot all lines.
  bool CompleteReplot = false;
  // A redrawn box shows its picks again (after a horizontal scroll).
  bool DrawPicks = false;
  // The "act scroll position" label of box 1 changed (also while tracking).
  bool ScrollPositionLabelChanged = false;
  std::string ScrollPositionLabel;
  // The GPS map resets its position marker (after the first horizontal bar).
  bool ResetGpsMapPosition = false;
};

// The settings a scroll reads beside the plot state.
struct TScrollContext {
  // Global settings "complete plot by scrolling", or a movie is recorded.
  bool CompletePlotScroll = false;
  bool MovieRecording = false;
  // View > "gps map" checked.
  bool GpsMapShown = false;
};

// Boxes move together: second line shown and either "synchronize
// scrolling" or neither stacked nor side by side.
bool BoxesCoupled();

// One OnScroll event of bar (horizontal or vertical) of box 1..4 with its
// new position: sets the offsets (DisplayWindows) and the coupled bars'
// positions, and says what to redraw. A tracking thumb changes nothing but
// box 1's position label.
TScrollAction PlanBoxScroll(bool horizontal, int box, TScrollCode code, int position, TBoxScrollBars& bars,
                            const TScrollContext& context);

// --- the window's handlers ---
// They work on the window state (DataAnalysisState and the globals above);
// the window shows the result (SyncControls) and binds its controls to them.

// What the layout and scroll handlers need of other windows and of steps
// owned elsewhere. The window sets these; unset, that step is left out.
struct TBoxLayoutServices {
  // After a resize relayout: the edit grid of the comment markers or of the
  // intercept-time adaptation follows box 1.
  std::function<void()> PlaceEditGrids;
  // Compact and crosshole layouts: the main window follows this window.
  std::function<void()> MainWindowFollows;
  // The GPS map resets its position marker.
  std::function<void()> ResetGpsMapPosition;
  // The window is the active one (unset counts as active).
  std::function<bool()> WindowActive;
  // The third line of the depth/amplitude read-out ("code:" in pick mode).
  std::function<void(const std::string& text)> SetReadOutCodeLine;
};

inline TBoxLayoutServices BoxLayoutServices;

// The layout input as the window state describes it now.
TBoxLayoutInput CurrentBoxLayoutInput();
// Puts a layout into the window state: boxes, work images, info labels,
// scroll-bar visibility, colour bars, status panel; every box picture new
// in the total background colour.
void ApplyBoxLayout(const TBoxLayout& layout);

// Lays out all boxes from the current flags and sizes (and lays out again
// when the bars below the boxes changed the bottom space); with
// resetImageBitmap the box bitmaps are made anew at their boxes' sizes.
// Draws nothing of the profiles: the caller replots.
void GenerateBoxSizes(bool resetImageBitmap);

// Who called FormResize.
enum class TResizeSender { Window, ShowColorBarsItem, CmpButton };
// Relayout and replot after a size change of the window; the colour-bar
// switch forces it, the CMP mode only prepares box 1's view (its display
// replots itself).
void FormResize(TResizeSender sender);
// Compact and crosshole layouts: the main window follows this window.
void FormPaint();

// Split commands; each sets the arrangement and ends in a reset replot.
void VerticalSplitClick();
void HorizontalSplitClick();
void OverlaySplitClick();
void NoSplitClick();
void FourSplit2Click();
void FourSplit1Click();

// OnScroll of HorScrollBar1..4 and VerScrollBar1..4 of the window state.
void HorScrollBarScroll(int box, TScrollCode code, int position);
void VerScrollBarScroll(int box, TScrollCode code, int position);
inline void HorScrollBar1Scroll(TScrollCode code, int position) { HorScrollBarScroll(1, code, position); }
inline void HorScrollBar2Scroll(TScrollCode code, int position) { HorScrollBarScroll(2, code, position); }
inline void HorScrollBar3Scroll(TScrollCode code, int position) { HorScrollBarScroll(3, code, position); }
inline void HorScrollBar4Scroll(TScrollCode code, int position) { HorScrollBarScroll(4, code, position); }
inline void VerScrollBar1Scroll(TScrollCode code, int position) { VerScrollBarScroll(1, code, position); }
inline void VerScrollBar2Scroll(TScrollCode code, int position) { VerScrollBarScroll(2, code, position); }
inline void VerScrollBar3Scroll(TScrollCode code, int position) { VerScrollBarScroll(3, code, position); }
inline void VerScrollBar4Scroll(TScrollCode code, int position) { VerScrollBarScroll(4, code, position); }

// The plot flags just read from the settings file handed to the copies that
// the 2D window's activation and the 3D tools take them from: manual range,
// right axis, axis and the palette.
void CopyPlotSettingsToBoxes();
