// Per-window display state of the screen plot. Display windows are numbered
// 1..12 (`WindowNumber`); every array here is indexed by that number
// directly, element 0 unused. The window number is also the display slot
// whose plot range a header read refreshes. One instance, `DisplayWindows`;
// a test resets it with `DisplayWindows = TDisplayWindows{}`.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kDisplayWindowCount = 12;

struct TDisplayWindows {
  using TWindowFloats = std::array<float, kDisplayWindowCount + 1>;

  // Plot range of each window: x in distance units, y in time units (depth
  // units for depth data); the ranges are max - min.
  TWindowFloats PlotXMin{};
  TWindowFloats PlotXMax{};
  TWindowFloats PlotYMin{};
  TWindowFloats PlotYMax{};
  TWindowFloats PlotXRange{};
  TWindowFloats PlotYRange{};

  // Layout of the 2D data-analysis window: with neither split and at most
  // two lines, window 2 is an overlay drawn in the axes of window 1.
  bool HorizontalSplit = false;
  bool VerticalSplit = false;
  // Window 2 laid over window 1 with its own axes (a plot-options choice).
  bool OverlaySplit = false;
  std::int32_t DisplayedLineCount = 2;

  // View state of each window, written by the screen plot's geometry and
  // read by the window code (mouse read-outs, overlays, scroll handlers).
  using TWindowDoubles = std::array<double, kDisplayWindowCount + 1>;
  using TWindowInts = std::array<std::int32_t, kDisplayWindowCount + 1>;
  using TWindowTexts = std::array<std::string, kDisplayWindowCount + 1>;
  // Distance at the left and right edge of the unscrolled view.
  TWindowDoubles WindowViewXStart{};
  TWindowDoubles WindowViewXEnd{};
  // Scroll offsets and distance or time per scroll-bar step.
  TWindowDoubles WindowHorScrollOffset{};
  TWindowDoubles WindowHorScrollStep{};
  TWindowDoubles WindowVerScrollOffset{};
  TWindowDoubles WindowVerScrollStep{};
  // Distance at the first and last visible pixel, and time at the top and
  // bottom of the visible part (on the sample grid).
  TWindowDoubles WindowDistanceStart{};
  TWindowDoubles WindowDistanceEnd{};
  TWindowDoubles WindowDistanceRange{};
  TWindowDoubles WindowTimeStart{};
  TWindowDoubles WindowTimeEnd{};
  TWindowDoubles WindowTimeRange{};
  // Visible traces, traces of the current plot pass, and the visible traces
  // of the previous plot (the base of an incremental scroll).
  TWindowInts WindowFirstTrace{};
  TWindowInts WindowLastTrace{};
  TWindowInts WindowPlotFirstTrace{};
  TWindowInts WindowPlotLastTrace{};
  TWindowInts WindowViewIntB{};
  TWindowInts WindowViewIntC{};
  // Pixel and distance shift of the last incremental scroll.
  TWindowInts WindowViewIntA{};
  TWindowDoubles WindowViewValueC{};
  // Visible samples (1-based); the offset is 0 after every geometry.
  TWindowInts WindowFirstSample{};
  TWindowInts WindowLastSample{};
  TWindowInts WindowSampleOffset{};
  // Distance and time units per pixel of the data area.
  TWindowFloats WindowXPerPixel{};
  TWindowFloats WindowYPerPixel{};
  // Magnification of the point-mode image (1 = none).
  TWindowInts WindowTraceInterpolation{};
  TWindowInts WindowSampleInterpolation{};
  // The header's time and distance unit texts at the last plot.
  TWindowTexts WindowTimeDimension{};
  TWindowTexts WindowDistanceDimension{};
  // Axis tick increments: manual ones, or those the axis routine chose.
  TWindowFloats WindowAxisIncrementX{};
  TWindowFloats WindowAxisIncrementY{};
  TWindowFloats WindowAxisIncrementZ{};
  // Distance range of the current plot block of the off-screen renderers.
  TWindowFloats WindowActXStart{};
  TWindowFloats WindowActXEnd{};
  TWindowFloats WindowBlockXStart{};
  TWindowFloats WindowBlockXEnd{};
  std::int32_t PlotBlockCount = 1;
  std::int32_t PlotBlockIndex = 1;

  // Margins around the data area of the image being drawn, in pixels.
  std::int32_t AxisMarginTop = 0;
  std::int32_t AxisMarginBottom = 0;
  std::int32_t AxisMarginLeft = 0;
  std::int32_t AxisMarginRight = 0;
  // Height of the data area of the last printed or NMO image.
  std::int32_t DataAreaHeight = 0;
};

inline TDisplayWindows DisplayWindows;

inline bool IsDisplayWindowNumber(int w) { return w >= 1 && w <= kDisplayWindowCount; }
