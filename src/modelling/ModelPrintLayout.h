// The page geometry of a printed model: the axis lengths of a print to
// scale, taken from the shown range while the printout covers the whole
// model, and the vertical strips in which a raster too large for one
// picture is printed side by side.
#pragma once
#include "model/PrintSettings.h"

#include <cstdint>
#include <vector>

// With the scale outputs on, the x and z axis lengths (cm) of the shown
// range at the print scales; f is the distance units per metre.
void ModelPrintAxisLengths(float viewXMin, float viewXMax, float viewZMin, float viewZMax, float f,
                           TPrintSettings& s);

// Part k (from 1) of n starts at left + (k - 1) * (width div n) and is
// width div n wide; a last narrower part takes the width n parts leave.
// xStart is the x at the left edge, xPerPixel the scale, so that each part
// knows the model x at its own left edge.
struct TModelPrintStrip {
  int Left = 0, Width = 0;
  float XStart = 0;
};
std::vector<TModelPrintStrip> ModelPrintStrips(int left, int width, int n, float xStart, float xPerPixel);

// The parts a raster picture of width x height pixels needs when one
// picture may hold at most maxBytes (4 bytes a pixel); at least 1.
int ModelPrintPartitions(std::int64_t width, std::int64_t height, std::int64_t maxBytes);
