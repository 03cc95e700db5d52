#include "datafile/RectRoutines.h"

#include "model/Settings.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

bool Between(std::int32_t v, std::int32_t a, std::int32_t b) {
  return v >= std::min(a, b) && v <= std::max(a, b);
}

// Lower bound first, then upper bound, so an empty range ends on its upper bound.
std::int32_t Clamp(std::int32_t v, std::int32_t low, std::int32_t high) {
  if (v < low) v = low;
  if (v > high) v = high;
  return v;
}

// The classic default values of the system colours (indices 0 to 30), used
// to resolve a system colour to plain RGB without asking a window system.
constexpr std::uint32_t kSystemColours[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0xFFFFFF, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};

std::int32_t Channel(std::uint32_t rgb, int shift) {
  return static_cast<std::int32_t>((rgb >> shift) & 0xFF);
}

} // namespace

bool PointInRect(const TRect& rect, std::int32_t x, std::int32_t y) {
  return Between(x, rect.Left, rect.Right) && Between(y, rect.Top, rect.Bottom);
}

bool PointInBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t px,
                std::int32_t py) {
  return Between(px, x1, x2) && Between(py, y1, y2);
}

void ClipRectToRange(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t& outside,
                     TRect& rect, std::int32_t bottom) {
  const bool leftOf = rect.Left < left && rect.Right < left;
  const bool rightOf = rect.Left > right && rect.Right > right;
  outside = leftOf || rightOf ? 1 : 0;
  rect.Left = Clamp(rect.Left, left, right);
  rect.Right = Clamp(rect.Right, left, right);
  rect.Top = Clamp(rect.Top, top, bottom);
  rect.Bottom = Clamp(rect.Bottom, top, bottom);
}

bool LimitBitmapSize(std::int32_t& width, std::int32_t& height) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const std::int32_t limit = Settings.MaxBitmapPixels;
  if (limit <= 0 || pixels <= limit) return false;
  const long double f = std::sqrt(static_cast<long double>(pixels) / limit);
  width = static_cast<std::int32_t>(platform::Trunc(width / f));
  height = static_cast<std::int32_t>(platform::Trunc(height / f));
  return true;
}

std::uint32_t ColorToRGB(std::uint32_t colour) {
  if ((colour & 0xFF000000u) == 0xFF000000u) {
    const std::uint32_t index = colour & 0xFFu;
    return index < std::size(kSystemColours) ? kSystemColours[index] : 0;
  }
  return colour & 0x00FFFFFFu;
}

void LightenOrDarkenColor(std::uint32_t& colour, std::int32_t amount) {
  const std::uint32_t rgb = ColorToRGB(colour);
  std::int64_t c[3] = {Channel(rgb, 0), Channel(rgb, 8), Channel(rgb, 16)};
  if (amount != 0) {
    // The mean distance from white (lighter) or black (darker); k scales
    // each channel's own distance so that amount moves the mean by amount.
    float d[3];
    for (int i = 0; i < 3; ++i)
      d[i] = static_cast<float>(amount > 0 ? 255 - c[i] : c[i]);
    const float m = (d[0] + d[1] + d[2]) / 3.0f;
    const float k = m > 0 ? 1.0f / m : 0.0f;
    for (int i = 0; i < 3; ++i)
      c[i] += platform::Round(static_cast<long double>(d[i]) * k * amount);
  }
  for (auto& v : c)
    v = std::clamp<std::int64_t>(v, 0, 255);
  colour = static_cast<std::uint32_t>(c[0] + 256 * c[1] + 65536 * c[2]);
}
