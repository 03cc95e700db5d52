// The 3D-Radar HDF5 import on ".3dr" files written in the test: time and
// frequency samples, the sizes of the transformed traces, event markers, and
// the refusals of files that are not 3D-Radar recordings or too large.
#include "exchange/ThreeDRadarHdf5.h"

#include "ImportFixture.h"
#include "ThreeDRadarHdf5Fixture.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportReport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

using platform::Dialogs;

namespace {

using importtest::T3drFixture;
using importtest::T3drSamples;

// Runs Import3DRadarHdf5 on files made from a T3drFixture and judges it by the profiles read back,
// the global Header and the last dialog text.
class ThreeDRadarHdf5Test : public importtest::ImportTest {
protected:
  // Tests with several cases call this again at the start of each case, so no control, message or
  // profile setting carries over from the one before.
  void SetUp() override {
    ImportTest::SetUp();
    DataImportControls = TDataImportControls{};
    Header.InputScaling = 1;
    Dialogs::Reset();
  }
  void TearDown() override {
    Dialogs::Reset();
    ImportTest::TearDown();
  }
  // The profile takes its name from the import file, so the default name leads to GRID0001.DAT in
  // the tests that write a single profile.
  bool Import(const T3drFixture& f, const std::string& name = "GRID0001.3dr") {
    importtest::Write3drFixture(Original(name), f);
    return ImportFile(name);
  }
  bool ImportFile(const std::string& name) {
    Choose({name});
    bool failed = false;
    Import3DRadarHdf5(failed);
    return !failed;
  }
};

// Integers and pairs must give the same traces, which means that the real part of a pair becomes
// the sample. The deltaTime of 1e-10 s is expected as an increment of 0.1 ns.
TEST_F(ThreeDRadarHdf5Test, TimeSamplesGiveChannelsTimesScansTraces) {
  for (T3drSamples kind : {T3drSamples::Pair, T3drSamples::Integer}) {
    SetUp();
    T3drFixture f;
    f.samples = kind;
    ASSERT_TRUE(Import(f)) << Dialogs::LastText();
    const auto traces = ReadProfile(Raw("GRID0001.DAT"));
    ASSERT_EQ(traces.size(), 6u);
    EXPECT_EQ(Header.SamplesPerTrace, 4);
    EXPECT_NEAR(Header.TimeIncrement, 0.1, 1e-6);
    EXPECT_DOUBLE_EQ(Header.StartTime, 0);
    // Trace (channel l, scan m) holds elements ((m * 2 + l) * 4 + n).
    for (int l = 0; l < 2; ++l)
      for (int m = 0; m < 3; ++m) {
        // Traces are written channel after channel, while the file runs scan by scan. Channel 1,
        // scan 2 is trace 5, and its last sample is element (2 * 2 + 1) * 4 + 3 = 23.
        const auto& t = traces[static_cast<std::size_t>(l * 3 + m)];
        EXPECT_EQ(t.Header.EnsembleNumber, l + 1);
        EXPECT_FLOAT_EQ(t.Samples[3], static_cast<float>((m * 2 + l) * 4 + 3));
      }
  }
}

// Channel 1 lies one element spacing from channel 0, so its profile starts at 0.075. The offset
// goes to X because X is the constant direction. Traces keep their channel number, here 2, even in
// a profile of their own.
TEST_F(ThreeDRadarHdf5Test, ParallelLinesWriteOneProfilePerChannel) {
  StartupState.ConversionSequence = kSequenceParallel;
  DataImportControls.ReadTraceInc.Checked = true;
  Header.ProfileConstantDirection = "X";
  T3drFixture f;
  f.setupAttributes = {{"antennaElementSpacing", 0.075}, {"samplingInterval", 0.025}};
  ASSERT_TRUE(Import(f));
  EXPECT_EQ(RawFiles(), (std::vector<std::string>{"GRID0001000.DAT", "GRID0001000.PAR", "GRID0001001.DAT",
                                                  "GRID0001001.PAR"}));
  const auto second = ReadProfile(Raw("GRID0001001.DAT"));
  ASSERT_EQ(second.size(), 3u);
  EXPECT_NEAR(Header.XStart, 0.075, 1e-6);
  EXPECT_NEAR(Header.TraceIncrement, 0.025, 1e-6);
  EXPECT_EQ(second[0].Header.EnsembleNumber, 2);
}

// A 4096-point transform with steps of 0.002 GHz has an increment of 1 / 8.192 = 0.122 ns. An
// asked time of 50 ns takes 409.6 samples, rounded up to 410. 1000 ns would take 8192 and is held
// to the 4096 the transform delivers.
TEST_F(ThreeDRadarHdf5Test, FrequencySamplesAreSizedByTheAskedTime) {
  struct Case {
    double minFrequency;
    const char* answer;
    std::int32_t samples;
  };
  for (const Case& c : {Case{100e6, "50", 410}, Case{100e6, nullptr, 410}, Case{0, "1000", 4096}}) {
    SetUp();
    T3drFixture f;
    f.dims = {1, 1, 2, 1, 800};
    f.domain = "Frequency";
    f.dataAttributes = {{"minFrequency", c.minFrequency}, {"frequencyStep", 2e6}, {"maxFrequency", 1.7e9}};
    // The case without a queued answer expects the same 410 samples as an answer of 50.
    if (c.answer) Dialogs::QueueInput(std::string(c.answer));
    ASSERT_TRUE(Import(f)) << Dialogs::LastText();
    EXPECT_EQ(ReadProfile(Raw("GRID0001.DAT")).size(), 2u);
    EXPECT_EQ(Header.SamplesPerTrace, c.samples);
    EXPECT_NEAR(Header.TimeIncrement, 1.0 / (4096 * 0.002), 1e-5);
  }
}

TEST_F(ThreeDRadarHdf5Test, OneMeasuredBinBecomesItsTaperedWave) {
  // minFrequency 0 is 50 MHz: with 2 MHz steps the first bin is 25; the
  // second of four measured bins (26) carries re = 1, im = 0.5.
  T3drFixture f;
  f.dims = {1, 1, 1, 1, 4};
  // Writes no domain attribute; the samples are still taken as frequencies.
  f.domain = "";
  f.dataAttributes = {{"minFrequency", 0}, {"frequencyStep", 2e6}};
  // The fixture stores the negated real part as the imaginary part, so this element is {1, -1} and
  // the others are zero.
  f.value = [](std::size_t i) { return i == 1 ? 1.0f : 0.0f; };
  Dialogs::QueueInput(std::string("50"));
  ASSERT_TRUE(Import(f));
  const auto traces = ReadProfile(Raw("GRID0001.DAT"));
  ASSERT_EQ(traces.size(), 1u);
  // The second of four bins is weighted with one half.
  const double w = ThreeDRadarBinWeight(2, 4);
  EXPECT_DOUBLE_EQ(w, 0.5);
  for (int j = 0; j < Header.SamplesPerTrace; j += 37) {
    const double a = 2 * std::numbers::pi * j * 26 / 4096;
    // Both parts enter with size 1, and 64 is the square root of the transform length 4096. At j =
    // 0 this gives 0.5 * -1 / 64 = -0.0078125.
    const double expected = w * (-1.0 * std::cos(a) + 1.0 * std::sin(a)) / 64;
    EXPECT_NEAR(traces[0].Samples[static_cast<std::size_t>(j)], expected, 1e-5) << j;
  }
}

// 1e300 / 2e6 is 5e293, more than an integer type can hold; the negative case does the same below
// zero.
TEST_F(ThreeDRadarHdf5Test, AFirstFrequencyFarBeyondTheTransformStoresNoBin) {
  // The first bin of 1e300 Hz in 2 MHz steps is no index at all: every bin
  // lies beyond the transform, so the traces are silent.
  for (double minFrequency : {1e300, -1e300}) {
    SetUp();
    T3drFixture f;
    f.dims = {1, 1, 1, 1, 4};
    f.domain = "";
    f.dataAttributes = {{"minFrequency", minFrequency}, {"frequencyStep", 2e6}};
    // With every element set, a bin stored by mistake would make the traces non-zero.
    f.value = [](std::size_t) { return 1.0f; };
    Dialogs::QueueInput(std::string("50"));
    ASSERT_TRUE(Import(f));
    const auto traces = ReadProfile(Raw("GRID0001.DAT"));
    ASSERT_EQ(traces.size(), 1u);
    for (float v : traces[0].Samples)
      ASSERT_EQ(v, 0.0f);
  }
}

// xIndex counts scans from 1, so scan 2 marks the second trace of each channel. The category
// "None" gives marker 1 without a comment; a named category gives 101 and one comment line,
// written once although both channels carry the marker. Scan 9 lies behind the three scans and
// leaves no trace marked.
TEST_F(ThreeDRadarHdf5Test, EventsBecomeMarkers) {
  T3drFixture f;
  f.events = {{2, 1}, {3, 2}, {9, 1}};
  f.categories = {{1, "None"}, {2, "Pipe crossing"}};
  ASSERT_TRUE(Import(f));
  const auto traces = ReadProfile(Raw("GRID0001.DAT"));
  ASSERT_EQ(traces.size(), 6u);
  for (int l = 0; l < 2; ++l) {
    EXPECT_EQ(traces[static_cast<std::size_t>(l * 3)].Header.Marker, 0);
    EXPECT_EQ(traces[static_cast<std::size_t>(l * 3 + 1)].Header.Marker, 1);
    EXPECT_EQ(traces[static_cast<std::size_t>(l * 3 + 2)].Header.Marker, 101);
  }
  std::vector<std::string> comments;
  ASSERT_TRUE(platform::ReadTextLines(dir.file(kCommentFileName), comments));
  EXPECT_EQ(comments, std::vector<std::string>{"Pipe crossing"});
  // The tables are ordinary HDF5 tables.
  if (std::system("command -v h5dump >/dev/null 2>&1") == 0) {
    const std::string dump = dir.file("dump.txt");
    // The single quotes keep the shell from splitting paths that contain spaces. This part runs
    // only where h5dump is installed.
    ASSERT_EQ(
        std::system(
            ("h5dump -d /setup/eventCategories '" + Original("GRID0001.3dr") + "' > '" + dump + "'").c_str()),
        0);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(dump, lines));
    bool found = false;
    for (const std::string& line : lines)
      found = found || line.find("Pipe crossing") != std::string::npos;
    EXPECT_TRUE(found);
  }
}

TEST_F(ThreeDRadarHdf5Test, FilesThatAreNotRecordingsAreToldAndWriteNothing) {
  T3drFixture rank4;
  rank4.dims = {1, 3, 2, 4};
  EXPECT_FALSE(Import(rank4));
  EXPECT_EQ(Dialogs::LastText(), "Not five dimensions in dataset error!");
  EXPECT_TRUE(RawFiles().empty());

  // The step attribute is absent, which is reported like a step of zero.
  T3drFixture noStep;
  noStep.domain = "Frequency";
  noStep.dataAttributes = {{"minFrequency", 1e8}};
  EXPECT_FALSE(Import(noStep));
  EXPECT_EQ(Dialogs::LastText(), "frequency step <= 0 - error!");

  // A file that HDF5 cannot open and a file that does not exist give the same message.
  testsupport::WriteText(Original("TEXT0001.3dr"), "not an HDF5 file\n");
  EXPECT_FALSE(ImportFile("TEXT0001.3dr"));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning import file " + Original("TEXT0001.3dr"));
  EXPECT_FALSE(ImportFile("NONE0001.3dr"));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning import file " + Original("NONE0001.3dr"));
  EXPECT_TRUE(RawFiles().empty());
}

// Two limits share one message. The first extent has 1e17 elements, far beyond memory, and is
// declared without values. The second needs little memory, but its 70000 samples are too many for
// one trace.
TEST_F(ThreeDRadarHdf5Test, DimensionsBeyondMemoryOrTraceLengthAreRefused) {
  T3drFixture huge;
  huge.writeValues = false;
  huge.dims = {1000, 1000, 100000, 1000, 1000};
  T3drFixture longTrace;
  longTrace.dims = {1, 1, 1, 1, 70000};
  for (const T3drFixture& f : {huge, longTrace}) {
    SetUp();
    EXPECT_FALSE(Import(f));
    EXPECT_EQ(Dialogs::LastText(), "out of memory");
    EXPECT_TRUE(RawFiles().empty());
  }
}

// Runs over a directory of ordinary HDF5 files, taken from an environment variable or a default
// path, and is skipped when the directory is absent.
TEST_F(ThreeDRadarHdf5Test, OtherHdf5FilesAreNotRecordings) {
  const char* root = std::getenv("KORVEX_SAMPLES");
  const std::filesystem::path samples = std::filesystem::path(root ? root : "/work/shared/samples") / "hdf5";
  if (!std::filesystem::exists(samples)) GTEST_SKIP() << "no HDF5 samples in " << samples;
  int tried = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(samples)) {
    if (!e.is_regular_file()) continue;
    SetUp();
    // ImportFile takes a bare name, so the import directory has to follow each file into its
    // subdirectory.
    Settings.ImportDirectory = e.path().parent_path().string();
    EXPECT_FALSE(ImportFile(e.path().filename().string())) << e.path();
    EXPECT_EQ(Dialogs::LastText(), "error during assigning import file " + e.path().string());
    EXPECT_TRUE(RawFiles().empty());
    ++tried;
  }
  // Keeps an empty directory from passing as a success.
  EXPECT_GT(tried, 0);
}

} // namespace
