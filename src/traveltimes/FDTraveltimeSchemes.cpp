// The expanding-square schemes: the stencils, the source squares and the
// rings of the point-slowness scheme and of the cell-slowness scheme with
// head waves.
#include "traveltimes/FDTraveltimes.h"

#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#define KORVEX_FD_WIDE_STENCIL 1
#include <immintrin.h>
#endif

void ReserveRasterValues(std::vector<float>& values, std::size_t count) {
  if (values.capacity() >= count) return;
  std::vector<float> fresh;
  fresh.reserve(count);
  platform::AdviseLargePages(fresh.data(), count * sizeof(float));
  values.swap(fresh);
}

void TFDRaster::Resize(std::int32_t nx, std::int32_t nz, float value) {
  NX = nx, NZ = nz;
  const std::size_t count = static_cast<std::size_t>(nx + 2) * static_cast<std::size_t>(nz + 2);
  ReserveRasterValues(Values, count);
  Values.assign(count, value);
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
int WidestLanes() {
  return __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 0;
}
int vectorLanes = WidestLanes();
#endif

} // namespace

int SetVectorStencilLanes([[maybe_unused]] int lanes) {
#ifdef KORVEX_FD_WIDE_STENCIL
  const int widest = WidestLanes();
  vectorLanes = lanes >= 8 && widest >= 8 ? 8 : lanes >= 4 && widest >= 4 ? 4 : 0;
  return vectorLanes;
#else
  return 0;
#endif
}

void SetVectorStencils(bool on) { SetVectorStencilLanes(on ? 8 : 0); }

namespace {

// A sharp contrast between the nodes of a step: well above the change of
// slowness a smooth medium has from node to node (1 % per node in the
// gradients of the surveys).
constexpr double kSharpContrast = 1.05;

inline bool Sharp(double a, double b) { return std::max(a, b) > kSharpContrast * std::min(a, b); }

// The slowness of a step between two nodes: their mean, the slowness half
// way, in a smooth medium. Across a sharp contrast the raster cannot tell
// where between the nodes the interface lies; the rasterizer puts a node on
// an interface into the lower layer, so a step down across one lies in the
// layer of its upper node (the mean moved the interface half a cell into
// the upper layer: every wave under a slow layer came early, 3.7 % for the
// head wave under seven cells of it; the slower node alone put a fast
// layer's base a cell too high, 15 % late just below it). A step along a
// row across a sharp contrast takes the slower node.
inline double StepSlowness(double a, double b) { return Sharp(a, b) ? std::max(a, b) : 0.5 * (a + b); }
inline double DownStepSlowness(double a, double b, double upper) { return Sharp(a, b) ? upper : 0.5 * (a + b); }

// The slowness of the cell of four nodes: the mean in a smooth medium (smooth
// set), across a sharp contrast that of its upper row (StepSlowness of its
// two nodes). The stencils see the cell from N: A and C lie on the line
// before, B and N on the new one, A beside N and C beside B. rowSide: the
// lines are rows (else columns, or the cell is seen as in the corners, A in
// N's row); nAbove: N lies on the cell's upper row; contrast: one of its
// edges is an interface (InterfaceCell), else the cell is smooth whatever
// its nodes' ratios (a steep gradient).
struct TCellSide {
  bool rowSide, nAbove, contrast = true;
};

inline double CellSlowness(double s, double sA, double sB, double s0, TCellSide o, bool& smooth) {
  const double lo = std::min(std::min(s, sA), std::min(sB, s0)), hi = std::max(std::max(s, sA), std::max(sB, s0));
  smooth = !(o.contrast && hi > kSharpContrast * lo);
  if (smooth) return 0.25 * ((s + sA) + (sB + s0));
  const double u1 = o.nAbove ? s : o.rowSide ? sA : sB, u2 = o.nAbove ? (o.rowSide ? sB : sA) : s0;
  return StepSlowness(u1, u2);
}

// The single steps to N along the cell's edges, from A and from B: one of
// them runs along a row, the other down or up a column.
inline double StepFromA(double s, double sA, TCellSide o) {
  if (!o.contrast) return 0.5 * (s + sA);
  return o.rowSide ? DownStepSlowness(s, sA, o.nAbove ? s : sA) : StepSlowness(s, sA);
}
inline double StepFromB(double s, double sB, TCellSide o) {
  if (!o.contrast) return 0.5 * (s + sB);
  return o.rowSide ? StepSlowness(s, sB) : DownStepSlowness(s, sB, o.nAbove ? s : sB);
}

// An edge of the raster is an interface when its nodes differ sharply and
// no edge in line with it up to kInterfaceReach nodes away steps the same
// way by about as much (within the sharp ratio): a jump, not a steep
// gradient (100 m/s more per 0.1 m at 100 m/s: the slower node of each step
// made it 5 % slow), nor a smooth profile sampled in steps of a few nodes
// (a velocity file's samples on a finer raster); both faces of a thin layer
// are interfaces. A neighbour on the border, a copy of the raster's edge,
// tells nothing.
constexpr std::int32_t kInterfaceReach = 4;
struct TInterfaces {
  const float* S;
  std::size_t col;
  std::int32_t nx, nz;
  // The ratio of the slownesses of nodes p and q as hi / lo.
  static void Ratio(double p, double q, double& hi, double& lo) { hi = std::max(p, q), lo = std::min(p, q); }
  // The edge from node (i, k) to (i + di, k + dk).
  bool Edge(std::int32_t i, std::int32_t k, std::int32_t di, std::int32_t dk) const {
    // An edge along the border is judged as its copy inside.
    if (di == 0) i = std::clamp(i, 1, nx);
    if (dk == 0) k = std::clamp(k, 1, nz);
    const auto s = [&](std::int32_t ii, std::int32_t kk) {
      return static_cast<double>(S[static_cast<std::size_t>(ii) * col + static_cast<std::size_t>(kk)]);
    };
    double hi = 0, lo = 0;
    const double a = s(i, k), b = s(i + di, k + dk);
    Ratio(a, b, hi, lo);
    if (!(hi > kSharpContrast * lo)) return false;
    // The same way and h / l within a factor K of hi / lo, without the
    // divisions.
    const auto alike = [&](std::int32_t ii, std::int32_t kk) {
      const double p = s(ii, kk), q = s(ii + di, kk + dk);
      if ((q > p) != (b > a)) return false;
      double h = 0, l = 0;
      Ratio(p, q, h, l);
      return h * lo <= kSharpContrast * (hi * l) && hi * l <= kSharpContrast * (h * lo);
    };
    for (std::int32_t d = 1; d <= kInterfaceReach; ++d)
      for (const std::int32_t side : {-1, 1}) {
        const std::int32_t ii = i + side * d * di, kk = k + side * d * dk;
        if (ii < 1 || kk < 1 || ii + di > nx || kk + dk > nz) continue;
        if (alike(ii, kk)) return false;
      }
    return true;
  }
  // The cell whose upper left node has the raster index ul.
  bool Cell(std::size_t ul) const {
    const std::int32_t i = static_cast<std::int32_t>(ul / col), k = static_cast<std::int32_t>(ul % col);
    return Edge(i, k, 1, 0) || Edge(i, k + 1, 1, 0) || Edge(i, k, 0, 1) || Edge(i + 1, k, 0, 1);
  }
};

constexpr double kSqrt2 = 1.4142135623730951;

// The plane wave across the cell from C to N, where it is a wave of the
// cell's quadrant: its root is real and it comes no earlier than A and B,
// the nodes it passes first. Otherwise it runs along or against the side,
// and its extrapolation came out earlier than any path (25 % on the surface
// of a slow layer over a fast one). The single steps along the cell's edges
// from A and B and across it from C are paths; the earliest candidate left
// is taken: a head wave along an edge comes before the plane wave of the
// slow cell beside it.
inline double PlaneWaveStencil(double dx, double sc, double tA, double sA, double tB, double sB, double t0,
                               double s, TCellSide o) {
  double best = std::min(tA + dx * StepFromA(s, sA, o), tB + dx * StepFromB(s, sB, o));
  best = std::min(best, t0 + kSqrt2 * dx * sc);
  const double l = 2 * (sc * dx) * (sc * dx) - (tA - tB) * (tA - tB);
  if (l >= 0) {
    const double plane = t0 + std::sqrt(l);
    if (plane >= std::max(tA, tB)) best = std::min(best, plane);
  }
  return best;
}

} // namespace

namespace {

// The step from C to N takes the slowness of the step (StepSlowness, along
// a column DownStepSlowness): the new node's alone, in a gradient, makes
// every step early by half the change of slowness across it. The slope of
// the front along the line comes from C's neighbours A and B, but only
// from those on C's side of a sharp contrast: the central difference over
// a node of a slow layer beside a fast one is the slope of no front, and
// under a slow layer it took two fifths off every step along the interface
// (a head wave at 3 400 m/s under 800 m/s over 2 000 m/s). At a minimum of
// the line beside a contrast the front runs along the interface, square to
// the line: the one-sided slope of the fast side, whose front leans away
// from the interface, made the head wave a few per mille too fast. down:
// the step runs along a column, nAbove: N above C.
inline double EdgeStencilOf(double dx, double s, double t0, double s0, double tA, double sA, double tB, double sB,
                            bool down = false, bool nAbove = false, bool contrastA = true, bool contrastB = true) {
  const double se = !(contrastA || contrastB) ? 0.5 * (s + s0)
                    : down                    ? DownStepSlowness(s, s0, nAbove ? s : s0)
                                              : StepSlowness(s, s0);
  const bool withA = !(contrastA && Sharp(sA, s0)), withB = !(contrastB && Sharp(sB, s0));
  const bool minimum = tA >= t0 && tB >= t0;
  const double d = withA && withB ? 0.5 * (tA - tB) : minimum ? 0.0 : withA ? tA - t0 : withB ? t0 - tB : 0.0;
  const double l = (se * dx) * (se * dx) - d * d;
  if (l >= 0) return t0 + std::sqrt(l);
  // No plane wave fits: the earliest of the straight step from C and the
  // diagonal ones from A and B, each a path, across the cell of N, C and
  // the one of A or B.
  return std::min(t0 + dx * se, std::min(tB + kSqrt2 * dx * StepSlowness(se, StepSlowness(s0, sB)),
                                         tA + kSqrt2 * dx * StepSlowness(se, StepSlowness(s0, sA))));
}

} // namespace

double EdgeStencil(double dx, double s, double t0, double s0, double tA, double sA, double tB, double sB) {
  return EdgeStencilOf(dx, s, t0, s0, tA, sA, tB, sB);
}

namespace {

// The double-root bound of the circular fit, relative to the size of the
// discriminant's terms, and the factor by which the front's curvature must
// exceed the rounding of the times to be fitted (see CircularWaveStencil).
constexpr double kDoubleRoot = 0x1p-21;
constexpr double kResolvedCurvature = 32;

} // namespace

bool CircularWaveStencil(double dx, double fitLimit, double s, double tA, double tB, double t0, double& result) {
  if (s == 0) return false;
  // In double: the times come as float32, whose rounding (six in 1e8) is
  // far above that of the fit once the differences of squares are formed
  // from the small differences p and q, as below, instead of from the
  // squares of the distances themselves.
  // The slowness is inverted once, and the root's denominator while the
  // discriminant is formed: along a run the time of the node before comes
  // in as tB, and each division off its way shortens the run.
  const double u = 1 / s;
  const double g = t0 * u, h = tB * u, l = tA * u, m = dx * dx;
  const double p = g - h, q = g - l;
  const double o = p * p + q * q - m;
  const double h2 = -p * (h + g) - m, l2 = -q * (l + g) - m;
  const double r = p * h2 + q * l2 + 2 * m * g;
  // rho solves o rho^2 + r rho + c = 0 with c = hl / 4 - m g^2; the
  // discriminant takes 4 c, which is rounded as c is (a power of two).
  const double hl = h2 * h2 + l2 * l2, mgg4 = 4 * (m * g * g);
  double d = r * r - o * (hl - mgg4);
  // A discriminant within the rounding of its terms is a double root (a
  // source on the axis through C gives exactly 0), not a failed fit. The
  // terms come from float32 times: eight of their roundings (2^-24 each)
  // of the terms' size, a bound free of the length unit and of the size of
  // the times, which keeps every root larger than the rounding; the fixed
  // bound alone depends on the length unit.
  const double scale = r * r + std::fabs(o) * (hl + mgg4);
  if (1e-7 * m * m * m > std::fabs(d) || std::fabs(d) <= kDoubleRoot * scale) d = 0;
  if (o <= 0 || d < 0) return false;
  // o is the curvature of the front (0 for a plane wave), the difference of
  // p^2 + q^2 and dx^2; far from the source it falls below the rounding of
  // the float32 times it is formed from (2^-24 of each), and the fit would
  // put a source on the noise of the previous line, earlier than the wave
  // can be: such a fit fails, the plane wave takes over.
  const double e = 0x1p-24 * (g + h + l);
  if (o <= (kResolvedCurvature * (std::fabs(p) + std::fabs(q))) * e) return false;
  const double rho = (r + std::sqrt(d)) * (-0.5 / o);
  if (std::fabs(rho - g) >= fitLimit * dx) return false;
  // The terms over 2 dx are taken times its inverse before rho comes: on
  // a run, rho is late, and one multiplication after it is left.
  const double hi = 1 / (2 * dx);
  const double H = dx + (h2 * hi + (2 * p * hi) * rho);
  const double V = dx + (l2 * hi + (2 * q * hi) * rho);
  result = s * (rho + std::sqrt(H * H + V * V));
  return true;
}

namespace {

// The corner stencil, with the circular fit (fit) or the plane wave alone,
// on the slowness of the cell. The fit describes a point source in a smooth
// medium: across a sharp contrast it would fit a source to the times of two
// waves and is not tried. A fit earlier than a time it was fitted to is not
// causal (the new node lies beyond A and B from C): the plane wave takes
// over. The single steps along the edges stay candidates either way.
inline double CornerStencilOf(double dx, double fitLimit, bool fit, double s, double tA, double sA, double tB,
                              double sB, double t0, double s0, TCellSide o) {
  bool smooth = true;
  const double sc = CellSlowness(s, sA, sB, s0, o, smooth);
  double r = 0;
  if (fit && smooth && CircularWaveStencil(dx, fitLimit, sc, tA, tB, t0, r) && !(r < tA || r < tB))
    return std::min(r, std::min(tA + dx * StepFromA(s, sA, o), tB + dx * StepFromB(s, sB, o)));
  return PlaneWaveStencil(dx, sc, tA, sA, tB, sB, t0, s, o);
}

} // namespace

double CornerStencil(double dx, double fitLimit, double s, double tA, double sA, double tB, double sB, double t0,
                     double s0) {
  return CornerStencilOf(dx, fitLimit, true, s, tA, sA, tB, sB, t0, s0, TCellSide{false, false, true});
}

namespace {

// A run of corner updates along a new line: from the node at `node` (its
// time already set) the next node one `step` further takes the corner
// stencil from the node, its neighbour on the previous line (`across`
// away) and that neighbour's successor; count nodes. A forward run sets
// the times, a backward run keeps the smaller.
struct TCornerRun {
  std::ptrdiff_t node, step, across;
  std::int32_t count;
  bool keepMin;
  // The backward run over the nodes this forward run writes (index into
  // the followers), or -1; it goes on in the same lane.
  std::int32_t then = -1;
  std::int32_t work = 0; // nodes of this run and its follower
  std::int32_t side = 0; // the side of the ring it belongs to (0..3)
  bool rowSide = false, nAbove = false; // TCellSide of its cells
};

// A node of a new line earlier than its neighbour on the line before (by
// more than the rounding of the float32 times): the wave runs back towards
// the source there, and the side is swept again (the head-wave correction).
// Noted as the runs write, where both times are at hand: a scan of the
// lines after the runs cost a third of the time on large rasters, the row
// sides' nodes lying a column apart.
inline bool RunsBack(double tn, double tp) { return (tp - tn) - 1e-5 * tp > 0; }

#ifdef KORVEX_FD_WIDE_STENCIL
// The eight lanes of the vector runs (one AVX-512 register or two AVX2
// ones): per lane its run, the node just set, its steps, and the times and
// slownesses of that node and of its neighbour on the previous line, which
// the next step reuses as its B and C.
struct alignas(64) TLanes {
  static constexpr int kCount = 8;
  alignas(64) double tB[kCount], sB[kCount], t0[kCount], s0[kCount];
  alignas(64) std::int64_t keepMin[kCount], rowSide[kCount], nAbove[kCount];
  std::ptrdiff_t node[kCount], step[kCount], across[kCount];
  std::int32_t left[kCount];
  TCornerRun* run[kCount];
};

// One call of the lanes: the rasters, the stencil's increment and fit
// limit, the runs free to start and those that follow them.
struct TLaneCall {
  float* T;
  const float* S;
  double dx, fitLimit;
  bool fit; // the circular fit tried, or the plane wave alone
  TCornerRun* runs;
  std::size_t count;
  TCornerRun* followers;
  TLanes* lanes;
  bool* back; // per side: a node ran back (RunsBack)
  const std::uint8_t* interfaceCells; // per cell by its upper left node
};

inline void StartLane(const TLaneCall& c, int k, TCornerRun* run) {
  TLanes& g = *c.lanes;
  g.run[k] = run;
  if (!run) return;
  const std::ptrdiff_t b = run->node, a = b + run->across;
  g.node[k] = b, g.step[k] = run->step, g.across[k] = run->across, g.left[k] = run->count;
  g.keepMin[k] = run->keepMin ? -1 : 0;
  g.rowSide[k] = run->rowSide ? -1 : 0, g.nAbove[k] = run->nAbove ? -1 : 0;
  g.tB[k] = c.T[b], g.sB[k] = c.S[b], g.t0[k] = c.T[a], g.s0[k] = c.S[a];
}

// Lanes of doubles in a vector register, four with AVX2, eight with
// AVX-512. Each operation is the IEEE operation of the scalar stencil per
// lane, and this file is compiled without contracting products and sums
// into fused multiply-adds, so each lane gives the bits of the scalar code.
#define KORVEX_AVX2 __attribute__((target("avx2"), always_inline))
struct TMask4 {
  __m256d v;
  KORVEX_AVX2 friend inline TMask4 operator|(TMask4 x, TMask4 y) { return {_mm256_or_pd(x.v, y.v)}; }
  KORVEX_AVX2 friend inline TMask4 operator&(TMask4 x, TMask4 y) { return {_mm256_and_pd(x.v, y.v)}; }
  KORVEX_AVX2 friend inline bool Any(TMask4 x) { return _mm256_movemask_pd(x.v) != 0; }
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
  // x > y ? x : y
  KORVEX_AVX2 static TPack4 Max(TPack4 x, TPack4 y) { return {_mm256_max_pd(x.v, y.v)}; }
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
  // The float32 values into out, and back as doubles: the next step's
  // time, on the chain of a run. Within the normal float range the double
  // is rounded to float precision in place (round to nearest, ties to even,
  // on the bits: the same value as the conversion and back, shorter);
  // outside it, and for infinities and NaNs, by the conversions.
  KORVEX_AVX2 static TPack4 ToFloat(TPack4 x, float* out) {
    const __m128 f = _mm256_cvtpd_ps(x.v);
    _mm_storeu_ps(out, f);
    const __m256d a = Abs(x).v;
    const __m256d normal = _mm256_and_pd(_mm256_cmp_pd(a, _mm256_set1_pd(0x1p-126), _CMP_GE_OQ),
                                         _mm256_cmp_pd(a, _mm256_set1_pd(0x1p127), _CMP_LT_OQ));
    if (__builtin_expect(_mm256_movemask_pd(normal) != 0xF, 0)) return {_mm256_cvtps_pd(f)};
    const __m256i bits = _mm256_castpd_si256(x.v);
    const __m256i lsb = _mm256_and_si256(_mm256_srli_epi64(bits, 29), _mm256_set1_epi64x(1));
    const __m256i up = _mm256_add_epi64(_mm256_add_epi64(bits, _mm256_set1_epi64x(0x0FFFFFFF)), lsb);
    return {_mm256_castsi256_pd(_mm256_and_si256(up, _mm256_set1_epi64x(static_cast<long long>(0xFFFFFFFFE0000000ull))))};
  }
  // keep ? min(value, old) : value
  KORVEX_AVX2 static TPack4 KeepMin(TMask4 keep, TPack4 value, TPack4 old) {
    return Select(keep, Min(value, old), value);
  }
};
#undef KORVEX_AVX2

#define KORVEX_AVX512 __attribute__((target("avx512f"), always_inline))
struct TMask8 {
  __mmask8 v;
  KORVEX_AVX512 friend inline TMask8 operator|(TMask8 x, TMask8 y) { return {static_cast<__mmask8>(x.v | y.v)}; }
  KORVEX_AVX512 friend inline TMask8 operator&(TMask8 x, TMask8 y) { return {static_cast<__mmask8>(x.v & y.v)}; }
  KORVEX_AVX512 friend inline bool Any(TMask8 x) { return x.v != 0; }
};
struct TPack8 {
  static constexpr int N = 8;
  using Mask = TMask8;
  __m512d v;
  KORVEX_AVX512 friend inline TPack8 operator+(TPack8 x, TPack8 y) { return {_mm512_add_pd(x.v, y.v)}; }
  KORVEX_AVX512 friend inline TPack8 operator-(TPack8 x, TPack8 y) { return {_mm512_sub_pd(x.v, y.v)}; }
  KORVEX_AVX512 friend inline TPack8 operator*(TPack8 x, TPack8 y) { return {_mm512_mul_pd(x.v, y.v)}; }
  KORVEX_AVX512 friend inline TPack8 operator/(TPack8 x, TPack8 y) { return {_mm512_div_pd(x.v, y.v)}; }
  KORVEX_AVX512 friend inline TPack8 operator-(TPack8 x) {
    const __m512i sign = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull));
    return {_mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(x.v), sign))};
  }
  KORVEX_AVX512 static TPack8 Splat(double d) { return {_mm512_set1_pd(d)}; }
  KORVEX_AVX512 static TPack8 Load(const double* p) { return {_mm512_load_pd(p)}; }
  KORVEX_AVX512 static void Store(double* p, TPack8 x) { _mm512_store_pd(p, x.v); }
  KORVEX_AVX512 static TPack8 Gather(const float* base, const std::ptrdiff_t* at) {
    return {_mm512_cvtps_pd(_mm256_setr_ps(base[at[0]], base[at[1]], base[at[2]], base[at[3]], base[at[4]],
                                           base[at[5]], base[at[6]], base[at[7]]))};
  }
  KORVEX_AVX512 static TPack8 Abs(TPack8 x) { return {_mm512_abs_pd(x.v)}; }
  KORVEX_AVX512 static TPack8 Sqrt(TPack8 x) { return {_mm512_sqrt_pd(x.v)}; }
  // x < y ? x : y, as the AVX2 minimum
  KORVEX_AVX512 static TPack8 Min(TPack8 x, TPack8 y) { return {_mm512_min_pd(x.v, y.v)}; }
  KORVEX_AVX512 static TPack8 Max(TPack8 x, TPack8 y) { return {_mm512_max_pd(x.v, y.v)}; }
  KORVEX_AVX512 static TMask8 Less(TPack8 x, TPack8 y) { return {_mm512_cmp_pd_mask(x.v, y.v, _CMP_LT_OQ)}; }
  KORVEX_AVX512 static TMask8 LessEqual(TPack8 x, TPack8 y) { return {_mm512_cmp_pd_mask(x.v, y.v, _CMP_LE_OQ)}; }
  KORVEX_AVX512 static TMask8 Greater(TPack8 x, TPack8 y) { return {_mm512_cmp_pd_mask(x.v, y.v, _CMP_GT_OQ)}; }
  KORVEX_AVX512 static TMask8 GreaterEqual(TPack8 x, TPack8 y) { return {_mm512_cmp_pd_mask(x.v, y.v, _CMP_GE_OQ)}; }
  KORVEX_AVX512 static TMask8 Equal(TPack8 x, TPack8 y) { return {_mm512_cmp_pd_mask(x.v, y.v, _CMP_EQ_OQ)}; }
  KORVEX_AVX512 static TMask8 AndNot(TMask8 m, TMask8 other) { return {static_cast<__mmask8>(m.v & ~other.v)}; }
  KORVEX_AVX512 static TMask8 LoadMask(const std::int64_t* p) {
    return {_mm512_cmpneq_epi64_mask(_mm512_load_si512(p), _mm512_setzero_si512())};
  }
  // m ? x : y
  KORVEX_AVX512 static TPack8 Select(TMask8 m, TPack8 x, TPack8 y) { return {_mm512_mask_blend_pd(m.v, y.v, x.v)}; }
  // As TPack4::ToFloat.
  KORVEX_AVX512 static TPack8 ToFloat(TPack8 x, float* out) {
    const __m256 f = _mm512_cvtpd_ps(x.v);
    _mm256_storeu_ps(out, f);
    const __m512d a = _mm512_abs_pd(x.v);
    const __mmask8 normal = static_cast<__mmask8>(_mm512_cmp_pd_mask(a, _mm512_set1_pd(0x1p-126), _CMP_GE_OQ) &
                                                  _mm512_cmp_pd_mask(a, _mm512_set1_pd(0x1p127), _CMP_LT_OQ));
    if (__builtin_expect(normal != 0xFF, 0)) return {_mm512_cvtps_pd(f)};
    const __m512i bits = _mm512_castpd_si512(x.v);
    const __m512i lsb = _mm512_and_si512(_mm512_srli_epi64(bits, 29), _mm512_set1_epi64(1));
    const __m512i up = _mm512_add_epi64(_mm512_add_epi64(bits, _mm512_set1_epi64(0x0FFFFFFF)), lsb);
    return {_mm512_castsi512_pd(_mm512_and_si512(up, _mm512_set1_epi64(static_cast<long long>(0xFFFFFFFFE0000000ull))))};
  }
  // keep ? min(value, old) : value, in one masked minimum
  KORVEX_AVX512 static TPack8 KeepMin(TMask8 keep, TPack8 value, TPack8 old) {
    return {_mm512_mask_min_pd(value.v, keep.v, value.v, old.v)};
  }
};
#undef KORVEX_AVX512

// The stencil and the runs in the lanes, the same text compiled once for
// each instruction set.
namespace lanes4 {
using V = TPack4;
#define KORVEX_LANES_INLINE __attribute__((target("avx2"), always_inline))
#define KORVEX_LANES_TARGET __attribute__((target("avx2")))
#include "traveltimes/FDCornerLanes.inc"
#undef KORVEX_LANES_INLINE
#undef KORVEX_LANES_TARGET
} // namespace lanes4

// gcc 12 takes its own placeholder for the unused upper lanes of a
// conversion for an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
namespace lanes8 {
using V = TPack8;
#define KORVEX_LANES_INLINE __attribute__((target("avx512f"), always_inline))
#define KORVEX_LANES_TARGET __attribute__((target("avx512f")))
#include "traveltimes/FDCornerLanes.inc"
#undef KORVEX_LANES_INLINE
#undef KORVEX_LANES_TARGET
} // namespace lanes8
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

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
        flags_(flagStride_, 0) {}

  void Run(std::int32_t a, std::int32_t b) {
    a_ = a, b_ = b;
    nearSource_ = 2.83 * dx_ * S_[At(a, b)];
    if (podvin_) InitPodvin();
    else FindInterfaceCells(), smoothRings_ = SmoothRings(), InitVidale();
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

  // Whether the cell of the four nodes holds an interface.
  bool ContrastCell(std::size_t n, std::size_t a, std::size_t b, std::size_t c) const {
    return cells_[std::min(std::min(n, a), std::min(b, c))] != 0;
  }

  // The cells holding an interface, by their upper left node, looked at
  // where the nodes of a cell differ sharply; once per computation, so that
  // the runs in the lanes only read a byte where their nodes differ.
  void FindInterfaceCells() {
    cells_.assign(static_cast<std::size_t>(nx_ + 2) * col_, 0);
    for (std::int32_t i = 0; i <= nx_; ++i) {
      const float* s = S_ + At(i, 0);
      const float* r = S_ + At(i + 1, 0);
      for (std::int32_t k = 0; k <= nz_; ++k) {
        const float lo = std::min(std::min(s[k], s[k + 1]), std::min(r[k], r[k + 1]));
        const float hi = std::max(std::max(s[k], s[k + 1]), std::max(r[k], r[k + 1]));
        if (static_cast<double>(hi) > kSharpContrast * static_cast<double>(lo) && interfaces_.Cell(At(i, k)))
          cells_[At(i, k)] = 1;
      }
    }
  }

  double Corner(std::size_t n, std::size_t a, std::size_t b, std::size_t c, TCellSide o) const {
    o.contrast = ContrastCell(n, a, b, c);
    return CornerStencilOf(dx_, fit_, fitting_, S_[n], T_[a], S_[a], T_[b], S_[b], T_[c], S_[c], o);
  }

  // The edge stencil from c to n with c's neighbours sa and sb on its line.
  double Edge(std::size_t n, std::size_t c, std::size_t sa, std::size_t sb, bool down, bool nAbove) const {
    const std::ptrdiff_t across = static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(c);
    const auto other = [&](std::size_t q) { return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(q) + across); };
    return EdgeStencilOf(dx_, S_[n], T_[c], S_[c], T_[sa], S_[sa], T_[sb], S_[sb], down, nAbove,
                         ContrastCell(n, c, sa, other(sa)), ContrastCell(n, c, sb, other(sb)));
  }

  void InitVidale() {
    const std::int32_t a = a_, b = b_;
    T_[At(a, b)] = 0;
    const std::int32_t ni[4] = {a + 1, a - 1, a, a}, nk[4] = {b, b, b + 1, b - 1};
    for (int q = 0; q < 4; ++q)
      T_[At(ni[q], nk[q])] = static_cast<float>(dx_ * 0.5 * (S_[At(a, b)] + S_[At(ni[q], nk[q])]));
    UpdateCorners(1);
    // Rows of raster indices: a column holds col_ values.
    const auto row = [&](std::size_t q) { return q % col_; };
    const auto edge = [&](std::size_t n, std::size_t c, std::size_t sa, std::size_t sb) {
      T_[n] = static_cast<float>(Edge(n, c, sa, sb, n / col_ == c / col_, row(n) < row(c)));
    };
    // A in N's row (B in N's column), or in N's column.
    const auto corner = [&](std::size_t n, std::size_t pa, std::size_t pb, std::size_t pc) {
      const bool rowSide = pa / col_ == n / col_;
      T_[n] = static_cast<float>(Corner(n, pa, pb, pc, TCellSide{rowSide, row(n) < row(rowSide ? pa : pb)}));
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
      const double v = Corner(n, At(ai, k), At(i, bk), At(ai, bk), TCellSide{false, k < bk});
      if (v < T_[n]) T_[n] = static_cast<float>(v);
    }
  }

  // Flags of the previous line over s..e for the sweeps of the
  // cell-slowness scheme: -1 at its local minima (Minima), 0 elsewhere and
  // on the positions beside the range.
  void Classify(const TSide& sd, std::int32_t p, std::int32_t s, std::int32_t e, std::int8_t* f) {
    std::fill(f + (s - 1), f + (e + 2), std::int8_t{0});
    std::int32_t* minima = minima_.data();
    const std::int32_t count = Minima(sd, p, s, e, minima);
    for (std::int32_t i = 0; i < count; ++i) f[minima[i]] = -1;
  }

  // The local minima of the previous line p over s..e, ascending, into out
  // (room for e - s + 1); their count. A minimum is no later than the
  // neighbours the range has (a side of one position is its own minimum);
  // found without branches, as the times of a rough model rise and fall at
  // random along a line.
  std::int32_t Minima(const TSide& sd, std::int32_t p, std::int32_t s, std::int32_t e, std::int32_t* out) const {
    if (s == e) {
      out[0] = s;
      return 1;
    }
    const float* line = T_ + Of(sd, p, 0);
    const std::size_t js = sd.jStride;
    const auto at = [&](std::int32_t j) { return line[static_cast<std::size_t>(j) * js]; };
    std::int32_t count = 0;
    out[count] = s, count += at(s) <= at(s + 1);
    float tb = at(s), t = at(s + 1);
    for (std::int32_t j = s + 1; j < e; ++j) {
      const float ta = at(j + 1);
      out[count] = j, count += (t <= tb) & (t <= ta);
      tb = t, t = ta;
    }
    out[count] = e, count += at(e) <= at(e - 1);
    return count;
  }

  using TRun = TCornerRun;

  // The four sides of a ring write disjoint nodes of their new lines and
  // read only those and the lines of the ring before; within a side a run
  // reads only what the runs before it in the sweep order wrote, so runs
  // that do not depend on each other may go in any order. Their stencils
  // are a chain of dependent divisions and roots each: several runs
  // stepped in turn keep the processor's units busy while each waits.
  void RunChains(TRun* runs, std::size_t count) {
#ifdef KORVEX_FD_WIDE_STENCIL
    // The same runs eight at a time in the lanes of the vector unit, with
    // the operations of the scalar stencils (see TCornerLanes).
    if (lanes_ > 0) {
      const TLaneCall c{T_, S_, dx_, fit_, fitting_, runs, count, after_.data(), &laneState_, back_, cells_.data()};
      if (lanes_ == 8) lanes8::RunCornerLanes(c);
      else lanes4::RunCornerLanes(c);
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
                                static_cast<std::size_t>(c.node + c.across), TCellSide{c.rowSide, c.nAbove});
        if (!c.keepMin) T_[un] = static_cast<float>(v);
        else if (v < T_[un]) T_[un] = static_cast<float>(v);
        if (RunsBack(T_[un], T_[static_cast<std::size_t>(nn + c.across)])) back_[c.side] = true;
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

  // One side of the ring: edge stencils at the local minima of the previous
  // line p, and the runs of corner updates of line n in the order of the
  // sweeps (forward from each minimum up to the next, then backward from
  // each minimum down to the one before), sorted into those free to start
  // at once and those that follow a forward run.
  struct TSideRuns {
    const TSide* sd;
    std::int32_t p, n, s, e;
    std::int32_t index; // in the ring's sides, for back_
  };

  // The cells of a side's steps: forward (towards higher positions) or
  // backward. Along a column side the positions are rows.
  static TCellSide CellsOf(const TSide& sd, std::int32_t p, std::int32_t n, bool forward) {
    const bool rowSide = sd.lineStride == 1;
    return {rowSide, rowSide ? n < p : !forward};
  }

  double SideEdge(const TSide& sd, std::int32_t p, std::int32_t n, std::int32_t j) const {
    return Edge(Of(sd, n, j), Of(sd, p, j), Of(sd, p, j + 1), Of(sd, p, j - 1), sd.lineStride == 1, n < p);
  }

  void PlanSide(TSideRuns& sr) {
    const TSide& sd = *sr.sd;
    const std::int32_t p = sr.p, n = sr.n, s = sr.s, e = sr.e;
    std::int32_t* minima = minima_.data();
    const std::int32_t count = Minima(sd, p, s, e, minima);
    for (std::int32_t i = 0; i < count; ++i) T_[Of(sd, n, minima[i])] = static_cast<float>(SideEdge(sd, p, n, minima[i]));
    const TCellSide fore = CellsOf(sd, p, n, true), back = CellsOf(sd, p, n, false);
    const std::ptrdiff_t js = static_cast<std::ptrdiff_t>(sd.jStride);
    const std::ptrdiff_t across = static_cast<std::ptrdiff_t>(Of(sd, p, 0)) - static_cast<std::ptrdiff_t>(Of(sd, n, 0));
    const auto at = [&](std::int32_t j) { return static_cast<std::ptrdiff_t>(Of(sd, n, j)); };
    // Forward: a run from each minimum before the last position, up to the
    // node before the next minimum (past the end, e + 1, from the last).
    std::int32_t* runAt = runAt_.data();
    for (std::int32_t i = 0; i < count && minima[i] < e; ++i) {
      const std::int32_t from = minima[i], to = i + 1 < count ? minima[i + 1] - 1 : e + 1;
      if (to > from) {
        runAt[i] = static_cast<std::int32_t>(free_.size());
        free_.push_back({at(from), js, across, to - from, false, -1, to - from, sr.index, fore.rowSide, fore.nAbove});
      }
    }
    // Backward: a run from each minimum after the first position down to
    // the node after the minimum below; it reads what the forward run from
    // that minimum wrote and follows it. The run from the first minimum
    // goes past the start (s - 1) and is free.
    for (std::int32_t i = count - 1; i >= 0 && minima[i] > s; --i) {
      const std::int32_t from = minima[i], to = i > 0 ? minima[i - 1] + 1 : s - 1;
      if (from <= to) continue;
      const TRun run{at(from), -js, across, from - to, true, -1, from - to, sr.index, back.rowSide, back.nAbove};
      if (i > 0) {
        TRun& forward = free_[static_cast<std::size_t>(runAt[i - 1])];
        forward.then = static_cast<std::int32_t>(after_.size());
        forward.work += run.count;
        after_.push_back(run);
      } else {
        free_.push_back(run);
      }
    }
  }

  // The single steps past the ends of a side, when no run reached them:
  // forward past e once the forward runs are done, backward past s last.
  void FinishSideForward(const TSideRuns& sr) {
    const TSide& sd = *sr.sd;
    const std::int32_t p = sr.p, n = sr.n, e = sr.e;
    const std::size_t nn = Of(sd, n, e + 1);
    if (T_[nn] != kUnreached) return;
    T_[nn] = static_cast<float>(Corner(nn, Of(sd, p, e + 1), Of(sd, n, e), Of(sd, p, e), CellsOf(sd, p, n, true)));
    if (RunsBack(T_[nn], T_[Of(sd, p, e + 1)])) back_[sr.index] = true;
  }

  void FinishSideBackward(const TSideRuns& sr) {
    const TSide& sd = *sr.sd;
    const std::int32_t p = sr.p, n = sr.n, s = sr.s;
    if (T_[Of(sd, n, s - 1)] == kUnreached) {
      const std::size_t nn = Of(sd, n, s - 1);
      const double v = Corner(nn, Of(sd, p, s - 1), Of(sd, n, s), Of(sd, p, s), CellsOf(sd, p, n, false));
      if (v < T_[nn]) T_[nn] = static_cast<float>(v);
      if (RunsBack(T_[nn], T_[Of(sd, p, s - 1)])) back_[sr.index] = true;
    }
  }

  bool ExpandVidale(std::int32_t r) {
    // The circular fit describes the source's own curved front: within
    // SourceFitLimit rings of it. Farther out a real front's curvature is
    // within the errors the times have gathered on their way, and in a
    // gradient the fit found sources in those errors, a few cells behind
    // the front: such fits came out off, mostly early, and fed the next
    // ring (up to 1.1 % early on 201 x 201 points at 1 m with the velocity
    // tripling over the raster, 2.4 % on 801 x 801 at 0.25 m, 3.4 % early
    // and 4.4 % late on 1001 x 1001 at 1 m). The plane wave follows the
    // fronts out there, and a constant medium's straight rays.
    // Nor beyond a sharp contrast: there the front is a wave it sent on (a
    // transmitted or a head wave), and a point source fitted to it came out
    // early (1.7 % above an interface dipping 11 degrees, on 1 m cells).
    fitting_ = r <= fit_ && r <= smoothRings_;
    bool expanding = false;
    const std::int32_t zlo = std::max(b_ - r + 2, 1), zhi = std::min(b_ + r - 2, nz_);
    const std::int32_t xlo = std::max(a_ - r + 2, 1), xhi = std::min(a_ + r - 2, nx_);
    const TSide cs = ColumnSide(), rs = RowSide();
    TSideRuns sides[4];
    std::size_t count = 0;
    const auto side = [&](const TSide& sd, std::int32_t p, std::int32_t n, std::int32_t s, std::int32_t e) {
      expanding = true;
      if (s > e) return;
      sides[count] = {&sd, p, n, s, e, static_cast<std::int32_t>(count)};
      back_[count] = false;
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
    for (std::size_t q = 0; q < count; ++q) ResweepVidale(sides[q]);
    if (expanding) UpdateCorners(r);
    return expanding;
  }

  // A sweep of line n from line p over positions s..e (new positions s - 1
  // .. e + 1) that keeps the earlier times: the edge stencil at the minima
  // of p and corner stencils along the whole line, forward and backward. A
  // stencil against the wave gives nothing earlier (the corner stencil's
  // plane wave must come after A and B); true when a time improved.
  bool SweepVidale(const TSide& sd, std::int32_t p, std::int32_t n, std::int32_t s, std::int32_t e) {
    bool changed = false;
    const auto keep = [&](std::size_t at, double v) {
      if (!(v < T_[at])) return;
      if (Improves(v, T_[at])) changed = true;
      T_[at] = static_cast<float>(v);
    };
    std::int32_t* minima = minima_.data();
    const std::int32_t count = Minima(sd, p, s, e, minima);
    for (std::int32_t i = 0; i < count; ++i) keep(Of(sd, n, minima[i]), SideEdge(sd, p, n, minima[i]));
    const std::int32_t lo = s - 1, hi = e + 1;
    const TCellSide fore = CellsOf(sd, p, n, true), back = CellsOf(sd, p, n, false);
    for (std::int32_t j = lo; j < hi; ++j)
      keep(Of(sd, n, j + 1), Corner(Of(sd, n, j + 1), Of(sd, p, j + 1), Of(sd, n, j), Of(sd, p, j), fore));
    for (std::int32_t j = hi; j > lo; --j)
      keep(Of(sd, n, j - 1), Corner(Of(sd, n, j - 1), Of(sd, p, j - 1), Of(sd, n, j), Of(sd, p, j), back));
    return changed;
  }

  // The head-wave correction of a side: where a node of the new line came
  // out earlier than its neighbour on the line before, the wave runs back
  // towards the source there (a head wave along a fast layer outruns the
  // square, and the nodes of the slow layer above it were computed before
  // it came: 8.7 % late above the interface). The lines inside are swept
  // again from outside in, towards the source's line, as long as they
  // improve, and then out again from the innermost improved line, in turn,
  // as long as a pass improves.
  void ResweepVidale(const TSideRuns& sr) {
    const TSide& sd = *sr.sd;
    const std::int32_t p = sr.p, n = sr.n, s = sr.s, e = sr.e, dir = n > p ? 1 : -1;
    if (!back_[sr.index]) return;
    const std::int32_t source = sd.lineStride == col_ ? a_ : b_;
    constexpr int kPasses = 4;
    for (int pass = 0; pass < kPasses; ++pass) {
      std::int32_t inner = n;
      for (std::int32_t line = n - dir; dir > 0 ? line >= source : line <= source; line -= dir) {
        if (!SweepVidale(sd, line + dir, line, s, e)) break;
        inner = line;
      }
      if (inner == n) break;
      bool out = false;
      for (std::int32_t line = inner + dir; dir > 0 ? line <= n : line >= n; line += dir) {
        if (!SweepVidale(sd, line - dir, line, s, e)) break;
        out = true;
      }
      if (!out) break;
    }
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

  // The rings round the source, up to SourceFitLimit, inside which no two
  // neighbouring nodes differ sharply (the raster's border included).
  std::int32_t SmoothRings() const {
    const std::int32_t limit = static_cast<std::int32_t>(std::min<double>(fit_, std::max(nx_, nz_) + 2.0));
    const auto sharpAt = [&](std::int32_t i, std::int32_t k) {
      return (i > 0 && interfaces_.Edge(i - 1, k, 1, 0)) || (i <= nx_ && interfaces_.Edge(i, k, 1, 0)) ||
             (k > 0 && interfaces_.Edge(i, k - 1, 0, 1)) || (k <= nz_ && interfaces_.Edge(i, k, 0, 1));
    };
    for (std::int32_t r = 0; r <= limit; ++r) {
      const std::int32_t i0 = std::max(a_ - r, 0), i1 = std::min(a_ + r, nx_ + 1);
      const std::int32_t k0 = std::max(b_ - r, 0), k1 = std::min(b_ + r, nz_ + 1);
      for (std::int32_t i = i0; i <= i1; ++i)
        for (std::int32_t k = k0; k <= k1; ++k)
          if ((std::abs(i - a_) == r || std::abs(k - b_) == r) && sharpAt(i, k)) return r - 1;
    }
    return limit;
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
  bool fitting_ = true; // the corner stencils try the circular fit
  bool back_[4] = {};   // per side of the ring: a node ran back (RunsBack)
  std::int32_t smoothRings_ = 0; // SmoothRings
  TInterfaces interfaces_{S_, col_, nx_, nz_};
  std::vector<std::uint8_t> cells_; // FindInterfaceCells
  std::size_t flagStride_;
#ifdef KORVEX_FD_WIDE_STENCIL
  int lanes_ = vectorLanes;
  TLanes laneState_;
#endif
  std::vector<std::int8_t> flags_; // the flags of a line (cell-slowness scheme)
  std::vector<TRun> free_, after_;
  std::vector<std::int32_t> runAt_ = std::vector<std::int32_t>(flagStride_, 0);
  std::vector<std::int32_t> minima_ = std::vector<std::int32_t>(flagStride_, 0);
  std::int32_t a_ = 0, b_ = 0;
  double nearSource_ = 0;
};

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
