// The expanding-square schemes: the stencils, the source squares and the
// rings of the point-slowness scheme and of the cell-slowness scheme with
// head waves.
#include "traveltimes/FDTraveltimes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#define KORVEX_FD_WIDE_STENCIL 1
#include <immintrin.h>
#endif

void TFDRaster::Resize(std::int32_t nx, std::int32_t nz, float value) {
  NX = nx, NZ = nz;
  Values.assign(static_cast<std::size_t>(nx + 2) * static_cast<std::size_t>(nz + 2), value);
}

void CopyRasterBorder(TFDRaster& r) {
  const std::int32_t nx = r.NX, nz = r.NZ;
  for (std::int32_t i = 1; i <= nx; ++i) {
    r.At(i, 0) = r.At(i, 1);
    r.At(i, nz + 1) = r.At(i, nz);
  }
  for (std::int32_t k = 1; k <= nz; ++k) {
    r.At(0, k) = r.At(1, k);
    r.At(nx + 1, k) = r.At(nx, k);
  }
  r.At(0, 0) = r.At(1, 1);
  r.At(0, nz + 1) = r.At(1, nz);
  r.At(nx + 1, 0) = r.At(nx, 1);
  r.At(nx + 1, nz + 1) = r.At(nx, nz);
}

float SlownessOfRasterValue(double v, std::int32_t waveCode, double lightVelocity) {
  double velocity = v;
  if (waveCode > 9) velocity = v * 0.001;
  else if (v > 0 && (waveCode != 5 || v >= 1)) velocity = lightVelocity / std::sqrt(v);
  return velocity > 0 ? static_cast<float>(1.0 / velocity) : kNoVelocitySlowness;
}

namespace {

#ifdef KORVEX_FD_WIDE_STENCIL
bool vectorStencils = __builtin_cpu_supports("avx2");
#endif

} // namespace

void SetVectorStencils([[maybe_unused]] bool on) {
#ifdef KORVEX_FD_WIDE_STENCIL
  vectorStencils = on && __builtin_cpu_supports("avx2");
#endif
}

namespace {

// The candidate nearest to t0; a later one replaces an earlier only when
// strictly nearer.
double Nearest(double t0, double c1, double c2, double c3) {
  double best = c1;
  if (std::fabs(c2 - t0) < std::fabs(best - t0)) best = c2;
  if (std::fabs(c3 - t0) < std::fabs(best - t0)) best = c3;
  return best;
}

double PlaneWaveStencil(double dx, double s, double tA, double sA, double tB, double sB, double t0, double s0) {
  const double l = 2 * (s * dx) * (s * dx) - (tA - tB) * (tA - tB);
  if (l > 0) return t0 + std::sqrt(l);
  return Nearest(t0, t0 + 0.707107 * dx * (s0 + s), tB + 0.5 * dx * (sB + s), tA + 0.5 * dx * (sA + s));
}

} // namespace

double EdgeStencil(double dx, double s, double t0, double s0, double tA, double sA, double tB, double sB) {
  const double l = (s * dx) * (s * dx) - 0.25 * (tA - tB) * (tA - tB);
  if (l > 0) return t0 + std::sqrt(l);
  return Nearest(t0, t0 + 0.5 * dx * (s0 + s), tB + 0.707107 * dx * (sB + s), tA + 0.707107 * dx * (sA + s));
}

bool CircularWaveStencil(double dx, double fitLimit, double s, double tA, double tB, double t0, double& result) {
  if (s == 0) return false;
  // In double: the times come as float32, whose rounding (six in 1e8) is
  // far above that of the fit once the differences of squares are formed
  // from the small differences p and q, as below, instead of from the
  // squares of the distances themselves.
  const double g = t0 / s, h = tB / s, l = tA / s, m = dx * dx;
  const double p = g - h, q = g - l;
  const double o = p * p + q * q - m;
  const double h2 = -p * (h + g) - m, l2 = -q * (l + g) - m;
  const double r = p * h2 + q * l2 + 2 * m * g;
  const double c = (h2 * h2 + l2 * l2) * 0.25 - m * g * g;
  double d = r * r - 4 * o * c;
  // A discriminant within the rounding of its terms is a double root (a
  // source on the axis through C gives exactly 0), not a failed fit; the
  // fixed bound alone depends on the length unit.
  const double scale = r * r + 4 * std::fabs(o) * ((h2 * h2 + l2 * l2) * 0.25 + m * g * g);
  if (1e-7 * m * m * m > std::fabs(d) || std::fabs(d) <= 1e-5 * scale) d = 0;
  if (o <= 0 || d < 0) return false;
  const double rho = (r + std::sqrt(d)) / (-2 * o);
  if (std::fabs(rho - g) >= fitLimit * dx) return false;
  const double H = dx + (h2 + 2 * p * rho) / (2 * dx);
  const double V = dx + (l2 + 2 * q * rho) / (2 * dx);
  result = s * (rho + std::sqrt(H * H + V * V));
  return true;
}

double CornerStencil(double dx, double fitLimit, double s, double tA, double sA, double tB, double sB, double t0,
                     double s0) {
  double r = 0;
  if (CircularWaveStencil(dx, fitLimit, s, tA, tB, t0, r)) return r;
  return PlaneWaveStencil(dx, s, tA, sA, tB, sB, t0, s0);
}

namespace {

constexpr float kUnreached = static_cast<float>(kUnreachedTime);
constexpr double kHeadContrast = 0.99;

// One expansion: the rasters as flat arrays, and a side of the square seen
// through strides, so that the right and left sides (lines are columns)
// and the bottom and top sides (lines are rows) share their code.
class TExpansion {
public:
  TExpansion(const TFDRaster& s, TFDRaster& t, double dx, bool podvin, std::int32_t iterations, double fitLimit)
      : S_(s.Values.data()), T_(t.Values.data()), nx_(t.NX), nz_(t.NZ), col_(t.NZ + 2), dx_(dx), podvin_(podvin),
        iterations_(iterations), fit_(fitLimit), flagStride_(static_cast<std::size_t>(std::max(t.NX, t.NZ) + 4)),
        flags_(4 * flagStride_, 0) {}

  void Run(std::int32_t a, std::int32_t b) {
    a_ = a, b_ = b;
    nearSource_ = 2.83 * dx_ * S_[At(a, b)];
    if (podvin_) InitPodvin();
    else InitVidale();
    for (std::int32_t r = 3;; ++r)
      if (!(podvin_ ? ExpandPodvin(r) : ExpandVidale(r))) break;
  }

private:
  // A side: its lines run along the strides; line index and position j.
  struct TSide {
    std::size_t lineStride, jStride;
    std::int32_t jMax;    // last position with border (NZ + 1 or NX + 1)
    std::int32_t lineMax; // last line with border
  };

  std::size_t At(std::int32_t i, std::int32_t k) const {
    return static_cast<std::size_t>(i) * col_ + static_cast<std::size_t>(k);
  }
  static std::size_t Of(const TSide& sd, std::int32_t line, std::int32_t j) {
    return static_cast<std::size_t>(line) * sd.lineStride + static_cast<std::size_t>(j) * sd.jStride;
  }
  TSide ColumnSide() const { return {col_, 1, nz_ + 1, nx_ + 1}; }
  TSide RowSide() const { return {1, col_, nx_ + 1, nz_ + 1}; }
  // A cell of the cell-slowness raster, clamped into the raster with border.
  float Cell(const TSide& sd, std::int32_t line, std::int32_t j) const {
    line = std::clamp(line, 0, sd.lineMax);
    j = std::clamp(j, 0, sd.jMax);
    return S_[Of(sd, line, j)];
  }

  // --- point-slowness scheme ---

  double Corner(std::size_t n, std::size_t a, std::size_t b, std::size_t c) const {
    return CornerStencil(dx_, fit_, S_[n], T_[a], S_[a], T_[b], S_[b], T_[c], S_[c]);
  }

  void InitVidale() {
    const std::int32_t a = a_, b = b_;
    T_[At(a, b)] = 0;
    const std::int32_t ni[4] = {a + 1, a - 1, a, a}, nk[4] = {b, b, b + 1, b - 1};
    for (int q = 0; q < 4; ++q)
      T_[At(ni[q], nk[q])] = static_cast<float>(dx_ * 0.5 * (S_[At(a, b)] + S_[At(ni[q], nk[q])]));
    UpdateCorners(1);
    const auto edge = [&](std::size_t n, std::size_t c, std::size_t sa, std::size_t sb) {
      T_[n] = static_cast<float>(EdgeStencil(dx_, S_[n], T_[c], S_[c], T_[sa], S_[sa], T_[sb], S_[sb]));
    };
    const auto corner = [&](std::size_t n, std::size_t pa, std::size_t pb, std::size_t pc) {
      T_[n] = static_cast<float>(Corner(n, pa, pb, pc));
    };
    if (a + 2 <= nx_ + 1) {
      edge(At(a + 2, b), At(a + 1, b), At(a + 1, b + 1), At(a + 1, b - 1));
      corner(At(a + 2, b + 1), At(a + 1, b + 1), At(a + 2, b), At(a + 1, b));
      corner(At(a + 2, b - 1), At(a + 1, b - 1), At(a + 2, b), At(a + 1, b));
    }
    if (a - 2 >= 0) {
      edge(At(a - 2, b), At(a - 1, b), At(a - 1, b + 1), At(a - 1, b - 1));
      corner(At(a - 2, b + 1), At(a - 1, b + 1), At(a - 2, b), At(a - 1, b));
      corner(At(a - 2, b - 1), At(a - 1, b - 1), At(a - 2, b), At(a - 1, b));
    }
    if (b + 2 <= nz_ + 1) {
      edge(At(a, b + 2), At(a, b + 1), At(a + 1, b + 1), At(a - 1, b + 1));
      corner(At(a + 1, b + 2), At(a + 1, b + 1), At(a, b + 2), At(a, b + 1));
      corner(At(a - 1, b + 2), At(a - 1, b + 1), At(a, b + 2), At(a, b + 1));
    }
    if (b - 2 >= 0) {
      edge(At(a, b - 2), At(a, b - 1), At(a + 1, b - 1), At(a - 1, b - 1));
      corner(At(a + 1, b - 2), At(a + 1, b - 1), At(a, b - 2), At(a, b - 1));
      corner(At(a - 1, b - 2), At(a - 1, b - 1), At(a, b - 2), At(a, b - 1));
    }
    UpdateCorners(2);
  }

  void UpdateCorners(std::int32_t r) {
    const std::int32_t si[4] = {1, -1, -1, 1}, sk[4] = {1, 1, -1, -1};
    for (int q = 0; q < 4; ++q) {
      const std::int32_t i = std::clamp(a_ + si[q] * r, 0, nx_ + 1), k = std::clamp(b_ + sk[q] * r, 0, nz_ + 1);
      const std::int32_t ai = std::clamp(i - si[q], 0, nx_ + 1), bk = std::clamp(k - sk[q], 0, nz_ + 1);
      const std::size_t n = At(i, k);
      const double v = Corner(n, At(ai, k), At(i, bk), At(ai, bk));
      if (v < T_[n]) T_[n] = static_cast<float>(v);
    }
  }

  // Flags of the previous line over s..e; the positions beside the range
  // are cleared too, so that the sweeps read 0 there.
  // -1 a local minimum (no later than the neighbours the range has), 1 a
  // maximum (later than both), else 0; without branches, as the times of a
  // rough model rise and fall at random along a line.
  void Classify(const TSide& sd, std::int32_t p, std::int32_t s, std::int32_t e, std::int8_t* f) {
    f[s - 1] = 0, f[e + 1] = 0;
    if (s == e) {
      f[s] = -1;
      return;
    }
    const float* line = T_ + Of(sd, p, 0);
    const std::size_t js = sd.jStride;
    const auto at = [&](std::int32_t j) { return line[static_cast<std::size_t>(j) * js]; };
    f[s] = at(s) <= at(s + 1) ? -1 : 0;
    f[e] = at(e) <= at(e - 1) ? -1 : 0;
    float tb = at(s), t = at(s + 1);
    for (std::int32_t j = s + 1; j < e; ++j) {
      const float ta = at(j + 1);
      const int minimum = (t <= tb) & (t <= ta), maximum = (t > tb) & (t > ta);
      f[j] = static_cast<std::int8_t>(maximum - minimum);
      tb = t, t = ta;
    }
  }

  // A run of corner updates along a new line: from the node at `node` (its
  // time already set) the next node one `step` further takes the corner
  // stencil from the node, its neighbour on the previous line (`across`
  // away) and that neighbour's successor; count nodes. A forward run sets
  // the times, a backward run keeps the smaller.
  struct TRun {
    std::ptrdiff_t node, step, across;
    std::int32_t count;
    bool keepMin;
    // The backward run over the nodes this forward run writes (index into
    // after_), or -1; it goes on in the same lane.
    std::int32_t then = -1;
    std::int32_t work = 0; // nodes of this run and its follower
  };

  // The four sides of a ring write disjoint nodes of their new lines and
  // read only those and the lines of the ring before; within a side a run
  // reads only what the runs before it in the sweep order wrote, so runs
  // that do not depend on each other may go in any order. Their stencils
  // are a chain of dependent divisions and roots each: several runs
  // stepped in turn keep the processor's units busy while each waits.
  void RunChains(TRun* runs, std::size_t count) {
#ifdef KORVEX_FD_WIDE_STENCIL
    if (wide_) {
      RunChainsWide(runs, count);
      return;
    }
#endif
    TRun* followers = after_.data();
    constexpr std::size_t kLanes = 4;
    TRun* lane[kLanes];
    std::size_t active = 0, next = 0;
    while (active < kLanes && next < count) lane[active++] = &runs[next++];
    while (active > 0) {
      for (std::size_t q = 0; q < active;) {
        TRun& c = *lane[q];
        const std::ptrdiff_t nn = c.node + c.step;
        const std::size_t un = static_cast<std::size_t>(nn);
        const double v = Corner(un, static_cast<std::size_t>(nn + c.across), static_cast<std::size_t>(c.node),
                                static_cast<std::size_t>(c.node + c.across));
        if (!c.keepMin) T_[un] = static_cast<float>(v);
        else if (v < T_[un]) T_[un] = static_cast<float>(v);
        c.node = nn;
        if (--c.count > 0) {
          ++q;
          continue;
        }
        if (c.then >= 0) lane[q] = &followers[c.then];
        else if (next < count) lane[q] = &runs[next++];
        else lane[q] = lane[--active];
      }
    }
  }

#ifdef KORVEX_FD_WIDE_STENCIL
  // The same runs four at a time in the lanes of the vector unit (AVX2),
  // two groups of four in turn: the circular fit and the plane-wave
  // fallback in the lanes with the very operations of the scalar stencils,
  // in the same order.
  struct TLaneGroup;
  void StartLane(TLaneGroup& g, int k, TRun* run);
  void RunChainsWide(TRun* runs, std::size_t count) {
    int e = 0;
    if (std::frexp(2 * dx_, &e) == 0.5 && e > -1000 && e < 1000) RunChainsWideOf<true>(runs, count);
    else RunChainsWideOf<false>(runs, count);
  }
  template <bool kHalfExact> __attribute__((target("avx2"))) void RunChainsWideOf(TRun* runs, std::size_t count);
#endif

  // One side of the ring: edge stencils at the local minima of the previous
  // line p, and the runs of corner updates of line n in the order of the
  // sweeps (forward from each minimum up to the next, then backward from
  // each minimum down to the one before), sorted into those free to start
  // at once and those that follow a forward run.
  struct TSideRuns {
    const TSide* sd;
    std::int32_t p, n, s, e;
    std::int8_t* f;
  };

  void PlanSide(TSideRuns& sr) {
    const TSide& sd = *sr.sd;
    const std::int32_t p = sr.p, n = sr.n, s = sr.s, e = sr.e;
    Classify(sd, p, s, e, sr.f);
    const std::int8_t* f = sr.f;
    for (std::int32_t j = s; j <= e; ++j)
      if (f[j] == -1) {
        const std::size_t nj = Of(sd, n, j), pj = Of(sd, p, j);
        const std::size_t pa = Of(sd, p, j + 1), pb = Of(sd, p, j - 1);
        T_[nj] = static_cast<float>(EdgeStencil(dx_, S_[nj], T_[pj], S_[pj], T_[pa], S_[pa], T_[pb], S_[pb]));
      }
    const std::ptrdiff_t js = static_cast<std::ptrdiff_t>(sd.jStride);
    const std::ptrdiff_t across = static_cast<std::ptrdiff_t>(Of(sd, p, 0)) - static_cast<std::ptrdiff_t>(Of(sd, n, 0));
    const auto at = [&](std::int32_t j) { return static_cast<std::ptrdiff_t>(Of(sd, n, j)); };
    // Forward: a run from each minimum; the backward run from the next
    // minimum down reads what it wrote and follows it.
    std::int32_t* runAt = runAt_.data();
    std::int32_t j = s;
    while (j < e) {
      if (f[j] == -1) {
        const std::int32_t from = j;
        while (j <= e && f[j + 1] != -1) ++j;
        if (j > from) {
          runAt[from] = static_cast<std::int32_t>(free_.size());
          free_.push_back({at(from), js, across, j - from, false, -1, j - from});
        }
      }
      ++j;
    }
    // Backward: the run from the first minimum writes only below it and is
    // free; each other one follows the forward run from the minimum below.
    j = e;
    while (j > s) {
      if (f[j] == -1) {
        const std::int32_t from = j;
        while (j >= s && f[j - 1] != -1) --j;
        if (from > j) {
          const TRun run{at(from), -js, across, from - j, true, -1, from - j};
          if (j >= s) { // stopped at the minimum j - 1
            TRun& forward = free_[static_cast<std::size_t>(runAt[j - 1])];
            forward.then = static_cast<std::int32_t>(after_.size());
            forward.work += run.count;
            after_.push_back(run);
          } else {
            free_.push_back(run);
          }
        }
      }
      --j;
    }
  }

  // The single steps past the ends of a side, when no run reached them:
  // forward past e once the forward runs are done, backward past s last.
  void FinishSideForward(const TSideRuns& sr) {
    const TSide& sd = *sr.sd;
    const std::int32_t p = sr.p, n = sr.n, e = sr.e;
    const std::size_t nn = Of(sd, n, e + 1);
    if (T_[nn] == kUnreached) T_[nn] = static_cast<float>(Corner(nn, Of(sd, p, e + 1), Of(sd, n, e), Of(sd, p, e)));
  }

  void FinishSideBackward(const TSideRuns& sr) {
    const TSide& sd = *sr.sd;
    const std::int32_t p = sr.p, n = sr.n, s = sr.s;
    if (T_[Of(sd, n, s - 1)] == kUnreached) {
      const std::size_t nn = Of(sd, n, s - 1);
      const double v = Corner(nn, Of(sd, p, s - 1), Of(sd, n, s), Of(sd, p, s));
      if (v < T_[nn]) T_[nn] = static_cast<float>(v);
    }
  }

  bool ExpandVidale(std::int32_t r) {
    bool expanding = false;
    const std::int32_t zlo = std::max(b_ - r + 2, 1), zhi = std::min(b_ + r - 2, nz_);
    const std::int32_t xlo = std::max(a_ - r + 2, 1), xhi = std::min(a_ + r - 2, nx_);
    const TSide cs = ColumnSide(), rs = RowSide();
    TSideRuns sides[4];
    std::size_t count = 0;
    const auto side = [&](const TSide& sd, std::int32_t p, std::int32_t n, std::int32_t s, std::int32_t e) {
      expanding = true;
      if (s > e) return;
      sides[count] = {&sd, p, n, s, e, flags_.data() + count * flagStride_};
      ++count;
    };
    if (a_ + r <= nx_ + 1) side(cs, a_ + r - 1, a_ + r, zlo, zhi);
    if (a_ - r >= 0) side(cs, a_ - r + 1, a_ - r, zlo, zhi);
    if (b_ + r <= nz_ + 1) side(rs, b_ + r - 1, b_ + r, xlo, xhi);
    if (b_ - r >= 0) side(rs, b_ - r + 1, b_ - r, xlo, xhi);
    free_.clear(), after_.clear();
    for (std::size_t q = 0; q < count; ++q) PlanSide(sides[q]);
    // Longest first, so that the lanes run out of work together.
    std::sort(free_.begin(), free_.end(), [](const TRun& x, const TRun& y) { return x.work > y.work; });
    RunChains(free_.data(), free_.size());
    for (std::size_t q = 0; q < count; ++q) FinishSideForward(sides[q]), FinishSideBackward(sides[q]);
    if (expanding) UpdateCorners(r);
    return expanding;
  }

  // --- cell-slowness scheme ---

  // Node n across the cell between n and c (diagonal neighbours), in side
  // coordinates; A shares n's line, B c's line.
  double PodvinCell(const TSide& sd, std::int32_t nl, std::int32_t nj, std::int32_t cl, std::int32_t cj,
                    bool& head) const {
    const std::int32_t ml = std::min(nl, cl), mj = std::min(nj, cj);
    const double h = Cell(sd, ml, mj);
    // The other cell along edge A-N (A = (nl, cj)): across line nl.
    const double bOther = Cell(sd, ml == nl ? nl - 1 : nl, mj);
    // The other cell along edge B-N (B = (cl, nj)): across position nj.
    const double aOther = Cell(sd, ml, mj == nj ? nj - 1 : nj);
    const double tA = T_[Of(sd, nl, cj)], tB = T_[Of(sd, cl, nj)], tC = T_[Of(sd, cl, cj)];
    double best = kUnreachedTime;
    int winner = 0;
    const auto offer = [&](double v, int who) {
      if (v < best) best = v, winner = who;
    };
    if (tA > nearSource_ && tB > nearSource_) {
      double v = 0;
      // A fit that comes out earlier than a time it was fitted to is not
      // causal (the re-sweeps run against the wave): it is no candidate.
      if (CircularWaveStencil(dx_, fit_, h, tA, tB, tC, v)) {
        if (v >= std::max(tA, tB)) offer(v, 0);
      } else {
        const double w = 0.7071068 * dx_ * h;
        if (tA - tC >= 0 && tA - tC <= w) offer(tA + std::sqrt(h * h * dx_ * dx_ - (tA - tC) * (tA - tC)), 0);
        if (tB - tC >= 0 && tB - tC <= w) offer(tB + std::sqrt(h * h * dx_ * dx_ - (tB - tC) * (tB - tC)), 0);
      }
    }
    offer(tA + dx_ * std::min(h, bOther), 1);
    offer(tB + dx_ * std::min(h, aOther), 2);
    offer(tC + h * dx_ * 1.4142135, 0);
    // A head wave runs along the edge in the faster cell beside it. Between
    // cells of a smooth gradient, a few per mille apart, the edge path is the
    // front's own bending, which the forward sweeps follow: only a contrast
    // of more than 1 % sends re-sweeps back across the square.
    head = (winner == 1 && bOther < kHeadContrast * h) || (winner == 2 && aOther < kHeadContrast * h);
    return best;
  }

  // The time along an edge of a line: from (line, j) to (line, j + dir).
  double EdgeStep(const TSide& sd, std::int32_t line, std::int32_t j, std::int32_t dir) const {
    const std::int32_t mj = std::min(j, j + dir);
    return T_[Of(sd, line, j)] + dx_ * std::min(Cell(sd, line - 1, mj), Cell(sd, line, mj));
  }

  void InitPodvin() {
    const std::int32_t a = a_, b = b_;
    const TSide cs = ColumnSide(), rs = RowSide();
    bool head = false;
    T_[At(a, b)] = 0;
    // Axis neighbours: along a row the step runs across the columns (a row
    // side's line is the row); along a column across the rows.
    T_[At(a + 1, b)] = static_cast<float>(EdgeStep(rs, b, a, 1));
    T_[At(a - 1, b)] = static_cast<float>(EdgeStep(rs, b, a, -1));
    T_[At(a, b + 1)] = static_cast<float>(EdgeStep(cs, a, b, 1));
    T_[At(a, b - 1)] = static_cast<float>(EdgeStep(cs, a, b, -1));
    const auto cell = [&](std::int32_t i, std::int32_t k) {
      if (i < 0 || i > nx_ + 1 || k < 0 || k > nz_ + 1) return;
      const std::int32_t ci = std::clamp(i - (i > a ? 1 : i < a ? -1 : 0), 0, nx_ + 1);
      const std::int32_t ck = std::clamp(k - (k > b ? 1 : k < b ? -1 : 0), 0, nz_ + 1);
      T_[At(i, k)] = static_cast<float>(PodvinCell(cs, i, k, ci, ck, head));
    };
    for (std::int32_t di : {1, -1})
      for (std::int32_t dk : {1, -1}) cell(a + di, b + dk);
    if (a + 2 <= nx_ + 1) {
      T_[At(a + 2, b)] = static_cast<float>(EdgeStep(rs, b, a + 1, 1));
      cell(a + 2, b + 1), cell(a + 2, b - 1);
    }
    if (a - 2 >= 0) {
      T_[At(a - 2, b)] = static_cast<float>(EdgeStep(rs, b, a - 1, -1));
      cell(a - 2, b + 1), cell(a - 2, b - 1);
    }
    if (b + 2 <= nz_ + 1) {
      T_[At(a, b + 2)] = static_cast<float>(EdgeStep(cs, a, b + 1, 1));
      cell(a + 1, b + 2), cell(a - 1, b + 2);
    }
    if (b - 2 >= 0) {
      T_[At(a, b - 2)] = static_cast<float>(EdgeStep(cs, a, b - 1, -1));
      cell(a + 1, b - 2), cell(a - 1, b - 2);
    }
    for (std::int32_t di : {2, -2})
      for (std::int32_t dk : {2, -2}) cell(std::clamp(a + di, 0, nx_ + 1), std::clamp(b + dk, 0, nz_ + 1));
    // The cell candidates are plane waves and cell edges, which near the
    // source miss the curvature of its wave front by up to 8 % (the circular
    // fit needs times beyond nearSource_); that error travels outwards with
    // the front. The straight path from the source through the cells it
    // crosses is a path too, exact in a homogeneous neighbourhood: the nodes
    // up to the third ring, whose neighbours the circular fit cannot use,
    // keep the earlier of both (the third ring's sweep keeps the minimum).
    for (std::int32_t i = std::max(a - 3, 0); i <= std::min(a + 3, nx_ + 1); ++i)
      for (std::int32_t k = std::max(b - 3, 0); k <= std::min(b + 3, nz_ + 1); ++k)
        if (i != a || k != b) T_[At(i, k)] = static_cast<float>(std::min<double>(T_[At(i, k)], StraightTime(i, k)));
  }

  // The time along the straight line from the source to node (i, k): each
  // piece between two grid lines it crosses takes the slowness of its cell,
  // the smaller of the two cells beside it where it runs along a grid line.
  double StraightTime(std::int32_t i, std::int32_t k) const {
    const std::int32_t di = i - a_, dk = k - b_;
    const std::int32_t ni = std::abs(di), nk = std::abs(dk);
    std::vector<double> cuts{0.0, 1.0};
    for (std::int32_t m = 1; m < ni; ++m) cuts.push_back(static_cast<double>(m) / ni);
    for (std::int32_t m = 1; m < nk; ++m) cuts.push_back(static_cast<double>(m) / nk);
    std::sort(cuts.begin(), cuts.end());
    const TSide cs = ColumnSide();
    const double length = std::hypot(di, dk) * dx_;
    double t = 0;
    for (std::size_t q = 1; q < cuts.size(); ++q) {
      const double u = cuts[q] - cuts[q - 1];
      if (u <= 0) continue;
      const double mid = (cuts[q] + cuts[q - 1]) / 2;
      const auto cellsOf = [](std::int32_t from, std::int32_t d, double at, std::int32_t& lo, std::int32_t& hi) {
        if (d == 0) lo = from - 1, hi = from;
        else lo = hi = static_cast<std::int32_t>(std::floor(from + at * d));
      };
      std::int32_t xlo = 0, xhi = 0, zlo = 0, zhi = 0;
      cellsOf(a_, di, mid, xlo, xhi);
      cellsOf(b_, dk, mid, zlo, zhi);
      const double slowness = std::min({Cell(cs, xlo, zlo), Cell(cs, xlo, zhi), Cell(cs, xhi, zlo), Cell(cs, xhi, zhi)});
      t += u * length * slowness;
    }
    return t;
  }

  // A change that lets a re-sweep go on: more than the rounding of the
  // float32 times, so that noise in smooth models does not drive the
  // re-sweeps across the whole square at every ring.
  static bool Improves(double v, float old) { return old - v > 1e-5 * old; }

  struct TSweepResult {
    bool changed = false, headWaves = false;
  };

  // Minimum-keeping update of line n from line p over s..e (new points
  // s - 1 .. e + 1).
  TSweepResult SweepPodvin(const TSide& sd, std::int32_t p, std::int32_t n, std::int32_t s, std::int32_t e) {
    TSweepResult res;
    Classify(sd, p, s, e, flags_.data());
    const std::int8_t* f = flags_.data();
    const std::int32_t lo = std::max(s - 1, 0), hi = std::min(e + 1, sd.jMax);
    for (std::int32_t j = s; j <= e; ++j)
      if (f[j] == -1) {
        const std::size_t nj = Of(sd, n, j);
        const std::int32_t ml = std::min(p, n);
        const double v = T_[Of(sd, p, j)] + dx_ * std::min(Cell(sd, ml, j - 1), Cell(sd, ml, j));
        if (v < T_[nj]) {
          if (Improves(v, T_[nj])) res.changed = true;
          T_[nj] = static_cast<float>(v);
        }
      }
    const auto step = [&](std::int32_t j, std::int32_t dir) {
      const std::int32_t to = j + dir;
      if (to < lo || to > hi) return;
      bool head = false;
      const double v = PodvinCell(sd, n, to, p, j, head);
      const std::size_t nt = Of(sd, n, to);
      if (!(v < T_[nt])) return;
      if (Improves(v, T_[nt])) res.changed = true;
      T_[nt] = static_cast<float>(v);
      if (!head || n <= 0) return;
      if (dir < 0 && to <= 1) return;
      res.headWaves = true;
      for (std::int32_t k = to; k + dir >= lo && k + dir <= hi; k += dir) {
        const double w = EdgeStep(sd, n, k, dir);
        const std::size_t nk = Of(sd, n, k + dir);
        if (!Improves(w, T_[nk])) break;
        T_[nk] = static_cast<float>(w);
      }
    };
    std::int32_t j = s;
    while (j < e) {
      if (f[j] == -1)
        while (j <= e && f[j + 1] != -1) step(j, 1), ++j;
      ++j;
    }
    if (e == s || T_[Of(sd, n, e + 1)] == kUnreached) step(e, 1);
    j = e;
    while (j > s) {
      if (f[j] == -1)
        while (j >= s && f[j - 1] != -1) step(j, -1), --j;
      --j;
    }
    if (e == s || T_[Of(sd, n, s - 1)] == kUnreached) step(s, -1);
    return res;
  }

  // The head-wave re-sweeps of one side: inward from the new line n towards
  // limit, then outward again, alternating, as long as a pass changes times
  // and meets head waves.
  void Resweep(const TSide& sd, std::int32_t n, std::int32_t dir, std::int32_t limit, std::int32_t s,
               std::int32_t e) {
    const std::int32_t passes = std::max(1, iterations_ - 1);
    std::int32_t from = n, towards = -dir; // first pass inward
    for (std::int32_t pass = 0; pass < passes; ++pass) {
      const std::int32_t end = towards == -dir ? limit : n;
      TSweepResult total;
      std::int32_t lastHead = from;
      for (std::int32_t line = from + towards; towards > 0 ? line <= end : line >= end; line += towards) {
        const TSweepResult r = SweepPodvin(sd, line - towards, line, s, e);
        if (r.headWaves) lastHead = line;
        total.changed |= r.changed;
        total.headWaves |= r.headWaves;
        if (!r.changed) break;
      }
      if (!(total.changed && total.headWaves)) break;
      from = lastHead;
      towards = -towards;
    }
  }

  bool ExpandPodvin(std::int32_t r) {
    bool expanding = false;
    const std::int32_t zlo = std::max(b_ - r + 1, 1), zhi = std::min(b_ + r - 1, nz_);
    const std::int32_t xlo = std::max(a_ - r + 1, 1), xhi = std::min(a_ + r - 1, nx_);
    const TSide cs = ColumnSide(), rs = RowSide();
    const auto side = [&](const TSide& sd, std::int32_t p, std::int32_t n, std::int32_t s, std::int32_t e,
                          std::int32_t limit) {
      expanding = true;
      if (s > e) return;
      const TSweepResult res = SweepPodvin(sd, p, n, s, e);
      if (res.headWaves && iterations_ > 0) Resweep(sd, n, n > p ? 1 : -1, limit, s, e);
    };
    if (a_ + r <= nx_ + 1) side(cs, a_ + r - 1, a_ + r, zlo, zhi, std::clamp(a_ - (r - 1), 1, nx_));
    if (a_ - r >= 0) side(cs, a_ - r + 1, a_ - r, zlo, zhi, std::clamp(a_ + (r - 1), 1, nx_));
    if (b_ + r <= nz_ + 1) side(rs, b_ + r - 1, b_ + r, xlo, xhi, std::clamp(b_ - (r - 1), 1, nz_));
    if (b_ - r >= 0) side(rs, b_ - r + 1, b_ - r, xlo, xhi, std::clamp(b_ + (r - 1), 1, nz_));
    return expanding;
  }

  const float* S_;
  float* T_;
  std::int32_t nx_, nz_;
  std::size_t col_;
  double dx_;
  bool podvin_;
  std::int32_t iterations_;
  double fit_;
  std::size_t flagStride_;
#ifdef KORVEX_FD_WIDE_STENCIL
  bool wide_ = vectorStencils;
#endif
  std::vector<std::int8_t> flags_; // one line of flags per side
  std::vector<TRun> free_, after_;
  std::vector<std::int32_t> runAt_ = std::vector<std::int32_t>(flagStride_, 0);
  std::int32_t a_ = 0, b_ = 0;
  double nearSource_ = 0;
};

#ifdef KORVEX_FD_WIDE_STENCIL
// Four lanes of doubles in an AVX register. Each operation is the IEEE
// operation of the scalar stencil per lane, and the AVX2 target has no
// fused multiply-add to contract them into, so each lane gives the bits of
// the scalar code.
#define KORVEX_AVX2 __attribute__((target("avx2"), always_inline))
struct TMask4 {
  __m256d v;
  KORVEX_AVX2 friend inline TMask4 operator|(TMask4 x, TMask4 y) { return {_mm256_or_pd(x.v, y.v)}; }
};
struct TPack4 {
  static constexpr int N = 4;
  using Mask = TMask4;
  __m256d v;
  KORVEX_AVX2 friend inline TPack4 operator+(TPack4 x, TPack4 y) { return {_mm256_add_pd(x.v, y.v)}; }
  KORVEX_AVX2 friend inline TPack4 operator-(TPack4 x, TPack4 y) { return {_mm256_sub_pd(x.v, y.v)}; }
  KORVEX_AVX2 friend inline TPack4 operator*(TPack4 x, TPack4 y) { return {_mm256_mul_pd(x.v, y.v)}; }
  KORVEX_AVX2 friend inline TPack4 operator/(TPack4 x, TPack4 y) { return {_mm256_div_pd(x.v, y.v)}; }
  KORVEX_AVX2 friend inline TPack4 operator-(TPack4 x) { return {_mm256_xor_pd(x.v, _mm256_set1_pd(-0.0))}; }
  KORVEX_AVX2 static TPack4 Splat(double d) { return {_mm256_set1_pd(d)}; }
  KORVEX_AVX2 static TPack4 Load(const double* p) { return {_mm256_load_pd(p)}; }
  KORVEX_AVX2 static void Store(double* p, TPack4 x) { _mm256_store_pd(p, x.v); }
  KORVEX_AVX2 static TPack4 Gather(const float* base, const std::ptrdiff_t* at) {
    return {_mm256_cvtps_pd(_mm_setr_ps(base[at[0]], base[at[1]], base[at[2]], base[at[3]]))};
  }
  KORVEX_AVX2 static TPack4 Abs(TPack4 x) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v)}; }
  KORVEX_AVX2 static TPack4 Sqrt(TPack4 x) { return {_mm256_sqrt_pd(x.v)}; }
  // x < y ? x : y
  KORVEX_AVX2 static TPack4 Min(TPack4 x, TPack4 y) { return {_mm256_min_pd(x.v, y.v)}; }
  KORVEX_AVX2 static TMask4 Less(TPack4 x, TPack4 y) { return {_mm256_cmp_pd(x.v, y.v, _CMP_LT_OQ)}; }
  KORVEX_AVX2 static TMask4 LessEqual(TPack4 x, TPack4 y) { return {_mm256_cmp_pd(x.v, y.v, _CMP_LE_OQ)}; }
  KORVEX_AVX2 static TMask4 Greater(TPack4 x, TPack4 y) { return {_mm256_cmp_pd(x.v, y.v, _CMP_GT_OQ)}; }
  KORVEX_AVX2 static TMask4 GreaterEqual(TPack4 x, TPack4 y) { return {_mm256_cmp_pd(x.v, y.v, _CMP_GE_OQ)}; }
  KORVEX_AVX2 static TMask4 Equal(TPack4 x, TPack4 y) { return {_mm256_cmp_pd(x.v, y.v, _CMP_EQ_OQ)}; }
  KORVEX_AVX2 static TMask4 AndNot(TMask4 m, TMask4 other) { return {_mm256_andnot_pd(other.v, m.v)}; }
  KORVEX_AVX2 static TMask4 LoadMask(const std::int64_t* p) {
    return {_mm256_castsi256_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)))};
  }
  // m ? x : y
  KORVEX_AVX2 static TPack4 Select(TMask4 m, TPack4 x, TPack4 y) { return {_mm256_blendv_pd(y.v, x.v, m.v)}; }
  // The float32 values into out, and back as doubles.
  KORVEX_AVX2 static TPack4 ToFloat(TPack4 x, float* out) {
    const __m128 f = _mm256_cvtpd_ps(x.v);
    _mm_storeu_ps(out, f);
    return {_mm256_cvtps_pd(f)};
  }
};
#undef KORVEX_AVX2

// A group of lanes of runs: per lane the run, its position and the times
// and slownesses of the node just set and of its neighbour on the previous
// line, which the next step reuses as its B and C.
struct alignas(64) TExpansion::TLaneGroup {
  alignas(64) double tB[TPack4::N], sB[TPack4::N], t0[TPack4::N], s0[TPack4::N];
  alignas(64) std::int64_t keepMin[TPack4::N];
  std::ptrdiff_t node[TPack4::N], step[TPack4::N], across[TPack4::N];
  std::int32_t count[TPack4::N];
  TRun* run[TPack4::N];
  int live = 0;
};

void TExpansion::StartLane(TLaneGroup& g, int k, TRun* run) {
  g.run[k] = run;
  if (!run) { // an idle lane repeats its last node and is not stored
    g.step[k] = 0;
    return;
  }
  const std::ptrdiff_t b = run->node, c = b + run->across;
  g.node[k] = b, g.step[k] = run->step, g.across[k] = run->across, g.count[k] = run->count;
  g.keepMin[k] = run->keepMin ? -1 : 0;
  g.tB[k] = T_[b], g.sB[k] = S_[b], g.t0[k] = T_[c], g.s0[k] = S_[c];
}

// Two groups in turn, so that one computes while the other waits for its
// divisions and roots.
// kHalfExact: 2 dx is a power of two, so that dividing by it is the exact
// multiplication by its inverse (the same bits, a shorter chain).
template <bool kHalfExact>
__attribute__((target("avx2"))) void TExpansion::RunChainsWideOf(TRun* runs, std::size_t count) {
  using V = TPack4;
  using M = TMask4;
  constexpr int N = TPack4::N, kGroups = 2;
  TRun* followers = after_.data();
  TLaneGroup group[kGroups];
  std::size_t next = 0;
  for (TLaneGroup& g : group) {
    for (int k = 0; k < N; ++k) {
      g.node[k] = 0, g.across[k] = 0, g.count[k] = 0;
      g.tB[k] = g.sB[k] = g.t0[k] = g.s0[k] = 0, g.keepMin[k] = 0;
      if (next < count) {
        StartLane(g, k, &runs[next++]);
        ++g.live;
      } else {
        StartLane(g, k, nullptr);
      }
    }
    // Idle lanes read a node of a live one.
    for (int k = 0; k < N; ++k)
      if (!g.run[k] && g.live > 0) g.node[k] = g.node[0], g.across[k] = g.across[0];
  }
  const V dx = V::Splat(dx_), m = V::Splat(dx_ * dx_), zero = V::Splat(0), twoM = V::Splat(2 * (dx_ * dx_));
  const V tiny = V::Splat(1e-7 * (dx_ * dx_) * (dx_ * dx_) * (dx_ * dx_));
  const V limit = V::Splat(fit_ * dx_), twoDx = V::Splat(2 * dx_), halfInverse = V::Splat(1 / (2 * dx_));
  const V diagonalDx = V::Splat(0.707107 * dx_), halfDx = V::Splat(0.5 * dx_);
  const V two = V::Splat(2), four = V::Splat(4), minusTwo = V::Splat(-2), quarter = V::Splat(0.25);
  const V small = V::Splat(1e-5);
  for (;;) {
    bool any = false;
    for (TLaneGroup& G : group) {
      if (G.live == 0) continue;
      any = true;
      std::ptrdiff_t nn[N], ia[N];
      for (int k = 0; k < N; ++k) nn[k] = G.node[k] + G.step[k], ia[k] = nn[k] + G.across[k];
      const V sv = V::Gather(S_, nn), tA = V::Gather(T_, ia), sA = V::Gather(S_, ia), old = V::Gather(T_, nn);
      const V tB = V::Load(G.tB), sB = V::Load(G.sB), t0 = V::Load(G.t0), s0 = V::Load(G.s0);
      const M keepMin = V::LoadMask(G.keepMin);
      // CircularWaveStencil, operation for operation.
      const V gq = t0 / sv, h = tB / sv, l = tA / sv;
      const V p = gq - h, q = gq - l;
      const V o = p * p + q * q - m;
      const V h2 = -p * (h + gq) - m, l2 = -q * (l + gq) - m;
      const V r = p * h2 + q * l2 + twoM * gq;
      const V sq = (h2 * h2 + l2 * l2) * quarter;
      const V mgg = m * gq * gq;
      const V rr = r * r;
      const V d = rr - four * o * (sq - mgg);
      const V scale = rr + four * V::Abs(o) * (sq + mgg);
      // A discriminant within rounding counts as 0: the root of 0 is 0, so
      // the root is taken at once and replaced after, off the chain.
      const M roundOff = V::Greater(tiny, V::Abs(d)) | V::LessEqual(V::Abs(d), small * scale);
      const M reject = V::Equal(sv, zero) | V::LessEqual(o, zero) | V::AndNot(V::Less(d, zero), roundOff);
      const V rho = (r + V::Select(roundOff, zero, V::Sqrt(d))) / (minusTwo * o);
      const M rejectFit = reject | V::GreaterEqual(V::Abs(rho - gq), limit);
      const V H = dx + (kHalfExact ? (h2 + two * p * rho) * halfInverse : (h2 + two * p * rho) / twoDx);
      const V W = dx + (kHalfExact ? (l2 + two * q * rho) * halfInverse : (l2 + two * q * rho) / twoDx);
      const V fit = sv * (rho + V::Sqrt(H * H + W * W));
      // PlaneWaveStencil where the fit failed.
      const V sdx = sv * dx, dAB = tA - tB;
      const V pl = two * sdx * sdx - dAB * dAB;
      const V plane = t0 + V::Sqrt(pl);
      const V c1 = t0 + diagonalDx * (s0 + sv), c2 = tB + halfDx * (sB + sv), c3 = tA + halfDx * (sA + sv);
      V nearest = c1;
      nearest = V::Select(V::Less(V::Abs(c2 - t0), V::Abs(nearest - t0)), c2, nearest);
      nearest = V::Select(V::Less(V::Abs(c3 - t0), V::Abs(nearest - t0)), c3, nearest);
      const V fallback = V::Select(V::Greater(pl, zero), plane, nearest);
      const V value = V::Select(rejectFit, fallback, fit);
      // A backward run keeps the earlier time: the old one where the new is
      // not smaller.
      const V kept = V::Select(keepMin, V::Min(value, old), value);
      float out[N];
      // The next step's B and C: this node and its neighbour.
      V::Store(G.tB, V::ToFloat(kept, out));
      V::Store(G.sB, sv), V::Store(G.t0, tA), V::Store(G.s0, sA);
      for (int k = 0; k < N; ++k) {
        if (!G.run[k]) continue;
        T_[nn[k]] = out[k];
        G.node[k] = nn[k];
        if (--G.count[k] > 0) continue;
        TRun* done = G.run[k];
        TRun* follow = done->then >= 0 ? &followers[done->then] : next < count ? &runs[next++] : nullptr;
        StartLane(G, k, follow);
        if (!follow) --G.live;
      }
    }
    if (!any) break;
  }
}

#endif


} // namespace

void ExpandTravelTimesFrom(const TFDRaster& s, TFDRaster& t, std::int32_t a, std::int32_t b, double dx, bool podvin,
                           std::int32_t iterations, double fitLimit) {
  TExpansion(s, t, dx, podvin, iterations, fitLimit).Run(a, b);
}

void ExpandTravelTimes(const TFDRaster& s, TFDRaster& t, std::int32_t a, std::int32_t b, double dx, bool podvin,
                       std::int32_t iterations, double fitLimit) {
  t.Resize(s.NX, s.NZ, static_cast<float>(kUnreachedTime));
  ExpandTravelTimesFrom(s, t, a, b, dx, podvin, iterations, fitLimit);
}
