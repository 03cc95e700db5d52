// The trace-header ASCII export reached through the trace-header window's
// "SaveOnAscii" button: the column places as the boxes are ticked, the
// free and DST layouts, every n-th trace, the format file and the batches.
#include "windows/geometry/TraceHeaderAsciiSaveForm.h"

#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "geometry/GeometryFileImport.h"
#include "geometry/TraceHeaderOptions.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/TraceHeaderForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using platform::Dialogs;

// A click on the box of a check box or radio button, where a user clicks.
void TickBox(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
using testsupport::ShellEnvironment;

// Indices into the form's Fields and Places. The format file keeps the same order after its
// separator line, so field i stands at lines[i + 1]. The jump to 5 skips an index these tests
// don't need.
enum TField { kTrace = 0, kDistance = 1, kShotX = 2, kShotY = 3, kRecX = 5 };

// Drives the export through real clicks in the windows and compares the text files it leaves in
// the project's ASCII folder. Settings and window globals outlive a test, so each one starts from
// reset globals and its own project directory.
class TraceHeaderAsciiSaveFormTest : public ::testing::Test {
protected:
  // The globals are reset before the environment and windows are built on them. The data directory
  // is set to the project directory too, which makes the format file land there.
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    TraceHeaderWindow = TTraceHeaderWindowGlobals{};
    TraceHeaderOptions = TTraceHeaderOptions{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Settings.ProgramDataDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    Windows.DataAnalysis->show();
  }
  // The environment goes first, while the globals its windows use still hold; only then are these
  // reset.
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  // Puts the receiver of trace t, counted from 1, at (10 + t, 20 + t), so trace 1 lies at (11,
  // 21). Shot positions are not set here and come out as 0 in the export.
  std::string Write(const std::string& folder, const std::string& name, int traces) {
    window2dtest::TLine line;
    line.Traces = traces;
    line.TraceIncrement = 0.5f;
    line.Receiver = [](int t, double& x, double& y) {
      x = 10 + t;
      y = 20 + t;
    };
    return window2dtest::WriteLine(folder, name, line);
  }
  // The export window over a profile of `traces` traces, 0.5 apart.
  TTraceHeaderAsciiSaveForm& Open(int traces = 5) {
    const std::string file =
        Write(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", traces);
    // The choice must be queued before the menu item is triggered, because the trigger runs the
    // file dialog at once.
    window2dtest::ChooseFiles({file});
    Windows.DataAnalysis->rohdata1->trigger();
    Windows.DataAnalysis->TraceHeaderMenu1->trigger();
    QTest::mouseClick(Windows.TraceHeaderForm->SaveOnAscii, Qt::LeftButton);
    // The export form is a child of the trace-header window and survives being closed, so tests go
    // on using the returned reference after a second click on "SaveOnAscii".
    auto* form = Windows.TraceHeaderForm->findChild<TTraceHeaderAsciiSaveForm*>();
    EXPECT_TRUE(form && form->isVisible());
    return *form;
  }
  void Tick(TTraceHeaderAsciiSaveForm& f, int field) { TickBox(f.Fields[field]); }
  // Reads the label's text even while the label is hidden; an unticked field reads "0" after a
  // reset.
  std::string Place(TTraceHeaderAsciiSaveForm& f, int field) { return f.Places[field]->text().toStdString(); }
  void Start(TTraceHeaderAsciiSaveForm& f, const std::string& name) {
    f.FileName->setText(QString::fromStdString(name));
    QTest::mouseClick(f.start, Qt::LeftButton);
  }
  // A file that can't be read is recorded as a failure under its name, and the test goes on to
  // compare the lines it got.
  std::vector<std::string> Output(const std::string& name) {
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::ReadTextLines(Settings.ProjectDirectory + "/ASCII/" + name, lines)) << name;
    return lines;
  }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
};

// A place is the rank of a box in the ticking order, not its position in the window: distance is
// ticked before trace and so becomes column 1.
TEST_F(TraceHeaderAsciiSaveFormTest, PlacesFollowTheTickingOrder) {
  TTraceHeaderAsciiSaveForm& f = Open();
  Tick(f, kDistance);
  Tick(f, kTrace);
  Tick(f, kShotX);
  EXPECT_EQ(Place(f, kDistance), "1");
  EXPECT_EQ(Place(f, kTrace), "2");
  EXPECT_EQ(Place(f, kShotX), "3");
  // isVisibleTo asks whether the label would show if the form did, so the answer doesn't depend on
  // the state of the form itself.
  EXPECT_TRUE(f.Places[kTrace]->isVisibleTo(&f));
  EXPECT_FALSE(f.Places[kShotY]->isVisibleTo(&f));
  // A second click unticks distance; the places behind it close the gap, trace going from 2 to 1
  // and shot x from 3 to 2.
  Tick(f, kDistance);
  EXPECT_EQ(Place(f, kTrace), "1");
  EXPECT_EQ(Place(f, kShotX), "2");
  EXPECT_FALSE(f.Places[kDistance]->isVisibleTo(&f));
  QTest::mouseClick(f.ResetButton, Qt::LeftButton);
  EXPECT_FALSE(f.Fields[kTrace]->isChecked());
  EXPECT_EQ(Place(f, kShotX), "0");
}

TEST_F(TraceHeaderAsciiSaveFormTest, FreeColumnsWithTheChosenSeparatorAndEveryNthTrace) {
  TTraceHeaderAsciiSaveForm& f = Open(5);
  Tick(f, kDistance);
  Tick(f, kTrace);
  // Counting starts with trace n itself: n = 2 on 5 traces gives 2 and 4, and their distances are
  // (2 - 1) * 0.5 = 0.5 and (4 - 1) * 0.5 = 1.5.
  f.NThTraceEdit->setValue(2);
  Start(f, "OUT.txt");
  EXPECT_FALSE(f.isVisible());
  // Traces 2 and 4 at 0.5 and 1.5.
  EXPECT_EQ(Output("OUT.txt"),
            (std::vector<std::string>{"      0.500000\t     2", "      1.500000\t     4"}));
  // The ticks survive closing and reopening, so both columns appear again without new clicks. With
  // n = 3 just trace 3 fits into 5 traces, at 2 * 0.5 = 1.0.
  QTest::mouseClick(Windows.TraceHeaderForm->SaveOnAscii, Qt::LeftButton);
  TickBox(f.Separator->button(2));
  f.NThTraceEdit->setValue(3);
  Start(f, "OUT2.txt");
  EXPECT_EQ(Output("OUT2.txt"), (std::vector<std::string>{"      1.000000,     3"}));
}

// The line count follows the traces and not the columns: 3 traces without a ticked field still
// give 3 lines.
TEST_F(TraceHeaderAsciiSaveFormTest, NothingTickedGivesEmptyLines) {
  TTraceHeaderAsciiSaveForm& f = Open(3);
  Start(f, "EMPTY.txt");
  EXPECT_EQ(Output("EMPTY.txt"), (std::vector<std::string>{"", "", ""}));
}

TEST_F(TraceHeaderAsciiSaveFormTest, FormatFileSavesAndLoadsTheColumns) {
  TTraceHeaderAsciiSaveForm& f = Open(2);
  Tick(f, kShotY);
  Tick(f, kTrace);
  TickBox(f.Separator->button(1));
  QTest::mouseClick(f.SaveAsciiFreeParameters, Qt::LeftButton);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(Settings.ProgramDataDirectory + "/TraceHeaderAsciiFormat.txt", lines));
  // One line for the separator index and 15 for the column places of the fields, 0 meaning not
  // ticked. Shot y was ticked first, so lines[4] holds 1, and trace, ticked second, puts 2 into
  // lines[1].
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], " 2.00000000000000E+0000");
  EXPECT_EQ(lines[4], " 1.00000000000000E+0000");
  EXPECT_EQ(lines[2], " 0.00000000000000E+0000");
  // The reset clears the form, so the places checked next can come only from the file.
  QTest::mouseClick(f.ResetButton, Qt::LeftButton);
  QTest::mouseClick(f.GetAsciiFreeParameters, Qt::LeftButton);
  EXPECT_EQ(Place(f, kShotY), "1");
  EXPECT_EQ(Place(f, kTrace), "2");
  EXPECT_TRUE(f.Separator->button(1)->isChecked());

  // Places 1 and 5 for two fields: the count is 2, column 2 stays empty but
  // keeps its separator; an index above 2 takes "Comma".
  std::vector<std::string> file = {"7"};
  for (int i = 0; i < 15; ++i)
    file.push_back(i == kTrace ? " 1.00000000000000E+0000" : i == kRecX ? " 5.00000000000000E+0000" : "0");
  ASSERT_TRUE(platform::WriteTextLines(Settings.ProgramDataDirectory + "/TraceHeaderAsciiFormat.txt", file));
  QTest::mouseClick(f.GetAsciiFreeParameters, Qt::LeftButton);
  EXPECT_TRUE(f.Separator->button(2)->isChecked());
  EXPECT_TRUE(f.Fields[kRecX]->isChecked());
  // Receiver x is ticked, but its place 5 lies beyond the two columns written, so its value
  // doesn't appear and each line ends at the comma.
  Start(f, "GAP.txt");
  EXPECT_EQ(Output("GAP.txt"), (std::vector<std::string>{"     1,", "     2,"}));
}

// The DST layout is fixed: trace number, distance, shot x and y, receiver x and y, then two more
// values. That is why the column boxes disappear and nothing has to be ticked.
TEST_F(TraceHeaderAsciiSaveFormTest, DstReadsBackThroughTheGeometryImport) {
  TTraceHeaderAsciiSaveForm& f = Open(3);
  TickBox(f.DSTFileFormat);
  EXPECT_FALSE(f.HeaderParameters->isVisibleTo(&f));
  Start(f, "G.DST");
  const auto lines = Output("G.DST");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1  0.00000000000000E+0000  0.00000000000000E+0000  0.00000000000000E+0000  "
                      "1.10000000000000E+0001  2.10000000000000E+0001  0.00000000000000E+0000  "
                      "0.00000000000000E+0000");
  // Another profile of the same size takes the same positions from the file.
  const std::string other = Write(project.dir.str(), "OTHER.DAT", 3);
  // Starts as true so that the assertion below passes only if the import itself clears it.
  bool failed = true;
  ReadParameterFileOfDataFile(other);
  ImportGeometryFile(failed, other, Settings.ProjectDirectory + "/ASCII/G.DST", false);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  const auto a = testsupport::ReadSyntheticProfile(project.Raw("LINE1.DAT"));
  const auto b = testsupport::ReadSyntheticProfile(other);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(a[i].Header.Distance, b[i].Header.Distance);
    EXPECT_DOUBLE_EQ(a[i].Header.ReceiverX, b[i].Header.ReceiverX);
    EXPECT_DOUBLE_EQ(a[i].Header.ReceiverY, b[i].Header.ReceiverY);
  }
}

TEST_F(TraceHeaderAsciiSaveFormTest, BatchesWriteOneFileEachOrAllIntoOne) {
  TTraceHeaderAsciiSaveForm& f = Open(2);
  const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA");
  // The different trace counts, 1 and 2, tell the outputs apart by their number of lines.
  const std::string b = Write(folder, "line2.05t", 1), a = Write(folder, "line1.05t", 2);
  TickBox(f.DSTFileFormat);
  // Stands in for the user in the file dialog that the click below opens: it fills ChosenFiles, in
  // reverse name order on purpose, and returns OK.
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    f.ChosenFiles = {b, a};
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.BatchStart, Qt::LeftButton);
  EXPECT_EQ(Output("LINE1.dst").size(), 2u);
  EXPECT_EQ(Output("LINE2.dst").size(), 1u);
  EXPECT_EQ(MultiFileDirectory, folder.back() == '/' ? folder : folder + "/");

  QTest::mouseClick(Windows.TraceHeaderForm->SaveOnAscii, Qt::LeftButton);
  // The DST box is still ticked from the first batch; this click turns it off, and the joint file
  // gets the free layout with the trace column.
  TickBox(f.DSTFileFormat);
  Tick(f, kTrace);
  f.FileName->setText("ALL.txt");
  // Cleared so that the message checked at the end belongs to this batch.
  Dialogs::Reset();
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    f.ChosenFiles = {b, folder + "/MISSING.05T", a};
    return static_cast<int>(platform::mrOk);
  });
  // Trace numbers start again with each profile: 1 and 2 come from line1, the last 1 from line2.
  QTest::mouseClick(f.BatchStartIntoOneFile, Qt::LeftButton);
  // In name order, the missing file skipped after its message.
  EXPECT_EQ(Output("ALL.txt"), (std::vector<std::string>{"     1", "     2", "     1"}));
  EXPECT_EQ(Dialogs::LastText().rfind("error during opening inputdatafile ", 0), 0u) << Dialogs::LastText();
}

TEST_F(TraceHeaderAsciiSaveFormTest, ABatchTakesAtMost5000Files) {
  TTraceHeaderAsciiSaveForm& f = Open(1);
  std::vector<std::string> many;
  // None of these files exists, so each one the batch tries leaves exactly one message that can be
  // counted.
  for (int i = 0; i < 5001; ++i)
    many.push_back(project.dir.str() + "/X" + std::to_string(i) + ".05T");
  Dialogs::QueueModal("OpenFileDialog1", [&] {
    f.ChosenFiles = many;
    return static_cast<int>(platform::mrOk);
  });
  QTest::mouseClick(f.BatchStart, Qt::LeftButton);
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().front().Text, "max.number of datafiles of 5000 reached");
  // Then the messages of the first 5000 files, in name order (X999 last).
  const auto opened = std::count_if(Dialogs::Shown().begin(), Dialogs::Shown().end(), [](const auto& m) {
    return m.Text.rfind("error during opening inputdatafile ", 0) == 0;
  });
  EXPECT_EQ(opened, 5000);
  // The cut to 5000 takes X5000 away before sorting. Sorted as text, X999 follows X4999 because
  // '9' is greater than '4'; cutting the sorted list instead would have lost X999.
  EXPECT_EQ(Dialogs::Shown().back().Text, "error during opening inputdatafile " + many[999]);
}

} // namespace
