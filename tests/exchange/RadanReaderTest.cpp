/*
 * Checks the import of RADAN .DZT files, from the channel headers through the gain, text and
 * marker handling to the scaled samples. DztHeader and the Scan functions build a file in memory,
 * Open writes and opens it, ReadHeaders runs the header phase, and ReadAll then fetches scan after
 * scan. The calls need that order, because the header phase leaves the file positioned at the
 * first scan. Options go in and results come out through the globals ConversionRun, Settings,
 * Header and TraceIo, so tests with several files call SetUp again before each one.
 */
#include "exchange/RadanReader.h"

#include "ReaderTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

using platform::Dialogs;
using testsupport::TempDir;

namespace {

using importtest::Append;
using importtest::Bytes;
using importtest::Put16;
using importtest::Put32;
using importtest::PutFloat;

// One channel header as a .DZT file holds it.
struct DztHeader {
  // The defaults describe one channel of 100 words of 16 bits, so a scan takes 200 bytes, and the
  // data follow directly behind a header of 1024 bytes.
  unsigned dataOffset = 1024, samples = 100, bits = 16;
  float scansPerSecond = 50, scansPerMetre = 20, metresPerMark = 0, position = 0, range = 100;
  unsigned char created[4] = {0x93, 0x7C, 0x21, 0x5A};
  unsigned rangeGainOffset = 0, rangeGainSize = 0, textOffset = 0, textSize = 0, historyOffset = 0,
           historySize = 0, channels = 1;
  // Bytes from offset 128 on (the variable area).
  Bytes area;

  Bytes Build() const {
    // The fixed fields and the variable area's start need 128 bytes, so a smaller dataOffset does
    // not shrink the buffer. Area bytes that reach past the header's end are cut off rather than
    // running into the scans.
    Bytes b(std::max(dataOffset, 128u), 0);
    Put16(b, 0, 0x00FF);
    Put16(b, 2, dataOffset);
    Put16(b, 4, samples);
    Put16(b, 6, bits);
    PutFloat(b, 10, scansPerSecond);
    PutFloat(b, 14, scansPerMetre);
    PutFloat(b, 18, metresPerMark);
    PutFloat(b, 22, position);
    PutFloat(b, 26, range);
    std::memcpy(b.data() + 32, created, 4);
    Put16(b, 40, rangeGainOffset);
    Put16(b, 42, rangeGainSize);
    Put16(b, 44, textOffset);
    Put16(b, 46, textSize);
    Put16(b, 48, historyOffset);
    Put16(b, 50, historySize);
    Put16(b, 52, channels);
    for (std::size_t i = 0; i < area.size() && 128 + i < b.size(); ++i)
      b[128 + i] = area[i];
    return b;
  }
};

// A scan of 16-bit words: all at the zero level 32768, the mark in word 2.
Bytes Scan16(unsigned samples, unsigned mark, unsigned fill = 32768) {
  // The mark goes to index 1, the second sample, where the reader looks for it. A test passes 0 or
  // the zero level here when it wants an unmarked scan.
  Bytes b(2 * samples);
  for (unsigned i = 0; i < samples; ++i)
    Put16(b, 2 * i, i == 1 ? mark : fill);
  return b;
}
Bytes Scan8(unsigned samples, unsigned mark, unsigned fill = 128) {
  // The zero level of 8-bit data is 128, so the default fill reads as 0. At least two samples are
  // needed, since b[1] is written without a check.
  Bytes b(samples, static_cast<unsigned char>(fill));
  b[1] = static_cast<unsigned char>(mark);
  return b;
}
Bytes Scan32(unsigned samples, std::uint32_t mark, std::int32_t fill) {
  // The samples rise by one from fill, so each position has its own value and a shifted read can
  // be noticed. Signed values are stored as they are; unlike the shorter formats, these have no
  // zero level to subtract.
  Bytes b(4 * samples);
  for (unsigned i = 0; i < samples; ++i)
    Put32(b, 4 * i, i == 1 ? mark : static_cast<std::uint32_t>(fill + static_cast<std::int32_t>(i)));
  return b;
}

class RadanReaderTest : public importtest::ImportReaderTest {
protected:
  void SetUp() override {
    ImportReaderTest::SetUp();
    ConversionRun.Dialog.ReadFileHeader = false; // "ignore 2.traceincr." off
    ConversionRun.ReadTraceIncFlag = true;
  }

  void Open(const Bytes& bytes) {
    // Several tests open a second file under the same name, so the previous one is closed before
    // its content is replaced.
    ConversionRun.InputFile.Close();
    const std::string name = dir.file("FILE0001.DZT");
    testsupport::WriteAllBytes(name, bytes);
    ConversionRun.InputFile.Assign(name);
    ASSERT_TRUE(ConversionRun.InputFile.OpenRead(1));
  }
  bool ReadHeaders() {
    bool failed = true;
    ReadRadanHeaders(failed);
    return !failed;
  }
  struct Scan {
    std::int16_t marker;
    std::vector<float> samples;
  };
  std::vector<Scan> ReadAll() {
    // ReadRadanScan returns false when no whole scan is left. The marker and samples are copied at
    // once, because the next scan reuses the same buffers.
    return ReadEveryTrace([] { return ReadRadanScan(); },
                          [] {
                            return Scan{TraceIo.TraceHeader().Marker, CurrentSamples()};
                          });
  }
};

} // namespace

TEST_F(RadanReaderTest, OneChannelHeaderValues) {
  // Makes the header's position field of 5 count as StartTime.
  ConversionRun.ReadStartTimeFlag = true;
  DztHeader h;
  h.samples = 512;
  h.position = 5;
  h.metresPerMark = 0.5f;
  Bytes file = h.Build();
  for (int s = 0; s < 3; ++s)
    Append(file, Scan16(512, 0));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_FLOAT_EQ(Header.TimeRange, 100.0f);
  // The range of 100 is divided by the number of samples, 512, not by the 511 gaps between them.
  // The trace increment is the inverse of the scans per metre, 1 / 20 = 0.05.
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 100.0f / 512);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.05f);
  EXPECT_FALSE(ConversionRun.TraceIncrementMissing);
  EXPECT_FLOAT_EQ(Header.PlotScale, 0.0625f);
  EXPECT_EQ(Header.DataFormatCode, 2);
  EXPECT_DOUBLE_EQ(Header.StartTime, 5.0);
  EXPECT_FLOAT_EQ(Header.ScansPerSecond, 50.0f);
  EXPECT_FLOAT_EQ(Header.DistancePerTick, 0.5f);
  EXPECT_EQ(Header.AcquisitionDate, "2025-01-01 15:36:38");
  EXPECT_EQ(ConversionRun.ChannelCount, 1);
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 1024);
  EXPECT_EQ(ReadAll().size(), 3u);
}

TEST_F(RadanReaderTest, TraceIncrementByUnitAndWithoutScansPerMetre) {
  // 20 scans per metre are one every 0.05 m, which is 5 in centimetres.
  Header.DistanceDimension = "CM";
  DztHeader h;
  Bytes file = h.Build();
  Append(file, Scan16(100, 0));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 5.0f);

  SetUp();
  // Without scans per metre no distance can be derived: the increment falls back to 1 and is
  // flagged as missing.
  h.scansPerMetre = 0;
  file = h.Build();
  for (int s = 0; s < 7; ++s)
    Append(file, Scan16(100, 0));
  file.resize(file.size() + 50); // a partial scan does not count
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
  EXPECT_TRUE(ConversionRun.TraceIncrementMissing);
  // The file holds 1024 bytes of header, 7 * 200 bytes of scans and 50 more. Dividing the 1450
  // data bytes by 200 gives 7.25, and only the whole scans count.
  EXPECT_EQ(ConversionRun.ScanCount, 7);
}

TEST_F(RadanReaderTest, ThirtyTwoBitDataStartAt131072) {
  DztHeader h;
  h.dataOffset = 128;
  h.bits = 32;
  h.samples = 10;
  Bytes file = h.Build();
  // The gap between the header and the data is filled with 0xEE, so a reader that starts too early
  // gets values far from those expected.
  file.resize(131072, 0xEE);
  Append(file, Scan32(10, 0, 1000));
  Append(file, Scan32(10, 0, -50));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_TRUE(ConversionRun.RadanLargeHeader);
  // The stored offset of 128 is replaced by 1024, while the scans are still read from 131072, as
  // the position below shows.
  EXPECT_EQ(ConversionRun.RadanDataOffset, 1024);
  EXPECT_EQ(Header.DataFormatCode, 3);
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 131072);
  Header.InputScaling = 0.5f;
  auto scans = ReadAll();
  ASSERT_EQ(scans.size(), 2u);
  // Samples 1 and 2 take the value of sample 3.
  EXPECT_FLOAT_EQ(scans[0].samples[0], 501.0f);
  EXPECT_FLOAT_EQ(scans[0].samples[1], 501.0f);
  EXPECT_FLOAT_EQ(scans[0].samples[2], 501.0f);
  EXPECT_FLOAT_EQ(scans[0].samples[9], 504.5f);
  EXPECT_FLOAT_EQ(scans[1].samples[9], -20.5f);
}

TEST_F(RadanReaderTest, GainBlocksGiveGainPoints) {
  struct Case {
    const char* name;
    int values;
    bool history;
    int expectedCount;
    // The points are spread evenly from 0 to the range of 50, so the step is 50 / (count - 1):
    // 12.5 for 5 points, 50 / 9 for 10 and 25 for 3.
    float step;
  } cases[] = {
      {"range gain 5", 5, false, 5, 12.5f},
      {"range gain 10", 10, false, 10, 50.0f / 9},
      {"history 3", 3, true, 3, 25.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    DztHeader h;
    h.range = 50;
    h.area.assign(896, 0);
    if (c.history) {
      h.historyOffset = 200;
      h.historySize = 40;
      // In the history block a ';' comes before a two-byte count, which is followed by the gain
      // values as floats. Here they lie at offsets 5, 6 and 8 within the block.
      h.area[200 - 128 + 5] = ';';
      Bytes n(2);
      Put16(n, 0, static_cast<unsigned>(-c.values) & 0xFFFF); // the count's sign is dropped
      h.area[200 - 128 + 6] = n[0];
      h.area[200 - 128 + 7] = n[1];
      for (int i = 0; i < c.values; ++i)
        PutFloat(h.area, 200 - 128 + 8 + 4 * i, 1.5f * (i + 1));
    } else {
      h.rangeGainOffset = 300;
      // The two bytes ahead of the floats stay zero in this test, so the number of points has to
      // follow from the block size: (22 - 2) / 4 = 5.
      h.rangeGainSize = static_cast<unsigned>(2 + 4 * c.values);
      for (int i = 0; i < c.values; ++i)
        PutFloat(h.area, 300 - 128 + 2 + 4 * i, 1.5f * (i + 1));
    }
    Bytes file = h.Build();
    Append(file, Scan16(100, 0));
    Open(file);
    ASSERT_TRUE(ReadHeaders()) << c.name;
    EXPECT_EQ(Header.GainPointCount, c.expectedCount) << c.name;
    // At most eight points are compared, even in the case where the count is 10.
    for (int i = 0; i < std::min(c.expectedCount, 8); ++i) {
      EXPECT_FLOAT_EQ(Header.GainPointValues[i], 1.5f * (i + 1)) << c.name << " point " << i + 1;
      EXPECT_FLOAT_EQ(Header.GainPointTimes[i], c.step * i) << c.name << " point " << i + 1;
    }
    // Reading the gain values moves the file position, so the reader must return to the first scan
    // afterwards.
    EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 1024) << c.name;
    TearDown();
  }
}

TEST_F(RadanReaderTest, TextBlockFillsTenCommentParts) {
  DztHeader h;
  h.textOffset = 256;
  h.textSize = 250;
  h.area.assign(896, 0);
  std::string text;
  for (int i = 0; i < 250; ++i)
    text += static_cast<char>('A' + i % 26);
  text[3] = '\n'; // control characters and "!" read as blanks
  text[4] = '!';
  std::memcpy(h.area.data() + 256 - 128, text.data(), text.size());
  Bytes file = h.Build();
  Append(file, Scan16(100, 0));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  std::string expected = text;
  // Each control character or "!" becomes one blank instead of being removed; otherwise the text
  // after it would shift against the parts of 20.
  expected[3] = expected[4] = ' ';
  for (int part = 0; part < 9; ++part)
    EXPECT_EQ(Header.HeaderCommentLines[part], expected.substr(20 * part, 20)) << "part " << part + 1;
  // The text makes 13 pieces of up to 20 characters for 10 parts. The tenth part ends up with the
  // last piece, characters 240 to 249, and those from 180 to 239 appear in no part.
  EXPECT_EQ(Header.HeaderCommentLines[9], expected.substr(240, 10));
}

TEST_F(RadanReaderTest, TwoChannelsAlternateAndShareTheFirstChannelsMark) {
  ConversionRun.Dialog.ReadMarkerEvent = true;
  DztHeader h;
  h.channels = 2;
  h.samples = 100;
  h.scansPerMetre = 20;
  DztHeader second = h;
  // A different value in the second header shows which one decides the increment: 1 / 40 = 0.025
  // when the last header counts, 1 / 20 = 0.05 when the first is kept.
  second.scansPerMetre = 40;
  Bytes file = h.Build();
  Append(file, second.Build());
  // Scan 1 of both channels: channel 1 marked, channel 2 not.
  Append(file, Scan16(100, 25000, 32868));
  Append(file, Scan16(100, 32768, 32668));
  Append(file, Scan16(100, 32768, 32868));
  // On its own 0xD900 is a mark, and SixteenBitMarkersWithAutodetect reads it as marker 2. It must
  // be ignored here because channel 1 has none in this scan.
  Append(file, Scan16(100, 0xD900, 32668));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_EQ(ConversionRun.ChannelCount, 2);
  // Two headers of 1024 bytes lie ahead of the data, one for each channel.
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 2048);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.025f); // the last header read
  auto scans = ReadAll();
  ASSERT_EQ(scans.size(), 4u);
  // The fills lie 100 above and 100 below the zero level 32768. The alternating signs prove that
  // the scans come out in file order, channel 1 before channel 2.
  EXPECT_FLOAT_EQ(scans[0].samples[50], 100.0f);
  EXPECT_FLOAT_EQ(scans[1].samples[50], -100.0f);
  EXPECT_EQ(scans[0].marker, 1);
  EXPECT_EQ(scans[1].marker, 1);
  EXPECT_EQ(scans[2].marker, 0);
  EXPECT_EQ(scans[3].marker, 0); // channel 2 takes channel 1's (absent) mark

  // "ignore 2.traceincr." keeps the first channel's increment.
  SetUp();
  ConversionRun.Dialog.ReadFileHeader = true;
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.05f);
}

TEST_F(RadanReaderTest, SingleHeaderServesAllChannels) {
  ConversionRun.Dialog.SwapBytesBoolean = true;
  DztHeader h;
  h.channels = 2;
  Bytes file = h.Build();
  // The first scan of channel 1 alternates its sign sample by sample: erratic.
  Bytes erratic(200);
  // The words lie on either side of 32768, at +2232 and -2768. These 200 bytes stand where a
  // second channel header would begin, so the reader must recognise them as data.
  for (int i = 0; i < 100; ++i)
    Put16(erratic, 2 * i, i % 2 ? 30000 : 35000);
  Append(file, erratic);
  Append(file, Scan16(100, 0));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  // The scans start right behind the only header, not at 2048. The two scans in the file are then
  // one for each channel, and the user is warned once.
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 1024);
  EXPECT_EQ(ConversionRun.ChannelBits[1], 16);
  EXPECT_EQ(ReadAll().size(), 2u);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kRadanSingleHeaderMessage);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Warning);
}

TEST_F(RadanReaderTest, EightBitMarkersAndSamples) {
  DztHeader h;
  h.bits = 8;
  h.samples = 100;
  Bytes file = h.Build();
  // Of the second samples, 225 lies inside the window 220 to 239 and gives marker 1, 0 gives no
  // marker, and 217 gives marker 2.
  Append(file, Scan8(100, 225, 128));
  Append(file, Scan8(100, 0, 200));
  Append(file, Scan8(100, 217, 128));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_FLOAT_EQ(Header.PlotScale, 1.0f);
  // The default window (57471) becomes 220..239 for 8-bit data.
  EXPECT_EQ(static_cast<std::uint16_t>(Settings.MinMarkerValue), 220);
  EXPECT_EQ(static_cast<std::uint16_t>(Settings.MaxMarkerValue), 239);
  auto scans = ReadAll();
  ASSERT_EQ(scans.size(), 3u);
  EXPECT_EQ(scans[0].marker, 1);
  EXPECT_FLOAT_EQ(scans[0].samples[0], 0.0f); // mark samples
  EXPECT_FLOAT_EQ(scans[0].samples[1], 0.0f);
  // The first tenth shows the square wave: +128 for samples 3..9, -128 at 10.
  EXPECT_FLOAT_EQ(scans[0].samples[2], 127 * 16.0f);
  EXPECT_FLOAT_EQ(scans[0].samples[8], 127 * 16.0f);
  EXPECT_FLOAT_EQ(scans[0].samples[9], -128 * 16.0f);
  EXPECT_FLOAT_EQ(scans[0].samples[10], 0.0f);
  // The scan after a mark continues the stripe, with unmarked header.
  EXPECT_EQ(scans[1].marker, 0);
  // Only the first tenth of the scan is overwritten by the stripe, so sample 21 keeps its own
  // value of 200 - 128 = 72.
  EXPECT_FLOAT_EQ(scans[1].samples[5], 127 * 16.0f);
  EXPECT_FLOAT_EQ(scans[1].samples[20], 72 * 16.0f);
  EXPECT_EQ(scans[2].marker, 2);
  EXPECT_FLOAT_EQ(scans[2].samples[5], -128 * 16.0f);

  // Marks are not drawn when the header shows markers itself.
  SetUp();
  // The marker itself is still reported; only the drawing into the samples is left out, so sample
  // 6 keeps its 0.
  Header.MarkerFlag = 1;
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  scans = ReadAll();
  EXPECT_EQ(scans[0].marker, 1);
  EXPECT_FLOAT_EQ(scans[0].samples[5], 0.0f);
}

TEST_F(RadanReaderTest, SixteenBitMarkersWithAutodetect) {
  ConversionRun.Dialog.ReadMarkerEvent = true;
  // Keeps the marker stripe out of the samples, so that only the detection is tested.
  Header.MarkerFlag = 1;
  DztHeader h;
  Bytes file = h.Build();
  // 25000 and 0xE100 are expected as marker 1, 0xD900 and 0xE500 as marker 2, and 0 and 12345 as
  // none. The scan with 12345 is filled with 0 to check the lowest sample value as well, 0 -
  // 32768.
  for (unsigned mark : {0u, 25000u, 0xD900u, 0xE100u, 0xE500u, 12345u})
    Append(file, Scan16(100, mark, mark == 12345 ? 0 : 32768));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  auto scans = ReadAll();
  ASSERT_EQ(scans.size(), 6u);
  EXPECT_EQ(static_cast<std::uint16_t>(Settings.MinMarkerValue), 20000);
  EXPECT_EQ(static_cast<std::uint16_t>(Settings.MaxMarkerValue), 30000);
  const std::int16_t expected[] = {0, 1, 2, 1, 2, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(scans[i].marker, expected[i]) << "scan " << i + 1;
  EXPECT_FLOAT_EQ(scans[0].samples[40], 0.0f);      // word 32768
  EXPECT_FLOAT_EQ(scans[5].samples[40], -32768.0f); // word 0
}

TEST_F(RadanReaderTest, ThirtyTwoBitMarkers) {
  struct Case {
    std::uint32_t mark;
    // With the option on, just the exact word 0xE2000000 is passed over. 0xE2000001 differs in its
    // lowest bit and still gives marker 2.
    bool ignoreWheel;
    std::int16_t expected;
  } cases[] = {
      {0, false, 0},          {37377, false, 0},      {0xE2000000u, false, 2},
      {0xE2000000u, true, 0}, {0xE2000001u, true, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    ConversionRun.Dialog.Ignore32BitWheelMarker = c.ignoreWheel;
    DztHeader h;
    h.bits = 32;
    h.samples = 10;
    Bytes file = h.Build();
    Append(file, Scan32(10, c.mark, 7));
    Open(file);
    ASSERT_TRUE(ReadHeaders());
    auto scans = ReadAll();
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].marker, c.expected) << std::hex << c.mark << " " << c.ignoreWheel;
    TearDown();
  }

  // Markers of the .DZX file replace the marks of the scans.
  SetUp();
  ConversionRun.DzxMarkerCount = 1;
  ConversionRun.DzxMarkerScans = {3};
  DztHeader h;
  h.bits = 32;
  h.samples = 10;
  Bytes file = h.Build();
  for (int s = 0; s < 4; ++s)
    Append(file, Scan32(10, 0xE2000000u, 1));
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  auto scans = ReadAll();
  ASSERT_EQ(scans.size(), 4u);
  EXPECT_EQ(scans[0].marker, 0);
  EXPECT_EQ(scans[1].marker, 2); // (2 + 1) div 1 = 3
  EXPECT_EQ(scans[2].marker, 0);
}

TEST_F(RadanReaderTest, ImpossibleOrCutFilesAreReported) {
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
    // A wrong sample count closes the input file, while the other errors leave it open, so the
    // state is checked for each case.
    bool closed;
  };
  DztHeader zero;
  zero.samples = 0;
  DztHeader huge;
  // One more than the 65000 samples a trace may have.
  huge.samples = 65001;
  DztHeader bits;
  bits.bits = 12;
  DztHeader ok;
  // Kept in a variable because both iterators of the cut header must come from the same vector;
  // two Build() calls would give iterators into different ones.
  const Bytes okHeader = ok.Build();
  std::vector<Case> cases = {
      {"no samples", zero.Build(), kRadanSamplesMessage, true},
      {"too many samples", huge.Build(), kRadanSamplesMessage, true},
      {"bits", bits.Build(), kRadanBitsMessage, false},
      {"short", Bytes(100, 0), kRadanTooShortMessage, false},
      {"header cut", Bytes(okHeader.begin(), okHeader.begin() + 500), kRadanTooShortMessage, false},
      {"no scan", okHeader, kRadanNoScansMessage, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Open(c.file);
    EXPECT_FALSE(ReadHeaders()) << c.name;
    ASSERT_EQ(Dialogs::Shown().size(), 1u) << c.name;
    EXPECT_EQ(Dialogs::Shown()[0].Text, c.message) << c.name;
    EXPECT_EQ(ConversionRun.InputFile.IsOpen(), !c.closed) << c.name;
    TearDown();
  }

  SetUp();
  Bytes file = ok.Build();
  Append(file, Scan16(100, 0));
  Append(file, Scan16(100, 0));
  // The second scan keeps 190 of its 200 bytes. One whole scan is enough for the header phase to
  // succeed, so the cut shows only while reading: scan 1 is delivered and scan 2 is reported.
  file.resize(file.size() - 10);
  Open(file);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_EQ(ReadAll().size(), 1u);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "RADAN-file ends within scan 2 - the incomplete scan is not imported");
}

// Real files: scan count, samples, interval and samples of scan 1 as
// independent readers give them (REFERENCE_VALUES.txt of the samples folder).
TEST_F(RadanReaderTest, RealSampleFilesMatchTheReferenceValues) {
  const std::string root = testsupport::SamplesDirectory();
  if (root.empty()) GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  struct Case {
    const char* file;
    int scans, samples, bits;
    float dt;
    std::vector<float> first; // samples 1..4 (marks replaced)
    int midStart;             // 0-based
    std::vector<float> mid;
  } cases[] = {
      // 16-bit: word - 32768 as GPRPy gives them; the two mark samples become 0.
      {"dzt/NSGeophysics+GPRPy/GSSI/FILE____032.DZT",
       1040,
       512,
       16,
       0.09375f,
       {0, 0, -1, -1},
       256,
       {-416, -382, -331, -249}},
      // 32-bit with its data at 131072; the mark samples take sample 3's value.
      {"dzt/dlilien+ImpDAR/input_data/test_gssi.DZT",
       345,
       2048,
       32,
       1.123047f,
       {73088, 73088, 73088, 73152},
       1024,
       {73088, 72960, 73088, 73408}},
  };
  for (const Case& c : cases) {
    const std::string path = root + "/" + c.file;
    if (!std::filesystem::exists(path)) {
      ADD_FAILURE() << "sample missing: " << path;
      continue;
    }
    SetUp();
    // Opened in place rather than through Open, which would write a file of its own into dir.
    ConversionRun.InputFile.Assign(path);
    ASSERT_TRUE(ConversionRun.InputFile.OpenRead(1));
    ASSERT_TRUE(ReadHeaders()) << c.file << ": " << Dialogs::LastText();
    EXPECT_EQ(Header.SamplesPerTrace, c.samples) << c.file;
    EXPECT_EQ(ConversionRun.BitsPerSample, c.bits) << c.file;
    EXPECT_NEAR(Header.TimeIncrement, c.dt, 1e-5) << c.file;
    auto scans = ReadAll();
    EXPECT_EQ(static_cast<int>(scans.size()), c.scans) << c.file;
    // A complete file must be read to its end without a message, so running out of scans is not
    // mistaken for a cut one.
    EXPECT_TRUE(Dialogs::Shown().empty()) << c.file << ": " << Dialogs::LastText();
    ASSERT_FALSE(scans.empty());
    ExpectReferenceSamples(scans[0].samples, c.first, c.midStart, c.mid, c.file);
    TearDown();
  }
}
