// The velocity-analysis window at work through its widgets: "start" on the
// semblance tab computes and shows the spectrum, clicks into it make picks
// that become layers, clicks and drags in the model image insert and move
// boundaries (throttled by the plot delay), undo and reset, the rubber-band
// zoom of the ensemble either way round, and the read-outs.
#include "windows/velocity/KorNmoForm.h"
#include "VelocityWindowTestSupport.h"

#include "model/PlotSettings.h"
#include "model/DisplayWindows.h"
#include "model/ProcessingStatus.h"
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
#include "analysis2d/CursorCoordinates.h"
#include "model/LayerCodeTable.h"
#include "signal/VelocityFile1D.h"
#include "model/PrintSettings.h"
#include "platform/PrintDevice.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/modelling/ModellingEditor.h"
#include "windows/shell/CloseDuringRun.h"
#include "windows/shell/InputQueryForm.h"
#include "windows/modelling/ModellingForm.h"
#include "datafile/FileHeader.h"
#include "graphics/Palettes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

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
  void CreateIntervalRaster();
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
  // "start" goes back to the model's tab: the spectrum beside the ensemble,
  // the model's controls at hand.
  EXPECT_EQ(form->TabControl2->currentIndex(), 0);
  EXPECT_TRUE(form->AdaptationPanel->isVisible());
  EXPECT_FALSE(form->SemblancePanel->isVisible());
  // The images take the room the model's (taller) panel leaves: the
  // spectrum and its scroll bar end inside the image area.
  EXPECT_LE(form->HorScrollBar2->geometry().bottom(), form->ImageArea->height());
  EXPECT_EQ(form->AnalysisImage.Height(), form->Layout.Model.Height);
  EXPECT_EQ(
      form->WorkingInfo->text().toStdString(),
      "change interactively the velocity model on the left hand side or choose the wanted velocities within "
      "the semblance window");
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

// "load" shows a spectrum written before as that of the current tab: a
// semblance kept under another name comes back in the correlation's place,
// the picture it had; a cancelled choice changes nothing.
TEST_F(VelocitySpectrumWindowTest, LoadShowsASpectrumFileAsThatOfTheTab) {
  LoadEnsemble();
  RunSemblance();
  // The picture as the correlation's tab lays it out ("start" went back to
  // the model's tab).
  form->TabControl2->setCurrentIndex(2);
  ASSERT_TRUE(form->AnalysisImageView->isVisible());
  const QImage shown = form->AnalysisImage.Picture().Picture().copy();
  const std::string kept = env.File("proj/ROHDATA/SEMB.DAT");
  std::filesystem::copy_file(env.File("proj/DUMMYDAT.DAT"), kept);
  std::filesystem::copy_file(env.File("proj/DUMMYDAT.PAR"), env.File("proj/ROHDATA/SEMB.PAR"));
  // The semblance off: no spectrum on screen.
  form->TabControl2->setCurrentIndex(0);
  QTest::mouseClick(form->SemblanceButton, Qt::LeftButton);
  ASSERT_FALSE(form->SemblanceButton->isChecked());
  ASSERT_FALSE(form->AnalysisImageView->isVisible());
  platform::DeleteFile(env.File("proj/DUMMYDAT.DAT"));

  form->TabControl2->setCurrentIndex(2);
  ASSERT_TRUE(form->LoadSemblanceRasterFile->isVisible());
  const std::string before = Header.DataFileNames[5];
  Dialogs::QueueModal("VelocityAnalysisRasterDialog", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(form->LoadSemblanceRasterFile, Qt::LeftButton);
  EXPECT_FALSE(form->CorrelationButton->isChecked());
  EXPECT_EQ(Header.DataFileNames[5], before);

  Dialogs::QueueModal("VelocityAnalysisRasterDialog", [this, kept] {
    form->DialogFiles = {kept};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->LoadSemblanceRasterFile, Qt::LeftButton);
  EXPECT_EQ(Header.DataFileNames[5], kept);
  EXPECT_TRUE(form->CorrelationButton->isChecked());
  EXPECT_FALSE(form->SemblanceButton->isChecked());
  EXPECT_TRUE(form->SemblanceBackShift->isEnabled());
  ASSERT_TRUE(form->AnalysisImageView->isVisible());
  EXPECT_EQ(form->AnalysisImage.Picture().Picture(), shown);
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT"));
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

// A zoomed ensemble scrolls by the bars below and right of it: a step
// moves the shown range and keeps its size, the ends of a bar show the ends
// of the section, and a new load leaves nothing to scroll.
TEST_F(VelocitySpectrumWindowTest, ScrollBarsMoveTheZoomedEnsemble) {
  LoadEnsemble();
  ASSERT_TRUE(form->HorScrollBar2->isVisible());
  ASSERT_TRUE(form->VerScrollBar2->isVisible());
  EXPECT_EQ(form->HorScrollBar2->geometry().top(), form->Layout.Model.Top + form->Layout.Model.Height);
  EXPECT_EQ(form->VerScrollBar2->geometry().left(), form->Layout.Data1.Right());
  EXPECT_EQ(form->HorScrollBar2->maximum(), 0);
  const auto& d = DisplayWindows;
  const float x0 = d.PlotXMin[8], x1 = d.PlotXMax[8], t0 = d.PlotYMin[8], t1 = d.PlotYMax[8];
  QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
  Drag(form->DataImage1View, QPoint(DisplayWindows.AxisMarginLeft + 60, DisplayWindows.AxisMarginTop + 80),
       QPoint(DisplayWindows.AxisMarginLeft + 180, DisplayWindows.AxisMarginTop + 200), 2);
  const float width = d.PlotXMax[8] - d.PlotXMin[8], height = d.PlotYMax[8] - d.PlotYMin[8];
  ASSERT_LT(width, x1 - x0);
  // Ten bar units to each shown width (the scroll size).
  EXPECT_EQ(form->HorScrollBar2->maximum(), std::lround(Settings.ScrollSize * (x1 - x0) / width));
  EXPECT_EQ(form->VerScrollBar2->maximum(), std::lround(Settings.ScrollSize * (t1 - t0) / height));
  const float start = d.PlotXMin[8];
  form->HorScrollBar2->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_GT(d.PlotXMin[8], start);
  EXPECT_NEAR(d.PlotXMax[8] - d.PlotXMin[8], width, 1e-3);
  form->HorScrollBar2->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_NEAR(d.PlotXMax[8], x1, 1e-2) << "the bar's end shows the section's end";
  form->HorScrollBar2->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_NEAR(d.PlotXMin[8], x0, 1e-2);
  form->VerScrollBar2->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_NEAR(d.PlotYMax[8], t1, 1e-2);
  EXPECT_NEAR(d.PlotYMax[8] - d.PlotYMin[8], height, 1e-3);
  // Dragging the thumb replots on release only.
  const float before = d.PlotYMin[8];
  form->VerScrollBar2->setSliderDown(true);
  form->VerScrollBar2->setSliderPosition(0);
  EXPECT_EQ(d.PlotYMin[8], before);
  form->VerScrollBar2->setSliderDown(false);
  EXPECT_NEAR(d.PlotYMin[8], t0, 1e-2);
  LoadEnsemble();
  EXPECT_EQ(form->HorScrollBar2->maximum(), 0);
  EXPECT_EQ(form->VerScrollBar2->maximum(), 0);
}

// Refraction mode: lines drawn with "intercept time" over a two-layer
// refraction spread (1000 m/s over 3000 m/s, refractor 100 m deep) rebuild
// the model; the depth is the closed form of the intercept-time method,
// h = ti v1 v2 / (2 sqrt(v2^2 - v1^2)), read back from the lines' ends.
TEST_F(VelocitySpectrumWindowTest, InterceptLinesInRefractionModeBuildTheLayerModel) {
  form->resize(1600, 1000);
  QApplication::processEvents();
  LoadEnsemble();
  QTest::mouseClick(form->TypeRefraction, Qt::LeftButton);
  ASSERT_TRUE(form->InterceptTimeButton->isVisible());
  // An item left from earlier work: "intercept time" starts a list of its own.
  TAdaptationItemRecord earlier{};
  earlier.ItemType = 1, earlier.WindowNumber = 1, earlier.Velocity = 1.5f, earlier.X = 10, earlier.T = 20;
  VelocityFunctions.AdaptationItems.assign(1, earlier);
  QTest::mouseClick(form->InterceptTimeButton, Qt::LeftButton);
  ASSERT_TRUE(form->InterceptTimeButton->isChecked());
  EXPECT_TRUE(VelocityFunctions.AdaptationItems.empty());
  const double shot = AnalysisModel.AnalysisShotPosition, v1 = 1.0, v2 = 3.0, h = 100;
  const double ti = 2 * h * std::sqrt(v2 * v2 - v1 * v1) / (v1 * v2);
  const double xc = ti / (1 / v1 - 1 / v2);
  const auto pixel = [](double x, double t) {
    std::int32_t px = 0, py = 0;
    DataToPixel(px, py, 8, x, t);
    return QPoint(px, py);
  };
  // The press is taken to the start of the line: anywhere in the image.
  Drag(form->DataImage1View, QPoint(300, 300), pixel(shot + xc, xc / v1), 3);
  const auto& items = VelocityFunctions.AdaptationItems;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FLOAT_EQ(items[0].Mode1, shot);
  EXPECT_FLOAT_EQ(items[0].Mode2, 0);
  // One line: one node at depth 0 with the line's velocity.
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 1);
  EXPECT_EQ(NodeDepth(1), 0);
  EXPECT_NEAR(NodeVelocity(1), 1000, 15);
  const double x2 = shot + 575;
  Drag(form->DataImage1View, QPoint(10, 10), pixel(x2, 575 / v2 + ti), 3);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FLOAT_EQ(items[1].Mode1, items[0].X) << "the second line starts where the first ended";
  EXPECT_FLOAT_EQ(items[1].Mode2, items[0].T);
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 3);
  EXPECT_NEAR(NodeVelocity(1), 1000, 15);
  EXPECT_EQ(NodeVelocity(2), NodeVelocity(1));
  EXPECT_NEAR(NodeVelocity(3), 3000, 90);
  EXPECT_EQ(NodeVelocity(4), NodeVelocity(3));
  EXPECT_EQ(NodeDepth(1), 0);
  EXPECT_NEAR(NodeDepth(2), h, 0.05 * h);
  EXPECT_EQ(NodeDepth(3), NodeDepth(2));
  EXPECT_FLOAT_EQ(NodeDepth(4), 1.2f * NodeDepth(2));
  // Both lines are drawn over the ensemble in their layer colours.
  const QPoint mid = pixel(shot + xc / 2, xc / v1 / 2);
  int coloured = 0;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      coloured += form->DataImage1.Canvas().Pixel(mid.x() + dx, mid.y() + dy) ==
                  LayerCodeTable.LayerShowColors[1 % LayerCodeTable.LayerShowColors.size()];
  EXPECT_GT(coloured, 0);
  // A release where the line starts draws none.
  QTest::mouseClick(form->DataImage1View, Qt::LeftButton, {}, pixel(items[1].X, items[1].T));
  EXPECT_EQ(items.size(), 2u);
}

// Every activation starts without reduction velocity and with unflipped
// axes, whatever another window left.
TEST_F(VelocitySpectrumWindowTest, ActivationResetsTheReductionVelocityAndTheFlips) {
  LoadEnsemble();
  PlotSettings.UseReductionVelocity = true;
  PlotSettings.FlipYAxis = true;
  PlotSettings.FlipXAxis = true;
  // Another window first, then back to this one.
  Windows.KorvexWin->activateWindow();
  QApplication::setActiveWindow(Windows.KorvexWin);
  QApplication::processEvents();
  form->activateWindow();
  QApplication::setActiveWindow(form);
  QApplication::processEvents();
  if (!form->isActiveWindow()) GTEST_SKIP() << "the platform activates no window";
  EXPECT_FALSE(PlotSettings.UseReductionVelocity);
  EXPECT_FALSE(PlotSettings.FlipYAxis);
  EXPECT_FALSE(PlotSettings.FlipXAxis);
}

// A table dragged with the right mouse button follows the mouse.
TEST_F(VelocitySpectrumWindowTest, TablesMoveWithTheRightButton) {
  for (QTableWidget* table : {form->StringGrid1, form->ModelSpreadsheet}) {
    table->show();
    const QPoint at = table->pos();
    QWidget* port = table->viewport();
    QTest::mousePress(port, Qt::RightButton, {}, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), port->mapToGlobal(QPointF(30, 25)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(port, &move);
    QTest::mouseRelease(port, Qt::RightButton, {}, QPoint(30, 25));
    EXPECT_EQ(table->pos(), at + QPoint(20, 15)) << table->objectName().toStdString();
    // Moving without the right button leaves it.
    QMouseEvent plain(QEvent::MouseMove, QPointF(60, 60), port->mapToGlobal(QPointF(60, 60)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(port, &plain);
    EXPECT_EQ(table->pos(), at + QPoint(20, 15));
  }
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
  form->GenerateCoreFile->setChecked(true);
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
  // A replot (F3) draws the 2D model on show again, from its list read anew.
  ASSERT_TRUE(form->AnalysisImageView->isVisible());
  const QImage model = form->AnalysisImage.Picture().Picture().copy();
  std::filesystem::remove(env.File("proj/ROHDATA/RASTER2D.DAT"));
  QTest::keyClick(form, Qt::Key_F3);
  EXPECT_TRUE(platform::FileExists(env.File("proj/ROHDATA/RASTER2D.DAT")));
  EXPECT_EQ(form->AnalysisImage.Picture().Picture(), model);
}

} // namespace

namespace {

class VelocityPrintTest : public VelocitySpectrumWindowTest {
protected:
  void SetUp() override {
    VelocitySpectrumWindowTest::SetUp();
    keptPrint = PrintSettings;
    PrintSettings.PrintAutomaticCenter = false;
    PrintSettings.PrintXAxisLength = 6;
    PrintSettings.PrintYAxisLength = 8;
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
    platform::SetCurrentPrinter(printer);
  }
  void TearDown() override {
    platform::SetCurrentPrinter(nullptr);
    PrintSettings = keptPrint;
  }
  // "&Print" answered in the print set-up, which notes the state of the
  // controls a profile print alone uses.
  void Print(bool accept = true) {
    Dialogs::QueueModal("KorvexPrint", [this, accept] {
      TKorvexPrint* s = Windows.KorvexPrint;
      profileOnlyEnabled = s->FastPrint->isEnabled() || s->PageBlocking->isEnabled() ||
                           s->PrintSeveralFiles->isEnabled() || s->PrintFileName->isEnabled() ||
                           s->PrintComment->isEnabled();
      previewShown = !s->PreviewButton->isHidden();
      if (!accept) return static_cast<int>(platform::mrCancel);
      QTest::mouseClick(s->PrintButton, Qt::LeftButton);
      return 0;
    });
    if (accept) Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    form->print1->trigger();
  }
  // Pixels of the page inside r that are not white, and those of colour c.
  static int Ink(const QImage& page, const TPrintRect& r, QColor c = QColor()) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(page.height(), r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(page.width(), r.Right); ++x) {
        const QColor p = page.pixelColor(x, y);
        n += c.isValid() ? p == c : p != QColor(Qt::white);
      }
    return n;
  }

  TPrintSettings keptPrint;
  std::shared_ptr<platform::TPageImagePrinter> printer;
  bool profileOnlyEnabled = true, previewShown = true;
};

TEST_F(VelocityPrintTest, ModelEnsembleAndSpectrumSideBySideOnOnePage) {
  LoadEnsemble();
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  EXPECT_FALSE(profileOnlyEnabled);
  EXPECT_FALSE(previewShown);
  EXPECT_TRUE(Windows.KorvexPrint->FastPrint->isEnabled()) << "enabled again after the print";
  EXPECT_FALSE(Windows.KorvexPrint->PreviewButton->isHidden());
  const TAnalysisPrintLayout two = form->LastPrintLayout;
  EXPECT_EQ(two.Analysis, TPrintRect{}) << "no spectrum on screen: two images";
  EXPECT_EQ(two.DataWidth, static_cast<int>(std::lround(6 * 100 / 2.54)));
  {
    const QImage& page = printer->Pages()[0];
    // The model's polyline, the ensemble's traces and its model curves.
    const TPrintRect modelData{two.Model.Left + two.LeftMargin, two.Model.Top + two.TopMargin, two.Model.Right,
                               two.Model.Bottom};
    EXPECT_GT(Ink(page, modelData, Qt::black), 100);
    const TPrintRect data{two.Data.Left, two.Data.Top, two.Data.Left + two.DataWidth,
                          two.Data.Top + two.DataHeight};
    EXPECT_GT(Ink(page, data), data.Width() * data.Height() / 20);
    const TColor curves = Settings.CmpCurvesColor;
    EXPECT_GT(Ink(page, data, QColor(curves & 0xff, (curves >> 8) & 0xff, (curves >> 16) & 0xff)), 100);
    // Nothing right of the ensemble's band.
    EXPECT_EQ(Ink(page, TPrintRect{data.Right + two.LeftMargin + 5, data.Top, page.width(), data.Bottom}), 0);
  }
  // With the spectrum on screen the third image holds it and the picks.
  RunSemblance();
  ASSERT_TRUE(form->AnalysisImageView->isVisible());
  Print();
  ASSERT_EQ(printer->Titles.size(), 2u);
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  const TAnalysisPrintLayout three = form->LastPrintLayout;
  ASSERT_GT(three.Analysis.Width(), 0);
  EXPECT_EQ(three.Analysis.Width(), three.DataWidth);
  EXPECT_EQ(three.Analysis.Left, three.Data.Right + three.RightMargin + three.LeftMargin);
  const QImage page = printer->Pages()[0];
  const TPrintRect spectrum{three.Analysis.Left, three.Analysis.Top, three.Analysis.Right,
                            three.Analysis.Top + three.DataHeight};
  EXPECT_GT(Ink(page, spectrum), spectrum.Width() * spectrum.Height() / 2) << "the spectrum in point mode";
  EXPECT_GT(Ink(page, spectrum, Qt::red), 20) << "the model's picks over it";
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT")) << "the ensemble stays in slot 8";

  // Cancelled in the set-up: no document.
  Print(false);
  EXPECT_EQ(printer->Titles.size(), 2u);
  // Too wide for the sheet: the message, no page.
  PrintSettings.PrintXAxisLength = 30;
  Print();
  EXPECT_EQ(Dialogs::LastText(), "print size in x-direction too big - abort");
  EXPECT_TRUE(printer->Pages().empty());
}

TEST_F(VelocityPrintTest, PointModeWithMagnifiedImagePrintsTheInterpolatedCopy) {
  // The screen image magnifies the 24 traces.
  PlotSettings.AutoInterpolation = true;
  LoadEnsemble();
  ASSERT_EQ(Header.PlotMode, "Pointmode");
  Print();
  PlotSettings.AutoInterpolation = false;
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  EXPECT_GT(DisplayWindows.WindowTraceInterpolation[8], 1);
  EXPECT_TRUE(platform::FileExists(env.File("proj/DUMMYDA1.DAT")));
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT"));
}

} // namespace

namespace {

// Two CMPs' 1D models (interval velocities 1500, 2000, 2500 m/s with
// boundaries at 300 and 700 m) through the modelling window into an
// interval-velocity raster shown in the analysis image.
// Two 1D models 500 m apart and "create interval vel.rasterfile" of them
// (21 x 101 points, ROHDATA/IVEL.DAT, with its core file).
void VelocitySpectrumWindowTest::CreateIntervalRaster() {
  const std::string models[] = {env.File("proj/ROHDATA/CMPA.VEL"), env.File("proj/ROHDATA/CMPB.VEL")};
  int position = 0;
  for (const std::string& file : models) {
    std::ofstream(file) << "cmp\nraster test\n" << position << " 0\n0 1500\n300 1500\n300 2000\n700 2000\n700 2500\n"
                        << "1000 2500\n";
    position += 500;
  }
  form->TabControl2->setCurrentIndex(5);
  for (auto [edit, text] : {std::pair{form->TwoDMinDistEdit, "0"}, std::pair{form->TwoDMaxDistEdit, "500"},
                            std::pair{form->TwoDMinDepthEdit, "0"}, std::pair{form->TwoDMaxDepthEdit, "1000"},
                            std::pair{form->RasterXPointsEdit, "21"}, std::pair{form->RasterYPointsEdit, "101"},
                            std::pair{form->TwoDRasterFileEdit, "IVEL"}})
    edit->setText(text);
  form->GenerateCoreFile->setChecked(true);
  Dialogs::QueueModal("Open1DModels", [models] {
    ModellingEditor(Windows.ModellingForm)->OneDModelFiles = {models[0], models[1]};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->Create2DLayerRasterFile, Qt::LeftButton);
}

TEST_F(VelocitySpectrumWindowTest, IntervalVelocityRasterThroughTheModellingWindow) {
  LoadEnsemble();
  CreateIntervalRaster();
  const std::string raster = env.File("proj/ROHDATA/IVEL.DAT");
  ASSERT_TRUE(platform::FileExists(raster)) << Dialogs::LastText();
  EXPECT_EQ(Header.DataFileNames[7], raster);
  EXPECT_FALSE(Windows.ModellingForm && Windows.ModellingForm->isVisible()) << "the modelling window is closed";
  EXPECT_TRUE(platform::FileExists(env.File("proj/ASCII/IVEL.COR")));
  // The ensemble and its model as before.
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT"));
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 5);
  // Every trace holds the three interval velocities by depth.
  const auto traces = testsupport::ReadSyntheticProfile(raster);
  ASSERT_GE(traces.size(), 10u);
  for (const auto& t : traces) {
    const std::size_t n = t.Samples.size() - 1;
    ASSERT_GE(n, 50u);
    EXPECT_FLOAT_EQ(t.Samples[static_cast<std::size_t>(0.15 * n)], 1500);
    EXPECT_FLOAT_EQ(t.Samples[static_cast<std::size_t>(0.5 * n)], 2000);
    EXPECT_FLOAT_EQ(t.Samples[static_cast<std::size_t>(0.85 * n)], 2500);
  }
  ReadHeaderOfDataFileKeepDisplay(8);
}

} // namespace

namespace {

int Coloured(TImage& image) {
  int n = 0;
  for (int x = 0; x < image.Width(); ++x)
    for (int y = 0; y < image.Height(); ++y) {
      const TColor c = image.Canvas().Pixel(x, y);
      n += c != clWhite && c != clBlack;
    }
  return n;
}

TEST_F(VelocitySpectrumWindowTest, SpectrumInItsOwnPaletteAndInDepthBehindTheModel) {
  LoadEnsemble();
  RunSemblance();
  ASSERT_TRUE(form->AnalysisImageView->isVisible());
  // Another palette for the spectrum: its picture changes, the palette of
  // the other plots stays.
  const std::int32_t global = Palettes.ColorPaletteIndex;
  ASSERT_GE(Palettes.PaletteCount, 2);
  const int other = form->SemblancePaletteIndex == 2 ? 1 : 2;
  const QImage first = form->AnalysisImage.Picture().Picture().copy();
  form->SemblancePredefinedPalettes->setCurrentIndex(other - 1);
  emit form->SemblancePredefinedPalettes->activated(other - 1);
  EXPECT_EQ(form->SemblancePaletteIndex, other);
  EXPECT_NE(form->AnalysisImage.Picture().Picture(), first);
  EXPECT_EQ(Palettes.ColorPaletteIndex, global);

  // "view semblance": the semblance in depth fills the model image behind
  // the model's polyline.
  ASSERT_TRUE(form->ViewSemblance->isEnabled());
  const int before = Coloured(form->ModelImage);
  QTest::mouseClick(form->ViewSemblance, Qt::LeftButton);
  ASSERT_TRUE(form->ViewSemblance->isChecked());
  EXPECT_TRUE(platform::FileExists(env.File("proj/DUMMYDA2.DAT")));
  const int dataArea = (form->ModelImage.Width() - DisplayWindows.AxisMarginLeft) *
                       (form->ModelImage.Height() - DisplayWindows.AxisMarginTop);
  EXPECT_GT(Coloured(form->ModelImage), before + dataArea / 2);
  const QPoint p = ModelPixel(1500, 150);
  bool black = false;
  for (int dx = -1; dx <= 1; ++dx) black |= form->ModelImage.Canvas().Pixel(p.x() + dx, p.y()) == clBlack;
  EXPECT_TRUE(black) << "the first layer's velocity over the semblance";
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT"));
  // Off again: the white model image.
  QTest::mouseClick(form->ViewSemblance, Qt::LeftButton);
  EXPECT_LT(Coloured(form->ModelImage), before + dataArea / 10);
}

} // namespace

namespace {

TEST_F(VelocitySpectrumWindowTest, DipAnglesPerLayerWhileCorrectDipIsDown) {
  LoadEnsemble();
  const QImage straight = form->DataImage1.Picture().Picture().copy();
  QTest::mouseClick(form->DipCorrectButton, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(form->DipCorrectButton->isChecked());
  EXPECT_TRUE(form->DipAngles->isVisible());
  EXPECT_TRUE(AnalysisModel.DipCorrection);
  const auto enter = [this](const char* text) {
    form->DipAngleText->setText(text);
    emit form->DipAngleText->editingFinished();
  };
  form->DipAngleLayer->setValue(1);
  enter("20");
  EXPECT_FLOAT_EQ(AnalysisModel.ModelDipAngle[1], 20);
  EXPECT_NE(form->DataImage1.Picture().Picture(), straight) << "the dipping reflector's curve moved";
  form->DipAngleLayer->setValue(2);
  EXPECT_EQ(form->DipAngleText->text().trimmed(), "0.0");
  form->DipAngleLayer->setValue(1);
  EXPECT_EQ(form->DipAngleText->text().trimmed(), "20.0");
  enter("x");
  EXPECT_EQ(Dialogs::LastText(), "'x' is not a valid floating point value");
  EXPECT_FLOAT_EQ(AnalysisModel.ModelDipAngle[1], 20);
  enter("20");
  QApplication::processEvents();
  ASSERT_TRUE(form->DipCorrectReset->isVisible());
  ASSERT_GT(form->DipCorrectReset->width(), 0) << form->DipAngles->width() << " " << form->ReflectionPanel->width();
  QTest::mouseClick(form->DipCorrectReset, Qt::LeftButton);
  EXPECT_FLOAT_EQ(AnalysisModel.ModelDipAngle[1], 0);
  EXPECT_EQ(form->DipAngleText->text(), "0");
  // Refraction mode releases the button and refuses it.
  QTest::mouseClick(form->TypeRefraction, Qt::LeftButton);
  EXPECT_FALSE(form->DipCorrectButton->isChecked());
  EXPECT_FALSE(form->DipAngles->isVisible());
  form->DipCorrectButton->click();
  EXPECT_FALSE(form->DipCorrectButton->isChecked());
  EXPECT_FALSE(AnalysisModel.DipCorrection);
}

TEST_F(VelocitySpectrumWindowTest, BackShiftedPicksAndTheirGreenHyperbola) {
  LoadEnsemble();
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->ResetModel, Qt::LeftButton);
  RunSemblance();
  ASSERT_TRUE(form->SemblanceBackShift->isEnabled());
  form->SemblanceBackShiftTime->setText("100");
  emit form->SemblanceBackShiftTime->editingFinished();
  QTest::mouseClick(form->SemblanceBackShift, Qt::LeftButton);
  ASSERT_TRUE(form->SemblanceBackShift->isChecked());
  const TPoint at = SpectrumPickPixel(400, 1500);
  // The hyperbola under the mouse has its back-shifted twin in green.
  const auto green = [this] {
    int n = 0;
    for (int x = 0; x < form->DataImage1.Width(); ++x)
      for (int y = 0; y < form->DataImage1.Height(); ++y) n += form->DataImage1.Canvas().Pixel(x, y) == 0x008000;
    return n;
  };
  QTest::mouseMove(form->AnalysisImageView, QPoint(at.x + 1, at.y));
  QTest::mouseMove(form->AnalysisImageView, QPoint(at.x, at.y));
  EXPECT_GT(green(), 20);
  const TDataCoordinates c = ImageToDataCoordinates(at.x, at.y, 5);
  const TBackShiftedPick expected = BackShiftedPick(c.Time, c.Distance, 100);
  EXPECT_NEAR(expected.T0, 300, 10);
  Click(form->AnalysisImageView, {at.x, at.y});
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 3);
  // One layer: its velocity is the picked one, its bottom at t0 · v / 2.
  EXPECT_NEAR(NodeVelocity(1), expected.Velocity, 0.01 * expected.Velocity);
  EXPECT_NEAR(NodeDepth(2), expected.T0 / 2 * expected.Velocity / 1000, 0.01 * NodeDepth(2));
}

} // namespace

namespace {

TEST_F(VelocitySpectrumWindowTest, OnlyUpgoingWavesFilterTheEnsembleIntoItsScratchProfile) {
  LoadEnsemble();
  QTest::mouseClick(form->TypeVsp, Qt::LeftButton);
  ASSERT_TRUE(form->CorridorStackUpgoingFilter->isEnabled());
  QTest::mouseClick(form->CorridorStackUpgoingFilter, Qt::LeftButton);
  ASSERT_TRUE(form->CorridorStackUpgoingFilter->isChecked());
  const std::string up = env.File("proj/DUMMYUP.DAT");
  ASSERT_TRUE(platform::FileExists(up)) << Dialogs::LastText();
  EXPECT_TRUE(platform::FileExists(env.File("proj/DUMMYUP.PAR")));
  EXPECT_EQ(testsupport::ReadSyntheticProfile(up).size(), 24u) << "every trace of the ensemble";
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT"));
  EXPECT_TRUE(AnalysisModel.UpgoingOnly);
}

} // namespace

namespace {

// The upgoing filter of a load lets events through while it transforms: a
// second load, or a click on the check box, started from them is refused
// (they would read another section into the fk array under the first).
TEST_F(VelocitySpectrumWindowTest, CommandsInsideTheWindowsOwnLoadAreRefused) {
  LoadEnsemble();
  QTest::mouseClick(form->TypeVsp, Qt::LeftButton);
  QTest::mouseClick(form->CorridorStackUpgoingFilter, Qt::LeftButton);
  ASSERT_TRUE(form->CorridorStackUpgoingFilter->isChecked());
  int reports = 0, nestedOpenDialogs = 0;
  bool checkedInside = false;
  const auto keep = ProcessingStatus.OnProcessMessages;
  ProcessingStatus.OnProcessMessages = [&] {
    if (reports++ > 0) return;
    Dialogs::QueueModal("VelocityAnalysisOpenDialog", [&] {
      ++nestedOpenDialogs;
      return static_cast<int>(platform::mrCancel);
    });
    form->rohdata1->trigger();
    QTest::mouseClick(form->CorridorStackUpgoingFilter, Qt::LeftButton);
    checkedInside = form->CorridorStackUpgoingFilter->isChecked();
  };
  const std::string file = Header.DataFileNames[8];
  Dialogs::QueueModal("VelocityAnalysisOpenDialog", [this, file] {
    form->DialogFiles = {file};
    return static_cast<int>(platform::mrOk);
  });
  form->rohdata1->trigger();
  ProcessingStatus.OnProcessMessages = keep;
  EXPECT_GT(reports, 0) << "the filter reported no progress";
  EXPECT_EQ(nestedOpenDialogs, 0) << "a second load ran inside the first";
  EXPECT_TRUE(checkedInside) << "the check box took a click during the load";
  EXPECT_TRUE(form->CorridorStackUpgoingFilter->isChecked());
  // Once the load has ended the window takes its commands again.
  QTest::mouseClick(form->CorridorStackUpgoingFilter, Qt::LeftButton);
  EXPECT_FALSE(form->CorridorStackUpgoingFilter->isChecked());
}

// A tomography pick file (time, code, shot x, y, receiver x, y) of a VSP:
// the user gives its time unit, the distances become the receiver depths.
TEST_F(VelocitySpectrumWindowTest, TomographyTravelTimesAskTheirTimeUnit) {
  QTest::mouseClick(form->TypeVsp, Qt::LeftButton);
  const std::string file = env.File("proj/LINEDATA/VSP.TOM");
  std::ofstream(file) << "10 1 5 0 10 20\n20 1 5 0 10 40\n30 1 5 0 10 60\n";
  const auto load = [&](int unitItem, bool& secondIsNs) {
    Dialogs::QueueModal("VelocityAnalysisPickDialog", [this, file] {
      form->DialogFiles = {file};
      form->DialogFilterIndex = 4;
      return static_cast<int>(platform::mrOk);
    });
    Dialogs::QueueModal("InputQueryForm", [unitItem, &secondIsNs] {
      auto* q = qobject_cast<TInputQueryForm*>(QApplication::activeModalWidget());
      if (!q)
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* f = qobject_cast<TInputQueryForm*>(w)) q = f;
      if (!q) return 0;
      secondIsNs = q->RadioModellingDataPicksTimeDimension->button(1)->text() == "ns";
      q->RadioModellingDataPicksTimeDimension->button(unitItem)->setChecked(true);
      return 0;
    });
    form->loadtraveltimes1->trigger();
  };
  bool secondIsNs = false;
  load(1, secondIsNs);
  EXPECT_TRUE(secondIsNs);
  ASSERT_EQ(form->AnalysisPickCount, 3);
  EXPECT_EQ(PickSetTimeDimension(form->AnalysisPicks.LineGraphHeader), "ns");
  for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(PickAt(form->AnalysisPicks, i).Distance, 20.0 * i) << i;
  load(0, secondIsNs);
  EXPECT_EQ(PickSetTimeDimension(form->AnalysisPicks.LineGraphHeader), "ms");
}

TEST(VelocityPickGeometry, VspPicksAlongYAndDistancesFromReceivers) {
  const auto set = [](std::initializer_list<std::array<double, 5>> rows) {
    TotalLineGraphRecord s;
    for (const auto& r : rows) {
      TPickRecord p{};
      p.Distance = r[0], p.RecX = r[1], p.RecY = r[2], p.ShotX = r[3], p.ShotY = r[4];
      s.LineGraphValues.push_back(p);
    }
    return s;
  };
  // Receivers along x at one y: x and y exchange, shots too.
  TotalLineGraphRecord a = set({{10, 10, 3, 1, 2}, {20, 20, 3, 1, 2}});
  NormalizeVspPickGeometry(a, 2);
  EXPECT_DOUBLE_EQ(PickAt(a, 2).RecY, 20);
  EXPECT_DOUBLE_EQ(PickAt(a, 2).RecX, 3);
  EXPECT_DOUBLE_EQ(PickAt(a, 1).ShotX, 2);
  // Negative depths without a positive distance or receiver x: mirrored.
  TotalLineGraphRecord b = set({{-10, 0, -10, 0, -1}, {-20, 0, -20, 0, -1}});
  NormalizeVspPickGeometry(b, 2);
  EXPECT_DOUBLE_EQ(PickAt(b, 1).Distance, 10);
  EXPECT_DOUBLE_EQ(PickAt(b, 2).RecY, 20);
  EXPECT_DOUBLE_EQ(PickAt(b, 1).ShotY, 1);
  // Running upwards: reversed.
  TotalLineGraphRecord c = set({{30, 1, 30, 0, 0}, {20, 1, 20, 0, 0}, {10, 1, 10, 0, 0}});
  NormalizeVspPickGeometry(c, 3);
  EXPECT_DOUBLE_EQ(PickAt(c, 1).Distance, 10);
  EXPECT_DOUBLE_EQ(PickAt(c, 3).Distance, 30);
  SetPickDistancesFromReceivers(c, 3, false);
  EXPECT_DOUBLE_EQ(PickAt(c, 2).Distance, 1);
  SetPickDistancesFromReceivers(c, 3, true);
  EXPECT_DOUBLE_EQ(PickAt(c, 2).Distance, 20);
}

} // namespace

namespace {

// The window closed while its own run lets events through (the semblance,
// the interval velocity raster through the modelling window): the window
// stays until the run has returned, the run's end finds it, and then it
// goes with its close handling done.
// The stack trace's replots ("stack-convert to depths", "long offset
// approx.") let events through while the gather is corrected: a close then
// must not free the images the stack trace is being drawn into.
enum class TVelocityRun { Semblance, IntervalRaster, StackConvertToDepth, LongOffset };

const char* VelocityRunName(TVelocityRun run) {
  switch (run) {
  case TVelocityRun::Semblance: return "Semblance";
  case TVelocityRun::IntervalRaster: return "IntervalRaster";
  case TVelocityRun::StackConvertToDepth: return "StackConvertToDepth";
  case TVelocityRun::LongOffset: return "LongOffset";
  }
  return "";
}

struct TVelocityCloseCase {
  TVelocityRun Run;
  windowtest::TCloseWay Way;
};

class VelocityWindowCloseTest : public VelocitySpectrumWindowTest,
                                public ::testing::WithParamInterface<TVelocityCloseCase> {};

TEST_P(VelocityWindowCloseTest, ClosingTheWindowDuringItsRun) {
  const TVelocityCloseCase c = GetParam();
  LoadEnsemble();
  const QPointer<TKorNmoForm> open(form);
  bool sent = false, stayed = false;
  const bool replot = c.Run == TVelocityRun::StackConvertToDepth || c.Run == TVelocityRun::LongOffset;
  if (replot) {
    form->StackTrace->trigger();
    ASSERT_TRUE(form->StackTraceView->isVisible());
    // The long offset correction goes through the worker pool even for a
    // gather this small, so that the depth conversion's replot polls too.
    if (c.Run == TVelocityRun::StackConvertToDepth) QTest::mouseClick(form->SemblanceHeterCorr, Qt::LeftButton);
  }
  const auto keep = ProcessingStatus.OnProcessMessages;
  const auto keepPoll = ProcessingStatus.OnPoll;
  const auto closeOnce = [&] {
    if (!sent && open) {
      sent = true;
      windowtest::CloseWindow(open, c.Way);
      stayed = open && open->isVisible();
    }
  };
  ProcessingStatus.OnProcessMessages = [&] {
    closeOnce();
    if (keep) keep();
  };
  // The correction's worker batches poll at most every 50 ms: the replot's
  // polls are let through by waiting out that interval before the click.
  ProcessingStatus.OnPoll = [&] {
    closeOnce();
    if (keepPoll) keepPoll();
  };
  if (c.Run == TVelocityRun::Semblance) {
    RunSemblance();
  } else if (c.Run == TVelocityRun::IntervalRaster) {
    CreateIntervalRaster();
  } else {
    auto* box = form->findChild<QCheckBox*>(c.Run == TVelocityRun::StackConvertToDepth ? "StackConvertToDepth"
                                                                                        : "SemblanceHeterCorr");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    // The run's own thread may find every item of a small batch taken by
    // the other workers and poll none: the command is given again until a
    // replot has let the close through.
    for (int i = 0; i < 10 && !sent && open; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      QTest::mouseClick(box, Qt::LeftButton);
    }
  }
  ProcessingStatus.OnProcessMessages = keep;
  ProcessingStatus.OnPoll = keepPoll;
  // On a busy machine the pool's workers may take every batch of this
  // small gather before the run's thread polls: then no close could come.
  if (replot && !sent) GTEST_SKIP() << "the replot let no events through on this machine";
  ASSERT_TRUE(sent) << "the run let no events through";
  EXPECT_TRUE(stayed);
  ASSERT_TRUE(open) << "the window went under its run";
  EXPECT_TRUE(form->isEnabled());
  if (c.Run == TVelocityRun::IntervalRaster && c.Way == windowtest::TCloseWay::CloseCall)
    EXPECT_TRUE(platform::FileExists(env.File("proj/ROHDATA/IVEL.DAT"))) << Dialogs::LastText();
  windowtest::SettleEvents();
  EXPECT_FALSE(open);
  EXPECT_EQ(Windows.KorNmoForm, nullptr);
  EXPECT_FALSE(Windows.KorvexWin->ButtonCMPVelAnalysis->isChecked());
  EXPECT_FALSE(ProcessingStatus.Visible());
  ReadHeaderOfDataFileKeepDisplay(8);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, VelocityWindowCloseTest,
    ::testing::Values(TVelocityCloseCase{TVelocityRun::Semblance, windowtest::TCloseWay::CloseBox},
                      TVelocityCloseCase{TVelocityRun::Semblance, windowtest::TCloseWay::CloseCall},
                      TVelocityCloseCase{TVelocityRun::IntervalRaster, windowtest::TCloseWay::CloseBox},
                      TVelocityCloseCase{TVelocityRun::IntervalRaster, windowtest::TCloseWay::CloseCall},
                      TVelocityCloseCase{TVelocityRun::StackConvertToDepth, windowtest::TCloseWay::CloseBox},
                      TVelocityCloseCase{TVelocityRun::StackConvertToDepth, windowtest::TCloseWay::CloseCall},
                      TVelocityCloseCase{TVelocityRun::LongOffset, windowtest::TCloseWay::CloseBox},
                      TVelocityCloseCase{TVelocityRun::LongOffset, windowtest::TCloseWay::CloseCall}),
    [](const auto& info) {
      return std::string(VelocityRunName(info.param.Run)) +
             (info.param.Way == windowtest::TCloseWay::CloseBox ? "CloseBox" : "CloseCall");
    });

} // namespace

namespace {

// Model names beyond ASCII typed into the name queries (their answers are
// the dialogs' Windows-1252 text): the 1D and 2D models are saved under the
// names as typed (UTF-8 on disk), and the window shows them as named.
TEST_F(VelocitySpectrumWindowTest, ModelNamesBeyondAsciiAreTheFilesNames) {
  LoadEnsemble();
  Dialogs::QueueInput(std::string("MODELL_\xC4"));
  form->savemodel1->trigger();
  const std::string model = env.File("proj/ROHDATA/MODELL_\xC3\x84.VEL");
  ASSERT_TRUE(platform::FileExists(model)) << AnalysisModel.VelocityModelFileName;
  EXPECT_EQ(form->ModelImageInfo->text(), QString::fromUtf8("MODELL_\xC3\x84.VEL"));
  form->TabControl2->setCurrentIndex(5);
  Dialogs::QueueModal("VelocityAnalysisModelDialog", [this, model] {
    form->DialogFiles = {env.File("proj/ROHDATA/CMP_0001.VEL"), model};
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueInput(std::string("LINIE_\xC4"));
  QTest::mouseClick(form->TwoDModelSave, Qt::LeftButton);
  EXPECT_TRUE(platform::FileExists(env.File("proj/ROHDATA/LINIE_\xC3\x84.2DM"))) << Dialogs::LastText();
  EXPECT_EQ(form->TwoDModelName->text(), QString::fromUtf8("LINIE_\xC3\x84.2DM"));
}

} // namespace
