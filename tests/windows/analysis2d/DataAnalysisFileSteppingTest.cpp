// "next" and "prev." of the 2D window's tool row and their keys F11/F12:
// the primary line walks through the profiles of its folder, pressed on the
// real buttons and keys, with picks and refused files through the window.
#include "WindowTestFixture.h"

#include "analysis2d/Autoscroll.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/PickCommands.h"
#include "geometry/LineMap.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/shell/WindowRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

namespace {

using platform::Dialogs;

// Drives the 2D window's file stepping and checks which line each box ends up with. The fixture
// writes three profiles of 10, 12 and 14 traces into one folder, so the trace count in an info
// line proves that the data was loaded, not just the name changed. Tests queue a file choice and
// trigger the menu to open a line, then click, send keys or start the automatic walk. The outcome
// is read from the global header and the boxes, and because that state is process-wide, the
// fixture resets it before and after the test.
window2dtest::TLine LineOf(int traces) {
  window2dtest::TLine line;
  line.Traces = traces;
  return line;
}

// Slot 1 of the header and of the boxes holds the primary line, slot 2 the second one. GoogleTest
// builds a new fixture for each test, so the project folder and its three files are fresh every
// time.
class DataAnalysisFileSteppingTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    // Window() dereferences the registry's pointer, so the windows have to be created before
    // anything below uses it.
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "LINEDATA");
    // Three lines told apart by their trace counts.
    a = window2dtest::WriteLine(project.dir.file("PROCDATA"), "A.01T");
    // A above is written with the default line, which has 10 traces; B and C get their own counts.
    b = window2dtest::WriteLine(project.dir.file("PROCDATA"), "B.01T", LineOf(12));
    c = window2dtest::WriteLine(project.dir.file("PROCDATA"), "C.01T", LineOf(14));
    Window().show();
  }
  void TearDown() override {
    // The environment goes before the globals are reset, so nothing its teardown leaves in them
    // reaches the next test.
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  // The answer is queued before the trigger because the load runs inside trigger(). A failed
  // ASSERT leaves only this helper, not the calling test.
  void Open(const std::string& file) {
    window2dtest::ChooseFiles({file});
    Window().procdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], file) << Dialogs::LastText();
  }
  void Press(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void OpenSecond(const std::string& file) {
    window2dtest::ChooseFiles({file});
    Window().procdata2->trigger();
    ASSERT_EQ(Header.DataFileNames[2], file) << Dialogs::LastText();
  }
  QToolButton* Both() { return Window().findChild<QToolButton*>("SpeedButton22"); }
  QToolButton* SecondOnly() { return Window().findChild<QToolButton*>("SpeedButton23"); }
  QToolButton* FileWalk() { return Window().findChild<QToolButton*>("AutoScrollNextFile"); }
  // The lines boxes 1 and 2 show, as their info lines name them.
  void ExpectLines(const std::string& first, int firstTraces, const std::string& second, int secondTraces) {
    ExpectShown(first, firstTraces);
    EXPECT_EQ(Header.DataFileNames[2], second);
    EXPECT_NE(DataAnalysisBox(2).Info.Caption.find("traces: " + std::to_string(secondTraces)),
              std::string::npos)
        << DataAnalysisBox(2).Info.Caption;
  }
  QToolButton* Next() { return Window().findChild<QToolButton*>("SpeedButton18"); }
  QToolButton* Previous() { return Window().findChild<QToolButton*>("SpeedButton19"); }
  // The line box 1 shows, as its info line names it.
  void ExpectShown(const std::string& file, int traces) {
    EXPECT_EQ(Header.DataFileNames[1], file);
    EXPECT_NE(DataAnalysisBox(1).Info.Caption.find("traces: " + std::to_string(traces)), std::string::npos)
        << DataAnalysisBox(1).Info.Caption;
  }
  // Saves one pick per given trace number and returns the path of the file written. Trace numbers
  // start at 1 while distances start at 0, so trace 7 gets distance 6.
  std::string PickFileOfLine(const std::string& name, const std::vector<int>& traces) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    for (int t : traces) {
      TPickRecord p{};
      p.TraceNo = t;
      p.Distance = t - 1;
      p.Time = 5;
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, name);
    EXPECT_FALSE(error);
    const std::string path = PickFiles.LastPickFileName;
    // Writing leaves the path in this global. Clearing it means that a later match can only come
    // from the step loading the file.
    PickFiles.LastPickFileName.clear();
    return path;
  }

  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string a, b, c;
};

// Buttons and keys are mixed on the way A, B, C and back, so both have to work from the same
// position in the folder.
TEST_F(DataAnalysisFileSteppingTest, ButtonsAndKeysWalkThroughTheFolderAndStopAtItsEnds) {
  ASSERT_NE(Next(), nullptr);
  ASSERT_NE(Previous(), nullptr);
  EXPECT_EQ(Next()->text(), "next");
  EXPECT_EQ(Previous()->text(), "prev.");
  Open(a);
  ExpectShown(a, 10);

  Press(Next());
  ExpectShown(b, 12);
  QTest::keyClick(&Window(), Qt::Key_F11);
  ExpectShown(c, 14);
  // No further file: the line stays.
  Press(Next());
  ExpectShown(c, 14);

  QTest::keyClick(&Window(), Qt::Key_F12);
  ExpectShown(b, 12);
  Press(Previous());
  ExpectShown(a, 10);
  QTest::keyClick(&Window(), Qt::Key_F12);
  ExpectShown(a, 10);
  // Reaching either end is silent; a message box would have left its text here.
  EXPECT_TRUE(Dialogs::LastText().empty()) << Dialogs::LastText();
}

TEST_F(DataAnalysisFileSteppingTest, TheCompactLayoutHasNoStepButtons) {
  EXPECT_FALSE(Next()->isHidden());
  EXPECT_FALSE(Previous()->isHidden());
  // Changing the setting alone moves nothing on screen; the layout is applied when FormShow runs.
  Settings.CompactLayout = true;
  Window().FormShow();
  EXPECT_TRUE(Next()->isHidden());
  EXPECT_TRUE(Previous()->isHidden());
}

TEST_F(DataAnalysisFileSteppingTest, TheCompactAndCrossholeLayoutsStepBothLinesWithoutTheChoice) {
  ASSERT_NE(Both(), nullptr);
  ASSERT_NE(SecondOnly(), nullptr);
  EXPECT_EQ(Both()->text(), "1/2.");
  EXPECT_EQ(SecondOnly()->text(), "2.");
  EXPECT_FALSE(Both()->isHidden());
  EXPECT_FALSE(SecondOnly()->isHidden());
  EXPECT_FALSE(Both()->isChecked());
  // Each pass sets both flags, so exactly one of the two layouts is on. The hidden "1/2." button
  // must still be down, in the widget and in the mirrored control state alike.
  for (bool compact : {true, false}) {
    SCOPED_TRACE(compact ? "compact" : "crosshole");
    window2dtest::ResetWindowGlobals();
    Settings.CompactLayout = compact;
    Settings.CrossholeLayout = !compact;
    Window().FormShow();
    EXPECT_TRUE(Both()->isHidden());
    EXPECT_TRUE(SecondOnly()->isHidden());
    EXPECT_TRUE(Both()->isChecked());
    EXPECT_TRUE(DataAnalysisState.Controls.SpeedButton22);
    EXPECT_FALSE(DataAnalysisState.Controls.SpeedButton23);
  }
}

// Pressing one button releases the other, yet pressing the button that is down releases it too,
// which an ordinary exclusive group would not allow.
TEST_F(DataAnalysisFileSteppingTest, TheSecondLineButtonsAreAPairThatMayBothBeUp) {
  Press(Both());
  EXPECT_TRUE(Both()->isChecked());
  Press(SecondOnly());
  EXPECT_TRUE(SecondOnly()->isChecked());
  EXPECT_FALSE(Both()->isChecked());
  EXPECT_FALSE(DataAnalysisState.Controls.SpeedButton22);
  Press(SecondOnly());
  EXPECT_FALSE(SecondOnly()->isChecked());
  EXPECT_FALSE(Both()->isChecked());
  EXPECT_FALSE(DataAnalysisState.Controls.SpeedButton23);
}

TEST_F(DataAnalysisFileSteppingTest, WithTwoLinesNextStepsThePrimaryAloneTheSecondAloneOrBoth) {
  Open(a);
  OpenSecond(b);
  ExpectLines(a, 10, b, 12);
  // Neither down: the second line stays.
  Press(Next());
  ExpectLines(b, 12, b, 12);
  Press(Previous());
  ExpectLines(a, 10, b, 12);

  // With "2." down only box 2 moves, from B to C, and a further step finds no file and changes
  // nothing.
  Press(SecondOnly());
  Press(Next());
  ExpectLines(a, 10, c, 14);
  Press(Next());
  ExpectLines(a, 10, c, 14);
  Press(Previous());
  ExpectLines(a, 10, b, 12);

  // Pressing "1/2." has to release "2.", otherwise the next step would still move the second line
  // alone.
  Press(Both());
  ASSERT_FALSE(SecondOnly()->isChecked());
  Press(Next());
  ExpectLines(b, 12, c, 14);
  // The second line is at the end of its folder: both lines stay.
  Press(Next());
  ExpectLines(b, 12, c, 14);
  QTest::keyClick(&Window(), Qt::Key_F12);
  ExpectLines(a, 10, b, 12);
  // Now the primary is at the start: nothing moves.
  QTest::keyClick(&Window(), Qt::Key_F12);
  ExpectLines(a, 10, b, 12);
  EXPECT_TRUE(Dialogs::LastText().empty()) << Dialogs::LastText();
}

// BB sorts between B and C, so it is the second line's next file, while the primary's next file,
// B, is sound. The primary must not move ahead on its own when its partner cannot follow.
TEST_F(DataAnalysisFileSteppingTest, BothLinesStayWhenTheSecondLinesNeighbourIsRefused) {
  window2dtest::TLine broken;
  broken.TraceIncrement = 0;
  const std::string bad = window2dtest::WriteLine(project.dir.file("PROCDATA"), "BB.01T", broken);
  Open(a);
  OpenSecond(b);
  Press(Both());
  Press(Next());
  EXPECT_EQ(Dialogs::LastText(), "traceincrement <= 0");
  ExpectLines(a, 10, b, 12);
  // The header must still describe A; a step taken halfway would leave B's 12 traces here.
  EXPECT_EQ(Header.TraceCount, 10);
}

TEST_F(DataAnalysisFileSteppingTest, TheFileWalkPassesThroughTheFolderBothWays) {
  ASSERT_NE(FileWalk(), nullptr);
  EXPECT_TRUE(FileWalk()->isEnabled());
  Open(a);
  // No pause between the steps. The press that starts the walk returns only when the walk has
  // ended, so the checks can follow it directly.
  Window().AutoScrollDelay->setValue(0);
  Press(FileWalk());
  ASSERT_TRUE(Autoscroll.AutoScrollNextFile);
  Press(Window().SpeedButton1);
  // A, then B and C; the step after C finds no further file.
  EXPECT_EQ(Autoscroll.Steps, 3);
  ExpectShown(c, 14);
  EXPECT_TRUE(Window().SpeedButton3->isChecked());
  EXPECT_FALSE(AutoscrollRunning());
  EXPECT_FALSE(DataAnalysisState.ScrollInProgress);
  // The second button walks backwards, from C to A, and also ends with the stop button down.
  Press(Window().SpeedButton2);
  ExpectShown(a, 10);
  EXPECT_TRUE(Window().SpeedButton3->isChecked());
  EXPECT_TRUE(Dialogs::LastText().empty()) << Dialogs::LastText();
}

TEST_F(DataAnalysisFileSteppingTest, StopEndsTheFileWalkAtTheLineItReached) {
  Open(a);
  Press(FileWalk());
  // The stop click has to be scheduled beforehand, because the starting press does not return
  // while the walk runs. The timer fires as soon as the walk handles events, which is after its
  // first step, from A to B.
  QTimer::singleShot(0, Window().SpeedButton3, [this] { Press(Window().SpeedButton3); });
  Press(Window().SpeedButton1);
  ExpectShown(b, 12);
  EXPECT_EQ(Autoscroll.Steps, 1);
  EXPECT_TRUE(Window().SpeedButton3->isChecked());
  EXPECT_FALSE(DataAnalysisState.ScrollInProgress);
}

// Both boxes start on A, so the final C in box 2 and A in box 1 show that the walk moved only the
// chosen line.
TEST_F(DataAnalysisFileSteppingTest, TheFileWalkOfTheSecondLineGoesOnToTheEndOfItsFolder) {
  Open(a);
  OpenSecond(a);
  Press(SecondOnly());
  Press(FileWalk());
  Press(Window().SpeedButton1);
  ExpectLines(a, 10, c, 14);
}

TEST_F(DataAnalysisFileSteppingTest, WithoutTheFileChoiceTheAutoscrollMovesTheSectionNotTheLine) {
  Open(a);
  Press(Window().SpeedButton1);
  ExpectShown(a, 10);
}

// The map keeps its own list of input lines, so a step has to replace the entry there as well as
// the line in the box.
TEST_F(DataAnalysisFileSteppingTest, TheLinePositionWindowFollowsTheSteppedLine) {
  Open(a);
  Window().profileline1->trigger();
  ASSERT_TRUE(Window().profileline1->isChecked());
  ASSERT_FALSE(LineMap.InputLines.empty());
  EXPECT_EQ(LineMap.InputLines.front(), a);
  Press(Next());
  ExpectShown(b, 12);
  ASSERT_FALSE(LineMap.InputLines.empty());
  EXPECT_EQ(LineMap.InputLines.front(), b);
}

TEST_F(DataAnalysisFileSteppingTest, WithoutALineNothingHappens) {
  Press(Next());
  QTest::keyClick(&Window(), Qt::Key_F12);
  EXPECT_TRUE(Header.DataFileNames[1].empty());
}

// AB sorts between A and B. The step is refused at AB and does not skip on to B.
TEST_F(DataAnalysisFileSteppingTest, ARefusedNeighbourLeavesTheLineShown) {
  window2dtest::TLine broken;
  broken.TraceIncrement = 0;
  const std::string bad = window2dtest::WriteLine(project.dir.file("PROCDATA"), "AB.01T", broken);
  Open(a);
  Press(Next());
  EXPECT_EQ(Dialogs::LastText(), "traceincrement <= 0");
  ExpectShown(a, 10);
  EXPECT_EQ(Header.TraceCount, 10);
}

TEST_F(DataAnalysisFileSteppingTest, PickingLinesBringTheirOwnPicksWithAutomaticLoading) {
  Open(a);
  Press(Window().SpeedPick);
  ASSERT_TRUE(PickPanelState.SpeedPickDown);
  // Without "autom.load" the picks of the line left behind go.
  PickSets.ActualPickCount = 0;
  // A pick on A that is never saved, to be dropped by the step to B.
  TPickRecord p{};
  p.TraceNo = 2;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  Press(Next());
  ExpectShown(b, 12);
  EXPECT_EQ(PickSets.ActualPickCount, 0);

  // The click lands near the left edge, at the box itself, since the middle of a wide check box
  // can lie outside the part that reacts.
  QTest::mouseClick(Window().PickAutoLoad, Qt::LeftButton, {},
                    QPoint(6, Window().PickAutoLoad->height() / 2));
  ASSERT_TRUE(PickPanelState.PickAutoLoad);
  // The traces are given out of order, 7 before 3; after loading, they must come back as 3 and 7.
  const std::string picks = PickFileOfLine("C", {7, 3});
  Press(Next());
  ExpectShown(c, 14);
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).TraceNo, 3);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 2).TraceNo, 7);
  EXPECT_EQ(PickFiles.LastPickFileName, picks);
  // The loaded picks must also be drawn in box 1, not only be held in the pick set.
  EXPECT_GT(window2dtest::MarksOverWork(1), 0);
  // B has no pick file: it starts without picks.
  Press(Previous());
  ExpectShown(b, 12);
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

} // namespace
