// Pick correction onto the phases of analytic sines, the secondary-pick
// shift and the interpolation between picks, on small synthetic profiles.
#include "interpretation/PhaseCorrection.h"
#include "interpretation/PickInterpolation.h"

#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPeriod = 20; // samples
constexpr double kPhase = 0.3; // radians, so that no sample is exactly 0

// Trace t: a sine of amplitude t delayed by (t - 1) x delay samples.
double Sine(int t, double i, double delay = 0) {
  return t * std::sin(2 * std::numbers::pi * (i - 1 - (t - 1) * delay) / kPeriod + kPhase);
}

// The time (dt 1, start 0) of the k-th zero crossing of trace 1's sine.
double ZeroCrossing(int k) { return (k * std::numbers::pi - kPhase) * kPeriod / (2 * std::numbers::pi); }

class PhaseCorrectionTest : public ::testing::Test {
protected:
  void SetUp() override { testsupport::ResetProfileGlobals(); }

  std::string Profile(double delay = 0, int traces = 5,
                      std::function<void(int, TTraceHeaderRecord&)> trace = nullptr, int lastSample = 64) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Samples = 64;
    p.Traces = traces;
    p.TraceIncrement = 1;
    p.Sample = [delay, lastSample](int t, int i) {
      return i <= lastSample ? static_cast<float>(Sine(t, i, delay)) : 0.0f;
    };
    p.Trace = std::move(trace);
    const std::string name = testsupport::WriteSyntheticProfile(p);
    ProfileRange.ProfileStart = 0;
    ProfileRange.ProfileEnd = traces - 1;
    return name;
  }

  void Add(int trace, double time, int code = 0) {
    TPickRecord p{};
    p.TraceNo = trace;
    p.Distance = trace - 1;
    p.Time = time;
    p.Code = code;
    AppendPick(picks, count, p);
  }

  bool Correct(const std::string& file, int type, int halfWidth = 5) {
    TPhaseCorrectionRequest q;
    q.DataFileName = file;
    q.First = 1;
    q.Last = count;
    q.Type = type;
    q.HalfWidth = halfWidth;
    return CorrectPicksToPhase(q, count, picks);
  }

  const TPickRecord& Pick(int i) const { return PickAt(picks, i); }

  testsupport::TempDir dir;
  TotalLineGraphRecord picks;
  std::int32_t count = 0;
};

TEST_F(PhaseCorrectionTest, PicksMoveOntoTheExtremumOrZeroCrossingOfTheirLobe) {
  const std::string file = Profile();
  struct TCase {
    int Type;
    double PickTime;
    double Time;
    float Amplitude;
  } cases[] = {
      // Peak of the first positive lobe at i - 1 = 5 - 0.955, trough at 15 - 0.955.
      {kCorrectToMax, 2, 4, static_cast<float>(Sine(1, 5))},
      {kCorrectToMax, 12, 14, static_cast<float>(Sine(1, 15))},
      // The next sample changes sign: the crossing after the pick.
      {kCorrectToZero, 9, ZeroCrossing(1), static_cast<float>(Sine(1, 11))},
      // Inside the lobe: the crossing at its start.
      {kCorrectToZero, 24, ZeroCrossing(2), static_cast<float>(Sine(1, 20))},
      {kCorrectRefreshAmplitudes, 7, 7, static_cast<float>(Sine(1, 8))},
  };
  for (const TCase& c : cases) {
    ClearPickSet(picks, count);
    Add(1, c.PickTime);
    ASSERT_TRUE(Correct(file, c.Type)) << c.Type;
    EXPECT_NEAR(Pick(1).Time, c.Time, 0.02) << c.Type << " at " << c.PickTime;
    EXPECT_NEAR(Pick(1).Amplitude, c.Amplitude, 1e-5) << c.Type << " at " << c.PickTime;
  }
}

TEST_F(PhaseCorrectionTest, TheLobeWalkTakesTheSampleJustBeyondTheHalfWidth) {
  Header.SamplesPerTrace = 12;
  Header.TimeIncrement = 1;
  Header.StartTime = 0;
  //                  1    2    3    4    5  6    7    8    9  10    11   12
  const float x[] = {0, 0.1f, 0.2f, 0.3f, 0.4f, 1, 1.1f, 1.2f, 1.3f, 9, -1.0f, -1, -1};
  struct TCase {
    int Window;
    bool Keep;
    int Start;
    int Sample;
  } cases[] = {
      {2, true, 5, 8},   // three after the start still taken
      {3, true, 5, 9},   // four after it with a wider window
      {8, true, 5, 9},   // the other polarity ends the walk
      {2, false, 11, 9}, // a negative start moves to the nearest positive sample first
  };
  for (const TCase& c : cases) {
    float amplitude = 0;
    double time = 0;
    std::int32_t sample = c.Start;
    FindPhaseExtremum(c.Keep, amplitude, time, 1, sample, c.Window, x);
    EXPECT_EQ(sample, c.Sample) << c.Window << " " << c.Start;
    EXPECT_EQ(time, c.Sample - 1);
    EXPECT_EQ(amplitude, x[c.Sample]);
  }
  // A zero sample counts as positive.
  const float zeros[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  float amplitude = 1;
  double time = 0;
  std::int32_t sample = 4;
  FindPhaseExtremum(true, amplitude, time, 1, sample, 2, zeros);
  EXPECT_EQ(sample, 4);
}

TEST_F(PhaseCorrectionTest, NeighbourSearchTakesTheEarliestOrTheStrongestPhase) {
  // Each trace one sample later and stronger than the one before.
  const std::string file = Profile(1.0, 5, [](int t, TTraceHeaderRecord& h) { h.ReceiverX = 100 + t; });
  Settings.PickCorrectTraces = 2;
  for (const auto& [type, trace] : {std::pair{kCorrectMaxMinTime, 1}, std::pair{kCorrectMaxDistRange, 5}}) {
    ClearPickSet(picks, count);
    Add(3, 6);
    ASSERT_TRUE(Correct(file, type));
    EXPECT_EQ(Pick(1).TraceNo, trace) << type;
    EXPECT_EQ(Pick(1).Distance, trace - 1) << type;
    EXPECT_EQ(Pick(1).RecX, 100 + trace) << type;
    EXPECT_NEAR(Pick(1).Time, 4 + (trace - 1), 1e-9) << type;
  }
}

// Found by the soak: a neighbour count of two thousand million walked that
// many traces (and overflowed its counter); the line's own traces are as
// far as the search goes, with the same result as a count of the traces.
TEST_F(PhaseCorrectionTest, NeighbourCountBeyondTheLineSearchesTheWholeLine) {
  const std::string file = Profile(1.0, 5, [](int t, TTraceHeaderRecord& h) { h.ReceiverX = 100 + t; });
  for (const int neighbours : {5, 2147483647}) {
    SCOPED_TRACE(neighbours);
    Settings.PickCorrectTraces = neighbours;
    ClearPickSet(picks, count);
    Add(3, 6);
    ASSERT_TRUE(Correct(file, kCorrectMaxDistRange));
    EXPECT_EQ(Pick(1).TraceNo, 5);
  }
}

TEST_F(PhaseCorrectionTest, PicksOffTheProfileOrOfOtherCodesStayAsTheyAre) {
  const std::string file = Profile();
  Add(0, 2);
  Add(6, 2);
  Add(-3, 2);
  Add(2, 2, 7);
  for (int type : {kCorrectToMax, kCorrectToZero, kCorrectMaxMinTime, kCorrectRefreshAmplitudes,
                   kCorrectRefreshPositions}) {
    TPhaseCorrectionRequest q;
    q.DataFileName = file;
    q.Last = count;
    q.Type = type;
    q.CodeOnly = true;
    q.Code = 1;
    for (TPickRecord& p : picks.LineGraphValues)
      p.Amplitude = 42;
    ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
    for (int i = 1; i <= count; ++i) {
      EXPECT_EQ(Pick(i).Time, 2) << type << " pick " << i;
      EXPECT_EQ(Pick(i).Amplitude, 42) << type << " pick " << i;
    }
  }
  // A file that is not there does nothing.
  EXPECT_FALSE(Correct(dir.file("GONE.DAT"), kCorrectToMax));
}

TEST_F(PhaseCorrectionTest, MarkersVelocitiesElevationsAndPositions) {
  const std::string file = Profile(0, 5, [](int t, TTraceHeaderRecord& h) {
    h.Marker = t % 2 == 0 ? 1 : 0;
    h.ReceiverZ = 10 + t;
    h.ShotZ = 20;
    h.ShotX = 7 * t;
  });
  TPhaseCorrectionRequest q;
  q.DataFileName = file;
  q.Type = kCorrectMarkerPicks;
  q.Code = 4;
  q.Velocity = 0.3f;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  ASSERT_EQ(count, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(Pick(i).TraceNo, 2 * i);
    EXPECT_EQ(Pick(i).Time, 10);
    EXPECT_FLOAT_EQ(Pick(i).Amplitude, static_cast<float>(Sine(2 * i, 11)));
    EXPECT_EQ(Pick(i).Code, 4);
    EXPECT_FLOAT_EQ(Pick(i).Velocity, 0.3f);
    EXPECT_EQ(Pick(i).ShotX, 14 * i);
  }

  q.Type = kCorrectSetVelocities;
  q.Velocity = 0.12f;
  q.Last = count;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  EXPECT_FLOAT_EQ(Pick(2).Velocity, 0.12f);

  PlotSettings.UseTraceHeaderElevations = true;
  PlotSettings.ElevationReferenceEdit = "30";
  Settings.PlotVelocity = 0.1f;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  q.Type = kCorrectHeaderElevations;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  // Trace 4: (30 - 14) + (30 - 20) over the velocity.
  EXPECT_NEAR(Pick(2).Time, 10 + 26 / (static_cast<double>(0.1f) * factor), 1e-6 * Pick(2).Time);

  PickAt(picks, 1).Distance = 99;
  PickAt(picks, 1).ShotX = 0;
  q.Type = kCorrectRefreshPositions;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  EXPECT_EQ(Pick(1).Distance, 1);
  EXPECT_EQ(Pick(1).ShotX, 14);
}

TEST_F(PhaseCorrectionTest, CoordinatesAssignTracesAndDropStrangers) {
  const std::string file = Profile(0, 5, [](int t, TTraceHeaderRecord& h) {
    h.ReceiverX = 10.0 * t;
    h.ShotX = 10.0 * t;
  });
  Settings.PickCorrXYCoordBin = 50; // half a trace increment
  for (double x : {30.2, 70.0, 50.0}) {
    TPickRecord p{};
    p.ShotX = p.RecX = x;
    p.TraceNo = 1;
    AppendPick(picks, count, p);
  }
  ASSERT_TRUE(Correct(file, kCorrectAssignByCoordinates));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Pick(1).TraceNo, 3);
  EXPECT_EQ(Pick(1).Distance, 2);
  EXPECT_EQ(Pick(2).TraceNo, 5);

  // Exact binning: the nearest receiver within half a bin tags the pick.
  ClearPickSet(picks, count);
  for (double x : {20.4, 44.0}) {
    TPickRecord p{};
    p.RecX = x;
    p.TraceNo = 9;
    AppendPick(picks, count, p);
  }
  TPhaseCorrectionRequest q;
  q.DataFileName = file;
  q.Last = count;
  q.Type = kCorrectExact3DBinning;
  q.BinExact = 1;
  q.Window = 3;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(Pick(1).ShotNo, 3);
  EXPECT_EQ(Pick(1).Distance, 1);
  EXPECT_EQ(Pick(1).TraceNo, 9);
}

// Exact binning inside the projection: the working set keeps only the
// bound picks, while the second working copy keeps every pick of the range
// at its index and takes the bound ones' new distance and line tag.
TEST_F(PhaseCorrectionTest, ExactBinningWritesTheBoundPicksIntoTheSecondCopy) {
  const std::string file = Profile(0.5, 5, [](int t, TTraceHeaderRecord& h) {
    h.ReceiverX = 10.0 * t;
    h.ReceiverY = 100;
  });
  struct TCase {
    double RecX;
    bool Bound;
    double Distance; // the nearest trace's nominal distance
  } cases[] = {{30.3, true, 2}, {35.0, false, 0}, {48.0, true, 4}, {-7.0, false, 0}};
  TotalLineGraphRecord second;
  std::int32_t secondCount = 0;
  for (const TCase& c : cases) {
    TPickRecord p{};
    p.RecX = c.RecX;
    p.RecY = 100.2;
    p.TraceNo = 2;
    p.Time = 7;
    p.Distance = -1;
    p.ShotNo = 9;
    AppendPick(picks, count, p);
    AppendPick(second, secondCount, p);
  }
  TPhaseCorrectionRequest q;
  q.DataFileName = file;
  q.Last = count;
  q.Type = kCorrectExact3DBinning;
  q.BinExact = 10; // within five trace increments (5 m)
  q.Window = 2;
  q.SecondCopy = &second;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  ASSERT_EQ(count, 2);
  ASSERT_EQ(secondCount, 4);
  int bound = 0;
  for (int i = 1; i <= 4; ++i) {
    const TCase& c = cases[i - 1];
    const TPickRecord& copy = PickAt(second, i);
    EXPECT_EQ(copy.RecX, c.RecX) << i;
    EXPECT_EQ(copy.Time, 7) << i;
    EXPECT_EQ(copy.ShotNo, c.Bound ? 2 : 9) << i;
    EXPECT_EQ(copy.Distance, c.Bound ? c.Distance : -1) << i;
    if (!c.Bound) continue;
    ++bound;
    EXPECT_EQ(Pick(bound).RecX, c.RecX);
    EXPECT_EQ(Pick(bound).Distance, c.Distance);
    EXPECT_EQ(Pick(bound).ShotNo, 2);
    // The trace number and the time stay: binning places, it does not pick.
    EXPECT_EQ(Pick(bound).TraceNo, 2);
    EXPECT_EQ(Pick(bound).Time, 7);
  }

  // Without a second copy the working set is binned the same way.
  ClearPickSet(picks, count);
  for (const TCase& c : cases) {
    TPickRecord p{};
    p.RecX = c.RecX;
    p.RecY = 100.2;
    AppendPick(picks, count, p);
  }
  q.SecondCopy = nullptr;
  q.Last = count;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Pick(1).Distance, 2);
  EXPECT_EQ(Pick(2).Distance, 4);
}

TEST_F(PhaseCorrectionTest, MedianAndPeriodControlMendOutliers) {
  // Two periods only: nothing follows the second.
  const std::string file = Profile(0, 9, nullptr, 40);
  for (int t = 1; t <= 7; ++t)
    Add(t, t == 4 ? 30 : 10);
  TPhaseCorrectionRequest q;
  q.DataFileName = file;
  q.Last = count;
  q.Type = kCorrectMedianControl;
  q.MaxTimeDiff = 5;
  q.AverageRange = 4;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  for (int i = 1; i <= count; ++i)
    EXPECT_EQ(Pick(i).Time, 10) << i;

  // One period late on a positive peak: it moves back a period.
  ClearPickSet(picks, count);
  Add(1, 24);
  PickAt(picks, 1).Amplitude = static_cast<float>(Sine(1, 25));
  q.Type = kCorrectPeriodControl;
  q.Last = 1;
  q.Period = 20;
  ASSERT_TRUE(CorrectPicksToPhase(q, count, picks));
  EXPECT_EQ(Pick(1).Time, 4);
}

TEST_F(PhaseCorrectionTest, SecondaryPicksShiftByTheirValueAtThePick) {
  TotalLineGraphRecord secondary;
  std::int32_t secondaryCount = 0;
  for (const auto& [d, t] : {std::pair{0.0, 2.0}, std::pair{0.9, 3.0}, std::pair{2.0, 6.0}}) {
    TPickRecord p{};
    p.Distance = d;
    p.Time = t;
    AppendPick(secondary, secondaryCount, p);
  }
  for (double d : {1.0, 0.0, 5.0, -1.0}) {
    TPickRecord p{};
    p.Distance = d;
    p.Time = 100;
    AppendPick(picks, count, p);
  }
  CorrectPicksBySecondaryPicks(1, count, count, picks, secondaryCount, secondary);
  EXPECT_NEAR(Pick(1).Time, 100 + 3 + 0.1 * 3 / 1.1, 1e-5); // between 0.9 and 2.0
  EXPECT_NEAR(Pick(2).Time, 102, 1e-5);
  EXPECT_NEAR(Pick(3).Time, 106, 1e-5); // beyond the last: its value
  EXPECT_NEAR(Pick(4).Time, 102, 1e-5);
}

TEST_F(PhaseCorrectionTest, InterpolationFillsTheTracesBetweenPicks) {
  const std::string file = Profile(0, 12);
  struct TCase {
    std::vector<int> Traces;
    int Step;
    std::vector<int> Added;
  } cases[] = {
      {{10, 12}, 1, {11}},
      {{10, 11}, 1, {}},
      {{2, 9}, 3, {3, 6}},
      {{5}, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const TCase& c : cases) {
    ClearPickSet(picks, count);
    for (int t : c.Traces)
      Add(t, 4 + t);
    TPickInterpolationRequest q;
    q.DataFileName = file;
    q.First = count;
    q.Second = count - 1;
    q.Step = c.Step;
    q.MoveEndPick = true;
    q.Code = 3;
    const std::int32_t before = count;
    EXPECT_EQ(InterpolatePicksBetween(q, count, picks), static_cast<int>(c.Added.size()));
    ASSERT_EQ(count, before + static_cast<int>(c.Added.size()));
    // The new picks follow the first pick (and come before the moved end pick).
    const int shift = 1;
    for (std::size_t k = 0; k < c.Added.size(); ++k) {
      const TPickRecord& p = Pick(static_cast<int>(k) + shift + 1);
      EXPECT_EQ(p.TraceNo, c.Added[k]);
      EXPECT_EQ(p.Code, 3);
      const double time = c.Traces.size() == 2 ? 4 + c.Added[k] : 4 + c.Traces[0];
      EXPECT_DOUBLE_EQ(p.Time, time);
      EXPECT_FLOAT_EQ(p.Amplitude, static_cast<float>(Sine(c.Added[k], time + 1)));
    }
    if (c.Traces.size() == 2) EXPECT_EQ(Pick(count).TraceNo, c.Traces[1]);
  }
}

} // namespace
