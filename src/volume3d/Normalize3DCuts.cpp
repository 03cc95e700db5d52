#include "volume3d/Normalize3DCuts.h"

#include "model/Settings.h"
#include "platform/Rounding.h"
#include "platform/SafeRewrite.h"
#include "volume3d/Volume3DOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

constexpr std::size_t kCurveBytes = static_cast<std::size_t>(kNormalizeCurveLength) * sizeof(float);

template <class T> void Put(std::string& bytes, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  bytes.append(raw, sizeof(T));
}

template <class T> T Take(const char* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

std::int32_t ClampCurveIndex(std::int64_t t) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, 0, kNormalizeCurveLength - 1));
}

std::int32_t RoundToInt32(double r) {
  return static_cast<std::int32_t>(std::nearbyint(std::clamp(r, -2147483648.0, 2147483647.0)));
}

// Running median with ndimage's window (offsets -(n div 2) .. n - n div 2 - 1,
// the element of rank n div 2) and the edge values repeated.
void RunningMedian(std::vector<float>& curve, std::int32_t first, std::int32_t last, std::int32_t n) {
  if (n <= 1 || last <= first) return;
  const std::vector<float> source(curve.begin() + first, curve.begin() + last + 1);
  const std::int32_t count = last - first + 1;
  std::vector<float> window(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < count; ++i) {
    for (std::int32_t j = 0; j < n; ++j) {
      const std::int32_t at = std::clamp(i + j - n / 2, 0, count - 1);
      window[static_cast<std::size_t>(j)] = source[static_cast<std::size_t>(at)];
    }
    std::nth_element(window.begin(), window.begin() + n / 2, window.end());
    curve[static_cast<std::size_t>(first + i)] = window[static_cast<std::size_t>(n / 2)];
  }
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
    const std::int32_t n = std::clamp(platform::Round32(steps) + 1, 1, 2048);
    RunningMedian(c, z1, z2, n);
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
  const auto scaleRun = [](std::int32_t* v, std::int32_t n, double f) {
    if (f == 1) return;
    for (std::int32_t i = 0; i < n; ++i) v[i] = RoundToInt32(v[i] * f);
  };
  if (axes == TNormalizeCutAxes::Slice) {
    for (std::int32_t h = 1; h <= width; ++h) {
      std::int32_t* row = &buffer.At(h, 1);
      for (std::int32_t v = 1; v <= height; ++v) {
        const std::int32_t l = Normalize3DBoxOf(h, v);
        if (l == 0) continue;
        const double f = t.NormalizeMode == 0 ? t.Regions[static_cast<std::size_t>(l)].Factor : curveFactor(l, cut);
        if (f != 1) row[v - 1] = RoundToInt32(row[v - 1] * f);
      }
    }
    return;
  }
  std::vector<double> factors;
  for (std::int32_t h = 1; h <= width; ++h) {
    const std::int32_t l = axes == TNormalizeCutAxes::XCut ? Normalize3DBoxOf(cut, h) : Normalize3DBoxOf(h, cut);
    if (l == 0) continue;
    std::int32_t* column = &buffer.At(h, 1);
    if (t.NormalizeMode == 0) {
      scaleRun(column, height, t.Regions[static_cast<std::size_t>(l)].Factor);
      continue;
    }
    factors.resize(static_cast<std::size_t>(height));
    for (std::int32_t v = 1; v <= height; ++v) factors[static_cast<std::size_t>(v - 1)] = curveFactor(l, v);
    for (std::int32_t v = 0; v < height; ++v)
      if (factors[static_cast<std::size_t>(v)] != 1) column[v] = RoundToInt32(column[v] * factors[static_cast<std::size_t>(v)]);
  }
}

bool WriteNormalize3DCutFile(const std::string& path) {
  const auto& t = NormalizeTable;
  std::string bytes;
  Put<std::int32_t>(bytes, t.NormalizeMode);
  for (const TNormalizeRegion& r : t.Regions) {
    for (std::int32_t v : {r.XFrom, r.XTo, r.YFrom, r.YTo, r.ZFrom, r.ZTo}) Put<std::int32_t>(bytes, v);
    Put<float>(bytes, r.Factor);
    Put<float>(bytes, r.SmoothLength);
    Put<std::int32_t>(bytes, r.Curve ? 1 : 0);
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
  t.NormalizeMode = Take<std::int32_t>(bytes.data());
  at = 4;
  for (TNormalizeRegion& r : t.Regions) {
    if (bytes.size() - at < static_cast<std::size_t>(kNormalizeRecordBytes)) break;
    const char* p = bytes.data() + at;
    r.XFrom = Take<std::int32_t>(p), r.XTo = Take<std::int32_t>(p + 4);
    r.YFrom = Take<std::int32_t>(p + 8), r.YTo = Take<std::int32_t>(p + 12);
    r.ZFrom = Take<std::int32_t>(p + 16), r.ZTo = Take<std::int32_t>(p + 20);
    r.Factor = Take<float>(p + 24);
    r.SmoothLength = Take<float>(p + 28);
    const bool curveFollows = Take<std::int32_t>(p + 32) != 0;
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
