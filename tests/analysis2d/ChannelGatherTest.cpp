/*
 * Checks how one trace number is collected from a set of channel files into a single gather
 * profile: which files belong to the set, what the gather then contains, where it lies and what it
 * is called. The tests write small profiles, name one of them as the file of a slot, load that
 * slot's header and only then gather. The results come back through the shared Header and TraceIo
 * globals, so reading a gather replaces the header that was loaded before.
 */
#include "analysis2d/ChannelGather.h"

#include "LayoutTestProfiles.h"
#include "datafile/FileHeader.h"
#include "datafile/SlotHeader.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "shell/StartupState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string s) {
  // The lambda takes unsigned char because std::toupper is undefined for negative char values.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

class ChannelGatherTest : public ::testing::Test {
protected:
  // Channels and project get separate folders, so a gather normally does not land among the files
  // being searched.
  void SetUp() override {
    layouttest::ResetLayoutGlobals();
    project = dir.file("proj");
    channels = dir.file("ch");
    platform::CreateDirectories(project);
    platform::CreateDirectories(channels);
    Settings.ProjectDirectory = project;
  }
  std::string Channel(const std::string& name, int traces, int samples, int channel) {
    layouttest::TSmallProfile shape;
    shape.Traces = traces;
    shape.Samples = samples;
    // The value tells where a sample came from: channel 3, trace 2, sample 1 gives 30201. Keep
    // samples below 100 and traces below 100, or the parts run into each other.
    shape.Sample = [channel](int t, int i) { return static_cast<float>(10000 * channel + 100 * t + i); };
    return layouttest::WriteSmallProfile(channels, name, shape);
  }
  // Sample 1 of every trace of the gather of slot s.
  std::vector<float> GatheredFirstSamples(int s) {
    const std::string gather = ChannelGatherFileName(s);
    // The header must be read before the traces, because the loop count and the samples per trace
    // come from it.
    Header.ParameterFileName = ParameterFileNameOf(gather);
    ReadFileHeaderRecord(1, 0, 0);
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_FALSE(Header.HeaderReadFailed);
    std::vector<float> first;
    platform::TBinaryFile file(gather);
    if (!file.OpenRead(TraceRecordLength())) return first;
    for (int t = 1; t <= Header.TraceCount; ++t) {
      ReadTraceRecord(file, TraceIo.TraceSamples.data(), Header.SamplesPerTrace);
      first.push_back(TraceIo.TraceSamples[1]);
    }
    return first;
  }
  testsupport::TempDir dir;
  std::string project, channels;
};

TEST_F(ChannelGatherTest, TheSetSharesTheNameUpToTheLastUnderscore) {
  EXPECT_EQ(ChannelNamePrefix("SHOT_CH01"), "SHOT_");
  EXPECT_EQ(ChannelNamePrefix("A_B_CDEF"), "A_B_");
  // Only two characters follow the last underscore here, while four are enough in the names above.
  EXPECT_EQ(ChannelNamePrefix("X_LONG_12"), "X_"); // too close to the end: the one before
  EXPECT_EQ(ChannelNamePrefix("LINE_12"), "");
  EXPECT_EQ(ChannelNamePrefix("LINE"), "");
}

TEST_F(ChannelGatherTest, GathersTraceKOfEveryChannelThatHasIt) {
  Header.DataFileNames[1] = Channel("SHOT_CH01.00T", 3, 20, 1);
  Channel("SHOT_CH02.00T", 1, 20, 2); // no trace 2
  // The lower-case name still counts as part of the SHOT_ set.
  Channel("shot_ch03.00t", 3, 20, 3);
  Channel("OTHER_CH04.00T", 3, 20, 4);
  LoadFileHeaderOfSlot(1);
  ASSERT_TRUE(GatherTraceFromChannelFiles(2, 1));
  EXPECT_EQ(Header.TraceCount, 2);
  // Channel 2 is left out without a gap, so the gather holds two traces, not three.
  EXPECT_EQ(GatheredFirstSamples(1), (std::vector<float>{10201, 30201}));
}

TEST_F(ChannelGatherTest, WithoutUnderscoreEveryFileOfTheExtensionEndingInTIsGathered) {
  Header.DataFileNames[1] = Channel("ALPHA.00T", 2, 10, 1);
  Channel("BETA.00T", 2, 10, 2);
  Channel("GAMMA.01T", 2, 10, 3);
  LoadFileHeaderOfSlot(1);
  ASSERT_TRUE(GatherTraceFromChannelFiles(1, 1));
  EXPECT_EQ(GatheredFirstSamples(1), (std::vector<float>{10101, 20101}));
}

TEST_F(ChannelGatherTest, AGatherInTheChannelFolderIsNoChannel) {
  Settings.ProjectDirectory = channels;
  Header.DataFileNames[1] = Channel("ALPHA.DAT", 2, 10, 1);
  Channel("BETA.DAT", 2, 10, 2);
  for (int pass = 0; pass < 2; ++pass) {
    // The header is loaded again in each pass, since reading the gather left its own header in
    // Header. The second pass runs with the first gather already in the folder; taking it as a
    // channel would add traces.
    LoadFileHeaderOfSlot(1);
    ASSERT_TRUE(GatherTraceFromChannelFiles(2, 1));
    EXPECT_EQ(GatheredFirstSamples(1), (std::vector<float>{10201, 20201}));
  }
}

TEST_F(ChannelGatherTest, DifferentSampleCountsEndTheGatherAndLeaveNoGather) {
  Header.DataFileNames[2] = Channel("SHOT_CH01.00T", 3, 20, 1);
  Channel("SHOT_CH02.00T", 3, 30, 2);
  LoadFileHeaderOfSlot(2);
  EXPECT_FALSE(GatherTraceFromChannelFiles(1, 2));
  EXPECT_EQ(platform::Dialogs::LastText(), "number of samples not identical within different channels");
  EXPECT_FALSE(platform::FileExists(ChannelGatherFileName(2)));
  EXPECT_FALSE(platform::FileExists(ParameterFileNameOf(ChannelGatherFileName(2))));
}

TEST_F(ChannelGatherTest, TheGatherHasANameOfItsOwn) {
  std::vector<std::string> names{Upper(platform::ExtractFileName(ChannelGatherFileName(1))),
                                 Upper(platform::ExtractFileName(ChannelGatherFileName(2)))};
  StartupState.ApplicationTitle = std::string(kProgramName) + "_"; // the second instance
  names.push_back(Upper(platform::ExtractFileName(ChannelGatherFileName(1))));
  names.push_back(Upper(platform::ExtractFileName(ChannelGatherFileName(2))));
  // Names are compared in upper case, so two that differ only in case count as the same file.
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (const char* taken : {"DUMMY.DAT", "DUMMYDA1.DAT", "DUMMYDA2.DAT", "DUMMYDAT.DAT"})
      EXPECT_NE(names[i], taken);
    for (std::size_t j = i + 1; j < names.size(); ++j)
      EXPECT_NE(names[i], names[j]);
  }
  EXPECT_EQ(platform::ExtractFileDir(ChannelGatherFileName(1)), project);
  // Its parameter file follows by the naming rule.
  EXPECT_EQ(Upper(platform::ExtractFileExt(ParameterFileNameOf(ChannelGatherFileName(1)))), ".PAR");
}

} // namespace
