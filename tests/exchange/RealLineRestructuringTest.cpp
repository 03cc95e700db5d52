// A real PulseEkko line (46 traces) imported and then resampled onto
// equidistant traces, split at picked traces and transposed twice.
#include "ImportFixture.h"

#include "model/EditValues.h"
#include "model/HeaderState.h"
#include "model/StepGlobals.h"
#include "processing/ProfileSplit.h"
#include "processing/TraceEditDispatcher.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// Imports one real line and runs trace-editing steps that change how its traces are laid out,
// checking the counts and, for the transpose, the sample values. A step takes four moves in fixed
// order: MakeCurrent loads the header of the input, RunStep clears and names the step, the test
// fills in its values, and Start runs it. The name of the result is then in
// TraceIo.OutputDataFileName until the next step replaces it.
class RealLineRestructuringTest : public ImportTest {
protected:
  // The imported line made the current one, as the 2D window leaves it.
  std::string ImportLine() {
    const std::string samples = testsupport::SamplesDirectory();
    if (samples.empty()) return "";
    Settings.ImportDirectory = samples + "/dt1/emanuelhuber+RGPR/2014_04_25_frenke/rawGPR";
    if (!std::filesystem::exists(Settings.ImportDirectory + "/LINE01.DT1")) return "";
    Settings.ImportFormatName = "PULSEEKKO";
    ConversionRun.Dialog.ReadTraceHeader = true;
    Header.DataFormatCode = 2;
    Choose({"LINE01.DT1"});
    EXPECT_TRUE(Run(5)) << Dialogs::LastText();
    std::filesystem::create_directories(dir.path() / "PROCDATA");
    for (const std::string& f : RawFiles())
      if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return Raw(f);
    return "";
  }
  // Has to be repeated before every step, because the steps work on the shared Header and may
  // leave it describing their own output.
  void MakeCurrent(const std::string& data) {
    ReadHeaderOf(data);
    Header.DataFileNames[1] = data;
    Header.FourthParameterFileName = Header.ParameterFileName;
  }
  // Only prepares the step; Start runs it. StepGlobals is wiped here, so values and options have
  // to be set after this call.
  void RunStep(const std::string& name, int label) {
    StepGlobals = TStepGlobals{};
    StepGlobals.StepName = name;
    StepGlobals.StepDialogCode = 10;
    StepGlobals.ProcessingLabel = label;
  }
  // Failure shows in two ways: found stays false for a step name the dispatcher doesn't know, and
  // CancelRequested is set if the step gives up.
  void Start() {
    bool abort = false, found = false;
    RunTraceEditStep(abort, ProcessingStatus.CancelRequested, found, nullptr, nullptr, nullptr, nullptr, true,
                     true);
    EXPECT_TRUE(found);
    EXPECT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  }
};

} // namespace

TEST_F(RealLineRestructuringTest, EquidistantSplitAndTransposeOfLine01) {
  const std::string line = ImportLine();
  if (line.empty()) GTEST_SKIP() << "no sample LINE01.DT1 in ../shared/samples";
  MakeCurrent(line);
  const std::vector<TWrittenTrace> input = ReadProfile(line);
  ASSERT_EQ(input.size(), 46u);
  // Kept in a local because Header changes with the later steps, while the transpose check still
  // needs the sample count of the original line.
  const int samples = Header.SamplesPerTrace;
  const double first = input.front().Header.Distance, last = input.back().Header.Distance;

  // Equidistant traces over the line at its own mean spacing: as many traces.
  MakeCurrent(line);
  RunStep("make equidist.traces", 1);
  // 46 traces have 45 gaps between them. Dividing by 46 would give a smaller spacing and no longer
  // match the expected count.
  const float increment = static_cast<float>((last - first) / 45);
  StepGlobals.StepFilterValue1 = increment;
  StepGlobals.StepFilterValue2 = static_cast<float>(first);
  StepGlobals.StepFilterValue3 = static_cast<float>(last);
  Start();
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 46u);

  // Split at traces 10 and 30 with both ends: 9, 20 and 17 traces.
  MakeCurrent(line);
  RunStep("split file", 2);
  StepGlobals.StepFilterValue3 = 3;
  // Emptied first so that the two picks below are the whole list.
  EditValueTable = TEditValueTable{};
  // A picked trace opens the next part: traces 1 to 9, 10 to 29 and 30 to 46, which together make
  // 46.
  AppendEditValue(10, 0);
  AppendEditValue(30, 0);
  // Queued ahead of Start because the step asks for the name of the parts while it runs.
  Dialogs::QueueInput("LINE01PART");
  Start();
  EXPECT_EQ(ReadProfile(SplitPartFileName("LINE01PART", 1)).size(), 9u);
  EXPECT_EQ(ReadProfile(SplitPartFileName("LINE01PART", 2)).size(), 20u);
  EXPECT_EQ(ReadProfile(SplitPartFileName("LINE01PART", 3)).size(), 17u);

  // The transpose of the transpose is the line.
  MakeCurrent(line);
  RunStep("XY-Exchange", 3);
  Start();
  // Copied now, since the second transpose overwrites the output name that serves as its input.
  const std::string once = TraceIo.OutputDataFileName;
  // Each sample row of the line has become a trace.
  EXPECT_EQ(ReadProfile(once).size(), static_cast<std::size_t>(samples));
  MakeCurrent(once);
  RunStep("XY-Exchange", 4);
  Start();
  const std::vector<TWrittenTrace> twice = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(twice.size(), 46u);
  // Samples are compared exactly, without a tolerance: a transpose moves values and must not alter
  // them.
  for (std::size_t t = 0; t < 46; ++t)
    EXPECT_EQ(twice[t].Samples, input[t].Samples) << t;
}
