/*
 * Turns the layered model into a regular grid of physical parameters, column by column. For one x
 * the boundary depths are sorted, then the rows are walked downwards and take the interpolated
 * values and gradients of the layer they lie in. RasterizeActualModel drives this for a whole
 * slice and sends the columns to text rasters, to a trace data file or, for a query, to one
 * returned value. Several slices share one session: the first call opens the files, later calls
 * append, the last one commits. A failure while columns are written abandons the files.
 */
#include "modelling/ModelRasterizer.h"

#include "base/NumericRoutines.h"
#include "base/TraceLoopWorkers.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr float kAbsent = 9999999.0f;
constexpr int kMaxRasterPoints = 32000;
// These values index both session.Files and kRasterExt, so their order must match that table.
enum { kFDP, kFDS, kFDD, kFDQ, kFDI, kLayerIndex };

struct TEnds {
  int L = 0, R = 0; // point numbers, 0 when none
};

// The points with the largest x <= x and the smallest x >= x (the first in
// point order among equals).
TEnds FindEnds(const TModelLayerRecord& layer, double x) {
  // The points need not be sorted by x, as all are scanned. A point exactly at x becomes both
  // ends. With x left of every point L stays 0, and right of every point R stays 0.
  TEnds e;
  for (int i = 1; i <= layer.Count; ++i) {
    const float px = Pt(layer, i).X;
    if (px <= x && (e.L == 0 || px > Pt(layer, e.L).X)) e.L = i;
    if (px >= x && (e.R == 0 || px < Pt(layer, e.R).X)) e.R = i;
  }
  return e;
}

// Position of x between two ends, from 0 to 1. Ends closer than 0.001 count as a vertical step,
// which avoids dividing by almost nothing, and the result is then 0.0001, practically the left
// point's value.
double Fraction(double x, float xl, float xr) {
  double t = xr != xl ? (x - xl) / (xr - xl) : 0.0;
  if (std::fabs(xr - xl) <= 0.001 || std::fabs(t) <= 0.0001) t = 0.0001;
  return t;
}

// Depth of a boundary at x, interpolated between its two neighbouring points. Where the boundary
// has no point on one side it counts as absent, and the huge kAbsent sorts it behind the real
// boundaries.
float SlotDepth(const TModelLayerRecord& layer, double x) {
  if (layer.Count <= 0) return kAbsent;
  const TEnds e = FindEnds(layer, x);
  if (e.L == 0 || e.R == 0) return kAbsent;
  const TModelPointRecord &l = Pt(layer, e.L), &r = Pt(layer, e.R);
  return static_cast<float>(l.Z + (r.Z - l.Z) * Fraction(x, l.X, r.X));
}

// Replaces parameter values that cannot be used and notes in Result that it did. Values below
// 1e-8, negative ones included, count as undefined: with WaveCode 11 an entry of 0 for parameter 1
// becomes 500. Only parameter 0 raises the warning flag.
struct TDefaults {
  std::int32_t WaveCode;
  bool TravelTime;
  TRasterizeResult* Result;
  float operator()(int i, float v) const {
    if (i == 2 && WaveCode < 5 && v >= 100) {
      v = 99.9999f;
      Result->SigmaLimited = true;
    }
    if (v < 1e-8f) {
      // Here 0 is kept as "no value", so no default may take its place.
      if (TravelTime || WaveCode == 50) return 0;
      if (i == 0) Result->UndefinedParameters = true;
      static constexpr float em[3] = {1, 1, 0}, seis[3] = {1000, 500, 1}, radar[3] = {0.1f, 0, 0};
      v = WaveCode <= 4 ? em[i] : WaveCode > 9 ? seis[i] : radar[i];
    }
    return v;
  }
};

// Parameter i of a layer at x with its gradient.
void LayerParameterAt(const TModelLayerRecord& layer, double x, int i, const TDefaults& defaults, float& value,
                      float& gradient) {
  TEnds e = FindEnds(layer, x);
  // Beyond the last point on one side, the nearest end point's value and gradient continue
  // unchanged.
  if ((e.L == 0) != (e.R == 0)) {
    const TModelPointRecord& p = Pt(layer, e.L ? e.L : e.R);
    value = defaults(i, p.Par[i]);
    gradient = p.Grad[i];
    return;
  }
  // Neither end is found when the layer has no points. Point 1 is then read for both, so its
  // storage must exist even at Count 0.
  if (e.L == 0) e.L = e.R = 1;
  const TModelPointRecord &l = Pt(layer, e.L), &r = Pt(layer, e.R);
  const double t = Fraction(x, l.X, r.X);
  const float vl = defaults(i, l.Par[i]), vr = defaults(i, r.Par[i]);
  value = static_cast<float>(vl + (vr - vl) * t);
  gradient = static_cast<float>(l.Grad[i] + (r.Grad[i] - l.Grad[i]) * t);
}

// Replaces the jump at the top of a layer with a transition zone by a linear ramp. s is the first
// row of the run above the boundary, r the first row of layer e below it.
void SmoothTransitions(const TModelRecord& model, const TFDParameterRecord& rec, TRasterColumns& c) {
  const int nz = rec.Nz;
  int s = 1;
  for (int r = 1; r <= nz; ++r) {
    const int e = static_cast<int>(c.Layer[r]), a = static_cast<int>(c.Layer[r - 1]);
    if (e != a && e >= 0 && e <= kModelLayers && model.Layers[e].TransitionZone == 1 && rec.DeltaZ > 0) {
      // Half the zone in rows: a size of 1.0 with DeltaZ 0.1 gives 10 rows, so h is 5 and the ramp
      // runs from r - 5 to r + 5.
      int h = static_cast<int>(platform::Round(model.Layers[e].TransitionSize / rec.DeltaZ)) / 2;
      int b = nz;
      for (int q = r + 1; q <= nz; ++q)
        if (static_cast<int>(c.Layer[q]) != e) {
          b = q;
          break;
        }
      // The ramp may not reach past either neighbouring layer, so the thinner one limits it. A
      // layer of one row leaves h at 0 and the jump stays.
      h = std::min({h, (r - s) - 1, (b - r) - 1});
      if (h > 0) {
        for (auto& col : c.P) {
          // Both values are read before the loop overwrites these rows. Row r itself ends up with
          // their mean.
          const float v0 = col[r - 1], v1 = col[r];
          for (int i = r - h; i <= r + h; ++i)
            col[i] = v0 + (v1 - v0) * static_cast<float>(i - (r - h)) / static_cast<float>(2 * h);
        }
      }
    }
    if (e != a) s = r;
  }
}

// The slots 0..kModelLayers in the order of an exchange sort of their
// depths (equal depths keep the order this sort gives them), and the depths
// in that order. The order depends only on which depths are smaller than
// or equal to which: a column whose depths, taken in the order found for
// the column before, rise in the same steps (equal where they were equal,
// larger where they were larger) gets that order again without the sort,
// which compares every pair of the 501 slots.
void SortSlotsByDepth(float (&depth)[kModelLayers + 1], int (&slot)[kModelLayers + 1]) {
  constexpr int kSlots = kModelLayers + 1;
  struct TLastOrder {
    bool Known = false;
    int Slot[kSlots];
    bool Equal[kSlots]; // the depth of position i equals that of i - 1
  };
  // One remembered order per thread, since workers sort columns at the same time. It may stem from
  // another model without harm, because it is checked against the present depths before it is
  // used.
  thread_local TLastOrder last;
  if (last.Known) {
    bool same = true;
    for (int i = 1; i < kSlots && same; ++i) {
      const float a = depth[last.Slot[i - 1]], b = depth[last.Slot[i]];
      same = last.Equal[i] ? a == b : a < b;
    }
    if (same) {
      float sorted[kSlots];
      for (int i = 0; i < kSlots; ++i) sorted[i] = depth[last.Slot[i]], slot[i] = last.Slot[i];
      std::copy(sorted, sorted + kSlots, depth);
      return;
    }
  }
  // The exact sequence of exchanges matters: it decides which of two boundaries at equal depth
  // comes first, and so which layer the rows below them get. Another sort could change rasters at
  // pinched-out layers.
  for (int s = 0; s < kSlots; ++s) slot[s] = s;
  for (int i = 0; i < kModelLayers; ++i)
    for (int j = i + 1; j <= kModelLayers; ++j)
      if (depth[j] < depth[i]) std::swap(depth[i], depth[j]), std::swap(slot[i], slot[j]);
  // Only an order of comparable depths can be taken again.
  last.Known = std::none_of(depth, depth + kSlots, [](float d) { return std::isnan(d); });
  std::copy(slot, slot + kSlots, last.Slot);
  last.Equal[0] = false;
  for (int i = 1; i < kSlots; ++i) last.Equal[i] = depth[i] == depth[i - 1];
}

} // namespace

// Fills the parameters and layer numbers of one column at x. Rows are taken from ZMin downwards
// while k counts the boundaries passed; current is the layer below the last of them and top the
// depth its gradient starts from. result only receives flags, so each thread needs its own.
void RasterizeColumn(const TModelRecord& model, const TFDParameterRecord& rec, const TRasterizeOptions& o,
                     double x, TRasterColumns& c, TRasterizeResult& result) {
  const int n = rec.Nz + 1;
  for (auto& col : c.P) col.resize(static_cast<std::size_t>(n) + 1, 0.0f);
  c.Layer.resize(static_cast<std::size_t>(n) + 1, 0.0f);
  float depth[kModelLayers + 1];
  int slot[kModelLayers + 1];
  for (int s = 0; s <= kModelLayers; ++s) depth[s] = SlotDepth(model.Layers[s], x);
  SortSlotsByDepth(depth, slot);
  // The model begins at its shallowest boundary, but not above the raster's own upper edge.
  const double inside = std::max<double>(depth[0], rec.ZMin);
  const TDefaults defaults{rec.WaveCode, o.TravelTimeRaster, &result};
  float p[3] = {0, 0, 0}, g[3] = {0, 0, 0};
  // Loads values and gradients of layer s. Parameters that the wave code or source type does not
  // use are left at 0.
  const auto fetch = [&](int s) {
    for (int i = 0; i < 3; ++i) {
      p[i] = g[i] = 0;
      if (i == 0 && rec.WaveCode == 12) continue;
      if (i > 0 && rec.SourceType == -1) continue;
      LayerParameterAt(model.Layers[s], x, i, defaults, p[i], g[i]);
    }
  };
  int k = 1;
  int current = slot[0];
  double top = depth[0];
  double next = depth[1];
  fetch(current);
  const bool zeroAir = o.ZeroAbove || o.TravelTimeRaster || rec.WaveCode == 50;
  for (int r = 0; r < n; ++r) {
    const double z = rec.ZMin + static_cast<double>(r) * rec.DeltaZ;
    // One boundary at most is passed in a row. If two lie between neighbouring rows, the first
    // takes effect in this row and the second in the next.
    if (z >= next) {
      top = next;
      ++k;
      next = k <= kModelLayers ? depth[k] : 1e30;
      current = slot[k - 1];
      fetch(current);
    } else if (p[0] == 0 || p[0] == 1) {
      // The branch for rows above the model overwrites p with a first value of 0 or 1. Meeting one
      // of these means the layer's own values may have to be loaded again.
      fetch(current);
    }
    // A row within half an increment of the surface already belongs to the model: with DeltaZ 0.1
    // and the surface at 1.0, z = 0.96 is inside and z = 0.9 is not.
    if (!(z >= inside - rec.DeltaZ / 2)) {
      // Moving top along with z keeps dz at 0, so the gradient still held in g adds nothing to
      // these rows.
      top = z;
      if (zeroAir)
        p[0] = p[1] = p[2] = 0;
      else if (rec.WaveCode < 10)
        p[0] = 0, p[1] = 1, p[2] = 0;
      else
        p[0] = 1, p[1] = 0.5f, p[2] = 1;
    }
    if (current > 0) {
      const float dz = static_cast<float>(z - top);
      // Value at the top plus gradient times depth below it: 1500 with gradient 10 gives 1520 two
      // units down. A first parameter of 0 means no medium and stays 0 whatever its gradient.
      float v = p[0] <= 0 ? 0.0f : dz * g[0] + p[0];
      c.P[0][r] = v < 0 ? 0.0f : v;
      for (int i = 1; i < 3; ++i) {
        v = dz * g[i] + p[i];
        c.P[i][r] = v < 0 ? 0.0f : v;
      }
      c.Layer[r] = static_cast<float>(current);
    }
  }
  bool transitions = false;
  for (int l = 1; l <= kModelLayers && !transitions; ++l) transitions = model.Layers[l].TransitionZone == 1;
  if (transitions) SmoothTransitions(model, rec, c);
}

// Source strength at each boundary between rows, stored at the upper row i; the last row has no
// partner and stays 0. Wave codes above 9 use the impedance contrast, the others a complex
// reflection coefficient with its phase.
void ExplodingReflectorColumn(std::int32_t waveCode, float f, const float* p1, const float* p2, const float* p3,
                              int n, float* strength, float* phase) {
  std::fill(strength, strength + n, 0.0f);
  std::fill(phase, phase + n, 0.0f);
  if (waveCode > 9) {
    for (int i = 0; i + 1 < n; ++i) {
      const float* v = waveCode == 12 ? p2 : p1;
      // Impedance is density times velocity. Density 2 over velocities 1000 and 2000 gives 2000
      // and 4000, hence a strength of 2000 / 6000 = 0.333. Wave code 12 takes the velocity from
      // the second parameter.
      const double num = double(p3[i + 1]) * v[i + 1] - double(p3[i]) * v[i];
      const double den = double(p3[i + 1]) * v[i + 1] + double(p3[i]) * v[i];
      if (num != 0 && den != 0) strength[i] = static_cast<float>(num / den);
    }
    return;
  }
  constexpr double kPi = 3.14159265358979323846;
  const double omega = 2 * kPi * f * 1e6, eps0 = 8.854187817e-12, mu0 = 1.2566370614e-6;
  std::vector<std::complex<double>> k(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double eps = p1[i], mu = p2[i];
    double sigma = p3[i];
    // Above 5 the conductivity is set to 100, so such rows all behave as equally strong
    // conductors.
    if (sigma > 5) sigma = 100;
    const double q = eps * eps0 * omega;
    // The ratio of conduction to displacement current. With permittivity 0 it would divide by
    // zero, so it is taken as 0.
    const double xr = q > 0 ? sigma / q : 0.0;
    const double L = std::sqrt(xr * xr + 1);
    const double S = eps * 4.4270939085e-12 * mu0 * mu;
    // f stands here without the factor 1e6 used in omega. The factor is common to all wave numbers
    // and drops out of the ratio num / den below.
    const double alpha = 2 * kPi * f * std::sqrt(std::max(0.0, (L + 1) * S));
    const double beta = 2 * kPi * f * std::sqrt(std::max(0.0, (L - 1) * S));
    k[static_cast<std::size_t>(i)] = {alpha, -beta};
  }
  for (int i = 0; i + 1 < n; ++i) {
    const std::complex<double> a = double(p2[i + 1]) * k[static_cast<std::size_t>(i)];
    const std::complex<double> b = double(p2[i]) * k[static_cast<std::size_t>(i) + 1];
    const std::complex<double> num = a - b, den = a + b;
    double mag = 0;
    // A wave number of 0 in the upper row, as for permittivity 0, gives no strength.
    if (std::norm(den) > 0 && a != 0.0) mag = std::abs(num) / std::abs(den);
    const std::complex<double> xy = num * std::conj(den);
    // atan only covers the half plane with a positive real part, so a negative one is turned by
    // pi. Permittivities 4 over 9 without conductivity give (2 - 3) / (2 + 3): strength 0.2 with
    // phase pi.
    double ph = xy.real() != 0 ? std::atan(xy.imag() / xy.real()) : 1.5707964;
    if (xy.real() >= 0 && xy.imag() < 0) ph += 2 * kPi;
    if (xy.real() < 0) ph += kPi;
    if (mag != 0) strength[i] = static_cast<float>(mag), phase[i] = static_cast<float>(ph);
  }
}

namespace {

// Indexed by the enum above. The phases and the layer index share one extension.
const char* const kRasterExt[6] = {".FDP", ".FDS", ".FDD", ".FDQ", ".FDI", ".FDI"};

// Drops everything the session holds and leaves it empty, so it can also be called on an unused
// session. The data file is closed before its scratch file is deleted.
void AbandonAll(TRasterizeSession& s) {
  if (s.Data) s.Data->Close();
  for (auto& f : s.Files)
    if (f) f->Abandon();
  for (auto& f : s.Further)
    if (f) f->Abandon();
  if (!s.DataScratch.empty()) platform::DeleteFile(s.DataScratch);
  s = TRasterizeSession{};
}

// Commit stands before "&& ok" so that the remaining files are still committed after one has
// failed.
bool CommitAll(TRasterizeSession& s) {
  bool ok = true;
  for (auto& f : s.Files)
    if (f && f->IsOpen()) ok = f->Commit() && ok;
  for (auto& f : s.Further)
    if (f && f->IsOpen()) ok = f->Commit() && ok;
  return ok;
}

// The source strengths of the written rasters into .FDQ (and the phases into
// .FDI for electromagnetic models).
bool ExplodingReflectorPass(const std::string& base, const TFDParameterRecord& rec, float frequency) {
  const int n = rec.Nz + 1;
  TRasterColumnReader in[3];
  // Wave code 12 has no first raster and 11 no second one. Their values are passed on as zeros,
  // and ExplodingReflectorColumn does not use them for that code.
  const bool use[3] = {rec.WaveCode != 12, rec.WaveCode != 11, true};
  for (int i = 0; i < 3; ++i)
    if (use[i]) in[i].Open(base + kRasterExt[i], 12);
  TRasterFileWriter q, ph;
  const bool em = rec.WaveCode < 10;
  if (!q.Create(base + ".FDQ") || (em && !ph.Create(base + ".FDI"))) return false;
  std::vector<float> p[3], strength(static_cast<std::size_t>(n)), phase(static_cast<std::size_t>(n));
  for (auto& v : p) v.assign(static_cast<std::size_t>(n), 0.0f);
  std::string text;
  // The slices of a 3D raster follow one another in the files, so one loop runs through all their
  // columns.
  const std::int64_t columns = (static_cast<std::int64_t>(rec.Nx) + 1) * (static_cast<std::int64_t>(rec.Ny) + 1);
  for (std::int64_t c = 0; c < columns; ++c) {
    for (int i = 0; i < 3; ++i) {
      if (use[i] && in[i].IsOpen())
        in[i].ReadColumn(p[i].data(), n);
      else
        std::fill(p[i].begin(), p[i].end(), 0.0f);
    }
    ExplodingReflectorColumn(rec.WaveCode, frequency, p[0].data(), p[1].data(), p[2].data(), n, strength.data(),
                             phase.data());
    text.clear();
    AppendRasterColumn(text, strength.data(), n, 12, 5);
    q.Write(text);
    if (em) {
      text.clear();
      AppendRasterColumn(text, phase.data(), n, 12, 5);
      ph.Write(text);
    }
  }
  return q.Commit() && (!em || ph.Commit());
}

} // namespace

// Lists the layers with random fluctuations, each with the variances of parameters 2 and 3
// relative to the first: variances 4 and 2 give the ratio 0.5. The place in this list, counted
// from 1, is also the number of the layer's fluctuation file.
std::vector<TFluctuationLayer> FluctuationLayers(const TModelRecord& model) {
  std::vector<TFluctuationLayer> layers;
  for (int l = 1; l <= kModelLayers; ++l) {
    const TModelLayerRecord& layer = model.Layers[l];
    if (layer.Count < 1 || layer.RandomLayer != 1) continue;
    const float v1 = layer.Variance[0];
    layers.push_back({l, v1 > 0 ? layer.Variance[1] / v1 : 0.0f, v1 > 0 ? layer.Variance[2] / v1 : 0.0f});
  }
  return layers;
}

// Brings the first parameter back into its range once all fluctuations are added. With a wave code
// below 5, a permittivity of 3 and a fluctuation of -5 give -2, which becomes 1.
void LimitFluctuatedColumn(TRasterColumns& c, int n, std::int32_t waveCode) {
  for (int r = 0; r < n; ++r) {
    // Rows without a medium hold 0 and stay so.
    float& p1 = c.P[0][static_cast<std::size_t>(r)];
    if (p1 == 0) continue;
    if (waveCode < 5)
      p1 = std::clamp(p1, 1.0f, 81.0f);
    else if (waveCode > 9)
      p1 = std::max(p1, 1.0f);
    else
      p1 = std::max(p1, 0.0f);
  }
}

// Adds one fluctuation column to the rows of its own layer. The same random value serves all three
// parameters, scaled by the ratios. Comparing the layer numbers as floats is exact because they
// are small integers.
void AddFluctuations(TRasterColumns& c, const TFluctuationLayer& l, const float* f, int n) {
  const auto layer = static_cast<float>(l.Layer);
  for (int r = 0; r < n; ++r) {
    if (c.Layer[static_cast<std::size_t>(r)] != layer) continue;
    float& p1 = c.P[0][static_cast<std::size_t>(r)];
    // Left to the limits below, which decide what a negative sum becomes.
    if (p1 > 0) p1 += f[r];
    float& p2 = c.P[1][static_cast<std::size_t>(r)];
    p2 = std::max(0.0f, p2 + f[r] * l.Ratio2);
    float& p3 = c.P[2][static_cast<std::size_t>(r)];
    p3 = std::max(0.0f, p3 + f[r] * l.Ratio3);
  }
}

// Rasterizes one slice and keeps the state between slices in session. Query mode opens no file and
// returns one value, profile mode writes one parameter as traces, and the normal mode writes text
// rasters. rec belongs to the caller and may be changed.
TRasterizeResult RasterizeActualModel(const TModelRecord& model, const std::string& fileName, TFDParameterRecord& rec,
                                      const TRasterizeOptions& o, const TRasterizeView& view,
                                      TRasterizeSession& session) {
  TRasterizeResult result;
  // Raster cells for the simulator are square. The caller sees the changed DeltaZ in rec.
  if (!o.QueryMode && !o.ProfileMode) rec.DeltaZ = rec.DeltaX;
  // In 64 bits: a raster increment far below the model's size gives counts
  // near the 32-bit limit, which the margin would overflow.
  const bool zTooLarge = std::int64_t{rec.Nz} + 2 > kMaxRasterPoints || rec.Nz < 0;
  if (zTooLarge || rec.Nx > kMaxRasterPoints || rec.Nx < 0 || rec.Ny < 0) {
    platform::MessageDlg(std::string("max. number of ") + "32000" +
                             (zTooLarge ? " points in z-direction" : " points in x-direction") +
                             " reached - please increase rasterincrement or reduce model size",
                         platform::TMsgDlgType::Error, platform::mbOK);
    result.Failed = true;
    return result;
  }
  const int n = rec.Nz + 1;
  const std::string base = o.ProfileMode || o.QueryMode ? std::string() : ModelRasterBase(fileName);
  // Whatever an earlier, unfinished run left in the session is dropped before new files are
  // opened.
  if (o.FirstCall && !o.QueryMode) {
    AbandonAll(session);
    session.Started = true;
    if (o.ProfileMode) {
      Header.TraceCount = (rec.Nx + 1) * (rec.Ny + 1);
      Header.SamplesPerTrace = n;
      Header.TimeIncrement = rec.DeltaZ;
      Header.TraceIncrement = rec.DeltaX;
      Header.DataFormatCode = 1;
      Header.ProfileDirection = "X";
      Header.XStart = rec.XMin, Header.XEnd = rec.XMax, Header.YStart = rec.YMin, Header.YEnd = rec.YMax;
      Header.StartTime = rec.ZMin;
      Header.DistanceDimension = kDefaultDistanceDimensionItems[Settings.Dialog.ModDefDistDim == 1 ? 1 : 0];
      Header.XAxisName = "distance [" + Header.DistanceDimension + "]";
      Header.YAxisName = "depth [" + Header.DistanceDimension + "]";
      Header.PlotMode = "Pointmode";
      Header.InputScaling = 1;
      Header.HeaderSpareInt2 = 0;
      static const char* const em[3] = {"epsilon", "mue", "sigma (S/m)"};
      const std::string& u = o.ModelDistanceUnit;
      const std::string seis[3] = {"vp (" + u + "/s)", "vs (" + u + "/s)", "density (g/cm\xB3)"};
      const int pi = std::clamp(o.RasterParameterIndex, 0, 2);
      Header.ValueDimension = rec.WaveCode < 5 ? em[pi] : seis[pi];
      // The last three characters are exchanged, so "line.DAT" gets the parameter file "line.PAR".
      const std::string par = fileName.size() >= 3 ? fileName.substr(0, fileName.size() - 3) + "PAR" : fileName;
      Header.OutputParameterFileName = Header.ParameterFileName = Header.SecondParameterFileName = par;
      TraceIo.TraceHeaderRecord = {};
      session.DataTarget = fileName;
      // The traces go into a scratch file beside the target, which is touched only after the last
      // slice succeeded.
      session.DataScratch = platform::UniqueScratchName(fileName);
      session.Data = std::make_unique<platform::TBinaryFile>(session.DataScratch);
      if (!session.Data->Create(TraceRecordLength())) {
        platform::ShowError("error during assigning outputfile " + fileName);
        // Without a file there is nothing to delete, so the name must not stay for a later
        // AbandonAll.
        session.DataScratch.clear();
        result.Failed = true;
        return result;
      }
    } else {
      bool fdemFailed = false;
      // The communication file names the rasters for the simulator; its
      // failure is told and does not stop the rasters.
      if (rec.SourceType != -1 && o.WriteCommunicationFile) WriteFDCommunicationFile(fileName, fileName, rec, o.FurtherRasters, fdemFailed);
      std::vector<int> make;
      if (rec.SourceType == -1) {
        make = {kFDP, kLayerIndex};
      } else {
        make = {kFDP, kFDS, kFDD};
        // Listed so that the disk space check counts it; the loop that opens the files passes it
        // over.
        if (rec.SourceType == 2) make.push_back(kFDQ);
      }
      // Room for the rasters of every slice (8 bytes a value as estimated)
      // on the drive of the project, when the settings ask for the check.
      if (Settings.CheckDiskSpace) {
        // With Nx = Nz = 999, Ny = 0 and three rasters this asks for 1,000,000 * 8 * 3 = 24
        // million bytes. If the free space cannot be determined, the check is passed over.
        const std::uint64_t values = (std::uint64_t(rec.Nx) + 1) * (std::uint64_t(rec.Nz) + 1) * (std::uint64_t(rec.Ny) + 1);
        const std::size_t rasters = make.size() + (o.FurtherRasters ? 6 : 0);
        const auto free = platform::FreeSpaceBytes(base + kRasterExt[kFDP]);
        if (free && *free < values * 8 * rasters) {
          platform::ShowError("not enough space on disk for raster file " + base + kRasterExt[kFDP]);
          AbandonAll(session);
          result.Failed = true;
          return result;
        }
      }
      for (int kind : make) {
        std::string target = base + kRasterExt[kind];
        if (kind == kLayerIndex && !o.LayerIndexName.empty()) target = ModelRasterBase(o.LayerIndexName) + ".FDI";
        // The strengths are written by their own pass after the rasters.
        if (kind == kFDQ) continue;
        session.Files[kind] = std::make_unique<TRasterFileWriter>();
        if (!session.Files[kind]->Create(target)) {
          platform::ShowError("error during assigning output file " + target);
          AbandonAll(session);
          result.Failed = true;
          return result;
        }
      }
      if (o.FurtherRasters)
        for (const char* ext : {".FA1", ".FB1", ".FL1", ".FO1", ".EPR", ".EPI"}) {
          session.Further.push_back(std::make_unique<TRasterFileWriter>());
          session.Further.back()->Create(base + ext);
        }
    }
  }
  // Later slices of a profile rely on the data file opened by the first call.
  if (o.ProfileMode && !session.Data) {
    result.Failed = true;
    return result;
  }
  // Statistical fluctuations: made with the first call, one record of the
  // padded column length a raster column, each slice of a 3D raster at its
  // own place in the files.
  const std::vector<TFluctuationLayer> fluct =
      o.QueryMode || !o.GenerateFluctuations || !o.FluctuationFile ? std::vector<TFluctuationLayer>{}
                                                                   : FluctuationLayers(model);
  const std::int32_t padNz = NextPowerOfTwo(n), padNx = NextPowerOfTwo(rec.Nx + 1);
  const std::int32_t padNy = rec.Ny > 0 ? NextPowerOfTwo(rec.Ny + 1) : 0;
  if (!fluct.empty()) {
    if (o.FirstCall) {
      session.Fluctuations.clear();
      // Every layer's fluctuations are generated before the first file is opened. File numbers
      // follow the order of fluct, so both loops must use k + 1.
      for (std::size_t k = 0; k < fluct.size(); ++k)
        if (!o.GenerateFluctuations(model.Layers[fluct[k].Layer], static_cast<int>(k) + 1, padNx, padNz, padNy,
                                    rec.DeltaZ, rec.DeltaX)) {
          AbandonAll(session);
          result.Failed = true;
          return result;
        }
      for (std::size_t k = 0; k < fluct.size(); ++k) {
        const std::string name = o.FluctuationFile(static_cast<int>(k) + 1);
        auto file = std::make_unique<platform::TBinaryFile>(name);
        // One record is one padded column of 4-byte values, so each ReadRecords below moves on by
        // exactly one column.
        if (!file->OpenRead(std::int64_t{padNz} * 4)) {
          platform::ShowError("error during reading file " + name);
          AbandonAll(session);
          result.Failed = true;
          return result;
        }
        session.Fluctuations.push_back(std::move(file));
      }
    } else {
      // Only Nx + 1 of the padNx columns are read per slice, so the next slice must be sought.
      // Slice 2 with padNx 256 and padNz 128 begins at byte 2 * 256 * 128 * 4 = 262144.
      for (auto& file : session.Fluctuations)
        if (file) file->SeekBytes(std::int64_t{o.SliceIndex} * padNx * padNz * 4);
    }
  }
  std::vector<float> fluctuation(static_cast<std::size_t>(padNz));
  int cellW = 1, cellH = 1;
  if (o.CellSizeFromScale && !o.QueryMode) {
    // Size of a raster cell in pixels: DeltaX 0.1 at 0.05 per pixel gives 2. The height also uses
    // DeltaX, which equals DeltaZ whenever cells are painted.
    cellW = view.XScale != 0 ? static_cast<int>(platform::Round(rec.DeltaX / view.XScale)) : 1;
    cellH = view.ZScale != 0 ? static_cast<int>(platform::Round(rec.DeltaX / view.ZScale)) : 1;
  }
  const bool paint = o.Paint && !o.ProfileMode && !o.QueryMode && o.PaintCell;
  TRasterColumns c;
  std::string text;
  std::vector<float> velocity(static_cast<std::size_t>(n)), trace(static_cast<std::size_t>(n) + 1, 0.0f);
  const int recordLength = TraceRecordLength();
  // The raster texts of column c: where nothing changes the columns after
  // RasterizeColumn (no fluctuations), the workers make them beside the
  // columns; otherwise they are made in order.
  const auto formatColumn = [&](const TRasterColumns& c, int kind, std::string& text,
                                std::vector<float>& velocity) {
    // Captures no changing state, so workers can call it at the same time as long as each passes
    // its own text and velocity buffers.
    text.clear();
    switch (kind) {
    case kFDP:
      if (o.TravelTimeRaster && rec.WaveCode < 5) {
        // Velocities; a permittivity of 0 is air (no velocity) and is kept 0.
        for (int r = 0; r < n; ++r)
          velocity[static_cast<std::size_t>(r)] =
              c.P[0][r] > 0 ? Settings.LightVelocity * 1000 / std::sqrt(c.P[0][r]) : 0.0f;
        AppendRasterColumn(text, velocity.data(), n, 8, 2);
      } else if (rec.WaveCode != 12 || o.TravelTimeRaster) {
        AppendRasterColumn(text, c.P[0].data(), n, 12, 4);
      }
      break;
    case kFDS:
      if (!o.TravelTimeRaster && rec.WaveCode != 11) AppendRasterColumn(text, c.P[1].data(), n, 12, 4);
      break;
    case kFDD:
      if (!o.TravelTimeRaster) AppendRasterColumn(text, c.P[2].data(), n, 12, 8);
      break;
    case kLayerIndex:
      AppendRasterIntegerColumn(text, c.Layer.data(), n, 12);
      break;
    default:
      break;
    }
  };
  static constexpr int kTextKinds[4] = {kFDP, kFDS, kFDD, kLayerIndex};
  // Whether a file of this kind gets a column (the text may be empty).
  const auto writesKind = [&](int kind) {
    // These conditions must agree with those in formatColumn, otherwise an empty text is written
    // or a needed one is left out.
    if (!session.Files[kind]) return false;
    if (kind == kFDP) return (o.TravelTimeRaster && rec.WaveCode < 5) || rec.WaveCode != 12 || o.TravelTimeRaster;
    if (kind == kFDS) return !o.TravelTimeRaster && rec.WaveCode != 11;
    if (kind == kFDD) return !o.TravelTimeRaster;
    return true;
  };
  const bool textsOnWorkers = fluct.empty() && !o.ProfileMode && !o.QueryMode;
  // The columns of a block, computed on the pool, then taken in order.
  struct TBlockColumn {
    TRasterColumns C;
    std::string Text[4];
    std::vector<float> Velocity;
  };
  // Estimated memory of a column: four float arrays and, if the workers make the texts, four texts
  // of 13 bytes a value. 1000 rows give 68,256 bytes.
  const std::int64_t columnBytes = static_cast<std::int64_t>(n) * (4 * 4 + (textsOnWorkers ? 4 * 13 : 0)) + 256;
  // Small rasters run on one thread, as starting a pool would not pay. Otherwise each worker gets
  // at least 16 columns: Nx = 100 allows 6 workers.
  const std::int32_t workerCount =
      o.QueryMode || rec.Nx < 64 ? 1 : std::clamp<std::int32_t>(TraceLoopWorkerCount(), 1, rec.Nx / 16);
  // About 16 MiB of columns make a block, but at least four columns a worker and at most 128.
  const std::int32_t block = static_cast<std::int32_t>(
      std::clamp<std::int64_t>((std::int64_t{16} << 20) / columnBytes, 4 * workerCount, 128));
  TTraceLoopWorkers workers(workerCount);
  // Two sets of block buffers: while the run's thread writes one block,
  // the pool's other threads compute the next.
  std::vector<TBlockColumn> columns[2];
  for (auto& set : columns) set.resize(static_cast<std::size_t>(workerCount > 1 ? block : 0));
  // One set of flags per worker, so that no two threads write the same one.
  std::vector<TRasterizeResult> flags(static_cast<std::size_t>(workerCount));
  std::int32_t blockFirst = 0, blockLast = -1;
  int current = 0;
  // The last column is held at XMax: from 0 in steps of 0.3 to 1.0, column 4 would lie at 1.2 and
  // is moved to 1.0.
  const auto columnX = [&](int col) { return std::min<double>(rec.XMin + static_cast<double>(col) * rec.DeltaX, rec.XMax); };
  // The columns first.. of the block into buffer set `set`.
  const auto blockItem = [&](int set, std::int32_t first) {
    // set and first are copied, because the item still runs after this lambda has returned. k is
    // the column within the block, w the worker.
    return TTraceLoopWorkers::TItem([&, set, first](std::int32_t k, std::int32_t w) {
      TBlockColumn& b = columns[set][static_cast<std::size_t>(k)];
      RasterizeColumn(model, rec, o, columnX(first + k), b.C, flags[static_cast<std::size_t>(w)]);
      if (!textsOnWorkers) return;
      b.Velocity.resize(static_cast<std::size_t>(n));
      for (int t = 0; t < 4; ++t)
        if (writesKind(kTextKinds[t])) formatColumn(b.C, kTextKinds[t], b.Text[t], b.Velocity);
    });
  };
  // Columns run from 0 to Nx inclusive: first 96, block 32 and Nx 100 leave 5.
  const auto blockCount = [&](std::int32_t first) { return std::min(rec.Nx, first + block - 1) - first + 1; };
  // Kept outside the loop to outlive the pass that starts it. It is assigned anew only while no
  // block is being computed.
  TTraceLoopWorkers::TItem pending;
  bool computing = false;
  // A block in the pool's hands is finished before what it uses goes away,
  // also when the loop ends early.
  struct TFinishPending {
    TTraceLoopWorkers& Workers;
    bool& Computing;
    // finishPending is declared after the pool, the buffers, the flags and pending, so it is
    // destroyed before them and the threads stop using them in time.
    ~TFinishPending() {
      if (Computing) Workers.Finish();
    }
  } finishPending{workers, computing};
  for (int col = 0; col <= rec.Nx && !result.Failed; ++col) {
    const double x = columnX(col);
    TBlockColumn* ready = nullptr;
    if (workerCount > 1) {
      if (col > blockLast) {
        if (computing) {
          // The block that was computed beside the writing of the last.
          workers.Finish();
          computing = false;
          // The set just finished becomes the one to write, and the other is free for the block
          // after it.
          current = 1 - current;
        } else {
          // Only the first block comes here, as nothing has been computed ahead yet. It must be
          // complete when running goes out of scope, since its flags and columns are read next.
          pending = blockItem(current, col);
          const TTraceLoopWorkers::TStarted running(workers, blockCount(col), pending);
        }
        // Merged while the pool is idle, before the next block is started; otherwise the workers
        // could be writing these flags.
        for (const TRasterizeResult& f : flags) {
          result.UndefinedParameters |= f.UndefinedParameters;
          result.SigmaLimited |= f.SigmaLimited;
        }
        blockFirst = col;
        blockLast = std::min(rec.Nx, col + block - 1);
        if (blockLast < rec.Nx) {
          pending = blockItem(1 - current, blockLast + 1);
          workers.Start(blockCount(blockLast + 1), pending);
          computing = true;
        }
      }
      ready = &columns[current][static_cast<std::size_t>(col - blockFirst)];
      // Swapping avoids a copy. The buffers go back at the end of the pass, so their memory is
      // used again.
      std::swap(c, ready->C);
    } else {
      RasterizeColumn(model, rec, o, x, c, result);
    }
    // Reads one record from every file for each column, even where the layer is absent, which
    // keeps the files in step with the columns. This needs the columns in order and so stays on
    // this thread.
    for (std::size_t k = 0; k < fluct.size() && k < session.Fluctuations.size(); ++k) {
      // A file shorter than the raster adds nothing to the columns it lacks.
      std::fill(fluctuation.begin(), fluctuation.end(), 0.0f);
      session.Fluctuations[k]->ReadRecords(fluctuation.data(), 1);
      AddFluctuations(c, fluct[k], fluctuation.data(), std::min(n, padNz));
    }
    if (!fluct.empty()) LimitFluctuatedColumn(c, n, rec.WaveCode);
    if (paint) {
      for (int r = 0; r < n; ++r) {
        const double z = rec.ZMin + static_cast<double>(r) * rec.DeltaZ;
        const int px = view.XScale != 0 ? static_cast<int>(platform::Round((x - view.XOrigin) / view.XScale)) + view.XPixelOffset : 0;
        const int py = view.ZScale != 0 ? static_cast<int>(platform::Round((z - view.ZOrigin) / view.ZScale)) + view.ZPixelOffset : 0;
        // Colours repeat after ten layers and run from 1 to 10: layer 3 gets colour 5, layer 9
        // colour 1.
        o.PaintCell(px, py, cellW, cellH, ((static_cast<int>(c.Layer[r]) + 1) % 10) + 1);
      }
    }
    if (o.ProfileMode) {
      // The extremes are kept in the session, because the amplitude scale is worked out only after
      // the last slice.
      const float* v = c.P[std::clamp(o.RasterParameterIndex, 0, 2)].data();
      for (int r = 0; r < n; ++r) {
        if (!session.HaveValue) {
          session.MinValue = session.MaxValue = v[r];
          session.HaveValue = true;
        }
        if (v[r] != 0 && v[r] < session.MinValue) session.MinValue = v[r];
        session.MaxValue = std::max(session.MaxValue, v[r]);
      }
      bool failed = false;
      std::copy(v, v + n, trace.begin() + 1); // trace records count samples from 1
      WriteTraceRecord(*session.Data, trace.data(), TraceIo.TraceHeaderRecord, n, session.DataTarget, recordLength, failed);
      if (failed) result.Failed = true;
    } else if (!o.QueryMode) {
      for (int t = 0; t < 4; ++t) {
        const int kind = kTextKinds[t];
        if (!writesKind(kind)) continue;
        const bool made = ready != nullptr && textsOnWorkers;
        if (!made) formatColumn(c, kind, text, velocity);
        if (!session.Files[kind]->Write(made ? ready->Text[t] : text)) result.Failed = true;
      }
    }
    // The block's buffers take the run's back for the next block.
    if (ready != nullptr) std::swap(c, ready->C);
    // Asked at every tenth column. A true answer cancels the run and is treated as a failure, so
    // the files are abandoned.
    if (o.Progress && col % 10 == 0 && o.Progress(col, rec.Nx)) {
      result.Failed = true;
      break;
    }
  }
  // Must come before AbandonAll: the workers look into session.Files through writesKind, and
  // AbandonAll clears it.
  if (computing) {
    workers.Finish();
    computing = false;
  }
  RasterFieldWidth = 12;
  if (o.QueryMode) {
    if (rec.DeltaZ > 0) {
      // c still holds the last column computed. With ZMin 0 and DeltaZ 0.5 a depth of 1.2 gives
      // 2.4, hence row 2; depths outside the raster take the first or last row.
      const int row = static_cast<int>(std::clamp<std::int64_t>(platform::Round((view.ZOrigin - rec.ZMin) / rec.DeltaZ), 0, rec.Nz));
      result.QueryValue = c.P[std::clamp(o.RasterParameterIndex, 0, 2)][row];
      result.QueryLayer = c.Layer[row];
    }
    return result;
  }
  if (result.Failed) {
    AbandonAll(session);
    return result;
  }
  // Flags gather over all slices, so each warning appears once, after the last call.
  session.UndefinedParameters |= result.UndefinedParameters;
  session.SigmaLimited |= result.SigmaLimited;
  result.UndefinedParameters = session.UndefinedParameters;
  result.SigmaLimited = session.SigmaLimited;
  if (!o.LastCall) return result;
  if (result.UndefinedParameters)
    platform::ShowWarning("the physical parameters of some layer boundary(ies) have not been defined - default "
                          "values have been assumed");
  if (result.SigmaLimited)
    platform::ShowWarning("the max. value of sigma for the FD-calculation is restricted to 99.9999 - higher "
                          "values are automatically set to 99.9999");
  if (o.ProfileMode) {
    session.Data->Close();
    if (session.Data->IOResult() != 0) {
      AbandonAll(session);
      platform::ShowErrorOk("error during writing data");
      result.Failed = true;
      return result;
    }
    result.MinValue = session.MinValue, result.MaxValue = session.MaxValue;
    // A constant raster keeps these values, since its range of 0 cannot be divided by. Values from
    // 1000 to 3000 give the zero level 2000 and the scale 4096 / 2000 = 2.048.
    Header.AmplitudeZeroLevel = 0, Header.PlotScale = 1;
    if (session.MaxValue > session.MinValue) {
      Header.AmplitudeZeroLevel = (session.MaxValue + session.MinValue) / 2;
      Header.PlotScale = 4096 / (session.MaxValue - session.MinValue);
    }
    // The name is taken out of the session first; from here on this code deletes the scratch file
    // itself if the commit fails.
    const std::string scratch = session.DataScratch;
    session.DataScratch.clear();
    if (CommitDataWithParameterFile(scratch, session.DataTarget, Header.OutputParameterFileName) != TPairCommit::Done) {
      platform::DeleteFile(scratch);
      result.Failed = true;
    }
    session = TRasterizeSession{};
    return result;
  }
  // The commit has to come first, because the reflector pass reads the finished rasters back from
  // their files.
  if (!CommitAll(session)) {
    platform::ShowError("error during writing rasterfiles of " + base);
    result.Failed = true;
  } else if (rec.SourceType == 2 && !ExplodingReflectorPass(base, rec, o.Frequency)) {
    platform::ShowError("error during writing rasterfiles of " + base);
    result.Failed = true;
  }
  session = TRasterizeSession{};
  return result;
}

// Value of one parameter at a single position, found by rasterizing one column between zFrom and
// zTo in query mode. Because it goes through the same column code as the rasters, the two follow
// the same rules. The depth is rounded to the nearest row.
float ModelParameterAt(const TModelRecord& model, double x, double z, double zFrom, double zTo, int rows,
                       int parameter) {
  // Returns 0 for an empty range. The limit on rows mirrors the one in RasterizeActualModel, where
  // Nz + 2 equals rows + 3 here, so a query does not bring up its message box.
  if (!(zTo > zFrom) || rows < 0 || rows + 3 > kMaxRasterPoints) return 0;
  TFDParameterRecord rec;
  rec.WaveCode = model.WaveCode;
  rec.XMin = rec.XMax = static_cast<float>(x);
  rec.ZMin = static_cast<float>(zFrom), rec.ZMax = static_cast<float>(zTo);
  rec.Nx = 0;
  // rows counts the rows strictly between zFrom and zTo. From 0 to 10 with 99 rows, Nz is 100 and
  // DeltaZ 0.1, so z = 3.14 reads row 31.
  rec.Nz = rows + 1;
  rec.DeltaX = rec.DeltaZ = static_cast<float>((zTo - zFrom) / (rows + 1));
  TRasterizeOptions o;
  o.QueryMode = true;
  o.WriteCommunicationFile = false;
  o.RasterParameterIndex = std::clamp(parameter, 0, 2);
  TRasterizeView view;
  view.ZOrigin = z;
  TRasterizeSession session;
  return RasterizeActualModel(model, "", rec, o, view, session).QueryValue;
}
