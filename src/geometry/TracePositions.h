// Positions of traces computed from the profile's file header: the start
// and end coordinates of the line and the increments between traces and
// lines.
#pragma once
#include <cstdint>
#include <string>

struct TTracePosition {
  double X = 0, Y = 0, Distance = 0;
  std::int32_t ScanDirection = 0; // 1 along x, 2 along y, 0 other
  bool Computed = false;          // false when neither direction is X or Y
};

// Trace n of line m (m < 1 is taken as 1) from the header globals; with
// threeD the line is a line of a 3D block.
TTracePosition ComputeTracePositionFromHeader(std::int32_t n, std::int32_t m,
                                              const std::string& profileDirection,
                                              const std::string& constantDirection, bool threeD);
