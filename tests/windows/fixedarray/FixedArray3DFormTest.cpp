/*
 * Drives the fixed-array 3D viewer through its buttons, menu items, keys and mouse, and checks
 * what comes out in widgets, drawn pixels, written files and global state. The tests write sine
 * profiles whose samples, cross positions and receivers follow from formulas, queue them as the
 * answer of the file dialog and click the load button; slices, maps, movie and copies build on the
 * loaded lines. The plot scales sit in globals indexed by window: 10 is the current line, 11 the
 * second line, 12 the time slice. Writing a profile also changes the global header, so files are
 * written before the set under test is loaded.
 */
#include "windows/fixedarray/FixedArray3DForm.h"

#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayLines.h"
#include "fixedarray/FixedArraySlices.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/ProcessingStatus.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "windows/shell/HelpContext.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/geometry/ViewImageForm.h"
#include "windows/geometry/GPSMapForm.h"
#include "windows/geometry/IntChoiceForm.h"
#include "datafile/SlotHeader.h"
#include "fixedarray/FixedArrayCursor.h"
#include "geometry/LineMap.h"
#include "geometry/WebMap.h"
#include "graphics/TraceDrawing.h"
#include "platform/widgets/TileMapWidget.h"
#include "platform/FloatText.h"
#include "analysis2d/TraceWindow.h"
#include "windows/analysis2d/WiggleWindowForm.h"
#include "windows/graphics/PlotOptionsForm.h"
#include "windows/exchange/MovieRecordingForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <filesystem>
#include <map>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

// Each test gets a visible viewer without lines. The helpers write lines, answer the file dialog
// and type into the edits, so a test reads as a series of user actions followed by checks.
class FixedArrayWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The globals are reset before the windows are created, so nothing a former test left in them
    // is picked up while the windows are built.
    FixedArray = TFixedArrayGlobals{};
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    DisplayWindows = TDisplayWindows{};
    FixedArrayScroll = TFixedArrayScrollBars{};
    PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
    CreateStartupWindows();
    ResetStandardPalettes(false);
    Settings.ProjectDirectory = env.File("proj");
    // WriteLine puts its files into ROHDATA, and the processed filter opens PROCDATA, so both
    // folders are made here.
    for (const char* f : {"ROHDATA", "PROCDATA"}) platform::CreateDirectories(env.File(std::string("proj/") + f));
    // The main window's menu item shows the window.
    Windows.KorvexWin->N3Dfixedarray1->trigger();
    form = Windows.FixedArray3D_Form;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    // A fixed size keeps the fixed pixel offsets used by the mouse tests, such as 300 pixels right
    // of the margin, inside the line's picture. Handling the events lets the layout take effect
    // first.
    form->resize(1200, 900);
    QApplication::processEvents();
  }
  void TearDown() override { FixedArray = TFixedArrayGlobals{}; }

  // A line in X at Y = cross with ns samples (1 ms) and 20 traces 0.5 m
  // apart; sample i of trace t is signed and differs between lines.
  std::string WriteLine(const std::string& name, double cross, int samples = 120) {
    // The sample is 100 sin(0.3 t + 0.2 i + cross), with t counted from 1 and i from 0. The cross
    // position is part of the angle, so a test can tell from a value which line it came from.
    testsupport::TSyntheticProfile p;
    p.Folder = env.File("proj/ROHDATA");
    p.Name = name;
    p.Samples = samples;
    p.Traces = traces;
    p.TraceIncrement = 0.5f;
    p.Sample = [cross](int t, int i) { return static_cast<float>(100 * std::sin(0.3 * t + 0.2 * i + cross)); };
    // Read at the time of writing: a test that needs receivers sets the flag before it writes its
    // lines.
    if (receivers)
      p.Receiver = [cross](int t, double& x, double& y) {
        // Trace 5 of the line at cross position 10 lies at 8.4004, 49.001. The map tests look for
        // exactly such positions.
        x = 8.4 + 0.0001 * (t - 1);
        y = 49.0 + 0.0001 * cross;
      };
    // Equal start and end put the whole line at one cross position, the value the viewer sorts and
    // spaces the lines by.
    p.Parameters = [cross] {
      Header.YStart = Header.YEnd = cross;
      Header.TimeDimension = "ms";
    };
    return testsupport::WriteSyntheticProfile(p);
  }
  // Traces per written line.
  int traces = 20;
  // The name takes the integer part of the position: 5.4 gives LINE5.DAT, so two positions with
  // the same integer part would write the same file. The paths come back in the order given, not
  // sorted.
  std::vector<std::string> WriteSet(const std::vector<double>& crosses) {
    std::vector<std::string> files;
    for (double c : crosses) files.push_back(WriteLine("LINE" + std::to_string(static_cast<int>(c)) + ".DAT", c));
    return files;
  }
  // Answers the next file dialog of the viewer. The list is copied into the answer, so the
  // caller's vector may be gone when the dialog opens.
  void QueueFiles(const std::vector<std::string>& files) {
    Dialogs::QueueModal("FixedArrayOpenDialog", [this, files] {
      form->DialogFiles = files;
      return static_cast<int>(platform::mrOk);
    });
  }
  // Loading happens inside the click, so when this returns the set is loaded or refused and its
  // messages are recorded.
  void LoadByRawButton(const std::vector<std::string>& files) {
    QueueFiles(files);
    QTest::mouseClick(form->SpeedButton24, Qt::LeftButton);
  }
  // The text is typed key by key, so the edit's change handlers see each step between: "2", "2.",
  // "2.5".
  void SetEdit(QLineEdit* edit, const char* text) {
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  // The third number is both the width of a slice and the step to the next: 0 to 100 with 10 gives
  // ten slices, at 0, 10, up to 90. The result is ready when the click returns.
  void Generate(const char* start, const char* end, int smoothing) {
    SetEdit(form->TimeSliceStartTime, start);
    SetEdit(form->TimeSliceEndTime, end);
    form->TimeSliceSmoothing->setValue(smoothing);
    QTest::mouseClick(form->TimeSliceGenerate, Qt::LeftButton);
  }
  static std::vector<std::string> Listed(const QListWidget* list) {
    std::vector<std::string> names;
    // Takes the entries from top to bottom, so a comparison checks the order as well as the names.
    for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
    return names;
  }
  // Distinct colours of an image, and the pixels of one colour.
  static std::set<TColor> Colours(const TImage& image) {
    std::set<TColor> c;
    // Looks at each second column and row to save time. A colour on skipped pixels alone is
    // missed, so the count is a lower bound, good enough to tell a palette plot from a few line
    // colours.
    for (int x = 0; x < image.Width(); x += 2)
      for (int y = 0; y < image.Height(); y += 2) c.insert(image.Canvas().Pixel(x, y));
    return c;
  }
  // The pixels of an image, row by row, after its size.
  static std::vector<TColor> Snapshot(const TImage& a) {
    // With the size in front, two plain pictures of 20 x 30 and 30 x 20 pixels compare as
    // different although they hold the same number of equal pixels.
    std::vector<TColor> p{static_cast<TColor>(a.Width()), static_cast<TColor>(a.Height())};
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) p.push_back(a.Canvas().Pixel(x, y));
    return p;
  }
  static int Count(const std::string& text) {
    int n = 0;
    // The comparison gives 0 or 1, which is added. The whole text has to match; a message that
    // merely contains it is not counted.
    for (const auto& s : Dialogs::Shown()) n += s.Text == text;
    return n;
  }

  // The pixel of a distance and time in the current line's window.
  static QPoint LinePixel(double distance, double time) {
    // Inverts the plot's scale. At 0.01 m per pixel and a start of -0.25, distance 2.0 lies 225
    // pixels right of the margin. The scale is read on each call, so a position taken before a
    // zoom no longer fits after it.
    const auto& d = DisplayWindows;
    return {d.AxisMarginLeft + static_cast<int>(std::lround((distance - d.WindowDistanceStart[10]) / d.WindowXPerPixel[10])),
            d.AxisMarginTop + static_cast<int>(std::lround((time - d.WindowTimeStart[10]) / d.WindowYPerPixel[10]))};
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  // Points to the window held in the window registry; the fixture does not delete it.
  TFixedArray3D_Form* form = nullptr;
  // Lines written with receivers at longitude 8.4 + 0.0001 (t - 1) and
  // latitude 49 + 0.0001 x cross position.
  bool receivers = false;
};

TEST_F(FixedArrayWindowTest, LinesListByCrossPositionAndAreSteppedBySpinEditAndTrackBar) {
  // The order 10, 0, 5 is neither sorted by position nor by name. Sorting by name would put LINE10
  // before LINE5, so the list expected below can come from the cross positions alone.
  LoadByRawButton(WriteSet({10, 0, 5}));
  EXPECT_EQ(form->DialogFolder, env.File("proj/ROHDATA"));
  EXPECT_EQ(form->DialogFilter, "rohdata(*.dat)|*.dat");
  EXPECT_EQ(Listed(form->ProfilesListBox), (std::vector<std::string>{"LINE0.DAT", "LINE5.DAT", "LINE10.DAT"}));
  // Three lines from 0 to 10 leave two steps of 5.
  EXPECT_DOUBLE_EQ(FixedArray.LineSpacing, 5);
  EXPECT_EQ(form->NumberOfProfiles->maximum(), 3);
  EXPECT_TRUE(form->ProfileTrackBar->isVisible());
  EXPECT_EQ(form->ProfileTrackBar->maximum(), 3);
  // Point mode colours the samples from a palette, while wiggles need just a few colours. Several
  // tests use the colour count to tell the two modes apart.
  EXPECT_GT(Colours(form->Images.ProfileImage1).size(), 4u) << "the line is plotted in point mode";
  EXPECT_EQ(form->ProfileActTransverse->text(), "act y-pos:0.00");
  // The proposed end time is the length of the lines: 120 samples of 1 ms.
  EXPECT_EQ(form->TimeSliceEndTime->text(), "120.00");
  // The spin edit steps to the next line: one replot.
  int replots = form->ReplotCount;
  form->NumberOfProfiles->setFocus();
  QTest::keyClick(form->NumberOfProfiles, Qt::Key_Up);
  EXPECT_EQ(FixedArray.CurrentLineIndex, 2);
  // Spin edit and track bar set each other. Exactly one more replot shows that the change passed
  // on to the other control does not plot a second time.
  EXPECT_EQ(form->ReplotCount, replots + 1);
  EXPECT_EQ(form->ProfileTrackBar->value(), 2);
  EXPECT_EQ(form->ProfileActTransverse->text(), "act y-pos:5.00");
  // Index 10 holds the file of the line shown in the first window.
  EXPECT_EQ(Header.DataFileNames[10], env.File("proj/ROHDATA/LINE5.DAT"));
  // The track bar as well.
  replots = form->ReplotCount;
  form->ProfileTrackBar->setFocus();
  QTest::keyClick(form->ProfileTrackBar, Qt::Key_Right);
  // Moving the track bar has to carry the spin edit along, so both controls name the same line.
  EXPECT_EQ(form->NumberOfProfiles->value(), 3);
  EXPECT_EQ(FixedArray.CurrentLineIndex, 3);
  EXPECT_EQ(form->ReplotCount, replots + 1);
  // The overview marks the current line red on its row, no other row.
  const TImage& o = form->Images.ProfileOverview;
  ASSERT_EQ(o.Height(), 9);
  EXPECT_EQ(o.Canvas().Pixel(o.Width() / 2, 2 * 3 + 1), clRed);
  EXPECT_NE(o.Canvas().Pixel(o.Width() / 2, 1), clRed);
}

TEST_F(FixedArrayWindowTest, TheProcessedFilterCommandAndItsButton) {
  const auto files = WriteSet({0, 1});
  // The command asks twice, first for the name filter and then for the files. Both answers have to
  // be waiting before it is triggered.
  Dialogs::QueueInput(std::string());
  QueueFiles(files);
  form->procdatafilter1->trigger();
  EXPECT_EQ(form->DialogFilter, "procdata(*.??t)|*.??t");
  EXPECT_EQ(form->DialogFolder, env.File("proj/PROCDATA"));
  // The button takes over the command used last and shows it in its caption, which the second half
  // of the test relies on.
  EXPECT_EQ(form->SpeedButton8->text(), "procf");
  // The button now repeats the filter command.
  Dialogs::QueueInput(std::string("LINE*.DAT"));
  QueueFiles(files);
  QTest::mouseClick(form->SpeedButton8, Qt::LeftButton);
  // The typed pattern is shown in the dialog's filter and is also kept in the settings.
  EXPECT_EQ(form->DialogFilter, "procdata - filter |LINE*.DAT");
  EXPECT_EQ(Settings.FileNameFilter, "LINE*.DAT");
  // The queued answer names the files in ROHDATA directly, so two lines load although the dialog
  // pointed to PROCDATA.
  EXPECT_EQ(FixedArray.FixedArrayLineCount, 2);
}

TEST_F(FixedArrayWindowTest, AnInconsistentSetIsRefusedAndTheSetBeforeStays) {
  // Refused as the first set: nothing is loaded, commands that need lines
  // do nothing.
  LoadByRawButton({WriteLine("A.DAT", 0), WriteLine("B.DAT", 5, 121)});
  // A.DAT has 120 samples and B.DAT 121; that difference makes the set inconsistent.
  EXPECT_EQ(Count(kInconsistentLinesMessage), 1);
  EXPECT_EQ(FixedArray.FixedArrayLineCount, 0);
  EXPECT_EQ(form->ProfilesListBox->count(), 0);
  // Without lines the generate button must return without writing; the missing report shows it.
  QTest::mouseClick(form->TimeSliceGenerate, Qt::LeftButton);
  EXPECT_FALSE(platform::FileExists(TimeSliceReportFileName()));

  // Refused after a set: the list, the pictures, the header and the state
  // stay those of the set before, and generate works on it. (The files are
  // written first: writing one sets the header globals.)
  const std::vector<std::string> refused = {WriteLine("C.DAT", 0), WriteLine("D.DAT", 7, 121)};
  const auto set = WriteSet({0, 5});
  LoadByRawButton(set);
  ASSERT_EQ(FixedArray.FixedArrayLineCount, 2);
  // Everything that must survive the refusal is noted down here, after the good set is loaded and
  // before the other one is tried.
  const int replots = form->ReplotCount;
  const std::vector<QString> listed = {form->ProfilesListBox->item(0)->text(), form->ProfilesListBox->item(1)->text()};
  const std::int32_t samples = Header.SamplesPerTrace;
  const double spacing = FixedArray.LineSpacing;
  // Clears the recorded messages, so the count of 1 below can come from the second refusal alone.
  Dialogs::Reset();
  LoadByRawButton(refused);
  EXPECT_EQ(Count(kInconsistentLinesMessage), 1);
  EXPECT_EQ(FixedArray.FixedArrayLineCount, 2);
  // The line files are counted from 1, so index 1 is the first line, while the vector of written
  // files starts at 0.
  EXPECT_EQ(FixedArray.FixedArrayLineFiles[1], set[0]);
  EXPECT_DOUBLE_EQ(FixedArray.LineSpacing, spacing);
  EXPECT_EQ(Header.SamplesPerTrace, samples);
  ASSERT_EQ(form->ProfilesListBox->count(), 2);
  EXPECT_EQ(form->ProfilesListBox->item(0)->text(), listed[0]);
  EXPECT_EQ(form->ProfilesListBox->item(1)->text(), listed[1]);
  // An unchanged count shows that the refusal came before a plot was started.
  EXPECT_EQ(form->ReplotCount, replots);
  EXPECT_TRUE(form->ProfileTrackBar->isVisible());
  Dialogs::Reset();
  // Generating reads the lines again, so it succeeds only if the kept state still fits the kept
  // files.
  QTest::mouseClick(form->TimeSliceGenerate, Qt::LeftButton);
  EXPECT_TRUE(platform::FileExists(TimeSliceReportFileName())) << Dialogs::LastText();
  EXPECT_TRUE(FixedArray.TimeSlicesAvailable);
}

// The lines are drawn at equal steps from the first to the last; a set with
// a line missing is loaded so, with one warning that names each line lying
// more than a tenth of the step off its drawn place. A set off by less says
// nothing.
TEST_F(FixedArrayWindowTest, LinesOffTheEqualStepsAreNamedOnLoading) {
  struct TCase {
    std::vector<double> Crosses;
    std::string Warning; // empty: none
  } const cases[] = {
      {{0, 5, 10, 20, 25},
       std::string(kLinesOffTheirPlaceMessage) +
           "6.25:\nLINE5.DAT at 5 (drawn at 6.25)\nLINE10.DAT at 10 (drawn at 12.5)\nLINE20.DAT at 20 (drawn at 18.75)"},
      {{0, 10, 15}, std::string(kLinesOffTheirPlaceMessage) + "7.5:\nLINE10.DAT at 10 (drawn at 7.5)"},
      {{0, 5.4, 10}, ""},
      {{0, 5, 10, 15}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Warning);
    // The sets share names such as LINE10.DAT, so the folder is emptied to leave just the lines of
    // the case at hand.
    for (const auto& entry : std::filesystem::directory_iterator(env.File("proj/ROHDATA")))
      std::filesystem::remove(entry.path());
    const auto set = WriteSet(c.Crosses);
    // Cleared after writing and before loading, so the list of shown dialogs holds what the
    // loading itself says.
    Dialogs::Reset();
    LoadByRawButton(set);
    // The warning does not refuse the set: all its lines are loaded in each case.
    ASSERT_EQ(FixedArray.FixedArrayLineCount, static_cast<int>(c.Crosses.size()));
    EXPECT_EQ(form->ProfilesListBox->count(), static_cast<int>(c.Crosses.size()));
    if (c.Warning.empty()) {
      EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    } else {
      ASSERT_EQ(Dialogs::Shown().size(), 1u);
      EXPECT_EQ(Dialogs::LastText(), c.Warning);
    }
  }
}

TEST_F(FixedArrayWindowTest, AResizeWithoutSizeChangeDoesNotReplot) {
  LoadByRawButton(WriteSet({0, 5}));
  int replots = form->ReplotCount;
  // A resize that keeps the size (the window system sends such).
  QResizeEvent same(form->ProfileViewPanel->size(), form->ProfileViewPanel->size());
  // Sent straight to the panel with the same old and new size, since a real resize() to the same
  // size would not produce such an event.
  QApplication::sendEvent(form->ProfileViewPanel, &same);
  EXPECT_EQ(form->ReplotCount, replots);
  form->resize(form->width() - 40, form->height() - 30);
  QApplication::processEvents();
  // Asks just for more, not for a certain number, because a real resize can reach the panel in
  // several steps.
  EXPECT_GT(form->ReplotCount, replots);
  // The colour bars always lay out anew.
  replots = form->ReplotCount;
  form->ShowColorBars->trigger();
  EXPECT_TRUE(form->ProfileViewColorBarsView->isVisible());
  // The bars change the room left for the line, so here one replot is needed although the window
  // keeps its size.
  EXPECT_EQ(form->ReplotCount, replots + 1);
}

TEST_F(FixedArrayWindowTest, TheColourBarLiesLeftOrBesideTheTransverseSection) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  form->ShowColorBars->trigger();
  // The place of the bar without the transverse section is kept, to compare its width with the
  // place beside the section.
  const QRect alone = form->ProfileViewColorBarsView->geometry();
  EXPECT_EQ(alone.left(), 0);
  EXPECT_EQ(alone.height(), form->ProfileImage1View->height());
  // The bar is drawn: not all of it is the background it was laid out with.
  const TImage& bar = form->Images.ProfileViewColorBarsImage;
  // The drawn picture has to be as wide as its view, otherwise the colour count below would be
  // taken from a picture of another layout.
  ASSERT_EQ(bar.Width(), alone.width());
  EXPECT_GT(Colours(bar).size(), 10u);
  QTest::mouseClick(form->ShowTransverseProfile, Qt::LeftButton);
  const QRect beside = form->ProfileViewColorBarsView->geometry();
  // QRect::right() is the last column inside the rectangle, so the bar starts one further: a
  // section over columns 2 to 101 puts it at 102.
  EXPECT_EQ(beside.left(), form->TransverseImageView->geometry().right() + 1);
  // Beside the section the bar gets half the width it had alone.
  EXPECT_EQ(beside.width(), alone.width() / 2);
  EXPECT_TRUE(form->ProfileViewColorBarsView->isVisible());
  form->ShowColorBars->trigger();
  EXPECT_FALSE(form->ProfileViewColorBarsView->isVisible());
}

TEST_F(FixedArrayWindowTest, TheLastLineWithTheSecondProfileShowsTwice) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  QTest::mouseClick(form->ShowSecondProfile, Qt::LeftButton);
  EXPECT_TRUE(form->ProfileImage2View->isVisible());
  EXPECT_EQ(Header.DataFileNames[11], env.File("proj/ROHDATA/LINE5.DAT"));
  form->NumberOfProfiles->setValue(3);
  EXPECT_EQ(FixedArray.SecondLineIndex, 3);
  EXPECT_EQ(Header.DataFileNames[10], Header.DataFileNames[11]);
  // The Work pictures hold the plot without what is drawn over it for the cursor, so equal lines
  // give equal pixels.
  EXPECT_EQ(Snapshot(form->Images.ProfileImage1Work), Snapshot(form->Images.ProfileImage2Work));
  // The overview marks the next line green.
  form->NumberOfProfiles->setValue(1);
  const TImage& o = form->Images.ProfileOverview;
  EXPECT_EQ(o.Canvas().Pixel(o.Width() / 2, 3 + 1), 0x008000u);
}

TEST_F(FixedArrayWindowTest, OnlyTransverseDrawsTheLinesInPointModeAndTheSectionAsWiggles) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  QTest::mouseClick(form->ShowTransverseProfile, Qt::LeftButton);
  EXPECT_TRUE(form->TransverseImageView->isVisible());
  // Showing the section writes it as a profile of its own, which other tests read back.
  EXPECT_TRUE(platform::FileExists(FixedArray.TransverseFileName));
  // The box has a meaning in wiggle mode alone, so it is disabled in point mode and becomes
  // enabled and ticked when the wiggles are switched on.
  EXPECT_FALSE(form->WiggleOnlyTransverse->isEnabled());
  QTest::mouseClick(form->SpeedButton21, Qt::LeftButton);
  ASSERT_TRUE(form->SpeedButton21->isChecked());
  EXPECT_TRUE(form->WiggleOnlyTransverse->isEnabled());
  EXPECT_TRUE(form->WiggleOnlyTransverse->isChecked());
  const auto lineColours = Colours(form->Images.ProfileImage1Work).size();
  const auto sectionColours = Colours(form->Images.TransverseImageWork).size();
  EXPECT_GT(lineColours, 4u) << "line in point mode";
  // Both pictures come from the same set, so the smaller count shows that the section is drawn as
  // wiggles while the line keeps its palette.
  EXPECT_LT(sectionColours, lineColours) << "section in wiggle mode";
  // Without "only transverse" the lines are wiggles too.
  QTest::mouseClick(form->WiggleOnlyTransverse, Qt::LeftButton);
  // Unticking the box has to plot the line anew: its colour count drops below the one of point
  // mode.
  EXPECT_LT(Colours(form->Images.ProfileImage1Work).size(), lineColours);
  EXPECT_EQ(Header.PlotMode, "Wigglemode");
}

TEST_F(FixedArrayWindowTest, SlicesAreGeneratedSteppedScrolledAndTakenUp) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  Generate("0", "100", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  EXPECT_TRUE(form->TimeSliceTrackBar->isVisible());
  // A range of 100 ms in steps of 10 makes ten slices; the track bar counts them from 1.
  EXPECT_EQ(form->TimeSliceTrackBar->maximum(), 10);
  EXPECT_EQ(form->TimeSliceTrackBar->value(), 1);
  EXPECT_EQ(form->TimeSliceActTime->text(), "act time:0.00");
  EXPECT_EQ(form->TimeSliceTimeRange->text(), "time range:10.00");
  // Slice files are numbered like the track bar, so number 10 is the last of this set.
  EXPECT_TRUE(platform::FileExists(TimeSliceDataFileName(10)));
  EXPECT_GT(Colours(form->Images.TimeSliceImageWork).size(), 3u) << "slice in point mode";
  QTest::mouseClick(form->TimeOneScrollRight, Qt::LeftButton);
  EXPECT_EQ(form->TimeSliceTrackBar->value(), 2);
  // Slice n starts at (n - 1) times the step: slice 2 at 10 ms.
  EXPECT_EQ(form->TimeSliceActTime->text(), "act time:10.00");
  QTest::mouseClick(form->TimeOneScrollLeft, Qt::LeftButton);
  EXPECT_EQ(form->TimeSliceTrackBar->value(), 1);
  // The autoscroll runs to the last slice and releases its button.
  QTest::mouseClick(form->TimeScrollRight, Qt::LeftButton);
  // The scroll runs within the click, so the click returns when the last slice is reached and the
  // result can be checked at once.
  EXPECT_EQ(form->TimeSliceTrackBar->value(), 10);
  EXPECT_FALSE(form->TimeScrollRight->isChecked());
  // Slice 10 starts at (10 - 1) x 10 = 90 ms.
  EXPECT_EQ(FixedArray.CurrentSliceTime, 90);
  // Stopped from within by the stop button.
  QTimer::singleShot(100, form, [this] { QTest::mouseClick(form->TimeScrollStop, Qt::LeftButton); });
  // At 60 ms a step the way back from slice 10 to 1 takes about 540 ms. The stop comes after 100
  // ms, so the scroll ends well above slice 1. The timer can fire because the scroll handles
  // events while it waits.
  form->TimeScrollDelay->setValue(60);
  QTest::mouseClick(form->TimeScrollLeft, Qt::LeftButton);
  EXPECT_GT(form->TimeSliceTrackBar->value(), 1);
  EXPECT_FALSE(form->TimeScrollLeft->isChecked());
  // Shown anew, the window takes up the set from its report.
  form->hide();
  Windows.KorvexWin->N3Dfixedarray1->trigger();
  // Showing the window again forgets the slices although their files still exist; they return when
  // the load button is clicked.
  EXPECT_FALSE(FixedArray.TimeSlicesAvailable);
  EXPECT_FALSE(form->TimeSliceTrackBar->isVisible());
  // Set to another value on purpose, so the 10 found after loading has to come from the report.
  form->TimeSliceSmoothing->setValue(1);
  QTest::mouseClick(form->TimeSliceLoad, Qt::LeftButton);
  EXPECT_TRUE(FixedArray.TimeSlicesAvailable);
  EXPECT_EQ(form->TimeSliceSmoothing->value(), 10);
  EXPECT_EQ(form->TimeSliceTrackBar->maximum(), 10);
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
}

// A slice range outside the lines' times (120 samples of 1 ms: sample k at
// k ms) or with its end not after its start is refused before a file is
// written, with the lines' time range; a set made before stays shown, its
// files and its report as they were.
TEST_F(FixedArrayWindowTest, ASliceRangeOutsideTheLinesTimesIsRefused) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  Generate("0", "60", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  // The bytes of the report and the first slice are kept, so a rewrite with other contents would
  // be noticed and not just a missing file.
  const auto report = testsupport::ReadAllBytes(TimeSliceReportFileName());
  const auto slice1 = testsupport::ReadAllBytes(TimeSliceDataFileName(1));
  const std::string refusal = std::string(kSliceRangeOutsideLinesMessage) + "0.00 to 120.00 ms";
  // The cases cover an end too late, a range wholly before the lines, a start too early, a
  // reversed range and one of no length. The same text is expected for each of them.
  struct TCase {
    const char *Start, *End;
  } const cases[] = {{"100", "200"}, {"-5", "-1"}, {"-5", "50"}, {"60", "130"}, {"50", "40"}, {"30", "30"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Start) + " to " + c.End);
    Dialogs::Reset();
    Generate(c.Start, c.End, 1);
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::LastText(), refusal);
    // The kept set has 60 / 10 = 6 slices. The refused runs use a step of 1, so 60 to 130 would
    // write far more; a file for slice 7 would betray such a run.
    EXPECT_FALSE(platform::FileExists(TimeSliceDataFileName(7)));
    EXPECT_EQ(testsupport::ReadAllBytes(TimeSliceReportFileName()), report);
    EXPECT_EQ(testsupport::ReadAllBytes(TimeSliceDataFileName(1)), slice1);
    EXPECT_TRUE(FixedArray.TimeSlicesAvailable);
    // The stored range is still that of the kept set, not the one typed last into the edits.
    EXPECT_EQ(FixedArray.SliceSetStartTime, 0);
    EXPECT_EQ(FixedArray.SliceSetEndTime, 60);
    EXPECT_EQ(form->TimeSliceTrackBar->maximum(), 6);
  }
  // The whole range of the lines is taken.
  Dialogs::Reset();
  Generate("0", "120", 10);
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  // Both ends of the range named in the refusal are allowed, and 120 / 10 gives twelve slices.
  EXPECT_EQ(form->TimeSliceTrackBar->maximum(), 12);
}

TEST_F(FixedArrayWindowTest, NonNumericTimesShowTheConversionError) {
  LoadByRawButton(WriteSet({0, 5}));
  Generate("abc", "100", 10);
  // The text is converted before slices are made, so the message comes up and neither a slice file
  // nor the slice state appears.
  EXPECT_EQ(Dialogs::LastText(), "'abc' is not a valid floating point value");
  EXPECT_FALSE(FixedArray.TimeSlicesAvailable);
  EXPECT_FALSE(platform::FileExists(TimeSliceDataFileName(1)));
}

TEST_F(FixedArrayWindowTest, TheSlicePaletteLeavesTheLineWindows) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  QTest::mouseClick(form->ShowTransverseProfile, Qt::LeftButton);
  Generate("0", "60", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  // All three pictures are kept beforehand, so one palette change can be checked for what it
  // alters and for what it leaves.
  const auto line = Snapshot(form->Images.ProfileImage1Work), section = Snapshot(form->Images.TransverseImageWork),
             slice = Snapshot(form->Images.TimeSliceImageWork);
  form->TimeSlicesPalettes->setFocus();
  // The focused list takes the Down key and moves to its next entry, as a user would do it.
  QTest::keyClick(form->TimeSlicesPalettes, Qt::Key_Down);
  // The slices start with the palette of the 3D view, so one step down is that index plus one.
  EXPECT_EQ(FixedArray.TimeSlicePaletteIndex, PlotOptionsGlobals.Kor3DPaletteIndex + 1);
  EXPECT_NE(slice, Snapshot(form->Images.TimeSliceImageWork));
  // An equal snapshot means the slice palette is kept apart from the palette of the lines,
  // although both go through the same plotting globals.
  EXPECT_EQ(line, Snapshot(form->Images.ProfileImage1Work));
  EXPECT_EQ(section, Snapshot(form->Images.TransverseImageWork));
  // The line palette changes the line windows.
  form->PredefinedPalettes->setFocus();
  QTest::keyClick(form->PredefinedPalettes, Qt::Key_Down);
  // The other direction: the line's own palette list does reach the line's picture.
  EXPECT_NE(line, Snapshot(form->Images.ProfileImage1Work));
}

TEST_F(FixedArrayWindowTest, TheMouseMovesTheReadoutsTheSectionAndTheCrossLines) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  QTest::mouseClick(form->ShowTransverseProfile, Qt::LeftButton);
  Generate("0", "60", 10);
  form->ShowAmplitudes->trigger();
  const auto& d = DisplayWindows;
  // Trace 5 (distance 2.0), time 30 ms in the line window.
  const QPoint at(d.AxisMarginLeft + static_cast<int>(std::lround((2.0 - d.WindowDistanceStart[10]) / d.WindowXPerPixel[10])),
                  d.AxisMarginTop + static_cast<int>(std::lround((30.0 - d.WindowTimeStart[10]) / d.WindowYPerPixel[10])));
  QTest::mouseMove(form->ProfileImage1View, at);
  // The pointer stands on a whole pixel, so the distance read back may differ from 2.0 by up to
  // one pixel's width.
  EXPECT_NEAR(FixedArray.CursorDistance, 2.0, d.WindowXPerPixel[10]);
  // Trace t lies at (t - 1) x 0.5 m, so 2.0 m is trace 5.
  EXPECT_EQ(FixedArray.CursorTraceNumber, 5);
  EXPECT_EQ(form->ShowCoordinates->item(2)->text().left(3), "d: ");
  EXPECT_EQ(form->WorkingInfo->text().toStdString().substr(0, 8), "sample: ");
  // The section follows the cursor distance.
  const auto section = testsupport::ReadSyntheticProfile(FixedArray.TransverseFileName, true);
  // The section has one trace per line, three here; index 1 is the line at cross position 5.
  ASSERT_EQ(section.size(), 3u);
  // The expected trace is worked out from the cursor as it landed: 2.0 gives trunc(4.0) + 1 = 5,
  // but 1.99 gives 4. A fixed 5 would fail on a rounded pixel.
  const int m = static_cast<int>(std::trunc(FixedArray.CursorDistance / 0.5)) + 1;
  EXPECT_FLOAT_EQ(section[1].Samples[7], static_cast<float>(100 * std::sin(0.3 * m + 0.2 * 7 + 5)));
  // The cross line in the slice at the cursor distance; the time stays the slice's.
  const TImage& s = form->Images.TimeSliceImage;
  // The slice has its own scale at index 12, so the same distance is turned into a column with
  // that one and not with the line's.
  const int x = d.AxisMarginLeft +
                static_cast<int>(std::lround((FixedArray.CursorDistance - d.WindowDistanceStart[12]) / d.WindowXPerPixel[12]));
  int black = 0;
  for (int y = 0; y < s.Height(); ++y) black += s.Canvas().Pixel(x, y) == clBlack;
  // A cross line fills much of the column, while a label or an axis gives a few black pixels; a
  // third of the height tells them apart and leaves room for the margins.
  EXPECT_GT(black, s.Height() / 3);
  // The pointer stood at 30 ms in the line, yet the cursor time ends as the start of the shown
  // slice.
  EXPECT_DOUBLE_EQ(FixedArray.CursorTime, FixedArray.CurrentSliceTime);
  // Over the slice: the distance follows, the time stays the slice's.
  const double before = FixedArray.CursorDistance;
  QTest::mouseMove(form->TimeSliceImageView, QPoint(x + 20, s.Height() / 2));
  // Twenty pixels to the right of the old cross line has to be a greater distance.
  EXPECT_GT(FixedArray.CursorDistance, before);
  EXPECT_DOUBLE_EQ(FixedArray.CursorTime, FixedArray.CurrentSliceTime);
}

TEST_F(FixedArrayWindowTest, ClosingDuringTheSliceScrollEndsItFirst) {
  LoadByRawButton(WriteSet({0, 5}));
  Generate("0", "100", 10);
  form->TimeScrollDelay->setValue(60);
  // The close arrives in the middle of the scroll: ten slices at 60 ms a step need about 540 ms,
  // and the timer fires after 150.
  QTimer::singleShot(150, form, [this] { form->close(); });
  QTest::mouseClick(form->TimeScrollRight, Qt::LeftButton);
  // These checks run after the scroll has returned. A value below 10 shows that the close cut it
  // short instead of waiting for its end.
  EXPECT_FALSE(form->isVisible());
  EXPECT_LT(form->TimeSliceTrackBar->value(), 10);
  EXPECT_FALSE(form->TimeScrollRight->isChecked());
}

// Shown modally (as the 3D window does), the window takes clicks through the
// window system.
TEST_F(FixedArrayWindowTest, ItWorksAsAModalChild) {
  // Hidden first, since exec() shows the window again as a modal one.
  form->hide();
  const auto files = WriteSet({0, 5});
  bool ran = false;
  // exec() does not return until the window is closed, so the actions wait in a timer that fires
  // once its event loop runs. The flag proves later that they did.
  QTimer::singleShot(0, form, [&] {
    ran = true;
    EXPECT_EQ(QApplication::activeModalWidget(), form);
    QueueFiles(files);
    QWidget* window = form->SpeedButton24->window();
    // The click goes to the native window and not to the button, so it takes the way on which a
    // modal window can block input. The position is therefore given in window coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      form->SpeedButton24->mapTo(window, form->SpeedButton24->rect().center()));
    EXPECT_EQ(FixedArray.FixedArrayLineCount, 2);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      form->ShowSecondProfile->mapTo(window, QPoint(6, form->ShowSecondProfile->height() / 2)));
    EXPECT_TRUE(form->ShowSecondProfile->isChecked());
    // Ends exec(); without it the test would wait forever.
    form->reject();
  });
  form->exec();
  EXPECT_TRUE(ran);
}

// Twenty traces 0.5 m apart: the line's plot range is 10 m wide, from
// half a trace before the first trace.
TEST_F(FixedArrayWindowTest, ZoomStepsAndTheScrollBarMoveTheSectionOfTheLinesAndTheSlice) {
  LoadByRawButton(WriteSet({0, 5}));
  QTest::mouseClick(form->ShowSecondProfile, Qt::LeftButton);
  Generate("0", "100", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  const auto& d = DisplayWindows;
  // Half a trace of 0.5 m lies before the first one, so the plot starts at -0.25 and ends at 9.75.
  ASSERT_NEAR(d.PlotXMin[10], -0.25, 1e-6);
  ASSERT_NEAR(d.PlotXMax[10] - d.PlotXMin[10], 10, 1e-6);
  EXPECT_EQ(form->HorScrollBar1->maximum(), Settings.ScrollSize);
  EXPECT_NEAR(d.WindowDistanceEnd[10] - d.WindowDistanceStart[10], 10, 1e-6);

  QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 2);
  // The range of the bar grows with the zoom factor: ScrollSize at 1, twice that at 2.
  EXPECT_EQ(form->HorScrollBar1->maximum(), 2 * Settings.ScrollSize);
  EXPECT_EQ(form->HorScrollBar1->value(), 0);
  // Line, second line and slice share their distance axis, so all three windows must show the same
  // 5 m.
  for (int w : {10, 11, 12}) {
    EXPECT_NEAR(d.WindowDistanceStart[w], -0.25, 1e-6) << w;
    EXPECT_NEAR(d.WindowDistanceEnd[w] - d.WindowDistanceStart[w], 5, 1e-6) << w;
  }
  // The 5 m left to scroll over twenty positions: 0.25 m per position.
  const int replots = form->ReplotCount;
  const auto before = Snapshot(form->Images.ProfileImage1Work);
  form->HorScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const int position = form->HorScrollBar1->value();
  ASSERT_GT(position, 0);
  EXPECT_EQ(form->ReplotCount, replots + 1);
  // Position p starts the section at -0.25 + 0.25 p, for example position 10 at 2.25 m.
  for (int w : {10, 11, 12}) EXPECT_NEAR(d.WindowDistanceStart[w], -0.25 + 0.25 * position, 1e-5) << w;
  EXPECT_NE(Snapshot(form->Images.ProfileImage1Work), before) << "the line shows another section";

  // Dragging the thumb replots nothing until it is let go.
  form->HorScrollBar1->setSliderDown(true);
  form->HorScrollBar1->setValue(position + 3);
  // The value has changed but the thumb is still held, so the count stays as it was after the page
  // step.
  EXPECT_EQ(form->ReplotCount, replots + 1);
  form->HorScrollBar1->setSliderDown(false);
  // Letting go brings the one replot, at the position reached last.
  EXPECT_EQ(form->ReplotCount, replots + 2);
  EXPECT_NEAR(d.WindowDistanceStart[10], -0.25 + 0.25 * (position + 3), 1e-5);

  // A zoom step keeps the section's start.
  const double start = d.WindowDistanceStart[10];
  QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 3);
  // At zoom 3 the remaining 6.67 m are spread over thirty positions, about 0.22 m each. The
  // nearest one is at most 0.11 m off, inside the 0.2 allowed.
  EXPECT_NEAR(d.WindowDistanceStart[10], start, 0.2) << "on the nearest position of the new bar";
  EXPECT_NEAR(d.WindowDistanceEnd[10] - d.WindowDistanceStart[10], 10.0 / 3, 1e-5);

  // In time: the second line zooms with the line, the slice keeps its rows.
  const double sliceRows = d.WindowTimeEnd[12] - d.WindowTimeStart[12];
  QTest::mouseClick(form->YZoomPlus, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 2);
  EXPECT_EQ(form->VerScrollBar1->maximum(), 2 * Settings.ScrollSize);
  // The tolerance of about 1 ms leaves room for one sample at the ends.
  EXPECT_NEAR(d.WindowTimeEnd[10] - d.WindowTimeStart[10], 60, 1.01) << "half of 120 samples of 1 ms";
  EXPECT_NEAR(d.WindowTimeEnd[12] - d.WindowTimeStart[12], sliceRows, 1e-6);
  form->VerScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_GT(d.WindowTimeStart[10], 10) << "scrolled down in time";
  // The second line has to follow the vertical bar exactly, or the two plots could not be
  // compared.
  EXPECT_DOUBLE_EQ(d.WindowTimeStart[11], d.WindowTimeStart[10]);

  // The reset returns to the whole line from its start; "x -" at 1 stays 1
  // and still replots.
  QTest::mouseClick(form->SpeedButton10, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 1);
  // The bar goes back too; with zoom 1 and a bar left in the middle the line would not start at
  // its first trace.
  EXPECT_EQ(form->HorScrollBar1->value(), 0);
  EXPECT_NEAR(d.WindowDistanceStart[10], -0.25, 1e-6);
  EXPECT_NEAR(d.WindowTimeStart[10], 0, 1e-6);
  const int atOne = form->ReplotCount;
  QTest::mouseClick(form->XZoomMinus, Qt::LeftButton);
  QTest::mouseClick(form->YZoomMinus, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 1);
  // Two clicks, two replots, although neither factor could go below 1.
  EXPECT_EQ(form->ReplotCount, atOne + 2);
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
}

TEST_F(FixedArrayWindowTest, OneCutStepsAndTheAutoscrollAlongTheLine) {
  LoadByRawButton(WriteSet({0, 5}));
  QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  const int size = Settings.ScrollSize, max = form->HorScrollBar1->maximum();
  // The numbers below rest on zoom 2, where the bar has twice ScrollSize positions.
  ASSERT_EQ(max, 2 * size);
  QTest::mouseClick(form->SpeedButton11, Qt::LeftButton);
  EXPECT_EQ(form->HorScrollBar1->value(), size);
  // One cut moves ScrollSize positions of 0.25 m. With ten of them that is 2.5 m, half of the 5 m
  // shown, and the section runs from 2.25 to 7.25.
  EXPECT_NEAR(DisplayWindows.WindowDistanceStart[10], -0.25 + 0.25 * size, 1e-5);
  // The overview marks the shown quarter to three quarters of the line.
  const TImage& o = form->Images.ProfileOverview;
  const int w = o.Width();
  // The marked part runs from 25 to 75 percent of the width: the columns at 50 and 30 percent lie
  // inside, those at 15 and 85 percent outside.
  EXPECT_EQ(o.Canvas().Pixel(w / 2, 1), clRed);
  EXPECT_EQ(o.Canvas().Pixel(w * 3 / 10, 1), clRed);
  EXPECT_NE(o.Canvas().Pixel(w * 15 / 100, 1), clRed);
  EXPECT_NE(o.Canvas().Pixel(w * 85 / 100, 1), clRed);
  QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(form->HorScrollBar1->value(), 0);
  // A step back at the start replots the same section.
  const auto start = Snapshot(form->Images.ProfileImage1Work);
  const int replots = form->ReplotCount;
  QTest::mouseClick(form->SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(form->HorScrollBar1->value(), 0);
  // The bar cannot move and so sends no change, but the button still plots once, with the same
  // pixels.
  EXPECT_EQ(form->ReplotCount, replots + 1);
  EXPECT_EQ(Snapshot(form->Images.ProfileImage1Work), start);

  // The autoscroll runs to the end of the line, one position a step, and
  // leaves "stop autoscroll" down.
  QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(form->HorScrollBar1->value(), max);
  // One step back made one replot; the autoscroll then adds one for each position from 0 to the
  // end.
  EXPECT_EQ(form->ReplotCount, replots + 1 + max);
  EXPECT_NEAR(DisplayWindows.WindowDistanceEnd[10], DisplayWindows.PlotXMax[10], 1e-5);
  EXPECT_FALSE(form->SpeedButton1->isChecked());
  EXPECT_TRUE(form->SpeedButton3->isChecked());
  // The flag has to be cleared at the end of the line, or the viewer would still count as
  // scrolling.
  EXPECT_FALSE(FixedArray.AutoScrollForward);
  // At the end it stops at once.
  QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
  // No position is left, so the count stays the same and the buttons fall back as before.
  EXPECT_EQ(form->ReplotCount, replots + 1 + max);
  EXPECT_TRUE(form->SpeedButton3->isChecked());

  // Backwards, stopped by "stop autoscroll" and then by Escape, which
  // leaves the window open.
  form->AutoScrollDelay->setValue(30);
  // At 30 ms a step about four positions pass before the stop, so the bar ends between its two
  // ends.
  QTimer::singleShot(120, form, [this] { QTest::mouseClick(form->SpeedButton3, Qt::LeftButton); });
  QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
  const int stopped = form->HorScrollBar1->value();
  EXPECT_GT(stopped, 0);
  EXPECT_LT(stopped, max);
  EXPECT_TRUE(form->SpeedButton3->isChecked());
  EXPECT_FALSE(form->SpeedButton2->isChecked());
  // Escape normally closes a dialog. While the autoscroll runs it has to stop the scroll instead,
  // even when typed into another control.
  QTimer::singleShot(120, form, [this] { QTest::keyClick(form->NumberOfProfiles, Qt::Key_Escape); });
  QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
  EXPECT_GT(form->HorScrollBar1->value(), 0);
  // Below the former stop, which shows that the second run did move on before Escape ended it.
  EXPECT_LT(form->HorScrollBar1->value(), stopped);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->SpeedButton3->isChecked());
}

TEST_F(FixedArrayWindowTest, ClosingDuringTheAutoscrollEndsItFirst) {
  LoadByRawButton(WriteSet({0, 5}));
  QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  // The whole way of 2 x ScrollSize positions at 40 ms each takes far longer than the 150 ms after
  // which the window is closed.
  form->AutoScrollDelay->setValue(40);
  QTimer::singleShot(150, form, [this] { form->close(); });
  QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_LT(form->HorScrollBar1->value(), form->HorScrollBar1->maximum());
  // Read after the click has returned: the close must have ended the running loop and cleared its
  // flag.
  EXPECT_FALSE(FixedArray.AutoScrollForward);
}

TEST_F(FixedArrayWindowTest, MenuItemsAndFunctionKeys) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  const int replots = form->ReplotCount;
  form->Plot2->trigger();
  // The menu item and the button plot again although nothing has changed, one replot each.
  EXPECT_EQ(form->ReplotCount, replots + 1);
  QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
  EXPECT_EQ(form->ReplotCount, replots + 2);
  // F11 and F12 step through the lines, typed into any control.
  QTest::keyClick(form->ProfilesListBox, Qt::Key_F11);
  EXPECT_EQ(form->NumberOfProfiles->value(), 2);
  EXPECT_EQ(form->ProfileActTransverse->text(), "act y-pos:5.00");
  QTest::keyClick(form->ProfileTrackBar, Qt::Key_F11);
  QTest::keyClick(form->ProfileTrackBar, Qt::Key_F11);
  EXPECT_EQ(form->NumberOfProfiles->value(), 3);
  // Typed into an edit, the key still steps the line, so the window sees function keys before the
  // focused control uses them.
  QTest::keyClick(form->TimeSliceStartTime, Qt::Key_F12);
  EXPECT_EQ(form->NumberOfProfiles->value(), 2);
  // F3 and "&Reset" return to zoom 1.
  QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  QTest::mouseClick(form->YZoomPlus, Qt::LeftButton);
  // Set directly, to show that the reset clears this flag as well as the zoom factors.
  PlotSettings.ShowSecondLine = true;
  QTest::keyClick(form->ProfilesListBox, Qt::Key_F3);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 1);
  EXPECT_FALSE(PlotSettings.ShowSecondLine);
  QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  form->Reset1->trigger();
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  // With the zoom back at 1 the bar has its shortest range again.
  EXPECT_EQ(form->HorScrollBar1->maximum(), Settings.ScrollSize);
  form->exit1->trigger();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FixedArrayWindowTest, TheTransverseSectionLiesOverTheLeftOfTheLine) {
  LoadByRawButton(WriteSet({0, 5}));
  QTest::mouseClick(form->ShowTransverseProfile, Qt::LeftButton);
  const QRect line = form->ProfileImage1View->geometry(), section = form->TransverseImageView->geometry();
  // The section does not push the line aside but covers 100 pixels of it, starting two pixels in.
  EXPECT_EQ(section.left(), line.left() + 2);
  EXPECT_EQ(section.width(), 100);
  EXPECT_EQ(section.top(), line.top());
  EXPECT_EQ(section.height(), line.height());
  // childAt() gives the topmost child. The section ends 102 pixels in, so 50 pixels in meets the
  // section and 200 pixels in the line below it.
  EXPECT_EQ(form->ProfileViewPanel->childAt(line.left() + 50, line.center().y()), form->TransverseImageView);
  EXPECT_EQ(form->ProfileViewPanel->childAt(line.left() + 200, line.center().y()), form->ProfileImage1View);
  // The scroll bar runs under the line with its width.
  EXPECT_EQ(form->HorScrollBar1->geometry().top(), line.bottom() + 1);
  EXPECT_EQ(form->HorScrollBar1->width(), line.width());
}

// The transverse section has scroll bars of its own along its lower and
// right edge, set by its plot; its horizontal bar runs the lines' scroll
// handler, which takes the position of the lines' bar.
TEST_F(FixedArrayWindowTest, TheTransverseSectionsScrollBars) {
  LoadByRawButton(WriteSet({0, 5}));
  EXPECT_FALSE(form->TransverseHorScrollbar->isVisible());
  QTest::mouseClick(form->ShowTransverseProfile, Qt::LeftButton);
  // Zoomed, the section is longer than its window, which gives its horizontal bar a range above 0.
  QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  QScrollBar* hor = form->TransverseHorScrollbar;
  QScrollBar* ver = form->TransverseVerScrollbar;
  ASSERT_TRUE(hor->isVisible());
  ASSERT_TRUE(ver->isVisible());
  const QRect section = form->TransverseImageView->geometry();
  EXPECT_TRUE(section.contains(hor->geometry()));
  EXPECT_TRUE(section.contains(ver->geometry()));
  EXPECT_EQ(hor->geometry().bottom(), section.bottom());
  EXPECT_EQ(ver->geometry().right(), section.right());
  // Being inside the section is not enough: the bar has to lie above the picture, or it would get
  // no clicks.
  EXPECT_EQ(form->ProfileViewPanel->childAt(hor->geometry().center()), hor);
  // The plot may set a maximum below its minimum; the widget then takes the larger of the two,
  // which this repeats.
  EXPECT_EQ(hor->maximum(), std::max(FixedArrayScroll.TransverseHor.Min, FixedArrayScroll.TransverseHor.Max));
  EXPECT_EQ(ver->maximum(), std::max(FixedArrayScroll.TransverseVer.Min, FixedArrayScroll.TransverseVer.Max));
  ASSERT_GT(hor->maximum(), 0) << "the zoomed section scrolls";
  // The lines' bar moved without its event; a step on the section's bar
  // scrolls the lines there.
  const int size = Settings.ScrollSize;
  {
    // While blocked, the lines' bar moves without starting a replot. Its signals are let through
    // again at the end of this block, before the section's bar is clicked.
    const QSignalBlocker block(form->HorScrollBar1);
    form->HorScrollBar1->setValue(size);
  }
  const int replots = form->ReplotCount;
  // Four pixels from the right end is the step arrow, so the click is a single step and not a
  // jump.
  QTest::mouseClick(hor, Qt::LeftButton, {}, QPoint(hor->width() - 4, hor->height() / 2));
  EXPECT_EQ(form->ReplotCount, replots + 1);
  // The section's bar moved by one step, yet the lines start at the position of their own bar: the
  // shared handler reads that one.
  EXPECT_NEAR(DisplayWindows.WindowDistanceStart[10], -0.25 + 0.25 * size, 1e-5);
  QTest::mouseClick(form->ShowTransverseProfile, Qt::LeftButton);
  EXPECT_FALSE(hor->isVisible());
}

// The time slice has room to be read beside the lines: at the window sizes
// of small and larger screens the slice strip takes a good part of the height.
TEST_F(FixedArrayWindowTest, TheTimeSliceStripHasAShareOfTheHeight) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  // For heights of 800 and 1000 the slice must have more than 160 and 200 pixels, and still fewer
  // than the line.
  for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
    form->resize(size);
    QApplication::processEvents();
    const int slice = form->TimeSliceImageView->height(), lines = form->ProfileImage1View->height();
    EXPECT_GT(slice, size.height() / 5) << size.height();
    EXPECT_GT(lines, slice) << size.height();
  }
}

TEST_F(FixedArrayWindowTest, ThePlotScaleFromItsEditItsStepButtonsAndKeys) {
  LoadByRawButton(WriteSet({0, 5}));
  // Without normalising, the colours depend on the plot scale, which the picture comparison below
  // needs.
  PlotSettings.TraceNormalize = false;
  ASSERT_FALSE(form->SpeedButton21->isChecked()) << "point mode";
  SetEdit(form->PlotscaleEdit, "2.5");
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.5f);
  // Text that is no number leaves the scale; nothing leaves the handler.
  SetEdit(form->PlotscaleEdit, "abc");
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.5f);
  // A message on each key would make typing impossible, so text that cannot be read is passed over
  // silently.
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  const auto before = Snapshot(form->Images.ProfileImage1Work);
  const int replots = form->ReplotCount;
  QTest::mouseClick(form->SpinButton1Up, Qt::LeftButton);
  // The step up multiplies by 1.2: 2.5 becomes 3. It starts from the stored scale, as the edit
  // still holds "abc", and writes the new number into the edit.
  EXPECT_FLOAT_EQ(Header.PlotScale, 3.0f);
  EXPECT_EQ(form->PlotscaleEdit->text(), "3");
  EXPECT_EQ(form->ReplotCount, replots + 1);
  EXPECT_NE(Snapshot(form->Images.ProfileImage1Work), before) << "the colours follow the scale";
  QTest::mouseClick(form->SpinButton1Down, Qt::LeftButton);
  // The step down multiplies by 0.8, so it does not undo the step up: 3 becomes 2.4, not 2.5.
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.4f);
  // ">" and "<" step it too and go no further.
  form->ProfilesListBox->setFocus();
  QTest::keyClicks(form->ProfilesListBox, ">");
  // 2.4 x 1.2 = 2.88, and the "<" that follows gives 2.88 x 0.8 = 2.304.
  EXPECT_FLOAT_EQ(Header.PlotScale, 2.88f);
  QTest::keyClicks(form->PlotscaleEdit, "<");
  EXPECT_NEAR(Header.PlotScale, 2.304f, 1e-5);
  EXPECT_EQ(form->PlotscaleEdit->text(), "2.304") << "the key reached not the edit";
  // Four steps since the count was taken, two by button and two by key, each with one replot.
  EXPECT_EQ(form->ReplotCount, replots + 4);
}

TEST_F(FixedArrayWindowTest, TheDialogsOfTheFileAndHelpMenus) {
  std::vector<std::string> ran;
  // Each dialog is answered by its name. The answer notes the name and cancels, so the menu items
  // can be checked without the dialogs changing anything.
  for (const char* name : {"ProjectFileHeadersForm", "Projectdirectory", "PrinterSetup", "AboutBox"})
    Dialogs::QueueModal(name, [&ran, name] {
      ran.push_back(name);
      return static_cast<int>(platform::mrCancel);
    });
  form->ProjectFileHeaders1->trigger();
  form->ProjectDir1->trigger();
  form->printer1->trigger();
  form->About->trigger();
  // The order shows that each item opened its own dialog, one after the other.
  EXPECT_EQ(ran, (std::vector<std::string>{"ProjectFileHeadersForm", "Projectdirectory", "PrinterSetup", "AboutBox"}));
  EXPECT_EQ(HelpContextOf(form), 70000);
}

// Receivers at x = 100 + 2t, y = 7; traces 0.5 m apart.
TEST_F(FixedArrayWindowTest, TheReceiverAndTraceHeaderDistanceReadouts) {
  testsupport::TSyntheticProfile p;
  p.Folder = env.File("proj/ROHDATA");
  p.Name = "RECV.DAT";
  p.Samples = 60;
  p.Traces = 20;
  p.Receiver = [](int t, double& x, double& y) {
    x = 100 + 2.0 * t;
    y = 7;
  };
  // An eighth of a metre is added to the regular place of each trace, so the distance in the trace
  // header differs from the one counted by trace number.
  p.Trace = [](int t, TTraceHeaderRecord& h) { h.Distance = 0.5 * (t - 1) + 0.125; };
  LoadByRawButton({testsupport::WriteSyntheticProfile(p)});
  ASSERT_EQ(FixedArray.FixedArrayLineCount, 1);
  form->showxyztraceheadercoordinates1->trigger();
  EXPECT_TRUE(form->ShowTraceHeaderXYZCoordinates->isVisible());
  EXPECT_TRUE(form->ShowAmplitudes->isChecked()) << "the receivers need the amplitude look-up";
  // While the receivers are shown the amplitudes cannot be switched off.
  form->ShowAmplitudes->trigger();
  EXPECT_TRUE(form->ShowAmplitudes->isChecked());
  form->TraceHeaderDistancies1->trigger();
  const QRect r = form->ProfileImage1View->rect();
  QTest::mouseMove(form->ProfileImage1View, QPoint(r.width() / 2, r.height() / 2));
  // The trace is taken from the viewer and not assumed, since it depends on the width of the view.
  // Trace 10, for example, must read 120.000000.
  const int trace = FixedArray.CursorTraceNumber;
  ASSERT_GE(trace, 1);
  const auto line = [](QListWidget* list, int i) { return list->item(i)->text().toStdString(); };
  char expected[32];
  std::snprintf(expected, sizeof expected, "xc: %.6f", 100 + 2.0 * trace);
  EXPECT_EQ(line(form->ShowTraceHeaderXYZCoordinates, 0), expected);
  EXPECT_EQ(line(form->ShowTraceHeaderXYZCoordinates, 1), "yc: 7.000000");
  // rfind() with start 0 looks at the beginning alone, so this checks the caption and not the
  // number behind it.
  EXPECT_EQ(line(form->ShowCoordinates, 2).rfind("dist: ", 0), 0u) << line(form->ShowCoordinates, 2);
  // Switched off, the receivers go and the amplitudes may go too.
  form->showxyztraceheadercoordinates1->trigger();
  EXPECT_FALSE(form->ShowTraceHeaderXYZCoordinates->isVisible());
  // With the receivers gone, the same click that had no effect before now switches the amplitudes
  // off.
  form->ShowAmplitudes->trigger();
  EXPECT_FALSE(form->ShowAmplitudes->isChecked());
}

TEST_F(FixedArrayWindowTest, CopiesOfTheDisplayToTheClipboardAndToAFile) {
  LoadByRawButton(WriteSet({0, 5}));
  Generate("0", "100", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Emptied before each copy, so a picture left from an earlier one cannot pass the check.
  clipboard->clear();
  QTest::mouseClick(form->SpeedButton5, Qt::LeftButton);
  // One pixel format for both sides, so that comparisons depend on the colours and not on how a
  // picture is stored.
  const QImage band = clipboard->image().convertToFormat(QImage::Format_RGB32);
  // The band from the slice panel down over the line panel, without the
  // scroll bar, one pixel in from the left.
  const QWidget* profile = form->findChild<QWidget*>("ProfilePanel");
  const int top = form->TimeSlicePanel->mapTo(form, QPoint(0, 0)).y();
  const int bottom = profile->mapTo(form, QPoint(0, profile->height())).y() - form->HorScrollBar1->height();
  ASSERT_FALSE(band.isNull());
  // The height is measured from the widgets on the form: from the top of the slice panel to the
  // bottom of the line panel, less the scroll bar.
  EXPECT_EQ(band.height(), bottom - top);
  EXPECT_EQ(band.width(), form->width() - 1);
  // The slice and the line stand in it where the window shows them.
  const auto sameAs = [&](const TImageMouseView* view, const TImage& image, QPoint p) {
    // Turns a point of a view into one of the copy: the copy starts one column in and at the top
    // of the slice panel. The mask below drops the alpha byte.
    const QPoint at = view->mapTo(form, p) - QPoint(1, top);
    return (band.pixel(at) & 0xFFFFFF) == (image.Picture().Picture().pixel(p) & 0xFFFFFF);
  };
  EXPECT_TRUE(sameAs(form->TimeSliceImageView, form->Images.TimeSliceImage, QPoint(80, 30)));
  EXPECT_TRUE(sameAs(form->ProfileImage1View, form->Images.ProfileImage1, QPoint(120, 60)));

  // "File" writes the same band (PNG, lossless); a cancelled dialog writes
  // nothing.
  const std::string file = env.File("proj/copy.png");
  Dialogs::QueueModal("SaveImageEnDialog1", [this, file] {
    form->CopyFileName = file;
    // The file name alone would not do; the chosen filter entry also belongs to the answer of the
    // dialog.
    form->CopyFilterIndex = 5;
    return static_cast<int>(platform::mrOk);
  });
  form->CopyToFile1->trigger();
  const QImage written(QString::fromStdString(file));
  EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), band);
  platform::DeleteFile(file);
  // No answer is queued for this second run, so the dialog counts as cancelled. The file was
  // deleted just before, so finding one would mean it was written again.
  form->CopyToFile1->trigger();
  EXPECT_FALSE(platform::FileExists(file));

  // "ClipBoard" and F6 copy the band too; the view items copy their picture.
  clipboard->clear();
  form->CopyToClipBoard1->trigger();
  EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32), band);
  clipboard->clear();
  QTest::keyClick(form->ProfilesListBox, Qt::Key_F6);
  EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32), band);
  form->Image1ToClipBoard1->trigger();
  // This item copies the line's picture alone, at its own size, and the next one the slice's.
  EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32),
            form->Images.ProfileImage1.Picture().Picture().convertToFormat(QImage::Format_RGB32));
  form->Image2ToClipboard->trigger();
  EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32),
            form->Images.TimeSliceImage.Picture().Picture().convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
}

TEST_F(FixedArrayWindowTest, TheRectangleZoomFromPressToRelease) {
  LoadByRawButton(WriteSet({0, 5}));
  auto& d = DisplayWindows;
  // The pixels' data before the zoom, by the plot's own scale.
  const int left = d.AxisMarginLeft, top = d.AxisMarginTop;
  // Scale and start are kept now, because the zoom overwrites them in the globals.
  const double xpp = d.WindowXPerPixel[10], ypp = d.WindowYPerPixel[10];
  const double x0 = d.WindowDistanceStart[10], t0 = d.WindowTimeStart[10];
  // Without the margins: the zoom factors relate the rectangle to the area that holds data, not to
  // the whole picture.
  const int dataWidth = form->Images.ProfileImage1.Width() - d.AxisMarginLeft - d.AxisMarginRight;
  const int dataHeight = form->Images.ProfileImage1.Height() - d.AxisMarginTop - d.AxisMarginBottom;
  QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
  EXPECT_TRUE(form->SpeedButton9->isChecked());
  EXPECT_EQ(form->WorkingInfo->text(), "Choose zoom range in primary line");
  // The rectangle is 200 pixels wide and 100 high, with its first corner 100 right of and 40 below
  // the start of the data.
  const QPoint a(left + 100, top + 40), b(left + 300, top + 140);
  QTest::mousePress(form->ProfileImage1View, Qt::LeftButton, {}, a);
  QTest::mouseMove(form->ProfileImage1View, b);
  // The rubber rectangle shows over the clean picture.
  const QPoint edge(a.x(), (a.y() + b.y()) / 2);
  // The rectangle is drawn into the shown picture, while the Work picture keeps the plot from
  // which it can be restored.
  EXPECT_NE(form->Images.ProfileImage1.Canvas().Pixel(edge.x(), edge.y()),
            form->Images.ProfileImage1Work.Canvas().Pixel(edge.x(), edge.y()));
  QTest::mouseRelease(form->ProfileImage1View, Qt::LeftButton, {}, b);
  // The factor is the data width over the rectangle's width: 1000 pixels of data and 200 of
  // rectangle would give 5.
  EXPECT_NEAR(PlotSettings.ZoomX, dataWidth / 200.0, 1e-4);
  EXPECT_NEAR(PlotSettings.ZoomY, dataHeight / 100.0, 1e-4);
  // The corner becomes the view's start (on the nearest scroll position).
  const double stepX = (10 - 10 / PlotSettings.ZoomX) / form->HorScrollBar1->maximum();
  // The scroll bar knows whole positions, so the start may be off by half a position.
  EXPECT_NEAR(d.WindowDistanceStart[10], x0 + 100 * xpp, stepX / 2 + 1e-6);
  EXPECT_NEAR(d.WindowDistanceEnd[10] - d.WindowDistanceStart[10], 10 / PlotSettings.ZoomX, 1e-4);
  // The vertical bar has positions as well; 3 ms to either side cover their spacing here.
  EXPECT_GT(d.WindowTimeStart[10], t0 + 40 * ypp - 3);
  EXPECT_LT(d.WindowTimeStart[10], t0 + 40 * ypp + 3);
  EXPECT_FALSE(form->SpeedButton9->isChecked());
  // The zoom works once per click on the button: after the release neither the button nor the flag
  // may stay on.
  EXPECT_FALSE(FixedArray.ManualZoomActive);
  EXPECT_TRUE(form->WorkingInfo->text().isEmpty());

  // A drag without size only disarms; a second click disarms too.
  const float zoomX = PlotSettings.ZoomX;
  const int replots = form->ReplotCount;
  QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
  // Press and release on one point give a rectangle of no width, for which there is no factor.
  // Zoom and plot have to stay as they are.
  QTest::mousePress(form->ProfileImage1View, Qt::LeftButton, {}, a);
  QTest::mouseRelease(form->ProfileImage1View, Qt::LeftButton, {}, a);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, zoomX);
  EXPECT_EQ(form->ReplotCount, replots);
  EXPECT_FALSE(form->SpeedButton9->isChecked());
  QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
  QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
  EXPECT_FALSE(FixedArray.ManualZoomActive);
  EXPECT_FALSE(form->SpeedButton9->isChecked());
  // In pixels-per-trace mode the zoom cannot be armed.
  PlotSettings.PixelsPerTraceMode = true;
  QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
  // Set back at once, since SetUp itself resets just the zoom factors of PlotSettings and the mode
  // could reach later tests.
  PlotSettings.PixelsPerTraceMode = false;
  EXPECT_EQ(Dialogs::LastText(), "manual zooming not allowed for pointmode PixelsPerTrace");
  EXPECT_FALSE(form->SpeedButton9->isChecked());
  EXPECT_FALSE(FixedArray.ManualZoomActive);
}

TEST_F(FixedArrayWindowTest, RightClicksAndDragsJumpToTheSliceOfATimeAndTheLineOfARow) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  auto& d = DisplayWindows;
  // Over the slice without slices the move does nothing.
  QTest::mousePress(form->TimeSliceImageView, Qt::RightButton, {}, QPoint(60, 40));
  // No slices exist yet, so there is no slice to jump to; the three events just have to pass
  // without effect.
  QTest::mouseMove(form->TimeSliceImageView, QPoint(70, 50));
  QTest::mouseRelease(form->TimeSliceImageView, Qt::RightButton, {}, QPoint(70, 50));
  Generate("0", "100", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  // Turns a time into a row of the line window with the scale valid at the moment of the call.
  const auto lineRow = [&](double time) {
    return d.AxisMarginTop + static_cast<int>(std::lround((time - d.WindowTimeStart[10]) / d.WindowYPerPixel[10]));
  };
  const int column = d.AxisMarginLeft + 50;
  // 52 ms lies in the slice window of slice round(5.2) + 1 = 6.
  QTest::mouseClick(form->ProfileImage1View, Qt::RightButton, {}, QPoint(column, lineRow(52)));
  EXPECT_EQ(form->TimeSliceTrackBar->value(), 6);
  // The jump shows the slice's own start, (6 - 1) x 10 = 50, and not the 52 ms that were clicked.
  EXPECT_EQ(form->TimeSliceActTime->text(), "act time:50.00");
  // Focus can be seen only in an active window, so the check lets an inactive one pass.
  EXPECT_TRUE(form->ProfileTrackBar->hasFocus() || !form->isActiveWindow());
  // Dragged with the right button: 12 ms gives slice 2, 33 ms slice 4.
  QTest::mousePress(form->ProfileImage1View, Qt::RightButton, {}, QPoint(column, lineRow(12)));
  // round(1.2) + 1 = 2 for 12 ms at the press, and round(3.3) + 1 = 4 for 33 ms during the drag.
  EXPECT_EQ(form->TimeSliceTrackBar->value(), 2);
  QTest::mouseMove(form->ProfileImage1View, QPoint(column, lineRow(33)));
  EXPECT_EQ(form->TimeSliceTrackBar->value(), 4);
  QTest::mouseRelease(form->ProfileImage1View, Qt::RightButton, {}, QPoint(column, lineRow(33)));
  // A left click jumps nowhere.
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, QPoint(column, lineRow(80)));
  // 80 ms would be slice 9, so staying at 4 shows that the left button was passed over.
  EXPECT_EQ(form->TimeSliceTrackBar->value(), 4);
  // Over the slice the row gives the line: cross position 10 is line 3.
  const int sliceRow = d.AxisMarginTop + static_cast<int>(std::lround((10 - d.WindowTimeStart[12]) / d.WindowYPerPixel[12]));
  // On the slice the vertical axis is the cross position, which is why the row above is worked out
  // from the time fields of window 12.
  QTest::mouseClick(form->TimeSliceImageView, Qt::RightButton, {}, QPoint(column, sliceRow));
  EXPECT_EQ(form->NumberOfProfiles->value(), 3);
  EXPECT_EQ(form->ProfileActTransverse->text(), "act y-pos:10.00");
}

// --- movie, plot options, sample information, second-window cursor, trace
// window ------------------------------------------------------------------

TEST_F(FixedArrayWindowTest, EveryReplotWhileTheMoviePlaysIsASlideAndTheCloseEndsTheMovie) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  form->creatempegfile1->trigger();
  TCreateMPEGFile* m = form->CreateMPEGFile;
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->isVisible());
  QTest::keyClicks(m->MPEGFileNameEdit, "viewer");
  // Clicked near the left edge, where a radio button has its round mark, and not in the middle of
  // a widget that may be wider than its caption.
  QTest::mouseClick(m->MPEGFrequency[0], Qt::LeftButton, {}, QPoint(6, m->MPEGFrequency[0]->height() / 2));
  ASSERT_TRUE(m->MPEGFrequency[0]->isChecked()) << "24 Hz";
  QTest::mouseClick(m->MPEGRecord, Qt::LeftButton);
  ASSERT_TRUE(m->MPEGRecord->isChecked());
  // Starting the recording takes the picture shown at that moment as slide 1, so the two line
  // changes below make 3.
  EXPECT_EQ(m->ActSlide(), 1);
  // Two line changes, two replots, two slides.
  form->NumberOfProfiles->setValue(2);
  form->NumberOfProfiles->setValue(3);
  EXPECT_EQ(m->ActSlide(), 3);
  // Paused, the replots stay out of the movie.
  QTest::mouseClick(m->MPEGPause, Qt::LeftButton);
  form->NumberOfProfiles->setValue(1);
  EXPECT_EQ(m->ActSlide(), 3);
  // Closing the viewer stops the recording and takes the movie window.
  form->close();
  // The pointer empties itself when its window is deleted, so the close did delete it. The plain
  // pointer m must not be used from here on.
  EXPECT_TRUE(form->CreateMPEGFile.isNull());
  EXPECT_FALSE(form->creatempegfile1->isChecked());
  const std::string movie = env.File("proj/viewer.mpg");
  ASSERT_TRUE(platform::FileExists(movie));
  // An outside program counts the coded pictures, so the file is checked by something other than
  // the code that wrote it. It answers with one line: codec, width, height, frames.
  std::string probe;
  if (FILE* f = popen(("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" + movie + "' 2>&1").c_str(),
                      "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, f)) probe += buffer;
    // A non-zero exit, as the shell gives for an unknown program, empties the answer, and the test
    // is then skipped.
    if (pclose(f) != 0) probe.clear();
  }
  if (probe.empty() || probe.find("not found") != std::string::npos) GTEST_SKIP() << "ffprobe is not installed";
  int width = 0, height = 0, frames = 0;
  char codec[32] = {};
  // At most 31 characters go into the codec name, which leaves room for the closing zero in its 32
  // bytes. All four fields have to be read.
  ASSERT_EQ(std::sscanf(probe.c_str(), "%31[^,],%d,%d,%d", codec, &width, &height, &frames), 4) << probe;
  EXPECT_STREQ(codec, "mpeg1video");
  // Three slides at 24 Hz, one picture each, in macroblock sizes.
  EXPECT_EQ(frames, 3);
  // MPEG-1 codes blocks of 16 x 16 pixels, so both sizes are multiples of 16; the width may
  // therefore fall short of the window's by less than one block.
  EXPECT_EQ(width % 16, 0);
  EXPECT_EQ(height % 16, 0);
  EXPECT_GE(width, form->width() - 16);
}

TEST_F(FixedArrayWindowTest, ThePlotOptionsComeByButtonMenuAndF2WithTheSliceFlip) {
  TPlotOptions* options = Windows.PlotOptions;
  ASSERT_NE(options, nullptr);
  // The options window serves several windows. For this viewer it must offer the flip of the
  // slices' y axis and hide the flip of the x axis.
  const auto shownForTheViewer = [options] {
    return options->isVisible() && options->FlipYAxisOnlyTimeSlices->isVisibleTo(options) &&
           !options->FlipXAxis->isVisibleTo(options);
  };
  QTest::mouseClick(form->Options1SpeedButton, Qt::LeftButton);
  EXPECT_TRUE(shownForTheViewer());
  options->close();
  form->Options1->trigger();
  EXPECT_TRUE(shownForTheViewer());
  options->close();
  // F2 is typed into the spin edit, so the key has to work wherever the focus is.
  QTest::keyClick(form->NumberOfProfiles, Qt::Key_F2);
  EXPECT_TRUE(shownForTheViewer());
  options->close();
}

TEST_F(FixedArrayWindowTest, SampleInformationFollowsTheCursor) {
  LoadByRawButton(WriteSet({0, 5}));
  // Switched off first, so the check below shows that the sample information itself switches the
  // amplitudes on.
  if (form->ShowAmplitudes->isChecked()) form->ShowAmplitudes->trigger();
  ASSERT_FALSE(form->ShowAmplitudes->isChecked());
  form->traceinformations->trigger();
  EXPECT_TRUE(form->ShowAmplitudes->isChecked()) << "the list needs the amplitudes";
  const auto& d = DisplayWindows;
  const QPoint at(d.AxisMarginLeft + static_cast<int>(std::lround((2.0 - d.WindowDistanceStart[10]) / d.WindowXPerPixel[10])),
                  d.AxisMarginTop + static_cast<int>(std::lround((30.0 - d.WindowTimeStart[10]) / d.WindowYPerPixel[10])));
  QTest::mouseMove(form->ProfileImage1View, at);
  QListWidget* list = form->TraceInformationsListBox;
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->count(), 5);
  // The pointer stands at 2.0 m, which is trace 2.0 / 0.5 + 1 = 5. The other numbers are compared
  // with the cursor globals, as they depend on the pixel hit.
  EXPECT_EQ(list->item(0)->text().toStdString(), "trace no: " + platform::FormatFixed(5, 10, 3));
  EXPECT_EQ(list->item(1)->text().toStdString(),
            "sample no: " + platform::FormatFixed(FixedArray.CursorSampleNumber, 10, 3));
  EXPECT_EQ(list->item(2)->text().toStdString(), "dist.: " + platform::FormatFixed(FixedArray.CursorDistance, 10, 3));
  EXPECT_EQ(list->item(3)->text().toStdString(), "time: " + platform::FormatFixed(FixedArray.CursorTime, 10, 3));
  EXPECT_EQ(list->item(4)->text().left(11), "amplitude: ");
  // Five pixels right of and below the cursor.
  EXPECT_EQ(list->pos(), form->mapFromGlobal(form->ProfileImage1View->mapToGlobal(at + QPoint(5, 5))));
  // Rotated, the time comes first.
  PlotSettings.Rotate90Degree = true;
  // One pixel aside, so the move is a new position and is handled again with the rotation set. The
  // flag goes back right after it.
  QTest::mouseMove(form->ProfileImage1View, at + QPoint(1, 0));
  PlotSettings.Rotate90Degree = false;
  // The third entry was the distance before; rotated, time and distance change places.
  EXPECT_EQ(list->item(2)->text().left(6), "time: ");
  form->traceinformations->trigger();
  EXPECT_FALSE(list->isVisible());
}

TEST_F(FixedArrayWindowTest, TheCursorIsMarkedInTheSecondLine) {
  LoadByRawButton(WriteSet({0, 5, 10}));
  QTest::mouseClick(form->ShowSecondProfile, Qt::LeftButton);
  // The cross lines are switched off, so the mark is the one thing that can make the second
  // picture differ from its plot.
  QTest::mouseClick(form->ViewCrossLines, Qt::LeftButton);
  ASSERT_FALSE(form->ViewCrossLines->isChecked());
  form->ShowCursorInSecondWindow->trigger();
  const TImage& second = form->Images.ProfileImage2;
  const QPoint at(second.Width() / 2, second.Height() / 2);
  QTest::mouseMove(form->ProfileImage1View, at);
  const TImage& work = form->Images.ProfileImage2Work;
  // Counts the pixels in a field of 17 x 21 around a point where the shown picture differs from
  // the clean plot; zero means nothing is drawn there.
  const auto changedAround = [&second, &work](QPoint c) {
    int n = 0;
    for (int x = c.x() - 8; x <= c.x() + 8; ++x)
      for (int y = c.y() - 10; y <= c.y() + 10; ++y) n += second.Canvas().Pixel(x, y) != work.Canvas().Pixel(x, y);
    return n;
  };
  EXPECT_GT(changedAround(at), 2) << "an x at the cursor";
  // The next move restores the picture first: the old mark goes.
  const QPoint later(at.x() + 60, at.y());
  // Sixty pixels further on, so the two fields of 17 columns do not overlap and the old mark can
  // be told from the new one.
  QTest::mouseMove(form->ProfileImage1View, later);
  EXPECT_EQ(changedAround(at), 0);
  EXPECT_GT(changedAround(later), 2);
}

TEST_F(FixedArrayWindowTest, TheTraceWindowShowsTheTraceUnderTheCursor) {
  LoadByRawButton(WriteSet({0, 5}));
  // A scale of 0 could draw no wiggle. Opening the trace window has to replace it with 0.01 and
  // say so.
  Header.WiggleScale = 0;
  PlotSettings.TraceNormalize = false;
  form->WiggleWindow1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "wigglescale < 0 - set to 0.01");
  EXPECT_FLOAT_EQ(Header.WiggleScale, 0.01f);
  TWiggleWindowForm* w = Windows.WiggleWindowForm;
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible());
  // Tells the shared trace window that its trace comes from this viewer.
  EXPECT_TRUE(WiggleWindow.WiggleForFixedArray);
  Settings.PlotDelay = 1;
  const auto& d = DisplayWindows;
  const QPoint at(d.AxisMarginLeft + static_cast<int>(std::lround((2.0 - d.WindowDistanceStart[10]) / d.WindowXPerPixel[10])),
                  d.AxisMarginTop + static_cast<int>(std::lround((30.0 - d.WindowTimeStart[10]) / d.WindowYPerPixel[10])));
  QTest::mouseMove(form->ProfileImage1View, at);
  EXPECT_EQ(w->ListBox1->item(1)->text().left(3), "t: ");
  // Both windows show the same amplitude, so the trace window reads the sample the cursor is on.
  EXPECT_EQ(w->ListBox1->item(0)->text(), form->ShowDepthAmplitude->item(0)->text());
  // The trace drawn is the one under the cursor: trace 5 of line 0.
  std::set<TColor> colours;
  const TBitmap& b = w->Image1->Bitmap;
  for (int x = 0; x < b.Width(); x += 2)
    for (int y = 0; y < b.Height(); y += 2) colours.insert(b.Canvas().Pixel(x, y));
  // More than the background colour means a trace has been drawn.
  EXPECT_GT(colours.size(), 1u);
  // The same menu item closes the window again.
  form->WiggleWindow1->trigger();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(FixedArrayWindowTest, CameraImagesFollowTheCursorTraceByNumberOrByMarker) {
  LoadByRawButton(WriteSet({0, 5}));
  Settings.PlotDelay = 1;
  const std::string folder = env.File("proj/fotos");
  platform::CreateDirectories(folder);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  std::vector<std::string> files;
  // The digits in the names are trace numbers: 2, 10 and 18. The fourth name has none and must not
  // get in the way.
  for (const char* name : {"CAM_00000002.png", "CAM_00000010.png", "CAM_00000018.png", "NONUMBER.png"}) {
    files.push_back(folder + "/" + name);
    ASSERT_TRUE(picture.save(QString::fromStdString(files.back())));
  }
  Dialogs::QueueModal("ViewImageOpenDialog", [this, files] {
    form->ViewImageForm->OpenFileDialog1Files = files;
    return static_cast<int>(platform::mrOk);
  });
  form->viewcameratracenumber1->trigger();
  ASSERT_TRUE(form->ViewImageForm && form->ViewImageForm->isVisible());
  const auto& d = DisplayWindows;
  // Gives the pixel of a trace by its distance (trace - 1) x 0.5 m. The time does not matter here;
  // dy just moves the pointer to another row.
  const auto overTrace = [&d](int trace, int dy = 0) {
    const double distance = (trace - 1) * 0.5;
    return QPoint(d.AxisMarginLeft + static_cast<int>(std::lround((distance - d.WindowDistanceStart[10]) /
                                                                   d.WindowXPerPixel[10])),
                  d.AxisMarginTop + 40 + dy);
  };
  QTest::mouseMove(form->ProfileImage1View, overTrace(5));
  ASSERT_EQ(FixedArray.CursorTraceNumber, 5);
  // Trace 5 is 3 away from picture 2 and 5 away from picture 10, so the first is shown. Trace 6 is
  // 4 away from both, and trace 7 is nearer to 10.
  EXPECT_EQ(form->ViewImageForm->AuxiliaryFileName, files[0]);
  QTest::mouseMove(form->ProfileImage1View, overTrace(6));
  EXPECT_EQ(form->ViewImageForm->AuxiliaryFileName, files[0]) << "a tie keeps the first";
  QTest::mouseMove(form->ProfileImage1View, overTrace(7));
  EXPECT_EQ(form->ViewImageForm->AuxiliaryFileName, files[1]);
  // The two items exclude each other; the marker pictures lie in the folder
  // of the chosen file, whatever folder their comment text names.
  testsupport::WriteText(env.File("proj/COMMENT.FIL"), "../../outside.png\r\n");
  // A picture of that name is put into the chosen folder. The path in the comment text points
  // elsewhere, so finding this one shows that just the file name was used.
  picture.save(QString::fromStdString(folder + "/outside.png"));
  testsupport::TSyntheticProfile p;
  p.Folder = env.File("proj/ROHDATA");
  p.Name = "MARKED.DAT";
  p.Samples = 120;
  p.Traces = 20;
  p.TraceIncrement = 0.5f;
  // Trace 12 alone carries a marker, so the list of pictures has one entry.
  p.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 12 ? 101 : 0; };
  LoadByRawButton({testsupport::WriteSyntheticProfile(p)});
  Dialogs::QueueModal("ViewImageOpenDialog", [this, files] {
    form->ViewImageForm->OpenFileDialog1Files = {files[0]};
    return static_cast<int>(platform::mrOk);
  });
  form->viewcameramarker1->trigger();
  EXPECT_FALSE(form->viewcameratracenumber1->isChecked());
  ASSERT_EQ(form->CameraImageFiles, (std::vector<std::string>{folder + "/outside.png"}));
  QTest::mouseMove(form->ProfileImage1View, overTrace(3, 1));
  // The pointer is over trace 3 and the marker at trace 12; the only picture is the nearest one
  // and so is shown.
  EXPECT_EQ(form->ViewImageForm->AuxiliaryFileName, folder + "/outside.png");
  // A cancelled choice unchecks the items.
  form->viewcameramarker1->trigger();
  // The view may be hidden or deleted when the item is switched off; the check accepts both.
  EXPECT_FALSE(form->ViewImageForm && form->ViewImageForm->isVisible());
  Dialogs::QueueModal("ViewImageOpenDialog", [] { return static_cast<int>(platform::mrCancel); });
  form->viewcameratracenumber1->trigger();
  EXPECT_FALSE(form->viewcameratracenumber1->isChecked());
  // The tick of the parent menu has to go along with that of its item.
  EXPECT_FALSE(form->viewcameraimages1->menuAction()->isChecked());
}

TEST_F(FixedArrayWindowTest, TheMagnifierRendersTheNeighbourhoodOfTheCursor) {
  LoadByRawButton(WriteSet({0, 5}));
  TDataZoomForm* zoom = Windows.DataZoomForm;
  ASSERT_NE(zoom, nullptr);
  QTest::mouseClick(form->StatGlassButton, Qt::LeftButton);
  ASSERT_TRUE(form->StatGlassButton->isChecked());
  ASSERT_TRUE(zoom->isVisible());
  // The zoom window is shared between windows; this value marks the viewer as the one it serves
  // now.
  EXPECT_EQ(DataZoom.ZoomFormHost, 2);
  TImage& image = zoom->Image1->Image();
  // Painted white first, so the colours counted later can come only from what the magnifier draws
  // on this mouse move.
  image.Canvas().Brush.Color = clWhite;
  image.Canvas().FillRect({0, 0, image.Width(), image.Height()});
  const double distance = FixedArray.CursorDistance;
  const TImage& line = form->Images.ProfileImage1;
  QTest::mouseMove(form->ProfileImage1View, QPoint(line.Width() / 2, line.Height() / 2));
  // Makes sure the move was handled at all; otherwise the comparison of the cursor below would
  // prove nothing.
  EXPECT_NE(FixedArray.CursorDistance, distance);
  const double cursor = FixedArray.CursorDistance;
  // The data drawn: many colours of the palette, and the read-outs kept.
  std::set<TColor> colours;
  for (int x = 0; x < image.Width(); x += 3)
    for (int y = 0; y < image.Height(); y += 3) colours.insert(image.Canvas().Pixel(x, y));
  EXPECT_GT(colours.size(), 4u) << "more than the white and the cross";
  // Drawing the neighbourhood looks up many other points. The cursor globals must afterwards still
  // hold the point under the mouse.
  EXPECT_EQ(FixedArray.CursorDistance, cursor);
  // Closing the zoom window releases the button.
  zoom->close();
  EXPECT_FALSE(form->StatGlassButton->isChecked());
}

} // namespace

namespace {

// The line map's pixel of a position.
TColor LineMapColourAt(const TIntChoiceForm* map, double x, double y) {
  const auto& m = LineMap;
  // The height handed over is that of the drawing without its margins, while the result is a pixel
  // of the whole picture.
  const TPoint p = MapPixel(x, y, m.MapMarginTop, m.MapMarginLeft, map->Image1.Height() - m.MapMarginTop - m.MapMarginBottom);
  return map->Image1.Canvas().Pixel(p.x, p.y);
}

TEST_F(FixedArrayWindowTest, TheLineMapShowsTheLinesAndMarksTheTracesUnderTheCursor) {
  // Set before the lines are written, since WriteLine reads the flag at that time.
  receivers = true;
  const std::vector<std::string> files = WriteSet({0, 5, 10});
  LoadByRawButton(files);
  Settings.PlotDelay = 1;
  form->profileline1->trigger();
  TIntChoiceForm* map = Windows.IntChoiceForm;
  ASSERT_TRUE(map && map->isVisible());
  EXPECT_TRUE(form->profileline1->isChecked());
  EXPECT_TRUE(form->ShowAmplitudes->isChecked()) << "the marks need the trace under the cursor";
  EXPECT_EQ(map->windowTitle(), "show line(s) position");
  EXPECT_EQ(LineMap.LineChoiceMode, 3);
  EXPECT_EQ(LineMap.InputLines, files) << "the viewer's lines in their order";
  EXPECT_TRUE(map->Fixed3DContourLines->isVisibleTo(map));
  EXPECT_FALSE(map->profileLineShowOtherLines->isVisibleTo(map));
  EXPECT_FALSE(map->ProfileLineShowFilenames->isVisibleTo(map));
  EXPECT_TRUE(map->UseTraceHeaderCoordinates->isChecked());
  // Trace 5 of the first line: its receiver red.
  const double x5 = 8.4 + 0.0004;
  // Not red before the move, so the red found after it has to be the mark of the cursor.
  EXPECT_NE(LineMapColourAt(map, x5, 49.0), clRed);
  QTest::mouseMove(form->ProfileImage1View, LinePixel(2.0, 30));
  ASSERT_EQ(FixedArray.CursorTraceNumber, 5);
  EXPECT_EQ(LineMapColourAt(map, x5, 49.0), clRed);
  // With the second line: its trace there in black, and the first line's
  // header and read-outs afterwards.
  QTest::mouseClick(form->ShowSecondProfile, Qt::LeftButton);
  ASSERT_TRUE(form->ShowSecondProfile->isChecked());
  map->ShowSecondLinePosition->setChecked(true);
  QTest::mouseMove(form->ProfileImage1View, LinePixel(3.0, 40));
  ASSERT_EQ(FixedArray.CursorTraceNumber, 7);
  EXPECT_EQ(LineMapColourAt(map, 8.4 + 0.0006, 49.0), clRed);
  // The second line lies at cross position 5, so the same trace 7 has the latitude 49 + 5 x
  // 0.0001.
  EXPECT_EQ(LineMapColourAt(map, 8.4 + 0.0006, 49.0005), clBlack);
  // Marking the second line needs that line's header, whose start is 5. Reading 0 shows that the
  // header of the first line is back.
  EXPECT_DOUBLE_EQ(Header.YStart, 0) << "the primary line's header is loaded again";
  EXPECT_EQ(FixedArray.CursorTraceNumber, 7);
  // Over the slice the trace of the line under the cursor is marked.
  Generate("0", "60", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  map->ShowSecondLinePosition->setChecked(false);
  // The slice's header and margins are loaded for the conversion to pixels, and the line's header
  // is put back before the mouse moves, as the viewer expects to find it.
  LoadFileHeaderOfSlot(12);
  SetFixedArrayAxisMargins();
  std::int32_t px = 0, py = 0;
  // Cross position 10 and distance 1.0 m: the third line, and on it trace 1.0 / 0.5 + 1 = 3.
  FixedArrayDataToPixel(12, 10.0, 1.0, px, py);
  LoadFileHeaderOfSlot(10);
  QTest::mouseMove(form->TimeSliceImageView, QPoint(px, py));
  EXPECT_EQ(LineMapColourAt(map, 8.4 + 0.0002, 49.001), clRed) << "trace 3 of the line at cross position 10";
  // "contour lines": the middle line only by its end traces.
  map->Fixed3DContourLines->click();
  // The first and the last line stay in full; the one between them is left out of this list.
  EXPECT_EQ(LineMap.Options.ContourLines, (std::vector<std::string>{files.front(), files.back()}));
  // The viewer's close takes the map along.
  form->close();
  EXPECT_FALSE(map->isVisible());
  EXPECT_FALSE(form->profileline1->isChecked());
}

TEST_F(FixedArrayWindowTest, TheWebMapShowsTheLinesTheCursorTraceAndTheSlice) {
  receivers = true;
  const std::vector<std::string> files = WriteSet({0, 5, 10});
  LoadByRawButton(files);
  Settings.PlotDelay = 1;
  // Without the key of the map service the item does not stay on.
  Settings.GpsMapApiKey.clear();
  // The item must untick itself and the map stay hidden when the service cannot be used.
  form->gpsmap1->trigger();
  EXPECT_FALSE(form->gpsmap1->isChecked());
  TGPSMapForm* map = Windows.GPSMapForm;
  ASSERT_TRUE(map);
  EXPECT_FALSE(map->isVisible());
  Settings.GpsMapApiKey = "test";
  form->gpsmap1->trigger();
  ASSERT_TRUE(form->gpsmap1->isChecked()) << Dialogs::LastText();
  ASSERT_TRUE(map->isVisible());
  EXPECT_EQ(WebMap.WebMapMode, kWebMapModeFixedArray);
  EXPECT_EQ(map->windowTitle(), "show line(s) position/3D map");
  ASSERT_EQ(map->InputListBox->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(map->InputListBox->item(i)->text().toStdString(), files[static_cast<std::size_t>(i)]);
  EXPECT_TRUE(map->FixedArrayPanel->isVisibleTo(map));
  EXPECT_FALSE(map->ShowSecondLine->isVisibleTo(map));
  EXPECT_FALSE(map->ShowOtherLines->isVisibleTo(map));
  // Centred on the middle of the shown receivers.
  const auto& f = FixedArray;
  double lat = 0, lon = 0;
  // The conversion gives longitude first and latitude second, while the scene is checked latitude
  // first; the order of the arguments matters here.
  GenerateLatLonCoordinates(0.5 * (f.ShownLineStartX + f.ShownLineEndX), 0.5 * (f.ShownLineStartY + f.ShownLineEndY), lon, lat);
  EXPECT_NEAR(map->WebGMaps1->Scene.Center().Latitude, lat, 1e-9);
  EXPECT_NEAR(map->WebGMaps1->Scene.Center().Longitude, lon, 1e-9);
  // The unzoomed line starts with the receiver of trace 1.
  EXPECT_DOUBLE_EQ(f.ShownLineStartX, 8.4);
  // The cursor's receiver: circle 0 of the map.
  map->ShowLinePosition->click();
  ASSERT_TRUE(map->ShowLinePosition->isChecked());
  // On the live map, not on a bitmap copy.
  if (map->UseBitmapImage->isChecked()) map->UseBitmapImage->click();
  QTest::mouseMove(form->ProfileImage1View, LinePixel(2.0, 30));
  ASSERT_EQ(f.CursorTraceNumber, 5);
  // The receiver of trace 5 on the line at cross position 0.
  GenerateLatLonCoordinates(8.4004, 49.0, lon, lat);
  EXPECT_NEAR(map->WebGMaps1->Scene.Circles[0].Center.Latitude, lat, 1e-9);
  EXPECT_NEAR(map->WebGMaps1->Scene.Circles[0].Center.Longitude, lon, 1e-9);
  // A zoom rectangle recentres the map on the shown receivers.
  map->WebGMaps1->PanTo({0, 0});
  // The map was moved far away just before, so its return to the receivers has to come from the
  // zoom.
  QTest::mouseClick(form->SpeedButton9, Qt::LeftButton);
  QTest::mousePress(form->ProfileImage1View, Qt::LeftButton, {}, LinePixel(5.0, 10));
  QTest::mouseMove(form->ProfileImage1View, LinePixel(8.0, 50));
  QTest::mouseRelease(form->ProfileImage1View, Qt::LeftButton, {}, LinePixel(8.0, 50));
  ASSERT_GT(PlotSettings.ZoomX, 1.5);
  // The rectangle starts at 5 m, trace 11 with longitude 8.401. The lower bound of 8.4005 leaves
  // room for the nearest scroll position.
  EXPECT_GT(f.ShownLineStartX, 8.4005) << "the shown section starts later";
  GenerateLatLonCoordinates(0.5 * (f.ShownLineStartX + f.ShownLineEndX), 0.5 * (f.ShownLineStartY + f.ShownLineEndY), lon, lat);
  EXPECT_NEAR(map->WebGMaps1->Scene.Center().Latitude, lat, 1e-9);
  EXPECT_NEAR(map->WebGMaps1->Scene.Center().Longitude, lon, 1e-9);
  QTest::mouseClick(form->SpeedButton10, Qt::LeftButton);
  // The slice on the bitmap copy, a square per trace at its receiver in
  // the colour of its value.
  map->ShowLinePosition->click();
  Generate("0", "60", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  // This zoom level and a centre in the middle of the receivers put most of the squares inside the
  // picture, so there is enough to compare.
  map->WebGMaps1->SetZoom(17);
  GenerateLatLonCoordinates(8.401, 49.0005, lon, lat);
  map->WebGMaps1->PanTo({lat, lon});
  QTest::mouseClick(map->ViewSliceFixedArray3D, Qt::LeftButton);
  EXPECT_TRUE(map->UseBitmapImage->isChecked());
  EXPECT_TRUE(map->AddToClipboard->isVisibleTo(map));
  ASSERT_EQ(form->MapSliceSamples.size(), 3u * 20u) << "every shown scan of the three lines";
  const QImage& picture = map->Image1->Picture;
  // Keyed by pixel: when two receivers fall on the same one, the later sample replaces the
  // earlier, as its square is drawn over the other.
  std::map<std::pair<int, int>, TColor> expected;
  for (const TFixedArrayMapSample& s : form->MapSliceSamples) {
    std::int32_t index = 0;
    // The expected colour goes from the value to a palette index and from there to a colour, so
    // the picture is compared with the data and not with itself.
    AmplitudeToColorIndex(index, false, s.Value, 0, 0);
    GenerateLatLonCoordinates(s.ReceiverX, s.ReceiverY, lon, lat);
    int x = 0, y = 0;
    WebMapPixelOf(lat, lon, x, y);
    // Not under the colour scale at the lower left.
    if (x > 0 && y > 0 && x < picture.width() && y < picture.height() && !(x < 50 && y >= picture.height() - 200))
      expected[{x, y}] = PaletteEntryColor(index);
  }
  // Of the 60 samples more than 30 have to remain after leaving out those off the picture; a
  // nearly empty map would make the loop below prove nothing.
  ASSERT_GT(expected.size(), 30u);
  for (const auto& [at, colour] : expected) {
    const QColor c = picture.pixelColor(at.first, at.second);
    // TColor has red in its lowest byte and blue in the third, so pure red is 255. QColor is put
    // together in that order for the comparison.
    EXPECT_EQ(static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16), colour) << at.first << "," << at.second;
  }
  // With "show slices" the next slice goes onto the map, and "#" draws it again.
  const float first = form->MapSliceSamples.front().Value;
  map->ShowSlicesFixedArray3D->click();
  // Moving the slice bar is enough: the viewer collects the samples again and hands them to the
  // map.
  form->TimeSliceTrackBar->setValue(4);
  ASSERT_EQ(form->MapSliceSamples.size(), 60u);
  EXPECT_NE(form->MapSliceSamples.front().Value, first) << "slice 4's window";
  // Emptied, so the sixty samples found after the key must come from a new drawing.
  form->MapSliceSamples.clear();
  QTest::keyClick(form->ProfileImage1View, Qt::Key_NumberSign);
  EXPECT_EQ(form->MapSliceSamples.size(), 60u);
  // "add to clipboard": the copy holds the map beside or below the band,
  // the map alone went to the clipboard before.
  form->CopyToClipBoard1->trigger();
  const QImage band = QGuiApplication::clipboard()->image();
  map->AddToClipboard->setChecked(true);
  form->CopyToClipBoard1->trigger();
  const QImage both = QGuiApplication::clipboard()->image();
  // The map goes to the right of the band when it is higher than wide, otherwise below it. One
  // size is then the sum of both and the other the larger of the two.
  const bool right = picture.height() > picture.width();
  EXPECT_EQ(both.width(), right ? band.width() + picture.width() : std::max(band.width(), picture.width()));
  EXPECT_EQ(both.height(), right ? std::max(band.height(), picture.height()) : band.height() + picture.height());
  // The viewer's close takes the map along.
  form->close();
  EXPECT_FALSE(map->isVisible());
  EXPECT_FALSE(form->gpsmap1->isChecked());
}

TEST_F(FixedArrayWindowTest, TheSliceOnTheWebMapTellsItsScansInTheProgressMemo) {
  receivers = true;
  // The progress is told after each hundred scans, so lines with the usual 20 traces would show
  // none.
  traces = 250;
  LoadByRawButton(WriteSet({0, 5}));
  Settings.GpsMapApiKey = "test";
  form->gpsmap1->trigger();
  TGPSMapForm* map = Windows.GPSMapForm;
  ASSERT_TRUE(map && map->isVisible()) << Dialogs::LastText();
  Generate("0", "60", 10);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  std::vector<std::vector<std::string>> seen;
  bool shown = false;
  // The memo is cleared and hidden when the work is done, so its contents are recorded at each
  // change while the slice is being made.
  ProcessingStatus.Memo1.OnChange = [&] {
    seen.push_back(ProcessingStatus.Memo1.Lines());
    shown = shown || ProcessingStatus.Visible();
  };
  QTest::mouseClick(map->ViewSliceFixedArray3D, Qt::LeftButton);
  // Removed before the test ends, since the handler refers to local variables of this test.
  ProcessingStatus.Memo1.OnChange = nullptr;
  ASSERT_EQ(form->MapSliceSamples.size(), 2u * 250u);
  EXPECT_TRUE(shown);
  // The whole memo has to be the title and this one line: a new scan number replaces the one
  // before instead of being added below it.
  const auto told = [&seen](const std::string& line) {
    for (const auto& lines : seen)
      if (lines == std::vector<std::string>{"generate timeslice ", line}) return true;
    return false;
  };
  EXPECT_TRUE(told("scan 100 of 250"));
  EXPECT_TRUE(told("scan 200 of 250"));
  // 250 is the end but no multiple of 100, so it is not told.
  EXPECT_FALSE(told("scan 250 of 250"));
  EXPECT_FALSE(ProcessingStatus.Visible());
  form->close();
}

} // namespace
