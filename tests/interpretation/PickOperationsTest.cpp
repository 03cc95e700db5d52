// The pick-set operations on the worked examples of their rules.
#include "interpretation/PickOperations.h"

#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "model/EditValues.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct TSet {
  TotalLineGraphRecord picks;
  std::int32_t count = 0;
};

// Picks with the given trace numbers; times and codes where given.
TSet Make(const std::vector<int>& traces, const std::vector<double>& times = {},
          const std::vector<int>& codes = {}) {
  TSet s;
  for (std::size_t i = 0; i < traces.size(); ++i) {
    TPickRecord p{};
    p.TraceNo = traces[i];
    p.Distance = traces[i];
    p.Time = i < times.size() ? times[i] : 0.0;
    p.Code = i < codes.size() ? codes[i] : 0;
    p.ShotNo = static_cast<std::int32_t>(i + 1); // where each pick came from
    AppendPick(s.picks, s.count, p);
  }
  return s;
}

template <typename F> std::vector<double> Column(const TSet& s, F f) {
  std::vector<double> v;
  for (std::int32_t i = 1; i <= s.count; ++i)
    v.push_back(f(PickAt(s.picks, i)));
  return v;
}
std::vector<double> Traces(const TSet& s) {
  return Column(s, [](const TPickRecord& p) { return +p.TraceNo; });
}
std::vector<double> Times(const TSet& s) {
  return Column(s, [](const TPickRecord& p) { return +p.Time; });
}
std::vector<double> Origins(const TSet& s) {
  return Column(s, [](const TPickRecord& p) { return +p.ShotNo; });
}

class PickOps : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    PickOperationHooks = TPickOperationHooks{};
    Settings.PickUseCode = false;
    Header.TraceIncrement = 0.5f;
    ProfileRange.ProfileStart = 0;
  }
};

TEST_F(PickOps, ShellSortKeepsItsOwnOrderOfEqualKeys) {
  TSet s = Make({5, 3, 3, 1});
  SortPicksByTraceNumber(false, s.count, s.picks);
  EXPECT_EQ(Traces(s), (std::vector<double>{1, 3, 3, 5}));
  // Gaps 2 then 1 over 1 1 2 1 1: the fifth pick passes the fourth.
  TSet t = Make({1, 1, 2, 1, 1});
  SortPicksByTraceNumber(false, t.count, t.picks);
  EXPECT_EQ(Traces(t), (std::vector<double>{1, 1, 1, 1, 2}));
  EXPECT_EQ(Origins(t), (std::vector<double>{1, 2, 5, 4, 3}));
  // Difference picking leaves the pairs alone unless forced.
  PickOperationHooks.DifferencePick = [] { return true; };
  TSet u = Make({2, 1});
  SortPicksByTraceNumber(false, u.count, u.picks);
  EXPECT_EQ(Traces(u), (std::vector<double>{2, 1}));
  SortPicksByTraceNumber(true, u.count, u.picks);
  EXPECT_EQ(Traces(u), (std::vector<double>{1, 2}));
}

TEST_F(PickOps, SortByCodeGroupsCodesAscending) {
  TSet s = Make({4, 3, 2, 1}, {}, {2, 1, 2, 1});
  SortPicksByCode(false, s.count, s.picks);
  EXPECT_EQ(Traces(s), (std::vector<double>{1, 3, 2, 4}));
  EXPECT_EQ(Column(s, [](const TPickRecord& p) { return +p.Code; }), (std::vector<double>{1, 1, 2, 2}));
  // With difference picking the codes are still grouped.
  PickOperationHooks.DifferencePick = [] { return true; };
  TSet d = Make({4, 3, 2, 1}, {}, {2, 1, 2, 1});
  SortPicksByCode(false, d.count, d.picks);
  EXPECT_EQ(Traces(d), (std::vector<double>{3, 1, 4, 2}));
}

TEST_F(PickOps, SortByCodeStopsCollectingCodesAtItsTable) {
  // 65,002 distinct codes, descending: the last two are beyond the table and
  // keep their order after the sorted ones.
  TSet s;
  for (int c = 65002; c >= 1; --c) {
    TPickRecord p{};
    p.Code = c;
    AppendPick(s.picks, s.count, p);
  }
  SortPicksByCode(true, s.count, s.picks);
  ASSERT_EQ(s.count, 65002);
  EXPECT_EQ(+PickAt(s.picks, 1).Code, 3);
  EXPECT_EQ(+PickAt(s.picks, 65000).Code, 65002);
  EXPECT_EQ(+PickAt(s.picks, 65001).Code, 2);
  EXPECT_EQ(+PickAt(s.picks, 65002).Code, 1);
}

TEST_F(PickOps, DoubleRemovalKeepsTheFirstOfEachRun) {
  TSet s = Make({1, 1, 1, 2});
  RemoveDoublePicks(s.count, s.picks, false, 0, 0);
  EXPECT_EQ(Traces(s), (std::vector<double>{1, 2}));
  EXPECT_EQ(s.picks.LineGraphValues.size(), 2u);
  TSet t = Make({7, 7, 7}, {10, 11, 20});
  RemoveDoublePicks(t.count, t.picks, true, 2, 0);
  EXPECT_EQ(Times(t), (std::vector<double>{10, 20}));
  // Per code: other codes stay, doubles need not be neighbours.
  Settings.PickUseCode = true;
  TSet c = Make({1, 2, 1, 1, 2}, {}, {5, 5, 6, 5, 5});
  RemoveDoublePicks(c.count, c.picks, false, 0, 5);
  EXPECT_EQ(Origins(c), (std::vector<double>{1, 2, 3}));
  TSet e;
  RemoveDoublePicks(e.count, e.picks, false, 0, 5);
  EXPECT_EQ(e.count, 0);
}

TEST_F(PickOps, NonDoublesGoAndPairsAreOrderedByTime) {
  TSet s = Make({1, 2, 2, 3, 3, 3}, {9, 5, 4, 7, 6, 8});
  RemoveNonDoublePicks(s.count, s.picks);
  EXPECT_EQ(Traces(s), (std::vector<double>{2, 2, 3, 3}));
  EXPECT_EQ(Times(s), (std::vector<double>{4, 5, 6, 7}));
}

TEST_F(PickOps, LateTimesAboveAThousandMediansGo) {
  TSet s = Make({1, 2, 3, 4}, {1, 2, 3, 5000});
  RemoveLateTimePicks(false, s.count, s.picks);
  EXPECT_EQ(Times(s), (std::vector<double>{1, 2, 3}));
  TSet t = Make({1, 2, 3, 4, 5}, {1, 5000, 6000, 2, 3});
  RemoveLateTimePicks(false, t.count, t.picks);
  EXPECT_EQ(Times(t), (std::vector<double>{1, 2, 3}));
}

TEST_F(PickOps, ObliqueRaysAreRemovedByTheirAngle) {
  TSet s = Make({1, 2});
  PickAt(s.picks, 1).RecX = 10;
  PickAt(s.picks, 1).RecY = 10;
  PickAt(s.picks, 2).RecX = 10;
  RemoveObliqueRayPicks(s.count, s.picks, 30);
  EXPECT_EQ(Traces(s), (std::vector<double>{2}));
  RemoveObliqueRayPicks(s.count, s.picks, 0);
  EXPECT_EQ(s.count, 0);
}

TEST_F(PickOps, CodesChannelsExtentsAndExchange) {
  TSet s = Make({1, 2, 3, 4, 5, 6, 0}, {5, 1, 9, 3, 2, 4, 7});
  SetPickCodeInTraceRange(s.count, s.picks, 8, 3, 6);
  EXPECT_EQ(Column(s, [](const TPickRecord& p) { return +p.Code; }),
            (std::vector<double>{0, 0, 8, 8, 8, 8, 0}));
  ChangePickCode(s.count, s.picks, 9, 8); // without code-separated picking: nothing
  EXPECT_EQ(+PickAt(s.picks, 3).Code, 8);
  Settings.PickUseCode = true;
  ChangePickCode(s.count, s.picks, 9, 8);
  EXPECT_EQ(+PickAt(s.picks, 3).Code, 9);

  TSet ch;
  ExtractChannelPicks(s.picks, ch.picks, s.count, ch.count, 1, s.count, 3, 1);
  EXPECT_EQ(Traces(ch), (std::vector<double>{2, 5})); // trace 0 never (remainder -1)

  float d0 = -1, d1 = -1, t0 = -1, t1 = -1, a0 = -1, a1 = -1, sx = -1;
  TSet none;
  GetPickSetExtent(none.count, none.picks, d0, d1, t0, t1, a0, a1, sx);
  EXPECT_EQ(d0, -1.0f);
  PickAt(s.picks, 1).ShotX = 4;
  GetPickSetExtent(s.count, s.picks, d0, d1, t0, t1, a0, a1, sx);
  EXPECT_EQ(d0, 0.0f);
  EXPECT_EQ(d1, 6.0f);
  EXPECT_EQ(t0, 1.0f);
  EXPECT_EQ(t1, 9.0f);
  EXPECT_EQ(sx, 4.0f);

  ExchangeSourceReceiver(s.count, s.picks);
  EXPECT_EQ(+PickAt(s.picks, 1).RecX, 4.0);
  EXPECT_EQ(+PickAt(s.picks, 1).ShotX, 0.0);

  FlipPicksInX(s.count, s.picks, 0, 10, 21);
  EXPECT_EQ(+PickAt(s.picks, 2).Distance, 8.0);
  EXPECT_EQ(+PickAt(s.picks, 2).TraceNo, 20);
}

TEST_F(PickOps, EditValuesAreThinnedAboveTheirCapacity) {
  TSet s;
  for (int i = 1; i <= 64000; ++i) {
    TPickRecord p{};
    p.Distance = i;
    p.Time = 0.5 * i;
    AppendPick(s.picks, s.count, p);
  }
  EditValueTable = TEditValueTable{};
  CopyPicksToEditValues(s.count, s.picks, true);
  EXPECT_EQ(EditValueTable.EditValueCount, 21333);
  EXPECT_EQ(EditValueTable.EditValuePositions[0], 3.0f);
  EXPECT_EQ(EditValueTable.EditValueTraceNumbers[0], 7); // round(3 / 0.5) + 1
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "max.number 32000 of edit values reached - picks are automatically smoothed");
}

// The reduced display shows t - |x - shot| / v: a pick read at the mouse's
// distance and placed at its trace's distance keeps its reduced time when
// its time moves by the distance between the two over v, later away from
// the shot on either side of it.
TEST_F(PickOps, ReducedTimeFollowsThePickToItsTraceDistance) {
  Header.TimeDimension = "ns";
  Header.DistanceDimension = "METER";
  float factor = 0, perBase = 0;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  ASSERT_FLOAT_EQ(factor, 1) << "metres over nanoseconds: the velocity in m/ns as typed";
  struct TCase {
    float velocity, shot;
    double mouse, pick, time, expected;
  };
  const TCase cases[] = {
      {0.1f, 0, 10, 10.25, 100, 102.5},  // right of the shot, pick further away
      {0.1f, 0, 10, 9.75, 100, 97.5},    // right of the shot, pick nearer
      {0.1f, 0, -5, -5.25, 100, 102.5},  // left of the shot, pick further away
      {0.1f, 20, 10, 10.5, 100, 95},     // left of a shot at 20, pick nearer
      {0.0f, 0, 10, 12, 100, 100},       // no velocity: no correction
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mouse);
    Settings.PlotVelocity = c.velocity;
    Header.ShotPosition = c.shot;
    double time = c.time;
    CorrectPickTimeForReduction(c.mouse, c.pick, time);
    EXPECT_NEAR(time, c.expected, 1e-5);
    // The reduced time at the pick equals the one read at the mouse.
    if (c.velocity != 0)
      EXPECT_NEAR(time - std::abs(c.pick - c.shot) / c.velocity, c.time - std::abs(c.mouse - c.shot) / c.velocity,
                  1e-5);
  }
  Settings.PlotVelocity = 0.1f;
  Header.ShotPosition = 0;
}

} // namespace
