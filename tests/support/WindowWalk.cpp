#include "support/WindowWalk.h"

#include "analysis2d/BoxLayout.h"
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
#include "windows/geometry/GPSMapForm.h"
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
#include "windows/shell/MainWindow.h"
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
#include <gtest/gtest.h>

namespace testsupport {

void WalkEveryWindow(ShellEnvironment& env, std::set<std::string>& opened, const std::function<void()>& atEachState) {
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
  atEachState();
  // The modelling window's FD panel shows while its button is down.
  if (Windows.ModellingForm) {
    QTest::mouseClick(Windows.ModellingForm->FDButton, Qt::LeftButton);
    EXPECT_TRUE(ModellingEditor(Windows.ModellingForm)->FDGroupBox->isVisibleTo(Windows.ModellingForm));
    atEachState();
    QTest::mouseClick(Windows.ModellingForm->FDButton, Qt::LeftButton);
    // The tomography panel and its several-lines panel.
    QTest::mouseClick(Windows.ModellingForm->TomographyButton, Qt::LeftButton);
    auto* tomography = Windows.ModellingForm->findChild<QWidget*>("TomographyGroupBox");
    EXPECT_TRUE(tomography && tomography->isVisibleTo(Windows.ModellingForm));
    if (auto* lines = Windows.ModellingForm->findChild<QPushButton*>("GenerateBachFile")) {
      QTest::mouseClick(lines, Qt::LeftButton);
      atEachState();
    }
    QTest::mouseClick(Windows.ModellingForm->TomographyButton, Qt::LeftButton);
    // The ray panel, with the cut group that "3D-ray" shows.
    QTest::mouseClick(Windows.ModellingForm->RayButton, Qt::LeftButton);
    if (auto* ray3D = Windows.ModellingForm->findChild<QCheckBox*>("Ray3DCheckBox")) {
      QTest::mouseClick(ray3D, Qt::LeftButton, {}, QPoint(6, ray3D->height() / 2));
      EXPECT_TRUE(Windows.ModellingForm->findChild<QWidget*>("Ray3DBox")->isVisibleTo(Windows.ModellingForm));
      atEachState();
      QTest::mouseClick(ray3D, Qt::LeftButton, {}, QPoint(6, ray3D->height() / 2));
    }
    // Each tracing method shows a panel of its own options.
    if (auto* method = Windows.ModellingForm->findChild<QComboBox*>("RayTracingType")) {
      QTest::keyClick(method, Qt::Key_Home);
      for (const char* panel : {"networkpanel", "FDRayPanel", "WaveFrontPanel"}) {
        EXPECT_TRUE(Windows.ModellingForm->findChild<QWidget*>(panel)->isVisibleTo(Windows.ModellingForm)) << panel;
        atEachState();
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
      atEachState();
      return int(platform::mrCancel);
    });
    RunLinearRegressionWindow(Windows.ModellingForm);
    EXPECT_TRUE(regression);
    opened.insert("LinearRegressionForm");
  }
  // The velocity window shows one panel a tab.
  if (Windows.KorNmoForm) {
    QTabBar* tabs = Windows.KorNmoForm->TabControl2;
    // Wide enough for every tab (a larger font left by an earlier run
    // would push the last ones out of sight).
    if (tabs->width() < tabs->sizeHint().width()) {
      Windows.KorNmoForm->resize(Windows.KorNmoForm->width() + tabs->sizeHint().width() - tabs->width() + 20,
                                 Windows.KorNmoForm->height());
      QCoreApplication::sendPostedEvents();
    }
    for (int i = 0; i < tabs->count(); ++i) {
      // A tab out of sight is scrolled to first, as a user would.
      if (!tabs->rect().contains(tabs->tabRect(i).center())) tabs->setCurrentIndex(i);
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
      EXPECT_EQ(tabs->currentIndex(), i) << "tab bar enabled " << tabs->isEnabled() << ", window enabled "
                                         << Windows.KorNmoForm->isEnabled() << ", tab enabled " << tabs->isTabEnabled(i)
                                         << ", modal " << (QApplication::activeModalWidget() != nullptr) << ", popup "
                                         << (QApplication::activePopupWidget() != nullptr) << ", rect "
                                         << tabs->tabRect(i).x() << "," << tabs->tabRect(i).width() << ", bar "
                                         << tabs->width() << ", at " << tabs->tabAt(tabs->tabRect(i).center())
                                         << ", buttons " << QApplication::mouseButtons().toInt() << ", grabber "
                                         << (QWidget::mouseGrabber() ? QWidget::mouseGrabber()->objectName().toStdString()
                                                                     : std::string("none"))
                                         << ", tab bar visible " << tabs->isVisible();
      atEachState();
    }
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  }
  // The 3D window's adjust panel shows after its menu item.
  if (TKor3DTools* tools = Kor3DToolsOf(Windows.Kor3DAnalysis)) {
    tools->adjust23Dfiles1->trigger();
    EXPECT_TRUE(tools->Adjust3DFilesGroupBox->isVisibleTo(Windows.Kor3DAnalysis));
    atEachState();
    QTest::mouseClick(tools->AdjustCancel, Qt::LeftButton);
    // The operations dialog, made for each use on a loaded 3D file.
    volume3dtest::T3DFile cube;
    cube.Folder = env.Program();
    ASSERT_TRUE(volume3dtest::Read(volume3dtest::Write3DFile(cube)));
    Volume3DState.Volume3DFileName[1] = env.File("CUBE.DAT");
    bool shown = false;
    platform::Dialogs::QueueModal("Use3DInterpolationForm", [&] {
      shown = tools->Use3DInterpolationForm != nullptr;
      atEachState();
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
    atEachState();
    g.Construction3DType->setCurrentIndex(0);
    atEachState();
    g.Construction3DType->setCurrentIndex(1);
    QTest::mouseClick(g.CancelGenerate, Qt::LeftButton);
    bool slicesShown = false;
    platform::Dialogs::QueueModal("GenerateTimeslices", [&] {
      slicesShown = g.findChild<TGenerateTimeslices*>() != nullptr;
      atEachState();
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
    atEachState();
    // Its web map with the 3D panel.
    const std::string key = Settings.GpsMapApiKey;
    Settings.GpsMapApiKey = "walk";
    k.gpsmap3D->trigger();
    EXPECT_TRUE(Windows.GPSMapForm && Windows.GPSMapForm->Panel3D->isVisible());
    opened.insert("GPSMapForm 3D");
    atEachState();
    k.gpsmap3D->trigger();
    Settings.GpsMapApiKey = key;
    k.SpeedButton25->click();
    EXPECT_TRUE(k.XYZCutsGroupBox->isVisibleTo(&k));
    atEachState();
    // The cube presentation with its "Cube3D" controls.
    k.SpeedButton19->click();
    EXPECT_TRUE(k.Cube3DOptions->isVisibleTo(&k));
    atEachState();
    // Each plane mode shows its own group box of options.
    for (QToolButton* planes : {k.Cube3DScrollPlanes, k.Cube3DFullPlanes, k.Cube3DFrontPlanes}) {
      planes->click();
      atEachState();
    }
    // The shading options show only while the hidden full display shades.
    k.Cube3DFullPlanes->click();
    k.Cube3DShading->click();
    EXPECT_TRUE(k.Cube3DFullShadingBox->isVisibleTo(&k));
    atEachState();
    k.Cube3DShading->click();
    k.SpeedButton1->click();
    // The display-processing dialog, the table editors and the individual cut.
    platform::Dialogs::QueueModal("Kor3DProcessingForm", [&] {
      atEachState();
      QTest::mouseClick(k.Kor3DProcessingForm->CloseButton, Qt::LeftButton);
      return int(platform::mrOk);
    });
    k.Apply3DProcessing->click();
    k.Shift3DCutActive->click();
    k.Normalize3DCutActive->click();
    EXPECT_TRUE(k.Shift3DCutBox1->isVisibleTo(&k) && k.Normalize3DCutBox1->isVisibleTo(&k));
    atEachState();
    k.SpeedButton24->click();
    EXPECT_TRUE(k.IndCutGroupBox->isVisibleTo(&k));
    atEachState();
    k.SpeedButton1->click();
    // The image-effects window, made on the first press of Effects.
    QTest::mouseClick(k.Effects, Qt::LeftButton);
    ASSERT_TRUE(ImageEffectsWindowOf(&k) && ImageEffectsWindowOf(&k)->isVisible());
    atEachState();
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
    atEachState();
    w.TabControl2->setCurrentIndex(1);
    EXPECT_TRUE(w.StandardGeometryBox->isVisibleTo(&w));
    atEachState();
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
    EXPECT_TRUE(v.isVisible());
    platform::Dialogs::QueueModal("FixedArrayOpenDialog", [&v, lines] {
      v.DialogFiles = lines;
      return static_cast<int>(platform::mrOk);
    });
    v.rohdata1->trigger();
    v.ShowSecondProfile->click();
    v.ShowTransverseProfile->click();
    v.TimeSliceGenerate->click();
    EXPECT_TRUE(v.ProfileTrackBar->isVisibleTo(&v) && v.TimeSliceTrackBar->isVisibleTo(&v));
    atEachState();
    // Pick mode with its further options shows the pick panel whole.
    v.SpeedPick->click();
    v.PickOptions->click();
    EXPECT_TRUE(v.PickPanel->isVisibleTo(&v) && v.PickGroupBox->isVisibleTo(&v));
    atEachState();
    v.SpeedPick->click();
    // The adaptation and layer-show panels.
    v.SpeedVelAdaptation->click();
    EXPECT_TRUE(v.HyperbelPanel->isVisibleTo(&v));
    atEachState();
    v.SpeedVelAdaptation->click();
    v.SpeedLayerShow->click();
    v.LayerShowColor->click();
    EXPECT_TRUE(v.LayerShowPanel->isVisibleTo(&v) && v.LayerShowColors->isVisibleTo(&v));
    atEachState();
    v.SpeedLayerShow->click();
    v.hide();
    opened.insert("FixedArray3D_Form");
  }
  // The 3D scan tool, made by "Scan 3D" where the layout offers it.
  if (Windows.KorvexWin->Scan3D1->isVisible()) {
    Settings.ProgramDataDirectory = env.Program();
    Windows.KorvexWin->Scan3D1->trigger();
    ASSERT_TRUE(Windows.Kor3DScanForm && Windows.Kor3DScanForm->isVisible());
    atEachState();
    Windows.Kor3DScanForm->close();
    opened.insert("Kor3DScanForm");
  }
}

} // namespace testsupport
