// A small profile written through the real parameter-file and trace-record
// writers, and the window pieces a screen plot needs (image, bitmap, scroll
// bars, palette surfaces), for the plot tests.
#pragma once
#include "datafile/TraceRecord.h"
#include "graphics/Canvas.h"
#include "graphics/DIBSurface.h"
#include "graphics/ScreenPlot.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace plottest {

// 10 traces of 20 samples in format 3, 1 apart, all samples 0; every trace
// in ensemble 1 with gain 1; the parameter file has plot scale 32 and the
// marker flag below.
struct TProfileLayout : testsupport::TSyntheticProfile {
  int MarkerFlag = 0;
  TProfileLayout() {
    Samples = 20;
    Traces = 10;
    TraceIncrement = 1.0f;
    Sample = [](int, int) { return 0.0f; };
  }
};

// Every global the plot reads or writes back to its start-up state, the
// standard palettes with palette 3 active, dialogs answered from the queue.
void ResetPlotGlobals();

// Writes <folder>/<name> and its parameter file and puts it in slot 1;
// returns the data file.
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
