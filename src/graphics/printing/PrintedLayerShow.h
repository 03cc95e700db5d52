// The layer show on paper: the boundary times as lines over line 1's
// panel, and the interpretation panel below it with the boundaries by
// depth (optionally filled with each layer's colour) and the legend of the
// layer names, as the 2D window's layer show draws them on screen. At most
// one column of the file is drawn per printer pixel.
#pragma once
#include "graphics/Canvas.h"
#include "graphics/LayerShowDrawing.h"
#include "graphics/printing/PrintedLine.h"

#include <functional>
#include <string>

// What the print takes of the window's layer show: the file it shows and
// the states of its panel. False (or unset): no layer show is shown.
struct TPrintedLayerShowHooks {
  std::function<bool(std::string& fileName, TLayerShowDrawOptions& options)> Shown;
};
inline TPrintedLayerShowHooks PrintedLayerShowHooks;

// What one printed layer show draws.
struct TPrintedLayerShow {
  std::string FileName;
  TLayerShowDrawOptions Options;
  bool TimeLines = true;  // the print setup's "print profile"
  bool DepthPanel = true; // "print interpretation"
  // The pixel width of thick lines (the setting's, times the printer's pen
  // factor for the boundaries by depth).
  int ThickLine = 2, PenFactor = 1;
};

// Draws show over line (time lines) and depth (its panel, YMin..YMax in
// depth units). False, with nothing drawn, when the file cannot be read or
// its column increment is not positive; the page goes on without it.
bool PrintLayerShowOverlay(TCanvas& printer, const TPrintedLayerShow& show, const TPrintPanel& line,
                           const TPrintPanel& depth);
