// The traces of a line at printer resolution: the partitions a fast print
// needs, the rectangles of the slow print, the wiggles on the printer, the
// strips of a line too large for one bitmap, and the window slot and
// wiggle settings as they were after every call.
#include "graphics/printing/TracePrint.h"

#include "PrintTestProfile.h"
#include "graphics/PlotFixture.h"
#include "graphics/printing/PrintedLine.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "platform/Dialogs.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::Dialogs;

// A profile file is written, a section of it is sent through PrintProfileTraces or PrintLineTraces
// onto a white QImage, and the tests check the returned flags, the pixels and the globals. Print
// derives the scale from the section and the size of the rectangle, and gathers the output
// arguments in a TCall. SetUp writes the profile anew and whitens the page, so tests that loop
// over cases call it again for a fresh start. Plot mode, flip, rotation and the like reach the
// print through globals, which have to be set after SetUp and before the print.
class TracePrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    file = printtest::WritePrintProfile(folder);
    PrintSettings = TPrintSettings{};
    page.fill(Qt::white);
  }
  struct TCall {
    bool Failed = false, Split = false;
    int Partitions = 0;
  };
  // The section xStart..xEnd, yMin..yMax over the rectangle 100,50 of
  // width x height pixels.
  TCall Print(bool fast, bool traceData, float xStart, float xEnd, float yMin, float yMax, int width = 400,
              int height = 200) {
    TCanvas canvas(page);
    canvas.IsPrinter = true;
    TImage image;
    TCall r;
    TRect rect{100, 50, 100 + width, 50 + height};
    // Units per pixel: the default 400 x 200 rectangle with 100 m and 50 time units gives 0.25 in
    // both directions.
    float xpp = (xEnd - xStart) / static_cast<float>(width), ypp = (yMax - yMin) / static_cast<float>(height);
    float scale = 1;
    PrintProfileTraces(canvas, image, false, 1, fast, traceData, file, 1, xStart, xEnd, yMin, yMax, xpp, ypp,
                       rect, width, height, r.Failed, r.Split, r.Partitions, scale);
    return r;
  }
  int NonWhite(int x0, int x1, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        n += (page.pixel(x, y) & 0xffffff) != 0xffffff;
    return n;
  }
  testsupport::TempDir folder;
  std::string file;
  QImage page{1300, 400, QImage::Format_RGB32};
};

TEST_F(TracePrintTest, AFastPrintTooLargeForOneBitmapAsksForPartitions) {
  struct Case {
    const char* what;
    float xEnd, yMax;
    bool split;
    int partitions;
  };
  // Traces 0.5 apart, samples 1 apart: the range gives traces and samples
  // whatever the file holds.
  const Case cases[] = {
      {"32000 traces", 31999 * 0.5f, 0, false, 1},
      {"32001 traces", 32000 * 0.5f, 0, true, 2},
      {"4 000 000 bytes", 1.5f, 999999, false, 1},
      {"4 000 004 bytes", 1.5f, 1000000, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TCall r = Print(true, true, 0, c.xEnd, 0, c.yMax);
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(r.Split, c.split);
    EXPECT_EQ(r.Partitions, c.partitions);
  }
  // Wiggles go to the printer directly and never split.
  printtest::WritePrintProfile(folder, "Wigglemode");
  // The same 32001 traces that asked for two partitions in point mode.
  const TCall wiggles = Print(true, true, 0, 32000 * 0.5f, 0, 0);
  EXPECT_FALSE(wiggles.Split);
  EXPECT_EQ(wiggles.Partitions, 1);
}

TEST_F(TracePrintTest, TheSlowPrintSendsOneRectanglePerRunOfEqualColour) {
  struct Case {
    const char* what;
    float (*sample)(int t, int i);
    std::int64_t rectangles;
  };
  // Neighbouring samples of one colour merge into one rectangle. Eleven alternating samples leave
  // eleven runs, while samples 0 .. 5 and 6 .. 10 leave two.
  const Case cases[] = {
      {"constant", [](int, int) { return printtest::kHigh; }, 1},
      {"alternating", [](int, int i) { return i % 2 ? printtest::kHigh : 0.0f; }, 11},
      {"two halves", [](int, int i) { return i <= 5 ? printtest::kHigh : 0.0f; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This file does not come from WritePrintProfile, so the globals are reset here before the
    // layout is written.
    plottest::ResetPlotGlobals();
    plottest::TProfileLayout layout;
    layout.Traces = 1, layout.Samples = 11, layout.Sample = c.sample, layout.TraceIncrement = 1;
    layout.Parameters = [] { Header.PlotMode = "Pointmode"; };
    file = plottest::WriteProfile(folder.str(), "ONE.DAT", layout);
    page.fill(Qt::white);
    // Eleven samples over 220 pixels are 20 pixels each: row 60 lies in the first cell (50 .. 70)
    // and row 268 in the last one (250 .. 270).
    const TCall r = Print(false, true, 0, 1, 0, 11, 40, 220);
    EXPECT_FALSE(r.Failed);
    // The expected values go up and down from case to case, so the count has to start afresh with
    // each print.
    EXPECT_EQ(TracePrintStats.Rectangles, c.rectangles);
    // The cells fill the column of the trace from top to bottom.
    EXPECT_NE(page.pixel(100, 60) & 0xffffff, 0xffffffu);
    EXPECT_NE(page.pixel(100, 268) & 0xffffff, 0xffffffu);
  }
}

TEST_F(TracePrintTest, TheSlowPrintGivesEachSampleItsColour) {
  ASSERT_NE(printtest::PrintedColourOf(printtest::kHigh), clWhite) << "a colour paper does not have";
  const TCall r = Print(false, true, 0, 100, 0, 50);
  ASSERT_FALSE(r.Failed);
  // At 4 pixels a metre x = 150 is 12.5 m, within the large amplitude before 25 m, and x = 400 is
  // 75 m, among the zero traces.
  EXPECT_EQ(page.pixel(150, 150) & 0xffffff, printtest::PrintedColourOf(printtest::kHigh));
  EXPECT_EQ(page.pixel(400, 150) & 0xffffff, printtest::PrintedColourOf(0));
  // The counts stop two pixels short of the rectangle at the left, one above it, and start two
  // past it at the right.
  EXPECT_EQ(NonWhite(0, 98, 0, 400) + NonWhite(0, 1300, 0, 49) + NonWhite(502, 1300, 0, 400), 0)
      << "nothing outside the data rectangle";
}

TEST_F(TracePrintTest, WigglesPrintBlackOnWhitePaperAndTheSettingsComeBack) {
  printtest::WritePrintProfile(folder, "Wigglemode");
  // White wiggles would be invisible on paper; the print has to use black and then give this
  // colour back.
  PlotSettings.WiggleColor = clWhite;
  const float wiggleScale = Header.WiggleScale;
  auto& d = DisplayWindows;
  // Eight different values, none of them belonging to the printed section, so a field left changed
  // or restored from its neighbour shows up in the comparison below.
  d.WindowActXStart[1] = 7, d.WindowActXEnd[1] = 8, d.PlotYMin[1] = 1, d.PlotYMax[1] = 2;
  d.WindowXPerPixel[1] = 3, d.WindowYPerPixel[1] = 4, d.PlotXMin[1] = 5, d.PlotXMax[1] = 6;
  const TCall r = Print(true, true, 0, 100, 0, 50);
  ASSERT_FALSE(r.Failed);
  EXPECT_GT(NonWhite(100, 500, 50, 250), 0);
  EXPECT_EQ(page.pixel(300, 150) & 0xffffff, 0u) << "the zero trace at 50 m is a black line";
  EXPECT_EQ(PlotSettings.WiggleColor, clWhite);
  EXPECT_EQ(Header.WiggleScale, wiggleScale);
  const std::vector<float> slot = {d.WindowActXStart[1], d.WindowActXEnd[1],   d.PlotYMin[1], d.PlotYMax[1],
                                   d.WindowXPerPixel[1], d.WindowYPerPixel[1], d.PlotXMin[1], d.PlotXMax[1]};
  EXPECT_EQ(slot, (std::vector<float>{7, 8, 1, 2, 3, 4, 5, 6}));
}

TEST_F(TracePrintTest, RefusalsSayWhyAndPrintNothing) {
  struct Case {
    const char* message;
    void (*set)(const std::string& file);
    float yMin;
    bool failed;
  };
  // The rotated plot gives a message without setting the failure flag, unlike the other two. The
  // range case starts at 60 and ends at 50.
  const Case cases[] = {
      {"fast print must be activated for rotated90degree display",
       [](const std::string&) { PlotSettings.Rotate90Degree = true; }, 0, false},
      {"plot range <= 0", [](const std::string&) {}, 60, true},
      {"error during opening file ", [](const std::string& f) { std::filesystem::remove(f); }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Undoes the case before it, such as the rotation, and writes the data file again.
    SetUp();
    c.set(file);
    const TCall r = Print(false, true, 0, 100, c.yMin, 50);
    EXPECT_EQ(r.Failed, c.failed);
    // Only the start is compared, because the message about opening goes on after the listed text.
    EXPECT_EQ(Dialogs::LastText().substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(NonWhite(0, 1300, 0, 400), 0);
  }
}

TEST_F(TracePrintTest, ALineTooLargeForOneBitmapIsSentInStripsAtThePageScale) {
  // 201 traces at most 70 a bitmap: 3 strips of 333 pixels and one of 1.
  PrintSettings.MaxScansPerPartition = 70;
  const TColor high = printtest::PrintedColourOf(printtest::kHigh), zero = printtest::PrintedColourOf(0);
  struct Case {
    bool flipX;
    int highX, zeroX;
  };
  // The panel has 10 pixels a metre. Pixel 150 is 5 m from the left edge and 1050 is 5 m from the
  // right, so both hit the large amplitude in their direction; 1099 and 101 are at the far end of
  // the line.
  for (const Case c : {Case{false, 150, 1099}, Case{true, 1050, 101}}) {
    SCOPED_TRACE(c.flipX);
    SetUp();
    PlotSettings.FlipXAxis = c.flipX;
    TCanvas canvas(page);
    canvas.IsPrinter = true;
    TImage image;
    const TPrintPanel panel = PrintPanel({100, 50, 1100, 250}, 0, 100, 0, 50);
    ASSERT_TRUE(PrintLineTraces(canvas, image, 1, panel, true, 1));
    EXPECT_EQ(page.pixel(c.highX, 150) & 0xffffff, high) << "the first quarter";
    EXPECT_EQ(page.pixel(c.zeroX, 150) & 0xffffff, zero) << "the last pixel";
    // These pixels lie about a third and two thirds along the panel, near 33 m and 67 m. Both
    // places belong to the zero traces whichever way the axis runs, so a gap showing paper white
    // would be noticed.
    for (int x : {432, 433, 434, 765, 766, 767})
      EXPECT_EQ(page.pixel(x, 150) & 0xffffff, zero) << x;
    EXPECT_EQ(NonWhite(1101, 1300, 0, 400), 0) << "nothing right of the panel";
  }
}

} // namespace
