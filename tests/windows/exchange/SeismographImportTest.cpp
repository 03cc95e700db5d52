// The seismograph formats SES, ABEM, BISON-2, CSP and NWF through the import
// dialog's real widgets: the format chosen from the box (or typed, for the
// names the box does not list), its options, and Start with the file
// chosen imports the file and shows the profile.
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/SeismographBytes.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::Dialogs;

namespace {

// Runs one table of formats through the import dialog, each row holding the file's bytes and the
// trace count, sample count and time increment the header must show afterwards. Cases builds the
// rows, ChooseFormat picks or types the name, and the test imports the file and compares. There is
// no fixture: each pass of the loop resets the globals and makes its own project and form.
struct TFormatCase {
  const char* Name;
  bool Listed; // an item of the format box; else typed
  importtest::Bytes File;
  std::int32_t Traces;
  std::int32_t Samples;
  float TimeIncrement;
};

std::vector<TFormatCase> Cases() {
  using namespace importtest;
  TSesRecord ses;
  ses.Channel1 = {0xFFFF};
  // 12 bytes for BISON-2: 2 traces of 3 samples with 2 bytes each.
  Bytes words(2 * 3 * 2, 1);
  // Increments are expected in milliseconds where the file holds another unit: CSP stores 0.00025
  // s, which gives 0.25, and NWF stores 4000 samples per second, so 1000 / 4000 = 0.25.
  return {
      {"SES", true, SesFile({ses, ses, ses}), 3, 480, 500},
      {"ABEM", true, AbemFile(AbemItems("0", "0", "23", "3", "0"), 24), 24, 1000, 0.2f},
      {"BISON-2", false, BisonFile("16 bit W", "2", "3", "0.5", "0", 2, words), 2, 3, 0.5f},
      {"CSP", false, CspFile(0.00025f, 2, 0, {1, 2, 3, 4}), 2, 2, 0.25f},
      {"NWF", true, NwfFile(2, 3, 4000, 0, {1, 2, 3, 4, 5, 6}), 2, 3, 0.25f},
  };
}

// A failed ASSERT returns only from this helper, so the test checks the box's text itself
// afterwards.
void ChooseFormat(TDataImport& form, const TFormatCase& c) {
  if (c.Listed) {
    ASSERT_TRUE(widgettest::ChooseFromList(form.InputFormatBox, c.Name));
    return;
  }
  QLineEdit* edit = form.InputFormatBox->lineEdit();
  // Selected so that the typed name replaces the current one; Return then commits it.
  edit->selectAll();
  QTest::keyClicks(edit, c.Name);
  QTest::keyClick(edit, Qt::Key_Return);
}

TEST(SeismographImportTest, EachFormatImportsThroughTheDialog) {
  for (const TFormatCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    // Declared before form, so that a failed ASSERT, which leaves the test at once, still destroys
    // the window before its directory.
    testsupport::TempDir dir;
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL"});
    Settings.ImportDirectory = dir.file("ORIGINAL");
    auto form = std::make_unique<TDataImport>();
    form->show();
    ChooseFormat(*form, c);
    EXPECT_EQ(form->InputFormatBox->currentText().toStdString(), c.Name);
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
    if (std::string(c.Name) == "ABEM") {
      EXPECT_TRUE(form->ReadCoordinates->isEnabled());
      EXPECT_EQ(form->ReadCoordinates->text().toStdString(), "read coordinates");
    }
    // Every format uses the same file name, so the reader can be picked only by the format chosen
    // in the box.
    const std::string file = dir.file("ORIGINAL/LINE1.DAT");
    testsupport::WriteAllBytes(file, c.File);
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
    ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
    EXPECT_FALSE(ProjectTree.ImportDataFileName.empty());
    EXPECT_EQ(Header.DataFileNames[1], ProjectTree.ImportDataFileName);
    EXPECT_TRUE(std::filesystem::exists(ProjectTree.ImportDataFileName));
    EXPECT_EQ(Header.TraceCount, c.Traces);
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples);
    // The unary plus hands the macro a copy of the value instead of a reference to the header
    // field.
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, c.TimeIncrement);
    form.reset();
    Dialogs::Reset();
  }
}

} // namespace
