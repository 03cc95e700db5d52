// What the array-geometry view draws: each channel's antenna relative to the
// GPS antenna from ASCII/CorrectOffset.txt (channel, in-line offset,
// cross-line offset per line), x across the profile and y along it, with the
// axis ranges the view shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TArrayGeometryPoint {
  std::int32_t Channel = 0;
  double X = 0; // cross-line offset
  double Y = 0; // minus the in-line offset
};

struct TArrayGeometry {
  std::vector<TArrayGeometryPoint> Points; // channels up to the data's channel number
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
  // The shown scales: x with 5 %, y with 20 % margins.
  double AxisMinX() const { return MinX - 0.05 * (MaxX - MinX); }
  double AxisMaxX() const { return MaxX + 0.05 * (MaxX - MinX); }
  double AxisMinY() const { return MinY - 0.2 * (MaxY - MinY); }
  double AxisMaxY() const { return MaxY + 0.2 * (MaxY - MinY); }
  // Labels sit this far below their mark.
  double LabelDrop() const { return 0.1 * (MaxY - MinY); }
};

// The geometry of the lines of channels up to maxChannel (lines that do not
// start with three numbers end the reading).
TArrayGeometry ArrayGeometryOfLines(const std::vector<std::string>& lines, double maxChannel);
// Reads <project>/ASCII/CorrectOffset.txt. False (message shown): the file
// cannot be opened.
bool ReadArrayGeometry(TArrayGeometry& geometry);
// "x: <x>   y: <y>", each with 7 significant digits.
std::string ArrayGeometryMouseText(double x, double y);
