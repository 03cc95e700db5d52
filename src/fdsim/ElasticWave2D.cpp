#include "fdsim/ElasticWave2D.h"

#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cmath>

TElasticWave2D::TElasticWave2D(std::int32_t nx, std::int32_t nz, std::int32_t strip, bool freeTop,
                               const TPmlProfile& profile, double dt)
    : nx_(nx), nz_(nz), freeTop_(freeTop), chunks_(std::clamp(nx / 32, 1, 64)), dt_(dt) {
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz);
  for (auto* v : {&Vx, &Vz, &Sxx, &Szz, &Sxz, &buoyancy_, &lambda2mu_, &lambda_, &mu_}) v->assign(n, 0.0f);
  auto damping = [&](std::int32_t count, std::int32_t lo, std::int32_t hi, std::vector<float>& d) {
    d.assign(static_cast<std::size_t>(count), 1.0f);
    const double d0 = strip > 0 ? (profile.Order + 1) * profile.Velocity * std::log(1 / profile.Reflection) /
                                      (2 * strip * profile.Spacing)
                                : 0;
    for (std::int32_t j = 0; j < count; ++j) {
      double r = 0;
      if (lo > 0 && j < lo) r = double(lo - j) / lo;
      if (hi > 0 && j > count - 1 - hi) r = double(j - (count - 1 - hi)) / hi;
      d[static_cast<std::size_t>(j)] = static_cast<float>(std::exp(-d0 * std::pow(r, profile.Order) * dt));
    }
  };
  damping(nx, strip, strip, dampX_);
  damping(nz, freeTop ? 0 : strip, strip, dampZ_);
}

void TElasticWave2D::SetMaterial(std::int32_t i, std::int32_t k, double vp, double vs, double rho, double dx) {
  const std::size_t g = Index(i, k);
  const double mu = rho * vs * vs, l2m = rho * vp * vp;
  buoyancy_[g] = static_cast<float>(dt_ / (rho * dx));
  lambda2mu_[g] = static_cast<float>(l2m * dt_ / dx);
  lambda_[g] = static_cast<float>((l2m - 2 * mu) * dt_ / dx);
  mu_[g] = static_cast<float>(mu * dt_ / dx);
}

void TElasticWave2D::Velocities(std::int32_t i) {
  const float dxf = dampX_[static_cast<std::size_t>(i)];
  for (std::int32_t k = 0; k < nz_ - 1; ++k) {
    const std::size_t g = Index(i, k);
    const float d = dxf * dampZ_[static_cast<std::size_t>(k)];
    if (i >= 1 && i < nx_ - 1 && (k >= 1 || freeTop_)) {
      const float sxzAbove = k >= 1 ? Sxz[g - 1] : -Sxz[g];
      Vx[g] = d * (Vx[g] + buoyancy_[g] * ((Sxx[g] - Sxx[g - static_cast<std::size_t>(nz_)]) + (Sxz[g] - sxzAbove)));
    }
    if (i < nx_ - 1) {
      const float b = 0.5f * (buoyancy_[g] + buoyancy_[g + static_cast<std::size_t>(nz_)]);
      Vz[g] = d * (Vz[g] + b * ((Sxz[g + static_cast<std::size_t>(nz_)] - Sxz[g]) + (Szz[g + 1] - Szz[g])));
    }
  }
}

void TElasticWave2D::Stresses(std::int32_t i) {
  const float dxf = dampX_[static_cast<std::size_t>(i)];
  for (std::int32_t k = 0; k < nz_ - 1; ++k) {
    const std::size_t g = Index(i, k);
    const float d = dxf * dampZ_[static_cast<std::size_t>(k)];
    if (i < nx_ - 1 && (k >= 1 || freeTop_)) {
      const float dvx = Vx[g + static_cast<std::size_t>(nz_)] - Vx[g];
      const float dvz = k >= 1 ? Vz[g] - Vz[g - 1] : 0.0f;
      Sxx[g] = d * (Sxx[g] + lambda2mu_[g] * dvx + lambda_[g] * dvz);
      Szz[g] = (freeTop_ && k == 0) ? 0.0f : d * (Szz[g] + lambda_[g] * dvx + lambda2mu_[g] * dvz);
    }
    if (i >= 1) Sxz[g] = d * (Sxz[g] + mu_[g] * ((Vx[g + 1] - Vx[g]) + (Vz[g] - Vz[g - static_cast<std::size_t>(nz_)])));
  }
}

void TElasticWave2D::Step(TTraceLoopWorkers* workers) {
  auto pass = [&](bool velocities) {
    const TTraceLoopWorkers::TItem item = [this, velocities](std::int32_t c, std::int32_t) {
      const std::int32_t first = static_cast<std::int32_t>(static_cast<std::int64_t>(nx_) * c / chunks_);
      const std::int32_t last = static_cast<std::int32_t>(static_cast<std::int64_t>(nx_) * (c + 1) / chunks_);
      for (std::int32_t i = first; i < last; ++i) velocities ? Velocities(i) : Stresses(i);
    };
    if (workers == nullptr || workers->Count() <= 1) {
      for (std::int32_t c = 0; c < chunks_; ++c) item(c, 0);
    } else {
      const TTraceLoopWorkers::TStarted running(*workers, chunks_, item);
    }
  };
  pass(true);
  pass(false);
}

double TElasticWave2D::VerticalVelocity(std::int32_t i, std::int32_t k) const {
  // vz of the node: the mean of its four neighbours on the half points.
  const std::int32_t i0 = std::max(i - 1, 0), k0 = std::max(k - 1, 0);
  return 0.25 * (Vz[Index(i0, k0)] + Vz[Index(i, k0)] + Vz[Index(i0, k)] + Vz[Index(i, k)]);
}

double TElasticWave2D::HorizontalVelocity(std::int32_t i, std::int32_t k) const { return Vx[Index(i, k)]; }
