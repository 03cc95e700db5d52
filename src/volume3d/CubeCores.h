// The cores of the core table in the rotated cube: each layer a thick line
// in its layer colour from the top of the core down to the layer's bottom
// (its two-way time from the mean velocity, or its depth), clamped to the
// cube and hidden where the plotted data lie in front of it. The mean
// velocity and bottom time of every layer are written back to the table.
#pragma once
#include "interpretation/CoreTable.h"
#include "volume3d/CubeRenderState.h"

struct TCubeCoreInput {
  TCoreTableGlobals* Cores = nullptr;
  // The core quality setting's third choice: the second class array.
  bool QualityClasses = false;
  bool ShowDepthAxis = false;
  bool ElevationAxis = false, Rotate90 = false;
  double ElevationReference = 0;
  float AdaptationVelocity = 0;
  float VelocityFactor = 1;
  // False for depth data: the layer bottoms are their depths.
  bool TimeAxisIsTime = true;
  bool UseReductionVelocity = false;
  float PlotVelocity = 0;
  double ShotPosition = 0;
};

// Into the image of the running render; returns the number of line pieces drawn.
std::int32_t PlotCoresIntoCube(TCubeRenderContext& c, const TCubeCoreInput& in);
