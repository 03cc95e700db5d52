// The trace-header update after an import on a written profile: the channel
// offsets it takes from CorrectOffset.txt and the sources the 3D-Radar
// volumes skip.
#include "exchange/ImportTraceHeaderUpdate.h"

#include "datafile/FileHeader.h"
#include "datafile/OffsetTable.h"
#include "datafile/ProjectTree.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportReaderState.h"
#include "exchange/ImportTraceHeaderSources.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs the update on a small profile written to disk and reads the headers back from the file, so
// a change that stayed in memory would not pass.
class ImportTraceHeaderUpdateTest : public ::testing::Test {
protected:
  // All inputs of the update are globals, so options, offset table and project folder start
  // afresh. ASCII is created because the tests place their source files there.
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
    // The update finds its profile through this global. The traces are numbered from 1, so index 3
    // of the traces read back is the one with x = 4.
    ProjectTree.ImportDataFileName = testsupport::WriteSyntheticProfile(p);
  }
  // Runs the update once, compares its failure flag and returns the traces as they now stand on
  // disk.
  std::vector<testsupport::TTraceCopy> Update(bool expectFailed = false) {
    // The flag starts as the opposite of what is expected, so the check passes only if the update
    // really sets it.
    bool failed = !expectFailed;
    UpdateTraceHeadersFromGps(failed);
    EXPECT_EQ(failed, expectFailed) << platform::Dialogs::LastText();
    return testsupport::ReadSyntheticProfile(ProjectTree.ImportDataFileName, true);
  }
  testsupport::TempDir dir;
};

// The first column is the channel and the third the sideways shift. The line runs towards growing
// x, so a positive shift moves the receiver to the right, to negative y, and leaves x alone.
// Channel 70 has no row and is expected to get 1, the same shift as channel 1. The row for 200
// does not stop the reading, since the row for 2 after it still counts, but the row without
// numbers does.
TEST_F(ImportTraceHeaderUpdateTest, ChannelOffsetsFromTheOffsetsFile) {
  testsupport::WriteText(CorrectOffsetFileName(), "0 0 3\n1 0 1\n200 0 9\n2 0 5\nno numbers\n7 0 7\n");
  const struct {
    float Channel;
    double LateralShift;
  } cases[] = {{70, 1}, {0, 3}, {1, 1}, {2, 5}};
  for (const auto& c : cases) {
    // The update rewrites the profile, so each case starts from a new one. Otherwise the shifts
    // would add up.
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

// No offsets file is written here. The update reports that but does not fail: it goes on with the
// value already in the table, so the preset 2 for channel 1 gives y = -2.
TEST_F(ImportTraceHeaderUpdateTest, MissingOffsetsFileSaysSoAndCorrectsWithTheTable) {
  WriteLine();
  Header.ChannelNumber = 1;
  OffsetTable.CorrectOffsetColumn3[1] = 2;
  DataImportControls.CorrectForOffset.Checked = true;
  DataImportControls.UpdateCorrectOffsetSmooth.Text = "1";
  const auto t = Update();
  bool said = false;
  // Looks through all messages instead of the last one, so the test does not depend on what is
  // shown after it.
  for (const auto& m : platform::Dialogs::Shown())
    said |= m.Text == "error during reading Correct offset file CorrectOffset.txt";
  EXPECT_TRUE(said);
  EXPECT_NEAR(+t[3].Header.ReceiverY, -2, 1e-6);
}

// CSV-GPS is selected without any such file. That no message appears shows that the source was not
// tried. The distances are still computed: from x = 1 to x = 5 the last trace lies 4 along the
// line.
TEST_F(ImportTraceHeaderUpdateTest, ThreeDRadarSkipsTheSourcesButNotTheDistances) {
  WriteLine();
  Settings.ImportFormatName = "3D-Radar";
  DataImportControls.UpdateTraceHeaders.Text = "CSV-GPS";
  DataImportControls.CalculateDistancies.Checked = true;
  const auto t = Update();
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  EXPECT_DOUBLE_EQ(+t[4].Header.Distance, 4);
}

TEST(ImportTraceHeaderSources, CandidateNamesInTheOrderTried) {
  // The order counts, because ChooseSourceFile takes the first name that exists. The item selects
  // the source and with it the ending and the folder, g/ or p/; item 17 uses both. For item 8,
  // line_.dt1 is put in upper case, then loses its underscore, then changes its ending to gp2. A
  // name may occur twice, as for items 14 and 16, and item 1 has no candidates.
  const struct {
    int Item;
    const char* File;
    const char* Format;
    std::vector<std::string> Names;
  } cases[] = {
      {4,
       "/d/LINE001_.RD3",
       "MALA RD3",
       {"g/LINE001_.cor", "g/LINE001.cor", "g/LINE0.cor", "g/LIN.cor", "g/LINE0011.cor"}},
      {7, "/d/DAT_012_.DT", "IDS", {"g/DAT_012_.gps", "g/DAT1012_.gps", "g/DA01012.gps"}},
      {8, "/d/line_.dt1", "PULSEEKKO", {"g/LINE_.gps", "g/LINE.gps", "g/LINE.gp2"}},
      {10, "/d/LINE_.DZT", "RADAN", {"g/LINE_.gps", "g/LINE_.gpx", "g/LINE.gps", "g/LIN1.gps", "g/LI01.gps"}},
      {16, "/d/X.DT", "IDS", {"p/X.geox", "p/X.geox"}},
      {17, "/d/DAT_0001.DT", "IDS", {"p/DAT_0001.gec", "g/DAT10001.gec", "g/DA010001.gec"}},
      {14, "/d/file.dzt", "RADAN", {"g/FILE.dzg", "g/FILE.dzg"}},
      {1, "/d/file.dzt", "RADAN", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SourceCandidates(c.Item, c.File, c.Format, "g/", "p/"), c.Names) << c.Item << " " << c.File;
}

// Of the three names only the second exists, and on disk in lower case, so the search must ignore
// case. ResolveExisting turns the result into the spelling on disk for the comparison. With no
// match the last name comes back unchanged instead of an empty one.
TEST_F(ImportTraceHeaderUpdateTest, FirstExistingCandidateOrTheLastAsItIs) {
  testsupport::WriteText(dir.file("ASCII/line0.cor"), "");
  const std::string a = dir.file("ASCII/LINE001.cor"), b = dir.file("ASCII/LINE0.cor"),
                    c = dir.file("ASCII/X.cor");
  EXPECT_EQ(platform::ResolveExisting(ChooseSourceFile({a, b, c})), dir.file("ASCII/line0.cor"));
  EXPECT_EQ(ChooseSourceFile({a, c}), c);
}

// A flipped file is refused without counting as a failure: the flag, preset to true, must come
// back false. The refusal ends the whole update, so even the requested distances are left out and
// the file keeps its bytes.
TEST_F(ImportTraceHeaderUpdateTest, AFlippedFileEndsTheUpdateAndSwitchesTheSourceOff) {
  WriteLine();
  ConversionRun.ImportFileFlipped = true;
  ConversionRun.ImportFileName = dir.file("LINE1.SGY");
  // A reference, so the checks below see what the update does to the real control.
  TImportControl& box = DataImportControls.UpdateTraceHeaders;
  box.Items = {"no", "fileheader", "ASCII-file"};
  box.Text = "ASCII-file";
  DataImportControls.CalculateDistancies.Checked = true;
  const auto before = testsupport::ReadAllBytes(ProjectTree.ImportDataFileName);
  bool failed = true;
  UpdateTraceHeadersFromGps(failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "file has been flipped - update traceheaders not allowed any more");
  EXPECT_EQ(box.Text, "no");
  EXPECT_EQ(box.ItemIndex, 0);
  EXPECT_EQ(testsupport::ReadAllBytes(ProjectTree.ImportDataFileName), before); // no distances either
  // The conversion state is global and outlives the fixture, so the flipped mark is taken back
  // before another test runs.
  ConversionRun = TConversionRun{};
}

TEST_F(ImportTraceHeaderUpdateTest, IdsAcquisitionTimesFromTheInfoTable) {
  WriteLine();
  Settings.ImportFormatName = "IDS";
  Header.ChannelNumber = 2;
  ConversionRun.ImportFileName = dir.file("LINE0007.DT");
  DataImportControls.UseSweepLengthInsteadSampleNumber.Checked = true;
  testsupport::WriteText(dir.file("ASCII/INFO0007.txt"),
                         "ch tr\n2 0 x x x x x 130.5\n1 1 x x x x x 999\n2 4 x x x x x 134.5\n");
  const auto t = Update();
  EXPECT_NEAR(+t[0].Header.TimeCollect, 90.5, 1e-9);
  EXPECT_NEAR(+t[2].Header.TimeCollect, 92.5, 1e-9);
  // Without the table the import fails with its message.
  WriteLine();
  // Only the table for 0007 was written, so this name leads to a missing one. Unlike a missing
  // offsets file, that makes the update fail.
  ConversionRun.ImportFileName = dir.file("LINE0008.DT");
  Update(true);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during opening coordinate file " + dir.file("ASCII/INFO0008.txt"));
  ConversionRun = TConversionRun{};
}

} // namespace
