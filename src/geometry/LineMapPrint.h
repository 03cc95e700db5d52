// The line map on paper ("print actual map"): the axis lengths from the
// print scales, the page layout of the print setup, the background and the
// map drawn into the map rectangle on the sheet, then the general comment,
// the frame and the header boxes. The screen map and its scales are as
// before afterwards.
#pragma once
#include "graphics/Canvas.h"

#include <functional>

// The map rectangle on the page, in device pixels of the printable area.
struct TLineMapPaperRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

// Prints the map to the current printer. drawBackground (may be empty)
// paints the background picture into the rectangle with the map's scales
// for paper already set. False when nothing was printed (the reason was
// said).
bool PrintLineMap(const std::function<void(TCanvas&, const TLineMapPaperRect&)>& drawBackground);

// The print box (cm) "print actual map" lays out with the current print
// setup, for the print preview; false when the map has no range or the box
// does not fit the page (the reason was said).
bool MeasureLineMapPrint(float& widthCm, float& heightCm);
