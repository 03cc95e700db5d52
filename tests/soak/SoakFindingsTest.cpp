// The faults the random-use soak found, each repeated on its own. They run
// in the soak's program, where undefined behaviour (a downcast of a window
// being deleted, a signed overflow) ends the run as a failure.
#include "WindowTestFixture.h"

#include "model/Settings.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

class SoakFindings : public ::testing::Test {
protected:
  void SetUp() override { window2dtest::ResetWindowGlobals(); }
  void TearDown() override { window2dtest::ResetWindowGlobals(); }
};

// The 3D window deleted while its cube view is open: the cube view, its
// child, used to go in the window's base destructor and call back into the
// half-deleted 3D window to raise its "3D cube" item.
TEST_F(SoakFindings, ThreeDWindowDeletedWithItsCubeViewOpen) {
  testsupport::ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
  ASSERT_TRUE(Windows.Kor3DAnalysis);
  Windows.Kor3DAnalysis->N3Dcube1->trigger();
  QPointer<TCube3DForm> cube = TCube3DForm::Instance();
  ASSERT_TRUE(cube);
  ASSERT_EQ(cube->parent(), Windows.Kor3DAnalysis.data());
  delete Windows.Kor3DAnalysis.data();
  EXPECT_FALSE(cube);
  EXPECT_EQ(TCube3DForm::Instance(), nullptr);
}

} // namespace

namespace {

// The 3D window sets the web map's slice-option hook; the map (the 2D
// window's) outlived the 3D window and called the hook into it when its
// "show slices" box was clicked.
TEST_F(SoakFindings, WebMapOutlivesTheThreeDWindowThatSetItsHook) {
  testsupport::ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  if (!Windows.GPSMapForm) Windows.GPSMapForm = new TGPSMapForm(Windows.DataAnalysis);
  QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
  ASSERT_TRUE(Windows.Kor3DAnalysis);
  ASSERT_TRUE(Windows.GPSMapForm->OnSliceOptionsChanged);
  delete Windows.Kor3DAnalysis.data();
  EXPECT_FALSE(Windows.GPSMapForm->OnSliceOptionsChanged);
  Windows.GPSMapForm->show();
  QTest::mouseClick(Windows.GPSMapForm->ShowSlices, Qt::LeftButton);
}

} // namespace

namespace {

// The web map of the fixed-array viewer outlives a 2D window that took it
// for its "gps map" (the crosshole testing replaces the 2D window): the
// map's close found the deleted window through its close hook.
TEST_F(SoakFindings, WebMapOfAnotherWindowClosedAfterThe2DWindowWent) {
  testsupport::ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  ASSERT_TRUE(Windows.FixedArray3D_Form && Windows.DataAnalysis);
  Windows.GPSMapForm = new TGPSMapForm(Windows.FixedArray3D_Form);
  QPointer<TGPSMapForm> map = Windows.GPSMapForm.data();
  Windows.DataAnalysis->show();
  Windows.DataAnalysis->gpsmap1->setChecked(true);
  Windows.DataAnalysis->gpsmap1Click();
  ASSERT_TRUE(map);
  ASSERT_TRUE(map->OnClosed);
  delete Windows.DataAnalysis.data();
  map->show();
  map->close();
  EXPECT_TRUE(map);
}

} // namespace

namespace {

// The plot-options window deleted while one of its edits has the focus:
// the base destructors took the focus away and the edit's "editing
// finished" called into the half-deleted window.
TEST_F(SoakFindings, PlotOptionsDeletedWhileAnEditHasTheFocus) {
  testsupport::ShellEnvironment env("Korvex2DLite");
  CreateStartupWindows();
  ASSERT_TRUE(Windows.PlotOptions);
  Windows.PlotOptions->show();
  Windows.PlotOptions->activateWindow();
  QLineEdit* edit = Windows.PlotOptions->PointMinValueEdit;
  edit->setFocus();
  QTest::keyClicks(edit, "12");
  delete Windows.PlotOptions.data();
  EXPECT_FALSE(Windows.PlotOptions);
}

} // namespace
