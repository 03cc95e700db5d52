// The DXF export: entities per layer, lines between the picks of a layer,
// extents of the exported picks, and colours DXF accepts for any code.
#include "interpretation/PickExportsDxf.h"
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickFiles.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

// Fixture that collects picks through Add, exports them into the ASCII folder of a temporary
// project and reads the file back as group pairs. The hooks are global and are put back to their
// defaults before each test.
class Dxf : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    PickExportHooks = TPickExportHooks{};
    Settings.ProjectDirectory = dir.str();
    Settings.PickPlaces = 10;
    Settings.PickDecimalPlaces = 2;
    std::filesystem::create_directories(dir.path() / "ASCII");
  }
  // The position goes into the receiver coordinates, from which the export takes x and y. Fields
  // not given here stay zero.
  void Add(double x, double y, double t, std::int32_t code) {
    TPickRecord p{};
    p.RecX = x;
    p.RecY = y;
    p.Time = t;
    p.Code = code;
    AppendPick(set, count, p);
  }
  // Group code / value pairs of the written file.
  std::vector<std::pair<int, std::string>> Groups(const std::string& name) {
    // An ASCII DXF file alternates a line with the group code and a line with its value, so the
    // lines are taken in twos.
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::ReadTextLines(dir.file("ASCII/" + name), lines));
    std::vector<std::pair<int, std::string>> g;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      std::string v = lines[i + 1];
      // Numbers are written right-aligned in their field; without the blanks they can be compared
      // as plain text.
      v.erase(0, v.find_first_not_of(' '));
      g.emplace_back(std::stoi(lines[i]), v);
    }
    return g;
  }
  testsupport::TempDir dir;
  TotalLineGraphRecord set;
  std::int32_t count = 0;
};

TEST_F(Dxf, PointsSitOnTheirCodesLayersWithValidColours) {
  Add(1, 2, 10, 5);
  Add(3, 4, 20, -7);
  Add(5, 6, 30, 5);
  // Codes 300 and -7 are legal layer names but lie outside the DXF colour numbers 1 to 255.
  Add(7, 8, 40, 300);
  TDxfOptions o;
  // With 0 the z coordinate is the time of the pick, which the extents below confirm with 40.00.
  o.Values.Depths = 0;
  bool error = true;
  ExportPicksDxf(count, set, error, "P", 1, o);
  ASSERT_FALSE(error);
  const auto g = Groups("P.dxf");
  std::map<std::string, int> perLayer;
  std::map<std::string, std::string> colour;
  for (std::size_t i = 0; i + 2 < g.size(); ++i)
    if (g[i] == std::pair<int, std::string>{0, "POINT"}) {
      // The export writes the layer directly after the entity name and the colour after that, so
      // both are found by their distance from the POINT pair.
      ++perLayer[g[i + 1].second];
      colour[g[i + 1].second] = g[i + 2].second;
    }
  EXPECT_EQ(perLayer, (std::map<std::string, int>{{"5", 2}, {"-7", 1}, {"300", 1}}));
  EXPECT_EQ(colour["5"], "5");
  // 256 means that an entity takes the colour of its layer, which any DXF reader accepts.
  EXPECT_EQ(colour["-7"], "256");
  EXPECT_EQ(colour["300"], "256");
  // Extents: x 1..7, y 2..8, z (times) 10..40.
  const auto at = std::find(g.begin(), g.end(), std::pair<int, std::string>{9, "$EXTMAX"});
  ASSERT_NE(at, g.end());
  // The header variable is followed by its x, y and z pairs, so + 1 is the largest x and + 3 the
  // largest z.
  EXPECT_EQ((at + 1)->second, "7.00");
  EXPECT_EQ((at + 3)->second, "40.00");
  EXPECT_EQ(g.back(), (std::pair<int, std::string>{0, "EOF"}));
}

TEST_F(Dxf, LinesJoinTheExportedPicksOfALayer) {
  // Only pick 9 has code 2. Of the exported picks 3, 6 and 9 the first two share a layer and are
  // joined; pick 9 has no partner, which leaves a single line.
  for (int i = 1; i <= 9; ++i)
    Add(i, 0, i, i == 9 ? 2 : 1);
  TDxfOptions o;
  o.OutputType = 1;
  o.Values.Depths = 0;
  bool error = true;
  ExportPicksDxf(count, set, error, "L", 3, o); // picks 3, 6 (code 1) and 9 (code 2)
  ASSERT_FALSE(error);
  const auto g = Groups("L.dxf");
  EXPECT_EQ(std::count(g.begin(), g.end(), std::pair<int, std::string>{0, "LINE"}), 1);
  const auto min = std::find(g.begin(), g.end(), std::pair<int, std::string>{9, "$EXTMIN"});
  // Pick 1 is not exported, so the smallest x is 3 and not 1.
  EXPECT_EQ((min + 1)->second, "3.00");
  ExportPicksDxf(count, set, error, "", 1, o);
  EXPECT_EQ(platform::Dialogs::LastText(), "file name not specified");
}

} // namespace

namespace {

TEST_F(Dxf, SeveralFilesGoOnOneLayerEachInFileOrder) {
  std::filesystem::create_directories(dir.path() / "LINEDATA");
  // The names are out of alphabetical order on purpose. Layer 1 must belong to C, the first in the
  // list handed to the export.
  for (const char* name : {"C", "A", "B"}) {
    TotalLineGraphRecord one;
    std::int32_t n = 0;
    for (int i = 0; i < 2; ++i) {
      TPickRecord p{};
      // The x values name the file: C has character code 67 and starts at 670, A starts at 650.
      p.RecX = name[0] * 10.0 + i;
      p.Code = 77; // replaced by the file's number
      AppendPick(one, n, p);
    }
    bool error = false;
    WritePickFile(n, one, error, name);
    ASSERT_FALSE(error);
  }
  TDxfOptions o;
  o.UsePickCode = false; // merged files have their layers all the same
  bool error = true;
  ExportSeveralPickFilesDxf({"C.PCK", "A.PCK", "B.PCK"}, error, "M", 1, o);
  ASSERT_FALSE(error);
  std::vector<std::string> layers;
  std::map<std::string, std::string> firstX;
  const auto g = Groups("M.dxf");
  for (std::size_t i = 0; i + 2 < g.size(); ++i)
    if (g[i] == std::pair<int, std::string>{0, "POINT"}) {
      const std::string layer = g[i + 1].second;
      // A layer is noted when it differs from the one before, so the result 1, 2, 3 also proves
      // that the points of a file stand together.
      if (layers.empty() || layers.back() != layer) layers.push_back(layer);
      // emplace leaves an existing entry alone, so the x of the first point on a layer is kept. It
      // follows the layer and the colour.
      firstX.emplace(layer, g[i + 3].second);
    }
  EXPECT_EQ(layers, (std::vector<std::string>{"1", "2", "3"}));
  // An independent reader: ezdxf finds two points on each file's layer.
  if (std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "/usr/bin/python3 with ezdxf not installed (Debian python3-ezdxf)";
  const std::string script = "import ezdxf, collections; d = ezdxf.readfile('" + dir.file("ASCII/M.dxf") +
                             "'); c = collections.Counter(e.dxf.layer for e in d.modelspace() "
                             "if e.dxftype() == 'POINT'); print(sorted(c.items()))";
  std::string out;
  // Error output is joined to the normal output, so a Python failure appears in the text of the
  // failed comparison.
  if (FILE* pipe = popen(("/usr/bin/python3 -c \"" + script + "\" 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    pclose(pipe);
  }
  EXPECT_EQ(out, "[('1', 2), ('2', 2), ('3', 2)]\n");
  // Expects 670.00 on layer 1. The blanks in front are cut off because Groups has removed them as
  // well.
  EXPECT_EQ(firstX["1"],
            FixedField('C' * 10.0, 10, 2).substr(FixedField('C' * 10.0, 10, 2).find_first_not_of(' ')));
}

} // namespace
