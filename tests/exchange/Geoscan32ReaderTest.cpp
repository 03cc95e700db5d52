// GEOSCAN32 files built byte by byte: both trace-prefix lengths, the trace
// spacing and start in millimetres, the header's trace count as the end, the
// acquisition time and a header cut short.
#include "ReaderTestFixture.h"

#include "base/ValueAndTimeRoutines.h"
#include "exchange/Geoscan32Reader.h"
#include "platform/Dialogs.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// 1 January 2020 12:00:00 UTC as a FILETIME.
constexpr std::uint64_t kNoon2020 = (1577880000ULL + 11644473600ULL) * 10000000ULL;

// Builds the header, a block of 4 bytes for each sample and then the trace records. The header
// announces only traces; extraTraces adds records behind that count. A sampleBits of 1 selects the
// 36-byte prefix, any other value the 44-byte one.
Bytes Geoscan(std::uint32_t sampleBits, int traces, int samples, int extraTraces = 0) {
  Bytes b(static_cast<std::size_t>(kGeoscan32BlockStart + 4 * samples), 0);
  Put32(b, 4, sampleBits);
  Put32(b, 24, static_cast<std::uint32_t>(traces));
  Put32(b, 28, static_cast<std::uint32_t>(samples));
  Put32(b, 36, 100);  // time window
  Put32(b, 44, 50);   // spacing in mm
  Put32(b, 48, 2500); // profile start in mm
  // The 64-bit time is stored as two words, the low half first.
  Put32(b, 80, static_cast<std::uint32_t>(kNoon2020));
  Put32(b, 84, static_cast<std::uint32_t>(kNoon2020 >> 32));
  const std::size_t prefix = sampleBits == 1 ? 36 : 44;
  for (int t = 0; t < traces + extraTraces; ++t) {
    Bytes trace(prefix + 4 * static_cast<std::size_t>(samples), 0);
    Put32(trace, 0, static_cast<std::uint32_t>(kNoon2020));
    Put32(trace, 4, static_cast<std::uint32_t>(kNoon2020 >> 32));
    Put32(trace, 8, static_cast<std::uint32_t>(1000 * (t + 1))); // distance in mm
    // Only the second trace carries a marker, so a shifted prefix or trace shows up in the marker
    // list.
    Put32(trace, 8 + 20, t == 1 ? 7u : 0u);                      // marker
    for (int i = 0; i < samples; ++i)
      PutFloat(trace, prefix + 4 * static_cast<std::size_t>(i), static_cast<float>(t * 10 + i) + 0.5f);
    Append(b, trace);
  }
  return b;
}

// The tests call the header and trace readers directly on ConversionRun.InputFile, without a whole
// import run.
class Geoscan32ReaderTest : public ImportReaderTest {
protected:
  void SetUp() override {
    ImportReaderTest::SetUp();
    Dialogs::Reset();
    Header.DistanceDimension = "METER";
  }
  void Open(const Bytes& b) {
    // The file may still be open from the previous round of a loop, and it is about to be
    // rewritten under the same name.
    ConversionRun.InputFile.Close();
    testsupport::WriteAllBytes(dir.file("g.dat"), b);
    ConversionRun.InputFile.Assign(dir.file("g.dat"));
    ASSERT_TRUE(ConversionRun.InputFile.OpenRead(1));
  }
};

TEST_F(Geoscan32ReaderTest, BothTracePrefixesAndTheHeaderTraceCount) {
  for (std::uint32_t bits : {1u, 0u}) {
    SCOPED_TRACE(bits);
    ConversionRun.ReadTraceIncFlag = true;
    ConversionRun.Dialog.SwapBytesBoolean = true; // "read start coord."
    Header.ProfileDirection = "X";
    Open(Geoscan(bits, 3, 4, 2));
    // Starts as true so that the reader has to clear it itself; the refusal test starts from false
    // for the same reason.
    bool failed = true;
    ReadGeoscan32Header("g", failed);
    ASSERT_FALSE(failed) << Dialogs::LastText();
    EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.05f);
    // The time window of 100 divided by 4 samples.
    EXPECT_FLOAT_EQ(Header.TimeIncrement, 25);
    EXPECT_DOUBLE_EQ(Header.XStart, 2.5);
    // Three traces span two steps: 2.5 + 2 * 0.05 = 2.6. Counting all five records would give 2.7.
    EXPECT_NEAR(Header.XEnd, 2.6, 1e-6);
    const TLocalTimeParts noon = LocalTimePartsOfFileTime(kNoon2020);
    EXPECT_EQ(noon.Year, 2020);
    // Noon UTC keeps the local date on 1 January for zones from 12 hours behind to less than 12
    // hours ahead.
    EXPECT_EQ(Header.AcquisitionDate.substr(0, 10), "01.01.2020");
    std::vector<float> samples;
    std::vector<int> markers;
    bool truncated = false;
    // The caller advances the trace counter. TraceSamples counts from 1, so index 2 is the second
    // sample: 0 * 10 + 1 + 0.5 = 1.5 in the first trace.
    for (ConversionRun.TraceCounter = 1; ReadGeoscan32Trace(truncated); ++ConversionRun.TraceCounter) {
      samples.push_back(TraceIo.TraceSamples[2]);
      markers.push_back(TraceIo.TraceHeader().Marker);
    }
    // Two further records behind the header's three traces are not read.
    EXPECT_EQ(samples, (std::vector<float>{1.5f, 11.5f, 21.5f}));
    EXPECT_EQ(markers, (std::vector<int>{0, 7, 0}));
    // Stopping at the announced count is a normal end, not a file cut short.
    EXPECT_FALSE(truncated);
  }
}

// The file does hold a spacing of 50 mm, but this test does not ask for it. The increment is then
// 1 and is flagged as missing.
TEST_F(Geoscan32ReaderTest, SpacingNotReadLeavesTheIncrementMissing) {
  Open(Geoscan(1, 2, 4));
  bool failed = true;
  ReadGeoscan32Header("g", failed);
  ASSERT_FALSE(failed);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1);
  EXPECT_TRUE(ConversionRun.TraceIncrementMissing);
}

TEST_F(Geoscan32ReaderTest, HeadersThatDoNotFitAreRefused) {
  Bytes noTrace = Geoscan(1, 0, 4);
  Append(noTrace, Bytes(20, 0)); // less than one trace of 36 + 16 bytes
  for (const Bytes& b : {Bytes(40, 0), Geoscan(1, 2, 0), noTrace}) {
    Open(b);
    // Cleared in each round, so the message checked below belongs to this file.
    Dialogs::Reset();
    bool failed = false;
    ReadGeoscan32Header("g", failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(Dialogs::LastText().empty());
  }
}

} // namespace
