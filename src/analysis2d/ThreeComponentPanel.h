// The 3-component analysis of the 2D window ("3-comp"): how the components
// of a three-component line are arranged in the boxes, which plane the
// polarisation uses and whether wiggles are coloured by its angle. The
// routines change the window state (PlotWindowState, the header globals,
// the box layout); the window shows it and replots.
#pragma once
#include <cstdint>
#include <functional>

struct TThreeComponentPanelState {
  // Which options of the panel are enabled: "show", "colored", "use colors
  // f.3.comp.", "save".
  bool ViewEnabled = false;
  bool ColoredEnabled = true;
  bool ColorTransferEnabled = false;
  bool SaveEnabled = true;
  // "colored" checked, and the wiggle fill mode before it was.
  bool ColoredChecked = false;
  std::int32_t SavedWiggleFillMode = 50;
  // The window's help context (17700 while the analysis is on).
  std::int32_t HelpContext = 10000;
};
inline TThreeComponentPanelState ThreeComponentPanel;

// What the routines need of the window and of the layers above.
struct TThreeComponentPanelHooks {
  // Makes sure the primary line's traces carry the components 1, 2, 3.
  std::function<void()> CheckPrimaryHeaders;
  // Leaves the layer-show mode (the analysis and the layer show exclude
  // each other).
  std::function<void()> SwitchOffLayerShow;
  // Replot at full extent.
  std::function<void()> Replot;
};
inline TThreeComponentPanelHooks ThreeComponentPanelHooks;

// "3-comp" / "&3-component-analysis" with the button's new state.
void SwitchThreeComponentAnalysis(bool on);
// "sorting": 0 "ensembles" (one box of all traces), 1 "components" (a box
// per component).
void ThreeCompSortBoxClick(std::int32_t sorting);
// "show": 0 "xyz", 1 "xy", 2 "xz", 3 "yz", 4 "x", 5 "y", 6 "z".
void ThreeCompViewClick(std::int32_t view);
// "planes": 0 "xy", 1 "xz", 2 "yz", 3 "xyz" (neither colouring nor save).
void ThreeCompPlanesClick(std::int32_t plane);
// With the components in boxes of their own ("components" sorting): the
// component box n shows by the "show" choice, 0 x, 1 y, 2 z (a box beyond
// the third shows z); -1 in any other arrangement. The box draws every
// third trace from this one on, and the picks of those traces.
std::int32_t ComponentOfBox(int n);
// "colored": wiggles coloured by the polarisation angle.
void ThreeCompColorAssignmentClick(bool checked);
// "dipole/frame": the angle scale of the colouring.
void ThreeCompGPRClick(bool checked);
