// The raster, time and interpolation values shared by the time-slice
// generation and the 3D-file generation from 2D lines. The program starts
// with the values below; a project's parameter file may replace them.
// One instance, `TimeSliceParameters`.
#pragma once
#include <cstdint>

struct TTimeSliceParameters {
  // Raster corners in the distance unit of the lines.
  double XStart = 0;
  double XEnd = 1000;
  double YStart = 0;
  double YEnd = 500;
  // Start and end time (or depth) of the slice series.
  float TimeBegin = 10;
  float TimeEnd = 20;
  // Node spacing and interpolation ranges.
  float XRaster = 2;
  float YRaster = 2;
  float XInterpolation = 2;
  float YInterpolation = 50;
  std::int32_t SliceCount = 2;
  // 0 file-header, 1 receiver, 2 midpoint, 3 CMP coordinates.
  std::int32_t Sorting = 0;
  // 0 sum abs. amplitude, 1 max. abs. amplitude, 2 sum amplitude, 3 no summing.
  std::int32_t Summing = 0;
  // Number for automatic output names.
  std::int32_t FileNumber = 10;
  // 0 linear weight, 1 square weight.
  std::int32_t InterpolationType = 0;
  float InputScaling = 1;
};

inline TTimeSliceParameters TimeSliceParameters;

// The start values of the program.
void ResetTimeSliceParameters();
