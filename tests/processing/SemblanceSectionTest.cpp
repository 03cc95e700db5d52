/*
 * Checks the semblance step on two levels. The fixture tests write a small profile, run the step
 * through the filter dispatcher and read the output back, while the SemblanceCube tests call
 * ComputeTrace on cubes filled in memory and compare two ways of computing the same trace. Traces,
 * positions, lines and samples count from 1, so sample buffers have one element more than the
 * samples, but the vector of traces read back counts from 0.
 */
#include "processing/SemblanceSection.h"

#include "processing/FilterStepDispatcher.h"
#include "TraceEditFixture.h"

#include <cmath>
#include <random>

using namespace traceedittest;

namespace {

// Adds one helper to the trace-edit project; a test has to call MakeInput before it, since the
// step works on the current line.
class SemblanceSectionTest : public TraceEditProject {
protected:
  // Sets the step values, runs the dispatcher without callbacks and returns the output traces.
  // Reading them also makes the output's header current, which is why a caller can check Header
  // afterwards but has to make its input again before another run.
  std::vector<TTraceCopy> Semblance(int mode, float velocity, float width, int normToOne = 1) {
    SetStep("semblance");
    StepGlobals.ProcessingLabel = 7;
    StepGlobals.StepOption1 = mode;
    StepGlobals.StepOption4 = normToOne;
    StepGlobals.StepFilterValue1 = velocity;
    StepGlobals.StepFilterValue2 = width;
    TRunResult r;
    bool ownScale = false;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    EXPECT_TRUE(r.Found);
    EXPECT_FALSE(ProcessingStatus.CancelRequested);
    return ReadProfile(TraceIo.OutputDataFileName);
  }
};

// Samples of both signs with zeros between them.
float Mixed(int t, int i) { return (i + t) % 3 == 0 ? 0.0f : ((i + t) % 3 == 1 ? 2.0f * t : -1.5f * i); }

} // namespace

TEST_F(SemblanceSectionTest, WithoutApertureModeZeroGivesTheSignAndModeOneNothing) {
  MakeInput({.FormatCode = 2, .Samples = 12, .Traces = 6, .Sample = Mixed});
  std::vector<TTraceCopy> out = Semblance(0, 0.1f, 0.2f); // narrower than one trace increment
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(Header.DataFormatCode, 1);
  for (int t = 1; t <= 6; ++t)
    for (int i = 1; i <= 12; ++i) {
      const float in = Mixed(t, i);
      // With a single trace in the aperture a sample is measured against itself, so its size
      // cancels and only the sign is left: -1.5 gives -1.
      const float expected = in == 0 ? 0.0f : (in > 0 ? 1.0f : -1.0f);
      EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], expected)
          << t << " " << i;
    }
  MakeInput({.FormatCode = 2, .Samples = 12, .Traces = 6, .Sample = Mixed});
  out = Semblance(1, 0.1f, 0.2f);
  ASSERT_EQ(out.size(), 6u);
  for (const TTraceCopy& t : out)
    for (int i = 1; i <= 12; ++i)
      EXPECT_EQ(t.Samples[static_cast<std::size_t>(i)], 0.0f);
}

TEST_F(SemblanceSectionTest, AConstantAmplitudeHyperbolaHasSemblanceOneAtItsApex) {
  // Apex at trace 11, sample 20; velocity 0.1 per time unit, traces 0.5 apart.
  TSemblanceGeometry g;
  g.Samples = 64;
  g.Positions = 21;
  g.Dt = 1;
  g.Dx = 0.5f;
  g.Velocity = 0.1f;
  g.S = 4;
  // Used only for its DiffractionIndex, so that the input follows the same curve as the step. The
  // geometry must agree with the profile and the step values below.
  const TSemblanceCube shape(g, false);
  // Nine traces, 7 to 15, carry one sample of 3 each and are zero elsewhere. Summed along the
  // curve from the apex they agree fully, which gives 1.
  const auto onHyperbola = [&](int t, int i) {
    return std::abs(t - 11) <= 4 && i == shape.DiffractionIndex(t - 11, 0, 20) ? 3.0f : 0.0f;
  };
  MakeInput({.Samples = 64, .Traces = 21, .TraceIncrement = 0.5f, .Sample = onHyperbola});
  const std::vector<TTraceCopy> out = Semblance(0, 0.1f, 4.0f); // S = 4
  ASSERT_EQ(out.size(), 21u);
  EXPECT_FLOAT_EQ(out[10].Samples[20], 1.0f);
}

// 3 lines of 9 positions of 40 samples, an aperture of 3 and 1.
TSemblanceGeometry ThreeLineCube() {
  TSemblanceGeometry g;
  g.Samples = 40;
  g.Positions = 9;
  g.Lines = 3;
  g.Dt = 0.5f;
  g.Dx = 0.25f;
  g.Dy = 0.5f;
  g.Velocity = 0.3f;
  g.S = 3;
  g.T = 1;
  return g;
}

// The same random samples in both cubes.
void FillBoth(TSemblanceCube& a, TSemblanceCube& b) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(3);
  std::normal_distribution<float> value;
  for (int l = 1; l <= 3; ++l)
    for (int p = 1; p <= 9; ++p)
      for (int n = 1; n <= 40; ++n)
        a.At(n, p, l) = b.At(n, p, l) = value(random);
}

TEST(SemblanceCube, TheIndexTableSumsAsThePerPointPath) {
  const TSemblanceGeometry g = ThreeLineCube();
  TSemblanceCube table(g, true), direct(g, false);
  FillBoth(table, direct);
  std::vector<float> a(41), b(41);
  for (int mode = 0; mode <= 1; ++mode) {
    table.ComputeTrace(mode, 5, 2, a.data());
    direct.ComputeTrace(mode, 5, 2, b.data());
    // Compared exactly, not within a tolerance: both paths have to round alike, so a change in the
    // order of summation in one of them can fail here.
    EXPECT_EQ(a, b) << mode;
  }
}

// An aperture typed up to the end of the int range takes every trace of
// the cube, as one of the cube's own size does.
TEST(SemblanceCube, AnApertureOfTheWholeIntRangeTakesTheWholeCube) {
  TSemblanceGeometry g = ThreeLineCube();
  // Added to position 5 this value no longer fits an int, so the bounds of the sum cannot be
  // formed by plain int addition.
  g.S = g.T = 2147483647;
  TSemblanceCube wide(g, false);
  g.S = 9;
  g.T = 3;
  TSemblanceCube whole(g, false);
  FillBoth(wide, whole);
  std::vector<float> a(41), b(41);
  wide.ComputeTrace(0, 5, 2, a.data());
  whole.ComputeTrace(0, 5, 2, b.data());
  EXPECT_EQ(a, b);
  // Two traces of zeros would be equal too; this shows that something was summed.
  EXPECT_GT(a[20], 0.0f);
}

TEST(SemblanceCube, TracesLongerThan32767SamplesAreSummedThroughTheTable) {
  TSemblanceGeometry g;
  g.Samples = 40000;
  g.Positions = 1;
  g.Dt = 1;
  TSemblanceCube cube(g, true);
  // The only non-zero sample lies beyond 32767, the largest 16-bit index, so an index table of
  // that width could not reach it. Alone in its sum, it gives 1.
  cube.At(35000, 1, 1) = 2;
  std::vector<float> out(40001);
  cube.ComputeTrace(0, 1, 1, out.data());
  EXPECT_FLOAT_EQ(out[35000], 1.0f);
}
