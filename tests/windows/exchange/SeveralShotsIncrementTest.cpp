// The import window's "several shots": its "increment" field is the only
// source of the line's trace increment. An increment the 2D window could
// not plot is refused before a file is chosen or written; a usable one is
// what the converted line carries, and the line passes the 2D window's
// plot check.
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/SegyBytes.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "graphics/PlotChecks.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

using platform::Dialogs;

namespace {

constexpr const char* kRefusal = "traceincrement <= 0 - please enter the increment";

// Two shots of three channels, 16-bit samples, 1 ms.
void WriteTwoShots(const std::string& path) {
  segytest::SegyFile f(true);
  f.Text({});
  f.Binary(1000, 4, 3);
  for (int shot = 1; shot <= 2; ++shot)
    for (int channel = 1; channel <= 3; ++channel) {
      segytest::Bytes samples;
      for (int i = 1; i <= 4; ++i) {
        const int v = 1000 * shot + 10 * channel + i;
        samples.push_back(static_cast<unsigned char>(v >> 8));
        samples.push_back(static_cast<unsigned char>(v & 0xff));
      }
      f.Trace({}, {{9, shot}, {13, channel}, {37, 5 * channel}}, samples);
    }
  testsupport::WriteAllBytes(path, f.bytes);
}

std::size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

class SeveralShotsIncrementTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL"});
    Settings.ProgramDataDirectory = dir.str();
    Settings.ImportDirectory = dir.file("ORIGINAL");
    WriteTwoShots(dir.file("ORIGINAL/SHOTS.SGY"));
    form = std::make_unique<TDataImport>();
    form->show();
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "SEGY"));
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
    ASSERT_TRUE(widgettest::ChooseFromList(form->DataTypeBox, "several shots"));
  }
  void TearDown() override {
    form.reset();
    Dialogs::Reset();
  }
  // Types text into the "increment" field as a user does (nothing: the
  // field as the window offers it).
  void TypeIncrement(const char* text) {
    if (text == nullptr) return;
    QLineEdit* e = form->XStartEdit;
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }
  // "Convert to Korvex" with the file ready in the open dialog.
  void Convert() {
    const std::string file = dir.file("ORIGINAL/SHOTS.SGY");
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  }
  bool OpenDialogRan() const {
    const auto& run = Dialogs::ModalsRun();
    return std::find(run.begin(), run.end(), "OpenDialog1") != run.end();
  }

  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

TEST_F(SeveralShotsIncrementTest, AnIncrementThatCannotBePlottedIsRefusedBeforeAnythingIsWritten) {
  // The field in place of the coordinates; a new project has no trace
  // increment yet, and the field shows that.
  EXPECT_FALSE(form->XStartEdit->isHidden());
  EXPECT_TRUE(form->XEndEdit->isHidden());
  EXPECT_TRUE(form->ReadTraceInc->isHidden());
  EXPECT_EQ(form->XStartEdit->toolTip().toStdString(), "enter the trace increment");
  EXPECT_EQ(form->XStartEdit->text().toStdString(), "0");
  for (const char* typed : {static_cast<const char*>(nullptr), "0", "-2", "-0.5"}) {
    SCOPED_TRACE(typed ? typed : "as offered");
    Dialogs::Reset();
    ImportRunState.ImportFailed = false;
    TypeIncrement(typed);
    Convert();
    EXPECT_TRUE(ImportRunState.ImportFailed);
    EXPECT_EQ(Dialogs::LastText(), kRefusal);
    EXPECT_FALSE(OpenDialogRan());
    EXPECT_EQ(FilesIn(dir.path() / "ROHDATA"), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "IMPORT.REP"));
    // The window stays open with the user's text.
    EXPECT_TRUE(form->isVisible());
    if (typed) EXPECT_EQ(form->XStartEdit->text().toStdString(), typed);
  }
  // A usable increment then converts a line that passes the 2D window's
  // plot check, with that increment.
  Dialogs::Reset();
  ImportRunState.ImportFailed = false;
  TypeIncrement("0.5");
  Convert();
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  std::string line = ProjectTree.ImportDataFileName;
  ASSERT_TRUE(std::filesystem::exists(line));
  bool failed = true;
  Dialogs::Reset();
  CheckPlotParameters(failed, line, 1);
  EXPECT_FALSE(failed) << Dialogs::LastText();
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_EQ(Header.TraceCount, 6);
}

} // namespace
