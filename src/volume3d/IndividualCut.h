// The individual (oblique) cut through the 3D cube: the plane through three
// points given as sample numbers, its tolerance, the azimuth and dip
// read-outs, the cabinet sketch of the cube with the cut, and the ten
// integers of the definition kept in lines 17..26 of the project's
// "PARM.TSL".
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TIndividualCutPlane {
  // A·x + B·y + C·z + D = 0 in sample numbers, one of A, B, C being 1; all
  // 0 before the first plane and for points that make none, so that every
  // point passes.
  double A = 0, B = 0, C = 0, D = 0;
  double Tolerance = 0;
};
inline TIndividualCutPlane IndividualCutPlane;

// The point in sample numbers (1-based) along x, y, z.
struct TIndCutPoint {
  std::int32_t X = 1, Y = 1, Z = 1;
};

// The plane through the points with tolerance fillScale · 0.5 / 100
// (100 % is half a sample along the axis whose coefficient is 1).
TIndividualCutPlane MakeIndividualCutPlane(const std::array<TIndCutPoint, 3>& points, std::int32_t fillScale);

bool OnIndividualCut(const TIndividualCutPlane& plane, double x, double y, double z);

// Azimuth in radians, [0, 2π): direction of the plane's trace at z = 0 with
// x and y scaled by their increments, from the x axis towards y; π/2 when B
// is 0.
double IndividualCutAzimuth(const TIndividualCutPlane& plane, double incrementX, double incrementY);

// Dip in radians, [0, 2π), from the real coordinates of the three points
// (z already converted to depth): the first pair of differing z gives the
// angle of (horizontal distance, z2 - z1); 0 when all z are equal.
double IndividualCutDip(const std::array<std::array<double, 3>, 3>& real);

// The cabinet projection of the sketch: edge length e and depth offset s
// from the image width, the maxima of the point controls.
struct TIndCutSketch {
  std::int32_t Edge = 0, Depth = 0;
  double MaxX = 0, MaxY = 0, MaxZ = 0;
  bool FlipZ = false;
  // False without a volume (a maximum of 0): only the outline is drawn.
  bool HasVolume() const { return MaxX > 0 && MaxY > 0 && MaxZ > 0; }
  // Column and row of sample point (u, v, w).
  std::pair<std::int32_t, std::int32_t> Project(double u, double v, double w) const;
};
TIndCutSketch MakeIndCutSketch(std::int32_t imageWidth, double maxX, double maxY, double maxZ, bool flipZ);

// The pixels of the cut's points in the cube range (one column left of the
// projection), a point projecting onto the last set pixel skipped.
struct TIndCutRange {
  std::int32_t MinX = 1, MaxX = 0, MinY = 1, MaxY = 0, MinZ = 1, MaxZ = 0;
};
std::vector<std::pair<std::int32_t, std::int32_t>> IndCutSketchPixels(const TIndCutSketch& sketch,
                                                                      const TIndCutRange& range,
                                                                      const TIndividualCutPlane& plane);

// The four lines of the outline (front square, top face, right side) as
// segments (x1, y1, x2, y2).
std::vector<std::array<std::int32_t, 4>> IndCutSketchOutline(const TIndCutSketch& sketch);

