/*
 * Exercises the gain step's routines on trace buffers whose samples count from 1: the factors
 * taken from the header, the frequency estimate, the gain curve, the divergence compensation, and
 * the way a step name leads to them. The routines read their settings from the globals Header,
 * HeaderState and StepGlobals, so a test fills those first and then calls. The fixture resets the
 * globals on both sides of a test. Its input is a trace of ones, which makes an output sample
 * equal to the factor applied there.
 */
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Ansi.h"
#include "platform/Dialogs.h"
#include "processing/GainFunction.h"
#include "processing/NamedTraceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<float>;

class GainFunctionTest : public ::testing::Test {
protected:
  void SetUp() override {
    Reset();
    Header.TimeIncrement = 0.1f;
    Header.SamplesPerTrace = 200;
    HeaderState.SavedSamples = 200;
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    platform::Dialogs::Reset();
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
  }
  // The output starts at 0, so a sample the routine did not write still reads 0 afterwards.
  Trace in_ = Trace(kFilterArraySize, 1.0f), out_ = Trace(kFilterArraySize, 0.0f);
};

// -1 everywhere but a positive lobe over samples 40..49 peaking at 45.
Trace Lobe() {
  Trace x(kFilterArraySize, -1.0f);
  for (int i = 40; i <= 49; ++i)
    x[i] = 1.0f;
  x[45] = 4.0f;
  return x;
}

} // namespace

TEST_F(GainFunctionTest, FactorsFollowTheTimeUnitAndNominalFrequency) {
  struct Case {
    std::string unit;
    float nominal, k, ff;
  };
  const std::string micro = std::string(1, platform::kMicroSign) + "s";
  // The expected ff is the nominal frequency over 1000, for instance 250 / 1000 = 0.25. For METER
  // both factors are fixed and the nominal 100 has no effect.
  for (const Case& c : {Case{"ns", 100, 0.0115074795f, 0.1f}, Case{"ps", 250, 0.0115074795f, 0.25f},
                        Case{micro, 100, 0.1150748f, 0.1f}, Case{"ms", 40, 0.1150748f, 0.04f},
                        Case{"METER", 100, 0.001f, 1.0f}}) {
    Header.TimeDimension = c.unit;
    Header.NominalFrequency = c.nominal;
    float k = 0, ff = 0;
    // The input has no sign change to measure, so the factors can come from the header alone.
    EstimateDominantFrequency(in_, out_, k, true, ff);
    EXPECT_FLOAT_EQ(k, c.k) << c.unit;
    EXPECT_FLOAT_EQ(ff, c.ff) << c.unit;
  }
  EXPECT_TRUE(platform::Dialogs::Shown().empty()); // no estimate, no message
}

TEST_F(GainFunctionTest, EstimateFromTheLargestLobe) {
  Header.TimeDimension = "ns";
  const Trace x = Lobe();
  float k = 0, ff = 0;
  // Sign changes at 39 and 50: 1.1 ns, 909 MHz.
  EstimateDominantFrequency(x, out_, k, true, ff);
  // The largest sample, 45, picks the lobe. Its bounding sign changes are 11 samples of 0.1 apart,
  // and that width is taken as the period.
  EXPECT_NEAR(ff, 1.0f / 1.1f, 1e-5);
  ASSERT_FALSE(platform::Dialogs::Shown().empty());
  EXPECT_EQ(platform::Dialogs::LastText(), "calculated frequency:       909 MHZ");
  Header.TimeDimension = "ms";
  EXPECT_EQ(DominantFrequencyText(12.4f), "       12 HZ");
}

TEST_F(GainFunctionTest, GainStartsAtItsTimeAndIsLimited) {
  StepGlobals.StepFilterValue1 = 2.0f; // start at sample 20
  StepGlobals.StepFilterValue2 = 3.0f;
  StepGlobals.StepFilterValue3 = 0.0f;
  StepGlobals.StepFilterValue4 = 5.0f;
  ApplyGainFunction(in_, out_, 0.5f, 0.01f);
  for (int i = 1; i <= 20; ++i)
    ASSERT_EQ(out_[i], 1.0f) << i;
  // t = 0.1 ns after the start: 1 + 0.5 x 3 x 0.1.
  EXPECT_FLOAT_EQ(out_[21], 1.15f);
  // The linear gain rises by 0.15 a sample and would pass 5 at sample 47 (1 + 0.15 x 27 = 5.05),
  // so the limit holds from there on.
  for (int i = 21; i <= 200; ++i)
    ASSERT_LE(out_[i], 5.0f) << i;
  EXPECT_EQ(out_[200], 5.0f);
  EXPECT_EQ(out_[201], 0.0f); // SavedSamples ends the trace

  // An exponent term above 30 is held at exp(30).
  StepGlobals.StepFilterValue2 = 0.0f;
  StepGlobals.StepFilterValue3 = 1e6f;
  // The limit has to lie far above exp(30), about 1e13, or it would hide the cap on the exponent.
  StepGlobals.StepFilterValue4 = 1e30f;
  ApplyGainFunction(in_, out_, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(out_[150], static_cast<float>(std::exp(30.0)));
}

TEST_F(GainFunctionTest, DivergenceCompensationByTimeOrItsRoot) {
  CompensateDivergence(in_, out_, 2.0f, 0);
  // Time counts as i x 0.1 here, so sample 10 is at 1.0. With mode 1 the factor is the root, and
  // sample 40 at 4.0 gives 2.
  EXPECT_FLOAT_EQ(out_[10], 2.0f * 0.1f * 10);
  CompensateDivergence(in_, out_, 2.0f, 1);
  EXPECT_FLOAT_EQ(out_[40], 2.0f * 2.0f);
  EXPECT_EQ(out_[201], 0.0f);
}

TEST_F(GainFunctionTest, NamedRowsUseTheStepValues) {
  // The rows must be in the table before the lookup by StepName can find them; known reports that
  // it did.
  AddGainFunctionTraceFilters(TraceFilterTable());
  Header.TimeDimension = "ns";
  Header.NominalFrequency = 100;
  StepGlobals.StepName = "gain function";
  StepGlobals.StepFilterValue1 = 0.0f;
  StepGlobals.StepFilterValue2 = 10.0f;
  StepGlobals.StepFilterValue4 = 100.0f;
  Trace aux(kFilterArraySize, 0.0f);
  bool known = false, spectrum = false;
  float norm = 0;
  std::int32_t window = 0;
  ApplyNamedTraceFilter(in_.data(), out_.data(), aux.data(), 1, known, spectrum, true, norm, window);
  EXPECT_TRUE(known);
  EXPECT_FLOAT_EQ(out_[11], 1.0f + 0.1f * 10.0f * 1.1f); // t = 1.1 ns, ff = 0.1

  StepGlobals.StepName = "div. compensation";
  StepGlobals.StepFilterValue1 = 3.0f;
  StepGlobals.StepOption1 = 0;
  ApplyNamedTraceFilter(in_.data(), out_.data(), aux.data(), 1, known, spectrum, true, norm, window);
  EXPECT_FLOAT_EQ(out_[5], 3.0f * 0.5f);
}
