// The trace-header update after an import on a written profile: the channel
// offsets it takes from CorrectOffset.txt and the sources the 3D-Radar
// volumes skip.
#include "exchange/ImportTraceHeaderUpdate.h"

#include "datafile/FileHeader.h"
#include "datafile/OffsetTable.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportOptions.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ImportTraceHeaderUpdateTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    DataImportControls = TDataImportControls{};
    TraceHeaderOptions = TTraceHeaderOptions{};
    OffsetTable = TOffsetTableGlobals{};
    Settings.ProjectDirectory = dir.str();
    std::filesystem::create_directories(dir.path() / "ASCII");
  }
  // A line along x: receiver x = t, y = 0.
  void WriteLine() {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = 5;
    p.Receiver = [](int t, double& x, double& y) { x = t, y = 0; };
    ProjectTree.ImportDataFileName = testsupport::WriteSyntheticProfile(p);
  }
  std::vector<testsupport::TTraceCopy> Update(bool expectFailed = false) {
    bool failed = !expectFailed;
    UpdateTraceHeadersFromGps(failed);
    EXPECT_EQ(failed, expectFailed) << platform::Dialogs::LastText();
    return testsupport::ReadSyntheticProfile(ProjectTree.ImportDataFileName, true);
  }
  testsupport::TempDir dir;
};

TEST_F(ImportTraceHeaderUpdateTest, ChannelOffsetsFromTheOffsetsFile) {
  testsupport::WriteText(CorrectOffsetFileName(), "0 0 3\n1 0 1\n200 0 9\n2 0 5\nno numbers\n7 0 7\n");
  const struct {
    float Channel;
    double LateralShift;
  } cases[] = {{70, 1}, {0, 3}, {1, 1}, {2, 5}};
  for (const auto& c : cases) {
    WriteLine();
    Header.ChannelNumber = c.Channel;
    DataImportControls.CorrectForOffset.Checked = true;
    DataImportControls.UpdateCorrectOffsetSmooth.Text = "1";
    DataImportControls.UpdateCorrectOffsetSmoothDirection.Text = "back";
    const auto t = Update();
    EXPECT_NEAR(+t[3].Header.ReceiverY, -c.LateralShift, 1e-6) << c.Channel;
    EXPECT_NEAR(+t[3].Header.ReceiverX, 4, 1e-6) << c.Channel;
  }
  EXPECT_FLOAT_EQ(OffsetTable.CorrectOffsetColumn3[2], 5);
  EXPECT_FLOAT_EQ(OffsetTable.CorrectOffsetColumn3[7], 0); // after the line that ended the reading
}

TEST_F(ImportTraceHeaderUpdateTest, MissingOffsetsFileSaysSoAndCorrectsWithTheTable) {
  WriteLine();
  Header.ChannelNumber = 1;
  OffsetTable.CorrectOffsetColumn3[1] = 2;
  DataImportControls.CorrectForOffset.Checked = true;
  DataImportControls.UpdateCorrectOffsetSmooth.Text = "1";
  const auto t = Update();
  bool said = false;
  for (const auto& m : platform::Dialogs::Shown())
    said |= m.Text == "error during reading Correct offset file CorrectOffset.txt";
  EXPECT_TRUE(said);
  EXPECT_NEAR(+t[3].Header.ReceiverY, -2, 1e-6);
}

TEST_F(ImportTraceHeaderUpdateTest, ThreeDRadarSkipsTheSourcesButNotTheDistances) {
  WriteLine();
  Settings.ImportFormatName = "3D-Radar";
  DataImportControls.UpdateTraceHeaders.Text = "CSV-GPS";
  DataImportControls.CalculateDistancies.Checked = true;
  const auto t = Update();
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  EXPECT_DOUBLE_EQ(+t[4].Header.Distance, 4);
}

} // namespace
