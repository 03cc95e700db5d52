// The project file-header table reached through the 2D window's "Edit
// se&veral FileHeaders": files chosen, a column interpolated by clicks,
// every row saved with the trace-header update of each file, the table
// emptied by a cancelled choice, typed cells that are no numbers, the
// option rules of the update group and the print of the table.
#include "windows/geometry/ProjectFileHeadersForm.h"

#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

// Gives each test its own project directory, a fresh shell environment and the startup windows,
// with the 2D window shown because the table is opened from its menu.
class ProjectFileHeadersFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The windows and options are globals, so they are put back to their defaults before the
    // startup windows are created; otherwise choices made by an earlier test would carry over.
    window2dtest::ResetWindowGlobals();
    TraceHeaderOptions = TTraceHeaderOptions{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    // SaveTableAndLoadTableKeepTheTexts expects its table in this directory.
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    Windows.DataAnalysis->show();
  }
  void TearDown() override {
    // The print test installs a global printer, which must not stay in place for the next test.
    platform::SetCurrentPrinter(nullptr);
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  // Writes a line of 5 traces into the project's ROHDATA directory. The receiver is at x = 1000 +
  // t, with t from 1, and y = 500, so a constant subtracted from either can be read off directly.
  std::string Line(const std::string& name) {
    window2dtest::TLine line;
    line.Traces = 5;
    line.Receiver = [](int t, double& x, double& y) {
      x = 1000 + t;
      y = 500;
    };
    return window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), name, line);
  }
  // Opens the table from the menu and runs use on it while it is shown.
  void WithTable(const std::function<void(TProjectFileHeadersForm&)>& use) {
    // Checks made inside use would pass unnoticed if the table never opened, so ran records that
    // it did. The trigger returns only after the queued function has finished, which is why
    // capturing by reference works here.
    bool ran = false;
    Dialogs::QueueModal("ProjectFileHeadersForm", [&] {
      ProjectFileHeadersForm->show();
      use(*ProjectFileHeadersForm);
      ran = true;
      return static_cast<int>(platform::mrOk);
    });
    Windows.DataAnalysis->ProjectFileHeaders1->trigger();
    EXPECT_TRUE(ran);
    // The global pointer is valid only while the table is open, so use must not keep the form.
    EXPECT_EQ(ProjectFileHeadersForm, nullptr);
  }
  // An empty list stands for a cancelled dialog, any other list for OK. The answer is queued
  // before the button is pressed, as the press runs the dialog.
  static void Choose(TProjectFileHeadersForm& f, const std::vector<std::string>& files) {
    Dialogs::QueueModal("OpenDialog1", [&f, files] {
      f.ChosenFiles = files;
      return static_cast<int>(files.empty() ? platform::mrCancel : platform::mrOk);
    });
    Press(f.LoadData);
  }
  // A check box takes clicks on its box and caption only, at its left.
  static void Press(QAbstractButton* b) {
    if (qobject_cast<QCheckBox*>(b))
      QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    else
      QTest::mouseClick(b, Qt::LeftButton);
  }
  static void ClickCell(QTableWidget* grid, int row, int column) {
    // visualItemRect is relative to the visible part of the grid. Without scrolling first, a cell
    // far to the right, such as column 13, could give a point outside the viewport and the click
    // would miss it.
    grid->scrollToItem(grid->item(row, column));
    const QRect r = grid->visualItemRect(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Types text into a cell through its editor.
  static void TypeCell(QTableWidget* grid, int row, int column, const QString& text) {
    ClickCell(grid, row, column);
    grid->editItem(grid->item(row, column));
    // The open editor is a line edit inside the viewport. An earlier one may still exist there for
    // a while, hidden and waiting to be deleted, so only a visible one is taken.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    // On failure this leaves TypeCell only; the calling test goes on with its next line.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Clicking the file name of the row ends the editing, as a user does.
    ClickCell(grid, row, 0);
  }
  // Types a name into an editable list, as a user may.
  static void TypeName(QComboBox* box, const char* name) {
    // The text goes through the box's line edit key by key, so the form sees the same changes as
    // when a user types, and the old name is replaced.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), name);
  }
  static std::string Cell(QTableWidget* grid, int row, int column) {
    return grid->item(row, column)->text().toStdString();
  }
  // Clears the global header before reading, so the values checked afterwards come from the
  // parameter file on disk and not from what the table left in memory.
  static void ReadBack(const std::string& dataFile) {
    Header = THeaderGlobals{};
    Header.ParameterFileName = ParameterFileNameOf(dataFile);
    ReadFileHeaderRecord(1, 0, 0);
  }

  // Declared before env, so the directory is removed last.
  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
};

TEST_F(ProjectFileHeadersFormTest, InterpolatedColumnAndSubtractedConstantsAreSaved) {
  std::vector<std::string> files;
  for (int i = 1; i <= 6; ++i)
    files.push_back(Line("LINE" + std::to_string(i) + ".DAT"));
  WithTable([&](TProjectFileHeadersForm& f) {
    // The files are chosen out of order on purpose; the table must sort them by name, LINE1 in row
    // 0 to LINE6 in row 5.
    Choose(f, {files[5], files[0], files[2], files[1], files[4], files[3]});
    QTableWidget* grid = f.StringGrid1;
    EXPECT_EQ(Cell(grid, 0, 0), "LINE1.DAT");
    EXPECT_EQ(Cell(grid, 5, 0), "LINE6.DAT");
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text().toStdString(), "x-start");
    EXPECT_EQ(grid->horizontalHeaderItem(12)->text().toStdString(), "S/R-distance");
    // Start times 10 in row 2 and 30 in row 6, then the rows between by clicks.
    TypeCell(grid, 1, 10, "10");
    TypeCell(grid, 5, 10, "30");
    // The button stays down while the two end cells are clicked and comes up by itself after the
    // second. Rows 1 to 5 are four steps apart, so each step adds (30 - 10) / 4 = 5.
    Press(f.Interpolate);
    ASSERT_TRUE(f.Interpolate->isChecked());
    ClickCell(grid, 1, 10);
    ClickCell(grid, 5, 10);
    EXPECT_FALSE(f.Interpolate->isChecked());
    const char* expected[] = {"10", "15", "20", "25", "30"};
    for (int r = 1; r <= 5; ++r)
      EXPECT_EQ(Cell(grid, r, 10), expected[r - 1]) << r;

    TypeName(f.UpdateTraceHeaders, "subtract constant value");
    // The same edit field serves several sources, and its label tells which value it takes:
    // "x-value:" here, "offset:" for the correction in profile direction.
    EXPECT_EQ(f.UpdateCorrectOffsetLabel->text().toStdString(), "x-value:");
    EXPECT_TRUE(f.UpdateCorrectOffsetEdit->isVisibleTo(&f));
    f.UpdateCorrectOffsetEdit->selectAll();
    QTest::keyClicks(f.UpdateCorrectOffsetEdit, "100");
    f.UpdateCorrectLatOffsetEdit->selectAll();
    QTest::keyClicks(f.UpdateCorrectLatOffsetEdit, "50");
    // Saving asks a question first, so the yes must be waiting before the button is pressed.
    Dialogs::QueueAnswer(platform::mrYes);
    Press(f.SaveButton);
    EXPECT_FALSE(f.SaveButton->isChecked());
  });
  for (int i = 0; i < 6; ++i) {
    ReadBack(files[static_cast<std::size_t>(i)]);
    // Row 0 was never touched and keeps start time 0; the other five take the interpolated column.
    const double start[] = {0, 10, 15, 20, 25, 30};
    EXPECT_DOUBLE_EQ(Header.StartTime, start[i]) << files[static_cast<std::size_t>(i)];
    const auto traces = testsupport::ReadSyntheticProfile(files[static_cast<std::size_t>(i)], true);
    ASSERT_EQ(traces.size(), 5u);
    for (int t = 0; t < 5; ++t) {
      // t counts from 0 here but the receiver function counts from 1, hence the + 1: the first
      // trace goes from 1001 to 901, and y from 500 to 450. The unary plus hands over a copy of
      // the value, so the macro takes no reference to the header field.
      EXPECT_DOUBLE_EQ(+traces[static_cast<std::size_t>(t)].Header.ReceiverX, 1000 + t + 1 - 100.0);
      EXPECT_DOUBLE_EQ(+traces[static_cast<std::size_t>(t)].Header.ReceiverY, 500 - 50.0);
    }
  }
}

TEST_F(ProjectFileHeadersFormTest, CancelledChoiceEmptiesTheTableAndBadCellsSaySo) {
  const std::string file = Line("LINE1.DAT");
  // Kept to show that the refused save further down leaves the parameter file byte for byte as it
  // was.
  const auto before = testsupport::ReadAllBytes(ParameterFileNameOf(file));
  WithTable([&](TProjectFileHeadersForm& f) {
    Choose(f, {file});
    EXPECT_EQ(Cell(f.StringGrid1, 0, 0), "LINE1.DAT");
    // A cell that is no number.
    TypeCell(f.StringGrid1, 0, 9, "abc");
    ASSERT_EQ(Cell(f.StringGrid1, 0, 9), "abc");
    // Interpolating from it: the conversion message.
    Press(f.Interpolate);
    ClickCell(f.StringGrid1, 0, 9);
    EXPECT_NE(Dialogs::LastText().find("abc"), std::string::npos) << Dialogs::LastText();
    Press(f.Interpolate);
    // Drops the conversion message, so the next text can only come from the update button.
    Dialogs::Reset();
    Press(f.UpdateButton);
    EXPECT_EQ(Dialogs::LastText(), "wrong input");
    EXPECT_EQ(Cell(f.StringGrid1, 0, 9), "1"); // the row shows the file's values again
    // An offset that is no number: the conversion message, nothing saved.
    f.UpdateCorrectOffsetEdit->setText("1x");
    // The save is confirmed with yes, so it is the bad offset that stops it and not the answer.
    Dialogs::QueueAnswer(platform::mrYes);
    Press(f.SaveButton);
    EXPECT_NE(Dialogs::LastText().find("1x"), std::string::npos) << Dialogs::LastText();
    EXPECT_EQ(testsupport::ReadAllBytes(ParameterFileNameOf(file)), before);
    // Cancelling does not keep the old rows: the count falls to 0 and the first cell holds a
    // single blank, not an empty text.
    Choose(f, {});
    EXPECT_EQ(ProjectHeaderTable.MultiFileCount, 0);
    EXPECT_EQ(Cell(f.StringGrid1, 0, 0), " ");
  });
}

TEST_F(ProjectFileHeadersFormTest, SaveTableAndLoadTableKeepTheTexts) {
  const std::string a = Line("LINE1.DAT"), b = Line("LINE2.DAT");
  WithTable([&](TProjectFileHeadersForm& f) {
    Choose(f, {a, b});
    TypeCell(f.StringGrid1, 1, 13, "second line");
    // Only the bare name is typed; the form adds the ASCII directory and the extension .TAB.
    Dialogs::QueueInput(std::string("GEOMETRY"));
    Press(f.SaveASCIITable);
    const std::string table = project.dir.str() + "/ASCII/GEOMETRY.TAB";
    ASSERT_TRUE(std::filesystem::exists(table)) << Dialogs::LastText();
    // Cuts the table down to one file, so the second row and its text can only come back from the
    // saved table.
    Choose(f, {a});
    // Tables are chosen in a dialog of their own, but the result is passed through the same
    // ChosenFiles as the data files.
    Dialogs::QueueModal("OpenDialog2", [&f, table] {
      f.ChosenFiles = {table};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.LoadASCIIButton);
    EXPECT_EQ(ProjectHeaderTable.MultiFileCount, 2);
    EXPECT_EQ(Cell(f.StringGrid1, 1, 0), "LINE2.DAT");
    EXPECT_EQ(Cell(f.StringGrid1, 1, 13), "second line");
  });
}

TEST_F(ProjectFileHeadersFormTest, UpdateOptionsFollowTheSourceAndTheOffsetBox) {
  WithTable([&](TProjectFileHeadersForm& f) {
    // isVisibleTo asks whether the field would be seen with the form shown, so it tests the
    // field's own hiding.
    EXPECT_FALSE(f.UpdateCorrectOffsetEdit->isVisibleTo(&f));
    TypeName(f.UpdateTraceHeaders, "correct for offset in profile direction");
    EXPECT_TRUE(f.UpdateCorrectOffsetSmooth->isVisibleTo(&f));
    EXPECT_EQ(f.UpdateCorrectOffsetLabel->text().toStdString(), "offset:");
    Press(f.CorrectForOffset);
    // Ticking the offset box sets the source list back to "no", so the two are not active
    // together.
    EXPECT_EQ(f.UpdateTraceHeaders->currentText().toStdString(), "no");
    EXPECT_TRUE(f.UpdateCorrectReadFromAsciiFile->isVisibleTo(&f));
    Press(f.UpdateCorrectReadFromAsciiFile);
    // The two places to read the offset from exclude each other: this press takes the tick off the
    // ASCII file. The value then comes from the file header, so the edit field is locked.
    Press(f.UpdateCorrectReadFromFileHeader);
    EXPECT_FALSE(f.UpdateCorrectReadFromAsciiFile->isChecked());
    EXPECT_FALSE(f.UpdateCorrectOffsetEdit->isEnabled());
    TypeName(f.UpdateTraceHeaders, "GPS-times");
    EXPECT_TRUE(f.GPSReadFromoneSingleFile->isVisibleTo(&f));
    EXPECT_EQ(f.ConsiderBlankGPSLines->text().toStdString(), "max.dev.time 1s");
    EXPECT_FALSE(f.UtmToDegreeZoneCombo->isEnabled());
    // The zone list stays locked until a conversion that needs a zone is chosen.
    TypeName(f.UTMConversion, "UTM-DEGREE-conversion");
    EXPECT_TRUE(f.UtmToDegreeZoneCombo->isEnabled());
    EXPECT_EQ(f.UTMConversion->count(), 7);
    // This press switches the fixed increment off, which is why MarkerRelocate answers below with
    // a message.
    Press(f.FixTraceIncrement);
    EXPECT_FALSE(f.FixEndCoordinate->isEnabled());
    Dialogs::Reset();
    Press(f.MarkerRelocate);
    EXPECT_EQ(Dialogs::LastText(), "markerrelocate only supported with FixTraceIncrement activated");
  });
}

TEST_F(ProjectFileHeadersFormTest, PrintButtonPrintsTheTable) {
  const std::string file = Line("LINE1.DAT");
  const std::string pdf = project.dir.str() + "/table.pdf";
  platform::SetCurrentPrinter(std::make_shared<platform::TPdfPrinter>(pdf, 150));
  WithTable([&](TProjectFileHeadersForm& f) {
    Choose(f, {file});
    // The cancelled print comes first, while no PDF exists yet; after a real print the check for a
    // missing file would mean nothing.
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrCancel); });
    Press(f.PrintButton);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    Press(f.PrintButton);
  });
  // Checked before the possible skip, so the printing itself is tested even where pdftotext is not
  // installed.
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Dialogs::LastText();
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  QProcess p;
  // The dash makes pdftotext write to standard output, where the test picks the text up.
  p.start("pdftotext", {QString::fromStdString(pdf), "-"});
  p.waitForFinished(30000);
  const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("LINE1.DAT")) << text.toStdString();
  EXPECT_TRUE(text.contains("trace-inc."));
}

} // namespace
