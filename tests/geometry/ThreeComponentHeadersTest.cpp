// The component check when the 3-component analysis starts: numbered files
// stay byte for byte, others get ensembles and components 1, 2, 3 in turn.
#include "geometry/ThreeComponentHeaders.h"

#include "datafile/FileHeader.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::ReadAllBytes;
using testsupport::TSyntheticProfile;

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder
// and with the profile globals reset before anything is written.
class ThreeComponentHeaders : public ::testing::Test {
protected:
  void SetUp() override { testsupport::ResetProfileGlobals(); }

  // The callback gets the trace number counted from 1, and its result goes into FieldRecordNumber,
  // the header field that holds the component here. It is captured by value, so the hook in the
  // profile owns its own copy.
  std::string Write(int traces, std::function<std::int32_t(int t)> component) {
    TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = traces;
    p.Trace = [component](int t, TTraceHeaderRecord& h) { h.FieldRecordNumber = component(t); };
    return testsupport::WriteSyntheticProfile(p);
  }
  testsupport::TempDir dir;
};

} // namespace

TEST_F(ThreeComponentHeaders, NumberedComponentsLeaveTheFileAlone) {
  // Trace 7 exists only in the run with nine traces; the runs with six and three hold just the
  // regular 1, 2, 3 pattern, trace 4 giving (4 - 1) % 3 + 1 = 1.
  for (const int traces : {6, 3, 9}) {
    // Only the first six traces are looked at: trace 7 may carry anything.
    const std::string file = Write(traces, [](int t) { return t == 7 ? 5 : (t - 1) % 3 + 1; });
    const auto before = ReadAllBytes(file);
    platform::Dialogs::Reset();
    EXPECT_FALSE(CheckThreeComponentHeaders(file)) << traces;
    EXPECT_EQ(ReadAllBytes(file), before) << traces;
    EXPECT_TRUE(platform::Dialogs::Shown().empty()) << traces;
  }
}

TEST_F(ThreeComponentHeaders, OtherComponentsAreNumberedAndTheUserTold) {
  // Seven traces leave the last ensemble incomplete: index 6 must get component 6 % 3 + 1 = 1 in
  // ensemble 6 / 3 + 1 = 3.
  const std::string file = Write(7, [](int) { return 0; });
  platform::Dialogs::Reset();
  EXPECT_TRUE(CheckThreeComponentHeaders(file));
  EXPECT_EQ(platform::Dialogs::LastText(),
            "3component traceheader values (ensembleno and component) have been automatically set");
  const auto traces = testsupport::ReadSyntheticProfile(file, true);
  ASSERT_EQ(traces.size(), 7u);
  for (std::size_t t = 0; t < traces.size(); ++t) {
    EXPECT_EQ(traces[t].Header.FieldRecordNumber, static_cast<std::int32_t>(t % 3 + 1)) << t;
    EXPECT_EQ(traces[t].Header.EnsembleNumber, static_cast<std::int32_t>(t / 3 + 1)) << t;
    EXPECT_EQ(traces[t].Samples[2], testsupport::DefaultSample(static_cast<int>(t) + 1, 2));
  }
}

TEST_F(ThreeComponentHeaders, ShortOrMissingFilesAreLeftAlone) {
  // Two traces cannot fill one set of three components, so the zeros stay, although the same zeros
  // are renumbered in a longer file.
  const std::string file = Write(2, [](int) { return 0; });
  const auto before = ReadAllBytes(file);
  platform::Dialogs::Reset();
  EXPECT_FALSE(CheckThreeComponentHeaders(file));
  EXPECT_EQ(ReadAllBytes(file), before);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  EXPECT_FALSE(CheckThreeComponentHeaders(""));
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // The missing parameter file is reported by its reader; nothing is numbered.
  EXPECT_FALSE(CheckThreeComponentHeaders(dir.file("MISSING.DAT")));
  // The check must not create the data file it was asked about.
  EXPECT_FALSE(std::filesystem::exists(dir.file("MISSING.DAT")));
}
