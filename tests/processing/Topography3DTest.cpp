// "correct 3Dtopography" through the trace-editing dispatcher: elevations
// from the trace headers and from a topography file, a tilted plane against
// the delay 2 (z_max - z) / v, the 65 000-point warnings, the diagonal
// line under projection, Cancel, the refusals.
#include "TraceEditFixture.h"

#include "datafile/ProjectTree.h"
#include "platform/Dialogs.h"
#include "processing/Topography3D.h"
#include "support/TempDir.h"

#include <cmath>
#include <sstream>

namespace {

using namespace traceedittest;

// A pulse at sample 5 of every trace.
float Pulse(int, int i) { return i == 5 ? 1000.0f : 0.0f; }

// The sample (from 1) of the pulse.
int PulseAt(const TTraceCopy& t) {
  for (std::size_t i = 1; i < t.Samples.size(); ++i)
    if (t.Samples[i] == 1000.0f) return static_cast<int>(i);
  return 0;
}

class Topography3D : public TraceEditProject {
protected:
  void SetTopographyStep(int option2, float velocity = 100) {
    SetStep("correct 3Dtopography");
    StepGlobals.StepOption2 = option2;
    StepGlobals.StepFilterValue4 = velocity;
  }
  // A line of `traces` pulses 0.5 apart and the topography file of the plane
  // z = 100 - 0.05 (k - 1) at its positions, followed by `more`.
  void MakeTiltedPlane(int traces, const std::string& more = "") {
    MakeInput({.Samples = 16, .Traces = traces, .TraceIncrement = 0.5f, .TimeIncrement = 0.5f, .Sample = Pulse});
    std::ostringstream points;
    for (int k = 1; k <= traces; ++k) points << (k - 1) * 0.5 << " 0 " << 100 - 0.05 * (k - 1) << "\n";
    const std::string file = RawFolder() + "/TOPO.TXT";
    testsupport::WriteText(file, points.str() + more);
    ProjectNameInputs.TopographyFileName = file;
  }
};

TEST_F(Topography3D, HeaderAltitudesOf100And90MetresDelayTheLowerTraceBy400Samples) {
  // 0.1 m per time unit (the fixture's 100), 0.5 time units a sample: 200
  // time units between the two, 400 samples.
  MakeInput({.Samples = 20, .Traces = 2, .TimeIncrement = 0.5f, .Sample = Pulse, .Trace = [](int t, TTraceHeaderRecord& h) {
               h.ShotZ = h.ReceiverZ = t == 1 ? 100 : 90;
             }});
  SetTopographyStep(1);
  const std::vector<TTraceCopy> out = RunAndRead();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(Header.SamplesPerTrace, 420);
  EXPECT_EQ(PulseAt(out[0]), 5);
  EXPECT_EQ(PulseAt(out[1]), 405);
  // The elevations become the reference.
  for (const TTraceCopy& t : out) {
    EXPECT_DOUBLE_EQ(Val(t.Header.ReceiverZ), 100);
    EXPECT_DOUBLE_EQ(Val(t.Header.ShotZ), 100);
  }
  EXPECT_FLOAT_EQ(StepGlobals.AppliedProcessingStep.FilterValues[2], 100.0f);
}

TEST_F(Topography3D, ATiltedPlaneDelaysEachTraceByTwiceItsDropOverTheVelocity) {
  // z = 100 - 0.05 (k - 1) at the positions (k - 1) 0.5 of the line:
  // 2 (z_max - z) / v = (k - 1) time units, 2 (k - 1) samples of 0.5.
  const int traces = 12;
  MakeTiltedPlane(traces);
  SetTopographyStep(0);
  const std::vector<TTraceCopy> out = RunAndRead();
  ASSERT_EQ(out.size(), static_cast<std::size_t>(traces));
  EXPECT_EQ(Header.SamplesPerTrace, 16 + 2 * (traces - 1));
  for (int k = 1; k <= traces; ++k) EXPECT_EQ(PulseAt(out[k - 1]), 5 + 2 * (k - 1)) << k;
}

TEST_F(Topography3D, AThreeDFileTakesItsPointsFromTheInlineNumberAndTheLine) {
  // Two lines (ensemble numbers 1 and 2) of three traces, lines 1 apart;
  // z = 100 - 0.25 y: line 2 lies 0.25 lower, 5 time units, 10 samples.
  MakeInput({.Samples = 8, .Traces = 6, .TimeIncrement = 0.5f, .Sample = Pulse, .Trace = [](int t, TTraceHeaderRecord& h) {
               h.EnsembleNumber = t <= 3 ? 1 : 2;
             }});
  Header.DataType = 3;
  Header.LineIncrement = 1;
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  LoadInput(Header.DataFileNames[1]);
  const std::string file = RawFolder() + "/TOPO.TXT";
  testsupport::WriteText(file, "0 0 100\n0.5 0 100\n1 0 100\n0 1 99.75\n0.5 1 99.75\n1 1 99.75\n");
  ProjectNameInputs.TopographyFileName = file;
  SetTopographyStep(0);
  const std::vector<TTraceCopy> out = RunAndRead();
  ASSERT_EQ(out.size(), 6u);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(PulseAt(out[k - 1]), k <= 3 ? 5 : 15) << k;
}

TEST_F(Topography3D, ATableOf65001PointsWarnsTwiceAndUsesTheFirst65000) {
  // The tilted plane of the test above, 64 988 points far away at its lowest
  // height, and as point 65 001 a summit that would raise z_max.
  const int traces = 12;
  std::ostringstream more;
  for (int j = traces; j < 65000; ++j) more << 5000 + 0.01 * j << " 5000 " << 100 - 0.05 * (traces - 1) << "\n";
  more << "0 0 200\n";
  MakeTiltedPlane(traces, more.str());
  SetTopographyStep(0);
  platform::Dialogs::Reset();
  platform::Dialogs::EnableTestMode();
  const std::vector<TTraceCopy> out = RunAndRead();
  std::vector<std::string> shown;
  for (const platform::TShownMessage& m : platform::Dialogs::Shown()) shown.push_back(m.Text);
  EXPECT_EQ(shown, (std::vector<std::string>{"max. number 65000 of topographic values reached",
                                             "max. number of topography values 65000 reached"}));
  ASSERT_EQ(out.size(), static_cast<std::size_t>(traces));
  EXPECT_EQ(Header.SamplesPerTrace, 16 + 2 * (traces - 1));
  for (int k = 1; k <= traces; ++k) EXPECT_EQ(PulseAt(out[k - 1]), 5 + 2 * (k - 1)) << k;
}

TEST_F(Topography3D, ADiagonalLineRefusesTheProjectionWithAWarning) {
  // Option 5 (projection onto the axis) on a line running as far across as
  // along: the warning, then the correction without projection.
  const int traces = 12;
  MakeTiltedPlane(traces);
  for (const bool diagonal : {false, true}) {
    SCOPED_TRACE(diagonal);
    LoadInput(Header.DataFileNames[1]);
    ProfileRange.ProfileStart = 0, ProfileRange.ProfileEnd = 5.5;
    ProfileRange.ProfileCrossStart = 0, ProfileRange.ProfileCrossEnd = diagonal ? 5.5 : 0.05;
    SetTopographyStep(0);
    StepGlobals.StepOption5 = 1;
    // The trace-header services of the projection leave the copy as it is.
    std::filesystem::create_directories(std::filesystem::path(Settings.ProjectDirectory) / "ASCII");
    TopographyProjectionHooks.HeaderOperation = [](const std::string&, const std::string&, double, bool& failed) {
      failed = false;
    };
    TopographyProjectionHooks.ImportElevations = [](const std::string&, const std::string&, bool& failed) {
      failed = false;
    };
    platform::Dialogs::Reset();
    platform::Dialogs::EnableTestMode();
    const std::vector<TTraceCopy> out = RunAndRead();
    if (diagonal)
      EXPECT_EQ(platform::Dialogs::LastText(),
                "projection only possible for lines strictly orientated into x- or y-direction");
    else
      EXPECT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces));
    // The option (and the dialog's box with it) is cleared after the warning.
    EXPECT_EQ(StepGlobals.StepOption5, diagonal ? 0 : 1);
    TopographyProjectionHooks = TTopographyProjectionHooks{};
  }
}

TEST_F(Topography3D, FlatHeaderAltitudesAndOnlyProjectLeaveTheTracesInTime) {
  // Equal header altitudes give E = 0; "only project-no correct" (option 7)
  // on 100 m and 90 m writes the traces unchanged in time and keeps their
  // header elevations.
  const struct {
    const char* what;
    float second;
    int noShift;
  } cases[] = {{"flat", 100, 0}, {"only project-no correct", 90, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeInput({.Samples = 20, .Traces = 2, .TimeIncrement = 0.5f, .Sample = Pulse,
               .Trace = [&](int t, TTraceHeaderRecord& h) { h.ShotZ = h.ReceiverZ = t == 1 ? 100 : c.second; }});
    SetTopographyStep(1);
    StepGlobals.StepOption7 = c.noShift;
    platform::Dialogs::Reset();
    platform::Dialogs::EnableTestMode();
    const std::vector<TTraceCopy> out = RunAndRead();
    EXPECT_TRUE(platform::Dialogs::Shown().empty()) << platform::Dialogs::LastText();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Header.SamplesPerTrace, 20);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(PulseAt(out[k]), 5) << k;
      EXPECT_DOUBLE_EQ(Val(out[k].Header.ReceiverZ), k == 0 ? 100 : c.second) << k;
      EXPECT_DOUBLE_EQ(Val(out[k].Header.ShotZ), k == 0 ? 100 : c.second) << k;
    }
  }
}

TEST_F(Topography3D, CancelEndsThePassAfterTheCurrentTraceAndKeepsTheTracesWritten) {
  // The first look at the window system comes at trace 50: the output holds
  // those 50 corrected traces and is recorded as the shortened result.
  MakeInput({.Samples = 20, .Traces = 120, .TimeIncrement = 0.5f, .Sample = Pulse,
             .Trace = [](int t, TTraceHeaderRecord& h) { h.ShotZ = h.ReceiverZ = t % 2 == 1 ? 100 : 90; }});
  SetTopographyStep(1);
  int ticks = 0;
  ProcessingStatus.OnProcessMessages = [&ticks] {
    if (++ticks == 1) ProcessingStatus.CancelRequested = true;
  };
  Run();
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 50u);
  EXPECT_EQ(Header.TraceCount, 50);
  for (int k = 1; k <= 50; ++k) EXPECT_EQ(PulseAt(out[k - 1]), k % 2 == 1 ? 5 : 405) << k;
}

TEST_F(Topography3D, RefusalsLeaveNoOutput) {
  MakeInput({.Samples = 8, .Traces = 3});
  const std::string flat = RawFolder() + "/FLAT.TXT";
  testsupport::WriteText(flat, "0 0 50\n1 0 50\n2 0 50\n");
  const struct {
    int option2;
    float velocity;
    std::string file, text;
  } cases[] = {
      {0, 100, flat, "topography values not correct -please check topography file " + flat},
      {1, 0, "", "velocity <= 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    platform::Dialogs::Reset();
    platform::Dialogs::EnableTestMode();
    ProcessingStatus.CancelRequested = false;
    ProjectNameInputs.TopographyFileName = c.file;
    SetTopographyStep(c.option2, c.velocity);
    Run();
    EXPECT_EQ(platform::Dialogs::LastText(), c.text);
    EXPECT_TRUE(ProcFiles().empty());
  }
}

} // namespace
