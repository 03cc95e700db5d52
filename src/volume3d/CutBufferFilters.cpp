/*
 * Replaces each point of the integer cut image by a value picked from its neighbourhood, or scales
 * it by its local gradient or its own magnitude. FilterCutBuffer and SharpenCutBuffer both start
 * with MakeCopy, then take neighbours from the copy and write into the buffer, so points already
 * rewritten do not influence later ones. CutBufferGradient only reads that copy and therefore
 * needs a MakeCopy before it. All of them work on the shared CutBuffer, whose width and height
 * must be set beforehand.
 */
#include "volume3d/CutBufferFilters.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::vector<std::int32_t>& TCutBufferGlobals::Buffer() {
  // 2049 * 2049 elements let the indices 1..2048 be used directly; row 0 and column 0 stay unused.
  if (buffer_.empty()) buffer_.assign(static_cast<std::size_t>(kCutBufferSize + 1) * (kCutBufferSize + 1), 0);
  return buffer_;
}

// Copies only the current cut's rows and columns, so cells beyond them may still hold an earlier,
// larger cut. CopyAt does not allocate, so nothing may read the copy before the first call.
void TCutBufferGlobals::MakeCopy() {
  if (copy_.empty()) copy_.assign(static_cast<std::size_t>(kCutBufferSize + 1) * (kCutBufferSize + 1), 0);
  const std::vector<std::int32_t>& b = Buffer();
  for (std::int32_t i = 1; i <= CutWidthPoints; ++i)
    std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(Index(i, 1)), CutHeightPoints,
                copy_.begin() + static_cast<std::ptrdiff_t>(Index(i, 1)));
}

namespace {

bool Inside(std::int32_t row, std::int32_t column) {
  return row >= 1 && row <= CutBuffer.CutWidthPoints && column >= 1 && column <= CutBuffer.CutHeightPoints;
}

// The line rule of "3*3 disk/li.": a point takes a neighbour only where the
// neighbour and its mirror through the point are both larger (dilation) or
// both smaller (erosion) in magnitude.
std::int32_t LineRule(std::int32_t i, std::int32_t j, bool dilation) {
  const std::int32_t c = CutBuffer.CopyAt(i, j);
  std::int32_t e = c;
  static constexpr std::int32_t kCross[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
  // Each opposite pair comes up twice, once from either end, so either member can win. With 3
  // between 5 above and -8 below, dilation first takes 5, then -8. At the border a pair with one
  // end outside is skipped.
  for (const auto& d : kCross) {
    const std::int32_t ni = i + d[0], nj = j + d[1], oi = i - d[0], oj = j - d[1];
    if (!Inside(ni, nj) || !Inside(oi, oj)) continue;
    const std::int32_t n = CutBuffer.CopyAt(ni, nj), o = CutBuffer.CopyAt(oi, oj);
    if (dilation) {
      if (std::abs(c) < std::abs(n) && std::abs(c) < std::abs(o) && std::abs(e) < std::abs(n)) e = n;
    } else if (std::abs(n) < std::abs(c) && std::abs(o) < std::abs(c) && std::abs(n) < std::abs(e)) {
      e = n;
    }
  }
  return e;
}

} // namespace

void FilterCutBuffer(std::int32_t kind, std::int32_t size) {
  // r is the half width of the window and d the largest |di| + |dj| allowed in it: 1/1 gives 5
  // points, 1/2 the full 9, and 2/2 a diamond of 13.
  std::int32_t r = 0, d = 0;
  switch (size) {
  case 0:
  case 1:
    r = 1, d = 1;
    break;
  case 2:
    r = 1, d = 2;
    break;
  case 3:
    r = 2, d = 2;
    break;
  default:
    return;
  }
  CutBuffer.MakeCopy();
  std::int32_t values[25];
  for (std::int32_t i = 1; i <= CutBuffer.CutWidthPoints; ++i)
    for (std::int32_t j = 1; j <= CutBuffer.CutHeightPoints; ++j) {
      if (size == 0 && kind != cfMedian) {
        CutBuffer.At(i, j) = LineRule(i, j, kind == cfDilation);
        continue;
      }
      std::int32_t count = 0;
      for (std::int32_t di = -r; di <= r; ++di)
        for (std::int32_t dj = -r; dj <= r; ++dj)
          if (std::abs(di) + std::abs(dj) <= d && Inside(i + di, j + dj))
            values[count++] = CutBuffer.CopyAt(i + di, j + dj);
      // The point itself always passes the test above, so values[0] exists. Among equal magnitudes
      // the first in scan order stays, because the comparison below is strict.
      std::int32_t result = values[0];
      if (kind == cfMedian) {
        std::sort(values, values + count);
        // The median goes by signed value, not magnitude. At a border the count can be even, and
        // then the upper middle is taken: 1, 4, 6, 9 gives 6.
        result = values[count / 2];
      } else {
        for (std::int32_t n = 1; n < count; ++n) {
          const bool better = kind == cfDilation ? std::abs(values[n]) > std::abs(result)
                                                 : std::abs(values[n]) < std::abs(result);
          if (better) result = values[n];
        }
      }
      CutBuffer.At(i, j) = result;
    }
}

// The column comes before the row here, the reverse of At and CopyAt. A point 10 with neighbours
// 12, 6, 10 and 11 has differences 2, 4, 0 and 1: mode 0 gives 1.75, mode 1 gives 4.
void CutBufferGradient(std::int32_t column, std::int32_t row, float& result, std::int32_t mode) {
  result = 0;
  if (mode != 0 && mode != 1) return;
  const std::int32_t c = CutBuffer.CopyAt(row, column);
  static constexpr std::int32_t kCross[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  double sum = 0, largest = 0;
  std::int32_t count = 0;
  for (const auto& d : kCross) {
    if (!Inside(row + d[0], column + d[1])) continue;
    const double diff = std::fabs(static_cast<double>(CutBuffer.CopyAt(row + d[0], column + d[1])) - c);
    sum += diff;
    largest = std::max(largest, diff);
    ++count;
  }
  if (count == 0) return;
  result = static_cast<float>(mode == 0 ? sum / count : largest);
}

void SharpenCutBuffer(std::int32_t mode) {
  CutBuffer.MakeCopy();
  const std::int32_t w = CutBuffer.CutWidthPoints, h = CutBuffer.CutHeightPoints;
  if (w < 1 || h < 1) return;
  const bool squaring = mode == 10 || mode == 11;
  const std::int32_t gradientMode = squaring ? 0 : mode;
  double gmax = 0, gsum = 0, s0 = 0, vmax = 0;
  // The gradients are kept because their mean, needed to scale every point, is known only after
  // the whole pass.
  std::vector<float> gradient(static_cast<std::size_t>(w) * h);
  for (std::int32_t i = 1; i <= w; ++i)
    for (std::int32_t j = 1; j <= h; ++j) {
      float g = 0;
      if (!squaring) CutBufferGradient(j, i, g, gradientMode);
      gradient[static_cast<std::size_t>(i - 1) * h + (j - 1)] = g;
      gmax = std::max(gmax, static_cast<double>(g));
      gsum += g;
      const double a = std::abs(CutBuffer.CopyAt(i, j));
      s0 += a;
      vmax = std::max(vmax, a);
    }
  const double points = static_cast<double>(w) * h;
  if (squaring) {
    const double mean = s0 / points;
    const double divisor = mode == 10 ? vmax : mean;
    const double factor = divisor > 0 ? 1.0 / divisor : 1.0;
    for (std::int32_t i = 1; i <= w; ++i)
      for (std::int32_t j = 1; j <= h; ++j) {
        const double v = CutBuffer.CopyAt(i, j);
        // With a largest magnitude of 200, mode 10 turns -100 into -50 and leaves 200 as it is;
        // with a mean of 50, mode 11 turns 200 into 800.
        double r = (v < 0 ? -1.0 : 1.0) * v * v * factor;
        if (std::fabs(r) > 32000) r = r < 0 ? -32000.0 : 32000.0;
        CutBuffer.At(i, j) = static_cast<std::int32_t>(platform::Round(r));
      }
    return;
  }
  if (mode != 0 && mode != 1) return;
  const double gmean = gsum / points;
  const double ratio = gmean > 0 ? gmax / gmean : 2.0;
  // For a positive mean, k comes down to 1 / gmean, as gmax cancels out. With a mean gradient of
  // 4, a point of gradient 8 is doubled and one of gradient 2 is halved.
  const double k = gmax > 0 ? ratio / gmax : 0.0;
  double s1 = 0;
  for (std::int32_t i = 1; i <= w; ++i)
    for (std::int32_t j = 1; j <= h; ++j) {
      const double g = gradient[static_cast<std::size_t>(i - 1) * h + (j - 1)];
      const std::int32_t v = platform::Round32(CutBuffer.CopyAt(i, j) * g * k);
      CutBuffer.At(i, j) = v;
      s1 += std::abs(static_cast<double>(v));
    }
  // When every product has rounded to 0, the scale below would divide by 0.
  if (s1 <= 0) return;
  // Brings the sum of magnitudes back to its value before sharpening, apart from rounding: 1000
  // before and 1250 after gives 0.8.
  const double scale = s0 / s1;
  for (std::int32_t i = 1; i <= w; ++i)
    for (std::int32_t j = 1; j <= h; ++j) CutBuffer.At(i, j) = platform::Round32(CutBuffer.At(i, j) * scale);
}
