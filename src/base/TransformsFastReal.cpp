// FastRealFFT: the real transform of RealFFT's contract for the steps that
// transform every trace of a profile. The n real values are taken as n/2
// complex ones (even samples real, odd samples imaginary) and transformed by
// a self-sorting (Stockham) radix-4 core with one radix-2 pass where log2 is
// odd; the real spectrum is split off that half-length transform as
// RealFFT does. Real and imaginary parts are kept in separate arrays so the
// loops run lane by lane; the inverse runs the same core on the conjugate.
#include "base/Transforms.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The AVX copy keeps the plain arithmetic (no fused multiply-add), so both
// copies give the same bytes; other processors build the plain one only, and
// so does a build with KORVEX_FFT_PLAIN_ONLY (the test of the two copies).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(KORVEX_FFT_PLAIN_ONLY)
#define KORVEX_FFT_CLONES __attribute__((target_clones("avx", "default")))
#define KORVEX_FFT_INLINE inline __attribute__((always_inline))
#else
#define KORVEX_FFT_CLONES
#define KORVEX_FFT_INLINE inline
#endif

constexpr double kPi = 3.141592653589793238462643383279502884;

// Twiddles exp(i 2 pi p r / length), p < length/4, r = 1..3, of one radix-4
// pass.
struct TRadixFourStage {
  std::int32_t Length = 0;
  std::vector<float> W1r, W1i, W2r, W2i, W3r, W3i;
};

// Everything one transform length n needs, built once per length and
// thread: the passes of the n/2-point core, exp(2 pi i k / n), k <= n/4, for
// the split into the real spectrum, and the work arrays.
struct TFastPlan {
  std::int32_t Count = 0; // complex values, n/2
  std::vector<TRadixFourStage> Stages;
  std::vector<float> SplitRe, SplitIm;
  std::vector<float> Ar, Ai, Br, Bi, Sr, Si;
};

void AddRadixFourStage(TFastPlan& plan, std::int32_t length) {
  TRadixFourStage& stage = plan.Stages.emplace_back();
  stage.Length = length;
  for (std::int32_t p = 0; p < length / 4; ++p) {
    const double angle = 2 * kPi * p / length;
    stage.W1r.push_back(static_cast<float>(std::cos(angle)));
    stage.W1i.push_back(static_cast<float>(std::sin(angle)));
    stage.W2r.push_back(static_cast<float>(std::cos(2 * angle)));
    stage.W2i.push_back(static_cast<float>(std::sin(2 * angle)));
    stage.W3r.push_back(static_cast<float>(std::cos(3 * angle)));
    stage.W3i.push_back(static_cast<float>(std::sin(3 * angle)));
  }
}

std::unique_ptr<TFastPlan> BuildPlan(std::int32_t n) {
  auto plan = std::make_unique<TFastPlan>();
  const std::int32_t count = n / 2;
  plan->Count = count;
  for (std::int32_t length = count; length >= 4; length /= 4)
    AddRadixFourStage(*plan, length);
  for (std::int32_t k = 0; k <= count / 2; ++k) {
    plan->SplitRe.push_back(static_cast<float>(std::cos(2 * kPi * k / n)));
    plan->SplitIm.push_back(static_cast<float>(std::sin(2 * kPi * k / n)));
  }
  for (std::vector<float>* work : {&plan->Ar, &plan->Ai, &plan->Br, &plan->Bi, &plan->Sr, &plan->Si})
    work->assign(static_cast<std::size_t>(count), 0.0f);
  return plan;
}

TFastPlan& PlanFor(std::int32_t n) {
  thread_local std::vector<std::unique_ptr<TFastPlan>> plans(32);
  std::unique_ptr<TFastPlan>& plan =
      plans[static_cast<std::size_t>(std::countr_zero(static_cast<std::uint32_t>(n)))];
  if (!plan) plan = BuildPlan(n);
  return *plan;
}

// Real and imaginary parts of one array of complex values.
struct TSplitArray {
  float* Re;
  float* Im;
};

// A complex value, or (T a vector of lanes) as many complex values, each
// lane computed with exactly the operations of the single value.
template <typename T> struct TComplexOf {
  T Re, Im;
};
using TComplex = TComplexOf<float>;

template <typename T> KORVEX_FFT_INLINE TComplexOf<T> Turned(TComplexOf<T> z, const T& wr, const T& wi) {
  return {wr * z.Re - wi * z.Im, wr * z.Im + wi * z.Re};
}

// The four-point transform of a, b, c, d with the positive exponent,
// outputs 1..3 turned by the twiddles of p.
template <typename T> struct TFourPointOf {
  TComplexOf<T> Y0, Y1, Y2, Y3;
};
using TFourPoint = TFourPointOf<float>;

template <typename T>
KORVEX_FFT_INLINE TFourPointOf<T> FourPoint(TComplexOf<T> a, TComplexOf<T> b, TComplexOf<T> c, TComplexOf<T> d,
                                            const T* w) {
  const TComplexOf<T> apc{a.Re + c.Re, a.Im + c.Im}, amc{a.Re - c.Re, a.Im - c.Im};
  const TComplexOf<T> bpd{b.Re + d.Re, b.Im + d.Im}, bmd{b.Re - d.Re, b.Im - d.Im};
  // Output 1 takes (a - c) + i (b - d), output 3 the conjugate turn.
  return {{apc.Re + bpd.Re, apc.Im + bpd.Im},
          Turned<T>({amc.Re - bmd.Im, amc.Im + bmd.Re}, w[0], w[1]),
          Turned<T>({apc.Re - bpd.Re, apc.Im - bpd.Im}, w[2], w[3]),
          Turned<T>({amc.Re + bmd.Im, amc.Im - bmd.Re}, w[4], w[5])};
}

#if defined(__GNUC__)
#define KORVEX_FFT_LANES 1
// Four single-precision lanes (an SSE register, a NEON one); lane
// arithmetic is the arithmetic of each value alone.
typedef float TLanes __attribute__((vector_size(16)));

KORVEX_FFT_INLINE TLanes LoadLanes(const float* p) {
  TLanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

KORVEX_FFT_INLINE void StoreLanes(TLanes v, float* p) { std::memcpy(p, &v, sizeof v); }

KORVEX_FFT_INLINE TLanes Broadcast(float w) { return TLanes{w, w, w, w}; }

// Lane l of a, b, c, d to out[4l .. 4l + 3].
KORVEX_FFT_INLINE void StoreTransposed(TLanes a, TLanes b, TLanes c, TLanes d, float* out) {
  const TLanes ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5), ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const TLanes cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5), cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  StoreLanes(__builtin_shufflevector(ab01, cd01, 0, 1, 4, 5), out);
  StoreLanes(__builtin_shufflevector(ab01, cd01, 2, 3, 6, 7), out + 4);
  StoreLanes(__builtin_shufflevector(ab23, cd23, 0, 1, 4, 5), out + 8);
  StoreLanes(__builtin_shufflevector(ab23, cd23, 2, 3, 6, 7), out + 12);
}

// Eight lanes: one AVX register in the AVX copy, two SSE ones in the plain
// copy, the same arithmetic in both. Such values go to the helpers by
// reference or inside structures only, never as bare arguments or results,
// whose passing would differ between the copies.
typedef float TLanes8 __attribute__((vector_size(32)));

template <typename T> KORVEX_FFT_INLINE TComplexOf<T> LoadComplex(const float* re, const float* im) {
  TComplexOf<T> z;
  std::memcpy(&z.Re, re, sizeof z.Re);
  std::memcpy(&z.Im, im, sizeof z.Im);
  return z;
}

template <typename T> KORVEX_FFT_INLINE void Store(const T& v, float* p) { std::memcpy(p, &v, sizeof v); }

// Lanes 0..3 to lo, 4..7 to hi.
KORVEX_FFT_INLINE void StoreHalves(const TLanes8& v, float* lo, float* hi) {
  std::memcpy(lo, &v, sizeof v / 2);
  std::memcpy(hi, reinterpret_cast<const char*>(&v) + sizeof v / 2, sizeof v / 2);
}

// Lane l of a, b, c, d to out[4l .. 4l + 3].
KORVEX_FFT_INLINE void StoreTransposed8(const TLanes8& a, const TLanes8& b, const TLanes8& c, const TLanes8& d,
                                        float* out) {
  const TLanes8 abLo = __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
  const TLanes8 abHi = __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
  const TLanes8 cdLo = __builtin_shufflevector(c, d, 0, 8, 1, 9, 2, 10, 3, 11);
  const TLanes8 cdHi = __builtin_shufflevector(c, d, 4, 12, 5, 13, 6, 14, 7, 15);
  Store(__builtin_shufflevector(abLo, cdLo, 0, 1, 8, 9, 2, 3, 10, 11), out);
  Store(__builtin_shufflevector(abLo, cdLo, 4, 5, 12, 13, 6, 7, 14, 15), out + 8);
  Store(__builtin_shufflevector(abHi, cdHi, 0, 1, 8, 9, 2, 3, 10, 11), out + 16);
  Store(__builtin_shufflevector(abHi, cdHi, 4, 5, 12, 13, 6, 7, 14, 15), out + 24);
}
#else
#define KORVEX_FFT_LANES 0
#endif

// The first radix-4 pass (one sequence of `length` values): across p, the
// outputs of p going to 4p .. 4p + 3.
KORVEX_FFT_CLONES void FirstRadixFourPass(const float* __restrict xr, const float* __restrict xi,
                                          float* __restrict yr, float* __restrict yi, std::int64_t length,
                                          const TRadixFourStage& stage) {
  const std::int64_t quarter = length / 4;
  const float* __restrict w1r = stage.W1r.data();
  const float* __restrict w1i = stage.W1i.data();
  const float* __restrict w2r = stage.W2r.data();
  const float* __restrict w2i = stage.W2i.data();
  const float* __restrict w3r = stage.W3r.data();
  const float* __restrict w3i = stage.W3i.data();
  std::int64_t p = 0;
#if KORVEX_FFT_LANES
  // Eight p side by side, then four; their outputs, four each, are
  // transposed into the values from 4p on.
  for (; p + 7 < quarter; p += 8) {
    TLanes8 w[6];
    std::memcpy(&w[0], w1r + p, sizeof w[0]), std::memcpy(&w[1], w1i + p, sizeof w[1]);
    std::memcpy(&w[2], w2r + p, sizeof w[2]), std::memcpy(&w[3], w2i + p, sizeof w[3]);
    std::memcpy(&w[4], w3r + p, sizeof w[4]), std::memcpy(&w[5], w3i + p, sizeof w[5]);
    const TFourPointOf<TLanes8> f = FourPoint<TLanes8>(
        LoadComplex<TLanes8>(xr + p, xi + p), LoadComplex<TLanes8>(xr + p + quarter, xi + p + quarter),
        LoadComplex<TLanes8>(xr + p + 2 * quarter, xi + p + 2 * quarter),
        LoadComplex<TLanes8>(xr + p + 3 * quarter, xi + p + 3 * quarter), w);
    StoreTransposed8(f.Y0.Re, f.Y1.Re, f.Y2.Re, f.Y3.Re, yr + 4 * p);
    StoreTransposed8(f.Y0.Im, f.Y1.Im, f.Y2.Im, f.Y3.Im, yi + 4 * p);
  }
  for (; p + 3 < quarter; p += 4) {
    const TLanes w[6] = {LoadLanes(w1r + p), LoadLanes(w1i + p), LoadLanes(w2r + p),
                         LoadLanes(w2i + p), LoadLanes(w3r + p), LoadLanes(w3i + p)};
    const TFourPointOf<TLanes> f = FourPoint<TLanes>(
        {LoadLanes(xr + p), LoadLanes(xi + p)}, {LoadLanes(xr + p + quarter), LoadLanes(xi + p + quarter)},
        {LoadLanes(xr + p + 2 * quarter), LoadLanes(xi + p + 2 * quarter)},
        {LoadLanes(xr + p + 3 * quarter), LoadLanes(xi + p + 3 * quarter)}, w);
    StoreTransposed(f.Y0.Re, f.Y1.Re, f.Y2.Re, f.Y3.Re, yr + 4 * p);
    StoreTransposed(f.Y0.Im, f.Y1.Im, f.Y2.Im, f.Y3.Im, yi + 4 * p);
  }
#endif
  for (; p < quarter; ++p) {
    const float w[6] = {w1r[p], w1i[p], w2r[p], w2i[p], w3r[p], w3i[p]};
    const TFourPoint f =
        FourPoint<float>({xr[p], xi[p]}, {xr[p + quarter], xi[p + quarter]},
                  {xr[p + 2 * quarter], xi[p + 2 * quarter]}, {xr[p + 3 * quarter], xi[p + 3 * quarter]}, w);
    yr[4 * p] = f.Y0.Re, yi[4 * p] = f.Y0.Im;
    yr[4 * p + 1] = f.Y1.Re, yi[4 * p + 1] = f.Y1.Im;
    yr[4 * p + 2] = f.Y2.Re, yi[4 * p + 2] = f.Y2.Im;
    yr[4 * p + 3] = f.Y3.Re, yi[4 * p + 3] = f.Y3.Im;
  }
}

// The four-point transforms of s sequences side by side: inputs at
// x + q + j step, outputs of sequence q at y[j] + q.
KORVEX_FFT_INLINE void FourPointRun(const float* __restrict xr, const float* __restrict xi,
                                    float* __restrict y0r, float* __restrict y0i, float* __restrict y1r,
                                    float* __restrict y1i, float* __restrict y2r, float* __restrict y2i,
                                    float* __restrict y3r, float* __restrict y3i, std::int64_t s,
                                    std::int64_t step, const float* w) {
  for (std::int64_t q = 0; q < s; ++q) {
    const TFourPoint f =
        FourPoint<float>({xr[q], xi[q]}, {xr[q + step], xi[q + step]}, {xr[q + 2 * step], xi[q + 2 * step]},
                  {xr[q + 3 * step], xi[q + 3 * step]}, w);
    y0r[q] = f.Y0.Re, y0i[q] = f.Y0.Im;
    y1r[q] = f.Y1.Re, y1i[q] = f.Y1.Im;
    y2r[q] = f.Y2.Re, y2i[q] = f.Y2.Im;
    y3r[q] = f.Y3.Re, y3i[q] = f.Y3.Im;
  }
}

// A later radix-4 pass: s interleaved sequences of `length` values (value
// q + s j of x), run across q; the quarters of each sequence go to four
// sequences of the next pass.
KORVEX_FFT_CLONES void RadixFourPass(const float* __restrict xr, const float* __restrict xi,
                                     float* __restrict yr, float* __restrict yi, std::int64_t length,
                                     std::int64_t s, const TRadixFourStage& stage) {
  const std::int64_t quarter = length / 4, step = s * quarter;
  std::int64_t p = 0;
#if KORVEX_FFT_LANES
  // Four sequences are too few for the loop below to run in vector lanes:
  // here the four of one p, at 4p .. 4p + 3, are one vector, those of p and
  // p + 1 one of eight lanes.
  if (s == 4) {
    const std::vector<float>* tables[6] = {&stage.W1r, &stage.W1i, &stage.W2r,
                                           &stage.W2i, &stage.W3r, &stage.W3i};
    for (; p + 1 < quarter; p += 2) {
      const std::int64_t at = 4 * p;
      const std::size_t t = static_cast<std::size_t>(p);
      TLanes8 w[6];
      for (int j = 0; j < 6; ++j) {
        const float lo = (*tables[j])[t], hi = (*tables[j])[t + 1];
        w[j] = TLanes8{lo, lo, lo, lo, hi, hi, hi, hi};
      }
      const TFourPointOf<TLanes8> f = FourPoint<TLanes8>(
          LoadComplex<TLanes8>(xr + at, xi + at), LoadComplex<TLanes8>(xr + at + step, xi + at + step),
          LoadComplex<TLanes8>(xr + at + 2 * step, xi + at + 2 * step),
          LoadComplex<TLanes8>(xr + at + 3 * step, xi + at + 3 * step), w);
      // Sequence q of p goes to 16 p + 4 r + q for output r, that of p + 1
      // sixteen values on.
      float* outR = yr + 16 * p;
      float* outI = yi + 16 * p;
      StoreHalves(f.Y0.Re, outR, outR + 16), StoreHalves(f.Y0.Im, outI, outI + 16);
      StoreHalves(f.Y1.Re, outR + 4, outR + 20), StoreHalves(f.Y1.Im, outI + 4, outI + 20);
      StoreHalves(f.Y2.Re, outR + 8, outR + 24), StoreHalves(f.Y2.Im, outI + 8, outI + 24);
      StoreHalves(f.Y3.Re, outR + 12, outR + 28), StoreHalves(f.Y3.Im, outI + 12, outI + 28);
    }
    for (; p < quarter; ++p) {
      const std::int64_t at = 4 * p;
      const std::size_t t = static_cast<std::size_t>(p);
      const TLanes w[6] = {Broadcast(stage.W1r[t]), Broadcast(stage.W1i[t]), Broadcast(stage.W2r[t]),
                           Broadcast(stage.W2i[t]), Broadcast(stage.W3r[t]), Broadcast(stage.W3i[t])};
      const TFourPointOf<TLanes> f = FourPoint<TLanes>(
          {LoadLanes(xr + at), LoadLanes(xi + at)}, {LoadLanes(xr + at + step), LoadLanes(xi + at + step)},
          {LoadLanes(xr + at + 2 * step), LoadLanes(xi + at + 2 * step)},
          {LoadLanes(xr + at + 3 * step), LoadLanes(xi + at + 3 * step)}, w);
      // Sequence q of p goes to 16 p + 4 r + q for output r.
      float* outR = yr + 16 * p;
      float* outI = yi + 16 * p;
      StoreLanes(f.Y0.Re, outR), StoreLanes(f.Y0.Im, outI);
      StoreLanes(f.Y1.Re, outR + 4), StoreLanes(f.Y1.Im, outI + 4);
      StoreLanes(f.Y2.Re, outR + 8), StoreLanes(f.Y2.Im, outI + 8);
      StoreLanes(f.Y3.Re, outR + 12), StoreLanes(f.Y3.Im, outI + 12);
    }
  }
#endif
#if KORVEX_FFT_LANES
  // Eight sequences and more: eight at a time, the twiddles of p in every
  // lane.
  if (s % 8 == 0)
    for (; p < quarter; ++p) {
      const std::size_t t = static_cast<std::size_t>(p);
      const float tw[6] = {stage.W1r[t], stage.W1i[t], stage.W2r[t], stage.W2i[t], stage.W3r[t], stage.W3i[t]};
      TLanes8 w[6];
      for (int j = 0; j < 6; ++j)
        w[j] = TLanes8{tw[j], tw[j], tw[j], tw[j], tw[j], tw[j], tw[j], tw[j]};
      const float* inR = xr + s * p;
      const float* inI = xi + s * p;
      float* outR = yr + 4 * s * p;
      float* outI = yi + 4 * s * p;
      for (std::int64_t q = 0; q < s; q += 8) {
        const TFourPointOf<TLanes8> f = FourPoint<TLanes8>(
            LoadComplex<TLanes8>(inR + q, inI + q), LoadComplex<TLanes8>(inR + q + step, inI + q + step),
            LoadComplex<TLanes8>(inR + q + 2 * step, inI + q + 2 * step),
            LoadComplex<TLanes8>(inR + q + 3 * step, inI + q + 3 * step), w);
        Store(f.Y0.Re, outR + q), Store(f.Y0.Im, outI + q);
        Store(f.Y1.Re, outR + s + q), Store(f.Y1.Im, outI + s + q);
        Store(f.Y2.Re, outR + 2 * s + q), Store(f.Y2.Im, outI + 2 * s + q);
        Store(f.Y3.Re, outR + 3 * s + q), Store(f.Y3.Im, outI + 3 * s + q);
      }
    }
#endif
  for (; p < quarter; ++p) {
    const std::size_t t = static_cast<std::size_t>(p);
    const float w[6] = {stage.W1r[t], stage.W1i[t], stage.W2r[t], stage.W2i[t], stage.W3r[t], stage.W3i[t]};
    float* outR = yr + 4 * s * p;
    float* outI = yi + 4 * s * p;
    FourPointRun(xr + s * p, xi + s * p, outR, outI, outR + s, outI + s, outR + 2 * s, outI + 2 * s,
                 outR + 3 * s, outI + 3 * s, s, step, w);
  }
}

KORVEX_FFT_CLONES void RadixTwoPass(const float* __restrict xr, const float* __restrict xi,
                                    float* __restrict yr, float* __restrict yi, std::int64_t s) {
  for (std::int64_t q = 0; q < s; ++q) {
    yr[q] = xr[q] + xr[q + s];
    yi[q] = xi[q] + xi[q + s];
    yr[q + s] = xr[q] - xr[q + s];
    yi[q + s] = xi[q] - xi[q + s];
  }
}

// The unscaled transform with the positive exponent of the plan's n/2 values
// in x; y is the second work array. Returns the one holding the result; with
// leaveRadixTwo, the result before the radix-2 pass a length of an odd
// power of two ends with (for a caller that fuses it with its next step).
TSplitArray ComplexCore(const TFastPlan& plan, TSplitArray x, TSplitArray y, bool leaveRadixTwo = false) {
  std::int64_t s = 1;
  for (const TRadixFourStage& stage : plan.Stages) {
    if (s == 1)
      FirstRadixFourPass(x.Re, x.Im, y.Re, y.Im, stage.Length, stage);
    else
      RadixFourPass(x.Re, x.Im, y.Re, y.Im, stage.Length, s, stage);
    std::swap(x, y);
    s *= 4;
  }
  if (s < plan.Count && !leaveRadixTwo) {
    RadixTwoPass(x.Re, x.Im, y.Re, y.Im, s);
    std::swap(x, y);
  }
  return x;
}

// The pair step of the real transform (RealFFT's unpacking) for bin k and
// its mirror m = count - k of `in` into `out`: the first loop writes the
// bins below the middle, the second the middle (its own mirror, as RealFFT
// leaves it) and those above, so that each loop writes one run. imSign +-1
// conjugates the result.
struct TPairStep {
  float C2, Sign, ImSign;
};

struct TPairHalves {
  float H1r, H1i, H2r, H2i;
};

KORVEX_FFT_INLINE TPairHalves PairHalves(const float* zr, const float* zi, std::int64_t k, std::int64_t m,
                                         float c2) {
  const float c1 = 0.5f;
  return {c1 * (zr[k] + zr[m]), c1 * (zi[k] - zi[m]), -c2 * (zi[k] + zi[m]), c2 * (zr[k] - zr[m])};
}

KORVEX_FFT_CLONES void SplitPairs(const float* __restrict zr, const float* __restrict zi,
                                  float* __restrict outR, float* __restrict outI,
                                  const float* __restrict cosines, const float* __restrict sines,
                                  std::int64_t count, TPairStep step) {
  for (std::int64_t k = 1; k < count / 2; ++k) {
    const float wr = cosines[k], wi = step.Sign * sines[k];
    const TPairHalves h = PairHalves(zr, zi, k, count - k, step.C2);
    outR[k] = h.H1r + wr * h.H2r - wi * h.H2i;
    outI[k] = step.ImSign * (h.H1i + wr * h.H2i + wi * h.H2r);
  }
  for (std::int64_t m = count - count / 2; m < count; ++m) {
    const std::int64_t k = count - m;
    const float wr = cosines[k], wi = step.Sign * sines[k];
    const TPairHalves h = PairHalves(zr, zi, k, m, step.C2);
    outR[m] = h.H1r - wr * h.H2r + wi * h.H2i;
    outI[m] = step.ImSign * (-h.H1i + wr * h.H2i + wi * h.H2r);
  }
}

KORVEX_FFT_CLONES void Deinterleave(const float* __restrict p, float* __restrict re, float* __restrict im,
                                    std::int64_t count) {
  for (std::int64_t j = 0; j < count; ++j) {
    re[j] = p[2 * j];
    im[j] = p[2 * j + 1];
  }
}

KORVEX_FFT_CLONES void Interleave(const float* __restrict re, const float* __restrict im, float* __restrict p,
                                  std::int64_t count, float imSign) {
  for (std::int64_t j = 0; j < count; ++j) {
    p[2 * j] = re[j];
    p[2 * j + 1] = imSign * im[j];
  }
}

// The real values source[0..have) and zeros up to 2 count as count complex
// values.
KORVEX_FFT_CLONES void DeinterleavePadded(const float* __restrict source, std::int64_t have,
                                          float* __restrict re, float* __restrict im, std::int64_t count) {
  const std::int64_t pairs = std::min(have / 2, count);
  for (std::int64_t j = 0; j < pairs; ++j) {
    re[j] = source[2 * j];
    im[j] = source[2 * j + 1];
  }
  for (std::int64_t j = pairs; j < count; ++j) {
    re[j] = 2 * j < have ? source[2 * j] : 0.0f;
    im[j] = 0.0f;
  }
}

// Value j of both parts times weights[j + 1] in double, rounded back.
KORVEX_FFT_INLINE TComplex Weighted(float re, float im, const double* weights, std::int64_t j) {
  const double w = weights[j + 1];
  return {static_cast<float>(re * w), static_cast<float>(im * w)};
}

// v times the weight w in double, rounded back; for lanes, lane by lane.
KORVEX_FFT_INLINE void ApplyWeight(float& v, double w) { v = static_cast<float>(v * w); }

#if KORVEX_FFT_LANES
// The weights of four or eight lanes, held in memory: a vector of doubles
// is wider than the plain copy's registers.
template <int N> struct TWeightLanes {
  double W[N];
};

template <typename T, int N> KORVEX_FFT_INLINE void ApplyWeightLanes(T& v, const TWeightLanes<N>& w) {
  typedef double TDoubles __attribute__((vector_size(8 * N)));
  TDoubles d;
  std::memcpy(&d, w.W, sizeof d);
  v = __builtin_convertvector(__builtin_convertvector(v, TDoubles) * d, T);
}

KORVEX_FFT_INLINE void ApplyWeight(TLanes& v, const TWeightLanes<4>& w) { ApplyWeightLanes<TLanes, 4>(v, w); }
KORVEX_FFT_INLINE void ApplyWeight(TLanes8& v, const TWeightLanes<8>& w) { ApplyWeightLanes<TLanes8, 8>(v, w); }

KORVEX_FFT_INLINE TLanes Reversed(TLanes v) { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }
#endif

// The forward pair step (SplitPairs with -0.5, 1, 1), the weights and the
// inverse pair step (0.5, -1, -1) of bins k and m = count - k at once: the
// forward step of the pair needs z[k] and z[m] only, the inverse one the
// forward results of the same two bins; each value gets the operations of
// the three passes one after the other (a product by 1 left out). T is a
// float or a vector of lanes, W the weights of k and m (double).
template <typename T> struct TPairOut {
  T Kr, Ki, Mr, Mi;
};

template <typename T, typename W>
KORVEX_FFT_INLINE TPairOut<T> ForwardWeighted(const T& zkr, const T& zki, const T& zmr, const T& zmi, const T& wr,
                                              const T& sine, const W& wk, const W& wm) {
  // The halves of PairHalves with c2 = -0.5, sign 1, no conjugation.
  const T h1r = 0.5f * (zkr + zmr), h1i = 0.5f * (zki - zmi);
  const T h2r = 0.5f * (zki + zmi), h2i = -0.5f * (zkr - zmr);
  const T wi = sine;
  TPairOut<T> o{h1r + wr * h2r - wi * h2i, h1i + wr * h2i + wi * h2r, h1r - wr * h2r + wi * h2i,
                -h1i + wr * h2i + wi * h2r};
  ApplyWeight(o.Kr, wk), ApplyWeight(o.Ki, wk);
  ApplyWeight(o.Mr, wm), ApplyWeight(o.Mi, wm);
  return o;
}

template <typename T>
KORVEX_FFT_INLINE TPairOut<T> InversePair(const TPairOut<T>& s, const T& wr, const T& sine) {
  // c2 = 0.5, sign -1, conjugated.
  const T h1r = 0.5f * (s.Kr + s.Mr), h1i = 0.5f * (s.Ki - s.Mi);
  const T h2r = -0.5f * (s.Ki + s.Mi), h2i = 0.5f * (s.Kr - s.Mr);
  const T wi = -1.0f * sine;
  return {h1r + wr * h2r - wi * h2i, -1.0f * (h1i + wr * h2i + wi * h2r), h1r - wr * h2r + wi * h2i,
          -1.0f * (-h1i + wr * h2i + wi * h2r)};
}

template <typename T, typename W>
KORVEX_FFT_INLINE TPairOut<T> WeightedPair(const T& zkr, const T& zki, const T& zmr, const T& zmi, const T& wr,
                                           const T& sine, const W& wk, const W& wm) {
  return InversePair<T>(ForwardWeighted<T, W>(zkr, zki, zmr, zmi, wr, sine, wk, wm), wr, sine);
}

KORVEX_FFT_CLONES void WeightedSplitPairs(const float* __restrict zr, const float* __restrict zi,
                                          float* __restrict outR, float* __restrict outI,
                                          const float* __restrict cosines, const float* __restrict sines,
                                          const double* __restrict weights, std::int64_t count) {
  std::int64_t k = 1;
#if KORVEX_FFT_LANES
  // Bins k .. k + 7 (then k .. k + 3) and their mirrors count - k - 7 ..
  // count - k, the mirrors' lanes reversed.
  for (; k + 7 < count / 2; k += 8) {
    const std::int64_t m = count - k - 7;
    TWeightLanes<8> wk, wm;
    for (int j = 0; j < 8; ++j)
      wk.W[j] = weights[k + 1 + j], wm.W[j] = weights[m + 8 - j];
    const TComplexOf<TLanes8> zk = LoadComplex<TLanes8>(zr + k, zi + k);
    const TComplexOf<TLanes8> zm = LoadComplex<TLanes8>(zr + m, zi + m);
    const TComplexOf<TLanes8> twiddle = LoadComplex<TLanes8>(cosines + k, sines + k);
    const TPairOut<TLanes8> o = WeightedPair<TLanes8, TWeightLanes<8>>(
        zk.Re, zk.Im, __builtin_shufflevector(zm.Re, zm.Re, 7, 6, 5, 4, 3, 2, 1, 0),
        __builtin_shufflevector(zm.Im, zm.Im, 7, 6, 5, 4, 3, 2, 1, 0), twiddle.Re, twiddle.Im, wk, wm);
    Store(o.Kr, outR + k), Store(o.Ki, outI + k);
    Store(__builtin_shufflevector(o.Mr, o.Mr, 7, 6, 5, 4, 3, 2, 1, 0), outR + m);
    Store(__builtin_shufflevector(o.Mi, o.Mi, 7, 6, 5, 4, 3, 2, 1, 0), outI + m);
  }
  for (; k + 3 < count / 2; k += 4) {
    const std::int64_t m = count - k - 3;
    const TWeightLanes<4> wk{{weights[k + 1], weights[k + 2], weights[k + 3], weights[k + 4]}};
    const TWeightLanes<4> wm{{weights[m + 4], weights[m + 3], weights[m + 2], weights[m + 1]}};
    const TPairOut<TLanes> o = WeightedPair<TLanes, TWeightLanes<4>>(
        LoadLanes(zr + k), LoadLanes(zi + k), Reversed(LoadLanes(zr + m)), Reversed(LoadLanes(zi + m)),
        LoadLanes(cosines + k), LoadLanes(sines + k), wk, wm);
    StoreLanes(o.Kr, outR + k), StoreLanes(o.Ki, outI + k);
    StoreLanes(Reversed(o.Mr), outR + m), StoreLanes(Reversed(o.Mi), outI + m);
  }
#endif
  for (; k < count / 2; ++k) {
    const std::int64_t m = count - k;
    const TPairOut<float> o = WeightedPair<float, double>(zr[k], zi[k], zr[m], zi[m], cosines[k], sines[k],
                                                          weights[k + 1], weights[m + 1]);
    outR[k] = o.Kr, outI[k] = o.Ki;
    outR[m] = o.Mr, outI[m] = o.Mi;
  }
  // The middle is its own mirror: the second formulas of SplitPairs.
  if (count >= 2) {
    const std::int64_t m = count / 2;
    const TPairOut<float> f = ForwardWeighted<float, double>(zr[m], zi[m], zr[m], zi[m], cosines[m], sines[m],
                                                             weights[m + 1], weights[m + 1]);
    const TPairOut<float> o = InversePair<float>({f.Mr, f.Mi, f.Mr, f.Mi}, cosines[m], sines[m]);
    outR[m] = o.Mr, outI[m] = o.Mi;
  }
}

// Whether the core of the plan ends with a radix-2 pass.
bool EndsWithRadixTwo(const TFastPlan& plan) {
  return plan.Count > 1 && std::countr_zero(static_cast<std::uint32_t>(plan.Count)) % 2 == 1;
}

// RadixTwoPass of x (s = count / 2) and InterleaveConjugateScaled of its
// result in one pass.
KORVEX_FFT_CLONES void RadixTwoInterleaveConjugateScaled(const float* __restrict xr, const float* __restrict xi,
                                                         float* __restrict p, std::int64_t s, float scale) {
  for (std::int64_t q = 0; q < s; ++q) {
    const float sumR = xr[q] + xr[q + s], sumI = xi[q] + xi[q + s];
    const float diffR = xr[q] - xr[q + s], diffI = xi[q] - xi[q + s];
    p[2 * q] = sumR * scale;
    p[2 * q + 1] = (-1.0f * sumI) * scale;
    p[2 * (q + s)] = diffR * scale;
    p[2 * (q + s) + 1] = (-1.0f * diffI) * scale;
  }
}

// p[2j], p[2j + 1] := re[j], -im[j], each times scale.
KORVEX_FFT_CLONES void InterleaveConjugateScaled(const float* __restrict re, const float* __restrict im,
                                                 float* __restrict p, std::int64_t count, float scale) {
  for (std::int64_t j = 0; j < count; ++j) {
    p[2 * j] = re[j] * scale;
    p[2 * j + 1] = (-1.0f * im[j]) * scale;
  }
}

// p[0..n) as RealFFT's data[1..n].
void ForwardReal(TFastPlan& plan, float* p) {
  const TSplitArray a{plan.Ar.data(), plan.Ai.data()}, b{plan.Br.data(), plan.Bi.data()};
  const TSplitArray spectrum{plan.Sr.data(), plan.Si.data()};
  Deinterleave(p, a.Re, a.Im, plan.Count);
  const TSplitArray z = ComplexCore(plan, a, b);
  SplitPairs(z.Re, z.Im, spectrum.Re, spectrum.Im, plan.SplitRe.data(), plan.SplitIm.data(), plan.Count,
             {-0.5f, 1.0f, 1.0f});
  const float h1r = z.Re[0], h1i = z.Im[0];
  spectrum.Re[0] = h1r + h1i;
  spectrum.Im[0] = h1r - h1i;
  Interleave(spectrum.Re, spectrum.Im, p, plan.Count, 1.0f);
}

// The inverse transform is the conjugate of the forward one of the
// conjugate values.
void InverseReal(TFastPlan& plan, float* p) {
  const TSplitArray a{plan.Ar.data(), plan.Ai.data()}, b{plan.Br.data(), plan.Bi.data()};
  const TSplitArray spectrum{plan.Sr.data(), plan.Si.data()};
  Deinterleave(p, spectrum.Re, spectrum.Im, plan.Count);
  SplitPairs(spectrum.Re, spectrum.Im, a.Re, a.Im, plan.SplitRe.data(), plan.SplitIm.data(), plan.Count,
             {0.5f, -1.0f, -1.0f});
  const float h1r = spectrum.Re[0], h1i = spectrum.Im[0];
  a.Re[0] = 0.5f * (h1r + h1i);
  a.Im[0] = -(0.5f * (h1r - h1i));
  const TSplitArray x = ComplexCore(plan, a, b);
  Interleave(x.Re, x.Im, p, plan.Count, -1.0f);
}

} // namespace

bool FastRealFFT(std::span<float> data, std::int32_t n, std::int32_t direction) {
  if (n < 2 || !std::has_single_bit(static_cast<std::uint32_t>(n))) return false;
  if (static_cast<std::int64_t>(data.size()) < std::int64_t{n} + 1) return false;
  TFastPlan& plan = PlanFor(n);
  if (direction == 1)
    ForwardReal(plan, data.data() + 1);
  else
    InverseReal(plan, data.data() + 1);
  return true;
}

bool FastRealFFTFilter(std::span<const float> source, std::int64_t have, std::span<float> data, std::int32_t n,
                       std::span<const double> weights) {
  if (n < 2 || !std::has_single_bit(static_cast<std::uint32_t>(n))) return false;
  if (static_cast<std::int64_t>(data.size()) < std::int64_t{n} + 1) return false;
  if (static_cast<std::int64_t>(weights.size()) < std::int64_t{n} / 2 + 1) return false;
  TFastPlan& plan = PlanFor(n);
  const TSplitArray a{plan.Ar.data(), plan.Ai.data()}, b{plan.Br.data(), plan.Bi.data()};
  const TSplitArray s{plan.Sr.data(), plan.Si.data()};
  have = std::clamp<std::int64_t>(have, 0, std::min<std::int64_t>(n, static_cast<std::int64_t>(source.size()) - 1));
  DeinterleavePadded(source.data() + 1, have, a.Re, a.Im, plan.Count);
  const TSplitArray z = ComplexCore(plan, a, b);
  // z is a or b; the inverse starts in s, so that the core's arrays are
  // free for it.
  WeightedSplitPairs(z.Re, z.Im, s.Re, s.Im, plan.SplitRe.data(), plan.SplitIm.data(), weights.data(),
                     plan.Count);
  // Bin 0 and the Nyquist value are cleared before they are weighted.
  const TComplex s0 = Weighted(0.0f, 0.0f, weights.data(), 0);
  s.Re[0] = 0.5f * (s0.Re + s0.Im);
  s.Im[0] = -(0.5f * (s0.Re - s0.Im));
  const bool radixTwo = EndsWithRadixTwo(plan);
  const TSplitArray x = ComplexCore(plan, s, z.Re == a.Re ? b : a, radixTwo);
  const float scale = 2.0f / static_cast<float>(n);
  if (radixTwo)
    RadixTwoInterleaveConjugateScaled(x.Re, x.Im, data.data() + 1, plan.Count / 2, scale);
  else
    InterleaveConjugateScaled(x.Re, x.Im, data.data() + 1, plan.Count, scale);
  return true;
}

bool FastComplexFFT(std::span<float> data, std::int32_t n, std::int32_t isign) {
  if (n < 2 || !std::has_single_bit(static_cast<std::uint32_t>(n)) || (isign != 1 && isign != -1))
    return false;
  if (static_cast<std::int64_t>(data.size()) < 2 * std::int64_t{n} + 1) return false;
  // The plan of the real length 2n holds the core of n complex values.
  TFastPlan& plan = PlanFor(2 * n);
  const TSplitArray a{plan.Ar.data(), plan.Ai.data()}, b{plan.Br.data(), plan.Bi.data()};
  float* p = data.data() + 1;
  // The negative exponent is the conjugate of the positive one of the
  // conjugate values.
  Deinterleave(p, a.Re, a.Im, plan.Count);
  if (isign < 0)
    for (std::int32_t j = 0; j < n; ++j)
      a.Im[j] = -a.Im[j];
  const TSplitArray x = ComplexCore(plan, a, b);
  Interleave(x.Re, x.Im, p, plan.Count, isign < 0 ? -1.0f : 1.0f);
  return true;
}

// ------------------------------------------------ eight sequences at once

namespace {

#if KORVEX_FFT_LANES
// Eight sequences are two vectors of four lanes (an SSE or NEON register
// each), one sequence a lane; the lane arithmetic is the arithmetic of
// FastComplexFFT on each sequence alone.

// A radix-4 pass of ComplexCore over s interleaved sequences of `length`
// values, each value the eight lanes at 8 (q + s j).
KORVEX_FFT_CLONES void EightLaneRadixFourPass(const float* __restrict xr, const float* __restrict xi,
                                              float* __restrict yr, float* __restrict yi, std::int64_t length,
                                              std::int64_t s, const TRadixFourStage& stage) {
  const std::int64_t quarter = length / 4, step = 8 * s * quarter;
  for (std::int64_t p = 0; p < quarter; ++p) {
    const std::size_t t = static_cast<std::size_t>(p);
    const TLanes w[6] = {Broadcast(stage.W1r[t]), Broadcast(stage.W1i[t]), Broadcast(stage.W2r[t]),
                         Broadcast(stage.W2i[t]), Broadcast(stage.W3r[t]), Broadcast(stage.W3i[t])};
    for (std::int64_t q = 0; q < 8 * s; q += 4) {
      const std::int64_t at = 8 * s * p + q;
      const TFourPointOf<TLanes> f = FourPoint<TLanes>(
          {LoadLanes(xr + at), LoadLanes(xi + at)}, {LoadLanes(xr + at + step), LoadLanes(xi + at + step)},
          {LoadLanes(xr + at + 2 * step), LoadLanes(xi + at + 2 * step)},
          {LoadLanes(xr + at + 3 * step), LoadLanes(xi + at + 3 * step)}, w);
      const std::int64_t out = 32 * s * p + q, r = 8 * s;
      StoreLanes(f.Y0.Re, yr + out), StoreLanes(f.Y0.Im, yi + out);
      StoreLanes(f.Y1.Re, yr + out + r), StoreLanes(f.Y1.Im, yi + out + r);
      StoreLanes(f.Y2.Re, yr + out + 2 * r), StoreLanes(f.Y2.Im, yi + out + 2 * r);
      StoreLanes(f.Y3.Re, yr + out + 3 * r), StoreLanes(f.Y3.Im, yi + out + 3 * r);
    }
  }
}

KORVEX_FFT_CLONES void EightLaneRadixTwoPass(const float* __restrict xr, const float* __restrict xi,
                                             float* __restrict yr, float* __restrict yi, std::int64_t s) {
  for (std::int64_t q = 0; q < 8 * s; q += 4) {
    const TLanes ar = LoadLanes(xr + q), ai = LoadLanes(xi + q);
    const TLanes br = LoadLanes(xr + q + 8 * s), bi = LoadLanes(xi + q + 8 * s);
    StoreLanes(ar + br, yr + q), StoreLanes(ai + bi, yi + q);
    StoreLanes(ar - br, yr + q + 8 * s), StoreLanes(ai - bi, yi + q + 8 * s);
  }
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(KORVEX_FFT_PLAIN_ONLY)
#define KORVEX_FFT_EIGHT_AVX 1
// The passes above in one AVX register of eight lanes, for processors that
// have it (chosen at run time): the butterfly of FourPoint written out with
// its operations in the same order, no fused multiply-add, so each lane
// gives the bytes of the four-lane passes.
typedef float TAvxLanes __attribute__((vector_size(32)));

__attribute__((target("avx"))) void AvxEightLaneRadixFourPass(const float* __restrict xr,
                                                               const float* __restrict xi, float* __restrict yr,
                                                               float* __restrict yi, std::int64_t length,
                                                               std::int64_t s, const TRadixFourStage& stage) {
  const std::int64_t quarter = length / 4, step = 8 * s * quarter;
  for (std::int64_t p = 0; p < quarter; ++p) {
    const std::size_t t = static_cast<std::size_t>(p);
    const float w0 = stage.W1r[t], w1 = stage.W1i[t], w2 = stage.W2r[t], w3 = stage.W2i[t], w4 = stage.W3r[t],
                w5 = stage.W3i[t];
    const TAvxLanes W0 = {w0, w0, w0, w0, w0, w0, w0, w0}, W1 = {w1, w1, w1, w1, w1, w1, w1, w1},
                    W2 = {w2, w2, w2, w2, w2, w2, w2, w2}, W3 = {w3, w3, w3, w3, w3, w3, w3, w3},
                    W4 = {w4, w4, w4, w4, w4, w4, w4, w4}, W5 = {w5, w5, w5, w5, w5, w5, w5, w5};
    for (std::int64_t q = 0; q < s; ++q) {
      const std::int64_t at = 8 * (s * p + q);
      TAvxLanes ar, ai, br, bi, cr, ci, dr, di;
      std::memcpy(&ar, xr + at, 32), std::memcpy(&ai, xi + at, 32);
      std::memcpy(&br, xr + at + step, 32), std::memcpy(&bi, xi + at + step, 32);
      std::memcpy(&cr, xr + at + 2 * step, 32), std::memcpy(&ci, xi + at + 2 * step, 32);
      std::memcpy(&dr, xr + at + 3 * step, 32), std::memcpy(&di, xi + at + 3 * step, 32);
      const TAvxLanes apcR = ar + cr, apcI = ai + ci, amcR = ar - cr, amcI = ai - ci;
      const TAvxLanes bpdR = br + dr, bpdI = bi + di, bmdR = br - dr, bmdI = bi - di;
      const TAvxLanes y0r = apcR + bpdR, y0i = apcI + bpdI;
      const TAvxLanes z1r = amcR - bmdI, z1i = amcI + bmdR;
      const TAvxLanes z2r = apcR - bpdR, z2i = apcI - bpdI;
      const TAvxLanes z3r = amcR + bmdI, z3i = amcI - bmdR;
      const TAvxLanes y1r = W0 * z1r - W1 * z1i, y1i = W0 * z1i + W1 * z1r;
      const TAvxLanes y2r = W2 * z2r - W3 * z2i, y2i = W2 * z2i + W3 * z2r;
      const TAvxLanes y3r = W4 * z3r - W5 * z3i, y3i = W4 * z3i + W5 * z3r;
      const std::int64_t out = 8 * (4 * s * p + q), r = 8 * s;
      std::memcpy(yr + out, &y0r, 32), std::memcpy(yi + out, &y0i, 32);
      std::memcpy(yr + out + r, &y1r, 32), std::memcpy(yi + out + r, &y1i, 32);
      std::memcpy(yr + out + 2 * r, &y2r, 32), std::memcpy(yi + out + 2 * r, &y2i, 32);
      std::memcpy(yr + out + 3 * r, &y3r, 32), std::memcpy(yi + out + 3 * r, &y3i, 32);
    }
  }
}

bool HasAvx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has;
}
#else
#define KORVEX_FFT_EIGHT_AVX 0
#endif

KORVEX_FFT_CLONES void EightLaneNegate(float* __restrict v, std::int64_t count) {
  for (std::int64_t j = 0; j < count; ++j)
    v[j] = -v[j];
}

KORVEX_FFT_CLONES void EightLaneTimes(float* __restrict v, std::int64_t count, float factor) {
  for (std::int64_t j = 0; j < count; ++j)
    v[j] = factor * v[j];
}
#endif

} // namespace

bool FastComplexFFTEight(float* re, float* im, std::int32_t n, std::int32_t isign) {
  if (n < 2 || !std::has_single_bit(static_cast<std::uint32_t>(n)) || (isign != 1 && isign != -1))
    return false;
  const std::size_t values = 8 * static_cast<std::size_t>(n);
#if KORVEX_FFT_LANES
  const TFastPlan& plan = PlanFor(2 * n);
  thread_local std::vector<float> work;
  if (work.size() < 4 * values) work.resize(4 * values);
  // The steps of FastComplexFFT: the conjugate in, ComplexCore, the
  // imaginary parts times the sign out.
  if (isign < 0) EightLaneNegate(im, static_cast<std::int64_t>(values));
  // The passes go back and forth between two work arrays, the last one into
  // re, im (their values are needed by the first pass only), so that no
  // copy is left at the end; a single pass goes to a work array.
  const std::int32_t passes = static_cast<std::int32_t>(plan.Stages.size()) +
                              (std::int64_t{1} << (2 * plan.Stages.size()) < plan.Count ? 1 : 0);
  const TSplitArray given{re, im}, a{work.data(), work.data() + values},
      b{work.data() + 2 * values, work.data() + 3 * values};
  std::int32_t pass = 0;
  const auto target = [&] { return pass == passes - 1 && passes > 1 ? given : pass % 2 == 0 ? a : b; };
  TSplitArray x = given;
  std::int64_t s = 1;
#if KORVEX_FFT_EIGHT_AVX
  const bool avx = HasAvx();
#endif
  for (const TRadixFourStage& stage : plan.Stages) {
    const TSplitArray y = target();
#if KORVEX_FFT_EIGHT_AVX
    if (avx)
      AvxEightLaneRadixFourPass(x.Re, x.Im, y.Re, y.Im, stage.Length, s, stage);
    else
#endif
      EightLaneRadixFourPass(x.Re, x.Im, y.Re, y.Im, stage.Length, s, stage);
    x = y;
    ++pass;
    s *= 4;
  }
  if (s < plan.Count) {
    const TSplitArray y = target();
    EightLaneRadixTwoPass(x.Re, x.Im, y.Re, y.Im, s);
    x = y;
  }
  if (x.Re != re) {
    std::memcpy(re, x.Re, values * sizeof(float));
    std::memcpy(im, x.Im, values * sizeof(float));
  }
  EightLaneTimes(im, static_cast<std::int64_t>(values), isign < 0 ? -1.0f : 1.0f);
#else
  std::vector<float> one(2 * static_cast<std::size_t>(n) + 1);
  for (std::size_t l = 0; l < 8; ++l) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
      one[2 * j + 1] = re[8 * j + l];
      one[2 * j + 2] = im[8 * j + l];
    }
    FastComplexFFT(one, n, isign);
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
      re[8 * j + l] = one[2 * j + 1];
      im[8 * j + l] = one[2 * j + 2];
    }
  }
#endif
  return true;
}
