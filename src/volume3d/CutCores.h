// The cores of the core table drawn into a vertical cut of the 3D window as
// coloured layer bars, with the selection of the layer under the mouse.
#pragma once
#include "volume3d/CutViewHelpers.h"

#include <cstdint>

class TImage;

struct TCoreCutPlacement {
  TCutView View = TCutView::XCut;
  TVolumeGrid Grid;
  std::int32_t CutSmoothingCount = 1;
  // Coordinate across the shown cut (of the window, or of the scroll mode).
  double CutCoordinate = 0;
  double HorizontalStart = 0, VerticalStart = 0, VerticalEnd = 0;
  float XUnitsPerPixel = 1, YUnitsPerPixel = 1;
  std::int32_t AxisMarginLeft = 0, AxisMarginRight = 0, AxisMarginBottom = 0;
  std::int32_t CutImageOffsetX = 0, CutImageOffsetY = 0;
  // Pixels added to the bars' rows (the top margin), and the top of the
  // area the bars are cut to.
  std::int32_t TopOffset = 0;
  // The rows count upwards from VerticalEnd (upward y axis outside the xyz
  // layout).
  bool FlipRows = false;
};

// The core and the layer (1-based; 0 when none) under the mouse.
struct TCoreHit {
  std::int32_t Core = 0, Layer = 0;
};

// Draws every core with layers that lies in the cut (at most half the
// cut's thickness across it) into image; nothing in a slice or a rotated
// view. Layers without interval velocity take the adaptation velocity, and
// the mean velocities and bottom times go into the table. With select, the
// bar holding (mouseX, mouseY), borders included, is the hit (the last one
// drawn wins), it is drawn hatched and its velocity becomes the adaptation
// velocity.
TCoreHit PlotCoresInto3DCut(TImage& image, const TCoreCutPlacement& p, std::int32_t mouseX, std::int32_t mouseY,
                            bool select);
