#include "base/RawValues.h"

#include "base/NumericRoutines.h"
#include "platform/Rounding.h"

#include <array>
#include <cmath>
#include <limits>
#include <cstring>
#include <utility>

namespace {

// Reads count bytes; a short read sets the pending I/O result (unless an
// earlier error is already pending) and reports false.
bool ReadExactly(platform::TBinaryFile& file, unsigned char* bytes, int count) {
  if (file.ReadBytes(bytes, count) == count) return true;
  if (file.PendingIOResult() == 0) file.SetIOResult(kReadPastEndIOResult);
  return false;
}

constexpr double kIbmFractionScale = 16777216.0; // 2^24

// Largest IBM magnitude, (1 - 2^-24) * 16^63, and the IBM bytes of zero.
void StoreIbmLargest(unsigned char* bytes, bool negative) {
  bytes[0] = negative ? 0xFF : 0x7F;
  bytes[1] = bytes[2] = bytes[3] = 0xFF;
}
void StoreIbmZero(unsigned char* bytes) {
  bytes[0] = 0x40;
  bytes[1] = bytes[2] = bytes[3] = 0;
}

} // namespace

std::uint16_t SwapBytes16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }

std::uint32_t SwapBytes32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

std::uint64_t SwapBytes64(std::uint64_t v) {
  return (static_cast<std::uint64_t>(SwapBytes32(static_cast<std::uint32_t>(v))) << 32) |
         SwapBytes32(static_cast<std::uint32_t>(v >> 32));
}

void ReadLongSwapped(std::int32_t& value, platform::TBinaryFile& file, bool swap) {
  unsigned char b[4];
  if (!ReadExactly(file, b, 4)) return;
  if (swap)
    MakeLongFromBytes(value, b[0], b[1], b[2], b[3]);
  else
    MakeLongFromBytes(value, b[3], b[2], b[1], b[0]);
}

void ReadLongSwappedDirect(std::int32_t& value, platform::TBinaryFile& file, bool swap) {
  std::uint32_t raw;
  if (!ReadExactly(file, reinterpret_cast<unsigned char*>(&raw), 4)) return;
  if (swap) raw = SwapBytes32(raw);
  value = static_cast<std::int32_t>(raw);
}

void ReadWordSwapped(std::int16_t& value, platform::TBinaryFile& file, bool swap) {
  unsigned char b[2];
  if (!ReadExactly(file, b, 2)) return;
  std::uint16_t w;
  if (swap)
    MakeWordFromBytes(w, b[0], b[1]);
  else
    MakeWordFromBytes(w, b[1], b[0]);
  value = static_cast<std::int16_t>(w);
}

void ReadWordSwappedDirect(std::uint16_t& value, platform::TBinaryFile& file, bool swap) {
  std::uint16_t raw;
  if (!ReadExactly(file, reinterpret_cast<unsigned char*>(&raw), 2)) return;
  value = swap ? SwapBytes16(raw) : raw;
}

void WriteLongSwapped(std::int32_t value, platform::TBinaryFile& file, bool swap) {
  std::uint32_t u = static_cast<std::uint32_t>(value);
  unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                        static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  if (swap) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
  file.WriteBytes(b, 4);
}

void WriteWordSwapped(std::int16_t value, platform::TBinaryFile& file, bool swap) {
  std::uint16_t u = static_cast<std::uint16_t>(value);
  unsigned char lo = static_cast<unsigned char>(u), hi = static_cast<unsigned char>(u >> 8);
  unsigned char b[2] = {swap ? hi : lo, swap ? lo : hi};
  file.WriteBytes(b, 2);
}

void ConvertSwappedFloat(float& value, const unsigned char* bytes) {
  unsigned char reversed[4] = {bytes[3], bytes[2], bytes[1], bytes[0]};
  float x;
  std::memcpy(&x, reversed, 4);
  value = x / 2.0f;
}

float ConvertSwappedFloat(const unsigned char* bytes) {
  float value = 0.0f;
  ConvertSwappedFloat(value, bytes);
  return value;
}

void EncodeSwappedFloat(unsigned char* bytes, float x) {
  float doubled = 2.0f * x;
  unsigned char b[4];
  std::memcpy(b, &doubled, 4);
  for (int i = 0; i < 4; ++i)
    bytes[i] = b[3 - i];
}

namespace {

// The 128 powers of 16 of the IBM exponent, formed once per ln16 with the
// same exponential as a single conversion would use: a SEG-Y file has
// millions of samples, and the exponential dominated its import.
const long double* PowersOf16(double ln16) {
  thread_local double tableLn16 = std::numeric_limits<double>::quiet_NaN();
  thread_local std::array<long double, 128> table{};
  if (!(tableLn16 == ln16)) {
    for (int e = -64; e < 64; ++e)
      table[static_cast<std::size_t>(e + 64)] = std::exp(static_cast<long double>(e) * ln16);
    tableLn16 = ln16;
  }
  return table.data();
}

constexpr double kPowersOf2[25] = {1.0,       2.0,       4.0,       8.0,       16.0,     32.0,     64.0,
                                   128.0,     256.0,     512.0,     1024.0,    2048.0,   4096.0,   8192.0,
                                   16384.0,   32768.0,   65536.0,   131072.0,  262144.0, 524288.0, 1048576.0,
                                   2097152.0, 4194304.0, 8388608.0, 16777216.0};

} // namespace

void IbmFloatToDouble(double& result, const unsigned char* bytes, double ln16) {
  double fraction = (bytes[1] * 65536.0 + bytes[2] * 256.0 + bytes[3]) / kIbmFractionScale;
  const int exponent = bytes[0] & 127; // excess 64
  if (bytes[0] & 128) fraction = -fraction;
  result = static_cast<double>(PowersOf16(ln16)[exponent] * fraction);
}

double IbmFloatToDouble(const unsigned char* bytes, double ln16) {
  double result = 0.0;
  IbmFloatToDouble(result, bytes, ln16);
  return result;
}

TIbmFloatTable::TIbmFloatTable(double ln16) {
  const long double* powers = PowersOf16(ln16);
  constexpr std::uint64_t kLowBits = (std::uint64_t{1} << 35) - 1;
  for (int first = 0; first < 256; ++first) {
    // The factor of the single conversion times 2^-24 (exact): a 64-bit
    // significand and a power of two.
    int exponent = 0;
    const long double mantissa =
        std::frexp(powers[first & 127] / static_cast<long double>(kIbmFractionScale), &exponent);
    TFactor& f = factors_[first];
    f.Significand = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
    const double sign = first & 128 ? -1.0 : 1.0;
    f.Scale = sign * std::ldexp(1.0, exponent - 64);
    high_[first] = static_cast<double>(f.Significand & ~kLowBits) * f.Scale;
    low_[first] = static_cast<double>(f.Significand & kLowBits) * f.Scale;
  }
}

double TIbmFloatTable::Rounded(std::uint32_t word) const {
  const TFactor& factor = factors_[word >> 24];
  const std::uint64_t fraction = word & 0xFFFFFF;
  if (fraction == 0) return 0.0 * factor.Scale; // 0 with the sign
  const unsigned __int128 product = static_cast<unsigned __int128>(factor.Significand) * fraction;
  const auto high = static_cast<std::uint64_t>(product >> 64);
  const auto low = static_cast<std::uint64_t>(product);
  // A fraction of 1 leaves the 64 bits as they are.
  if (high == 0) return static_cast<double>(low) * factor.Scale;
  // The 64-bit significand of the product, rounded to nearest even, and
  // then the conversion's own rounding to 53 bits.
  const int shift = 64 - __builtin_clzll(high);
  std::uint64_t kept = high << (64 - shift) | low >> shift;
  const std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  kept += static_cast<std::uint64_t>(rest > half) | (static_cast<std::uint64_t>(rest == half) & kept);
  const double significand = kept != 0 ? static_cast<double>(kept) : 18446744073709551616.0;
  return significand * factor.Scale * kPowersOf2[shift];
}

// The fraction is found by dividing (or multiplying) by 16 until it lies in
// (1/16, 1]; an exact power of 16 from 1 up thus gets the fraction 0xFFFFFF
// with the exponent of that power (1.0 is 40 FF FF FF). Values beyond the IBM
// range are written as the largest IBM magnitude and values below it as 0,
// so the exponent never wraps into a wrong value; NaN is written as 0.
void EncodeIbmFloat(unsigned char* bytes, double x) {
  const double ax = std::fabs(x);
  if (std::isnan(x) || ax == 0.0) return StoreIbmZero(bytes);
  if (std::isinf(x)) return StoreIbmLargest(bytes, x < 0.0);
  double q = ax, scale = 1.0;
  int e = 0;
  if (ax >= 1.0) {
    while (q > 1.0) {
      q /= 16.0;
      scale *= 16.0;
      ++e;
    }
  } else {
    while (q < 1.0) {
      q *= 16.0;
      scale /= 16.0;
      --e;
    }
    ++e;
    scale *= 16.0;
  }
  e += 64;
  if (e > 127) return StoreIbmLargest(bytes, x < 0.0);
  if (e < 0 || scale == 0.0) return StoreIbmZero(bytes);
  float fraction = static_cast<float>(ax / scale);
  std::int64_t m = platform::Round(static_cast<float>(fraction * 16777216.0f));
  // A fraction that reaches 1 (exact powers of 16, or rounding up) moves one
  // hexadecimal digit into the exponent, so 1.0 is written exactly.
  if (m >= 16777216) {
    m = 1048576;
    ++e;
    if (e > 127) return StoreIbmLargest(bytes, x < 0.0);
  }
  bytes[0] = static_cast<unsigned char>((e & 127) | (x < 0.0 ? 128 : 0));
  bytes[1] = static_cast<unsigned char>(m >> 16);
  bytes[2] = static_cast<unsigned char>(m >> 8);
  bytes[3] = static_cast<unsigned char>(m);
}

void WriteIbmFloat(platform::TBinaryFile& file, double x) {
  unsigned char bytes[4];
  EncodeIbmFloat(bytes, x);
  file.WriteBytes(bytes, 4);
}
