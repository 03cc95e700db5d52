// The named one-trace steps of the running-window, Walsh, gain-curve,
// time-axis and background units, each run through ApplyNamedTraceFilter.
#include "NamedFilterFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "processing/BackgroundRemoval.h"
#include "processing/NamedTraceFilter.h"
#include "processing/TimeAxisSteps.h"
#include "signal/DisplayFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// Besides the header and step globals, these steps read the edit value table and the shot and
// receiver positions of the current trace header. All of them are reset before and after each test
// so that a curve or an offset cannot reach the next one.
class NamedTraceStepsTest : public namedfiltertest::NamedFilterRun {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
    EditValueTable = TEditValueTable{};
    ResetTraceIoGlobals();
    SetGrid(8, 1.0f, 0);
  }
  void TearDown() override {
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
    EditValueTable = TEditValueTable{};
    ResetTraceIoGlobals();
  }
  // Values left out become 0, so nothing carries over from an earlier Step in the same test. The
  // step options are not touched: a test that sets them keeps them across further calls.
  void Step(const char* name, float fv1 = 0, float fv2 = 0, float fv3 = 0, float fv4 = 0) {
    StepGlobals.StepName = name;
    StepGlobals.StepFilterValue1 = fv1;
    StepGlobals.StepFilterValue2 = fv2;
    StepGlobals.StepFilterValue3 = fv3;
    StepGlobals.StepFilterValue4 = fv4;
  }
  // Leaves the auxiliary buffer as it is, so a curve or background put there beforehand reaches
  // the step.
  void Run(int trace = 1) {
    Apply(trace, 0.0f);
    EXPECT_TRUE(known) << StepGlobals.StepName;
  }
};

using V = std::vector<float>;

void ExpectNear(const V& actual, const V& expected, float tolerance = 1e-5f) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "sample " << i + 1;
}

} // namespace

TEST_F(NamedTraceStepsTest, MeanFilterDividesByTheSamplesInsideTheTrace) {
  SetInput({1, 2, 3, 4, 5, 6, 7, 8});
  // At the ends the divisor shrinks with the window: sample 1 is (1 + 2 + 3) / 3 = 2 and sample 2
  // is (1 + 2 + 3 + 4) / 4 = 2.5.
  Step("meanfilter", 4); // offsets -2..2
  Run();
  ExpectNear(Output(8), {2, 2.5f, 3, 4, 5, 6, 6.5f, 7});
  Step("meanfilter", 0); // one sample: the input
  Run();
  ExpectNear(Output(8), {1, 2, 3, 4, 5, 6, 7, 8});
}

TEST_F(NamedTraceStepsTest, DewowOfAConstantTraceIsZeroAndDcShiftUsesTheOrderedWindow) {
  SetInput(V(8, 3.0f));
  // The ends count too: dividing the two samples there by three would give a mean of 2 and leave 1
  // instead of 0.
  Step("subtract-mean(dewow)", 3.0f); // three samples of 1.0
  Run();
  ExpectNear(Output(8), V(8, 0.0f));

  SetGrid(30, 1.0f, 0);
  V x(30);
  std::iota(x.begin(), x.end(), 1.0f);
  SetInput(x);
  // The limits are given in reverse and have to be exchanged first. Samples 10 to 20 hold the
  // values 10 to 20, and their mean is taken off the whole trace, not just the window.
  Step("subtract-DC-shift", 20, 10); // window 10..20: mean 15
  Run();
  EXPECT_FLOAT_EQ((*out)[1], 1 - 15.0f);
  EXPECT_FLOAT_EQ((*out)[30], 30 - 15.0f);
}

TEST_F(NamedTraceStepsTest, MedianFilterUsesTheThresholdOfFilterValueThree) {
  SetGrid(5, 1.0f, 0);
  SetInput({0, 0, 5, 0, 0});
  // The spike of 5 differs from its window's median of 0 by 5. That is over the threshold of 0.5,
  // so the median replaces it; with a threshold of 10 it stays.
  Step("medianfilter", 3, 0, 0.5f);
  Run();
  ExpectNear(Output(5), {0, 0, 0, 0, 0});
  Step("medianfilter", 3, 0, 10.0f); // no jump reaches 10: nothing filtered
  Run();
  ExpectNear(Output(5), {0, 0, 5, 0, 0});
}

TEST_F(NamedTraceStepsTest, RunningWindowStepsKeepTracesOutsideTheRange) {
  SetInput({1, 2, 3, 4, 5, 6, 7, 8});
  Step("meanfilter", 4);
  StepGlobals.StepOption8 = 1;
  StepGlobals.StepOption3 = 10;
  StepGlobals.StepOption4 = 20;
  Run(5);
  ExpectNear(Output(8), {1, 2, 3, 4, 5, 6, 7, 8});
  // Trace 15 lies within 10 to 20 and is filtered: its first sample becomes (1 + 2 + 3) / 3 = 2.
  Run(15);
  EXPECT_FLOAT_EQ((*out)[1], 2.0f);
}

TEST_F(NamedTraceStepsTest, WalshBandpassPassesAWholeBandAndLeavesTheMeanOfAStoppedOne) {
  SetGrid(256, 1.0f, 0);
  V x(256);
  for (int i = 0; i < 256; ++i)
    x[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(i * 0.3) * 10 + (i % 7));
  SetInput(x);
  Step("walsh bandpass", 1, 1000, 0, 0);
  Run();
  ExpectNear(Output(256), x, 1e-3f);

  // Every coefficient 1..255 removed: the transform over (0, x1..x255)
  // keeps only its mean; sample 256 lies outside the transform.
  Step("walsh bandpass", 1000, 1000, 0, 0);
  Run();
  // The sum leaves out sample 256, but the divisor stays 256 because the leading zero is one of
  // the transform's points.
  const double mean = std::accumulate(x.begin(), x.end() - 1, 0.0) / 256;
  for (int i = 1; i <= 255; ++i)
    EXPECT_NEAR((*out)[static_cast<std::size_t>(i)], mean, 1e-3) << i;
  EXPECT_FLOAT_EQ((*out)[256], x[255]);

  // Limits and tapers typed far past the transform (9.9e9) reach no
  // coefficient: the whole band passes.
  for (const auto& [lower, upper] : {std::pair{1.0f, 1000.0f}, std::pair{-9.9e9f, 9.9e9f}}) {
    Step("walsh bandpass", lower, upper, 9.9e9f, 9.9e9f);
    Run();
    ExpectNear(Output(256), x, 1e-3f);
  }
}

TEST_F(NamedTraceStepsTest, AgcGainRowLimitsSixteenBitSamplesAndTakesTheScalingGlobal) {
  Header.DataFormatCode = 2;
  SetGrid(64, 1.0f, 0);
  V x(64);
  // A loud half, then a quiet one with a single larger sample in it, all with alternating signs,
  // so the gain has to differ strongly along the trace.
  for (int i = 0; i < 64; ++i)
    x[static_cast<std::size_t>(i)] = (i < 32 ? 20000.0f : i == 48 ? 50.0f : 1.0f) * (i % 2 ? 1 : -1);
  SetInput(x);
  Step("AGC-Gain", 8, 0, 1e6f, 0); // scaling 0 becomes 1
  Run();
  // The corrected scaling is written back to the step's own value, not just used for this trace.
  EXPECT_EQ(StepGlobals.StepFilterValue2, 1.0f);
  float largest = 0;
  for (float v : Output(64)) {
    largest = std::max(largest, std::fabs(v));
    EXPECT_EQ(v, std::nearbyint(v));
  }
  // Equality shows both that the limit was reached and that no sample went past it.
  EXPECT_EQ(largest, 32000.0f);
}

TEST_F(NamedTraceStepsTest, CurveRowsMultiplyByTheAuxiliaryCurve) {
  SetGrid(30, 1.0f, 0);
  SetInput(V(30, 2.0f));
  // Points at samples 10 (0 dB) and 20 (6 dB), as the trace-editing
  // dispatcher builds the manual gain curve.
  EditValueTable.EditValueCount = 2;
  // For a gain curve the trace number column holds sample numbers and the time column holds
  // decibels.
  EditValueTable.EditValueTraceNumbers[0] = 10;
  EditValueTable.EditValueTraceNumbers[1] = 20;
  EditValueTable.EditValueTimes[0] = 0;
  EditValueTable.EditValueTimes[1] = 6;
  // The curve must be in the auxiliary buffer before the loop, since these rows just multiply by
  // it. 6 dB is a factor of 10^(6 / 20) = 1.9953; before the first point the factor stays 1 and
  // after the last point it stays 1.9953.
  InterpolateEditCurve({aux->data(), aux->size()}, EditValueTable.EditValueTraceNumbers,
                       EditValueTable.EditValueTimes, true);
  for (const char* name : {"manual gain (y)", "energy decay", "remove header gaincurve"}) {
    Step(name);
    Run();
    EXPECT_FLOAT_EQ((*out)[5], 2.0f) << name;
    EXPECT_NEAR((*out)[20], 2 * 1.9953f, 1e-3) << name;
    EXPECT_NEAR((*out)[30], 2 * 1.9953f, 1e-3) << name;
  }
}

TEST_F(NamedTraceStepsTest, RemoveHeaderGainUndoesTheStoredGainPoints) {
  SetGrid(40, 0.5f, 1.0);
  SetInput(V(40, 1.0f));
  Header.GainPointCount = 12; // more than a header holds
  // All points are first put at time 11 with 6 dB, then the first is moved to the start of the
  // trace. The curve thus runs from 0 dB at sample 0 to 6 dB at sample 20, followed by repeated
  // points.
  Header.GainPointTimes.fill(11.0f);
  Header.GainPointValues.fill(6.0f);
  Header.GainPointTimes[0] = 1.0f; // sample 0: 0 dB
  Header.GainPointValues[0] = 0.0f;
  Step("remove header gain");
  Run();
  EXPECT_EQ(Header.GainPointCount, 8);
  EXPECT_EQ(EditValueTable.EditValueCount, 8);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[1], 20); // (11 - 1) / 0.5
  // The sign is turned because the step undoes the gain. Sample 10 then gets -3 dB, a factor of
  // about 0.708, and sample 40 holds -6 dB, about 0.501.
  EXPECT_EQ(EditValueTable.EditValueTimes[1], -6.0f);
  EXPECT_NEAR((*out)[10], std::pow(10.0, -3.0 / 20), 1e-4); // halfway in dB
  EXPECT_NEAR((*out)[40], std::pow(10.0, -6.0 / 20), 1e-4);
}

TEST_F(NamedTraceStepsTest, WindowGainAndDistanceDecay) {
  SetGrid(10, 1.0f, 0);
  SetInput({1, -2, 3, -4, 5, -6, 7, -8, 9, -10});
  // The factor is value 3 divided by the window's mean magnitude, here 3 / 3 = 1, so the trace
  // comes back unchanged.
  Step("scaled windowgain(x)", 2, 4, 3); // |x| mean of samples 2..4: 3
  Run();
  EXPECT_FLOAT_EQ((*out)[1], 1.0f);
  EXPECT_FLOAT_EQ((*out)[10], -10.0f);
  SetInput(V(10, 0.0f));
  Run(); // a silent window gives factor 0
  ExpectNear(Output(10), V(10, 0.0f));

  SetInput(V(10, 1.0f));
  // The position differences are 3 in x and 4 in y, so the offset is 5. The factor is linear: 0.5
  // x 5 = 2.5.
  TraceIo.TraceHeader().ShotX = 1;
  TraceIo.TraceHeader().ReceiverX = 4;
  TraceIo.TraceHeader().ShotY = 2;
  TraceIo.TraceHeader().ReceiverY = 6;
  Step("x-distance decay(db)", 0.5f, 1); // offset 5
  Run();
  EXPECT_FLOAT_EQ((*out)[3], 2.5f);
  // Value 2 is a lower bound for the offset: 5 is raised to 8, and 0.5 x 8 = 4.
  Step("x-distance decay(db)", 0.5f, 8); // offsets up to 8 count as 8
  Run();
  EXPECT_FLOAT_EQ((*out)[3], 4.0f);
}

TEST_F(NamedTraceStepsTest, DynamicCorrectionMovesSamplesToTheirZeroOffsetTime) {
  SetGrid(10, 1.0f, 0);
  V x(10, 0.0f);
  x[5] = 1; // sample 6, time 5
  SetInput(x);
  Step("dynamic correction", 0, 1); // no offset: unchanged
  Run();
  ExpectNear(Output(10), x);
  // The corrected time is root(t^2 - moveout^2), here root(25 - 9) = 4, which is sample 5. Sample
  // 6 is then filled from time 6, whose corrected time of 5.2 rounds to 5.
  Step("dynamic correction", 3, 1); // moveout 3: time 5 becomes time 4
  Run();
  EXPECT_FLOAT_EQ((*out)[5], 1.0f);
  EXPECT_FLOAT_EQ((*out)[4], 0.0f);
  EXPECT_FLOAT_EQ((*out)[6], 0.0f);
  // Times up to the moveout all map to sample 1; the first sample beyond it
  // (time 4, t0 = 2.65, sample 4) fills the gap from sample 2 on.
  x.assign(10, 0.0f);
  x[4] = 2;
  SetInput(x);
  Run();
  ExpectNear(Output(5), {0, 2, 2, 2, 0});
}

TEST_F(NamedTraceStepsTest, TimeCutAndMoveStarttimeSetTheOutputGrid) {
  SetGrid(4, 0.5f, 0);
  SetInput({1, 2, 3, 4});
  Step("time cut", 3.0f, 1); // 7 samples, the last one repeated
  Run();
  EXPECT_EQ(Header.SamplesPerTrace, 7);
  ExpectNear(Output(7), {1, 2, 3, 4, 4, 4, 4});
  // The step has changed the header to 7 samples, so the 4-sample grid must be set again before
  // the next run. The input buffer is still in place.
  SetGrid(4, 0.5f, 0);
  Step("time cut", 3.0f, 0);
  Run();
  ExpectNear(Output(7), {1, 2, 3, 4, 0, 0, 0});

  struct Case {
    float shift;
    int samples;
  };
  // The shift is divided by the increment and added to the 4 samples: 1.0 gives 4 + 2 = 6 and -2.0
  // gives 4 - 4 = 0. A shift of -5.0 would give -6 and is held at 0; 40000 would give 80004 and is
  // held at 65000.
  for (const Case c : {Case{1.0f, 6}, Case{-2.0f, 0}, Case{-5.0f, 0}, Case{40000.0f, 65000}}) {
    SetGrid(4, 0.5f, 3.0);
    Step("move starttime", c.shift);
    Run();
    EXPECT_EQ(Header.SamplesPerTrace, c.samples) << c.shift;
    EXPECT_EQ(Header.StartTime, 0.0) << c.shift;
  }
  SetGrid(4, 0.5f, 3.0);
  Step("move starttime", 1.0f);
  // The two new samples go in front as zeros, and the old samples follow in order.
  Run();
  ExpectNear(Output(6), {0, 0, 1, 2, 3, 4});
}

TEST_F(NamedTraceStepsTest, RemoveJitterStretchesItsFirstQuarterAndThinsTheRest) {
  SetGrid(20, 1.0f, 0);
  V x(20);
  std::iota(x.begin(), x.end(), 1.0f);
  SetInput(x);
  // Samples 5 and 6 are each followed by the midpoint to the next sample, which adds two. After
  // that 7, 9 and 11 are dropped, so the trace ends one sample short and its last place is 0.
  Step("remove jitter", 4, 8); // window 5..11, its quarter 5..6
  Run();
  ExpectNear(Output(20), {1, 2, 3, 4, 5, 5.5f, 6, 6.5f, 8, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0});
}

TEST_F(NamedTraceStepsTest, RemoveJitterNeverWritesBeyondTheTrace) {
  // A window that reaches past the trace end would stretch without ever
  // being thinned: the output keeps the trace's length.
  const int n = kMaxSamples;
  SetGrid(n, 1.0f, 0);
  V x(static_cast<std::size_t>(n), 1.0f);
  SetInput(x);
  (*in)[n] = 7.0f;
  // The filter is called directly because Run fills the output with 0, and a zero written past the
  // trace end would then not show. With -1 any write there does.
  out->fill(-1.0f);
  Step("remove jitter", n - 100.0f, 4000.0f);
  ApplyNamedTraceFilter(in->data(), out->data(), aux->data(), 1, known, spectrum, true, norm, window);
  EXPECT_EQ(Header.SamplesPerTrace, n);
  for (std::size_t i = n + 1; i < out->size(); ++i)
    EXPECT_EQ((*out)[i], -1.0f) << i;
  EXPECT_FLOAT_EQ((*out)[n - 100], 1.0f);
  // A quarter of the window is 1000 samples, but about 100 are left, so the stretching takes up
  // the rest of the trace. It uses about 50 input samples for that and never gets to the 7 at the
  // end.
  EXPECT_FLOAT_EQ((*out)[n], 1.0f); // stretched samples fill the trace up
}

TEST_F(NamedTraceStepsTest, BackgroundRemovalSubtractsInsideAndBlendsAtTheEdges) {
  SetGrid(20, 1.0f, 0);
  SetInput(V(20, 5.0f));
  // The auxiliary buffer holds the background trace that the step subtracts, counted from sample 1
  // like the input.
  for (int i = 1; i <= 20; ++i)
    (*aux)[static_cast<std::size_t>(i)] = 2.0f;
  // With both tapers at 0 all 20 samples come out as 5 - 2 = 3, also those outside 5 to 15.
  Step("background removal", 5, 15);
  Run();
  ExpectNear(Output(20), V(20, 3.0f));
  StepGlobals.StepOption2 = 4; // top taper over samples 5..8
  StepGlobals.StepOption3 = 2; // bottom taper over samples 14..15
  Run();
  EXPECT_FLOAT_EQ((*out)[5], 5.0f); // w = 1: the input
  // The share of the background taken off grows from 0 at sample 5. Two samples in, it is 1 -
  // cos(0.785) = 0.293, which leaves about 4.41.
  EXPECT_NEAR((*out)[7], 5 - 2 * (1 - std::cos(2 / 4.0 * 1.5707)), 1e-5);
  EXPECT_FLOAT_EQ((*out)[10], 3.0f);
  // The bottom taper counts back from sample 15, so sample 14 is one of two steps in and gets the
  // same share of 0.293.
  EXPECT_NEAR((*out)[14], 5 - 2 * (1 - std::cos(1 / 2.0 * 1.5707)), 1e-5);
}
