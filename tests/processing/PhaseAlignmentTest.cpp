// Phase alignment: the eightfold oversampling and its way back, plain time
// shifts, the alignment of one trace on its picked phase (peak of either
// polarity, first onset, zero crossing, wrap, no shift when the target is
// the pick or when nothing is picked) and the alignment by the median pick
// of the neighbouring traces.
#include "NamedFilterFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/BinaryFile.h"
#include "processing/PhaseAlignment.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kDt = 0.5f;

class PhaseAlignmentTest : public namedfiltertest::NamedFilterRun {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
    PhaseAlignment = TPhaseAlignmentGlobals{};
  }
  void TearDown() override {
    testsupport::ResetProfileGlobals();
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
    PhaseAlignment = TPhaseAlignmentGlobals{};
  }
  // Aligns x (grid sized to it, dt 0.5, start 0) on target.
  std::vector<float> Align(const std::vector<float>& x, float fv1, float fv2, float target, int polarity = 1,
                           int zeroCrossing = 0, int useTarget = 0, bool wrap = false) {
    SetGrid(static_cast<int>(x.size()), kDt, 0);
    SetInput(x);
    out->fill(99);
    CorrectMaxPhaseTrace(*in, *out, fv1, wrap, used, target, zeroCrossing, useTarget, polarity, fv2);
    EXPECT_EQ(Header.SamplesPerTrace, static_cast<int>(x.size()));
    EXPECT_EQ(Header.TimeIncrement, kDt);
    return Output(static_cast<int>(x.size()));
  }
  std::int32_t used = 0;
};

// A peak of height h at sample p (from 1) with flanks of h/2, on n samples.
std::vector<float> Peak(int n, int p, float h) {
  std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
  x[static_cast<std::size_t>(p - 1)] = h;
  x[static_cast<std::size_t>(p - 2)] = h / 2;
  x[static_cast<std::size_t>(p)] = h / 2;
  return x;
}

int ArgMax(const std::vector<float>& y) {
  return static_cast<int>(std::max_element(y.begin(), y.end()) - y.begin()) + 1;
}

TEST_F(PhaseAlignmentTest, OversamplingInterpolatesLinearlyAndDecimationRestoresTheTrace) {
  EXPECT_EQ(PhaseOversamplingFactor(8000), 8);
  EXPECT_EQ(PhaseOversamplingFactor(8125), 8);
  EXPECT_EQ(PhaseOversamplingFactor(8126), 1);
  EXPECT_EQ(PhaseOversamplingFactor(9000), 1);
  SetGrid(3, 2.0f, 0);
  SetInput({0, 8, 4});
  OversampleCurrentTrace(*in, 4);
  EXPECT_EQ(Header.SamplesPerTrace, 12);
  EXPECT_EQ(Header.TimeIncrement, 0.5f);
  EXPECT_EQ(std::vector<float>(in->begin() + 1, in->begin() + 13),
            (std::vector<float>{0, 2, 4, 6, 8, 7, 6, 5, 4, 4, 4, 4}));
  DecimateTrace(4, 1, *in);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_EQ(Header.TimeIncrement, 2.0f);
  EXPECT_EQ(std::vector<float>(in->begin() + 1, in->begin() + 4), (std::vector<float>{0, 8, 4}));
  // A factor below 1 counts as 1; the fine trace never passes 65000 samples.
  SetGrid(3, 2.0f, 0);
  SetInput({1, 2, 3});
  OversampleCurrentTrace(*in, 0);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  SetGrid(9000, 1.0f, 0);
  OversampleCurrentTrace(*in, 8);
  EXPECT_EQ(Header.SamplesPerTrace, 65000);
}

TEST_F(PhaseAlignmentTest, ShiftByTimeMovesEarlierOrLaterWithZerosAtTheVacatedEnd) {
  SetGrid(5, kDt, 0);
  SetInput({1, 2, 3, 4, 5});
  struct Case {
    float time;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {1.0f, {3, 4, 5, 0, 0}},   {-0.5f, {0, 1, 2, 3, 4}},   {0.2f, {1, 2, 3, 4, 5}},
      {100.0f, {0, 0, 0, 0, 0}}, {-100.0f, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    out->fill(9);
    ShiftTraceByTime(*in, *out, c.time);
    EXPECT_EQ(Output(5), c.expected) << c.time;
  }
  Header.TimeIncrement = 0;
  ShiftTraceByTime(*in, *out, 1.0f);
  EXPECT_EQ(Output(5), (std::vector<float>{1, 2, 3, 4, 5}));
}

TEST_F(PhaseAlignmentTest, PeakOfEitherPolarityIsMovedToTheTarget) {
  // Peak at sample 31 (time 15) and a larger negative one at sample 41.
  std::vector<float> x = Peak(80, 31, 10);
  const std::vector<float> negative = Peak(80, 41, -20);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] += negative[i];
  std::vector<float> y = Align(x, 0, 39, 5, 1);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(ArgMax(y), 11);
  EXPECT_EQ(y[10], 10);
  EXPECT_EQ(y[9], 5);
  EXPECT_EQ(y[79], 0); // no wrap: zeros at the end
  y = Align(x, 0, 39, 5, -1);
  EXPECT_EQ(used, -1);
  EXPECT_EQ(y[10], -20);
  // Other polarities count as 1. A window of the negative peak alone
  // (samples 40..42) holds no positive sample (a zero would count as one):
  // nothing is picked and the trace stays where it is.
  y = Align(x, 0, 39, 5, 7);
  EXPECT_EQ(y[10], 10);
  y = Align(x, 19.5f, 20.5f, 5, 1);
  EXPECT_EQ(y, x);
}

TEST_F(PhaseAlignmentTest, TargetBetweenSamplesShiftsByEighthsOfASample) {
  // Target a half sample before the peak at time 10: the output samples lie
  // half-way between the input samples.
  const std::vector<float> x = Peak(60, 21, 8);
  const std::vector<float> y = Align(x, 0, 29, 10 - kDt / 2, 1);
  for (int i = 10; i < 50; ++i)
    EXPECT_FLOAT_EQ(y[static_cast<std::size_t>(i - 1)],
                    0.5f * (x[static_cast<std::size_t>(i - 1)] + x[static_cast<std::size_t>(i)]))
        << i;
  // A trace of 9000 samples is not oversampled: the same target rounds to a
  // whole sample (half a sample goes to the even side: no shift).
  std::vector<float> longTrace = Peak(9000, 21, 8);
  const std::vector<float> z = Align(longTrace, 0, 29, 10 - kDt / 2, 1);
  EXPECT_EQ(z, longTrace);
}

TEST_F(PhaseAlignmentTest, WrapRefillsTheEndAndUseTargetKeepsTheTrace) {
  std::vector<float> x(40);
  for (int i = 0; i < 40; ++i)
    x[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  x[24] = 100; // the peak at sample 25 (time 12)
  // Three samples earlier, target 10.5.
  std::vector<float> y = Align(x, 0, 19.5, 10.5f, 1, 0, 0, true);
  EXPECT_EQ(y[21], 100);
  EXPECT_EQ(std::vector<float>(y.end() - 3, y.end()), (std::vector<float>{1, 2, 3}));
  y = Align(x, 0, 19.5, 10.5f, 1, 0, 0, false);
  EXPECT_EQ(std::vector<float>(y.end() - 3, y.end()), (std::vector<float>{0, 0, 0}));
  // Later shifts leave zeros at the start, also with wrap.
  y = Align(x, 0, 19.5, 13.5f, 1, 0, 0, true);
  EXPECT_EQ(y[27], 100);
  EXPECT_EQ(std::vector<float>(y.begin(), y.begin() + 3), (std::vector<float>{0, 0, 0}));
  // The target taken as the pick: the round trip over the fine grid only.
  EXPECT_EQ(Align(x, 0, 19.5, 10.5f, 1, 0, 1, true), x);
}

TEST_F(PhaseAlignmentTest, ZeroCrossingAndFirstOnsetPicks) {
  // A wavelet: negative half-cycle at samples 18..20, positive 21..26 with
  // its peak at 24. The sign changes between sample 20 (-1) and 21 (+3);
  // on the fine grid the crossing lies a quarter of the way from 20 to 21.
  std::vector<float> x(60, 0.0f);
  const float wave[] = {-2, -3, -1, 3, 6, 8, 9, 5, 2};
  for (int k = 0; k < 9; ++k)
    x[static_cast<std::size_t>(17 + k)] = wave[k];
  x[15] = 0.5f; // a small positive sample before the wavelet
  // Zero crossing to time 5: fine sample 1 + 8 * 19 + 2 (x = 0) lands on
  // fine sample 1 + 8 * 10, so output sample i is input time i - 1 + 9.25.
  std::vector<float> y = Align(x, 0, 29, 5, 1, 1);
  EXPECT_FLOAT_EQ(y[10], -1 + 0.25f * 4);
  EXPECT_FLOAT_EQ(y[11], 3 + 0.25f * 3);
  // The first onset above 2.5 in magnitude: sample 19 (-3) fixes the sign,
  // the pick is the largest of the negative run 19..20: sample 19 itself.
  y = Align(x, 2.5f, 100, 5, 0, 0);
  EXPECT_EQ(used, -1);
  EXPECT_EQ(y[10], -3);
  // Above 8.5 the onset is the positive sample 25 (9).
  y = Align(x, 8.5f, 100, 5, 0, 0);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(y[10], 9);
}

TEST_F(PhaseAlignmentTest, NamedStepsAlignOnTheTargetFoundBeforeTheLoop) {
  SetGrid(60, kDt, 0);
  SetInput(Peak(60, 41, 4));
  StepGlobals.StepFilterValue1 = 0;
  StepGlobals.StepFilterValue2 = 29;
  StepGlobals.StepOption1 = 1;
  PhaseAlignment.MaxPhaseTargetTime = 5;
  for (const char* name : {"correct max. phase", "corr.max.phase/wrap"}) {
    StepGlobals.StepName = name;
    Apply(1, 99);
    EXPECT_TRUE(known) << name;
    EXPECT_EQ(ArgMax(Output(60)), 11) << name;
    EXPECT_EQ(PhaseAlignment.MaxPhasePolarityUsed, 1);
  }
  // The input buffer is left as it was.
  EXPECT_EQ(std::vector<float>(in->begin() + 1, in->begin() + 61), Peak(60, 41, 4));
}

class MedianPhaseShiftTest : public PhaseAlignmentTest {
protected:
  // Traces whose peak lies at pickOf(t); the file open for reading.
  void MakeFile(int traces, int samples, std::function<int(int)> pickOf) {
    testsupport::TSyntheticProfile p;
    p.Folder = tmp.str();
    p.Traces = traces;
    p.Samples = samples;
    p.TimeIncrement = kDt;
    p.Sample = [pickOf](int t, int i) { return i == pickOf(t) ? 10.0f + t : 0.0f; };
    const std::string data = testsupport::WriteSyntheticProfile(p);
    file = std::make_unique<platform::TBinaryFile>(data);
    ASSERT_TRUE(file->OpenRead(TraceRecordLength()));
  }
  std::vector<float> Shift(int first, int last, int current, float target, int keep = 0,
                           TPhasePickRing* ring = nullptr) {
    out->fill(99);
    MedianPhaseShiftTrace(*file, *out, 0, keep, last, first, current, meanShift, target, 0, 1,
                          (Header.SamplesPerTrace - 1) * kDt, ring);
    return Output(Header.SamplesPerTrace);
  }
  testsupport::TempDir tmp;
  std::unique_ptr<platform::TBinaryFile> file;
  float meanShift = -1;
};

TEST_F(MedianPhaseShiftTest, CurrentTraceMovesByTheMedianPickOfItsNeighbours) {
  // Picks at samples 20, 22, 21, 40, 23, 21, 22: the median is 22 (time
  // 10.5); the current trace 4 (peak at 40) moves 10.5 - 5 = 11 samples.
  const int picks[] = {20, 22, 21, 40, 23, 21, 22};
  ASSERT_NO_FATAL_FAILURE(MakeFile(7, 50, [&](int t) { return picks[t - 1]; }));
  std::vector<float> y = Shift(1, 7, 4, 5);
  EXPECT_EQ(ArgMax(y), 29);
  EXPECT_EQ(y[28], 14);
  EXPECT_EQ(std::vector<float>(y.end() - 11, y.end()), std::vector<float>(11, 0.0f));
  EXPECT_EQ(TraceIo.TraceHeader().TraceNumber, 4);
  EXPECT_EQ(Header.SamplesPerTrace, 50);
  // The mean pick time: (169 - 7) / 7 samples of 0.5, minus the target.
  EXPECT_NEAR(meanShift, (169 - 7) / 7.0 * kDt - 5, 1e-4);
  meanShift = 3;
  Shift(1, 7, 4, 5, 1);
  EXPECT_EQ(meanShift, 3);
  // At the start of the profile the neighbourhood 1..3 (20, 22, 21) is cut
  // short: its median is still 21, not the smallest pick.
  y = Shift(1, 3, 1, 5);
  EXPECT_EQ(ArgMax(y), 20 - 10);
}

TEST_F(MedianPhaseShiftTest, NeighbourhoodAtTheProfileEndReadsOnlyItsTraces) {
  // Picks 30, 30, 30, 10, 10: the traces 2..5 that exist give the median 30;
  // counting the last trace again for 6..12 would give 10.
  const int picks[] = {30, 30, 30, 10, 10};
  ASSERT_NO_FATAL_FAILURE(MakeFile(5, 40, [&](int t) { return picks[t - 1]; }));
  const std::vector<float> y = Shift(2, 12, 5, (25 - 1) * kDt);
  EXPECT_EQ(ArgMax(y), 10 - 5);
  EXPECT_NEAR(meanShift, (29 + 29 + 9 + 9) / 4.0 * kDt - (25 - 1) * kDt, 1e-4);
  EXPECT_EQ(TraceIo.TraceHeader().TraceNumber, 5);
}

// Kept picks give the same output and mean shift as reading every
// neighbour again, trace after trace through a profile.
TEST_F(MedianPhaseShiftTest, KeptNeighbourPicksGiveTheSameOutput) {
  ASSERT_NO_FATAL_FAILURE(MakeFile(30, 40, [](int t) { return 10 + (t * 7) % 13; }));
  TPhasePickRing ring;
  for (int c = 1; c <= 30; ++c) {
    SCOPED_TRACE(c);
    const std::vector<float> read = Shift(c - 3, c + 3, c, 6);
    const float readMean = meanShift;
    const std::vector<float> kept = Shift(c - 3, c + 3, c, 6, 0, &ring);
    EXPECT_EQ(kept, read);
    EXPECT_EQ(meanShift, readMean);
    EXPECT_EQ(TraceIo.TraceHeader().TraceNumber, c);
  }
}

TEST_F(MedianPhaseShiftTest, NeighbourhoodIsLimitedTo1024TracesEitherSide) {
  // Traces 1..1025 peak at sample 10, the 1975 after them at sample 30: over
  // all 3000 the median would be 30.
  ASSERT_NO_FATAL_FAILURE(MakeFile(3000, 40, [](int t) { return t <= 1025 ? 10 : 30; }));
  const std::vector<float> y = Shift(-5, 5000, 1, (10 - 1) * kDt);
  EXPECT_EQ(ArgMax(y), 10);
}

} // namespace
