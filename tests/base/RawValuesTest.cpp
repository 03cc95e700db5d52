/*
 * Checks byte swapping, integer input and output in both byte orders, halved big-endian singles
 * and IBM hexadecimal floats. The file tests build a small file in their own temporary directory,
 * run the routines through a TBinaryFile and compare values, raw bytes and the IOResult. The float
 * tests stand on each other: IbmFloatToDouble is checked against known values and against the
 * exponential, and then serves as the reference for TIbmFloatTable. EncodeIbmFloat is pinned byte
 * for byte first, then through a round trip.
 */
#include "base/RawValues.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <vector>

using platform::TBinaryFile;
using testsupport::TempDir;

namespace {

using Bytes = std::vector<unsigned char>;
// The conversions take the logarithm from the caller and form the power of 16 as exp((exponent -
// 64) * ln16).
const double kLn16 = std::log(16.0);

// Returns the encoded bytes by value, so that a test can compare them or hand them straight to the
// decoder.
std::array<unsigned char, 4> Ibm(double x) {
  std::array<unsigned char, 4> b{};
  EncodeIbmFloat(b.data(), x);
  return b;
}

} // namespace

TEST(RawValues, SwapBytesOfEachWidth) {
  EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
  EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
  EXPECT_EQ(SwapBytes64(0x0123456789ABCDEFull), 0xEFCDAB8967452301ull);
  // Swapping twice must restore the value, also when the top bit is set.
  EXPECT_EQ(SwapBytes32(SwapBytes32(0xDEADBEEFu)), 0xDEADBEEFu);
  EXPECT_EQ(SwapBytes64(SwapBytes64(0x8000000000000001ull)), 0x8000000000000001ull);
}

TEST(RawValues, ReadIntegersInEitherByteOrder) {
  TempDir dir;
  const std::string name = dir.file("values.bin");
  // Laid out for the reads below: the long 0x12345678 at offsets 0 and 4, the word 0x1234 at 8 and
  // 10, FF FE at 12 and 14, and the long FF FF FF FE at 16. Adding or dropping a read shifts those
  // after it.
  testsupport::WriteAllBytes(name, {0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x56, 0x78, 0x12, 0x34,
                                    0x12, 0x34, 0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFE});
  TBinaryFile file(name);
  ASSERT_TRUE(file.OpenRead(1));
  std::int32_t l = 0;
  ReadLongSwapped(l, file, true);
  EXPECT_EQ(l, 0x12345678);
  file.SeekBytes(0);
  // Without the swap the bytes are taken in the machine's own order, so the expected 0x78563412
  // holds on a little-endian host.
  ReadLongSwapped(l, file, false);
  EXPECT_EQ(l, 0x78563412);
  file.SeekBytes(0);
  ReadLongSwappedDirect(l, file, true);
  EXPECT_EQ(l, 0x12345678);
  // No seek before this one: it reads the second copy of the long at offset 4, which shows that
  // the direct reader also advances the file by four bytes.
  ReadLongSwappedDirect(l, file, false);
  EXPECT_EQ(l, 0x78563412);

  std::int16_t w = 0;
  ReadWordSwapped(w, file, true);
  EXPECT_EQ(w, 0x1234);
  ReadWordSwapped(w, file, false);
  EXPECT_EQ(w, 0x3412);
  ReadWordSwapped(w, file, true); // FF FE big-endian
  EXPECT_EQ(w, -2);
  std::uint16_t uw = 0;
  // The same bytes FF FE as in the signed read before, now into an unsigned word: 65534 instead of
  // -2.
  ReadWordSwappedDirect(uw, file, true);
  EXPECT_EQ(uw, 0xFFFE);
  ReadLongSwapped(l, file, true);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(file.IOResult(), 0);
}

// Three bytes are too few for a long. The target keeps its old value, so a caller can tell a
// failed read only by the IOResult.
TEST(RawValues, ShortReadLeavesTheValueAndSetsTheIOResult) {
  TempDir dir;
  const std::string name = dir.file("short.bin");
  testsupport::WriteAllBytes(name, {0x01, 0x02, 0x03});
  TBinaryFile file(name);
  ASSERT_TRUE(file.OpenRead(1));
  std::int32_t l = 77;
  ReadLongSwapped(l, file, true);
  EXPECT_EQ(l, 77);
  EXPECT_EQ(file.IOResult(), kReadPastEndIOResult);
  // One byte is left here where a word needs two; a partly filled word must not reach the
  // variable.
  file.SeekBytes(2);
  std::uint16_t w = 5;
  ReadWordSwappedDirect(w, file, false);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(file.IOResult(), kReadPastEndIOResult);
  // At offset 3 nothing is left at all. Both readers below run before the result is asked for, and
  // neither may touch its variable.
  file.SeekBytes(3);
  std::int16_t sw = 9;
  ReadWordSwapped(sw, file, true);
  std::int32_t dl = 8;
  ReadLongSwappedDirect(dl, file, true);
  EXPECT_EQ(sw, 9);
  EXPECT_EQ(dl, 8);
  EXPECT_EQ(file.IOResult(), kReadPastEndIOResult);

  // A closed file keeps its own "not open" result.
  TBinaryFile closed(name);
  // The reader must pass on the result of the unopened file and not replace it with the
  // past-the-end code.
  ReadLongSwapped(l, closed, true);
  EXPECT_EQ(closed.IOResult(), TBinaryFile::kNotOpen);
}

TEST(RawValues, WriteIntegersInEitherByteOrder) {
  TempDir dir;
  const std::string name = dir.file("out.bin");
  {
    // The inner scope ends the file object before the bytes are read back by name.
    TBinaryFile file(name);
    ASSERT_TRUE(file.Create(1));
    WriteLongSwapped(0x12345678, file, true);
    WriteLongSwapped(0x12345678, file, false);
    WriteWordSwapped(0x1234, file, true);
    WriteWordSwapped(0x1234, file, false);
    // Negative values show the two's complement bytes: -2 is FF FF FF FE as a swapped long and FE
    // FF as an unswapped word.
    WriteLongSwapped(-2, file, true);
    WriteWordSwapped(-2, file, false);
    EXPECT_EQ(file.IOResult(), 0);
  }
  EXPECT_EQ(testsupport::ReadAllBytes(name), (Bytes{0x12, 0x34, 0x56, 0x78, 0x78, 0x56, 0x34, 0x12, 0x12,
                                                    0x34, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFE, 0xFE, 0xFF}));

  // Written values read back the same in both orders.
  TBinaryFile file(name);
  ASSERT_TRUE(file.Create(1));
  for (bool swap : {true, false}) {
    WriteLongSwapped(-123456789, file, swap);
    WriteWordSwapped(-12345, file, swap);
  }
  // Reads through the same open file. The loop must repeat the order of the writing loop, because
  // each pass covers six bytes: a long and then a word in one byte order.
  file.SeekBytes(0);
  for (bool swap : {true, false}) {
    std::int32_t l = 0;
    std::int16_t w = 0;
    ReadLongSwapped(l, file, swap);
    ReadWordSwapped(w, file, swap);
    EXPECT_EQ(l, -123456789);
    EXPECT_EQ(w, -12345);
  }
}

TEST(RawValues, FailedWriteLeavesTheIOResultSet) {
  TempDir dir;
  const std::string name = dir.file("ro.bin");
  testsupport::WriteAllBytes(name, {1, 2, 3, 4});
  TBinaryFile file(name);
  // Opened for reading only, so both writes below must fail, report it through the IOResult and
  // leave the four bytes as they were.
  ASSERT_TRUE(file.OpenRead(1));
  WriteLongSwapped(5, file, true);
  EXPECT_NE(file.IOResult(), 0);
  WriteIbmFloat(file, 1.5);
  EXPECT_NE(file.IOResult(), 0);
  file.Close();
  EXPECT_EQ(testsupport::ReadAllBytes(name), (Bytes{1, 2, 3, 4}));
}

// The stored number is twice the value: 40 80 00 00 is 4.0 as an IEEE single and decodes to 2.0,
// and encoding 2.0 gives the same four bytes back.
TEST(RawValues, SwappedFloatIsABigEndianSingleHalved) {
  const unsigned char four[4] = {0x40, 0x80, 0x00, 0x00}; // big-endian IEEE 4.0
  float v = 0;
  ConvertSwappedFloat(v, four);
  EXPECT_EQ(v, 2.0f);
  unsigned char back[4] = {};
  EncodeSwappedFloat(back, 2.0f);
  EXPECT_EQ(Bytes(back, back + 4), Bytes(four, four + 4));
  // Exact equality is right here: for these magnitudes doubling and halving change only the binary
  // exponent, so no bit of the fraction is lost.
  for (float x : {0.0f, -1.5f, 3.14159f, 1e-20f, -6.5e30f}) {
    EncodeSwappedFloat(back, x);
    EXPECT_EQ(ConvertSwappedFloat(back), x) << x;
  }
}

TEST(RawValues, IbmFloatToDoubleOfKnownValues) {
  struct Case {
    std::array<unsigned char, 4> bytes;
    double expected;
  };
  // The first byte holds the sign and an exponent offset by 64, the other three a fraction of
  // 2^24. For 42 64 00 00 that is 0x640000 / 2^24 = 0.390625, times 16^2 = 100.
  const Case cases[] = {
      {{0x42, 0x64, 0x00, 0x00}, 100.0},
      {{0xC2, 0x76, 0xA0, 0x00}, -118.625},
      {{0x41, 0x10, 0x00, 0x00}, 1.0},
      {{0x40, 0x80, 0x00, 0x00}, 0.5},
      {{0x41, 0x20, 0x00, 0x00}, 2.0},
      {{0x40, 0xFF, 0xFF, 0xFF}, 1.0 - std::ldexp(1.0, -24)},
      {{0x00, 0x00, 0x00, 0x00}, 0.0},
      {{0x80, 0x00, 0x00, 0x00}, 0.0},
      {{0x3F, 0x00, 0x00, 0x00}, 0.0}, // the exponent of a zero fraction does not matter
      {{0x7F, 0xFF, 0xFF, 0xFF}, (1.0 - std::ldexp(1.0, -24)) * std::pow(16.0, 63)}, // largest
      {{0xFF, 0xFF, 0xFF, 0xFF}, -(1.0 - std::ldexp(1.0, -24)) * std::pow(16.0, 63)},
      {{0x00, 0x10, 0x00, 0x00}, std::pow(16.0, -65)}, // smallest normalised
      {{0x00, 0x00, 0x00, 0x01}, std::ldexp(1.0, -24) * std::pow(16.0, -64)},
  };
  for (const Case& c : cases) {
    // A start value that no case expects, so an output left unwritten fails. Where zero is
    // expected the tolerance is zero too, and the overload that returns its result must agree
    // exactly.
    double r = 12345;
    IbmFloatToDouble(r, c.bytes.data(), kLn16);
    // The power of 16 goes through the exponential, so allow its rounding.
    EXPECT_NEAR(r, c.expected, 1e-13 * std::fabs(c.expected)) << c.expected;
    EXPECT_EQ(IbmFloatToDouble(c.bytes.data(), kLn16), r);
  }
}

// The powers of 16 are kept in a table per ln16: every exponent must give
// what the exponential itself gives, also after the caller's ln16 changes.
TEST(RawValues, IbmFloatToDoubleMatchesTheExponentialForEveryExponent) {
  // Going back to the first logarithm after 2.77 would expose powers left over from the other
  // value.
  for (const double ln16 : {kLn16, 2.77, kLn16}) {
    for (int b0 = 0; b0 < 256; ++b0) {
      const std::array<unsigned char, 4> bytes{static_cast<unsigned char>(b0), 0x9A, 0x31, 0x07};
      double fraction = (0x9A * 65536.0 + 0x31 * 256.0 + 0x07) / 16777216.0;
      if (b0 & 128) fraction = -fraction;
      // Computed in long double and rounded to double once at the end. Rounding the power first
      // could change the last bit, and the comparison is exact.
      const double expected =
          static_cast<double>(std::exp(static_cast<long double>((b0 & 127) - 64) * ln16) * fraction);
      EXPECT_EQ(IbmFloatToDouble(bytes.data(), ln16), expected) << b0 << " " << ln16;
    }
  }
}

// The table of a whole file's samples gives the single conversion's double
// to the bit: zeros of either sign, the smallest and largest magnitudes,
// unnormalised fractions, and the exponents whose values are below the
// smallest normal float, over every first byte (sign and exponent).
TEST(RawValues, IbmFloatTableGivesTheSingleConversionsBits) {
  const TIbmFloatTable table(kLn16);
  // 0x100000 is the smallest normalised fraction, as its first hexadecimal digit is not zero;
  // 0x0FFFFF lies just below it.
  const std::uint32_t fractions[] = {0x000000, 0x000001, 0x000002, 0x00FFFF, 0x0FFFFF, 0x100000, 0x123456,
                                     0x7FFFFF, 0x800000, 0x9A3107, 0xAAAAAB, 0xFFFFFE, 0xFFFFFF};
  std::uint32_t random = 12345;
  std::vector<std::uint32_t> all(std::begin(fractions), std::end(fractions));
  for (int i = 0; i < 200; ++i) {
    // Unsigned arithmetic wraps at 32 bits, and the shift keeps the upper 24 as a fraction. The
    // fixed start value gives the same 200 fractions on each run.
    random = random * 1664525u + 1013904223u;
    all.push_back(random >> 8);
  }
  for (int b0 = 0; b0 < 256; ++b0)
    for (const std::uint32_t f : all) {
      const std::array<unsigned char, 4> bytes{static_cast<unsigned char>(b0), static_cast<unsigned char>(f >> 16),
                                               static_cast<unsigned char>(f >> 8), static_cast<unsigned char>(f)};
      const double expected = IbmFloatToDouble(bytes.data(), kLn16);
      const double got = table(bytes.data());
      ASSERT_EQ(std::signbit(got), std::signbit(expected)) << b0 << " " << f;
      // Compares the bytes because == would take 0.0 and -0.0 for equal.
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << b0 << " " << f << ": " << got << " " << expected;
    }
}

// Every fraction of a few first bytes (both signs, exponents near the
// smallest and the largest) gives the single conversion's bits, one sample
// at a time and in the lanes of a pair (even fractions in the first, odd in
// the second). Their products include some near a midpoint of the double
// grid, which a lane leaves to the exact way.
TEST(RawValues, IbmFloatTableGivesTheSingleConversionsBitsForEveryFraction) {
  const TIbmFloatTable table(kLn16);
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  int unsettled = 0;
  // Only 0xC2 has the sign bit set. The exponents run from 16^-63 for 0x01 to 16^62 for 0x7E.
  for (const std::uint32_t first : {0x01u, 0x40u, 0x41u, 0x45u, 0xC2u, 0x7Eu}) {
    int wrong = 0;
    // Steps by two so that each pass takes an even fraction and its odd neighbour. As f is even,
    // adding 1 never carries out of the low byte.
    for (std::uint32_t f = 0; f < (1u << 24); f += 2) {
      const std::uint32_t even = first << 24 | f, odd = even + 1;
      const std::array<unsigned char, 4> bytes[2] = {
          {static_cast<unsigned char>(first), static_cast<unsigned char>(f >> 16), static_cast<unsigned char>(f >> 8),
           static_cast<unsigned char>(f)},
          {static_cast<unsigned char>(first), static_cast<unsigned char>(f >> 16), static_cast<unsigned char>(f >> 8),
           static_cast<unsigned char>(f + 1)}};
      const double expected[2] = {IbmFloatToDouble(bytes[0].data(), kLn16),
                                  IbmFloatToDouble(bytes[1].data(), kLn16)};
      wrong += !same(table(bytes[0].data()), expected[0]) + !same(table(bytes[1].data()), expected[1]);
      TIbmFloatTable::TPair lanes;
      // A lane is usable only where its mask is -1. The others are counted as unsettled and not
      // compared, since their value is not promised to be exact.
      const TIbmFloatTable::TPairMask settled = table.FromWords(even, odd, lanes);
      for (int k = 0; k < 2; ++k) {
        unsettled += settled[k] != -1;
        wrong += settled[k] == -1 && !same(lanes[k], expected[k]);
      }
    }
    // Mismatches are summed and reported once per first byte, not once for each of the 2^24
    // fractions.
    EXPECT_EQ(wrong, 0) << "first byte " << first;
  }
  // Proves that the chosen first bytes do reach lanes that are left open; otherwise that path
  // would go untested unnoticed.
  EXPECT_GT(unsettled, 0);
}

TEST(RawValues, EncodeIbmFloatOfKnownValues) {
  struct Case {
    double x;
    std::array<unsigned char, 4> bytes;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Zero is written with exponent byte 0x40, not as four zero bytes. Rounding example: 0.1 * 2^24
  // = 1677721.6 becomes 1677722 = 0x19999A. When the fraction rounds up to 1 it does not fit in 24
  // bits, so it becomes 1/16 with the exponent one higher.
  const Case cases[] = {
      {-118.625, {0xC2, 0x76, 0xA0, 0x00}},
      {100.0, {0x42, 0x64, 0x00, 0x00}},
      {1.0, {0x41, 0x10, 0x00, 0x00}}, // a power of 16 is written exactly
      {-1.0, {0xC1, 0x10, 0x00, 0x00}},
      {16.0, {0x42, 0x10, 0x00, 0x00}},
      {0.0, {0x40, 0x00, 0x00, 0x00}},
      {2.0, {0x41, 0x20, 0x00, 0x00}},
      {0.5, {0x40, 0x80, 0x00, 0x00}},
      {0.0625, {0x40, 0x10, 0x00, 0x00}},
      {0.1, {0x40, 0x19, 0x99, 0x9A}},                               // rounded, not cut
      {0.0625 + std::ldexp(1.0, -25), {0x40, 0x10, 0x00, 0x00}},     // half to even: down
      {0.0625 + 3 * std::ldexp(1.0, -25), {0x40, 0x10, 0x00, 0x02}}, // half to even: up
      {1.0 - std::ldexp(1.0, -30), {0x41, 0x10, 0x00, 0x00}},        // fraction rounds up to 1
      // Beyond the IBM range: the largest magnitude, not a wrapped exponent.
      {1e80, {0x7F, 0xFF, 0xFF, 0xFF}},
      {-1e80, {0xFF, 0xFF, 0xFF, 0xFF}},
      {inf, {0x7F, 0xFF, 0xFF, 0xFF}},
      {-inf, {0xFF, 0xFF, 0xFF, 0xFF}},
      // Below it, and NaN: zero.
      {1e-80, {0x40, 0x00, 0x00, 0x00}},
      {std::numeric_limits<double>::denorm_min(), {0x40, 0x00, 0x00, 0x00}},
      {std::nan(""), {0x40, 0x00, 0x00, 0x00}},
      {std::pow(16.0, -65), {0x00, 0x10, 0x00, 0x00}}, // smallest normalised still fits
  };
  for (const Case& c : cases) {
    auto b = Ibm(c.x);
    EXPECT_EQ(Bytes(b.begin(), b.end()), Bytes(c.bytes.begin(), c.bytes.end())) << c.x;
  }
}

TEST(RawValues, IbmRoundTripAndFileOutput) {
  // A normalised fraction may be as small as 1/16, so rounding to a multiple of 2^-24 can cost
  // 2^-21, about 4.8e-7 of the value. The tolerance of 1e-6 lies just above that.
  for (double x : {3.14159265, -2.5e-7, 123456.789, -9.87e40, 7.1e-70, 65535.0, 1.0e75, 17.0}) {
    auto b = Ibm(x);
    double back = IbmFloatToDouble(b.data(), kLn16);
    EXPECT_NEAR(back, x, 1e-6 * std::fabs(x)) << x;
  }
  TempDir dir;
  const std::string name = dir.file("ibm.bin");
  {
    TBinaryFile file(name);
    ASSERT_TRUE(file.Create(1));
    WriteIbmFloat(file, -118.625);
    WriteIbmFloat(file, 1.0);
    WriteIbmFloat(file, 0.0);
    EXPECT_EQ(file.IOResult(), 0);
  }
  EXPECT_EQ(testsupport::ReadAllBytes(name),
            (Bytes{0xC2, 0x76, 0xA0, 0x00, 0x41, 0x10, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00}));
}
