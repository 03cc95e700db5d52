// The velocity-analysis model's files: saved and read back with the extra
// half-space node, the ASCII exports against text written by hand, the
// core blocks read back by the core-file reader, the *.2DM list sorted and
// cut at 500, a long name refused, and a file that cannot be created.
#include "VelocityTestProject.h"

#include "interpretation/CoreFiles.h"
#include "velocity/AnalysisModel.h"
#include "velocity/ModelFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace velocitytest;
using platform::Dialogs;

namespace {

class ModelFilesTest : public VelocityProject {
protected:
  void SetUp() override {
    VelocityProject::SetUp();
    // Both globals are reset because a model is split between them: depths in AnalysisModel,
    // velocities in VelocityFunctions.
    AnalysisModel = TAnalysisModelGlobals{};
    VelocityFunctions = TVelocityFunctionGlobals{};
    Dialogs::Reset();
    Header.DistanceDimension = "METER";
    Header.TimeDimension = "ms";
  }
  // Two layers (1500 m/s, 300 m; 2000 m/s, 400 m) over 2500 m/s from 700 m.
  static void TwoLayers() {
    const float z[] = {0, 300, 300, 700, 700};
    const float v[] = {1500, 1500, 2000, 2000, 2500};
    AnalysisModel.ModelNodeCount = 5;
    for (int i = 0; i < 5; ++i) {
      NodeDepth(i + 1) = z[i];
      NodeVelocity(i + 1) = v[i];
    }
    // The half-space has no bottom of its own; this depth becomes its sixth node when the model is
    // loaded.
    AnalysisModel.ModelMaxDepth = 1000;
    AnalysisModel.ModelPosition = 12.5f;
  }
  // Reads in binary mode so that the CR LF line ends stay visible to the comparisons.
  static std::string Text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(ModelFilesTest, SaveThenLoadGivesTheSameNodesWithTheHalfSpaceBottom) {
  TwoLayers();
  AnalysisModel.VelocityModelName = "two layers";
  // The extension given is replaced by VEL.
  ASSERT_TRUE(SaveAnalysisModel("CMP_0007.xyz"));
  EXPECT_EQ(AnalysisModel.VelocityModelFileName, dir.file("ROHDATA/CMP_0007.VEL"));
  // Count, velocities and depths are wiped, so the values compared below can only come from the
  // file.
  AnalysisModel.ModelNodeCount = 0;
  VelocityFunctions.ModelNodeVelocity = {};
  AnalysisModel.ModelNodeDepth = {};
  ResetOrLoadModel(true, -1);
  // The extra node is stored behind the count: five nodes are counted, and the sixth holds 1000 m
  // and the half-space's 2500 m/s.
  ASSERT_EQ(AnalysisModel.ModelNodeCount, 5);
  const float z[] = {0, 300, 300, 700, 700, 1000};
  const float v[] = {1500, 1500, 2000, 2000, 2500, 2500};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(NodeDepth(i + 1), z[i]) << i + 1;
    EXPECT_FLOAT_EQ(NodeVelocity(i + 1), v[i]) << i + 1;
  }
  EXPECT_FLOAT_EQ(AnalysisModel.ModelPosition, 12.5f);
  // Saving again asks before overwriting; No keeps the file.
  const std::string before = Text(dir.file("ROHDATA/CMP_0007.VEL"));
  // The changed velocity would show in the file if the refused save wrote it after all.
  NodeVelocity(1) = 999;
  // The answer must be queued before the call that asks.
  Dialogs::QueueAnswer(platform::mrNo);
  EXPECT_FALSE(SaveAnalysisModel("CMP_0007"));
  EXPECT_EQ(Text(dir.file("ROHDATA/CMP_0007.VEL")), before);
}

TEST_F(ModelFilesTest, ExportsAsWrittenByHand) {
  TwoLayers();
  // The model's position and a zero, the third header line after the caption and a line with a
  // single blank.
  const std::string head = "     12.5000       0.0000\r\n";
  struct TCase {
    TModelExportFormat format;
    // Times are two-way: 2 * 300 / 1500 = 0.4 s, and 2 * 400 / 2000 adds another 0.4 s. The mean
    // velocity to 700 m is 1400 / 0.8 = 1750 m/s, and the RMS velocity is the root of (1500² +
    // 2000²) / 2, 1767.767 m/s, as both layers take equal time.
    std::string lines;
  } cases[] = {
      {TModelExportFormat::DepthVrms, "depth-vrms\r\n \r\n" + head + "    300.0000    1500.0000\r\n"
                                                                     "    700.0000    1767.7670\r\n"},
      {TModelExportFormat::DepthMean, "depth-mean\r\n \r\n" + head + "    300.0000    1500.0000\r\n"
                                                                     "    700.0000    1750.0000\r\n"},
      {TModelExportFormat::TimeMean, "time-mean\r\n \r\n" + head + "      0.4000    1500.0000\r\n"
                                                                   "      0.8000    1750.0000\r\n"},
      {TModelExportFormat::TimeInterval, "time-interval\r\n \r\n" + head + "      0.0000    1500.0000\r\n"
                                                                           "      0.4000    1500.0000\r\n"
                                                                           "      0.4000    2000.0000\r\n"
                                                                           "      0.8000    2000.0000\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ModelExportCaption(c.format));
    const std::string file = ExportAnalysisModel(c.format, "M1.TXT");
    ASSERT_EQ(file, dir.file(std::string("ASCII/M1") + ModelExportExtension(c.format)));
    EXPECT_EQ(Text(file), c.lines);
  }
  // A half-space alone: the three header lines.
  AnalysisModel.ModelNodeCount = 1;
  EXPECT_EQ(ModelExportText(TModelExportFormat::TimeVrms), "time-vrms\r\n \r\n" + head);
  // A file that cannot be created is reported.
  std::filesystem::remove_all(dir.path() / "ASCII");
  // A plain file under the folder's name makes creating anything below it fail. The unnamed stream
  // closes at the end of the statement, so the file is there before the export.
  std::ofstream(dir.file("ASCII")) << "a file, not a folder";
  EXPECT_TRUE(ExportAnalysisModel(TModelExportFormat::DepthVrms, "M1").empty());
  // Searching backwards from position 0 tests whether the text begins with the message.
  EXPECT_EQ(Dialogs::LastText().rfind("error during opening outputfile ", 0), 0u) << Dialogs::LastText();
}

TEST_F(ModelFilesTest, TwoDModelListSortedWithCoresReadBack) {
  TwoLayers();
  ASSERT_TRUE(SaveAnalysisModel("CMP_0002"));
  AnalysisModel.ModelPosition = 40;
  // Both nodes of the first layer change, so it stays constant at 1600 m/s.
  NodeVelocity(1) = NodeVelocity(2) = 1600;
  ASSERT_TRUE(SaveAnalysisModel("cmp_0001"));
  // A half-space alone has no layer, which gives the third core a heading and a position but no
  // rows.
  AnalysisModel.ModelNodeCount = 1;
  ASSERT_TRUE(SaveAnalysisModel("CMP_0003"));
  // The files are handed over in reverse and in mixed case; the list written is sorted and in
  // capitals.
  ASSERT_TRUE(TakeTwoDModelChoice({dir.file("ROHDATA/CMP_0003.VEL"), dir.file("ROHDATA/CMP_0002.VEL"),
                                   dir.file("ROHDATA/cmp_0001.VEL")}));
  const float position = AnalysisModel.ModelPosition;
  ASSERT_TRUE(WriteTwoDModel("LINE.2DM", true));
  EXPECT_EQ(Text(dir.file("ROHDATA/LINE.2DM")), "   3\r\nCMP_0001.VEL\r\nCMP_0002.VEL\r\nCMP_0003.VEL\r\n");
  EXPECT_EQ(AnalysisModel.ModelNodeCount, 1) << "the window's model stays";
  EXPECT_FLOAT_EQ(AnalysisModel.ModelPosition, position);
  const std::string cores = Text(dir.file("ASCII/LINE.COR"));
  // Each row ends with the mean velocity down to the layer's bottom and the layer's own velocity.
  // For the second layer the mean is 700 / (300 / 1600 + 400 / 2000) = 700 / 0.3875 = 1806.452
  // m/s.
  EXPECT_EQ(cores.substr(0, cores.find("CORE   2")),
            "CORE   1 - dist.dim: METER\r\n     40.00\r\n"
            " 1 300.000000  1   1600.000   1600.000\r\n"
            " 2 400.000000  1   1806.452   2000.000\r\n");
  // The core-file reader takes the blocks.
  ClearCoreTable();
  ASSERT_TRUE(ReadCoreFile(dir.file("ASCII/LINE.COR"), ""));
  const auto& c = CoreTables.CoreTable;
  // Cores and their layers count from 0 here, unlike the model's nodes.
  EXPECT_DOUBLE_EQ(c[0].CorePosition, 40);
  ASSERT_EQ(c[0].CoreLayerCount, 2);
  EXPECT_FLOAT_EQ(c[0].LayerThickness[1], 400);
  EXPECT_FLOAT_EQ(c[0].LayerVelocity[1], 2000);
  EXPECT_EQ(c[2].CoreLayerCount, 0);
  EXPECT_EQ(cores.substr(cores.find("CORE   3")), "CORE   3 - dist.dim: METER\r\n     40.00\r\n");
}

TEST_F(ModelFilesTest, ChoiceCutAt500AndLongNamesRefused) {
  std::vector<std::string> paths;
  // The paths run from M1600 down to M1001. Four digits throughout make the order by text the same
  // as the order by number.
  for (int i = 600; i >= 1; --i) paths.push_back(dir.file("ROHDATA/M" + std::to_string(1000 + i) + ".VEL"));
  ASSERT_TRUE(TakeTwoDModelChoice(paths));
  EXPECT_EQ(Dialogs::LastText(), "max.number of 1D-files reached - truncated to 500");
  EXPECT_EQ(VelocityFunctions.TwoDModelFileCount, 500);
  // The first 500 of the dialog's list, sorted.
  EXPECT_EQ(VelocityFunctions.TwoDModelFileNames[1], "M1101.VEL");
  EXPECT_EQ(VelocityFunctions.TwoDModelFileNames[500], "M1600.VEL");
  ASSERT_TRUE(WriteTwoDModel("BIG", false));
  // The count is written four characters wide, which with CR LF makes the six compared.
  EXPECT_EQ(Text(dir.file("ROHDATA/BIG.2DM")).substr(0, 6), " 500\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/BIG.COR")));
  // A name the list could not hold whole.
  Dialogs::Reset();
  // The name has 81 letters before its extension; it is refused with one message and not
  // shortened.
  EXPECT_FALSE(TakeTwoDModelChoice({dir.file("ROHDATA/" + std::string(81, 'A') + ".VEL")}));
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(VelocityFunctions.TwoDModelFileCount, 500) << "the previous choice stays";
}

} // namespace
