// The elastic P-SV scheme on a staggered grid (velocity and stress, second
// order): vx on the nodes, vz half a cell right and down, sxx and szz half a
// cell right, sxz half a cell down. Absorbing strips are a convolutional PML
// (as the scalar scheme's) on every derivative that crosses them; the outer
// ring is rigid. A free top holds szz at 0 on the top row, mirrors sxz above
// it and takes sxx there from the horizontal strain. A step runs in column chunks
// on the worker pool, the velocities first, then the stresses, so the
// fields do not depend on the thread count.
#pragma once
#include "fdsim/ScalarWave2D.h"

#include <cstdint>
#include <vector>

class TTraceLoopWorkers;

class TElasticWave2D {
public:
  TElasticWave2D(std::int32_t nx, std::int32_t nz, std::int32_t strip, bool freeTop, const TPmlProfile& profile,
                 double dt);
  std::int32_t Nx() const { return nx_; }
  std::int32_t Nz() const { return nz_; }
  // vp, vs in distance units per time unit.
  void SetMaterial(std::int32_t i, std::int32_t k, double vp, double vs, double rho, double dx);
  void Step(TTraceLoopWorkers* workers);
  double VerticalVelocity(std::int32_t i, std::int32_t k) const;
  double HorizontalVelocity(std::int32_t i, std::int32_t k) const;
  std::size_t BytesPerNode() const { return 9 * sizeof(float); }

  std::vector<float> Vx, Vz, Sxx, Szz, Sxz;

private:
  std::size_t Index(std::int32_t i, std::int32_t k) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(nz_) + static_cast<std::size_t>(k);
  }
  void Velocities(std::int32_t i);
  void Stresses(std::int32_t i);
  std::int32_t nx_, nz_;
  bool freeTop_;
  std::int32_t chunks_;
  double dt_;
  std::vector<float> buoyancy_, lambda2mu_, lambda_, mu_;
  TPmlAxis x_, z_;
  // psi memories of the strips: x derivatives by strip column, z
  // derivatives by strip row; of dsxx/dx and dsxz/dz (vx), dsxz/dx and
  // dszz/dz (vz), dvx/dx and dvz/dz (sxx, szz), dvz/dx and dvx/dz (sxz).
  std::vector<float> psiVxX_, psiVxZ_, psiVzX_, psiVzZ_, psiNX_, psiNZ_, psiSX_, psiSZ_;
};
