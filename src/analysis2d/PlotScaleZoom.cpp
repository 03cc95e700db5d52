/*
 * Turns zoom requests into new zoom factors, scroll-bar ranges, positions and offsets for up to
 * four boxes, then redraws them. A rectangle drag becomes two factors and a data corner, which
 * pass through GenerateNewPlotScaleAndPlotData to UpdateZoomAndScroll; the track bar instead
 * scales saved factors and asks for a rebuild. PlotSettings.ZoomX and ZoomY are shared by the
 * boxes, so a following box borrows them while its view is prepared. Ranges must be set before a
 * view is prepared, and views before positions, because positions are computed from the scroll
 * steps. The remaining functions refresh tool-panel fields or open dialogs.
 */
#include "analysis2d/PlotScaleZoom.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/SlotDrawing.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/RubberBands.h"
#include "model/DisplayWindows.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cstdlib>

namespace {

inline constexpr const char* kManualZoomRefused = "manual zooming not allowed for pointmode PixelsPerTrace";
inline constexpr const char* kChooseZoomRange = "Choose zoom range in primary line";
inline constexpr const char* kSmoothZoomHint =
    "use track bar for smooth zoom - use option PLOT after having done zoom";

std::size_t At(int k) { return static_cast<std::size_t>(k); }

// The bar of a box that scrolls distance (the vertical one when rotated)
// and the one that scrolls time.
TScrollBar& DistanceBar(TDataAnalysisBox& box) {
  return PlotSettings.Rotate90Degree ? box.VerScrollBar : box.HorScrollBar;
}
TScrollBar& TimeBar(TDataAnalysisBox& box) {
  return PlotSettings.Rotate90Degree ? box.HorScrollBar : box.VerScrollBar;
}

// Works from the factors currently in PlotSettings, so a box's own zoom must be in place before
// the call.
void SetBarRanges(TDataAnalysisBox& box) {
  DistanceBar(box).Max = ZoomScrollMax(PlotSettings.ZoomX);
  TimeBar(box).Max = ZoomScrollMax(PlotSettings.ZoomY);
}

// Rounds to the nearest bar position: offset 250 with step 10 and Min 0 gives 25, or 20 when Max
// is 20. The step must not be zero, which the callers check. The inner max keeps the bounds in
// order for clamp even when Max lies below Min.
int ClampedPosition(const TScrollBar& bar, double offset, double step) {
  const int position = platform::Round32(offset / step) + bar.Min;
  return std::clamp(position, bar.Min, std::max(bar.Min, bar.Max));
}

// Box k (2..4) takes its own zoom by "zoom sec.files", gets its bar ranges
// and view; box 1's factors are put back afterwards. In pixels-per-trace
// mode the view sets the x zoom itself and keeps it.
void PrepareFollowingBox(int k, const TPrepareWindowView& prepare) {
  TPlotSettings& ps = PlotSettings;
  const float zoomX = ps.ZoomX;
  const float zoomY = ps.ZoomY;
  const std::int32_t choice = PlotOptionsGlobals.SecondaryZoomBox;
  if (!ps.PixelsPerTraceMode) SecondaryZoomFactors(choice, ps.ZoomX, ps.ZoomY);
  SetBarRanges(DataAnalysisBox(k));
  if (prepare) prepare(k);
  // Choice 0 left the factors as they were, so there is nothing to put back.
  if (!ps.PixelsPerTraceMode && choice != 0) {
    ps.ZoomX = zoomX;
    ps.ZoomY = zoomY;
  }
}

// Box k's bars follow box 1's positions by "zoom sec.files"; its offsets
// come from its own steps.
void FollowFirstBox(int k) {
  TDisplayWindows& d = DisplayWindows;
  const std::int32_t choice = PlotOptionsGlobals.SecondaryZoomBox;
  TDataAnalysisBox& first = DataAnalysisBox(1);
  TDataAnalysisBox& box = DataAnalysisBox(k);
  if (SecondaryFollowsDistance(choice)) {
    TScrollBar& bar = DistanceBar(box);
    bar.Position = DistanceBar(first).Position;
    // The position is shared but the step is not: at position 30 with Min 0, a step of 0.5 gives
    // this box an offset of 15, while a step of 0.25 gives box 1 only 7.5.
    d.WindowHorScrollOffset[At(k)] = (bar.Position - bar.Min) * d.WindowHorScrollStep[At(k)];
  }
  if (SecondaryFollowsTime(choice)) {
    TScrollBar& bar = TimeBar(box);
    bar.Position = TimeBar(first).Position;
    d.WindowVerScrollOffset[At(k)] = (bar.Position - bar.Min) * d.WindowVerScrollStep[At(k)];
  }
}

// Box 1's distance and time positions for the requested corner or offsets.
void PositionFirstBox(float actX, float actY, bool newActValues) {
  TDisplayWindows& d = DisplayWindows;
  const bool rotated = PlotSettings.Rotate90Degree;
  TDataAnalysisBox& box = DataAnalysisBox(1);
  // A step of zero or less leaves bar and offset untouched, which also keeps the division in
  // ClampedPosition valid.
  if (d.WindowHorScrollStep[1] > 0) {
    // A new corner is a data position along the screen axes, so rotated its distance is in actY,
    // and the start of the axis is subtracted: corner 35 with start 10 gives offset 25. Offsets to
    // restore are used as they come and are not swapped by rotation.
    double offset = newActValues ? (rotated ? actY : actX) - static_cast<double>(d.WindowActXStart[1]) : actX;
    TScrollBar& bar = DistanceBar(box);
    bar.Position = ClampedPosition(bar, offset, d.WindowHorScrollStep[1]);
    // Takes the offset back from the rounded and clamped position, so that bar and view agree:
    // 25.3 with step 0.5 becomes position 51 and offset 25.5.
    if (!rotated) offset = (bar.Position - bar.Min) * d.WindowHorScrollStep[1];
    d.WindowHorScrollOffset[1] = offset;
  }
  if (d.WindowVerScrollStep[1] > 0) {
    double offset = newActValues ? (rotated ? actX : actY) - static_cast<double>(d.PlotYMin[1]) : actY;
    TScrollBar& bar = TimeBar(box);
    bar.Position = ClampedPosition(bar, offset, d.WindowVerScrollStep[1]);
    if (!rotated) offset = (bar.Position - bar.Min) * d.WindowVerScrollStep[1];
    d.WindowVerScrollOffset[1] = offset;
  }
}

void PrepareBoxView(int w) {
  TDataAnalysisBox& box = DataAnalysisBox(w);
  TBitmap* bitmap = DataAnalysisState.BoxBitmaps[At(w)].get();
  // A box without a bitmap is left out, and its scroll steps then stay as they were.
  if (!bitmap) return;
  PrepareProfileImage(*box.Image, *bitmap, &box.HorScrollBar, Header.DataFileNames[At(w)], w, false,
                      &box.VerScrollBar);
}

void RedrawBox(int w) { PlotSlotProfile(w, Header.DataFileNames[At(w)], false, true, true, false); }

void SyncControls() {
  if (DataAnalysisHooks.SyncControls) DataAnalysisHooks.SyncControls();
}

// Draws the rubber rectangle of the drag once more, which erases it.
void EraseRubberRectangle() {
  const TDataAnalysisState& s = DataAnalysisState;
  DrawRubberRectangle(*DataAnalysisBox(1).Image, s.MouseDownX, s.MouseDownY, s.MouseMoveX, s.MouseMoveY);
}

void ZoomIntoRectangle(const TZoomRectangle& r) {
  TPlotSettings& ps = PlotSettings;
  const bool reduction = ps.UseReductionVelocity;
  // The corner is converted with the reduction velocity switched off, and the setting is put back
  // before anything is redrawn.
  ps.UseReductionVelocity = false;
  double xValue = 0, yValue = 0, distance = 0, time = 0, depth = 0, second = 0;
  float amplitude = 0;
  PixelToDataAndAmplitude(r.CornerX, r.CornerY, 1, xValue, yValue, distance, time, depth, amplitude, second);
  ps.UseReductionVelocity = reduction;
  float rhelpx = 1, rhelpy = 1;
  const TImage& image = *DataAnalysisBox(1).Image;
  ZoomRectangleFactors(r, image.Width(), image.Height(), rhelpx, rhelpy);
  // The corner goes in along the screen axes (time first when rotated), as
  // the zoom change expects it.
  GenerateNewPlotScaleAndPlotData(rhelpx, rhelpy, static_cast<float>(xValue), static_cast<float>(yValue),
                                  true, 1);
  if (DataAnalysisState.Controls.SpeedButton20 && PlotScaleZoomServices.SaveZoomValues)
    PlotScaleZoomServices.SaveZoomValues();
}

void FillPaletteBox() {
  TPlotScaleZoomGlobals& z = PlotScaleZoom;
  z.PredefinedPalettesItems.clear();
  // Palettes are numbered from 1, and the clamp keeps a wrong count from reading past the table.
  const std::int32_t count = std::clamp(Palettes.PaletteCount, 0, kMaxColorPalettes);
  for (std::int32_t i = 1; i <= count; ++i)
    z.PredefinedPalettesItems.push_back(Palettes.ColorPalettes[At(i)].Name);
  const std::int32_t index = Palettes.ColorPaletteIndex;
  // An index outside the table leaves the text shown before.
  if (index >= 1 && index <= kMaxColorPalettes)
    z.PredefinedPalettesText = Palettes.ColorPalettes[At(index)].Name;
}

void ShowPlotScale() {
  TPlotScaleZoomGlobals& z = PlotScaleZoom;
  const bool normalized = PlotSettings.TraceNormalize;
  // Every mode text other than exactly "Wigglemode" is treated as point display. The normalized
  // point scale comes from PlotSettings, the other three scales from the file header.
  if (Header.PlotMode != "Wigglemode") {
    z.PlotscaleEdit = platform::FloatToText(normalized ? PlotSettings.PlotScaleNorm : Header.PlotScale);
    z.SpeedButton21 = false;
  } else {
    z.PlotscaleEdit =
        platform::FloatToText(normalized ? static_cast<float>(Header.WiggleScaleNorm) : Header.WiggleScale);
    z.SpeedButton21 = true;
  }
}

void ShowSplitButtons() {
  TPlotScaleZoomGlobals& z = PlotScaleZoom;
  const TDisplayWindows& d = DisplayWindows;
  const bool twoLines = d.DisplayedLineCount <= 2;
  const bool compact = Settings.CompactLayout;
  z.FourSplit1Visible = z.FourSplit2Visible = !twoLines;
  z.OverlaySplitVisible = twoLines && !compact;
  z.NoSplitVisible = twoLines && !compact;
  // A vertical split wins when both flags are set. Without either, OverlaySplit is read by the
  // line count: set, it means Overlay for up to two lines and FourSplit1 for more; not set,
  // NoSplit or FourSplit2.
  if (d.VerticalSplit)
    z.PressedSplitButton = TSplitCommand::Vertical;
  else if (d.HorizontalSplit)
    z.PressedSplitButton = TSplitCommand::Horizontal;
  else if (twoLines)
    z.PressedSplitButton = d.OverlaySplit ? TSplitCommand::Overlay : TSplitCommand::NoSplit;
  else
    z.PressedSplitButton = d.OverlaySplit ? TSplitCommand::FourSplit1 : TSplitCommand::FourSplit2;
  DataAnalysisState.Controls.NoSplit = z.PressedSplitButton == TSplitCommand::NoSplit;
}

} // namespace

// --- the arithmetic ---

bool SecondaryFollowsDistance(std::int32_t choice) { return choice == 0 || choice == 2; }
bool SecondaryFollowsTime(std::int32_t choice) { return choice == 0 || choice == 3; }

// An axis that does not follow is shown at zoom 1: choice 3 turns the factors 4 and 2 into 1 and
// 2. A choice other than 0, 2 or 3 follows in neither axis.
void SecondaryZoomFactors(std::int32_t choice, float& zoomX, float& zoomY) {
  if (!SecondaryFollowsDistance(choice)) zoomX = 1;
  if (!SecondaryFollowsTime(choice)) zoomY = 1;
}

std::int32_t ZoomScrollMax(float zoom) {
  return platform::Round32(static_cast<long double>(Settings.ScrollSize) * zoom);
}

TZoomRectangle ZoomRectangleOf(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  TZoomRectangle r;
  // The corner is the one where the axes begin, whichever way the mouse was dragged. From (300,
  // 200) to (100, 80) it is (100, 80) with size 200 x 120; with FlipXAxis its x is 300.
  r.CornerX = PlotSettings.FlipXAxis ? std::max(x1, x2) : std::min(x1, x2);
  r.CornerY = PlotSettings.FlipYAxis ? std::max(y1, y2) : std::min(y1, y2);
  r.Width = std::abs(x2 - x1);
  r.Height = std::abs(y2 - y1);
  return r;
}

void ZoomRectangleFactors(const TZoomRectangle& r, std::int32_t imageWidth, std::int32_t imageHeight,
                          float& rhelpx, float& rhelpy) {
  const TDisplayWindows& d = DisplayWindows;
  // A side of zero length leaves the caller's factor as it was and avoids dividing by zero. An
  // image 1000 wide with margins 60 and 40 and a rectangle 300 wide gives 900 / 300 = 3.
  if (r.Width > 0)
    rhelpx = static_cast<float>((imageWidth - d.AxisMarginLeft - d.AxisMarginRight) /
                                static_cast<double>(r.Width));
  if (r.Height > 0)
    rhelpy = static_cast<float>((imageHeight - d.AxisMarginTop - d.AxisMarginBottom) /
                                static_cast<double>(r.Height));
}

// Position 0 gives 1, the unchanged zoom; 50 gives 2 and -25 gives 0.5.
float TrackBarZoomFactor(int position) { return static_cast<float>((position + 50) * 0.02L); }

void UpdateZoomAndScroll(float rhelpx, float rhelpy, float actX, float actY, bool newActValues,
                         const TPrepareWindowView& prepare) {
  TPlotSettings& ps = PlotSettings;
  TDisplayWindows& d = DisplayWindows;
  if (newActValues) {
    // The old offsets and positions belong to the old factors, so they are cleared before the new
    // ranges are set.
    d.WindowHorScrollOffset[1] = d.WindowVerScrollOffset[1] = 0;
    for (int k = 1; k <= 2; ++k)
      DataAnalysisBox(k).HorScrollBar.Position = DataAnalysisBox(k).VerScrollBar.Position = 0;
    // rhelpx and rhelpy belong to the screen axes, while ZoomX is for distance and ZoomY for time.
    // Rotated, factors 3 across and 2 down therefore multiply ZoomX by 2 and ZoomY by 3.
    if (ps.Rotate90Degree) {
      ps.ZoomX *= rhelpy;
      ps.ZoomY *= rhelpx;
    } else {
      ps.ZoomX *= rhelpx;
      ps.ZoomY *= rhelpy;
    }
  }
  SetBarRanges(DataAnalysisBox(1));
  if (prepare) prepare(1);
  if (ps.ShowSecondLine) PrepareFollowingBox(2, prepare);
  // Needs box 1's new range and the steps from its prepared view. The other boxes copy its
  // positions, so they can follow only after this call.
  PositionFirstBox(actX, actY, newActValues);
  FollowFirstBox(2);
  // Boxes 3 and 4 follow box 1 along the same axes as box 2; a rotated
  // display swaps which bar scrolls distance for them as for boxes 1 and 2.
  for (int k = 3; k <= std::min<int>(d.DisplayedLineCount, 4); ++k) {
    PrepareFollowingBox(k, prepare);
    FollowFirstBox(k);
  }
}

// --- the window's commands ---

void GenerateNewPlotScaleAndPlotData(float rhelpx, float rhelpy, float ActX, float ActY,
                                     bool GenerateNewActValues, int WindowNumber) {
  // In this display the request is handed to Reset1Click, and the factors passed in are not
  // applied here.
  if (PlotWindowState.SpeedLayerShow && BoxLayout.LayerShowFillWithVelocities) {
    Reset1Click(TDataAnalysisSender::SpeedButton6);
    return;
  }
  // UpdateZoomAndScroll clears only box 1's offsets, so those of another requesting window are
  // cleared here.
  if (GenerateNewActValues && IsDisplayWindowNumber(WindowNumber)) {
    DisplayWindows.WindowHorScrollOffset[At(WindowNumber)] = 0;
    DisplayWindows.WindowVerScrollOffset[At(WindowNumber)] = 0;
  }
  UpdateZoomAndScroll(rhelpx, rhelpy, ActX, ActY, GenerateNewActValues, PrepareBoxView);
  RedrawBox(1);
  if (PlotSettings.ShowSecondLine) {
    RedrawBox(2);
    for (int k = 3; k <= std::min<int>(DisplayWindows.DisplayedLineCount, 4); ++k)
      RedrawBox(k);
  }
  SyncControls();
}

void ManualZoom1Click() {
  TPlotScaleZoomGlobals& z = PlotScaleZoom;
  if (PlotSettings.PixelsPerTraceMode) {
    platform::ShowWarning(kManualZoomRefused);
    // The button is released again, because no rectangle zoom was armed.
    z.SpeedButton9 = false;
    SyncControls();
    return;
  }
  HideZoomTrackBar();
  z.ManualZoomActive = true;
  z.SpeedButton9 = true;
  DataAnalysisState.Controls.WorkingInfo = kChooseZoomRange;
  z.ManualZoomX = PlotSettings.ZoomX;
  z.ManualZoomY = PlotSettings.ZoomY;
  SyncControls();
}

bool ZoomRectangleMouseUp(std::int32_t x, std::int32_t y) {
  TPlotScaleZoomGlobals& z = PlotScaleZoom;
  TDataAnalysisState& s = DataAnalysisState;
  if (!z.ManualZoomActive || !s.RangeDragActive) return false;
  // Uses the last mouse-move point and not the release point, since that is where the rectangle
  // was last drawn. It has to run before the zoom redraws the box and before the move point is
  // reset below.
  EraseRubberRectangle();
  s.RangeDragActive = false;
  s.Controls.WorkingInfo.clear();
  const TZoomRectangle r = ZoomRectangleOf(s.MouseDownX, s.MouseDownY, x, y);
  // Both sides need a length: a drag 200 wide and 0 high changes no zoom but still ends the mode.
  if (r.Width > 0 && r.Height > 0) ZoomIntoRectangle(r);
  z.ManualZoomActive = false;
  z.SpeedButton9 = false;
  s.MouseMoveX = s.MouseMoveY = 0;
  s.Controls.WorkingInfo.clear();
  if (s.Controls.gpsmap1 && BoxLayoutServices.ResetGpsMapPosition) BoxLayoutServices.ResetGpsMapPosition();
  SyncControls();
  return true;
}

void SmoothZoom1Click() {
  if (PlotSettings.PixelsPerTraceMode) return;
  TPlotScaleZoomGlobals& z = PlotScaleZoom;
  // These saved factors are the base for every later track-bar move, so they must be stored before
  // the bar is used.
  z.ManualZoomX = PlotSettings.ZoomX;
  z.ManualZoomY = PlotSettings.ZoomY;
  TDataAnalysisControls& c = DataAnalysisState.Controls;
  c.TrackBar1Enabled = true;
  c.TrackBar1Visible = true;
  c.WorkingInfo = kSmoothZoomHint;
  SyncControls();
}

void TrackBar1Change(int position) {
  // The plot engine's cached image is never kept for the 2D window, so its
  // flag cannot tell whether there is a plot to zoom: box 1 showing a line can.
  const bool plotShown = DataAnalysisBox(1).ImageVisible && !Header.DataFileNames[1].empty();
  if (!DataAnalysisState.CachedPlotValid && !plotShown) return;
  DataAnalysisState.Controls.TrackBar1Position = position;
  const float f = TrackBarZoomFactor(position);
  // Scales the saved factor and not the current one, so moves do not add up: from a saved 2,
  // position 50 gives 4 and going back to 0 gives 2 again.
  PlotSettings.ZoomX = f * PlotScaleZoom.ManualZoomX;
  PlotSettings.ZoomY = f * PlotScaleZoom.ManualZoomY;
  // "Plot" reuses the shown section unless asked to rebuild it; without the
  // request the new factor would never reach the boxes.
  DataAnalysisState.PlotRebuildRequested = true;
  DataAnalysisBox(2).Image->Repaint();
}

void ActualizePredefinedPalettes() {
  FillPaletteBox();
  const std::int32_t index = Palettes.ColorPaletteIndex;
  // The 3D palette follows the chosen one only when the index is inside the table.
  if (index >= 1 && index <= kMaxColorPalettes) PlotOptionsGlobals.Kor3DPaletteIndex = index;
  SyncControls();
}

void ActualizePredefinedPalettesAndPlotScale(TDataAnalysisSender sender) {
  if (sender != TDataAnalysisSender::PlotOptionsAutoScale) FillPaletteBox();
  ShowPlotScale();
  ShowSplitButtons();
  SyncControls();
}

void Options1Click() {
  LoadFileHeaderOfSlot(1);
  if (PlotScaleZoomServices.ShowPlotOptions) PlotScaleZoomServices.ShowPlotOptions();
}

void ProjectDir1Click() {
  if (PlotScaleZoomServices.RunProjectDirectory) PlotScaleZoomServices.RunProjectDirectory();
}

void AboutClick() {
  if (PlotScaleZoomServices.RunAboutBox) PlotScaleZoomServices.RunAboutBox();
}

void ShowLayerShowColorEntry() {
  TPlotScaleZoomGlobals& z = PlotScaleZoom;
  const std::int32_t n = z.LayerShowColorEdit;
  // A code outside the table leaves the colour, thick and dash controls as they are.
  if (n < 1 || n > kLayerCodeCount) return;
  // Codes count from 1 and the tables from 0, so code 1 is element 0.
  const std::size_t i = At(n - 1);
  z.LayerShowColorA = LayerCodeTable.LayerShowColors[i];
  z.LayerShowThickA = LayerCodeTable.LayerShowThickness[i] != 0;
  z.LayerShowDashA = LayerCodeTable.LayerShowDash[i] != 0;
  SyncControls();
}
