/*
 * Runs the steps that rewrite a profile by reordering its traces or exchanging its axes, and
 * compares the result with the input trace by trace. A test writes an input profile, sets the step
 * name and values in the globals, runs the step and reads the output back. Because the reordering
 * steps carry each trace header along, the trace numbers in the output list the input traces in
 * their new order. Other tests cancel a run, make file operations fail or aim the output at the
 * input, and check which files and globals remain.
 */
#include "processing/TraceHeaderRewrites.h"

#include "platform/FileFaults.h"
#include "processing/RoutineTable.h"
#include "TraceEditFixture.h"

#include <algorithm>
#include <cmath>

using namespace traceedittest;
using platform::Dialogs;

namespace {

class TraceHeaderRewritesTest : public TraceEditProject {
protected:
  // Turns an output into the list of its headers' trace numbers, so that one comparison covers
  // both the order and the number of traces.
  std::vector<int> TraceNumbers(const std::vector<TTraceCopy>& traces) const {
    std::vector<int> n;
    for (const TTraceCopy& t : traces)
      n.push_back(t.Header.TraceNumber);
    return n;
  }
  // A direct call as the import makes it: output names equal to the input's.
  void FlipInPlace(const std::string& data, const std::string& stepName, float mode = 0) {
    // Both the data and the parameter name point at the input. The same names are refused when the
    // step is called through the routine table, as a later test shows.
    TraceIo.OutputDataFileName = data;
    Header.OutputParameterFileName = ParameterFileNameOf(data);
    StepGlobals.StepName = stepName;
    std::int32_t o1 = 0, o2 = 0, o3 = 0, o4 = 0;
    // The mode travels as the first filter value. The remaining values stay zero.
    float f1 = mode, f2 = 0, f3 = 0, f4 = 0;
    RewriteWithTraceHeaders(ProcessingStatus.CancelRequested, stepName, o1, o2, o3, o4, f1, f2, f3, f4, false,
                            ProcessingStatus.Memo1);
  }
};

// Ensembles of four traces: 1..4, 5..8, 9..12.
TProfileLayout ThreeEnsembles() {
  TProfileLayout layout;
  layout.Traces = 12;
  layout.Trace = [](int t, TTraceHeaderRecord& h) {
    // Integer division groups the traces: trace 4 gives 3 / 4 + 1 = 1 and trace 5 gives 4 / 4 + 1
    // = 2.
    h.EnsembleNumber = (t - 1) / 4 + 1;
    // Marks the first trace of the third ensemble, so that mode 3 has exactly one ensemble to
    // pick.
    if (t == 9) h.FieldRecordNumber = 32000;
  };
  return layout;
}

} // namespace

TEST_F(TraceHeaderRewritesTest, XFlipProfileReversesTheTracesWithTheirHeaders) {
  TProfileLayout layout;
  layout.Traces = 5;
  MakeInput(layout);
  SetStep("XFlipProfile");
  // The label becomes part of the output name: 4 gives LINE1.04T.
  StepGlobals.ProcessingLabel = 4;
  const std::vector<TTraceCopy> out = RunAndRead();
  EXPECT_EQ(TraceIo.OutputDataFileName, ProcFolder() + "/LINE1.04T");
  EXPECT_EQ(TraceNumbers(out), (std::vector<int>{5, 4, 3, 2, 1}));
  ASSERT_EQ(out.size(), 5u);
  // Samples are stored as trace * 100 + sample and indexed from 1, so 502 is sample 2 of input
  // trace 5. The samples have moved together with their header.
  EXPECT_EQ(out[0].Samples[2], 502.0f);
  // A profile recorded forwards keeps its coordinates.
  EXPECT_EQ(Header.XStart, 0.0);
  EXPECT_EQ(Header.XEnd, 2.0);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[static_cast<std::size_t>(
                CountProcessingFlowSteps(Header.ProcessingFlow) - 1)]),
            "XFlipProfile");
  const std::vector<std::string> memo = ProcessingStatus.Memo1.Lines();
  ASSERT_GE(memo.size(), 3u);
  EXPECT_EQ(memo[0], "file will be processed by XFlipProfile - please wait");
  EXPECT_EQ(memo[1], "input file: " + RawFolder() + "/LINE1.DAT");
}

TEST_F(TraceHeaderRewritesTest, AFailedCommitOfTheOutputKeepsTheEarlierPairWhole) {
  using platform::faults::TFileOp;
  // The output is a pair of files, data and parameters. Failing the second sync or the second
  // rename hits the commit after its first such operation has succeeded, when a half-replaced pair
  // would be possible.
  const std::pair<TFileOp, int> faults[] = {{TFileOp::Sync, 2}, {TFileOp::Rename, 2}};
  MakeInput({.Traces = 5});
  SetStep("XFlipProfile");
  StepGlobals.ProcessingLabel = 4;
  RunAndRead();
  const std::string data = TraceIo.OutputDataFileName, parameter = Header.OutputParameterFileName;
  const auto earlierData = testsupport::ReadAllBytes(data);
  const auto earlierParameter = testsupport::ReadAllBytes(parameter);
  for (const auto& [op, nth] : faults) {
    SCOPED_TRACE(std::to_string(static_cast<int>(op)) + " " + std::to_string(nth));
    Dialogs::Reset();
    // Nine traces instead of five, so that a new output slipping through would differ from the
    // bytes saved above. The input is written before the hook is set, so its own file operations
    // aren't counted.
    MakeInput({.Traces = 9});
    SetStep("XFlipProfile");
    StepGlobals.ProcessingLabel = 4;
    int count = 0;
    platform::faults::SetFaultHook(
        [&, op = op, nth = nth](TFileOp o, const std::string&) { return o == op && ++count == nth; });
    Run();
    // Removes the hook before the files are read back, and before the next round writes its input.
    platform::faults::SetFaultHook({});
    EXPECT_EQ(Dialogs::LastText(), "error during writing data");
    EXPECT_EQ(testsupport::ReadAllBytes(data), earlierData);
    EXPECT_EQ(testsupport::ReadAllBytes(parameter), earlierParameter);
    // Just the earlier pair is left, so no temporary file of the failed run stays behind.
    EXPECT_EQ(ProcFiles().size(), 2u);
  }
}

TEST_F(TraceHeaderRewritesTest, XFlipProfileOfABackwardsProfileExchangesItsCoordinates) {
  // The import flips a profile recorded backwards (negative trace increment
  // in the globals) in place.
  TProfileLayout layout;
  layout.Traces = 5;
  const std::string data = MakeInput(layout);
  Header.TraceIncrement = -0.5f;
  Header.XStart = 10;
  Header.XEnd = 8;
  Header.YStart = 1;
  Header.YEnd = 3;
  // The range is derived from the coordinates just set. Its start must lie behind its end, the
  // sign of a backwards profile that the next check makes sure of.
  UpdateProfileRangeFromCoordinates(false);
  ASSERT_GT(ProfileRange.ProfileStart, ProfileRange.ProfileEnd);
  FlipInPlace(data, "XFlipProfile");
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  // The flip exchanges the start and end coordinates but leaves the negative increment as it was.
  EXPECT_EQ(Header.TraceIncrement, -0.5f);
  const std::vector<TTraceCopy> out = ReadProfile(data);
  EXPECT_EQ(TraceNumbers(out), (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(Header.XStart, 8.0);
  EXPECT_EQ(Header.XEnd, 10.0);
  EXPECT_EQ(Header.YStart, 3.0);
  EXPECT_EQ(Header.YEnd, 1.0);
}

// Each chosen ensemble is mirrored within its own place, and the ensembles keep their sequence.
// Mode 1 therefore turns 5, 6, 7, 8 into 8, 7, 6, 5 and leaves the traces around them alone.
TEST_F(TraceHeaderRewritesTest, XFlip3DFileMirrorsTheEnsemblesItsModeChooses) {
  struct Case {
    float mode;
    std::vector<int> order;
  };
  const Case cases[] = {
      {1, {1, 2, 3, 4, 8, 7, 6, 5, 9, 10, 11, 12}},    // even ensembles
      {2, {4, 3, 2, 1, 5, 6, 7, 8, 12, 11, 10, 9}},    // odd ensembles
      {3, {1, 2, 3, 4, 5, 6, 7, 8, 12, 11, 10, 9}},    // first trace of field record 32000
      {0, {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9}},    // every ensemble
      {2.6f, {1, 2, 3, 4, 5, 6, 7, 8, 12, 11, 10, 9}}, // rounded to 3
  };
  for (const Case& c : cases) {
    MakeInput(ThreeEnsembles());
    SetStep("XFlip-3DFile");
    StepGlobals.ProcessingLabel = 5;
    StepGlobals.StepFilterValue1 = c.mode;
    const std::vector<TTraceCopy> out = RunAndRead();
    EXPECT_EQ(TraceNumbers(out), c.order) << c.mode;
    const TProcessingStepRecord& applied = StepGlobals.AppliedProcessingStep;
    // The applied step records the mode as the whole number used, so 2.6 is stored as 3.
    EXPECT_EQ(Val(applied.Options[0]), static_cast<std::int16_t>(std::nearbyint(c.mode))) << c.mode;
  }
}

TEST_F(TraceHeaderRewritesTest, AnInPlaceFlipReplacesTheInputOnlyWhenComplete) {
  TProfileLayout layout;
  // Enough traces for the counter line to appear at 100 and for a cancel to take effect at 50.
  layout.Traces = 120;
  const std::string data = MakeInput(layout);
  FlipInPlace(data, "XFlipProfile");
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(Dialogs::Shown().empty());
  std::vector<TTraceCopy> traces = ReadProfile(data);
  ASSERT_EQ(traces.size(), 120u);
  EXPECT_EQ(traces.front().Header.TraceNumber, 120);
  EXPECT_EQ(traces.back().Header.TraceNumber, 1);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "XFlipProfile");
  // Without the names the heading is followed by two empty lines, the
  // second of which the counter line replaces.
  const std::vector<std::string> memo = ProcessingStatus.Memo1.Lines();
  const auto heading =
      std::find(memo.begin(), memo.end(), "file will be processed by XFlipProfile - please wait");
  // Makes sure that the heading was found with two lines after it before those are read.
  ASSERT_LE(heading + 3, memo.end());
  EXPECT_EQ(heading[1], "");
  EXPECT_EQ(heading[2], "processing trace no: 100 of 120 traces");

  // Cancelled at trace 50: the half-written flip is dropped and the input
  // (flipped once) stays whole.
  LoadInput(data);
  // The callback runs while traces are being processed, so the cancel arrives in the middle of the
  // flip and not before it.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  FlipInPlace(data, "XFlipProfile");
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  ProcessingStatus.OnProcessMessages = nullptr;
  traces = ReadProfile(data);
  ASSERT_EQ(traces.size(), 120u);
  // A completed second flip would have brought trace 1 back to the front. Trace 120 shows that the
  // file is still the result of the first flip.
  EXPECT_EQ(traces.front().Header.TraceNumber, 120);
  EXPECT_EQ(Header.TraceCount, 120);
}

// Unlike a flip in place, a cancelled flip into a new file has no input to protect, so the traces
// written so far are kept as a valid, shorter profile.
TEST_F(TraceHeaderRewritesTest, ACancelledFlipIntoANewProfileKeepsTheTracesWritten) {
  TProfileLayout layout;
  layout.Traces = 120;
  MakeInput(layout);
  SetStep("XFlipProfile");
  StepGlobals.ProcessingLabel = 6;
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  Run();
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(ProcFolder() + "/LINE1.06T");
  ASSERT_EQ(out.size(), 50u);
  EXPECT_EQ(Header.TraceCount, 50);
  // Output trace k is input trace 120 - k + 1, so the 50th is trace 71. The header count must
  // match the 50 traces in the file.
  EXPECT_EQ(out.back().Header.TraceNumber, 71);
}

TEST_F(TraceHeaderRewritesTest, OutputOverTheInputOrAnotherStepIsRefusedWithoutWriting) {
  const std::string data = MakeInput();
  const auto before = testsupport::ReadAllBytes(data);
  SetStep("XFlipProfile");
  TraceIo.OutputDataFileName = data;
  Header.OutputParameterFileName = ParameterFileNameOf(data);
  TTwoDStepArgs args = CurrentStepArgs(ProcessingStatus.CancelRequested);
  // Goes through the routine table, the way a step is dispatched, where writing over the input is
  // not allowed.
  const TTwoDRoutine* routine = FindTwoDRoutine("RewriteWithTraceHeaders");
  ASSERT_NE(routine, nullptr);
  (*routine)(args);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "inputfile name = output file name - please change processing label");
  EXPECT_EQ(testsupport::ReadAllBytes(data), before);

  Dialogs::Reset();
  // The first refusal left the flag set. Without clearing it the next check would pass whatever
  // the routine did.
  ProcessingStatus.CancelRequested = false;
  TraceIo.OutputDataFileName = ProcFolder() + "/LINE1.07T";
  // The output name is now acceptable, so the unknown step name alone causes the refusal. It must
  // come before the output file is created.
  args.StepName = "resort-somehow";
  (*routine)(args);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(ProcFolder() + "/LINE1.07T"));
}

TEST_F(TraceHeaderRewritesTest, ResortsFollowTheTraceHeaders) {
  struct Case {
    const char* step;
    float fv1, fv2;
    std::int32_t option1;
    std::vector<int> order;     // input traces
    std::vector<int> ensembles; // empty: as the input
  };
  // Distances 3, 1, 2, 1 (trace 1..4) and acquisition times 4, 3, 2, 1.
  const auto fourTraces = [](int t, TTraceHeaderRecord& h) {
    // Traces 2 and 4 share distance 1 and must stay in input order, which gives 2, 4, 3, 1 for
    // option 1 = 0.
    const double distance[] = {3, 1, 2, 1};
    h.Distance = distance[t - 1];
    // Times fall from 4 to 1, so sorting by them (option 1 = 1) reverses the traces.
    h.TimeCollect = 5 - t;
    // Even traces get ensemble 1 and odd ones ensemble 2. Option 1 = 2 sorts by ensemble and keeps
    // the input order inside each: 2, 4, then 1, 3.
    h.EnsembleNumber = t % 2 + 1;
  };
  const Case cases[] = {
      {"resort-traceheader", 0, 0, 0, {2, 4, 3, 1}, {}},
      {"resort-traceheader", 0, 0, 1, {4, 3, 2, 1}, {}},
      {"resort-traceheader", 0, 0, 2, {2, 4, 1, 3}, {}},
      {"resort-group",
       3,
       4,
       0,
       {1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12},
       {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
      {"resort-group",
       0,
       4,
       0,
       {1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12},
       {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.option1));
    const bool group = std::string(c.step) == "resort-group";
    TProfileLayout layout;
    // Twelve traces form three groups of four. The resort takes the first trace of each group, 1,
    // 5, 9, then the second of each, and every such set becomes a new ensemble.
    layout.Traces = group ? 12 : 4;
    if (!group) layout.Trace = fourTraces;
    MakeInput(layout);
    SetStep(c.step);
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepOption1 = c.option1;
    StepGlobals.StepFilterValue1 = c.fv1;
    StepGlobals.StepFilterValue2 = c.fv2;
    const std::vector<TTraceCopy> out = RunAndRead();
    EXPECT_EQ(TraceNumbers(out), c.order);
    if (!c.ensembles.empty()) {
      std::vector<int> e;
      for (const TTraceCopy& t : out)
        e.push_back(t.Header.EnsembleNumber);
      EXPECT_EQ(e, c.ensembles);
      const TProcessingStepRecord& applied = StepGlobals.AppliedProcessingStep;
      // Both group cases record 3 and 4. Where the first value is given as 0, the number of groups
      // follows from the traces: 12 / 4 = 3.
      EXPECT_EQ(Val(applied.Options[0]), 3);
      EXPECT_EQ(Val(applied.Options[1]), 4);
    }
    ASSERT_FALSE(out.empty());
    // Checks that the samples followed the header: the first output trace must carry the values of
    // the input trace it names.
    EXPECT_EQ(out[0].Samples[1], c.order[0] * 100.0f + 1);
  }
}

TEST_F(TraceHeaderRewritesTest, XYExchangeTransposesTheSectionExactly) {
  TProfileLayout layout;
  layout.Traces = 100;
  layout.Samples = 512;
  layout.TraceIncrement = 0.25f;
  layout.TimeIncrement = 0.5f;
  layout.StartTime = 7;
  // The values stay whole numbers up to 100512, which a float holds exactly, so the transposed
  // samples can be compared without a tolerance.
  layout.Sample = [](int t, int i) { return static_cast<float>(t * 1000 + i); };
  MakeInput(layout);
  SetStep("XY-Exchange");
  StepGlobals.ProcessingLabel = 2;
  const std::vector<TTraceCopy> out = RunAndRead();
  ASSERT_EQ(out.size(), 512u);
  EXPECT_EQ(Header.TraceCount, 512);
  EXPECT_EQ(Header.SamplesPerTrace, 100);
  // The increments change places along with the axes: the trace spacing is the former time step
  // and the time step the former trace spacing.
  EXPECT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_EQ(Header.TimeIncrement, 0.25f);
  EXPECT_EQ(Header.StartTime, 0.0);
  // The old start time becomes the start of the profile, and 512 traces 0.5 apart end at 7 + 511 *
  // 0.5 = 262.5.
  EXPECT_EQ(ProfileRange.ProfileStart, 7.0);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileEnd, 7 + 511 * 0.5);
  // Output trace k holds sample k of each input trace, so its sample j must be j * 1000 + k. The
  // flag ends the outer loop after the first mismatch, which keeps a failure to one message.
  bool exact = true;
  for (int k = 1; k <= 512 && exact; ++k)
    for (int j = 1; j <= 100; ++j)
      if (out[static_cast<std::size_t>(k - 1)].Samples[static_cast<std::size_t>(j)] !=
          static_cast<float>(j * 1000 + k)) {
        exact = false;
        ADD_FAILURE() << "trace " << k << " sample " << j;
        break;
      }
  // The output traces don't correspond to single input traces, so their headers are numbered
  // afresh and carry the new sample count.
  EXPECT_EQ(out[9].Header.TraceNumber, 10);
  EXPECT_EQ(out[9].Header.SampleCount, 100);
}

TEST_F(TraceHeaderRewritesTest, XYExchangeOfMoreTracesThanATraceHoldsSamplesIsRefused) {
  MakeInput({.Samples = 2, .Traces = 10});
  // Exchanged, 65001 traces would become 65001 samples, one more than a trace may hold. The count
  // in the globals decides, although the file has ten traces.
  Header.TraceCount = 65001; // as a parameter file may claim
  SetStep("XY-Exchange");
  StepGlobals.ProcessingLabel = 2;
  const TRunResult r = Run();
  // The step itself was recognised. The cancel flag and the message report the refusal.
  EXPECT_TRUE(r.Found);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText(), "max. number of samples 65000 reached");
  // The check comes before an output is created, so the folder stays empty.
  EXPECT_EQ(ProcFiles().size(), 0u);
}
