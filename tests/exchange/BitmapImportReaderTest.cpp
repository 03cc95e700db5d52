// Scanned section pictures imported through the engine: a 3 x 2 picture
// gives three traces of two samples, the mean of red, green and blue times
// the input scaling, from a PNG and a BMP written by python3-pil (skipped
// when it is not installed) and from a bitmap built byte by byte; a file that
// is no picture is refused and writes nothing.
#include "ImportFixture.h"
#include "SonarBytes.h"

#include "exchange/BitmapImportReader.h"
#include "platform/Dialogs.h"

#include <cstdlib>

using namespace importtest;
using platform::Dialogs;

namespace {

// Pixel (column, row) of the 3 x 2 test picture, and its expected sample.
constexpr std::uint32_t kPixels[2][3] = {{0xFFFFFF, 0x1E3C5A, 0x000000}, {0xFF0000, 0x030303, 0x0000FF}};
constexpr float kMeans[2][3] = {{255, 60, 0}, {85, 3, 85}};

// The interpreter that has PIL, or "" when none has.
std::string PythonWithPil() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(python) + " -c \"import PIL\" >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return "";
}

class BitmapImportReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "BITMAP";
    Header.InputScaling = 2;
    Header.TimeIncrement = 0.5f;
  }
  std::string Written() const {
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return f;
    return "";
  }
  std::vector<TWrittenTrace> Import(const std::string& name, bool expectOk = true) {
    Choose({name});
    const bool ok = Run(50);
    EXPECT_EQ(ok, expectOk) << Dialogs::LastText();
    return ok ? ReadProfile(Raw(Written())) : std::vector<TWrittenTrace>{};
  }
  void ExpectTestPicture(const std::vector<TWrittenTrace>& traces) {
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(Header.SamplesPerTrace, 2);
    EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
    for (int column = 0; column < 3; ++column) {
      const TWrittenTrace& t = traces[static_cast<std::size_t>(column)];
      EXPECT_EQ(t.Header.TraceNumber, column + 1);
      EXPECT_EQ(t.Header.EnsembleNumber, 1);
      for (int row = 0; row < 2; ++row)
        EXPECT_FLOAT_EQ(t.Samples[static_cast<std::size_t>(row)], kMeans[row][column] * 2)
            << "column " << column << " row " << row;
    }
  }
};

TEST_F(BitmapImportReaderTest, PicturesWrittenByPil) {
  const std::string python = PythonWithPil();
  if (python.empty()) GTEST_SKIP() << "python3-pil is not installed: no PNG or BMP written by it to read";
  for (const char* name : {"SECTION.png", "SECTION.bmp"}) {
    SCOPED_TRACE(name);
    ResetImportProject(dir.path());
    Header.InputScaling = 2;
    Header.TimeIncrement = 0.5f;
    std::string script = "from PIL import Image\nim = Image.new('RGB', (3, 2))\n";
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 3; ++column) {
        const std::uint32_t c = kPixels[row][column];
        script += "im.putpixel((" + std::to_string(column) + ", " + std::to_string(row) + "), (" +
                  std::to_string(c >> 16) + ", " + std::to_string(c >> 8 & 0xFF) + ", " +
                  std::to_string(c & 0xFF) + "))\n";
      }
    script += "im.save('" + Original(name) + "')\n";
    testsupport::WriteText(dir.file("make.py"), script);
    ASSERT_EQ(std::system((python + " " + dir.file("make.py")).c_str()), 0);
    ExpectTestPicture(Import(name));
  }
}

TEST_F(BitmapImportReaderTest, BitmapBuiltByteByByte) {
  testsupport::WriteAllBytes(Original("SCAN.BMP"),
                             Bitmap24(3, 2, [](int column, int row) { return kPixels[row][column]; }));
  ExpectTestPicture(Import("SCAN.BMP"));
}

TEST_F(BitmapImportReaderTest, AFileThatIsNoPictureWritesNothing) {
  Bytes cut = Bitmap24(3, 2, [](int, int) { return 0xFFFFFFu; });
  cut.resize(20);
  testsupport::WriteAllBytes(Original("CUT.BMP"), cut);
  testsupport::WriteText(Original("TEXT.BMP"), "no picture at all");
  for (const char* name : {"CUT.BMP", "TEXT.BMP", "MISSING.BMP"}) {
    SCOPED_TRACE(name);
    Import(name, false);
    EXPECT_NE(Dialogs::LastText().find("error during assigning import file " + Original(name)),
              std::string::npos)
        << Dialogs::LastText();
    EXPECT_EQ(Written(), "");
  }
}

} // namespace
