// The interpretation on paper: picks at their distance and time on the
// panel, on its border too but not one pixel beyond, in the pick colour;
// core layer bars and adaptation shapes where the screen puts them; empty
// records print nothing.
#include "graphics/printing/PrintedOverlays.h"

#include "graphics/PickDrawing.h"
#include "graphics/PlotOptionsState.h"
#include "interpretation/AdaptationFiles.h"
#include "interpretation/CoreTable.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "signal/VelocityFile1D.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Picks, cores and adaptation items are printed onto a white image through a printer canvas, and
// the tests look at single pixels or count those of one colour. The base fixture resets the shared
// globals and sets up the panel; the two derived fixtures call its SetUp first, then prepare the
// core table or the adaptation list, and bring their own Print. The printing functions take much
// of their input from globals and from PrintedOverlayHooks, so the derived fixtures reset the
// hooks before and after each test. Red serves as the marker colour for picks and adaptation
// lines.
constexpr TColor kBlue = 0xFF0000; // blue in the canvas order (0xBBGGRR)

class PrintedOverlaysTest : public ::testing::Test {
protected:
  void SetUp() override {
    PlotSettings = TPlotSettings{};
    Settings.Dialog.PickSymbols = 1; // a dash across the time direction
    PickDrawing = TPickDrawingGlobals{};
    PickDrawing.PickColorPanel = clRed;
    page.fill(Qt::white);
    // 100 m over 400 pixels, 50 ns over 200 pixels from (100, 50).
    panel = PrintPanel({100, 50, 500, 250}, 0, 100, 0, 50);
  }
  void Add(double distance, double time) {
    TPickRecord p{};
    p.Distance = distance, p.Time = time;
    set.LineGraphValues.push_back(p);
  }
  int Red() const { return Pixels(0xff0000u); }
  int Pixels(std::uint32_t rgb) const {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        n += (page.pixel(x, y) & 0xffffff) == rgb;
    return n;
  }
  std::uint32_t At(int x, int y) const { return page.pixel(x, y) & 0xffffff; }
  // The count is passed apart from the set, so a test can make the two disagree.
  void Print(int count) {
    TCanvas canvas(page);
    canvas.IsPrinter = true;
    PrintPicks(canvas, count, set, panel);
  }
  QImage page{600, 300, QImage::Format_RGB32};
  TPrintPanel panel;
  TotalLineGraphRecord set;
};

TEST_F(PrintedOverlaysTest, APickIsDrawnInsideThePanelAndOnItsBorderOnly) {
  struct Case {
    const char* what;
    double distance, time;
    bool drawn;
    int x, y;
  };
  // One pixel is 0.25 m or 0.25 ns, so -0.25 m gives x = 99 and 50.25 ns gives y = 251, each just
  // past the border.
  const Case cases[] = {
      {"inside", 50, 25, true, 300, 150},
      {"on the left border", 0, 25, true, 100, 150},
      {"on the bottom", 50, 50, true, 300, 250},
      {"a pixel left", -0.25, 25, false, 99, 150},
      {"a pixel below", 50, 50.25, false, 300, 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // SetUp leaves the set alone, so the pick of the previous case has to be removed here.
    set = {};
    Add(c.distance, c.time);
    Print(1);
    // Red is counted over the whole page, so even a part of a mark reaching into the panel would
    // fail the cases that draw nothing.
    EXPECT_EQ(Red() > 0, c.drawn);
    if (c.drawn) EXPECT_EQ(page.pixel(c.x, c.y) & 0xffffff, 0xff0000u);
  }
}

TEST_F(PrintedOverlaysTest, OnlyTheCountedPicksOfTheSetArePrinted) {
  Add(50, 25);
  // The set already holds one pick here; the count of 0 alone keeps it off the page.
  Print(0);
  EXPECT_EQ(Red(), 0) << "an empty set";
  Print(5);
  EXPECT_GT(Red(), 0) << "a count beyond the set is cut to it";
}

// A core of two 10 m layers at 50 m, red over blue, along a depth axis of
// 4 pixels a metre.
class PrintedCoresTest : public PrintedOverlaysTest {
protected:
  void SetUp() override {
    PrintedOverlaysTest::SetUp();
    CoreTables = TCoreTableGlobals{};
    Settings.CoreBarSize = 10, Settings.ShowBorder = 0, Settings.ShowLabel = 0;
    Settings.Dialog.CoreQuality = 0;
    LayerCodeTable.LayerShowColors[0] = clRed, LayerCodeTable.LayerShowColors[1] = kBlue;
    PlotOptionsGlobals.AdaptationVelocity = 0.1f;
    PrintedOverlayHooks = TPrintedOverlayHooks{};
  }
  // The hooks are global and would otherwise carry a test's lambda over into the next test.
  void TearDown() override { PrintedOverlayHooks = TPrintedOverlayHooks{}; }
  // Fills the first slot of the table and returns it, so a second call moves the same core instead
  // of adding one. Layer classes count from 1: class 1 takes LayerShowColors[0], class 2 takes
  // LayerShowColors[1].
  TCoreRecord& Core(double x) {
    TCoreRecord& c = CoreTables.CoreTable[0];
    c.CoreName = "CORE B7";
    c.CorePosition = x;
    c.CoreLayerCount = 2;
    c.LayerThickness[0] = c.LayerThickness[1] = 10;
    c.LayerClass[0] = 1, c.LayerClass[1] = 2;
    return c;
  }
  void Print() {
    TCanvas canvas(page);
    canvas.IsPrinter = true;
    PrintCores(canvas, panel, false, 1.0f);
  }
};

TEST_F(PrintedCoresTest, EachLayerIsABarFromItsTopToItsBottomDepth) {
  TCoreRecord& c = Core(50);
  Print();
  // Ten metres are 40 pixels, so layer 1 covers y = 50 .. 90 and layer 2 y = 90 .. 130. The rows
  // 70 and 110 are their middles, and 140 is below both.
  EXPECT_EQ(At(300, 70), 0xff0000u) << "layer 1 between 0 and 10 m";
  EXPECT_EQ(At(300, 110), 0x0000ffu) << "layer 2 between 10 and 20 m";
  EXPECT_EQ(At(300, 140), 0xffffffu) << "below the core";
  EXPECT_EQ(At(290, 70), 0xffffffu) << "beside the bar";
  // Printing writes back into the core table: a layer without a velocity of its own receives the
  // adaptation velocity, and its mean velocity is filled in too.
  EXPECT_FLOAT_EQ(c.LayerVelocity[0], 0.1f) << "no interval velocity takes the adaptation velocity";
  EXPECT_GT(c.LayerMeanVelocity[1], 0.0f);
}

TEST_F(PrintedCoresTest, NothingIsPrintedForAnEmptyTableACoreOffThePanelOrARotatedPlot) {
  Print();
  EXPECT_EQ(Pixels(0xffffffu), page.width() * page.height()) << "empty table";
  Core(200);
  Print();
  EXPECT_EQ(Pixels(0xffffffu), page.width() * page.height()) << "right of the panel";
  // The core is back at 50 m, where the test above sees it printed, so only the rotation can keep
  // it away.
  Core(50);
  PlotSettings.Rotate90Degree = true;
  Print();
  EXPECT_EQ(Pixels(0xffffffu), page.width() * page.height()) << "rotated";
}

TEST_F(PrintedCoresTest, ATinyScaleKeepsTheBarOffThePanel) {
  Core(50);
  panel.XPerPixel = 1e-30f, panel.YPerPixel = 1e-30f;
  Print();
  EXPECT_EQ(Pixels(0xffffffu), page.width() * page.height());
}

TEST_F(PrintedCoresTest, TheHitLayerIsHatched) {
  Core(50);
  // The hook reports core and layer counted from 1, so this is the upper, red layer.
  PrintedOverlayHooks.HitCoreLayer = [](std::int32_t& core, std::int32_t& layer) { core = 1, layer = 1; };
  Print();
  int red = 0, other = 0;
  // The window lies a little inside the bar of layer 1 (y = 50 .. 90 around x = 300), so the paper
  // around the bar does not add to the other pixels.
  for (int y = 52; y < 88; ++y)
    for (int x = 296; x < 305; ++x)
      (At(x, y) == 0xff0000u ? red : other)++;
  EXPECT_GT(red, 0);
  EXPECT_GT(other, 0) << "a hatch, not a solid bar";
}

// A horizontal line item (velocity 0) at 25 ns from 40 to 60 m.
class PrintedAdaptationTest : public PrintedOverlaysTest {
protected:
  void SetUp() override {
    PrintedOverlaysTest::SetUp();
    // Items are drawn in the symbol font's colour, which lets Red() count them.
    Settings.SymbolFont.Color = clRed;
    Header.TraceIncrement = 1;
    VelocityFunctions.AdaptationItems.clear();
    PrintedOverlayHooks = TPrintedOverlayHooks{};
  }
  void TearDown() override {
    VelocityFunctions.AdaptationItems.clear();
    PrintedOverlayHooks = TPrintedOverlayHooks{};
  }
  void AddLine(int window, float t) {
    TAdaptationItemRecord item{};
    item.ItemType = kLineItem, item.WindowNumber = window;
    // Field8 is half the width of the line: 50 - 10 and 50 + 10 give the ends at 40 m and 60 m, or
    // x = 260 and 340.
    item.X = 50, item.T = t, item.Field8 = 10;
    VelocityFunctions.AdaptationItems.push_back(item);
  }
  void Print(int line) {
    TCanvas canvas(page);
    canvas.IsPrinter = true;
    PrintAdaptationItems(canvas, line, panel);
  }
};

TEST_F(PrintedAdaptationTest, AnItemIsDrawnOnItsOwnLineOnly) {
  Print(1);
  EXPECT_EQ(Red(), 0) << "an empty list";
  AddLine(1, 25);
  Print(1);
  EXPECT_EQ(At(300, 150), 0xff0000u);
  EXPECT_EQ(At(270, 150), 0xff0000u);
  EXPECT_EQ(At(350, 150), 0xffffffu) << "beyond its width";
  page.fill(Qt::white);
  Print(2);
  EXPECT_EQ(Red(), 0) << "an item of box 1 on line 2";
  VelocityFunctions.AdaptationItems.clear();
  AddLine(2, 25);
  Print(2);
  EXPECT_EQ(Red(), 0) << "box 2's items while the window does not show them there";
  PrintedOverlayHooks.AdaptationOnSecondLine = [] { return true; };
  Print(2);
  EXPECT_GT(Red(), 0);
}

TEST_F(PrintedAdaptationTest, PointsOffThePanelAreLeftOut) {
  AddLine(1, 80); // below the 50 ns shown
  Print(1);
  EXPECT_EQ(Red(), 0);
}

// A sloped line is shaped in the units of the window it was fitted in: its
// velocity of 1 m/ns rises by 1 ns a metre there, whatever unit the header
// read last has, and the header has its own unit back afterwards.
TEST_F(PrintedAdaptationTest, AnItemTakesTheUnitsOfItsWindow) {
  // Restores the display windows when the test ends, also if it ends early; the fixture's own
  // SetUp and TearDown do not touch them.
  struct TWindowsBack {
    TDisplayWindows saved = DisplayWindows;
    ~TWindowsBack() { DisplayWindows = saved, Header.TimeDimension = "ns"; }
  } back;
  AddLine(1, 25);
  VelocityFunctions.AdaptationItems.back().Velocity = 1;
  Header.DistanceDimension = "METER";
  DisplayWindows.WindowDistanceDimension[1] = "METER";
  DisplayWindows.WindowTimeDimension[1] = "ns";
  // The header now disagrees with window 1, so a slope worked out in the header's unit would miss
  // the pixels checked below.
  Header.TimeDimension = "ms";
  Print(1);
  // Five metres right of the centre the line is 5 ns later: x = 100 + 55 * 4 = 320 and y = 50 + 30
  // * 4 = 170. The next check is its mirror image on the left.
  EXPECT_EQ(At(320, 170), 0xff0000u) << "30 ns at 55 m";
  EXPECT_EQ(At(280, 130), 0xff0000u) << "20 ns at 45 m";
  EXPECT_EQ(Header.TimeDimension, "ms");
}

} // namespace
