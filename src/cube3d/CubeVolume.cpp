#include "cube3d/CubeVolume.h"
#include "cube3d/CubeVectorState.h"

#include "datafile/ProfileRange.h"
#include "graphics/Palettes.h"
#include "model/HeaderGlobals.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

bool SameLetter(const std::string& text, char letter) {
  return text.size() == 1 && std::toupper(static_cast<unsigned char>(text[0])) == letter;
}

std::int32_t Factor(std::int32_t m, std::int32_t n) {
  return std::max<std::int32_t>(1,
                                static_cast<std::int32_t>(platform::Round(static_cast<long double>(m) / n)));
}

// The element of stretched index i (1..e) along a dimension of n elements
// stretched by f.
std::int32_t ElementOf(std::int64_t i, std::int32_t f, std::int32_t n) {
  std::int64_t a = i / f;
  if (f > 1) ++a;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a, 1, n));
}

std::uint32_t PaletteColor(std::int32_t index) {
  return static_cast<std::uint32_t>(PaletteRed(index)) |
         static_cast<std::uint32_t>(PaletteGreen(index)) << 8 |
         static_cast<std::uint32_t>(PaletteBlue(index)) << 16;
}

} // namespace

std::optional<TCubeGrid> CubeGridOf(const TCubeGridHeader& h, const TCubeVolumeState& v) {
  if (v.SizeY <= 0 || v.SizeX <= 0 || h.SamplesPerTrace == 0 || !v.InRam) return std::nullopt;
  TCubeGrid g;
  if (SameLetter(h.ProfileDirection, 'X') && SameLetter(h.ProfileConstantDirection, 'Y')) {
    g.N1 = v.SizeX, g.Increment1 = h.TraceIncrement, g.Origin1 = h.ProfileStart;
    g.N2 = v.SizeY, g.Increment2 = h.LineIncrement, g.Origin2 = h.ProfileCrossStart;
  } else {
    g.N1 = v.SizeY, g.Increment1 = h.LineIncrement, g.Origin1 = h.ProfileCrossStart;
    g.N2 = v.SizeX, g.Increment2 = h.TraceIncrement, g.Origin2 = h.ProfileStart;
  }
  g.N3 = std::max<std::int32_t>(1, h.SamplesPerTrace);
  g.Increment3 = h.TimeIncrement;
  g.Origin3 = h.StartTime;
  return g;
}

TCubeGridHeader CubeGridHeaderFromGlobals() {
  TCubeGridHeader h;
  h.ProfileDirection = Header.ProfileDirection;
  h.ProfileConstantDirection = Header.ProfileConstantDirection;
  h.TraceIncrement = Header.TraceIncrement;
  h.LineIncrement = Header.LineIncrement;
  h.ProfileStart = ProfileRange.ProfileStart;
  h.ProfileCrossStart = ProfileRange.ProfileCrossStart;
  h.SamplesPerTrace = Header.SamplesPerTrace;
  h.TimeIncrement = Header.TimeIncrement;
  h.StartTime = Header.StartTime;
  return h;
}

TCubeStretch StretchOf(const TCubeGrid& g) {
  const std::int32_t m = std::max({g.N1, g.N2, g.N3});
  TCubeStretch s;
  s.F1 = Factor(m, g.N1);
  s.F2 = Factor(m, g.N2);
  s.F3 = Factor(m, g.N3);
  s.E1 = static_cast<std::int64_t>(g.N1) * s.F1;
  s.E2 = static_cast<std::int64_t>(g.N2) * s.F2;
  s.E3 = static_cast<std::int64_t>(g.N3) * s.F3;
  return s;
}

TCubeScene StretchedScene(const TCubeStretch& s, double boxSize) {
  TCubeScene scene;
  scene.ScaleFactZ = boxSize / static_cast<double>(s.E1);
  scene.ScaleFactY = boxSize / static_cast<double>(s.E2);
  scene.ScaleFactX = boxSize / static_cast<double>(s.E3);
  scene.OriginZ = static_cast<double>(s.E1 / 2);
  scene.OriginY = static_cast<double>(s.E2 / 2);
  scene.OriginX = static_cast<double>(s.E3 / 2);
  return scene;
}

bool QualifiesForCloud(float v, const TPointCloudOptions& o) {
  if (!(std::fabs(v) > std::fabs(o.Threshold))) return false;
  switch (o.Polarity) {
  case TCubePolarity::Positive:
    return v > 0;
  case TCubePolarity::Negative:
    return v < 0;
  default:
    return true;
  }
}

std::int32_t CloudPaletteIndex(float v, float threshold, double factor) {
  const std::int64_t index = platform::Round((std::fabs(static_cast<double>(v)) - threshold) * factor) * 8;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 1, 128));
}

namespace {

// Count of the qualifying samples of one run of samples, and the largest
// signed magnitude among all of them (the largest qualifying one whenever any
// qualifies: the others lie at or below the threshold). In integers and
// without branches, so that the compiler can vectorise the loop: for whole
// samples |v| > threshold is |v| > floor(threshold).
template <TCubePolarity P>
void CountQualifying(const std::int16_t* samples, std::int64_t n, std::int32_t threshold, std::int64_t& count,
                     std::int32_t& largest) {
  std::int32_t c = 0, top = largest;
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int32_t v = samples[k];
    std::int32_t a = v;
    if constexpr (P == TCubePolarity::Negative) a = -v;
    if constexpr (P == TCubePolarity::Both) a = v < 0 ? -v : v;
    c += a > threshold;
    top = a > top ? a : top;
  }
  count += c;
  largest = top;
}

// The test of CountQualifying for one sample.
inline bool WholeSampleQualifies(std::int32_t v, TCubePolarity polarity, std::int32_t threshold) {
  switch (polarity) {
  case TCubePolarity::Positive:
    return v > threshold;
  case TCubePolarity::Negative:
    return -v > threshold;
  default:
    return (v < 0 ? -v : v) > threshold;
  }
}

} // namespace

TCubeScene PointCloud(const TCubeVolumeState& volume, const TCubeGrid& g, const TCubeStretch& s,
                      const TPointCloudOptions& o, double boxSize) {
  TCubeScene scene = StretchedScene(s, boxSize);
  ClearUpperVectorState();
  // Each pass visits the stretched grid in the same order, so that the
  // second pass meets the qualifying values in the order the first counted.
  // With the volume block at hand a trace is read through a table of its
  // stretched sample indexes (-1 beyond the volume); otherwise element by element.
  std::vector<std::int64_t> sampleOf;
  bool straight = false;
  if (volume.Samples) {
    sampleOf.resize(static_cast<std::size_t>(s.E3) + 1, -1);
    straight = s.E3 <= volume.N3;
    for (std::int64_t k = 1; k <= s.E3; ++k) {
      const std::int32_t c = ElementOf(k, s.F3, g.N3);
      if (c >= 1 && c <= volume.N3) sampleOf[static_cast<std::size_t>(k)] = c;
      straight = straight && c == k;
    }
  }
  // The array's trace of stretched trace (i, j), null beyond the volume.
  const auto traceOf = [&](std::int64_t i, std::int64_t j) -> const std::int16_t* {
    const std::int32_t a = ElementOf(i, s.F1, g.N1), b = ElementOf(j, s.F2, g.N2);
    const bool inside = a >= 1 && a <= volume.N1 && b >= 1 && b <= volume.N2;
    return inside ? volume.Samples + a * volume.Stride1 + b * volume.Stride2 : nullptr;
  };
  const auto visitTrace = [&](std::int64_t i, std::int64_t j, const auto& take) {
    if (volume.Samples) {
      const std::int16_t* trace = traceOf(i, j);
      for (std::int64_t k = 1; k <= s.E3; ++k) {
        const std::int64_t c = sampleOf[static_cast<std::size_t>(k)];
        const float v = trace && c >= 0 ? static_cast<float>(trace[c]) : 0.0f;
        if (QualifiesForCloud(v, o)) take(v, i, j, k);
      }
      return;
    }
    const std::int32_t a = ElementOf(i, s.F1, g.N1), b = ElementOf(j, s.F2, g.N2);
    for (std::int64_t k = 1; k <= s.E3; ++k) {
      const float v = volume.Value(a, b, ElementOf(k, s.F3, g.N3));
      if (QualifiesForCloud(v, o)) take(v, i, j, k);
    }
  };
  // First pass: how many qualify and the largest magnitude, and per trace
  // how many, so that the second pass reads only the traces that hold a
  // point it keeps.
  std::int64_t count = 0;
  float largest = 0;
  std::int32_t largestWhole = 0;
  std::vector<std::int64_t> perTrace(static_cast<std::size_t>(std::max<std::int64_t>(0, s.E1 * s.E2)), 0);
  const float magnitude = std::fabs(o.Threshold);
  // Above every 16-bit sample (or not a number): nothing qualifies.
  const std::int32_t threshold = magnitude < 40000 ? static_cast<std::int32_t>(std::floor(magnitude)) : 40000;
  for (std::int64_t i = 1; i <= s.E1; ++i)
    for (std::int64_t j = 1; j <= s.E2; ++j) {
      const std::int64_t before = count;
      const std::int16_t* trace = straight ? traceOf(i, j) : nullptr;
      if (trace) {
        // 0 beyond the volume never qualifies.
        switch (o.Polarity) {
        case TCubePolarity::Positive:
          CountQualifying<TCubePolarity::Positive>(trace + 1, s.E3, threshold, count, largestWhole);
          break;
        case TCubePolarity::Negative:
          CountQualifying<TCubePolarity::Negative>(trace + 1, s.E3, threshold, count, largestWhole);
          break;
        default:
          CountQualifying<TCubePolarity::Both>(trace + 1, s.E3, threshold, count, largestWhole);
        }
      } else if (!straight || !volume.Samples) {
        visitTrace(i, j, [&](float v, std::int64_t, std::int64_t, std::int64_t) {
          ++count;
          largest = std::max(largest, std::fabs(v));
        });
      }
      perTrace[static_cast<std::size_t>((i - 1) * s.E2 + (j - 1))] = count - before;
    }
  if (count == 0) return scene;
  largest = std::max(largest, static_cast<float>(largestWhole));
  const std::int64_t step = std::max<std::int64_t>(1, count / std::max<std::int32_t>(1, o.MaxPoints));
  scene.Marks.reserve(static_cast<std::size_t>(count / step));
  const double q = 16.0 / (static_cast<double>(largest) - o.Threshold);
  std::int64_t n = 0;
  for (std::int64_t i = 1; i <= s.E1; ++i)
    for (std::int64_t j = 1; j <= s.E2; ++j) {
      const std::int64_t here = perTrace[static_cast<std::size_t>((i - 1) * s.E2 + (j - 1))];
      // No multiple of step among the trace's points: nothing kept there.
      if ((n + here) / step == n / step) {
        n += here;
        continue;
      }
      const auto keep = [&](float v, std::int64_t ti, std::int64_t tj, std::int64_t k) {
        if (++n % step != 0) return;
        const std::uint32_t color =
            o.PaletteColors ? PaletteColor(CloudPaletteIndex(v, o.Threshold, q)) : kCubeBlue;
        scene.Marks.push_back(
            {static_cast<double>(k - 1), static_cast<double>(tj - 1), static_cast<double>(ti - 1), color});
      };
      // A trace of the block read straight: the whole-number test of the
      // first pass finds the same samples (a trace beyond the volume holds
      // none).
      if (straight) {
        if (const std::int16_t* trace = traceOf(i, j))
          for (std::int64_t k = 1; k <= s.E3; ++k)
            if (WholeSampleQualifies(trace[k], o.Polarity, threshold)) keep(static_cast<float>(trace[k]), i, j, k);
        continue;
      }
      visitTrace(i, j, keep);
    }
  scene.Count = static_cast<std::int64_t>(scene.Marks.size());
  return scene;
}

void MarkVolumePickIntoCube(TCubeScene& scene, const TotalLineGraphRecord& picks, std::int32_t count,
                            const TCubeGrid& g, const TCubeStretch& s, const TCubeVolumeState& volume,
                            std::int32_t maxPoints, bool codeColors) {
  const std::int32_t usable = UsablePickCount(picks, count);
  const std::int32_t step = std::max<std::int32_t>(1, usable / std::max<std::int32_t>(1, maxPoints));
  for (std::int32_t n = 1; n <= usable; ++n) {
    if (n % step != 0) continue;
    const TPickRecord& r = PickAt(picks, n);
    const double first =
        static_cast<double>(platform::Trunc((r.ShotX - g.Origin1) * s.F1 / g.Increment1) + s.F1);
    const double second =
        static_cast<double>(platform::Trunc((r.ShotY - g.Origin2) * s.F2 / g.Increment2) + s.F2);
    const double t = volume.FileFormat == 1 ? volume.ZStart - r.Time - g.Origin3 : r.Time - g.Origin3;
    const double vertical = static_cast<double>(platform::Trunc(t * s.F3 / g.Increment3) + s.F3);
    const std::uint32_t color = codeColors ? PickCodeColor(r.Code) : kCubeBlue;
    scene.Marks.push_back({vertical, second, first, color});
  }
  scene.Count = static_cast<std::int64_t>(scene.Marks.size());
}
