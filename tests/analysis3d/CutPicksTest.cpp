// Picks on the cuts of a volume in memory: which picks lie on a cut and at
// which pixel, the trace of a cursor point, the take-over, resets, double
// removal, every correction type against the closed form of a Ricker
// reflector, the pick codes, and the pick-surface cells.
#include "analysis3d/CutPicks.h"
#include "analysis3d/PickSurfaceVolume.h"
#include "datafile/ProfileRange.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "volume3d/Volume3DState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kNx = 12, kNy = 6, kNs = 200;
constexpr double kDx = 0.5, kDy = 1.0, kDt = 0.5, kX0 = 10, kY0 = 20;
constexpr double kPi = 3.14159265358979323846;
constexpr double kFrequency = 0.08; // cycles per time unit: about 25 samples a period

// The reflector's peak on trace column ix (1..) along x: it dips by one
// sample every three traces.
double PeakTime(int ix) { return 40.0 + (ix - 1) * kDt / 3.0 + 0.13; }
double Ricker(double tau) {
  const double a = kPi * kPi * kFrequency * kFrequency * tau * tau;
  return (1 - 2 * a) * std::exp(-a);
}
// The zero crossings of the Ricker wavelet lie at tau = +-1 / (pi f sqrt 2).
double ZeroCrossingBefore(int ix) { return PeakTime(ix) - 1.0 / (kPi * kFrequency * std::sqrt(2.0)); }

class CutPicksTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    ResetVolume3DState();
    View3D = TView3DState{};
    CutPicks = TCutPickGlobals{};
    PickSets = TPickSetGlobals{};
    PlotSettings = TPlotSettings{};
    InitCodeColorTable();
    platform::Dialogs::EnableTestMode();
    platform::Dialogs::Reset();
    Header.ProfileDirection = "X";
    Header.ProfileConstantDirection = "Y";
    Header.TraceIncrement = static_cast<float>(kDx);
    Header.LineIncrement = static_cast<float>(kDy);
    Header.TimeIncrement = static_cast<float>(kDt);
    Header.StartTime = 0;
    Header.SamplesPerTrace = kNs;
    Header.TraceCount = kNx * kNy;
    ProfileRange.ProfileStart = kX0;
    ProfileRange.ProfileCrossStart = kY0;
    auto& s = Volume3DState;
    s.Volume3DSizeX = kNx;
    s.Volume3DSizeY = kNy;
    Actualize3DAxisRanges();
    ASSERT_TRUE(s.Volume3D.Allocate(kNx, kNy, kNs));
    for (int i = 1; i <= kNx; ++i)
      for (int j = 1; j <= kNy; ++j)
        for (int k = 1; k <= kNs; ++k)
          s.Volume3D.At(i, j, k) = static_cast<std::int16_t>(std::lround(10000 * Ricker((k - 1) * kDt - PeakTime(i))));
    s.Volume3DInRam[0] = true;
    Settings.PickCorrectTraces = 10;
    // Window 1 shows the y-cut at line 3 (x across, time down), 4 pixels a
    // trace and 2 a sample, its data area at (50, 40).
    Show(1, T3DCutKind::YCuts, kY0 + 2 * kDy);
  }
  void Show(int w, T3DCutKind kind, double coordinate) {
    TCutWindowMapping& m = CutPicks.Windows[static_cast<std::size_t>(w)];
    m.Valid = true;
    m.Kind = kind;
    m.Image = 1;
    m.CutCoordinate = coordinate;
    m.DataRect = TRect{50, 40, 50 + 4 * kNx, 40 + 2 * kNs};
    const bool slice = kind == T3DCutKind::Slices;
    m.ViewXStart = kind == T3DCutKind::XCuts ? kY0 : kX0;
    m.ViewXEnd = m.ViewXStart + 100;
    m.ViewYStart = slice ? kY0 : 0;
    m.ViewYEnd = m.ViewYStart + 100;
    m.UnitsPerPixelX = static_cast<float>((kind == T3DCutKind::XCuts ? kDy : kDx) / 4);
    m.UnitsPerPixelY = static_cast<float>((slice ? kDy : kDt) / 2);
    m.ColumnOrigin = m.ViewXStart;
    m.ColumnIncrement = kind == T3DCutKind::XCuts ? kDy : kDx;
  }
  // A pick on trace column ix of line iy (both from 1) at time t.
  static TPickRecord Pick(int ix, int iy, double t, int code = 1) {
    TPickRecord p{};
    p.ShotX = p.RecX = kX0 + (ix - 1) * kDx;
    p.ShotY = p.RecY = kY0 + (iy - 1) * kDy;
    p.Time = t;
    p.TraceNo = ix + (iy - 1) * kNx;
    p.Distance = (p.TraceNo - 1) * kDx + kX0;
    p.Code = code;
    return p;
  }
  static void Add(const TPickRecord& p) { AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p); }
  static TPickRecord& P(int i) { return PickAt(PickSets.ActualPicks, i); }
};

TEST_F(CutPicksTest, APixelOfTheCutIsAPointOfTheVolumeAndATraceOfTheFile) {
  // Column 5 (pixel 50 + 16), time 20 (pixel 40 + 80) on the y-cut of line 3.
  SetCursorFromPixel(1, 66, 120, false);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DX, kX0 + 4 * kDx);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DY, kY0 + 2 * kDy);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DTime, 20);
  EXPECT_EQ(CutPicks.Current3DTraceNumber, 5 + 2 * kNx);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DDistance, (5 + 2 * kNx - 1) * kDx + kX0);
  EXPECT_EQ(CutPicks.Current3DSampleNumber, 41);
  EXPECT_EQ(CutPicks.CursorColumnIndex, 5);
  EXPECT_EQ(CutPicks.CursorAmplitude, Volume3DState.Volume3D.At(5, 3, 41));
  // Each cut kind takes its cut coordinate for the axis across it.
  Show(2, T3DCutKind::XCuts, kX0 + 3 * kDx);
  SetCursorFromPixel(2, 50 + 8, 40 + 10, false);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DX, kX0 + 3 * kDx);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DY, kY0 + 2 * kDy);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DTime, 2.5);
  EXPECT_EQ(CutPicks.Current3DTraceNumber, 4 + 2 * kNx);
  Show(3, T3DCutKind::Slices, 30);
  SetCursorFromPixel(3, 50 + 4, 40 + 2, false);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DX, kX0 + kDx);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DY, kY0 + kDy);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DTime, 30);
  // Beside the grid there is no trace (it would wrap into the next line).
  SetCursorFromPixel(1, 50 - 8, 120, false);
  EXPECT_EQ(CutPicks.Current3DTraceNumber, 0);
  // Every n-th column: column 5 with n = 3 moves to column 3.
  CutPicks.NthTrace = 3;
  SetCursorFromPixel(1, 66, 120, true);
  EXPECT_EQ(CutPicks.CursorColumnIndex, 3);
  EXPECT_DOUBLE_EQ(CutPicks.Cursor3DX, kX0 + 2 * kDx);
  // A count below 1 acts as 1.
  EXPECT_TRUE(ContinuousPickColumnDue(7, 0));
  EXPECT_TRUE(ContinuousPickColumnDue(6, 3));
  EXPECT_FALSE(ContinuousPickColumnDue(7, 3));
}

TEST_F(CutPicksTest, NearestPickOnTheCutIsFoundAndRemoved) {
  Add(Pick(5, 3, 20, 4));   // on the cut, pixel (66, 120)
  Add(Pick(6, 4, 20, 4));   // the next line: not on the cut
  Add(Pick(8, 3, 22, 7));   // on the cut, pixel (78, 128)
  TNearestPick r = FindNearestPickOnCut(1, 77, 127, 0, false, false);
  EXPECT_EQ(r.Index, 3);
  EXPECT_EQ(r.X, 78);
  EXPECT_EQ(r.Y, 128);
  EXPECT_EQ(FindNearestPickOnCut(1, 67, 300, 0, true, false).Index, 1);
  EXPECT_TRUE(CutHasPicks(1));
  // Removing takes the code of the pick found.
  r = FindNearestPickOnCut(1, 77, 127, 0, false, true);
  EXPECT_TRUE(r.Removed);
  EXPECT_EQ(PickSets.PickCode, 7);
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_EQ(P(2).Code, 4);
  // Continuous picking never removes a pick of another trace.
  CutPicks.ContinuousPick = true;
  r = FindNearestPickOnCut(1, 66, 120, 99, true, true);
  EXPECT_EQ(r.Index, 1);
  EXPECT_FALSE(r.Removed);
  EXPECT_EQ(PickSets.ActualPickCount, 2);
}

TEST_F(CutPicksTest, ResetsTakeOverAndDoublesFollowTheCutAndTheCode) {
  struct Case {
    const char* Name;
    int Step;
  };
  // A take-over copies the picks of the cut `step` cuts back (step 2: two
  // lines back), with the cut coordinate, trace and distance of the new place.
  for (const Case& c : {Case{"step 1", 1}, Case{"step 2", 2}}) {
    SCOPED_TRACE(c.Name);
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
    View3D.CutStep = c.Step;
    Show(1, T3DCutKind::YCuts, kY0 + 4 * kDy); // line 5
    Add(Pick(2, 5 - c.Step, 11.5, 3));
    Add(Pick(3, 5 - c.Step, 12.0, 3));
    Add(Pick(4, 5 - c.Step + 1 - (c.Step == 1 ? 2 : 0), 13.0, 3)); // on neither
    const int first = CopyPicksOfPrecedingCut(1, c.Step);
    ASSERT_EQ(first, 4);
    ASSERT_EQ(PickSets.ActualPickCount, 5);
    EXPECT_DOUBLE_EQ(P(4).ShotY, kY0 + 4 * kDy);
    EXPECT_DOUBLE_EQ(P(4).RecY, kY0 + 4 * kDy);
    EXPECT_DOUBLE_EQ(P(4).Time, 11.5);
    EXPECT_EQ(P(4).TraceNo, 2 + 4 * kNx);
    EXPECT_DOUBLE_EQ(P(4).Distance, (2 + 4 * kNx - 1) * kDx + kX0);
    EXPECT_EQ(P(5).TraceNo, 3 + 4 * kNx);
    EXPECT_EQ(P(5).Amplitude, 0.0f);
  }
  View3D.CutStep = 1;
  // "control all": 0.05 sample increments apart is a double, 0.2 is not.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Add(Pick(2, 1, 10.0));
  Add(Pick(2, 1, 10.0 + 0.05 * kDt));
  Add(Pick(3, 1, 10.0));
  Add(Pick(3, 1, 10.0 + 0.2 * kDt));
  Add(Pick(2, 1, 10.0 - 0.05 * kDt));
  EXPECT_EQ(RemoveDoublePicksOfCut(1, false), 2);
  ASSERT_EQ(PickSets.ActualPickCount, 3);
  EXPECT_EQ(P(1).TraceNo, 2);
  EXPECT_EQ(P(2).TraceNo, 3);
  EXPECT_EQ(P(3).TraceNo, 3);
  // "reset" under "only act code" with "use code" removes the actual code
  // on every cut; "reset act cut" only on the shown cut.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Show(1, T3DCutKind::YCuts, kY0 + 2 * kDy);
  Add(Pick(1, 3, 10, 2));
  Add(Pick(1, 1, 10, 2));
  Add(Pick(2, 3, 10, 5));
  CutPicks.UsePickCode = CutPicks.OnlyActCode = true;
  PickSets.PickCode = 2;
  EXPECT_EQ(RemovePicksOfCut(1, true), 2);
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  EXPECT_EQ(P(1).Code, 5);
  Add(Pick(1, 1, 10, 5));
  PickSets.PickCode = 5;
  EXPECT_EQ(RemovePicksOfCut(1, false), 1);
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  EXPECT_DOUBLE_EQ(P(1).ShotY, kY0);
}

TEST_F(CutPicksTest, CorrectionTypesMovePicksOntoTheReflector) {
  const double half = kDt / 2;
  struct Row {
    const char* Name;
    int Type;
    double Start;                   // pick time on column 6
    double Expected, Tolerance;     // where it must land
    int Column;                     // the column it must end on
  };
  const int ix = 6;
  const double start = PeakTime(ix) + 1.6; // three samples late, in the peak's lobe
  const Row rows[] = {
      {"no", k3DCorrectNone, start, start, 0, ix},
      {"correct to max.", k3DCorrectToMax, start, PeakTime(ix), half, ix},
      {"correct to zero", k3DCorrectToZero, start, ZeroCrossingBefore(ix), half, ix},
      // The earliest peak among 10 neighbours each side lies on column 1.
      {"corr.max/min.time", k3DCorrectMaxMinTime, start, PeakTime(1), half, 1},
      {"up", k3DCorrectUp, start, start - kDt, 1e-12, ix},
      {"down", k3DCorrectDown, start, start + kDt, 1e-12, ix},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
    Add(Pick(ix, 3, r.Start));
    const double distance = P(1).Distance;
    Correct3DPicks(1, 1, 1, true, r.Type, k3DPickSearchHalfWidth, true);
    EXPECT_NEAR(P(1).Time, r.Expected, r.Tolerance + 1e-9);
    EXPECT_EQ(P(1).TraceNo, r.Column + 2 * kNx);
    EXPECT_DOUBLE_EQ(P(1).ShotX, kX0 + (r.Column - 1) * kDx);
    EXPECT_DOUBLE_EQ(P(1).Distance, distance);
  }
  // Type 0 reads the amplitude at the pick's sample.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Add(Pick(ix, 3, 20.0));
  Correct3DPicks(1, 1, 1, true, k3DCorrectNone, 5, true);
  EXPECT_EQ(P(1).Amplitude, Volume3DState.Volume3D.At(ix, 3, 41));
  // Type 4 on a peak with no stronger neighbour keeps its time and takes the
  // sample value there (a flat reflector of equal amplitude).
  for (int i = 1; i <= kNx; ++i)
    for (int j = 1; j <= kNy; ++j)
      for (int k = 1; k <= kNs; ++k)
        Volume3DState.Volume3D.At(i, j, k) = static_cast<std::int16_t>(std::lround(10000 * Ricker((k - 1) * kDt - 50)));
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Add(Pick(ix, 3, 50));
  Correct3DPicks(1, 1, 1, true, k3DCorrectMaxDistRange, 5, true);
  EXPECT_DOUBLE_EQ(P(1).Time, 50);
  EXPECT_EQ(P(1).TraceNo, ix + 2 * kNx);
  EXPECT_EQ(P(1).Amplitude, 10000.0f);
  // Nothing happens on slices, nor when not enabled, nor off the cut.
  Show(1, T3DCutKind::Slices, 50);
  Correct3DPicks(1, 1, 1, true, k3DCorrectUp, 5, true);
  Show(1, T3DCutKind::YCuts, kY0 + 2 * kDy);
  Correct3DPicks(1, 1, 1, true, k3DCorrectUp, 5, false);
  Show(1, T3DCutKind::YCuts, kY0);
  Correct3DPicks(1, 1, 1, true, k3DCorrectUp, 5, true);
  EXPECT_DOUBLE_EQ(P(1).Time, 50);
}

TEST_F(CutPicksTest, TheStrongestNeighbourMayLieFarAlongItsTrace) {
  // Every trace negative, the pick's own sample positive (+500) and one
  // positive sample (+5000) on the next trace, 59 samples later: the search
  // on that trace runs on to it, and the pick moves there.
  auto& v = Volume3DState.Volume3D;
  for (int i = 1; i <= kNx; ++i)
    for (int j = 1; j <= kNy; ++j)
      for (int k = 1; k <= kNs; ++k) v.At(i, j, k) = -100;
  const int ix = 6;
  v.At(ix, 3, 101) = 500;
  v.At(ix + 1, 3, 160) = 5000;
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  Add(Pick(ix, 3, 100 * kDt));
  Correct3DPicks(1, 1, 1, true, k3DCorrectMaxDistRange, k3DPickSearchHalfWidth, true);
  EXPECT_DOUBLE_EQ(P(1).Time, 159 * kDt);
  EXPECT_EQ(P(1).TraceNo, ix + 1 + 2 * kNx);
  EXPECT_EQ(P(1).Amplitude, 5000.0f);
}

TEST_F(CutPicksTest, SearchesNearTheTraceEndsStayOnTheTrace) {
  // A pick at the first and at the last sample: the searches are bounded
  // and a zero-crossing search that finds nothing keeps the time.
  for (double t : {0.0, (kNs - 1) * kDt}) {
    for (int type : {k3DCorrectToMax, k3DCorrectToZero, k3DCorrectMaxMinTime, k3DCorrectMaxDistRange}) {
      ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
      Add(Pick(2, 3, t));
      Correct3DPicks(1, 1, 1, true, type, 5, true);
      EXPECT_GE(P(1).Time, 0.0);
      EXPECT_LE(P(1).Time, (kNs - 1) * kDt);
    }
  }
}

TEST_F(CutPicksTest, DipCorrectionUsesTheTwoPrecedingCutsOfTheCode) {
  Show(1, T3DCutKind::YCuts, kY0 + 4 * kDy);
  // Without picks on the two preceding cuts the shift is 0.
  Add(Pick(3, 5, 30, 2));
  EXPECT_FALSE(ComputeDipShift(2, 1));
  PickSets.PickCode = 2;
  Correct3DPicks(1, 1, 1, true, k3DCorrectDip, 5, true);
  EXPECT_DOUBLE_EQ(P(1).Time, 30);
  // Line 4 later than line 3 by 1.5 at the same column: the shift is 1.5.
  Add(Pick(3, 4, 26.5, 2));
  Add(Pick(3, 3, 25.0, 2));
  Add(Pick(3, 5, 30, 2)); // keeps pick 3 from being the last (not examined)
  EXPECT_TRUE(ComputeDipShift(2, 1));
  EXPECT_FLOAT_EQ(CutPicks.PickCodeDipShifts[static_cast<std::size_t>(PickCodeSlot(2))], 1.5f);
  Correct3DPicks(1, 1, 1, true, k3DCorrectDip, 5, true);
  EXPECT_DOUBLE_EQ(P(1).Time, 31.5);
  EXPECT_EQ(P(1).Amplitude, Volume3DState.Volume3D.At(3, 5, 64));
}

TEST_F(CutPicksTest, CodesShareTheirSlotOfColoursAndTypes) {
  EXPECT_EQ(PickCodeSlot(0), 1);
  EXPECT_EQ(PickCodeSlot(5), 6);
  EXPECT_EQ(PickCodeSlot(105), 6);
  EXPECT_EQ(PickCodeSlot(99), 100);
  // A negative code from a file stays inside the tables.
  EXPECT_EQ(PickCodeSlot(-1), 100);
  EXPECT_EQ(PickCodeSlot(-205), 96);
  EXPECT_EQ(PickCodeColour(0), LayerCodeTable.LayerShowColors[0]);
  EXPECT_EQ(PickCodeColour(105), PickCodeColour(5));
  // With "use code" every pick takes its own code's type.
  CutPicks.UsePickCode = true;
  CutPicks.PickCodeCorrectionTypes[static_cast<std::size_t>(PickCodeSlot(5))] = k3DCorrectToMax;
  Add(Pick(6, 3, PeakTime(6) + 1.6, 105));
  Add(Pick(6, 3, PeakTime(6) + 1.6, 7));
  Correct3DPicks(1, 2, 1, true, k3DCorrectNone, 5, true);
  EXPECT_NEAR(P(1).Time, PeakTime(6), kDt / 2);
  EXPECT_DOUBLE_EQ(P(2).Time, PeakTime(6) + 1.6);
  const std::vector<std::string> lines = PickCodeListLines();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[0], "0 no");
  EXPECT_EQ(lines[5], "5 correct to max.");
  EXPECT_EQ(lines[99], "99 no");
}

TEST_F(CutPicksTest, PickSurfacesMarkABoxOfCellsPerPick) {
  T3DSmallIntArray v;
  ASSERT_TRUE(AllocatePickSurfaceVolume(v, 20, 10, 30));
  TotalLineGraphRecord set;
  set.LineGraphHeader.LayerNumber = 7;
  std::int32_t count = 0;
  TPickRecord p{};
  p.ShotX = 9 * 2.0; // cell 10 with origin 0 and increment 2
  p.ShotY = 4;       // cell 5
  p.Time = 14;       // cell 8
  p.Code = 3;
  AppendPick(set, count, p);
  TPickSurfaceRequest q;
  q.IncrementX = 2, q.IncrementY = 1, q.IncrementZ = 2;
  const auto marked = [&] {
    std::vector<std::array<int, 4>> cells;
    for (int i = 1; i <= v.N1(); ++i)
      for (int j = 1; j <= v.N2(); ++j)
        for (int k = 1; k <= v.Ns(); ++k)
          if (v.At(i, j, k) != 0) cells.push_back({i, j, k, v.At(i, j, k)});
    return cells;
  };
  q.FactorX = q.FactorY = q.FactorZ = 1;
  MarkPickSurfaceCells(set, count, q, v);
  EXPECT_EQ(marked(), (std::vector<std::array<int, 4>>{{10, 5, 8, 7}}));
  v.Clear();
  q.FactorX = 4;
  MarkPickSurfaceCells(set, count, q, v);
  EXPECT_EQ(marked(), (std::vector<std::array<int, 4>>{{9, 5, 8, 7}, {10, 5, 8, 7}, {11, 5, 8, 7}, {12, 5, 8, 7}}));
  // With codes: only listed codes, marked with the code.
  v.Clear();
  q.FactorX = 1;
  q.UseCode = true;
  q.Codes = ParsePickSurfaceCodes("2-4");
  EXPECT_EQ(q.Codes, (std::vector<std::int32_t>{2, 3, 4}));
  MarkPickSurfaceCells(set, count, q, v);
  EXPECT_EQ(marked(), (std::vector<std::array<int, 4>>{{10, 5, 8, 3}}));
  v.Clear();
  q.Codes = ParsePickSurfaceCodes("1,2,4");
  MarkPickSurfaceCells(set, count, q, v);
  EXPECT_TRUE(marked().empty());
  // An answer beyond the list's 5000 entries is cut there.
  EXPECT_EQ(ParsePickSurfaceCodes("1-100000").size(), 5000u);
  // The first x coordinate lands in cell 1; half an increment beyond the
  // last lies outside (halves go to the even neighbour: 20.5 -> 20 + 1 = 21).
  v.Clear();
  q.UseCode = false;
  set.LineGraphValues[0].ShotX = 0;
  MarkPickSurfaceCells(set, count, q, v);
  EXPECT_EQ(marked(), (std::vector<std::array<int, 4>>{{1, 5, 8, 7}}));
  v.Clear();
  set.LineGraphValues[0].ShotX = 19 * 2.0 + 1.0;
  MarkPickSurfaceCells(set, count, q, v);
  EXPECT_TRUE(marked().empty());
  DropPickSurfaceVolume(v);
  EXPECT_EQ(v.N1(), 1);
  EXPECT_EQ(v.Ns(), 1);
}

} // namespace
