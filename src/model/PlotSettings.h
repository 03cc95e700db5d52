// The plot settings that renderers read and the plot options dialog edits,
// including the options the dialog keeps only in its controls. One instance,
// `PlotSettings`; `PlotSettings = TPlotSettings{}` restores the start-up state.
#pragma once
#include <cstdint>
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
  // The elevation box is enabled only while the non-linear depth axis is off.
  bool ElevationAxisEnabled = true;
  // The user fixed the depth-axis title (the text is DepthAxisEdit).
  bool UserDepthAxisName = false;
  bool Rotate90Degree = false;
  // Off while a view needs its boxes upright (a second line with its layer
  // show): the check box cannot be ticked then.
  bool Rotate90DegreeEnabled = true;
  bool UseTraceHeaderDistances = false;
  // 1D velocity model of the non-linear depth axis.
  std::string DepthAxisVelocityFile;
  // A second line is overlaid on the primary one.
  bool ShowSecondLine = false;
  // The most points that one wiggle polyline takes.
  std::int32_t MaxWiggleSamples = 15000;
  // Drawing mode switches and display-only gains (the display filters act
  // on the drawn samples, never on the data).
  bool ShowAxis = true;
  bool ShowDepthAxis = false;
  bool AutoInterpolation = false;
  bool PixelsPerTraceMode = false;
  bool TraceNormalize = false;
  bool FlipYAxis = false;
  bool UseReductionVelocity = false;
  bool UserZAxisName = false;
  bool AGCGain = false;
  float AGCWindow = 0;
  bool EnergyDecay = false;
  bool Dewow = false;
  float DewowWindow = 0;
  bool TraceGain = false;
  // Factor applied after AGC or energy decay.
  float DataScale = 1;
  // Set by the trace-interpolation dialog while it previews a step on the
  // displayed primary profile.
  bool StripePreviewActive = false;
  // Colour-edit mode of the colour column: exactly one of these is set.
  bool ColorEditRemove = false;
  bool ColorEditChange = true;
  bool ColorEditInterpolate = false;
  bool ColorEditDrag = false;
  // Axis bands in pixels: height of the time-axis band, width of the
  // distance-axis band, and the third band of the 3D window.
  std::int32_t AxisLabelHeight = 40;
  std::int32_t AxisLabelWidth = 50;
  std::int32_t AxisLabelSize3D = 50;
  // Window scaling, and pixels per trace / per sample of the pixel modes.
  float ZoomX = 1;
  float ZoomY = 1;
  float WindowScaleX3D = 1;
  float WindowScaleY3D = 1;
  // Ticks between scale markers.
  std::int32_t TickNumber = 5;
  // Colour-amplitude factor of point mode for normalised traces.
  float PlotScaleNorm = 1;
  // Plot and window backgrounds (0x00BBGGRR).
  std::uint32_t BackgroundColor = 0x00FFFFFF;
  std::uint32_t TotalBackgroundColor = 0x00FFFFFF;
  // The plot options' box that paints the value 0 in TotalBackgroundColor
  // (off while the dialog does not exist).
  bool UseBackgroundColorFor0Value = false;
  // Wiggle line, second-line wiggle and fill colours (0x00BBGGRR).
  std::uint32_t WiggleColor = 0;
  std::uint32_t SecWiggleColor = 0x0000FF;
  std::uint32_t WiggleFillColor = 0;
  // Markers drawn (either marker box of the plot options).
  bool ShowMarker = false;
  // Pixels-per-sample scaling of point mode (with PixelsPerTraceMode).
  bool PixelsPerSampleMode = false;
  // Text of the z-axis field of the plot options.
  std::string UserZAxisText;
  // Plot-options controls that the screen plot, the axes and the trace
  // drawing read directly (the dialog keeps them in step with its boxes).
  bool FlipXAxis = false;
  bool ShowGrid = false;
  bool AxisWithExponent = false;
  bool ManualAxisIncrements = false;
  // Font colour of the grid colour panel (0x00BBGGRR).
  std::uint32_t GridColor = 0x00808080;
  bool ShowAllDataPoints = false;
  bool IgnoreMinColorForAutointerpolation = false;
  // Takes effect only while TraceNormalize is set (the box is enabled then).
  bool ProfileNormalize = false;
  bool ShowSinglePoints = false;
  bool UseLayerShowColors = false;
  bool UseSecColorForIkomp2 = false;
  // Text of the elevation reference edit ("ref.level").
  std::string ElevationReferenceEdit = "0";
  bool UseTraceHeaderEvalationLevel = false;
  bool UseTraceHeaderElevations = false;
  bool ManualColorBarSign = false;
  std::string ManualColorBarSignEdit;
  bool ShowHeadermarker = false;
  bool ShowCommentMarker = false;
  // Gap in pixels between the data area and the axis lines.
  std::int32_t AxisSpace = 5;
  // First colour index of the colour scale.
  std::uint8_t ColorIndexBase = 0;
  // Amplitudes of the first and last palette step (the min and max edits).
  float ClipMinValue = 0;
  float ClipMaxValue = 0;
  // The isoline group of the plot options: texts of its edits (empty at
  // start-up) and its two boxes; the contour lines read them at each draw.
  bool ShowIsolines = false;
  bool ShowIsolineValues = false;
  std::string IsolinesIncrementEdit;
  std::string IsolinesStartEdit;
  std::string IsolinesEndEdit;
  std::string IsolineValuesIncrementEdit;
};

inline TPlotSettings PlotSettings;
