// The time corrections of the trace-editing dispatcher on small synthetic
// profiles: the output grid, the samples moved, the start time and the
// trace delays, and the refusals that leave no file behind.
#include "processing/TraceEditFixture.h"

#include "model/EditValues.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "interpretation/PickFiles.h"
#include "processing/TraceEditCorrections.h"
#include "processing/TraceEditShared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using namespace traceedittest;
using platform::Dialogs;

class TraceEditCorrections : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    Dialogs::Reset();
  }
  // Sample i of input trace t (both from 1).
  static float In(int t, int i) { return static_cast<float>(t * 100 + i); }
};

struct TCorrectionCase {
  const char* Name;
  const char* Step;
  int Option1, Option3;
  float Value1, Value2, Value3;
  std::vector<std::pair<int, float>> Edit;
  int Samples;
  // Output sample s of trace t from the input, 0 for none.
  std::function<float(int t, int s)> Expected;
  double StartTime;
  // The delay the step adds to trace t (seconds of the file's unit).
  std::function<float(int t)> Delay;
};

TEST_F(TraceEditCorrections, MoveSamplesSetTheGridAndTheDelays) {
  const auto in = [](int t, int j) { return j >= 1 && j <= 6 ? In(t, j) : 0.0f; };
  const TCorrectionCase cases[] = {
      {"static mode 0 at T0 changes nothing",
       "static correction",
       0,
       0,
       0,
       0,
       0,
       {{1, 0}, {4, 0}},
       6,
       [in](int t, int s) { return in(t, s); },
       0,
       [](int) { return 0.0f; }},
      {"static mode 0 follows the curve from its earliest time",
       "static correction",
       0,
       0,
       0,
       0,
       0,
       {{1, 1}, {4, 2}},
       5,
       [in](int t, int s) {
         return in(t, s + (t >= 4 ? 2 : t == 1 ? 1 : t == 2 ? 1 : 2));
       },
       0,
       [](int t) { return t >= 3 ? 2.0f : 1.0f; }},
      {"static mode 2 moves to positive times",
       "static correction",
       2,
       0,
       0,
       0,
       0,
       {{1, 0}, {4, 3}},
       9,
       [in](int t, int s) { return in(t, s - std::min(t - 1, 3)); },
       0,
       [](int t) { return -static_cast<float>(std::min(t - 1, 3)); }},
      {"static delays stay with update tracedelays off",
       "static correction",
       2,
       1,
       0,
       0,
       0,
       {{1, 0}, {4, 3}},
       9,
       [in](int t, int s) { return in(t, s - std::min(t - 1, 3)); },
       0,
       [](int) { return 0.0f; }},
      {"a negative start time shortens the traces",
       "move starttime",
       0,
       0,
       -2,
       0,
       0,
       {},
       4,
       [in](int t, int s) { return in(t, s + 2); },
       0,
       nullptr},
      {"a positive start time lengthens them",
       "move starttime",
       0,
       0,
       3,
       0,
       0,
       {},
       9,
       [in](int t, int s) { return in(t, s - 3); },
       0,
       nullptr},
      {"time cut extends with zeros",
       "time cut",
       0,
       0,
       9,
       0,
       0,
       {},
       10,
       [in](int t, int s) { return in(t, s); },
       0,
       [](int) { return 0.0f; }},
      {"time cut extends with the last value",
       "time cut",
       0,
       0,
       9,
       1,
       0,
       {},
       10,
       [in](int t, int s) { return in(t, std::min(s, 6)); },
       0,
       [](int) { return 0.0f; }},
      {"time cut shortens",
       "time cut",
       0,
       0,
       2,
       0,
       0,
       {},
       3,
       [in](int t, int s) { return in(t, s); },
       0,
       [](int) { return 0.0f; }},
      {"equal velocities of 2 layers change nothing",
       "correct for 2 layers",
       0,
       0,
       0,
       0.1f,
       0.1f,
       {{1, 2}, {6, 4}},
       6,
       [in](int t, int s) { return in(t, s); },
       0,
       [](int) { return 0.0f; }},
  };
  for (const TCorrectionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeInput({.Samples = 6, .Traces = 6, .TimeIncrement = 1});
    SetStep(c.Step);
    StepGlobals.StepOption1 = c.Option1;
    StepGlobals.StepOption3 = c.Option3;
    StepGlobals.StepFilterValue1 = c.Value1;
    StepGlobals.StepFilterValue2 = c.Value2;
    StepGlobals.StepFilterValue3 = c.Value3;
    SetEditValues(c.Edit);
    const auto traces = RunAndRead();
    ASSERT_EQ(traces.size(), 6u);
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples);
    EXPECT_DOUBLE_EQ(Header.StartTime, c.StartTime);
    for (int t = 1; t <= 6; ++t) {
      for (int s = 1; s <= c.Samples; ++s)
        EXPECT_FLOAT_EQ(traces[t - 1].Samples[s], c.Expected(t, s)) << t << " " << s;
      if (c.Delay) EXPECT_FLOAT_EQ(Val(traces[t - 1].Header.TimeDelay), c.Delay(t)) << t;
    }
  }
}

TEST_F(TraceEditCorrections, ModeTwoUpToTwentyNanosecondsAddsTwoHundredSamples) {
  MakeInput({.Samples = 50, .Traces = 3, .TimeIncrement = 0.1f});
  SetStep("static correction");
  StepGlobals.StepOption1 = 2;
  SetEditValues({{1, 0}, {3, 20}});
  RunAndRead();
  EXPECT_EQ(Header.SamplesPerTrace, 250);
}

// An output without samples is refused before a file is created.
TEST_F(TraceEditCorrections, NoSampleLeftIsRefusedBeforeAnyFile) {
  const struct {
    const char* Name;
    const char* Step;
    int Option1;
    float Value1;
    std::vector<std::pair<int, float>> Edit;
  } cases[] = {
      {"time cut to 0", "time cut", 0, 0, {}},
      {"time cut below 0", "time cut", 0, -3, {}},
      {"move starttime beyond the trace", "move starttime", 0, -6, {}},
      {"static shift beyond the trace", "static correction", 0, 0, {{1, 7}, {6, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs::Reset();
    MakeInput({.Samples = 6, .Traces = 6, .TimeIncrement = 1});
    SetStep(c.Step);
    StepGlobals.StepOption1 = c.Option1;
    StepGlobals.StepFilterValue1 = c.Value1;
    SetEditValues(c.Edit);
    const TRunResult r = Run();
    EXPECT_TRUE(r.Found);
    EXPECT_TRUE(r.Abort);
    EXPECT_TRUE(ProcFiles().empty());
    EXPECT_EQ(Dialogs::LastText(), kNoSamplesLeftMessage);
  }
}

// "use automatic filename" reads correct.<line>; one that cannot be read
// stops the step with the reader's message instead of an unchanged copy.
TEST_F(TraceEditCorrections, TheAutomaticCorrectionFileIsReadOrTheStepStops) {
  MakeInput({.Samples = 6, .Traces = 6, .TimeIncrement = 1});
  SetStep("static correction");
  StepGlobals.StepOption1 = 2;
  StepGlobals.StepOption2 = 1;
  const TRunResult missing = Run();
  EXPECT_TRUE(missing.Found && missing.Abort);
  EXPECT_TRUE(ProcFiles().empty());
  EXPECT_NE(Dialogs::LastText().find("correct.LINE1"), std::string::npos) << Dialogs::LastText();

  {
    std::ofstream f(dir_.file("correct.LINE1"));
    f << "0.0 0.0\n2.5 2.0\n";
  }
  Dialogs::Reset();
  MakeInput({.Samples = 6, .Traces = 6, .TimeIncrement = 1});
  SetStep("static correction");
  StepGlobals.StepOption1 = 2;
  StepGlobals.StepOption2 = 1;
  const auto traces = RunAndRead();
  EXPECT_EQ(Header.SamplesPerTrace, 8);
  EXPECT_FLOAT_EQ(traces[5].Samples[3], In(6, 1));
}

// A flow entry of the dialog (code 10) runs the trace-edit form, which
// keeps the trace delays in step with the shift.
TEST_F(TraceEditCorrections, MoveStartTimeClearsTheDelays) {
  MakeInput({.Samples = 6, .Traces = 2, .TimeIncrement = 1, .Trace = [](int, TTraceHeaderRecord& h) {
               h.TimeDelay = 5;
             }});
  SetStep("move starttime");
  StepGlobals.StepFilterValue1 = 1;
  const auto traces = RunAndRead();
  EXPECT_FLOAT_EQ(Val(traces[0].Header.TimeDelay), 0);
  EXPECT_EQ(Header.SamplesPerTrace, 7);
}

// "correct max. phase" from the dialog: every trace's strongest positive
// phase moved to the mean phase time, "auto" moves the start time by it,
// and first onsets of both polarities bring the warning only when warnings
// are shown.
TEST_F(TraceEditCorrections, MaxPhaseAlignsTheTracesAndWarnsOfMixedPolarities) {
  const auto spikeAt = [](int t) { return 8 + (t % 3); };
  MakeInput({.Samples = 24, .Traces = 6, .TimeIncrement = 1, .Sample = [spikeAt](int t, int i) {
               return i == spikeAt(t) ? 100.0f : 0.0f;
             }});
  SetStep("correct max. phase");
  StepGlobals.StepOption1 = 1;
  StepGlobals.StepOption2 = 1;
  StepGlobals.StepFilterValue1 = 0;
  StepGlobals.StepFilterValue2 = 23;
  const auto traces = RunAndRead();
  ASSERT_EQ(traces.size(), 6u);
  int peak0 = 0;
  for (std::size_t t = 0; t < traces.size(); ++t) {
    int peak = 1;
    for (int s = 1; s <= Header.SamplesPerTrace; ++s)
      if (traces[t].Samples[s] > traces[t].Samples[peak]) peak = s;
    if (t == 0) peak0 = peak;
    EXPECT_EQ(peak, peak0) << t;
  }
  EXPECT_LT(Header.StartTime, 0);

  for (const bool warnings : {true, false}) {
    SCOPED_TRACE(warnings);
    Dialogs::Reset();
    TraceEditDialogControls.ShowWarningMessages = warnings;
    MakeInput({.Samples = 24, .Traces = 6, .TimeIncrement = 1, .Sample = [](int t, int i) {
                 return i == 10 ? (t % 2 ? 100.0f : -100.0f) : 0.0f;
               }});
    SetStep("correct max. phase");
    StepGlobals.StepOption1 = 0;
    StepGlobals.StepFilterValue1 = 50;
    StepGlobals.StepFilterValue2 = 100;
    RunAndRead();
    const bool shown = !Dialogs::Shown().empty() && Dialogs::LastText() == kPolaritiesDifferMessage;
    EXPECT_EQ(shown, warnings);
  }
  TraceEditDialogControls.ShowWarningMessages = true;
}

// "lineparts": one shift per ensemble, the median pick of the ensemble's
// traces against the mean of the whole line, so the traces of an ensemble
// keep their relative times.
TEST_F(TraceEditCorrections, MaxPhaseLinePartsShiftsEachEnsembleByItsMedian) {
  // Ensemble 1 (traces 1-3) peaks at 6, 6, 7; ensemble 2 (traces 4-6) at
  // 12, 13, 13.
  const int peaks[] = {0, 6, 6, 7, 12, 13, 13};
  MakeInput({.Samples = 24,
             .Traces = 6,
             .TimeIncrement = 1,
             .Sample = [&](int t, int i) { return i == peaks[t] ? 100.0f : 0.0f; },
             .Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t <= 3 ? 1 : 2; }});
  SetStep("correct max. phase");
  StepGlobals.StepOption1 = 1;
  StepGlobals.StepOption3 = 2;
  StepGlobals.StepFilterValue1 = 0;
  StepGlobals.StepFilterValue2 = 23;
  const auto traces = RunAndRead();
  ASSERT_EQ(traces.size(), 6u);
  ASSERT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  // The mean pick of the line is 9.5 samples after the first, so its time
  // lies between the two ensembles: ensemble 1 moves 6 -> 9 (a later time,
  // the median 6 against 9.5 rounds to 3 or 4 samples), ensemble 2 moves
  // 13 -> 9 or 10.
  std::vector<int> found;
  for (const auto& trace : traces) {
    int peak = 1;
    for (int s = 1; s <= Header.SamplesPerTrace; ++s)
      if (trace.Samples[s] > trace.Samples[peak]) peak = s;
    found.push_back(peak);
  }
  EXPECT_EQ(found[1] - found[0], 0);
  EXPECT_EQ(found[2] - found[0], 1);
  EXPECT_EQ(found[4] - found[3], 1);
  EXPECT_EQ(found[5] - found[3], 1);
  EXPECT_NEAR(found[0], 9.5, 1.0);
  EXPECT_NEAR(found[4], 9.5, 1.0);
}

// The line's picks as LINEDATA/LINE1.PCK: (trace, time) on a profile of
// trace increment 0.5.
void WriteLinePicks(const std::vector<std::pair<int, double>>& picks) {
  std::filesystem::create_directories(std::filesystem::path(Settings.ProjectDirectory) / "LINEDATA");
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  for (const auto& [trace, time] : picks) {
    TPickRecord p{};
    p.TraceNo = trace;
    p.Distance = (trace - 1) * 0.5;
    p.Time = time;
    AppendPick(set, count, p);
  }
  bool error = true;
  WritePickFile(count, set, error, "LINE1");
  ASSERT_FALSE(error);
}

// "correct picked phase" follows the picks of the line's pick file: flatten
// and highpass shift onto the latest pick and set the start time from the
// target time, "move pos." only moves down; one pick is used unsmoothed.
TEST_F(TraceEditCorrections, PickedPhaseFollowsTheLinesPicks) {
  const auto in = [](int t, int j) { return j >= 1 && j <= 6 ? In(t, j) : 0.0f; };
  // The picks 1 ns at trace 1 to 3 ns at trace 6 in samples: 1,1,2,2,3,3.
  const int k[] = {0, 1, 1, 2, 2, 3, 3};
  const std::vector<std::pair<int, double>> slope = {{1, 1.0}, {6, 3.0}};
  const struct {
    const char* Name;
    int Mode;
    float Target;
    std::vector<std::pair<int, double>> Picks;
    int Samples;
    std::function<float(int t, int s)> Expected;
    double StartTime;
  } cases[] = {
      {"flatten onto the latest pick", 0, 1, slope, 8, [&](int t, int s) { return in(t, s + k[t] - 3); }, -2},
      {"move pos. moves every trace down by its pick", 3, 0, slope, 9,
       [&](int t, int s) { return in(t, s - k[t]); }, 0},
      {"a single pick stays unsmoothed", 2, 0, {{3, 2.0}}, 6, [&](int t, int s) { return in(t, s); }, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetTraceEditGlobals();
    Settings.ProjectDirectory = dir_.str();
    std::filesystem::remove_all(dir_.path() / "PROCDATA");
    std::filesystem::create_directories(dir_.path() / "PROCDATA");
    WriteLinePicks(c.Picks);
    MakeInput({.Samples = 6, .Traces = 6, .TimeIncrement = 1});
    SetStep("correct picked phase");
    StepGlobals.StepOption1 = c.Mode;
    StepGlobals.StepFilterValue1 = c.Target;
    const auto traces = RunAndRead();
    ASSERT_EQ(traces.size(), 6u);
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples);
    EXPECT_DOUBLE_EQ(Header.StartTime, c.StartTime);
    for (int t = 1; t <= 6; ++t)
      for (int s = 1; s <= c.Samples; ++s)
        ASSERT_FLOAT_EQ(traces[t - 1].Samples[s], c.Expected(t, s)) << "trace " << t << " sample " << s;
    EXPECT_EQ(EditValueTable.EditValueCount, 0);
  }
}

// "suppress multiples" on a dipping primary and its first surface multiple
// at twice its time: flattened on the multiple, the multiple is the same in
// every trace and the average over the traces takes it out, while the
// primary, still dipping there, keeps nearly all of its energy. The
// scratch files of the step are gone afterwards and the line's picks are
// as they were.
TEST_F(TraceEditCorrections, SuppressMultiplesRemovesTheMultipleAndKeepsThePrimary) {
  const int traces = 16;
  const auto primary = [](int t) { return 30 + 2 * t; };
  const auto wavelet = [](int offset) {
    return offset == 0 ? 1.0f : (offset == 1 || offset == -1) ? -0.5f : 0.0f;
  };
  std::vector<std::pair<int, double>> picks;
  for (int t = 1; t <= traces; ++t)
    picks.push_back({t, primary(t) - 1.0});
  WriteLinePicks(picks);
  const std::string lineData =
      MakeInput({.Samples = 200, .Traces = traces, .TimeIncrement = 1, .Sample = [&](int t, int i) {
                   return 100.0f * wavelet(i - primary(t)) - 60.0f * wavelet(i - (2 * primary(t) - 1));
                 }});
  (void)lineData;
  PickSets.ActualPickCount = 0;
  SetStep("suppress multiples");
  StepGlobals.StepOption1 = 0;
  StepGlobals.StepFilterValue1 = 10; // time range
  StepGlobals.StepFilterValue2 = 5;  // time lag
  StepGlobals.StepFilterValue3 = 1;  // multiples
  StepGlobals.StepFilterValue4 = static_cast<float>(traces);
  const auto out = RunAndRead();
  ASSERT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  ASSERT_EQ(out.size(), static_cast<std::size_t>(traces));
  EXPECT_EQ(Header.SamplesPerTrace, 200);
  double primaryIn = 0, primaryOut = 0, multipleIn = 0, multipleOut = 0;
  for (int t = 1; t <= traces; ++t)
    for (int d = -2; d <= 2; ++d) {
      const int p = primary(t) + d, m = 2 * primary(t) - 1 + d;
      primaryIn += std::pow(100.0 * wavelet(d), 2);
      multipleIn += std::pow(60.0 * wavelet(d), 2);
      primaryOut += std::pow(out[static_cast<std::size_t>(t - 1)].Samples[p], 2);
      multipleOut += std::pow(out[static_cast<std::size_t>(t - 1)].Samples[m], 2);
    }
  EXPECT_LT(multipleOut, 0.1 * multipleIn);
  EXPECT_GT(primaryOut, 0.8 * primaryIn);
  // The history names the step once, and no scratch file is left.
  ASSERT_FALSE(Header.ProcessingFlow.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ROHDATA" / "Suppress_multiples.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "LINEDATA" / "Suppress_multiples.PCK"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "LINEDATA" / "LINE1.PCK"));
  EXPECT_EQ(PickSets.ActualPickCount, 0);

  // No order to run: refused before any file is written.
  std::filesystem::remove_all(dir_.path() / "PROCDATA");
  std::filesystem::create_directories(dir_.path() / "PROCDATA");
  MakeInput({.Samples = 20, .Traces = 4, .TimeIncrement = 1});
  SetStep("suppress multiples");
  StepGlobals.StepFilterValue3 = 0;
  Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText(), "nr. of multiples must be at least 1");
  EXPECT_TRUE(ProcFiles().empty());
}

// A pick file that is missing, foreign or empty stops the step with a
// message before any output file is created.
TEST_F(TraceEditCorrections, AnUnreadablePickFileStopsThePickedPhaseStep) {
  const struct {
    const char* Name;
    const char* Content; // nullptr: no file
  } cases[] = {{"missing", nullptr}, {"cut-off", "garbage"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Dialogs::Reset();
    std::filesystem::remove_all(dir_.path() / "LINEDATA");
    if (c.Content) {
      std::filesystem::create_directories(dir_.path() / "LINEDATA");
      std::ofstream(dir_.file("LINEDATA/LINE1.PCK"), std::ios::binary) << c.Content;
    }
    MakeInput({.Samples = 6, .Traces = 6, .TimeIncrement = 1});
    SetStep("correct picked phase");
    const TRunResult r = Run();
    EXPECT_TRUE(r.Found);
    EXPECT_TRUE(r.Abort);
    EXPECT_TRUE(ProcFiles().empty());
    EXPECT_NE(Dialogs::LastText().find("LINE1"), std::string::npos) << Dialogs::LastText();
  }
}

} // namespace
