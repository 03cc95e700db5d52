// The print run on the page-image printer with fixed metrics: every failed
// check says its message and prints nothing, the size-only run gives the
// layout without a page, and the printed page holds the data, the frame and
// the texts where the layout puts them.
#include "graphics/printing/ProfilePrint.h"

#include "graphics/Canvas.h"
#include "PrintTestProfile.h"
#include "graphics/printing/PrintSetupState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

using platform::Dialogs;

// Keeps the texts of each page as the device received them.
class TTextKeepingPrinter : public platform::TPageImagePrinter {
public:
  TTextKeepingPrinter() : TPageImagePrinter(A4(100, 10)) {}
  std::vector<std::vector<platform::TPageText>> PageTexts;

protected:
  bool EmitPage(const QImage& page, const std::vector<platform::TPageText>& texts, bool first) override {
    PageTexts.push_back(texts);
    return TPageImagePrinter::EmitPage(page, texts, first);
  }
};

class ProfilePrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    printtest::WritePrintProfile(folder);
    PrintSettings = TPrintSettings{};
    PrintSetupState = TPrintSetupState{};
    printer = std::make_shared<TTextKeepingPrinter>();
    platform::SetCurrentPrinter(printer);
    ProfilePrintHooks.ReplotFullExtent = [this] { ++replots; };
  }
  void TearDown() override {
    ProfilePrintHooks = {};
    platform::SetCurrentPrinter(nullptr);
  }
  void Print(bool sizeOnly = false) { PrintProfile(image, false, "", false, sizeOnly, 0, 300, ""); }
  testsupport::TempDir folder;
  std::shared_ptr<TTextKeepingPrinter> printer;
  TImage image;
  int replots = 0;
};

TEST_F(ProfilePrintTest, EveryFailedCheckSaysItsMessageAndPrintsNothing) {
  struct Case {
    const char* message;
    void (*breakIt)();
  };
  const Case cases[] = {
      {"pointmode with activated option TraceHeaderDistancies not supported for printing",
       [] { Header.PlotMode = "Pointmode", PlotSettings.UseTraceHeaderDistances = true; }},
      {"axis range <= 0", [] { DisplayWindows.PlotYMin[1] = 60; }},
      {"no primary file loaded", [] { Header.DataFileNames[1].clear(); }},
      {"page blocking activated - profile length / page <= 0",
       [] { PrintSettings.PageBlocking = true, PrintSettings.PageBlockLength = 0; }},
      {"X-Scale <= 0", [] { PrintSettings.PrintXScaleOutput = true, PrintSettings.PrintXScale = 0; }},
      {"Y-Scale <= 0", [] { PrintSettings.PrintYScaleOutput = true, PrintSettings.PrintYScale = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    c.breakIt();
    Print();
    EXPECT_EQ(Dialogs::LastText(), c.message);
    EXPECT_TRUE(printer->Pages().empty());
    EXPECT_FALSE(printer->Printing());
  }
  // A range of exactly 0 passes.
  SetUp();
  DisplayWindows.PlotYMin[1] = 50;
  Print();
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_EQ(printer->Pages().size(), 1u);
}

TEST_F(ProfilePrintTest, SizeOnlyGivesTheLayoutOfTheRealRunWithoutAPage) {
  Print(true);
  const TPrintLayoutResult sized = PrintLayout;
  EXPECT_TRUE(printer->Titles.empty()) << "no document is begun";
  EXPECT_EQ(replots, 0);
  EXPECT_EQ(sized.PrintPageCount, 1);
  EXPECT_GT(sized.PrintTotalWidth, PrintSettings.PrintXAxisLength);
  PrintLayout = {};
  Print();
  EXPECT_EQ(PrintLayout.PrintTotalWidth, sized.PrintTotalWidth);
  EXPECT_EQ(PrintLayout.PrintTotalHeight, sized.PrintTotalHeight);
  EXPECT_EQ(printer->Pages().size(), 1u);
  EXPECT_EQ(replots, 1);
}

TEST_F(ProfilePrintTest, ScaleOutputsTurnTheRangeIntoAxisLengths) {
  // 100 m at 1:1000 are 10 cm, 50 m at 1:500 also 10 cm.
  PrintSettings.PrintXScaleOutput = PrintSettings.PrintYScaleOutput = true;
  PrintSettings.PrintXScale = 1000, PrintSettings.PrintYScale = 500;
  PrintSettings.PrintXAxisLength = PrintSettings.PrintYAxisLength = 3;
  Print(true);
  EXPECT_FLOAT_EQ(PrintSettings.PrintXAxisLength, 10);
  EXPECT_FLOAT_EQ(PrintSettings.PrintYAxisLength, 10);
}

// With the depth axis (or the layer show) the y scale is one of depth: the
// 50 ms of the line at half of 400 m/s are 10 m, 2 cm at 1:500, where the
// time axis alone gives 10 cm. The line's header is read again first, so a
// time axis the display had taken for a length is a time again.
TEST_F(ProfilePrintTest, TheDepthAxisScalesTheDepthRange) {
  ASSERT_EQ(Header.TimeDimension, "ms");
  Settings.PlotVelocity = 400;
  PrintSettings.PrintYScaleOutput = true;
  PrintSettings.PrintYScale = 500;
  Print(true);
  EXPECT_FLOAT_EQ(PrintSettings.PrintYAxisLength, 10);
  PlotSettings.ShowDepthAxis = true;
  Header.TimeAxisIsTime = false;
  Print(true);
  EXPECT_TRUE(Header.TimeAxisIsTime);
  EXPECT_NEAR(PrintSettings.PrintYAxisLength, 2, 1e-5);
  Print();
  EXPECT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
}

TEST_F(ProfilePrintTest, ThePageHoldsDataFrameFileNameAndComments) {
  PrintSettings.PrintFrame = PrintSettings.PrintComment = PrintSettings.PrintGeneralComment = true;
  PrintSetupState.GeneralComment = "survey north";
  printtest::WritePrintProfile(folder, "Pointmode", "first comment");
  Print();
  ASSERT_EQ(printer->Pages().size(), 1u);
  const QImage& page = printer->Pages()[0];
  // The data rectangle holds the profile's colours at printer resolution:
  // the layout's left and top bands lie before it, the axis lengths give
  // its size; the first quarter of the profile has the large amplitude.
  TPrintMargins m;
  bool failed = false;
  ComputePrintMargins(nullptr, m, false, false, failed);
  const auto& p = PrinterMetrics;
  const int left = m.LeftPixels + static_cast<int>(m.Left * p.PrinterPixelsPerCmX + 0.5f);
  const int top = m.TopPixels + static_cast<int>(m.Top * p.PrinterPixelsPerCmY + 0.5f);
  const int w = static_cast<int>(PrintSettings.PrintXAxisLength * p.PrinterPixelsPerCmX);
  const int h = static_cast<int>(PrintSettings.PrintYAxisLength * p.PrinterPixelsPerCmY);
  EXPECT_EQ(page.pixel(left + w / 8, top + h / 2) & 0xffffff, printtest::PrintedColourOf(printtest::kHigh));
  EXPECT_EQ(page.pixel(left + w / 2, top + h / 2) & 0xffffff, printtest::PrintedColourOf(0));
  EXPECT_EQ(page.pixel(left - 3, top + h / 2) & 0xffffff, 0xffffffu) << "nothing left of the data";
  // The frame's top edge, halfway along.
  EXPECT_EQ(page.pixel(m.LeftPixels + m.WidthPixels / 2, m.TopPixels) & 0xffffff, 0u);
  // The texts reach the device as texts (a PDF keeps them searchable): the
  // name inside the data's top left corner, the comment below the data,
  // the general comment above the layout, the numbers of the distance axis
  // above the data and of the time axis left of it.
  ASSERT_EQ(printer->PageTexts.size(), 1u);
  const auto& texts = printer->PageTexts[0];
  auto find = [&texts](const std::string& text) {
    const auto at = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.Text == text; });
    return at == texts.end() ? nullptr : &*at;
  };
  ASSERT_TRUE(find("LINE1.DAT") && find("first comment") && find("survey north"));
  EXPECT_GT(find("first comment")->Y, top + h);
  EXPECT_LT(find("survey north")->Y, m.TopPixels);
  std::vector<const platform::TPageText*> numbers;
  for (const auto& t : texts)
    if (!t.Text.empty() && std::isdigit(static_cast<unsigned char>(t.Text[0]))) numbers.push_back(&t);
  ASSERT_FALSE(numbers.empty());
  EXPECT_TRUE(find("100") && find("100")->Y < top && find("100")->X > left + w / 2)
      << "the end of the profile";
  EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [&](auto* t) { return t->X < left && t->Y > top; }))
      << "a time-axis number";
  EXPECT_EQ(printer->Titles.at(0), "korvex output");
}

TEST_F(ProfilePrintTest, ADataFileThatCannotBeReadEndsWithoutAPage) {
  std::filesystem::remove(Header.DataFileNames[1]);
  Print();
  EXPECT_TRUE(printer->Pages().empty());
  EXPECT_FALSE(printer->Printing());
  EXPECT_FALSE(Dialogs::Shown().empty()) << "the failure is said";
}

TEST(PrintJobTitle, FromTheFileNameOrTheDefault) {
  EXPECT_EQ(PrintJobTitle("c:\\data\\line1.dat", true), "LINE1_DAT");
  EXPECT_EQ(PrintJobTitle("a,b:c.d", true), "A_B_C_D");
  EXPECT_EQ(PrintJobTitle("line1.dat", false), "korvex output");
}

} // namespace
