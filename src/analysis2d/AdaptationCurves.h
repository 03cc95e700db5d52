// The velocity adaptations drawn over the boxes of the 2D window: the curve
// being fitted at the cursor and the stored items of the adaptation list,
// each in the geometry of its box (DataToPixel).
#pragma once
#include "graphics/AdaptationShapes.h"

#include <cstdint>

class TImage;

// Draws the shape into image in the geometry of box w (pen of the symbol
// font, width 2; kind 5 in the layer-show colour of its number).
void PlotAdaptationShape(const TAdaptationShape& s, TImage& image, int w, std::int32_t itemNumber);

// Every item in use: items of window 1 into box 1, those of window 2 into
// box 2 (when secondToo), each picture repainted.
void PlotAdaptationItems(bool secondToo);
