/*
 * Changes the pixels of one rectangle of a cut picture in place. ApplyImageFilterToCutImage splits
 * the rectangle into red, green and blue channels, runs the chosen filters and packs the result
 * back into the QImage. Bump mapping comes first because it needs the three channels together; the
 * later filters take one channel and return a new one, so neighbours are read unfiltered.
 * Coordinates beyond the border go through Reflect, and computed values return to 0..255 through
 * ToByte.
 */
#include "volume3d/CutImageEffects.h"

#include "graphics/Canvas.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Folds an index into 0..n-1 without looping. With n = 4 the period is 8: -1 becomes 7 and then 0,
// 4 becomes 3, 9 becomes 1. n must be at least 1, since the remainder is taken by 2 * n.
std::int32_t Reflect(std::int32_t i, std::int32_t n) {
  // d c b a | a b c d | d c b a, repeated for windows wider than the image.
  const std::int32_t period = 2 * n;
  i %= period;
  if (i < 0) i += period;
  return i < n ? i : period - 1 - i;
}

// Takes one colour byte per pixel: shift 16 is red, 8 green, 0 blue. The lines are read as 32-bit
// QRgb, so the image must have such a format and contain r, whose Right and Bottom are exclusive
// here.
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

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2, 177.5 gives 178.
std::uint8_t ToByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

double At(const TChannel& c, std::int32_t x, std::int32_t y) {
  return c.Values[static_cast<std::size_t>(Reflect(y, c.Height)) * c.Width + Reflect(x, c.Width)];
}

} // namespace

TChannel EmbossFilter(const TChannel& in) {
  // The weights add up to 1, so a flat area keeps its value. A left column of 10 beside 20 in the
  // middle and on the right gives 3 * (20 - 10) + 20 = 50.
  static constexpr int kWeights[3][3] = {{-1, 0, 1}, {-1, 1, 1}, {-1, 0, 1}};
  TChannel out = in;
  for (std::int32_t y = 0; y < in.Height; ++y)
    for (std::int32_t x = 0; x < in.Width; ++x) {
      double sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += kWeights[dy + 1][dx + 1] * At(in, x + dx, y + dy);
      out.Values[static_cast<std::size_t>(y) * in.Width + x] = ToByte(sum);
    }
  return out;
}

TChannel GaussianBlur(const TChannel& in, std::int32_t radius) {
  // A radius of 0 would make sigma 0 and divide by it; an empty channel has nothing to reflect.
  if (radius < 1 || in.Width < 1 || in.Height < 1) return in;
  const double sigma = radius / 2.0;
  std::vector<double> w(static_cast<std::size_t>(2 * radius + 1));
  double total = 0;
  for (std::int32_t k = -radius; k <= radius; ++k)
    total += w[static_cast<std::size_t>(k + radius)] = std::exp(-0.5 * k * k / (sigma * sigma));
  // For radius 1 the raw weights 0.135, 1, 0.135 become about 0.107, 0.787, 0.107; their sum of 1
  // keeps the brightness.
  for (double& v : w) v /= total;
  // Separable: along the rows into doubles, then down the columns.
  std::vector<double> rows(in.Values.size());
  for (std::int32_t y = 0; y < in.Height; ++y)
    for (std::int32_t x = 0; x < in.Width; ++x) {
      double sum = 0;
      for (std::int32_t k = -radius; k <= radius; ++k) sum += w[static_cast<std::size_t>(k + radius)] * At(in, x + k, y);
      rows[static_cast<std::size_t>(y) * in.Width + x] = sum;
    }
  TChannel out = in;
  for (std::int32_t y = 0; y < in.Height; ++y)
    for (std::int32_t x = 0; x < in.Width; ++x) {
      double sum = 0;
      for (std::int32_t k = -radius; k <= radius; ++k)
        sum += w[static_cast<std::size_t>(k + radius)] *
               rows[static_cast<std::size_t>(Reflect(y + k, in.Height)) * in.Width + x];
      out.Values[static_cast<std::size_t>(y) * in.Width + x] = ToByte(sum);
    }
  return out;
}

TChannel WallisFilter(const TChannel& in, std::int32_t size, const TWallisSettings& s) {
  size = std::max(1, size);
  // An odd size is centred (3 gives -1..1); an even one reaches further left and up, so size 2
  // covers -1..0.
  const std::int32_t lo = -(size / 2), hi = size - 1 - size / 2;
  const double n = static_cast<double>(size) * size;
  TChannel out = in;
  for (std::int32_t y = 0; y < in.Height; ++y)
    for (std::int32_t x = 0; x < in.Width; ++x) {
      double sum = 0, squares = 0;
      for (std::int32_t dy = lo; dy <= hi; ++dy)
        for (std::int32_t dx = lo; dx <= hi; ++dx) {
          const double v = At(in, x + dx, y + dy);
          sum += v, squares += v * v;
        }
      const double m = sum / n;
      // Rounding can push the variance slightly below 0, which the square root must not see.
      const double sd = std::sqrt(std::max(0.0, squares / n - m * m));
      // The gain falls as the window's own deviation grows: with the defaults it is 10 for sd = 0
      // and 500 / 550 for sd = 50. In a flat window v equals m, so the gain has no effect: 100
      // gives 63.75 + 50 = 113.75, stored as 114.
      const double gain = s.ContrastLimit * s.Deviation / (s.ContrastLimit * sd + s.Deviation);
      const std::size_t at = static_cast<std::size_t>(y) * in.Width + x;
      out.Values[at] = ToByte((in.Values[at] - m) * gain + s.Brightness * s.Mean + (1 - s.Brightness) * m);
    }
  return out;
}

void BumpMapChannels(TChannel& red, TChannel& green, TChannel& blue, double lightX, double lightY,
                     double lightHeight, double range, double keep) {
  const std::int32_t w = red.Width, h = red.Height;
  // The relief is taken in full before the channels are overwritten, or later slopes would come
  // from pixels already lit. All three channels must have the size of red.
  std::vector<double> grey(red.Values.size());
  for (std::size_t i = 0; i < grey.size(); ++i)
    grey[i] = (red.Values[i] + green.Values[i] + blue.Values[i]) / 3.0 / 32.0;
  const auto g = [&](std::int32_t x, std::int32_t y) {
    return grey[static_cast<std::size_t>(Reflect(y, h)) * w + Reflect(x, w)];
  };
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      // Central differences give the slope; a flat spot has the normal (0, 0, 1).
      const double nx = -(g(x + 1, y) - g(x - 1, y)) / 2, ny = -(g(x, y + 1) - g(x, y - 1)) / 2, nz = 1;
      const double lx = lightX - x, ly = lightY - y, lz = lightHeight;
      const double nn = std::sqrt(nx * nx + ny * ny + nz * nz), ll = std::sqrt(lx * lx + ly * ly + lz * lz);
      // A light exactly on the pixel has no direction and counts as full light.
      const double cosine = ll > 0 ? std::max(0.0, (nx * lx + ny * ly + nz * lz) / (nn * ll)) : 1.0;
      const double d = std::sqrt(lx * lx + ly * ly);
      // One half at distance range, 0 from 2 * range on; a range of 0 or less switches the light
      // off.
      const double fade = range > 0 ? std::max(0.0, 1 - d / (2 * range)) : 0.0;
      const double light = 255 * cosine * fade * (1 - keep);
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      for (TChannel* c : {&red, &green, &blue}) c->Values[at] = ToByte(keep * c->Values[at] + light);
    }
}

TChannel RankFilter(const TChannel& in, std::int32_t size, TRankKind kind) {
  size = std::max(1, size);
  TChannel out = in;
  const std::int32_t lo = -(size / 2), hi = size - 1 - size / 2;
  const auto at = [&in](std::int32_t x, std::int32_t y) { return static_cast<std::size_t>(y) * in.Width + x; };
  if (kind != TRankKind::Median) {
    // The minimum (maximum) of the square is that of its rows' minima
    // (maxima): a pass along the rows, then one down the columns, each
    // border reflected as the square reflects it. A window of 25 costs 50
    // values a pixel instead of 625.
    const auto pick = [kind](std::uint8_t a, std::uint8_t b) {
      return kind == TRankKind::Minimum ? std::min(a, b) : std::max(a, b);
    };
    TChannel rows = in;
    for (std::int32_t y = 0; y < in.Height; ++y)
      for (std::int32_t x = 0; x < in.Width; ++x) {
        std::uint8_t v = in.Values[at(Reflect(x + lo, in.Width), y)];
        for (std::int32_t dx = lo + 1; dx <= hi; ++dx) v = pick(v, in.Values[at(Reflect(x + dx, in.Width), y)]);
        rows.Values[at(x, y)] = v;
      }
    for (std::int32_t y = 0; y < in.Height; ++y)
      for (std::int32_t x = 0; x < in.Width; ++x) {
        std::uint8_t v = rows.Values[at(x, Reflect(y + lo, in.Height))];
        for (std::int32_t dy = lo + 1; dy <= hi; ++dy) v = pick(v, rows.Values[at(x, Reflect(y + dy, in.Height))]);
        out.Values[at(x, y)] = v;
      }
    return out;
  }
  // The median cannot be split into a row and a column pass, so the whole square is gathered for a
  // pixel.
  std::vector<std::uint8_t> window;
  window.reserve(static_cast<std::size_t>(size) * size);
  for (std::int32_t y = 0; y < in.Height; ++y)
    for (std::int32_t x = 0; x < in.Width; ++x) {
      window.clear();
      for (std::int32_t dy = lo; dy <= hi; ++dy) {
        const std::int32_t yy = Reflect(y + dy, in.Height);
        for (std::int32_t dx = lo; dx <= hi; ++dx) window.push_back(in.Values[at(Reflect(x + dx, in.Width), yy)]);
      }
      // For 5 x 5 this is index 12 of 25, the true middle; an even count takes the upper of the
      // two middle values.
      auto mid = window.begin() + static_cast<std::ptrdiff_t>(window.size() / 2);
      std::nth_element(window.begin(), mid, window.end());
      out.Values[at(x, y)] = *mid;
    }
  return out;
}

void ApplyImageFilterToCutImage(const TRect& rect, TImage& image, const TImageEffects& e, bool effectsOn) {
  // The sides in 64 bits: a rectangle of a negative zoom spans the range.
  const std::int64_t wide = static_cast<std::int64_t>(rect.Right) - rect.Left,
                     tall = static_cast<std::int64_t>(rect.Bottom) - rect.Top;
  // A refused rectangle leaves the picture untouched. The upper limit also makes the narrowing to
  // 32 bits lossless.
  if (!effectsOn || wide <= 5 || tall <= 5 || wide >= 100000 || tall >= 100000) return;
  const auto w = static_cast<std::int32_t>(wide), h = static_cast<std::int32_t>(tall);
  QImage& picture = image.Canvas().Picture();
  if (rect.Left < 0 || rect.Top < 0 || rect.Right > picture.width() || rect.Bottom > picture.height()) return;
  // Channel and the write-back treat a line as 32-bit QRgb, so another format is converted first,
  // replacing the canvas's picture.
  if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
    picture = picture.convertToFormat(QImage::Format_RGB32);
  const std::int32_t n = e.ErosionDilationWindow;
  const std::array<int, 3> shifts{16, 8, 0};
  std::array<TChannel, 3> channels;
  for (std::size_t i = 0; i < 3; ++i) channels[i] = Channel(picture, rect, shifts[i]);
  if (e.Bumpmapping) {
    // Whole-number division: 401 x 200 gives 150. The light's position counts from the rectangle's
    // corner, as the channels do.
    const double size = (w + h) / 4;
    BumpMapChannels(channels[0], channels[1], channels[2], w / 2 + std::nearbyint(w * e.LightOffsetX),
                    h / 2 + std::nearbyint(h * e.LightOffsetY), size, size,
                    std::clamp(100 - e.BumpmappingStrength, 0, 100) / 100.0);
  }
  // A chosen effect works on the result of the one before, so reordering these lines changes the
  // picture. Median and Wallis keep their fixed sizes whatever window is chosen.
  for (std::size_t i = 0; i < 3; ++i) {
    TChannel c = std::move(channels[i]);
    if (e.Embossing) c = EmbossFilter(c);
    if (e.Erosion) c = RankFilter(c, n, TRankKind::Minimum);
    if (e.Dilation) c = RankFilter(c, n, TRankKind::Maximum);
    if (e.Erosion_Dilation) c = RankFilter(RankFilter(c, n, TRankKind::Minimum), n, TRankKind::Maximum);
    if (e.Dilation_Erosion) c = RankFilter(RankFilter(c, n, TRankKind::Maximum), n, TRankKind::Minimum);
    if (e.Median) c = RankFilter(c, 5, TRankKind::Median);
    if (e.WallisFilter) c = WallisFilter(c, 2, TWallisSettings{});
    if (e.Blur) c = GaussianBlur(c, n);
    channels[i] = std::move(c);
  }
  // The embossed relief sits 3 pixels to the right; it stays inside the
  // data rectangle so that the axes beside it are not overwritten.
  const int shift = e.Embossing ? 3 : 0;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(rect.Top + y));
    // The bound on x + shift drops the last 3 columns of an embossed channel, which would fall
    // outside the rectangle.
    for (int x = 0; x + shift < w; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      line[rect.Left + x + shift] = qRgb(channels[0].Values[at], channels[1].Values[at], channels[2].Values[at]);
    }
  }
  image.Repaint();
}
