// The 3D window's print of the cube and windows presentations through "&Print"
// and its tool button: the total-size question, the bands on the page, the
// frame at the clamped left border, the refusal of a bad printer, the print
// set-up's controls given back, and a PDF read by pdfinfo.
#include "analysis3d/View3DState.h"
#include "graphics/printing/PrinterMetrics.h"
#include "model/PlotSettings.h"
#include "model/PrintSettings.h"
#include "platform/PrintDevice.h"
#include "support/ShellTestSupport.h"
#include "volume3d/Volume3DFixture.h"
#include "windows/analysis3d/Kor3DAnalysisForm.h"
#include "windows/analysis3d/Kor3DWindowFixture.h"
#include "windows/graphics/PrintSetupForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <sys/wait.h>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

class Kor3DAnalysisPrintTest : public Kor3DWindowTest {
protected:
  void SetUp() override {
    keptPrint = PrintSettings;
    Kor3DWindowTest::SetUp();
    if (HasFatalFailure()) return;
    T3DFile f;
    f.Lines = std::vector<int>(4, 6);
    f.Samples = 8;
    OpenVolume(f);
    if (HasFatalFailure()) return;
    QTest::mouseClick(w->SpeedButton19, Qt::LeftButton);
    ASSERT_TRUE(View3D.ThreeDCubeMode);
    PrintSettings.PrintXAxisLength = 10;
    PrintSettings.PrintYAxisLength = 8;
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(100, 10));
    platform::SetCurrentPrinter(printer);
  }
  void TearDown() override {
    platform::SetCurrentPrinter(nullptr);
    PrintSettings = keptPrint;
    Kor3DWindowTest::TearDown();
  }
  // "&Print" accepted in the set-up (noting what the set-up showed).
  void Print(QObject* via, int sizeAnswer = platform::mrYes) {
    Dialogs::QueueModal("KorvexPrint", [this] {
      TKorvexPrint* s = Windows.KorvexPrint;
      fastPrintEnabled = s->FastPrint->isEnabled();
      controlFontsizeShown = !s->ControlFontsize->isHidden();
      QTest::mouseClick(s->PrintButton, Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [] { return int(platform::mrOk); });
    Dialogs::QueueAnswer(sizeAnswer);
    if (auto* b = qobject_cast<QToolButton*>(via))
      QTest::mouseClick(b, Qt::LeftButton);
    else
      qobject_cast<QAction*>(via)->trigger();
  }
  static int Ink(const QImage& page) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) n += page.pixelColor(x, y) != QColor(Qt::white);
    return n;
  }

  TPrintSettings keptPrint;
  std::shared_ptr<platform::TPageImagePrinter> printer;
  bool fastPrintEnabled = true, controlFontsizeShown = false;
};

TEST_F(Kor3DAnalysisPrintTest, CubePrintedInBandsWithItsFrame) {
  PrintSettings.PrintAutomaticCenter = false;
  PrintSettings.PrintLeftBorder = 0; // left of the printable edge: clamped to it
  PrintSettings.PrintUpperBorder = 2;
  PlotSettings.ShowAxis = true;
  PlotSettings.ShowDepthAxis = false;
  Print(w->print1);
  const std::string asked = Dialogs::LastText();
  // 10 cm and the axis band of 50 pixels at 100 dpi (39.37 pixels a cm).
  const auto& pm = PrinterMetrics;
  const double x = 50 / pm.PrinterPixelsPerCmX + 10, y = 40 / pm.PrinterPixelsPerCmY + 8;
  char expected[128];
  std::snprintf(expected, sizeof expected, "total size: x: %7.1f cm - y: %7.1f cm - okay?", x, y);
  bool seen = false;
  for (const auto& m : Dialogs::Shown()) seen = seen || m.Text == expected;
  EXPECT_TRUE(seen) << asked;
  ASSERT_EQ(printer->Pages().size(), 1u);
  EXPECT_FALSE(fastPrintEnabled);
  EXPECT_TRUE(controlFontsizeShown);
  // The set-up is given back as the other prints expect it.
  EXPECT_TRUE(Windows.KorvexPrint->FastPrint->isEnabled());
  EXPECT_FALSE(Windows.KorvexPrint->PreviewButton->isHidden());
  EXPECT_TRUE(Windows.KorvexPrint->ControlFontsize->isHidden());
  const TRect& r = w->LastPrintRect;
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Right - r.Left, static_cast<int>(std::lround(x * pm.PrinterPixelsPerCmX)));
  EXPECT_EQ(w->LastPrintBands.BandCount, 1);
  const QImage& page = printer->Pages().front();
  // The frame's corners are black; the cube is drawn inside.
  EXPECT_EQ(page.pixelColor(r.Left, r.Top), QColor(Qt::black));
  EXPECT_EQ(page.pixelColor(r.Right - 1, r.Bottom - 1), QColor(Qt::black));
  EXPECT_GT(Ink(page), 2 * (r.Right - r.Left + r.Bottom - r.Top) + 100);
  // The cube's scales are back.
  EXPECT_EQ(w->Cube3DScaleXEdit->value(), 1);
}

TEST_F(Kor3DAnalysisPrintTest, NoToTheTotalSizePrintsNothing) {
  Print(w->SpeedButton13, platform::mrNo);
  EXPECT_TRUE(printer->Pages().empty());
  EXPECT_TRUE(Windows.KorvexPrint->FastPrint->isEnabled());
}

TEST_F(Kor3DAnalysisPrintTest, DepthAxisAddsASecondAxisBand) {
  PlotSettings.ShowDepthAxis = true;
  bool failed = false;
  GetPrinterPageMetrics(failed);
  ASSERT_FALSE(failed);
  const auto one = w->PrintSizeOfView(2, 1);
  PlotSettings.ShowDepthAxis = false;
  const auto none = w->PrintSizeOfView(2, 1);
  EXPECT_NEAR(one.X - none.X, 2 * 50 / double(PrinterMetrics.PrinterPixelsPerCmX), 1e-6);
  EXPECT_DOUBLE_EQ(one.Y, none.Y);
  PlotSettings.ShowAxis = false;
  EXPECT_DOUBLE_EQ(w->PrintSizeOfView(2, 3).X, 20);
  EXPECT_DOUBLE_EQ(w->PrintSizeOfView(2, 3).Y, 24);
}

TEST_F(Kor3DAnalysisPrintTest, BadPrinterMetricsPrintNothing) {
  platform::TPrinterCaps bad;
  auto broken = std::make_shared<platform::TPageImagePrinter>(bad);
  platform::SetCurrentPrinter(broken);
  Dialogs::QueueModal("KorvexPrint", [] {
    QTest::mouseClick(Windows.KorvexPrint->PrintButton, Qt::LeftButton);
    return 0;
  });
  Dialogs::QueueModal("PrintDialog", [] { return int(platform::mrOk); });
  w->print1->trigger();
  EXPECT_EQ(Dialogs::LastText(), "error in printer device");
  EXPECT_TRUE(broken->Pages().empty());
}

TEST_F(Kor3DAnalysisPrintTest, PdfPageOfTheCube) {
  const std::string pdf = env.Program() + "/cube.pdf";
  platform::SetCurrentPrinter(std::make_shared<platform::TPdfPrinter>(pdf, 100));
  Print(w->print1);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::string out;
  FILE* p = popen(("/usr/bin/pdfinfo '" + pdf + "' 2>&1").c_str(), "r");
  std::array<char, 512> buffer{};
  while (p && std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
  const int s = p ? pclose(p) : -1;
  if (!WIFEXITED(s) || WEXITSTATUS(s) == 127) GTEST_SKIP() << "pdfinfo is not installed";
  const auto pages = out.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << out;
  EXPECT_EQ(std::atoi(out.c_str() + pages + 6), 1) << out;
  // An A4 sheet: 595 x 842 points.
  const auto size = out.find("Page size:");
  ASSERT_NE(size, std::string::npos) << out;
  double width = 0, height = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + size + 10, "%lf x %lf", &width, &height), 2) << out;
  EXPECT_NEAR(width, 595.3, 1.5);
  EXPECT_NEAR(height, 841.9, 1.5);
}

} // namespace
