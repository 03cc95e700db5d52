/*
 * Runs trace-editing steps end to end on small synthetic profiles and checks the traces written. A
 * test writes an input profile, selects a step by name, sets its options and edit values, then
 * runs it and reads the output back. That order matters because the steps work on the shared
 * Header, StepGlobals and edit value table, so a test with a second run rebuilds the input first.
 * InputTraces tells which input trace an output trace came from; it does not rely on TraceNumber,
 * which several steps renumber.
 */
#include "TraceEditFixture.h"

#include <gtest/gtest.h>

using namespace traceedittest;

namespace {

class TraceSelection : public TraceEditProject {
protected:
  // Suits steps that need nothing but edit values. Options in StepGlobals belong between SetStep
  // and RunAndRead, so tests that use them spell the sequence out. The float of an edit pair
  // depends on the step: a range end, a distance or a time shift.
  std::vector<TTraceCopy> RunStep(const std::string& name, const std::vector<std::pair<int, float>>& edits,
                                  const TProfileLayout& layout = {}) {
    MakeInput(layout);
    SetStep(name);
    SetEditValues(edits);
    return RunAndRead();
  }
};

using Traces = std::vector<int>;

TEST_F(TraceSelection, RemoveDropsTheRangesAndRenumbersTheRest) {
  // The first range has its bounds reversed and still means 3 to 5, so with trace 8 four traces go
  // and six remain.
  const auto out = RunStep("remove", {{5, 3}, {8, 8}});
  EXPECT_EQ(InputTraces(out), (Traces{1, 2, 6, 7, 9, 10}));
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(Val(out[i].Header.TraceNumber), static_cast<int>(i) + 1);
    EXPECT_EQ(Val(out[i].Header.SampleCount), 6);
  }
  // Sample values encode their origin as trace * 100 + sample, and samples count from index 1
  // while the vector of traces counts from 0. So 601 is sample 1 of input trace 6, the third trace
  // left.
  EXPECT_EQ(out[2].Samples[1], 601.0f);
  EXPECT_EQ(Header.TraceCount, 6);
  // Each trace read over inside a range counts in option 1 (traces 4 and 5).
  EXPECT_EQ(static_cast<int>(Header.ProcessingFlow[0].Options[0]), 2);
}

TEST_F(TraceSelection, RemoveToBeyondTheEndCutsTheProfile) {
  // The end 20 lies past the last trace, so the range is cut to 8 to 10.
  EXPECT_EQ(InputTraces(RunStep("remove", {{8, 20}})), (Traces{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(TraceSelection, RemoveCarriesMarkersOfRemovedTracesWhenAsked) {
  TProfileLayout layout;
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    if (t == 4) h.Marker = 7;
    if (t == 8) h.Marker = 9; // alone in its range
  };
  MakeInput(layout);
  SetStep("remove");
  // This option hands the marker of a removed trace to the next trace that stays: 7 moves from
  // trace 4 to trace 6, and 9 from trace 8 to trace 9. Traces 7 and 10 stay at 0, so a marker is
  // handed on once.
  StepGlobals.StepOption3 = 1;
  SetEditValues({{3, 5}, {8, 8}});
  const auto out = RunAndRead();
  ASSERT_EQ(InputTraces(out), (Traces{1, 2, 6, 7, 9, 10}));
  EXPECT_EQ(Val(out[2].Header.Marker), 7);
  EXPECT_EQ(Val(out[3].Header.Marker), 0);
  EXPECT_EQ(Val(out[4].Header.Marker), 9);
  EXPECT_EQ(Val(out[5].Header.Marker), 0);
}

TEST_F(TraceSelection, EnsembleModeAppliesTheRangesOfTheFirstShotToEveryShot) {
  TProfileLayout layout;
  layout.Traces = 15;
  // The integer division makes three ensembles of five: traces 1 to 5, 6 to 10 and 11 to 15.
  layout.Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = (t - 1) / 5 + 1; };
  for (const char* name : {"remove", "extract"}) {
    MakeInput(layout);
    SetStep(name);
    StepGlobals.StepOption2 = 1;
    // The range counts positions inside a shot, so 3 to 5 also stands for 8 to 10 and 13 to 15.
    // Remove and extract must give complementary results.
    SetEditValues({{3, 5}});
    const auto out = RunAndRead();
    if (std::string(name) == "remove")
      EXPECT_EQ(InputTraces(out), (Traces{1, 2, 6, 7, 11, 12}));
    else
      EXPECT_EQ(InputTraces(out), (Traces{3, 4, 5, 8, 9, 10, 13, 14, 15}));
  }
  MakeInput(layout);
  SetStep("reverse polarity");
  StepGlobals.StepOption2 = 1;
  SetEditValues({{1, 1}});
  const auto out = RunAndRead();
  std::vector<int> negated;
  // Input samples are positive, so a negative first sample marks a trace the step has flipped.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].Samples[1] < 0) negated.push_back(static_cast<int>(i) + 1);
  EXPECT_EQ(negated, (std::vector<int>{1, 6, 11}));
}

TEST_F(TraceSelection, RemoveRangeCutsFrontAndBackAndMovesTheCoordinates) {
  MakeInput(); // 10 traces, 0.5 apart, x 0 .. 4.5
  SetStep("remove range");
  StepGlobals.StepFilterValue1 = 1.0f; // two traces
  StepGlobals.StepFilterValue2 = 0.5f; // one trace
  const auto out = RunAndRead();
  EXPECT_EQ(InputTraces(out), (Traces{3, 4, 5, 6, 7, 8, 9}));
  // The start moves by the front cut, 0 + 1.0, and the end by the back cut, 4.5 - 0.5.
  EXPECT_DOUBLE_EQ(Header.XStart, 1.0);
  EXPECT_DOUBLE_EQ(Header.XEnd, 4.0);

  MakeInput();
  SetStep("remove range");
  // A back cut alone: 1.0 / 0.5 gives two traces, so 9 and 10 go.
  StepGlobals.StepFilterValue2 = 1.0f;
  StepGlobals.StepFilterValue3 = 1; // coordinates kept
  const auto kept = RunAndRead();
  EXPECT_EQ(InputTraces(kept), (Traces{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_DOUBLE_EQ(Header.XStart, 0.0);
}

TEST_F(TraceSelection, ExtractKeepsAdjacentRangesAndCanMoveTheStart) {
  MakeInput();
  SetStep("extract");
  StepGlobals.StepOption3 = 1;
  // The ranges are out of order, yet the output follows profile order, and the touching ranges 2
  // to 3 and 4 to 5 both survive whole.
  SetEditValues({{4, 5}, {2, 3}, {9, 9}});
  const auto out = RunAndRead();
  EXPECT_EQ(InputTraces(out), (Traces{2, 3, 4, 5, 9}));
  // Trace 2 lies at 0.5. The end follows from five output traces at the old spacing, 0.5 + 4 * 0.5
  // = 2.5, not from the 4.0 where trace 9 used to lie.
  EXPECT_DOUBLE_EQ(Header.XStart, 0.5);
  EXPECT_DOUBLE_EQ(Header.XEnd, 2.5);
}

TEST_F(TraceSelection, InterpolateReplacesRangesByTracesBetweenTheirNeighbours) {
  const auto out = RunStep("interpolate", {{4, 6}});
  ASSERT_EQ(out.size(), 10u);
  // Between trace 3 (301..306) and trace 7 (701..706).
  EXPECT_FLOAT_EQ(out[3].Samples[1], 401.0f);
  // Trace 5 is halfway between the neighbours: 302 + 2/4 * (702 - 302) = 502.
  EXPECT_FLOAT_EQ(out[4].Samples[2], 502.0f);
  EXPECT_FLOAT_EQ(out[5].Samples[6], 606.0f);
  EXPECT_EQ(InputTraces(out), (Traces{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) << "each keeps its own header";

  TProfileLayout layout;
  // Zeros in the traces to be replaced make interpolated values easy to tell from input. The
  // others hold t * 10 + i, so sample 1 is 11 in trace 1 and 41 in trace 4.
  layout.Sample = [](int t, int i) {
    return t == 2 || t == 3 || t >= 9 ? 0.0f : static_cast<float>(t * 10 + i);
  };
  // The first range has no trace before it, so trace 1 serves as the left neighbour, and traces 2
  // and 3 get 21 and 31 in sample 1.
  const auto edges = RunStep("interpolate", {{1, 3}, {9, 10}}, layout);
  ASSERT_EQ(edges.size(), 10u);
  EXPECT_FLOAT_EQ(edges[0].Samples[1], 11.0f) << "trace 1 is kept";
  EXPECT_FLOAT_EQ(edges[1].Samples[1], 11.0f + (41.0f - 11.0f) / 3);
  EXPECT_FLOAT_EQ(edges[2].Samples[1], 11.0f + 2 * (41.0f - 11.0f) / 3);
  // A range without a trace behind it has nothing to interpolate towards.
  EXPECT_FLOAT_EQ(edges[8].Samples[1], 0.0f);
  EXPECT_FLOAT_EQ(edges[9].Samples[1], 0.0f);
  EXPECT_EQ(Val(edges[9].Header.TraceNumber), 10);
}

TEST_F(TraceSelection, InterpolateTreatsRangesWithoutGapAsOne) {
  // Taken separately, 3 to 4 would lean on trace 5, which is itself to be replaced.
  const auto out = RunStep("interpolate", {{3, 4}, {5, 6}});
  ASSERT_EQ(out.size(), 10u);
  // Between trace 2 and trace 7: trace 5 lies 3/5 of the way.
  EXPECT_FLOAT_EQ(out[4].Samples[1], 201.0f + 0.6f * 500.0f);
}

TEST_F(TraceSelection, DuplicateWritesMarkedTracesTwice) {
  // The marks are unsorted, and the entry for trace -1 matches nothing. Three valid marks turn 10
  // traces into 13, the last trace included.
  const auto out = RunStep("duplicate", {{5, 5}, {2, 2}, {-1, 0}, {10, 10}});
  EXPECT_EQ(InputTraces(out), (Traces{1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 10}));
  EXPECT_EQ(Val(out[12].Header.TraceNumber), 13);
  EXPECT_EQ(Header.TraceCount, 13);
}

TEST_F(TraceSelection, InsertZeroTracesBeforeTheFirstAndAfterMarkedTraces) {
  // 1.0 and 0.5 distance units at 0.5 per trace: two and one zero traces.
  const auto out = RunStep("insert zero traces", {{0, 1.0f}, {1, 0.5f}, {3, 0.5f}});
  ASSERT_EQ(out.size(), 14u);
  EXPECT_EQ(InputTraces(out), (Traces{1, 1, 1, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10}))
      << "zero traces carry the header of their neighbour";
  // Two zero traces precede trace 1, one follows it and one follows trace 3. Sample 3 is never
  // zero in the input, so it identifies the inserted traces.
  const std::vector<bool> zero = {true, true, false, true, false, false, true, false};
  for (std::size_t i = 0; i < zero.size(); ++i)
    EXPECT_EQ(out[i].Samples[3] == 0.0f, zero[i]) << i;
  EXPECT_EQ(Val(out[13].Header.TraceNumber), 14);
}

TEST_F(TraceSelection, TraceChangesActOnTheRangesOnly) {
  struct Case {
    const char* Name;
    std::vector<float> Changed; // trace 2 after the step, 7 samples
    float Trace3First;
  };
  // Trace 2 holds 201 to 207. In the swap the halves are unequal, 3 + 4 samples, so 204 appears
  // twice and 207 is lost.
  const std::vector<Case> cases = {
      {"set to zero", {0, 0, 0, 0, 0, 0, 0}, 0},
      {"reverse polarity", {-201, -202, -203, -204, -205, -206, -207}, -301},
      // h = 3: samples 4..6, then 1..4; the last sample is not used.
      {"swap 2 timeblocks", {204, 205, 206, 201, 202, 203, 204}, 304},
  };
  for (const Case& c : cases) {
    // Traces 1 and 4 border the range 2 to 3 and must come through untouched.
    const auto out = RunStep(c.Name, {{2, 3}}, {.Samples = 7, .Traces = 4});
    ASSERT_EQ(out.size(), 4u) << c.Name;
    EXPECT_EQ(std::vector<float>(out[1].Samples.begin() + 1, out[1].Samples.end()), c.Changed) << c.Name;
    EXPECT_EQ(out[2].Samples[1], c.Trace3First) << c.Name;
    EXPECT_EQ(out[3].Samples[1], 401.0f) << c.Name;
    EXPECT_EQ(out[0].Samples[7], 107.0f) << c.Name;
  }
}

TEST_F(TraceSelection, MoveShiftsSingleTracesInTime) {
  TProfileLayout layout;
  // Numbers offset by 100 would expose renumbering, and they show that the edit values address
  // traces by position.
  layout.Trace = [](int t, TTraceHeaderRecord& h) { h.TraceNumber = 100 + t; };
  const auto out = RunStep("move", {{3, 2.0f}, {5, -1.0f}}, layout);
  ASSERT_EQ(out.size(), 10u);
  // A positive shift moves samples later: two zeros enter at the top and 305 and 306 fall off the
  // end. A negative shift does the reverse.
  EXPECT_EQ(std::vector<float>(out[2].Samples.begin() + 1, out[2].Samples.end()),
            (std::vector<float>{0, 0, 301, 302, 303, 304}));
  EXPECT_EQ(std::vector<float>(out[4].Samples.begin() + 1, out[4].Samples.end()),
            (std::vector<float>{502, 503, 504, 505, 506, 0}));
  EXPECT_EQ(out[3].Samples[1], 401.0f);
  EXPECT_EQ(Val(out[2].Header.TraceNumber), 103) << "the input header is written unchanged";
}

TEST_F(TraceSelection, RemoveZeroTracesDropsAllZeroRuns) {
  TProfileLayout layout;
  layout.Sample = [](int t, int i) { return t == 3 || t == 4 || t == 10 ? 0.0f : static_cast<float>(t + i); };
  // The entry spans the whole profile, but just the zero traces go, including the run that ends
  // with the last trace.
  const auto out = RunStep("remove zero traces", {{1, 10}}, layout);
  EXPECT_EQ(InputTraces(out), (Traces{1, 2, 5, 6, 7, 8, 9}));
}

TEST_F(TraceSelection, RemoveIdleTracesDropsRunsThatHardlyChange) {
  TProfileLayout layout;
  // Neighbouring traces differ by 10 per sample, except by 0 from 4 to 5 and 5 to 6, and by 30
  // from 6 to 7. Only the zeros fall below half the mean.
  layout.Sample = [](int t, int i) { return (t >= 4 && t <= 6 ? 4.0f : static_cast<float>(t)) * 10 + i; };
  MakeInput(layout);
  SetStep("remove idle traces");
  StepGlobals.StepFilterValue1 = 50; // percent of the mean difference
  const auto out = RunAndRead();
  // Traces 5 and 6 repeat trace 4: the run begins at the trace before them.
  EXPECT_EQ(InputTraces(out), (Traces{1, 2, 3, 7, 8, 9, 10}));
}

TEST_F(TraceSelection, FixProfileLengthCutsOrPadsWithZeroTraces) {
  MakeInput();
  SetStep("fix profile length");
  // A length of 2.0 at 0.5 per trace needs 2.0 / 0.5 + 1 = 5 traces, since both ends count.
  StepGlobals.StepFilterValue1 = 2.0f;
  EXPECT_EQ(InputTraces(RunAndRead()), (Traces{1, 2, 3, 4, 5}));

  MakeInput();
  SetStep("fix profile length");
  StepGlobals.StepFilterValue1 = 6.0f; // 13 traces
  const auto out = RunAndRead();
  ASSERT_EQ(out.size(), 13u);
  EXPECT_EQ(out[9].Samples[1], 1001.0f);
  // Padding repeats the header of trace 10, distance included, but trace numbers run on from 11 to
  // 13.
  for (std::size_t i = 10; i < 13; ++i) {
    EXPECT_EQ(out[i].Samples[1], 0.0f);
    EXPECT_DOUBLE_EQ(Val(out[i].Header.Distance), 4.5) << "the last trace's header";
    EXPECT_EQ(Val(out[i].Header.TraceNumber), static_cast<int>(i) + 1);
  }
}

TEST_F(TraceSelection, StepsOfTraceLengthsRefuseAZeroTraceIncrement) {
  for (const char* name : {"fix profile length", "insert zero traces", "remove range"}) {
    // These steps turn a length into a number of traces by dividing by the increment, so zero has
    // to stop them before any output appears.
    MakeInput({.TraceIncrement = 0});
    SetStep(name);
    StepGlobals.StepFilterValue1 = 1;
    SetEditValues({{1, 1}});
    const TRunResult r = Run();
    EXPECT_TRUE(r.Abort) << name;
    EXPECT_EQ(platform::Dialogs::LastText(), "traceincrement <= 0") << name;
    EXPECT_TRUE(ProcFiles().empty()) << name;
  }
}

TEST_F(TraceSelection, YFlipReversesEveryTraceInTime) {
  TProfileLayout layout;
  layout.Traces = 3;
  layout.Trace = [](int t, TTraceHeaderRecord& h) { h.TraceNumber = 50 + t; };
  const auto out = RunStep("YFlipProfile", {}, layout);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(std::vector<float>(out[1].Samples.begin() + 1, out[1].Samples.end()),
            (std::vector<float>{206, 205, 204, 203, 202, 201}));
  EXPECT_EQ(Val(out[1].Header.TraceNumber), 52);
}

TEST_F(TraceSelection, SixteenBitProfilesKeepTheirFormat) {
  // The samples are whole numbers of at most 406, which survive 16-bit storage, so exact
  // comparison holds.
  const auto out = RunStep("remove", {{2, 2}}, {.FormatCode = 2, .Traces = 4});
  EXPECT_EQ(Header.DataFormatCode, 2);
  EXPECT_EQ(InputTraces(out), (Traces{1, 3, 4}));
  EXPECT_EQ(out[1].Samples[6], 306.0f);
}

} // namespace
