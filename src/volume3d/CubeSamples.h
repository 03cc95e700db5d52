// One box of the volume (a face, a cut plane or a cut of the pick surfaces)
// plotted into the buffers of the running cube render: every sample, and with
// scale factors above 1 every filled-in sub-point around it, is tested against
// the display value range, rotated, projected onto a DIB cell and kept when it
// wins the cell's depth test (nearest with "hide", else largest magnitude).
#pragma once
#include "volume3d/CubeRenderState.h"

// The display value range test ("all", "inside", "outside", "isoline": the
// max edit holds the iso value, the min edit its tolerance); pick mode: v > 0.
bool ValueInDisplayRange(const TCubeControls& c, float v, bool pickMode);

// The box of the context (c.Box, radii c.rx..c.rz) from the volume; nothing
// when the box leaves the volume. Pick mode: the volume holds pick codes,
// 0 where there is none. Contour: the box's twelve edges in black.
void PlotCutIntoCube(TCubeRenderContext& c, const T3DSmallIntArray& volume, bool pickMode, bool contour);

// The cuts z1..z2 of the "full" display along z with all scale factors 1,
// read trace by trace (each trace one run of memory) instead of cut by cut;
// ties of the depth test are broken by the cut-by-cut order, so the picture
// is the one PlotCutIntoCube gives cut after cut.
void PlotFullZCutsIntoCube(TCubeRenderContext& c, const T3DSmallIntArray& volume, std::int32_t z1, std::int32_t z2);
