/*
 * Checks how the SEG-Y reader turns file bytes into header values and samples, mainly on small
 * files composed in memory and at the end on real sample files. A test sets its options in the
 * globals ConversionRun and Header, composes a SegyFile, writes and opens it with Open, then calls
 * ReadHeaders and after it ReadAll, which depends on the format and sample count found by the
 * headers. Results come back partly as returned traces and partly in the same globals, and
 * messages are read from the recorded dialogs. Table tests run SetUp and TearDown around their
 * rows, because options and results would otherwise carry over from row to row.
 */
#include "exchange/SegyReader.h"

#include "ReaderTestFixture.h"
#include "SegyBytes.h"

#include "base/RawValues.h"
#include "base/ValueAndTimeRoutines.h"
#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

using platform::Dialogs;
using testsupport::TempDir;

namespace {

using Bytes = std::vector<unsigned char>;
using segytest::Put16;
using segytest::Put32;
using segytest::SegyFile;
using segytest::ToEbcdic;

// Encodes 16-bit samples in the byte order of the file. Put16 and Put32 count byte positions from
// 1 as the SEG-Y tables do, so position 1 is the start of the buffer.
Bytes Int16Samples(std::initializer_list<int> values, bool big) {
  Bytes b;
  for (int v : values) {
    unsigned char p[2];
    Put16(p, 1, v, big);
    b.insert(b.end(), p, p + 2);
  }
  return b;
}
// The list is 64 bits wide so that it can hold the signed as well as the unsigned 32-bit range
// without a narrowing error.
Bytes Int32Samples(std::initializer_list<std::int64_t> values, bool big) {
  Bytes b;
  for (auto v : values) {
    unsigned char p[4];
    Put32(p, 1, v, big);
    b.insert(b.end(), p, p + 4);
  }
  return b;
}
// Encodes IEEE samples: memcpy takes the bit pattern without converting the value, and Put32 then
// orders its bytes. 1.0f is 0x3F800000, written as 3F 80 00 00 when big is set and as 00 00 80 3F
// when it is not.
Bytes FloatSamples(std::initializer_list<float> values, bool big) {
  Bytes b;
  for (float v : values) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    unsigned char p[4];
    Put32(p, 1, u, big);
    b.insert(b.end(), p, p + 4);
  }
  return b;
}
// EncodeIbmFloat writes big-endian bytes, for example 41 18 00 00 for 1.5 (0x18 / 256 * 16).
// Little-endian IBM samples are made by passing the result through Reversed4.
Bytes IbmSamples(std::initializer_list<double> values) {
  Bytes b;
  for (double v : values) {
    unsigned char p[4];
    EncodeIbmFloat(p, v);
    b.insert(b.end(), p, p + 4);
  }
  return b;
}
// The same values in the other byte order (a little-endian file).
Bytes Reversed4(Bytes b) {
  // Turns round groups of four bytes; the bound leaves an incomplete group at the end as it is.
  for (std::size_t i = 0; i + 4 <= b.size(); i += 4)
    std::reverse(b.begin() + static_cast<std::ptrdiff_t>(i), b.begin() + static_cast<std::ptrdiff_t>(i + 4));
  return b;
}

// Snapshot of one trace, taken right after it is read, because the header and samples come from
// global buffers that the next read uses again.
struct ReadTraceResult {
  TTraceHeaderRecord header;
  std::vector<float> samples; // [1..SamplesPerTrace] at [0..]
};

class SegyReaderTest : public importtest::ImportReaderTest {
protected:
  // Sets milliseconds as the time unit after the base class has prepared the globals. Tests that
  // need another unit or option must set it after this call.
  void SetUp() override {
    ImportReaderTest::SetUp();
    Header.TimeDimension = "ms";
  }

  // Writes the composed bytes under a fixed name and opens them for reading. Since the name is the
  // same for each call, a test that opens a second file closes InputFile first or runs SetUp
  // again. A failed ASSERT in here leaves only this helper, not the calling test.
  void Open(const SegyFile& f) {
    const std::string name = dir.file("line.sgy");
    testsupport::WriteAllBytes(name, f.bytes);
    ConversionRun.InputFile.Assign(name);
    ASSERT_TRUE(ConversionRun.InputFile.OpenRead(1));
  }
  // The trace loop of the engine: every trace until the end of the file.
  std::vector<ReadTraceResult> ReadAll(bool prism = false) {
    // ReadEveryTrace gets two functions: the first reads the next trace into the globals, the
    // second copies it out as a result.
    auto& file = ConversionRun.InputFile;
    return ReadEveryTrace(
        [&file, prism] { return prism ? ReadSegyPrismTrace(file, 1, false) : ReadSegyTrace(file, 1, false); },
        [] {
          return ReadTraceResult{TraceIo.TraceHeader(), CurrentSamples()};
        });
  }
  // Returns true on success, the opposite of the reader's own flag. The flag starts as true, so a
  // reader that never sets it counts as failed.
  bool ReadHeaders(bool prism = false) {
    bool failed = true;
    ReadSegyFileHeaders(prism, failed);
    return !failed;
  }
};

} // namespace

// Eight codes cover letters of both cases, a digit, the blank and punctuation. 0x00 and 0xFF come
// through unchanged, and the text is compared with an explicit length because the buffer is not a
// terminated string.
TEST_F(SegyReaderTest, EbcdicTableIsTheDdTable) {
  unsigned char text[] = {0xC1, 0xF0, 0x40, 0x4B, 0x7E, 0x5A, 0x4F, 0x81, 0x00, 0xFF};
  EbcdicToAscii(text, sizeof text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 8), std::string("A0 .=!|a"));
  EXPECT_EQ(text[8], 0x00);
  EXPECT_EQ(text[9], 0xFF);
}

TEST_F(SegyReaderTest, TraceIntervalComesFromTheTextHeader) {
  // A row gives the text lines and what must be found in them. The search ignores case and passes
  // over a colon and a trailing unit; without a number behind the words nothing is found and the
  // preset interval of 1.0 stays.
  struct Case {
    std::vector<std::string> lines;
    bool ebcdic;
    bool found;
    float interval;
  } cases[] = {
      {{"C 1 CLIENT", "C 2 trace interval 0.25"}, true, true, 0.25f},
      {{"C 1 TRACE INTERVAL 0.5", "C 2 TRACE INTERVAL 0.75"}, true, true, 0.75f}, // the later line wins
      {{"C 1 TRACE INTERVAL: 2.5 M"}, true, true, 2.5f},
      {{"C 1 TRACE INTERVAL 0.25"}, false, false, 1.0f}, // ASCII text is still read as EBCDIC
      {{"C 1 TRACE INTERVAL UNKNOWN"}, true, false, 1.0f},
      {{"C 1 TRACE INTERVAL"}, true, false, 1.0f},
  };
  for (const Case& c : cases) {
    // The fixture has already run SetUp once before the test body and runs TearDown once more
    // after it, so both must bear being called twice in a row.
    SetUp();
    ConversionRun.ReadTraceIncFlag = true;
    Header.TraceIncrement = 1.0f;
    SegyFile f(true);
    f.Text(c.lines, c.ebcdic);
    Open(f);
    std::string last;
    // Starts as the opposite of the expected answer, so that a reader that leaves the flag alone
    // fails the row.
    bool found = !c.found;
    ReadSegyTextHeader(ConversionRun.InputFile, last, found);
    EXPECT_EQ(found, c.found) << c.lines[0];
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.interval) << c.lines[0];
    EXPECT_EQ(ConversionRun.TraceIncrementMissing, !c.found);
    // The text header is 40 lines of 80 characters, and the reader must stop right behind it,
    // where the binary header begins.
    EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 3200);
    EXPECT_TRUE(Dialogs::Shown().empty());
    TearDown();
  }
}

// The interval field normally counts microseconds: 100 becomes 100000 ns and 4000 becomes 4 ms.
// With TimeIncrementInPs it counts picoseconds, so 100 becomes 0.1 ns. The unit "\xB5s" is
// microseconds with the micro sign as a single Latin-1 byte.
TEST_F(SegyReaderTest, BinaryHeaderTimeIncrementFollowsTheTimeUnit) {
  struct Case {
    const char* unit;
    bool ps;
    int interval;
    float expected;
  } cases[] = {
      {"ns", false, 100, 100000.0f}, {"ns", true, 100, 0.1f},   {"\xB5s", false, 250, 250.0f},
      {"ps", false, 100, 100.0f},    {"ms", false, 4000, 4.0f}, {"ms", true, 4000, 0.004f},
  };
  for (const Case& c : cases) {
    SetUp();
    Header.TimeDimension = c.unit;
    ConversionRun.Dialog.TimeIncrementInPs = c.ps;
    SegyFile f(false);
    f.Binary(c.interval, 500, 5);
    Open(f);
    bool failed = true, swap = false;
    std::int32_t format = 0, count = 0;
    ReadSegyBinaryHeader(ConversionRun.InputFile, failed, swap, true, format, count);
    EXPECT_FALSE(failed);
    EXPECT_FLOAT_EQ(Header.TimeIncrement, c.expected) << c.unit << c.ps;
    EXPECT_EQ(Header.SamplesPerTrace, 500);
    // The time range is the sample count times the converted increment, for example 500 * 0.1 = 50
    // ns, so it has to be computed after the unit conversion.
    EXPECT_FLOAT_EQ(Header.TimeRange, 500 * c.expected);
    EXPECT_EQ(format, 5);
    EXPECT_EQ(count, 500);
    TearDown();
  }
}

TEST_F(SegyReaderTest, BinaryHeaderSampleCountSources) {
  // Sweep length 1000 ms at 2 ms: 500 samples; manual count beyond 65000 is kept whole
  // in the run's count while the profile keeps 65000; 40000 samples need the unsigned field.
  SegyFile f(true);
  // 40000 would be -25536 as a signed 16-bit number. The extra field is given by its position in
  // the whole file, counted from 1; 3237 is the sweep length.
  f.Binary(2000, 40000, 1, {{3237, 1000}});
  Open(f);
  bool failed = true, swap = true;
  std::int32_t format = 0, count = 0;
  ReadSegyBinaryHeader(ConversionRun.InputFile, failed, swap, true, format, count);
  EXPECT_EQ(count, 40000);
  EXPECT_EQ(Header.SamplesPerTrace, 40000);

  ConversionRun.Dialog.UseSweepLengthInsteadSampleNumber = true;
  // The next call starts from the beginning like the first, so that only the changed option can
  // make a difference.
  ConversionRun.InputFile.SeekBytes(0);
  ReadSegyBinaryHeader(ConversionRun.InputFile, failed, swap, true, format, count);
  EXPECT_EQ(count, 500);

  // The sweep length option is still on, so this also shows that the manual number goes before it.
  ConversionRun.Dialog.ManualSampleNumber = true;
  Header.SamplesPerTrace = 70000;
  ConversionRun.InputFile.SeekBytes(0);
  ReadSegyBinaryHeader(ConversionRun.InputFile, failed, swap, true, format, count);
  EXPECT_EQ(count, 70000);
  EXPECT_EQ(Header.SamplesPerTrace, 65000);
  // The range follows the limited count: 65000 samples at 2 ms are 130000 ms, not 140000.
  EXPECT_FLOAT_EQ(Header.TimeRange, 65000 * 2.0f);
}

TEST_F(SegyReaderTest, ControlFormatRetriesInTheOtherByteOrder) {
  // A big-endian file read with "swap header" off: the first check fails
  // silently, the second reads it swapped, and the samples are then swapped too.
  ConversionRun.ControlFormatFlag = true;
  // Read in the wrong byte order, this header shows format 256 instead of 1 and 768 samples
  // instead of 3.
  SegyFile f(true);
  f.Text({"C 1 BIG ENDIAN"});
  f.Binary(4000, 3, 1);
  // The first list of Trace holds 16-bit fields, the second 32-bit fields, each as a pair of byte
  // position in the 240-byte trace header, counted from 1, and value. Position 115 is the trace's
  // sample count.
  f.Trace({{115, 3}}, {}, IbmSamples({1.5, -118.625, 0.0}));
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_TRUE(ConversionRun.SwapHeaderFlag);
  EXPECT_TRUE(ConversionRun.SwapBytesFlag);
  // SampleBits holds the format code of the file, not a number of bits: 1 is IBM float here.
  EXPECT_EQ(ConversionRun.SampleBits, 1);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 4.0f);
  EXPECT_TRUE(Dialogs::Shown().empty());
  auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_FLOAT_EQ(traces[0].samples[0], 1.5f);
  EXPECT_FLOAT_EQ(traces[0].samples[1], -118.625f);
  EXPECT_FLOAT_EQ(traces[0].samples[2], 0.0f);
}

TEST_F(SegyReaderTest, ImplausibleHeaderInBothOrdersIsRefused) {
  ConversionRun.ControlFormatFlag = true;
  SegyFile f(true);
  f.Text({});
  f.Binary(4000, 0, 1); // no samples in either byte order
  f.Trace({}, {}, {});
  Open(f);
  EXPECT_FALSE(ReadHeaders());
  // Zero reads the same in either order, so the retry fails as well. Exactly one message must
  // appear, not one for each attempt.
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kSegyFileHeaderCheckMessage);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
}

// Each row writes three samples in one format and byte order and reads them back. The 1e25 of the
// first row is beyond the range the reader accepts and becomes 0. With format 1, the IBM box off
// and swapped bytes, the values are taken as IEEE and halved: 4, -8 and 1 arrive as 2, -4 and 0.5.
TEST_F(SegyReaderTest, SampleFormatsInBothByteOrders) {
  struct Case {
    const char* name;
    bool big;
    int format;
    Bytes samples;
    bool ibm;
    std::vector<float> expected;
  } cases[] = {
      {"ieee big", true, 5, FloatSamples({1.25f, -3.5f, 1e25f}, true), false, {1.25f, -3.5f, 0.0f}},
      {"ieee little", false, 5, FloatSamples({1.25f, -3.5f, 7.0f}, false), false, {1.25f, -3.5f, 7.0f}},
      {"ibm big", true, 1, IbmSamples({0.15625, -2.0, 1000.0}), true, {0.15625f, -2.0f, 1000.0f}},
      {"ibm little",
       false,
       1,
       Reversed4(IbmSamples({0.15625, -2.0, 1000.0})),
       true,
       {0.15625f, -2.0f, 1000.0f}},
      {"float little as IEEE",
       false,
       1,
       FloatSamples({0.5f, 2.0f, -1.0f}, false),
       false,
       {0.5f, 2.0f, -1.0f}},
      {"swapped IEEE halved", true, 1, FloatSamples({4.0f, -8.0f, 1.0f}, true), false, {2.0f, -4.0f, 0.5f}},
      {"int32 big", true, 2, Int32Samples({70000, -5, 0}, true), false, {70000.0f, -5.0f, 0.0f}},
      {"int32 little", false, 2, Int32Samples({-70000, 5, 1}, false), false, {-70000.0f, 5.0f, 1.0f}},
      {"int16 big", true, 3, Int16Samples({-32768, 32767, 7}, true), false, {-32768.0f, 32767.0f, 7.0f}},
      {"int16 little", false, 3, Int16Samples({-2, 300, -400}, false), false, {-2.0f, 300.0f, -400.0f}},
      {"int8", true, 8, Bytes{0x80, 0x7F, 0xFE}, false, {-128.0f, 127.0f, -2.0f}},
  };
  for (const Case& c : cases) {
    SetUp();
    ConversionRun.SwapHeaderFlag = c.big;
    ConversionRun.SwapBytesFlag = c.big;
    // Despite its name, true means that format 1 samples are IBM floats; false takes them as IEEE.
    ConversionRun.Dialog.IEEEBoolean = c.ibm;
    SegyFile f(c.big);
    f.Text({});
    f.Binary(1000, 3, c.format);
    f.Trace({}, {}, c.samples);
    // The second, identical trace is the one compared below. Its samples are right only if the
    // reader advanced by the exact size of the first trace: 252 bytes for 4-byte samples, 246 for
    // 16-bit and 243 for 8-bit ones.
    f.Trace({}, {}, c.samples);
    Open(f);
    ASSERT_TRUE(ReadHeaders()) << c.name;
    auto traces = ReadAll();
    ASSERT_EQ(traces.size(), 2u) << c.name;
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(traces[1].samples[i], c.expected[i]) << c.name << " sample " << i + 1;
    TearDown();
  }
}

TEST_F(SegyReaderTest, InputScalingAppliesWhereTheFormatIsScaled) {
  // 16-bit samples read in one block keep their integer value; floats and
  // 32-bit integers are scaled.
  Header.InputScaling = 2.0f;
  for (int format : {3, 2, 5}) {
    // SetUp is not repeated in this loop, because it would lose the scaling set above; the count
    // left by the previous format is therefore cleared by hand.
    Header.SamplesPerTrace = 0;
    SegyFile f(false);
    f.Text({});
    f.Binary(1000, 2, format);
    f.Trace({}, {},
            format == 3   ? Int16Samples({10, -20}, false)
            : format == 2 ? Int32Samples({10, -20}, false)
                          : FloatSamples({10, -20}, false));
    Open(f);
    ASSERT_TRUE(ReadHeaders());
    auto traces = ReadAll();
    ASSERT_EQ(traces.size(), 1u);
    const float factor = format == 3 ? 1.0f : 2.0f;
    EXPECT_FLOAT_EQ(traces[0].samples[0], 10 * factor) << format;
    EXPECT_FLOAT_EQ(traces[0].samples[1], -20 * factor) << format;
    // The next round writes and opens the same file name again, so the file has to be released
    // here.
    ConversionRun.InputFile.Close();
  }
}

TEST_F(SegyReaderTest, UnsignedWordsOnlyWhenSwapped) {
  ConversionRun.Dialog.UnsignedBoolean = true;
  for (bool big : {false, true}) {
    SetUp();
    ConversionRun.Dialog.UnsignedBoolean = true;
    ConversionRun.SwapHeaderFlag = big;
    ConversionRun.SwapBytesFlag = big;
    SegyFile f(big);
    f.Text({});
    f.Binary(1000, 1000, 3);
    Bytes samples;
    for (int i = 0; i < 1000; ++i) {
      unsigned char p[2];
      // The first sample is 0 and the rest are 40000, a value above 32767 that tells signed from
      // unsigned reading.
      Put16(p, 1, i == 0 ? 0 : 40000, big);
      samples.insert(samples.end(), p, p + 2);
    }
    f.Trace({}, {}, samples);
    Open(f);
    ASSERT_TRUE(ReadHeaders());
    auto traces = ReadAll();
    ASSERT_EQ(traces.size(), 1u);
    // Little-endian one-block reads take the words as signed values.
    EXPECT_FLOAT_EQ(traces[0].samples[0], big ? -32768.0f : 0.0f);
    // Swapped words are taken as unsigned and shifted down by 32768, so 40000 gives 7232. Read as
    // signed, the same word gives -25536.
    EXPECT_FLOAT_EQ(traces[0].samples[1], big ? 40000.0f - 32768.0f : 40000.0f - 65536.0f);
    TearDown();
  }
}

TEST_F(SegyReaderTest, TraceHeaderCoordinatesScalarsAndDelays) {
  ConversionRun.SwapHeaderFlag = true;
  ConversionRun.SwapBytesFlag = true;
  ConversionRun.ReadStartTimeFlag = true;
  // No trace below has a delay of 99, so a start time that was never replaced shows up at the end.
  Header.StartTime = 99;
  SegyFile f(true);
  f.Text({});
  f.Binary(1000, 2, 3);
  // Trace 1: scalars -100 (coordinates) and 10 (elevations), elevations given.
  f.Trace({{69, 10}, {71, -100}, {109, 8}, {159, 45}, {161, 13}, {163, 14}, {165, 15}},
          {{9, 7},
           {13, 3},
           {37, 1234},
           {41, 5},
           {45, 6},
           {73, 250},
           {77, -500},
           {81, 350},
           {85, 700},
           {193, 12},
           {214, 250000}},
          Int16Samples({1, 2}, true));
  // Trace 2: both elevations 0: the datum elevations 50 (receiver) and 60 (source).
  f.Trace({{109, 4}, {161, 300}}, {{53, 50}, {57, 60}, {9, 40000}}, Int16Samples({1, 2}, true));
  // Trace 3: only the source elevation: the receiver takes it.
  f.Trace({{109, 6}}, {{45, 9}}, Int16Samples({1, 2}, true));
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 3u);
  const auto& h = t[0].header;
  // The unary plus makes a plain value of the field, since the comparison macros take their
  // arguments by reference and would otherwise bind to the member of the header record itself.
  EXPECT_EQ(+h.TraceNumber, 1);
  EXPECT_EQ(+h.SampleCount, 2);
  EXPECT_EQ(+h.FieldRecordNumber, 7);
  EXPECT_EQ(+h.FieldTraceNumber, 3);
  EXPECT_EQ(+h.EnsembleNumber, 12);
  // A negative scalar divides and a positive one multiplies: with -100 the 250 becomes 2.5, while
  // the elevations 5 and 6 with scalar 10 become 50 and 60.
  EXPECT_DOUBLE_EQ(+h.ShotX, 2.5);
  EXPECT_DOUBLE_EQ(+h.ShotY, -5.0);
  EXPECT_DOUBLE_EQ(+h.ReceiverX, 3.5);
  EXPECT_DOUBLE_EQ(+h.ReceiverY, 7.0);
  // The midpoint is the mean of the scaled source and receiver positions: (2.5 + 3.5) / 2 = 3 and
  // (-5 + 7) / 2 = 1.
  EXPECT_DOUBLE_EQ(+h.CmpX, 3.0);
  EXPECT_DOUBLE_EQ(+h.CmpY, 1.0);
  EXPECT_DOUBLE_EQ(+h.Distance, 1234.0) << "the coordinate scalar leaves the offset as written";
  EXPECT_DOUBLE_EQ(+h.ReceiverZ, 50.0);
  EXPECT_DOUBLE_EQ(+h.ShotZ, 60.0);
  EXPECT_FLOAT_EQ(+h.TimeDelay, 8.0f);
  // The time of day is in seconds: 13:14:15 is 47655, and the 250000 microseconds at position 214
  // add 0.25. The packed form below also takes in day 45 and keeps the fraction as 25 hundredths.
  EXPECT_DOUBLE_EQ(+h.TimeCollect, 13 * 3600 + 14 * 60 + 15 + 0.25);
  std::int32_t expectedCs = 0;
  JoinCentiseconds(expectedCs, 45, 13, 14, 15, 25);
  EXPECT_EQ(+h.TimeOfDayCentiseconds, expectedCs);
  EXPECT_DOUBLE_EQ(+t[1].header.ReceiverZ, 50.0);
  EXPECT_DOUBLE_EQ(+t[1].header.ShotZ, 60.0);
  EXPECT_EQ(+t[1].header.FieldRecordNumber, 7);    // 40000 is out of range: kept from before
  EXPECT_DOUBLE_EQ(+t[1].header.TimeCollect, 0.0); // hour 300 is out of range
  EXPECT_DOUBLE_EQ(+t[2].header.ShotZ, 9.0);
  EXPECT_DOUBLE_EQ(+t[2].header.ReceiverZ, 9.0);
  // Start time: the first trace's delay, then the smallest delay.
  EXPECT_DOUBLE_EQ(Header.StartTime, 4.0);
}

TEST_F(SegyReaderTest, CoordinateOptions) {
  // The same trace is read under one option at a time. Without options the scalar -100 turns -250
  // into -2.5 and 3600 into 36, and the elevation 4 times 10 is 40. Read as unsigned, -250 is
  // 4294967046 before the division. The degree option takes the scaled values as seconds of arc
  // and divides by 3600. Ignoring the group coordinates gives the receiver the source position.
  struct Case {
    const char* name;
    void (*set)(TImportDialogControls&);
    double shotX, receiverX, receiverZ;
  } cases[] = {
      {"plain", [](TImportDialogControls&) {}, -2.5, 36.0, 40.0},
      {"unsigned", [](TImportDialogControls& d) { d.UnsignedCoordinates = true; }, 4294967046.0 / 100, 36.0,
       40.0},
      {"degree", [](TImportDialogControls& d) { d.CoordSecInDegree = true; }, -2.5 / 3600, 36.0 / 3600, 40.0},
      {"ignore scaler",
       [](TImportDialogControls& d) {
         // With this option the two marker edit fields supply the factors in place of the header's
         // scalars: 2 for the coordinates (-250 becomes -500, 3600 becomes 7200) and 0.5 for the
         // elevation (4 becomes 2).
         d.IgnoreCoordinateScaler = true;
         d.MinMarkerEdit = "2";
         d.MaxMarkerEdit = "0.5";
       },
       -500.0, 7200.0, 2.0},
      {"ignore group", [](TImportDialogControls& d) { d.SEGYIgnoreGroupCoord = true; }, -2.5, -2.5, 40.0},
  };
  for (const Case& c : cases) {
    SetUp();
    // The option is applied after SetUp and before the headers are read.
    c.set(ConversionRun.Dialog);
    SegyFile f(false);
    f.Text({});
    f.Binary(1000, 1, 3);
    f.Trace({{69, 10}, {71, -100}}, {{73, -250}, {81, 3600}, {41, 4}}, Int16Samples({0}, false));
    Open(f);
    ASSERT_TRUE(ReadHeaders());
    auto t = ReadAll();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_DOUBLE_EQ(+t[0].header.ShotX, c.shotX) << c.name;
    EXPECT_DOUBLE_EQ(+t[0].header.ReceiverX, c.receiverX) << c.name;
    EXPECT_DOUBLE_EQ(+t[0].header.ReceiverZ, c.receiverZ) << c.name;
    TearDown();
  }
}

TEST_F(SegyReaderTest, MarkersAreLookedUpOncePerValue) {
  std::vector<std::string> asked;
  // Stands in for the comment table and records what it is asked. The text is stored before the
  // size is taken, so the first lookup returns 101 and the second 102.
  ConversionRun.LookupMarkerCommentCode = [&](std::string& text, const std::string&) {
    asked.push_back(text);
    return 100 + static_cast<std::int32_t>(asked.size());
  };
  ConversionRun.Dialog.ReadMarkerEvent = true;
  SegyFile f(false);
  f.Text({});
  f.Binary(1000, 1, 3);
  for (int value : {0, 17, 17, 23})
    f.Trace({}, {{193, value}}, Int16Samples({0}, false));
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 4u);
  // Value 0 means no marker and is not looked up, and the repeated 17 does not lead to a second
  // question.
  EXPECT_EQ(asked, (std::vector<std::string>{"17", "23"}));
  EXPECT_EQ(+t[0].header.Marker, 0);
  EXPECT_EQ(+t[1].header.Marker, 101);
  EXPECT_EQ(+t[3].header.Marker, 102);
}

// With ReadCoordinates the distance is the length of the path along the receivers: from (0,0) to
// (3,4) is 5, and on to (3,10) adds 6, giving 11. The offset 99 in the first header is not used.
// The trace increment is the path divided by its steps, 11 / 2 = 5.5.
TEST_F(SegyReaderTest, ReceiverPathBecomesDistanceAndTraceIncrement) {
  ConversionRun.Dialog.ReadCoordinates = true;
  SegyFile f(false);
  f.Text({});
  f.Binary(1000, 1, 3);
  f.Trace({}, {{81, 0}, {85, 0}, {37, 99}}, Int16Samples({0}, false));
  f.Trace({}, {{81, 3}, {85, 4}}, Int16Samples({0}, false));
  f.Trace({}, {{81, 3}, {85, 10}}, Int16Samples({0}, false));
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_DOUBLE_EQ(+t[0].header.Distance, 0.0);
  EXPECT_DOUBLE_EQ(+t[1].header.Distance, 5.0);
  EXPECT_DOUBLE_EQ(+t[2].header.Distance, 11.0);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 5.5f);
  EXPECT_FALSE(ConversionRun.TraceIncrementMissing);
}

TEST_F(SegyReaderTest, TracesCutInTheirHeaderOrSamplesAreReported) {
  SegyFile f(false);
  f.Text({});
  f.Binary(1000, 4, 3);
  f.Trace({}, {}, Int16Samples({1, 2, 3, 4}, false));
  // 100 bytes behind the last trace: a second trace cut inside its header.
  f.bytes.insert(f.bytes.end(), 100, 0xAB);
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  // The first trace ends at byte 3600 + 240 + 8 = 3848, and the 100 bytes behind it are fewer than
  // a trace header needs.
  EXPECT_EQ(ReadAll().size(), 1u);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "SEGY-file ends within trace 2 - the incomplete trace is not imported");
  // The reader goes to the end of the file after the message; a loop that reads until the end
  // therefore stops without a second message.
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), ConversionRun.InputFile.SizeBytes());
  Dialogs::Reset();

  // A second trace whose samples are cut by the end of the file.
  f.Trace({}, {}, Int16Samples({5, 6}, false));
  // The 100 stray bytes now lie between the two traces and are taken out. What remains of the
  // second trace is a whole header and 4 of its 8 sample bytes.
  f.bytes.erase(f.bytes.begin() + 3600 + 248, f.bytes.begin() + 3600 + 248 + 100);
  ConversionRun.InputFile.Close();
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 1u);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "SEGY-file ends within trace 2 - the incomplete trace is not imported");
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), ConversionRun.InputFile.SizeBytes());
}

TEST_F(SegyReaderTest, TooShortFilesAreRefused) {
  // In the first round the file ends right behind the headers, without a trace; in the second its
  // 100 bytes are less than one trace header.
  for (bool readFileHeader : {true, false}) {
    SetUp();
    ConversionRun.Dialog.ReadFileHeader = readFileHeader;
    SegyFile f(false);
    if (readFileHeader) {
      f.Text({});
      f.Binary(1000, 4, 3);
    } else {
      f.bytes.assign(100, 0);
    }
    Open(f);
    EXPECT_FALSE(ReadHeaders());
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::Shown()[0].Text, kSegyTooShortMessage);
    TearDown();
  }
}

TEST_F(SegyReaderTest, WithoutFileHeaderTheListAndFirstTraceDecide) {
  // "4 byte IEEE" chosen with "read fileheader" off; the sample count and
  // interval come from the first trace header.
  ConversionRun.Dialog.ReadFileHeader = false;
  // This is the position in the dialog's list, not the SEG-Y code. The reader translates entry 4
  // to format code 5, as SampleBits shows after the traces are read.
  ConversionRun.Dialog.SEGYDataFormat = 4;
  ConversionRun.ReadStartTimeFlag = true;
  SegyFile f(false);
  f.Trace({{115, 2}, {117, 500}, {109, 3}}, {}, FloatSamples({1.5f, -0.5f}, false));
  f.Trace({{115, 2}, {117, 500}, {109, 3}}, {}, FloatSamples({2.5f, 4.0f}, false));
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  // The header of the first trace was read only to learn the layout. The position must be back at
  // 0, or that trace would be missing from the import.
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 0);
  EXPECT_EQ(ConversionRun.SampleCount, 2);
  EXPECT_EQ(Header.SamplesPerTrace, 2);
  // The interval field of the trace header also counts microseconds: 500 is 0.5 ms.
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
  EXPECT_DOUBLE_EQ(Header.StartTime, 3.0);
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(ConversionRun.SampleBits, 5);
  EXPECT_FLOAT_EQ(t[1].samples[0], 2.5f);
  EXPECT_FLOAT_EQ(t[1].samples[1], 4.0f);
}

TEST_F(SegyReaderTest, TraceHeaderSampleCounts) {
  // With "read traceheader" each trace has its own length; a trace header
  // count of 0 leaves the binary header's count; a shorter trace ends in zeros.
  ConversionRun.Dialog.ReadTraceHeader = true;
  SegyFile f(false);
  f.Text({});
  f.Binary(1000, 3, 3);
  f.Trace({{115, 0}}, {}, Int16Samples({1, 2, 3}, false));
  f.Trace({{115, 2}}, {}, Int16Samples({4, 5}, false));
  f.Trace({{115, 3}}, {}, Int16Samples({6, 7, 8}, false));
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].samples, (std::vector<float>{1, 2, 3}));
  // The second trace takes only 4 sample bytes in the file. The third one is right only if the
  // reader advanced by the trace's own length and not by that of the profile, and the missing
  // sample must be 0, not the 3 left by the trace before.
  EXPECT_EQ(t[1].samples, (std::vector<float>{4, 5, 0}));
  EXPECT_EQ(t[2].samples, (std::vector<float>{6, 7, 8}));
}

TEST_F(SegyReaderTest, NoSampleCountAnywhereIsAnError) {
  SegyFile f(false);
  f.Text({});
  f.Binary(1000, 0, 3);
  f.Trace({}, {}, {});
  f.Trace({}, {}, {});
  Open(f);
  // ControlFormatFlag is not set in this test, so the headers pass without a sample count, and the
  // error comes only when the first trace is read. That one message also ends the run; the second
  // trace brings no other.
  ASSERT_TRUE(ReadHeaders());
  EXPECT_TRUE(ReadAll().empty());
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kSegyNoSamplesMessage);
}

TEST_F(SegyReaderTest, LongTracesKeepTheir65000FirstSamples) {
  ConversionRun.Dialog.ManualSampleNumber = true;
  Header.SamplesPerTrace = 70000;
  SegyFile f(false);
  f.Text({});
  f.Binary(1000, 0, 8);
  for (int trace = 0; trace < 2; ++trace) {
    Bytes samples(70000);
    for (int i = 0; i < 70000; ++i)
      samples[i] = static_cast<unsigned char>((i + trace) % 100);
    f.Trace({}, {}, samples);
  }
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 2u);
  ASSERT_EQ(t[1].samples.size(), 65000u);
  // The 5000 samples beyond the limit must still be skipped in the file. If the reader advanced by
  // 65000 bytes only, it would take samples for the second trace's header.
  EXPECT_FLOAT_EQ(t[1].samples[0], 1.0f);
  EXPECT_FLOAT_EQ(t[1].samples[64999], static_cast<float>((64999 + 1) % 100));
  EXPECT_EQ(+t[1].header.SampleCount, 65000);
}

TEST_F(SegyReaderTest, ExtendedTextHeadersArePassedOver) {
  SegyFile f(true);
  ConversionRun.SwapHeaderFlag = true;
  ConversionRun.SwapBytesFlag = true;
  f.Text({});
  // Position 3505 holds the number of extended text headers, here 2. Each is 3200 bytes long, so
  // the traces begin at 3600 + 6400.
  f.Binary(1000, 1, 3, {{3505, 2}});
  f.Text({"C 1 EXTENDED"});
  f.Text({"C 1 EXTENDED"});
  f.Trace({}, {}, Int16Samples({42}, true));
  Open(f);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 3600 + 6400);
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_FLOAT_EQ(t[0].samples[0], 42.0f);
}

TEST_F(SegyReaderTest, PrismTraceHeaderLayout) {
  ConversionRun.Dialog.ReadMarkerEvent = true;
  ConversionRun.ReadStartTimeFlag = true;
  SegyFile f(false);
  f.Text({});
  // The format code is 1, but the samples are written as little-endian IEEE floats, and the Prism
  // reader takes them as such.
  f.Binary(1000, 2, 1);
  f.Trace({{71, -10}, {89, 2}, {109, 40}, {237, -5}}, {{73, 1203000}, {77, -4830000}, {81, 77}, {13, 9}},
          FloatSamples({0.5f, 1.5f}, false));
  const float elevation = 123.5f;
  // The elevation is a raw float at offset 40, which is position 41. The lists of Trace hold
  // integers only, so it is copied into the finished bytes, in the byte order of the machine.
  std::memcpy(f.bytes.data() + 3600 + 40, &elevation, 4);
  Open(f);
  ASSERT_TRUE(ReadHeaders(true));
  auto t = ReadAll(true);
  ASSERT_EQ(t.size(), 1u);
  const auto& h = t[0].header;
  EXPECT_DOUBLE_EQ(+h.ShotZ, 123.5);
  EXPECT_DOUBLE_EQ(+h.ReceiverZ, 123.5);
  // After the scalar, the last two digits before the decimal point are minutes and those before
  // them degrees.
  EXPECT_NEAR(+h.ShotX, 1203 + 0.0 / 60, 1e-9); // 120300.0 -> 1203 degrees 0 minutes
  EXPECT_NEAR(+h.ShotY, -4830.0, 1e-9);
  EXPECT_EQ(+h.Marker, 5);
  // The 77 at position 81 follows the scalar -10 and is the distance, not a receiver coordinate;
  // the receiver takes the position of the source.
  EXPECT_DOUBLE_EQ(+h.Distance, 7.7);
  EXPECT_DOUBLE_EQ(+h.ReceiverX, h.ShotX);
  EXPECT_EQ(+h.FieldTraceNumber, 9);
  // The delay of 40 enters with the opposite sign and divided by 1000.
  EXPECT_DOUBLE_EQ(Header.StartTime, -0.04);
  EXPECT_FLOAT_EQ(t[0].samples[1], 1.5f);

  // Degrees and minutes with fractions, and the doubles of "read traceheader".
  SetUp();
  ConversionRun.Dialog.ReadTraceHeader = true;
  SegyFile g(false);
  g.Text({});
  g.Binary(1000, 1, 1);
  g.Trace({{71, -100}, {89, 2}}, {{73, 1203000}}, FloatSamples({0}, false));
  const double x = 651234.5, y = 5123456.25;
  // With "read traceheader" the position is taken from two doubles lying one after the other at
  // offsets 182 and 190. They go before the integer field at position 73, which is filled as well.
  std::memcpy(g.bytes.data() + 3600 + 182, &x, 8);
  std::memcpy(g.bytes.data() + 3600 + 190, &y, 8);
  Open(g);
  ASSERT_TRUE(ReadHeaders(true));
  t = ReadAll(true);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_DOUBLE_EQ(+t[0].header.ShotX, x);
  EXPECT_DOUBLE_EQ(+t[0].header.ShotY, y);

  // The same trace header as before, but without the option and the doubles, so the degrees and
  // minutes of position 73 are used.
  SetUp();
  SegyFile k(false);
  k.Text({});
  k.Binary(1000, 1, 1);
  k.Trace({{71, -100}, {89, 2}}, {{73, 1203000}}, FloatSamples({0}, false));
  Open(k);
  ASSERT_TRUE(ReadHeaders(true));
  t = ReadAll(true);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NEAR(+t[0].header.ShotX, 120 + 30.0 / 60, 1e-9); // 12030.00 = 120 degrees 30 minutes
}

// Real files: trace count, samples, interval and samples of trace 1 as
// independent readers give them (REFERENCE_VALUES.txt of the samples folder).
TEST_F(SegyReaderTest, RealSampleFilesMatchTheReferenceValues) {
  const std::string root = testsupport::SamplesDirectory();
  if (root.empty()) GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  struct Case {
    const char* file;
    bool big;
    int traces, samples;
    float dt;
    int midStart; // 0-based index of the middle values
    std::vector<float> first, mid;
    bool compareSamples = true;
    // Also read with "read traceheader" ticked: the multiformats files carry
    // 462 samples there, which do not fit the file, so the binary header's
    // count is kept.
    bool traceHeaderCounts = true;
  } cases[] = {
      // Little-endian IBM floats with the "IBM" box ticked (its default).
      {"segy/equinor+segyio/multiformats/Format1lsb.sgy",
       false,
       414,
       75,
       4.0f,
       37,
       {0, 0, 0, 0},
       {-4387, -7056, -5830, -1901}},
      {"segy/equinor+segyio/test-data/small-lsb.sgy",
       false,
       25,
       50,
       4.0f,
       25,
       {1.2f, 1.2f, 1.2f, 1.2f},
       {1.2002f, 1.2003f, 1.2003f, 1.2003f}},
      {"segy/equinor+segyio/multiformats/Format1msb.sgy",
       true,
       414,
       75,
       4.0f,
       37,
       {0, 0, 0, 0},
       {-4387, -7056, -5830, -1901}},
      {"segy/equinor+segyio/multiformats/Format3msb.sgy",
       true,
       414,
       75,
       4.0f,
       37,
       {0, 0, 0, 0},
       {-4387, -7056, -5830, -1901}},
      {"segy/equinor+segyio/multiformats/Format5lsb.sgy",
       false,
       414,
       75,
       4.0f,
       37,
       {0, 0, 0, 0},
       {-4387, -7056, -5830, -1901}},
      {"segy/equinor+segyio/multiformats/Format5msb.sgy",
       true,
       414,
       75,
       4.0f,
       37,
       {0, 0, 0, 0},
       {-4387, -7056, -5830, -1901}},
      {"segy/equinor+segyio/multiformats/Format8msb.sgy",
       true,
       414,
       75,
       4.0f,
       37,
       {0, 0, 0, 0},
       {-35, 112, 58, -109}},
      {"segy/equinor+segyio/test-data/multi-text.sgy", true, 1, 1, 4.0f, 0, {0}, {0}},
      {"segy/equinor+segyio/test-data/small.sgy",
       true,
       25,
       50,
       4.0f,
       25,
       {1.2f, 1.2f, 1.2f, 1.2f},
       {1.2002f, 1.2003f, 1.2003f, 1.2003f}},
      {"segy/obspy+obspy/data/1.sgy_first_trace",
       true,
       1,
       8000,
       0.25f,
       4000,
       {-12, -31, -40, -20},
       {21, 12, 30, 33}},
      {"segy/obspy+obspy/data/ld0042_file_00018.sgy_first_trace",
       true,
       1,
       2050,
       2.0f,
       1025,
       {0, 0, 0, 0},
       {-1293, -1309, -611, -552}},
  };
  for (const Case& c : cases) {
    const std::string path = root + "/" + c.file;
    if (!std::filesystem::exists(path)) {
      // Without the folder the test is skipped, but a single file missing from an existing folder
      // is a failure. The loop goes on, so that the other files are still checked.
      ADD_FAILURE() << "sample missing: " << path;
      continue;
    }
    for (bool readTraceHeader : {false, true}) {
      if (readTraceHeader && !c.traceHeaderCounts) continue;
      SetUp();
      ConversionRun.SwapHeaderFlag = c.big;
      ConversionRun.SwapBytesFlag = c.big;
      // The byte order is already set correctly for each file, so this check must accept the
      // header at once; the dialogs are expected to stay empty.
      ConversionRun.ControlFormatFlag = true;
      ConversionRun.Dialog.ReadTraceHeader = readTraceHeader;
      ConversionRun.InputFile.Assign(path);
      ASSERT_TRUE(ConversionRun.InputFile.OpenRead(1)) << path;
      ASSERT_TRUE(ReadHeaders()) << path;
      auto t = ReadAll();
      // The count also shows that the trace length was right, since a wrong one would shift the
      // following headers and change the number of traces found.
      EXPECT_EQ(static_cast<int>(t.size()), c.traces) << c.file;
      EXPECT_EQ(Header.SamplesPerTrace, c.samples) << c.file;
      EXPECT_FLOAT_EQ(Header.TimeIncrement, c.dt) << c.file;
      EXPECT_TRUE(Dialogs::Shown().empty()) << c.file << ": " << Dialogs::LastText();
      if (t.empty() || !c.compareSamples) continue;
      for (std::size_t i = 0; i < c.first.size(); ++i)
        EXPECT_NEAR(t[0].samples[i], c.first[i], 1e-4) << c.file << " sample " << i + 1;
      // The middle values begin at half the sample count, rounded down: 37 of 75, 25 of 50, 4000
      // of 8000. They catch errors that the first samples, often zeros, would not show.
      for (std::size_t i = 0; i < c.mid.size(); ++i)
        EXPECT_NEAR(t[0].samples[c.midStart + i], c.mid[i], 1e-4)
            << c.file << " sample " << c.midStart + i + 1;
      TearDown();
    }
  }
}
