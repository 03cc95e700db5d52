/*
 * Checks the Fourier and Walsh transforms against a slow direct DFT in double precision, against
 * results worked out by hand, and by going forward and back. The helpers build a signal as complex
 * doubles and pack it into the 1-based float layout of the FFTs, which overwrite their array, so a
 * test that needs the input again works on a copy. Walsh arrays start at index 0. The refusal
 * tests expect false and mostly compare the array afterwards, because a refused call must leave
 * the data as it was.
 */
#include "base/Transforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Direct DFT with the exponent sign given: X_k = sum_j x_j exp(sign 2 pi i jk/n).
std::vector<std::complex<double>> DirectDft(const std::vector<std::complex<double>>& x, int sign) {
  const std::size_t n = x.size();
  std::vector<std::complex<double>> out(n);
  // The product j * k is reduced modulo n before it becomes an angle. The exponential repeats
  // after n steps, so the value is the same, but the angle stays within one turn and keeps its
  // precision: for n = 8, j = 3, k = 5 the product 15 becomes 7.
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t j = 0; j < n; ++j)
      out[k] += x[j] * std::polar(1.0, sign * 2.0 * kPi * static_cast<double>(j * k % n) / n);
  return out;
}

// Interleaved, 1-based array of complex values.
std::vector<float> Interleave(const std::vector<std::complex<double>>& x) {
  // The extra element is index 0, which holds no sample. Value k takes elements 2k + 1 and 2k + 2,
  // so value 0 sits at 1 and 2 and the last imaginary part at 2n.
  std::vector<float> data(2 * x.size() + 1, 0.0f);
  for (std::size_t k = 0; k < x.size(); ++k) {
    data[2 * k + 1] = static_cast<float>(x[k].real());
    data[2 * k + 2] = static_cast<float>(x[k].imag());
  }
  return data;
}

// Different frequencies in the real and imaginary parts make swapped parts show up. The j % 5 and
// j % 3 terms do not repeat evenly in a power-of-two length, so they also put content into bins
// away from the sinusoids.
std::vector<std::complex<double>> TestSignal(int n) {
  std::vector<std::complex<double>> x(n);
  for (int j = 0; j < n; ++j)
    x[j] = {std::sin(2 * kPi * 3 * j / n) + 0.25 * std::cos(2 * kPi * 7 * j / n) + 0.1 * (j % 5),
            0.5 * std::cos(2 * kPi * 5 * j / n) - 0.05 * (j % 3)};
  return x;
}

} // namespace

TEST(ComplexFFT, MatchesTheDirectDftForBothSigns) {
  // Length 1 is accepted here and returns the value itself; FastComplexFFT refuses it.
  for (int n : {1, 2, 8, 64, 256}) {
    const auto x = TestSignal(n);
    for (int sign : {1, -1}) {
      // Packed afresh for each sign, since the transform replaces its input.
      std::vector<float> data = Interleave(x);
      ASSERT_TRUE(ComplexFFT(data, n, sign));
      const auto expected = DirectDft(x, sign);
      for (int k = 0; k < n; ++k) {
        // The tolerance grows with n, as the bins are unscaled sums of n terms: 0.0512 at n = 256.
        EXPECT_NEAR(data[2 * k + 1], expected[k].real(), 2e-4 * n)
            << "n " << n << " sign " << sign << " k " << k;
        EXPECT_NEAR(data[2 * k + 2], expected[k].imag(), 2e-4 * n)
            << "n " << n << " sign " << sign << " k " << k;
      }
    }
  }
}

TEST(ComplexFFT, SineLandsInItsTwoBinsWithThePositiveExponent) {
  const int n = 32;
  std::vector<std::complex<double>> x(n);
  for (int j = 0; j < n; ++j)
    x[j] = std::sin(2 * kPi * 3 * j / n);
  std::vector<float> data = Interleave(x);
  ASSERT_TRUE(ComplexFFT(data, n, 1));
  for (int k = 0; k < n; ++k) {
    // A sine is the difference of two exponentials over 2i. With the positive exponent, bin 3
    // collects +i n/2 and bin n - 3 collects -i n/2, here +16 and -16 in bins 3 and 29. The
    // opposite sign convention would swap them, so this test pins the convention without relying
    // on DirectDft.
    double im = k == 3 ? n / 2.0 : k == n - 3 ? -n / 2.0 : 0.0;
    EXPECT_NEAR(data[2 * k + 1], 0.0, 1e-4) << k;
    EXPECT_NEAR(data[2 * k + 2], im, 1e-4) << k;
  }
}

TEST(ComplexFFT, ImpulseConstantAndRoundTrip) {
  const int n = 16;
  std::vector<float> impulse(2 * n + 1, 0.0f);
  // Element 1 is the real part of sample 0, where the exponential is 1 for each bin, so the whole
  // spectrum is 1 + 0i.
  impulse[1] = 1.0f;
  ASSERT_TRUE(ComplexFFT(impulse, n, 1));
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(impulse[2 * k + 1], 1.0f, 1e-6);
    EXPECT_NEAR(impulse[2 * k + 2], 0.0f, 1e-6);
  }
  std::vector<float> constant(2 * n + 1, 0.0f);
  for (int k = 0; k < n; ++k)
    constant[2 * k + 1] = 1.0f;
  ASSERT_TRUE(ComplexFFT(constant, n, 1));
  // Sixteen ones add up to 16 in bin 0 and cancel in the other bins.
  EXPECT_NEAR(constant[1], n, 1e-5);
  for (int i = 2; i <= 2 * n; ++i)
    EXPECT_NEAR(constant[i], 0.0f, 1e-5) << i;

  // Forward then inverse gives n times the input, no scaling either way.
  const std::vector<float> original = Interleave(TestSignal(128));
  std::vector<float> data = original;
  ASSERT_TRUE(ComplexFFT(data, 128, 1));
  ASSERT_TRUE(ComplexFFT(data, 128, -1));
  for (std::size_t i = 1; i < data.size(); ++i)
    EXPECT_NEAR(data[i] / 128.0f, original[i], 2e-5) << i;
}

TEST(ComplexFFT, RefusesSizesAndSignsItCannotTransform) {
  const std::vector<float> original = Interleave(TestSignal(8));
  std::vector<float> data = original;
  // The array has 17 elements, enough for 8 complex values. Length 6 would need only 13, so it is
  // the length itself that is refused, while length 16 would need 33.
  EXPECT_FALSE(ComplexFFT(data, 6, 1)); // not a power of two
  EXPECT_FALSE(ComplexFFT(data, 0, 1));
  EXPECT_FALSE(ComplexFFT(data, -8, 1));
  EXPECT_FALSE(ComplexFFT(data, 16, 1)); // array too short for 16 values
  EXPECT_FALSE(ComplexFFT(data, 8, 0));  // the twiddle angle would divide by zero
  EXPECT_FALSE(ComplexFFT(data, 8, 2));
  // Sixteen elements lack only the last imaginary part, the tightest case of the 2n + 1 size rule.
  std::vector<float> shortByOne(original.begin(), original.end() - 1);
  EXPECT_FALSE(ComplexFFT(shortByOne, 8, 1));
  EXPECT_EQ(data, original);
}

// The spectrum of real input is packed into the n elements it came from. Bins 0 and n/2 have no
// imaginary part, so their real parts share elements 1 and 2; bin k between them takes 2k + 1 and
// 2k + 2. For n = 8, bin 3 is in elements 7 and 8, and the bins above n/2 are left out as mirror
// images.
TEST(RealFFT, ForwardLayoutMatchesTheDirectDft) {
  for (int n : {2, 4, 8, 64, 512}) {
    std::vector<std::complex<double>> x(n);
    std::vector<float> data(n + 1, 0.0f);
    for (int j = 0; j < n; ++j) {
      // The cosine at frequency n / 4 gives the middle bin a value well away from zero, so an
      // error in its separate handling would show.
      double v =
          std::sin(2 * kPi * 5 * j / n) + 0.3 * std::cos(2 * kPi * (n / 4) * j / n) + 0.2 * (j % 7) - 0.4;
      x[j] = v;
      data[j + 1] = static_cast<float>(v);
    }
    ASSERT_TRUE(RealFFT(data, n, 1));
    const auto F = DirectDft(x, 1);
    const double tol = 2e-4 * n;
    EXPECT_NEAR(data[1], F[0].real(), tol) << n;
    EXPECT_NEAR(data[2], F[n / 2].real(), tol) << n;
    for (int k = 1; k < n / 2; ++k) { // includes the self-paired middle k = n/4
      EXPECT_NEAR(data[2 * k + 1], F[k].real(), tol) << "n " << n << " k " << k;
      EXPECT_NEAR(data[2 * k + 2], F[k].imag(), tol) << "n " << n << " k " << k;
    }
  }
}

TEST(RealFFT, InverseReturnsHalfNTimesTheInputAndConstantsGoToElementOne) {
  const int n = 256;
  std::vector<float> original(n + 1, 0.0f);
  for (int j = 1; j <= n; ++j)
    original[j] = static_cast<float>(std::sin(0.37 * j) + 0.01 * j);
  std::vector<float> data = original;
  ASSERT_TRUE(RealFFT(data, n, 1));
  // Going forward and back multiplies by n/2, not by n as with ComplexFFT: 128 times the input for
  // n = 256, hence the factor 2 / n below.
  ASSERT_TRUE(RealFFT(data, n, -1));
  for (int j = 1; j <= n; ++j)
    EXPECT_NEAR(data[j] * 2.0f / n, original[j], 5e-5) << j;
  data = original;
  ASSERT_TRUE(RealFFT(data, n, 1));
  ASSERT_TRUE(RealFFT(data, n, 0)); // any direction other than 1 is the inverse
  for (int j = 1; j <= n; ++j)
    EXPECT_NEAR(data[j] * 2.0f / n, original[j], 5e-5) << j;

  std::vector<float> constant(17, 2.5f);
  // Only elements 1 to 16 are samples. Their sum, 40, goes to element 1, and element 2, the bin
  // n/2, must be zero along with the rest.
  constant[0] = 0.0f;
  ASSERT_TRUE(RealFFT(constant, 16, 1));
  EXPECT_NEAR(constant[1], 16 * 2.5f, 1e-5);
  for (int i = 2; i <= 16; ++i)
    EXPECT_NEAR(constant[i], 0.0f, 1e-5) << i;
}

TEST(RealFFT, RefusesSizesItCannotTransform) {
  std::vector<float> data(9, 1.0f);
  const std::vector<float> original = data;
  // Length 1 is refused although ComplexFFT takes it. Nine elements hold 8 real values, so 6 fails
  // as a length and 16 for want of room.
  EXPECT_FALSE(RealFFT(data, 1, 1));
  EXPECT_FALSE(RealFFT(data, 6, 1));
  EXPECT_FALSE(RealFFT(data, 16, 1));
  EXPECT_FALSE(RealFFT(data, 0, -1));
  EXPECT_EQ(data, original);
}

TEST(WalshTransform, KnownVectorsAndScaling) {
  std::vector<float> x = {1, 2, 3, 4};
  ASSERT_TRUE(WalshTransform(x, 4, 0));
  // Sequency rows ++++, ++--, +--+, +-+- scaled by 1/4.
  EXPECT_FLOAT_EQ(x[0], 2.5f);
  // (1 + 2 - 3 - 4) / 4 = -1; the last row gives (1 - 2 + 3 - 4) / 4 = -0.5.
  EXPECT_FLOAT_EQ(x[1], -1.0f);
  EXPECT_FLOAT_EQ(x[2], 0.0f);
  EXPECT_FLOAT_EQ(x[3], -0.5f);

  std::vector<float> ones(32, 1.0f);
  ASSERT_TRUE(WalshTransform(ones, 32, 0));
  EXPECT_FLOAT_EQ(ones[0], 1.0f);
  for (int i = 1; i < 32; ++i)
    EXPECT_EQ(ones[i], 0.0f) << i;

  // With 1 as the last argument the division by n is left out, so eight ones give 8 where 0 would
  // give 1.
  std::vector<float> unscaled(8, 1.0f);
  ASSERT_TRUE(WalshTransform(unscaled, 8, 1));
  EXPECT_FLOAT_EQ(unscaled[0], 8.0f);

  std::vector<float> single = {3.0f};
  ASSERT_TRUE(WalshTransform(single, 1, 0));
  EXPECT_EQ(single[0], 3.0f);
}

TEST(WalshTransform, OutputSHasSSignChanges) {
  const int n = 16;
  // Column j of the unscaled transform matrix is the transform of impulse j.
  std::vector<std::vector<float>> matrix(n, std::vector<float>(n));
  // A fresh impulse for each column, since the transform overwrites it; its output is column j,
  // and the rows can be read once all columns are in.
  for (int j = 0; j < n; ++j) {
    std::vector<float> impulse(n, 0.0f);
    impulse[j] = 1.0f;
    ASSERT_TRUE(WalshTransform(impulse, n, 1));
    for (int s = 0; s < n; ++s)
      matrix[s][j] = impulse[s];
  }
  for (int s = 0; s < n; ++s) {
    int changes = 0;
    for (int j = 0; j < n; ++j) {
      // Each entry is exactly 1 or -1, which lets the plain comparison below count sign changes.
      // Row 0 has none and row 15 alternates throughout; in natural Hadamard order row 1 would
      // already have 15.
      EXPECT_EQ(std::fabs(matrix[s][j]), 1.0f);
      if (j > 0 && matrix[s][j] != matrix[s][j - 1]) ++changes;
    }
    EXPECT_EQ(changes, s) << "row " << s;
  }
}

TEST(WalshTransform, ForwardThenInverseRestoresTheInput) {
  std::vector<float> original(16);
  for (int i = 0; i < 16; ++i)
    original[i] = static_cast<float>(std::sin(1.3 * i) * 10 + i);
  std::vector<float> data = original;
  // The first call divides by n and the second does not, so the pair restores the input with no
  // factor left to remove.
  ASSERT_TRUE(WalshTransform(data, 16, 0));
  ASSERT_TRUE(WalshTransform(data, 16, 1));
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(data[i], original[i], 1e-5) << i;

  // Larger than the preset work copy: it grows instead of overrunning.
  const int big = 131072;
  std::vector<float> ones(big, 1.0f);
  ASSERT_TRUE(WalshTransform(ones, big, 0));
  EXPECT_FLOAT_EQ(ones[0], 1.0f);
  // The last row alternates in sign, so equal values cancel exactly and the check can ask for 0
  // itself.
  EXPECT_EQ(ones[big - 1], 0.0f);
}

TEST(WalshTransform, RefusesSizesItCannotTransform) {
  std::vector<float> data = {1, 2, 3, 4, 5, 6};
  const std::vector<float> original = data;
  EXPECT_FALSE(WalshTransform(data, 6, 0));
  EXPECT_FALSE(WalshTransform(data, 8, 0)); // array too short
  EXPECT_FALSE(WalshTransform(data, 0, 0));
  EXPECT_FALSE(WalshTransform(data, -4, 0));
  EXPECT_EQ(data, original);
}

// The tabled transform against the specified one, on random values and the
// edge sizes: the same bins in the same places with the same scaling, both
// ways. Both round in single precision; they may differ by that rounding,
// which grows with the number of stages: at most 2e-6 x log2(n) of the
// spectrum's largest value (forward) or of the input's largest value times
// n/2 (inverse).
TEST(FastRealFFT, AgreesWithRealFFTOnEverySize) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  for (int n = 2; n <= 65536; n *= 2) {
    std::vector<float> x(n + 1, 0.0f);
    for (int i = 1; i <= n; ++i)
      x[i] = value(random);
    for (const int direction : {1, -1}) {
      // Both directions start from the same random values, so the inverse is tested on an
      // arbitrary packed spectrum rather than on a forward result.
      std::vector<float> specified = x, fast = x;
      ASSERT_TRUE(RealFFT(specified, n, direction));
      ASSERT_TRUE(FastRealFFT(fast, n, direction));
      double largest = 0, worst = 0;
      for (int i = 1; i <= n; ++i) {
        largest = std::max(largest, std::fabs(static_cast<double>(specified[i])));
        worst = std::max(worst, std::fabs(static_cast<double>(fast[i]) - specified[i]));
      }
      // The bound is relative to the largest value RealFFT returned, in both directions. For n =
      // 1024, log2 is 10 and the allowed difference is 2e-5 of that value.
      EXPECT_LE(worst, 2e-6 * std::log2(n) * largest) << n << " values, direction " << direction;
    }
  }
}

TEST(FastRealFFT, ForwardLayoutMatchesTheDirectDftAndInverseRestores) {
  for (const int n : {2, 4, 8, 64, 1024}) {
    std::vector<std::complex<double>> x(n);
    std::vector<float> data(n + 1, 0.0f);
    for (int j = 0; j < n; ++j) {
      x[j] = std::sin(2 * kPi * 3 * j / n) + 0.1 * (j % 5) - 0.3;
      data[j + 1] = static_cast<float>(x[j].real());
    }
    const auto X = DirectDft(x, 1);
    std::vector<float> f = data;
    ASSERT_TRUE(FastRealFFT(f, n, 1));
    // Twenty times tighter than the tolerance used for RealFFT against the same direct DFT.
    const double tol = 1e-5 * n;
    // The packing is the one RealFFT uses, so callers can read either result in the same way.
    EXPECT_NEAR(f[1], X[0].real(), tol) << n;
    EXPECT_NEAR(f[2], X[n / 2].real(), tol) << n;
    for (int k = 1; k < n / 2; ++k) {
      EXPECT_NEAR(f[2 * k + 1], X[k].real(), tol) << n << " bin " << k;
      EXPECT_NEAR(f[2 * k + 2], X[k].imag(), tol) << n << " bin " << k;
    }
    ASSERT_TRUE(FastRealFFT(f, n, -1));
    for (int j = 1; j <= n; ++j)
      EXPECT_NEAR(f[j] * 2.0 / n, data[j], 1e-5) << n << " value " << j;
  }
  std::vector<float> tooShort(8, 0.0f);
  EXPECT_FALSE(FastRealFFT(tooShort, 8, 1));
  // Four elements have room for 3 values, so only the length can be the reason for this refusal.
  std::vector<float> three(4, 1.0f);
  EXPECT_FALSE(FastRealFFT(three, 3, 1));
  EXPECT_EQ(three, std::vector<float>(4, 1.0f));
}

TEST(FastComplexFFT, MatchesTheDirectDftForBothSignsAndRefusesWhatComplexFFTRefuses) {
  for (const int n : {2, 4, 8, 32, 256, 1024}) {
    const auto x = TestSignal(n);
    for (const int sign : {1, -1}) {
      std::vector<float> data = Interleave(x);
      ASSERT_TRUE(FastComplexFFT(data, n, sign));
      const auto expected = DirectDft(x, sign);
      for (int k = 0; k < n; ++k) {
        // A hundred times tighter than the ComplexFFT test: about 0.002 at n = 1024.
        EXPECT_NEAR(data[2 * k + 1], expected[k].real(), 2e-6 * n)
            << "n " << n << " sign " << sign << " k " << k;
        EXPECT_NEAR(data[2 * k + 2], expected[k].imag(), 2e-6 * n)
            << "n " << n << " sign " << sign << " k " << k;
      }
    }
  }
  // Sixteen floats are one short for 8 complex values. Lengths 6 and 4 would fit, so those calls
  // are refused for the length and for the sign 0.
  std::vector<float> short8(16, 1.0f);
  EXPECT_FALSE(FastComplexFFT(short8, 8, 1));
  EXPECT_FALSE(FastComplexFFT(short8, 6, 1));
  EXPECT_FALSE(FastComplexFFT(short8, 4, 0));
  EXPECT_EQ(short8, std::vector<float>(16, 1.0f));
}
