// The 3D picks in the rotated cube: each pick is placed with the geometry of
// the last render and drawn only where the plotted surface under its pixel
// holds its coordinates (within one grid increment); the find mode returns
// the drawn pick nearest to a mouse position.
#pragma once
#include "model/PickSets.h"
#include "volume3d/CubeRenderState.h"

struct TCubePickInput {
  const TotalLineGraphRecord* Picks = nullptr;
  std::int32_t Count = 0;
  TCubeGrid3D Grid;
  std::int32_t ScaleX = 1, ScaleY = 1, ScaleZ = 1;
  std::int32_t Magnification = 100;
  std::int32_t ZMin = 1;
  bool FlipZ = false;
  // The marker colours (Draw3DPickSymbol).
  bool UsePickCode = false;
  std::uint32_t PickColor = 0x0000FF;
};

struct TCubePickHit {
  std::int32_t Number = 0; // 0: none
  std::int32_t X = 0, Y = 0;
};

// The pixel of cube position (x, y, z) in the image of the last render.
TPoint CubePixelOfPosition(const TCubePickInput& in, float x, float y, float z);
// The CubePixelCoordinates cell under an image pixel, scaled by the last
// render's fill factor; false when it lies outside the array.
bool CubeCellUnderPixel(const TCubePickInput& in, std::int32_t X, std::int32_t Y, std::int32_t& i, std::int32_t& j);

// Draw mode (image given): the picks on the surface are drawn; find mode
// (image null): the nearest to (mouseX, mouseY), the first of equals.
// Returns the number of picks on the surface.
std::int32_t Plot3DPicksIntoCube(const TCubePickInput& in, TImage* image, std::int32_t mouseX, std::int32_t mouseY,
                                 TCubePickHit& hit);
