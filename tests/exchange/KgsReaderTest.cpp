// KGS trace files built byte by byte and imported through the engine: the
// float mark 21930 against 32-bit integer samples in both byte orders, the
// sample interval and start time, coordinates and markers, a file cut inside
// a trace and a file without a whole trace.
#include "ImportFixture.h"
#include "SonarBytes.h"

#include "exchange/KgsReader.h"
#include "platform/Dialogs.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// Each value takes four bytes. With floats set, the bit pattern goes in unchanged, otherwise the
// value is converted to a signed integer first; big then picks the byte order for the whole block.
Bytes Samples32(const std::vector<float>& values, bool floats, bool big) {
  Bytes b(values.size() * 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint32_t u;
    if (floats) {
      // Copies the bits and converts nothing: 1.5f goes in as 0x3FC00000.
      std::memcpy(&u, &values[i], 4);
    } else {
      // The step through the signed type keeps negative values defined: -8 becomes 0xFFFFFFF8,
      // while a negative float cast straight to unsigned is undefined.
      u = static_cast<std::uint32_t>(static_cast<std::int32_t>(values[i]));
    }
    big ? PutBig32(b, 4 * i, u) : Put32(b, 4 * i, u);
  }
  return b;
}

class KgsReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "KGS";
    Header.TimeDimension = "ms";
    Header.InputScaling = 1;
  }
  // Returns the first profile data file, or an empty string when the import left none; the
  // cut-file test relies on the empty result.
  std::string Written() const {
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return f;
    return "";
  }
  // A failed run returns no traces and reads no profile, so callers must assert the size before
  // they index the result.
  std::vector<TWrittenTrace> Import(const Bytes& file, bool expectOk = true) {
    testsupport::WriteAllBytes(Original("SHOT.KGS"), file);
    Choose({"SHOT.KGS"});
    const bool ok = Run(27);
    EXPECT_EQ(ok, expectOk) << Dialogs::LastText();
    return ok ? ReadProfile(Raw(Written())) : std::vector<TWrittenTrace>{};
  }
  // f is taken by value, so a caller can pass the same fields for several traces. Words 114 and
  // 116 are overwritten here, and word 118 is set only for floats.
  static Bytes Trace(const std::vector<float>& values, bool floats, bool big = false, THeaderFields f = {}) {
    f.Words[114] = static_cast<int>(values.size());
    f.Words[116] = 250; // microseconds
    if (floats) f.Words[118] = kKgsFloatMark;
    return KgsTrace(f, Samples32(values, floats, big), big);
  }
};

TEST_F(KgsReaderTest, FloatMarkChoosesFloatsOtherwiseIntegers) {
  struct Case {
    bool Floats, Big;
    std::vector<float> Values;
  } cases[] = {{true, false, {1.5f, -2.25f, 3e5f}},
               {false, false, {7, -8, 100000}},
               {false, true, {7, -8, 100000}},
               {true, true, {0.5f, -1.0f, 2.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "floats " << c.Floats << " big " << c.Big);
    ResetImportProject(dir.path());
    Header.TimeDimension = "ms";
    Header.InputScaling = 2;
    ImportSettings.SwapDataBytes = c.Big;
    ConversionRun.Dialog.IEEEBoolean = false; // swapped floats are IEEE
    // Two equal traces are written and the second one is compared, so a wrong trace length would
    // show as shifted samples.
    Bytes file = Trace(c.Values, c.Floats, c.Big);
    Append(file, Trace(c.Values, c.Floats, c.Big));
    const auto traces = Import(file);
    ASSERT_EQ(traces.size(), 2u);
    std::vector<float> expected;
    // The scaling of 2 reaches every case except swapped floats, which come back as stored: 1.5
    // becomes 3, but 0.5 in the swapped case stays 0.5.
    for (float v : c.Values)
      expected.push_back(c.Floats && c.Big ? v / 2 * 2 : v * 2);
    EXPECT_EQ(traces[1].Samples, expected);
    // Word 116 holds 250 microseconds, which is 0.25 in the header's ms.
    EXPECT_NEAR(Header.TimeIncrement, 0.25, 1e-7);
  }
}

TEST_F(KgsReaderTest, CoordinatesStartTimeAndMarkers) {
  ImportSettings.ReadStartTime = true;
  ConversionRun.Dialog.ReadMarkerEvent = true;
  THeaderFields f{
      {{36, 12}, {70, 100}, {72, 200}, {74, 5}, {76, 110}, {78, 220}, {80, 6}, {108, 40}, {148, 3}}, {}};
  Bytes file = Trace({1, 2}, true, false, f);
  Append(file, Trace({3, 4}, true, false, f));
  const auto traces = Import(file);
  ASSERT_EQ(traces.size(), 2u);
  const TTraceHeaderRecord& th = traces[0].Header;
  EXPECT_EQ(th.Distance, 12);
  EXPECT_EQ(th.ShotX, 100);
  EXPECT_EQ(th.ReceiverY, 220);
  EXPECT_EQ(th.ReceiverZ, 6);
  // The midpoint of shot and receiver: (100 + 110) / 2 = 105.
  EXPECT_EQ(th.CmpX, 105);
  EXPECT_NE(th.Marker, 0);
  EXPECT_EQ(traces[1].Header.Marker, 0); // the same event number again
  // Word 108 is 40 and comes out as 40 / 1000 = 0.04 ms.
  EXPECT_NEAR(Header.StartTime, 0.04, 1e-9);
}

TEST_F(KgsReaderTest, CutTraceEndsTheLineAndNoWholeTraceWritesNothing) {
  Bytes file = Trace({1, 2, 3}, true);
  Append(file, Trace({4, 5, 6}, true));
  // One missing byte is enough to drop the whole second trace, while the first one is kept.
  file.resize(file.size() - 1);
  const auto traces = Import(file);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].Samples, (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(ConversionRun.InputTruncated);

  for (std::size_t size : {std::size_t{100}, std::size_t{245}}) {
    Bytes cut = Trace({1, 2, 3}, true);
    cut.resize(size);
    // The profile of the previous import has to go first, or Written() would still find it and the
    // check for an empty name would fail.
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    Import(cut, false);
    EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("SHOT.KGS"));
    EXPECT_EQ(Written(), "");
  }
}

} // namespace
