// The 3D scan tool through its widgets: opened from the main window, the
// settings file across a close and a show, the enabling rules, the panel
// order, the file name, a run, and an RD6 import that fills the counts.
#include "windows/fixedarray/Kor3DScanForm.h"

#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "fixedarray/Scan3DMerge.h"
#include "fixedarray/Scan3DSettings.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "volume3d/Volume3DState.h"
#include "windows/analysis2d/ListBoxForm.h"
#include "windows/shell/HelpContext.h"
#include "windows/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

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
    ASSERT_TRUE(form->isVisible());
    QApplication::processEvents();
  }
  void TearDown() override {
    if (form) form->close();
  }
  // Clicks item text of a radio group.
  void ClickItem(TImportRadioGroup* group, const char* text) {
    for (QRadioButton* b : group->findChildren<QRadioButton*>())
      if (b->text() == text) return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << "no item " << text;
  }
  int LayoutIndex(QWidget* panel) { return form->ProcessingBox->layout()->indexOf(panel); }

  testsupport::ShellEnvironment env{"Korvexw"};
  TKor3DScanForm* form = nullptr;
};

TEST_F(Kor3DScanWindowTest, SettingsComeBackAtTheNextShow) {
  EXPECT_TRUE(form->WorkingDirectory->isVisible()) << "no settings file was read yet";
  EXPECT_EQ(HelpContextOf(form), 30110);
  EXPECT_FALSE(form->AboutButton->isVisible() || form->Load3DFile->isVisible());
  form->TracesXScanEdit->setValue(120);
  QTest::mouseClick(form->Dewow, Qt::LeftButton);
  form->VelocityEdit->clear();
  QTest::keyClicks(form->VelocityEdit, "0.07");
  ClickItem(form->MigrationRadioGroup, "Kirchhoff");
  QTest::mouseClick(form->SpeedCorrectionDown, Qt::LeftButton);
  EXPECT_LT(LayoutIndex(form->DewowBox), LayoutIndex(form->StaticCorrectionBox));
  EXPECT_TRUE(form->SpeedCorrectionUp->isVisible() && !form->SpeedCorrectionDown->isVisible());
  QTest::mouseClick(form->SpeedPickDown, Qt::LeftButton);
  EXPECT_LT(LayoutIndex(form->GainBox), LayoutIndex(form->MigrationGroup));
  QTest::mouseClick(form->Exit3DScan, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  ASSERT_TRUE(std::filesystem::exists(ScanSettingsFileName()));

  Kor3DScanControls = TKor3DScanControls{};
  form->SyncControls();
  Windows.KorvexWin->Scan3D1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(form->TracesXScanEdit->value(), 120);
  EXPECT_TRUE(form->Dewow->isChecked());
  EXPECT_EQ(form->VelocityEdit->text(), "0.07");
  EXPECT_EQ(form->MigrationRadioGroup->ItemIndex(), 2);
  EXPECT_LT(LayoutIndex(form->DewowBox), LayoutIndex(form->StaticCorrectionBox));
  EXPECT_LT(LayoutIndex(form->GainBox), LayoutIndex(form->MigrationGroup));
  EXPECT_FALSE(form->WorkingDirectory->isVisible());
  QTest::mouseClick(form->SpeedCorrectionUp, Qt::LeftButton);
  QTest::mouseClick(form->SpeedPickUp, Qt::LeftButton);
  EXPECT_GT(LayoutIndex(form->DewowBox), LayoutIndex(form->StaticCorrectionBox));
  EXPECT_GT(LayoutIndex(form->GainBox), LayoutIndex(form->MigrationGroup));
}

TEST_F(Kor3DScanWindowTest, ControlsFollowTheRules) {
  ClickItem(form->DataAcquisitionType, "parallel x-scans with 2 diff. polarizations");
  ClickItem(form->DataFormatRadioGroup, "rd6 (Mala)");
  EXPECT_EQ(Dialogs::LastText(), "this acquisition type not allowed for Mala rd6 data");
  EXPECT_EQ(form->DataAcquisitionType->ItemIndex(), 2);
  EXPECT_TRUE(form->DifferentLineIncrement->isChecked());
  EXPECT_FALSE(form->DifferentLineIncrement->isEnabled());
  EXPECT_FALSE(form->NumberXScanEdit->isEnabled());
  ClickItem(form->DataFormatRadioGroup, "dt (IDS fixed array)");
  EXPECT_EQ(Dialogs::LastText(), "this acquisition type not allowed for IDS fixed array data");
  EXPECT_EQ(form->DataAcquisitionType->ItemIndex(), 0);
  ClickItem(form->DataFormatRadioGroup, "rd3 (Mala)");
  EXPECT_TRUE(form->MalaReadBaseline->isEnabled());
  ClickItem(form->DataAcquisitionType, "parallel x-and parallel y-scans");
  EXPECT_TRUE(form->AddXYScansByXOR->isEnabled());
  QTest::mouseClick(form->MalaReadBaseline, Qt::LeftButton);
  EXPECT_FALSE(form->MalaReadBaseline->isChecked());
  EXPECT_EQ(Dialogs::LastText(), "baseline correction not allowed for parallel x and y-scans");
  QTest::mouseClick(form->ProcessXYScansIndependently, Qt::LeftButton);
  EXPECT_FALSE(form->AddXYScansByEnvelope->isEnabled());
  QTest::mouseClick(form->FlipEverySecondScan, Qt::LeftButton);
  EXPECT_TRUE(form->ProcessXYScansIndependently->isChecked());
  ClickItem(form->DistanceDimensionGroupBox, "FOOT");
  EXPECT_EQ(form->VelocityLabel->text(), "velocity [ft/ns]:");
  // The name as typed, blanks dropped, with the warning for an existing file.
  testsupport::WriteText(env.File("proj/ROHDATA/old.dat"), "x");
  QTest::keyClicks(form->FileNameEdit, "o ld");
  EXPECT_EQ(form->FileNameEdit->text(), "old");
  EXPECT_EQ(form->FileNameExistLabel->text(), "file already exists");
  // An edit that is no number ends the start with the conversion error.
  Dialogs::Reset();
  form->FrequencyEdit->clear();
  QTest::keyClicks(form->FrequencyEdit, "4x");
  QTest::mouseClick(form->Start3DScan, Qt::LeftButton);
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(Kor3DScanWindowTest, StartAssemblesACrossingSurveyAndCloses) {
  const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/fixedarray/scan3d_check.py";
  if (std::system(("/usr/bin/python3 " + script + " crossing " + env.Program() + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "/usr/bin/python3 with numpy, scipy and segyio needed";
  ImportSettings.SwapHeaderBytes = ImportSettings.SwapDataBytes = true;
  Header.DataFormatCode = 3;
  ClickItem(form->DataFormatRadioGroup, "segy (SGY, SEG)");
  ClickItem(form->DataAcquisitionType, "parallel x-and parallel y-scans");
  form->NumberXScanEdit->setValue(4);
  form->TracesXScanEdit->setValue(6);
  form->NumberYScanEdit->setValue(6);
  form->TracesYScanEdit->setValue(4);
  QTest::keyClicks(form->FileNameEdit, "cross");
  Dialogs::QueueModal("Kor3DScanOpenDialog", [this] {
    form->DialogFiles = {env.File("A_XSCANS.sgy"), env.File("B_YSCANS.sgy")};
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueInput("1");
  QTest::mouseClick(form->Start3DScan, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible()) << Dialogs::LastText();
  EXPECT_FALSE(Volume3DState.Volume3DInRam[0]);
  ASSERT_FALSE(Header.DataFileNames[1].empty());
  EXPECT_EQ(testsupport::ReadSyntheticProfile(Header.DataFileNames[1], true).size(), 24u);
  EXPECT_EQ(testsupport::ReadSyntheticProfile(Header.DataFileNames[2], true).size(), 24u);
  ASSERT_NE(form->ImportReport, nullptr) << "the import report is shown";
  EXPECT_GT(form->ImportReport->ListBox1->count(), 0);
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
  ClickItem(form->DataFormatRadioGroup, "rd6 (Mala)");
  Dialogs::QueueModal("Kor3DScanOpenDialog", [this, folder] {
    form->DialogFiles = {folder + "/GRID_1.RD6"};
    return static_cast<int>(platform::mrOk);
  });
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->AnalyseYScans, Qt::LeftButton);
  EXPECT_EQ(form->TracesYScanEdit->value(), 3);
  EXPECT_EQ(form->NumberYScanEdit->value(), 2);
  EXPECT_EQ(form->LineIncrementEdit->text(), "0.5");
  bool asked = false;
  for (const auto& m : Dialogs::Shown())
    asked = asked || m.Text.rfind("nr.of 2D-files: 1- average nr.of traces per file: 6", 0) == 0;
  EXPECT_TRUE(asked);
}

} // namespace
