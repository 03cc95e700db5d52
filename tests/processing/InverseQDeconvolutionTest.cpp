// "timedependent decon.": the FFT length, window length and cutoff rules,
// the band-pass the operators reduce to without attenuation, and the
// compensation of a synthetic trace whose late pulse is damped by a
// constant Q.
#include "FilterStepFixture.h"
#include "NamedFilterFixture.h"

#include "datafile/FileHeader.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/InverseQDeconvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

using platform::Dialogs;

namespace {

constexpr double kPi = 3.14159265358979323846;

TInverseQParameters Parameters(double dt, double fMax, double v, double alpha, double q, double noise) {
  TInverseQParameters p;
  p.Dt = dt;
  p.FMax = fMax;
  p.Velocity = v;
  p.StaticFactor = alpha;
  p.Quality = q;
  p.Noise = noise;
  return p;
}

} // namespace

TEST(InverseQRulesTest, FftLengthLeavesRoomOfATwentiethBeyondTheTrace) {
  struct Case {
    std::int32_t N, P;
  };
  const Case cases[] = {{1024, 2048}, {1000, 2048}, {100, 128}, {512, 1024}, {1, 4}};
  for (const Case& c : cases) {
    std::int32_t P = 0, K = 0;
    double df = 0;
    ChooseInverseQFftLength(c.N, 0.1, 0.5, P, K, df);
    EXPECT_EQ(P, c.P) << c.N;
    EXPECT_DOUBLE_EQ(df, 1.0 / (c.P * 0.1)) << c.N;
  }
  // K = round(fMax / df) + 1, at most P/2 - 1.
  std::int32_t P = 0, K = 0;
  double df = 0;
  ChooseInverseQFftLength(256, 1.0, 0.125, P, K, df);
  EXPECT_EQ(K, 65);
  ChooseInverseQFftLength(256, 1.0, 10.0, P, K, df);
  EXPECT_EQ(K, 255);
}

TEST(InverseQRulesTest, WindowLengthAndCutoffUseTheirOwnStandInForANoiseOfZero) {
  // v alpha + pi fMax / Q = pi 0.5 / 10 per ns.
  TInverseQParameters p = Parameters(0.1, 0.5, 0.1, 0.0, 10.0, 0.0);
  std::int32_t Wn = 0;
  InverseQWindowLength(Wn, p, 1000);
  EXPECT_EQ(Wn, static_cast<std::int32_t>(std::nearbyint(-std::log(0.1) / (kPi * 0.05) / 0.1)) + 1);
  p.Noise = 0.001;
  InverseQWindowLength(Wn, p, 1000);
  EXPECT_EQ(Wn, 441);
  InverseQWindowLength(Wn, p, 300);
  EXPECT_EQ(Wn, 300);

  // Beyond the window the band ends where the damping reaches the noise
  // level; a noise of 0 becomes 1e-5 in the caller's value.
  p.Noise = 0.0;
  double epsilon = 0.0;
  std::int32_t K = 100;
  const double df = 1.0 / 204.8;
  p.FMax = 5.0; // far above, so the cutoff decides
  InverseQCutoffBin(201, K, 2048, df, p, epsilon);
  EXPECT_EQ(epsilon, 0.00001);
  const double fc = -10.0 * std::log(0.00001) / 20.0 / kPi;
  EXPECT_EQ(K, static_cast<std::int32_t>(std::nearbyint(fc / df)) + 1);
  // Damping stronger than the noise level already at df: one bin.
  p.StaticFactor = 100.0;
  InverseQCutoffBin(201, K, 2048, df, p, epsilon);
  EXPECT_EQ(K, 1);
}

TEST(InverseQRulesTest, BandNeverGrowsBeyondTheUpperCutoff) {
  // With a noise of 0 the window length takes 0.1 but the cutoff 1e-5, so
  // just beyond the window the cutoff frequency lies above fMax.
  const TInverseQParameters p = Parameters(0.1, 0.5, 0.1, 0.0, 10.0, 0.0);
  std::int32_t P = 0, K = 0, Wn = 0;
  double df = 0;
  ChooseInverseQFftLength(1000, p.Dt, p.FMax, P, K, df);
  InverseQWindowLength(Wn, p, 1000);
  const std::int32_t upper = K;
  double epsilon = p.Noise;
  InverseQCutoffBin(Wn + 1, K, P, df, p, epsilon);
  EXPECT_EQ(K, upper);
  InverseQCutoffBin(900, K, P, df, p, epsilon);
  EXPECT_LT(K, upper);
}

TEST(InverseQRulesTest, OperatorLengthIsAboutEightCutoffPeriods) {
  EXPECT_EQ(InverseQOperatorLength(64, 512, false, false), 64);
  EXPECT_EQ(InverseQOperatorLength(64, 512, true, false), 16);
  EXPECT_EQ(InverseQOperatorLength(1, 512, false, false), 512);
  EXPECT_EQ(InverseQOperatorLength(1, 512, false, true), 256);
  EXPECT_EQ(InverseQOperatorLength(400, 512, true, false), 3);
}

namespace {

class InverseQTraceTest : public namedfiltertest::NamedFilterRun {
protected:
  void SetUp() override {
    StepGlobals = TStepGlobals{};
    Header = THeaderGlobals{};
    Header.TimeDimension = "ns";
    SetGrid(kSamples, 1.0f, 0.0);
    StepGlobals.StepName = "timedependent decon.";
  }
  void TearDown() override {
    StepGlobals = TStepGlobals{};
    Header = THeaderGlobals{};
  }
  // FV1 in MHz, v in m/ns, alpha per m.
  void SetStep(float fMaxMHz, float v, float alpha, float q, std::int32_t noise, std::int32_t zeroPhase,
               std::int32_t window = kInverseQWindowCos) {
    TStepGlobals& g = StepGlobals;
    g.StepFilterValue1 = fMaxMHz;
    g.StepFilterValue2 = v;
    g.StepFilterValue3 = alpha;
    g.StepFilterValue4 = q;
    g.StepOption1 = noise;
    g.StepOption2 = zeroPhase;
    g.StepOption4 = window;
  }
  static double Sine(int i, double cyclesPerSample) { return std::sin(2 * kPi * cyclesPerSample * (i - 1)); }

  static constexpr int kSamples = 256;
};

// A zero-phase Ricker pulse of peak frequency fp (GHz) centred at tau (ns),
// damped by exp(-pi f tau / Q) at every frequency, sampled at 1 ns.
std::vector<float> DampedPulses(const std::vector<double>& taus, double q, int n) {
  const double fp = 0.05, df = 0.0005;
  std::vector<float> x(n, 0.0f);
  for (double tau : taus)
    for (int i = 1; i <= n; ++i) {
      double sum = 0;
      for (int j = 1; j <= 600; ++j) {
        const double f = j * df;
        const double ricker = f * f / (fp * fp * fp) * std::exp(-f * f / (fp * fp));
        sum += ricker * std::exp(-kPi * f * tau / q) * std::cos(2 * kPi * f * ((i - 1) - tau)) * df;
      }
      x[i - 1] += static_cast<float>(sum);
    }
  return x;
}

double LargestIn(const std::vector<float>& y, int first, int last) {
  double m = 0;
  for (int i = first; i <= last; ++i)
    m = std::max(m, std::fabs(static_cast<double>(y[i - 1])));
  return m;
}

} // namespace

TEST_F(InverseQTraceTest, WithoutAttenuationTheZeroPhaseOperatorsAreTheWindowsBandPass) {
  // P = 512, df = 1/512 GHz: fMax 125 MHz gives K = 65 bins, and the cos
  // window peaks at bin 32.5. A sine at bin 32 passes in phase; one at bin
  // 128 lies beyond the band.
  std::vector<float> x(kSamples), pass(kSamples);
  for (int i = 1; i <= kSamples; ++i) {
    pass[i - 1] = static_cast<float>(Sine(i, 32.0 / 512));
    x[i - 1] = pass[i - 1] + static_cast<float>(0.8 * Sine(i, 128.0 / 512));
  }
  SetInput(x);
  SetStep(125, 0.1f, 0, 1e9f, 1000, 1);
  Apply(1, 0);
  const std::vector<float> y = Output(kSamples);
  double ab = 0, aa = 0, bb = 0;
  for (int i = 80; i <= 176; ++i) {
    ab += y[i] * pass[i];
    aa += y[i] * y[i];
    bb += pass[i] * pass[i];
  }
  EXPECT_GT(ab / std::sqrt(aa * bb), 0.995);
  // The output keeps the input's peak amplitude.
  EXPECT_NEAR(LargestIn(y, 1, kSamples), LargestIn(x, 1, kSamples), 1e-4);
}

TEST_F(InverseQTraceTest, LatePulseDampedByQIsRestoredToTheEarlyOnesHeight) {
  // Q = 20 at v = 0.1 m/ns: the pulse at 200 ns has lost most of its high
  // frequencies and about three quarters of its height against the one at
  // 40 ns. The noise level 0.01 allows gains up to 100.
  const std::vector<float> x = DampedPulses({40, 200}, 20, kSamples);
  const double inputRatio = LargestIn(x, 180, 220) / LargestIn(x, 20, 60);
  ASSERT_LT(inputRatio, 0.35);
  struct Case {
    std::int32_t zeroPhase;
    std::int32_t window;
  };
  const Case cases[] = {{1, kInverseQWindowCos},
                        {0, kInverseQWindowCos},
                        {1, kInverseQWindowCosPlateau},
                        {0, kInverseQWindowSqrtCos}};
  for (const Case& c : cases) {
    SetInput(x);
    SetStep(150, 0.1f, 0, 20, 10000, c.zeroPhase, c.window);
    Apply(1, 0);
    const std::vector<float> y = Output(kSamples);
    const double outputRatio = LargestIn(y, 180, 230) / LargestIn(y, 20, 70);
    EXPECT_GT(outputRatio, 0.7) << "zero phase " << c.zeroPhase << ", window " << c.window;
    EXPECT_LT(outputRatio, 1.4) << "zero phase " << c.zeroPhase << ", window " << c.window;
    for (float v : y)
      ASSERT_TRUE(std::isfinite(v));
  }
}

TEST_F(InverseQTraceTest, ZeroTraceStaysZeroAndBadParametersLeaveTheOutputZero) {
  SetInput(std::vector<float>(kSamples, 0.0f));
  SetStep(150, 0.1f, 0, 20, 100, 0);
  Apply(1, 3);
  for (float v : Output(kSamples))
    ASSERT_EQ(v, 0.0f);
  std::vector<float> x(kSamples);
  for (int i = 1; i <= kSamples; ++i)
    x[i - 1] = static_cast<float>(Sine(i, 0.05));
  SetInput(x);
  const float qualities[] = {0.0f, -3.0f};
  for (float q : qualities) {
    SetStep(150, 0.1f, 0, q, 100, 0);
    Apply(1, 3);
    EXPECT_TRUE(known);
    for (float v : Output(kSamples))
      ASSERT_EQ(v, 0.0f) << q;
  }
}

namespace {

class InverseQRunsTest : public filtersteptest::FilterStepProject {};

} // namespace

TEST_F(InverseQRunsTest, ImpossibleParametersAreRefusedBeforeAnyOutput) {
  const std::string input = project + "/ROHDATA/LINE1.DAT";
  filtersteptest::TImportedProfile p;
  p.Traces = 3;
  p.Samples = 64;
  p.TimeIncrement = 1.0f;
  p.Sample = [](int, int i) { return static_cast<float>(i % 5); };
  ASSERT_NO_FATAL_FAILURE(filtersteptest::WriteImportedProfile(input, p));
  ASSERT_NO_FATAL_FAILURE(LoadInput(input));
  StepGlobals.StepName = "timedependent decon.";
  StepGlobals.ProcessingLabel = 3;
  StepGlobals.StepFilterValue1 = 150;
  StepGlobals.StepFilterValue2 = 0.1f;
  StepGlobals.StepFilterValue4 = 0; // no quality factor
  RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true,
                FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr, nullptr);
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::LastText(),
            "timedependent decon.: velocity, quality factor and upper cutoff must be > 0");
  EXPECT_FALSE(std::filesystem::exists(Procdata("LINE1.03T")));

  // With a quality factor it runs and keeps every trace's peak.
  StepGlobals.StepFilterValue4 = 30;
  StepGlobals.StepOption1 = 1000;
  RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true,
                FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr, nullptr);
  EXPECT_FALSE(abort);
  const THeaderGlobals h = ReadOutputHeader(Procdata("LINE1.03R"));
  ASSERT_EQ(h.TraceCount, 3);
  const std::vector<float> y = ReadOutputTrace(Procdata("LINE1.03T"), h, 2);
  float largest = 0;
  for (float v : y)
    largest = std::max(largest, std::fabs(v));
  EXPECT_NEAR(largest, 4.0f, 1e-4);
}
