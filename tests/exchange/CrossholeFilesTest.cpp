// Crosshole depth files: the file list's names and depths, and the split of
// a combined profile by channel, each depth file read back by the profile
// reader.
#include "exchange/CrossholeFiles.h"

#include "model/HeaderGlobals.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The folder is dropped, the name put in capitals and the list sorted by name, so /y/a.dat comes
// before /x/B.DAT as A.DAT. Depths stay 0 until they are generated.
TEST(CrossholeList, NamesSortedDepthsGeneratedAndSorted) {
  auto e = CrossholeEntriesOf({"/x/B.DAT", "/y/a.dat", "C.DAT"});
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].Name, "A.DAT");
  EXPECT_EQ(e[1].Name, "B.DAT");
  EXPECT_EQ(e[2].Name, "C.DAT");
  EXPECT_EQ(e[2].Position, 0);
  // Start 2 and step 0.5 give 2, 2.5 and 3 in list order.
  GenerateCrossholeDepths(e, 2, 0.5f);
  EXPECT_FLOAT_EQ(e[1].Position, 2.5f);
  EXPECT_FLOAT_EQ(e[2].Position, 3);
  // Depths 3, 1, 2 on A, B, C must move whole entries, giving the order B, C, A.
  e[0].Position = 3, e[1].Position = 1, e[2].Position = 2;
  SortCrossholeByDepths(e);
  EXPECT_EQ(e[0].Name, "B.DAT");
  EXPECT_EQ(e[1].Name, "C.DAT");
  EXPECT_EQ(e[2].Name, "A.DAT");
}

class CrossholeSplit : public ::testing::Test {
protected:
  void SetUp() override { testsupport::ResetProfileGlobals(); }
  // files x channels traces, trace t of file f carrying ensemble f.
  std::string Combined(int files, int channels) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = "RAW.DAT";
    p.Traces = files * channels;
    // Traces count from 1: with four channels, traces 1 to 4 get ensemble 1 and trace 5 gets (5 -
    // 1) / 4 + 1 = 2. The split relies on this number to find the depth of a trace.
    p.Trace = [channels](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = (t - 1) / channels + 1; };
    return testsupport::WriteSyntheticProfile(p);
  }
  testsupport::TempDir dir;
};

// Three files of four channels make 12 traces. Channel 2 collects traces 2, 6 and 10, one for each
// source depth, which the sample check 4 * k + 2 confirms.
TEST_F(CrossholeSplit, EveryChannelBecomesADepthFileOrderedBySourceDepth) {
  TCrossholeSplit s;
  s.ConvertedProfile = Combined(3, 4);
  s.Depths = {2, 2.5f, 3};
  s.Excitation = TCrossholeExcitation::Minus;
  s.ReceiverOffset = 7;
  s.Folder = dir.str();
  s.Name = "XH";
  const TCrossholeSplitResult r = SplitCrossholeChannels(s);
  ASSERT_FALSE(r.Failed) << platform::Dialogs::LastText();
  ASSERT_EQ(r.DepthFiles.size(), 4u);
  EXPECT_EQ(r.DepthFiles[1], dir.file("XH_minus_C02.DAT"));
  EXPECT_EQ(r.Memo.front(), "4 depth files created");
  const auto t = testsupport::ReadSyntheticProfile(r.DepthFiles[1], true);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.DataType, 7);
  // The increment is the step between the source depths, 2.5 - 2.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_EQ(Header.ProfileDirection, "Z");
  for (int k = 0; k < 3; ++k) {
    // The number is the channel, negative for the minus excitation.
    EXPECT_EQ(t[k].Header.FieldRecordNumber, -2);
    // The unary plus hands the macro a value instead of a reference to the record's field, which
    // matters if the record is packed.
    EXPECT_DOUBLE_EQ(+t[k].Header.ShotZ, s.Depths[k]);
    EXPECT_DOUBLE_EQ(+t[k].Header.Distance, s.Depths[k]);
    EXPECT_DOUBLE_EQ(+t[k].Header.ReceiverX, 7);
    EXPECT_EQ(t[k].Samples[1], testsupport::DefaultSample(4 * k + 2, 1)); // second trace of file k
  }
}

// Of 2 x 24 traces, channels 21 to 24 are dropped. File 1 gives one trace to each of the 20 depth
// files; file 2 has no depth, so its 20 remaining traces are counted as outside the list.
TEST_F(CrossholeSplit, MoreThanTwentyChannelsAreCutAndAFileOutsideTheListIsLeftOut) {
  TCrossholeSplit s;
  s.ConvertedProfile = Combined(2, 24);
  s.Depths = {5}; // the second file has no entry
  s.Folder = dir.str();
  s.Name = "XH";
  const TCrossholeSplitResult r = SplitCrossholeChannels(s);
  ASSERT_FALSE(r.Failed);
  EXPECT_EQ(platform::Dialogs::Shown().front().Text, "max. number of channels restricted to 20");
  ASSERT_EQ(r.DepthFiles.size(), 20u);
  EXPECT_FALSE(std::filesystem::exists(dir.file("XH_plus_C21.DAT")));
  EXPECT_EQ(r.TracesOutsideList, 20);
  const auto t = testsupport::ReadSyntheticProfile(r.DepthFiles[19], true);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Header.FieldRecordNumber, 20);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1); // one file
}

TEST_F(CrossholeSplit, AMissingProfileIsSaidAndWritesNothing) {
  TCrossholeSplit s;
  s.ConvertedProfile = dir.file("NONE.DAT");
  s.Folder = dir.str();
  s.Name = "XH";
  EXPECT_TRUE(SplitCrossholeChannels(s).Failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening file " + s.ConvertedProfile);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace

namespace {

TEST_F(CrossholeSplit, AProfileShorterThanItsTraceCountWritesNoDepthFile) {
  TCrossholeSplit s;
  s.ConvertedProfile = Combined(3, 4);
  // Cutting 10 bytes off the end damages just trace 12, the last one. Channel 1 does not use that
  // trace, yet its depth file and header must be absent too: the split gives no partial result.
  std::filesystem::resize_file(s.ConvertedProfile, std::filesystem::file_size(s.ConvertedProfile) - 10);
  s.Depths = {1, 2, 3};
  s.Folder = dir.str();
  s.Name = "XH";
  EXPECT_TRUE(SplitCrossholeChannels(s).Failed);
  EXPECT_NE(platform::Dialogs::LastText().find("trace 12 missing or incomplete"), std::string::npos)
      << platform::Dialogs::LastText();
  EXPECT_FALSE(std::filesystem::exists(dir.file("XH_plus_C01.DAT")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("XH_plus_C01.PAR")));
}

// Channel 2 is the last of the two channels, so the start time must reach beyond the first depth
// file.
TEST_F(CrossholeSplit, TheStartTimeOfThePanelGoesIntoEveryDepthFile) {
  TCrossholeSplit s;
  s.ConvertedProfile = Combined(2, 2);
  s.Depths = {1, 2};
  s.Folder = dir.str();
  s.Name = "XH";
  s.StartTime = 4.5;
  ASSERT_FALSE(SplitCrossholeChannels(s).Failed);
  testsupport::ReadSyntheticProfile(dir.file("XH_plus_C02.DAT"), true);
  EXPECT_DOUBLE_EQ(Header.StartTime, 4.5);
}

} // namespace
