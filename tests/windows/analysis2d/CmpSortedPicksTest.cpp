// Picks on the CMP-sorted display of the 2D window, through its real
// controls: the "CMP" button, the sorting group and "show", the pick panel's
// "set" and "remove", presses on box 1 at the pixels of sorted traces. A pick
// set on a sorted trace belongs to the data-file trace that trace came from
// (its number and its distance on the line); it is drawn and found at that
// trace's place in every sorting and on the line itself.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/PickCommands.h"
#include "analysis2d/PhaseFollower.h"
#include "analysis2d/PickGestures.h"
#include "analysis2d/PickTools.h"
#include "datafile/SlotHeader.h"
#include "geometry/CmpGeometry.h"
#include "graphics/PickDrawing.h"
#include "interpretation/CmpSortedPicks.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "velocity/CmpPanel.h"
#include "velocity/CmpSorting.h"
#include "velocity/NmoStack.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using platform::Dialogs;

// Three shots at 0, 10 and 20 m, each into four channels 10, 20, 30 and
// 40 m ahead (an end-on spread), in shot order; traces 0.5 apart on the
// line, so data-file trace t lies at (t - 1) x 0.5.
//
// By hand: the midpoints are shot + 5, 10, 15, 20, so with a 0.5 m bin the
// CMPs 1..8 lie at 5, 10, ..., 40 m and hold
//   CMP 1: t1   CMP 2: t2   CMP 3: t3, t5   CMP 4: t4, t6
//   CMP 5: t7, t9   CMP 6: t8, t10   CMP 7: t11   CMP 8: t12.
// The receivers lie at 10, 20, ..., 60 m (receiver numbers 1..6); within a
// CMP the traces go by receiver number, so t5 (receiver 2) comes before t3
// (receiver 3), t6 before t4, t9 before t7 and t10 before t8. The CMP-sorted
// display, one trace a metre from 0, therefore shows
//   sorted trace: 1  2  3  4  5  6  7  8  9  10 11 12
//   data trace:   t1 t2 t5 t3 t6 t4 t9 t7 t10 t8 t11 t12
// and the shot-sorted display shows the traces in their own order.
constexpr int kShots = 3, kChannels = 4;
constexpr double kTraceIncrement = 0.5;

double ShotOf(int t) { return 10.0 * ((t - 1) / kChannels); }
double ReceiverOf(int t) { return ShotOf(t) + 10.0 * (1 + (t - 1) % kChannels); }

window2dtest::TLine EndOnLine(bool spikes = false) {
  window2dtest::TLine line;
  line.FormatCode = 3;
  line.Traces = kShots * kChannels;
  line.Samples = 16;
  line.TraceIncrement = static_cast<float>(kTraceIncrement);
  // One colour everywhere: a pick's symbol differs from the profile under it
  // wherever it lies.
  line.Sample = [](int, int) { return 0.0f; };
  // Or each trace t positive, with its one peak of 100 + t at sample t + 2.
  if (spikes) line.Sample = [](int t, int i) { return i == t + 2 ? 100.0f + static_cast<float>(t) : 1.0f; };
  line.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ShotX = ShotOf(t);
    h.ReceiverX = ReceiverOf(t);
    h.CmpX = (h.ShotX + h.ReceiverX) / 2;
    h.FieldRecordNumber = 101 + (t - 1) / kChannels;
  };
  return line;
}

// The data trace at each sorted trace of the CMP sorting, as worked out above.
const std::vector<int> kCmpOrder{1, 2, 5, 3, 6, 4, 9, 7, 10, 8, 11, 12};

int SortedTraceOf(int dataTrace) {
  for (std::size_t j = 0; j < kCmpOrder.size(); ++j)
    if (kCmpOrder[j] == dataTrace) return static_cast<int>(j) + 1;
  return 0;
}

class CmpSortedPicksTest : public window2dtest::WindowProjectTest {
protected:
  virtual bool Spikes() const { return false; }
  void SetUp() override {
    WindowProjectTest::SetUp();
    Settings.PlotDelay = 1;
    CmpPanel = TCmpPanelGlobals{};
    CmpGeometry = TCmpGeometry{};
    CmpSorting = TCmpSortingGlobals{};
    NmoStack = TNmoStackGlobals{};
    CursorCoordinates = TCursorCoordinateGlobals{};
    HideCmpSortedPicks();
    window = std::make_unique<TDataAnalysis>();
    window->show();
    window->resize(1600, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    line = Raw("LINE1.DAT", EndOnLine(Spikes()));
    window2dtest::ChooseFiles({line});
    window->rohdata1->trigger();
    ASSERT_EQ(Header.DataFileNames[1], line);
    Header.CmpBinSize = 0.5f;
    Header.OffsetBinSize = 0.0001f;
  }
  void TearDown() override {
    window.reset();
    CmpPanel = TCmpPanelGlobals{};
    CmpGeometry = TCmpGeometry{};
    CursorCoordinates = TCursorCoordinateGlobals{};
    HideCmpSortedPicks();
    PickToolPanel = {};
    PhaseFollowerOptions = {};
    window2dtest::ResetWindowGlobals();
  }
  void Press(QAbstractButton* b) {
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    QCoreApplication::processEvents();
  }
  void Press(const char* name) { Press(window->findChild<QAbstractButton*>(name)); }
  void Type(const char* edit, const char* text) {
    auto* e = window->findChild<QLineEdit*>(edit);
    ASSERT_NE(e, nullptr) << edit;
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }
  // "show" of the ensembles first..last of the sorting (0 CMP, 1 shot), of
  // `traces` traces.
  void ShowSorted(int sorting, const char* last, const char* first = "1", int traces = kShots * kChannels) {
    Press(("CMPSortingGroup_" + std::to_string(sorting)).c_str());
    Type("MinEnsembleEdit", first);
    Type("MaxEnsembleEdit", last);
    Type("DeltaEnsembleEdit", "1");
    Press("ShowCMP");
    ASSERT_TRUE(CursorCoordinates.CmpSortedShown) << Dialogs::LastText();
    ASSERT_EQ(Header.TraceCount, traces);
  }
  QPoint PixelOf(double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, 1, distance, time);
    return {x, y};
  }
  // A press on box 1 at the place of sorted trace j (one a metre from 0).
  void ClickSortedTrace(int j, double time) {
    QTest::mouseClick(window->Images[1], Qt::LeftButton, Qt::NoModifier, PixelOf(j - 1.0, time));
    QCoreApplication::processEvents();
  }
  // Pixels drawn over the profile within 4 pixels of p.
  static int MarksNear(QPoint p) {
    const QImage& a = DataAnalysisBox(1).Image->Picture().Picture();
    const QImage& b = DataAnalysisBox(1).Work->Picture().Picture();
    int n = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const QPoint q = p + QPoint(dx, dy);
        if (a.rect().contains(q) && b.rect().contains(q)) n += a.pixel(q) != b.pixel(q);
      }
    return n;
  }
  // Pixels of the pick colour shown in box 1 within 4 pixels of p (the
  // profile itself is of one other colour).
  static int PickPixelsNear(QPoint p) {
    const QImage& a = DataAnalysisBox(1).Image->Picture().Picture();
    const TColor c = PickDrawing.PickColorPanel;
    const QRgb pick = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                           static_cast<int>((c >> 16) & 0xFF));
    int n = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const QPoint q = p + QPoint(dx, dy);
        if (a.rect().contains(q)) n += (a.pixel(q) & 0xFFFFFF) == (pick & 0xFFFFFF);
      }
    return n;
  }
  static std::vector<std::int32_t> Traces() {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 1; i <= PickSets.ActualPickCount; ++i)
      v.push_back(PickAt(PickSets.ActualPicks, i).TraceNo);
    return v;
  }

  std::unique_ptr<TDataAnalysis> window;
  std::string line;
};

TEST_F(CmpSortedPicksTest, APickOnTheSortedDisplayBelongsToItsDataTraceInEverySorting) {
  Dialogs::Reset();
  Press("SpeedCMPProcessing");
  ASSERT_TRUE(window->SpeedCMPProcessing->isChecked());
  ShowSorted(0, "8");
  Press(window->SpeedPick);
  ASSERT_TRUE(PickPanelState.SpeedPickDown);
  ASSERT_TRUE(window->SetButton->isChecked());

  // Sorted trace 4 is data trace 3, sorted trace 9 data trace 10.
  ClickSortedTrace(4, 6);
  ClickSortedTrace(9, 6);
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{3, 10}));
  const TPickRecord& a = PickAt(PickSets.ActualPicks, 1);
  const TPickRecord& b = PickAt(PickSets.ActualPicks, 2);
  EXPECT_DOUBLE_EQ(a.Distance, 2 * kTraceIncrement);
  EXPECT_DOUBLE_EQ(b.Distance, 9 * kTraceIncrement);
  EXPECT_NEAR(a.Time, 6.0, 0.5);
  // The coordinates are those of the trace picked: t3 is shot 0 into 30 m.
  EXPECT_DOUBLE_EQ(a.ShotX, ShotOf(3));
  EXPECT_DOUBLE_EQ(a.RecX, ReceiverOf(3));
  EXPECT_DOUBLE_EQ(b.ShotX, ShotOf(10));
  EXPECT_DOUBLE_EQ(b.RecX, ReceiverOf(10));
  // Both drawn where they were pressed, nothing at their line distances.
  EXPECT_GT(MarksNear(PixelOf(3, 6)), 0);
  EXPECT_GT(MarksNear(PixelOf(8, 6)), 0);
  EXPECT_EQ(MarksNear(PixelOf(1, 6)), 0);
  EXPECT_EQ(MarksNear(PixelOf(4.5, 6)), 0);

  // A press on trace 3 picks data trace 5, which lies farther along the line
  // than data trace 3 on sorted trace 4: each sorted trace is its own.
  ClickSortedTrace(3, 10);
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{3, 10, 5}));
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 3).Distance, 4 * kTraceIncrement);

  // "change" at sorted trace 5 (4 m on the display) moves the pick nearest
  // along the display, that of sorted trace 4 (3 m), not that of sorted
  // trace 9, whose line distance (4.5) is nearer to 4 than pick 1's (1.0).
  Press(window->ChangeButton);
  ClickSortedTrace(5, 7);
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 1).Time, 7.0, 0.5);
  EXPECT_GT(MarksNear(PixelOf(3, 7)), 0);
  EXPECT_EQ(MarksNear(PixelOf(3, 6)), 0);
  EXPECT_NEAR(PickAt(PickSets.ActualPicks, 2).Time, 6.0, 0.5);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{3, 10, 5}));

  // "remove" at sorted trace 6 (5 m on the display) takes the pick nearest on
  // the display, that of sorted trace 4 (3 m) before that of sorted trace 9
  // (8 m), although pick 2's line distance (4.5) is nearer to 5 than pick 1's
  // (1.0).
  Press(window->RemoveButton);
  ClickSortedTrace(6, 6);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{10, 5}));
  EXPECT_EQ(MarksNear(PixelOf(3, 7)), 0);
  EXPECT_GT(MarksNear(PixelOf(8, 6)), 0);
  EXPECT_GT(MarksNear(PixelOf(2, 10)), 0);

  // Sorted by shot the traces stand in their own order: the picks of data
  // traces 10 and 5 are shown at sorted traces 10 and 5.
  ShowSorted(1, "3");
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{10, 5}));
  EXPECT_GT(PickPixelsNear(PixelOf(9, 6)), 0);
  EXPECT_GT(PickPixelsNear(PixelOf(4, 10)), 0);
  EXPECT_EQ(PickPixelsNear(PixelOf(8, 6)), 0);
  EXPECT_EQ(PickPixelsNear(PixelOf(2, 10)), 0);
  // And found there: "remove" at sorted trace 9 takes data trace 10's pick.
  ClickSortedTrace(9, 6);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{5}));
  EXPECT_GT(PickPixelsNear(PixelOf(4, 10)), 0);
  EXPECT_EQ(PickPixelsNear(PixelOf(9, 6)), 0);

  // Back on the line, the pick lies on data trace 5 at its distance 2 m.
  Press("SpeedCMPProcessing");
  ASSERT_FALSE(CursorCoordinates.CmpSortedShown);
  ASSERT_EQ(Header.DataFileNames[1], line);
  EXPECT_GT(PickPixelsNear(PixelOf(4 * kTraceIncrement, 10)), 0);
  EXPECT_EQ(PickPixelsNear(PixelOf(4, 10)), 0);
}

TEST_F(CmpSortedPicksTest, SomeEnsemblesShownPickDataTracesBeyondTheShownCount) {
  Dialogs::Reset();
  Press("SpeedCMPProcessing");
  // CMPs 5 and 6: the sorted traces t9, t7, t10, t8, four of them.
  ShowSorted(0, "6", "5", 4);
  Press(window->SpeedPick);
  ClickSortedTrace(3, 6);
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{10}));
  EXPECT_DOUBLE_EQ(PickAt(PickSets.ActualPicks, 1).Distance, 9 * kTraceIncrement);
  EXPECT_GT(MarksNear(PixelOf(2, 6)), 0);
  // CMPs 1 to 4 do not hold data trace 10: its pick is not shown there, and
  // "remove" there finds nothing.
  ShowSorted(0, "4", "1", 6);
  EXPECT_EQ(MarksNear(PixelOf(2, 6)), 0);
  Press(window->RemoveButton);
  ClickSortedTrace(3, 6);
  EXPECT_EQ(Traces(), (std::vector<std::int32_t>{10}));
  // Closed while sorted, the window takes the sorted display with it: a
  // later window's box 1 places picks by their own distances.
  window.reset();
  EXPECT_FALSE(CmpSortedWindow(1));
}

TEST_F(CmpSortedPicksTest, AContinuousDragOverSortedTracesFillsTheSkippedOnesWithTheirDataTraces) {
  Dialogs::Reset();
  Press("SpeedCMPProcessing");
  ShowSorted(0, "8");
  Press(window->SpeedPick);
  QTest::mouseClick(window->ContinuousPick, Qt::LeftButton, {},
                    QPoint(6, window->ContinuousPick->height() / 2));
  ASSERT_TRUE(window->ContinuousPick->isChecked());
  // Press on sorted trace 2, drag to sorted trace 6 in one move: the sorted
  // traces 3, 4 and 5 between them are filled, in display order. The step
  // back to sorted trace 5 sets nothing, although its data trace (6) lies
  // beyond that of sorted trace 6 (4) on the line.
  QWidget* box = window->Images[1];
  QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, PixelOf(1, 4));
  QTest::mouseMove(box, PixelOf(5, 8));
  QTest::mouseMove(box, PixelOf(4, 9));
  QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, PixelOf(4, 9));
  QCoreApplication::processEvents();
  const std::vector<std::int32_t> expected{kCmpOrder[1], kCmpOrder[2], kCmpOrder[3], kCmpOrder[4],
                                           kCmpOrder[5]};
  ASSERT_EQ(Traces(), expected);
  for (std::int32_t i = 1; i <= PickSets.ActualPickCount; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    SCOPED_TRACE("pick " + std::to_string(i));
    EXPECT_DOUBLE_EQ(p.Distance, (p.TraceNo - 1) * kTraceIncrement);
    EXPECT_DOUBLE_EQ(p.RecX, ReceiverOf(p.TraceNo));
    // The time runs straight from 4 to 8 over the sorted traces 2 to 6.
    const int j = SortedTraceOf(p.TraceNo);
    EXPECT_NEAR(p.Time, 4 + (j - 2) * 1.0, 0.6);
    EXPECT_GT(MarksNear(PixelOf(j - 1.0, p.Time)), 0);
  }
}

TEST_F(CmpSortedPicksTest, InterpolateFillsTheSortedTracesBetweenTheLastTwoPicks) {
  Dialogs::Reset();
  Press("SpeedCMPProcessing");
  ShowSorted(0, "8");
  Press(window->SpeedPick);
  // Picks on sorted traces 2 and 6 (data traces 2 and 4); "interpolate" puts
  // picks on sorted traces 3, 4 and 5 between them (data traces 5, 3, 6),
  // the last pick behind them.
  ClickSortedTrace(2, 4);
  ClickSortedTrace(6, 8);
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{2, 4}));
  Press(window->PickInterpolate);
  ASSERT_EQ(Traces(), (std::vector<std::int32_t>{2, 5, 3, 6, 4}));
  for (std::int32_t i = 2; i <= 4; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    SCOPED_TRACE("pick " + std::to_string(i));
    EXPECT_DOUBLE_EQ(p.Distance, (p.TraceNo - 1) * kTraceIncrement);
    EXPECT_NEAR(p.Time, 4 + (SortedTraceOf(p.TraceNo) - 2) * 1.0, 0.6);
    EXPECT_GT(MarksNear(PixelOf(SortedTraceOf(p.TraceNo) - 1.0, p.Time)), 0);
  }
}

class CmpSortedPickCorrectionTest : public CmpSortedPicksTest {
protected:
  bool Spikes() const override { return true; }
};

TEST_F(CmpSortedPickCorrectionTest, AutoCorrectionSearchesTheNeighboursOnTheSortedDisplay) {
  Dialogs::Reset();
  Press("SpeedCMPProcessing");
  ShowSorted(0, "8");
  Press(window->SpeedPick);
  Press(window->PickAutoCorrect);
  ASSERT_TRUE(window->PickAutoCorrect->isChecked());
  window->CorrectPicks->setCurrentIndex(2); // "corr.max/min.time"
  Settings.PickCorrectTraces = 1;
  // Sorted trace 7 is data trace 9, its peak at sample 11 (10 ms). Its
  // neighbours on the display are data traces 4 (sorted 6, peak at 5 ms) and
  // 7 (sorted 8, at 8 ms): the earliest, that of data trace 4, wins, so the
  // pick goes to data trace 4 at its line distance 1.5 with amplitude 104.
  // Data-file neighbours 8 and 10 peak later (9 and 11 ms) and would leave it.
  ClickSortedTrace(7, 8);
  ASSERT_EQ(PickSets.ActualPickCount, 1);
  const TPickRecord& p = PickAt(PickSets.ActualPicks, 1);
  EXPECT_EQ(p.TraceNo, 4);
  EXPECT_DOUBLE_EQ(p.Distance, 3 * kTraceIncrement);
  EXPECT_DOUBLE_EQ(p.Time, 5.0);
  EXPECT_FLOAT_EQ(p.Amplitude, 104.0f);
  EXPECT_DOUBLE_EQ(p.RecX, ReceiverOf(4));
}

TEST_F(CmpSortedPickCorrectionTest, ThePhaseFollowerWalksTheSortedTracesAndPicksTheirDataTraces) {
  Dialogs::Reset();
  Press("SpeedCMPProcessing");
  ShowSorted(0, "8");
  Press(window->SpeedPick);
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  Press(window->PhaseFollower);
  ASSERT_TRUE(window->PhaseFollower->isChecked());
  window->PickDiffEdit->clear();
  QTest::keyClicks(window->PickDiffEdit, "8");
  // From sorted trace 1 along the display: on each sorted trace the peak of
  // its data trace t at t + 1 ms, the pick on data trace t at its line
  // distance, in the order of the display.
  ClickSortedTrace(1, 3);
  const std::vector<std::int32_t> order(kCmpOrder.begin(), kCmpOrder.end());
  ASSERT_EQ(Traces(), order);
  for (std::int32_t i = 1; i <= PickSets.ActualPickCount; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    SCOPED_TRACE("pick " + std::to_string(i));
    EXPECT_DOUBLE_EQ(p.Time, p.TraceNo + 1.0);
    EXPECT_DOUBLE_EQ(p.Distance, (p.TraceNo - 1) * kTraceIncrement);
    EXPECT_FLOAT_EQ(p.Amplitude, 100.0f + static_cast<float>(p.TraceNo));
  }
}

} // namespace
