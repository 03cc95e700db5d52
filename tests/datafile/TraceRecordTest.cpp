/*
 * Pins down the trace record as bytes in the file and as values in memory for the format codes 0
 * to 3. The helpers set the format in Header, write one record through WriteTraceRecord and return
 * its bytes, or turn bytes into a file and read it through ReadTraceRecord. Samples, header and
 * record buffers live in the TraceIo global, so tests reset it wherever old contents could pass
 * for a result. Codes 2 and 3 use a 154-byte header with 16-bit or float samples, codes 0 and 1 a
 * 60-byte legacy header with the same two sample types. Later tests cover failures: short reads, a
 * full disk, write errors, oversized sample counts and very large files.
 */
#include "datafile/File64.h"
#include "datafile/FileHeader.h"
#include "datafile/HeldTraceRecords.h"
#include "datafile/TraceRecord.h"
#include "model/Settings.h"
#include "platform/BinaryFile.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using platform::Dialogs;
using platform::TBinaryFile;
using testsupport::TempDir;

namespace {

// Fields of the packed records are compared by value: a reference to one
// would be misaligned.
template <typename T> T Val(T value) { return value; }

// Copies the bytes out because fields in a packed record can sit at offsets that do not suit their
// type, such as the 32-bit value at offset 30. An offset beyond the data is reported as a test
// failure and gives zero, since EXPECT_LE does not stop the function.
template <typename T> T ValueAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  T value{};
  EXPECT_LE(offset + sizeof(T), bytes.size());
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// There is no bounds check here: the caller must have sized bytes to cover offset + sizeof(T).
template <typename T> void PutValue(std::vector<unsigned char>& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

class TraceRecordTest : public ::testing::Test {
protected:
  // Reading and writing work through globals, so format, settings, buffers, recorded dialogs and
  // the free-space override are put back before a test starts.
  void SetUp() override {
    Header = THeaderGlobals{};
    Settings = TSettings{};
    ResetTraceIoGlobals();
    Dialogs::Reset();
    platform::ClearFreeSpaceOverride();
  }
  void TearDown() override {
    // The override is global as well and would otherwise reach tests outside this fixture that run
    // later in the same process.
    platform::ClearFreeSpaceOverride();
    Dialogs::Reset();
  }

  // Must come before a file is opened or a buffer is sized, because TraceRecordLength is computed
  // from these two values.
  void UseFormat(int code, int samplesPerTrace) {
    Header.DataFormatCode = code;
    Header.SamplesPerTrace = samplesPerTrace;
  }

  // A header with a distinct value in every field.
  static TTraceHeaderRecord SampleHeader() {
    TTraceHeaderRecord h{};
    h.TraceNumber = 7;
    h.SampleCount = 4;
    h.FieldRecordNumber = 11;
    h.EnsembleNumber = 12;
    h.CmpSortNumbers[0] = 13;
    h.CmpSortNumbers[1] = 14;
    h.CmpSortNumbers[2] = 15;
    h.Marker = 101;
    h.TimeOfDayCentiseconds = 3600000;
    // The fractions used in this header are exact in binary, so they can be compared for equality
    // even after being stored as float.
    h.TimeDelay = 2.5f;
    h.ShotZ = 1.25;
    h.Distance = 12.125;
    h.ShotX = 100.5;
    h.ShotY = 200.5;
    h.ReceiverX = 300.5;
    h.ReceiverY = 400.5;
    h.CmpX = 500.5;
    h.CmpY = 600.5;
    h.ReceiverZ = 700.5;
    h.Gain = 3.5f;
    h.TimeCollect = 1234.5;
    h.FieldTraceNumber = 99;
    h.ScanDirection = -1;
    for (int i = 0; i < 24; ++i)
      h.Spare[i] = static_cast<unsigned char>(i + 1);
    return h;
  }

  // Writes one record of the current format and returns the file's bytes.
  std::vector<unsigned char> WriteOne(const std::vector<float>& values, const TTraceHeaderRecord& header) {
    std::string name = dir.file("ONE.DAT");
    TBinaryFile file(name);
    EXPECT_TRUE(file.Create(TraceRecordLength()));
    TraceIo.TraceHeader() = header;
    // Samples are counted from 1, so values[0] goes to TraceSamples[1].
    for (std::size_t i = 0; i < values.size(); ++i)
      TraceIo.TraceSamples[i + 1] = values[i];
    // Starts as true, so the writer itself has to report success.
    bool failed = true;
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord,
                     static_cast<int>(values.size()), name, TraceRecordLength(), failed);
    EXPECT_FALSE(failed);
    file.Close();
    return testsupport::ReadAllBytes(name);
  }

  // Reads the first record of bytes (as a file) in the current format.
  void ReadOne(const std::vector<unsigned char>& bytes, int sampleCount) {
    std::string name = dir.file("READ.DAT");
    testsupport::WriteAllBytes(name, bytes);
    TBinaryFile file(name);
    // A failing ASSERT leaves this helper but not the test that called it; the checks after the
    // call still run.
    ASSERT_TRUE(file.OpenRead(TraceRecordLength()));
    ReadTraceRecord(file, TraceIo.TraceSamples.data(), sampleCount);
    file.Close();
  }

  TempDir dir;
};

// A record is the header plus one more sample element than the trace has, as element 0 is stored
// too. For 500 samples code 2 gives 154 + 2 * 501 = 1156, code 3 gives 154 + 4 * 501 = 2158, code
// 1 gives 60 + 4 * 501 = 2064 and code 0 gives 60 + 2 * 501 = 1062. Unknown codes such as 7 and -1
// are treated like code 0.
TEST_F(TraceRecordTest, RecordLengthFollowsTheFormatCode) {
  struct Case {
    int code;
    int length;
  };
  for (Case c : {Case{2, 1156}, Case{3, 2158}, Case{1, 2064}, Case{0, 1062}, Case{7, 1062}, Case{-1, 1062}}) {
    UseFormat(c.code, 500);
    EXPECT_EQ(TraceRecordLength(), c.length) << "code " << c.code;
  }
}

TEST_F(TraceRecordTest, Code2RecordLayoutAndRoundTrip) {
  UseFormat(2, 4);
  auto bytes = WriteOne({1, -2, 300, 4}, SampleHeader());
  // 154 header bytes and five 16-bit elements, 0 to 4.
  ASSERT_EQ(bytes.size(), 164u);
  EXPECT_EQ(ValueAt<std::int32_t>(bytes, 0), 7);
  EXPECT_EQ(ValueAt<std::int32_t>(bytes, 24), 15);
  EXPECT_EQ(ValueAt<std::int16_t>(bytes, 28), 101);
  // The 32-bit field follows the 16-bit marker at offset 28 directly: the record has no padding,
  // and adding some would move the fields behind it.
  EXPECT_EQ(ValueAt<std::int32_t>(bytes, 30), 3600000);
  EXPECT_EQ(ValueAt<float>(bytes, 34), 2.5f);
  EXPECT_EQ(ValueAt<double>(bytes, 46), 12.125);
  EXPECT_EQ(ValueAt<double>(bytes, 102), 700.5);
  EXPECT_EQ(ValueAt<float>(bytes, 110), 3.5f);
  EXPECT_EQ(ValueAt<double>(bytes, 114), 1234.5);
  EXPECT_EQ(ValueAt<std::int32_t>(bytes, 122), 99);
  EXPECT_EQ(ValueAt<std::int32_t>(bytes, 126), -1);
  // The 24 spare bytes fill offsets 130 to 153, right up to the samples.
  EXPECT_EQ(bytes[130], 1);
  EXPECT_EQ(bytes[153], 24);
  EXPECT_EQ(ValueAt<std::int16_t>(bytes, 154 + 2 * 1), 1);
  EXPECT_EQ(ValueAt<std::int16_t>(bytes, 154 + 2 * 3), 300);
  EXPECT_EQ(ValueAt<std::int16_t>(bytes, 154 + 2 * 4), 4);

  // Clearing the buffers makes sure that the values checked next come from the file and not from
  // the write above.
  ResetTraceIoGlobals();
  ReadOne(bytes, 4);
  EXPECT_FALSE(TraceIo.TraceReadShort);
  EXPECT_EQ(Val(TraceIo.TraceHeader().Distance), 12.125);
  EXPECT_EQ(Val(TraceIo.TraceHeader().Spare[23]), 24);
  EXPECT_EQ(TraceIo.TraceSamples[2], -2.0f);
  EXPECT_EQ(TraceIo.TraceSamples[3], 300.0f);
  // The stored integers are in TraceSamples16.
  EXPECT_EQ(TraceIo.TraceSamples16()[3], 300);
  EXPECT_EQ(TraceIo.TraceSamples16()[4], 4);
}

// Values are limited to 32760 on both sides, not to the full 16-bit range, and halves go to the
// even neighbour: 2.5 gives 2, 3.5 gives 4 and 32759.5 gives 32760. Infinities are clipped like
// large numbers, while NaN becomes 0.
TEST_F(TraceRecordTest, SixteenBitConversionClipsAt32760AndRoundsHalvesToEven) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in;
    std::int16_t out;
  };
  const std::vector<Case> cases = {
      {40000, 32760},     {-40000, -32760},    {2.5f, 2},         {3.5f, 4},        {-2.5f, -2},
      {0.5f, 0},          {1.5f, 2},           {-0.4f, 0},        {32760, 32760},   {32760.4f, 32760},
      {32760.6f, 32760},  {-32760.6f, -32760}, {32759.5f, 32760}, {inf, 32760},     {-inf, -32760},
      {std::nanf(""), 0}, {-std::nanf(""), 0}, {32767, 32760},    {-32768, -32760}, {1e9f, 32760}};
  std::vector<float> values;
  for (const Case& c : cases)
    values.push_back(c.in);
  const int n = static_cast<int>(values.size());
  for (int code : {2, 0}) {
    UseFormat(code, n);
    // Offset of sample element 0, which equals the header length; sample i then lies 2 * i bytes
    // further on.
    const std::size_t first = code == 2 ? 154 : 60;
    auto bytes = WriteOne(values, SampleHeader());
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(TraceRecordLength()));
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(ValueAt<std::int16_t>(bytes, first + 2 * i), cases[i - 1].out)
          << "code " << code << " input " << cases[i - 1].in;
  }
}

TEST_F(TraceRecordTest, FloatReadCleansTinyAndUndefinedSamples) {
  const float inf = std::numeric_limits<float>::infinity();
  // The floats either side of 1e-30: those below read as silence.
  float above = static_cast<float>(1e-30);
  // The float nearest to 1e-30 may lie on either side of the double 1e-30. The first loop steps
  // down while the next lower float still reaches the limit, the second steps up if the start was
  // below it. Afterwards above is the smallest float not under the limit and below is its direct
  // neighbour.
  while (static_cast<double>(std::nextafter(above, 0.0f)) >= 1e-30)
    above = std::nextafter(above, 0.0f);
  while (static_cast<double>(above) < 1e-30)
    above = std::nextafter(above, inf);
  const float below = std::nextafter(above, 0.0f);
  const std::vector<float> stored = {1e-31f, -1e-31f, std::nanf(""), inf,    -inf,  1e-29f,
                                     -5.25f, 0.0f,    below,         -below, above, -above};
  // NaN and magnitudes under 1e-30 become 0, whatever their sign. Infinities pass through
  // unchanged, unlike in the 16-bit conversion.
  const std::vector<float> expected = {0, 0, 0, inf, -inf, 1e-29f, -5.25f, 0, 0, 0, above, -above};
  const int n = static_cast<int>(stored.size());
  for (int code : {3, 1}) {
    UseFormat(code, n);
    const std::size_t first = code == 3 ? 154 : 60;
    std::vector<unsigned char> bytes(TraceRecordLength(), 0);
    for (int i = 1; i <= n; ++i)
      PutValue(bytes, first + 4 * i, stored[i - 1]);
    // 77 marks elements the read does not touch; the check on element n + 1 depends on it.
    TraceIo.TraceSamples.fill(77.0f);
    ReadOne(bytes, n);
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(TraceIo.TraceSamples[i], expected[i - 1]) << "code " << code << " i " << i;
    // Samples beyond the count asked for are left alone.
    EXPECT_EQ(TraceIo.TraceSamples[n + 1], 77.0f);
  }
}

TEST_F(TraceRecordTest, Code3RoundTripKeepsSpareOfTheCurrentHeader) {
  UseFormat(3, 3);
  TTraceHeaderRecord h = SampleHeader();
  // The writer keeps the spare bytes of its own buffer, not the header's.
  auto bytes = WriteOne({1.5f, -2.25f, 1e20f}, h);
  // 154 header bytes and four floats, elements 0 to 3.
  ASSERT_EQ(bytes.size(), 170u);
  EXPECT_EQ(ValueAt<double>(bytes, 114), 1234.5);
  // SampleHeader sets the first spare byte to 1, but the cleared record buffer supplies the 0
  // found here.
  EXPECT_EQ(bytes[130], 0);
  EXPECT_EQ(ValueAt<float>(bytes, 154 + 4 * 1), 1.5f);
  EXPECT_EQ(ValueAt<float>(bytes, 154 + 4 * 3), 1e20f);

  // Reading keeps TraceHeader.Spare and leaves TraceSamples16 as it was.
  ResetTraceIoGlobals();
  // Three different values are in play: 0xAB in the header in memory, 0xCD in the file, and 555 in
  // the 16-bit samples. After the read 0xAB and 555 must still be there.
  TraceIo.TraceHeader().Spare[0] = 0xAB;
  TraceIo.TraceSamples16()[1] = 555;
  PutValue<std::uint8_t>(bytes, 130, 0xCD);
  ReadOne(bytes, 3);
  EXPECT_EQ(Val(TraceIo.TraceHeader().Spare[0]), 0xAB);
  EXPECT_EQ(Val(TraceIo.TraceHeader().TraceNumber), 7);
  EXPECT_EQ(Val(TraceIo.TraceHeader().ScanDirection), -1);
  EXPECT_EQ(Val(TraceIo.TraceHeader().Gain), 3.5f);
  EXPECT_EQ(TraceIo.TraceSamples[2], -2.25f);
  EXPECT_EQ(TraceIo.TraceSamples16()[1], 555);
}

// The legacy header holds the trace and sort numbers in 16 unsigned bits and the coordinates as
// float, so larger values lose their high part: 70000 - 65536 = 4464. A double beyond the float
// range, such as 1e300, ends up as infinity.
TEST_F(TraceRecordTest, LegacyHeaderIsNarrowedOnWriting) {
  TTraceHeaderRecord h = SampleHeader();
  h.TraceNumber = 70000; // low 16 bits: 4464
  h.EnsembleNumber = -1; // low 16 bits: 65535
  h.Distance = 0.1;      // stored as float
  h.ReceiverZ = 1e300;   // beyond float range
  for (int code : {1, 0}) {
    UseFormat(code, 2);
    auto bytes = WriteOne({9.75f, -3}, h);
    // Two samples take three stored elements after the 60 header bytes: 60 + 4 * 3 = 72 for floats
    // and 60 + 2 * 3 = 66 for 16-bit samples.
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(code == 1 ? 4 * 2 + 64 : 2 * 2 + 62));
    EXPECT_EQ(ValueAt<std::uint16_t>(bytes, 0), 4464);
    EXPECT_EQ(ValueAt<std::uint16_t>(bytes, 2), 4);
    EXPECT_EQ(ValueAt<std::uint16_t>(bytes, 6), 65535);
    EXPECT_EQ(ValueAt<std::uint16_t>(bytes, 12), 15);
    EXPECT_EQ(ValueAt<std::int16_t>(bytes, 14), 101);
    EXPECT_EQ(ValueAt<std::int32_t>(bytes, 16), 3600000);
    EXPECT_EQ(ValueAt<float>(bytes, 20), 2.5f);
    EXPECT_EQ(ValueAt<float>(bytes, 28), 0.1f);
    EXPECT_EQ(ValueAt<float>(bytes, 32), 100.5f);
    EXPECT_EQ(ValueAt<float>(bytes, 52), 600.5f);
    EXPECT_TRUE(std::isinf(ValueAt<float>(bytes, 56)));
    if (code == 1) {
      EXPECT_EQ(ValueAt<float>(bytes, 60 + 4 * 1), 9.75f);
      EXPECT_EQ(ValueAt<float>(bytes, 60 + 4 * 2), -3.0f);
    } else {
      // The same input is rounded here, 9.75 to 10, where code 1 stores it exactly.
      EXPECT_EQ(ValueAt<std::int16_t>(bytes, 60 + 2 * 1), 10);
      EXPECT_EQ(ValueAt<std::int16_t>(bytes, 60 + 2 * 2), -3);
    }
  }
}

TEST_F(TraceRecordTest, LegacyReadWidensAndKeepsFieldsTheLegacyHeaderLacks) {
  // A code-3 trace sets gain, acquisition time and the other new fields.
  UseFormat(3, 2);
  auto code3 = WriteOne({1, 2}, SampleHeader());
  ResetTraceIoGlobals();
  ReadOne(code3, 2);
  ASSERT_EQ(Val(TraceIo.TraceHeader().Gain), 3.5f);
  // Set by hand, because a code 3 read does not take the spare bytes from the file.
  TraceIo.TraceHeader().Spare[5] = 42;

  for (int code : {1, 0}) {
    UseFormat(code, 2);
    std::vector<unsigned char> bytes(TraceRecordLength(), 0);
    // 65535 and 40000 have their top bit set and would come back negative if the 16-bit fields
    // were widened as signed numbers. The marker is signed and must keep its -5.
    PutValue<std::uint16_t>(bytes, 0, 65535);
    PutValue<std::uint16_t>(bytes, 12, 40000);
    PutValue<std::int16_t>(bytes, 14, -5);
    PutValue<std::int32_t>(bytes, 16, -1);
    PutValue<float>(bytes, 28, 0.1f);
    PutValue<float>(bytes, 56, -12.5f);
    if (code == 1) {
      PutValue<float>(bytes, 64, 4.5f);
      // Too small to count as a signal: the float clean-up applies to legacy records too, so 0 is
      // expected.
      PutValue<float>(bytes, 68, 1e-31f);
    } else {
      PutValue<std::int16_t>(bytes, 62, -32000);
      PutValue<std::int16_t>(bytes, 64, 17);
    }
    ReadOne(bytes, 2);
    const TTraceHeaderRecord& h = TraceIo.TraceHeader();
    EXPECT_EQ(Val(h.TraceNumber), 65535) << "zero-extended, code " << code;
    EXPECT_EQ(Val(h.CmpSortNumbers[2]), 40000);
    EXPECT_EQ(Val(h.Marker), -5);
    EXPECT_EQ(Val(h.TimeOfDayCentiseconds), -1);
    // The stored float is widened as it is, so the result is the double value of 0.1f and differs
    // from the double 0.1.
    EXPECT_EQ(Val(h.Distance), static_cast<double>(0.1f));
    EXPECT_EQ(Val(h.ReceiverZ), -12.5);
    // From here on the fields have no place in the legacy header. They still hold what the code 3
    // trace left, so a mix of formats carries old values along.
    EXPECT_EQ(Val(h.Gain), 3.5f);
    EXPECT_EQ(Val(h.TimeCollect), 1234.5);
    EXPECT_EQ(Val(h.FieldTraceNumber), 99);
    EXPECT_EQ(Val(h.ScanDirection), -1);
    EXPECT_EQ(Val(h.Spare[5]), 42);
    if (code == 1) {
      EXPECT_EQ(TraceIo.TraceSamples[1], 4.5f);
      EXPECT_EQ(TraceIo.TraceSamples[2], 0.0f);
    } else {
      EXPECT_EQ(TraceIo.TraceSamples[1], -32000.0f);
      EXPECT_EQ(TraceIo.TraceSamples[2], 17.0f);
      EXPECT_EQ(TraceIo.TraceSamples16()[1], -32000);
      EXPECT_EQ(TraceIo.TraceSamples16()[2], 17);
    }
  }
}

TEST_F(TraceRecordTest, Code0ReadCopiesTheWholeSampleArea) {
  UseFormat(0, 2);
  TraceIo.TraceSamples16()[100] = 1234;
  // The legacy buffer is the source of the copy, so its element 100 decides what the 1234 is
  // overwritten with.
  TraceIo.LegacyTraceRecordBuffer16.Samples[100] = 0;
  ReadOne(std::vector<unsigned char>(TraceRecordLength(), 0), 2);
  // Element 100 lies beyond this record; the area is copied as a whole.
  EXPECT_EQ(TraceIo.TraceSamples16()[100], 0);
}

TEST_F(TraceRecordTest, ReadPastTheEndFlagsShortAndKeepsTheBuffers) {
  for (int code : {0, 1, 2, 3}) {
    UseFormat(code, 3);
    ResetTraceIoGlobals();
    TTraceHeaderRecord h = SampleHeader();
    auto bytes = WriteOne({1, 2, 3}, h);
    // One whole record followed by half of a second one.
    std::vector<unsigned char> file = bytes;
    // The filler 0x55 would be visible in header or samples if part of the broken record got
    // through.
    std::vector<unsigned char> second(bytes.size(), 0x55);
    file.insert(file.end(), second.begin(), second.begin() + second.size() / 2);
    std::string name = dir.file("SHORT.DAT");
    testsupport::WriteAllBytes(name, file);

    TBinaryFile f(name);
    ASSERT_TRUE(f.OpenRead(TraceRecordLength()));
    ReadTraceRecord(f, TraceIo.TraceSamples.data(), 3);
    EXPECT_FALSE(TraceIo.TraceReadShort) << "code " << code;
    EXPECT_EQ(TraceIo.TraceSamples[3], 3.0f);
    for (int pass = 0; pass < 2; ++pass) { // the half record, then nothing at all
      ReadTraceRecord(f, TraceIo.TraceSamples.data(), 3);
      EXPECT_TRUE(TraceIo.TraceReadShort) << "code " << code << " pass " << pass;
      // The buffers still describe the first record, so a caller has to look at TraceReadShort
      // before using them.
      EXPECT_EQ(Val(TraceIo.TraceHeader().TraceNumber), 7);
      EXPECT_EQ(Val(TraceIo.TraceHeader().Marker), 101);
      EXPECT_EQ(TraceIo.TraceSamples[1], 1.0f);
      EXPECT_EQ(TraceIo.TraceSamples[3], 3.0f);
    }
    // The failed reads leave no pending error behind that a later check of the same file could
    // pick up.
    EXPECT_EQ(f.IOResult(), 0) << "read errors are cleared";
  }
}

// A record held in memory reads as the file's record does: samples, header
// and the record buffers a later write takes its spare bytes from; fewer
// bytes than a record flag the read short and keep what was there.
TEST_F(TraceRecordTest, RecordsInMemoryReadAsTheFilesRecords) {
  for (int code : {0, 1, 2, 3}) {
    SCOPED_TRACE("code " + std::to_string(code));
    UseFormat(code, 4);
    ResetTraceIoGlobals();
    TTraceHeaderRecord h = SampleHeader();
    // 1e-39 lies under the float clean-up limit and 40000 over the 16-bit clip limit, so both
    // special paths are covered as the codes change.
    std::vector<unsigned char> bytes = WriteOne({1.5f, -2, 1e-39f, 40000}, h);
    // Bytes a write does not set, so that their way into the buffers shows.
    for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] ^= 0x5a;
    // Takes a snapshot of the header record, the four record buffers and the first eight samples
    // as raw bytes. Comparing bytes also works where the flipped bits turn a field into NaN, which
    // would not compare equal to itself as a number.
    const auto state = [] {
      std::vector<unsigned char> s(reinterpret_cast<const unsigned char*>(&TraceIo.TraceHeaderRecord),
                                   reinterpret_cast<const unsigned char*>(&TraceIo.TraceHeaderRecord) +
                                       sizeof TraceIo.TraceHeaderRecord);
      const auto add = [&](const auto& buffer) {
        const auto* b = reinterpret_cast<const unsigned char*>(&buffer);
        s.insert(s.end(), b, b + sizeof buffer);
      };
      add(TraceIo.TraceRecordBufferFloat);
      add(TraceIo.TraceRecordBuffer16);
      add(TraceIo.LegacyTraceRecordBufferFloat);
      add(TraceIo.LegacyTraceRecordBuffer16);
      s.insert(s.end(), reinterpret_cast<const unsigned char*>(TraceIo.TraceSamples.data()),
               reinterpret_cast<const unsigned char*>(TraceIo.TraceSamples.data() + 8));
      return s;
    };
    ResetTraceIoGlobals();
    ReadOne(bytes, 4);
    const std::vector<unsigned char> fromFile = state();
    ASSERT_FALSE(TraceIo.TraceReadShort);
    // Both ways of reading must start from the same cleared buffers, or leftovers of the first
    // could hide a difference in the second.
    ResetTraceIoGlobals();
    ReadTraceRecordFrom(bytes.data(), bytes.size(), TraceIo.TraceSamples.data(), 4);
    EXPECT_FALSE(TraceIo.TraceReadShort);
    EXPECT_EQ(state(), fromFile);
    // The same record cut short by a byte leaves samples and header alone.
    ReadTraceRecordFrom(bytes.data(), bytes.size() - 1, TraceIo.TraceSamples.data(), 4);
    EXPECT_TRUE(TraceIo.TraceReadShort);
    EXPECT_EQ(state(), fromFile);
    // No bytes at all is treated like a cut record: flagged as short, with the buffers as they
    // were.
    ReadTraceRecordFrom(bytes.data(), 0, TraceIo.TraceSamples.data(), 4);
    EXPECT_TRUE(TraceIo.TraceReadShort);
    EXPECT_EQ(state(), fromFile);
  }
}

TEST_F(TraceRecordTest, WriterLeavesTheCallersRecordUnchangedAndWritesItsSampleArea) {
  UseFormat(2, 4);
  TTraceRecord16& rec = TraceIo.TraceHeaderRecord;
  // The record passed in supplies the header and the sample elements beyond the count, while
  // TraceSamples supplies the samples to convert. The format has four samples, but just two are
  // converted below.
  rec.Header = SampleHeader();
  rec.Samples[3] = -77; // beyond the two samples converted: written as given
  rec.Samples[4] = 88;
  TraceIo.TraceSamples[1] = 5.5f;
  TraceIo.TraceSamples[2] = -1.0f;
  std::string name = dir.file("HDR.DAT");
  TBinaryFile file(name);
  ASSERT_TRUE(file.Create(TraceRecordLength()));
  bool failed = true;
  WriteTraceRecord(file, TraceIo.TraceSamples.data(), rec, 2, name, TraceRecordLength(), failed);
  file.Close();
  EXPECT_FALSE(failed);
  auto bytes = testsupport::ReadAllBytes(name);
  // 5.5 is halfway and goes to the even 6.
  EXPECT_EQ(ValueAt<std::int16_t>(bytes, 154 + 2), 6);
  EXPECT_EQ(ValueAt<std::int16_t>(bytes, 154 + 4), -1);
  EXPECT_EQ(ValueAt<std::int16_t>(bytes, 154 + 6), -77);
  EXPECT_EQ(ValueAt<std::int16_t>(bytes, 154 + 8), 88);
  // The converted 6 went to the file but not into the caller's record, so the conversion uses a
  // buffer of its own.
  EXPECT_EQ(rec.Samples[1], 0);
}

TEST_F(TraceRecordTest, ProfileRoundTripThroughTheLoopConvention) {
  for (int code : {0, 1, 2, 3}) {
    UseFormat(code, 64);
    std::string name = dir.file("LOOP.DAT");
    TBinaryFile out(name);
    ASSERT_TRUE(out.Create(TraceRecordLength()));
    // TraceWriteFailed serves both as the writer's result and as the loop condition, so one failed
    // write ends the loop. It has to be false at the start, which the reset in SetUp provides.
    for (int t = 1; t <= 10 && !TraceIo.TraceWriteFailed; ++t) {
      TraceIo.TraceHeader().TraceNumber = t;
      for (int i = 1; i <= 64; ++i)
        TraceIo.TraceSamples[i] = static_cast<float>(t * 100 + i);
      WriteTraceRecord(out, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, 64, name,
                       TraceRecordLength(), TraceIo.TraceWriteFailed);
    }
    out.Close();
    ASSERT_FALSE(TraceIo.TraceWriteFailed);

    TBinaryFile in(name);
    ASSERT_TRUE(in.OpenRead(TraceRecordLength()));
    EXPECT_EQ(FileSize64(in), 10);
    // Positions count records from 0, so 6 is trace 7. Its sample 64 was written as 7 * 100 + 64 =
    // 764, and after the read the position is 7. The largest value written, 1064, is well inside
    // the 16-bit limit, so the four formats agree.
    Seek64(in, 6);
    ReadTraceRecord(in, TraceIo.TraceSamples.data(), 64);
    EXPECT_EQ(Val(TraceIo.TraceHeader().TraceNumber), 7) << "code " << code;
    EXPECT_EQ(TraceIo.TraceSamples[64], 764.0f);
    EXPECT_EQ(FilePos64(in), 7);
  }
}

TEST_F(TraceRecordTest, DiskSpaceCheckPassesOnAnOrdinaryPathAndFailsOnlyWhenShort) {
  UseFormat(2, 500);
  Settings.CheckDiskSpace = true;
  const int length = TraceRecordLength();
  std::string name = dir.file("SPACE.DAT");
  TBinaryFile file(name);
  ASSERT_TRUE(file.Create(length));
  bool failed = true;

  // No override is set yet, so this first write is checked against the real free space of the
  // temporary directory.
  WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, 500, name, length, failed);
  EXPECT_FALSE(failed) << Dialogs::LastText();
  EXPECT_TRUE(Dialogs::Shown().empty());

  // Exactly one record of room is not enough: the free space must exceed it.
  struct Case {
    std::optional<std::uint64_t> free;
    bool fails;
  };
  // The low 32 bits of this number are zero, so a count cut to 32 bits would look like a full
  // disk.
  const std::uint64_t big = 5ull << 40; // 5 TB, beyond any 32-bit count
  // With 500 samples in code 2 a record has 1156 bytes: 1157 free bytes are enough, 1156 are not.
  // An unknown amount of free space, given as nullopt, counts as a failure too.
  for (Case c : {Case{length + 1ull, false}, Case{std::uint64_t(length), true}, Case{0, true},
                 Case{std::nullopt, true}, Case{big, false}}) {
    Dialogs::Reset();
    platform::SetFreeSpaceOverride(c.free);
    // Taken before the write so that a refused write can be told by an unchanged size and a good
    // one by exactly one more record.
    const std::int64_t before = file.SizeBytes();
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, 500, name, length, failed);
    EXPECT_EQ(failed, c.fails);
    if (c.fails) {
      ASSERT_EQ(Dialogs::Shown().size(), 1u);
      EXPECT_EQ(Dialogs::Shown()[0].Text,
                "not enough space on disk " + dir.str() + " available - please check");
      EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
      EXPECT_EQ(Dialogs::Shown()[0].Buttons, unsigned(platform::mbAbort));
      EXPECT_EQ(file.SizeBytes(), before) << "nothing is written";
    } else {
      EXPECT_TRUE(Dialogs::Shown().empty());
      EXPECT_EQ(file.SizeBytes(), before + length);
    }
  }

  // With the setting off, or without a file name, there is no test at all.
  platform::SetFreeSpaceOverride(std::nullopt);
  Dialogs::Reset();
  WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, 500, "", length, failed);
  EXPECT_FALSE(failed);
  Settings.CheckDiskSpace = false;
  WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, 500, name, length, failed);
  EXPECT_FALSE(failed);
  EXPECT_TRUE(Dialogs::Shown().empty());
}

// A failed write sets the flag, shows one message and leaves the file open. Lack of space has its
// own text, while other causes share a general one.
TEST_F(TraceRecordTest, WriteErrorsAreReportedAndFlagged) {
  UseFormat(3, 10);
  struct Case {
    std::string name;
    bool readOnly;
    std::string message;
  };
  std::string existing = dir.file("RO.DAT");
  testsupport::WriteAllBytes(existing, {1, 2, 3});
  for (const Case& c :
       {Case{"/dev/full", false, "disk full"}, Case{existing, true, "error during writing data"}}) {
    Dialogs::Reset();
    TBinaryFile file(c.name);
    ASSERT_TRUE(c.readOnly ? file.OpenRead(TraceRecordLength()) : file.OpenReadWrite(TraceRecordLength()));
    bool failed = false;
    WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, 10, c.name,
                     TraceRecordLength(), failed);
    EXPECT_TRUE(failed) << c.name;
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_EQ(Dialogs::Shown()[0].Text, c.message);
    EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
    EXPECT_EQ(Dialogs::Shown()[0].Buttons, unsigned(platform::mbOK));
    EXPECT_TRUE(file.IsOpen()) << "the caller closes the file";
  }
  EXPECT_EQ(testsupport::ReadAllBytes(existing), (std::vector<unsigned char>{1, 2, 3}));

  // A closed file fails the same way.
  Dialogs::Reset();
  // This file object has neither a name nor an open file behind it; the writer must report that
  // like other write errors.
  TBinaryFile closed;
  bool failed = false;
  WriteTraceRecord(closed, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, 10, "",
                   TraceRecordLength(), failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during writing data");
}

// One sample more than the buffers hold must be refused before anything is copied. The trace
// number 5 and the file size of 1000 bytes show that neither the header nor the file was touched.
TEST_F(TraceRecordTest, SampleCountsBeyondTheBuffersAreRefused) {
  UseFormat(2, kMaxSamples + 1);
  std::string name = dir.file("BIG.DAT");
  testsupport::WriteAllBytes(name, std::vector<unsigned char>(1000, 0));
  TBinaryFile file(name);
  ASSERT_TRUE(file.OpenReadWrite(TraceRecordLength()));
  TraceIo.TraceHeader().TraceNumber = 5;
  ReadTraceRecord(file, TraceIo.TraceSamples.data(), kMaxSamples + 1);
  EXPECT_TRUE(TraceIo.TraceReadShort);
  EXPECT_EQ(Val(TraceIo.TraceHeader().TraceNumber), 5);
  bool failed = false;
  WriteTraceRecord(file, TraceIo.TraceSamples.data(), TraceIo.TraceHeaderRecord, kMaxSamples + 1, name,
                   TraceRecordLength(), failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "error during writing data");
  EXPECT_EQ(file.SizeBytes(), 1000);
}

// The size is counted in whole 100-byte records, which moves the point of warning a little past
// 2^31 = 2147483648. At limit + 51 = 2147483699 bytes there are 21474836 records, or 2147483600
// bytes, still under the limit. One byte more completes record 21474837, and 2147483700 is over
// it.
TEST_F(TraceRecordTest, TwoGigabyteWarningCountsWhole100ByteRecords) {
  const std::int64_t limit = 2147483648LL; // 2^31
  struct Case {
    std::int64_t size;
    bool warns;
  };
  for (Case c : {Case{limit + 51, false}, Case{limit + 52, true}, Case{100, false}}) {
    std::string name = dir.file("SPARSE.DAT");
    {
      TBinaryFile f(name);
      // With a record length of 1, a number of records is also a number of bytes, so the size can
      // be set to the byte.
      ASSERT_TRUE(f.Create(1));
      ASSERT_TRUE(f.Truncate(c.size)); // sparse: no data blocks
    }
    Dialogs::Reset();
    WarnIfFileExceeds2GB(name);
    if (c.warns) {
      ASSERT_EQ(Dialogs::Shown().size(), 1u) << c.size;
      EXPECT_EQ(Dialogs::Shown()[0].Text,
                "filesize exceeds 2GByte - many processing and interpretation options do not work correctly");
      EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);
    } else {
      EXPECT_TRUE(Dialogs::Shown().empty()) << c.size;
    }
  }
  Dialogs::Reset();
  // A file that does not exist has no size to warn about and must not raise a dialog either.
  WarnIfFileExceeds2GB(dir.file("MISSING.DAT"));
  EXPECT_TRUE(Dialogs::Shown().empty());
}

} // namespace
