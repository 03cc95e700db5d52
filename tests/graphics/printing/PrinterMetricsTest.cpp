// Printer metrics read from fixed-metric page-image printers and the page
// layout of one plot: axis bands, comment band, frame, the size checks and
// the centring.
#include "graphics/printing/PrinterMetrics.h"

#include "model/HeaderGlobals.h"
#include "model/PrintSettings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using platform::TPageImagePrinter;
using platform::TPrinterCaps;

// Each test installs a page-image printer with chosen capabilities as the current one, lets
// GetPrinterPageMetrics turn them into the global PrinterMetrics, and then checks these or the
// layout that ComputePrintMargins builds on them. The order matters: after another printer is
// installed the metrics have to be read again before a layout is computed. The fixture puts
// dialogs, settings, metrics and header back to their defaults before each test, since the layout
// reads them as shared state.
std::shared_ptr<TPageImagePrinter> Install(const TPrinterCaps& caps) {
  auto printer = std::make_shared<TPageImagePrinter>(caps);
  platform::SetCurrentPrinter(printer);
  return printer;
}

class PrintLayout : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    PrintSettings = TPrintSettings{};
    PrinterMetrics = TPrinterMetrics{};
    Header = THeaderGlobals{};
  }
  // The current printer is global, so it is taken away again before the next test.
  void TearDown() override { platform::SetCurrentPrinter(nullptr); }
};

TEST_F(PrintLayout, MetricsOfTheDevice) {
  struct Case {
    int dpi, offset, penFactor;
  };
  // The expected pen factor follows dpi / 300 but does not fall below 1: 600 gives 2, 1200 gives
  // 4, and 100 still gives 1.
  for (const Case c : {Case{600, 50, 2}, Case{100, 10, 1}, Case{300, 0, 1}, Case{1200, 20, 4}}) {
    TPrinterCaps caps = TPageImagePrinter::A4(c.dpi, c.offset);
    caps.OffsetX = c.offset;
    // Taking the offset off the width once more makes the right margin twice the bottom one, so
    // mixing up the two directions would show. With an offset of 50 they are 100 and 50.
    caps.HorzRes -= c.offset; // a wider strip at the right
    Install(caps);
    // Starting from true shows that a successful call clears the flag itself.
    bool failed = true;
    GetPrinterPageMetrics(failed);
    EXPECT_FALSE(failed);
    const auto& m = PrinterMetrics;
    EXPECT_EQ(m.PrinterPenWidthFactor, c.penFactor) << c.dpi;
    EXPECT_FLOAT_EQ(m.PrinterPixelsPerCmX, static_cast<float>(c.dpi / 2.54));
    EXPECT_EQ(m.PrinterRightMargin, 2 * c.offset);
    EXPECT_EQ(m.PrinterBottomMargin, c.offset);
    EXPECT_NEAR(m.PrinterPrintableHeightCm, caps.VertRes / (c.dpi / 2.54), 1e-3);
    EXPECT_FALSE(m.BannerDevice);
  }
}

TEST_F(PrintLayout, BannerDevicesAndUnusableMetrics) {
  TPrinterCaps caps = TPageImagePrinter::A4(300, 0);
  caps.CurveCaps = 0;
  Install(caps);
  bool failed = true;
  GetPrinterPageMetrics(failed);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(PrinterMetrics.BannerDevice);

  // A marker value: the call that fails for lack of a resolution has to leave it in place.
  PrinterMetrics.PrinterPrintableWidthCm = 7;
  caps.DpiX = 0;
  Install(caps);
  GetPrinterPageMetrics(failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(PrinterMetrics.PrinterPrintableWidthCm, 7) << "the old width stays without a resolution";
  caps = TPageImagePrinter::A4(300, 0);
  caps.VertRes = 0;
  Install(caps);
  GetPrinterPageMetrics(failed);
  EXPECT_TRUE(failed);
}

TEST_F(PrintLayout, CommentBandOfOneAndTwoLines) {
  const float py = 300 / 2.54f;
  // The inverse of the one-line rule, where the band is 3.2 text heights: 0.68 cm at 300 dpi needs
  // a text of about 25 pixels.
  auto textFor = [py](float cm) { return cm * py / 3.2f; };
  EXPECT_NEAR(PrintCommentHeight(textFor(0.68f), py), 0.68f, 1e-5);
  Header.HeaderComment2 = "second line";
  // With a second comment line the band takes fixed steps instead of the exact height: 0.68 and
  // 0.9 cm become 1, and 1.1 cm becomes 2.
  EXPECT_EQ(PrintCommentHeight(textFor(0.68f), py), 1.0f);
  EXPECT_EQ(PrintCommentHeight(textFor(0.9f), py), 1.0f);
  EXPECT_EQ(PrintCommentHeight(textFor(1.1f), py), 2.0f);
  // Without a resolution the text cannot be turned into centimetres, so the band is 2 cm for two
  // lines and 1 cm for one.
  EXPECT_EQ(PrintCommentHeight(25, 0), 2.0f);
  Header.HeaderComment2.clear();
  EXPECT_EQ(PrintCommentHeight(25, 0), 1.0f);
}

TEST_F(PrintLayout, BandsFrameAndCommentAddUp) {
  Install(TPageImagePrinter::A4(300, 30));
  bool failed = true;
  GetPrinterPageMetrics(failed);
  const float px = PrinterMetrics.PrinterPixelsPerCmX;
  const float h = static_cast<float>(PrinterTextHeight()), n = static_cast<float>(PrinterNumberHeight());
  ASSERT_GT(h, 10) << "text is measured at the printer's resolution";
  TPrintMargins plain, framed;
  // Centring would replace the left and top borders, and the pixel positions below are worked out
  // from their defaults of 1.5 and 1 cm.
  PrintSettings.PrintAutomaticCenter = false;
  ComputePrintMargins(nullptr, plain, false, false, failed);
  ASSERT_FALSE(failed);
  EXPECT_NEAR(plain.Left, 2 * h / px + 3 * n / px, 1e-5);
  EXPECT_EQ(plain.Right, 0);
  EXPECT_NEAR(plain.Width, 10 + plain.Left, 1e-5);
  EXPECT_NEAR(plain.Height, 8 + plain.Top, 1e-5);
  // Borders count from the edge of the sheet, pixels from the printable area, so the 30 pixel
  // offset comes off: 1.5 cm is 177 pixels at 300 dpi, which leaves 147.
  EXPECT_EQ(plain.LeftPixels, static_cast<int>(std::nearbyint(1.5 * px)) - 30);
  EXPECT_EQ(plain.TopPixels, static_cast<int>(std::nearbyint(1.0 * px)) - 30);

  PrintSettings.PrintFrame = PrintSettings.PrintComment = true;
  ComputePrintMargins(nullptr, framed, true, true, failed);
  ASSERT_FALSE(failed);
  EXPECT_NEAR(framed.Right, plain.Left + 0.1f, 1e-5);
  EXPECT_NEAR(framed.Width, 10 + 2 * plain.Left + 0.4f, 1e-4);
  EXPECT_NEAR(framed.Comment, PrintCommentHeight(h, px), 1e-6);
  // With both flags set, the 8 cm axis and its top band count twice; the comment band and 0.2 cm
  // are added once.
  EXPECT_NEAR(framed.Height, 2 * (8 + plain.Top) + framed.Comment + 0.2f, 1e-4);
  EXPECT_EQ(framed.HeightPixels, static_cast<int>(std::nearbyint(framed.Height * px)));
}

TEST_F(PrintLayout, TooHighIsReportedBeforeTooWide) {
  auto printer = Install(TPageImagePrinter::A4(300, 30));
  bool failed = false;
  GetPrinterPageMetrics(failed);
  // An open document is needed to see that the failed check also ends the job.
  ASSERT_TRUE(printer->BeginDoc("x"));
  PrintSettings.PrintXAxisLength = 100;
  PrintSettings.PrintYAxisLength = 100;
  TPrintMargins m;
  ComputePrintMargins(nullptr, m, false, false, failed);
  EXPECT_TRUE(failed);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(), "print size in y-direction too big - abort");
  EXPECT_FALSE(printer->Printing()) << "the job is ended";
  EXPECT_TRUE(printer->Pages().empty());

  // The height fits now, so the check of the width is reached.
  PrintSettings.PrintYAxisLength = 8;
  ComputePrintMargins(nullptr, m, false, false, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "print size in x-direction too big - abort");
}

TEST_F(PrintLayout, AutomaticCentringOnTheSheet) {
  Install(TPageImagePrinter::A4(300, 30));
  bool failed = false;
  GetPrinterPageMetrics(failed);
  TPrintMargins m;
  ComputePrintMargins(nullptr, m, false, false, failed);
  ASSERT_FALSE(failed);
  const auto& p = PrinterMetrics;
  // The middle of the plot, counted from the sheet's edge, is the middle of the sheet; one pixel
  // of tolerance covers the rounding to whole pixels.
  EXPECT_NEAR(m.LeftPixels + p.PrinterOffsetX + m.WidthPixels / 2.0, p.PrinterPhysicalWidth / 2.0, 1.0);
  EXPECT_NEAR(m.TopPixels + p.PrinterOffsetY + m.HeightPixels / 2.0, p.PrinterPhysicalHeight / 2.0, 1.0);
  // The borders the dialog shows are the ones used.
  EXPECT_NEAR(PrintSettings.PrintLeftBorder, (p.PrinterOffsetX + m.LeftPixels) / p.PrinterPixelsPerCmX, 1e-5);

  // A plot as wide as the sheet of a device without a strip starts at 0.
  Install(TPageImagePrinter::A4(300, 0));
  GetPrinterPageMetrics(failed);
  // The plot becomes 0.0001 cm narrower than the printable width, so it passes the size check, and
  // half of that gap rounds to 0 pixels. m.Left still comes from the call above, which had the
  // same resolution.
  PrintSettings.PrintXAxisLength = PrinterMetrics.PrinterPrintableWidthCm - m.Left - 1e-4f;
  ComputePrintMargins(nullptr, m, false, false, failed);
  ASSERT_FALSE(failed);
  EXPECT_EQ(m.LeftPixels, 0);
  EXPECT_EQ(PrintSettings.PrintLeftBorder, 0);
}

} // namespace
