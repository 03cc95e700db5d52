// The names of the 3D window's exports, the world file of a cut picture
// (read back by gdalinfo beside a TIFF written here) and the print bands.
#include "model/Settings.h"
#include "platform/ImageFiles.h"
#include "platform/SafeRewrite.h"
#include "support/TempDir.h"
#include "volume3d/CutExportNames.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

TEST(CutExportNames, FromTheVolumeFileAndThePositionText) {
  const struct {
    const char* File;
    const char* Position;
    bool Profile;
    const char* Expected;
  } cases[] = {
      // Only the file part upper-cased; blanks kept; ":" and "." made "_".
      {"/p/ROHDATA/survey 1.dat", "x: 12.5", false, "SURVEY 1_x_ 12_5"},
      {"C:\\data\\grid.3d.dat", "t: 40", false, "GRID_3D_t_ 40"},
      {"/p/a.dat", "y: 1,5/2", false, "A_y_ 1_5_2"},
      // Nothing of a name leads out of the folder.
      {"/p/..dat", "t: 1", false, "__t_ 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CutExportName(c.File, c.Position, c.Profile), c.Expected) << c.File << " " << c.Position;
  // The profile files keep at most 76 characters: a base of 74 with a text
  // of 8 characters is cut to 67; the other exports keep it whole.
  const std::string base(74, 'B');
  const std::string position = "x: 12.50"; // 8 characters
  const std::string profile = CutExportName("/p/" + base + ".DAT", position, true);
  EXPECT_EQ(profile, std::string(67, 'B') + "_x_ 12_50");
  EXPECT_EQ(profile.size(), 76u);
  EXPECT_EQ(CutExportName("/p/" + base + ".DAT", position, false), base + "_x_ 12_50");
}

TEST(CutExportNames, WorldFileLinesAsGdalReadsThem) {
  // 200 points at 0.05 m shown in 400 pixels: 0.025 m a pixel.
  TCutWorldFile w;
  w.CutWidthPoints = 200, w.CutHeightPoints = 40;
  w.HorizontalIncrement = 0.05, w.VerticalIncrement = 0.5;
  w.XOrigin = 10, w.YOrigin = 100;
  w.BitmapWidth = 400, w.BitmapHeight = 80;
  const std::string text = CutWorldFileText(w);
  EXPECT_EQ(text, "        0.0250000000\r\n0.0000000000\r\n0.0000000000\r\n       -0.2500000000\r\n"
                  "        9.9750000000\r\n      119.7500000000\r\n");

  testsupport::TempDir dir;
  const std::string tif = dir.str() + "/CUT_t_ 40.tif";
  QImage picture(w.BitmapWidth, w.BitmapHeight, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(platform::SaveImageFile(picture, tif, platform::TImageFileFormat::Tiff));
  ASSERT_TRUE(platform::WriteFileSafely(dir.str() + "/CUT_t_ 40.tfw", text));
  if (!std::filesystem::exists("/usr/bin/gdalinfo")) GTEST_SKIP() << "gdalinfo is not installed";
  const std::string command = "/usr/bin/gdalinfo '" + tif + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  pclose(pipe);
  // GDAL names the pixel's corner, the world file its centre.
  EXPECT_NE(out.find("Size is 400, 80"), std::string::npos) << out;
  EXPECT_NE(out.find("Pixel Size = (0.025000000000000,-0.250000000000000)"), std::string::npos) << out;
  EXPECT_NE(out.find("Origin = (9.962500000000000,119.875000000000000)"), std::string::npos) << out;
}

TEST(CutExportNames, PrintBands) {
  const auto saved = Settings.MaxBitmapPixels;
  Settings.MaxBitmapPixels = 100000000;
  const struct {
    int Width, Height, Bands, BitmapBand, BitmapHeight;
  } cases[] = {
      {1000, 2500, 3, 834, 2502}, // the height raised until divisible
      {3200, 1200, 3, 400, 1200}, // wide pictures in strips below 500 rows
      {800, 999, 1, 999, 999},
      {800, 1000, 2, 500, 1000},
  };
  for (const auto& c : cases) {
    const TPrintBands b = ComputePrintBands(c.Width, c.Height);
    EXPECT_EQ(b.BandCount, c.Bands) << c.Width << "x" << c.Height;
    EXPECT_EQ(b.BitmapBandHeight, c.BitmapBand) << c.Width << "x" << c.Height;
    EXPECT_EQ(b.BitmapHeight, c.BitmapHeight) << c.Width << "x" << c.Height;
    EXPECT_EQ(b.PrinterBandHeight * b.BandCount, b.PrinterHeight);
  }
  // Held to the largest bitmap: both sides shrink by one factor.
  Settings.MaxBitmapPixels = 1000000;
  const TPrintBands b = ComputePrintBands(4000, 2000);
  EXPECT_LE(double(b.BitmapWidth) * b.BitmapHeight, 1000000.0 + b.BitmapWidth * b.BandCount);
  EXPECT_GT(b.XRatio, 1.0);
  // A print size at the int limit is held to 2^28 printer pixels; the height
  // is still raised to whole bands.
  for (const int side : {2147483647, 2147483646}) {
    const TPrintBands far = ComputePrintBands(side, side);
    EXPECT_EQ(far.PrinterWidth, 1 << 28);
    EXPECT_GE(far.PrinterHeight, 1 << 28);
    EXPECT_LT(far.PrinterHeight, (1 << 28) + far.BandCount);
    EXPECT_EQ(far.PrinterBandHeight * far.BandCount, far.PrinterHeight);
    EXPECT_DOUBLE_EQ(far.XRatio, double(1 << 28) / far.BitmapWidth);
  }
  Settings.MaxBitmapPixels = saved;
}

TEST(CutExportNames, PrintBlocksOfSeveralFiles) {
  // 7 files on 3 windows: 3 pages, the last with one file and two empty names.
  const std::string names[7] = {"A", "B", "C", "D", "E", "F", "G"};
  EXPECT_EQ(PrintBlockCount(7, 3), 3);
  EXPECT_EQ(PrintBlockCount(6, 3), 2);
  EXPECT_EQ(PrintBlockCount(7, 0), 0);
  EXPECT_EQ(PrintBlockFileName(names, 7, 3, 2, 1), "D");
  EXPECT_EQ(PrintBlockFileName(names, 7, 3, 3, 1), "G");
  EXPECT_EQ(PrintBlockFileName(names, 7, 3, 3, 2), "");
  EXPECT_EQ(PrintBlockFileName(names, 7, 3, 3, 3), "");
}

} // namespace
