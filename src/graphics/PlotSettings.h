// The plot settings that renderers read and the plot options dialog edits,
// including the options the dialog keeps only in its controls. One instance,
// `PlotSettings`; `PlotSettings = TPlotSettings{}` restores the start-up state.
#pragma once
#include <string>

struct TPlotSettings {
  bool AutoScale = false;
  bool AutoScaleSymmetry = false;
  // Texts of the x- and y-axis fields of the plot options; the flags that the
  // user fixed a title (UserXAxisName, UserYAxisName) are header globals.
  std::string UserXAxisText;
  std::string UserYAxisText;
  bool DepthAxisShowVelocity = false;
  bool NonLinearDepthAxis = false;
  bool ElevationAxis = false;
  // Text of the depth-axis field of the plot options.
  std::string DepthAxisEdit;
};

inline TPlotSettings PlotSettings;
