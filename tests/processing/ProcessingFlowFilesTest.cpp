// The load and save buttons of the sequence window: the dialogs' set-up,
// the flow written and read back as one 2440-byte block, and cancelled or
// failed dialogs leaving the flow in memory as it was.
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/ProcessingFlowFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

using platform::Dialogs;
using testsupport::TempDir;

namespace {

// The state under test lives in globals, so the fixture resets them on both sides of a test.
// Choose queues an answer, a click function uses it up, and SameFlow compares the flow in memory
// with a fresh TwoStepFlow.
class ProcessingFlowFilesTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Replacing the hooks matters as much as replacing the data: tests install RedisplayStepList
  // lambdas that refer to local counters, which must not be called once the test has returned.
  static void Reset() {
    StepGlobals = TStepGlobals{};
    ProcessingFlowFiles = TProcessingFlowFileGlobals{};
    ProcessingFlowFileHooks = TProcessingFlowFileHooks{};
    Settings = TSettings{};
    Dialogs::Reset();
  }
  // Queues the user's choice of fileName in the named dialog.
  static void Choose(const char* dialog, const std::string& fileName) {
    // The queued lambda fills in the file name and returns mrOk as the dialog's result. A dialog
    // name other than OpenDialog1 selects SaveDialog1. The captures are by value because the
    // lambda runs after this call has returned.
    Dialogs::QueueModal(dialog, [dialog, fileName] {
      TFlowFileDialog& d = std::string(dialog) == "OpenDialog1" ? ProcessingFlowFiles.OpenDialog1
                                                                : ProcessingFlowFiles.SaveDialog1;
      d.FileName = fileName;
      return static_cast<int>(platform::mrOk);
    });
  }
  static TProcessingFlow TwoStepFlow() {
    // Value-initialised, so fields not set here are zero and two calls give equal bytes for the
    // memcmp in SameFlow.
    TProcessingFlow flow{};
    SetStepRecordName(flow[0], "bandpassbutterworth");
    flow[0].FilterValues[0] = 50;
    flow[0].FilterValueShown[0] = 1;
    SetStepRecordName(flow[1], "fk filter");
    flow[1].DialogCode = 10;
    flow[1].Options[1] = -3;
    return flow;
  }
  static bool SameFlow(const TProcessingFlow& a, const TProcessingFlow& b) {
    return std::memcmp(a.data(), b.data(), sizeof(TProcessingFlow)) == 0;
  }

  TempDir dir;
};

} // namespace

TEST_F(ProcessingFlowFilesTest, SavedFlowLoadsBackIntoTheSequenceFlow) {
  Settings.ProjectDirectory = dir.str();
  const std::string name = dir.file("TWOSTEPS.PFL");
  StepGlobals.SequenceProcessingFlow = TwoStepFlow();
  Choose("SaveDialog1", name);
  ASSERT_TRUE(SaveSequenceClick());
  EXPECT_EQ(ProcessingFlowFiles.SaveDialog1.Filter, "proc.flow(*.pfl)|*.pfl");
  EXPECT_EQ(ProcessingFlowFiles.SaveDialog1.DefaultExt, "pfl");
  EXPECT_EQ(ProcessingFlowFiles.SaveDialog1.InitialDir, dir.str());
  const auto bytes = testsupport::ReadAllBytes(name);
  // Entry 2 starts at byte 61, so 2440 bytes make 40 entries of 61. An entry begins with the
  // length byte of its name and has DialogCode at offset 39, so byte 100 holds the 10 of the
  // second step.
  ASSERT_EQ(bytes.size(), 2440u);
  EXPECT_EQ(bytes[0], 19); // length of "bandpassbutterworth"
  EXPECT_EQ(bytes[61], 9); // "fk filter" in entry 2
  EXPECT_EQ(bytes[61 + 39], 10);

  // With the flow cleared, the comparison below can only succeed on steps read from the file. The
  // count of 7 is neither zero nor two, so a recount during loading would show.
  StepGlobals.SequenceProcessingFlow = TProcessingFlow{};
  StepGlobals.ProcessingFlowStepCount = 7;
  int redisplayed = 0;
  ProcessingFlowFileHooks.RedisplayStepList = [&redisplayed] { ++redisplayed; };
  Choose("OpenDialog1", name);
  ASSERT_TRUE(LoadSequenceClick());
  EXPECT_EQ(ProcessingFlowFiles.OpenDialog1.Title, "load sequence processing");
  EXPECT_EQ(ProcessingFlowFiles.OpenDialog1.Filter, "proc.flow(*.pfl)|*.pfl");
  EXPECT_EQ(ProcessingFlowFiles.OpenDialog1.InitialDir, dir.str());
  EXPECT_TRUE(SameFlow(StepGlobals.SequenceProcessingFlow, TwoStepFlow()));
  EXPECT_EQ(redisplayed, 1);
  // Every run recounts the steps; loading leaves the count alone.
  EXPECT_EQ(StepGlobals.ProcessingFlowStepCount, 7);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(ProcessingFlowFilesTest, CancelledOrFailedDialogsLeaveTheFlowAsItWas) {
  StepGlobals.SequenceProcessingFlow = TwoStepFlow();
  int redisplayed = 0;
  ProcessingFlowFileHooks.RedisplayStepList = [&redisplayed] { ++redisplayed; };
  // No answer queued: the dialogs are cancelled.
  EXPECT_FALSE(LoadSequenceClick());
  EXPECT_FALSE(SaveSequenceClick());
  EXPECT_TRUE(Dialogs::Shown().empty());

  const std::string missing = dir.file("missing.pfl");
  Choose("OpenDialog1", missing);
  EXPECT_FALSE(LoadSequenceClick());
  EXPECT_EQ(Dialogs::LastText(), "error during opening input file " + missing);

  // The parent folder does not exist, so opening the output fails although the dialog was answered
  // with OK.
  const std::string noFolder = dir.file("nofolder/flow.pfl");
  Choose("SaveDialog1", noFolder);
  EXPECT_FALSE(SaveSequenceClick());
  EXPECT_EQ(Dialogs::LastText(), "error during opening output file " + noFolder);
  EXPECT_TRUE(SameFlow(StepGlobals.SequenceProcessingFlow, TwoStepFlow()));
  EXPECT_EQ(redisplayed, 0);
}
