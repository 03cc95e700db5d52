/*
 * Runs the flip, the interpolation and the normalisation of a loaded 3D file in a temporary
 * project. A test writes a small synthetic file, reads it as the primary volume, sets a processing
 * label and calls the operation; the result is then checked in the file under PROCDATA, whose
 * extension carries the label (label 1 gives CUBE.01T), and in Header. The operations work on
 * globals such as Volume3DState, Header and StepGlobals, so the fixture resets them before a test
 * starts. Refusals and failures are checked through the recorded dialogs and the state left
 * behind.
 */
#include "Volume3DFixture.h"

#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "model/StepGlobals.h"
#include "processing/Fk3DArray.h"
#include "volume3d/Volume3DOperations.h"

#include <cmath>
#include <filesystem>

using namespace volume3dtest;
using platform::Dialogs;

namespace {

class Volume3DOperations : public ::testing::Test {
protected:
  // PROCDATA has to exist before an operation runs, since the outputs go there; the test of the
  // failed output removes it again to provoke the error.
  void SetUp() override {
    ResetVolumeTestGlobals();
    VolumeOperations = TVolumeOperationSettings{};
    NormalizeTable = TNormalizeTable{};
    StepGlobals = TStepGlobals{};
    ProcessingStatus = TProcessingStatusChannel{};
    std::filesystem::create_directories(dir.path() / "PROCDATA");
    Settings.ProjectDirectory = dir.str();
  }
  // Writes the file, reads it as the primary and makes it the loaded file.
  void Load(const T3DFile& f) {
    // The ASSERT ends only Load, not the calling test, which goes on after a failed read.
    const std::string name = Write3DFile(f);
    ASSERT_TRUE(Read(name));
    // Slot 1 names the loaded file; a successful flip or interpolation puts its own output's name
    // here, so the tests read the slot to see which file is current.
    Volume3DState.Volume3DFileName[1] = name;
  }
  T3DFile File(std::vector<int> lines, int samples) {
    T3DFile f;
    f.Folder = dir.str();
    f.Lines = std::move(lines);
    f.Samples = samples;
    return f;
  }
  std::string Procdata(const std::string& name) const { return (dir.path() / "PROCDATA" / name).string(); }
  testsupport::TempDir dir;
};

// Walks the whole flow and keeps the last used record, so unused records between or behind used
// ones do not matter; the result is empty when no step is recorded.
std::string LastStepName() {
  std::string last;
  for (const auto& step : Header.ProcessingFlow)
    if (StepRecordUsed(step)) last = StepRecordName(step);
  return last;
}

} // namespace

TEST(Volume3DOperationLabels, LabelTextIsClampedToTwoDigits) {
  const std::pair<const char*, int> cases[] = {{"150", 99}, {"abc", 0}, {"", 0}, {"-3", 0}, {"7", 7}, {"99", 99}};
  for (const auto& [text, label] : cases) EXPECT_EQ(ProcessingLabelFromText(text), label) << text;
}

TEST_F(Volume3DOperations, FlippingTwiceRestoresTheFile) {
  // Three lines of four traces: unequal counts and, below, unequal increments, so a flip that
  // forgot to swap one of them would show.
  T3DFile f = File({4, 4, 4}, 5);
  f.TraceIncrement = 0.5f;
  f.LineIncrement = 2;
  Load(f);
  const auto original = testsupport::ReadSyntheticProfile(Volume3DState.Volume3DFileName[1]);
  Read(Volume3DState.Volume3DFileName[1]);
  StepGlobals.ProcessingLabel = 1;
  WriteFlipXYSorted3DFile(Volume3DState.Volume3D, 1);
  ASSERT_EQ(Volume3DState.Volume3DFileName[1], Procdata("CUBE.01T"));
  const auto flipped = testsupport::ReadSyntheticProfile(Procdata("CUBE.01T"), true);
  EXPECT_EQ(Header.ProfileDirection, "Y");
  EXPECT_EQ(Header.ProfileConstantDirection, "X");
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 2.0f);
  EXPECT_FLOAT_EQ(Header.LineIncrement, 0.5f);
  EXPECT_EQ(LastStepName(), "flipXYSorting_3D");
  ASSERT_EQ(flipped.size(), 12u);
  // Trace 2 of the flipped file is x 1, y 2: trace 1 of line 2 of the source.
  EXPECT_EQ(flipped[1].Samples[3], original[4].Samples[3]);
  // A flipped line runs over the three y positions of one x, so indices 0 to 2 belong to ensemble
  // 1.
  EXPECT_EQ(flipped[1].Header.EnsembleNumber, 1);
  // The second flip needs the flipped file as its primary, and the new label keeps it from writing
  // over the file it came from.
  ASSERT_TRUE(Read(Procdata("CUBE.01T")));
  StepGlobals.ProcessingLabel = 2;
  WriteFlipXYSorted3DFile(Volume3DState.Volume3D, 1);
  const auto twice = testsupport::ReadSyntheticProfile(Procdata("CUBE.02T"), true);
  EXPECT_EQ(Header.ProfileDirection, "X");
  ASSERT_EQ(twice.size(), original.size());
  for (std::size_t t = 0; t < original.size(); ++t) {
    EXPECT_EQ(twice[t].Samples, original[t].Samples) << t;
    EXPECT_EQ(twice[t].Header.EnsembleNumber, original[t].Header.EnsembleNumber) << t;
  }
}

TEST_F(Volume3DOperations, InterpolationMemoryAndSizeLimits) {
  auto& s = Volume3DState;
  // Factors that double 1025 nodes to 2050 are refused outright, while 1024 to 2048 gets as far as
  // the memory question. Three factors of 1 cancel without memo or dialog, which the null Message
  // stands for.
  struct TCase {
    int Nx, Ny, Nz, Fx, Fy, Fz;
    const char* Memo;
    const char* Message;
  } cases[] = {
      {100, 50, 512, 2, 2, 1, "needed memory: 129 Mbyte",
       "needed memory of 129 Mbyte exceeds available virutual memory - do you want to proceed nevertheless?"},
      {1025, 1, 1, 2, 1, 1, "", kInterpolationTooBigMessage},
      {1024, 1, 1, 2, 1, 1, "needed memory: 0 Mbyte",
       "needed memory of 0 Mbyte exceeds available virutual memory - do you want to proceed nevertheless?"},
      {4, 4, 4, 1, 1, 1, "", nullptr},
  };
  // With no memory available even a need of 0 Mbyte raises the question, which is then answered
  // with No.
  Read3DHooks.AvailableMemory = [] { return std::uint64_t{0}; };
  for (const TCase& c : cases) {
    // The last case expects an empty dialog text, so the text of the case before must be gone; the
    // cancel flag is cleared for the same reason, or an earlier case would satisfy the check.
    Dialogs::Reset();
    Read3DMemo.Clear();
    ProcessingStatus.CancelRequested = false;
    ASSERT_TRUE(s.Volume3D.Allocate(c.Nx, c.Ny, c.Nz));
    s.Volume3DAxisCountX = c.Nx, s.Volume3DAxisCountY = c.Ny, s.Volume3DAxisCountZ = c.Nz;
    Dialogs::QueueAnswer(platform::mrNo);
    Interpolate3DFile(c.Fx, c.Fy, c.Fz, s.Volume3D, 1);
    EXPECT_TRUE(ProcessingStatus.CancelRequested);
    EXPECT_EQ(Read3DMemo.Strings(0), c.Memo);
    EXPECT_EQ(Dialogs::LastText(), c.Message ? c.Message : "");
    EXPECT_EQ(s.Volume3D.N1(), c.Nx); // nothing changed
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "PROCDATA"));
}

TEST_F(Volume3DOperations, InterpolatedCosineEqualsTheCosineAtTheNewNodes) {
  // Period 4 nodes on every axis: integral node values, no mean, nothing at
  // the highest frequencies.
  const double a = 10000;
  const auto cosine = [&](double x, double y, double z) {
    return a * std::cos(M_PI * x / 2) * std::cos(M_PI * y / 2) * std::cos(M_PI * z / 2);
  };
  // 16 traces, 8 lines and 32 samples are whole multiples of the period 4, so the cosine continues
  // across the ends of the volume without a jump.
  T3DFile f = File(std::vector<int>(8, 16), 32);
  f.TraceIncrement = 1;
  f.LineIncrement = 1;
  f.TimeIncrement = 2;
  // Indices start at 1, so the first node gets the maximum. The rounding only removes floating
  // point residue, as the node values are 0 or plus or minus 10000.
  f.Sample = [&](int l, int t, int k) { return static_cast<float>(std::round(cosine(t - 1, l - 1, k - 1))); };
  Load(f);
  StepGlobals.ProcessingLabel = 3;
  Interpolate3DFile(2, 2, 2, Volume3DState.Volume3D, 1);
  ASSERT_FALSE(ProcessingStatus.CancelRequested);
  const auto& v = Volume3DState.Volume3D;
  ASSERT_EQ(v.N1(), 32);
  ASSERT_EQ(v.N2(), 16);
  ASSERT_EQ(v.Ns(), 64);
  double worst = 0;
  // New node x lies at (x - 1) / 2 on the old axis: x = 2 is at 0.5, where the cosine along x
  // alone gives 10000 * cos(pi / 4), about 7071.
  for (int x = 1; x <= 32; ++x)
    for (int y = 1; y <= 16; ++y)
      for (int z = 1; z <= 64; ++z)
        worst = std::max(worst, std::fabs(v[x][y][z] - cosine((x - 1) / 2.0, (y - 1) / 2.0, (z - 1) / 2.0)));
  // The volume holds 16-bit integers, so rounding alone can cost half a unit.
  EXPECT_LE(worst, 1.0);
  // The file: 32·16 traces of 64 samples at half the increments, one step more.
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], Procdata("CUBE.03T"));
  const auto traces = testsupport::ReadSyntheticProfile(Procdata("CUBE.03T"), true);
  EXPECT_EQ(traces.size(), 512u);
  EXPECT_EQ(Header.SamplesPerTrace, 64);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_FLOAT_EQ(Header.LineIncrement, 0.5f);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 1.0f);
  EXPECT_EQ(LastStepName(), "interpolate 3D-file");
  // No break in the loop: the pointer ends on the last used record, the step just written.
  const TProcessingStepRecord* step = nullptr;
  for (const auto& r : Header.ProcessingFlow)
    if (StepRecordUsed(r)) step = &r;
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->Options[0], 2);
  EXPECT_EQ(step->Options[2], 2);
  EXPECT_EQ(traces[32 + 5].Header.EnsembleNumber, 2);
  EXPECT_EQ(traces[32 + 5].Samples[7], v[6][2][7]);
}

TEST_F(Volume3DOperations, ZeroTracesStayZeroWithTheCheckBox) {
  T3DFile f = File({4, 4}, 8);
  f.Sample = [](int l, int t, int k) { return l == 2 && t == 2 ? 0.0f : static_cast<float>(500 + 40 * k + t); };
  Load(f);
  VolumeOperations.CheckZeroTracesAndGeometry = true;
  StepGlobals.ProcessingLabel = 4;
  Interpolate3DFile(2, 1, 1, Volume3DState.Volume3D, 1);
  ASSERT_FALSE(ProcessingStatus.CancelRequested);
  const auto traces = testsupport::ReadSyntheticProfile(Procdata("CUBE.04T"), true);
  ASSERT_EQ(traces.size(), 16u);
  for (int x = 1; x <= 8; ++x) {
    const auto& t = traces[static_cast<std::size_t>(8 + x - 1)];
    // Integer division maps new positions 3 and 4 to old trace 2, and 5 to old trace 3, so exactly
    // two traces of the second line must be zero.
    const bool fromZero = (x - 1) / 2 + 1 == 2;
    bool allZero = true;
    for (int k = 1; k <= 8; ++k) allZero = allZero && t.Samples[static_cast<std::size_t>(k)] == 0;
    EXPECT_EQ(allZero, fromZero) << x;
  }
}

TEST_F(Volume3DOperations, NormalisingWithoutRegionsChangesNothing) {
  Load(File({3, 3}, 4));
  const auto original = testsupport::ReadSyntheticProfile(Volume3DState.Volume3DFileName[1]);
  Read(Volume3DState.Volume3DFileName[1]);
  StepGlobals.ProcessingLabel = 5;
  WriteNormalized3DFile(Volume3DState.Volume3D, 1);
  const auto normalized = testsupport::ReadSyntheticProfile(Procdata("CUBE.05T"), true);
  ASSERT_EQ(normalized.size(), original.size());
  for (std::size_t t = 0; t < original.size(); ++t) EXPECT_EQ(normalized[t].Samples, original[t].Samples);
  EXPECT_EQ(LastStepName(), "normalize_3D-cuts");
  // A region with a constant factor scales its traces only.
  NormalizeTable.Regions[1] = TNormalizeRegion{2, 3, 1, 1, 1, 4, 0.5f, 0, nullptr};
  // Whichever file the slot names by now, its samples are the original ones, as the comparison
  // above has shown.
  Read(Volume3DState.Volume3DFileName[1]);
  StepGlobals.ProcessingLabel = 6;
  WriteNormalized3DFile(Volume3DState.Volume3D, 1);
  const auto scaled = testsupport::ReadSyntheticProfile(Procdata("CUBE.06T"), true);
  EXPECT_EQ(scaled[0].Samples[2], original[0].Samples[2]);
  EXPECT_EQ(scaled[1].Samples[2], original[1].Samples[2] * 0.5f);
  EXPECT_EQ(scaled[3].Samples[2], original[3].Samples[2]);
}

TEST_F(Volume3DOperations, FailedOutputLeavesTheLoadedFile) {
  Load(File({4, 4}, 8));
  const std::string loaded = Volume3DState.Volume3DFileName[1];
  std::filesystem::remove_all(dir.path() / "PROCDATA");
  StepGlobals.ProcessingLabel = 7;
  Interpolate3DFile(2, 1, 1, Volume3DState.Volume3D, 1);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  bool shown = false;
  // Only the beginning is compared, and any of the shown dialogs may carry it.
  for (const auto& m : Dialogs::Shown()) shown = shown || m.Text.rfind("error during assigning output file ", 0) == 0;
  EXPECT_TRUE(shown);
  // Volume, grid and header describe the loaded file again.
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], loaded);
  EXPECT_EQ(Volume3DState.Volume3D.N1(), 4);
  EXPECT_EQ(Volume3DState.Volume3DAxisCountX, 4);
  // An increment of 0.5 or a volume 8 wide here would mean that the interpolated sizes had
  // outlived the failure.
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
  EXPECT_EQ(Header.TraceCount, 8);
  EXPECT_EQ(LastStepName(), "");
}

// A read that stops after it has taken the next file's sizes (here the size
// choice of a file with more samples than a 3D axis holds, not answered)
// leaves the last file's volume in memory under the new header: the flip and
// the normalisation refuse it instead of reading past the volume, and write
// nothing.
TEST_F(Volume3DOperations, AVolumeThatDoesNotHoldTheFileIsRefused) {
  Load(File({4, 4}, 5));
  T3DFile big = File({6, 6, 6}, kMax3DPointsPerAxis + 1);
  big.Name = "DEEP.DAT";
  const std::string deep = Write3DFile(big);
  ASSERT_FALSE(Read(deep));
  // The mismatch the writers must notice: the volume is still 4 wide, the file just begun has 6
  // traces a line.
  ASSERT_EQ(Volume3DState.Volume3D.N1(), 4);
  StepGlobals.ProcessingLabel = 1;
  for (int writer : {0, 1}) {
    Dialogs::Reset();
    if (writer == 0)
      EXPECT_FALSE(WriteFlipXYSorted3DFile(Volume3DState.Volume3D, 1));
    else
      WriteNormalized3DFile(Volume3DState.Volume3D, 1);
    ASSERT_EQ(Dialogs::Shown().size(), 1u) << writer;
    EXPECT_EQ(Dialogs::Shown()[0].Text, kNotCompletelyLoadedMessage);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "PROCDATA")) << writer;
    // A Y here would mean that the flip had swapped the header before refusing.
    EXPECT_EQ(Header.ProfileDirection, "X") << writer;
  }
}
