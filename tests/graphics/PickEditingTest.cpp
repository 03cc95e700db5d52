// The pick lookups of the mouse editing, from a table of cases.
#include "graphics/PickEditing.h"

#include "model/DisplayWindows.h"
#include "model/PlotWindowState.h"

#include <gtest/gtest.h>

namespace {

TotalLineGraphRecord Set(std::initializer_list<TPickRecord> picks) {
  TotalLineGraphRecord s;
  s.LineGraphValues = picks;
  return s;
}

TPickRecord P(double distance, double time, std::int32_t trace, std::int32_t code = 0) {
  TPickRecord p{};
  p.Distance = distance;
  p.Time = time;
  p.TraceNo = trace;
  p.Code = code;
  return p;
}

class PickEditingTest : public ::testing::Test {
protected:
  void SetUp() override {
    DisplayWindows = TDisplayWindows{};
    DisplayWindows.WindowXPerPixel[1] = 0.1f;
    DisplayWindows.WindowYPerPixel[1] = 1.0f;
  }
  void TearDown() override { DisplayWindows = TDisplayWindows{}; }
};

TEST_F(PickEditingTest, NearestPickByModeStartIndexAndCode) {
  // Picks 1 and 2 lie at one distance; 3 further on; 4 has another code.
  const TotalLineGraphRecord s = Set({P(1, 10, 2), P(1, 30, 2), P(2, 10, 3), P(1.05, 11, 2, 7)});
  struct Case {
    double distance, time;
    std::int32_t start;
    int mode;
    bool codeOnly;
    std::int32_t code, expected;
  };
  const Case cases[] = {
      // Screen distance: 0.5 in x is 5 pixels, far more than 1 ms in time.
      {1.9, 10, 1, 0, false, 0, 3},
      {1.0, 12, 1, 0, false, 0, 4},
      {1.0, 12, 1, 0, true, 0, 1},
      {1.0, 12, 1, 0, true, 7, 4},
      // Distance first, then the nearest time among picks at that distance.
      {1.0, 25, 1, 1, true, 0, 2},
      {1.0, 12, 1, 1, true, 0, 1},
      // Equal distances keep the last in pass 1; pass 2 then decides by time.
      {1.5, 12, 1, 1, true, 0, 3},
      // The index must also come nearer to the start index: from start 0
      // pick 2 is farther than pick 1, however near its time.
      {1.0, 25, 0, 1, true, 0, 1},
      {9.0, 0, 1, 1, true, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindNearestPick(1, c.distance, c.time, 4, s, c.start, c.mode, c.codeOnly, c.code), c.expected)
        << c.distance << " " << c.time << " mode " << c.mode;
  // Without an x scale nothing is found.
  EXPECT_EQ(FindNearestPick(2, 1, 10, 4, s, 1, 0, false, 0), 0);
  // A count beyond the block reads only what the block holds.
  EXPECT_EQ(FindNearestPick(1, 1.05, 11, 9, s, 1, 0, false, 0), 4);
}

// The line tag (shot number) keeps the picks of one line apart: in the
// fixed-array windows 10 and 11 only those of the line shown there are
// found, while 3D picks are shown only those of the box.
TEST_F(PickEditingTest, NearestPickKeepsToTheLineOfTheWindow) {
  TPickRecord a = P(1, 10, 2), b = P(1, 10.5, 2), c = P(1, 11, 2);
  a.ShotNo = 1, b.ShotNo = 2, c.ShotNo = 3;
  const TotalLineGraphRecord s = Set({a, b, c});
  for (int w : {2, 10, 11}) DisplayWindows.WindowXPerPixel[static_cast<std::size_t>(w)] = 0.1f;
  for (int w : {2, 10, 11}) DisplayWindows.WindowYPerPixel[static_cast<std::size_t>(w)] = 1.0f;
  EXPECT_EQ(FindNearestPick(10, 1, 10, 3, s, 1, 0, false, 0), 1) << "no line given: every pick";
  EXPECT_EQ(FindNearestPick(10, 1, 10, 3, s, 1, 0, false, 0, 2), 2);
  EXPECT_EQ(FindNearestPick(11, 1, 10, 3, s, 1, 1, false, 0, 3), 3);
  EXPECT_EQ(FindNearestPick(10, 1, 10, 3, s, 1, 0, false, 0, 7), 0);
  EXPECT_EQ(FindNearestPick(2, 1, 10, 3, s, 1, 0, false, 0), 1);
  PlotWindowState.PickUse3DPicks = true;
  EXPECT_EQ(FindNearestPick(2, 1, 10, 3, s, 1, 0, false, 0), 2) << "the picks projected onto box 2";
  PlotWindowState.PickUse3DPicks = false;
}

TEST_F(PickEditingTest, LastPickOnTraceScansFromTheEnd) {
  const TotalLineGraphRecord s = Set({P(1, 10, 2), P(2, 20, 3, 5), P(1, 30, 2, 5), P(1, 40, 2)});
  float time = 0;
  std::int32_t index = 0;
  ASSERT_TRUE(FindLastPickOnTrace(4, s, 2, time, index, false, 0));
  EXPECT_EQ(index, 4);
  EXPECT_FLOAT_EQ(time, 40);
  ASSERT_TRUE(FindLastPickOnTrace(4, s, 2, time, index, true, 5));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(FindLastPickOnTrace(4, s, 9, time, index, false, 0));
  EXPECT_EQ(index, 1);
}

} // namespace
