// The cube view window on its real controls, opened by the tools that show
// 3D point sets: the crosshole panel's "3D-view of boreholes" with the
// source and receiver positions, its angles, scroll bars, drag, "no
// distortion", copy and print; the line map's "3D-pick-cube"; the
// 3-component hodogram of the plane "xyz" following the mouse.
#include "WindowTestFixture.h"

#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/ThreeComponentPanel.h"
#include "cube3d/CubeViewState.h"
#include "cube3d/CubeVolume.h"
#include "refraction/TravelTimeSets.h"
#include "volume3d/Volume3DFixture.h"
#include "datafile/ProjectTree.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "platform/widgets/Rot3DView.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisCrosshole.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/shell/ControlBinding.h"
#include "windows/shell/HelpContext.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

using platform::Dialogs;

void Press(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton);
  QCoreApplication::processEvents();
}
void Tick(QAbstractButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  QCoreApplication::processEvents();
}
QRadioButton* Item(QWidget* group, const char* caption) {
  for (QRadioButton* b : group->findChildren<QRadioButton*>())
    if (b->text() == caption) return b;
  ADD_FAILURE() << caption;
  return nullptr;
}
// Lets the closed window go.
void Settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Four traces of a crosshole line: shots down x 0 at depths 1..4, receivers
// in a hole at x 6, y 3, at depths 2, 4, 6, 8.
window2dtest::TLine CrossholeLine() {
  window2dtest::TLine line;
  line.Traces = 4;
  line.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ShotZ = t;
    h.ReceiverX = 6;
    h.ReceiverY = 3;
    h.ReceiverZ = 2 * t;
  };
  return line;
}

class Cube3DFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    CubeView = TCubeViewGlobals{};
    env = std::make_unique<testsupport::ShellEnvironment>("Tamridon Velspane");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
  }
  void TearDown() override {
    TCube3DForm::CloseIfOpen();
    Settle();
    platform::SetCurrentPrinter(nullptr);
    env.reset();
    CubeView = TCubeViewGlobals{};
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  // The crosshole layout with the line loaded as primary file.
  TCrossholePanel& Crosshole() {
    Settings.CrossholeLayout = true;
    Window().FormShow();
    Window().show();
    const std::string file = window2dtest::WriteLine(
        ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "XHOLE.DAT", CrossholeLine());
    window2dtest::ChooseFiles({file});
    Window().rohdata1->trigger();
    EXPECT_EQ(Header.DataFileNames[1], file);
    return *Window().findChild<TCrossholePanel*>("Crosshole_filehandling");
  }
  TCube3DForm* Cube() { return TCube3DForm::Instance(); }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
};

TEST_F(Cube3DFormTest, TheCrossholeButtonShowsShotsAndReceiversAndItsReleaseClosesTheCube) {
  TCrossholePanel& p = Crosshole();
  ASSERT_EQ(Cube(), nullptr);
  Press(p.Crosshole_3DView);
  TCube3DForm* cube = Cube();
  ASSERT_NE(cube, nullptr);
  EXPECT_TRUE(cube->isVisible());
  EXPECT_EQ(CubeView.Cube3DDataType, 4);
  EXPECT_EQ(HelpContextOf(cube), 30500);
  EXPECT_TRUE(cube->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(cube->SBAngX->value(), 90);
  EXPECT_EQ(cube->SBAngY->value(), 164);
  EXPECT_EQ(cube->SBAngZ->value(), 63);
  EXPECT_DOUBLE_EQ(cube->Rot3D1->ViewAngleZ(), 90);
  EXPECT_DOUBLE_EQ(cube->Rot3D1->ViewAngleY(), 164);
  EXPECT_DOUBLE_EQ(cube->Rot3D1->ViewAngleX(), 63);
  EXPECT_EQ(cube->NLabAlpha->text(), "90");
  EXPECT_FALSE(cube->LoadData->isEnabled());
  EXPECT_TRUE(cube->NoXYDistortion->isVisible());
  EXPECT_TRUE(cube->BoreholePanel->isVisible());
  EXPECT_FALSE(cube->Panel2->isVisible());
  EXPECT_FALSE(cube->ClearData->isVisible());
  EXPECT_EQ(cube->MarkSizeBox->currentText(), "small");
  // Two marks a trace: the shot in blue, the receiver in red.
  const auto& marks = cube->Rot3D1->Marks();
  ASSERT_EQ(marks.size(), 8u);
  EXPECT_EQ(cube->NrOfPointsFound->text(), "8");
  EXPECT_EQ(marks[0].Color, 0xFF0000u);
  EXPECT_EQ(marks[1].Color, 0x0000FFu);
  EXPECT_EQ(marks[0].Style, 7);
  // The box of the view is twice its width; the deepest receiver sits at
  // its far end on the vertical axis.
  const double half = cube->Rot3D1->BoundBoxSize() / 2;
  EXPECT_DOUBLE_EQ(cube->Rot3D1->BoundBoxSize(), 2.0 * cube->Rot3D1->width());
  EXPECT_NEAR(marks[7].Box.X, half, 1e-9);
  EXPECT_NEAR(marks[0].Box.X, -half, 1e-9);
  EXPECT_NE(cube->Rot3D1->RenderImage(), QImage());
  EXPECT_EQ(Header.TraceCount, 4);

  // Released, the window goes; pressed again it comes back.
  Press(p.Crosshole_3DView);
  EXPECT_EQ(Cube(), nullptr);
  Settle();
  Press(p.Crosshole_3DView);
  ASSERT_NE(Cube(), nullptr);
  // Closing the window raises the button and keeps the window's size.
  Cube()->resize(Cube()->width() + 40, Cube()->height() + 30);
  const QSize size = Cube()->size();
  Cube()->close();
  Settle();
  EXPECT_EQ(Cube(), nullptr);
  EXPECT_FALSE(p.Crosshole_3DView->isChecked());
  EXPECT_EQ(Settings.CubeDisplay.CubeDisplayWindowWidth, size.width());
  EXPECT_EQ(Settings.CubeDisplay.CubeDisplayWindowHeight, size.height());
  // The next window opens at that size.
  Press(p.Crosshole_3DView);
  ASSERT_NE(Cube(), nullptr);
  EXPECT_EQ(Cube()->size(), size);
}

TEST_F(Cube3DFormTest, TheTraceHeaderTablesBoreholeButtonOpensTheCubeWhileTheTableRuns) {
  TCrossholePanel& p = Crosshole();
  bool ran = false;
  Dialogs::QueueModal("TraceHeaderTabellaForm", [this, &ran] {
    QWidget* table = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "TraceHeaderTabellaForm") table = w;
    EXPECT_NE(table, nullptr);
    if (!table) return static_cast<int>(platform::mrCancel);
    table->show();
    auto* button = table->findChild<QPushButton*>("Borehole_3DView");
    EXPECT_NE(button, nullptr);
    if (!button) return static_cast<int>(platform::mrCancel);
    EXPECT_EQ(button->text(), "3D-view of boreholes");
    Press(button);
    EXPECT_NE(Cube(), nullptr);
    if (Cube()) {
      EXPECT_EQ(CubeView.Cube3DDataType, 4);
      EXPECT_EQ(Cube()->Rot3D1->Marks().size(), 8u);
    }
    Press(button);
    EXPECT_EQ(Cube(), nullptr);
    Settle();
    Press(button);
    ran = Cube() != nullptr;
    return static_cast<int>(platform::mrCancel);
  });
  Press(p.CrossHole_ViewTraceHeader);
  EXPECT_TRUE(ran);
  // The cube belonged to the table and went with it.
  Settle();
  EXPECT_EQ(Cube(), nullptr);
}

TEST_F(Cube3DFormTest, BarsDragAndNoDistortionTurnAndRescaleTheView) {
  TCrossholePanel& p = Crosshole();
  Press(p.Crosshole_3DView);
  TCube3DForm* cube = Cube();
  ASSERT_NE(cube, nullptr);
  // A step of a bar turns the view by one degree about its axis.
  QTest::keyClick(cube->SBAngY, Qt::Key_Right);
  EXPECT_EQ(std::abs(cube->SBAngY->value() - 164), 1);
  EXPECT_DOUBLE_EQ(cube->Rot3D1->ViewAngleY(), cube->SBAngY->value());
  EXPECT_EQ(cube->NLabBeta->text(), QString::number(cube->SBAngY->value()));
  QTest::keyClick(cube->SBAngZ, Qt::Key_Left);
  EXPECT_EQ(std::abs(cube->SBAngZ->value() - 63), 1);
  EXPECT_DOUBLE_EQ(cube->Rot3D1->ViewAngleX(), cube->SBAngZ->value());
  EXPECT_DOUBLE_EQ(cube->Rot3D1->ViewAngleZ(), 90);

  // A drag turns the view; the labels and bars follow without turning it
  // back.
  QWidget* view = cube->Rot3D1;
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(view, QPoint(140, 100));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(140, 100));
  EXPECT_DOUBLE_EQ(cube->Rot3D1->ViewAngleZ(), 110);
  EXPECT_EQ(cube->NLabAlpha->text(), "110");
  EXPECT_EQ(cube->SBAngX->value(), 110);
  EXPECT_FALSE(CubeView.CubeAngleSyncActive);

  // "mag.(%)" sets the magnification.
  auto* mag = cube->SpinEdit2;
  mag->selectAll();
  QTest::keyClicks(mag, "50");
  EXPECT_DOUBLE_EQ(cube->Rot3D1->Magnification(), 0.5);

  // "XYZ" widens y (0..3) and x (0..6) to the depth extent 7: x 0 lies
  // half of 1/7 of the box in from its face.
  const double box = cube->Rot3D1->BoundBoxSize();
  EXPECT_NEAR(cube->Rot3D1->Marks()[0].Box.Z, -box / 2, 1e-9);
  Tick(Item(cube->NoXYDistortion, "XYZ"));
  ASSERT_EQ(cube->Rot3D1->Marks().size(), 8u);
  EXPECT_NEAR(cube->Rot3D1->Marks()[0].Box.Z, -box / 2 + box * 0.5 / 7, 1e-9);
  EXPECT_NEAR(cube->Rot3D1->Marks()[0].Box.X, -box / 2, 1e-9);
  // "mark size" takes effect with the next plot.
  cube->MarkSizeBox->setCurrentIndex(3);
  Tick(Item(cube->NoXYDistortion, "no"));
  EXPECT_EQ(cube->Rot3D1->Marks()[0].Style, 9);
}

TEST_F(Cube3DFormTest, CopyAndPrintPutTheViewOnTheClipboardAndThePage) {
  TCrossholePanel& p = Crosshole();
  Press(p.Crosshole_3DView);
  TCube3DForm* cube = Cube();
  ASSERT_NE(cube, nullptr);
  QApplication::clipboard()->clear();
  Press(cube->SpeedButton0);
  EXPECT_EQ(QApplication::clipboard()->image().size(), cube->Rot3D1->size());
  EXPECT_FALSE(cube->SpeedButton0->isChecked());

  auto printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(96, 0));
  platform::SetCurrentPrinter(printer);
  cube->PrintScaleEdit->setText("2");
  Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
  Press(cube->PrintButton);
  ASSERT_EQ(printer->Pages().size(), 1u);
  const QImage& page = printer->Pages()[0];
  // The view at twice its size from the top left corner: its red receiver
  // marks are on the page.
  bool red = false;
  for (int y = 0; y < std::min(page.height(), 2 * cube->Rot3D1->height()) && !red; ++y)
    for (int x = 0; x < std::min(page.width(), 2 * cube->Rot3D1->width()) && !red; ++x)
      red = page.pixelColor(x, y) == QColor(255, 0, 0);
  EXPECT_TRUE(red);
  EXPECT_TRUE(Window().isEnabled());
  // Cancelled, nothing is printed.
  Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrCancel); });
  Press(cube->PrintButton);
  EXPECT_EQ(printer->Pages().size(), 1u);
}

// A print scale that is no number gets the system's message and prints
// nothing; an absurd one is refused before any memory is asked for; the 2D
// window is enabled again on every path.
TEST_F(Cube3DFormTest, BadPrintScalesAreRefusedAndThe2DWindowStaysEnabled) {
  TCrossholePanel& p = Crosshole();
  Press(p.Crosshole_3DView);
  TCube3DForm* cube = Cube();
  ASSERT_NE(cube, nullptr);
  auto printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(96, 0));
  platform::SetCurrentPrinter(printer);
  cube->PrintScaleEdit->setText("..");
  Press(cube->PrintButton);
  EXPECT_EQ(Dialogs::LastText(), "'..' is not a valid floating point value");
  EXPECT_TRUE(Window().isEnabled());
  EXPECT_TRUE(printer->Pages().empty());
  for (const char* absurd : {"1e12", "3e38"}) {
    cube->PrintScaleEdit->setText(absurd);
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    Press(cube->PrintButton);
    EXPECT_NE(Dialogs::LastText().find("print scale too large"), std::string::npos) << Dialogs::LastText();
  }
  EXPECT_TRUE(printer->Pages().empty());
  EXPECT_TRUE(Window().isEnabled());
}

std::string RawTrack(const std::string& name) {
  window2dtest::TLine line;
  line.Receiver = [](int t, double& x, double& y) { x = 10 + t, y = 20 + 2 * t; };
  line.Parameters = [] { Header.ProfileConstantDirection = "Y"; };
  return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), name, line);
}

TEST_F(Cube3DFormTest, TheLineMapsPickCubeShowsTheCurrentPicks) {
  Window().resize(2400, 700);
  Window().show();
  window2dtest::ChooseFiles({RawTrack("TRACK.DAT")});
  Window().rohdata1->trigger();
  for (int i = 1; i <= 3; ++i) {
    TPickRecord pick{};
    pick.RecX = 10 + 2 * i, pick.RecY = 20 + 4 * i, pick.Time = i;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, pick);
  }
  Window().profileline1->trigger();
  ASSERT_TRUE(Windows.IntChoiceForm && Windows.IntChoiceForm->isVisible());
  TIntChoiceForm& map = *Windows.IntChoiceForm;
  auto* box = map.findChild<QCheckBox*>("PickShow3DCube");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "3D-pick-cube");
  Tick(box);
  TCube3DForm* cube = Cube();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(CubeView.Cube3DDataType, 1);
  EXPECT_TRUE(cube->LoadData->isEnabled());
  EXPECT_FALSE(cube->Panel2->isVisible());
  EXPECT_EQ(cube->Rot3D1->Marks().size(), 3u);
  EXPECT_EQ(cube->NrOfPointsFound->text(), "3");
  // "load" has no volume to put the picks on: the view keeps them.
  Press(cube->LoadData);
  EXPECT_EQ(cube->Rot3D1->Marks().size(), 3u);
  // A redraw of the map's picks draws them into the cube again.
  TPickRecord pick{};
  pick.RecX = 18, pick.RecY = 36, pick.Time = 4;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, pick);
  Tick(map.ShowActualPicks);
  EXPECT_EQ(cube->Rot3D1->Marks().size(), 4u);
  // Unchecked, the cube closes; closed, the box goes off.
  Tick(box);
  EXPECT_EQ(Cube(), nullptr);
  Settle();
  Tick(box);
  ASSERT_NE(Cube(), nullptr);
  Cube()->close();
  Settle();
  EXPECT_FALSE(box->isChecked());
}

// Stations of x, y, z with known samples.
window2dtest::TLine ThreeComponentLine() {
  window2dtest::TLine line;
  line.FormatCode = 3;
  line.Traces = 12;
  line.Samples = 40;
  line.PlotMode = "Wigglemode";
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.FieldRecordNumber = (t - 1) % 3 + 1; };
  line.Sample = [](int t, int i) { return static_cast<float>(((t - 1) % 3 + 1) * 10 * std::sin(0.5 * i)); };
  return line;
}

class Cube3DHodogramTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    PlotWindowState = TPlotWindowState{};
    ThreeComponentPanel = TThreeComponentPanelState{};
    CubeView = TCubeViewGlobals{};
    Settings.PlotDelay = 1;
  }
  void TearDown() override {
    TCube3DForm::CloseIfOpen();
    Settle();
    window.reset();
    PlotWindowState = TPlotWindowState{};
    ThreeComponentPanel = TThreeComponentPanelState{};
    window2dtest::ResetWindowGlobals();
  }
  template <class T> T* Find(const char* name) { return window->findChild<T*>(name); }
  std::unique_ptr<TDataAnalysis> window;
};

TEST_F(Cube3DHodogramTest, ThePlaneXyzShowsTheHodogramInTheCubeOnMouseMoves) {
  window = std::make_unique<TDataAnalysis>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const std::string file = Raw("LINE3C.DAT", ThreeComponentLine());
  window2dtest::ChooseFiles({file});
  window->rohdata1->trigger();
  Press(Find<QToolButton>("Speed3Comp"));
  Find<QLineEdit>("ThreeCompAnalysisLength")->setText("8");
  auto* planes = Find<QComboBox>("ThreeCompPlanes");
  planes->setCurrentIndex(3);
  emit planes->activated(3);
  auto* hodogram = Find<QToolButton>("ThreeCompHodogram");
  Press(hodogram);
  TCube3DForm* cube = TCube3DForm::Instance();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(CubeView.Cube3DDataType, 2);
  EXPECT_FALSE(cube->LoadData->isEnabled());
  EXPECT_TRUE(cube->Rot3D1->Marks().empty());

  QWidget* box = window->Images[1];
  QTest::mouseMove(box, QPoint(box->width() / 3, box->height() / 2));
  QTest::mouseMove(box, QPoint(box->width() / 3 + 1, box->height() / 2 + 2));
  QCoreApplication::processEvents();
  // Eight samples of the window, one mark each; the components' amplitudes
  // 10, 20, 30 make z the largest: every mark lies on one line through 0.
  const auto& marks = cube->Rot3D1->Marks();
  ASSERT_EQ(marks.size(), 8u);
  EXPECT_EQ(cube->Rot3D1->AxisName(1), "x (North)");
  EXPECT_EQ(cube->Rot3D1->AxisName(2), "y (East)");
  for (const auto& m : marks) {
    EXPECT_NEAR(m.Box.Y * 3, m.Box.X, 1e-3);
    EXPECT_NEAR(m.Box.Z * 3, m.Box.X * 2, 1e-3);
  }
  EXPECT_EQ(Header.TraceCount, 12);
  // Released, the cube closes; closed, the button goes up.
  Press(hodogram);
  EXPECT_EQ(TCube3DForm::Instance(), nullptr);
  Settle();
  Press(hodogram);
  ASSERT_NE(TCube3DForm::Instance(), nullptr);
  TCube3DForm::Instance()->close();
  Settle();
  EXPECT_FALSE(hodogram->isChecked());
}

} // namespace

// "origin." draws the volume the 3D reader loaded: every stretched grid point
// whose value passes the threshold, counted here from the file's samples.
TEST_F(Cube3DFormTest, OriginalDataShowsTheLoadedVolumeAsAPointCloud) {
  volume3dtest::ResetVolumeTestGlobals();
  volume3dtest::T3DFile f;
  f.Folder = project.dir.str();
  f.Lines = {4, 4, 4};
  f.Samples = 3; // sample l·100 + t·10 + k: largest dimension 4, every factor 1
  ASSERT_TRUE(volume3dtest::Read(volume3dtest::Write3DFile(f)));
  TCube3DForm* cube = TCube3DForm::Open(0, Windows.KorvexWin);
  ASSERT_NE(cube, nullptr);
  cube->SpinEdit1->setValue(230);
  cube->PolarityBox->setCurrentIndex(0); // positive
  Press(cube->LoadData);
  int expected = 0;
  for (int l = 1; l <= 3; ++l)
    for (int t = 1; t <= 4; ++t)
      for (int k = 1; k <= 3; ++k) expected += l * 100 + t * 10 + k > 230;
  EXPECT_EQ(static_cast<int>(cube->Rot3D1->Marks().size()), expected);
  EXPECT_EQ(cube->NrOfPointsFound->text(), QString::number(expected));
  // "max.nr. of points" thins the cloud to every s-th value.
  cube->MaxNumberOfPointsEdit->setText("5");
  Press(cube->LoadData);
  EXPECT_EQ(static_cast<int>(cube->Rot3D1->Marks().size()), expected / (expected / 5));
  volume3dtest::ResetVolumeTestGlobals();
}

// Mode 3 marks the refraction analysis's time terms on the grid it set up.
TEST_F(Cube3DFormTest, TimeTermsAreMarkedOnTheirGrid) {
  const TCubeVolumeState saved = CubeVolume;
  CubeVolume = TCubeVolumeState{};
  CubeVolume.SizeX = CubeVolume.SizeY = 200;
  CubeVolume.InRam = true;
  CubeVolume.Value = [](std::int32_t, std::int32_t, std::int32_t) { return 0.0f; };
  Header.ProfileDirection = "X", Header.ProfileConstantDirection = "Y";
  Header.SamplesPerTrace = 200;
  Header.TraceIncrement = Header.LineIncrement = 1;
  Header.TimeIncrement = 1;
  Header.StartTime = 0;
  auto& tt = TravelTimeAnalysis;
  ClearPickSet(tt.TravelTimePicks, tt.TravelTimePickCount);
  for (int i = 1; i <= 4; ++i) {
    TPickRecord p{};
    p.ShotX = 10 * i, p.ShotY = 5 * i, p.Time = 20 * i;
    AppendPick(tt.TravelTimePicks, tt.TravelTimePickCount, p);
  }
  TCube3DForm* cube = TCube3DForm::Open(3, Windows.KorvexWin);
  ASSERT_NE(cube, nullptr);
  Press(cube->LoadData);
  const auto& marks = cube->Rot3D1->Marks();
  ASSERT_EQ(marks.size(), 4u);
  // (vertical, second, first) = trunc(value - origin) + 1 with every
  // factor 1: pick 1 at (21, 6, 11), pick 2 at (41, 11, 21), in box units.
  const double unit = cube->Rot3D1->BoundBoxSize() / 200;
  EXPECT_NEAR(marks[1].Box.X - marks[0].Box.X, 20 * unit, 1e-9);
  EXPECT_NEAR(marks[1].Box.Y - marks[0].Box.Y, 5 * unit, 1e-9);
  EXPECT_NEAR(marks[1].Box.Z - marks[0].Box.Z, 10 * unit, 1e-9);
  EXPECT_NEAR(marks[0].Box.X, (21 - 100) * unit, 1e-9);
  ClearPickSet(tt.TravelTimePicks, tt.TravelTimePickCount);
  CubeVolume = saved;
}
