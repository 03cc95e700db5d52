// The SEG-2 export checked byte by byte (no independent SEG-2 reader is
// packaged for the system) and read back through the program's own SEG-2
// import to the same samples and coordinates.
#include "ImportFixture.h"

#include "exchange/Seg2Export.h"
#include "exchange/Seg2Reader.h"

#include <cstring>

using namespace importtest;
using platform::Dialogs;

namespace {

// Exports small synthetic profiles to SEG-2 and checks the files by their raw bytes, by an import
// back into the program and by their behaviour at the limits. WriteProfile makes an input whose
// samples and coordinates follow simple formulas, ExportSeg2 converts it, and Le and Strings pick
// the result apart without using the program's reader. The import test goes through the same
// shared Header that the export has used, so it resets what the reader has to supply. Answers to
// dialogs are queued before the export that will ask for them.
std::uint32_t Le(const Bytes& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int k = width - 1; k >= 0; --k)
    v = v << 8 | b[at + static_cast<std::size_t>(k)];
  return v;
}

// The strings of a block from at up to its two closing zero bytes.
std::vector<std::string> Strings(const Bytes& b, std::size_t at) {
  std::vector<std::string> s;
  while (at + 2 <= b.size()) {
    // The stored size covers the two length bytes and the closing zero, so the text runs from at +
    // 2 to at + size - 1. "UNITS METERS" has 12 characters and size 15.
    const std::size_t size = Le(b, at, 2);
    if (size == 0) break;
    s.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(at + 2),
                   b.begin() + static_cast<std::ptrdiff_t>(at + size - 1));
    at += size;
  }
  return s;
}

class Seg2ExportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    std::filesystem::create_directories(dir.path() / "SRC");
  }
  // Trace t and sample i count from 1, so sample 1 of trace 2 is 200 - 7 = 193. Five samples and
  // three traces are enough to tell neighbouring values apart.
  std::string WriteProfile(int formatCode, int traces, const char* unit = "ms") {
    testsupport::TSyntheticProfile p;
    p.Folder = (dir.path() / "SRC").string();
    p.FormatCode = formatCode;
    p.Samples = 5;
    p.Traces = traces;
    p.TimeIncrement = 0.25f;
    p.TraceIncrement = 0.5f;
    p.Sample = [](int t, int i) { return static_cast<float>(t * 100 - i * 7); };
    p.Receiver = [](int t, double& x, double& y) {
      x = 12.5 * t;
      y = -3.25 + t;
    };
    p.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ShotX = 1000 + t;
      h.TimeDelay = 2;
    };
    // The unit decides whether the export treats the vertical axis as time or as depth.
    p.Parameters = [unit] { Header.TimeDimension = unit; };
    return testsupport::WriteSyntheticProfile(p);
  }
};

TEST_F(Seg2ExportTest, BlocksHaveTheirFixedSizesStringsAndCodes) {
  struct Case {
    int formatCode;
    const char* unit;
    unsigned code, width;
    const char* axis;
    const char* interval;
    const char* delay;
  };
  // Times in ms are exported in seconds, 0.25 becoming 2.5E-04 and the delay 2 becoming 2E-03,
  // while depths in METER keep their values. Format code 3 gives four-byte samples with SEG-2 code
  // 4, and 2 gives two-byte samples with code 1.
  const Case cases[] = {
      {3, "ms", 4, 4, "Y_AXIS  TIME", "SAMPLE_INTERVAL  2.50000E-04", "DELAY  2.00000E-03"},
      {2, "ms", 1, 2, "Y_AXIS  TIME", "SAMPLE_INTERVAL  2.50000E-04", "DELAY  2.00000E-03"},
      {3, "METER", 4, 4, "Y_AXIS DEPTH", "SAMPLE_INTERVAL  2.50000E-01", "DELAY  2.00000E+00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.formatCode));
    const std::string input = WriteProfile(c.formatCode, 3, c.unit);
    ASSERT_TRUE(ExportSeg2(input, Original("OUT.SG2"), {})) << Dialogs::LastText();
    const Bytes b = testsupport::ReadAllBytes(Original("OUT.SG2"));
    // 104 is the 32-byte descriptor plus 72 bytes of file strings (15 + 40 + 15 and the two
    // closing zeros); 4 n is the pointer table. 284 is 32 plus 252 bytes of trace strings. For
    // four-byte samples the first trace starts at 116, a block takes 304 bytes and the file 1028.
    const std::size_t n = 3, ns = 5, first = 4 * n + 104, step = 284 + ns * c.width;
    ASSERT_EQ(b.size(), first + n * step);
    EXPECT_EQ(Le(b, 0, 2), 0x3A55u);
    EXPECT_EQ(Le(b, 4, 2), 4 * n);
    EXPECT_EQ(Le(b, 6, 2), n);
    // Pointers count from the start of the file, and blocks have equal length because every number
    // in the strings has a fixed width.
    for (std::size_t j = 0; j < n; ++j)
      EXPECT_EQ(Le(b, 32 + 4 * j, 4), first + j * step);
    EXPECT_EQ(Strings(b, 32 + 4 * n),
              (std::vector<std::string>{"UNITS METERS", "SPR_SHAFT_INTERVAL  5.00000000000E-01", c.axis}));
    // The second trace is examined because its number and coordinates differ from those of the
    // first: receiver x is 12.5 * 2 = 25 and y is -3.25 + 2 = -1.25.
    const std::size_t t2 = first + step;
    EXPECT_EQ(Le(b, t2, 2), 0x4422u);
    EXPECT_EQ(Le(b, t2 + 2, 2), 284u);
    EXPECT_EQ(Le(b, t2 + 4, 4), ns * c.width);
    EXPECT_EQ(Le(b, t2 + 8, 4), ns);
    EXPECT_EQ(b[t2 + 12], c.code);
    EXPECT_EQ(Strings(b, t2 + 32),
              (std::vector<std::string>{
                  "CHANNEL_NUMBER 00002", c.delay, "DESCALING_FACTOR 1.0", c.interval,
                  "RECEIVER_LOCATION  2.50000000000E+01 -1.25000000000E+00  0.00000000000E+00",
                  "SOURCE_LOCATION  1.00200000000E+03  0.00000000000E+00  0.00000000000E+00"}));
    const std::size_t data = t2 + 284;
    // Two-byte data are checked at sample 1 and four-byte data at sample 2, which lies four bytes
    // further on.
    if (c.width == 2) {
      EXPECT_EQ(static_cast<std::int16_t>(Le(b, data, 2)), 200 - 7);
    } else {
      float v;
      std::memcpy(&v, &b[data + 4], 4);
      EXPECT_FLOAT_EQ(v, 200 - 14);
    }
  }
}

TEST_F(Seg2ExportTest, NumbersKeepTheirWidthWhateverTheirSize) {
  // The second argument is the number of significant digits. The width is that number plus 6, for
  // the sign, the point and the exponent: 18 characters for 12 digits and 12 for 6.
  EXPECT_EQ(Seg2Number(0.1, 12), " 1.00000000000E-01");
  EXPECT_EQ(Seg2Number(-2.5e-7, 6), "-2.50000E-07");
  // The exponent has room for two digits, so a smaller number becomes zero and a larger one is
  // held at the largest value that fits.
  EXPECT_EQ(Seg2Number(1e-300, 6), " 0.00000E+00");
  EXPECT_EQ(Seg2Number(5e200, 12), " 9.99999999999E+99");
  // Rounding to six digits would carry this to 1.00000E+100, one character too wide, so it is held
  // at 9.99999 instead.
  EXPECT_EQ(Seg2Number(-9.9999999e99, 6), "-9.99999E+99");
}

TEST_F(Seg2ExportTest, TheImportReadsTheExportBackToTheSameSamplesAndCoordinates) {
  const std::string input = WriteProfile(3, 4);
  ASSERT_TRUE(ExportSeg2(input, Original("BACK.SG2"), {})) << Dialogs::LastText();
  Settings.ImportFormatName = "SEG2";
  Header.TimeDimension = "ms";
  // The export left its own count in Header. Setting it to 0 makes sure that the 5 checked below
  // comes from the imported file.
  Header.SamplesPerTrace = 0;
  // The reader keeps its state in a global, which is cleared so that the import starts afresh.
  Seg2Reader = TSeg2ReaderState{};
  ConversionRun.Dialog.ReadFileHeader = true;
  ConversionRun.Dialog.ReadTraceHeader = false;
  Choose({"BACK.SG2"});
  ASSERT_TRUE(Run(21)) << Dialogs::LastText();
  std::vector<TWrittenTrace> traces;
  // MESSROH.DAT is passed over by name, although it has the extension of a profile.
  for (const std::string& f : RawFiles())
    if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") traces = ReadProfile(Raw(f));
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.25f);
  EXPECT_EQ(Header.SamplesPerTrace, 5);
  for (int t = 1; t <= 4; ++t) {
    const TWrittenTrace& w = traces[static_cast<std::size_t>(t - 1)];
    EXPECT_DOUBLE_EQ(w.Header.ReceiverX, 12.5 * t);
    EXPECT_DOUBLE_EQ(w.Header.ReceiverY, -3.25 + t);
    EXPECT_DOUBLE_EQ(w.Header.ShotX, 1000 + t);
    for (int i = 1; i <= 5; ++i)
      EXPECT_FLOAT_EQ(w.Samples[static_cast<std::size_t>(i - 1)], static_cast<float>(t * 100 - i * 7));
  }
}

TEST_F(Seg2ExportTest, MoreThan16383TracesAreCutAfterAWarning) {
  // The pointer table size is a 16-bit field with four bytes per trace: 16383 traces need 65532
  // bytes, and one more would need 65536, which doesn't fit.
  const std::string input = WriteProfile(2, kSeg2MaxTraces + 2);
  // Answers the warning so that the export continues with the traces that fit.
  Dialogs::QueueAnswer(platform::mrOk);
  ASSERT_TRUE(ExportSeg2(input, Original("MANY.SG2"), {}));
  EXPECT_EQ(Dialogs::Shown().front().Text, kSeg2TraceLimitMessage);
  EXPECT_EQ(Header.TraceCount, kSeg2MaxTraces);
  const Bytes b = testsupport::ReadAllBytes(Original("MANY.SG2"));
  EXPECT_EQ(Le(b, 6, 2), static_cast<std::uint32_t>(kSeg2MaxTraces));
  // Format code 2 stores five samples in 10 bytes, so each trace block takes 294 bytes. The whole
  // file has 65532 + 104 + 16383 * 294 = 4882238 bytes.
  EXPECT_EQ(b.size(), 4u * kSeg2MaxTraces + 104 + kSeg2MaxTraces * (284u + 10));
}

TEST_F(Seg2ExportTest, ATruncatedProfileLeavesTheEarlierFileAsItWas) {
  const std::string input = WriteProfile(3, 3);
  // Cuts off the last four-byte sample, so traces 1 and 2 read normally and the export fails on
  // trace 3, after part of the output has been produced.
  std::filesystem::resize_file(input, std::filesystem::file_size(input) - 4);
  const std::string target = Original("OLD.SG2");
  testsupport::WriteText(target, "earlier");
  Dialogs::QueueAnswer(platform::mrAbort);
  EXPECT_FALSE(ExportSeg2(input, target, {}));
  EXPECT_EQ(Dialogs::LastText(), "error during reading inputfile " + input + " - trace 3");
  const Bytes kept = testsupport::ReadAllBytes(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
  // A failed export must leave no working file behind either; such names are recognised by the .~
  // in them.
  for (const auto& e : std::filesystem::directory_iterator(Original("")))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

} // namespace
