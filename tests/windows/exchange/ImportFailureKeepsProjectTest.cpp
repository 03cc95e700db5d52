/*
 * Checks that a failed import leaves the project's files and the dialog's values untouched. For
 * each of three formats the test imports a good RADAN line through the dialog, snapshots the
 * project folder, replaces the source with a truncated file and imports that with the other
 * format's reader. The snapshots before and after are then compared in both directions.
 * ImportRunState is shared with the dialog: it takes the chosen file in and brings the failure
 * flag out.
 */
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/ImportBytes.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

using platform::Dialogs;

namespace {

// Maps each regular file's full path to its whole content, so a changed byte shows even when the
// size is the same. Folders are not recorded, so an added empty folder would go unnoticed.
std::map<std::string, std::string> FilesOf(const std::filesystem::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().string()] = testsupport::ReadText(e.path().string());
  return out;
}

class ImportFailureKeepsProjectTest : public ::testing::Test {
protected:
  // The globals are reset first and the form is built last, once the project and the import
  // directory exist.
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL"});
    Settings.ImportDirectory = dir.file("ORIGINAL");
    form = std::make_unique<TDataImport>();
  }
  void TearDown() override {
    form.reset();
    Dialogs::Reset();
  }
  void Import(const std::string& file) {
    const std::string path = dir.file("ORIGINAL/" + file);
    // The open dialog is answered during the click below, so the answer must be queued before it.
    Dialogs::QueueModal("OpenDialog1", [path] {
      ImportRunState.OpenDialog1.Files = {path};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  }

  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

// A truncated GSSI file read by readers of other instruments gives a header
// without a time range: the import fails, every file of the project stays
// as it was (the raw line of the same name, its parameter file and
// MESSROH.PAR), and the dialog keeps the values it showed.
TEST_F(ImportFailureKeepsProjectTest, ATruncatedFileReadByTheWrongReaderLeavesEveryFileAsItWas) {
  using namespace importtest;
  Bytes good = DztHeader(100, 16, 1, 100);
  Append(good, DztScans16(21, 100));
  Bytes cut = DztHeader(512, 16, 1, 100);
  Append(cut, DztScans16(3, 512));
  // The header takes 1024 bytes, and one scan of 512 samples at 2 bytes takes another 1024.
  // Keeping 700 bytes of data cuts the file inside its first scan.
  cut.resize(1024 + 700);
  form->show();
  // Each pass imports A.DZT again under the same name, so the check for existing files is switched
  // off.
  if (form->CheckExistingFilesButton->isChecked())
    QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  for (const char* format : {"INFRASENSE", "SES", "NWF"}) {
    SCOPED_TRACE(format);
    // The good line first, imported as what it is, under each name the
    // other reader would write.
    testsupport::WriteAllBytes(dir.file("ORIGINAL/A.DZT"), good);
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "RADAN"));
    Import("A.DZT");
    ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
    for (const char* copy : {"A_____00", "A_____01"}) {
      std::filesystem::copy_file(dir.file("ROHDATA/A_______.DAT"), dir.file(std::string("ROHDATA/") + copy + ".DAT"),
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::copy_file(dir.file("ROHDATA/A_______.PAR"), dir.file(std::string("ROHDATA/") + copy + ".PAR"),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    const auto before = FilesOf(dir.path());
    // The good file has 100 samples per scan and the cut one 512, so a value taken over from the
    // failed import would show in this field.
    ASSERT_EQ(form->SampleNumberEdit->text().toStdString(), "100");

    testsupport::WriteAllBytes(dir.file("ORIGINAL/A.DZT"), cut);
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, format));
    // Read after the format is chosen, so the comparison at the end covers only what the import
    // itself does.
    const QString samples = form->SampleNumberEdit->text(), increment = form->TimeIncrementEdit->text();
    Dialogs::Reset();
    Import("A.DZT");
    EXPECT_TRUE(ImportRunState.ImportFailed);
    EXPECT_EQ(Dialogs::LastText(), "timeincrement <= 0 in " + dir.file("ORIGINAL/A.DZT") + " - file not imported");
    auto after = FilesOf(dir.path());
    // The test overwrote the source file itself after the snapshot, so it is left out on both
    // sides.
    after.erase(dir.file("ORIGINAL/A.DZT"));
    auto expected = before;
    expected.erase(dir.file("ORIGINAL/A.DZT"));
    EXPECT_EQ(after.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
      const auto it = after.find(name);
      // Stops here when a file is missing, because the iterator is dereferenced on the next line.
      ASSERT_NE(it, after.end()) << name << " is gone";
      EXPECT_TRUE(it->second == bytes) << name << " changed";
    }
    for (const auto& [name, bytes] : after)
      EXPECT_TRUE(expected.count(name)) << name << " was added";
    EXPECT_EQ(form->SampleNumberEdit->text(), samples);
    EXPECT_EQ(form->TimeIncrementEdit->text(), increment);
  }
}

} // namespace
