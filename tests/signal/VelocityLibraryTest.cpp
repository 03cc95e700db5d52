// The velocity library: model lists, bracketing cuts, velocities from cuts
// and adaptations, the distance/slope read-out and the *.VEL writer.
#include "signal/VelocityFile1D.h"

#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

class VelocityLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    Dialogs::Reset();
    Header = THeaderGlobals{};
    Settings = TSettings{};
    VelocityFunctions = TVelocityFunctionGlobals{};
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    Settings.ProjectDirectory = dir.str();
  }
  void TearDown() override {
    Dialogs::Reset();
    VelocityFunctions = TVelocityFunctionGlobals{};
  }
  // ROHDATA/<name>: a cut at position with (depth, velocity) nodes.
  void WriteCut(const std::string& name, float position, const std::vector<std::pair<float, float>>& nodes) {
    std::string text = "model " + name + "\nlabel\n" + std::to_string(position) + " 0\n";
    for (const auto& [z, v] : nodes)
      text += std::to_string(z) + " " + std::to_string(v) + "\n";
    testsupport::WriteText(dir.file("ROHDATA/" + name), text);
  }
  std::vector<std::string> List(const std::vector<std::string>& names) {
    std::vector<std::string> list(kMaxModelListNames + 1);
    for (std::size_t i = 0; i < names.size(); ++i)
      list[i + 1] = names[i];
    return list;
  }
  testsupport::TempDir dir;
};

TEST_F(VelocityLibrary, ExtentOfOneCutAtHundredWithDeepestNodeFifty) {
  WriteCut("A.VEL", 100, {{0, 0.1f}, {50, 0.1f}, {60, 0.1f}});
  float minP = 0, maxP = 0, minZ = 0, maxZ = 0;
  GetModel2DExtent(List({"A.VEL"}), 1, minP, maxP, minZ, maxZ);
  EXPECT_FLOAT_EQ(minP, 99);
  EXPECT_FLOAT_EQ(maxP, 101);
  EXPECT_FLOAT_EQ(minZ, 0);
  EXPECT_FLOAT_EQ(maxZ, 55);
}

TEST_F(VelocityLibrary, BracketWeightsAcrossTheProfile) {
  WriteCut("L.VEL", 10, {{0, 0.1f}, {100, 0.1f}});
  WriteCut("R.VEL", 20, {{0, 0.2f}, {100, 0.2f}});
  WriteCut("SAME.VEL", 20, {{0, 0.9f}, {100, 0.9f}});
  const auto list = List({"L.VEL", "R.VEL", "SAME.VEL"});
  struct {
    float X;
    float Left, Right;
    std::int32_t LeftIndex, RightIndex;
  } cases[] = {
      {15, 0.5f, 0.5f, 1, 2}, // between the two
      {10, 1, 0, 1, 2},       // exactly at a cut: it is the left one
      {5, 0, 1, 0, 1},        // left of every cut
      {25, 1, 0, 2, 0},       // right of every cut: the first of two at one position
  };
  for (const auto& c : cases) {
    TModelCutBracket b;
    LoadBracketingModelCuts(list, 3, c.X, b, false);
    EXPECT_FLOAT_EQ(b.LeftWeight, c.Left) << c.X;
    EXPECT_FLOAT_EQ(b.RightWeight, c.Right) << c.X;
    EXPECT_EQ(b.LeftIndex, c.LeftIndex) << c.X;
    EXPECT_EQ(b.RightIndex, c.RightIndex) << c.X;
  }
  TModelCutBracket b;
  LoadBracketingModelCuts(list, 3, 15, b, false);
  std::vector<float> v(11, 0.0f);
  IntervalVelocityFromModelCuts(b, 0.15f, 1, 10, 0, 1, false, false, v, 1);
  EXPECT_NEAR(v[5], 0.15f, 1e-6);
}

TEST_F(VelocityLibrary, MeanVelocityOfTwoLayersOnADepthAxis) {
  // 0.1 down to 10, 0.2 below. Each 1 m step takes the velocity found at
  // its lower end, so the step 9..10 already runs at 0.2: at depth 10 the
  // mean is 10 / (90 + 5), at depth 20 it is 20 / (90 + 5 + 50).
  WriteCut("C.VEL", 0, {{0, 0.1f}, {10, 0.1f}, {10, 0.2f}, {1000, 0.2f}});
  TModelCutBracket b;
  LoadBracketingModelCuts(List({"C.VEL"}), 1, 0, b, false);
  std::vector<float> v(22, 0.0f);
  VelocityFromModelCuts(b, 0.1f, 1, 21, 0, 1, false, false, v, 1);
  EXPECT_NEAR(v[10], 0.1f, 1e-6);
  EXPECT_NEAR(v[11], 10.0 / 95.0, 1e-5);
  EXPECT_NEAR(v[21], 20.0 / 145.0, 1e-5);
}

TEST_F(VelocityLibrary, OnATimeAxisABoundaryTakesEffectAtTheSampleNearestToIt) {
  // 1.6 m/ms above a boundary at two-way time tb, 2.2 below; 4 ms samples,
  // RMS mode as the stack asks. A reflector picked at its t0 (200 ms, sample
  // 51) puts the boundary at or within half a sample of 200 ms: the stack's
  // velocity at 200 ms must be the picked 1.6, whichever side the pick's
  // rounding fell on, and the sample after the boundary runs faster.
  struct {
    float Tb;
    bool Sample51Above;
  } cases[] = {{200, true}, {199.4f, true}, {198.1f, true}, {201.9f, true}, {197.9f, false}};
  for (const auto& c : cases) {
    const float zb = 1.6f * c.Tb / 2;
    WriteCut("T.VEL", 0, {{0, 1.6f}, {zb, 1.6f}, {zb, 2.2f}, {2000, 2.2f}});
    TModelCutBracket b;
    LoadBracketingModelCuts(List({"T.VEL"}), 1, 0, b, false);
    std::vector<float> v(60, 0.0f);
    VelocityFromModelCuts(b, 1.6f, 1, 55, 0, 4, true, false, v, 0);
    SCOPED_TRACE(c.Tb);
    EXPECT_NEAR(v[50], 1.6f, 1e-5) << "196 ms lies above the boundary";
    if (c.Sample51Above)
      EXPECT_NEAR(v[51], 1.6f, 1e-5) << "200 ms keeps the picked v_rms";
    else
      EXPECT_GT(v[51], 1.61f) << "more than half a sample above 200 ms, the boundary acts at 200 ms";
    EXPECT_GT(v[53], v[52]) << "below the boundary the v_rms grows";
    EXPECT_GT(v[53], 1.61f);
  }
}

TEST_F(VelocityLibrary, ModelListMessagesAndCount) {
  std::vector<std::string> names;
  std::int32_t count = 0;
  bool failed = false;
  ReadModelListFile2D(names, count, dir.file("missing.2DM"), failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during opening 2D-file");
  testsupport::WriteText(dir.file("empty.2DM"), "   0\n");
  ReadModelListFile2D(names, count, dir.file("empty.2DM"), failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "no 1D-models found");
  testsupport::WriteText(dir.file("two.2DM"), "   3\nA.VEL\nB.VEL\n");
  ReadModelListFile2D(names, count, dir.file("two.2DM"), failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(names[2], "B.VEL");
}

TEST_F(VelocityLibrary, MissingCutSaysSoAndGivesZeros) {
  std::string model, label;
  TVelocityNodes v{}, z{};
  std::int32_t count = 5;
  float position = 0, second = 0;
  bool failed = false;
  ReadVelocityFile1D(dir.file("ROHDATA/NONE.VEL"), model, v, z, label, count, position, second, failed, true);
  EXPECT_TRUE(failed);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Dialogs::LastText(),
            "1D-velocityfile " + dir.file("ROHDATA/NONE.VEL") + " not found - velocities set to 0");
}

TEST_F(VelocityLibrary, WriteThenReadGivesTheSameFunction) {
  Header.DistanceDimension = "CM";
  TVelocityNodes v{}, z{};
  v[1] = 0.1f, z[1] = 0;
  v[2] = 0.12f, z[2] = 150;
  v[3] = 0.08f, z[3] = 300;
  std::int32_t count = 2;
  const std::string file = dir.file("ROHDATA/W.VEL");
  ASSERT_TRUE(WriteVelocityFile1D(file, "name", v, z, "label", count, 12.5f, 3, false));
  std::string model, label;
  TVelocityNodes v2{}, z2{};
  std::int32_t count2 = 0;
  float position = 0, second = 0;
  bool failed = true;
  ReadVelocityFile1D(file, model, v2, z2, label, count2, position, second, failed, false);
  EXPECT_FALSE(failed);
  EXPECT_EQ(model, "name");
  EXPECT_EQ(label, "label");
  EXPECT_EQ(count2, 2);
  EXPECT_FLOAT_EQ(position, 12.5f);
  EXPECT_FLOAT_EQ(second, 3);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(v2[k], v[k], 1e-4) << k;
    EXPECT_NEAR(z2[k], z[k], 1e-2) << k;
  }
  // An existing file is confirmed; No keeps it.
  Dialogs::QueueAnswer(platform::mrNo);
  v[1] = 5;
  EXPECT_FALSE(WriteVelocityFile1D(file, "other", v, z, "label", count, 0, 0, true));
  EXPECT_EQ(Dialogs::LastText(), "file " + file + " already exists - overwrite?");
  ReadVelocityFile1D(file, model, v2, z2, label, count2, position, second, failed, false);
  EXPECT_EQ(model, "name");
}

TEST_F(VelocityLibrary, AdaptationItemsInterpolateAndHitExactly) {
  Header.TimeIncrement = 1;
  Header.TraceIncrement = 1;
  TAdaptationItemRecord a{}, b{};
  a.X = 0, a.T = 0, a.Velocity = 0.1f;
  b.X = 10, b.T = 0, b.Velocity = 0.3f;
  VelocityFunctions.AdaptationItems = {a, b};
  float v = 0;
  VelocityFromAdaptationItems(10, 0, v, 1, 1, "ALLE");
  EXPECT_FLOAT_EQ(v, 0.3f);
  VelocityFromAdaptationItems(5, 0, v, 1, 1, "ALLE");
  EXPECT_NEAR(v, 0.2f, 1e-6);
  VelocityFromAdaptationItems(0, 0, v, 1, 1, "QUADRANT");
  EXPECT_FLOAT_EQ(v, 0.1f);
  VelocityFromAdaptationItems(5, 0, v, 1, 1, "other");
  EXPECT_EQ(v, 0);
  VelocityFromAdaptationItems(5, 0, v, 0, 1, "ALLE");
  EXPECT_EQ(v, 0);
}

TEST_F(VelocityLibrary, DistanceAndSlopeOfPickedLines) {
  Header.TimeDimension = "ns";
  struct {
    float X1, T1, X2, T2;
    float Distance, Slope;
  } cases[] = {
      {0, 5, 4, 5, 7, 0}, // horizontal: distance kept
      {3, 0, 3, 8, 7, 0}, // vertical: distance kept
      {0, 0, 3, 4, 5, 0.75f},
  };
  for (const auto& c : cases) {
    float distance = 7, slope = 1;
    ComputeDistanceAndSlope(distance, slope, c.X1, c.T1, c.X2, c.T2);
    EXPECT_FLOAT_EQ(distance, c.Distance);
    EXPECT_NEAR(slope, c.Slope, 1e-6);
  }
}

} // namespace
