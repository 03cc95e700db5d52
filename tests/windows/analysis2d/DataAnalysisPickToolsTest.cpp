// The pick panel's tools on the window as the program builds it: phase
// correction, interpolation, marker picks, arrows, x-flip, undo, difference
// picking, the follower's edits, and the phase follower pressed in box 1 and
// stopped by a right press, Escape or a close.
#include "WindowTestFixture.h"

#include "analysis2d/Autoscroll.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/InteractionModes.h"
#include "analysis2d/PhaseFollower.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/PickTools.h"
#include "graphics/PickDrawing.h"
#include "interpretation/PickFiles.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using window2dtest::ChooseFiles;

// A positive lobe at sample Centre(t) over a slightly negative background.
window2dtest::TLine Reflector(int traces, int samples, std::function<double(int)> centre,
                              double width = 1.5) {
  window2dtest::TLine line;
  line.Traces = traces;
  line.Samples = samples;
  line.Sample = [centre, width](int t, int i) {
    const double u = (i - centre(t)) / width;
    return static_cast<float>(std::round(1000 * std::exp(-u * u)) - 10);
  };
  return line;
}

class DataAnalysisPickToolsTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    // The pick panel starts from the program's defaults in every test.
    PickMode = {};
    PickGestures = {};
    PickToolPanel = {};
    PhaseFollowerOptions = {};
    Settings.PlotDelay = 1;
    window = std::make_unique<TDataAnalysis>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    window2dtest::ResetWindowGlobals();
  }
  void Open(const window2dtest::TLine& line = {}) {
    ChooseFiles({Raw("LINE1.DAT", line)});
    window->rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
    QTest::mouseClick(window->SpeedPick, Qt::LeftButton);
    ASSERT_TRUE(PickPanelState.SpeedPickDown);
  }
  QWidget* Box() { return window->Images[1]; }
  QPoint PixelOf(double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, time);
    return {x, y};
  }
  void Click(double distance, double time, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Box(), button, Qt::NoModifier, PixelOf(distance, time));
  }
  void Press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  void Tick(QCheckBox* b) {
    ASSERT_NE(b, nullptr);
    Press(b);
  }
  QCheckBox* CheckBox(const char* name) { return window->findChild<QCheckBox*>(name); }
  static std::vector<std::int32_t> Traces() {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 1; i <= PickSets.ActualPickCount; ++i)
      v.push_back(PickAt(PickSets.ActualPicks, i).TraceNo);
    return v;
  }
  static const TPickRecord& Pick(int i) { return PickAt(PickSets.ActualPicks, i); }
  std::unique_ptr<TDataAnalysis> window;
};

TEST_F(DataAnalysisPickToolsTest, CorrectMovesPicksOntoTheExtremumOrZeroOfTheirPhase) {
  Open(Reflector(10, 40, [](int) { return 20.0; }));
  struct TCase {
    int Index;
    double Time;
  } cases[] = {
      {0, 19.0},
      // The lobe starts at sample 17 (8); sample 16 holds -9.
      {1, 16 - 8.0 / 17},
  };
  for (const TCase& c : cases) {
    PickPanelState.ConfirmPickActions = false;
    Press(window->ResetPick);
    Click(4, 18);
    ASSERT_EQ(PickSets.ActualPickCount, 1);
    window->CorrectPicks->setCurrentIndex(c.Index);
    Press(window->PickCorrectButton);
    EXPECT_NEAR(Pick(1).Time, c.Time, 1e-9) << c.Index;
  }
}

TEST_F(DataAnalysisPickToolsTest, InterpolateFillsTheLastGapOrAllGapsBackToNeighbours) {
  window2dtest::TLine line;
  line.Traces = 30;
  Open(line);
  for (double d : {9.0, 10.0, 19.0, 29.0})
    Click(d, 5);
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{10, 11, 20, 30}));
  Press(window->AllUpDown);
  Press(window->PickInterpolate);
  // 21..29 and 12..19 are filled; the pair 10, 11 ends the walk.
  EXPECT_EQ(PickSets.ActualPickCount, 4 + 9 + 8);

  PickPanelState.ConfirmPickActions = false;
  Press(window->ResetPick);
  Press(window->AllUpDown);
  Click(9, 5);
  Click(11, 8);
  Press(window->PickInterpolate);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{10, 11, 12}));
  // A right press in manual picking interpolates as well.
  Click(20, 8);
  Click(20, 8, Qt::RightButton);
  EXPECT_EQ(PickSets.ActualPickCount, 4 + 8);
}

TEST_F(DataAnalysisPickToolsTest, MarkerPicksArrowsAndXFlip) {
  window2dtest::TLine line;
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 3 || t == 7 ? 1 : 0; };
  Open(line);
  Press(window->PickCreateMarker);
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{3, 7}));
  EXPECT_DOUBLE_EQ(Pick(1).Time, Header.StartTime + 10 * Header.TimeIncrement);

  window->SpeedPickChangeValue->setValue(2);
  Press(window->SpeedPickDown);
  Press(window->SpeedPickRight);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{3, 9}));
  EXPECT_DOUBLE_EQ(Pick(2).Time, 10 + 2 * Header.TimeIncrement);
  EXPECT_DOUBLE_EQ(Pick(1).Time, 10);
  // With "all" and code-separated picking only the current code moves.
  Settings.PickUseCode = true;
  PickAt(PickSets.ActualPicks, 1).Code = PickSets.PickCode + 1;
  Press(window->AllUpDown);
  Press(window->SpeedPickUp);
  Press(window->SpeedPickLeft);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{3, 7}));
  EXPECT_DOUBLE_EQ(Pick(1).Time, 10);
  EXPECT_DOUBLE_EQ(Pick(2).Time, 10);

  const auto before = PickSets.ActualPicks.LineGraphValues;
  Press(window->XFlipPicks);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{8, 4}));
  Press(window->XFlipPicks);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(Pick(i).TraceNo, before[i - 1].TraceNo);
    EXPECT_DOUBLE_EQ(Pick(i).Distance, before[i - 1].Distance);
  }
}

TEST_F(DataAnalysisPickToolsTest, PerpendicularPicksLandOnTheTracesOfTheirCoordinates) {
  window2dtest::TLine line;
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.ShotX = h.ReceiverX = 10.0 * t; };
  Open(line);
  Settings.PickCorrXYCoordBin = 50;
  TotalLineGraphRecord other;
  std::int32_t count = 0;
  for (double x : {40.2, 500.0, 70.0}) {
    TPickRecord p{};
    p.ShotX = p.RecX = x;
    p.TraceNo = 1;
    p.Time = 4;
    AppendPick(other, count, p);
  }
  std::filesystem::create_directories(project.dir.path() / "LINEDATA");
  bool error = false;
  const std::string kept = PickFiles.LastPickFileName;
  WritePickFile(count, other, error, "CROSS");
  ASSERT_FALSE(error);
  const std::string file = PickFiles.LastPickFileName;
  PickFiles.LastPickFileName = kept;
  Click(2, 5);
  // "No" keeps the picks.
  platform::Dialogs::QueueAnswer(platform::mrNo);
  Press(window->LoadPerpendicularPicks);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{3}));
  platform::Dialogs::QueueAnswer(platform::mrYes);
  ChooseFiles({file});
  Press(window->LoadPerpendicularPicks);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{4, 7}));
  EXPECT_DOUBLE_EQ(Pick(1).Distance, 3);
}

TEST_F(DataAnalysisPickToolsTest, UndoBringsBackThePicksOfThePressBefore) {
  Open();
  EXPECT_FALSE(window->UndoPicksButton->isEnabled());
  Press(window->CheckUndoPicks);
  EXPECT_TRUE(window->UndoPicksButton->isEnabled());
  Click(2, 5);
  Click(5, 5);
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  Press(window->UndoPicksButton);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{3}));
  window->close();
  EXPECT_EQ(UndoPickCount(), 0);
}

TEST_F(DataAnalysisPickToolsTest, DifferencePickingAsksResetsAndPairsThePicks) {
  Open();
  Click(2, 5);
  platform::Dialogs::QueueAnswer(platform::mrNo);
  Press(window->DifferencePick);
  EXPECT_TRUE(window->ManualPick->isChecked());
  EXPECT_EQ(PickSets.ActualPickCount, 1);

  platform::Dialogs::QueueAnswer(platform::mrYes);
  Press(window->DifferencePick);
  EXPECT_TRUE(window->DifferencePick->isChecked());
  EXPECT_EQ(PickSets.ActualPickCount, 0);
  EXPECT_FALSE(window->RemoveButton->isEnabled());
  EXPECT_FALSE(window->RemoveDoublePicksButton->isEnabled());
  Click(2, 5);
  Click(6, 9);
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  // The investigation pick sits at its reference pick.
  EXPECT_DOUBLE_EQ(Pick(2).Distance, Pick(1).Distance);
  EXPECT_NEAR(Pick(2).Time, 9, 1);
}

// Pixels of box 1's picture in colour c within the rows top..bottom.
int PixelsOfColour(TColor c, int top, int bottom) {
  TCanvas& canvas = DataAnalysisBox(1).Image->Canvas();
  int count = 0;
  for (int y = std::max(0, top); y <= std::min(bottom, canvas.Height() - 1); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (canvas.Pixel(x, y) == c) ++count;
  return count;
}

TEST_F(DataAnalysisPickToolsTest, DifferencePairsShowTheirTimeDepthAndDistanceAboveTheSecondPick) {
  Open();
  PickPanelState.ConfirmPickActions = false;
  Press(window->DifferencePick);
  ASSERT_TRUE(window->DifferencePick->isChecked());
  // A colour the grey section never takes.
  constexpr TColor kText = 0x2E8B57;
  Settings.NumberFont.Color = kText;
  TCanvas& canvas = DataAnalysisBox(1).Image->Canvas();
  canvas.Font = Settings.NumberFont;
  const int h = canvas.TextHeight("H");
  struct TCase {
    bool Show, Distance;
    int Rows; // text rows above the pick
  } cases[] = {{false, false, 0}, {true, false, 2}, {true, true, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rows);
    Settings.Dialog.ShowPickDifferences = c.Show;
    Settings.Dialog.UsePickDiffDistance = c.Distance;
    Press(window->ResetPick);
    Click(4, 4);
    Click(4, 16);
    ASSERT_EQ(PickSets.ActualPickCount, 2);
    const int y = PixelOf(Pick(2).Distance, Pick(2).Time).y();
    // Nothing below the pair's second pick, the texts in the rows above.
    EXPECT_EQ(PixelsOfColour(kText, y + 2, y + 4 * h), 0);
    const int lowest = PixelsOfColour(kText, y - 2 * h, y);
    const int third = PixelsOfColour(kText, y - 4 * h - 2, y - 3 * h);
    EXPECT_EQ(lowest > 0, c.Show);
    EXPECT_EQ(third > 0, c.Distance);
  }
}

TEST_F(DataAnalysisPickToolsTest, UseCodeAndLayerShowColoursTellTheCodesApart) {
  Open();
  PickPanelState.ConfirmPickActions = false;
  Press(window->ResetPick);
  window->PickCodeEdit->setValue(3);
  Click(2, 10);
  window->PickCodeEdit->setValue(7);
  Click(6, 10);
  ASSERT_EQ(PickSets.ActualPickCount, 2);
  const TColor three = LayerShowColorOfCode(3), seven = LayerShowColorOfCode(7);
  const int y = PixelOf(2, 10).y();
  const int threeBefore = PixelsOfColour(three, y - 3, y + 3);

  Tick(CheckBox("PickUseCodeBox"));
  EXPECT_TRUE(Settings.PickUseCode);
  Tick(CheckBox("PickUseLayerShowColorsBox"));
  EXPECT_TRUE(Settings.PickUseLayerShowColors);
  // The pick of code 3 takes its layer-show colour, the current code 7 its own.
  EXPECT_GT(PixelsOfColour(three, y - 3, y + 3), threeBefore);
  EXPECT_EQ(PickDrawing.PickColorPanel, seven);
  // Removing with "use code" takes the nearest pick of the current code
  // and leaves the pick of the other code alone.
  Press(window->RemoveButton);
  Click(2, 10);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{3}));
  Click(6, 10);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{3}));

  Tick(CheckBox("PickUseLayerShowColorsBox"));
  Tick(CheckBox("PickUseCodeBox"));
  EXPECT_FALSE(Settings.PickUseCode);
  EXPECT_FALSE(Settings.PickUseLayerShowColors);
  EXPECT_EQ(PickDrawing.PickColorPanel, static_cast<TColor>(Settings.PicksColor));
}

TEST_F(DataAnalysisPickToolsTest, ContinuousChangeDragReplacesTheStretchAndFillsItsGap) {
  Open();
  Press(window->ContinuousPick);
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(1, 5));
  for (double d : {2.0, 3.0, 4.0, 5.0})
    QTest::mouseMove(Box(), PixelOf(d, 5));
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(5, 5));
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
  Press(window->ChangeButton);
  // The press changes the pick of trace 3; the drag to trace 6 replaces the
  // picks after it, the skipped traces on the line between.
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(2, 9));
  QTest::mouseMove(Box(), PixelOf(5, 15));
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(5, 15));
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{2, 3, 4, 5, 6}));
  const double t3 = Pick(2).Time, t6 = Pick(5).Time;
  EXPECT_NEAR(t3, 9, 1);
  EXPECT_NEAR(t6, 15, 1);
  EXPECT_NEAR(Pick(3).Time, t3 + (t6 - t3) / 3, 1e-9);
  EXPECT_NEAR(Pick(4).Time, t3 + 2 * (t6 - t3) / 3, 1e-9);
}

TEST_F(DataAnalysisPickToolsTest, FollowerEditsTakeNumbersAndKeepTheirValueOtherwise) {
  Open();
  struct TCase {
    const char* Text;
    int Nth;
  } cases[] = {{"3", 3}, {"", 3}, {"-", 3}, {"x", 3}, {"4.6", 5}};
  for (const TCase& c : cases) {
    window->NthPickEdit->clear();
    QTest::keyClicks(window->NthPickEdit, c.Text);
    EXPECT_EQ(PickMode.PhaseFollowerNthTrace, c.Nth) << c.Text;
  }
}

class DataAnalysisPhaseFollowerTest : public DataAnalysisPickToolsTest {
protected:
  // Each trace two samples later: the lobe of trace t peaks at time 4 + 2t.
  void OpenDipping(int traces = 40) {
    // Clicks of the test before on the same place would make the first
    // press here a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Open(Reflector(
        traces, 100, [](int t) { return 5.0 + 2 * t; }, 3));
    Press(window->PhaseFollower);
    window->PickDiffEdit->clear();
    QTest::keyClicks(window->PickDiffEdit, "8");
    ASSERT_TRUE(window->PhaseFollower->isChecked());
  }
  void Nth(const char* n) {
    window->NthPickEdit->clear();
    QTest::keyClicks(window->NthPickEdit, n);
  }
  // The lobe of trace t lies on the picture of box 1.
  bool Shown(int t) { return PixelOf(t - 1, 4 + 2 * t).y() <= DataAnalysisBox(1).Image->Height(); }
  // Runs f once the window is inside the follower's loop: the first round
  // of events is taken before the loop starts.
  void DuringTheRun(std::function<void()> f) {
    QTimer::singleShot(0, window.get(), [this, f] { QTimer::singleShot(0, window.get(), f); });
  }
  void FollowZoomedIn(bool flipped);
};

TEST_F(DataAnalysisPhaseFollowerTest, FollowsTheDipOnEveryNthTraceWhileItIsShown) {
  OpenDipping();
  // Points below the picture or left of its data area are not shown.
  const double ypp = DisplayWindows.WindowYPerPixel[1];
  const double below = DisplayWindows.WindowTimeStart[1] + (DataAnalysisBox(1).Image->Height() + 2) * ypp;
  EXPECT_FALSE(IsTimeVisibleInWindow(1, below, 5));
  EXPECT_FALSE(IsTimeVisibleInWindow(1, 10, DisplayWindows.WindowDistanceStart[1] - 5));
  EXPECT_TRUE(IsTimeVisibleInWindow(1, 10, 5));
  struct TCase {
    const char* Nth;
    int FirstTrace;
  } cases[] = {{"1", 3}, {"5", 6}};
  for (const TCase& c : cases) {
    PickPanelState.ConfirmPickActions = false;
    Press(window->ResetPick);
    Nth(c.Nth);
    Press(window->SetButton);
    Click(2, 10);
    const int n = std::atoi(c.Nth);
    int last = c.FirstTrace;
    while (last + 1 <= 40 && Shown(last + 1))
      ++last;
    std::vector<std::int32_t> expected{c.FirstTrace};
    for (int t = c.FirstTrace + 1; t <= last; ++t)
      if (t % n == 0) expected.push_back(t);
    EXPECT_EQ(Traces(), expected) << c.Nth;
    for (int i = 1; i <= PickSets.ActualPickCount; ++i)
      EXPECT_DOUBLE_EQ(Pick(i).Time, 4 + 2 * Pick(i).TraceNo) << c.Nth;
    EXPECT_FALSE(window->PhaseFollowerActive->isEnabled());
    // Further runs change the picks of the first.
    EXPECT_TRUE(window->ChangeButton->isChecked());
  }
}

TEST_F(DataAnalysisPhaseFollowerTest, RightPressEscapeAndTheButtonStopARunningFollower) {
  OpenDipping();
  window->PhaseFollowerDelay->setValue(1);
  const int full = 40 - 3 + 1;
  enum { kRight, kEscape, kButton };
  for (int way : {kRight, kEscape, kButton}) {
    PickPanelState.ConfirmPickActions = false;
    Press(window->ResetPick);
    Press(window->SetButton);
    DuringTheRun([this, way] {
      EXPECT_TRUE(window->PhaseFollowerActive->isEnabled());
      if (way == kRight)
        Click(30, 60, Qt::RightButton);
      else if (way == kEscape)
        QTest::keyClick(window.get(), Qt::Key_Escape);
      else
        QTest::mouseClick(window->PhaseFollowerActive, Qt::LeftButton);
    });
    Click(2, 10);
    EXPECT_GE(PickSets.ActualPickCount, 1) << way;
    EXPECT_LT(PickSets.ActualPickCount, full) << way;
    EXPECT_FALSE(window->PhaseFollowerActive->isEnabled()) << way;
    EXPECT_FALSE(PhaseFollowerSessionActive());
  }
}

TEST_F(DataAnalysisPhaseFollowerTest, OtherCommandsWaitAndACloseComesAfterTheRun) {
  OpenDipping();
  window->PhaseFollowerDelay->setValue(1);
  PickPanelState.ConfirmPickActions = false;
  // "reset" pressed during the run is not taken.
  DuringTheRun([this] { QTest::mouseClick(window->ResetPick, Qt::LeftButton); });
  Click(2, 10);
  EXPECT_EQ(PickSets.ActualPickCount, 40 - 3 + 1);

  Press(window->ResetPick);
  Press(window->SetButton);
  DuringTheRun([this] { window->close(); });
  Click(2, 10);
  EXPECT_GE(PickSets.ActualPickCount, 1);
  EXPECT_LT(PickSets.ActualPickCount, 40 - 3 + 1);
  QTest::qWait(50);
  EXPECT_FALSE(window->isVisible());
}

// The zoomed picture holds the whole line: the run goes through to its end.
TEST_F(DataAnalysisPhaseFollowerTest, AZoomedSectionIsFollowedToTheEndOfTheLine) {
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  Open(Reflector(200, 40, [](int) { return 20.0; }));
  Press(window->PhaseFollower);
  PlotSettings.ZoomX = 4;
  window->SpeedButton6->click();
  ASSERT_GT(DataAnalysisBox(1).HorScrollBar.Max, 0);
  Click(2, 19);
  const std::vector<std::int32_t> traces = Traces();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.front(), 3);
  EXPECT_EQ(traces.back(), 200);
  EXPECT_EQ(PickSets.ActualPickCount, 200 - 3 + 1);
  EXPECT_FALSE(AutoscrollRunning());
  EXPECT_FALSE(PickMode.PhaseFollowerRunning);
}

// Zoomed in with the zoom button, box 1 shows only a part of the line: the
// follower leaves it across the edge ahead of it (the right one, or the
// left one with the distance axis flipped), the autoscroll carries it on,
// and it ends at the last trace. (Setting the zoom factor and replotting
// with "Plot" keeps the shown section's geometry: the whole line again.)
void DataAnalysisPhaseFollowerTest::FollowZoomedIn(bool flipped) {
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  PlotSettings.FlipXAxis = flipped;
  Open(Reflector(200, 40, [](int) { return 5.0; }));
  Press(window->PhaseFollower);
  for (int k = 0; k < 15; ++k)
    QTest::mouseClick(window->SpeedButton12, Qt::LeftButton);
  ASSERT_GT(PlotSettings.ZoomX, 4);
  const TDisplayWindows& d = DisplayWindows;
  // The shown part ends long before the line does.
  ASSERT_LT(d.WindowDistanceEnd[1], 60);
  ASSERT_TRUE(IsTimeVisibleInWindow(1, 4, 2));
  const int stepsBefore = Autoscroll.Steps;
  Click(2, 4);
  const std::vector<std::int32_t> traces = Traces();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.front(), 3);
  EXPECT_EQ(traces.back(), 200);
  EXPECT_EQ(PickSets.ActualPickCount, 200 - 3 + 1);
  for (int i = 1; i <= PickSets.ActualPickCount; ++i)
    ASSERT_DOUBLE_EQ(Pick(i).Time, 4) << i;
  EXPECT_GT(Autoscroll.Steps, stepsBefore);
  // The section was scrolled on to where the line ends.
  EXPECT_GT(d.WindowDistanceEnd[1], 190);
  EXPECT_FALSE(AutoscrollRunning());
  EXPECT_FALSE(PickMode.PhaseFollowerRunning);
  EXPECT_FALSE(window->PhaseFollowerActive->isEnabled());
  PlotSettings.FlipXAxis = false;
}

TEST_F(DataAnalysisPhaseFollowerTest, TheAutoscrollCarriesTheFollowerAcrossTheRightEdge) {
  FollowZoomedIn(false);
}

TEST_F(DataAnalysisPhaseFollowerTest, TheAutoscrollCarriesTheFollowerAcrossTheLeftEdgeOfAFlippedAxis) {
  FollowZoomedIn(true);
}

} // namespace
