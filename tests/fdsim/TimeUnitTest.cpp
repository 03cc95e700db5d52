// The time unit of the simulator's output lines is that of the wave code
// ("ns" for electromagnetic, "ms" for seismic codes), in the unit field and
// in the time axis caption of the parameter file, for 2D and 3D runs; a 3D
// file built from such lines carries it on.
#include "FdSimTestSupport.h"

#include "volume3d/Generate3DFromLines.h"

#include <filesystem>

namespace {

class TimeUnit : public fdtest::FdProject {};

TEST_F(TimeUnit, OutputLinesAndTheir3DFileCarryTheUnitOfTheWaveCode) {
  struct Case {
    const char* Name;
    std::int32_t WaveCode;
    bool ThreeD;
    const char* Unit;
  };
  const Case cases[] = {
      {"electromagnetic", 0, false, "ns"}, {"elastic", 10, false, "ms"}, {"acoustic", 11, false, "ms"},
      {"sh", 12, false, "ms"},             {"electromagnetic 3D", 0, true, "ns"}, {"acoustic 3D", 11, true, "ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const char* f : {"ROHDATA", "LINES"}) std::filesystem::remove_all(dir.path() / f);
    SetUp();
    // The program's import format stays the last one used (here a seismic
    // one): the unit must come from the run, not from the reset header.
    Settings.ImportFormatName = "SEGY";
    WaveCode(c.WaveCode);
    const bool em = c.WaveCode < 10;
    const float dx = em ? 0.05f : 1;
    if (c.ThreeD) Raster3D(0, 20 * dx, 0, 6 * dx, 0, 10 * dx, dx);
    else Raster(0, 40 * dx, 0, 20 * dx, dx);
    if (em) Layer(1, 0, {4, 1, 0});
    else Layer(1, 0, {2000, 1000, 1});
    rec.DeltaT = em ? 0.05f : 0.2f, rec.SignalPeriod = 10, rec.TMax = em ? 3 : 6;
    rec.SourceX = 8 * dx, rec.SourceZ = 4 * dx, rec.CutY = 3 * dx;
    Line(4 * dx, 2 * dx, 16 * dx, 2 * dx);
    rec.XZScaling = 6;
    if (c.ThreeD) Prepare3D();
    else Prepare();
    ASSERT_EQ(Run(), 0) << message;
    std::string line;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ROHDATA"))
      if (e.path().extension() == ".DAT") line = e.path().stem().string();
    ASSERT_FALSE(line.empty());
    const auto traces = Traces(line);
    ASSERT_FALSE(traces.empty());
    EXPECT_EQ(Header.TimeDimension, c.Unit);
    EXPECT_EQ(Header.YAxisName, std::string("TIME [") + c.Unit + "]");
    EXPECT_FLOAT_EQ(Header.TimeIncrement, rec.DeltaT);

    // Two such lines side by side make a 3D file of the equidistant type.
    const std::filesystem::path lines = dir.path() / "LINES";
    std::filesystem::create_directories(lines);
    TGenerate3DRun run;
    run.LineDirectory = lines.string();
    run.ConstructionType = 0;
    run.LineIncrement = 1;
    run.OutputDataFile = dir.file("ROHDATA/CUBE.DAT");
    for (const char* name : {"L1", "L2"}) {
      for (const char* ext : {".DAT", ".PAR"}) {
        const std::filesystem::path from = dir.path() / "ROHDATA" / (line + ext);
        if (std::filesystem::exists(from))
          std::filesystem::copy_file(from, lines / (std::string(name) + ext),
                                     std::filesystem::copy_options::overwrite_existing);
      }
      run.Lines.push_back(std::string(name) + ".DAT");
    }
    ASSERT_TRUE(std::filesystem::exists(ParameterFileNameOf((lines / "L1.DAT").string())));
    ASSERT_TRUE(BuildEquidistant3DFile(run).Done) << platform::Dialogs::LastText();
    ASSERT_EQ(Traces("CUBE").size(), 2 * traces.size());
    EXPECT_EQ(Header.TimeDimension, c.Unit);
    EXPECT_EQ(Header.YAxisName, std::string("TIME [") + c.Unit + "]");
  }
}

} // namespace
