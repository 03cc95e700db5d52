// SEG-2 through the import dialog's real widgets: the format shows its
// options, Start imports the chosen shot and shows it, and a file in the
// other byte order is read once "swap bytes" is ticked.
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/Seg2Bytes.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "exchange/Seg2Reader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Dialogs;

namespace {

// Imports SEG-2 shots built in memory through the real import form and checks what reaches the
// global Header and ProjectTree. SetUp clears the dialog, main window and Seg2Reader globals,
// makes the project, opens the form and chooses "SEG2", so every test begins with the format's
// options on screen. Shot builds the file in either byte order, and Start answers the open dialog
// with it and clicks the conversion button.
class Seg2ImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    Seg2Reader = TSeg2ReaderState{};
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL"});
    Settings.ImportDirectory = dir.file("ORIGINAL");
    form = std::make_unique<TDataImport>();
    form->show();
    // A fatal failure in SetUp keeps the test body from running, so no test works with another
    // format by mistake.
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "SEG2"));
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  }
  void TearDown() override {
    form.reset();
    Dialogs::Reset();
  }
  void Start(const std::string& name) {
    const std::string file = dir.file("ORIGINAL/" + name);
    // Queued ahead of the click, since the dialog is asked for while the click is being handled.
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  }
  // Three traces of six samples, with receiver locations 0, 2 and 4. The first sample is 1, 2 or 3
  // and so tells the traces apart; big selects the byte order.
  static importtest::Bytes Shot(bool big) {
    std::vector<importtest::TSeg2Trace> traces;
    for (int t = 0; t < 3; ++t)
      traces.push_back({{"SAMPLE_INTERVAL 0.0005", "RECEIVER_LOCATION " + std::to_string(2 * t)},
                        {1.0 + t, 2, 3, 4, 5, 6},
                        2});
    return importtest::TSeg2Builder(big).Build({}, traces, 3);
  }

  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

TEST_F(Seg2ImportTest, FormatShowsItsOptions) {
  EXPECT_EQ(form->ReadFileHeader->text().toStdString(), "correct ampl.");
  EXPECT_EQ(form->ReadTraceHeader->text().toStdString(), "ignore blocksize");
  EXPECT_EQ(
      form->ReadTraceHeader->toolTip().toStdString(),
      "if activated the datablocksize within the SEG2-traceheader will not be used for discriminating the "
      "individual traces");
  EXPECT_EQ(form->ReadMarkerEvent->text().toStdString(), "ignore stringlengths");
  EXPECT_TRUE(form->SwapBytesBoolean->isEnabled());
  EXPECT_TRUE(form->TimeResamplingEdit->isEnabled());
}

TEST_F(Seg2ImportTest, StartImportsTheShotAndShowsIt) {
  testsupport::WriteAllBytes(dir.file("ORIGINAL/SHOT.SG2"), Shot(false));
  Start("SHOT.SG2");
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_FALSE(ProjectTree.ImportDataFileName.empty());
  EXPECT_EQ(Header.DataFileNames[1], ProjectTree.ImportDataFileName);
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 6);
  // The trace header gives 0.0005 seconds and the profile is kept in milliseconds: 0.0005 * 1000 =
  // 0.5.
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
}

TEST_F(Seg2ImportTest, OtherByteOrderNeedsSwapBytes) {
  testsupport::WriteAllBytes(dir.file("ORIGINAL/BIG.SG2"), Shot(true));
  // Brings the box to a known state, because the later click toggles it and has to switch it on.
  if (form->SwapBytesBoolean->isChecked()) QTest::mouseClick(form->SwapBytesBoolean, Qt::LeftButton);
  Start("BIG.SG2");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(Dialogs::LastText(), kSeg2SwapBytesMessage);
  // The refused file must leave no imported profile behind.
  EXPECT_TRUE(ProjectTree.ImportDataFileName.empty());

  Dialogs::Reset();
  QTest::mouseClick(form->SwapBytesBoolean, Qt::LeftButton);
  ASSERT_TRUE(form->SwapBytesBoolean->isChecked());
  // The file on disk is unchanged; only the ticked box differs from the failed attempt.
  Start("BIG.SG2");
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_EQ(Header.TraceCount, 3);
}

} // namespace
