// "fk-antenna char.": the pattern table and its interpolation, the factor at
// the critical apparent velocity when multiplying and dividing, and the
// "show spect." image and the corrected profile through the dispatcher.
#include "TraceEditFixture.h"

#include "processing/AntennaCharacteristic.h"
#include "processing/FkWorkArray.h"
#include "processing/RoutineTable.h"

#include <cmath>

using namespace traceedittest;
using platform::Dialogs;

namespace {

constexpr double kPi = 3.14159265358979323846;

class AntennaCharacteristicTest : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    // The step's routines are added to the 2D table after the base set-up and before any test
    // runs, because Run() reaches the step through the dispatcher.
    AddAntennaCharacteristicRoutines(TwoDRoutineTable());
  }
  void TearDown() override {
    // The work globals are shared by the whole test program, so they go back to their defaults
    // before the next test.
    FkWork = TFkWorkGlobals{};
    TraceEditProject::TearDown();
  }
  // Choice 0 writes the pattern image, 1 multiplies by the pattern and 2 divides by it. A second
  // run on the first run's output takes another label, so that it does not write over its own
  // input.
  TRunResult Antenna(int choice, float velocity, int label = 1) {
    SetStep("fk-antenna char.");
    StepGlobals.ProcessingLabel = label;
    TraceEditDialogControls.FKAntennaCharactGroupBox = choice;
    TraceEditDialogControls.FKAntennaCheckBox1 = false;
    StepGlobals.StepFilterValue1 = velocity;
    return Run();
  }
};

} // namespace

TEST(AntennaPattern, TheTableIsInterpolatedAndExtendedByItsEndRows) {
  const TAntennaPatternTable& t = AntennaPatternTable();
  EXPECT_FLOAT_EQ(t[0].first, -1.5707964f);
  EXPECT_FLOAT_EQ(AntennaAmplitude(t, 0), 0.471f);
  // 47.5 degrees lies halfway between two rows, so linear interpolation gives their mean, 0.9145.
  EXPECT_NEAR(AntennaAmplitude(t, 47.5 * kPi / 180), (0.829 + 1.0) / 2, 1e-5);
  EXPECT_NEAR(AntennaAmplitude(t, kPi / 2), 0.01, 1e-6);
  EXPECT_NEAR(AntennaAmplitude(t, -kPi / 2), 0.01, 1e-6);
}

TEST(AntennaPattern, TheCriticalVelocityLiesAtNinetyDegreesAndSlowerCoefficientsAreClearedWhenDividing) {
  // The unit is a global and is put back at the end. The checks in between are EXPECTs, which do
  // not leave the test early.
  const std::string unit = Header.TimeDimension;
  Header.TimeDimension = "ms";
  // df = dk = 1, v = 2: row s of column pair r has apparent velocity s / r,
  // the critical C = v / 2 = 1 lies on the diagonal.
  const auto field = [] {
    TFkArray a;
    // 32 columns are 16 pairs, pair r beginning at column 2r - 1. All cells start at 1, so
    // afterwards each one holds the factor applied to it.
    EXPECT_TRUE(a.Create(1, 16, 1, 32));
    a.Fill(1.0f);
    return a;
  };
  TFkArray multiplied = field(), divided = field();
  ApplyAntennaPattern(16, 16, false, false, 1, 1, 2, multiplied);
  ApplyAntennaPattern(16, 16, true, false, 1, 1, 2, divided);
  // r ends at 7 because pairs 8 and 9 are left unchanged. On the diagonal the amplitude is 0.01,
  // so dividing gives 1 / 0.01 = 100.
  for (int r = 1; r <= 7; ++r) {
    EXPECT_NEAR(multiplied(r, 2 * r - 1), 0.01f, 1e-5) << r;
    EXPECT_NEAR(divided(r, 2 * r - 1), 100.0f, 1e-2) << r;
    // Negative wavenumbers are mirrored from the end: r = 1 is pair 16 (column 31), r = 7 is pair
    // 10 (column 19).
    EXPECT_NEAR(divided(r, 2 * (17 - r) - 1), 100.0f, 1e-2) << "negative wavenumber " << r;
    // Below the diagonal the apparent velocity s / r is under the critical 1, for example 1 / 2 =
    // 0.5, and dividing must give exactly zero.
    for (int s = 1; s < r; ++s)
      EXPECT_EQ(divided(s, 2 * r - 1), 0.0f) << "slower: " << s << " " << r;
  }
  for (int s = 1; s <= 16; ++s) {
    EXPECT_EQ(multiplied(s, 15), 1.0f) << "column pair nx/2 is left";
    EXPECT_EQ(multiplied(s, 17), 1.0f) << "column pair nx/2 + 1 is left";
  }
  Header.TimeDimension = unit;
}

TEST_F(AntennaCharacteristicTest, ShowSpectrumWritesThePatternOfTheProfilesGeometry) {
  MakeInput({.Samples = 500, .Traces = 200, .TraceIncrement = 0.05f, .TimeIncrement = 0.1f});
  Antenna(0, 500);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> image = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(image.size(), 256u);
  ASSERT_EQ(Header.SamplesPerTrace, 256);
  float low = 1e9f, high = -1e9f;
  for (const TTraceCopy& t : image)
    for (std::size_t l = 1; l < t.Samples.size(); ++l) {
      low = std::min(low, t.Samples[l]);
      high = std::max(high, t.Samples[l]);
    }
  // The image holds the amplitude times 1000, so the range 0.01 to 1 becomes 10 to 1000.
  EXPECT_GE(low, 10 - 1e-3);
  EXPECT_LE(high, 1000 + 1e-3);
  EXPECT_LT(low, 11) << "some cells lie at 90 degrees";
  // The unary plus passes a promoted copy of the value, so the macro binds no reference to the
  // record's own field.
  EXPECT_EQ(+Header.ProcessingFlow[0].Options[0], 0);
}

TEST_F(AntennaCharacteristicTest, DividingUndoesMultiplyingForCoefficientsAboveTheLimit) {
  // A plane wave of 300 m/s on a ms profile, medium velocity 100 m/s: its
  // coefficients lie well above the limit of 50 m/s.
  const auto wave = [](int t, int i) {
    // Six whole cycles in 64 samples and five in 32 traces make the wave periodic over the
    // section, so transforms of these lengths hold it without leakage.
    return 100 * std::cos(2 * kPi * (6 * (i - 1) / 64.0 - 5 * (t - 1) / 32.0));
  };
  const std::string input = MakeInput(
      {.Samples = 64, .Traces = 32, .Sample = [&](int t, int i) { return static_cast<float>(wave(t, i)); }});
  Header.ParameterFileName = ParameterFileNameOf(input);
  ReadFileHeaderRecord(1, 0, 0);
  Header.TimeDimension = "ms";
  // With the output name equal to the input name the header is rewritten in place; LoadInput then
  // takes the new unit into the globals.
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  LoadInput(input);
  Antenna(1, 100);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  // Copied now, because the second run sets the global to its own output name.
  const std::string multiplied = TraceIo.OutputDataFileName;
  const std::vector<TTraceCopy> weighted = ReadProfile(multiplied);
  ASSERT_EQ(weighted.size(), 32u);
  EXPECT_LT(std::fabs(weighted[3].Samples[10]), 0.8 * 100) << "the pattern is below 1 at this angle";
  LoadInput(multiplied);
  Antenna(2, 100, 2);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> back = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(back.size(), 32u);
  EXPECT_EQ(+Header.ProcessingFlow[1].Options[0], 2);
  // Traces count from 0 in the vector, but samples are addressed from 1. Steps of 7 from 1 reach
  // sample 64 exactly.
  for (int t : {1, 17, 32})
    for (int i = 1; i <= 64; i += 7)
      EXPECT_NEAR(back[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], wave(t, i),
                  0.05)
          << t << " " << i;
}
