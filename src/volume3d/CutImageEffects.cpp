#include "volume3d/CutImageEffects.h"

#include "graphics/Canvas.h"

#include <QImage>

#include <algorithm>
#include <array>

namespace {

std::int32_t Reflect(std::int32_t i, std::int32_t n) {
  // d c b a | a b c d | d c b a, repeated for windows wider than the image.
  const std::int32_t period = 2 * n;
  i %= period;
  if (i < 0) i += period;
  return i < n ? i : period - 1 - i;
}

TChannel Channel(const QImage& image, const TRect& r, int shift) {
  TChannel c;
  c.Width = r.Right - r.Left, c.Height = r.Bottom - r.Top;
  c.Values.resize(static_cast<std::size_t>(c.Width) * c.Height);
  for (int y = 0; y < c.Height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(r.Top + y));
    for (int x = 0; x < c.Width; ++x)
      c.Values[static_cast<std::size_t>(y) * c.Width + x] = static_cast<std::uint8_t>(line[r.Left + x] >> shift);
  }
  return c;
}

} // namespace

TChannel RankFilter(const TChannel& in, std::int32_t size, TRankKind kind) {
  size = std::max(1, size);
  TChannel out = in;
  const std::int32_t lo = -(size / 2), hi = size - 1 - size / 2;
  std::vector<std::uint8_t> window;
  window.reserve(static_cast<std::size_t>(size) * size);
  for (std::int32_t y = 0; y < in.Height; ++y)
    for (std::int32_t x = 0; x < in.Width; ++x) {
      window.clear();
      for (std::int32_t dy = lo; dy <= hi; ++dy) {
        const std::int32_t yy = Reflect(y + dy, in.Height);
        for (std::int32_t dx = lo; dx <= hi; ++dx)
          window.push_back(in.Values[static_cast<std::size_t>(yy) * in.Width + Reflect(x + dx, in.Width)]);
      }
      std::uint8_t v = 0;
      if (kind == TRankKind::Minimum)
        v = *std::min_element(window.begin(), window.end());
      else if (kind == TRankKind::Maximum)
        v = *std::max_element(window.begin(), window.end());
      else {
        auto mid = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
        std::nth_element(window.begin(), mid, window.end());
        v = *mid;
      }
      out.Values[static_cast<std::size_t>(y) * in.Width + x] = v;
    }
  return out;
}

void ApplyImageFilterToCutImage(const TRect& rect, TImage& image, const TImageEffects& e, bool effectsOn) {
  const std::int32_t w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  if (!effectsOn || w <= 5 || h <= 5 || w >= 100000 || h >= 100000) return;
  QImage& picture = image.Canvas().Picture();
  if (rect.Left < 0 || rect.Top < 0 || rect.Right > picture.width() || rect.Bottom > picture.height()) return;
  if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
    picture = picture.convertToFormat(QImage::Format_RGB32);
  const std::int32_t n = e.ErosionDilationWindow;
  const std::array<int, 3> shifts{16, 8, 0};
  std::array<TChannel, 3> channels;
  for (std::size_t i = 0; i < 3; ++i) {
    TChannel c = Channel(picture, rect, shifts[i]);
    if (e.Erosion) c = RankFilter(c, n, TRankKind::Minimum);
    if (e.Dilation) c = RankFilter(c, n, TRankKind::Maximum);
    if (e.Erosion_Dilation) c = RankFilter(RankFilter(c, n, TRankKind::Minimum), n, TRankKind::Maximum);
    if (e.Dilation_Erosion) c = RankFilter(RankFilter(c, n, TRankKind::Maximum), n, TRankKind::Minimum);
    if (e.Median) c = RankFilter(c, 5, TRankKind::Median);
    channels[i] = std::move(c);
  }
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(rect.Top + y));
    for (int x = 0; x < w; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      line[rect.Left + x] = qRgb(channels[0].Values[at], channels[1].Values[at], channels[2].Values[at]);
    }
  }
  image.Repaint();
}
