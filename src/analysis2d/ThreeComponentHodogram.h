// The hodogram at the 2D window's cursor: the particle motion of the two
// components of the chosen plane over the analysis window, with its
// linearity and angle, and where each point goes in a picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct THodogram {
  // False: nothing to draw (the picture stays blank).
  bool Drawn = false;
  std::string HorizontalLabel, VerticalLabel;
  // Samples 1..g of the window at [0..g-1].
  std::vector<float> Horizontal, Vertical;
  float Maximum = 0;   // largest absolute value of both series
  float Linearity = 0; // 0..1
  float Angle = 0;     // degrees
};

// The hodogram of the station of trace actTrace (component actComp, the
// header's field-record number) of the data file at time actTime over
// window (time units); box is the display box under the cursor, whose
// number is the component when the analysis sorts by components.
// actTrace comes back as the station's first trace. The header globals
// describe slot 1 again afterwards.
THodogram ComputeHodogram(const std::string& dataFile, double window, double actTime, std::int32_t& actTrace,
                          std::int32_t box, std::int32_t actComp);

struct THodogramPoint {
  int X = 0, Y = 0;
};
// The points in a picture of width x height with text height th: the
// centre is the origin, both axes take the same scale r / Maximum with
// r = min(width, height) / 2 - th - 2; all at the centre when Maximum is 0.
std::vector<THodogramPoint> HodogramPoints(const THodogram& h, int width, int height, int th);
