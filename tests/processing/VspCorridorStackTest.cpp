// "VSP corridor stack": first arrivals from a 1D velocity function move every
// trace to two-way time, the corridor behind the arrival is kept, and the
// traces are either kept or stacked.
#include "TraceEditFixture.h"

#include "datafile/FlowList.h"
#include "processing/SequenceExecutor.h"
#include "processing/VspCorridorStack.h"
#include "signal/VelocityFile1D.h"

#include <cmath>

namespace {

using namespace traceedittest;
using platform::Dialogs;

// Receivers 0.5 m below the source: with 100 m/µs the first arrival is at
// sample 5 of 1 ns.
class VspCorridor : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    Dialogs::EnableTestMode();
    VelocityFunctions.ModelFileName = RawFolder() + "/VSP.VEL";
    TVelocityNodes vel{}, dep{};
    vel[1] = vel[2] = 100; // m/µs
    dep[1] = 0;
    dep[2] = 100;
    std::int32_t count = 1;
    ASSERT_TRUE(
        WriteVelocityFile1D(VelocityFunctions.ModelFileName, "vsp", vel, dep, "", count, 0, 0, false));
  }
  void TearDown() override {
    VelocityFunctions.ModelFileName.clear();
    TraceEditProject::TearDown();
  }
  static float Sample(int t, int i) { return static_cast<float>(i * i + t); }
  void MakeVsp(int traces, std::function<float(int, int)> sample = Sample) {
    MakeInput({.Samples = 20, .Traces = traces, .Sample = sample, .Trace = [](int, TTraceHeaderRecord& h) {
                 h.ShotZ = 0;
                 h.ReceiverZ = 0.5;
               }});
  }
  void SetCorridor(int correctionOnly, int noMuting, int copies, float width, float taper, int upgoing = 0) {
    SetStep("VSP corridor stack");
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepOption1 = correctionOnly;
    StepGlobals.StepOption2 = noMuting;
    StepGlobals.StepOption3 = copies;
    StepGlobals.StepOption5 = upgoing;
    StepGlobals.StepFilterValue1 = width;
    StepGlobals.StepFilterValue2 = taper;
  }
};

TEST_F(VspCorridor, CorrectionMovesEveryArrivalByTheFirstArrivalTime) {
  MakeVsp(2);
  SetCorridor(1, 1, 0, 1000, 0);
  const std::vector<TTraceCopy> out = RunAndRead();
  ASSERT_EQ(out.size(), 2u);
  for (int t = 1; t <= 2; ++t)
    for (int i = 1; i <= 20; ++i)
      EXPECT_EQ(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)],
                i > 5 ? Sample(t, i - 5) : 0.0f)
          << t << " " << i;
  const TProcessingStepRecord& last =
      Header.ProcessingFlow[static_cast<std::size_t>(CountProcessingFlowSteps(Header.ProcessingFlow) - 1)];
  EXPECT_EQ(StepRecordName(last), "VSP corridor stack");
  EXPECT_EQ(+Header.DataType, 0);
}

TEST_F(VspCorridor, ThreeIdenticalTracesStackToThatTraceMutedAndTapered) {
  MakeVsp(3, [](int, int i) { return static_cast<float>(i); });
  // Taper of 2 samples behind the arrival at 5, corridor of 4 samples.
  SetCorridor(0, 0, 3, 4, 2);
  const std::vector<TTraceCopy> out = RunAndRead();
  ASSERT_EQ(out.size(), 3u);
  std::vector<float> want(21, 0.0f);
  want[11] = 6 * 0.5f;
  want[12] = 7;
  want[13] = 8;
  for (const TTraceCopy& trace : out)
    for (int t = 1; t <= 20; ++t)
      EXPECT_NEAR(trace.Samples[static_cast<std::size_t>(t)], want[static_cast<std::size_t>(t)], 1e-5) << t;
  EXPECT_EQ(+Header.TraceCount, 3);
  EXPECT_FLOAT_EQ(+Header.TraceIncrement, 1.0f);
}

// A profile whose traces have no coordinates gets them from its file header
// first, through the program's geometry operation; a failure there ends the
// step before anything is written, and a profile with coordinates is left.
TEST_F(VspCorridor, TracesWithoutCoordinatesTakeThemFromTheFileHeaderFirst) {
  std::vector<std::string> calls;
  bool fail = false;
  VspCorridorStackHooks.CoordinatesFromFileHeader = [&](const std::string& file, bool& failed) {
    calls.push_back(file);
    failed = fail;
    if (fail) return;
    // What the file header gives this test's profile: receivers 0.5 m down.
    WriteProfile(RawFolder(), "LINE1.DAT",
                 {.Samples = 20, .Traces = 2, .Sample = Sample, .Trace = [](int, TTraceHeaderRecord& h) {
                    h.ReceiverZ = 0.5;
                  }});
  };
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing);
    fail = failing;
    calls.clear();
    std::filesystem::remove_all(dir_.path() / "PROCDATA");
    std::filesystem::create_directories(dir_.path() / "PROCDATA");
    ProcessingStatus.CancelRequested = false;
    const std::string input = MakeInput({.Samples = 20, .Traces = 2, .Sample = Sample});
    SetCorridor(1, 1, 0, 1000, 0);
    Run();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], input);
    EXPECT_EQ(ProcessingStatus.CancelRequested, failing);
    if (failing) {
      EXPECT_TRUE(ProcFiles().empty());
    } else {
      const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
      ASSERT_EQ(out.size(), 2u);
      EXPECT_EQ(out[0].Samples[6], Sample(1, 1));
    }
  }
  calls.clear();
  ProcessingStatus.CancelRequested = false;
  MakeVsp(2);
  SetCorridor(1, 1, 0, 1000, 0);
  RunAndRead();
  EXPECT_TRUE(calls.empty());
  VspCorridorStackHooks = {};
}

TEST_F(VspCorridor, MissingVelocityFileWritesNothing) {
  MakeVsp(2);
  VelocityFunctions.ModelFileName = RawFolder() + "/NONE.VEL";
  SetCorridor(1, 1, 0, 1000, 0);
  Run();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(ProcFiles().empty());
}

// The upgoing waves come from an inner fk run on the whole profile: the same
// as filtering first and stacking the filtered profile; the sequence
// window's flow is kept and the scratch profile removed.
TEST_F(VspCorridor, UpgoingWavesAreTheFkFilteredProfile) {
  const auto wave = [](int t, int i) { return static_cast<float>(std::sin(0.7 * i + 0.9 * t) + 0.01 * i); };
  MakeVsp(8, wave);
  const std::string input = Header.DataFileNames[1];
  SetStep("fk filter-lineparts");
  StepGlobals.ProcessingLabel = 2;
  StepGlobals.StepOption1 = 1;
  StepGlobals.StepOption2 = 8;
  StepGlobals.StepOption5 = 2;
  RunAndRead();
  const std::string filtered = TraceIo.OutputDataFileName;
  LoadInput(filtered);
  SetCorridor(1, 1, 0, 1000, 0);
  const std::vector<TTraceCopy> want = RunAndRead();

  LoadInput(input);
  SetCorridor(1, 1, 0, 1000, 0, 1);
  SetStepRecordName(StepGlobals.SequenceProcessingFlow[0], "muting");
  StepGlobals.ProcessingFlowStepCount = 1;
  StepGlobals.SequenceStepFiles[0] = "muting.001";
  StepGlobals.ProcessingLabel = 4;
  const std::vector<TTraceCopy> got = RunAndRead();
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t t = 0; t < got.size(); ++t)
    for (int i = 1; i <= 20; ++i)
      EXPECT_NEAR(got[t].Samples[static_cast<std::size_t>(i)], want[t].Samples[static_cast<std::size_t>(i)],
                  1e-5);
  EXPECT_EQ(StepRecordName(StepGlobals.SequenceProcessingFlow[0]), "muting");
  EXPECT_EQ(StepGlobals.ProcessingFlowStepCount, 1);
  EXPECT_EQ(StepGlobals.SequenceStepFiles[0], "muting.001");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "DUMMYUP.DAT"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "DUMMYUP.PAR"));
}

// In a flow the step file of the entry is the velocity function.
TEST_F(VspCorridor, AFlowEntryTakesItsStepFileAsVelocityFunction) {
  MakeVsp(2);
  const std::string velocities = VelocityFunctions.ModelFileName;
  VelocityFunctions.ModelFileName.clear();
  SetCorridor(1, 1, 0, 1000, 0);
  TProcessingStepRecord& entry = StepGlobals.SequenceProcessingFlow[0];
  CopyCurrentStepToRecord(entry);
  StepGlobals.ProcessingFlowStepCount = 1;
  StepGlobals.SequenceStepFiles[0] = velocities;
  bool first = false, unused = false, stop = false;
  platform::TBinaryFile report;
  std::int32_t width = kSequenceReportLineWidth;
  RunProcessingSequence(first, unused, stop, ProcessingStatus.CancelRequested, true, 1, 1, report, false,
                        width);
  ASSERT_FALSE(stop) << Dialogs::LastText();
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].Samples[6], Sample(1, 1));
  EXPECT_EQ(out[0].Samples[5], 0.0f);
}

} // namespace
