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
// and the sign folded in, and the product is rounded the same two ways
// without the extended-precision unit's round trips through memory.
//
// Most samples take a path in doubles. The power's significand S is split
// into its top 29 bits and the 35 below, each kept times the power of two
// and the sign (which scale every step below exactly: all IBM values are
// normal doubles), so the high product by the 24-bit fraction is exact and
// the low one is off by less than 2^-81 of the whole product X. Their sum y
// (rounded to 53 bits) and its exact remainder (Fast2Sum) place X within
// 2^-27 ulp(y) of y + remainder. Rounding X to 64 bits first gives another
// double only for an X within 2^-12 ulp of a midpoint of the 53-bit grid. A
// remainder that, enlarged by 2^-8, still leaves y as it is when added puts
// X nearly 2^-9 ulp inside y's rounding interval, so y is the double; below
// a power of two the grid is twice as fine, and the addition sees that too.
// A zero fraction gives the zero of the sign. The rest (about 0.4% of all
// patterns) is formed and rounded in integers. An FMA the compiler may
// contract these steps into only brings y and its remainder closer to X, so
// the result is the same either way.
class TIbmFloatTable {
public:
  explicit TIbmFloatTable(double ln16);
  // bytes: the 4 IBM bytes in file order (most significant first).
  double operator()(const unsigned char* bytes) const {
    return FromWord(std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                    std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]});
  }
  // word: the 4 bytes taken most significant first.
  double FromWord(std::uint32_t word) const {
    const double fraction = static_cast<double>(static_cast<std::int32_t>(word & 0xFFFFFF));
    const double high = high_[word >> 24] * fraction;
    const double low = low_[word >> 24] * fraction;
    const double y = high + low;
    const double remainder = (high - y) + low;
    if (y + remainder * kMargin == y) return y;
    return Rounded(word);
  }
  // FromWord of two samples side by side in the lanes of one vector, with
  // each lane's operations those of FromWord: values gets the doubles of the
  // lanes whose mask is all ones; a lane of 0 needs the exact way, which
  // FromWord then takes.
  typedef double TPair __attribute__((vector_size(16)));
  typedef std::int64_t TPairMask __attribute__((vector_size(16)));
  TPairMask FromWords(std::uint32_t first, std::uint32_t second, TPair& values) const {
    const TPair fraction = {static_cast<double>(static_cast<std::int32_t>(first & 0xFFFFFF)),
                            static_cast<double>(static_cast<std::int32_t>(second & 0xFFFFFF))};
    const TPair high = TPair{high_[first >> 24], high_[second >> 24]} * fraction;
    const TPair low = TPair{low_[first >> 24], low_[second >> 24]} * fraction;
    values = high + low;
    const TPair remainder = (high - values) + low;
    return values + remainder * TPair{kMargin, kMargin} == values;
  }

private:
  struct TFactor {
    std::uint64_t Significand = 0; // of the power times 2^-24, top bit set
    double Scale = 0;              // its power of two, with the sign
  };
  static constexpr double kMargin = 1.0 + 1.0 / 256;
  // The product formed and rounded in integers (out of line: it is rare).
  double Rounded(std::uint32_t word) const;
  // Indexed by the first byte: sign and excess-64 exponent. The top 29 bits
  // of the significand and the 35 below, each times its power of two, with
  // the sign (two arrays: the byte indexes a double as it is).
  double high_[256] = {};
  double low_[256] = {};
  TFactor factors_[256];
};
// The 4 IBM bytes WriteIbmFloat writes for x.
void EncodeIbmFloat(unsigned char* bytes, double x);
// Writes x as 4 IBM System/360 bytes.
void WriteIbmFloat(platform::TBinaryFile& file, double x);
