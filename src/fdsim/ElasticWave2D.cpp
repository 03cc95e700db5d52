/*
 * Advances a two-dimensional elastic wave field by finite differences on a staggered grid, with
 * velocities and stresses updated in turn. The constructor sizes the fields and the absorbing
 * strips, and SetMaterial stores coefficients already multiplied by dt / dx, so the update loops
 * need only plain differences. Step runs Velocities over all columns and then Stresses, which
 * reads the new velocities. Fields are stored column by column: g + 1 is the next node down and g
 * + nz the next column.
 */
#include "fdsim/ElasticWave2D.h"

#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cmath>

namespace {

// The PML correction of a difference d at a strip node: psi follows d with
// the node's a and b and is added to it.
inline float Pml(std::vector<float>& psi, std::size_t at, float a, float b, float d) {
  // psi is the memory of the strip and changes with each call, so a difference may be corrected
  // only once per step. With psi 2, a -0.1, b 0.5 and d 4, psi becomes 0.6 and 4.6 is returned.
  float& p = psi[at];
  p = b * p + a * d;
  return d + p;
}

} // namespace

TElasticWave2D::TElasticWave2D(std::int32_t nx, std::int32_t nz, std::int32_t strip, bool freeTop,
                               const TPmlProfile& profile, double dt)
    : nx_(nx), nz_(nz), freeTop_(freeTop), chunks_(std::clamp(nx / 32, 1, 64)), dt_(dt) {
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz);
  for (auto* v : {&Vx, &Vz, &Sxx, &Szz, &Sxz, &buoyancy_, &lambda2mu_, &lambda_, &mu_}) v->assign(n, 0.0f);
  // The axes come before the psi arrays, whose sizes depend on StripNodes. A free top gets no
  // strip at the upper edge, so waves reflect there.
  x_ = BuildPmlAxis(nx, strip, strip, profile, dt);
  z_ = BuildPmlAxis(nz, freeTop ? 0 : strip, strip, profile, dt);
  const std::size_t xs = static_cast<std::size_t>(x_.StripNodes) * static_cast<std::size_t>(nz);
  const std::size_t zs = static_cast<std::size_t>(nx) * static_cast<std::size_t>(z_.StripNodes);
  for (auto* v : {&psiVxX_, &psiVzX_, &psiNX_, &psiSX_}) v->assign(xs, 0.0f);
  for (auto* v : {&psiVxZ_, &psiVzZ_, &psiNZ_, &psiSZ_}) v->assign(zs, 0.0f);
}

void TElasticWave2D::SetMaterial(std::int32_t i, std::int32_t k, double vp, double vs, double rho, double dx) {
  const std::size_t g = Index(i, k);
  // With rho 2000, vp 2000 and vs 1000, mu is 2e9, l2m 8e9 and lambda 4e9. A vs of 0 gives mu 0, a
  // fluid without shear stress.
  const double mu = rho * vs * vs, l2m = rho * vp * vp, lambda = l2m - 2 * mu;
  const double c = dt_ / dx;
  buoyancy_[g] = static_cast<float>(c / rho);
  lambda2mu_[g] = static_cast<float>(l2m * c);
  lambda_[g] = static_cast<float>(lambda * c);
  mu_[g] = static_cast<float>(mu * c);
}

// Updates one column, writing only that column's velocities and psi entries, so columns can run in
// parallel. Vx sits on the nodes and Vz half a step right and down; the Node or Half coefficients
// are chosen to match.
void TElasticWave2D::Velocities(std::int32_t i) {
  const std::size_t ui = static_cast<std::size_t>(i), nz = static_cast<std::size_t>(nz_);
  const std::int32_t sx = x_.Strip[ui];
  const std::size_t xo = sx >= 0 ? static_cast<std::size_t>(sx) * nz : 0;
  // The last row is left out because Szz[g + 1] would run into the next column.
  for (std::int32_t k = 0; k < nz_ - 1; ++k) {
    const std::size_t g = Index(i, k), uk = static_cast<std::size_t>(k);
    const std::int32_t sz = z_.Strip[uk];
    const std::size_t zo = sz >= 0 ? ui * static_cast<std::size_t>(z_.StripNodes) + static_cast<std::size_t>(sz) : 0;
    if (i >= 1 && i < nx_ - 1 && (k >= 1 || freeTop_)) {
      // Above a free surface Sxz is mirrored with opposite sign, which makes dz equal to 2 *
      // Sxz[g] on row 0 and keeps the surface free of shear traction.
      const float sxzAbove = k >= 1 ? Sxz[g - 1] : -Sxz[g];
      float dx = Sxx[g] - Sxx[g - nz], dz = Sxz[g] - sxzAbove;
      if (sx >= 0) dx = Pml(psiVxX_, xo + uk, x_.ANode[ui], x_.BNode[ui], dx);
      if (sz >= 0) dz = Pml(psiVxZ_, zo, z_.ANode[uk], z_.BNode[uk], dz);
      Vx[g] += buoyancy_[g] * (dx + dz);
    }
    if (i < nx_ - 1) {
      // Vz lies between columns i and i + 1, so it takes the mean buoyancy of the two.
      const float b = 0.5f * (buoyancy_[g] + buoyancy_[g + nz]);
      float dx = Sxz[g + nz] - Sxz[g], dz = Szz[g + 1] - Szz[g];
      if (sx >= 0) dx = Pml(psiVzX_, xo + uk, x_.AHalf[ui], x_.BHalf[ui], dx);
      if (sz >= 0) dz = Pml(psiVzZ_, zo, z_.AHalf[uk], z_.BHalf[uk], dz);
      Vz[g] += b * (dx + dz);
    }
  }
}

// Counterpart of Velocities for the stresses of one column: Sxx and Szz lie half a step to the
// right of the node, Sxz half a step below it. It reads Vx of column i + 1 and Vz of column i - 1,
// so those must be finished first.
void TElasticWave2D::Stresses(std::int32_t i) {
  const std::size_t ui = static_cast<std::size_t>(i), nz = static_cast<std::size_t>(nz_);
  const std::int32_t sx = x_.Strip[ui];
  const std::size_t xo = sx >= 0 ? static_cast<std::size_t>(sx) * nz : 0;
  for (std::int32_t k = 0; k < nz_ - 1; ++k) {
    const std::size_t g = Index(i, k), uk = static_cast<std::size_t>(k);
    const std::int32_t sz = z_.Strip[uk];
    const std::size_t zo = sz >= 0 ? ui * static_cast<std::size_t>(z_.StripNodes) + static_cast<std::size_t>(sz) : 0;
    // Without a free top row 0 is skipped, since Vz[g - 1] would belong to the previous column.
    if (i < nx_ - 1 && (k >= 1 || freeTop_)) {
      float dvx = Vx[g + nz] - Vx[g];
      if (sx >= 0) dvx = Pml(psiNX_, xo + uk, x_.AHalf[ui], x_.BHalf[ui], dvx);
      if (freeTop_ && k == 0) {
        // On the surface row szz stays 0 and sxx takes the horizontal strain
        // alone (stress imaging: closer to the Rayleigh velocity on this grid
        // than the vacuum relation between the strains).
        Sxx[g] += lambda2mu_[g] * dvx;
        Szz[g] = 0.0f;
      } else {
        float dvz = Vz[g] - Vz[g - 1];
        if (sz >= 0) dvz = Pml(psiNZ_, zo, z_.ANode[uk], z_.BNode[uk], dvz);
        Sxx[g] += lambda2mu_[g] * dvx + lambda_[g] * dvz;
        Szz[g] += lambda_[g] * dvx + lambda2mu_[g] * dvz;
      }
    }
    if (i >= 1) {
      float dz = Vx[g + 1] - Vx[g], dx = Vz[g] - Vz[g - nz];
      if (sx >= 0) dx = Pml(psiSX_, xo + uk, x_.ANode[ui], x_.BNode[ui], dx);
      if (sz >= 0) dz = Pml(psiSZ_, zo, z_.AHalf[uk], z_.BHalf[uk], dz);
      Sxz[g] += mu_[g] * (dz + dx);
    }
  }
}

void TElasticWave2D::Step(TTraceLoopWorkers* workers) {
  auto pass = [&](bool velocities) {
    const TTraceLoopWorkers::TItem item = [this, velocities](std::int32_t c, std::int32_t) {
      // Chunks meet without gap or overlap: 100 columns in 3 chunks give 0 to 32, 33 to 65 and 66
      // to 99. The product is formed in 64 bits to avoid overflow.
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
  // The velocity pass must be complete before the stress pass begins, because neighbouring columns
  // may belong to different chunks.
  pass(true);
  pass(false);
}

double TElasticWave2D::VerticalVelocity(std::int32_t i, std::int32_t k) const {
  // vz of the node: the mean of its four neighbours on the half points.
  const std::int32_t i0 = std::max(i - 1, 0), k0 = std::max(k - 1, 0);
  return 0.25 * (Vz[Index(i0, k0)] + Vz[Index(i, k0)] + Vz[Index(i0, k)] + Vz[Index(i, k)]);
}

double TElasticWave2D::HorizontalVelocity(std::int32_t i, std::int32_t k) const { return Vx[Index(i, k)]; }
