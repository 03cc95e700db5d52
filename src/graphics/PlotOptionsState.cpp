/*
 * Translates plot settings to and from dialog item numbers, spreads manual ranges and increments
 * over the display windows, and redraws the window the dialog serves. The routines share Header,
 * PlotSettings, DisplayWindows and PlotOptionsGlobals. For a redraw, RedrawPlotOptionsCaller picks
 * the hooks by caller code; for codes 1 and 2 it copies the settings their 3D views take before
 * any hook runs. ClearPlotOptionChanges has to come after the redraw, which decides by the flags
 * it clears.
 */
#include "graphics/PlotOptionsState.h"

#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "graphics/PaletteColourEditing.h"
#include "graphics/Palettes.h"
#include "graphics/PlotChecks.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "platform/Rounding.h"

#include <cmath>

TPlotOptionsCallerHooks& PlotOptionsCallerHooks(std::int32_t callerCode) {
  // Code 0 names no window; unknown codes share its entry.
  if (callerCode < 0 || callerCode >= kPlotCallerCodeCount) callerCode = 0;
  return PlotOptionsGlobals.CallerHooks[static_cast<std::size_t>(callerCode)];
}

// Example: min -1000 and max 3000 give zero level 1000, half range 2000 and scale 1.024. Going
// back, -2048 / 1.024 + 1000 is -1000 and 4096 / 1.024 - 1000 is 3000.
void SyncPlotScaleAndClipRange(bool FromRange) {
  auto& p = PlotSettings;
  auto& h = Header;
  if (FromRange) {
    h.AmplitudeZeroLevel =
        static_cast<float>((static_cast<long double>(p.ClipMinValue) + p.ClipMaxValue) * 0.5L);
    const long double half = static_cast<long double>(h.AmplitudeZeroLevel) - p.ClipMinValue;
    // Equal limits would divide by zero, so the old scale stays although the zero level has
    // already moved.
    if (half != 0) h.PlotScale = static_cast<float>(2048.0L / half);
    return;
  }
  if (h.PlotScale == 0) return;
  p.ClipMinValue = static_cast<float>(-2048.0L / h.PlotScale + h.AmplitudeZeroLevel);
  // The upper limit builds on the lower one just stored, so these two lines cannot be swapped.
  p.ClipMaxValue = static_cast<float>(4096.0L / h.PlotScale + p.ClipMinValue);
  // fabs lets a reversed range, which a negative scale gives, be rounded too; a span under 100
  // keeps its decimals.
  if (std::fabs(static_cast<long double>(p.ClipMaxValue) - p.ClipMinValue) >= 100) {
    p.ClipMinValue = static_cast<float>(platform::Round(p.ClipMinValue));
    p.ClipMaxValue = static_cast<float>(platform::Round(p.ClipMaxValue));
  }
}

// Not a strict inverse of FillModeOfFillBoxItem: -100 comes back as 100 and 3 as 1. Mode 2 is
// tested before the >= 1 case, which would otherwise take it.
std::int32_t FillBoxItemOfMode(std::int32_t wiggleFillMode) {
  if (wiggleFillMode == 100 || wiggleFillMode == -100) return 0;
  if (wiggleFillMode == 0) return 3;
  if (wiggleFillMode == 2) return 4;
  return wiggleFillMode >= 1 ? 1 : 2;
}

std::int32_t FillModeOfFillBoxItem(std::int32_t item) {
  switch (item) {
  case 0:
    return 100;
  case 1:
    return 1;
  case 2:
    return -1;
  case 3:
    return 0;
  case 4:
    return 2;
  default:
    // An item outside 0..4 keeps the stored mode.
    return Header.WiggleFillMode;
  }
}

// The sample flag counts only together with the trace flag; alone it reads as item 0, and writing
// that item back clears it.
std::int32_t PointmodeScaleItemOfFlags() {
  if (PlotSettings.PixelsPerTraceMode && PlotSettings.PixelsPerSampleMode) return 2;
  if (PlotSettings.PixelsPerTraceMode) return 1;
  return 0;
}

void SetPointmodeScaleFlags(std::int32_t item) {
  PlotSettings.PixelsPerTraceMode = item == 1 || item == 2;
  PlotSettings.PixelsPerSampleMode = item == 2;
}

// If several flags are set, the first in this order wins.
std::int32_t DisplaySplitItemOfFlags() {
  if (DisplayWindows.VerticalSplit) return 0;
  if (DisplayWindows.HorizontalSplit) return 1;
  if (DisplayWindows.OverlaySplit) return 2;
  return 3;
}

void SetDisplaySplitFlags(std::int32_t item) {
  DisplayWindows.VerticalSplit = item == 0;
  DisplayWindows.HorizontalSplit = item == 1;
  DisplayWindows.OverlaySplit = item == 2;
}

void TakeManualAxisIncrements(float dx, float dy, float dz) {
  auto& d = DisplayWindows;
  d.WindowAxisIncrementY[1] = dy;
  d.WindowAxisIncrementX[1] = dx;
  d.WindowAxisIncrementZ[1] = dz;
  for (int n = 2; n <= kDisplayWindowCount; ++n) {
    d.WindowAxisIncrementX[n] = dx;
    d.WindowAxisIncrementY[n] = dy;
    d.WindowAxisIncrementZ[n] = dz;
  }
}

namespace {

// The check a plot runs on a slot; a slot without a file fails quietly
// there, which is of no concern to the dialog.
void CheckSlot(int slot) {
  bool failed = false;
  CheckPlotParameters(failed, Header.DataFileNames[static_cast<std::size_t>(slot)], slot);
}

} // namespace

void TakeManualPlotRange(float yMin, float yMax, float xMin, float xMax) {
  auto& d = DisplayWindows;
  d.PlotYMin[1] = yMin;
  d.PlotYMax[1] = yMax;
  d.PlotXMin[1] = xMin;
  d.PlotXMax[1] = xMax;
  CheckSlot(1);
  for (int n = 2; n <= kDisplayWindowCount; ++n) {
    // Copied from window 1 and not from the arguments, so that a change CheckSlot(1) makes to the
    // range reaches the other windows.
    d.PlotYMin[n] = d.PlotYMin[1];
    d.PlotYMax[n] = d.PlotYMax[1];
    d.PlotXMin[n] = d.PlotXMin[1];
    d.PlotXMax[n] = d.PlotXMax[1];
    CheckSlot(n);
  }
}

void ResetPlotRangesToFullExtent(std::int32_t callerCode) {
  for (int n = 1; n <= kDisplayWindowCount; ++n) {
    std::string& dataFile = Header.DataFileNames[static_cast<std::size_t>(n)];
    if (dataFile.empty()) continue;
    // The reader derives the parameter file and refuses a data file that
    // would be its own parameter file.
    ReadHeaderOfDataFileKeepDisplay(n);
    SetFullPlotRangeOfWindow(n, dataFile);
    CheckSlot(n);
  }
  // Each read in the loop replaces the shared Header: with files in slots 1 and 4 it ends on the
  // header of slot 4.
  if (callerCode != kPlotCallerVelocityAnalysis) ReadHeaderOfDataFileKeepDisplay(1);
}

namespace {

// Calling an empty std::function throws, so unset hooks are skipped here.
void Run(const std::function<void()>& f) {
  if (f) f();
}

void RedrawDataAnalysis(TPlotOptionsCallerHooks& hooks) {
  auto& g = PlotOptionsGlobals;
  g.Kor3DManualRange = Header.ManualPlotRange;
  g.Kor3DShowRightAxis = PlotSettings.ShowDepthAxis;
  g.Kor3DShowAxis = PlotSettings.ShowAxis;
  g.Kor3DAxisIncrementX = DisplayWindows.WindowAxisIncrementX[1];
  g.Kor3DAxisIncrementY = DisplayWindows.WindowAxisIncrementY[1];
  g.Kor3DAxisIncrementZ = DisplayWindows.WindowAxisIncrementZ[1];
  g.Kor3DPaletteIndex = Palettes.ColorPaletteIndex;
  Run(hooks.RecreateAppPalette);
  // Layout wins over geometry: Reset then stands in for the replot, and the geometry flag stays
  // set until ClearPlotOptionChanges.
  if (g.PlotLayoutChanged) {
    Run(hooks.Reset);
  } else if (g.PlotGeometryChanged) {
    Run(hooks.Replot);
    g.PlotGeometryChanged = false;
    if (hooks.VerticalScroll) {
      hooks.VerticalScroll(1);
      if (PlotSettings.ShowSecondLine) hooks.VerticalScroll(2);
    }
  } else {
    Run(hooks.Replot);
  }
}

void Redraw3DInterpretation(TPlotOptionsCallerHooks& hooks) {
  auto& g = PlotOptionsGlobals;
  g.Scan3DManualRange = Header.ManualPlotRange;
  g.Scan3DShowRightAxis = PlotSettings.ShowDepthAxis;
  g.Scan3DShowAxis = PlotSettings.ShowAxis;
  g.Scan3DAxisIncrementX = DisplayWindows.WindowAxisIncrementX[1];
  g.Scan3DAxisIncrementY = DisplayWindows.WindowAxisIncrementY[1];
  g.Scan3DAxisIncrementZ = DisplayWindows.WindowAxisIncrementZ[1];
  g.Scan3DPaletteIndex = Palettes.ColorPaletteIndex;
  Run(hooks.RecreateAppPalette);
  Run(hooks.Replot);
  // The reset follows the replot and is added only when the hook exists and reports true.
  if (hooks.DistortionFree && hooks.DistortionFree()) Run(hooks.Reset);
}

} // namespace

void RedrawPlotOptionsCaller() {
  auto& g = PlotOptionsGlobals;
  // A geometry or layout flag alone redraws nothing; PlotOptionsChanged has to be set as well.
  if (!g.PlotOptionsChanged || g.ActiveLayerShowWindow == kPlotCallerNoDisplay) return;
  TPlotOptionsCallerHooks& hooks = PlotOptionsCallerHooks(g.ActiveLayerShowWindow);
  switch (g.ActiveLayerShowWindow) {
  case kPlotCallerDataAnalysis:
    RedrawDataAnalysis(hooks);
    break;
  case kPlotCaller3DInterpretation:
    Redraw3DInterpretation(hooks);
    break;
  case kPlotCallerTravelTime:
  case kPlotCallerModelling:
    Run(hooks.Reset);
    break;
  default:
    // The velocity analysis and the other callers redraw themselves.
    break;
  }
}

void ClearPlotOptionChanges() {
  auto& g = PlotOptionsGlobals;
  g.PlotOptionsChanged = false;
  g.PlotGeometryChanged = false;
  g.PlotLayoutChanged = false;
  g.PlotVelocityChanged = false;
  PaletteColourEditing.PaletteColorsChanged = false;
}
