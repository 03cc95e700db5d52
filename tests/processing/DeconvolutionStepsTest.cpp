// The named steps "deconvolution", "autocorrelation", "crosscorrelation" and
// "shaping" on one trace through ApplyNamedTraceFilter, and their loop work
// (reference traces, the shaping design) in whole runs of the filter
// dispatcher.
#include "FilterStepFixture.h"
#include "NamedFilterFixture.h"

#include "base/NumericRoutines.h"
#include "datafile/FileHeader.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/DeconvolutionOperators.h"
#include "processing/FilterStepDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

using platform::Dialogs;
namespace fs = std::filesystem;

namespace {

// A minimum-phase wavelet: every zero of its z-transform lies outside the
// unit circle (at |z| 1.43 to 1.87), so a prediction-error operator undoes it.
const std::vector<float> kWavelet{1.0f, 0.9f, 0.55f, 0.2f, -0.05f, -0.12f, -0.06f};

// Sparse reflections convolved with the wavelet.
std::vector<float> ReflectionTrace(int n, std::vector<float>& reflections) {
  reflections.assign(n + 1, 0.0f);
  const int at[] = {20, 47, 90, 131, 170, 201, 240, 275, 330, 362};
  const float value[] = {1.0f, -0.7f, 0.5f, 0.9f, -0.4f, 0.6f, -0.8f, 0.3f, 0.7f, -0.5f};
  for (int k = 0; k < 10; ++k)
    reflections[at[k]] = value[k];
  std::vector<float> x(n, 0.0f);
  for (int i = 1; i <= n; ++i)
    for (std::size_t j = 0; j < kWavelet.size(); ++j)
      if (i + static_cast<int>(j) <= n) x[i + j - 1] += reflections[i] * kWavelet[j];
  return x;
}

double Correlation(const std::vector<float>& a, const std::vector<float>& b, int first, int last) {
  double ab = 0, aa = 0, bb = 0;
  for (int i = first; i <= last; ++i) {
    ab += static_cast<double>(a[i]) * b[i];
    aa += static_cast<double>(a[i]) * a[i];
    bb += static_cast<double>(b[i]) * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class DeconvolutionStepsTest : public namedfiltertest::NamedFilterRun {
protected:
  void SetUp() override {
    StepGlobals = TStepGlobals{};
    Shaping = TShapingGlobals{};
    Header = THeaderGlobals{};
    SetRandomSeed(17);
    SetGrid(kSamples, 0.5f, 0.0);
  }
  void TearDown() override {
    StepGlobals = TStepGlobals{};
    Shaping = TShapingGlobals{};
    Header = THeaderGlobals{};
  }
  void SetStep(const std::string& name, float fv1, float fv2, float fv3, float fv4 = 0) {
    StepGlobals.StepName = name;
    StepGlobals.StepFilterValue1 = fv1;
    StepGlobals.StepFilterValue2 = fv2;
    StepGlobals.StepFilterValue3 = fv3;
    StepGlobals.StepFilterValue4 = fv4;
  }
  // Output samples 1..n at their own indices (element 0 unused).
  std::vector<float> OutputFromOne(int n) const {
    return std::vector<float>(out->begin(), out->begin() + n + 1);
  }

  static constexpr int kSamples = 400;
};

} // namespace

TEST_F(DeconvolutionStepsTest, SpikingDeconvolutionCompressesTheWaveletIntoTheReflections) {
  // 400 samples are autocorrelated through the FFT, 700 by direct sums.
  for (int n : {400, 700}) {
    SetGrid(n, 0.5f, 0.0);
    std::vector<float> reflections;
    const std::vector<float> x = ReflectionTrace(n, reflections);
    SetInput(x);
    // Window over the whole trace, an operator of 21 samples, no white noise.
    SetStep("deconvolution", 0, (n - 1) * 0.5f, 10.0f, 0);
    Apply(1, 0);
    ASSERT_TRUE(known);
    // The output is delayed by one sample against the reflections.
    std::vector<float> delayed(n + 1, 0.0f);
    for (int i = 2; i <= n; ++i)
      delayed[i] = reflections[i - 1];
    std::vector<float> input(n + 1, 0.0f);
    std::copy(x.begin(), x.end(), input.begin() + 1);
    const std::vector<float> y = OutputFromOne(n);
    EXPECT_GT(Correlation(y, delayed, 2, 380), 0.9) << n;
    EXPECT_LT(Correlation(input, delayed, 2, 380), 0.75) << n;
  }
}

TEST_F(DeconvolutionStepsTest, OneSampleOperatorGivesTwiceTheTraceDelayedByOneSample) {
  // The operator length is a duration: a trace that starts at time 10 gets
  // the same one-sample operator from a length of 0.
  for (double t0 : {0.0, 10.0}) {
    SetGrid(kSamples, 0.5f, t0);
    SetInput({1, 2, 3, 4, -5});
    SetStep("deconvolution", static_cast<float>(t0), static_cast<float>(t0) + 200, 0, 0);
    Apply(1, 9);
    EXPECT_EQ(Output(6), (std::vector<float>{0, 2, 4, 6, 8, -10})) << t0;
  }
}

TEST_F(DeconvolutionStepsTest, TracesOutsideTheTraceRangeAreWrittenUnchanged) {
  SetInput({1, 2, 3, 4, -5});
  SetStep("deconvolution", 0, 200, 0, 0);
  StepGlobals.StepOption8 = 1;
  StepGlobals.StepOption3 = 10;
  StepGlobals.StepOption4 = 20;
  Apply(5, 0);
  EXPECT_EQ(Output(6), (std::vector<float>{1, 2, 3, 4, -5, 0}));
  Apply(15, 0);
  EXPECT_EQ(Output(6), (std::vector<float>{0, 2, 4, 6, 8, -10}));
}

TEST_F(DeconvolutionStepsTest, OperatorLongerThanTheWindowUsesTheWindowLength) {
  std::vector<float> reflections;
  SetInput(ReflectionTrace(kSamples, reflections));
  // Window samples 1..81 (0..40 time units).
  SetStep("deconvolution", 0, 40, 40, 1);
  Apply(1, 0);
  const std::vector<float> windowLong = Output(kSamples);
  SetRandomSeed(17);
  SetStep("deconvolution", 0, 40, 5000, 1);
  Apply(1, 0);
  EXPECT_EQ(Output(kSamples), windowLong);
}

TEST_F(DeconvolutionStepsTest, WindowReachingTheLastSampleTakesTheWholeTrace) {
  std::vector<float> reflections;
  SetInput(ReflectionTrace(kSamples, reflections));
  SetStep("deconvolution", 0, (kSamples - 1) * 0.5f, 8, 0);
  Apply(1, 0);
  const std::vector<float> whole = Output(kSamples);
  SetStep("deconvolution", 60, 1e6f, 8, 0); // start ignored
  Apply(1, 0);
  EXPECT_EQ(Output(kSamples), whole);
}

TEST_F(DeconvolutionStepsTest, WhiteNoiseIsKeptWithinZeroToHundredPercent) {
  struct Case {
    float given, stored;
  };
  const Case cases[] = {{150, 100}, {-5, 0}, {12.5f, 12.5f}};
  SetInput({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  for (const Case& c : cases) {
    SetStep("deconvolution", 0, 100, 2, c.given);
    Apply(1, 0);
    EXPECT_EQ(StepGlobals.StepFilterValue4, c.stored) << c.given;
  }
}

TEST_F(DeconvolutionStepsTest, EmptyDesignWindowLeavesAZeroOutput) {
  SetInput({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  const char* names[] = {"deconvolution", "autocorrelation"};
  for (const char* name : names) {
    SetStep(name, 3, 1, 1, 0); // end before start
    Apply(1, 7);
    EXPECT_TRUE(known) << name;
    for (float v : Output(kSamples))
      ASSERT_EQ(v, 0.0f) << name;
  }
}

TEST_F(DeconvolutionStepsTest, DesignWindowStartingBeforeTheTraceStartsAtItsFirstSample) {
  std::vector<float> reflections;
  SetInput(ReflectionTrace(kSamples, reflections));
  SetStep("autocorrelation", -30, 20, 1);
  Apply(1, 0);
  const std::vector<float> early = Output(41);
  SetStep("autocorrelation", 0, 20, 1);
  Apply(1, 0);
  EXPECT_EQ(Output(41), early);
  EXPECT_EQ(early[0], 1.0f);
}

TEST_F(DeconvolutionStepsTest, AutocorrelationOfTheWindowIsScaled) {
  SetInput({0, 0, 1, 1, -1, -1, 0, 0, 5, 5});
  // Samples 3..6 (times 1..2.5), scaled by 3. The window has neither a mean
  // nor a Nyquist component, so the FFT result is the plain normalised
  // autocorrelation (4, 1, -2, -1) / 4.
  SetStep("autocorrelation", 1, 2.5f, 3);
  Apply(1, 0);
  const std::vector<float> y = Output(5);
  const float expected[] = {3, 0.75f, -1.5f, -0.75f, 0};
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(y[i], expected[i], 1e-5) << i;
}

TEST_F(DeconvolutionStepsTest, CrossCorrelationInTimeAndFrequencyDomainAgree) {
  std::vector<float> reflections;
  SetInput(ReflectionTrace(kSamples, reflections));
  aux->fill(0);
  for (int k = 1; k <= 12; ++k)
    (*aux)[k] = (*in)[17 + k];
  SetStep("crosscorrelation", 9, 15, 1);
  norm = 0.4f;
  window = 12;
  Apply(1, 0);
  const std::vector<float> time = Output(kSamples);
  StepGlobals.StepOption2 = 1;
  Apply(1, 0);
  const std::vector<float> frequency = Output(kSamples);
  for (int i = 0; i < kSamples; ++i)
    EXPECT_NEAR(frequency[i], time[i], 1e-4) << i;
  // The reference found itself: lag 17 is the largest.
  EXPECT_EQ(std::max_element(time.begin(), time.end()) - time.begin() + 1, 17);

  norm = 0;
  Apply(1, 5);
  for (float v : Output(kSamples))
    ASSERT_EQ(v, 0.0f);
}

TEST_F(DeconvolutionStepsTest, ShapingTurnsTheInputWaveletIntoTheDesiredOneAtTheBestLag) {
  // Input wavelet at the grid's increment, desired a spike after two zero
  // samples (the filter length 20 samples).
  Shaping.InputWaveletSamples.assign(1, 0.0);
  for (float v : kWavelet)
    Shaping.InputWaveletSamples.push_back(v);
  Shaping.InputWaveletLength = static_cast<std::int32_t>(kWavelet.size());
  Shaping.DesiredWaveletSamples = {0, 0, 0, 1};
  Shaping.DesiredWaveletLength = 3;
  SetStep("shaping", 9.5f, 0, 2);
  ASSERT_TRUE(DesignShapingFilterForStep());
  EXPECT_EQ(Shaping.ShapingFilterLength, 20);
  EXPECT_EQ(Shaping.ShapingLagCount, 20 + 7 + 3 - 2);
  const std::int32_t best = Shaping.ShapingBestLag;
  ASSERT_GE(best, 1);

  // The input wavelet at samples 100..106 becomes a spike of twice the
  // desired height where the best lag puts the spike: sample 99 + best.
  std::vector<float> x(kSamples, 0.0f);
  for (std::size_t j = 0; j < kWavelet.size(); ++j)
    x[99 + j] = kWavelet[j];
  SetInput(x);
  Apply(1, 0);
  std::vector<float> y = Output(kSamples);
  const auto peak = std::max_element(y.begin(), y.end()) - y.begin() + 1;
  EXPECT_EQ(peak, 99 + best);
  EXPECT_NEAR(y[peak - 1], 2.0f, 0.1f);
  EXPECT_EQ(StepGlobals.StepOption1, 0);

  // A time shift of 3 samples moves the result earlier by 3.
  StepGlobals.StepFilterValue2 = 1.5f;
  Apply(1, 0);
  y = Output(kSamples);
  EXPECT_EQ(std::max_element(y.begin(), y.end()) - y.begin() + 1, 96 + best);
  EXPECT_EQ(StepGlobals.StepOption1, 3);
}

TEST_F(DeconvolutionStepsTest, ShapingWithoutWaveletsCannotBeDesigned) {
  SetStep("shaping", 5, 0, 1);
  EXPECT_FALSE(DesignShapingFilterForStep());
  EXPECT_EQ(Shaping.ShapingFilterLength, 0);
  SetInput({1, 2, 3});
  Apply(1, 4);
  EXPECT_TRUE(known);
  for (float v : Output(10))
    ASSERT_EQ(v, 0.0f);
}

// --- whole runs of the filter dispatcher ---

namespace {

class DeconvolutionRunsTest : public filtersteptest::FilterStepProject {
protected:
  void MakeProfile(
      int traces, int samples, const filtersteptest::TSampleFunction& value,
      const std::function<int(int)>& ensembleOf = [](int) { return 1; }) {
    input = project + "/ROHDATA/LINE1.DAT";
    filtersteptest::TImportedProfile p;
    p.Traces = traces;
    p.Samples = samples;
    p.TimeIncrement = 0.5f;
    p.Sample = value;
    p.Trace = [ensembleOf](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = ensembleOf(t); };
    ASSERT_NO_FATAL_FAILURE(filtersteptest::WriteImportedProfile(input, p));
    ASSERT_NO_FATAL_FAILURE(LoadInput(input));
  }
  void SetStep(const std::string& name, float fv1, float fv2, float fv3, float fv4 = 0) {
    StepGlobals.StepName = name;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepFilterValue1 = fv1;
    StepGlobals.StepFilterValue2 = fv2;
    StepGlobals.StepFilterValue3 = fv3;
    StepGlobals.StepFilterValue4 = fv4;
  }
  void Run() {
    abort = false;
    found = false;
    RunFilterStep(abort, ProcessingStatus.CancelRequested, found, true, true,
                  FilterStepGlobals.OutputTraceOwnScale, nullptr, nullptr, nullptr);
  }
  THeaderGlobals OutputHeader() { return ReadOutputHeader(Procdata("LINE1.03R")); }
  std::vector<float> OutputTrace(const THeaderGlobals& h, int t) {
    return ReadOutputTrace(Procdata("LINE1.03T"), h, t);
  }
  static int PeakSample(const std::vector<float>& y) {
    return static_cast<int>(std::max_element(y.begin(), y.end()) - y.begin()) + 1;
  }
  void TearDown() override {
    Shaping = TShapingGlobals{};
    FilterStepProject::TearDown();
  }

  std::string input;
};

// A pulse 0.5, 1, 0.5 centred on sample `centre` (others 0).
float Pulse(int i, int centre) { return i == centre ? 1.0f : std::abs(i - centre) == 1 ? 0.5f : 0.0f; }

} // namespace

TEST_F(DeconvolutionRunsTest, DeconvolutionRunsOverTheProfileAndIsRecorded) {
  MakeProfile(5, 40, [](int t, int i) { return i == 5 + t ? 1.0f : i == 6 + t ? -0.5f : 0.0f; });
  SetStep("deconvolution", 0, 19.5f, 0, 0);
  SetRandomSeed(3);
  Run();
  EXPECT_FALSE(abort);
  EXPECT_TRUE(found);
  EXPECT_TRUE(Dialogs::Shown().empty());
  const THeaderGlobals h = OutputHeader();
  ASSERT_FALSE(h.HeaderReadFailed);
  EXPECT_EQ(h.TraceCount, 5);
  EXPECT_EQ(StepRecordName(h.ProcessingFlow[1]), "deconvolution");
  // A one-sample operator: twice the trace, one sample later.
  const std::vector<float> y = OutputTrace(h, 3);
  EXPECT_EQ(y[8], 2.0f);
  EXPECT_EQ(y[9], -1.0f);
}

TEST_F(DeconvolutionRunsTest, CrossCorrelationReferenceFromOneTraceOrPerEnsemble) {
  // Ensemble 1 (traces 1..4) has its pulse at sample 12, ensemble 2
  // (traces 5..8) at sample 32. The reference window is samples 6..40.
  MakeProfile(
      8, 48, [](int t, int i) { return Pulse(i, t <= 4 ? 12 : 32); }, [](int t) { return t <= 4 ? 1 : 2; });
  struct Case {
    std::int32_t perEnsemble, keepReference;
    int peakTrace7;
  };
  // Lag i at sample i: a trace like the reference peaks at 6 - 1 = 5.
  const Case cases[] = {{0, 0, 25}, {1, 0, 5}, {0, 1, 25}};
  for (const Case& c : cases) {
    fs::remove(Procdata("LINE1.03T"));
    SetStep("crosscorrelation", 2.5f, 19.5f, 2);
    StepGlobals.StepOption3 = c.perEnsemble;
    StepGlobals.StepOption1 = c.keepReference;
    Run();
    ASSERT_FALSE(abort);
    const THeaderGlobals h = OutputHeader();
    ASSERT_EQ(h.TraceCount, 8);
    EXPECT_EQ(PeakSample(OutputTrace(h, 1)), 5) << c.perEnsemble;
    EXPECT_EQ(PeakSample(OutputTrace(h, 7)), c.peakTrace7) << c.perEnsemble;
    const std::vector<float> reference = OutputTrace(h, 2);
    if (c.keepReference == 1) {
      EXPECT_EQ(reference[11], 1.0f); // the input trace itself
      EXPECT_EQ(PeakSample(reference), 12);
    } else {
      EXPECT_EQ(PeakSample(reference), 5);
    }
  }
}

TEST_F(DeconvolutionRunsTest, ShapingWithoutWaveletsIsRefusedBeforeAnyOutput) {
  MakeProfile(3, 20, [](int, int i) { return static_cast<float>(i); });
  SetStep("shaping", 2, 0, 1);
  Run();
  EXPECT_TRUE(abort);
  EXPECT_EQ(Dialogs::LastText(), "shaping: input wavelet and desired wavelet must be loaded first");
  EXPECT_FALSE(fs::exists(Procdata("LINE1.03T")));
  EXPECT_FALSE(fs::exists(Procdata("LINE1.03R")));
}

TEST_F(DeconvolutionRunsTest, ShapingIsDesignedOnceForTheRun) {
  MakeProfile(4, 30, [](int t, int i) { return i == 10 + t ? 1.0f : 0.0f; });
  // Input wavelet a spike, desired wavelet (1, 0.5): the filter is the
  // desired wavelet itself.
  Shaping.InputWaveletSamples = {0, 1};
  Shaping.InputWaveletLength = 1;
  Shaping.DesiredWaveletSamples = {0, 1, 0.5};
  Shaping.DesiredWaveletLength = 2;
  SetStep("shaping", 0.5f, 0, 1);
  Run();
  ASSERT_FALSE(abort);
  EXPECT_TRUE(Dialogs::Shown().empty());
  const THeaderGlobals h = OutputHeader();
  const std::vector<float> y = OutputTrace(h, 2);
  EXPECT_NEAR(y[11], 1.0f, 1e-6);
  EXPECT_NEAR(y[12], 0.5f, 1e-6);
  EXPECT_EQ(Shaping.ShapingFilterLength, 2);
}
