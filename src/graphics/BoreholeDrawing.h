// The picture of the borehole window: the trajectory as height over length
// along the hole, on the horizontal scale of the 2D window's first box, and
// after a migration the reflectors of its *.VMZ file, one polyline for each
// run of lines with the same code. Files that cannot be read leave only
// the aqua background.
#pragma once
#include "graphics/Canvas.h"

#include <cstdint>
#include <string>

// 0 the trajectory alone, 1 trajectory and migrated reflectors.
inline std::int32_t BoreholeViewMode = 0;

struct TBoreholeView {
  std::int32_t Mode = 0;
  std::string TrajectoryFile;
  std::string ReflectorFile; // mode 1
  // The distance range of the 2D window's first box.
  double DistanceStart = 0, DistanceEnd = 0;
};

void DrawBoreholeView(TCanvas& canvas, const TBoreholeView& view);
