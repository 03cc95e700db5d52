// The layer bars of the cores in the core table, in profile units: where
// each layer of each core begins and ends along the vertical axis (time or
// depth) and its colour. The screen and the printer map them onto their
// own pixels and draw them with the same bar. Working them out completes
// the table: a layer without interval velocity takes the adaptation
// velocity, and each layer's mean velocity and bottom time are stored.
#pragma once
#include "graphics/Canvas.h"

#include <cstdint>
#include <vector>

struct TCoreLayerBar {
  double X = 0, Top = 0, Bottom = 0; // distance; vertical values of the axis
  TColor Colour = clWhite;
  std::int32_t Core = 0, Layer = 0, Quality = 0; // 1-based core and layer
};

// Every layer of every core with layers, in table order.
std::vector<TCoreLayerBar> CoreLayerBars(bool timeAxis);

// Draws bar (pixels) cut to area; hatched for the layer that is hit. With
// the quality column on, its quality box follows at the right, uncut; the
// first layer carries the core's label.
void DrawCoreLayerBar(TCanvas& canvas, const TRect& bar, const TRect& area, const TCoreLayerBar& b, bool hit);
