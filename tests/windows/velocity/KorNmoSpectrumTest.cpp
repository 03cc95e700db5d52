// The velocity-analysis window at work through its widgets: "start" on the
// semblance tab computes and shows the spectrum, clicks into it make picks
// that become layers, clicks and drags in the model image insert and move
// boundaries (throttled by the plot delay), undo and reset, the rubber-band
// zoom of the ensemble either way round, and the read-outs.
#include "windows/velocity/KorNmoForm.h"
#include "VelocityWindowTestSupport.h"

#include "model/DisplayWindows.h"
#include "model/Settings.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisLoading.h"
#include "velocity/AnalysisModel.h"
#include "velocity/AnalysisNmo.h"
#include "velocity/CmpSorting.h"
#include "velocity/ModelEditing.h"
#include "velocity/VelocitySpectrum.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using platform::Dialogs;

class VelocitySpectrumWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    velocitywindowtest::ResetAnalysisGlobals();
    VelocitySpectrum = TVelocitySpectrumGlobals{};
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    Settings.PlotDelay = 2;
    for (const char* f : {"ROHDATA", "PROCDATA", "LINEDATA"}) platform::CreateDirectories(env.File(std::string("proj/") + f));
    QTest::mouseClick(Windows.KorvexWin->ButtonCMPVelAnalysis, Qt::LeftButton);
    form = Windows.KorNmoForm;
    ASSERT_NE(form, nullptr);
    form->resize(1400, 900);
    QApplication::processEvents();
  }

  // 24 traces at offsets 25 .. 600 m, 4 ms, Gaussian pulses on the
  // hyperbolae of t0 400 ms at 1500 m/s and 800 ms at 1767.8 m/s (interval
  // velocities 1500 and 2000 m/s).
  void LoadEnsemble() {
    testsupport::TSyntheticProfile p;
    p.Folder = env.File("proj/ROHDATA");
    p.Name = "CMP_0001.DAT";
    p.Traces = 24;
    p.Samples = 301;
    p.TraceIncrement = 25;
    p.TimeIncrement = 4;
    p.Sample = [](int t, int i) {
      const double x = 25.0 * t, time = (i - 1) * 4.0;
      double s = 0;
      for (const auto& [t0, v] : {std::pair{400.0, 1.5}, std::pair{800.0, 1.7678}}) {
        const double d = (time - std::sqrt(t0 * t0 + x * x / (v * v))) / 6;
        s += std::exp(-d * d);
      }
      return static_cast<float>(s);
    };
    p.Parameters = [] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
      Header.ShotPosition = -25;
    };
    const std::string file = testsupport::WriteSyntheticProfile(p);
    std::ofstream(env.File("proj/ROHDATA/CMP_0001.VEL"))
        << "two layers\nwindow test\n0 0\n0 1500\n300 1500\n300 2000\n700 2000\n700 2500\n2000 2500\n";
    Dialogs::QueueModal("VelocityAnalysisOpenDialog", [this, file] {
      form->DialogFiles = {file};
      return static_cast<int>(platform::mrOk);
    });
    form->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[8], file);
  }
  void RunSemblance() {
    form->TabControl2->setCurrentIndex(1);
    for (auto [edit, text] : {std::pair{form->MinVelocity1, "1000"}, std::pair{form->MaxVelocity1, "2500"},
                              std::pair{form->VelocityIncrement, "25"}, std::pair{form->TimeWindowEdit, "8"}}) {
      edit->setText(text);
      emit edit->editingFinished();
    }
    QTest::mouseClick(form->StartAnalysis, Qt::LeftButton);
  }
  static void Click(QWidget* w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, {}, p); }
  // Press at from, `moves` moves to `to`, release there.
  static void Drag(QWidget* w, QPoint from, QPoint to, int moves) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= moves; ++i) {
      QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
  }
  static QPoint ModelPixel(double v, double z) {
    const TPoint p = ModelPointToPixel(v, z, DisplayWindows.AxisMarginTop, DisplayWindows.AxisMarginLeft);
    return {p.x, p.y};
  }
  static int Count(const std::string& text) {
    int n = 0;
    for (const auto& s : Dialogs::Shown()) n += s.Text == text;
    return n;
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TKorNmoForm* form = nullptr;
};

TEST_F(VelocitySpectrumWindowTest, StartShowsTheSemblanceAndPicksInItBecomeLayers) {
  LoadEnsemble();
  // Reset asks first; No keeps the model, Yes leaves the half-space.
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->ResetModel, Qt::LeftButton);
  EXPECT_EQ(Count("do you wish to reset the velocity model"), 1);
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 5);
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->ResetModel, Qt::LeftButton);
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 1);

  RunSemblance();
  ASSERT_TRUE(platform::FileExists(env.File("proj/DUMMYDAT.DAT")));
  EXPECT_EQ(VelocitySpectrum.SemblanceFileName, env.File("proj/DUMMYDAT.DAT"));
  EXPECT_TRUE(form->SemblanceButton->isChecked());
  EXPECT_FALSE(form->CorrelationButton->isChecked());
  EXPECT_TRUE(form->ViewSemblance->isEnabled());
  ASSERT_TRUE(form->AnalysisImageView->isVisible());
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT"));

  // The first click inserts even in change mode, the second adds a layer.
  QTest::mouseClick(form->findChild<QRadioButton*>("ChangeGroupBox0"), Qt::LeftButton);
  const QPoint first = [] { const TPoint p = SpectrumPickPixel(400, 1500); return QPoint(p.x, p.y); }();
  Click(form->AnalysisImageView, first);
  EXPECT_TRUE(form->findChild<QRadioButton*>("ChangeGroupBox1")->isChecked()) << "switched to insert";
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 3);
  EXPECT_NEAR(NodeVelocity(1), 1500, 0.03 * 1500);
  EXPECT_NEAR(NodeDepth(2), 300, 0.03 * 300);
  const TPoint second = SpectrumPickPixel(800, 1767.8);
  Click(form->AnalysisImageView, {second.x, second.y});
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
  EXPECT_NEAR(NodeVelocity(3), 2000, 0.05 * 2000) << "Dix interval velocity of the second layer";
  // The hyperbola under the mouse over the ensemble, every second move.
  const auto red = [this] {
    int n = 0;
    for (int x = 0; x < form->DataImage1.Width(); ++x)
      for (int y = 0; y < form->DataImage1.Height(); ++y) n += form->DataImage1.Canvas().Pixel(x, y) == clRed;
    return n;
  };
  const int before = red();
  QTest::mouseMove(form->AnalysisImageView, QPoint(second.x + 2, second.y - 40));
  QTest::mouseMove(form->AnalysisImageView, QPoint(second.x, second.y - 40));
  EXPECT_GT(red(), before + 20);
  // The picks are marked on the spectrum.
  EXPECT_EQ(DrawModelPicksOnSpectrum(form->AnalysisImage), 2);
  // Remove acts on the pick nearest in time.
  QTest::mouseClick(form->findChild<QRadioButton*>("ChangeGroupBox2"), Qt::LeftButton);
  Click(form->AnalysisImageView, {second.x, second.y - 3});
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 3);
}

TEST_F(VelocitySpectrumWindowTest, ModelImageClicksDragsUndoAndReadouts) {
  // Undo right after opening gives the empty model.
  QTest::mouseClick(form->UndoModel, Qt::LeftButton);
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 0);
  LoadEnsemble();
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
  // Insert a boundary at 500 m inside the second layer.
  QTest::mouseClick(form->findChild<QRadioButton*>("ChangeGroupBox1"), Qt::LeftButton);
  Click(form->ModelImageView, ModelPixel(2200, 500));
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 7);
  EXPECT_NEAR(NodeDepth(4), 500, 10);
  EXPECT_NEAR(NodeVelocity(5), 2200, 30);
  // Undo twice gives the same model twice.
  for (int i = 0; i < 2; ++i) {
    QTest::mouseClick(form->UndoModel, Qt::LeftButton);
    EXPECT_EQ(AnalysisModel.ModelNodeCount, 5);
    EXPECT_FLOAT_EQ(NodeDepth(4), 700);
  }
  // Drag the first boundary from 300 m to 400 m: with plot delay 2 one move
  // does nothing, the second moves it.
  QTest::mouseClick(form->findChild<QRadioButton*>("ChangeGroupBox0"), Qt::LeftButton);
  QTest::mouseClick(form->findChild<QRadioButton*>("BoundaryVelocity0"), Qt::LeftButton);
  Drag(form->ModelImageView, ModelPixel(1500, 300), ModelPixel(1500, 400), 1);
  EXPECT_FLOAT_EQ(NodeDepth(2), 300) << "the first move is throttled";
  EXPECT_FALSE(form->MouseDragActive);
  Drag(form->ModelImageView, ModelPixel(1500, 300), ModelPixel(1500, 400), 2);
  EXPECT_NEAR(NodeDepth(2), 400, 10);
  EXPECT_FLOAT_EQ(NodeDepth(2), NodeDepth(3));
  // The read-outs over the model image.
  QTest::mouseMove(form->ModelImageView, ModelPixel(1800, 250));
  EXPECT_TRUE(form->ShowCoordinates->item(0)->text().startsWith("x: 18"));
  EXPECT_TRUE(form->ShowCoordinates->item(1)->text().startsWith("y: "));
  EXPECT_EQ(form->ShowCoordinates->item(2)->text(), "layer: 2");
  // The amplitude over the ensemble while "&Amplitudes" is checked.
  form->ShowAmplitudes->setChecked(true);
  QTest::mouseMove(form->DataImage1View, QPoint(form->DataImage1.Width() / 2, form->DataImage1.Height() / 2));
  EXPECT_TRUE(form->ShowCoordinates->item(3)->text().startsWith("A: "));
}

TEST_F(VelocitySpectrumWindowTest, ZoomRectangleEitherWayRound) {
  LoadEnsemble();
  const QPoint a(DisplayWindows.AxisMarginLeft + 40, DisplayWindows.AxisMarginTop + 50),
      b(DisplayWindows.AxisMarginLeft + 200, DisplayWindows.AxisMarginTop + 250);
  const TDataCoordinates ca = ImageToDataCoordinates(a.x(), a.y(), 8), cb = ImageToDataCoordinates(b.x(), b.y(), 8);
  std::array<float, 4> ranges[2];
  int k = 0;
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
    form->Reset1->trigger();
    QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
    EXPECT_TRUE(form->SpeedButton9->isChecked());
    EXPECT_EQ(form->WorkingInfo->text(), "Choose zoom range in primary line");
    Drag(form->DataImage1View, from, to, 3);
    EXPECT_FALSE(form->SpeedButton9->isChecked());
    EXPECT_FALSE(form->ManualZoomArmed);
    ranges[k++] = {DisplayWindows.PlotXMin[8], DisplayWindows.PlotXMax[8], DisplayWindows.PlotYMin[8],
                   DisplayWindows.PlotYMax[8]};
  }
  EXPECT_EQ(ranges[0], ranges[1]);
  EXPECT_NEAR(ranges[0][0], std::min(ca.Distance, cb.Distance), 1e-3);
  EXPECT_NEAR(ranges[0][3], std::max(ca.Time, cb.Time), 1e-3);
  // The menu item arms the zoom too; in the pixels-per-trace point mode it
  // is refused.
  form->ManualZoom1->trigger();
  EXPECT_TRUE(form->ManualZoomArmed);
  form->ManualZoomArmed = false;
  PlotSettings.PixelsPerTraceMode = true;
  Header.PlotMode = "Pointmode";
  Dialogs::Reset();
  form->ManualZoom1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "manual zooming not allowed for pointmode PixelsPerTrace");
  EXPECT_FALSE(form->ManualZoomArmed);
  PlotSettings.PixelsPerTraceMode = false;
}

TEST_F(VelocitySpectrumWindowTest, ModelFilesThroughMenusAndButtons) {
  LoadEnsemble();
  const auto choose = [this](std::vector<std::string> files) {
    Dialogs::QueueModal("VelocityAnalysisModelDialog", [this, files] {
      form->DialogFiles = files;
      return static_cast<int>(platform::mrOk);
    });
  };
  // Save under a new name, from the menu and from the button.
  Dialogs::QueueInput(std::string("MYMODEL"));
  form->savemodel1->trigger();
  EXPECT_TRUE(platform::FileExists(env.File("proj/ROHDATA/MYMODEL.VEL")));
  EXPECT_EQ(AnalysisModel.VelocityModelFileName, env.File("proj/ROHDATA/MYMODEL.VEL"));
  Dialogs::QueueInput(std::nullopt);
  QTest::mouseClick(form->SaveModel, Qt::LeftButton);
  form->ModelPositionEdit->setText("100");
  Dialogs::QueueInput(std::string("SECOND"));
  QTest::mouseClick(form->SaveModel, Qt::LeftButton);
  EXPECT_TRUE(platform::FileExists(env.File("proj/ROHDATA/SECOND.VEL")));
  // Loading with a cancelled dialog reads the current file again: the edit
  // is gone.
  NodeVelocity(1) = 999;
  Dialogs::QueueModal("VelocityAnalysisModelDialog", [] { return static_cast<int>(platform::mrCancel); });
  form->loadmodel1->trigger();
  EXPECT_FLOAT_EQ(NodeVelocity(1), 1500);
  choose({env.File("proj/ROHDATA/CMP_0001.VEL")});
  form->loadmodel1->trigger();
  EXPECT_EQ(AnalysisModel.VelocityModelFileName, env.File("proj/ROHDATA/CMP_0001.VEL"));
  // The second model.
  choose({env.File("proj/ROHDATA/SECOND.VEL")});
  form->showsecondmodel1->trigger();
  EXPECT_TRUE(form->showsecondmodel1->isChecked());
  EXPECT_EQ(AnalysisModel.SecondModelFileName, env.File("proj/ROHDATA/SECOND.VEL"));
  // The ASCII export box.
  form->savemodelastimevrms1->trigger();
  ASSERT_TRUE(form->SaveModelGroupBox->isVisible());
  form->SaveModelFormat->setCurrentIndex(4);
  Dialogs::QueueInput(std::string("EXP"));
  QTest::mouseClick(form->SaveModelStart, Qt::LeftButton);
  EXPECT_FALSE(form->SaveModelGroupBox->isVisible());
  EXPECT_TRUE(platform::FileExists(env.File("proj/ASCII/EXP.TIME_VEL")));
  form->savemodelastimevrms1->trigger();
  QTest::mouseClick(form->SaveModelStop, Qt::LeftButton);
  EXPECT_FALSE(form->SaveModelGroupBox->isVisible());
  // A 2D model of the two files with its core file, shown as a raster.
  form->TabControl2->setCurrentIndex(5);
  form->CreateCoreFile->setChecked(true);
  choose({env.File("proj/ROHDATA/SECOND.VEL"), env.File("proj/ROHDATA/MYMODEL.VEL")});
  Dialogs::QueueInput(std::string("LINE"));
  QTest::mouseClick(form->TwoDModelSave, Qt::LeftButton);
  ASSERT_TRUE(platform::FileExists(env.File("proj/ROHDATA/LINE.2DM")));
  EXPECT_TRUE(platform::FileExists(env.File("proj/ASCII/LINE.COR")));
  EXPECT_EQ(form->TwoDModelName->text(), "LINE.2DM");
  EXPECT_TRUE(platform::FileExists(env.File("proj/DUMMYDAT.DAT"))) << "shown with an empty raster name";
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT"));
  std::filesystem::remove(env.File("proj/DUMMYDAT.DAT"));
  choose({env.File("proj/ROHDATA/LINE.2DM")});
  form->TwoDRasterFileEdit->setText("RASTER2D");
  QTest::mouseClick(form->TwoDModelLoad, Qt::LeftButton);
  EXPECT_EQ(VelocityFunctions.TwoDModelFileCount, 2);
  EXPECT_EQ(VelocityFunctions.TwoDModelFileNames[1], "MYMODEL.VEL");
  EXPECT_TRUE(platform::FileExists(env.File("proj/ROHDATA/RASTER2D.DAT")));
}

} // namespace
