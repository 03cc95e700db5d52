// Picking with the mouse in the 2D window: presses, drags and releases on
// box 1 of the window as the program builds it, with the pick panel's own
// kind, action and code controls.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickGestures.h"
#include "datafile/FileHeader.h"
#include "interpretation/PickFiles.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

using window2dtest::ChooseFiles;

class DataAnalysisMousePickingTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    Settings.PlotDelay = 1;
    window = std::make_unique<TDataAnalysis>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    window2dtest::ResetWindowGlobals();
  }
  void Open(const window2dtest::TLine& line = {}) {
    ChooseFiles({Raw("LINE1.DAT", line)});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    QTest::mouseClick(window->SpeedPick, Qt::LeftButton);
    ASSERT_TRUE(PickPanelState.SpeedPickDown);
  }
  QWidget* Box() { return window->Images[1]; }
  QPoint PixelOf(double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, time);
    return {x, y};
  }
  void Click(double distance, double time, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Box(), button, Qt::NoModifier, PixelOf(distance, time));
  }
  void Choose(QRadioButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  void Tick(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  static std::vector<std::int32_t> Traces() {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 1; i <= PickSets.ActualPickCount; ++i)
      v.push_back(PickAt(PickSets.ActualPicks, i).TraceNo);
    return v;
  }
  static int MarksOverWork() { return window2dtest::MarksOverWork(); }
  std::unique_ptr<TDataAnalysis> window;
};

TEST_F(DataAnalysisMousePickingTest, ClicksSetChangeAndRemovePicksDrawnInBoxOne) {
  Open();
  ASSERT_TRUE(window->ManualPick->isChecked());
  ASSERT_TRUE(window->SetButton->isChecked());
  Click(3, 6);
  Click(7, 12);
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{4, 8}));
  const TPickRecord& first = PickAt(PickSets.ActualPicks, 1);
  EXPECT_DOUBLE_EQ(first.Distance, 3.0);
  EXPECT_NEAR(first.Time, 6.0, 1.0);
  EXPECT_EQ(first.Code, PickSets.PickCode);
  // Drawn at once: the picture differs from its clean copy, and the pick's
  // place on screen is the pressed pixel within rounding.
  EXPECT_GT(MarksOverWork(), 0);
  int x = 0, y = 0;
  DataToPixel(x, y, 1, first.Distance, first.Time);
  EXPECT_LE(std::abs(x - PixelOf(3, 6).x()), 1);
  EXPECT_LE(std::abs(y - PixelOf(3, 6).y()), 1);

  // "change" moves the pick nearest in distance to the new time.
  Choose(window->ChangeButton);
  Click(7.2, 15);
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 2).Time, 15.0, 1.0);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 2).TraceNo, 8);

  // "remove" takes the pick nearest on screen; the other stays drawn.
  Choose(window->RemoveButton);
  Click(3, 7);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{8}));
  EXPECT_GT(MarksOverWork(), 0);
  Click(8, 15);
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  EXPECT_EQ(MarksOverWork(), 0);

  // "reset" starts afresh with "set".
  PickPanelState.ConfirmPickActions = false;
  QTest::mouseClick(window->ResetPick, Qt::LeftButton);
  EXPECT_TRUE(window->SetButton->isChecked());
  Click(4, 8);
  EXPECT_EQ(PickSets.ActualPickCount, 1);
}

TEST_F(DataAnalysisMousePickingTest, CodeIncreaseDoubleControlAndPressesOutsideTheSection) {
  Open();
  Tick(window->IncreasePickCode);
  window->PickCodeEdit->setValue(4);
  for (double d : {1.0, 2.0, 5.0})
    Click(d, 5);
  ASSERT_EQ(PickSets.ActualPickCount, 3);
  for (std::int32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(PickAt(PickSets.ActualPicks, i).Code, 4 + i);
  EXPECT_EQ(window->PickCodeEdit->value(), 7);

  // With the automatic control a second pick on a trace is refused.
  Tick(window->IncreasePickCode);
  Tick(window->RemoveDoublePicksAuto);
  Click(2, 10);
  EXPECT_EQ(PickSets.ActualPickCount, 3);

  // Beyond the end of the shown section nothing is picked.
  Click(9.8, 5);
  EXPECT_EQ(PickSets.ActualPickCount, 3);
}

TEST_F(DataAnalysisMousePickingTest, ContinuousDragPicksForwardOnlyAndRightClickTogglesTheAction) {
  Open();
  Choose(window->ContinuousPick);
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(1, 5));
  for (double d : {2.0, 3.0, 2.0, 5.0})
    QTest::mouseMove(Box(), PixelOf(d, 6));
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(5, 6));
  // The backwards step to distance 2 sets nothing; the jump from 3 to 5
  // fills the trace it skipped.
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
  EXPECT_FALSE(PickGestures.ContinuousPickActive);
  // A move without the button held after the release adds nothing.
  QTest::mouseMove(Box(), PixelOf(8, 6));
  EXPECT_EQ(PickSets.ActualPickCount, 5);

  Click(5, 6, Qt::RightButton);
  EXPECT_TRUE(window->ChangeButton->isChecked());
  Click(5, 6, Qt::RightButton);
  EXPECT_TRUE(window->SetButton->isChecked());
  Choose(window->RemoveButton);
  Click(5, 6, Qt::RightButton);
  EXPECT_TRUE(window->RemoveButton->isChecked());

  // A remove drag takes away the stretch it passes.
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(1, 6));
  QTest::mouseMove(Box(), PixelOf(2, 6));
  QTest::mouseMove(Box(), PixelOf(3, 6));
  QTest::mouseMove(Box(), PixelOf(4, 6));
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(4, 6));
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{6}));
}

// In flipped and rotated displays a pick lands where it was pressed.
class DataAnalysisMousePickingDisplayTest : public DataAnalysisMousePickingTest,
                                            public ::testing::WithParamInterface<int> {};

TEST_P(DataAnalysisMousePickingDisplayTest, NewPickSitsAtThePressedPixel) {
  PlotSettings.FlipYAxis = GetParam() == 1;
  PlotSettings.Rotate90Degree = GetParam() == 2;
  Open();
  const QPoint pressed = PixelOf(5, 7);
  QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, pressed);
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  const TPickRecord& p = PickAt(PickSets.ActualPicks, 1);
  EXPECT_EQ(p.TraceNo, 6);
  int x = 0, y = 0;
  DataToPixel(x, y, 1, p.Distance, p.Time);
  EXPECT_LE(std::abs(x - pressed.x()), 1);
  EXPECT_LE(std::abs(y - pressed.y()), 1);
}

INSTANTIATE_TEST_SUITE_P(Displays, DataAnalysisMousePickingDisplayTest, ::testing::Values(0, 1, 2));

} // namespace
