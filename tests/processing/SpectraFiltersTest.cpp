// The FFT-based trace routines on synthetic traces: band-pass weights and
// their bin mapping, spectra, resampling, spectral derivatives, complex-trace
// attributes and shaped noise, directly and through the named steps.
#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "processing/NamedTraceFilter.h"
#include "processing/SpectraFilters.h"
#include "support/Fnv1a.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kDtNs = 0.1f;

using Trace = std::vector<float>;

Trace Zeros() { return Trace(kFilterArraySize, 0.0f); }

// Sum of cosines at whole bins k of an n-point transform, one amplitude each.
Trace CosinesAtBins(int n, const std::vector<int>& bins, double amplitude = 1.0) {
  Trace x = Zeros();
  for (int i = 1; i <= n; ++i) {
    double v = 0;
    for (int k : bins)
      v += amplitude * std::cos(2 * kPi * k * (i - 1) / n);
    x[i] = static_cast<float>(v);
  }
  return x;
}

Trace Spectrum(Trace x, int n) {
  Trace s = Zeros();
  float df = 0;
  EXPECT_TRUE(AmplitudeSpectrum(x, s, n, df, kDtNs));
  return s;
}

class SpectraTest : public ::testing::Test {
protected:
  void SetUp() override { ResetUnits(); }
  void TearDown() override { ResetUnits(); }
  static void ResetUnits() {
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
    Header.TimeIncrement = kDtNs;
  }
};

// n = 1024 at 0.1 ns: one bin is 9.765625 MHz and s = 0.1024 bins per MHz.
// A corner half a bin above bin b truncates to b.
constexpr int kN = 1024;
float CornerAt(int bin) { return static_cast<float>((bin + 0.5) / 0.1024); }

// The response of bin pair q, measured with a cosine at frequency bin q - 1.
double PairWeight(int type, bool notch, int order, int q, float f1, float f2, float f3, float f4) {
  Trace x = CosinesAtBins(kN, {q - 1});
  Trace y = Zeros();
  EXPECT_TRUE(BandpassTraceSpectrum(x, y, kN, order, type, notch, f1, f2, f3, f4, kDtNs * 1000));
  return Spectrum(y, kN)[q];
}

} // namespace

TEST_F(SpectraTest, AmplitudeSpectrumOfSineReadsItsAmplitude) {
  Trace x = Zeros();
  const int k = 37;
  for (int i = 1; i <= kN; ++i)
    x[i] = static_cast<float>(3.5 * std::sin(2 * kPi * k * (i - 1) / kN) + 0.25);
  Trace s = Zeros();
  float df = 0;
  ASSERT_TRUE(AmplitudeSpectrum(x, s, kN, df, kDtNs));
  EXPECT_FLOAT_EQ(df, 1000.0f / (kN * kDtNs));
  EXPECT_NEAR(s[k + 1], 3.5, 1e-4);
  EXPECT_EQ(s[1], 0.0f); // the mean is removed
  for (int j = 2; j <= kN / 2; ++j)
    if (j != k + 1) {
      ASSERT_LT(s[j], 1e-4) << j;
    }

  Trace constant = Zeros();
  for (int i = 1; i <= kN; ++i)
    constant[i] = 12.0f;
  const Trace flat = Spectrum(constant, kN);
  for (int j = 1; j <= kN / 2; ++j)
    ASSERT_LT(flat[j], 1e-5) << j;

  float step = -1;
  EXPECT_TRUE(AmplitudeSpectrum(x, s, kN, step, 0.0f));
  EXPECT_EQ(step, 0.0f);
  EXPECT_FALSE(AmplitudeSpectrum(x, s, 1000, step, kDtNs)); // no power of two
}

TEST_F(SpectraTest, PhaseSpectrumTakesTheAngleOfRealOverImaginary) {
  // A cosine has a real transform: VectorAngle(re, im) is pi/2, the negative
  // cosine 3 pi/2.
  const int k = 20;
  Trace x = CosinesAtBins(kN, {k}, 2.0);
  Trace p = Zeros();
  float df = 0;
  ASSERT_TRUE(PhaseSpectrum(x, p, kN, df, kDtNs));
  EXPECT_NEAR(p[k + 1], kPi / 2, 1e-4);
  Trace minus = CosinesAtBins(kN, {k}, -2.0);
  ASSERT_TRUE(PhaseSpectrum(minus, p, kN, df, kDtNs));
  EXPECT_NEAR(p[k + 1], 3 * kPi / 2, 1e-4);
}

TEST_F(SpectraTest, CosineTaperWeightsOnTheirBinPairs) {
  // Corners on pairs 20, 30, 60, 80; pair q carries frequency bin q - 1.
  const float f1 = CornerAt(20), f2 = CornerAt(30), f3 = CornerAt(60), f4 = CornerAt(80);
  struct Case {
    int type, q;
    double w;
  };
  const std::vector<Case> cases = {
      {0, 19, 0.0},
      {0, 20, 0.0},
      {0, 25, 0.5},
      {0, 30, 1.0},
      {0, 45, 1.0},
      {0, 59, 1.0},
      {0, 60, 1.0},
      {0, 70, 0.5},
      {0, 80, 0.0},
      {0, 81, 0.0},
      {0, 300, 0.0},
      // Type 1 flank 1 - cos^2 over a quarter period: sin^2(pi/4) at mid-flank.
      {1, 20, 0.0},
      {1, 25, 0.5},
      {1, 22, std::pow(std::sin(2 * kPi / 20), 2)},
      {1, 30, 1.0},
      {1, 70, 0.5},
      {1, 80, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PairWeight(c.type, false, 1, c.q, f1, f2, f3, f4), c.w, 2e-4)
        << "type " << c.type << " q " << c.q;
}

TEST_F(SpectraTest, CornersWithoutFlankOrAboveNyquist) {
  // Lower plateau = lower cutoff: pairs up to b1 are zero, the next passes.
  const float b = CornerAt(40);
  EXPECT_NEAR(PairWeight(0, false, 1, 40, b, b, 2000, 4000), 0.0, 2e-4);
  EXPECT_NEAR(PairWeight(0, false, 1, 41, b, b, 2000, 4000), 1.0, 2e-4);
  // Upper corners above Nyquist (5000 MHz) are limited to pair 512.
  EXPECT_NEAR(PairWeight(0, false, 1, 500, b, b, 6000, 9000), 1.0, 2e-4);
  EXPECT_NEAR(PairWeight(0, false, 1, 511, b, b, 6000, 9000), 1.0, 2e-4);
}

TEST_F(SpectraTest, ButterworthTypesHalfPowerAtTheCutoffs) {
  const float lower = CornerAt(20), upper = CornerAt(80);
  // Type 2 (f2, f3): 1/sqrt(2) at pairs b1 and b4, about 1 between.
  EXPECT_NEAR(PairWeight(2, false, 4, 20, 0, lower, upper, 0), 1 / std::sqrt(2.0), 2e-4);
  EXPECT_NEAR(PairWeight(2, false, 4, 80, 0, lower, upper, 0), 1 / std::sqrt(2.0), 2e-4);
  EXPECT_NEAR(PairWeight(2, false, 4, 40, 0, lower, upper, 0), 1.0, 1e-3);
  // Order 8 at pair 5: u = (25 - 1600) / (-60 x 5) = 5.25, w = 5.25^-8.
  EXPECT_NEAR(PairWeight(2, false, 8, 5, 0, lower, upper, 0), 1 / std::sqrt(1 + std::pow(5.25, 16)), 1e-5);
  EXPECT_LT(PairWeight(2, false, 8, 300, 0, lower, upper, 0), 1e-5);
  // Type 3, normalised: flat between the corners, falling off outside.
  EXPECT_NEAR(PairWeight(3, false, 8, 40, 0, lower, upper, 0), 1.0, 1e-3);
  EXPECT_NEAR(PairWeight(3, false, 8, 20, 0, lower, upper, 0), 1 / std::sqrt(2.0), 0.01);
  EXPECT_LT(PairWeight(3, false, 8, 8, 0, lower, upper, 0), 1e-3);
  EXPECT_LT(PairWeight(3, false, 8, 300, 0, lower, upper, 0), 1e-3);
  // A high order does not underflow the flat level.
  EXPECT_NEAR(PairWeight(3, false, 60, 40, 0, lower, upper, 0), 1.0, 1e-3);
}

TEST_F(SpectraTest, NotchRemovesItsBandOnly) {
  // Plateau ends at pairs 20 and 80, cutoffs at 30 and 60.
  const float f1 = CornerAt(20), f2 = CornerAt(30), f3 = CornerAt(60), f4 = CornerAt(80);
  EXPECT_NEAR(PairWeight(0, true, 1, 10, f1, f2, f3, f4), 1.0, 2e-4);
  EXPECT_NEAR(PairWeight(0, true, 1, 20, f1, f2, f3, f4), 1.0, 2e-4);
  EXPECT_NEAR(PairWeight(0, true, 1, 25, f1, f2, f3, f4), 0.5, 2e-4);
  EXPECT_NEAR(PairWeight(0, true, 1, 30, f1, f2, f3, f4), 0.0, 2e-4);
  EXPECT_NEAR(PairWeight(0, true, 1, 60, f1, f2, f3, f4), 0.0, 2e-4);
  EXPECT_NEAR(PairWeight(0, true, 1, 70, f1, f2, f3, f4), 0.5, 2e-4);
  EXPECT_NEAR(PairWeight(0, true, 1, 80, f1, f2, f3, f4), 1.0, 2e-4);
  EXPECT_NEAR(PairWeight(0, true, 1, 300, f1, f2, f3, f4), 1.0, 2e-4);
}

TEST_F(SpectraTest, SamplesPast65000DoNotEnterTheTransform) {
  Trace x = Zeros();
  x[65001] = 1000.0f;
  x[65536] = 1000.0f;
  Trace y = Zeros();
  ASSERT_TRUE(BandpassTraceSpectrum(x, y, kMaxTransformLength, 1, 0, false, 0, 0, 4000, 4500, kDtNs * 1000));
  EXPECT_EQ(x[65001], 0.0f);
  EXPECT_EQ(x[65536], 0.0f);
  for (int i = 1; i <= kMaxTransformLength; i += 97)
    ASSERT_EQ(y[i], 0.0f) << i;
  // A length the buffers cannot hold is refused.
  Trace small(1025, 0.0f);
  EXPECT_FALSE(BandpassTraceSpectrum(x, small, 2048, 1, 0, false, 0, 0, 100, 200, 100));
  EXPECT_FALSE(BandpassTraceSpectrum(x, y, 2 * kMaxTransformLength, 1, 0, false, 0, 0, 100, 200, 100));
}

TEST_F(SpectraTest, EnvelopeOfGaussianModulatedTone) {
  const int n = 2048;
  const double t0 = 102.4, sigma = 25.0; // ns
  Trace x = Zeros();
  std::vector<double> g(n + 1);
  for (int i = 1; i <= n; ++i) {
    const double t = (i - 1) * kDtNs;
    g[i] = 2.0 * std::exp(-std::pow((t - t0) / sigma, 2));
    x[i] = static_cast<float>(g[i] * std::cos(2 * kPi * 0.3 * t)); // 300 MHz
  }
  Trace env = Zeros();
  bool failed = true;
  ComputeInstantaneousAttribute(x, env, n, failed, "envelope", kDtNs * 1000);
  ASSERT_FALSE(failed);
  for (int i = 200; i <= n - 200; ++i)
    ASSERT_NEAR(env[i], g[i], 0.01 * 2.0) << i;
  EXPECT_NEAR(env[1025], 2.0, 0.01 * 2.0);
}

TEST_F(SpectraTest, InstantaneousFrequencyOfTone) {
  const int n = 4096;
  Trace x = Zeros();
  for (int i = 1; i <= n; ++i)
    x[i] = static_cast<float>(std::sin(2 * kPi * 0.3 * (i - 1) * kDtNs));
  Trace f = Zeros();
  bool failed = true;
  ComputeInstantaneousAttribute(x, f, n, failed, "instant.frequency", kDtNs * 1000);
  ASSERT_FALSE(failed);
  // The tone is cut off at both ends, which the transform sees as a jump;
  // its trace fades within some 300 samples.
  for (int i = 300; i <= n - 300; ++i)
    ASSERT_NEAR(f[i], 300.0, 3.0) << i;
  EXPECT_EQ(f[1], 0.0f);
  EXPECT_EQ(f[n], 0.0f);

  Trace untouched = Zeros();
  untouched[5] = 9.0f;
  ComputeInstantaneousAttribute(x, untouched, n, failed, "instant.frequency", 0.0f);
  EXPECT_TRUE(failed);
  EXPECT_EQ(untouched[5], 9.0f);
  ComputeInstantaneousAttribute(x, untouched, n, failed, "instant.amplitude", kDtNs * 1000);
  EXPECT_FALSE(failed);
  EXPECT_EQ(untouched[5], 9.0f);
}

// Constant tones at whole bins of 1024 samples at 1 ms (so that the
// quadrature trace is exact) up to 0.9 of the Nyquist frequency: the
// frequency of the phase advance is the tone's own to 0.1 % on every
// sample; a difference quotient would read 8 % low at 110 Hz.
TEST_F(SpectraTest, InstantaneousFrequencyOfConstantTones) {
  const int n = 1024;
  const double dtMs = 1;
  for (const int bin : {26, 70, 113, 300, 460}) {
    const double f = bin / (n * dtMs / 1000);
    Trace x = Zeros();
    for (int i = 1; i <= n; ++i)
      x[i] = static_cast<float>(std::sin(2 * kPi * f * (i - 1) * dtMs / 1000 + 0.3));
    Trace out = Zeros();
    bool failed = true;
    ComputeInstantaneousAttribute(x, out, n, failed, "instant.frequency", dtMs * 1000);
    ASSERT_FALSE(failed);
    for (int i = 2; i <= n - 1; ++i)
      ASSERT_NEAR(out[i], f, 0.001 * f) << f << " Hz, sample " << i;
  }
}

// A linear sweep from 20 Hz to 120 Hz over 1024 samples at 1 ms, against
// its closed-form instantaneous frequency f0 + (f1 - f0) t / T: within 3 %
// wherever the sweep is inside 25..115 Hz (the transform's edge effects
// fade within the first and last few periods).
TEST_F(SpectraTest, InstantaneousFrequencyOfALinearSweep) {
  const int n = 1024;
  const double dt = 0.001, f0 = 20, f1 = 120, T = (n - 1) * dt;
  Trace x = Zeros();
  for (int i = 1; i <= n; ++i) {
    const double t = (i - 1) * dt;
    x[i] = static_cast<float>(std::cos(2 * kPi * (f0 * t + (f1 - f0) / T * t * t / 2)));
  }
  Trace out = Zeros();
  bool failed = true;
  ComputeInstantaneousAttribute(x, out, n, failed, "instant.frequency", dt * 1e6);
  ASSERT_FALSE(failed);
  double worst = 0;
  int checked = 0;
  for (int i = 2; i <= n - 1; ++i) {
    const double f = f0 + (f1 - f0) * (i - 1) * dt / T;
    if (f < 25 || f > 115) continue;
    ++checked;
    worst = std::max(worst, std::fabs(out[i] / f - 1));
    ASSERT_NEAR(out[i], f, 0.03 * f) << "sample " << i;
  }
  EXPECT_GT(checked, 900);
  std::printf("[ sweep    ] worst relative error %.4f\n", worst);
}

TEST_F(SpectraTest, InstantaneousPhaseAndItsContinuation) {
  // A 25 Hz cosine at 1.25 ms, 32 whole periods in the 1024 samples:
  // cos(theta) with quadrature sin(theta), so VectorAngle(x, h) = pi/2 -
  // theta, and the continued phase is that closed form itself: it falls by
  // 2 pi a period, without a step at the wraps.
  const int n = 1024;
  const double dtMs = 1.25, f = 25;
  Trace x = Zeros();
  for (int i = 1; i <= n; ++i)
    x[i] = static_cast<float>(std::cos(2 * kPi * f * (i - 1) * dtMs / 1000));
  Trace phase = Zeros(), cont = Zeros();
  bool failed = true;
  ComputeInstantaneousAttribute(x, phase, n, failed, "instant.phase/2Pi", dtMs * 1000);
  ComputeInstantaneousAttribute(x, cont, n, failed, "instant.phase/cont.", dtMs * 1000);
  ASSERT_FALSE(failed);
  for (int i = 1; i <= n; ++i) {
    const double theta = 2 * kPi * f * (i - 1) * dtMs / 1000;
    const double expected = std::fmod(std::fmod(kPi / 2 - theta, 2 * kPi) + 2 * kPi, 2 * kPi);
    ASSERT_GE(phase[i], 0.0f);
    ASSERT_LE(phase[i], static_cast<float>(2 * kPi)); // [0, 2 pi) before the single-precision store
    double d = std::fabs(phase[i] - expected);
    d = std::min(d, 2 * kPi - d);
    ASSERT_LT(d, 1e-3) << i;
    ASSERT_NEAR(cont[i], kPi / 2 - theta, 1e-3) << i;
  }
  // 32 periods: 64 pi down from the start.
  EXPECT_NEAR(cont[n] - cont[1], -2 * kPi * f * (n - 1) * dtMs / 1000, 1e-3);
}

TEST_F(SpectraTest, TheContinuedPhaseJoinsEachWrapByTwoPiAgainstIt) {
  // An irregular trace whose phase runs both ways: every step of more than
  // pi between neighbouring samples of the phase is a wrap and is taken back
  // by 2 pi (the first sample measured from 0); all other steps stay.
  const int n = 512;
  Trace x = Zeros();
  for (int i = 1; i <= n; ++i)
    x[i] = static_cast<float>(std::sin(i * 12.9898) * 43758.5453 - std::floor(std::sin(i * 12.9898) * 43758.5453) -
                              0.5);
  Trace phase = Zeros(), cont = Zeros();
  bool failed = true;
  ComputeInstantaneousAttribute(x, phase, n, failed, "instant.phase/2Pi", kDtNs * 1000);
  ComputeInstantaneousAttribute(x, cont, n, failed, "instant.phase/cont.", kDtNs * 1000);
  ASSERT_FALSE(failed);
  double expected = 0, previous = 0;
  int up = 0, down = 0;
  for (int i = 1; i <= n; ++i) {
    const double step = phase[i] - previous;
    if (step > kPi) ++down;
    if (step < -kPi) ++up;
    expected += std::remainder(step, 2 * kPi);
    previous = phase[i];
    ASSERT_NEAR(cont[i], expected, 1e-3) << i;
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
}

TEST_F(SpectraTest, LinearResampling) {
  Trace x = Zeros();
  for (int i = 1; i <= 100; ++i)
    x[i] = static_cast<float>(std::sin(0.1 * i) * 50);
  Trace y = Zeros();
  Header.StartTime = 3.5;
  ResampleTraceLinear(x, y, 100, 0.25f, 0.25f);
  for (int i = 1; i <= 100; ++i)
    ASSERT_EQ(y[i], x[i]) << i;
  // Half the increment: the odd samples are the old ones, the even ones the
  // midpoints.
  ResampleTraceLinear(x, y, 199, 0.125f, 0.25f);
  for (int i = 1; i <= 99; ++i) {
    ASSERT_EQ(y[2 * i - 1], x[i]) << i;
    ASSERT_FLOAT_EQ(y[2 * i], 0.5f * (x[i] + x[i + 1])) << i;
  }
}

TEST_F(SpectraTest, SpectralResamplingInterpolatesBetweenSamples) {
  const int L1 = 512, k = 9;
  Trace x = Zeros();
  for (int i = 1; i <= L1; ++i)
    x[i] = static_cast<float>(4 * std::sin(2 * kPi * k * (i - 1) / L1));
  Trace y = Zeros();
  ASSERT_TRUE(ResampleTraceSpectral(x, y, L1, 2 * L1));
  for (int j = 1; j <= 2 * L1; ++j)
    ASSERT_NEAR(y[j], 4 * std::sin(2 * kPi * k * (j - 1) / (2.0 * L1)), 2e-3) << j;
  // Half the length keeps the tone on the coarser grid.
  ASSERT_TRUE(ResampleTraceSpectral(x, y, L1, L1 / 2));
  for (int j = 1; j <= L1 / 2; ++j)
    ASSERT_NEAR(y[j], x[2 * j - 1], 2e-3) << j;
  EXPECT_EQ(y[L1 / 2 + 1], 0.0f);
  EXPECT_FALSE(ResampleTraceSpectral(x, y, L1, 0));
  // The largest length of the filter buffers is a valid transform.
  for (int i = 1; i <= 32768; ++i)
    x[i] = static_cast<float>(4 * std::sin(2 * kPi * k * (i - 1) / 32768.0));
  ASSERT_TRUE(ResampleTraceSpectral(x, y, 32768, 100000));
  EXPECT_NEAR(y[kMaxTransformLength - 3], 4 * std::sin(2 * kPi * k * (kMaxTransformLength - 4) / 65536.0),
              2e-3);
}

TEST_F(SpectraTest, SpectralDerivativesInPhysicalUnits) {
  // A sine at bin k: frequency k x df MHz, derivatives per microsecond.
  const int k = 12;
  const double df = 1000.0 / (kN * kDtNs);
  const double w = 2 * kPi * k * df;
  auto sine = [&] {
    Trace x = Zeros();
    for (int i = 1; i <= kN; ++i)
      x[i] = static_cast<float>(std::sin(2 * kPi * k * (i - 1) / kN));
    return x;
  };
  struct Case {
    int type;
    double scale;
    bool cosine;
    int sign;
  };
  for (const Case c : {Case{2, w, true, 1}, Case{1, 1 / w, true, -1}, Case{3, w * w, false, -1}}) {
    Trace x = sine();
    ASSERT_TRUE(SpectralDerivativeTrace(x, kN, c.type, 1));
    for (int i = 1; i <= kN; ++i) {
      const double a = 2 * kPi * k * (i - 1) / kN;
      const double expected = c.sign * c.scale * (c.cosine ? std::cos(a) : std::sin(a));
      // The second derivative lifts the round-off of the high bins most.
      ASSERT_NEAR(x[i], expected, (c.type == 3 ? 1e-3 : 1e-4) * c.scale)
          << "type " << c.type << " sample " << i;
    }
  }
  // Normalised units: omega is the bin number, scaled by 8/n for type 2.
  Trace x = sine();
  ASSERT_TRUE(SpectralDerivativeTrace(x, kN, 2, 0));
  EXPECT_NEAR(x[1], k * 8.0 / kN, 1e-5);
  // The lowest frequency is left as it is (the integral, which does not
  // lift the round-off of the high bins, shows it).
  Trace low = Zeros();
  for (int i = 1; i <= kN; ++i)
    low[i] = static_cast<float>(std::sin(2 * kPi * (i - 1) / kN));
  const Trace before = low;
  ASSERT_TRUE(SpectralDerivativeTrace(low, kN, 1, 1));
  for (int i = 1; i <= kN; ++i)
    ASSERT_NEAR(low[i], before[i], 1e-5) << i;
}

TEST_F(SpectraTest, WhiteNoiseStaysBelowTheNominalFrequency) {
  SetRandomSeed(12345);
  Header.SamplesPerTrace = 1000;
  const Trace x = CosinesAtBins(1000, {}, 0.0);
  Trace y = Zeros(), work = Zeros();
  // 100 MHz at 0.1 ns with n = 1024: bin trunc(10.24) = 10, doubled to 20.
  ASSERT_TRUE(AddRandomNoiseTrace(x, y, work, 0, 1000, 100, 10));
  Trace padded = Zeros();
  for (int i = 1; i <= 1024; ++i)
    padded[i] = work[i];
  const Trace s = Spectrum(padded, 1024);
  double inBand = 0, outOfBand = 0;
  for (int j = 2; j <= 20; ++j)
    inBand = std::max(inBand, static_cast<double>(s[j]));
  for (int j = 22; j <= 512; ++j)
    outOfBand = std::max(outOfBand, static_cast<double>(s[j]));
  EXPECT_GT(inBand, 1.0);
  EXPECT_LT(outOfBand, 1e-3 * inBand);
  for (int i = 1; i <= 1000; ++i)
    ASSERT_EQ(y[i], x[i] + work[i]);
}

TEST_F(SpectraTest, ShapedNoiseNeedsANominalFrequency) {
  Header.SamplesPerTrace = 500;
  Trace x = CosinesAtBins(500, {7});
  Trace y = Zeros(), work = Zeros();
  EXPECT_FALSE(AddRandomNoiseTrace(x, y, work, 1, 1000, 0, 10));
  for (int i = 1; i <= 500; ++i)
    ASSERT_EQ(y[i], x[i]);
  EXPECT_TRUE(AddRandomNoiseTrace(x, y, work, 3, 1000, 150, 10));
  // A nominal frequency of 1e30 puts the band's bin past every integer: it
  // is held to the spectrum's end, and the noise stays finite.
  ASSERT_TRUE(AddRandomNoiseTrace(x, y, work, 1, 1000, 1e30f, 10));
  for (int i = 1; i <= 500; ++i)
    ASSERT_TRUE(std::isfinite(y[i])) << i;
}

TEST_F(SpectraTest, LongTracesUseTheFullPowerOfTwo) {
  // 40000 samples: the transform is 65536 points long, not 65000.
  SetRandomSeed(7);
  Header.SamplesPerTrace = 40000;
  Trace x = Zeros(), y = Zeros(), work = Zeros();
  ASSERT_TRUE(AddRandomNoiseTrace(x, y, work, 2, 1000, 200, 10));
  double tail = 0;
  for (int i = 39000; i <= 40000; ++i)
    tail += std::fabs(static_cast<double>(y[i]));
  EXPECT_GT(tail, 0.0);
  EXPECT_EQ(y[40001], 0.0f);
}

// ---- Through the named one-trace filter ----------------------------------

namespace {

class SpectralStepTest : public SpectraTest {
protected:
  void SetUp() override {
    SpectraTest::SetUp();
    AddSpectralTraceFilters(TraceFilterTable());
  }
  void Use(const std::string& name, int samples) {
    StepGlobals.StepName = name;
    Header.SamplesPerTrace = samples;
    HeaderState.SavedSamples = samples;
    HeaderState.SavedTimeIncrement = Header.TimeIncrement;
  }
  Trace Run(Trace in, int traceNumber = 1) {
    Trace out = Zeros();
    aux_ = Zeros();
    bool known = false;
    float norm = 0;
    window_ = 0;
    ApplyNamedTraceFilter(in.data(), out.data(), aux_.data(), traceNumber, known, spectrum_, true, norm,
                          window_);
    EXPECT_TRUE(known) << StepGlobals.StepName;
    return out;
  }
  Trace aux_;
  bool spectrum_ = false;
  std::int32_t window_ = 0;
};

Trace Tone(double mhz, int n, double amplitude = 1.0) {
  Trace x = Zeros();
  for (int i = 1; i <= n; ++i)
    x[i] = static_cast<float>(amplitude * std::sin(2 * kPi * mhz * 0.001 * (i - 1) * kDtNs));
  return x;
}

} // namespace

TEST_F(SpectralStepTest, BandpassFrequencyKeepsTheBandOnLongTraces) {
  // 40000 samples with zero padding asked for: still a 65536-point transform.
  const int n = 40000;
  Use("bandpassfrequency", n);
  StepGlobals.StepFilterValue1 = 50;
  StepGlobals.StepFilterValue2 = 100;
  StepGlobals.StepFilterValue3 = 300;
  StepGlobals.StepFilterValue4 = 400;
  StepGlobals.StepOption5 = 1;
  Trace in = Tone(200, n), out = Run(in);
  EXPECT_FALSE(spectrum_);
  for (int i = 2000; i <= n - 2000; i += 7)
    ASSERT_NEAR(out[i], in[i], 0.01) << i;
  Trace reject = Run(Tone(1000, n));
  for (int i = 2000; i <= n - 2000; i += 7)
    ASSERT_LT(std::fabs(reject[i]), 0.01) << i;
}

TEST_F(SpectralStepTest, BandpassFrequencyOutsideTheTraceRangeIsACopy) {
  Use("bandpassfrequency", 1000);
  StepGlobals.StepFilterValue1 = 50;
  StepGlobals.StepFilterValue2 = 100;
  StepGlobals.StepFilterValue3 = 300;
  StepGlobals.StepFilterValue4 = 400;
  StepGlobals.StepOption8 = 1;
  StepGlobals.StepOption3 = 10;
  StepGlobals.StepOption4 = 20;
  const Trace in = Tone(1000, 1000);
  const Trace outside = Run(in, 5);
  for (int i = 1; i <= 1000; ++i)
    ASSERT_EQ(outside[i], in[i]) << i;
  const Trace inside = Run(in, 15);
  EXPECT_LT(std::fabs(inside[500]), 0.05);
}

TEST_F(SpectralStepTest, NotchStepRemovesATone) {
  Use("notchfilter/frequ.", 2048);
  StepGlobals.StepFilterValue1 = 400;
  StepGlobals.StepFilterValue2 = 450;
  StepGlobals.StepFilterValue3 = 550;
  StepGlobals.StepFilterValue4 = 600;
  const Trace notched = Run(Tone(500, 2048));
  const Trace in = Tone(150, 2048);
  const Trace kept = Run(in);
  for (int i = 300; i <= 1700; ++i) {
    ASSERT_LT(std::fabs(notched[i]), 0.02) << i;
    ASSERT_NEAR(kept[i], in[i], 0.02) << i;
  }
}

TEST_F(SpectralStepTest, TraceSpectrumTapersAndSetsTheFrequencyStep) {
  Use("trace-spectrum", 1000);
  // The window 20..60 ns with 5 ns flanks; a tone before it is removed.
  StepGlobals.StepFilterValue1 = 20;
  StepGlobals.StepFilterValue2 = 60;
  StepGlobals.StepFilterValue3 = 5;
  StepGlobals.StepOption1 = 2;
  Trace in = Zeros();
  for (int i = 1; i <= 1000; ++i) {
    const double t = (i - 1) * kDtNs;
    in[i] = static_cast<float>(t < 15 ? 5 * std::sin(2 * kPi * 0.9 * t) : 2 * std::sin(2 * kPi * 0.4 * t));
  }
  Trace copy = in;
  Trace out = Zeros(), aux = Zeros();
  bool known = false;
  float norm = 0;
  std::int32_t window = 0;
  ApplyNamedTraceFilter(copy.data(), out.data(), aux.data(), 1, known, spectrum_, true, norm, window);
  EXPECT_TRUE(spectrum_);
  // n = NextPowerOfTwo(2000) = 2048: 1000 / (2048 x 0.1) MHz per output sample.
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 1000.0f / (2048 * kDtNs));
  EXPECT_EQ(copy[100], 0.0f);          // before the flank
  EXPECT_FLOAT_EQ(copy[400], in[400]); // inside the window
  EXPECT_EQ(copy[700], 0.0f);          // after it
  // The 400 MHz tone dominates; the removed 900 MHz tone does not show.
  const int at400 = static_cast<int>(std::lround(400 / Header.TimeIncrement)) + 1;
  const int at900 = static_cast<int>(std::lround(900 / Header.TimeIncrement)) + 1;
  EXPECT_GT(out[at400], 20 * out[at900]);
}

TEST_F(SpectralStepTest, AttributeStepsAndTheirOutputKind) {
  Use("envelope", 2048);
  Run(Tone(300, 2048, 3.0));
  EXPECT_FALSE(spectrum_);

  Use("instant.frequency", 4096);
  StepGlobals.StepFilterValue1 = 5;
  const Trace f = Run(Tone(300, 4096));
  EXPECT_TRUE(spectrum_);
  EXPECT_EQ(window_, 5);
  for (int i = 300; i <= 4096 - 300; ++i)
    ASSERT_NEAR(f[i], 300.0, 3.0) << i;

  Use("instant.phase/2Pi", 2048);
  Run(Tone(300, 2048));
  EXPECT_TRUE(spectrum_);
}

TEST_F(SpectralStepTest, DifferentiationThenIntegrationRestoresTheTone) {
  const int n = 1024;
  Trace in = Zeros();
  for (int i = 1; i <= n; ++i)
    in[i] = static_cast<float>(std::sin(2 * kPi * 30 * (i - 1) / n));
  Use("differentiation", n);
  StepGlobals.StepFilterValue1 = 1;
  StepGlobals.StepFilterValue2 = 1;
  const Trace d = Run(in);
  Use("integration", n);
  const Trace back = Run(d);
  for (int i = 1; i <= n; ++i)
    ASSERT_NEAR(back[i], in[i], 1e-3) << i;
}

TEST_F(SpectralStepTest, ResamplingKeepsTheSampleCountWithinTheBuffer) {
  Use("resampling", 40000);
  StepGlobals.StepFilterValue1 = 0.05f;
  Run(Tone(100, 40000));
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.05f);
  EXPECT_EQ(Header.SamplesPerTrace, kMaxSamples);

  // Power-of-two ratio, spectral: 0.1 -> 0.03 becomes 0.1 / 4.
  Use("resampling", 1024);
  Header.TimeIncrement = kDtNs;
  HeaderState.SavedTimeIncrement = kDtNs;
  StepGlobals.StepFilterValue1 = 0.03f;
  StepGlobals.StepOption1 = 1;
  Trace in = Zeros();
  for (int i = 1; i <= 1024; ++i)
    in[i] = static_cast<float>(std::sin(2 * kPi * 8 * (i - 1) / 1024.0));
  const Trace out = Run(in);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, kDtNs / 4);
  EXPECT_EQ(Header.SamplesPerTrace, 4096);
  for (int j = 1; j <= 4096; j += 3)
    ASSERT_NEAR(out[j], std::sin(2 * kPi * 8 * (j - 1) / 4096.0), 2e-3) << j;
}

// ---- The band-pass's bytes ---------------------------------------------------

namespace {

std::uint64_t DigestOf(const Trace& v) { return testsupport::Fnv1a(v.data(), v.size() * sizeof(float)); }

// A fixed sequence of values in [-1024, 1024), the same with every library.
class TValues {
public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<std::int32_t>(state_ >> 8) - (1 << 23)) / 8192.0f;
  }

private:
  std::uint32_t state_ = 29;
};

Trace TraceOfValues(TValues& values, int samples) {
  Trace x = Zeros();
  for (int i = 1; i <= samples; ++i)
    x[i] = values.Next();
  return x;
}

struct TBandpassDigest {
  int Samples, Type, Order;
  bool Notch, Padded;
  std::uint64_t Output;
};

} // namespace

// Every filtered profile holds these bytes: the digests of the whole output
// buffer of the frequency-domain band-pass and notch steps (4 ms,
// corners 5/10/50/70 Hz) for the taper and Butterworth types, with and
// without zero padding, were taken from the filter as it stood before its
// transform pair and spectrum weighting were fused; any change of the
// arithmetic (an order, a fused multiply-add, a rounding) shows as another
// digest.
TEST_F(SpectralStepTest, BandpassKeepsTheBytesOfEveryTypeAndLength) {
  const TBandpassDigest cases[] = {
      {1001, kBandpassCosTaper, 1, false, false, 0xc8d62be33b6b751dull},
      {1001, kBandpassCosTaper, 1, false, true, 0x279c63bf1e0cbca7ull},
      {1001, kBandpassCosSquaredTaper, 1, false, false, 0x029f3736cdad40bcull},
      {1001, kBandpassButterworth, 4, false, false, 0x370d0dd394449585ull},
      {1001, kBandpassHighLowButter, 3, false, true, 0x710c90c9d5f2e8fdull},
      {1001, kBandpassCosTaper, 1, true, false, 0x6a9275cdc50671b6ull},
      {64, kBandpassCosTaper, 1, false, false, 0x2ccd5f6162f4c658ull},
      {500, kBandpassCosTaper, 1, false, true, 0x8481853862d22f0cull},
      {2048, kBandpassCosSquaredTaper, 1, false, false, 0x0c8673d1eef39ef4ull},
      {3000, kBandpassCosTaper, 1, false, false, 0xb40e0c3a84edf620ull},
      {40000, kBandpassCosTaper, 1, false, false, 0xaca1fdac1ef39ae2ull},
  };
  TValues values;
  Header.TimeIncrement = 4.0f;
  for (const TBandpassDigest& c : cases) {
    Use(c.Notch ? "notchfilter/frequ." : "bandpassfrequency", c.Samples);
    StepGlobals.StepOption1 = c.Type;
    StepGlobals.StepOption2 = c.Order;
    StepGlobals.StepOption5 = c.Padded ? 1 : 0;
    StepGlobals.StepFilterValue1 = 5;
    StepGlobals.StepFilterValue2 = 10;
    StepGlobals.StepFilterValue3 = 50;
    StepGlobals.StepFilterValue4 = 70;
    const Trace out = Run(TraceOfValues(values, c.Samples));
    EXPECT_EQ(DigestOf(out), c.Output) << c.Samples << " samples, type " << c.Type << (c.Notch ? ", notch" : "")
                                      << (c.Padded ? ", padded" : "");
  }
}
