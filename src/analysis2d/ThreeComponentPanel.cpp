/*
 * Turns the choices of the three-component panel into changes of the shared window state: the
 * number and split of the boxes, the files in the slots, and the scale and fill of the wiggles.
 * The sorting and view routines set the layout first and then replot and reload the trace
 * distances. ComponentOfBox reads the resulting sorting and view back to tell which component a
 * box shows. Work that belongs to the window goes through the hooks.
 */
#include "analysis2d/ThreeComponentPanel.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/SlotLoading.h"
#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"

#include <algorithm>

namespace {

// A hook may be unset; calling an empty std::function would throw std::bad_function_call.
void Call(const std::function<void()>& f) {
  if (f) f();
}

void SetInfo3Visible(bool visible) { DataAnalysisBox(3).Info.Visible = visible; }

void SplitsOff() {
  DisplayWindows.HorizontalSplit = false;
  DisplayWindows.VerticalSplit = false;
}

void ReplotAndReloadDistances() {
  Call(ThreeComponentPanelHooks.Replot);
  LoadTraceDistancesOfPrimaryLine();
}

// Boxes 2 and 3 show the primary line too (its other components).
void PrimaryIntoSlots(int last) {
  for (int slot = 2; slot <= last; ++slot)
    Header.DataFileNames[static_cast<std::size_t>(slot)] = Header.DataFileNames[1];
  Call(ThreeComponentPanelHooks.CheckPrimaryHeaders);
}

// The colour scale of angles: 0..360 degrees, or -180..180 with the
// dipole/frame analysis.
void SetAngleScale(bool dipoleFrame) {
  Header.PlotScale = dipoleFrame ? 11.375f : 22.75f;
  Header.AmplitudeZeroLevel = dipoleFrame ? 180.0f : 0.0f;
}

void ThreeBoxes() {
  DisplayWindows.DisplayedLineCount = 3;
  PlotSettings.ShowSecondLine = true;
  SetInfo3Visible(true);
  SplitsOff();
  PrimaryIntoSlots(3);
}

} // namespace

void SwitchThreeComponentAnalysis(bool on) {
  PlotWindowState.ThreeComponentMode = on;
  auto& panel = ThreeComponentPanel;
  // Switching off leaves the sorting, the view and the box layout as they are, which is why
  // ComponentOfBox tests ThreeComponentMode before the sorting.
  if (!on) {
    panel.HelpContext = 10000;
    panel.ColoredChecked = false;
    PlotWindowState.ThreeComponentColored = false;
    return;
  }
  Header.PlotMode = "Wigglemode";
  PlotWindowState.ThreeCompSortBox = 0;
  panel.ViewEnabled = false;
  PlotWindowState.ThreeComponentColoredEnabled = panel.ColoredEnabled;
  DisplayWindows.DisplayedLineCount = 2;
  Settings.DataAnalysis.ShowAmplitudes = true;
  PlotSettings.EnergyDecay = false;
  panel.HelpContext = 17700;
  if (PlotWindowState.SpeedLayerShow) Call(ThreeComponentPanelHooks.SwitchOffLayerShow);
  Call(ThreeComponentPanelHooks.CheckPrimaryHeaders);
}

void ThreeCompSortBoxClick(std::int32_t sorting) {
  // Any value other than 1 counts as sorting by ensembles.
  PlotWindowState.ThreeCompSortBox = sorting == 1 ? 1 : 0;
  if (PlotWindowState.ThreeCompSortBox == 0) {
    ThreeComponentPanel.ViewEnabled = false;
    DisplayWindows.DisplayedLineCount = 1;
    PlotSettings.ShowSecondLine = false;
    SetInfo3Visible(false);
    SplitsOff();
  } else {
    ThreeComponentPanel.ViewEnabled = true;
    // Sorting by components starts with all three boxes, whatever view was chosen before.
    PlotWindowState.ThreeCompView = 0;
    ThreeBoxes();
  }
  ReplotAndReloadDistances();
}

void ThreeCompViewClick(std::int32_t view) {
  PlotWindowState.ThreeCompView = view;
  if (view == 0) {
    ThreeBoxes();
  } else if (view <= 3) {
    // The views of two components need two boxes, so only slot 2 gets the primary line.
    DisplayWindows.HorizontalSplit = true;
    DisplayWindows.VerticalSplit = false;
    DisplayWindows.DisplayedLineCount = 2;
    PlotSettings.ShowSecondLine = true;
    PrimaryIntoSlots(2);
    SetInfo3Visible(false);
  } else {
    DisplayWindows.DisplayedLineCount = 1;
    PlotSettings.ShowSecondLine = false;
    SetInfo3Visible(false);
  }
  ReplotAndReloadDistances();
}

std::int32_t ComponentOfBox(int n) {
  const auto& w = PlotWindowState;
  if (!w.ThreeComponentMode || w.ThreeCompSortBox != 1) return -1;
  // first counts components from 1 until the return makes it 0-based. In view 2 (xz), box 2 gives
  // 3 and so returns 2 for z; in view 3 (yz), box 1 gives 2 and returns 1 for y.
  int first = n;
  switch (w.ThreeCompView) {
  case 0:
  case 1:
    break;
  case 2:
    first = n == 1 ? 1 : n + 1;
    break;
  case 3:
    first = n + 1;
    break;
  default:
    // Views 4, 5 and 6 show a single component: view 5 gives 2, returned as 1 for y, whatever the
    // box.
    first = w.ThreeCompView - 3;
    break;
  }
  // The clamp catches boxes beyond the view's components: box 3 in view 3 gives 4, which becomes 3
  // and returns 2.
  return std::clamp(first, 1, 3) - 1;
}

void ThreeCompPlanesClick(std::int32_t plane) {
  PlotWindowState.ThreeCompPlanes = plane;
  auto& panel = ThreeComponentPanel;
  panel.ColoredEnabled = plane != 3;
  panel.SaveEnabled = plane != 3;
  // With "xyz" the transfer option keeps what it was; otherwise it is open.
  if (plane != 3) panel.ColorTransferEnabled = true;
  PlotWindowState.ThreeComponentColoredEnabled = panel.ColoredEnabled;
}

void ThreeCompColorAssignmentClick(bool checked) {
  auto& panel = ThreeComponentPanel;
  panel.ColoredChecked = checked;
  PlotWindowState.ThreeComponentColored = checked;
  panel.ColorTransferEnabled = checked;
  if (!checked) {
    Header.ValueDimension = "amplitude";
    Header.WiggleFillMode = panel.SavedWiggleFillMode;
    return;
  }
  Header.PlotMode = "Wigglemode";
  // Must be taken before the fill mode becomes 0, because unchecking puts this value back.
  panel.SavedWiggleFillMode = Header.WiggleFillMode;
  Header.WiggleFillMode = 0;
  SetAngleScale(PlotWindowState.ThreeCompGPR);
  Header.ValueDimension = "angle \xB0";
}

void ThreeCompGPRClick(bool checked) {
  PlotWindowState.ThreeCompGPR = checked;
  SetAngleScale(checked);
}
