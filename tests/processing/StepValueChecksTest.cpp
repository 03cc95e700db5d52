// Values a step cannot use are refused by the dispatchers before anything is
// named, opened or written: the earlier output of the same label stays.
#include "FilterStepFixture.h"

#include "datafile/TraceRecord.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/StepValueChecks.h"
#include "processing/TraceEditDispatcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>

using platform::Dialogs;
namespace fs = std::filesystem;

namespace {

// Each test works on one small raw profile. Run puts a step with given values through the
// dispatchers and leaves its verdict in refused, the texts shown are read from Dialogs, and
// Procdata takes a picture of the output folder. Two such pictures, one taken before a refused
// step and one after it, tell whether the step touched anything.
class StepValueChecksTest : public filtersteptest::FilterStepProject {
protected:
  void SetUp() override {
    // The base fixture goes first because the path below is built from its project folder.
    FilterStepProject::SetUp();
    Dialogs::Reset();
    data = project + "/ROHDATA/LINE.DAT";
    filtersteptest::TImportedProfile p;
    p.Traces = 6;
    p.Samples = 50;
    // Every sample differs from the others: trace 2, sample 7 holds 207, and the values run from
    // 101 to 650.
    p.Sample = [](int t, int i) { return static_cast<float>(t * 100 + i); };
    filtersteptest::WriteImportedProfile(data, p);
  }
  void TearDown() override {
    Dialogs::Reset();
    FilterStepProject::TearDown();
  }
  // Maps each file name in PROCDATA to its full contents, so comparing two maps notices a file
  // that was added, removed or changed. The folder must exist, since directory_iterator throws
  // otherwise.
  std::map<std::string, std::vector<unsigned char>> Procdata() const {
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& e : fs::directory_iterator(project + "/PROCDATA"))
      files[e.path().filename().string()] = testsupport::ReadAllBytes(e.path().string());
    return files;
  }
  // Runs the step as a sequence does: the trace-editing dispatcher first,
  // the filter dispatcher for what it does not know.
  void Run(const std::string& step, std::array<float, 4> values, int option5 = 0) {
    // The raw profile is loaded again for each run, so a step never continues from the output of
    // the one before.
    LoadInput(data);
    StepGlobals.StepName = step;
    // The label is the same for every run, so a step that does run aims at the output an earlier
    // one left.
    StepGlobals.ProcessingLabel = 3;
    // Filter values count from 1 and the array from 0: {10, 50, 0, 0} puts 10 in value 1 and 50 in
    // value 2.
    for (int k = 1; k <= 4; ++k)
      StepGlobals.StepFilterValue(k) = values[static_cast<std::size_t>(k - 1)];
    StepGlobals.StepOption5 = option5;
    bool abort = false, cancel = false, found = false;
    RunTraceEditStep(abort, cancel, found, nullptr, nullptr, nullptr, nullptr, true, true);
    // Both dispatchers get the same abort flag, so a refusal is seen whichever of them knows the
    // step.
    if (!found) {
      bool ownScale = false;
      RunFilterStep(abort, cancel, found, true, true, ownScale, nullptr, nullptr, nullptr);
    }
    refused = abort;
  }

  std::string data;
  // Outcome of the latest Run only; each call overwrites it.
  bool refused = false;
};

TEST_F(StepValueChecksTest, ImpossibleValuesAreRefusedAndTheEarlierOutputOfTheLabelStays) {
  // An earlier result of label 3 (a band-pass).
  Run("bandpassbutterworth", {10, 50, 0, 0});
  ASSERT_FALSE(refused) << Dialogs::LastText();
  const auto earlier = Procdata();
  // Without files here the later comparisons would hold trivially, an empty folder being equal to
  // an empty folder.
  ASSERT_EQ(earlier.size(), 2u);

  struct TCase {
    const char* step;
    std::array<float, 4> values;
    int option5;
    const char* message;
  };
  // Each row names the rule it expects to break. In {10, 20, 50, 5001} the four corners rise in
  // order, so only the last one, 1 above the limit of 5000, is at fault. Only the AGC row with the
  // bad value 4 sets option 5.
  const TCase cases[] = {
      {"AGC-Gain", {-5, 1, 10000, 32000}, 0, "AGC-Gain: value 1 (-5) must not be negative - the step is not run"},
      {"AGC-Gain", {20, 1, -3, 32000}, 0, "AGC-Gain: value 3 (-3) must not be negative - the step is not run"},
      {"AGC-Gain", {20, 1, 10000, -1}, 1, "AGC-Gain: value 4 (-1) must be greater than 0 - the step is not run"},
      {"bandpassbutterworth", {50, 10, 0, 0}, 0,
       "bandpassbutterworth: lower cutoff [] (50) must be less than upper cutoff [] (10) - the step is not run"},
      {"bandpassbutterworth", {-1, 10, 0, 0}, 0,
       "bandpassbutterworth: lower cutoff [] (-1) must not be negative - the step is not run"},
      {"bandpassfrequency", {10, 5, 50, 70}, 0,
       "bandpassfrequency: value 1 (10) must not be greater than value 2 (5) - the step is not run"},
      {"resampling", {0, 0, 0, 0}, 0, "resampling: value 1 (0) must be greater than 0 - the step is not run"},
      {"mov.window spectrum", {5, 0, 0, 0}, 0,
       "mov.window spectrum: value 2 (0) must be at least 1 - the step is not run"},
      {"median xy-filter", {0, 3, 0, 0}, 0, "median xy-filter: value 1 (0) must be at least 1 - the step is not run"},
      {"differentiation", {0, 0, 0, 0}, 0, "differentiation: value 1 (0) must be at least 1 - the step is not run"},
      // The sample interval of 0.1 holds frequencies up to 5000.
      {"bandpassbutterworth", {10, 6000, 0, 0}, 0,
       "bandpassbutterworth: upper cutoff [] (6000) must not be greater than the Nyquist frequency (5000) - the step "
       "is not run"},
      {"bandpassfrequency", {10, 20, 50, 5001}, 0,
       "bandpassfrequency: value 4 (5001) must not be greater than the Nyquist frequency (5000) - the step is not run"},
      {"notchfilter/frequ.", {10, 20, 30, 9000}, 0,
       "notchfilter/frequ.: value 4 (9000) must not be greater than the Nyquist frequency (5000) - the step is not "
       "run"},
      {"filter/timedependent", {10, 5500, 10, 40}, 0,
       "filter/timedependent: value 2 (5500) must not be greater than the Nyquist frequency (5000) - the step is "
       "not run"},
      {"Kirchhoff migration", {-5, 0.1f, 0, 4}, 0,
       "Kirchhoff migration: value 1 (-5) must not be negative - the step is not run"},
      {"Kirchhoff migration", {5, 0.1f, 4, 2}, 0,
       "Kirchhoff migration: value 3 (4) must be less than value 4 (2) - the step is not run"},
      {"diffraction 2D-veloc", {-1, 0, 0, 0}, 0,
       "diffraction 2D-veloc: value 1 (-1) must not be negative - the step is not run"},
      {"3D-Kirchh. migration", {-2, 0.1f, 0, 0}, 0,
       "3D-Kirchh. migration: value 1 (-2) must not be negative - the step is not run"},
      {"addition", {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}, 0,
       "addition: value 1 (NAN) is not a number - the step is not run"},
  };
  // Without the dialogs no field has its label but the catalogue's.
  StepFieldLabel = [](const std::string& step, int field) -> std::string {
    // An empty label makes the message fall back to the field's number: the butterworth rows
    // expect "lower cutoff [] (50)", the others the form "value 1 (-5)".
    return step == "bandpassbutterworth" && field <= 2 ? (field == 1 ? "lower cutoff []" : "upper cutoff []") : "";
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.step);
    // Clears the previous row's message, so the count of one below belongs to this row alone.
    Dialogs::Reset();
    Run(c.step, c.values, c.option5);
    EXPECT_TRUE(refused);
    ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
    // How a NaN is printed depends on the C library, so the addition row is held only to the
    // phrase checked next.
    if (std::string(c.step) != "addition") EXPECT_EQ(Dialogs::LastText(), c.message);
    EXPECT_NE(Dialogs::LastText().find("is not run"), std::string::npos);
    EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both maps. The rows
    // that run must stay after this loop, because they replace the output that earlier describes.
    EXPECT_TRUE(Procdata() == earlier) << "an output was written or replaced";
  }
  // The label hook is a global, not part of the fixture, so it is cleared before the remaining
  // runs.
  StepFieldLabel = nullptr;

  // The values the steps take run as before: the AGC's start window 0 and a
  // negative dewow window, which the filter takes as 0, among them.
  for (const auto& [step, values] : {std::pair{"AGC-Gain", std::array<float, 4>{0, 1, 10000, 32000}},
                                     std::pair{"subtract-mean(dewow)", std::array<float, 4>{-2, 0, 0, 0}},
                                     std::pair{"bandpassbutterworth", std::array<float, 4>{10, 5000, 0, 0}},
                                     std::pair{"Kirchhoff migration", std::array<float, 4>{0, 0.1f, 0, 0}}}) {
    Dialogs::Reset();
    // These values sit on the edge of the rules: an upper cutoff of exactly 5000 passes where 5001
    // was refused, and Kirchhoff values 3 and 4 may both be 0 although 4 and 2 were refused for
    // their order.
    Run(step, values);
    EXPECT_FALSE(refused) << step << ": " << Dialogs::LastText();
  }
  Dialogs::Reset();
  Run("AGC-Gain", {20, 1, 10000, 32000});
  EXPECT_FALSE(refused) << Dialogs::LastText();
  EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
  // The label no longer holds the band-pass result, which also shows that the comparison used
  // above can notice a replaced output.
  EXPECT_FALSE(Procdata() == earlier);
}

} // namespace

namespace {

// The prestack migration's offset range: a negative minimum, or a minimum
// beyond the maximum (a maximum of 0 included: it means zero offset only),
// is refused with the table's message whatever offset restriction is chosen,
// and nothing is written; a range of zero offsets only, or of one offset,
// runs.
TEST_F(StepValueChecksTest, ThePrestackMigrationsOffsetRangeIsChecked) {
  Run("bandpassbutterworth", {10, 50, 0, 0});
  ASSERT_FALSE(refused) << Dialogs::LastText();
  const auto earlier = Procdata();
  struct TCase {
    int option4;
    std::array<float, 4> values;
    const char* message; // nullptr: the step runs
  };
  // The refused rows have to come before those that run, since a step that runs may change the
  // files compared with earlier. Equal bounds such as 0.2 and 0.2 pass, because the minimum is
  // refused only when it is greater than the maximum.
  const TCase cases[] = {
      {0, {1, 0.1f, -1, 5}, "prestack migration: value 3 (-1) must not be negative - the step is not run"},
      {1, {1, 0.1f, 6, 2},
       "prestack migration: value 3 (6) must not be greater than value 4 (2) - the step is not run"},
      {2, {1, 0.1f, 3, 0},
       "prestack migration: value 3 (3) must not be greater than value 4 (0) - the step is not run"},
      {0, {1, 0.1f, 0, 0}, nullptr},
      {2, {1, 0.1f, 0.2f, 0.2f}, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.option4);
    // Option 4 alone does not identify a row, as 0 and 2 each occur twice; the minimum offset
    // tells them apart.
    SCOPED_TRACE(c.values[2]);
    Dialogs::Reset();
    // Run sets only option 5 and the four values, so the other options are set here before it is
    // called.
    StepGlobals.StepOption1 = 0; // constant velocity
    StepGlobals.StepOption3 = 0; // depth section
    StepGlobals.StepOption4 = c.option4;
    Run("prestack migration", c.values, 1); // Kirchhoff
    if (c.message) {
      EXPECT_TRUE(refused);
      ASSERT_EQ(Dialogs::Shown().size(), 1u) << Dialogs::LastText();
      EXPECT_EQ(Dialogs::LastText(), c.message);
      EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
      EXPECT_TRUE(Procdata() == earlier) << "an output was written or replaced";
    } else {
      EXPECT_FALSE(refused) << Dialogs::LastText();
      // A step that runs may show other messages; only the wording of a refusal is ruled out.
      EXPECT_EQ(Dialogs::LastText().find("is not run"), std::string::npos) << Dialogs::LastText();
    }
  }
}

} // namespace
