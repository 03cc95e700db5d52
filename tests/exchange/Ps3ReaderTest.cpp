// PS3-Sonne trace files built byte by byte: the gain-ranged sample word, and
// through the engine the delay count, traces of delay 0 passed over with
// "ignore 0-delay traces", scalars and the receivers taken from the source,
// the time of collection, and a file cut inside a trace.
#include "ImportFixture.h"
#include "SonarBytes.h"

#include "exchange/Ps3Reader.h"
#include "platform/Dialogs.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// The table pins down the two-byte word. The low four bits of B0 and all of B1 form a 12-bit
// magnitude, 0x10 is the sign, and 0x60 masks a gain code that sets the divisor: 256 for 0x00, 32
// for 0x20, 4 for 0x40 and 1 for 0x60. So 0x3F 0xFF gives -2.5 * 4095 / 32 = -319.921875. The last
// case sets 0x80 and the value does not change for it.
TEST(Ps3SampleWordTest, MagnitudeSignAndGainCode) {
  struct Case {
    unsigned char B0, B1;
    double Value;
  } cases[] = {{0x3F, 0xFF, -319.921875},
               {0x0F, 0xFF, 2.5 * 4095 / 256},
               {0x40 | 0x01, 0x00, 2.5 * 256 / 4},
               {0x60 | 0x10, 0x02, -5.0},
               {0x00, 0x00, 0.0},
               {0x80 | 0x01, 0x01, 2.5 * 257 / 256}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(DecodePs3SampleWord(c.B0, c.B1), c.Value) << int{c.B0} << " " << int{c.B1};
}

class Ps3ReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "PS3-Sonne";
    Header.TimeDimension = "ms";
    Header.InputScaling = 1;
    // The reader state lives outside the fixture, so a fresh one keeps a test from starting with
    // what an earlier one left.
    Ps3Reader = TPs3ReaderState{};
  }
  std::string Written() const {
    // The size is tested before substr because size() - 4 would wrap around for a shorter name and
    // substr would throw.
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return f;
    return "";
  }
  // A failed run returns no traces, so a caller expecting failure must look at the dialogs and the
  // raw files instead.
  std::vector<TWrittenTrace> Import(const Bytes& file, bool expectOk = true) {
    testsupport::WriteAllBytes(Original("PROFIL.PS3"), file);
    Choose({"PROFIL.PS3"});
    const bool ok = Run(29);
    EXPECT_EQ(ok, expectOk) << Dialogs::LastText();
    return ok ? ReadProfile(Raw(Written())) : std::vector<TWrittenTrace>{};
  }
  // Two sample words: 0x3F 0xFF (-319.921875) and 0x00 <n> (2.5 n / 256).
  static Bytes Trace(int delayCount, int n, THeaderFields f = {}) {
    f.Words[114] = 2;
    f.Words[116] = 500;
    f.Words[192] = delayCount;
    return Ps3Trace(f, Bytes{0x3F, 0xFF, 0x00, static_cast<unsigned char>(n)});
  }
};

TEST_F(Ps3ReaderTest, SamplesDelayAndZeroDelayTraces) {
  for (bool skipZero : {false, true}) {
    SCOPED_TRACE(skipZero);
    ResetImportProject(dir.path());
    Header.TimeDimension = "ms";
    ConversionRun.Dialog.ReadMarkerEvent = skipZero;
    Bytes file = Trace(0, 1);
    Append(file, Trace(75, 2));
    Append(file, Trace(0, 3));
    Append(file, Trace(150, 4));
    const auto traces = Import(file);
    ASSERT_EQ(traces.size(), skipZero ? 2u : 4u);
    // With skipping, the first and third traces drop out and the trace with count 75 moves from
    // index 1 to 0. Its count becomes 100 ms and 150 becomes 200 ms, 4/3 ms per count.
    const TWrittenTrace& withDelay = traces[skipZero ? 0 : 1];
    EXPECT_EQ(withDelay.Samples, (std::vector<float>{-319.921875f, 2.5f * 2 / 256}));
    EXPECT_FLOAT_EQ(withDelay.Header.TimeDelay, 100);
    EXPECT_FLOAT_EQ(traces.back().Header.TimeDelay, 200);
    EXPECT_NEAR(Header.TimeIncrement, 0.5, 1e-7);
  }
}

TEST_F(Ps3ReaderTest, ScalarsReceiversFromTheSourceAndTimeOfCollection) {
  struct Case {
    int Scalar;
    bool Degree, IgnoreScaler;
    double Factor;
  } cases[] = {{0, false, false, 1},
               {-10, false, false, 0.1},
               {3, false, false, 3},
               {-10, true, false, 0.1 / 3600},
               {-10, false, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scalar " << c.Scalar << " degree " << c.Degree);
    ResetImportProject(dir.path());
    ConversionRun.Dialog.CoordSecInDegree = c.Degree;
    ConversionRun.Dialog.IgnoreCoordinateScaler = c.IgnoreScaler;
    // A negative scalar divides, a positive one multiplies and 0 counts as 1. The depth has its
    // own scalar at 68, so 700 becomes 7 whatever the coordinate scalar is. The time is 12 * 3600
    // + 30 * 60 + 5 = 45005 s, and the 250000 at 209 adds 0.25 s.
    THeaderFields f{{{70, c.Scalar}, {68, -100}, {160, 12}, {162, 30}, {164, 5}},
                    {{72, 10}, {76, 20}, {36, 50}, {56, 700}, {209, 250000}}};
    const auto traces = Import(Trace(75, 1, f));
    ASSERT_EQ(traces.size(), 1u);
    const TTraceHeaderRecord& th = traces[0].Header;
    EXPECT_NEAR(th.ReceiverX, 10 * c.Factor, 1e-12);
    EXPECT_NEAR(th.ReceiverY, 20 * c.Factor, 1e-12);
    EXPECT_NEAR(th.ShotY, 20 * c.Factor, 1e-12);
    EXPECT_NEAR(th.Distance, 50 * c.Factor, 1e-12);
    EXPECT_NEAR(th.ReceiverZ, c.IgnoreScaler ? 700 : 7, 1e-12); // from the source depth
    EXPECT_DOUBLE_EQ(th.TimeCollect, 45005.25);
  }
}

TEST_F(Ps3ReaderTest, CutTraceEndsTheLineAndNoWholeTraceWritesNothing) {
  Bytes file = Trace(75, 1);
  Append(file, Trace(75, 2));
  file.resize(file.size() - 1);
  const auto traces = Import(file);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_TRUE(ConversionRun.InputTruncated);

  Bytes cut = Trace(75, 1);
  cut.resize(200);
  // The first import's output has to go, or Written() would find it and hide whether the failed
  // run wrote a file.
  for (const std::string& f : RawFiles())
    std::filesystem::remove(Raw(f));
  Import(cut, false);
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("PROFIL.PS3"));
  EXPECT_EQ(Written(), "");
}

} // namespace
