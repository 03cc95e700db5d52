#include "refraction/TravelTimeFirstLayer.h"

#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "refraction/TravelTimeSets.h"
#include "refraction/TwoLayerModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TPickRecord Direct(double sx, double rx, double t, std::int32_t shot) {
  TPickRecord p{};
  p.ShotX = sx, p.RecX = rx, p.Time = t, p.ShotNo = shot, p.Code = 1;
  return p;
}

class FirstLayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    TravelTimeAnalysis = TTravelTimeAnalysisState{};
    Settings = TSettings{};
    Header = THeaderGlobals{};
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
    model = NewModelRecord();
  }
  void TearDown() override { TravelTimeAnalysis = TTravelTimeAnalysisState{}; }
  void Use(const std::vector<TPickRecord>& picks, float xmin = 0, float xmax = 100) {
    WorkingSet().LineGraphValues = picks;
    WorkingCount() = static_cast<std::int32_t>(picks.size());
    TravelTimeAnalysis.Plot.SavedLineStartX = xmin;
    TravelTimeAnalysis.Plot.SavedReceiverXMax = xmax;
  }
  const TModelLayerRecord& Layer1() const { return model->Layers[1]; }
  std::unique_ptr<TModelRecord> model;
};

TEST_F(FirstLayerTest, ShotStepOfTheLayerSize) {
  EXPECT_EQ(FirstLayerShotStep(600, false), 5);
  EXPECT_EQ(FirstLayerShotStep(600, true), 3);
  EXPECT_EQ(FirstLayerShotStep(124, false), 1);
  EXPECT_EQ(FirstLayerShotStep(125, false), 2);
}

TEST_F(FirstLayerTest, BranchVelocitiesInTheModelUnits) {
  struct Case {
    const char* time;
    double slope; // time per metre
    float q;
    float parameter;
    std::int32_t wave;
  };
  const std::vector<Case> cases = {
      {"ms", 1, 1000, 1000, 10},   // 1 m/ms
      {"ns", 10, 1, 9, 0},         // 0.1 m/ns: permittivity (0.3 / 0.1)^2
      {"ns", 2, 1, 0.5f, 0},       // 0.5 m/ns stays a velocity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    Header.TimeDimension = c.time;
    Use({Direct(0, 0, 0, 1), Direct(0, 1, c.slope, 1), Direct(0, 2, 2 * c.slope, 1)});
    model = NewModelRecord();
    BuildFirstLayerModel(*model, TFirstLayerOptions{}, c.q, 1);
    EXPECT_EQ(model->WaveCode, c.wave);
    EXPECT_EQ(model->XMin, 0);
    EXPECT_EQ(model->XMax, 100);
    EXPECT_EQ(model->ZMax, 10);
    // The forward point at the middle receiver, its copy at the start of the
    // layer (it lies right of xmin) and the last point written twice.
    ASSERT_EQ(Layer1().Count, 3);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(Pt(Layer1(), i).Par[0], c.parameter, 1e-3 * c.parameter);
      EXPECT_EQ(Pt(Layer1(), i).X, 1);
    }
  }
}

TEST_F(FirstLayerTest, OneVelocityPerShotMergesTheBranchesHalfway) {
  // Shot at 10 m: reverse branch 4..8 m at 1 m/ms, forward 12..16 m at 2 m/ms.
  const std::vector<TPickRecord> picks = {Direct(10, 4, 6, 1),  Direct(10, 6, 4, 1),  Direct(10, 8, 2, 1),
                                          Direct(10, 12, 1, 1), Direct(10, 14, 2, 1), Direct(10, 16, 3, 1)};
  Use(picks, 20);
  TFirstLayerOptions o;
  o.OneVelocityPerShot = true;
  BuildFirstLayerModel(*model, o, 1000, 1);
  ASSERT_EQ(Layer1().Count, 2);
  EXPECT_NEAR(Pt(Layer1(), 1).X, 10, 1e-6);
  EXPECT_NEAR(Pt(Layer1(), 1).Par[0], 1500, 1e-2);
  // Two points without the option.
  model = NewModelRecord();
  BuildFirstLayerModel(*model, TFirstLayerOptions{}, 1000, 1);
  ASSERT_EQ(Layer1().Count, 3);
  EXPECT_NEAR(Pt(Layer1(), 1).X, 14, 1e-6);
  EXPECT_NEAR(Pt(Layer1(), 1).Par[0], 2000, 1e-2);
  EXPECT_NEAR(Pt(Layer1(), 2).X, 6, 1e-6);
  EXPECT_NEAR(Pt(Layer1(), 2).Par[0], 1000, 1e-2);
}

TEST_F(FirstLayerTest, TwoLayerModelGivesTheFirstLayerVelocityEverywhere) {
  std::int32_t n = 0;
  WorkingSet() = twolayer::Picks(n, true);
  WorkingCount() = n;
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  BuildFirstLayerModel(*model, TFirstLayerOptions{}, 1000, 1);
  ASSERT_GE(Layer1().Count, 8);
  for (int i = 1; i <= Layer1().Count; ++i) EXPECT_NEAR(Pt(Layer1(), i).Par[0], 500, 1e-2) << i;
  // With a smooth inversion the start velocity is found and no gradient.
  model = NewModelRecord();
  TFirstLayerOptions o;
  o.SmoothInversion = true;
  BuildFirstLayerModel(*model, o, 1000, 1);
  for (int i = 1; i <= Layer1().Count; ++i) {
    EXPECT_NEAR(Pt(Layer1(), i).Par[0], 500, 5) << i;
    EXPECT_NEAR(Pt(Layer1(), i).Grad[0], 0, 1e-6) << i;
  }
}

TEST_F(FirstLayerTest, SurfaceDistancesAndTheSurfaceLayer) {
  TFirstLayerOptions o;
  o.Topography = true;
  // A 3-4-5 slope from the origin; positions beyond the last entry go on flat.
  const std::vector<double> d = ConvertToSurfaceDistances({0, 3, 6, 8}, {0, 4, 8, 8}, o);
  EXPECT_NEAR(d[1], 5, 1e-12);
  EXPECT_NEAR(d[2], 10, 1e-12);
  EXPECT_NEAR(d[3], 12, 1e-12);
  // Without the origin it is added with the mean first elevation.
  const std::vector<double> e = ConvertToSurfaceDistances({-3, 3}, {4, 4}, o);
  EXPECT_NEAR(e[0], -3, 1e-12);
  EXPECT_NEAR(e[1], 3, 1e-12);
  EXPECT_EQ(ConvertToSurfaceDistances({0, 3}, {0, 4}, TFirstLayerOptions{})[1], 3);

  // Zero velocities: the first from its right neighbour, later ones from
  // the point before.
  TModelLayerRecord& l = model->Layers[1];
  l.Count = 4;
  for (auto [i, v] : {std::pair{1, 0.0f}, {2, 700.0f}, {3, 0.0f}, {4, 900.0f}}) {
    Pt(l, i).X = static_cast<float>(10 * i);
    Pt(l, i).Par[0] = v;
  }
  FillMissingLayerVelocities(*model);
  EXPECT_EQ(Pt(l, 1).Par[0], 700);
  EXPECT_EQ(Pt(l, 3).Par[0], 700);
  // The surface layer takes the receivers and interpolates between them.
  Use({Direct(0, 15, 1, 1), Direct(0, 25, 1, 1), Direct(0, 15, 2, 2), Direct(0, 5, 1, 2)});
  Pt(l, 3).Par[0] = 800;
  WorkingSet().LineGraphValues[0].RecZ = 2;
  model->ZMax = 1;
  BuildSurfaceLayerFromPicks(*model, o);
  ASSERT_EQ(model->Layers[1].Count, 3);
  EXPECT_EQ(Pt(model->Layers[1], 1).X, 15);
  EXPECT_EQ(Pt(model->Layers[1], 1).Z, 2);
  EXPECT_NEAR(Pt(model->Layers[1], 1).Par[0], 700, 1e-3);
  EXPECT_NEAR(Pt(model->Layers[1], 2).Par[0], 750, 1e-3);
  EXPECT_NEAR(Pt(model->Layers[1], 3).X, 5, 1e-6);
  EXPECT_EQ(Pt(model->Layers[1], 3).Par[0], 700);
  EXPECT_NEAR(model->ZMax, 2.2, 1e-6);
}

} // namespace
