// Core files read into the core table and written back, the layer-velocity
// table and the velocity model of the cores, and the merge of core files.
#include "interpretation/CoreFiles.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "signal/VelocityFile1D.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::TempDir;
using testsupport::WriteText;

// The core table, Settings and VelocityFunctions are shared globals, so they are reset before and
// after a test. A test therefore starts from an empty table whatever ran before it, and its own
// temporary folder is the project directory.
class CoreFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ClearCoreTable();
    platform::Dialogs::Reset();
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    // The velocity outputs are looked up in these two subfolders, .VLA under ASCII and .2DM/.VEL
    // under ROHDATA, so both must exist before a writer runs.
    std::filesystem::create_directories(dir.path() / "ASCII");
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    VelocityFunctions = TVelocityFunctionGlobals{};
  }
  void TearDown() override {
    ClearCoreTable();
    VelocityFunctions = TVelocityFunctionGlobals{};
    Settings = TSettings{};
  }
  // Takes the core number counted from 1, while CoreTable itself is indexed from 0; k = 0 would
  // wrap to a huge index.
  static const TCoreRecord& Core(int k) { return CoreTables.CoreTable[static_cast<std::size_t>(k - 1)]; }
  static std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    platform::ReadTextLines(file, lines);
    return lines;
  }
  TempDir dir;
};

TEST_F(CoreFiles, BlocksPositionsAndLayersAreReadWithTheirRules) {
  const std::string file = dir.file("A.cor");
  // The head comes back in capitals. The second line gives position, y and elevation; a layer line
  // gives class, thickness, quality, mean velocity and velocity, split by blanks, commas or
  // semicolons. "3 0.5" stops after the thickness, so its velocity stays 0.
  std::string text = "core b1 first hole\n12.5 3 101\n3 0.5\n1,2.0;2 0.1 0.12\n\nCORE2\n";
  WriteText(file, text);
  ASSERT_TRUE(ReadCoreFile(file, ""));
  EXPECT_EQ(Core(1).CoreName, "CORE B1 FIRST HOLE");
  EXPECT_DOUBLE_EQ(Core(1).CorePosition, 12.5);
  EXPECT_DOUBLE_EQ(Core(1).CoreElevation, 101);
  ASSERT_EQ(Core(1).CoreLayerCount, 2);
  EXPECT_EQ(Core(1).LayerClass[0], 3);
  EXPECT_FLOAT_EQ(Core(1).LayerThickness[0], 0.5f);
  EXPECT_FLOAT_EQ(Core(1).LayerVelocity[0], 0);
  EXPECT_EQ(Core(1).QualityClass[1], 2);
  EXPECT_FLOAT_EQ(Core(1).LayerVelocity[1], 0.12f);
  // A head at the end of the file: a core without position and layers.
  EXPECT_EQ(Core(2).CoreName, "CORE2");
  EXPECT_EQ(Core(2).CoreLayerCount, 0);
  EXPECT_TRUE(CoreHasLayerClasses(Core(1)));
  EXPECT_FALSE(CoreHasLayerClasses(Core(2)));

  // The 101st layer of a block is ignored; the 501st block stops reading.
  text = "CORE\n0\n";
  for (int i = 0; i < 101; ++i)
    text += "1 1\n";
  // Together with the plain CORE block this makes 501 heads. CORE499 is the 500th and last one
  // kept, CORE500 the one that triggers the message.
  for (int k = 1; k < 501; ++k)
    text += "CORE" + std::to_string(k) + "\n" + std::to_string(k) + "\n1 1\n";
  WriteText(file, text);
  // Reaching the limit shows a message but still counts as a successful read.
  EXPECT_TRUE(ReadCoreFile(file, ""));
  EXPECT_EQ(Core(1).CoreLayerCount, 100);
  EXPECT_EQ(Core(500).CoreName, "CORE499");
  EXPECT_EQ(platform::Dialogs::LastText(), "max. number 500 of cores reached");
}

TEST_F(CoreFiles, AFileNotStartingWithABlockHeadIsRefusedAndLeavesAnEmptyTable) {
  const std::string file = dir.file("B.cor");
  // The leading empty line is enough for the refusal: the first line itself has to be the CORE
  // head, even though a valid block follows.
  WriteText(file, "\nCORE1\n0\n1 1\n");
  EXPECT_FALSE(ReadCoreFile(file, ""));
  EXPECT_EQ(platform::Dialogs::LastText(),
            "each layerblock must start with the identifier CORE plus any additional identification");
  EXPECT_FALSE(CoreTableLoaded());
  EXPECT_FALSE(ReadCoreFile(dir.file("none.cor"), ""));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during assignment of file " + dir.file("none.cor"));
}

TEST_F(CoreFiles, AForeignInstrumentFileOfTheSameExtensionIsRefused) {
  // The sample set is optional, so the test skips itself where the file is absent.
  const std::string sample = testsupport::SamplesDirectory() + "/mala/dlilien+ImpDAR/input_data/ten_col.cor";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no instrument samples at " << sample;
  EXPECT_FALSE(ReadCoreFile(sample, ""));
  EXPECT_EQ(platform::Dialogs::LastText(),
            "each layerblock must start with the identifier CORE plus any additional identification");
  EXPECT_FALSE(CoreTableLoaded());
}

TEST_F(CoreFiles, WrittenCoresReadBackTheSame) {
  // The fourth slot is filled and the three before it stay empty. After reading back the core is
  // number 1, so empty slots leave no trace in the file.
  TCoreRecord& c = CoreTables.CoreTable[3];
  c.CoreName = "CORE X";
  c.CorePosition = 4.25;
  c.CoreY = -1;
  c.CoreLayerCount = 2;
  c.LayerClass = {4, 7};
  c.QualityClass = {1, 3};
  c.LayerThickness = {0.75f, 1.5f};
  c.LayerMeanVelocity = {0.1f, 0.11f};
  c.LayerVelocity = {0.1f, 0.125f};
  const std::string file = dir.file("W.cor");
  ASSERT_TRUE(WriteCoreFile(file));
  EXPECT_EQ(Lines(file)[1], "        4.2500        -1.0000         0.0000");
  // Class, thickness, quality, mean velocity and layer velocity, in the order the reader expects
  // them.
  EXPECT_EQ(Lines(file)[2], " 4   0.750000  1      0.100      0.100");
  // A copy is needed because c refers into the very table that ReadCoreFile refills.
  const TCoreRecord written = c;
  ASSERT_TRUE(ReadCoreFile(file, ""));
  EXPECT_EQ(Core(1).CoreName, written.CoreName);
  EXPECT_EQ(Core(1).LayerClass, written.LayerClass);
  EXPECT_EQ(Core(1).QualityClass, written.QualityClass);
  EXPECT_EQ(Core(1).LayerThickness, written.LayerThickness);
  EXPECT_EQ(Core(1).LayerVelocity, written.LayerVelocity);
}

TEST_F(CoreFiles, VelocityOutputsFollowClassesAndLayers) {
  // With no cores the call still succeeds, but it neither registers a model nor creates the .2DM
  // list.
  EXPECT_TRUE(WriteCoreVelocityModel2D("LINE.DAT"));
  EXPECT_EQ(VelocityFunctions.TwoDModelFileCount, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ROHDATA/LINE.2DM")));

  // The second slot is used on purpose: its number reappears as 002 in the name of the .VEL file.
  TCoreRecord& c = CoreTables.CoreTable[1];
  c.CorePosition = 3;
  c.CoreLayerCount = 2;
  c.LayerClass = {4, 4};
  c.LayerThickness = {2, 1};
  c.LayerVelocity = {0.1f, 0.2f};
  ASSERT_TRUE(WriteCoreVelocityFileVla("LINE.DAT"));
  const auto vla = Lines(dir.file("ASCII/LINE.VLA"));
  // Two heading lines and one line for the single filled core; the empty first slot gives no line.
  ASSERT_EQ(vla.size(), 3u);
  // A line holds the position in 10 characters and then 100 velocity columns of 10, 1010
  // characters in total.
  EXPECT_EQ(vla[2].size(), 10u + 100u * 10u);
  EXPECT_EQ(vla[2].substr(0, 10), "      3.00");
  // Class 4 owns the fourth column, at offset 10 + 3 * 10 = 40. Both layers have class 4 and the
  // first one's 0.1 is kept, not the 0.2 of the second.
  EXPECT_EQ(vla[2].substr(10 + 3 * 10, 10), "     0.100");
  EXPECT_EQ(vla[2].substr(10, 10), "     0.000");

  // The arrays still hold two layers; the count alone limits the model to the first.
  c.CoreLayerCount = 1;
  ASSERT_TRUE(WriteCoreVelocityModel2D("LINE"));
  EXPECT_EQ(VelocityFunctions.TwoDModelFileCount, 1);
  // The list of names is counted from 1, so entry 1 is the first model file.
  EXPECT_EQ(VelocityFunctions.TwoDModelFileNames[1], "LINE_002.VEL");
  EXPECT_EQ(Lines(dir.file("ROHDATA/LINE.2DM")), (std::vector<std::string>{"   1", "LINE_002.VEL"}));
  const auto vel = Lines(dir.file("ROHDATA/LINE_002.VEL"));
  // The single layer gives points at depth 0 and 2, then 2 is repeated and a last point at 2.2
  // carries the same velocity below the bottom.
  EXPECT_EQ(vel, (std::vector<std::string>{"velocity file generated from core data", " ", "      3.00 0.0",
                                           "  0.000000      0.100", "  2.000000      0.100",
                                           "  2.000000      0.100", "  2.200000      0.100"}));
}

TEST_F(CoreFiles, SeveralFilesMergeIntoAFileOfTheirOwn) {
  WriteText(dir.file("ASCII/a.cor"), "CORE A\n1\n1 1\n");
  WriteText(dir.file("ASCII/b.cor"), "CORE B\n5\n2 1\n");
  const std::string first = MergeSelectedCoreFiles({dir.file("ASCII/a.cor"), dir.file("ASCII/b.cor")});
  const std::string second = MergeSelectedCoreFiles({dir.file("ASCII/a.cor")});
  ASSERT_FALSE(first.empty());
  // Two merges in a row must not share an output, or the second would overwrite the first.
  EXPECT_NE(first, second);
  EXPECT_NE(std::filesystem::path(first).filename(), "dummy.cor");
  ASSERT_TRUE(ReadCoreFile(first, ""));
  // The cores appear in the order of the file list.
  EXPECT_EQ(Core(1).CoreName, "CORE A");
  EXPECT_EQ(Core(2).CoreName, "CORE B");
  EXPECT_TRUE(MergeSelectedCoreFiles({dir.file("ASCII/missing.cor")}).empty());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during assigning core-file " + dir.file("ASCII/missing.cor"));
}

} // namespace
