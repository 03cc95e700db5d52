// SES files built byte by byte and imported through the engine: samples
// halved from unsigned words, time values from the delay, window and
// divisor (0 counting as 2), coordinates from the text fields, two channels
// into two profiles, and files cut short.
#include "ImportFixture.h"
#include "SeismographBytes.h"

#include "exchange/SesReader.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// Builds SES files in memory, runs them through the import and checks the profiles read back.
// Import writes the bytes under one fixed name, selects that file and runs the conversion;
// DataFiles then lists the profiles written, which ReadProfile turns into traces. Header is shared
// global state, so its values are checked right after the call that set them.
class SesReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "SES";
  }
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> files;
    // The length test comes first because substr would throw on a name shorter than four
    // characters.
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") files.push_back(f);
    return files;
  }
  // A second call overwrites shot.ses but leaves earlier profiles in place, so a test that imports
  // twice has to remove them itself.
  bool Import(const Bytes& file) {
    testsupport::WriteAllBytes(Original("shot.ses"), file);
    Choose({"shot.ses"});
    return Run(36);
  }
};

// Start is delay * 2000 / divisor and the increment is window * 2000 / divisor / 480. With divisor
// 4, delay -2 gives -1000 and window 240 gives 120000 / 480 = 250.
TEST_F(SesReaderTest, TimeValuesOfDelayWindowAndDivisor) {
  struct Case {
    unsigned Divisor;
    std::int32_t Delay, Window;
    double Start, Increment;
  } cases[] = {{0, 4, 240, 4000, 500}, {2, 4, 240, 4000, 500}, {4, -2, 240, -1000, 250}, {8, 0, 960, 0, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Divisor);
    TSesRecordHeader r;
    r.Delay = c.Delay;
    r.Window = c.Window;
    r.Divisor = static_cast<std::uint16_t>(c.Divisor);
    ApplySesTimes(r);
    EXPECT_EQ(Header.SamplesPerTrace, 480);
    EXPECT_DOUBLE_EQ(Header.StartTime, c.Start);
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, c.Increment);
  }
}

TEST_F(SesReaderTest, OneChannelRecordsBecomeTracesOfHalvedWords) {
  TSesRecord a;
  a.Channel1 = {0xFFFF, 7, 2};
  TSesRecord b = a;
  // The literal is split so that the zero and the digits after it are not read as the octal escape
  // \025. The explicit length 6 keeps the characters behind the zero, and the field then reads as
  // 4.25.
  b.X = std::string(" 4.\0"
                    "25",
                    6); // zero bytes are dropped
  b.Y = "north";
  b.Channel1 = {100};
  ASSERT_TRUE(Import(SesFile({a, b}))) << Dialogs::LastText();
  ASSERT_EQ(DataFiles().size(), 1u);
  const auto traces = ReadProfile(Raw(DataFiles()[0]));
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(Header.SamplesPerTrace, 480);
  EXPECT_FLOAT_EQ(+Header.TimeIncrement, 500);
  EXPECT_FLOAT_EQ(traces[0].Samples[0], 32767);
  EXPECT_FLOAT_EQ(traces[0].Samples[1], 3);
  EXPECT_FLOAT_EQ(traces[0].Samples[2], 1);
  EXPECT_FLOAT_EQ(traces[1].Samples[0], 50);
  EXPECT_DOUBLE_EQ(traces[0].Header.ReceiverX, 12.5);
  EXPECT_DOUBLE_EQ(traces[0].Header.ShotY, -3);
  EXPECT_DOUBLE_EQ(traces[1].Header.ReceiverX, 4.25);
  EXPECT_DOUBLE_EQ(traces[1].Header.ReceiverY, 0); // no number in the field
}

// Values differ by record and channel, so a swapped channel or a shifted record shows up. For k =
// 2 the words 40 and 80 become 20 and 40.
TEST_F(SesReaderTest, TwoChannelsGoToTwoProfilesWithTheirOwnSamples) {
  std::vector<TSesRecord> records;
  for (unsigned k = 1; k <= 3; ++k) {
    TSesRecord r;
    r.Channels = 2;
    r.X = std::to_string(k);
    r.Channel1 = {20 * k};
    r.Channel2 = {0xFFFF, 40 * k};
    records.push_back(r);
  }
  ASSERT_TRUE(Import(SesFile(records))) << Dialogs::LastText();
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 2u);
  const auto first = ReadProfile(Raw(files[0]));
  EXPECT_EQ(Header.TraceCount, 3);
  const auto second = ReadProfile(Raw(files[1]));
  EXPECT_EQ(Header.TraceCount, 3);
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  for (unsigned k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(first[k - 1].Samples[0], 10.0f * k);
    EXPECT_FLOAT_EQ(second[k - 1].Samples[0], 32767);
    EXPECT_FLOAT_EQ(second[k - 1].Samples[1], 20.0f * k);
    EXPECT_DOUBLE_EQ(second[k - 1].Header.ReceiverX, k);
  }
}

TEST_F(SesReaderTest, FileCutShortKeepsWholeRecordsAndAnEmptyFileWritesNothing) {
  TSesRecord r;
  r.Channels = 2;
  r.Channel1 = {2};
  r.Channel2 = {4};
  Bytes file = SesFile({r, r});
  // The loss of ten bytes costs record 2 in both profiles, although its channel 1 is still whole.
  file.resize(file.size() - 10); // channel 2 of record 2 cut short
  ASSERT_TRUE(Import(file)) << Dialogs::LastText();
  for (const std::string& f : DataFiles()) {
    const auto traces = ReadProfile(Raw(f));
    EXPECT_EQ(traces.size(), 1u) << f;
  }
  // Without this the emptiness check below would find the first import's profiles.
  for (const std::string& f : DataFiles())
    std::filesystem::remove(Raw(f));

  Bytes shortFile = SesFile({r});
  shortFile.resize(128 + 256 + 100);
  EXPECT_FALSE(Import(shortFile));
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("shot.ses"));
  EXPECT_TRUE(DataFiles().empty());
}

} // namespace
