// Layer shows exported as ASCII models: thinning, the closing boundary and
// the refusal of an unreadable layer show.
#include "interpretation/LayerShowModelExport.h"

#include "interpretation/LayerShowFiles.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class LayerShowModelExport : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    Settings.ProjectDirectory = dir.str();
    Settings.PlotVelocity = 0.1f;
    std::filesystem::create_directories(dir.path() / "ASCII");
  }
  // Layer 1 picked at records 0..n1-1, layer 2 at 0..n2-1, positions k.
  void Write(int n1, int n2) {
    std::ofstream out(file, std::ios::binary);
    TLayerShowFileHeader h{};
    h.LayerCount = 100;
    h.FormatFlag = 1;
    h.Increment = 1;
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int k = 0; k < std::max(n1, n2); ++k) {
      TLayerShowRecord r{};
      r.Position = static_cast<float>(k);
      if (k < n1) r.Items[0] = {10, 1, 0.1f, 0, {}};
      if (k < n2) r.Items[1] = {20, 2, 0.2f, 0, {}};
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
  }
  // Lines of the model as (boundary, x, depth, velocity).
  std::vector<std::array<double, 4>> Model(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::array<double, 4>> rows;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::array<double, 4> r{};
      s >> r[0] >> r[1] >> r[2] >> r[3];
      rows.push_back(r);
    }
    return rows;
  }
  testsupport::TempDir dir;
  std::string file = dir.file("LS.LAY");
};

TEST_F(LayerShowModelExport, SixHundredPicksAreThinnedToTwoHundredPoints) {
  Write(600, 0);
  std::string name = "M";
  ExportLayersToModelFile(file, name, false, true, 0);
  EXPECT_EQ(name, dir.file("ASCII/M.mod"));
  const auto rows = Model(name);
  std::vector<double> boundary;
  for (const auto& r : rows)
    if (r[0] == 2) boundary.push_back(r[1]);
  ASSERT_EQ(boundary.size(), 200u);
  // The 2nd, 8th, 11th, 14th picked records (positions 1, 7, 10, 13).
  EXPECT_EQ(boundary[0], 1);
  EXPECT_EQ(boundary[1], 7);
  EXPECT_EQ(boundary[2], 10);
  EXPECT_EQ(boundary[3], 13);
  // The surface follows the first boundary; the deepest carries PlotVelocity.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r[0] == 1; }), 200);
  EXPECT_NEAR(rows.back()[3], 0.1, 1e-6);
}

TEST_F(LayerShowModelExport, ClosingBoundaryUnlessTheDefaultVelocityIsAsked) {
  Write(10, 10);
  std::string name = "C";
  ExportLayersToModelFile(file, name, false, false, 7.5);
  const auto rows = Model(name);
  // Surface 10, boundaries 2 and 3, closing boundary 4 at 7.5 m.
  ASSERT_EQ(rows.size(), 40u);
  EXPECT_EQ(rows.back()[0], 4);
  EXPECT_NEAR(rows.back()[2], 7.5, 1e-6);
  // Boundary 2 (layer show boundary 1) carries the velocity of the layer below.
  EXPECT_NEAR(rows[10][3], 0.2, 1e-6);
  // The line form: number, then fields of 23 characters.
  std::ifstream in(name);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind("1  0.00000000000000E+0000 ", 0), 0u) << first;
}

TEST_F(LayerShowModelExport, AnUnreadableLayerShowIsReportedAndWritesNoModel) {
  std::string name = "X";
  ExportLayersToModelFile(dir.file("NONE.LAY"), name, false, false, 0);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening layershow-file " + dir.file("NONE.LAY"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/X.mod")));
}

} // namespace
