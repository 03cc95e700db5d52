/*
 * Resamples six irregularly spaced traces to an even spacing and checks samples, headers and the
 * trace count against values worked out by hand. MakeIrregularInput writes the input line, then
 * Resample puts the parameters into the global step settings, runs the step and reads the output
 * back, so the input has to exist first. One test works without a project and compares the two
 * searches of the distance table with each other. The last one claims too many traces in the
 * global header and expects a refusal with no output.
 */
#include "processing/EquidistantTraces.h"

#include "TraceEditFixture.h"

#include <cmath>
#include <random>

using namespace traceedittest;

namespace {

// Trace t lies at index t - 1. The uneven gaps matter: a bin of width 1 around 1.0 catches 0.7 and
// 1.1, while one around 2.0 catches nothing.
const double kDistances[] = {0, 0.7, 1.1, 2.6, 3.0, 4.4};

class EquidistantTracesTest : public TraceEditProject {
protected:
  // Six traces at irregular distances whose samples are linear in distance
  // (10 d + i); trace 3 carries marker 7.
  void MakeIrregularInput(bool linear = true) {
    TProfileLayout layout;
    layout.Traces = 6;
    layout.Sample = [linear](int t, int i) {
      // The second form, 3 t² + i, is not linear in distance, so a copied or averaged trace can be
      // told from an interpolated one.
      return linear ? static_cast<float>(10 * kDistances[t - 1] + i) : static_cast<float>(t * t * 3 + i);
    };
    layout.Trace = [](int t, TTraceHeaderRecord& h) {
      h.Distance = kDistances[t - 1];
      h.ReceiverX = 100 + kDistances[t - 1];
      if (t == 3) h.Marker = 7;
    };
    MakeInput(layout);
  }
  // Start, end, increment and bin width are in the unit of the distances. Stacking 0 interpolates;
  // 1 averages the traces within a bin.
  std::vector<TTraceCopy> Resample(float increment, float start, float end, int stacking = 0, float bin = 0) {
    SetStep("make equidist.traces");
    StepGlobals.ProcessingLabel = 4;
    StepGlobals.StepOption1 = stacking;
    StepGlobals.StepFilterValue1 = increment;
    StepGlobals.StepFilterValue2 = start;
    StepGlobals.StepFilterValue3 = end;
    StepGlobals.StepFilterValue4 = bin;
    return RunAndRead();
  }
};

} // namespace

TEST_F(EquidistantTracesTest, AFieldLinearInDistanceIsInterpolatedExactlyAndNothingExtrapolated) {
  MakeIrregularInput();
  const std::vector<TTraceCopy> out = Resample(0.5f, -1, 5.5f);
  // From -1 to 5.5 in steps of 0.5, both ends included: 6.5 / 0.5 + 1 = 14.
  ASSERT_EQ(out.size(), 14u);
  EXPECT_EQ(Header.TraceCount, 14);
  EXPECT_EQ(Header.TraceIncrement, 0.5f);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double x = -1 + 0.5 * static_cast<double>(k);
    const double clamped = std::clamp(x, 0.0, 4.4); // outside: the nearest trace on the side that exists
    for (int i = 1; i <= 6; ++i)
      EXPECT_NEAR(out[k].Samples[static_cast<std::size_t>(i)], 10 * clamped + i, 1e-4) << x << " " << i;
    // The unary plus hands the macro a copied value instead of a reference to the record's field.
    EXPECT_DOUBLE_EQ(+out[k].Header.Distance, x);
    EXPECT_NEAR(+out[k].Header.ReceiverX, 100 + clamped, 1e-5) << x;
    EXPECT_EQ(out[k].Header.TraceNumber, static_cast<int>(k + 1));
  }
  // The output at 1.0 takes the marker of its nearer trace 3; at 0.5 no
  // trace within half an increment has one.
  EXPECT_EQ(out[4].Header.Marker, 7);
  EXPECT_EQ(out[3].Header.Marker, 0);
}

TEST_F(EquidistantTracesTest, ATraceAtATargetDistanceIsCopiedUnchanged) {
  MakeIrregularInput(false);
  const std::vector<TTraceCopy> out = Resample(1.5f, 0, 3); // 0, 1.5, 3.0
  ASSERT_EQ(out.size(), 3u);
  for (int i = 1; i <= 6; ++i) {
    // The targets 0 and 3.0 coincide with traces 1 and 5, whose samples start from 3 · 1 = 3 and 3
    // · 25 = 75. The output at 1.5 lies between traces and is not compared.
    EXPECT_EQ(out[0].Samples[static_cast<std::size_t>(i)], 3.0f + i);
    EXPECT_EQ(out[2].Samples[static_cast<std::size_t>(i)], 75.0f + i);
  }
}

TEST_F(EquidistantTracesTest, StackingBinsAverageAndAnEmptyBinIsZeroWithTheNearestHeader) {
  MakeIrregularInput(false);
  // Bin of width 1 at 1.0 holds traces 2 and 3 (0.7, 1.1); at 2.0 it is empty.
  const std::vector<TTraceCopy> out = Resample(1, 1, 2, 1, 1);
  ASSERT_EQ(out.size(), 2u);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_FLOAT_EQ(out[0].Samples[static_cast<std::size_t>(i)], ((12.0f + i) + (27.0f + i)) / 2);
    EXPECT_EQ(out[1].Samples[static_cast<std::size_t>(i)], 0.0f);
  }
  EXPECT_EQ(out[0].Header.Marker, 7);                 // trace 3 is the nearest
  EXPECT_NEAR(+out[1].Header.ReceiverX, 102.6, 1e-9); // trace 4 is nearest to 2.0
}

TEST_F(EquidistantTracesTest, NoIncrementGivesNoTraces) {
  MakeIrregularInput();
  const std::vector<TTraceCopy> out = Resample(0, 0, 4);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(Header.TraceCount, 0);
}

// The plain scan serves as the reference for the binary search. The fixed seed makes a failure
// repeatable.
TEST(EquidistantChoice, TheBinarySearchChoosesAsTheScan) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> step(0, 40);
  std::vector<float> distances(500);
  std::vector<std::int16_t> markers(500);
  for (std::size_t i = 0; i < distances.size(); ++i) {
    // 500 traces share at most 41 distances between 0 and 10, so ties are frequent and both
    // searches must settle them the same way.
    distances[i] = static_cast<float>(step(random)) * 0.25f; // many equal distances, any order
    markers[i] = static_cast<std::int16_t>(step(random) % 7 == 0 ? i % 5 + 1 : 0);
  }
  const TEquidistantDistances table(distances, markers);
  // Queries run past both ends of the distances. Steps of 0.125 are exact in float, so they hit
  // stored distances as well as the midpoints between them, where the nearest trace is a tie.
  for (float x = -1; x <= 11; x += 0.125f) {
    const TEquidistantChoice a = table.Choose(x, 0.2f), b = table.ChooseByScan(x, 0.2f);
    EXPECT_EQ(a.Right, b.Right) << x;
    EXPECT_EQ(a.Left, b.Left) << x;
    EXPECT_EQ(a.Nearest, b.Nearest) << x;
    EXPECT_EQ(a.Marker, b.Marker) << x;
  }
}

TEST_F(EquidistantTracesTest, ALineLongerThanTheDistanceTableIsRefusedBeforeAnyOutput) {
  MakeIrregularInput();
  // Set after the input is written, so the file keeps its six traces and just the claimed count
  // exceeds the limit, by one.
  Header.TraceCount = 1048576; // as a parameter file may claim
  SetStep("make equidist.traces");
  StepGlobals.ProcessingLabel = 4;
  StepGlobals.StepFilterValue1 = 1;
  StepGlobals.StepFilterValue3 = 4;
  Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(), "max. number of scans 1048575 reached");
  EXPECT_TRUE(ProcFiles().empty());
}
