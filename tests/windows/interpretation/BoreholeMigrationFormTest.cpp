// The borehole window and the "Velmor Migration" save through their
// controls: "&Borehole" of the 2D window with its file choice, the
// migration group of the pick-save dialog (angle grid, "save", "load",
// "reset", "mark") and the save's questions and messages.
#include "WindowTestFixture.h"

#include "datafile/ProjectTree.h"
#include "graphics/BoreholeDrawing.h"
#include "interpretation/BoreholeMigration.h"
#include "interpretation/BoreholeTrajectory.h"
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickSaveDialog.h"
#include "interpretation/PickSaveMigration.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "cube3d/CubeViewState.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "platform/widgets/Rot3DView.h"
#include "windows/cube3d/Cube3DForm.h"
#include "windows/shell/ControlBinding.h"
#include "windows/interpretation/BoreholeForm.h"
#include "windows/interpretation/PickSaveForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Dialogs;

// Clicks near the left edge, on the box itself: Qt ignores a click in the empty space right of the
// label, where the centre of a wide check box may lie. It toggles, so a box already ticked is
// cleared.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Starts a test with the startup windows open, a line of 10 traces loaded in the 2D window, a
// trajectory file on disk that is not yet loaded, and one pick per trace.
class BoreholeMigrationFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    // Points the project at the temporary directory before any file is chosen; the migration's
    // results are expected in its ASCII folder.
    Settings.ProjectDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    BoreholeFileName.clear();
    VMAngles.fill(0);
    MigrationControls = TMigrationControls{};
    PickSaveControls = TPickSaveControls{};
    Window().show();
    const std::string line =
        window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "HOLE1.DAT");
    // The answer to the file choice is laid down first, because the dialog is opened and answered
    // within trigger().
    window2dtest::ChooseFiles({line});
    Window().rohdata1->trigger();
    QCoreApplication::processEvents();
    // A straight hole along the 10 traces (positions 0..9), 2 below a plane.
    std::string text;
    // Two points, (0, 0, -2) and (0, 9, -2), make the hole. The values stand after 48 blanks in
    // fields of 12, 12 and 10 characters, so the blanks must be kept.
    for (int y : {0, 9})
      text +=
          std::string(48, ' ') + FixedField(0, 12, 3) + FixedField(y, 12, 3) + FixedField(-2, 10, 3) + "\n";
    trajectory = project.dir.file("HOLE.TRJ");
    testsupport::WriteText(trajectory, text);
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
    for (int t = 1; t <= 10; ++t) {
      TPickRecord p{};
      p.TraceNo = t;
      p.Distance = t - 1;
      // There and back: 40 x 0.1 / 2 = 2, the distance that the migration test expects from the
      // hole.
      p.Time = 2 * 2 / 0.1; // 2 from the hole at 0.1
      p.Code = 30;
      AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
    }
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
    PickSaveControls = TPickSaveControls{};
    MigrationControls = TMigrationControls{};
    BoreholeFileName.clear();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  // Opens the pick-save dialog and picks format item 10, which brings up the migration group.
  // Tests call this before touching its controls.
  TPickSave& Save() {
    TPickSave& s = *Windows.PickSave;
    s.show();
    QTest::mouseClick(s.FormatItems[10], Qt::LeftButton, {}, QPoint(6, s.FormatItems[10]->height() / 2));
    return s;
  }
  // Goes through key events instead of setText, so the edit reacts as it does to a user. The old
  // text is cleared first because typed keys are inserted.
  void Type(QLineEdit* edit, const std::string& text) {
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  // Edits the angle in column 1; column 0 holds the code. F2 opens the cell editor, a child of the
  // viewport, SelectAll lets the typed text replace the old, and Return commits it. A failed
  // ASSERT leaves this helper but not the calling test.
  void TypeCell(QTableWidget* grid, int row, const std::string& text) {
    grid->setCurrentCell(row, 1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* editor = grid->viewport()->focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keySequence(editor, QKeySequence::SelectAll);
    QTest::keyClicks(editor, QString::fromStdString(text));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the item takes the text queued
  }
  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string trajectory;
};

TEST_F(BoreholeMigrationFormTest, BoreholeMenuShowsTheTrajectoryAndClosesItAgain) {
  window2dtest::ChooseFiles({trajectory});
  Window().Borehole1->trigger();
  ASSERT_TRUE(Window().Borehole1->isChecked());
  // QPointer turns null when the form is deleted, which the check after closing relies on; a plain
  // pointer would dangle.
  QPointer<TBoreholeForm> form = Window().findChild<TBoreholeForm*>("BoreholeForm");
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle().toStdString(), "borehole");
  EXPECT_EQ(BoreholeFileName, trajectory);
  EXPECT_EQ(BoreholeViewMode, 0);
  // A horizontal hole lies on the bottom line, black.
  const TCanvas& c = form->Picture.Canvas();
  EXPECT_EQ(c.Pixel(c.Width() / 2, c.Height() - 5), clBlack);
  form->resize(500, 200);
  QCoreApplication::processEvents();
  Window().Borehole1->trigger(); // unchecked: the window goes
  QCoreApplication::processEvents();
  // Qt's processEvents() does not carry out a deleteLater() made outside an event loop, so the
  // pending deletion is delivered explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form);
  EXPECT_EQ(Settings.Borehole.BoreholeWindowWidth, 500);
  // Cancelling the file choice shows nothing.
  window2dtest::ChooseFiles({});
  Window().Borehole1->trigger();
  EXPECT_FALSE(Window().findChild<TBoreholeForm*>("BoreholeForm"));
}

TEST_F(BoreholeMigrationFormTest, VelmorMigrationWritesTheReflectorsAndShowsThem) {
  TPickSave& s = Save();
  ASSERT_TRUE(s.VMMigGroupBox->isVisible());
  EXPECT_TRUE(s.VmMigOutputPath->isVisible());
  EXPECT_EQ(s.VmMigOutputPath->text().toStdString(), project.dir.file("ASCII") + "/");
  // Rows go in steps of 25 codes: row 2 begins at 50, and row 399 at 9975.
  ASSERT_EQ(s.VM2AngleStringGrid->rowCount(), 400);
  EXPECT_EQ(s.VM2AngleStringGrid->item(2, 0)->text().toStdString(), "50");
  TypeCell(s.VM2AngleStringGrid, 1, "90"); // codes 25..49: "RECHTS"
  Type(s.FileNameEdit, "MIG");
  Type(s.VM2VelocityEdit, "0.1");
  Tick(s.VMUseRotationAroundZ); // unchecked: the sector itself

  // "No" to the question: nothing.
  Dialogs::Reset();
  // The answer has to be queued before the click, since the question is put and answered inside
  // it.
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(s.SaveButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "you want to do a migration with the actual direction settings?");
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ASCII/MIG.VMZ")));

  // "&Borehole" unchecked: the trajectory is asked for.
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrYes);
  window2dtest::ChooseFiles({trajectory});
  QTest::mouseClick(s.SaveButton, Qt::LeftButton);
  // The one dialog is the question itself; a successful save adds no message.
  EXPECT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(BoreholeFileName, trajectory);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/MIG.VMZ"), lines));
  // One line per pick, and all ten are at the same distance from the hole, so any line would do.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[4].substr(0, 16), "0030          90");
  // At 90 degrees the distance of 2 goes entirely sideways: x = 0 + 2, while the depth stays at
  // the hole's -2.
  EXPECT_NEAR(std::stod(lines[4].substr(32, 12)), 2, 1e-3); // 2 to the right of the hole
  EXPECT_NEAR(std::stod(lines[4].substr(56, 10)), -2, 1e-3);
  std::vector<std::string> angles;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/MIG.VMA"), angles));
  ASSERT_EQ(angles.size(), 400u);
  // Two fields of 6 characters, first code and angle; the second line belongs to grid row 1.
  EXPECT_EQ(angles[1], "    25    90");
  EXPECT_TRUE(std::filesystem::exists(project.dir.file("ASCII/emrbohr.txt")));
  TBoreholeForm* form = Window().findChild<TBoreholeForm*>("BoreholeForm");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  // The migration opens the borehole window in view mode 1, the menu in mode 0.
  EXPECT_EQ(BoreholeViewMode, 1);
}

// "3DView": the cube view shows the resampled hole in red and the migrated
// reflector points in blue, and "load" draws them again.
TEST_F(BoreholeMigrationFormTest, TheMigrationShowsItsResultInTheCubeViewWith3DView) {
  TPickSave& s = Save();
  Type(s.FileNameEdit, "MIG");
  Type(s.VM2VelocityEdit, "0.1");
  Tick(s.VM3DView);
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrYes);
  window2dtest::ChooseFiles({trajectory});
  QTest::mouseClick(s.SaveButton, Qt::LeftButton);
  QCoreApplication::processEvents();
  TCube3DForm* cube = TCube3DForm::Instance();
  ASSERT_NE(cube, nullptr) << Dialogs::LastText();
  EXPECT_EQ(CubeView.Cube3DDataType, 5);
  EXPECT_EQ(CubeView.AuxiliaryFileName, project.dir.file("ASCII/MIG.VMZ"));
  EXPECT_TRUE(cube->NoXYDistortion->isVisible());
  EXPECT_FALSE(cube->Panel4->isVisible());
  std::vector<std::string> hole;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/emrbohr.txt"), hole));
  const auto& marks = cube->Rot3D1->Marks();
  // One mark per line of the resampled hole, followed by the 10 reflector points; the order
  // matters for the colour checks on the first and last mark.
  ASSERT_EQ(marks.size(), hole.size() + 10);
  // Colours have red in the lowest byte, so 0x0000FF is red and 0xFF0000 blue.
  EXPECT_EQ(marks.front().Color, 0x0000FFu);
  EXPECT_EQ(marks.back().Color, 0xFF0000u);
  QTest::mouseClick(cube->LoadData, Qt::LeftButton);
  // Loading must replace the marks: were they appended, the count would double.
  EXPECT_EQ(cube->Rot3D1->Marks().size(), hole.size() + 10);
  cube->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TCube3DForm::Instance(), nullptr);
}

// Both refusals come after the question has been answered with yes. The velocity is checked before
// a trajectory is asked for, so the first attempt needs no file choice.
TEST_F(BoreholeMigrationFormTest, TheSaveRefusesWithoutVelocityOrTrajectory) {
  TPickSave& s = Save();
  Type(s.FileNameEdit, "MIG");
  Type(s.VM2VelocityEdit, "0");
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(s.SaveButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "velocity <= 0");
  Type(s.VM2VelocityEdit, "0.1");
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrYes);
  // An empty list stands for a cancelled file choice.
  window2dtest::ChooseFiles({});
  QTest::mouseClick(s.SaveButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(), "no borehole line loaded");
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("ASCII/MIG.VMZ")));
}

TEST_F(BoreholeMigrationFormTest, AnglesAreSavedResetLoadedAndMarked) {
  TPickSave& s = Save();
  Type(s.FileNameEdit, "DIRS");
  // First and last row are used to catch an index that is off by one: row r belongs to VMAngles[r
  // + 1], so row 399 is VMAngles[400].
  TypeCell(s.VM2AngleStringGrid, 0, "45");
  TypeCell(s.VM2AngleStringGrid, 399, "314");
  QTest::mouseClick(s.VM2SaveAngles, Qt::LeftButton);
  const std::string file = project.dir.file("ASCII/DIRS.VMA");
  ASSERT_TRUE(std::filesystem::exists(file));
  // Clears grid and array, so that the values found after loading can only come from the file.
  QTest::mouseClick(s.VM2ResetAngles, Qt::LeftButton);
  EXPECT_EQ(s.VM2AngleStringGrid->item(0, 1)->text().toStdString(), "0");
  EXPECT_EQ(VMAngles[400], 0);
  // The function plays the user in the modal dialog: it enters the chosen file and returns the
  // button pressed. It must be queued before "load" is clicked.
  Dialogs::QueueModal("PickSaveLoadAngles", [file] {
    MigrationControls.ChosenAnglesFile = file;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(s.VM2LoadAngles, Qt::LeftButton);
  EXPECT_EQ(VMAngles[1], 45);
  EXPECT_EQ(VMAngles[400], 314);
  EXPECT_EQ(s.VM2AngleStringGrid->item(399, 1)->text().toStdString(), "314");
  // A file that cannot be read changes nothing.
  Dialogs::QueueModal("PickSaveLoadAngles", [this] {
    MigrationControls.ChosenAnglesFile = project.dir.file("ASCII/NONE.VMA");
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(s.VM2LoadAngles, Qt::LeftButton);
  EXPECT_EQ(VMAngles[1], 45);
  // "mark": code 30 lies in the groups of 0 and 25 (within 100 of them).
  QTest::mouseClick(s.VM2ActualizeAngleColors, Qt::LeftButton);
  EXPECT_EQ(s.VM2AngleStringGrid->item(0, 0)->text().toStdString(), "! 0");
  EXPECT_EQ(s.VM2AngleStringGrid->item(1, 0)->text().toStdString(), "! 25");
  // Code 30 is less than 100 away from 50 too, but lies below it, and a group is marked for codes
  // from its own start upwards.
  EXPECT_EQ(s.VM2AngleStringGrid->item(2, 0)->text().toStdString(), "50");
}

} // namespace
