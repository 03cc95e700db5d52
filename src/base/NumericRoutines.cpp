#include "base/NumericRoutines.h"

#include "platform/Rounding.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kHalfPiSingle = 1.5707964f;

// Round and Trunc for values that may lie beyond the 64-bit integer range:
// such values are already integral in extended precision, and NaN passes
// through instead of reaching an undefined integer conversion.
long double RoundWide(long double x) {
  return std::fabs(x) < 9.0e18L ? static_cast<long double>(platform::Round(x)) : x;
}
long double TruncWide(long double x) {
  return std::fabs(x) < 9.0e18L ? static_cast<long double>(platform::Trunc(x)) : x;
}

// True when v lies within 1e-5 of an odd integer; magnitudes above 32000 are
// never taken as odd.
bool IsNearOddInteger(long double v) {
  if (!(std::fabs(v) <= 32000.0L)) return false;
  long double k = std::nearbyintl(v);
  if (std::fabs(v - k) >= 1e-5L) return false;
  return (static_cast<std::int64_t>(k) % 2) != 0;
}

} // namespace

// ---- Uniform random generator ------------------------------------------

static void AdvanceSeed() { RandomGenerator.RandSeed = RandomGenerator.RandSeed * 134775813u + 1u; }

double RandomUniform() {
  AdvanceSeed();
  return static_cast<double>(RandomGenerator.RandSeed) / 4294967296.0;
}

std::int32_t RandomInteger(std::int32_t range) {
  AdvanceSeed();
  if (range <= 0) return 0;
  return static_cast<std::int32_t>(
      (static_cast<std::uint64_t>(RandomGenerator.RandSeed) * static_cast<std::uint64_t>(range)) >> 32);
}

void SetRandomSeed(std::uint32_t seed) { RandomGenerator.RandSeed = seed; }

void RandomizeFromClock() {
  auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  RandomGenerator.RandSeed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks));
}

// ---- Signs, minima, logarithms -----------------------------------------

std::int32_t SignOf(float x) { return x >= 0.0f ? 1 : -1; }
std::int32_t IntegerSign(std::int32_t n) { return n < 0 ? -1 : 1; }
std::int32_t LongIntSign(std::int64_t n) { return n < 0 ? -1 : 1; }
float MinOfSingles(float a, float b) { return a < b ? a : b; }
float MinSingle(float a, float b) { return a < b ? a : b; }
float MaxSingle(float a, float b) { return a > b ? a : b; }

float Log10Safe(float x) {
  if (!(x > 0.0f)) return 0.0f;
  return static_cast<float>(std::log(static_cast<long double>(x)) * 0.4342944819L);
}

float LnSafe(float x) {
  if (!(x > 0.0f)) return 0.0f;
  return static_cast<float>(std::log(static_cast<long double>(x)));
}

float TenToThe(float x) { return static_cast<float>(std::exp(static_cast<long double>(x) * 2.302585093L)); }

float DecibelToAmplitude(float dB) { return TenToThe(static_cast<float>(dB / 20.0L)); }

std::int32_t FloorOfSingle(float x) {
  std::int32_t t = platform::Trunc32(x);
  return x >= 0.0f ? t : t - (t > INT32_MIN ? 1 : 0);
}

// ---- Powers and angles ---------------------------------------------------

double PowerSigned(double base, double exponent) {
  long double magnitude = std::fabs(static_cast<long double>(base));
  if (magnitude <= 1e-20L) return 0.0;
  float r = static_cast<float>(std::exp(exponent * std::log(magnitude)));
  if (base < 0.0) {
    bool odd = IsNearOddInteger(exponent);
    if (!odd && exponent != 0.0) odd = IsNearOddInteger(1.0L / exponent);
    if (odd) r = -r;
  }
  return r;
}

float TanSafe(float x) {
  long double c = std::cos(static_cast<long double>(x));
  if (static_cast<float>(c) == 0.0f) return 0.0f;
  return static_cast<float>(std::sin(static_cast<long double>(x)) / c);
}

float ArcSinSafe(float x) {
  if (std::isnan(x)) return 0.0f;
  // Beyond +-1 there is no angle; the nearest one is the end of the range.
  if (x >= 1.0f) return kHalfPiSingle;
  if (x <= -1.0f) return -kHalfPiSingle;
  long double lx = x;
  return static_cast<float>(std::atan(lx / std::sqrt(1.0L - lx * lx)));
}

float ArcCosViaArcTan(float x) {
  if (x == 0.0f) return kHalfPiSingle;
  long double lx = x;
  // For |x| > 1 the square root of a negative number would be taken; the
  // value at the end of the range (0) is the sound answer there.
  long double q = std::max(0.0L, 1.0L - lx * lx);
  return static_cast<float>(std::atan(std::sqrt(q) / lx));
}

double VectorAngle(double y, double x) {
  if (x == 0.0) {
    if (y > 0.0) return kPi / 2.0;
    if (y < 0.0) return 3.0 * kPi / 2.0;
    return 0.0;
  }
  double phi = std::atan(std::fabs(y / x));
  if (x > 0.0) return y >= 0.0 ? phi : 2.0 * kPi - phi;
  return y >= 0.0 ? kPi - phi : kPi + phi;
}

void CartesianToPolar(double& x, double& y, double& radius, double& angle) {
  radius = std::sqrt(x * x + y * y);
  angle = VectorAngle(y, x);
}

bool IsNearMultiple(float value, float step, float tolerance) {
  long double v = std::fabs(static_cast<long double>(value));
  long double s = std::fabs(static_cast<long double>(step));
  // Only 0 is a multiple of a zero step.
  if (s == 0.0L) return v < tolerance;
  long double k = RoundWide(v / s);
  long double r = k < 1.0L ? v : std::fabs(v - s * k);
  return r < tolerance;
}

// ---- Bits and bytes ------------------------------------------------------

std::uint8_t GetBitOfByte(std::uint8_t b, std::int32_t n) {
  if (n < 0 || n > 7) return 0;
  return static_cast<std::uint8_t>((b >> n) & 1u);
}

void SetBitOfByte(std::uint8_t& b, std::int32_t bitValue, std::int32_t n) {
  if (n < 0 || n > 7) return;
  if (bitValue == 1)
    b = static_cast<std::uint8_t>(b | (1u << n));
  else
    b = static_cast<std::uint8_t>(b & ~(1u << n));
}

std::uint8_t LowNibble(std::uint8_t b) { return static_cast<std::uint8_t>(b & 15u); }
std::uint8_t HighNibble(std::uint8_t b) { return static_cast<std::uint8_t>(b >> 4); }

std::int32_t GetBitOfWord(std::int32_t w, std::int32_t n) {
  if (n < 0 || n > 15) return 0;
  std::int64_t rest = w;
  for (std::int32_t k = 15; k >= 0; --k) {
    std::int64_t weight = std::int64_t{1} << k;
    bool set = rest >= weight;
    if (set) rest -= weight;
    if (k == n) return set ? 1 : 0;
  }
  return 0;
}

void SetBitOfInteger(std::int32_t& v, std::int32_t bitValue, std::int32_t n) {
  if (n < 0 || n > 15) return;
  // Works through the digits GetBitOfWord reads, so values outside 0..65535
  // change by the bit's weight exactly as those digits say.
  std::int32_t current = GetBitOfWord(v, n);
  std::int64_t weight = std::int64_t{1} << n;
  std::int64_t result = v;
  if (bitValue == 1 && current == 0) result += weight;
  if (bitValue != 1 && current == 1) result -= weight;
  if (result >= INT32_MIN && result <= INT32_MAX) v = static_cast<std::int32_t>(result);
}

void MakeWordFromBytes(std::uint16_t& w, std::uint8_t hi, std::uint8_t lo) {
  w = static_cast<std::uint16_t>(hi * 256u + lo);
}

void MakeLongFromBytes(std::int32_t& v, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  std::uint32_t u = (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
  v = static_cast<std::int32_t>(u);
}

std::uint16_t HexTextToWord(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      continue;
    value = ((value << 4) + static_cast<std::uint32_t>(digit)) & 0xFFFFu;
  }
  return static_cast<std::uint16_t>(value);
}

bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// ---- Sizes for transforms ------------------------------------------------

void NextPowerOfTwo(std::int32_t n, std::int32_t& size) {
  std::int32_t s = 2;
  while (s < n && s < (1 << 30))
    s *= 2;
  size = s;
}

std::int32_t NextPowerOfTwo(std::int32_t n) {
  std::int32_t size = 0;
  NextPowerOfTwo(n, size);
  return size;
}

std::int32_t CeilLog2(std::int32_t n) {
  std::int32_t k = 0;
  while ((std::int64_t{1} << k) < n)
    ++k;
  return k;
}

// ---- Axis steps ------------------------------------------------------------

void AxisPowerOfTenStep(float& min, float& max, float& step) {
  step = 1.0f;
  long double range = static_cast<long double>(max) - min;
  while (platform::Trunc32(range / step) >= 2 && std::isfinite(step))
    step = static_cast<float>(step * 10.0L);
  step = static_cast<float>(step * 0.1L);
}

// x = 0 gives 0. With findStep the step is found first: for |x| > 1 the power
// of ten strictly below |x|, for |x| < 1 the inverse step 10^j that first
// makes |x| * 10^j >= 1. The multiple is then moved one step outward (up for
// x >= 0 with roundUp, down for x < 0 without), so an exact multiple still
// moves. |x| = 1 is returned as it is. Without findStep the given step (or
// inverse step) is used; a zero or non-finite one leaves x as it is.
float RoundToPowerOfTenStep(float& step, bool findStep, bool roundUp, float x) {
  if (x == 0.0f) return 0.0f;
  if (findStep) step = 1.0f;
  long double ax = std::fabs(static_cast<long double>(x));
  auto outward = [&](long double k) {
    if (roundUp && x >= 0.0f) return k + 1.0L;
    if (!roundUp && x < 0.0f) return k - 1.0L;
    return k;
  };
  if (ax > 1.0L) {
    if (findStep) {
      while (ax / step > 1.0L && std::isfinite(step))
        step = static_cast<float>(step * 10.0L);
      step = static_cast<float>(step / 10.0L);
    }
    if (step == 0.0f || !std::isfinite(step)) return x;
    long double k = outward(TruncWide(x / static_cast<long double>(step)));
    return static_cast<float>(step * k);
  }
  if (ax < 1.0L) {
    if (findStep) {
      do {
        step = static_cast<float>(step * 10.0L);
      } while (ax * step < 1.0L && std::isfinite(step));
    }
    if (step == 0.0f || !std::isfinite(step)) return x;
    long double k = outward(TruncWide(x * static_cast<long double>(step)));
    return static_cast<float>(k / step);
  }
  return x;
}

// ---- Random numbers --------------------------------------------------------

float GaussianRandom(float& spare, std::int32_t& haveSpare) {
  if (haveSpare != 0) {
    haveSpare = 0;
    return spare;
  }
  float a, b, s;
  do {
    a = static_cast<float>(2.0 * RandomUniform() - 1.0);
    b = static_cast<float>(2.0 * RandomUniform() - 1.0);
    s = a * a + b * b;
  } while (!(s > 0.0f && s < 1.0f));
  float f = static_cast<float>(-2.0L * std::log(static_cast<long double>(s)) / s);
  float fac = f > 0.0f ? static_cast<float>(std::sqrt(static_cast<long double>(f))) : 0.0f;
  spare = a * fac;
  haveSpare = 1;
  return b * fac;
}

// ---- Coordinates and geometry ----------------------------------------------

void DegMinToDegrees(double& degrees, double x) {
  long double d = TruncWide(TruncWide(x) / 100.0L);
  degrees = static_cast<double>(d + (x - 100.0L * d) / 60.0L);
}

void HhMmSsToSeconds(double& seconds, double x) {
  long double h = TruncWide(TruncWide(x) / 10000.0L);
  long double r = x - 10000.0L * h;
  long double m = TruncWide(TruncWide(r) / 100.0L);
  seconds = static_cast<double>(3600.0L * h + 60.0L * m + (r - 100.0L * m));
}

void LineThroughTwoPoints(double x1, double y1, double x2, double y2, double& slope, double& intercept,
                          double& xVertical, bool& vertical) {
  float dx = static_cast<float>(x2 - x1);
  if (dx != 0.0f) {
    slope = (y2 - y1) / dx;
    intercept = y1 - slope * x1;
    xVertical = 0.0;
    vertical = false;
  } else {
    slope = 0.0;
    intercept = 0.0;
    xVertical = x1;
    vertical = true;
  }
}

void PerpendicularFootOnLine(double px, double py, double& footX, double& footY, double slope,
                             double intercept, double xVertical, bool vertical) {
  if (slope != 0.0) {
    float first = static_cast<float>(px / slope + py - intercept);
    float second = static_cast<float>(slope / (slope * slope + 1.0));
    footX = static_cast<double>(first) * second;
    footY = slope * footX + intercept;
  } else if (vertical) {
    footX = xVertical;
    footY = py;
  } else {
    footX = px;
    footY = intercept;
  }
}

double PointToLineDistance(double x1, double x2, double y1, double y2, double px, double py) {
  double base = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
  if (base == 0.0) return 0.0;
  return std::fabs((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / (2.0 * base);
}

void RotateXYZ(float& x, float& y, float& z, float cosC, float sinC, float cosB, float sinB, float cosA,
               float sinA) {
  float x1 = x * cosA + y * sinA;
  float y1 = -x * sinA + y * cosA;
  float x2 = x1 * cosB - z * sinB;
  float z1 = x1 * sinB + z * cosB;
  float y2 = y1 * cosC + z1 * sinC;
  float z2 = -y1 * sinC + z1 * cosC;
  x = x2;
  y = y2;
  z = z2;
}

// The normal of the plane is normalised by its first non-zero component in the
// order x, y, z. Three points in the plane x = 0 are a plane like any other
// (A = 1, B = C = D = 0); only collinear points give no plane.
void PlaneThroughThreePoints(double& A, double& B, double& C, double x1, double y1, double z1, double x2,
                             double y2, double z2, double x3, double y3, double z3, double& D) {
  double ux = x2 - x1, uy = y2 - y1, uz = z2 - z1;
  double vx = x3 - x1, vy = y3 - y1, vz = z3 - z1;
  double nx = uy * vz - uz * vy;
  double ny = uz * vx - ux * vz;
  double nz = ux * vy - uy * vx;
  A = B = C = D = 0.0;
  if (nx != 0.0) {
    A = 1.0;
    B = ny / nx;
    C = nz / nx;
  } else if (ny != 0.0) {
    B = 1.0;
    C = nz / ny;
  } else if (nz != 0.0) {
    C = 1.0;
  } else {
    return;
  }
  D = -(A * x1 + B * y1 + C * z1);
}

bool PointNearPlane(double x, double y, double z, double A, double B, double C, double D, double tolerance) {
  return std::fabs(A * x + B * y + C * z + D) <= std::fabs(tolerance);
}

void SolvePlaneForCoordinate(double& x, double& y, double& z, double A, double B, double C, double D,
                             bool solveX, bool solveY, bool solveZ) {
  if (solveX)
    x = A != 0.0 ? (-D - B * y - C * z) / A : -D;
  else if (solveY)
    y = B != 0.0 ? (-D - A * x - C * z) / B : -D;
  else if (solveZ)
    z = C != 0.0 ? (-D - A * x - B * y) / C : -D;
}

// ---- Arrays ------------------------------------------------------------------

bool ReplaceNanByZero(std::span<float> values, std::int32_t count) {
  std::int64_t available = values.empty() ? 0 : static_cast<std::int64_t>(values.size()) - 1;
  std::int64_t last = std::min<std::int64_t>(count, available);
  for (std::int64_t i = 1; i <= last; ++i)
    if (std::isnan(values[static_cast<std::size_t>(i)])) values[static_cast<std::size_t>(i)] = 0.0f;
  return count <= available;
}

float RangeMeanOrMedian(std::span<const float> values, std::int32_t first, std::int32_t last,
                        std::int32_t mode) {
  std::int64_t lo = std::max<std::int64_t>(first, 0);
  std::int64_t hi = std::min<std::int64_t>(last, static_cast<std::int64_t>(values.size()) - 1);
  if (last < first || hi < lo) return 0.0f;
  auto begin = values.begin() + lo;
  auto end = values.begin() + hi + 1;
  if (mode == 1) {
    // The element that a descending sort puts at position (last - first) div 2;
    // a selection finds it without the quadratic sort. NaN counts as the
    // smallest value.
    std::vector<float> copy(begin, end);
    auto position = copy.begin() + (hi - lo) / 2;
    std::nth_element(copy.begin(), position, copy.end(), [](float a, float b) {
      if (std::isnan(a)) return false;
      if (std::isnan(b)) return true;
      return a > b;
    });
    return *position;
  }
  double sum = 0.0;
  for (auto it = begin; it != end; ++it)
    sum += *it;
  return static_cast<float>(sum / static_cast<double>(hi - lo + 1));
}

// ---- Linear algebra and the projective transform -----------------------------

void LUDecompose(TSolverMatrix& a, std::int32_t n, TSolverIndex& index, bool& singular, double& parity) {
  constexpr double kTiny = 1e-20;
  singular = false;
  parity = 1.0;
  if (n < 1 || n > kSolverMaxOrder) {
    singular = true;
    return;
  }
  TSolverVector scale{};
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j)
      big = std::max(big, std::fabs(a[i][j]));
    if (big == 0.0) {
      singular = true;
      return;
    }
    scale[i] = 1.0 / big;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < i; ++k)
        sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < j; ++k)
        sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      double figure = scale[i] * std::fabs(sum);
      if (figure >= big) {
        big = figure;
        imax = i;
      }
    }
    if (j != imax) {
      std::swap(a[imax], a[j]);
      parity = -parity;
      scale[imax] = scale[j];
    }
    index[j] = imax;
    if (a[j][j] == 0.0) a[j][j] = kTiny;
    if (j != n) {
      double factor = 1.0 / a[j][j];
      for (int i = j + 1; i <= n; ++i)
        a[i][j] *= factor;
    }
  }
}

void LUBackSubstitute(const TSolverMatrix& a, std::int32_t n, const TSolverIndex& index, TSolverVector& b) {
  if (n < 1 || n > kSolverMaxOrder) return;
  for (int i = 1; i <= n; ++i)
    if (index[i] < 1 || index[i] > n) return; // not a decomposition of order n
  int firstNonZero = 0;
  for (int i = 1; i <= n; ++i) {
    int ip = index[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (firstNonZero != 0)
      for (int j = firstNonZero; j < i; ++j)
        sum -= a[i][j] * b[j];
    else if (sum != 0.0)
      firstNonZero = i;
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j)
      sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

void InvertMatrixLU(TSolverMatrix& a, TSolverMatrix& inverse, std::int32_t n, bool& singular) {
  TSolverIndex index{};
  double parity = 1.0;
  LUDecompose(a, n, index, singular, parity);
  if (singular) return;
  for (int j = 1; j <= n; ++j) {
    TSolverVector column{};
    column[j] = 1.0;
    LUBackSubstitute(a, n, index, column);
    for (int i = 1; i <= n; ++i)
      inverse[i][j] = column[i];
  }
}

// The decomposition replaces a zero pivot by 1e-20 instead of failing, so a
// degenerate point set (equal or collinear source points) yields huge or
// non-finite coefficients that do not map the points onto their targets.
// Those are reported as singular rather than handed on as a transform.
static bool ReproducesTargets(const TProjectiveCoefficients& coeffs, const TFourPoints& x,
                              const TFourPoints& y, const TFourPoints& X, const TFourPoints& Y) {
  for (double c : coeffs)
    if (!std::isfinite(c)) return false;
  // The attainable accuracy follows the size of the coordinates on both sides
  // (survey coordinates of millions of units leave residuals of about 1e-5).
  double scale = 1.0;
  for (int k = 0; k < 4; ++k)
    scale = std::max({scale, std::fabs(x[k]), std::fabs(y[k]), std::fabs(X[k]), std::fabs(Y[k])});
  const double tolerance = 1e-9 * scale;
  for (int k = 0; k < 4; ++k) {
    double w = coeffs[6] * x[k] + coeffs[7] * y[k] + coeffs[8];
    if (w == 0.0) return false;
    double mx = (coeffs[0] * x[k] + coeffs[1] * y[k] + coeffs[2]) / w;
    double my = (coeffs[3] * x[k] + coeffs[4] * y[k] + coeffs[5]) / w;
    if (!(std::fabs(mx - X[k]) <= tolerance && std::fabs(my - Y[k]) <= tolerance)) return false;
  }
  return true;
}

void ComputeProjectiveTransform(TSolverMatrix& work, TSolverMatrix& inverse, const TFourPoints& x,
                                const TFourPoints& y, const TFourPoints& X, const TFourPoints& Y,
                                TProjectiveCoefficients& coeffs, bool& singular) {
  TSolverVector rhs{};
  for (int k = 0; k < 4; ++k) {
    TSolverVector& odd = work[2 * k + 1];
    TSolverVector& even = work[2 * k + 2];
    odd = {0.0, x[k], y[k], 1.0, 0.0, 0.0, 0.0, -x[k] * X[k], -y[k] * X[k]};
    even = {0.0, 0.0, 0.0, 0.0, x[k], y[k], 1.0, -x[k] * Y[k], -y[k] * Y[k]};
    rhs[2 * k + 1] = X[k];
    rhs[2 * k + 2] = Y[k];
  }
  InvertMatrixLU(work, inverse, 8, singular);
  if (singular) return;
  for (int r = 1; r <= 8; ++r) {
    double sum = 0.0;
    for (int c = 1; c <= 8; ++c)
      sum += inverse[r][c] * rhs[c];
    coeffs[r - 1] = sum;
  }
  coeffs[8] = 1.0;
  singular = !ReproducesTargets(coeffs, x, y, X, Y);
}

void ApplyProjectiveTransform(const TProjectiveCoefficients& coeffs, double x, double y, double& X,
                              double& Y) {
  double w = coeffs[6] * x + coeffs[7] * y + coeffs[8];
  if (w == 0.0) return;
  X = (coeffs[0] * x + coeffs[1] * y + coeffs[2]) / w;
  Y = (coeffs[3] * x + coeffs[4] * y + coeffs[5]) / w;
}
