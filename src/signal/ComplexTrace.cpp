#include "signal/ComplexTrace.h"

#include "base/Transforms.h"

#include <cmath>

void QuadratureTraceInto(std::span<const float> x, std::vector<float>& h, std::int32_t n) {
  h.assign(x.begin(), x.begin() + n + 1);
  FastRealFFT(h, n, 1);
  for (std::int32_t q = 2; q <= n / 2; ++q) {
    const float re = h[2 * q - 1];
    h[2 * q - 1] = -h[2 * q];
    h[2 * q] = re;
  }
  h[1] = 0.0f;
  h[2] = 0.0f;
  FastRealFFT(h, n, -1);
  const double scale = 2.0 / n;
  for (std::int32_t i = 1; i <= n; ++i)
    h[i] = static_cast<float>(h[i] * scale);
}

namespace {

// arg(z1·conj(z0)): the phase advance from z0 = x0 + i·h0 to z1 = x1 + i·h1,
// in (-π, π]; 0 where either is 0 (whose product may be a signed zero, whose
// angle would be π).
double PhaseStep(double x0, double h0, double x1, double h1) {
  const double re = x1 * x0 + h1 * h0, im = h1 * x0 - x1 * h0;
  return re == 0 && im == 0 ? 0.0 : std::atan2(im, re);
}

} // namespace

void InstantaneousFrequencyOfComplexTrace(std::span<const float> x, std::span<const float> h,
                                          std::span<float> out, std::int32_t n, float dt1000) {
  // 10^6 / (2 pi) in single precision: rad per ps -> MHz.
  constexpr double kCyclesPerRadian = 159154.9375;
  const double perStepPair = kCyclesPerRadian / (2.0 * dt1000);
  // Each step is taken once and serves the samples on both its sides.
  const float* xs = x.data();
  const float* hs = h.data();
  float* o = out.data();
  if (n >= 3) {
    double x1 = xs[2], h1 = hs[2];
    double before = PhaseStep(xs[1], hs[1], x1, h1);
    for (std::int32_t i = 2; i <= n - 1; ++i) {
      const double x2 = xs[i + 1], h2 = hs[i + 1];
      const double after = PhaseStep(x1, h1, x2, h2);
      o[i] = static_cast<float>(std::fabs(perStepPair * (before + after)));
      before = after;
      x1 = x2;
      h1 = h2;
    }
  }
  o[1] = 0.0f;
  o[n] = 0.0f;
}
