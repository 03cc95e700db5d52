#include "TraceEditFixture.h"

#include "datafile/UnitFactors.h"
#include "processing/MutingSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace traceedittest;

namespace {

// 20 samples of 1 time unit from 0, so sample s lies at time s; every
// sample is 1 so that the output shows the factor applied to it.
TProfileLayout FlatLayout(int traces = 10) {
  TProfileLayout layout;
  layout.Samples = 20;
  layout.Traces = traces;
  layout.TimeIncrement = 1.0f;
  layout.Sample = [](int, int) { return 1.0f; };
  return layout;
}

double Taper(int k, int w) {
  const double c = std::cos(std::numbers::pi / 2 * k / w);
  return c * c;
}

// The factors of samples 1..20 of one output trace.
std::vector<double> Factors(const TTraceCopy& trace) {
  return std::vector<double>(trace.Samples.begin() + 1, trace.Samples.begin() + 21);
}

// Factors 1 except at the given samples.
std::vector<double> Expected(const std::vector<std::pair<int, double>>& changed) {
  std::vector<double> f(20, 1.0);
  for (const auto& [s, v] : changed)
    f[static_cast<std::size_t>(s - 1)] = v;
  return f;
}

void ExpectFactors(const TTraceCopy& trace, const std::vector<double>& expected, const std::string& what) {
  const std::vector<double> got = Factors(trace);
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t s = 0; s < got.size(); ++s)
    EXPECT_NEAR(got[s], expected[s], 1e-6) << what << " sample " << s + 1;
}

class Muting : public TraceEditProject {
protected:
  std::vector<TTraceCopy> RunMuting(int option1, float taper, float window,
                                    const std::vector<std::pair<int, float>>& curve) {
    MakeInput(FlatLayout());
    SetStep("muting");
    StepGlobals.StepOption1 = option1;
    StepGlobals.StepFilterValue1 = taper;
    StepGlobals.StepFilterValue2 = window;
    SetEditValues(curve);
    return RunAndRead();
  }
};

TEST(MuteTaper, IsOneAtTheEdgeAndZeroAtTheTaperLength) {
  EXPECT_DOUBLE_EQ(MuteTaperFactor(0, 4), 1.0);
  EXPECT_NEAR(MuteTaperFactor(2, 4), 0.5, 1e-12);
  EXPECT_NEAR(MuteTaperFactor(4, 4), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(MuteTaperFactor(1, 0), 0.0) << "no taper: the zone ends abruptly";
}

TEST_F(Muting, BelowTheCurveTapersFromTheCurveAndKeepsWhatLiesBeyondTheWindow) {
  // Curve from time 5 at trace 1 to 14 at trace 10: trace t at sample t + 4.
  const auto out = RunMuting(1, 4, 7, {{1, 5}, {10, 14}});
  ASSERT_EQ(out.size(), 10u);
  // n = 5, w = 4, W = 7: samples 6..9 tapered, 10 and 11 zero, from 12 kept.
  ExpectFactors(out[0],
                Expected({{6, Taper(1, 4)}, {7, Taper(2, 4)}, {8, Taper(3, 4)}, {9, 0}, {10, 0}, {11, 0}}),
                "trace 1");
  // Trace 10: n = 14; samples 15..18 tapered, 19 and 20 zero.
  ExpectFactors(
      out[9], Expected({{15, Taper(1, 4)}, {16, Taper(2, 4)}, {17, Taper(3, 4)}, {18, 0}, {19, 0}, {20, 0}}),
      "trace 10");
  EXPECT_EQ(Val(out[4].Header.TraceNumber), 5);
  EXPECT_EQ(Header.TraceCount, 10);
}

TEST_F(Muting, AboveTheCurveMutesTheWindowBeforeIt) {
  const auto out = RunMuting(0, 2, 6, {{1, 10}, {10, 10}});
  // n = 10, w = 2, W = 6: samples 5..7 zero, 8 and 9 tapered, 10 kept.
  ExpectFactors(out[3], Expected({{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, Taper(1, 2)}}), "trace 4");
}

TEST_F(Muting, WindowAndTaperOfZeroKeepOrCutAbruptly) {
  auto out = RunMuting(1, 3, 0, {{1, 5}});
  for (const TTraceCopy& t : out)
    ExpectFactors(t, Expected({}), "no window keeps the trace");
  out = RunMuting(1, 0, 4, {{1, 5}});
  ExpectFactors(out[0], Expected({{6, 0}, {7, 0}, {8, 0}}), "no taper");
}

TEST_F(Muting, EqualTraceNumbersAreSeparatedAndTheCurveHoldsBeyondItsEnds) {
  // The two entries at trace 3 become traces 3 and 4.
  const auto out = RunMuting(1, 0, 3, {{3, 4}, {3, 10}, {8, 10}});
  ExpectFactors(out[0], Expected({{5, 0}, {6, 0}}), "before the first entry");
  ExpectFactors(out[3], Expected({{11, 0}, {12, 0}}), "the second entry at trace 4");
  ExpectFactors(out[9], Expected({{11, 0}, {12, 0}}), "after the last entry");
}

TEST_F(Muting, WithoutACurveTheTracesStayAsTheyAre) {
  EditValueTable.EditValueTimes[0] = 3; // a stale slot of an empty table
  MakeInput(FlatLayout());
  SetStep("muting");
  StepGlobals.StepOption1 = 1;
  StepGlobals.StepFilterValue2 = 5;
  EditValueTable.EditValueCount = 0;
  const auto out = RunAndRead();
  for (const TTraceCopy& t : out)
    ExpectFactors(t, Expected({}), "empty table");
}

TEST_F(Muting, RefusesAProfileWithoutTimeIncrement) {
  for (const char* name : {"muting", "surgical muting"}) {
    MakeInput({.TimeIncrement = 0});
    SetStep(name);
    SetEditValues({{1, 1}});
    const TRunResult r = Run();
    EXPECT_TRUE(r.Found) << name;
    EXPECT_TRUE(r.Abort) << name;
    EXPECT_EQ(platform::Dialogs::LastText(), "timeincrement <= 0") << name;
    EXPECT_TRUE(ProcFiles().empty()) << name;
  }
}

// --------------------------------------------------------- surgical muting

class SurgicalMuting : public TraceEditProject {
protected:
  // Trace t has offset 10 x t (shot at 0, receiver at x = 10 t), so with a
  // velocity of 10 per time unit its trajectory lies at sample t.
  std::vector<TTraceCopy> RunMode(int mode, float taper, float window, float va, float vb,
                                  double startTime = 0) {
    TProfileLayout layout = FlatLayout(12);
    layout.StartTime = startTime;
    layout.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ShotX = 0;
      h.ShotY = 0;
      h.ReceiverX = 10.0 * t;
      h.ReceiverY = 0;
    };
    MakeInput(layout);
    SetStep("surgical muting");
    StepGlobals.StepOption1 = mode;
    StepGlobals.StepFilterValue1 = taper;
    StepGlobals.StepFilterValue2 = window;
    // Velocities are given in the display unit.
    float factor = 1, timeUnits = 1;
    std::string unit;
    GetVelocityUnitFactor(factor, timeUnits, unit, true);
    StepGlobals.StepFilterValue3 = va / factor;
    StepGlobals.StepFilterValue4 = vb / factor;
    return RunAndRead();
  }
};

TEST_F(SurgicalMuting, TopAndBottomFollowTheFirstTrajectory) {
  // Trace 10: na = 10 (d = 100, v = 10).
  auto out = RunMode(2, 2, 4, 10, 0);
  ExpectFactors(out[9], Expected({{11, Taper(1, 2)}, {12, 0}, {13, 0}}), "bottom");
  out = RunMode(1, 2, 4, 10, 0);
  ExpectFactors(out[9], Expected({{7, 0}, {8, 0}, {9, Taper(1, 2)}}), "top");
}

TEST_F(SurgicalMuting, InsideMutesBetweenTheCurvesWithTheFasterFirst) {
  // Velocities 20 and 10 are exchanged: na from 10 (sample 10 at trace 10,
  // plus W = 2 gives 12), nb from 20 (sample 5).
  const auto out = RunMode(0, 2, 2, 20, 10);
  ExpectFactors(out[9], Expected({{6, Taper(1, 2)}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, Taper(1, 2)}}),
                "tapered next to both curves");
  const auto hard = RunMode(0, 0, 2, 10, 20);
  ExpectFactors(hard[9], Expected({{6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}}), "no taper");
}

TEST_F(SurgicalMuting, OutsideKeepsOnlyTheSpanBetweenTheCurves) {
  // na = 10 (v 10), nb = 5 (v 20) at trace 10; w = 2.
  const auto out = RunMode(4, 2, 0, 10, 20);
  std::vector<std::pair<int, double>> changed = {{1, 0}, {2, 0}, {3, 0}, {4, Taper(1, 2)}, {11, Taper(1, 2)}};
  for (int s = 12; s <= 20; ++s)
    changed.push_back({s, 0});
  ExpectFactors(out[9], Expected(changed), "outside");
}

TEST_F(SurgicalMuting, AroundMutesZonesAroundBothCurvesAndJoinsCloseOnes) {
  // Trace 12: va = 12 -> sample 10 (+W = 13), vb = 24 -> sample 5; W = 3, w = 2.
  const auto apart = RunMode(3, 2, 3, 12, 24);
  // Zone around 5: 3..7 (3 and 7 tapered); around 13: 11..15 (11, 15 tapered).
  ExpectFactors(apart[11],
                Expected({{3, Taper(1, 2)},
                          {4, 0},
                          {5, 0},
                          {6, 0},
                          {7, Taper(1, 2)},
                          {11, Taper(1, 2)},
                          {12, 0},
                          {13, 0},
                          {14, 0},
                          {15, Taper(1, 2)}}),
                "two zones");
  // W = 4, w = 2, trace 12: va = 24 -> sample 5 (+4 = 9), vb = 24 -> 5:
  // zones 2..8 and 6..12 join; tapers only at samples 2 and 12.
  const auto joined = RunMode(3, 2, 4, 24, 24);
  std::vector<std::pair<int, double>> changed = {{2, Taper(1, 2)}, {12, Taper(1, 2)}};
  for (int s = 3; s <= 11; ++s)
    changed.push_back({s, 0});
  ExpectFactors(joined[11], Expected(changed), "joined zones");
}

TEST_F(SurgicalMuting, AVelocityOfZeroPutsTheCurveAtTimeZero) {
  // Start time -5: time 0 is sample 5. A velocity of 0 gives time 0 for
  // every trace.
  const auto out = RunMode(2, 0, 3, 0, 0, -5.0);
  for (std::size_t t : {0u, 11u})
    ExpectFactors(out[t], Expected({{6, 0}, {7, 0}}), "velocity 0");
}

TEST_F(SurgicalMuting, TheTraceRangeRestrictionLeavesOtherTracesUnchanged) {
  TProfileLayout layout = FlatLayout(6);
  MakeInput(layout);
  SetStep("surgical muting");
  StepGlobals.StepOption1 = 2;
  StepGlobals.StepFilterValue2 = 4;
  StepGlobals.StepOption8 = 1;
  StepGlobals.StepOption3 = 2;
  StepGlobals.StepOption4 = 3;
  StepGlobals.StepFilterValue3 = 10;
  // Offset 0 at every trace: the curve at time 0 (sample 0), samples 1..3 muted.
  const auto out = RunAndRead();
  ASSERT_EQ(out.size(), 6u);
  for (std::size_t t = 0; t < out.size(); ++t) {
    const bool muted = t == 1 || t == 2;
    ExpectFactors(out[t], muted ? Expected({{1, 0}, {2, 0}, {3, 0}}) : Expected({}),
                  "trace " + std::to_string(t + 1));
  }
}

} // namespace
