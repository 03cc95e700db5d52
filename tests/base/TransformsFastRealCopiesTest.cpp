// The copy of FastRealFFT chosen at run time (the AVX one on processors that
// have it) against the plain copy of the same source, built here on its own:
// the same bytes for every size both ways; the same for FastComplexFFT.
#include "base/Transforms.h"

#define KORVEX_FFT_PLAIN_ONLY
#define FastRealFFT PlainCopyOfFastRealFFT
#define FastComplexFFT PlainCopyOfFastComplexFFT
#include "base/TransformsFastReal.cpp"
#undef FastRealFFT
#undef FastComplexFFT

#include <gtest/gtest.h>

#include <random>

TEST(FastRealFFT, RunTimeCopyGivesTheBytesOfThePlainCopy) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  for (int n = 2; n <= 65536; n *= 2)
    for (const int direction : {1, -1}) {
      std::vector<float> x(static_cast<std::size_t>(n) + 1, 0.0f);
      for (int i = 1; i <= n; ++i)
        x[static_cast<std::size_t>(i)] = value(random);
      std::vector<float> chosen = x, plain = x;
      ASSERT_TRUE(FastRealFFT(chosen, n, direction));
      ASSERT_TRUE(PlainCopyOfFastRealFFT(plain, n, direction));
      ASSERT_NE(chosen, x) << n << " values, direction " << direction;
      EXPECT_EQ(chosen, plain) << n << " values, direction " << direction;
    }
}

TEST(FastComplexFFT, RunTimeCopyGivesTheBytesOfThePlainCopy) {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  for (int n = 2; n <= 32768; n *= 2)
    for (const int sign : {1, -1}) {
      std::vector<float> x(2 * static_cast<std::size_t>(n) + 1, 0.0f);
      for (std::size_t i = 1; i < x.size(); ++i)
        x[i] = value(random);
      std::vector<float> chosen = x, plain = x;
      ASSERT_TRUE(FastComplexFFT(chosen, n, sign));
      ASSERT_TRUE(PlainCopyOfFastComplexFFT(plain, n, sign));
      ASSERT_NE(chosen, x) << n << " values, sign " << sign;
      EXPECT_EQ(chosen, plain) << n << " values, sign " << sign;
    }
}
