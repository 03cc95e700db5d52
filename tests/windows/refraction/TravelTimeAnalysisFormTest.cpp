#include "windows/refraction/TravelTimeAnalysisForm.h"

#include "interpretation/PickFiles.h"
#include "platform/FloatText.h"
#include "refraction/TravelTimeCombine.h"
#include "refraction/TravelTimePlotting.h"
#include "refraction/TravelTimeSets.h"
#include "refraction/TwoLayerModel.h"
#include "cube3d/CubeViewState.h"
#include "model/StartupGlobals.h"
#include "modelling/ModelRecord.h"
#include "platform/PrintDevice.h"
#include "model/PrintSettings.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/shell/InputQueryForm.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "ImportProject.h"
#include "datafile/FileHeader.h"
#include "support/TempDir.h"
#include "support/SyntheticProfile.h"
#include "windows/geometry/IntChoiceForm.h"
#include "geometry/LineMap.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/shell/HelpContext.h"
#include "graphics/PlotOptionsState.h"
#include "model/PlotSettings.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <QClipboard>
#include <QComboBox>
#include <QTableWidget>

namespace {

// A radio button takes a click on its mark or its text, as a user makes it.
void ClickRadio(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

using platform::Dialogs;

class TravelTimeWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    platform::CreateDirectories(env.File("proj/LINEDATA"));
    // The main window's button makes the window.
    QTest::mouseClick(Windows.KorvexWin->ButtonTravelTimeAnalysis, Qt::LeftButton);
    form = Windows.TravelTimeAnalysisForm;
    ASSERT_NE(form, nullptr);
    form->resize(1200, 800);
    QApplication::processEvents();
    ASSERT_GT(form->Image1.Width(), 300);
  }

  std::string WriteModel() {
    std::int32_t n = 0;
    TotalLineGraphRecord set = twolayer::Picks(n, false);
    bool error = true;
    WritePickFile(n, set, error, "twolayer");
    EXPECT_FALSE(error);
    return env.File("proj/LINEDATA/twolayer.PCK");
  }

  void Load(const std::string& file) {
    Dialogs::QueueModal("TravelTimeOpenDialog", [this, file] {
      form->DialogFiles = {file};
      form->DialogFilterIndex = 1;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  }

  QPoint PixelOf(const TPickRecord& p) const {
    return QPoint(TravelTimePixelX(ReceiverDistance(p)), TravelTimePixelY(ShownTime(p)));
  }
  // The working pick of shot `shot` at receiver x.
  std::int32_t IndexOf(std::int32_t shot, double x) const {
    for (std::int32_t i = 1; i <= WorkingCount(); ++i)
      if (PickAt(WorkingSet(), i).ShotNo == shot && PickAt(WorkingSet(), i).RecX == x) return i;
    return 0;
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(form->Image1View, Qt::LeftButton, {}, from);
    QTest::mouseMove(form->Image1View, to);
    QTest::mouseRelease(form->Image1View, Qt::LeftButton, {}, to);
  }
  void DragPicks(std::int32_t shot, double fromX, double toX) {
    Drag(PixelOf(PickAt(WorkingSet(), IndexOf(shot, fromX))), PixelOf(PickAt(WorkingSet(), IndexOf(shot, toX))));
  }
  static double NumberAfter(const std::string& line, const std::string& label) {
    EXPECT_EQ(line.rfind(label, 0), 0u) << line;
    long double v = 0;
    EXPECT_TRUE(platform::ParseFloat(line.substr(label.size()), v, true)) << line;
    return static_cast<double>(v);
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TTravelTimeAnalysisForm* form = nullptr;
};

TEST_F(TravelTimeWindowTest, TwoLayerLineAssignedByDragsCombinesToTheClosedForm) {
  Load(WriteModel());
  EXPECT_EQ(form->FileNameEdit->text(), "TWOLAYER");
  ASSERT_EQ(WorkingCount(), 25 + 37 + 49 + 37 + 25);
  // Head waves to layer 2: one drag per branch over its head waves, with
  // the shot highlighted so that only its picks are reached.
  form->LayerNumberEdit->setValue(2);
  QTest::mouseClick(form->SpeedAssign, Qt::LeftButton);
  ASSERT_TRUE(form->AssignPanel->isVisible());
  for (std::int32_t shot = 1; shot <= 5; ++shot) {
    const double sx = 60.0 * (shot - 1);
    form->ViewShotNumberInBold->setValue(shot);
    if (sx + 30 <= 240) DragPicks(shot, sx + 30, std::min(240.0, sx + 120));
    if (sx - 30 >= 0) DragPicks(shot, sx - 30, std::max(0.0, sx - 120));
  }
  form->ViewShotNumberInBold->setValue(0);
  for (std::int32_t i = 1; i <= WorkingCount(); ++i) {
    const TPickRecord& p = PickAt(WorkingSet(), i);
    EXPECT_EQ(p.Code, twolayer::IsHeadWave(std::fabs(p.RecX - p.ShotX)) ? 2 : 0)
        << "shot " << p.ShotNo << " at " << p.RecX;
  }
  // Combine the outer shots automatically.
  QTest::mouseClick(form->SpeedCombine, Qt::LeftButton);
  ASSERT_TRUE(form->CombinePanel->isVisible());
  form->ForwardShotNoEdit->clear();
  QTest::keyClicks(form->ForwardShotNoEdit, "1");
  form->ReverseShotNoEdit->clear();
  QTest::keyClicks(form->ReverseShotNoEdit, "5");
  QTest::mouseClick(form->GenerateCombinePicks, Qt::LeftButton);
  auto& a = TravelTimeAnalysis;
  ASSERT_GT(a.TravelTimePickCount, 80);
  for (std::int32_t i = 1; i <= a.TravelTimePickCount; ++i) {
    const TPickRecord& p = PickAt(a.TravelTimePicks, i);
    const double expected = p.ShotNo == 1 ? twolayer::HeadTime(p.RecX) : twolayer::HeadTime(240 - p.RecX);
    EXPECT_NEAR(p.Time, expected, 1e-4) << "shot " << p.ShotNo << " at " << p.RecX;
  }
  EXPECT_NEAR(NumberAfter(a.CombineReadouts[3], "forward intercepttime: "), twolayer::Ti, 1e-4);
  EXPECT_NEAR(NumberAfter(a.CombineReadouts[4], "reverse intercepttime: "), twolayer::Ti, 1e-4);
  EXPECT_NEAR(NumberAfter(a.CombineReadouts[2], "difference: "), 0, 1e-4);
  const TShotBranches b = ScanShotBranches(a.TravelTimePicks, a.TravelTimePickCount, 1, 5);
  EXPECT_NEAR(b.ForwardVelocity * 1000, 2000, 0.1);
  EXPECT_NEAR(b.ReverseVelocity * 1000, 2000, 0.1);
  // The read-outs come with generate only.
  form->Replot();
  EXPECT_TRUE(a.CombineReadouts[0].empty());

  // The two-point line: over the direct wave of shot 1 it reads V1, over
  // its head wave V2 (m/s, the displayed unit of ms data).
  QTest::mouseClick(form->Line2PointsAdaptation, Qt::LeftButton);
  EXPECT_FALSE(form->SpeedCombine->isChecked());
  const auto line = [this](double x1, double x2) {
    TPickRecord p1{}, p2{};
    p1.RecX = x1, p1.Time = std::min(twolayer::DirectTime(x1), twolayer::HeadTime(x1));
    p2.RecX = x2, p2.Time = std::min(twolayer::DirectTime(x2), twolayer::HeadTime(x2));
    Drag(PixelOf(p1), PixelOf(p2));
    return TravelTimeAnalysis.Gesture.AdaptationVelocity;
  };
  EXPECT_NEAR(line(0, 25), 500, 500 * 0.02);
  EXPECT_EQ(form->ShowCoordinates->item(2)->text().left(3), "v: ");
  EXPECT_NEAR(line(30, 120), 2000, 2000 * 0.02);
}

TEST_F(TravelTimeWindowTest, AssignFiltersAutoInterpolationRemovalMoveAndUndo) {
  Load(WriteModel());
  form->LayerNumberEdit->setValue(1);
  QTest::mouseClick(form->SpeedAssign, Qt::LeftButton);
  form->ViewShotNumberInBold->setValue(1);
  // Forward times off: no pick of shot 1 (all forward) can be assigned,
  // except the one at the shot.
  QTest::mouseClick(form->ForwardTimes, Qt::LeftButton);
  const QPoint at20 = PixelOf(PickAt(WorkingSet(), IndexOf(1, 20)));
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, at20);
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(1, 20)).Code, 0);
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(1, 0)).Code, 1);
  QTest::mouseClick(form->ForwardTimes, Qt::LeftButton);
  // Auto interpolation after every second click (keep assigned picks on).
  QTest::mouseClick(form->KeepAssignedPickBox, Qt::LeftButton);
  QTest::mouseClick(form->AutoInterpolation, Qt::LeftButton);
  PickAt(WorkingSet(), IndexOf(1, 10)).Code = 7; // of another layer: skipped
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, PixelOf(PickAt(WorkingSet(), IndexOf(1, 5))));
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, PixelOf(PickAt(WorkingSet(), IndexOf(1, 20))));
  EXPECT_EQ(TravelTimeAnalysis.Gesture.AssignClickCount, 0);
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(1, 15)).Code, 1);
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(1, 10)).Code, 7);
  // Clicking on the layer-7 pick skips it for the nearest eligible one.
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, PixelOf(PickAt(WorkingSet(), IndexOf(1, 10))));
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(1, 10)).Code, 7);
  // Undo takes back the last click.
  form->Undo1->trigger();
  EXPECT_EQ(TravelTimeAnalysis.Gesture.AssignClickCount, 1);
  // "change layer nr." and "reset" through their queries.
  Dialogs::QueueInput(std::string("4"));
  QTest::mouseClick(form->AssignChangeLayerNumber, Qt::LeftButton);
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(1, 15)).Code, 4);
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->AssignReset, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "do you want to reset all assigned picks?");
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(1, 15)).Code, 4);
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->AssignReset, Qt::LeftButton);
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(1, 15)).Code, 0);
  QTest::mouseClick(form->AssignAllTheRest, Qt::LeftButton);
  EXPECT_EQ(PickAt(WorkingSet(), IndexOf(3, 200)).Code, 1);

  // Change: remove a whole shot, then move a range with plot delay 2.
  form->ViewShotNumberInBold->setValue(0);
  form->Change1->trigger();
  ASSERT_TRUE(form->SpeedChange->isChecked());
  EXPECT_FALSE(form->SpeedAssign->isChecked());
  const std::int32_t before = WorkingCount();
  QTest::mouseClick(form->SetRemoveRemove, Qt::LeftButton);
  QTest::mouseClick(form->RemoveCompleteShot, Qt::LeftButton);
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, PixelOf(PickAt(WorkingSet(), IndexOf(1, 0))));
  EXPECT_EQ(WorkingCount(), before - 25);
  EXPECT_EQ(IndexOf(1, 60), 0);
  form->Undo1->trigger();
  EXPECT_EQ(WorkingCount(), before);
  QTest::mouseClick(form->SetRemoveSet, Qt::LeftButton);
  Settings.PlotDelay = 2;
  const std::int32_t first = IndexOf(1, 100), last = IndexOf(1, 120);
  const double t100 = PickAt(WorkingSet(), first).Time;
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, PixelOf(PickAt(WorkingSet(), first)));
  const QPoint end = PixelOf(PickAt(WorkingSet(), last));
  QTest::mousePress(form->Image1View, Qt::LeftButton, {}, end);
  QTest::mouseMove(form->Image1View, end + QPoint(0, 30));
  QTest::mouseRelease(form->Image1View, Qt::LeftButton, {}, end + QPoint(0, 30));
  const double shift = 30 * TravelTimeAnalysis.Plot.TimePerPixel;
  EXPECT_NEAR(PickAt(WorkingSet(), first).Time - t100, shift, 1e-3);
  EXPECT_FALSE(TravelTimeAnalysis.Gesture.MoveRangeChosen);
}

TEST_F(TravelTimeWindowTest, ZoomScrollLabelsSaveAndClose) {
  // Before anything is loaded, the mouse changes nothing.
  QTest::mouseClick(form->SpeedAssign, Qt::LeftButton);
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(WorkingCount(), 0);
  QTest::mouseClick(form->SpeedAssign, Qt::LeftButton);
  Load(WriteModel());
  auto& p = TravelTimeAnalysis.Plot;
  // A zoom of zero width only releases the button.
  QTest::mouseClick(form->ManualZoomButton, Qt::LeftButton);
  const float xmin = p.XMin, xmax = p.XMax;
  Drag(QPoint(300, 100), QPoint(300, 300));
  EXPECT_FALSE(form->ManualZoomButton->isChecked());
  EXPECT_FLOAT_EQ(p.XMin, xmin);
  EXPECT_FLOAT_EQ(p.XMax, xmax);
  // A rectangle zooms to its corners and sets the scroll bars.
  QTest::mouseClick(form->ManualZoomButton, Qt::LeftButton);
  const float d1 = TravelTimeDistanceAt(300), d2 = TravelTimeDistanceAt(600);
  Drag(QPoint(300, 100), QPoint(600, 300));
  EXPECT_NEAR(p.XMin, d1, 1e-3);
  EXPECT_NEAR(p.XMax, d2, 1e-3);
  EXPECT_GT(form->HorScrollBar1->maximum(), 0);
  const float width = p.XMax - p.XMin;
  form->HorScrollBar1->setValue(0);
  EXPECT_NEAR(p.XMin, p.FullXMin, 1e-3);
  EXPECT_NEAR(p.XMax - p.XMin, width, 1e-3);
  QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
  EXPECT_FLOAT_EQ(p.XMin, p.FullXMin);
  EXPECT_EQ(form->HorScrollBar1->maximum(), 0);
  // Read-outs of the mouse position with the shot number.
  form->shotnumber1->trigger();
  const QPoint at = PixelOf(PickAt(WorkingSet(), IndexOf(4, 200)));
  QTest::mouseMove(form->Image1View, at);
  EXPECT_EQ(form->ShowCoordinates->item(0)->text().left(3), "d: ");
  EXPECT_EQ(form->ShowCoordinates->item(1)->text().left(3), "t: ");
  EXPECT_EQ(form->ShowCoordinates->item(2)->text(), "no. 4");
  // Manual combine with collected picks hides the working picks, not the
  // shot labels: the label of shot 3 stays at its shot's pick.
  form->LayerNumberEdit->setValue(2);
  for (std::int32_t i = 1; i <= WorkingCount(); ++i) {
    TPickRecord& q = PickAt(WorkingSet(), i);
    q.Code = twolayer::IsHeadWave(std::fabs(q.RecX - q.ShotX)) ? 2 : 0;
  }
  QTest::mouseClick(form->SpeedCombine, Qt::LeftButton);
  QTest::mouseClick(form->ManualCombineItem, Qt::LeftButton);
  EXPECT_TRUE(form->GetAllCombinePicks->isEnabled());
  form->ForwardShotNoEdit->setText("1");
  form->ReverseShotNoEdit->setText("5");
  QTest::mouseClick(form->GetAllCombinePicks, Qt::LeftButton);
  ASSERT_GT(TravelTimeAnalysis.TravelTimePickCount, 0);
  const QPoint label = PixelOf(PickAt(WorkingSet(), IndexOf(3, 120)));
  const QImage& picture = form->Image1.Picture().Picture();
  bool dark = false;
  for (int dx = 0; dx < 8; ++dx)
    for (int dy = 0; dy < 12; ++dy) dark = dark || (picture.pixel(label.x() + dx, label.y() + dy) & 0xFFFFFF) == 0;
  EXPECT_TRUE(dark);
  // Moving a branch of the forward shot is refused.
  const QPoint fshot = PixelOf(PickAt(TravelTimeAnalysis.TravelTimePicks, 2));
  QTest::mouseClick(form->Image1View, Qt::LeftButton, {}, fshot);
  EXPECT_EQ(Dialogs::LastText(), "it is not allowed to move the forward shot picks");
  // Save under a typed name: one name component, in LINEDATA.
  form->FileNameEdit->setText("../outside");
  QTest::mouseClick(form->SaveButton, Qt::LeftButton);
  EXPECT_TRUE(platform::FileExists(env.File("proj/LINEDATA/outside.PCK")));
  EXPECT_FALSE(platform::FileExists(env.File("outside.PCK")));
  // Close: the window size is kept, the sets are freed, the button rises.
  form->resize(1300, 900);
  form->exit1->trigger();
  EXPECT_EQ(Settings.TravelTime.TravelTimeWindowWidth, 1300);
  EXPECT_EQ(Settings.TravelTime.TravelTimeWindowHeight, 900);
  EXPECT_EQ(WorkingCount(), 0);
  EXPECT_FALSE(Windows.KorvexWin->ButtonTravelTimeAnalysis->isChecked());
  EXPECT_EQ(Windows.TravelTimeAnalysisForm, nullptr);
}

TEST_F(TravelTimeWindowTest, ResetAndSecondTravelTimes) {
  const std::string file = WriteModel();
  Load(file);
  Dialogs::QueueModal("SecondTravelTimeDialog", [this, file] {
    form->DialogFiles = {file};
    return static_cast<int>(platform::mrOk);
  });
  form->loadsecondtraveltimes1->trigger();
  EXPECT_TRUE(form->secondtraveltimes1->isChecked());
  EXPECT_EQ(TravelTimeAnalysis.TravelTimeSetCounts[3], WorkingCount());
  // Red squares of the second travel times.
  const QPoint at = PixelOf(PickAt(WorkingSet(), IndexOf(2, 100)));
  const QImage& picture = form->Image1.Picture().Picture();
  bool red = false;
  for (int dx = -3; dx <= 3; ++dx)
    for (int dy = -3; dy <= 3; ++dy) red = red || (picture.pixel(at.x() + dx, at.y() + dy) & 0xFFFFFF) == 0xFF0000;
  EXPECT_TRUE(red);
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->ResetButton, Qt::LeftButton);
  EXPECT_GT(WorkingCount(), 0);
  Dialogs::QueueAnswer(platform::mrYes);
  form->resettraveltimes1->trigger();
  EXPECT_EQ(WorkingCount(), 0);
  EXPECT_FALSE(form->secondtraveltimes1->isChecked());
}

TEST_F(TravelTimeWindowTest, PlotOptionsPrinterSetupHelpAndTheWindowsSize) {
  Load(WriteModel());
  // The plot options serve this window: flipping the time axis there and
  // pressing "update" draws early times below late ones.
  form->Options1->trigger();
  ASSERT_TRUE(Windows.PlotOptions->isVisible());
  EXPECT_EQ(PlotOptionsGlobals.ActiveLayerShowWindow, kPlotCallerTravelTime);
  EXPECT_LT(TravelTimePixelY(10), TravelTimePixelY(100));
  QTest::mouseClick(Windows.PlotOptions->FlipYAxis, Qt::LeftButton, {}, QPoint(6, 6));
  ASSERT_TRUE(PlotSettings.FlipYAxis);
  QTest::mouseClick(Windows.PlotOptions->Update, Qt::LeftButton);
  EXPECT_GT(TravelTimePixelY(10), TravelTimePixelY(100));
  EXPECT_FALSE(PlotOptionsGlobals.PlotOptionsChanged);
  QTest::mouseClick(Windows.PlotOptions->FlipYAxis, Qt::LeftButton, {}, QPoint(6, 6));
  QTest::mouseClick(Windows.PlotOptions->Update, Qt::LeftButton);
  EXPECT_LT(TravelTimePixelY(10), TravelTimePixelY(100));
  Windows.PlotOptions->hide();
  // Printer setup and the help context.
  form->printer1->trigger();
  const auto& runs = Dialogs::ModalsRun();
  EXPECT_EQ(std::count(runs.begin(), runs.end(), "PrinterSetup"), 1);
  form->content1->trigger();
  EXPECT_EQ(HelpContextOf(form), 100);
  // Showing the combine panel keeps the window's width; its controls wrap
  // inside the window.
  form->resize(1000, 700);
  QApplication::processEvents();
  ASSERT_EQ(form->width(), 1000);
  QTest::mouseClick(form->SpeedCombine, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(form->CombinePanel->isVisible());
  EXPECT_EQ(form->width(), 1000);
  for (QWidget* w : form->CombinePanel->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
    EXPECT_LE(r.right(), form->width()) << w->objectName().toStdString();
  }
  QTest::mouseClick(form->SpeedCombine, Qt::LeftButton);
  // A stored size of the whole screen opens the window maximised.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  form->exit1->trigger();
  QApplication::processEvents();
  Settings.TravelTime.TravelTimeWindowWidth = screen.width();
  Settings.TravelTime.TravelTimeWindowHeight = screen.height();
  QTest::mouseClick(Windows.KorvexWin->ButtonTravelTimeAnalysis, Qt::LeftButton);
  ASSERT_NE(Windows.TravelTimeAnalysisForm, nullptr);
  EXPECT_TRUE(Windows.TravelTimeAnalysisForm->windowState() & Qt::WindowMaximized);
  form = Windows.TravelTimeAnalysisForm;
}

TEST_F(TravelTimeWindowTest, PickProjectionShowsReceiversAndShotsInTheLineMap) {
  Load(WriteModel());
  form->PickShowXYProjection->trigger();
  TIntChoiceForm* map = Windows.IntChoiceForm;
  ASSERT_NE(map, nullptr);
  QApplication::processEvents();
  ASSERT_TRUE(map->isVisible());
  EXPECT_EQ(map->windowTitle(), "show pick xy-projection");
  EXPECT_EQ(LineMap.LineChoiceMode, 6);
  EXPECT_TRUE(map->Panel1->isHidden());
  EXPECT_TRUE(map->ProfileLinePanel2->isHidden());
  EXPECT_EQ(LineMap.MapLineCount, 0);
  // The range spans receivers and shots (0 .. 240 m along x; y = 0 gets 1
  // on either side), and every pick is drawn.
  EXPECT_DOUBLE_EQ(LineMap.FullMapXMin, 0);
  EXPECT_DOUBLE_EQ(LineMap.FullMapXMax, 240);
  EXPECT_DOUBLE_EQ(LineMap.FullMapYMin, -1);
  EXPECT_DOUBLE_EQ(LineMap.FullMapYMax, 1);
  EXPECT_EQ(PickSets.ActualPickCount, WorkingCount());
  EXPECT_EQ(LineMap.MapPickCount, WorkingCount());
  const auto& m = LineMap;
  const int plotHeight = map->Image1.Height() - m.MapMarginTop - m.MapMarginBottom;
  const QImage& picture = map->Image1.Picture().Picture();
  const auto near = [&](double x, double y, QRgb colour) {
    const TPoint at = MapPixel(x, y, m.MapMarginTop, m.MapMarginLeft, plotHeight);
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy)
        if (picture.valid(at.x + dx, at.y + dy) && (picture.pixel(at.x + dx, at.y + dy) & 0xFFFFFF) == colour)
          return true;
    return false;
  };
  EXPECT_TRUE(near(35, 0, 0xFF0000)) << "receiver cross";
  EXPECT_TRUE(near(120, 0, 0x000000)) << "shot square";
  // A manual range of a micrometre around the first receivers puts the
  // shots' pixels beyond the int range: their squares are not drawn, and
  // the range's own receivers still are.
  QTest::mouseClick(map->ShowCoordinateScalings, Qt::LeftButton);
  ASSERT_TRUE(map->CoordScalingGroupBox->isVisible());
  for (auto [edit, text] : {std::pair{map->XCoordMinEdit, "34.9999995"},
                            {map->XCoordMaxEdit, "35.0000005"},
                            {map->YCoordMinEdit, "-0.0000005"},
                            {map->YCoordMaxEdit, "0.0000005"}}) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  QTest::mouseClick(map->CoordManualScaling, Qt::LeftButton, {}, QPoint(6, map->CoordManualScaling->height() / 2));
  ASSERT_TRUE(map->CoordManualScaling->isChecked());
  EXPECT_DOUBLE_EQ(LineMap.MapXMin, 34.9999995);
  EXPECT_TRUE(near(35, 0, 0xFF0000)) << "receiver cross";
  QTest::mouseClick(map->CoordManualScaling, Qt::LeftButton, {}, QPoint(6, map->CoordManualScaling->height() / 2));
  // Closing the map unchecks the item; the item closes the map.
  map->close();
  EXPECT_FALSE(form->PickShowXYProjection->isChecked());
  form->PickShowXYProjection->trigger();
  EXPECT_TRUE(map->isVisible());
  EXPECT_TRUE(form->PickShowXYProjection->isChecked());
  form->PickShowXYProjection->trigger();
  EXPECT_FALSE(map->isVisible());
}

TEST_F(TravelTimeWindowTest, PicksOfARealSeg2ShotOpenItsRecordAsShotData) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string folder = samples + "/seg2/jpvantassel+swprocess/wghs";
  if (samples.empty() || !std::filesystem::exists(folder + "/10.dat"))
    GTEST_SKIP() << "no sample seg2/jpvantassel+swprocess/wghs/10.dat (set KORVEX_SAMPLES or provide ../shared/samples)";
  // The shot record imported as a raw profile of the project.
  importtest::ResetImportProject(env.File("proj"));
  platform::CreateDirectories(env.File("proj/LINEDATA"));
  Settings.ImportDirectory = folder;
  Settings.ImportFormatName = "SEG2";
  Header.TimeDimension = "ms";
  Header.SamplesPerTrace = 0;
  // The line's geometry as typed in the import dialog: the receivers from 0
  // to 46 m and the source at -5 m, where the file's descriptors put them.
  Header.XStart = 0;
  Header.XEnd = 46;
  Header.ShotPosition = -5;
  ConversionRun.Dialog.ReadFileHeader = true;
  ConversionRun.Dialog.ReadTraceHeader = true;
  ImportSettings.MultiFileList = {"10.dat"};
  ImportSettings.MultiFileCount = 1;
  bool failed = false;
  ConvertInputFiles(true, kImportMaxTraces, failed, 21);
  ConversionRun.InputFile.Close();
  ASSERT_FALSE(failed) << Dialogs::LastText();
  std::string line;
  for (const auto& e : std::filesystem::directory_iterator(env.File("proj/ROHDATA")))
    if (e.path().extension() == ".DAT" && e.path().filename() != "MESSROH.DAT") line = e.path().string();
  ASSERT_FALSE(line.empty());
  Header.ParameterFileName = ParameterFileNameOf(line);
  ReadFileHeaderRecord(1, 0, 0);
  ASSERT_FALSE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.TraceCount, 24);
  EXPECT_DOUBLE_EQ(+Header.XStart, 0);
  EXPECT_DOUBLE_EQ(+Header.XEnd, 46);
  EXPECT_DOUBLE_EQ(+Header.ShotPosition, -5);
  const double recorded = -5;
  // First arrivals of that shot and of one without a record.
  TotalLineGraphRecord set;
  std::int32_t n = 0;
  for (double shot : {recorded, 60.0})
    for (int r = 0; r < 24; ++r) {
      TPickRecord p{};
      p.ShotX = shot;
      p.RecX = p.Distance = 2.0 * r;
      p.Time = std::fabs(p.RecX - shot) / 0.4 + 1;
      ASSERT_TRUE(AppendPick(set, n, p));
    }
  StoreShortString(set.LineGraphHeader.TimeDimension, 20, "ms");
  StoreShortString(set.LineGraphHeader.DistanceDimension, 20, "METER");
  bool error = true;
  WritePickFile(n, set, error, "wghs");
  ASSERT_FALSE(error);
  Load(env.File("proj/LINEDATA/wghs.PCK"));
  ASSERT_EQ(WorkingCount(), 48);
  // A double click at a pick of the recorded shot shows its record with
  // the shot's picks.
  QTest::mouseClick(form->ShowSeismicData, Qt::LeftButton);
  form->SeisFilepath->setCurrentText("raw");
  const QPoint at = PixelOf(PickAt(WorkingSet(), IndexOf(1, 20)));
  QTest::mouseMove(form->Image1View, at);
  QTest::mouseDClick(form->Image1View, Qt::LeftButton, {}, at);
  ASSERT_NE(Windows.ShowImageForm, nullptr);
  EXPECT_TRUE(Windows.ShowImageForm->isVisible());
  EXPECT_EQ(Windows.ShowImageForm->windowTitle(), "shot data");
  EXPECT_EQ(Windows.ShowImageForm->Label1->text().toStdString(), line);
  ASSERT_EQ(PickSets.ActualPickCount, 24);
  for (std::int32_t i = 1; i <= PickSets.ActualPickCount; ++i)
    EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, i).ShotX, recorded);
  Windows.ShowImageForm->close();
}

TEST_F(TravelTimeWindowTest, TimeTermRunThroughTheBoxOpensTheCube) {
  std::int32_t n = 0;
  TotalLineGraphRecord set = twolayer::Picks(n, true);
  bool error = true;
  WritePickFile(n, set, error, "assigned");
  ASSERT_FALSE(error);
  // A negative layer refuses the analysis.
  form->LayerNumberEdit->setValue(-1);
  form->N3Dtimeterminterpretation1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "layer number must be greater/equal 0 for timeterm analysis");
  EXPECT_FALSE(form->TimeTermBox->isVisible());
  form->LayerNumberEdit->setValue(2);
  Load(env.File("proj/LINEDATA/assigned.PCK"));
  Dialogs::QueueModal("TravelTimeOpenDialog", [this] {
    form->DialogFiles = {env.File("proj/LINEDATA/assigned.PCK")};
    form->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  form->N3Dtimeterminterpretation1->trigger();
  ASSERT_TRUE(form->TimeTermBox->isVisible());
  // Automatic velocities force the shots' terms.
  QTest::mouseClick(form->TimeTermAutoVelocityAnalyse, Qt::LeftButton);
  EXPECT_TRUE(form->TimeTermRecsShotsShots->isChecked());
  EXPECT_FALSE(form->TimeTermRecsShots->isEnabled());
  EXPECT_TRUE(form->TimeTermMaxTimeForFirstVel->isEnabled());
  QTest::mouseClick(form->TimeTermAutoVelocityAnalyse, Qt::LeftButton);
  EXPECT_TRUE(form->TimeTermRecsShots->isEnabled());
  EXPECT_FALSE(form->TimeTermMaxTimeForFirstVel->isEnabled());
  QTest::mouseClick(form->TimeTermRecsShotsReceiver, Qt::LeftButton);
  QTest::mouseClick(form->TimeTermConvertToDepths, Qt::LeftButton);
  form->TimeTermFirstLayerVelocity->clear();
  QTest::keyClicks(form->TimeTermFirstLayerVelocity, "500");
  QTest::mouseClick(form->TimeTermStart, Qt::LeftButton);
  EXPECT_FALSE(form->TimeTermBox->isVisible());
  ASSERT_TRUE(form->ListBox1->isVisible());
  const std::string file = env.File("proj/ASSIGNED.TimeTerm");
  std::ifstream f(file);
  std::string first;
  std::getline(f, first);
  ASSERT_EQ(first.size(), 13u) << first;
  EXPECT_NEAR(std::stod(first), 2000, 1e-2) << first;
  ASSERT_GT(TravelTimeAnalysis.TravelTimePickCount, 40);
  for (const auto& r : TravelTimeAnalysis.TravelTimePicks.LineGraphValues)
    if (r.Time != 0) EXPECT_NEAR(r.Amplitude, 10, 1e-3) << r.RecX;
  ASSERT_NE(TCube3DForm::Instance(), nullptr);
  EXPECT_EQ(CubeView.Cube3DDataType, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 200);
  // The receivers of the line all lie at y 0: the cube still marks the terms.
  EXPECT_GT(Header.LineIncrement, 0);
  EXPECT_GT(TCube3DForm::Instance()->NrOfPointsFound->text().toInt(), 10) << TCube3DForm::Instance()->NrOfPointsFound->text().toStdString();
  QTest::mouseClick(form->ExitListBox1, Qt::LeftButton);
  EXPECT_FALSE(form->ListBox1->isVisible());
  EXPECT_EQ(form->ListBox1->count(), 0);
  TCube3DForm::CloseIfOpen();
  // Cancel hides the box.
  Dialogs::QueueModal("TravelTimeOpenDialog", [] { return static_cast<int>(platform::mrCancel); });
  form->N3Dtimeterminterpretation1->trigger();
  ASSERT_TRUE(form->TimeTermBox->isVisible());
  QTest::mouseClick(form->TimeTermCancel, Qt::LeftButton);
  EXPECT_FALSE(form->TimeTermBox->isVisible());
}

// A text file of another kind loaded as "Tomo-2D-coordinates" gives no pick:
// the assigned set, its name and the dimensions stay, and the window says so.
TEST_F(TravelTimeWindowTest, ALoadThatReadsNoPickKeepsTheAssignedSet) {
  std::int32_t n = 0;
  TotalLineGraphRecord assigned = twolayer::Picks(n, true);
  bool error = true;
  WritePickFile(n, assigned, error, "assigned");
  ASSERT_FALSE(error);
  Load(env.File("proj/LINEDATA/assigned.PCK"));
  ASSERT_EQ(WorkingCount(), n);
  const std::vector<TPickRecord> before = WorkingSet().LineGraphValues;
  const std::string timeUnit = Header.TimeDimension;
  const std::string foreign = env.File("proj/LINEDATA/notes.txt");
  {
    std::ofstream f(foreign);
    f << "survey notes\n12.5 3.0\nline 4 ok\n";
  }
  // As a first file and as one of several that all read nothing.
  for (const std::vector<std::string>& files :
       {std::vector<std::string>{foreign}, std::vector<std::string>{foreign, foreign}}) {
    Dialogs::Reset();
    Dialogs::QueueModal("TravelTimeOpenDialog", [this, files] {
      form->DialogFiles = files;
      form->DialogFilterIndex = 4;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    // The reader says it of each file.
    ASSERT_EQ(Dialogs::Shown().size(), files.size());
    for (const auto& m : Dialogs::Shown())
      EXPECT_EQ(m.Text, foreign + " holds no picks of the kind chosen - the actual picks are kept");
    ASSERT_EQ(WorkingCount(), n);
    for (std::int32_t i = 1; i <= n; ++i) {
      EXPECT_EQ(PickAt(WorkingSet(), i).Code, before[static_cast<std::size_t>(i - 1)].Code) << i;
      EXPECT_EQ(PickAt(WorkingSet(), i).Time, before[static_cast<std::size_t>(i - 1)].Time) << i;
    }
    EXPECT_EQ(form->FileNameEdit->text(), "ASSIGNED");
    EXPECT_EQ(Header.TimeDimension, timeUnit);
  }
  // A file that reads nothing beside one that reads is named, the other
  // one's picks are taken.
  Dialogs::Reset();
  Dialogs::QueueModal("TravelTimeOpenDialog", [this, foreign] {
    form->DialogFiles = {env.File("proj/LINEDATA/assigned.PCK"), foreign};
    form->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->LoadButton, Qt::LeftButton);
  EXPECT_EQ(WorkingCount(), n);
  EXPECT_TRUE(std::any_of(Dialogs::Shown().begin(), Dialogs::Shown().end(), [&](const auto& m) {
    return m.Text == foreign + " is not a pick file - the actual picks are kept";
  }));
  // Adding the foreign file adds nothing and says so.
  Dialogs::Reset();
  Dialogs::QueueModal("TravelTimeAddDialog", [this, foreign] {
    form->DialogFiles = {foreign};
    form->DialogFilterIndex = 2;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->AddButton, Qt::LeftButton);
  EXPECT_EQ(WorkingCount(), n);
  EXPECT_EQ(Dialogs::Shown().front().Text, foreign + " holds no picks of the kind chosen - the actual picks are kept");
  EXPECT_EQ(PickSetTimeDimension(WorkingSet().LineGraphHeader), "ms");
  // A pick file that holds no record reads nothing without a fault: the
  // window says so and keeps the set.
  TotalLineGraphRecord empty;
  std::int32_t none = 0;
  WritePickFile(none, empty, error, "empty");
  ASSERT_FALSE(error);
  const std::string emptyFile = env.File("proj/LINEDATA/empty.PCK");
  Dialogs::Reset();
  Load(emptyFile);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), "no traveltimes could be read from " + emptyFile + " - the actual traveltimes are kept");
  EXPECT_EQ(WorkingCount(), n);
}

// Files that are not pick files, loaded through "load" with the binary
// filter: profiles of both sample formats with their parameter file, an
// image, a file of zero bytes. Each is refused with the reader's message and the assigned set,
// its name and the picture's picks stay. A pick file cut in its last
// record or to 600 bytes is refused with the counts of its whole records
// and of its header, and the set, its header and its name stay as well.
TEST_F(TravelTimeWindowTest, AFileThatIsNotAPickFileOrIsCutShortIsRefusedAndTheSetStays) {
  std::int32_t n = 0;
  TotalLineGraphRecord assigned = twolayer::Picks(n, true);
  bool error = true;
  WritePickFile(n, assigned, error, "assigned");
  ASSERT_FALSE(error);
  const std::string pickFile = env.File("proj/LINEDATA/assigned.PCK");
  Load(pickFile);
  ASSERT_EQ(WorkingCount(), n);
  const std::vector<TPickRecord> before = WorkingSet().LineGraphValues;
  std::vector<std::string> foreign;
  for (int format : {2, 3}) {
    testsupport::TSyntheticProfile profile;
    profile.Folder = env.File("proj");
    profile.Name = "LINE" + std::to_string(format) + ".DAT";
    profile.FormatCode = format;
    profile.Traces = 200;
    profile.Samples = 256;
    profile.Sample = [](int t, int i) {
      return static_cast<float>(3000 * std::exp(-i / 80.0) * std::sin(i / 5.0 + t / 20.0));
    };
    const std::string data = testsupport::WriteSyntheticProfile(profile);
    foreign.push_back(data);
    foreign.push_back(data.substr(0, data.size() - 3) + "PAR");
  }
  {
    std::ofstream f(env.File("proj/picture.png"), std::ios::binary);
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    f.write(reinterpret_cast<const char*>(head), sizeof head);
    for (int i = 0; i < 4000; ++i) f.put(static_cast<char>((i * 7919) % 251));
    foreign.push_back(env.File("proj/picture.png"));
  }
  testsupport::WriteAllBytes(env.File("proj/LINEDATA/zero.PCK"), {}); // a file of zero bytes
  foreign.push_back(env.File("proj/LINEDATA/zero.PCK"));
  for (const std::string& file : foreign) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(std::filesystem::exists(file));
    Dialogs::Reset();
    Load(file);
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::LastText(), file + " is not a pick file - the actual picks are kept");
    ASSERT_EQ(WorkingCount(), n);
    EXPECT_EQ(std::memcmp(WorkingSet().LineGraphValues.data(), before.data(), before.size() * sizeof(TPickRecord)), 0);
    EXPECT_EQ(form->FileNameEdit->text(), "ASSIGNED");
  }
  // The pick file cut in the middle of its last record, and cut to 600
  // bytes (five whole records).
  const std::vector<unsigned char> bytes = testsupport::ReadAllBytes(pickFile);
  const LineGraphHeaderRecord header = WorkingSet().LineGraphHeader;
  for (const std::size_t size : {bytes.size() - 40, std::size_t{600}}) {
    SCOPED_TRACE(size);
    const std::string cut = env.File("proj/LINEDATA/cut.PCK");
    testsupport::WriteAllBytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
    Dialogs::Reset();
    Load(cut);
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::LastText(), cut + " holds " + std::to_string((size - 145) / 84) + " whole picks of the " +
                                       std::to_string(n) + " its header counts - the actual picks are kept");
    ASSERT_EQ(WorkingCount(), n);
    EXPECT_EQ(std::memcmp(WorkingSet().LineGraphValues.data(), before.data(), before.size() * sizeof(TPickRecord)), 0);
    EXPECT_EQ(std::memcmp(&WorkingSet().LineGraphHeader, &header, sizeof header), 0);
    EXPECT_EQ(form->FileNameEdit->text(), "ASSIGNED");
  }
}

// Values the time-term analysis cannot use are refused at start: nothing is
// written, the earlier result stays, the box stays open for a correction.
TEST_F(TravelTimeWindowTest, TimeTermStartRefusesValuesItCannotUse) {
  std::int32_t n = 0;
  TotalLineGraphRecord set = twolayer::Picks(n, true);
  bool error = true;
  WritePickFile(n, set, error, "assigned");
  ASSERT_FALSE(error);
  form->LayerNumberEdit->setValue(2);
  Dialogs::QueueModal("TravelTimeOpenDialog", [this] {
    form->DialogFiles = {env.File("proj/LINEDATA/assigned.PCK")};
    form->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  form->N3Dtimeterminterpretation1->trigger();
  ASSERT_TRUE(form->TimeTermBox->isVisible());
  const std::string file = env.File("proj/ASSIGNED.TimeTerm");
  auto& a = TravelTimeAnalysis;
  TPickRecord earlier{};
  earlier.Time = 7;
  a.TravelTimePicks.LineGraphValues = {earlier};
  a.TravelTimePickCount = 1;
  const auto setText = [](QLineEdit* e, const char* text) {
    e->clear();
    QTest::keyClicks(e, text);
  };
  struct Case {
    int layer;
    bool convert;
    const char *velocity, *message;
  };
  const Case cases[] = {
      {2, true, "-800", "1. layer velocity must be greater than 0 for the conversion to depths"},
      {2, true, "0", "1. layer velocity must be greater than 0 for the conversion to depths"},
      {3, false, "500", "no traveltimes of layer 3 for the timeterm analysis"},
      {3, true, "-800", "1. layer velocity must be greater than 0"},
      // Layer 0 takes the times of at least the minimum: none above 1000 ms.
      {0, false, "500", "no traveltimes of at least the min. traveltime 1000 for the timeterm analysis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Dialogs::Reset();
    form->LayerNumberEdit->setValue(c.layer);
    if (form->TimeTermConvertToDepths->isChecked() != c.convert)
      QTest::mouseClick(form->TimeTermConvertToDepths, Qt::LeftButton);
    setText(form->TimeTermFirstLayerVelocity, c.velocity);
    setText(form->TimeTermMinTravelTime, c.layer == 0 ? "1000" : "0");
    QTest::mouseClick(form->TimeTermStart, Qt::LeftButton);
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::LastText().rfind(c.message, 0), 0u) << Dialogs::LastText();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(form->TimeTermBox->isVisible());
    ASSERT_EQ(a.TravelTimePickCount, 1);
    EXPECT_EQ(a.TravelTimePicks.LineGraphValues[0].Time, 7);
  }
  // The corrected velocity runs.
  Dialogs::Reset();
  form->LayerNumberEdit->setValue(2);
  QTest::mouseClick(form->TimeTermConvertToDepths, Qt::LeftButton);
  ASSERT_TRUE(form->TimeTermConvertToDepths->isChecked());
  setText(form->TimeTermFirstLayerVelocity, "500");
  QTest::mouseClick(form->TimeTermStart, Qt::LeftButton);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_GT(a.TravelTimePickCount, 40);
  TCube3DForm::CloseIfOpen();
}

TEST_F(TravelTimeWindowTest, ReciprocalCheckToFileAndScreenAndDifferences) {
  Load(WriteModel());
  form->calculatereciprocaltimes1->trigger();
  ASSERT_TRUE(form->ShowReciprocalTimesBox->isVisible());
  EXPECT_FALSE(form->ReciprocalShot->isEnabled());
  ClickRadio(form->ReciprocalTypesShot);
  EXPECT_TRUE(form->ReciprocalShot->isEnabled());
  EXPECT_FALSE(form->ReciprocalLayer->isEnabled());
  ClickRadio(form->ReciprocalTypesLayer);
  EXPECT_TRUE(form->ReciprocalLayer->isEnabled());
  ClickRadio(form->ReciprocalTypesAll);
  // The default bin (half the receiver spacing) is kept by an empty text.
  Dialogs::QueueInput(std::string(""));
  QTest::mouseClick(form->StartReciprocalTimes, Qt::LeftButton);
  EXPECT_FALSE(form->ShowReciprocalTimesBox->isVisible());
  ASSERT_TRUE(form->ListBox1->isVisible());
  std::ifstream f(env.File("proj/reciprocal.times"), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(f)), {});
  // Shots 60 m apart: every pair of shots within 120 m gives one pair; the
  // model's times are reciprocal.
  EXPECT_EQ(text.rfind("shot_x  shot_y  rec._x  rec._y  time\r\n", 0), 0u);
  EXPECT_NE(text.find("mean reciprocal time error:     0.0000\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(68, '-')), std::string::npos);
  // A cancelled bin query leaves the heading alone in the file.
  form->calculatereciprocaltimes1->trigger();
  Dialogs::QueueInput(std::nullopt);
  QTest::mouseClick(form->StartReciprocalTimes, Qt::LeftButton);
  std::ifstream g(env.File("proj/reciprocal.times"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(g)), {}), "shot_x  shot_y  rec._x  rec._y  time\r\n");
  // On the screen the labels go onto the picture.
  form->calculatereciprocaltimes1->trigger();
  ClickRadio(form->ReciprocalOutputScreen);
  const QImage before = form->Image1.Picture().Picture().copy();
  Dialogs::QueueInput(std::string(""));
  QTest::mouseClick(form->StartReciprocalTimes, Qt::LeftButton);
  EXPECT_NE(form->Image1.Picture().Picture(), before);
  form->calculatereciprocaltimes1->trigger();
  QTest::mouseClick(form->ReciprocalCancel, Qt::LeftButton);
  EXPECT_FALSE(form->ShowReciprocalTimesBox->isVisible());
  // The differences to the second travel times go onto the picture.
  form->ResetPlotButtonClick();
  const QImage plain = form->Image1.Picture().Picture().copy();
  Dialogs::QueueInput(std::string("0.001"));
  form->calculatetraveltimedifferences1->trigger();
  EXPECT_NE(form->Image1.Picture().Picture(), plain);
}

TEST_F(TravelTimeWindowTest, ShotFilesAndGeometryCommandsThroughTheMenus) {
  Load(WriteModel());
  const std::int32_t loaded = WorkingCount();
  // Zero times: every shot of the model has a pick at its shot already.
  form->InsertZero1->trigger();
  EXPECT_EQ(WorkingCount(), loaded);
  // One pick file per shot, named from the shot x.
  Dialogs::QueueModal("InputQueryForm", [] {
    QTest::mouseClick(InputQuery.InputQueryForm->StartGeneratePickfile, Qt::LeftButton);
    return static_cast<int>(platform::mrOk);
  });
  form->generatesingleshottraveltimes1->trigger();
  for (const char* name : {"TWOL0000.PCK", "TWOL0060.PCK", "TWOL0240.PCK"})
    EXPECT_TRUE(std::filesystem::exists(env.File(std::string("proj/LINEDATA/") + name))) << name;
  // A cancelled dialog writes nothing.
  std::filesystem::remove(env.File("proj/LINEDATA/TWOL0000.PCK"));
  Dialogs::QueueModal("InputQueryForm", [] {
    QTest::mouseClick(InputQuery.InputQueryForm->CancelGeneratePickfile, Qt::LeftButton);
    return static_cast<int>(platform::mrCancel);
  });
  form->generatesingleshottraveltimes1->trigger();
  EXPECT_FALSE(std::filesystem::exists(env.File("proj/LINEDATA/TWOL0000.PCK")));
  // The time shift of shots 2..3, in the panel of the change mode.
  EXPECT_FALSE(form->MovePanel->isVisible());
  QTest::mouseClick(form->SpeedChange, Qt::LeftButton);
  ASSERT_TRUE(form->MovePanel->isVisible());
  const double before = PickAt(WorkingSet(), IndexOf(2, 100)).Time;
  form->MoveEdit->setText("1.5");
  form->MoveStartShot->setValue(2);
  form->MoveEndShot->setValue(3);
  QTest::mouseClick(form->MoveShots, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(PickAt(WorkingSet(), IndexOf(2, 100)).Time, before + 1.5);
  form->Undo1->trigger();
  QTest::mouseClick(form->SpeedChange, Qt::LeftButton);
  EXPECT_FALSE(form->MovePanel->isVisible());
  // A flat topography at 7 m through its box and the dialog.
  platform::CreateDirectories(env.File("proj/ASCII"));
  std::ofstream(env.File("proj/ASCII/flat.txt")) << "0 7\n500 7\n";
  form->applytopography1->trigger();
  ASSERT_TRUE(form->ApplyXZTopographyGroupBox->isVisible());
  EXPECT_FALSE(form->ApplyXZ_Reflevel_Edit->isEnabled());
  QTest::mouseClick(form->ApplyXZ_ConvertAltitudesToDepths, Qt::LeftButton);
  EXPECT_TRUE(form->ApplyXZ_Reflevel_Edit->isEnabled());
  QTest::mouseClick(form->ApplyXZ_ConvertAltitudesToDepths, Qt::LeftButton);
  Dialogs::QueueModal("XZTopographyDialog", [this] {
    form->DialogFiles = {env.File("proj/ASCII/flat.txt")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->ApplyXZ_Start, Qt::LeftButton);
  EXPECT_FALSE(form->ApplyXZTopographyGroupBox->isVisible());
  EXPECT_FALSE(form->applytopography1->isChecked());
  for (std::int32_t i = 1; i <= WorkingCount(); ++i) EXPECT_EQ(PickAt(WorkingSet(), i).RecZ, 7);
  // The projection with its table; the name field takes the set's name.
  form->projectonx1->trigger();
  ASSERT_TRUE(form->ProjectOnXGroupBox->isVisible());
  EXPECT_EQ(form->ProjectOnXCreateDSTFileName->text(), "TWOLAYER");
  QTest::mouseClick(form->ProjectOnXCreateDSTFile, Qt::LeftButton);
  form->ProjectOnXStartDistanceEdit->setText("100");
  QTest::mouseClick(form->projectonx_start, Qt::LeftButton);
  EXPECT_FALSE(form->ProjectOnXGroupBox->isVisible());
  EXPECT_TRUE(std::filesystem::exists(env.File("proj/ASCII/TWOLAYER.DST")));
  EXPECT_EQ(PickAt(WorkingSet(), 1).RecX, 100);
  // Lateral offset, exchange and CMP sort.
  form->correctlateraloffset1->trigger();
  const TPickRecord first = PickAt(WorkingSet(), 2);
  form->exchangesourcereceiver1->trigger();
  EXPECT_EQ(PickAt(WorkingSet(), 2).ShotX, first.RecX);
  EXPECT_EQ(PickAt(WorkingSet(), 2).RecX, first.ShotX);
  Dialogs::QueueInput(std::string("2"));
  form->CMPsort1->trigger();
  for (std::int32_t i = 1; i <= WorkingCount(); ++i) EXPECT_EQ(std::fmod(PickAt(WorkingSet(), i).ShotX, 2.0), 0);
}

TEST_F(TravelTimeWindowTest, WavefrontInversionFillsTheModelOfTheModellingWindow) {
  std::int32_t n = 0;
  TotalLineGraphRecord set = twolayer::Picks(n, true);
  bool error = true;
  WritePickFile(n, set, error, "assigned");
  Load(env.File("proj/LINEDATA/assigned.PCK"));
  Modelling.ModelData.reset();
  // Outside combine mode there is nothing to invert.
  EXPECT_FALSE(form->SpeedWavefrontInversion->isEnabled());
  EXPECT_FALSE(form->wavefrontinversion1->isEnabled());
  // Another layer only opens the modelling window.
  form->LayerNumberEdit->setValue(2);
  QTest::mouseClick(form->SpeedCombine, Qt::LeftButton);
  ASSERT_TRUE(form->SpeedWavefrontInversion->isEnabled());
  QTest::mouseClick(form->SpeedWavefrontInversion, Qt::LeftButton);
  ASSERT_TRUE(Windows.ModellingForm);
  EXPECT_TRUE(Windows.ModellingForm->isVisible());
  EXPECT_EQ(StartupState.ModellingCaller, 1);
  EXPECT_EQ(EnsureModelData().Layers[1].Count, 0);
  Windows.ModellingForm->hide();
  // Layer 1: the direct waves give the first layer.
  form->LayerNumberEdit->setValue(1);
  QTest::mouseClick(form->SpeedCombine, Qt::LeftButton);
  EXPECT_FALSE(form->wavefrontinversion1->isEnabled()) << "combine mode is off again";
  QTest::mouseClick(form->SpeedCombine, Qt::LeftButton);
  ASSERT_TRUE(form->CombinePanelLayer1->isVisible());
  ASSERT_TRUE(form->wavefrontinversion1->isEnabled());
  EXPECT_FALSE(form->AltitudeBox->isEnabled());
  QTest::mouseClick(form->TopographyBox, Qt::LeftButton);
  EXPECT_TRUE(form->AltitudeBox->isEnabled());
  QTest::mouseClick(form->TopographyBox, Qt::LeftButton);
  form->wavefrontinversion1->trigger();
  EXPECT_TRUE(Windows.ModellingForm->isVisible());
  EXPECT_EQ(StartupState.ModellingCaller, 0) << "the modelling window took the model";
  const TModelLayerRecord& l = EnsureModelData().Layers[1];
  ASSERT_GT(l.Count, 5);
  for (int i = 1; i <= l.Count; ++i) EXPECT_NEAR(Pt(l, i).Par[0], 500, 1e-2) << i;
  EXPECT_EQ(Windows.ModellingForm->WaveTypeBox->currentText(), "seismic(elastic)");
  // Receivers off the line are warned about, and the run goes on.
  WorkingSet().LineGraphValues[3].RecY = 1;
  form->wavefrontinversion1->trigger();
  EXPECT_TRUE(std::any_of(Dialogs::Shown().begin(), Dialogs::Shown().end(), [](const auto& m) {
    return m.Text == "rec y-coordinates must be identical - please use option project on x-coord. (under Edit)";
  }));
  Windows.ModellingForm->close();
}

TEST_F(TravelTimeWindowTest, ExtractionFromA3DTableAndTheOutputs) {
  platform::CreateDirectories(env.File("proj/ASCII"));
  std::ofstream(env.File("proj/ASCII/t3d.txt")) << "5 2 0 10 0 5 10 0\n6 2 0 13 0 10 10 0\n"
                                                   "7 2 0 4 0 10 10 0\n8 1 0 10 0 15 10.5 0\n";
  form->extractfrom3Ddata1->trigger();
  ASSERT_TRUE(form->ExtractFrom3DDataBox->isVisible());
  Dialogs::QueueModal("Extract3DDataDialog", [this] {
    form->DialogFiles = {env.File("proj/ASCII/t3d.txt")};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->ExtractFrom3DDataLoad, Qt::LeftButton);
  ASSERT_EQ(form->StringGrid1->rowCount(), 5);
  EXPECT_EQ(form->StringGrid1->item(0, 5)->text(), "rec.-x");
  EXPECT_EQ(form->StringGrid1->item(2, 3)->text(), "13");
  form->ExtractFrom3DDataLatPos->setText("10");
  form->ExtractFrom3DDataLatDev->setText("5");
  form->ExtractFrom3DDataFileName->setText("LINE10");
  QTest::mouseClick(form->ExtractFrom3DDataGenerate, Qt::LeftButton);
  EXPECT_EQ(WorkingCount(), 2);
  EXPECT_TRUE(std::filesystem::exists(env.File("proj/LINEDATA/LINE10.PCK")));
  // A cell that is not a number stops the generation with its message.
  form->StringGrid1->item(1, 0)->setText("x");
  QTest::mouseClick(form->ExtractFrom3DDataGenerate, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "'x' is not a valid floating point value");
  EXPECT_EQ(WorkingCount(), 2);
  QTest::mouseClick(form->ExtractFrom3DDataClose, Qt::LeftButton);
  EXPECT_FALSE(form->ExtractFrom3DDataBox->isVisible());

  // The picture on the clipboard.
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(form->CopyToClipboardButton, Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), form->Image1.Picture().Picture().size());
  // The ASCII export lists what it wrote.
  Dialogs::QueueInput(std::string("../EXP"));
  form->exporttoASCII1->trigger();
  EXPECT_TRUE(std::filesystem::exists(env.File("proj/ASCII/EXP.PCK")));
  EXPECT_TRUE(form->ListBox1->isVisible());
  // The print goes to the printer with the profile-only boxes disabled.
  const std::string pdf = env.File("print.pdf");
  platform::SetCurrentPrinter(std::make_shared<platform::TPdfPrinter>(pdf, 150));
  std::vector<bool> enabled;
  Dialogs::QueueModal("KorvexPrint", [&enabled] {
    TKorvexPrint* s = Windows.KorvexPrint;
    for (QCheckBox* b : {s->FastPrint, s->PageBlocking, s->PrintSeveralFiles, s->PrintFileName, s->PrintComment})
      enabled.push_back(b->isEnabled());
    QTest::mouseClick(s->PrintButton, Qt::LeftButton);
    return 0;
  });
  Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
  QTest::mouseClick(form->PrintButton, Qt::LeftButton);
  platform::SetCurrentPrinter(nullptr);
  EXPECT_EQ(enabled, std::vector<bool>(5, false));
  EXPECT_TRUE(std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0) << Dialogs::LastText();
  EXPECT_TRUE(Windows.KorvexPrint->FastPrint->isEnabled());
  // A double click with "seismic line" unchecked shows nothing.
  QTest::mouseDClick(form->Image1View, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(Dialogs::ModalsRun().empty() || Dialogs::ModalsRun().back() != "ShotRecordDialog");
  // Checked, without a matching shot file the dialog is offered.
  QTest::mouseClick(form->ShowSeismicData, Qt::LeftButton);
  QTest::mouseDClick(form->Image1View, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(Dialogs::ModalsRun().back(), "ShotRecordDialog");
}

// Lengths typed into the print set-up that put the plot far off the sheet
// (a negative axis of 1e11 cm passes the size check, a border of 1e11 cm
// without automatic centring): the page pixels are held far off instead of
// overflowing, and the page is printed.
TEST_F(TravelTimeWindowTest, LengthsFarOffTheSheetPrintAPage) {
  Load(WriteModel());
  ASSERT_GT(WorkingCount(), 0);
  const std::pair<QLineEdit* TKorvexPrint::*, const char*> cases[] = {{&TKorvexPrint::XAxisEdit, "-1e11"},
                                                                      {&TKorvexPrint::YAxisEdit, "-1e11"},
                                                                      {&TKorvexPrint::LeftBorderEdit, "1e11"},
                                                                      {&TKorvexPrint::UpperBorderEdit, "1e11"}};
  for (const auto& c : cases) {
    const auto edit = c.first;
    const char* text = c.second;
    SCOPED_TRACE(text);
    PrintSettings = TPrintSettings{};
    auto printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 0));
    platform::SetCurrentPrinter(printer);
    Dialogs::Reset();
    Dialogs::QueueModal("KorvexPrint", [edit, text] {
      TKorvexPrint* s = Windows.KorvexPrint;
      s->show();
      QApplication::processEvents();
      if (s->AutomaticCenter->isChecked()) s->AutomaticCenter->click();
      if (s->XScaleOutput->isChecked()) s->XScaleOutput->click();
      if (s->YScaleOutput->isChecked()) s->YScaleOutput->click();
      (s->*edit)->clear();
      QTest::keyClicks(s->*edit, text);
      QTest::mouseClick(s->PrintButton, Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    EXPECT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
    platform::SetCurrentPrinter(nullptr);
  }
}

// The print to scale: the x axis is as long as the range shown when the
// print starts at the scale asked for (500 m at 1:1000 are 50 cm, in feet
// 50 / 3.28084 cm), and the whole range of the travel times is drawn into it.
TEST_F(TravelTimeWindowTest, PrintToScaleDrawsTheWholeRangeIntoTheAxisLength) {
  Load(WriteModel());
  ASSERT_GT(WorkingCount(), 0);
  auto& plot = TravelTimeAnalysis.Plot;
  const double fullMin = plot.FullXMin, fullMax = plot.FullXMax;
  ASSERT_NEAR(fullMax - fullMin, 244.8, 1e-3); // receivers 0..240 m and 1 % either side
  constexpr int kDpi = 100;
  auto printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(kDpi, 0));
  platform::SetCurrentPrinter(printer);
  PlotSettings.ShowAxis = false;
  const auto print = [this](float xScale) {
    Dialogs::QueueModal("KorvexPrint", [xScale] {
      TKorvexPrint* s = Windows.KorvexPrint;
      s->show();
      QApplication::processEvents();
      if (!s->XScaleOutput->isChecked()) s->XScaleOutput->click();
      if (s->YScaleOutput->isChecked()) s->YScaleOutput->click();
      if (s->PrintFrame->isChecked()) s->PrintFrame->click();
      s->XAxisEdit->clear();
      QTest::keyClicks(s->XAxisEdit, QString::number(xScale));
      QTest::mouseClick(s->PrintButton, Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
  };
  struct TCase {
    const char* Unit;
    double Centimetres;
  };
  for (const TCase c : {TCase{"METER", 50.0}, TCase{"FOOT", 50.0 / 3.28084}}) {
    Header.DistanceDimension = c.Unit;
    plot.XMin = 0, plot.XMax = 500; // the range shown
    Dialogs::Reset();
    print(1000);
    EXPECT_NEAR(PrintSettings.PrintXAxisLength, c.Centimetres, 1e-4) << c.Unit;
    if (c.Centimetres > 30) {
      // Wider than the sheet: refused, nothing printed.
      EXPECT_EQ(Dialogs::LastText(), "print size in x-direction too big - abort");
      EXPECT_TRUE(printer->Pages().empty());
    }
  }
  // Half of the line shown at 1:1224 gives 10 cm, and the whole line is
  // drawn into those 10 cm: the receivers at 0 and 240 m lie 240/244.8 of
  // the axis apart.
  Header.DistanceDimension = "METER";
  plot.XMin = static_cast<float>(fullMin + 60), plot.XMax = static_cast<float>(fullMin + 60 + 122.4);
  const std::size_t titles = printer->Titles.size();
  Dialogs::Reset();
  print(1224);
  EXPECT_NEAR(PrintSettings.PrintXAxisLength, 10.0, 1e-3);
  ASSERT_EQ(printer->Titles.size(), titles + 1) << Dialogs::LastText();
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  const QImage& page = printer->Pages().back();
  int first = page.width(), last = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) first = std::min(first, x), last = std::max(last, x);
  ASSERT_GE(last, first);
  const double axisPixels = 10.0 * kDpi / 2.54;
  EXPECT_NEAR(last - first, 240 / 244.8 * axisPixels, 8) << first << ".." << last;
  // The window shows the whole range again afterwards.
  EXPECT_FLOAT_EQ(plot.XMin, static_cast<float>(fullMin));
  EXPECT_FLOAT_EQ(plot.XMax, static_cast<float>(fullMax));
  platform::SetCurrentPrinter(nullptr);
}

} // namespace
