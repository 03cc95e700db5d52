// Drawing pick sets onto a window's image (over its clean work copy) and
// into off-screen pictures with explicit scales. A pick is a small cross or
// dash at its distance and time, placed by the window's geometry; picks
// outside the data area are left out.
#pragma once
#include "graphics/Canvas.h"
#include "model/PickSets.h"

#include <cstdint>

// What the drawing reads of the pick panel of the window that shows picks.
struct TPickDrawingGlobals {
  // Font colour of the pick colour button: the colour of the current picks.
  TColor PickColorPanel = 0x0000FF;
  // Every n-th pick is drawn.
  std::int32_t PickDisplayEveryNth = 1;
  // "use layershow-col.": picks of other codes take the layer-show colour
  // of their code.
  bool UseLayerShowColors = false;
  // The pick code is written beside each pick.
  bool ShowPickCode = false;
  // The code is written without its background box.
  bool PickCodeTransparent = false;
  // Picks come in pairs whose time and depth differences are printed, with
  // the digits and decimals of the global settings.
  bool DifferencePick = false;
  std::int32_t PointNumber = 7, DecimalPointNumber = 2;
};
inline TPickDrawingGlobals PickDrawing;

struct TPickDrawOptions {
  bool ConnectPicks = false;
  // Copy the work image over the display image first.
  bool RestoreFirst = false;
  // Draw in the background colour (erase the symbols).
  bool EraseStyle = false;
  // Draw in the colour of secondary picks.
  bool SecondaryStyle = false;
};

// Picks first..last (1-based, clamped to 1..count) of picks onto display,
// placed by the geometry of the given window (1..12).
void PlotPicksIntoImage(TImage& display, TImage& work, int window, std::int32_t count,
                        const TotalLineGraphRecord& picks, std::int32_t first, std::int32_t last,
                        const TPickDrawOptions& options);

// Picks first..last into a picture with the given scales (the bitmap
// renderer and the printer): no lines, codes or texts.
void DrawPicksIntoBitmap(TCanvas& canvas, std::int32_t count, const TotalLineGraphRecord& picks,
                         std::int32_t first, std::int32_t last, double distanceStart, double timeStart,
                         double timeEnd, float xPerPixel, float yPerPixel, int marginLeft, int marginTop,
                         int width, int height);

// The colour a pick of code takes by the layer-show table (code mod 100,
// 100 for codes up to 0).
TColor LayerShowColorOfCode(std::int32_t code);

// Picks first..count as one polyline in the set's own colour (pen width by
// the symbol font), placed with the given scales; points outside the data
// area break the line. The off-screen renderer draws picks with it.
void DrawPickPolyline(TCanvas& canvas, std::int32_t count, const TotalLineGraphRecord& picks, int height,
                      int width, int marginLeft, int marginTop, double distanceStart, double timeStart,
                      double timeEnd, float xPerPixel, float yPerPixel, std::int32_t first);
// The same with the geometry of window (1..12).
void DrawPickPolylineInWindow(TCanvas& canvas, int window, std::int32_t count,
                              const TotalLineGraphRecord& picks);
