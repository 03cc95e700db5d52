// Layer velocity files from typed-in velocities, pick velocities turned into
// layer velocities, and an amplitude calibration.
#include "interpretation/LayerShowVelocities.h"

#include "base/ShortString.h"
#include "interpretation/LayerShowBuild.h"
#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

class LayerShowVelocities : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    PickSets = TPickSetGlobals{};
    LayerCodeTable = TLayerCodeTable{};
    LayerVelocityControls = TLayerVelocityControls{};
    Settings.ProjectDirectory = dir.str();
    Header.TimeDimension = "ns";
    Header.DistanceDimension = "METER";
    Header.TraceIncrement = 1;
    Header.GainPointCount = 0;
    std::filesystem::create_directories(dir.path() / "LINEDATA");
    std::filesystem::create_directories(dir.path() / "ASCII");
    LayerShowInputs = TLayerShowBuildInputs{};
    LayerShowInputs.LayerShowStart = 0;
    LayerShowInputs.LayerShowEnd = 10;
    LayerShowInputs.LayerShowIncrement = 2;
    LayerShowInputs.LayerShowOutputName = dir.file("ASCII/V.VLA");
  }
  void TearDown() override { LayerShowInputs = TLayerShowBuildInputs{}; }

  // A set of layer number layer at distances 0..10 with time, velocity and
  // amplitude per pick.
  std::string Picks(const std::string& name, int layer, double time, float velocity, float amplitude) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    StoreShortString(set.LineGraphHeader.Code1, 40, name);
    set.LineGraphHeader.LayerNumber = layer;
    set.LineGraphHeader.LayerVelocity = velocity;
    for (int d = 0; d <= 10; ++d) {
      TPickRecord p{};
      p.Distance = d;
      p.Time = time;
      p.Velocity = velocity;
      p.Amplitude = amplitude;
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, name);
    return PickFiles.LastPickFileName;
  }
  // Layer picks at distances 0..10 recorded with one source-receiver
  // offset: two-way times of a flat reflector at t0 under ground of mean
  // velocity v.
  std::string OffsetPicks(const std::string& name, int layer, float offset, double t0, double v) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    StoreShortString(set.LineGraphHeader.Code1, 40, name);
    StoreShortString(set.LineGraphHeader.TimeDimension, 20, "ns");
    set.LineGraphHeader.LayerNumber = layer;
    set.LineGraphHeader.SRDistance = offset;
    for (int d = 0; d <= 10; ++d) {
      TPickRecord p{};
      p.Distance = d;
      p.Time = std::sqrt(t0 * t0 + (offset / v) * (offset / v));
      p.Amplitude = 1;
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, name);
    return PickFiles.LastPickFileName;
  }
  std::string FileText() {
    std::ifstream in(LayerShowInputs.LayerShowOutputName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Line k (1-based) of the fixed-length file and its numbers.
  std::string Line(const std::string& text, int k) {
    return text.substr(static_cast<std::size_t>(k - 1) * 1113, 1111);
  }
  std::vector<double> Numbers(const std::string& line) {
    std::istringstream s(line);
    std::vector<double> v;
    double x;
    while (s >> x)
      v.push_back(x);
    return v;
  }
  testsupport::TempDir dir;
};

TEST_F(LayerShowVelocities, ManualVelocitiesGiveIdenticalFixedLengthLines) {
  LayerCodeTable.LayerVelocityValues[0] = 0.1f;
  LayerCodeTable.LayerVelocityValues[1] = 0.125f;
  bool error = true;
  ComputeLayerShowVelocities(error);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  const std::string text = FileText();
  ASSERT_EQ(text.size(), 8u * 1113u); // title, kind, 6 positions 0..10 by 2
  for (int k = 1; k <= 8; ++k)
    EXPECT_EQ(text.substr(static_cast<std::size_t>(k) * 1113 - 2, 2), "\r\n") << k;
  EXPECT_EQ(Line(text, 1).rfind("manually entered velocity file", 0), 0u);
  EXPECT_EQ(Line(text, 2).rfind("layer velocities", 0), 0u);
  EXPECT_EQ(Line(text, 3).substr(0, 33), "      0.00      0.100      0.125 ");
  const auto last = Numbers(Line(text, 8));
  ASSERT_EQ(last.size(), 101u);
  EXPECT_DOUBLE_EQ(last[0], 10.0);
  EXPECT_DOUBLE_EQ(last[2], 0.125);
  EXPECT_DOUBLE_EQ(last[100], 0.0);
}

TEST_F(LayerShowVelocities, PickVelocitiesOfATwoLayerRmsModelGiveTheIntervalVelocity) {
  // RMS velocities down to boundaries at 100 and 200 ns of layers with 0.1
  // and 0.15 m/ns: v2 = sqrt((0.1^2 * 100 + 0.15^2 * 100) / 200).
  const double vrms2 = std::sqrt((0.01 * 100 + 0.0225 * 100) / 200);
  LayerShowInputs.PickFileNames = {Picks("A", 1, 100, 0.1f, 1),
                                   Picks("B", 2, 200, static_cast<float>(vrms2), 1)};
  LayerCodeTable.LayerVelocityModes[0] = kVelocityPickVelocities;
  LayerCodeTable.LayerVelocityModes[1] = kVelocityPickVelocities;
  bool error = true;
  ComputeLayerShowVelocities(error);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  const std::string text = FileText();
  EXPECT_EQ(Line(text, 1).rfind("velocity file based on multioffset data or on pick velocities", 0), 0u);
  const auto v = Numbers(Line(text, 5));
  EXPECT_NEAR(v[1], 0.1, 1e-3);
  EXPECT_NEAR(v[2], 0.15, 1e-3);

  // As mean velocities the RMS value stays.
  LayerVelocityControls.VelocityType = 1;
  ComputeLayerShowVelocities(error);
  EXPECT_NEAR(Numbers(Line(FileText(), 5))[2], vrms2, 1e-3);
  EXPECT_EQ(Line(FileText(), 2).rfind("mean velocities", 0), 0u);
}

TEST_F(LayerShowVelocities, LayerTransformationBelowAManualLayerIsRefusedWithoutFile) {
  LayerShowInputs.PickFileNames = {Picks("B", 2, 200, 0.12f, 1)};
  LayerCodeTable.LayerVelocityModes[1] = kVelocityPickVelocities;
  bool error = true;
  ComputeLayerShowVelocities(error);
  EXPECT_FALSE(error);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "transformation into layer velocities only allowed if the velocity "
            "determination for the upper layers is also set to multioffset picks or "
            "pick velocities");
  EXPECT_FALSE(std::filesystem::exists(LayerShowInputs.LayerShowOutputName));
}

TEST_F(LayerShowVelocities, AmplitudeCalibrationInvertsTheReflectionCoefficient) {
  // R = 20 / 100 at boundary 1: v2 = 0.1 * (1 - R) / (1 + R).
  LayerShowInputs.PickFileNames = {Picks("A", 1, 100, 0.1f, 20)};
  LayerCodeTable.LayerVelocityValues[0] = 0.1f;
  LayerCodeTable.LayerVelocityModes[1] = kVelocityAmplitudeCalibration;
  LayerVelocityControls.ReferenceAmplitudeEdit = "100";
  LayerVelocityControls.VelocityType = 1; // calibration always writes layer velocities
  bool error = true;
  ComputeLayerShowVelocities(error);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  const std::string text = FileText();
  EXPECT_EQ(Line(text, 1).rfind("velocity file based on reference amplitude 100.00 / corrected for: ", 0),
            0u);
  EXPECT_EQ(Line(text, 2).rfind("layer velocities", 0), 0u);
  EXPECT_NEAR(Numbers(Line(text, 4))[2], 0.1 * 0.8 / 1.2, 1e-3);

  LayerVelocityControls.ReferenceAmplitudeEdit = "0";
  ComputeLayerShowVelocities(error);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "reference signal amplitude = 0 - please check");
}

// Layer 1 from two cores, 100 at x 2 and 120 at x 8, straight between and
// constant outside; layer 2 only in the second core, whose interval
// velocity is missing: its mean velocity 90 again from thickness and time.
TEST_F(LayerShowVelocities, CoreDataGiveTheVelocitiesOfTheirLayerClasses) {
  const std::string cores = dir.file("ASCII/C.COR");
  testsupport::WriteText(cores,
                         "CORE A\n2 0 0\n1 0.5 0 100 100\n"
                         "CORE B\n8 0 0\n1 0.6 0 120 120\n2 1.0 0 90 0\n");
  LayerCodeTable.LayerVelocityModes[0] = kVelocityCoreData;
  LayerCodeTable.LayerVelocityModes[1] = kVelocityCoreData;
  LayerShowInputs.LayerShowIncrement = 1;
  std::vector<std::string> asked;
  LayerVelocityControls.ChooseCoreFile = [&] {
    asked.push_back("core");
    return cores;
  };
  bool error = true;
  ComputeLayerShowVelocities(error);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  EXPECT_EQ(asked.size(), 1u);
  const std::string text = FileText();
  EXPECT_EQ(Line(text, 1).rfind("velocity file based on coredata/1D-models", 0), 0u);
  const double layer1[] = {100, 100, 100, 103.333, 106.667, 110, 113.333, 116.667, 120, 120, 120};
  for (int x = 0; x <= 10; ++x) {
    SCOPED_TRACE(x);
    const auto v = Numbers(Line(text, 3 + x));
    ASSERT_EQ(v.size(), 101u);
    EXPECT_DOUBLE_EQ(v[0], x);
    EXPECT_NEAR(v[1], layer1[x], 1e-3);
    EXPECT_NEAR(v[2], 90, 1e-3);
  }

  // Without a core file nothing is written.
  std::filesystem::remove(LayerShowInputs.LayerShowOutputName);
  LayerVelocityControls.ChooseCoreFile = [] { return std::string(); };
  ComputeLayerShowVelocities(error);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "no coredata file loaded");
  EXPECT_FALSE(std::filesystem::exists(LayerShowInputs.LayerShowOutputName));
}

// A construction change at x 5 between the cores: each section keeps its
// core's velocity up to the change, and the manual velocities typed at the
// pause hold from the change on.
TEST_F(LayerShowVelocities, ConstructionChangesKeepTheSectionsApart) {
  const std::string cores = dir.file("ASCII/C.COR");
  testsupport::WriteText(cores, "CORE A\n2 0 0\n1 0.5 0 100 100\nCORE B\n8 0 0\n1 0.6 0 120 120\n");
  LayerCodeTable.LayerVelocityModes[0] = kVelocityCoreData;
  LayerCodeTable.LayerVelocityValues[2] = 0.3f;
  LayerShowInputs.LayerShowIncrement = 1;
  LayerVelocityControls.ChooseCoreFile = [&] { return cores; };
  LayerVelocityControls.UseConstructionChanges = true;
  LayerVelocityControls.ConstructionChanges = [] { return std::vector<float>{5}; };
  std::vector<int> paused;
  LayerVelocityControls.PauseAtConstructionChange = [&](int n) {
    paused.push_back(n);
    LayerCodeTable.LayerVelocityValues[2] = 0.4f;
  };
  std::vector<std::string> shown;
  LayerVelocityControls.ShowWrittenFile = [&](const std::string& name) { shown.push_back(name); };
  bool error = true;
  ComputeLayerShowVelocities(error);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  EXPECT_EQ(paused, (std::vector<int>{1}));
  // The file is shown once it is complete.
  EXPECT_EQ(shown, (std::vector<std::string>{LayerShowInputs.LayerShowOutputName}));
  const std::string text = FileText();
  for (int x = 0; x <= 10; ++x) {
    SCOPED_TRACE(x);
    const auto v = Numbers(Line(text, 3 + x));
    ASSERT_EQ(v.size(), 101u);
    EXPECT_NEAR(v[1], x <= 5 ? 100 : 120, 1e-3);
    EXPECT_NEAR(v[3], x < 5 ? 0.3 : 0.4, 1e-6);
  }
  // Without a change on the line the run neither pauses nor shows the file.
  LayerVelocityControls.ConstructionChanges = [] { return std::vector<float>{}; };
  paused.clear(), shown.clear();
  ComputeLayerShowVelocities(error);
  EXPECT_TRUE(paused.empty());
  EXPECT_TRUE(shown.empty());
}

TEST_F(LayerShowVelocities, RefusalsWriteNothing) {
  bool error = false;
  LayerShowInputs.LayerShowEnd = 1048576; // 1,048,577 columns
  ComputeLayerShowVelocities(error);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "number of picks too big - please change increment or start-, end-positions");
  // Ends whose count lies past any integer.
  LayerShowInputs.LayerShowEnd = 3e38f;
  Header.TraceIncrement = 1e-6f;
  ComputeLayerShowVelocities(error);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "number of picks too big - please change increment or start-, end-positions");
  Header.TraceIncrement = 1;
  LayerShowInputs.LayerShowEnd = -5;
  ComputeLayerShowVelocities(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "wrong distance range choosen - please check");
  LayerShowInputs.LayerShowEnd = 10;
  LayerShowInputs.LayerShowIncrement = 0;
  ComputeLayerShowVelocities(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "increment <= 0 - please change");
  EXPECT_FALSE(std::filesystem::exists(LayerShowInputs.LayerShowOutputName));
  // An output folder that does not exist.
  LayerShowInputs.LayerShowIncrement = 2;
  LayerShowInputs.LayerShowOutputName = dir.file("NOFOLDER/V.VLA");
  ComputeLayerShowVelocities(error);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening outputfile " + dir.file("NOFOLDER/V.VLA"));
}

} // namespace

namespace {

TEST_F(LayerShowVelocities, MultiOffsetPicksFitTheHyperbolaPerPositionAndDixBelow) {
  // Mean velocities 0.1 down to 100 ns and the RMS value of 0.1 over 0.15
  // m/ns down to 200 ns, each boundary picked at offsets 1, 2 and 3 m.
  const double vrms2 = std::sqrt((0.01 * 100 + 0.0225 * 100) / 200);
  for (float x : {1.0f, 2.0f, 3.0f}) {
    const std::string n = std::to_string(static_cast<int>(x));
    LayerShowInputs.PickFileNames.push_back(OffsetPicks("A" + n, 1, x, 100, 0.1));
    LayerShowInputs.PickFileNames.push_back(OffsetPicks("B" + n, 2, x, 200, vrms2));
  }
  LayerCodeTable.LayerVelocityModes[0] = kVelocityMultiOffset;
  LayerCodeTable.LayerVelocityModes[1] = kVelocityMultiOffset;
  bool error = true;
  ComputeLayerShowVelocities(error);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  const std::string text = FileText();
  EXPECT_EQ(Line(text, 1).rfind("velocity file based on multioffset data or on pick velocities", 0), 0u);
  for (int k = 3; k <= 8; ++k) {
    const auto v = Numbers(Line(text, k));
    EXPECT_NEAR(v[1], 0.1, 1e-3) << k;
    EXPECT_NEAR(v[2], 0.15, 3e-3) << k;
  }
  EXPECT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
}

TEST_F(LayerShowVelocities, MultiOffsetPicksOfOneOffsetOnlyAreWarnedAbout) {
  LayerShowInputs.PickFileNames = {OffsetPicks("A1", 1, 1, 100, 0.1)};
  LayerCodeTable.LayerVelocityModes[0] = kVelocityMultiOffset;
  LayerVelocityControls.VelocityType = 1;
  bool error = true;
  ComputeLayerShowVelocities(error);
  EXPECT_FALSE(error);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "for some layerpoints only picks with one offset found - velocity interpolated there");
  // No point of the layer was fitted: its velocity stays unknown.
  EXPECT_DOUBLE_EQ(Numbers(Line(FileText(), 3))[1], 0.0);
}

} // namespace

TEST(LayerShowDipCorrection, TheRaysThroughDippingBoundariesGiveTheIntervalVelocity) {
  // Layers of 0.1, 0.15 and 0.2 m/ns, boundaries at 100, 200 and 300 ns:
  // the RMS velocities down to each boundary.
  const double v2 = std::sqrt((0.01 * 100 + 0.0225 * 100) / 200);
  const double v3 = std::sqrt((0.01 * 100 + 0.0225 * 100 + 0.04 * 100) / 300);
  struct Case {
    std::vector<double> times, velocities;
    double fitted, alpha, expected;
  } cases[] = {
      // Without dip the plain Dix relation.
      {{100, 200}, {0.1}, v2, 0, 0.15},
      {{100, 200, 300}, {0.1, 0.15}, v3, 0, 0.2},
      // A reflector dipping at alpha shows the moveout velocity v / cos(alpha).
      {{100, 200}, {0.1}, v2 / std::cos(0.3), 0.3, 0.15},
      {{100, 200}, {0.1}, v2 / std::cos(0.6), 0.6, 0.15},
      // More than the layers above can take: the velocity stays.
      {{100, 200}, {0.1}, 0.05, 0.2, 0.123},
      // No time below the boundary above.
      {{200, 200}, {0.1}, v2, 0.2, 0.123},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(DipCorrectedLayerVelocity(c.times, c.velocities, c.fitted, 1.0f, c.alpha, 0.123), c.expected,
                1e-6)
        << c.fitted << " " << c.alpha;
  // A contrast above bends the ray: the layers above take more time, so
  // less is left for the layer below than without the bend.
  const double bent =
      DipCorrectedLayerVelocity({100, 200, 300}, {0.1, 0.15}, v3 / std::cos(0.3), 1.0f, 0.3, 0);
  const double w = std::sin(0.3) * 0.15 / 0.1;
  const double f = std::pow(std::cos(0.3) / std::cos(w), 2);
  EXPECT_NEAR(bent, std::sqrt((0.5 * 300 * v3 * v3 - 0.01 * 50 - 0.0225 * 50 * f) / 50), 1e-6);
  EXPECT_LT(bent, 0.2);
}

TEST(LayerShowDipCorrection, TheDipFollowsTheSlopeOfThePickTimes) {
  // Two-way times rising 2 ns per metre.
  const std::vector<double> d{0, 1, 2, 3, 4}, t{100, 102, 104, 106, 108};
  const double pi = std::acos(-1.0);
  struct Case {
    int centre, halfWidth;
    double velocity, expected;
  } cases[] = {
      {3, 1, 0.5, pi / 6}, // sin(alpha) = 1/2 * slope * v
      {3, 2, 0.5, pi / 6}, // a wider window, the same slope
      {1, 1, 0.5, pi / 6}, // at the first pick the window is one-sided
      {5, 1, 0.5, pi / 6}, // and at the last
      {3, 1, 1.5, 0},      // steeper than the velocity allows: no dip
      {0, 1, 0.5, 0},      // no such pick
      {6, 1, 0.5, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(BoundaryDipAngle(d, t, c.centre, c.halfWidth, c.velocity), c.expected, 1e-6) << c.centre;
  // Picks all at one distance have no slope.
  EXPECT_EQ(BoundaryDipAngle({2, 2, 2}, {100, 104, 108}, 2, 1, 0.1), 0.0);
}

TEST_F(LayerShowVelocities, InMillisecondsTheDipCorrectionLowersTheDixVelocity) {
  // m/s over ms: F = 1000. Layers of 1000 and 1500 m/s above boundaries at
  // 100 and 200 ms; the lower boundary dips s ms per metre, and its picks
  // carry the moveout velocity v_rms / cos(alpha) of a reflector dipping
  // at alpha, with sin(alpha) = 0.5 x s x v / F.
  Header.TimeDimension = "ms";
  const double F = 1000, alpha = 0.3;
  const double vrms2 = std::sqrt((1000.0 * 1000 * 100 + 1500.0 * 1500 * 100) / 200);
  const double moveout = vrms2 / std::cos(alpha);
  const double slope = 2 * F * std::sin(alpha) / moveout;
  const auto dipping = [&](const std::string& name) {
    TotalLineGraphRecord set;
    std::int32_t count = 0;
    StoreShortString(set.LineGraphHeader.Code1, 40, name);
    set.LineGraphHeader.LayerNumber = 2;
    for (int d = 0; d <= 10; ++d) {
      TPickRecord p{};
      p.Distance = d;
      p.Time = 200 + slope * d;
      p.Velocity = static_cast<float>(moveout);
      AppendPick(set, count, p);
    }
    bool error = false;
    WritePickFile(count, set, error, name);
    return PickFiles.LastPickFileName;
  };
  LayerShowInputs.PickFileNames = {Picks("A", 1, 100, 1000, 1), dipping("B")};
  LayerCodeTable.LayerVelocityModes[0] = kVelocityPickVelocities;
  LayerCodeTable.LayerVelocityModes[1] = kVelocityPickVelocities;
  LayerVelocityControls.PickCorrectDipCalculateSize = 2;
  const auto layerTwoAt4 = [&](bool dip) {
    LayerVelocityControls.PickCorrectDip = dip;
    bool error = true;
    ComputeLayerShowVelocities(error);
    EXPECT_FALSE(error) << platform::Dialogs::LastText();
    const auto v = Numbers(Line(FileText(), 5)); // position 4
    EXPECT_DOUBLE_EQ(v[0], 4.0);
    EXPECT_NEAR(v[1], 1000, 1e-2);
    return v[2];
  };
  // By hand at position 4: T2 = 200 + 4 s, dtau = (T2 - 100) / 2.
  const double T2 = 200 + 4 * slope, dtau = 0.5 * (T2 - 100);
  const double plain = std::sqrt((0.5 * moveout * moveout * T2 - 0.5 * 1000.0 * 1000 * 100) / dtau);
  const double corrected = std::sqrt(
      (0.5 * T2 * std::cos(alpha) * std::cos(alpha) * moveout * moveout - 1000.0 * 1000 * 50) / dtau);
  const double uncorrectedRun = layerTwoAt4(false);
  const double correctedRun = layerTwoAt4(true);
  EXPECT_NEAR(uncorrectedRun, plain, 0.2);
  EXPECT_NEAR(correctedRun, corrected, 0.2);
  EXPECT_LT(correctedRun, uncorrectedRun);
  // The correction takes back the moveout of the dip: near the interval
  // velocity of the layer.
  EXPECT_NEAR(correctedRun, 1500, 25);
}
