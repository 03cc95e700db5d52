// The 3D window's cube presentation through its real controls: "3D-cube",
// the angle bars with and without "update", the plane and option controls,
// the synchronised cube cutting and the cube parameter file.
#include "analysis3d/View3DState.h"
#include "graphics/TraceDrawing.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "support/ShellTestSupport.h"
#include "model/PickSets.h"
#include "volume3d/CubeParameterFile.h"
#include "volume3d/CubePicks.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DWindowFixture.h"
#include "windows/shell/HelpContext.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "graphics/PlotOptionsState.h"

#include "volume3d/CubeRenderState.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <set>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

class Kor3DAnalysisCubeTest : public Kor3DWindowTest {
protected:
  void SetUp() override {
    Kor3DWindowTest::SetUp();
    if (HasFatalFailure()) return;
    T3DFile f;
    f.Lines = std::vector<int>(4, 6);
    f.Samples = 8;
    OpenVolume(f);
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    Kor3DWindowTest::TearDown();
  }
  void EnterCube() {
    QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
    ASSERT_TRUE(View3D.ThreeDCubeMode);
  }
  // A check box takes clicks on its box and text only.
  static void Tick(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  // A click on the right arrow of a scroll bar: one step up.
  static void StepRight(QScrollBar* bar) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
  }
  void Type(QSpinBox* s, const char* text) {
    s->selectAll();
    QTest::keyClick(s, Qt::Key_Backspace);
    QTest::keyClicks(s, text);
  }
  // Pixels of the cube picture that are not the white background.
  int DrawnPixels() const {
    const TImage& image = w->Images[1];
    int n = 0;
    for (int x = 0; x < image.Width(); ++x)
      for (int y = 0; y < image.Height(); ++y) n += image.Canvas().Pixel(x, y) != clWhite;
    return n;
  }

};

TEST_F(Kor3DAnalysisCubeTest, ThreeDCubeButtonEntersTheCubePresentation) {
  QTest::mouseClick(w->SpeedButton4, Qt::LeftButton); // from the windows mode
  PlotSettings.TraceNormalize = true;
  PlotSettings.ZoomX = 3;
  EnterCube();
  const auto& v = View3D;
  EXPECT_FALSE(v.ThreeDDisplayMode1);
  EXPECT_FALSE(v.ThreeDDisplayMode2);
  EXPECT_FALSE(v.ThreeDXYZCutsMode);
  EXPECT_FALSE(w->SpeedButton25->isChecked());
  EXPECT_TRUE(w->SpeedButton19->isChecked());
  EXPECT_FALSE(PlotSettings.TraceNormalize);
  EXPECT_EQ(PlotSettings.ZoomX, 1);
  EXPECT_EQ(HelpContextOf(w), 30500);
  EXPECT_TRUE(w->SpeedButton6->isChecked());
  EXPECT_TRUE(w->SpeedButton12->isEnabled());
  EXPECT_TRUE(w->SpeedButton15->isEnabled());
  EXPECT_TRUE(w->Cube3DOptions->isVisibleTo(w));
  EXPECT_FALSE(w->ScrollGroupBox->isVisibleTo(w));
  // The sample ranges are those of the volume: 6 traces, 4 lines, 8 samples.
  EXPECT_EQ(w->Cube3DXmax->value(), Volume3DState.Volume3D.N1());
  EXPECT_EQ(w->Cube3DZmax->value(), 8);
  // "update" is on: the whole cube with its data.
  EXPECT_TRUE(w->LastCubeRender.DataDrawn);
  EXPECT_GT(DrawnPixels(), 50);
  // Another presentation hides the cube controls.
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  EXPECT_FALSE(View3D.ThreeDCubeMode);
  EXPECT_FALSE(w->Cube3DOptions->isVisibleTo(w));
}

// A volume of many samples gives a cube far taller than its box: its first
// view is made smaller until all of it is in sight; what the user sets
// afterwards stays, and a small cube keeps 100 %.
TEST_F(Kor3DAnalysisCubeTest, TheFirstCubeOfAVolumeFitsItsBox) {
  EnterCube();
  EXPECT_EQ(w->Cube3DMagn->value(), 100) << "a small cube is not enlarged";
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  T3DFile tall;
  tall.Name = "TALL.DAT";
  tall.Lines = std::vector<int>(4, 6);
  tall.Samples = 1500;
  OpenVolume(tall);
  EnterCube();
  const QSize room = w->ScrollBoxes[1]->viewport()->size();
  EXPECT_LT(w->Cube3DMagn->value(), 100);
  const TRect r = CubeDisplay.CubeImageRect;
  EXPECT_LE(r.Bottom - r.Top, room.height()) << w->Cube3DMagn->value();
  EXPECT_LE(r.Right - r.Left, room.width());
  EXPECT_GT(r.Bottom - r.Top, room.height() / 2) << "not smaller than it needs";
  EXPECT_GT(DrawnPixels(), 50);
  Type(w->Cube3DMagn, "80");
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  EnterCube();
  EXPECT_EQ(w->Cube3DMagn->value(), 80);
}

TEST_F(Kor3DAnalysisCubeTest, AngleBarsDrawTheOutlineOrTheWholeCube) {
  EnterCube();
  Tick(w->Cube3DActualize);
  ASSERT_FALSE(w->Cube3DActualize->isChecked());
  const int before = w->CubeRenderCount;
  StepRight(w->SBAngX);
  EXPECT_EQ(w->NLabAlpha->text(), QString::number(w->SBAngX->value()));
  EXPECT_EQ(w->CubeRenderCount, before + 1);
  EXPECT_FALSE(w->LastCubeRender.DataDrawn);
  Tick(w->Cube3DActualize);
  const int again = w->CubeRenderCount;
  StepRight(w->SBAngY);
  EXPECT_EQ(w->CubeRenderCount, again + 1);
  EXPECT_TRUE(w->LastCubeRender.DataDrawn);
  EXPECT_EQ(w->NLabBeta->text(), QString("1"));
  // The plot button draws the whole cube even with "update" off.
  Tick(w->Cube3DActualize);
  QTest::mouseClick(w->Cube3DPlotButton, Qt::LeftButton);
  EXPECT_TRUE(w->LastCubeRender.DataDrawn);
}

TEST_F(Kor3DAnalysisCubeTest, EachPlaneModeShowsTheGroupBoxesOfItsOptions) {
  EnterCube();
  struct Row {
    QToolButton* TKor3DAnalysis::*Button;
    const char* Mode;
    bool Cut, Single, Full, FillScale, ScrollStep, Shading;
  };
  const Row rows[] = {
      {&TKor3DAnalysis::Cube3DFrontPlanes, "front", true, false, false, true, false, false},
      {&TKor3DAnalysis::Cube3DBackPlanes, "back", true, false, false, true, false, false},
      {&TKor3DAnalysis::Cube3DScrollPlanes, "scroll", false, true, false, true, true, false},
      {&TKor3DAnalysis::Cube3DSinglePlanes, "single", false, true, false, true, false, false},
      {&TKor3DAnalysis::Cube3DFullPlanes, "full", false, false, true, false, false, true},
  };
  const auto shown = [this](const char* name) {
    auto* box = w->findChild<QWidget*>(name);
    return box && box->isVisibleTo(w);
  };
  const char* const shadingOptions[] = {"Cube3DFullIntensityChangeLabel", "Cube3DFullIntensityChange",
                                        "Cube3DFullShadingBox", "Cube3DFullColorBox"};
  // "shading" is ticked in the hidden full display; elsewhere it is greyed
  // and its options are gone, though the box stays ticked.
  QTest::mouseClick(w->Cube3DFullPlanes, Qt::LeftButton);
  ASSERT_TRUE(w->Cube3DHide->isChecked());
  Tick(w->Cube3DShading);
  ASSERT_TRUE(w->Cube3DShading->isChecked());
  for (const Row& r : rows) {
    QTest::mouseClick(w->*r.Button, Qt::LeftButton);
    ASSERT_TRUE((w->*r.Button)->isChecked()) << r.Mode;
    EXPECT_EQ(shown("Cube3DCutBox"), r.Cut) << r.Mode;
    EXPECT_EQ(shown("Cube3DSingleBox"), r.Single) << r.Mode;
    EXPECT_EQ(shown("Cube3DFullBox"), r.Full) << r.Mode;
    EXPECT_EQ(shown("Cube3DFillScalePanel"), r.FillScale) << r.Mode;
    EXPECT_EQ(shown("Cube3DScrollEdit"), r.ScrollStep) << r.Mode;
    EXPECT_EQ(w->Cube3DShading->isEnabled(), r.Shading) << r.Mode;
    for (const char* option : shadingOptions) EXPECT_EQ(shown(option), r.Shading) << r.Mode << " " << option;
  }
  // In the full display the options follow "shading" and "hide".
  const auto options = [&](bool expected, const char* what) {
    for (const char* option : shadingOptions) EXPECT_EQ(shown(option), expected) << what << " " << option;
  };
  Tick(w->Cube3DShading);
  options(false, "shading off");
  Tick(w->Cube3DShading);
  options(true, "shading on again");
  Tick(w->Cube3DHide);
  EXPECT_FALSE(w->Cube3DShading->isEnabled());
  options(false, "hide off");
  Tick(w->Cube3DHide);
  options(true, "hide on again");
  EXPECT_EQ(w->findChild<QLabel*>("Cube3DFullIntensityChangeLabel")->text(), QString("contrast:"));
  // Each box holds its own controls.
  EXPECT_EQ(w->CubeCutSizeX->parentWidget(), w->Cube3DCutBox);
  EXPECT_EQ(w->Cube3DZCutsEdit->parentWidget()->parentWidget(), w->Cube3DSingleBox);
  EXPECT_EQ(w->Cube3DFullShadingBox->parentWidget(), w->Cube3DFullBox);
  EXPECT_EQ(w->Cube3DScale->parentWidget(), w->Cube3DFillScalePanel);
}

TEST_F(Kor3DAnalysisCubeTest, ViewStateFollowsTheWorkVolumeTheVelocityAndTheCubeMode) {
  Settings.PlotVelocity = 0.125f;
  Volume3DState.SlicesFromWorkVolume = false;
  EnterCube();
  EXPECT_FALSE(w->UseEnvelopeData->isEnabled());
  EXPECT_EQ(w->VelocityEdit->text(), QString("0.125"));
  EXPECT_FALSE(w->ChangeButton->isEnabled());
  // Slices taken from the work volume offer its data to the cube.
  Volume3DState.SlicesFromWorkVolume = true;
  Settings.PlotVelocity = 0.0875f;
  Tick(w->Cube3DHide);
  EXPECT_TRUE(w->UseEnvelopeData->isEnabled());
  EXPECT_EQ(w->VelocityEdit->text(), QString("0.0875"));
  Volume3DState.SlicesFromWorkVolume = false;
  Tick(w->Cube3DHide);
  EXPECT_FALSE(w->UseEnvelopeData->isEnabled());
  // Outside the cube picks may be moved again.
  QTest::mouseClick(w->SpeedButton5, Qt::LeftButton);
  ASSERT_FALSE(View3D.ThreeDCubeMode);
  EXPECT_TRUE(w->ChangeButton->isEnabled());
}

TEST_F(Kor3DAnalysisCubeTest, PlaneAndOptionControlsRedraw) {
  EnterCube();
  const auto redraws = [&](const std::function<void()>& act, const char* what) {
    const int before = w->CubeRenderCount;
    act();
    EXPECT_GT(w->CubeRenderCount, before) << what;
  };
  redraws([&] { QTest::mouseClick(w->Cube3DFullPlanes, Qt::LeftButton); }, "full");
  EXPECT_TRUE(w->Cube3DFullPlanes->isChecked());
  EXPECT_TRUE(w->Cube3DShading->isEnabled());
  redraws([&] { w->Cube3DValueRangeBox->setCurrentIndex(1); }, "value range");
  redraws([&] { QTest::mouseClick(w->Cube3DBackPlanes, Qt::LeftButton); }, "back");
  EXPECT_FALSE(w->Cube3DShading->isEnabled());
  for (QCheckBox* c : {w->Cube3DCutActive, w->CubeCutKeepCornerPoint})
    redraws([&] { Tick(c); }, c->objectName().toUtf8().constData());
  redraws([&] { QTest::mouseClick(w->Cube3DSinglePlanes, Qt::LeftButton); }, "single");
  for (QCheckBox* c : {w->FlipZAxis, w->BlackBackground, w->DisplayRotationAxisBox, w->Cube3DShowBorder, w->Cube3DContour})
    redraws([&] { Tick(c); }, c->objectName().toUtf8().constData());
  for (QSpinBox* s : {w->Cube3DScaleXEdit, w->Cube3DMagn, w->Cube3DScale, w->Cube3DZmax})
    redraws([&] { s->stepBy(s == w->Cube3DZmax ? -1 : 1); }, s->objectName().toUtf8().constData());
  redraws([&] {
    w->Cube3DZCutsEdit->setFocus();
    QTest::keyClicks(w->Cube3DZCutsEdit, "1,3-5");
    QTest::keyClick(w->Cube3DZCutsEdit, Qt::Key_Return);
  }, "cut list");
}

TEST_F(Kor3DAnalysisCubeTest, ColourBarBesideTheCubeShowsTheActivePalette) {
  EnterCube();
  ASSERT_FALSE(w->ShowColorBars->isChecked());
  EXPECT_FALSE(w->ColorBarsImage->isVisibleTo(w));
  w->ShowColorBars->trigger();
  ASSERT_TRUE(w->ShowColorBars->isChecked());
  QTest::mouseClick(w->Cube3DPlotButton, Qt::LeftButton);
  ASSERT_TRUE(w->ColorBarsImage->isVisibleTo(w));
  const QPixmap shown = w->ColorBarsImage->pixmap();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.size(), w->ColorBarsImage->size());
  // The bar's strip (its left third) holds the palette's colours from top to
  // bottom: at least half of its 128 entries are seen in one column.
  const QImage bar = shown.toImage();
  std::set<QRgb> palette, seen;
  for (int e = 0; e <= 400; ++e) {
    const TColor c = PaletteEntryColor(e);
    palette.insert(qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  }
  for (int y = 0; y < bar.height(); ++y) {
    const QRgb c = bar.pixel(2, y) | 0xFF000000u;
    if (palette.count(c)) seen.insert(c);
  }
  EXPECT_GE(seen.size(), 64u);
  // The bar follows "&ColorBars": off, it is hidden.
  w->ShowColorBars->trigger();
  EXPECT_FALSE(w->ShowColorBars->isChecked());
  EXPECT_FALSE(w->ColorBarsImage->isVisibleTo(w));
}

TEST_F(Kor3DAnalysisCubeTest, SynchronisedCuttingFollowsTheAxisCounts) {
  EnterCube();
  Tick(w->Cube3DActualize); // outline only: the volume is large
  Volume3DState.Volume3D.Allocate(200, 100, 512);
  Volume3DState.Volume3DAxisCountX = 200;
  Volume3DState.Volume3DAxisCountY = 100;
  Volume3DState.Volume3DAxisCountZ = 512;
  w->Show3DViewState();
  ASSERT_EQ(w->Cube3DXmax->value(), 200);
  Tick(w->CubeCutSynchronize);
  Type(w->CubeCutSizeX, "50");
  EXPECT_EQ(w->CubeCutSizeX->value(), 50);
  EXPECT_EQ(w->CubeCutSizeY->value(), 25);
  EXPECT_EQ(w->CubeCutSizeZ->value(), 128);
  // A size above the shown maximum of its axis snaps back to it.
  Tick(w->CubeCutSynchronize);
  Type(w->CubeCutSizeY, "300");
  EXPECT_EQ(w->CubeCutSizeY->value(), 100);
  EXPECT_EQ(w->CubeCutSizeX->value(), 50);
}

TEST_F(Kor3DAnalysisCubeTest, CubeParameterFileRoundTripAndHandWrittenFiles) {
  EnterCube();
  const std::string file = CubeParameterFilePath(Settings.ProjectDirectory);
  w->SBAngX->setValue(45), w->SBAngY->setValue(10), w->SBAngZ->setValue(300);
  w->Cube3DScaleXEdit->setValue(2), w->Cube3DMagn->setValue(150);
  w->IndCutPoints[4]->setValue(-7), w->IndCutTolerance->setValue(3);
  Tick(w->FlipZAxis);
  QTest::mouseClick(w->Save3DCubeParameters, Qt::LeftButton);
  {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "45\r\n10\r\n300\r\n2\r\n1\r\n1\r\n150\r\n1\r\n1\r\n1\r\n1\r\n-7\r\n1\r\n1\r\n1\r\n1\r\n3\r\n1\r\n");
  }
  w->SBAngX->setValue(0), w->Cube3DScaleXEdit->setValue(5), w->Cube3DMagn->setValue(100);
  w->IndCutPoints[4]->setValue(0);
  Tick(w->FlipZAxis);
  QTest::mouseClick(w->Get3DCubeParameters, Qt::LeftButton);
  EXPECT_EQ(w->SBAngX->value(), 45);
  EXPECT_EQ(w->Cube3DScaleXEdit->value(), 2);
  EXPECT_EQ(w->Cube3DMagn->value(), 150);
  EXPECT_EQ(w->IndCutPoints[4]->value(), -7);
  EXPECT_TRUE(w->FlipZAxis->isChecked());

  // Written by hand: 6 lines restore only the angles and scales.
  testsupport::WriteText(file, "1\n2\n3\n4\n5\n6\n");
  QTest::mouseClick(w->Get3DCubeParameters, Qt::LeftButton);
  EXPECT_EQ(w->SBAngZ->value(), 3);
  EXPECT_EQ(w->Cube3DScaleZEdit->value(), 6);
  EXPECT_EQ(w->Cube3DMagn->value(), 150);
  EXPECT_EQ(w->IndCutTolerance->value(), 3);
  EXPECT_TRUE(w->FlipZAxis->isChecked());
  // 17 lines: "flip z-axis" stays; an 18th line of 0 unchecks it.
  std::string lines;
  for (int i = 1; i <= 17; ++i) lines += std::to_string(i + 10) + "\n";
  testsupport::WriteText(file, lines);
  QTest::mouseClick(w->Get3DCubeParameters, Qt::LeftButton);
  EXPECT_EQ(w->Cube3DMagn->value(), 17);
  EXPECT_EQ(w->IndCutTolerance->value(), 27);
  EXPECT_TRUE(w->FlipZAxis->isChecked());
  testsupport::WriteText(file, lines + "0\n");
  QTest::mouseClick(w->Get3DCubeParameters, Qt::LeftButton);
  EXPECT_FALSE(w->FlipZAxis->isChecked());
  // Reading stops at the first line that is no integer.
  testsupport::WriteText(file, "7\n8\nnine\n10\n");
  QTest::mouseClick(w->Get3DCubeParameters, Qt::LeftButton);
  EXPECT_EQ(w->SBAngX->value(), 7);
  EXPECT_EQ(w->SBAngY->value(), 8);
  EXPECT_EQ(w->SBAngZ->value(), 13);

  // A file that cannot be written says so.
  Dialogs::Reset();
  Settings.ProjectDirectory = (env.dir.path() / "missing" / "folder").string();
  QTest::mouseClick(w->Save3DCubeParameters, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "error during writing file " + CubeParameterFilePath(Settings.ProjectDirectory));
}

TEST_F(Kor3DAnalysisCubeTest, LeftDragTurnsTheCube) {
  EnterCube();
  QWidget* view = w->ImageViews[1];
  const auto move = [&](QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), view->mapToGlobal(QPointF(p)), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  };
  w->SBAngX->setValue(20), w->SBAngY->setValue(60), w->SBAngZ->setValue(30);
  move(QPoint(40, 40), Qt::NoButton);
  const int before = w->CubeRenderCount;
  // 10 pixels right at a tilt of 60°: z turns by 5; 7 pixels down: x by 7.
  move(QPoint(50, 47), Qt::LeftButton);
  EXPECT_EQ(w->SBAngZ->value(), 35);
  EXPECT_EQ(w->SBAngX->value(), 27);
  EXPECT_EQ(w->CubeRenderCount, before + 1);
  EXPECT_EQ(w->NLabGamma->text(), QString::number(35));
  // Without the button the cube stays.
  move(QPoint(80, 80), Qt::NoButton);
  EXPECT_EQ(w->SBAngZ->value(), 35);
  EXPECT_EQ(w->CubeRenderCount, before + 1);
}

TEST_F(Kor3DAnalysisCubeTest, PicksOnTheSurfaceAreDrawnAndRemovedByTheRightButton) {
  EnterCube();
  w->SBAngX->setValue(30), w->SBAngY->setValue(0), w->SBAngZ->setValue(40);
  QTest::mouseClick(w->Cube3DPlotButton, Qt::LeftButton);
  // A point of the drawn surface becomes a pick.
  const auto& pc = CubeDisplay.CubePixelCoordinates;
  ASSERT_FALSE(pc.Empty());
  int ci = 0, cj = 0;
  for (int i = pc.Length1() / 3; i < pc.Length1() - 1 && !ci; ++i)
    for (int j = pc.Length2() / 3; j < pc.Length2() - 1 && !ci; ++j)
      if (pc.Trace(i, j)[0] != 0 || pc.Trace(i, j)[1] != 0) ci = i, cj = j;
  ASSERT_GT(ci, 0);
  TPickRecord p{};
  p.ShotX = p.RecX = pc.Trace(ci, cj)[0];
  p.ShotY = p.RecY = pc.Trace(ci, cj)[1];
  p.Time = pc.Trace(ci, cj)[2];
  p.Code = 1;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  TPickRecord off = p;
  // Far beside the volume: no plotted point holds its coordinates.
  off.ShotX = off.RecX = p.ShotX + 100 * Volume3DState.Volume3DAxisIncrementX;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, off);
  QTest::mouseClick(w->SpeedPick, Qt::LeftButton);
  ASSERT_TRUE(w->SpeedPick->isChecked()) << Dialogs::LastText();
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  QTest::mouseClick(w->Cube3DPlotButton, Qt::LeftButton);
  const TCubePickInput in = w->CubePickInputOfWindow();
  TCubePickHit hit;
  // Only the pick on the surface counts; the find mode returns it.
  EXPECT_EQ(Plot3DPicksIntoCube(in, nullptr, 0, 0, hit), 1);
  ASSERT_EQ(hit.Number, 1);
  // "remove" and a right click near it: it is gone, the other stays.
  QTest::mouseClick(w->ManualPick, Qt::LeftButton);
  QTest::mouseClick(w->RemoveButton, Qt::LeftButton);
  ASSERT_TRUE(w->RemoveButton->isChecked());
  ASSERT_TRUE(w->ManualPick->isChecked());
  ASSERT_TRUE(View3D.ThreeDCubeMode);
  TCubePickHit again;
  Plot3DPicksIntoCube(w->CubePickInputOfWindow(), nullptr, hit.X + 2, hit.Y + 1, again);
  ASSERT_EQ(again.Number, 1);
  QTest::mouseClick(w->ImageViews[1], Qt::RightButton, {}, QPoint(hit.X + 2, hit.Y + 1));
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 1).ShotX, off.ShotX);
  // A left click in the cube removes nothing.
  QTest::mouseClick(w->ImageViews[1], Qt::LeftButton, {}, QPoint(hit.X, hit.Y));
  EXPECT_EQ(PickSets.ActualPickCount, 1);
}

} // namespace

// The plot options opened from this window redraw it when they apply: the
// cuts always, the cube only with "update" ticked; with distortion-free
// display "reset" follows.
TEST_F(Kor3DAnalysisCubeTest, PlotOptionsAppliedFromTheWindowRedrawItsCutsOrItsCube) {
  w->Options1->trigger();
  TPlotOptions* options = Windows.PlotOptions;
  ASSERT_TRUE(options && options->isVisible());
  EXPECT_EQ(PlotOptionsGlobals.ActiveLayerShowWindow, kPlotCaller3DInterpretation);
  // A volume in memory has no manual plot range of its own.
  EXPECT_FALSE(options->ManXYMinMaxPanel->isVisibleTo(options));
  const auto apply = [&] {
    Tick(options->UseBackgroundColorFor0Value);
    QTest::mouseClick(options->Update, Qt::LeftButton);
  };
  const int replots = w->ReplotCount;
  apply();
  EXPECT_GT(w->ReplotCount, replots);
  // Distortion-free (time slices: both axes are distances): "reset" runs
  // after the replot, a second replot.
  QTest::mouseClick(w->SpeedButton3, Qt::LeftButton);
  int before = w->ReplotCount;
  apply();
  const int plain = w->ReplotCount - before;
  Tick(w->DistortionFree);
  ASSERT_TRUE(w->DistortionFree->isChecked());
  before = w->ReplotCount;
  apply();
  EXPECT_EQ(w->ReplotCount - before, plain + 1);
  Tick(w->DistortionFree);
  options->close();

  EnterCube();
  w->Options1->trigger();
  ASSERT_TRUE(w->Cube3DActualize->isChecked());
  int renders = w->CubeRenderCount;
  apply();
  EXPECT_GT(w->CubeRenderCount, renders);
  Tick(w->Cube3DActualize);
  ASSERT_FALSE(w->Cube3DActualize->isChecked());
  renders = w->CubeRenderCount;
  apply();
  EXPECT_EQ(w->CubeRenderCount, renders);
  options->close();
}
