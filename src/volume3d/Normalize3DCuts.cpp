#include "volume3d/Normalize3DCuts.h"

#include "cube3d/CubeVectorState.h"
#include "model/Settings.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "signal/RunningFilters.h"
#include "volume3d/PackedBytes.h"
#include "volume3d/Volume3DOperations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t kCurveBytes = static_cast<std::size_t>(kNormalizeCurveLength) * sizeof(float);


std::int32_t ClampCurveIndex(std::int64_t t) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, 0, kNormalizeCurveLength - 1));
}

// Rounds to the nearest integer, halves to even, within the int32 range:
// adding 1.5 · 2^52 leaves the rounded value in the low bits of the
// double (the processor's rounding is to nearest-even), a pass the
// compiler vectorises where nearbyint is a library call.
inline std::int32_t RoundToInt32(double r) {
  r = std::clamp(r, -2147483648.0, 2147483647.0);
  const double shifted = r + 6755399441055744.0;
  std::int64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

// column[0..n) times factor[v] (or the one factor when step is 0), rounded
// as RoundToInt32 does. Where the processor has AVX2, four samples a
// vector with the very same operations (exact int to double, one product
// rounded once, as there is no fused multiply-add, the clamp, the added
// 1.5 · 2^52 and its low 32 bits), so that every result, a NaN's included,
// is the scalar one bit for bit.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVEX_SCALE_COLUMN_AVX2 1
[[gnu::target("avx2")]] std::int32_t ScaleColumnAvx2(std::int32_t* column, const double* factor, std::size_t step,
                                                      std::int32_t n) {
  const __m256d lowest = _mm256_set1_pd(-2147483648.0), highest = _mm256_set1_pd(2147483647.0);
  const __m256d shift = _mm256_set1_pd(6755399441055744.0);
  // The low 32 bits of each 64-bit result into the first four lanes.
  const __m256i lows = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  std::int32_t v = 0;
  for (; v + 4 <= n; v += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + v));
    __m256d r = _mm256_mul_pd(_mm256_cvtepi32_pd(four), step ? _mm256_loadu_pd(factor + v) : _mm256_set1_pd(*factor));
    // As std::clamp: a NaN passes both.
    r = _mm256_min_pd(highest, _mm256_max_pd(lowest, r));
    const __m256i bits = _mm256_permutevar8x32_epi32(_mm256_castpd_si256(_mm256_add_pd(r, shift)), lows);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(column + v), _mm256_castsi256_si128(bits));
  }
  // The SSE code after it would otherwise carry the upper halves along.
  _mm256_zeroupper();
  return v;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

void ScaleColumn(std::int32_t* column, const double* factor, std::size_t step, std::int32_t n) {
  std::int32_t v = 0;
#if defined(KORVEX_SCALE_COLUMN_AVX2)
  if (HasAvx2()) v = ScaleColumnAvx2(column, factor, step, n);
#endif
  for (; v < n; ++v) column[v] = RoundToInt32(column[v] * factor[step * static_cast<std::size_t>(v)]);
}

// Running median with ndimage's window (offsets -(n div 2) .. n - n div 2 - 1,
// the element of rank n div 2) and the edge values repeated.
// The threshold median filter with threshold 0 (every value filtered) over
// curve[first..last], the window from -(length div 2) to +(length div 2)
// values; the window repeats the first value before the curve and the last
// one after it.
void MedianSmoothCurve(std::vector<float>& curve, std::int32_t first, std::int32_t last, std::int32_t length) {
  const std::int32_t half = length / 2;
  if (half < 1 || last <= first) return;
  std::int32_t count = last - first + 1;
  std::vector<float> in(static_cast<std::size_t>(count) + 1, 0.0f), out(in.size(), 0.0f);
  std::copy(curve.begin() + first, curve.begin() + last + 1, in.begin() + 1);
  ThresholdMedianFilterTrace(in, out, count, 0.0f, half, -half);
  std::copy(out.begin() + 1, out.end(), curve.begin() + first);
}

} // namespace

std::string Normalize3DCutFilePath() { return Settings.ProjectDirectory + "/" + kNormalize3DCutFileName; }

bool Normalize3DCurvesExist() { return NormalizeTable.Regions[0].Curve != nullptr; }

bool EnsureNormalize3DCurves() {
  bool made = false;
  for (TNormalizeRegion& r : NormalizeTable.Regions) {
    if (r.Curve) continue;
    r.Curve = std::make_shared<std::vector<float>>(kNormalizeCurveLength, 0.0f);
    made = true;
  }
  return made;
}

void ResetNormalize3DTable(std::int32_t countZ) {
  for (TNormalizeRegion& r : NormalizeTable.Regions) {
    r.XFrom = r.XTo = r.YFrom = r.YTo = 0;
    r.ZFrom = 1;
    r.ZTo = countZ;
    r.Factor = 1.0f;
    if (r.Curve) std::fill_n(r.Curve->begin(), ClampCurveIndex(countZ) + 1, 0.0f);
  }
}

double ComputeMeanAmplitudeCurve3D(const T3DSmallIntArray& volume, std::int32_t x1, std::int32_t x2, std::int32_t y1,
                                   std::int32_t y2, std::int32_t z1, std::int32_t z2, std::int32_t mode,
                                   float smoothRange, float timeIncrement, std::vector<float>* curve) {
  if (curve) std::fill(curve->begin(), curve->end(), 0.0f);
  if (volume.Empty()) return 0;
  const std::int32_t ns = std::min(volume.Ns(), kNormalizeCurveLength - 1);
  x1 = std::max(x1, 1), x2 = std::min(x2, volume.N1());
  y1 = std::max(y1, 1), y2 = std::min(y2, volume.N2());
  if (mode == 1) z1 = 1, z2 = ns;
  z1 = std::max(z1, 1), z2 = std::min(z2, ns);
  if (x1 > x2 || y1 > y2 || z1 > z2) return 0;
  std::vector<double> sums(static_cast<std::size_t>(z2 + 1), 0.0);
  for (std::int32_t x = x1; x <= x2; ++x)
    for (std::int32_t y = y1; y <= y2; ++y) {
      const std::int16_t* t = volume[x][y];
      for (std::int32_t k = z1; k <= z2; ++k) sums[static_cast<std::size_t>(k)] += std::abs(static_cast<std::int32_t>(t[k]));
    }
  const double traces = static_cast<double>(x2 - x1 + 1) * (y2 - y1 + 1);
  double mean = 0;
  std::vector<float> local;
  std::vector<float>& c = curve ? *curve : local;
  if (c.size() < static_cast<std::size_t>(z2 + 1)) c.resize(static_cast<std::size_t>(z2 + 1), 0.0f);
  for (std::int32_t k = z1; k <= z2; ++k) {
    c[static_cast<std::size_t>(k)] = static_cast<float>(sums[static_cast<std::size_t>(k)] / traces);
    mean += c[static_cast<std::size_t>(k)];
  }
  mean /= (z2 - z1 + 1);
  if (mode == 1 && curve) {
    const double steps = timeIncrement != 0 ? smoothRange / timeIncrement : 0;
    const std::int32_t n = std::clamp(platform::Round32Plus(steps, 1), 1, 2048);
    MedianSmoothCurve(c, z1, z2, n);
  }
  return mean;
}

void GenerateNormalize3DBox(std::int32_t n, const T3DSmallIntArray& volume, float timeIncrement) {
  if (n < 1 || n > kNormalizeBoxes || volume.Empty()) return;
  auto& t = NormalizeTable;
  TNormalizeRegion& box = t.Regions[static_cast<std::size_t>(n)];
  TNormalizeRegion& reference = t.Regions[0];
  const double mean0 = ComputeMeanAmplitudeCurve3D(volume, 1, volume.N1(), 1, volume.N2(), box.ZFrom, box.ZTo,
                                                   t.NormalizeMode, box.SmoothLength, timeIncrement,
                                                   reference.Curve.get());
  const double meanN = ComputeMeanAmplitudeCurve3D(volume, box.XFrom, box.XTo, box.YFrom, box.YTo, box.ZFrom,
                                                   box.ZTo, t.NormalizeMode, box.SmoothLength, timeIncrement,
                                                   box.Curve.get());
  if (meanN > 0) box.Factor = static_cast<float>(mean0 / meanN);
}

std::int32_t Normalize3DBoxOf(std::int32_t x, std::int32_t y) {
  for (std::int32_t l = 1; l <= kNormalizeBoxes; ++l) {
    const TNormalizeRegion& r = NormalizeTable.Regions[static_cast<std::size_t>(l)];
    if (r.XFrom <= x && x <= r.XTo && r.YFrom <= y && y <= r.YTo) return l;
  }
  return 0;
}

void ApplyNormalize3DToCut(TCutBufferGlobals& buffer, TNormalizeCutAxes axes, std::int32_t cut, std::int32_t width,
                           std::int32_t height) {
  if (width <= 0 || height <= 0) return;
  ClearUpperVectorState();
  const auto& t = NormalizeTable;
  const std::vector<float>* reference = t.Regions[0].Curve.get();
  // The factor of sample t in box l (curve mode); 1 without a usable curve.
  const auto curveFactor = [&](std::int32_t l, std::int32_t sample) -> double {
    const std::vector<float>* c = t.Regions[static_cast<std::size_t>(l)].Curve.get();
    if (!c || !reference || sample < 0 || sample >= kNormalizeCurveLength) return 1;
    const auto i = static_cast<std::size_t>(sample);
    if (i >= c->size() || i >= reference->size() || (*c)[i] <= 0) return 1;
    return static_cast<double>((*reference)[i]) / (*c)[i];
  };
  // One factor per box for a slice (one sample) or in the constant mode.
  std::array<double, kNormalizeBoxes + 1> boxFactor{};
  const bool perSample = t.NormalizeMode != 0 && axes != TNormalizeCutAxes::Slice;
  for (std::int32_t l = 1; l <= kNormalizeBoxes; ++l)
    boxFactor[static_cast<std::size_t>(l)] =
        t.NormalizeMode == 0 ? t.Regions[static_cast<std::size_t>(l)].Factor : (perSample ? 1 : curveFactor(l, cut));
  if (axes == TNormalizeCutAxes::Slice) {
    for (std::int32_t h = 1; h <= width; ++h) {
      std::int32_t* row = &buffer.At(h, 1);
      for (std::int32_t v = 1; v <= height; ++v) {
        const std::int32_t l = Normalize3DBoxOf(h, v);
        if (l == 0) continue;
        const double f = boxFactor[static_cast<std::size_t>(l)];
        if (f != 1) row[v - 1] = RoundToInt32(row[v - 1] * f);
      }
    }
    return;
  }
  // The curve factors of a box down the cut, made when a column first needs them.
  std::array<std::vector<double>, kNormalizeBoxes + 1> sampleFactors;
  for (std::int32_t h = 1; h <= width; ++h) {
    const std::int32_t l = axes == TNormalizeCutAxes::XCut ? Normalize3DBoxOf(cut, h) : Normalize3DBoxOf(h, cut);
    if (l == 0) continue;
    std::int32_t* column = &buffer.At(h, 1);
    if (!perSample) {
      const double f = boxFactor[static_cast<std::size_t>(l)];
      if (f == 1) continue;
      ScaleColumn(column, &f, 0, height);
      continue;
    }
    std::vector<double>& f = sampleFactors[static_cast<std::size_t>(l)];
    if (f.empty()) {
      f.resize(static_cast<std::size_t>(height));
      for (std::int32_t v = 1; v <= height; ++v) f[static_cast<std::size_t>(v - 1)] = curveFactor(l, v);
    }
    ScaleColumn(column, f.data(), 1, height);
  }
}

bool WriteNormalize3DCutFile(const std::string& path) {
  const auto& t = NormalizeTable;
  std::string bytes;
  AppendPacked<std::int32_t>(bytes, t.NormalizeMode);
  for (const TNormalizeRegion& r : t.Regions) {
    for (std::int32_t v : {r.XFrom, r.XTo, r.YFrom, r.YTo, r.ZFrom, r.ZTo}) AppendPacked<std::int32_t>(bytes, v);
    AppendPacked<float>(bytes, r.Factor);
    AppendPacked<float>(bytes, r.SmoothLength);
    AppendPacked<std::int32_t>(bytes, r.Curve ? 1 : 0);
    if (!r.Curve) continue;
    std::vector<float> curve(*r.Curve);
    curve.resize(kNormalizeCurveLength, 0.0f);
    bytes.append(reinterpret_cast<const char*>(curve.data()), kCurveBytes);
  }
  return platform::WriteFileSafely(path, bytes);
}

bool ReadNormalize3DCutFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto& t = NormalizeTable;
  std::size_t at = 0;
  if (bytes.size() < 4) return true;
  t.NormalizeMode = TakePacked<std::int32_t>(bytes.data());
  at = 4;
  for (TNormalizeRegion& r : t.Regions) {
    if (bytes.size() - at < static_cast<std::size_t>(kNormalizeRecordBytes)) break;
    const char* p = bytes.data() + at;
    r.XFrom = TakePacked<std::int32_t>(p), r.XTo = TakePacked<std::int32_t>(p + 4);
    r.YFrom = TakePacked<std::int32_t>(p + 8), r.YTo = TakePacked<std::int32_t>(p + 12);
    r.ZFrom = TakePacked<std::int32_t>(p + 16), r.ZTo = TakePacked<std::int32_t>(p + 20);
    r.Factor = TakePacked<float>(p + 24);
    r.SmoothLength = TakePacked<float>(p + 28);
    const bool curveFollows = TakePacked<std::int32_t>(p + 32) != 0;
    at += kNormalizeRecordBytes;
    if (!curveFollows) continue;
    const std::size_t have = std::min(kCurveBytes, bytes.size() - at);
    if (r.Curve) {
      r.Curve->resize(kNormalizeCurveLength, 0.0f);
      std::memcpy(r.Curve->data(), bytes.data() + at, have - have % sizeof(float));
    }
    at += have;
  }
  return true;
}
