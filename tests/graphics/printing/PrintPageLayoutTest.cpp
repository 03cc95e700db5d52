// The division of a print into pages on the page-image printer (A4 at 100
// dpi): page blocking and the automatic division, the size-only run that
// counts the pages of the real one, the layouts that cannot be printed,
// and the progress lines of the page loop.
#include "graphics/printing/PrintPageLayout.h"
#include "PrintTestProfile.h"

#include "graphics/Canvas.h"
#include "graphics/printing/HeaderBoxes.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/ProfilePrint.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using platform::Dialogs;

// Settings, layout, dialogs and the current printer are globals, so the fixture sets them anew for
// each test. The default plot of 12 by 10 cm fits on one sheet, and the line runs from 0 to 100 in
// x.
class PrintPageLayoutTest : public ::testing::Test {
protected:
  // Some tests call this again inside a loop to drop the settings, messages and pages of the case
  // before. The lengths must follow the reset of PrintSettings or they would be lost.
  void SetUp() override {
    Dialogs::Reset();
    dataFile = printtest::WritePrintProfile(folder);
    PrintSettings = TPrintSettings{};
    PrintSetupState = TPrintSetupState{};
    ProcessingStatus = TProcessingStatusChannel{};
    PrintSettings.PrintXAxisLength = 12, PrintSettings.PrintYAxisLength = 10;
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
    platform::SetCurrentPrinter(printer);
  }
  void TearDown() override {
    ProfilePrintHooks = {};
    platform::SetCurrentPrinter(nullptr);
  }
  // The name must be that of the file WritePrintProfile wrote. With sizeOnly the run fills
  // PrintLayout but puts out no page.
  void Print(bool sizeOnly = false) {
    TImage image(400, 300);
    PrintProfile(image, false, "LINE1.DAT", false, sizeOnly, 0, 300, "");
  }
  // The length is in x units of the profile, not in cm: 25 is a quarter of the range.
  // PrintXAxisLength is then the printed length of one full block.
  void Block(float length) {
    PrintSettings.PageBlocking = true;
    PrintSettings.PageBlockLength = length;
  }
  testsupport::TempDir folder;
  std::string dataFile;
  std::shared_ptr<platform::TPageImagePrinter> printer;
};

TEST_F(PrintPageLayoutTest, PageBlockingGivesAPageForEveryBlockBegun) {
  struct Case {
    float block;
    int pages;
  };
  // The count is the range of 100 divided by the block and rounded up: 100 / 30 = 3.33 gives 4
  // pages, and a block longer than the range still gives 1.
  for (const Case c : {Case{30, 4}, Case{25, 4}, Case{50, 2}, Case{99, 2}, Case{100, 1}, Case{150, 1}}) {
    Block(c.block);
    PrintLayout = {};
    Print(true);
    EXPECT_EQ(PrintLayout.PrintPageCount, c.pages) << c.block;
    EXPECT_EQ(HeaderBoxes.PrintPageCount, c.pages) << "the preview's page count";
  }
}

// A page block far below the range ("get total print size" with a block of
// 1e-8, more pages than an int counts) or an x axis far beyond the sheet is
// refused with its message and nothing is sized or printed; 5000 pages of a
// block of 0.02 are still counted (100 / 0.02).
TEST_F(PrintPageLayoutTest, MorePagesThanAPrintCanTakeAreRefused) {
  struct Case {
    const char* What;
    float Block; // 0: no page blocking
    float XLength;
    int Pages; // 0: refused
  };
  // A block of 0.01 would need 10000 pages and is refused while 5000 pass, so the limit lies
  // between them. The last case has no blocking: the limit must hold for the automatic division
  // too.
  for (const Case c : {Case{"block of 1e-8", 1e-8f, 12, 0}, Case{"block of 0.01", 0.01f, 12, 0},
                       Case{"block of 0.02", 0.02f, 12, 5000}, Case{"x axis of 1e9 cm", 0, 1e9f, 0}}) {
    SCOPED_TRACE(c.What);
    SetUp();
    if (c.Block > 0) Block(c.Block);
    PrintSettings.PrintXAxisLength = c.XLength;
    PrintLayout = {};
    // No run counts -1 pages, so finding it afterwards shows that the refusal left the count
    // alone.
    PrintLayout.PrintPageCount = -1;
    Print(true);
    EXPECT_EQ(PrintLayout.PrintPageCount, c.Pages > 0 ? c.Pages : -1);
    // Stops before the real run, which would print the pages one by one.
    ASSERT_EQ(Dialogs::LastText(), c.Pages > 0 ? "" : kTooManyPrintPagesMessage);
    // The refused cases run again as real prints. The new setup clears the dialog texts, so the
    // message must come from this run.
    if (c.Pages == 0) {
      SetUp();
      if (c.Block > 0) Block(c.Block);
      PrintSettings.PrintXAxisLength = c.XLength;
      Print();
      EXPECT_EQ(Dialogs::LastText(), kTooManyPrintPagesMessage);
      EXPECT_TRUE(printer->Pages().empty());
      EXPECT_FALSE(printer->Printing());
    }
  }
}

TEST_F(PrintPageLayoutTest, SizeOnlyCountsThePagesTheRealRunPrints) {
  Block(30);
  Print(true);
  const TPrintLayoutResult sized = PrintLayout;
  EXPECT_TRUE(printer->Pages().empty());
  Print();
  ASSERT_EQ(printer->Pages().size(), 4u);
  EXPECT_EQ(PrintLayout.PrintPageCount, sized.PrintPageCount);
  EXPECT_EQ(PrintLayout.PrintTotalWidth, sized.PrintTotalWidth);
  EXPECT_EQ(PrintLayout.PrintTotalHeight, sized.PrintTotalHeight);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(PrintPageLayoutTest, EveryPageShowsItsBlockOfTheProfile) {
  Block(25);
  TPrintPageLayout layout;
  ASSERT_TRUE(ComputePrintLayout(100, layout));
  const TPrintPageGeometry first = PrintPageGeometry(layout, 1, 0, 100);
  const TPrintPageGeometry last = PrintPageGeometry(layout, 4, 0, 100);
  EXPECT_FLOAT_EQ(first.XEnd, 25.25f) << "half a trace of 0.5 past the seam";
  EXPECT_FLOAT_EQ(last.XStart, 75);
  EXPECT_EQ(first.Right - first.Left, 472) << "12 cm of data on every page";
  Header.TraceIncrement = 0.5f;
  EXPECT_FLOAT_EQ(PrintPageGeometry(layout, 2, 0, 100).XStart, 25);
  EXPECT_FLOAT_EQ(PrintPageGeometry(layout, 2, 0, 100).XEnd, 50.25f) << "the seam's half trace on both pages";
  Header.TraceIncrement = 0;
  // Blocks of 40 start at 0, 40 and 80, so page 3 has only 20 units left. Its plot shrinks from
  // 472 to 236 pixels, which keeps the scale of the full pages.
  Block(40);
  ASSERT_TRUE(ComputePrintLayout(100, layout));
  const TPrintPageGeometry shortened = PrintPageGeometry(layout, 3, 0, 100);
  EXPECT_FLOAT_EQ(shortened.XEnd, 100);
  EXPECT_EQ(shortened.Right - shortened.Left, 236) << "the last half block on half the length";
  Block(25);
  Print();
  ASSERT_EQ(printer->Pages().size(), 4u);
  // The middle of the plot is near x = 12.5 on page 1 and 37.5 on page 2. The profile is high only
  // up to 25, so the two colours differ.
  const int x = (first.Left + first.Right) / 2, y = (first.Top + first.Bottom) / 2;
  EXPECT_EQ(printer->Pages()[0].pixel(x, y) & 0xffffff, printtest::PrintedColourOf(printtest::kHigh))
      << "page 1 holds the first quarter";
  EXPECT_EQ(printer->Pages()[1].pixel(x, y) & 0xffffff, printtest::PrintedColourOf(0));
}

TEST_F(PrintPageLayoutTest, AProfileTooLongForThePageIsDividedAutomatically) {
  // Blocking stays off, so the run chooses the block and stores it in PrintSettings: about 100 x
  // 18 / 50 = 36 units, and 100 / 36 rounds up to 3 pages.
  PrintSettings.PrintXAxisLength = 50;
  PrintLayout = {};
  Print(true);
  EXPECT_EQ(PrintLayout.PrintPageCount, 3) << "50 cm of data at about 18 cm a page";
  EXPECT_GT(PrintLayout.PrintTotalWidth, 50);
  EXPECT_LT(PrintSettings.PageBlockLength, 40);
  EXPECT_TRUE(Dialogs::Shown().empty());

  // The block stored by the run above must not carry over; for an axis that fits the sheet it is
  // worked out anew.
  PrintSettings.PrintXAxisLength = 12;
  PrintLayout = {};
  Print(true);
  EXPECT_EQ(PrintLayout.PrintPageCount, 1);
  EXPECT_FLOAT_EQ(PrintSettings.PageBlockLength, 100) << "one page holds the whole profile";
}

TEST_F(PrintPageLayoutTest, LayoutsThatCannotBePrintedSayWhy) {
  struct Case {
    const char* message;
    void (*set)();
  };
  // Nothing is divided in y, so 40 cm cannot go on a sheet 29.7 cm high. NaN has its own case
  // because it compares false with every number and would slip past a plain test for <= 0.
  const Case cases[] = {
      {"print size in y-direction too big - abort", [] { PrintSettings.PrintYAxisLength = 40; }},
      {"page blocking size in x-direction too big - abort",
       [] {
         // With blocking, 25 cm is the length of a single block, wider than the sheet's 21 cm.
         PrintSettings.PageBlocking = true, PrintSettings.PageBlockLength = 30;
         PrintSettings.PrintXAxisLength = 25;
       }},
      {"print size in x-direction too big for hor.split mode - abort",
       [] {
         // Without the split a length like this is divided into pages; with it the print is
         // refused.
         DisplayWindows.HorizontalSplit = true;
         PrintSettings.PrintXAxisLength = 40;
       }},
      // Lengths typed negative or zero, or no number at all.
      {kPrintXLengthMessage, [] { PrintSettings.PrintXAxisLength = -5; }},
      {kPrintXLengthMessage, [] { PrintSettings.PrintXAxisLength = 0; }},
      {kPrintXLengthMessage, [] { PrintSettings.PrintXAxisLength = std::nanf(""); }},
      {kPrintYLengthMessage, [] { PrintSettings.PrintYAxisLength = -3; }},
  };
  for (const Case& c : cases) {
    // The setup must come before set(), or it would overwrite the one setting the case makes
    // wrong.
    SetUp();
    c.set();
    Print();
    EXPECT_EQ(Dialogs::LastText(), c.message);
    EXPECT_TRUE(printer->Pages().empty()) << c.message;
    EXPECT_FALSE(printer->Printing());
  }
}

TEST_F(PrintPageLayoutTest, TheProgressLinesOfOneAndOfSeveralPages) {
  PrintSetupState.FastPrint = true;
  Print();
  const std::vector<std::string> one = {"printing data " + dataFile, "printing page no: 1 of 1 pages",
                                        "data are transferred to printer - please wait"};
  EXPECT_EQ(ProcessingStatus.Memo1.Lines(), one);
  EXPECT_FALSE(ProcessingStatus.Visible()) << "closed after the run";
  Block(50);
  Print();
  // Each page's line takes the place of the line below the file name and
  // goes to the end.
  const std::vector<std::string> two = {
      "printing data " + dataFile, "data are transferred to printer - please wait",
      "printing page no: 2 of 2 pages", "data are transferred to printer - please wait"};
  EXPECT_EQ(ProcessingStatus.Memo1.Lines(), two);
}

} // namespace
