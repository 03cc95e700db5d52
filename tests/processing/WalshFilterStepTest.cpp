// The 2D Walsh transform and the 2D-Walsh spectrum and filter steps.
#include "TraceEditFixture.h"

#include "processing/FkFilterStep.h"
#include "processing/RoutineTable.h"
#include "processing/WalshFilterStep.h"
#include "processing/WalshWorkArray.h"

#include <cmath>

namespace {

using namespace traceedittest;

TEST(WalshTransform2D, SequencyTableOfEight) {
  // Entry k is the Gray code of k with its three bits reversed. For k = 4 the Gray code is 4 xor 2
  // = 6, binary 110, which reversed is 011 = 3. The table thus leads from the number of sign
  // changes to the row of the naturally ordered transform.
  EXPECT_EQ(WalshSequencyTable(8), (std::vector<std::int32_t>{0, 4, 6, 2, 3, 7, 5, 1}));
}

TEST(WalshTransform2D, ConstantSectionHasOneCoefficient) {
  TFkArray a;
  ASSERT_TRUE(a.Create(0, 7, 0, 15));
  // The bounds of Create are inclusive, so this is 8 by 16 elements. Their sum is 128 * 2.5 = 320,
  // and element (0, 0) must come out as 2.5 again, so the forward transform divides by the number
  // of elements.
  a.Fill(2.5f);
  TransformWalsh2D(a, 8, 16, false);
  EXPECT_FLOAT_EQ(a(0, 0), 2.5f);
  for (int p = 0; p < 8; ++p)
    for (int q = 0; q < 16; ++q)
      if (p != 0 || q != 0) {
        // Exact equality is intended: equal values are added and subtracted here, so the terms
        // cancel without a rounding error.
        EXPECT_EQ(a(p, q), 0.0f) << p << " " << q;
      }
}

// One sign change along the samples: coefficient of sequency 1 down.
TEST(WalshTransform2D, SquareWaveLandsAtItsSequency) {
  TFkArray a;
  ASSERT_TRUE(a.Create(0, 3, 0, 7));
  // The sign changes once along the samples, at q = 4, and once across the traces, at p = 2. The
  // pattern is therefore the basis function (1, 1), and its coefficient is 1 because the forward
  // transform is normalised.
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 8; ++q)
      a(p, q) = (q < 4 ? 1.0f : -1.0f) * (p < 2 ? 1.0f : -1.0f);
  TransformWalsh2D(a, 4, 8, false);
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 8; ++q)
      EXPECT_FLOAT_EQ(a(p, q), (p == 1 && q == 1) ? 1.0f : 0.0f) << p << " " << q;
}

TEST(WalshTransform2D, ForwardThenInverseGivesTheSectionBack) {
  TFkArray a;
  ASSERT_TRUE(a.Create(0, 15, 0, 31));
  for (int p = 0; p < 16; ++p)
    for (int q = 0; q < 32; ++q)
      a(p, q) = static_cast<float>(std::sin(0.3 * p * q + p) + 0.1 * q);
  // The transform overwrites its array, so the comparison needs a copy made beforehand. The
  // inequality check after the forward pass keeps two calls that do nothing from passing as a
  // round trip.
  const TFkArray original = a;
  TransformWalsh2D(a, 16, 32, false);
  EXPECT_NE(a(3, 3), original(3, 3));
  TransformWalsh2D(a, 16, 32, true);
  for (int p = 0; p < 16; ++p)
    for (int q = 0; q < 32; ++q)
      EXPECT_NEAR(a(p, q), original(p, q), 1e-5);
  // Sizes that do not fit the array leave it alone.
  TransformWalsh2D(a, 8, 32, false);
  // The array has 16 rows while the call asked for 8. A transform carried out on part of it would
  // have changed this element.
  EXPECT_NEAR(a(3, 3), original(3, 3), 1e-5);
}

// The spectrum step leaves its coefficients in the global FkWork, and the filter step takes them
// from there. SetUp clears both work globals so that a test starts without a spectrum in memory,
// and adds the Walsh steps to the 2D routine table in which Run looks them up.
class WalshSteps : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    FkWork = TFkWorkGlobals{};
    WalshWork = TWalshWorkGlobals{};
    AddWalshFilterRoutines(TwoDRoutineTable());
  }
  void TearDown() override {
    FkWork = TFkWorkGlobals{};
    TraceEditProject::TearDown();
  }
};

TEST_F(WalshSteps, SpectrumAndPassAllFilterReturnTheWindow) {
  const auto sample = [](int t, int i) { return static_cast<float>(std::sin(0.05 * i * t) + 0.001 * i); };
  const std::string input = MakeInput({.Samples = 320, .Traces = 110, .Sample = sample});
  const double xStart = Header.XStart;
  // The filter is started later with the coefficient profile loaded, so the name of the original
  // profile has to be kept separately.
  ProjectNameInputs.SavedInputDataFileName = input;
  SetStep("2D-Walsh spectrum");
  // Traces 5 to 104 and samples 11 to 310 make a window of 100 by 300. The transform needs powers
  // of two, so the coefficient profile has 128 traces of 512 samples.
  StepGlobals.StepFilterValue1 = 5;
  StepGlobals.StepFilterValue2 = 104;
  StepGlobals.StepFilterValue3 = 11;
  StepGlobals.StepFilterValue4 = 310;
  EXPECT_TRUE(Run().Found);
  const std::string coefficients = TraceIo.OutputDataFileName;
  const std::vector<TTraceCopy> c = ReadProfile(coefficients);
  ASSERT_EQ(c.size(), 128u);
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_EQ(Header.TimeIncrement, 1.0f);
  EXPECT_EQ(Header.TraceIncrement, 1.0f);
  EXPECT_EQ(Header.XAxisName, "X_Coeff.");
  EXPECT_EQ(Header.YAxisName, "Y_Coeff.");
  EXPECT_FLOAT_EQ(c[2].Samples[4], FkWork.FkWorkArray(2, 3)) << "trace p, sample q is element [p-1, q-1]";

  // The record of the spectrum step is saved before LoadInput and SetStep and put back after them,
  // so that the filter starts with the record that belongs to the coefficients in memory.
  const TProcessingStepRecord applied = StepGlobals.AppliedProcessingStep;
  LoadInput(coefficients);
  SetStep("2D-Walsh filter");
  StepGlobals.AppliedProcessingStep = applied;
  StepGlobals.ProcessingLabel = 1;
  EditValueTable = TEditValueTable{};
  // The corners enclose the full 128 by 512 coefficients. In pass mode nothing is removed, and the
  // inverse transform has to return the input window.
  for (const auto& [p, q] : std::vector<std::pair<int, float>>{{1, 1}, {128, 1}, {128, 512}, {1, 512}})
    AppendEditValue(p, q);
  EXPECT_TRUE(Run().Found);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 100u);
  EXPECT_EQ(Header.SamplesPerTrace, 300);
  // The output is cut back from 128 by 512 to the window. Its first sample is input sample 11, at
  // 10 * 1 = 10, and its first trace is input trace 5, four increments of 0.5 after the start.
  EXPECT_DOUBLE_EQ(Header.StartTime, 10.0);
  EXPECT_DOUBLE_EQ(Header.XStart, xStart + 4 * 0.5);
  for (int k = 1; k <= 100; ++k)
    for (int r = 1; r <= 300; ++r)
      ASSERT_NEAR(out[k - 1].Samples[r], sample(k + 4, r + 10), 1e-4) << k << " " << r;
  // After the filter the polygon is used up and the work array is down to a single element, so a
  // further filter run needs a new spectrum.
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  EXPECT_EQ(FkWork.FkWorkArray.Size(), 1u);
}

// A square wave of sequency 1 across and 7 down on a constant 3: the
// polygon around its coefficient (column 2, row 8 of the coefficient
// profile) in reject mode leaves only the constant.
TEST_F(WalshSteps, RejectModeRemovesTheCoefficientsInside) {
  const std::string input = MakeInput({.Samples = 16, .Traces = 8, .Sample = [](int t, int i) {
                                         // The integer division groups the samples in pairs: 1 and
                                         // 2 are positive, 3 and 4 negative. Sixteen samples make
                                         // eight pairs and so seven sign changes, which is
                                         // sequency 7 and row 8.
                                         const float down = ((i - 1) / 2) % 2 == 0 ? 1.0f : -1.0f;
                                         const float across = t <= 4 ? 1.0f : -1.0f;
                                         return 3.0f + down * across;
                                       }});
  ProjectNameInputs.SavedInputDataFileName = input;
  SetStep("2D-Walsh spectrum");
  StepGlobals.StepFilterValue1 = 1;
  StepGlobals.StepFilterValue2 = 8;
  StepGlobals.StepFilterValue3 = 1;
  StepGlobals.StepFilterValue4 = 16;
  Run();
  const std::string coefficients = TraceIo.OutputDataFileName;
  std::vector<TTraceCopy> c = ReadProfile(coefficients);
  ASSERT_EQ(c.size(), 8u);
  EXPECT_NEAR(c[0].Samples[1], 3.0f, 1e-6);
  EXPECT_NEAR(c[1].Samples[8], 1.0f, 1e-6);

  const TProcessingStepRecord applied = StepGlobals.AppliedProcessingStep;
  LoadInput(coefficients);
  SetStep("2D-Walsh filter");
  StepGlobals.AppliedProcessingStep = applied;
  StepGlobals.ProcessingLabel = 1;
  // A value of 1 turns the polygon round, so the coefficients inside it are removed. The pass-all
  // test leaves this option alone.
  StepGlobals.StepOption3 = 1;
  EditValueTable = TEditValueTable{};
  // Rows are read on the coefficient axis (origin 0, increment 1).
  for (const auto& [p, q] : std::vector<std::pair<int, float>>{{1, 5}, {3, 5}, {3, 12}, {1, 12}})
    AppendEditValue(p, q);
  Run();
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 8u);
  for (int t = 1; t <= 8; ++t)
    for (int i = 1; i <= 16; ++i)
      ASSERT_NEAR(out[t - 1].Samples[i], 3.0f, 1e-5) << t << " " << i;
  // The filter also changes the coefficient file, and c still holds what was read before the
  // filter ran, so it has to be read again.
  c = ReadProfile(coefficients);
  EXPECT_EQ(c[1].Samples[8], 0.0f) << "the coefficient profile shows the mask applied";
  EXPECT_NEAR(c[0].Samples[1], 3.0f, 1e-6);
}

TEST_F(WalshSteps, FilterWithoutCoefficientsInMemoryIsRefused) {
  const std::string input = MakeInput({.Samples = 16, .Traces = 8});
  LoadInput(input);
  ProjectNameInputs.SavedInputDataFileName = input;
  SetStep("2D-Walsh filter");
  StepGlobals.ProcessingLabel = 1;
  Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "no 2D-Walsh spectrum in memory - please calculate the 2D-Walsh spectrum first");
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(WalshSteps, ReaderWithoutProgressLeavesTheMemoAndRefusesHugeWindows) {
  MakeInput({.Samples = 16, .Traces = 8});
  ProcessingStatus.Memo1.Clear();
  ProcessingStatus.Memo1.Add("kept");
  // The 7 is a marker showing that the reader leaves this argument alone when progress is off.
  // Likewise, failed starts as true, so a false afterwards must have been set by the call.
  float spare = 7, df = 0, dk = 0, dt = 0;
  std::int32_t nx = 0, nt = 0;
  bool failed = true;
  ReadSectionIntoWalshArray(1, 8, 1, 16, 0, spare, df, dk, dt, nx, nt, FkWork.FkWorkArray, failed,
                            ProcessingStatus.Memo1, false, kFkReadPlain, false);
  EXPECT_FALSE(failed);
  EXPECT_EQ(spare, 7.0f);
  EXPECT_EQ(ProcessingStatus.Memo1.Lines(), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(FkWork.FkWorkArray.High1(), 7);
  EXPECT_EQ(FkWork.FkWorkArray.High2(), 15);
  // The requested window of 40000 samples is what counts for the limit, although the profile
  // itself has 16 samples.
  ReadSectionIntoWalshArray(1, 8, 1, 40000, 0, spare, df, dk, dt, nx, nt, FkWork.FkWorkArray, failed,
                            ProcessingStatus.Memo1, false, kFkReadPlain, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "max. number of 32500 samples exceeded");
}

} // namespace
