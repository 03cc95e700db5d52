// The rule by which the plots of point sets place a coordinate into the
// cube's bounding box, and "no distortion", which gives axes equal scales.
#pragma once
#include <cstdint>

struct TCubeAxisRange {
  double Min = 0, Max = 0;
  bool Started = false;
  void Take(double v);
  // max - min; 0 or less counts as 1.
  double Extent() const;
};

// box size x (c - min) / extent.
double MapIntoBox(double c, const TCubeAxisRange& range, double boxSize);

// The "no distortion" choice: 0 "no", 1 "XY", 2 "XYZ".
enum class TCubeNoDistortion : std::int32_t { No = 0, XY = 1, XYZ = 2 };

// "XYZ": when one extent is strictly the largest, the two others are widened
// symmetrically about their centres to it (a tie changes nothing). "XY": when
// neither the x nor the y extent is exactly 1, the smaller of the two is
// widened to the larger.
void ApplyNoDistortion(TCubeNoDistortion mode, TCubeAxisRange& x, TCubeAxisRange& y, TCubeAxisRange& z);
