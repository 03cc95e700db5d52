/*
 * Tests the deconvolution of a whole profile at two levels: the solver for the operator against
 * reference solutions from a file, and the complete step started through the filter dispatcher.
 * Deconvolve fills the global step settings and runs the step on the profile that MakeRingingInput
 * has made and loaded. The step tests cover refused parameters, the effect on a ringing wavelet,
 * the limits of the run count and the question asked before a very large profile is processed.
 */
#include "processing/WholeProfileDeconvolution.h"

#include "processing/FilterStepDispatcher.h"
#include "TraceEditFixture.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

using namespace traceedittest;
using platform::Dialogs;

namespace {

// Rows "name v0 v1 ..." of the Toeplitz reference (script in data/), from index 0.
std::map<std::string, std::vector<float>> ToeplitzReference() {
  // A file that can't be opened gives an empty map and no error here, so the caller has to check
  // for the row "r" before using it.
  std::map<std::string, std::vector<float>> rows;
  std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/processing/data/toeplitz_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    fields >> name;
    double x = 0;
    // Extraction stops at the end of the line, so rows may differ in length.
    while (fields >> x)
      rows[name].push_back(static_cast<float>(x));
  }
  return rows;
}

class WholeProfileDeconvolutionTest : public TraceEditProject {
protected:
  TRunResult Deconvolve(int kind, float start, float end, float length, float lag, int runs = 1) {
    SetStep("deconvolution/shap.");
    StepGlobals.ProcessingLabel = 6;
    StepGlobals.StepOption1 = kind;
    StepGlobals.StepOption4 = runs;
    StepGlobals.StepFilterValue1 = start;
    StepGlobals.StepFilterValue2 = end;
    StepGlobals.StepFilterValue3 = length;
    StepGlobals.StepFilterValue4 = lag;
    TRunResult r;
    bool ownScale = false;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    return r;
  }
  // Traces of a ringing wavelet (a decaying alternation) at sample 10.
  void MakeRingingInput(int traces = 4, bool zeroTraceTwo = false) {
    TProfileLayout layout;
    layout.Traces = traces;
    layout.Samples = 128;
    layout.Sample = [zeroTraceTwo](int t, int i) {
      if (zeroTraceTwo && t == 2) return 0.0f;
      // The wavelet starts at sample 10 with 100 and goes on with -70, 49 and so on. Samples
      // before it are zero.
      const int k = i - 10;
      return k < 0 ? 0.0f : static_cast<float>(std::pow(-0.7, k) * 100);
    };
    MakeInput(layout);
  }
};

} // namespace

TEST(DeconvolutionSystem, SpikingAndPredictiveOperatorsEqualTheToeplitzSolution) {
  const auto ref = ToeplitzReference();
  ASSERT_EQ(ref.count("r"), 1u) << "reference file missing";
  const struct {
    const char* g;
    const char* a;
    // The number of operator coefficients to solve for, which is passed to the solver.
    int nf;
  } systems[] = {{"g_spiking", "a_spiking", 10}, {"g_predictive", "a_predictive", 8}};
  for (const auto& s : systems) {
    SCOPED_TRACE(s.g);
    // The result counts from 1 with an extra element at index 0, while the reference rows count
    // from 0. That explains the size of one more and the index k + 1 below.
    const std::vector<float> a = SolveDeconvolutionSystem(ref.at("r"), ref.at(s.g), s.nf);
    const std::vector<float>& expected = ref.at(s.a);
    ASSERT_EQ(a.size(), expected.size() + 1);
    for (std::size_t k = 0; k < expected.size(); ++k)
      EXPECT_NEAR(a[k + 1], expected[k], 1e-4) << k;
  }
}

TEST_F(WholeProfileDeconvolutionTest, WrongParametersAreRefusedWithTheLastReasonThatHolds) {
  struct Case {
    float start, end, length, lag;
    const char* reason;
  };
  const Case cases[] = {
      {0, 50, 0.5f, 0, "lag must be smaller than filterlength"},              // Nf = 0, L = 1
      {40, 40, 10, 0, "filterlength must be smaller than correlationlength"}, // empty window
      {0, 20, 30, 0, "filterlength must be smaller than correlationlength"},  // filter longer than window
      {0, 50, 10, 12, "lag must be smaller than filterlength"},
      // Found by the soak: times beyond any trace overflowed the sample
      // counts (the sanitizer run fails on that); they are refused.
      {0, 50, 10, 1e30f, "lag must be smaller than filterlength"},
      {0, 50, 3e9f, 0, "filterlength must be smaller than correlationlength"},
      {0, 3e38f, 1e30f, 0, "filterlength must be smaller than correlationlength"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Without the reset, a message left by the previous case could satisfy the check when the
    // present case shows none.
    Dialogs::Reset();
    MakeRingingInput();
    Deconvolve(kSpiking, c.start, c.end, c.length, c.lag);
    EXPECT_EQ(Dialogs::LastText(), std::string("wrong input parameters - ") + c.reason);
    EXPECT_TRUE(TraceIo.OutputDataFileName.empty());
    EXPECT_TRUE(ProcFiles().empty());
  }
  // Equal filter and correlation lengths pass.
  Dialogs::Reset();
  MakeRingingInput();
  // A filter length of 20 in a window of 20 is the limit that is still accepted. The two files
  // expected are the data file and its parameter file.
  Deconvolve(kSpiking, 0, 20, 20, 0);
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_EQ(ProcFiles().size(), 2u);
}

TEST_F(WholeProfileDeconvolutionTest, SpikingCompressesTheRingingAndAZeroTraceStaysZero) {
  MakeRingingInput(4, true);
  // A lag of 0 stands for the first sample, so 9 puts the spike on sample 10, where the wavelet
  // starts.
  Deconvolve(kSpiking, 0, 100, 20, 9); // spike at the wavelet's onset
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 4u);
  for (int i = 1; i <= 128; ++i)
    EXPECT_EQ(out[1].Samples[static_cast<std::size_t>(i)], 0.0f);
  // Energy is kept; after the onset sample little of the ringing is left.
  double energy = 0, tail = 0;
  for (int i = 1; i <= 128; ++i) {
    const double v = out[0].Samples[static_cast<std::size_t>(i)];
    energy += v * v;
    // In the input the samples after 11 hold 0.49^2, about 24 percent of the wavelet's energy. The
    // limit of 10 percent therefore fails for a profile that was passed through unchanged.
    if (i > 11) tail += v * v;
  }
  EXPECT_LT(tail, 0.1 * energy);
}

TEST_F(WholeProfileDeconvolutionTest, RunsAreForcedIntoTheirRangeAndRecorded) {
  // Run counts of 0 and 150 lie outside the range and are recorded as 1 and 99. The step still
  // runs and writes both traces.
  for (const auto& [runs, recorded] : {std::pair{0, 1}, std::pair{150, 99}}) {
    MakeRingingInput(2);
    Deconvolve(kPredictive, 0, 100, 20, 0, runs);
    const TProcessingStepRecord& applied = StepGlobals.AppliedProcessingStep;
    EXPECT_EQ(Val(applied.Options[3]), recorded);
    EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 2u);
  }
}

TEST_F(WholeProfileDeconvolutionTest, AProfileBeyondTheMemoryIsAskedAboutAndNoEndsTheStep) {
  MakeRingingInput();
  // The count is set after the input has been made, because making it fills the Header. The file
  // on disk keeps its four traces.
  Header.TraceCount = 2000000000; // as a parameter file may claim: 2 TB in memory
  // The answer has to be queued before the step starts, since the question comes up while it runs.
  Dialogs::QueueAnswer(platform::mrNo);
  Deconvolve(kSpiking, 0, 100, 20, 0);
  ASSERT_FALSE(Dialogs::Shown().empty());
  // Searching backwards from position 0 can match just at the start, so this tests the beginning
  // of the message and leaves the amount of memory open.
  EXPECT_EQ(Dialogs::Shown()[0].Text.rfind("needed memory of ", 0), 0u) << Dialogs::Shown()[0].Text;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(ProcFiles().empty());
}
