// What the cube view window shows and the few values the tools that open it
// hand over: the content (`Cube3DDataType`), the limits of its marks and the
// files of the borehole and ray plots.
#pragma once
#include <cstdint>
#include <string>

struct TCubeViewGlobals {
  // 0 point cloud of the loaded volume, 1 picks, 2 3-component hodogram,
  // 3 refraction time terms, 4 source and receiver positions, 5 borehole
  // path with migrated picks, 6 tomography rays.
  std::int32_t Cube3DDataType = 0;
  std::int32_t CubeMaxPoints = 50000;
  std::int32_t CubeHodogramMaxPoints = 10000;
  // Set while the view's angles are copied into the scroll bars.
  bool CubeAngleSyncActive = false;
  // The migrated picks of the borehole plot.
  std::string AuxiliaryFileName;
  // The ray file of the tomography plot and its colouring by velocity.
  std::string ModellingRayFileName;
  bool ShowColorRays = false;
};
inline TCubeViewGlobals CubeView;

// An angle brought into 0..360 by adding or subtracting 360.
double CubeAngleIn360(double angle);
