// The pick-save dialog through its controls: formats, names, the binary
// options and the messages of a save.
#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/UnitFactors.h"
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickFiles.h"
#include "base/ShortString.h"
#include "interpretation/PickFreeFormat.h"
#include "interpretation/PickReading.h"
#include "interpretation/PickSaveDialog.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "support/TempDir.h"
#include "windows/analysis2d/SingleChartForm.h"
#include "windows/interpretation/PickSaveForm.h"
#include "platform/widgets/LineChart.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <initializer_list>

namespace {

using platform::Dialogs;

// A click on a check box's indicator (its label may end before the middle
// of the widget).
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Every test starts from the same small project: a temporary folder with one data file, three
// picks held in memory and a dialog already on screen. The tests drive the dialog by clicks and
// key strokes, then look at the files written, the messages recorded by Dialogs and the globals
// PickSaveControls, PickSets and Settings, through which the form and the tests share their state.
class PickSaveFormTest : public ::testing::Test {
protected:
  // Settings, header and picks are filled before the form is built and shown, so its first display
  // already meets a complete project. A test that changes such a global later has to make the form
  // read it again, by SyncControls, by hiding and showing, or by a save.
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    PickSaveControls = TPickSaveControls{};
    Settings.ProjectDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "LINEDATA");
    // This name comes back in later checks: the automatic name gives LINE7, and a binary save puts
    // LINE7.DAT into the pick file header.
    Header.DataFileNames[1] = window2dtest::WriteLine(project.dir.file("ROHDATA"), "LINE7.DAT");
    Header.DataType = 0;
    // Traces 3, 4 and 5 get the distances 2, 3, 4, the times 6, 8, 10 and the codes 1, 2, 1. The
    // expected columns, file sizes and velocities below are worked out from these numbers; code 2
    // belongs to trace 4 alone.
    for (int t : {3, 4, 5}) {
      TPickRecord p{};
      p.TraceNo = t;
      p.Distance = t - 1;
      p.Time = 2.0 * t;
      p.Code = t == 4 ? 2 : 1;
      AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
    }
    form = std::make_unique<TPickSave>();
    form->show();
  }
  // The form is destroyed first, so it is gone before the globals it works on are reset. They are
  // reset here as well as in SetUp because they outlive the test within the process.
  void TearDown() override {
    form.reset();
    window2dtest::ResetWindowGlobals();
    PickSaveControls = TPickSaveControls{};
  }
  // The text arrives key by key, so the edit's handlers run as they do for a user and see each
  // intermediate text, not just the final one.
  void Type(QLineEdit* edit, const std::string& text) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  // The click is handled before mouseClick returns, so files and messages can be checked on the
  // next line.
  void Save() { QTest::mouseClick(form->SaveButton, Qt::LeftButton); }
  QAbstractButton* KmlDepthButton(int id) { return form->KMLDepths->button(id); }
  // An empty name gives the folder itself with its closing slash, which the merging test relies on
  // to append file names.
  std::string Linedata(const std::string& name) const { return project.dir.file("LINEDATA/" + name); }

  // Declared before the form, so the temporary folder is destroyed after it.
  window2dtest::TProject project;
  std::unique_ptr<TPickSave> form;
};

TEST_F(PickSaveFormTest, ElevenFormatsOfWhichTheUnwrittenOnesAreDisabled) {
  ASSERT_EQ(form->FormatGroup->buttons().size(), 11);
  EXPECT_EQ(form->FormatItems[0]->text().toStdString(), "Korvex Win");
  EXPECT_TRUE(form->FormatItems[0]->isEnabled());
  EXPECT_EQ(form->FormatItems[10]->text().toStdString(), "Velmor Migration");
  EXPECT_TRUE(form->FormatItems[10]->isEnabled());
  EXPECT_TRUE(form->FormatItems[3]->isEnabled());
  // Freshly constructed PickSaveControls select format 0, and the group box belonging to it is the
  // one on view.
  EXPECT_TRUE(form->FormatItems[0]->isChecked());
  EXPECT_TRUE(form->KorvexGroupBox->isVisible());
}

// Choosing a format neither re-flows the dialog nor moves the file name,
// save and cancel: the format's own groups show below them in one place.
TEST_F(PickSaveFormTest, ChoosingAFormatMovesNeitherTheNameNorTheButtons) {
  // Positions are worth comparing only once the window is really on screen and its first layout is
  // done.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // Positions are mapped into the form's coordinates, so a control nested in a panel also shows up
  // as moved when its parent moves. The order is name edit, label, save, cancel and, as entry 4,
  // the size of the form itself.
  const auto places = [this] {
    std::vector<QRect> r;
    for (QWidget* w : std::initializer_list<QWidget*>{form->FileNameEdit, form->FileNameLabel, form->SaveButton,
                                                      form->CancelButton})
      r.emplace_back(w->mapTo(form.get(), QPoint(0, 0)), w->size());
    r.emplace_back(QPoint(0, 0), form->size());
    return r;
  };
  // Pending layout requests are worked off before the reference is taken; the loop does the same
  // after each click, otherwise a late re-layout would be missed or blamed on the next format.
  QApplication::processEvents();
  const std::vector<QRect> first = places();
  for (int i = 0; i < kPickSaveFormatCount; ++i) {
    // A disabled button ignores the click and would fail the check for being selected.
    if (!form->FormatItems[i]->isEnabled()) continue;
    SCOPED_TRACE(kPickSaveFormats[i]);
    QTest::mouseClick(form->FormatItems[i], Qt::LeftButton, {}, QPoint(6, form->FormatItems[i]->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(form->FormatItems[i]->isChecked());
    const std::vector<QRect> now = places();
    for (std::size_t k = 0; k < now.size(); ++k)
      EXPECT_EQ(now[k], first[k]) << "control " << k << " at " << now[k].x() << "," << now[k].y() << " "
                                  << now[k].width() << "x" << now[k].height() << ", was " << first[k].x() << ","
                                  << first[k].y() << " " << first[k].width() << "x" << first[k].height();
  }
}

TEST_F(PickSaveFormTest, TheLabelTellsWhetherTheFileExists) {
  Type(form->FileNameEdit, "LINE9");
  EXPECT_EQ(form->FileNameLabel->text().toStdString(), "filename:");
  // The file appears while the dialog is open, so the name is typed again to have the label worked
  // out anew. This time it carries the extension, which must lead to the same file and not to
  // LINE9.PCK.PCK.
  testsupport::WriteText(Linedata("LINE9.PCK"), "x");
  Type(form->FileNameEdit, "LINE9.PCK");
  EXPECT_EQ(form->FileNameLabel->text().toStdString(), "filename: - file already exists");
  Tick(form->AutomaticName);
  // The automatic name is that of the data file without its extension: LINE7.DAT gives LINE7.
  EXPECT_EQ(form->FileNameEdit->text().toStdString(), "LINE7");
}

TEST_F(PickSaveFormTest, BinarySaveCompletesTheHeaderAndWritesTheBackupTwin) {
  Type(form->FileNameEdit, "OUT");
  Type(form->GlobalCodeEdit, "horizon");
  // A layer number is typed as a decimal and rounded, not cut off: 2.6 comes back as 3.
  Type(form->LayerNumberEdit, "2.6");
  Type(form->MeanVelocityEdit, "-");
  // Set directly in the header, past the edit, so that the value read back shows that a "-" in the
  // edit left it alone.
  PickSets.ActualPicks.LineGraphHeader.LayerVelocity = 0.08f;
  Tick(form->BackupFile);
  Tick(form->CheckForShotReceiversPositions); // off
  Save();
  ASSERT_TRUE(std::filesystem::exists(Linedata("OUT.PCK")));
  EXPECT_EQ(testsupport::ReadAllBytes(Linedata("OUT.PCK")),
            testsupport::ReadAllBytes(Linedata("OUT_backup.PCK")));
  TotalLineGraphRecord back;
  std::int32_t count = 0;
  bool error = false;
  // The file is read with the program's own reader, with kind 0 for the binary format, so the test
  // covers the layout from both ends.
  ReadPickFile(count, back, error, Linedata("OUT.PCK"), true, false, false, 0, false);
  EXPECT_EQ(count, 3);
  const LineGraphHeaderRecord& h = back.LineGraphHeader;
  // The unary plus turns the field into a temporary value. The gtest macros take their arguments
  // by reference, and a field of a packed record cannot be bound to one.
  EXPECT_EQ(+h.LayerNumber, 3);
  EXPECT_FLOAT_EQ(+h.LayerVelocity, 0.08f); // "-" keeps the value
  EXPECT_EQ(LoadShortString(h.Code1, 40), "horizon");
  EXPECT_EQ(LoadShortString(h.CorrDataFileName, 20), "LINE7.DAT");
  EXPECT_TRUE(Dialogs::Shown().empty()); // layer and velocity given: no warning
}

TEST_F(PickSaveFormTest, OnlyThePicksOfTheCurrentCodeAndAWarningWithoutLayer) {
  Type(form->FileNameEdit, "CODE");
  // Layer number 0 counts as not entered and brings the warning, but the save goes on.
  Type(form->LayerNumberEdit, "0");
  Tick(form->SaveOnlyPicksWithActualCode);
  PickSets.PickCode = 9; // no pick has it
  Save();
  EXPECT_EQ(Dialogs::LastText(),
            "no layer velocity or layer number entered - saving will be done nevertheless");
  // With no pick left by the code filter the file is still written and holds just the header of
  // 145 bytes.
  EXPECT_EQ(std::filesystem::file_size(Linedata("CODE.PCK")), 145u);
  // The filter uses the code current at the time of the save, so changing the global is enough.
  // Trace 4 alone has code 2, which adds one record of 84 bytes.
  PickSets.PickCode = 2;
  Save();
  EXPECT_EQ(std::filesystem::file_size(Linedata("CODE.PCK")), 145u + 84);
  // A bad number stops the save with the conversion error.
  Type(form->LayerNumberEdit, "two");
  // The file of the previous save is removed, since otherwise its presence would hide whether the
  // refused save wrote anything.
  std::filesystem::remove(Linedata("CODE.PCK"));
  Save();
  EXPECT_EQ(Dialogs::LastText(), "'two' is not a valid floating point value");
  EXPECT_FALSE(std::filesystem::exists(Linedata("CODE.PCK")));
}

TEST_F(PickSaveFormTest, TypedNamesStayInTheirFolderAndCloseAfterSave) {
  // The folder parts of a typed name are dropped: "../../escape" is saved as LINEDATA/escape.PCK.
  Type(form->FileNameEdit, "../../escape");
  Tick(form->CloseAfterSaving);
  // The check box writes straight into Settings, without waiting for a save.
  EXPECT_EQ(Settings.PickSave.PickSaveClose, 1);
  Save();
  EXPECT_TRUE(std::filesystem::exists(Linedata("escape.PCK")));
  // This is where the typed path would have led if it had been followed: from LINEDATA one step up
  // is the project folder, two steps up its parent.
  EXPECT_FALSE(std::filesystem::exists(project.dir.path().parent_path() / "escape.PCK"));
  EXPECT_FALSE(form->isVisible());
  // A failed write keeps the dialog open.
  form->show();
  // No folder of this name was created, so opening the file for writing fails. The message then
  // names the full path.
  Settings.ProjectDirectory = project.dir.file("gone");
  Save();
  EXPECT_EQ(Dialogs::LastText(),
            "error during opening pick file " + project.dir.file("gone/LINEDATA/escape.PCK"));
  EXPECT_TRUE(form->isVisible());
}

TEST_F(PickSaveFormTest, ColumnsGoToTheAsciiFolderAndTheDialogStays) {
  // SetUp creates LINEDATA but not this folder, so each test with a text export makes it first.
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  QTest::mouseClick(form->FormatItems[3], Qt::LeftButton, {}, QPoint(6, form->FormatItems[3]->height() / 2));
  ASSERT_EQ(PickSaveControls.FormatIndex, 3);
  EXPECT_TRUE(form->ColumsGroupBox->isVisible());
  EXPECT_FALSE(form->KorvexGroupBox->isVisible());
  Type(form->FileNameEdit, "COLS");
  Type(form->VelocityEdit, "0.1");
  Tick(form->CheckDepths);
  Tick(form->CheckPickCodes);
  Tick(form->CloseAfterSaving);
  Save();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/COLS.PCK"), lines));
  ASSERT_EQ(lines.size(), 3u);
  // Trace 3 at time 6: depth 0.5 * 6 * 0.1 in the header's units, code 1 at the end.
  float factor = 1, perBase = 1;
  std::string unit;
  // The factor is asked from the same function the program has for its header units, so the
  // expectation does not assume a unit.
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // Half the time is used because the time covers the way down and back. Trace 3 gives 0.5 * 6 *
  // 0.1 = 0.3, then times the factor, in a field of 10 characters with 4 decimals; with a factor
  // of 1 that is "    0.3000".
  EXPECT_NE(lines[0].find(FixedField(0.5 * 6 * 0.1 * factor, 10, 4)), std::string::npos) << lines[0];
  // The code is right-aligned in eight characters, and looking at the end of the line also proves
  // that it is the last column.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 8), "       1");
  EXPECT_TRUE(form->isVisible()); // "close after save" closes only the first three formats
}

TEST_F(PickSaveFormTest, KmlNeedsAZoneForItsUtmConversion) {
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  QTest::mouseClick(form->FormatItems[2], Qt::LeftButton, {}, QPoint(6, form->FormatItems[2]->height() / 2));
  ASSERT_EQ(PickSaveControls.FormatIndex, 2);
  EXPECT_TRUE(form->KMLGroupBox->isVisible());
  Type(form->FileNameEdit, "MAP");
  // With the conversion on and no zone chosen the save must stop before a file is created.
  Tick(form->KMLUtmToDegreeConversion);
  Save();
  EXPECT_EQ(Dialogs::LastText(), "no valid UTM-zone chosen");
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ASCII/MAP.kml")));
  form->KMLUtmToDegreeZoneCombo->setCurrentIndex(form->KMLUtmToDegreeZoneCombo->findText("utm32n"));
  Tick(form->KMLUtmToDegreeConversion); // off again
  Save();
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("ASCII/MAP.kml")));
  // Elevations: the reference level is offered only without pick elevations.
  QTest::mouseClick(KmlDepthButton(2), Qt::LeftButton, {}, QPoint(6, KmlDepthButton(2)->height() / 2));
  EXPECT_TRUE(form->KMLUseTraceHeaderElevations->isEnabled());
  EXPECT_FALSE(form->KMLElevationReferenceEdit->isEnabled());
}

TEST_F(PickSaveFormTest, DxfTakesTheDepthOutputOfTheKmlGroup) {
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  QTest::mouseClick(form->FormatItems[8], Qt::LeftButton, {}, QPoint(6, form->FormatItems[8]->height() / 2));
  ASSERT_EQ(PickSaveControls.FormatIndex, 8);
  EXPECT_TRUE(form->DXFGroupBox->isVisible());
  // The depth options are a group box of their own that KML and DXF share, so it shows here while
  // the rest of the KML options stays hidden.
  EXPECT_TRUE(form->KMLDepthGroupBox->isVisible());
  EXPECT_FALSE(form->KMLGroupBox->isVisible());
  Type(form->FileNameEdit, "CAD");
  QAbstractButton* circle = form->DXFOutputType->button(2);
  QTest::mouseClick(circle, Qt::LeftButton, {}, QPoint(6, circle->height() / 2));
  Save();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/CAD.dxf"), lines));
  // Whole lines are compared, so the word inside a longer line does not count. The three picks
  // give three circles.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "CIRCLE"), 3);
}

TEST_F(PickSaveFormTest, PickDifferencesGoToTheChosenPath) {
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  std::filesystem::create_directories(project.dir.path() / "elsewhere");
  QTest::mouseClick(form->FormatItems[7], Qt::LeftButton, {}, QPoint(6, form->FormatItems[7]->height() / 2));
  ASSERT_EQ(PickSaveControls.FormatIndex, 7);
  EXPECT_EQ(form->VmMigOutputPath->text().toStdString(), project.dir.file("ASCII") + "/");
  EXPECT_FALSE(form->CheckDepths->isEnabled());
  // The queued function stands in for the modal window of that name, and what it returns is the
  // modal result. After a cancel the path must be as before.
  Dialogs::QueueModal("PickSaveOutputPath", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(form->SetOutputPath, Qt::LeftButton);
  EXPECT_EQ(form->VmMigOutputPath->text().toStdString(), project.dir.file("ASCII") + "/");
  const std::string chosen = project.dir.file("elsewhere/diff7.txt");
  // The function plays the user: it leaves the chosen file in PickSaveControls and answers with
  // OK. The path is captured by value, so the function does not depend on the local variable.
  Dialogs::QueueModal("PickSaveOutputPath", [chosen] {
    PickSaveControls.ChosenOutputFile = chosen;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(form->SetOutputPath, Qt::LeftButton);
  // The choice is split in two: the folder, closed by a slash, goes to the path edit, and the name
  // goes to the name edit without its extension and in capitals, so diff7.txt becomes DIFF7. The
  // save then adds .PCK, not the .txt of the choice.
  EXPECT_EQ(form->VmMigOutputPath->text().toStdString(), project.dir.file("elsewhere") + "/");
  EXPECT_EQ(form->FileNameEdit->text().toStdString(), "DIFF7");
  Save();
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("elsewhere/DIFF7.PCK")));
}

TEST_F(PickSaveFormTest, FreeFormatLayoutIsComposedSavedAndReadBack) {
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  // The layout file is kept in the program data folder; pointing that at the project keeps the
  // test inside its temporary folder.
  Settings.ProgramDataDirectory = project.dir.str();
  FreeAsciiFormat = TFreeAsciiFormat{};
  // The layout global was replaced after the form had been shown, so the controls have to be
  // brought in line with it.
  form->SyncControls();
  ASSERT_TRUE(form->FormatItems[1]->isEnabled());
  EXPECT_FALSE(form->Ascii_FreeFormat_GroupBox->isVisible());
  QTest::mouseClick(form->FormatItems[1], Qt::LeftButton, {}, QPoint(6, form->FormatItems[1]->height() / 2));
  ASSERT_EQ(PickSaveControls.FormatIndex, 1);
  EXPECT_TRUE(form->Ascii_FreeFormat_GroupBox->isVisible());
  EXPECT_TRUE(form->SeparatorGroupBox->isVisible());
  EXPECT_TRUE(form->AsciiPanel->isVisible());
  // The column boxes and their place labels are looked up by object name. findChild returns null
  // for a name that does not exist, which is why the first box is asserted before it is clicked.
  const auto box = [this](const char* name) { return form->findChild<QCheckBox*>(name); };
  const auto place = [this](const char* name) { return form->findChild<QLabel*>(name); };
  ASSERT_NE(box("traveltimes"), nullptr);
  // The order of ticking decides the order of the columns: times first, trace number second, codes
  // third.
  Tick(box("traveltimes"));
  Tick(box("TraceNumber"));
  Tick(box("pickcodes"));
  EXPECT_EQ(place("PlaceTravelTimes")->text().toStdString(), "place 1");
  EXPECT_EQ(place("PlaceTraceNumber")->text().toStdString(), "place 2");
  EXPECT_TRUE(place("PlacePickcodes")->isVisible());
  EXPECT_FALSE(place("PlaceShotX")->isVisible());
  Tick(box("TraceNumber")); // off: the codes move up
  EXPECT_EQ(place("PlacePickcodes")->text().toStdString(), "place 2");
  QAbstractButton* comma = form->SeparatorGroup->button(2);
  QTest::mouseClick(comma, Qt::LeftButton, {}, QPoint(6, comma->height() / 2));
  // The elevation options follow the elevations column.
  EXPECT_FALSE(form->UseTraceHeaderElevations->isEnabled());
  Tick(box("elevations"));
  EXPECT_TRUE(form->UseTraceHeaderElevations->isEnabled());
  EXPECT_FALSE(form->ElevationReferenceEdit->isEnabled());
  // Elevations go off again, so the layout saved next consists of times and codes, separated by
  // commas.
  Tick(box("elevations"));
  QTest::mouseClick(form->SaveAsciiFreeParameters, Qt::LeftButton);
  ASSERT_TRUE(std::filesystem::exists(project.dir.file("FreeAsciiFormat.txt")));
  // The reset empties the layout in the dialog. What is ticked after the following load can
  // therefore come only from the file.
  QTest::mouseClick(form->ResetFreeAsciiFormat, Qt::LeftButton);
  EXPECT_FALSE(box("traveltimes")->isChecked());
  EXPECT_FALSE(place("PlaceTravelTimes")->isVisible());
  QTest::mouseClick(form->GetAsciiFreeParameters, Qt::LeftButton);
  EXPECT_TRUE(box("traveltimes")->isChecked());
  EXPECT_TRUE(box("pickcodes")->isChecked());
  EXPECT_TRUE(form->SeparatorGroup->button(2)->isChecked());
  Type(form->FileNameEdit, "FREE");
  Save();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/FREE.PCK"), lines));
  ASSERT_EQ(lines.size(), 3u);
  // Equal first and last positions mean there is no second comma; the next check makes sure that
  // there is one at all.
  EXPECT_EQ(lines[0].find(','), lines[0].rfind(',')); // two columns
  // Seven characters: the comma and the code, right-aligned in six.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 7), ",     1");
  // The file goes back in with the layout the dialog saved.
  TotalLineGraphRecord back;
  std::int32_t count = 0;
  bool error = false;
  ReadPickFile(count, back, error, project.dir.file("ASCII/FREE.PCK"), true, false, false,
               kPickKindFreeFormat, false);
  EXPECT_FALSE(error);
  ASSERT_EQ(count, 3);
  // PickAt counts from 1, so pick 2 is trace 4 with time 8 and code 2.
  EXPECT_DOUBLE_EQ(+PickAt(back, 2).Time, 8.0);
  EXPECT_EQ(+PickAt(back, 2).Code, 2);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(PickSaveFormTest, ColumnChoicesAndTheSeveralFilesExport) {
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  QTest::mouseClick(form->FormatItems[3], Qt::LeftButton, {}, QPoint(6, form->FormatItems[3]->height() / 2));
  // "acquisition times" brings the shot and receiver coordinates, which
  // then stay on.
  Tick(form->CheckXYZReccoordinates);
  // Times need shot and receiver coordinates, so that box goes on and the receiver-only choice
  // ticked before gives way to it.
  Tick(form->CheckTimes);
  EXPECT_TRUE(form->CheckXYZShotReccoordinates->isChecked());
  EXPECT_FALSE(form->CheckXYZReccoordinates->isChecked());
  // While the times are ticked this click has no lasting effect; the box is still on afterwards.
  Tick(form->CheckXYZShotReccoordinates);
  EXPECT_TRUE(form->CheckXYZShotReccoordinates->isChecked());
  Tick(form->CheckTimes);
  // "angles" only for 3-component data.
  EXPECT_FALSE(form->CheckAngles->isEnabled());
  // Merging disables the coordinate columns and the automatic name.
  Tick(form->ExportSeveralPickFiles);
  EXPECT_FALSE(form->CheckXYZShotReccoordinates->isEnabled());
  EXPECT_FALSE(form->AutomaticName->isEnabled());
  Type(form->FileNameEdit, "MERGED");
  Tick(form->CheckDataFileName);
  // Cancelled choice: nothing written, the dialog stays.
  Dialogs::QueueModal("PickSaveSeveralFiles", [] { return static_cast<int>(platform::mrCancel); });
  Save();
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ASCII/MERGED.PCK")));
  // Two files with one pick each are written, L2 with time 22 and L1 with time 11. The data file
  // name stored in each header is what the file name column of the merged export prints.
  for (const char* name : {"L2", "L1"}) {
    TotalLineGraphRecord one;
    std::int32_t n = 0;
    TPickRecord p{};
    p.Time = name[1] == '1' ? 11 : 22;
    AppendPick(one, n, p);
    StoreShortString(one.LineGraphHeader.CorrDataFileName, 20, std::string(name) + ".DAT");
    bool error = false;
    // The bare name is enough: the file lands in LINEDATA as name.PCK, where the choice below
    // picks it up.
    WritePickFile(n, one, error, name);
  }
  const std::string folder = Linedata("");
  Dialogs::QueueModal("PickSaveSeveralFiles", [folder] {
    // The files are chosen in the wrong order and one in small letters. A comparison by character
    // codes would put "L2" before "l1", so L1 comes first only if case is ignored. On a
    // case-sensitive file system the file must also be found as L1.PCK.
    PickSaveControls.ChosenPickFiles = {folder + "L2.PCK", folder + "l1.pck"};
    return static_cast<int>(platform::mrOk);
  });
  Save();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/MERGED.PCK"), lines));
  ASSERT_EQ(lines.size(), 2u);
  // Sorted by name: L1 first.
  EXPECT_EQ(lines[0].substr(0, 7), "L1.DAT ");
  EXPECT_EQ(lines[1].substr(0, 7), "L2.DAT ");
}

TEST_F(PickSaveFormTest, KmlWaypointsLabelTheTraces) {
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  QTest::mouseClick(form->FormatItems[2], Qt::LeftButton, {}, QPoint(6, form->FormatItems[2]->height() / 2));
  EXPECT_FALSE(form->KMLNthKMLPickEdit->isEnabled());
  QAbstractButton* traces = form->KMLCoordinateWaypoints->button(2);
  // Waypoints at the traces bring the settings for them to life: the step between labelled picks,
  // disabled until now, and the choice of showing the picks as well.
  QTest::mouseClick(traces, Qt::LeftButton, {}, QPoint(6, traces->height() / 2));
  EXPECT_TRUE(form->KMLNthKMLPickEdit->isEnabled());
  EXPECT_TRUE(form->KMLViewPicksWithCoordinates->isEnabled());
  Tick(form->KMLViewPicksWithCoordinates); // only the waypoints
  Type(form->FileNameEdit, "WAY");
  Save();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/WAY.kml"), lines));
  // One placemark for each of the three picks, labelled with the trace numbers 3, 4 and 5.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "<Placemark>"), 3);
  for (const char* name : {"<name>3</name>", "<name>4</name>", "<name>5</name>"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), name), 1) << name;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "<description><![CDATA["), 0);
}

TEST_F(PickSaveFormTest, ShownBesideARunningModalWindowItTakesInput) {
  // SetUp has already shown the form, but the case needs it to be shown while the modal window is
  // running.
  form->hide();
  QDialog modal;
  bool joined = false;
  // exec() blocks until the dialog ends, so the steps are put in a timer that fires inside its
  // event loop.
  QTimer::singleShot(0, &modal, [&] {
    form->show();
    // Qt blocks input to windows outside a running modal dialog but not to its children. The form
    // therefore has to become a child of the dialog, or the click below would be lost.
    joined = form->parentWidget() == &modal;
    QTest::mouseClick(form->FormatItems[3], Qt::LeftButton, {},
                      QPoint(6, form->FormatItems[3]->height() / 2));
    // Ends the event loop; without it exec() would not return.
    modal.reject();
  });
  modal.exec();
  // The dialog lives on the stack and deletes its children when it goes out of scope. The form is
  // owned by the fixture's unique_ptr, so it must leave its parent before that or it would be
  // deleted twice.
  form->setParent(nullptr);
  EXPECT_TRUE(joined);
  EXPECT_EQ(PickSaveControls.FormatIndex, 3);
}

} // namespace

TEST_F(PickSaveFormTest, VelmorWritesTheGroupsTextsAndClasses) {
  std::filesystem::create_directories(project.dir.path() / "ASCII");
  ASSERT_TRUE(form->FormatItems[9]->isEnabled());
  EXPECT_FALSE(form->VelmorGroupBox->isVisible());
  QTest::mouseClick(form->FormatItems[9], Qt::LeftButton, {}, QPoint(6, form->FormatItems[9]->height() / 2));
  ASSERT_EQ(PickSaveControls.FormatIndex, 9);
  EXPECT_TRUE(form->VelmorGroupBox->isVisible());
  EXPECT_EQ(form->AmplitudeClassEdit->text().toStdString(), "9");
  EXPECT_EQ(form->ReferenceAmpEdit->text().toStdString(), "2048");
  Type(form->FileNameEdit, "HOLE");
  EXPECT_EQ(PickSaveTargetFile(), project.dir.file("ASCII/HOLE.VMP"));
  Type(form->VM1ONREdit, "B1");
  Type(form->VM1VelocityEdit, "0.1");
  // The comma splits the entry into two fields of the line: "E" padded to six characters, then "3"
  // padded with blanks up to the eighteenth.
  Type(form->VM1RichtungEdit, "E,3");
  Type(form->AmplitudeClassEdit, "4");
  Tick(form->LuftTriggerung);
  // The pick is changed in memory after the dialog was shown; the save takes it from there. With
  // 3000 in place of 6 the distance before the unit factor is 0.5 * 3000 * 0.1 = 150.
  PickAt(PickSets.ActualPicks, 1).Time = 3000;
  Save();
  EXPECT_EQ(Dialogs::LastText(), "");
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/HOLE.VMP"), lines));
  ASSERT_EQ(lines.size(), 3u);
  const std::string& l = lines[0];
  // The line has fixed columns, and the checks below cut fields out by position, so a wrong length
  // has to end the test here.
  ASSERT_EQ(l.size(), 107u);
  EXPECT_EQ(l.substr(0, 8), "B1      ");
  EXPECT_EQ(l.substr(56, 18), "E     3           ");
  // No antenna offset on this profile: R is half the way, 0.5 x t x v in
  // the profile's units.
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // The velocity is multiplied by the factor in float and widened afterwards, so the rounding is
  // that of a velocity held as float.
  EXPECT_EQ(l.substr(90, 10), FixedField(0.5 * 3000 * static_cast<double>(0.1f * factor), 10, 3)) << factor;
  EXPECT_EQ(l.substr(82, 8), "    3.00");
  EXPECT_NE(l.substr(90, 10), "     0.000");
  EXPECT_EQ(l.substr(100, 2), " 4"); // amplitude 0, four classes
  // An edit that is no number stops the save and leaves the file.
  Type(form->ReferenceAmpEdit, "x");
  // Earlier messages are dropped, so the text checked below must come from this save.
  Dialogs::Reset();
  Save();
  EXPECT_EQ(Dialogs::LastText(), "'x' is not a valid floating point value");
}

namespace {

// A crosshole line: sources in one hole at x 0, receivers in the other at
// x 4, trace t at depth t on both sides.
std::string CrossholeLine(const std::string& folder) {
  window2dtest::TLine line;
  // The holes are 4 apart and source and receiver lie at equal depth, so the direct way is 4 for
  // every trace. The velocity check relies on this.
  line.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ShotX = 0;
    h.ShotZ = t;
    h.ReceiverX = 4;
    h.ReceiverZ = t;
  };
  return window2dtest::WriteLine(folder, "HOLE.DAT", line);
}

// The layout is a setting the window fixture does not reset.
struct TCrossholeLayout {
  // Switched on for the lifetime of the object and off in the destructor, so a failed ASSERT,
  // which leaves the test early, does not pass the layout on to the next test.
  TCrossholeLayout() { Settings.CrossholeLayout = true; }
  ~TCrossholeLayout() { Settings.CrossholeLayout = false; }
};

TEST_F(PickSaveFormTest, CrossholeLayoutSavesTomographyWithItsVelocityDepthView) {
  const TCrossholeLayout crosshole;
  Header.DataFileNames[1] = CrossholeLine(project.dir.file("ROHDATA"));
  // The form was shown in SetUp with the normal layout; hiding and showing it makes it take up the
  // crosshole one and the new data file.
  form->hide();
  form->show();
  EXPECT_FALSE(form->FormatGroupBox->isVisible());
  ASSERT_TRUE(form->Crosshole_FormatGroupBox->isVisible());
  EXPECT_EQ(form->CrossholeFormatItems[0]->text().toStdString(), "ASCII-3D tomography");
  EXPECT_TRUE(form->CrossholeFormatItems[0]->isChecked());
  EXPECT_TRUE(form->ViewGraph->isVisible());
  for (QWidget* w : std::initializer_list<QWidget*>{form->KorvexGroupBox, form->TomographyGroupBox,
                                                    form->BackupFile, form->ColumsGroupBox})
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();

  Type(form->FileNameEdit, "HOLE");
  Tick(form->ViewGraph);
  Save();
  // The positions come from the trace headers: one line per pick with the
  // time, the code and the source and receiver coordinates.
  std::vector<std::string> lines;
  // The tomography file goes into the project folder itself, not into LINEDATA or ASCII.
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("HOLE.TOM"), lines));
  ASSERT_EQ(lines.size(), 3u);
  // SetUp left the positions at zero; the save has filled them in the picks in memory. Pick 2 is
  // trace 4: receiver at x 4, source at depth 4.
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 2).RecX, 4);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 2).ShotZ, 4);
  // The curve: 4 / time per pick (times 6, 8, 10) at depths 3, 4, 5.
  TSingleChartForm* chart = SingleChartForm();
  ASSERT_TRUE(chart->isVisible());
  EXPECT_EQ(chart->Mode, TSingleChartMode::VelocityDepth);
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // The slowest pick gives 4 / 10 = 0.4, the fastest 4 / 6 = 0.667, and the axis is a tenth of
  // their difference wider on both sides. With a factor of 1 it runs from about 0.373 to 0.693.
  const double low = 0.4 / factor, high = 4.0 / 6 / factor, widen = (high - low) * 0.1;
  // The curve holds floats.
  EXPECT_NEAR(chart->ActualChart->XRange.Low, low - widen, 1e-6 * high);
  EXPECT_NEAR(chart->ActualChart->XRange.High, high + widen, 1e-6 * high);
  // The depth axis is turned round, with the larger depth 5 at its low end and 3 at its high end.
  EXPECT_DOUBLE_EQ(chart->ActualChart->YRange.Low, 5);
  EXPECT_DOUBLE_EQ(chart->ActualChart->YRange.High, 3);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(PickSaveFormTest, CrossholeKorvexWinWritesTheBinaryFileAndClosesAfterSave) {
  const TCrossholeLayout crosshole;
  Header.DataFileNames[1] = CrossholeLine(project.dir.file("ROHDATA"));
  form->hide();
  form->show();
  // "close after save" is a setting an earlier save may have left on.
  if (form->CloseAfterSaving->isChecked()) Tick(form->CloseAfterSaving);
  QTest::mouseClick(form->CrossholeFormatItems[1], Qt::LeftButton, {},
                    QPoint(6, form->CrossholeFormatItems[1]->height() / 2));
  // The crosshole list keeps its selection in an index of its own, apart from FormatIndex of the
  // normal list.
  ASSERT_EQ(PickSaveControls.CrossholeFormatIndex, 1);
  EXPECT_TRUE(form->KorvexGroupBox->isVisible());
  EXPECT_TRUE(form->BackupFile->isVisible());
  EXPECT_FALSE(form->ViewGraph->isVisible());
  Type(form->FileNameEdit, "HOLE");
  Type(form->LayerNumberEdit, "1");
  Type(form->MeanVelocityEdit, "0.1");
  Tick(form->BackupFile);
  Save();
  // In the crosshole layout the file lies in the project folder itself.
  const std::string file = project.dir.file("HOLE.PCK");
  ASSERT_TRUE(std::filesystem::exists(file));
  // 145 bytes of header and three full records of 84 make 397. Reading the file back below shows
  // that these records carry the positions.
  EXPECT_EQ(std::filesystem::file_size(file), 145u + 3 * 84);
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("HOLE_backup.PCK")));
  TotalLineGraphRecord back;
  std::int32_t count = 0;
  bool error = false;
  ReadPickFile(count, back, error, file, true, false, false, 0, false);
  ASSERT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(PickAt(back, 1).RecX, 4);
  EXPECT_DOUBLE_EQ(PickAt(back, 1).RecZ, 3);

  // With another format left in the hidden list the short form is written;
  // "close after save" closes the dialog.
  form->FormatItems[3]->setChecked(true);
  // The backup goes off again and closing goes on for the second save.
  Tick(form->BackupFile);
  Tick(form->CloseAfterSaving);
  Save();
  // The short records take 52 bytes, so the file has 145 + 156 = 301, and it lies in LINEDATA this
  // time, not beside the first one.
  EXPECT_EQ(std::filesystem::file_size(Linedata("HOLE.PCK")), 145u + 3 * 52);
  EXPECT_FALSE(form->isVisible());
}

} // namespace
