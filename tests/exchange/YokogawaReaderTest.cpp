// Yokogawa .HDR/.WVF pairs built byte by byte and imported through the
// engine: byte order from the header, time unit, gains and offsets of the
// first 16 traces over two groups, the external gain, traces above 65000
// samples, a line cut short and a missing header.
#include "ImportFixture.h"

#include "exchange/YokogawaReader.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <cstdio>
#include <filesystem>

using namespace importtest;
using platform::Dialogs;

namespace {

// Fields have fixed widths: the label takes 18 characters, a value 15, so the second value starts
// at column 33 counted from 0. resize pads short texts and would cut longer ones.
std::string Line(const std::string& label, const std::vector<std::string>& values) {
  std::string l = label;
  l.resize(18, ' ');
  for (const std::string& v : values) {
    std::string f = v;
    f.resize(15, ' ');
    l += f;
  }
  return l + "\r\n";
}

// Traces of 16-bit words: word i of trace t is 10 * t + i (both 1-based).
Bytes Words(int traces, int samples, bool big) {
  Bytes b(static_cast<std::size_t>(traces) * samples * 2);
  for (int t = 0; t < traces; ++t)
    for (int i = 0; i < samples; ++i) {
      // The third word of trace 2 is 23. The values used stay below 256, so their high byte is 0
      // and a wrong byte order shows at once: 21 would be read as 5376.
      const unsigned v = static_cast<unsigned>(10 * (t + 1) + i + 1) & 0xFFFF;
      const std::size_t at = (static_cast<std::size_t>(t) * samples + i) * 2;
      b[at + (big ? 1 : 0)] = static_cast<unsigned char>(v);
      b[at + (big ? 0 : 1)] = static_cast<unsigned char>(v >> 8);
    }
  return b;
}

// Import writes the pair w.HDR and w.WVF, runs the engine and returns the traces of the profile
// written. Head gives the entries the tests have in common, and a test may append group lines
// before importing.
class YokogawaReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "YOKOGAWA";
    Header.TimeDimension = "ms";
    // The reader keeps its state in a global, so gains or offsets of an earlier test must be
    // cleared.
    YokogawaReader = TYokogawaReaderState{};
    ConversionRun.Dialog.ReadFileHeader = true;
  }
  std::string Written() const {
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return f;
    return "";
  }
  std::vector<TWrittenTrace> Import(const std::string& header, const Bytes& data, bool expectOk = true) {
    // A test may import more than once, and Written returns the first profile it finds, so older
    // ones have to go first.
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    // An empty text leaves the header file unwritten, which MissingHeaderIsRefused relies on.
    if (!header.empty()) testsupport::WriteText(Original("w.HDR"), header);
    testsupport::WriteAllBytes(Original("w.WVF"), data);
    Choose({"w.WVF"});
    const bool ok = Run(22);
    EXPECT_EQ(ok, expectOk) << Dialogs::LastText();
    return ok ? ReadProfile(Raw(Written())) : std::vector<TWrittenTrace>{};
  }
  static std::string Head(int total, int samples, const char* endian = "Little") {
    return Line("TraceTotalNumber", {std::to_string(total)}) + Line("DataOffset", {"0"}) +
           Line("Endian", {endian}) + Line("BlockSize", {std::to_string(samples)}) +
           Line("HResolution", {"1.0E-03"}) + Line("HOffset", {"-2.0E-03"});
  }
};

TEST_F(YokogawaReaderTest, ByteOrderAndTimeUnitFromTheHeader) {
  for (const char* endian : {"Big", "Little"}) {
    SCOPED_TRACE(endian);
    ImportSettings.SwapDataBytes = std::string(endian) == "Little"; // the header decides
    const auto traces = Import(Head(2, 3, endian), Words(2, 3, std::string(endian) == "Big"));
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].Samples, (std::vector<float>{21, 22, 23}));
    // HResolution is 1.0E-03 s, which is 1 in the header's unit of ms.
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, 1);
  }
}

TEST_F(YokogawaReaderTest, GainsAndOffsetsOfTwoGroupsAndTheExternalGain) {
  std::string header = Head(20, 2);
  const std::vector<std::string> eight(8, "");
  // Adds one group of n traces with a common gain and the offsets offsetBase + 1 to offsetBase +
  // n, so a trace given the wrong offset shows in its samples.
  auto group = [&](const std::string& gain, int offsetBase, int n) {
    std::vector<std::string> gains(static_cast<std::size_t>(n), gain), offsets;
    for (int r = 1; r <= n; ++r)
      offsets.push_back(std::to_string(offsetBase + r));
    header +=
        Line("TraceNumber", {std::to_string(n)}) + Line("VResolution", gains) + Line("VOffset", offsets);
  };
  group("2.0", 0, 8);
  group("3.0", 100, 8);
  group("5.0", 200, 4); // traces 17-20: no gains kept
  header += Line("$Group21", {});
  Bytes data = Words(20, 2, false);
  // The external gain stands as text behind the 80 bytes of samples, with two other characters
  // before its key.
  const std::string tail = "xxEXTGAIN:4.0             ";
  data.insert(data.end(), tail.begin(), tail.end());
  const auto traces = Import(header, data);
  ASSERT_EQ(traces.size(), 20u);
  // A sample is the word divided by the external gain, times VResolution, plus VOffset: 11 / 4 * 2
  // + 1 = 6.5. From trace 17 on the division alone remains: 171 / 4 = 42.75.
  EXPECT_FLOAT_EQ(traces[0].Samples[0], 11 / 4.0f * 2 + 1);
  EXPECT_FLOAT_EQ(traces[8].Samples[0], 91 / 4.0f * 3 + 101);
  EXPECT_FLOAT_EQ(traces[15].Samples[1], 162 / 4.0f * 3 + 108);
  EXPECT_FLOAT_EQ(traces[16].Samples[0], 171 / 4.0f);
  EXPECT_FLOAT_EQ(traces[19].Samples[1], 202 / 4.0f);
}

TEST_F(YokogawaReaderTest, LongTracesKeep65000SamplesAndTheNextTraceStartsRight) {
  Bytes data(2 * 70000 * 2, 0);
  // Trace 2 starts at byte 140000. A reader that went on straight after the 65000 samples kept
  // would miss the 7, so the 5000 dropped words must be skipped too.
  data[70000 * 2] = 7; // first word of trace 2
  data[69999 * 2] = 9; // last word of trace 1, dropped
  const auto traces = Import(Head(2, 70000), data);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].Samples.size(), 65000u);
  EXPECT_FLOAT_EQ(traces[1].Samples[0], 7);
  EXPECT_FLOAT_EQ(traces[0].Samples[64999], 0);
}

TEST_F(YokogawaReaderTest, LineCutShortKeepsOnlyWholeTraces) {
  Bytes data = Words(3, 4, false);
  // 21 of 24 bytes remain: two traces of 8 bytes and 5 bytes of the third, which is dropped
  // although the header announces five traces.
  data.resize(data.size() - 3);
  const auto traces = Import(Head(5, 4), data);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[1].Samples, (std::vector<float>{21, 22, 23, 24}));
}

TEST_F(YokogawaReaderTest, MissingHeaderIsRefused) {
  // Removing a file that does not exist is no error, so this works whether or not a header is
  // there.
  std::filesystem::remove(Original("w.HDR"));
  Import("", Words(2, 4, false), false);
  EXPECT_EQ(Dialogs::LastText(), "error during assigning import file " + Original("w.HDR"));
  EXPECT_EQ(Written(), "");
}

} // namespace
