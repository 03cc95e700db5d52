// Raw binary values of instrument and exchange files: 16- and 32-bit integers
// in either byte order, the 32-bit IBM System/360 floating-point format of
// SEG-Y style files, and the byte-reversed, doubled IEEE single of one import
// format.
//
// The swap flag belongs to the caller's import or export option: true means
// the file is big-endian (most significant byte first), false that it is in
// the machine's little-endian order.
//
// The file routines work on untyped files opened with record size 1 and check
// nothing themselves: a short read or a failed write leaves the file's pending
// I/O result set for the caller to test, like every file primitive. A short
// read leaves the value as it was.
#pragma once
#include "platform/BinaryFile.h"

#include <cstdint>

// Pending I/O result of a read past the end of the file.
inline constexpr int kReadPastEndIOResult = 100;

// Byte order reversal of 16-, 32- and 64-bit values (for values read in one
// block and exchanged afterwards).
std::uint16_t SwapBytes16(std::uint16_t v);
std::uint32_t SwapBytes32(std::uint32_t v);
std::uint64_t SwapBytes64(std::uint64_t v);

void ReadLongSwapped(std::int32_t& value, platform::TBinaryFile& file, bool swap);
void ReadLongSwappedDirect(std::int32_t& value, platform::TBinaryFile& file, bool swap);
void ReadWordSwapped(std::int16_t& value, platform::TBinaryFile& file, bool swap);
void ReadWordSwappedDirect(std::uint16_t& value, platform::TBinaryFile& file, bool swap);
void WriteLongSwapped(std::int32_t value, platform::TBinaryFile& file, bool swap);
void WriteWordSwapped(std::int16_t value, platform::TBinaryFile& file, bool swap);

// value := (the 4 bytes in file order taken as a big-endian IEEE single) / 2.
void ConvertSwappedFloat(float& value, const unsigned char* bytes);
float ConvertSwappedFloat(const unsigned char* bytes);
// bytes := the IEEE single of 2 * x, most significant byte first.
void EncodeSwappedFloat(unsigned char* bytes, float x);

// IBM System/360 single (4 bytes in file order) to double. The power of 16 is
// formed as exp(exponent * ln16) with the caller's ln16 (ln 16), so results
// carry the rounding of the exponential.
void IbmFloatToDouble(double& result, const unsigned char* bytes, double ln16);
double IbmFloatToDouble(const unsigned char* bytes, double ln16);
// IbmFloatToDouble for the samples of a whole file, to the bit: the single
// conversion multiplies its power of 16 by the fraction in extended
// precision (a 64-bit significand, rounded to nearest even) and rounds that
// to a double. Here the powers are formed once, with the fraction's scale
// and the sign folded in, and the product is formed in integers and rounded
// the same two ways, without the extended-precision unit's round trips
// through memory.
class TIbmFloatTable {
public:
  explicit TIbmFloatTable(double ln16);
  // bytes: the 4 IBM bytes in file order (most significant first).
  double operator()(const unsigned char* bytes) const {
    const TFactor& factor = factors_[bytes[0]];
    const std::uint64_t fraction =
        std::uint64_t{bytes[1]} << 16 | std::uint64_t{bytes[2]} << 8 | std::uint64_t{bytes[3]};
    if (fraction == 0) return factor.Zero;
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

private:
  struct TFactor {
    std::uint64_t Significand = 0; // of the power times 2^-24, top bit set
    double Scale = 0;              // its power of two, with the sign
    double Zero = 0;               // 0 with the sign
  };
  static constexpr double kPowersOf2[25] = {1.0,       2.0,       4.0,       8.0,       16.0,       32.0,      64.0,
                                             128.0,     256.0,     512.0,     1024.0,    2048.0,     4096.0,    8192.0,
                                             16384.0,   32768.0,   65536.0,   131072.0,  262144.0,   524288.0,  1048576.0,
                                             2097152.0, 4194304.0, 8388608.0, 16777216.0};
  // Indexed by the first byte: sign and excess-64 exponent.
  TFactor factors_[256];
};
// The 4 IBM bytes WriteIbmFloat writes for x.
void EncodeIbmFloat(unsigned char* bytes, double x);
// Writes x as 4 IBM System/360 bytes.
void WriteIbmFloat(platform::TBinaryFile& file, double x);
