#include "windows/velocity/KorNmoForm.h"
#include "VelocityWindowTestSupport.h"

#include "datafile/ProfileRange.h"
#include "model/DisplayWindows.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "velocity/AnalysisLoading.h"
#include "velocity/AnalysisModel.h"
#include "velocity/AnalysisNmo.h"
#include "velocity/CmpSorting.h"
#include "velocity/ModelCurves.h"
#include "base/ShortString.h"
#include "interpretation/PickFiles.h"
#include "model/PickSets.h"
#include "platform/FloatText.h"
#include "model/PlotSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>

namespace {

using platform::Dialogs;

// A read-out number between 10 and 1000: 3 decimals, no padding.
std::string Fixed(double v) {
  std::string s = platform::FormatFixed(v, 7, 3);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

class VelocityAnalysisWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    velocitywindowtest::ResetAnalysisGlobals();
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    for (const char* f : {"ROHDATA", "PROCDATA", "LINEDATA"}) platform::CreateDirectories(env.File(std::string("proj/") + f));
    // The main window's button makes the window.
    QTest::mouseClick(Windows.KorvexWin->ButtonCMPVelAnalysis, Qt::LeftButton);
    form = Windows.KorNmoForm;
    ASSERT_NE(form, nullptr);
    form->resize(1400, 900);
    QApplication::processEvents();
  }

  // An ensemble of 24 traces at offsets 25 .. 600 m (shot at -25), 4 ms,
  // spikes on the hyperbolas of two reflectors of the model file beside it.
  // extra sets further header fields.
  std::string WriteEnsemble(const std::string& name, float srDistance = 0, bool model = true,
                            const std::function<void()>& extra = {}) {
    testsupport::TSyntheticProfile p;
    p.Folder = env.File("proj/ROHDATA");
    p.Name = name + ".DAT";
    p.Traces = 24;
    p.Samples = 301;
    p.TraceIncrement = 25;
    p.TimeIncrement = 4;
    p.Sample = [](int t, int i) {
      const double x = 25.0 * t;
      float s = 0;
      for (const auto& [t0, v] : {std::pair{400.0, 1.5}, std::pair{800.0, 1.7678}})
        if (i == static_cast<int>(std::lround(std::sqrt(t0 * t0 + x * x / (v * v)) / 4)) + 1) s = 1;
      return s;
    };
    p.Parameters = [srDistance, extra] {
      Header.TimeDimension = "ms";
      Header.DistanceDimension = "METER";
      Header.ShotPosition = -25;
      Header.SRDistance = srDistance;
      if (extra) extra();
    };
    const std::string file = testsupport::WriteSyntheticProfile(p);
    if (model) {
      std::ofstream out(env.File("proj/ROHDATA/" + name + ".VEL"));
      out << "two layers\nwindow test\n0 0\n0 1500\n300 1500\n300 2000\n700 2000\n700 2500\n2000 2500\n";
    }
    return file;
  }
  void Load(QAction* item, const std::string& file) {
    Dialogs::QueueModal("VelocityAnalysisOpenDialog", [this, file] {
      form->DialogFiles = {file};
      return static_cast<int>(platform::mrOk);
    });
    item->trigger();
  }
  int Pixels(const TImage& image, TColor color) const {
    int n = 0;
    for (int x = 0; x < image.Width(); ++x)
      for (int y = 0; y < image.Height(); ++y) n += image.Canvas().Pixel(x, y) == color;
    return n;
  }
  static int Count(const std::string& text) {
    int n = 0;
    for (const auto& s : Dialogs::Shown()) n += s.Text == text;
    return n;
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TKorNmoForm* form = nullptr;
};

TEST_F(VelocityAnalysisWindowTest, RawEnsembleLoadsItsModelAndShowsCurvesAndTheNmoViews) {
  const std::string file = WriteEnsemble("CMP_0001");
  Load(form->rohdata1, file);
  EXPECT_EQ(Header.DataFileNames[8], file);
  // The first load takes the ensemble's own model without asking.
  EXPECT_EQ(AnalysisModel.VelocityModelFileName, env.File("proj/ROHDATA/CMP_0001.VEL"));
  EXPECT_EQ(Count("do you wish to load the corresponding model file"), 0);
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
  EXPECT_EQ(form->ShotPositionEdit->text(), "-25");
  EXPECT_TRUE(form->DataImage1View->isVisible());
  EXPECT_GT(Pixels(form->DataImage1, Settings.CmpCurvesColor), 200) << "model curves over the ensemble";
  EXPECT_GT(Pixels(form->ModelImage, clBlack), 100) << "model image";
  // The NMO-corrected ensemble, the stack trace and the neighbours' stacks.
  form->NMOcorrectedfile1->trigger();
  EXPECT_TRUE(form->NMOcorrectedfile1->isChecked());
  EXPECT_TRUE(form->NMOCorrectView->isVisible());
  ASSERT_TRUE(platform::FileExists(env.File("proj/DUMMY.DAT")));
  EXPECT_EQ(testsupport::ReadSyntheticProfile(env.File("proj/DUMMY.DAT")).size(), 24u);
  form->StackTrace->trigger();
  EXPECT_TRUE(form->StackTraceView->isVisible());
  EXPECT_GT(AnalysisDrawing.StackTraceMaximum, 1.5f) << "the corrected events stack up";
  form->stacktracesAdjacentCMPS->trigger();
  EXPECT_TRUE(form->StackTracesAdjacentCMPSView->isVisible());
  EXPECT_TRUE(platform::FileExists(env.File("proj/DUMMYDA1.DAT")));
  // The model table and the mean velocity switch.
  form->modelspreadsheet1->trigger();
  ASSERT_TRUE(form->ModelSpreadsheet->isVisible());
  ASSERT_EQ(form->ModelSpreadsheet->rowCount(), 2);
  EXPECT_EQ(form->ModelSpreadsheet->item(1, 1)->text(), "400");
  const QString rms = form->ModelSpreadsheet->item(1, 3)->text();
  QTest::mouseClick(form->VelocityMean, Qt::LeftButton);
  EXPECT_EQ(AnalysisModel.AverageMode, TAverageMode::Mean);
  EXPECT_NE(form->ModelSpreadsheet->item(1, 3)->text(), rms);
  EXPECT_EQ(form->ModelSpreadsheet->item(1, 3)->text(), "1750");
  // A layer without velocity: "velocity <= 0" and no corrected ensemble left.
  VelocityFunctions.ModelNodeVelocity[3] = VelocityFunctions.ModelNodeVelocity[4] = 0;
  Dialogs::Reset();
  QTest::mouseClick(form->SpeedButton10, Qt::LeftButton);
  EXPECT_GE(Count("velocity <= 0"), 1);
  EXPECT_FALSE(platform::FileExists(env.File("proj/DUMMY.DAT")));
  EXPECT_EQ(Pixels(form->NMOCorrectImage1, clBlack), 0);
}

TEST_F(VelocityAnalysisWindowTest, LoadItemsSlotsAndQuestions) {
  struct TCase {
    QAction* item;
    int slot;
    bool askFilter;
  };
  const std::string first = WriteEnsemble("CMP_0001");
  const std::string second = WriteEnsemble("CMP_0002");
  for (const TCase c : {TCase{form->rohdata1, 8, false}, TCase{form->procdata1, 8, false},
                        TCase{form->procdatafilter1, 8, true}, TCase{form->rohdata3, 8, false},
                        TCase{form->rohdata2, 9, false}, TCase{form->procdatafilter2, 9, true}}) {
    SCOPED_TRACE(c.item->objectName().toStdString());
    Dialogs::Reset();
    if (c.askFilter) Dialogs::QueueInput(std::string("CMP*"));
    if (c.item == form->rohdata3) Dialogs::QueueModal("VelocityAnalysisPickDialog", [] { return int(platform::mrCancel); });
    // After the first load the ensemble's own model is offered.
    Dialogs::QueueAnswer(platform::mrNo);
    Load(c.item, c.slot == 8 ? first : second);
    EXPECT_EQ(Header.DataFileNames[static_cast<std::size_t>(c.slot)], c.slot == 8 ? first : second);
    if (c.askFilter) EXPECT_EQ(Settings.FileNameFilter, "CMP*");
    const auto& modals = Dialogs::ModalsRun();
    EXPECT_EQ(std::count(modals.begin(), modals.end(), "VelocityAnalysisPickDialog"), c.item == form->rohdata3 ? 1 : 0);
    if (c.slot == 9) {
      EXPECT_TRUE(form->DataImage2View->isVisible());
      EXPECT_EQ(form->Layout.Data1.Height, form->Layout.Model.Height / 2) << "two stacked data boxes";
    }
  }
  // A cancelled dialog leaves the slot empty.
  Dialogs::Reset();
  form->rohdata1->trigger();
  EXPECT_TRUE(Header.DataFileNames[8].empty());
  // Loading the same ensemble again, after another, asks for its model.
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrYes);
  Load(form->rohdata1, first);
  EXPECT_EQ(Count("do you wish to load the corresponding model file"), 1);
}

TEST_F(VelocityAnalysisWindowTest, SourceReceiverDistanceQuestionOnlyForDialogEnsembles) {
  const std::string file = WriteEnsemble("CMP_0001", 2.5f);
  Dialogs::QueueAnswer(platform::mrYes);
  Load(form->rohdata1, file);
  EXPECT_EQ(Count("S/R-distance (= lateral offset) <> 0 - do you wish to set to zero?"), 1);
  Header.ParameterFileName = ParameterFileNameOf(file);
  ReadFileHeaderRecord(1, 1, 0);
  EXPECT_FLOAT_EQ(Header.SRDistance, 0);
  // Ensembles of the 2D window never ask.
  WriteEnsemble("CMP_0002", 3.0f, false);
  CmpSorting.EnsembleFiles = {"CMP_0001", "CMP_0002"};
  Dialogs::Reset();
  form->FormShow(true);
  EXPECT_TRUE(form->NextCMP->isEnabled());
  QTest::mouseClick(form->NextCMP, Qt::LeftButton);
  EXPECT_EQ(Count("S/R-distance (= lateral offset) <> 0 - do you wish to set to zero?"), 0);
}

TEST_F(VelocityAnalysisWindowTest, NextAndBackStepThroughTheExtractedEnsembles) {
  WriteEnsemble("CMP_0001");
  WriteEnsemble("CMP_0002", 0, false);
  WriteEnsemble("CMP_0003");
  CmpSorting.EnsembleFiles = {"CMP_0001", "CMP_0002", "CMP_0003"};
  // The 2D window's road: shown, then told that ensembles wait.
  form->FormShow(true);
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0001.DAT"));
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
  // Back at the first does nothing.
  QTest::mouseClick(form->LastCMP, Qt::LeftButton);
  EXPECT_EQ(AnalysisDrawing.CurrentEnsembleIndex, 1);
  // Next onto an ensemble without a model: the model stays, its file now
  // names the new ensemble, nothing is asked.
  Dialogs::Reset();
  QTest::mouseClick(form->NextCMP, Qt::LeftButton);
  EXPECT_EQ(Header.DataFileNames[8], env.File("proj/ROHDATA/CMP_0002.DAT"));
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 5);
  EXPECT_EQ(AnalysisModel.VelocityModelFileName, env.File("proj/ROHDATA/CMP_0002.VEL"));
  EXPECT_EQ(Count("do you wish to load the corresponding model file"), 0);
  // Next onto one with a model asks.
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->NextCMP, Qt::LeftButton);
  EXPECT_EQ(Count("do you wish to load the corresponding model file"), 1);
  QTest::mouseClick(form->NextCMP, Qt::LeftButton);
  EXPECT_EQ(AnalysisDrawing.CurrentEnsembleIndex, 3) << "next at the end does nothing";
  // Stepping does not touch the recent files.
  EXPECT_TRUE(RecentVelocityAnalysisFiles[0].empty());
}

TEST_F(VelocityAnalysisWindowTest, RecentFilesRotateAndReloadTheirProject) {
  const std::string a = WriteEnsemble("CMP_0001"), b = WriteEnsemble("CMP_0002");
  Dialogs::QueueAnswer(platform::mrNo);
  Load(form->rohdata1, a);
  Dialogs::QueueAnswer(platform::mrNo);
  Load(form->rohdata1, b);
  ASSERT_EQ(form->RecentFileItems.size(), 2u);
  EXPECT_EQ(form->RecentFileItems[0]->text().toStdString(), "&1 " + b);
  Dialogs::QueueAnswer(platform::mrNo);
  Load(form->rohdata1, a);
  EXPECT_EQ(form->RecentFileItems[0]->text().toStdString(), "&1 " + a);
  EXPECT_EQ(form->RecentFileItems[1]->text().toStdString(), "&2 " + b);
  // A click on an entry loads it and takes its project folder.
  Settings.ProjectDirectory = env.File("elsewhere");
  Header.DataFileNames[8].clear();
  Dialogs::QueueAnswer(platform::mrNo);
  form->RecentFileItems[1]->trigger();
  EXPECT_EQ(Header.DataFileNames[8], b);
  EXPECT_EQ(Settings.ProjectDirectory, env.File("proj"));
  EXPECT_EQ(RecentVelocityAnalysisFiles[0], a) << "a recent-file click does not reorder";
}

TEST_F(VelocityAnalysisWindowTest, ViewsControlsAndKeys) {
  // Without an ensemble the stack views are refused and the header edit says so.
  for (QAction* a : {form->StackTrace, form->stacktracesAdjacentCMPS, form->NMOcorrectedfile1}) {
    a->trigger();
    EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
  }
  form->FileHeader1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "no file loaded");
  // VSP traveltime differences only in VSP mode.
  form->VSPtraveltimedifferences1->trigger();
  EXPECT_FALSE(form->VSPtraveltimedifferences1->isChecked());
  const std::string file = WriteEnsemble("CMP_0001");
  Load(form->rohdata1, file);
  // A new window is in reflection mode: only the reflection panel shows.
  EXPECT_TRUE(form->TypeReflection->isChecked());
  EXPECT_TRUE(form->ReflectionPanel->isVisible());
  EXPECT_FALSE(form->VSPPanel->isVisible());
  EXPECT_FALSE(form->RefractionPanel->isVisible());
  // Spectrum tabs outside reflection mode: the warning, back to tab 0.
  QTest::mouseClick(form->TypeRefraction, Qt::LeftButton);
  EXPECT_EQ(AnalysisModel.ReflectionType, TReflectionType::Refraction);
  EXPECT_TRUE(form->RefractionPanel->isVisible());
  EXPECT_FALSE(form->ReflectionPanel->isVisible());
  Dialogs::Reset();
  form->TabControl2->setCurrentIndex(1);
  EXPECT_EQ(Dialogs::LastText(), "semblance, unnormalized corr. and const.velocity moveaout only availabe for the "
                                 "adaption of reflections");
  EXPECT_EQ(form->TabControl2->currentIndex(), 0);
  QTest::mouseClick(form->TypeVsp, Qt::LeftButton);
  EXPECT_TRUE(PlotSettings.Rotate90Degree);
  EXPECT_TRUE(form->VelocityMean->isChecked());
  EXPECT_TRUE(form->VSPPanel->isVisible());
  form->VSPtraveltimedifferences1->trigger();
  EXPECT_TRUE(form->StringGrid1->isVisible());
  QTest::mouseClick(form->TypeReflection, Qt::LeftButton);
  EXPECT_FALSE(PlotSettings.Rotate90Degree);
  // A spectrum tab in reflection mode shows the spectrum panel and its hint.
  form->TabControl2->setCurrentIndex(1);
  EXPECT_TRUE(form->SemblancePanel->isVisible());
  EXPECT_TRUE(form->WorkingInfo->text().startsWith("start the semblance analysis"));
  EXPECT_TRUE(form->Layout.Analysis.Visible);
  form->TabControl2->setCurrentIndex(0);
  EXPECT_FALSE(form->Layout.Analysis.Visible);
  // An unchecked analysis box stays unchecked.
  QTest::mouseClick(form->SemblanceButton, Qt::LeftButton);
  EXPECT_FALSE(form->SemblanceButton->isChecked());
  // Point and wiggle, the amplitude scale, F3 and F2.
  QTest::mouseClick(form->SpeedButton21, Qt::LeftButton);
  EXPECT_EQ(Header.PlotMode, "Wigglemode");
  EXPECT_EQ(Header.PlotEveryNthTrace, 1);
  QTest::mouseClick(form->SpeedButton21, Qt::LeftButton);
  EXPECT_EQ(Header.PlotMode, "Pointmode");
  EXPECT_EQ(Header.PlotEveryNthTrace, 10);
  const float scale = Header.PlotScale, norm = PlotSettings.PlotScaleNorm;
  QTest::mouseClick(form->SpinButton1Up, Qt::LeftButton);
  EXPECT_TRUE(Header.PlotScale != scale || PlotSettings.PlotScaleNorm != norm);
  QTest::keyClick(form, Qt::Key_F3);
  EXPECT_FALSE(form->SpeedButton10->isChecked());
  QTest::keyClick(form, Qt::Key_F2);
  EXPECT_TRUE(Windows.PlotOptions->isVisible());
  Windows.PlotOptions->hide();
  // The window to the clipboard.
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(form->SpeedButton5, Qt::LeftButton);
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
  EXPECT_FALSE(form->SpeedButton5->isChecked());
}

// The VSP curve's geometry in the VSP panel and the position boxes: a
// single-shot/VSP profile has the shot 25 m beside its receiver line (at
// x = 30) and 10 m deep; another profile has no horizontal offset.
TEST_F(VelocityAnalysisWindowTest, TheVspCurveShowsItsShotGeometry) {
  for (const int type : {6, 0}) {
    SCOPED_TRACE(type);
    const std::string file = WriteEnsemble("VSP_0001", 0, false, [type] {
      Header.DataType = type;
      Header.ShotPosition = 5;
      Header.ShotLateralOffset = 10;
      Header.XStart = Header.XEnd = 30;
    });
    QTest::mouseClick(form->TypeReflection, Qt::LeftButton);
    Dialogs::QueueAnswer(platform::mrNo);
    Load(form->rohdata1, file);
    QTest::mouseClick(form->TypeVsp, Qt::LeftButton);
    ASSERT_TRUE(form->VSPPanel->isVisible());
    EXPECT_EQ(form->VSPShotStart->text().toStdString(), "shot start: 10");
    EXPECT_EQ(form->VSPShotRecOffset->text().toStdString(), type == 6 ? "shot/rec offset: 25" : "shot/rec offset: 0");
    EXPECT_EQ(form->ShotPositionEdit->text().toStdString(), "5");
    EXPECT_EQ(form->ModelPositionEdit->text().toStdString(), platform::FormatGeneral(ProfileRange.ProfileCrossStart, 7));
    if (type == 6) EXPECT_EQ(form->ModelPositionEdit->text().toStdString(), "30");
  }
}

// The typed positions of a VSP reach its curve: the shot position becomes
// the header's, the model position the line's cross-line start, so the
// direct arrival runs from a shot 55 m beside the receivers instead of 25 m,
// and a replot (F3, which reads the ensemble's header again) keeps both. A
// new load brings the file's positions back.
TEST_F(VelocityAnalysisWindowTest, TypedVspPositionsMoveTheCurveAndSurviveAReplot) {
  const std::string file = WriteEnsemble("VSP_0001", 0, false, [] {
    Header.DataType = 6;
    Header.ShotPosition = 5;
    Header.ShotLateralOffset = 10;
    Header.XStart = Header.XEnd = 30;
  });
  Load(form->rohdata1, file);
  QTest::mouseClick(form->TypeVsp, Qt::LeftButton);
  ASSERT_EQ(form->ShotPositionEdit->text().toStdString(), "5");
  ASSERT_EQ(form->ModelPositionEdit->text().toStdString(), "30");
  // The first curve point: the receiver at the top of the line, the shot
  // 10 m deep and dx beside it; the travel time is the straight ray over the
  // top layer's velocity, so the ratio of two curves is that of their rays.
  const double dz0 = ProfileRange.ProfileStart - 10;
  const auto firstTime = [] {
    const auto curve = VspCurvePoints();
    return curve.empty() ? 0.0 : curve.front().Time;
  };
  const double before = firstTime();
  ASSERT_GT(before, 0);
  const QImage drawnBefore = form->DataImage1.Picture().Picture().copy();
  const auto type = [](QLineEdit* e, const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  };
  type(form->ShotPositionEdit, "-15");
  EXPECT_FLOAT_EQ(Header.ShotPosition, -15);
  EXPECT_FLOAT_EQ(AnalysisModel.AnalysisShotPosition, -15);
  EXPECT_NEAR(VspCurveGeometry().ShotReceiverOffset, 45, 1e-9);
  type(form->ModelPositionEdit, "40");
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileCrossStart, 40);
  EXPECT_NEAR(VspCurveGeometry().ShotReceiverOffset, 55, 1e-9);
  EXPECT_NEAR(firstTime() / before, std::hypot(55.0, dz0) / std::hypot(25.0, dz0), 1e-6);
  const QImage drawnTyped = form->DataImage1.Picture().Picture().copy();
  EXPECT_NE(drawnTyped, drawnBefore) << "the curve is drawn from the typed shot";
  // F3 replots: the header is read again, the typed positions stay.
  QTest::keyClick(form, Qt::Key_F3);
  EXPECT_FLOAT_EQ(Header.ShotPosition, -15);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileCrossStart, 40);
  EXPECT_EQ(form->ShotPositionEdit->text().toStdString(), "-15");
  EXPECT_EQ(form->ModelPositionEdit->text().toStdString(), "40");
  EXPECT_NEAR(firstTime() / before, std::hypot(55.0, dz0) / std::hypot(25.0, dz0), 1e-6);
  EXPECT_EQ(form->DataImage1.Picture().Picture(), drawnTyped);
  // Empty and "-" leave the stored numbers.
  type(form->ShotPositionEdit, "-");
  EXPECT_FLOAT_EQ(Header.ShotPosition, -15);
  // Outside VSP mode the model position leaves the cross-line start.
  QTest::mouseClick(form->TypeReflection, Qt::LeftButton);
  const double cross = ProfileRange.ProfileCrossStart;
  type(form->ModelPositionEdit, "70");
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileCrossStart, cross);
  // Loading the ensemble again shows its own positions.
  QTest::mouseClick(form->TypeVsp, Qt::LeftButton);
  Dialogs::QueueAnswer(platform::mrNo);
  Load(form->rohdata1, file);
  EXPECT_FLOAT_EQ(Header.ShotPosition, 5);
  EXPECT_EQ(form->ShotPositionEdit->text().toStdString(), "5");
  EXPECT_NEAR(firstTime() / before, 1, 1e-6);
}

// Over the stack trace the read-out shows no distance ("x: 0"), the time of
// the pixel row and the stacked amplitude there: the fixture's spikes lie on
// the model's first hyperbola, so at 400 ms all 24 corrected traces add up
// and the stack (sum over half the fold) is 24 / 12 = 2; at 600 ms there is
// nothing.
TEST_F(VelocityAnalysisWindowTest, StackTraceReadoutShowsTimeAndStackedAmplitude) {
  Load(form->rohdata1, WriteEnsemble("CMP_0001"));
  form->StackTrace->trigger();
  ASSERT_TRUE(form->StackTraceView->isVisible());
  form->ShowAmplitudes->setChecked(true);
  PlotSettings.ShowDepthAxis = false;
  const auto& d = DisplayWindows;
  ASSERT_GT(d.WindowYPerPixel[8], 0);
  ASSERT_LT(d.WindowYPerPixel[8], 4) << "a pixel row lies within half a sample of its time";
  const auto line = [this](int i) { return form->ShowCoordinates->item(i)->text().toStdString(); };
  for (const auto& [t0, amplitude] : {std::pair{400.0, "2.00000"}, std::pair{600.0, "0.00000"}}) {
    SCOPED_TRACE(t0);
    const int y =
        static_cast<int>(std::lround((t0 - d.WindowTimeStart[8]) / d.WindowYPerPixel[8])) + d.AxisMarginTop;
    const double t = (y - d.AxisMarginTop) * static_cast<double>(d.WindowYPerPixel[8]) + d.WindowTimeStart[8];
    QTest::mouseMove(form->StackTraceView, QPoint(40, y));
    EXPECT_EQ(line(0), "x: 0.00000");
    EXPECT_EQ(line(1), "y: " + Fixed(t));
    EXPECT_EQ(line(2), "");
    EXPECT_EQ(line(3), std::string("A: ") + amplitude);
  }
}

// The zoom rectangle on the second line: armed by the zoom button, drawn
// from bottom right to top left on DataImage2, it becomes window 9's plot
// range (the ensemble's stays) and the second line is plotted from it.
TEST_F(VelocityAnalysisWindowTest, ZoomRectangleOnTheSecondLine) {
  const std::string first = WriteEnsemble("CMP_0001"), second = WriteEnsemble("CMP_0002");
  Load(form->rohdata1, first);
  Load(form->rohdata2, second);
  ASSERT_TRUE(form->DataImage2View->isVisible());
  auto& d = DisplayWindows;
  const std::array<float, 4> ensemble{d.PlotXMin[8], d.PlotXMax[8], d.PlotYMin[8], d.PlotYMax[8]};
  // The data corners under two pixels of the second line, from its scales.
  const QPoint a(d.AxisMarginLeft + 30, d.AxisMarginTop + 20),
      b(d.AxisMarginLeft + 160, d.AxisMarginTop + 120);
  ASSERT_LT(b.y(), form->DataImage2.Height());
  const auto distance = [&d](int x) {
    return (x - d.AxisMarginLeft) * static_cast<double>(d.WindowXPerPixel[9]) + d.WindowDistanceStart[9];
  };
  const auto time = [&d](int y) {
    return (y - d.AxisMarginTop) * static_cast<double>(d.WindowYPerPixel[9]) + d.WindowTimeStart[9];
  };
  const double x1 = distance(a.x()), x2 = distance(b.x()), t1 = time(a.y()), t2 = time(b.y());
  // The read-out over the second line is its own.
  QTest::mouseMove(form->DataImage2View, a);
  EXPECT_EQ(form->ShowCoordinates->item(1)->text().toStdString(), "y: " + Fixed(t1));
  QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
  ASSERT_TRUE(form->ManualZoomArmed);
  QTest::mousePress(form->DataImage2View, Qt::LeftButton, {}, b);
  for (const QPoint p : {QPoint(b.x() - 50, b.y() - 40), a}) {
    QMouseEvent move(QEvent::MouseMove, p, form->DataImage2View->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form->DataImage2View, &move);
  }
  EXPECT_EQ(form->DataImage2View->Rubber(), QRect(b, a)) << "the rubber rectangle follows the mouse";
  EXPECT_TRUE(form->DataImage1View->Rubber().isNull());
  QTest::mouseRelease(form->DataImage2View, Qt::LeftButton, {}, a);
  EXPECT_TRUE(form->DataImage2View->Rubber().isNull());
  EXPECT_FALSE(form->ManualZoomArmed);
  EXPECT_FALSE(form->SpeedButton9->isChecked());
  EXPECT_EQ(form->WorkingInfo->text(), "");
  EXPECT_NEAR(d.PlotXMin[9], x1, 1e-3);
  EXPECT_NEAR(d.PlotXMax[9], x2, 1e-3);
  EXPECT_NEAR(d.PlotYMin[9], t1, 1e-3);
  EXPECT_NEAR(d.PlotYMax[9], t2, 1e-3);
  EXPECT_EQ((std::array<float, 4>{d.PlotXMin[8], d.PlotXMax[8], d.PlotYMin[8], d.PlotYMax[8]}), ensemble);
  // Plotted from the rectangle: the data area starts at the trace and the
  // sample of its corner (25 m, 4 ms).
  EXPECT_LE(d.WindowDistanceStart[9], x1 + 1e-3);
  EXPECT_GT(d.WindowDistanceStart[9], x1 - 25);
  EXPECT_LE(d.WindowTimeStart[9], t1 + 1e-3);
  EXPECT_GT(d.WindowTimeStart[9], t1 - 4);
  EXPECT_LT(d.WindowYPerPixel[9] * (form->DataImage2.Height() - d.AxisMarginTop), 1.5 * (t2 - t1));
}

TEST_F(VelocityAnalysisWindowTest, TravelTimesAloneMakeTheirOwnPlotRangeAndHeader) {
  // Picks on the hyperbola t0 = 400 ms, 1.5 m/ms, shot at 0, receivers 25 .. 600 m.
  TotalLineGraphRecord set;
  std::int32_t n = 0;
  for (int t = 1; t <= 24; ++t) {
    TPickRecord p{};
    p.RecX = p.Distance = 25.0 * t;
    p.Time = std::sqrt(400.0 * 400 + p.Distance * p.Distance / 2.25);
    p.TraceNo = t;
    ASSERT_TRUE(AppendPick(set, n, p));
  }
  StoreShortString(set.LineGraphHeader.TimeDimension, 20, "ms");
  StoreShortString(set.LineGraphHeader.DistanceDimension, 20, "METER");
  bool error = false;
  WritePickFile(n, set, error, "HYP");
  ASSERT_FALSE(error);
  Dialogs::QueueModal("VelocityAnalysisPickDialog", [this] {
    form->DialogFiles = {env.File("proj/LINEDATA/HYP.PCK")};
    form->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  form->loadtraveltimes1->trigger();
  ASSERT_EQ(form->AnalysisPickCount, 24);
  EXPECT_TRUE(Header.DataFileNames[8].empty());
  const double tmin = std::sqrt(400.0 * 400 + 625 / 2.25), tmax = std::sqrt(400.0 * 400 + 360000 / 2.25);
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_NEAR(Header.TimeIncrement, tmax / 512, 1e-4);
  EXPECT_NEAR(DisplayWindows.PlotXMin[8], 25 - 0.05 * 575, 1e-3);
  EXPECT_NEAR(DisplayWindows.PlotYMax[8], tmax + 0.4 * (tmax - tmin), 1e-2);
  EXPECT_NEAR(form->DataTimeEnd, tmax + 0.4 * (tmax - tmin), 1e-2);
  // The picks are drawn on white with axes; no stack view is possible.
  EXPECT_GT(form->DataImage1.Width(), 100);
  EXPECT_GT(DisplayWindows.WindowXPerPixel[8], 0);
  EXPECT_GT(form->DataImage1.Width() * form->DataImage1.Height() - Pixels(form->DataImage1, clWhite), 50);
  form->StackTrace->trigger();
  EXPECT_FALSE(form->StackTrace->isChecked());
}

TEST_F(VelocityAnalysisWindowTest, CloseFreesTheWindowAndKeepsItsSize) {
  form->resize(700, 500);
  QTest::mouseClick(form->TypeRefraction, Qt::LeftButton);
  Windows.KorvexWin->CMPvelocityanalysis1->setEnabled(false);
  form->close();
  EXPECT_EQ(Windows.KorNmoForm, nullptr);
  EXPECT_FALSE(Windows.KorvexWin->ButtonCMPVelAnalysis->isChecked());
  EXPECT_TRUE(Windows.KorvexWin->CMPvelocityanalysis1->isEnabled());
  EXPECT_EQ(Settings.VelocityAnalysis.VelocityAnalysisWindowWidth, 700);
  EXPECT_EQ(Settings.VelocityAnalysis.VelocityAnalysisWindowHeight, 500);
  EXPECT_EQ(Settings.VelocityAnalysis.VelocityReflectionType, 1);
  // Made anew on the next use, with the stored size and reflection type.
  QTest::mouseClick(Windows.KorvexWin->ButtonCMPVelAnalysis, Qt::LeftButton);
  ASSERT_NE(Windows.KorNmoForm, nullptr);
  EXPECT_EQ(Windows.KorNmoForm->width(), 700);
  EXPECT_TRUE(Windows.KorNmoForm->TypeRefraction->isChecked());
}

} // namespace
