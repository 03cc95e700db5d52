// 3D picks in the 2D window through its controls: two parallel lines side
// by side, picks pressed on either line, and every replot lays each pick
// onto the line near which it was set, with both bin calculations.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/ThreeDPickDisplay.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Ten traces 1 apart along x; the second line 50 further north.
window2dtest::TLine ParallelLine(double north) {
  window2dtest::TLine line;
  line.PlotMode = "Wigglemode";
  line.Receiver = [north](int t, double& x, double& y) {
    x = t - 1;
    y = north;
  };
  return line;
}

class DataAnalysisThreeDPicksTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    PlotWindowState = TPlotWindowState{};
    window = std::make_unique<TDataAnalysis>();
    window->show();
    // A desktop's size: the pick panel's rows and both boxes fit.
    window->resize(1600, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window2dtest::ChooseFiles({Raw("LINEB.DAT", ParallelLine(50)), Raw("LINEA.DAT", ParallelLine(0))});
    window->rohdata14->trigger();
    ASSERT_EQ(DisplayWindows.DisplayedLineCount, 2);
    QTest::mouseClick(window->SpeedPick, Qt::LeftButton);
    QTest::mouseClick(window->PickUse3DPicks, Qt::LeftButton, {},
                      QPoint(6, window->PickUse3DPicks->height() / 2));
    ASSERT_TRUE(PlotWindowState.PickUse3DPicks);
  }
  void TearDown() override {
    window.reset();
    PlotWindowState = TPlotWindowState{};
    ThreeDPickBins = TThreeDPickBins{};
    window2dtest::ResetWindowGlobals();
  }
  void Press(int box, double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, box, distance, time);
    QTest::mouseClick(window->Images[static_cast<std::size_t>(box)], Qt::LeftButton, Qt::NoModifier,
                      QPoint(x, y));
    QCoreApplication::processEvents();
  }
  // Whether pick i is drawn in box n around its distance and time (its
  // symbol may cross a wiggle of the same colour at its centre).
  static bool Drawn(int box, std::int32_t i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    int x = 0, y = 0;
    DataToPixel(x, y, box, p.Distance, p.Time);
    const QImage& shown = DataAnalysisBox(box).Image->Picture().Picture();
    const QImage& clean = DataAnalysisBox(box).Work->Picture().Picture();
    for (int v = std::max(0, y - 3); v <= std::min(shown.height() - 1, y + 3); ++v)
      for (int u = std::max(0, x - 3); u <= std::min(shown.width() - 1, x + 3); ++u)
        if (shown.pixel(u, v) != clean.pixel(u, v)) return true;
    return false;
  }
  std::unique_ptr<TDataAnalysis> window;
};

} // namespace

TEST_F(DataAnalysisThreeDPicksTest, EachLineShowsThePicksSetNearItAfterEveryReplot) {
  Press(2, 4, 10);
  Press(1, 2, 5);
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 1).RecY, 50);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 2).RecY, 0);
  EXPECT_TRUE(Drawn(2, 1));
  EXPECT_TRUE(Drawn(1, 2));

  const auto check = [](const char* step) {
    EXPECT_TRUE(Drawn(2, 1)) << step;
    EXPECT_FALSE(Drawn(1, 1)) << step;
    EXPECT_TRUE(Drawn(1, 2)) << step;
    EXPECT_FALSE(Drawn(2, 2)) << step;
    EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).ShotNo, 2) << step;
    EXPECT_EQ(PickAt(PickSets.ActualPicks, 2).ShotNo, 1) << step;
    // The drawing leaves the picks where they were set.
    EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 1).Distance, 4) << step;
  };
  QTest::mouseClick(window->SpeedButton10, Qt::LeftButton);
  check("reset");
  QTest::mouseClick(window->SpeedButton6, Qt::LeftButton);
  check("plot");

  // "exact": within half a trace of a trace of the line.
  window->PickUse3DBinCalculation->setFocus();
  QTest::keyClick(window->PickUse3DBinCalculation, Qt::Key_Down);
  ASSERT_EQ(ThreeDPickBins.Calculation, 1);
  QTest::mouseClick(window->SpeedButton10, Qt::LeftButton);
  check("exact");

  // A bin wide enough to reach the other line shows both picks on both.
  window->PickUse3DBinCalculation->setFocus();
  QTest::keyClick(window->PickUse3DBinCalculation, Qt::Key_Up);
  window->PickUse3DPicksBin->setValue(60);
  EXPECT_TRUE(Drawn(1, 1));
  EXPECT_TRUE(Drawn(2, 2));
}
