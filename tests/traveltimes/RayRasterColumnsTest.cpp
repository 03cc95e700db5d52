#include "traveltimes/RayRasterColumns.h"

#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ShotFile, LinesNamesAndTheLimit) {
  std::vector<std::string> lines{"0 1 2 3 4 5 a b", "x 1 2 3 4 5 n", "1 2 3", "0 0 0 0 0 0 ../../up", "1 1 1 1 1 1"};
  bool truncated = true;
  const std::vector<TShotLine> shots = ShotsOfShotFile(lines, truncated);
  EXPECT_FALSE(truncated);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].Name, "ab"); // blanks removed
  EXPECT_EQ(shots[0].ReceiverXEnd, 3);
  EXPECT_EQ(shots[0].ReceiverZEnd, 5);
  EXPECT_EQ(shots[1].Name, "up"); // one name component
  // 5001 shot lines: 5000 shots, and the caller is told.
  std::vector<std::string> many;
  for (int i = 1; i <= 5001; ++i) many.push_back("0 0 0 0 0 0 s" + std::to_string(i));
  const std::vector<TShotLine> limited = ShotsOfShotFile(many, truncated);
  EXPECT_TRUE(truncated);
  ASSERT_EQ(limited.size(), 5000u);
  EXPECT_EQ(limited.back().Name, "s5000");
}

class RasterColumns : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    std::filesystem::create_directories(dir.path() / "MODEL");
    RasterFieldWidth = 12;
  }
  // Columns of 12 rows (two lines each): air to row `air`, then layer 1,
  // layer 2 from row `two` (-1: none), layer 3 from row 9 in column 2.
  void Write(int columns, const std::vector<int>& air, const std::vector<int>& two) {
    std::string fdp, fdi;
    for (int c = 0; c < columns; ++c) {
      float v[12], l[12];
      for (int k = 0; k < 12; ++k) {
        l[k] = k < air[static_cast<std::size_t>(c)] ? 0.0f : (two[static_cast<std::size_t>(c)] >= 0 && k >= two[static_cast<std::size_t>(c)]) ? 2.0f : 1.0f;
        if (c == 2 && k >= 9) l[k] = 3;
        v[k] = l[k] == 0 ? 0.0f : 1000.0f * l[k];
      }
      AppendRasterColumn(fdp, v, 12, 12, 4);
      AppendRasterIntegerColumn(fdi, l, 12, 12);
    }
    testsupport::WriteText(dir.file("MODEL/r.FDP"), fdp);
    testsupport::WriteText(dir.file("MODEL/r.FDI"), fdi);
  }
  testsupport::TempDir dir;
};

TEST_F(RasterColumns, TopographySourceAndReceiverRows) {
  Write(4, {2, 0, 3, 0}, {5, 6, -1, 7});
  TRayParameterRecord ray;
  ray.Nx = 3, ray.Nz = 11;
  // Source "topog.", receivers "2.layer".
  const TRasterColumnRows t = ScanRasterColumns("r", ray, 1, 2, false);
  ASSERT_EQ(t.Topography.size(), 5u); // Nx + 2
  EXPECT_EQ(t.Topography, (std::vector<std::int32_t>{0, 2, 0, 3, 0}));
  EXPECT_EQ(t.Source, (std::vector<std::int32_t>{0, 2, 0, 3, 0}));   // a column without air gives row 0
  EXPECT_EQ(t.Receiver, (std::vector<std::int32_t>{0, 5, 6, 0, 7})); // no layer 2 in column 2: 0
  // "3.layer": only column 2.
  EXPECT_EQ(ScanRasterColumns("r", ray, 3, 3, false).Receiver, (std::vector<std::int32_t>{0, 0, 0, 9, 0}));
  // Skipped, or no raster: cleared tables of the raster's size.
  EXPECT_EQ(ScanRasterColumns("r", ray, 1, 2, true).Topography, std::vector<std::int32_t>(5, 0));
  EXPECT_EQ(ScanRasterColumns("none", ray, 1, 2, false).Source, std::vector<std::int32_t>(5, 0));
}

TEST_F(RasterColumns, ReflectorPointsOfALayer) {
  Write(4, {2, 0, 3, 0}, {5, 6, -1, 7});
  TRayParameterRecord ray;
  ray.Nx = 3, ray.Nz = 11;
  const TReflectorPoints p = ReadReflectorColumns("r", ray, 2);
  // Column 2 has no layer 2: three points, 1-based columns and rows.
  ASSERT_EQ(p.Count, 4);
  EXPECT_EQ(std::vector<std::int32_t>(p.Columns.begin() + 2, p.Columns.begin() + 5), (std::vector<std::int32_t>{1, 2, 4}));
  EXPECT_EQ(std::vector<std::int32_t>(p.Rows.begin() + 2, p.Rows.begin() + 5), (std::vector<std::int32_t>{6, 7, 8}));
  EXPECT_EQ(ReadReflectorColumns("none", ray, 2).Count, 1);
}

// A raster wider than the old fixed tables (32000 columns) fills its own.
TEST_F(RasterColumns, TablesFollowTheRasterWidth) {
  const int columns = 32002;
  std::string fdp, fdi;
  float v[2] = {0, 1000}, l[2] = {0, 2};
  for (int c = 0; c < columns; ++c) {
    AppendRasterColumn(fdp, v, 2, 12, 4);
    AppendRasterIntegerColumn(fdi, l, 2, 12);
  }
  testsupport::WriteText(dir.file("MODEL/w.FDP"), fdp);
  testsupport::WriteText(dir.file("MODEL/w.FDI"), fdi);
  TRayParameterRecord ray;
  ray.Nx = columns - 1, ray.Nz = 1;
  const TRasterColumnRows t = ScanRasterColumns("w", ray, 1, 2, false);
  ASSERT_EQ(t.Topography.size(), static_cast<std::size_t>(columns + 1));
  EXPECT_EQ(t.Topography[static_cast<std::size_t>(columns)], 1);
  EXPECT_EQ(t.Receiver[static_cast<std::size_t>(columns)], 1);
  EXPECT_EQ(ReadReflectorColumns("w", ray, 2).Count, columns + 1);
}

} // namespace
