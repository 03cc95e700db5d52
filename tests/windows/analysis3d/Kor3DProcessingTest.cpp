// The 3D window's display processing through its real controls: the
// "processing" dialog and which file is read into which array with which
// mode, the shift and normalize editors on the shown cuts, their files and
// menu commands, and the individual cut's panel.
#include "analysis3d/View3DState.h"
#include "datafile/UnitFactors.h"
#include "platform/FileFaults.h"
#include "platform/FloatText.h"
#include "model/PlotSettings.h"
#include "model/TimeSliceParameters.h"
#include "datafile/ProjectTree.h"
#include "model/ProcessingStatus.h"
#include "processing/TraceResamplingSteps.h"
#include "support/ShellTestSupport.h"
#include "volume3d/IndividualCut.h"
#include "volume3d/Kor3DProcessingOptions.h"
#include "volume3d/Normalize3DCuts.h"
#include "volume3d/Shift3DCutTable.h"
#include "volume3d/Volume3DFixture.h"
#include "volume3d/Volume3DOperations.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DProcessingForm.h"
#include "windows/analysis3d/Use3DInterpolationForm.h"
#include "windows/shell/CloseDuringRun.h"

#include "volume3d/IndividualCut.h"
#include "volume3d/TimeSliceFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

struct TRead {
  std::string File;
  int Window = 0;
  int Array = 0; // 1 Volume3D, 2 Volume3DWork
  int Mode = 0;  // Volume3DProcessingMode of the window read for
  bool operator==(const TRead&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TRead& r) {
  return o << "{" << r.File << " w" << r.Window << " a" << r.Array << " m" << r.Mode << "}";
}

// The lines of a text file without their CR LF ends.
std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line " << lines.size() + 1 << " of " << path;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class Kor3DProcessingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetVolumeTestGlobals();
    View3D = TView3DState{};
    PlotSettings = TPlotSettings{};
    NormalizeTable = TNormalizeTable{};
    Kor3DProcessingOptions = TKor3DProcessingOptions{};
    ProcessingStatus = TProcessingStatusChannel{};
    CreateStartupWindows();
    Settings.ProjectDirectory = env.Program();
    std::filesystem::create_directories(env.dir.path() / "ROHDATA");
    std::filesystem::create_directories(env.dir.path() / "PROCDATA");
    QTest::mouseClick(Windows.KorvexWin->Button3Ddatainterpretation, Qt::LeftButton);
    ASSERT_TRUE(Windows.Kor3DAnalysis);
    w = Windows.Kor3DAnalysis;
    w->resize(1100, 760);
    form = w->Kor3DProcessingForm;
    ASSERT_TRUE(form);
    // Every processing read is recorded, then made by the reader (or
    // failed where the test says so).
    Kor3DProcessingReadHook = [this](std::string& file, bool& error, std::int32_t actWindow, T3DSmallIntArray& data,
                                     std::int32_t format) {
      const int array = &data == &Volume3DState.Volume3D ? 1 : 2;
      reads.push_back({std::filesystem::path(file).filename().string(), actWindow, array,
                       Volume3DState.Volume3DProcessingMode[static_cast<std::size_t>(actWindow)]});
      if (static_cast<int>(reads.size()) == failAt) {
        error = true;
        return;
      }
      Read3DDataIntoRam(file, error, actWindow, data, format, false);
    };
  }
  void TearDown() override {
    Kor3DProcessingReadHook = nullptr;
    DestroyStartupWindows();
    ResetVolumeTestGlobals();
    NormalizeTable = TNormalizeTable{};
    ClearShift3DCutTable();
  }
  std::string Write(const char* name, int lines, int traces, int samples) {
    T3DFile f;
    f.Folder = (env.dir.path() / "ROHDATA").string();
    f.Name = name;
    f.Lines.assign(static_cast<std::size_t>(lines), traces);
    f.Samples = samples;
    return Write3DFile(f);
  }
  void Open(const std::string& name) {
    Dialogs::QueueModal("OpenFileDialog1", [this, name] {
      w->OpenDialogFiles = {name};
      return int(platform::mrOk);
    });
    w->rohdata1->trigger();
    ASSERT_TRUE(Volume3DState.Volume3DInRam[0]) << Dialogs::LastText();
  }
  QAbstractButton* Radio(QButtonGroup* g, int id) { return g->button(id); }
  // Pressed near the left edge: radio and check boxes take clicks on their
  // indicator and text only.
  void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2)); }
  // Runs "processing" with the steps done in the open dialog, then "close".
  void Process(const std::function<void()>& steps) {
    Dialogs::QueueModal("Kor3DProcessingForm", [this, steps] {
      steps();
      Click(form->CloseButton);
      return int(platform::mrOk);
    });
    reads.clear();
    Click(w->Apply3DProcessing);
  }
  void Type(QLineEdit* e, const char* text) {
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
  }
  // Shows y-cut k (the X lines' own cuts) and says whether it was moved by
  // one trace: trace 2 of the buffer holds trace 1 of the line.
  bool CutShifted(int k) {
    w->TrackBar2->setValue(k);
    Click(w->PlotButton);
    EXPECT_EQ(w->LastCutNumber[1], k);
    return CutBuffer.At(2, 1) == k * 100 + 10 + 1;
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TKor3DAnalysis* w = nullptr;
  TKor3DProcessingForm* form = nullptr;
  std::vector<TRead> reads;
  int failAt = 0;
};

TEST_F(Kor3DProcessingTest, DialogChoicesDecideTheReads) {
  const std::string first = Write("FIRST.DAT", 3, 4, 6), second = Write("SECOND.DAT", 3, 4, 6);
  Open(first);
  const int replots = w->ReplotCount;
  // Nothing changed: nothing is read, the view is replotted.
  Process([] {});
  EXPECT_TRUE(reads.empty());
  EXPECT_GT(w->ReplotCount, replots);

  // Envelope time slices without a second file: unprocessed primary, then
  // the envelope copy with the filter panel; afterwards the modes are 0 / 3
  // and the next showing shows item 3 again.
  Process([this] {
    Click(Radio(form->RadioGroup1, 3));
    EXPECT_TRUE(form->Panel6->isVisibleTo(form));
    Click(form->MedianFilter);
  });
  EXPECT_EQ(reads, (std::vector<TRead>{{"FIRST.DAT", 1, 1, 3}, {"FIRST.DAT", 2, 2, 2}}));
  EXPECT_EQ(Volume3DState.Volume3DProcessingMode[1], 0);
  EXPECT_EQ(Volume3DState.Volume3DProcessingMode[2], 3);
  EXPECT_TRUE(Volume3DState.SlicesFromWorkVolume);
  EXPECT_TRUE(Read3DOptions.FilterPanelVisible && Read3DOptions.MedianFilter);
  Process([this] { EXPECT_EQ(form->RadioGroup1->checkedId(), 3); });

  // With a second file shown: envelope slices force "overlay" and hold it;
  // the second file is overlaid twice, unprocessed and as envelope.
  Volume3DState.Volume3DFileName[2] = second;
  Volume3DState.SlicesFromWorkVolume = false;
  Volume3DState.Volume3DProcessingMode = {0, 0, 0};
  Volume3DState.Second3DFile = true;
  Process([this] {
    EXPECT_TRUE(form->GroupBox2->isVisibleTo(form));
    Click(Radio(form->RadioGroup1, 3));
    EXPECT_EQ(form->RadioGroup2->checkedId(), 3);
    EXPECT_TRUE(form->Panel2->isVisibleTo(form));
    Click(Radio(form->RadioGroup2, 0));
    EXPECT_EQ(form->RadioGroup2->checkedId(), 3);
  });
  EXPECT_EQ(reads, (std::vector<TRead>{{"FIRST.DAT", 1, 1, 3},
                                       {"FIRST.DAT", 2, 2, 2},
                                       {"SECOND.DAT", 2, 1, 0},
                                       {"SECOND.DAT", 2, 2, 2}}));
  EXPECT_TRUE(Volume3DState.OverlayLoadActive);
  EXPECT_FALSE(Volume3DState.Second3DFile);

  // Overlay without envelope slices: the overlaid file gets the primary's
  // processing (envelope here).
  Volume3DState.SlicesFromWorkVolume = false;
  Volume3DState.OverlayLoadActive = false;
  Volume3DState.Volume3DProcessingMode = {0, 0, 0};
  Volume3DState.Second3DFile = true;
  Process([this] {
    Click(Radio(form->RadioGroup1, 2));
    Click(Radio(form->RadioGroup2, 3));
  });
  EXPECT_EQ(reads, (std::vector<TRead>{{"FIRST.DAT", 1, 1, 2}, {"SECOND.DAT", 2, 1, 2}}));
  EXPECT_EQ(Volume3DState.Volume3DProcessingMode[2], 3);
}

TEST_F(Kor3DProcessingTest, ReconstructionDefaultsAndSpinButtons) {
  Open(Write("FIRST.DAT", 3, 4, 6));
  Header.NominalFrequency = 250;
  Settings.PlotVelocity = 0.12f;
  auto& values = Kor3DProcessingOptions.Volume3DProcessingValues;
  values[6] = 10, values[7] = 10, values[8] = 0;
  Process([&, this] {
    Click(Radio(form->RadioGroup1, 4));
    EXPECT_TRUE(form->GroupBox3->isVisibleTo(form));
    EXPECT_EQ(form->FilterEdits[1]->text(), "250");
    EXPECT_EQ(form->FilterEdits[2]->text(), "0.12");
    EXPECT_EQ(form->FilterEdits[3]->text(), "1.5");
    EXPECT_EQ(form->FilterEdits[4]->text(), "2");
    EXPECT_EQ(form->SpinEdit1->value(), 4);
    EXPECT_EQ(form->FilterLabels[3]->text(), "threshold fac.1");
    EXPECT_EQ(form->Spin1Label->text(), "cell size");
    // Spin buttons of the secondary's values: × 1.2 up, × 0.8 down, 0 stays.
    Click(form->SpinUp[6]);
    EXPECT_EQ(form->FilterEdits[6]->text(), "12");
    Click(form->SpinDown[7]);
    EXPECT_EQ(form->FilterEdits[7]->text(), "8");
    Click(form->SpinUp[8]);
    EXPECT_EQ(form->FilterEdits[8]->text(), "0");
    EXPECT_EQ(form->RadioGroup1->checkedId(), 4);
  });
  EXPECT_EQ(Kor3DProcessingOptions.Volume3DCellParams[1][0], 4);
  EXPECT_FLOAT_EQ(values[1], 250);
  EXPECT_EQ(reads, (std::vector<TRead>{{"FIRST.DAT", 1, 1, 4}}));

  // A text that is no number keeps the dialog open with the message.
  Dialogs::QueueModal("Kor3DProcessingForm", [this] {
    Type(form->FilterEdits[1], "12x");
    Click(form->CloseButton);
    EXPECT_FALSE(Dialogs::Shown().empty());
    Type(form->FilterEdits[1], "300");
    Click(form->CloseButton);
    return int(platform::mrOk);
  });
  Click(w->Apply3DProcessing);
  EXPECT_FLOAT_EQ(values[1], 300);
}

TEST_F(Kor3DProcessingTest, AFailedReadStopsTheRun) {
  Open(Write("FIRST.DAT", 3, 4, 6));
  // The envelope copy fails: no slices from a half-read copy.
  failAt = 2;
  const int replots = w->ReplotCount;
  Process([this] { Click(Radio(form->RadioGroup1, 3)); });
  EXPECT_EQ(reads.size(), 2u);
  EXPECT_TRUE(Volume3DState.Volume3DLoadError);
  EXPECT_FALSE(Volume3DState.SlicesFromWorkVolume);
  EXPECT_GT(w->ReplotCount, replots);
  // The primary fails: nothing after it is read.
  failAt = 1;
  Volume3DState.Volume3DFileName[2] = Volume3DState.Volume3DFileName[1];
  Volume3DState.Second3DFile = true;
  Process([this] { Click(Radio(form->RadioGroup1, 1)); });
  EXPECT_EQ(reads.size(), 1u);
}

TEST_F(Kor3DProcessingTest, ShiftEditorMovesTheLinesOnScreen) {
  Open(Write("FIRST.DAT", 10, 6, 4));
  Click(w->SpeedButton2); // y-cuts: the X lines themselves
  Click(w->Shift3DCutActive);
  ASSERT_TRUE(w->Shift3DCutBox1->isVisibleTo(w) && w->ScrollProcessingBox->isVisibleTo(w));
  EXPECT_EQ(w->Shift3DCutStartLabel->text(), "start y-cut");
  w->Shift3DCutStartCut->setValue(5);
  w->Shift3DCutEndCut->setValue(9);
  Type(w->Shift3DCutShiftRange, "1");
  const auto shifted = [this] {
    std::vector<int> cuts;
    for (int k = 1; k <= 10; ++k)
      if (CutShifted(k)) cuts.push_back(k);
    return cuts;
  };
  EXPECT_EQ(shifted(), (std::vector<int>{5, 7, 9}));
  Click(Radio(w->Shift3DCutShiftMode, 1));
  EXPECT_EQ(shifted(), (std::vector<int>{5, 6, 7, 8, 9}));
  // The lower entry wins: entry 2 over 1..10 with no shift.
  w->Shift3DCutNumber->setValue(2);
  EXPECT_EQ(w->Shift3DCutShiftRange->text(), "0");
  w->Shift3DCutStartCut->setValue(1);
  w->Shift3DCutEndCut->setValue(10);
  Click(Radio(w->Shift3DCutShiftMode, 1));
  Type(w->Shift3DCutShiftRange, "2");
  EXPECT_EQ(shifted(), (std::vector<int>{5, 6, 7, 8, 9}));
  // Below half an increment: no point.
  w->Shift3DCutNumber->setValue(1);
  EXPECT_EQ(w->Shift3DCutStartCut->value(), 5);
  Type(w->Shift3DCutShiftRange, "0.4");
  w->Shift3DCutNumber->setValue(2);
  Type(w->Shift3DCutShiftRange, "0");
  EXPECT_TRUE(shifted().empty());
  // The spin button: × 1.1, and 0 stays 0.
  Click(w->SpinButton1Up);
  EXPECT_EQ(w->Shift3DCutShiftRange->text(), "0");
  w->Shift3DCutNumber->setValue(1);
  Click(w->SpinButton1Up);
  EXPECT_EQ(w->Shift3DCutShiftRange->text(), "0.44");

  // Saved, changed, loaded again; a missing file changes nothing and replots.
  Click(w->SaveShift3DCuts);
  EXPECT_EQ(std::filesystem::file_size(Shift3DCutFilePath()), 2000u);
  TraceResampling.Shift3DCutTable[0].First = 77;
  Click(w->LoadShift3DCuts);
  EXPECT_EQ(TraceResampling.Shift3DCutTable[0].First, 5);
  EXPECT_EQ(w->Shift3DCutStartCut->value(), 5);
  std::filesystem::remove(Shift3DCutFilePath());
  const int replots = w->ReplotCount;
  Click(w->LoadShift3DCuts);
  EXPECT_EQ(TraceResampling.Shift3DCutTable[0].First, 5);
  EXPECT_GT(w->ReplotCount, replots);
  // A file that cannot be written says so; the folder keeps what it had.
  std::filesystem::create_directory(Shift3DCutFilePath());
  Click(w->SaveShift3DCuts);
  EXPECT_TRUE(HasMessage("error during writing file " + Shift3DCutFilePath()));
  EXPECT_TRUE(std::filesystem::is_directory(Shift3DCutFilePath()));
}

TEST_F(Kor3DProcessingTest, NormalizeEditorScalesBoxesOfTheShownCut) {
  Open(Write("FIRST.DAT", 4, 5, 6));
  Click(w->Normalize3DCutActive);
  ASSERT_TRUE(w->Normalize3DCutBox1->isVisibleTo(w));
  ASSERT_TRUE(Normalize3DCurvesExist());
  EXPECT_EQ(w->Normalize3DXCutEndEdit->maximum(), Volume3DState.Volume3DAxisCountX);
  // "set to max" covers the area and keeps the z window; "generate" over it gives 1.
  w->Normalize3DZCutStartEdit->setValue(2);
  Click(w->Normalize3DSetMax);
  EXPECT_EQ(NormalizeTable.Regions[1].XTo, Volume3DState.Volume3DAxisCountX);
  EXPECT_EQ(NormalizeTable.Regions[1].YFrom, 1);
  EXPECT_EQ(NormalizeTable.Regions[1].ZFrom, 2);
  Type(w->Normalize3DCutNormalizeFactorEdit, "3");
  Click(w->Normalize3DCutGenerate);
  EXPECT_EQ(w->Normalize3DCutNormalizeFactorEdit->text(), "1");
  // Box 1 only over trace 2: the shown x-cut 2 is doubled, x-cut 3 stays.
  w->Normalize3DXCutStartEdit->setValue(2);
  w->Normalize3DXCutEndEdit->setValue(2);
  Type(w->Normalize3DCutNormalizeFactorEdit, "2");
  Click(w->SpeedButton1);
  w->TrackBar2->setValue(2);
  Click(w->PlotButton);
  EXPECT_EQ(CutBuffer.At(1, 1), 2 * (100 + 20 + 1));
  w->TrackBar2->setValue(3);
  EXPECT_EQ(CutBuffer.At(1, 1), 100 + 30 + 1);
  // The time-dependent mode switches the edits.
  Click(Radio(w->Normalize3DCutNormalizeMode, 1));
  EXPECT_TRUE(w->Normalize3DCutSmoothRangeEdit->isEnabled());
  EXPECT_FALSE(w->Normalize3DCutNormalizeFactorEdit->isEnabled());
  // Saved with all curves, loaded again.
  Click(w->SaveNormalize3DCuts);
  EXPECT_EQ(std::filesystem::file_size(Normalize3DCutFilePath()), 2884028u);
  NormalizeTable.Regions[1].XFrom = 9;
  Click(w->LoadNormalize3DCuts);
  EXPECT_EQ(w->Normalize3DXCutStartEdit->value(), 2);
  EXPECT_EQ(NormalizeTable.NormalizeMode, 1);
}

TEST_F(Kor3DProcessingTest, MenuCommandsWriteTheCorrectedFile) {
  const std::string first = Write("FIRST.DAT", 3, 4, 6);
  Open(first);
  Click(w->Shift3DCutActive);
  // Cancel ends the command: nothing read, the box stays ticked.
  Dialogs::QueueModal("Use3DInterpolationForm", [this] {
    auto* d = w->findChild<TUse3DInterpolationForm*>();
    EXPECT_TRUE(d && d->windowTitle() == kShiftCutsCaption);
    if (d) Click(d->CancelButton);
    return int(platform::mrCancel);
  });
  reads.clear();
  w->Shift3Dcuts1->trigger();
  EXPECT_TRUE(reads.empty());
  EXPECT_TRUE(w->Shift3DCutActive->isChecked());
  // "start": the corrected file is read again and the box unticked.
  TraceResampling.Shift3DCutTable[0] = {2, 2, 1.0f, 0, 1};
  Dialogs::QueueModal("Use3DInterpolationForm", [this] {
    auto* d = w->findChild<TUse3DInterpolationForm*>();
    if (d) Click(d->CloseButton);
    return int(platform::mrOk);
  });
  w->Shift3Dcuts1->trigger();
  ASSERT_EQ(reads.size(), 1u) << Dialogs::LastText();
  EXPECT_NE(reads[0].File, "FIRST.DAT");
  EXPECT_FALSE(w->Shift3DCutActive->isChecked());
  EXPECT_FALSE(w->ScrollProcessingBox->isVisibleTo(w));

  Click(w->Normalize3DCutActive);
  Dialogs::QueueModal("Use3DInterpolationForm", [this] {
    auto* d = w->findChild<TUse3DInterpolationForm*>();
    EXPECT_TRUE(d && d->windowTitle() == kNormalizeCaption);
    if (d) Click(d->CloseButton);
    return int(platform::mrOk);
  });
  reads.clear();
  w->Normalize3Dcuts1->trigger();
  EXPECT_EQ(reads.size(), 1u) << Dialogs::LastText();
  EXPECT_FALSE(w->Normalize3DCutActive->isChecked());
}

TEST_F(Kor3DProcessingTest, IndividualCutPanel) {
  Open(Write("FIRST.DAT", 5, 6, 8));
  Click(w->SpeedButton1);
  Click(w->SpeedButton24);
  EXPECT_TRUE(w->SpeedButton24->isChecked());
  EXPECT_TRUE(w->IndCutGroupBox->isVisibleTo(w));
  EXPECT_TRUE(w->SpeedButton19->isChecked()); // into the cube mode
  EXPECT_TRUE(w->Cube3DFullPlanes->isChecked());
  // "set to max" cuts the cube at its whole range, "set to 0" not at all.
  Click(w->Cube3DCutSetToMax);
  EXPECT_EQ(w->CubeCutSizeX->value(), w->Cube3DXmax->value());
  EXPECT_EQ(w->CubeCutSizeY->value(), w->Cube3DYmax->value());
  EXPECT_EQ(w->CubeCutSizeZ->value(), w->Cube3DZmax->value());
  EXPECT_GT(w->CubeCutSizeZ->value(), 1);
  Click(w->Cube3DCutSetToZero);
  for (QSpinBox* size : {w->CubeCutSizeX, w->CubeCutSizeY, w->CubeCutSizeZ}) EXPECT_EQ(size->value(), 0);
  EXPECT_FALSE(View3D.ThreeDXCutsMode);
  EXPECT_EQ(w->IndCutPoints[2]->maximum(), Volume3DState.CubeSampleMaxZ);
  const auto set = [this](std::array<int, 9> p) {
    for (std::size_t i = 0; i < 9; ++i) w->IndCutPoints[i]->setValue(p[i]);
  };
  Header.TimeAxisIsTime = false;
  // The plane x = 1 (B = 0) and three points at one z.
  set({1, 1, 2, 1, 5, 2, 1, 3, 6});
  EXPECT_EQ(w->IndCutAzimuth->text(), "azimuth: 90.000 °");
  set({1, 1, 3, 4, 2, 3, 2, 5, 3});
  EXPECT_EQ(w->IndCutDip->text(), "dip: 0.000 °");
  // Points 1 and 2 at one position: rising z 90°, falling 270°.
  set({2, 2, 1, 2, 2, 6, 4, 1, 1});
  EXPECT_EQ(w->IndCutDip->text(), "dip: 90.000 °");
  set({2, 2, 6, 2, 2, 1, 4, 1, 1});
  EXPECT_EQ(w->IndCutDip->text(), "dip: 270.000 °");
  // A time axis is made depth with half the plot velocity first:
  // points 1 and 2 one sample apart in x and in z.
  Header.TimeAxisIsTime = true;
  Settings.PlotVelocity = 0.1f;
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  const double k = 0.1f * 0.5 * factor;
  set({1, 1, 1, 2, 1, 2, 1, 3, 1});
  const double dz = Volume3DState.Volume3DAxisIncrementZ * k, dx = Volume3DState.Volume3DAxisIncrementX;
  EXPECT_EQ(w->IndCutDip->text().toStdString(),
            "dip: " + platform::FormatFixed(std::atan2(dz, dx) * 180 / std::numbers::pi, 15, 3) + " °");
  EXPECT_NE(k, 1.0);
  EXPECT_DOUBLE_EQ(IndividualCutPlane.Tolerance, 0.5);
  w->IndCutTolerance->setValue(1);
  EXPECT_DOUBLE_EQ(IndividualCutPlane.Tolerance, 0.005);
  EXPECT_TRUE(w->IndCutPointTexts[0]->text().contains("\\"));

  // "close" keeps the points in PARM.TSL; the next entry reads them.
  Click(w->CloseIndCut);
  EXPECT_FALSE(w->IndCutGroupBox->isVisibleTo(w));
  EXPECT_TRUE(w->SpeedButton24->isChecked());
  set({1, 1, 1, 1, 1, 1, 1, 1, 1});
  Click(w->SpeedButton24);
  EXPECT_EQ(w->IndCutPoints[3]->value(), 2);
  EXPECT_EQ(w->IndCutPoints[5]->value(), 2);
  EXPECT_EQ(w->IndCutPoints[7]->value(), 3);
  EXPECT_EQ(w->IndCutTolerance->value(), 1);
  // The time-slice parameter file carries the window's cut after its own
  // values, and reading it gives the edits back.
  ASSERT_TRUE(WriteTimeSliceParameterFile("", true));
  {
    // Lines 17..26: X1, X2, X3, Y1, Y2, Y3, Z1, Z2, Z3, the fill scale.
    const std::vector<std::string> lines = FileLines(ProjectTimeSliceParameterFile());
    ASSERT_EQ(lines.size(), 27u);
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t a = 0; a < 3; ++a)
        EXPECT_EQ(lines[16 + a * 3 + k], std::to_string(w->IndCutPoints[k * 3 + a]->value())) << k << a;
    EXPECT_EQ(lines[25], "1");
  }
  const std::vector<int> before = [&] {
    std::vector<int> v;
    for (QSpinBox* e : w->IndCutPoints) v.push_back(e->value());
    return v;
  }();
  set({1, 1, 1, 1, 1, 1, 1, 1, 1});
  w->IndCutTolerance->setValue(100);
  ReadTimeSliceParameterFile("", true);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(w->IndCutPoints[i]->value(), before[i]) << i;
  EXPECT_EQ(w->IndCutTolerance->value(), 1);
  // Another cut kind ends the mode.
  Click(w->SpeedButton3);
  EXPECT_FALSE(w->SpeedButton24->isChecked());
}

// A project without PARM.TSL: entering the panel changes nothing, and
// "close" writes the whole file from the parameter set and the edits, so that
// the next reading (here the time-slice values of the 3D generation) finds
// the set's own values instead of zeros.
TEST_F(Kor3DProcessingTest, IndividualCutPanelInAProjectWithoutParameterFile) {
  ResetTimeSliceParameters();
  ProjectNameInputs.OutputNameInput = "slices";
  Open(Write("FIRST.DAT", 5, 6, 8));
  const std::string file = ProjectTimeSliceParameterFile();
  std::filesystem::remove(file);
  const std::array<int, 9> points{1, 2, 3, 1, 2, 3, 2, 4, 6}; // X1 Y1 Z1 X2 Y2 Z2 X3 Y3 Z3
  for (std::size_t i = 0; i < 9; ++i) w->IndCutPoints[i]->setValue(points[i]);
  const std::vector<int> before = [&] {
    std::vector<int> v;
    for (QSpinBox* e : w->IndCutPoints) v.push_back(e->value());
    return v;
  }();
  Click(w->SpeedButton24);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(w->IndCutPoints[i]->value(), before[i]) << i;
  EXPECT_FALSE(std::filesystem::exists(file));
  Click(w->CloseIndCut);
  const std::vector<std::string> lines = FileLines(file);
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0], " 0.00000000000000E+0000");  // XStart
  EXPECT_EQ(lines[1], " 1.00000000000000E+0003");  // XEnd
  EXPECT_EQ(lines[4], " 2.00000000000000E+0000");  // XRaster
  EXPECT_EQ(lines[10], "2");                       // SliceCount
  EXPECT_EQ(lines[15], "slices");                  // the typed output name
  EXPECT_EQ(lines[16], std::to_string(before[0])); // X1
  EXPECT_EQ(lines[19], std::to_string(before[1])); // Y1
  EXPECT_EQ(lines[24], std::to_string(before[8])); // Z3
  EXPECT_EQ(lines[25], std::to_string(w->IndCutTolerance->value()));
  EXPECT_EQ(lines[26], " 1.00000000000000E+0000"); // InputScaling
  // Read back (as the generation panel and the time-slice dialog do), the
  // set keeps its values.
  TimeSliceParameters.XEnd = 5;
  TimeSliceParameters.XRaster = 7;
  TimeSliceParameters.SliceCount = 9;
  ProjectNameInputs.OutputNameInput = "";
  ReadTimeSliceParameterFile("", true);
  EXPECT_EQ(TimeSliceParameters.XEnd, 1000);
  EXPECT_EQ(TimeSliceParameters.XRaster, 2.0f);
  EXPECT_EQ(TimeSliceParameters.SliceCount, 2);
  EXPECT_EQ(ProjectNameInputs.OutputNameInput, "slices");
  // A failed write is said and keeps the earlier file.
  const std::string earlier = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  Click(w->SpeedButton24);
  w->IndCutTolerance->setValue(3);
  platform::faults::SetFaultHook(
      [](platform::faults::TFileOp op, const std::string&) { return op == platform::faults::TFileOp::Rename; });
  Click(w->CloseIndCut);
  platform::faults::SetFaultHook({});
  EXPECT_EQ(Dialogs::LastText(), "error during writing file " + file);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
}

// The 3D window closed by the program ("Exit", a close from elsewhere) while
// the processing dialog of a load runs modally: the window, and the dialog
// it holds, stay until the dialog's run has ended, and then the window goes.
TEST_F(Kor3DProcessingTest, TheWindowClosedUnderTheLoadsProcessingDialogWaitsForIt) {
  const std::string file = Write("FIRST.DAT", 3, 4, 6);
  const QPointer<TKor3DAnalysis> owner(w);
  const QPointer<TKor3DProcessingForm> dialog(form);
  bool shown = false, stayed = false;
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    owner->OpenDialogFiles = {file};
    return int(platform::mrOk);
  });
  Dialogs::QueueModal("Kor3DProcessingForm", [&] {
    QTimer::singleShot(20, [&] {
      shown = dialog && dialog->isVisible();
      if (owner) owner->close();
      stayed = owner && dialog && owner->isVisible() && dialog->isVisible();
      if (dialog) Click(dialog->CloseButton);
    });
    return dialog->exec();
  });
  w->rohdata1->trigger();
  windowtest::SettleEvents();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(owner);
  EXPECT_FALSE(dialog);
  EXPECT_FALSE(Windows.Kor3DAnalysis);
}

} // namespace
