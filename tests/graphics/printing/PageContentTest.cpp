// The page beyond the traces of line 1: colour bars, further lines split
// beside or below line 1 or overlaid on it, and the run's settings and
// window ranges as they were afterwards.
#include "graphics/printing/PageContent.h"

#include "PrintTestProfile.h"
#include "graphics/PlotFixture.h"
#include "graphics/Palettes.h"
#include "graphics/PickDrawing.h"
#include "graphics/PlotOptionsState.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrintedLayerShow.h"
#include "graphics/printing/PrintedOverlays.h"
#include "interpretation/LayerShowFiles.h"
#include "model/LayerCodeTable.h"
#include "interpretation/PickFiles.h"
#include "model/PickSets.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PlotWindowState.h"
#include "model/Settings.h"
#include "model/PrintSettings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

using platform::Dialogs;

// The page image holds texts only as pixels, so this printer also keeps each page's text list for
// the tests to search.
class TextKeepingPrinter : public platform::TPageImagePrinter {
public:
  TextKeepingPrinter() : TPageImagePrinter(A4(100, 10)) {}
  std::vector<std::vector<platform::TPageText>> PageTexts;

protected:
  // PageTexts only grows. After a second Print on the same printer its first entry still belongs
  // to the first run, so tests that compare texts between runs call SetUp for a new printer.
  bool EmitPage(const QImage& page, const std::vector<platform::TPageText>& texts, bool first) override {
    PageTexts.push_back(texts);
    return TPageImagePrinter::EmitPage(page, texts, first);
  }
};

class PageContentTest : public ::testing::Test {
public:
  // Public because tests call it again halfway to start afresh: a new profile file, default print
  // settings and an empty printer.
  void SetUp() override {
    file = printtest::WritePrintProfile(folder);
    PrintSettings = TPrintSettings{};
    PrintSetupState = TPrintSetupState{};
    PrintSetupState.FastPrint = true;
    PrintSettings.PrintXAxisLength = 8, PrintSettings.PrintYAxisLength = 6;
    printer = std::make_shared<TextKeepingPrinter>();
    // The print code finds its printer through this global, which TearDown clears again.
    platform::SetCurrentPrinter(printer);
  }
  void TearDown() override { platform::SetCurrentPrinter(nullptr); }
  // With sizeOnly the tests read just the computed PrintLayout or the panel geometry afterwards;
  // the other runs are judged by the printer's pages.
  void Print(bool colorBars = false, bool sizeOnly = false) {
    TImage image;
    PrintProfile(image, colorBars, "", false, sizeOnly, 0, 300, "");
  }
  // Line 2 shows the same profile.
  void SecondLine(int lines = 2) {
    PlotSettings.ShowSecondLine = true;
    auto& d = DisplayWindows;
    d.DisplayedLineCount = lines;
    for (std::size_t w = 2; w <= static_cast<std::size_t>(lines); ++w) {
      Header.DataFileNames[w] = file;
      d.PlotXMin[w] = 0, d.PlotXMax[w] = 100, d.PlotYMin[w] = 0, d.PlotYMax[w] = 50;
    }
  }
  // Counts in a half-open rectangle, x1 and y1 excluded. The mask drops the alpha byte, and colour
  // is in the image's order, so red is 0xff0000u.
  int Count(const QImage& page, TColor colour, int x0, int x1, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        n += (page.pixel(x, y) & 0xffffff) == colour;
    return n;
  }
  // The first panel of the last run's layout.
  TPrintPageGeometry FirstPanel() {
    // Also refills the member layout that PrintLineRect needs, so call FirstPanel before using
    // layout. 100 is the length of the profile.
    EXPECT_TRUE(ComputePrintLayout(100, layout));
    return PrintPageGeometry(layout, 1, 0, 100);
  }
  // Matches whole texts only, so "100" does not count "1000". at(0) throws when no page was
  // printed.
  int Occurrences(const std::string& text) const {
    const auto& t = printer->PageTexts.at(0);
    return static_cast<int>(std::count_if(t.begin(), t.end(), [&](const auto& x) { return x.Text == text; }));
  }
  testsupport::TempDir folder;
  std::string file;
  std::shared_ptr<TextKeepingPrinter> printer;
  TPrintPageLayout layout;
};

TEST_F(PageContentTest, ColourBarsAndPanelsAddToThePrintSize) {
  Print(false, true);
  // A copy, since each later run overwrites the global PrintLayout.
  const TPrintLayoutResult one = PrintLayout;
  struct Case {
    const char* what;
    void (*set)(PageContentTest&);
    bool bars;
    // The expected size is the single line's size times the factor, plus widthPlus for the width:
    // a colour bar adds 3, two panels side by side double the width.
    float widthFactor, heightFactor, widthPlus;
  };
  const Case cases[] = {
      {"colour bar", [](PageContentTest&) {}, true, 1, 1, 3},
      {"stacked", [](PageContentTest& t) { t.SecondLine(), DisplayWindows.VerticalSplit = true; }, false, 1,
       2, 0},
      {"side by side", [](PageContentTest& t) { t.SecondLine(), DisplayWindows.HorizontalSplit = true; },
       false, 2, 1, 0},
      {"two by two", [](PageContentTest& t) { t.SecondLine(3); }, false, 2, 2, 0},
      {"overlaid", [](PageContentTest& t) { t.SecondLine(); }, false, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh start the split flags and lines of one case would carry over to the next.
    SetUp();
    c.set(*this);
    Print(c.bars, true);
    EXPECT_NEAR(PrintLayout.PrintTotalWidth, one.PrintTotalWidth * c.widthFactor + c.widthPlus, 1e-4);
    EXPECT_NEAR(PrintLayout.PrintTotalHeight, one.PrintTotalHeight * c.heightFactor, 1e-4);
  }
}

TEST_F(PageContentTest, TheColourBarStandsRightOfTheData) {
  for (bool bars : {false, true}) {
    SCOPED_TRACE(bars);
    SetUp();
    Print(bars);
    ASSERT_EQ(printer->Pages().size(), 1u);
    const QImage& page = printer->Pages()[0];
    // Between the data and the layout's right edge.
    const TPrintPageGeometry g = FirstPanel();
    const int right = g.LayoutLeft + g.LayoutWidth;
    // The same rectangle that Count walks below: columns Right + 1 up to right, rows Top up to
    // Bottom, both ends excluded.
    const int area = (right - g.Right - 1) * (g.Bottom - g.Top);
    const int white = Count(page, 0xffffffu, g.Right + 1, right, g.Top, g.Bottom);
    // Texts or a frame may ink a little of this strip, so a bar counts as present only when more
    // than a twentieth of it is not white.
    EXPECT_EQ(area - white > area / 20, bars) << white << " of " << area << " white";
    // The bar's darkest entry.
    const TColor dark = printtest::PrintedColourOf(printtest::kHigh);
    EXPECT_EQ(Count(page, dark, g.Right + 1, right, g.Top, g.Bottom) > 0, bars);
  }
}

TEST_F(PageContentTest, AStackedSecondLineHasItsOwnPanelAxesAndName) {
  SecondLine();
  DisplayWindows.VerticalSplit = true;
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u);
  const QImage& page = printer->Pages()[0];
  const TColor high = printtest::PrintedColourOf(printtest::kHigh);
  const TPrintPageGeometry g = FirstPanel();
  // Uses the layout that FirstPanel has just filled.
  const TRect second = PrintLineRect(layout, g, 2);
  EXPECT_EQ(second.Left, g.Left);
  EXPECT_GT(second.Top, g.Bottom);
  // The profile is strong in its first quarter and zero after it. One eighth across must be dark
  // and the middle must have the colour of zero, in both panels, which shows that each spans the
  // whole profile.
  for (const TRect& r : {TRect{g.Left, g.Top, g.Right, g.Bottom}, second}) {
    EXPECT_EQ(page.pixel(r.Left + (r.Right - r.Left) / 8, (r.Top + r.Bottom) / 2) & 0xffffff, high);
    EXPECT_EQ(page.pixel(r.Left + (r.Right - r.Left) / 2, (r.Top + r.Bottom) / 2) & 0xffffff,
              printtest::PrintedColourOf(0));
  }
  EXPECT_EQ(Occurrences("100"), 2) << "each panel has its distance axis";
  EXPECT_EQ(Occurrences("LINE1.DAT"), 2);
}

TEST_F(PageContentTest, AnOverlaidSecondLineTakesTheSecondWiggleColourAndNoAxes) {
  // Written over the profile of SetUp, now in wiggle mode; file still names it.
  printtest::WritePrintProfile(folder, "Wigglemode");
  SecondLine();
  PlotSettings.WiggleColor = clBlack;
  PlotSettings.SecWiggleColor = clRed;
  // Windows 3 and 4 keep what they showed.
  auto& d = DisplayWindows;
  // Ranges that no profile here has, so a print that borrows windows 3 or 4 and does not put them
  // back is noticed.
  d.PlotXMin[3] = 11, d.PlotXMax[3] = 12, d.PlotYMin[4] = 13, d.PlotYMax[4] = 14;
  d.PlotXMin[2] = 0, d.PlotXMax[2] = 100;
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u);
  const QImage& page = printer->Pages()[0];
  EXPECT_GT(Count(page, 0xff0000u, 0, page.width(), 0, page.height()), 0) << "red wiggles";
  EXPECT_EQ(Occurrences("100"), 1) << "only line 1 has axes";
  EXPECT_EQ(PlotSettings.WiggleColor, clBlack);
  const std::vector<float> ranges = {d.PlotXMin[3], d.PlotXMax[3], d.PlotYMin[4],
                                     d.PlotYMax[4], d.PlotXMax[1], d.PlotYMax[1]};
  EXPECT_EQ(ranges, (std::vector<float>{11, 12, 13, 14, 100, 50}));
}

// The overlay palette is the second line's only: the active palette and
// its tables, a hand-edited entry included, are as before the print.
TEST_F(PageContentTest, AnOverlaidSecondLineLeavesTheActivePaletteAsItWas) {
  SecondLine();
  DisplayWindows.OverlaySplit = true;
  // Differs from the active palette 3, so tables left over from the overlay would show.
  PlotOptionsGlobals.OverlayPaletteIndex = 1;
  Palettes.ColorPaletteIndex = 3;
  SetActiveColorTablesFromSlot(3);
  // The exclusive or changes the entry whatever its value. Simply loading slot 3 again after the
  // print would lose this edit and fail the comparison.
  Palettes.PaletteColors[5] = static_cast<std::uint8_t>(Palettes.PaletteColors[5] ^ 0x55);
  const auto tables = Palettes.PaletteColors;
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u);
  // Entries 0..128 of each channel are the palette's.
  for (int channel = 0; channel < 3; ++channel)
    for (int i = 0; i <= 128; ++i) {
      // The channels lie one after another in a single table, so entry i of channel 1 is at
      // kPaletteChannelLength + i.
      const auto at = static_cast<std::size_t>(channel * kPaletteChannelLength + i);
      ASSERT_EQ(Palettes.PaletteColors[at], tables[at]) << "channel " << channel << " entry " << i;
    }
  EXPECT_EQ(Palettes.ColorPaletteIndex, 3);
}

// Printed with each file's own plot options, an overlaid second line in
// wiggle mode leaves line 1 its plot mode and scales.
TEST_F(PageContentTest, AnOverlaidLineWithItsOwnPlotOptionsLeavesLineOnesOptions) {
  std::filesystem::create_directories(folder.str() + "/two");
  plottest::TProfileLayout wiggles;
  wiggles.Traces = 201, wiggles.Samples = 51, wiggles.TraceIncrement = 0.5f, wiggles.TimeIncrement = 1;
  wiggles.Parameters = [] { Header.PlotMode = "Wigglemode", Header.PlotScale = 7, Header.WiggleScale = 3; };
  const std::string second = plottest::WriteProfile(folder.str() + "/two", "LINE2.DAT", wiggles);
  file = printtest::WritePrintProfile(folder);
  SecondLine();
  Header.DataFileNames[2] = second;
  DisplayWindows.OverlaySplit = true;
  PlotOptionsGlobals.PlotOptionsFromEachFileHeader = true;
  // Neither value equals the second file's 7 and 3, so options taken over from it would be seen.
  Header.PlotScale = 2, Header.WiggleScale = 0.5f;
  // A destructor switches the global flag off even when an ASSERT leaves the test early.
  struct TOff {
    ~TOff() { PlotOptionsGlobals.PlotOptionsFromEachFileHeader = false; }
  } off;
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(Header.PlotMode, "Pointmode");
  EXPECT_EQ(Header.PlotScale, 2);
  EXPECT_EQ(Header.WiggleScale, 0.5f);
}

TEST_F(PageContentTest, AFlippedDistanceAxisPrintsOnOnePageOnly) {
  PlotSettings.FlipXAxis = true;
  // Blocks of 50 over a profile of 100 would need more than one page.
  PrintSettings.PageBlocking = true, PrintSettings.PageBlockLength = 50;
  Print();
  EXPECT_EQ(Dialogs::LastText(), "flipXAxis only allowed for printing on one single page");
  EXPECT_TRUE(printer->Pages().empty());
  // The refusal must not leave a print job open.
  EXPECT_FALSE(printer->Printing());
}

} // namespace

namespace {

// Trace 101 (50 m) carries comment marker 101, whose text is the first line
// of the project's comment file; trace 151 (75 m) marker 102, which has
// no text and is boxed.
class PrintedMarkersTest : public PageContentTest {
public:
  void SetUp() override {
    PageContentTest::SetUp();
    // Replaces the profile of the base SetUp. The receiver coordinates give each trace a label to
    // print, and the fixed y of 2000 is what the label test looks for.
    file = printtest::WritePrintProfile(folder, "Pointmode", "", [](int t, TTraceHeaderRecord& h) {
      h.Marker = t == 101 ? 101 : t == 151 ? 102 : 0;
      h.ReceiverX = 1000 + t, h.ReceiverY = 2000;
    });
    Settings.ProjectDirectory = folder.str();
    std::FILE* f = std::fopen((folder.str() + "/COMMENT.FIL").c_str(), "w");
    // One line only: marker 101 finds its text, marker 102 would need a second line.
    std::fputs("bridge\n", f);
    std::fclose(f);
    PlotSettings.ShowCommentMarker = true, PlotSettings.ShowHeadermarker = true;
  }
  void TearDown() override {
    PlotWindowState = TPlotWindowState{};
    PageContentTest::TearDown();
  }
  bool Printed(const std::string& text) const { return Occurrences(text) > 0; }
};

TEST_F(PrintedMarkersTest, MarkersArePrintedOnlyWhenTheWindowShowsThem) {
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u);
  EXPECT_FALSE(Printed("bridge"));
  // Keeps the first page's pixels, since SetUp replaces the printer and its pages.
  const QImage plain = printer->Pages()[0];
  SetUp();
  PlotSettings.ShowMarker = true;
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u);
  EXPECT_TRUE(Printed("bridge"));
  // The distance marker's box at the top of the data at 75 m.
  const TPrintPageGeometry g = FirstPanel();
  // Trace 151 is at 75 of 100, three quarters of the panel's width.
  const int x = g.Left + (g.Right - g.Left) * 3 / 4;
  int changed = 0;
  // Both prints have the same layout, so a pixel that differs in this strip comes from the marker.
  for (int y = g.Top; y < g.Top + 40; ++y)
    for (int dx = -20; dx <= 20; ++dx)
      changed += printer->Pages()[0].pixel(x + dx, y) != plain.pixel(x + dx, y);
  EXPECT_GT(changed, 0);
}

TEST_F(PrintedMarkersTest, TraceLabelsFollowTheTraceHeaderAxisItem) {
  auto labels = [this] {
    int n = 0;
    for (const auto& t : printer->PageTexts.at(0))
      n += t.Text.find("/") != std::string::npos && t.Text.find("2000") != std::string::npos;
    return n;
  };
  Print();
  EXPECT_EQ(labels(), 0);
  // Needed for the count: labels() looks at the printer's first page, which would still be the one
  // without labels.
  SetUp();
  PlotWindowState.TraceHeaderAxis = PlotWindowState.TraceHeaderAxisAtTheTop = true;
  Print();
  EXPECT_EQ(labels(), 11) << "one a distance tick";
}

} // namespace

namespace {

// With "sec.files" each further line brings its own pick file onto its
// panel; the window's pick sets stay as they were.
TEST_F(PageContentTest, AFurtherLinePrintsThePickFileItBrings) {
  SecondLine();
  DisplayWindows.VerticalSplit = true;
  Settings.ProjectDirectory = folder.str();
  std::filesystem::create_directories(folder.str() + "/LINEDATA");
  PickDrawing.PickColorPanel = clRed;
  Settings.Dialog.PickSymbols = 0;
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  for (int k = 0; k < 20; ++k) {
    TPickRecord p{};
    // Traces are 0.5 apart and count from 1, so distance and trace number agree: k = 3 gives 15
    // and trace 31. Time 25 is half way down the panel.
    p.Distance = 5 * k, p.Time = 25, p.TraceNo = 10 * k + 1;
    AppendPick(set, count, p);
  }
  bool error = false;
  WritePickFile(count, set, error, "LINE2");
  ASSERT_FALSE(error);
  const std::string picks = PickFiles.LastPickFileName;
  struct TOff {
    ~TOff() { PrintedOverlayHooks = TPrintedOverlayHooks{}, PlotWindowState = TPlotWindowState{}; }
  } off;
  PrintedOverlayHooks.LinePickFile = [picks](int line) { return line == 2 ? picks : std::string(); };
  // A size-only run supplies the panel's rectangle before the pages that are examined. It stays
  // valid because the later runs use the same layout.
  const TRect second = [&] {
    Print(false, true);
    return PrintLineRect(layout, FirstPanel(), 2);
  }();
  auto redInSecond = [&] {
    return Count(printer->Pages().at(0), 0xff0000u, second.Left, second.Right, second.Top, second.Bottom);
  };
  Print();
  EXPECT_EQ(redInSecond(), 0) << "outside the pick mode";
  PlotWindowState.SpeedPick = true;
  Print();
  EXPECT_GT(redInSecond(), 0);
  EXPECT_EQ(PickSets.SecondaryPickCount, 0);
}

// With "sec.files" line 1 too prints the picks of its own pick file, not
// the window's current ones, which stay as they are.
TEST_F(PageContentTest, LineOnePrintsItsOwnPickFileWithSecFiles) {
  Settings.ProjectDirectory = folder.str();
  std::filesystem::create_directories(folder.str() + "/LINEDATA");
  PickDrawing.PickColorPanel = clRed;
  Settings.Dialog.PickSymbols = 0;
  auto picks = [](double time) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    for (int k = 0; k < 20; ++k) {
      TPickRecord p{};
      // Picks from 30 to 87 at one constant time, so each set is a horizontal row whose height on
      // the page tells which set was printed.
      p.Distance = 30 + 3 * k, p.Time = time, p.TraceNo = 6 * k + 61;
      AppendPick(set, count, p);
    }
    return std::pair{set, count};
  };
  auto [own, ownCount] = picks(10);
  bool error = false;
  WritePickFile(ownCount, own, error, "LINE1");
  ASSERT_FALSE(error);
  const std::string file1 = PickFiles.LastPickFileName;
  // Time 40 against 10 in the file: the two rows lie far apart, and redAround can tell them from
  // each other.
  auto [current, currentCount] = picks(40);
  PickSets.ActualPicks = current, PickSets.ActualPickCount = currentCount;
  struct TOff {
    ~TOff() {
      PrintedOverlayHooks = TPrintedOverlayHooks{}, PlotWindowState = TPlotWindowState{};
      PickSets.ActualPickCount = 0;
    }
  } off;
  PlotWindowState.SpeedPick = true;
  // Looks at seven rows around the given time. With 50 time units over the panel, time 10 is one
  // fifth of the way down.
  auto redAround = [&](double time) {
    const TPrintPageGeometry g = FirstPanel();
    const int y = g.Top + static_cast<int>((g.Bottom - g.Top) * time / 50);
    return Count(printer->Pages().at(0), 0xff0000u, g.Left, g.Right, y - 3, y + 4);
  };
  Print();
  EXPECT_GT(redAround(40), 0) << "the window's picks";
  EXPECT_EQ(redAround(10), 0);
  PrintedOverlayHooks.LinePickFile = [file1](int line) { return line == 1 ? file1 : std::string(); };
  Print();
  EXPECT_GT(redAround(10), 0) << "the line's own file";
  EXPECT_EQ(redAround(40), 0);
  EXPECT_EQ(PickSets.ActualPickCount, currentCount);
  EXPECT_EQ(PickAt(PickSets.ActualPicks, 1).Time, 40);
}

} // namespace

namespace {

TEST_F(PrintedMarkersTest, APageRangeWithoutSamplesSaysSoAndATinyScaleDrawsOffThePage) {
  PlotSettings.ShowMarker = true;
  QImage page(400, 300, QImage::Format_RGB32);
  page.fill(Qt::white);
  TCanvas canvas(page);
  // Drawn straight onto an image, without a print job; the flag makes the canvas count as a
  // printer's.
  canvas.IsPrinter = true;
  Dialogs::Reset();
  // The time range runs from 30 to 10, so it is empty and the call reports it instead of drawing.
  EXPECT_FALSE(PrintProfileMarkers(canvas, 1, PrintPanel({50, 50, 350, 250}, 0, 100, 30, 10)));
  EXPECT_EQ(Dialogs::LastText(), "plot range <= 0");
  TPrintPanel tiny = PrintPanel({50, 50, 350, 250}, 0, 100, 0, 50);
  // At this scale the marker at 50 would fall on column 5e31, far beyond what an int can hold. The
  // call still succeeds, and the markers must not wrap round onto the page.
  tiny.XPerPixel = 1e-30f;
  EXPECT_TRUE(PrintProfileMarkers(canvas, 1, tiny));
  int inked = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      inked += (page.pixel(x, y) & 0xffffff) != 0xffffffu;
  EXPECT_EQ(inked, 0) << "markers far right of the page stay off it";
}

} // namespace

namespace {

// A layer show over line 1: one boundary at 5 time units, and by depth at
// 40 % of the depth panel, over the whole profile; its panel is stacked
// below line 1.
class PrintedLayerShowPageTest : public PageContentTest {
public:
  void SetUp() override {
    PageContentTest::SetUp();
    layers = folder.str() + "/SHOW.LAY";
    TLayerShowFileHeader h{};
    h.LayerCount = 100, h.FormatFlag = 1, h.Increment = 1, h.Start = 0;
    std::FILE* f = std::fopen(layers.c_str(), "wb");
    std::fwrite(&h, sizeof h, 1, f);
    // 101 records, one for each unit of distance with both ends included, so the boundary reaches
    // across the whole profile.
    for (int c = 0; c <= 100; ++c) {
      TLayerShowRecord r{};
      r.Position = static_cast<float>(c);
      // The panel spans 50 time units; 20 of them converted to depth give the 40 %. The remaining
      // items of the record stay zero.
      r.Items[0].Time = 5, r.Items[0].Depth = 20 * PrintHalfVelocity();
      std::fwrite(&r, sizeof r, 1, f);
    }
    std::fclose(f);
    PlotWindowState.SpeedLayerShow = true;
    PrintSetupState.PrintLine = PrintSetupState.PrintLayerShow = true;
    auto& d = DisplayWindows;
    d.DisplayedLineCount = 2, d.VerticalSplit = true;
    d.PlotXMin[2] = 0, d.PlotXMax[2] = 100, d.PlotYMin[2] = 0, d.PlotYMax[2] = 50;
    // Reads the options member at each call, so a test can change options after SetUp. The hook
    // refers to this fixture, so TearDown has to remove it.
    PrintedLayerShowHooks.Shown = [this](std::string& name, TLayerShowDrawOptions& o) {
      name = layers, o = options;
      return true;
    };
  }
  void TearDown() override {
    PrintedLayerShowHooks = TPrintedLayerShowHooks{};
    PlotWindowState = TPlotWindowState{};
    Header.DataFileNames[7].clear();
    PageContentTest::TearDown();
  }
  // The panel of the last run.
  TRect DepthPanel() { return PrintLineRect(layout, FirstPanel(), 2); }
  std::string layers;
  TLayerShowDrawOptions options;
};

// Filled "with velocities", the velocity profile of slot 7 lies behind the
// layers of the panel (its strong first quarter dark, the rest in the
// palette's middle), with a colour bar of its own at the right; the header
// and the window values of the print are as before.
TEST_F(PrintedLayerShowPageTest, FilledWithVelocitiesPrintsTheVelocitySectionBehindTheLayers) {
  options.Fill = options.FillWithVelocities = true;
  Print(true);
  ASSERT_EQ(printer->Pages().size(), 1u);
  const TRect panel = DepthPanel();
  ASSERT_GT(panel.Top, FirstPanel().Bottom);
  const TColor high = printtest::PrintedColourOf(printtest::kHigh);
  const TColor zero = printtest::PrintedColourOf(0);
  // One eighth across lies in the strong first quarter, and three quarters down is well below the
  // boundary at 40 %.
  const int x = panel.Left + (panel.Right - panel.Left) / 8,
            y = panel.Top + (panel.Bottom - panel.Top) * 3 / 4;
  const int x2 = panel.Left + (panel.Right - panel.Left) / 2;
  EXPECT_EQ(printer->Pages()[0].pixel(x, y) & 0xffffff, 0xffffffu) << "slot 7 empty: no section";

  Header.DataFileNames[7] = file;
  // Copies from just before the second run, because printing the section reads another file
  // through the same globals.
  const THeaderGlobals before = Header;
  const TDisplayWindows windows = DisplayWindows;
  Print(true);
  ASSERT_EQ(printer->Pages().size(), 1u);
  const QImage& page = printer->Pages()[0];
  EXPECT_EQ(page.pixel(x, y) & 0xffffff, high);
  EXPECT_EQ(page.pixel(x2, y) & 0xffffff, zero);
  const TPrintPageGeometry g = FirstPanel();
  const int right = g.LayoutLeft + g.LayoutWidth;
  EXPECT_GT(Count(page, high, panel.Right + 1, right, panel.Top, panel.Bottom), 0) << "its colour bar";
  EXPECT_EQ(Header.DataFileNames, before.DataFileNames);
  EXPECT_EQ(Header.PlotMode, before.PlotMode);
  EXPECT_EQ(Header.TimeDimension, before.TimeDimension);
  EXPECT_EQ(Header.TraceCount, before.TraceCount);
  EXPECT_EQ(DisplayWindows.PlotYMax[2], windows.PlotYMax[2]);
  EXPECT_EQ(DisplayWindows.WindowYPerPixel[2], windows.WindowYPerPixel[2]);
  EXPECT_EQ(Header.ManualPlotRange, before.ManualPlotRange);
}

// With "print interpretation" alone the page holds the layer panel on
// line 1's place, without line 1's traces, axes or name.
TEST_F(PrintedLayerShowPageTest, OnlyTheInterpretationPrintsThePanelWithoutTheProfile) {
  PrintSetupState.PrintLine = false;
  // Index 0 is layer colour 1, the colour the boundary is drawn in.
  LayerCodeTable.LayerShowColors[0] = clRed;
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u);
  const QImage& page = printer->Pages()[0];
  const TPrintPageGeometry g = FirstPanel();
  const TColor high = printtest::PrintedColourOf(printtest::kHigh);
  EXPECT_EQ(Count(page, high, g.Left, g.Right, g.Top, g.Bottom), 0) << "no traces of line 1";
  EXPECT_EQ(Occurrences("LINE1.DAT"), 0);
  // The boundary by depth in layer colour 1 across the panel.
  EXPECT_GT(Count(page, 0xff0000u, g.Left, g.Right, g.Top, g.Bottom), (g.Right - g.Left) / 2);
  EXPECT_GT(Occurrences("0"), 0) << "its depth axis";
}

} // namespace
