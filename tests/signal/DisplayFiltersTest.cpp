#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "platform/Paths.h"
#include "signal/DisplayFilters.h"
#include "signal/RunningFilters.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<float> Trace(const std::vector<float>& values) {
  std::vector<float> t(65537, 0.0f);
  for (std::size_t i = 0; i < values.size(); ++i)
    t[i + 1] = values[i];
  return t;
}

class DisplayFiltersTest : public ::testing::Test {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    PlotSettings = TPlotSettings{};
    StepGlobals = TStepGlobals{};
    EditValueTable = TEditValueTable{};
    ResetTraceIoGlobals();
    Header.TimeIncrement = 1;
    Header.DataFormatCode = 3;
  }
};

// A profile of `traces` traces whose sample i has the magnitude i.
std::string WriteRampProfile(const std::string& folder, int traces, int samples) {
  testsupport::TSyntheticProfile ramp;
  ramp.Folder = folder;
  ramp.Name = "RAMP.DAT";
  ramp.Samples = samples;
  ramp.Traces = traces;
  ramp.TraceIncrement = 1;
  ramp.EnsembleNumber = 0;
  ramp.Gain = 0;
  ramp.Sample = [](int t, int i) { return static_cast<float>(t % 2 ? i : -i); };
  return testsupport::WriteSyntheticProfile(ramp);
}

} // namespace

TEST_F(DisplayFiltersTest, RunningMeanOfAConstantTraceIsZeroAlsoAtTheEnds) {
  std::vector<float> in = Trace({4, 4, 4, 4, 4, 4}), out(65537, -1.0f);
  SubtractRunningMeanTrace(in, out, 6, 2, -2);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(out[static_cast<std::size_t>(i)], 0.0f) << i;
  EXPECT_EQ(out[7], -1.0f);
  std::vector<float> ramp = Trace({1, 2, 3, 4, 5});
  SubtractRunningMeanTrace(ramp, ramp, 5, 1, -1); // in place
  EXPECT_FLOAT_EQ(ramp[1], 1 - 1.5f);
  EXPECT_FLOAT_EQ(ramp[3], 0);
  EXPECT_FLOAT_EQ(ramp[5], 5 - 4.5f);
}

TEST_F(DisplayFiltersTest, ThresholdMedianFiltersOnlyAtJumps) {
  std::vector<float> in = Trace({0, 0, 5, 0, 0}), out(65537, -1.0f);
  int count = 5;
  ThresholdMedianFilterTrace(in, out, count, 0.5f, 1, -1);
  EXPECT_EQ(out[3], 0.0f);
  EXPECT_EQ(out[4], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
  std::vector<float> spike = Trace({1, 1, 9, 1, 1});
  ThresholdMedianFilterTrace(spike, out, count, 0, 0, 0); // one-sample window
  EXPECT_EQ(out[3], 9.0f);
  ThresholdMedianFilterTrace(spike, out, count, 0, 1, -1);
  EXPECT_EQ(out[3], 1.0f);
  EXPECT_EQ(out[1], 1.0f);
}

TEST_F(DisplayFiltersTest, ShellSortAscending) {
  std::vector<float> v{0, 5, -1, 3, 3, 9, 0};
  ShellSortFloats(v, 6);
  EXPECT_EQ(v, (std::vector<float>{0, -1, 0, 3, 3, 5, 9}));
  std::vector<float> two{0, 2, 1};
  ShellSortFloats(two, 2);
  EXPECT_EQ(two, (std::vector<float>{0, 1, 2}));
}

TEST_F(DisplayFiltersTest, AgcCopiesShortWindowsAndScalesQuietParts) {
  std::vector<float> in = Trace({10, 10, 1, 1, 1, 1, 10, 10}), out(65537, 0.0f);
  float scaling = 0;
  ApplyAgcGain(in, out, 1, 0, 0, 10000, 8, scaling);
  EXPECT_EQ(scaling, 1);   // 0 is taken as 1, and kept
  EXPECT_EQ(out[3], 1.0f); // window of 1 sample: copied
  ApplyAgcGain(in, out, 3, 0, 0, 10000, 8, scaling);
  EXPECT_GT(out[4], 5.0f);        // quiet samples raised
  EXPECT_FLOAT_EQ(out[1], 10.0f); // the loudest window keeps its level
  ApplyAgcGain(in, out, 3, 0, 0, 2, 8, scaling);
  EXPECT_FLOAT_EQ(out[4], 2.0f); // limited by the maximum gain
  ApplyAgcGain(in, out, 3, 1, 100, 10000, 8, scaling);
  float largest = 0;
  for (int i = 1; i <= 8; ++i)
    largest = std::max(largest, std::fabs(out[static_cast<std::size_t>(i)]));
  EXPECT_FLOAT_EQ(largest, 100);
}

TEST_F(DisplayFiltersTest, AgcOnSixteenBitDataRoundsAndLimits) {
  Header.DataFormatCode = 2;
  std::vector<float> in = Trace({30000, 30000, 1, 1, 1, 1, 1}), out(65537, 0.0f);
  float scaling = 3;
  ApplyAgcGain(in, out, 3, 0, 0, 10000, 7, scaling);
  EXPECT_EQ(out[1], 32000.0f);
  EXPECT_EQ(out[5], std::round(out[5]));
  Header.DataFormatCode = 3;
  std::vector<float> small = Trace({1, 2, 0.5f, 0.3f});
  ApplyAgcGain(small, out, 3, 0, 0, 10000, 4, scaling);
  EXPECT_NE(out[3], std::round(out[3]));
  Header.TimeIncrement = 0;
  out[1] = -7;
  ApplyAgcGain(in, out, 3, 0, 0, 10000, 7, scaling);
  EXPECT_EQ(out[1], -7.0f); // no increment: nothing happens
}

// A window longer than the trace gains it as the trace extended by the
// mean of its first magnitudes before it and by its last sample after it,
// summed sample by sample here in long double (half windows of one to fifty
// trace lengths); a window of 999 999 999 samples, which would take an hour
// summed so, gives every sample nearly the same gain: the trace comes out
// scaled by the scaling value. Both in one trace and side by side.
TEST_F(DisplayFiltersTest, AgcWindowLongerThanTheTraceGainsTheExtendedTrace) {
  constexpr int n = 40;
  std::vector<float> in(65537, 0.0f);
  for (int i = 1; i <= n; ++i)
    in[static_cast<std::size_t>(i)] = (i % 7 == 0 ? 50.0f : 2.0f) * std::sin(0.7f * i) + (i == n ? 3.0f : 0.0f);
  for (const std::int64_t h : {std::int64_t{39}, std::int64_t{40}, std::int64_t{41}, std::int64_t{120}, std::int64_t{2000}}) {
    SCOPED_TRACE("half window " + std::to_string(h));
    auto x = [&](std::int64_t j) -> long double {
      return std::fabs(static_cast<long double>(in[static_cast<std::size_t>(std::min<std::int64_t>(j, n))]));
    };
    long double edge = 0;
    for (std::int64_t j = 1; j <= h + 1; ++j) edge += x(j);
    edge /= h + 1;
    std::vector<long double> sums(n + 1);
    long double top = 0;
    for (int i = 1; i <= n; ++i) {
      for (std::int64_t j = i - h; j <= i + h; ++j) sums[i] += j < 1 ? edge : x(j);
      top = std::max(top, sums[i]);
    }
    std::vector<float> out(65537, 0.0f);
    float scaling = 1.5f;
    ApplyAgcGain(in, out, static_cast<float>(2 * h + 1), 0, 0, 10000, n, scaling);
    for (int i = 1; i <= n; ++i) {
      const long double expected = in[static_cast<std::size_t>(i)] * std::min<long double>(10000, 1.5L * top / sums[i]);
      EXPECT_NEAR(out[static_cast<std::size_t>(i)], expected, 1e-5 * std::fabs(expected)) << "sample " << i;
    }
  }
  std::vector<float> out(65537, 0.0f), lanes(65537, 0.0f);
  float scaling = 2;
  ApplyAgcGain(in, out, 999999999.0f, 0, 0, 10000, n, scaling);
  for (int i = 1; i <= n; ++i)
    EXPECT_NEAR(out[static_cast<std::size_t>(i)], 2 * in[static_cast<std::size_t>(i)],
                1e-6 * std::fabs(in[static_cast<std::size_t>(i)]))
        << "sample " << i;
  const float* inputs[1] = {in.data()};
  float* outputs[1] = {lanes.data()};
  ApplyAgcGainTraces(1, inputs, outputs, n, 999999999.0f, 0, 0, 10000, 2);
  EXPECT_EQ(std::memcmp(out.data() + 1, lanes.data() + 1, n * sizeof(float)), 0);
}

// The gain control of traces side by side gives each trace the bytes it
// gets alone, over the settings that take other roads: short and long
// windows (a window wider than the trace), the edge before sample 1, the
// maximum gain, normalising, 16-bit rounding, a scaling of 0, silent and
// not-a-number samples, negative zeros, groups of one to eight traces and
// lengths that do not fill the last quad of samples; also in place.
TEST_F(DisplayFiltersTest, AgcOfTracesSideBySideGivesEachTheBytesItGetsAlone) {
  struct Case {
    int Traces, N;
    float Window, MaxNormalize, MaxGain, Scaling;
    int Normalize, Format;
    bool InPlace;
  };
  const Case cases[] = {
      {8, 1001, 62, 0, 10000, 1, 0, 3, false},  {8, 1001, 62, 0, 10000, 1, 0, 3, true},
      {3, 7, 3, 0, 10000, 0, 0, 3, false},      {1, 1, 5, 0, 10000, 2.5f, 0, 3, false},
      {5, 30, 200, 0, 10000, 1, 0, 3, false},   {8, 65, 9, 0, 1.5f, 1, 0, 3, false},
      {6, 129, 17, 100, 10000, 1, 1, 3, false}, {8, 250, 40, 0, 10000, 3, 0, 2, false},
      {7, 9, 1, 0, 10000, 1, 0, 3, false},      {2, 2, 2, 50, 4, 1, 1, 2, true},
      {8, 33, 67, 0, 10000, 1, 0, 3, false},    {4, 50, 999999999.0f, 0, 10000, 1, 0, 2, false},
      {8, 1001, 3e9f, 0, 10000, 1, 1, 3, false},
  };
  std::uint32_t random = 99;
  auto next = [&] {
    random = random * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<std::int32_t>(random >> 8) - (1 << 23)) / 64.0f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Traces) + " traces of " + std::to_string(c.N) + ", window " +
                 std::to_string(c.Window) + (c.InPlace ? ", in place" : ""));
    Header.DataFormatCode = c.Format;
    std::vector<std::vector<float>> in(static_cast<std::size_t>(c.Traces)), alone(in.size()),
        together(in.size());
    for (std::size_t k = 0; k < in.size(); ++k) {
      in[k].assign(static_cast<std::size_t>(kMaxSamples) + 1, 0.0f);
      for (int i = 1; i <= c.N; ++i)
        in[k][static_cast<std::size_t>(i)] = k == 1 ? 0.0f : next() * (i % 50 < 10 ? 0.01f : 1.0f);
      if (k == 2 && c.N > 3) {
        in[k][2] = -0.0f;
        in[k][3] = std::nanf("");
      }
      alone[k].assign(65537, 7.0f);
      float scaling = c.Scaling;
      ApplyAgcGain(in[k], alone[k], c.Window, c.Normalize, c.MaxNormalize, c.MaxGain, c.N, scaling);
      together[k] = c.InPlace ? in[k] : std::vector<float>(65537, 7.0f);
    }
    const float* inputs[kAgcLanes];
    float* outputs[kAgcLanes];
    for (std::size_t k = 0; k < in.size(); ++k) {
      inputs[k] = c.InPlace ? together[k].data() : in[k].data();
      outputs[k] = together[k].data();
    }
    ApplyAgcGainTraces(c.Traces, inputs, outputs, c.N, c.Window, c.Normalize, c.MaxNormalize, c.MaxGain,
                       c.Scaling);
    for (std::size_t k = 0; k < in.size(); ++k)
      for (int i = 1; i <= c.N; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        ASSERT_EQ(std::memcmp(&alone[k][at], &together[k][at], sizeof(float)), 0)
            << "trace " << k << " sample " << i << ": " << alone[k][at] << " alone, " << together[k][at];
      }
  }
}

TEST_F(DisplayFiltersTest, EditCurveInterpolatesAndConvertsDecibels) {
  Header.SamplesPerTrace = 30;
  EditValueTable.EditValueCount = 2;
  std::vector<std::int32_t> positions{10, 20};
  std::vector<float> values{0, 6};
  std::vector<float> curve(65537, 0.0f);
  InterpolateEditCurve(curve, positions, values, true);
  EXPECT_FLOAT_EQ(curve[5], 1);
  EXPECT_NEAR(curve[20], 2, 0.01);
  EXPECT_NEAR(curve[30], 2, 0.01);
  InterpolateEditCurve(curve, positions, values, false);
  EXPECT_FLOAT_EQ(curve[15], 3);
  EditValueTable.EditValueCount = 0;
  InterpolateEditCurve(curve, positions, values, false);
  EXPECT_FLOAT_EQ(curve[25], 0);
  values[0] = 4;
  InterpolateEditCurve(curve, positions, values, false);
  EXPECT_FLOAT_EQ(curve[25], 4);
}

TEST_F(DisplayFiltersTest, StripePatternsByTraceAndBySample) {
  auto& s = StepGlobals;
  s.StepFilterValue1 = 2, s.StepFilterValue4 = -1; // pattern 1 by trace
  s.StepOption1 = 1, s.StepOption2 = 100, s.StepOption3 = 1, s.StepOption4 = 10;
  std::vector<float> in = Trace({1, 1, 1, 1, 1}), out(65537, 0.0f);
  CompensateStripes(in, out, 4, 5);
  EXPECT_EQ(out[3], 2.0f);
  CompensateStripes(in, out, 3, 5);
  EXPECT_EQ(out[3], 1.0f);
  CompensateStripes(in, out, 12, 5); // outside the trace range
  EXPECT_EQ(out[2], 1.0f);
  s.StepFilterValue4 = 2; // pattern 2 by sample: samples with k mod 4 in {2, 3}
  s.StepOption2 = 4;      // samples beyond 4 keep their value
  CompensateStripes(in, out, 4, 5);
  EXPECT_EQ(out, Trace({1, 2, 2, 1, 1}));
}

TEST_F(DisplayFiltersTest, EnergyDecayCurveFromAWholeProfile) {
  testsupport::TempDir dir;
  const std::string file = WriteRampProfile(dir.str(), 4, 30);
  float scale = 2;
  ComputeEnergyDecayCurve(file, scale);
  const auto& t = EditValueTable;
  ASSERT_EQ(t.EditValueCount, 30);
  EXPECT_EQ(t.EditValueTraceNumbers2[14], 15);
  EXPECT_FLOAT_EQ(t.EditValuePositions[14], 2.0f * 30 / 15);
  EXPECT_FLOAT_EQ(t.EditValuePositions[29], 2.0f);
  ComputeEnergyDecayCurve(dir.file("NONE.DAT"), scale);
  EXPECT_EQ(t.EditValueCount, 0);
  Header.TraceCount = 0;
  ComputeEnergyDecayCurve(file, scale);
  EXPECT_EQ(t.EditValueCount, 0);
}
