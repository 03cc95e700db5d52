// The CMP mode of the 2D window through its real controls: the "CMP"
// button, the sorting and stack groups, the edits typed into, "show",
// "next", "prev.", the geometry tab with its table and standard geometry,
// the *.dst export read back, the ensemble list, a stack into the result
// window and "velocity analysis", the geometry views (sketch, line and web
// map, CMP coverage), the dialogs answered through the facade.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/MouseReadouts.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/ProcessingStatus.h"
#include "graphics/Canvas.h"
#include "model/DisplayWindows.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "geometry/CmpGeometry.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "velocity/CmpPanel.h"
#include "velocity/CmpSorting.h"
#include "velocity/NmoStack.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/ShowImageForm.h"
#include "geometry/LineMap.h"
#include "geometry/WebMap.h"
#include "platform/widgets/LineChart.h"
#include "platform/widgets/TileMapWidget.h"
#include "velocity/LineGeometry.h"
#include "windows/analysis2d/SingleChartForm.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/shell/WindowRegistry.h"
#include "windows/velocity/KorNmoForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QApplication>
#include <QMouseEvent>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <fstream>
#include <memory>

namespace {

using platform::Dialogs;

// 4 shots x 6 channels, a split spread: receivers at -15, -10, -5, 5, 10,
// 15 around shots at 0, 10, 20, 30; field records 101 ... by shot.
window2dtest::TLine SplitSpreadLine() {
  // Traces count from 1, so trace 7 falls in shot (7 - 1) / 6 = 1. It gets shot x 10, receiver x
  // 10 - 15 = -5, midpoint 2.5 and field record 102. Many expected values in the tests below come
  // from this formula, so changing the spread changes them too.
  window2dtest::TLine line;
  line.FormatCode = 3;
  line.Traces = 24;
  line.Samples = 16;
  line.TraceIncrement = 0.5f;
  line.Trace = [](int t, TTraceHeaderRecord& h) {
    static const double receivers[] = {-15, -10, -5, 5, 10, 15};
    const int shot = (t - 1) / 6;
    h.ShotX = 10.0 * shot;
    h.ReceiverX = h.ShotX + receivers[(t - 1) % 6];
    h.CmpX = (h.ShotX + h.ReceiverX) / 2;
    h.FieldRecordNumber = 101 + shot;
  };
  return line;
}

// Reads the file in binary mode, so no line ending is translated and two results compare byte for
// byte. A file that can't be opened gives an empty string, not an error, so a comparison of two
// unreadable files would pass.
std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every test starts with the window on screen and the split-spread line loaded in slot 1. The CMP
// state lives in globals that outlast a single test, so the fixture resets it around the window's
// lifetime. The helpers drive the real controls by name and report a missing or disabled one as a
// test failure.
class DataAnalysisCmpPanelTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    // The base set-up runs first because the project directory is used further down.
    WindowProjectTest::SetUp();
    // The globals are put back before the window is constructed, so that it can't start from the
    // state a previous test left behind.
    CmpPanel = TCmpPanelGlobals{};
    CmpGeometry = TCmpGeometry{};
    CmpSorting = TCmpSortingGlobals{};
    NmoStack = TNmoStackGlobals{};
    CursorCoordinates = TCursorCoordinateGlobals{};
    // The export and receiver-file tests write into this directory, and opening a file for writing
    // doesn't create missing directories.
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    window = std::make_unique<TDataAnalysis>();
    window->show();
    window->resize(1600, 1000);
    // A fatal failure here ends SetUp. GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    line = Raw("LINE1.DAT", SplitSpreadLine());
    // The snapshots are taken before the window sees the line. Whatever loading, sorting or
    // stacking writes into the data or parameter file therefore shows up in ExpectLineUnchanged.
    lineBytes = Bytes(line);
    parameterBytes = Bytes(ParameterFileNameOf(line));
    // The file choice is prepared first, because triggering the action is what asks for it.
    window2dtest::ChooseFiles({line});
    window->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], line);
    // The line's distinct midpoints lie at least 2.5 apart, which is five bins of 0.5, so
    // different midpoints don't share a bin. The offset bin is the value the first test expects to
    // read back from its edit.
    Header.CmpBinSize = 0.5f;
    Header.OffsetBinSize = 0.0001f;
  }
  void TearDown() override {
    // The window goes before the globals are replaced, so that its destruction still runs against
    // the state it worked with.
    window.reset();
    CmpPanel = TCmpPanelGlobals{};
    CmpGeometry = TCmpGeometry{};
    CursorCoordinates = TCursorCoordinateGlobals{};
    window2dtest::ResetWindowGlobals();
  }
  // A missing control is recorded as a non-fatal failure and null is returned, so a caller has to
  // check the pointer before using it. Both name and type must match.
  template <class T> T* Find(const char* name) {
    T* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The ASSERTs in here return from this helper only. The calling test carries on with its next
  // step, so the first reported failure is the one to look at.
  void Click(const char* name) {
    auto* b = Find<QAbstractButton>(name);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
    // Qt check boxes and radio buttons react only to clicks on their indicator or label. Six
    // pixels from the left edge hits the indicator, where the centre of a wide control could miss.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    // Runs what the click has posted, so that the caller can check the result at once.
    QCoreApplication::processEvents();
  }
  // Replaces the text by key strokes, so a handler of text changes sees each intermediate state:
  // typing 103 passes through the empty text, 1 and 10. No Return is sent.
  void Type(const char* edit, const char* text) {
    auto* e = Find<QLineEdit>(edit);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }
  void EnterMode() {
    // Dialog texts from loading the line are dropped here, so that LastText afterwards belongs to
    // entering the mode. Queue answers after this call, not before it.
    Dialogs::Reset();
    // The button is a toggle. Calling this while the mode is already on would leave it, and the
    // check below would fail.
    Click("SpeedCMPProcessing");
    ASSERT_TRUE(window->SpeedCMPProcessing->isChecked());
  }
  // Index 0 is the sorting page and 1 the geometry page. Leaving the geometry page with unsaved
  // changes asks a question during the click, so its answer has to be queued before this call.
  void Tab(int index) {
    QTabBar* tabs = window->TabControl2;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(tabs->currentIndex(), index);
  }
  // Sorting writes its result to this one file in the project's root directory, and slot 1 shows
  // it in place of the line.
  std::string Dummy() const { return project.dir.str() + "/DUMMYDAT.DAT"; }
  // The ensemble numbers of the sorted file's traces.
  std::vector<std::int32_t> SortedEnsembles() {
    // One number per trace, in file order, so a comparison covers the choice of ensembles, their
    // order and the number of traces in each.
    std::vector<std::int32_t> out;
    for (const auto& t : testsupport::ReadSyntheticProfile(Dummy(), true))
      out.push_back(t.Header.EnsembleNumber);
    // Reading a profile works through the shared Header. It is loaded again for slot 1, so that
    // the next window command doesn't work with the state left by the read.
    LoadFileHeaderOfSlot(1);
    return out;
  }
  void ExpectLineUnchanged() {
    EXPECT_EQ(Bytes(line), lineBytes);
    EXPECT_EQ(Bytes(ParameterFileNameOf(line)), parameterBytes);
  }

  std::unique_ptr<TDataAnalysis> window;
  std::string line, lineBytes, parameterBytes;
};

TEST_F(DataAnalysisCmpPanelTest, EnteringIndexesTheLineAndLocksTheLayoutLeavingGivesItBack) {
  // No index file exists yet for the fresh line, so entering has to create LINE1.IN1 and says so
  // in a message.
  EnterMode();
  EXPECT_EQ(Dialogs::LastText(), "index file has been automatically defined");
  EXPECT_TRUE(std::filesystem::exists(project.dir.path() / "ROHDATA" / "LINE1.IN1"));
  EXPECT_TRUE(window->CMPProcessingPanel->isVisible());
  EXPECT_TRUE(window->CMPSortingPanel->isVisible());
  EXPECT_FALSE(window->GeometryPanel->isVisible());
  EXPECT_TRUE(CursorCoordinates.SpeedCMPProcessing);
  // A menu's entry in the menu bar follows its menuAction, so that is the state checked for being
  // locked.
  EXPECT_FALSE(window->File1->menuAction()->isEnabled());
  EXPECT_FALSE(window->findChild<QMenu*>("Processing1")->menuAction()->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{window->SpeedVelAdaptation, window->SpeedLayerShow, window->Speed3Comp})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(window->editcommentmarker1->isEnabled());
  EXPECT_TRUE(window->SpeedPick->isEnabled());
  // Shots are numbered from 1, so the four shots of the line give a highest number of 4.
  EXPECT_EQ(CmpGeometry.ShotRange.Highest, 4);
  EXPECT_EQ(window->MinStackOffsetEdit->value(), 1);
  EXPECT_EQ(window->MaxStackOffsetEdit->value(), CmpGeometry.OffsetRange.Highest);
  // The bin is stored as a float, which can't hold 0.0001 exactly. The edit has to show the short
  // form, not the digits of the stored value.
  EXPECT_EQ(window->OffsetBinEdit->text(), "0.0001");
  Click("SpeedCMPProcessing");
  EXPECT_FALSE(window->CMPProcessingPanel->isVisible());
  EXPECT_TRUE(window->File1->menuAction()->isEnabled());
  EXPECT_TRUE(window->findChild<QMenu*>("Processing1")->menuAction()->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{window->SpeedVelAdaptation, window->SpeedLayerShow, window->Speed3Comp})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  // Leaving releases the geometry arrays. Code that reads them must therefore run while the mode
  // is on.
  EXPECT_FALSE(CmpGeometry.Allocated());
  ExpectLineUnchanged();
  // The menu item switches it as well.
  window->CMPprocessing1->trigger();
  // The action toggles like the button, so the first trigger enters and the second leaves, and the
  // button's checked state has to follow both times.
  EXPECT_TRUE(window->SpeedCMPProcessing->isChecked());
  window->CMPprocessing1->trigger();
  EXPECT_FALSE(window->SpeedCMPProcessing->isChecked());
}

TEST_F(DataAnalysisCmpPanelTest, RotatedDisplayIsRefused) {
  // The flag is global. It is set only after the line has been loaded, and cleared at the end so
  // that it doesn't stay on for later work.
  PlotSettings.Rotate90Degree = true;
  Dialogs::Reset();
  Click("SpeedCMPProcessing");
  EXPECT_EQ(Dialogs::LastText(), "CMP-processing not supported with Rotate90Degree display");
  // The click itself checks the button, so the refusal has to uncheck it again as well as show the
  // message.
  EXPECT_FALSE(window->SpeedCMPProcessing->isChecked());
  EXPECT_FALSE(window->CMPProcessingPanel->isVisible());
  PlotSettings.Rotate90Degree = false;
}

// For each sort key the labels and edits must follow the matching range in CmpGeometry. With shots
// chosen the highest number is 4, so the right label reads "last shot (<=4)" and the edits become
// 1, 4 and 1.
TEST_F(DataAnalysisCmpPanelTest, SortingChoosesTheFullRangeAndItsLabels) {
  EnterMode();
  struct Case {
    const char* Radio;
    const char *First, *Last;
    // A pointer to member, so that one loop can read a different range of the same geometry object
    // for each case.
    TSortNumberRange TCmpGeometry::*Range;
  } cases[] = {{"CMPSortingGroup_0", "1. CMP (>=1)", "last CMP (<=", &TCmpGeometry::CmpRange},
               {"CMPSortingGroup_1", "1. shot (>=1)", "last shot (<=", &TCmpGeometry::ShotRange},
               {"CMPSortingGroup_2", "1. receiv. (>=1)", "last receiv.(<=", &TCmpGeometry::ReceiverRange},
               {"CMPSortingGroup_3", "1. offset (>=1)", "last offset(<=", &TCmpGeometry::OffsetRange}};
  for (const Case& c : cases) {
    // Values other than 1 are typed first. Without them, a choice that fails to reset the edits
    // could still pass the checks for 1 below.
    Type("MinEnsembleEdit", "2");
    Type("DeltaEnsembleEdit", "3");
    Click(c.Radio);
    const std::int32_t high = (CmpGeometry.*c.Range).Highest;
    EXPECT_EQ(window->MinEnsembleLabel->text().toStdString(), c.First);
    EXPECT_EQ(window->MaxEnsembleLabel->text().toStdString(), c.Last + std::to_string(high) + ")");
    EXPECT_EQ(window->MinEnsembleEdit->text(), "1") << c.Radio;
    EXPECT_EQ(window->MaxEnsembleEdit->text().toStdString(), std::to_string(high));
    EXPECT_EQ(window->DeltaEnsembleEdit->text(), "1");
  }
}

TEST_F(DataAnalysisCmpPanelTest, ShowStepsAndLeavesTheLineAsItWas) {
  EnterMode();
  Click("CMPSortingGroup_1");
  // Shots 2 and 3 with six traces each should give a sorted file of twelve traces, first six
  // numbered 2 and then six numbered 3.
  Type("MinEnsembleEdit", "2");
  Type("MaxEnsembleEdit", "3");
  Click("ShowCMP");
  EXPECT_EQ(Header.DataFileNames[1], Dummy());
  EXPECT_TRUE(CursorCoordinates.CmpSortedShown);
  EXPECT_EQ(DataAnalysisBox(1).Info.Caption, Dummy() + " / ensembles: 2 / samples: 16");
  // Only the 16 characters of the label's fixed part are compared, so the mean value behind them
  // is not checked here.
  EXPECT_EQ(window->CMPMeanIncrementLabel->text().left(16), "mean shot-incr.:");
  std::vector<std::int32_t> twoAndThree(6, 2);
  twoAndThree.insert(twoAndThree.end(), 6, 3);
  EXPECT_EQ(SortedEnsembles(), twoAndThree);
  Click("CMPNext");
  // "next" moves by the ensemble increment, not by the width of the range: with increment 1 the
  // range 2 to 3 becomes 3 to 4.
  EXPECT_EQ(window->MinEnsembleEdit->text(), "3");
  EXPECT_EQ(window->MaxEnsembleEdit->text(), "4");
  Click("CMPNext");
  // At the upper end the last ensemble is held at 4 while the first still moves up, so the range
  // shrinks from 3 to 4 down to 4 to 4.
  EXPECT_EQ(window->MinEnsembleEdit->text(), "4");
  EXPECT_EQ(window->MaxEnsembleEdit->text(), "4");
  EXPECT_EQ(SortedEnsembles(), std::vector<std::int32_t>(6, 4));
  Click("CMPPrevious");
  EXPECT_EQ(window->MinEnsembleEdit->text(), "3");
  // Positive offsets only: three traces a shot.
  Click("CMPOffsetGroupBox_1");
  // ShowCMP isn't pressed after choosing the offsets, so the choice itself has to sort again.
  // Receivers at 5, 10 and 15 remain, and a total of three traces also shows that a single shot is
  // on display.
  EXPECT_EQ(SortedEnsembles().size(), 3u);
  Click("CMPOffsetGroupBox_0");

  // 5 > 3: refused, the line shown again.
  Type("MinEnsembleEdit", "4");
  Type("MaxEnsembleEdit", "3");
  // Clears earlier messages, so that the text checked next must come from this attempt.
  Dialogs::Reset();
  Click("ShowCMP");
  EXPECT_EQ(Dialogs::LastText(), "last ensemble smaller first ensemble");
  EXPECT_EQ(Header.DataFileNames[1], line);

  Type("MinEnsembleEdit", "1");
  Type("MaxEnsembleEdit", "4");
  Type("DeltaEnsembleEdit", "3");
  Click("ShowCMP");
  EXPECT_EQ(DataAnalysisBox(1).Info.Caption, Dummy() + " / ensembles: 1 / samples: 16");
  // Leaving while sorted: slot 1 is the line again.
  Click("SpeedCMPProcessing");
  EXPECT_EQ(Header.DataFileNames[1], line);
  EXPECT_FALSE(CursorCoordinates.CmpSortedShown);
  ExpectLineUnchanged();
  // Collects the names of all regular files below the project directory. A temporary file left
  // behind by sorting, stepping or leaving makes the comparison fail, while empty directories
  // don't count.
  std::set<std::string> written;
  for (const auto& e : std::filesystem::recursive_directory_iterator(project.dir.path()))
    if (e.is_regular_file()) written.insert(e.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"LINE1.DAT", "LINE1.PAR", "LINE1.IN1", "DUMMYDAT.DAT", "DUMMYDAT.PAR"}));
}

TEST_F(DataAnalysisCmpPanelTest, EditsAreCorrectedAndABadNumberStopsTheCommand) {
  EnterMode();
  Click("CMPSortingGroup_1");
  Type("MinEnsembleEdit", "0");
  Type("MaxEnsembleEdit", "2");
  Click("ShowCMP");
  // Ensemble numbers start at 1. A typed 0 is raised to 1 when the command runs, and the sort then
  // goes ahead.
  EXPECT_EQ(window->MinEnsembleEdit->text(), "1");
  EXPECT_EQ(Header.DataFileNames[1], Dummy());
  Type("MinEnsembleEdit", "2");
  Type("MaxEnsembleEdit", "x3");
  Dialogs::Reset();
  Click("ShowCMP");
  EXPECT_EQ(Dialogs::LastText(), "'x3' is not a valid floating point value");
  // The first edit was already taken over as 2 when the last one failed to parse, so a stopped
  // command can leave new values in CmpPanel. The display goes back from the sorted file to the
  // line.
  EXPECT_EQ(CmpPanel.CmpFirstEnsemble, 2);
  EXPECT_EQ(Header.DataFileNames[1], line);
}

// The cases end with the NMO layout, so the click on StackGroup1_1 after the loop is a real change
// and not a repeat.
TEST_F(DataAnalysisCmpPanelTest, StackGroupShowsItsThreeLayouts) {
  EnterMode();
  struct Case {
    const char* Radio;
    bool Nmo, Slant, MaxAndDv;
    // Null for the NMO layout, whose slant panel is hidden. The label is compared only when Slant
    // is true.
    const char* FirstLabel;
  } cases[] = {{"StackGroup1_1", false, true, false, "velocity"},
               {"StackGroup1_2", false, true, true, "min.vel."},
               {"StackGroup1_0", true, false, false, nullptr}};
  for (const Case& c : cases) {
    Click(c.Radio);
    // isVisible is true only if all parents are visible too, so this checks what a user would see
    // and not just the control's own flag.
    EXPECT_EQ(window->NMOStackGroupBox->isVisible(), c.Nmo) << c.Radio;
    EXPECT_EQ(window->SlantStackPanel->isVisible(), c.Slant) << c.Radio;
    if (c.Slant) {
      // A constant velocity needs one number, so the maximum and step edits appear only in the
      // layout that scans from a minimum velocity.
      EXPECT_EQ(window->SlantMaxVelEdit->isVisible(), c.MaxAndDv);
      EXPECT_EQ(window->SlantDeltaVelEdit->isVisible(), c.MaxAndDv);
      EXPECT_EQ(window->SlantMinVelLabel->text().toStdString(), c.FirstLabel);
    }
  }
  Click("StackGroup1_1");
  EXPECT_EQ(window->SlantStackStart->toolTip(), "start nmo stack with the given constant velocity");
}

TEST_F(DataAnalysisCmpPanelTest, ConstantVelocityStackShowsTheResultWindow) {
  EnterMode();
  Click("CMPSortingGroup_0");
  Click("StackGroup1_1");
  Type("SlantMinVelEdit", "1000");
  // The name is queued before the click because the question is asked while the click is still
  // being handled. The answer STK becomes PROCDATA/STK.00t.
  Dialogs::QueueInput(std::string("STK"));
  Click("SlantStackStart");
  const std::string out = project.dir.str() + "/PROCDATA/STK.00t";
  ASSERT_TRUE(std::filesystem::exists(out)) << Dialogs::LastText();
  ASSERT_NE(Windows.ShowImageForm, nullptr);
  EXPECT_TRUE(Windows.ShowImageForm->isVisible());
  EXPECT_EQ(Windows.ShowImageForm->windowTitle(), "stack result");
  EXPECT_TRUE(Windows.ShowImageForm->Label1->text().startsWith(QString::fromStdString(out + " / traces: ")));
  // The stack appears in its own window, so slot 1 must still hold the line, not the result.
  EXPECT_EQ(Header.DataFileNames[1], line);
  ExpectLineUnchanged();
  Windows.ShowImageForm->hide();
}

// Follows a changed geometry through both answers to the save question. With "No" the table goes
// back to the trace headers; with "Yes" the headers take over the new values.
TEST_F(DataAnalysisCmpPanelTest, GeometryTabTableStandardGeometryAndTheSaveQuestion) {
  EnterMode();
  Tab(1);
  EXPECT_TRUE(window->GeometryPanel->isVisible());
  EXPECT_TRUE(window->StandardGeometryBox->isVisible());
  EXPECT_FALSE(window->CMPSortingPanel->isVisible());
  QTableWidget* grid = window->EditStringGrid1;
  EXPECT_TRUE(grid->isVisible());
  EXPECT_EQ(grid->columnCount(), 9);
  EXPECT_EQ(grid->rowCount(), 4);
  // Rows count from 0, so row 1 is shot 2, and column 3 holds the shot's x: 10 in the generated
  // line.
  EXPECT_EQ(grid->item(1, 3)->text(), "10");
  Click("ShowCMPGeometry_1");
  // The second view has one row for each of the 24 traces, where the first has one for each of the
  // 4 shots.
  EXPECT_EQ(grid->columnCount(), 5);
  EXPECT_EQ(grid->rowCount(), 24);
  Click("ShowCMPGeometry_0");

  // Record and trace edits: no sync before the first trace edit.
  Type("StdFirstRecordEdit", "103");
  EXPECT_NE(window->StdFirstTraceEdit->text(), "13");
  Type("StdFirstTraceEdit", "7");
  // Trace 7 is the first trace of the second shot, and records start at 101, so its record is 102.
  EXPECT_EQ(window->StdFirstRecordEdit->text(), "102");
  Type("StdLastTraceEdit", "-3");
  // A trace number outside the line has no record, so the other edit is emptied and keeps no stale
  // number.
  EXPECT_EQ(window->StdLastRecordEdit->text(), "");
  Type("StdFirstRecordEdit", "103");
  // A first record maps to its first trace, a last record to its last one. Record 103 is the third
  // shot, with traces 2 * 6 + 1 = 13 to 18.
  EXPECT_EQ(window->StdFirstTraceEdit->text(), "13");
  Type("StdLastRecordEdit", "103");
  EXPECT_EQ(window->StdLastTraceEdit->text(), "18");
  Click("GetAllRecords");
  EXPECT_EQ(window->StdFirstTraceEdit->text(), "1");
  EXPECT_EQ(window->StdLastTraceEdit->text(), "24");

  Dialogs::Reset();
  Click("StdXOrYLineDirection_2");
  EXPECT_EQ(Dialogs::LastText(), "do not use any other direction than x-direction for reflection data");
  Click("StdXOrYLineDirection_4");
  EXPECT_EQ(window->Label10->text(), "offset smooth");
  Click("StdXOrYLineDirection_0");
  EXPECT_EQ(window->Label10->text(), "shot increment");

  // A moving split spread with shots 20 apart.
  Type("StdChannelNrEdit", "6");
  // From -15 to -5 in steps of 5 there are three receivers, and three more from 5 to 15. Together
  // they make the six channels entered, so the numbers agree.
  Type("StdShotStartEdit", "0");
  Type("StdShotIncEdit", "20");
  Type("StdRecIncEdit", "5");
  Type("StdFirstRecEdit", "-15");
  Type("StdLeftRecEdit", "-5");
  Type("StdRightRecEdit", "5");
  Type("StdLastRecEdit", "15");
  Dialogs::Reset();
  Click("ApplyStdGeometry");
  EXPECT_TRUE(CmpGeometry.GeometryChanged) << Dialogs::LastText();
  // Shot 2 now lies at 0 + 20. The table already shows this although nothing has been written to
  // the line yet.
  EXPECT_EQ(grid->item(1, 3)->text(), "20");
  // Back to sorting, "No": the line keeps its headers.
  Dialogs::QueueAnswer(platform::mrNo);
  // The question comes up while the tab click is handled, which is why the answer has been queued
  // beforehand.
  Tab(0);
  EXPECT_EQ(Dialogs::Shown().back().Text, "geometry has been changed - save geometry?");
  ExpectLineUnchanged();
  // Again with "Yes": the headers take the geometry.
  Tab(1);
  // After "No" the table is filled from the unchanged headers again, so shot 2 is back at 10.
  EXPECT_EQ(grid->item(1, 3)->text(), "10");
  // The standard geometry edits still hold the numbers typed above, so applying them again needs
  // no new typing.
  Click("ApplyStdGeometry");
  Dialogs::QueueAnswer(platform::mrYes);
  Tab(0);
  const auto traces = testsupport::ReadSyntheticProfile(line, true);
  LoadFileHeaderOfSlot(1);
  // Index 6 is trace 7, the first trace of shot 2, so its header must now carry the new shot
  // position.
  EXPECT_DOUBLE_EQ(traces[6].Header.ShotX, 20.0);
  EXPECT_FALSE(CmpGeometry.GeometryChanged);
}

TEST_F(DataAnalysisCmpPanelTest, DstExportReadsBackIntoTableAndNumbers) {
  EnterMode();
  Tab(1);
  const std::string chosen = project.dir.str() + "/ASCII/GEO.DST";
  // The queued function stands in for the save dialog. It sets the chosen name the way the dialog
  // would and returns its result. The name ends in .DST, while the export is expected under .dst.
  Dialogs::QueueModal("SaveDialog1", [this, chosen] {
    window->CmpSaveDialogFileName = chosen;
    return static_cast<int>(platform::mrOk);
  });
  Click("SaveOnAsciiFile");
  const std::string dst = project.dir.str() + "/ASCII/GEO.dst";
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dst, lines));
  ASSERT_EQ(lines.size(), 24u);
  // Trace 7 as exported: trace number, distance 6 * 0.5 = 3, shot x 10, shot y 0, receiver x 10 -
  // 15 = -5 and receiver y 0.
  EXPECT_EQ(lines[6], "7  3.00000000000000E+0000  1.00000000000000E+0001  0.00000000000000E+0000"
                      " -5.00000000000000E+0000  0.00000000000000E+0000");
  // Shot 2 moved to x 100 by hand: the table and the numbers follow.
  for (int t = 7; t <= 12; ++t)
    lines[static_cast<std::size_t>(t - 1)] = std::to_string(t) + " " + std::to_string((t - 1) * 0.5) + " 100 0 " +
                                              std::to_string(100 + (t - 7) * 5 - 15) + " 0";
  // The rewritten lines use single blanks and plain decimals, such as "7 3.000000 100 0 85 0",
  // next to untouched lines in exponent form. The reader therefore has to accept both notations in
  // one file.
  ASSERT_TRUE(platform::WriteTextLines(dst, lines));
  window2dtest::ChooseFiles({dst});
  Click("ReadGeometryFromAsciiFile");
  // The shots now lie at 0, 20, 30 and 100. The moved one comes last, so it is found in row 3 and
  // is numbered 4, no longer 2.
  EXPECT_EQ(window->EditStringGrid1->item(3, 3)->text(), "100");
  EXPECT_DOUBLE_EQ(CmpGeometry.ShotX[6], 100.0);
  EXPECT_EQ(CmpGeometry.ShotNumbers[6], 4);
  // Reading the file changes the working geometry and marks it as changed.
  EXPECT_TRUE(CmpGeometry.GeometryChanged);
}

TEST_F(DataAnalysisCmpPanelTest, EnsembleListTicksChooseTheShownEnsembles) {
  EnterMode();
  Click("CMPSortingGroup_1");
  Click("CMPVelocityUseEnsembleList");
  QListWidget* list = window->CMPVelocityEnsembleList;
  ASSERT_TRUE(window->CMPVelocityEnsembleListGroupBox->isVisible());
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(0)->text(), "shot 1");
  // From 2 to 4 in steps of 2 selects shots 2 and 4, which are list items 1 and 3 because items
  // count from 0.
  Type("MinEnsembleEdit", "2");
  Type("MaxEnsembleEdit", "4");
  Type("DeltaEnsembleEdit", "2");
  Click("CMPVelocityEnsembleListTakeOver");
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list->item(3)->checkState(), Qt::Checked);
  Click("CMPVelocityEnsembleListSave");
  // The saved list has one byte for each ensemble, 1 for ticked and 0 for not. The length is
  // passed explicitly because a string built from the literal alone would end at its first zero
  // byte.
  EXPECT_EQ(Bytes(project.dir.str() + "/SHOT_Ensemble.list"), std::string("\0\1\0\1", 4));
  // The ticks are changed after saving. They now differ from both the range edits and the saved
  // file, so showing must use the ticks and loading must really restore the file's state.
  list->item(0)->setCheckState(Qt::Checked);
  list->item(3)->setCheckState(Qt::Unchecked);
  Click("CMPVelocityEnsembleListView");
  // Shots 1 and 2 are ticked now, so six traces of each are expected, whatever the edits still
  // say.
  std::vector<std::int32_t> expected(6, 1);
  expected.insert(expected.end(), 6, 2);
  EXPECT_EQ(SortedEnsembles(), expected);
  Click("CMPVelocityEnsembleListLoad");
  EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list->item(3)->checkState(), Qt::Checked);
  Click("CMPVelocityEnsembleListClear");
  EXPECT_EQ(list->item(3)->checkState(), Qt::Unchecked);
  Click("CMPVelocityUseEnsembleList");
  EXPECT_FALSE(window->CMPVelocityEnsembleListGroupBox->isVisible());
}

TEST_F(DataAnalysisCmpPanelTest, VelocityAnalysisExtractsTheEnsembleAndOpensTheWindow) {
  EnterMode();
  Click("CMPSortingGroup_0");
  Type("MinEnsembleEdit", "3");
  Type("MaxEnsembleEdit", "3");
  // Answers the increment question, which comes up while the click is handled.
  Dialogs::QueueInput(std::string("1"));
  Click("CMPVelocityAnalysis");
  EXPECT_TRUE(window->CMPVelocityAnalysis->isChecked()) << Dialogs::LastText();
  EXPECT_TRUE(std::filesystem::exists(project.dir.path() / "ROHDATA" / "CMP_0003.DAT"));
  ASSERT_TRUE(Windows.KorNmoForm);
  EXPECT_TRUE(Windows.KorNmoForm->isVisible());
  // The window works on the extracted ensemble and may step to the next one.
  EXPECT_TRUE(Windows.KorNmoForm->NextCMP->isEnabled());
  // The extracted file's name carries the CMP number padded to four digits, so CMP 3 is looked for
  // as CMP_0003.
  EXPECT_NE(Windows.KorNmoForm->DataImage1Info->text().toStdString().find("CMP_0003"), std::string::npos)
      << Windows.KorNmoForm->DataImage1Info->text().toStdString();
  Windows.KorNmoForm->hide();
  Click("CMPVelocityAnalysis");
  // A cancelled increment question writes nothing and releases the button.
  Type("MinEnsembleEdit", "4");
  Type("MaxEnsembleEdit", "4");
  // An empty optional stands for a cancelled input dialog, as opposed to a dialog confirmed with
  // an empty text.
  Dialogs::QueueInput(std::nullopt);
  Click("CMPVelocityAnalysis");
  EXPECT_FALSE(window->CMPVelocityAnalysis->isChecked());
  EXPECT_FALSE(std::filesystem::exists(project.dir.path() / "ROHDATA" / "CMP_0004.DAT"));
  ExpectLineUnchanged();
}

} // namespace

namespace {

// The pixel column of trace t of the sorted file in box 1 and the colour
// just above the axis line there.
struct TAxisProbe {
  int X = 0, Y = 0;
};

// Traces count from 1 here while the vector counts from 0, hence t - 1. Box 1 must show the sorted
// file when this is called, because the conversion to pixels uses its current display window.
TAxisProbe ProbeTrace(const std::vector<testsupport::TTraceCopy>& traces, int t) {
  TAxisProbe p;
  std::int32_t y = 0;
  // Only the x result is used. The y that comes back belongs to the time axis, and the probe takes
  // its row from the margin.
  DataToPixel(p.X, y, 1, traces[static_cast<std::size_t>(t - 1)].Header.Distance, DisplayWindows.WindowTimeStart[1]);
  // The axis line lies 5 pixels above the lower end of the margin, and the probe goes a twentieth
  // of the margin higher, at least one pixel. A margin of 60 gives row 60 - 5 - 3 = 52.
  p.Y = DisplayWindows.AxisMarginTop - 5 - std::max(DisplayWindows.AxisMarginTop / 20, 1);
  return p;
}

} // namespace

TEST_F(DataAnalysisCmpPanelTest, EnsembleAxisTicksAtEveryEnsembleChange) {
  EnterMode();
  Click("CMPSortingGroup_1");
  // Both ranges show two shots of six traces, so the tick positions by trace number are the same.
  // The second pass checks that a redraw for other ensembles still sets them correctly.
  for (const auto& [first, last] : {std::pair{"2", "3"}, std::pair{"3", "4"}}) {
    Type("MinEnsembleEdit", first);
    Type("MaxEnsembleEdit", last);
    Click("ShowCMP");
    ASSERT_TRUE(CursorCoordinates.CmpSortedShown);
    const auto traces = testsupport::ReadSyntheticProfile(Dummy(), true);
    // The display belongs to slot 1, so its header is loaded back before trace distances are
    // turned into pixels.
    LoadFileHeaderOfSlot(1);
    ASSERT_EQ(traces.size(), 12u);
    const int m = DisplayWindows.AxisMarginTop;
    // Makes sure the probed row lies inside the band above the axis line: a margin of 21 still
    // gives row 15.
    ASSERT_GT(m, 20);
    TCanvas& c = DataAnalysisBox(1).Image->Canvas();
    // The change from the first ensemble to the second is at trace 7, the
    // last trace closes the second; trace 4 has no tick.
    for (int t : {7, 12}) {
      // Black at the probe means a tick rises above the axis line there. White at trace 4 shows
      // that the black isn't simply the band's background.
      const TAxisProbe p = ProbeTrace(traces, t);
      EXPECT_EQ(c.Pixel(p.X, p.Y), clBlack) << first << " trace " << t;
    }
    const TAxisProbe none = ProbeTrace(traces, 4);
    EXPECT_EQ(c.Pixel(none.X, none.Y), clWhite) << first;
    // The line across the band.
    EXPECT_EQ(c.Pixel(none.X, m - 5), clBlack);
  }
}

TEST_F(DataAnalysisCmpPanelTest, SaveOnFileWritesTheShownEnsemblesWithTheDoubledIncrement) {
  EnterMode();
  Click("CMPSortingGroup_0");
  // ShowCMP hasn't been pressed, so saving has to do the sorting itself before it copies the
  // result.
  Dialogs::QueueInput(std::string("SORTED"));
  Click("SaveCMPOnFile");
  const std::string saved = project.dir.str() + "/PROCDATA/SORTED.00t";
  ASSERT_TRUE(std::filesystem::exists(saved)) << Dialogs::LastText();
  const auto copy = testsupport::ReadSyntheticProfile(saved, true);
  // This has to stay between the two reads. The first leaves the saved file's values in Header,
  // with 2 * 0.5 = 1, and reading the sorted file in the next statement goes through the same
  // Header.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
  EXPECT_EQ(copy.size(), testsupport::ReadSyntheticProfile(Dummy(), true).size());
  LoadFileHeaderOfSlot(1);
  ExpectLineUnchanged();
}

TEST_F(DataAnalysisCmpPanelTest, StandardGeometrySketchKeyPixels) {
  // The symbols follow one colour scheme: the first receiver red, the last green and the shot
  // black.
  constexpr TColor kGreen = 0x008000;
  struct TCase {
    const char *Direction, *ShotStart, *ShotOffset, *RecOffset, *First, *Left, *Right, *Last;
    // Pixels and the colours they must have.
    std::vector<std::tuple<int, int, TColor>> Pixels;
  };
  // The sketch is 240 x 60: 230 x 50 pixels between the 5-pixel margins.
  const std::vector<TCase> cases = {
      // First = last receiver at the shot's x: x widened to -1 .. 1, all
      // symbols in the middle column, the shot below the receivers.
      {"StdXOrYLineDirection_0", "0", "2", "0", "0", "0", "0", "0",
       {{120, 55, clBlack}, {120, 5, kGreen}, {117, 5, kGreen}, {60, 30, clWhite}}},
      // GPS positions: receivers move with the shot start, the first (-1)
      // is drawn at x 1; the GPS point (0, 0) is a white circle.
      {"StdXOrYLineDirection_4", "2", "0", "1", "-1", "-1", "3", "3",
       {{51, 55, clRed}, {235, 55, kGreen}, {97, 5, clBlack}, {5, 5, clWhite}, {2, 5, clBlack}}},
      // The same in x-direction: the first receiver at the left margin.
      {"StdXOrYLineDirection_0", "2", "0", "1", "-1", "-1", "3", "3",
       {{5, 55, clRed}, {235, 55, kGreen}, {178, 5, clBlack}}},
      // A split spread: the inner receivers as open squares.
      {"StdXOrYLineDirection_0", "0", "0", "1", "-10", "-2", "2", "10",
       {{5, 55, clRed}, {97, 55, clWhite}, {94, 55, clRed}, {143, 55, clWhite}, {140, 55, kGreen},
        {120, 5, clBlack}, {235, 55, kGreen}}},
  };
  EnterMode();
  // The edits and the sketch button are on the geometry page, and Click refuses a control that
  // isn't visible.
  Tab(1);
  Type("StdChannelNrEdit", "6");
  for (const TCase& c : cases) {
    Dialogs::Reset();
    Click(c.Direction);
    Type("StdShotStartEdit", c.ShotStart);
    Type("StdShotOffsetEdit", c.ShotOffset);
    Type("StdRecOffsetEdit", c.RecOffset);
    Type("StdFirstRecEdit", c.First);
    Type("StdLeftRecEdit", c.Left);
    Type("StdRightRecEdit", c.Right);
    Type("StdLastRecEdit", c.Last);
    Click("ShowStandardGeometry");
    // The canvas is read directly, so the comparison is with the drawn sketch itself and not with
    // a scaled copy on the screen.
    const TCanvas& sketch = window->StandardGeometrySketch->Canvas();
    for (const auto& [x, y, colour] : c.Pixels)
      EXPECT_EQ(sketch.Pixel(x, y), colour) << c.Direction << " first " << c.First << " at " << x << "," << y;
    EXPECT_FALSE(window->StandardGeometryImage->pixmap().isNull());
  }
}

// Loads a receiver file that has fewer values than channels. The values present are kept, the
// remaining channels become 0 and a message reports the shortage.
TEST_F(DataAnalysisCmpPanelTest, NonEquidistantReceiversLoadedThroughTheBox) {
  EnterMode();
  Tab(1);
  Dialogs::Reset();
  Click("StdNoEquidistantReceivers");
  EXPECT_TRUE(window->StdLoadNonEquidistantReceivers->isEnabled());
  EXPECT_FALSE(window->StdFirstRecEdit->isEnabled());
  // No file is queued for this attempt, since zero channels must be refused before a file is asked
  // for.
  Type("StdChannelNrEdit", "0");
  Click("StdLoadNonEquidistantReceivers");
  EXPECT_EQ(Dialogs::LastText(),
            "nr. of channels is set to 0 - please change before loading the receiver configuration file");
  const std::string file = project.dir.str() + "/ASCII/REC.txt";
  // Three lines for five channels. The first has a word behind its number, which the reader has to
  // ignore.
  ASSERT_TRUE(platform::WriteTextLines(file, {"-7.5 first", "2.25", "12"}));
  Type("StdChannelNrEdit", "5");
  // Filled with a value that isn't in the file, so the zeros checked for channels 4 and 5 can only
  // come from the load and not from a fresh array.
  LineGeometry.NonEquidistantReceiverOffsets.assign(8, 99.0f);
  Dialogs::Reset();
  window2dtest::ChooseFiles({file});
  Click("StdLoadNonEquidistantReceivers");
  EXPECT_EQ(Dialogs::LastText(),
            "number of receivers within receiver configuration file smaller than entered nr. of channels");
  const std::vector<float>& r = LineGeometry.NonEquidistantReceiverOffsets;
  ASSERT_GE(r.size(), 5u);
  EXPECT_FLOAT_EQ(r[0], -7.5f);
  EXPECT_FLOAT_EQ(r[2], 12.0f);
  EXPECT_EQ(r[3], 0.0f);
  EXPECT_EQ(r[4], 0.0f);
  // The text lists only the three values read, each with its number counted from 1. The channels
  // filled with 0 don't appear.
  EXPECT_EQ(window->StdNonEquidistantReceiverRichEdit->toPlainText().toStdString(),
            "   -7.50    1\n    2.25    2\n   12.00    3");
}

TEST_F(DataAnalysisCmpPanelTest, CompleteGeometryInTheLineMapWithItsCoverage) {
  EnterMode();
  Tab(1);
  EXPECT_FALSE(window->CMPCoverage->isVisible());
  Dialogs::Reset();
  Click("ViewCompleteGeometry");
  ASSERT_TRUE(window->ViewCompleteGeometry->isChecked());
  // Trace 8 (shot at 10, receiver 10 to its left) lies at x = 0, y = 0.
  EXPECT_EQ(Dialogs::LastText(), "0 values for traceheadercoordinates found");
  TIntChoiceForm* map = Windows.IntChoiceForm;
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->isVisible());
  EXPECT_EQ(LineMap.LineChoiceMode, 5);
  EXPECT_EQ(map->windowTitle(), "show shot/receiver geometry");
  // Preparing the map writes the sorted file, yet slot 1 must go on showing the line.
  EXPECT_EQ(Header.DataFileNames[1], line);
  EXPECT_TRUE(std::filesystem::exists(Dummy()));
  ExpectLineUnchanged();

  // The coverage chart: the traces of each CMP number, counted here.
  platform::TLineChart* chart = window->CMPCoverage;
  EXPECT_TRUE(chart->isVisible());
  EXPECT_EQ(chart->width(), 110);
  // Counts the traces of each CMP number directly from the geometry, so that the chart is compared
  // with an independent result.
  std::map<std::int32_t, int> counted;
  for (std::int32_t n : CmpGeometry.CmpNumbers)
    ++counted[n];
  std::vector<std::pair<double, double>> drawn;
  for (const auto& item : chart->Items())
    if (item.What == platform::TLineChart::TItem::Line) drawn.emplace_back(item.X2, item.Y2);
  // One line is expected for each number from lowest to highest, both included. A CMP without
  // traces is drawn with height 0, and reading its missing entry from the map also gives 0.
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(CmpGeometry.CmpRange.Highest - CmpGeometry.CmpRange.Lowest + 1));
  int total = 0;
  for (const auto& [n, c] : drawn) {
    EXPECT_EQ(c, counted[static_cast<std::int32_t>(n)]) << "CMP " << n;
    total += static_cast<int>(c);
  }
  // The line has 24 traces and each belongs to one CMP, so the heights must add up to 24.
  EXPECT_EQ(total, 24);

  // "CMP coverage" enlarged in the single chart window.
  QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
  TSingleChartForm* single = SingleChartForm(window.get());
  EXPECT_TRUE(single->isVisible());
  EXPECT_EQ(single->Mode, TSingleChartMode::CmpCoverage);
  EXPECT_EQ(single->ActualChart->Caption, "CMP coverage");
  single->close();

  // A cell of column 1 draws nothing; a shot number marks that shot.
  QTableWidget* grid = window->EditStringGrid1;
  // copy() makes a deep copy, so later drawing on the map can't change the picture kept for
  // comparison.
  const QImage before = map->Image1.Picture().Picture().copy();
  // Cell rectangles are given in coordinates of the table's viewport, so the click has to go there
  // and not to the table widget.
  const auto press = [grid](int row, int column) {
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
  };
  press(1, 1);
  EXPECT_EQ(map->Image1.Picture().Picture(), before);
  // Counts pixels of pure red and pure blue. A marked shot has to bring both onto the map,
  // whatever their exact places.
  const auto expectMarked = [](const QImage& marked, const char* what) {
    int red = 0, blue = 0;
    for (int y = 0; y < marked.height(); ++y)
      for (int x = 0; x < marked.width(); ++x) {
        const QColor c = marked.pixelColor(x, y);
        red += c == QColor(Qt::red);
        blue += c == QColor(Qt::blue);
      }
    EXPECT_GT(red, 0) << what;
    EXPECT_GT(blue, 0) << what;
  };
  // The crosshole file grid's choice reads the table's row: column 1 draws
  // nothing, column 0 of row 3 draws shot 3.
  QTableWidget* crosshole = window->findChild<QTableWidget*>("Crosshole_StringGrid1");
  ASSERT_NE(crosshole, nullptr);
  // Rows count from 0, so row 2 is shot 3. Setting the current cell is enough to trigger the
  // choice, without a mouse click.
  crosshole->setCurrentCell(2, 1);
  EXPECT_EQ(map->Image1.Picture().Picture(), before);
  crosshole->setCurrentCell(2, 0);
  const QImage third = map->Image1.Picture().Picture().copy();
  expectMarked(third, "shot 3 from the crosshole grid");
  press(1, 0);
  const QImage second = map->Image1.Picture().Picture().copy();
  expectMarked(second, "shot 2 from the table");
  // The map is reset before each shot: the two drawings differ.
  EXPECT_NE(second, third);

  // Closing the map releases the button; the chart goes with it.
  map->close();
  // Lets events posted by the closing run before the button and chart are checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->ViewCompleteGeometry->isChecked());
  EXPECT_FALSE(chart->isVisible());
  // Pressed again and released: the map closes.
  Click("ViewCompleteGeometry");
  EXPECT_TRUE(map->isVisible());
  Click("ViewCompleteGeometry");
  EXPECT_FALSE(map->isVisible());
  ExpectLineUnchanged();
}

TEST_F(DataAnalysisCmpPanelTest, CompleteGeometryInTheWebMap) {
  EnterMode();
  Tab(1);
  WebMap = TWebMapState{};
  // The key is cleared first, so that the refusal can be tested regardless of earlier settings.
  Settings.GpsMapApiKey.clear();
  Click("ViewGeometryWithinGPSMap");
  Dialogs::Reset();
  Click("ViewCompleteGeometry");
  // Without a key the web map refuses and "use GPS Map" is taken back.
  EXPECT_FALSE(window->ViewGeometryWithinGPSMap->isChecked());
  // The button toggles. This click takes the first one back, so that the click after the settings
  // switches the view on.
  Click("ViewCompleteGeometry");
  Settings.GpsMapApiKey = "SeCrEt-Map-Key-0815";
  // The tiles are looked up under the project directory, so the test doesn't depend on a map
  // server.
  Settings.GpsMapTileSource = project.dir.str() + "/tiles";
  Settings.LatLongStoreCode = 1;
  Click("ViewGeometryWithinGPSMap");
  Dialogs::Reset();
  Click("ViewCompleteGeometry");
  TGPSMapForm* map = Windows.GPSMapForm;
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->isVisible()) << Dialogs::LastText();
  EXPECT_EQ(WebMap.WebMapMode, kWebMapModeGeometry);
  EXPECT_EQ(map->windowTitle(), "show shot/receiver geometry");
  // The geometry needs no line options, polygons or picks.
  const char* const hidden[] = {"ShowLinePosition", "ShowSecondLine", "ShowOtherLines", "LineColorAdditional",
                                "NoPolygons",       "PicksGroup"};
  for (const char* name : hidden) {
    auto* w = map->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_FALSE(w->isVisible()) << name;
  }
  // Held by reference, so the checks after the click on a shot see the redrawn scene. Polyline 0
  // joins the shots and polyline 1 the receivers of the chosen shot.
  const auto& scene = map->WebGMaps1->Scene;
  // All shots: their four positions joined, no receivers.
  ASSERT_GE(scene.Polylines.size(), 2u);
  EXPECT_EQ(scene.Polylines[0].Path.size(), 4u);
  EXPECT_TRUE(scene.Polylines[1].Path.empty());
  // Shot 3 of the table: its position a circle, its six receivers a line.
  QTableWidget* grid = window->EditStringGrid1;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(WebMap.WebMapActualShot, 3);
  EXPECT_EQ(window->GeometryViewShot, 3);
  // The chosen shot leaves the joined line and becomes a circle, so three of the four positions
  // remain.
  EXPECT_EQ(scene.Polylines[0].Path.size(), 3u);
  ASSERT_EQ(scene.Polylines[1].Path.size(), 6u);
  // Shot 3 lies at 20, so its receivers reach from 20 - 15 = 5 to 20 + 15 = 35.
  EXPECT_DOUBLE_EQ(scene.Polylines[1].Path.front().Longitude, 5.0);
  EXPECT_DOUBLE_EQ(scene.Polylines[1].Path.back().Longitude, 35.0);
  EXPECT_EQ(scene.Circles.back().FillColor, QColor(Qt::red));
  EXPECT_DOUBLE_EQ(scene.Circles.back().Center.Longitude, 20.0);
  // "use GPS Map" unchecked while open: the web map closes.
  Click("ViewGeometryWithinGPSMap");
  // Unchecking the box closes the map, and one more click on the view button leaves it released.
  EXPECT_FALSE(map->isVisible());
  Click("ViewCompleteGeometry");
  EXPECT_FALSE(window->ViewCompleteGeometry->isChecked());
  ExpectLineUnchanged();
  // The line view of View > "gps map" gives the line options back, with
  // "no polygons" and the picks group.
  window->gpsmap1->trigger();
  ASSERT_TRUE(map->isVisible()) << Dialogs::LastText();
  EXPECT_EQ(WebMap.WebMapMode, kWebMapModeLines);
  for (const char* name : hidden)
    EXPECT_TRUE(map->findChild<QWidget*>(name)->isVisible()) << name;
  window->gpsmap1->trigger();
  EXPECT_FALSE(map->isVisible());
  Settings.GpsMapApiKey.clear();
  WebMap = TWebMapState{};
}

TEST_F(DataAnalysisCmpPanelTest, KeepHoldsTheZoomOverNextAndPrev) {
  EnterMode();
  Click("CMPSortingGroup_1");
  Type("MinEnsembleEdit", "1");
  Type("MaxEnsembleEdit", "2");
  Click("ShowCMP");
  // Sets both zooms away from 1, so that it can be seen whether stepping resets or keeps them.
  PlotSettings.ZoomX = PlotSettings.ZoomY = 2;
  window->SpeedButton6->click();
  // Without "keep" the next ensembles come at full extent.
  Click("CMPNext");
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  PlotSettings.ZoomX = PlotSettings.ZoomY = 2;
  window->SpeedButton6->click();
  QTest::mouseClick(window->SpeedButton20, Qt::LeftButton);
  ASSERT_EQ(window->SpeedButton20->text().toStdString(), "kept");
  Click("CMPPrevious");
  EXPECT_EQ(window->MinEnsembleEdit->text(), "1");
  // The zoom is compared with a small tolerance because it need not come back as exactly 2 after
  // the step.
  EXPECT_NEAR(PlotSettings.ZoomX, 2, 1e-4);
  EXPECT_NEAR(PlotSettings.ZoomY, 2, 1e-4);
  Click("CMPNext");
  EXPECT_NEAR(PlotSettings.ZoomX, 2, 1e-4);
  // The kept state is held both in the shared state and in the button, and both have to survive
  // the steps together.
  EXPECT_TRUE(DataAnalysisState.Controls.SpeedButton20);
  EXPECT_TRUE(window->SpeedButton20->isChecked());
  EXPECT_EQ(window->SpeedButton20->text().toStdString(), "kept");
  ExpectLineUnchanged();
}

TEST_F(DataAnalysisCmpPanelTest, RightMouseDragsTheTable) {
  EnterMode();
  Tab(1);
  QTableWidget* grid = window->EditStringGrid1;
  QWidget* area = grid->viewport();
  const QPoint start = grid->pos();
  // Taken once, before the table moves, so that the positions given to send stay fixed on the
  // screen.
  const QPoint screen = area->mapToGlobal(QPoint(0, 0));
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    // The screen position stays where the mouse is; the table moves under it.
    QMouseEvent e(type, QPointF(area->mapFromGlobal(screen + at)), QPointF(screen + at), button, held,
                  Qt::NoModifier);
    // The event carries both the position on the screen and the position inside the table, which
    // changes as the table moves. Sending it directly leaves the real mouse pointer where it is.
    QApplication::sendEvent(area, &e);
  };
  send(QEvent::MouseButtonPress, {20, 20}, Qt::RightButton, Qt::RightButton);
  send(QEvent::MouseMove, {50, 35}, Qt::NoButton, Qt::RightButton);
  // The move is measured from the press: 50 - 20 = 30 and 35 - 20 = 15. The next position gives 20
  // and 25 from the same starting point.
  EXPECT_EQ(grid->pos(), start + QPoint(30, 15));
  send(QEvent::MouseMove, {40, 45}, Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(grid->pos(), start + QPoint(20, 25));
  send(QEvent::MouseButtonRelease, {40, 45}, Qt::RightButton, Qt::NoButton);
  // Without the button the table stays.
  send(QEvent::MouseMove, {90, 90}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(grid->pos(), start + QPoint(20, 25));
  // A left-button drag does not move it either.
  send(QEvent::MouseButtonPress, {90, 90}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(grid->pos(), start + QPoint(20, 25));
  send(QEvent::MouseButtonRelease, {120, 100}, Qt::LeftButton, Qt::NoButton);
}

TEST_F(DataAnalysisCmpPanelTest, MovesOverTheGridsCountAndBringTheTraceHeaderWindowForward) {
  EnterMode();
  Tab(1);
  Click("ShowSingleTrace");
  QWidget* headers = Windows.TraceHeaderForm.data();
  ASSERT_NE(headers, nullptr);
  ASSERT_TRUE(headers->isVisible());
  // Raising a window tells it of its new place in the stacking order.
  struct TRaises : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      Count += e->type() == QEvent::ZOrderChange;
      // False passes the event on, so the filter counts without changing how the window behaves.
      return false;
    }
  } raises;
  headers->installEventFilter(&raises);
  const auto move = [](QTableWidget* grid, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &e);
  };
  QTableWidget* crosshole = window->findChild<QTableWidget*>("Crosshole_StringGrid1");
  ASSERT_NE(crosshole, nullptr);
  for (QTableWidget* grid : {window->EditStringGrid1, crosshole}) {
    const bool table = grid == window->EditStringGrid1;
    SCOPED_TRACE(table ? "table" : "crosshole grid");
    // A name that no file has here. The move over the grid must replace it with the line, which
    // shows that the trace-header window was updated.
    TraceHeaderWindow.InputDataFileName = "elsewhere.DAT";
    const int moves = MouseReadouts.MouseMoveCount, raised = raises.Count;
    const QPoint start = grid->pos();
    move(grid, {12, 12}, Qt::NoButton);
    EXPECT_EQ(MouseReadouts.MouseMoveCount, moves + 1);
    EXPECT_EQ(TraceHeaderWindow.InputDataFileName, line);
    // Only an increase is required, because one raise need not send exactly one such event.
    EXPECT_GT(raises.Count, raised);
    // The right button drags only the table.
    move(grid, {40, 30}, Qt::RightButton);
    // The expected result depends on the grid: the table has to move, while the crosshole grid
    // must stay in place.
    EXPECT_EQ(grid->pos() != start, table);
  }
  // With the trace-header window closed nothing is brought forward.
  headers->removeEventFilter(&raises);
  Click("ShowSingleTrace");
  ASSERT_FALSE(headers->isVisible());
  TraceHeaderWindow.InputDataFileName = "elsewhere.DAT";
  const int moves = MouseReadouts.MouseMoveCount;
  move(window->EditStringGrid1, {14, 14}, Qt::NoButton);
  EXPECT_EQ(MouseReadouts.MouseMoveCount, moves + 1);
  // The move is still counted, but the name stays as set because the closed window must not be
  // updated.
  EXPECT_EQ(TraceHeaderWindow.InputDataFileName, "elsewhere.DAT");
}

// More than 500 table rows are filled under the status window, in steps of
// 100 rows that the status window's Cancel can end; 500 rows are not.
TEST_F(DataAnalysisCmpPanelTest, AShotTableOfMoreThan500RowsIsFilledUnderTheStatusWindow) {
  struct TCase {
    int Shots;
    bool Cancel;
    bool Status;
    int Rows; // filled
  };
  const TCase cases[] = {{500, false, false, 500}, {501, false, true, 501}, {501, true, true, 100}};
  // The handlers already attached are kept, so that the replacements can call them and they can be
  // put back after each case.
  const auto attached = ProcessingStatus.OnVisibilityChange;
  const auto pump = ProcessingStatus.OnProcessMessages;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Shots) + (c.Cancel ? " shots, cancelled" : " shots"));
    // One channel a shot, shots 10 m apart.
    window2dtest::TLine shots;
    shots.FormatCode = 3;
    shots.Traces = c.Shots;
    shots.Samples = 8;
    shots.TraceIncrement = 10;
    shots.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ShotX = 10.0 * t;
      h.ReceiverX = h.ShotX + 5;
      h.CmpX = h.ShotX + 2.5;
      h.FieldRecordNumber = t;
    };
    // The cancelled case gets a file name of its own, so it doesn't reuse the data or index file
    // of the full run with 501 shots.
    const std::string file = Raw("SHOTS" + std::to_string(c.Shots) + (c.Cancel ? "C" : "") + ".DAT", shots);
    window2dtest::ChooseFiles({file});
    window->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], file);
    EnterMode();
    ASSERT_EQ(CmpGeometry.ShotRange.Highest, c.Shots);
    bool shown = false;
    std::string counter;
    // The status window closes again before the checks, so this remembers that it was shown with
    // the table's text at least once.
    ProcessingStatus.OnVisibilityChange = [&](bool visible) {
      shown = shown || (visible && ProcessingStatus.Memo1.Strings(0) == "creating table" &&
                        ProcessingStatus.Memo1.Strings(1) == "please wait");
      if (attached) attached(visible);
    };
    // Cancel is pressed while the table is filled (other work of the tab
    // reports under its own lines).
    ProcessingStatus.OnProcessMessages = [&] {
      // Cancelling is limited to the table's own text. A cancel during other work of the page
      // would end that work instead, and the row count would prove nothing.
      if (ProcessingStatus.Memo1.Strings(0) == "creating table") {
        counter = ProcessingStatus.Memo1.Strings(4);
        if (c.Cancel) ProcessingStatus.CancelRequested = true;
      }
      if (pump) pump();
    };
    Tab(1);
    // Put back before the checks, because the replacement functions refer to variables that end
    // with this pass of the loop.
    ProcessingStatus.OnVisibilityChange = attached;
    ProcessingStatus.OnProcessMessages = pump;
    EXPECT_EQ(shown, c.Status);
    EXPECT_FALSE(ProcessingStatus.Visible());
    // The request has to be cleared after it took effect, or it would also end the next long
    // operation.
    EXPECT_FALSE(ProcessingStatus.CancelRequested);
    if (c.Status)
      EXPECT_EQ(counter, "loading cell no: " + std::to_string(c.Rows / 100 * 100) + " of " + std::to_string(c.Shots) +
                             " ensembles");
    QTableWidget* grid = window->EditStringGrid1;
    // A cancelled table may keep its full number of rows with the later ones empty, so only a
    // lower bound is checked. The first row after the filled ones must be absent or without an
    // item.
    ASSERT_GE(grid->rowCount(), c.Rows);
    ASSERT_NE(grid->item(c.Rows - 1, 0), nullptr);
    EXPECT_EQ(grid->item(c.Rows - 1, 0)->text(), QString::number(c.Rows));
    EXPECT_TRUE(grid->rowCount() == c.Rows || grid->item(c.Rows, 0) == nullptr);
    Tab(0);
    // The mode has to be off before the next case, because EnterMode clicks the same toggle and
    // would otherwise leave the mode.
    Click("SpeedCMPProcessing");
    ASSERT_FALSE(window->SpeedCMPProcessing->isChecked());
  }
}
