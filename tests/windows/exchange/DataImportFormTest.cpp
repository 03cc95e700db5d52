/*
 * Drives the import dialog TDataImport through its widgets and checks what reaches the controls,
 * the program-wide state (Settings, Header, StartupState, ImportRunState and others) and the disk.
 * That state outlives a test, so the fixture resets it before each form is built. A test first
 * puts its values into the globals, then shows the form, which reads them, and then types, chooses
 * or clicks. Runs that convert a file also queue an answer for the modal "OpenDialog1" before
 * clicking StartConversion, because the click runs the dialog and the import before it returns.
 */
#include "windows/exchange/DataImportForm.h"

#include "ImportDialogFixture.h"
#include "exchange/ImportFixture.h"
#include "windows/graphics/ComboBoxClicks.h"
#include "windows/graphics/TypedKeys.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportRun.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"
#include "windows/shell/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using platform::Dialogs;

namespace {

// What typing into an edit does: the text changes and the edit tells of it.
void Type(QLineEdit* edit, const QString& text) {
  // QLineEdit::setText does not raise textEdited, which Qt reserves for user input, so the signal
  // is emitted by hand; without it, a handler connected to textEdited would not run.
  edit->setText(text);
  emit edit->textEdited(text);
}

// GoogleTest builds a new fixture object for each test, so the directory and the form are never
// shared; the globals are, which is why SetUp resets them.
class DataImportFormTest : public ::testing::Test {
protected:
  // The form is built last, so its constructor already meets reset globals and an existing project
  // with a ROHDATA folder.
  void SetUp() override {
    importdialogtest::ResetImportDialogGlobals();
    MainWindowState = TMainWindowGlobals{};
    importdialogtest::MakeProject(dir, {"ROHDATA"});
    form = std::make_unique<TDataImport>();
  }
  // The form goes first, so a dialog recorded while it is being destroyed is wiped too and does
  // not leak into the next test.
  void TearDown() override {
    form.reset();
    Dialogs::Reset();
  }

  // Declared before the form so that it is destroyed after it: the directory still exists as long
  // as the form does.
  testsupport::TempDir dir;
  std::unique_ptr<TDataImport> form;
};

TEST_F(DataImportFormTest, ControlsCarryTheirNamesAndDesignStates) {
  EXPECT_EQ(form->objectName(), "DataImport");
  EXPECT_EQ(form->windowTitle(), "Korvexw dataimport");
  for (const char* name :
       {"StartConversion", "InputFormatBox", "ConvSequBox", "SwapBytesBoolean", "XStartEdit",
        "UpdateTraceHeaders", "UTMLatitudeCoordinate", "ListBox1", "FreeBitGroup"})
    EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(form->StartConversion->text(), "Convert to Korvex");
  EXPECT_EQ(form->InputFormatBox->count(), 44);
  EXPECT_TRUE(form->InputFormatBox->isEditable());
  EXPECT_EQ(form->UTMConversion->count(), 7);
  // isHidden tells whether the widget itself was hidden, not whether it is on screen, so it works
  // here although the form was never shown. isVisible would be false for each child of an unshown
  // form.
  EXPECT_TRUE(form->ListBox1->isHidden());
  EXPECT_EQ(form->SwapBytesBoolean->toolTip(),
            "if activated the bytes are swapped (necessary e.g. for Unix-based data)");
}

TEST_F(DataImportFormTest, ChoosingAFormatRelabelsTheOptions) {
  // Changing the text of the editable box is enough to select a format; no list item has to be
  // picked and the form need not be shown.
  form->InputFormatBox->setEditText("SEGY");
  EXPECT_EQ(Settings.ImportFormatName, "SEGY");
  EXPECT_FALSE(form->IgnoreCoordinateScaler->isHidden());
  EXPECT_EQ(form->ReadCoordinates->text(), "calculate tracincr.");
  EXPECT_TRUE(form->MinMarkerEdit->isHidden());

  // MinMarkerEdit and its label serve two purposes. Under SEGY they stay hidden until this box is
  // ticked, then appear as "coord.scaler" with the value 1; under RADAN the same label reads
  // "min.marker".
  form->IgnoreCoordinateScaler->click();
  EXPECT_TRUE(DataImportControls.IgnoreCoordinateScaler.Checked);
  EXPECT_FALSE(form->MinMarkerEdit->isHidden());
  EXPECT_EQ(form->MinMarkerEdit->text(), "1");
  EXPECT_EQ(form->MinMarkerLabel->text(), "coord.scaler");

  form->InputFormatBox->setEditText("RADAN");
  EXPECT_EQ(form->SwapBytesBoolean->text(), "single header");
  EXPECT_EQ(form->MinMarkerLabel->text(), "min.marker");
}

TEST_F(DataImportFormTest, TypedValuesReachTheGlobalsAndBadNumbersAreReported) {
  // One edit feeds two places: the raw text "9" goes to DataImportControls and the parsed number 9
  // to Header.
  Type(form->SampleNumberEdit, "9");
  EXPECT_EQ(DataImportControls.SampleNumberEdit.Text, "9");
  EXPECT_EQ(Header.SamplesPerTrace, 9);

  // "1x" begins with a valid digit, so this also shows that the text must be a number as a whole
  // and is not silently read as 1.
  Type(form->XStartEdit, "1x");
  form->DataTypeBox->setCurrentIndex(1);
  EXPECT_EQ(Dialogs::LastText(), "'1x' is not a valid floating point value");
  EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Error);
}

TEST_F(DataImportFormTest, DataTypeHidesTheCoordinateFields) {
  // The index of the list item is itself the value stored in Header.DataType. For 2 the start edit
  // stays visible but its caption becomes "increment", while the X end and Z start edits
  // disappear.
  form->DataTypeBox->setCurrentIndex(2); // several shots
  EXPECT_EQ(Header.DataType, 2);
  EXPECT_TRUE(form->XEndEdit->isHidden());
  EXPECT_TRUE(form->ZStartEdit->isHidden());
  EXPECT_FALSE(form->XStartEdit->isHidden());
  EXPECT_EQ(form->XStart->text(), "increment");
}

TEST_F(DataImportFormTest, StartRunsTheImportAndCancellingTheDialogEndsQuietly) {
  form->InputFormatBox->setEditText("SEGY");
  // Clears what choosing the format may have recorded, so the checks below see the dialogs of the
  // click alone.
  Dialogs::Reset();
  // No answer is queued for OpenDialog1, so the dialog counts as cancelled. It must still have
  // been run once, without a message, and the button must come back up.
  form->StartConversion->click();
  EXPECT_EQ(Dialogs::ModalsRun(), std::vector<std::string>{"OpenDialog1"});
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_FALSE(form->StartConversion->isChecked());
}

TEST_F(DataImportFormTest, ShowingReadsTheDefaultsAndADirectImportClosesOnMouseMove) {
  form->show();
  EXPECT_EQ(ProjectTree.RawDataDirectory, dir.file("ROHDATA"));
  form->hide();

  ImportSettings.DirectImportFormatCode = 20;
  // The handler is called directly, with no real mouse event; a nonzero code, here 20, marks a
  // pending direct import and is back to 0 afterwards.
  form->FormMouseMove();
  EXPECT_EQ(ImportSettings.DirectImportFormatCode, 0);
}

TEST_F(DataImportFormTest, DirectImportFromTheMainWindowWithoutAFileConvertsNothing) {
  // Has to be set before show, which picks the code up and starts the direct import: code 1
  // selects RADAN.
  MainWindowState.SelectedImportFormatCode = 1;
  const std::string project = Settings.ProjectDirectory;
  form->show();
  EXPECT_EQ(Settings.ImportFormatName, "RADAN");
  EXPECT_TRUE(ImportRunState.ImportFailed);
  EXPECT_EQ(Settings.ProjectDirectory, project);
  // A direct import does not fall back to the open dialog when it has no file; it ends with
  // ImportFailed set and the project directory unchanged.
  EXPECT_TRUE(Dialogs::ModalsRun().empty());
  form->close();
  // Closing clears both codes, so the next time the form is shown it does not start a direct
  // import again.
  EXPECT_EQ(ImportSettings.DirectImportFormatCode, 0);
  EXPECT_EQ(MainWindowState.SelectedImportFormatCode, 0);
}

// The format box takes typed names, yet shows the format in use, opens its
// list on a click on its text with that format as the current item, and
// takes an item chosen there.
TEST_F(DataImportFormTest, FormatBoxShowsTheFormatInUseAndAClickOpensItsList) {
  // Set before show, because showing the form is what copies the format into the box.
  Settings.ImportFormatName = "RADAN";
  form->show();
  QLineEdit* text = form->InputFormatBox->lineEdit();
  EXPECT_EQ(text->text().toStdString(), "RADAN");
  ASSERT_TRUE(widgettest::ClickOpensList(form->InputFormatBox));
  EXPECT_EQ(form->InputFormatBox->view()->currentIndex().data().toString().toStdString(), "RADAN");
  form->InputFormatBox->hidePopup();

  ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "MALA RD3"));
  EXPECT_EQ(Settings.ImportFormatName, "MALA RD3");
  EXPECT_EQ(text->text().toStdString(), "MALA RD3");
  // A name that is no item is still typed in.
  QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
  // Ctrl+A selects the old name, so the first key replaces it. On the way the text passes through
  // "RADAN", an item of its own, and the keys after it must still count.
  QTest::keyClicks(text, "RADAN_TAPE");
  EXPECT_EQ(Settings.ImportFormatName, "RADAN_TAPE");
  EXPECT_EQ(form->StartConversion->text().toStdString(), "open SCSI-menu");

  ASSERT_TRUE(widgettest::ChooseFromList(form->FileNameSpecBox, "manual input"));
  EXPECT_EQ(Header.FileNameSpecification, "manual input");
}

// The option captions change with the format; the dialog keeps its width
// and the captions stay whole behind their shortened display.
TEST_F(DataImportFormTest, ChoosingAFormatKeepsTheDialogWidth) {
  form->show();
  // Lets pending layout work finish, so that the width taken next is the settled one; the loop
  // does the same after each choice, as a late resize would otherwise go unnoticed.
  QCoreApplication::processEvents();
  const int width = form->width();
  for (int i = 0; i < form->InputFormatBox->count(); ++i) {
    const QString name = form->InputFormatBox->itemText(i);
    ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, name)) << name.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->width(), width) << name.toStdString();
  }
  ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "SEGY-PRISM"));
  // text() returns the full caption even when the widget draws a shortened one.
  EXPECT_EQ(form->ReadMarkerEvent->text().toStdString(), "store X-rec.group on distance");
}

// The open dialog starts in the import directory (here ORIGINAL, as "import
// from ORIGINAL" sets it); MESSROH.PAR presets the next import with the last
// one's values, and each run shows the values of the file it converted.
TEST_F(DataImportFormTest, EachRunStartsInTheImportDirectoryAndShowsItsFilesValues) {
  using namespace importtest;
  std::filesystem::create_directories(dir.path() / "ORIGINAL");
  Settings.ImportDirectory = dir.file("ORIGINAL");
  // Writes a scan file from a header and matching data; the same sample count goes into both, so
  // they agree on the length of a scan.
  auto radan = [this](const std::string& name, int scans, unsigned samples, float range) {
    Bytes b = DztHeader(samples, 16, 1, range);
    Append(b, DztScans16(scans, samples));
    testsupport::WriteAllBytes(dir.file("ORIGINAL/" + name), b);
  };
  // 20 scans per metre: 21 scans reach x = 1, 41 scans x = 2.
  radan("A.DZT", 21, 100, 100);
  radan("B.DZT", 41, 50, 25);
  form->show();
  ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "RADAN"));
  // Clicks only when the button is down, so it ends up released whatever state the form started
  // with.
  if (form->CheckExistingFilesButton->isChecked())
    QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  // The expected time increment is the range divided by the samples: 100 / 100 = 1 for A.DZT and
  // 25 / 50 = 0.5 for B.DZT.
  struct TCase {
    const char* file;
    double xEnd;
    const char* timeIncrement;
    const char* samples;
  };
  // The two files differ in each expected value, so fields left over from A.DZT would fail the
  // checks for B.DZT.
  for (const TCase& c : {TCase{"A.DZT", 1, "1", "100"}, TCase{"B.DZT", 2, "0.5", "50"}}) {
    std::string initialDir;
    const std::string file = dir.file(std::string("ORIGINAL/") + c.file);
    Dialogs::QueueModal("OpenDialog1", [&initialDir, file] {
      // Read inside the answer, while the dialog is running, to catch the directory it actually
      // opens with.
      initialDir = ImportRunState.OpenDialog1.InitialDir;
      ImportRunState.OpenDialog1.Files = {file};
      return int(platform::mrOk);
    });
    QTest::mouseClick(form->StartConversion, Qt::LeftButton);
    // Ends the test here on failure, before std::stod could throw on a field that was not filled.
    ASSERT_FALSE(ImportRunState.ImportFailed) << c.file << ": " << Dialogs::LastText();
    EXPECT_EQ(initialDir, dir.file("ORIGINAL")) << c.file;
    EXPECT_NEAR(std::stod(form->XEndEdit->text().toStdString()), c.xEnd, 1e-6) << c.file;
    EXPECT_EQ(form->TimeIncrementEdit->text().toStdString(), c.timeIncrement) << c.file;
    EXPECT_EQ(form->SampleNumberEdit->text().toStdString(), c.samples) << c.file;
  }
  form->close();
  form->show();
  // After reopening, the values are those of B.DZT, the last run.
  EXPECT_NEAR(std::stod(form->XEndEdit->text().toStdString()), 2, 1e-6);
  EXPECT_EQ(form->TimeIncrementEdit->text().toStdString(), "0.5");
}

// Sequence "no" converts one file: the dialog is a single choice, and when
// it hands back several names the user is told that only the first is
// converted, which it is.
TEST_F(DataImportFormTest, SequenceNoConvertsOnlyTheFirstOfSeveralNamesAndSaysSo) {
  using namespace importtest;
  std::filesystem::create_directories(dir.path() / "ORIGINAL");
  Settings.ImportDirectory = dir.file("ORIGINAL");
  std::vector<std::string> files;
  for (const char* name : {"A.DZT", "B.DZT", "C.DZT"}) {
    // The three files have identical contents, so the name of the output is what tells which one
    // was converted.
    Bytes b = DztHeader(100, 16, 1, 100);
    Append(b, DztScans16(21, 100));
    testsupport::WriteAllBytes(dir.file(std::string("ORIGINAL/") + name), b);
    files.push_back(dir.file(std::string("ORIGINAL/") + name));
  }
  form->show();
  ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "RADAN"));
  ASSERT_EQ(StartupState.ConversionSequence, kSequenceNo);
  if (form->CheckExistingFilesButton->isChecked())
    QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  // Starts as true so that the check below also fails if the dialog never ran.
  bool multiple = true;
  Dialogs::Reset();
  Dialogs::QueueModal("OpenDialog1", [&multiple, files] {
    multiple = ImportRunState.OpenDialog1.AllowMultiSelect;
    ImportRunState.OpenDialog1.Files = files;
    return int(platform::mrOk);
  });
  QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  EXPECT_FALSE(multiple);
  int warnings = 0;
  // Each exact match adds 1, so a missing, repeated or differently worded warning fails the test.
  for (const auto& m : Dialogs::Shown())
    warnings += m.Text == "sequence \"no\" allows one file only - of the 3 files chosen only A.DZT is converted";
  EXPECT_EQ(warnings, 1);
  std::vector<std::string> converted;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ROHDATA"))
    if (e.path().extension() == ".DAT") converted.push_back(e.path().filename().string());
  // The base name is filled up with underscores to eight characters: "A" gets seven. A single
  // expected entry also makes the unspecified order of the directory listing irrelevant.
  EXPECT_EQ(converted, std::vector<std::string>{"A_______.DAT"});
}

} // namespace

namespace {

// A manual name beyond ASCII, typed into the import window: the new profile
// is made under the name as typed (UTF-8 on disk, upper-cased as the
// program spells its profiles), and the edit keeps showing it as typed.
TEST_F(DataImportFormTest, AManualNameBeyondAsciiNamesTheProfileAsTyped) {
  using namespace importtest;
  // The project path itself holds spaces and UTF-8 letters, so the test covers directories as well
  // as the typed name.
  const std::string project = dir.file("Mein Projekt \xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F");
  for (const char* f : {"ROHDATA", "ORIGINAL"})
    std::filesystem::create_directories(project + "/" + f);
  // Replaces the project made by SetUp and must come before show.
  Settings.ProjectDirectory = project;
  Settings.ImportDirectory = project + "/ORIGINAL";
  Bytes b = DztHeader(100, 16, 1, 100);
  Append(b, DztScans16(21, 100));
  testsupport::WriteAllBytes(project + "/ORIGINAL/A.DZT", b);
  form->show();
  ASSERT_TRUE(widgettest::ChooseFromList(form->InputFormatBox, "RADAN"));
  ASSERT_TRUE(widgettest::ChooseFromList(form->FileNameSpecBox, "manual input"));
  if (form->CheckExistingFilesButton->isChecked())
    QTest::mouseClick(form->CheckExistingFilesButton, Qt::LeftButton);
  const QString typed = QString::fromUtf8("Linie_\xC3\xA4\xC3\x9F");
  form->FileNameEdit->clear();
  widgettest::TypeKeys(form->FileNameEdit, typed);
  // Makes sure the keys arrived intact, so that a later mismatch points to the import and not to
  // the typing.
  ASSERT_EQ(form->FileNameEdit->text(), typed);
  Dialogs::QueueModal("OpenDialog1", [project] {
    ImportRunState.OpenDialog1.Files = {project + "/ORIGINAL/A.DZT"};
    return int(platform::mrOk);
  });
  QTest::mouseClick(form->StartConversion, Qt::LeftButton);
  ASSERT_FALSE(ImportRunState.ImportFailed) << Dialogs::LastText();
  // Only the ASCII letters change case: "Linie_" becomes "LINIE_" while the bytes of the two last
  // letters stay the same. A hex escape takes in as many hex digits as follow, and the dot ends
  // the last one here.
  EXPECT_TRUE(std::filesystem::exists(project + "/ROHDATA/LINIE_\xC3\xA4\xC3\x9F.DAT"))
      << ProjectTree.ImportDataFileName;
  EXPECT_EQ(form->FileNameEdit->text(), typed);
  // Shown again from the import's state, the name still reads as typed.
  form->close();
  form->show();
  EXPECT_EQ(form->FileNameEdit->text(), typed);
}

} // namespace
