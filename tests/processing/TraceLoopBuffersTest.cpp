// The trace loop hands every trace of a run to its filter as though it were
// the only one: what a trace leaves in the sample buffers (the run-out of the
// recursive band-pass, the transform's work area) never reaches the next
// trace. Each trace of a run is compared with the same trace run alone.
#include "FilterStepFixture.h"

#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct TStepCase {
  const char* Name;
  float Values[4];
};

// Traces of very different strength and content, so that anything carried
// over from one trace shows in the next.
float Sample(int trace, int sample) {
  const float strength = trace % 2 == 0 ? 3000.0f : 0.5f;
  return strength * std::sin(sample * (0.05f + 0.11f * trace)) + (sample == 3 * trace ? 500.0f : 0.0f);
}

class TraceLoopBuffersTest : public filtersteptest::FilterStepProject {
protected:
  static constexpr int kTraces = 6;
  static constexpr int kSamples = 300;

  void Write(const std::string& name, int firstTrace, int traces) {
    filtersteptest::TImportedProfile p;
    p.Traces = traces;
    p.Samples = kSamples;
    p.TimeIncrement = 2.0f; // ms: the corners are in Hz
    p.Sample = [firstTrace](int t, int i) { return Sample(firstTrace + t - 1, i); };
    ASSERT_NO_FATAL_FAILURE(filtersteptest::WriteImportedProfile(project + "/ROHDATA/" + name, p));
  }

  // The output traces of the step run over the named raw profile.
  std::vector<std::vector<float>> Run(const std::string& name, const TStepCase& step) {
    filtersteptest::ResetFilterStepGlobals();
    Settings.ProjectDirectory = project;
    Settings.ProgramDirectory = tmp.str() + "/program";
    const std::string input = project + "/ROHDATA/" + name;
    EXPECT_NO_FATAL_FAILURE(LoadInput(input));
    StepGlobals.StepName = step.Name;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = step.Values[0];
    StepGlobals.StepFilterValue2 = step.Values[1];
    StepGlobals.StepFilterValue3 = step.Values[2];
    StepGlobals.StepFilterValue4 = step.Values[3];
    bool cancel = false, ownScale = false;
    RunFilterStep(abort, cancel, found, true, true, ownScale, nullptr, nullptr, nullptr);
    EXPECT_FALSE(abort) << step.Name;
    EXPECT_TRUE(found) << step.Name;
    const std::string output = TraceIo.OutputDataFileName;
    const THeaderGlobals h = ReadOutputHeader(ParameterFileNameOf(output));
    std::vector<std::vector<float>> traces;
    for (int t = 1; t <= h.TraceCount; ++t)
      traces.push_back(ReadOutputTrace(output, h, t));
    return traces;
  }
};

TEST_F(TraceLoopBuffersTest, EveryTraceIsFilteredAsThoughItWereAlone) {
  const TStepCase steps[] = {
      {"bandpassbutterworth", {10, 50, 0, 0}},
      {"bandpassfrequency", {5, 10, 50, 70}},
      {"AGC-Gain", {100, 1, 0, 0}},
      {"addition", {0, 0, 0, 0}},
      {"multiplication", {2, 0, 0, 1000}},
      {"square", {0, 0, 0, 0}},
  };
  ASSERT_NO_FATAL_FAILURE(Write("LINE.DAT", 1, kTraces));
  for (int t = 1; t <= kTraces; ++t)
    ASSERT_NO_FATAL_FAILURE(Write("ALONE" + std::to_string(t) + ".DAT", t, 1));
  for (const TStepCase& step : steps) {
    const auto whole = Run("LINE.DAT", step);
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(kTraces)) << step.Name;
    for (int t = 1; t <= kTraces; ++t) {
      const auto alone = Run("ALONE" + std::to_string(t) + ".DAT", step);
      ASSERT_EQ(alone.size(), 1u) << step.Name;
      EXPECT_EQ(whole[static_cast<std::size_t>(t - 1)], alone[0]) << step.Name << " trace " << t;
    }
  }
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

} // namespace
