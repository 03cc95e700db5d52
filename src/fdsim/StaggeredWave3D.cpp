/*
 * Advances wave fields whose equations are given as data: the caller registers fields, coefficient
 * arrays and terms by number, fills the arrays, then calls Step once per time increment. Step cuts
 * the x planes into chunks and hands each row of the group's fields to UpdateRow, which applies
 * the loss and then adds the terms. The strip tables are built once in the constructor, while
 * every term owns a psi memory that carries over from step to step. A term's source has to be in
 * the other group, since one of the same group would be read partly updated.
 */
#include "fdsim/StaggeredWave3D.h"

#include "processing/TraceLoopWorkers.h"

#include <algorithm>

// A chunk takes about four x planes, within 1 to 64 chunks: nx = 3 gives 1, nx = 100 gives 25 and
// nx = 400 gives 64.
TStaggeredWave3D::TStaggeredWave3D(std::int32_t nx, std::int32_t ny, std::int32_t nz, const TPmlWidths3D& pml,
                                   const TPmlProfile& profile, double dt, bool freeTop)
    : n_{nx, ny, nz}, freeTop_(freeTop), chunks_(std::clamp(nx / 4, 1, 64)) {
  for (int a = 0; a < 3; ++a) {
    // A free top gets no absorbing strip, whatever pml.Low[2] asks for.
    const std::int32_t lo = a == 2 && freeTop ? 0 : pml.Low[a];
    axes_[a] = BuildPmlAxis(n_[a], lo, pml.High[a], profile, dt);
  }
}

// The number returned is the index into fields_. Adding a field can move the earlier ones, so
// references from Field are to be taken after the last AddField.
int TStaggeredWave3D::AddField(const std::string& name, int ox, int oy, int oz, int group, bool free) {
  TField f;
  f.Name = name;
  f.O[0] = ox, f.O[1] = oy, f.O[2] = oz;
  f.Group = group;
  f.Free = free && freeTop_;
  f.V.assign(Nodes(), 0.0f);
  fields_.push_back(std::move(f));
  return static_cast<int>(fields_.size()) - 1;
}

int TStaggeredWave3D::AddCoefficient() {
  coefs_.emplace_back(Nodes(), 0.0f);
  return static_cast<int>(coefs_.size()) - 1;
}

// Field f must exist already: its offset along the axis fixes the direction of the difference. Psi
// starts at 0 and has no elements when the axis has no strips.
void TStaggeredWave3D::AddTerm(int f, int g, int axis, int c, float sign, int topC) {
  TField& field = fields_[static_cast<std::size_t>(f)];
  TTerm t{g, axis, c, topC, sign, field.O[axis] == 1, {}};
  // The psi memory: one value per strip position along the axis and node of
  // the plane across it.
  const std::size_t plane = Nodes() / static_cast<std::size_t>(n_[axis]);
  t.Psi.assign(static_cast<std::size_t>(axes_[axis].StripNodes) * plane, 0.0f);
  field.Terms.push_back(std::move(t));
}

void TStaggeredWave3D::SetLoss(int f, int c) { fields_[static_cast<std::size_t>(f)].Loss = c; }

std::size_t TStaggeredWave3D::PmlBytes() const {
  std::size_t b = 0;
  for (const TField& f : fields_)
    for (const TTerm& t : f.Terms) b += t.Psi.size() * sizeof(float);
  return b;
}

// For x and y terms k is contiguous, so UpdateRow can walk psi by pointer; for z terms s is. With
// nx = 10 and nz = 5, a y term at s = 2, i = 3, k = 4 lies at 2*10*5 + 3*5 + 4 = 119.
std::size_t TStaggeredWave3D::PsiIndex(const TTerm& t, std::int32_t s, std::int32_t i, std::int32_t j,
                                       std::int32_t k) const {
  const std::size_t ny = static_cast<std::size_t>(n_[1]), nz = static_cast<std::size_t>(n_[2]);
  const std::size_t us = static_cast<std::size_t>(s);
  switch (t.Axis) {
  case 0: return us * ny * nz + static_cast<std::size_t>(j) * nz + static_cast<std::size_t>(k);
  case 1: return us * static_cast<std::size_t>(n_[0]) * nz + static_cast<std::size_t>(i) * nz + static_cast<std::size_t>(k);
  default:
    return (static_cast<std::size_t>(i) * ny + static_cast<std::size_t>(j)) *
               static_cast<std::size_t>(axes_[2].StripNodes) +
           us;
  }
}

void TStaggeredWave3D::UpdateRow(TField& f, std::int32_t i, std::int32_t j) {
  const std::int32_t nz = n_[2];
  const std::int32_t k0 = f.O[2] == 1 || f.Free ? 0 : 1, k1 = nz - 1; // rows [k0, k1)
  if (k1 <= k0) return;
  const std::size_t base = Index(i, j, 0);
  float* __restrict v = f.V.data() + base;
  // The loss scales the old value only, so it has to come before the terms are added.
  if (f.Loss >= 0) {
    const float* __restrict l = coefs_[static_cast<std::size_t>(f.Loss)].data() + base;
    for (std::int32_t k = k0; k < k1; ++k) v[k] *= l[k];
  }
  const std::int32_t at[3] = {i, j, 0};
  for (TTerm& t : f.Terms) {
    const float* g = fields_[static_cast<std::size_t>(t.Source)].V.data() + base;
    // With ny = 20 and nz = 30 the strides are 600, 30 and 1. A forward term reads g[k + stride] -
    // g[k], a backward one g[k] - g[k - stride].
    const std::ptrdiff_t stride = t.Axis == 0 ? static_cast<std::ptrdiff_t>(n_[1]) * nz : t.Axis == 1 ? nz : 1;
    const std::ptrdiff_t hi = t.Forward ? stride : 0, lo = hi - stride;
    const float* __restrict c = coefs_[static_cast<std::size_t>(t.Coef)].data() + base;
    const TPmlAxis& ax = axes_[t.Axis];
    const std::vector<float>& pa = t.Forward ? ax.AHalf : ax.ANode;
    const std::vector<float>& pb = t.Forward ? ax.BHalf : ax.BNode;
    std::int32_t from = k0;
    if (k0 == 0 && f.Free && f.O[2] == 0) {
      // The top row of a free top.
      from = 1;
      if (t.TopCoef != kNoTerm) {
        const float ct = t.TopCoef == kSameCoefficient ? c[0] : coefs_[static_cast<std::size_t>(t.TopCoef)][base];
        // The mirror value above the surface gives g[0] - (-g[0]) = 2 g[0]; g[-1] would belong to
        // another row.
        float d = t.Axis == 2 && !t.Forward ? 2 * g[0] : g[hi] - g[lo];
        const std::size_t u = static_cast<std::size_t>(at[t.Axis]); // row 0 for z
        const std::int32_t s = ax.Strip[u];
        if (s >= 0) {
          float& p = t.Psi[PsiIndex(t, s, i, j, 0)];
          p = pb[u] * p + pa[u] * d;
          d += p;
        }
        v[0] += t.Sign * ct * d;
      }
    }
    if (t.Axis != 2) {
      const std::size_t u = static_cast<std::size_t>(at[t.Axis]);
      const std::int32_t s = ax.Strip[u];
      const float sign = t.Sign;
      if (s < 0) {
        for (std::int32_t k = from; k < k1; ++k) v[k] += sign * c[k] * (g[k + hi] - g[k + lo]);
      } else {
        float* __restrict psi = t.Psi.data() + PsiIndex(t, s, i, j, 0);
        const float a = pa[u], b = pb[u];
        for (std::int32_t k = from; k < k1; ++k) {
          const float d = g[k + hi] - g[k + lo];
          // Psi is renewed before it is added: a = -0.3, b = 0.6, psi = 0.5 and d = 2 give psi =
          // 0.3 - 0.6 = -0.3, so the difference counts as 1.7.
          psi[k] = b * psi[k] + a * d;
          v[k] += sign * c[k] * (d + psi[k]);
        }
      }
    } else {
      for (std::int32_t k = from; k < k1; ++k) {
        float d = g[k + hi] - g[k + lo];
        const std::size_t uk = static_cast<std::size_t>(k);
        // Along z the strip position changes within the row, so it is looked up for each k.
        const std::int32_t s = ax.Strip[uk];
        if (s >= 0) {
          float& p = t.Psi[PsiIndex(t, s, i, j, k)];
          p = pb[uk] * p + pa[uk] * d;
          d += p;
        }
        v[k] += t.Sign * c[k] * d;
      }
    }
  }
}

void TStaggeredWave3D::Step(TTraceLoopWorkers* workers) {
  for (int group = 0; group < 2; ++group) {
    const TTraceLoopWorkers::TItem item = [this, group](std::int32_t chunk, std::int32_t) {
      // Neighbouring chunks share a bound, so no plane is missed or done twice: nx = 18 in 4
      // chunks gives 0-4, 4-9, 9-13 and 13-18, upper bounds excluded.
      const std::int32_t first = static_cast<std::int32_t>(static_cast<std::int64_t>(n_[0]) * chunk / chunks_);
      const std::int32_t last = static_cast<std::int32_t>(static_cast<std::int64_t>(n_[0]) * (chunk + 1) / chunks_);
      for (TField& f : fields_) {
        if (f.Group != group) continue;
        // Rows of a field: on the nodes from 1, half a cell over from 0, up
        // to the last but one.
        const std::int32_t i0 = std::max(first, f.O[0] == 1 ? 0 : 1), i1 = std::min(last, n_[0] - 1);
        const std::int32_t j0 = f.O[1] == 1 ? 0 : 1, j1 = n_[1] - 1;
        for (std::int32_t i = i0; i < i1; ++i)
          for (std::int32_t j = j0; j < j1; ++j) UpdateRow(f, i, j);
      }
    };
    if (workers == nullptr || workers->Count() <= 1) {
      for (std::int32_t c = 0; c < chunks_; ++c) item(c, 0);
    } else {
      // The object goes out of scope before the loop turns to group 1, which reads what group 0
      // has just written.
      const TTraceLoopWorkers::TStarted running(*workers, chunks_, item);
    }
  }
}
