// The copy of FastRealFFT chosen at run time (the AVX one on processors that
// have it) against the plain copy of the same source, built here on its own:
// the same bytes for every size both ways; the same for FastComplexFFT; and
// the bytes of both against digests of earlier results. The filter pair
// FastRealFFTFilter against its steps one after the other.
#include "base/Transforms.h"

#define KORVEX_FFT_PLAIN_ONLY
#define FastRealFFT PlainCopyOfFastRealFFT
#define FastComplexFFT PlainCopyOfFastComplexFFT
#define FastRealFFTFilter PlainCopyOfFastRealFFTFilter
#define FastComplexFFTEight PlainCopyOfFastComplexFFTEight
#include "base/TransformsFastReal.cpp"
#undef FastRealFFT
#undef FastComplexFFT
#undef FastRealFFTFilter
#undef FastComplexFFTEight

#include "support/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

// The filter's fused passes give the bytes of the transform, the clearing,
// the weighting in double and the scaling done one after the other, in both
// copies, for every size; the weights hold negative, zero, large and
// denormal values, the traces sometimes end before n (zeros after them).
TEST(FastRealFFTFilter, GivesTheBytesOfItsStepsOneAfterTheOther) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  std::uniform_real_distribution<double> weight(-1.5, 1.5);
  for (int n = 2; n <= 65536; n *= 2)
    for (const int have : {n, n - 1, n / 2 + 1, 1}) {
      std::vector<float> x(static_cast<std::size_t>(n) + 1, 0.0f);
      for (int i = 1; i <= have; ++i)
        x[static_cast<std::size_t>(i)] = value(random);
      std::vector<double> w(static_cast<std::size_t>(n / 2) + 1);
      for (double& v : w)
        v = weight(random);
      w[static_cast<std::size_t>(n / 4)] = 0.0;
      if (n >= 8) {
        w[2] = 1e6;
        w[3] = 1e-310;
      }
      std::vector<float> steps = x;
      ASSERT_TRUE(FastRealFFT(steps, n, 1));
      steps[1] = 0.0f;
      steps[2] = 0.0f;
      for (int q = 1; q <= n / 2; ++q) {
        const std::size_t q2 = 2 * static_cast<std::size_t>(q);
        steps[q2 - 1] = static_cast<float>(steps[q2 - 1] * w[static_cast<std::size_t>(q)]);
        steps[q2] = static_cast<float>(steps[q2] * w[static_cast<std::size_t>(q)]);
      }
      ASSERT_TRUE(FastRealFFT(steps, n, -1));
      for (int i = 1; i <= n; ++i)
        steps[static_cast<std::size_t>(i)] = static_cast<float>(steps[static_cast<std::size_t>(i)] * (2.0 / n));
      // Another buffer, with a value past n that stays, and the source itself.
      std::vector<float> chosen(static_cast<std::size_t>(n) + 2, 7.0f);
      chosen[0] = 0.0f;
      std::vector<float> plain = chosen, inPlace = x;
      ASSERT_TRUE(FastRealFFTFilter(x, have, chosen, n, w));
      ASSERT_TRUE(PlainCopyOfFastRealFFTFilter(x, have, plain, n, w));
      ASSERT_TRUE(FastRealFFTFilter(inPlace, have, inPlace, n, w));
      EXPECT_EQ(chosen.back(), 7.0f);
      chosen.pop_back();
      plain.pop_back();
      EXPECT_EQ(chosen, steps) << n << " values, " << have << " given";
      EXPECT_EQ(plain, steps) << n << " values, " << have << " given";
      EXPECT_EQ(inPlace, steps) << n << " values, " << have << " given";
    }
  // No transform length, a short buffer, too few weights: nothing written.
  std::vector<float> x(9, 1.0f);
  const std::vector<double> w(5, 1.0);
  EXPECT_FALSE(FastRealFFTFilter(x, 8, x, 6, w));
  EXPECT_FALSE(FastRealFFTFilter(x, 8, std::span<float>(x).first(8), 8, w));
  EXPECT_FALSE(FastRealFFTFilter(x, 8, x, 8, std::span<const double>(w).first(4)));
  EXPECT_EQ(x, std::vector<float>(9, 1.0f));
}

// The transforms' bytes are part of every stored spectrum and filtered
// profile: these digests of the results for every size, both ways, were
// taken from the transforms as they stood before they ran in vector lanes,
// and any change of the arithmetic (an order, a fused multiply-add, a
// twiddle) shows as another digest.
namespace {

struct TDigestCase {
  int N, Direction;
  std::uint64_t Digest;
};

std::uint64_t DigestOf(const std::vector<float>& v) { return testsupport::Fnv1a(v.data(), v.size() * sizeof(float)); }

// A fixed sequence of values in [-1024, 1024), the same with every library.
class TValues {
public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<std::int32_t>(state_ >> 8) - (1 << 23)) / 8192.0f;
  }

private:
  std::uint32_t state_ = 17;
};

} // namespace

TEST(FastRealFFT, KeepsTheBytesOfEverySizeBothWays) {
  const TDigestCase real[] = {
      {2, 1, 0x6855c9db670aec2bull},
      {2, -1, 0x39a0a7a0c8ee9b2full},
      {4, 1, 0x8f96e6618892f0ddull},
      {4, -1, 0x8c498ca75de5af0aull},
      {8, 1, 0x270f280c112a7ac6ull},
      {8, -1, 0x81fe50ba73a116c2ull},
      {16, 1, 0x544458cfcfd7bb5full},
      {16, -1, 0x962f1ee538e698c1ull},
      {32, 1, 0xa330482bc150a8d4ull},
      {32, -1, 0x77e3da84b2206278ull},
      {64, 1, 0xbf20e5da8d10a055ull},
      {64, -1, 0x39452e7127d42a0dull},
      {128, 1, 0xd8500800041b519cull},
      {128, -1, 0xe3c65f3723f8fad8ull},
      {256, 1, 0xdf374afbf73b6928ull},
      {256, -1, 0xa762df876f94c078ull},
      {512, 1, 0xa204a42031b2e55dull},
      {512, -1, 0x4f6e02e26797127eull},
      {1024, 1, 0x0fe93c9da0ddc18eull},
      {1024, -1, 0x6c2fea602f32c479ull},
      {2048, 1, 0x33de16d625e60414ull},
      {2048, -1, 0x543271a3f0645290ull},
      {4096, 1, 0x315444731d1b56f6ull},
      {4096, -1, 0x442a07a482b6fa85ull},
      {8192, 1, 0x89f22a93fc005477ull},
      {8192, -1, 0xa29c8c9dde199a38ull},
      {16384, 1, 0x0bd8b9112a4c9a24ull},
      {16384, -1, 0xbc92cc5c72207116ull},
      {32768, 1, 0xc07b31da89c1e82aull},
      {32768, -1, 0xb22908e9251128c2ull},
      {65536, 1, 0xab65170aeab03923ull},
      {65536, -1, 0x4984fe7f15ba317bull},
  };
  const TDigestCase complex[] = {
      {1, 1, 0x327b15ddc6b01acfull},
      {1, -1, 0x50e24f6e178dd82bull},
      {2, 1, 0xb8dabb96d041e3b0ull},
      {2, -1, 0xb668bcde3dc2a5bdull},
      {4, 1, 0xfb6dc3ed3056a2a7ull},
      {4, -1, 0x704a17309a07960aull},
      {8, 1, 0x522aa338e0165410ull},
      {8, -1, 0x1425263083bab44dull},
      {16, 1, 0xdced80de3024aef3ull},
      {16, -1, 0xa94a00041d59fcc9ull},
      {32, 1, 0x2290c6af0bdb2290ull},
      {32, -1, 0x93f25751cd6a9c15ull},
      {64, 1, 0x6dd6aaa387be2a5dull},
      {64, -1, 0xc04376c308ccfbddull},
      {128, 1, 0x8175684eba9a7b6full},
      {128, -1, 0xc6d2fc363f7a7445ull},
      {256, 1, 0x88fe6e0e70c7cd21ull},
      {256, -1, 0xcfd242896b0ff89cull},
      {512, 1, 0x2a4c47a3eb35006dull},
      {512, -1, 0x8eb4a65fe6f2ed3cull},
      {1024, 1, 0x6758baf4035d6e8bull},
      {1024, -1, 0xdd0eced8715f520dull},
      {2048, 1, 0x423977e2d8ea023eull},
      {2048, -1, 0x66b24ac3902236cbull},
      {4096, 1, 0xee5ff360e2bd9883ull},
      {4096, -1, 0xaa9f633d2b2b8ed6ull},
      {8192, 1, 0xeec5d02eb4ce9be8ull},
      {8192, -1, 0x6c8d7b22c7491592ull},
      {16384, 1, 0xea24e2f32251e30eull},
      {16384, -1, 0x56920b4da2346179ull},
      {32768, 1, 0x20765f5e605f5dcaull},
      {32768, -1, 0xf395f78b9de1c684ull},
  };
  TValues values;
  for (const TDigestCase& c : real) {
    std::vector<float> x(static_cast<std::size_t>(c.N) + 1, 0.0f);
    for (int i = 1; i <= c.N; ++i)
      x[static_cast<std::size_t>(i)] = values.Next();
    ASSERT_TRUE(FastRealFFT(x, c.N, c.Direction));
    EXPECT_EQ(DigestOf(x), c.Digest) << c.N << " values, direction " << c.Direction;
  }
  for (const TDigestCase& c : complex) {
    std::vector<float> x(2 * static_cast<std::size_t>(c.N) + 1, 0.0f);
    for (std::size_t i = 1; i < x.size(); ++i)
      x[i] = values.Next();
    // One value is no transform length: refused, the values left as they were.
    EXPECT_EQ(FastComplexFFT(x, c.N, c.Direction), c.N >= 2);
    EXPECT_EQ(DigestOf(x), c.Digest) << c.N << " complex values, sign " << c.Direction;
  }
}

// The eight-sequence transform of the column passes: each lane has the bytes
// FastComplexFFT gives its sequence alone, in the run-time copy and the
// plain one, for every size both ways; values of every kind (zeros of both
// signs, subnormal, tiny and huge values) go through the same operations.
TEST(FastComplexFFTEight, EachLaneHasTheBytesOfFastComplexFFT) {
  std::mt19937 random(17);
  std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
  const float special[] = {0.0f, -0.0f, 1e-42f, -1e30f, 1e30f, 1e-30f};
  for (int n = 2; n <= 32768; n *= 2)
    for (const int sign : {1, -1}) {
      std::vector<float> re(8 * static_cast<std::size_t>(n)), im(re.size());
      for (std::size_t i = 0; i < re.size(); ++i) {
        // Lane 7 holds the special values, lane 6 zeros only.
        const std::size_t lane = i % 8;
        re[i] = lane == 6 ? 0.0f : lane == 7 ? special[(i / 8) % 6] : value(random);
        im[i] = lane == 6 ? -0.0f : lane == 7 ? special[(i / 8 + 3) % 6] : value(random);
      }
      std::vector<float> chosenRe = re, chosenIm = im, plainRe = re, plainIm = im;
      ASSERT_TRUE(FastComplexFFTEight(chosenRe.data(), chosenIm.data(), n, sign));
      ASSERT_TRUE(PlainCopyOfFastComplexFFTEight(plainRe.data(), plainIm.data(), n, sign));
      EXPECT_EQ(std::memcmp(chosenRe.data(), plainRe.data(), re.size() * sizeof(float)), 0) << n << ", " << sign;
      EXPECT_EQ(std::memcmp(chosenIm.data(), plainIm.data(), im.size() * sizeof(float)), 0) << n << ", " << sign;
      for (std::size_t lane = 0; lane < 8; ++lane) {
        std::vector<float> one(2 * static_cast<std::size_t>(n) + 1, 0.0f);
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
          one[2 * j + 1] = re[8 * j + lane];
          one[2 * j + 2] = im[8 * j + lane];
        }
        ASSERT_TRUE(FastComplexFFT(one, n, sign));
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
          std::uint32_t a, b, c, d;
          std::memcpy(&a, &one[2 * j + 1], 4);
          std::memcpy(&b, &chosenRe[8 * j + lane], 4);
          std::memcpy(&c, &one[2 * j + 2], 4);
          std::memcpy(&d, &chosenIm[8 * j + lane], 4);
          ASSERT_EQ(a, b) << n << " values, sign " << sign << ", lane " << lane << ", value " << j;
          ASSERT_EQ(c, d) << n << " values, sign " << sign << ", lane " << lane << ", value " << j;
        }
      }
    }
  float re[8] = {}, im[8] = {};
  EXPECT_FALSE(FastComplexFFTEight(re, im, 1, 1));
  EXPECT_FALSE(FastComplexFFTEight(re, im, 2, 0));
}
