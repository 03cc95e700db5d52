// The sum spectrum, histogram and sum trace of a profile read from its
// file: the spectrum lengths and the frequency zoom, normalisation and dB
// scale, a typed range, the histogram's bins (the largest value falls out),
// the mean trace, a constant profile, and the sum spectrum against numpy's
// FFT of the same samples.
#include "analysis2d/SumSpectrum.h"

#include "WindowTestFixture.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class SumSpectrumTest : public window2dtest::WindowProjectTest {
protected:
  void TearDown() override { window2dtest::ResetWindowGlobals(); }
  // Opens a profile as the primary line.
  void Primary(const window2dtest::TLine& line) { Header.DataFileNames[1] = Raw("LINE1.DAT", line); }
  static window2dtest::TLine Line(int traces, int samples) {
    window2dtest::TLine l;
    l.FormatCode = 3;
    l.Traces = traces;
    l.Samples = samples;
    l.TimeIncrement = 0.2f;
    l.Sample = [](int t, int i) { return static_cast<float>(std::sin(0.3 * i + t) * 100 + (i % 7) * 3); };
    return l;
  }
};

TEST_F(SumSpectrumTest, SpectrumLengthsAndTheFrequencyZoom) {
  Primary(Line(5, 512));
  TSumSpectrumOptions o;
  o.FrequencyZoom = 2;
  const TSumSpectrumResult r = ComputeSumSpectrum(0, o);
  ASSERT_TRUE(r.Analysed);
  EXPECT_EQ(r.N, 512);
  EXPECT_EQ(r.G, 256);
  EXPECT_EQ(r.M, 128);
  EXPECT_FLOAT_EQ(r.Df, 1000.0f / (512 * 0.2f));
  EXPECT_EQ(SumSpectrumCsvLines(r).size(), 256u);
  // Normalised to 1.
  EXPECT_DOUBLE_EQ(*std::max_element(r.Sum.begin(), r.Sum.end()), 1.0);
  const std::string first = SumSpectrumCsvLines(r)[1];
  EXPECT_EQ(first.size(), 29u);
  EXPECT_EQ(first.substr(0, 14), "      9.765625");
}

TEST_F(SumSpectrumTest, DbScaleAndSingleSpectra) {
  Primary(Line(1200, 64));
  TSumSpectrumOptions o;
  o.DbScale = true;
  o.ShowSingleSpectra = true;
  const TSumSpectrumResult r = ComputeSumSpectrum(0, o);
  EXPECT_DOUBLE_EQ(*std::max_element(r.Sum.begin(), r.Sum.end()), 0.0);
  for (double v : r.Sum)
    EXPECT_LE(v, 0.0);
  // Every second trace of 1200.
  EXPECT_EQ(r.SingleSpectra.size(), 600u);
  o.NormalizeFrequency = false;
  o.DbScale = false;
  const TSumSpectrumResult raw = ComputeSumSpectrum(0, o);
  EXPECT_DOUBLE_EQ(*std::max_element(raw.Sum.begin(), raw.Sum.end()), SumSpectrumMax);
}

TEST_F(SumSpectrumTest, TypedRangeHistogramAndSumTrace) {
  window2dtest::TLine line = Line(6, 10);
  line.Sample = [](int t, int i) { return static_cast<float>(t * 10 + i); };
  Primary(line);
  DisplayWindows.WindowFirstTrace[1] = 2;
  DisplayWindows.WindowLastTrace[1] = 3;
  DisplayWindows.WindowFirstSample[1] = 4;
  DisplayWindows.WindowLastSample[1] = 5;
  TSumSpectrumOptions o;
  o.UseActualZoom = true;
  o.ShowHistogram = true;
  o.HistogramNumber = 4;
  TSumSpectrumResult r = ComputeSumSpectrum(-1, o);
  EXPECT_EQ(r.FirstTrace, 2);
  EXPECT_EQ(r.LastSample, 5);
  // Extremes over all samples of the traces in the range: 21 .. 40 (the
  // first trace of the range is not trace 1, so they start from 0).
  EXPECT_DOUBLE_EQ(r.Min, 0);
  EXPECT_DOUBLE_EQ(r.Max, 40);
  EXPECT_DOUBLE_EQ(r.BinWidth, 10);
  // Values 24, 25, 34, 35: bins 3, 3, 4, 4.
  EXPECT_EQ(r.Histogram, (std::vector<std::int64_t>{0, 0, 2, 2}));
  o.UseActualZoom = false;
  r = ComputeSumSpectrum(-1, o);
  // The largest sample (60 + 10 = 70) is not counted.
  std::int64_t counted = 0;
  for (auto c : r.Histogram)
    counted += c;
  EXPECT_EQ(counted, 59);
  o.ShowHistogram = false;
  o.ShowSumTrace = true;
  o.UseActualZoom = true;
  r = ComputeSumSpectrum(-1, o);
  EXPECT_EQ(r.SumTrace, (std::vector<double>{29, 30}));
  const auto lines = LowerChartCsvLines(r, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "      0.800000,     29.000000");
}

TEST_F(SumSpectrumTest, AConstantProfileHasASpectrumButNoHistogram) {
  window2dtest::TLine line = Line(4, 32);
  line.Sample = [](int, int) { return 5.0f; };
  Primary(line);
  TSumSpectrumOptions o;
  o.ShowHistogram = true;
  const TSumSpectrumResult r = ComputeSumSpectrum(-1, o);
  EXPECT_TRUE(r.Analysed);
  EXPECT_EQ(r.Sum.size(), 16u);
  EXPECT_LE(r.BinWidth, 0);
  EXPECT_TRUE(r.Histogram.empty());
}

TEST_F(SumSpectrumTest, AMissingFileIsReported) {
  Header.DataFileNames[1] = project.Raw("GONE.DAT");
  const TSumSpectrumResult r = ComputeSumSpectrum(0, {});
  EXPECT_FALSE(r.Analysed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading file " + project.Raw("GONE.DAT"));
}

// numpy's FFT of the same samples, summed over the traces and normalised.
TEST_F(SumSpectrumTest, SumSpectrumAgreesWithNumpy) {
  if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no /usr/bin/python3 with numpy";
  const window2dtest::TLine line = Line(7, 500);
  Primary(line);
  const TSumSpectrumResult r = ComputeSumSpectrum(0, {});
  testsupport::TempDir dir;
  {
    std::ofstream samples(dir.file("samples.txt"));
    for (int t = 1; t <= line.Traces; ++t) {
      for (int i = 1; i <= line.Samples; ++i)
        samples << line.Sample(t, i) << ' ';
      samples << '\n';
    }
  }
  const std::vector<double> expected = testsupport::NumpyNormalisedSumSpectrum(dir.file("samples.txt"), dir);
  ASSERT_FALSE(expected.empty()) << "python3 with numpy failed";
  ASSERT_EQ(expected.size(), r.Sum.size());
  for (std::size_t i = 1; i < expected.size(); ++i)
    EXPECT_NEAR(r.Sum[i], expected[i], 2e-4) << i;
}

} // namespace
