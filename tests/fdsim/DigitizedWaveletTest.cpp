// The "digitized signal": the first trace of a profile taken at its time
// increment (halved for the exploding reflector), resampled to the run's
// increment and scaled to a peak of 1; the run with it gives the synthetic
// of the built-in signal it digitizes.
#include "fdsim/DigitizedWavelet.h"

#include "FdSimTestSupport.h"
#include "support/SyntheticProfile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Ricker(double t, double period) {
  const double a = M_PI * (t - period) / period;
  return (1 - 2 * a * a) * std::exp(-a * a);
}

class DigitizedWavelet : public fdtest::FdProject {
protected:
  // ROHDATA/<name> with two traces: the first a Ricker pulse of `period`
  // times `amplitude` at dt over `samples`, the second noise that must not
  // be used.
  std::string RickerProfile(const std::string& name, double period, float dt, int samples, float amplitude) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.file("ROHDATA");
    p.Name = name;
    p.Samples = samples;
    p.Traces = 2;
    p.TimeIncrement = dt;
    p.Sample = [=](int t, int i) {
      return t == 1 ? amplitude * static_cast<float>(Ricker((i - 1) * static_cast<double>(dt), period))
                    : static_cast<float>((i * 7919) % 13) - 6.0f;
    };
    return testsupport::WriteSyntheticProfile(p);
  }
};

// A trace of 0.15 ms samples onto 0.2 ms (an increment it does not divide),
// its peak of 5000 scaled to 1; for the exploding reflector the trace's
// time runs twice as fast: the 10 ms pulse of 0.4 ms samples becomes a 5 ms
// pulse on 0.1 ms. The values are those of the pulse at the new sample
// times within the linear interpolation's error.
TEST_F(DigitizedWavelet, ResampledToTheRunsIncrementWithPeakOne) {
  const struct {
    std::int32_t SourceType;
    float ProfileDt, DeltaT;
    int Samples;
    double Period; // of the wavelet on the run's time axis
    std::size_t Count;
  } cases[] = {
      {0, 0.15f, 0.2f, 400, 10, 300},  // 60 ms: round(400 x 0.15 / 0.2)
      {2, 0.4f, 0.1f, 150, 5, 300},    // 60 ms of trace, 30 ms of run
      {1, 0.2f, 0.2f, 300, 10, 300},   // the same increment: the trace itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SourceType);
    const double tracePeriod = c.SourceType == 2 ? 2 * c.Period : c.Period;
    const std::string file = RickerProfile("w.00T", tracePeriod, c.ProfileDt, c.Samples, 5000);
    Header.TimeIncrement = 7, Header.SamplesPerTrace = 11; // the window's profile
    std::vector<float> w;
    ASSERT_TRUE(DigitizedWaveletFromProfile(file, c.SourceType, c.DeltaT, w)) << platform::Dialogs::LastText();
    EXPECT_EQ(Header.TimeIncrement, 7.0f);
    EXPECT_EQ(Header.SamplesPerTrace, 11);
    ASSERT_EQ(w.size(), c.Count);
    float peak = 0;
    for (float v : w) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 1.0f, 2e-3);
    // Linear interpolation of the pulse: error below h^2 / 8 x max |w''|,
    // once in the values and once in the peak they are scaled by.
    const double h = c.SourceType == 2 ? c.ProfileDt / 2.0 : c.ProfileDt;
    const double bound = 2 * h * h / 8 * 6 * M_PI * M_PI / (c.Period * c.Period) + 1e-5;
    for (std::size_t k = 0; k < w.size(); ++k)
      ASSERT_NEAR(w[k], Ricker(static_cast<double>(k) * c.DeltaT, c.Period), bound) << k;
  }
  // No profile: the message, no wavelet.
  std::vector<float> w{1};
  platform::Dialogs::Reset();
  EXPECT_FALSE(DigitizedWaveletFromProfile(dir.file("ROHDATA/none.00T"), 0, 0.2f, w));
  EXPECT_TRUE(w.empty());
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading file " + dir.file("ROHDATA/none.00T"));
}

// The simulator with the Ricker pulse digitized from a profile (0.15 ms
// samples, resampled to the run's 0.2 ms) gives the synthetic of its own
// Ricker within 1 % of the peak amplitude on every trace.
TEST_F(DigitizedWavelet, RunGivesTheSyntheticOfTheBuiltInRicker) {
  const auto synthetic = [this](std::int32_t signal) {
    SetUp();
    WaveCode(11);
    Raster(0, 160, 0, 60, 1);
    Layer(1, 0, {2000, 0, 1});
    rec.DeltaT = 0.2f, rec.SignalPeriod = 10, rec.SignalType = signal, rec.TMax = 90;
    rec.SourceX = 20, rec.SourceZ = 30, rec.BoundaryCondition = 1;
    rec.Excitation[0] = 1, rec.Excitation[1] = 0;
    Line(60, 30, 120, 30);
    rec.XZScaling = 30;
    if (signal == 3) {
      const std::string file = RickerProfile("ricker.00T", 10, 0.15f, 600, 5000);
      EXPECT_TRUE(DigitizedWaveletFromProfile(file, rec.SourceType, rec.DeltaT, wavelet));
    }
    Prepare();
    EXPECT_EQ(Run(), 0) << message;
    return Traces("mPT");
  };
  const auto builtIn = synthetic(2);
  const auto digitized = synthetic(3);
  ASSERT_EQ(builtIn.size(), 3u);
  ASSERT_EQ(digitized.size(), builtIn.size());
  for (std::size_t j = 0; j < builtIn.size(); ++j) {
    double peak = 0, diff = 0;
    ASSERT_EQ(digitized[j].size(), builtIn[j].size());
    for (std::size_t i = 0; i < builtIn[j].size(); ++i) {
      peak = std::max(peak, std::fabs(builtIn[j][i]));
      diff = std::max(diff, std::fabs(digitized[j][i] - builtIn[j][i]));
    }
    EXPECT_GT(peak, 0) << j;
    EXPECT_LT(diff, 0.01 * peak) << "trace " << j;
  }
}

} // namespace
