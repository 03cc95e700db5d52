// The KML and DXF files of the line map's lines: which traces, in which
// coordinate order, the entity counts and layers, the pick circles, and
// that a failed export leaves no file behind. Where xmllint, ogrinfo or
// python3 with ezdxf are installed they read the files too.
#include "geometry/LineExports.h"

#include "geometry/GeoConversions.h"
#include "geometry/LineMap.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using testsupport::ReadText;

// Small profiles are written to a temporary folder, exported as KML or DXF, and the resulting text
// is searched for exact fragments, including their CRLF line ends. Line writes a profile and
// enters it in the global LineMap, which the exporters use together with LineExportOptions, so
// both must be filled before an export is called. The fixture resets these globals before and
// after each test. Two tests finally hand their files to external programs through ToolPresent and
// RunTool, and end as skipped where a program is missing.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  // The search goes on behind each match, so overlapping matches count once. The part must not be
  // empty, or the position would never advance.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// Exit status 0 counts as present; the output is thrown away to keep the test log readable.
bool ToolPresent(const std::string& check) { return std::system((check + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a command and gives its output.
std::string RunTool(const std::string& command, const std::string& scratch) {
  // Error output goes into the same scratch file, so an expected empty result also means that no
  // warning was printed. A failing command adds its exit note, which breaks an exact comparison.
  const int rc = std::system((command + " >" + scratch + " 2>&1").c_str());
  return ReadText(scratch) + (rc == 0 ? "" : "\n(exit " + std::to_string(rc) + ")");
}

class LineExportsTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    LineMap = TLineMapState{};
    LineExportOptions = TLineExportOptions{};
    // The closing slash is needed because file names are joined directly to this folder.
    LineMap.LineDirectory = dir.str() + "/";
    // This range does not clip an export: the two-line DXF test has x values up to 100 and still
    // expects all of them.
    LineMap.MapXMin = 0, LineMap.MapYMin = 0, LineMap.MapXMax = 10, LineMap.MapYMax = 10;
  }
  void TearDown() override {
    LineMap = TLineMapState{};
    LineExportOptions = TLineExportOptions{};
  }
  void Line(const std::string& name, int traces, std::function<void(int, double&, double&)> receiver) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = name;
    p.Traces = traces;
    p.Receiver = std::move(receiver);
    testsupport::WriteSyntheticProfile(p);
    LineMap.InputLines.push_back(name);
    LineMap.MapLineCount = static_cast<std::int32_t>(LineMap.InputLines.size());
  }
  std::string Out(const std::string& name) const { return dir.file(name); }

  testsupport::TempDir dir;
};

TEST_F(LineExportsTest, KmlPlacemarksOfEveryNthTraceInLatitudeOrder) {
  Line("A.00T", 10, [](int t, double& x, double& y) { x = 49 + t / 100.0, y = 8 + t / 100.0; });
  // With 10 traces this selects 3, 6 and 9, hence three placemarks.
  LineExportOptions.KmlNthTrace = 3;
  // The name holds &, < and > because it is also written into the KML, where these characters must
  // be escaped.
  ASSERT_TRUE(WriteKmlForAllChosenLines(Out("R&D <1>.KML")));
  const std::string kml = ReadText(Out("R&D <1>.KML"));
  EXPECT_EQ(Count(kml, "<Placemark>"), 3);
  // "x-coord" holds the latitude: longitude (receiver y) first.
  for (int t : {3, 6, 9}) {
    char expected[96];
    std::snprintf(expected, sizeof expected, "<coordinates>%15.10f,%15.10f</coordinates>\r\n", 8 + t / 100.0,
                  49 + t / 100.0);
    EXPECT_NE(kml.find(expected), std::string::npos) << expected;
  }
  EXPECT_NE(kml.find("<name>R&amp;D &lt;1&gt;.KML</name>"), std::string::npos);
  EXPECT_NE(kml.find("<color>FFFF0000</color>"), std::string::npos);
  // The closing tag with its CRLF is 8 characters long, so nothing may follow it.
  EXPECT_EQ(kml.rfind("</kml>\r\n"), kml.size() - 8);

  LineExportOptions.KmlNthTrace = 1;
  // Now x is written first: trace 1 gives 49.01, then 8.01, the reverse of the order above.
  LineExportOptions.KmlLatitudeIsY = true;
  ASSERT_TRUE(WriteKmlForAllChosenLines(Out("B.KML")));
  const std::string second = ReadText(Out("B.KML"));
  EXPECT_EQ(Count(second, "<Placemark>"), 10);
  EXPECT_NE(second.find("<coordinates>  49.0100000000,   8.0100000000</coordinates>"), std::string::npos);

  // GTEST_SKIP leaves the test at once, so the checks that need no tool stand before it, and
  // without xmllint the ogrinfo check is not reached either.
  if (!ToolPresent("xmllint --version")) {
    GTEST_SKIP() << "xmllint not installed: the KML is not checked by it";
  }
  // The quotes keep the shell from acting on the &, < and > in the name. For a well-formed file
  // xmllint --noout prints nothing.
  EXPECT_EQ(RunTool("xmllint --noout '" + Out("R&D <1>.KML") + "'", Out("xmllint.txt")), "");
  if (!ToolPresent("ogrinfo --version")) GTEST_SKIP() << "ogrinfo not installed: the KML is not read by GDAL";
  const std::string info = RunTool("ogrinfo -ro -al -so '" + Out("B.KML") + "'", Out("ogrinfo.txt"));
  EXPECT_NE(info.find("Feature Count: 10"), std::string::npos) << info;
}

TEST_F(LineExportsTest, UtmToDegreesByTheChosenZone) {
  double e = 0, n = 0;
  std::string zone;
  bool failed = false;
  LatLonToUtm(49.0, 8.4, e, n, zone, failed);
  ASSERT_FALSE(failed);
  // Northing goes into x and easting into y, matching the default order in which x holds the
  // latitude.
  Line("A.00T", 1, [=](int, double& x, double& y) { x = n, y = e; });
  LineExportOptions.KmlUtmToDegree = true;
  // Longitude 8.4 lies in zone 32, which spans 6 to 12 degrees east; the zone name is given in
  // lower case.
  LineExportOptions.KmlZone = "utm32n";
  ASSERT_TRUE(WriteKmlForAllChosenLines(Out("U.KML")));
  const std::string kml = ReadText(Out("U.KML"));
  const auto at = kml.find("<coordinates>");
  ASSERT_NE(at, std::string::npos);
  double lon = 0, lat = 0;
  // 13 is the length of the opening tag. The %lf conversions skip the padding blanks, and
  // longitude comes first.
  ASSERT_EQ(std::sscanf(kml.c_str() + at + 13, "%lf,%lf", &lon, &lat), 2);
  EXPECT_NEAR(lat, 49.0, 1e-6);
  EXPECT_NEAR(lon, 8.4, 1e-6);
}

TEST_F(LineExportsTest, DxfLinesAndPointsOfTwoLines) {
  Line("A.00T", 100, [](int t, double& x, double& y) { x = t, y = 0; });
  Line("B.00T", 100, [](int t, double& x, double& y) { x = t, y = 5; });
  LineExportOptions.DxfLines = true;
  ASSERT_TRUE(WriteDxfForAllChosenLines(Out("L.DXF"), false));
  const std::string lines = ReadText(Out("L.DXF"));
  // 100 traces make 99 segments per line, 198 together. The group code 0 in the pattern keeps LINE
  // from matching inside a longer word.
  EXPECT_EQ(Count(lines, "  0\r\nLINE\r\n"), 198);
  // Group 8 is the layer, here the line's number, so each line's segments can be told apart.
  EXPECT_EQ(Count(lines, "  8\r\n1\r\n"), 99);
  EXPECT_EQ(Count(lines, "  8\r\n2\r\n"), 99);
  EXPECT_NE(lines.find("  1\r\nAC1009\r\n"), std::string::npos);
  // Groups 10 and 20 are the start point and 11 is the end's x: the first segment runs from trace
  // 1 to trace 2.
  EXPECT_NE(lines.find(" 10\r\n      1.000000\r\n 20\r\n      0.000000\r\n 11\r\n      2.000000\r\n"),
            std::string::npos);
  LineExportOptions.DxfLines = false;
  LineExportOptions.DxfDifferentColors = true;
  ASSERT_TRUE(WriteDxfForAllChosenLines(Out("P.DXF"), false));
  const std::string points = ReadText(Out("P.DXF"));
  EXPECT_EQ(Count(points, "  0\r\nPOINT\r\n"), 200);
  // Group 62 is the colour; with different colours on, the 100 points of just one line carry
  // colour 2.
  EXPECT_EQ(Count(points, " 62\r\n2\r\n"), 100);
  EXPECT_EQ(Count(points, "CIRCLE"), 0);

  if (!ToolPresent("python3 -c 'import ezdxf'"))
    GTEST_SKIP() << "python3 with ezdxf not installed: the DXF is not read by it";
  const std::string script = Out("check.py");
  // The script prints the numbers of lines and points, then of audit errors, so the closing 0 in
  // both expected outputs means that ezdxf found none.
  testsupport::WriteText(script,
                         "import sys, ezdxf\n"
                         "from ezdxf import recover\n"
                         "doc, auditor = recover.readfile(sys.argv[1])\n"
                         "msp = doc.modelspace()\n"
                         "print(len(msp.query('LINE')), len(msp.query('POINT')), len(auditor.errors))\n");
  EXPECT_EQ(RunTool("python3 " + script + " " + Out("L.DXF"), Out("ezdxf.txt")), "198 0 0\n");
  EXPECT_EQ(RunTool("python3 " + script + " " + Out("P.DXF"), Out("ezdxf.txt")), "0 200 0\n");
}

TEST_F(LineExportsTest, PickCirclesByCodeInOrderOfFirstOccurrence) {
  Line("A.00T", 2, [](int t, double& x, double& y) { x = t, y = 0; });
  // Code 3 occurs first, so its circles at x = 1 and x = 3 precede the one of code 1 at x = 2,
  // although that pick was added second.
  for (auto [code, x] : {std::pair{3, 1.0}, {1, 2.0}, {3, 3.0}}) {
    TPickRecord p{};
    p.Code = code;
    p.RecX = x;
    AppendPick(LineMap.MapPicks, LineMap.MapPickCount, p);
  }
  LineExportOptions.DxfRadius = "2.5";
  ASSERT_TRUE(WriteDxfForAllChosenLines(Out("C.DXF"), true));
  const std::string dxf = ReadText(Out("C.DXF"));
  // ASSERT, because the positions taken below mean something only if there are three circles.
  ASSERT_EQ(Count(dxf, "CIRCLE"), 3);
  const auto first = dxf.find("CIRCLE"), second = dxf.find("CIRCLE", first + 1),
             third = dxf.find("CIRCLE", second + 1);
  EXPECT_NE(dxf.find(" 10\r\n      1.000000", first), std::string::npos);
  EXPECT_LT(dxf.find(" 10\r\n      3.000000"), third);
  EXPECT_GT(dxf.find(" 10\r\n      2.000000", first), third);
  EXPECT_NE(dxf.find(" 40\r\n      2.500000"), std::string::npos);
  // The end record is 10 characters long with its two CRLFs, so it must close the file.
  EXPECT_EQ(dxf.rfind("  0\r\nEOF\r\n"), dxf.size() - 10);
}

TEST_F(LineExportsTest, AFailedConversionSkipsThePointOnceReported) {
  // Degrees: trace 3 lies beyond 90 degrees of latitude.
  Line("A.00T", 5, [](int t, double& x, double& y) { x = t == 3 ? 95 : 49 + t / 1000.0, y = 8.4; });
  LineExportOptions.DxfLines = true;
  LineExportOptions.DxfUtmConversion = true;
  LineMap.MapXMin = 49, LineMap.MapYMin = 8, LineMap.MapXMax = 49.1, LineMap.MapYMax = 8.5;
  ASSERT_TRUE(WriteDxfForAllChosenLines(Out("F.DXF"), false));
  const std::string dxf = ReadText(Out("F.DXF"));
  // 1-2 and 4-5: the line starts again after the bad point.
  EXPECT_EQ(Count(dxf, "LINE\r\n"), 2);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(), kGeographicRangeMessage);
  EXPECT_EQ(dxf.find(" 10\r\n     95."), std::string::npos);
}

// Lines given by their full names, from folders other than the list's
// (the line-position view always lists them so), are exported from where
// they lie.
TEST_F(LineExportsTest, FullNamesFromOtherFoldersAreExported) {
  // A folder name of 120 characters and one with a blank: long paths and blanks must reach the
  // exporters whole.
  const std::string deep = dir.str() + "/" + std::string(120, 'd') + "/two words/PROCDATA";
  std::filesystem::create_directories(deep);
  for (const std::string& folder : {dir.str() + "/other", deep}) {
    std::filesystem::create_directories(folder);
    testsupport::TSyntheticProfile p;
    p.Folder = folder;
    p.Name = "LINE.00T";
    p.Traces = 4;
    p.Receiver = [](int t, double& x, double& y) { x = t, y = 0; };
    testsupport::WriteSyntheticProfile(p);
  }
  for (std::int32_t mode : {1, 3}) {
    SCOPED_TRACE(mode);
    LineMap.LineChoiceMode = mode;
    // This folder does not exist, so putting it in front of a full name would make the export
    // fail. Both lines also share one file name and differ only by folder.
    LineMap.LineDirectory = dir.str() + "/nowhere/";
    LineMap.InputLines = {dir.str() + "/other/LINE.00T", deep + "/LINE.00T"};
    LineMap.MapLineCount = 2;
    LineExportOptions.DxfLines = false;
    ASSERT_TRUE(WriteDxfForAllChosenLines(Out("FULL.DXF"), false));
    const std::string dxf = ReadText(Out("FULL.DXF"));
    // Two lines of four traces give 8 points, 4 of them on layer 2.
    EXPECT_EQ(Count(dxf, "POINT\r\n"), 8);
    EXPECT_EQ(Count(dxf, "  8\r\n2\r\n"), 4);
    ASSERT_TRUE(WriteKmlForAllChosenLines(Out("FULL.KML")));
    EXPECT_EQ(Count(ReadText(Out("FULL.KML")), "<Placemark>"), 8);
  }
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(LineExportsTest, AMissingDataFileLeavesNoFileAndTheOldOneAsItWas) {
  Line("A.00T", 3, [](int t, double& x, double& y) { x = t, y = 0; });
  // Listed by hand without writing a profile, after a line that can be read.
  LineMap.InputLines.push_back("GONE.00T");
  LineMap.MapLineCount = 2;
  testsupport::WriteText(Out("OLD.KML"), "previous");
  EXPECT_FALSE(WriteKmlForAllChosenLines(Out("OLD.KML")));
  EXPECT_EQ(ReadText(Out("OLD.KML")), "previous");
  EXPECT_FALSE(WriteDxfForAllChosenLines(Out("NEW.DXF"), false));
  EXPECT_FALSE(std::filesystem::exists(Out("NEW.DXF")));
  const auto& shown = platform::Dialogs::Shown();
  // Two failed exports with two messages each: first the data file that could not be opened, then
  // the output that was not written.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].Text, "error during assigning datafile " + dir.str() + "/GONE.00T");
  EXPECT_EQ(shown[1].Text, "the export has stopped - " + Out("OLD.KML") + " has not been written");
  // Only the scratch-free folder is left: the profile, its header, OLD.KML.
  int files = 0;
  // A leftover temporary output or a half-written NEW.DXF would raise the count above 3.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 3);
}

TEST_F(LineExportsTest, AnOutputThatCannotBeWrittenIsReported) {
  Line("A.00T", 3, [](int t, double& x, double& y) { x = t, y = 0; });
  // The folder in this path is never created, so the output cannot be opened, and the message must
  // name the full path.
  const std::string target = dir.file("nofolder/X.KML");
  EXPECT_FALSE(WriteKmlForAllChosenLines(target));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening outputfile " + target);
}

} // namespace
