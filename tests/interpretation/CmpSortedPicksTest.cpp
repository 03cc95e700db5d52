// The map of the CMP-sorted display that the pick routines place picks
// with: sorted traces to data-file traces and back, distances on both.
#include "interpretation/CmpSortedPicks.h"

#include <gtest/gtest.h>

namespace {

class CmpSortedPicksMapTest : public ::testing::Test {
protected:
  void TearDown() override { HideCmpSortedPicks(); }
};

TEST_F(CmpSortedPicksMapTest, FirstSortedTraceOfADataTraceAndTheDistancesOfBothDisplays) {
  // Six data traces 0.5 apart from 10 m; the sorted display (from 100 m,
  // 1 apart) shows traces 4, 2, 4 and 6, the rest of the map unused.
  const std::vector<std::int32_t> map{4, 2, 4, 6, 0, 0};
  const std::vector<double> distances{10, 10.5, 11, 11.5, 12, 12.5};
  ShowCmpSortedPicks(map, 4, distances, 100, 1);
  ASSERT_TRUE(CmpSortedWindow(1));
  EXPECT_FALSE(CmpSortedWindow(2));
  struct TCase {
    std::int32_t Trace, Sorted;
    double Distance;
  };
  // Trace 4 appears twice: its first sorted trace counts. Traces 1, 3 and 5
  // are not shown; 0 and 7 lie outside the file.
  for (const TCase& c : {TCase{4, 1, 100}, TCase{2, 2, 101}, TCase{6, 4, 103}, TCase{1, 0, -1},
                         TCase{3, 0, -1}, TCase{5, 0, -1}, TCase{0, 0, -1}, TCase{7, 0, -1}}) {
    SCOPED_TRACE(c.Trace);
    double d = -1;
    EXPECT_EQ(FindFirstTraceOfCmp(c.Trace, d), c.Sorted);
    EXPECT_DOUBLE_EQ(d, c.Distance);
  }
  EXPECT_EQ(DataTraceOfSortedTrace(3), 4);
  EXPECT_EQ(DataTraceOfSortedTrace(5), 0); // beyond the sorted traces
  EXPECT_EQ(CmpDataTraceCount(), 6);
  EXPECT_DOUBLE_EQ(CmpDataTraceDistance(6), 12.5);
  EXPECT_DOUBLE_EQ(SortedTraceDistance(4), 103);

  // A pick of trace 6 at line distance 12.5 lies at 103 on the sorted
  // display; one of trace 3 is not shown there; other windows use the
  // pick's own distance.
  TPickRecord p{};
  p.TraceNo = 6;
  p.Distance = 12.5;
  double at = 0;
  EXPECT_TRUE(PickDisplayDistance(p, 1, at));
  EXPECT_DOUBLE_EQ(at, 103);
  EXPECT_TRUE(PickDisplayDistance(p, 2, at));
  EXPECT_DOUBLE_EQ(at, 12.5);
  p.TraceNo = 3;
  EXPECT_FALSE(PickDisplayDistance(p, 1, at));

  HideCmpSortedPicks();
  EXPECT_FALSE(CmpSortedWindow(1));
  p.TraceNo = 6;
  EXPECT_TRUE(PickDisplayDistance(p, 1, at));
  EXPECT_DOUBLE_EQ(at, 12.5);
}

} // namespace
