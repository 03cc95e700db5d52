#include "windows/modelling/LinearRegressionForm.h"

#include "model/EditValues.h"
#include "modelling/ModelRecord.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/modelling/LinearRegressionSegments.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

using platform::Dialogs;

// Points at x = 0, 1, ..., 30 on two continuous broken lines with the
// velocities v1 (series 1) and v2 (series 2) in the segments 1..11, 11..21,
// 21..31, intercepts taken at xmin.
struct TThreeSegments {
  float XMin = 4;
  float V1[3] = {0.1f, 0.2f, 0.4f};
  float V2[3] = {0.12f, 0.25f, 0.5f};
  float T0 = 2;
  float Time(const float* v, float x) const {
    float t = T0 - XMin / v[0];
    for (int s = 0; s < 3; ++s) {
      const float a = 10.0f * s, b = 10.0f * (s + 1);
      if (x > a) t += (std::min(x, b) - a) / v[s];
    }
    return t;
  }
  void Fill() const {
    std::vector<float> x, t1, t2;
    for (int i = 0; i <= 30; ++i) {
      x.push_back(static_cast<float>(i));
      t1.push_back(Time(V1, x.back()));
      t2.push_back(Time(V2, x.back()));
    }
    SetLinearRegressionPoints(x, t1, t2, XMin);
    SetRegressionSegments({1, 11, 21, 31});
  }
  // The time at xmin of the straight line of segment s (0-based).
  float Intercept(const float* v, int s) const {
    const float a = 10.0f * s;
    return Time(v, a) + (XMin - a) / v[s];
  }
};

float Entry(const std::vector<float>& column, int k) { return column[static_cast<std::size_t>(k - 1)]; }
int Boundary(int k) { return EditValueTable.EditValueTraceNumbers[static_cast<std::size_t>(k - 1)]; }

TEST(LinearRegressionSegments, FittedVelocitiesAreTheReciprocalSlopes) {
  const TThreeSegments lines;
  lines.Fill();
  ASSERT_EQ(RegressionSegmentCount(), 3);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_NEAR(Entry(EditValueTable.EditValueTimes, 2 * s + 2), lines.V1[s], 1e-5 * lines.V1[s]);
    EXPECT_NEAR(Entry(EditValueTable.EditValuePositions, 2 * s + 2), lines.V2[s], 1e-5 * lines.V2[s]);
    EXPECT_NEAR(Entry(EditValueTable.EditValueTimes, 2 * s + 1), lines.Intercept(lines.V1, s), 1e-3);
    EXPECT_NEAR(Entry(EditValueTable.EditValuePositions, 2 * s + 1), lines.Intercept(lines.V2, s), 1e-3);
  }
  // The mean of both series, seismic velocities per ms shown per s.
  EXPECT_NEAR(SegmentMeanVelocity(2, RegressionVelocityScale(10)), 1000 * (0.2 + 0.25) / 2, 1e-2);
  EXPECT_NEAR(SegmentMeanVelocity(2, RegressionVelocityScale(0)), (0.2 + 0.25) / 2, 1e-6);
}

TEST(LinearRegressionSegments, BoundariesAreFoundAndDraggedByTheirRules) {
  const TThreeSegments lines;
  lines.Fill();
  const TRegressionPlot plot = RegressionPlotFor(340, 240); // 10 pixels a metre
  ASSERT_TRUE(plot.Scaled());
  ASSERT_EQ(plot.PixelX(10), 140);
  // At the shared column of point 11 the side of the mouse decides.
  EXPECT_EQ(FindNearestSegmentBoundary(plot, 139), 2);
  EXPECT_EQ(FindNearestSegmentBoundary(plot, 141), 3);
  EXPECT_EQ(FindNearestSegmentBoundary(plot, 40), 1);

  struct Case {
    int press, move;
    std::vector<int> after; // the six boundary entries
    bool moved;
  };
  const Case cases[] = {
      // The end of segment 1 takes the start of segment 2 along.
      {139, 190, {1, 16, 16, 21, 21, 31}, true},
      // The start of segment 2 takes the end of segment 1 along.
      {141, 80, {1, 5, 5, 21, 21, 31}, true},
      // First and last stay.
      {40, 100, {1, 11, 11, 21, 21, 31}, false},
      {340, 250, {1, 11, 11, 21, 21, 31}, false},
      // Towards the next boundary it stops where that segment keeps two
      // points.
      {139, 330, {1, 20, 20, 21, 21, 31}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.press << " -> " << c.move);
    lines.Fill();
    StartRegressionDrag(plot, c.press);
    EXPECT_TRUE(LinearRegression.Dragging);
    EXPECT_EQ(DragRegressionBoundary(plot, c.move), c.moved);
    std::vector<int> got;
    for (int k = 1; k <= 6; ++k) got.push_back(Boundary(k));
    EXPECT_EQ(got, c.after);
  }
  // After a move every segment is fitted again: 1..16 is no straight line
  // any more, so its velocity lies between those of the two it spans.
  lines.Fill();
  StartRegressionDrag(plot, 139);
  DragRegressionBoundary(plot, 190);
  const float v = Entry(EditValueTable.EditValueTimes, 2);
  EXPECT_GT(v, lines.V1[0]);
  EXPECT_LT(v, lines.V1[1]);

  // One segment: nothing to select, nothing taken over.
  SetRegressionSegments({1, 31});
  StartRegressionDrag(plot, 40);
  EXPECT_FALSE(LinearRegression.Dragging);
  TModelLayerRecord layer{};
  EXPECT_FALSE(TakeOverRegressionVelocities(layer, 1));
  EXPECT_EQ(Pt(layer, 5).Par[0], 0);
}

class LinearRegressionFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Modelling = TModellingGlobals{};
    auto& m = EnsureModelData();
    m.WaveCode = 10;
    for (int i = 1; i <= 31; ++i) Pt(m.Layers[1], i).X = static_cast<float>(i - 1);
    m.Layers[1].Count = 31;
    Modelling.ActualLayer = 1;
    Dialogs::Reset();
  }
  testsupport::ShellEnvironment env{"Korvexw"};
};

TEST_F(LinearRegressionFormTest, DragAndTakeOverThroughTheWindow) {
  // A seismic fit of 1.5 m/ms in every segment becomes 1500 m/s.
  std::vector<float> x, t1, t2;
  for (int i = 0; i <= 30; ++i) {
    x.push_back(static_cast<float>(i));
    t1.push_back(static_cast<float>(i) / 1.5f);
    t2.push_back(1 + static_cast<float>(i) / 1.5f);
  }
  SetLinearRegressionPoints(x, t1, t2, 0);
  SetRegressionSegments({1, 11, 21, 31});
  bool shown = false, stayedOpen = false;
  QString readout;
  Dialogs::QueueModal("LinearRegressionForm", [&] {
    TLinearRegressionForm* f = LinearRegressionForm();
    if (!f) return int(platform::mrCancel);
    f->show();
    f->resize(720, 480);
    QApplication::processEvents();
    shown = f->windowTitle() == "velocity determination using linear regression" && f->isVisible();
    const TRegressionPlot plot = RegressionPlotFor(f->Image1.Width(), f->Image1.Height());
    const int column = plot.PixelX(10);
    // Drag the end of segment 1 to point 16 with the mouse.
    QTest::mousePress(f->Image1View, Qt::LeftButton, {}, QPoint(column - 1, 100));
    QTest::mouseMove(f->Image1View, QPoint(plot.PixelX(15), 100));
    QTest::mouseRelease(f->Image1View, Qt::LeftButton, {}, QPoint(plot.PixelX(15), 100));
    if (f->ShowCoordinates1->count() == 3) readout = f->ShowCoordinates1->item(2)->text();
    QTest::mouseClick(f->TakeOverButton, Qt::LeftButton);
    stayedOpen = f->isVisible();
    return int(f->result());
  });
  RunLinearRegressionWindow(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(stayedOpen);
  EXPECT_EQ(Boundary(2), 16);
  EXPECT_EQ(Boundary(3), 16);
  EXPECT_EQ(readout, "m: 1500");
  const TModelLayerRecord& layer = Modelling.ModelData->Layers[1];
  for (int j : {1, 16, 31}) EXPECT_NEAR(Pt(layer, j).Par[0], 1500, 0.05) << j;
  EXPECT_EQ(LinearRegressionForm(), nullptr);
}

TEST_F(LinearRegressionFormTest, OneSegmentTakesNothingOverAndStaysOpen) {
  std::vector<float> x{0, 1, 2, 3}, t1{0, 1, 2, 3}, t2{1, 2, 3, 4};
  SetLinearRegressionPoints(x, t1, t2, 0);
  SetRegressionSegments({1, 4});
  bool open = false;
  QStringList readout;
  Dialogs::QueueModal("LinearRegressionForm", [&] {
    TLinearRegressionForm* f = LinearRegressionForm();
    f->show();
    QApplication::processEvents();
    // Before the mouse moves the read-out shows its three captions.
    readout.clear();
    for (int i = 0; i < f->ShowCoordinates1->count(); ++i) readout.push_back(f->ShowCoordinates1->item(i)->text());
    QTest::mouseClick(f->TakeOverButton, Qt::LeftButton);
    open = f->isVisible();
    // "close" takes over first (nothing here) and closes.
    QTest::mouseClick(f->CloseButton, Qt::LeftButton);
    open = open && !f->isVisible();
    return int(platform::mrCancel);
  });
  RunLinearRegressionWindow(nullptr);
  EXPECT_EQ(readout, (QStringList{"x:", "y:", "m:"}));
  EXPECT_TRUE(open);
  EXPECT_EQ(Pt(Modelling.ModelData->Layers[1], 2).Par[0], 0);
}

} // namespace
