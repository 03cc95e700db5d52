// RADSYS, Geoscanners GSF and VIY files built byte by byte: their header
// fields, the per-channel values of GSF records, the trace increments and
// start times, and files whose headers promise more than they hold.
#include "ImportFixture.h"
#include "ReaderTestFixture.h"

#include "datafile/UnitFactors.h"
#include "exchange/RadsysGsfViyReader.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// Builds small instrument files in memory, writes them to a temporary folder and checks what the
// three readers make of them through the shared globals Header, TraceIo and ConversionRun. A test
// sets flags and units, calls Open, then a header reader, then the matching trace reader until
// that returns End or Truncated. The builders put known numbers at fixed offsets, so each expected
// value can be worked out from the bytes. Trace samples are read back from index 1. The doubles of
// the VIY header are stored low byte first, whatever the byte order of the host.
void PutF64(Bytes& b, std::size_t at, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i)
    b[at + i] = static_cast<unsigned char>(u >> (8 * i));
}

// A 256-byte header is followed by two-byte samples whose high byte is 0. Sample i (from 0) of
// trace t (from 0) is t * 10 + i, cut to its low byte, so with 512 samples the values wrap at 256.
// With samples 0 the result is the bare header.
Bytes Radsys(unsigned samples, float length, float range, unsigned z, int traces) {
  Bytes b(256, 0);
  Put16(b, 160, samples);
  PutFloat(b, 198, length);
  PutFloat(b, 202, range);
  Put16(b, 209, z);
  for (int t = 0; t < traces; ++t)
    for (unsigned i = 0; i < samples; ++i) {
      b.push_back(static_cast<unsigned char>(t * 10 + i));
      b.push_back(0);
    }
  return b;
}

// "gsfm" with two channels of 8 and 6 samples in records of S = 8, data
// start D; record k (1-based) holds marker k and samples 100 k + i.
Bytes Gsfm(int records, std::int32_t recordCount, std::int64_t dataStart = 1000) {
  const int s = 8;
  // There is room for records + 1 slots of 2 * s + 40 = 56 bytes. The slot ahead of record 1 stays
  // zero: its samples start at dataStart, counted from 1, and its 40-byte header lies just before
  // that. Reading one record early therefore gives marker 0 and zero samples.
  Bytes b(static_cast<std::size_t>(dataStart - 1 + (records + 1) * (2 * s + 40)), 0);
  std::memcpy(b.data(), "gsfm", 4);
  Put16(b, 24, 2);
  Put16(b, 55, 50);
  Put16(b, 84, s);
  Put32(b, 344, static_cast<std::uint32_t>(recordCount));
  Put32(b, 352, static_cast<std::uint32_t>(dataStart));
  // The channel blocks lie 57 bytes apart, so the sample count of channel 1 is at 414 and that of
  // channel 2 at 471.
  for (int c = 0; c < 2; ++c) {
    PutFloat(b, 363 + 57 * c, c == 0 ? 40.0f : 30.0f);
    PutFloat(b, 406 + 57 * c, c == 0 ? 0.5f : 0.25f);
    Put16(b, 414 + 57 * c, c == 0 ? 8 : 6);
  }
  for (int k = 1; k <= records; ++k) {
    // With dataStart 1000, the header of record 1 is at 1000 - 41 + 56 = 1015 and its samples
    // begin 40 bytes later, at 1055.
    const std::size_t header = static_cast<std::size_t>(dataStart - 41 + k * (2 * s + 40));
    Put16(b, header, static_cast<unsigned>(k));
    for (int i = 0; i < s; ++i)
      Put16(b, header + 40 + 2 * i, static_cast<unsigned>(100 * k + i + 1));
  }
  return b;
}

class RadsysGsfViyReaderTest : public ImportReaderTest {
protected:
  void SetUp() override {
    ImportReaderTest::SetUp();
    Dialogs::Reset();
    Header.DistanceDimension = "METER";
  }
  // Some tests open several files in turn under the same name, so the previous one is closed
  // before its bytes are replaced.
  void Open(const Bytes& b) {
    ConversionRun.InputFile.Close();
    testsupport::WriteAllBytes(dir.file("in.bin"), b);
    ConversionRun.InputFile.Assign(dir.file("in.bin"));
    ASSERT_TRUE(ConversionRun.InputFile.OpenRead(1));
  }
};

TEST_F(RadsysGsfViyReaderTest, RadsysHeader) {
  Header.ProfileDirection = "X";
  Header.XStart = 5;
  Header.XEnd = 9;
  Settings.ImportReadCoordinates = true;
  ConversionRun.ReadStartTimeFlag = true;
  Open(Radsys(512, 20, 100, 11, 2));
  // Set to true beforehand so that the header reader has to clear it; a reader that left the flag
  // alone would fail the next check.
  bool failed = true;
  ReadRadsysHeader("in", failed);
  ASSERT_FALSE(failed);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 100.0f / 512);
  // The 11 stored at offset 209 puts time zero at the eleventh sample, ten increments of 100 / 512
  // after the start.
  EXPECT_NEAR(Header.StartTime, -10 * 100.0 / 512, 1e-6);
  EXPECT_DOUBLE_EQ(Header.XStart, 5);
  // The profile length 20 is added to the XStart of 5, which is kept, and the preset XEnd of 9 is
  // replaced.
  EXPECT_DOUBLE_EQ(Header.XEnd, 25);
  // The index stays at 2 for all three calls, yet the second returns the second trace of the file:
  // sample 3 has t = 1 and i = 2, hence 12. The third call finds nothing left.
  ConversionRun.TraceIndex = 2;
  ASSERT_EQ(ReadRadsysTrace(), TRecordRead::Read);
  ASSERT_EQ(ReadRadsysTrace(), TRecordRead::Read);
  EXPECT_FLOAT_EQ(TraceIo.TraceSamples[3], 12);
  EXPECT_EQ(ReadRadsysTrace(), TRecordRead::End);
}

TEST_F(RadsysGsfViyReaderTest, GsfChannelsAlternateAndFlipReadsOneRecordEarlier) {
  ConversionRun.ReadTraceIncFlag = true;
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip ? "flip channels" : "as recorded");
    ConversionRun.Dialog.ReadMarkerEvent = flip;
    Open(Gsfm(6, 8));
    bool failed = true;
    ReadGsfHeader("in", failed);
    ASSERT_FALSE(failed) << Dialogs::LastText();
    EXPECT_EQ(ConversionRun.ChannelCount, 2);
    // 0.02 is 1 / 50, matching the 50 that Gsfm stores at offset 55, with METER as the distance
    // unit.
    EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.02f);
    std::vector<int> samples, markers;
    std::vector<float> first;
    // SamplesPerTrace is collected inside the loop because it changes with the channel, 8 for odd
    // traces and 6 for even ones.
    for (ConversionRun.TraceIndex = 1; ReadGsfTrace() == TRecordRead::Read; ++ConversionRun.TraceIndex) {
      samples.push_back(Header.SamplesPerTrace);
      markers.push_back(TraceIo.TraceHeader().Marker);
      first.push_back(TraceIo.TraceSamples[1]);
      // The last three samples of a record hold no data.
      EXPECT_FLOAT_EQ(TraceIo.TraceSamples[static_cast<std::size_t>(Header.SamplesPerTrace)], 0);
      // With flipped channels the first trace comes from the zeroed slot before record 1, so its
      // marker is 0 and its samples don't follow the 100 k + i pattern.
      if (markers.back() > 0) {
        // This is the last sample that holds data: number 5 of the 8-sample channel and number 3
        // of the 6-sample one. Record 4, for instance, gives 403.
        EXPECT_FLOAT_EQ(TraceIo.TraceSamples[static_cast<std::size_t>(Header.SamplesPerTrace - 3)],
                        static_cast<float>(100 * (markers.back()) + Header.SamplesPerTrace - 3));
      }
    }
    // N = 8: the last trace read is N - 2.
    EXPECT_EQ(samples, (std::vector<int>{8, 6, 8, 6, 8, 6}));
    // Trace 2 has marker 2 as recorded and 1 when flipped; the first sample of trace 3 is 301 or
    // 201.
    const int shift = flip ? 1 : 0;
    EXPECT_EQ(markers.at(1), 2 - shift);
    EXPECT_FLOAT_EQ(first.at(2), static_cast<float>(100 * (3 - shift) + 1));
  }
}

TEST_F(RadsysGsfViyReaderTest, GsfStopsAtTheLastWholeRecordOfTheFile) {
  ConversionRun.Dialog.ReadMarkerEvent = false;
  Bytes b = Gsfm(3, 0); // N <= 0: 1048576 records promised
  // The file shrinks from 1223 to 1162 bytes. Record 2 ends at 1127 and stays whole, while record
  // 3 keeps 35 of its 40 header bytes and none of its samples.
  b.resize(b.size() - (2 * 8 + 40) - 5);
  Open(b);
  bool failed = true;
  ReadGsfHeader("in", failed);
  ASSERT_FALSE(failed);
  int read = 0;
  TRecordRead r;
  for (ConversionRun.TraceIndex = 1; (r = ReadGsfTrace()) == TRecordRead::Read; ++ConversionRun.TraceIndex)
    ++read;
  EXPECT_EQ(read, 2);
  // The promised count is far from reached, so running out of bytes has to be told apart from a
  // normal End.
  EXPECT_EQ(r, TRecordRead::Truncated);
}

TEST_F(RadsysGsfViyReaderTest, ViyIncrementInTheProfileUnit) {
  for (const char* unit : {"METER", "CM"}) {
    SCOPED_TRACE(unit);
    Header.DistanceDimension = unit;
    ConversionRun.ReadTraceIncFlag = true;
    ConversionRun.ReadStartTimeFlag = true;
    // Fields from offset 20 on are moved up by these four bytes, so the sample count 3 lands at
    // 32.
    const std::size_t n2 = 4;
    // Data starts at 60, the value stored at offset 8, and holds two traces of three four-byte
    // samples.
    Bytes b(60 + 3 * 4 * 2, 0);
    Put32(b, 8, 60);
    b[14] = 2;
    PutF64(b, 20 + n2, 30);
    Put32(b, 28 + n2, 3);
    PutF64(b, 37 + n2, 20);
    Put16(b, 45 + n2, 0);
    Put32(b, 48 + n2, 2);
    // The samples run from 0 down to -5 across both traces, so sample 3 of trace 2 is -5. Negative
    // values show that the sign survives.
    for (int i = 0; i < 6; ++i)
      Put32(b, 60 + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(-i));
    Open(b);
    bool failed = true;
    ReadViyHeader("in", failed);
    ASSERT_FALSE(failed) << Dialogs::LastText();
    // 2 cm and 0.02 m are the same distance; the header bytes are equal in both passes and only
    // the profile unit differs.
    EXPECT_FLOAT_EQ(Header.TraceIncrement, std::string(unit) == "CM" ? 2.0f : 0.02f);
    // The range of 30 over 3 samples gives 10, and the stored 20 comes back as a start time of
    // -20.
    EXPECT_FLOAT_EQ(Header.TimeIncrement, 10);
    EXPECT_DOUBLE_EQ(Header.StartTime, -20);
    ASSERT_EQ(ReadViyTrace(), TRecordRead::Read);
    ASSERT_EQ(ReadViyTrace(), TRecordRead::Read);
    EXPECT_FLOAT_EQ(TraceIo.TraceSamples[3], -5);
    EXPECT_EQ(ReadViyTrace(), TRecordRead::End);
  }
}

TEST_F(RadsysGsfViyReaderTest, ImpossibleHeadersAreRefused) {
  struct Case {
    const char* what;
    // A plain function pointer lets one loop drive all three header readers, which therefore need
    // the same signature.
    void (*read)(const std::string&, bool&);
    Bytes bytes;
  } cases[] = {
      {"radsys cut", ReadRadsysHeader, Bytes(100, 0)},
      {"radsys no samples", ReadRadsysHeader, Radsys(0, 0, 100, 0, 1)},
      {"gsf data start beyond the file", ReadGsfHeader, Gsfm(2, 4, 1000000)},
      {"gsf cut", ReadGsfHeader, Bytes(300, 1)},
      {"viy cut", ReadViyHeader, Bytes(20, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = c.bytes;
    // Gsfm allocates up to the far data start, so the file is cut to 2000 bytes here. Its header
    // stays whole but points to byte 1000000.
    if (std::string(c.what) == "gsf data start beyond the file") bytes.resize(2000);
    Open(bytes);
    Dialogs::Reset();
    // Starts as false, the reverse of the tests that succeed, so the reader itself has to report
    // the failure. The dialogs are cleared just before, which ties the message checked below to
    // this case.
    bool failed = false;
    c.read("in", failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(Dialogs::LastText().empty());
  }
}

} // namespace
