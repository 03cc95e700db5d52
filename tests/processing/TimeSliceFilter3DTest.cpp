// The time-slice filters of 3D files ("use 3D-data") through the
// trace-editing dispatcher, against the 2D step run on each slice written as
// a profile by hand; the slice writer against hand-written expectations.
#include "SectionFilterFixture.h"
#include "Volume3DLayout.h"

#include "datafile/KeptHeaderGlobals.h"
#include "processing/Fk3DArray.h"
#include "processing/TimeSliceFilter3D.h"

#include <cstring>

namespace {

using namespace sectiontest;
using volume3dlayout::Lines;

// Spacing of the positions along a line and of the lines. They differ, so in the slice profiles
// written by hand the trace increment (kDx) and the sample increment (kDy) are not
// interchangeable.
constexpr float kDx = 0.25f, kDy = 0.5f;

// Sample i of position x on line l: a speckled image per slice.
float Speckled(int l, int x, int i) {
  return static_cast<float>(((l * 37 + x * 11 + i * 5) % 17) * 10 + (x == 2 && l == 2 ? 400 : 0) + i);
}

class TimeSliceFilter3D : public SectionFilterProject {
protected:
  // The hooks are global and outlive a test, so they are put back here as well, even when an
  // assertion has ended the test early.
  void TearDown() override {
    FkMemoryHooks = TFkMemoryHooks{};
    SectionFilterProject::TearDown();
  }
  // A 3D file of the given lines and samples; returns it.
  std::string MakeVolume(const std::vector<int>& lines, int samples) {
    std::vector<int> lineOf, positionOf;
    for (std::size_t l = 0; l < lines.size(); ++l)
      for (int t = 1; t <= lines[l]; ++t) lineOf.push_back(static_cast<int>(l) + 1), positionOf.push_back(t);
    const std::string data =
        MakeInput({.Samples = samples,
                   .Traces = static_cast<int>(lineOf.size()),
                   .TraceIncrement = kDx,
                   .Sample = [=](int k, int i) { return Speckled(lineOf[k - 1], positionOf[k - 1], i); },
                   .Trace = Lines(lines)});
    // Set in the global header once the file is made; the tests set it again after each LoadInput
    // of the cube.
    Header.LineIncrement = kDy;
    return data;
  }
  // Used for the cube and for the slices written by hand, so both runs have the same parameters
  // and their results can be compared exactly.
  void SetSpeckle() {
    SetStep("speckle filter");
    TraceEditDialogControls.SpeckleRadioGroup = 2;
    StepGlobals.StepFilterValue1 = 3;
    StepGlobals.StepFilterValue2 = 2;
  }
};

TEST_F(TimeSliceFilter3D, EachSliceIsFilteredAsTheProfileOfItsImage) {
  // Lines of 5, 4 and 5 positions: position 5 of line 2 is zero in every
  // slice, and only the input's 14 traces are written.
  const std::vector<int> lines = {5, 4, 5};
  const int ns = 4;
  const std::string cube = MakeVolume(lines, ns);
  // Read before LoadInput, because ReadProfile leaves the header of the file it read in the global
  // Header.
  const std::vector<TTraceCopy> in = ReadProfile(cube);
  LoadInput(cube);
  Header.LineIncrement = kDy;
  SetSpeckle();
  TraceEditDialogControls.TimeSliceCheckBox = true;
  const std::vector<TTraceCopy> out = RunAndRead();
  // Switched off before the reference runs below, which must go through the plain 2D step.
  TraceEditDialogControls.TimeSliceCheckBox = false;
  ASSERT_EQ(out.size(), in.size());
  // The records are compared byte by byte: the filter may change samples only, and the traces must
  // keep their order.
  for (std::size_t k = 0; k < in.size(); ++k)
    EXPECT_EQ(std::memcmp(&out[k].Header, &in[k].Header, sizeof(TTraceHeaderRecord)), 0) << k;
  for (int t = 1; t <= ns; ++t) {
    SCOPED_TRACE("slice " + std::to_string(t));
    // The slice as a profile: a trace per position, a sample per line.
    const std::string name = "SLICE" + std::to_string(t) + ".DAT";
    const std::string slice = WriteProfile(RawFolder(), name,
                                           {.Samples = 3,
                                            .Traces = 5,
                                            .TraceIncrement = kDx,
                                            .TimeIncrement = kDy,
                                            .Sample = [t](int x, int l) {
                                              return l == 2 && x == 5 ? 0.0f : Speckled(l, x, t);
                                            }});
    LoadInput(slice);
    SetSpeckle();
    const std::vector<TTraceCopy> want = RunAndRead();
    ASSERT_EQ(want.size(), 5u);
    int k = 0;
    for (int l = 1; l <= 3; ++l)
      for (int x = 1; x <= lines[l - 1]; ++x, ++k) EXPECT_EQ(out[k].Samples[t], want[x - 1].Samples[l]) << l << "/" << x;
  }
}

// Slice t: 3 t plus a square wave of sequency 1 across the 8 positions and
// 7 down the 16 lines, of amplitude t. The Walsh filter in reject mode with
// a polygon around that coefficient leaves exactly 3 t in every slice.
TEST_F(TimeSliceFilter3D, WalshFilterRemovesTheCoefficientInsideItsPolygonSliceBySlice) {
  const auto square = [](int l, int x, int t) {
    const float down = ((l - 1) / 2) % 2 == 0 ? 1.0f : -1.0f;
    const float across = x <= 4 ? 1.0f : -1.0f;
    return static_cast<float>(t) * (3.0f + down * across);
  };
  const std::vector<int> lines(16, 8);
  std::vector<int> lineOf, positionOf;
  for (int l = 1; l <= 16; ++l)
    for (int x = 1; x <= 8; ++x) lineOf.push_back(l), positionOf.push_back(x);
  const int ns = 3;
  const std::string cube = MakeInput({.Samples = ns,
                                      .Traces = 128,
                                      .TraceIncrement = kDx,
                                      .Sample = [&](int k, int i) { return square(lineOf[k - 1], positionOf[k - 1], i); },
                                      .Trace = Lines(lines)});
  const auto setWalsh = [] {
    SetStep("2D-Walsh filter");
    StepGlobals.StepOption3 = 1;
    StepGlobals.ProcessingLabel = 1;
    // Emptied first so that the polygon consists of just the four corners appended below. Their
    // second coordinate starts at 5, which keeps the constant coefficient outside; were it inside,
    // the 3 t would be removed too.
    EditValueTable = TEditValueTable{};
    // Rows on the coefficient axis (origin 0, increment 1).
    for (const auto& [p, q] : std::vector<std::pair<int, float>>{{1, 5}, {3, 5}, {3, 12}, {1, 12}})
      AppendEditValue(p, q);
  };
  LoadInput(cube);
  Header.LineIncrement = kDy;
  setWalsh();
  TraceEditDialogControls.TimeSliceCheckBox = true;
  const std::vector<TTraceCopy> out = RunAndRead();
  TraceEditDialogControls.TimeSliceCheckBox = false;
  // A non-fatal failure for each message, so the texts are reported before the size check can end
  // the test.
  for (const auto& m : Dialogs::Shown()) ADD_FAILURE() << m.Text;
  ASSERT_EQ(out.size(), 128u) << Dialogs::LastText();
  // In slice 2, for example, the values 8 and 4 must both have become 6. The tolerance allows for
  // rounding in the transform.
  for (std::size_t k = 0; k < out.size(); ++k)
    for (int t = 1; t <= ns; ++t) ASSERT_NEAR(out[k].Samples[t], 3.0f * t, 1e-5) << k << "/" << t;
  // The names of the run are the step's again.
  EXPECT_EQ(Header.DataFileNames[1], cube);
  EXPECT_EQ(TraceIo.OutputDataFileName.find("DUMMYDA"), std::string::npos);
}

TEST_F(TimeSliceFilter3D, OneEnsembleNumberIsOneLine) {
  // The smallest extent across the lines: each slice is an image of 6 positions by a single line.
  // The trace count and the names are checked, not the filtered values.
  const std::string cube = MakeVolume({6}, 3);
  LoadInput(cube);
  Header.LineIncrement = kDy;
  SetSpeckle();
  TraceEditDialogControls.TimeSliceCheckBox = true;
  const std::vector<TTraceCopy> out = RunAndRead();
  TraceEditDialogControls.TimeSliceCheckBox = false;
  EXPECT_EQ(out.size(), 6u);
  // The names of the run are the step's again, not the slice profiles'.
  EXPECT_EQ(Header.DataFileNames[1], cube);
  EXPECT_EQ(TraceIo.OutputDataFileName.find("DUMMYDA"), std::string::npos);
}

TEST_F(TimeSliceFilter3D, TheMemoryQuestionAnsweredNoAndCancelInTheSliceLoopWriteNoOutput) {
  const std::string cube = MakeVolume({20, 20}, 16);
  const struct {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"memory question No",
       [] {
         // With so little memory reported, the step asks whether to go on. The answer is queued
         // before the run, which has nobody to give it.
         FkMemoryHooks.PhysicalMemoryBytes = [] { return std::uint64_t{1024}; }; // 25 kB asked
         Dialogs::QueueAnswer(platform::mrNo);
       }},
      {"Cancel at the third slice", [this] { CancelAtTick(3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadInput(cube);
    Header.LineIncrement = kDy;
    SetSpeckle();
    TraceEditDialogControls.TimeSliceCheckBox = true;
    // Called last before the run, so that loading the input and setting the step come before the
    // hook or the cancel callback is in place.
    c.arrange();
    const std::string output = TraceIo.OutputDataFileName;
    Run();
    ProcessingStatus.OnProcessMessages = nullptr;
    FkMemoryHooks = TFkMemoryHooks{};
    // Answering No has to end in the same state as pressing Cancel.
    EXPECT_TRUE(ProcessingStatus.CancelRequested);
    // The four names are the step's again.
    EXPECT_EQ(Header.DataFileNames[1], cube);
    EXPECT_EQ(Header.FourthParameterFileName, ParameterFileNameOf(cube));
    EXPECT_EQ(TraceIo.OutputDataFileName.find("DUMMYDA"), std::string::npos);
    EXPECT_EQ(Header.OutputParameterFileName.find("DUMMYDA"), std::string::npos);
    // Only names containing LINE1 count as output here; a file left under another name would not
    // fail the test.
    for (const std::string& f : ProcFiles()) EXPECT_EQ(f.find("LINE1"), std::string::npos) << f;
    // Left set, the flag would start the next case as cancelled, and the check above would pass
    // without the case having done anything.
    ProcessingStatus.CancelRequested = false;
    Dialogs::Reset();
    Dialogs::EnableTestMode();
  }
}

TEST_F(TimeSliceFilter3D, TheSliceWriterWritesTracesOfTheVolumesSliceAndRestoresTheHeader) {
  MakeInput({});
  // 2 slices, Nx 3, Ny 4: value 1000 s + 100 x + y (from 0).
  std::vector<float> v(2 * 3 * 4);
  // y runs fastest, then x, then the slice. The last element, s = 1, x = 2, y = 3, has index (3 +
  // 2) * 4 + 3 = 23 and value 1203.
  for (int s = 0; s < 2; ++s)
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 4; ++y) v[(s * 3 + x) * 4 + y] = static_cast<float>(1000 * s + 100 * x + y);
  // The volume is given a pointer into v, so v must stay alive and must not be resized while it is
  // in use.
  const TTimeSliceVolume volume{3, 4, 2, v.data()};
  const THeaderGlobals before = Header;
  const std::string output = TraceIo.OutputDataFileName;
  // Slices count from 1, so this writes s = 1, the values from 1000 up. The other arguments come
  // back below as trace increment, sample increment, XStart and StartTime.
  Write3DCutToDummyDataFile(volume, 2, 0.5f, 0.25f, 10, 20);
  EXPECT_EQ(Header.ProfileDirection, before.ProfileDirection);
  EXPECT_EQ(Header.XStart, before.XStart);
  EXPECT_EQ(Header.TraceCount, before.TraceCount);
  EXPECT_EQ(Header.SamplesPerTrace, before.SamplesPerTrace);
  EXPECT_EQ(Header.TimeIncrement, before.TimeIncrement);
  EXPECT_EQ(Header.OutputParameterFileName, before.OutputParameterFileName);
  EXPECT_EQ(TraceIo.OutputDataFileName, output);
  // This replaces the global Header with that of the slice file. The comparisons with the saved
  // copy therefore stand above it, and the Header checks below describe the file.
  const std::vector<TTraceCopy> slice = ReadProfile(Settings.ProjectDirectory + "/DUMMYDAT.DAT");
  ASSERT_EQ(slice.size(), 3u);
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.25f);
  EXPECT_DOUBLE_EQ(Header.StartTime, 20);
  EXPECT_DOUBLE_EQ(Header.XStart, 10);
  EXPECT_EQ(Header.ProfileDirection, "X");
  for (int l = 1; l <= 3; ++l) {
    EXPECT_EQ(Val(slice[l - 1].Header.TraceNumber), l);
    EXPECT_EQ(Val(slice[l - 1].Header.EnsembleNumber), l);
    // Distances start at 0 and do not include the XStart of 10: trace 3 lies at 1.0.
    EXPECT_DOUBLE_EQ(Val(slice[l - 1].Header.Distance), (l - 1) * 0.5);
    // Traces run along x and samples along y, so sample 4 of trace 3 is 1000 + 200 + 3 = 1203.
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(slice[l - 1].Samples[j], 1000 + 100 * (l - 1) + (j - 1)) << l << "/" << j;
  }
  // Nx = 0: a parameter file and an empty data file.
  Header = before;
  Write3DCutToDummyDataFile(TTimeSliceVolume{0, 4, 2, v.data()}, 1, 0.5f, 0.25f, 0, 0);
  EXPECT_TRUE(std::filesystem::exists(Settings.ProjectDirectory + "/DUMMYDAT.PAR"));
  EXPECT_EQ(std::filesystem::file_size(Settings.ProjectDirectory + "/DUMMYDAT.DAT"), 0u);
}

TEST_F(TimeSliceFilter3D, ASliceThatCannotBeWrittenLeavesTheHeaderGlobalsAsTheyWere) {
  MakeInput({});
  std::vector<float> v(2 * 3 * 4, 1.0f);
  // A folder where the slice's data file would go.
  std::filesystem::create_directories(Settings.ProjectDirectory + "/DUMMYDAT.DAT");
  const THeaderGlobals before = Header;
  const std::string output = TraceIo.OutputDataFileName;
  // The call returns no status, so the failure is judged by what it leaves behind.
  Write3DCutToDummyDataFile(TTimeSliceVolume{3, 4, 2, v.data()}, 1, 0.5f, 0.25f, 10, 20);
  // The fields are compared one by one; another field changed by the writer would go unnoticed
  // until it gets a line here.
  EXPECT_EQ(Header.ProfileDirection, before.ProfileDirection);
  EXPECT_EQ(Header.ProfileConstantDirection, before.ProfileConstantDirection);
  EXPECT_EQ(Header.XStart, before.XStart);
  EXPECT_EQ(Header.YStart, before.YStart);
  EXPECT_EQ(Header.StartTime, before.StartTime);
  EXPECT_EQ(Header.TraceCount, before.TraceCount);
  EXPECT_EQ(Header.SamplesPerTrace, before.SamplesPerTrace);
  EXPECT_EQ(Header.TraceIncrement, before.TraceIncrement);
  EXPECT_EQ(Header.TimeIncrement, before.TimeIncrement);
  EXPECT_EQ(Header.OutputParameterFileName, before.OutputParameterFileName);
  EXPECT_EQ(TraceIo.OutputDataFileName, output);
  // The folder in the way must still be there, neither deleted nor replaced by a file.
  EXPECT_TRUE(std::filesystem::is_directory(Settings.ProjectDirectory + "/DUMMYDAT.DAT"));
}

} // namespace
