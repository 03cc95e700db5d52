// The two-column table read for its range and turned into pixels (in a
// strip of its own and over the profile, columns chosen or not, all values
// equal), and the sampled curve of the velocity windows.
#include "analysis2d/TwoColumnData.h"

#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The file name and settings under test live in the global TwoColumnData, so TearDown empties it
// for the next test. Dialogs are reset first because tests check which messages were shown.
class TwoColumnDataTest : public ::testing::Test {
protected:
  void SetUp() override { platform::Dialogs::Reset(); }
  void TearDown() override { TwoColumnData = {}; }
  // Each call overwrites the same file and points the global name at it, so a test can go from one
  // table, or from a missing file, to the next.
  void File(const std::string& text) {
    TwoColumnData.TwoColumnDataFileName = dir.file("DUMMY.DAT");
    testsupport::WriteText(TwoColumnData.TwoColumnDataFileName, text);
  }
  testsupport::TempDir dir;
};

TEST_F(TwoColumnDataTest, RangeComesFromTheValueColumn) {
  File("0 1500 7\n2.5 1200 9\n\n5 2500 3\n7.5\tbad 1\n");
  // The start values are wrong on purpose: the call has to replace both limits and clear the
  // failure flag.
  float lo = -1, hi = -1;
  bool failed = true;
  ReadTwoColumnDataFile(lo, hi, failed, false, 2);
  EXPECT_FALSE(failed);
  EXPECT_FLOAT_EQ(lo, 1200);
  EXPECT_FLOAT_EQ(hi, 2500);
  // Column 3 holds 7, 9, 3 and, on the line with "bad", 1. The minimum of 3 shows that the 1 on
  // that line does not count, even though it is a number itself.
  ReadTwoColumnDataFile(lo, hi, failed, true, 3);
  EXPECT_FLOAT_EQ(lo, 3);
  EXPECT_FLOAT_EQ(hi, 9);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(TwoColumnDataTest, MissingOrEmptyFileLeavesTheRange) {
  TwoColumnData.TwoColumnDataFileName = dir.file("NONE.DAT");
  float lo = 5, hi = 6;
  bool failed = false;
  ReadTwoColumnDataFile(lo, hi, failed, false, 2);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during assignment of file " + dir.file("NONE.DAT"));
  // An empty file can be opened, so this is no failure, but without a value the limits stay at 5
  // and 6.
  File("");
  ReadTwoColumnDataFile(lo, hi, failed, false, 2);
  EXPECT_FALSE(failed);
  EXPECT_FLOAT_EQ(lo, 5);
  EXPECT_FLOAT_EQ(hi, 6);
}

TEST_F(TwoColumnDataTest, ColumnsPickPositionAndValue) {
  File("1 2 3 4\n5 6 7 8\n9 10\n");
  std::vector<TTwoColumnPoint> p;
  ASSERT_TRUE(ReadTwoColumnPoints(TwoColumnData.TwoColumnDataFileName, true, 2, 4, p));
  ASSERT_EQ(p.size(), 2u); // the short line has no fourth column
  EXPECT_DOUBLE_EQ(p[1].Position, 6);
  EXPECT_DOUBLE_EQ(p[1].Value, 8);
  // With the choice of columns off, 2 and 4 are ignored and columns 1 and 2 are read, so the short
  // line counts too. Three points, not five, show that the vector is replaced and not appended to.
  ASSERT_TRUE(ReadTwoColumnPoints(TwoColumnData.TwoColumnDataFileName, false, 2, 4, p));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_DOUBLE_EQ(p[2].Position, 9);
  EXPECT_DOUBLE_EQ(p[2].Value, 10);
}

TEST_F(TwoColumnDataTest, StripAndOverlayMarginsAndReverse) {
  const std::vector<TTwoColumnPoint> pts{{0, 1200}, {50, 2500}, {100, 1850}, {150, 2000}};
  TTwoColumnFrame f;
  f.ImageHeight = 108;
  f.DrawWidth = 200;
  f.AxisMarginLeft = 30;
  f.AxisMarginTop = 20;
  f.DistanceStart = 0;
  f.DistanceEnd = 100;
  f.OwnPanel = true;
  // The strip keeps 4 pixels free above and below: 108 - 8 = 100. Position 50 falls at 30 + 50 *
  // 200 / 100 = 130, and value 1850 at 4 + 650 * 100 / 1300 = 54.
  TTwoColumnCurve strip = ComputeTwoColumnCurve(pts, f);
  EXPECT_EQ(strip.Top, 4);
  EXPECT_EQ(strip.Height, 100);
  EXPECT_DOUBLE_EQ(strip.ValueScale, 100.0 / 1300);
  // 150 lies beyond the displayed distance and falls out.
  EXPECT_EQ(strip.Points, (std::vector<TPoint>{{30, 4}, {130, 104}, {230, 54}}));
  f.Reverse = true;
  EXPECT_EQ(ComputeTwoColumnCurve(pts, f).Points, (std::vector<TPoint>{{30, 104}, {130, 4}, {230, 54}}));
  f.Reverse = false;
  f.OwnPanel = false;
  // Over the profile the top axis margin is taken off as well: top 20 + 4 = 24, height 108 - 20 -
  // 8 = 80.
  const TTwoColumnCurve over = ComputeTwoColumnCurve(pts, f);
  EXPECT_EQ(over.Top, 24);
  EXPECT_EQ(over.Height, 80);
  EXPECT_EQ(over.Points.front(), (TPoint{30, 24}));
  f.ManualRange = true;
  f.RangeMin = 1000;
  f.RangeMax = 3000;
  // The manual range replaces that of the data: (1200 - 1000) * 80 / 2000 = 8 pixels below the
  // top.
  EXPECT_EQ(ComputeTwoColumnCurve(pts, f).Points.front(), (TPoint{30, 24 + 8}));
}

TEST_F(TwoColumnDataTest, EqualValuesAndEmptyRangesGiveScaleZero) {
  TTwoColumnFrame f;
  f.ImageHeight = 50;
  f.DrawWidth = 100;
  f.DistanceEnd = 10;
  f.OwnPanel = true;
  // A value range of zero must not be divided by; the scale becomes 0 and the points lie on the
  // top line.
  const TTwoColumnCurve c = ComputeTwoColumnCurve({{0, 7}, {5, 7}, {10, 7}}, f);
  EXPECT_EQ(c.ValueScale, 0);
  for (const TPoint& p : c.Points)
    EXPECT_EQ(p.y, c.Top);
  f.DistanceEnd = 0; // no displayed distance: every point at the left edge
  const TTwoColumnCurve d = ComputeTwoColumnCurve({{0, 1}, {5, 2}}, f);
  EXPECT_EQ(d.PositionScale, 0);
  // The values still spread over the full height of 50 - 8 = 42 pixels, from 4 to 46.
  EXPECT_EQ(d.Points, (std::vector<TPoint>{{0, 4}, {0, 46}}));
}

TEST_F(TwoColumnDataTest, TraceCurveEdgeCases) {
  const std::vector<float> v{1, -1, 2, -2};
  // start >= end, no increment, one sample in the range: nothing
  EXPECT_TRUE(TraceCurvePoints(v, 0, 2, 2, 1, true, false, 2, 100, 50, 0).empty());
  EXPECT_TRUE(TraceCurvePoints(v, 0, 0, 3, 0, true, false, 2, 100, 50, 0).empty());
  EXPECT_TRUE(TraceCurvePoints(v, 0, 1, 1.2, 1, true, false, 2, 100, 50, 0).empty());
  // Samples 0..5 of a four-sample trace: the first and last two are outside.
  const std::vector<TPoint> h = TraceCurvePoints(v, 1, 0, 5, 1, true, false, 2, 60, 50, 0);
  ASSERT_EQ(h.size(), 6u);
  EXPECT_EQ(h[0], (TPoint{10, 25})); // outside: centre line
  EXPECT_EQ(h[1], (TPoint{20, 25 - 10}));
  EXPECT_EQ(h[4], (TPoint{50, 25 + 20}));
  EXPECT_EQ(h[5].y, 25);
  // Drawn downwards, the 8 pixels at the top are taken off the height first: (40 - 8) / 4 = 8 rows
  // per sample. The zero line lies at x = 5 here, so value -2 ends at -15, left of the image, and
  // is not clipped.
  const std::vector<TPoint> vert = TraceCurvePoints(v, 1, 1, 4, 1, false, true, 2, 50, 40, 8);
  ASSERT_EQ(vert.size(), 4u);
  EXPECT_EQ(vert[0], (TPoint{10 + 5, 8 + 8}));
  EXPECT_EQ(vert[3], (TPoint{-20 + 5, 32 + 8}));
  // No amplitude: every point on its scale-0 line.
  for (const TPoint& p : TraceCurvePoints(v, 1, 1, 4, 1, true, false, 0, 60, 50, 0))
    EXPECT_EQ(p.y, 25);
}

TEST_F(TwoColumnDataTest, PlottedTraceComputesItsMaximum) {
  TImage image(60, 50);
  float maxAbs = 0;
  PlotTraceIntoImage({1, -4, 2}, image, 0, 0, 2, 1, true, true, true, maxAbs, "title", true);
  EXPECT_FLOAT_EQ(maxAbs, 2);
  // The last column of the top row is away from the curve and shows the background colour.
  EXPECT_EQ(image.Canvas().Pixel(59, 0), clAqua);
}

} // namespace
