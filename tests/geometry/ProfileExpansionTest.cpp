// The denser print copy of a profile: trace and sample blending, the caps
// on the factors, the header globals afterwards and the open failures.
#include "geometry/ProfileExpansion.h"

#include "datafile/FileHeader.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs ExpandProfileByInterpolation on small profiles and compares the denser file with values
// worked out by hand. Write makes the input; Expand names the output, runs the expansion and reads
// the copy back, which leaves the copy's header in the Header globals. The factors go in by
// reference and can come back changed, so some tests check them after the call. With n traces and
// m samples the copy has (n - 1) * fx + 1 traces, but m * fy samples, because the last sample is
// repeated.
class Expansion : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    Settings.ProjectDirectory = dir.str();
  }
  // Without a sample function the values are those of DefaultSample, which the tests use as the
  // expected input.
  std::string Write(int traces, int samples, std::function<float(int, int)> sample = {}) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = traces;
    p.Samples = samples;
    p.Sample = sample;
    return testsupport::WriteSyntheticProfile(p);
  }
  // Expands into OUT.DAT; returns its traces (header globals then describe it).
  std::vector<testsupport::TTraceCopy> Expand(const std::string& in, std::int32_t& fx, std::int32_t& fy,
                                              bool expectOk = true) {
    // The output's parameter file is passed through this global, not as an argument, so it must be
    // set before the call.
    Header.OutputParameterFileName = dir.str() + "/OUT.PAR";
    EXPECT_EQ(ExpandProfileByInterpolation(in, dir.str() + "/OUT.DAT", fx, 0, fy), expectOk);
    if (!expectOk) return {};
    return testsupport::ReadSyntheticProfile(dir.str() + "/OUT.DAT", true);
  }
  testsupport::TempDir dir;
};

TEST_F(Expansion, TracesBlendAndEveryFxthTraceIsAnInputTrace) {
  const std::string in = Write(10, 4);
  std::int32_t fx = 4, fy = 1;
  const auto out = Expand(in, fx, fy);
  // Nine gaps of four steps and the last trace: 9 * 4 + 1 = 37. Input trace k is at index (k - 1)
  // * 4, so trace 10 is at 36, the end.
  ASSERT_EQ(out.size(), 37u);
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f / 4);
  for (int k = 1; k <= 10; ++k)
    for (int i = 1; i <= 4; ++i)
      EXPECT_FLOAT_EQ(out[static_cast<std::size_t>((k - 1) * 4)].Samples[static_cast<std::size_t>(i)],
                      testsupport::DefaultSample(k, i));
  // A quarter of the way from trace 1 (101) to trace 2 (201).
  EXPECT_FLOAT_EQ(out[1].Samples[1], 126.0f);
  EXPECT_FLOAT_EQ(out[2].Samples[1], 151.0f);
}

TEST_F(Expansion, SamplesBlendAndTheLastIsRepeated) {
  const std::string in = Write(2, 3, [](int, int i) { return static_cast<float>(10 * i); });
  std::int32_t fx = 1, fy = 4;
  const auto out = Expand(in, fx, fy);
  ASSERT_EQ(out.size(), 2u);
  // Neighbours differ by 10, so a quarter step adds 2.5. Sample 3 has no successor to blend with,
  // and its four output samples all stay 30.
  const std::vector<float> want = {10, 12.5f, 15, 17.5f, 20, 22.5f, 25, 27.5f, 30, 30, 30, 30};
  // Samples counts from 1; element 0 makes the vector one longer.
  ASSERT_EQ(out[0].Samples.size(), want.size() + 1);
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_FLOAT_EQ(out[0].Samples[i + 1], want[i]) << i;
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.25f);
}

TEST_F(Expansion, FactorsOneGiveACopyAndFactorsBelowOneAreRaised) {
  const std::string in = Write(5, 6);
  std::int32_t fx = 0, fy = -3;
  const auto out = Expand(in, fx, fy);
  EXPECT_EQ(fx, 1);
  EXPECT_EQ(fy, 1);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_FLOAT_EQ(out[4].Samples[6], testsupport::DefaultSample(5, 6));
}

TEST_F(Expansion, FactorsAreCappedAndTheInputHeaderComesBack) {
  const std::string in = Write(2, 1000);
  std::int32_t fx = 1, fy = 100;
  const auto out = Expand(in, fx, fy);
  // A factor of 100 would make 100000 samples per trace; with 65 there are 65 * 1000 = 65000, and
  // the vector has element 0 besides.
  EXPECT_EQ(fy, 65);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].Samples.size(), 65001u);

  std::int32_t big = 1048576, one = 1;
  // One sample per trace keeps the output, more than half a million traces, to about 85 MB.
  const std::string small = Write(2, 1);
  Header.OutputParameterFileName = dir.str() + "/BIG.PAR";
  // Called directly, not through Expand, because reading the copy back would replace the header
  // globals checked below.
  ASSERT_TRUE(ExpandProfileByInterpolation(small, dir.str() + "/BIG.DAT", big, 0, one));
  // Half of the 1048576 asked for. The two input traces then give 1 * 524288 + 1 = 524289 output
  // traces.
  EXPECT_EQ(big, 524288);
  // The globals describe the input again, not the copy.
  EXPECT_EQ(Header.TraceCount, 2);
  EXPECT_EQ(Header.SamplesPerTrace, 1);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  // 524289 records of one format-3 sample each.
  EXPECT_EQ(std::filesystem::file_size(dir.str() + "/BIG.DAT"), 524289u * (4 + 158));
}

TEST_F(Expansion, MinColourOptionKeepsZerosApart) {
  PlotSettings.IgnoreMinColorForAutointerpolation = true;
  // Only sample 1 of traces 1 and 3 is 8; the rest is 0, so each step meets a zero in both
  // directions. Plain blending would give 8, 6, 4, 2, values that are not in the input.
  const std::string in = Write(3, 2, [](int t, int i) { return t == 2 || i == 2 ? 0.0f : 8.0f; });
  std::int32_t fx = 4, fy = 4;
  const auto out = Expand(in, fx, fy);
  ASSERT_EQ(out.size(), 9u);
  // Sample 1 of trace 1 is 8, sample 2 is 0: no blend, a hard step at fy / 2.
  const std::vector<float> first = {8, 8, 0, 0};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(out[0].Samples[i + 1], first[i]) << i;
  // Trace 1 to trace 2 (all 0): previous up to p = fx / 2, then current.
  EXPECT_FLOAT_EQ(out[2].Samples[1], 8.0f);
  EXPECT_FLOAT_EQ(out[3].Samples[1], 0.0f);
}

TEST_F(Expansion, OpenFailuresAreReportedAndTheHeaderIsRestored) {
  const std::string in = Write(3, 4);
  std::int32_t fx = 2, fy = 2;
  // The folder does not exist, so the output cannot be created although the input is fine.
  Header.OutputParameterFileName = dir.str() + "/no/such/OUT.PAR";
  EXPECT_FALSE(ExpandProfileByInterpolation(in, dir.str() + "/no/such/OUT.DAT", fx, 0, fy));
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during opening output dummy file " + dir.str() + "/no/such/OUT.DAT");
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 4);

  // Only the data file is removed. The output path is valid this time, so the message must name
  // the input.
  std::filesystem::remove(in);
  Header.OutputParameterFileName = dir.str() + "/OUT.PAR";
  EXPECT_FALSE(ExpandProfileByInterpolation(in, dir.str() + "/OUT.DAT", fx, 0, fy));
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening input file " + in);
}

} // namespace
