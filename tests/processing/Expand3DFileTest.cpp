// "expand 3D-file" on 3D files whose lines are runs of one ensemble number:
// a volume linear in trace and line comes back linear at the refined
// positions, factors of 1 or less copy, short lines, the memory question
// and Cancel.
#include "SectionFilterFixture.h"
#include "Volume3DLayout.h"

#include "processing/Fk3DArray.h"

namespace {

using namespace sectiontest;
using volume3dlayout::Lines;


// Line and position (both from 1) of trace t of equal lines of n traces.
int LineOf(int t, int n) { return (t - 1) / n + 1; }
int PositionOf(int t, int n) { return (t - 1) % n + 1; }

class Expand3D : public SectionFilterProject {
protected:
  void TearDown() override {
    FkMemoryHooks = TFkMemoryHooks{};
    SectionFilterProject::TearDown();
  }
};

TEST_F(Expand3D, ALinearVolumeComesBackLinearAtTheRefinedPositions) {
  // 3 lines of 4 traces; v = 2 + 3 p + 5 l + 0.5 i.
  const auto value = [](double p, double l, int i) { return 2 + 3 * p + 5 * l + 0.5 * i; };
  MakeInput({.Samples = 5,
             .Traces = 12,
             .TraceIncrement = 0.6f,
             .Sample = [&](int t, int i) { return static_cast<float>(value(PositionOf(t, 4), LineOf(t, 4), i)); },
             .Trace = Lines({4, 4, 4})});
  Header.LineIncrement = 1.0f;
  const std::vector<TTraceCopy> out = FilterAndRead({.Name = "expand 3D-file", .Fv1 = 3, .Fv2 = 2});
  // G = 2 (3 - 1) + 1 = 5 lines of H = 3 (4 - 1) + 1 = 10 traces.
  ASSERT_EQ(out.size(), 50u);
  for (int e = 1; e <= 5; ++e)
    for (int m = 1; m <= 10; ++m) {
      const TTraceCopy& t = out[static_cast<std::size_t>((e - 1) * 10 + m - 1)];
      EXPECT_EQ(Val(t.Header.EnsembleNumber), e);
      EXPECT_EQ(Val(t.Header.TraceNumber), (e - 1) * 10 + m);
      for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(t.Samples[i], value(1 + (m - 1) / 3.0, 1 + (e - 1) / 2.0, i), 1e-4) << e << "/" << m << "/" << i;
    }
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.2f);
  EXPECT_FLOAT_EQ(Header.LineIncrement, 0.5f);
  EXPECT_EQ(Header.TraceCount, 50);
}

TEST_F(Expand3D, FactorsOfOneOrLessCopyWithLinesNumberedAndAreRecordedAsGiven) {
  MakeInput({.Samples = 4, .Traces = 6, .Trace = Lines({3, 3})});
  const std::vector<TTraceCopy> in = ReadProfile(Header.DataFileNames[1]);
  const std::vector<TTraceCopy> out = FilterAndRead({.Name = "expand 3D-file", .Fv1 = 0, .Fv2 = -2});
  EXPECT_EQ(ValuesOf(out), ValuesOf(in));
  for (std::size_t k = 0; k < out.size(); ++k) EXPECT_EQ(Val(out[k].Header.EnsembleNumber), k < 3 ? 1 : 2);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue1, 1.0f);
  EXPECT_FLOAT_EQ(StepGlobals.StepFilterValue2, 1.0f);
  EXPECT_EQ(StepGlobals.AppliedProcessingStep.FilterValues[0], 0.0f);
  EXPECT_EQ(StepGlobals.AppliedProcessingStep.FilterValues[1], -2.0f);
}

TEST_F(Expand3D, ShortLinesEndInZerosThatTheLinesAreInterpolatedTowards) {
  MakeInput({.Samples = 2, .Traces = 5, .Sample = [](int, int) { return 4.0f; }, .Trace = Lines({3, 2})});
  const std::vector<TTraceCopy> out = FilterAndRead({.Name = "expand 3D-file", .Fv1 = 1, .Fv2 = 2});
  // Lines 1, the interpolated one, 2; three positions each.
  ASSERT_EQ(out.size(), 9u);
  const float want[9] = {4, 4, 4, 4, 4, 2, 4, 4, 0};
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(out[k].Samples[1], want[k]) << k;
}

TEST_F(Expand3D, NoToTheMemoryQuestionOrCancelWhileInterpolatingWritesNothing) {
  MakeInput({.Samples = 64, .Traces = 40, .Trace = Lines({20, 20})});
  const auto before = ProcSnapshot();
  FkMemoryHooks.PhysicalMemoryBytes = [] { return std::uint64_t{16} * 1024; };
  Dialogs::QueueAnswer(platform::mrNo);
  SetFilterStep({.Name = "expand 3D-file", .Fv1 = 4, .Fv2 = 4});
  RunFilter();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText().rfind("needed memory of ", 0), 0u) << Dialogs::LastText();
  EXPECT_TRUE(ProcSnapshot() == before);
  FkMemoryHooks = TFkMemoryHooks{};
  Dialogs::Reset();
  Dialogs::EnableTestMode();
  ProcessingStatus.CancelRequested = false;
  CancelAtTick(3);
  RunFilter();
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(ProcSnapshot() == before);
}

TEST_F(Expand3D, CancelWhileWritingKeepsTheTracesWritten) {
  MakeInput({.Samples = 4, .Traces = 40, .Trace = Lines({20, 20})});
  // Interpolation: 39 trace positions along the lines, then 4 line
  // positions; the writing's first tick is its 50th trace.
  CancelAtTick(39 + 4 + 1);
  SetFilterStep({.Name = "expand 3D-file", .Fv1 = 2, .Fv2 = 3});
  RunFilter();
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 50u);
}

} // namespace
