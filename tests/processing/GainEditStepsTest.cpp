/*
 * Runs gain steps on small synthetic profiles and checks the output samples against factors worked
 * out by hand or with a library routine. A layout describes the profile, MakeInput writes it,
 * SetStep selects the step, and the test then fills StepGlobals, the edit values or Header before
 * Run or RunAndRead starts the step. InputSamples rebuilds the same input in memory, so
 * ExpectScaled can compare output with input times a factor per trace and sample. Settings and
 * results pass through shared globals, so values belong after SetStep, and Header is read after
 * the run.
 */
#include "TraceEditFixture.h"

#include "graphics/TraceDrawing.h"
#include "processing/GainEditSteps.h"
#include "processing/InverseQDeconvolution.h"
#include "processing/TraceStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace traceedittest;

namespace {

using Samples = std::vector<float>;

// Each RunStep call writes its input anew, so one test can run several steps or settings in turn
// without feeding one result into the next.
class GainEdit : public TraceEditProject {
protected:
  // Runs the step on a fresh input; setup may change the step's values.
  std::vector<TTraceCopy> RunStep(const std::string& name, const TProfileLayout& layout,
                                  const std::function<void()>& setup = nullptr) {
    MakeInput(layout);
    SetStep(name);
    // The setup comes last before the run, so its values are the ones the step sees, whatever
    // MakeInput and SetStep have written.
    if (setup) setup();
    return RunAndRead();
  }

  // The samples of the input as written (sample i of trace t at [t-1][i]).
  static std::vector<Samples> InputSamples(const TProfileLayout& layout) {
    // One element more than there are samples: index 0 stays 0 and is not compared, so indices
    // equal the 1-based sample numbers.
    std::vector<Samples> in(static_cast<std::size_t>(layout.Traces), Samples(layout.Samples + 1, 0.0f));
    for (int t = 1; t <= layout.Traces; ++t)
      for (int i = 1; i <= layout.Samples; ++i)
        in[t - 1][i] = layout.Sample ? layout.Sample(t, i) : testsupport::DefaultSample(t, i);
    return in;
  }

  // Both bounds are included and are sample numbers: lo 2 and hi 5 average four values. hi must
  // not be below lo, since hi = lo - 1 would divide by zero.
  static double WindowMeanAbs(const Samples& x, int lo, int hi) {
    double s = 0;
    for (int i = lo; i <= hi; ++i)
      s += std::fabs(x[i]);
    return s / (hi - lo + 1);
  }
};

// Every output trace is the input trace with its own header and the given
// factor per sample.
void ExpectScaled(const std::vector<TTraceCopy>& out, const std::vector<Samples>& in,
                  const std::function<double(int t, int i)>& factor) {
  // A fatal failure leaves this helper but not the calling test. It has to come first, because the
  // loop indexes both vectors with the same t.
  ASSERT_EQ(out.size(), in.size());
  int wrong = 0;
  for (std::size_t t = 0; t < out.size(); ++t) {
    EXPECT_EQ(Val(out[t].Header.TraceNumber), static_cast<int>(t) + 1);
    for (std::size_t i = 1; i < in[t].size(); ++i) {
      const double expected = in[t][i] * factor(static_cast<int>(t) + 1, static_cast<int>(i));
      // The tolerance is absolute, 1e-4, for expected values up to 1 and relative above: 600 may
      // be off by 0.06. A NaN fails the comparison and so counts as wrong.
      if (std::fabs(out[t].Samples[i] - expected) <= 1e-4 * std::max(1.0, std::fabs(expected))) continue;
      // The first wrong sample tells what went wrong; the count how far.
      if (wrong++ == 0)
        ADD_FAILURE() << "trace " << t + 1 << " sample " << i << ": " << out[t].Samples[i] << " instead of "
                      << expected;
    }
  }
  EXPECT_EQ(wrong, 0) << "samples off";
}

// ------------------------------------------------------------------ frame

TEST_F(GainEdit, EveryGainStepIsKnownAndRefusesAProfileWithoutTimeIncrement) {
  for (const char* name : {"AGC-Gain", "compensate stripes", "energy decay", "manual gain (y)",
                           "remove header gain", "manual gain (x)", "trace normalize", "normalize profiles",
                           "normalize 3D-file", "scaled windowgain(x)", "gain function", "div. compensation",
                           "x-distance decay(db)", "timedependent decon."}) {
    EXPECT_TRUE(IsTraceEditStepKnown(name)) << name;
    // Clears the messages of the previous name, so that LastText below belongs to this step.
    platform::Dialogs::Reset();
    // Only the time increment departs from the default layout, which ties the refusal to it.
    MakeInput({.TimeIncrement = 0});
    SetStep(name);
    const TRunResult r = Run();
    // Found together with Abort tells a step that was recognized and refused from a name that
    // matched nothing.
    EXPECT_TRUE(r.Found) << name;
    EXPECT_TRUE(r.Abort) << name;
    EXPECT_EQ(platform::Dialogs::LastText(), "timeincrement <= 0") << name;
    EXPECT_TRUE(ProcFiles().empty()) << name;
  }
}

// The restricted steps change only the traces whose running number lies in
// options 3..4 when option 8 is 1.
TEST_F(GainEdit, TraceRangeRestrictionChangesOnlyTracesOfTheRange) {
  const TProfileLayout layout{.Traces = 25};
  const auto in = InputSamples(layout);
  for (const char* name : {"div. compensation", "manual gain (x)", "x-distance decay(db)"}) {
    const auto out = RunStep(name, layout, [] {
      StepGlobals.StepFilterValue1 = 3;
      // For the distance step this is the smallest distance used, so offsets up to 1 give the
      // factor 3 * 1 = 3. That lets one expectation serve it and the manual gain.
      StepGlobals.StepFilterValue2 = 1;
      StepGlobals.StepOption8 = 1;
      StepGlobals.StepOption3 = 10;
      StepGlobals.StepOption4 = 20;
      // A single point holds for all traces, so "manual gain (x)" has the constant factor 3 within
      // the range.
      SetEditValues({{1, 3}});
    });
    ExpectScaled(out, in, [&](int t, int i) {
      // Both range ends belong to the range: traces 10 and 20 are scaled, 9 and 21 are copied.
      if (t < 10 || t > 20) return 1.0;
      // The divergence factor grows with time, here 3 * i, so sample 4 is multiplied by 12; the
      // other two steps do not depend on the sample.
      return std::string(name) == "div. compensation" ? 3.0 * i : 3.0;
    });
    EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), name);
  }
}

// ------------------------------------------------- one-trace gain filters

TEST_F(GainEdit, DivergenceCompensationMultipliesByTimeOrItsRoot) {
  // With an increment of 0.5, sample 8 lies at time 4: the linear form gives 2 * 4 = 8, the root
  // form 2 * 2 = 4. An increment of 1 would not show whether the step uses times or sample
  // numbers.
  const TProfileLayout layout{.TimeIncrement = 0.5f};
  const auto in = InputSamples(layout);
  ExpectScaled(RunStep("div. compensation", layout, [] { StepGlobals.StepFilterValue1 = 2; }), in,
               [](int, int i) { return 2 * 0.5 * i; });
  ExpectScaled(RunStep("div. compensation", layout,
                       [] {
                         StepGlobals.StepFilterValue1 = 2;
                         // Option 1 switches from the time itself to its square root.
                         StepGlobals.StepOption1 = 1;
                       }),
               in, [](int, int i) { return 2 * std::sqrt(0.5 * i); });
}

TEST_F(GainEdit, DistanceDecayScalesByTheOffsetAndTakesTheZeroDistanceBelowIt) {
  TProfileLayout layout{.Traces = 4};
  // Offsets 0, 0.1, 3, 4 (3-4-5 in the plane for the last).
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ShotX = 1;
    h.ShotY = 2;
    // Trace 3 has its receiver 3 away from the shot in x, trace 4 has it 4 away in y, so both
    // coordinates must enter the distance.
    h.ReceiverX = t == 2 ? 1.1 : t == 3 ? 4 : 1;
    h.ReceiverY = t == 4 ? 6 : 2;
  };
  const auto in = InputSamples(layout);
  const auto out = RunStep("x-distance decay(db)", layout, [] {
    StepGlobals.StepFilterValue1 = 0.5f;
    // Smallest distance: the offsets 0 and 0.1 are both raised to 0.2, which keeps trace 1 from
    // being multiplied by zero.
    StepGlobals.StepFilterValue2 = 0.2f;
  });
  const double d[] = {0.2, 0.2, 3, 4};
  // The factor is linear in the distance: 0.5 * 0.2 = 0.1 for traces 1 and 2, then 1.5 and 2.
  ExpectScaled(out, in, [&](int t, int) { return 0.5 * d[t - 1]; });
}

TEST_F(GainEdit, AgcGainScalesAConstantEnvelopeByTheScalingAndNormalizes) {
  // |x| constant: every window holds the same sum, so the gain is the scaling.
  TProfileLayout layout{.Samples = 12, .Traces = 3};
  // The sign alternates while the size stays at 5 * t, so a gain built on signed sums instead of
  // absolute values would not give a constant factor.
  layout.Sample = [](int t, int i) { return (i % 2 ? 1.0f : -1.0f) * 5.0f * t; };
  const auto in = InputSamples(layout);
  ExpectScaled(RunStep("AGC-Gain", layout,
                       [] {
                         StepGlobals.StepFilterValue1 = 3;
                         // The scaling, which the expected factor 2.0 repeats.
                         StepGlobals.StepFilterValue2 = 2;
                         StepGlobals.StepFilterValue3 = 10000;
                       }),
               in, [](int, int) { return 2.0; });
  const auto normalized = RunStep("AGC-Gain", layout, [] {
    StepGlobals.StepFilterValue1 = 3;
    StepGlobals.StepFilterValue2 = 2;
    StepGlobals.StepFilterValue3 = 10000;
    StepGlobals.StepFilterValue4 = 100;
    // With option 5 set, the level comes from filter value 4: the input sizes 5, 10 and 15 all end
    // at 100.
    StepGlobals.StepOption5 = 1;
  });
  for (const TTraceCopy& t : normalized)
    EXPECT_FLOAT_EQ(std::fabs(t.Samples[4]), 100.0f);
}

TEST_F(GainEdit, CompensateStripesScalesTheSecondAntennaOfAnAlternatingPattern) {
  const TProfileLayout layout{.Traces = 6};
  const auto in = InputSamples(layout);
  const auto out = RunStep("compensate stripes", layout, [] {
    StepGlobals.StepFilterValue1 = 2;  // antenna 2
    StepGlobals.StepFilterValue4 = -1; // "12121212...", along the traces
    StepGlobals.StepOption1 = 1;
    StepGlobals.StepOption2 = 6;
    StepGlobals.StepOption3 = 1;
    StepGlobals.StepOption4 = 6;
  });
  // Traces 2, 4 and 6 take the factor from filter value 1; traces 1, 3 and 5 are copied.
  ExpectScaled(out, in, [](int t, int) { return t % 2 == 0 ? 2.0 : 1.0; });
}

// ---------------------------------------------------------- gain curves

// Amplitudes falling as 1/sample: the energy-decay gain (from the whole file,
// before the loop) makes every trace flat at scale x its own level.
TEST_F(GainEdit, EnergyDecayFlattensADecayingProfile) {
  TProfileLayout layout{.Samples = 40, .Traces = 5};
  // The mean size at sample i is 1/i of that at sample 1, so the gain that evens it out is i.
  layout.Sample = [](int t, int i) { return (i % 2 ? 100.0f : -100.0f) * t / i; };
  const auto in = InputSamples(layout);
  // The dialog's table holds something else; the step replaces it.
  const auto out = RunStep("energy decay", layout, [] {
    StepGlobals.StepFilterValue1 = 2;
    SetEditValues({{3, 1}, {1, 7}});
  });
  // Trace 3, sample 10 goes from 30 in size to 30 * 20 = 600, which is twice its level of 300 at
  // sample 1.
  ExpectScaled(out, in, [](int, int i) { return 2.0 * i; });
}

TEST_F(GainEdit, ManualGainYFollowsTheDecibelPointsAndRecordsThemInTheOutputHeader) {
  const TProfileLayout layout{.Samples = 14, .Traces = 2, .TimeIncrement = 0.5f, .StartTime = 2};
  const auto in = InputSamples(layout);
  // The points are given out of order on purpose; the checks below expect them sorted by sample.
  const auto out = RunStep("manual gain (y)", layout, [] { SetEditValues({{11, 20}, {1, 0}}); });
  // The gain is linear in decibels between the points and constant after the last: sample 6 has 10
  // dB, a factor of about 3.16, and samples 11 to 14 have 20 dB, a factor of 10.
  ExpectScaled(out, in, [](int, int i) { return std::pow(10.0, (i >= 11 ? 20.0 : 2.0 * (i - 1)) / 20.0); });
  EXPECT_EQ(Header.GainPointCount, 2);
  // The header holds times, not sample numbers: sample 1 is the start time 2, and sample 11 is 2 +
  // 10 * 0.5 = 7.
  EXPECT_FLOAT_EQ(Header.GainPointTimes[0], 2.0f);
  EXPECT_FLOAT_EQ(Header.GainPointTimes[1], 7.0f);
  EXPECT_FLOAT_EQ(Header.GainPointValues[1], 20.0f);
  // The processing flow entry receives the decibel values too, in the same sorted order.
  EXPECT_FLOAT_EQ(Header.ProcessingFlow[0].FilterValues[0], 0.0f);
  EXPECT_FLOAT_EQ(Header.ProcessingFlow[0].FilterValues[1], 20.0f);
}

TEST_F(GainEdit, ManualGainYWithoutPointsCopiesTheProfile) {
  const TProfileLayout layout{};
  const auto in = InputSamples(layout);
  EditValueTable.EditValueTimes[0] = 40; // a value of an earlier table
  ExpectScaled(RunStep("manual gain (y)", layout), in, [](int, int) { return 1.0; });
  // The leftover position must not become a gain point, neither in the samples nor in the header.
  EXPECT_EQ(Header.GainPointCount, 0);
}

// The header gain that "manual gain (y)" recorded is undone sample for
// sample by "remove header gain", whose output carries no gain points; the
// input's header keeps its own.
TEST_F(GainEdit, RemoveHeaderGainUndoesTheRecordedGain) {
  const TProfileLayout layout{.Samples = 14, .Traces = 2, .TimeIncrement = 0.5f, .StartTime = 2};
  const auto in = InputSamples(layout);
  MakeInput(layout);
  SetStep("manual gain (y)");
  // One gain above and one below 0 dB. Halfway, at sample 6, the gain is -3 dB, so removing it has
  // to multiply by about 1.41.
  SetEditValues({{3, 6}, {9, -12}});
  RunAndRead();
  // The name is kept because this file is the input of the second run and is loaded again at the
  // end; the second run must leave it intact.
  const std::string gained = TraceIo.OutputDataFileName;
  EXPECT_EQ(Header.GainPointCount, 2);

  LoadInput(gained);
  StepGlobals.ProcessingLabel = 2;
  SetStep("remove header gain");
  const auto out = RunAndRead();
  ExpectScaled(out, in, [](int, int) { return 1.0; });
  EXPECT_EQ(Header.GainPointCount, 0);
  // The slots of the old points are cleared as well, not just the count.
  EXPECT_FLOAT_EQ(Header.GainPointTimes[1], 0.0f);
  EXPECT_FLOAT_EQ(Header.GainPointValues[1], 0.0f);

  LoadInput(gained);
  EXPECT_EQ(Header.GainPointCount, 2);
}

TEST_F(GainEdit, RemoveHeaderGainWithoutGainPointsCopiesTheProfile) {
  const TProfileLayout layout{};
  const auto in = InputSamples(layout);
  // The step takes its points from the header, so a value in the edit table must have no effect.
  EditValueTable.EditValueTimes[0] = 40;
  ExpectScaled(RunStep("remove header gain", layout), in, [](int, int) { return 1.0; });
}

TEST_F(GainEdit, ManualGainXInterpolatesTheFactorBetweenTraces) {
  const TProfileLayout layout{};
  const auto in = InputSamples(layout);
  ExpectScaled(RunStep("manual gain (x)", layout,
                       [] {
                         // Again out of order. The values are plain factors, not decibels: trace 5
                         // gets 2 + 0.5 * 2 = 3, and traces outside 3..7 keep the factor of the
                         // nearest point.
                         SetEditValues({{7, 4}, {3, 2}});
                       }),
               in, [](int t, int) { return t <= 3   ? 2.0
                                           : t >= 7 ? 4.0
                                                    : 2.0 + 0.5 * (t - 3); });
  // Without points the factor is 1, not 0, so the profile is copied.
  ExpectScaled(RunStep("manual gain (x)", layout, [] { SetEditValues({}); }), in,
               [](int, int) { return 1.0; });
}

// -------------------------------------------------------- normalization

TEST_F(GainEdit, TraceNormalizeGivesEveryTraceTenTimesTheFileMeanAsPeak) {
  TProfileLayout layout{.Samples = 4, .Traces = 3};
  // The peak of trace t is its last sample, 4 * t. The all-zero trace 2 has no peak to divide by
  // and must stay zero.
  layout.Sample = [](int t, int i) { return t == 2 ? 0.0f : static_cast<float>(t * (i % 2 ? i : -i)); };
  const auto in = InputSamples(layout);
  double sum = 0;
  for (const Samples& x : in)
    for (int i = 1; i <= 4; ++i)
      sum += std::fabs(x[i]);
  // The sizes sum to 10 + 0 + 30 = 40 over 12 samples, the zero trace included, so the common peak
  // is 33.3. Trace 1 is multiplied by 8.33 and trace 3 by 2.78.
  const double scale = 10 * sum / 12;
  ExpectScaled(RunStep("trace normalize", layout), in,
               [&](int t, int) { return t == 2 ? 0.0 : scale / (4.0 * t); });
}

// A pulse of the same shape in every trace, scaled per trace.
TProfileLayout PulseLayout(int traces, const std::function<float(int t)>& level,
                           const std::function<int(int t)>& ensemble = nullptr) {
  TProfileLayout layout{.Samples = 32, .Traces = traces};
  // The level function is captured by value, because the layout is returned and used after the
  // parameters are gone.
  layout.Sample = [level](int t, int i) {
    return level(t) * static_cast<float>(std::exp(-0.05 * (i - 12) * (i - 12)) * std::cos(0.8 * i));
  };
  // Without an ensemble function the layout gets no Trace callback, so the headers stay as
  // MakeInput makes them.
  if (ensemble) layout.Trace = [ensemble](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = ensemble(t); };
  return layout;
}

// Reads the data file, so MakeInput must have written it first. The curve is indexed by sample
// number, like the sample vectors.
std::vector<double> MeanEnvelope(const std::string& data, int first, int last) {
  std::vector<double> curve;
  AverageEnvelopeOfFile(data, curve, last, first, false, 0);
  return curve;
}

TEST_F(GainEdit, NormalizeProfilesScalesToTheTargetOverTheWindow) {
  const TProfileLayout layout = PulseLayout(4, [](int t) { return static_cast<float>(t); });
  const auto in = InputSamples(layout);
  // Without a target (filter value 4 = 0) the traces stay as they are.
  ExpectScaled(RunStep("normalize profiles", layout,
                       [] {
                         StepGlobals.StepFilterValue2 = 5;
                         StepGlobals.StepFilterValue3 = 20;
                       }),
               in, [](int, int) { return 1.0; });

  // The mean over traces 2..3 only, samples 6..21 (times 5..20 from 0).
  const std::string data = MakeInput(layout);
  const std::vector<double> curve = MeanEnvelope(data, 2, 3);
  // The end iterator is exclusive, so +6 to +22 covers samples 6..21, which are 16 values.
  const double m = std::accumulate(curve.begin() + 6, curve.begin() + 22, 0.0) / 16;
  SetStep("normalize profiles");
  StepGlobals.StepFilterValue2 = 5;
  StepGlobals.StepFilterValue3 = 20;
  StepGlobals.StepFilterValue4 = 50;
  // Options 3 and 4 limit which traces enter the mean, not which are scaled: all four traces are
  // expected to get the factor 50 / m.
  StepGlobals.StepOption2 = 1;
  StepGlobals.StepOption3 = 2;
  StepGlobals.StepOption4 = 3;
  ExpectScaled(RunAndRead(), in, [&](int, int) { return 50 / m; });
}

TEST_F(GainEdit, NormalizeProfilesCurveModeFollowsTheReferenceCurve) {
  const TProfileLayout layout = PulseLayout(3, [](int t) { return static_cast<float>(t); });
  const auto in = InputSamples(layout);
  // An empty reference curve leaves the traces unchanged.
  ExpectScaled(RunStep("normalize profiles", layout, [] { StepGlobals.StepOption1 = 1; }), in,
               [](int, int) { return 1.0; });

  const std::string data = MakeInput(layout);
  const std::vector<double> curve = MeanEnvelope(data, 1, 3);
  // The step takes its reference curve from this shared work block, so the test writes it there
  // directly before the run.
  float* reference = TraceWorkBlock(2);
  for (int i = 1; i <= 32; ++i)
    reference[i] = i <= 16 ? 3.0f : 0.0f;
  SetStep("normalize profiles");
  StepGlobals.StepOption1 = 1; // smoothing range 0: a window of one sample
  // Samples 17..32 have a zero reference and keep their values instead of being blanked; the check
  // on curve[i] keeps the expectation from dividing by zero.
  ExpectScaled(RunAndRead(), in, [&](int, int i) { return i <= 16 && curve[i] != 0 ? 3.0 / curve[i] : 1.0; });
}

// Two ensembles of the same pulse, the second three times as strong: both
// are brought to the level of the whole file.
TEST_F(GainEdit, Normalize3DFileBringsEveryEnsembleToTheFileLevel) {
  const TProfileLayout layout = PulseLayout(
      6, [](int t) { return t <= 3 ? 1.0f : 3.0f; }, [](int t) { return t <= 3 ? 1 : 2; });
  const auto in = InputSamples(layout);
  for (int mode : {0, 1}) {
    const auto out = RunStep("normalize 3D-file", layout, [&] {
      StepGlobals.StepOption1 = mode;
      // Mode 0 works on the window 5..20, while mode 1 gets a start of 0. Within an ensemble the
      // traces are equal, so both modes must find the same factors.
      StepGlobals.StepFilterValue2 = mode == 0 ? 5.0f : 0.0f;
      StepGlobals.StepFilterValue3 = 20;
    });
    // The file level is the mean of 1 and 3.
    ExpectScaled(out, in, [](int t, int) { return t <= 3 ? 2.0 : 2.0 / 3.0; });
    if (mode == 0) {
      // The window is recorded as sample numbers: times 5 and 20 become samples 6 and 21.
      EXPECT_EQ(Val(Header.ProcessingFlow[0].Options[1]), 6);
      EXPECT_EQ(Val(Header.ProcessingFlow[0].Options[2]), 21);
    }
  }
}

// A data file that ends inside its last trace: the steps that read the
// input ahead (the whole file before the loop, an ensemble within it) leave
// no output behind.
TEST_F(GainEdit, TruncatedInputLeavesNoOutput) {
  for (const char* name : {"normalize 3D-file", "trace normalize", "energy decay"}) {
    platform::Dialogs::Reset();
    const std::string data = MakeInput(PulseLayout(4, [](int) { return 1.0f; }));
    // Only the data file is cut, after MakeInput has written it, so the header still describes
    // four full traces and the shortage shows up when the samples are read.
    std::filesystem::resize_file(data, std::filesystem::file_size(data) - 20);
    SetStep(name);
    const TRunResult r = Run();
    EXPECT_TRUE(r.Abort) << name;
    // Any message will do here; the abort must not be silent.
    EXPECT_FALSE(platform::Dialogs::Shown().empty()) << name;
    EXPECT_TRUE(ProcFiles().empty()) << name;
  }
}

// ---------------------------------------------------------- window gain

TEST_F(GainEdit, ScaledWindowGainBringsEveryTraceToTheWindowLevel) {
  TProfileLayout layout{.Samples = 8, .Traces = 4};
  // Trace 3 is zero inside the window (samples 2..5).
  layout.Sample = [](int t, int i) { return t == 3 && i >= 2 && i <= 5 ? 0.0f : static_cast<float>(t * i); };
  const auto in = InputSamples(layout);
  // The window means are 3.5, 7, 0 and 14, so the file level is 24.5 / 4 = 6.125; the zero trace
  // counts in it.
  double fileMean = 0;
  for (const Samples& x : in)
    fileMean += WindowMeanAbs(x, 2, 5) / 4;
  const auto level = [&](double target) {
    // The target is copied because the returned function outlives this call. A trace that is zero
    // in the window gets the factor 0, which also blanks its non-zero samples outside the window.
    return [&, target](int t, int) { return t == 3 ? 0.0 : target / WindowMeanAbs(in[t - 1], 2, 5); };
  };
  auto window = [] {
    // The window bounds are sample numbers here, whereas "normalize profiles" takes times.
    StepGlobals.StepFilterValue1 = 2;
    StepGlobals.StepFilterValue2 = 5;
  };
  ExpectScaled(RunStep("scaled windowgain(x)", layout, window), in, level(fileMean));
  // The level found by the step is written to the third filter value of the flow entry.
  EXPECT_NEAR(Header.ProcessingFlow[0].FilterValues[2], fileMean, 1e-4);
  // A fixed level, also with "line parts" (no ensemble levels are computed).
  for (int lineParts : {0, 1})
    ExpectScaled(RunStep("scaled windowgain(x)", layout,
                         [&] {
                           window();
                           StepGlobals.StepFilterValue3 = 7;
                           // Option 5 makes filter value 3 the level itself: trace 1, with a
                           // window mean of 3.5, is multiplied by 7 / 3.5 = 2.
                           StepGlobals.StepOption5 = 1;
                           StepGlobals.StepOption1 = lineParts;
                         }),
                 in, level(7));
}

TEST_F(GainEdit, ScaledWindowGainOfLinePartsKeepsEachEnsembleLevel) {
  TProfileLayout layout{.Samples = 8, .Traces = 4};
  // The window means are 4.5, 5.5, 32.5 and 37.5, so the two ensembles differ clearly in level and
  // the traces within each differ a little.
  layout.Sample = [](int t, int i) { return static_cast<float>((t <= 2 ? 1 : 5) * (i + t)); };
  layout.Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t <= 2 ? 1 : 2; };
  const auto in = InputSamples(layout);
  const double e1 = (WindowMeanAbs(in[0], 2, 5) + WindowMeanAbs(in[1], 2, 5)) / 2;
  const double e2 = (WindowMeanAbs(in[2], 2, 5) + WindowMeanAbs(in[3], 2, 5)) / 2;
  // The ensemble levels are 5 and 35 and the file level is 20. The plain mean of the two is right
  // because both ensembles have two traces.
  const double file = (e1 + e2) / 2;
  const auto out = RunStep("scaled windowgain(x)", layout, [&] {
    StepGlobals.StepFilterValue1 = 2;
    StepGlobals.StepFilterValue2 = 5;
    StepGlobals.StepFilterValue3 = static_cast<float>(2 * file); // twice the file's level
    StepGlobals.StepOption1 = 1;
  });
  // Asking for 40 instead of 20 doubles each ensemble's own level: traces 1 and 2 come to 10,
  // traces 3 and 4 to 70. Trace 1 is thus multiplied by 10 / 4.5 = 2.22.
  ExpectScaled(out, in, [&](int t, int) { return 2 * (t <= 2 ? e1 : e2) / WindowMeanAbs(in[t - 1], 2, 5); });
}

// ------------------------------------------------------ gain function

// The constants come from the first trace once: every trace gets the same
// gain curve, although the second trace alone would give another frequency.
TEST_F(GainEdit, GainFunctionUsesTheConstantsOfTheFirstTraceForEveryTrace) {
  TProfileLayout layout{.Samples = 40, .Traces = 2};
  // The offset of 2 keeps the samples between 1 and 3, so the gain can be recovered below by
  // dividing output by input.
  layout.Sample = [](int t, int i) { return static_cast<float>(std::sin(i * (t == 1 ? 0.3 : 1.1)) + 2.0); };
  MakeInput(layout);
  Header.TimeDimension = "ns";
  // With no nominal frequency in the header, the frequency has to come from the trace data.
  Header.NominalFrequency = 0;
  SetStep("gain function");
  StepGlobals.StepFilterValue1 = 4;  // start time
  StepGlobals.StepFilterValue2 = 1;  // linear part
  StepGlobals.StepFilterValue4 = 50; // maximum gain
  const auto out = RunAndRead();
  const auto in = InputSamples(layout);
  ASSERT_EQ(out.size(), 2u);
  for (int i = 1; i <= 40; ++i) {
    const double g1 = out[0].Samples[i] / in[0][i], g2 = out[1].Samples[i] / in[1][i];
    EXPECT_NEAR(g1, g2, 1e-4 * g1) << i;
    // Sample 4 lies at time 3 and sample 5 at the start time 4, so the first four samples must
    // pass unchanged.
    if (i <= 4) EXPECT_NEAR(g1, 1.0, 1e-6) << i; // before the start time
  }
  // A step that merely copied the traces would pass the loop above; the gain at the last sample
  // shows that the curve rises.
  EXPECT_GT(out[0].Samples[40] / in[0][40], 1.01);
}

// ------------------------------------------------ timedependent decon.

TEST_F(GainEdit, TimeVariantDeconvolutionAppliesTheOneTraceRoutineInTheRange) {
  for (int zeroPhase : {0, 1}) {
    TProfileLayout layout = PulseLayout(3, [](int t) { return static_cast<float>(t); });
    MakeInput(layout);
    Header.TimeDimension = "ns";
    SetStep("timedependent decon.");
    StepGlobals.StepFilterValue1 = 2000; // upper cutoff
    StepGlobals.StepFilterValue2 = 0.1f; // velocity
    StepGlobals.StepFilterValue4 = 30;   // quality factor
    StepGlobals.StepOption1 = 10;
    StepGlobals.StepOption2 = zeroPhase;
    // Options 8, 3 and 4 restrict the step to trace 2.
    StepGlobals.StepOption8 = 1;
    StepGlobals.StepOption3 = 2;
    StepGlobals.StepOption4 = 2;
    // The parameters are collected from StepGlobals, so this has to follow the assignments above;
    // it is done before the run so that both use the same values.
    const TInverseQParameters p = CurrentInverseQParameters();
    const auto out = RunAndRead();
    const auto in = InputSamples(layout);
    ASSERT_EQ(out.size(), 3u);
    // The routine gets full-size arrays; beyond the 32 samples the input is zero.
    std::vector<float> x(kFilterArraySize, 0.0f), expected(kFilterArraySize, 0.0f);
    std::copy(in[1].begin(), in[1].end(), x.begin());
    float scale = 0;
    // Trace 2 is the only one in the range, so a single call with a fresh scale gives the whole
    // expected result.
    ApplyTimeVariantOperators(x, expected, 32, p, scale);
    bool changed = false;
    for (int i = 1; i <= 32; ++i) {
      EXPECT_FLOAT_EQ(out[0].Samples[i], in[0][i]);
      EXPECT_FLOAT_EQ(out[1].Samples[i], expected[i]);
      // Guards against an empty comparison: if the routine left the trace as it was, a step that
      // did nothing would match too.
      changed = changed || std::fabs(expected[i] - in[1][i]) > 1e-3f;
    }
    EXPECT_TRUE(changed);
  }
}

TEST_F(GainEdit, TimeVariantDeconvolutionRefusesMissingParameters) {
  MakeInput();
  SetStep("timedependent decon.");
  StepGlobals.StepFilterValue1 = 2000;
  // Two of the three required values are set, so one missing value must be enough for the refusal.
  StepGlobals.StepFilterValue4 = 30; // no velocity
  const TRunResult r = Run();
  EXPECT_TRUE(r.Abort);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "timedependent decon.: velocity, quality factor and upper cutoff must be > 0");
  EXPECT_TRUE(ProcFiles().empty());
}

} // namespace
