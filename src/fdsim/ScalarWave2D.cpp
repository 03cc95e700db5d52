#include "fdsim/ScalarWave2D.h"

#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// a and b of the PML recursion psi = b psi + a d at a distance r (0..1 of
// the strip) into the strip.
void PmlCoefficients(const TPmlProfile& p, std::int32_t width, double r, double dt, float& a, float& b) {
  a = 0, b = 0;
  if (width <= 0 || r <= 0) return;
  r = std::min(r, 1.0);
  const double thickness = width * p.Spacing;
  const double d0 = (p.Order + 1) * p.Velocity * std::log(1 / p.Reflection) / (2 * thickness);
  const double d = d0 * std::pow(r, p.Order);
  const double alpha = M_PI * p.Frequency * (1 - r);
  const double bb = std::exp(-(d + alpha) * dt);
  b = static_cast<float>(bb);
  a = d + alpha > 0 ? static_cast<float>(d / (d + alpha) * (bb - 1)) : 0.0f;
}

// Distance (0..1) into the low strip of width w (nodes 0..w-1, the model
// from w) or the high strip (the model up to n-1-wHigh) of a position p in
// node units.
double StripDepth(double p, std::int32_t n, std::int32_t wLow, std::int32_t wHigh) {
  if (wLow > 0 && p < wLow) return (wLow - p) / wLow;
  const double last = n - 1 - wHigh;
  if (wHigh > 0 && p > last) return (p - last) / wHigh;
  return 0;
}

TPmlAxis BuildPmlAxis(std::int32_t count, std::int32_t lo, std::int32_t hi, const TPmlProfile& profile, double dt) {
  TPmlAxis x;
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  x.ANode.assign(n, 0), x.BNode = x.ANode, x.AHalf = x.ANode, x.BHalf = x.ANode;
  x.Strip.assign(n, -1);
  for (std::int32_t j = 0; j < count; ++j) {
    const std::size_t u = static_cast<std::size_t>(j);
    PmlCoefficients(profile, j < lo ? lo : hi, StripDepth(j, count, lo, hi), dt, x.ANode[u], x.BNode[u]);
    PmlCoefficients(profile, j + 0.5 < lo ? lo : hi, StripDepth(j + 0.5, count, lo, hi), dt, x.AHalf[u], x.BHalf[u]);
    if (j < lo || (hi > 0 && j >= count - hi - 1)) x.Strip[u] = x.StripNodes++;
  }
  return x;
}

TScalarWave2D::TScalarWave2D(std::int32_t nx, std::int32_t nz, const TPmlWidths& pml, const TPmlProfile& profile,
                             double dt, bool freeTop)
    : nx_(nx), nz_(nz), pml_(pml), freeTop_(freeTop) {
  if (freeTop_) pml_.Top = 0;
  const std::size_t n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz);
  S.assign(n, 0.0f), A.assign(n, 0.0f), B.assign(n, 0.0f);
  SCoef.assign(n, 0.0f), VCoef.assign(n, 0.0f);
  chunks_ = std::clamp(nx / 32, 1, 64);
  const TPmlAxis x = BuildPmlAxis(nx, pml_.Left, pml_.Right, profile, dt);
  const TPmlAxis z = BuildPmlAxis(nz, pml_.Top, pml_.Bottom, profile, dt);
  axNode_ = x.ANode, bxNode_ = x.BNode, axHalf_ = x.AHalf, bxHalf_ = x.BHalf, stripColumn_ = x.Strip;
  azNode_ = z.ANode, bzNode_ = z.BNode, azHalf_ = z.AHalf, bzHalf_ = z.BHalf, stripRow_ = z.Strip;
  const std::int32_t sx = x.StripNodes;
  stripRows_ = z.StripNodes;
  psiAx_.assign(static_cast<std::size_t>(sx) * static_cast<std::size_t>(nz), 0.0f);
  psiSx_ = psiAx_;
  psiBz_.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(stripRows_), 0.0f);
  psiSz_ = psiBz_;
}

std::size_t TScalarWave2D::BytesPerNode() const {
  return sizeof(float) * (5 + (SLoss.empty() ? 0 : 1) + (VLoss.empty() ? 0 : 1));
}

void TScalarWave2D::UpdateA(std::int32_t i) {
  if (i >= nx_ - 1) return;
  // Distinct arrays: restrict lets the compiler vectorise without checks.
  float* __restrict a = A.data() + Index(i, 0);
  const float* __restrict s0 = S.data() + Index(i, 0);
  const float* __restrict s1 = S.data() + Index(i + 1, 0);
  const float* __restrict vc = VCoef.data() + Index(i, 0);
  if (VLoss.empty()) {
    for (std::int32_t k = 0; k < nz_; ++k) a[k] += vc[k] * (s1[k] - s0[k]);
  } else {
    const float* __restrict va = VLoss.data() + Index(i, 0);
    for (std::int32_t k = 0; k < nz_; ++k) a[k] = va[k] * a[k] + vc[k] * (s1[k] - s0[k]);
  }
  const std::int32_t strip = stripColumn_[static_cast<std::size_t>(i)];
  if (strip < 0) return;
  float* psi = psiAx_.data() + static_cast<std::size_t>(strip) * static_cast<std::size_t>(nz_);
  const float pa = axHalf_[static_cast<std::size_t>(i)], pb = bxHalf_[static_cast<std::size_t>(i)];
  for (std::int32_t k = 0; k < nz_; ++k) {
    psi[k] = pb * psi[k] + pa * (s1[k] - s0[k]);
    a[k] += vc[k] * psi[k];
  }
}

void TScalarWave2D::UpdateB(std::int32_t i) { RowsB(i, 0, nz_ - 1); }

void TScalarWave2D::UpdateS(std::int32_t i) {
  if (i < 1 || i >= nx_ - 1) return;
  float* __restrict s = S.data() + Index(i, 0);
  const float* __restrict a0 = A.data() + Index(i - 1, 0);
  const float* __restrict a1 = A.data() + Index(i, 0);
  const float* __restrict b = B.data() + Index(i, 0);
  const float* __restrict sc = SCoef.data() + Index(i, 0);
  const float* __restrict sa = SLoss.empty() ? nullptr : SLoss.data() + Index(i, 0);
  const std::int32_t last = nz_ - 1;
  if (sa == nullptr) {
    for (std::int32_t k = 1; k < last; ++k) s[k] += sc[k] * ((a1[k] - a0[k]) + (b[k] - b[k - 1]));
  } else {
    for (std::int32_t k = 1; k < last; ++k) s[k] = sa[k] * s[k] + sc[k] * ((a1[k] - a0[k]) + (b[k] - b[k - 1]));
  }
  // A free top: B above the top row is the mirror of B below it.
  if (freeTop_) s[0] = (sa ? sa[0] * s[0] : s[0]) + sc[0] * ((a1[0] - a0[0]) + 2 * b[0]);
  const std::int32_t from = freeTop_ ? 0 : 1;
  const std::int32_t strip = stripColumn_[static_cast<std::size_t>(i)];
  if (strip >= 0) {
    float* psi = psiSx_.data() + static_cast<std::size_t>(strip) * static_cast<std::size_t>(nz_);
    const float pa = axNode_[static_cast<std::size_t>(i)], pb = bxNode_[static_cast<std::size_t>(i)];
    for (std::int32_t k = from; k < last; ++k) {
      psi[k] = pb * psi[k] + pa * (a1[k] - a0[k]);
      s[k] += sc[k] * psi[k];
    }
  }
  UpdateSStrips(i);
}

// The z-strip correction of S at row k (top strip, or from the row before
// the bottom strip).
inline void TScalarWave2D::StripS(std::int32_t i, std::int32_t k) {
  const std::int32_t bottom = std::max(nz_ - pml_.Bottom - 1, 0);
  const bool top = k < pml_.Top, low = pml_.Bottom > 0 && k >= std::max(bottom, 1);
  if (!top && !low) return;
  const std::size_t o = Index(i, 0), u = static_cast<std::size_t>(k);
  float& p = psiSz_[static_cast<std::size_t>(i) * static_cast<std::size_t>(stripRows_) +
                    static_cast<std::size_t>(top ? k : pml_.Top + k - bottom)];
  p = bzNode_[u] * p + azNode_[u] * (B[o + u] - B[o + u - 1]);
  S[o + u] += SCoef[o + u] * p;
}

void TScalarWave2D::UpdateSStrips(std::int32_t i) {
  if (stripRows_ == 0) return;
  const std::int32_t last = nz_ - 1;
  for (std::int32_t k = 1; k < std::min(pml_.Top, last); ++k) StripS(i, k);
  if (pml_.Bottom > 0)
    for (std::int32_t k = std::max(nz_ - pml_.Bottom - 1, 1); k < last; ++k) StripS(i, k);
}

// Rows [k0, k1) of a column outside the x strips, each update as UpdateA,
// UpdateB and UpdateS compute it (z-strip rows with their psi).
void TScalarWave2D::RowsA(std::int32_t i, std::int32_t k0, std::int32_t k1) {
  const std::size_t o = Index(i, 0);
  float* __restrict a = A.data() + o;
  const float* __restrict s0 = S.data() + o;
  const float* __restrict s1 = S.data() + Index(i + 1, 0);
  const float* __restrict vc = VCoef.data() + o;
  const float* __restrict va = VLoss.empty() ? nullptr : VLoss.data() + o;
  for (std::int32_t k = k0; k < k1; ++k) a[k] = (va ? va[k] * a[k] : a[k]) + vc[k] * (s1[k] - s0[k]);
}

void TScalarWave2D::RowsB(std::int32_t i, std::int32_t k0, std::int32_t k1) {
  const std::size_t o = Index(i, 0);
  float* __restrict b = B.data() + o;
  const float* __restrict s = S.data() + o;
  const float* __restrict vc = VCoef.data() + o;
  const float* __restrict va = VLoss.empty() ? nullptr : VLoss.data() + o;
  float* __restrict psi = psiBz_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(stripRows_);
  const std::int32_t bottom = std::max(nz_ - pml_.Bottom - 1, 0);
  for (std::int32_t k = k0; k < k1; ++k) {
    b[k] = (va ? va[k] * b[k] : b[k]) + vc[k] * (s[k + 1] - s[k]);
    const bool top = k < pml_.Top, low = pml_.Bottom > 0 && k >= bottom;
    if (!top && !low) continue;
    float& p = psi[top ? k : pml_.Top + k - bottom];
    const std::size_t u = static_cast<std::size_t>(k);
    p = bzHalf_[u] * p + azHalf_[u] * (s[k + 1] - s[k]);
    b[k] += vc[k] * p;
  }
}

void TScalarWave2D::RowsS(std::int32_t i, std::int32_t k0, std::int32_t k1) {
  const std::size_t o = Index(i, 0);
  float* s = S.data() + o; // StripS writes it too
  const float* __restrict a0 = A.data() + Index(i - 1, 0);
  const float* __restrict a1 = A.data() + o;
  const float* __restrict b = B.data() + o;
  const float* __restrict sc = SCoef.data() + o;
  const float* __restrict sa = SLoss.empty() ? nullptr : SLoss.data() + o;
  for (std::int32_t k = k0; k < k1; ++k) {
    s[k] = (sa ? sa[k] * s[k] : s[k]) + sc[k] * ((a1[k] - a0[k]) + (b[k] - b[k - 1]));
    if (stripRows_ > 0) StripS(i, k);
  }
}

void TScalarWave2D::UpdateColumn(std::int32_t i) {
  // Outside the x strips A, B and S of a column go in one loop over the rows
  // between the z strips, which streams each array once (B of the row above
  // is carried along); the strip rows go before and after it. Every value
  // is computed by the expressions of UpdateA, UpdateB and UpdateS.
  if (i < 1 || i >= nx_ - 1 || stripColumn_[static_cast<std::size_t>(i)] >= 0 || freeTop_) {
    UpdateA(i), UpdateB(i), UpdateS(i);
    return;
  }
  const std::int32_t last = nz_ - 1;
  const std::int32_t lo = std::max(pml_.Top, 1);
  const std::int32_t hi = pml_.Bottom > 0 ? std::max(nz_ - pml_.Bottom - 1, lo) : last;
  RowsB(i, 0, lo), RowsA(i, 0, lo), RowsS(i, 1, lo);
  const std::size_t o = Index(i, 0);
  float* __restrict a1 = A.data() + o;
  const float* __restrict a0 = A.data() + Index(i - 1, 0);
  float* __restrict s0 = S.data() + o;
  const float* __restrict s1 = S.data() + Index(i + 1, 0);
  float* __restrict b = B.data() + o;
  const float* __restrict vc = VCoef.data() + o;
  const float* __restrict sc = SCoef.data() + o;
  const float* __restrict va = VLoss.empty() ? nullptr : VLoss.data() + o;
  const float* __restrict sa = SLoss.empty() ? nullptr : SLoss.data() + o;
  float above = b[lo - 1];
  auto sweep = [&](auto lossyV, auto lossyS) {
    for (std::int32_t k = lo; k < hi; ++k) {
      const float s = s0[k];
      float an, bn;
      if constexpr (lossyV) an = va[k] * a1[k] + vc[k] * (s1[k] - s), bn = va[k] * b[k] + vc[k] * (s0[k + 1] - s);
      else an = a1[k] + vc[k] * (s1[k] - s), bn = b[k] + vc[k] * (s0[k + 1] - s);
      a1[k] = an, b[k] = bn;
      if constexpr (lossyS) s0[k] = sa[k] * s + sc[k] * ((an - a0[k]) + (bn - above));
      else s0[k] = s + sc[k] * ((an - a0[k]) + (bn - above));
      above = bn;
    }
  };
  if (va && sa) sweep(std::true_type{}, std::true_type{});
  else if (va) sweep(std::true_type{}, std::false_type{});
  else if (sa) sweep(std::false_type{}, std::true_type{});
  else sweep(std::false_type{}, std::false_type{});
  RowsB(i, hi, last), RowsA(i, hi, nz_), RowsS(i, hi, last);
}

void TScalarWave2D::ChunkRange(std::int32_t c, std::int32_t& first, std::int32_t& last) const {
  first = static_cast<std::int32_t>(static_cast<std::int64_t>(nx_) * c / chunks_);
  last = static_cast<std::int32_t>(static_cast<std::int64_t>(nx_) * (c + 1) / chunks_);
}

void TScalarWave2D::Step(TTraceLoopWorkers* workers) {
  // The last A column of each chunk needs S of the next chunk before that
  // chunk changes it: those columns go first, then each chunk sweeps its
  // columns once (A and B of a column, then S of it, whose left A is new).
  const TTraceLoopWorkers::TItem edges = [this](std::int32_t c, std::int32_t) {
    std::int32_t first, last;
    ChunkRange(c, first, last);
    if (last > first) UpdateA(last - 1);
  };
  const TTraceLoopWorkers::TItem sweep = [this](std::int32_t c, std::int32_t) {
    std::int32_t first, last;
    ChunkRange(c, first, last);
    for (std::int32_t i = first; i < last; ++i) {
      if (i != last - 1) {
        UpdateColumn(i);
      } else {
        UpdateB(i);
        UpdateS(i);
      }
    }
  };
  if (workers == nullptr || workers->Count() <= 1) {
    for (std::int32_t c = 0; c < chunks_; ++c) edges(c, 0);
    for (std::int32_t c = 0; c < chunks_; ++c) sweep(c, 0);
    return;
  }
  { const TTraceLoopWorkers::TStarted running(*workers, chunks_, edges); }
  { const TTraceLoopWorkers::TStarted running(*workers, chunks_, sweep); }
}
