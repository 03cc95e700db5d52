#include "windows/modelling/ModellingPrint.h"

#include "graphics/printing/PrinterMetrics.h"
#include "model/ModelParameters.h"
#include "model/PrintSettings.h"
#include "model/Settings.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "platform/PrintDevice.h"
#include "support/ShellTestSupport.h"
#include "windows/graphics/PrintSetupForm.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRasterCommands.h"
#include "windows/modelling/ModellingTravelTimeImage.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "interpretation/PickFiles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

using platform::Dialogs;

constexpr int kDpi = 100;

class ModellingPrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    for (const char* f : {"proj/MODEL", "proj/ROHDATA"}) platform::CreateDirectories(env.File(f));
    Modelling = TModellingGlobals{};
    ModelTable = TModelTableGlobals{};
    ModelImage = TModelImageGlobals{};
    PrintSettings = TPrintSettings{};
    QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
    form = Windows.ModellingForm;
    ASSERT_NE(form, nullptr);
    form->resize(1100, 760);
    QApplication::processEvents();
    print = ModellingPrint(form);
    ASSERT_NE(print, nullptr);
    // Two layers over 0..100 x 0..50, the boundary of layer 2 at 25.
    auto m = NewModelRecord();
    m->XMax = 100, m->ZMax = 50, m->WaveCode = 10;
    for (int l = 1; l <= 2; ++l) {
      for (int i = 1; i <= 2; ++i) {
        TModelPointRecord& p = Pt(m->Layers[l], i);
        p.X = 100.0f * (i - 1), p.Z = l == 1 ? 0.0f : 25.0f;
        p.Par[0] = l == 1 ? 1000.0f : 3000.0f, p.Par[1] = p.Par[0] / 2, p.Par[2] = 2;
      }
      m->Layers[l].Count = 2;
    }
    const std::string file = env.File("proj/MODEL/two.MOD");
    ASSERT_TRUE(SaveModelFile(file, *m, TFDParameterRecord{}, false));
    Dialogs::QueueModal("ModelOpenDialog", [this, file] {
      form->DialogFile = file;
      return static_cast<int>(platform::mrOk);
    });
    QTest::mouseClick(form->LoadButton, Qt::LeftButton);
    // Layer 2 is the actual one: drawn red.
    Modelling.ActualLayer = 2;
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(kDpi, 0));
    platform::SetCurrentPrinter(printer);
    Dialogs::Reset();
  }
  void TearDown() override { platform::SetCurrentPrinter(nullptr); }

  // Presses "print" and confirms the print set-up, to scale 1:xScale when
  // xScale > 0.
  void PressPrint(float xScale = 0, bool confirm = true) {
    Dialogs::QueueModal("KorvexPrint", [this, xScale, confirm] {
      TKorvexPrint* s = Windows.KorvexPrint;
      // Shown, so that its close reads the edits as a user's would.
      s->show();
      QApplication::processEvents();
      for (QCheckBox* b : {s->FastPrint, s->PageBlocking, s->PrintSeveralFiles, s->PrintFileName, s->PrintComment})
        disabledDuringDialog = disabledDuringDialog && !b->isEnabled();
      if (xScale > 0) {
        if (!s->XScaleOutput->isChecked()) s->XScaleOutput->click();
        s->XAxisEdit->clear();
        QTest::keyClicks(s->XAxisEdit, QString::number(xScale));
      }
      QTest::mouseClick(confirm ? s->PrintButton : s->CancelPrintButton, Qt::LeftButton);
      return 0;
    });
    // The printer choice of the set-up's print button.
    if (confirm) Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
  }

  // The longest run of red pixels in any row of a page.
  static int LongestRedRun(const QImage& page, int& row) {
    int best = 0;
    for (int y = 0; y < page.height(); ++y) {
      int run = 0;
      for (int x = 0; x < page.width(); ++x) {
        const QRgb c = page.pixel(x, y);
        run = qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60 ? run + 1 : 0;
        if (run > best) best = run, row = y;
      }
    }
    return best;
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModellingPrint* print = nullptr;
  std::shared_ptr<platform::TPageImagePrinter> printer;
  bool disabledDuringDialog = true;
};

TEST_F(ModellingPrintTest, ToScaleOnAZoomedViewKeepsTheViewsAxisLengthAndCoversTheModel) {
  // The view zoomed to x 0..20 of the 100 m model.
  ASSERT_TRUE(ZoomToRectangle(ModelPixelX(0), ModelPixelZ(0), ModelPixelX(20), ModelPixelZ(50)));
  form->RedrawModel(false);
  const float shown = ModelImage.ZoomXMax - ModelImage.ZoomXMin;
  ASSERT_GT(shown, 15);
  ASSERT_LT(shown, 25);
  PressPrint(200);
  EXPECT_TRUE(disabledDuringDialog);
  EXPECT_TRUE(Windows.KorvexPrint->FastPrint->isEnabled());
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  // 1:200 over the shown metres, in centimetres.
  EXPECT_NEAR(PrintSettings.PrintXAxisLength, shown / 200 * 100, 1e-3);
  // The red boundary of layer 2 runs over the whole printed axis: the
  // printout holds the whole model, not the zoomed part.
  int row = 0;
  const int run = LongestRedRun(printer->Pages()[0], row);
  const int axis = static_cast<int>(std::lround(PrintSettings.PrintXAxisLength * kDpi / 2.54));
  EXPECT_NEAR(run, axis, 3);
  // Afterwards the window shows the whole model again.
  EXPECT_FLOAT_EQ(ModelImage.ZoomXMin, 0);
  EXPECT_FLOAT_EQ(ModelImage.ZoomXMax, 100);
  EXPECT_EQ(ModelPixelX(0), ModelImage.AxisMarginLeft);
}

TEST_F(ModellingPrintTest, AWideRasterPrintedInStripsEqualsItPrintedWhole) {
  QTest::mouseClick(form->RasterCommands->FillButton, Qt::LeftButton);
  ASSERT_TRUE(form->RasterCommands->showadditionalrasterfile1->isChecked()) << Dialogs::LastText();
  print->MaxPartBytes = std::int64_t{1} << 40;
  PressPrint();
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(print->LastRasterParts, 1);
  const QImage whole = printer->Pages()[0];
  // The raster lies under the layers: two colours, neither white.
  const int width = static_cast<int>(std::lround(PrintSettings.PrintXAxisLength * kDpi / 2.54));
  const int height = static_cast<int>(std::lround(PrintSettings.PrintYAxisLength * kDpi / 2.54));
  int row = 0;
  LongestRedRun(whole, row);
  int x0 = 0;
  const auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
  while (x0 < whole.width() && !red(whole.pixel(x0, row))) ++x0;
  const QRgb upper = whole.pixel(x0 + width / 2, row - height / 4);
  const QRgb lower = whole.pixel(x0 + width / 2, row + height / 4);
  EXPECT_NE(upper, qRgb(255, 255, 255));
  EXPECT_NE(lower, qRgb(255, 255, 255));
  EXPECT_NE(upper, lower);

  // n parts that leave a rest, so that a last narrower part ends them.
  int n = 6;
  while (width % n == 0) ++n;
  const std::int64_t bytes = std::int64_t{width} * height * 4;
  print->MaxPartBytes = static_cast<std::int64_t>(static_cast<double>(bytes) / (n - 0.5));
  PressPrint();
  // The printer keeps the pages of its last document.
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  EXPECT_EQ(print->LastRasterParts, n + 1);
  const QImage strips = printer->Pages()[0];
  ASSERT_EQ(strips.size(), whole.size());
  int differing = 0;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x) differing += whole.pixel(x, y) != strips.pixel(x, y);
  EXPECT_EQ(differing, 0) << "the strips leave gaps or overlap";
}

TEST_F(ModellingPrintTest, CancelPrintsNothingAndABadPrinterSaysSo) {
  PressPrint(0, false);
  EXPECT_TRUE(printer->Pages().empty());
  EXPECT_TRUE(Dialogs::Shown().empty());
  // A device without resolution or printable area.
  auto broken = std::make_shared<platform::TPageImagePrinter>(platform::TPrinterCaps{});
  platform::SetCurrentPrinter(broken);
  PressPrint();
  EXPECT_EQ(Dialogs::LastText(), "error in printer device");
  EXPECT_TRUE(broken->Pages().empty());
  // The menu item prints as the button does.
  platform::SetCurrentPrinter(printer);
  Dialogs::QueueModal("KorvexPrint", [] {
    QTest::mouseClick(Windows.KorvexPrint->PrintButton, Qt::LeftButton);
    return 0;
  });
  Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
  print->print1->trigger();
  EXPECT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
}

// The measured travel times are printed below the model: crosses in the
// set's colour, none with the points item unticked.
TEST_F(ModellingPrintTest, TheTravelTimesArePrintedAsCrosses) {
  platform::CreateDirectories(env.File("proj/LINEDATA"));
  TotalLineGraphRecord set;
  for (int x = 10; x <= 90; x += 20) {
    TPickRecord p{};
    p.ShotX = 0, p.RecX = x, p.Time = x, p.ShotNo = 1, p.Distance = x;
    set.LineGraphValues.push_back(p);
  }
  std::int32_t count = static_cast<std::int32_t>(set.LineGraphValues.size());
  bool error = false;
  WritePickFile(count, set, error, "direct");
  ASSERT_FALSE(error);
  TModellingRayPanel* ray = form->findChild<TModellingRayPanel*>("RayPanel");
  ASSERT_NE(ray, nullptr);
  const std::string file = env.File("proj/LINEDATA/direct.PCK");
  Dialogs::QueueModal("ModellingTravelTimeDialog", [ray, file] {
    ray->DialogFiles = {file};
    ray->DialogFilterIndex = 1;
    return static_cast<int>(platform::mrOk);
  });
  ray->loadtraveltimes1->trigger();
  ASSERT_TRUE(ray->datatraveltimes1->isChecked()) << Dialogs::LastText();
  ASSERT_EQ(ray->DataTravelTimeCount, count);
  // A colour nothing else on the page has, without the lines.
  ray->DataTravelTimes.LineGraphHeader.PickColor = 0xFF00FF;
  form->TravelTimes->showtraveltimelines0->setChecked(false);
  const auto crossPixels = [](const QImage& page, int& topmost) {
    int n = 0;
    topmost = page.height();
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb c = page.pixel(x, y);
        if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) > 200) ++n, topmost = std::min(topmost, y);
      }
    return n;
  };
  PressPrint();
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  int topmost = 0, row = 0;
  EXPECT_GT(crossPixels(printer->Pages().back(), topmost), 5 * 4);
  // Below the model plot and its red layer boundary.
  ASSERT_GT(LongestRedRun(printer->Pages().back(), row), 0);
  EXPECT_GT(topmost, row);
  form->TravelTimes->showtraveltimepoints1->setChecked(false);
  PressPrint();
  ASSERT_FALSE(printer->Pages().empty()) << Dialogs::LastText();
  EXPECT_EQ(crossPixels(printer->Pages().back(), topmost), 0);
}

} // namespace
