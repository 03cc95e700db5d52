// The single chart window through its controls: the three plot routines,
// the read-out under real mouse moves, interpolation and block shift by
// clicks on the chart, smoothing, the zoom choice, the clipboard copies and
// the close in mode 0.
#include "analysis2d/SingleChart.h"
#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "platform/widgets/LineChart.h"
#include "windows/analysis2d/SingleChartForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <map>

namespace {

// Drives the single chart window with real clicks and mouse moves, then checks the chart, the
// shared table and the clipboard. Each test starts from ten traces of value 5 with a spacing of 1,
// and the form opened for the sender Other. The form edits SingleChartTable in place and passes
// cell texts to SetCell, which the fixture keeps in a map; closing may call ReleaseViewColumn,
// which it counts. A plot routine has to run before a test clicks on the chart, because At takes
// its pixels from the chart's current scales.
class SingleChartFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    Header = THeaderGlobals{};
    Header.TraceIncrement = 1;
    SingleChartTable = TSingleChartTable{};
    SingleChartTable.Column = 7;
    SingleChartTable.ColumnTitle = "rec.-z";
    SingleChartTable.Values = std::vector<double>(10, 5.0);
    // Rows count traces from 1 while Values counts from 0, so the key {3, 7} holds the text of
    // Values[2] in column 7.
    SingleChartTable.SetCell = [this](int row, int column, const std::string& text) {
      cells[{row, column}] = text;
    };
    SingleChartTable.ReleaseViewColumn = [this] { ++released; };
    form = SingleChartForm();
    form->show();
    form->FormShow(TSingleChartSender::Other);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  void TearDown() override {
    delete form;
    // Both callbacks capture this fixture, so the table that holds them is replaced before the
    // fixture goes away.
    SingleChartTable = TSingleChartTable{};
    Header = THeaderGlobals{};
  }
  QPoint At(double x, double y) const { return form->ActualChart->ToPixel(x, y).toPoint(); }
  void ClickChart(double x, double y, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(form->ActualChart, b, {}, At(x, y));
  }

  TSingleChartForm* form = nullptr;
  std::map<std::pair<int, int>, std::string> cells;
  int released = 0;
};

TEST_F(SingleChartFormTest, ConstantColumnGetsItsTinyRangeAndTheReadoutFollowsTheMouse) {
  form->ShowSingleChart(true);
  EXPECT_DOUBLE_EQ(form->ActualChart->YRange.Low, 5);
  // Equal values alone would give a range without height. Points on this column need a y between 5
  // and 5.0005 to lie inside the plot.
  EXPECT_DOUBLE_EQ(form->ActualChart->YRange.High, 5.0005);
  EXPECT_DOUBLE_EQ(form->ActualChart->XRange.High, 9);
  EXPECT_EQ(form->ActualChart->Caption, "rec.-z");
  // The line starts at the origin and has one draw-to per trace.
  ASSERT_EQ(form->ActualChart->Items().size(), 11u);
  EXPECT_EQ(form->ActualChart->Items()[0].What, platform::TLineChart::TItem::Move);
  const QPoint p = At(2.6, 5.0002);
  QTest::mouseMove(form->ActualChart, p);
  // At rounds to a whole pixel, so the expected text is built from that pixel converted back, not
  // from 2.6 and 5.0002.
  const QPointF c = form->ActualChart->ToChart(p);
  EXPECT_EQ(form->MouseCoordinates->text().toStdString(),
            SingleChartReadout(TSingleChartMode::TraceHeaderColumn, c.x(), c.y(), 1));
  // Trace 1 lies at x 0, so x 2.6 is nearest to x 3, which is trace 4.
  EXPECT_TRUE(form->MouseCoordinates->text().startsWith("trace 4 "));
}

TEST_F(SingleChartFormTest, TwoClicksInterpolateTheTableAndEveryClickCopiesTheChart) {
  for (std::size_t i = 0; i < 10; ++i)
    SingleChartTable.Values[i] = static_cast<double>(i);
  form->ShowSingleChart(true);
  QApplication::clipboard()->clear();
  QTest::mouseClick(form->Interpolate, Qt::LeftButton);
  ASSERT_TRUE(form->Interpolate->isChecked());
  ClickChart(2.2, 1);
  EXPECT_TRUE(form->SecondValue->isChecked());
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  // Emptied again, so that the next check can only pass if the second click copies the chart
  // itself.
  QApplication::clipboard()->clear();
  ClickChart(6.4, 8);
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  EXPECT_TRUE(form->FirstValue->isChecked());
  EXPECT_FALSE(form->Interpolate->isChecked());
  // Traces 3..7 lie on the line between the two clicked points.
  const double y0 = SingleChartTable.Values[2], y1 = SingleChartTable.Values[6];
  // The ends are read from the table because a clicked y is only as exact as one pixel. With ends
  // near 1 and 8, trace 5 moves from 4 to about 4.5.
  EXPECT_NEAR(SingleChartTable.Values[4], (y0 + y1) / 2, 1e-9);
  EXPECT_EQ(SingleChartTable.Values[0], 0);
  EXPECT_EQ(SingleChartTable.Values[7], 7);
  // Both clicked traces are written along with the three between them; traces outside keep their
  // values and get no cell text.
  EXPECT_EQ(cells.size(), 5u);
  EXPECT_TRUE(cells.count({3, 7}));
  // The replot after the edit kept the scales.
  EXPECT_DOUBLE_EQ(form->ActualChart->YRange.High, 9);
}

TEST_F(SingleChartFormTest, BlockShiftAndAWrongShiftText) {
  SingleChartTable.SmoothShotCoordinates = true;
  form->ShowSingleChart(true);
  QTest::mouseClick(form->BlockShift, Qt::LeftButton);
  form->BlockShiftValue->setText("abc");
  QTest::mouseClick(form->Interpolate, Qt::LeftButton);
  ClickChart(1.5, 5.0001);
  ClickChart(3.5, 5.0001);
  // The text is converted at the second click. When that fails, no value changes and the second
  // point stays the one awaited, so after the correction only the second click is repeated.
  EXPECT_EQ(platform::Dialogs::LastText(), "'abc' is not a valid floating point value");
  EXPECT_TRUE(form->SecondValue->isChecked());
  EXPECT_EQ(SingleChartTable.Values[1], 5);
  form->BlockShiftValue->setText("0.5");
  ClickChart(3.5, 5.0001);
  EXPECT_DOUBLE_EQ(SingleChartTable.Values[1], 5.5);
  // The shift is added to both end traces as well: 5 + 0.5 at indices 1 and 3, while index 4 keeps
  // 5.
  EXPECT_DOUBLE_EQ(SingleChartTable.Values[3], 5.5);
  EXPECT_DOUBLE_EQ(SingleChartTable.Values[4], 5);
  // With SmoothShotCoordinates set, the text of trace 2 is expected in column 4, although the
  // table's Column is 7.
  EXPECT_EQ(cells[std::make_pair(2, 4)], "5.5");
}

TEST_F(SingleChartFormTest, ZoomChoiceTakesTheLeftButtonAndSmoothingTheShownRange) {
  for (std::size_t i = 0; i < 10; ++i)
    SingleChartTable.Values[i] = (i % 2) ? 10 : 0;
  form->ShowSingleChart(true);
  QTest::mouseClick(form->ZoomChoice->button(1), Qt::LeftButton);
  EXPECT_EQ(form->ActualChart->MouseAction, platform::TChartMouseAction::ZoomDrag);
  // A drag zooms to traces 1..6 (x 0..5).
  QTest::mousePress(form->ActualChart, Qt::LeftButton, {}, At(0, 9));
  QTest::mouseMove(form->ActualChart, At(5.0, 1));
  QTest::mouseRelease(form->ActualChart, Qt::LeftButton, {}, At(5.0, 1));
  // The tolerance allows for the drag ending on a whole pixel instead of exactly at x 5.
  EXPECT_NEAR(form->ActualChart->XRange.High, 5, 0.05);
  // With a zoom choice the left button sets no interpolation point.
  QTest::mouseClick(form->Interpolate, Qt::LeftButton);
  ClickChart(1, 5);
  EXPECT_TRUE(form->FirstValue->isChecked());
  QTest::mouseClick(form->Interpolate, Qt::LeftButton);
  form->SmoothFactorValue->setValue(2);
  QTest::mouseClick(form->Smooth, Qt::LeftButton);
  EXPECT_EQ(SingleChartTable.Values[9], 10) << "outside the zoom";
  // In place: trace 2 is already smoothed when trace 3 is.
  EXPECT_NEAR(SingleChartTable.Values[2], (10.0 / 3 + 0 + 10) / 3, 1e-9);
  // "no" replots at full extent.
  QTest::mouseClick(form->ZoomChoice->button(0), Qt::LeftButton);
  EXPECT_EQ(form->ActualChart->MouseAction, platform::TChartMouseAction::None);
  EXPECT_DOUBLE_EQ(form->ActualChart->XRange.High, 9);
}

TEST_F(SingleChartFormTest, CoverageAndVelocityDepthModes) {
  form->FormShow(TSingleChartSender::CmpCoverage);
  EXPECT_FALSE(form->CoordinatePanel->isVisible());
  EXPECT_EQ(form->windowTitle(), "view graph");
  form->ShowSingleChart01(2, 4, 1, {0, 0, 3, 7, 5}, "CMP coverage");
  EXPECT_DOUBLE_EQ(form->ActualChart->XRange.Low, 2);
  EXPECT_DOUBLE_EQ(form->ActualChart->YRange.High, 7);
  QTest::mouseMove(form->ActualChart, At(3, 4));
  EXPECT_TRUE(form->MouseCoordinates->text().startsWith("x: "));
  EXPECT_TRUE(form->MouseCoordinates->text().contains("   y: "));
  form->FormShow(TSingleChartSender::SavePick);
  // Entries 1 to 3 are plotted and entry 0 is not, or the ranges below would reach down to 0. The
  // x range 1000 to 2000 gets 100 more on either side.
  form->ShowSingleChart02(1, 3, {0, 1000, 1500, 2000}, {0, 1, 2, 4}, "velocity depth", false);
  EXPECT_DOUBLE_EQ(form->ActualChart->XRange.Low, 900);
  EXPECT_DOUBLE_EQ(form->ActualChart->XRange.High, 2100);
  // Low is the larger number: the axis is reversed, so that depth grows downwards.
  EXPECT_DOUBLE_EQ(form->ActualChart->YRange.Low, 4);
  EXPECT_DOUBLE_EQ(form->ActualChart->YRange.High, 1);
  // A range set by hand shows that Replot computes the scales of the last plot again and does not
  // just repaint.
  form->ActualChart->XRange = {0, 1};
  QTest::mouseClick(form->Replot, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(form->ActualChart->XRange.Low, 900);
  // A coloured mark comes out black in the black-and-white copy.
  form->ActualChart->DataColor = Qt::red;
  form->ActualChart->MarkAt(1500, 2, 8);
  const auto redPixels = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) == qRgb(255, 0, 0);
    return n;
  };
  // The colour picture must contain red first; otherwise finding none in the black-and-white copy
  // would prove nothing.
  EXPECT_GT(redPixels(form->ActualChart->Picture(false)), 0);
  QApplication::clipboard()->clear();
  QTest::mouseClick(form->SpeedButton7, Qt::LeftButton);
  const QImage bw = QApplication::clipboard()->image();
  ASSERT_FALSE(bw.isNull());
  EXPECT_EQ(redPixels(bw), 0);
  form->close();
  // The window was last opened for SavePick, so closing it leaves the table's column alone.
  EXPECT_EQ(released, 0);
}

TEST_F(SingleChartFormTest, ClosingAColumnChartReleasesViewGraph) {
  QTest::mouseClick(form->Grid, Qt::LeftButton);
  EXPECT_EQ(form->ActualChart->Grid, platform::TChartGrid::DotLines);
  // SetUp opened the window for Other, whose close releases the column once. The form has to
  // outlive its close, because TearDown deletes it.
  form->close();
  EXPECT_EQ(released, 1);
}

} // namespace
