// The copy of FastRealFFT chosen at run time (the AVX one on processors that
// have it) against the plain copy of the same source, built here on its own:
// the same bytes for every size both ways.
#include "base/Transforms.h"

#define KORVEX_FFT_PLAIN_ONLY
#define FastRealFFT PlainCopyOfFastRealFFT
#include "base/TransformsFastReal.cpp"
#undef FastRealFFT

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
