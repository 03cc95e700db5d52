// The speckle filter of the trace-editing dialog.
#include "SectionFilterFixture.h"

#include "processing/SpeckleFilter.h"

#include <cmath>

namespace {

using namespace sectiontest;

// The fractional part of a scaled sine serves as noise in [0, 1), so the same trace and sample
// give the same value in every run. With the slow wave across the traces, values stay between 30
// and 100, above zero.
float Speckled(int t, int i) {
  const double v = std::sin(t * 12.9898 + i * 78.233) * 43758.5453;
  return static_cast<float>(50 + 20 * std::sin(0.2 * t) + (v - std::floor(v)) * 30);
}

// Indexed by the kind number that goes into SpeckleRadioGroup, so the order must follow the
// numbering 0 to 6; used only in failure messages.
const char* const kKinds[] = {"Lee",         "enhanced Lee", "Kuan-Filter", "Gamma Map-filter",
                              "EPOS-filter", "Box-lowpass",  "cos-filter"};

class Speckle : public SectionFilterProject {
protected:
  // Filters the input loaded at the time, so tests that compare several kinds or cell sizes call
  // LoadInput before each run.
  TSectionValues Run(int kind, float cellSize, float strength = 3) {
    SetStep("speckle filter");
    TraceEditDialogControls.SpeckleRadioGroup = kind;
    StepGlobals.StepFilterValue1 = cellSize;
    StepGlobals.StepFilterValue2 = strength;
    return ValuesOf(RunAndRead());
  }
  TSectionValues Input() {
    const std::string data = RawFolder() + "/LINE1.DAT";
    const TSectionValues x = ValuesOf(ReadProfile(data));
    LoadInput(data);
    return x;
  }
};

double Energy(const TSectionValues& v) {
  double e = 0;
  for (const auto& t : v)
    for (float x : t)
      e += static_cast<double>(x) * x;
  return e;
}

// Taking the arguments as x and y, sector k spans the angles above 45(k - 1) up to and including
// 45k degrees: (2, 1) at about 27 degrees and (1, 1) at 45 are both in sector 1. Angle 0 counts as
// 360 and falls in sector 8.
TEST(SpeckleDirections, SectorsEndAtTheirDiagonals) {
  EXPECT_EQ(DirectionSector(1, 1), 1);
  EXPECT_EQ(DirectionSector(2, 1), 1);
  EXPECT_EQ(DirectionSector(0, 1), 2);
  EXPECT_EQ(DirectionSector(-1, 0), 4);
  EXPECT_EQ(DirectionSector(0, -1), 6);
  EXPECT_EQ(DirectionSector(1, 0), 8);
  EXPECT_EQ(DirectionSector(1, -1), 7);
  EXPECT_EQ(DirectionSector(-1, -1), 5);
}

TEST_F(Speckle, EveryKindSmoothsAndSmallCellsCopy) {
  MakeInput({.Samples = 30, .Traces = 24, .Sample = Speckled});
  const TSectionValues x = Input();
  for (int kind = 0; kind < 7; ++kind) {
    SCOPED_TRACE(kKinds[kind]);
    LoadInput(RawFolder() + "/LINE1.DAT");
    const TSectionValues out = Run(kind, 9, 5);
    EXPECT_NE(out, x);
    // Smoothing alone would lower the sum of squares; the output is expected to be scaled back to
    // that of the input.
    EXPECT_NEAR(Energy(out), Energy(x), Energy(x) * 1e-5);
    for (float cell : {1.0f, 2.0f}) {
      LoadInput(RawFolder() + "/LINE1.DAT");
      const TSectionValues same = Run(kind, cell);
      for (std::size_t t = 0; t < x.size(); ++t)
        for (std::size_t i = 0; i < x[t].size(); ++i)
          ASSERT_NEAR(same[t][i], x[t][i], 1e-4) << "cell " << cell;
    }
  }
  // The history records the kind chosen.
  EXPECT_EQ(
      +Header.ProcessingFlow[static_cast<std::size_t>(CountProcessingFlowSteps(Header.ProcessingFlow) - 1)]
           .Options[0],
      6);
}

TEST_F(Speckle, ConstantSectionIsUnchanged) {
  MakeInput({.Samples = 12, .Traces = 12, .Sample = [](int, int) { return 7.5f; }});
  // Kind 4 is not in the list, so this test says nothing about the EPOS-filter.
  for (int kind : {0, 1, 2, 3, 5, 6}) {
    LoadInput(RawFolder() + "/LINE1.DAT");
    for (const auto& trace : Run(kind, 9))
      for (float v : trace)
        ASSERT_NEAR(v, 7.5f, 1e-5) << kKinds[kind];
  }
}

// The 9 x 9 mean of the bordered section (borders repeat the edge traces
// and samples) at trace v, sample s, for a window of half-width h.
double BoxMean(const TSectionValues& x, int v, int s, int h) {
  const int n = static_cast<int>(x.size()), ns = static_cast<int>(x[0].size());
  double sum = 0;
  // Indices are 1-based and clamped: v = 1 with h = 2 reads traces 1, 1, 1, 2, 3, so the edge
  // trace counts three times.
  for (int i = v - h; i <= v + h; ++i)
    for (int j = s - h; j <= s + h; ++j)
      sum += x[static_cast<std::size_t>(std::clamp(i, 1, n) - 1)]
              [static_cast<std::size_t>(std::clamp(j, 1, ns) - 1)];
  return sum / ((2 * h + 1) * (2 * h + 1));
}

TEST_F(Speckle, BoxLowpassIsTheWindowMeanScaledToTheInputEnergy) {
  MakeInput({.Samples = 40, .Traces = 30, .Sample = Speckled});
  const TSectionValues x = Input();
  const TSectionValues out = Run(5, 9);
  // One sample, trace 15 and sample 20, supplies the factor that the other samples must share.
  const double scale = out[14][19] / BoxMean(x, 15, 20, 4);
  EXPECT_NEAR(scale, 1.0, 0.05);
  // Interior: 9 x 9; the first trace: h = 2, a 5 x 5 window into the border.
  for (int v = 5; v <= 26; ++v)
    for (int s = 5; s <= 36; ++s)
      ASSERT_NEAR(out[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(s - 1)] / BoxMean(x, v, s, 4),
                  scale, 1e-5);
  EXPECT_NEAR(out[0][19] / BoxMean(x, 1, 20, 2), scale, 1e-5);
  // Trace 3 already uses the full half-width of 4, though only two traces precede it.
  EXPECT_NEAR(out[2][19] / BoxMean(x, 3, 20, 4), scale, 1e-5);
  EXPECT_NEAR(Energy(out), Energy(x), Energy(x) * 1e-5);
}

TEST_F(Speckle, CancelAfterThirtyTracesLeavesThirty) {
  MakeInput({.Samples = 10, .Traces = 200, .Sample = Speckled});
  CancelAtTick(3);
  SetStep("speckle filter");
  TraceEditDialogControls.SpeckleRadioGroup = 0;
  StepGlobals.StepFilterValue1 = 9;
  StepGlobals.StepFilterValue2 = 3;
  // Qualified because the fixture's own Run hides the base version, whose result is needed here.
  const TRunResult r = TraceEditProject::Run();
  // The status object outlives this test, so the hook is cleared before later runs.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(r.Found);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 30u);
  EXPECT_EQ(Header.TraceCount, 30);
}

} // namespace
