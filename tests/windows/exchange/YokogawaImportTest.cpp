// YOKOGAWA through the import dialog's real widgets: its options, and Start
// with the .WVF chosen imports the pair and shows the profile.
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/ImportBytes.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "exchange/YokogawaReader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Dialogs;

namespace {

// Builds one header line: the label padded with blanks to 18 columns, the value, then CR LF.
// "TraceTotalNumber" has 16 characters and gets two blanks; a label longer than 18 would be cut.
std::string Line(std::string label, const std::string& value) {
  label.resize(18, ' ');
  return label + value + "\r\n";
}

TEST(YokogawaImportTest, OptionsAndStartImportThePair) {
  importdialogtest::ResetImportDialogGlobals();
  MainWindowState = TMainWindowGlobals{};
  // The reader keeps its state in a global, so it is cleared before the dialog is made.
  YokogawaReader = TYokogawaReaderState{};
  testsupport::TempDir dir;
  importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL"});
  Settings.ImportDirectory = dir.file("ORIGINAL");
  auto form = std::make_unique<TDataImport>();
  form->show();
  ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "YOKOGAWA"));
  if (form->CheckExistingFilesButton->isChecked())
    QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  EXPECT_EQ(form->ReadFileHeader->text().toStdString(), "correct ampl.");
  EXPECT_TRUE(form->SwapBytesBoolean->isEnabled());

  testsupport::WriteText(dir.file("ORIGINAL/REC.HDR"), Line("TraceTotalNumber", "3") +
                                                           Line("DataOffset", "0") + Line("BlockSize", "5") +
                                                           Line("HResolution", "1.0E-06"));
  // The size matches the header above: 3 traces of 5 samples with 2 bytes each, 30 bytes in all.
  testsupport::WriteAllBytes(dir.file("ORIGINAL/REC.WVF"), importtest::Bytes(3 * 5 * 2, 1));
  // Just the .WVF path is given to the dialog. The .HDR lies beside it under the same base name,
  // and the import has to find it there.
  const std::string file = dir.file("ORIGINAL/REC.WVF");
  // Queued before the click, since Start opens the file dialog while the click is still being
  // handled.
  Dialogs::QueueModal("OpenDialog1", [file] {
    ImportRunState.OpenDialog1.Files = {file};
    return int(platform::mrOk);
  });
  QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_EQ(Header.DataFileNames[1], ProjectTree.ImportDataFileName);
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 5);
  // The dialog is destroyed while the project folder exists; then the dialog answers and texts are
  // cleared for later tests.
  form.reset();
  Dialogs::Reset();
}

} // namespace
