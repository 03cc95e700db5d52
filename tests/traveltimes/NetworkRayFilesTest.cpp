/*
 * Checks the files around the network ray tracer: the control, source and receiver files written
 * for it, its ray output turned into pick records, and permittivity rasters turned into velocity
 * rasters. The expected texts are exact, down to field widths and \r\n. File names are built from
 * the global Settings, so the fixture sets the directories there first. Cases within a test often
 * change the same ray record step by step, so a case can depend on values left by the one before
 * it. The raster conversion is tested without the fixture.
 */
#include "traveltimes/NetworkRayFiles.h"

#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using platform::Dialogs;
using testsupport::ReadText;
using testsupport::TempDir;

// Gives each test fresh Settings, the directories the file names point into, and a raster of 10 by
// 5 cells with increment 1, which makes 11 columns and 6 rows of nodes. Settings and Dialogs are
// global, so what an earlier test left there has to be cleared first.
class NetworkFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDirectory = dir.str();
    for (const char* f : {"MODEL", "ASCII", "LINEDATA"}) std::filesystem::create_directories(dir.path() / f);
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    ray.XMin = 0, ray.XMax = 10, ray.ZMin = 0, ray.ZMax = 5, ray.RasterIncrement = 1;
    ray.Nx = 10, ray.Nz = 5;
    ray.SourceX = 2.5, ray.SourceZ = 1;
    ray.ReceiverXStart = 0, ray.ReceiverXEnd = 10;
    ray.ModelName = "mod", ray.OutputName = "out";
  }
  // Writes the receiver file anew and returns its text. The writer gets the fixture's own record,
  // so a value that it corrects there stays corrected for the next call.
  std::string Receivers(bool threeD = false) {
    bool failed = false;
    WriteNetworkReceiverFile(dir.file("r.NRE"), ray, threeD, false, {}, {}, 0, failed);
    EXPECT_FALSE(failed);
    return ReadText(dir.file("r.NRE"));
  }
  TempDir dir;
  TRayParameterRecord ray;
};

TEST_F(NetworkFiles, ControlAndSourceFilesAgainstHandWrittenText) {
  const TNetworkFileNames n = NetworkFileNames(ray, false);
  EXPECT_EQ(n.VelocityRaster, dir.file("MODEL/mod.FDP"));
  EXPECT_EQ(NetworkFileNames(ray, true).VelocityRaster, dir.file("MODEL/mod.FDP1"));
  EXPECT_EQ(n.Rays, dir.file("ASCII/out.NRA"));
  bool failed = false;
  WriteNetworkRaytracingControlFile(n, "", ray, false, failed);
  EXPECT_FALSE(failed);
  const std::string m = dir.file("MODEL/"), a = dir.file("ASCII/");
  // The first line counts nodes, not cells: Nz + 1 = 6 and Nx + 1 = 11. The second widens the
  // raster by half an increment on each side, so z 0 to 5 becomes -0.50 to 5.50 and x 0 to 10
  // becomes -0.50 to 10.50.
  EXPECT_EQ(ReadText(n.Control), "6 11 /\r\n"
                                 "       -0.50         5.50        -0.50        10.50 /\r\n"
                                 "10\r\n/\r\n"
                                 "'" + m + "out.NSO' '" + m + "out.NRE' '" + a + "out.NRA' /\r\n/\r\n"
                                 "' ' '" + m + "mod.FDP' '" + m + "mod.FDI' '" + a + "out.NTT' '' /\r\n");
  ray.Ny = 2, ray.YMin = 1, ray.YMax = 3, ray.NetStarSize = 5;
  WriteNetworkRaytracingControlFile(n, "", ray, true, failed);
  const std::string three = ReadText(n.Control);
  // The first line ends with \r at 8 and \n at 9, so a search from 9 finds the end of the second
  // line, and + 2 keeps that line end. Ny = 2 adds a count of 3 nodes, and y 1 to 3 becomes 0.50
  // to 3.50.
  EXPECT_EQ(three.substr(0, three.find("\r\n", 9) + 2),
            "6 11 3 /\r\n       -0.50         5.50        -0.50        10.50         0.50         3.50 /\r\n");
  ray.SourceY = 2;
  WriteNetworkSourceFile(n.Source, ray, true, {}, failed);
  // The order is z, x, y. The 2D cases below expect 0.00 for y although SourceY is still 2.
  EXPECT_EQ(ReadText(n.Source), "/\r\n        1.00         2.50         2.00         0.00 /\r\n/\r\n");
  // With topography the source lies below the rows above the surface.
  ray.Topography = 1;
  // The half goes to the even number: 2.5 gives 2, and + 1 gives entry 3, which is 0 and leaves
  // the depth at 1.00. Rounding up would reach the 3 in entry 4.
  WriteNetworkSourceFile(n.Source, ray, false, {0, 0, 0, 0, 3}, failed); // source column round(2.5) + 1 = 3
  EXPECT_EQ(ReadText(n.Source), "/\r\n        1.00         2.50         0.00         0.00 /\r\n/\r\n");
  WriteNetworkSourceFile(n.Source, ray, false, {0, 0, 0, 4, 0}, failed);
  EXPECT_EQ(ReadText(n.Source), "/\r\n        4.00         2.50         0.00         0.00 /\r\n/\r\n");
  EXPECT_FALSE(failed);
  // The directory "none" is not created, so the control file cannot be opened there. The names are
  // built again below because n still holds the old path.
  Settings.ProgramDirectory = dir.file("none");
  WriteNetworkRaytracingControlFile(NetworkFileNames(ray, false), "", ray, false, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during writing file " + dir.file("none/NET.DAT"));
}

TEST_F(NetworkFiles, ReceiverLines) {
  // Builds one expected receiver line, with z before x and y fixed at 0.
  const auto line = [](double z, double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%12.2f %12.2f %12.2f /\r\n", z, x, 0.0);
    return std::string(buf);
  };
  std::string all = "/\r\n";
  for (int c = 0; c <= 10; ++c) all += line(0, c);
  EXPECT_EQ(Receivers(), all + "/\r\n"); // 11 receivers, also in the last column
  ray.OutputStep = 3;
  EXPECT_EQ(Receivers(), "/\r\n" + line(0, 0) + line(0, 3) + line(0, 6) + line(0, 9) + "/\r\n");
  // A step of 0 counts as 1, and the writer stores the 1 in the record, so the cases below run
  // with a step of 1.
  ray.OutputStep = 0;
  EXPECT_EQ(Receivers(), all + "/\r\n");
  EXPECT_EQ(ray.OutputStep, 1);
  // Along depth: x 2 from z 0 to 4.
  ray.ReceiverXStart = ray.ReceiverXEnd = 2, ray.ReceiverZStart = 0, ray.ReceiverZEnd = 4;
  // Equal x at both ends makes depth the running axis; both end points get a receiver.
  EXPECT_EQ(Receivers(), "/\r\n" + line(0, 2) + line(1, 2) + line(2, 2) + line(3, 2) + line(4, 2) + "/\r\n");
  // A row beyond Nz is limited to Nz, a row above the raster to 0.
  ray.ReceiverZStart = ray.ReceiverZEnd = 7, ray.ReceiverXStart = 0, ray.ReceiverXEnd = 1;
  // Rows count from 1 at z 0. Depth 7 would be row 8, is held at row 5 and comes out as z 4.
  EXPECT_EQ(Receivers(), "/\r\n" + line(4, 0) + line(4, 1) + "/\r\n");
  ray.ReceiverZStart = ray.ReceiverZEnd = -3;
  // Depth -3 would be row -2, is held at row 0 and comes out as z -1.
  EXPECT_EQ(Receivers(), "/\r\n" + line(-1, 0) + line(-1, 1) + "/\r\n");
  // A line that runs backwards on its running axis yields no receivers.
  ray.ReceiverZStart = 4, ray.ReceiverZEnd = 0, ray.ReceiverXStart = 10, ray.ReceiverXEnd = 0;
  EXPECT_EQ(Receivers(), "/\r\n/\r\n");
  // At most 10,000 receivers, then the warning and the closing "/".
  ray.ReceiverXStart = 0, ray.ReceiverXEnd = 20000, ray.Nx = 20000, ray.XMax = 20000;
  // The depths still run from 4 to 0 here, which does not stop the output because x is the running
  // axis.
  const std::string many = Receivers();
  // 10,000 receiver lines plus the opening and the closing "/"; unlimited, the line would have
  // 20,001 receivers.
  EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 10002);
  EXPECT_EQ(Dialogs::LastText(), "max. number of receiver reached - increase outputscale");
  // No raster increment: no file.
  ray.RasterIncrement = 0;
  // The file of the previous case has to go first, or the check for its absence could not tell
  // whether a new one was written.
  std::filesystem::remove(dir.file("r.NRE"));
  bool failed = false;
  WriteNetworkReceiverFile(dir.file("r.NRE"), ray, false, false, {}, {}, 0, failed);
  EXPECT_FALSE(std::filesystem::exists(dir.file("r.NRE")));
}

TEST_F(NetworkFiles, RayOutputBecomesAPickFile) {
  // Three blocks; the first line of each gives the pick.
  const std::string nra = dir.file("ASCII/out.NRA");
  // Each line holds z, x, y and time. A line with only "/" ends a block, and the extra ones at the
  // end must not add picks.
  std::ofstream(nra, std::ios::binary) << "/\r\n"
                                          "      1.000000      0.000000    0.000000      5.500000 /\r\n"
                                          "      1.000000      1.000000    0.000000      3.000000 /\r\n"
                                          "/\r\n"
                                          "      2.000000      4.000000    0.000000      2.250000 /\r\n"
                                          "/\r\n"
                                          "      0.000000      6.000000    0.000000      4.000000 /\r\n"
                                          "/\r\n/\r\n/\r\n";
  Settings.Dialog.ModDefDistDim = 1;
  ray.ReceiverZStart = 0.5;
  const std::string pck = dir.file("LINEDATA/out.PCK");
  ASSERT_TRUE(ConvertNetworkTraveltimesToPickFile(nra, pck, true, ray, {}, 7, 1, 10));
  const std::vector<unsigned char> b = testsupport::ReadAllBytes(pck);
  ASSERT_EQ(b.size(), 145u + 84 * 3);
  LineGraphHeaderRecord h;
  std::memcpy(&h, b.data(), 145);
  EXPECT_EQ(h.NoOfPoints, 3);
  EXPECT_EQ(PickSetTimeDimension(h), "ms");
  EXPECT_EQ(PickSetDistanceDimension(h), "FOOT");
  TPickRecord p[3];
  // The picks are copied as raw bytes, so TPickRecord has to be exactly 84 bytes in memory; any
  // padding would shift the later records and read past the buffer.
  std::memcpy(p, b.data() + 145, sizeof p);
  EXPECT_EQ(p[0].RecX, 0);
  EXPECT_EQ(p[0].RecZ, 1); // second coordinate z: depths in the z fields
  EXPECT_EQ(p[0].RecY, 0);
  EXPECT_EQ(p[0].ShotZ, 1);
  EXPECT_EQ(p[0].Time, 5.5);
  EXPECT_EQ(p[0].Code, -999); // before the source at x 2.5
  EXPECT_EQ(p[1].Code, 999);
  EXPECT_EQ(p[1].Time, 2.25);
  // The distance counts from the start of the receiver line at x 0, z 0.5, not from the source:
  // the pick at x 4, z 2 gives 4.0 and 1.5.
  EXPECT_DOUBLE_EQ(p[1].Distance, std::hypot(4.0, 1.5));
  EXPECT_EQ(p[2].ShotNo, 7);
  EXPECT_EQ(p[2].ShotX, 2.5);
  // A header-only output: a header and no picks.
  std::ofstream(nra, std::ios::binary) << "/\r\n";
  ASSERT_TRUE(ConvertNetworkTraveltimesToPickFile(nra, pck, true, ray, {}, 7, 0, 0));
  // The same pick file held three records before, so the bare header size also shows that the old
  // content was replaced.
  EXPECT_EQ(testsupport::ReadAllBytes(pck).size(), 145u);
  EXPECT_FALSE(ConvertNetworkTraveltimesToPickFile(dir.file("ASCII/none.NRA"), dir.file("LINEDATA/x.PCK"), true, ray, {}, 7, 0, 0));
  EXPECT_FALSE(std::filesystem::exists(dir.file("LINEDATA/x.PCK")));
}

} // namespace

namespace {

// A raster of (nx + 1) columns of (nz + 1) values in the FD raster layout.
void WriteRaster(const std::string& path, const std::vector<float>& values, int rows) {
  std::string text;
  // The number of values has to be a whole multiple of rows, as a partial last column would be
  // read past its end, and rows must be above 0 for the loop to finish.
  for (std::size_t c = 0; c * static_cast<std::size_t>(rows) < values.size(); ++c)
    AppendRasterColumn(text, values.data() + c * static_cast<std::size_t>(rows), rows, 12, 4);
  std::ofstream(path, std::ios::binary) << text;
}

TEST(PermittivityRaster, PermittivitiesUpTo30BecomeVelocitiesOf300OverTheirRoot) {
  TempDir dir;
  Dialogs::EnableTestMode();
  // 3 columns of 12 rows: two lines a column.
  std::vector<float> eps(36);
  // Covers the full range 1 to 30 and then starts again at 1. A permittivity of 4, for example,
  // has to become 300 / 2 = 150.
  for (std::size_t i = 0; i < eps.size(); ++i) eps[i] = 1 + static_cast<float>(i % 30);
  WriteRaster(dir.file("m.FDP"), eps, 12);
  for (const bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "fields of 8" : "fields of 12");
    bool converted = false;
    // The sizes are passed as cells, 2 and 11, for 3 columns of 12 values.
    ASSERT_TRUE(ConvertPermittivityRaster(dir.file("m.FDP"), dir.file("m.FDP1"), 2, 11, 0, narrow, converted));
    ASSERT_TRUE(converted);
    TRasterColumnReader reader;
    ASSERT_TRUE(reader.Open(dir.file("m.FDP1"), narrow ? 8 : 12));
    EXPECT_EQ(RasterWidthOfFile(dir.file("m.FDP1")), narrow ? 8 : 12);
    std::vector<float> column(12);
    for (int c = 0; c < 3; ++c) {
      ASSERT_TRUE(reader.ReadColumn(column.data(), 12));
      for (int r = 0; r < 12; ++r)
        EXPECT_NEAR(column[static_cast<std::size_t>(r)], 300 / std::sqrt(eps[static_cast<std::size_t>(c * 12 + r)]),
                    narrow ? 0.005 : 0.00005);
    }
    // A fourth read has to fail, which shows that no extra column was written.
    EXPECT_FALSE(reader.ReadColumn(column.data(), 12));
  }
  // One value above 30, or one without a permittivity: the tracer keeps
  // the raster as it is and no copy is written.
  for (const float bad : {31.0f, 0.0f, -4.0f}) {
    SCOPED_TRACE(bad);
    std::filesystem::remove(dir.file("m.FDP1"));
    std::vector<float> v = eps;
    // Entry 17 is row 5 of the second column, so the bad value only turns up after a whole column
    // of good ones.
    v[17] = bad;
    WriteRaster(dir.file("m.FDP"), v, 12);
    // Starts as true so that the check below proves the function clears it. Leaving the raster
    // alone still counts as success.
    bool converted = true;
    EXPECT_TRUE(ConvertPermittivityRaster(dir.file("m.FDP"), dir.file("m.FDP1"), 2, 11, 0, false, converted));
    EXPECT_FALSE(converted);
    EXPECT_FALSE(std::filesystem::exists(dir.file("m.FDP1")));
  }
  // A missing raster converts nothing.
  bool converted = true;
  EXPECT_TRUE(ConvertPermittivityRaster(dir.file("none.FDP"), dir.file("m.FDP1"), 2, 11, 0, false, converted));
  EXPECT_FALSE(converted);
}

} // namespace
