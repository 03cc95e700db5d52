// The layered model of the velocity-analysis window: its reset and load,
// the axis ticks, model to picks and picks to layers (Dix), the curves it
// predicts over an ensemble, and the recent-file list of the window.
#include "VelocityTestProject.h"

#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "velocity/AnalysisImages.h"
#include "velocity/AnalysisLoading.h"
#include "velocity/AnalysisModel.h"
#include "velocity/ModelCurves.h"
#include "datafile/ProfileRange.h"

#include <cmath>
#include <fstream>

using namespace velocitytest;
using platform::Dialogs;

namespace {

class AnalysisModelTest : public VelocityProject {
protected:
  void SetUp() override {
    VelocityProject::SetUp();
    AnalysisModel = TAnalysisModelGlobals{};
    VelocityFunctions.ModelNodeVelocity = {};
    DisplayWindows = TDisplayWindows{};
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
    Dialogs::Reset();
  }
  // A layered model: (thickness in m, velocity in m/s) per layer, then the
  // half-space velocity.
  static void SetLayers(const std::vector<std::pair<float, float>>& layers, float halfSpace) {
    auto& m = AnalysisModel;
    float z = 0;
    std::int32_t i = 1;
    for (const auto& [h, v] : layers) {
      NodeDepth(i) = z;
      NodeVelocity(i) = v;
      z += h;
      NodeDepth(i + 1) = z;
      NodeVelocity(i + 1) = v;
      i += 2;
    }
    NodeDepth(i) = z;
    NodeVelocity(i) = halfSpace;
    NodeDepth(i + 1) = 2 * z + 100;
    NodeVelocity(i + 1) = halfSpace;
    m.ModelNodeCount = i;
  }
  static int Errors(const std::string& text) {
    int n = 0;
    for (const auto& s : Dialogs::Shown()) n += s.Text == text;
    return n;
  }
};

TEST_F(AnalysisModelTest, FirstAndLaterResetsAndTheirTicks) {
  struct TCase {
    const char *time, *distance;
    float velocity, maxVelocity, tick;
  };
  for (const TCase c : {TCase{"ns", "METER", 0.1f, 0.2f, 0.1f}, TCase{"ms", "METER", 3000, 8000, 1000},
                        TCase{"ms", "FOOT", 8000, 20000, 10000}}) {
    SCOPED_TRACE(c.time + std::string(" ") + c.distance);
    AnalysisModel = TAnalysisModelGlobals{};
    Header.TimeDimension = c.time;
    Header.DistanceDimension = c.distance;
    AnalysisModel.EnsembleEndTime = 100;
    ResetOrLoadModel(false, -1);
    EXPECT_EQ(AnalysisModel.ModelNodeCount, 1);
    EXPECT_FLOAT_EQ(NodeVelocity(1), c.velocity);
    EXPECT_FLOAT_EQ(AnalysisModel.ModelMinVelocity, 0);
    EXPECT_FLOAT_EQ(AnalysisModel.ModelMaxVelocity, c.maxVelocity);
    EXPECT_FLOAT_EQ(AnalysisModel.ModelVelocityTick, c.tick);
    const float perMetre = std::string(c.distance) == "FOOT" ? 3.28084f : 1.0f;
    EXPECT_NEAR(AnalysisModel.ModelMaxDepth, 100 * 0.5f * (std::string(c.time) == "ns" ? 0.1f : 3.0f) * perMetre, 1e-3);
    EXPECT_FLOAT_EQ(NodeDepth(2), AnalysisModel.ModelMaxDepth);
    EXPECT_FALSE(AnalysisModel.FirstModelShown);
  }
  // A later reset keeps the user's axis and puts the half-space at half of it.
  AnalysisModel.ModelMaxVelocity = 5000;
  ResetOrLoadModel(false, -1);
  EXPECT_FLOAT_EQ(NodeVelocity(1), 2500);
  EXPECT_FLOAT_EQ(AnalysisModel.ModelMaxVelocity, 5000);
}

TEST_F(AnalysisModelTest, LoadWidensAndRoundsTheVelocityAxisAndVspTakesTheProfileEnd) {
  const std::string file = dir.file("ROHDATA/M.VEL");
  {
    std::ofstream out(file);
    out << "model\nlabel\n12.5000 7\n0 1500\n300 1500\n300 2600\n700 2600\n700 3200\n1000 3200\n";
  }
  AnalysisModel.VelocityModelFileName = file;
  ResetOrLoadModel(true, -1);
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
  EXPECT_EQ(AnalysisModel.VelocityModelName, "model");
  EXPECT_FLOAT_EQ(AnalysisModel.ModelPosition, 12.5f);
  // 1500 .. 3200 widened by 170 to 1330 .. 3370, rounded outward to 1000 .. 4000.
  EXPECT_FLOAT_EQ(AnalysisModel.ModelMinVelocity, 1000);
  EXPECT_FLOAT_EQ(AnalysisModel.ModelMaxVelocity, 4000);
  EXPECT_FLOAT_EQ(AnalysisModel.ModelMaxDepth, std::trunc(1.1f * 700) + 1);
  EXPECT_FLOAT_EQ(AnalysisModel.ModelDepthTick, 100);
  // A missing file keeps the model.
  AnalysisModel.VelocityModelFileName = dir.file("ROHDATA/NONE.VEL");
  ResetOrLoadModel(true, -1);
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 5);
  // VSP: the depth axis reaches the last receiver depth.
  AnalysisModel.ReflectionType = TReflectionType::Vsp;
  ResetOrLoadModel(true, 2000);
  EXPECT_FLOAT_EQ(AnalysisModel.ModelMaxDepth, 2000);
}

TEST_F(AnalysisModelTest, ModelToPicksGivesTheT0AndAverageOfEveryLayerBottom) {
  SetLayers({{300, 1500}, {400, 2000}}, 2500);
  AnalysisModel.AverageMode = TAverageMode::Rms;
  ComputeModelPicks();
  ASSERT_EQ(AnalysisModel.VelocityPickCount, 2);
  // t0 = sum 2h/v in ms.
  EXPECT_NEAR(AnalysisModel.VelocityPickTimes[1], 400, 1e-3);
  EXPECT_NEAR(AnalysisModel.VelocityPickTimes[2], 800, 1e-3);
  EXPECT_NEAR(AnalysisModel.ModelLayerVelocity[1], 1500, 1e-2);
  EXPECT_NEAR(AnalysisModel.ModelLayerVelocity[2], std::sqrt((1500.0 * 1500 * 0.2 + 2000.0 * 2000 * 0.2) / 0.4), 0.05);
  AnalysisModel.AverageMode = TAverageMode::Mean;
  ComputeModelPicks();
  EXPECT_NEAR(AnalysisModel.ModelLayerVelocity[2], (1500.0 * 0.2 + 2000 * 0.2) / 0.4, 0.05);
  // A half-space alone has no picks.
  SetLayers({}, 1800);
  ComputeModelPicks();
  EXPECT_EQ(AnalysisModel.VelocityPickCount, 0);
}

TEST_F(AnalysisModelTest, PicksToLayersInBothModes) {
  const char* const kImpossible = "choosen velocity too small - calculated layer velocity <= 0";
  struct TPick {
    float t, v;
  };
  struct TCase {
    const char* name;
    TAverageMode mode;
    std::vector<TPick> picks;
    std::vector<std::pair<float, float>> expectedLayers; // thickness, velocity
    int removed;
  };
  const double vrms2 = std::sqrt((1500.0 * 1500 * 400 + 2000.0 * 2000 * 400) / 800);
  const double vmean2 = (1500.0 * 400 + 2000.0 * 400) / 800;
  const std::vector<TCase> cases = {
      {"vrms, unsorted", TAverageMode::Rms, {{800, float(vrms2)}, {400, 1500}}, {{300, 1500}, {400, 2000}}, 0},
      {"vrms, too slow later pick", TAverageMode::Rms, {{400, 1500}, {800, 1000}, {1000, float(vrms2)}},
       {{300, 1500}, {0, 0}}, 1},
      {"vrms, two picks at one time", TAverageMode::Rms, {{400, 1500}, {400, 1800}}, {{300, 1500}}, 1},
      {"mean", TAverageMode::Mean, {{400, 1500}, {800, float(vmean2)}}, {{300, 1500}, {400, 2000}}, 0},
      {"mean, depth not below", TAverageMode::Mean, {{400, 1500}, {500, 1100}}, {{300, 1500}}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogs::Reset();
    AnalysisModel.AverageMode = c.mode;
    AnalysisModel.VelocityPickCount = static_cast<std::int32_t>(c.picks.size());
    for (std::size_t i = 0; i < c.picks.size(); ++i) {
      AnalysisModel.VelocityPickTimes[i + 1] = c.picks[i].t;
      AnalysisModel.ModelLayerVelocity[i + 1] = c.picks[i].v;
    }
    PickToLayerVelocity();
    EXPECT_EQ(Errors(kImpossible), c.removed);
    EXPECT_EQ(AnalysisModel.VelocityPickCount, static_cast<std::int32_t>(c.picks.size()) - c.removed);
    std::int32_t layers = 0;
    for (const auto& [h, v] : c.expectedLayers)
      if (h > 0) ++layers;
    if (c.name == std::string("vrms, too slow later pick")) {
      // The slow pick goes; the third then makes the second layer from the first.
      layers = 2;
      EXPECT_EQ(AnalysisModel.ModelNodeCount, 5);
      const double v = std::sqrt((vrms2 * vrms2 * 500 - 1500.0 * 1500 * 200) / 300);
      EXPECT_NEAR(NodeVelocity(3), v, 0.5);
      continue;
    }
    ASSERT_EQ(AnalysisModel.ModelNodeCount, 2 * layers + 1);
    for (std::int32_t h = 1; h <= layers; ++h) {
      const auto& [thickness, velocity] = c.expectedLayers[static_cast<std::size_t>(h - 1)];
      EXPECT_NEAR(NodeDepth(2 * h) - NodeDepth(2 * h - 1), thickness, 0.05) << "layer " << h;
      EXPECT_NEAR(NodeVelocity(2 * h), velocity, 0.05) << "layer " << h;
    }
    // The half-space continues the last layer.
    EXPECT_FLOAT_EQ(NodeVelocity(AnalysisModel.ModelNodeCount), NodeVelocity(2 * layers));
  }
}

// ---- curves ------------------------------------------------------------------

class ModelCurvesTest : public AnalysisModelTest {
protected:
  void SetUp() override {
    AnalysisModelTest::SetUp();
    // Window 8: distances -100 .. 500 over 600 pixels, times 0 .. 1000 ms over 500.
    auto& d = DisplayWindows;
    d.WindowDistanceStart[8] = -100;
    d.WindowDistanceEnd[8] = 500;
    d.WindowTimeStart[8] = 0;
    d.WindowTimeEnd[8] = 1000;
    d.WindowXPerPixel[8] = 1;
    d.WindowYPerPixel[8] = 2;
    Settings.CmpCurvesSize = 601;
    Settings.CmpCurvesColor = clRed;
    Settings.CmpCurvesPenSize = 1;
    image.SetBounds(620, 520);
    image.Canvas().Brush = TBrush{};
    image.Canvas().FillRect(TRect{0, 0, 620, 520});
  }
  int RedPixels() const {
    int n = 0;
    for (int x = 0; x < image.Width(); ++x)
      for (int y = 0; y < image.Height(); ++y) n += image.Canvas().Pixel(x, y) == clRed;
    return n;
  }
  bool Draw() {
    return DrawModelTraveltimeCurves(8, image.Canvas(), 2, 1, 10, 10, TRect{10, 10, 610, 510});
  }
  TImage image;
};

TEST_F(ModelCurvesTest, TheHyperbolaOfATwoLayerModelPassesThroughItsKeyPixels) {
  SetLayers({{300, 1500}, {400, 2000}}, 2500);
  ASSERT_TRUE(Draw());
  const double vrms = std::sqrt((1500.0 * 1500 * 400 + 2000.0 * 2000 * 400) / 800) / 1000; // m/ms
  for (double x : {0.0, 200.0, 400.0}) {
    for (const auto& [t0, v] : {std::pair{400.0, 1.5}, std::pair{800.0, vrms}}) {
      const double t = std::sqrt(t0 * t0 + x * x / (v * v));
      const int px = static_cast<int>(std::lround(x + 100)) + 10, py = static_cast<int>(std::lround(t / 2)) + 10;
      bool near = false;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) near |= image.Canvas().Pixel(px + dx, py + dy) == clRed;
      EXPECT_TRUE(near) << "x " << x << " t0 " << t0 << " at " << px << "," << py;
    }
  }
  // t0 of the two-layer model is the sum of 2h/v.
  EXPECT_NEAR(AnalysisModel.ModelMeanVelocity[2] * 1000, vrms * 1000, 0.01);
}

TEST_F(ModelCurvesTest, EdgeCasesOfTheDrawing) {
  // A non-positive interval velocity suppresses every curve.
  SetLayers({{300, 1500}, {400, 0}}, 2500);
  for (const TReflectionType type : {TReflectionType::Reflection, TReflectionType::Refraction, TReflectionType::Vsp}) {
    AnalysisModel.ReflectionType = type;
    AnalysisModel.Multiples = true;
    EXPECT_FALSE(Draw());
    EXPECT_EQ(RedPixels(), 0);
  }
  AnalysisModel.ReflectionType = TReflectionType::Reflection;
  AnalysisModel.Multiples = false;
  // One curve point draws nothing.
  SetLayers({{300, 1500}}, 2500);
  Settings.CmpCurvesSize = 1;
  EXPECT_TRUE(Draw());
  EXPECT_EQ(RedPixels(), 0);
  Settings.CmpCurvesSize = 601;
  // Window 9 twice as wide as window 8 gets twice the points, at most 1024.
  auto& d = DisplayWindows;
  d.WindowDistanceStart[9] = -100;
  d.WindowDistanceEnd[9] = 1100;
  ASSERT_TRUE(PrepareCurvePoints(9, 1, 1));
  EXPECT_EQ(CurvePoints.Count, 1024);
  Settings.CmpCurvesSize = 300;
  ASSERT_TRUE(PrepareCurvePoints(9, 1, 1));
  EXPECT_EQ(CurvePoints.Count, 600);
  // The long-offset term of a homogeneous model is the plain hyperbola.
  for (double h : {0.0, 100.0, 1000.0})
    EXPECT_DOUBLE_EQ(ReflectionTime(400, 2.25, 2.25, 0, h, 0, false), std::sqrt(400.0 * 400 + h * h / 2.25));
  // Refraction with N = 3 and 500 points: 341 rays per interval; more than
  // 512 nodes still give two.
  EXPECT_EQ(RefractionRaysPerInterval(500, 3), 341);
  EXPECT_EQ(RefractionRaysPerInterval(500, 600), 2);
}

TEST_F(ModelCurvesTest, TurningRaysOfAGradientAgreeWithTheClosedForm) {
  // v = v0 + g z: a ray turning at velocity vt reaches
  // X = 2/g sqrt(vt^2 - v0^2) and T = 2/g acosh(vt / v0).
  const double v0 = 1.0, v1 = 3.0, zBottom = 1.0;
  const double g = (v1 - v0) / zBottom;
  TTurningRays rays;
  GradientRefractionTraveltimes({0, 0, zBottom, 2 * zBottom}, {0, v0, v1, v1 * 1.5}, 2, rays, 11);
  ASSERT_EQ(rays.RayCount, 22);
  for (std::int32_t j = 1; j <= 11; ++j) {
    const double vt = v0 + (j - 1) * (v1 - v0) / 10;
    EXPECT_NEAR(rays.Offsets[static_cast<std::size_t>(j)], 2 / g * std::sqrt(vt * vt - v0 * v0), 1e-9);
    EXPECT_NEAR(rays.Times[static_cast<std::size_t>(j)], 2 / g * std::acosh(vt / v0), 1e-9);
    EXPECT_NEAR(rays.TurningDepths[static_cast<std::size_t>(j)], (vt - v0) / g, 1e-9);
  }
  // A slower interval below has no turning rays; one ray asked still gives two.
  GradientRefractionTraveltimes({0, 0, 1, 2}, {0, 2, 1, 1.5}, 2, rays, 1);
  EXPECT_EQ(rays.RayCount, 0);
  GradientRefractionTraveltimes({0, 0, 1, 2}, {0, 1, 2, 3}, 2, rays, 1);
  EXPECT_EQ(rays.RayCount, 4);
}

TEST_F(ModelCurvesTest, RayBasedReflectionsAreDrawnInGreen) {
  SetLayers({{300, 1500}, {300, 3000}}, 3000);
  AnalysisModel.RayBasedReflections = true;
  Settings.CmpCurvesColor = clBlack;
  ASSERT_TRUE(Draw());
  int green = 0;
  for (int x = 0; x < image.Width(); ++x)
    for (int y = 0; y < image.Height(); ++y) green += image.Canvas().Pixel(x, y) == 0x008000;
  EXPECT_GT(green, 100);
}

// ---- layout and read-outs ------------------------------------------------------

TEST(AnalysisLayout, ImagesByTheViewsSwitchedOn) {
  struct TCase {
    const char* name;
    int tab;
    bool analysis, stack, adjacent, nmo, second;
    int dataLeft, dataWidth, dataHeight;
  };
  // Image area 1000 x 615, model box 165 wide (0.33 x 0.5 x 1000), 600 high.
  const TCase cases[] = {
      {"plain", 0, false, false, false, false, false, 166, 819, 600},
      {"stack trace", 0, false, true, false, false, false, 216, 769, 600},
      {"adjacent stacks", 0, false, false, true, false, false, 276, 709, 600},
      {"nmo", 0, false, false, false, true, false, 576, 409, 600},
      {"analysis checked", 0, true, false, false, false, false, 166, 410, 600},
      {"spectrum tab", 2, false, false, false, false, false, 166, 410, 600},
      {"nmo and analysis", 0, true, false, false, true, false, 439, 273, 600},
      {"second line", 0, false, false, false, false, true, 166, 819, 300},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAnalysisLayoutInput in;
    in.ImageAreaWidth = 1000;
    in.ImageAreaHeight = 615;
    in.FileInfoHeight = 16;
    in.AxisMarginTop = 20;
    in.Tab = c.tab;
    in.AnalysisChecked = c.analysis;
    in.StackTrace = c.stack;
    in.AdjacentStacks = c.adjacent;
    in.NmoEnsemble = c.nmo;
    in.SecondLine = c.second;
    const TAnalysisLayout l = ArrangeImages(in);
    EXPECT_EQ(l.Model.Width, 165);
    EXPECT_EQ(l.Model.Height, 600);
    EXPECT_EQ(l.Data1.Left, c.dataLeft);
    EXPECT_EQ(l.Data1.Width, c.dataWidth);
    EXPECT_EQ(l.Data1.Height, c.dataHeight);
    EXPECT_EQ(l.Analysis.Visible, c.analysis || c.tab != 0);
    if (l.Analysis.Visible) EXPECT_EQ(l.Analysis.Left, l.Data1.Right());
    EXPECT_EQ(l.StackTrace.Visible, c.stack);
    EXPECT_EQ(l.Nmo.Visible, c.nmo);
    if (c.nmo) EXPECT_EQ(l.Nmo.Right(), l.Data1.Left);
    if (c.adjacent) {
      EXPECT_EQ(l.AdjacentStacks.Width, 110);
      EXPECT_EQ(l.AdjacentStacks.Top, l.Data1.Top + 20);
    }
    EXPECT_EQ(l.Data2.Visible, c.second);
    if (c.second) EXPECT_EQ(l.Data2.Top, l.Data1.Top + 301);
  }
}

TEST_F(AnalysisModelTest, DataCoordinatesOfTheModelAndDataWindows) {
  auto& d = DisplayWindows;
  d.AxisMarginLeft = 50;
  d.AxisMarginTop = 40;
  AnalysisModel.ModelMinVelocity = 1000;
  AnalysisModel.ModelMaxVelocity = 3000;
  AnalysisModel.ModelMinDepth = 0;
  AnalysisModel.ModelMaxDepth = 500;
  TImage model(250, 540);
  RedrawModelImage(model, 0);
  TDataCoordinates c = ImageToDataCoordinates(150, 140, 1);
  EXPECT_DOUBLE_EQ(c.Distance, 1000 + 100 * 2000.0 / 200);
  EXPECT_DOUBLE_EQ(c.Depth, 100 * 500.0 / 500);
  for (int w : {8, 9}) {
    d.WindowDistanceStart[static_cast<std::size_t>(w)] = 10;
    d.WindowTimeStart[static_cast<std::size_t>(w)] = 4;
    d.WindowXPerPixel[static_cast<std::size_t>(w)] = 0.5f;
    d.WindowYPerPixel[static_cast<std::size_t>(w)] = 2;
    PlotSettings.Rotate90Degree = false;
    c = ImageToDataCoordinates(60, 50, w);
    EXPECT_DOUBLE_EQ(c.Distance, 15);
    EXPECT_DOUBLE_EQ(c.Time, 24);
    PlotSettings.Rotate90Degree = true;
    c = ImageToDataCoordinates(60, 50, w);
    EXPECT_DOUBLE_EQ(c.Time, 24);
    EXPECT_DOUBLE_EQ(c.Distance, 15);
    c = ImageToDataCoordinates(50, 60, w);
    EXPECT_DOUBLE_EQ(c.Time, 4);
    EXPECT_DOUBLE_EQ(c.Distance, 20);
  }
  PlotSettings.Rotate90Degree = false;
}

TEST_F(AnalysisModelTest, ModelImageDrawsTheModelAndTheDottedAverage) {
  DisplayWindows.AxisMarginLeft = 0;
  DisplayWindows.AxisMarginTop = 0;
  PlotSettings.ShowAxis = false;
  SetLayers({{300, 1500}, {400, 2000}}, 2500);
  AnalysisModel.ModelMinVelocity = 0;
  AnalysisModel.ModelMaxVelocity = 4000;
  AnalysisModel.ModelMaxDepth = 1000;
  TImage model(400, 500);
  RedrawModelImage(model, 0);
  // Layer 1 at 1500 m/s runs down column 150 from depth 0 to 300 (row 150).
  EXPECT_EQ(model.Canvas().Pixel(150, 75), clBlack);
  EXPECT_EQ(model.Canvas().Pixel(200, 250), clBlack);
  // The boundary at 300 m from 1500 to 2000 m/s.
  EXPECT_EQ(model.Canvas().Pixel(175, 150), clBlack);
  // A zero range draws a white image.
  AnalysisModel.ModelMaxDepth = 0;
  RedrawModelImage(model, 0);
  for (int y = 0; y < 500; y += 25) EXPECT_EQ(model.Canvas().Pixel(150, y), clWhite);
}

TEST(AnalysisLoading, RecentFilesAndTheirProjectFolder) {
  RecentVelocityAnalysisFiles = {};
  UpdateRecentFiles("a");
  UpdateRecentFiles("b");
  UpdateRecentFiles("c");
  EXPECT_EQ(RecentVelocityAnalysisFiles, (std::array<std::string, 4>{"c", "b", "a", ""}));
  UpdateRecentFiles("c");
  EXPECT_EQ(RecentVelocityAnalysisFiles, (std::array<std::string, 4>{"c", "b", "a", ""}));
  UpdateRecentFiles("b");
  EXPECT_EQ(RecentVelocityAnalysisFiles, (std::array<std::string, 4>{"b", "c", "a", ""}));
  UpdateRecentFiles("a");
  EXPECT_EQ(RecentVelocityAnalysisFiles, (std::array<std::string, 4>{"a", "b", "c", ""}));
  UpdateRecentFiles("d");
  UpdateRecentFiles("e");
  EXPECT_EQ(RecentVelocityAnalysisFiles, (std::array<std::string, 4>{"e", "d", "a", "b"}));
  EXPECT_EQ(ProjectDirectoryOfRecentFile("/data/proj/ROHDATA/CMP_0001.DAT", "/old"), "/data/proj");
  // Fewer than two folders: the project folder stays.
  EXPECT_EQ(ProjectDirectoryOfRecentFile("/CMP_0001.DAT", "/old"), "/old");
  EXPECT_EQ(ProjectDirectoryOfRecentFile("CMP_0001.DAT", "/old"), "/old");
  EXPECT_EQ(ProjectDirectoryOfRecentFile("/ROHDATA/CMP_0001.DAT", "/old"), "/old");
  EXPECT_EQ(DataFileBaseNameOf("/p/ROHDATA/cmp_0001.dat"), "CMP_0001");
}

} // namespace

namespace {

// VSP first arrivals every 10 m down to 300 m: 2 m/ms above 150 m, 1 m/ms
// below; shown in m/s the local velocities are 2000 and 1000 m/s.
constexpr TColor kBlue = 0xFF0000;

TEST_F(AnalysisModelTest, LocalVspVelocitiesOverTheModel) {
  DisplayWindows.AxisMarginLeft = 0;
  DisplayWindows.AxisMarginTop = 0;
  PlotSettings.ShowAxis = false;
  Settings.VelocityDimension = "m/s";
  SetLayers({{300, 1500}}, 2500);
  AnalysisModel.ModelMinVelocity = 0;
  AnalysisModel.ModelMaxVelocity = 4000;
  AnalysisModel.ModelMaxDepth = 1000;
  TImage model(400, 500);
  RedrawModelImage(model, 0);
  TotalLineGraphRecord picks;
  for (int k = 0; k <= 30; ++k) {
    TPickRecord p{};
    p.RecY = 10.0 * k;
    p.Time = p.RecY <= 150 ? p.RecY / 2 : 75 + (p.RecY - 150);
    picks.LineGraphValues.push_back(p);
  }
  const TRect all{0, 0, 400, 500};
  // A window of 20 m over picks 10 m apart: K = 2.
  EXPECT_EQ(DrawLocalVspVelocities(model.Canvas(), picks, 31, 20, 10, kBlue, 0, 0, all), 31);
  // Pixel x = v / 10, y = z / 2.
  EXPECT_EQ(model.Canvas().Pixel(200, 25), kBlue);
  EXPECT_EQ(model.Canvas().Pixel(100, 140), kBlue);
  // Without a trace increment the receiver step of the first two picks
  // stands in; a single pick draws nothing.
  TImage again(400, 500);
  RedrawModelImage(again, 0);
  EXPECT_EQ(DrawLocalVspVelocities(again.Canvas(), picks, 31, 20, 0, kBlue, 0, 0, all), 31);
  EXPECT_EQ(again.Canvas().Pixel(200, 25), kBlue);
  EXPECT_EQ(DrawLocalVspVelocities(again.Canvas(), picks, 1, 20, 10, kBlue, 0, 0, all), 0);
}

} // namespace

namespace {

// A click at t0 = 400 ms, 1500 m/s with a back shift of 100 ms over 24
// traces 25 .. 600 m from the shot: the moved hyperbola passes 465.685 ms
// at 600 m and 300 ms at 0, i.e. 1684.55 m/s (worked out by hand).
TEST_F(AnalysisModelTest, BackShiftedPicksTakeTheMovedHyperbola) {
  Settings.VelocityDimension = "m/s";
  Header.TraceCount = 24;
  Header.TraceIncrement = 25;
  ProfileRange.ProfileStart = 25;
  AnalysisModel.AnalysisShotPosition = 0;
  TBackShiftedPick p = BackShiftedPick(400, 1500, 100);
  EXPECT_DOUBLE_EQ(p.T0, 300);
  EXPECT_NEAR(p.Velocity, 1684.55, 0.01);
  // A shift beyond t0 starts the curve at 0.
  p = BackShiftedPick(80, 1500, 100);
  EXPECT_DOUBLE_EQ(p.T0, 0);
  EXPECT_NEAR(p.Velocity, 600 / ((std::sqrt(80.0 * 80 + 160000) - 100) / 1000), 0.01);
  // No offset: the velocity stays.
  Header.TraceCount = 1;
  ProfileRange.ProfileStart = 0;
  EXPECT_DOUBLE_EQ(BackShiftedPick(400, 1500, 100).Velocity, 1500);
}

} // namespace

namespace {

// A VSP at 2000 m/s (2 m/ms) with receivers 10 .. 200 m: the direct
// arrival reaches depth z after (z − 10) / 2 ms. Picks 1 ms late above the
// boundary at 100 m and 2 ms early below it give differences of −1 and +2.
TEST_F(AnalysisModelTest, VspTravelTimeDifferencesPerLayer) {
  Settings.VelocityDimension = "m/s";
  SetLayers({{100, 2000}}, 2000);
  Header.TraceCount = 20;
  Header.TraceIncrement = 10;
  Header.DataType = 0;
  Header.ShotLateralOffset = 0;
  ProfileRange.ProfileStart = 10;
  TotalLineGraphRecord picks;
  for (int k = 0; k < 20; ++k) {
    TPickRecord p{};
    p.RecY = 10 + 10.0 * k;
    p.Time = (p.RecY - 10) / 2 + (p.RecY <= 100 ? 1 : -2);
    picks.LineGraphValues.push_back(p);
  }
  const std::vector<TVspLayerDifference> layers = VspTraveltimeDifferences(picks, 20);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].Layer, 1);
  EXPECT_EQ(layers[0].Count, 10);
  EXPECT_NEAR(layers[0].Mean, -1, 1e-4);
  EXPECT_NEAR(layers[0].MeanAbsolute, 1, 1e-4);
  EXPECT_NEAR(layers[0].Rms, 1, 1e-4);
  EXPECT_EQ(layers[1].Count, 10);
  EXPECT_NEAR(layers[1].Mean, 2, 1e-4);
  EXPECT_NEAR(layers[1].Rms, 2, 1e-4);
  // No picks, no rows; picks far from every curve point count nowhere.
  EXPECT_TRUE(VspTraveltimeDifferences(picks, 0).empty());
  for (auto& p : picks.LineGraphValues) p.RecY += 1.1;
  for (const auto& l : VspTraveltimeDifferences(picks, 20)) EXPECT_EQ(l.Count, 0);
}

} // namespace
