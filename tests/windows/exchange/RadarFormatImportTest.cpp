// The radar instrument formats through the import dialog's real widgets:
// each format shows its own options, Start imports the chosen file and shows
// the profile, and a missing header or a wrong RD6 choice is told plainly.
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/ImportFixture.h"
#include "windows/graphics/ComboBoxClicks.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "exchange/MalaReader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using platform::Dialogs;

namespace {

// Drives a real TDataImport form with mouse clicks and queued dialog answers, then checks the
// global state the import leaves behind. SetUp resets those globals, builds a project in a
// temporary directory and points Settings.ImportDirectory at its ORIGINAL folder before the form
// is created. An import test writes its input files, calls Choose and then Start; the outcome is
// read from ImportRunState, ProjectTree, Header and the last dialog text. Those objects outlive a
// test, so the resets at both ends keep one test's result out of the next.
class RadarFormatImportTest : public ::testing::Test {
protected:
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    importdialogtest::MakeProject(dir, {"ROHDATA", "ORIGINAL"});
    Settings.ImportDirectory = dir.file("ORIGINAL");
    form = std::make_unique<TDataImport>();
    form->show();
  }
  void TearDown() override {
    form.reset();
    Dialogs::Reset();
  }
  // From the format list; names the list does not hold are typed.
  void Choose(const char* format) {
    // findText gives -1 for a name the list does not hold. A failed ASSERT in the other branch
    // leaves only Choose; the calling test goes on.
    if (form->InputFormatBox->findText(format) < 0)
      form->InputFormatBox->setEditText(format);
    else
      ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, format)) << format;
    // A click toggles the box, so it is sent only when the box is ticked; that way Choose can be
    // called repeatedly and still leave it off.
    if (form->CheckExistingFilesButton->isChecked())
      QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  }
  // Start with the open dialog answered by the given file of ORIGINAL.
  void Start(const std::string& name) {
    const std::string file = dir.file("ORIGINAL/" + name);
    // The answer must be queued before the click, because the click runs the import at once and
    // the dialog is asked for inside it. The lambda holds its own copy of the path, so it stays
    // valid even if it is still queued when Start returns.
    Dialogs::QueueModal("OpenDialog1", [file] {
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  }
  void Write(const std::string& name, const std::string& text) {
    testsupport::WriteText(dir.file("ORIGINAL/" + name), text);
  }

  // Declared before form, so the directory is destroyed after the window that works in it.
  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

TEST_F(RadarFormatImportTest, EachFormatShowsItsOptions) {
  struct Case {
    const char* format;
    // Returns the common base class because the table mixes check boxes with one label, the
    // MinMarkerLabel of UTSI.
    QWidget* (*control)(TDataImport&);
    const char* caption;
    const char* hint;
  } cases[] = {
      {"MALA RD3", [](TDataImport& f) -> QWidget* { return f.ReadMarkerEvent; }, "correct for baseline",
       "if activated the profilestart coordinates will be updated based on the entered baseline"},
      {"MALA RD6", [](TDataImport& f) -> QWidget* { return f.ReadMarkerEvent; }, "flip sorting", nullptr},
      {"GEOSCANNERS_GSF", [](TDataImport& f) -> QWidget* { return f.ReadMarkerEvent; }, "flip channels",
       "if activated the channels for a dual channel acquisition will be flipped"},
      {"IDS", [](TDataImport& f) -> QWidget* { return f.ReadMarkerEvent; }, "read marker from file",
       "if activated the marker are read from the file mark????.txt"},
      {"TRS2000", [](TDataImport& f) -> QWidget* { return f.SwapBytesBoolean; }, "auto mode", nullptr},
      {"GEOSCAN32", [](TDataImport& f) -> QWidget* { return f.SwapBytesBoolean; }, "read start coord.",
       "if activated the start coordinates will be read in"},
      {"UTSI", [](TDataImport& f) -> QWidget* { return f.MinMarkerLabel; }, "dist.marker", nullptr},
  };
  // All formats are chosen in turn on one form, so each choice must also replace the captions left
  // by the format before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Choose(c.format);
    QWidget* w = c.control(*form);
    // The cast to QCheckBox gives null for a label, which then takes the QLabel branch. A control
    // added to the table has to be one of these two types.
    const QString text =
        qobject_cast<QCheckBox*>(w) ? qobject_cast<QCheckBox*>(w)->text() : qobject_cast<QLabel*>(w)->text();
    EXPECT_EQ(text.toStdString(), c.caption);
    EXPECT_TRUE(w->isVisible());
    if (c.hint) EXPECT_EQ(w->toolTip().toStdString(), c.hint);
  }
}

TEST_F(RadarFormatImportTest, StartImportsAMalaLineAndShowsIt) {
  std::string rad;
  // Builds 26 header lines, of which 1, 2 and 15 carry values and the rest are the filler "X:0".
  for (int n = 1; n <= 26; ++n)
    rad += (n == 1    ? "SAMPLES:4"
            : n == 2  ? "FREQUENCY:1000"
            : n == 15 ? "ANTENNAS:500 MHz"
                      : "X:0") +
           std::string("\r\n");
  Write("LINE1.RAD", rad);
  // 3 traces of 4 samples with 2 bytes each, 24 bytes in all. The loop sets only the even bytes,
  // to 0, 2, 4 up to 22.
  importtest::Bytes data(3 * 4 * 2, 0);
  for (std::size_t i = 0; i < data.size(); i += 2)
    data[i] = static_cast<unsigned char>(i);
  testsupport::WriteAllBytes(dir.file("ORIGINAL/LINE1.RD3"), data);
  Choose("MALA RD3");
  Start("LINE1.RD3");
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_FALSE(ProjectTree.ImportDataFileName.empty());
  EXPECT_EQ(Header.DataFileNames[1], ProjectTree.ImportDataFileName);
  EXPECT_FLOAT_EQ(Header.NominalFrequency, 500);
  // 24 data bytes divided by 4 samples of 2 bytes give 3 traces.
  EXPECT_EQ(Header.TraceCount, 3);
}

TEST_F(RadarFormatImportTest, MissingHeaderAndWrongRd6ChoiceAreTold) {
  // Only the data file is written; the RAD file that belongs beside it is left out on purpose.
  testsupport::WriteAllBytes(dir.file("ORIGINAL/ALONE.RD3"), importtest::Bytes(16, 0));
  Choose("MALA RD3");
  Start("ALONE.RD3");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(Dialogs::LastText(), "error during assigning import rad-file " + dir.file("ORIGINAL/ALONE.RAD"));

  Dialogs::Reset();
  Choose("MALA RD6");
  // The same RD3 file again, still without a header. The message about the RD6 choice is expected
  // here, so the wrong choice has to be reported in place of the missing header.
  Start("ALONE.RD3");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(Dialogs::LastText(), kMalaRd6ChoiceMessage);
}

} // namespace
