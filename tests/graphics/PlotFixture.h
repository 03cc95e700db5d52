// A small profile written through the real parameter-file and trace-record
// writers, and the window pieces a screen plot needs (image, bitmap, scroll
// bars, palette surfaces), for the plot tests.
#pragma once
#include "datafile/TraceRecord.h"
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/ScreenPlot.h"
#include "support/TempDir.h"

#include <functional>
#include <memory>
#include <string>

namespace plottest {

struct TProfileLayout {
  int FormatCode = 3;
  int Samples = 20;
  int Traces = 10;
  float TraceIncrement = 1.0f;
  float TimeIncrement = 1.0f;
  double StartTime = 0;
  int MarkerFlag = 0;
  // Sample i of trace t (both from 1); 0 by default.
  std::function<float(int t, int i)> Sample;
  // Changes to the header of trace t after the defaults.
  std::function<void(int t, TTraceHeaderRecord& h)> Trace;
};

// Every global the plot reads or writes back to its start-up state, the
// standard palettes with palette 3 active, dialogs answered from the queue.
void ResetPlotGlobals();

// Writes <folder>/<name> and its parameter file; returns the data file.
std::string WriteProfile(const std::string& folder, const std::string& name, const TProfileLayout& layout);

// A display window: image, bitmap, scroll bars, palette and surfaces.
struct TPlotWindow {
  TImage Image;
  TBitmap Bitmap;
  TScrollBar Hor, Ver;
  std::unique_ptr<TPalette> Palette;
  TDIBSurface Work{1, 1};
  TDIBSurface Display{1, 1};
  TImage Overview{40, 30};
  TImage ColorBar{60, 300};

  TPlotWindow(int width, int height);
  // A request for a full plot of dataFile into window w.
  TPlotProfileRequest Request(const std::string& dataFile, int w = 1);
  // Plots dataFile into window w (full re-plot, header read).
  void Plot(const std::string& dataFile, int w = 1);
};

// The colour of palette-table element e as the 8-bit surfaces show it
// (surface index c + 10 has the colour of element c).
TColor SurfaceColorOfIndex(int c);

} // namespace plottest
