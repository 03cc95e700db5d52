// Fits over pairs of 1-based single-precision arrays (positions and times)
// for the travel-time analyses: a least-squares straight line, and a grid
// search for a start velocity with a linear velocity gradient.
#pragma once
#include <cstdint>

// The line through the points first..last with offset subtracted from every
// position: reciprocalSlope 1/slope (a velocity for distances and times; 0
// for a flat line), correlation the squared correlation coefficient,
// intercept the time at position offset. All 0 for fewer than two points or
// when the positions or the times do not vary.
void RegressionFit(const float* positions, const float* times, std::int32_t first, float& reciprocalSlope,
                   float& correlation, float& intercept, std::int32_t last, float offset);

// The start velocity vs (0.5 to 1.49 times referenceVelocity in steps of
// 0.01) and gradient g (0 to 0.007425 in steps of 0.000075) whose model
// time d / (vs + g d) differs least on average from the times; the first
// (smallest vs, then smallest g) of equal misfits wins. gradientTimesTen is
// 10 g. Both 0 for fewer than two points or a reference velocity that is
// not positive (no model time exists then).
void FitGradientVelocityGridSearch(const float* positions, const float* times, std::int32_t first,
                                   float& gradientTimesTen, float& velocity, float referenceVelocity,
                                   std::int32_t last, float offset);
