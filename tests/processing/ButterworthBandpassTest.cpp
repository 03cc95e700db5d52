// The zero-phase Butterworth band-pass on synthetic traces. The reference
// table data/butterworth_reference.txt comes from scipy's own Butterworth
// design (data/make_butterworth_reference.py), so the comparison checks the
// section design and the two passes independently of this implementation.
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "processing/ButterworthBandpass.h"
#include "processing/NamedTraceFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kN = 2048;
constexpr double kDtNs = 0.1;
constexpr double kDt = kDtNs * 0.001; // us
// The filter rings for several hundred samples at both ends; the checks use
// the middle of the trace.
constexpr int kFirstChecked = 769;
constexpr int kLastChecked = 1280;

using Trace = std::vector<float>;

Trace Sine(double mhz, double amplitude = 1.0, int n = kN) {
  Trace x(kFilterArraySize, 0.0f);
  for (int i = 1; i <= n; ++i)
    x[i] = static_cast<float>(amplitude * std::sin(2 * kPi * mhz * (i - 1) * kDt));
  return x;
}

Trace Filtered(Trace x, double lower, double upper, int n = kN, double dt = kDt) {
  Trace y(kFilterArraySize, 0.0f);
  bool first = true;
  ButterworthBandpassTrace(x, y, n, false, first, dt, 0, 0, upper, lower);
  return y;
}

double LargestInMiddle(const Trace& y) {
  double m = 0;
  for (int i = kFirstChecked; i <= kLastChecked; ++i)
    m = std::max(m, std::fabs(static_cast<double>(y[i])));
  return m;
}

std::vector<std::pair<int, double>> ReadReference() {
  std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/processing/data/butterworth_reference.txt");
  std::vector<std::pair<int, double>> rows;
  int i = 0;
  double v = 0;
  while (in >> i >> v)
    rows.emplace_back(i, v);
  return rows;
}

class ButterworthTest : public ::testing::Test {
protected:
  void SetUp() override { ButterworthState = TButterworthState{}; }
  void TearDown() override { ButterworthState = TButterworthState{}; }
};

} // namespace

TEST_F(ButterworthTest, PassesTheBandAndRejectsBothSides) {
  // The filter is linear, so each component is followed on its own.
  const Trace low = Filtered(Sine(5), 50, 250);
  const Trace high = Filtered(Sine(600), 50, 250);
  EXPECT_LT(LargestInMiddle(low), 1e-3);
  EXPECT_LT(LargestInMiddle(high), 1e-3);

  const Trace in = Sine(150);
  const Trace pass = Filtered(in, 50, 250);
  for (int i = kFirstChecked; i <= kLastChecked; ++i)
    ASSERT_NEAR(pass[i], in[i], 0.01) << "sample " << i;
  // The tone keeps its phase: no delay from the two passes.
  EXPECT_NEAR(LargestInMiddle(pass), 1.0, 0.01);
}

TEST_F(ButterworthTest, MatchesScipyForwardBackwardReference) {
  const auto reference = ReadReference();
  ASSERT_EQ(reference.size(), 64u) << "reference table missing or damaged";
  Trace x(kFilterArraySize, 0.0f);
  for (int i = 1; i <= kN; ++i) {
    const double t = (i - 1) * kDt;
    x[i] = static_cast<float>(std::sin(2 * kPi * 5 * t) + std::sin(2 * kPi * 150 * t) +
                              std::sin(2 * kPi * 600 * t));
  }
  const Trace y = Filtered(x, 50, 250);
  for (const auto& [i, v] : reference)
    EXPECT_NEAR(y[i], v, 1e-6) << "sample " << i;
}

TEST_F(ButterworthTest, ConstantTraceGivesZeroAwayFromTheEnds) {
  // The steps at both ends ring longest near the lower corner.
  const int n = 8192;
  Trace x(kFilterArraySize, 0.0f);
  for (int i = 1; i <= n; ++i)
    x[i] = 1000.0f;
  const Trace y = Filtered(x, 50, 250, n);
  double largest = 0;
  for (int i = 3000; i <= n - 3000; ++i)
    largest = std::max(largest, std::fabs(static_cast<double>(y[i])));
  EXPECT_LT(largest, 1e-3 * 1000);
}

TEST_F(ButterworthTest, UpperCornerBelowLowerGivesZeroGain) {
  std::array<double, 6> g{}, b1{}, b2{}, b3{}, b4{};
  DesignButterworthSections(5, g, b1, b4, b3, b2, kDt, 40, 100);
  for (int k = 1; k <= 5; ++k)
    EXPECT_EQ(g[k], 0.0) << k;
  const Trace y = Filtered(Sine(70), 100, 40);
  EXPECT_EQ(LargestInMiddle(y), 0.0);
}

TEST_F(ButterworthTest, CornersAtOrAboveNyquistAreUsedJustBelowIt) {
  std::array<double, 6> g1{}, a1{}, a2{}, a3{}, a4{};
  std::array<double, 6> g2{}, c1{}, c2{}, c3{}, c4{};
  // Nyquist is 5000 MHz at 0.1 ns.
  DesignButterworthSections(5, g1, a1, a4, a3, a2, kDt, 7000, 4000);
  DesignButterworthSections(5, g2, c1, c4, c3, c2, kDt, 0.4999999 / kDt, 4000);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_TRUE(std::isfinite(g1[k]) && std::isfinite(a1[k]) && std::isfinite(a4[k])) << k;
    EXPECT_EQ(g1[k], g2[k]) << k;
    EXPECT_EQ(a1[k], c1[k]) << k;
    EXPECT_EQ(a4[k], c4[k]) << k;
  }
  // A high-pass from 4000 MHz up to Nyquist keeps a 4700 MHz tone.
  const Trace in = Sine(4700);
  const Trace y = Filtered(in, 4000, 7000);
  EXPECT_NEAR(LargestInMiddle(y), LargestInMiddle(in), 0.02);
}

TEST_F(ButterworthTest, EqualMovingCornersEqualFixedCorners) {
  const Trace in = Sine(120, 1.0);
  Trace fixedIn = in, movingIn = in;
  Trace fixedOut(kFilterArraySize, 0.0f), movingOut(kFilterArraySize, 0.0f);
  bool first = true;
  ButterworthBandpassTrace(fixedIn, fixedOut, kN, false, first, kDt, 0, 0, 250, 50);
  EXPECT_FALSE(first);
  first = true;
  ButterworthBandpassTrace(movingIn, movingOut, kN, true, first, kDt, 250, 50, 250, 50);
  for (int i = 1; i <= kN + kButterworthRunOut; ++i)
    ASSERT_EQ(movingOut[i], fixedOut[i]) << i;
  // The forward pass is left in the input buffer.
  EXPECT_EQ(movingIn, fixedIn);
  EXPECT_NE(fixedIn, in);
}

TEST_F(ButterworthTest, MovingCornersFollowTheTrace) {
  // 150 MHz lies inside 50..250 at the start and below 400..600 at the end.
  const int n = 8192;
  Trace x = Sine(150, 1.0, n);
  Trace y(kFilterArraySize, 0.0f);
  bool first = true;
  ButterworthBandpassTrace(x, y, n, true, first, kDt, 600, 400, 250, 50);
  double early = 0, late = 0;
  for (int i = 800; i <= 1200; ++i)
    early = std::max(early, std::fabs(static_cast<double>(y[i])));
  for (int i = 7000; i <= 7400; ++i)
    late = std::max(late, std::fabs(static_cast<double>(y[i])));
  EXPECT_GT(early, 0.9);
  EXPECT_LT(late, 1e-3);
}

TEST_F(ButterworthTest, LaterTracesReuseTheDesignUnlessTheCornersChange) {
  bool first = true;
  Trace in1 = Sine(150), out1(kFilterArraySize, 0.0f);
  ButterworthBandpassTrace(in1, out1, kN, false, first, kDt, 0, 0, 250, 50);
  const auto gain = ButterworthState.Gain;

  // Same corners, first-trace flag clear: the stored design is used.
  Trace in2 = Sine(150), out2(kFilterArraySize, 0.0f);
  ButterworthBandpassTrace(in2, out2, kN, false, first, kDt, 0, 0, 250, 50);
  EXPECT_EQ(out2, out1);
  EXPECT_EQ(ButterworthState.Gain, gain);

  // Other corners with the flag clear still get their own design instead of
  // the stale one.
  Trace in3 = Sine(150), out3(kFilterArraySize, 0.0f);
  ButterworthBandpassTrace(in3, out3, kN, false, first, kDt, 0, 0, 400, 200);
  ButterworthState = TButterworthState{};
  const Trace fresh = Filtered(Sine(150), 200, 400);
  EXPECT_EQ(out3, fresh);
  EXPECT_LT(LargestInMiddle(out3), 1e-3);
}

TEST_F(ButterworthTest, LongTraceRunsOutOnlyToTheLastBufferSample) {
  const int n = 64990;
  Trace x = Sine(150, 1.0, n);
  Trace y(kFilterArraySize, -7.0f);
  bool first = true;
  ButterworthBandpassTrace(x, y, n, false, first, kDt, 0, 0, 250, 50);
  EXPECT_NE(y[kMaxSamples], -7.0f); // run-out of 10 samples reaches 65000
  EXPECT_EQ(y[kMaxSamples + 1], -7.0f);
  EXPECT_EQ(y[0], -7.0f);
  EXPECT_NEAR(y[30000], std::sin(2 * kPi * 150 * 29999 * kDt), 0.01);
}

TEST_F(ButterworthTest, ShortBuffersAreNotOverrun) {
  Trace x = Sine(150, 1.0, 100);
  x.resize(121);
  Trace y(121, 0.0f);
  bool first = true;
  // 100 samples with room for 20 run-out samples only.
  ButterworthBandpassTrace(x, y, 100, false, first, kDt, 0, 0, 250, 50);
  EXPECT_FALSE(first);
  bool none = true;
  ButterworthBandpassTrace(x, y, 0, false, none, kDt, 0, 0, 250, 50);
  EXPECT_FALSE(none);
}

// Traces filtered side by side get the bytes each gets alone: of the
// forward pass and of the result, over the trace and its run-out, for every
// number of traces a group holds and lengths from one sample to the longest
// trace (whose run-out is cut at the buffer's end).
TEST_F(ButterworthTest, TracesSideBySideEqualEachAlone) {
  std::mt19937 random(11);
  std::normal_distribution<float> noise(0.0f, 300.0f);
  for (const int n : {1, 3, 1001, kMaxSamples - 20, kMaxSamples}) {
    for (int traces = 1; traces <= kButterworthLanes; ++traces) {
      std::vector<Trace> in(traces, Trace(kMaxSamples + 1, 0.0f));
      for (Trace& t : in)
        for (int i = 1; i <= n; ++i)
          t[i] = noise(random) + static_cast<float>(1000 * std::sin(i * 0.2));
      std::vector<Trace> forward(traces, Trace(kMaxSamples + 1, -1.0f)),
          output(traces, Trace(kFilterArraySize, -1.0f));
      std::vector<const float*> inputs;
      std::vector<float*> forwards, outputs;
      for (int k = 0; k < traces; ++k) {
        inputs.push_back(in[k].data());
        forwards.push_back(forward[k].data());
        outputs.push_back(output[k].data());
      }
      const std::int64_t total = n + ButterworthRunOutOf(n);
      ButterworthState = TButterworthState{};
      ButterworthBandpassTraces(traces, inputs.data(), forwards.data(), outputs.data(), n, total, 0.004, 50,
                                10);
      const auto groupHistory = ButterworthState.History;
      ASSERT_LE(total, kMaxSamples);
      ButterworthState = TButterworthState{};
      for (int k = 0; k < traces; ++k) {
        Trace alone = in[k], y(kFilterArraySize, -1.0f);
        bool first = true;
        ButterworthBandpassTrace({alone.data(), static_cast<std::size_t>(kMaxSamples) + 1}, y, n, false,
                                 first, 0.004, 0, 0, 50, 10);
        for (std::int64_t i = 1; i <= total; ++i) {
          ASSERT_EQ(std::bit_cast<std::uint32_t>(forward[k][i]), std::bit_cast<std::uint32_t>(alone[i]))
              << n << " samples, trace " << k << " of " << traces << ", sample " << i;
          ASSERT_EQ(std::bit_cast<std::uint32_t>(output[k][i]), std::bit_cast<std::uint32_t>(y[i]))
              << n << " samples, trace " << k << " of " << traces << ", sample " << i;
        }
        EXPECT_EQ(output[k][total + 1], -1.0f);
      }
      EXPECT_EQ(groupHistory, ButterworthState.History);
    }
  }
}

// ---- Through the named one-trace filter ----------------------------------

namespace {

class ButterworthStepTest : public ButterworthTest {
protected:
  void SetUp() override {
    ButterworthTest::SetUp();
    AddButterworthTraceFilters(TraceFilterTable());
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
    Header.TimeIncrement = static_cast<float>(kDtNs);
    Header.SamplesPerTrace = kN;
    HeaderState.SavedSamples = kN;
  }
  void TearDown() override {
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
    ButterworthTest::TearDown();
  }

  Trace Run(Trace in, int traceNumber, bool first) {
    Trace out(kFilterArraySize, 0.0f), aux(kFilterArraySize, 0.0f);
    bool known = false, spectrum = true;
    float norm = 0;
    std::int32_t window = 0;
    ApplyNamedTraceFilter(in.data(), out.data(), aux.data(), traceNumber, known, spectrum, first, norm,
                          window);
    EXPECT_TRUE(known);
    EXPECT_FALSE(spectrum);
    return out;
  }
};

} // namespace

TEST_F(ButterworthStepTest, StepFiltersWithItsCornerValues) {
  StepGlobals.StepName = "bandpassbutterworth";
  StepGlobals.StepFilterValue1 = 50;
  StepGlobals.StepFilterValue2 = 250;
  const Trace in = Sine(5);
  const Trace out = Run(in, 1, true);
  // The step takes its time step from the header's single-precision value.
  const Trace direct = Filtered(in, 50, 250, kN, static_cast<double>(Header.TimeIncrement) * 0.001);
  for (int i = 1; i <= kN; ++i)
    ASSERT_EQ(out[i], direct[i]) << i;
  EXPECT_LT(LargestInMiddle(out), 1e-3);
}

TEST_F(ButterworthStepTest, TracesOutsideTheRangeAreCopied) {
  StepGlobals.StepName = "filter/timedependent";
  StepGlobals.StepFilterValue1 = 50;
  StepGlobals.StepFilterValue2 = 250;
  StepGlobals.StepFilterValue3 = 50;
  StepGlobals.StepFilterValue4 = 250;
  StepGlobals.StepOption8 = 1;
  StepGlobals.StepOption3 = 10;
  StepGlobals.StepOption4 = 20;
  const Trace in = Sine(5);
  const Trace outside = Run(in, 5, true);
  for (int i = 1; i <= kN; ++i)
    ASSERT_EQ(outside[i], in[i]) << i;
  const Trace inside = Run(in, 15, true);
  EXPECT_LT(LargestInMiddle(inside), 1e-3);
}
