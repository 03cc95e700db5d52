#include "TraceEditFixture.h"

#include "processing/SequenceExecutor.h"
#include "processing/TraceResamplingSteps.h"

#include <gtest/gtest.h>

using namespace traceedittest;

namespace {

using Traces = std::vector<int>;

// Input trace t holds 100 t + i: the trace a sample came from, 0 for a zero
// trace.
Traces SourceTraces(const std::vector<TTraceCopy>& out) {
  Traces t;
  for (const TTraceCopy& c : out)
    t.push_back(static_cast<int>(c.Samples[1]) / 100);
  return t;
}

Traces Ensembles(const std::vector<TTraceCopy>& out) {
  Traces e;
  for (const TTraceCopy& c : out)
    e.push_back(Val(c.Header.EnsembleNumber));
  return e;
}

Traces Markers(const std::vector<TTraceCopy>& out) {
  Traces m;
  for (const TTraceCopy& c : out)
    m.push_back(Val(c.Header.Marker));
  return m;
}

class TraceResamplingTest : public TraceEditProject {
protected:
  // Current picks on these traces, at 10 ns per trace number.
  static void PickOnTraces(std::initializer_list<int> traces) {
    for (int t : traces) {
      TPickRecord pick{};
      pick.TraceNo = t;
      pick.Time = 10.0 * t;
      AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, pick);
    }
  }
  void TearDown() override {
    TraceResampling = TTraceResamplingGlobals{};
    TraceResamplingHooks = TTraceResamplingHooks{};
    TraceEditProject::TearDown();
  }

  std::vector<TTraceCopy> Resample(int traces, float increment, int option1,
                                   std::function<void(int, TTraceHeaderRecord&)> headers = nullptr) {
    MakeInput({.Traces = traces, .Trace = headers});
    SetStep("traceincr-resampling");
    StepGlobals.StepOption1 = option1;
    StepGlobals.StepFilterValue1 = increment;
    return RunAndRead();
  }

  // Lines of the given trace counts as ensembles 1, 2, ...
  void MakeLines(const std::vector<int>& lines) {
    std::vector<int> ensembleOf;
    for (std::size_t l = 0; l < lines.size(); ++l)
      ensembleOf.insert(ensembleOf.end(), static_cast<std::size_t>(lines[l]), static_cast<int>(l) + 1);
    MakeInput(
        {.Traces = static_cast<int>(ensembleOf.size()), .Trace = [ensembleOf](int t, TTraceHeaderRecord& h) {
           h.EnsembleNumber = ensembleOf[static_cast<std::size_t>(t - 1)];
         }});
  }
};

TEST_F(TraceResamplingTest, ANearIncrementRepeatsTracesToTheScaledCount) {
  // 0.5 -> 0.4: q = 1.25, round(8 x 1.25) = 10 traces.
  const auto out = Resample(8, 0.4f, 0, [](int t, TTraceHeaderRecord& h) { h.Marker = t == 4 ? 3 : 0; });
  EXPECT_EQ(SourceTraces(out), (Traces{1, 2, 3, 4, 4, 5, 6, 7, 8, 8}));
  EXPECT_EQ(Markers(out), (Traces{0, 0, 0, 3, 0, 0, 0, 0, 0, 0}))
      << "a repeated copy drops the distance marker";
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.4f);
  EXPECT_EQ(Val(out[9].Header.TraceNumber), 10);
}

TEST_F(TraceResamplingTest, AFarIncrementKeepsTheProfileLength) {
  // 3.5 long: 0.25 gives 15 traces, 1.0 gives round(3.5) + 1 = 5.
  EXPECT_EQ(Resample(8, 0.25f, 0).size(), 15u);
  const auto out = Resample(8, 1.0f, 0, [](int t, TTraceHeaderRecord& h) { h.Marker = t == 1 ? 7 : 0; });
  EXPECT_EQ(SourceTraces(out), (Traces{2, 3, 5, 6, 8}));
  EXPECT_EQ(Markers(out), (Traces{7, 0, 0, 0, 0})) << "the marker of a left-out trace moves on";
  EXPECT_DOUBLE_EQ(Header.XEnd - Header.XStart, 4.0);
}

TEST_F(TraceResamplingTest, FixTraceNumberOnlyChangesTheIncrement) {
  const auto out = Resample(8, 0.3f, 1);
  EXPECT_EQ(SourceTraces(out), (Traces{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.3f);
  EXPECT_NEAR(Val(Header.ProcessingFlow[0].FilterValues[1]), 2.1f, 1e-5) << "the new profile length";
  EXPECT_NEAR(Header.XEnd - Header.XStart, 2.1, 1e-5);
}

TEST_F(TraceResamplingTest, StepsOfANewIncrementRefuseZero) {
  for (const char* name : {"traceincr-resampling", "markerinterpol", "Traceinterpol-3DFile"}) {
    MakeInput();
    SetStep(name);
    const TRunResult r = Run();
    EXPECT_TRUE(r.Abort) << name;
    EXPECT_EQ(platform::Dialogs::LastText(), "traceincrement <= 0") << name;
    EXPECT_TRUE(ProcFiles().empty()) << name;
  }
}

TEST_F(TraceResamplingTest, MarkerInterpolMakesEquidistantTracesBetweenMarkers) {
  TProfileLayout layout;
  layout.Traces = 11;
  layout.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 7 ? 105 : t == 6 ? 4 : 0; };
  MakeInput(layout);
  SetStep("markerinterpol");
  StepGlobals.StepFilterValue1 = 0.5f;
  // Markers at traces 1, 5 and 11, 2 and 2.5 distance units apart.
  SetEditValues({{1, 2.0f}, {5, 2.5f}, {11, 0}});
  const auto out = RunAndRead();
  // Traces 1..4 as they are; 5..10 (6 traces) thinned to 5; trace 11 closes.
  EXPECT_EQ(SourceTraces(out), (Traces{1, 2, 3, 4, 5, 6, 8, 9, 10, 11}));
  // Segment starts and the final trace get marker 1; the distance marker of
  // trace 6 is dropped, the comment marker of the left-out trace 7 moves on.
  EXPECT_EQ(Markers(out), (Traces{1, 0, 0, 0, 1, 0, 105, 0, 0, 1}));
  EXPECT_FLOAT_EQ(TraceResampling.MarkerInterpolTraceIncrement, 0.5f);
  EXPECT_TRUE(platform::Dialogs::Shown().empty()) << "the counts agree";
}

TEST_F(TraceResamplingTest, MarkerInterpolWarnsWhenSpacingsAreNoMultiplesOfTheIncrement) {
  MakeInput({.Traces = 11});
  SetStep("markerinterpol");
  StepGlobals.StepFilterValue1 = 0.5f;
  SetEditValues({{1, 2.2f}, {5, 2.2f}, {11, 0}});
  const auto out = RunAndRead();
  EXPECT_EQ(out.size(), 9u);
  EXPECT_EQ(
      platform::Dialogs::LastText(),
      "all markerincrements should be multiples of the traceincrement to avoid rounding errors in distance - "
      "in your case the calculated tracenumber based on the total of the markerincrements: 10 <> actual "
      "tracenumber defined by markerinterpol: 9");
}

TEST_F(TraceResamplingTest, MarkerInterpolFixesTheEndsBeyondTheMarkers) {
  // "last trace fix": the range behind marker 5 ends at trace 11, its length
  // scaled by 6 / 4 traces to 3 units (6 traces); the end coordinate stays.
  MakeInput({.Traces = 11});
  SetStep("markerinterpol");
  StepGlobals.StepFilterValue1 = 0.5f;
  StepGlobals.StepFilterValue3 = 1;
  StepGlobals.StepFilterValue4 = 1;
  SetEditValues({{1, 2.0f}, {5, 2.0f}});
  auto out = RunAndRead();
  EXPECT_EQ(SourceTraces(out), (Traces{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_DOUBLE_EQ(Header.XEnd, 5.0);
  EXPECT_DOUBLE_EQ(Header.XStart, 0.0);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());

  // "first trace fix": a range from trace 1 to the first marker (3) with
  // the spacing scaled by 3 / 4 to 0.75 (two traces).
  MakeInput({.Traces = 11});
  SetStep("markerinterpol");
  StepGlobals.StepFilterValue1 = 0.5f;
  StepGlobals.StepFilterValue3 = 2;
  SetEditValues({{3, 1.0f}, {7, 2.0f}});
  out = RunAndRead();
  EXPECT_EQ(SourceTraces(out), (Traces{1, 2, 4, 6, 7}));
  EXPECT_EQ(Markers(out), (Traces{1, 0, 1, 0, 1}));
}

TEST_F(TraceResamplingTest, MarkerInterpolCarriesThePicksToTheNewTraces) {
  MakeInput({.Traces = 11});
  PickOnTraces({3, 6, 7});
  // A secondary set left from before must not reach the mapped picks.
  AppendPick(PickSets.SecondaryPicks, PickSets.SecondaryPickCount, TPickRecord{});
  // The 2D window's "sec.picks" goes down before the run; the mapped set,
  // then the current one, goes to its "save" at the end.
  std::vector<std::string> calls;
  TraceResamplingHooks.PressSecondaryPicks = [&] { calls.push_back("sec.picks"); };
  TraceResamplingHooks.SavePicks = [&] {
    calls.push_back("save " + std::to_string(PickSets.ActualPickCount));
  };
  TraceEditDialogControls.MarkerInterpolUpdatePicks = true;
  SetStep("markerinterpol");
  StepGlobals.StepFilterValue1 = 0.5f;
  SetEditValues({{1, 2.0f}, {5, 2.5f}, {11, 0}});
  RunAndRead();
  EXPECT_EQ(calls, (std::vector<std::string>{"sec.picks", "save 2"}));
  // Trace 7 is left out; trace 6 became output trace 6.
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_EQ(Val(PickAt(PickSets.ActualPicks, 1).TraceNo), 3);
  EXPECT_EQ(Val(PickAt(PickSets.ActualPicks, 2).TraceNo), 6);
  EXPECT_DOUBLE_EQ(Val(PickAt(PickSets.ActualPicks, 2).Time), 60.0);
}

// In a flow the line run is not the one the window shows: its picks are
// neither mapped nor saved over the shown line's pick file, and the flag
// does not outlive the run.
TEST_F(TraceResamplingTest, MarkerInterpolInASequenceLeavesTheShownPicksAlone) {
  MakeInput({.Traces = 11});
  PickOnTraces({3, 6, 7});
  const TotalLineGraphRecord shown = PickSets.ActualPicks;
  std::vector<std::string> calls;
  TraceResamplingHooks.PressSecondaryPicks = [&] { calls.push_back("sec.picks"); };
  TraceResamplingHooks.SavePicks = [&] { calls.push_back("save"); };
  TraceEditDialogControls.MarkerInterpolUpdatePicks = true;
  SequenceExecutor.SequenceRunActive = true;
  SetStep("markerinterpol");
  StepGlobals.StepFilterValue1 = 0.5f;
  SetEditValues({{1, 2.0f}, {5, 2.5f}, {11, 0}});
  const auto out = RunAndRead();
  SequenceExecutor.SequenceRunActive = false;
  EXPECT_FALSE(out.empty()) << "the traces are resampled all the same";
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(TraceEditDialogControls.MarkerInterpolUpdatePicks);
  ASSERT_EQ(PickSets.ActualPickCount, 3);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(Val(PickAt(PickSets.ActualPicks, i).TraceNo), Val(PickAt(shown, i).TraceNo));
}

TEST_F(TraceResamplingTest, Traceinterpol3DFileResamplesEveryLineToTheSameCount) {
  MakeLines({4, 6, 2});
  SetStep("Traceinterpol-3DFile");
  StepGlobals.StepFilterValue1 = 0.5f;
  StepGlobals.StepFilterValue2 = 2.0f; // 4 traces per line
  const auto out = RunAndRead();
  EXPECT_EQ(SourceTraces(out), (Traces{1, 2, 3, 4, 6, 7, 8, 10, 11, 11, 12, 12}));
  EXPECT_EQ(Ensembles(out), (Traces{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
  EXPECT_FLOAT_EQ(TraceResampling.MarkerInterpolLineLength, 2.0f);
}

TEST_F(TraceResamplingTest, Traceinterpol3DFileWithEqualCountCutsOrPadsLines) {
  MakeLines({4, 6, 2});
  SetStep("Traceinterpol-3DFile");
  StepGlobals.StepOption1 = 1;
  StepGlobals.StepFilterValue1 = 0.5f;
  StepGlobals.StepFilterValue2 = 2.0f;
  const auto out = RunAndRead();
  // No zero traces before the first line; the last one is completed at the end.
  EXPECT_EQ(SourceTraces(out), (Traces{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 0, 0}));
  EXPECT_EQ(Ensembles(out), (Traces{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
}

TEST_F(TraceResamplingTest, Create3DEnsemblesByCountOrAtListedTraces) {
  MakeInput({.Traces = 100});
  SetStep("create 3D-ensembles");
  StepGlobals.StepFilterValue1 = 25;
  auto out = RunAndRead();
  ASSERT_EQ(out.size(), 100u);
  for (int t : {1, 25, 26, 51, 76, 100})
    EXPECT_EQ(Val(out[static_cast<std::size_t>(t - 1)].Header.EnsembleNumber), (t - 1) / 25 + 1) << t;

  MakeInput({.Traces = 10});
  SetStep("create 3D-ensembles");
  StepGlobals.StepOption1 = 1;
  SetEditValues({{7, 0}, {4, 0}});
  EXPECT_EQ(Ensembles(RunAndRead()), (Traces{1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
}

TEST_F(TraceResamplingTest, Shift3DFilePadsTheEnsemblesOfItsMode) {
  struct Case {
    float Mode;
    float Range;
    Traces Sources;
    Traces Ensembles;
  };
  const std::vector<Case> cases = {
      // Mode 1, S = 2: before each even line, after the odd one before it.
      {1, 1.0f, {1, 2, 3, 0, 0, 0, 0, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 10, 11, 12}, {1, 1, 1, 1, 1, 2, 2,
                                                                                  2, 2, 2, 3, 3, 3, 3,
                                                                                  3, 4, 4, 4, 4, 4}},
      // Mode 0, S = 1: every line moves by one trace.
      {0,
       0.5f,
       {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12},
       {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}},
      // Mode 0, S = -1: every line gets a trace at its end.
      {0,
       -0.5f,
       {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0},
       {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    MakeLines({3, 3, 3, 3});
    SetStep("Shift-3DFile");
    StepGlobals.StepFilterValue1 = c.Mode;
    StepGlobals.StepFilterValue2 = c.Range;
    const auto out = RunAndRead();
    EXPECT_EQ(SourceTraces(out), c.Sources) << c.Mode << " " << c.Range;
    EXPECT_EQ(Ensembles(out), c.Ensembles) << c.Mode << " " << c.Range;
  }
}

TEST_F(TraceResamplingTest, Shift3DCutsMovesLinesWithinTheirTraceCount) {
  MakeLines({3, 3, 3, 3});
  SetStep("shift_3D-cuts");
  EXPECT_EQ(SourceTraces(RunAndRead()), (Traces{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << "empty table";

  MakeLines({3, 3, 3, 3});
  SetStep("shift_3D-cuts");
  // Lines 2 and 4 one trace on; line 3 (odd distance from 2) by the next row.
  TraceResampling.Shift3DCutTable[0] = {2, 4, 0.5f, 0, 0};
  TraceResampling.Shift3DCutTable[1] = {3, 3, -1.0f, 0, 1};
  const auto out = RunAndRead();
  EXPECT_EQ(SourceTraces(out), (Traces{1, 2, 3, 0, 4, 5, 9, 0, 0, 0, 10, 11}));
  EXPECT_EQ(Ensembles(out), (Traces{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
  EXPECT_EQ(Val(out[11].Header.TraceNumber), 12);
}

} // namespace
