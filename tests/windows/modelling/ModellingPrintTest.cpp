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
#include "windows/modelling/ModellingTomographyPanel.h"
#include "windows/modelling/ModellingWindowTestSupport.h"
#include "interpretation/PickFiles.h"
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using platform::Dialogs;

constexpr int kDpi = 100;

class ModellingPrintTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    for (const char* f : {"proj/MODEL", "proj/ROHDATA", "proj/LINEDATA", "proj/ASCII"})
      platform::CreateDirectories(env.File(f));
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

  // Picks loaded through the travel-time menu; the set is then shown.
  void LoadPicks(bool data, const std::vector<TPickRecord>& picks, const std::string& name) {
    ray = form->findChild<TModellingRayPanel*>("RayPanel");
    ASSERT_NE(ray, nullptr);
    modellingtest::LoadPicksThroughMenu(ray, data, picks, name);
    ASSERT_TRUE((data ? ray->datatraveltimes1 : ray->calctraveltimes1)->isChecked()) << Dialogs::LastText();
    ASSERT_EQ(data ? ray->DataTravelTimeCount : ray->CalculatedTravelTimeCount,
              static_cast<std::int32_t>(picks.size()));
  }

  // The model plot on a page: its left edge and the row of z = 25 from the
  // red boundary of layer 2 (drawn over x 0..100; the model points are
  // unticked so that nothing red sticks out of it), its size from the
  // printed axis lengths, so the page's scales are the model's 100 x 50 over
  // that size.
  struct TPagePlot {
    int Left = 0, Top = 0;
    float XPerPixel = 0, ZPerPixel = 0;
    int X(double x) const { return Left + platform::Round32(x / XPerPixel); }
    int Z(double z) const { return Top + platform::Round32(z / ZPerPixel); }
  };
  static TPagePlot PlotOnPage(const QImage& page) {
    TPagePlot p;
    int row = 0;
    LongestRedRun(page, row);
    const auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
    while (p.Left < page.width() && !red(page.pixel(p.Left, row))) ++p.Left;
    const int width = static_cast<int>(std::lround(PrintSettings.PrintXAxisLength * kDpi / 2.54));
    const int height = static_cast<int>(std::lround(PrintSettings.PrintYAxisLength * kDpi / 2.54));
    p.XPerPixel = 100.0f / static_cast<float>(width);
    p.ZPerPixel = 50.0f / static_cast<float>(height);
    p.Top = row - platform::Round32(25 / p.ZPerPixel);
    return p;
  }
  // Pixels of a colour on the page, and whether one lies within a pixel of
  // (x, y).
  static std::vector<QPoint> PixelsOf(const QImage& page, QRgb colour) {
    std::vector<QPoint> found;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (page.pixel(x, y) == colour) found.emplace_back(x, y);
    return found;
  }
  static bool Near(const std::vector<QPoint>& pixels, int x, int y) {
    return std::any_of(pixels.begin(), pixels.end(),
                       [x, y](const QPoint& p) { return std::abs(p.x() - x) <= 1 && std::abs(p.y() - y) <= 1; });
  }
  // A straight line from (x0, z0) to (x1, z1) in model units on the page:
  // every point of it has a pixel of the colour within one pixel of where
  // the page's scale puts it, and every pixel of the colour lies on it.
  static void ExpectLineOnPage(const QImage& page, const TPagePlot& plot, QRgb colour, double x0, double z0,
                               double x1, double z1) {
    const std::vector<QPoint> pixels = PixelsOf(page, colour);
    ASSERT_FALSE(pixels.empty());
    for (int k = 0; k <= 100; ++k) {
      const double f = k / 100.0;
      const double x = x0 + f * (x1 - x0), z = z0 + f * (z1 - z0);
      EXPECT_TRUE(Near(pixels, plot.X(x), plot.Z(z))) << "no line pixel at x " << x << ", z " << z;
    }
    const double ax = plot.X(x0), ay = plot.Z(z0), bx = plot.X(x1), by = plot.Z(z1);
    const double length = std::hypot(bx - ax, by - ay);
    for (const QPoint& p : pixels) {
      const double off = std::fabs((bx - ax) * (ay - p.y()) - (ax - p.x()) * (by - ay)) / length;
      const double along = ((p.x() - ax) * (bx - ax) + (p.y() - ay) * (by - ay)) / length;
      EXPECT_LE(off, 1.5) << "pixel (" << p.x() << ", " << p.y() << ") off the line";
      EXPECT_GE(along, -1.5);
      EXPECT_LE(along, length + 1.5);
    }
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingRayPanel* ray = nullptr;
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

// Lengths typed into the print set-up that put the plot far off the sheet
// (a negative x-axis of 1e11 cm passes the size check, a left or upper
// border of 1e11 cm without automatic centring): the page pixels are held
// far off instead of overflowing, and the page is printed.
TEST_F(ModellingPrintTest, LengthsFarOffTheSheetPrintAPage) {
  struct Case {
    const char* what;
    std::function<QLineEdit*(TKorvexPrint*)> edit;
    const char* text;
  };
  const Case cases[] = {{"x-axis", [](TKorvexPrint* s) { return s->XAxisEdit; }, "-1e11"},
                        {"y-axis", [](TKorvexPrint* s) { return s->YAxisEdit; }, "-1e11"},
                        {"left border", [](TKorvexPrint* s) { return s->LeftBorderEdit; }, "1e11"},
                        {"upper border", [](TKorvexPrint* s) { return s->UpperBorderEdit; }, "-1e11"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSettings = TPrintSettings{};
    printer = std::make_shared<platform::TPageImagePrinter>(platform::TPageImagePrinter::A4(kDpi, 0));
    platform::SetCurrentPrinter(printer);
    Dialogs::Reset();
    Dialogs::QueueModal("KorvexPrint", [&c] {
      TKorvexPrint* s = Windows.KorvexPrint;
      s->show();
      QApplication::processEvents();
      if (s->AutomaticCenter->isChecked()) s->AutomaticCenter->click();
      QLineEdit* e = c.edit(s);
      e->clear();
      QTest::keyClicks(e, c.text);
      QTest::mouseClick(s->PrintButton, Qt::LeftButton);
      return 0;
    });
    Dialogs::QueueModal("PrintDialog", [] { return static_cast<int>(platform::mrOk); });
    QTest::mouseClick(form->PrintButton, Qt::LeftButton);
    EXPECT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  }
}

// The measured travel times are printed below the model: crosses in the
// set's colour, none with the points item unticked.
TEST_F(ModellingPrintTest, TheTravelTimesArePrintedAsCrosses) {
  std::vector<TPickRecord> picks;
  for (int x = 10; x <= 90; x += 20) {
    TPickRecord p{};
    p.ShotX = 0, p.RecX = x, p.Time = x, p.ShotNo = 1, p.Distance = x;
    picks.push_back(p);
  }
  LoadPicks(true, picks, "direct");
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

// The computed pick of a shot at (20, 40) recorded at (80, 10) (second
// coordinate y), and its ray in CALC.NRA (z before x): from the receiver
// straight to the source.
TPickRecord RayPick(double time) {
  TPickRecord p{};
  p.ShotX = 20, p.ShotY = 40, p.RecX = 80, p.RecY = 10, p.Time = time, p.ShotNo = 1, p.Distance = 60;
  return p;
}

class ModellingPrintRaysTest : public ModellingPrintTest {
protected:
  void SetUp() override {
    TravelTimeImage = TTravelTimeImageGlobals{};
    ModellingPrintTest::SetUp();
    if (HasFatalFailure()) return;
    testsupport::WriteText(env.File("proj/ASCII/CALC.NRA"), "/\n10 80\n40 20\n/\n");
    LoadPicks(false, {RayPick(60)}, "calc");
    ASSERT_EQ(ray->MultiFileList, (std::vector<std::string>{"CALC"}));
    // Only the rays in the page's colours: no computed lines or crosses,
    // no model crosses.
    form->TravelTimes->showtraveltimepoints2->setChecked(false);
    form->TravelTimes->showtraveltimelines1->setChecked(false);
    if (!form->showmodelpoints1->isChecked()) form->showmodelpoints1->trigger();
    form->showmodelpoints1->trigger();
    ASSERT_FALSE(ModelImage.ShowPoints);
  }
  static constexpr QRgb kShot1 = qRgb(0, 128, 0);
};

// The ray lands on the printed model where the page's scale puts it, in the
// shot's colour, also while the screen shows only part of the model (its
// cache then holds only the part in view); none with the rays off.
TEST_F(ModellingPrintRaysTest, TheRayIsPrintedOnTheModelAtThePagesScale) {
  ASSERT_TRUE(ZoomToRectangle(ModelPixelX(50), ModelPixelZ(0), ModelPixelX(100), ModelPixelZ(50)));
  form->RedrawModel(false);
  ray->calcrays1->trigger();
  ASSERT_TRUE(ray->calcrays1->isChecked());
  ASSERT_TRUE(form->TravelTimes->RayCache().Cached);
  ASSERT_EQ(form->TravelTimes->RayCache().Count, 1) << "the source end lies outside the zoomed view";
  PressPrint();
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  const QImage& page = printer->Pages()[0];
  const TPagePlot plot = PlotOnPage(page);
  ExpectLineOnPage(page, plot, kShot1, 80, 10, 20, 40);
  // Rays off: none.
  ray->calcrays1->trigger();
  ASSERT_FALSE(ray->calcrays1->isChecked());
  PressPrint();
  ASSERT_FALSE(printer->Pages().empty()) << Dialogs::LastText();
  EXPECT_TRUE(PixelsOf(printer->Pages().back(), kShot1).empty());
}

// On the page the rays take the colours of their time differences, and the
// highlighted shot with "hide other shots" leaves the other shots out.
TEST_F(ModellingPrintRaysTest, ThePrintedRaysTakeTheColoursOfTheirTimeDifferences) {
  // A second ray of the shot, from (60, 5), drawn first (the ray from 80
  // then ends on top at the shared source): measured 2 ms later at 80 and
  // 8 ms earlier at 60, so RMS = sqrt((4 + 64) / 2) = 5.83.
  TPickRecord second = RayPick(40);
  second.RecX = 60, second.RecY = 5, second.Distance = 40;
  testsupport::WriteText(env.File("proj/ASCII/CALC.NRA"), "/\n5 60\n40 20\n/\n10 80\n40 20\n/\n");
  LoadPicks(false, {RayPick(60), second}, "calc");
  second.Time = 32;
  LoadPicks(true, {RayPick(62), second}, "meas");
  ray->calcrays1->trigger();
  Dialogs::QueueInput(std::string("0.5"));
  ray->differencesall1->trigger();
  modellingtest::Tick(form->TravelTimes->colorraysbasedontraveltimedifferences1, true);
  ASSERT_EQ(TravelTimeImage.GreenRayCount, 1) << Dialogs::LastText();
  PressPrint();
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  const TPagePlot plot = PlotOnPage(printer->Pages()[0]);
  // With the factor 100 |d| = 2 is lime, d = -8 red (computed larger).
  ExpectLineOnPage(printer->Pages()[0], plot, qRgb(0, 255, 0), 80, 10, 20, 40);
  const std::vector<QPoint> red = PixelsOf(printer->Pages()[0], qRgb(255, 0, 0));
  for (double f : {0.1, 0.3, 0.7, 0.9}) EXPECT_TRUE(Near(red, plot.X(60 - 40 * f), plot.Z(5 + 35 * f))) << f;
  EXPECT_TRUE(PixelsOf(printer->Pages()[0], kShot1).empty());
  // The factor 20: 1.17 < 2, so the first ray turns blue (computed smaller).
  form->TravelTimes->colorraySpinEdit->setValue(20);
  PressPrint();
  ASSERT_FALSE(printer->Pages().empty()) << Dialogs::LastText();
  ExpectLineOnPage(printer->Pages()[0], plot, qRgb(0, 0, 255), 80, 10, 20, 40);
  EXPECT_TRUE(PixelsOf(printer->Pages()[0], qRgb(0, 255, 0)).empty());
  // Shot 2 highlighted, the others hidden: no ray on the page.
  form->TravelTimes->ViewShotNumberInBold->setValue(2);
  modellingtest::Tick(form->TravelTimes->ViewShotNumberInBoldWithoutOtherShots, true);
  PressPrint();
  ASSERT_FALSE(printer->Pages().empty()) << Dialogs::LastText();
  EXPECT_TRUE(PixelsOf(printer->Pages()[0], qRgb(0, 0, 255)).empty());
}

// The tomography rays of "show rays" are printed while the screen shows
// them; after a plain redraw neither shows them.
TEST_F(ModellingPrintRaysTest, TheTomographyRaysArePrintedWhileShown) {
  auto* tomo = form->findChild<TModellingTomographyPanel*>("TomographyPanel");
  ASSERT_NE(tomo, nullptr);
  QTest::mouseClick(form->TomographyButton, Qt::LeftButton);
  // One ray straight down from (60, 0, 5) to (60, 0, 45) in the font's
  // colour, fuchsia, set apart from the model's black and red.
  const std::uint32_t fontColour = Settings.SymbolFont.Color;
  Settings.SymbolFont.Color = 0xFF00FF;
  constexpr QRgb fuchsia = qRgb(255, 0, 255);
  const std::string file = env.File("proj/ASCII/rays.tom");
  testsupport::WriteText(file, "0.04 1 60 0 5 60 0 45\n");
  tomo->TomographyDataFileName = file;
  modellingtest::Type(tomo->ShowNRayEdit, "1");
  ray->SecCoordBox->setCurrentIndex(1);
  QTest::mouseClick(form->TravelTimes->ShowRaysButton, Qt::LeftButton);
  PressPrint();
  ASSERT_EQ(printer->Pages().size(), 1u) << Dialogs::LastText();
  const QImage& page = printer->Pages()[0];
  const TPagePlot plot = PlotOnPage(page);
  ExpectLineOnPage(page, plot, fuchsia, 60, 5, 60, 45);
  // The print's replot ends the screen's show, so the next page has none.
  PressPrint();
  Settings.SymbolFont.Color = fontColour;
  ASSERT_FALSE(printer->Pages().empty()) << Dialogs::LastText();
  EXPECT_TRUE(PixelsOf(printer->Pages()[0], fuchsia).empty());
}

} // namespace
