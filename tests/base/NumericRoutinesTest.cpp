/*
 * Checks free numeric routines, from signs, powers and bit access to geometry, array statistics
 * and a small linear solver, mostly through tables of worked cases. The random tests share the
 * seed in RandomGenerator and set it themselves, so their order does not matter. The solver's
 * matrices and vectors are filled from index 1. LUDecompose() must run before LUBackSubstitute(),
 * which needs the factored matrix and the row index it leaves behind.
 */
#include "base/NumericRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

} // namespace

// Zero counts as positive, also with a minus sign in front; NaN compares false with zero and ends
// up negative.
TEST(NumericSigns, SignsMinimaAndFloor) {
  EXPECT_EQ(SignOf(0.0f), 1);
  EXPECT_EQ(SignOf(-0.0f), 1);
  EXPECT_EQ(SignOf(-1e-30f), -1);
  EXPECT_EQ(SignOf(kNaN), -1);
  EXPECT_EQ(IntegerSign(0), 1);
  EXPECT_EQ(IntegerSign(-3), -1);
  EXPECT_EQ(LongIntSign(-5000000000LL), -1);
  EXPECT_EQ(MinOfSingles(2.0f, -1.0f), -1.0f);
  EXPECT_EQ(MinSingle(2.0f, 3.0f), 2.0f);
  EXPECT_EQ(MaxSingle(2.0f, 3.0f), 3.0f);
  EXPECT_EQ(FloorOfSingle(-2.0f), -3); // an integral negative value still steps down
  EXPECT_EQ(FloorOfSingle(2.7f), 2);
  EXPECT_EQ(FloorOfSingle(-2.5f), -3);
  EXPECT_EQ(FloorOfSingle(0.0f), 0);
  EXPECT_EQ(FloorOfSingle(-1e20f), INT32_MIN); // saturates instead of overflowing
}

TEST(NumericSigns, LogarithmsOfNonPositiveValuesAreZero) {
  EXPECT_FLOAT_EQ(Log10Safe(1000.0f), 3.0f);
  EXPECT_FLOAT_EQ(LnSafe(std::exp(2.0f)), 2.0f);
  EXPECT_EQ(Log10Safe(0.0f), 0.0f);
  EXPECT_EQ(Log10Safe(-5.0f), 0.0f);
  EXPECT_EQ(LnSafe(-1.0f), 0.0f);
  EXPECT_EQ(LnSafe(kNaN), 0.0f);
  EXPECT_FLOAT_EQ(TenToThe(2.0f), 100.0f);
  // Amplitude decibels divide by 20: 20 dB gives 10^1, and -6 dB gives 10^-0.3, about 0.501.
  EXPECT_FLOAT_EQ(DecibelToAmplitude(20.0f), 10.0f);
  EXPECT_FLOAT_EQ(DecibelToAmplitude(-6.0f), 0.5011872f);
}

TEST(NumericPowers, PowerSignedKeepsTheSignOfOddRootsAndPowers) {
  struct Case {
    double base, exponent, expected;
  };
  // A negative base gives a negative result when the exponent or its reciprocal is close to an odd
  // integer of tested size; otherwise the power of the magnitude is returned. 3.000005 is odd for
  // the sign, but the power uses it as given. A base as tiny as 1e-21 counts as zero and gives 0
  // even for exponent 0.
  const Case cases[] = {
      {-2.0, 3.0, -8.0},
      {-2.0, 2.0, 4.0},
      {-2.0, 0.5, std::sqrt(2.0f)}, // no complex results
      {-8.0, 1.0 / 3.0, -2.0},      // reciprocal is odd
      {-32.0, 0.2, -2.0},           // 1/5
      {-2.0, -1.0, -0.5},           // odd of either sign
      {-2.0, 0.0, 1.0},             // 0 is even; no reciprocal taken
      {-2.0, 3.000005, -std::pow(2.0, 3.000005)},
      {-1.0, 31999.0, -1.0},
      {-1.0, 40001.0, 1.0}, // odd, but beyond the tested magnitudes
      {1e-21, 0.0, 0.0},
      {-1e-20, 2.0, 0.0},
      {3.0, 2.0, 9.0},
  };
  // The tolerance scales with the expected value and so is zero for the rows that expect 0, which
  // must match exactly.
  for (const Case& c : cases)
    EXPECT_NEAR(PowerSigned(c.base, c.exponent), c.expected, 1e-6 * std::fabs(c.expected))
        << c.base << "^" << c.exponent;
  // The value passes through single precision.
  EXPECT_EQ(PowerSigned(3.0, 0.5), static_cast<double>(static_cast<float>(std::sqrt(3.0))));
}

TEST(NumericAngles, ArcFunctionsAtTheirLimits) {
  EXPECT_EQ(ArcSinSafe(1.0f), 1.5707964f);
  EXPECT_EQ(ArcSinSafe(-1.0f), -1.5707964f);
  EXPECT_FLOAT_EQ(ArcSinSafe(0.5f), static_cast<float>(kPi / 6));
  EXPECT_EQ(ArcSinSafe(1.5f), 1.5707964f); // beyond the range: its end
  EXPECT_EQ(ArcSinSafe(-3.0f), -1.5707964f);
  EXPECT_EQ(ArcCosViaArcTan(0.0f), 1.5707964f);
  // The result for -0.5 is -pi/3, where std::acos would give 2*pi/3, so callers cannot assume a
  // range of 0 to pi.
  EXPECT_NEAR(ArcCosViaArcTan(-0.5f), -1.0471976f, 1e-6);
  EXPECT_FLOAT_EQ(ArcCosViaArcTan(0.5f), static_cast<float>(kPi / 3));
  EXPECT_EQ(ArcCosViaArcTan(1.5f), 0.0f);
  EXPECT_FALSE(std::isnan(ArcCosViaArcTan(-2.0f)));
  EXPECT_FLOAT_EQ(TanSafe(0.5f), std::tan(0.5f));
  EXPECT_EQ(TanSafe(0.0f), 0.0f);
}

TEST(NumericAngles, VectorAngleCoversAllQuadrants) {
  struct Case {
    double y, x, expected;
  };
  // y comes first, as in std::atan2, but the angle runs from 0 up to 2*pi: (-1, 1) gives 7*pi/4
  // where atan2 gives -pi/4. The origin has no direction and gives 0.
  const Case cases[] = {
      {0, 0, 0.0},     {-1, 0, 4.71238898038469}, {0, -1, kPi},          {2, 0, kPi / 2},      {0, 3, 0.0},
      {1, 1, kPi / 4}, {1, -1, 3 * kPi / 4},      {-1, -1, 5 * kPi / 4}, {-1, 1, 7 * kPi / 4},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(VectorAngle(c.y, c.x), c.expected, 1e-12) << c.y << "," << c.x;

  double x = 0, y = 2, radius = 0, angle = 0;
  CartesianToPolar(x, y, radius, angle);
  EXPECT_DOUBLE_EQ(radius, 2.0);
  EXPECT_DOUBLE_EQ(angle, kPi / 2);
  x = -3;
  y = -4;
  CartesianToPolar(x, y, radius, angle);
  EXPECT_DOUBLE_EQ(radius, 5.0);
  EXPECT_NEAR(angle, kPi + std::atan(4.0 / 3.0), 1e-12);
}

TEST(NumericAngles, IsNearMultiple) {
  EXPECT_TRUE(IsNearMultiple(10.05f, 2.5f, 0.1f));
  EXPECT_TRUE(IsNearMultiple(-10.0f, -2.5f, 0.01f));
  EXPECT_FALSE(IsNearMultiple(11.3f, 2.5f, 0.1f)); // nearest multiple is 12.5
  EXPECT_TRUE(IsNearMultiple(0.3f, 1.0f, 0.5f));   // k < 1 compares |value| itself
  EXPECT_FALSE(IsNearMultiple(0.3f, 1.0f, 0.2f));
  EXPECT_TRUE(IsNearMultiple(0.0f, 0.0f, 0.1f)); // only 0 is a multiple of a zero step
  EXPECT_FALSE(IsNearMultiple(1.0f, 0.0f, 0.1f));
  // A huge ratio must not overflow; any value is within half a step of a multiple.
  EXPECT_TRUE(IsNearMultiple(3e38f, 1e-38f, 1.0f));
}

TEST(NumericBits, ByteBitsAndNibbles) {
  EXPECT_EQ(GetBitOfByte(0xA5, 0), 1);
  EXPECT_EQ(GetBitOfByte(0xA5, 1), 0);
  EXPECT_EQ(GetBitOfByte(0xA5, 7), 1);
  EXPECT_EQ(GetBitOfByte(0xFF, 8), 0);
  EXPECT_EQ(GetBitOfByte(0xFF, -1), 0);
  std::uint8_t b = 0;
  SetBitOfByte(b, 1, 7);
  EXPECT_EQ(b, 0x80);
  SetBitOfByte(b, 1, 0);
  EXPECT_EQ(b, 0x81);
  SetBitOfByte(b, 3, 7); // any value >= 2 clears
  EXPECT_EQ(b, 0x01);
  SetBitOfByte(b, 0, 0);
  EXPECT_EQ(b, 0x00);
  SetBitOfByte(b, 1, 8); // no such bit: unchanged
  EXPECT_EQ(b, 0x00);
  EXPECT_EQ(LowNibble(0xA7), 0x07);
  EXPECT_EQ(HighNibble(0xA7), 0x0A);
}

TEST(NumericBits, WordBitsBySubtraction) {
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(GetBitOfWord(0xA5A5, n), (0xA5A5 >> n) & 1) << n;
    EXPECT_EQ(GetBitOfWord(70000, n), 1) << n; // outside 0..65535: all ones
    EXPECT_EQ(GetBitOfWord(-5, n), 0) << n;    // negative: all zeros
  }
  EXPECT_EQ(GetBitOfWord(0xFFFF, 16), 0);
  // v carries over from call to call: 5, 7, 7, 6, 4, then 4 + 32768 = 0x8004.
  std::int32_t v = 5;
  SetBitOfInteger(v, 1, 1);
  EXPECT_EQ(v, 7);
  SetBitOfInteger(v, 1, 1); // already set
  EXPECT_EQ(v, 7);
  SetBitOfInteger(v, 0, 0);
  EXPECT_EQ(v, 6);
  SetBitOfInteger(v, 2, 1);
  EXPECT_EQ(v, 4);
  SetBitOfInteger(v, 1, 15);
  EXPECT_EQ(v, 0x8004);
  // 70000 reads as all ones, so clearing bit 3 takes its weight off.
  v = 70000;
  // 70000 - 8 = 69992, although bit 3 of 70000 is really 0: the bit is judged from the value as
  // read, and the weight comes off the value as stored.
  SetBitOfInteger(v, 0, 3);
  EXPECT_EQ(v, 69992);
}

TEST(NumericBits, AssemblyOfWordsLongsAndHexText) {
  std::uint16_t w = 0;
  // The first byte is the most significant one, in the word as in the long.
  MakeWordFromBytes(w, 0x12, 0x34);
  EXPECT_EQ(w, 0x1234);
  std::int32_t v = 0;
  MakeLongFromBytes(v, 0x12, 0x34, 0x56, 0x78);
  EXPECT_EQ(v, 0x12345678);
  MakeLongFromBytes(v, 0xFF, 0xFF, 0xFF, 0xFE);
  EXPECT_EQ(v, -2);
  // A character that is no upper-case hex digit is passed over without ending the number, so "1aF"
  // reads as 1F, which is 16 + 15 = 31.
  EXPECT_EQ(HexTextToWord("1aF"), 31); // lower-case a is skipped
  EXPECT_EQ(HexTextToWord("12 34"), 0x1234);
  EXPECT_EQ(HexTextToWord("FFFF1"), 0xFFF1); // the high digits drop out
  EXPECT_EQ(HexTextToWord("0xG"), 0);
  EXPECT_EQ(HexTextToWord(""), 0);
  EXPECT_TRUE(IsBlankText(""));
  EXPECT_TRUE(IsBlankText("   "));
  EXPECT_FALSE(IsBlankText(" \t"));
  EXPECT_FALSE(IsBlankText(" a "));
}

TEST(NumericSizes, PowersOfTwo) {
  // The smallest size is 2, also for zero and negative input. The power of two above INT32_MAX
  // would be 2^31, which a signed 32-bit integer cannot hold, so the result stops at 2^30 and is
  // then smaller than n.
  const std::pair<int, int> next[] = {{-5, 2}, {0, 2}, {1, 2},       {2, 2},       {3, 4},
                                      {4, 4},  {5, 8}, {1024, 1024}, {1025, 2048}, {INT32_MAX, 1 << 30}};
  for (auto [n, expected] : next) {
    std::int32_t size = -1;
    NextPowerOfTwo(n, size);
    EXPECT_EQ(size, expected) << n;
    EXPECT_EQ(NextPowerOfTwo(n), expected) << n;
  }
  const std::pair<int, int> logs[] = {{-3, 0}, {0, 0},     {1, 0},     {2, 1},
                                      {5, 3},  {1024, 10}, {1025, 11}, {INT32_MAX, 31}};
  for (auto [n, expected] : logs)
    EXPECT_EQ(CeilLog2(n), expected) << n;
}

TEST(NumericAxisSteps, AxisPowerOfTenStep) {
  struct Case {
    float min, max, expected;
  };
  // The step is the largest power of ten that fits at least twice into the span: 25 holds 10
  // twice, 19 does not and gets 1. An empty or reversed span gives 0.1.
  const Case cases[] = {{0, 25, 10},   {0, 19, 1},      {0, 1.5f, 0.1f}, {0, 2, 1},
                        {0, 200, 100}, {0, 199.9f, 10}, {5, 0, 0.1f},    {3, 3, 0.1f}};
  for (const Case& c : cases) {
    float min = c.min, max = c.max, step = -1;
    AxisPowerOfTenStep(min, max, step);
    EXPECT_FLOAT_EQ(step, c.expected) << c.min << ".." << c.max;
  }
}

TEST(NumericAxisSteps, RoundToPowerOfTenStepMovesOneStepOutward) {
  struct Case {
    bool findStep, roundUp;
    float stepIn, x, expected, stepOut;
  };
  // With findStep the step is the largest power of ten strictly below |x|, and x moves to the next
  // multiple in the asked direction: 237 goes to 300 or 200. For magnitudes below 1 the step works
  // as a divisor: 0.037 * 100 = 3.7 goes up to 4, and 4 / 100 = 0.04.
  const Case cases[] = {
      {true, true, 0, 237, 300, 100},
      {true, true, 0, 200, 300, 100}, // an exact multiple still moves
      {true, true, 0, 100, 110, 10},  // step strictly below |x|
      {true, false, 0, 237, 200, 100},
      {true, false, 0, -237, -300, 100},
      {true, true, 0, -237, -200, 100},
      {true, true, 0, 0.037f, 0.04f, 100}, // inverse step
      {true, false, 0, 0.037f, 0.03f, 100},
      {true, false, 0, -0.037f, -0.04f, 100},
      {true, true, 0, 1, 1, 1},
      {true, true, 0, -1, -1, 1},
      {false, true, 50, 237, 250, 50},
      {false, true, 20, 0.037f, 0.05f, 20},
      {false, true, 0, 237, 237, 0}, // no usable step: x unchanged
      {true, true, 7, 0, 0, 7},      // x = 0: step untouched
  };
  for (const Case& c : cases) {
    float step = c.stepIn;
    float r = RoundToPowerOfTenStep(step, c.findStep, c.roundUp, c.x);
    EXPECT_FLOAT_EQ(r, c.expected) << c.x << " findStep " << c.findStep << " roundUp " << c.roundUp;
    EXPECT_FLOAT_EQ(step, c.stepOut) << c.x;
  }
}

TEST(NumericRandom, UniformGeneratorIsTheLinearCongruentialOne) {
  SetRandomSeed(0);
  // Each draw replaces the seed by seed * 134775813 + 1, modulo 2^32, and returns it divided by
  // 2^32. From 0 that gives 1, then 134775814.
  EXPECT_EQ(RandomUniform(), 1.0 / 4294967296.0);
  EXPECT_EQ(RandomGenerator.RandSeed, 1u);
  EXPECT_EQ(RandomUniform(), 134775814.0 / 4294967296.0);
  SetRandomSeed(0xFFFFFFF0u);
  for (int i = 0; i < 1000; ++i) {
    double u = RandomUniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    std::int32_t k = RandomInteger(4);
    ASSERT_GE(k, 0);
    ASSERT_LE(k, 3);
  }
}

TEST(NumericRandom, GaussianRandomUsesTheSpareOnEverySecondCall) {
  SetRandomSeed(12345);
  float spare = 0;
  std::int32_t haveSpare = 0;
  // One round produces two deviates: the first is returned and the other kept in the caller's
  // spare until the next call hands it out.
  float first = GaussianRandom(spare, haveSpare);
  EXPECT_EQ(haveSpare, 1);
  const float cached = spare;
  const std::uint32_t seedAfterFirst = RandomGenerator.RandSeed;
  float second = GaussianRandom(spare, haveSpare);
  EXPECT_EQ(second, cached);
  EXPECT_EQ(haveSpare, 0);
  EXPECT_EQ(RandomGenerator.RandSeed, seedAfterFirst); // no uniform deviates drawn
  EXPECT_NE(first, second);

  // Same seed, same sequence.
  SetRandomSeed(12345);
  spare = 0;
  haveSpare = 0;
  EXPECT_EQ(GaussianRandom(spare, haveSpare), first);

  // Mean 0 and variance 1.
  SetRandomSeed(99);
  haveSpare = 0;
  // With 200000 samples the standard error is about 0.0022 for the mean and 0.0032 for the
  // variance, so both tolerances leave more than four standard errors. The fixed seed makes the
  // outcome repeatable.
  const int count = 200000;
  double sum = 0, sumSq = 0;
  for (int i = 0; i < count; ++i) {
    double g = GaussianRandom(spare, haveSpare);
    sum += g;
    sumSq += g * g;
  }
  double mean = sum / count;
  EXPECT_NEAR(mean, 0.0, 0.01);
  EXPECT_NEAR(sumSq / count - mean * mean, 1.0, 0.02);
}

TEST(NumericGeometry, NmeaDegreesAndTimes) {
  double d = 0;
  // The last two digits before the point start the minutes and those above are degrees: 4530.5 is
  // 45 degrees and 30.5 minutes. 12.0 is all minutes, 12 / 60 = 0.2.
  DegMinToDegrees(d, 4530.5);
  EXPECT_NEAR(d, 45.0 + 30.5 / 60.0, 1e-12);
  DegMinToDegrees(d, -4530.5); // the sign is kept throughout
  EXPECT_NEAR(d, -(45.0 + 30.5 / 60.0), 1e-12);
  DegMinToDegrees(d, 12.0);
  EXPECT_NEAR(d, 0.2, 1e-12);
  double s = 0;
  // Read as 12:34:56.78, which is 45296.78 seconds.
  HhMmSsToSeconds(s, 123456.78);
  EXPECT_NEAR(s, 12 * 3600 + 34 * 60 + 56.78, 1e-9);
  HhMmSsToSeconds(s, 59.5);
  EXPECT_NEAR(s, 59.5, 1e-12);
}

TEST(NumericGeometry, LinesFeetAndDistances) {
  double slope = -1, intercept = -1, xv = -1;
  bool vertical = true;
  LineThroughTwoPoints(0, 1, 2, 5, slope, intercept, xv, vertical);
  EXPECT_DOUBLE_EQ(slope, 2.0);
  EXPECT_DOUBLE_EQ(intercept, 1.0);
  EXPECT_EQ(xv, 0.0);
  EXPECT_FALSE(vertical);
  LineThroughTwoPoints(3, 1, 3, 5, slope, intercept, xv, vertical);
  EXPECT_TRUE(vertical);
  EXPECT_EQ(xv, 3.0);
  // A vertical line has no slope or intercept, so both are set to 0 and mean nothing unless the
  // flag is tested first.
  EXPECT_EQ(slope, 0.0);
  EXPECT_EQ(intercept, 0.0);
  // A difference that is zero in single precision counts as vertical.
  LineThroughTwoPoints(1, 0, 1 + 1e-50, 1, slope, intercept, xv, vertical);
  EXPECT_TRUE(vertical);

  double fx = 0, fy = 0;
  // The foot of (0, 2) on y = x is (1, 1). The last two arguments describe a vertical line, whose
  // x then replaces slope and intercept.
  PerpendicularFootOnLine(0, 2, fx, fy, 1.0, 0.0, 0.0, false);
  EXPECT_NEAR(fx, 1.0, 1e-6);
  EXPECT_NEAR(fy, 1.0, 1e-6);
  PerpendicularFootOnLine(5, 7, fx, fy, 0.0, 0.0, 3.0, true);
  EXPECT_EQ(fx, 3.0);
  EXPECT_EQ(fy, 7.0);
  PerpendicularFootOnLine(5, 7, fx, fy, 0.0, 4.0, 0.0, false);
  EXPECT_EQ(fx, 5.0);
  EXPECT_EQ(fy, 4.0);

  // Arguments x1, x2, y1, y2: the line through (0, 0) and (2, 0).
  EXPECT_DOUBLE_EQ(PointToLineDistance(0, 2, 0, 0, 0, 1), 0.5);
  EXPECT_DOUBLE_EQ(PointToLineDistance(0, 0, 3, 4, 0, 0), 0.0); // line x = 0 through (0,3), (0,4)
  EXPECT_EQ(PointToLineDistance(1, 1, 1, 1, 5, 5), 0.0);        // coinciding points
}

TEST(NumericGeometry, RotateXYZByEachAngle) {
  struct Case {
    float cC, sC, cB, sB, cA, sA;
    float in[3], out[3];
  };
  const Case cases[] = {
      {1, 0, 1, 0, 0, 1, {1, 0, 0}, {0, -1, 0}}, // A: x-y plane
      {1, 0, 0, 1, 1, 0, {1, 0, 0}, {0, 0, 1}},  // B: x-z plane
      {0, 1, 1, 0, 1, 0, {0, 1, 0}, {0, 0, -1}}, // C: y-z plane
      {1, 0, 1, 0, 1, 0, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    float x = c.in[0], y = c.in[1], z = c.in[2];
    RotateXYZ(x, y, z, c.cC, c.sC, c.cB, c.sB, c.cA, c.sA);
    EXPECT_FLOAT_EQ(x, c.out[0]);
    EXPECT_FLOAT_EQ(y, c.out[1]);
    EXPECT_FLOAT_EQ(z, c.out[2]);
  }
  // A general rotation keeps the length.
  float a = 0.3f, b = -1.1f, cc = 2.0f;
  float x = 1, y = 2, z = 3;
  RotateXYZ(x, y, z, std::cos(cc), std::sin(cc), std::cos(b), std::sin(b), std::cos(a), std::sin(a));
  EXPECT_NEAR(x * x + y * y + z * z, 14.0f, 1e-4);
}

TEST(NumericGeometry, PlanesThroughThreePoints) {
  struct Case {
    double p[9];
    double A, B, C, D;
  };
  // The coefficients satisfy A*x + B*y + C*z + D = 0. The y = 3 row also fixes the sign: the cross
  // product of its edges in point order is (0, -1, 0), yet B is expected as 1.
  const Case cases[] = {
      {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 1, 1, -1}, {{0, 0, 2, 1, 0, 2, 0, 1, 2}, 0, 0, 1, -2}, // z = 2
      {{5, 0, 0, 5, 1, 0, 5, 0, 1}, 1, 0, 0, -5},                                             // x = 5
      {{0, 0, 0, 0, 1, 0, 0, 0, 1}, 1, 0, 0, 0},  // x = 0 is a plane as well
      {{0, 3, 0, 1, 3, 0, 0, 3, 1}, 0, 1, 0, -3}, // y = 3
      {{0, 0, 0, 1, 1, 1, 2, 2, 2}, 0, 0, 0, 0},  // collinear: no plane
  };
  for (const Case& c : cases) {
    double A = 9, B = 9, C = 9, D = 9;
    const double* p = c.p;
    PlaneThroughThreePoints(A, B, C, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], D);
    EXPECT_DOUBLE_EQ(A, c.A);
    EXPECT_DOUBLE_EQ(B, c.B);
    EXPECT_DOUBLE_EQ(C, c.C);
    EXPECT_DOUBLE_EQ(D, c.D);
  }

  // x + y + z - 1 leaves 0.01 here, inside 0.02 and outside 0.005; a negative tolerance counts by
  // its magnitude.
  EXPECT_TRUE(PointNearPlane(0.5, 0.5, 0.01, 1, 1, 1, -1, 0.02));
  EXPECT_TRUE(PointNearPlane(0.5, 0.5, 0.01, 1, 1, 1, -1, -0.02));
  EXPECT_FALSE(PointNearPlane(0.5, 0.5, 0.01, 1, 1, 1, -1, 0.005));

  // The coordinates carry over through the calls. With z asked for, its old value 9 is ignored: 1
  // - 0.25 - 0.25 = 0.5.
  double x = 0.25, y = 0.25, z = 9;
  SolvePlaneForCoordinate(x, y, z, 1, 1, 1, -1, false, false, true);
  EXPECT_DOUBLE_EQ(z, 0.5);
  SolvePlaneForCoordinate(x, y, z, 1, 1, 1, -1, true, false, true); // x has priority
  EXPECT_DOUBLE_EQ(x, 0.25);
  EXPECT_DOUBLE_EQ(z, 0.5);
  // With A = 0 the equation cannot be solved for x; the result is -D = 7, without the y and z
  // terms.
  SolvePlaneForCoordinate(x, y, z, 0, 1, 1, -7, true, false, false); // zero coefficient: -D
  EXPECT_DOUBLE_EQ(x, 7.0);
  SolvePlaneForCoordinate(x, y, z, 1, 1, 1, -1, false, false, false);
  EXPECT_DOUBLE_EQ(x, 7.0);
  EXPECT_DOUBLE_EQ(y, 0.25);
  EXPECT_DOUBLE_EQ(z, 0.5);
}

TEST(NumericArrays, ReplaceNanByZeroKeepsInfinitiesAndStaysInTheArray) {
  std::vector<float> v = {kNaN, 1.0f, kNaN, kInf, -kNaN, -kInf};
  EXPECT_TRUE(ReplaceNanByZero(v, 5));
  EXPECT_TRUE(std::isnan(v[0])); // element 0 is not part of the array
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_EQ(v[2], 0.0f);
  EXPECT_EQ(v[3], kInf);
  EXPECT_EQ(v[4], 0.0f);
  EXPECT_EQ(v[5], -kInf);

  std::vector<float> w = {0.0f, kNaN, kNaN};
  EXPECT_FALSE(ReplaceNanByZero(w, 10)); // count beyond the array is refused ...
  EXPECT_EQ(w[1], 0.0f);                 // ... after cleaning what exists
  EXPECT_EQ(w[2], 0.0f);
  EXPECT_TRUE(ReplaceNanByZero(w, 0));
}

TEST(NumericArrays, RangeMeanOrMedian) {
  const std::vector<float> v = {99, 1, 5, 3, 4, 2};
  // Elements 1 to 4 sort to 1, 3, 4, 5, so mode 1, the median, gives 4. Modes 0 and 7 both give
  // the mean, 13 / 4 = 3.25.
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(v, 1, 4, 1), 4.0f); // upper of the two middle values
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(v, 1, 4, 0), 3.25f);
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(v, 1, 4, 7), 3.25f);
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(v, 1, 5, 1), 3.0f);
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(v, 2, 2, 1), 5.0f);
  EXPECT_EQ(RangeMeanOrMedian(v, 4, 3, 1), 0.0f);
  EXPECT_EQ(RangeMeanOrMedian(v, 4, 3, 0), 0.0f);
  EXPECT_EQ(v, (std::vector<float>{99, 1, 5, 3, 4, 2})); // the caller's values keep their order
  // A range past the array is clipped to it.
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(v, 1, 100, 0), 3.0f);
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(v, -3, 0, 0), 99.0f);
  EXPECT_EQ(RangeMeanOrMedian(v, 10, 20, 1), 0.0f);
  // Ties and a NaN, which counts as the smallest value.
  const std::vector<float> t = {0, 2, 2, 2, 1};
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(t, 1, 4, 1), 2.0f);
  const std::vector<float> n = {0, 1, kNaN, 3};
  EXPECT_FLOAT_EQ(RangeMeanOrMedian(n, 1, 3, 1), 1.0f);
  // The mean is summed in double precision.
  std::vector<float> big(20001, 0.1f);
  // Lies outside the range; if it were included, the mean would be off by about 5000.
  big[0] = 1e8f;
  EXPECT_NEAR(RangeMeanOrMedian(big, 1, 20000, 0), 0.1f, 1e-7);
}

namespace {

// Rows and columns are filled from index 1, as the solver expects; row 0 and column 0 stay zero.
// Nothing checks the size, so the lists must fit the matrix.
TSolverMatrix MatrixOf(std::initializer_list<std::initializer_list<double>> rows) {
  TSolverMatrix m{};
  int i = 1;
  for (const auto& row : rows) {
    int j = 1;
    for (double v : row)
      m[i][j++] = v;
    ++i;
  }
  return m;
}

} // namespace

TEST(NumericSolver, InverseTimesMatrixIsTheIdentity) {
  const TSolverMatrix original = MatrixOf({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}});
  TSolverMatrix a = original, inverse{};
  bool singular = true;
  InvertMatrixLU(a, inverse, 3, singular);
  ASSERT_FALSE(singular);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double sum = 0;
      for (int k = 1; k <= 3; ++k)
        sum += original[i][k] * inverse[k][j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
    }
}

TEST(NumericSolver, PivotingParityAndBackSubstitution) {
  // The zero in the first place cannot be a pivot, so row 2 is moved up: index[1] becomes 2 and
  // the parity changes to -1.
  TSolverMatrix a = MatrixOf({{0, 1}, {1, 0}}); // needs a row exchange
  TSolverIndex index{};
  bool singular = true;
  double parity = 0;
  LUDecompose(a, 2, index, singular, parity);
  EXPECT_FALSE(singular);
  EXPECT_EQ(parity, -1.0);
  EXPECT_EQ(index[1], 2);
  TSolverVector b{};
  b[1] = 3;
  b[2] = 5;
  // The solution replaces the right-hand side in b. The system reads x2 = 3 and x1 = 5.
  LUBackSubstitute(a, 2, index, b);
  EXPECT_DOUBLE_EQ(b[1], 5.0);
  EXPECT_DOUBLE_EQ(b[2], 3.0);

  // A leading zero of b is skipped in the forward pass without changing the answer.
  a = MatrixOf({{2, 1}, {1, 3}});
  LUDecompose(a, 2, index, singular, parity);
  EXPECT_EQ(parity, 1.0);
  b = {};
  b[2] = 5;
  LUBackSubstitute(a, 2, index, b);
  EXPECT_NEAR(b[1], -1.0, 1e-12);
  EXPECT_NEAR(b[2], 2.0, 1e-12);
}

TEST(NumericSolver, SingularCases) {
  TSolverMatrix a = MatrixOf({{1, 2}, {0, 0}});
  TSolverMatrix inverse{};
  // A marker: the inverse must be left alone when the matrix is singular.
  inverse[1][1] = 42;
  bool singular = false;
  InvertMatrixLU(a, inverse, 2, singular);
  EXPECT_TRUE(singular); // an all-zero row
  EXPECT_EQ(inverse[1][1], 42.0);

  // Rank-deficient without a zero row: the zero pivot becomes 1e-20.
  a = MatrixOf({{1, 2}, {2, 4}});
  TSolverIndex index{};
  double parity = 0;
  // Row 2 is twice row 1, so elimination leaves a zero pivot. The flag stays false because the
  // tiny replacement lets the factoring go on; a false flag therefore does not prove full rank.
  LUDecompose(a, 2, index, singular, parity);
  EXPECT_FALSE(singular);
  EXPECT_EQ(a[2][2], 1e-20);

  // Orders the arrays cannot hold.
  for (int n : {0, -1, kSolverMaxOrder + 1}) {
    LUDecompose(a, n, index, singular, parity);
    EXPECT_TRUE(singular) << n;
  }
  // A back substitution with an index that does not fit leaves b alone.
  TSolverIndex bad{};
  TSolverVector b{};
  b[1] = 1;
  LUBackSubstitute(a, 2, bad, b);
  EXPECT_EQ(b[1], 1.0);
}

TEST(NumericSolver, ProjectiveTransformFromFourPoints) {
  // Eight coefficients are free and the ninth is fixed at 1, so four points with two equations
  // each determine them.
  const TProjectiveCoefficients truth = {1.2, 0.1, 3.0, -0.2, 0.9, -1.0, 0.001, 0.002, 1.0};
  auto map = [&](double x, double y, double& X, double& Y) {
    double w = truth[6] * x + truth[7] * y + 1.0;
    X = (truth[0] * x + truth[1] * y + truth[2]) / w;
    Y = (truth[3] * x + truth[4] * y + truth[5]) / w;
  };
  TFourPoints x = {0, 10, 10, 0}, y = {0, 0, 10, 10}, X{}, Y{};
  for (int k = 0; k < 4; ++k)
    map(x[k], y[k], X[k], Y[k]);
  TSolverMatrix work{}, inverse{};
  TProjectiveCoefficients coeffs{};
  bool singular = true;
  ComputeProjectiveTransform(work, inverse, x, y, X, Y, coeffs, singular);
  ASSERT_FALSE(singular);
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(coeffs[k], truth[k], 1e-10) << k;

  double Xp = 0, Yp = 0, Xe = 0, Ye = 0;
  ApplyProjectiveTransform(coeffs, 3.5, 7.25, Xp, Yp);
  map(3.5, 7.25, Xe, Ye);
  EXPECT_NEAR(Xp, Xe, 1e-9);
  EXPECT_NEAR(Yp, Ye, 1e-9);

  // Survey-sized coordinates solve as well.
  TFourPoints ex = {500000, 500100, 500100, 500000}, ny = {5600000, 5600000, 5600100, 5600100};
  TFourPoints u = {0, 100.5, 99.0, -1.0}, v = {0, 0.5, 101.0, 100.0};
  ComputeProjectiveTransform(work, inverse, ex, ny, u, v, coeffs, singular);
  EXPECT_FALSE(singular);

  // Degenerate source points have no transform; the zero pivots the
  // decomposition papers over must not come back as success.
  TFourPoints same = {1, 1, 1, 1};
  ComputeProjectiveTransform(work, inverse, same, same, X, Y, coeffs, singular);
  EXPECT_TRUE(singular);
  // A projective map keeps straight lines straight, but the points (0, 0), (1, 0), (2, 0) are sent
  // to targets that do not lie on one line, so no such map exists.
  TFourPoints cx = {0, 1, 2, 0}, cy = {0, 0, 0, 1}; // three on one line, targets not
  TFourPoints tx = {0, 1, 2, 0}, ty = {0, 0, 1, 1};
  ComputeProjectiveTransform(work, inverse, cx, cy, tx, ty, coeffs, singular);
  EXPECT_TRUE(singular);
}

TEST(NumericSolver, ApplyProjectiveTransformAffineAndZeroDenominator) {
  // The last row 0, 0, 1 makes the divisor 1: X = 2*4 + 1 = 9 and Y = 3*5 - 1 = 14.
  const TProjectiveCoefficients affine = {2, 0, 1, 0, 3, -1, 0, 0, 1};
  double X = 0, Y = 0;
  ApplyProjectiveTransform(affine, 4, 5, X, Y);
  EXPECT_DOUBLE_EQ(X, 9.0);
  EXPECT_DOUBLE_EQ(Y, 14.0);
  const TProjectiveCoefficients vanishing = {1, 0, 0, 0, 1, 0, -1, 0, 1};
  // Kept when the divisor is zero, so a caller finds its earlier values in X and Y.
  X = 7;
  Y = 8;
  ApplyProjectiveTransform(vanishing, 1, 0, X, Y); // w = -1 + 1 = 0
  EXPECT_EQ(X, 7.0);
  EXPECT_EQ(Y, 8.0);
}
