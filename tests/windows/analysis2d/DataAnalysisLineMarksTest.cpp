// The marks the View menu of the 2D window puts over the plotted lines,
// switched by its real items: "traceheader geometry check" crosses every
// trace at its direct-arrival time, "profile line within second window"
// draws where each of two shown lines lies in the box of the other.
#include "WindowTestFixture.h"

#include "analysis2d/CursorCoordinates.h"
#include "analysis2d/DataAnalysisState.h"
#include "datafile/FileHeader.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "windows/analysis2d/DataAnalysisForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using window2dtest::ChooseFiles;
using window2dtest::TLine;

// The symbol font's colour as the marks are drawn (0x00BBGGRR) and as the
// picture holds it (0x00RRGGBB).
constexpr std::uint32_t kMarkColor = 0x00FF00FFu;
constexpr std::uint32_t kMarkPixel = 0x00FF00FFu;

class DataAnalysisLineMarksTest : public window2dtest::WindowProjectTest {
protected:
  void SetUp() override {
    WindowProjectTest::SetUp();
    Settings.SymbolFont.Color = kMarkColor;
    Settings.PlotVelocity = 0.1f; // m/ns
    window = std::make_unique<TDataAnalysis>();
    window->resize(1600, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    window.reset();
    window2dtest::ResetWindowGlobals();
  }
  void Open(QAction* item, const std::string& name, const TLine& line) {
    ChooseFiles({Raw(name, line)});
    item->trigger();
  }
  static QImage Picture(int n) { return DataAnalysisBox(n).Image->Picture().Picture(); }
  static std::uint32_t At(int n, QPoint p) { return Picture(n).pixel(p) & 0xFFFFFFu; }
  static QPoint PixelOf(int n, double distance, double time) {
    int x = 0, y = 0;
    DataToPixel(x, y, n, distance, time);
    return {x, y};
  }
  // Pixels of the two pictures that differ.
  static int Differences(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
      for (int x = 0; x < std::min(a.width(), b.width()); ++x)
        n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }
  std::unique_ptr<TDataAnalysis> window;
};

// Trace t lies at distance t - 1 with its shot 0.1 x (t - 1) m before the
// receiver: the direct wave arrives after t - 1 ns at 0.1 m/ns.
TLine WithOffsets() {
  TLine line;
  line.Samples = 40;
  line.Parameters = [] {
    Header.TimeDimension = "ns";
    Header.DistanceDimension = "METER";
  };
  line.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ReceiverX = t - 1.0;
    h.ReceiverY = 2;
    h.ShotX = h.ReceiverX - 0.1 * (t - 1);
    h.ShotY = 2;
  };
  return line;
}

TEST_F(DataAnalysisLineMarksTest, TheGeometryCheckCrossesEveryTraceAtItsDirectArrival) {
  Open(window->rohdata1, "LINE1.DAT", WithOffsets());
  ASSERT_FALSE(Header.DataFileNames[1].empty());
  const QImage plain = Picture(1);
  window->ViewGeometryCheck->trigger();
  ASSERT_TRUE(window->ViewGeometryCheck->isChecked());
  const QImage marked = Picture(1);
  EXPECT_GT(Differences(plain, marked), 0);
  for (int t = 1; t <= 10; ++t) {
    SCOPED_TRACE(t);
    // The centre of the cross and its four arms (trace 1, offset 0, at time 0).
    const QPoint c = PixelOf(1, t - 1.0, t - 1.0);
    EXPECT_EQ(At(1, c), kMarkPixel);
    // Away from the cross the picture is the plain one.
    const QPoint below = PixelOf(1, t - 1.0, t + 10.0);
    EXPECT_EQ(marked.pixel(below), plain.pixel(below));
  }
  // A mouse move restores the box from its work copy: the crosses stay.
  QTest::mouseMove(window->Images[1], PixelOf(1, 4, 30));
  EXPECT_EQ(At(1, PixelOf(1, 3, 3)), kMarkPixel);

  window->ViewGeometryCheck->trigger();
  EXPECT_FALSE(window->ViewGeometryCheck->isChecked());
  EXPECT_EQ(Differences(plain, Picture(1)), 0);
}

TEST_F(DataAnalysisLineMarksTest, ATraceThatCannotBeMarkedLeavesThePictureAsItWas) {
  // A plot velocity of 0 gives no direct arrival at all.
  Open(window->rohdata1, "LINE1.DAT", WithOffsets());
  const QImage plain = Picture(1);
  Settings.PlotVelocity = 0;
  window->ViewGeometryCheck->trigger();
  EXPECT_EQ(Differences(plain, Picture(1)), 0);
}

// Line 1 a profile from (1, 2) to (8, 15); line 2 a time slice at level 7.
TLine Profile() {
  TLine line;
  line.Parameters = [] {
    Header.XStart = 1, Header.YStart = 2;
    Header.XEnd = 8, Header.YEnd = 15;
  };
  return line;
}
TLine Slice(int dataType = 4) {
  TLine line;
  line.Parameters = [dataType] {
    Header.DataType = dataType;
    Header.ZStart = Header.ZEnd = 7;
  };
  return line;
}

TEST_F(DataAnalysisLineMarksTest, EachOfTwoLinesIsDrawnIntoTheBoxOfTheOther) {
  Open(window->rohdata1, "LINE1.DAT", Profile());
  Open(window->rohdata2, "SLICE.DAT", Slice());
  QTest::mouseClick(window->HorizontalSplit, Qt::LeftButton);
  ASSERT_TRUE(DisplayWindows.HorizontalSplit && PlotSettings.ShowSecondLine);
  window->profilelinewithinsecondwindow1->trigger();
  ASSERT_TRUE(window->profilelinewithinsecondwindow1->isChecked());
  const auto& d = DisplayWindows;

  // The slice's level runs across the whole profile of box 1.
  const QPoint left = PixelOf(1, d.WindowDistanceStart[1], 7);
  const QPoint right = PixelOf(1, d.WindowDistanceEnd[1], 7);
  ASSERT_LT(left.x(), right.x());
  for (int x = left.x(); x < right.x(); ++x)
    ASSERT_EQ(At(1, {x, left.y()}), kMarkPixel) << x;

  // The profile's line from its start to its end in the slice of box 2, kept
  // in the work copy there.
  const QPoint from = PixelOf(2, 1, 2);
  const QPoint to = PixelOf(2, 8, 15);
  EXPECT_EQ(At(2, from), kMarkPixel);
  EXPECT_EQ(At(2, (from + to) / 2), kMarkPixel);
  EXPECT_EQ(window2dtest::MarksOverWork(2), 0);
  // The header globals describe the primary line again.
  EXPECT_EQ(Header.ParameterFileName, ParameterFileNameOf(Header.DataFileNames[1]));

  // Off again: the next full replot draws neither.
  window->profilelinewithinsecondwindow1->trigger();
  EXPECT_NE(At(1, (left + right) / 2), kMarkPixel);
  EXPECT_NE(At(2, (from + to) / 2), kMarkPixel);
}

TEST_F(DataAnalysisLineMarksTest, AProfileShowsNothingOfAnotherProfile) {
  Open(window->rohdata1, "LINE1.DAT", Profile());
  Open(window->rohdata2, "LINE2.DAT", Slice(0));
  QTest::mouseClick(window->HorizontalSplit, Qt::LeftButton);
  window->Reset1->trigger();
  const QImage plain = Picture(1);
  window->profilelinewithinsecondwindow1->trigger();
  EXPECT_EQ(Differences(plain, Picture(1)), 0);
}

TEST_F(DataAnalysisLineMarksTest, OneShownLineMarksNothing) {
  Open(window->rohdata1, "LINE1.DAT", Profile());
  window->Reset1->trigger();
  const QImage plain = Picture(1);
  window->profilelinewithinsecondwindow1->trigger();
  EXPECT_EQ(Differences(plain, Picture(1)), 0);
}

} // namespace
