// "fk filter-lineparts" through the trace-editing dispatcher and "fk filter"
// inside a flow: the parts of a long line, the half-plane and velocity-fan
// masks against plane waves of known dip, the magnitude power per part.
#include "TraceEditFixture.h"

#include "datafile/FlowList.h"
#include "processing/Fk3DArray.h"
#include "processing/FkFilterStep.h"
#include "processing/FkLineParts.h"
#include "processing/FkWorkArray.h"
#include "processing/PolygonMask.h"
#include "processing/RoutineTable.h"
#include "processing/SequenceExecutor.h"
#include "processing/SequenceStepPreparation.h"

#include <cmath>

namespace {

using namespace traceedittest;

constexpr double kPi = 3.14159265358979323846;

// Periodic plane waves on 32 traces of 64 samples, 1 ms and 0.5 m apart:
// A (frequency bin 6, wavenumber bin 5) travels at 300 m/s, B (bin 10,
// bin -4) at 625 m/s the other way.
double WaveA(int t, int i) { return std::cos(2 * kPi * (6 * (i - 1) / 64.0 - 5 * (t - 1) / 32.0)); }
// Bin 10 over 64 samples of 1 ms is 156.25 Hz and bin 4 over 32 traces of 0.5 m is 0.25 cycles per
// metre, which gives the 625 m/s. Both waves complete whole cycles over the section, so they are
// orthogonal there and LevelOf can measure one without the other.
double WaveB(int t, int i) { return 0.5 * std::cos(2 * kPi * (10 * (i - 1) / 64.0 + 4 * (t - 1) / 32.0)); }

// The parameter file of data says its time unit is ms.
void SetMilliseconds(const std::string& data) {
  // The header is read, changed and written back over the same parameter file. The final LoadInput
  // makes the run start from the changed file. A failed assertion returns from this helper only,
  // so the reload is then skipped.
  Header.ParameterFileName = ParameterFileNameOf(data);
  ReadFileHeaderRecord(1, 0, 0);
  Header.TimeDimension = "ms";
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  LoadInput(data);
}

// Fixture for the tests below: it clears the shared fk globals, registers the line-parts routine,
// and offers one call that runs the step and reads its output, plus a measure of how much of a
// known wave survived.
class FkLineParts : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    FkWork = TFkWorkGlobals{};
    FkFilterStep = TFkFilterGlobals{};
    AddFkLinePartsRoutines(TwoDRoutineTable());
  }
  void TearDown() override {
    FkWork = TFkWorkGlobals{};
    TraceEditProject::TearDown();
  }
  // perPart is the number of traces per part. source picks the mask: 2 the negative wavenumber
  // half, 3 the positive half, 4 a velocity fan, 5 a power of the magnitudes. reject 1 removes the
  // inside of the mask instead of keeping it. fv4 is the fan velocity for source 4 and the
  // exponent for source 5.
  std::vector<TTraceCopy> Filter(std::int32_t perPart, std::int32_t source, std::int32_t reject,
                                 float fv4 = 0) {
    SetStep("fk filter-lineparts");
    StepGlobals.ProcessingLabel = 2;
    StepGlobals.StepOption2 = perPart;
    StepGlobals.StepOption3 = reject;
    // Without a taper the mask edges are sharp, so a wave sitting on one spectrum cell is either
    // kept or removed.
    StepGlobals.StepOption4 = kMaskTaperNone;
    StepGlobals.StepOption5 = source;
    StepGlobals.StepOption7 = 1;
    StepGlobals.StepOption8 = 1;
    StepGlobals.StepFilterValue4 = fv4;
    return RunAndRead();
  }
  // The share of wave w in the output, in dB.
  static double LevelOf(const std::vector<TTraceCopy>& out, double (*w)(int, int)) {
    // Projects the output on w: dot / norm is the least-squares amplitude of w, so an untouched
    // wave gives 1, or 0 dB, and -30 dB is about 3 % left. WaveB's factor 0.5 is part of w and
    // cancels. Only the first 32 traces are read, and out must hold at least that many.
    double dot = 0, norm = 0;
    for (int t = 1; t <= 32; ++t)
      for (int i = 1; i <= 64; ++i) {
        dot += out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)] * w(t, i);
        norm += w(t, i) * w(t, i);
      }
    // The floor of 1e-12 turns a completely removed wave into -240 dB instead of the logarithm of
    // zero.
    return 20 * std::log10(std::max(std::fabs(dot / norm), 1e-12));
  }
  void MakeTwoWaves() {
    const std::string line =
        MakeInput({.Samples = 64, .Traces = 32, .TraceIncrement = 0.5f, .Sample = [](int t, int i) {
                     return static_cast<float>(WaveA(t, i) + WaveB(t, i));
                   }});
    // The unit must be ms for the fan test, whose velocities are in m/s.
    SetMilliseconds(line);
  }
};

} // namespace

TEST_F(FkLineParts, ALongLineInPartsKeepsExactlyItsOwnTraces) {
  MakeInput(
      {.Samples = 64, .Traces = 250, .Sample = [](int t, int i) { return static_cast<float>(WaveA(t, i)); }});
  // 250 traces in parts of 100 make the parts 1-100, 101-200 and 201-250, the last one short.
  const std::vector<TTraceCopy> out = Filter(100, 5, 0, 1);
  ASSERT_EQ(out.size(), 250u) << "the last part stops at the end of the line";
  // Both ends of the line and both sides of the first seam: a trace lost or doubled between parts
  // would shift the numbers from 101 on.
  for (int t : {1, 100, 101, 250})
    EXPECT_EQ(Val(out[static_cast<std::size_t>(t - 1)].Header.TraceNumber), t);
  bool reported = false;
  for (const std::string& l : ProcessingStatus.Memo1.Lines())
    reported = reported || l.find("line part 3 of 3") != std::string::npos;
  EXPECT_TRUE(reported);
  // Power 1 leaves every coefficient as it was: each part comes back.
  for (int t : {3, 150, 240})
    for (int i = 1; i <= 64; i += 9)
      EXPECT_NEAR(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], WaveA(t, i),
                  0.05)
          << t << " " << i;
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "fk filter-lineparts");
  // Options is zero-based, so index 1 holds StepOption2. The unary plus passes a value, so that
  // the macro binds no reference to the record's field.
  EXPECT_EQ(+Header.ProcessingFlow[0].Options[1], 100);
  EXPECT_EQ(FkWork.FkWorkArray.Size(), 1u);
}

TEST_F(FkLineParts, HalfPlanesKeepOneDirectionOfDip) {
  MakeTwoWaves();
  // Reading the output makes the header globals describe it, so the input's name is kept for
  // loading it again before each further run.
  const std::string input = Header.DataFileNames[1];
  std::vector<TTraceCopy> out = Filter(32, 2, 0);
  EXPECT_LT(LevelOf(out, WaveA), -30) << "positive wavenumbers removed";
  EXPECT_NEAR(LevelOf(out, WaveB), 0, 0.5);
  LoadInput(input);
  out = Filter(32, 3, 0);
  EXPECT_NEAR(LevelOf(out, WaveA), 0, 0.5);
  EXPECT_LT(LevelOf(out, WaveB), -30);
  LoadInput(input);
  // Source 2 removed wave A above; with reject set, the same half-plane must remove wave B
  // instead.
  out = Filter(32, 2, 1);
  EXPECT_NEAR(LevelOf(out, WaveA), 0, 0.5) << "rejecting the negative half keeps the positive one";
  EXPECT_LT(LevelOf(out, WaveB), -30);
}

TEST_F(FkLineParts, AVelocityFanSeparatesFastFromSlowEvents) {
  MakeTwoWaves();
  const std::string input = Header.DataFileNames[1];
  // |f/k| above 450 m/s lies inside the fan: B is inside, A outside.
  std::vector<TTraceCopy> out = Filter(32, 4, 1, 450);
  EXPECT_NEAR(LevelOf(out, WaveA), 0, 0.5);
  EXPECT_LT(LevelOf(out, WaveB), -30);
  LoadInput(input);
  out = Filter(32, 4, 0, 450);
  EXPECT_LT(LevelOf(out, WaveA), -30);
  EXPECT_NEAR(LevelOf(out, WaveB), 0, 0.5);
}

TEST_F(FkLineParts, RandomNoiseSuppressionRescalesTheOutputToTheInput) {
  MakeInput({.Samples = 64, .Traces = 64, .Sample = [](int t, int i) {
               return static_cast<float>(100 * WaveA(t, i) + 30 * WaveB(t, i));
             }});
  // Two parts with exponent 2. In the input, A has amplitude 100 and B 15; squaring makes that
  // 10000 to 225. Measured by LevelOf, B falls from about -10.5 dB to about -27 dB relative to A,
  // well past the 6 dB margin asked for below.
  const std::vector<TTraceCopy> out = Filter(32, 5, 0, 2);
  ASSERT_EQ(out.size(), 64u);
  EXPECT_EQ(Header.DataFormatCode, 3);
  double in = 0, mean = 0;
  for (int t = 1; t <= 64; ++t)
    for (int i = 1; i <= 64; ++i) {
      in += std::fabs(100 * WaveA(t, i) + 30 * WaveB(t, i));
      // Both sums run over the same number of samples, so their ratio is that of the mean
      // amplitudes, which the rescaling has to restore after the squaring.
      mean += std::fabs(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)]);
    }
  EXPECT_NEAR(mean / in, 1, 1e-3);
  // Squared moduli make the weak wave weaker still against the strong one.
  EXPECT_LT(LevelOf(out, WaveB) - LevelOf(out, WaveA), 20 * std::log10(0.3 / 1) - 6);
}

TEST_F(FkLineParts, ABandpassAndAnFkFilterRunAsOneFlow) {
  MakeInput({.Samples = 64, .Traces = 32, .TraceIncrement = 0.5f, .Sample = [](int t, int i) {
               return static_cast<float>(1000 * (WaveA(t, i) + WaveB(t, i)));
             }});
  SequenceExecutor = TSequenceExecutorGlobals{};
  TProcessingStepRecord bandpass{}, fk{};
  SetStepRecordName(bandpass, "bandpassbutterworth");
  // With 1000/64 per frequency bin the waves lie at 93.75 and 156.25, both between 20 and 300, so
  // the separation is left to the fk step.
  bandpass.FilterValues[0] = 20;
  bandpass.FilterValues[1] = 300;
  SetStepRecordName(fk, "fk filter");
  fk.DialogCode = 10;
  // Index 4 is StepOption5; 3 keeps the positive wavenumbers, as in the half-plane test.
  fk.Options[4] = 3;
  StepGlobals.SequenceProcessingFlow = TProcessingFlow{};
  StepGlobals.SequenceProcessingFlow[0] = bandpass;
  StepGlobals.SequenceProcessingFlow[1] = fk;
  // The count is taken from the flow, so both steps must be in place first.
  StepGlobals.ProcessingFlowStepCount = CountProcessingFlowSteps(StepGlobals.SequenceProcessingFlow);
  StepGlobals.ProcessingLabel = 5;
  bool first = true, unused = false, stop = false;
  std::int32_t width = kSequenceReportLineWidth;
  platform::TBinaryFile report;
  RunProcessingSequence(first, unused, stop, ProcessingStatus.CancelRequested, true, 1, 1, report, false,
                        width);
  EXPECT_FALSE(stop) << platform::Dialogs::LastText();
  const std::vector<TTraceCopy> out = ReadProfile(ProcFolder() + "/LINE1.05T");
  ASSERT_EQ(out.size(), 32u);
  std::vector<std::string> history;
  for (const auto& e : Header.ProcessingFlow)
    if (StepRecordUsed(e)) history.push_back(StepRecordName(e));
  EXPECT_EQ(history, (std::vector<std::string>{"bandpassbutterworth", "fk filter"}));
  // The input is scaled by 1000, which adds 60 dB to both levels, so only their difference is
  // compared.
  EXPECT_LT(LevelOf(out, WaveB), LevelOf(out, WaveA) - 30) << "the positive half-plane kept only wave A";
}

TEST_F(FkLineParts, ALargeFkArrayAsksFirstAndNoLeavesNoOutput) {
  MakeTwoWaves();
  // 64 rows of 2 * 32 floats take 16384 bytes, as much as the memory reported here, so even this
  // small section brings up the question.
  FkMemoryHooks.PhysicalMemoryBytes = [] { return std::uint64_t{16} * 1024; };
  platform::Dialogs::QueueAnswer(platform::mrNo);
  // The step is set up by hand because Filter reads the output afterwards, and a refused run has
  // none.
  SetStep("fk filter-lineparts");
  StepGlobals.ProcessingLabel = 2;
  StepGlobals.StepOption2 = 32;
  StepGlobals.StepOption5 = 3;
  Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText().rfind("needed memory of ", 0), 0u) << platform::Dialogs::LastText();
  EXPECT_TRUE(ProcFiles().empty());
  // The refusal left the flag set; it is cleared so that the second run starts uncancelled.
  ProcessingStatus.CancelRequested = false;
  platform::Dialogs::QueueAnswer(platform::mrYes);
  const std::vector<TTraceCopy> out = Filter(32, 3, 0);
  EXPECT_EQ(out.size(), 32u) << "Yes goes on";
  // The hook is global and this fixture's SetUp and TearDown leave it alone, so the test puts the
  // default back.
  FkMemoryHooks = TFkMemoryHooks{};
}

TEST_F(FkLineParts, CancelKeepsTheTracesWrittenSoFarWithTheirTrueCount) {
  MakeInput(
      {.Samples = 64, .Traces = 250, .Sample = [](int t, int i) { return static_cast<float>(WaveA(t, i)); }});
  ProcessingStatus.OnProcessMessages = [] {
    // Cancel at the report of the 150th written trace.
    if (ProcessingStatus.Memo1.Lines().back().find("processing trace no: 150") == 0)
      ProcessingStatus.CancelRequested = true;
  };
  SetStep("fk filter-lineparts");
  StepGlobals.ProcessingLabel = 2;
  StepGlobals.StepOption2 = 100;
  StepGlobals.StepOption5 = 5;
  StepGlobals.StepFilterValue4 = 1;
  Run();
  // The hook captures nothing but would stay active for later message handling, so it goes before
  // the output is read.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  // Trace 150 lies in the second part, so the first 100 traces are already complete. The exact
  // stopping point is left open.
  EXPECT_GE(out.size(), 100u);
  EXPECT_LT(out.size(), 250u);
  // The count in the header must match the traces in the file, not the 250 of the input.
  EXPECT_EQ(Header.TraceCount, static_cast<int>(out.size()));
}
