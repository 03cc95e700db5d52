// The faults the random-use soak found, each repeated on its own. They run
// in the soak's program, where undefined behaviour (a downcast of a window
// being deleted, a signed overflow) ends the run as a failure.
#include "WindowTestFixture.h"

#include "analysis2d/AdaptationMode.h"
#include "analysis2d/CoreCommands.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/LayerShowMode.h"
#include "analysis2d/MarkerTable.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PhaseFollower.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickTools.h"
#include "analysis2d/SlotDrawing.h"
#include "analysis2d/ThreeComponentPanel.h"
#include "analysis2d/TwoColumnData.h"
#include "analysis2d/WindowCommands.h"
#include "interpretation/PickSaveMigration.h"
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
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <utility>
#include <vector>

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

namespace {

// Every hook the 2D window's panels and modes set into the engines goes
// with the window (the crosshole testing deletes it and makes another):
// left set, the engines called into a deleted window from the windows that
// outlive it (the pick-save window's borehole view, the layer show).
TEST_F(SoakFindings, EveryHookOfThe2DWindowIsClearedWhenItGoes) {
  testsupport::ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  ASSERT_TRUE(Windows.DataAnalysis);
  const std::vector<std::pair<const char*, std::function<bool()>>> hooks = {
      {"AdaptationModeHooks.ShowPanel", [] { return bool(AdaptationModeHooks.ShowPanel); }},
      {"AdaptationModeHooks.EnableWindow", [] { return bool(AdaptationModeHooks.EnableWindow); }},
      {"AdaptationModeHooks.ExecuteSaveDialog", [] { return bool(AdaptationModeHooks.ExecuteSaveDialog); }},
      {"WindowCommandHooks.ChangeAdaptationParameter", [] { return bool(WindowCommandHooks.ChangeAdaptationParameter); }},
      {"CoreCommandHooks.SyncCoreControls", [] { return bool(CoreCommandHooks.SyncCoreControls); }},
      {"LayerShowModeHooks.ShowLayerShowPanel", [] { return bool(LayerShowModeHooks.ShowLayerShowPanel); }},
      {"LayerShowModeHooks.RunColorDialog", [] { return bool(LayerShowModeHooks.RunColorDialog); }},
      {"MarkerTableHooks.ShowRows", [] { return bool(MarkerTableHooks.ShowRows); }},
      {"MouseReadoutServices.UpdateHodogram", [] { return bool(MouseReadoutServices.UpdateHodogram); }},
      {"MouseReadoutServices.UpdatePositionWindows", [] { return bool(MouseReadoutServices.UpdatePositionWindows); }},
      {"PhaseFollowerHooks.BringToFront", [] { return bool(PhaseFollowerHooks.BringToFront); }},
      {"PickToolHooks.SyncPickTools", [] { return bool(PickToolHooks.SyncPickTools); }},
      {"PickSaveMigrationHooks.ShowBoreholeWindow", [] { return bool(PickSaveMigrationHooks.ShowBoreholeWindow); }},
      {"PickSaveMigrationHooks.ShowCubeView", [] { return bool(PickSaveMigrationHooks.ShowCubeView); }},
      {"SlotDrawingHooks.DrawOverSlot", [] { return bool(SlotDrawingHooks.DrawOverSlot); }},
      {"ThreeComponentPanelHooks.SwitchOffLayerShow", [] { return bool(ThreeComponentPanelHooks.SwitchOffLayerShow); }},
      {"TwoColumnDataHooks.Columns", [] { return bool(TwoColumnDataHooks.Columns); }},
      {"PickCommandHooks.SyncPickPanel", [] { return bool(PickCommandHooks.SyncPickPanel); }},
      {"DataAnalysisHooks.SyncControls", [] { return bool(DataAnalysisHooks.SyncControls); }},
  };
  int setBefore = 0;
  for (const auto& [name, isSet] : hooks) setBefore += isSet();
  EXPECT_EQ(setBefore, static_cast<int>(hooks.size())) << "the window sets every hook listed";
  delete Windows.DataAnalysis.data();
  for (const auto& [name, isSet] : hooks) EXPECT_FALSE(isSet()) << name << " outlives the 2D window";
}

// A window deleted while one of its edits has the focus and holds a typed
// value: the base destructors take the focus (the edit reports its editing
// finished) and delete the parts (lists and tabs report their changes);
// none of that reaches the window, whose own members are gone by then.
class TEditWindow : public TShellForm {
public:
  explicit TEditWindow(int& calls) : TShellForm("EditWindow", "edit window"), calls_(calls) {
    Edit = new QLineEdit(this);
    connect(Edit, &QLineEdit::editingFinished, this, [this] { ++calls_; });
    connect(Edit, &QLineEdit::textChanged, this, [this] { ++calls_; });
  }
  QLineEdit* Edit;

private:
  int& calls_;
};

TEST_F(SoakFindings, NoPartOfAWindowBeingDeletedReachesIt) {
  int calls = 0;
  auto* w = new TEditWindow(calls);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  w->Edit->setFocus();
  QTest::keyClicks(w->Edit, "12");
  ASSERT_TRUE(w->Edit->hasFocus());
  ASSERT_GT(calls, 0);
  calls = 0;
  delete w;
  EXPECT_EQ(calls, 0);
}

// The same for every window of the full layout: each is shown, one of its
// edits takes the focus and a typed value, and the window is deleted; a
// handler that reached the deleted window ends the run under the sanitizers.
TEST_F(SoakFindings, EveryWindowDeletedWhileAnEditHasTheFocus) {
  testsupport::ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  std::vector<QPointer<TShellForm>> forms;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TShellForm*>(w)) forms.emplace_back(f);
  ASSERT_GT(forms.size(), 10u);
  int deleted = 0, focused = 0;
  for (QPointer<TShellForm>& f : forms) {
    if (!f) continue;
    SCOPED_TRACE(f->objectName().toStdString());
    f->show();
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f) || !f) continue;
    for (QLineEdit* e : f->findChildren<QLineEdit*>())
      if (e->isVisibleTo(f) && e->isEnabled() && !e->isReadOnly()) {
        e->setFocus();
        QTest::keyClicks(e, "12");
        ++focused;
        break;
      }
    if (!f) continue;
    delete f.data();
    ++deleted;
  }
  EXPECT_GT(deleted, 10);
  EXPECT_GT(focused, 10);
}

} // namespace

namespace {

// The 3D window's "copy" with a clipboard scale of 1e30 and the colour bars
// shown: the view's height saturated and the colour bars' allowance was
// added past the 32-bit range. The sizes are held to the largest picture
// allowed, the copy is refused with its message, and the window stays.
TEST_F(SoakFindings, ThreeDCopyOfAHugeScaleWithColourBars) {
  testsupport::ShellEnvironment env("Korvexw");
  CreateStartupWindows();
  QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
  ASSERT_TRUE(Windows.Kor3DAnalysis);
  Windows.Kor3DAnalysis->show();
  Windows.Kor3DAnalysis->ShowColorBars->setChecked(true);
  platform::Dialogs::QueueInput(std::string("1e30"));
  QTest::mouseClick(Windows.Kor3DAnalysis->SpeedButton0, Qt::LeftButton);
  ASSERT_TRUE(Windows.Kor3DAnalysis);
  EXPECT_FALSE(platform::Dialogs::Shown().empty());
  platform::Dialogs::Reset();
}

} // namespace
