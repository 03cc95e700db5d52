// The compact layout runs the 2D window modally. Every window it opens
// beside itself must take input: these tests run the 2D window through its
// real event loop, as the program does, open its modeless windows and click
// one of their controls through the window system, which (unlike an event
// sent to a widget) honours modality.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "procdialogs/TraceEditDialogLink.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

// The first check box of the window that a user can click.
QCheckBox* ClickableCheckBox(QWidget* window) {
  for (QCheckBox* box : window->findChildren<QCheckBox*>())
    if (box->isVisible() && box->isEnabled() && box->window() == window) return box;
  return nullptr;
}

// A click at the control's centre, delivered to its top-level window the way
// the window system delivers a user's click.
void ClickThroughWindowSystem(QWidget* control) {
  QWidget* window = control->window();
  const QPoint at = control->mapTo(window, control->rect().center());
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// Clicks a check box of the window through the window system and tells
// whether the check box took the click.
::testing::AssertionResult TakesAClick(QWidget* window) {
  if (!window || !window->isVisible()) return ::testing::AssertionFailure() << "the window is not shown";
  if (!window->windowHandle()) return ::testing::AssertionFailure() << "the window has no window handle";
  QCheckBox* box = ClickableCheckBox(window);
  if (!box) return ::testing::AssertionFailure() << "no check box to click";
  const bool before = box->isChecked();
  ClickThroughWindowSystem(box);
  if (box->isChecked() == before)
    return ::testing::AssertionFailure() << "\"" << box->objectName().toStdString() << "\" of "
                                         << window->objectName().toStdString() << " ignored the click";
  ClickThroughWindowSystem(box); // back as it was
  return ::testing::AssertionSuccess();
}

QAction* Item(const char* name) { return Windows.DataAnalysis->findChild<QAction*>(name); }

struct TOpenCase {
  const char* What;
  std::function<void()> Open;
  std::function<QWidget*()> Shown;
};

// Runs body inside the modal 2D window's own event loop and ends the loop.
void InModalDataAnalysis(const std::function<void(TDataAnalysis&)>& body) {
  Dialogs::QueueModal("DataAnalysis", [&] {
    TDataAnalysis& w = *Windows.DataAnalysis;
    QTimer::singleShot(0, &w, [&] {
      body(w);
      w.reject();
    });
    return w.exec();
  });
  Windows.KorvexWin->FormActivate();
}

class ModelessFromModal : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvex2DLite");
    CreateStartupWindows();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  // A small Korvex line through "load", so that the windows that work on the
  // primary line open.
  void LoadLine(TDataAnalysis& w) {
    const std::string file = window2dtest::WriteLine(input.str(), "LINE1.DAT");
    Dialogs::QueueModal("OpenFileDialog1", [file] {
      DataAnalysisState.OpenFileDialog1.Files = {file};
      DataAnalysisState.OpenFileDialog1.FilterIndex = 10; // "Korvex files"
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(w.SpeedButton8, Qt::LeftButton);
  }
  std::unique_ptr<testsupport::ShellEnvironment> env;
  testsupport::TempDir input;
};

TEST_F(ModelessFromModal, EveryModelessWindowOfTheModal2DWindowTakesClicks) {
  bool ran = false;
  InModalDataAnalysis([&](TDataAnalysis& w) {
    ran = true;
    ASSERT_EQ(QApplication::activeModalWidget(), &w);
    LoadLine(w);
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    const std::vector<TOpenCase> cases = {
        {"F2 plot options", [&] { QTest::keyClick(w.windowHandle(), Qt::Key_F2); },
         [] { return static_cast<QWidget*>(Windows.PlotOptions); }},
        {"1D-Filter", [] { Item("N1DFilter1")->trigger(); },
         [] { return static_cast<QWidget*>(Windows.OneDProcessing); }},
        {"Gain", [] { Item("Gain1")->trigger(); },
         [] { return static_cast<QWidget*>(Windows.TraceInterpolationProcessing); }},
        {"global settings", [&] { w.globalsettings1->trigger(); },
         [] { return static_cast<QWidget*>(Windows.GlobalSettingsForm); }},
    };
    for (const TOpenCase& c : cases) {
      SCOPED_TRACE(c.What);
      c.Open();
      QWidget* shown = c.Shown();
      ASSERT_NE(shown, nullptr);
      EXPECT_TRUE(TakesAClick(shown));
      // The modal window itself still takes input.
      EXPECT_EQ(QApplication::activeModalWidget(), &w);
      shown->close();
    }
  });
  EXPECT_TRUE(ran);
}

// A modeless window opened from a modal window that the 2D window itself
// runs: "enter plot options" of the geometry and processing panel.
TEST_F(ModelessFromModal, PlotOptionsOfTheModalPanelTakeClicks) {
  bool clicked = false;
  InModalDataAnalysis([&](TDataAnalysis& w) {
    LoadLine(w);
    TKorvexw2DLiteGeometry_Processing* panel = Windows.Korvexw2DLiteGeometry_Processing;
    ASSERT_NE(panel, nullptr);
    QTimer::singleShot(0, panel, [&] {
      auto* button = panel->findChild<QPushButton*>("Options1SpeedButton");
      ASSERT_NE(button, nullptr);
      ClickThroughWindowSystem(button);
      EXPECT_TRUE(Windows.PlotOptions->isVisible());
      clicked = TakesAClick(Windows.PlotOptions);
      Windows.PlotOptions->close();
      panel->reject();
    });
    panel->exec();
  });
  EXPECT_TRUE(clicked);
}


// "seismic crosshole testing" runs the 2D window modally and then deletes it.
// The trace-editing window opened beside it had been lent the modal window as
// its parent: it stays the registry's window, alive after the deletion, and
// the sequence window's close still reaches it through its hooks.
TEST(ModelessFromModalDeletion, RegistryWindowOutlivesTheModalWindowThatLentItAParent) {
  window2dtest::ResetWindowGlobals();
  {
    testsupport::ShellEnvironment env("Korvexw");
    CreateStartupWindows();
    QPointer<QWidget> traceEdit = Windows.TraceInterpolationProcessing.data();
    ASSERT_TRUE(traceEdit);
    QWidget* ownParent = traceEdit->parentWidget();
    bool joined = false;
    Dialogs::QueueModal("DataAnalysis", [&] {
      TDataAnalysis& w = *Windows.DataAnalysis;
      QTimer::singleShot(0, &w, [&] {
        Item("Gain1")->trigger();
        joined = traceEdit && traceEdit->isVisible() && traceEdit->parentWidget() == &w;
        if (Windows.SequenceProcessing) Windows.SequenceProcessing->show();
        w.reject();
      });
      return w.exec();
    });
    QPointer<TDataAnalysis> old = Windows.DataAnalysis.data();
    Windows.KorvexWin->seismiccrossholetesting1->trigger();
    EXPECT_TRUE(joined);
    EXPECT_TRUE(old.isNull() || old.data() != Windows.DataAnalysis.data());
    ASSERT_TRUE(traceEdit) << "the trace-editing window was deleted with the 2D window";
    EXPECT_EQ(traceEdit->parentWidget(), ownParent);
    EXPECT_TRUE(traceEdit->isWindow());
    // The sequence window's close calls the trace-editing window's hooks.
    ASSERT_TRUE(Windows.SequenceProcessing);
    Windows.SequenceProcessing->close();
    traceEdit->close();
    // A window that goes takes its hooks with it.
    delete traceEdit.data();
    EXPECT_FALSE(TraceEditDialogLink.SetSequenceProcessingCheck);
    EXPECT_FALSE(TraceEditDialogLink.ResetAllFilterChecked);
    EXPECT_FALSE(TraceEditDialogLink.ChooseFkFilter);
    EXPECT_FALSE(TraceEditDialogLink.ReplayStep);
    if (Windows.SequenceProcessing) Windows.SequenceProcessing->close();
  }
  window2dtest::ResetWindowGlobals();
}

// A window joined to a modal window that is deleted while still shown (not
// ended first) is given back before the modal window's children go.
TEST(ModelessFromModalDeletion, ShownModalWindowDeletedGivesItsJoinedWindowsBack) {
  window2dtest::ResetWindowGlobals();
  {
    testsupport::ShellEnvironment env("Korvexw");
    CreateStartupWindows();
    QPointer<QWidget> traceEdit = Windows.TraceInterpolationProcessing.data();
    ASSERT_TRUE(traceEdit);
    auto* modal = new QDialog;
    modal->setWindowModality(Qt::ApplicationModal);
    modal->show();
    ASSERT_EQ(QApplication::activeModalWidget(), modal);
    traceEdit->show();
    EXPECT_EQ(traceEdit->parentWidget(), modal);
    delete modal;
    ASSERT_TRUE(traceEdit);
    EXPECT_NE(traceEdit->parentWidget(), modal);
    EXPECT_TRUE(traceEdit->isVisible());
    traceEdit->close();
  }
  window2dtest::ResetWindowGlobals();
}

} // namespace
