// The Surfer grid of the export, byte for byte in both sortings, and a
// failed export that leaves the earlier grid alone.
#include "exchange/AsciiGridExport.h"

#include "datafile/FileHeader.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::Dialogs;

std::string Text(const std::string& file) {
  const auto b = testsupport::ReadAllBytes(file);
  return std::string(b.begin(), b.end());
}

class AsciiGridExportTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    Dialogs::EnableTestMode();
    Dialogs::Reset();
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Samples = 2;
    p.Traces = 3;
    p.TraceIncrement = 0.5f;
    p.TimeIncrement = 0.25f;
    p.StartTime = 1;
    input = testsupport::WriteSyntheticProfile(p);
  }
  testsupport::TempDir dir;
  std::string input;
};

TEST_F(AsciiGridExportTest, BothSortingsWriteTheSurferGrid) {
  const std::string x = dir.str() + "/X.GRD", y = dir.str() + "/Y.GRD";
  ASSERT_TRUE(ExportSurferGrid(input, x, true)) << Dialogs::LastText();
  ASSERT_TRUE(ExportSurferGrid(input, y, false)) << Dialogs::LastText();
  const std::string xRange = " 0.00000000000000E+0000  1.00000000000000E+0000";
  const std::string tRange = " 1.00000000000000E+0000  1.25000000000000E+0000";
  const std::string vRange = " 1.01000000000000E+0002  3.02000000000000E+0002";
  EXPECT_EQ(Text(x), "DSAA\r\n3 2\r\n" + xRange + "\r\n" + tRange + "\r\n" + vRange + "\r\n" +
                         " 1.01000000000000E+0002  2.01000000000000E+0002  3.01000000000000E+0002\r\n" +
                         " 1.02000000000000E+0002  2.02000000000000E+0002  3.02000000000000E+0002\r\n");
  EXPECT_EQ(Text(y), "DSAA\r\n2 3\r\n" + tRange + "\r\n" + xRange + "\r\n" + vRange + "\r\n" +
                         " 1.01000000000000E+0002  1.02000000000000E+0002\r\n" +
                         " 2.01000000000000E+0002  2.02000000000000E+0002\r\n" +
                         " 3.01000000000000E+0002  3.02000000000000E+0002\r\n");
}

TEST_F(AsciiGridExportTest, ATruncatedProfileLeavesTheEarlierGrid) {
  std::filesystem::resize_file(input, std::filesystem::file_size(input) - 4);
  const std::string target = dir.str() + "/OLD.GRD";
  std::ofstream(target) << "earlier";
  Dialogs::QueueAnswer(platform::mrAbort);
  EXPECT_FALSE(ExportSurferGrid(input, target, true));
  EXPECT_EQ(Dialogs::LastText(), "error during reading inputfile " + input + " - trace 3");
  EXPECT_EQ(Text(target), "earlier");
}

} // namespace
