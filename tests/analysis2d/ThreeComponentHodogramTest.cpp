// The hodogram at the cursor: the station's first trace handed back, the
// component pair of the plane, the window start choices, and the points in
// the picture.
#include "analysis2d/ThreeComponentHodogram.h"

#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "model/PlotWindowState.h"

#include <gtest/gtest.h>

namespace {

class ThreeComponentHodogram : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    PlotWindowState = TPlotWindowState{};
    window2dtest::TLine line;
    line.FormatCode = 3;
    line.Traces = 6;
    line.Samples = 10;
    line.TimeIncrement = 1;
    line.Trace = [](int t, TTraceHeaderRecord& h) { h.FieldRecordNumber = (t - 1) % 3 + 1; };
    // Trace t, sample i: t * 100 + i, so every value names its trace and sample.
    line.Sample = nullptr;
    file = Raw("LINE3C.DAT", line);
    Header.DataFileNames[1] = file;
  }
  void TearDown() override { PlotWindowState = TPlotWindowState{}; }
  std::string file;
};

} // namespace

TEST_F(ThreeComponentHodogram, PlaneComponentsAndTheStationsFirstTrace) {
  std::int32_t trace = 5; // component 2 of the second station
  THodogram h = ComputeHodogram(file, 3, 2, trace, 1, 2);
  EXPECT_EQ(trace, 4);
  ASSERT_TRUE(h.Drawn);
  EXPECT_EQ(h.HorizontalLabel, "y (East)");
  EXPECT_EQ(h.VerticalLabel, "x (North)");
  // f = round(2 / 1) + 1 = 3: samples 3, 4, 5 of trace 5 (y) and trace 4 (x).
  EXPECT_EQ(h.Horizontal, (std::vector<float>{503, 504, 505}));
  EXPECT_EQ(h.Vertical, (std::vector<float>{403, 404, 405}));
  EXPECT_EQ(h.Maximum, 505);
  EXPECT_EQ(Header.TraceCount, 6); // slot 1's header again

  PlotWindowState.ThreeCompPlanes = 1;        // "xz"
  PlotWindowState.ThreeCompAnalysisStart = 2; // "-window": 3 samples earlier, before the start 0
  trace = 6;
  h = ComputeHodogram(file, 3, 2, trace, 1, 3);
  EXPECT_EQ(trace, 4);
  EXPECT_EQ(h.HorizontalLabel, "x (North)");
  EXPECT_EQ(h.Horizontal, (std::vector<float>{0, 401, 402}));
  EXPECT_EQ(h.Vertical, (std::vector<float>{0, 601, 602}));
  // Component 2 lies outside "xz": nothing drawn.
  trace = 5;
  EXPECT_FALSE(ComputeHodogram(file, 3, 2, trace, 1, 2).Drawn);
}

TEST_F(ThreeComponentHodogram, NoWindowOrNoFileDrawsNothing) {
  std::int32_t trace = 1;
  EXPECT_FALSE(ComputeHodogram(file, 0.4, 2, trace, 1, 1).Drawn); // g = 0
  EXPECT_FALSE(ComputeHodogram(file, 0, 2, trace, 1, 1).Drawn);
  EXPECT_FALSE(ComputeHodogram("", 3, 2, trace, 1, 1).Drawn);
  EXPECT_EQ(trace, 1);
}

TEST(ThreeComponentHodogramPoints, ScaleAndTheCentre) {
  THodogram h;
  h.Horizontal = {0, 0};
  h.Vertical = {0, 0};
  for (const auto& p : HodogramPoints(h, 100, 80, 10)) { // all zero: every mark at the centre
    EXPECT_EQ(p.X, 50);
    EXPECT_EQ(p.Y, 40);
  }
  h.Horizontal = {2, -1};
  h.Vertical = {1, -2};
  h.Maximum = 2;
  const auto points = HodogramPoints(h, 100, 80, 10); // r = 40 - 12 = 28, scale 14
  EXPECT_EQ(points[0].X, 78);
  EXPECT_EQ(points[0].Y, 26);
  EXPECT_EQ(points[1].X, 36);
  EXPECT_EQ(points[1].Y, 68);
}
