// "print actual map" with lengths typed into the print set-up that put the
// map far off the sheet: the page pixels are held far off instead of
// overflowing, and the page is printed.
#include "geometry/LineMapPrint.h"

#include "geometry/LineMap.h"
#include "graphics/printing/PrinterMetrics.h"
#include "model/PrintSettings.h"
#include "platform/Dialogs.h"
#include "platform/PrintDevice.h"
#include "support/SyntheticProfile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Prints a 100 by 50 map to an in-memory page printer, once for each extreme print length, and
// checks that exactly one page results. The map, the print settings and the current printer are
// globals, so SetUp fills them and TearDown takes the printer out again.
class LineMapPrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    platform::Dialogs::Reset();
    LineMap = TLineMapState{};
    LineMap.MapXMin = 0, LineMap.MapXMax = 100, LineMap.MapYMin = 0, LineMap.MapYMax = 50;
    PrintSettings = TPrintSettings{};
    PrintSettings.PrintAutomaticCenter = false;
    PrintSettings.PrintXAxisLength = 10, PrintSettings.PrintYAxisLength = 5;
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
    platform::SetCurrentPrinter(printer);
  }
  void TearDown() override {
    platform::SetCurrentPrinter(nullptr);
    PrinterMetrics = TPrinterMetrics{};
    LineMap = TLineMapState{};
  }
  std::shared_ptr<platform::TPageImagePrinter> printer;
};

TEST_F(LineMapPrintTest, LengthsFarOffTheSheetPrintAPage) {
  struct Case {
    const char* what;
    // A pointer to member lets one loop change a different setting in each case.
    float TPrintSettings::*field;
    float value;
  };
  // -1e11 fits a float but lies far outside the int range of about 2.1e9 either way.
  const Case cases[] = {{"left border", &TPrintSettings::PrintLeftBorder, -1e11f},
                        {"upper border", &TPrintSettings::PrintUpperBorder, -1e11f},
                        {"x-axis", &TPrintSettings::PrintXAxisLength, -1e11f},
                        {"y-axis", &TPrintSettings::PrintYAxisLength, -1e11f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes one field and puts the settings back afterwards. EXPECT is used so that a
    // failure neither skips this nor the remaining cases.
    const TPrintSettings kept = PrintSettings;
    PrintSettings.*c.field = c.value;
    // A new printer per case, so the page count does not add up over the loop.
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
    platform::SetCurrentPrinter(printer);
    EXPECT_TRUE(PrintLineMap({})) << platform::Dialogs::LastText();
    EXPECT_EQ(printer->Pages().size(), 1u);
    PrintSettings = kept;
  }
}

} // namespace
