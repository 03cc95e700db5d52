// A window the 3D window runs modally ("Generate single &Timeslices") closed
// every way while its modal loop runs: Escape given as a display gives it
// (to the window with the keyboard focus), the close box (a close event to
// its QWindow), its own "close" button, and the 3D window closed under it by
// the program. Each way the dialog goes once, when its run has ended, and
// the 3D window stays or goes as it was told.
#include "windows/analysis3d/Kor3DWindowFixture.h"

#include "windows/shell/CloseDuringRun.h"
#include "windows/volume3d/TimeSlicesForm.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

enum class TModalClose { Escape, CloseBox, CloseButton, OwnerClosed };

class Kor3DModalWindowsTest : public Kor3DWindowTest, public ::testing::WithParamInterface<TModalClose> {};

TEST_P(Kor3DModalWindowsTest, TheDialogGoesOnceWhicheverWayItIsClosed) {
  const TModalClose way = GetParam();
  const QPointer<TKor3DAnalysis> owner(w);
  QPointer<TGenerateTimeslices> dialog;
  bool modal = false, closed = false;
  platform::Dialogs::QueueModal("GenerateTimeslices", [&] {
    dialog = w->findChild<TGenerateTimeslices*>();
    EXPECT_TRUE(dialog);
    if (!dialog) return int(platform::mrCancel);
    // The timers are the dialog's own: they go with it.
    QTimer::singleShot(50, dialog.data(), [&] {
      modal = QApplication::activeModalWidget() == dialog.data();
      switch (way) {
      case TModalClose::Escape:
        if (QWindow* focus = QGuiApplication::focusWindow()) QTest::keyClick(focus, Qt::Key_Escape);
        break;
      case TModalClose::CloseBox:
        windowtest::CloseWindow(dialog, windowtest::TCloseWay::CloseBox);
        break;
      case TModalClose::CloseButton:
        QTest::mouseClick(dialog->CloseButton, Qt::LeftButton);
        break;
      case TModalClose::OwnerClosed:
        owner->close();
        // The owner waits for the dialog's run: it is still shown.
        EXPECT_TRUE(owner && owner->isVisible());
        if (dialog) dialog->reject();
        break;
      }
      closed = true;
    });
    // A dialog still open long after is closed by the test.
    QTimer::singleShot(5000, dialog.data(), [&dialog] {
      if (dialog && dialog->isVisible()) dialog->reject();
    });
    return dialog->exec();
  });
  w->GenerateTimeslicesfrom2Dlines1->trigger();
  windowtest::SettleEvents();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(dialog);
  if (way == TModalClose::OwnerClosed) {
    EXPECT_FALSE(owner);
    EXPECT_FALSE(Windows.Kor3DAnalysis);
  } else {
    ASSERT_TRUE(owner);
    EXPECT_TRUE(owner->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, Kor3DModalWindowsTest,
                         ::testing::Values(TModalClose::Escape, TModalClose::CloseBox, TModalClose::CloseButton,
                                           TModalClose::OwnerClosed),
                         [](const auto& info) {
                           switch (info.param) {
                           case TModalClose::Escape:
                             return "Escape";
                           case TModalClose::CloseBox:
                             return "CloseBox";
                           case TModalClose::CloseButton:
                             return "CloseButton";
                           default:
                             return "OwnerClosed";
                           }
                         });

} // namespace
