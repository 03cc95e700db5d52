// "spectrum spikes": a monochromatic line notched out of each trace.
#include "SectionFilterFixture.h"

#include <cmath>
#include <numbers>

namespace {

using namespace sectiontest;

// 512 samples at 18.75 MHz per bin: 150 MHz is bin 8.
constexpr float kDt = 1000.0f / (512 * 18.75f);

float Noise(int t, int i) {
  const double v = std::sin(t * 12.9898 + i * 78.233) * 43758.5453;
  return static_cast<float>((v - std::floor(v)) - 0.5);
}

// A GPR-like trace: a 600 MHz wavelet at 10 ns, noise, and a 150 MHz line.
float WithLine(int t, int i) {
  const double time = (i - 1) * kDt, a = std::numbers::pi * 0.6 * (time - 10.0);
  const double wavelet = 20 * (1 - 2 * a * a) * std::exp(-a * a);
  return static_cast<float>(wavelet + 2 * Noise(t, i) + 8 * std::sin(2 * std::numbers::pi * 0.150 * time));
}

class SpectrumSpikes : public SectionFilterProject {};

TEST_F(SpectrumSpikes, LineAttenuatedAndTheRestOfTheBandKept) {
  SKIP_WITHOUT_PYTHON("numpy");
  MakeInput({.Samples = 512, .Traces = 12, .TimeIncrement = kDt, .Sample = WithLine});
  TSectionValues both = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  LoadInput(RawFolder() + "/LINE1.DAT");
  for (std::int32_t option : {1, 0}) {
    SCOPED_TRACE("option 1 = " + std::to_string(option));
    LoadInput(RawFolder() + "/LINE1.DAT");
    const TSectionValues out =
        ValuesOf(FilterAndRead({.Name = "spectrum spikes", .Fv1 = 1, .Fv2 = 300, .Fv3 = 30, .O1 = option}));
    TSectionValues x = both;
    x.insert(x.end(), out.begin(), out.end());
    // A notch of 30 MHz (less than two bins) must sit on the line itself.
    // Per trace: the attenuation at 150 MHz, then the largest change in dB
    // away from the notch (leaving out the mean and the Nyquist value).
    const std::vector<double> y = RunPython(dir_.str(), x, R"(
n = x.shape[0] // 2
a = np.abs(np.fft.rfft(x[:n], axis=1)); b = np.abs(np.fft.rfft(x[n:], axis=1))
f = np.arange(a.shape[1]) * 18.75
keep = (np.abs(f - 150) > 80) & (f > 0) & (f < f[-1])
y = np.stack([20 * np.log10(a[:, 8] / b[:, 8]), np.max(np.abs(20 * np.log10(b[:, keep] / a[:, keep])), axis=1)], axis=1))");
    if (option == 0) {
      // Every trace carries the line: normalised by the mean spectrum it
      // does not stand out, and the traces are copied.
      EXPECT_EQ(out, both);
      continue;
    }
    ASSERT_EQ(y.size(), 24u);
    for (std::size_t t = 0; t < 12; ++t) {
      EXPECT_GE(y[2 * t], 30.0) << "trace " << t + 1;
      EXPECT_LE(y[2 * t + 1], 1.0) << "trace " << t + 1;
    }
  }
}

TEST_F(SpectrumSpikes, FlatSpectrumAndNoPassCopyTheTrace) {
  // An impulse: a flat amplitude spectrum.
  MakeInput({.Samples = 64, .Traces = 3, .Sample = [](int t, int i) { return i == 1 ? 5.0f : 0.0f; }});
  const TSectionValues x = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_EQ(ValuesOf(FilterAndRead({.Name = "spectrum spikes", .Fv1 = 1, .Fv2 = 150, .Fv3 = 20, .O1 = 1})),
            x);
  MakeInput({.Samples = 512, .Traces = 3, .TimeIncrement = kDt, .Sample = WithLine});
  const TSectionValues lined = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_EQ(ValuesOf(FilterAndRead({.Name = "spectrum spikes", .Fv1 = 0.4f, .Fv2 = 300, .Fv3 = 60, .O1 = 1})),
            lined);
}

} // namespace
