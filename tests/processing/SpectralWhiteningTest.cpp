// Spectral whitening: both methods flatten the amplitude spectrum of a
// coloured trace inside the chosen band, the running median envelope and
// gain, and the degenerate cases (an empty band, a trace of zeros).
#include "NamedFilterFixture.h"

#include "datafile/FileHeader.h"
#include "model/StepGlobals.h"
#include "processing/SpectralWhitening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 1024;
constexpr float kDt = 1.0f; // ns: frequencies in MHz, one bin 1000/1024 MHz

double BinFrequency(int bin) { return bin * 1000.0 / kSamples; }

// |X| at one bin of samples 1..n (a plain DFT, so the test does not lean on
// the transforms under test).
double AmplitudeAtBin(const std::vector<float>& x, int bin) {
  double re = 0, im = 0;
  for (int i = 0; i < static_cast<int>(x.size()); ++i) {
    const double a = 2 * kPi * bin * i / static_cast<double>(x.size());
    re += x[static_cast<std::size_t>(i)] * std::cos(a);
    im -= x[static_cast<std::size_t>(i)] * std::sin(a);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(x.size());
}

class SpectralWhiteningTest : public namedfiltertest::NamedFilterRun {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    StepGlobals = TStepGlobals{};
    SetGrid(kSamples, kDt, 0);
  }
  void TearDown() override {
    Header = THeaderGlobals{};
    StepGlobals = TStepGlobals{};
  }
  void SetStep(int method, float fv1, float fv2, float fv3) {
    StepGlobals.StepName = "spectral whitening";
    StepGlobals.StepOption5 = method;
    StepGlobals.StepFilterValue1 = fv1;
    StepGlobals.StepFilterValue2 = fv2;
    StepGlobals.StepFilterValue3 = fv3;
  }
};

// Sines at every 20th bin from 60 to 240 whose amplitudes fall by a factor
// of about 50 across the band.
std::vector<float> ColouredTrace() {
  std::vector<float> x(kSamples, 0.0f);
  for (int b = 60; b <= 240; b += 20) {
    const double amplitude = 100 * std::exp(-(b - 60) / 46.0);
    for (int i = 0; i < kSamples; ++i)
      x[static_cast<std::size_t>(i)] +=
          static_cast<float>(amplitude * std::sin(2 * kPi * b * i / kSamples + 0.7 * b));
  }
  return x;
}

double Flatness(const std::vector<float>& x) {
  double lo = 1e30, hi = 0;
  for (int b = 60; b <= 240; b += 20) {
    const double a = AmplitudeAtBin(x, b);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  return hi / lo;
}

std::vector<float> Sine(int bin, double amplitude) {
  std::vector<float> x(kSamples);
  for (int i = 0; i < kSamples; ++i)
    x[static_cast<std::size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * kPi * bin * i / kSamples));
  return x;
}

TEST_F(SpectralWhiteningTest, BothMethodsFlattenAColouredSpectrumInsideTheBand) {
  const std::vector<float> x = ColouredTrace();
  ASSERT_GT(Flatness(x), 45);
  for (int method : {0, 1}) {
    SetInput(x);
    SetStep(method, static_cast<float>(BinFrequency(40)), static_cast<float>(BinFrequency(260)), 1);
    Apply(1, 0);
    ASSERT_TRUE(known);
    EXPECT_FALSE(spectrum);
    const std::vector<float> y = Output(kSamples);
    EXPECT_LT(Flatness(y), 2.0) << "method " << method;
    // The scaling value scales the result.
    StepGlobals.StepFilterValue3 = 2;
    Apply(1, 0);
    for (int i : {100, 500, 900})
      EXPECT_NEAR(Output(kSamples)[static_cast<std::size_t>(i)], 2 * y[static_cast<std::size_t>(i)],
                  1e-3 * (1 + std::fabs(y[static_cast<std::size_t>(i)])))
          << "method " << method << " sample " << i;
  }
}

TEST_F(SpectralWhiteningTest, BandMethodPassesThePartsBelowAndAboveTheBand) {
  // One sine below and one above the band, of different amplitudes: neither
  // is equalised, and a steady trace keeps its envelope (factor about 1).
  std::vector<float> x = Sine(20, 10);
  const std::vector<float> high = Sine(400, 3);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] += high[i];
  SetInput(x);
  SetStep(1, static_cast<float>(BinFrequency(100)), static_cast<float>(BinFrequency(200)), 1);
  Apply(1, 0);
  const std::vector<float> y = Output(kSamples);
  const double ratioLow = AmplitudeAtBin(y, 20) / 10, ratioHigh = AmplitudeAtBin(y, 400) / 3;
  EXPECT_NEAR(ratioLow / ratioHigh, 1.0, 0.15);
  EXPECT_GT(ratioLow, 0.5);
  EXPECT_LT(ratioLow, 1.01);
}

TEST_F(SpectralWhiteningTest, DerivativeMethodKeepsTheFrequencyAndLevelOfASingleSine) {
  SetInput(Sine(128, 50));
  SetStep(0, static_cast<float>(BinFrequency(60)), static_cast<float>(BinFrequency(240)), 1);
  Apply(1, 0);
  const std::vector<float> y = Output(kSamples);
  const double peak = AmplitudeAtBin(y, 128);
  // Five terms of one level, all in phase, averaged by 0.2.
  EXPECT_NEAR(peak, 50, 5);
  for (int b : {64, 100, 127, 129, 160, 200, 256, 384})
    EXPECT_LT(AmplitudeAtBin(y, b), 0.02 * peak) << "bin " << b;
}

TEST_F(SpectralWhiteningTest, ZeroTraceStaysZeroWithBothMethods) {
  SetInput(std::vector<float>(kSamples, 0.0f));
  for (int method : {0, 1}) {
    SetStep(method, 50, 200, 1);
    Apply(1, 7);
    const std::vector<float> y = Output(kSamples);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return v == 0.0f; })) << "method " << method;
  }
}

TEST_F(SpectralWhiteningTest, EqualStartAndEndFrequencyLeaveNoBandToWhiten) {
  // q = 0: the derivative method's band is empty (zero output); the band
  // method's sub-bands collapse and the trace passes through the parts below
  // and above: its colour stays (whitened it is below 2, see above).
  const std::vector<float> x = ColouredTrace();
  SetInput(x);
  SetStep(0, static_cast<float>(BinFrequency(150)), static_cast<float>(BinFrequency(150)), 1);
  Apply(1, 7);
  std::vector<float> y = Output(kSamples);
  EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return v == 0.0f; }));
  SetStep(1, static_cast<float>(BinFrequency(150)), static_cast<float>(BinFrequency(150)), 1);
  Apply(1, 7);
  y = Output(kSamples);
  EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](float v) { return std::isfinite(v); }));
  EXPECT_GT(Flatness(y), 0.5 * Flatness(x));
}

TEST(RunningMedianEnvelopeTest, MedianOfTwentyOneSamplesAsGainOrEnvelope) {
  // |x| = 2 everywhere but a spike of 100 (ignored by the median) and a
  // quiet tail of 30 samples at 1; the ends repeat their edge sample.
  std::vector<float> x(101, 0.0f), y(101, -5.0f);
  for (int d = 1; d <= 100; ++d)
    x[static_cast<std::size_t>(d)] = d > 70 ? (d % 2 ? 1.0f : -1.0f) : (d % 2 ? 2.0f : -2.0f);
  x[30] = 100;
  float reference = 55;
  RunningMedianEnvelope(x, y, 100, reference, true, kMedianGain);
  EXPECT_EQ(reference, 2.0f);
  EXPECT_EQ(y[1], 1.0f);
  EXPECT_EQ(y[30], 1.0f);
  EXPECT_EQ(y[100], 2.0f);
  EXPECT_EQ(y[70], 1.0f); // 11 of the 21 samples are still 2
  EXPECT_EQ(y[71], 2.0f); // 11 of them are 1 now
  // Without reset the reference stays; the envelope is median / reference.
  reference = 4;
  RunningMedianEnvelope(x, y, 100, reference, false, kMedianEnvelope);
  EXPECT_EQ(reference, 4.0f);
  EXPECT_EQ(y[1], 0.5f);
  EXPECT_EQ(y[100], 0.25f);
  // Silence: gain 1, and a reference of 0 counts as 1 for the envelope.
  std::vector<float> zero(101, 0.0f);
  RunningMedianEnvelope(zero, y, 100, reference, true, kMedianGain);
  EXPECT_EQ(reference, 0.0f);
  EXPECT_EQ(y[50], 1.0f);
  RunningMedianEnvelope(x, y, 100, reference, false, kMedianEnvelope);
  EXPECT_EQ(y[1], 2.0f);
}

} // namespace
