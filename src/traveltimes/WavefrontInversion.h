// The layer building of the wavefront inversion ("wavefront-inversion" of
// the ray panel): every receiver of a forward and a reverse first-arrival
// curve has sent its wavefront through the current model into the two
// wavefront tables (the times still missing to the curve's largest time,
// AccumulateWavefrontTimes of FDRayTracing.h); where the forward and the
// reverse table add up to the reciprocal time lies the refractor. What is
// here: the column scan that finds the refractor points, the split of the
// points into the regression segments, the distances along the surface
// (topography option) and the permittivity of a radar velocity. The
// modelling window runs the wavefront passes, the regression and the new
// layer.
#pragma once
#include "traveltimes/FDTraveltimes.h"

#include <cstdint>
#include <utility>
#include <vector>

// A refractor point: its position along the line and depth, with the
// forward and reverse table times there.
struct TWavefrontPoint {
  double X = 0, Z = 0;
  float Forward = 0, Reverse = 0;
};

inline constexpr std::int32_t kMaxWavefrontPoints = 65000;

// The column step for `count` records (forward and reverse together): so
// raised that count div (2 step) is at most 250, at least 1.
std::int32_t WavefrontOutputScale(std::int32_t count, std::int32_t outputScale);

// The refractor points under the forward records' positions (distances
// along the line, in record order): the table column c = trunc((d - xMin) /
// dx) + 1 of each, when 1 <= c <= NX - 1 and c is a multiple of the output
// scale, is scanned down its entries k = 1 .. NZ - 1 for the first k whose
// sum s_k = forward + reverse reaches the reciprocal time with s_(k-1) at or
// below it and above 0 (s_0 = 0); the depth is (k - 1) dx + zMin less the
// interpolated part of the step. A column that never reaches it gives no
// point; at most kMaxWavefrontPoints.
std::vector<TWavefrontPoint> ScanWavefrontBoundary(const TFDRaster& forward, const TFDRaster& reverse,
                                                   const std::vector<double>& positions, float reciprocalTime,
                                                   double xMin, double zMin, double dx, std::int32_t outputScale);

// Points first..last (1-based) of each of n segments over p points: the
// length L = max(2, p div n), segment j from (j - 1) L + 1 to that plus L,
// the last one to p; both ends at most p, the first at most the last.
std::vector<std::pair<std::int32_t, std::int32_t>> WavefrontSegments(std::int32_t p, std::int32_t n);

// A velocity above 0 as the relative permittivity of a radar wave:
// (lightVelocity / v)^2; other values unchanged.
double EpsilonFromVelocity(double value, double lightVelocity);

// The signed distances along the surface profile (the points (x, z) of the
// model's first layer) of the positions `values`: positive positions walk
// the points at x >= 0 from the origin, negative ones the points at x <= 0;
// beyond the last point the walk goes on horizontally. Without a point at
// x = 0 the origin lies at the mean depth of the first points of both sides
// (or the one side's first depth).
void ProfileDistancesAlongTopography(const std::vector<std::pair<double, double>>& surface, std::vector<double>& values);
