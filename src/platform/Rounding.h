// The two integer conversions that the numeric rules of this system are
// written with: Round goes to the nearest integer with halves to the even
// neighbour, Trunc cuts toward zero. std::round (halves away from zero) must
// not be used where one of these is meant.
#pragma once
#include <cmath>
#include <cstdint>

namespace platform {

// Values beyond the 64-bit range (a header that says "2e22") saturate, and
// not-a-number gives 0: a conversion of a value read from a file is defined
// for every input.
inline std::int64_t Saturate64(long double r) {
  if (!(r == r)) return 0;
  if (r >= 9223372036854775807.0L) return INT64_MAX;
  if (r <= -9223372036854775808.0L) return INT64_MIN;
  return static_cast<std::int64_t>(r);
}
inline std::int64_t Round(long double x) { return Saturate64(std::nearbyintl(x)); }
inline std::int64_t Trunc(long double x) { return Saturate64(std::truncl(x)); }

// Round to a 32-bit integer, saturating at the limits instead of overflowing.
inline std::int32_t Round32(long double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0L) return 2147483647;
  if (x <= -2147483648.0L) return -2147483647 - 1;
  return static_cast<std::int32_t>(std::nearbyintl(x));
}
inline std::int32_t Trunc32(long double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0L) return 2147483647;
  if (x <= -2147483648.0L) return -2147483647 - 1;
  return static_cast<std::int32_t>(std::truncl(x));
}

// Round(x) + offset and Round32(x) + offset (a pixel plus an axis margin, an
// index plus one) without overflow: the sum saturates as Round does, so a
// saturated value stays saturated instead of wrapping. Not-a-number gives
// the offset, as Round(x) + offset did.
inline std::int64_t RoundPlus(long double x, std::int64_t offset) {
  if (!(x == x)) return offset;
  return Saturate64(std::nearbyintl(x) + static_cast<long double>(offset));
}
inline std::int32_t Round32Plus(long double x, std::int32_t offset) {
  if (!(x == x)) return offset;
  return Round32(std::nearbyintl(x) + static_cast<long double>(offset));
}
// The same for Trunc and Trunc32 (a sample number from a time: the samples
// before it plus one).
inline std::int64_t TruncPlus(long double x, std::int64_t offset) {
  if (!(x == x)) return offset;
  return Saturate64(std::truncl(x) + static_cast<long double>(offset));
}
inline std::int32_t Trunc32Plus(long double x, std::int32_t offset) {
  if (!(x == x)) return offset;
  return Round32(std::truncl(x) + static_cast<long double>(offset));
}

// A pixel coordinate: Round(x) + offset held to +-2^28, so that the few
// pixels a mark adds around it (a rectangle's half width, a label's
// offset) stay in the int range for a position far off the picture.
inline constexpr std::int32_t kFarPixel = 1 << 28;
inline std::int32_t RoundPixel(long double x, std::int32_t offset) {
  const std::int64_t p = RoundPlus(x, offset);
  return static_cast<std::int32_t>(p < -kFarPixel ? -kFarPixel : p > kFarPixel ? kFarPixel : p);
}

} // namespace platform
