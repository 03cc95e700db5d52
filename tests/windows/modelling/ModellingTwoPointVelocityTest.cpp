#include "windows/modelling/ModellingTwoPointVelocity.h"

#include "interpretation/PickFiles.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "modelling/ModelFiles.h"
#include "support/ShellTestSupport.h"
#include "traveltimes/TravelTimeDisplay.h"
#include "windows/graphics/ImageMouseView.h"
#include "windows/modelling/ModellingForm.h"
#include "windows/modelling/ModellingRayPanel.h"
#include "windows/modelling/ModellingTravelTimeImage.h"
#include "windows/modelling/ModellingWindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {

using platform::Dialogs;

// A seismic model over 0..200 x 0..100 and, as measured travel times, the
// direct wave of a shot at x = 0 over 1000 m/s (t = x / v in ms).
class ModellingTwoPointVelocityTest : public ::testing::Test {
protected:
  void SetUp() override {
    PlotSettings.UseReductionVelocity = false;
    TravelTimeImage = TTravelTimeImageGlobals{};
    form = modellingtest::OpenModellingWindow(env.File("proj"));
    ASSERT_NE(form, nullptr);
    for (const char* f : {"proj/MODEL", "proj/LINEDATA"}) platform::CreateDirectories(env.File(f));
    ray = form->findChild<TModellingRayPanel*>("RayPanel");
    ASSERT_NE(ray, nullptr);
    auto m = NewModelRecord();
    m->XMax = 200, m->ZMax = 100, m->WaveCode = 10;
    for (int i = 1; i <= 2; ++i) {
      TModelPointRecord& p = Pt(m->Layers[1], i);
      p.X = 200.0f * (i - 1), p.Par[0] = 1000;
    }
    m->Layers[1].Count = 2;
    TFDParameterRecord fd;
    fd.DeltaX = 5;
    const std::string file = env.File("proj/MODEL/one.MOD");
    ASSERT_TRUE(SaveModelFile(file, *m, fd, false));
    modellingtest::LoadModelFile(form, file, "one");
    TotalLineGraphRecord set;
    for (int x = 20; x <= 180; x += 20) {
      TPickRecord p{};
      p.RecX = static_cast<float>(x), p.Distance = static_cast<float>(x), p.Time = static_cast<float>(x), p.ShotNo = 1;
      set.LineGraphValues.push_back(p);
    }
    std::int32_t count = static_cast<std::int32_t>(set.LineGraphValues.size());
    bool error = false;
    WritePickFile(count, set, error, "direct");
    ASSERT_FALSE(error);
    Dialogs::QueueModal("ModellingTravelTimeDialog", [this] {
      ray->DialogFiles = {env.File("proj/LINEDATA/direct.PCK")};
      ray->DialogFilterIndex = 1;
      return static_cast<int>(platform::mrOk);
    });
    ray->loadtraveltimes1->trigger();
    QApplication::processEvents();
    image = form->TravelTimes->Image2View;
    ASSERT_TRUE(image->isVisible());
    ASSERT_GT(TravelTimeImage.TimeViewPerPixel, 0);
    Dialogs::Reset();
  }
  void TearDown() override {
    PlotSettings.UseReductionVelocity = false;
    Settings.PlotVelocity = plotVelocity_;
  }
  // The pixel of position x (the model's 0..200) and shown time t (0 to
  // 1.05 x the latest pick at 180 ms; the range stays unreduced) on the
  // travel-time image, by the bitmaps' sizes.
  QPoint Pixel(double x, double t) const {
    return {modellingtest::AcrossImage(form->Image1.Picture().Picture(), 0, 200)(x),
            modellingtest::DownImage(form->TravelTimes->Image2.Picture().Picture(), 0, 180 * 1.05f)(t)};
  }
  QRgb At(QPoint p) const { return form->TravelTimes->Image2.Picture().Picture().pixel(p); }
  std::string VelocityLine() const { return form->ShowCoordinates->item(3)->text().toStdString(); }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(image, Qt::LeftButton, {}, from);
    QTest::mouseMove(image, (from + to) / 3);
    QTest::mouseMove(image, to);
    QTest::mouseRelease(image, Qt::LeftButton, {}, to);
  }

  testsupport::ShellEnvironment env{"Korvexw"};
  TModellingForm* form = nullptr;
  TModellingRayPanel* ray = nullptr;
  TImageMouseView* image = nullptr;
  const float plotVelocity_ = Settings.PlotVelocity;
};

// A line dragged between two points of t = x / v reads v; one over twice the
// distance in the same time reads 2 v. The pixels' rounding bounds the error
// (half a pixel at each end over some 100 pixels). With the reduced display
// (t - x / 2000 m/s shown) the true velocity is read all the same.
TEST_F(ModellingTwoPointVelocityTest, ALineDraggedOnTheTravelTimesReadsItsVelocity) {
  struct TCase {
    const char* Name;
    bool Reduced;
    double X0, T0, X1, T1, V;
  };
  const TCase cases[] = {
      {"on the direct wave", false, 40, 40, 160, 160, 1000},
      {"twice as fast", false, 40, 40, 160, 100, 2000},
      {"reduced display", true, 40, 40, 160, 160, 1000},
  };
  QTest::mouseClick(form->Line2PointsAdaptation, Qt::LeftButton);
  ASSERT_TRUE(form->Line2PointsAdaptation->isChecked());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PlotSettings.UseReductionVelocity = c.Reduced;
    // The drawing's reduction velocity; the time range stays unreduced.
    Settings.PlotVelocity = 0;
    TravelTimeImage.ModelReductionVelocity = 2; // m/ms
    QTest::mouseClick(form->ResetPlotButton, Qt::LeftButton);
    const auto shown = [&](double x, double t) { return c.Reduced ? t - x / 2 : t; };
    const QPoint from = Pixel(c.X0, shown(c.X0, c.T0)), to = Pixel(c.X1, shown(c.X1, c.T1));
    ASSERT_GT(to.x() - from.x(), 100);
    // A quarter of the way, off the measured line: white before, dark after.
    const QPoint quarter = from + (to - from) / 4;
    const bool white = At(quarter) == qRgb(255, 255, 255);
    Drag(from, to);
    const std::string line = VelocityLine();
    ASSERT_EQ(line.rfind("v: ", 0), 0u) << line;
    const double v = std::stod(line.substr(3));
    EXPECT_NEAR(v, c.V, c.V * 0.02) << line;
    EXPECT_NEAR(form->TwoPointVelocity->Reading.Velocity, v, 0.1);
    EXPECT_EQ(form->TwoPointVelocity->VelocityText, line.substr(3));
    EXPECT_FALSE(form->TwoPointVelocity->Line.Dragging);
    if (white && c.V == 2000) EXPECT_LT(qRed(At(quarter)), 100);
  }
}

// With "v-line" up a drag reads nothing and draws nothing.
TEST_F(ModellingTwoPointVelocityTest, WithTheButtonUpADragReadsNothing) {
  ASSERT_FALSE(form->Line2PointsAdaptation->isChecked());
  const QImage before = form->TravelTimes->Image2.Picture().Picture().copy();
  const std::string line = VelocityLine();
  Drag(Pixel(40, 40), Pixel(160, 100));
  EXPECT_EQ(VelocityLine(), line);
  EXPECT_FALSE(form->TwoPointVelocity->Line.Dragging);
  EXPECT_EQ(form->TravelTimes->Image2.Picture().Picture(), before);
}

} // namespace
