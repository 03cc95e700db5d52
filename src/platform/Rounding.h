// The two integer conversions that the numeric rules of this system are
// written with: Round goes to the nearest integer with halves to the even
// neighbour, Trunc cuts toward zero. std::round (halves away from zero) must
// not be used where one of these is meant.
#pragma once
#include <cmath>
#include <cstdint>

namespace platform {

inline std::int64_t Round(long double x) { return static_cast<std::int64_t>(std::nearbyintl(x)); }
inline std::int64_t Trunc(long double x) { return static_cast<std::int64_t>(std::truncl(x)); }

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

} // namespace platform
