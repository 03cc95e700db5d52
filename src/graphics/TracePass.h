// The middle of the screen plot: reads the traces of the current plot pass
// of a window, prepares each for display and draws it, as point-mode
// columns of colour indices in a palette surface or as wiggles and cells on
// the profile bitmap; counts the traces that carry markers, keeps the
// elevation reference and the line ends up to date. Also the transfer of
// the point-mode surface (magnified when asked) into the bitmap.
#pragma once
#include "graphics/ScreenPlot.h"

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kMaxShownMarkers = 10000;
inline constexpr int kLineEndEntries = 3000;

struct TTracePassGlobals {
  // Traces of the last pass that carry a marker (at most 10000).
  std::int32_t MarkerCount = 0;
  // Line ends of windows 1..4 at entry 3000 - window of each block: x start,
  // x end, y start, y end (entries 1..3000 at their own index).
  std::array<std::vector<double>, 4> ProjectLineEnds{
      std::vector<double>(kLineEndEntries + 1), std::vector<double>(kLineEndEntries + 1),
      std::vector<double>(kLineEndEntries + 1), std::vector<double>(kLineEndEntries + 1)};
  // Receiver spacing of the plotted traces of window 1.
  double LineCoordinateTraceSpacing = 0;
  // No plotted trace of window 1 had receiver x/y (or x/y/z) coordinates.
  bool NoReceiverXYCoordinates = false;
  bool NoReceiverCoordinates = false;
  // Recompute the energy-decay curve at the next plot even when scrolling.
  bool EnergyDecayRecompute = false;
};

inline TTracePassGlobals TracePass;

// Decimation and sizes of the current pass (set by the surface sizing).
struct TTracePassLayout {
  int TraceStep = 1;
  int SampleStep = 1;
  int DrawStep = 1;
  int Columns = 0;
  int Rows = 0;
};

// Whether the trace header read last carries a marker that is shown.
bool TraceCarriesMarker();

// The trace pass of PlotProfile for the data rectangle R of the bitmap.
void RunTracePass(TPlotProfileRequest& request, const TPlotDataRect& R, TTracePassLayout& layout);
// Copies (and with AutoInterpolation magnifies) the work surface into the
// display surface and ANDs it onto R of the bitmap.
void TransferPointModeImage(TPlotProfileRequest& request, const TPlotDataRect& R);
