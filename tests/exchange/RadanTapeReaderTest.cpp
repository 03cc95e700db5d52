// RADAN recordings read off tape images: header checks and limits, scan
// decoding per channel, the saved profiles, the file list of "save files"
// and the directory dates.
#include "ImportFixture.h"
#include "TapeImageBytes.h"

#include "exchange/RadanTapeReader.h"

using namespace importtest;
using namespace tapetest;
using platform::Dialogs;

namespace {

TEST(RadanTapeListTest, SaveFileListsAndDirectoryDates) {
  struct Case {
    const char* text;
    std::vector<int> files;
  };
  // A descending range such as 5-3 gives no numbers at all, and the comma is the separator: in 4;5
  // the semicolon costs the 4 and just 5 comes out. The trailing comma in the last case adds no
  // empty entry.
  const Case cases[] = {{"3-5,7", {3, 4, 5, 7}}, {"5-3", {}}, {"4;5", {5}}, {"12", {12}}, {"1,2,", {1, 2}}};
  for (const Case& c : cases)
    EXPECT_EQ(ParseTapeFileList(c.text), c.files) << c.text;
  // The four bytes are a DOS time and date, low byte first. The date word 0x1EA5 splits into year
  // 15 counted from 1980, month 5 and day 5; the time word 0x9560 gives hour 18, minute 43 and
  // second 0.
  EXPECT_EQ(FormatTapeDate(0x60, 0x95, 0xA5, 0x1E), "1995-05-05 18:43:00");
  // Zero bytes are formatted without a validity check, so month and day come out as 00.
  EXPECT_EQ(FormatTapeDate(0, 0, 0, 0), "1980-00-00 00:00:00");
  TTapeDirectoryEntry e{};
  // The two number columns of the listing come from bytes 0 and 15, the name starts at byte 1, and
  // the zeroed date bytes give the 1980 text.
  e[0] = e[15] = 3;
  std::memcpy(&e[1], "LINE", 4);
  EXPECT_EQ(TapeDirectoryLine(e), "         3         3  LINE  1980-00-00 00:00:00");
}

class RadanTapeReaderTest : public ImportTest {
protected:
  // Settings and Header are shared state, so each test starts from the same values; they are set
  // after the base SetUp so that it cannot replace them. A test that needs another scaling changes
  // it before it calls Read.
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportReadStartTime = false;
    Header.MarkerFlag = 1;
    Header.InputScaling = 1;
    ImportSettings.CheckExistingFiles = false;
  }
  // The outer list holds tape files and each inner list the blocks of one file. The path is the
  // same for each call, so a test works with one image at a time.
  std::string Image(const std::vector<TapeFile>& files) {
    const std::string path = dir.file("tape.tap");
    WriteTapeImage(path, files);
    return path;
  }
  // Reads tape file 1 of the image; save writes its profiles.
  bool Read(const std::string& image, bool save, TRadanTapeOptions options = {}) {
    platform::TTapeImageTransport tape(image);
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function that returns bool.
    EXPECT_EQ(tape.Open(), 0);
    TRadanTapeHooks hooks;
    // The hook keeps the column number and the sample count of each drawn column. Both lists grow
    // over repeated calls of Read within a test.
    hooks.DrawColumn = [this](int column, const std::vector<float>& s) {
      columns.push_back(column);
      columnSizes.push_back(static_cast<int>(s.size()));
    };
    TRadanTapeReader reader(tape, hooks, options);
    // The reader reports through both flags: a header may have been read and the file still have
    // failed, so success needs the first set and the second clear.
    bool headerRead = false, failed = false;
    reader.ReadTapeFile(1, save, headerRead, failed);
    // The reader ends with this function, so the values that the tests check are copied into the
    // fixture.
    status = reader.StatusText();
    channels = reader.ChannelCount();
    return headerRead && !failed;
  }
  std::vector<int> columns, columnSizes;
  std::string status;
  int channels = 0;
};

TEST_F(RadanTapeReaderTest, HeaderChecksAndTheSampleLimit) {
  struct Case {
    int samples, bits;
    float range;
    bool ok;
    int kept;
  };
  // The limits are tried on both sides: 16000 samples pass and 16001 do not, and 33 bits, a range
  // of 32001 or no samples are refused. A trace of 16000 samples is accepted but cut to 8192.
  const Case cases[] = {{16001, 16, 50, false, 0},  {16000, 16, 50, true, 8192}, {256, 33, 50, false, 0},
                        {256, 16, 32001, false, 0}, {0, 16, 50, false, 0},       {256, 8, 50, true, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    TTapeHeader h;
    h.Samples = c.samples;
    h.Bits = c.bits;
    h.Range = c.range;
    h.Text = std::string(45, 'a');
    platform::TTapeImageTransport tape(Image({{HeaderBlock(h)}}));
    ASSERT_EQ(tape.Open(), 0);
    TRadanTapeReader reader(tape, {}, {});
    // The return value is true for a refused header as well; a caller learns of the refusal from
    // the status text alone.
    ASSERT_TRUE(reader.ReadTapeHeader(1));
    EXPECT_EQ(reader.StatusText().empty(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(reader.StatusText(), kTapeHeaderDamagedMessage);
      continue;
    }
    EXPECT_EQ(Header.SamplesPerTrace, c.kept);
    // The time range shrinks with the cut so that the sample interval stays the same: 8192 * 50 /
    // 16000 = 25.6.
    EXPECT_FLOAT_EQ(Header.TimeRange, c.kept * 50.0f / c.samples);
    EXPECT_EQ(reader.TapeFileName(), "PROFIL01");
    // Seven fixed lines come first, then two for each comment line, the text ahead of its number:
    // entry 11 is the third text and entry 12 its number.
    const auto listing = reader.HeaderListing(1);
    EXPECT_EQ(listing[0], "Header of File 1;");
    EXPECT_EQ(listing[3], "# of Channels: 1");
    // 45 characters: lines of 20, 20 and 5.
    ASSERT_EQ(listing.size(), 7u + 6u);
    EXPECT_EQ(listing[11], "aaaaa");
    EXPECT_EQ(listing[12], "Comment #: 3;");
    // Reading the header also fills the directory entry with the number of the tape file, here 1.
    EXPECT_EQ(TapeDirectoryLine(TapeDirectory.Entries[1]),
              "         1         1  PROFIL01  1995-05-05 18:43:00");
  }
}

TEST_F(RadanTapeReaderTest, TheTextAfterTheRangeGainBlockStillReachesTheComments) {
  TTapeHeader h;
  Block b = HeaderBlock(h);
  // A range-gain block (a count word and three gains) ahead of the text.
  PutWord(b, 40, 128);
  // The block size is the count word plus three gains of four bytes: 2 + 3 * 4 = 14. The text
  // therefore starts at 128 + 14 = 142, the offset stored at byte 44.
  PutWord(b, 42, 14);
  PutWord(b, 128, 3);
  for (int k = 0; k < 3; ++k)
    PutFloat(b, 130 + 4 * k, 10.0f * (k + 1));
  const std::string text = "survey north";
  PutWord(b, 44, 142);
  PutWord(b, 46, static_cast<int>(text.size()));
  std::memcpy(&b[142], text.data(), text.size());
  platform::TTapeImageTransport tape(Image({{b}}));
  ASSERT_EQ(tape.Open(), 0);
  TRadanTapeReader reader(tape, {}, {});
  ASSERT_TRUE(reader.ReadTapeHeader(1));
  EXPECT_TRUE(reader.StatusText().empty());
  // The 12 characters fit in one comment line of 20, so the second must stay empty; gain bytes
  // taken for text would show up here.
  EXPECT_EQ(Header.HeaderCommentLines[0], "survey north");
  EXPECT_TRUE(Header.HeaderCommentLines[1].empty());
}

TEST_F(RadanTapeReaderTest, OneChannelSavedWithTheIncrementFromTheCoordinates) {
  TTapeHeader h;
  h.Samples = 256;
  // Scan and sample numbers count from 1. Word 2 is 40000, which would decode to 7232, so the zero
  // expected below proves that the reader blanks the first two samples.
  const auto word = [](int scan, int i) { return i == 2 ? 40000 : 32768 + scan * 10 + i; };
  const std::string image = Image({{HeaderBlock(h), WordScans(2, 256, word), WordScans(2, 256, word, 3)}});
  // Four traces over 0 to 6 have three intervals, so the trace increment becomes 6 / 3 = 2 and is
  // not taken from the scans per metre in the header.
  Header.ProfileDirection = "X";
  Header.XStart = 0;
  Header.XEnd = 6;
  ASSERT_TRUE(Read(image, true)) << status;
  const auto traces = ReadProfile(Raw("PROFIL01.DAT"));
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(Header.SamplesPerTrace, 256);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 50.0f / 256);
  EXPECT_FLOAT_EQ(Header.PlotScale, 0.0625f);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 2.0f);
  for (int t = 1; t <= 4; ++t) {
    const auto& s = traces[static_cast<std::size_t>(t - 1)];
    EXPECT_EQ(s.Header.TraceNumber, t);
    EXPECT_EQ(s.Samples[0], 0);
    EXPECT_EQ(s.Samples[1], 0);
    // Index 9 is sample 10: the word 32768 + t * 10 + 10 loses its offset of 32768.
    EXPECT_EQ(s.Samples[9], t * 10 + 10);
  }
  EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(std::filesystem::exists(Raw("MESSROH.PAR")));
}

TEST_F(RadanTapeReaderTest, TwoChannelsSplitAndBlankScansAreNotCounted) {
  TTapeHeader h;
  h.Samples = 128;
  h.Channels = 2;
  // Scans alternate channels; the recording ends in two blank scans that
  // are not counted.
  const auto word = [](int scan, int i) { return scan >= 7 ? 32768 : 32768 + scan * 100 + i; };
  const std::string image =
      Image({{HeaderBlock(h), HeaderBlock(h), WordScans(4, 128, word), WordScans(4, 128, word, 5)}});
  ASSERT_TRUE(Read(image, true)) << status;
  EXPECT_EQ(channels, 2);
  std::vector<std::string> data;
  // The names of the channel files are not assumed; the checks rely on the first channel being
  // listed first. The length test keeps size() - 4 from wrapping round for short names.
  for (const std::string& f : RawFiles())
    if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") data.push_back(f);
  ASSERT_EQ(data.size(), 2u);
  const auto first = ReadProfile(Raw(data[0])), second = ReadProfile(Raw(data[1]));
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(Header.TraceCount, 3);
  for (int t = 0; t < 3; ++t) {
    // Channel 1 takes scans 1, 3 and 5 and channel 2 takes 2, 4 and 6, so the first traces hold
    // 105 and 205 at sample 5.
    EXPECT_EQ(first[static_cast<std::size_t>(t)].Samples[4], (2 * t + 1) * 100 + 5);
    EXPECT_EQ(second[static_cast<std::size_t>(t)].Samples[4], (2 * t + 2) * 100 + 5);
    EXPECT_EQ(second[static_cast<std::size_t>(t)].Header.TraceNumber, t + 1);
  }
  // Both channels are drawn in one column, one below the other: 2 * 128 samples.
  EXPECT_EQ(columnSizes.front(), 256);
}

TEST_F(RadanTapeReaderTest, EachChannelIsSavedWithItsOwnHeader) {
  TTapeHeader first, second;
  first.Samples = second.Samples = 128;
  first.Channels = second.Channels = 2;
  first.Range = 50;
  first.ScansPerMetre = 4;
  first.Text = "antenna one";
  second.Range = 80;
  second.ScansPerMetre = 10;
  second.Text = "antenna two";
  const auto word = [](int scan, int i) { return 32768 + scan * 100 + i; };
  ASSERT_TRUE(Read(Image({{HeaderBlock(first), HeaderBlock(second), WordScans(4, 128, word)}}), true))
      << status;
  std::vector<std::string> data;
  for (const std::string& f : RawFiles())
    if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") data.push_back(f);
  ASSERT_EQ(data.size(), 2u);
  // The increment is the inverse of the scans per metre: 1 / 4 = 0.25 and 1 / 10 = 0.1.
  const struct {
    float range, increment;
    const char* comment;
  } expected[] = {{50, 0.25f, "antenna one"}, {80, 0.1f, "antenna two"}};
  for (std::size_t c = 0; c < 2; ++c) {
    SCOPED_TRACE(data[c]);
    // Header holds the values of one profile at a time, so it is loaded from each saved file
    // before the comparison.
    ReadHeaderOf(Raw(data[c]));
    EXPECT_FLOAT_EQ(Header.TimeRange, expected[c].range);
    EXPECT_FLOAT_EQ(Header.TimeIncrement, expected[c].range / 128);
    EXPECT_FLOAT_EQ(Header.TraceIncrement, expected[c].increment);
    EXPECT_EQ(Header.HeaderCommentLines[0], std::string(expected[c].comment).substr(0, 20));
  }
}

TEST_F(RadanTapeReaderTest, OneHeaderServesEveryChannelWithSingleHeader) {
  TTapeHeader h;
  h.Samples = 128;
  h.Channels = 2;
  const auto word = [](int scan, int i) { return 32768 + scan * 100 + i; };
  TRadanTapeOptions single;
  // Without this option a recording of two channels carries two header blocks; with it the scans
  // follow the first one directly.
  single.SingleHeader = true;
  ASSERT_TRUE(Read(Image({{HeaderBlock(h), WordScans(4, 128, word)}}), true, single)) << status;
  std::vector<std::string> data;
  for (const std::string& f : RawFiles())
    if (f.size() > 4 && f.substr(f.size() - 4) == ".DAT") data.push_back(f);
  ASSERT_EQ(data.size(), 2u);
  const auto second = ReadProfile(Raw(data[1]));
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(Header.SamplesPerTrace, 128);
  // Scan 4 is the second trace of channel 2, hence 4 * 100 + 5.
  EXPECT_EQ(second[1].Samples[4], 405);
}

TEST_F(RadanTapeReaderTest, EightBitSamplesAreScaledAndClipped) {
  TTapeHeader h;
  h.Samples = 256;
  h.Bits = 8;
  // 128 is the zero level of 8-bit samples, so the bytes not set below decode to 0.
  Block scans(kTapeBlockBytes, 128);
  for (int i = 2; i < 256; ++i)
    scans[static_cast<std::size_t>(i)] = 255;
  // Byte 5 of the second scan, two steps above zero: 2 * 16 * 20 = 640. The 255 in the first scan
  // would give 127 * 16 * 20 = 40640 and is clipped to 32765.
  scans[256 + 5] = 130;
  Header.InputScaling = 20;
  ASSERT_TRUE(Read(Image({{HeaderBlock(h), scans}}), true)) << status;
  const auto traces = ReadProfile(Raw("PROFIL01.DAT"));
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].Samples[5], 32765);
  EXPECT_EQ(traces[1].Samples[5], 640);
}

// What the reader cannot decode leaves the project as it was.
TEST_F(RadanTapeReaderTest, UndecodableFilesAreRefusedAndWriteNothing) {
  struct Case {
    const char* name;
    TapeFile file;
  };
  TTapeHeader good;
  good.Samples = 128;
  good.Channels = 2;
  // The first header is good and just the second is damaged, so each channel's header has to be
  // checked before a profile is written.
  TTapeHeader damaged = good;
  damaged.Samples = 16001;
  TTapeHeader odd;
  odd.Samples = 300;
  TTapeHeader wide;
  wide.Samples = 128;
  wide.Bits = 32;
  const auto word = [](int scan, int i) { return 32768 + scan + i; };
  const Case cases[] = {
      {"damaged second channel header", {HeaderBlock(good), HeaderBlock(damaged), WordScans(4, 128, word)}},
      {"scans across blocks", {HeaderBlock(odd), WordScans(1, 300, word)}},
      {"32-bit scans", {HeaderBlock(wide), WordScans(2, 256, word)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Read(Image({c.file}), true));
    EXPECT_EQ(status, kTapeHeaderDamagedMessage);
    // front() is evaluated only if the expectation fails, when the list has an entry.
    EXPECT_TRUE(RawFiles().empty()) << RawFiles().front();
  }
}

} // namespace
