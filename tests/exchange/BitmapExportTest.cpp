// The bitmap export: picture size and interpolation factors, the world
// file, and pictures read back by independent readers (gdalinfo for the
// geotransform, python3-pil for PCX; each skipped with a message when the
// tool is missing).
#include "ImportFixture.h"

#include "exchange/BitmapExport.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace importtest;
using platform::Dialogs;

namespace {

std::string Shell(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p))
    out += buffer;
  const int s = pclose(p);
  status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

bool HasTool(const std::string& tool) {
  int status = 0;
  Shell("command -v " + tool + " >/dev/null 2>&1", status);
  return status == 0;
}

class BitmapExportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ProgramDataDirectory = dir.str();
    std::filesystem::create_directories(dir.path() / "SRC");
  }
  std::string WriteProfile(int traces, int samples) {
    testsupport::TSyntheticProfile p;
    p.Folder = (dir.path() / "SRC").string();
    p.Samples = samples;
    p.Traces = traces;
    p.TimeIncrement = 0.5f;
    p.TraceIncrement = 0.25f;
    p.Sample = [](int t, int i) { return static_cast<float>((t * 13 + i * 7) % 200 - 100); };
    p.Parameters = [] { Header.XStart = 10; };
    return testsupport::WriteSyntheticProfile(p);
  }
};

TEST_F(BitmapExportTest, SizesAndInterpolationFactors) {
  Header.TraceCount = 800;
  Header.SamplesPerTrace = 512;
  DisplayWindows.AxisMarginLeft = DisplayWindows.AxisMarginTop = DisplayWindows.AxisMarginRight = 0;
  PlotSettings.ShowDepthAxis = false;
  TBitmapExportOptions o;
  TBitmapLayout l = ComputeBitmapLayout(o);
  EXPECT_EQ(l.X, 800);
  EXPECT_EQ(l.Y, 512);
  EXPECT_EQ(l.Width, 804);
  EXPECT_EQ(l.Fx, 1);
  EXPECT_EQ(l.Fy, 1);

  Header.TraceCount = 300;
  Header.TraceIncrement = 0.5f;
  Header.TimeIncrement = 1;
  o.AutoSize = false;
  o.XSize = o.YSize = 1000;
  l = ComputeBitmapLayout(o);
  EXPECT_EQ(l.Fx, 4);
  EXPECT_EQ(l.Fy, 3);
  EXPECT_DOUBLE_EQ(l.TraceIncrement, 0.15);
  EXPECT_DOUBLE_EQ(l.TimeIncrement, 0.512);
}

TEST_F(BitmapExportTest, AnOversizedPictureStopsTheExportBeforeAnythingIsDrawn) {
  const std::string input = WriteProfile(3, 10);
  TBitmapExportOptions o;
  o.AutoSize = false;
  o.XSize = 33000;
  o.YSize = 100;
  Dialogs::QueueAnswer(platform::mrAbort);
  std::int32_t x = 0, y = 0;
  EXPECT_EQ(ExportBitmap(input, Original("BIG.BMP"), o, x, y), TBitmapExportResult::StopExport);
  EXPECT_EQ(Dialogs::LastText(), kBitmapTooBigMessage);
  EXPECT_FALSE(std::filesystem::exists(Original("BIG.BMP")));
}

TEST_F(BitmapExportTest, AGivenLargerSizeIsDrawnFromTheExpandedProfile) {
  const std::string input = WriteProfile(40, 60);
  TBitmapExportOptions o;
  o.AutoSize = false;
  o.XSize = 80;
  o.YSize = 120;
  o.WorldFile = true;
  std::int32_t x = 0, y = 0;
  ASSERT_EQ(ExportBitmap(input, Original("BIG.BMP"), o, x, y), TBitmapExportResult::Written)
      << Dialogs::LastText();
  const QImage image(QString::fromStdString(Original("BIG.BMP")));
  EXPECT_EQ(image.width(), 80);
  EXPECT_EQ(image.height(), 120);
  // The expanded scratch profile is gone again.
  EXPECT_FALSE(std::filesystem::exists(dir.file("BITMAPEXPORT.DAT")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("BITMAPEXPORT.PAR")));
}

TEST_F(BitmapExportTest, PicturesWithWorldFilesInEveryFormat) {
  const std::string input = WriteProfile(40, 60);
  TBitmapExportOptions o;
  o.WorldFile = true;
  for (int format = 0; format < 4; ++format) {
    SCOPED_TRACE(format);
    o.Format = format;
    const std::string output = Original("PIC" + BitmapExtension(format));
    std::int32_t x = 0, y = 0;
    ASSERT_EQ(ExportBitmap(input, output, o, x, y), TBitmapExportResult::Written) << Dialogs::LastText();
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 60);
    const std::string world = WorldFileName(output, format);
    EXPECT_EQ(world.substr(world.size() - 4), format == 1 ? ".jgw" : ".tfw");
    const Bytes b = testsupport::ReadAllBytes(world);
    const std::string text(b.begin(), b.end());
    EXPECT_NE(text.find("\r\n0.0000000000\r\n0.0000000000\r\n"), std::string::npos);
    if (format < 3) {
      const QImage image(QString::fromStdString(output));
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image.width(), 40);
      EXPECT_EQ(image.height(), 60);
    }
  }
  // Without axes the picture is the data area: one pixel per trace and sample.
  EXPECT_EQ(WorldFileText(40, 60).substr(0, 22), "        0.2500000000\r\n");

  if (!HasTool("gdalinfo")) {
    GTEST_SKIP() << "gdalinfo is not installed";
  }
  int status = 0;
  const std::string info = Shell("gdalinfo '" + Original("PIC.TIF") + "' 2>&1", status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_NE(info.find("Size is 40, 60"), std::string::npos) << info;
  // The world file names the centre of the upper-left pixel (the profile's
  // start, the last sample's time); gdal reports its corner.
  EXPECT_NE(info.find("Origin = (9.875000000000000,29.750000000000000)"), std::string::npos) << info;
  EXPECT_NE(info.find("Pixel Size = (0.250000000000000,-0.500000000000000)"), std::string::npos) << info;

  const std::string pil =
      Shell("/usr/bin/python3 -c \"import sys\ntry:\n from PIL import Image\nexcept ImportError:\n "
            "sys.exit(2)\nprint(Image.open(sys.argv[1]).size)\" '" +
                Original("PIC.PCX") + "' 2>&1",
            status);
  if (status == 2) GTEST_SKIP() << "python3-pil is not installed";
  EXPECT_EQ(pil, "(40, 60)\n");
}

} // namespace
