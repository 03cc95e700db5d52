// INFRASENSE, UWB-MEODAT and NICOLET files built byte by byte and imported
// through the engine: the 12- and 16-bit sample groups, zero scans and the
// line start of the distance count, the second channel's profile, UWB
// records of both channels and of no channel, the Nicolet time units, zero
// level and scale, and fields that are no numbers.
#include "InfrasenseUwbNicoletBytes.h"
#include "SingleFileReaderFixture.h"

#include "exchange/InfrasenseUwbNicoletReader.h"
#include "platform/Ansi.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// Adds a fresh reader state to the single-file fixture. The reader keeps values such as the second
// time range in a global, which would otherwise carry over from one test to the next.
class InfrasenseUwbNicoletReaderTest : public SingleFileReaderTest {
protected:
  void SetUp() override {
    SingleFileReaderTest::SetUp();
    InfrasenseUwbNicoletReader = TInfrasenseUwbNicoletState{};
  }
};

using Group = std::array<unsigned char, 3>;

// --- INFRASENSE ---------------------------------------------------------------

TEST_F(InfrasenseUwbNicoletReaderTest, InfrasenseSampleGroups) {
  struct Case {
    Group bytes;
    float channel1, channel2;
  };
  // Three bytes hold two samples. The first is 12 bits: the low half of byte 1 above byte 0, so 34
  // 5F gives F34, or 3892 - 4096 = -204. The second is 16 bits: byte 2 above the high half of byte
  // 1, whose low four bits are zero, so 5F 80 gives 8050, or 32848 - 65536 = -32688. The other
  // cases are the limits 2047 and -2048 and a small negative second value.
  for (const Case& c : {Case{{0x34, 0x5F, 0x80}, -204, -32688}, Case{{0xFF, 0x07, 0x7F}, 2047, 0x7F00},
                        Case{{0x00, 0x08, 0x00}, -2048, 0}, Case{{0x01, 0xF0, 0xFF}, 1, -16}}) {
    float c1 = 0, c2 = 0;
    DecodeInfrasenseGroup(c.bytes.data(), c1, c2);
    EXPECT_EQ(c1, c.channel1);
    EXPECT_EQ(c2, c.channel2);
  }
}

// One file gives two profiles, one for each sample of the groups, and each keeps its own time
// range from the header. In the second scan, bytes 01 00 01 decode to 1 and to hex 0100, which is
// 256.
TEST_F(InfrasenseUwbNicoletReaderTest, InfrasenseTimeRangeAndTwoChannelProfiles) {
  Settings.ImportFormatName = "INFRASENSE";
  // A wrong length on purpose: a scan has 254 groups, and the reader must replace the 100 with
  // that.
  Header.SamplesPerTrace = 100;
  ConversionRun.Dialog.SwapBytesBoolean = true; // "read 2.channel"
  Bytes file = InfrasenseHeader(0, 0, "24.0", "12.7");
  Append(file, InfrasenseScan({{0x34, 0x5F, 0x80}}, 5));
  Append(file, InfrasenseScan({{0x01, 0x00, 0x01}}, 6));
  const auto profiles = Import(16, "L.INF", file);
  ASSERT_EQ(profiles.size(), 2u);
  for (const auto& p : profiles)
    ASSERT_EQ(p.size(), 2u);
  EXPECT_FLOAT_EQ(profiles[0][0].Samples[253], -204);
  EXPECT_FLOAT_EQ(profiles[1][0].Samples[253], -32688);
  EXPECT_FLOAT_EQ(profiles[0][1].Samples[0], 1);
  EXPECT_FLOAT_EQ(profiles[1][1].Samples[0], 256);
  // The second profile is the last one read back: its own time range.
  EXPECT_EQ(Header.SamplesPerTrace, 254);
  EXPECT_FLOAT_EQ(+Header.TimeIncrement, 12.7f / 254);
  // Loads the first profile's header into the global Header, replacing the second's, so the checks
  // on the second have to come before it.
  ReadHeaderOf(Raw(Written()[0]));
  EXPECT_FLOAT_EQ(+Header.TimeIncrement, 24.0f / 254);
}

// The line starts when the distance count reaches the header's start count. With start 1000 and
// 100 counts per unit, the scan at 990 is skipped, XStart is 1000 / 100 = 10 and XEnd is 1020 /
// 100 = 10.2.
TEST_F(InfrasenseUwbNicoletReaderTest, InfrasenseLineStartFromTheDistanceCount) {
  Settings.ImportFormatName = "INFRASENSE";
  ConversionRun.Dialog.ReadCoordinates = true;
  Header.ProfileDirection = "X";
  Bytes file = InfrasenseHeader(1000, 100, "10", "10");
  // The first sample is a tenth of the distance count, 99 to 102, so the values read show which
  // scans were kept.
  for (std::int32_t d : {990, 1000, 1010, 1020})
    Append(file, InfrasenseScan({{static_cast<unsigned char>(d / 10), 0, 0}}, d));
  ASSERT_TRUE(ReadHeaderOnly(16, "D.INF", file));
  const TImportFormatReader* reader = FindImportFormatReader(16);
  std::vector<float> firsts;
  // The reader is driven directly here, so the loop has to advance the trace index as the engine
  // otherwise would. Samples count from 1 in TraceSamples.
  for (ConversionRun.TraceIndex = 1; !reader->AtEnd(); ++ConversionRun.TraceIndex) {
    if (reader->ReadTrace() != TImportTraceResult::Read) break;
    firsts.push_back(TraceIo.TraceSamples[1]);
  }
  EXPECT_EQ(firsts, (std::vector<float>{100, 101, 102}));
  EXPECT_DOUBLE_EQ(Header.XStart, 10);
  EXPECT_NEAR(Header.XEnd, 10.2, 1e-6);
  EXPECT_EQ(Header.TraceIncrement, 0);
}

// The middle scan has a zero distance and only two samples that are not zero. With coordinates it
// is dropped, leaving 2 traces; without them it stays as a trace, giving 3. In both cases the scan
// after it carries the marker.
TEST_F(InfrasenseUwbNicoletReaderTest, InfrasenseZeroScanMarksTheNextScan) {
  Settings.ImportFormatName = "INFRASENSE";
  for (bool readCoordinates : {false, true}) {
    SCOPED_TRACE(readCoordinates);
    ConversionRun.Dialog.ReadCoordinates = readCoordinates;
    // Start count 5 equals the distance of the first scan, so the line begins at once and no scan
    // is lost to the start search.
    Bytes file = InfrasenseHeader(5, 1, "10", "10");
    Append(file, InfrasenseScan({{7, 0, 0}}, 5));
    Append(file, InfrasenseScan({{9, 0, 0}, {9, 0, 0}, {0, 0, 0}}, 0)); // zero scan
    Append(file, InfrasenseScan({{8, 0, 0}}, 7));
    const auto profiles = Import(16, "Z.INF", file);
    ASSERT_EQ(profiles.size(), 1u);
    const auto& p = profiles[0];
    ASSERT_EQ(p.size(), readCoordinates ? 2u : 3u);
    EXPECT_EQ(p.back().Samples[0], 8);
    EXPECT_EQ(p.back().Header.Marker, 1);
    EXPECT_EQ(p.front().Header.Marker, 0);
  }
}

// The counts 990 and 995 never reach 1000, so all scans are skipped. The import must then fail
// with the message for a file without traces and leave no profile behind.
TEST_F(InfrasenseUwbNicoletReaderTest, InfrasenseLineWithoutItsStartCountIsRefused) {
  Settings.ImportFormatName = "INFRASENSE";
  ConversionRun.Dialog.ReadCoordinates = true;
  Bytes file = InfrasenseHeader(1000, 100, "10", "10");
  for (std::int32_t d : {990, 995})
    Append(file, InfrasenseScan({{1, 0, 0}}, d));
  EXPECT_TRUE(Import(16, "N.INF", file, false).empty());
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("N.INF"));
  EXPECT_TRUE(Written().empty());
}

// A text without a leading number reads as 0, while "7.5xyz" gives its leading 7.5. Neither makes
// the header fail.
TEST_F(InfrasenseUwbNicoletReaderTest, InfrasenseTimeRangeThatIsNoNumberReadsAsZero) {
  ASSERT_TRUE(ReadHeaderOnly(16, "T.INF", [] {
    Bytes f = InfrasenseHeader(0, 0, "abc", "7.5xyz");
    Append(f, InfrasenseScan({{1, 0, 0}}, 0));
    return f;
  }()));
  EXPECT_EQ(Header.TimeRange, 0);
  EXPECT_FLOAT_EQ(InfrasenseUwbNicoletReader.TimeRange2, 7.5f);
}

// --- UWB-MEODAT ---------------------------------------------------------------

TEST_F(InfrasenseUwbNicoletReaderTest, UwbRecordsOfBothChannelsAndSkippedOnes) {
  Settings.ImportFormatName = "UWB-MEODAT";
  Header.InputScaling = 2;
  std::vector<float> ramp(512);
  for (std::size_t i = 0; i < ramp.size(); ++i)
    ramp[i] = static_cast<float>(i);
  Bytes file;
  for (int s = 0; s < 3; ++s) {
    // The first sample names the record: scan 2 of channel 1 holds 21. The input scaling of 2
    // doubles it to 42, and the last sample from 511 to 1022.
    ramp[0] = static_cast<float>(10 * s);
    Append(file, UwbRecord(0, ramp));
    if (s == 1) Append(file, UwbRecord(7, ramp)); // no profile for it
    ramp[0] = static_cast<float>(10 * s + 1);
    Append(file, UwbRecord(1, ramp));
  }
  const auto profiles = Import(38, "U.MEO", file);
  ASSERT_EQ(profiles.size(), 2u);
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(profiles[static_cast<std::size_t>(c)].size(), 3u);
    for (int s = 0; s < 3; ++s) {
      const auto& t = profiles[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)];
      EXPECT_EQ(t.Samples[0], 2.0f * (10 * s + c));
      EXPECT_EQ(t.Samples[511], 2.0f * 511);
    }
  }
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_FLOAT_EQ(+Header.TimeRange, 51.2f);
  EXPECT_TRUE(ReportHas("1 records of a channel index other than 0 or 1 skipped"));
}

// A record takes 36 + 4 * 4 = 52 bytes. Cutting 4 bytes costs the third record its last sample, so
// the whole record is dropped and each channel keeps one trace.
TEST_F(InfrasenseUwbNicoletReaderTest, UwbRecordCutShortEndsTheLine) {
  Settings.ImportFormatName = "UWB-MEODAT";
  Bytes file;
  for (unsigned c : {0u, 1u, 0u})
    Append(file, UwbRecord(c, {1, 2, 3, static_cast<float>(c)}));
  file.resize(file.size() - 4);
  const auto profiles = Import(38, "C.MEO", file);
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(Header.TraceCount, 1);
  ASSERT_EQ(profiles[0].size(), 1u);
  ASSERT_EQ(profiles[1].size(), 1u);
  EXPECT_EQ(profiles[0][0].Samples, (std::vector<float>{1, 2, 3, 0}));
  EXPECT_EQ(profiles[1][0].Samples, (std::vector<float>{1, 2, 3, 1}));
}

// --- NICOLET ------------------------------------------------------------------

TEST_F(InfrasenseUwbNicoletReaderTest, NicoletTimeIncrementByUnit) {
  struct Case {
    const char* unit;
    bool psNs;
    float expected;
  };
  for (const Case& c :
       {Case{"ms", false, 0.125f}, Case{"ms", true, 0.000125f}, Case{platform::kMicroSecondsText, false, 125},
        Case{platform::kMicroSecondsText, true, 0.125f}, Case{"ns", false, 125000}, Case{"ps", true, 125},
        Case{"m", false, 0.125f}}) {
    SCOPED_TRACE(std::string(c.unit) + (c.psNs ? " ps/ns" : ""));
    EXPECT_FLOAT_EQ(NicoletTimeIncrement(0.000125, c.unit, c.psNs), c.expected);
  }
}

// A sample becomes (value - zero level) * scale: (4096 - 2048) * 0.5 = 1024, and -2 gives -1025,
// which also checks that samples are read as signed.
TEST_F(InfrasenseUwbNicoletReaderTest, NicoletZeroLevelScaleAndDataStart) {
  Settings.ImportFormatName = "NICOLET";
  Header.TimeDimension = "ms";
  Bytes file = NicoletHeader(NicoletFields("1100abc", "2048", "0.5", "3", "0.000125"));
  // The header fields fill 1084 bytes. Padding to 1100 puts the data where "1100abc" says, so a
  // reader that started right after the header would get zeros first.
  file.resize(1100, 0);
  Append(file, Int16Trace({2048, 4096, 0}));
  Append(file, Int16Trace({2050, 2046, -2}));
  const auto profiles = Import(13, "N.NIC", file);
  ASSERT_EQ(profiles.size(), 1u);
  ASSERT_EQ(profiles[0].size(), 2u);
  EXPECT_EQ(profiles[0][0].Samples, (std::vector<float>{0, 1024, -1024}));
  EXPECT_EQ(profiles[0][1].Samples, (std::vector<float>{1, -1, -1025}));
  EXPECT_FLOAT_EQ(+Header.TimeIncrement, 0.125f);
}

// Parsing stops at the first character that does not fit, and text without a number gives 0. The
// two functions part ways at "-3e2x": as a real the exponent counts, giving -300, while the
// integer ends before the e at -3.
TEST_F(InfrasenseUwbNicoletReaderTest, NicoletFieldsThatAreNoNumbers) {
  struct Case {
    const char* text;
    double real;
    std::int32_t integer;
  };
  for (const Case& c : {Case{"  12.5  ", 12.5, 12}, Case{"1100abc", 1100, 1100}, Case{"abc", 0, 0},
                        Case{"", 0, 0}, Case{"-3e2x", -300, -3}}) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(NicoletFieldReal(c.text), c.real);
    EXPECT_EQ(NicoletFieldInteger(c.text), c.integer);
  }
  // A header whose scale is no number gives silent traces, not a failure.
  Settings.ImportFormatName = "NICOLET";
  // Both zero level and scale read as 0, so 5 and 6 are multiplied by 0 and the trace is silent.
  Bytes file = NicoletHeader(NicoletFields("1084", "zero", "scale", "2", "0.001"));
  Append(file, Int16Trace({5, 6}));
  const auto profiles = Import(13, "F.NIC", file);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0][0].Samples, (std::vector<float>{0, 0}));
}

// Lines of 3 and 5 samples cannot be combined by default. With CheckTraceLength on, the longest
// one sets the length and the shorter trace is filled up with zeros at its end.
TEST_F(InfrasenseUwbNicoletReaderTest, NicoletCombinedLinesTakeTheLongestTraceWithCheckTraceLength) {
  Settings.ImportFormatName = "NICOLET";
  StartupState.ConversionSequence = kSequenceCombine;
  Bytes shorter = NicoletHeader(NicoletFields("1084", "0", "1", "3", "0.001"));
  Append(shorter, Int16Trace({1, 2, 3}));
  Bytes longer = NicoletHeader(NicoletFields("1084", "0", "1", "5", "0.001"));
  Append(longer, Int16Trace({4, 5, 6, 7, 8}));
  testsupport::WriteAllBytes(Original("A.NIC"), shorter);
  testsupport::WriteAllBytes(Original("B.NIC"), longer);
  Choose({"A.NIC", "B.NIC"});
  EXPECT_FALSE(Run(13));
  EXPECT_EQ(Dialogs::LastText(), "number of samples must be equal for all original files");

  ImportSettings.CheckTraceLength = true;
  ASSERT_TRUE(Run(13)) << Dialogs::LastText();
  ASSERT_EQ(Written().size(), 1u);
  const auto traces = ReadProfile(Raw(Written()[0]));
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].Samples, (std::vector<float>{1, 2, 3, 0, 0}));
  EXPECT_EQ(traces[1].Samples, (std::vector<float>{4, 5, 6, 7, 8}));
}

// Eight samples of 2 bytes need 16 bytes, but only 6 follow the header. A part of a trace does not
// count, so the import is refused and nothing is written.
TEST_F(InfrasenseUwbNicoletReaderTest, NicoletWithoutAWholeTraceIsRefused) {
  Settings.ImportFormatName = "NICOLET";
  Bytes file = NicoletHeader(NicoletFields("1084", "0", "1", "8", "0.001"));
  Append(file, Int16Trace({1, 2, 3}));
  EXPECT_TRUE(Import(13, "S.NIC", file, false).empty());
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("S.NIC"));
  EXPECT_TRUE(Written().empty());
}

} // namespace
