/*
 * Fits travel times against positions in two independent ways. The straight line comes from
 * running sums in one pass; the gradient model is found by trying 100 start velocities with 100
 * gradients each. Both clear their results first, so an early return leaves zeros.
 */
#include "processing/RegressionFits.h"

#include <cmath>

namespace {

constexpr int kGridSteps = 100;
constexpr float kVelocityStep = 0.01f;
constexpr float kLowestVelocityFactor = 0.5f;
constexpr float kGradientStep = 0.000075f;

} // namespace

void RegressionFit(const float* positions, const float* times, std::int32_t first, float& reciprocalSlope,
                   float& correlation, float& intercept, std::int32_t last, float offset) {
  reciprocalSlope = correlation = intercept = 0;
  if (first >= last) return;
  float n = 0, su = 0, sv = 0, suu = 0, svv = 0, suv = 0;
  for (std::int32_t i = first; i <= last; ++i) {
    const float u = positions[i] - offset, v = times[i];
    n += 1;
    su += u;
    sv += v;
    suu += u * u;
    svv += v * v;
    suv += u * v;
  }
  // o, bv and f are all negated sums of squares or products about the mean, so the signs cancel in
  // the quotients. Positions 0, 10, 20 with times 1, 2, 3 give o = -200, f = -20, slope 0.1,
  // reciprocal slope 10 and intercept 1.
  const float o = su * su / n - suu;
  const float bv = sv * sv / n - svv;
  if (o == 0 || bv == 0) return;
  const float f = su * sv / n - suv;
  const float slope = f / o;
  correlation = slope * slope * o / bv;
  intercept = sv / n - slope * su / n;
  reciprocalSlope = slope != 0 ? 1 / slope : 0;
}

void FitGradientVelocityGridSearch(const float* positions, const float* times, std::int32_t first,
                                   float& gradientTimesTen, float& velocity, float referenceVelocity,
                                   std::int32_t last, float offset) {
  gradientTimesTen = velocity = 0;
  if (first >= last || !(referenceVelocity > 0)) return;
  float best = 1e20f, bestVelocity = 0, bestGradient = 0;
  const float points = static_cast<float>(last - first + 1);
  for (int i = 1; i <= kGridSteps; ++i) {
    // A reference of 2000 is searched from 1000 to 2980.
    const float vs = (i - 1) * kVelocityStep * referenceVelocity + kLowestVelocityFactor * referenceVelocity;
    for (int j = 1; j <= kGridSteps; ++j) {
      const float g = (j - 1) * kGradientStep;
      float misfit = 0;
      for (std::int32_t k = first; k <= last; ++k) {
        const float d = positions[k] - offset;
        misfit += std::fabs(times[k] - d / (vs + g * d));
      }
      misfit /= points;
      // A NaN misfit fails this comparison and can never become the best.
      if (misfit < best) {
        best = misfit;
        bestVelocity = vs;
        bestGradient = g;
      }
    }
  }
  velocity = bestVelocity;
  gradientTimesTen = 10 * bestGradient;
}
