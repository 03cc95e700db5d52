// The rubber rectangle of a drag (zoom range, auto-pick region): drawn in
// not-xor mode with a black pen 2 pixels wide over a clear brush, so that
// drawing it twice leaves the picture as it was.
#pragma once
#include "graphics/Canvas.h"

// The rectangle from (x1, y1) to (x2, y2) on the image, which is repainted;
// the brush is kept and the pen goes back to copy mode, 1 pixel wide.
void DrawRubberRectangle(TImage& image, int x1, int y1, int x2, int y2);
