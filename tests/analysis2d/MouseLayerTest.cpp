// The arithmetic of the mouse layer: the read-outs' number texts, the
// histogram's trace range of a dragged rectangle and the default real
// format of the amplitude-sum file.
#include "analysis2d/MouseGestures.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/ViewCommands.h"

#include "LayoutTestProfiles.h"
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"

#include <gtest/gtest.h>

namespace {

TEST(MouseReadoutTextTest, NumbersTakeTheirDecimalsByMagnitude) {
  struct TCase {
    double Value;
    const char* Readout;
    const char* Coordinate;
  };
  const TCase cases[] = {
      {1234.5678, "1234.6", "1234.5678"},    {-1001.26, "-1001.3", "-1001.2600"},
      {12.3456, "12.346", "12.345600"},      {1000, "1000.000", "1000.000000"},
      {10, "10.00000", "10.000000"},         {0.5, "0.50000", "0.500000"},
      {-3.25, "-3.25000", "-3.250000"},      {123456.789, "123456.8", "123456.79"},
      {654321.126, "654321.1", "654321.13"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ReadoutNumberText(c.Value), c.Readout) << c.Value;
    EXPECT_EQ(CoordinateNumberText(c.Value), c.Coordinate) << c.Value;
  }
  EXPECT_EQ(InformationNumberText(4), "4.000");
  EXPECT_EQ(WholeNumberText(17.4), "17");
  EXPECT_LE(ReadoutNumberText(1e30).size(), 20u);
}

class HistogramRangeTest : public ::testing::Test {
protected:
  void SetUp() override {
    layouttest::ResetLayoutGlobals();
    Header.TraceIncrement = 1;
    ProfileRange.ProfileStart = 0;
  }
};

TEST_F(HistogramRangeTest, TheRangeTakesTheTracesInsideTheRectangle) {
  EXPECT_EQ(FirstTraceAtOrAfter(0), 1);
  EXPECT_EQ(LastTraceAtOrBefore(10), 11);
  EXPECT_EQ(FirstTraceAtOrAfter(0.5), 2);
  EXPECT_EQ(LastTraceAtOrBefore(9.5), 10);
  ProfileRange.ProfileStart = 2;
  Header.TraceIncrement = 0.5f;
  EXPECT_EQ(FirstTraceAtOrAfter(3), 3);
  EXPECT_EQ(FirstTraceAtOrAfter(3.1), 4);
  // A rectangle far off the line (a huge zoom) saturates, not wraps.
  EXPECT_EQ(FirstTraceAtOrAfter(-4e28), INT32_MIN);
  EXPECT_EQ(FirstTraceAtOrAfter(1e30), INT32_MAX);
  EXPECT_EQ(LastTraceAtOrBefore(1e30), INT32_MAX);
  EXPECT_EQ(LastTraceAtOrBefore(-1e30), INT32_MIN);
}

TEST_F(HistogramRangeTest, TraceOfAPressIsNeverBelowOne) {
  EXPECT_EQ(GestureTraceOfDistance(-5), 1);
  EXPECT_EQ(GestureTraceOfDistance(3.4), 4);
  // A press far beyond the profile (a huge zoom) saturates, not wraps.
  EXPECT_EQ(GestureTraceOfDistance(1e30), 2147483647);
  EXPECT_EQ(GestureTraceOfDistance(-1e30), 1);
  Header.TimeIncrement = 1;
  EXPECT_EQ(GestureSampleOfTime(1e30), 2147483647);
  Header.TraceIncrement = 0;
  EXPECT_EQ(GestureTraceOfDistance(3.4), 0);
}

} // namespace
