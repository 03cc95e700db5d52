/*
 * Builds a padded staggered grid from a parameter record and its raster values and runs it step by
 * step. Setup picks one of three schemes (electromagnetic, scalar, elastic), registers its fields,
 * coefficients and update terms, and leaves the field numbers in field_ and sourceFields_ and the
 * driven nodes in sourcePoints_. Step advances the grid, adds the wavelet sample and then
 * integrates the watched nodes; Value reads the result back through field_. A successful Setup
 * must come before Step and Value, which use grid_ unchecked, and before Watch, whose list Setup
 * clears.
 */
#include "fdsim/FdSimulation3D.h"

#include "fdsim/FdSimulation.h"
#include "fdsim/SourceWavelet.h"
#include "fdsim/StaggeredWave3D.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLightVelocity = 0.299792458; // m/ns
constexpr double kEpsilon0 = 8.8541878128e-12; // F/m
constexpr double kImpedance0 = 376.730313668;  // ohm

// An empty raster stands for a property the wave type lacks, so the fallback then holds at each
// node. Otherwise n must lie inside the raster; it is not checked.
float Param(const std::vector<float>& v, std::size_t n, float fallback) { return v.empty() ? fallback : v[n]; }

// Floats per node of each wave type's fields and coefficients.
int FloatsPerNode(const TFDParameterRecord& rec) {
  // These sums must follow the AddField and AddCoefficient calls in Setup: 6 fields + 3
  // coefficients here, 9 + 4 for elastic, 4 + 2 for acoustic and SH.
  if (rec.WaveCode < 10) return 9;
  if (rec.WaveCode == 10) return 13;
  return 6;
}

// Terms per wave type, each with a PML memory in the strips across its axis.
int Terms(const TFDParameterRecord& rec) {
  // Must equal the number of AddTerm calls in the matching branch of Setup, or the memory estimate
  // drifts from the real grid.
  if (rec.WaveCode < 10) return 12;
  if (rec.WaveCode == 10) return 24;
  return 6;
}

// Electromagnetic codes (below 10) get no free top, whatever the record's flags say.
bool FreeTopOf(const TFDParameterRecord& rec) {
  return rec.WaveCode >= 10 && (rec.FreeSurface != 0 || rec.BoundaryCondition == 4);
}

} // namespace

TFdSimulation3D::TFdSimulation3D() = default;
TFdSimulation3D::~TFdSimulation3D() = default;

// Works from the record alone, in double so that large grids do not overflow. Example: Nx = Ny =
// Nz = 100, strips of 10, electromagnetic, gives 121 nodes per axis and a strip share of 21/121,
// so 121^3 * 4 * (9 + 12 * 21/121), about 78.5 million bytes.
double TFdSimulation3D::NeededBytes(const TFDParameterRecord& rec) {
  std::int32_t width = 0;
  double order = 3;
  FdStripOfBoundary(rec, width, order);
  // Same padding rule as in Setup: at least one node even without strips, none above a free top.
  // Change both together.
  const double pad = std::max(width, 1), top = FreeTopOf(rec) ? 0 : pad;
  const double nx = rec.Nx + 1 + 2 * pad, ny = rec.Ny + 1 + 2 * pad, nz = rec.Nz + 1 + top + pad;
  const double nodes = nx * ny * nz;
  // A term's PML memory spans the strips across its axis: at most the grid
  // times the strip share of the longest-stripped axis.
  const double strips = std::min(1.0, (2 * pad + 1) / std::min({nx, ny, nz}));
  return nodes * 4 * (FloatsPerNode(rec) + Terms(rec) * strips);
}

std::size_t TFdSimulation3D::BytesPerNode() const { return grid_ ? grid_->BytesPerNode() : 0; }

std::int64_t TFdSimulation3D::GridNodes() const { return grid_ ? static_cast<std::int64_t>(grid_->Nodes()) : 0; }

// The grid's axes run x, y, z, so the slice goes second and the row third, unlike the argument
// order here. With a pad of 10 and a free top, raster node (0, 0, 0) is grid node (10, 10, 0).
std::size_t TFdSimulation3D::GridIndex(std::int32_t column, std::int32_t row, std::int32_t slice) const {
  return grid_->Index(column + pad_, slice + pad_, row + padTop_);
}

// Members are overwritten before the checks are finished, so after a false return the object must
// not be stepped or read until another Setup succeeds.
bool TFdSimulation3D::Setup(const TFDParameterRecord& rec, const TFdRasterValues& r, const std::vector<float>& wavelet,
                            std::string& message) {
  rec_ = rec;
  columns_ = r.Columns, rows_ = r.Rows, slices_ = r.Slices;
  wavelet_ = wavelet;
  dt_ = rec.DeltaT;
  step_ = 0;
  const double dx = rec.DeltaX;
  const bool em = rec.WaveCode < 10;
  if (!em && rec.WaveCode != 10 && rec.WaveCode != 11 && rec.WaveCode != 12) {
    message = "wave code " + std::to_string(rec.WaveCode) + " cannot be simulated";
    return false;
  }
  const bool exploding = rec.SourceType == 2;
  const float slow = exploding ? 0.5f : 1.0f;
  std::int32_t width = 0;
  double order = 3;
  FdStripOfBoundary(rec, width, order);
  const bool freeTop = FreeTopOf(rec);
  pad_ = std::max(width, 1);
  padTop_ = freeTop ? 0 : pad_;
  const std::int32_t nx = columns_ + 2 * pad_, ny = slices_ + 2 * pad_, nz = rows_ + padTop_ + pad_;
  double vMin = 0, vMax = 0;
  FdVelocityRange(rec, r, vMin, vMax);
  TWaveletRequest request;
  request.SignalType = rec.SignalType, request.Period = rec.SignalPeriod;
  request.MinFrequency = rec.MinFrequency, request.MaxFrequency = rec.MaxFrequency;
  // The profile gets the velocity the waves really have on the grid, so the halving for an
  // exploding reflector has to be applied here too.
  const TPmlProfile profile{vMax * slow, dx, WaveletDominantFrequency(request), 1e-5, order};
  TPmlWidths3D pml;
  for (int a = 0; a < 3; ++a) pml.Low[a] = pml.High[a] = width;
  grid_ = std::make_unique<TStaggeredWave3D>(nx, ny, nz, pml, profile, dt_, freeTop);
  TStaggeredWave3D& g = *grid_;
  // The raster value of grid node (i, j, k), edge values beyond the raster.
  auto node = [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    // Clamping continues the edge medium outward through the padding. With a pad of 10 and 50
    // columns, i = 3 takes column 0 and i = 65 takes column 49.
    const std::size_t c = static_cast<std::size_t>(std::clamp(i - pad_, 0, columns_ - 1));
    const std::size_t s = static_cast<std::size_t>(std::clamp(j - pad_, 0, slices_ - 1));
    const std::size_t rr = static_cast<std::size_t>(std::clamp(k - padTop_, 0, rows_ - 1));
    return (s * static_cast<std::size_t>(columns_) + c) * static_cast<std::size_t>(rows_) + rr;
  };
  // Visits the padding as well as the raster, since the coefficients are needed at every grid
  // node.
  auto each = [&](auto&& f) {
    for (std::int32_t i = 0; i < nx; ++i)
      for (std::int32_t j = 0; j < ny; ++j)
        for (std::int32_t k = 0; k < nz; ++k) f(g.Index(i, j, k), node(i, j, k));
  };
  sourceFields_.clear();
  constexpr int X = 0, Y = 1, Z = 2;
  if (em) {
    bool any = false;
    for (int c = 0; c < 6; ++c) any = any || rec.Excitation[c] != 0;
    if (!any) {
      message = "no excited field component in the FD-parameter file";
      return false;
    }
    // H scaled by the impedance of free space: dE/dt = c/eps curl H',
    // dH'/dt = -c/mu curl E; H first, then E.
    const int hx = g.AddField("HX", 0, 1, 1, 0), hy = g.AddField("HY", 1, 0, 1, 0), hz = g.AddField("HZ", 1, 1, 0, 0);
    // The three flags after the name are half-step offsets along x, y and z. EX sits half a step
    // along x, HX half a step along y and z, so each curl difference falls on the node of the
    // field it updates.
    const int ex = g.AddField("EX", 1, 0, 0, 1), ey = g.AddField("EY", 0, 1, 0, 1), ez = g.AddField("EZ", 0, 0, 1, 1);
    const int ce = g.AddCoefficient(), ch = g.AddCoefficient(), loss = g.AddCoefficient();
    // Conductivity and kEpsilon0 are in SI units, so the loss term needs the step in seconds,
    // while the curl coefficients keep m and ns.
    const double dtSeconds = dt_ * 1e-9;
    bool lossy = false;
    each([&](std::size_t gi, std::size_t u) {
      double eps = Param(r.P1, u, 1), mu = Param(r.P2, u, 1);
      // A negative conductivity would make the loss factor exceed 1 and the field grow, so it
      // counts as 0.
      const double sigma = std::max(Param(r.P3, u, 0), 0.0f);
      // Written as a negation so that NaN is replaced along with zero and negative values; eps and
      // mu are divisors below.
      if (!(eps > 0)) eps = 1;
      if (!(mu > 0)) mu = 1;
      // The loss is averaged over the old and new E, which gives the factor (1 - q) / (1 + q) on
      // the old value and 1 / (1 + q) on the curl. Example: 0.01 S/m, eps 9 and a step of 0.1 ns
      // give q = 0.00627 and a factor of 0.9875.
      const double q = sigma * dtSeconds / (2 * kEpsilon0 * eps);
      g.Coefficient(loss)[gi] = static_cast<float>((1 - q) / (1 + q));
      // With slow in both ce and ch the wave speed halves, while their ratio, and with it the
      // impedance contrast, stays the same.
      g.Coefficient(ce)[gi] = static_cast<float>(kLightVelocity * dt_ / (eps * dx) / (1 + q) * slow);
      g.Coefficient(ch)[gi] = static_cast<float>(kLightVelocity * dt_ / (mu * dx) * slow);
      lossy = lossy || q != 0;
    });
    // Arguments are the updated field, the differenced field, the axis, the coefficient and the
    // sign; the signs spell out the two curls.
    g.AddTerm(hx, ez, Y, ch, -1), g.AddTerm(hx, ey, Z, ch, 1);
    g.AddTerm(hy, ex, Z, ch, -1), g.AddTerm(hy, ez, X, ch, 1);
    g.AddTerm(hz, ey, X, ch, -1), g.AddTerm(hz, ex, Y, ch, 1);
    g.AddTerm(ex, hz, Y, ce, 1), g.AddTerm(ex, hy, Z, ce, -1);
    g.AddTerm(ey, hx, Z, ce, 1), g.AddTerm(ey, hz, X, ce, -1);
    g.AddTerm(ez, hy, X, ce, 1), g.AddTerm(ez, hx, Y, ce, -1);
    // Without conductivity every loss factor is 1, so the extra multiplication is left out.
    if (lossy)
      for (int e : {ex, ey, ez}) g.SetLoss(e, loss);
    // The order of rec.Excitation and of the name table in Value; all three must agree.
    const int order6[6] = {ex, ey, ez, hx, hy, hz};
    for (int c = 0; c < 6; ++c) {
      field_[c] = order6[c];
      if (rec.Excitation[c]) sourceFields_.push_back({order6[c], 1});
    }
    hScale_ = static_cast<float>(1 / kImpedance0);
  } else if (rec.WaveCode == 11 || rec.WaveCode == 12) {
    // Acoustic: the pressure with the three particle velocities (a free top
    // holds p = 0 on its top row). SH: the scalar shear wave, vy with its
    // three shear stresses (a free top mirrors the vertical one).
    const bool sh = rec.WaveCode == 12;
    const int ax = g.AddField("AX", 1, 0, 0, 0), ay = g.AddField("AY", 0, 1, 0, 0), az = g.AddField("AZ", 0, 0, 1, 0);
    const int s = g.AddField(sh ? "SH" : "PT", 0, 0, 0, 1, sh);
    const int stiff = g.AddCoefficient(), light = g.AddCoefficient();
    each([&](std::size_t gi, std::size_t u) {
      // Velocities come per second and the step is in ms: 2000 becomes 2 units per ms.
      const double v = (sh ? Param(r.P2, u, 0) : Param(r.P1, u, 0)) / 1000.0 * slow;
      double rho = Param(r.P3, u, 1);
      if (!(rho > 0)) rho = 1;
      // The product of the two coefficients is (v * dt / dx)^2 whatever the density: v = 2 per ms,
      // dt = 0.1 ms and dx = 1 give 0.04. Density acts only through its contrasts.
      g.Coefficient(stiff)[gi] = static_cast<float>(rho * v * v * dt_ / dx);
      g.Coefficient(light)[gi] = static_cast<float>(dt_ / (rho * dx));
    });
    // Acoustic: v' = -grad p / rho, p' = -K div v; SH: tau' = mu grad vy,
    // vy' = div tau / rho.
    const int cv = sh ? stiff : light, cs = sh ? light : stiff;
    // Both stages carry the same sign, so the product is positive either way and the two wave
    // types can share one set of terms.
    const float sign = sh ? 1.0f : -1.0f;
    g.AddTerm(ax, s, X, cv, sign), g.AddTerm(ay, s, Y, cv, sign), g.AddTerm(az, s, Z, cv, sign);
    g.AddTerm(s, ax, X, cs, sign), g.AddTerm(s, ay, Y, cs, sign), g.AddTerm(s, az, Z, cs, sign);
    field_[0] = s;
    // The scalar field is always the driven one; rec.Excitation is not consulted here.
    sourceFields_.push_back({s, 1});
  } else {
    // The last flag is true for the fields on whole rows that live on at a free surface. SZZ also
    // lies on whole rows but goes without it, being held at 0 there; VZ, SXZ and SYZ lie between
    // rows.
    const int vx = g.AddField("VX", 1, 0, 0, 0, true), vy = g.AddField("VY", 0, 1, 0, 0, true);
    const int vz = g.AddField("VZ", 0, 0, 1, 0);
    const int sxx = g.AddField("SXX", 0, 0, 0, 1, true), syy = g.AddField("SYY", 0, 0, 0, 1, true);
    const int szz = g.AddField("SZZ", 0, 0, 0, 1);
    const int sxy = g.AddField("SXY", 1, 1, 0, 1, true), sxz = g.AddField("SXZ", 1, 0, 1, 1);
    const int syz = g.AddField("SYZ", 0, 1, 1, 1);
    const int b = g.AddCoefficient(), l2m = g.AddCoefficient(), l = g.AddCoefficient(), m = g.AddCoefficient();
    each([&](std::size_t gi, std::size_t u) {
      double rho = Param(r.P3, u, 1);
      if (!(rho > 0)) rho = 1;
      const double vp = Param(r.P1, u, 0) / 1000.0 * slow, vs = Param(r.P2, u, 0) / 1000.0 * slow;
      // Example: rho = 2, vp = 2 and vs = 1 give mu = 2, p = 8 and lambda = 4. With vs = 0, mu
      // vanishes and lambda equals p, as in a fluid.
      const double mu = rho * vs * vs, p = rho * vp * vp, lambda = p - 2 * mu, c = dt_ / dx;
      g.Coefficient(b)[gi] = static_cast<float>(c / rho);
      g.Coefficient(l2m)[gi] = static_cast<float>(p * c);
      g.Coefficient(l)[gi] = static_cast<float>(lambda * c);
      g.Coefficient(m)[gi] = static_cast<float>(mu * c);
    });
    g.AddTerm(vx, sxx, X, b, 1), g.AddTerm(vx, sxy, Y, b, 1), g.AddTerm(vx, sxz, Z, b, 1);
    g.AddTerm(vy, sxy, X, b, 1), g.AddTerm(vy, syy, Y, b, 1), g.AddTerm(vy, syz, Z, b, 1);
    g.AddTerm(vz, sxz, X, b, 1), g.AddTerm(vz, syz, Y, b, 1), g.AddTerm(vz, szz, Z, b, 1);
    // On the free surface szz stays 0 and the horizontal normal stresses take
    // the horizontal strains alone (stress imaging, as in 2D).
    constexpr int none = TStaggeredWave3D::kNoTerm;
    g.AddTerm(sxx, vx, X, l2m, 1), g.AddTerm(sxx, vy, Y, l, 1), g.AddTerm(sxx, vz, Z, l, 1, none);
    g.AddTerm(syy, vx, X, l, 1), g.AddTerm(syy, vy, Y, l2m, 1), g.AddTerm(syy, vz, Z, l, 1, none);
    g.AddTerm(szz, vx, X, l, 1), g.AddTerm(szz, vy, Y, l, 1), g.AddTerm(szz, vz, Z, l2m, 1);
    g.AddTerm(sxy, vx, Y, m, 1), g.AddTerm(sxy, vy, X, m, 1);
    g.AddTerm(sxz, vx, Z, m, 1), g.AddTerm(sxz, vz, X, m, 1);
    g.AddTerm(syz, vy, Z, m, 1), g.AddTerm(syz, vz, Y, m, 1);
    field_[0] = vx, field_[1] = vz;
    // Equal amounts in all three normal stresses make a pure pressure source without shear; the
    // second excitation pushes vx sideways.
    if (rec.Excitation[0]) {
      sourceFields_.push_back({sxx, 1}), sourceFields_.push_back({syy, 1});
      sourceFields_.push_back({szz, 1});
    }
    if (rec.Excitation[1]) sourceFields_.push_back({vx, 1});
    if (sourceFields_.empty()) {
      message = "no p-source or s-source in the FD-parameter file";
      return false;
    }
  }
  // Source nodes.
  sourcePoints_.clear();
  // Sources snap to the nearest node: an offset of 10.3 at dx = 0.5 is 20.6 steps and goes to node
  // 21.
  const std::int32_t sc = static_cast<std::int32_t>(std::lround((rec.SourceX - rec.XMin) / dx));
  const std::int32_t sr = static_cast<std::int32_t>(std::lround((rec.SourceZ - rec.ZMin) / dx));
  const std::int32_t ss = static_cast<std::int32_t>(std::lround((rec.CutY - rec.YMin) / dx));
  if (rec.SourceType == 0) {
    if (sc < 0 || sc >= columns_ || sr < 0 || sr >= rows_ || ss < 0 || ss >= slices_) {
      message = "source outside model";
      return false;
    }
    sourcePoints_.push_back({GridIndex(sc, sr, ss), 1.0f});
  } else if (rec.SourceType == 1) {
    // Only the depth matters for a plane wave; the source's x and y are not looked at.
    if (sr < 0 || sr >= rows_) {
      message = "source outside model";
      return false;
    }
    // The plane runs on through the side padding, all but the outermost nodes, so that the front
    // does not end at the raster's edge.
    for (std::int32_t i = 1; i + 1 < nx; ++i)
      for (std::int32_t j = 1; j + 1 < ny; ++j) sourcePoints_.push_back({g.Index(i, j, sr + padTop_), 1.0f});
  } else if (rec.SourceType == 2) {
    for (std::int32_t s = 0; s < slices_; ++s)
      for (std::int32_t c = 0; c < columns_; ++c)
        for (std::int32_t rr = 0; rr < rows_; ++rr) {
          const std::size_t u = (static_cast<std::size_t>(s) * static_cast<std::size_t>(columns_) +
                                 static_cast<std::size_t>(c)) * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(rr);
          const float q = FdExplodingStrength(rec, r, u);
          // Zero strengths are left out, so an empty list means that no reflector was found, which
          // the final check reports.
          if (q != 0) sourcePoints_.push_back({GridIndex(c, rr, s), q});
        }
  }
  watches_.clear();
  return FdSourcesAccepted(rec, sourcePoints_.size(), message);
}

void TFdSimulation3D::Step(TTraceLoopWorkers* workers) {
  grid_->Step(workers);
  ++step_;
  // step_ is already raised, so the first call uses sample 1 and sample 0 is not injected. Past
  // the end of the wavelet the source is silent.
  const std::size_t n = static_cast<std::size_t>(step_);
  const double amount = n < wavelet_.size() ? wavelet_[n] : 0.0;
  // The first-order system takes the source as a rate: times the step.
  if (amount != 0)
    for (const TSourceField& f : sourceFields_) {
      std::vector<float>& v = grid_->Field(f.Field);
      const float a = static_cast<float>(amount * dt_) * f.Sign;
      for (const TSourcePoint& p : sourcePoints_) v[p.Index] += a * p.Weight;
    }
  // Runs after the injection, so the displacement includes this step's source.
  for (TWatch& w : watches_) {
    const std::size_t gi = GridIndex(w.Column, w.Row, w.Slice);
    if (rec_.WaveCode == 10) {
      // U[0] holds WZ and U[1] holds UX, the reverse of field_, where vx comes first. Value relies
      // on both orders.
      w.U[0] += static_cast<float>(grid_->Field(field_[1])[gi] * dt_);
      w.U[1] += static_cast<float>(grid_->Field(field_[0])[gi] * dt_);
    } else if (rec_.WaveCode == 12) {
      w.U[0] += static_cast<float>(grid_->Field(field_[0])[gi] * dt_);
    }
  }
}

// Integration starts from zero at the next Step, so a node has to be marked before the first one
// to get its full displacement. Marking it again changes nothing.
void TFdSimulation3D::Watch(std::int32_t column, std::int32_t row, std::int32_t slice) {
  for (const TWatch& w : watches_)
    if (w.Column == column && w.Row == row && w.Slice == slice) return;
  watches_.push_back({column, row, slice, {0, 0}});
}

// Takes raster indices without a range check. A component that the electromagnetic or acoustic
// scheme does not have reads as 0.
float TFdSimulation3D::Value(const std::string& c, std::int32_t column, std::int32_t row, std::int32_t slice) const {
  const std::size_t gi = GridIndex(column, row, slice);
  if (c == "SH" || c == "WZ" || c == "UX") {
    for (const TWatch& w : watches_)
      if (w.Column == column && w.Row == row && w.Slice == slice) return c == "UX" ? w.U[1] : w.U[0];
    // A node that is not watched has no integral, so its particle velocity is returned instead.
    if (rec_.WaveCode == 10) return grid_->Field(field_[c == "UX" ? 0 : 1])[gi];
    return rec_.WaveCode == 12 ? grid_->Field(field_[0])[gi] : 0.0f;
  }
  if (rec_.WaveCode == 11) return c == "PT" ? grid_->Field(field_[0])[gi] : 0.0f;
  static const char* const em[6] = {"EX", "EY", "EZ", "HX", "HY", "HZ"};
  // H is stored scaled by the free-space impedance; hScale_ turns a stored 1 into about 0.00265
  // A/m, and E passes unchanged.
  if (rec_.WaveCode < 10)
    for (int k = 0; k < 6; ++k)
      if (c == em[k]) return grid_->Field(field_[k])[gi] * (k >= 3 ? hScale_ : 1.0f);
  return 0;
}
