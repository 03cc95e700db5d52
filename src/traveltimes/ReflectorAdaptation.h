// One step of the reflector adaptation ("adapt reflector" of the modelling
// window): the reflector's raster points are moved down (or up) by the
// difference of measured and computed reflection times, each pick pair
// correcting the point under its midpoint, then interpolated, smoothed and
// thinned into the new points of the layer. Plain C++; the window runs the
// rays, the iterations and the report.
#pragma once
#include "model/PickSets.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TAdaptationGeometry {
  // Reflector points 1..count (entry 1 the source, not a reflector point):
  // 1-based raster columns and rows, spacing dx from (xMin, zMin).
  std::vector<std::int32_t> Columns, Rows;
  std::int32_t Count = 1;
  double Dx = 1, XMin = 0, ZMin = 0;
  // The deepest depth a new point may take.
  double ZMax = 0;
};

struct TAdaptationStep {
  // Per reflector point (index 2..Count, entries 0 and 1 unused).
  std::vector<double> X, Z, Velocity, NewDepth, Smoothed;
  std::vector<std::int32_t> Hits;
  // The new points of the layer: every W-th reflector point.
  std::vector<double> LayerX, LayerZ;
  std::int32_t Window = 1;
};

struct TAdaptationPicks {
  const TPickRecord* Data = nullptr;
  std::int32_t DataCount = 0;
  const TPickRecord* Computed = nullptr;
  std::int32_t ComputedCount = 0;
  std::int32_t ProjectAxis = 0; // 0 x, 1 y, 2 z: the axis positions are matched on
};

// The step. rasterValue(c, r) gives the model raster's value at 0-based
// column c and row r (a velocity in m/s for seismic models), or a negative
// value outside the raster; each point takes the value one raster increment
// above it (bin = dx / 2). state 1 gives full corrections, state 2 halves
// them. A correction of a pair is 0.5 dt v |cos i| with i the angle of the
// ray from the vertical at the midpoint, the two-way time's change for a
// change of depth. Points without hits between two with hits are
// interpolated, before the first they take its depth, after the last the
// last one's.
TAdaptationStep AdaptReflectorStep(const TAdaptationGeometry& g, const TAdaptationPicks& picks,
                                   const std::function<double(std::int32_t, std::int32_t)>& rasterValue,
                                   std::int32_t state);
