// UTSI and TRS2000: the pairing of header and data file, the two header
// layouts, the scans with their marker bytes, and the refusals.
#include "ImportFixture.h"

#include "exchange/ImportTextRoutines.h"
#include "exchange/UtsiTrs2000Reader.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// The length goes into one byte in front of the characters, so a text may have at most 255 of
// them: "25mm" becomes 4, '2', '5', 'm', 'm'.
void Item(Bytes& b, const std::string& text) {
  b.push_back(static_cast<unsigned char>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
}

// A UTSI header: six text items, five bytes (byte 2 = rangeByte), then the
// label/value pairs given.
Bytes UtsiHeader(unsigned rangeByte, const std::vector<std::string>& values,
                 const std::vector<std::string>& comment = {"A", "", ""}) {
  Bytes b;
  for (const char* t : {"x", "y", "z"})
    Item(b, t);
  for (const std::string& part : comment)
    Item(b, part);
  for (unsigned v : {0u, rangeByte, 0u, 0u, 0u})
    b.push_back(static_cast<unsigned char>(v));
  // The pairs share one label, so the reader can tell the values apart by their position alone.
  for (const std::string& v : values) {
    Item(b, "label");
    Item(b, v);
  }
  return b;
}

class UtsiTrs2000ReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
  }
  // ADD_FAILURE does not end the test, so the empty result lets the caller's size assertion stop
  // it. The length check keeps substr from starting before the name.
  std::vector<TWrittenTrace> OnlyProfile() {
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return ReadProfile(Raw(f));
    ADD_FAILURE() << "no profile written";
    return {};
  }
};

TEST_F(UtsiTrs2000ReaderTest, UtsiHeaderEntries) {
  // By position, the first value is the time range, the third the trace increment, the fifth the
  // start time with its sign turned, the sixth the samples and the seventh the bits. Entries that
  // are absent, empty or zero leave 100, 256 and 16 in place.
  struct Case {
    const char* what;
    Bytes bytes;
    bool readIncrement, readStart;
    float range;
    int samples, bits;
    float increment;
    double start;
    bool missing;
  } cases[] = {
      {"ends after the bytes", UtsiHeader(4, {}), false, false, 100, 256, 16, 0, 0, true},
      {"increment in mm", UtsiHeader(4, {"", "", "25mm"}), true, false, 100, 256, 16, 0.025f, 0, false},
      {"increment not asked", UtsiHeader(4, {"", "", "25mm"}), false, false, 100, 256, 16, 0, 0, true},
      {"start time", UtsiHeader(4, {"50", "", "", "0.5", "3.5"}), false, true, 50, 256, 16, 0, -3.5, true},
      {"zero samples", UtsiHeader(4, {"50", "", "", "", "", "0"}), false, false, 50, 256, 16, 0, 0, true},
      {"samples and bits", UtsiHeader(4, {"50", "", "", "", "", "512", "32"}), false, false, 50, 512, 32, 0,
       0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Header.TraceIncrement = 0;
    ConversionRun.ReadTraceIncFlag = c.readIncrement;
    ConversionRun.ReadStartTimeFlag = c.readStart;
    // The flag starts as true, so a false afterwards shows that the reader took the increment:
    // that needs both the entry and ReadTraceIncFlag.
    ConversionRun.TraceIncrementMissing = true;
    std::int32_t samples = 0;
    ReadUtsiHeaderBytes(c.bytes, samples);
    EXPECT_FLOAT_EQ(Header.TimeRange, c.range);
    EXPECT_EQ(Header.SamplesPerTrace, c.samples);
    EXPECT_EQ(ConversionRun.BitsPerSample, c.bits);
    // The increment follows from the final range and sample count, for example 50 / 512 =
    // 0.09765625.
    EXPECT_FLOAT_EQ(Header.TimeIncrement, c.range / static_cast<float>(c.samples));
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.increment);
    EXPECT_DOUBLE_EQ(Header.StartTime, c.start);
    EXPECT_EQ(ConversionRun.TraceIncrementMissing, c.missing);
  }
  // Items 4, 5 and 6 joined by blanks: 45 characters.
  std::int32_t samples = 0;
  // The joined text of 20 + 1 + 18 + 1 + 5 characters is cut into pieces of 20, so the second line
  // begins and ends with a joining blank.
  ReadUtsiHeaderBytes(UtsiHeader(4, {}, {"abcdefghijklmnopqrst", "uvwxyzABCDEFGHIJKL", "OPQRS"}), samples);
  EXPECT_EQ(Header.HeaderCommentLines[0], "abcdefghijklmnopqrst");
  EXPECT_EQ(Header.HeaderCommentLines[1], " uvwxyzABCDEFGHIJKL ");
  EXPECT_EQ(Header.HeaderCommentLines[2], "OPQRS");
}

TEST_F(UtsiTrs2000ReaderTest, UtsiPairImportsOnceWithItsMarkers) {
  testsupport::WriteAllBytes(Original("LINE.HDR"), UtsiHeader(4, {"50", "", "", "", "", "3"}));
  Bytes data;
  const unsigned char markers[] = {0, 'D', 'A'};
  // A trace takes seven bytes: three 16-bit samples, low byte first, and one marker byte.
  for (int t = 0; t < 3; ++t) {
    for (int i = 0; i < 3; ++i) {
      data.push_back(static_cast<unsigned char>(10 * t + i));
      data.push_back(0);
    }
    data.push_back(markers[t]);
  }
  testsupport::WriteAllBytes(Original("LINE.DAT"), data);
  ConversionRun.Dialog.MinMarkerEdit = "D";
  std::vector<std::string> looked;
  ConversionRun.LookupMarkerCommentCode = [&looked](std::string& text, const std::string& previous) {
    looked.push_back(text);
    return text == previous ? 1 : 105;
  };
  Settings.ImportFormatName = "UTSI";
  Choose({"LINE.HDR", "LINE.DAT"});
  ASSERT_TRUE(Run(14)) << Dialogs::LastText();
  const auto traces = OnlyProfile();
  ASSERT_EQ(traces.size(), 3u);
  // The unary plus hands the macro a promoted copy, so a small field is compared and printed as a
  // number.
  EXPECT_EQ(+traces[0].Header.Marker, 0);
  EXPECT_EQ(+traces[1].Header.Marker, 1);
  EXPECT_EQ(+traces[2].Header.Marker, 105);
  EXPECT_FLOAT_EQ(traces[2].Samples[2], 22);
  EXPECT_FLOAT_EQ(traces[2].Samples[1], 21);
  // The stored first sample is 20, but the profile is expected to hold the value of the second
  // sample there.
  EXPECT_FLOAT_EQ(traces[2].Samples[0], 21);
  // Marker byte 0 causes no lookup. Had the pair been imported once for each chosen name, D and A
  // would appear twice.
  EXPECT_EQ(looked, (std::vector<std::string>{"D", "A"}));
}

TEST_F(UtsiTrs2000ReaderTest, MissingHeaderIsReported) {
  testsupport::WriteAllBytes(Original("NOHDR.DAT"), Bytes(100, 0));
  // The message must name the header that belongs to the format, though the data file was the one
  // chosen.
  for (auto [format, code, header] :
       {std::tuple{"UTSI", 14, "NOHDR.HDR"}, std::tuple{"TRS2000", 6, "NOHDR.IXC"}}) {
    SCOPED_TRACE(format);
    Dialogs::Reset();
    Settings.ImportFormatName = format;
    Choose({"NOHDR.DAT"});
    EXPECT_FALSE(Run(code));
    EXPECT_EQ(Dialogs::LastText(), "error during assigning import file " + Original(header));
  }
}

TEST_F(UtsiTrs2000ReaderTest, Trs2000HeaderAndPairs) {
  Header.TimeDimension = "\xB5s";
  std::int32_t samples = 0;
  // The first line gives samples, increment and start time between backslashes. The trace count is
  // the number behind # in the last line, 120, not the count of such lines; the range is 512 * 0.2
  // = 102.4.
  ReadTrs2000Lines(
      SplitInstrumentTextLines("\\512\\0.2\\-3.4\\\r\n1:2#119\\a\\1.0\\2.0\r\n1:2#120\\a\\1.0\\2.0\r\n"),
      samples);
  EXPECT_EQ(samples, 512);
  EXPECT_EQ(Header.SamplesPerTrace, 512);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.2f);
  EXPECT_DOUBLE_EQ(Header.StartTime, -3.4);
  EXPECT_EQ(Header.TraceCount, 120);
  EXPECT_FLOAT_EQ(Header.TimeRange, 102.4f);

  std::string header, data;
  struct Case {
    const char* chosen;
    bool autoMode;
    const char* header;
    const char* data;
  } cases[] = {
      {"d/L1.PRO", false, "d/L1.IXC", "d/L1.DAT"},
      {"d/L1.IXC", false, "d/L1.IXC", "d/L1.DAT"},
      {"d/L1.DAT", false, "d/L1.IXC", "d/L1.DAT"},
      {"d/L1.FPC", false, "d/L1.IXC", "d/L1.DAT"},
  };
  // Without auto mode the names come from the stem alone: whichever of the pair's extensions is
  // chosen, the result is the same, and the files need not exist.
  for (const Case& c : cases) {
    Trs2000FileNames(c.chosen, c.autoMode, header, data);
    EXPECT_EQ(header, c.header) << c.chosen;
    EXPECT_EQ(data, c.data) << c.chosen;
  }
  // ZZ is written before AA, so the order of creation cannot explain why AA is picked. Auto mode
  // takes the header from the folder, while the data file keeps the chosen stem.
  testsupport::WriteText(Original("ZZ.IXC"), "\\2\\0.5\\0\\\r\n");
  testsupport::WriteText(Original("AA.IXC"), "\\2\\0.5\\0\\\r\n");
  Trs2000FileNames(Original("OTHER.PRO"), true, header, data);
  EXPECT_EQ(header, Original("AA.IXC"));
  EXPECT_EQ(data, Original("OTHER.DAT"));

  // An import through the engine: two traces of two samples.
  Bytes b(8);
  // The values are -1, -2, -3, -4 as 16-bit two's complement (-4 is 0xFFFC), which checks that
  // samples are read as signed. AA.IXC has no trace lines: 8 bytes at two samples of two bytes
  // make the two traces, with no marker bytes between them.
  for (int i = 0; i < 4; ++i)
    Put16(b, static_cast<std::size_t>(2 * i), static_cast<unsigned>(-i - 1) & 0xFFFF);
  testsupport::WriteAllBytes(Original("AA.DAT"), b);
  Settings.ImportFormatName = "TRS2000";
  Header.TimeDimension = "ns";
  Choose({"AA.IXC"});
  ASSERT_TRUE(Run(6)) << Dialogs::LastText();
  const auto traces = OnlyProfile();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_FLOAT_EQ(traces[1].Samples[1], -4);
}

} // namespace
