/*
 * Checks the conversions between finite-difference raster files, an ASCII raster, trace data files
 * and the raster for ray tracing, and the masking of a tomography result by its ray coverage. The
 * fixture writes a small model "m" into a temporary project whose values encode their own column
 * and row, so a swapped axis or an offset of one shows up as a wrong number. Most results are read
 * back through ReadTraceRecord, others as raw text or by a Python script. The conversions use the
 * global Header, and the later tests check that the caller's values in it survive.
 */
#include "modelling/RasterConversions.h"

#include "datafile/ProfileUtilities.h"
#include "datafile/TraceRecord.h"
#include "model/FDParameterFile.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using platform::Dialogs;
using testsupport::ReadText;
using testsupport::TempDir;

// Project directory with a parameter file and two rasters for model "m". Nx and Nz count
// intervals, so 6 and 10 stand for 7 columns and 11 rows: (13 - 10) / 0.5 = 6 and (6 - 1) / 0.5 =
// 10.
class RasterConversions : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    // File names without a directory, such as the "m" passed to WriteFDParameterFile, are resolved
    // against this directory, so it is set before anything is written.
    Settings.ProjectDirectory = dir.str();
    for (const char* f : {"MODEL", "ASCII", "ROHDATA"}) std::filesystem::create_directories(dir.path() / f);
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    InitFDParameterRecord(rec);
    rec.XMin = 10, rec.XMax = 13, rec.ZMin = 1, rec.ZMax = 6, rec.DeltaX = 0.5f, rec.Nx = 6, rec.Nz = 10;
    bool failed = false;
    WriteFDParameterFile(rec, "m", false, {}, failed);
    // .FDP value c + r / 100, .FDS twice that; .FDD, .FDQ, .FDI left out.
    for (int k = 1; k <= 2; ++k) {
      std::string text;
      std::vector<float> col(11);
      for (int c = 0; c <= 6; ++c) {
        // Column 2, row 4 holds 2.04 in the .FDP and 4.08 in the .FDS, so a value tells where it
        // came from.
        for (int r = 0; r <= 10; ++r) col[static_cast<std::size_t>(r)] = k * (c + r / 100.0f);
        AppendRasterColumn(text, col.data(), 11, 12, 4);
      }
      std::ofstream(dir.file(k == 1 ? "MODEL/m.FDP" : "MODEL/m.FDS"), std::ios::binary) << text;
    }
  }
  TempDir dir;
  TFDParameterRecord rec;
};

TEST_F(RasterConversions, ExportIsReadByNumpyAndImportsBack) {
  ASSERT_TRUE(ExportFDRasterToAscii(dir.file("MODEL/m.FDP")));
  const std::string ras = dir.file("ASCII/M.ras");
  const std::string out = dir.file("ras.txt"), py = dir.file("ras.py");
  // The script prints the four header numbers, the shape of the table and its row 23. The
  // temporary stream is destroyed at the end of the statement, which puts the script on disk
  // before Python starts.
  std::ofstream(py) << "import numpy as np\n"
                       "h=np.loadtxt('" << ras << "',max_rows=1)\n"
                       "a=np.loadtxt('" << ras << "',skiprows=1)\n"
                       "open('" << out << "','w').write(' '.join(repr(float(v)) for v in list(h)+[a.shape[0],a.shape[1]]+list(a[23])))\n";
  // Any non-zero exit status, for example from a missing numpy, skips the rest of this test, the
  // import comparison included.
  if (std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "numpy not available";
  std::ifstream in(out);
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  // Four header numbers, two for the shape, and eight columns of one point.
  ASSERT_EQ(v.size(), 4u + 2 + 8);
  EXPECT_EQ(v[0], 7);
  EXPECT_EQ(v[1], 11);
  EXPECT_EQ(v[2], 1);
  EXPECT_EQ(v[3], 0.5);
  // One line per raster point: 7 * 11 = 77, with the rows of a column running fastest. Index 23 is
  // therefore column 23 / 11 = 2 and row 23 - 22 = 1.
  EXPECT_EQ(v[4], 77);
  EXPECT_EQ(v[5], 8);
  // Point 24: column 2 (x 11), row 1 (z 1.5); y 0 for a 2D model.
  EXPECT_DOUBLE_EQ(v[6], 11);
  EXPECT_DOUBLE_EQ(v[7], 0);
  EXPECT_DOUBLE_EQ(v[8], 1.5);
  EXPECT_NEAR(v[9], 2.01, 1e-6);
  EXPECT_NEAR(v[10], 4.02, 1e-6);
  // The three rasters that the fixture left out are exported as zeros.
  for (int k = 11; k <= 13; ++k) EXPECT_EQ(v[static_cast<std::size_t>(k)], 0);
  // Imported into another model of the same raster: the same .FDP.
  ASSERT_TRUE(ImportFDRasterFromAscii(ras, dir.file("MODEL/n.FDP"), rec));
  EXPECT_EQ(ReadText(dir.file("MODEL/n.FDP")), ReadText(dir.file("MODEL/m.FDP")));
  // The import writes the remaining rasters too, here the zeros that stood in for the absent .FDI.
  EXPECT_EQ(ReadText(dir.file("MODEL/n.FDI")).substr(0, 12), " 0.00000E+00");
}

TEST_F(RasterConversions, ImportRefusesForeignAndShortFiles) {
  ASSERT_TRUE(ExportFDRasterToAscii(dir.file("MODEL/m.FDP")));
  const std::string ras = dir.file("ASCII/M.ras");
  // A good import comes first, so that n.FDP has contents which a refused import could damage;
  // each case compares against them.
  ASSERT_TRUE(ImportFDRasterFromAscii(ras, dir.file("MODEL/n.FDP"), rec));
  const std::string before = ReadText(dir.file("MODEL/n.FDP"));
  struct TCase {
    const char* Name;
    float DeltaX;
    std::int32_t Nx;
    bool Truncate;
    std::string Message;
  } cases[] = {
      {"increment 1e-7 off", 0.5f + 1e-7f, 6, false, "FD-parameters do not match"},
      {"other column count", 0.5f, 5, false, "FD-parameters do not match"},
      {"file cut short", 0.5f, 6, true, "error during reading file " + ras},
      {"missing file", 0.5f, 6, false, "ascii file " + dir.file("ASCII/none.ras") + " does not exist"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFDParameterRecord m = rec;
    // Floats near 0.5 are about 6e-8 apart, so adding 1e-7 really moves the increment, by two
    // steps or about 1.2e-7. Changing the record rather than the file makes the file look foreign.
    m.DeltaX = c.DeltaX, m.Nx = c.Nx;
    std::string file = ras;
    if (c.Truncate) {
      const std::string text = ReadText(ras);
      file = dir.file("ASCII/CUT.ras");
      // Half of the text keeps the header line intact. The parameters still match, and the failure
      // arises later, while the values are being read.
      std::ofstream(file, std::ios::binary) << text.substr(0, text.size() / 2);
    }
    if (std::string(c.Name) == "missing file") file = dir.file("ASCII/none.ras");
    Dialogs::Reset();
    EXPECT_FALSE(ImportFDRasterFromAscii(file, dir.file("MODEL/n.FDP"), m));
    // The cut copy has its own path, which is not yet known when the table is built, so the
    // expected text is put together here.
    EXPECT_EQ(Dialogs::LastText(), c.Truncate ? "error during reading file " + file : c.Message);
    EXPECT_EQ(ReadText(dir.file("MODEL/n.FDP")), before);
  }
  // 0.5 + 1e-7 is a different float from 0.5 only by more than 1e-8.
  EXPECT_GT(std::fabs((0.5f + 1e-7f) - 0.5f), 1e-8f);
}

TEST_F(RasterConversions, RasterBecomesADataFile) {
  TRasterValueNaming naming;
  naming.WaveCode = 10;
  const std::string data = dir.file("ROHDATA/R.DAT");
  ASSERT_TRUE(ConvertRasterFileToDataFile(dir.file("MODEL/m.FDS"), data, 1, false, naming));
  // The conversion leaves the description of the new file in Header: a trace per raster column and
  // a sample per row.
  EXPECT_EQ(Header.TraceCount, 7);
  EXPECT_EQ(Header.SamplesPerTrace, 11);
  EXPECT_EQ(Header.ValueDimension, "vp (m/s)");
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  // Zeros are left out of the minimum, unless the first value is 0 as here.
  EXPECT_NEAR(Header.AmplitudeZeroLevel, 12.2 / 2, 1e-4);
  // The largest value is 2 * (6 + 10 / 100) = 12.2 and the smallest 0, so the scale is 4096
  // divided by the whole range.
  EXPECT_NEAR(Header.PlotScale, 4096 / 12.2, 1e-2);
  platform::TBinaryFile f(data);
  ASSERT_TRUE(f.OpenRead(TraceRecordLength()));
  // Samples start at index 1, which is why 11 of them need 12 slots: s[5] is row 4.
  std::vector<float> s(12);
  // Records are read in sequence, so three reads leave column 2 in the buffer.
  for (int t = 0; t < 3; ++t) ReadTraceRecord(f, s.data(), 11);
  EXPECT_NEAR(s[5], 2 * (2 + 0.04), 1e-5);
  EXPECT_TRUE(std::filesystem::exists(dir.file("ROHDATA/R.PAR")));
  // A foreign .FDR (impossible counts) or a missing raster is refused first.
  TFDParameterRecord bad = rec;
  bad.Nz = 70000;
  bool failed = false;
  // Overwrites m.FDR while the rasters stay good, so the refusal comes from the counts alone.
  // Conversions that need the valid model have to run before this point.
  WriteFDParameterFile(bad, "m", false, {}, failed);
  Dialogs::Reset();
  EXPECT_FALSE(ConvertRasterFileToDataFile(dir.file("MODEL/m.FDS"), dir.file("ROHDATA/B.DAT"), 1, false, naming));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA/B.DAT")));
  EXPECT_FALSE(Dialogs::LastText().empty());
  EXPECT_FALSE(ConvertRasterFileToDataFile(dir.file("MODEL/x.FDS"), dir.file("ROHDATA/B.DAT"), 1, false, naming));
  EXPECT_EQ(Dialogs::LastText(), "rasterfile " + dir.file("MODEL/x.FDS") + " not found");
}

TEST_F(RasterConversions, MixTakesTheModelBelowTheLowestBoundary) {
  TRasterValueNaming naming;
  // A.DAT carries c + r / 100 and B.DAT twice that, so a sample of the mix shows which source it
  // was taken from.
  ASSERT_TRUE(ConvertRasterFileToDataFile(dir.file("MODEL/m.FDP"), dir.file("A.DAT"), 1, false, naming));
  ASSERT_TRUE(ConvertRasterFileToDataFile(dir.file("MODEL/m.FDS"), dir.file("B.DAT"), 1, false, naming));
  // Index raster: layer 1 above row 6, layer 2 from row 6 down.
  std::string text;
  std::vector<float> col(11);
  for (int c = 0; c <= 6; ++c) {
    // The highest layer number marks the part to be taken from the second data file; the change
    // falls between samples 6 and 7 of a trace.
    for (int r = 0; r <= 10; ++r) col[static_cast<std::size_t>(r)] = r < 6 ? 1.0f : 2.0f;
    AppendRasterIntegerColumn(text, col.data(), 11, 12);
  }
  std::ofstream(dir.file("MODEL/i.FDI"), std::ios::binary) << text;
  ASSERT_TRUE(MixRasterFileWithLayerBoundaries(dir.file("A.DAT"), dir.file("B.DAT"), dir.file("MODEL/i.FDI"),
                                               dir.file("ROHDATA/MIX.DAT")));
  platform::TBinaryFile f(dir.file("ROHDATA/MIX.DAT"));
  ASSERT_TRUE(f.OpenRead(TraceRecordLength()));
  std::vector<float> s(12);
  ReadTraceRecord(f, s.data(), 11);
  ReadTraceRecord(f, s.data(), 11); // column 1
  EXPECT_NEAR(s[6], 1.05, 1e-5);     // row 5: raster A
  EXPECT_NEAR(s[7], 2 * 1.06, 1e-5); // row 6: model B
  EXPECT_NEAR(s[11], 2 * 1.10, 1e-5);
}

TEST_F(RasterConversions, DataFileBecomesTheDummyRayTracingRaster) {
  TRasterValueNaming naming;
  const std::string data = dir.file("ROHDATA/V.DAT");
  ASSERT_TRUE(ConvertRasterFileToDataFile(dir.file("MODEL/m.FDS"), data, 1, false, naming));
  // The caller's header globals stay as they were.
  Header.TraceCount = 123;
  std::string raster;
  // The raster's path comes back through the second argument.
  ASSERT_TRUE(ConvertDataFileToDummyRaster(data, raster)) << Dialogs::LastText();
  EXPECT_EQ(Header.TraceCount, 123);
  EXPECT_EQ(raster, dir.file("MODEL/dummy.fdp"));
  // 11 values a column: a line of ten and a line of one, 7 columns.
  const std::string fdi = ReadText(dir.file("MODEL/dummy.fdi"));
  // A field of 12 characters holding layer number 1, followed by the start of the next field.
  EXPECT_EQ(fdi.substr(0, 14), "           1  ");
  EXPECT_EQ(ReadText(raster).size(), fdi.size());
  // Python reads both in 12-character fields: the samples of the profile.
  const std::string out = dir.file("dummy.txt"), py = dir.file("dummy.py");
  // The script cuts the lines at fixed widths instead of splitting at blanks, which also works
  // when neighbouring fields touch.
  std::ofstream(py) << "import numpy as np\n"
                       "def fields(name):\n"
                       "  return np.array([float(l[k:k+12]) for l in open(name).read().splitlines()"
                       " for k in range(0,len(l),12)])\n"
                       "v=fields('" << raster << "')\n"
                       "i=fields('" << dir.file("MODEL/dummy.fdi") << "')\n"
                       "open('" << out << "','w').write(' '.join(repr(float(x)) for x in [len(v),len(i),i.min(),i.max()]+list(v)))\n";
  if (std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "numpy not available";
  std::ifstream in(out);
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  ASSERT_EQ(v.size(), 4u + 77);
  EXPECT_EQ(v[0], 77);
  EXPECT_EQ(v[1], 77);
  EXPECT_EQ(v[2], 1);
  EXPECT_EQ(v[3], 1);
  for (int c = 0; c <= 6; ++c)
    for (int r = 0; r <= 10; ++r) EXPECT_NEAR(v[4 + 11 * c + r], 2 * (c + r / 100.0), 1e-4) << c << " " << r;
  // The parameter record: the profile's range, depth step the trace
  // increment, a travel-time raster.
  TFDParameterRecord d;
  ASSERT_TRUE(ReadFDParameterFile(d, dir.file("MODEL/dummy.FDR")));
  EXPECT_FLOAT_EQ(d.XMin, 10);
  EXPECT_FLOAT_EQ(d.XMax, 13);
  EXPECT_FLOAT_EQ(d.ZMin, 1);
  EXPECT_FLOAT_EQ(d.ZMax, 6);
  EXPECT_FLOAT_EQ(d.DeltaX, 0.5f);
  EXPECT_EQ(d.Nx, 6);
  EXPECT_EQ(d.Nz, 10);
  EXPECT_EQ(d.Ny, 0);
  EXPECT_EQ(d.SourceType, -1);
  EXPECT_EQ(d.WaveCode, 0);
  // A profile that cannot be read writes nothing new.
  Dialogs::Reset();
  // A marker value: a failed conversion must leave the output argument alone.
  std::string other = "kept";
  EXPECT_FALSE(ConvertDataFileToDummyRaster(dir.file("ROHDATA/none.DAT"), other));
  EXPECT_EQ(other, "kept");
}

TEST(TomographyCoverage, MaskRules) {
  // 5 columns of 5 cells; c marks covered cells.
  const auto grid = [](std::initializer_list<const char*> rows) {
    std::vector<std::vector<float>> g(5, std::vector<float>(5, 0));
    int s = 0;
    for (const char* row : rows) {
      for (int t = 0; t < 5; ++t) g[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)] = row[t] == 'c';
      ++s;
    }
    return g;
  };
  // The reverse of grid: writes the mask row by row with a slash after each, so that it can be
  // compared with a drawing.
  const auto text = [](const std::vector<std::vector<std::uint8_t>>& m) {
    std::string out;
    for (std::size_t s = 0; s < 5; ++s) {
      for (std::size_t t = 0; t < 5; ++t) out += m[t][s] ? 'c' : '.';
      out += '/';
    }
    return out;
  };
  const std::vector<bool> all(5, true), none(5, false);
  const std::vector<std::int32_t> flat(5, 0);
  struct Case {
    const char* name;
    std::vector<std::vector<float>> coverage;
    // Per column, the index of the first cell below the topography. With 2 in column 1, cell 2 is
    // marked if the column lies inside the rays, while the columns with 0 gain nothing.
    std::vector<std::int32_t> top;
    std::vector<bool> inside;
    std::string mask;
  };
  const Case cases[] = {
      {"an enclosed hole is covered", grid({"ccccc", "ccccc", "cc.cc", "ccccc", "ccccc"}), flat, all,
       "ccccc/ccccc/ccccc/ccccc/ccccc/"},
      {"a column without coverage keeps all but its bridged top cell",
       grid({"cc.cc", "cc.cc", "cc.cc", "cc.cc", "cc.cc"}), flat, all, "ccccc/cc.cc/cc.cc/cc.cc/cc.cc/"},
      {"no bridge without covered tops on both sides", grid({".cccc", ".cccc", ".cccc", ".cccc", ".cccc"}), flat,
       all, ".cccc/.cccc/.cccc/.cccc/.cccc/"},
      {"the cell below the topography inside the rays", grid({".....", ".....", ".....", ".....", "....."}),
       {0, 2, 0, 0, 0}, all, "...../...../.c.../...../...../"},
      {"outside the rays it is not", grid({".....", ".....", ".....", ".....", "....."}), {0, 2, 0, 0, 0}, none,
       "...../...../...../...../...../"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(TomographyCoverageMask(c.coverage, c.top, c.inside)), c.mask) << c.name;
}

TEST_F(RasterConversions, TomographyResultIsCutToTheCoveredArea) {
  // Coverage: column 3 (x 11.5) has no rays at all, the rest is covered.
  std::string text;
  std::vector<float> col(11);
  for (int c = 0; c <= 6; ++c) {
    // An empty column between covered neighbours is the bridging rule from MaskRules, this time on
    // real files.
    for (int r = 0; r <= 10; ++r) col[static_cast<std::size_t>(r)] = c == 3 ? 0.0f : 5.0f;
    AppendRasterColumn(text, col.data(), 11, 12, 4);
  }
  std::ofstream(dir.file("MODEL/cov.FDP"), std::ios::binary) << text;
  // The coverage raster needs a parameter file of its own name; it has the same geometry as the
  // model, so a copy will do.
  std::filesystem::copy_file(dir.file("MODEL/m.FDR"), dir.file("MODEL/cov.FDR"));
  TRasterValueNaming naming;
  ASSERT_TRUE(ConvertRasterFileToDataFile(dir.file("MODEL/cov.FDP"), dir.file("COV.DAT"), 2, false, naming));
  const std::string result = dir.file("ROHDATA/TOMO.DAT");
  ASSERT_TRUE(ConvertRasterFileToDataFile(dir.file("MODEL/m.FDS"), result, 1, false, naming));
  TTomographyParameterRecord tor{};
  // The rays span the full profile from 10 to 13, and the topography passed below is flat, one
  // zero per column.
  tor.XMin = 10, tor.RayXMin = 10, tor.RayXMax = 13;
  // A marker that must still be there after the call, although the call reads the headers of two
  // data files.
  Header.TraceCount = 99;
  ASSERT_TRUE(RestrictTomographyModelToCoveredArea(dir.file("COV.DAT"), result, std::vector<std::int32_t>(7, 0), tor))
      << Dialogs::LastText();
  EXPECT_EQ(Header.TraceCount, 99);
  // Header still describes the caller's data here, so the parameters of the result are loaded
  // before its record length is asked for. The result file was changed in place.
  ASSERT_TRUE(ReadParameterFileOf(result));
  platform::TBinaryFile f(result);
  ASSERT_TRUE(f.OpenRead(TraceRecordLength()));
  std::vector<float> s(12);
  // Ends with column 3 in the buffer, the one without rays; column 2 is checked on the way.
  for (int t = 0; t <= 3; ++t) {
    ReadTraceRecord(f, s.data(), 11);
    if (t == 2) EXPECT_NEAR(s[6], 2 * (2 + 0.05), 1e-5); // covered: kept
  }
  EXPECT_NEAR(s[1], 2 * 3.0, 1e-5); // the bridged top cell
  for (int r = 2; r <= 11; ++r) EXPECT_EQ(s[static_cast<std::size_t>(r)], 0) << r;
}

} // namespace
