// SEG-2 files built byte by byte and the real ones of the sample folder,
// imported through the engine: descriptor strings, the sample formats, more
// traces than announced, resampling, a file in the other byte order and a
// trace cut short by the end of the file.
#include "ImportFixture.h"
#include "Seg2Bytes.h"

#include "exchange/ImportConversion.h"
#include "exchange/Seg2Reader.h"
#include "model/StartupGlobals.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>

using namespace importtest;
using platform::Dialogs;

namespace {

// Builds SEG-2 files in memory, runs them through the import and compares the profile on disk, the
// global Header and the last dialog text with expected values. Trace makes one trace, TSeg2Builder
// joins traces into a file, and Import writes it, chooses it, runs the import and reads back the
// profile that Written finds. The settings are globals, so a test changes them after SetUp and
// before the run. The tests of combined shots and of the sample folder choose their own files and
// call Run directly.
std::vector<double> Ramp(int n, double start = 1) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i)
    v.push_back(start + i);
  return v;
}

class Seg2ReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "SEG2";
    Header.TimeDimension = "ms";
    Header.SamplesPerTrace = 0;
    Seg2Reader = TSeg2ReaderState{};
    // With this on, descaling factors are applied to the samples; the sample-folder test turns it
    // off to get the stored values.
    ConversionRun.Dialog.ReadFileHeader = true;
    ConversionRun.Dialog.ReadTraceHeader = false;
    ConversionRun.Dialog.ReadMarkerEvent = true;
  }
  std::vector<TWrittenTrace> Import(const Bytes& file, bool expectOk = true) {
    testsupport::WriteAllBytes(Original("shot.sg2"), file);
    Choose({"shot.sg2"});
    const bool ok = Run(21);
    EXPECT_EQ(ok, expectOk) << Dialogs::LastText();
    // A refused run gives an empty vector without looking for a profile, so tests of a refusal
    // check the dialog text instead.
    return ok ? ReadProfile(Raw(Written())) : std::vector<TWrittenTrace>{};
  }
  // The profile the run wrote ("" when none).
  std::string Written() const {
    // The size check keeps substr from starting before the front of a short name. With several
    // profiles the first in the order of RawFiles is returned.
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return f;
    return "";
  }
  static TSeg2Trace Trace(std::vector<double> samples, std::vector<std::string> strings = {},
                          unsigned format = 2) {
    // The default of 0.001 s goes to the front, so an interval given by a test stands after it.
    // The descriptor then holds both, and the later one is expected to count.
    strings.insert(strings.begin(), "SAMPLE_INTERVAL 0.001");
    return TSeg2Trace{strings, std::move(samples), format};
  }
};

TEST_F(Seg2ReaderTest, DescriptorStringsSetIntervalCoordinatesMarkersAndScaling) {
  // The second trace has a factor of 3 and a stack of 2, so its stored 10, 11, 12, 13 must come
  // back times 1.5.
  const Bytes file = TSeg2Builder().Build(
      {"ACQUISITION_DATE 01/02/2020", "Y_AXIS TIME"},
      {Trace(Ramp(4), {"SAMPLE_INTERVAL 0.000031", "SOURCE_LOCATION 1.5 2 3", "RECEIVER_LOCATION 12.5",
                       "SPR_MARKER 7", "DELAY -0.002", "CHANNEL_NUMBER 9", "LINE_ID 4"}),
       Trace(Ramp(4, 10), {"SAMPLE_INTERVAL 0.000031", "SPR_MARKER 4", "DESCALING_FACTOR 3", "STACK 2"}),
       Trace(Ramp(4, 20), {"SAMPLE_INTERVAL 0.000031", "STACK_COUNT 1", "DESCALING_FACTOR 100"})},
      3);
  const auto traces = Import(file);
  ASSERT_EQ(traces.size(), 3u);
  // 0.000031 s is 0.031 ms, and the import is expected to settle on 1/32 ms.
  EXPECT_FLOAT_EQ(+Header.TimeIncrement, 0.03125f);
  const TTraceHeaderRecord& first = traces[0].Header;
  EXPECT_DOUBLE_EQ(+first.ShotX, 1.5);
  EXPECT_DOUBLE_EQ(+first.ShotZ, 3);
  EXPECT_DOUBLE_EQ(+first.ReceiverX, 12.5);
  EXPECT_DOUBLE_EQ(+first.ReceiverY, 0);
  // SPR_MARKER lands in different fields: the first trace, which has locations, gets its 7 as CmpX
  // and keeps Marker 0, while the second, which has none, gets its 4 as Marker.
  EXPECT_DOUBLE_EQ(+first.CmpX, 7);
  EXPECT_EQ(+first.Marker, 0);
  EXPECT_FLOAT_EQ(+first.TimeDelay, -2);
  EXPECT_EQ(+first.FieldTraceNumber, 9);
  EXPECT_EQ(+first.EnsembleNumber, 4);
  EXPECT_EQ(+traces[1].Header.Marker, 4);
  // "correct ampl.": descaling factor over the stack count
  EXPECT_EQ(traces[1].Samples, (std::vector<float>{15, 16.5, 18, 19.5}));
  // strings after "STACK_COUNT " are not read
  EXPECT_EQ(traces[2].Samples, (std::vector<float>{20, 21, 22, 23}));
}

TEST_F(Seg2ReaderTest, EverySampleFormat) {
  struct Case {
    unsigned format;
    std::vector<double> samples;
    std::vector<float> expected;
  };
  // Format 1 is tried at both ends of the 16-bit range, and -70000 in format 2 does not fit that
  // range. The vectors are compared exactly, so 1e-3, which has no exact binary form, is expected
  // as the nearest float.
  const std::vector<Case> cases = {
      {1, {-3, 7, 32767, -32768}, {-3, 7, 32767, -32768}},
      {2, {-70000, 5, 1, 2}, {-70000, 5, 1, 2}},
      {4, {0.25, -1.5, 3, 4}, {0.25, -1.5, 3, 4}},
      {5, {1e-3, -2.5, 8, 9}, {1e-3f, -2.5, 8, 9}},
      // 10 samples: two groups of four, the last two stay zero
      {3, {2, -4, 6, 8, 10, 12, 14, 16, 18, 20}, {2, -4, 6, 8, 10, 12, 14, 16, 0, 0}},
  };
  for (bool big : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "format " << c.format << (big ? " big-endian" : ""));
      // The setting follows the byte order of the file, because a big-endian file is refused
      // without it.
      ImportSettings.SwapDataBytes = big;
      const auto traces = Import(TSeg2Builder(big).Build({}, {Trace(c.samples, {}, c.format)}, 1));
      ASSERT_EQ(traces.size(), 1u);
      EXPECT_EQ(traces[0].Samples, c.expected);
    }
}

// Combined shots of different trace lengths: refused as they are, and with
// "check tracelength" the longest trace sets the length and the shorter
// ones end in zeros, whatever their sample format.
TEST_F(Seg2ReaderTest, CombinedShotsTakeTheLongestTraceWithCheckTraceLength) {
  StartupState.ConversionSequence = kSequenceCombine;
  for (unsigned format : {1u, 2u, 4u}) {
    SCOPED_TRACE(format);
    // Profiles of the previous format must go, or Written could find an old one.
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    testsupport::WriteAllBytes(Original("a.sg2"),
                               TSeg2Builder(false).Build({}, {Trace({1, 2, 3}, {}, format)}, 1));
    testsupport::WriteAllBytes(Original("b.sg2"),
                               TSeg2Builder(false).Build({}, {Trace({4, 5, 6, 7, 8}, {}, format)}, 1));
    Choose({"a.sg2", "b.sg2"});
    ImportSettings.CheckTraceLength = false;
    Header.SamplesPerTrace = 0;
    EXPECT_FALSE(Run(21));
    EXPECT_EQ(Dialogs::LastText(), "number of samples must be equal for all original files");
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    ImportSettings.CheckTraceLength = true;
    Header.SamplesPerTrace = 0;
    ASSERT_TRUE(Run(21)) << Dialogs::LastText();
    // Both shots go into one profile in the order they were chosen, the three samples of a.sg2
    // filled up to the five of b.sg2.
    const auto traces = ReadProfile(Raw(Written()));
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].Samples, (std::vector<float>{1, 2, 3, 0, 0}));
    EXPECT_EQ(traces[1].Samples, (std::vector<float>{4, 5, 6, 7, 8}));
  }
  // These globals outlive the test, so combining and the length check are switched off again.
  ImportSettings.CheckTraceLength = false;
  StartupState.ConversionSequence.clear();
}

// The last argument of Build is the announced count, 2 for files that hold three traces. A third
// trace of six samples is like the others and is read; one of eight samples ends the reading
// without failing the run.
TEST_F(Seg2ReaderTest, TracesBeyondTheAnnouncedCountAreReadWhileAlike) {
  const auto alike =
      Import(TSeg2Builder().Build({}, {Trace(Ramp(6)), Trace(Ramp(6, 7)), Trace(Ramp(6, 13))}, 2));
  ASSERT_EQ(alike.size(), 3u);
  EXPECT_FLOAT_EQ(alike[2].Samples[0], 13);
  const auto other =
      Import(TSeg2Builder().Build({}, {Trace(Ramp(6)), Trace(Ramp(6, 7)), Trace(Ramp(8, 13))}, 2));
  EXPECT_EQ(other.size(), 2u);
}

// With a step of 2 the second sample of each pair stays: 1, 2, 3, 4 becomes 2, 4. So 1000 samples
// give 500, and 1 ms becomes 2 ms.
TEST_F(Seg2ReaderTest, ResamplingKeepsEveryRthSampleAndWidensTheInterval) {
  ImportSettings.TimeResamplingEdit = "2";
  const auto traces = Import(TSeg2Builder().Build({}, {Trace(Ramp(1000))}, 1));
  ASSERT_EQ(traces.size(), 1u);
  ASSERT_EQ(traces[0].Samples.size(), 500u);
  EXPECT_FLOAT_EQ(traces[0].Samples[0], 2);
  EXPECT_FLOAT_EQ(traces[0].Samples[499], 1000);
  EXPECT_FLOAT_EQ(+Header.TimeIncrement, 2);
}

TEST_F(Seg2ReaderTest, BigEndianFileWithoutSwapBytesFailsAndWritesNothing) {
  const Bytes file = TSeg2Builder(true).Build({}, {Trace(Ramp(50))}, 1);
  Import(file, false);
  EXPECT_EQ(Dialogs::LastText(), kSeg2SwapBytesMessage);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(RawFiles(), std::vector<std::string>{});
}

TEST_F(Seg2ReaderTest, TraceCutShortByTheEndOfTheFileIsNotWritten) {
  Bytes file = TSeg2Builder().Build({}, {Trace(Ramp(20)), Trace(Ramp(20, 21))}, 2);
  // Format 2 takes four bytes a sample, so this removes the last two samples of the second trace.
  // The first is whole, and the run still succeeds with it.
  file.resize(file.size() - 8);
  const auto traces = Import(file);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_FLOAT_EQ(traces[0].Samples[19], 20);
  // Only a cut trace: no profile at all.
  Bytes only = TSeg2Builder().Build({}, {Trace(Ramp(20))}, 1);
  only.resize(only.size() - 8);
  // The profile of the first import has to go, or Written would still find it after the second.
  for (const std::string& f : RawFiles())
    std::filesystem::remove(Raw(f));
  Import(only, false);
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("shot.sg2"));
  EXPECT_EQ(Written(), "");
}

TEST_F(Seg2ReaderTest, ImpossibleDescriptorSizesAreRefused) {
  TSeg2Trace negative = Trace(Ramp(4));
  negative.DeclaredSamples = -5;
  Import(TSeg2Builder().Build({}, {negative}, 1), false);
  EXPECT_EQ(Dialogs::LastText(), kSeg2HeaderCheckMessage);
  // A descriptor claiming more samples than the file holds yields no trace.
  TSeg2Trace huge = Trace(Ramp(4));
  // This still fits a signed 32-bit integer, but at four bytes a sample it asks for 8000000000
  // bytes, which no longer fits 32 bits. Unlike the negative count it is not caught by the header
  // check but by the end of the file.
  huge.DeclaredSamples = 2000000000;
  Import(TSeg2Builder().Build({}, {huge}, 1), false);
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("shot.sg2"));
}

// The real files of the sample folder against the values an independent
// reader gives.
TEST_F(Seg2ReaderTest, RealFilesOfTheSampleFolder) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty()) GTEST_SKIP() << "no sample folder ../shared/samples";
  struct Case {
    std::string folder, name;
    std::size_t traces, samples;
    float interval;
    std::vector<float> first;
    std::vector<float> mid; // from 0-based sample 750 (first file) or 1024
  };
  const std::vector<Case> cases = {
      {"seg2/jpvantassel+swprocess/wghs",
       "10.dat",
       24,
       1500,
       1.0f,
       {50.1836f, 54.1597f, 54.7341f, 55.4136f},
       {198.5357f, 286.6595f, 343.6508f, 366.6849f}},
      {"seg2/obspy+obspy/data",
       "20180307_031245000.0.seg2",
       1,
       2048,
       0.125f,
       {-20, -22, -27, -32},
       {-1423, -1298, -1175, -1058}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings.ImportDirectory = samples + "/" + c.folder;
    if (!std::filesystem::exists(Settings.ImportDirectory + "/" + c.name)) GTEST_SKIP() << "sample missing";
    Header.TimeDimension = "ms";
    Header.SamplesPerTrace = 0;
    // The reference values are the stored samples, without descaling.
    ConversionRun.Dialog.ReadFileHeader = false;
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    Choose({c.name});
    ASSERT_TRUE(Run(21)) << Dialogs::LastText();
    const auto traces = ReadProfile(Raw(Written()));
    ASSERT_EQ(traces.size(), c.traces);
    ASSERT_EQ(traces[0].Samples.size(), c.samples);
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, c.interval);
    // The reference values have at most four decimals, hence a tolerance instead of equality.
    for (std::size_t i = 0; i < c.first.size(); ++i)
      EXPECT_NEAR(traces[0].Samples[i], c.first[i], 1e-3) << "sample " << i + 1;
    // The trace count tells the two files apart: 24 traces mean the middle of 1500 samples, one
    // trace the middle of 2048.
    const std::size_t midStart = c.traces == 1 ? 1024 : 750;
    for (std::size_t i = 0; i < c.mid.size(); ++i)
      EXPECT_NEAR(traces[0].Samples[midStart + i], c.mid[i], 1e-3) << "sample " << midStart + i + 1;
  }
}

} // namespace
