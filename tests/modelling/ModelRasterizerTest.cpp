#include "modelling/ModelRasterizer.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "processing/TraceLoopWorkers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

// A horizontal boundary from x 0 to 100 at depth z with parameters p and
// gradients g.
void Boundary(TModelRecord& m, int layer, float z, std::array<float, 3> p, std::array<float, 3> g = {0, 0, 0}) {
  TModelLayerRecord& l = m.Layers[layer];
  l.Count = 2;
  for (int i = 1; i <= 2; ++i) {
    TModelPointRecord& pt = Pt(l, i);
    pt.X = i == 1 ? 0.0f : 100.0f;
    pt.Z = z;
    for (int k = 0; k < 3; ++k) pt.Par[k] = p[static_cast<std::size_t>(k)], pt.Grad[k] = g[static_cast<std::size_t>(k)];
  }
}

class Rasterizer : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDirectory = dir.str();
    std::filesystem::create_directories(dir.path() / "MODEL");
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    model = NewModelRecord();
    InitFDParameterRecord(rec);
    rec.XMin = 0, rec.XMax = 10, rec.ZMin = 0, rec.ZMax = 10, rec.DeltaX = 1, rec.Nx = 10, rec.Nz = 10;
  }
  std::vector<float> Column(const std::string& ext, int column, int width = 12) {
    TRasterColumnReader r;
    EXPECT_TRUE(r.Open(dir.file("MODEL/m" + ext), width));
    std::vector<float> v(static_cast<std::size_t>(rec.Nz) + 1);
    for (int c = 0; c <= column; ++c) r.ReadColumn(v.data(), rec.Nz + 1);
    return v;
  }
  TempDir dir;
  std::unique_ptr<TModelRecord> model;
  TFDParameterRecord rec;
  TRasterizeSession session;
};

// Found by the soak: "generate pickfile" with a raster increment far below
// the model's size gave a point count near the 32-bit limit, and the check
// of the count overflowed. The count is refused with its message, nothing
// is written.
TEST_F(Rasterizer, PointCountsNearThe32BitLimitAreRefused) {
  for (const auto& [nz, nx] : {std::pair{2147483646, 10}, std::pair{2147483647, 10}, std::pair{10, 2147483647}}) {
    SCOPED_TRACE(nz);
    rec.Nz = nz;
    rec.Nx = nx;
    Dialogs::Reset();
    EXPECT_TRUE(RasterizeActualModel(*model, "m", rec, {}, {}, session).Failed);
    EXPECT_NE(Dialogs::LastText().find("max. number of 32000 points in"), std::string::npos) << Dialogs::LastText();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "MODEL"));
}

TEST_F(Rasterizer, LayersGradientsAirAndBoundaryRows) {
  rec.WaveCode = 10;
  model->WaveCode = 10;
  Boundary(*model, 1, 0.0f, {1000, 500, 2}, {50, 10, 0.1f});
  Boundary(*model, 2, 5.5f, {3000, 1500, 2.5f}, {20, 4, 0});
  const TRasterizeResult r = RasterizeActualModel(*model, "m", rec, {}, {}, session);
  ASSERT_FALSE(r.Failed) << Dialogs::LastText();
  EXPECT_EQ(rec.DeltaZ, 1.0f);
  const auto p = Column(".FDP", 3), s = Column(".FDS", 3), d = Column(".FDD", 3);
  // p + g (z - top), top the boundary of the row's layer.
  for (int row = 0; row <= 5; ++row) {
    EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(row)], 1000 + 50.0f * row) << row;
    EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(row)], 500 + 10.0f * row) << row;
    EXPECT_NEAR(d[static_cast<std::size_t>(row)], 2 + 0.1 * row, 1e-6) << row;
  }
  for (int row = 6; row <= 10; ++row) {
    EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(row)], 3000 + 20 * (row - 5.5f)) << row;
    EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(row)], 1500 + 4 * (row - 5.5f)) << row;
  }
  EXPECT_TRUE(Dialogs::Shown().empty());
  // The FD communication file names the rasters.
  EXPECT_TRUE(std::filesystem::exists(dir.file("FDEM.DAT")));
  // A first boundary deeper down: the rows more than half a step above it
  // are air, the row half a step above already the layer.
  model = NewModelRecord();
  Boundary(*model, 1, 2.4f, {1000, 500, 2});
  ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, {}, {}, session).Failed);
  const auto q = Column(".FDP", 0), qs = Column(".FDS", 0);
  EXPECT_FLOAT_EQ(q[0], 1);
  EXPECT_FLOAT_EQ(qs[1], 0.5f);
  EXPECT_FLOAT_EQ(q[2], 1000);
}

// The read-out's value at a point: p + g (z - top) of the layer whose
// boundary lies above, on the column's rows of the pixel step; the files of
// the rasters are not touched.
TEST_F(Rasterizer, ParameterAtAPointOfTheModel) {
  model->WaveCode = 10;
  Boundary(*model, 1, 0.0f, {1000, 500, 2}, {50, 10, 0.1f});
  Boundary(*model, 2, 5.5f, {3000, 1500, 2.5f}, {20, 4, 0});
  // 0..10 over 99 pixel rows: steps of 0.1.
  EXPECT_NEAR(ModelParameterAt(*model, 30, 2.0, 0, 10, 99, 0), 1000 + 50 * 2.0, 1e-3);
  EXPECT_NEAR(ModelParameterAt(*model, 30, 2.0, 0, 10, 99, 1), 500 + 10 * 2.0, 1e-3);
  EXPECT_NEAR(ModelParameterAt(*model, 30, 8.0, 0, 10, 99, 0), 3000 + 20 * (8.0 - 5.5), 1e-3);
  EXPECT_NEAR(ModelParameterAt(*model, 30, 8.0, 0, 10, 99, 2), 2.5, 1e-6);
  // A depth between rows takes the nearest row.
  EXPECT_NEAR(ModelParameterAt(*model, 30, 8.04, 0, 10, 99, 0), 3000 + 20 * (8.0 - 5.5), 1e-3);
  EXPECT_EQ(ModelParameterAt(*model, 30, 8.0, 5, 5, 99, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("MODEL/m.FDP")));
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(Rasterizer, EdgeCasesAsATable) {
  struct TCase {
    const char* Name;
    int Wave;
    float Top;
    std::array<float, 3> P;
    int Row;
    std::array<float, 3> Expect;
    std::size_t Warnings;
  } cases[] = {
      {"boundary above ZMin starts at row 0", 10, -5, {2000, 900, 2}, 0, {2000, 900, 2}, 0},
      {"sigma 150 is cut once", 0, 0, {4, 1, 150}, 5, {4, 1, 99.9999f}, 1},
      {"undefined parameters get defaults", 10, 0, {0, 0, 0}, 5, {1000, 500, 1}, 1},
      {"electromagnetic air above the model", 0, 5, {9, 1, 0.01f}, 0, {0, 1, 0}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    model = NewModelRecord();
    rec.WaveCode = c.Wave;
    Boundary(*model, 1, c.Top, c.P);
    Dialogs::Reset();
    ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, {}, {}, session).Failed);
    EXPECT_EQ(Dialogs::Shown().size(), c.Warnings);
    const auto p = Column(".FDP", 0), s = Column(".FDS", 0), d = Column(".FDD", 0);
    const std::size_t row = static_cast<std::size_t>(c.Row);
    EXPECT_NEAR(p[row], c.Expect[0], 1e-4);
    EXPECT_NEAR(s[row], c.Expect[1], 1e-4);
    EXPECT_NEAR(d[row], c.Expect[2], 1e-7);
  }
}

TEST_F(Rasterizer, ColumnWithoutLayersRepeatsThePreviousOne) {
  rec.WaveCode = 10;
  TModelLayerRecord& l = model->Layers[1];
  l.Count = 2;
  Pt(l, 1).X = 0, Pt(l, 2).X = 4; // the layer ends at x 4
  Pt(l, 1).Z = Pt(l, 2).Z = 0;
  Pt(l, 1).Par[0] = 1000, Pt(l, 2).Par[0] = 2000;
  Pt(l, 1).Par[1] = Pt(l, 2).Par[1] = 400;
  Pt(l, 1).Par[2] = Pt(l, 2).Par[2] = 1;
  ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, {}, {}, session).Failed);
  EXPECT_NEAR(Column(".FDP", 2)[5], 1500, 0.5);
  EXPECT_EQ(Column(".FDP", 7), Column(".FDP", 4));
}

TEST_F(Rasterizer, TravelTimeRasterOfAnElectromagneticModel) {
  rec.WaveCode = 0;
  rec.SourceType = -1;
  Boundary(*model, 1, 3, {4, 1, 0});
  TRasterizeOptions o;
  o.TravelTimeRaster = true;
  ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, o, {}, session).Failed);
  const auto v = Column(".FDP", 0, 8), layer = Column(".FDI", 0);
  // Air has no permittivity and so no velocity: 0, not infinity.
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[5], 150.0f); // 0.3 * 1000 / sqrt(4)
  EXPECT_EQ(layer[5], 1.0f);
  EXPECT_EQ(RasterWidthOfFile(dir.file("MODEL/m.FDP")), 8);
  EXPECT_FALSE(std::filesystem::exists(dir.file("MODEL/m.FDS")));
}

TEST_F(Rasterizer, ExplodingReflectorStrengths) {
  // Seismic: impedances 2 and 6 give 0.5 at the row above the boundary.
  rec.WaveCode = 10;
  rec.SourceType = 2;
  Boundary(*model, 1, 0, {1, 0.5f, 2});
  Boundary(*model, 2, 5, {3, 1, 2});
  ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, {}, {}, session).Failed);
  auto q = Column(".FDQ", 0);
  EXPECT_FLOAT_EQ(q[4], 0.5f);
  for (int row : {0, 3, 5, 9, 10}) EXPECT_EQ(q[static_cast<std::size_t>(row)], 0.0f) << row;
  // Electromagnetic, lossless: permittivities 4 and 9 give |r| 0.2.
  model = NewModelRecord();
  rec.WaveCode = 0;
  Boundary(*model, 1, 0, {4, 1, 0});
  Boundary(*model, 2, 5, {9, 1, 0});
  TRasterizeOptions o;
  o.Frequency = 100;
  ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, o, {}, session).Failed);
  q = Column(".FDQ", 0);
  EXPECT_NEAR(q[4], 0.2, 1e-5);
  EXPECT_EQ(q[3], 0.0f);
  EXPECT_NEAR(Column(".FDI", 0)[4], 3.14159, 1e-4); // a negative real coefficient
}

TEST_F(Rasterizer, ProfileModeWritesAVelocityProfileAndQueriesAnswer) {
  rec.WaveCode = 10;
  Boundary(*model, 1, 0, {1000, 500, 2}, {100, 0, 0});
  rec.DeltaZ = 0.5f; // a profile keeps its own depth step
  rec.Nz = 20;
  TRasterizeOptions o;
  o.ProfileMode = true;
  const std::string data = dir.file("ROHDATA/FILL.DAT");
  ASSERT_FALSE(RasterizeActualModel(*model, data, rec, o, {}, session).Failed);
  EXPECT_EQ(Header.TraceCount, 11);
  EXPECT_EQ(Header.SamplesPerTrace, 21);
  EXPECT_EQ(Header.ValueDimension, "vp (m/s)");
  EXPECT_FLOAT_EQ(Header.AmplitudeZeroLevel, 1500);
  EXPECT_FLOAT_EQ(Header.PlotScale, 4096.0f / 1000);
  platform::TBinaryFile f(data);
  ASSERT_TRUE(f.OpenRead(TraceRecordLength()));
  std::vector<float> s(22);
  ReadTraceRecord(f, s.data(), 21);
  for (int i = 1; i <= 21; ++i) EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(i)], 1000 + 100 * 0.5f * (i - 1)) << i;
  EXPECT_TRUE(std::filesystem::exists(dir.file("ROHDATA/FILL.PAR")));
  // A query at 4.2 answers row 8 (z 4).
  TRasterizeOptions q;
  q.QueryMode = true;
  TRasterizeView view;
  view.ZOrigin = 4.2;
  const TRasterizeResult r = RasterizeActualModel(*model, "", rec, q, view, session);
  EXPECT_FLOAT_EQ(r.QueryValue, 1400);
  EXPECT_EQ(r.QueryLayer, 1.0f);
}

TEST_F(Rasterizer, RefusesRastersBeyondTheLimitAndKeepsFilesOnCancel) {
  rec.Nz = 32000;
  EXPECT_TRUE(RasterizeActualModel(*model, "m", rec, {}, {}, session).Failed);
  EXPECT_EQ(Dialogs::LastText(), "max. number of 32000 points in z-direction reached - please increase "
                                 "rasterincrement or reduce model size");
  rec.Nz = 10;
  rec.WaveCode = 10;
  Boundary(*model, 1, 0, {1000, 500, 2});
  ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, {}, {}, session).Failed);
  const auto before = Column(".FDP", 10);
  Boundary(*model, 1, 0, {2000, 500, 2});
  TRasterizeOptions o;
  o.Progress = [](int column, int) { return column == 10; };
  EXPECT_TRUE(RasterizeActualModel(*model, "m", rec, o, {}, session).Failed);
  EXPECT_EQ(Column(".FDP", 10), before); // the earlier raster stays whole
}

TEST_F(Rasterizer, StatisticalFluctuationsAreAddedToTheirLayer) {
  rec.WaveCode = 10;
  model->WaveCode = 10;
  Boundary(*model, 1, 0.0f, {1000, 500, 2});
  Boundary(*model, 2, 5.5f, {3000, 1500, 2.5f});
  TModelLayerRecord& random = model->Layers[2];
  random.RandomLayer = 1;
  random.Variance[0] = 4, random.Variance[1] = 2, random.Variance[2] = 1; // ratios 0.5 and 0.25
  // The generator's file: value 10 * column + row at each cell, one record
  // of the padded column length (16 for 11 rows) a column.
  std::vector<std::array<int, 5>> asked;
  TRasterizeOptions o;
  o.GenerateFluctuations = [&](const TModelLayerRecord& l, int n, int nx, int nz, int ny, float, float) {
    asked.push_back({n, nx, nz, ny, l.RandomLayer});
    std::ofstream f(dir.file("DUMMY1.STA"), std::ios::binary);
    std::vector<float> record(static_cast<std::size_t>(nz));
    for (int c = 0; c < nx; ++c) {
      for (int r = 0; r < nz; ++r) record[static_cast<std::size_t>(r)] = static_cast<float>(10 * c + r);
      f.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size() * 4));
    }
    return true;
  };
  o.FluctuationFile = [this](int n) { return dir.file("DUMMY" + std::to_string(n) + ".STA"); };
  ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, o, {}, session).Failed) << Dialogs::LastText();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::array<int, 5>{1, 16, 16, 0, 1}));
  for (int column : {0, 3, 10}) {
    SCOPED_TRACE(column);
    const auto p = Column(".FDP", column), s = Column(".FDS", column), d = Column(".FDD", column);
    for (int row = 0; row <= 10; ++row) {
      const float f = static_cast<float>(10 * column + row);
      const bool inRandom = row >= 6;
      EXPECT_FLOAT_EQ(p[static_cast<std::size_t>(row)], inRandom ? 3000 + f : 1000) << row;
      EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(row)], inRandom ? 1500 + 0.5f * f : 500) << row;
      EXPECT_NEAR(d[static_cast<std::size_t>(row)], inRandom ? 2.5 + 0.25 * f : 2, 1e-4) << row;
    }
  }
  // A negative fluctuation keeps a seismic velocity at 1 at least, and the
  // other parameters at 0.
  o.GenerateFluctuations = [&](const TModelLayerRecord&, int, int nx, int nz, int, float, float) {
    std::ofstream f(dir.file("DUMMY1.STA"), std::ios::binary);
    const std::vector<float> record(static_cast<std::size_t>(nz), -1e6f);
    for (int c = 0; c < nx; ++c)
      f.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size() * 4));
    return true;
  };
  ASSERT_FALSE(RasterizeActualModel(*model, "m", rec, o, {}, session).Failed);
  const auto p = Column(".FDP", 2), s = Column(".FDS", 2);
  EXPECT_EQ(p[8], 1);
  EXPECT_EQ(s[8], 0);
  EXPECT_EQ(p[2], 1000);
  // A generator that fails, or a file that is not there, stops the raster.
  o.GenerateFluctuations = [](const TModelLayerRecord&, int, int, int, int, float, float) { return false; };
  EXPECT_TRUE(RasterizeActualModel(*model, "m", rec, o, {}, session).Failed);
  o.GenerateFluctuations = [](const TModelLayerRecord&, int, int, int, int, float, float) { return true; };
  o.FluctuationFile = [this](int) { return dir.file("none.STA"); };
  Dialogs::Reset();
  EXPECT_TRUE(RasterizeActualModel(*model, "m", rec, o, {}, session).Failed);
  EXPECT_EQ(Dialogs::LastText(), "error during reading file " + dir.file("none.STA"));
}

} // namespace

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The rasteriser computes its columns on the worker pool: one worker and
// four write the same raster files and give the same warnings, over layers
// that cross and touch (the order of the layers changes from column to
// column, and boundaries meet at equal depths), a layer without parameters
// and a conductivity above the limit; a travel-time raster's layer numbers
// are those of the deepest boundary at or above each point; a cancel in
// the middle leaves the earlier files alike.
TEST_F(Rasterizer, WorkersWriteTheRastersOfOneWorker) {
  rec.XMin = 0, rec.XMax = 100, rec.ZMin = 0, rec.ZMax = 50, rec.DeltaX = 0.25f;
  rec.Nx = 400, rec.Nz = 200;
  rec.WaveCode = 0;
  model->WaveCode = 0;
  // Boundary from (0, z0) to (100, z1).
  const auto sloping = [&](int layer, float z0, float z1, std::array<float, 3> p) {
    Boundary(*model, layer, 0, p);
    Pt(model->Layers[layer], 1).Z = z0;
    Pt(model->Layers[layer], 2).Z = z1;
  };
  sloping(1, 0, 0, {4, 1, 0.001f});
  sloping(2, 10, 40, {9, 1, 0.01f});   // crosses layer 3 at x 50
  sloping(3, 25, 25, {16, 1, 150});    // sigma beyond the limit
  sloping(4, 25, 45, {0, 0, 0});       // meets layer 3 at x 0; no parameters
  struct TRun {
    std::map<std::string, std::string> Files;
    std::vector<std::string> Shown;
    bool Failed = false;
  };
  const auto run = [&](std::int32_t workers, bool travelTime, int cancelAt) {
    SetTraceLoopWorkerCount(workers);
    Dialogs::Reset();
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "MODEL")) std::filesystem::remove(e.path());
    TFDParameterRecord r = rec;
    r.SourceType = travelTime ? -1 : 0;
    TRasterizeOptions o;
    o.TravelTimeRaster = travelTime;
    if (cancelAt > 0) o.Progress = [cancelAt](int column, int) { return column == cancelAt; };
    TRasterizeSession s;
    TRun result;
    result.Failed = RasterizeActualModel(*model, "m", r, o, {}, s).Failed;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "MODEL"))
      result.Files[e.path().filename().string()] = FileBytes(e.path().string());
    for (const auto& m : Dialogs::Shown()) result.Shown.push_back(m.Text);
    SetTraceLoopWorkerCount(0);
    return result;
  };
  for (const bool travelTime : {false, true})
    for (const int cancelAt : {0, 200}) {
      SCOPED_TRACE(std::string(travelTime ? "travel-time raster" : "FD rasters") +
                   (cancelAt > 0 ? ", cancelled" : ""));
      const TRun one = run(1, travelTime, cancelAt), four = run(4, travelTime, cancelAt);
      EXPECT_EQ(one.Failed, cancelAt > 0);
      EXPECT_EQ(four.Failed, one.Failed);
      EXPECT_EQ(four.Shown, one.Shown);
      ASSERT_EQ(four.Files.size(), one.Files.size());
      for (const auto& [name, bytes] : one.Files) EXPECT_TRUE(four.Files.at(name) == bytes) << name;
      if (cancelAt > 0) continue;
      if (!travelTime) {
        EXPECT_EQ(one.Files.size(), 3u);
        EXPECT_EQ(one.Shown.size(), 2u); // default values assumed; sigma limited
        continue;
      }
      // Layer numbers: the deepest boundary at or above each point.
      TRasterColumnReader reader;
      ASSERT_TRUE(reader.Open(dir.file("MODEL/m.FDI"), 12));
      std::vector<float> layers(201);
      for (int c = 0; c <= 400; ++c) {
        ASSERT_TRUE(reader.ReadColumn(layers.data(), 201));
        const double x = 0.25 * c;
        const double depth[5] = {0, 0, 10 + 0.3 * x, 25, 25 + 0.2 * x};
        for (int row = 0; row <= 200; ++row) {
          const double z = 0.25 * row;
          int deepest = 1;
          bool tie = false;
          for (int l = 2; l <= 4; ++l) {
            if (std::fabs(depth[l] - z) < 1e-3) tie = true;
            if (depth[l] <= z && depth[l] >= depth[deepest]) {
              tie = tie || depth[l] == depth[deepest];
              deepest = l;
            }
          }
          if (!tie) ASSERT_EQ(layers[static_cast<std::size_t>(row)], deepest) << "x " << x << ", z " << z;
        }
      }
    }
}
