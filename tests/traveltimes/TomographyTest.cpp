#include "traveltimes/TomographyRun.h"

#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"
#include "traveltimes/FDTraveltimes.h"
#include "traveltimes/TomographyFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace {

using platform::Dialogs;
using testsupport::ReadText;
using testsupport::TempDir;
using testsupport::WriteText;

// A ray in length units (x, z) with its time and data class.
struct Ray {
  double sx, sz, rx, rz, t;
  int cls = 1;
};

class Tomography : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDirectory = dir.str();
    for (const char* f : {"MODEL", "ASCII", "LINEDATA", "ROHDATA"}) std::filesystem::create_directories(dir.path() / f);
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    ProcessingStatus = TProcessingStatusChannel{};
    TomographyCoordinateScale = 1.0f;
  }

  // A raster of nx columns of nz values (velocities in m/s, or any value).
  void WriteRaster(const std::string& name, std::int32_t nx, std::int32_t nz,
                   const std::function<double(std::int32_t, std::int32_t)>& v, bool integers = false) {
    std::string text;
    std::vector<float> col(static_cast<std::size_t>(nz));
    for (std::int32_t ix = 1; ix <= nx; ++ix) {
      for (std::int32_t iz = 1; iz <= nz; ++iz) col[static_cast<std::size_t>(iz - 1)] = static_cast<float>(v(ix, iz));
      if (integers)
        AppendRasterIntegerColumn(text, col.data(), nz, 12);
      else
        AppendRasterColumn(text, col.data(), nz, 12, 4);
    }
    WriteText(dir.file("MODEL/" + name), text);
  }

  // The usual set-up: seismic, no curved rays, no smoothing, no fill, no
  // statistical stop, the change limit 99 %.
  TTomographyParameterRecord Params(std::int32_t nx, std::int32_t nz, double dx) {
    TTomographyParameterRecord p;
    InitTomographyParameters(p);
    p.XMin = 0, p.XMax = static_cast<float>((nx - 1) * dx), p.ZMin = 0, p.ZMax = static_cast<float>((nz - 1) * dx);
    p.SpaceIncrement = static_cast<float>(dx);
    p.IntervalsX = nx - 1, p.IntervalsZ = nz - 1;
    p.WaveCode = 10;
    p.CurvedRay = 0, p.StatCriterium = 0, p.CheckNoRayArea = 0;
    p.DefaultModelChange = 99;
    p.DefaultDataVariance = 1;
    p.ConvergenceSearch = 100;
    SetTomographyModelNames(p, "start", "final");
    return p;
  }

  void WriteModel(std::int32_t nx, std::int32_t nz, const std::function<double(std::int32_t, std::int32_t)>& v) {
    WriteRaster("start.FDP", nx, nz, v);
    WriteRaster("final.FDI", nx, nz, [](std::int32_t, std::int32_t) { return 1.0; }, true);
  }

  std::string WriteData(const std::vector<Ray>& rays, const std::string& tail = "") {
    std::string text;
    char line[256];
    for (const Ray& r : rays) {
      std::snprintf(line, sizeof line, "%.9g %d %.9g 0 %.9g %.9g 0 %.9g\n", r.t, r.cls, r.sx, r.sz, r.rx, r.rz);
      text += line;
    }
    WriteText(dir.file("ASCII/data.tom"), text + tail);
    return dir.file("ASCII/data.tom");
  }

  bool Run(TTomographyParameterRecord& p, bool threeD = false) {
    ctx = TTomographyRunContext{};
    ctx.Parameters = &p;
    InitRayParameterRecord(ray);
    ctx.RayParameters = &ray;
    ctx.DataFileName = dir.file("ASCII/data.tom");
    ctx.FinalModelField = profileField;
    ctx.SurfaceRows.assign(static_cast<std::size_t>(p.IntervalsX) + 2, 0);
    memo.clear();
    shown = 0;
    ctx.AddMemoLine = [&](const std::string& s) { memo.push_back(s); };
    ctx.ShowProfile = [&](const std::string&) { ++shown; };
    ctx.Workers = workers;
    if (workers > 1) ctx.ForEach = ThreadsForEach(workers);
    bool error = false;
    if (threeD)
      RunTomography3D(ctx, error);
    else
      RunTomography(ctx, error);
    return error;
  }

  // The values of a result raster (nx * nz, x outer).
  std::vector<double> Values(const std::string& name, std::int32_t columns, std::int32_t nz) {
    TTomographyRasterReader r;
    std::vector<double> all, col;
    std::vector<bool> ok;
    if (!r.Open(dir.file("MODEL/" + name))) return all;
    for (std::int32_t c = 0; c < columns; ++c) {
      if (!r.ReadColumn(col, nz, ok)) return {};
      all.insert(all.end(), col.begin(), col.end());
    }
    return all;
  }

  // The first arrivals from one raster point (column, row) through the
  // slowness of every cell, by the computation the curved rays use: the
  // times of a true model.
  TFDRaster FirstArrivals(std::int32_t nx, std::int32_t nz,
                          const std::function<double(std::int32_t, std::int32_t)>& slowness, std::int32_t column,
                          std::int32_t row) {
    TRayParameterRecord rec;
    rec.XMin = 0, rec.XMax = static_cast<float>(nx - 1), rec.ZMin = 0, rec.ZMax = static_cast<float>(nz - 1);
    rec.RasterIncrement = 1, rec.Nx = nx - 1, rec.Nz = nz - 1;
    rec.Podvin = 1, rec.RayTracingKind = 1, rec.CalculateRays = 0;
    TFDRaster grid;
    grid.Resize(nx, nz, 0.0f);
    for (std::int32_t ix = 1; ix <= nx; ++ix)
      for (std::int32_t iz = 1; iz <= nz; ++iz) grid.At(ix, iz) = static_cast<float>(slowness(ix, iz));
    TFDTraveltimeCall call;
    call.Parameters = &rec;
    call.Times = &grid;
    call.Mode = 1;
    call.PointColumns = {0, column};
    call.PointRows = {0, row};
    call.PointCount = 1;
    bool failed = false;
    ComputeFDTraveltimes(call, failed);
    EXPECT_FALSE(failed) << Dialogs::LastText();
    return grid;
  }

  std::string ReportLine(int index) {
    std::istringstream in(ReadText(dir.file("MODEL/final.INF")));
    std::string line;
    for (int i = 0; i <= index && std::getline(in, line); ++i) {
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  // A pool of the test's own: the items shared out over n threads.
  static std::function<void(std::int32_t, const std::function<void(std::int32_t)>&)> ThreadsForEach(int n) {
    return [n](std::int32_t items, const std::function<void(std::int32_t)>& item) {
      std::atomic<std::int32_t> next{0};
      std::vector<std::thread> threads;
      for (int w = 0; w < n; ++w)
        threads.emplace_back([&] {
          for (std::int32_t i = next++; i < items; i = next++) item(i);
        });
      for (std::thread& t : threads) t.join();
    };
  }

  TempDir dir;
  int workers = 1;
  // The final-model field: ROHDATA/<field>.DAT ("" writes no profile).
  std::string profileField = "final";
  TTomographyRunContext ctx;
  TRayParameterRecord ray;
  std::vector<std::string> memo;
  int shown = 0;
};

// Horizontal and diagonal rays over a 10 x 6 raster at 2000 m/s whose
// times come from 2200 m/s: the model must slow down.
std::vector<Ray> SmallSurvey(double slowness) {
  std::vector<Ray> rays;
  for (int z = 0; z < 6; ++z) rays.push_back({0, double(z), 9, double(z), 9 * slowness});
  for (int z = 0; z < 6; ++z) rays.push_back({0, double(z), 9, double(5 - z), std::hypot(9.0, 5.0 - 2 * z) * slowness});
  return rays;
}

bool IsEmptyFile(const std::string& f) { return std::filesystem::exists(f) && std::filesystem::file_size(f) == 0; }

// --- the files ---

TEST_F(Tomography, FileNamesClassTablesAndDataLines) {
  Settings.ProjectDirectory = dir.str();
  {
    const TTomographyFileNames a = TomographyFileNames("s", "abc");
    EXPECT_EQ(a.FinalRaster, dir.file("MODEL/abc.FDP"));
    EXPECT_EQ(a.Coverage, dir.file("MODEL/abc.CON"));
    EXPECT_EQ(a.Report, dir.file("MODEL/abc.INF"));
    EXPECT_EQ(a.ClassRaster, dir.file("MODEL/abc.FDI"));
    EXPECT_EQ(a.StartRaster, dir.file("MODEL/s.FDP"));
    const TTomographyFileNames b = TomographyFileNames("s.fdp", "abc.xyz");
    EXPECT_EQ(b.FinalRaster, dir.file("MODEL/abc.xyz"));
    EXPECT_EQ(b.Coverage, dir.file("MODEL/abc.CON"));
    EXPECT_EQ(b.ClassRaster, dir.file("MODEL/abc.FDI"));
    EXPECT_EQ(b.StartRaster, dir.file("MODEL/s.fdp"));
    // A typed name is one file-name component.
    EXPECT_EQ(TomographyFileNames("s", "../../etc/x").FinalRaster.find(".."), std::string::npos);
  }
  const TTomographyFileNames n = TomographyFileNames("s", "abc");
  WriteText(n.ModelClassTable, "20\n150\nx\n");
  TTomographyClassTables t = ReadTomographyClassTables(n, 33, 0.5f);
  ASSERT_EQ(t.ModelChange.size(), 3u);
  EXPECT_EQ(t.ModelChange[0], 20);
  EXPECT_EQ(t.ModelChange[1], 33);
  EXPECT_EQ(t.ModelChange[2], 33);
  ASSERT_EQ(t.DataDeviation.size(), 100u); // missing F1.DCL
  for (float d : t.DataDeviation) EXPECT_EQ(d, 0.5f);

  // Classes 4 and above (beyond F1.MCL) count as class 1 in the class raster.
  WriteRaster("s.FDP", 2, 2, [](std::int32_t, std::int32_t) { return 2000.0; });
  WriteRaster("abc.FDI", 2, 2, [](std::int32_t ix, std::int32_t iz) { return ix == 1 ? iz : 4 + iz; }, true);
  TTomographyStartModel m;
  ASSERT_TRUE(ReadTomographyStartModel(n, 2, 2, 10, false, t, m));
  EXPECT_NEAR(m.Slowness[0], 0.5, 1e-7);
  EXPECT_EQ(m.ChangeLimit[0], 20);
  EXPECT_EQ(m.ChangeLimit[1], 33);
  EXPECT_EQ(m.ChangeLimit[2], 20);
  EXPECT_EQ(m.ChangeLimit[3], 20);
  ASSERT_TRUE(ReadTomographyStartModel(n, 2, 2, 10, true, t, m));
  EXPECT_EQ(m.ChangeLimit[0], -1);
  EXPECT_EQ(m.ChangeLimit[1], 33);
  // A zero or a text in the start raster is refused.
  WriteRaster("s.FDP", 2, 2, [](std::int32_t ix, std::int32_t iz) { return ix == 2 && iz == 2 ? 0.0 : 1.0; });
  EXPECT_FALSE(ReadTomographyStartModel(n, 2, 2, 10, false, t, m));
  EXPECT_EQ(Dialogs::LastText(), "wrong velocity value found in rasterfile - please check model");

  // Data lines: class 0 and 101 use class 1; half a cell outside is
  // rejected, 1.5 rounds to 2; the empty line, the short line.
  WriteText(n.DataClassTable, "0.25\n2\n");
  t = ReadTomographyClassTables(n, 33, 0.5f);
  TTomographyGeometry g;
  g.Dx = 1, g.Nx = 5, g.Nz = 4;
  WriteText(dir.file("ASCII/d.tom"),
            "10 0 0 0 0 4 0 3\n10 101 0 0 0 4 0 3\n10 2 0 0 0 4 0 3\n10 1 -0.5 0 0 4 0 3\n10 1 0.5 0 1 4 0 3\n"
            "10 1 0 0 0 4.6 0 3\n-3 1 0 0 0 4 0 3\n\n10 1 0 0\n");
  TTomographyDataReader reader;
  ASSERT_TRUE(reader.Open(dir.file("ASCII/d.tom")));
  TTomographyDataLine d;
  std::string error;
  struct Expect {
    bool ok;
    const char* error;
    double variance, sx;
  };
  const Expect expect[] = {{true, "", 0.0625, 1},
                           {true, "", 0.0625, 1},
                           {true, "", 4, 1},
                           {false, "source outside model", 0, 0},
                           {true, "", 0.0625, 1.5},
                           {false, "receiver outside model", 0, 0},
                           {true, "", 0.0625, 1},
                           {false, "blank line found", 0, 0},
                           {false, "blank line found", 0, 0},
                           {false, "End of File", 0, 0}};
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.error);
    EXPECT_EQ(reader.Read(g, t, d, error), e.ok);
    EXPECT_EQ(error, e.error);
    if (e.ok) {
      EXPECT_DOUBLE_EQ(d.Variance, e.variance);
      EXPECT_DOUBLE_EQ(d.SourceX, e.sx);
      EXPECT_GE(d.Time, 0); // a negative time becomes 0
    }
  }
  // With the topography a source above the surface moves below it.
  std::vector<std::int32_t> tops = {0, 2, 2, 2, 2, 2};
  g.Topography = true, g.SurfaceRows = &tops;
  reader.Rewind();
  ASSERT_TRUE(reader.Read(g, t, d, error));
  EXPECT_DOUBLE_EQ(d.SourceZ, 3);
}

TEST_F(Tomography, ReportAndVelocityProfile) {
  TTomographyReport r;
  r.Stopped = true, r.Iterations = 2, r.Seconds = 3.4, r.Rays = 12, r.BestIteration = 2;
  r.Minimum = 12 - std::sqrt(24.0), r.Maximum = 12 + std::sqrt(24.0);
  r.ChiSquare = {40, 12.5}, r.SumR = {4, 0}, r.SumAbsR = {6, 0}, r.SumR2 = {9, 0}, r.Count = {12, 12};
  const std::string expect = "StopOfIteration       : TRUE\r\n"
                             "Number Of Iterations  : 2\r\n"
                             "Duration Of Iterations: 3\r\n"
                             "Number of Rays        : 12\r\n"
                             "Best Model in Step    : 2\r\n"
                             "\r\n"
                             "Desired Statistical Range of Data Residuals: \r\n"
                             "Minimum   :  7.10102051443364E+0000\r\n"
                             "Maximum   :  1.68989794855664E+0001\r\n"
                             "\r\n"
                             "Iteration :    1 Data Residuals:  4.00000000000000E+0001 absolute diff.:    0.50000"
                             " total diff.:    0.33333 rms diff.:    0.86603\r\n"
                             "Iteration :    2 Data Residuals:  1.25000000000000E+0001\r\n";
  EXPECT_EQ(TomographyReportText(r), expect);

  // The profile: one trace a column, ReceiverX and the surface depth.
  TTomographyParameterRecord p = Params(3, 4, 0.5);
  p.Beam = 1;
  p.MinVelocity = 1500;
  TTomographyProfileContext c;
  c.DataFile = dir.file("ROHDATA/final.DAT");
  c.XMin = 10, c.ZMin = 1, c.Dx = 0.5, c.ModelXOrigin = 100;
  std::vector<std::int32_t> tops = {0, 0, 1, 2};
  c.SurfaceRows = &tops;
  std::vector<float> s(12);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(1.0 / (1 + 0.1 * i)); // 1000..2100 m/s
  ASSERT_TRUE(WriteTomographyVelocityProfile(c, p, s, 3, 4));
  ASSERT_TRUE(ReadParameterFileOf(c.DataFile));
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_EQ(Header.DataFormatCode, 1);
  EXPECT_DOUBLE_EQ(Header.XStart, 110);
  EXPECT_DOUBLE_EQ(Header.XEnd, 111);
  EXPECT_DOUBLE_EQ(Header.StartTime, 1);
  EXPECT_EQ(Header.ValueDimension, "vp (m/s)");
  EXPECT_EQ(Header.HeaderCommentLines[0], "start");
  EXPECT_EQ(Header.HeaderCommentLines[1], "def.change 99");
  EXPECT_EQ(Header.HeaderCommentLines[5], "beam");
  EXPECT_EQ(Header.HeaderCommentLines[6], "");
  EXPECT_EQ(Header.HeaderCommentLines[10], "min.velocty 1500");
  // vmax 2100, vmin 1000: the range 1100 widened to 945 .. 2122.
  EXPECT_NEAR(Header.AmplitudeZeroLevel, (2122 + 945) / 2.0, 0.01);
  EXPECT_NEAR(Header.PlotScale, 4096 / (2122.0 - 945.0), 1e-4);
  platform::TBinaryFile f(c.DataFile);
  ASSERT_TRUE(f.OpenRead(TraceRecordLength()));
  std::vector<float> samples(5);
  for (int t = 0; t < 3; ++t) {
    ReadTraceRecord(f, samples.data(), 4);
    EXPECT_NEAR(samples[1], 1000 + 400 * t, 1e-2) << t;
    EXPECT_NEAR(TraceIo.TraceHeader().ReceiverX, 110 + 0.5 * t, 1e-5);
    EXPECT_NEAR(TraceIo.TraceHeader().ReceiverZ, 0.5 * tops[static_cast<std::size_t>(t + 1)], 1e-5);
  }
}

TEST_F(Tomography, CurvedRaySortSortsByReceiverAndKeepsAProtectedFile) {
  TTomographyGeometry g;
  g.Dx = 1, g.Nx = 10, g.Nz = 10;
  const std::string data = dir.file("ASCII/data.tom");
  const std::string text = "1 1 4 0 0 9 0 2\n2 1 1 0 0 9 0 5\n3 1 4 0 0 3 0 2\n4 1 1 0 0 2 0 5\n";
  WriteText(data, text);
  TTomographyShotTable shots;
  ASSERT_TRUE(SortTomographyDataFile(data, g, 4, shots));
  EXPECT_EQ(ReadText(data), "4 1 1 0 0 2 0 5\r\n2 1 1 0 0 9 0 5\r\n3 1 4 0 0 3 0 2\r\n1 1 4 0 0 9 0 2\r\n");
  ASSERT_EQ(shots.FirstLine.size(), 2u);
  EXPECT_EQ(shots.FirstLine[1], 3);
  EXPECT_EQ(shots.LargestShot, 2);
  // A write-protected data file stays as it is, with the sorting message.
  WriteText(data, text);
  std::filesystem::permissions(data, std::filesystem::perms::owner_read);
  EXPECT_FALSE(SortTomographyDataFile(data, g, 4, shots));
  EXPECT_EQ(Dialogs::LastText(), "error during sorting tomography datafile - file must not be read only - please check");
  EXPECT_EQ(ReadText(data), text);
  // The whole run ends with it (curved rays); with straight rays it only reads.
  WriteModel(10, 10, [](std::int32_t, std::int32_t) { return 2000.0; });
  TTomographyParameterRecord p = Params(10, 10, 1);
  p.CurvedRay = 1;
  Run(p);
  EXPECT_EQ(Dialogs::LastText(), "error during sorting tomography datafile - file must not be read only - please check");
  EXPECT_EQ(ReadText(data), text);
  p = Params(10, 10, 1);
  EXPECT_FALSE(Run(p));
  EXPECT_EQ(ReadText(data), text);
  EXPECT_FALSE(IsEmptyFile(dir.file("MODEL/final.FDP")));
  std::filesystem::permissions(data, std::filesystem::perms::owner_all);
}

// --- the iterations ---

TEST_F(Tomography, DataErrorsEndTheRunBeforeAnyIteration) {
  WriteModel(10, 6, [](std::int32_t, std::int32_t) { return 2000.0; });
  struct Case {
    const char* name;
    std::string tail;
    std::vector<Ray> rays;
    const char* message;
  };
  const Case cases[] = {
      {"trailing empty line", "\n", SmallSurvey(0.5), "blank line found - tomography will be cancelled"},
      {"source outside", "", {{-1, 0, 9, 0, 4}}, "source outside model - tomography will be cancelled"},
      {"receiver outside", "", {{0, 0, 9, 6, 4}}, "receiver outside model - tomography will be cancelled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteData(c.rays, c.tail);
    std::filesystem::remove(dir.file("MODEL/final.FDP"));
    TTomographyParameterRecord p = Params(10, 6, 1);
    EXPECT_FALSE(Run(p)); // a data error leaves Error clear
    EXPECT_EQ(Dialogs::LastText(), c.message);
    EXPECT_FALSE(std::filesystem::exists(dir.file("MODEL/final.FDP")));
    EXPECT_TRUE(memo.empty());
  }
  // The final model may not be the start model: refused before anything.
  WriteData(SmallSurvey(0.5));
  const std::string before = ReadText(dir.file("MODEL/start.FDP"));
  TTomographyParameterRecord p = Params(10, 6, 1);
  SetTomographyModelNames(p, "start", "start");
  EXPECT_TRUE(Run(p));
  EXPECT_EQ(ReadText(dir.file("MODEL/start.FDP")), before);
  // A data variance of 0 is refused at the start.
  p = Params(10, 6, 1);
  p.DefaultDataVariance = 0;
  EXPECT_TRUE(Run(p));
  EXPECT_FALSE(std::filesystem::exists(dir.file("MODEL/final.FDP")));
  // More memory than there is: "out of memory", nothing touched.
  p = Params(10, 6, 1);
  ctx.MemoryLimit = 0;
  {
    TTomographyRunContext keep;
    TTomographyParameterRecord q = Params(10, 6, 1);
    ctx = keep;
    ctx.Parameters = &q;
    ctx.RayParameters = &ray;
    ctx.DataFileName = dir.file("ASCII/data.tom");
    ctx.FinalModelField = "final";
    ctx.MemoryLimit = 1000;
    bool error = false;
    RunTomography(ctx, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(Dialogs::LastText(), "out of memory");
    EXPECT_FALSE(std::filesystem::exists(dir.file("MODEL/final.FDP")));
  }
}

TEST_F(Tomography, IterationCountsAndStopReasons) {
  WriteModel(10, 6, [](std::int32_t, std::int32_t) { return 2000.0; });
  WriteData(SmallSurvey(1 / 2.2)); // 2200 m/s in ms/m
  struct Case {
    const char* name;
    std::function<void(TTomographyParameterRecord&)> set;
    int iterations;
    const char* reason;
  };
  const Case cases[] = {
      {"MaxIterations 1 gives two", [](TTomographyParameterRecord& p) { p.MaxIterations = 1; }, 2,
       "max.iteration number reached"},
      // Iteration 2 overshoots threefold: the first that is not the best.
      {"convergence search 1",
       [](TTomographyParameterRecord& p) { p.ConvergenceSearch = 1, p.ModelChangeA = 3, p.MaxIterations = 50; }, 2,
       "no convergence"},
      {"statistical criterion",
       [](TTomographyParameterRecord& p) { p.StatCriterium = 1, p.MaxIterations = 50; }, -1,
       "stat. criterium fulfilled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTomographyParameterRecord p = Params(10, 6, 1);
    c.set(p);
    ASSERT_FALSE(Run(p));
    ASSERT_GE(memo.size(), 4u);
    EXPECT_EQ(memo[0], c.reason);
    const int n = std::stoi(ReportLine(1).substr(24));
    if (c.iterations > 0) EXPECT_EQ(n, c.iterations);
    EXPECT_LE(n, 1000);
    EXPECT_EQ(memo[memo.size() - 2], std::to_string(n) + " iterations");
    EXPECT_EQ(memo.back(), "final model has been stored under " + dir.str() + "/rohdata/final.DAT");
    EXPECT_GE(shown, n + 1); // start model, every iteration, the result
  }
}

// A MaxIterations of 5000 is 1000 when nothing else stops the run (no
// convergence test, no threshold). No profile is written on the way.
TEST_F(Tomography, IterationLimitIsAThousand) {
  WriteModel(10, 6, [](std::int32_t, std::int32_t) { return 2000.0; });
  WriteData(SmallSurvey(1 / 2.2));
  TTomographyParameterRecord p = Params(10, 6, 1);
  p.MaxIterations = 5000, p.ConvergenceSearch = 5000, p.Threshold = 0, p.MaxTime = 1e9f;
  profileField = "";
  ASSERT_FALSE(Run(p));
  profileField = "final";
  ASSERT_FALSE(memo.empty());
  EXPECT_EQ(memo[0], "max.iteration number reached");
  EXPECT_EQ(ReportLine(1), "Number Of Iterations  : 1000");
  EXPECT_EQ(ReportLine(9 + 1000).substr(0, 16), "Iteration : 1000");
  EXPECT_EQ(ReportLine(10 + 1000), "");
}

// Iteration 2 overshoots (change factor 3): it is rejected and the next
// trial is the best model plus ModelChangeB times the last change, where
// every change below 1e-20 (negative ones too) counts as 1e-20; with
// "force 1.iter." it is accepted. A model too slow for the data (a negative
// change) is retried at the best model, one too fast at a quarter step.
TEST_F(Tomography, RejectionRetriesWithModelChangeBAndForceAccepts) {
  struct Case {
    const char* name;
    double dataVelocity; // m/ms, the model has 2
    bool force;
    double retry;        // the final slowness in units of the first change d1 beyond s0
    const char* best;
  };
  const Case cases[] = {
      // The retry misfits as much as iteration 1: no iteration is lower than
      // the first, the best step stays at its preset 0.
      {"faster data, negative change", 2.2, false, 0, "Best Model in Step    : 0"},
      {"slower data, positive change", 1.8, false, 0.25, "Best Model in Step    : 3"},
      {"faster data, forced", 2.2, true, -1, nullptr},
  };
  WriteModel(10, 1, [](std::int32_t, std::int32_t) { return 2000.0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One horizontal ray over ten cells: every cell gets r/L.
    WriteData({{0, 0, 9, 0, 9 / c.dataVelocity}});
    const double s0 = 0.5, t = 9 / c.dataVelocity, L = 9, r = t - s0 * L;
    TTomographyParameterRecord p = Params(10, 1, 1);
    p.ModelChangeA = 3, p.ModelChangeB = 0.25f, p.MaxIterations = 3;
    p.ForceIteration = c.force;
    ASSERT_FALSE(Run(p));
    const double d1 = 3 * r / L; // the first change (slowness 0.5 + d1)
    const std::vector<double> v = Values("final.FDP", 10, 1);
    ASSERT_EQ(v.size(), 10u);
    if (!c.force) {
      // Iteration 2 (s0 + d1) misfits more than iteration 1 (s0): rejected.
      EXPECT_NEAR(1000 / v[4], s0 + c.retry * d1, 1e-6);
      EXPECT_EQ(ReportLine(4), c.best);
    } else {
      // Accepted as it stands: iteration 3 starts from s0 + d1 and steps on.
      const double s1 = s0 + d1, r1 = t - s1 * L;
      EXPECT_NEAR(1000 / v[4], s1 + 3 * r1 / L, 1e-5);
    }
  }
}

TEST_F(Tomography, FixedCellsLimitsAndZeroLengthRays) {
  // Cells of class 1 are fixed: the update leaves them; the limits of the
  // class change and of the global velocities hold.
  WriteRaster("start.FDP", 10, 1, [](std::int32_t, std::int32_t) { return 2000.0; });
  WriteRaster("final.FDI", 10, 1, [](std::int32_t ix, std::int32_t) { return ix <= 2 ? 1.0 : 2.0; }, true);
  WriteText(dir.file("MODEL/F1.MCL"), "50\n5\n");
  // The same ray twice and one of length 0 (source = receiver).
  WriteData({{0, 0, 9, 0, 9 * 0.4}, {0, 0, 9, 0, 9 * 0.4}, {3, 0, 3, 0, 5}});
  TTomographyParameterRecord p = Params(10, 1, 1);
  p.FixFirstLayer = 1, p.MaxIterations = 1, p.ForceIteration = 1;
  ASSERT_FALSE(Run(p));
  std::vector<double> v = Values("final.FDP", 10, 1);
  ASSERT_EQ(v.size(), 10u);
  EXPECT_NEAR(v[0], 2000, 1e-3);
  EXPECT_NEAR(v[1], 2000, 1e-3);
  // 2500 m/s wanted, class 2 allows 5 %: the slowness 0.5 / 1.05.
  for (int k = 2; k < 10; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k)], 2000 * 1.05, 1e-2) << k;
  // The zero-length ray adds nothing to chi-square: two rays of residual
  // 9 * (0.4 - 0.5) each.
  EXPECT_EQ(ReportLine(10).substr(0, 56), "Iteration :    1 Data Residuals:  1.62000000000000E+0000");
  // A global maximum velocity of 2050 m/s caps the same update.
  p = Params(10, 1, 1);
  p.FixFirstLayer = 1, p.MaxIterations = 1, p.ForceIteration = 1, p.MaxVelocity = 2050;
  ASSERT_FALSE(Run(p));
  v = Values("final.FDP", 10, 1);
  for (int k = 2; k < 10; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k)], 2050, 1e-2) << k;
  EXPECT_NEAR(v[0], 2000, 1e-3);
}

TEST_F(Tomography, CancelInTheSecondIterationLeavesEmptyResults) {
  WriteModel(10, 6, [](std::int32_t, std::int32_t) { return 2000.0; });
  std::vector<Ray> rays;
  for (int k = 0; k < 30; ++k) {
    const std::vector<Ray> s = SmallSurvey(1 / 2.2);
    rays.insert(rays.end(), s.begin(), s.end());
  }
  WriteData(rays); // 360 lines: progress points at 100, 200, 300, 360
  WriteText(dir.file("MODEL/final.FDP"), "old result");
  int reports = 0;
  ProcessingStatus.OnProcessMessages = [&] {
    if (ProcessingStatus.Memo1.Strings(2) == "iteration: 2" && ++reports == 2) ProcessingStatus.CancelRequested = true;
  };
  TTomographyParameterRecord p = Params(10, 6, 1);
  EXPECT_TRUE(Run(p));
  EXPECT_EQ(Dialogs::LastText(), "tomography broken off before 2. iteration was finished - no new model found");
  EXPECT_TRUE(IsEmptyFile(dir.file("MODEL/final.FDP")));
  EXPECT_TRUE(IsEmptyFile(dir.file("MODEL/final.CON")));
  EXPECT_TRUE(IsEmptyFile(dir.file("MODEL/final.INF")));
  EXPECT_TRUE(memo.empty());
  EXPECT_FALSE(ProcessingStatus.Visible());
}

// A global velocity limit of 0 is none; otherwise it caps the update.
// One horizontal ray over ten cells at 2000 m/s: the first update gives
// every cell the velocity the time asks for.
TEST_F(Tomography, GlobalVelocityLimits) {
  WriteModel(10, 1, [](std::int32_t, std::int32_t) { return 2000.0; });
  struct Case {
    float minVelocity, maxVelocity;
    double wanted, result;
  };
  const Case cases[] = {{0, 0, 3000, 3000}, {0, 2050, 3000, 2050}, {0, 0, 1000, 1000}, {1500, 0, 1000, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minVelocity) + " " + std::to_string(c.maxVelocity) + " " + std::to_string(c.wanted));
    WriteData({{0, 0, 9, 0, 9 * 1000 / c.wanted}});
    TTomographyParameterRecord p = Params(10, 1, 1);
    p.MaxIterations = 1, p.ForceIteration = 1;
    p.MinVelocity = c.minVelocity, p.MaxVelocity = c.maxVelocity;
    ASSERT_FALSE(Run(p));
    const std::vector<double> v = Values("final.FDP", 10, 1);
    ASSERT_EQ(v.size(), 10u);
    for (double x : v) EXPECT_NEAR(x, c.result, 0.01 * c.result / 100);
  }
  // A fixed cell (class 1) keeps its start value through the update, but
  // the smoothing of the final model still reaches it from its neighbour.
  WriteRaster("final.FDI", 10, 1, [](std::int32_t ix, std::int32_t) { return ix <= 2 ? 1.0 : 2.0; }, true);
  WriteText(dir.file("MODEL/F1.MCL"), "50\n50\n");
  WriteData({{0, 0, 9, 0, 9 * 0.4}});
  TTomographyParameterRecord p = Params(10, 1, 1);
  p.FixFirstLayer = 1, p.MaxIterations = 1, p.ForceIteration = 1, p.AverageX = 3;
  ASSERT_FALSE(Run(p));
  const std::vector<double> v = Values("final.FDP", 10, 1);
  ASSERT_EQ(v.size(), 10u);
  // Without the smoothing they stay at 2000 m/s (FixedCellsLimitsAndZeroLengthRays).
  EXPECT_GT(v[0], 2010);
  EXPECT_GT(v[1], 2010);
  EXPECT_LT(v[1], v[5]);
}

// StartCurvedRay 0, or beyond the iteration limit, starts the curved rays
// at the first iteration: the report is that of StartCurvedRay 1, and
// differs from a run that starts them at the second.
TEST_F(Tomography, CurvedRaysFromTheFirstIterationWhenTheStartIsOutOfRange) {
  WriteModel(12, 8, [](std::int32_t, std::int32_t iz) { return 1800.0 + 40 * iz; });
  std::vector<Ray> rays;
  for (int s = 0; s < 4; ++s)
    for (int r = 0; r < 6; ++r) rays.push_back({0, 1.0 + 2 * s, 11, 0.5 + 1.3 * r, 6.0 + 0.1 * s + 0.05 * r});
  const auto report = [&](std::int32_t start) {
    WriteData(rays);
    TTomographyParameterRecord p = Params(12, 8, 1);
    p.CurvedRay = 1, p.StartCurvedRay = start, p.MaxIterations = 3;
    EXPECT_FALSE(Run(p)) << Dialogs::LastText();
    std::string text = ReadText(dir.file("MODEL/final.INF"));
    // Without the duration.
    const std::size_t a = text.find("Duration"), b = text.find('\n', a);
    return text.erase(a, b - a);
  };
  const std::string first = report(1);
  ASSERT_NE(first.find("Iteration :    3"), std::string::npos) << first;
  EXPECT_EQ(report(0), first);
  EXPECT_EQ(report(99), first);
  EXPECT_NE(report(2), first);
}

// A failure of the first-arrival computation (here a raster wider than it
// allows) stops the curved run with its message, as Cancel would: before
// the third iteration with Error and empty results, later with the best
// model so far, whose coverage then comes from its straight rays.
TEST_F(Tomography, FailedFirstArrivalsEndTheCurvedRunAsCancelWould) {
  const std::int32_t nx = 100000;
  WriteModel(nx, 1, [](std::int32_t, std::int32_t) { return 2000.0; });
  WriteData({{0, 0, 90, 0, 90 * 0.45}, {10, 0, 95, 0, 85 * 0.45}, {20, 0, 99, 0, 79 * 0.45}});
  const std::string message =
      "max. number of 100000 points in x-direction reached - please decrease increment or modelsize";
  struct Case {
    std::int32_t startCurved;
    bool error;
    int iterations;
  };
  for (const Case& c : {Case{1, true, 0}, Case{4, false, 3}}) {
    SCOPED_TRACE(c.startCurved);
    Dialogs::Reset();
    TTomographyParameterRecord p = Params(nx, 1, 1);
    p.CurvedRay = 1, p.StartCurvedRay = c.startCurved, p.MaxIterations = 6, p.ForceIteration = 1;
    EXPECT_EQ(Run(p), c.error);
    int shownMessage = 0;
    for (const auto& d : Dialogs::Shown()) shownMessage += d.Text == message;
    EXPECT_EQ(shownMessage, 1);
    if (c.error) {
      EXPECT_TRUE(IsEmptyFile(dir.file("MODEL/final.FDP")));
      EXPECT_TRUE(IsEmptyFile(dir.file("MODEL/final.INF")));
      EXPECT_TRUE(memo.empty());
    } else {
      EXPECT_EQ(ReportLine(1), "Number Of Iterations  : " + std::to_string(c.iterations));
      const std::vector<double> v = Values("final.FDP", 50, 1);
      ASSERT_EQ(v.size(), 50u);
      EXPECT_GT(v[30], 2100); // faster than the start, as the times ask
      EXPECT_FALSE(IsEmptyFile(dir.file("MODEL/final.CON")));
    }
  }
}

// The worker pool shares out the rays (curved: the shots) of every
// iteration; the results are the same bytes as on one thread.
TEST_F(Tomography, WorkersGiveTheSameBytes) {
  struct Case {
    const char* name;
    bool curved, threeD;
  };
  for (const Case& c : {Case{"straight", false, false}, Case{"curved", true, false}, Case{"3D", false, true}}) {
    SCOPED_TRACE(c.name);
    const std::int32_t n = 24, ny = c.threeD ? 6 : 1;
    const auto v = [](std::int32_t ix, std::int32_t iz) { return 1500.0 + 25 * iz + 3 * ix; };
    if (c.threeD) {
      std::string text;
      for (std::int32_t iy = 1; iy <= ny; ++iy)
        for (std::int32_t ix = 1; ix <= n; ++ix) {
          std::vector<float> col;
          for (std::int32_t iz = 1; iz <= n; ++iz) col.push_back(static_cast<float>(v(ix, iz) + 10 * iy));
          AppendRasterColumn(text, col.data(), n, 12, 4);
        }
      WriteText(dir.file("MODEL/start.FDP"), text);
      WriteRaster("final.FDI", n * ny, n, [](std::int32_t, std::int32_t) { return 1.0; }, true);
    } else {
      WriteModel(n, n, v);
    }
    std::string text;
    char line[256];
    for (int s = 0; s < 30; ++s)
      for (int r = 0; r < 40; ++r) {
        const double zs = 0.7 * s + 0.3, zr = 0.55 * r + 0.1, ys = c.threeD ? (s % 6) * 0.9 : 0,
                     yr = c.threeD ? (r % 5) * 1.1 : 0;
        const double t = std::hypot(n - 1.0, zr - zs) * (0.58 + 0.002 * ((s * 7 + r * 3) % 11));
        std::snprintf(line, sizeof line, "%.7f %d 0 %.4f %.4f %d %.4f %.4f\n", t, 1 + (s + r) % 2, ys, zs, n - 1, yr, zr);
        text += line;
      }
    WriteText(dir.file("MODEL/F1.DCL"), "0.5\n1.0\n");
    std::map<std::string, std::string> first;
    for (int w : {1, 4}) {
      SCOPED_TRACE(w);
      workers = w;
      WriteText(dir.file("ASCII/data.tom"), text);
      TTomographyParameterRecord p = Params(n, n, 1);
      if (c.threeD) p.YMax = static_cast<float>(ny - 1), p.IntervalsY = ny - 1, p.Tomography3D = 1;
      p.MaxIterations = 6, p.ConvergenceSearch = 3;
      p.CurvedRay = c.curved, p.StartCurvedRay = 3;
      p.Beam = !c.threeD, p.CheckNoRayArea = 1, p.AverageX = 3, p.AverageZ = 3;
      ASSERT_FALSE(Run(p, c.threeD)) << Dialogs::LastText();
      std::string report = ReadText(dir.file("MODEL/final.INF"));
      const std::size_t a = report.find("Duration"), b = report.find('\n', a);
      report.erase(a, b - a);
      const std::map<std::string, std::string> out = {{"FDP", ReadText(dir.file("MODEL/final.FDP"))},
                                                      {"CON", ReadText(dir.file("MODEL/final.CON"))},
                                                      {"INF", report},
                                                      {"DAT", ReadText(dir.file("ROHDATA/final.DAT"))}};
      EXPECT_FALSE(out.at("FDP").empty());
      if (w == 1)
        first = out;
      else
        for (const auto& [kind, bytes] : out) EXPECT_TRUE(bytes == first.at(kind)) << kind;
    }
    workers = 1;
    std::filesystem::remove(dir.file("MODEL/F1.DCL"));
  }
}

// --- independent checks ---

struct NumpyCheck {
  const TempDir& dir;
  // Writes rays.txt, grid.txt and start.txt and runs the script; the
  // result, or empty when python3/numpy are missing.
  std::vector<double> Run(const std::string& mode, const std::vector<std::array<double, 6>>& rays, std::int32_t nx,
                          std::int32_t nz, double dx, double change, const std::vector<double>& start) {
    std::ofstream r(dir.file("rays.txt"));
    r.precision(17);
    for (const auto& a : rays) r << a[0] << ' ' << a[1] << ' ' << a[2] << ' ' << a[3] << ' ' << a[4] << ' ' << a[5] << '\n';
    r.close();
    std::ofstream(dir.file("grid.txt")) << nx << ' ' << nz << ' ' << dx << ' ' << change << '\n';
    std::ofstream s(dir.file("start.txt"));
    s.precision(17);
    for (double v : start) s << v << '\n';
    s.close();
    const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/traveltimes/tomography_check.py";
    if (std::system(("/usr/bin/python3 " + script + " " + mode + " " + dir.str() + " 2>/dev/null").c_str()) != 0)
      return {};
    std::ifstream in(dir.file("out.txt"));
    std::vector<double> out;
    for (double v; in >> v;) out.push_back(v);
    return out;
  }
};

// The first update against numpy's back-projection with its own segment-
// cell intersection: oblique rays of two data classes over a 12 x 8 raster
// of dx 0.5.
TEST_F(Tomography, FirstUpdateEqualsNumpyBackProjection) {
  const std::int32_t nx = 12, nz = 8;
  const double dx = 0.5;
  const auto v0 = [](std::int32_t ix, std::int32_t iz) { return 1800.0 + 20 * ix + 15 * iz; };
  WriteModel(nx, nz, v0);
  WriteText(dir.file("MODEL/F1.DCL"), "0.5\n1.0\n");
  std::vector<Ray> rays;
  std::vector<std::array<double, 6>> forNumpy;
  unsigned seed = 7;
  const auto random = [&] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int k = 0; k < 40; ++k) {
    Ray r{random() * 5.5, random() * 3.5, random() * 5.5, random() * 3.5, 0, 1 + k % 2};
    r.t = std::hypot(r.rx - r.sx, r.rz - r.sz) * (0.5 + 0.1 * random());
    rays.push_back(r);
    const double var = r.cls == 1 ? 0.25 : 1.0;
    forNumpy.push_back({r.sx / dx + 1, r.sz / dx + 1, r.rx / dx + 1, r.rz / dx + 1, r.t, var});
  }
  WriteData(rays);
  std::vector<double> s0;
  for (std::int32_t ix = 1; ix <= nx; ++ix)
    for (std::int32_t iz = 1; iz <= nz; ++iz) s0.push_back(1000.0 / static_cast<float>(v0(ix, iz)));
  const std::vector<double> delta = NumpyCheck{dir}.Run("backprojection", forNumpy, nx, nz, dx, 0.7, s0);
  if (delta.empty()) GTEST_SKIP() << "/usr/bin/python3 with numpy not available";
  ASSERT_EQ(delta.size(), s0.size());
  TTomographyParameterRecord p = Params(nx, nz, dx);
  p.ModelChangeA = 0.7f, p.MaxIterations = 1, p.ForceIteration = 1;
  ASSERT_FALSE(Run(p));
  const std::vector<double> v = Values("final.FDP", nx, nz);
  ASSERT_EQ(v.size(), s0.size());
  int changed = 0;
  for (std::size_t k = 0; k < v.size(); ++k) {
    EXPECT_NEAR(1000 / v[k] - s0[k], delta[k], 1e-5) << k;
    changed += delta[k] != 0;
  }
  EXPECT_GT(changed, 60);
}

// Horizontal rays from the left to the right raster edge: each cell lies on
// one ray with equal lengths, and the back-projection is numpy's minimum-
// norm least-squares solution.
TEST_F(Tomography, HorizontalRaysGiveTheMinimumNormSolution) {
  const std::int32_t nx = 9, nz = 5;
  WriteModel(nx, nz, [](std::int32_t, std::int32_t) { return 2000.0; });
  std::vector<Ray> rays;
  std::vector<std::array<double, 6>> forNumpy;
  for (int z = 0; z < nz; ++z) {
    Ray r{-0.4999, double(z), nx - 1 + 0.4999, double(z), (nx - 0.0002) * (0.45 + 0.02 * z)};
    rays.push_back(r);
    forNumpy.push_back({r.sx + 1, r.sz + 1, r.rx + 1, r.rz + 1, r.t, 1.0});
  }
  WriteData(rays);
  const std::vector<double> s0(static_cast<std::size_t>(nx * nz), 0.5);
  const std::vector<double> delta = NumpyCheck{dir}.Run("lstsq", forNumpy, nx, nz, 1.0, 1.0, s0);
  if (delta.empty()) GTEST_SKIP() << "/usr/bin/python3 with numpy not available";
  TTomographyParameterRecord p = Params(nx, nz, 1);
  p.MaxIterations = 1, p.ForceIteration = 1;
  ASSERT_FALSE(Run(p));
  const std::vector<double> v = Values("final.FDP", nx, nz);
  ASSERT_EQ(v.size(), s0.size());
  for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(1000 / v[k] - 0.5, delta[k], 1e-5) << k;
}

// Crosshole: 60 x 60 cells at 0.1 m/ns with a 10 x 10 box 20 % slower,
// 30 sources down the left and 30 receivers down the right borehole.
class Crosshole : public Tomography {
protected:
  static constexpr std::int32_t N = 60;
  static bool InBox(std::int32_t ix, std::int32_t iz) { return ix >= 26 && ix <= 35 && iz >= 26 && iz <= 35; }
  static double Velocity(std::int32_t ix, std::int32_t iz) { return InBox(ix, iz) ? 0.08 : 0.1; }
  static double Permittivity(double v) { return (0.3 / v) * (0.3 / v); }

  void SetUpModel() {
    WriteModel(N, N, [](std::int32_t, std::int32_t) { return Permittivity(0.1); });
  }
  TTomographyParameterRecord CrossholeParams() {
    TTomographyParameterRecord p = Params(N, N, 1);
    p.WaveCode = 0;
    p.MaxIterations = 12, p.ConvergenceSearch = 4;
    p.AverageX = 3, p.AverageZ = 3;
    p.DefaultModelChange = 40;
    p.DefaultDataVariance = 1;
    return p;
  }
  // The result's velocity statistics.
  void Judge(const std::vector<double>& eps, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(eps.size(), static_cast<std::size_t>(N * N));
    double boxSum = 0, outSum = 0, slowest = 1e9;
    int boxN = 0, outN = 0;
    std::int32_t sx = 0, sz = 0;
    for (std::int32_t ix = 1; ix <= N; ++ix)
      for (std::int32_t iz = 1; iz <= N; ++iz) {
        const double v = 0.3 / std::sqrt(eps[static_cast<std::size_t>((ix - 1) * N + iz - 1)]);
        if (InBox(ix, iz)) boxSum += v, ++boxN;
        else outSum += v, ++outN;
        if (v < slowest) slowest = v, sx = ix, sz = iz;
      }
    EXPECT_TRUE(InBox(sx, sz)) << sx << " " << sz;
    EXPECT_LT(boxSum / boxN, 0.95 * 0.1);
    EXPECT_NEAR(outSum / outN, 0.1, 0.002);
  }
};

TEST_F(Crosshole, StraightRaysFindTheSlowBox) {
  SetUpModel();
  // Straight-ray times through the true model from numpy.
  std::vector<std::array<double, 6>> geometry;
  std::vector<Ray> rays;
  for (int s = 0; s < 30; ++s)
    for (int r = 0; r < 30; ++r) {
      rays.push_back({0, 1.0 + 2 * s, N - 1.0, 1.0 + 2 * r, 0});
      geometry.push_back({1, 2.0 + 2 * s, double(N), 2.0 + 2 * r, 0, 1});
    }
  std::vector<double> trueSlowness;
  for (std::int32_t ix = 1; ix <= N; ++ix)
    for (std::int32_t iz = 1; iz <= N; ++iz) trueSlowness.push_back(1 / Velocity(ix, iz));
  const std::vector<double> times = NumpyCheck{dir}.Run("times", geometry, N, N, 1.0, 1.0, trueSlowness);
  if (times.empty()) GTEST_SKIP() << "/usr/bin/python3 with numpy not available";
  ASSERT_EQ(times.size(), rays.size());
  for (std::size_t k = 0; k < rays.size(); ++k) rays[k].t = times[k];
  WriteData(rays);
  TTomographyParameterRecord p = CrossholeParams();
  ASSERT_FALSE(Run(p)) << Dialogs::LastText();
  Judge(Values("final.FDP", N, N), "straight");
}

TEST_F(Crosshole, CurvedRaysFindTheSlowBox) {
  SetUpModel();
  // First arrivals of the true model from the FD travel times.
  std::vector<Ray> rays;
  for (int s = 0; s < 30; ++s) {
    const TFDRaster grid = FirstArrivals(N, N, [](std::int32_t ix, std::int32_t iz) { return 1 / Velocity(ix, iz); }, 1,
                                         2 + 2 * s);
    for (int r = 0; r < 30; ++r) rays.push_back({0, 1.0 + 2 * s, N - 1.0, 1.0 + 2 * r, grid.At(N, 2 + 2 * r)});
  }
  WriteData(rays);
  TTomographyParameterRecord p = CrossholeParams();
  // First arrivals bend round the slow box and cover it less: seven
  // straight iterations place it, the curved ones take over from the
  // eighth, with a larger step and no smoothing.
  p.CurvedRay = 1, p.StartCurvedRay = 8;
  p.MaxIterations = 20, p.ConvergenceSearch = 10, p.ModelChangeA = 2;
  p.AverageX = p.AverageZ = 0;
  ASSERT_FALSE(Run(p)) << Dialogs::LastText();
  Judge(Values("final.FDP", N, N), "curved");
  // The data file was sorted by shot and the ray file of the last pass written.
  EXPECT_TRUE(std::filesystem::exists(dir.file("ASCII/dummy_tomo.NRA")));
}

// A refraction spread over a slow lens: 24 shots and 48 receivers at the
// surface of a medium whose velocity grows with depth (diving waves reach
// the lens), the lens 20 % slower. Times are the first arrivals of the
// true model; the curved run starts from the background.
TEST_F(Tomography, RefractionSpreadFindsASlowLens) {
  const std::int32_t nx = 97, nz = 31;
  const auto background = [](std::int32_t, std::int32_t iz) { return 1000.0 + 60.0 * (iz - 1); };
  const auto inLens = [](std::int32_t ix, std::int32_t iz) {
    const double x = (ix - 1 - 48) / 10.0, z = (iz - 1 - 9) / 3.5;
    return x * x + z * z <= 1;
  };
  const auto truth = [&](std::int32_t ix, std::int32_t iz) {
    return background(ix, iz) * (inLens(ix, iz) ? 0.8 : 1.0);
  };
  WriteModel(nx, nz, background);
  std::vector<Ray> rays;
  for (int s = 0; s < 24; ++s) {
    const std::int32_t sx = 1 + 4 * s;
    const TFDRaster grid =
        FirstArrivals(nx, nz, [&](std::int32_t ix, std::int32_t iz) { return 1000 / truth(ix, iz); }, sx + 1, 1);
    for (int r = 0; r < 48; ++r) rays.push_back({double(sx), 0, 2.0 * r, 0, grid.At(2 * r + 1, 1)});
  }
  WriteData(rays);
  TTomographyParameterRecord p = Params(nx, nz, 1);
  p.CurvedRay = 1, p.StartCurvedRay = 1;
  p.MaxIterations = 10, p.ConvergenceSearch = 4;
  p.DefaultModelChange = 40, p.AverageX = 3, p.AverageZ = 3;
  workers = 4;
  ASSERT_FALSE(Run(p)) << Dialogs::LastText();
  workers = 1;
  const std::vector<double> v = Values("final.FDP", nx, nz);
  ASSERT_EQ(v.size(), static_cast<std::size_t>(nx * nz));
  // The change against the background, in the lens and around it.
  double lensSum = 0, ringSum = 0, lowest = 1e9;
  int lensN = 0, ringN = 0;
  std::int32_t lx = 0, lz = 0;
  for (std::int32_t ix = 1; ix <= nx; ++ix)
    for (std::int32_t iz = 1; iz <= nz; ++iz) {
      const double a = v[static_cast<std::size_t>((ix - 1) * nz + iz - 1)] / background(ix, iz) - 1;
      if (inLens(ix, iz))
        lensSum += a, ++lensN;
      else if (ix >= 30 && ix <= 68 && iz <= 20)
        ringSum += a, ++ringN;
      if (a < lowest) lowest = a, lx = ix, lz = iz;
    }
  EXPECT_LT(lensSum / lensN, ringSum / ringN - 0.02) << lensSum / lensN << " " << ringSum / ringN;
  double distance = 1e9;
  for (std::int32_t ix = 1; ix <= nx; ++ix)
    for (std::int32_t iz = 1; iz <= nz; ++iz)
      if (inLens(ix, iz)) distance = std::min(distance, std::hypot(ix - lx, iz - lz));
  EXPECT_LE(distance, 3) << "slowest change at " << lx << " " << lz;
}

} // namespace

namespace {

// --- 3D ---

class Tomography3D : public Tomography {
protected:
  TTomographyParameterRecord Params3D(std::int32_t nx, std::int32_t ny, std::int32_t nz) {
    TTomographyParameterRecord p = Params(nx, nz, 1);
    p.YMin = 0, p.YMax = static_cast<float>(ny - 1), p.IntervalsY = ny - 1;
    p.Tomography3D = 1;
    return p;
  }
  // Rasters in the 3D layout: for every y the columns of x.
  void WriteModel3D(std::int32_t nx, std::int32_t ny, std::int32_t nz, double v) {
    WriteRaster("start.FDP", nx * ny, nz, [v](std::int32_t, std::int32_t) { return v; });
    WriteRaster("final.FDI", nx * ny, nz, [](std::int32_t, std::int32_t) { return 1.0; }, true);
  }
  void WriteLines(const std::string& text) { WriteText(dir.file("ASCII/data.tom"), text); }
};

TEST_F(Tomography3D, MemoryQuestionAndDataLines) {
  // 1000 x 1000 x 100 cells need 2800 MB: No ends the run, nothing touched.
  TTomographyParameterRecord p = Params3D(1000, 1000, 100);
  WriteLines("1 1 0 0 0 1 1 1\n");
  Dialogs::QueueAnswer(platform::mrNo);
  EXPECT_TRUE(Run(p, true));
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().front().Text, "program needs more than 2 Bbyte memory - go on?");
  EXPECT_FALSE(std::filesystem::exists(dir.file("MODEL/final.INF")));

  WriteModel3D(4, 3, 2, 2000);
  struct Case {
    const char* line;
    const char* message; // "" accepted
  };
  const Case cases[] = {
      {"0 0 0 0 0 0 0 0\n", "blank line found - tomography will be cancelled"},
      {"-1 1 0 0 0 3 2 1\n", "traveltime <= 0 - tomography will be cancelled"},
      {"1 1 0 3 0 3 2 1\n", "source outside model - tomography will be cancelled"},
      {"1 1 0 0 0 3 2 1 x\nshort 1\n", "error found in traveltime data - tomography will be cancelled"},
      {"0 1 0 0 0 3 2 1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Dialogs::Reset();
    WriteLines(c.line);
    p = Params3D(4, 3, 2);
    p.MaxIterations = 1;
    EXPECT_FALSE(Run(p, true));
    if (*c.message)
      EXPECT_EQ(Dialogs::LastText(), c.message);
    else
      EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  }
}

// Times equal to the start model: nothing is better than iteration 1, so
// the report is written and the final rasters stay empty.
TEST_F(Tomography3D, BestIterationOneLeavesTheRastersEmpty) {
  WriteModel3D(4, 3, 2, 2000);
  WriteLines("1.5 1 0 0 0 3 0 0\n1.0 1 0 0 1 0 2 1\n");
  TTomographyParameterRecord p = Params3D(4, 3, 2);
  p.MaxIterations = 3;
  ASSERT_FALSE(Run(p, true));
  EXPECT_TRUE(IsEmptyFile(dir.file("MODEL/final.FDP")));
  EXPECT_TRUE(IsEmptyFile(dir.file("MODEL/final.CON")));
  EXPECT_EQ(ReportLine(0), "StopOfIteration       : TRUE");
  EXPECT_EQ(ReportLine(3), "Number of Rays        : 2");
  EXPECT_GE(shown, 1); // the start model
  EXPECT_TRUE(std::filesystem::exists(dir.file("ROHDATA/final.DAT")));
}

// Smoothing with AverageX 3 and AverageZ 1 averages 3 x 1 x 3 cells (x, z,
// y): a short ray inside one cell changes that cell alone, and the smoothed
// model (tested in iteration 2, the best one) spreads the change over its
// nine neighbours in x and y, a ninth each.
TEST_F(Tomography3D, SmoothingAveragesThreeByOneByThree) {
  WriteModel3D(6, 5, 4, 2000);
  // Raster cell (3, 3, 3): x from 1.5 to 2.5, y and z at 2.
  WriteLines("0.48 1 1.6 2 2 2.4 2 2\n");
  TTomographyParameterRecord p = Params3D(6, 5, 4);
  p.MaxIterations = 1, p.AverageX = 3, p.AverageZ = 1;
  ASSERT_FALSE(Run(p, true)) << Dialogs::LastText();
  ASSERT_EQ(ReportLine(4), "Best Model in Step    : 2");
  const std::vector<double> v = Values("final.FDP", 6 * 5, 4);
  ASSERT_EQ(v.size(), 120u);
  const double s0 = 0.5, delta = 0.48 / 0.8 - s0; // r / L for the one cell
  for (std::int32_t iy = 1; iy <= 5; ++iy)
    for (std::int32_t ix = 1; ix <= 6; ++ix)
      for (std::int32_t iz = 1; iz <= 4; ++iz) {
        const bool near = ix >= 2 && ix <= 4 && iy >= 2 && iy <= 4 && iz == 3;
        EXPECT_NEAR(1000 / v[static_cast<std::size_t>(((iy - 1) * 6 + ix - 1) * 4 + iz - 1)], near ? s0 + delta / 9 : s0,
                    2e-6)
            << ix << " " << iy << " " << iz;
      }
}

// The fill of poorly covered cells when the whole raster holds less than
// one cell's worth of coverage: its window stops once it covers the
// raster, and every cell gets a slowness between those the rays saw.
TEST_F(Tomography3D, FillEndsWhenItsWindowCoversTheRaster) {
  WriteModel3D(7, 6, 5, 2000);
  WriteLines("0.3 1 1.6 2 2 2.1 2 2\n");
  TTomographyParameterRecord p = Params3D(7, 6, 5);
  p.MaxIterations = 1, p.CheckNoRayArea = 1;
  ASSERT_FALSE(Run(p, true)) << Dialogs::LastText();
  const std::vector<double> v = Values("final.FDP", 7 * 6, 5);
  ASSERT_EQ(v.size(), 210u);
  // The ray asks for 0.6 ms/m in its one cell; the fill lies between.
  for (double x : v) {
    EXPECT_GE(1000 / x, 0.5 - 1e-6);
    EXPECT_LE(1000 / x, 0.6 + 1e-6);
  }
}

// A slow cube in a homogeneous volume, times by the closed form of a
// straight line through an axis-parallel box (slab intersection).
TEST_F(Tomography3D, SlowCubeIsRecoveredInPlace) {
  const std::int32_t nx = 16, ny = 16, nz = 10;
  const double s0 = 0.5, s1 = 0.6; // ms/m: 2000 and 1667 m/s
  // The cube's cells 6..10 in x and y, 4..7 in z; cells end half a step
  // beside their centres (x = ix - 1 in length units).
  const double lo[3] = {4.5, 4.5, 2.5}, hi[3] = {9.5, 9.5, 6.5};
  const auto inside = [&](const double a[3], const double b[3]) {
    double t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
      const double d = b[k] - a[k];
      if (d == 0) {
        if (a[k] < lo[k] || a[k] > hi[k]) return 0.0;
        continue;
      }
      double u = (lo[k] - a[k]) / d, w = (hi[k] - a[k]) / d;
      if (u > w) std::swap(u, w);
      t0 = std::max(t0, u), t1 = std::min(t1, w);
    }
    return t1 > t0 ? (t1 - t0) * std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                           (b[2] - a[2]) * (b[2] - a[2]))
                   : 0.0;
  };
  std::string text;
  char line[256];
  unsigned seed = 3;
  const auto random = [&] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int k = 0; k < 3000; ++k) {
    // Between two random faces of the volume.
    double a[3] = {random() * 15, random() * 15, random() * 9}, b[3] = {random() * 15, random() * 15, random() * 9};
    a[k % 3] = 0, b[k % 3] = k % 3 == 2 ? 9 : 15;
    const double L = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
    const double t = L * s0 + inside(a, b) * (s1 - s0);
    std::snprintf(line, sizeof line, "%.8f 1 %.6f %.6f %.6f %.6f %.6f %.6f\n", t, a[0], a[1], a[2], b[0], b[1], b[2]);
    text += line;
  }
  WriteModel3D(nx, ny, nz, 2000);
  WriteLines(text);
  TTomographyParameterRecord p = Params3D(nx, ny, nz);
  p.MaxIterations = 15, p.AverageX = 3, p.AverageZ = 1;
  ASSERT_FALSE(Run(p, true)) << Dialogs::LastText();
  const std::vector<double> v = Values("final.FDP", nx * ny, nz);
  ASSERT_EQ(v.size(), static_cast<std::size_t>(nx * ny * nz));
  double inSum = 0, outSum = 0, slowest = 1e9;
  int inN = 0, outN = 0;
  bool slowestInside = false;
  for (std::int32_t iy = 1; iy <= ny; ++iy)
    for (std::int32_t ix = 1; ix <= nx; ++ix)
      for (std::int32_t iz = 1; iz <= nz; ++iz) {
        const double vel = v[static_cast<std::size_t>(((iy - 1) * nx + ix - 1) * nz + iz - 1)];
        const bool in = ix >= 6 && ix <= 10 && iy >= 6 && iy <= 10 && iz >= 4 && iz <= 7;
        (in ? inSum : outSum) += vel;
        ++(in ? inN : outN);
        if (vel < slowest) slowest = vel, slowestInside = in;
      }
  EXPECT_TRUE(slowestInside);
  EXPECT_LT(inSum / inN, 0.95 * outSum / outN);
  EXPECT_NEAR(outSum / outN, 2000, 0.03 * 2000);
  EXPECT_EQ(ReportLine(1).substr(0, 24), "Number Of Iterations  : ");
}

} // namespace
