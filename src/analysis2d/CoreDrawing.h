// The cores of the core table drawn as coloured layer bars over a box of
// the 2D window (time or depth axis), with the hit test that selects a
// layer for the core adaptation. Drawing recomputes each layer's mean
// velocity and bottom time, and gives layers without an interval velocity
// the current adaptation velocity.
#pragma once
#include <cstdint>

class TImage;

// Draws every core with layers into image in the geometry of box w; with
// hitTest, hitCore and hitLayer (1-based, 0 for none) name the bar that
// holds pixel (mouseX, mouseY), the last one drawn winning.
void PlotCoresIntoImage(TImage& image, int w, int mouseX, int mouseY, bool hitTest, std::int32_t& hitCore,
                        std::int32_t& hitLayer, bool timeAxis);
