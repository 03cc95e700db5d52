// The 3D scan tool through its widgets: opened from the main window, the
// settings file across a close and a show, the enabling rules, the panel
// order, the file name, a run, and an RD6 import that fills the counts.
#include "windows/fixedarray/Kor3DScanForm.h"

#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "exchange/PulseEkkoBytes.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "fixedarray/Scan3DMerge.h"
#include "fixedarray/Scan3DRun.h"
#include "fixedarray/Scan3DSettings.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/FloatText.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis2d/ListBoxForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

class Kor3DScanWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    Kor3DScanControls = TKor3DScanControls{};
    Scan3D = TScan3DGlobals{};
    ProcessingStatus = TProcessingStatusChannel{};
    DataImportControls = TDataImportControls{};
    ImportSettings = TImportSettings{};
    Volume3DState = TVolume3DGlobals{};
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    Settings.ProgramDataDirectory = env.Program();
    std::filesystem::create_directories(env.File("proj/ROHDATA"));
    Windows.KorvexWin->Scan3D1->trigger();
    form = Windows.Kor3DScanForm;
    ASSERT_NE(form, nullptr);
    p = Kor3DScanPanelOf(form);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(form->isVisible());
    QApplication::processEvents();
  }
  void TearDown() override {
    if (form) form->close();
  }
  // A check box or radio button answers a click on its indicator and
  // text, not on the rest of its width.
  static void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  // Clicks item text of a radio group.
  void ClickItem(TImportRadioGroup* group, const char* text) {
    for (QRadioButton* b : group->findChildren<QRadioButton*>())
      if (b->text() == text) return Press(b);
    ADD_FAILURE() << "no item " << text;
  }
  int LayoutIndex(QWidget* panel) { return p->ProcessingBox->layout()->indexOf(panel); }
  // 4 x-scans of 6 traces and 6 y-scans of 4 traces as two SEG-Y files
  // (segyio); false without the tools.
  bool WriteCrossingSurvey() {
    const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/fixedarray/scan3d_check.py";
    return std::system(("/usr/bin/python3 " + script + " crossing " + env.Program() + " 2>/dev/null").c_str()) == 0;
  }
  // The crossing survey set up in the tool and started; the scans carry
  // no trace distance, and the increment asked for is 1.
  void StartCrossingSurvey() {
    ImportSettings.SwapHeaderBytes = ImportSettings.SwapDataBytes = true;
    Header.DataFormatCode = 3;
    ClickItem(p->DataFormatRadioGroup, "segy (SGY, SEG)");
    ClickItem(p->DataAcquisitionType, "parallel x-and parallel y-scans");
    p->NumberXScanEdit->setValue(4);
    p->TracesXScanEdit->setValue(6);
    p->NumberYScanEdit->setValue(6);
    p->TracesYScanEdit->setValue(4);
    QTest::keyClicks(p->FileNameEdit, "cross");
    Dialogs::QueueModal("Kor3DScanOpenDialog", [this] {
      p->DialogFiles = {env.File("A_XSCANS.sgy"), env.File("B_YSCANS.sgy")};
      return static_cast<int>(platform::mrOk);
    });
    Dialogs::QueueInput("1");
    QTest::mouseClick(p->Start3DScan, Qt::LeftButton);
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TKor3DScanForm* form = nullptr;
  TKor3DScanPanel* p = nullptr;
};

TEST_F(Kor3DScanWindowTest, SettingsComeBackAtTheNextShow) {
  EXPECT_TRUE(p->WorkingDirectory->isVisible()) << "no settings file was read yet";
  EXPECT_EQ(HelpContextOf(form), 30110);
  EXPECT_FALSE(p->AboutButton->isVisible() || p->Load3DFile->isVisible());
  p->TracesXScanEdit->setValue(120);
  Press(p->Dewow);
  p->VelocityEdit->clear();
  QTest::keyClicks(p->VelocityEdit, "0.07");
  ClickItem(p->MigrationRadioGroup, "Kirchhoff");
  QTest::mouseClick(p->SpeedCorrectionDown, Qt::LeftButton);
  EXPECT_LT(LayoutIndex(p->DewowBox), LayoutIndex(p->StaticCorrectionBox));
  EXPECT_TRUE(p->SpeedCorrectionUp->isVisible() && !p->SpeedCorrectionDown->isVisible());
  QTest::mouseClick(p->SpeedPickDown, Qt::LeftButton);
  EXPECT_LT(LayoutIndex(p->GainBox), LayoutIndex(p->MigrationGroup));
  QTest::mouseClick(p->Exit3DScan, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  ASSERT_TRUE(std::filesystem::exists(ScanSettingsFileName()));

  Kor3DScanControls = TKor3DScanControls{};
  p->SyncControls();
  Windows.KorvexWin->Scan3D1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(p->TracesXScanEdit->value(), 120);
  EXPECT_TRUE(p->Dewow->isChecked());
  EXPECT_EQ(p->VelocityEdit->text(), "0.07");
  EXPECT_EQ(p->MigrationRadioGroup->ItemIndex(), 2);
  EXPECT_LT(LayoutIndex(p->DewowBox), LayoutIndex(p->StaticCorrectionBox));
  EXPECT_LT(LayoutIndex(p->GainBox), LayoutIndex(p->MigrationGroup));
  EXPECT_FALSE(p->WorkingDirectory->isVisible());
  QTest::mouseClick(p->SpeedCorrectionUp, Qt::LeftButton);
  QTest::mouseClick(p->SpeedPickUp, Qt::LeftButton);
  EXPECT_GT(LayoutIndex(p->DewowBox), LayoutIndex(p->StaticCorrectionBox));
  EXPECT_GT(LayoutIndex(p->GainBox), LayoutIndex(p->MigrationGroup));
}

TEST_F(Kor3DScanWindowTest, ControlsFollowTheRules) {
  ClickItem(p->DataAcquisitionType, "parallel x-scans with 2 diff. polarizations");
  ClickItem(p->DataFormatRadioGroup, "rd6 (Mala)");
  EXPECT_EQ(Dialogs::LastText(), "this acquisition type not allowed for Mala rd6 data");
  EXPECT_EQ(p->DataAcquisitionType->ItemIndex(), 2);
  EXPECT_TRUE(p->DifferentLineIncrement->isChecked());
  EXPECT_FALSE(p->DifferentLineIncrement->isEnabled());
  EXPECT_FALSE(p->NumberXScanEdit->isEnabled());
  ClickItem(p->DataFormatRadioGroup, "dt (IDS fixed array)");
  EXPECT_EQ(Dialogs::LastText(), "this acquisition type not allowed for IDS fixed array data");
  EXPECT_EQ(p->DataAcquisitionType->ItemIndex(), 0);
  ClickItem(p->DataFormatRadioGroup, "rd3 (Mala)");
  EXPECT_TRUE(p->MalaReadBaseline->isEnabled());
  ClickItem(p->DataAcquisitionType, "parallel x-and parallel y-scans");
  EXPECT_TRUE(p->AddXYScansByXOR->isEnabled());
  Press(p->MalaReadBaseline);
  EXPECT_FALSE(p->MalaReadBaseline->isChecked());
  EXPECT_EQ(Dialogs::LastText(), "baseline correction not allowed for parallel x and y-scans");
  Press(p->ProcessXYScansIndependently);
  EXPECT_FALSE(p->AddXYScansByEnvelope->isEnabled());
  Press(p->FlipEverySecondScan);
  EXPECT_TRUE(p->ProcessXYScansIndependently->isChecked());
  ClickItem(p->DistanceDimensionGroupBox, "FOOT");
  EXPECT_EQ(p->VelocityLabel->text(), "velocity [ft/ns]:");
  // The name as typed, blanks dropped, with the warning for an existing file.
  testsupport::WriteText(env.File("proj/ROHDATA/old.dat"), "x");
  QTest::keyClicks(p->FileNameEdit, "o ld");
  EXPECT_EQ(p->FileNameEdit->text(), "old");
  EXPECT_EQ(p->FileNameExistLabel->text(), "file already exists");
  // An edit that is no number ends the start with the conversion error.
  Dialogs::Reset();
  p->FrequencyEdit->clear();
  QTest::keyClicks(p->FrequencyEdit, "4x");
  QTest::mouseClick(p->Start3DScan, Qt::LeftButton);
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(Kor3DScanWindowTest, StartAssemblesACrossingSurveyAndCloses) {
  if (!WriteCrossingSurvey()) GTEST_SKIP() << "/usr/bin/python3 with numpy, scipy and segyio needed";
  StartCrossingSurvey();
  EXPECT_FALSE(form->isVisible()) << Dialogs::LastText();
  EXPECT_FALSE(Volume3DState.Volume3DInRam[0]);
  ASSERT_FALSE(Header.DataFileNames[1].empty());
  EXPECT_EQ(testsupport::ReadSyntheticProfile(Header.DataFileNames[1], true).size(), 24u);
  EXPECT_EQ(testsupport::ReadSyntheticProfile(Header.DataFileNames[2], true).size(), 24u);
  ASSERT_NE(p->ImportReport, nullptr) << "the import report is shown";
  EXPECT_GT(p->ImportReport->ListBox1->count(), 0);
}

// The fixed-array viewer leaves the header of the slice it shows in the
// header globals (constant direction "Z", start and end at the slice's
// time, here -5, the line it showed at 1.75). A run started after it
// reports the coordinates of the file it converted, the raw survey file of
// 4 x 6 + 6 x 4 traces at the increment of 1 taken for scans without
// distances (0 to 47 along the scans, nothing across), in every block;
// and the viewer gets its header back.
TEST_F(Kor3DScanWindowTest, ReportGivesTheConvertedFilesCoordinatesAfterAShownSlice) {
  if (!WriteCrossingSurvey()) GTEST_SKIP() << "/usr/bin/python3 with numpy, scipy and segyio needed";
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Z";
  Header.XStart = 0;
  Header.XEnd = 12;
  Header.YStart = Header.YEnd = 1.75;
  Header.ZStart = Header.ZEnd = -5;
  StartCrossingSurvey();
  ASSERT_FALSE(form->isVisible()) << Dialogs::LastText();
  ASSERT_NE(p->ImportReport, nullptr);
  std::vector<std::string> coordinates;
  int blocks = 0;
  for (int i = 0; i < p->ImportReport->ListBox1->count(); ++i) {
    const std::string line = p->ImportReport->ListBox1->item(i)->text().toStdString();
    if (line.find("coordBegin:") != std::string::npos) coordinates.push_back(line);
    if (line.find(".conversion:") != std::string::npos) ++blocks;
  }
  ASSERT_EQ(blocks, 2);
  const std::vector<std::string> block{"  XcoordBegin:      0.000 / XCoordEnd:     47.000",
                                       "  YcoordBegin:      0.000 / YCoordEnd:      0.000",
                                       "  ZcoordBegin:      0.000 / ZCoordEnd:      0.000"};
  std::vector<std::string> expected = block;
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(coordinates, expected);
  EXPECT_EQ(Header.ProfileConstantDirection, "Z");
  EXPECT_DOUBLE_EQ(Header.ZStart, -5);
  EXPECT_DOUBLE_EQ(Header.YEnd, 1.75);
  EXPECT_DOUBLE_EQ(Header.XEnd, 12);
  EXPECT_FALSE(Header.DataFileNames[1].empty()) << "the result stays named for the 3D window";
}

// Radar lines whose header gives no step size but whose traces carry their
// positions, 0.05 apart: the import finds no increment, and the question
// offers the spacing of the traces along a scan, not the one the
// conversion spread over the survey (1 here, the survey's extent over all
// its traces where the lines carry coordinates).
TEST_F(Kor3DScanWindowTest, MissingIncrementIsOfferedAsTheSpacingAlongTheScans) {
  std::string hd = importtest::ClassicHd("8", "0.0000");
  hd.replace(hd.find(" 11.9000"), 8, " 5.9500");
  std::vector<std::string> files;
  for (const char* name : {"LINE1", "LINE2", "LINE3"}) {
    testsupport::WriteText(env.File(std::string(name) + ".HD"), hd);
    importtest::Bytes b;
    for (int t = 0; t < 120; ++t) {
      importtest::Dt1Trace trace;
      trace.number = static_cast<float>(t + 1);
      trace.position = 0.05f * static_cast<float>(t);
      trace.points = 8;
      trace.samples = std::vector<float>(8, static_cast<float>(t % 7));
      const importtest::Bytes record = trace.Build();
      b.insert(b.end(), record.begin(), record.end());
    }
    testsupport::WriteAllBytes(env.File(std::string(name) + ".DT1"), b);
    files.push_back(env.File(std::string(name) + ".DT1"));
  }
  ClickItem(p->DataFormatRadioGroup, "dt1 (PulseEkko)");
  ClickItem(p->DataAcquisitionType, "only parallel x-scans");
  p->NumberXScanEdit->setValue(3);
  p->TracesXScanEdit->setValue(120);
  QTest::keyClicks(p->FileNameEdit, "lines");
  Dialogs::QueueModal("Kor3DScanOpenDialog", [this, files] {
    p->DialogFiles = files;
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueInputOk();
  QTest::mouseClick(p->Start3DScan, Qt::LeftButton);
  ASSERT_FALSE(form->isVisible()) << Dialogs::LastText();
  const std::vector<std::string>& modals = Dialogs::ModalsRun();
  EXPECT_NE(std::find(modals.begin(), modals.end(), "InputQuery:traceincrement not given"), modals.end());
  ASSERT_TRUE(ReadParameterFileOf(env.File("proj/Scan3DFileX.dat")));
  EXPECT_EQ(platform::FormatGeneral(Header.TraceIncrement, 7), "0.05");
}

TEST_F(Kor3DScanWindowTest, Rd6ImportFillsTheCountsOfTheOpenTool) {
  const std::string folder = env.File("proj");
  std::string rad;
  for (int n = 1; n <= 26; ++n)
    rad += (n == 1 ? std::string("SAMPLES:2") : n == 2 ? "FREQUENCY:1000" : "KEY" + std::to_string(n) + ":0") + "\r\n";
  testsupport::WriteText(folder + "/GRID.RAD", rad);
  testsupport::WriteText(folder + "/GRID.RHD", "A:0\r\nB:1\r\nC:0\r\nD:0\r\nE:0.05\r\nF:0.5\r\nG:7\r\nH:3\r\n");
  std::vector<unsigned char> b(4, 0);
  for (int t = 0; t < 6; ++t) {
    std::vector<unsigned char> trace(8, 0);
    trace[4] = static_cast<unsigned char>(t + 1);
    b.insert(b.end(), trace.begin(), trace.end());
  }
  testsupport::WriteAllBytes(folder + "/GRID_1.RD6", b);
  ClickItem(p->DataFormatRadioGroup, "rd6 (Mala)");
  Dialogs::QueueModal("Kor3DScanOpenDialog", [this, folder] {
    p->DialogFiles = {folder + "/GRID_1.RD6"};
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueAnswer(platform::mrNo);
  // A slice the fixed-array viewer shows leaves its header; the analysis
  // imports under a loan of it and gives it back.
  Header.ProfileConstantDirection = "Z";
  Header.ZStart = Header.ZEnd = -5;
  QTest::mouseClick(p->AnalyseYScans, Qt::LeftButton);
  EXPECT_EQ(Header.ProfileConstantDirection, "Z");
  EXPECT_DOUBLE_EQ(Header.ZStart, -5);
  EXPECT_EQ(p->TracesYScanEdit->value(), 3);
  EXPECT_EQ(p->NumberYScanEdit->value(), 2);
  EXPECT_EQ(p->LineIncrementEdit->text(), "0.5");
  bool asked = false;
  for (const auto& m : Dialogs::Shown())
    asked = asked || m.Text.rfind("nr.of 2D-files: 1- average nr.of traces per file: 6", 0) == 0;
  EXPECT_TRUE(asked);
  // "original 3D": the scans are counted in the continuous file, shown in
  // the image window with the found starts marked.
  Press(p->AnalyseXCuts3DFile);
  Dialogs::QueueModal("Kor3DScanOpenDialog", [this, folder] {
    p->DialogFiles = {folder + "/GRID_1.RD6"};
    return static_cast<int>(platform::mrOk);
  });
  std::string caption;
  Dialogs::QueueModal("ShowImageForm", [&caption] {
    caption = Windows.ShowImageForm->windowTitle().toStdString();
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(p->AnalyseXScans, Qt::LeftButton);
  EXPECT_EQ(caption, "3D-datafile");
}

// Every box and edit of the processing box, set through its widget, gives
// its step in the flow of a part, with the values typed into the edits.
TEST_F(Kor3DScanWindowTest, ProcessingBoxesGiveTheirStepsWithTheTypedValues) {
  const auto type = [](QLineEdit* e, const char* text) {
    e->clear();
    QTest::keyClicks(e, text);
  };
  for (QCheckBox* box : {p->CompressInTimeDirection, p->CompressInScanDirection, p->SubtractDCShift,
                         p->StaticCorrection, p->Dewow, p->FlipEverySecondScan, p->TimeCut, p->BackgroundRemoval,
                         p->Bandpassbutterworth, p->SubAverage, p->Migration, p->Gain}) {
    ASSERT_FALSE(box->isChecked()) << box->objectName().toStdString();
    Press(box);
    EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
  }
  ClickItem(p->StaticCorrectionGroup, "automatic");
  ClickItem(p->BackgroundGroup, "scanparts");
  ClickItem(p->MigrationRadioGroup, "Kirchhoff");
  type(p->CompressInTimeDirectionEdit, "3");
  type(p->CompressInScanDirectionEdit, "2");
  type(p->FlipEverySecondScanEdit, "2");
  type(p->TimeCutEdit, "40");
  type(p->BandpassbutterworthEdit1, "100");
  type(p->BandpassbutterworthEdit2, "800");
  type(p->SubAverageEdit1, "7");
  type(p->GainFunctionEdit1, "5");
  type(p->GainFunctionEdit2, "0.5");
  type(p->GainDampingEdit, "2");
  type(p->GainFunctionEdit4, "900");
  type(p->FrequencyEdit, "500");
  type(p->VelocityEdit, "0.08");
  // The close reads the edits into their globals before it writes them.
  QTest::mouseClick(p->Exit3DScan, Qt::LeftButton);
  ASSERT_FALSE(form->isVisible());

  Header.SamplesPerTrace = 101;
  Header.TimeIncrement = 0.5f;
  Header.StartTime = 1;
  Header.TraceCount = 20;
  Header.TraceIncrement = 0.1f;
  ProfileRange.ProfileStart = 3;
  // Scan increment = the compressed trace increment: no expansion.
  const TScanFlowContext part{1, 1, 0, 0.2, 0.1, {5, 20, 5, 20}};
  double te = 0;
  TScanCounts counts = part.Start;
  const std::vector<TInnerFlowStep> steps = BuildScanPartFlow(part, te, counts);
  std::vector<std::string> names;
  for (const TInnerFlowStep& s : steps)
    names.push_back(s.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"compress", "compress 3D-file", "subtract-DC-shift", "correct max. phase",
                                             "move starttime", "subtract-mean(dewow)", "XFlip-3DFile", "time cut",
                                             "background removal", "bandpassfrequency", "subtracting average",
                                             "Kirchhoff migration", "gain function"}));
  ASSERT_EQ(steps.size(), 13u);
  EXPECT_FLOAT_EQ(steps[0].FilterValues[1], 3);
  EXPECT_FLOAT_EQ(steps[1].FilterValues[0], 2);
  EXPECT_DOUBLE_EQ(te, 0.2);
  EXPECT_EQ(steps[3].Options[2], 2) << "use mean is on by default";
  EXPECT_FLOAT_EQ(steps[3].FilterValues[1], 1.5f * 500);
  EXPECT_FLOAT_EQ(steps[5].FilterValues[0], 1500.0f / 500);
  EXPECT_FLOAT_EQ(steps[6].FilterValues[0], 2);
  EXPECT_FLOAT_EQ(steps[7].FilterValues[0], 40);
  EXPECT_EQ(steps[8].Options[0], 1) << "scanparts";
  EXPECT_FLOAT_EQ(steps[8].FilterValues[1], 1 + 100 * 0.5f);
  EXPECT_FLOAT_EQ(steps[8].FilterValues[3], 3 + 19 * 0.1f);
  EXPECT_FLOAT_EQ(steps[9].FilterValues[1], 100);
  EXPECT_FLOAT_EQ(steps[9].FilterValues[2], 800);
  EXPECT_FLOAT_EQ(steps[10].FilterValues[0], 7);
  EXPECT_FLOAT_EQ(steps[11].FilterValues[0], 40);
  EXPECT_FLOAT_EQ(steps[11].FilterValues[1], 0.08f);
  EXPECT_EQ(steps[12].FilterValues, (std::array<float, 4>{5, 0.5f, 2, 900}));
}

// The survey boxes that the later stages read, and the working-directory
// group while no settings file was read.
TEST_F(Kor3DScanWindowTest, SurveyBoxesAndTheWorkingDirectoryGroupAct) {
  // No settings file was read at this show: the group is offered.
  ASSERT_TRUE(p->WorkingDirectory->isVisible());
  ClickItem(p->WorkingDirectory, "program directory");
  EXPECT_EQ(Settings.ProjectDirectory, Settings.ProgramDataDirectory);
  const std::string program = Settings.ProgramDataDirectory;
  EXPECT_EQ(p->WorkingDirectory->title().toStdString(),
            program.size() < 36 ? "working directory:" + program : program);
  const std::string chosen = env.File("chosen");
  std::filesystem::create_directories(chosen);
  Dialogs::QueueModal("Projectdirectory", [chosen] {
    Settings.ProjectDirectory = chosen;
    return static_cast<int>(platform::mrOk);
  });
  ClickItem(p->WorkingDirectory, "manual directory");
  EXPECT_EQ(Settings.ProjectDirectory, chosen);
  EXPECT_EQ(p->WorkingDirectory->title().toStdString(), chosen.size() < 36 ? "working directory:" + chosen : chosen);

  TKor3DScanControls& c = Kor3DScanControls;
  ClickItem(p->DataAcquisitionType, "parallel x-and parallel y-scans");
  for (const auto& [box, model] : std::vector<std::pair<QCheckBox*, TImportControl*>>{
           {p->Do3DTraceInterpolation, &c.Do3DTraceInterpolation},
           {p->IDSOldFormat, &c.IDSOldFormat},
           {p->AnalyseXCuts3DFile, &c.AnalyseXCuts3DFile},
           {p->AnalyseYCuts3DFile, &c.AnalyseYCuts3DFile},
           {p->AddXYScansByXOR, &c.AddXYScansByXOR},
           {p->StaticCorrectionUseMean, &c.StaticCorrectionUseMean}}) {
    const bool before = model->Checked;
    Press(box);
    EXPECT_NE(model->Checked, before) << box->objectName().toStdString();
  }
  // Flip sorting is offered only where no count fields are (rd6, IDS fixed
  // array), and for the IDS fixed array not while scans are interpolated to
  // the trace increment (which rd6 left checked).
  EXPECT_FALSE(p->FlipSortingXScans->isEnabled());
  ClickItem(p->DataAcquisitionType, "only parallel x-scans");
  ClickItem(p->DataFormatRadioGroup, "rd6 (Mala)");
  ASSERT_TRUE(p->FlipSortingXScans->isEnabled() && p->FlipSortingYScans->isEnabled());
  Press(p->FlipSortingXScans);
  Press(p->FlipSortingYScans);
  EXPECT_TRUE(c.FlipSortingXScans.Checked && c.FlipSortingYScans.Checked);
  ClickItem(p->DataFormatRadioGroup, "dt (IDS fixed array)");
  EXPECT_FALSE(p->FlipSortingXScans->isEnabled() || p->FlipSortingYScans->isEnabled());
  ClickItem(p->DataFormatRadioGroup, "rd3 (Mala)");
  p->MalaReadBaselineValue->clear();
  QTest::keyClicks(p->MalaReadBaselineValue, "0.5");
  EXPECT_EQ(c.MalaReadBaselineValue.Text, "0.5");
  p->InputScalingEdit->clear();
  QTest::keyClicks(p->InputScalingEdit, "2.5");
  p->LineIncrementEdit->clear();
  QTest::keyClicks(p->LineIncrementEdit, "0.25");
  QTest::mouseClick(p->Exit3DScan, Qt::LeftButton);
  EXPECT_FLOAT_EQ(Header.InputScaling, 2.5f);
  EXPECT_FLOAT_EQ(Header.LineIncrement, 0.25f);
}

} // namespace
