#include "windows/modelling/ModellingTravelTimeImage.h"

#include "interpretation/PickFiles.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "model/StartupGlobals.h"
#include "model/TomographyParameters.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelImage.h"
#include "modelling/ModelTable.h"
#include "platform/Rounding.h"
#include "support/ShellTestSupport.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/modelling/ModellingTomographyPanel.h"
#include "windows/cube3d/Cube3DForm.h"
#include "cube3d/CubeViewState.h"
#include "windows/modelling/ModellingWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <cmath>

namespace {

using namespace modellingtest;
using platform::Dialogs;

TPickRecord Pick(double sx, double rx, double t, std::int32_t shot) {
  TPickRecord p{};
  p.ShotX = sx, p.RecX = rx, p.Time = t, p.ShotNo = shot;
  p.Distance = std::fabs(rx - sx);
  return p;
}

class ModellingTravelTimeImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateStartupWindows();
    Settings.ProjectDirectory = env.File("proj");
    for (const char* f : {"proj/MODEL", "proj/ASCII", "proj/ROHDATA", "proj/LINEDATA"})
      platform::CreateDirectories(env.File(f));
    Modelling = TModellingGlobals{};
    ModelTable = TModelTableGlobals{};
    ModelImage = TModelImageGlobals{};
    TravelTimeImage = TTravelTimeImageGlobals{};
    PlotSettings.UseReductionVelocity = false;
    InitRayParameterRecord(RayParameters);
    QTest::mouseClick(Windows.KorvexWin->ButtonModelling, Qt::LeftButton);
    form = Windows.ModellingForm;
    ASSERT_NE(form, nullptr);
    form->resize(1100, 760);
    QApplication::processEvents();
    ray = form->findChild<TModellingRayPanel*>("RayPanel");
    tt = form->TravelTimes;
    ASSERT_NE(ray, nullptr);
    ASSERT_NE(tt, nullptr);
    auto m = NewModelRecord();
    m->XMax = 200, m->ZMax = 100, m->WaveCode = 10;
    for (int l = 1; l <= 2; ++l) {
      for (int i = 1; i <= 2; ++i) {
        TModelPointRecord& p = Pt(m->Layers[l], i);
        p.X = 200.0f * (i - 1), p.Z = l == 1 ? 0.0f : 50.0f;
        p.Par[0] = l == 1 ? 1000.0f : 3000.0f;
      }
      m->Layers[l].Count = 2;
    }
    TFDParameterRecord fd;
    fd.DeltaX = 5;
    const std::string file = env.File("proj/MODEL/two.MOD");
    ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
    LoadModelFile(form, file, "two");
    Dialogs::Reset();
  }
  void Load(bool data, const std::vector<TPickRecord>& picks, const std::string& name) {
    LoadPicksThroughMenu(ray, data, picks, name);
  }
  QRgb Image2Pixel(int x, int y) const { return tt->Image2.Picture().Picture().pixel(x, y); }
  QRgb Image1Pixel(int x, int y) const { return form->Image1.Picture().Picture().pixel(x, y); }
  // Pixel of a receiver position (the model's 0..200 across the model
  // bitmap) and a time (0 to 1.05 x the latest, TimeEnd, down the travel-time
  // bitmap), by the bitmaps' sizes.
  int Px(double x) const { return AcrossImage(form->Image1.Picture().Picture(), 0, 200)(x); }
  int Py(double t) const { return DownImage(tt->Image2.Picture().Picture(), 0, TimeEnd)(t); }
  // Pixel of a depth (0..100) down the model bitmap.
  int Pz(double z) const { return DownImage(form->Image1.Picture().Picture(), 0, 100)(z); }
  static bool Dark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }

  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModellingRayPanel* ray = nullptr;
  TModellingTravelTimeImage* tt = nullptr;
  // The direct waves below end at 180 ms.
  float TimeEnd = 180.0f * 1.05f;
};

// A direct wave over 1000 m/s from a shot at x = 0: t = x / v in ms.
std::vector<TPickRecord> DirectWave(std::int32_t shot = 1, double sx = 0) {
  std::vector<TPickRecord> picks;
  for (int x = 20; x <= 180; x += 20) picks.push_back(Pick(sx, x, std::fabs(x - sx) / 1000.0 * 1000.0, shot));
  return picks;
}

TEST_F(ModellingTravelTimeImageTest, MeasuredTimesShowBelowTheModelAtTheirPixels) {
  EXPECT_FALSE(tt->Image2View->isVisibleTo(form));
  const int fullHeight = form->Image1View->height();
  Load(true, DirectWave(), "direct");
  ASSERT_TRUE(ray->datatraveltimes1->isChecked());
  ASSERT_TRUE(tt->Image2View->isVisibleTo(form));
  ASSERT_TRUE(tt->HorScrollBar2->isVisibleTo(form));
  // Below the model image, as wide, the height shared.
  EXPECT_GT(tt->Image2View->y(), form->Image1View->y() + form->Image1View->height());
  EXPECT_EQ(tt->Image2View->width(), form->Image1View->width());
  EXPECT_LT(form->Image1View->height(), fullHeight * 3 / 4);
  EXPECT_NEAR(tt->Image2View->height(), form->Image1View->height(), 2);
  // Time range: 0 to 180 ms x 1.05, over the image height less the margin.
  EXPECT_FLOAT_EQ(TravelTimeImage.TimeViewStart, 0);
  EXPECT_FLOAT_EQ(TravelTimeImage.TimeViewEnd, 189);
  EXPECT_FLOAT_EQ(TravelTimeImage.TimeViewPerPixel, 189.0f / (tt->Image2.Height() - ModelImage.AxisMarginTop));
  // Half-way between the picks at 40 and 60 the line joining their pixels
  // crosses the column of x = 50 at the interpolated row (a pixel either
  // way for the line's rounding).
  const int column = Px(50);
  const double row = Py(40) + static_cast<double>(Py(60) - Py(40)) * (column - Px(40)) / (Px(60) - Px(40));
  const auto darkOnLine = [&] {
    for (int dy = -1; dy <= 1; ++dy)
      if (Dark(Image2Pixel(column, static_cast<int>(std::lround(row)) + dy))) return true;
    return false;
  };
  // Lines off: crosses only, the centre dark, the line's place between two
  // picks white.
  tt->showtraveltimelines0->trigger();
  ASSERT_FALSE(tt->showtraveltimelines0->isChecked());
  for (int x = 40; x <= 160; x += 40) EXPECT_TRUE(Dark(Image2Pixel(Px(x), Py(x)))) << x;
  EXPECT_FALSE(darkOnLine());
  // Sized anew, the window draws the picks where the bitmaps' new sizes put
  // them.
  for (const QSize size : {QSize(1300, 900), QSize(1100, 650), QSize(1100, 760)}) {
    SCOPED_TRACE(size.height());
    form->resize(size);
    QApplication::processEvents();
    ASSERT_EQ(tt->Image2.Picture().Picture().height(), tt->Image2View->height());
    for (int x = 40; x <= 160; x += 40) EXPECT_TRUE(Dark(Image2Pixel(Px(x), Py(x)))) << x;
  }
  // Lines on, points off: the line passes between the picks.
  tt->showtraveltimelines0->trigger();
  tt->showtraveltimepoints1->trigger();
  EXPECT_TRUE(darkOnLine());
  // Both off: the plot is empty there.
  tt->showtraveltimelines0->trigger();
  EXPECT_FALSE(Dark(Image2Pixel(Px(100), Py(100))));
  // Unticking the set hides the image again.
  ray->datatraveltimes1->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(tt->Image2View->isVisibleTo(form));
}

TEST_F(ModellingTravelTimeImageTest, TheReadOutShowsTimeOverTheTravelTimeImage) {
  Load(true, DirectWave(), "direct");
  const int x = ModelImage.AxisMarginLeft + 100, y = ModelImage.AxisMarginTop + 50;
  QTest::mouseMove(tt->Image2View, QPoint(x, y));
  QApplication::processEvents();
  const double modelX = 100 * static_cast<double>(ModelImage.XPerPixel) + ModelImage.ZoomXMin;
  const double t = 50 * static_cast<double>(TravelTimeImage.TimeViewPerPixel) + TravelTimeImage.TimeViewStart;
  // One decimal above 1000, three above 10, else five.
  const auto shown = [](double v) {
    char b[32];
    std::snprintf(b, sizeof b, std::fabs(v) > 1000 ? "%.1f" : std::fabs(v) > 10 ? "%.3f" : "%.5f", v);
    return std::string(b);
  };
  EXPECT_EQ(form->ShowCoordinates->item(0)->text().toStdString(), "x: " + shown(modelX));
  EXPECT_EQ(form->ShowCoordinates->item(1)->text().toStdString(), "t: " + shown(t));
  // Over the model image: depth, and with the altitude flag the altitude
  // of the reference level 300 less the depth.
  Type(form->AltitudeReferenceEdit, "300");
  QTest::mouseClick(form->AltitudeBox, Qt::LeftButton, {}, QPoint(6, 6));
  ASSERT_TRUE(Modelling.ModelData->Altitude);
  const int ym = ModelImage.AxisMarginTop + 40;
  QTest::mouseMove(form->Image1View, QPoint(x, ym));
  QApplication::processEvents();
  const double z = 40 * static_cast<double>(ModelImage.ZPerPixel) + ModelImage.ZoomZMin;
  EXPECT_EQ(form->ShowCoordinates->item(1)->text().toStdString(), "z: " + shown(z));
  EXPECT_EQ(form->ShowCoordinates->item(3)->text().toStdString(), "z1: " + shown(300 - z));
}

TEST_F(ModellingTravelTimeImageTest, HighlightedShotAndHiddenShots) {
  auto picks = DirectWave(1, 0);
  for (const TPickRecord& p : DirectWave(2, 200)) picks.push_back(p);
  Load(true, picks, "two");
  tt->showtraveltimelines0->trigger(); // crosses only
  // Shot 1 at x 40 (t 40), shot 2 at x 100 (t 100).
  EXPECT_TRUE(Dark(Image2Pixel(Px(40), Py(40))));
  EXPECT_TRUE(Dark(Image2Pixel(Px(100), Py(100))));
  tt->ViewShotNumberInBold->setValue(2);
  QTest::mouseClick(tt->ViewShotNumberInBoldWithoutOtherShots, Qt::LeftButton, {}, QPoint(6, 6));
  ASSERT_TRUE(tt->ViewShotNumberInBoldWithoutOtherShots->isChecked());
  EXPECT_FALSE(Dark(Image2Pixel(Px(40), Py(40))));
  EXPECT_TRUE(Dark(Image2Pixel(Px(100), Py(100))));
  // Three pixels wide: the pixel beside the centre's diagonal is dark too.
  EXPECT_TRUE(Dark(Image2Pixel(Px(100) + 1, Py(100))));
  QTest::mouseClick(tt->ViewShotNumberReset, Qt::LeftButton);
  EXPECT_EQ(tt->ViewShotNumberInBold->value(), 0);
}

TEST_F(ModellingTravelTimeImageTest, RaysOfTheComputedSetAndTheirColours) {
  // Computed picks CALC.PCK with its ray file: two rays of the shot at
  // (0, 0) to receivers at 100 and 150.
  std::vector<TPickRecord> calc{Pick(0, 100, 100, 1), Pick(0, 150, 150, 1)};
  testsupport::WriteText(env.File("proj/ASCII/CALC.NRA"), "/\n10 100\n20 50\n30 0\n/\n10 150\n20 75\n30 0\n/\n/\n/\n");
  Load(false, calc, "calc");
  ASSERT_EQ(ray->MultiFileList, (std::vector<std::string>{"CALC"}));
  ASSERT_TRUE(ray->calctraveltimes1->isChecked());
  TimeEnd = 150.0f * 1.05f;
  // Rays off: the model there is white.
  EXPECT_EQ(Image1Pixel(Px(100), Pz(10)), qRgb(255, 255, 255));
  ray->calcrays1->trigger();
  ASSERT_TRUE(tt->RayCache().Cached);
  EXPECT_EQ(tt->RayCache().Count, 6);
  // Shot 1 is green.
  EXPECT_EQ(Image1Pixel(Px(100), Pz(10)), qRgb(0, 128, 0));
  EXPECT_EQ(Image1Pixel(Px(150), Pz(10)), qRgb(0, 128, 0));
  // The computed set's lines in the same colour in the travel-time image.
  EXPECT_EQ(Image2Pixel(Px(100), Py(100)), qRgb(0, 128, 0));

  // Measured times: 2 ms later at 100, 8 ms earlier at 150. The difference
  // item shows the colouring panel; the colours follow the differences.
  Load(true, {Pick(0, 100, 102, 1), Pick(0, 150, 142, 1)}, "meas");
  ASSERT_TRUE(ray->calcrays1->isChecked());
  EXPECT_FALSE(tt->colorrayPanel->isVisibleTo(form));
  Dialogs::QueueInput(std::string("0.5"));
  ray->differencesall1->trigger();
  EXPECT_TRUE(tt->colorrayPanel->isVisibleTo(form));
  EXPECT_FLOAT_EQ(TravelTimeImage.PositionTolerance, 0.5f);
  ASSERT_EQ(tt->StatisticsLines.size(), 4u);
  EXPECT_EQ(tt->StatisticsLines[1], "total timedifference: -3 ");
  EXPECT_EQ(tt->StatisticsLines[3], "nr. of identical positions: 2 of max. 2 ");
  // The rays' z is the receiver's and the source's second coordinate (y).
  QTest::mouseClick(tt->colorraysbasedontraveltimedifferences1, Qt::LeftButton, {}, QPoint(6, 6));
  ASSERT_TRUE(tt->colorraysbasedontraveltimedifferences1->isChecked());
  // The ray ends lie at z 10 and 30, the picks at y 0: no pair, black.
  EXPECT_EQ(Image1Pixel(Px(100), Pz(10)), qRgb(0, 0, 0));
  // Unmatched rays of a coarse ray discretization ask for a finer one.
  EXPECT_EQ(Dialogs::LastText(), "Please use high ray discretization for ray tracing");
  Dialogs::Reset();
  // Picks at the rays' ends: RMS = sqrt((4 + 64) / 2) = 5.83; with the
  // factor 100 |d| = 2 is green, d = -8 red.
  for (TotalLineGraphRecord* set : {&ray->DataTravelTimes, &ray->CalculatedTravelTimes})
    for (TPickRecord& p : set->LineGraphValues) p.ShotY = 30, p.RecY = 10;
  form->RedrawModel(false);
  EXPECT_EQ(Image1Pixel(Px(100), Pz(10)), qRgb(0, 255, 0));
  EXPECT_EQ(Image1Pixel(Px(150), Pz(10)), qRgb(255, 0, 0));
  EXPECT_EQ(TravelTimeImage.GreenRayCount, 1);
  EXPECT_EQ(TravelTimeImage.RedRayCount, 1);
  ASSERT_EQ(tt->StatisticsLines.size(), 7u);
  EXPECT_EQ(tt->StatisticsLines[4], "1 green smaller equal 100 % of total RMS-deviation: 5.830952");
  // The factor 20: 1.17 < 2, so the first ray turns blue (computed smaller).
  tt->colorraySpinEdit->setValue(20);
  EXPECT_EQ(Image1Pixel(Px(100), Pz(10)), qRgb(0, 0, 255));
  QTest::mouseClick(tt->ColorRayResetButton, Qt::LeftButton);
  EXPECT_EQ(tt->colorraySpinEdit->value(), 100);
  // A new load of computed times reads the ray files again.
  testsupport::WriteText(env.File("proj/ASCII/CALC.NRA"), "/\n10 100\n30 0\n/\n");
  Load(false, calc, "calc");
  EXPECT_EQ(tt->RayCache().Count, 2);
}

TEST_F(ModellingTravelTimeImageTest, ProjectionChoiceRedrawsWithTimeToTheRight) {
  auto picks = DirectWave();
  for (TPickRecord& p : picks) p.RecZ = 50;
  Load(true, picks, "zproj");
  tt->showtraveltimelines0->trigger();
  QTest::mouseClick(tt->TravelTimeProjectGroup->button(2), Qt::LeftButton);
  ASSERT_EQ(tt->TravelTimeProjectGroup->checkedId(), 2);
  // Time to the right over the width, depth 50 down.
  const int axis = tt->Image2.Width() - ModelImage.AxisMarginLeft - ModelImage.AltitudeAxisWidth;
  const float perPixel = 189.0f / static_cast<float>(axis);
  EXPECT_FLOAT_EQ(TravelTimeImage.TimeViewPerPixel, perPixel);
  const int px = platform::Round32(100 / perPixel) + ModelImage.AxisMarginLeft;
  const int py = Pz(50);
  EXPECT_TRUE(Dark(Image2Pixel(px, py)));
}

TEST_F(ModellingTravelTimeImageTest, DifferenceItemsExcludeEachOtherAndAskForTheBin) {
  Load(true, DirectWave(), "direct");
  Load(false, DirectWave(), "calc");
  // The bin starts as the ray increment (no answer: the query is cancelled).
  Type(ray->RayDXEdit, "2.5");
  QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
  ray->differencesprojection1->trigger();
  EXPECT_FLOAT_EQ(TravelTimeImage.PositionTolerance, 2.5f);
  EXPECT_TRUE(tt->colorrayPanel->isVisibleTo(form));
  ASSERT_EQ(tt->StatisticsLines.size(), 4u);
  EXPECT_EQ(tt->StatisticsLines[3], "nr. of identical positions: 9 of max. 9 ");
  Dialogs::QueueInput(std::string("0.25"));
  ray->differencesall1->trigger();
  EXPECT_FALSE(ray->differencesprojection1->isChecked());
  EXPECT_FLOAT_EQ(TravelTimeImage.PositionTolerance, 0.25f);
  // Unticked: the panel goes, the image keeps no statistics.
  ray->differencesall1->trigger();
  EXPECT_FALSE(tt->colorrayPanel->isVisibleTo(form));
  EXPECT_TRUE(tt->StatisticsLines.empty());
}

TEST_F(ModellingTravelTimeImageTest, HighlightedShotStatisticsCountOnlyThatShot) {
  auto data = DirectWave(1, 0);
  for (const TPickRecord& p : DirectWave(2, 200)) data.push_back(p);
  auto calc = data;
  for (TPickRecord& p : calc) p.Time -= p.ShotNo; // shot 1 1 ms, shot 2 2 ms later measured
  Load(true, data, "meas");
  Load(false, calc, "calc");
  Dialogs::QueueInput(std::string("0.1"));
  ray->differencesall1->trigger();
  EXPECT_EQ(tt->StatisticsLines[1], "total timedifference: 1.5 ");
  tt->ViewShotNumberInBold->setValue(2);
  EXPECT_EQ(tt->StatisticsLines[1], "total timedifference: 2 ");
  EXPECT_EQ(tt->StatisticsLines[3], "nr. of identical positions: 9 of max. 18 ");
  // A shot without pairs writes nothing over the full statistics.
  tt->ViewShotNumberInBold->setValue(7);
  EXPECT_EQ(tt->StatisticsLines[1], "total timedifference: 1.5 ");
}

TEST_F(ModellingTravelTimeImageTest, ShowRaysDrawsTheTomographyDataIntoTheModel) {
  auto* tomo = form->findChild<TModellingTomographyPanel*>("TomographyPanel");
  ASSERT_NE(tomo, nullptr);
  ASSERT_NE(tt->ShowRaysButton, nullptr);
  QTest::mouseClick(form->TomographyButton, Qt::LeftButton);
  // Two rays: (20, 0, 0) to (20, 0, 80) and (100, 0, 10) to (180, 0, 10).
  const std::string file = env.File("proj/ASCII/rays.tom");
  testsupport::WriteText(file, "0.08 1 20 0 0 20 0 80\n0.08 2 100 0 10 180 0 10\n");
  tomo->TomographyDataFileName = file;
  Type(tomo->ShowNRayEdit, "1");
  ray->SecCoordBox->setCurrentIndex(1);
  EXPECT_FALSE(Dark(Image1Pixel(Px(20), Pz(40))));
  QTest::mouseClick(tt->ShowRaysButton, Qt::LeftButton);
  EXPECT_TRUE(Dark(Image1Pixel(Px(20), Pz(40))));
  EXPECT_TRUE(Dark(Image1Pixel(Px(140), Pz(10))));
  // Every second ray: only the horizontal one.
  Type(tomo->ShowNRayEdit, "2");
  QTest::mouseClick(tt->ShowRaysButton, Qt::LeftButton);
  EXPECT_FALSE(Dark(Image1Pixel(Px(20), Pz(40))));
  EXPECT_TRUE(Dark(Image1Pixel(Px(140), Pz(10))));
  // The next redraw has no rays.
  form->RedrawModel(false);
  EXPECT_FALSE(Dark(Image1Pixel(Px(140), Pz(10))));
  // Only the ends: the middle stays white.
  QTest::mouseClick(tt->ShowOnlyShotRec, Qt::LeftButton, {}, QPoint(6, 6));
  QTest::mouseClick(tt->ShowRaysButton, Qt::LeftButton);
  EXPECT_FALSE(Dark(Image1Pixel(Px(140), Pz(10))));
  EXPECT_TRUE(Dark(Image1Pixel(Px(180), Pz(10))));
  // With "3D-tomography" the cube window shows them.
  tomo->Tomo3DCheck->setChecked(true);
  QTest::mouseClick(tt->ShowColorRays, Qt::LeftButton, {}, QPoint(6, 6));
  QTest::mouseClick(tt->ShowRaysButton, Qt::LeftButton);
  ASSERT_NE(TCube3DForm::Instance(), nullptr);
  EXPECT_EQ(CubeView.Cube3DDataType, 6);
  EXPECT_EQ(CubeView.ModellingRayFileName, file);
  EXPECT_TRUE(CubeView.ShowColorRays);
  TCube3DForm::CloseIfOpen();
}

TEST_F(ModellingTravelTimeImageTest, TooManyRayPointsSwitchTheColouringOff) {
  // 700 rays of 100 points inside the model: drawn, never cached.
  std::string rays = "/\n";
  for (int r = 0; r < 700; ++r) {
    for (int k = 0; k < 100; ++k) rays += "5 " + std::to_string(k) + "\n";
    rays += "/\n";
  }
  testsupport::WriteText(env.File("proj/ASCII/BIG.NRA"), rays);
  Load(false, {Pick(0, 99, 100, 1)}, "big");
  Load(true, {Pick(0, 99, 101, 1)}, "meas");
  ray->calcrays1->trigger();
  EXPECT_FALSE(tt->RayCache().Cached);
  EXPECT_EQ(tt->RayCache().Count, 70000);
  Dialogs::QueueInput(std::string("0.5"));
  ray->differencesall1->trigger();
  Dialogs::Reset();
  QTest::mouseClick(tt->colorraysbasedontraveltimedifferences1, Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_EQ(Dialogs::LastText(),
            "too many rays for colouring based on traveltime differences - please use higher output-scale for raytracing");
  EXPECT_FALSE(tt->colorraysbasedontraveltimedifferences1->isChecked());
}

} // namespace
