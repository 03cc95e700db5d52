// The trace data of one printed line on its panel of the page: drawn on
// the printer directly (wiggles, slow point mode) or rendered into the
// line's plot bitmap file and stretched onto the panel, in vertical strips
// of the page's x scale when one bitmap would be too large. The wiggles
// over the colours of a point-mode line follow.
#pragma once
#include "graphics/Canvas.h"

#include <string>

struct TPrintPanel {
  float XStart = 0, XEnd = 0, YMin = 0, YMax = 0;
  float XPerPixel = 1, YPerPixel = 1;
  TRect Rect;
  int WidthPx = 0, HeightPx = 0;
};

// The panel of a line from its data rectangle and ranges.
TPrintPanel PrintPanel(const TRect& rect, float xStart, float xEnd, float yMin, float yMax);

// False when the line could not be printed (the message is shown, but for
// a strip that needed strips again); the run then ends its document.
bool PrintLineTraces(TCanvas& printer, TImage& image, int line, const TPrintPanel& panel, bool fastPrint,
                     float printScreenScale);

// file drawn as line w on the panel (its bitmap file and window slot are
// line w's), in strips when it needs them; with ownPlotOptions the file's
// header brings its plot options. False, without a message of its own,
// when it could not be drawn.
bool PrintFileAsLine(TCanvas& printer, TImage& image, const std::string& file, int line,
                     const TPrintPanel& panel, bool ownPlotOptions, bool fastPrint, float printScreenScale);
