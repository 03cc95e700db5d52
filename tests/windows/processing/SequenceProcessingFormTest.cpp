// The sequence window through its real controls: opened from the 2D
// window's menu, a step added from the filter dialog with
// "AddCurrentProc.", checked with the keyboard, dragged with the mouse,
// double-clicked back into its dialog, saved and loaded, and run on the
// current line; the file dialogs and boxes answered through the dialog
// facade.
#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/FilterDialog.h"
#include "procdialogs/SequenceWindow.h"
#include "processing/ProcessingFlowFiles.h"
#include "processing/SequenceExecutor.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ProcessingMenu.h"
#include "windows/procdialogs/OneDProcessingForm.h"
#include "windows/processing/SequenceProcessingForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using platform::Dialogs;
namespace fs = std::filesystem;

// Every test starts with one synthetic raw line already opened in the 2D window, since the
// sequence window works on the current line.
class SequenceProcessingFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    SequenceWindow = TSequenceWindowState{};
    SequenceExecutor = TSequenceExecutorGlobals{};
    FilterDialogVariant.fill(false);
    TraceEditDialogVariant.fill(false);
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    // The project directory has to be set before ProjectSubdirectory derives the raw data folder
    // from it below.
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
    window2dtest::TLine line;
    line.FormatCode = 3;
    line.Samples = 64;
    line.Traces = 12;
    line.TimeIncrement = 0.8f;
    // A sine plus an offset that grows with trace and sample, so traces differ from one another.
    // The 0.8 repeats TimeIncrement; for t = 1 and i = 1 the sine is zero and the value is 5 + 3 =
    // 8.
    line.Sample = [](int t, int i) {
      return static_cast<float>(1000 * std::sin(2 * M_PI * 0.1 * (i - 1) * 0.8) + 5 * t + 3 * i);
    };
    input = project.Raw("LINE1.DAT");
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
    // The file choice is queued first, because trigger() runs the menu handler before it returns.
    window2dtest::ChooseFiles({input});
    Windows.DataAnalysis->rohdata1->trigger();
    // A fatal failure in SetUp keeps the test body from running, so no test works without a loaded
    // line.
    ASSERT_EQ(Header.DataFileNames[1], input);
  }
  void TearDown() override {
    // The environment is destroyed first, so nothing it owns is still alive when the globals are
    // replaced.
    env.reset();
    window2dtest::ResetWindowGlobals();
    StepGlobals = TStepGlobals{};
    SequenceWindow = TSequenceWindowState{};
    SequenceExecutor = TSequenceExecutorGlobals{};
    FilterDialogVariant.fill(false);
    ProcessingMenuSettings = TProcessingMenuSettings{};
  }

  TSequenceProcessing& Window() { return *Windows.SequenceProcessing; }
  TOneDProcessing& Filter() { return *Windows.OneDProcessing; }
  // findChild returns null for an unknown object name and the callers dereference the result
  // directly, so the name must match exactly.
  QAction* Item(const char* name) { return Windows.DataAnalysis->findChild<QAction*>(name); }
  static void Click(QAbstractButton* b) {
    // Clicks near the left edge at half height, for example (4, 10) on a button 20 pixels high.
    // Check boxes and radio buttons react only around their indicator and text, which the centre
    // of a wide control can miss.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
  }
  // Goes through key events rather than setText, so the edit reports the change as user input.
  // Select and delete first, otherwise the new digits would join the old ones.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  // Scrolls first, because the rectangle is in viewport coordinates and depends on the scroll
  // position. Mouse events using this point must go to list->viewport(), not to the list.
  QPoint ItemCentre(int row) {
    QListWidget* list = Window().SequenceListBox;
    list->scrollToItem(list->item(row));
    return list->visualItemRect(list->item(row)).center();
  }
  // A band-pass chosen and typed in the filter dialog, then added; the
  // dialog's "SequenceProc." box keeps the sequence window open.
  void AddBandpass(const char* low, const char* high) {
    Item("N1DFilter1")->trigger();
    // A click toggles, so on a second call an unconditional click would clear the box.
    if (!Filter().SequenceProcessingCheck->isChecked()) Click(Filter().SequenceProcessingCheck);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(Window().isVisible());
    Click(Filter().StepButton("bandpassbutterworth"));
    Type(Filter().FilterEdits[0], low);
    Type(Filter().FilterEdits[1], high);
    Click(Window().AddFilter);
  }
  std::string ItemText(int row) { return Window().SequenceListBox->item(row)->text().toStdString(); }

  // Constructed with the fixture, before SetUp runs, so its directory is already available there.
  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string input;
};

} // namespace

TEST_F(SequenceProcessingFormTest, TheMenuItemOpensTheWindowAndExitClosesItAndTheDialogBoxes) {
  Item("SequenceProcessing1")->trigger();
  ASSERT_TRUE(Window().isVisible());
  // Row 0 is a heading, so the first step sits in row 1 and step n in row n.
  EXPECT_EQ(ItemText(0), "actual processing flow");
  Item("N1DFilter1")->trigger();
  Click(Filter().SequenceProcessingCheck);
  EXPECT_TRUE(Filter().SequenceProcessingCheck->isChecked());
  // Exit has to clear the box as well as hide the window; otherwise the next click would untick it
  // instead of reopening the window.
  Click(Window().SequExit);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_FALSE(Filter().SequenceProcessingCheck->isChecked());
  Click(Filter().SequenceProcessingCheck);
  EXPECT_TRUE(Window().isVisible());
}

TEST_F(SequenceProcessingFormTest, StepsAreAddedCheckedDraggedAndReplayedThroughTheList) {
  Item("SequenceProcessing1")->trigger();
  // With no step chosen, the button only shows a message. Nothing is added, as the first band-pass
  // still lands in row 1.
  Click(Window().AddFilter);
  EXPECT_EQ(Dialogs::LastText(), kNoSequenceStepChosenMessage);
  AddBandpass("20", "250");
  EXPECT_EQ(ItemText(1), "bandpassbutterworth/20/250 / 0 / 0 / 1 / 12");
  AddBandpass("30", "300");
  AddBandpass("40", "400");
  EXPECT_EQ(ItemText(3), "bandpassbutterworth/40/400 / 0 / 0 / 1 / 12");

  // The space bar checks the current item; a second item's check clears the first.
  QListWidget* list = Window().SequenceListBox;
  list->setFocus();
  list->setCurrentRow(1);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_TRUE(SequenceWindow.Checked[1]);
  list->setCurrentRow(2);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_FALSE(SequenceWindow.Checked[1]);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
  // Deletes the checked step, 30/300 in row 2. The step behind it moves up from row 3 to row 2 and
  // leaves row 3 empty.
  Click(Window().DeleteFilter);
  EXPECT_EQ(ItemText(2), "bandpassbutterworth/40/400 / 0 / 0 / 1 / 12");
  EXPECT_EQ(ItemText(3), "");

  // Dragging item 1 onto item 2 swaps the steps.
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, ItemCentre(1));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, ItemCentre(2));
  EXPECT_EQ(ItemText(1), "bandpassbutterworth/40/400 / 0 / 0 / 1 / 12");
  EXPECT_EQ(ItemText(2), "bandpassbutterworth/20/250 / 0 / 0 / 1 / 12");

  // A double click brings the step back into the filter dialog.
  Type(Filter().FilterEdits[0], "99");
  ASSERT_TRUE(Window().isVisible());
  // A double click is a click and a second press within the interval.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemCentre(2));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, ItemCentre(2));
  ASSERT_TRUE(Filter().isVisible());
  EXPECT_EQ(StepGlobals.StepName, "bandpassbutterworth");
  EXPECT_EQ(StepGlobals.StepFilterValue1, 20.0f);
  EXPECT_TRUE(Filter().StepButton("bandpassbutterworth")->isChecked());
  EXPECT_TRUE(Filter().SequenceProcessingCheck->isChecked());
  EXPECT_TRUE(Window().isVisible());

  Click(Window().ResetProcessing);
  EXPECT_EQ(ItemText(1), "");
}

TEST_F(SequenceProcessingFormTest, TheFlowIsSavedAndLoadedThroughTheButtons) {
  Item("SequenceProcessing1")->trigger();
  AddBandpass("20", "250");
  const std::string file = project.dir.file("A.PFL");
  // The callback stands in for the user when the dialog of this name opens: it fills in the file
  // name and returns the closing button. It captures by reference, so it must run while the test's
  // locals exist.
  Dialogs::QueueModal("SaveDialog1", [&] {
    ProcessingFlowFiles.SaveDialog1.FileName = file;
    return static_cast<int>(platform::mrOk);
  });
  Click(Window().SaveSequence);
  // Pins the file length, so a change to the stored layout fails here.
  EXPECT_EQ(fs::file_size(file), 2440u);
  // Empties the list, so the step seen after loading must come from the file.
  Click(Window().ResetProcessing);
  Dialogs::QueueModal("OpenDialog1", [&] {
    ProcessingFlowFiles.OpenDialog1.FileName = file;
    return static_cast<int>(platform::mrOk);
  });
  Click(Window().LoadSequence);
  EXPECT_EQ(ItemText(1), "bandpassbutterworth/20/250 / 0 / 0 / 1 / 12");
}

TEST_F(SequenceProcessingFormTest, StartCurrentLineRunsTheFlowAndShowsTheResult) {
  Item("SequenceProcessing1")->trigger();
  AddBandpass("20", "250");
  Click(Window().PlotProcData);
  EXPECT_TRUE(SequenceExecutor.PlotProcData);
  // A widget gets keyboard focus only in the active window, so this precedes setFocus.
  QApplication::setActiveWindow(&Window());
  Window().ProcessingLabelSpinEdit->setFocus();
  Window().ProcessingLabelSpinEdit->selectAll();
  QTest::keyClicks(Window().ProcessingLabelSpinEdit, "150");
  // The typed 150 ends up as 99, the upper limit for labels.
  EXPECT_EQ(StepGlobals.ProcessingLabel, 99);
  EXPECT_TRUE(Window().ProcLabelsMemo->isVisible());
  Window().ProcessingLabelSpinEdit->selectAll();
  QTest::keyClicks(Window().ProcessingLabelSpinEdit, "7");
  // Drops the boxes recorded so far, so that front() below is the first one of this run.
  Dialogs::Reset();
  Dialogs::QueueAnswer(platform::mrOk);
  Click(Window().StartActualLine);
  EXPECT_EQ(Dialogs::Shown().front().Text, "the processed data files are stored with the extension 7");
  // The label is padded to two digits in the file name: 7 gives 07T.
  EXPECT_TRUE(fs::exists(project.Processed("LINE1.07T")));
  // The result becomes the second line, while the raw input stays in slot 1.
  EXPECT_EQ(Header.DataFileNames[2], project.Processed("LINE1.07T"));
  EXPECT_TRUE(PlotSettings.ShowSecondLine);
  EXPECT_EQ(Header.DataFileNames[1], input);
  EXPECT_TRUE(Windows.DataAnalysis->isEnabled());
  EXPECT_FALSE(Window().Image1->pixmap().isNull());
  EXPECT_FALSE(Window().Image2->pixmap().isNull());
}

TEST_F(SequenceProcessingFormTest, SeveralLinesAndBatchFilesRunFromTheButtons) {
  Item("SequenceProcessing1")->trigger();
  AddBandpass("20", "250");
  const std::string flow = project.dir.file("A.PFL");
  Dialogs::QueueModal("SaveDialog1", [&] {
    ProcessingFlowFiles.SaveDialog1.FileName = flow;
    return static_cast<int>(platform::mrOk);
  });
  Click(Window().SaveSequence);
  const std::string second = project.Raw("LINE2.DAT");
  fs::copy_file(input, second);
  // The parameter file belongs to its data file, so the copied line needs both.
  fs::copy_file(ParameterFileNameOf(input), ParameterFileNameOf(second));
  // Queues one selection of both files. It is called again before each action that asks for
  // profiles.
  const auto answerProfiles = [&] {
    Dialogs::QueueModal("OpenFileDialog1", [&] {
      ProcessingFlowFiles.OpenFileDialog1.FileNames = {input, second};
      return static_cast<int>(platform::mrOk);
    });
  };

  // Every second line: only the first of the two.
  Click(Window().EverySecondLine);
  EXPECT_TRUE(SequenceWindow.EverySecondLine);
  Dialogs::Reset();
  // Besides the file selection, the run takes two box answers, OK and then Yes.
  Dialogs::QueueAnswer(platform::mrOk);
  answerProfiles();
  Dialogs::QueueAnswer(platform::mrYes);
  Click(Window().StartSeveralLines);
  // No label was entered in this test, so the extension is 00T.
  EXPECT_TRUE(fs::exists(project.Processed("LINE1.00T")));
  EXPECT_FALSE(fs::exists(project.Processed("LINE2.00T")));
  EXPECT_TRUE(Window().ListBox1->isVisible());
  EXPECT_FALSE(Window().SequenceListBox->isVisible());
  // The run's list takes the place of the step list until this button closes it.
  Click(Window().ExitListBox1);
  EXPECT_FALSE(Window().ListBox1->isVisible());
  // Switches the option off again, because the batch part expects output for both lines.
  Click(Window().EverySecondLine);

  // A batch file for both lines, written and then run.
  Dialogs::Reset();
  // The first input names the batch file, night.SEQ; the second, 5, is the label that gives the
  // 05T outputs.
  Dialogs::QueueInput("night");
  Dialogs::QueueModal("OpenDialog1", [&] {
    ProcessingFlowFiles.OpenDialog1.FileName = flow;
    return static_cast<int>(platform::mrOk);
  });
  answerProfiles();
  Dialogs::QueueInput("5");
  Click(Window().GenerateBatchFile);
  ASSERT_TRUE(fs::exists(project.dir.file("night.SEQ")));
  EXPECT_EQ(Window().ListBox1->count(), 5);
  // Closes the list, so its being visible at the end shows that the batch run opened it again.
  Click(Window().ExitListBox1);
  Dialogs::QueueModal("OpenDialog1", [&] {
    ProcessingFlowFiles.OpenDialog1.FileName = project.dir.file("night.SEQ");
    return static_cast<int>(platform::mrOk);
  });
  Click(Window().StartBatchFile);
  EXPECT_TRUE(fs::exists(project.Processed("LINE1.05T")));
  EXPECT_TRUE(fs::exists(project.Processed("LINE2.05T")));
  EXPECT_TRUE(Window().ListBox1->isVisible());
}
