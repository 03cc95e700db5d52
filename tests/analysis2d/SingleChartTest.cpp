// The single chart's numbers: the y range of a column, the read-out and the
// click trace, the interpolation and block shift between two points, and
// the running-mean smoothing of the shown range.
#include "analysis2d/SingleChart.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

namespace {

// Equal values would give a range without height, so High is lifted slightly, from 5 to 5.0005. A
// column that varies keeps its exact extremes.
TEST(SingleChartTest, AllEqualColumnGetsATinyRangeAboveItsValue) {
  const TValueRange r = ColumnRange(std::vector<double>(6, 5.0));
  EXPECT_DOUBLE_EQ(r.Low, 5);
  EXPECT_DOUBLE_EQ(r.High, 5.0005);
  const TValueRange s = ColumnRange({3, -1, 7});
  EXPECT_DOUBLE_EQ(s.Low, -1);
  EXPECT_DOUBLE_EQ(s.High, 7);
}

// At increment 1, position 2.6 reads as trace 4 (rounded to 3, plus 1), while a click there picks
// trace 3 (cut to 2, plus 1). At increment 0 no trace can be worked out: the read-out gives 0 and
// the click gives 1.
TEST(SingleChartTest, ReadoutRoundsWhileAClickTruncates) {
  EXPECT_EQ(SingleChartReadout(TSingleChartMode::TraceHeaderColumn, 2.6, 1.5, 1), "trace 4 x: 2.6 y: 1.5");
  EXPECT_EQ(ClickedTrace(2.6, 1, 10), 3);
  EXPECT_EQ(SingleChartReadout(TSingleChartMode::CmpCoverage, 2.6, 1.5, 1), "x: 2.6   y: 1.5");
  EXPECT_EQ(SingleChartReadout(TSingleChartMode::TraceHeaderColumn, 2.6, 1.5, 0), "trace 0 x: 2.6 y: 1.5");
  // Clicks outside the profile fall on its first or last trace.
  EXPECT_EQ(ClickedTrace(-4, 1, 10), 1);
  EXPECT_EQ(ClickedTrace(400, 1, 10), 10);
  EXPECT_EQ(ClickedTrace(3, 0, 10), 1);
}

TEST(SingleChartTest, InterpolationDrawsTheStraightLineBetweenTheClicks) {
  std::vector<double> v(10, 0.0);
  // Truncation turns the clicks into traces 3 and 7. From 10 to 30 in four steps makes 5 per
  // trace, and both end traces are written too.
  const TTraceSpan span = InterpolateColumn(v, 1, {2.2, 10}, {6.9, 30}, false, 0);
  EXPECT_EQ(span.First, 3);
  EXPECT_EQ(span.Last, 7);
  const std::vector<double> expected{0, 0, 10, 15, 20, 25, 30, 0, 0, 0};
  EXPECT_EQ(v, expected);
}

TEST(SingleChartTest, BlockShiftAddsAndABackwardPairChangesNothing) {
  std::vector<double> v{1, 2, 3, 4, 5};
  // Positions are divided by the increment of 2, so 2 and 6 mean traces 2 and 4; only these get
  // the 0.5.
  InterpolateColumn(v, 2, {2, 0}, {6, 0}, true, 0.5);
  EXPECT_EQ(v, (std::vector<double>{1, 2.5, 3.5, 4.5, 5}));
  const TTraceSpan none = InterpolateColumn(v, 2, {6, 0}, {2, 0}, false, 0);
  EXPECT_TRUE(none.Empty());
  EXPECT_EQ(v, (std::vector<double>{1, 2.5, 3.5, 4.5, 5}));
  // Both clicks on one trace: that trace takes the second point.
  InterpolateColumn(v, 2, {4.1, 9}, {4.5, 11}, false, 0);
  EXPECT_DOUBLE_EQ(v[2], 11);
}

// Half the factor lies on each side, so factor 4 needs 2 + 1 + 2 = 5 traces and a column of four
// is left as it is.
TEST(SingleChartTest, SmoothingNeedsAWholeWindow) {
  std::vector<double> four{1, 9, 1, 9};
  EXPECT_TRUE(SmoothColumn(four, 4, 0, 3, 1).Empty());
  EXPECT_EQ(four, (std::vector<double>{1, 9, 1, 9}));
}

TEST(SingleChartTest, SmoothingRunsInPlaceAndExtrapolatesTheEnds) {
  // factor 6: h = 3, window 7, ends extrapolated with slope over h - 1.
  std::vector<double> v(12);
  std::iota(v.begin(), v.end(), 1.0);
  // A plain ramp equals its own running mean. The spike makes the smoothing visible and tells
  // in-place means from means of the untouched values.
  v[5] = 20;
  std::vector<double> ref = v;
  const TTraceSpan span = SmoothColumn(v, 6, 0, 11, 1);
  EXPECT_EQ(span.First, 1);
  EXPECT_EQ(span.Last, 12);
  // Each mean is stored before the next is formed, so later windows read smoothed left neighbours.
  // Trace 4 becomes 42 / 7 = 6, and trace 5 then sums to 51 rather than 49.
  for (int s = 4; s <= 9; ++s) {
    double sum = 0;
    for (int k = s - 3; k <= s + 3; ++k)
      sum += ref[static_cast<std::size_t>(k - 1)];
    ref[static_cast<std::size_t>(s - 1)] = sum / 7;
  }
  const double front = (ref[3] - ref[5]) / 2;
  // Traces 3 to 1 have no whole window. Each builds on its right neighbour, so the loop must run
  // downwards.
  for (int s = 3; s >= 1; --s)
    ref[static_cast<std::size_t>(s - 1)] = ref[static_cast<std::size_t>(s)] + front;
  const double end = (ref[8] - ref[6]) / 2;
  for (int s = 10; s <= 12; ++s)
    ref[static_cast<std::size_t>(s - 1)] = ref[static_cast<std::size_t>(s - 2)] + end;
  for (std::size_t i = 0; i < v.size(); ++i)
    EXPECT_NEAR(v[i], ref[i], 1e-12) << i;
}

TEST(SingleChartTest, SmoothingAZoomTouchesOnlyTheShownTraces) {
  std::vector<double> v(40);
  for (std::size_t i = 0; i < v.size(); ++i)
    v[i] = (i % 2) ? 10 : 0;
  const std::vector<double> before = v;
  const TTraceSpan span = SmoothColumn(v, 4, 19, 29.5, 1);
  EXPECT_EQ(span.First, 20);
  EXPECT_EQ(span.Last, 30);
  for (int s = 1; s <= 40; ++s)
    if (s < 20 || s > 30) {
      EXPECT_EQ(v[static_cast<std::size_t>(s - 1)], before[static_cast<std::size_t>(s - 1)]) << s;
    }
  EXPECT_NE(v[24], before[24]);
}

TEST(SingleChartTest, WrittenCellsFollowTheReceiverDepthRule) {
  TSingleChartTable t;
  t.Column = 7;
  t.SmoothShotCoordinates = true;
  t.Values = {1.25, 2.5, 1.0 / 3};
  std::map<std::pair<int, int>, std::string> cells;
  t.SetCell = [&](int row, int column, const std::string& text) { cells[{row, column}] = text; };
  // Rows are trace numbers, so row 2 takes Values[1]. With SmoothShotCoordinates set, the value
  // also goes three columns to the left, which makes four cells for two traces. Numbers carry
  // twelve significant digits.
  WriteColumnToTable(t, {2, 3});
  EXPECT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[std::make_pair(2, 7)], "2.5");
  EXPECT_EQ(cells[std::make_pair(2, 4)], "2.5");
  EXPECT_EQ(cells[std::make_pair(3, 7)], "0.333333333333");
}

} // namespace
