// The file-header editor reached through the 2D window's "Edit File&Header":
// captions per data type, the check and the save, the comment parts, the
// marker relocation and the sample-format change, which replaces the data
// file and its parameter file together or not at all.
#include "windows/geometry/FileHeaderForm.h"
#include "windows/geometry/GainValuesForm.h"

#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "datafile/ProfileRange.h"
#include "geometry/TraceHeaderOptions.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/graphics/ComboBoxClicks.h"
#include "windows/graphics/PlotOptionsForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

// Checks the file-header editor from the user's side: each test writes a synthetic line to disk,
// loads it through the 2D window and works on the editor with real key and mouse events. The
// editor is modal, so the test body runs as a queued callback while the menu action is still
// executing. Results are read from the widgets, from the global Header that editor and tests
// share, or from disk once Header has been emptied. Open has to come before WithEditor, and the
// answer to a message box has to be queued before the click that raises it.
class FileHeaderFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    // Both globals start from default values, so nothing an earlier test left in them carries
    // over.
    TraceHeaderWindow = TTraceHeaderWindowGlobals{};
    TraceHeaderOptions = TTraceHeaderOptions{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    // Open and the batch test resolve ROHDATA and PROCDATA below this directory, so it must be set
    // before either runs. The project member is constructed before SetUp, so its directory is
    // already known here.
    Settings.ProjectDirectory = project.dir.str();
    Windows.DataAnalysis->show();
  }
  void TearDown() override {
    // The environment goes first, and the globals are cleared after it. Leaving it to the
    // fixture's destructor would turn that order round.
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  // Can be called twice in one test: the line is written again under the same name and loaded
  // anew, so the second editor starts from the new parameters.
  void Open(const std::function<void(window2dtest::TLine&)>& change = {}) {
    window2dtest::TLine line;
    line.TraceIncrement = 0.5f;
    // Calling an empty std::function throws, and the default argument is empty. The hook runs
    // after the increment is set, so a test may override it.
    if (change) change(line);
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
    file = project.Raw("LINE1.DAT");
    // The choice is registered before the action is triggered, because the trigger asks for the
    // file at once.
    window2dtest::ChooseFiles({file});
    Windows.DataAnalysis->rohdata1->trigger();
  }
  // Runs use on the open editor. The trigger does not return until the queued callback has
  // finished, so the locals captured by reference stay valid, and a test can check the saved file
  // right after this call.
  void WithEditor(const std::function<void(TFileHeader&)>& use) {
    bool ran = false;
    Dialogs::QueueModal("FileHeader", [&] {
      // The test is not handed the dialog, so it is looked up by type among all widgets of the
      // application.
      for (QWidget* w : QApplication::allWidgets())
        if (auto* f = qobject_cast<TFileHeader*>(w)) {
          // The tests check visibility, set the focus and send clicks, all of which need a shown
          // window.
          f->show();
          // A failed ASSERT inside use leaves that callback only; the rest of the test still runs.
          use(*f);
          ran = true;
          // The widget list is a copy, and use may have created or destroyed widgets by now.
          // Stopping here avoids touching a pointer that has gone stale.
          break;
        }
      // The result is the same whether use pressed Cancel or SAVE, so the tests judge by what the
      // buttons did and not by the modal result.
      return static_cast<int>(platform::mrOk);
    });
    Windows.DataAnalysis->EditFileHeader1->trigger();
    // Without this check a dialog that never opened would skip every expectation in use and the
    // test would pass.
    EXPECT_TRUE(ran);
  }
  // Selecting first makes the typed keys replace the old text. An empty text would send no key and
  // leave the field as it was.
  static void Retype(QLineEdit* e, const char* text) {
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  static void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // A click toggles, so it is sent only when the state differs. It is aimed at the left edge,
  // where the box is drawn, because the middle of a wide widget may lie beyond the caption and
  // miss. A disabled box ignores the click.
  static void SetBox(QCheckBox* b, bool on) {
    if (b->isChecked() != on) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
  std::string file;
};

TEST_F(FileHeaderFormTest, DataTypeSevenShowsItsCaptionsAndIsKept) {
  Open([](window2dtest::TLine& l) { l.Parameters = [] { Header.DataType = 7; }; });
  WithEditor([](TFileHeader& f) {
    EXPECT_EQ(f.DataTypeBox->currentText().toStdString(), "single shot/borehole xyz");
    EXPECT_EQ(f.XStart->text().toStdString(), "offset");
    EXPECT_EQ(f.ZStart->text().toStdString(), "rec.start");
    EXPECT_EQ(f.ZEnd->text().toStdString(), "rec.end");
    // isVisibleTo asks whether the field would show whenever the editor does, so it detects a
    // field hidden on its own account.
    EXPECT_FALSE(f.YStartEdit->isVisibleTo(&f));
    EXPECT_FALSE(f.YEndEdit->isVisibleTo(&f));
    // Changing to another type must put the ordinary captions back, so the borehole texts may not
    // stick.
    ASSERT_TRUE(widgettest::ChooseFromList(f.DataTypeBox, "const.offset"));
    EXPECT_EQ(f.YEnd->text().toStdString(), "YEnd:");
    EXPECT_EQ(f.ZStart->text().toStdString(), "ZStart:");
    ASSERT_TRUE(widgettest::ChooseFromList(f.DataTypeBox, "single shot/borehole xyz"));
    Press(f.Cancel);
  });
}

// A time-slice file (data type 4) labels the time fields as its y axis and
// hides the time unit; the borehole types name offsets and borehole positions
// in their hints; every type shows what the instrument recorded.
TEST_F(FileHeaderFormTest, CaptionsHintsAndRecordedValuesFollowTheDataType) {
  Open([](window2dtest::TLine& l) {
    l.Parameters = [] {
      Header.DataType = 4;
      Header.ScansPerSecond = 64.4f;
      Header.ChannelNumber = 3;
      Header.AcquisitionDate = "2024-05-01";
    };
  });
  WithEditor([](TFileHeader& f) {
    EXPECT_EQ(f.TimeIncrementLabel->text(), "y-increment");
    EXPECT_EQ(f.StartTimeLabel->text(), "y-start");
    EXPECT_EQ(f.HeaderInput1->text(), "y-specification");
    EXPECT_FALSE(f.TimeDimBox->isVisibleTo(&f));
    EXPECT_FALSE(f.TimeDim->isVisibleTo(&f));
    // 64.4 scans per second are shown as a whole number, 64.
    EXPECT_EQ(f.ScansPerSecondLabel->text(), "scans/s: 64");
    EXPECT_EQ(f.MultiChannelNumberLabel->text(), "channel number: 3");
    EXPECT_EQ(f.AcquisitionDate->text(), "acquisition date: 2024-05-01");
    EXPECT_EQ(f.ProfDirBox->itemText(2), "Z");
    // Coming from type 4, this choice also has to restore the time captions and the time unit that
    // were hidden. The third profile direction goes blank, but its entry stays in the list.
    ASSERT_TRUE(widgettest::ChooseFromList(f.DataTypeBox, "single shot/borehole"));
    EXPECT_EQ(f.TimeIncrementLabel->text(), "time increment");
    EXPECT_EQ(f.HeaderInput1->text(), "time specification");
    EXPECT_TRUE(f.TimeDimBox->isVisibleTo(&f));
    EXPECT_EQ(f.XStartEdit->toolTip(), "enter the offset of the receivers");
    EXPECT_EQ(f.YStartEdit->toolTip(), "enter the coordinate within the borehole of the first receiver");
    EXPECT_EQ(f.ShotOffsetEdit->toolTip(), "enter the position of the shot within the borehole");
    EXPECT_FALSE(f.SRDistanceEdit->isEnabled());
    EXPECT_FALSE(f.SRDistanceLabel->isEnabled());
    EXPECT_EQ(f.ShotPositionLabel->text(), "shot offset: ");
    EXPECT_EQ(f.ProfDirBox->itemText(2), "");
    // Hints, enabled states and the third direction must all return to their normal form after a
    // borehole type.
    ASSERT_TRUE(widgettest::ChooseFromList(f.DataTypeBox, "const.offset"));
    EXPECT_EQ(f.XStartEdit->toolTip(), "enter the start coordinate in x-direction");
    EXPECT_EQ(f.ShotOffsetEdit->toolTip(), "enter the offset of the shot");
    EXPECT_TRUE(f.SRDistanceEdit->isEnabled());
    EXPECT_EQ(f.ShotPositionLabel->text(), "Shot(CMP)-position: ");
    EXPECT_EQ(f.ProfDirBox->itemText(2), "Z");
    Press(f.Cancel);
  });
}

TEST_F(FileHeaderFormTest, SaveChecksTheIncrementAndWritesTheComment) {
  Open();
  const std::string parameters = ParameterFileNameOf(file);
  WithEditor([](TFileHeader& f) {
    Retype(f.TraceIncrementEdit, "0");
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveFileHeader);
    EXPECT_EQ(Dialogs::LastText(), "traceincrement must not be <= 0");
    EXPECT_TRUE(f.isVisible());
    Retype(f.TraceIncrementEdit, "x1");
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveFileHeader);
    // The earlier message does not contain x1, so a match shows that a new one was raised for the
    // unreadable number.
    EXPECT_NE(Dialogs::LastText().find("x1"), std::string::npos);
    // Ten traces have nine steps, and 9 x 0.25 = 2.25, so the end typed next agrees with this
    // increment for a line starting at 0.
    Retype(f.TraceIncrementEdit, "0.25");
    Retype(f.XEndEdit, "2.25");
    // The first line overruns on purpose. Of its 130 characters 120 are kept: 20 land in slot 5,
    // the other 100 are held ahead of it, and the last 10 are dropped. The second line must still
    // begin in slot 6.
    f.CommentMemo->setPlainText(QString(130, 'a') + "\nsecond");
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveFileHeader);
    EXPECT_FALSE(f.isVisible());
  });
  // Emptying Header makes sure that the values below come from the file and not from what the
  // editor left in memory. The file name is set afterwards, since the reset clears it too.
  Header = THeaderGlobals{};
  Header.ParameterFileName = parameters;
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.25f);
  EXPECT_EQ(Header.HeaderCommentLines[5], std::string(20, 'a')); // characters beyond 120 are not kept
  EXPECT_EQ(Header.HeaderCommentLines[6], "second");
}

// A unit changed in its box stays pending until SAVE, whatever refreshes the
// fields in between (a data-type change, leaving a coordinate edit): the
// saved header gets the axis titles of the new units.
TEST_F(FileHeaderFormTest, UnitChangesSurviveARefreshOfTheFieldsUntilSave) {
  Open([](window2dtest::TLine& l) {
    l.Parameters = [] {
      Header.DataType = 0;
      Header.DistanceDimension = "METER";
      Header.TimeDimension = "ns";
      // These titles differ from anything built out of a unit, so finding "DISTANCE [CM]" later
      // proves that SAVE made the title anew.
      Header.XAxisName = "MY DISTANCE";
      Header.YAxisName = "MY TIME";
    };
  });
  WithEditor([](TFileHeader& f) {
    // The unit boxes take typed units.
    for (auto [box, unit] : {std::pair{f.DistDimBox, "CM"}, std::pair{f.TimeDimBox, "ms"}}) {
      box->lineEdit()->selectAll();
      QTest::keyClicks(box->lineEdit(), unit);
    }
    // The type is picked by its place in the list; entry 2 is saved as data type 2. This is the
    // first refresh that could lose the pending units.
    ASSERT_TRUE(widgettest::ChooseFromList(f.DataTypeBox, f.DataTypeBox->itemText(2)));
    f.XStartEdit->setFocus();
    Retype(f.XStartEdit, "1");
    // Return finishes the edit as leaving it would, which sets off the second refresh.
    QTest::keyClick(f.XStartEdit, Qt::Key_Return);
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveFileHeader);
  });
  Header = THeaderGlobals{};
  Header.ParameterFileName = ParameterFileNameOf(file);
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_EQ(Header.DataType, 2);
  EXPECT_EQ(Header.DistanceDimension, "CM");
  EXPECT_EQ(Header.XAxisName, "DISTANCE [CM]");
  EXPECT_EQ(Header.YAxisName, "TIME [ms]");
  // Opened anew, a data-type change alone keeps the titles as they are.
  Open([](window2dtest::TLine& l) {
    l.Parameters = [] {
      Header.DataType = 0;
      Header.XAxisName = "KEPT";
      Header.YAxisName = "KEPT TIME";
    };
  });
  WithEditor([](TFileHeader& f) {
    ASSERT_TRUE(widgettest::ChooseFromList(f.DataTypeBox, f.DataTypeBox->itemText(2)));
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveFileHeader);
  });
  Header = THeaderGlobals{};
  Header.ParameterFileName = ParameterFileNameOf(file);
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_EQ(Header.DataType, 2);
  EXPECT_EQ(Header.XAxisName, "KEPT");
  EXPECT_EQ(Header.YAxisName, "KEPT TIME");
}

// Leaving a coordinate edit or the trace increment refits the rest of the
// line: without "FixTraceIncrement" the increment follows the coordinates;
// with it the end follows the start (or, with "fix endcoordinate", the start
// follows the end) at (traces - 1) x increment, across a constant offset
// the length is its projection. 10 traces, 0.5 apart, from x 0 to 4.5.
TEST_F(FileHeaderFormTest, LeavingAnEditRefitsStartEndAndIncrement) {
  // One refit: the state of the two boxes, the object name of the edit, the text typed into it,
  // and the start, end and increment expected afterwards.
  struct TCase {
    const char* name;
    bool fixIncrement, fixEnd;
    const char* edit;
    const char* typed;
    double xStart, xEnd;
    float increment;
  };
  // With nine steps between ten traces, a start of 0.9 gives (4.5 - 0.9) / 9 = 0.4, and a fixed
  // end of 10 gives 10 - 9 x 0.5 = 5.5. An increment of 0.25 with the end held gives 4.5 - 2.25 =
  // 2.25. In the last row the length stays 4.5 while 3 of it lies across, so x ends at the root of
  // 20.25 - 9, about 3.354.
  const TCase cases[] = {
      {"end moved, increment follows", false, false, "XEndEdit", "9", 0, 9, 1.0f},
      {"start moved, increment follows", false, false, "XStartEdit", "0.9", 0.9, 4.5, 0.4f},
      {"start moved, end follows", true, false, "XStartEdit", "2", 2, 6.5, 0.5f},
      {"end moved, start follows", true, true, "XEndEdit", "10", 5.5, 10, 0.5f},
      {"increment changed, end follows", false, false, "TraceIncrementEdit", "1", 0, 9, 1.0f},
      {"increment changed, start follows", false, true, "TraceIncrementEdit", "0.25", 2.25, 4.5, 0.25f},
      {"offset across, end follows", true, false, "YEndEdit", "3", 0, std::sqrt(4.5 * 4.5 - 9.0), 0.5f},
  };
  // One line serves all cases. Each ends with Cancel, and the next again expects 0, 4.5 and 0.5 to
  // start from, so a cancelled refit must not survive into the next editor.
  Open([](window2dtest::TLine& l) {
    l.Parameters = [] {
      Header.DataType = 0;
      Header.XStart = 0, Header.XEnd = 4.5;
      Header.YStart = Header.YEnd = 0;
      Header.ProfileDirection = "X", Header.ProfileConstantDirection = "Y";
    };
  });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WithEditor([&c](TFileHeader& f) {
      // "fix endcoordinate" is reached while the increment is fixed.
      SetBox(f.FixTraceIncrement, true);
      SetBox(f.FixEndCoordinate, c.fixEnd);
      // The increment box gets its final state last, because clearing it disables the end box. The
      // tick in the disabled box still counts: the sixth case moves the start although the
      // increment is not fixed.
      SetBox(f.FixTraceIncrement, c.fixIncrement);
      EXPECT_EQ(f.FixEndCoordinate->isEnabled(), c.fixIncrement);
      auto* edit = f.findChild<QLineEdit*>(c.edit);
      ASSERT_NE(edit, nullptr);
      edit->setFocus();
      Retype(edit, c.typed);
      QTest::keyClick(edit, Qt::Key_Return);
      // The refit is already in the global Header before any SAVE; the fields are compared as
      // well, so memory and display must agree.
      EXPECT_NEAR(Header.XStart, c.xStart, 1e-6);
      EXPECT_NEAR(Header.XEnd, c.xEnd, 1e-6);
      EXPECT_FLOAT_EQ(Header.TraceIncrement, c.increment);
      EXPECT_NEAR(f.XEndEdit->text().toDouble(), c.xEnd, 1e-6);
      EXPECT_NEAR(f.TraceIncrementEdit->text().toDouble(), c.increment, 1e-6);
      Press(f.Cancel);
    });
  }
  // What is saved agrees with itself.
  WithEditor([](TFileHeader& f) {
    SetBox(f.FixTraceIncrement, true);
    SetBox(f.FixEndCoordinate, false);
    f.XStartEdit->setFocus();
    Retype(f.XStartEdit, "3");
    QTest::keyClick(f.XStartEdit, Qt::Key_Return);
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveFileHeader);
  });
  Header = THeaderGlobals{};
  Header.ParameterFileName = ParameterFileNameOf(file);
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_DOUBLE_EQ(Header.XStart, 3);
  EXPECT_DOUBLE_EQ(Header.XEnd, 7.5);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
}

TEST_F(FileHeaderFormTest, MarkerRelocationMovesTheLine) {
  Open([](window2dtest::TLine& l) {
    // Traces count from 1, so the markers lie 4 x 0.5 = 2 and 9 x 0.5 = 4.5 behind the start.
    // Placing the first at 10 puts the start at 8, placing the second there puts it at 5.5,
    // whatever the earlier move did.
    l.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = (t == 5 || t == 10) ? 1 : 0; };
    l.Parameters = [] { Header.MarkerFlag = 1; };
  });
  WithEditor([](TFileHeader& f) {
    Retype(f.MarkerRelocateEdit, "10");
    Retype(f.MarkerRelocateNumber, "1");
    Press(f.MarkerRelocate);
    EXPECT_EQ(f.XStartEdit->text().toStdString(), "8");
    Retype(f.MarkerRelocateNumber, "3"); // two markers only: the second
    Press(f.MarkerRelocate);
    EXPECT_EQ(f.XStartEdit->text().toStdString(), "5.5");
    Press(f.Cancel);
  });
}

TEST_F(FileHeaderFormTest, FormatChangeFromFloatTo16Bit) {
  Open([](window2dtest::TLine& l) {
    l.FormatCode = 3;
    // Two samples lie outside the 16 bit range and must be clipped to 32760 and -32760 instead of
    // wrapping round; the rest lose their fraction, -12.4 becoming -12.
    l.Sample = [](int, int i) { return i == 1 ? 50000.f : (i == 2 ? -40000.f : -12.4f); };
  });
  WithEditor([](TFileHeader& f) {
    ASSERT_TRUE(widgettest::ChooseFromList(f.OutputFormatBox, "new 16 bit integer"));
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveDataWithNewFormat);
    EXPECT_EQ(f.ActDataFormat->text().toStdString(), "actual dataformat: new 16 bit integer");
    Press(f.Cancel);
  });
  const auto t = testsupport::ReadSyntheticProfile(file, true);
  EXPECT_EQ(Header.DataFormatCode, 2);
  ASSERT_EQ(t.size(), 10u);
  EXPECT_FLOAT_EQ(t[0].Samples[1], 32760);
  EXPECT_FLOAT_EQ(t[0].Samples[2], -32760);
  EXPECT_FLOAT_EQ(t[0].Samples[3], -12);
}

TEST_F(FileHeaderFormTest, AFailedFormatChangeLeavesDataAndParametersAsTheyWere) {
  Open([](window2dtest::TLine& l) { l.FormatCode = 3; });
  // The header promises more traces than the file holds.
  const std::string parameters = ParameterFileNameOf(file);
  WithEditor([&](TFileHeader& f) {
    // Both files are recorded before anything is changed, to be compared byte for byte after the
    // failure.
    const auto data = testsupport::ReadAllBytes(file), par = testsupport::ReadAllBytes(parameters);
    // The line holds 10 traces, so the conversion runs out of data halfway. Only the header in
    // memory is altered, which leaves the parameter file on disk as recorded.
    Header.TraceCount = 20;
    ASSERT_TRUE(widgettest::ChooseFromList(f.OutputFormatBox, "new 16 bit integer"));
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveDataWithNewFormat);
    EXPECT_FALSE(Dialogs::Shown().empty());
    EXPECT_EQ(testsupport::ReadAllBytes(file), data);
    EXPECT_EQ(testsupport::ReadAllBytes(parameters), par);
    Press(f.Cancel);
  });
}

TEST_F(FileHeaderFormTest, ABatchConvertsEachFileFromItsOwnFormat) {
  Open();
  const std::string folder = ProjectSubdirectory(Settings.ProjectDirectory, "PROCDATA");
  window2dtest::TLine a, b;
  // The files differ in format and in trace count, so using the values of the line in the editor,
  // or those of the first file for the second, would show in the checks. The first already has the
  // target format and must come through with all its traces.
  a.FormatCode = 3;
  b.FormatCode = 2;
  b.Traces = 4;
  const std::string fa = window2dtest::WriteLine(folder, "A.05T", a),
                    fb = window2dtest::WriteLine(folder, "B.05T", b);
  WithEditor([&](TFileHeader& f) {
    ASSERT_TRUE(widgettest::ChooseFromList(f.OutputFormatBox, "new 32 bit floating point"));
    // The file dialog opens inside the editor's own callback; this one fills in the chosen files
    // in its place.
    Dialogs::QueueModal("OpenDialog1", [&] {
      f.ChosenFiles = {fa, fb};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.BatchSaveDataWithNewFormat);
    Press(f.Cancel);
  });
  for (const auto& [name, traces] : {std::pair{fa, 10u}, std::pair{fb, 4u}}) {
    const auto t = testsupport::ReadSyntheticProfile(name, true);
    EXPECT_EQ(Header.DataFormatCode, 3) << name;
    EXPECT_EQ(t.size(), traces) << name;
  }
}

TEST_F(FileHeaderFormTest, ShotCoordinatesFromTheTraceHeaders) {
  Open([](window2dtest::TLine& l) {
    l.Receiver = [](int t, double& x, double& y) {
      // Receivers run backwards from 18 at trace 1 to 0 at trace 10, yet the header gets the
      // smaller coordinate as start and 18 / 9 = 2 as a positive increment.
      x = 20 - 2 * t;
      y = 3;
    };
    l.Trace = [](int, TTraceHeaderRecord& h) { h.ShotX = 7; };
    l.Parameters = [] { Header.DataType = 1; };
  });
  WithEditor([](TFileHeader& f) {
    ASSERT_TRUE(f.UpdateFileHeaderFromTraceheader->isEnabled());
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.UpdateFileHeaderFromTraceheader);
    EXPECT_EQ(f.XStartEdit->text().toStdString(), "0");
    EXPECT_EQ(f.XEndEdit->text().toStdString(), "18");
    EXPECT_EQ(f.TraceIncrementEdit->text().toStdString(), "2");
    EXPECT_EQ(f.ShotPositionEdit->text().toStdString(), "7");
    Press(f.GetNominalFrequency);
    EXPECT_NE(f.NominalFrequencyEdit->text().toStdString(), "");
    Press(f.Cancel);
  });
  // Read back after Cancel, so the value has to come from the update itself.
  ReadParameterFileOfDataFile(file);
  EXPECT_DOUBLE_EQ(Header.XEnd, 18); // written at once, not only on SAVE
  Open();
  WithEditor([](TFileHeader& f) {
    EXPECT_FALSE(f.UpdateFileHeaderFromTraceheader->isEnabled()); // not a shot profile
    Press(f.Cancel);
  });
}

TEST_F(FileHeaderFormTest, PlotOptionsOpenOnlyOnce) {
  Open();
  WithEditor([](TFileHeader& f) {
    Press(f.Options1SpeedButton);
    ASSERT_TRUE(Windows.PlotOptions->isVisible());
    Press(f.Options1SpeedButton);
    EXPECT_EQ(Dialogs::LastText(), "plot options menu already open - please close it");
    Windows.PlotOptions->hide();
    Press(f.ShowTraceHeader);
    EXPECT_TRUE(Windows.TraceHeaderForm->isVisible());
    Press(f.Cancel);
    // Cancelling the editor takes the trace header window opened from it along.
    EXPECT_FALSE(Windows.TraceHeaderForm->isVisible());
  });
}

TEST_F(FileHeaderFormTest, GainPointsAreEditedInTheirWindowAndSavedWithTheHeader) {
  Open([](window2dtest::TLine& l) {
    l.Parameters = [] {
      Header.GainPointCount = 3;
      Header.GainPointTimes = {0, 10, 20, 0, 0, 0, 0, 0};
      Header.GainPointValues = {1, 2, 3, 0, 0, 0, 0, 0};
    };
  });
  const std::string parameters = ParameterFileNameOf(file);
  WithEditor([](TFileHeader& f) {
    // Cancelled: nothing taken.
    Dialogs::QueueModal("GainValuesMenu", [] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* g = qobject_cast<TGainValuesMenu*>(w)) {
          g->show();
          g->GainValuesGrid->item(0, 1)->setText("9");
          Press(g->CancelGainValues);
        }
      return static_cast<int>(platform::mrCancel);
    });
    Press(f.GainValues);
    EXPECT_FLOAT_EQ(Header.GainPointValues[0], 1);
    Dialogs::QueueModal("GainValuesMenu", [] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* g = qobject_cast<TGainValuesMenu*>(w)) {
          g->show();
          EXPECT_EQ(g->GainValuesGrid->horizontalHeaderItem(0)->text().toStdString(), "time(ms)");
          EXPECT_EQ(g->GainValuesGrid->item(1, 0)->text().toStdString(), "10");
          g->GainValuesGrid->item(0, 1)->setText("6");
          g->GainValuesGrid->item(2, 0)->setText("0"); // the last used row cleared: the count stays
          g->GainValuesGrid->item(2, 1)->setText("0");
          g->GainValuesGrid->item(4, 0)->setText("x"); // no number: the row is left
          g->GainValuesGrid->item(4, 1)->setText("7");
          // Row 5 lies beyond the three points in use. The count becomes the last used row plus
          // one, 6, so the unused rows before it are counted as points with zeros.
          g->GainValuesGrid->item(5, 0)->setText("50");
          g->GainValuesGrid->item(5, 1)->setText("-4");
          Press(g->EndGainValues);
        }
      return static_cast<int>(platform::mrOk);
    });
    Press(f.GainValues);
    EXPECT_FLOAT_EQ(Header.GainPointValues[0], 6);
    EXPECT_EQ(Header.GainPointCount, 6);
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.SaveFileHeader);
  });
  Header = THeaderGlobals{};
  Header.ParameterFileName = parameters;
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_FLOAT_EQ(Header.GainPointValues[0], 6);
  EXPECT_FLOAT_EQ(Header.GainPointTimes[2], 0);
  // The 7 typed beside the unreadable time was dropped with its row, so the slot still holds 0.
  EXPECT_FLOAT_EQ(Header.GainPointValues[4], 0);
  EXPECT_FLOAT_EQ(Header.GainPointTimes[5], 50);
  EXPECT_FLOAT_EQ(Header.GainPointValues[5], -4);
  EXPECT_EQ(Header.GainPointCount, 6);
}

} // namespace
