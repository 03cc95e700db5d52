// Velocities of the raster source and the surface from a topography table.
#include "processing/MigrationVelocities.h"

#include "TraceEditFixture.h"

using namespace traceedittest;

namespace {

// Writes a small raster profile to disk, reads velocities back from it by position and sample
// number, and checks surface heights interpolated from a text table. The raster tests share one
// helper that leaves the global Header at its defaults, so each test sets its own time unit before
// Prepare. BeginTrace then fixes the position and At gives the velocity for a sample there.
class MigrationVelocitiesTest : public TraceEditProject {
protected:
  std::string Raster(const std::string& unit, std::function<float(int, int)> sample) {
    const std::string data = WriteProfile(RawFolder(), "R.DAT",
                                          {.FormatCode = 3,
                                           .Samples = 8,
                                           .Traces = 3,
                                           .TraceIncrement = 1.0f,
                                           .TimeIncrement = 2.0f,
                                           .Sample = sample});
    // The unit is patched in afterwards: the header record is read back, changed and written over
    // the same parameter file.
    Header.ParameterFileName = ParameterFileNameOf(data);
    ReadFileHeaderRecord(1, 0, 0);
    Header.TimeDimension = unit;
    Header.OutputParameterFileName = Header.ParameterFileName;
    EXPECT_TRUE(WriteFileHeaderRecord(false));
    Header = THeaderGlobals{};
    return data;
  }
};

} // namespace

TEST_F(MigrationVelocitiesTest, PermittivitiesBecomeVelocitiesOnlyForRadarData) {
  const std::string raster = Raster("ns", [](int, int) { return 9.0f; });
  Header.TimeDimension = "ns";
  TMigrationVelocity v;
  ASSERT_TRUE(v.Prepare(2, 0, 20, 0, 1, raster));
  v.BeginTrace(1);
  // Permittivity 9 gives 0.3 / sqrt(9) = 0.1 m/ns.
  EXPECT_NEAR(v.At(1), 0.1f, 1e-6);
  EXPECT_NEAR(v.At(20), 0.1f, 1e-6);
  // Rewrites R.DAT, so the path already held in raster now leads to the file in ms.
  Raster("ms", [](int, int) { return 9.0f; });
  Header = THeaderGlobals{};
  Header.TimeDimension = "ms";
  TMigrationVelocity w;
  ASSERT_TRUE(w.Prepare(2, 0, 20, 0, 1, raster));
  w.BeginTrace(1);
  EXPECT_NEAR(w.At(5), 9.0f * 0.001f, 1e-7); // 9 m/s in m/ms
}

TEST_F(MigrationVelocitiesTest, PositionsAndTimesOutsideTheRasterTakeItsEdges) {
  const std::string raster = Raster("ms", [](int t, int i) { return static_cast<float>(t * 100 + i); });
  Header = THeaderGlobals{};
  Header.TimeDimension = "ms";
  TMigrationVelocity v;
  ASSERT_TRUE(v.Prepare(2, 0, 40, 0, 1, raster));
  // Raw is 100 * trace + sample of the raster cell expected. Sample 5 lies at time 4, which at a
  // raster spacing of 2 is raster sample 3, and X = 1 is trace 2, hence 203.
  struct {
    double X;
    int Sample;
    float Raw;
  } cases[] = {{-5, 1, 101}, {0, 3, 102}, {1, 5, 203}, {9, 1, 301}, {9, 40, 308}};
  for (const auto& c : cases) {
    v.BeginTrace(c.X);
    EXPECT_NEAR(v.At(c.Sample), c.Raw * 0.001f, 1e-6) << c.X << " " << c.Sample;
  }
}

TEST_F(MigrationVelocitiesTest, TopographyTablesAndTheirLimits) {
  testsupport::WriteText(RawFolder() + "/t.txt", "0 0 10 extra\n10 0 20\n");
  TTopographyTable table;
  bool stop = false;
  ASSERT_TRUE(ReadTopographyTable(RawFolder() + "/t.txt", false, table, stop));
  EXPECT_EQ(table.X.size(), 2u);
  EXPECT_FLOAT_EQ(InterpolateSurfaceElevation(table, 10, 0, false), 20);
  EXPECT_FLOAT_EQ(InterpolateSurfaceElevation(table, 5, 0, false), 15);
  ASSERT_TRUE(ReadTopographyTable(RawFolder() + "/t.txt", true, table, stop));
  // Read with the flag true, the height 10 at the first point comes back negated.
  EXPECT_FLOAT_EQ(InterpolateSurfaceElevation(table, 0, 0, true), -10);
  std::string many;
  // One row over the limit: the read still succeeds, keeps the first 65000 and reports the cut in
  // a dialog.
  for (int k = 0; k < 65001; ++k)
    many += std::to_string(k) + " 0 1\n";
  testsupport::WriteText(RawFolder() + "/m.txt", many);
  platform::Dialogs::Reset();
  ASSERT_TRUE(ReadTopographyTable(RawFolder() + "/m.txt", false, table, stop));
  EXPECT_EQ(table.X.size(), 65000u);
  EXPECT_EQ(platform::Dialogs::LastText(), "max. number 65000 of topographic values reached");
  EXPECT_FALSE(stop);
}
