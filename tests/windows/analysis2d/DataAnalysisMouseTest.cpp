// The 2D window's mouse layer through its real controls: mouse presses,
// moves and releases on the boxes, the tool-bar buttons and menu items of
// autoscroll, zoom steps, the magnifier and the stored zoom, and the keys.
#include "WindowTestFixture.h"

#include "analysis2d/Autoscroll.h"
#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "analysis2d/MouseGestures.h"
#include "analysis2d/MouseReadouts.h"
#include "analysis2d/PlotScaleZoom.h"
#include "analysis2d/ViewCommands.h"
#include "base/TextRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceHeaderArrays.h"
#include "model/DisplayWindows.h"
#include "model/EditValues.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "platform/TextFile.h"
#include "procdialogs/DialogVariants.h"
#include "procdialogs/TraceEditDialog.h"
#include "shell/SystemRoutines.h"
#include "windows/analysis2d/DataAnalysisForm.h"
#include "windows/graphics/DataZoomForm.h"
#include "windows/procdialogs/TraceInterpolationForm.h"
#include "windows/shell/WindowRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QMenu>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <memory>

namespace {

using platform::Dialogs;
using window2dtest::ChooseFiles;

// Drives the 2D window with simulated mouse and key events and checks what they leave in the
// shared globals, the read-out lists and the box pictures. A test loads a synthetic line, turns
// data positions into pixels, sends events to a box and compares the results, often by the pixels
// in which the shown picture differs from its clean copy. On these lines trace n lies at distance
// n - 1 and sample n at time n - 1, so expected numbers can be worked out by hand. Tests with a
// processing dialog register it in Windows before they drag, and the gesture then feeds that
// dialog. Settings and gesture state are global, so the fixture resets them around each test.
std::string Line(QListWidget* list, int i) { return list->item(i)->text().toStdString(); }

class DataAnalysisMouseTest : public window2dtest::WindowProjectTest {
protected:
  // A plot delay of 1 lets each move through to the slow updates; the throttle test below raises
  // it to 3 and then sees only every third move arrive.
  void SetUp() override {
    WindowProjectTest::SetUp();
    SystemRoutines = TSystemRoutineGlobals{};
    Settings.PlotDelay = 1;
  }
  // The window is destroyed before the globals are reset, so it never works on state that has been
  // cleared beneath it.
  void TearDown() override {
    window.reset();
    window2dtest::ResetWindowGlobals();
  }
  // Builds the window on first use and returns the same one afterwards, so a test can set globals
  // before it exists. The exposure check is an EXPECT because the fatal ASSERT form needs a
  // function that returns void.
  TDataAnalysis& Window() {
    if (!window) {
      window = std::make_unique<TDataAnalysis>();
      // Moves reach the boxes of a shown window only; wide enough for the
      // tool buttons in one row, so the boxes keep their height.
      window->resize(2400, 700);
      window->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    return *window;
  }
  // Opens a line of the given traces into box 1.
  void Open(int traces = 10) {
    window2dtest::TLine line;
    line.Traces = traces;
    Window();
    ChooseFiles({Raw("LINE1.DAT", line)});
    Window().rohdata1->trigger();
    ASSERT_FALSE(Header.DataFileNames[1].empty());
  }
  // The pixel holds for the zoom, flip and scroll position at the time of the call. After any of
  // these changes it must be worked out again.
  QPoint PixelOf(double distance, double time, int box = 1) {
    int x = 0, y = 0;
    DataToPixel(x, y, box, distance, time);
    return {x, y};
  }
  // The data under a pixel of box 1.
  struct TData {
    double X = 0, Y = 0, Distance = 0, Time = 0;
  };
  // The way back from PixelOf. A pixel covers a small range of data, so the value read there
  // differs slightly from the one that chose the pixel; tests of exact read-out texts therefore
  // compare with this result and not with the round number. Depth and both amplitudes are dropped.
  TData DataAt(QPoint p) {
    TData d;
    double depth = 0, second = 0;
    float amplitude = 0;
    PixelToDataAndAmplitude(p.x(), p.y(), 1, d.X, d.Y, d.Distance, d.Time, depth, amplitude, second);
    return d;
  }
  QWidget* Box(int n = 1) { return Window().Images[static_cast<std::size_t>(n)]; }
  void Move(QPoint p, int n = 1) { QTest::mouseMove(Box(n), p); }
  // The move to the middle makes the gesture draw one intermediate shape, which the next move has
  // to erase, so each drag also exercises the redraw. The last move already reaches the release
  // pixel.
  void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(Box(), button, Qt::NoModifier, from);
    QTest::mouseMove(Box(), (from + to) / 2);
    QTest::mouseMove(Box(), to);
    QTest::mouseRelease(Box(), button, Qt::NoModifier, to);
  }
  // Pixels where box n's shown picture differs from its clean copy.
  std::vector<QPoint> Marks(int n = 1) {
    // An empty result means that no overlay is left on the picture. Whatever a gesture has merged
    // into the clean copy no longer counts as a mark.
    const QImage& a = DataAnalysisBox(n).Image->Picture().Picture();
    const QImage& b = DataAnalysisBox(n).Work->Picture().Picture();
    std::vector<QPoint> marks;
    // Only the area common to both pictures is compared, so a difference in size is not reported
    // and no pixel outside either picture is read.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
      for (int x = 0; x < std::min(a.width(), b.width()); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) marks.emplace_back(x, y);
    return marks;
  }
  std::unique_ptr<TDataAnalysis> window;
};

TEST_F(DataAnalysisMouseTest, AMoveShowsWhatLiesUnderTheCursorAndTheMarginChangesNothing) {
  Open();
  Window().ShowAmplitudes->trigger();
  ASSERT_TRUE(Settings.DataAnalysis.ShowAmplitudes);
  Window().TraceHeaderDistancies1->trigger();
  // Trace 4 lies at distance 3, sample 6 at time 5.
  const QPoint p = PixelOf(3, 5);
  Move(p);
  const TData d = DataAt(p);
  EXPECT_EQ(CursorCoordinates.CurrentTraceNumber, 4);
  EXPECT_EQ(CursorCoordinates.CurrentSampleNumber, 6);
  EXPECT_EQ(Window().WorkingInfo->text().toStdString(), "sample: 6 trace: 4");
  EXPECT_EQ(Line(Window().ShowCoordinates, 0), "x: " + ReadoutNumberText(d.X));
  EXPECT_EQ(Line(Window().ShowCoordinates, 1), "y: " + ReadoutNumberText(d.Y));
  // The trace header's distance of trace 4.
  EXPECT_EQ(Line(Window().ShowCoordinates, 2), "dist: " + ReadoutNumberText(3));
  // For trace 4 and sample 6 this is 148 + 66 = 214, 214 % 200 = 14, and 14 - 100 = -86.
  const float expected = static_cast<float>((4 * 37 + 6 * 11) % 200 - 100);
  EXPECT_EQ(Line(Window().ShowDepthAmplitude, 0), "A: " + ReadoutNumberText(expected));
  // The trace under the cursor stays in the trace buffer.
  EXPECT_EQ(TraceIo.TraceSamples[6], expected);

  // Over the axis margins nothing changes.
  const QPoint above(PixelOf(7, 5).x(), DisplayWindows.AxisMarginTop / 2);
  Move(QPoint(DisplayWindows.AxisMarginLeft / 2, PixelOf(3, 5).y()));
  // This pixel lies in the top margin but at distance 7, which would read trace 8. Trace 4 staying
  // current shows that the time was tested as well as the distance.
  Move(above);
  EXPECT_EQ(CursorCoordinates.CurrentTraceNumber, 4);
  EXPECT_EQ(Line(Window().ShowCoordinates, 0), "x: " + ReadoutNumberText(d.X));
  // With a reduction velocity the time is not tested.
  PlotSettings.UseReductionVelocity = true;
  // One pixel further right gives a real change of position and also a new x value, so an updated
  // read-out can be told from the old one.
  const QPoint aboveNext = above + QPoint(1, 0);
  Move(aboveNext);
  EXPECT_EQ(Line(Window().ShowCoordinates, 0), "x: " + ReadoutNumberText(DataAt(aboveNext).X));
  EXPECT_NE(Line(Window().ShowCoordinates, 0), "x: " + ReadoutNumberText(d.X));
}

TEST_F(DataAnalysisMouseTest, WithoutAProfileAMoveReadsNothing) {
  Window();
  Move(QPoint(60, 60));
  // Traces are numbered from 1, so 0 stands for no trace read. The move count stays 0 too: such a
  // move is dropped before it is counted.
  EXPECT_EQ(CursorCoordinates.CurrentTraceNumber, 0);
  EXPECT_EQ(Line(Window().ShowCoordinates, 0), "");
  EXPECT_EQ(MouseReadouts.MouseMoveCount, 0);
}

TEST_F(DataAnalysisMouseTest, TheInformationListFollowsTheCursor) {
  Open();
  Window().traceinformations->trigger();
  // The information list needs the amplitude read-out, so choosing it ticks that item as well.
  EXPECT_TRUE(Window().ShowAmplitudes->isChecked());
  const QPoint p = PixelOf(2, 4);
  Move(p);
  QListWidget* list = Window().TraceInformationsListBox;
  ASSERT_EQ(list->count(), 5);
  // Distance 2 is trace 3 and time 4 is sample 5. Whole numbers are shown with three decimals
  // here, unlike in the "sample: trace:" line.
  EXPECT_EQ(Line(list, 0), "trace no: 3.000");
  EXPECT_EQ(Line(list, 1), "sample no: 5.000");
  EXPECT_EQ(Line(list, 2), "dist.: " + InformationNumberText(DataAt(p).Distance));
  EXPECT_EQ(Line(list, 3), "time: " + InformationNumberText(DataAt(p).Time));
  // The list sits 5 pixels right of and below the cursor. The cursor position is relative to the
  // box, so the box's own offset in the window is added.
  EXPECT_EQ(list->pos(), QPoint(p.x() + DataAnalysisBox(1).Left + 5, p.y() + DataAnalysisBox(1).Top + 5));
}

TEST_F(DataAnalysisMouseTest, AnOverlaidSecondLineShowsItsAmplitudeInPlaceOfTheDepth) {
  Open();
  window2dtest::TLine second;
  // The value names its own origin: trace 4, sample 6 gives 4 * 1000 + 6 = 4006, so a wrong trace
  // or sample would show at once in the digits.
  second.Sample = [](int t, int i) { return static_cast<float>(t * 1000 + i); };
  ChooseFiles({Raw("LINE2.DAT", second)});
  Window().rohdata2->trigger();
  QTest::mouseClick(Window().OverlaySplit, Qt::LeftButton);
  ASSERT_TRUE(DisplayWindows.OverlaySplit && PlotSettings.ShowSecondLine);
  Window().ShowAmplitudes->trigger();
  // With the depth axis on, the second row has a depth to show, which the second line's amplitude
  // has to replace.
  PlotSettings.ShowDepthAxis = true;
  Move(PixelOf(3, 5));
  EXPECT_EQ(Line(Window().ShowDepthAmplitude, 1), "A2: " + ReadoutNumberText(4006));
  // rfind with start position 0 returns 0 only if the text begins with "A: ", so the first line's
  // amplitude keeps its row.
  EXPECT_EQ(Line(Window().ShowDepthAmplitude, 0).rfind("A: ", 0), 0u);
}

TEST_F(DataAnalysisMouseTest, TheCursorOfBoxOneIsMarkedInTheSecondBox) {
  Open();
  ChooseFiles({Raw("LINE2.DAT")});
  Window().rohdata2->trigger();
  QTest::mouseClick(Window().HorizontalSplit, Qt::LeftButton);
  Window().ShowCursorInSecondWindow->trigger();
  const QPoint p = PixelOf(4, 8);
  Move(p);
  // The marks are taken before the next move, since that move erases them. Both lines have the
  // default size, so the cursor's pixel in box 1 is also the expected centre of the mark in box 2.
  std::vector<QPoint> marks = Marks(2);
  ASSERT_FALSE(marks.empty());
  for (const QPoint& m : marks) {
    EXPECT_LE(std::abs(m.x() - p.x()), 8);
    EXPECT_LE(std::abs(m.y() - p.y()), 10);
  }
  // The next move leaves only the new mark.
  const QPoint q = PixelOf(7, 14);
  Move(q);
  // Distances 4 and 7 lie further apart than the mark is wide, so any rest of the first mark would
  // fail here.
  for (const QPoint& m : Marks(2))
    EXPECT_LE(std::abs(m.x() - q.x()), 8);
}

TEST_F(DataAnalysisMouseTest, ThePlotDelayThrottlesTheSlowUpdates) {
  Open();
  Settings.PlotDelay = 3;
  int updates = 0;
  // The callback refers to the local counter, so the services are put back to their defaults
  // before the test ends.
  MouseReadoutServices.UpdateWiggleWindow = [&updates](double, double, double, int w) {
    ++updates;
    EXPECT_EQ(w, 1);
  };
  Window().WiggleWindow1->setCheckable(true);
  Window().WiggleWindow1->setChecked(true);
  // Both remainders change from step to step, so each of the nine moves goes to a new pixel. With
  // a delay of 3 they give 9 / 3 = 3 updates.
  for (int k = 0; k < 9; ++k)
    Move(PixelOf(1 + k % 5, 3 + k % 4));
  EXPECT_EQ(updates, 3);
  MouseReadoutServices = TMouseReadoutServices{};
}

TEST_F(DataAnalysisMouseTest, TheLargeCrossLeavesNoTraceOfTheLastOne) {
  Open();
  Window().LargeCross1->trigger();
  // This first cross exists only to be erased: its row and column differ from those of the second,
  // so leftovers would lie off the lines checked below.
  Move(PixelOf(2, 4));
  const QPoint p = PixelOf(6, 12);
  Move(p);
  const std::vector<QPoint> marks = Marks();
  ASSERT_FALSE(marks.empty());
  for (const QPoint& m : marks)
    EXPECT_TRUE(m.x() == p.x() || m.y() == p.y()) << m.x() << "," << m.y();
}

TEST_F(DataAnalysisMouseTest, TheCrossOfAStackedDisplayRunsThroughBothBoxes) {
  Open();
  ChooseFiles({Raw("LINE2.DAT")});
  Window().rohdata2->trigger();
  QTest::mouseClick(Window().VerticalSplit, Qt::LeftButton);
  ASSERT_TRUE(DisplayWindows.VerticalSplit && PlotSettings.ShowSecondLine);
  Window().LargeCross1->trigger();
  Move(PixelOf(2, 4));
  const QPoint p = PixelOf(5, 10);
  Move(p);
  const std::vector<QPoint> second = Marks(2);
  ASSERT_FALSE(second.empty());
  // The cursor is in box 1, so its row means nothing in box 2: there only the vertical line is
  // drawn. Box 1 shows both lines of the cross.
  for (const QPoint& m : second)
    EXPECT_EQ(m.x(), p.x());
  for (const QPoint& m : Marks(1))
    EXPECT_TRUE(m.x() == p.x() || m.y() == p.y());
}

TEST_F(DataAnalysisMouseTest, ADraggedRectangleOverHalfTheWidthDoublesTheZoom) {
  Open();
  Window().ManualZoom1->trigger();
  ASSERT_TRUE(PlotScaleZoom.ManualZoomActive);
  const int left = DisplayWindows.AxisMarginLeft;
  const int width = DataAnalysisBox(1).Image->Width() - left - DisplayWindows.AxisMarginRight;
  const int top = DisplayWindows.AxisMarginTop;
  const int height = DataAnalysisBox(1).Image->Height() - top - DisplayWindows.AxisMarginBottom;
  // The rectangle takes half of the data width but nearly the full height, so the x zoom is the
  // one that has to change: width / (width / 2) is about 2.
  const QPoint from(left, top), to(left + width / 2, top + height - 2);
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, from);
  // Draws a small first rectangle, whose lower right corner lies well inside the final one and
  // would be seen if it were not erased.
  QTest::mouseMove(Box(), from + QPoint(20, 20));
  QTest::mouseMove(Box(), to);
  // The first rubber rectangle is gone; the second is drawn whole.
  const std::vector<QPoint> marks = Marks();
  ASSERT_FALSE(marks.empty());
  // Looks up single pixels. The middles of the top and the left edge are asked for, because corner
  // pixels alone would not show that the edges are drawn through.
  const auto marked = [&marks](QPoint q) { return std::find(marks.begin(), marks.end(), q) != marks.end(); };
  EXPECT_TRUE(marked(QPoint((from.x() + to.x()) / 2, from.y())));
  EXPECT_TRUE(marked(QPoint(from.x(), (from.y() + to.y()) / 2)));
  // Each mark must lie within 2 pixels of a line through one of the four edges, which allows for
  // the pen width but not for a filled interior or an old outline.
  for (const QPoint& m : marks)
    ASSERT_TRUE(std::abs(m.x() - from.x()) <= 2 || std::abs(m.x() - to.x()) <= 2 ||
                std::abs(m.y() - from.y()) <= 2 || std::abs(m.y() - to.y()) <= 2)
        << m.x() << "," << m.y() << " from " << from.x() << "," << from.y() << " to " << to.x() << ","
        << to.y();
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_NEAR(PlotSettings.ZoomX, 2.0f, 0.05f);
  // A release uses up the armed zoom: the gesture flags are cleared and the tool button comes up,
  // so the next drag does not zoom again.
  EXPECT_FALSE(PlotScaleZoom.ManualZoomActive);
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  EXPECT_FALSE(Window().SpeedButton9->isChecked());
}

// The view shows the dragged rectangle along both axes: its distance range
// and its time range, not the time range from time 0.
TEST_F(DataAnalysisMouseTest, ADraggedRectangleBecomesTheShownSectionOnBothAxes) {
  // With 60 traces and 80 samples, the part cut out of the middle still holds many whole
  // increments, so snapping to them stays small beside the section.
  window2dtest::TLine line;
  line.Traces = 60;
  line.Samples = 80;
  Window();
  ChooseFiles({Raw("LONG.DAT", line)});
  Window().rohdata1->trigger();
  ASSERT_FALSE(Header.DataFileNames[1].empty());
  const int left = DisplayWindows.AxisMarginLeft;
  const int top = DisplayWindows.AxisMarginTop;
  // The last pixel inside the data area, hence the extra 1; one pixel further would already lie in
  // the margin.
  const int right = DataAnalysisBox(1).Image->Width() - DisplayWindows.AxisMarginRight - 1;
  const int bottom = DataAnalysisBox(1).Image->Height() - DisplayWindows.AxisMarginBottom - 1;
  // The section before the zoom, read at its two corners, gives the data width of one pixel. The
  // tolerances below are built from it.
  const TData whole1 = DataAt({left, top}), whole2 = DataAt({right, bottom});
  const double distanceStep = (whole2.Distance - whole1.Distance) / (right - left);
  const double timeStep = (whole2.Time - whole1.Time) / (bottom - top);
  // A rectangle in the middle of the section, dragged from its lower right.
  const QPoint from(left + (right - left) * 3 / 4, top + (bottom - top) * 3 / 4);
  const QPoint to(left + (right - left) / 4, top + (bottom - top) / 3);
  // The drag runs from lower right to upper left, so its end is the corner with the smaller
  // distance and time. The corners are read now, because the same pixels show other data after the
  // zoom.
  const TData corner1 = DataAt(to), corner2 = DataAt(from);
  // Makes sure that the rectangle starts clearly below the top of the section; otherwise a zoom
  // that began at time 0 could pass as well.
  ASSERT_GT(corner1.Time, whole1.Time + 5 * timeStep);
  QTest::mouseClick(Window().SpeedButton9, Qt::LeftButton);
  ASSERT_TRUE(PlotScaleZoom.ManualZoomActive);
  Drag(from, to);
  EXPECT_FALSE(PlotScaleZoom.ManualZoomActive);
  // The same two corner pixels are read again; they must now show the data that lay under the
  // corners of the rectangle.
  const TData shown1 = DataAt({left, top}), shown2 = DataAt({right, bottom});
  // Both ends within a trace and a sample (the section snaps to whole
  // increments) and within the pixels of the rectangle's edges.
  const double distanceSlack = std::max(1.0, 2 * distanceStep) + 1e-6;
  // The larger of one sample and two old pixels: the section snaps to whole samples, and each
  // rectangle edge is only known to the pixel. The tiny addend absorbs floating-point noise.
  const double timeSlack = std::max(static_cast<double>(Header.TimeIncrement), 2 * timeStep) + 1e-6;
  EXPECT_NEAR(shown1.Distance, corner1.Distance, distanceSlack);
  EXPECT_NEAR(shown2.Distance, corner2.Distance, distanceSlack);
  EXPECT_NEAR(shown1.Time, corner1.Time, timeSlack);
  EXPECT_NEAR(shown2.Time, corner2.Time, timeSlack);
}

TEST_F(DataAnalysisMouseTest, AZeroSizeRectangleOnlyEndsTheArmedZoom) {
  Open();
  QTest::mouseClick(Window().SpeedButton9, Qt::LeftButton);
  ASSERT_TRUE(PlotScaleZoom.ManualZoomActive);
  // Press and release share one pixel with no move between, so the rectangle has no width to
  // divide by. The zoom must stay at 1 while the armed state still ends and no rubber line
  // remains.
  const QPoint p = PixelOf(4, 8);
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, p);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  EXPECT_FALSE(PlotScaleZoom.ManualZoomActive);
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  EXPECT_TRUE(Marks().empty());
}

TEST_F(DataAnalysisMouseTest, RightAndLeftClicksChangeTheGainOfTheTraceUnderTheCursor) {
  Open();
  Window().adjusttracegain1->trigger();
  ASSERT_TRUE(Window().adjusttracegain1->isChecked());
  // A copy, since the clicks change the gains in place. The array counts from 0 while trace
  // numbers count from 1, so distance 3, trace 4, is entry 3.
  const std::vector<float> before = TraceHeaderArrays.PrimaryTraceGains;
  ASSERT_GE(before.size(), 10u);
  QTest::mouseClick(Box(), Qt::RightButton, Qt::NoModifier, PixelOf(3, 5));
  // The right button raises the gain by a tenth and the left one lowers it by a tenth. One after
  // the other they would give 1.1 * 0.9 = 0.99, not the starting value.
  EXPECT_FLOAT_EQ(TraceHeaderArrays.PrimaryTraceGains[3], before[3] * 1.1f);
  QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(5, 5));
  EXPECT_FLOAT_EQ(TraceHeaderArrays.PrimaryTraceGains[5], before[5] * 0.9f);
  // Beyond the last half trace the trace number is outside the line.
  const std::vector<float> kept = TraceHeaderArrays.PrimaryTraceGains;
  QTest::mouseClick(Box(), Qt::RightButton, Qt::NoModifier, PixelOf(9.6, 5));
  // Distance 9.6 rounds to trace 11 on a line of ten. The cursor still reports that number, so the
  // gain change has to check the range itself before it touches the array.
  EXPECT_EQ(CursorCoordinates.CurrentTraceNumber, 11);
  EXPECT_EQ(TraceHeaderArrays.PrimaryTraceGains, kept);
}

TEST_F(DataAnalysisMouseTest, TheXDistanceLineShowsTheDistanceAndErasesItsRubberLine) {
  Open();
  QTest::mouseClick(Window().SpeedDistance, Qt::LeftButton);
  ASSERT_TRUE(MouseGestures.SpeedDistance);
  const QPoint from = PixelOf(2, 4);
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(Box(), PixelOf(4, 10));
  QTest::mouseMove(Box(), PixelOf(7, 6));
  // Only the distance counts, from 2 to 7, whatever the change in time. The slope of the rubber
  // line does not enter the result.
  EXPECT_NEAR(MouseGestures.XDistance, 5, 0.05);
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(8, 6));
  // No move went to distance 8 before, so this shows that the release takes its own position as
  // the end point: 8 - 2 = 6.
  EXPECT_NEAR(MouseGestures.XDistance, 6, 0.05);
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  // What stays is the final line from the press to the release.
  const QPoint to = PixelOf(8, 6);
  const std::vector<QPoint> marks = Marks();
  ASSERT_FALSE(marks.empty());
  for (const QPoint& m : marks) {
    // The share of the way from press to release at this column, used to find the height of the
    // straight line there. The test for equal columns avoids a division by zero.
    const double t = to.x() == from.x() ? 0 : double(m.x() - from.x()) / (to.x() - from.x());
    EXPECT_NEAR(m.y(), from.y() + t * (to.y() - from.y()), 2.5) << m.x() << "," << m.y();
  }
}

TEST_F(DataAnalysisMouseTest, TheHistogramRangeTakesTheTracesInsideTheRectangle) {
  Open(20);
  // The range mode and the two services are set by hand, so the gesture runs without a real
  // histogram window. The callback counts into a local, and so both services are cleared at the
  // end.
  MouseGestures.HistogramSelectRange = true;
  int shown = 0;
  MouseGestureServices.HistogramWindowExists = [] { return true; };
  MouseGestureServices.ShowSpectrumAndHistogram = [&shown](int line) {
    EXPECT_EQ(line, 0);
    ++shown;
  };
  // From between traces 1 and 2 to between traces 10 and 11.
  Drag(PixelOf(0.3, 2.3), PixelOf(9.7, 11.7));
  EXPECT_EQ(DisplayWindows.WindowFirstTrace[1], 2);
  EXPECT_EQ(DisplayWindows.WindowLastTrace[1], 10);
  // Traces and samples are treated differently. The traces are those strictly inside, 2 to 10,
  // although 10.7 would round to 11. The samples are rounded to the nearest: 2.3 + 1 = 3.3 gives
  // 3, and 11.7 + 1 = 12.7 gives 13.
  EXPECT_EQ(DisplayWindows.WindowFirstSample[1], 3);
  EXPECT_EQ(DisplayWindows.WindowLastSample[1], 13);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  MouseGestureServices.HistogramWindowExists = nullptr;
  MouseGestureServices.ShowSpectrumAndHistogram = nullptr;
}

TEST_F(DataAnalysisMouseTest, TheBackgroundRemovalRangeGoesIntoTheFilterValues) {
  Open();
  auto dialog = std::make_unique<TOneDProcessing>();
  // The mouse layer finds the open dialog through this pointer, while the local variable keeps the
  // ownership.
  Windows.OneDProcessing = dialog.get();
  dialog->show();
  // The step name decides what a drag means while the dialog is open: this step takes a range, the
  // next one below only a single trace.
  StepGlobals.StepName = kBackgroundRemovalStep;
  Drag(PixelOf(2, 3), PixelOf(6, 9));
  // Press time, release time, press distance, release distance.
  EXPECT_NEAR(StepGlobals.StepFilterValue1, 3, 0.1);
  EXPECT_NEAR(StepGlobals.StepFilterValue2, 9, 0.1);
  EXPECT_NEAR(StepGlobals.StepFilterValue3, 2, 0.1);
  EXPECT_NEAR(StepGlobals.StepFilterValue4, 6, 0.1);
  // Distances 2 and 6 are traces 3 and 7, so the range is kept as trace numbers as well as in data
  // units.
  EXPECT_EQ(DataAnalysisState.MoveTraceNumber, 3);
  EXPECT_EQ(MouseGestures.EditPointSecondTrace, 7);
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  EXPECT_TRUE(Marks().empty());

  // Another step: the left button chooses the preview trace while held.
  StepGlobals.StepName = "bandpass";
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(1, 3));
  EXPECT_TRUE(MouseGestures.DialogTraceDrag);
  QTest::mouseMove(Box(), PixelOf(4, 3));
  // The preview trace follows during the drag, before any release: distance 4 is already trace 5.
  EXPECT_EQ(DataAnalysisState.MoveTraceNumber, 5);
  EXPECT_NEAR(MouseGestures.EditPointDistance, 4, 0.1);
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(4, 3));
  EXPECT_FALSE(MouseGestures.DialogTraceDrag);
  dialog.reset();
}

TEST_F(DataAnalysisMouseTest, ATraceInterpolationRangeGivesTracesToTheDialog) {
  Open();
  auto dialog = std::make_unique<TTraceInterpolationProcessing>();
  Windows.TraceInterpolationProcessing = dialog.get();
  dialog->show();
  // The dialog opens with its "EditTraces" box ticked (single points);
  // without it a drag chooses a range.
  auto* editTraces = dialog->findChild<QAbstractButton*>("EditTracesButton");
  ASSERT_NE(editTraces, nullptr);
  editTraces->setChecked(false);
  Drag(PixelOf(1, 3), PixelOf(5, 9));
  // Distances 1 and 5 are traces 2 and 6. The same pair must arrive in the dialog's own globals,
  // which are checked next.
  EXPECT_EQ(DataAnalysisState.MoveTraceNumber, 2);
  EXPECT_EQ(MouseGestures.EditPointSecondTrace, 6);
  // The dialog got the first and the last trace of the range.
  EXPECT_EQ(TraceEditGlobals.ReferenceTraceNumber, 2);
  EXPECT_EQ(TraceEditGlobals.ClickedTraceNumber, 6);
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  EXPECT_FALSE(MouseGestures.DialogRangeDrag);
  dialog.reset();
}

TEST_F(DataAnalysisMouseTest, AutoscrollRunsToTheEdgeAndStopsAtOnceThere) {
  Open(200);
  // At zoom 4 the section is wider than the box, which gives the scroll bar a range to run
  // through. The click on SpeedButton6 makes the window take over the value set here.
  PlotSettings.ZoomX = 4;
  Window().SpeedButton6->click();
  QScrollBar* bar = Window().HorScrollBars[1];
  ASSERT_GT(DataAnalysisBox(1).HorScrollBar.Max, 0);
  // The click returns only after the autoscroll has ended, so the end position can be checked on
  // the next line without waiting.
  QTest::mouseClick(Window().SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Position, DataAnalysisBox(1).HorScrollBar.Max);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(Window().SpeedButton3->isChecked());
  EXPECT_FALSE(DataAnalysisState.ScrollInProgress);
  // At the edge a further start must not take a single step, and the step counter shows this where
  // the unchanged position could not.
  const int steps = Autoscroll.Steps;
  QTest::mouseClick(Window().SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(Autoscroll.Steps, steps);
  EXPECT_TRUE(Window().SpeedButton3->isChecked());
  // To the left it runs back to the start.
  Window().AutoscrollLeft1->trigger();
  EXPECT_EQ(DataAnalysisBox(1).HorScrollBar.Position, DataAnalysisBox(1).HorScrollBar.Min);
}

TEST_F(DataAnalysisMouseTest, StopEscapeAndTheOtherDirectionTakeOverARunningAutoscroll) {
  Open(200);
  PlotSettings.ZoomX = 4;
  Window().SpeedButton6->click();
  // A reference, so each check below reads the position as it is then.
  const TScrollBar& bar = DataAnalysisBox(1).HorScrollBar;
  // The click on the start button blocks until the scrolling ends, so the stop has to be queued
  // beforehand. The zero timer fires when the running autoscroll handles events, after it has
  // begun.
  QTimer::singleShot(0, Window().SpeedButton3,
                     [this] { QTest::mouseClick(Window().SpeedButton3, Qt::LeftButton); });
  QTest::mouseClick(Window().SpeedButton1, Qt::LeftButton);
  EXPECT_GT(bar.Position, bar.Min);
  EXPECT_LT(bar.Position, bar.Max);
  EXPECT_TRUE(Window().SpeedButton3->isChecked());

  QTimer::singleShot(0, &Window(), [this] { QTest::keyClick(&Window(), Qt::Key_Escape); });
  // The first run stopped in the middle, and this one goes on from there. A position above this
  // value proves that it moved before Escape ended it.
  const int before = bar.Position;
  QTest::mouseClick(Window().SpeedButton1, Qt::LeftButton);
  EXPECT_LT(bar.Position, bar.Max);
  EXPECT_GT(bar.Position, before);
  EXPECT_FALSE(AutoscrollRunning());

  // The left button pressed while the right autoscroll runs: the section
  // goes back to its start.
  QTimer::singleShot(0, Window().SpeedButton2,
                     [this] { QTest::mouseClick(Window().SpeedButton2, Qt::LeftButton); });
  QTest::mouseClick(Window().SpeedButton1, Qt::LeftButton);
  // Had the second direction only stopped the first, the bar would stand somewhere in the middle;
  // the start position shows that the run to the left followed to its end.
  EXPECT_EQ(bar.Position, bar.Min);
  EXPECT_TRUE(Window().SpeedButton3->isChecked());
}

TEST_F(DataAnalysisMouseTest, ZoomStepsGrowByTenPercentAndNeverShrinkBelowOne) {
  Open();
  for (int k = 0; k < 3; ++k)
    QTest::mouseClick(Window().SpeedButton12, Qt::LeftButton);
  // Three steps of ten percent multiply: 1.1 * 1.1 * 1.1 = 1.331, not 1.3.
  EXPECT_NEAR(PlotSettings.ZoomX, 1.331f, 1e-5);
  EXPECT_NEAR(PlotSettings.ZoomY, 1.331f, 1e-5);
  PlotSettings.ZoomX = PlotSettings.ZoomY = 1;
  // From exactly 1 a step down would fall below the full view, so both zooms are held at 1.
  QTest::mouseClick(Window().SpeedButton11, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomY, 1);
}

TEST_F(DataAnalysisMouseTest, TheMagnifierFillsTheZoomWindowAndTheMenuItemTogglesIt) {
  Open();
  auto zoom = std::make_unique<TDataZoomForm>();
  // Registered before the menu item is triggered, because that action shows the window it finds
  // here.
  Windows.DataZoomForm = zoom.get();
  Window().MagnifyingGlass1->trigger();
  EXPECT_TRUE(Window().StatGlassButton->isChecked());
  EXPECT_TRUE(zoom->isVisible());
  // A fixed size of 120 by 90, on which the pixel arithmetic further down relies.
  zoom->Image1->SetImageSize(120, 90);
  zoom->ComboBox1->setCurrentIndex(2);
  zoom->ComboBox2->setCurrentIndex(2);
  // The mouse is over the 2D window, not over the zoom window.
  Window().ShowAmplitudes->trigger();
  const int margin = DisplayWindows.AxisMarginLeft;
  Move(PixelOf(5, 10));
  const QImage& picture = zoom->Image1->Image().Picture().Picture();
  // Counts the pixels that are not white; the mask drops the alpha byte. More than a quarter must
  // be coloured, so a stray line or frame would not be enough.
  int coloured = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) ++coloured;
  EXPECT_GT(coloured, picture.width() * picture.height() / 4);
  // The box keeps its own margins and the read-out its trace.
  EXPECT_EQ(DisplayWindows.AxisMarginLeft, margin);
  EXPECT_EQ(CursorCoordinates.CurrentTraceNumber, 6);

  // A flipped display is magnified from the box's own picture: half the
  // zoom window's size around the cursor, stretched twice.
  PlotSettings.FlipYAxis = true;
  const QPoint c = PixelOf(5, 10) + QPoint(1, 0);
  Move(c);
  const QImage& box = DataAnalysisBox(1).Image->Picture().Picture();
  // Half of 120 by 90 is 60 by 45, so the source area starts 30 pixels left of the cursor and 22
  // above it.
  const int left = c.x() - 30, top = c.y() - 22;
  // Keeps the source area inside the box picture, as a negative row would have no pixel to
  // compare.
  ASSERT_GE(top, 0);
  // Stretched twice, the source pixel k steps in from the corner lands at 2 * k. The largest k is
  // 35, so 70 by 70 still lies within the picture.
  for (int k = 0; k < 40; k += 7)
    EXPECT_EQ(picture.pixel(2 * k, 2 * k), box.pixel(left + k, top + k)) << k;
  PlotSettings.FlipYAxis = false;
  Window().MagnifyingGlass1->trigger();
  EXPECT_FALSE(Window().StatGlassButton->isChecked());
  EXPECT_FALSE(zoom->isVisible());
  // The form is destroyed at the end of the test, so the global pointer is cleared while it is
  // still valid.
  Windows.DataZoomForm = nullptr;
}

TEST_F(DataAnalysisMouseTest, TheStoredZoomComesBackByKeyAndButtonAndKeepShowsItsState) {
  Open(200);
  // Getting before any save does nothing.
  QTest::mouseClick(Window().SpeedButton17, Qt::LeftButton);
  EXPECT_FLOAT_EQ(PlotSettings.ZoomX, 1);
  PlotSettings.ZoomX = PlotSettings.ZoomY = 2;
  Window().SpeedButton6->click();
  QTest::keyClick(&Window(), Qt::Key_F7);
  EXPECT_FLOAT_EQ(ViewCommands.SavedZoomX, 2);
  // Two steps up from 2 give 2 * 1.21 = 2.42. The zoom must have moved away first, or getting the
  // stored one back would prove nothing.
  for (int k = 0; k < 2; ++k)
    QTest::mouseClick(Window().SpeedButton12, Qt::LeftButton);
  EXPECT_NEAR(PlotSettings.ZoomX, 2.42f, 1e-4);
  QTest::keyClick(&Window(), Qt::Key_F8);
  EXPECT_NEAR(PlotSettings.ZoomX, 2, 1e-4);
  EXPECT_NEAR(PlotSettings.ZoomY, 2, 1e-4);

  QTest::mouseClick(Window().SpeedButton20, Qt::LeftButton);
  // The caption tells the state along with the pressed look, and the copy in the controls state
  // has to follow as well.
  EXPECT_EQ(Window().SpeedButton20->text().toStdString(), "kept");
  EXPECT_TRUE(DataAnalysisState.Controls.SpeedButton20);
  QTest::mouseClick(Window().SpeedButton20, Qt::LeftButton);
  EXPECT_EQ(Window().SpeedButton20->text().toStdString(), "keep");
}

TEST_F(DataAnalysisMouseTest, TheTraceHeaderAxisItemsExcludeEachOther) {
  Open();
  auto& w = PlotWindowState;
  Window().coordinates1->trigger();
  // Choosing a kind of axis also gives it a place, the top, so it can be seen without a second
  // choice.
  EXPECT_TRUE(w.TraceHeaderAxisAtTheTop);
  EXPECT_TRUE(Window().traceheaderaxis1->menuAction()->isChecked());
  Window().atthebottom1->trigger();
  // The kind and the place are separate choices: moving the axis to the bottom keeps the
  // coordinates ticked.
  EXPECT_TRUE(Window().coordinates1->isChecked());
  EXPECT_FALSE(w.TraceHeaderAxisAtTheTop);
  EXPECT_TRUE(w.TraceHeaderAxisAtTheBottom);
  Window().atmindistance1->trigger();
  EXPECT_FALSE(w.TraceHeaderAxisAtTheBottom);
  EXPECT_TRUE(w.TraceHeaderAxisAtMinDistance);
  // Choosing the active place again switches the whole axis off, and the tick of the parent menu
  // goes with it.
  Window().atmindistance1->trigger();
  EXPECT_FALSE(w.TraceHeaderAxis);
  EXPECT_FALSE(Window().traceheaderaxis1->menuAction()->isChecked());
}

TEST_F(DataAnalysisMouseTest, ThePointWiggleSwitchSetsThePlotMode) {
  Open();
  QTest::mouseClick(Window().SpeedButton21, Qt::LeftButton);
  EXPECT_EQ(Header.PlotMode, "Wigglemode");
  // The switch sets two header values together: wiggles are drawn for every trace, while point
  // mode goes back to every tenth.
  EXPECT_EQ(Header.PlotEveryNthTrace, 1);
  QTest::mouseClick(Window().SpeedButton21, Qt::LeftButton);
  EXPECT_EQ(Header.PlotMode, "Pointmode");
  EXPECT_EQ(Header.PlotEveryNthTrace, 10);
  EXPECT_FALSE(Window().SpeedButton21->isChecked());
}

TEST_F(DataAnalysisMouseTest, TheXDistanceButtonEndsTheVelocityAdaptation) {
  Open();
  // Set by hand to stand for a running velocity adaptation, which the distance tool has to end
  // because both use drags in the box.
  PlotWindowState.SpeedVelAdaptation = true;
  QTest::mouseClick(Window().SpeedDistance, Qt::LeftButton);
  EXPECT_FALSE(PlotWindowState.SpeedVelAdaptation);
  QTest::mouseClick(Window().SpeedDistance, Qt::LeftButton);
  EXPECT_FALSE(MouseGestures.SpeedDistance);
}

TEST_F(DataAnalysisMouseTest, AmplitudeSumsGiveOneLinePerTraceInsideTheAsciiFolder) {
  Open(500);
  std::filesystem::create_directories(project.dir.file("ASCII"));
  // The typed name points out of the folder. Only its last part is used, so the file is
  // ASCII/sums.txt and nothing appears one level up.
  Dialogs::QueueInput("../sums");
  Window().sum1->trigger();
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(project.dir.file("ASCII/sums.txt"), lines));
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_FALSE(std::filesystem::exists(project.dir.file("sums.txt")));
  // Trace 1: mean of |(37 + 11 i) % 200 - 100| over 20 samples.
  double sum = 0;
  // The first values are 48 - 100 = -52 and 59 - 100 = -41, taken as 52 and 41. All twenty add up
  // to 996, so the mean is 49.8.
  for (int i = 1; i <= 20; ++i)
    sum += std::abs((37 + 11 * i) % 200 - 100);
  // A line holds the distance of the trace, 0 for the first one, a blank and the mean amplitude.
  EXPECT_EQ(lines[0], DefaultRealText(0) + " " + DefaultRealText(sum / 20));
  EXPECT_EQ(lines[0].size(), 47u);

  // A name that cannot be written is reported.
  std::filesystem::create_directories(project.dir.file("ASCII/busy.txt"));
  // A folder already has the name busy.txt, so opening it as a file fails whatever the access
  // rights are.
  Dialogs::QueueInput("busy");
  Window().sum1->trigger();
  EXPECT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().back().Text.rfind("cannot write", 0), 0u);
}

} // namespace

namespace {

TEST_F(DataAnalysisMouseTest, ASlotWhoseHeaderCannotBeReadShowsAmplitudeZero) {
  Open();
  Window().ShowAmplitudes->trigger();
  Move(PixelOf(3, 5));
  // The amplitude must differ from 0 here, or the zero expected later could not be told from an
  // ordinary read-out.
  ASSERT_NE(Line(Window().ShowDepthAmplitude, 0), "A: " + ReadoutNumberText(0));
  std::filesystem::remove(ParameterFileNameOf(Header.DataFileNames[1]));
  // Forgets which box the cursor's header was loaded for. Without this the next move could go on
  // with the header it already has and not notice the removed file.
  CursorCoordinates.CursorHeaderWindow = 0;
  Move(PixelOf(4, 6));
  // Trace 5, sample 7 would read 185 + 77 = 262, 62 - 100 = -38. Zero therefore comes from the
  // failed header, and no message box may interrupt the moving mouse.
  EXPECT_EQ(Line(Window().ShowDepthAmplitude, 0), "A: " + ReadoutNumberText(0));
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(DataAnalysisMouseTest, TheTraceInterpolationDialogGetsMovedTracesAndPoints) {
  Open();
  auto dialog = std::make_unique<TTraceInterpolationProcessing>();
  // The boxes get the dialog as their parent, which deletes them with it, and object names by
  // which they can be found as its children.
  auto* moveTraces = new QCheckBox("move traces", dialog.get());
  moveTraces->setObjectName("MoveTraces");
  auto* statics = new QCheckBox("static correction", dialog.get());
  statics->setObjectName("StaticCorrection");
  Windows.TraceInterpolationProcessing = dialog.get();
  dialog->show();

  // A trace with an entry in the edit table starts from its shift.
  EditValueTable.EditValueCount = 1;
  // The table counts from 1: its first entry gives trace 4, at distance 3, a shift of 2.
  EditValueTable.EditValueTraceNumbers[1] = 4;
  EditValueTable.EditValueTimes[1] = 2;
  moveTraces->setChecked(true);
  QTest::mousePress(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(3, 6));
  EXPECT_EQ(DataAnalysisState.MoveTraceNumber, 4);
  EXPECT_FLOAT_EQ(DataAnalysisState.MoveTraceShift, 2);
  QTest::mouseMove(Box(), PixelOf(3, 9));
  // The drag adds its way in time to the starting shift: 2 + (9 - 6) = 5.
  EXPECT_NEAR(DataAnalysisState.MoveTraceShift, 5, 0.2);
  QTest::mouseRelease(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(3, 9));
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  EXPECT_FALSE(MouseGestures.MoveTraceDrag);
  // The trace at its final shift is part of the clean picture now.
  EXPECT_TRUE(Marks().empty());

  moveTraces->setChecked(false);
  statics->setChecked(true);
  // Here a click without a drag is enough. Distance 6 is trace 7, used as both ends of the range,
  // and the shift is the clicked time itself, not a difference.
  QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(6, 8));
  EXPECT_EQ(DataAnalysisState.MoveTraceNumber, 7);
  EXPECT_EQ(MouseGestures.EditPointSecondTrace, 7);
  EXPECT_NEAR(DataAnalysisState.MoveTraceShift, 8, 0.2);
  EXPECT_NEAR(MouseGestures.EditPointDistance, 6, 0.1);
  EXPECT_FALSE(DataAnalysisState.RangeDragActive);
  dialog.reset();
}

TEST_F(DataAnalysisMouseTest, ASecondAxisOtherThanTheSortingMakesRoomForItsLabels) {
  Open();
  Window().SecondAxisItems[1]->trigger();
  EXPECT_EQ(CursorCoordinates.ShowSecondAxis, 1);
  // Kept while the second axis is shown, since switching it off sets the height back. The stored
  // value must then be 1.5 times the normal one, rounded to a whole number.
  const std::int32_t wide = PlotSettings.AxisLabelHeight;
  Window().SecondAxisItems[0]->trigger();
  EXPECT_EQ(CursorCoordinates.ShowSecondAxis, 0);
  EXPECT_EQ(wide, platform::Round32(1.5 * PlotSettings.AxisLabelHeight));
}

// The 2D window and the trace-editing dialog together: with "manual gain
// (x)" chosen, a left click on the profile puts the clicked trace's
// distance into the dialog's grid, a right click ends the list.
TEST_F(DataAnalysisMouseTest, AClickOnTheProfileGoesIntoTheTraceEditingGrid) {
  Open();
  // The variant is global and is emptied first, so only the gain kind is chosen. It is set before
  // the dialog is built and cleared again at the end for the tests that follow.
  TraceEditDialogVariant = {};
  TraceEditDialogVariant[kVariantGain] = true;
  auto dialog = std::make_unique<TTraceInterpolationProcessing>();
  Windows.TraceInterpolationProcessing = dialog.get();
  dialog->show();
  auto* xGain = dialog->findChild<QRadioButton*>("XGainInput");
  ASSERT_NE(xGain, nullptr);
  // Six pixels from the left edge hits the round mark itself; the middle of a wide button may lie
  // beyond its label, where a click has no effect.
  QTest::mouseClick(xGain, Qt::LeftButton, {}, QPoint(6, xGain->height() / 2));
  ASSERT_EQ(StepGlobals.StepName, "manual gain (x)");
  QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(4, 3));
  auto* grid = dialog->findChild<QTableWidget*>("StringGrid1");
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->item(1, 1), nullptr);
  // Row 1, column 1 is the first entry of the list. The tolerance is a little over half a trace,
  // as the click is tied to the nearest trace.
  EXPECT_NEAR(grid->item(1, 1)->text().toDouble(), 4.0, 0.6);
  QTest::mouseClick(Box(), Qt::RightButton, Qt::NoModifier, PixelOf(4, 3));
  // The right click closes the list without adding a point of its own, so the count stays at 1.
  EXPECT_EQ(EditValueTable.EditValueCount, 1);
  Windows.TraceInterpolationProcessing = nullptr;
  dialog.reset();
  TraceEditDialogVariant = {};
}

// The muting points of the open trace-editing dialog stay on the line over
// a replot, drawn over its clean picture; with the dialog closed a replot
// leaves them out.
TEST_F(DataAnalysisMouseTest, AReplotKeepsTheEditValuesOfTheOpenTraceEditingDialog) {
  Open();
  TraceEditDialogVariant = {};
  TraceEditDialogVariant[kVariantStaticCorrectionMuting] = true;
  auto dialog = std::make_unique<TTraceInterpolationProcessing>();
  Windows.TraceInterpolationProcessing = dialog.get();
  dialog->show();
  auto* muting = dialog->findChild<QRadioButton*>("muting");
  ASSERT_NE(muting, nullptr);
  QTest::mouseClick(muting, Qt::LeftButton, {}, QPoint(6, muting->height() / 2));
  ASSERT_EQ(StepGlobals.StepName, "muting");
  // Each click adds one point to the edit table, and the curve checked below is drawn from these
  // two.
  QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(2, 5));
  QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, PixelOf(7, 12));
  ASSERT_EQ(EditValueTable.EditValueCount, 2);

  Window().Reset1->trigger();
  const std::vector<QPoint> marks = Marks();
  ASSERT_FALSE(marks.empty());
  // The curve runs between the points (and on to the borders).
  const int mid = PixelOf(4.5, 8).x();
  EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [mid](QPoint p) { return std::abs(p.x() - mid) <= 2; }));

  // Hiding is enough: the dialog still exists and the table keeps its points, but a replot draws
  // them only while the dialog is visible.
  dialog->hide();
  Window().Reset1->trigger();
  EXPECT_TRUE(Marks().empty());
  Windows.TraceInterpolationProcessing = nullptr;
  dialog.reset();
  TraceEditDialogVariant = {};
}

} // namespace
