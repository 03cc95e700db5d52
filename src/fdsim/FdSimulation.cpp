/*
 * Turns a parameter record and its rasters into a time-stepping wave simulation and reads field
 * values back out. Setup chooses the scheme from dimension and wave code, pads the raster with
 * absorbing strips, converts material values to update coefficients and notes which fields and
 * nodes the source drives. Step advances the scheme, adds the wavelet sample to those fields and
 * sums the velocities at watched nodes to displacements. Value maps raster coordinates and
 * component names to the scheme's fields. Setup comes first, then Watch, then the steps, because a
 * displacement sum starts at zero when its node is registered. A 3D record passes this work on to
 * a separate 3D object.
 */
#include "fdsim/FdSimulation.h"

#include "fdsim/ElasticWave2D.h"
#include "fdsim/FdSimulation3D.h"
#include "fdsim/SourceWavelet.h"
#include "processing/TraceLoopWorkers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLightVelocity = 0.299792458; // m/ns
constexpr double kEpsilon0 = 8.8541878128e-12; // F/m
constexpr double kImpedance0 = 376.730313668;  // ohm
// The position of a name is its index in Registration, and Setup reads Excitation in the same
// order.
const char* const kEmNames[6] = {"EX", "EY", "EZ", "HX", "HY", "HZ"};

bool Electromagnetic(const TFDParameterRecord& rec) { return rec.WaveCode < 10; }

// An empty raster was not needed for the wave code and yields the fallback at any index; a filled
// one must hold index n.
float Param(const std::vector<float>& v, std::size_t n, float fallback) {
  return v.empty() ? fallback : v[n];
}

} // namespace

float FdExplodingStrength(const TFDParameterRecord& rec, const TFdRasterValues& r, std::size_t u) {
  double q = Param(r.Strength, u, 0);
  // The phase of an electromagnetic coefficient gives its sign.
  if (Electromagnetic(rec) && !r.Phase.empty()) q *= std::cos(r.Phase[u]);
  // A strength of 0.5 with a phase of pi gives -0.5, with a phase of 0 it stays 0.5.
  return static_cast<float>(q);
}

bool FdSourcesAccepted(const TFDParameterRecord& rec, std::size_t sourcePoints, std::string& message) {
  if (rec.SourceType < 0 || rec.SourceType > 2) {
    message = "source type " + std::to_string(rec.SourceType) + " cannot be simulated";
    return false;
  }
  if (rec.SourceType == 2 && sourcePoints == 0) {
    message = "no exploding reflector in the source-strength raster";
    return false;
  }
  return true;
}

// Electromagnetic codes 1 to 4 give width and order 16/2, 16/4, 32/2 and 32/4. Seismic codes 1 to
// 3 give widths 16, 24 and 32 with order 3. Other codes leave the width at 0, among them seismic
// code 4, which Setup reads as a free top.
void FdStripOfBoundary(const TFDParameterRecord& rec, std::int32_t& width, double& order) {
  const std::int32_t code = rec.BoundaryCondition;
  order = 3;
  width = 0;
  if (Electromagnetic(rec)) {
    if (code == 1 || code == 2) width = 16;
    if (code == 3 || code == 4) width = 32;
    order = code == 1 || code == 3 ? 2 : 4;
  } else {
    if (code >= 1 && code <= 3) width = 8 + 8 * code;
  }
}

std::vector<std::string> FdOutputComponents(const TFDParameterRecord& rec) {
  std::vector<std::string> c;
  switch (rec.WaveCode) {
  case 10:
    if (rec.Registration[0]) c.push_back("WZ");
    if (rec.Registration[1]) c.push_back("UX");
    break;
  case 11: c.push_back("PT"); break;
  case 12: c.push_back("SH"); break;
  default:
    for (int k = 0; k < 6; ++k)
      if (rec.Registration[k]) c.push_back(kEmNames[k]);
  }
  return c;
}

// Velocities come out in metres per nanosecond for electromagnetic codes, and as raster value /
// 1000 for seismic ones. Elastic media count with both wave types, and values of 0 are skipped, so
// a fluid's zero shear velocity does not pull the minimum down. If nothing is above 0, both
// results are 0.
void FdVelocityRange(const TFDParameterRecord& rec, const TFdRasterValues& r, double& vMin, double& vMax) {
  vMin = 1e30, vMax = 0;
  const std::size_t n = static_cast<std::size_t>(r.Columns) * static_cast<std::size_t>(r.Rows) *
                        static_cast<std::size_t>(std::max(r.Slices, 1));
  for (std::size_t u = 0; u < n; ++u) {
    double v[2] = {0, 0};
    if (Electromagnetic(rec)) {
      const double em = Param(r.P1, u, 1) * std::max(Param(r.P2, u, 1), 0.0f);
      // A permeability of 0 is a raster without that value: 1.
      const double mu = Param(r.P2, u, 1) > 0 ? Param(r.P2, u, 1) : 1;
      // A relative permittivity of 9 with a permeability of 1 gives 0.2998 / 3, about 0.1 m/ns.
      if (em >= 0 && Param(r.P1, u, 1) > 0) v[0] = kLightVelocity / std::sqrt(Param(r.P1, u, 1) * mu);
    } else {
      if (rec.WaveCode != 12) v[0] = Param(r.P1, u, 0) / 1000.0;
      if (rec.WaveCode != 11) v[1] = Param(r.P2, u, 0) / 1000.0;
    }
    for (double x : v)
      if (x > 0) vMin = std::min(vMin, x), vMax = std::max(vMax, x);
  }
  if (vMax == 0) vMin = 0;
}

TFdSimulation::TFdSimulation() = default;
TFdSimulation::~TFdSimulation() = default;

std::size_t TFdSimulation::BytesPerNode() const {
  if (three_) return three_->BytesPerNode();
  std::size_t b = 0;
  for (const auto* s : {te_.get(), tm_.get(), scalar_.get()})
    if (s) b += s->BytesPerNode();
  if (elastic_) b += elastic_->BytesPerNode();
  return b;
}

std::int64_t TFdSimulation::GridNodes() const {
  if (three_) return three_->GridNodes();
  // The first scheme found is enough, since the two electromagnetic ones are built with the same
  // size.
  for (const auto* s : {te_.get(), tm_.get(), scalar_.get()})
    if (s) return static_cast<std::int64_t>(s->Nx()) * s->Nz();
  if (elastic_) return static_cast<std::int64_t>(elastic_->Nx()) * elastic_->Nz();
  return 0;
}

bool TFdSimulation::Setup(const TFDParameterRecord& rec, const TFdRasterValues& r, const std::vector<float>& wavelet,
                          std::string& message) {
  rec_ = rec;
  columns_ = r.Columns, rows_ = r.Rows;
  three_.reset();
  step_ = 0;
  if (rec.DimensionCode == 11) {
    // The slice nearest to CutY, counted with the x increment: CutY 10, YMin 0 and an increment of
    // 0.5 give slice 20.
    cutSlice_ = static_cast<std::int32_t>(std::lround((rec.CutY - rec.YMin) / rec.DeltaX));
    if (cutSlice_ < 0 || cutSlice_ >= r.Slices) {
      message = "y of the source outside model";
      return false;
    }
    three_ = std::make_unique<TFdSimulation3D>();
    return three_->Setup(rec, r, wavelet, message);
  }
  wavelet_ = wavelet;
  dt_ = rec.DeltaT;
  step_ = 0;
  const double dx = rec.DeltaX;
  const bool em = Electromagnetic(rec);
  if (!em && rec.WaveCode != 10 && rec.WaveCode != 11 && rec.WaveCode != 12) {
    message = "wave code " + std::to_string(rec.WaveCode) + " cannot be simulated";
    return false;
  }
  const bool exploding = rec.SourceType == 2;
  // Exploding reflector: half the velocity, the impedances kept.
  const float slow = exploding ? 0.5f : 1.0f;
  std::int32_t width = 0;
  double order = 3;
  FdStripOfBoundary(rec, width, order);
  const bool freeTop = !em && (rec.FreeSurface != 0 || rec.BoundaryCondition == 4);
  TPmlWidths pml{width, width, freeTop ? 0 : width, width};
  // At least one node is added even without a strip, so that the rigid outer ring lies outside the
  // raster. A free top gets none: the raster's first row is then the grid's top row.
  padLeft_ = std::max(width, 1);
  padTop_ = freeTop ? 0 : std::max(width, 1);
  // With 101 columns, 51 rows, width 16 and a free top the grid is 101 + 32 = 133 by 51 + 0 + 16 =
  // 67.
  const std::int32_t nx = columns_ + 2 * padLeft_;
  const std::int32_t nz = rows_ + padTop_ + std::max(width, 1);
  double vMin = 0, vMax = 0;
  FdVelocityRange(rec, r, vMin, vMax);
  TWaveletRequest request;
  request.SignalType = rec.SignalType, request.Period = rec.SignalPeriod;
  request.MinFrequency = rec.MinFrequency, request.MaxFrequency = rec.MaxFrequency;
  TPmlProfile profile{vMax * slow, dx, WaveletDominantFrequency(request), 1e-5, order};
  // The raster node of grid node (i, k), edge values beyond the raster.
  auto node = [&](std::int32_t i, std::int32_t k) {
    // With a left pad of 16 and 101 columns, i = 5 takes column 0 and i = 120 column 100. The
    // strips thus continue the edge material, with no contrast at their inner border that would
    // reflect.
    const std::int32_t c = std::clamp(i - padLeft_, 0, columns_ - 1);
    const std::int32_t rr = std::clamp(k - padTop_, 0, rows_ - 1);
    return static_cast<std::size_t>(c) * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(rr);
  };
  // Values that cannot be used become those of free space, which keeps the divisions by eps and mu
  // below defined.
  auto emMaterial = [&](std::size_t u, double& eps, double& mu, double& sigma) {
    eps = Param(r.P1, u, 1);
    mu = Param(r.P2, u, 1);
    sigma = std::max(Param(r.P3, u, 0), 0.0f);
    if (!(eps > 0)) eps = 1;
    if (!(mu > 0)) mu = 1;
  };
  sourceFields_.clear();
  if (em) {
    bool teUsed = false, tmUsed = false;
    for (int c : {1, 3, 5}) teUsed = teUsed || rec.Excitation[c] != 0;
    for (int c : {0, 2, 4}) tmUsed = tmUsed || rec.Excitation[c] != 0;
    if (!teUsed && !tmUsed) {
      message = "no excited field component in the FD-parameter file";
      return false;
    }
    const double dtSeconds = dt_ * 1e-9;
    // TE: S = Ey, A = -Hz, B = Hx (H scaled by the impedance of free space);
    // TM: S = Hy, A = Ez, B = -Ex.
    for (int mode = 0; mode < 2; ++mode) {
      if (!(mode == 0 ? teUsed : tmUsed)) continue;
      auto s = std::make_unique<TScalarWave2D>(nx, nz, pml, profile, dt_, false);
      bool lossy = false;
      std::vector<float> loss(s->S.size(), 1.0f);
      for (std::int32_t i = 0; i < nx; ++i)
        for (std::int32_t k = 0; k < nz; ++k) {
          double eps, mu, sigma;
          emMaterial(node(i, k), eps, mu, sigma);
          // The conduction loss is split evenly between the old and the new field value. For sigma
          // 0.01, eps 9 and a step of 0.1 ns, q is about 0.0063 and ca about 0.9875; without
          // conductivity ca is 1.
          const double q = sigma * dtSeconds / (2 * kEpsilon0 * eps);
          const float ca = static_cast<float>((1 - q) / (1 + q));
          // slow stands in both coefficients, so the velocity is halved while the ratio of the
          // two, and with it the impedance, stays.
          const float cb = static_cast<float>(kLightVelocity * dt_ / (eps * dx) / (1 + q) * slow);
          const float db = static_cast<float>(kLightVelocity * dt_ / (mu * dx) * slow);
          const std::size_t g = s->Index(i, k);
          loss[g] = ca;
          lossy = lossy || q != 0;
          // The coefficient with eps belongs to the electric field, which is S in TE but the pair
          // A and B in TM, so the two swap places.
          if (mode == 0) s->SCoef[g] = cb, s->VCoef[g] = db;
          else s->SCoef[g] = db, s->VCoef[g] = cb;
        }
      // The loss array is handed over only if some node conducts; otherwise the scheme's own one
      // is left as constructed.
      if (lossy) (mode == 0 ? s->SLoss : s->VLoss) = std::move(loss);
      if (mode == 0) {
        // The pointers lead into the scheme object itself. Moving the unique_ptr afterwards does
        // not move that object, so they hold as long as the scheme lives. The signs undo the
        // negative storage of A and B.
        if (rec.Excitation[1]) sourceFields_.push_back({&s->S, 1});
        if (rec.Excitation[3]) sourceFields_.push_back({&s->B, 1});
        if (rec.Excitation[5]) sourceFields_.push_back({&s->A, -1});
        te_ = std::move(s);
      } else {
        if (rec.Excitation[4]) sourceFields_.push_back({&s->S, 1});
        if (rec.Excitation[2]) sourceFields_.push_back({&s->A, 1});
        if (rec.Excitation[0]) sourceFields_.push_back({&s->B, -1});
        tm_ = std::move(s);
      }
    }
    hScale_ = static_cast<float>(1 / kImpedance0);
  } else if (rec.WaveCode == 11 || rec.WaveCode == 12) {
    // Acoustic: S = p, A = -vx, B = -vz; the top row of a free surface holds
    // p = 0. SH: S = vy, A = sxy, B = szy; a free top mirrors the stress.
    const bool sh = rec.WaveCode == 12;
    auto s = std::make_unique<TScalarWave2D>(nx, nz, pml, profile, dt_, sh && freeTop);
    for (std::int32_t i = 0; i < nx; ++i)
      for (std::int32_t k = 0; k < nz; ++k) {
        const std::size_t u = node(i, k);
        const double v = (sh ? Param(r.P2, u, 0) : Param(r.P1, u, 0)) / 1000.0 * slow;
        double rho = Param(r.P3, u, 1);
        if (!(rho > 0)) rho = 1;
        // The product of the two coefficients is the squared Courant number: v 2, rho 2, dt 0.1
        // and dx 1 give 0.8 and 0.05, together 0.04 = 0.2 * 0.2.
        const float stiff = static_cast<float>(rho * v * v * dt_ / dx);
        const float light = static_cast<float>(dt_ / (rho * dx));
        const std::size_t g = s->Index(i, k);
        if (sh) s->SCoef[g] = light, s->VCoef[g] = stiff;
        else s->SCoef[g] = stiff, s->VCoef[g] = light;
      }
    sourceFields_.push_back({&s->S, 1});
    scalar_ = std::move(s);
  } else {
    auto e = std::make_unique<TElasticWave2D>(nx, nz, width, freeTop, profile, dt_);
    for (std::int32_t i = 0; i < nx; ++i)
      for (std::int32_t k = 0; k < nz; ++k) {
        const std::size_t u = node(i, k);
        double rho = Param(r.P3, u, 1);
        if (!(rho > 0)) rho = 1;
        e->SetMaterial(i, k, Param(r.P1, u, 0) / 1000.0 * slow, Param(r.P2, u, 0) / 1000.0 * slow, rho, dx);
      }
    // A p-source raises both normal stresses equally, like a pressure, while an s-source pushes
    // the horizontal velocity.
    if (rec.Excitation[0]) sourceFields_.push_back({&e->Sxx, 1}), sourceFields_.push_back({&e->Szz, 1});
    if (rec.Excitation[1]) sourceFields_.push_back({&e->Vx, 1});
    if (sourceFields_.empty()) {
      message = "no p-source or s-source in the FD-parameter file";
      return false;
    }
    elastic_ = std::move(e);
  }
  // Source nodes.
  sourcePoints_.clear();
  auto gridIndex = [&](std::int32_t i, std::int32_t k) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(nz) + static_cast<std::size_t>(k);
  };
  const double dz = rec.DeltaZ > 0 ? rec.DeltaZ : dx;
  // Nearest node: SourceX 10.3, XMin 0 and an increment of 0.5 give column 21.
  const std::int32_t sc = static_cast<std::int32_t>(std::lround((rec.SourceX - rec.XMin) / dx));
  const std::int32_t sr = static_cast<std::int32_t>(std::lround((rec.SourceZ - rec.ZMin) / dz));
  if (rec.SourceType == 0) {
    if (sc < 0 || sc >= columns_ || sr < 0 || sr >= rows_) {
      message = "source outside model";
      return false;
    }
    sourcePoints_.push_back({gridIndex(sc + padLeft_, sr + padTop_), 1.0f});
  } else if (rec.SourceType == 1) {
    if (sr < 0 || sr >= rows_) {
      message = "source outside model";
      return false;
    }
    // A line source spans the side strips too and leaves out just the outermost columns. Its x
    // does not matter, so only the row is checked.
    for (std::int32_t i = 1; i + 1 < nx; ++i) sourcePoints_.push_back({gridIndex(i, sr + padTop_), 1.0f});
  } else if (rec.SourceType == 2) {
    for (std::int32_t c = 0; c < columns_; ++c)
      for (std::int32_t rr = 0; rr < rows_; ++rr) {
        const std::size_t u = static_cast<std::size_t>(c) * static_cast<std::size_t>(rows_) + static_cast<std::size_t>(rr);
        const float q = FdExplodingStrength(rec, r, u);
        // Points of strength 0 are left out, so an empty list means no reflector at all, which
        // FdSourcesAccepted turns down.
        if (q != 0) sourcePoints_.push_back({gridIndex(c + padLeft_, rr + padTop_), q});
      }
  }
  watches_.clear();
  return FdSourcesAccepted(rec, sourcePoints_.size(), message);
}

void TFdSimulation::Inject(double amount) {
  if (amount == 0) return;
  // Every scheme is of first order in time: the source is a rate of the
  // driven field and enters its update times the time step, so that the
  // amplitudes of a run do not depend on DeltaT.
  for (const TSourceField& f : sourceFields_) {
    const float a = static_cast<float>(amount * dt_) * f.Sign;
    for (const TSourcePoint& p : sourcePoints_) (*f.Field)[p.Index] += a * p.Weight;
  }
}

void TFdSimulation::Step(TTraceLoopWorkers* workers) {
  if (three_) {
    three_->Step(workers);
    ++step_;
    return;
  }
  for (auto* s : {te_.get(), tm_.get(), scalar_.get()})
    if (s) s->Step(workers);
  if (elastic_) elastic_->Step(workers);
  ++step_;
  const std::size_t n = static_cast<std::size_t>(step_);
  // The counter has gone up already, so step 1 uses sample 1. Past the end of the wavelet the
  // source is silent.
  Inject(n < wavelet_.size() ? wavelet_[n] : 0.0);
  for (TWatch& w : watches_) {
    const std::int32_t i = w.Column + padLeft_, k = w.Row + padTop_;
    if (elastic_) {
      // Runs after the injection, so the sum includes the source's share of this step.
      w.U[0] += static_cast<float>(elastic_->VerticalVelocity(i, k) * dt_);
      w.U[1] += static_cast<float>(elastic_->HorizontalVelocity(i, k) * dt_);
    } else if (scalar_ && rec_.WaveCode == 12) {
      w.U[0] += static_cast<float>(scalar_->S[scalar_->Index(i, k)] * dt_);
    }
  }
}

void TFdSimulation::Watch(std::int32_t column, std::int32_t row) {
  if (three_) return three_->Watch(column, row, cutSlice_);
  for (const TWatch& w : watches_)
    if (w.Column == column && w.Row == row) return;
  watches_.push_back({column, row, {0, 0}});
}

// Undoes the signs and the impedance scaling of the stored fields. A component whose mode was not
// excited, such as EX in a pure TE run, reads 0.
float TFdSimulation::RawValue(const std::string& c, std::int32_t i, std::int32_t k) const {
  if (te_) {
    const std::size_t g = te_->Index(i, k);
    if (c == "EY") return te_->S[g];
    if (c == "HX") return te_->B[g] * hScale_;
    if (c == "HZ") return -te_->A[g] * hScale_;
  }
  if (tm_) {
    const std::size_t g = tm_->Index(i, k);
    if (c == "HY") return tm_->S[g] * hScale_;
    if (c == "EZ") return tm_->A[g];
    if (c == "EX") return -tm_->B[g];
  }
  if (scalar_ && c == "PT") return scalar_->S[scalar_->Index(i, k)];
  return 0;
}

float TFdSimulation::Value(const std::string& c, std::int32_t column, std::int32_t row, std::int32_t slice) const {
  return three_ ? three_->Value(c, column, row, slice) : Value(c, column, row);
}

float TFdSimulation::Value(const std::string& c, std::int32_t column, std::int32_t row) const {
  if (three_) return three_->Value(c, column, row, cutSlice_);
  if (c == "SH" || c == "WZ" || c == "UX") {
    // A watched node gives the displacement summed since it was registered.
    for (const TWatch& w : watches_)
      if (w.Column == column && w.Row == row) return c == "UX" ? w.U[1] : w.U[0];
    // Nodes not watched give the particle velocity (snapshots).
    const std::int32_t i = column + padLeft_, k = row + padTop_;
    if (elastic_) return static_cast<float>(c == "UX" ? elastic_->HorizontalVelocity(i, k) : elastic_->VerticalVelocity(i, k));
    return scalar_ ? scalar_->S[scalar_->Index(i, k)] : 0.0f;
  }
  return RawValue(c, column + padLeft_, row + padTop_);
}
