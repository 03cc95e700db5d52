// The 2D window's two-column data through its controls: View > "add. 2colum
// data" with the file chosen, the settings window's range, check boxes,
// column and size edits and its "show" button; the strip or the overlay on
// box 1; and the list window that empties when it closes.
#include "WindowTestFixture.h"

#include "analysis2d/BoxLayout.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/TwoColumnData.h"
#include "datafile/ProjectTree.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "support/TempDir.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/analysis2d/ListBoxForm.h"
#include "windows/analysis2d/TwoColumnDataForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::Dialogs;

// Works the two-column item of the 2D window through its real controls, while queued callbacks
// answer the modal dialogs. The fixture opens one line in box 1 and writes a three-row table;
// ChooseTable then queues the file choice and the settings answer, triggers the item and lets the
// events run. What the tests read afterwards lies in the shared TwoColumnData and BoxLayout and in
// the strip image, so TwoColumnData is emptied before and after each test.
class DataAnalysisTwoColumnTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    TwoColumnData = {};
    env = std::make_unique<testsupport::ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Window().show();
    // The line is written below Settings.ProjectDirectory, so that directory has to be set first.
    const std::string line =
        window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT");
    window2dtest::ChooseFiles({line});
    Window().rohdata1->trigger();
    QCoreApplication::processEvents();
    table = project.dir.str() + "/VEL.DAT";
    // Neither value column is sorted: 1500, 1200, 2500 has its minimum in the middle and 7, 9, 3
    // its maximum, so a range taken from the first and last rows would fail.
    testsupport::WriteText(table, "0 1500 7\n1 1200 9\n2 2500 3\n");
  }
  void TearDown() override {
    env.reset();
    TwoColumnData = {};
    // A test may end with the strip docked, and BoxLayout outlives the fixture, so both fields go
    // back by hand.
    BoxLayout.TwoColumnDataDocked = false;
    BoxLayout.TwoColumnDataHeight = 0;
    window2dtest::ResetWindowGlobals();
  }
  TDataAnalysis& Window() { return *Windows.DataAnalysis; }
  // The item chosen with the file picked and the settings window answered
  // by `answer` on its real controls.
  void ChooseTable(const std::function<void(TAdditional2ColumDataForm&)>& answer) {
    Dialogs::Reset();
    // Stands in for the user: the name is read from `table` when the dialog runs, so a test may
    // point it elsewhere before calling ChooseTable.
    Dialogs::QueueModal("Add2ColumOpenDialog", [this] {
      Window().Add2ColumOpenDialogFileName = table;
      return int(platform::mrOk);
    });
    // The settings form is dereferenced only when the callback runs, so it need not exist while
    // the answer is queued.
    Dialogs::QueueModal("Additional2ColumDataForm", [this, answer] {
      answer(*Window().Additional2ColumDataForm);
      return int(platform::mrOk);
    });
    // The item toggles. ChooseTable needs it unchecked, or the trigger would switch the data off
    // instead of asking for a file.
    Window().add2columdata1->trigger();
    QCoreApplication::processEvents();
  }
  // findChild gives null when no child has this type and object name, and the callers dereference
  // the result at once, so the names must match the form's controls exactly.
  template <class T> static T* Find(QWidget& w, const char* name) { return w.findChild<T*>(name); }
  window2dtest::TProject project;
  std::unique_ptr<testsupport::ShellEnvironment> env;
  std::string table;
};

TEST_F(DataAnalysisTwoColumnTest, RangeFromTheFileAndTheStripOfTheChosenHeight) {
  ChooseTable([](TAdditional2ColumDataForm& f) {
    EXPECT_EQ(f.windowTitle(), "additional 2ColumnData");
    // The smallest and largest of 1500, 1200 and 2500, the second column of the table.
    EXPECT_EQ(Find<QLineEdit>(f, "Add2ColumMinValueEdit")->text(), "1200");
    EXPECT_EQ(Find<QLineEdit>(f, "Add2ColumMaxValueEdit")->text(), "2500");
    // The range edits stay locked until manual scaling is ticked; the next test ticks it and finds
    // them enabled.
    EXPECT_FALSE(Find<QLineEdit>(f, "Add2ColumMinValueEdit")->isEnabled());
    EXPECT_FALSE(Find<QSpinBox>(f, "FirstColumn")->isEnabled());
    QSpinBox* size = Find<QSpinBox>(f, "Add2ColumVerticalSizeSpinEdit");
    // The 60 set here must come back as the height of both the widget and the strip image.
    size->setValue(60);
    QTest::mouseClick(Find<QPushButton>(f, "Add2ColumDataShowe"), Qt::LeftButton);
  });
  EXPECT_EQ(TwoColumnData.TwoColumnDataFileName, table);
  EXPECT_TRUE(Window().add2columdata1->isChecked());
  EXPECT_TRUE(BoxLayout.TwoColumnDataDocked);
  EXPECT_FALSE(Window().Additional2ColumDataForm->isVisible());
  EXPECT_TRUE(Window().Add2ColumData->isVisible());
  EXPECT_EQ(Window().Add2ColumData->height(), 60);
  EXPECT_EQ(TwoColumnStripImage().Height(), 60);
  EXPECT_EQ(TwoColumnStripImage().Width(), DataAnalysisBox(1).Image->Width());
  // The strip sits above the boxes: the replot drew its white panel.
  EXPECT_EQ(TwoColumnStripImage().Canvas().Pixel(TwoColumnStripImage().Width() / 2, 2), clWhite);
  EXPECT_FLOAT_EQ(TwoColumnData.TwoColumnMinValue, 1200);

  // Unchecking hides the strip again.
  Window().add2columdata1->trigger();
  // Lets pending layout and paint events run before the visibility is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(BoxLayout.TwoColumnDataDocked);
  EXPECT_FALSE(Window().Add2ColumData->isVisible());
}

TEST_F(DataAnalysisTwoColumnTest, OverlayManualRangeColumnsAndHeightZero) {
  ChooseTable([](TAdditional2ColumDataForm& f) {
    QTest::mouseClick(Find<QCheckBox>(f, "MultiColumnBox"), Qt::LeftButton);
    EXPECT_TRUE(Find<QSpinBox>(f, "SecondColumn")->isEnabled());
    QTest::mouseClick(Find<QCheckBox>(f, "Add2ColumManualScaling"), Qt::LeftButton);
    QLineEdit* lo = Find<QLineEdit>(f, "Add2ColumMinValueEdit");
    // A failed ASSERT leaves only this lambda: the callback still returns mrOk and the test goes
    // on with its checks below.
    ASSERT_TRUE(lo->isEnabled());
    // Typed keys are added to the text already there, so the 1200 from the file has to go first.
    lo->clear();
    QTest::keyClicks(lo, "1000");
    QTest::mouseClick(Find<QCheckBox>(f, "Add2ColumOverlayBool"), Qt::LeftButton);
    QTest::mouseClick(Find<QCheckBox>(f, "Add2ColumFlipYAxisCheck"), Qt::LeftButton);
    Find<QSpinBox>(f, "Add2ColumVerticalSizeSpinEdit")->setValue(0);
    QTest::mouseClick(Find<QPushButton>(f, "Add2ColumDataShowe"), Qt::LeftButton);
  });
  EXPECT_TRUE(TwoColumnData.TwoColumnOverlay);
  EXPECT_TRUE(TwoColumnData.TwoColumnManualScaling);
  // One click leaves the flag false, so the flip box is expected to start ticked.
  EXPECT_FALSE(TwoColumnData.TwoColumnFlipYAxis);
  EXPECT_FLOAT_EQ(TwoColumnData.TwoColumnMinValue, 1000);
  // Only the minimum was typed; the maximum is still the 2500 found in the file.
  EXPECT_FLOAT_EQ(TwoColumnData.TwoColumnMaxValue, 2500);
  EXPECT_FALSE(BoxLayout.TwoColumnDataDocked); // overlaid: no strip
  EXPECT_FALSE(Window().Add2ColumData->isVisible());
  EXPECT_EQ(TwoColumnStripImage().Height(), 0);
  // Stops the test here rather than calling a hook that was not set.
  ASSERT_TRUE(TwoColumnDataHooks.Columns);
  EXPECT_TRUE(TwoColumnDataHooks.Columns().MultiColumns);

  // Opening again takes the range of the chosen value column, whatever was
  // typed; the third column runs 3..9.
  Window().add2columdata1->trigger(); // off
  // Column 3 is only stored by this opening. The range is worked out when the window opens, so a
  // further opening is needed to see it.
  ChooseTable([](TAdditional2ColumDataForm& f) {
    Find<QSpinBox>(f, "SecondColumn")->setValue(3);
    QTest::mouseClick(Find<QPushButton>(f, "Add2ColumDataShowe"), Qt::LeftButton);
  });
  Window().add2columdata1->trigger(); // off
  // Only reads the edits and never presses the show button.
  ChooseTable([](TAdditional2ColumDataForm& f) {
    EXPECT_EQ(Find<QLineEdit>(f, "Add2ColumMinValueEdit")->text(), "3");
    EXPECT_EQ(Find<QLineEdit>(f, "Add2ColumMaxValueEdit")->text(), "9");
  });
}

TEST_F(DataAnalysisTwoColumnTest, MissingFileSaysSoAndKeepsTheRange) {
  // 5 and 6 occur as no column's range, so a range computed anew would show up in the edits.
  TwoColumnData.TwoColumnMinValue = 5;
  TwoColumnData.TwoColumnMaxValue = 6;
  table = project.dir.str() + "/GONE.DAT";
  ChooseTable([](TAdditional2ColumDataForm& f) {
    EXPECT_EQ(Find<QLineEdit>(f, "Add2ColumMinValueEdit")->text(), "5");
    EXPECT_EQ(Find<QLineEdit>(f, "Add2ColumMaxValueEdit")->text(), "6");
  });
  bool said = false;
  // Looks through all the messages shown, as the expected one need not be the last.
  for (const auto& m : Dialogs::Shown())
    said = said || m.Text == "error during assignment of file " + table;
  EXPECT_TRUE(said);
}

TEST_F(DataAnalysisTwoColumnTest, ListWindowEmptiesOnClose) {
  // A stack object with a parent that outlives it: it leaves the parent's child list on
  // destruction, so it is not deleted twice.
  TListBoxForm list(&Window());
  EXPECT_EQ(list.windowTitle(), "ListBoxForm");
  EXPECT_EQ(list.size(), QSize(590, 356));
  list.ShowLines({"3D-files consists of the following files:", "LINE1.DAT"});
  EXPECT_EQ(list.ListBox1->count(), 2);
  list.close();
  // Closing must empty the list but not destroy the form, whose list is still read here.
  EXPECT_EQ(list.ListBox1->count(), 0);
}

} // namespace
