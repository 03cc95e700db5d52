#include "modelling/VelocityModels1D.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::TempDir;

// Nodes (depth, velocity) 1..n.
TVelocityFunction1D Function(float position, std::initializer_list<std::pair<float, float>> nodes) {
  TVelocityFunction1D f;
  f.Position = position;
  for (const auto& [d, v] : nodes) {
    ++f.Count;
    f.Depths[f.Count] = d, f.Velocities[f.Count] = v;
  }
  return f;
}

TEST(VelocityModels1D, LayerCountFromTheSmallestFunction) {
  bool differ = false;
  const auto five = Function(0, {{0, 1}, {2, 1}, {2, 2}, {5, 2}, {5, 3}});
  const auto four = Function(10, {{0, 1}, {2, 1}, {2, 2}, {5, 2}});
  EXPECT_EQ(LayersOf1DFunctions({five, four}, differ), 2);
  EXPECT_TRUE(differ);
  EXPECT_EQ(LayersOf1DFunctions({five, five}, differ), 3);
  EXPECT_FALSE(differ);
  EXPECT_EQ(LayersOf1DFunctions({}, differ), 0);
  // Layer 3 of two five-node models takes node 5.
  auto m = NewModelRecord();
  auto right = five;
  right.Position = 20, right.Depths[5] = 7;
  EXPECT_TRUE(AppendLayersFrom1DFunctions(*m, {five, right}, 3, 0, 100));
  ASSERT_EQ(m->Layers[3].Count, 2);
  EXPECT_EQ(Pt(m->Layers[3], 2).X, 20);
  EXPECT_EQ(Pt(m->Layers[3], 2).Z, 7);
  EXPECT_EQ(Pt(m->Layers[3], 2).Par[0], 3);
  EXPECT_EQ(Pt(m->Layers[3], 2).Grad[0], 0); // node 6 is beyond the count
  // The gradient of layer 2 from nodes 3 and 4: (2 - 2) / 3 = 0; with a
  // velocity increase it is the slope.
  auto graded = Function(0, {{0, 1}, {4, 3}});
  auto g = NewModelRecord();
  AppendLayersFrom1DFunctions(*g, {graded}, 1, 0, 100);
  EXPECT_FLOAT_EQ(Pt(g->Layers[1], 1).Grad[0], 0.5f);
  // One function gives level boundaries to the far edge of the view.
  ASSERT_EQ(g->Layers[1].Count, 2);
  EXPECT_EQ(Pt(g->Layers[1], 2).X, 100);
  graded.Position = 100;
  AppendLayersFrom1DFunctions(*g, {graded}, 1, 0, 100);
  EXPECT_EQ(Pt(g->Layers[1], 4).X, 0);
}

TEST(VelocityModels1D, RadarVelocitiesAndFullLayers) {
  auto radar = Function(0, {{0, 0.1f}, {1, 1.0f}, {2, 0}});
  ConvertRadarVelocities(radar);
  EXPECT_NEAR(radar.Velocities[1], 9, 1e-5);
  EXPECT_EQ(radar.Velocities[2], 1);
  EXPECT_EQ(radar.Velocities[3], 0);
  // More functions than a layer holds points: 250 kept, the rest reported.
  std::vector<TVelocityFunction1D> many(300, Function(0, {{0, 1}, {1, 1}}));
  for (int i = 0; i < 300; ++i) many[static_cast<std::size_t>(i)].Position = static_cast<float>(i);
  auto m = NewModelRecord();
  EXPECT_FALSE(AppendLayersFrom1DFunctions(*m, many, 1, 0, 300));
  EXPECT_EQ(m->Layers[1].Count, kLayerPoints);
  EXPECT_EQ(m->Layers[2].Count, 0);
  // A count beyond the node arrays is read as 1024 nodes.
  TVelocityFunction1D huge = Function(0, {{0, 1}});
  huge.Count = 5000;
  bool differ = false;
  EXPECT_EQ(LayersOf1DFunctions({huge}, differ), 500);
}

TEST(VelocityModels1D, ThreeLayerModelSampledIntoFilesAndRebuilt) {
  // Surface at 0 with 1000 m/s, a dipping boundary z = 10 + 0.1 x with
  // 2000 m/s, a level one at 30 with 3000 m/s, over x 0..200.
  auto m = NewModelRecord();
  const auto boundary = [](int l, double x) { return l == 1 ? 0.0 : l == 2 ? 10 + 0.1 * x : 30.0; };
  for (int l = 1; l <= 3; ++l) {
    for (int i = 1; i <= 3; ++i) {
      Pt(m->Layers[l], i).X = 100.0f * (i - 1);
      Pt(m->Layers[l], i).Z = static_cast<float>(boundary(l, 100.0 * (i - 1)));
      Pt(m->Layers[l], i).Par[0] = 1000.0f * l;
    }
    m->Layers[l].Count = 3;
  }
  TempDir dir;
  std::vector<TVelocityFunction1D> read;
  const int n = 5;
  for (int k = 1; k <= n; ++k) {
    const double x = 50.0 * (k - 1);
    TVelocityFunction1D f;
    ModelVelocityFunctionAtX(*m, x, false, f);
    ASSERT_EQ(f.Count, 5);
    // The layered function: tops and bottoms of the three layers.
    EXPECT_EQ(f.Depths[1], 0);
    EXPECT_NEAR(f.Depths[2], boundary(2, x), 1e-4);
    EXPECT_NEAR(f.Depths[3], boundary(2, x), 1e-4);
    EXPECT_EQ(f.Velocities[2], 1000);
    EXPECT_EQ(f.Velocities[3], 2000);
    EXPECT_EQ(f.Depths[5], 30);
    EXPECT_EQ(f.Velocities[5], 3000);
    const std::string file = Several1DModelFileName(dir.str(), "THREE", k);
    ASSERT_TRUE(WriteVelocityFile1D(file, "", f.Velocities, f.Depths, "METER", f.Count, static_cast<float>(x), 0,
                                    false));
    TVelocityFunction1D back;
    std::string name, label;
    float second = 0;
    bool failed = false;
    ReadVelocityFile1D(file, name, back.Velocities, back.Depths, label, back.Count, back.Position, second, failed,
                       false);
    ASSERT_FALSE(failed);
    read.push_back(back);
  }
  EXPECT_EQ(Several1DModelFileName("dir", "THREE", 1), "dir/THREE_001.VEL");
  bool differ = true;
  ASSERT_EQ(LayersOf1DFunctions(read, differ), 3);
  EXPECT_FALSE(differ);
  auto rebuilt = NewModelRecord();
  ASSERT_TRUE(AppendLayersFrom1DFunctions(*rebuilt, read, 3, 0, 200));
  for (int l = 1; l <= 3; ++l) {
    ASSERT_EQ(rebuilt->Layers[l].Count, n);
    for (int k = 1; k <= n; ++k) {
      const TModelPointRecord& p = Pt(rebuilt->Layers[l], k);
      EXPECT_NEAR(p.X, 50.0 * (k - 1), 1e-4);
      EXPECT_NEAR(p.Z, boundary(l, p.X), 1e-4) << l << " " << k;
      EXPECT_NEAR(p.Par[0], 1000.0 * l, 1e-3);
    }
  }
  // A layer that does not reach x gives nothing there; the next one found
  // starts where the one before ended.
  m->Layers[2].Count = 2; // now ends at x = 100
  TVelocityFunction1D f;
  ModelVelocityFunctionAtX(*m, 150, false, f);
  ASSERT_EQ(f.Count, 3);
  EXPECT_EQ(f.Depths[2], 30);
  EXPECT_EQ(f.Velocities[2], 1000);
  EXPECT_EQ(f.Velocities[3], 3000);
}

} // namespace
