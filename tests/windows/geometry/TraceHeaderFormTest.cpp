// The trace-header window opened from the 2D window's "TraceHeaderMenu" on
// a small profile and driven through its own controls: the option panels of
// the update types, the trace steps, the refusals, and "update" from each
// kind of source with its file chosen through the dialog facade.
#include "windows/geometry/TraceHeaderForm.h"

#include "windows/graphics/ComboBoxClicks.h"
#include "WindowTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/ProjectTree.h"
#include "geometry/CmpGeometry.h"
#include "geometry/TraceHeaderOptions.h"
#include "geometry/TraceHeaderUpdate.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/ShellTestSupport.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using platform::Dialogs;

// A click on the box of a check box or radio button, where a user clicks.
void TickBox(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
using testsupport::ShellEnvironment;

// Tests work on a profile on disk: the window is driven by clicks and keys, and the result is read
// back from the file rather than from the window. The member file holds its path for Traces and
// the byte comparisons.
class TraceHeaderFormTest : public ::testing::Test {
protected:
  // CmpGeometry is reset as well, since editing single traces keeps its values there and they
  // would carry over into the next test. The table of update sources calls this method again for
  // each case.
  void SetUp() override {
    window2dtest::ResetWindowGlobals();
    TraceHeaderWindow = TTraceHeaderWindowGlobals{};
    TraceHeaderOptions = TTraceHeaderOptions{};
    CmpGeometry = TCmpGeometry{};
    env = std::make_unique<ShellEnvironment>("Korvexw");
    CreateStartupWindows();
    Settings.ProjectDirectory = project.dir.str();
    Settings.ProgramDataDirectory = project.dir.str();
    std::filesystem::create_directories(project.dir.path() / "ASCII");
    Windows.DataAnalysis->show();
  }
  void TearDown() override {
    env.reset();
    window2dtest::ResetWindowGlobals();
  }
  // Writes the profile, opens it in the 2D window and the trace-header
  // window from its menu item.
  TTraceHeaderForm& Open(const std::function<void(window2dtest::TLine&)>& change = {}) {
    window2dtest::TLine line;
    line.Receiver = [](int t, double& x, double& y) {
      x = (t - 1) * 1.0;
      y = 0;
    };
    // Runs after the defaults, so a test can replace the receiver positions as well as add trace
    // values or file parameters. By default receiver x is the trace number minus 1.
    if (change) change(line);
    file = project.Raw("LINE1.DAT");
    window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
    window2dtest::ChooseFiles({file});
    Windows.DataAnalysis->rohdata1->trigger();
    Windows.DataAnalysis->TraceHeaderMenu1->trigger();
    return *Windows.TraceHeaderForm;
  }
  TTraceHeaderForm& Form() { return *Windows.TraceHeaderForm; }
  // The ASSERT leaves only this helper, so a test carries on with the former type if the wanted
  // one is not in the list.
  void Choose(const char* type) { ASSERT_TRUE(widgettest::ChooseFromList(Form().TypeEdit, type)) << type; }
  std::string Ascii(const std::string& name, const std::string& text) {
    const std::string path = Settings.ProjectDirectory + "/ASCII/" + name;
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete before an update reads it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Presses "update" with the file chosen in the dialog and every question
  // answered with OK.
  void Update(const std::string& chosen = {}) {
    // Without a name no dialog is prepared, which suits the types that compute from the headers
    // alone. Both the dialog and the answer must be queued before the click, which runs the whole
    // update.
    if (!chosen.empty())
      Dialogs::QueueModal("OpenFileDialog1", [this, chosen] {
        Form().ChosenFiles = {chosen};
        return static_cast<int>(platform::mrOk);
      });
    Dialogs::QueueAnswer(platform::mrOk);
    QTest::mouseClick(Form().ActualizeButton, Qt::LeftButton);
  }
  // Reads the file anew at each call; the vector counts from 0, so trace n is element n - 1.
  std::vector<testsupport::TTraceCopy> Traces() { return testsupport::ReadSyntheticProfile(file); }
  std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

  window2dtest::TProject project;
  std::unique_ptr<ShellEnvironment> env;
  std::string file;
};

TEST_F(TraceHeaderFormTest, MenuItemShowsTheFirstTraceAndItsTimeAsHours) {
  TTraceHeaderForm& form = Open([](window2dtest::TLine& l) {
    // 723.5 s is 12 * 60 + 3.5, shown as "0:12:3.5" without leading zeros. The other traces get
    // quite different times, so showing a wrong trace would fail.
    l.Trace = [](int t, TTraceHeaderRecord& h) { h.TimeCollect = t == 1 ? 723.5 : 1000.0 * t; };
  });
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle().toStdString(), "trace header");
  EXPECT_EQ(form.TraceNumberSpinEdit->value(), 1);
  EXPECT_EQ(Text(form.RecXEdit), "0");
  EXPECT_EQ(form.TimeCollectHours->text().toStdString(), "0:12:3.5");
  EXPECT_EQ(form.TypeEdit->currentText().toStdString(), "fileheader");
  EXPECT_EQ(form.TypeEdit->count(), 40);
  // Opened from the menu, the window only displays the headers; the fields become editable in the
  // single-trace mode.
  EXPECT_TRUE(form.DistanceEdit->isReadOnly());
  // Escape closes the window.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TraceHeaderFormTest, WithoutAProfileTheMenuItemSaysSo) {
  // Open is not called here, so the 2D window has no profile to pass on.
  Windows.DataAnalysis->TraceHeaderMenu1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "no file loaded");
}

TEST_F(TraceHeaderFormTest, TypedTraceNumbersAreClampedToTheProfile) {
  TTraceHeaderForm& form = Open();
  // The receiver x shown is the trace number minus 1, so it reveals the trace in use: 4 gives 3,
  // 99 falls to trace 10 and gives 9, while -3 and 0 rise to trace 1 and give 0.
  for (const auto& [typed, shown] :
       std::vector<std::pair<const char*, std::string>>{{"4", "3"}, {"99", "9"}, {"-3", "0"}, {"0", "0"}}) {
    // Selecting the old number first makes the keys replace it instead of adding digits to it.
    form.TraceNumberSpinEdit->selectAll();
    QTest::keyClicks(form.TraceNumberSpinEdit, typed);
    EXPECT_EQ(Text(form.RecXEdit), shown) << typed;
  }
  EXPECT_EQ(TraceHeaderWindow.TraceHeaderFormTraceNumber, 1);
}

TEST_F(TraceHeaderFormTest, OpenedBesideARunningModalWindowItJoinsItAndTakesKeys) {
  Open();
  Form().close();
  QDialog modal;
  bool joined = false;
  std::string shown;
  // Fires once modal.exec() below runs its event loop, so the menu item is triggered while the
  // dialog is modal. The results are kept in locals and checked after the loop has ended.
  QTimer::singleShot(0, &modal, [&] {
    Windows.DataAnalysis->TraceHeaderMenu1->trigger();
    // Qt blocks input to windows outside a modal dialog's own children, so the form has to become
    // a child of it to receive the keys.
    joined = Form().parentWidget() == &modal;
    Form().TraceNumberSpinEdit->selectAll();
    QTest::keyClicks(Form().TraceNumberSpinEdit, "4");
    shown = Text(Form().RecXEdit);
    modal.reject();
  });
  modal.exec();
  // Detached before modal goes out of scope, since a Qt parent deletes its children and the form
  // would go with the dialog. Passing the flags keeps the form a window, as setParent without them
  // would reset them.
  Form().setParent(nullptr, Form().windowFlags());
  EXPECT_TRUE(joined);
  EXPECT_EQ(shown, "3");
}

TEST_F(TraceHeaderFormTest, EachTypeShowsItsOptionPanels) {
  TTraceHeaderForm& form = Open();
  QWidget *circle = form.CirclePanel, *utm = form.UTMPanel, *lat = form.UTMLatitudeCoordinateBox,
          *dist = form.CalculateDistanciesPanel, *offset = form.CorrectOffsetPanel,
          *zero = form.Interpolation0DataPanel, *topo = form.TopographyPanel, *times = form.GPSTimesPanel,
          *national = form.NationalConversionBox, *useDist = form.AsciiInterpolUseDistancies,
          *delay = form.GPSTraceDelayBox, *noDeg = form.NoDegreeConversion,
          *blank = form.ConsiderBlankGPSLines;
  // The full set checked for each type, so a panel missing from a type's list must be hidden and
  // not merely go unmentioned.
  const std::vector<QWidget*> all = {circle, utm,      lat,     dist,  offset, zero, topo,
                                     times,  national, useDist, delay, noDeg,  blank};
  const std::vector<std::pair<const char*, std::vector<QWidget*>>> cases = {
      {"fileheader", {}},
      {"IDS-GPS", {noDeg, blank, lat}},
      {"Marker-GPS", {noDeg, blank, lat}},
      {"circle", {circle}},
      {"UTM-conversion", {utm, lat}},
      {"UTM-DEGREE-conversion", {utm, lat}},
      {"national conversion", {national, lat}},
      {"RAMAC-GPS", {lat, delay}},
      {"CSV-GPS", {noDeg, lat, delay}},
      {"NWI-GPS", {}},
      {"ASCII-file/interpol.", {useDist}},
      {"calculate distancies", {dist}},
      {"topography (x,z values)", {topo}},
      {"GPS-times", {times, noDeg, lat}},
      {"correct for offset in profile direction", {offset}},
      {"subtract constant value", {offset}},
      {"interpolation 0-data", {zero}},
      {"RAMAC-borehole", {circle}},
  };
  // The types are chosen one after another in the same window, which also shows that panels of the
  // previous type disappear again.
  for (const auto& [type, shown] : cases) {
    Choose(type);
    for (QWidget* w : all) {
      const bool expected = std::find(shown.begin(), shown.end(), w) != shown.end();
      EXPECT_EQ(w->isVisibleTo(&form), expected) << type << ": " << w->objectName().toStdString();
    }
  }
  // The captions that follow the type.
  Choose("Marker-GPS");
  EXPECT_EQ(form.ConsiderBlankGPSLines->text().toStdString(), "M-Master-Format");
  // With this box ticked the degree and latitude options no longer apply to Marker-GPS and both
  // are hidden.
  TickBox(form.ConsiderBlankGPSLines);
  EXPECT_FALSE(form.NoDegreeConversion->isVisibleTo(&form));
  EXPECT_FALSE(form.UTMLatitudeCoordinateBox->isVisibleTo(&form));
  // This type shares its panel with the offset correction; the second field becomes a y-value and
  // the smoothing option is hidden.
  Choose("subtract constant value");
  EXPECT_EQ(form.CorrectLatOffsetLabel->text().toStdString(), "y-value:");
  EXPECT_FALSE(form.CorrectOffsetSmoothTraces->isVisibleTo(&form));
  // The borehole type reuses the circle panel: the centre fields take the borehole positions, and
  // the radius, which has no use here, is disabled.
  Choose("RAMAC-borehole");
  EXPECT_EQ(form.XMidLabel->text().toStdString(), "pos-borehole 1:");
  EXPECT_FALSE(form.RadiusEdit->isEnabled());
  // The direction is fixed by the type, so button 1 is set and button 0 locked, while the zone
  // must still be chosen.
  Choose("UTM-DEGREE-conversion");
  EXPECT_TRUE(form.UTMConversionZone->button(1)->isChecked());
  EXPECT_FALSE(form.UTMConversionZone->button(0)->isEnabled());
  EXPECT_TRUE(form.UTMComboBox->isEnabled());
  Choose("GPS-times");
  TickBox(form.GPSTimesFormat->button(1));
  EXPECT_FALSE(form.UTMLatitudeCoordinateBox->isVisibleTo(&form));
}

TEST_F(TraceHeaderFormTest, LinesOutOfTheXYPlaneRefuseHeaderOperationsButTakeFiles) {
  // The Parameters hook changes the global Header, from which the profile's file parameters are
  // taken.
  Open([](window2dtest::TLine& l) { l.Parameters = [] { Header.ProfileDirection = "z"; }; });
  Choose("fileheader");
  Dialogs::Reset();
  QTest::mouseClick(Form().ActualizeButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(),
            "actualizing trace header only possible for lines lying within the xy-plane");
  // Sets trace 3 to distance 12.5, the second value of the row; that it reaches the profile shows
  // that a file source passes the check that refused "fileheader".
  const std::string dst = Ascii("G.DST", "3 12.5 1 2 3 4 5 6\n");
  Choose("ASCII-file");
  Dialogs::Reset();
  Update(dst);
  EXPECT_DOUBLE_EQ(Traces()[2].Header.Distance, 12.5);
}

TEST_F(TraceHeaderFormTest, ConstantDirectionZTakesTheCircleOnly) {
  Open([](window2dtest::TLine& l) { l.Parameters = [] { Header.ProfileConstantDirection = "Z"; }; });
  // Taken before the refused update, so that the comparison proves nothing was written before the
  // message.
  const auto before = testsupport::ReadAllBytes(file);
  Choose("fileheader");
  Dialogs::Reset();
  QTest::mouseClick(Form().ActualizeButton, Qt::LeftButton);
  EXPECT_EQ(Dialogs::LastText(),
            "actualizing trace header only possible for lines lying within the xy-plane");
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);
  Choose("circle");
  Dialogs::Reset();
  Update();
  // Checks only that the circle gets past the plane check, not what it writes.
  EXPECT_NE(Dialogs::LastText(),
            "actualizing trace header only possible for lines lying within the xy-plane");
}

TEST_F(TraceHeaderFormTest, UtmDegreeConversionWithoutAZoneChangesNothing) {
  Open();
  const auto before = testsupport::ReadAllBytes(file);
  Choose("UTM-DEGREE-conversion");
  Dialogs::Reset();
  Update();
  // The confirmation comes first and the zone is checked after the OK, so the refusal is the
  // second message and the file is still untouched.
  ASSERT_EQ(Dialogs::Shown().size(), 2u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "you want to perform a UTM-DEGREE-conversion");
  EXPECT_EQ(Dialogs::Shown()[1].Text, "no valid UTM-zone chosen");
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);
}

TEST_F(TraceHeaderFormTest, CancelledQuestionsAndDialogsChangeNothing) {
  Open();
  // Compared once at the end, so one snapshot covers the cancelled question, the cancelled file
  // dialog and the missing borehole table.
  const auto before = testsupport::ReadAllBytes(file);
  Choose("exchange rec. -> distance");
  Dialogs::QueueAnswer(platform::mrCancel);
  QTest::mouseClick(Form().ActualizeButton, Qt::LeftButton);
  Choose("ASCII-file");
  QTest::mouseClick(Form().ActualizeButton, Qt::LeftButton); // the file dialog is cancelled
  // A borehole file without its deviation tables says which is missing.
  Choose("RAMAC-borehole/dev.");
  // B.tlf itself exists; the update stops at F1.FOT, which it looks for in the same ASCII folder.
  Update(Ascii("B.tlf", "x\n0 10 1 10 7\n"));
  EXPECT_EQ(Dialogs::LastText(),
            "error during opening Ramac borehole file " + Settings.ProjectDirectory + "/ASCII/F1.FOT");
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);
}

TEST_F(TraceHeaderFormTest, NotANumberInAnEditIsReportedAndChangesNothing) {
  TTraceHeaderForm& form = Open();
  const auto before = testsupport::ReadAllBytes(file);
  Choose("circle");
  // Emptied first so that the field holds exactly "1x", the text the message has to quote.
  form.RadiusEdit->clear();
  QTest::keyClicks(form.RadiusEdit, "1x");
  Update();
  EXPECT_NE(Dialogs::LastText().find("1x"), std::string::npos) << Dialogs::LastText();
  EXPECT_EQ(testsupport::ReadAllBytes(file), before);
}

// Each source of the update on the 10-trace profile (receiver x 0..9).
TEST_F(TraceHeaderFormTest, EverySourceRewritesTheHeaders) {
  // Positions in GGA sentences are degrees followed by minutes: 4800.0000 is 48.0, 4800.6000 is 48
  // + 0.6 / 60 = 48.01, and 01130.6000 is 11 + 30.6 / 60 = 11.51.
  const std::string gga1 = "$GPGGA,120000.00,4800.0000,N,01130.0000,E,1,07,1.4,500.0,M,,M,,*00";
  const std::string gga2 = "$GPGGA,120010.00,4800.6000,N,01130.6000,E,1,07,1.4,520.0,M,,M,,*00";
  // One update and the one header value that proves it. Trace counts from 1, and Options may stay
  // empty for a type that runs with its default settings.
  struct TCase {
    const char* Type;
    std::string FileName, Text; // no file when empty
    std::function<void(TTraceHeaderForm&)> Options;
    std::function<double(const TTraceHeaderRecord&)> Field;
    int Trace;
    double Expected;
  };
  const auto distance = [](const TTraceHeaderRecord& h) { return h.Distance; };
  const auto shotX = [](const TTraceHeaderRecord& h) { return h.ShotX; };
  const auto recZ = [](const TTraceHeaderRecord& h) { return h.ReceiverZ; };
  const auto recX = [](const TTraceHeaderRecord& h) { return h.ReceiverX; };
  const auto time = [](const TTraceHeaderRecord& h) { return h.TimeCollect; };
  // Puts the latitude into x, so the GPS cases can check shot x against 48.0 or 48.01; without it
  // x holds the longitude.
  const auto latitudeInX = [](TTraceHeaderForm& f) { TickBox(f.UTMLatitudeCoordinate->button(0)); };
  // Values between given traces are interpolated: receiver x 0 at trace 1 and 8 at trace 5 give 8
  // * 2 / 4 = 4 at trace 3, and 500 at trace 2 and 700 at trace 4 give 600. Topography goes by
  // position: trace 4 lies at x = 3, so its height is 103. The time 101010.5 is read as 10 h 10
  // min 10.5 s. Distances that start at 100 reach 102 at trace 3, two steps of 1 later.
  const std::vector<TCase> cases = {
      {"ASCII-file", "A.DST", "3 12.5 1 2 3 4 5 6\n", {}, distance, 3, 12.5},
      {"ASCII-file/interpol.", "B.DST", "1 0 0 0 0 0\n5 8 0 0 8 0\n", {}, recX, 3, 4},
      {"topography (x,z values)", "T.TOP", "0 100\n9 109\n", {}, recZ, 4, 103},
      {"WSKTRANS-GPS", "W.utm", "2 500 600 7\n4 700 800 9\n", latitudeInX, shotX, 3, 600},
      {"GSSI-GPS", "G.dzg", "$GSSIS,2,-1\n" + gga1 + "\n$GSSIS,4,-1\n" + gga2 + "\n", latitudeInX, shotX, 2,
       48.0},
      {"PulseEkko-GPS", "P.GP2", "h\nh\nh\nh\nh\nh\n2 x \"" + gga1 + "\"\n", latitudeInX, shotX, 2, 48.0},
      {"PulseEkko-GPS", "P.gps", "Trace #2\n" + gga1 + "\nTrace #4\n" + gga2 + "\n", latitudeInX, shotX, 4,
       48.01},
      {"UTSI-GPS", "U.gps", "3 " + gga2 + "\n", latitudeInX, shotX, 3, 48.01},
      // The latitude in y (the setting's default): x holds the longitude.
      {"UTSI-GPS", "U.gps", "3 " + gga2 + "\n", {}, shotX, 3, 11.51},
      {"IDS-Times", "I.txt", "head\n1 2 x x x x x 101010.5\n", {}, time, 3, 10 * 3600 + 10 * 60 + 10.5},
      {"calculate distancies", "", "",
       [](TTraceHeaderForm& f) {
         // Cleared first, since typed keys would otherwise add to the default text.
         f.StartDistanceEdit->clear();
         QTest::keyClicks(f.StartDistanceEdit, "100");
       },
       distance, 3, 102},
      {"exchange rec. -> distance", "", "", {}, distance, 5, 4},
      // Depths of the transmitter in shot y; the receiver hole at "pos-borehole 2:".
      {"RAMAC-borehole", "R.tlf", "x\n0 10 1 10 7\n",
       [](TTraceHeaderForm& f) {
         f.YMidEdit->clear();
         QTest::keyClicks(f.YMidEdit, "25");
       },
       recX, 3, 25},
      {"RAMAC-borehole",
       "R.tlf",
       "x\n0 10 1 10 7\n",
       {},
       [](const TTraceHeaderRecord& h) { return h.ShotY; },
       1,
       1},
      {"subtract constant value", "", "",
       [](TTraceHeaderForm& f) {
         QTest::keyClicks(f.CorrectOffsetEdit, "100");
         QTest::keyClicks(f.CorrectLatOffsetEdit, "50");
       },
       recX, 3, 2 - 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " " + c.FileName);
    // An update rewrites the profile and leaves globals behind, so each case starts afresh.
    // TearDown comes first because the framework has already run SetUp, and its own final TearDown
    // then matches the last SetUp made here.
    TearDown();
    SetUp();
    Open();
    Choose(c.Type);
    // Set after the type, which decides the panels that are shown. An empty function has to be
    // skipped, as calling it would throw.
    if (c.Options) c.Options(Form());
    Dialogs::Reset();
    Update(c.FileName.empty() ? std::string() : Ascii(c.FileName, c.Text));
    const auto t = Traces();
    EXPECT_NEAR(c.Field(t[static_cast<std::size_t>(c.Trace - 1)].Header), c.Expected, 1e-6)
        << Dialogs::LastText();
    // The window shows the rewritten headers.
    EXPECT_EQ(Form().TraceNumberSpinEdit->value(), 1);
  }
}

TEST_F(TraceHeaderFormTest, GpsTimesInterpolatesTheTimesFirst) {
  // Times only at traces 1 and 10, marked as supports: the interpolation
  // fills the others before the track is matched to them.
  Open([](window2dtest::TLine& l) {
    l.Trace = [](int t, TTraceHeaderRecord& h) {
      // The gap is filled in steps of (145 - 100) / 9 = 5, so trace 5 gets 100 + 4 * 5 = 120. A
      // time of 0 at an unmarked trace is not taken as a measured one.
      h.TimeCollect = t == 1 ? 100 : (t == 10 ? 145 : 0);
      h.TraceNumber = (t == 1 || t == 10) ? 1 : 0;
    };
  });
  // The clock times 00:01:40 and 00:02:25 are 100 s and 145 s, the same as at traces 1 and 10, so
  // the track spans the whole profile.
  const std::string track = "$GPGGA,000140.00,0.0,N,0.0,E,1,7,1,0.0,M\n"
                            "$GPGGA,000225.00,45.0,N,0.0,E,1,7,1,3.0,M\n";
  Choose("GPS-times");
  TickBox(Form().NoDegreeConversion);
  Dialogs::Reset();
  Update(Ascii("T.gps", track));
  const auto t = Traces();
  EXPECT_NEAR(t[4].Header.TimeCollect, 120, 1e-6) << Dialogs::LastText();
}

TEST_F(TraceHeaderFormTest, EditSingleTracesChangesTheGeometryAndRenumbersOnApply) {
  // Two shots, at x = 0 (traces 1-3) and x = 20 (traces 4-6), receivers
  // at x = trace.
  window2dtest::TLine line;
  // Written and opened here rather than through Open, because the window must come up from the
  // "ShowSingleTrace" button and not from the menu item.
  line.Traces = 6;
  line.Receiver = [](int t, double& x, double& y) {
    x = t;
    y = 0;
  };
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.ShotX = t <= 3 ? 0 : 20; };
  file = project.Raw("LINE1.DAT");
  window2dtest::WriteLine(ProjectSubdirectory(Settings.ProjectDirectory, "ROHDATA"), "LINE1.DAT", line);
  window2dtest::ChooseFiles({file});
  Windows.DataAnalysis->rohdata1->trigger();
  // Kept from before the first edit, to show later that neither "apply" nor "close" writes to the
  // profile.
  const auto bytes = testsupport::ReadAllBytes(file);
  QToolButton* button = Windows.DataAnalysis->ShowSingleTrace;
  QTest::mouseClick(button, Qt::LeftButton);
  TTraceHeaderForm& form = Form();
  ASSERT_TRUE(form.isVisible());
  // The same window serves both modes: in mode 1 the update controls are hidden, and the header
  // fields and "apply" are enabled.
  EXPECT_EQ(TraceHeaderWindow.TraceHeaderEditMode, 1);
  EXPECT_TRUE(form.Actualize->isHidden());
  EXPECT_TRUE(form.ApplyButton->isEnabled());
  EXPECT_FALSE(form.ShotXEdit->isReadOnly());
  // Traces with the same shot position share a number, so the two shots give 1 and 2.
  EXPECT_EQ(CmpGeometry.ShotNumbers, (std::vector<std::int32_t>{1, 1, 1, 2, 2, 2}));
  // Trace 2 moves to the second shot.
  form.TraceNumberSpinEdit->setValue(2);
  form.ShotXEdit->clear();
  // The typed value goes into CmpGeometry at once, while the shot numbers are renewed on "apply";
  // until then TraceHeaderEditsChanged marks the edit as pending.
  QTest::keyClicks(form.ShotXEdit, "20");
  EXPECT_TRUE(TraceHeaderWindow.TraceHeaderEditsChanged);
  EXPECT_DOUBLE_EQ(CmpGeometry.ShotX[1], 20);
  // Stepping to trace 1 and back shows that the fields are filled from the edited geometry, where
  // trace 2 keeps its 20.
  form.TraceNumberSpinEdit->setValue(1);
  EXPECT_EQ(Text(form.ShotXEdit), "0");
  form.TraceNumberSpinEdit->setValue(2);
  EXPECT_EQ(Text(form.ShotXEdit), "20");
  QTest::mouseClick(form.ApplyButton, Qt::LeftButton);
  // Trace 2 now shares x = 20 with traces 4 to 6 and takes their number 2. Its offset is the
  // distance from receiver x = 2 to the shot at 20, which is 18.
  EXPECT_EQ(CmpGeometry.ShotNumbers, (std::vector<std::int32_t>{1, 2, 1, 2, 2, 2}));
  EXPECT_DOUBLE_EQ(CmpGeometry.Offsets[1], 18);
  EXPECT_TRUE(CmpGeometry.GeometryChanged);
  EXPECT_FALSE(TraceHeaderWindow.TraceHeaderEditsChanged);
  // A text that is no number is reported; an edit left pending is applied
  // by "close", which releases the button.
  QTest::keyClicks(form.RecXEdit, "x");
  EXPECT_NE(Dialogs::LastText().find("x"), std::string::npos) << Dialogs::LastText();
  // Receiver x of trace 2 becomes 1, the position of trace 1, so after the renumbering on "close"
  // both must carry the same receiver number.
  form.RecXEdit->clear();
  QTest::keyClicks(form.RecXEdit, "1");
  QTest::mouseClick(form.CloseButton, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(button->isChecked());
  EXPECT_EQ(CmpGeometry.ReceiverNumbers[0], CmpGeometry.ReceiverNumbers[1]);
  // The profile itself is not touched; the menu item shows it again.
  EXPECT_EQ(testsupport::ReadAllBytes(file), bytes);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(button->isChecked());
  // Choosing the menu item while the edit mode is on ends that mode: the button is released and
  // the fields are read-only again.
  Windows.DataAnalysis->TraceHeaderMenu1->trigger();
  EXPECT_FALSE(button->isChecked());
  EXPECT_EQ(TraceHeaderWindow.TraceHeaderEditMode, 0);
  EXPECT_TRUE(form.ShotXEdit->isReadOnly());
  form.TraceNumberSpinEdit->setValue(2);
  // Shot x of trace 2 is 0 as in the file, not the 20 typed before, so the display mode reads the
  // profile and not the edited geometry.
  EXPECT_EQ(Text(form.ShotXEdit), "0");
}

} // namespace
