// "fk spectrum" and "fk filter" run through the trace-editing dispatcher on
// small profiles: the spectrum profile and where plane waves land in it,
// the filter removing one dip band, the window geometry of the output, and
// the refusals.
#include "TraceEditFixture.h"

#include "support/TempDir.h"
#include "datafile/FlowList.h"
#include "platform/FileFaults.h"
#include "processing/FkFilterStep.h"
#include "processing/FkWorkArray.h"
#include "processing/PolygonMask.h"
#include "processing/RoutineTable.h"

#include <cmath>

namespace {

using namespace traceedittest;

constexpr double kPi = 3.14159265358979323846;

// Two plane waves on 32 traces of 64 samples (both periodic in the
// section): wave A of frequency bin 6 and wavenumber bin 5 dipping one
// way, wave B of frequency bin 10 and wavenumber bin 4 dipping the other.
double WaveA(int t, int i) { return std::cos(2 * kPi * (6 * (i - 1) / 64.0 - 5 * (t - 1) / 32.0)); }
double WaveB(int t, int i) { return 0.5 * std::cos(2 * kPi * (10 * (i - 1) / 64.0 + 4 * (t - 1) / 32.0)); }

class FkSteps : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    FkWork = TFkWorkGlobals{};
    FkFilterStep = TFkFilterGlobals{};
    // Another test may have put a stand-in into the table.
    AddFkFilterRoutines(TwoDRoutineTable());
  }
  void TearDown() override {
    FkWork = TFkWorkGlobals{};
    FkFilterStep = TFkFilterGlobals{};
    TraceEditProject::TearDown();
  }

  // Runs "fk spectrum" over the window, as the dialog does: the input's
  // name is saved for the filter's return to it.
  std::string RunSpectrum(const std::string& input, float firstTrace, float lastTrace, float firstSample,
                          float lastSample) {
    ProjectNameInputs.SavedInputDataFileName = input;
    SetStep("fk spectrum");
    StepGlobals.StepFilterValue1 = firstTrace;
    StepGlobals.StepFilterValue2 = lastTrace;
    StepGlobals.StepFilterValue3 = firstSample;
    StepGlobals.StepFilterValue4 = lastSample;
    const TRunResult r = Run();
    EXPECT_TRUE(r.Found);
    return TraceIo.OutputDataFileName;
  }

  // Runs "fk filter" on the spectrum profile with the next label; the
  // applied step of the spectrum run is kept, as between the two dialogs.
  void RunFilter(const std::string& spectrum, std::int32_t option3, std::int32_t option5 = 0,
                 float filterValue4 = 0) {
    const TProcessingStepRecord applied = StepGlobals.AppliedProcessingStep;
    LoadInput(spectrum);
    SetStep("fk filter");
    StepGlobals.AppliedProcessingStep = applied;
    StepGlobals.ProcessingLabel = 1;
    StepGlobals.StepOption3 = option3;
    StepGlobals.StepOption4 = kMaskTaperNone;
    StepGlobals.StepOption5 = option5;
    StepGlobals.StepOption7 = 1;
    StepGlobals.StepOption8 = 1;
    StepGlobals.StepFilterValue4 = filterValue4;
    const TRunResult r = Run();
    EXPECT_TRUE(r.Found);
  }

  // A polygon in spectrum traces and frequency rows (row x df on the axis).
  static void SetPolygon(const std::vector<std::pair<int, int>>& vertices, float df) {
    EditValueTable = TEditValueTable{};
    for (const auto& [trace, row] : vertices)
      AppendEditValue(trace, static_cast<float>(row * df));
  }
};

TEST_F(FkSteps, SpectrumProfileShowsEachDipAtItsWavenumberAndFrequency) {
  const std::string input =
      MakeInput({.Samples = 64, .Traces = 32, .TraceIncrement = 0.5f, .Sample = [](int t, int i) {
                   return static_cast<float>(WaveA(t, i) + WaveB(t, i));
                 }});
  const std::string timeUnit = Header.TimeDimension;
  const std::string spectrum = RunSpectrum(input, 1, 32, 1, 64);
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> s = ReadProfile(spectrum);
  ASSERT_EQ(s.size(), 32u);
  EXPECT_EQ(Header.SamplesPerTrace, 32);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 1000.0f / 64);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1000.0f / (32 * 500));
  EXPECT_EQ(Header.StartTime, 0);
  EXPECT_EQ(Header.DistanceDimension, "1/METER");
  EXPECT_EQ(Header.TimeDimension, timeUnit == "ms" ? "HZ" : "MHZ") << timeUnit;
  EXPECT_EQ(Header.XAxisName, "KX [1/METER]");
  EXPECT_DOUBLE_EQ(Header.XStart, -0.0625 * 16);
  EXPECT_DOUBLE_EQ(Header.XEnd, -0.0625 * 16 + 31 * 0.0625);
  const TProcessingStepRecord& step = Header.ProcessingFlow[0];
  EXPECT_EQ(StepRecordName(step), "fk spectrum");
  EXPECT_EQ((std::vector<int>{step.Options[0], step.Options[1], step.Options[2], step.Options[3]}),
            (std::vector<int>{1, 32, 1, 64}));
  EXPECT_EQ(Val(s[12].Header.TraceNumber), 13);
  EXPECT_EQ(Val(s[12].Header.CmpSortNumbers[1]), 1);
  EXPECT_DOUBLE_EQ(Val(s[16].Header.Distance), 0.0) << "trace 17 is zero wavenumber";

  // Trace 17 + k shows wavenumber k; sample l the frequency bin l.
  const float peak = std::sqrt(64.0f * 32.0f) / 2;
  EXPECT_NEAR(s[21].Samples[6], peak, 1e-3) << "wave A";
  EXPECT_NEAR(s[12].Samples[10], peak / 2, 1e-3) << "wave B, half as strong";
  float elsewhere = 0;
  for (int h = 1; h <= 32; ++h)
    for (int l = 1; l <= 32; ++l)
      if (!(h == 22 && l == 6) && !(h == 13 && l == 10)) elsewhere = std::max(elsewhere, s[h - 1].Samples[l]);
  EXPECT_LT(elsewhere, 1e-3);
  EXPECT_EQ(FkWork.FkWorkArray.High1(), 64) << "the transform stays for the filter";
}

TEST_F(FkSteps, SpectrumUnitsFollowTheInputUnits) {
  struct TCase {
    const char* Time;
    const char* Distance;
    const char* Frequency;
    const char* Wavenumber;
  };
  for (const TCase& c : {TCase{"ns", "METER", "MHZ", "1/METER"}, TCase{"ms", "CM", "HZ", "1/METER"},
                         TCase{"MS", "FOOT", "HZ", "1/FOOT"}, TCase{"\xB5s", "INCH", "KHZ", "1/FOOT"},
                         TCase{"ps", "MM", "GHZ", "1/METER"}}) {
    const std::string input = MakeInput({.Samples = 16, .Traces = 8});
    Header.TimeDimension = c.Time;
    Header.DistanceDimension = c.Distance;
    RunSpectrum(input, 1, 8, 1, 16);
    ReadProfile(TraceIo.OutputDataFileName);
    EXPECT_EQ(Header.TimeDimension, c.Frequency) << c.Time;
    EXPECT_EQ(Header.DistanceDimension, c.Wavenumber) << c.Distance;
    EXPECT_EQ(Header.XAxisName, std::string("KX [") + c.Wavenumber + "]");
  }
}

TEST_F(FkSteps, FilterRejectsTheDipBandInsideThePolygon) {
  const std::string input =
      MakeInput({.Samples = 64, .Traces = 32, .TraceIncrement = 0.5f, .Sample = [](int t, int i) {
                   return static_cast<float>(WaveA(t, i) + WaveB(t, i));
                 }});
  const std::string spectrum = RunSpectrum(input, 1, 32, 1, 64);
  SetPolygon({{9, 4}, {16, 4}, {16, 16}, {9, 16}}, 1000.0f / 64);
  RunFilter(spectrum, 1); // notch: reject the inside
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  const std::string output = TraceIo.OutputDataFileName;
  EXPECT_EQ(platform::ExtractFileName(output), "LINE1.01T");

  const std::vector<TTraceCopy> out = ReadProfile(output);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(Header.SamplesPerTrace, 64);
  EXPECT_EQ(Header.DistanceDimension, "METER") << "the output is a profile of the input";
  for (int t = 1; t <= 32; ++t)
    for (int i = 1; i <= 64; ++i)
      ASSERT_NEAR(out[t - 1].Samples[i], WaveA(t, i), 2e-4) << t << " " << i;
  EXPECT_EQ(Val(out[4].Header.TraceNumber), 5);
  EXPECT_DOUBLE_EQ(Val(out[4].Header.Distance), 2.0) << "headers from the input traces";
  const int steps = CountProcessingFlowSteps(Header.ProcessingFlow);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[steps - 1]), "fk filter");

  // The spectrum profile now shows the filtered amplitudes.
  const std::vector<TTraceCopy> s = ReadProfile(spectrum);
  EXPECT_NEAR(s[21].Samples[6], std::sqrt(64.0f * 32.0f) / 2, 1e-3);
  EXPECT_NEAR(s[12].Samples[10], 0.0f, 1e-6);
  EXPECT_EQ(Val(s[12].Header.TraceNumber), 13) << "each spectrum trace keeps its header";
  EXPECT_EQ(EditValueTable.EditValueCount, 0);
  EXPECT_EQ(FkWork.FkWorkArray.Size(), 1u) << "the transform is given back";
}

// A window of 100 traces and 300 samples: a spectrum of 128 traces of 256
// samples; a pass polygon along the whole spectrum keeps the data, and the
// output is the window at its place in the input.
TEST_F(FkSteps, OutputIsTheWindowOfTheInput) {
  const auto sample = [](int t, int i) {
    return static_cast<float>(std::sin(2 * kPi * 7 * i / 512.0) * std::cos(2 * kPi * 3 * t / 128.0));
  };
  const std::string input =
      MakeInput({.Samples = 320, .Traces = 110, .TraceIncrement = 0.5f, .Sample = sample});
  const double xStart = Header.XStart;
  const std::string spectrum = RunSpectrum(input, 5, 104, 11, 310);
  EXPECT_EQ(ReadProfile(spectrum).size(), 128u);
  EXPECT_EQ(Header.SamplesPerTrace, 256);
  SetPolygon({{1, 1}, {128, 1}, {128, 256}, {1, 256}}, Header.TimeIncrement);
  RunFilter(spectrum, 0);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 100u);
  EXPECT_EQ(Header.SamplesPerTrace, 300);
  EXPECT_DOUBLE_EQ(Header.StartTime, 10.0);
  EXPECT_DOUBLE_EQ(Header.XStart, xStart + 4 * 0.5);
  EXPECT_EQ(Val(out[0].Header.Distance), 2.0) << "trace 5 of the input";
  // The padded window comes back without its time mean per trace and its
  // Nyquist wavenumber component (the two the transform removes).
  const int nt = 512, nx = 128;
  std::vector<std::vector<double>> padded(nt + 1, std::vector<double>(nx + 1, 0.0));
  for (int r = 1; r <= nt; ++r)
    for (int k = 1; k <= 100; ++k)
      if (r + 10 <= 320) padded[r][k] = sample(k + 4, r + 10);
  std::vector<double> mean(nx + 1, 0.0), nyquist(nt + 1, 0.0);
  double both = 0;
  for (int r = 1; r <= nt; ++r)
    for (int k = 1; k <= nx; ++k) {
      const double sign = k % 2 == 1 ? 1.0 : -1.0;
      mean[k] += padded[r][k] / nt;
      nyquist[r] += sign * padded[r][k] / nx;
      both += sign * padded[r][k] / (nt * nx);
    }
  for (int k = 1; k <= 100; ++k)
    for (int r = 1; r <= 300; ++r) {
      const double sign = k % 2 == 1 ? 1.0 : -1.0;
      const double expected = padded[r][k] - mean[k] - sign * nyquist[r] + sign * both;
      ASSERT_NEAR(out[k - 1].Samples[r], expected, 1e-4) << k << " " << r;
    }
}

// Random noise suppression with exponent 1 changes nothing; its output is
// rescaled to the input's mean amplitude and comes out unchanged.
TEST_F(FkSteps, RandomNoiseSuppressionWithExponentOneKeepsTheData) {
  const std::string input =
      MakeInput({.Samples = 64, .Traces = 32, .TraceIncrement = 0.5f, .Sample = [](int t, int i) {
                   return static_cast<float>(WaveA(t, i) + WaveB(t, i));
                 }});
  const std::string spectrum = RunSpectrum(input, 1, 32, 1, 64);
  EditValueTable = TEditValueTable{};
  RunFilter(spectrum, 0, 5, 1.0f);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(Header.DataFormatCode, 3);
  for (int t = 1; t <= 32; ++t)
    for (int i = 1; i <= 64; ++i)
      ASSERT_NEAR(out[t - 1].Samples[i], WaveA(t, i) + WaveB(t, i), 2e-4) << t << " " << i;
  for (const std::string& f : ProcFiles())
    EXPECT_EQ(f.find("DUMMYDA1"), std::string::npos) << f;
}

// A cancel during the inverse transform keeps the filtered spectrum but
// makes no output.
TEST_F(FkSteps, CancelDuringTheInverseTransformMakesNoOutput) {
  const std::string input = MakeInput({.Samples = 64, .Traces = 32, .Sample = [](int t, int i) {
                                         return static_cast<float>(WaveA(t, i) + WaveB(t, i));
                                       }});
  const std::string spectrum = RunSpectrum(input, 1, 32, 1, 64);
  SetPolygon({{9, 4}, {16, 4}, {16, 16}, {9, 16}}, 1000.0f / 64);
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  RunFilter(spectrum, 1);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_FALSE(std::filesystem::exists(ProcFolder() + "/LINE1.01T"));
  EXPECT_FALSE(std::filesystem::exists(ProcFolder() + "/LINE1.01R"));
  EXPECT_NEAR(ReadProfile(spectrum)[12].Samples[10], 0.0f, 1e-6) << "the filtered spectrum is written";
  EXPECT_EQ(FkWork.FkWorkArray.Size(), 1u);
}

// Exponent 0 keeps only the phases (every coefficient above 1e-20 becomes
// of modulus 1, rounding noise included); the rewritten spectrum still shows
// the amplitudes before the power.
TEST_F(FkSteps, RandomNoiseSuppressionWithExponentZeroKeepsOnlyThePhases) {
  const std::string input = MakeInput({.Samples = 64, .Traces = 32, .Sample = [](int t, int i) {
                                         return static_cast<float>(WaveA(t, i) + WaveB(t, i));
                                       }});
  const std::string spectrum = RunSpectrum(input, 1, 32, 1, 64);
  const std::vector<TTraceCopy> before = ReadProfile(spectrum);
  LoadInput(input);
  EditValueTable = TEditValueTable{};
  RunFilter(spectrum, 0, 5, 0.0f);
  const std::vector<TTraceCopy> after = ReadProfile(spectrum);
  EXPECT_FLOAT_EQ(after[21].Samples[6], before[21].Samples[6]);
  EXPECT_FLOAT_EQ(after[12].Samples[10], before[12].Samples[10]);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 32u);
  for (const std::string& f : ProcFiles())
    EXPECT_EQ(f.find("DUMMYDA1"), std::string::npos) << f;
}

TEST_F(FkSteps, FilterWithoutSpectrumInMemoryIsRefused) {
  const std::string input = MakeInput({.Samples = 64, .Traces = 32});
  const std::string spectrum = RunSpectrum(input, 1, 32, 1, 64);
  FkWork.FkWorkArray.Release();
  const auto before = testsupport::ReadAllBytes(spectrum);
  RunFilter(spectrum, 0);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "no fk spectrum in memory - please calculate the fk spectrum first");
  EXPECT_EQ(testsupport::ReadAllBytes(spectrum), before);
  EXPECT_FALSE(std::filesystem::exists(ProcFolder() + "/LINE1.01T"));
}

TEST_F(FkSteps, SpectrumOfAnImpossibleWindowWritesNothing) {
  const std::string input = MakeInput({.Samples = 64, .Traces = 32});
  RunSpectrum(input, 5, 5, 1, 64);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(ProcFiles().empty());
}

// A second fk filter run onto an earlier output that fails on the way (a
// full disk while the traces are written, or one step of putting data and
// header in place) leaves the earlier pair byte for byte and no scratch
// file; with and without the rescaled copy of the noise suppression.
TEST_F(FkSteps, AFailedRunOverAnEarlierOutputKeepsItWhole) {
  using platform::faults::TFileOp;
  const std::string input =
      MakeInput({.Samples = 64, .Traces = 32, .TraceIncrement = 0.5f, .Sample = [](int t, int i) {
                   return static_cast<float>(WaveA(t, i) + WaveB(t, i));
                 }});
  // The spectrum goes under a label of its own, so that it does not
  // replace the filter output (label 1).
  const auto spectrumOf = [&] {
    LoadInput(input);
    StepGlobals.ProcessingLabel = 7;
    return RunSpectrum(input, 1, 32, 1, 64);
  };
  for (const std::int32_t noise : {0, 5}) {
    const std::string spectrum = spectrumOf();
    EditValueTable = TEditValueTable{};
    SetPolygon({{9, 4}, {16, 4}, {16, 16}, {9, 16}}, 1000.0f / 64);
    RunFilter(spectrum, noise == 0 ? 1 : 0, noise, noise == 0 ? 0.0f : 1.0f);
    const std::string data = TraceIo.OutputDataFileName, parameter = Header.OutputParameterFileName;
    ASSERT_TRUE(std::filesystem::exists(data));
    const auto earlierData = testsupport::ReadAllBytes(data);
    const auto earlierParameter = testsupport::ReadAllBytes(parameter);
    // A full disk stays full: every data write from the nth on fails. The
    // first 32 rewrite the filtered spectrum, the next 32 are the output,
    // the last 32 its rescaled copy.
    std::vector<std::pair<TFileOp, int>> faults = {
        {TFileOp::DataWrite, 40}, {TFileOp::Write, 1}, {TFileOp::Rename, 1}, {TFileOp::Rename, 2}};
    if (noise != 0) faults.emplace_back(TFileOp::DataWrite, 70);
    for (const auto& [op, nth] : faults) {
      SCOPED_TRACE(std::to_string(noise) + " " + std::to_string(static_cast<int>(op)) + " " +
                   std::to_string(nth));
      spectrumOf();
      SetPolygon({{9, 4}, {16, 4}, {16, 16}, {9, 16}}, 1000.0f / 64);
      int count = 0;
      platform::faults::SetFaultHook([&, op = op, nth = nth](TFileOp o, const std::string&) {
        return o == op && (++count == nth || (op == TFileOp::DataWrite && count > nth));
      });
      RunFilter(spectrum, noise == 0 ? 1 : 0, noise, noise == 0 ? 0.0f : 1.0f);
      platform::faults::SetFaultHook({});
      EXPECT_GE(count, nth) << "the fault was not reached";
      EXPECT_EQ(testsupport::ReadAllBytes(data), earlierData);
      EXPECT_EQ(testsupport::ReadAllBytes(parameter), earlierParameter);
      for (const std::string& f : ProcFiles())
        EXPECT_EQ(f.find(".~"), std::string::npos) << f;
    }
  }
}

} // namespace
