// The source signals: each pulse's amplitude spectrum peaks at the nominal
// frequency (a plain DFT scan), the sine has the nominal period, the Klauder
// wavelet sits in its band, the digitized signal is taken as it stands.
#include "fdsim/SourceWavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

// The frequency of the largest DFT amplitude on a fine grid in [lo, hi].
double SpectralPeak(const std::vector<float>& w, double dt, double lo, double hi) {
  double best = lo, top = -1;
  for (int j = 0; j <= 600; ++j) {
    const double f = lo + (hi - lo) * j / 600;
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < w.size(); ++n) sum += double(w[n]) * std::polar(1.0, -2 * M_PI * f * double(n) * dt);
    if (std::abs(sum) > top) top = std::abs(sum), best = f;
  }
  return best;
}

TEST(SourceWavelet, PulsesPeakAtTheNominalFrequency) {
  // 100 MHz: period 10 ns, 0.05 ns samples.
  for (int code : {0, 2, 4, 5}) {
    TWaveletRequest r;
    r.SignalType = code, r.Period = 10, r.DeltaT = 0.05, r.Steps = 800;
    std::string message;
    const auto w = SourceWavelet(r, message);
    ASSERT_EQ(w.size(), 800u) << code;
    if (code != 2) EXPECT_EQ(w[0], 0.0f) << code; // the Kuepper pulses start from 0
    EXPECT_NEAR(w.back(), 0.0f, 1e-6) << code;    // and are over within 40 ns
    EXPECT_NEAR(SpectralPeak(w, r.DeltaT, 0.05, 0.2), 0.1, 0.002) << code;
    EXPECT_DOUBLE_EQ(WaveletDominantFrequency(r), 0.1);
  }
}

TEST(SourceWavelet, SineKlauderAndDigitized) {
  std::string message;
  TWaveletRequest r;
  r.SignalType = 1, r.Period = 10, r.DeltaT = 0.5, r.Steps = 40;
  auto w = SourceWavelet(r, message);
  EXPECT_NEAR(w[5], 1.0f, 1e-6);   // quarter period
  EXPECT_NEAR(w[10], 0.0f, 1e-6);  // half period
  EXPECT_EQ(w[30], 0.0f);          // one period only
  r.SignalType = 6;
  w = SourceWavelet(r, message);
  EXPECT_NEAR(w[25], 1.0f, 1e-6);  // continuous
  r.SignalType = 7, r.MinFrequency = 50, r.MaxFrequency = 150, r.DeltaT = 0.05, r.Steps = 800;
  w = SourceWavelet(r, message);
  ASSERT_FALSE(w.empty()) << message;
  const double f = SpectralPeak(w, r.DeltaT, 0.01, 0.3);
  EXPECT_GT(f, 0.05); // inside the sweep band
  EXPECT_LT(f, 0.15);
  r.MinFrequency = 150;
  EXPECT_TRUE(SourceWavelet(r, message).empty());
  EXPECT_FALSE(message.empty());
  r.SignalType = 3, r.Digitized = {0.5f, 1.0f, -0.25f}, r.Steps = 5;
  EXPECT_EQ(SourceWavelet(r, message), (std::vector<float>{0.5f, 1.0f, -0.25f, 0, 0}));
  r.Digitized.clear();
  EXPECT_TRUE(SourceWavelet(r, message).empty());
  r.SignalType = 0, r.Period = 0;
  EXPECT_TRUE(SourceWavelet(r, message).empty());
  EXPECT_EQ(message, "no nominal frequency of the signal");
}

} // namespace
