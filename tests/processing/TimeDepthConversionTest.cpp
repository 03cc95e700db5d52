// "timedepth conversion" through the filter dispatcher.
#include "processing/TimeDepthConversion.h"

#include "processing/FilterStepDispatcher.h"
#include "signal/VelocityFile1D.h"
#include "TraceEditFixture.h"

#include <cmath>

using namespace traceedittest;

namespace {

// Runs the conversion through RunFilterStep and compares the depth traces read back with positions
// worked out from the velocity. Convert fills the step globals, runs the step and returns its
// traces, or none if the run was cancelled. The velocity comes from a constant, a 2D model file or
// a raster profile, depending on the two options. Header, StepGlobals, ProjectNameInputs and
// VelocityFunctions are shared globals; rewriting a file's unit leaves Header on that file, so the
// input has to be loaded after it.
void SetTimeUnit(const std::string& data, const std::string& unit) {
  Header.ParameterFileName = ParameterFileNameOf(data);
  ReadFileHeaderRecord(1, 0, 0);
  Header.TimeDimension = unit;
  // Writing to the name just read replaces the record in place.
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
}

class TimeDepthConversionTest : public TraceEditProject {
protected:
  // With option3 = 1 the velocity argument applies. With option3 = 0 it is not needed, and option2
  // picks the source: 0 the 2D model, 2 the raster named in SecondDataFileName.
  std::vector<TTraceCopy> Convert(float zmin, float zmax, float velocity, int option3 = 1, int option2 = 0) {
    SetStep("timedepth conversion");
    StepGlobals.ProcessingLabel = 4;
    StepGlobals.StepOption2 = option2;
    StepGlobals.StepOption3 = option3;
    StepGlobals.StepFilterValue1 = zmin;
    StepGlobals.StepFilterValue2 = zmax;
    StepGlobals.StepFilterValue3 = velocity;
    TRunResult r;
    bool ownScale = false;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    // A refused run must still have found its step, so this holds for cancelled runs as well.
    EXPECT_TRUE(r.Found);
    // An empty result is how the tests recognise a refusal; there is no output to read then.
    if (ProcessingStatus.CancelRequested) return {};
    return ReadProfile(TraceIo.OutputDataFileName);
  }
};

} // namespace

TEST_F(TimeDepthConversionTest, AConstantVelocityTakesTheSampleAtTwiceTheDepthOverV) {
  // 100 samples of 1 ns, v = 0.125 m/ns (exact in binary): depths 0 ..
  // 6.1875 m in 0.0625 m.
  const std::string line = MakeInput(
      {.FormatCode = 3, .Samples = 100, .Traces = 3, .TimeIncrement = 1.0f, .Sample = [](int t, int i) {
         return static_cast<float>(t * 1000 + i);
       }});
  SetTimeUnit(line, "ns");
  LoadInput(line);
  // Both depth limits 0 make the step take the depth range from the time range.
  const std::vector<TTraceCopy> out = Convert(0, 0, 0.125f);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(Header.TimeDimension, "METER");
  EXPECT_EQ(Header.YAxisName, "DEPTH[METER]");
  // 99 intervals of 1 ns, halved for the two-way time, times 0.125 m/ns give 6.1875 m, again over
  // 99 intervals: 0.0625 m.
  const double dz = 99 * 1.0 * 0.5 * 0.125 / 99;
  EXPECT_NEAR(Header.TimeIncrement, dz, 1e-6);
  for (int k = 1; k <= 100; ++k) {
    const double z = (k - 1) * dz;
    // For k = 3, z = 0.125 m lies 2 ns down, so i = 3 and trace 2 must hold 2003. The numbers are
    // exact in binary, so truncation cannot slip to the sample before.
    const int i = static_cast<int>(std::trunc(z / (0.125 / 2) / 1.0)) + 1;
    const float expected = i >= 1 && i <= 100 ? static_cast<float>(2000 + i) : 0.0f;
    EXPECT_EQ(out[1].Samples[static_cast<std::size_t>(k)], expected) << k;
  }
}

TEST_F(TimeDepthConversionTest, DepthsBeyondTheTimeRangeAreZeroAndGermanSaysTiefe) {
  Settings.AxisLanguage = 1;
  MakeInput({.FormatCode = 3, .Samples = 50, .Traces = 2, .TimeIncrement = 1.0f, .Sample = [](int, int i) {
               return static_cast<float>(i);
             }});
  // 2D model of one cut at constant 100 m/s, down to 5 m: twice the time range.
  testsupport::WriteText(RawFolder() + "/C.VEL", "c\nl\n0 0\n0 100\n100 100\n");
  // Cleared before and after the run, so that no model files pass from one test to another.
  VelocityFunctions = TVelocityFunctionGlobals{};
  VelocityFunctions.TwoDModelFileNames[1] = "C.VEL";
  VelocityFunctions.TwoDModelFileCount = 1;
  // 4.9 m over 49 intervals gives depth samples 0.1 m apart. The velocity of 0 is accepted because
  // the model supplies it.
  const std::vector<TTraceCopy> out = Convert(0, 4.9f, 0, 0, 0);
  VelocityFunctions = TVelocityFunctionGlobals{};
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(Header.YAxisName, "TIEFE[METER]");
  for (int k = 1; k <= 50; ++k) {
    const double z = (k - 1) * 0.1;
    // One input sample of 1 ms is 0.05 m deep at 100 m/s. k = 25 (2.4 m) takes sample 49; k = 26
    // (2.5 m) would need sample 51 and expects 0. The small addend keeps a quotient just under a
    // whole number from truncating down.
    const int i = static_cast<int>(std::trunc(z / 0.05 + 1e-9)) + 1;
    const float expected = i <= 50 ? static_cast<float>(i) : 0.0f;
    // 0.1 and 0.05 are not exact in binary, so the step may land one input sample off.
    EXPECT_NEAR(out[0].Samples[static_cast<std::size_t>(k)], expected, 1.0f) << k;
  }
  EXPECT_EQ(out[0].Samples[50], 0.0f);
}

TEST_F(TimeDepthConversionTest, RefusalsLeaveNoFile) {
  MakeInput({.Samples = 20, .Traces = 2});
  EXPECT_TRUE(Convert(0, 0, 0).empty());
  EXPECT_EQ(platform::Dialogs::LastText(), "velocity smaller/equal 0");
  LoadInput(Header.DataFileNames[1]);
  EXPECT_TRUE(Convert(3, 2, 0.1f, 0, 0).empty());
  EXPECT_EQ(platform::Dialogs::LastText(), "max.depth must be greater than min.depth");
  // A raster of fewer samples than the profile.
  ProjectNameInputs.SecondDataFileName = WriteProfile(RawFolder(), "R.DAT", {.Samples = 10, .Traces = 2});
  LoadInput(Header.DataFileNames[1]);
  EXPECT_TRUE(Convert(0, 2, 0.1f, 0, 2).empty());
  // Only the beginning is compared; rfind with position 0 matches nowhere else.
  EXPECT_EQ(platform::Dialogs::LastText().rfind("number of y-datapoints of rasterfile must be >=", 0), 0u);
  // A raster in ns for ms data.
  ProjectNameInputs.SecondDataFileName = WriteProfile(RawFolder(), "R2.DAT", {.Samples = 30, .Traces = 2});
  {
    // These lines point Header at the raster, which is why LINE1.DAT is loaded again before the
    // run. The raster's 30 samples exceed the input's 20, so the sample count check passes and the
    // unit check is reached.
    Header.ParameterFileName = ParameterFileNameOf(ProjectNameInputs.SecondDataFileName);
    ReadFileHeaderRecord(1, 0, 0);
    Header.TimeDimension = "ns";
    Header.OutputParameterFileName = Header.ParameterFileName;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
  }
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_TRUE(Convert(0, 2, 0.1f, 0, 2).empty());
  EXPECT_EQ(platform::Dialogs::LastText().rfind("timedimension of the velocity rasterfile wrong", 0), 0u);
  // Checked once at the end, for all four refusals together.
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(TimeDepthConversionTest, ForwardMappingFillsGapsFromAboveAndLeavesZerosBelow) {
  // Velocities rising with time from 100 m/s: depth samples beyond the
  // deepest mapped input sample stay 0, gaps between repeat the one above.
  ProjectNameInputs.SecondDataFileName = WriteProfile(
      RawFolder(), "RISE.DAT",
      {.FormatCode = 3, .Samples = 40, .Traces = 2, .TimeIncrement = 1.0f, .Sample = [](int, int i) {
         return 100.0f + 40.0f * i;
       }});
  // Each input sample holds its own number, so a nonzero output value names the sample it came
  // from and 0 means nothing was mapped there.
  MakeInput({.FormatCode = 3, .Samples = 40, .Traces = 2, .TimeIncrement = 1.0f, .Sample = [](int, int i) {
               return static_cast<float>(i);
             }});
  // The last input sample, at 39 ms and 1700 m/s, lands at 33 m, inside 0..40 m.
  const std::vector<TTraceCopy> out = Convert(0, 40, 0, 0, 2);
  ASSERT_EQ(out.size(), 2u);
  const auto& s = out[0].Samples;
  EXPECT_GE(s[1], 1.0f); // the shallowest input samples share depth sample 1, the later one kept
  int last = 0;
  for (int k = 1; k <= 40; ++k)
    if (s[static_cast<std::size_t>(k)] != 0) last = k;
  // Keeps both loops below from running empty: there must be filled samples after the first and
  // zeros before the end.
  ASSERT_GT(last, 1);
  ASSERT_LT(last, 40);
  for (int k = 2; k <= last; ++k) {
    EXPECT_GE(s[static_cast<std::size_t>(k)], s[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(s[static_cast<std::size_t>(k)], std::round(s[static_cast<std::size_t>(k)]))
        << k; // an input sample
  }
  for (int k = last + 1; k <= 40; ++k)
    EXPECT_EQ(s[static_cast<std::size_t>(k)], 0.0f) << k;
  // Somewhere the velocity spreads two input samples over more depth samples: a repeat.
  bool repeated = false;
  // Depth samples lie 40 / 39 = 1.03 m apart, while input samples 39 and 40 land at about 31.5 and
  // 33.2 m, so some depth samples near the bottom are skipped and must be filled.
  for (int k = 2; k <= last; ++k)
    repeated = repeated || s[static_cast<std::size_t>(k)] == s[static_cast<std::size_t>(k - 1)];
  EXPECT_TRUE(repeated);
}
