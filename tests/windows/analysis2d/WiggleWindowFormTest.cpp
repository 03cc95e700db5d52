// The trace window through the 2D window: View > "&WiggleWindow" shows and
// closes it, real mouse moves over the first box redraw it every
// PlotDelay-th move, and its own choices, check boxes, scale buttons, open
// button and mouse read-out act.
#include "WindowTestFixture.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/TraceWindow.h"
#include "datafile/FileHeader.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "shell/SystemRoutines.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/WiggleWindowForm.h"
#include "windows/shell/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using window2dtest::ChooseFiles;

class WiggleWindowFormTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    SystemRoutines = TSystemRoutineGlobals{};
    WiggleWindow = TWiggleWindowGlobals{};
    Settings.PlotDelay = 1;
    window = std::make_unique<TDataAnalysis>();
    Windows.DataAnalysis = window.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window2dtest::TLine line;
    line.Samples = 64;
    ChooseFiles({Raw("LINE1.DAT", line)});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
  }
  void TearDown() override {
    window.reset();
    Windows = TWindowRegistry{};
    WiggleWindow = TWiggleWindowGlobals{};
    window2dtest::ResetWindowGlobals();
  }
  TWiggleWindowForm& Open() {
    window->WiggleWindow1->trigger();
    EXPECT_TRUE(Windows.WiggleWindowForm);
    EXPECT_TRUE(Windows.WiggleWindowForm->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Windows.WiggleWindowForm));
    return *Windows.WiggleWindowForm;
  }
  QPoint PixelOf(double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, time);
    return {x, y};
  }
  // The mouse over the trace window's picture, sent to its window as the
  // window system does.
  static void OverImage(TWiggleWindowForm& form, QPoint p) {
    QTest::mouseMove(form.windowHandle(), form.Image1->mapTo(&form, p));
  }
  // Check boxes and radio buttons take clicks on their indicator and text.
  static void Click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
  // The test's mouse stays where the last test left it; a move to the same
  // place sends no event, so each test moves to places of its own.
  void Move(QPoint p) { QTest::mouseMove(window->Images[1], p); }
  std::string Line(int i) { return Windows.WiggleWindowForm->ListBox1->item(i)->text().toStdString(); }
  // Pixels of the picture that are not the aqua background.
  int Drawn() {
    const QImage& p = Windows.WiggleWindowForm->Image1->Bitmap.Picture();
    int n = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        n += (p.pixel(x, y) & 0xFFFFFF) != 0x00FFFF;
    return n;
  }
  std::unique_ptr<TDataAnalysis> window;
};

TEST_F(WiggleWindowFormTest, TheMenuItemShowsTheWindowAndMovesRedrawItEveryPlotDelayMove) {
  TWiggleWindowForm& form = Open();
  EXPECT_EQ(form.windowTitle(), "act trace");
  Settings.PlotDelay = 3;
  MouseReadouts.MouseMoveCount = 0;
  // Moves 1 and 2 leave the read-out, move 3 draws the trace under the cursor.
  Move(PixelOf(3, 10));
  Move(PixelOf(3, 11));
  EXPECT_EQ(Line(1), "y");
  Move(PixelOf(3, 12));
  EXPECT_EQ(Line(1).substr(0, 3), "t: ");
  EXPECT_GT(WiggleWindow.WiggleXScale, 0);
  EXPECT_EQ(WiggleWindow.WiggleSampleCount, 64);
  EXPECT_GT(Drawn(), 0);
  const std::string before = Line(1);
  Move(PixelOf(4, 30));
  Move(PixelOf(4, 31));
  EXPECT_EQ(Line(1), before);
  Move(PixelOf(4, 32));
  EXPECT_NE(Line(1), before);
  // The item again closes the window.
  window->WiggleWindow1->trigger();
  EXPECT_FALSE(form.isVisible());
  // The close box unchecks the item and keeps the size.
  window->WiggleWindow1->trigger();
  form.resize(300, 500);
  form.close();
  EXPECT_FALSE(window->WiggleWindow1->isChecked());
  EXPECT_EQ(Settings.WiggleWindow.WiggleWindowWidth, form.width());
}

TEST_F(WiggleWindowFormTest, TheSpectrumChoiceAndItsFrequencyScale) {
  TWiggleWindowForm& form = Open();
  Click(form.Choices[1]);
  EXPECT_TRUE(form.SpectrumScaleEdit->isVisible());
  EXPECT_FALSE(form.ViewSecTrace->isVisible());
  Move(PixelOf(5, 20));
  EXPECT_EQ(Line(0), "A: ");
  EXPECT_EQ(Line(1), "f: ");
  const float full = WiggleWindow.WiggleYEnd;
  EXPECT_EQ(WiggleWindow.WiggleSampleCount, 32);
  form.SpectrumScaleEdit->setValue(2);
  Move(PixelOf(5, 21));
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleYEnd, full / 2);
  // The read-out over the spectrum names the frequency.
  OverImage(form, QPoint(40, 100));
  EXPECT_EQ(Line(1).substr(0, 3), "f: ");
  Click(form.Choices[0]);
  EXPECT_FALSE(form.SpectrumScaleEdit->isVisible());
  Move(PixelOf(5, 22));
  OverImage(form, QPoint(41, 100));
  EXPECT_EQ(Line(0).substr(0, 3), "A: ");
  EXPECT_EQ(Line(1).substr(0, 3), "t: ");
}

TEST_F(WiggleWindowFormTest, NormalizeOffShowsTheScaleButtonsThatStepTheWidth) {
  TWiggleWindowForm& form = Open();
  Header.WiggleScale = 2;
  form.FormShow();
  Move(PixelOf(3, 10));
  Click(form.TraceNormalize);
  ASSERT_TRUE(form.SpinButton1Down->isVisible());
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleXScale, 2);
  QTest::mouseClick(form.SpinButton1Down, Qt::LeftButton);
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleXScale, 1.6f);
  QTest::mouseClick(form.SpinButton1Up, Qt::LeftButton);
  EXPECT_FLOAT_EQ(WiggleWindow.WiggleXScale, 1.6f * 1.2f);
  Click(form.TraceNormalize);
  EXPECT_FALSE(form.SpinButton1Down->isVisible());
}

TEST_F(WiggleWindowFormTest, ASecondLineOpensThroughTheDialog) {
  TWiggleWindowForm& form = Open();
  Move(PixelOf(2, 14));
  Click(form.Choices[3]);
  ASSERT_TRUE(form.OpenSecondLine->isVisible());
  window2dtest::TLine second;
  second.Traces = 5;
  second.Samples = 64;
  const std::string file = Raw("SECOND.DAT", second);
  platform::Dialogs::QueueModal("OpenFileDialog1", [file] {
    WiggleWindow.OpenFileName = file;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form.OpenSecondLine, Qt::LeftButton);
  EXPECT_EQ(WiggleWindow.WiggleTraceCount, 5);
  EXPECT_EQ(WiggleWindow.WiggleColumnWidth, (form.Image1->width() - 10 + 2) / 5);
  // Slot 1's header is back.
  EXPECT_EQ(Header.TraceCount, 10);
  Move(PixelOf(2, 15));
  EXPECT_EQ(WiggleWindow.WiggleTraceCount, 5);
  // A cancelled dialog draws nothing new.
  WiggleWindow.WiggleTraceCount = 0;
  QTest::mouseClick(form.OpenSecondLine, Qt::LeftButton);
  EXPECT_EQ(WiggleWindow.WiggleTraceCount, 0);
}

TEST_F(WiggleWindowFormTest, DockingBesideTheWindowOrOverItsBoxes) {
  TWiggleWindowForm& form = Open();
  // A 2D window that leaves room right of it on the screen: a docked window
  // stands within the screen, where the window keeper leaves it.
  window->setGeometry(0, 40, 300, 400);
  SystemRoutines.ScreenWidthPixels = window->screen()->availableGeometry().width();
  Click(form.AutoDock);
  EXPECT_TRUE(form.AutoSize->isChecked());
  EXPECT_FALSE(form.DockedOver());
  EXPECT_FALSE(BoxLayout.WiggleWindowDocked);
  EXPECT_EQ(form.x(), window->frameGeometry().left() + window->frameGeometry().width());
  // Without room right of the 2D window the window stands over its boxes,
  // which make room; unchecking "dock" gives them the full width back.
  Click(form.AutoDock);
  SystemRoutines.ScreenWidthPixels = window->frameGeometry().right();
  Click(form.AutoDock);
  EXPECT_TRUE(form.DockedOver());
  EXPECT_TRUE(BoxLayout.WiggleWindowDocked);
  Click(form.AutoDock);
  EXPECT_FALSE(form.DockedOver());
  EXPECT_FALSE(BoxLayout.WiggleWindowDocked);
  Click(form.AutoSize);
  EXPECT_FALSE(form.AutoSize->isChecked());
}

TEST_F(WiggleWindowFormTest, ANonPositiveWiggleScaleIsSetWhenTheWindowOpensWithoutNormalize) {
  window->WiggleWindow1->trigger();
  TWiggleWindowForm& form = *Windows.WiggleWindowForm;
  Click(form.TraceNormalize);
  window->WiggleWindow1->trigger();
  Header.WiggleScale = 0;
  platform::Dialogs::Reset();
  platform::Dialogs::EnableTestMode();
  window->WiggleWindow1->trigger();
  EXPECT_FLOAT_EQ(Header.WiggleScale, 0.01f);
  EXPECT_EQ(platform::Dialogs::LastText(), "wigglescale < 0 - set to 0.01");
}

} // namespace
