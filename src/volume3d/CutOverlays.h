// What the cut renderer draws over a cut image besides the data: the sizes
// of the axis label bands and the user's symbol file (texts, polylines,
// circles, rectangles in the coordinates of the cut view).
#pragma once
#include "datafile/RectRoutines.h"

#include <cstdint>
#include <string>
#include <vector>

class TCanvas;

// The mapping of cut-view coordinates to image pixels.
struct TCutPixelMapping {
  double ViewXStart = 0, ViewYStart = 0;
  float XUnitsPerPixel = 1, YUnitsPerPixel = 1;
  std::int32_t AxisMarginLeft = 0, AxisMarginTop = 0;
  std::int32_t CutImageOffsetX = 0, CutImageOffsetY = 0;

  // Pixel column of horizontal coordinate h and row of vertical v, kept
  // within +-32000 so that a wild coordinate cannot overflow the drawing.
  std::int32_t Column(double h) const;
  std::int32_t Row(double v) const;
};

struct TCutAxisLabelSizes {
  std::int32_t AxisLabelWidth = 0, AxisLabelHeight = 0, ColorBarWidth = 0;
};

// Band sizes from the text and number fonts of the settings, measured on
// canvas (whose font is left as the number font): wider labels for
// vertical starts of 10,000 and 1,000,000 or more in size.
TCutAxisLabelSizes ComputeCutAxisLabelSizes(TCanvas& canvas, double DataYStart);

// Draws the symbol file with the canvas's pen and a clear brush; nothing
// when it cannot be opened. Blocks: a kind line (0 text, 1 polyline,
// 2 circles of the radius on the next line, 3 rectangles of the width and
// height on the next line), then vertices or centres "x y z", ended by a
// line starting with "**" or by the end of the file.
void DrawSymbolFileOverlay(TCanvas& canvas, const std::string& SymbolFileName, const TCutPixelMapping& m,
                           double ViewYEnd, bool flipRows);

// One 3D pick marker at pixel (x, y): white when erasing; else the layer
// colour of the pick code (code mod 100, a multiple of 100 taking colour
// 100) when usePickCode, otherwise pickColor. A cross (with the symbol
// font bold: 2 pixels wide, without the extra end pixel) or, with the
// other pick symbol setting, a dash along the cut's rows.
void Draw3DPickSymbol(TCanvas& canvas, std::int32_t x, std::int32_t y, bool erase, std::int32_t pickCode,
                      bool usePickCode, std::uint32_t pickColor);

// The layers 1..500 of a model block (record k at byte 117 + 10102 k, its
// point count an int16 at byte 100, point p at byte 62 + 40 p with x and z
// as Single at bytes 0 and 8) as one polyline per layer through its points
// inside DataRect (bounds included), at most 250 of them; points outside
// are dropped. Rotated: x gives the row and z the column; flipRows counts
// z from ViewYEnd upwards. Pen of the symbol font (2 wide when bold).
void DrawModelContoursIntoCut(TCanvas& canvas, const std::vector<std::uint8_t>& model, const TRect& DataRect,
                              const TCutPixelMapping& m, double ViewYEnd, bool rotated, bool flipRows);

// The position of the other cuts in the xyz layout: a row line and a column
// line across DataRect through the track point (h, v) of this view, black.
// Rotated: h gives the row and v the column; flipRows counts v from
// ViewYEnd upwards.
void DrawCrossingCutLines(TCanvas& canvas, const TRect& DataRect, const TCutPixelMapping& m, double h, double v,
                          double ViewYEnd, bool rotated, bool flipRows);
