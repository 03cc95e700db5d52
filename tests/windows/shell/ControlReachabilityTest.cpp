// Every button, check box, combo box, menu item and key binding of the
// windows that start-up creates acts on something: it has a receiver, and
// the hooks the windows' commands call through are set. The allow-list
// names the controls whose features are not part of the program yet; an
// entry goes when its feature comes.
#include "analysis2d/BoxLayout.h"
#include "app/ProgramEntry.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/WindowCommands.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportRun.h"
#include "exchange/ImportTraceHeaderUpdate.h"
#include "geometry/TraceHeaderImport.h"
#include "graphics/PlotOptionsState.h"
#include "procdialogs/TraceEditDialogLink.h"
#include "WindowTestFixture.h"
#include "model/Settings.h"
#include "support/ShellTestSupport.h"
#include "support/WindowWalk.h"
#include "support/SyntheticProfile.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/fixedarray/FixedArray3DForm.h"
#include "windows/fixedarray/Kor3DScanForm.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/ImageEffectsForm.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DProcessingForm.h"
#include "windows/analysis3d/Kor3DTools.h"
#include "windows/volume3d/TimeSlicesForm.h"
#include "windows/analysis3d/Use3DInterpolationForm.h"
#include "windows/modelling/ModelTableForm.h"
#include "windows/modelling/LinearRegressionForm.h"
#include "windows/modelling/LinearRegressionSegments.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/refraction/TravelTimeAnalysisForm.h"
#include "windows/velocity/KorNmoForm.h"
#include "windows/velocity/KorNmoForm.h"
#include "windows/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Controls (window/control) and hooks whose features are not built yet,
// with the feature they wait for.
const std::map<std::string, std::string> kNotBuiltYet = {
};

// Check boxes that only say how another control acts: that control reads
// them when it is pressed (and its tests tick them), so they need no handler
// of their own. With the control that reads each.
const std::map<std::string, std::string> kReadByAnotherControl = {
    {"KorNmoForm/GenerateCoreFile", "TwoDModelSave, Create2DLayerRasterFile"},
    {"Kor3DAnalysis/Cube3DScrollSwitchMode", "TrackBar2 in the scroll planes"},
    {"KorvexWin/Cube3DScrollSwitchMode", "TrackBar2 in the scroll planes"},
};

// QObject::isSignalConnected is protected; a pointer to it taken through a
// derived class may be called on any object.
struct TSignalAccess : QObject {
  using QObject::isSignalConnected;
  using QObject::receivers;
};

bool Connected(const QObject* o, const QMetaMethod& signal) {
  constexpr auto isConnected = &TSignalAccess::isSignalConnected;
  return (o->*isConnected)(signal);
}

template <typename F> bool ConnectedTo(const QObject* o, F signal) {
  return Connected(o, QMetaMethod::fromSignal(signal));
}

bool ActionActs(const QAction* a);

bool ButtonActs(const QAbstractButton* b) {
  // A tool button listens to its own pressed and released signals (for its
  // menu), so those count only when something else listens too; one that
  // stands for an action acts when the action does.
  constexpr auto receiversOf = &TSignalAccess::receivers;
  const auto* tool = qobject_cast<const QToolButton*>(b);
  if (tool && tool->defaultAction() && ActionActs(tool->defaultAction())) return true;
  if (tool && tool->menu()) return true;
  const int own = tool ? 1 : 0;
  if (ConnectedTo(b, &QAbstractButton::clicked) || ConnectedTo(b, &QAbstractButton::toggled) ||
      (b->*receiversOf)(SIGNAL(pressed())) > own || (b->*receiversOf)(SIGNAL(released())) > own)
    return true;
  const QButtonGroup* group = b->group();
  return group &&
         (ConnectedTo(group, &QButtonGroup::buttonClicked) || ConnectedTo(group, &QButtonGroup::idClicked) ||
          ConnectedTo(group, &QButtonGroup::buttonToggled) || ConnectedTo(group, &QButtonGroup::idToggled));
}

bool ComboActs(const QComboBox* c) {
  return ConnectedTo(c, &QComboBox::activated) || ConnectedTo(c, &QComboBox::currentIndexChanged) ||
         ConnectedTo(c, &QComboBox::currentTextChanged) || ConnectedTo(c, &QComboBox::textActivated);
}

// The menus an action stands in connect to its triggered signal themselves
// (menu bars do not); an action acts when something else listens too.
bool ActionActs(const QAction* a) {
  constexpr auto receiversOf = &TSignalAccess::receivers;
  int own = 0;
  for (const QObject* o : a->associatedObjects())
    if (qobject_cast<const QMenu*>(o)) ++own;
  return (a->*receiversOf)(SIGNAL(triggered(bool))) > own || ConnectedTo(a, &QAction::toggled);
}

std::string NameOf(const QObject* o, const QString& text) {
  return o->objectName().isEmpty() ? "(unnamed) " + text.toStdString() : o->objectName().toStdString();
}

// The controls of one window that a user can see in this layout and that
// act on nothing.
void CollectDead(QWidget* window, std::vector<std::string>& dead) {
  const std::string w = window->objectName().toStdString() + "/";
  const auto seenByUser = [window](const QWidget* c) { return c->isVisibleTo(window); };
  for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    // The arrows of scroll bars, spin boxes and the like are Qt's own.
    if (b->objectName().startsWith("qt_") || !seenByUser(b)) continue;
    if (!ButtonActs(b)) dead.push_back(w + NameOf(b, b->text()));
  }
  for (const QComboBox* c : window->findChildren<QComboBox*>())
    if (seenByUser(c) && !ComboActs(c)) dead.push_back(w + NameOf(c, c->currentText()));
  // Captions that act as buttons say so by a clicked() signal of their own.
  for (const QLabel* c : window->findChildren<QLabel*>()) {
    if (!seenByUser(c)) continue;
    const QMetaObject* meta = c->metaObject();
    const int clicked = meta->indexOfSignal("clicked()");
    if (clicked >= 0 && !Connected(c, meta->method(clicked))) dead.push_back(w + NameOf(c, c->objectName()));
  }
  std::set<const QAction*> seen;
  const auto check = [&](const QList<QAction*>& actions) {
    for (const QAction* a : actions) {
      if (a->isSeparator() || a->menu() || !a->isVisible() || !seen.insert(a).second) continue;
      if (!ActionActs(a)) dead.push_back(w + NameOf(a, a->text()));
    }
  };
  for (const QMenu* menu : window->findChildren<QMenu*>())
    check(menu->actions());
  for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
    check(bar->actions());
}

template <typename F> void CheckHook(const char* name, const F& hook, std::vector<std::string>& dead) {
  if (!hook) dead.push_back(std::string("hook ") + name);
}

std::vector<std::string> DeadControlsAndHooks() {
  std::vector<std::string> dead;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (!window->objectName().isEmpty() && Windows.CreationOrder.size() > 0) CollectDead(window, dead);
  for (const auto& b : Windows.DataAnalysis->KeyBindings)
    if (!b.Action) dead.push_back("DataAnalysis/key " + std::string(b.Name));
#define KORVEX_CHECK_HOOK(hooks, member) CheckHook(#hooks "." #member, hooks.member, dead)
  KORVEX_CHECK_HOOK(DataAnalysisHooks, ExecuteOpenFileDialog);
  KORVEX_CHECK_HOOK(DataAnalysisHooks, SyncControls);
  KORVEX_CHECK_HOOK(DataAnalysisHooks, RebuildRecentFileMenu);
  KORVEX_CHECK_HOOK(DataAnalysisHooks, SpeedButton8Click);
  KORVEX_CHECK_HOOK(PlotScaleZoomServices, ShowPlotOptions);
  KORVEX_CHECK_HOOK(PlotScaleZoomServices, SaveZoomValues);
  KORVEX_CHECK_HOOK(PlotScaleZoomServices, RunProjectDirectory);
  KORVEX_CHECK_HOOK(PlotScaleZoomServices, RunAboutBox);
  KORVEX_CHECK_HOOK(WindowCommandHooks, ViewPicksOnGpsMap);
  KORVEX_CHECK_HOOK(WindowCommandHooks, ChangeAdaptationParameter);
  KORVEX_CHECK_HOOK(WindowCommandHooks, AutoscrollRunning);
  KORVEX_CHECK_HOOK(WindowCommandHooks, StopAutoscroll);
  KORVEX_CHECK_HOOK(WindowCommandHooks, RestoreSavedZoom);
  KORVEX_CHECK_HOOK(ImportRunHooks, ExecuteOpenDialog);
  KORVEX_CHECK_HOOK(ImportRunHooks, ExecuteSaveDialog);
  KORVEX_CHECK_HOOK(ImportRunHooks, ShowScsiTapeInput);
  KORVEX_CHECK_HOOK(ImportRunHooks, Import3DRadarHdf5);
  KORVEX_CHECK_HOOK(ImportRunHooks, Import3DRadarScanFiles);
  KORVEX_CHECK_HOOK(ImportRunHooks, ShowTraceHeaderTable);
  KORVEX_CHECK_HOOK(ImportEngineHooks, UpdateTraceHeadersFromGps);
  KORVEX_CHECK_HOOK(ImportTraceHeaderUpdateHooks, ExecuteOpenGpsDialog);
  KORVEX_CHECK_HOOK(GeometryImportHooks, MarkerCommentCode);
  KORVEX_CHECK_HOOK(TraceEditDialogLink, ResetAllFilterChecked);
  KORVEX_CHECK_HOOK(TraceEditDialogLink, ChooseFkFilter);
  KORVEX_CHECK_HOOK(TraceEditDialogLink, SetSequenceProcessingCheck);
  KORVEX_CHECK_HOOK(TraceEditDialogLink, ReplayStep);
  const TPlotOptionsCallerHooks& plot = PlotOptionsCallerHooks(kPlotCallerDataAnalysis);
  KORVEX_CHECK_HOOK(plot, Reset);
  KORVEX_CHECK_HOOK(plot, Replot);
  KORVEX_CHECK_HOOK(plot, RecreateAppPalette);
  KORVEX_CHECK_HOOK(plot, VerticalScroll);
#undef KORVEX_CHECK_HOOK
  return dead;
}

TEST(ControlReachability, EveryControlActsOrWaitsForItsFeature) {
  std::set<std::string> found, opened;
  // The titles of the programs korvex2dlite and korvexw, and the crosshole one.
  for (const char* layout : {"Korvex2DLite", kFullLayoutTitle, "Tamridon Velspane"}) {
    SCOPED_TRACE(layout);
    testsupport::ShellEnvironment env(layout);
    CreateStartupWindows();
    ASSERT_TRUE(Windows.DataAnalysis);
    const auto collect = [&] {
      for (const std::string& name : DeadControlsAndHooks()) {
        found.insert(name);
        if (!kNotBuiltYet.count(name) && !kReadByAnotherControl.count(name)) ADD_FAILURE() << name << " acts on nothing";
      }
    };
    testsupport::WalkEveryWindow(env, opened, collect);
  }
  EXPECT_TRUE(opened.count("CMP mode")) << "no layout shows the CMP mode";
  EXPECT_TRUE(opened.count("TravelTimeAnalysisForm")) << "no layout offers the travel-time window";
  EXPECT_TRUE(opened.count("KorNmoForm")) << "no layout offers the velocity-analysis window";
  EXPECT_TRUE(opened.count("ModellingForm")) << "no layout offers the modelling window";
  EXPECT_TRUE(opened.count("LinearRegressionForm")) << "the regression window was not opened";
  EXPECT_TRUE(opened.count("FixedArray3D_Form")) << "the fixed-array viewer was not opened";
  EXPECT_TRUE(opened.count("Kor3DScanForm")) << "no layout offers the 3D scan tool";
  EXPECT_TRUE(opened.count("Kor3DAnalysis")) << "no layout offers the 3D window";
  EXPECT_TRUE(opened.count("GPSMapForm 3D")) << "the web map of the 3D window was not opened";
  EXPECT_TRUE(opened.count("Kor3dEffectsForm")) << "the image-effects window was not opened";
  EXPECT_TRUE(opened.count("GenerateTimeslices")) << "the time-slice dialog was not opened";
  // A box read by another control was seen without a handler of its own;
  // once it has one (or is gone) it leaves the list.
  for (const auto& [name, readers] : kReadByAnotherControl)
    EXPECT_TRUE(found.count(name)) << name << " (read by " << readers << ") has a handler now or is gone";
  // An entry whose control acts now (or is gone) leaves the list.
  for (const auto& [name, feature] : kNotBuiltYet)
    EXPECT_TRUE(found.count(name)) << name << " (" << feature << ") acts now: remove it from the allow-list";
}

} // namespace
