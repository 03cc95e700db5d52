// The full layout (the program korvexw): every module window opens from its
// button and from its menu item, and is a window of its own on the desktop:
// not kept above the main window, minimised alone. Beside a modal window the
// modal window's rule holds, and "enter 3D-fixed array" shows the viewer
// modally above the 3D window.
#include "app/ProgramEntry.h"
#include "platform/widgets/ModelessWindows.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/fixedarray/Kor3DScanForm.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/refraction/TravelTimeAnalysisForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"
#include "windows/velocity/KorNmoForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

struct TModule {
  const char* Name;
  std::function<QAction*()> Item;
  std::function<QToolButton*()> Button; // null: no button
  std::function<QWidget*()> Window;
};

TKorvexWin& Main() { return *Windows.KorvexWin; }

std::vector<TModule> Modules() {
  return {
      {"2D-data-analysis", [] { return Main().N2Ddataanalysis1; }, [] { return Main().Button2Ddataanalysis; },
       [] { return static_cast<QWidget*>(Windows.DataAnalysis.data()); }},
      {"CMP velocity analysis", [] { return Main().CMPvelocityanalysis1; }, [] { return Main().ButtonCMPVelAnalysis; },
       [] { return static_cast<QWidget*>(Windows.KorNmoForm.data()); }},
      {"3D-datainterpretation", [] { return Main().N3Ddatainterpretation1; },
       [] { return Main().Button3Ddatainterpretation; },
       [] { return static_cast<QWidget*>(Windows.Kor3DAnalysis.data()); }},
      {"modelling", [] { return Main().modelling1; }, [] { return Main().ButtonModelling; },
       [] { return static_cast<QWidget*>(Windows.ModellingForm.data()); }},
      {"traveltime analysis", [] { return Main().traveltimeanalysis1; },
       [] { return Main().ButtonTravelTimeAnalysis; },
       [] { return static_cast<QWidget*>(Windows.TravelTimeAnalysisForm.data()); }},
      {"3D-fixed array", [] { return Main().N3Dfixedarray1; }, nullptr,
       [] { return static_cast<QWidget*>(Windows.FixedArray3D_Form.data()); }},
      {"Scan 3D", [] { return Main().Scan3D1; }, nullptr,
       [] { return static_cast<QWidget*>(Windows.Kor3DScanForm.data()); }},
  };
}

class ModuleWindows : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.Program();
    Settings.ProgramDataDirectory = env.Program();
    Main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
  }
  // The program korvexw's own title.
  testsupport::ShellEnvironment env{kFullLayoutTitle};
};

::testing::AssertionResult ShownAsOwnWindow(QWidget* w) {
  if (!w) return ::testing::AssertionFailure() << "not made";
  if (!w->isVisible()) return ::testing::AssertionFailure() << "not shown";
  if (!QTest::qWaitForWindowExposed(w)) return ::testing::AssertionFailure() << "not exposed";
  if (w->windowType() != Qt::Window) return ::testing::AssertionFailure() << "not a normal window";
  if (w->windowHandle()->transientParent())
    return ::testing::AssertionFailure() << "kept above " << w->windowHandle()->transientParent()->objectName().toStdString();
  if (!platform::IsOwnWindow(w)) return ::testing::AssertionFailure() << "not a window of its own";
  return ::testing::AssertionSuccess();
}

TEST_F(ModuleWindows, EachOpensFromItsMenuItemAndItsButtonAsAWindowOfItsOwn) {
  EXPECT_EQ(StartupState.ApplicationTitle, "Korvexw");
  for (const TModule& m : Modules()) {
    SCOPED_TRACE(m.Name);
    QAction* item = m.Item();
    ASSERT_TRUE(item && item->isVisible() && item->isEnabled());
    item->trigger();
    EXPECT_TRUE(ShownAsOwnWindow(m.Window()));
    if (!m.Window()) continue;
    m.Window()->close();
    QApplication::processEvents();
    if (!m.Button) continue;
    QToolButton* button = m.Button();
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(ShownAsOwnWindow(m.Window()));
    if (m.Window()) m.Window()->close();
    QApplication::processEvents();
  }
  // The print set-up keeps its caption.
  ASSERT_TRUE(Windows.KorvexPrint);
  EXPECT_EQ(Windows.KorvexPrint->windowTitle(), "Korvexw - WinPrint");
}

// Minimised through the window system, a module window goes alone: the main
// window stays shown, and the other way round; the menu item brings the
// minimised window back.
TEST_F(ModuleWindows, AModuleWindowIsMinimisedAlone) {
  QTest::mouseClick(Main().ButtonModelling, Qt::LeftButton);
  QWidget* modelling = Windows.ModellingForm;
  ASSERT_TRUE(ShownAsOwnWindow(modelling));
  QTest::mouseClick(Main().ButtonCMPVelAnalysis, Qt::LeftButton);
  QWidget* velocity = Windows.KorNmoForm;
  ASSERT_TRUE(ShownAsOwnWindow(velocity));
  modelling->windowHandle()->showMinimized();
  QApplication::processEvents();
  EXPECT_TRUE(modelling->isMinimized());
  EXPECT_TRUE(Main().isVisible());
  EXPECT_FALSE(Main().isMinimized());
  EXPECT_FALSE(velocity->isMinimized());
  Main().windowHandle()->showMinimized();
  QApplication::processEvents();
  EXPECT_TRUE(Main().isMinimized());
  EXPECT_FALSE(velocity->isMinimized());
  EXPECT_TRUE(velocity->isVisible());
  Main().windowHandle()->showNormal();
  Main().modelling1->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(modelling->isMinimized());
  EXPECT_TRUE(ShownAsOwnWindow(modelling));
  // Raised through the window system, the main window takes the front and
  // the module window stays shown.
  Main().windowHandle()->raise();
  Main().windowHandle()->requestActivate();
  QApplication::processEvents();
  EXPECT_TRUE(modelling->isVisible());
  EXPECT_FALSE(modelling->isMinimized());
}

// Opened while a modal window runs, a module window belongs to the modal
// window (it takes input and stays above it); opened again afterwards it is
// a window of its own again.
TEST_F(ModuleWindows, BesideAModalWindowTheModalWindowsRuleHolds) {
  QDialog modal(&Main());
  modal.setObjectName("SomeModalDialog");
  bool ran = false;
  QTimer::singleShot(0, &modal, [&] {
    ran = true;
    Main().modelling1->trigger();
    QWidget* modelling = Windows.ModellingForm;
    ASSERT_TRUE(modelling && modelling->isVisible());
    EXPECT_EQ(modelling->windowType(), Qt::Dialog);
    EXPECT_EQ(modelling->windowHandle()->transientParent(), modal.windowHandle());
    EXPECT_FALSE(platform::IsOwnWindow(modelling));
    modelling->close();
    modal.reject();
  });
  modal.exec();
  EXPECT_TRUE(ran);
  Main().modelling1->trigger();
  EXPECT_TRUE(ShownAsOwnWindow(Windows.ModellingForm));
}

// "enter 3D-fixed array" runs the viewer modally; the way it is shown keeps
// it above the 3D window, and afterwards the menu item opens it as a window
// of its own again.
TEST_F(ModuleWindows, TheFixedArrayViewerIsModalAboveThe3DWindow) {
  Main().N3Dfixedarray1->trigger();
  QWidget* viewer = Windows.FixedArray3D_Form;
  ASSERT_TRUE(ShownAsOwnWindow(viewer));
  QTest::mouseClick(Main().Button3Ddatainterpretation, Qt::LeftButton);
  TKor3DAnalysis* window3D = Windows.Kor3DAnalysis;
  ASSERT_TRUE(ShownAsOwnWindow(window3D));
  window3D->enter3DFixedArray->trigger();
  const auto& run = Dialogs::ModalsRun();
  EXPECT_NE(std::find(run.begin(), run.end(), "FixedArray3D_Form"), run.end());
  // What the modal run does.
  platform::ShowModalAbove(viewer, window3D);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), viewer);
  EXPECT_EQ(viewer->windowHandle()->transientParent(), window3D->windowHandle());
  viewer->close();
  platform::EndModalShow(viewer);
  EXPECT_FALSE(viewer->isModal());
  Main().N3Dfixedarray1->trigger();
  EXPECT_TRUE(ShownAsOwnWindow(viewer));
}

} // namespace
