// The elevation at a trace point from a topography table of up to 65000
// points, as InterpolateSurfaceElevation gives it (the nearest point of each
// quadrant, ties to the earlier point of the file, inverse-distance
// weights), without passing every point for every trace: the points are
// sorted into a grid of cells of about two points each, and a query looks
// at the cells around its point ring by ring until no farther cell can
// hold a nearer point of a quadrant still open.
#pragma once
#include "processing/MigrationVelocities.h"

#include <cstdint>
#include <vector>

class TSurfaceElevationIndex {
public:
  // The table must stay as it is while the index is used.
  explicit TSurfaceElevationIndex(const TTopographyTable& table);
  float Elevation(double x, double y, bool squaredDistance) const;

private:
  const TTopographyTable& table_;
  // Without a grid (coordinates that are no finite numbers) every point is
  // passed, as the plain interpolation does.
  bool grid_ = false;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  std::int32_t nx_ = 0, ny_ = 0;
  // The points of cell (i, j) are order_[start_[c] .. start_[c + 1]) with
  // c = j · nx + i, in file order.
  std::vector<std::int32_t> start_, order_;
};
