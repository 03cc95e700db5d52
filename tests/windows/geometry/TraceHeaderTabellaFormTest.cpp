// The trace-header table reached through the 2D window's
// "TraceHeaderTabella", the trace-header window's "tabella" source and the
// import's hook: the rows of a profile, typed cells saved into it whole,
// interpolation within a column, the single-column commands, DST files and
// the file header derived from the rows.
#include "windows/geometry/TraceHeaderTabellaForm.h"

#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportRun.h"
#include "geometry/TraceHeaderOptions.h"
#include "geometry/TraceHeaderTableOperations.h"
#include "analysis2d/SingleChart.h"
#include "windows/analysis2d/SingleChartForm.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/geometry/TraceHeaderForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "geometry/LineMap.h"
#include "geometry/WebMap.h"
#include "platform/widgets/TileMapWidget.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/graphics/ComboBoxClicks.h"
#include "windows/procdialogs/Korvexw2DLiteGeometryForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QAbstractButton>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QDir>
#include <QImage>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>

namespace {

using platform::Dialogs;
using testsupport::ShellEnvironment;

// Runs the trace-header table inside a whole set of startup windows on a temporary project. Open
// writes a synthetic profile and loads it through the 2D window, WithTable or WithRunningTable
// reaches the modal table and hands it to the test, and Traces reads the profile back from disk.
// Windows, Settings, Header and the table state are globals, so SetUp has to put them back before
// each run. A failed ASSERT inside a callback leaves that callback only; the checks after it still
// run.
class TraceHeaderTabellaFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The global state is cleared before the environment and the windows exist, since the windows
    // are built on it. The directories are set afterwards, and both point into the temporary
    // project, so nothing is written outside it.
    window2dtest::ResetWindowGlobals();
    TraceHeaderWindow = TTraceHeaderWindowGlobals{};
    TraceHeaderOptions = TTraceHeaderOptions{};
    TraceHeaderTableState = TTraceHeaderTableGlobals{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Settings.ProgramDataDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    Windows.DataAnalysis->show();
  }
  void TearDown() override {
    // The environment goes first and the window globals are reset after it, the reverse of the
    // order in SetUp. Two tests call TearDown and SetUp themselves to get a second fresh start;
    // project is a member and so keeps its directory through that.
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  // A profile of `traces` traces with receivers at x = 10 + t (or as
  // given), opened in the 2D window.
  void Open(int traces, const std::function<void(window2dtest::TLine&)>& change = {}) {
    // Traces count from 1, so the default receivers lie at x = 11, 12, 13 and so on, all with y =
    // 5. The change callback runs after these defaults and before the file is written, so it can
    // replace the receivers or add shots and parameters.
    window2dtest::TLine line;
    line.Traces = traces;
    line.Receiver = [](int t, double& x, double& y) {
      x = 10 + t;
      y = 5;
    };
    if (change) change(line);
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
    file = project.Raw("LINE1.DAT");
    // The answer to the file dialog has to be queued before the menu item is triggered, because
    // the item asks for the file while it runs.
    window2dtest::ChooseFiles({file});
    Windows.DataAnalysis->rohdata1->trigger();
  }
  // Opens the table from the 2D window's item and runs use on it while it
  // is shown.
  void WithTable(const std::function<void(TTraceHeaderTabellaForm&)>& use,
                 const std::function<void()>& open = {}) {
    // Guards against a test that passes without testing: if the table is not opened, the queued
    // callback and all checks in it are skipped, and this flag stays false.
    bool ran = false;
    // The queued callback takes the place of the table's modal loop. The form is looked up among
    // all widgets because the code that opens it gives no pointer to it. The callback shows the
    // form itself and returns as soon as use is done, so the table need not be closed by the test.
    Dialogs::QueueModal("TraceHeaderTabellaForm", [&] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<TTraceHeaderTabellaForm*>(w)) {
          t->show();
          use(*t);
          ran = true;
          break;
        }
      return static_cast<int>(platform::mrOk);
    });
    if (open)
      open();
    else
      Windows.DataAnalysis->TraceHeaderTabella1->trigger();
    EXPECT_TRUE(ran);
  }
  // As WithTable, with the table running its own modal loop, as it does
  // for a user; use must close it.
  void WithRunningTable(const std::function<void(TTraceHeaderTabellaForm&)>& use) {
    bool ran = false;
    Dialogs::QueueModal("TraceHeaderTabellaForm", [&] {
      for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<TTraceHeaderTabellaForm*>(w)) {
          // exec blocks until the table closes, so use is put on a zero timer first and runs from
          // within that loop. A real modal loop matters where a second window has to take input
          // beside the table.
          QTimer::singleShot(0, t, [&, t] {
            use(*t);
            ran = true;
            // Ends the modal loop if use left early, for instance after a failed ASSERT; without
            // it exec would not return and the test would hang.
            if (t->isVisible()) t->reject();
          });
          return t->exec();
        }
      return static_cast<int>(platform::mrCancel);
    });
    Windows.DataAnalysis->TraceHeaderTabella1->trigger();
    EXPECT_TRUE(ran);
  }
  // Rows count from 1 here, as trace numbers do, and from 0 in the grid. Column 0 is the trace
  // number, 1 the distance, 2 to 4 the shot's x, y, z, 5 to 7 the receiver's x, y, z and 8 the
  // time delay. A missing item gives an empty string, whereas the cells of a filler row hold one
  // blank.
  static std::string Cell(TTraceHeaderTabellaForm& f, int row, int column) {
    const QTableWidgetItem* item = f.StringGrid1->item(row - 1, column);
    return item ? item->text().toStdString() : std::string();
  }
  // Changing the item's text makes the grid emit its change signals, so the form reacts as it does
  // to an edit. The cell must already have an item; there is no check for null.
  static void Type(TTraceHeaderTabellaForm& f, int row, int column, const char* text) {
    f.StringGrid1->item(row - 1, column)->setText(text);
  }
  // The grid signals a selection only when the current cell really changes, so selecting the cell
  // that is already current triggers nothing in the form.
  static void Select(TTraceHeaderTabellaForm& f, int row, int column) {
    f.StringGrid1->setCurrentCell(row - 1, column);
  }
  static void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // Reads the file anew on each call, so a result taken before the table opens stays a snapshot to
  // compare with the state after it.
  std::vector<testsupport::TTraceCopy> Traces() { return testsupport::ReadSyntheticProfile(file); }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
  std::string file;
};

// The grid keeps at least nine rows here: with five traces, rows 6 to 9 are fillers whose cells
// hold a blank. Row 3 shows receiver x = 10 + 3 = 13. Opened from the 2D window, the table offers
// the update of the file header but not the one from it.
TEST_F(TraceHeaderTabellaFormTest, FiveTracesFillFiveOfNineRows) {
  Open(5);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    EXPECT_EQ(f.StringGrid1->rowCount(), 9);
    EXPECT_EQ(f.StringGrid1->columnCount(), 11);
    EXPECT_EQ(f.StringGrid1->horizontalHeaderItem(10)->text().toStdString(), "time collect");
    EXPECT_EQ(Cell(f, 3, 0), "3");
    EXPECT_EQ(Cell(f, 3, 5), "13");
    EXPECT_EQ(Cell(f, 6, 5), " ");
    EXPECT_FALSE(f.ActualizeFileHeader->isHidden());
    EXPECT_TRUE(f.ActualizeFromFileheader->isHidden());
    EXPECT_EQ(f.windowTitle().toStdString(), "edit trace header coordinates for " + file);
    Press(f.CloseButton);
  });
}

// Saving takes over two edits: a number, and an emptied time delay, which is stored as 0 without a
// message. Samples and the header of an untouched trace must come through unchanged. The final
// check for no dialogs also shows that closing right after a save does not ask about unsaved
// changes.
TEST_F(TraceHeaderTabellaFormTest, TypedCellsAreSavedIntoTheProfileOnly) {
  Open(5);
  const auto before = Traces();
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Type(f, 3, 5, "42.5");
    Type(f, 2, 8, "");
    Press(f.SaveButton);
    Press(f.CloseButton);
  });
  const auto after = Traces();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_DOUBLE_EQ(after[2].Header.ReceiverX, 42.5);
  // The midpoint is derived again on saving: with the shot at x = 0 it is (0 + 42.5) / 2 = 21.25.
  EXPECT_DOUBLE_EQ(after[2].Header.CmpX, 42.5 / 2);
  EXPECT_FLOAT_EQ(after[1].Header.TimeDelay, 0);
  EXPECT_EQ(after[2].Samples, before[2].Samples);
  EXPECT_EQ(after[3].Header.TraceNumber, before[3].Header.TraceNumber);
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
}

TEST_F(TraceHeaderTabellaFormTest, ANonNumberStopsTheSaveAndTheProfileStays) {
  Open(5);
  const auto bytes = testsupport::ReadAllBytes(file);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Type(f, 2, 5, "abc");
    Press(f.SaveButton);
    EXPECT_NE(Dialogs::LastText().find("abc"), std::string::npos) << Dialogs::LastText();
    // The save was refused, so the table still counts as changed. The cell gets a valid number
    // again, and closing then asks about saving; the queued Cancel declines, and the file must
    // match its old bytes.
    Type(f, 2, 5, "11");
    Dialogs::QueueAnswer(platform::mrCancel); // do not save on closing
    Press(f.CloseButton);
  });
  EXPECT_EQ(testsupport::ReadAllBytes(file), bytes);
  EXPECT_EQ(Dialogs::Shown().back().Text,
            "changes have not been saved yet - do you wish to save the changes?");
}

TEST_F(TraceHeaderTabellaFormTest, InterpolationRunsWithinOneColumnTowardsTheEndRow) {
  Open(12);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    // From row 10 to row 4 there are six steps and the value rises from 40 to 100, so each row
    // adds 10: row 9 gets 50 and row 5 gets 90. Row 11 lies outside the range and keeps 10 + 11 =
    // 21.
    Type(f, 4, 5, "100");
    Type(f, 10, 5, "40");
    // The button arms the command, the next two selected cells are start and end, and after the
    // second the button releases itself. It therefore has to be pressed again for the second
    // attempt, whose cells lie in columns 5 and 6 and are refused.
    Press(f.Interpolate);
    Select(f, 10, 5);
    Select(f, 4, 5);
    EXPECT_FALSE(f.Interpolate->isChecked());
    EXPECT_EQ(Cell(f, 10, 5), "40");
    EXPECT_EQ(Cell(f, 9, 5), "50");
    EXPECT_EQ(Cell(f, 5, 5), "90");
    EXPECT_EQ(Cell(f, 4, 5), "100");
    EXPECT_EQ(Cell(f, 11, 5), "21");
    Press(f.Interpolate);
    Select(f, 2, 5);
    Select(f, 6, 6);
    EXPECT_EQ(Dialogs::LastText(), "interpolation only allowed within one column");
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, SingleColumnCommandsFromTheRightClick) {
  Open(3);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    const QRect cell = f.StringGrid1->visualItemRect(f.StringGrid1->item(1, 5));
    // The click goes to the viewport, which is the widget that receives mouse events over cells in
    // a Qt table. The right click picks both the column for the commands and row 2 as the row
    // whose value "take over" uses.
    QTest::mouseClick(f.StringGrid1->viewport(), Qt::RightButton, {}, cell.center());
    ASSERT_TRUE(f.Edit2Colums->isVisible());
    EXPECT_EQ(f.Edit2Colums->title().toStdString(), "edit rec.-x");
    // Receiver x starts as 11, 12, 13. Adding 100 gives 111, 112, 113, and multiplying by 0.5
    // gives 55.5, 56, 56.5. Taking over the clicked row 2 then sets all three rows to 56, the
    // value the refused commands below must leave alone.
    Dialogs::QueueInput("100");
    Press(f.AddConstantValue);
    EXPECT_EQ(Cell(f, 1, 5), "111");
    // The filler rows of the short profile hold no trace and stay blank.
    EXPECT_EQ(Cell(f, 4, 5), " ");
    Dialogs::QueueInput("0.5");
    Press(f.MultiplyByValue);
    EXPECT_EQ(Cell(f, 3, 5), "56.5");
    Press(f.TakeOverForAll);
    EXPECT_EQ(Cell(f, 1, 5), "56");
    Dialogs::QueueInput("x");
    Press(f.AddConstantValue);
    EXPECT_NE(Dialogs::LastText().find("x"), std::string::npos);
    // A cell that is not a number, or an empty one, stops the command
    // before any cell of the column changes.
    for (const char* bad : {"abc", ""}) {
      Type(f, 2, 5, bad);
      // Row 1 comes before the bad cell in row 2, so a command that wrote while it read would
      // already have changed it. All three commands must read the column completely first. An
      // empty cell is refused here too, unlike in a save, where it counts as 0.
      for (const auto& [command, input] : {std::pair<QAbstractButton*, const char*>{f.AddConstantValue, "2"},
                                           {f.MultiplyByValue, "2"},
                                           {f.ReverseOrder, "1,2"}}) {
        const std::size_t shown = Dialogs::Shown().size();
        Dialogs::QueueInput(input);
        Press(command);
        // Exactly one message for each refused command: it must neither stay silent nor report the
        // cell twice.
        EXPECT_EQ(Dialogs::Shown().size(), shown + 1);
        EXPECT_EQ(Dialogs::LastText(), std::string("'") + bad + "' is not a valid floating point value")
            << command->text().toStdString();
        EXPECT_EQ(Cell(f, 1, 5), "56");
        EXPECT_EQ(Cell(f, 2, 5), bad);
        EXPECT_EQ(Cell(f, 3, 5), "56");
      }
    }
    EXPECT_TRUE(f.ViewColumn->isEnabled());
    Press(f.Close2Colums);
    EXPECT_FALSE(f.Edit2Colums->isVisible());
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, GeometryViewDrawsTheRowsFromACopyAndTheSmoothedBesideTheProfile) {
  Open(5);
  const auto bytes = testsupport::ReadAllBytes(file);
  const std::string view = Settings.ProjectDirectory + "/DUMMYDAT.DAT";
  WithRunningTable([&](TTraceHeaderTabellaForm& f) {
    Type(f, 3, 5, "77");
    Press(f.ViewGeometry);
    TIntChoiceForm* map = Windows.IntChoiceForm;
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    // Shown beside the modal table, the map belongs to it and takes input.
    EXPECT_EQ(map->parentWidget(), &f);
    EXPECT_EQ(map->windowTitle().toStdString(), "show shot/receiver geometry");
    EXPECT_EQ(LineMap.InputLines, std::vector<std::string>{"DUMMYDAT.DAT"});
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    // The table's profile is slot 1 again; the copy holds the unsaved rows.
    EXPECT_EQ(Header.DataFileNames[1], file);
    EXPECT_EQ(Header.ParameterFileName, ParameterFileNameOf(file));
    EXPECT_DOUBLE_EQ(testsupport::ReadSyntheticProfile(view)[2].Header.ReceiverX, 77);
    // Puts the profile's own parameters into Header before the table goes on working, whatever the
    // reading of the copy just above has left there.
    ReadParameterFileOfDataFile(file);
    // After a smoothing the unsmoothed profile is drawn beside the rows.
    Press(f.SmoothReceiverCoordinates);
    EXPECT_EQ(LineMap.InputLines, (std::vector<std::string>{"DUMMYDAT.DAT", "DUMMYDA1.DAT"}));
    EXPECT_EQ(LineMap.ProfileLineCount, 1);
    // The second file slot was needed for the unsmoothed profile only while drawing and must be
    // empty again; otherwise later work on the table would see two profiles.
    EXPECT_EQ(Header.DataFileNames[2], "");
    // Closing the map releases the button; releasing it closes the map.
    map->close();
    EXPECT_FALSE(f.ViewGeometry->isChecked());
    Press(f.ViewGeometry);
    ASSERT_TRUE(map->isVisible());
    Press(f.ViewGeometry);
    EXPECT_FALSE(map->isVisible());
    // Opens the map once more so that it is still visible when the table closes. The checks after
    // the callback then show that closing the table hides it.
    Press(f.ViewGeometry);
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
  // The map outlives the table; the profile was never written.
  ASSERT_NE(Windows.IntChoiceForm, nullptr);
  EXPECT_FALSE(Windows.IntChoiceForm->isVisible());
  EXPECT_EQ(testsupport::ReadAllBytes(file), bytes);
}

// The web map of "use GPS Map" on tiles of one colour written here.
class TraceHeaderTableWebMapTest : public TraceHeaderTabellaFormTest {
protected:
  // A made-up but distinctive text, so that ExpectKeyNowhere can search messages and input fields
  // for it without chance matches.
  static constexpr const char* kKey = "SeCrEt-Map-Key-0815";
  void SetUp() override {
    // The base class resets the globals first, so the map settings must follow it. With
    // LatLongStoreCode 1, x is read as longitude and y as latitude, which is how the profiles
    // below store them. The tiles come from a folder in the project, so no network is needed.
    TraceHeaderTabellaFormTest::SetUp();
    WebMap = TWebMapState{};
    Settings.GpsMapApiKey = kKey;
    Settings.GpsMapTileSource = project.dir.file("tiles");
    Settings.LatLongStoreCode = 1;
    Tiles(49.0, 8.4);
  }
  void TearDown() override {
    TraceHeaderTabellaFormTest::TearDown();
    WebMap = TWebMapState{};
  }
  // Receivers north-east of 49.0 N, 8.4 E, the shots 0.0001 degrees west
  // of them.
  void OpenNearKarlsruhe(int traces) {
    // Trace 1 has its receiver at longitude 8.4001 and latitude 49.0001 and its shot at longitude
    // 8.4000. The distinct shot and receiver longitudes let the circle checks tell the two apart.
    Open(traces, [](window2dtest::TLine& l) {
      l.Receiver = [](int t, double& x, double& y) {
        x = 8.4 + t * 1e-4;
        y = 49.0 + t * 1e-4;
      };
      l.Trace = [](int t, TTraceHeaderRecord& h) {
        h.ShotX = 8.4 + t * 1e-4 - 1e-4;
        h.ShotY = 49.0 + t * 1e-4;
      };
    });
  }
  // Writes 25 tiles, five by five, around the given point in the usual web map layout
  // zoom/x/y.png. An ASSERT that fails here leaves this function only.
  void Tiles(double lat, double lon) {
    // At zoom 15 the world is 2^15 = 32768 tiles wide. Longitude 8.4 gives 188.4 / 360 * 32768 =
    // 17148.6, so column 17148; the Web Mercator formula turns latitude 49 into row 11253, counted
    // from the north.
    const double n = std::ldexp(1.0, 15);
    const int tx = static_cast<int>((lon + 180) / 360 * n);
    const double r = lat * std::numbers::pi / 180;
    const int ty = static_cast<int>((1 - std::log(std::tan(r) + 1 / std::cos(r)) / std::numbers::pi) / 2 * n);
    QImage tile(256, 256, QImage::Format_RGB32);
    // Opaque magenta. It differs from the pure blue of the position mark, so the blue pixels
    // counted in the web map test cannot come from the background.
    tile.fill(0xFFFF00FF);
    for (int x = tx - 2; x <= tx + 2; ++x) {
      const QString folder = QString::fromStdString(project.dir.file("tiles")) + QString("/15/%1").arg(x);
      QDir().mkpath(folder);
      for (int y = ty - 2; y <= ty + 2; ++y)
        ASSERT_TRUE(tile.save(folder + QString("/%1.png").arg(y)));
    }
  }
  static void Tick(QCheckBox* box) {
    // Clicks near the left edge, where the indicator is. The middle of a wide check box can lie
    // beyond its label, where Qt ignores the click.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  }
  // For rows that hold a trace: std::stod throws on the blank of a filler row and on an empty
  // cell.
  static double CellValue(TTraceHeaderTabellaForm& f, int row, int column) {
    return std::stod(Cell(f, row, column));
  }
  // Both helpers also accept a form pointer that is still null, which then counts as not shown.
  static bool LineMapShown() { return Windows.IntChoiceForm && Windows.IntChoiceForm->isVisible(); }
  static bool WebMapShown() { return Windows.GPSMapForm && Windows.GPSMapForm->isVisible(); }
  void ExpectKeyNowhere() {
    // Looks through the texts of all dialogs shown so far and all line edits of the web map
    // window. It is called at the end of a test so that the whole run is covered.
    for (const auto& m : Dialogs::Shown())
      EXPECT_EQ(m.Text.find(kKey), std::string::npos) << m.Text;
    if (Windows.GPSMapForm)
      for (const QLineEdit* e : Windows.GPSMapForm->findChildren<QLineEdit*>())
        EXPECT_FALSE(e->text().contains(kKey));
  }
};

TEST_F(TraceHeaderTableWebMapTest, TheRowsGoOntoTheWebMapWhichFollowsTheSelectedRow) {
  OpenNearKarlsruhe(5);
  const auto bytes = testsupport::ReadAllBytes(file);
  WithRunningTable([&](TTraceHeaderTabellaForm& f) {
    ASSERT_NE(f.ViewGeometryWithinGPSMap, nullptr);
    EXPECT_FALSE(f.ViewGeometryWithinGPSMap->isChecked());
    EXPECT_EQ(f.ViewGeometryWithinGPSMap->text().toStdString(), "use GPS Map");
    // The box alone opens nothing.
    Tick(f.ViewGeometryWithinGPSMap);
    ASSERT_TRUE(f.ViewGeometryWithinGPSMap->isChecked());
    EXPECT_FALSE(WebMapShown());
    // Row 3 gets a longitude that is in the table but not in the profile. Finding it at index 2 of
    // the drawn path shows that the map was fed from the table's copy.
    Type(f, 3, 5, "8.45");
    Press(f.ViewGeometry);
    ASSERT_TRUE(WebMapShown());
    EXPECT_FALSE(LineMapShown());
    TGPSMapForm& m = *Windows.GPSMapForm;
    EXPECT_EQ(m.windowTitle().toStdString(), "show shot/receiver geometry");
    EXPECT_EQ(WebMap.WebMapMode, kWebMapModeTraceHeaderTable);
    EXPECT_TRUE(m.PicksGroup->isHidden());
    EXPECT_FALSE(m.ShowLinePosition->isHidden());
    // The copy with the typed, unsaved row is drawn, not the profile.
    ASSERT_EQ(m.InputListBox->count(), 1);
    EXPECT_TRUE(m.InputListBox->item(0)->text().endsWith("DUMMYDAT.DAT"));
    // The last polyline of the scene is the receivers' line, with one point for each of the five
    // traces and none for the filler rows.
    const auto& path = m.WebGMaps1->Scene.Polylines.back().Path;
    ASSERT_EQ(path.size(), 5u);
    EXPECT_DOUBLE_EQ(path[2].Longitude, 8.45);
    EXPECT_DOUBLE_EQ(path[2].Latitude, CellValue(f, 3, 6));
    EXPECT_EQ(Header.DataFileNames[1], file);
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();

    // The first selected row ticks "show line position": the mark is
    // painted on the bitmap copy at the row's receiver.
    Select(f, 2, 1);
    EXPECT_TRUE(m.ShowLinePosition->isChecked());
    ASSERT_TRUE(m.UseBitmapImage->isChecked());
    int px = 0, py = 0;
    // Latitude comes first in this call, hence column 6 before column 5.
    WebMapPixelOf(CellValue(f, 2, 6), CellValue(f, 2, 5), px, py);
    int blue = 0;
    // Searches a square of 13 by 13 pixels around the receiver. A pixel counts if it is blue in
    // the shown picture and different in Image1Work, which proves that the mark was painted on the
    // shown copy and the working image kept free of it. The valid test keeps the search inside the
    // picture near its edges.
    for (int x = px - 6; x <= px + 6; ++x)
      for (int y = py - 6; y <= py + 6; ++y)
        if (m.Image1->Picture.valid(x, y) && m.Image1->Picture.pixel(x, y) == QColor(Qt::blue).rgb() &&
            m.Image1Work.pixel(x, y) != m.Image1->Picture.pixel(x, y))
          ++blue;
    EXPECT_GT(blue, 0);
    // On the live map the receiver's polygon and, with "show shot
    // positions", the shot's follow the selection.
    QTest::mouseClick(m.Image1, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(m.UseBitmapImage->isChecked());
    Tick(m.ShowShotPositions);
    Select(f, 4, 2);
    // A reference, so the checks after the next Select see the scene as it is then. Circle 0
    // belongs to the receiver and circle 1 to the shot.
    const auto& circles = m.WebGMaps1->Scene.Circles;
    EXPECT_DOUBLE_EQ(circles[0].Center.Latitude, CellValue(f, 4, 6));
    EXPECT_DOUBLE_EQ(circles[0].Center.Longitude, CellValue(f, 4, 5));
    EXPECT_EQ(circles[0].BorderColor, QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(circles[1].Center.Latitude, CellValue(f, 4, 3));
    EXPECT_DOUBLE_EQ(circles[1].Center.Longitude, CellValue(f, 4, 2));
    EXPECT_EQ(circles[1].BorderColor, QColor(0, 128, 0));
    // A blank filler row holds no trace and moves nothing.
    Select(f, 7, 1);
    EXPECT_DOUBLE_EQ(circles[0].Center.Latitude, CellValue(f, 4, 6));

    // After a smoothing the web map shows the smoothed rows only.
    Press(f.SmoothReceiverCoordinates);
    ASSERT_TRUE(WebMapShown());
    ASSERT_EQ(m.InputListBox->count(), 1);
    EXPECT_TRUE(m.InputListBox->item(0)->text().endsWith("DUMMYDAT.DAT"));
    EXPECT_DOUBLE_EQ(m.WebGMaps1->Scene.Polylines.back().Path[2].Longitude, CellValue(f, 3, 5));
    EXPECT_FALSE(LineMapShown());

    // Switching the box moves the open view into the other map.
    Tick(f.ViewGeometryWithinGPSMap);
    EXPECT_FALSE(WebMapShown());
    EXPECT_TRUE(LineMapShown());
    EXPECT_TRUE(f.ViewGeometry->isChecked());
    Tick(f.ViewGeometryWithinGPSMap);
    EXPECT_TRUE(WebMapShown());
    EXPECT_FALSE(LineMapShown());
    EXPECT_TRUE(f.ViewGeometry->isChecked());
    // Releasing the button closes the web map; closing the map releases it.
    Press(f.ViewGeometry);
    EXPECT_FALSE(WebMapShown());
    Press(f.ViewGeometry);
    ASSERT_TRUE(WebMapShown());
    m.close();
    EXPECT_FALSE(f.ViewGeometry->isChecked());
    // The map is opened again so that it is visible when the table closes; the check after the
    // callback relies on that.
    Press(f.ViewGeometry);
    ASSERT_TRUE(WebMapShown());
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
  // The map outlives the table and closed with it; the profile was never written.
  ASSERT_NE(Windows.GPSMapForm, nullptr);
  EXPECT_FALSE(Windows.GPSMapForm->isVisible());
  EXPECT_EQ(testsupport::ReadAllBytes(file), bytes);
  ExpectKeyNowhere();
}

TEST_F(TraceHeaderTableWebMapTest, WithoutAKeyTheBoxIsUncheckedAndNoMapStaysOpen) {
  OpenNearKarlsruhe(3);
  // Cleared after the profile is open and before the table asks for the map, so that the missing
  // key is met while the view is being opened.
  Settings.GpsMapApiKey.clear();
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Tick(f.ViewGeometryWithinGPSMap);
    Press(f.ViewGeometry);
    EXPECT_EQ(Dialogs::LastText(), kWebMapNoKeyMessage);
    // A refused view must leave no trace: both buttons are released, neither map is open and slot
    // 1 holds the profile again. Because the box has been unchecked, the next press leads to the
    // line map and does not run into the same message.
    EXPECT_FALSE(f.ViewGeometryWithinGPSMap->isChecked());
    EXPECT_FALSE(f.ViewGeometry->isChecked());
    EXPECT_FALSE(WebMapShown());
    EXPECT_FALSE(LineMapShown());
    EXPECT_EQ(Header.DataFileNames[1], file);
    // Without the box the line map takes the view again.
    Press(f.ViewGeometry);
    EXPECT_TRUE(LineMapShown());
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTableWebMapTest, TheWebMapWarnsOfTracesWithoutPosition) {
  Open(3, [](window2dtest::TLine& l) {
    // Trace 2 alone lies at (0, 0). One such trace among three is enough for the warning, and the
    // map opens all the same.
    l.Receiver = [](int t, double& x, double& y) { x = y = t == 2 ? 0 : 8.4 + t * 1e-4; };
  });
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Tick(f.ViewGeometryWithinGPSMap);
    Press(f.ViewGeometry);
    EXPECT_TRUE(WebMapShown());
    EXPECT_EQ(Dialogs::LastText(), "0 values for traceheadercoordinates found");
    EXPECT_EQ(Dialogs::Shown().back().Type, platform::TMsgDlgType::Warning);
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, TheLineMapMarksTheSelectedRow) {
  Open(5, [](window2dtest::TLine& l) {
    // Each shot has the same x as its receiver but y = 8 where the receiver has 5, so the two
    // marks of a row fall on different places.
    l.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ShotX = 10 + t;
      h.ShotY = 8;
    };
  });
  WithRunningTable([&](TTraceHeaderTabellaForm& f) {
    Press(f.ViewGeometry);
    TIntChoiceForm* map = Windows.IntChoiceForm;
    ASSERT_TRUE(map && map->isVisible());
    // Converts coordinates to a pixel with the margins and the height that the map itself uses,
    // and reads the image anew on each call. It can therefore be asked before and after a
    // selection changes the marks.
    const auto pixelOf = [map](double x, double y) {
      const auto& m = LineMap;
      TImage& image = map->Image1;
      const TPoint p = MapPixel(x, y, m.MapMarginTop, m.MapMarginLeft,
                                image.Height() - m.MapMarginTop - m.MapMarginBottom);
      return image.Canvas().Pixel(p.x, p.y);
    };
    const double x2 = std::stod(Cell(f, 2, 5)), y2 = std::stod(Cell(f, 2, 6));
    const double x4 = std::stod(Cell(f, 4, 5)), y4 = std::stod(Cell(f, 4, 6));
    Select(f, 2, 1);
    EXPECT_EQ(pixelOf(x2, y2), 0xFF0000u);
    // The next row's mark replaces the last one; the shot's is green.
    QTest::mouseClick(map->ShowShotPositions, Qt::LeftButton, {},
                      QPoint(6, map->ShowShotPositions->height() / 2));
    ASSERT_TRUE(map->ShowShotPositions->isChecked());
    Select(f, 4, 1);
    EXPECT_EQ(pixelOf(x4, y4), 0xFF0000u);
    // The old mark must be gone, so the pixel of row 2 may no longer have the receiver's colour
    // once row 4 is selected.
    EXPECT_NE(pixelOf(x2, y2), 0xFF0000u);
    EXPECT_EQ(pixelOf(std::stod(Cell(f, 4, 2)), std::stod(Cell(f, 4, 3))), 0x008000u);
    Press(f.CloseButton);
  });
}

// The Qt messages written while an object of this type lives.
class TQtMessages {
public:
  TQtMessages() {
    Texts().clear();
    previous_ = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { Texts().push_back(text.toStdString()); });
  }
  // Hands the messages back to the handler found on construction; left installed, this one would
  // swallow the messages of later tests.
  ~TQtMessages() { qInstallMessageHandler(previous_); }
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }

private:
  QtMessageHandler previous_ = nullptr;
};

// Without coordinates the view says so and nothing else: no drawing goes to
// a picture of no size (Qt would warn of a paint device without engine).
TEST_F(TraceHeaderTabellaFormTest, GeometryViewWarnsOfZeroCoordinates) {
  Open(3, [](window2dtest::TLine& l) { l.Receiver = [](int, double& x, double& y) { x = y = 0; }; });
  // Created after Open, so that messages from loading the profile are not counted.
  TQtMessages messages;
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Press(f.ViewGeometry);
    // Qt paints when it processes events, so a warning from drawing could still be pending when
    // Press returns. Running the events here brings it out before the messages are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialogs::LastText(), "0 values for traceheadercoordinates found");
    // In contrast to the web map without a key, this is a warning and not a refusal, so the button
    // stays pressed.
    EXPECT_TRUE(f.ViewGeometry->isChecked());
    Press(f.CloseButton);
  });
  for (const std::string& text : TQtMessages::Texts())
    EXPECT_EQ(text.find("QPainter"), std::string::npos) << text;
}

TEST_F(TraceHeaderTabellaFormTest, DstFilesSaveAndLoadTheRows) {
  Open(3);
  const std::string dst = Settings.ProjectDirectory + "/ASCII/GEO";
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Dialogs::QueueModal("SaveDialog1", [&] {
      // The chosen name ends in .txt, but the file is found as GEO.dst: the extension is replaced.
      // It has one line for each trace, starting with the trace number, and no lines for the
      // filler rows.
      f.ChosenFiles = {dst + ".txt"};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.SaveOnAsciiFile);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(dst + ".dst", lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 2), "2 ");
    // A file that moves trace 2; the rest interpolated.
    platform::WriteTextLines(dst + "2.dst", {"1 0 0 0 0 0", "3 2 0 0 30 0"});
    Dialogs::QueueAnswer(platform::mrYes);
    Dialogs::QueueModal("OpenDialog1", [&] {
      f.ChosenFiles = {dst + "2.dst"};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.LoadFromAsciiFile);
    EXPECT_EQ(Cell(f, 2, 5), "15");
    Press(f.CloseButton);
  });
  // SaveButton was not pressed, yet the loaded rows have to be in the profile once the table is
  // closed.
  EXPECT_DOUBLE_EQ(Traces()[1].Header.ReceiverX, 15);
}

TEST_F(TraceHeaderTabellaFormTest, UpdateFileheaderTakesTheSmallestAndLargestReceivers) {
  // A single shot with receivers from x = 10 down to 0.
  Open(11, [](window2dtest::TLine& l) {
    // The receivers fall from x = 10 to 0, so the first trace has the largest x. The header must
    // still start at 0 and end at 10, and eleven traces make ten intervals, hence an increment of
    // 1.
    l.Receiver = [](int t, double& x, double& y) {
      x = 11 - t;
      y = 2;
    };
    l.Parameters = [] { Header.DataType = 1; };
  });
  WithTable([&](TTraceHeaderTabellaForm& f) { Press(f.ActualizeFileHeader); });
  // Reads the parameters back from disk, so the checks see what was written and not what the table
  // left in memory.
  ReadParameterFileOfDataFile(file);
  EXPECT_DOUBLE_EQ(Header.XStart, 0);
  EXPECT_DOUBLE_EQ(Header.XEnd, 10);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1);
  EXPECT_DOUBLE_EQ(Header.YStart, 2);
}

TEST_F(TraceHeaderTabellaFormTest, ConstantOffsetAgainstItsDirectionAsksForAFlip) {
  Open(4, [](window2dtest::TLine& l) {
    l.Receiver = [](int t, double& x, double& y) {
      // The receivers fall from 9 to 6. The single shot above accepts falling receivers; this
      // profile is refused with the request to flip it. The table stays open and the parameter
      // file keeps its bytes.
      x = 10 - t;
      y = 0;
    };
  });
  const std::string parameters = ParameterFileNameOf(file);
  const auto before = testsupport::ReadAllBytes(parameters);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Press(f.ActualizeFileHeader);
    EXPECT_EQ(Dialogs::LastText(), kFlipBeforeUpdateMessage);
    EXPECT_TRUE(f.isVisible());
    Press(f.CloseButton);
  });
  EXPECT_EQ(testsupport::ReadAllBytes(parameters), before);
}

// Opened from the 2D-lite geometry window, the table works in mode 3: the update sets XEnd to 10 +
// 3 = 13 in Header, while the parameter file on disk stays as it was.
TEST_F(TraceHeaderTabellaFormTest, TheCompactModeUpdatesTheHeaderInMemoryOnly) {
  Open(3);
  const std::string parameters = ParameterFileNameOf(file);
  const auto before = testsupport::ReadAllBytes(parameters);
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        EXPECT_FALSE(f.ActualizeFromFileheader->isHidden());
        Press(f.ActualizeFileHeader);
      },
      [] {
        Windows.Korvexw2DLiteGeometry_Processing->show();
        Press(Windows.Korvexw2DLiteGeometry_Processing->ShowTraceHeaderTabella);
      });
  EXPECT_EQ(TraceHeaderTableState.TraceHeaderTableMode, 3);
  EXPECT_DOUBLE_EQ(Header.XEnd, 13);
  EXPECT_EQ(testsupport::ReadAllBytes(parameters), before);
}

TEST_F(TraceHeaderTabellaFormTest, UpdateFromFileheaderKeepsTypedReceiversWhenOnlyShotsAreAsked) {
  Open(3, [](window2dtest::TLine& l) { l.Parameters = [] { Header.ShotPosition = 4; }; });
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        // With the box ticked, the update takes the shot position 4 from the header and leaves the
        // typed receiver 77. Without it, the receivers are computed too, and row 2 is overwritten
        // with start 0 plus one increment of 1.
        Type(f, 2, 5, "77");
        QTest::mouseClick(f.UpdateOnlyShotCoordinates, Qt::LeftButton, {},
                          QPoint(6, f.UpdateOnlyShotCoordinates->height() / 2));
        Press(f.ActualizeFromFileheader);
        EXPECT_EQ(Cell(f, 2, 5), "77");
        EXPECT_EQ(Cell(f, 2, 2), "4");
        EXPECT_EQ(Cell(f, 3, 1), "2");
        QTest::mouseClick(f.UpdateOnlyShotCoordinates, Qt::LeftButton, {},
                          QPoint(6, f.UpdateOnlyShotCoordinates->height() / 2));
        Press(f.ActualizeFromFileheader);
        EXPECT_EQ(Cell(f, 2, 5), "1");
        Dialogs::QueueAnswer(platform::mrCancel);
        Press(f.CloseButton);
      },
      [] { ImportRunHooks.ShowTraceHeaderTable(); });
}

// The way in decides which update buttons appear. The trace-header window opens the table in mode
// 2 with neither of them, the import's hook in mode 0 with both.
TEST_F(TraceHeaderTabellaFormTest, TheTraceHeaderWindowAndTheImportOpenTheTable) {
  Open(3);
  Windows.DataAnalysis->TraceHeaderMenu1->trigger();
  ASSERT_TRUE(widgettest::ChooseFromList(Windows.TraceHeaderForm->TypeEdit, "tabella"));
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        EXPECT_TRUE(f.ActualizeFileHeader->isHidden());
        EXPECT_TRUE(f.ActualizeFromFileheader->isHidden());
        Press(f.CloseButton);
      },
      [] { Press(Windows.TraceHeaderForm->ActualizeButton); });
  EXPECT_EQ(TraceHeaderTableState.TraceHeaderTableMode, 2);
  // After an import of shots: both update buttons.
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        EXPECT_FALSE(f.ActualizeFileHeader->isHidden());
        EXPECT_FALSE(f.ActualizeFromFileheader->isHidden());
        Press(f.CloseButton);
      },
      [] { ImportRunHooks.ShowTraceHeaderTable(); });
  EXPECT_EQ(TraceHeaderTableState.TraceHeaderTableMode, 0);
}

// 20 receivers on the diagonal x = y = trace - 1, the listed traces moved
// by 100 in x and y.
std::function<void(window2dtest::TLine&)> Diagonal(std::vector<int> displaced) {
  // The list is copied into both lambdas, because they are called when the profile is written,
  // after Diagonal has returned.
  return [displaced](window2dtest::TLine& l) {
    l.Receiver = [displaced](int t, double& x, double& y) {
      x = y = t - 1 + (std::find(displaced.begin(), displaced.end(), t) != displaced.end() ? 100 : 0);
    };
  };
}

TEST_F(TraceHeaderTabellaFormTest, BreakoutsAreListedAndRepaired) {
  // Rows 8 and 9 out together: listed, zeroed, saved and interpolated in
  // the profile.
  Open(20, Diagonal({8, 9}));
  WithTable([&](TTraceHeaderTabellaForm& f) {
    // Rows 7 and 10 hold 6 and 9, so the line between them gives 7 and 8 for the two displaced
    // rows. The list has three entries: a heading and one line for each trace number found.
    f.CheckRecCoordinatesFactor->setValue(2);
    Dialogs::QueueAnswer(platform::mrYes);
    Press(f.CheckRecCoordinates);
    EXPECT_EQ(Dialogs::LastText(), "do you wish to interpolate and save the found coordinates");
    ASSERT_EQ(f.ListBox1->count(), 3);
    EXPECT_EQ(f.ListBox1->item(0)->text().toStdString(), "2 wrong coordinates found for tracenumber: ");
    EXPECT_EQ(f.ListBox1->item(2)->text().toStdString(), "9");
    EXPECT_FALSE(f.ListBox1->isVisible());
    EXPECT_EQ(Cell(f, 8, 5), "7");
    EXPECT_EQ(Cell(f, 9, 6), "8");
    // Several breakouts in a row are repaired in the profile itself, so the table holds nothing
    // unsaved afterwards. A single one, further down, is repaired in the table only and leaves it
    // changed; the wording of the question differs accordingly.
    EXPECT_FALSE(TraceHeaderTableState.TraceHeaderTableChanged);
    Press(f.CloseButton);
  });
  EXPECT_DOUBLE_EQ(Traces()[8].Header.ReceiverX, 8);
  // Row 8 alone: repaired in the table as the mean of its neighbours.
  TearDown();
  SetUp();
  Open(20, Diagonal({8}));
  const auto bytes = testsupport::ReadAllBytes(file);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    f.CheckRecCoordinatesFactor->setValue(2);
    Dialogs::QueueAnswer(platform::mrYes);
    Press(f.CheckRecCoordinates);
    EXPECT_EQ(Dialogs::LastText(), "do you wish to interpolate the found coordinates");
    EXPECT_EQ(Cell(f, 8, 5), "7");
    EXPECT_EQ(Cell(f, 8, 6), "7");
    EXPECT_TRUE(TraceHeaderTableState.TraceHeaderTableChanged);
    // Nothing found: nothing asked.
    Dialogs::Reset();
    Press(f.CheckRecCoordinates);
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
  EXPECT_EQ(testsupport::ReadAllBytes(file), bytes);
}

TEST_F(TraceHeaderTabellaFormTest, RowCommandsChangeTheTableOnly) {
  // Shot at (1, 2, 0), receiver 3 east and 4 north of it.
  const auto geometry = [](window2dtest::TLine& l) {
    l.Receiver = [](int, double& x, double& y) {
      x = 4;
      y = 6;
    };
    l.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ShotX = 1;
      h.ShotY = 2;
      h.ReceiverZ = t;
    };
  };
  struct TCase {
    // A pointer to member, so that the table of cases can be built before a form exists; it is
    // applied to the form inside the loop.
    QPushButton* TTraceHeaderTabellaForm::*Button;
    std::vector<std::string> Row2; // shot x, y, z, receiver x, y, z
  };
  // Row 2 starts with the shot at (1, 2, 0) and the receiver at (4, 6, 2). For the lateral offset,
  // the horizontal distance is the root of 3 * 3 + 4 * 4, that is 5: the receiver moves to x = 1 +
  // 5 = 6, both y become 0 and the heights stay.
  const TCase cases[] = {
      {&TTraceHeaderTabellaForm::ExchangeSourceReceiver, {"4", "6", "2", "1", "2", "0"}},
      {&TTraceHeaderTabellaForm::ExchangeXandYCoordinates, {"2", "1", "0", "6", "4", "2"}},
      {&TTraceHeaderTabellaForm::ExchangeYandZCoordinates, {"1", "0", "2", "4", "2", "6"}},
      {&TTraceHeaderTabellaForm::CopyReceiverToSource, {"4", "6", "2", "4", "6", "2"}},
      {&TTraceHeaderTabellaForm::CorrectForLateralOffset, {"1", "0", "0", "6", "0", "2"}},
  };
  Open(3, geometry);
  const auto bytes = testsupport::ReadAllBytes(file);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    for (const TCase& c : cases) {
      Press(f.ReloadButton); // unanswered: kept
      Dialogs::QueueAnswer(platform::mrYes);
      // Each case must start from the rows of the profile, since the commands change the table and
      // would otherwise build on one another.
      Press(f.ReloadButton);
      Press(f.*(c.Button));
      for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Cell(f, 2, 2 + k), c.Row2[static_cast<std::size_t>(k)])
            << (f.*(c.Button))->text().toStdString();
      EXPECT_EQ(Cell(f, 5, 2), " ");
    }
    // Smoothing the receiver heights 1, 2, 3 with the shots: factor 3 keeps
    // the ends; the shot heights follow.
    Dialogs::QueueAnswer(platform::mrYes);
    Press(f.ReloadButton);
    Type(f, 2, 7, "5");
    f.SmoothReceiverCoordinatesEdit->setValue(3);
    QTest::mouseClick(f.SmoothShotCoordinates, Qt::LeftButton, {},
                      QPoint(6, f.SmoothShotCoordinates->height() / 2));
    Press(f.SmoothReceiverZCoordinates);
    // With 5 typed into row 2 the heights are 1, 5, 3, and (1 + 5 + 3) / 3 = 3. The shot heights
    // are smoothed as well but are all 0, so they stay 0.
    EXPECT_EQ(Cell(f, 2, 7), "3");
    EXPECT_EQ(Cell(f, 1, 7), "1");
    EXPECT_EQ(Cell(f, 2, 4), "0");
    // A cell that is no number stops the command and keeps the table.
    Type(f, 1, 5, "abc");
    Press(f.CorrectForLateralOffset);
    EXPECT_NE(Dialogs::LastText().find("abc"), std::string::npos);
    // Without the refusal the command would have set this y to 0, as in the last case above.
    EXPECT_EQ(Cell(f, 1, 3), "2");
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
  EXPECT_EQ(testsupport::ReadAllBytes(file), bytes);
}

TEST_F(TraceHeaderTabellaFormTest, ProjectiveTransformationByFourPointPairs) {
  Open(3);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    ASSERT_FALSE(f.CoordinateTransformationGroup->isVisible());
    Press(f.CoordinateTransformation);
    ASSERT_TRUE(f.CoordinateTransformationGroup->isVisible());
    QTest::mouseClick(f.TransformationRadioGroup1->button(2), Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(f.ProjectiveTransformationGroup->isVisible());
    EXPECT_FALSE(f.UTMPanel->isVisible());
    // The unit square doubled and moved by (10, 20), from a file.
    const std::string pairs = Settings.ProjectDirectory + "/ASCII/P.txt";
    // Four pairs fill the grid, source x, y and then target x, y; the fifth line is surplus and
    // must do no harm. The pairs mean x' = 2x + 10 and y' = 2y + 20, so receiver (12, 5) of row 2
    // becomes (34, 30).
    platform::WriteTextLines(pairs, {"0 0 10 20", "1 0 12 20", "1 1 12 22", "0 1 10 22", "5 5 5 5"});
    Dialogs::QueueModal("OpenDialog1", [&] {
      f.ChosenFiles = {pairs};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.ProjectiveTransformationLoadPoints);
    EXPECT_EQ(f.ProjectiveTransformationStringGrid->item(1, 2)->text().toStdString(), "12");
    Press(f.StartCoordinateTransformation);
    EXPECT_EQ(Cell(f, 2, 5), "34");
    EXPECT_EQ(Cell(f, 2, 6), "30");
    EXPECT_FALSE(f.CoordinateTransformation->isChecked());
    EXPECT_FALSE(f.CoordinateTransformationGroup->isVisible());
    // Two equal pairs: refused, the rows stay.
    Press(f.CoordinateTransformation);
    // Makes the second pair equal to the first. Three distinct pairs are too few to determine a
    // projective transformation, so the system has no unique solution. Row 2 keeps 34; applying
    // the old pairs again would have given 78.
    f.ProjectiveTransformationStringGrid->item(1, 0)->setText("0");
    f.ProjectiveTransformationStringGrid->item(1, 2)->setText("10");
    Press(f.StartCoordinateTransformation);
    EXPECT_EQ(Dialogs::LastText(), kProjectiveTransformFailed);
    EXPECT_EQ(Cell(f, 2, 5), "34");
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, OperationsOnTheProfileSaveAndReloadTheRows) {
  // A line towards smaller x: "project on x" flips it first.
  Open(4, [](window2dtest::TLine& l) {
    l.Receiver = [](int t, double& x, double& y) {
      x = 40 - 10 * t;
      y = 0;
    };
  });
  const auto before = Traces();
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Press(f.ProjectOnXCoord);
    Press(f.CloseButton);
  });
  auto after = Traces();
  ASSERT_EQ(after.size(), 4u);
  // The receivers run 30, 20, 10, 0, and after the flip the samples of the last trace come first.
  EXPECT_EQ(after[0].Samples, before[3].Samples) << Dialogs::LastText();
  // A line towards larger x is not flipped; "update distancies" measures
  // from the profile start along the receivers.
  TearDown();
  SetUp();
  Open(4);
  const auto rising = Traces();
  WithTable([&](TTraceHeaderTabellaForm& f) {
    // The receivers are now 11, 14, 13, 14. Distances add up along the line whatever the direction
    // of a step: row 2 gets 3, and row 3 gets 3 + 1 = 4 although its x is smaller.
    Type(f, 2, 5, "14");
    Press(f.UpdateDistancies);
    EXPECT_EQ(Cell(f, 2, 5), "14");
    EXPECT_EQ(Cell(f, 2, 1), "3");
    EXPECT_EQ(Cell(f, 3, 1), "4");
    EXPECT_FALSE(TraceHeaderTableState.TraceHeaderTableChanged);
    // Topography heights into the receivers.
    const std::string top = Settings.ProjectDirectory + "/ASCII/T.TOP";
    // The two points describe the height 100 + x, so the receiver at x = 14 gets 114.
    platform::WriteTextLines(top, {"0 100", "100 200"});
    Dialogs::QueueModal("OpenDialog1", [&] {
      f.ChosenFiles = {top};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.TopographyXZValues);
    EXPECT_EQ(Cell(f, 2, 7), "114") << Dialogs::LastText();
    QTest::mouseClick(f.GetDistanceAlongTopography, Qt::LeftButton, {}, QPoint(6, 6));
    // Ticking this box releases the one ticked just before; the two options exclude each other.
    QTest::mouseClick(f.ApplyXZTopography, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(f.GetDistanceAlongTopography->isChecked());
    // The answer is the start position of the projected line: row 2 lies 3 along it and so gets x
    // = 100 + 3 = 103.
    Dialogs::QueueInput("100");
    Press(f.ProjectOnXCoord);
    EXPECT_EQ(Cell(f, 2, 5), "103");
    Press(f.CloseButton);
  });
  after = Traces();
  EXPECT_EQ(after[0].Samples, rising[0].Samples);
  EXPECT_DOUBLE_EQ(after[1].Header.ReceiverX, 103);
  EXPECT_DOUBLE_EQ(after[1].Header.ReceiverZ, 114);
}

TEST_F(TraceHeaderTabellaFormTest, UtmConversionOfTheRows) {
  // Longitude 9 (x), latitude 47 (y): the central meridian of zone 32.
  Open(2, [](window2dtest::TLine& l) {
    l.Receiver = [](int, double& x, double& y) {
      x = 9;
      y = 47;
    };
    l.Trace = [](int, TTraceHeaderRecord& h) {
      h.ShotX = 9;
      h.ShotY = 47;
    };
  });
  WithTable([&](TTraceHeaderTabellaForm& f) {
    Press(f.CoordinateTransformation);
    ASSERT_TRUE(f.UTMPanel->isVisible());
    // The second button sets store code 1: x is the longitude and y the latitude. With the two
    // swapped, the point would lie in another zone.
    QTest::mouseClick(f.UTMLatitudeCoordinate->button(1), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(Settings.LatLongStoreCode, 1);
    Dialogs::QueueAnswer(platform::mrOk);
    Press(f.StartCoordinateTransformation);
    // UTM gives the central meridian of each zone the easting 500000, which makes the expected
    // value exact. Longitude 9 belongs to zone 32, as (9 + 180) / 6 = 31.5, and the zones count
    // from 1. The table picks the zone itself and shows it in the box.
    EXPECT_NEAR(std::stod(Cell(f, 1, 5)), 500000, 1e-3) << Dialogs::LastText();
    EXPECT_GT(std::stod(Cell(f, 1, 6)), 5e6);
    EXPECT_EQ(f.UTMComboBox->currentText().toStdString(), "utm32n");
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, ViewGraphReadFromFileAndReverseOrder) {
  Open(4);
  WithTable([&](TTraceHeaderTabellaForm& f) {
    const auto rightClick = [&](int row, int column) {
      const QRect cell = f.StringGrid1->visualItemRect(f.StringGrid1->item(row - 1, column));
      QTest::mouseClick(f.StringGrid1->viewport(), Qt::RightButton, {}, cell.center());
    };
    rightClick(1, 5);
    Press(f.ViewColumn);
    TSingleChartForm* chart = SingleChartForm();
    ASSERT_TRUE(chart->isVisible());
    EXPECT_EQ(SingleChartTable.Values, (std::vector<double>{11, 12, 13, 14}));
    EXPECT_EQ(SingleChartTable.ColumnTitle, "rec.-x");
    // The chart's edits come back into the table.
    SingleChartTable.SetCell(2, 5, "99");
    EXPECT_EQ(Cell(f, 2, 5), "99");
    Press(f.ViewColumn);
    EXPECT_FALSE(chart->isVisible());
    // An empty cell is no value for the graph.
    rightClick(1, 5);
    Type(f, 3, 5, "");
    Press(f.ViewColumn);
    // The refused graph must release its button again, or the next press would be taken as closing
    // it.
    EXPECT_FALSE(f.ViewColumn->isChecked());
    EXPECT_NE(Dialogs::LastText().find("not a valid"), std::string::npos) << Dialogs::LastText();
    // Values of traces 1 and 3 from a file, the rest on their line.
    const std::string values = Settings.ProjectDirectory + "/ASCII/V.txt";
    // The two values define a line that rises by 5 with each trace. Trace 2 lies between them and
    // gets 10; trace 4 lies beyond the last one and is continued on the same line to 20.
    platform::WriteTextLines(values, {"1 5", "3 15"});
    rightClick(1, 7);
    Dialogs::QueueModal("OpenDialog2", [&] {
      f.ChosenFiles = {values};
      return static_cast<int>(platform::mrOk);
    });
    Press(f.ReadFromFile2Colums);
    EXPECT_FALSE(f.Edit2Colums->isVisible());
    EXPECT_EQ(Cell(f, 2, 7), "10");
    EXPECT_EQ(Cell(f, 4, 7), "20");
    rightClick(1, 7);
    // The column holds 5, 10, 15, 20 and is turned round to 20, 15, 10, 5. The malformed range
    // that follows must leave it so, hence 20 in row 1 again.
    Dialogs::QueueInput("1-4");
    Press(f.ReverseOrder);
    EXPECT_EQ(Cell(f, 1, 7), "20");
    EXPECT_EQ(Cell(f, 4, 7), "5");
    Dialogs::QueueInput("1;x");
    Press(f.ReverseOrder);
    EXPECT_EQ(Cell(f, 1, 7), "20");
    Dialogs::QueueAnswer(platform::mrCancel);
    Press(f.CloseButton);
  });
}

TEST_F(TraceHeaderTabellaFormTest, SingleShotsShowTheFileHeaderBoxesAndANonEquidistantSpread) {
  Open(4, [](window2dtest::TLine& l) {
    l.Parameters = [] {
      Header.DataType = 1;
      Header.ShotPosition = 3;
      Header.XStart = 0;
      Header.XEnd = 3;
    };
  });
  WithTable(
      [&](TTraceHeaderTabellaForm& f) {
        ASSERT_TRUE(f.FileHeaderCoordinates->isVisible());
        EXPECT_FALSE(f.CheckGroup->isVisible());
        EXPECT_EQ(f.ShotPosEdit->text().toStdString(), "3");
        EXPECT_EQ(f.RecEndEdit->text().toStdString(), "3");
        EXPECT_EQ(f.DataTypeLabel->text().toStdString(), "data type: single shot");
        // The spread: intervals 2, 3, 5 from receiver 0.
        QTest::mouseClick(f.NonEquidistantSpread, Qt::LeftButton, {}, QPoint(6, 6));
        ASSERT_EQ(f.StringGrid1->columnCount(), 12);
        EXPECT_EQ(f.StringGrid1->horizontalHeaderItem(11)->text().toStdString(), "rec.interval");
        // With typed intervals the end of the spread follows from their sum, so it cannot be
        // entered.
        EXPECT_FALSE(f.RecEndEdit->isEnabled());
        // The first receiver has no predecessor, so its interval is held at 0 and a typed value is
        // put back.
        Type(f, 1, 11, "7");
        EXPECT_EQ(Cell(f, 1, 11), "0");
        // Starting from receiver 0, the intervals 2, 3 and 5 place the receivers at 0, 2, 5 and
        // 10. The end box and the distance of row 3 follow from that.
        Type(f, 2, 11, "2");
        Type(f, 3, 11, "3");
        Type(f, 4, 11, "5");
        f.ShotPosEdit->clear();
        QTest::keyClicks(f.ShotPosEdit, "-1");
        Press(f.ActualizeFromFileheader);
        EXPECT_EQ(Cell(f, 4, 5), "10");
        EXPECT_EQ(Cell(f, 3, 1), "5");
        EXPECT_EQ(Cell(f, 2, 2), "-1");
        EXPECT_EQ(f.RecEndEdit->text().toStdString(), "10");
        // "update only shot coord." and the spread exclude each other.
        QTest::mouseClick(f.UpdateOnlyShotCoordinates, Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_FALSE(f.NonEquidistantSpread->isChecked());
        EXPECT_EQ(f.StringGrid1->columnCount(), 11);
        EXPECT_FALSE(f.RecStartEdit->isEnabled());
        QTest::mouseClick(f.UpdateOnlyShotCoordinates, Qt::LeftButton, {}, QPoint(6, 6));
        // Declines to save the rows. The file header checked below is on disk nevertheless, so its
        // update does not depend on this answer.
        Dialogs::QueueAnswer(platform::mrCancel);
        Press(f.CloseButton);
      },
      [] { ImportRunHooks.ShowTraceHeaderTable(); });
  ReadParameterFileOfDataFile(file);
  EXPECT_FLOAT_EQ(static_cast<float>(Header.XEnd), 10);
  EXPECT_FLOAT_EQ(Header.ShotPosition, -1);
  // An uneven spread has no single increment, so the mean is stored: length 10 over the three
  // intervals of four traces.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 10.0f / 3);
}

TEST_F(TraceHeaderTabellaFormTest, TheCrossholeLayoutEditsTheTimeAxisAndAppliesBoreholeDeviations) {
  Open(3, [](window2dtest::TLine& l) {
    l.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ShotZ = t == 2 ? -2.5 : 0;
      h.ReceiverZ = -1.0 * t;
    };
  });
  // Set after the profile is open and before the table is created, because the layout decides
  // which groups the table shows.
  Settings.CrossholeLayout = true;
  const std::string source = Settings.ProjectDirectory + "/ASCII/S.xyz";
  const std::string receiver = Settings.ProjectDirectory + "/ASCII/R.xyz";
  // The source borehole runs 3 sideways and 4 down, so it is 5 long. The shot depth of 2.5 is
  // measured along the hole and falls halfway: x = 1.5 and z = -2. The receiver borehole is
  // vertical at x = 10, which replaces the profile's receiver x of 11 in row 1.
  platform::WriteTextLines(source, {"0 0 0", "3 0 -4"});
  platform::WriteTextLines(receiver, {"10 0 0", "10 0 -2"});
  WithTable([&](TTraceHeaderTabellaForm& f) {
    ASSERT_TRUE(f.CrossholeGroup->isVisible());
    EXPECT_FALSE(f.TopographyGroup->isVisible());
    EXPECT_FALSE(f.ActualizeFileHeader->isVisible());
    EXPECT_FALSE(f.ProjectOnXCoord->isVisible());
    EXPECT_EQ(f.TraceCountLabel->text().toStdString(), "trace number: 3");
    f.TimeIncrementEdit->clear();
    QTest::keyClicks(f.TimeIncrementEdit, "0.25");
    // One file only: refused.
    const auto choose = [&f](const std::string& name) {
      // The callback runs later, when the dialog opens, so the name is captured by value. The
      // command opens the dialog twice, first for the source and then for the receiver; queueing a
      // single answer leaves the second one without a file.
      Dialogs::QueueModal("OpenDialog1", [&f, name] {
        f.ChosenFiles = {name};
        return static_cast<int>(platform::mrOk);
      });
    };
    choose(source);
    Press(f.Crosshole_ApplyBoreholeDeviations);
    EXPECT_EQ(Dialogs::LastText(), "2 borehole deviation files must be loaded");
    choose(source);
    choose(receiver);
    Press(f.Crosshole_ApplyBoreholeDeviations);
    EXPECT_EQ(Cell(f, 2, 2), "1.5") << Dialogs::LastText();
    EXPECT_EQ(Cell(f, 1, 5), "10");
    Press(f.CloseButton);
  });
  // Both results are read from disk: the time increment typed into its box and the shot height
  // moved onto the borehole, without SaveButton having been pressed.
  ReadParameterFileOfDataFile(file);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.25f);
  EXPECT_NEAR(Traces()[1].Header.ShotZ, -2, 1e-12);
}

} // namespace
