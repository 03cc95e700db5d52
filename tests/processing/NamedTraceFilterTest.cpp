/*
 * Sends one trace at a time through ApplyNamedTraceFilter and checks which table row a step name
 * selects, what that row computes and what the common start does around it. A test sets the step
 * name, values and options in StepGlobals and the samples in the fixture's input, then calls Run
 * and reads the output and flags. The trace grid comes from Header and HeaderState, so a test that
 * changes these must do so before Run. Some tests add rows of their own built on RecordingFilter,
 * which notes its call in a global. The filter table is shared by the whole process, so it is
 * saved before each test and put back afterwards.
 */
#include "NamedFilterFixture.h"

#include "datafile/FileHeader.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "processing/NamedTraceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class NamedTraceFilterTest : public namedfiltertest::NamedFilterRun {
protected:
  void SetUp() override {
    Header = THeaderGlobals{};
    HeaderState = THeaderState{};
    StepGlobals = TStepGlobals{};
    // This copy is taken before a test can register rows; TearDown assigns it back so that "window
    // step" and the like do not stay known to later tests.
    saved = TraceFilterTable();
    SetGrid(8, 0.5f, 0);
  }
  void TearDown() override {
    TraceFilterTable() = saved;
    Header = THeaderGlobals{};
    StepGlobals = TStepGlobals{};
  }

  // Runs the current step on trace `trace`; the output buffer starts dirty
  // so that the clearing shows.
  void Run(int trace = 1) { Apply(trace, 99.0f); }

  TTraceFilterTable saved;
};

TEST_F(NamedTraceFilterTest, ArithmeticRowsComputeSampleBySample) {
  struct Case {
    const char* name;
    float fv1, fv2;
    std::vector<float> x, y;
  };
  // Root, natural log and exp x work on the magnitude and keep the sign: -4 gives -2, -e gives -1,
  // and -2 with exponent 2 gives -4. Zero stays zero in the log and the reciprocal. The range set
  // to 0 includes both its ends. The velocity conversion is (0.3 / v) squared, so 0.1 gives 9;
  // with value 1 = 1 it runs backwards, 0.3 / root(9) = 0.1, and values of 0 or less give 0.
  const Case cases[] = {
      {"addition", 2.5f, 0, {1, -1, 0}, {3.5f, 1.5f, 2.5f}},
      {"square", 0, 0, {3, -2, 0}, {9, -4, 0}},
      {"root", 0, 0, {9, -4, 0}, {3, -2, 0}},
      {"natural log", 0, 0, {std::exp(2.0f), -std::exp(1.0f), 0}, {2, -1, 0}},
      {"absolute", 0, 0, {-3, 2, 0}, {3, 2, 0}},
      {"exp x", 2, 0, {3, -2, 1e-21f}, {9, -4, 0}},
      {"reciprocal (1/value)", 0, 0, {4, -0.5f, 0}, {0.25f, -2, 0}},
      {"set ampl.range to 0", -1, 2, {-1, 2, 2.5f, -3}, {0, 0, 2.5f, -3}},
      {"conv. v to epsilon", 0, 0, {0.1f, 0, 0.3f}, {9, 0, 1}},
      {"conv. v to epsilon", 1, 0, {9, -4, 0, 1}, {0.1f, 0, 0, 0.3f}},
  };
  for (const Case& c : cases) {
    StepGlobals.StepName = c.name;
    StepGlobals.StepFilterValue1 = c.fv1;
    StepGlobals.StepFilterValue2 = c.fv2;
    SetInput(c.x);
    Run();
    EXPECT_TRUE(known) << c.name;
    EXPECT_FALSE(spectrum) << c.name;
    const std::vector<float> y = Output(8);
    for (std::size_t i = 0; i < c.y.size(); ++i)
      EXPECT_NEAR(y[i], c.y[i], 1e-5f) << c.name << " sample " << i + 1;
    // Samples beyond the input's stay cleared.
    EXPECT_EQ(y[7], c.name == std::string("addition") ? 2.5f : 0.0f) << c.name;
  }
}

TEST_F(NamedTraceFilterTest, MultiplicationScalesItsTimeWindowAndKeepsTracesOutsideTheRange) {
  // The start time of 1.0 has to be subtracted before a time becomes a sample number: 2.0 lies
  // (2.0 - 1.0) / 0.5 = 2 intervals into the trace.
  SetGrid(8, 0.5f, 1.0);
  StepGlobals.StepName = "multiplication";
  StepGlobals.StepFilterValue1 = 10;
  // Window 2.0 .. 2.7: samples trunc(2) + 1 = 3 to trunc(3.4) + 1 = 4.
  StepGlobals.StepFilterValue3 = 2.0f;
  StepGlobals.StepFilterValue4 = 2.7f;
  SetInput({1, 1, 1, 1, 1, 1, 1, 1});
  Run(5);
  EXPECT_EQ(Output(8), (std::vector<float>{1, 1, 10, 10, 1, 1, 1, 1}));
  // The window is cut to the trace, also one of times beyond any sample
  // number (the sample number plus one saturates instead of wrapping).
  StepGlobals.StepFilterValue3 = -5;
  StepGlobals.StepFilterValue4 = 100;
  Run(5);
  EXPECT_EQ(Output(8), std::vector<float>(8, 10));
  StepGlobals.StepFilterValue4 = 1e30f;
  Run(5);
  EXPECT_EQ(Output(8), std::vector<float>(8, 10));
  // Now both limits lie past the trace end, so the window is empty and no sample is scaled.
  StepGlobals.StepFilterValue3 = 1e30f;
  Run(5);
  EXPECT_EQ(Output(8), std::vector<float>(8, 1));
  // The window covers the whole trace again, so what changes below depends on the trace number
  // alone.
  StepGlobals.StepFilterValue3 = -5;
  StepGlobals.StepFilterValue4 = 100;
  // Any option 8 other than 0 selects traces 3..4 only.
  StepGlobals.StepOption8 = 2;
  StepGlobals.StepOption3 = 3;
  StepGlobals.StepOption4 = 4;
  Run(5);
  EXPECT_EQ(Output(8), std::vector<float>(8, 1));
  Run(4);
  EXPECT_EQ(Output(8), std::vector<float>(8, 10));
}

TEST_F(NamedTraceFilterTest, YFlipReversesTheTraceInTime) {
  StepGlobals.StepName = "YFlipProfile";
  SetInput({1, 2, 3, 4, 5, 6, 7, 8});
  Run();
  EXPECT_EQ(Output(8), (std::vector<float>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(NamedTraceFilterTest, UnknownOrEmptyNamesAndAMissingIntervalLeaveTheOutputZero) {
  SetInput({1, 2, 3});
  // Names are compared whole, with case and trailing blanks. The output starts at 99, so the zeros
  // show that it was cleared although no row ran.
  for (const char* name : {"", "no such step", "Addition", "addition "}) {
    StepGlobals.StepName = name;
    Run();
    EXPECT_FALSE(known) << name;
    EXPECT_EQ(Output(8), std::vector<float>(8, 0)) << name;
    EXPECT_FALSE(IsNamedTraceFilter(name)) << name;
  }
  StepGlobals.StepName = "addition";
  StepGlobals.StepFilterValue1 = 1;
  // The name is still recognised, but the row does not run: an addition of 1 would have left ones
  // even in the cleared samples.
  Header.TimeIncrement = 0;
  Run();
  EXPECT_TRUE(known);
  EXPECT_EQ(Output(8), std::vector<float>(8, 0));
  EXPECT_TRUE(IsNamedTraceFilter("addition"));
}

// A filter row of a later unit, standing in for the running-window and
// range-rule steps: it records what the common start handed it.
struct TSeen {
  int calls = 0;
  std::int32_t lo = 0, hi = 0, n = 0;
};
// At namespace scope because RecordingFilter is handed nothing but the call record and has nowhere
// else to leave its notes.
TSeen seen;

// Negates the samples so that a filtered trace can be told from a copied one. Samples are counted
// from 1 to N, as in the buffers.
void RecordingFilter(TTraceFilterCall& c) {
  ++seen.calls;
  seen.lo = c.WindowLo;
  seen.hi = c.WindowHi;
  seen.n = c.N;
  for (std::int32_t i = 1; i <= c.N; ++i)
    c.Output[i] = -c.Input[i];
}

TEST_F(NamedTraceFilterTest, WindowPreludeLimitsTheWindowAndCorrectsANegativeValue) {
  RegisterTraceFilter("window step", {RecordingFilter, TTraceRangeRule::None, TWindowPrelude::Samples});
  RegisterTraceFilter("time window step", {RecordingFilter, TTraceRangeRule::None, TWindowPrelude::Time});
  struct Case {
    const char* name;
    float fv1;
    std::int32_t w, lo, hi;
    float fv1After;
  };
  const Case cases[] = {
      {"window step", 4, 4, -2, 2, 4}, // offsets -2..2: five samples
      {"window step", 0, 1, 0, 0, 0},  // at least one sample
      {"window step", -3, 1, 0, 0, 0}, // the step keeps the corrected 0
      {"window step", 5000, 2048, -1024, 1024, 5000},
      {"time window step", 2.0f, 4, -2, 2, 2.0f}, // 2.0 / 0.5 = 4 samples
  };
  for (const Case& c : cases) {
    StepGlobals.StepName = c.name;
    StepGlobals.StepFilterValue1 = c.fv1;
    Run();
    EXPECT_EQ(window, c.w) << c.name << " " << c.fv1;
    EXPECT_EQ(seen.lo, c.lo) << c.name << " " << c.fv1;
    EXPECT_EQ(seen.hi, c.hi) << c.name << " " << c.fv1;
    // A negative value is written back to the step as 0, whereas a window that is too long is
    // limited for the call only: 5000 stays 5000 while 2048 is used.
    EXPECT_EQ(StepGlobals.StepFilterValue1, c.fv1After) << c.name << " " << c.fv1;
  }
}

TEST_F(NamedTraceFilterTest, TraceRangeRuleCopiesTracesOutsideOptionsThreeToFour) {
  RegisterTraceFilter("overwrite step", {RecordingFilter, TTraceRangeRule::OverwriteResult});
  RegisterTraceFilter("skip step", {RecordingFilter, TTraceRangeRule::SkipStep});
  SetInput({1, 2, 3, 4, 5, 6, 7, 8});
  // These rules need option 8 to be exactly 1, unlike multiplication above, where 2 also switches
  // the range on.
  StepGlobals.StepOption8 = 1;
  StepGlobals.StepOption3 = 10;
  StepGlobals.StepOption4 = 20;
  for (const char* name : {"overwrite step", "skip step"}) {
    StepGlobals.StepName = name;
    seen = TSeen{};
    Run(5);
    EXPECT_EQ(Output(8), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8})) << name;
    // Both rules return the input for trace 5, so the call count is what tells them apart:
    // OverwriteResult runs the filter and then replaces its result, SkipStep does not call it. It
    // must be read before Run(15), which calls the filter under both rules.
    EXPECT_EQ(seen.calls, std::string(name) == "skip step" ? 0 : 1) << name;
    Run(15);
    EXPECT_EQ(Output(8), (std::vector<float>{-1, -2, -3, -4, -5, -6, -7, -8})) << name;
  }
  // Option 8 other than 1 filters every trace.
  StepGlobals.StepOption8 = 0;
  Run(5);
  EXPECT_EQ(Output(1), std::vector<float>{-1});
}

TEST_F(NamedTraceFilterTest, PrefixRowsMatchTheFirstTenCharactersExactly) {
  RegisterTraceFilterPrefix("declipping", {RecordingFilter});
  EXPECT_TRUE(IsNamedTraceFilter("declipping/plateau"));
  EXPECT_TRUE(IsNamedTraceFilter("declipping"));
  EXPECT_FALSE(IsNamedTraceFilter("Declipping/plateau"));
  EXPECT_FALSE(IsNamedTraceFilter("declippin"));
  SetInput({2});
  StepGlobals.StepName = "declipping/threshold";
  Run();
  EXPECT_TRUE(known);
  EXPECT_EQ(Output(1), std::vector<float>{-2});
}

} // namespace
