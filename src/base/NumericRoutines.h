// The shared numeric library: signs, safe logarithms and angles, bit and byte
// assembly, power-of-two sizes for the transforms, Gaussian random numbers,
// axis steps, NMEA degree and time conversion, 2D lines, 3D planes and
// rotations, and a small dense solver for the four-point projective
// transform. Everything is a pure function of its arguments except the
// uniform random generator, whose seed is the one global of this unit.
//
// Precision: float is single, double is double, long double the extended
// type of the intermediate arithmetic. Where a routine stores an
// intermediate in single precision the comment says so, because the results
// differ in the last digits.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// ---- Uniform random generator ------------------------------------------
// The program-wide 32-bit linear congruential generator:
// seed := seed * 134775813 + 1 (mod 2^32), u := seed / 2^32.
struct TRandomGenerator {
  std::uint32_t RandSeed = 0;
};
inline TRandomGenerator RandomGenerator;

// Next uniform deviate in [0, 1) (exact in double: 32 bits of seed).
double RandomUniform();
// Next integer in 0..range-1 (the high 32 bits of seed * range); 0 for range <= 0.
std::int32_t RandomInteger(std::int32_t range);
void SetRandomSeed(std::uint32_t seed);
// Seeds from the low 32 bits of the high-resolution clock.
void RandomizeFromClock();

// ---- Signs, minima, logarithms -----------------------------------------
std::int32_t SignOf(float x); // +1 for x >= 0 (0 gives +1), -1 otherwise
std::int32_t IntegerSign(std::int32_t n);
std::int32_t LongIntSign(std::int64_t n);
float MinOfSingles(float a, float b);
float MinSingle(float a, float b);
float MaxSingle(float a, float b);
float Log10Safe(float x); // 0 for x <= 0
float LnSafe(float x);    // 0 for x <= 0
float TenToThe(float x);
float DecibelToAmplitude(float dB);
// trunc(x) for x >= 0, trunc(x) - 1 below (so -2.0 gives -3); saturates at the 32-bit limits.
std::int32_t FloorOfSingle(float x);

// ---- Powers and angles ---------------------------------------------------
// |base|^exponent, negative for a negative base when the exponent or its
// reciprocal is (within 1e-5) an odd integer; 0 for |base| <= 1e-20.
double PowerSigned(double base, double exponent);
float TanSafe(float x);         // 0 where cos(x) in single precision is 0
float ArcSinSafe(float x);      // +-pi/2 at and beyond +-1
float ArcCosViaArcTan(float x); // arctan(sqrt(1 - x^2) / x); pi/2 for x = 0
// Direction of the vector (x, y) in [0, 2*pi).
double VectorAngle(double y, double x);
void CartesianToPolar(double& x, double& y, double& radius, double& angle);
bool IsNearMultiple(float value, float step, float tolerance);

// ---- Bits and bytes ------------------------------------------------------
std::uint8_t GetBitOfByte(std::uint8_t b, std::int32_t n);
void SetBitOfByte(std::uint8_t& b, std::int32_t bitValue, std::int32_t n);
std::uint8_t LowNibble(std::uint8_t b);
std::uint8_t HighNibble(std::uint8_t b);
// Bit n (0..15) of a value 0..65535 by successive subtraction of the weights;
// 70000 reads as all ones, negative values as all zeros.
std::int32_t GetBitOfWord(std::int32_t w, std::int32_t n);
void SetBitOfInteger(std::int32_t& v, std::int32_t bitValue, std::int32_t n);
void MakeWordFromBytes(std::uint16_t& w, std::uint8_t hi, std::uint8_t lo);
// First byte most significant.
void MakeLongFromBytes(std::int32_t& v, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
// Value of the digits 0-9 and A-F (capitals only); every other character is skipped.
std::uint16_t HexTextToWord(std::string_view text);
// Empty or only blanks (a tab is not a blank).
bool IsBlankText(std::string_view text);

// ---- Sizes for transforms ------------------------------------------------
// Smallest power of two >= n, at least 2; capped at 2^30, the largest that an
// Integer holds.
void NextPowerOfTwo(std::int32_t n, std::int32_t& size);
std::int32_t NextPowerOfTwo(std::int32_t n);
// Smallest k >= 0 with 2^k >= n; 0 for n <= 1.
std::int32_t CeilLog2(std::int32_t n);

// ---- Axis steps ------------------------------------------------------------
// step := the largest power of ten not above (max - min) / 2, never below 0.1.
void AxisPowerOfTenStep(float& min, float& max, float& step);
// Rounds x one step outward to a multiple of a power of ten (see the .cpp).
float RoundToPowerOfTenStep(float& step, bool findStep, bool roundUp, float x);

// ---- Random numbers --------------------------------------------------------
// Normal deviate (mean 0, variance 1), polar Box-Muller; the second value of
// each pair waits in spare with haveSpare = 1.
float GaussianRandom(float& spare, std::int32_t& haveSpare);

// ---- Coordinates and geometry ----------------------------------------------
void DegMinToDegrees(double& degrees, double x); // NMEA DDMM.mmmm
void HhMmSsToSeconds(double& seconds, double x); // HHMMSS.ss
void LineThroughTwoPoints(double x1, double y1, double x2, double y2, double& slope, double& intercept,
                          double& xVertical, bool& vertical);
void PerpendicularFootOnLine(double px, double py, double& footX, double& footY, double slope,
                             double intercept, double xVertical, bool vertical);
// Triangle area over the base: half the perpendicular distance of P from the
// line through the two points; 0 when they coincide. Note the argument order.
double PointToLineDistance(double x1, double x2, double y1, double y2, double px, double py);
void RotateXYZ(float& x, float& y, float& z, float cosC, float sinC, float cosB, float sinB, float cosA,
               float sinA);
// A*x + B*y + C*z + D = 0 through three points; all four 0 for collinear points.
void PlaneThroughThreePoints(double& A, double& B, double& C, double x1, double y1, double z1, double x2,
                             double y2, double z2, double x3, double y3, double z3, double& D);
bool PointNearPlane(double x, double y, double z, double A, double B, double C, double D, double tolerance);
void SolvePlaneForCoordinate(double& x, double& y, double& z, double A, double B, double C, double D,
                             bool solveX, bool solveY, bool solveZ);

// ---- Arrays ------------------------------------------------------------------
// values[1..count] (element 0 unused): NaN elements become 0, infinities stay.
// False when count runs past the array; the elements that exist are cleaned.
bool ReplaceNanByZero(std::span<float> values, std::int32_t count);
// Mode 1: the median of values[first..last] (sorted descending, the element at
// first + (last - first) div 2, the upper middle for an even count); other
// modes the mean. 0 when last < first; the range is clipped to the array. The
// caller's values are not reordered.
float RangeMeanOrMedian(std::span<const float> values, std::int32_t first, std::int32_t last,
                        std::int32_t mode);

// ---- Linear algebra and the projective transform -----------------------------
// Square matrices and vectors indexed from 1 (row and column 0 unused) up to
// order kSolverMaxOrder, the 8 x 8 system of the projective transform.
inline constexpr int kSolverMaxOrder = 8;
using TSolverVector = std::array<double, kSolverMaxOrder + 1>;
using TSolverMatrix = std::array<TSolverVector, kSolverMaxOrder + 1>; // [row][column]
using TSolverIndex = std::array<std::int32_t, kSolverMaxOrder + 1>;
// Coefficients a, b, c, d, e, f, g, h, i of the 3 x 3 matrix by rows; i is 1.
using TProjectiveCoefficients = std::array<double, 9>;
using TFourPoints = std::array<double, 4>;

// Crout LU decomposition in place with implicit partial pivoting. An all-zero
// row (or an order outside 1..kSolverMaxOrder) sets singular; a zero pivot is
// replaced by 1e-20.
void LUDecompose(TSolverMatrix& a, std::int32_t n, TSolverIndex& index, bool& singular, double& parity);
// Solves a * x = b for the decomposed a; x is returned in b.
void LUBackSubstitute(const TSolverMatrix& a, std::int32_t n, const TSolverIndex& index, TSolverVector& b);
// a is destroyed (it holds the decomposition); inverse untouched when singular.
void InvertMatrixLU(TSolverMatrix& a, TSolverMatrix& inverse, std::int32_t n, bool& singular);
// Coefficients of the plane perspective map taking (x[k], y[k]) to (X[k], Y[k]), k = 0..3.
void ComputeProjectiveTransform(TSolverMatrix& work, TSolverMatrix& inverse, const TFourPoints& x,
                                const TFourPoints& y, const TFourPoints& X, const TFourPoints& Y,
                                TProjectiveCoefficients& coeffs, bool& singular);
// X, Y unchanged when the denominator g*x + h*y + i is 0.
void ApplyProjectiveTransform(const TProjectiveCoefficients& coeffs, double x, double y, double& X,
                              double& Y);
