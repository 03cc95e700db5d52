// The filter stage of the crosshole generation on a combined profile: the
// profile is replaced by the flow's result only after a whole, uncancelled
// run.
#include "exchange/CrossholeConversion.h"

#include "model/HeaderGlobals.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test gets a new four-trace profile in its own temporary folder. The bytes kept in before
// show whether a filter run has touched the file.
class CrossholeFilterStage : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    // The status channel is global, so a cancel request left by another test would stop the flow
    // here. TearDown clears it again for the tests that follow.
    ProcessingStatus = TProcessingStatusChannel{};
    Settings.ProjectDirectory = dir.str();
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = "XH.DAT";
    p.Traces = 4;
    p.Samples = 16;
    // A ramp on a large offset: the dewow takes the offset out.
    p.Sample = [](int t, int i) { return 500.0f + static_cast<float>(t + i); };
    profile = testsupport::WriteSyntheticProfile(p);
    before = testsupport::ReadAllBytes(profile);
  }
  void TearDown() override { ProcessingStatus = TProcessingStatusChannel{}; }
  testsupport::TempDir dir;
  std::string profile;
  std::vector<unsigned char> before;
};

// With no filter chosen the call still succeeds and sets the profile as the primary data file, but
// it must not rewrite a byte.
TEST_F(CrossholeFilterStage, WithoutFiltersTheProfileStaysAndBecomesPrimary) {
  EXPECT_TRUE(FilterCrossholeProfile({}, profile));
  EXPECT_EQ(Header.DataFileNames[1], profile);
  EXPECT_EQ(testsupport::ReadAllBytes(profile), before);
}

TEST_F(CrossholeFilterStage, TheDewowReplacesTheProfileAndLeavesNoScratch) {
  TCrossholeFilters f;
  f.Dewow = true;
  f.DewowWindow = 1000;
  ASSERT_TRUE(FilterCrossholeProfile(f, profile)) << platform::Dialogs::LastText();
  const auto t = testsupport::ReadSyntheticProfile(profile, true);
  ASSERT_EQ(t.size(), 4u);
  // Before the filter this sample was 500 + 1 + 1 = 502, so a value below 100 shows that the
  // offset is gone from the file itself.
  EXPECT_LT(std::abs(t[0].Samples[1]), 100.0f);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files += e.is_regular_file() && e.path().filename().string().find(".~") != std::string::npos;
  EXPECT_EQ(files, 0u);
}

TEST_F(CrossholeFilterStage, ACancelledFlowLeavesTheConvertedProfileAsItWas) {
  TCrossholeFilters f;
  f.Dewow = true;
  f.DewowWindow = 1000;
  // The request is set before the call, so the flow is cancelled from its start.
  ProcessingStatus.CancelRequested = true;
  EXPECT_FALSE(FilterCrossholeProfile(f, profile));
  EXPECT_EQ(testsupport::ReadAllBytes(profile), before);
}

} // namespace
