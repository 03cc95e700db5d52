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
    // The layouts show and hide their controls when the 2D window is shown.
    Windows.DataAnalysis->FormShow();
    // The module windows a layout offers are made on first use: open them.
    if (!Windows.KorvexWin->ButtonTravelTimeAnalysis->isHidden()) {
      QTest::mouseClick(Windows.KorvexWin->ButtonTravelTimeAnalysis, Qt::LeftButton);
      EXPECT_TRUE(Windows.TravelTimeAnalysisForm);
      opened.insert("TravelTimeAnalysisForm");
    }
    if (!Windows.KorvexWin->ButtonModelling->isHidden()) {
      QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
      EXPECT_TRUE(Windows.ModellingForm && Windows.ModellingForm->ModelTableForm);
      opened.insert("ModellingForm");
    }
    if (!Windows.KorvexWin->Button3Ddatainterpretation->isHidden()) {
      QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
      EXPECT_TRUE(Windows.Kor3DAnalysis && Kor3DToolsOf(Windows.Kor3DAnalysis));
      opened.insert("Kor3DAnalysis");
    }
    if (!Windows.KorvexWin->ButtonCMPVelAnalysis->isHidden()) {
      QTest::mouseClick(Windows.KorvexWin->ButtonCMPVelAnalysis, Qt::LeftButton);
      EXPECT_TRUE(Windows.KorNmoForm);
      opened.insert("KorNmoForm");
    }
    const auto collect = [&] {
      for (const std::string& name : DeadControlsAndHooks()) {
        found.insert(name);
        if (!kNotBuiltYet.count(name) && !kReadByAnotherControl.count(name)) ADD_FAILURE() << name << " acts on nothing";
      }
    };
    collect();
    // The modelling window's FD panel shows while its button is down.
    if (Windows.ModellingForm) {
      QTest::mouseClick(Windows.ModellingForm->FDButton, Qt::LeftButton);
      EXPECT_TRUE(ModellingEditor(Windows.ModellingForm)->FDGroupBox->isVisibleTo(Windows.ModellingForm));
      collect();
      QTest::mouseClick(Windows.ModellingForm->FDButton, Qt::LeftButton);
      // The tomography panel and its several-lines panel.
      QTest::mouseClick(Windows.ModellingForm->TomographyButton, Qt::LeftButton);
      auto* tomography = Windows.ModellingForm->findChild<QWidget*>("TomographyGroupBox");
      EXPECT_TRUE(tomography && tomography->isVisibleTo(Windows.ModellingForm));
      if (auto* lines = Windows.ModellingForm->findChild<QPushButton*>("GenerateBachFile")) {
        QTest::mouseClick(lines, Qt::LeftButton);
        collect();
      }
      QTest::mouseClick(Windows.ModellingForm->TomographyButton, Qt::LeftButton);
      // The ray panel, with the cut group that "3D-ray" shows.
      QTest::mouseClick(Windows.ModellingForm->RayButton, Qt::LeftButton);
      if (auto* ray3D = Windows.ModellingForm->findChild<QCheckBox*>("Ray3DCheckBox")) {
        QTest::mouseClick(ray3D, Qt::LeftButton, {}, QPoint(6, ray3D->height() / 2));
        EXPECT_TRUE(Windows.ModellingForm->findChild<QWidget*>("Ray3DBox")->isVisibleTo(Windows.ModellingForm));
        collect();
        QTest::mouseClick(ray3D, Qt::LeftButton, {}, QPoint(6, ray3D->height() / 2));
      }
      // Each tracing method shows a panel of its own options.
      if (auto* method = Windows.ModellingForm->findChild<QComboBox*>("RayTracingType")) {
        QTest::keyClick(method, Qt::Key_Home);
        for (const char* panel : {"networkpanel", "FDRayPanel", "WaveFrontPanel"}) {
          EXPECT_TRUE(Windows.ModellingForm->findChild<QWidget*>(panel)->isVisibleTo(Windows.ModellingForm)) << panel;
          collect();
          QTest::keyClick(method, Qt::Key_Down);
        }
        method->setCurrentIndex(1);
      }
      QTest::mouseClick(Windows.ModellingForm->RayButton, Qt::LeftButton);
      // The regression window, made for one modal run by its caller.
      SetLinearRegressionPoints({0, 1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3, 4}, 0);
      SetRegressionSegments({1, 2, 4});
      bool regression = false;
      platform::Dialogs::QueueModal("LinearRegressionForm", [&] {
        regression = LinearRegressionForm() != nullptr;
        collect();
        return int(platform::mrCancel);
      });
      RunLinearRegressionWindow(Windows.ModellingForm);
      EXPECT_TRUE(regression);
      opened.insert("LinearRegressionForm");
    }
    // The velocity window shows one panel a tab.
    if (Windows.KorNmoForm) {
      QTabBar* tabs = Windows.KorNmoForm->TabControl2;
      for (int i = 0; i < tabs->count(); ++i) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        EXPECT_EQ(tabs->currentIndex(), i);
        collect();
      }
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    }
    // The 3D window's adjust panel shows after its menu item.
    if (TKor3DTools* tools = Kor3DToolsOf(Windows.Kor3DAnalysis)) {
      tools->adjust23Dfiles1->trigger();
      EXPECT_TRUE(tools->Adjust3DFilesGroupBox->isVisibleTo(Windows.Kor3DAnalysis));
      collect();
      QTest::mouseClick(tools->AdjustCancel, Qt::LeftButton);
      // The operations dialog, made for each use on a loaded 3D file.
      volume3dtest::T3DFile cube;
      cube.Folder = env.Program();
      ASSERT_TRUE(volume3dtest::Read(volume3dtest::Write3DFile(cube)));
      Volume3DState.Volume3DFileName[1] = env.File("CUBE.DAT");
      bool shown = false;
      platform::Dialogs::QueueModal("Use3DInterpolationForm", [&] {
        shown = tools->Use3DInterpolationForm != nullptr;
        collect();
        QTest::mouseClick(tools->Use3DInterpolationForm->CancelButton, Qt::LeftButton);
        return int(platform::mrCancel);
      });
      tools->Interpolate3Dfile1->trigger();
      EXPECT_TRUE(shown);
      // The generate-3D panel in the layouts of both kinds of types, and
      // the time-slice dialog, made for one modal run.
      TKor3DAnalysis& g = *Windows.Kor3DAnalysis;
      g.Load2->trigger();
      EXPECT_TRUE(g.GenerateGroupBox->isVisibleTo(&g));
      collect();
      g.Construction3DType->setCurrentIndex(0);
      collect();
      g.Construction3DType->setCurrentIndex(1);
      QTest::mouseClick(g.CancelGenerate, Qt::LeftButton);
      bool slicesShown = false;
      platform::Dialogs::QueueModal("GenerateTimeslices", [&] {
        slicesShown = g.findChild<TGenerateTimeslices*>() != nullptr;
        collect();
        return int(platform::mrCancel);
      });
      g.GenerateTimeslicesfrom2Dlines1->trigger();
      EXPECT_TRUE(slicesShown);
      opened.insert("GenerateTimeslices");
      // A 3D file opened through "&rawdata", in the scroll and the xyz view.
      TKor3DAnalysis& k = *Windows.Kor3DAnalysis;
      platform::Dialogs::QueueModal("OpenFileDialog1", [&k, &env] {
        k.OpenDialogFiles = {env.File("CUBE.DAT")};
        return int(platform::mrOk);
      });
      k.rohdata1->trigger();
      EXPECT_TRUE(k.TrackBar2->isVisibleTo(&k));
      collect();
      k.SpeedButton25->click();
      EXPECT_TRUE(k.XYZCutsGroupBox->isVisibleTo(&k));
      collect();
      // The cube presentation with its "Cube3D" controls.
      k.SpeedButton19->click();
      EXPECT_TRUE(k.Cube3DOptions->isVisibleTo(&k));
      collect();
      // Each plane mode shows its own group box of options.
      for (QToolButton* planes : {k.Cube3DScrollPlanes, k.Cube3DFullPlanes, k.Cube3DFrontPlanes}) {
        planes->click();
        collect();
      }
      // The shading options show only while the hidden full display shades.
      k.Cube3DFullPlanes->click();
      k.Cube3DShading->click();
      EXPECT_TRUE(k.Cube3DFullShadingBox->isVisibleTo(&k));
      collect();
      k.Cube3DShading->click();
      k.SpeedButton1->click();
      // The display-processing dialog, the table editors and the individual cut.
      platform::Dialogs::QueueModal("Kor3DProcessingForm", [&] {
        collect();
        QTest::mouseClick(k.Kor3DProcessingForm->CloseButton, Qt::LeftButton);
        return int(platform::mrOk);
      });
      k.Apply3DProcessing->click();
      k.Shift3DCutActive->click();
      k.Normalize3DCutActive->click();
      EXPECT_TRUE(k.Shift3DCutBox1->isVisibleTo(&k) && k.Normalize3DCutBox1->isVisibleTo(&k));
      collect();
      k.SpeedButton24->click();
      EXPECT_TRUE(k.IndCutGroupBox->isVisibleTo(&k));
      collect();
      k.SpeedButton1->click();
      // The image-effects window, made on the first press of Effects.
      QTest::mouseClick(k.Effects, Qt::LeftButton);
      ASSERT_TRUE(ImageEffectsWindowOf(&k) && ImageEffectsWindowOf(&k)->isVisible());
      collect();
      opened.insert("Kor3dEffectsForm");
      QTest::mouseClick(k.Effects, Qt::LeftButton);
    }
    // The CMP mode shows its panel on a multichannel line: both tabs.
    TDataAnalysis& w = *Windows.DataAnalysis;
    if (!w.SpeedCMPProcessing->isHidden()) {
      Settings.ProjectDirectory = env.Program();
      std::filesystem::create_directories(env.File("ROHDATA"));
      window2dtest::TLine multichannel;
      multichannel.Trace = [](int t, TTraceHeaderRecord& h) {
        h.ShotX = 10.0 * ((t - 1) / 5);
        h.ReceiverX = h.ShotX + (t - 1) % 5 * 5 - 10;
      };
      window2dtest::ChooseFiles({window2dtest::WriteLine(env.File("ROHDATA"), "CMPLINE.DAT", multichannel)});
      w.rohdata1->trigger();
      w.SpeedCMPProcessing->click();
      EXPECT_TRUE(w.CMPProcessingPanel->isVisibleTo(&w));
      w.CMPVelocityUseEnsembleList->click();
      collect();
      w.TabControl2->setCurrentIndex(1);
      EXPECT_TRUE(w.StandardGeometryBox->isVisibleTo(&w));
      collect();
      w.TabControl2->setCurrentIndex(0);
      w.SpeedCMPProcessing->click();
      opened.insert("CMP mode");
    }
    // The fixed-array viewer shows its track bars, images and slice controls
    // with a line set and a slice set.
    if (Windows.FixedArray3D_Form) {
      TFixedArray3D_Form& v = *Windows.FixedArray3D_Form;
      Settings.ProjectDirectory = env.Program();
      std::filesystem::create_directories(env.File("ROHDATA"));
      std::filesystem::create_directories(env.File("PROCDATA"));
      std::vector<std::string> lines;
      for (double cross : {0.0, 2.0}) {
        testsupport::TSyntheticProfile p;
        p.Folder = env.File("ROHDATA");
        p.Name = cross == 0 ? "FA0.DAT" : "FA2.DAT";
        p.Samples = 20;
        p.Traces = 6;
        p.Parameters = [cross] { Header.YStart = Header.YEnd = cross; };
        lines.push_back(testsupport::WriteSyntheticProfile(p));
      }
      // From "3D-fixed array" where the layout offers it.
      if (Windows.KorvexWin->N3Dfixedarray1->isVisible())
        Windows.KorvexWin->N3Dfixedarray1->trigger();
      else
        v.show();
      ASSERT_TRUE(v.isVisible());
      platform::Dialogs::QueueModal("FixedArrayOpenDialog", [&v, lines] {
        v.DialogFiles = lines;
        return static_cast<int>(platform::mrOk);
      });
      v.rohdata1->trigger();
      v.ShowSecondProfile->click();
      v.ShowTransverseProfile->click();
      v.TimeSliceGenerate->click();
      EXPECT_TRUE(v.ProfileTrackBar->isVisibleTo(&v) && v.TimeSliceTrackBar->isVisibleTo(&v));
      collect();
      // Pick mode with its further options shows the pick panel whole.
      v.SpeedPick->click();
      v.PickOptions->click();
      EXPECT_TRUE(v.PickPanel->isVisibleTo(&v) && v.PickGroupBox->isVisibleTo(&v));
      collect();
      v.SpeedPick->click();
      // The adaptation and layer-show panels.
      v.SpeedVelAdaptation->click();
      EXPECT_TRUE(v.HyperbelPanel->isVisibleTo(&v));
      collect();
      v.SpeedVelAdaptation->click();
      v.SpeedLayerShow->click();
      v.LayerShowColor->click();
      EXPECT_TRUE(v.LayerShowPanel->isVisibleTo(&v) && v.LayerShowColors->isVisibleTo(&v));
      collect();
      v.SpeedLayerShow->click();
      v.hide();
      opened.insert("FixedArray3D_Form");
    }
    // The 3D scan tool, made by "Scan 3D" where the layout offers it.
    if (Windows.KorvexWin->Scan3D1->isVisible()) {
      Settings.ProgramDataDirectory = env.Program();
      Windows.KorvexWin->Scan3D1->trigger();
      ASSERT_TRUE(Windows.Kor3DScanForm && Windows.Kor3DScanForm->isVisible());
      collect();
      Windows.Kor3DScanForm->close();
      opened.insert("Kor3DScanForm");
    }
  }
  EXPECT_TRUE(opened.count("CMP mode")) << "no layout shows the CMP mode";
  EXPECT_TRUE(opened.count("TravelTimeAnalysisForm")) << "no layout offers the travel-time window";
  EXPECT_TRUE(opened.count("KorNmoForm")) << "no layout offers the velocity-analysis window";
  EXPECT_TRUE(opened.count("ModellingForm")) << "no layout offers the modelling window";
  EXPECT_TRUE(opened.count("LinearRegressionForm")) << "the regression window was not opened";
  EXPECT_TRUE(opened.count("FixedArray3D_Form")) << "the fixed-array viewer was not opened";
  EXPECT_TRUE(opened.count("Kor3DScanForm")) << "no layout offers the 3D scan tool";
  EXPECT_TRUE(opened.count("Kor3DAnalysis")) << "no layout offers the 3D window";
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
