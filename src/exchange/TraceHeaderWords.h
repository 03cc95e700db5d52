// Values of the 240-byte trace headers that the sonar and seismic trace
// formats lay out in the manner of a SEG-Y trace header, read at their
// 0-based byte offset in either byte order, and the scalars those headers
// carry for coordinates and elevations.
#pragma once
#include <cmath>
#include <cstdint>

namespace traceheaderwords {

inline constexpr int kHeaderBytes = 240;

inline std::uint16_t U16(const unsigned char* h, int at, bool bigEndian) {
  const unsigned char* p = h + at;
  return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                   : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
inline std::int16_t I16(const unsigned char* h, int at, bool bigEndian) {
  return static_cast<std::int16_t>(U16(h, at, bigEndian));
}
inline std::uint32_t U32(const unsigned char* h, int at, bool bigEndian) {
  const unsigned char* p = h + at;
  if (bigEndian)
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
inline std::int32_t I32(const unsigned char* h, int at, bool bigEndian) {
  return static_cast<std::int32_t>(U32(h, at, bigEndian));
}

// A scalar v multiplies by v when positive, divides by |v| when negative and
// leaves the value as it is when 0.
inline double ScalarFactor(std::int32_t v) {
  if (v > 0) return v;
  if (v < 0) return 1.0 / std::fabs(static_cast<double>(v));
  return 1.0;
}

// Clock fields of the time of collection: out-of-range values count as 0.
inline std::int32_t ClockField(std::int32_t v) { return v >= 0 && v <= 254 ? v : 0; }
inline std::int32_t DayField(std::int32_t v) { return v > -32000 && v < 32000 ? v : 0; }

} // namespace traceheaderwords
