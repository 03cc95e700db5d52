#include "modelling/FDRasterFiles.h"

#include "model/FDParameterFile.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Dialogs;
using testsupport::ReadText;
using testsupport::TempDir;

class RasterFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDirectory = dir.str();
    std::filesystem::create_directories(dir.path() / "MODEL");
    Dialogs::EnableTestMode();
    Dialogs::Reset();
  }
  // A raster of nx + 1 columns, value = column + row / 1000.
  std::string Raster(int nx, int nz, int width, int decimals) {
    std::string text;
    std::vector<float> col(static_cast<std::size_t>(nz) + 1);
    for (int c = 0; c <= nx; ++c) {
      for (int r = 0; r <= nz; ++r) col[static_cast<std::size_t>(r)] = static_cast<float>(c) + r / 1000.0f;
      AppendRasterColumn(text, col.data(), nz + 1, width, decimals);
    }
    return text;
  }
  TempDir dir;
};

TEST_F(RasterFiles, FieldsKeepTheirWidth) {
  struct TCase {
    double V;
    int W, D;
    const char* Text;
  } cases[] = {
      {1.5, 12, 4, "      1.5000"},
      {-0.25, 8, 2, "   -0.25"},
      {0.0, 12, 8, "  0.00000000"},
      {-0.0, 12, 4, "      0.0000"},
      {123456789.0, 12, 4, " 1.23457E+08"}, // too wide for 12 with 4 decimals
      {-1234567.0, 8, 2, "-1.2E+06"},
      {99999.99, 8, 2, "99999.99"},
  };
  for (const TCase& c : cases) {
    const std::string s = RasterField(c.V, c.W, c.D);
    EXPECT_EQ(s, c.Text) << c.V;
    EXPECT_EQ(s.size(), static_cast<std::size_t>(c.W));
  }
  EXPECT_EQ(RasterIntegerField(7.4, 12), "           7");
}

// The column writer formats its fields in place: its text is, byte for
// byte, that of the field formatter (the C library's fixed-point text, or
// the exponent form) with the column's line breaks, over values of every
// size, both signs of zero, rounding ties, values too wide for the field,
// infinities and not-a-number, in every width and precision the rasters
// use; the same for layer numbers.
TEST_F(RasterFiles, ColumnsAreTheFieldFormatterTextByteForByte) {
  std::vector<float> values = {0.0f, -0.0f, 0.125f, -0.125f, 0.375f, 2.5f, -2.5f, 0.5f, 1.5f, 1e-9f, -1e-9f,
                               -0.00004f, 0.00005f, 99999.99f, 99999.995f, -9999.995f, 1234567.0f, -1234567.0f,
                               123456789.0f, 1e30f, -3e38f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::nanf(""), 1.0f / 3, 2.0f / 3};
  std::uint32_t random = 12345;
  for (int k = 0; k < 200000; ++k) {
    random = random * 1664525u + 1013904223u;
    const float unit = static_cast<float>(random >> 8) / static_cast<float>(1 << 24);
    random = random * 1664525u + 1013904223u;
    const int exponent = static_cast<int>(random >> 27) - 12; // 1e-12 .. 1e19
    values.push_back((random & 1 ? -1.0f : 1.0f) * unit * std::pow(10.0f, static_cast<float>(exponent)));
    // Values on a grid of hundredths and below: the ties of rounding.
    values.push_back(static_cast<float>(static_cast<std::int32_t>(random >> 12) - (1 << 19)) / 8.0f);
  }
  const int n = static_cast<int>(values.size());
  for (const auto [width, decimals] : {std::pair{12, 4}, {12, 8}, {12, 5}, {8, 2}, {12, 0}}) {
    SCOPED_TRACE(std::to_string(width) + " characters, " + std::to_string(decimals) + " decimals");
    std::string expected;
    for (int i = 0; i < n; ++i) {
      expected += RasterField(values[static_cast<std::size_t>(i)], width, decimals);
      if ((i + 1) % 10 == 0 || i + 1 == n) expected += "\r\n";
    }
    std::string text = "before";
    AppendRasterColumn(text, values.data(), n, width, decimals);
    ASSERT_EQ(text.size(), expected.size() + 6);
    for (std::size_t at = 0; at < expected.size(); ++at)
      ASSERT_EQ(text[at + 6], expected[at]) << "at byte " << at;
  }
  std::string expected;
  for (int i = 0; i < n; ++i) {
    expected += RasterIntegerField(values[static_cast<std::size_t>(i)], 12);
    if ((i + 1) % 10 == 0 || i + 1 == n) expected += "\r\n";
  }
  std::string text;
  AppendRasterIntegerColumn(text, values.data(), n, 12);
  EXPECT_TRUE(text == expected);
  // Read back, each field is the value the library's own reader makes of
  // its text.
  for (const auto [width, decimals] : {std::pair{12, 4}, {12, 8}, {8, 2}}) {
    SCOPED_TRACE("read back, " + std::to_string(width) + " characters, " + std::to_string(decimals) + " decimals");
    std::string raster;
    AppendRasterColumn(raster, values.data(), n, width, decimals);
    const std::string file = dir.file("MODEL/back.FDP");
    std::ofstream(file, std::ios::binary) << raster;
    TRasterColumnReader reader;
    ASSERT_TRUE(reader.Open(file, width));
    std::vector<float> back(values.size());
    ASSERT_TRUE(reader.ReadColumn(back.data(), n));
    for (int i = 0; i < n; ++i) {
      const std::size_t line = static_cast<std::size_t>(i / 10) * static_cast<std::size_t>(10 * width + 2);
      const char* field = raster.data() + line + static_cast<std::size_t>(i % 10 * width);
      const char* from = field;
      while (*from == ' ') ++from;
      double v = 0;
      std::from_chars(from, field + width, v);
      const float single = static_cast<float>(v);
      ASSERT_EQ(std::memcmp(&back[static_cast<std::size_t>(i)], &single, 4), 0)
          << std::string(field, static_cast<std::size_t>(width));
    }
  }
}

// The column reader takes what the layout allows: fields of the width cut
// from each line, blanks before the number, fixed or exponent form, lines
// ended by CR LF or LF, a short last line of a column, a file without a
// last line end; an empty or unreadable field is 0, and a column the file
// does not hold whole is filled with 0.
TEST_F(RasterFiles, TheColumnReaderTakesWhatTheLayoutAllows) {
  const std::string file = dir.file("MODEL/in.FDP");
  std::ofstream(file, std::ios::binary) << "      1.5000     -2.2500 1.23457E+08\r\n"
                                           "           7\n"
                                           "    abc     \r\n"
                                           "            \r\n"
                                           "  0.00000001     12.5";
  TRasterColumnReader reader;
  ASSERT_TRUE(reader.Open(file, 12));
  std::vector<float> col(4, -1.0f);
  ASSERT_TRUE(reader.ReadColumn(col.data(), 4));
  EXPECT_EQ(col, (std::vector<float>{1.5f, -2.25f, 123457000.0f, 7.0f}));
  ASSERT_TRUE(reader.ReadColumn(col.data(), 1));
  EXPECT_EQ(col[0], 0.0f); // "abc"
  ASSERT_TRUE(reader.ReadColumn(col.data(), 1));
  EXPECT_EQ(col[0], 0.0f); // a field of blanks
  ASSERT_TRUE(reader.ReadColumn(col.data(), 2));
  EXPECT_EQ(col[0], 1e-8f);
  EXPECT_EQ(col[1], 12.5f);
  col.assign(3, -1.0f);
  EXPECT_FALSE(reader.ReadColumn(col.data(), 3));
  EXPECT_EQ(col, std::vector<float>(3, 0.0f));
  EXPECT_FALSE(reader.Open(dir.file("MODEL/missing.FDP"), 12));
  // 8-character fields.
  std::ofstream(file, std::ios::binary) << " 1500.00 3000.50\r\n";
  ASSERT_TRUE(reader.Open(file, 8));
  ASSERT_TRUE(reader.ReadColumn(col.data(), 2));
  EXPECT_EQ(col[0], 1500.0f);
  EXPECT_EQ(col[1], 3000.5f);
}

// Columns read side by side on four threads are those read one by one: in
// the writers' layout, in a file whose lines end in LF only, with a field
// holding a line end, and in a file that ends before its last column (the
// columns it lacks are 0).
TEST_F(RasterFiles, ColumnsReadSideBySideAreThoseReadOneByOne) {
  constexpr int kRows = 37, kColumns = 300;
  std::vector<float> values(static_cast<std::size_t>(kRows) * kColumns);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(std::sin(0.37 * i) * 1000 / (1 + i % 7));
  std::string raster;
  for (int c = 0; c < kColumns; ++c) AppendRasterColumn(raster, values.data() + c * kRows, kRows, 12, 4);
  std::string lf = raster;
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  std::string broken = raster;
  broken[5000] = '\n';
  const std::string cut = raster.substr(0, raster.size() - 300);
  for (const auto& [name, text] : {std::pair{"writer's layout", raster}, {"LF only", lf}, {"a line end inside", broken},
                                   {"cut short", cut}}) {
    SCOPED_TRACE(name);
    const std::string file = dir.file("MODEL/cols.FDP");
    std::ofstream(file, std::ios::binary) << text;
    TRasterColumnReader one, four;
    ASSERT_TRUE(one.Open(file, 12));
    ASSERT_TRUE(four.Open(file, 12));
    std::vector<float> a(values.size(), -1.0f), b(values.size(), -2.0f);
    bool whole = true;
    for (int c = 0; c < kColumns; ++c) whole = one.ReadColumn(a.data() + c * kRows, kRows) && whole;
    EXPECT_EQ(four.ReadColumns(b.data(), kRows, kColumns, 4), whole);
    EXPECT_EQ(whole, std::string(name) != "cut short");
    EXPECT_TRUE(a == b);
    if (std::string(name) == "writer's layout") {
      for (std::size_t i = 0; i < values.size(); ++i) ASSERT_NEAR(b[i], values[i], 1.5e-4) << i; // 4 decimals, then single precision
      // What follows the columns is read after them.
      EXPECT_FALSE(four.ReadColumn(b.data(), 1));
    }
  }
}

TEST_F(RasterFiles, ColumnLayoutSizesAndNumpyReadsThemBack) {
  // Nz 9: one line of 120 characters a column; Nz 10: a second line of one value.
  EXPECT_EQ(Raster(0, 9, 12, 4).size(), 122u);
  const std::string ten = Raster(1, 10, 12, 4);
  EXPECT_EQ(ten.size(), 2u * (122 + 14));
  EXPECT_EQ(ten.substr(122, 14), "      0.0100\r\n");
  // 100 x 50 values in 12 characters: 61,000 bytes, as the check expects.
  const std::string big = Raster(99, 49, 12, 4);
  EXPECT_EQ(big.size(), 61000u);
  EXPECT_EQ(ExpectedRasterFileSize(99, 49, 1, 12), 61000);
  // 64-bit: a 3D raster beyond 4 GB.
  EXPECT_EQ(ExpectedRasterFileSize(2000, 1999, 200, 12), 2001LL * (12 * 2000 + 2 * 200) * 200);
  for (int w : {12, 8}) {
    const std::string file = dir.file("r" + std::to_string(w) + ".FDP");
    std::ofstream(file, std::ios::binary) << Raster(4, 10, w, 2);
    const std::string out = file + ".txt", py = file + ".py";
    std::ofstream(py) << "import numpy as np\n"
                         "a=np.genfromtxt('" << file << "',delimiter=[" << w << "]*10)\n"
                         "v=a[~np.isnan(a)]\n"
                         "open('" << out << "','w').write(' '.join('%.4f'%x for x in v))\n";
    if (std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "numpy not available";
    std::ifstream in(out);
    std::vector<double> v;
    for (double d; in >> d;) v.push_back(d);
    ASSERT_EQ(v.size(), 5u * 11);
    for (int c = 0; c <= 4; ++c)
      for (int r = 0; r <= 10; ++r) EXPECT_NEAR(v[static_cast<std::size_t>(c * 11 + r)], c + r / 1000.0, 0.006);
    // The column reader cuts the same fields.
    TRasterColumnReader reader;
    ASSERT_TRUE(reader.Open(file, RasterWidthOfFile(file)));
    std::vector<float> col(11);
    for (int c = 0; c <= 4; ++c) {
      ASSERT_TRUE(reader.ReadColumn(col.data(), 11));
      EXPECT_NEAR(col[10], c + 0.01, 0.006);
    }
    EXPECT_FALSE(reader.ReadColumn(col.data(), 11));
    EXPECT_EQ(RasterWidthOfFile(file), w);
  }
}

TEST_F(RasterFiles, CommunicationFilePerModeAndWaveCode) {
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  const std::string p = dir.str();
  struct TCase {
    int Mode, Wave;
    std::string Line7, Line8, Line12;
  } cases[] = {
      {1, 10, p + "/ASCII/out.PWZ", p + "/ASCII/out.PUX", p + "/ASCII/out.PHZ"},
      {2, 11, p + "/ROHDATA/outPT.DAT", p + "/ROHDATA/outEY.DAT", p + "/ROHDATA/outHZ.DAT"},
      {3, 12, p + "/ROHDATA/outSH.DAT", p + "/ROHDATA/outEY.DAT", p + "/ROHDATA/outHZ.DAT"},
      {4, 0, p + "/ASCII/out.EX", p + "/ASCII/out.EY", p + "/ASCII/out.HZ"},
      {0, 5, p + "/ASCII/out.EX", p + "/ASCII/out.EY", p + "/ASCII/out.HZ"},
  };
  for (const TCase& c : cases) {
    rec.OutputType = c.Mode, rec.WaveCode = c.Wave;
    const auto lines = FDCommunicationLines("mod", "out", rec, false);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], p + "/MODEL/mod.FDR");
    EXPECT_EQ(lines[5], p + "/MODEL/mod.FDI");
    EXPECT_EQ(lines[6], c.Line7) << c.Mode;
    EXPECT_EQ(lines[7], c.Line8) << c.Mode;
    EXPECT_EQ(lines[11], c.Line12) << c.Mode;
  }
  // 80 characters: cut to 74 in the ROHDATA lines only.
  const std::string name(80, 'a');
  rec.OutputType = 2;
  EXPECT_EQ(FDCommunicationLines("m", name, rec, true)[6], p + "/ROHDATA/" + std::string(74, 'a') + "EX.DAT");
  EXPECT_EQ(FDCommunicationLines("m", name, rec, true)[12], p + "/MODEL/" + name + ".FA1");
  rec.OutputType = 5;
  EXPECT_EQ(FDCommunicationLines("m", name, rec, false)[6], p + "/ASCII/" + name + ".EX");
  bool failed = true;
  WriteFDCommunicationFile("mod", "out", rec, false, failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(ReadText(dir.file("FDEM.DAT")).substr(0, p.size() + 16), p + "/MODEL/mod.FDR\r\n");
  Settings.ProgramDirectory = dir.file("none");
  WriteFDCommunicationFile("mod", "out", rec, false, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during saving fd-communication file " + dir.file("none") + "/FDEM.DAT");
}

TEST_F(RasterFiles, CheckFindsMissingAndWrongSizedRasters) {
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  rec.Nx = 4, rec.Nz = 10, rec.DeltaX = 0.5f;
  rec.WaveCode = 10;
  const std::string base = dir.file("MODEL/m");
  bool failed = false;
  CheckFDRasterFiles("m", rec, {}, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "rasterfile " + base + ".FDP not found");
  for (const char* ext : {".FDP", ".FDS", ".FDD"}) std::ofstream(base + ext, std::ios::binary) << Raster(4, 10, 12, 4);
  failed = false;
  CheckFDRasterFiles("m", rec, {}, failed);
  EXPECT_FALSE(failed);
  std::ofstream(base + ".FDD", std::ios::binary) << Raster(3, 10, 12, 4);
  TFDParameterRecord fileRec;
  InitFDParameterRecord(fileRec);
  fileRec.Nx = 3, fileRec.Nz = 10, fileRec.DeltaX = 0.75f;
  std::vector<std::string> lines = FDParameterFileLines(fileRec, false, {});
  std::string t;
  for (auto& l : lines) t += l + "\r\n";
  std::ofstream(base + ".FDR", std::ios::binary) << t;
  CheckFDRasterFiles("m", rec, {}, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "size of rasterfile " + base +
                                     ".FDD not correct - please check raster increment; act Nx: 5; act Nz: 11; "
                                     "act dx: 0.5000; file Nx: 4; file Nz: 11; file dx: 0.7500");
  // A network travel-time raster: an 8-character velocity raster with a
  // 12-character layer index.
  rec.SourceType = -1;
  std::ofstream(base + ".FDP", std::ios::binary) << Raster(4, 10, 8, 2);
  std::ofstream(base + ".FDI", std::ios::binary) << Raster(4, 10, 12, 0);
  TRasterCheckContext network;
  network.NetworkRayTracing = true;
  failed = false;
  CheckFDRasterFiles("m", rec, network, failed);
  EXPECT_FALSE(failed) << Dialogs::LastText();
  EXPECT_EQ(RasterFieldWidth, 8);
  RasterFieldWidth = 12;
}

TEST_F(RasterFiles, CriticalIncrementsAndVelocityRange) {
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  float dx = 0, dt = 0, lmax = 0;
  ComputeDeltaXCrit(dx, dt, 0.1f, 0.3f, 100, lmax, rec);
  EXPECT_FLOAT_EQ(dx, 0.125f);
  EXPECT_NEAR(dt, 0.2083, 1e-4);
  EXPECT_FLOAT_EQ(lmax, 3.0f);
  rec.DimensionCode = 11;
  ComputeDeltaXCrit(dx, dt, 0.1f, 0.3f, 100, lmax, rec);
  EXPECT_FLOAT_EQ(dx, 1.0f / 12);
  ComputeDeltaXCrit(dx, dt, 0.1f, 0.3f, 0, lmax, rec);
  EXPECT_EQ(dx, 0.0f);
  EXPECT_EQ(dt, 0.0f);
  rec.WaveCode = 10;
  EXPECT_FLOAT_EQ(ComputeDeltaTCrit(1, 2000, rec), 0.25f);
  auto model = NewModelRecord();
  Pt(model->Layers[1], 1).Par[0] = 4, Pt(model->Layers[1], 1).Par[1] = 1;
  Pt(model->Layers[2], 1).Par[0] = 9, Pt(model->Layers[2], 1).Par[1] = 1;
  TModelParameterRange r = GetModelParameterRange(*model, 0);
  EXPECT_FLOAT_EQ(r.VMin, 0.1f);
  EXPECT_FLOAT_EQ(r.VMax, 0.15f);
  model->Topography = 1;
  EXPECT_FLOAT_EQ(GetModelParameterRange(*model, 0).VMax, 0.3f);
  Pt(model->Layers[2], 1).Par[1] = 800;
  r = GetModelParameterRange(*model, 10);
  EXPECT_FLOAT_EQ(r.VMin, 1);
  EXPECT_FLOAT_EQ(r.VMax, 800);
}

} // namespace
