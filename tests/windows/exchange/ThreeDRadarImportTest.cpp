// The 3D-Radar imports through the import dialog's real widgets: the format
// names its "3dr-format" box, and Start imports a volume recording with its
// navigation into one profile per channel, or a ".3dr" file when the box is
// ticked.
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/ImportFixture.h"
#include "exchange/ThreeDRadarBytes.h"
#include "exchange/ThreeDRadarHdf5Fixture.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using platform::Dialogs;

namespace {

// Gives each test a new project folder and a visible import dialog. A test writes its input files,
// then calls Choose3DRadar and Start in that order, and reads the result from the globals and from
// the folders.
class ThreeDRadarImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL", "ASCII"});
    Settings.ImportDirectory = dir.file("ORIGINAL");
    form = std::make_unique<TDataImport>();
    form->show();
  }
  void TearDown() override {
    // The dialog goes first, while the project folder still exists.
    form.reset();
    Dialogs::Reset();
  }
  // An ASSERT in this helper leaves the helper alone; the test that called it runs on, and its own
  // checks follow.
  void Choose3DRadar(bool hdf5) {
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "3D-Radar"));
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
    ASSERT_TRUE(form->SwapBytesBoolean->isVisible());
    ASSERT_EQ(form->SwapBytesBoolean->text().toStdString(), "3dr-format");
    // click() rather than setChecked(), so the click handlers run as for a user; nothing is
    // clicked when the box already has the wanted state.
    if (form->SwapBytesBoolean->isChecked() != hdf5) form->SwapBytesBoolean->click();
  }
  // Queues one answer for one run. A test that starts twice calls this twice, and the second
  // import runs with the options left in the dialog.
  void Start(const std::string& name) {
    const std::string file = dir.file("ORIGINAL/" + name);
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  }

  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

TEST_F(ThreeDRadarImportTest, StartImportsAVolumeRecordingPerChannelAndShowsIt) {
  // This recording gives two profiles, numbered 000 and 001 after its name, with three traces in
  // each one checked below.
  testsupport::WriteAllBytes(dir.file("ORIGINAL/SCAN001.vol"),
                             importtest::VolumeBytes({60, 4, 2, 3, 32, ""}));
  // The navigation file has the recording's name without its last digit: SCAN00.nav for
  // SCAN001.vol. Its two offsets, 0 and 0.2, give the line increment of 0.2 expected below.
  testsupport::WriteText(dir.file("ORIGINAL/SCAN00.nav"),
                         "TransverseOffset=\"0\"\nTransverseOffset=\"0.2\"\nLat=\"50\" Lon=\"8\"\n");
  Choose3DRadar(false);
  Start("SCAN001.vol");
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_EQ(StartupState.ConversionSequence, "multichannel");
  EXPECT_TRUE(std::filesystem::exists(dir.file("ROHDATA/SCAN001000.DAT")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("ROHDATA/SCAN001001.PAR")));
  // Of the two profiles the last one, 001, is the one loaded.
  EXPECT_EQ(ProjectTree.ImportDataFileName, dir.file("ROHDATA/SCAN001001.DAT"));
  EXPECT_EQ(Header.DataFileNames[1], ProjectTree.ImportDataFileName);
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_FLOAT_EQ(Header.LineIncrement, 0.2f);
  EXPECT_TRUE(std::filesystem::exists(dir.file("ASCII/CorrectOffset.txt")));
}

TEST_F(ThreeDRadarImportTest, ADamagedVolumeIsToldAndWritesNothing) {
  // Thirty zero bytes stand for the recording. ROHDATA was made empty by SetUp, so a single output
  // file would fail the last check.
  testsupport::WriteAllBytes(dir.file("ORIGINAL/SCAN001.vol"), importtest::Bytes(30, 0));
  Choose3DRadar(false);
  Start("SCAN001.vol");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_NE(Dialogs::LastText().find("SCAN001.vol"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("ROHDATA")));
}

TEST_F(ThreeDRadarImportTest, With3drFormatTickedStartImportsAnHdf5Recording) {
  // The 6 traces and 4 samples expected below come from the fixture's own defaults; just events
  // and categories are set here.
  importtest::T3drFixture f;
  f.events = {{2, 1}};
  f.categories = {{1, "None"}};
  importtest::Write3drFixture(dir.file("ORIGINAL/GRID0001.3dr"), f);
  Choose3DRadar(true);
  Start("GRID0001.3dr");
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_EQ(ProjectTree.ImportDataFileName, dir.file("ROHDATA/GRID0001.DAT"));
  EXPECT_EQ(Header.TraceCount, 6);
  EXPECT_EQ(Header.SamplesPerTrace, 4);

  // A volume file is no HDF5 file: told, nothing new written.
  testsupport::WriteAllBytes(dir.file("ORIGINAL/SCAN001.vol"),
                             importtest::VolumeBytes({60, 4, 2, 3, 32, ""}));
  // The "3dr-format" box is still ticked from the first import, so this volume file goes to the
  // HDF5 import.
  Start("SCAN001.vol");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(Dialogs::LastText(), "error during assigning import file " + dir.file("ORIGINAL/SCAN001.vol"));
}

} // namespace
