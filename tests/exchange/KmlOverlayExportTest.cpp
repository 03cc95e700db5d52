// The KML export of a profile: the overlay box after its swaps, the icon
// colours, left-out zero samples and escaped names, each file read back by
// the system python's XML parser (skipped with a message without python3).
#include "ImportFixture.h"

#include "exchange/KmlOverlayExport.h"

#include <cstdio>

using namespace importtest;
using platform::Dialogs;

namespace {

// The python XML parser's reading of file: the tag and text of every element.
std::string ParseXml(const std::string& file, int& status) {
  // The single quotes round the file name carry blanks, & and < through the shell, so the name
  // must not contain a single quote itself. The split at '}' takes the namespace off each tag, and
  // 2>&1 puts python's error text into the result, where a failing check prints it.
  const std::string command =
      "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as E\n"
      "for e in E.parse(sys.argv[1]).iter(): print(e.tag.split('}')[-1], (e.text or '').strip())\" '" +
      file + "' 2>&1";
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buffer[512];
  while (p && std::fgets(buffer, sizeof buffer, p))
    out += buffer;
  // A pipe that did not open or a process that did not exit normally gives -1. The shell's own 127
  // for a command it can't find passes through, and the tests skip on it.
  const int s = p ? pclose(p) : -1;
  status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

class KmlOverlayExportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    std::filesystem::create_directories(dir.path() / "SRC");
  }
  // Writes six traces of five samples and also sets the global ProfileRange, which gives the
  // traces the distances 10, 20 and so on to 60. Call it before the box or the export is asked
  // for.
  std::string WriteSlice() {
    testsupport::TSyntheticProfile p;
    p.Folder = (dir.path() / "SRC").string();
    p.Traces = 6;
    p.Samples = 5;
    p.TraceIncrement = 10;
    p.TimeIncrement = 10;
    // One trace is all zeros, which gives the five samples that IgnoreZeroValues is expected to
    // leave out.
    p.Sample = [](int t, int i) { return t == 2 ? 0.0f : static_cast<float>(t + i); };
    const std::string file = testsupport::WriteSyntheticProfile(p);
    // From distance 10 to 60.
    ProfileRange.ProfileStart = 10;
    ProfileRange.ProfileEnd = 60;
    return file;
  }
};

TEST_F(KmlOverlayExportTest, TheOverlayBoxIsOrderedAndTheFileParses) {
  const std::string input = WriteSlice();
  TKmlBox box;
  // With default options the latitude runs along the distance, 10 to 60, and the longitude along
  // the time, 0 to (5 - 1) * 10 = 40.
  ASSERT_TRUE(KmlBoxOf(input, {}, box));
  EXPECT_DOUBLE_EQ(box.North, 60);
  EXPECT_DOUBLE_EQ(box.South, 10);
  EXPECT_DOUBLE_EQ(box.East, 40);
  EXPECT_DOUBLE_EQ(box.West, 0);

  // The blank, & and angle brackets would break the XML if they were written unescaped; the parser
  // hands them back as plain text.
  const std::string output = Original("R&D <1>.kml");
  ASSERT_TRUE(ExportKmlOverlay(input, "slice & pick.bmp", output, {})) << Dialogs::LastText();
  int status = 0;
  const std::string parsed = ParseXml(output, status);
  if (status == 127) GTEST_SKIP() << "python3 is not installed";
  ASSERT_EQ(status, 0) << parsed;
  EXPECT_NE(parsed.find("name R&D <1>.KML\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("href slice & pick.bmp\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("north 60.0000000000\n"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("west 0.0000000000\n"), std::string::npos) << parsed;
}

TEST_F(KmlOverlayExportTest, SingleIconsLeaveOutZerosWhenAsked) {
  // KML orders a colour as alpha, blue, green, red: FF, 00, 80, FF.
  EXPECT_EQ(KmlColor(255, 128, 0), "FF0080FF");
  const std::string input = WriteSlice();
  TKmlOverlayOptions o;
  o.SingleIcons = true;
  o.LatitudeIsX = false;
  ASSERT_TRUE(ExportKmlOverlay(input, "", Original("ICONS.KML"), o));
  // The same options object is used again, so the two files differ only in the treatment of zeros.
  o.IgnoreZeroValues = true;
  ASSERT_TRUE(ExportKmlOverlay(input, "", Original("SOME.KML"), o));
  int status = 0;
  const std::string all = ParseXml(Original("ICONS.KML"), status);
  if (status == 127) GTEST_SKIP() << "python3 is not installed";
  ASSERT_EQ(status, 0) << all;
  const std::string some = ParseXml(Original("SOME.KML"), status);
  // The parser prints one line per element, so each placemark counts once. Stepping at past a
  // match keeps find from returning the same position forever.
  const auto count = [](const std::string& s) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = s.find("Placemark", at)) != std::string::npos; ++at)
      ++n;
    return n;
  };
  // 6 traces * 5 samples give 30 icons; without the five zeros 25 remain.
  EXPECT_EQ(count(all), 30u);
  EXPECT_EQ(count(some), 25u);
  EXPECT_NE(all.find("scale 1.000\n"), std::string::npos);
  // "y-coord": the latitude is the time, the longitude the distance.
  EXPECT_NE(all.find("coordinates 60.0000000000,   0.0000000000\n"), std::string::npos) << all.substr(0, 400);
}

} // namespace
