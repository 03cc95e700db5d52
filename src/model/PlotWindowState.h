// The state of the 2D data-analysis window and of the dialogs beside it that
// the profile plot reads: the 3-component analysis, the speed buttons and
// menu items that change how a plot is drawn, and the few controls of the
// trace-interpolation and global-settings dialogs the display looks at. The
// window keeps these values in step with its controls; code that runs
// without the window (tests, the off-screen renderers) reads the values they
// start with. One instance, `PlotWindowState`; a test resets it with
// `PlotWindowState = TPlotWindowState{}`.
//
// Where the plot changes a plot option itself (it unchecks FlipXAxis or
// Rotate90Degree, writes the elevation reference), it calls the setters at
// the end of this file, so that the plot options dialog can run the same
// handler that a click on its control runs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct TPlotWindowState {
  // 3-component analysis ("3-comp" button down), its option "colored" and
  // whether that option was enabled when the analysis was switched on.
  bool ThreeComponentMode = false;
  bool ThreeComponentColored = false;
  bool ThreeComponentColoredEnabled = false;
  // "sorting": 0 "ensembles", 1 "components".
  std::int32_t ThreeCompSortBox = 0;
  // "show": 0 "xyz", 1 "xy", 2 "xz", 3 "yz", 4 "x", 5 "y", 6 "z".
  std::int32_t ThreeCompView = 0;
  // "use colors f.3.comp.".
  bool ThreeCompColorTransfer = false;
  // "planes": 0 "xy", 1 "xz", 2 "yz", 3 "xyz".
  std::int32_t ThreeCompPlanes = 0;
  // "start time for analysis window": 0 "act.time", 1 "-wind./2", 2 "-window".
  std::int32_t ThreeCompAnalysisStart = 0;
  // "dipole/frame" and "angle on y-coord.".
  bool ThreeCompGPR = false;
  bool ThreeCompYCoord = false;
  // Length of the analysis window (time units of the profile).
  float ThreeCompAnalysisWindow = 0;

  // Speed buttons down: layer show, picking, velocity adaptation; the menu
  // item of the two-column data display checked.
  bool SpeedLayerShow = false;
  bool SpeedPick = false;
  bool SpeedVelAdaptation = false;
  bool Add2ColumData = false;
  // "use 3D picks": the plot records the line ends of windows 1..4.
  bool PickUse3DPicks = false;
  // Trace-header labelling and its four mode flags, and the core display.
  bool TraceHeaderAxis = false;
  bool TraceHeaderAxisTimeCollect = false;
  bool TraceHeaderAxisAtMinDistance = false;
  bool TraceHeaderAxisAtTheBottom = false;
  bool TraceHeaderAxisAtTheTop = false;
  bool CoreData = false;

  // The trace-interpolation dialog exists, and its options "remove stripes"
  // and "move traces" (edit-value times relative to the profile's start).
  bool TraceInterpolationExists = false;
  bool RemoveStripes = false;
  bool MoveTraces = false;

  // The 2D window's open-file dialog as the non-linear depth axis borrows
  // it: fills fileName and returns true when a file was chosen. Unset (no
  // window) counts as cancelled.
  std::function<bool(std::string& fileName, const std::string& initialDirectory, const std::string& filter)>
      OpenVelocityFileDialog;
  // Shows the busy cursor during a full re-plot (true) and the default one
  // afterwards (false).
  std::function<void(bool busy)> SetBusyCursor;
};

inline TPlotWindowState PlotWindowState;

// Handlers the plot options dialog binds to its controls; each runs after
// the setter has stored the new value.
struct TPlotOptionHandlers {
  std::function<void()> FlipXAxisClick;
  std::function<void()> Rotate90DegreeClick;
  std::function<void()> ElevationReferenceEditChange;
};

inline TPlotOptionHandlers PlotOptionHandlers;

// The plot's own changes of plot options.
void SetPlotOptionFlipXAxis(bool checked);
void SetPlotOptionRotate90Degree(bool checked);
void SetElevationReferenceText(const std::string& text);
// The number in the elevation reference edit; 0 when it holds none (an
// empty or unreadable text).
float ElevationReferenceValue();
