// "compress", "compress 3D-file", "stack traces", "subtract traces" and
// "expand", and "expand" in memory (filter value 3 = 1).
#include "SectionFilterFixture.h"

#include <cmath>

namespace {

using namespace sectiontest;

// An output trace as a weighted sum of input traces (from 1).
using TCombination = std::vector<std::pair<int, double>>;

struct TTraceCase {
  TFilterStep Step;
  int Traces;
  std::vector<TCombination> Want;
  float TraceIncrement; // of the output; the input's is 0.5
};

class CompressExpand : public SectionFilterProject {};

TEST_F(CompressExpand, TraceCountsAndTheirMeans) {
  const std::vector<TTraceCase> cases = {
      {{.Name = "compress", .Fv1 = 3, .Fv2 = 1, .Fv3 = 2, .Fv4 = 1},
       10,
       {{{2, 1}}, {{5, 1}}, {{8, 1}}},
       1.5f},
      {{.Name = "compress", .Fv1 = 3, .Fv2 = 1, .Fv3 = 2, .Fv4 = 1, .O5 = 1},
       10,
       {{{2, 1}}, {{5, 1}}, {{8, 1}}},
       0.5f},
      {{.Name = "stack traces", .Fv1 = 3, .Fv2 = 1},
       10,
       {{{1, 1 / 3.0}, {2, 1 / 3.0}, {3, 1 / 3.0}},
        {{4, 1 / 3.0}, {5, 1 / 3.0}, {6, 1 / 3.0}},
        {{7, 1 / 3.0}, {8, 1 / 3.0}, {9, 1 / 3.0}}},
       1.5f},
      {{.Name = "stack traces", .Fv1 = 2, .Fv2 = 3},
       12,
       {{{1, .5}, {4, .5}},
        {{2, .5}, {5, .5}},
        {{3, .5}, {6, .5}},
        {{7, .5}, {10, .5}},
        {{8, .5}, {11, .5}},
        {{9, .5}, {12, .5}}},
       0.5f},
      // The last group is incomplete: only the traces that exist.
      {{.Name = "stack traces", .Fv1 = 2, .Fv2 = 3},
       10,
       {{{1, .5}, {4, .5}}, {{2, .5}, {5, .5}}, {{3, .5}, {6, .5}}, {{7, .5}, {10, .5}}, {{8, 1}}, {{9, 1}}},
       0.5f},
      // An ensemble size typed far past the profile: every ensemble holds
      // its first trace alone.
      {{.Name = "stack traces", .Fv1 = 2, .Fv2 = 9.9e9f}, 4, {{{1, 1}}, {{2, 1}}, {{3, 1}}, {{4, 1}}}, 0.5f},
      {{.Name = "subtract traces", .Fv1 = 1}, 4, {{{1, .5}, {2, -.5}}, {{3, .5}, {4, -.5}}}, 1.0f},
      {{.Name = "subtract traces", .Fv1 = 0}, 2, {{{1, 1}}, {{2, 1}}}, 0.5f},
      // Below 0: groups of 2, the trace increment as the input's.
      {{.Name = "subtract traces", .Fv1 = -2}, 4, {{{1, .5}, {2, -.5}}, {{3, .5}, {4, -.5}}}, 0.5f},
      {{.Name = "expand", .Fv1 = 2, .Fv2 = 1},
       3,
       {{{1, 1}}, {{1, .5}, {2, .5}}, {{2, 1}}, {{2, .5}, {3, .5}}, {{3, 1}}, {{3, 1}}},
       0.25f},
  };
  for (const TTraceCase& c : cases) {
    SCOPED_TRACE(c.Step.Name + " " + std::to_string(c.Step.Fv1) + " " + std::to_string(c.Step.Fv2));
    MakeInput({.Samples = 5, .Traces = c.Traces});
    const TSectionValues x = ValuesOf(ReadProfile(Header.DataFileNames[1]));
    LoadInput(RawFolder() + "/LINE1.DAT");
    const TSectionValues out = ValuesOf(FilterAndRead(c.Step));
    EXPECT_EQ(Header.TraceCount, static_cast<int>(c.Want.size()));
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.TraceIncrement);
    ASSERT_EQ(out.size(), c.Want.size());
    for (std::size_t k = 0; k < out.size(); ++k)
      for (std::size_t i = 0; i < 5; ++i) {
        double want = 0;
        for (const auto& [trace, weight] : c.Want[k])
          want += weight * x[static_cast<std::size_t>(trace - 1)][i];
        EXPECT_NEAR(out[k][i], want, 1e-3) << "output trace " << k + 1 << " sample " << i + 1;
      }
  }
}

TEST_F(CompressExpand, SamplesPickedAndInterpolated) {
  MakeInput({.Samples = 11, .Traces = 2});
  TSectionValues out = ValuesOf(FilterAndRead({.Name = "compress", .Fv1 = 1, .Fv2 = 2, .Fv3 = 1, .Fv4 = 2}));
  EXPECT_EQ(out[1], (std::vector<float>{202, 204, 206, 208, 210}));
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 2.0f);
  MakeInput({.Samples = 3, .Traces = 1, .Sample = [](int, int i) { return static_cast<float>(i * i); }});
  out = ValuesOf(FilterAndRead({.Name = "expand", .Fv1 = 1, .Fv2 = 2}));
  EXPECT_EQ(out[0], (std::vector<float>{1, 2.5f, 4, 6.5f, 9, 9}));
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
}

TEST_F(CompressExpand, CompressStartValueOutOfRangeIsSetToOne) {
  MakeInput({.Samples = 4, .Traces = 10});
  SetFilterStep({.Name = "compress", .Fv1 = 3, .Fv2 = 1, .Fv3 = 5, .Fv4 = 1});
  const TRunResult r = RunFilter();
  EXPECT_FALSE(r.Abort);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text,
            "start value > compress factor or <= 0 - start value has been set to 1");
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].Samples[1], 401.0f);
  // The history holds the options as clamped.
  const int last = CountProcessingFlowSteps(Header.ProcessingFlow) - 1;
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[static_cast<std::size_t>(last)]), "compress");
  EXPECT_EQ(+Header.ProcessingFlow[static_cast<std::size_t>(last)].Options[2], 1);
}

TEST_F(CompressExpand, ExpandBeyondTheSampleLimitIsRefused) {
  MakeInput({.Samples = 4096, .Traces = 2});
  ExpectRefused({.Name = "expand", .Fv1 = 1, .Fv2 = 16}, "max. number of samples 65000 reached");
}

TEST_F(CompressExpand, ExpandInMemoryWeighsTheKnownCells) {
  // Trace 2 has a gap (an exact 0) at sample 3.
  MakeInput({.Samples = 5, .Traces = 3, .Sample = [](int t, int i) {
               return t == 2 && i == 3 ? 0.0f : t * 10.0f + i;
             }});
  const TSectionValues out = ValuesOf(FilterAndRead({.Name = "expand", .Fv1 = 2, .Fv2 = 1, .Fv3 = 1}));
  ASSERT_EQ(out.size(), 5u);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.25f);
  const double d = 1 / std::sqrt(2.0);
  // Output trace 2 (between inputs 1 and 2 at outputs 1 and 3), sample 1:
  // the cells of output traces 1 and 3 at samples 1 and 2.
  auto in = [](int t, int i) { return t * 10.0 + i; };
  const double want = (in(1, 1) + d * in(1, 2) + in(2, 1) + d * in(2, 2)) / (2 + 2 * d);
  EXPECT_NEAR(out[1][0], want, 1e-4);
  // Output trace 3 (input 2) sample 3 was 0: filled from its neighbours.
  EXPECT_GT(out[2][2], 15.0f);
  // A known cell is dominated by itself.
  EXPECT_NEAR(out[0][2], in(1, 3), 0.05);
}

} // namespace

namespace {

using namespace sectiontest;

class Compress3D : public SectionFilterProject {};

// Two lines of four traces: every second trace of every second line.
TEST_F(Compress3D, KeepsTracesOfTheChosenLines) {
  MakeInput({.Samples = 3, .Traces = 12, .Trace = [](int t, TTraceHeaderRecord& h) {
               h.EnsembleNumber = (t - 1) / 4 + 1;
             }});
  Header.LineIncrement = 0.5f;
  const std::vector<TTraceCopy> out =
      FilterAndRead({.Name = "compress 3D-file", .Fv1 = 2, .Fv2 = 2, .Fv3 = 2, .Fv4 = 1});
  // Lines 1 and 3 are kept (as lines 1 and 2), traces 2 and 4 of each.
  ASSERT_EQ(out.size(), 4u);
  const int want[] = {2, 4, 10, 12};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(out[k].Samples[1], want[k] * 100.0f + 1);
    EXPECT_EQ(Val(out[k].Header.EnsembleNumber), k < 2 ? 1 : 2);
  }
  EXPECT_FLOAT_EQ(Header.LineIncrement, 1.0f);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
}

} // namespace
