// The fixed-array viewer's pick mode through its real controls: the pick
// panel, clicks and drags on the line image, the phase follower with the
// autoscroll (checked against numpy's analytic event), 3D picks in the slice
// and the automatic load of each line's pick file.
#include "windows/fixedarray/FixedArray3DForm.h"

#include "analysis2d/AutoPicking.h"
#include "analysis2d/InteractionModes.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/PickTools.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayPicks.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/Palettes.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/PickFiles.h"
#include "interpretation/PickSaveDialog.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "support/ShellTestSupport.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "windows/analysis2d/AutoPickForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

// Drives the real viewer window through its buttons, mouse and keys, on line files written into a
// temporary project. Each test starts from reset globals and a newly opened form. Modal dialogs
// are answered by handlers queued before the click that opens them, because the dialog runs inside
// that click.
class FixedArrayPickingTest : public ::testing::Test {
protected:
  // The viewer keeps its state in globals that outlive a test, so they are reset before the
  // windows are created. The project folders must also exist before the menu action opens the
  // viewer and the helpers write into them.
  void SetUp() override {
    FixedArray = TFixedArrayGlobals{};
    FixedArrayPicks = TFixedArrayPickGlobals{};
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    DisplayWindows = TDisplayWindows{};
    FixedArrayScroll = TFixedArrayScrollBars{};
    PickSets = TPickSetGlobals{};
    PickToolPanel = TPickToolPanel{};
    PickGestures = TPickGestureGlobals{};
    PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
    CreateStartupWindows();
    ResetStandardPalettes(false);
    Settings.ProjectDirectory = env.File("proj");
    Settings.PickUseCode = Settings.PickUseLayerShowColors = false;
    // Leaving pick mode empties the pick set only without the automatic save, and the first test
    // relies on that.
    PickSaveControls.AutoSaveCheck = false;
    for (const char* f : {"ROHDATA", "PROCDATA", "LINEDATA", "ASCII"})
      platform::CreateDirectories(env.File(std::string("proj/") + f));
    Windows.KorvexWin->N3Dfixedarray1->trigger();
    form = Windows.FixedArray3D_Form;
    ASSERT_NE(form, nullptr);
    // A fixed window size gives the images a known resolution for the pixel tolerances. The
    // pending layout events must run before a test asks for pixel positions.
    form->resize(1200, 900);
    QApplication::processEvents();
  }
  // gtest runs this even when SetUp stopped at its assertion, hence the null check. Pick mode is
  // left by its button while the globals still hold its state, and only then are they reset.
  void TearDown() override {
    if (form && form->SpeedPick->isChecked()) form->SpeedPick->click();
    FixedArray = TFixedArrayGlobals{};
    FixedArrayPicks = TFixedArrayPickGlobals{};
  }

  // A line in X at Y = cross with 80 samples of 1 ms and `traces` traces
  // 0.5 m apart; sample(t, i) gives the amplitudes.
  std::string WriteLine(const std::string& name, double cross, int traces = 20,
                        std::function<float(int, int)> sample = {}) {
    // The sample callback counts traces and samples from 1. Without one, a sine with a period of
    // about 31 samples is written; the cross position shifts its phase, so lines at different
    // positions differ.
    testsupport::TSyntheticProfile p;
    p.Folder = env.File("proj/ROHDATA");
    p.Name = name;
    p.Samples = 80;
    p.Traces = traces;
    p.TraceIncrement = 0.5f;
    p.Sample = sample ? sample : [cross](int t, int i) {
      return static_cast<float>(100 * std::sin(0.3 * t + 0.2 * i + cross));
    };
    // Equal start and end in Y make the line run parallel to X at its cross position. The callback
    // fills the global Header.
    p.Parameters = [cross] {
      Header.YStart = Header.YEnd = cross;
      Header.TimeDimension = "ms";
    };
    return testsupport::WriteSyntheticProfile(p);
  }
  void Load(const std::vector<std::string>& files) {
    // The handler plays the user: it puts the file names into the form and returns the dialog's
    // result. It captures the list by value because it runs later, inside the click.
    Dialogs::QueueModal("FixedArrayOpenDialog", [this, files] {
      form->DialogFiles = files;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->SpeedButton24, Qt::LeftButton);
    ASSERT_EQ(FixedArray.FixedArrayLineCount, static_cast<int>(files.size()));
  }
  void LoadThree() { Load({WriteLine("L0.DAT", 0), WriteLine("L5.DAT", 5), WriteLine("L10.DAT", 10)}); }
  // The pick button is a toggle, so this must be called with pick mode off. Pixels worked out
  // before the call are stale afterwards, as the panels change the layout.
  void PickModeOn() {
    QTest::mouseClick(form->SpeedPick, Qt::LeftButton);
    ASSERT_TRUE(form->PickPanel->isVisible());
    QTest::mouseClick(form->PickOptions, Qt::LeftButton);
    ASSERT_TRUE(form->PickGroupBox->isVisible());
    // The panels take their room: the views are laid out anew.
    QApplication::processEvents();
  }
  // The pixel of a distance and time in the current line's image.
  static QPoint PixelOf(double distance, double time) {
    // The margins are shared between the views and the slice test sets them differently, so they
    // are set for the line image before each conversion. Note that the conversion takes time
    // before distance, the reverse of this helper.
    SetFixedArrayAxisMargins();
    std::int32_t x = 0, y = 0;
    FixedArrayDataToPixel(kCurrentLineWindow, time, distance, x, y);
    return {x, y};
  }
  // Answers one opening of the pick file dialog, so each click on a load button needs its own
  // call. An empty list still returns OK and leaves just the filter index behind.
  void QueuePickFiles(const std::vector<std::string>& files, int filterIndex = 1) {
    Dialogs::QueueModal("FixedArrayPickOpenDialog", [this, files, filterIndex] {
      form->PickDialogFiles = files;
      form->PickDialogFilterIndex = filterIndex;
      return static_cast<int>(platform::mrOk);
    });
  }
  // A binary pick file of picks on the given traces at time 10 (trace t at
  // distance (t - 1) / 2), with code and layer number.
  std::string WritePicks(const std::string& name, const std::vector<int>& traces, int code, int layer = 1) {
    // The layer number goes into the header of the whole set, while the code goes into each pick.
    // The secondary pick test depends on the two being different.
    TotalLineGraphRecord set;
    std::int32_t n = 0;
    set.LineGraphHeader.LayerNumber = layer;
    for (int t : traces) {
      TPickRecord p{};
      p.TraceNo = t;
      p.Distance = (t - 1) * 0.5;
      p.Time = 10;
      p.Code = code;
      AppendPick(set, n, p);
    }
    bool error = false;
    // The writer takes the name without its extension: "A.PCK" is passed as "A", and the returned
    // path in LINEDATA carries the full name again.
    WritePickFile(n, set, error, name.substr(0, name.find('.')));
    EXPECT_FALSE(error);
    return env.File("proj/LINEDATA/" + name);
  }
  // The trace numbers come in stored order, so comparing with a vector checks the order and
  // duplicates too. PickAt counts from 1.
  static std::vector<int> Traces() {
    std::vector<int> t;
    for (int i = 1; i <= PickSets.ActualPickCount; ++i) t.push_back(PickAt(PickSets.ActualPicks, i).TraceNo);
    return t;
  }
  // Counts the dialogs shown so far whose text matches exactly. The count is cumulative, so an
  // unchanged number after a later click proves that the question was not asked again.
  static int Count(const std::string& text) {
    int n = 0;
    for (const auto& s : Dialogs::Shown()) n += s.Text == text;
    return n;
  }

  // Constructed together with the fixture, so its project path is ready when SetUp uses it.
  testsupport::ShellEnvironment env{"Korvexw"};
  // Borrowed from the global Windows after the menu action; the fixture does not delete it. It
  // stays null if SetUp fails earlier.
  TFixedArray3D_Form* form = nullptr;
};

TEST_F(FixedArrayPickingTest, PickModeSetsUpItsToolsAndKeepsTheAmplitudes) {
  LoadThree();
  // A code other than 0 beforehand shows that entering pick mode resets it.
  PickSets.PickCode = 9;
  QTest::mouseClick(form->SpeedPick, Qt::LeftButton);
  EXPECT_TRUE(form->PickPanel->isVisible() && form->PickPanel->isEnabled());
  EXPECT_EQ(form->PickCodeEdit->value(), 0);
  EXPECT_EQ(form->NthPickEdit->text(), "1");
  EXPECT_EQ(form->PickDiffEdit->text(), "5");
  EXPECT_TRUE(form->ViewCrossLines->isChecked());
  EXPECT_TRUE(FixedArrayPicks.PickModeInitialised);
  EXPECT_FALSE(form->PhaseFollowerActive->isEnabled());
  // The amplitude read-out cannot be switched off while picking.
  ASSERT_TRUE(form->ShowAmplitudes->isChecked());
  // Triggering a checked action would normally uncheck it; in pick mode the check mark has to come
  // back.
  form->ShowAmplitudes->trigger();
  EXPECT_TRUE(form->ShowAmplitudes->isChecked());
  // A velocity that is no number leaves the value; nothing leaves the handler.
  PickMode.PickVelocity = 3;
  form->PickVelEdit->clear();
  // The edit reacts to each key: "4" sets the velocity to 4, then "4x" no longer parses and the 4
  // stays.
  QTest::keyClicks(form->PickVelEdit, "4x");
  EXPECT_FLOAT_EQ(PickMode.PickVelocity, 4);
  QTest::keyClicks(form->PickVelEdit, "y");
  EXPECT_FLOAT_EQ(PickMode.PickVelocity, 4);
  // F4 and F5 step the code, F7 the cross lines in pick mode.
  QTest::keyClick(form->ProfileImage1View, Qt::Key_F4);
  QTest::keyClick(form->ProfileImage1View, Qt::Key_F4);
  QTest::keyClick(form->ProfileImage1View, Qt::Key_F5);
  EXPECT_EQ(form->PickCodeEdit->value(), 1);
  EXPECT_EQ(PickSets.PickCode, 1);
  QTest::keyClick(form->ProfileImage1View, Qt::Key_F7);
  EXPECT_FALSE(form->ViewCrossLines->isChecked());
  // The menu item toggles the button: off without the automatic save empties the set.
  PickSets.ActualPicks.LineGraphValues.resize(1);
  PickSets.ActualPickCount = 1;
  form->Pick1->trigger();
  EXPECT_FALSE(form->SpeedPick->isChecked());
  EXPECT_FALSE(form->PickPanel->isVisible());
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  // Outside pick mode F7 does nothing.
  const bool cross = form->ViewCrossLines->isChecked();
  QTest::keyClick(form->ProfileImage1View, Qt::Key_F7);
  EXPECT_EQ(form->ViewCrossLines->isChecked(), cross);
}

TEST_F(FixedArrayPickingTest, ClicksSetRemoveAndChangePicksOnTheCurrentLine) {
  LoadThree();
  PickModeOn();
  form->NumberOfProfiles->setValue(2);
  // Traces lie 0.5 m apart from distance 0, so 2.0 m is trace 2.0 / 0.5 + 1 = 5. The time may be
  // off by 1 ms because a click can only hit whole pixels.
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(2.0, 30));
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  const TPickRecord& p = PickAt(PickSets.ActualPicks, 1);
  EXPECT_EQ(p.TraceNo, 5);
  EXPECT_NEAR(p.Time, 30, 1);
  EXPECT_EQ(p.ShotNo, 2) << "the pick notes its line";
  // "change" moves it in time, "remove" takes it away.
  QTest::mouseClick(form->ChangeButton, Qt::LeftButton);
  EXPECT_FALSE(form->SetButton->isChecked());
  // The distance is unchanged, so the click finds the pick on trace 5 and moves it from 30 to 50
  // ms instead of adding a second one.
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(2.0, 50));
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 1).Time, 50, 1);
  QTest::mouseClick(form->RemoveButton, Qt::LeftButton);
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(2.0, 50));
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

// The single pick on trace 3 (1.0 m) is set before the undo is switched on. One undo must take
// back the whole drag, not just its last pick, and leave exactly that trace.
TEST_F(FixedArrayPickingTest, UndoAfterAContinuousDragRestoresThePicksOfBefore) {
  LoadThree();
  PickModeOn();
  Settings.PlotDelay = 1;
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(1.0, 20));
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  QTest::mouseClick(form->CheckUndoPicks, Qt::LeftButton);
  EXPECT_TRUE(form->UndoPicksButton->isEnabled());
  QTest::mouseClick(form->ContinuousPick, Qt::LeftButton);
  QTest::mousePress(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(3.0, 30));
  // Press, moves and release touch traces 7, 8, 9, 11 and 13. The check below asks for at least
  // four picks, the earlier one included, since the exact number depends on how the moves are
  // followed.
  for (double d : {3.5, 4.0, 5.0, 6.0}) QTest::mouseMove(form->ProfileImage1View, PixelOf(d, 30));
  QTest::mouseRelease(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(6.0, 30));
  EXPECT_GE(PickSets.ActualPickCount, 4);
  EXPECT_FALSE(FixedArrayPicks.PickDragActive);
  QTest::mouseClick(form->UndoPicksButton, Qt::LeftButton);
  EXPECT_EQ(Traces(), std::vector<int>{3});
}

// Holds the left button for the region while the right button sets the slope, then checks the
// parameters, the dialog's text and the drawn line against each other.
TEST_F(FixedArrayPickingTest, TheAutoPickRegionIsDraggedAndARightPressTiltsItsSearchLine) {
  LoadThree();
  PickModeOn();
  if (form->ViewCrossLines->isChecked()) QTest::mouseClick(form->ViewCrossLines, Qt::LeftButton);
  QTest::mouseClick(form->AutoPick, Qt::LeftButton);
  ASSERT_NE(form->AutoPickForm, nullptr);
  EXPECT_TRUE(form->AutoPickForm->isVisible());
  auto* slope = form->AutoPickForm->findChild<QLineEdit*>("SlopeEdit");
  ASSERT_NE(slope, nullptr);
  QTest::mousePress(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(2.0, 20));
  EXPECT_EQ(slope->text(), "0");
  QTest::mouseMove(form->ProfileImage1View, PixelOf(6.0, 40));
  // The search line from the drag start to the cursor: 20 ms over 4 m.
  QTest::mousePress(form->ProfileImage1View, Qt::RightButton, Qt::KeyboardModifiers{}, PixelOf(6.0, 40));
  // The slope is an angle in data units, not in pixels: atan(20 / 4) is about 78.7 degrees. The 1
  // degree tolerance takes up the rounding of the two corners to pixels.
  const double expected = std::atan(20.0 / 4.0) * 180.0 / std::numbers::pi;
  EXPECT_NEAR(AutoPickParameters.Slope, expected, 1.0);
  EXPECT_NEAR(slope->text().toDouble(), expected, 1.0);
  // The right button goes up first, and that must not end the region drag, which belongs to the
  // left button.
  QTest::mouseRelease(form->ProfileImage1View, Qt::RightButton, Qt::KeyboardModifiers{}, PixelOf(6.0, 40));
  EXPECT_TRUE(FixedArray.AdaptationDragActive) << "the left button still holds the drag";
  QTest::mouseRelease(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(6.0, 40));
  EXPECT_FALSE(FixedArray.AdaptationDragActive);
  const TAutoPickParameterRecord& p = AutoPickParameters;
  EXPECT_NEAR(p.SearchStartDistance, 2.0, 0.3);
  EXPECT_NEAR(p.SearchEndDistance, 6.0, 0.3);
  EXPECT_NEAR(p.SearchStartTime, 20, 1);
  EXPECT_NEAR(p.SearchEndTime, 40, 1);
  EXPECT_NEAR(p.Slope, expected, 1.0) << "the tilt stays with the region";
  // The tilted region is drawn in red on the line: its second corner lies
  // 20 ms below the first at the end distance.
  double distance = 0, time = 0;
  ASSERT_TRUE(GetAutoPickStartLine(p, 2, distance, time));
  EXPECT_NEAR(time, 40, 2);
  const QPoint corner = PixelOf(distance, time);
  bool red = false;
  // The corner is converted from rounded values, so any red pixel in the 5 by 5 block around it
  // counts.
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      red = red || form->Images.ProfileImage1.Canvas().Pixel(corner.x() + dx, corner.y() + dy) == clRed;
  EXPECT_TRUE(red);
  // Without a drag the right button brings the dialog to the front.
  QTest::mouseClick(form->ProfileImage1View, Qt::RightButton, {}, PixelOf(3.0, 30));
  EXPECT_FALSE(FixedArray.AdaptationDragActive);
  QTest::mouseClick(form->AutoPick, Qt::LeftButton);
}

// The middle file is never written. Its failure must neither stop the loading nor make the third
// file replace the first.
TEST_F(FixedArrayPickingTest, ThreeFilesReplaceThenAppendAndAnUnreadableOneIsSkipped) {
  LoadThree();
  PickModeOn();
  const std::string a = WritePicks("A.PCK", {1, 2}, 3), b = env.File("proj/LINEDATA/MISSING.PCK"),
                    c = WritePicks("C.PCK", {7}, 4);
  // Five blank picks stand in the set before loading. The first file has to clear them, and only
  // the later ones append, which gives 1, 2 and then 7.
  PickSets.ActualPicks.LineGraphValues.resize(5);
  PickSets.ActualPickCount = 5;
  QueuePickFiles({a, b, c});
  QTest::mouseClick(form->LoadPick, Qt::LeftButton);
  EXPECT_EQ(form->PickDialogFolder, env.File("proj/LINEDATA"));
  EXPECT_EQ(Traces(), (std::vector<int>{1, 2, 7}));
  EXPECT_GE(Dialogs::Shown().size(), 1u) << "the reader reports the unreadable file";
  // The ASCII filters open in ASCII.
  QueuePickFiles({}, 3);
  QTest::mouseClick(form->LoadPick, Qt::LeftButton);
  QueuePickFiles({a}, 3);
  QTest::mouseClick(form->LoadPick, Qt::LeftButton);
  EXPECT_EQ(form->PickDialogFolder, env.File("proj/ASCII"));
}

// SetUp has switched the codes off, so the code 40 in the files must be ignored and the layer
// number decides: layer 3 gives code 2, layer 6 gives code 5.
TEST_F(FixedArrayPickingTest, SecondaryPicksWithoutCodesTakeTheLayerNumberLessOne) {
  LoadThree();
  PickModeOn();
  QueuePickFiles({WritePicks("S1.PCK", {1, 2}, 40, 3), WritePicks("S2.PCK", {4}, 40, 6)});
  QTest::mouseClick(form->LoadSecPicks, Qt::LeftButton);
  ASSERT_EQ(PickSets.SecondaryPickCount, 3);
  EXPECT_EQ(PickAt(PickSets.SecondaryPicks, 1).Code, 2);
  // The first file holds two picks, so the third one is the only pick of the second file.
  EXPECT_EQ(PickAt(PickSets.SecondaryPicks, 3).Code, 5);
  // The button is a toggle: this click needs no queued dialog and empties the secondary set.
  QTest::mouseClick(form->LoadSecPicks, Qt::LeftButton);
  EXPECT_EQ(PickSets.SecondaryPickCount, 0);
}

TEST_F(FixedArrayPickingTest, CodesAndLayerShowColoursGiveThePanelItsColour) {
  LoadThree();
  PickModeOn();
  // Each of the 100 entries gets a colour of its own, so the panel's colour tells which entry was
  // looked up.
  for (int k = 0; k < 100; ++k) LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k)] = 0x000100u * (k + 1);
  QTest::mouseClick(form->PickUseCodeBox, Qt::LeftButton);
  QTest::mouseClick(form->PickUseLayerShowColorsBox, Qt::LeftButton);
  EXPECT_TRUE(Settings.PickUseCode && Settings.PickUseLayerShowColors);
  EXPECT_FALSE(form->NotActivePickColorPanel->isEnabled());
  EXPECT_TRUE(form->ChangePickCode->isEnabled());
  // Pairs of code and expected table entry, counted from 1. Codes wrap after 100, so 101 gives
  // entry 1, while 0 and the negative code give entry 100.
  for (auto [code, k] : std::vector<std::pair<int, int>>{{0, 100}, {100, 100}, {-5, 100}, {101, 1}}) {
    form->PickCodeEdit->setValue(code);
    EXPECT_EQ(form->PickColorPanelColor, LayerCodeTable.LayerShowColors[static_cast<std::size_t>(k - 1)]) << code;
  }
  // A cancelled colour dialog changes nothing.
  const TColor before = form->PickColorPanelColor;
  Dialogs::QueueModal("ColorDialog1", [] { return static_cast<int>(platform::mrCancel); });
  QTest::mouseClick(form->PickColorPanel, Qt::LeftButton);
  EXPECT_EQ(form->PickColorPanelColor, before);
  EXPECT_EQ(LayerCodeTable.LayerShowColors[0], before);
  // Nudging "all" with the code moves the picks of that code only.
  for (int t : {2, 3}) {
    TPickRecord p{};
    p.TraceNo = t;
    p.Time = 10;
    // Trace 2 gets the panel's current code 101 and trace 3 a foreign one, so only the first pick
    // may move.
    p.Code = t == 2 ? 101 : 7;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  }
  QTest::mouseClick(form->AllUpDown, Qt::LeftButton);
  // The step of 2 serves both directions: down adds 2 ms to the time (10 to 12), and right adds 2
  // traces (2 to 4). The pick with code 7 stays at 10 ms on trace 3.
  form->SpeedPickChangeValue->setValue(2);
  QTest::mouseClick(form->SpeedPickDown, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 1).Time, 12);
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 2).Time, 10);
  QTest::mouseClick(form->SpeedPickRight, Qt::LeftButton);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).TraceNo, 4);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 2).TraceNo, 3);
}

TEST_F(FixedArrayPickingTest, InterpolateSortControlFlipAndCorrectActOnTheLine) {
  LoadThree();
  PickModeOn();
  // Deliberately out of order and with trace 6 twice, so sorting and removing doubles each have
  // something to do. Sorting must keep the double.
  for (int t : {12, 1, 6, 5, 6}) {
    TPickRecord p{};
    p.TraceNo = t;
    p.Distance = (t - 1) * 0.5;
    p.Time = 20;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  }
  QTest::mouseClick(form->SortPicksButton, Qt::LeftButton);
  EXPECT_EQ(Traces(), (std::vector<int>{1, 5, 6, 6, 12}));
  QTest::mouseClick(form->RemoveDoublePicksButton, Qt::LeftButton);
  EXPECT_EQ(Traces(), (std::vector<int>{1, 5, 6, 12}));
  QTest::mouseClick(form->AllUpDown, Qt::LeftButton);
  QTest::mouseClick(form->PickInterpolate, Qt::LeftButton);
  const std::vector<int> interpolated = Traces();
  const std::set<int> filled(interpolated.begin(), interpolated.end());
  // The gap between 6 and 12 is filled with 7 to 11, whereas traces 2 to 4 are expected to stay
  // without picks. Sets are compared, so the order after interpolating does not matter.
  EXPECT_EQ(filled, (std::set<int>{1, 5, 6, 7, 8, 9, 10, 11, 12}));
  // x-flip mirrors along the line of 20 traces.
  const int before = PickSets.ActualPickCount;
  // Mirroring on a line of 20 traces sends trace t to 21 - t and must neither lose nor add picks.
  QTest::mouseClick(form->XFlipPicks, Qt::LeftButton);
  ASSERT_EQ(PickSets.ActualPickCount, before);
  const std::vector<int> mirrored = Traces();
  const std::set<int> flipped(mirrored.begin(), mirrored.end());
  EXPECT_TRUE(flipped.count(20) && flipped.count(9)) << "trace 1 goes to 20, trace 12 to 9";
  // "correct to max." moves the picks onto the phase of the current line.
  form->CorrectPicks->setCurrentIndex(0);
  QTest::mouseClick(form->PickCorrectButton, Qt::LeftButton);
  EXPECT_EQ(PickSets.ActualPickCount, before);
}

TEST_F(FixedArrayPickingTest, TheQuestionsOfResetDifferencePickingAndZeroGeometry) {
  LoadThree();
  PickModeOn();
  PickSets.ActualPicks.LineGraphValues.resize(2);
  PickSets.ActualPickCount = 2;
  // The answer must be queued before the click, because the question is asked and answered inside
  // it.
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->ResetPick, Qt::LeftButton);
  EXPECT_EQ(Count("you want to reset all picks ?"), 1);
  EXPECT_EQ(PickSets.ActualPickCount, 2);
  // Difference picking declined keeps the picks and the kind.
  Dialogs::QueueAnswer(platform::mrNo);
  QTest::mouseClick(form->DifferencePick, Qt::LeftButton);
  EXPECT_EQ(PickSets.ActualPickCount, 2);
  EXPECT_TRUE(form->ManualPick->isChecked());
  // Accepted, it resets without the reset question.
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->DifferencePick, Qt::LeftButton);
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  EXPECT_EQ(Count("you want to reset all picks ?"), 1);
  EXPECT_TRUE(form->DifferencePick->isChecked());
  EXPECT_FALSE(form->RemoveButton->isEnabled());
  EXPECT_FALSE(form->RemoveDoublePicksButton->isEnabled());
  EXPECT_EQ(form->WorkingInfo->text(), "pick first the reference pick and then the investigation pick");
  // Yes to the reset question clears the picks.
  PickSets.ActualPicks.LineGraphValues.resize(1);
  PickSets.ActualPickCount = 1;
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->ResetPick, Qt::LeftButton);
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  // Pick mode is left here so that the next click on the same button enters it again with the new
  // lines. The geometry question comes at that moment.
  QTest::mouseClick(form->SpeedPick, Qt::LeftButton);
  // A line without receiver geometry of data type 1: Yes writes the file
  // header's coordinates into the current line's traces.
  Load({WriteLine("Z0.DAT", 0), WriteLine("Z5.DAT", 5)});
  const std::string line = Header.DataFileNames[10];
  // The current line sits in slot 10. Its header is read into the global Header first, so that
  // writing it back changes just the three fields set below.
  LoadFileHeaderOfSlot(10);
  Header.DataType = 1;
  Header.XStart = 100;
  // The end fits the line: 20 traces 0.5 m apart span 9.5 m, from 100 to 109.5.
  Header.XEnd = 109.5;
  ASSERT_TRUE(WriteFileHeaderRecord(true));
  Dialogs::QueueAnswer(platform::mrYes);
  QTest::mouseClick(form->SpeedPick, Qt::LeftButton);
  // The text is compared in full, so the spelling here has to match the dialog's letter for
  // letter.
  EXPECT_EQ(Count("traceheader receiver geometries are all 0 - automatic acutalizing based on the fileheader "
                  "coordinates??"),
            1);
  // The traces are read back from the file, which proves that the coordinates were written to disk
  // and not just kept in memory.
  const auto traces = testsupport::ReadSyntheticProfile(line);
  ASSERT_FALSE(traces.empty());
  EXPECT_NE(traces.back().Header.ReceiverX, 0) << "the current line's headers were rewritten";
}

// The slices must exist before the 3D picks can be looked for in their image. The second half then
// switches lines to see the set being exchanged.
TEST_F(FixedArrayPickingTest, ThreeDPicksShowInTheSliceAndAutomaticLoadBringsEachLinesFile) {
  LoadThree();
  form->TimeSliceStartTime->setText("0");
  form->TimeSliceEndTime->setText("80");
  form->TimeSliceSmoothing->setValue(10);
  QTest::mouseClick(form->TimeSliceGenerate, Qt::LeftButton);
  ASSERT_TRUE(FixedArray.TimeSlicesAvailable);
  PickModeOn();
  QTest::mouseClick(form->PickUse3DPicks, Qt::LeftButton);
  EXPECT_TRUE(form->PickViewAll->isEnabled());
  EXPECT_TRUE(FixedArrayPicks.UsePicks3D);
  // A pick on line 3 at the time of slice 1; one from a file with line 9.
  form->NumberOfProfiles->setValue(3);
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(4.0, 5));
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).ShotNo, 3);
  TPickRecord stray = PickAt(PickSets.ActualPicks, 1);
  stray.ShotNo = 9;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, stray);
  QTest::mouseClick(form->SpeedButton6, Qt::LeftButton);
  const auto& d = DisplayWindows;
  // PixelOf left the margins of the line image behind, so they are set for the slice before being
  // read. The reference d sees the new values.
  SetFixedArrayAxisMargins(PlotSettings.FlipYAxis);
  const int x = d.AxisMarginLeft + static_cast<int>(std::lround((PickAt(PickSets.ActualPicks, 1).Distance -
                                                                  d.WindowDistanceStart[12]) /
                                                                 d.WindowXPerPixel[12]));
  const int y = d.AxisMarginTop + static_cast<int>(std::lround((10 - d.WindowTimeStart[12]) / d.WindowYPerPixel[12]));
  EXPECT_EQ(form->Images.TimeSliceImagePick.Canvas().Pixel(x, y), form->PickColorPanelColor)
      << "the 3D pick lies at its line's cross position in the slice";
  // Each line shown brings its own pick file with "autom.load".
  form->NumberOfProfiles->setValue(1);
  WritePicks("L5_X.PCK", {2, 3, 4}, 1);
  QTest::mouseClick(form->PickAutoLoad, Qt::LeftButton);
  QTest::keyClicks(form->PickAutoLoadPostPosition, "_X");
  form->NumberOfProfiles->setValue(2);
  EXPECT_EQ(Traces(), (std::vector<int>{2, 3, 4}));
  form->NumberOfProfiles->setValue(3);
  EXPECT_EQ(PickSets.ActualPickCount, 0);
}

// numpy writes two lines with a Ricker event on t = t0 + p x; the follower,
// started by a click, picks every second trace within one sample of the
// analytic peak, and the autoscroll carries it past the shown section.
TEST_F(FixedArrayPickingTest, ThePhaseFollowerKeepsToTheAnalyticEventAlongTheWholeLine) {
  testsupport::TempDir dir;
  const int traces = 80, samples = 120;
  {
    // The inner block closes the stream, so the file is fully written before the script reads it.
    std::ofstream c(dir.file("case.txt"));
    c << traces << " " << samples << " 0.5 1 30 1.1 0.04\n";
  }
  const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/fixedarray/ricker_lines.py";
  // Any nonzero exit, be it a missing interpreter, a missing numpy or a failing script, skips the
  // test instead of failing it.
  if (std::system(("/usr/bin/python3 " + script + " " + dir.str() + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the independent check";
  // Reads one trace per text line, with its samples separated by blanks.
  const auto readRows = [&](const std::string& name) {
    std::vector<std::vector<float>> rows;
    std::ifstream in(dir.file(name));
    std::string text;
    while (std::getline(in, text)) {
      std::istringstream s(text);
      rows.emplace_back();
      float v = 0;
      while (s >> v) rows.back().push_back(v);
    }
    return rows;
  };
  std::vector<std::string> files;
  for (auto [name, crossing] : {std::pair{"line1.txt", 0.0}, std::pair{"line2.txt", 2.0}}) {
    const double cross = crossing;
    const auto rows = readRows(name);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(traces));
    testsupport::TSyntheticProfile p;
    p.Folder = env.File("proj/ROHDATA");
    p.Name = cross == 0 ? "R1.DAT" : "R2.DAT";
    p.Samples = samples;
    p.Traces = traces;
    p.TraceIncrement = 0.5f;
    // The callback counts from 1 and the rows from 0, hence the two subtractions. The rows are
    // captured by value, so the callback does not depend on the loop's local.
    p.Sample = [rows](int t, int i) { return rows[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(i - 1)]; };
    p.Parameters = [cross] {
      Header.YStart = Header.YEnd = cross;
      Header.TimeDimension = "ms";
    };
    files.push_back(testsupport::WriteSyntheticProfile(p));
  }
  std::map<int, double> peak;
  {
    std::ifstream in(dir.file("peaks.txt"));
    int t = 0;
    double time = 0;
    while (in >> t >> time) peak[t] = time;
  }
  Load(files);
  PickModeOn();
  QTest::mouseClick(form->PhaseFollower, Qt::LeftButton);
  // Zoomed three times along the line: the section shows a third of it.
  for (int i = 0; i < 2; ++i) QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  // The line is (80 - 1) * 0.5 = 39.5 m long. Less than half of it may be visible, otherwise the
  // follower could finish without the autoscroll.
  ASSERT_LT(DisplayWindows.WindowDistanceEnd[10], (traces - 1) * 0.5 / 2);
  form->NthPickEdit->setText("2");
  // 1.0 m is trace 3, and the click lands on its analytic peak. The follower runs inside this
  // click, so the checks below already see its end. Although it starts on an odd trace, the picks
  // are expected on even ones, from trace 2 on.
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(1.0, peak[3]));
  EXPECT_FALSE(form->PhaseFollowerActive->isEnabled()) << "the follower ended";
  EXPECT_FALSE(FixedArray.AutoScrollForward);
  EXPECT_EQ(form->HorScrollBar1->value(), form->HorScrollBar1->maximum()) << "the section moved to the line's end";
  std::set<int> picked;
  for (int i = 1; i <= PickSets.ActualPickCount; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    picked.insert(p.TraceNo);
    EXPECT_EQ(p.TraceNo % 2, 0) << "every second trace";
    EXPECT_NEAR(p.Time, peak[p.TraceNo], 1.0) << "trace " << p.TraceNo;
  }
  // Trace 40 lies at 19.5 m, beyond the third of the line shown at the start, and trace 80 is the
  // last one.
  EXPECT_TRUE(picked.count(2) && picked.count(40) && picked.count(traces)) << "the autoscroll carried it on";
  for (int t = 2; t <= traces; t += 2) EXPECT_TRUE(picked.count(t)) << "no pick on trace " << t;
}

// The follower runs inside the mouse click, so the test can only interfere through timers that
// fire while that loop handles events.
TEST_F(FixedArrayPickingTest, EscapeStopsARunningFollowerAndClosingWaitsForIt) {
  const int traces = 400;
  Settings.ScrollSize = 10;
  // A pulse with its maximum at sample 40 on all traces gives the follower a flat event that never
  // gets lost. Samples count from 1 at 1 ms, so the peak is at 39 ms, where the clicks go.
  Load({WriteLine("E0.DAT", 0, traces, [](int, int i) { return static_cast<float>(std::exp(-0.05 * (i - 40) * (i - 40))); }),
        WriteLine("E5.DAT", 5, traces)});
  PickModeOn();
  QTest::mouseClick(form->PhaseFollower, Qt::LeftButton);
  for (int i = 0; i < 3; ++i) QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  // Together with the 400 traces this delay keeps the follower busy well beyond the 150 ms after
  // which the timers fire.
  form->AutoScrollDelay->setValue(30);
  // Escape while the autoscroll carries the follower.
  QTimer::singleShot(150, form, [this] { QTest::keyClick(form->ProfileImage1View, Qt::Key_Escape); });
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(1.0, 39));
  EXPECT_FALSE(form->PhaseFollowerActive->isEnabled());
  EXPECT_GT(PickSets.ActualPickCount, 0);
  EXPECT_LT(PickAt(PickSets.ActualPicks, PickSets.ActualPickCount).TraceNo, traces) << "stopped before the end";
  EXPECT_TRUE(form->isVisible());
  // Closed while it runs, the window goes once the loop has returned.
  ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
  form->SetButtonClick(form->SetButton);
  form->SpeedButton10Click();
  for (int i = 0; i < 3; ++i) QTest::mouseClick(form->XZoomPlus, Qt::LeftButton);
  // The close request arrives in the middle of the follower's loop, which still uses the form. The
  // window may therefore disappear only after the loop has ended.
  QTimer::singleShot(150, form, [this] { form->close(); });
  QTest::mouseClick(form->ProfileImage1View, Qt::LeftButton, {}, PixelOf(1.0, 39));
  // Waits up to 20 times 20 ms and handles events meanwhile, since the postponed close may come
  // after the click has returned.
  for (int i = 0; i < 20 && form->isVisible(); ++i) QTest::qWait(20);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->FollowerSession);
}

} // namespace
