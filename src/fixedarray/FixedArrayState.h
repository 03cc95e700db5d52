// The state of the fixed-array viewer: the loaded line set (parallel lines of
// a multichannel-array survey, ordered by their profile-constant coordinate),
// the time-slice set built over it and the cursor under the mouse. One
// instance, `FixedArray`; a test resets it with `FixedArray = TFixedArrayGlobals{}`.
// The display windows of the viewer in the shared per-window arrays are 9
// (transverse section), 10 (current line), 11 (next line) and 12 (time slice).
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int kMaxFixedArrayLines = 128;
inline constexpr int kTransverseWindow = 9;
inline constexpr int kCurrentLineWindow = 10;
inline constexpr int kSecondLineWindow = 11;
inline constexpr int kTimeSliceWindow = 12;

struct TFixedArrayGlobals {
  // The line set, indexed 1..FixedArrayLineCount (element 0 unused).
  std::int32_t FixedArrayLineCount = 0;
  std::array<std::string, kMaxFixedArrayLines + 1> FixedArrayLineFiles{};
  std::array<double, kMaxFixedArrayLines + 1> FixedArrayLineCrossPositions{};
  std::array<double, kMaxFixedArrayLines + 1> FixedArrayLineStartPositions{};
  std::string FixedArrayLineDirectory;
  double FirstLineCrossPosition = 0;
  double LastLineCrossPosition = 0;
  // Transverse raster increment, > 0 after every load; 0 while no set
  // has given one (a single line then has no known spacing).
  double LineSpacing = 0;
  std::int32_t CurrentLineIndex = 1;
  std::int32_t SecondLineIndex = 1;
  double CurrentLineCrossPosition = 0;

  // Palette of the time-slice window (the line windows use the plot
  // options' Kor3DPaletteIndex).
  std::int32_t TimeSlicePaletteIndex = 3;
  // Track-bar positions last plotted; 0 forces the next replot.
  std::int32_t LastProfileTrackPosition = 0;
  std::int32_t LastSliceTrackPosition = 0;
  // Set while the window moves its own track bars or generates slices, so
  // that their change events do not replot.
  bool FixedArrayUpdatingControls = false;

  // The mouse: pixel of a drag's start and its last position (0 after a
  // drag ends), the distance and time of the start, a rubber-band drag under
  // way, and the rectangle zoom armed (with the zoom factors it started from).
  std::int32_t MouseDownX = 0, MouseDownY = 0;
  std::int32_t MouseMoveX = 0, MouseMoveY = 0;
  double MouseDataX = 0, MouseDataY = 0;
  bool AdaptationDragActive = false;
  bool ManualZoomActive = false;
  float ManualZoomX = 1, ManualZoomY = 1;

  // The autoscroll along the lines runs towards larger or smaller
  // positions; cleared to stop it.
  bool AutoScrollForward = false;
  bool AutoScrollBackward = false;

  // The time-slice set.
  bool TimeSlicesAvailable = false;
  float SliceSetStartTime = 0;
  float SliceSetEndTime = 0;
  double SliceTimeWindow = 0;
  double CurrentSliceTime = 0;
  std::string TimeSliceFileName;
  std::string TransverseFileName;

  // The cursor: distance along the lines (also where the transverse section
  // is cut), time, trace and sample under the mouse.
  double CursorDistance = 0;
  double CursorTime = 0;
  std::int32_t CursorTraceNumber = 0;
  std::int32_t CursorSampleNumber = 0;

  // Receiver coordinates of the first and last visible trace of the
  // current line, kept after each plot of it for the map windows.
  double ShownLineStartX = 0;
  double ShownLineStartY = 0;
  double ShownLineEndX = 0;
  double ShownLineEndY = 0;
};

inline TFixedArrayGlobals FixedArray;
