// OSU DZ2, DECOD and SARA DRM files built byte by byte and imported through
// the engine: the OSU volt scale and time range, the DECOD distance wheel,
// channels and paths, the SARA keys and receiver positions, and lines that
// end inside a trace or hold none.
#include "OsuDecodSaraBytes.h"
#include "SingleFileReaderFixture.h"

#include "exchange/OsuDecodSaraReader.h"

#include <cmath>
#include <numbers>

using namespace importtest;
using platform::Dialogs;

namespace {

// The reader keeps its results in the global OsuDecodSaraReader, so it is reset before each test
// to keep sample factors and channel offsets from carrying over.
class OsuDecodSaraReaderTest : public SingleFileReaderTest {
protected:
  void SetUp() override {
    SingleFileReaderTest::SetUp();
    OsuDecodSaraReader = TOsuDecodSaraState{};
  }
};

// --- OSU DZ2 ----------------------------------------------------------------

TEST_F(OsuDecodSaraReaderTest, OsuVoltScaleTimeRangeAndSampleBytes) {
  // The byte swap setting selects the factor: with it on, the volt value 0.5 of field 13 gives
  // 19.53125, and with it off the factor is 16.
  struct Case {
    bool voltscale;
    float factor;
  };
  for (const Case c : {Case{true, 19.53125f}, Case{false, 16.0f}}) {
    SCOPED_TRACE(c.voltscale);
    Settings.ImportFormatName = "OSU DZ2";
    ImportSettings.SwapDataBytes = c.voltscale;
    // Only the low byte of a word counts, less 128: 0x1280 gives 0 and 0x00FF gives 127. Sample 2
    // of the second trace is 128 + 1 + 2, which gives 3 before scaling.
    const Bytes file = OsuFile("0,1,0.5,2.5E-9;", 2, [](int t, int i) -> unsigned {
      if (i == 0) return 0x1280;
      if (i == 1) return 0x00FF;
      return static_cast<unsigned>(128 + t + i) & 0xFF;
    });
    const auto profiles = Import(26, "LINE.DZ2", file);
    ASSERT_EQ(profiles.size(), 1u);
    ASSERT_EQ(profiles[0].size(), 2u);
    EXPECT_EQ(Header.SamplesPerTrace, 500);
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, 0.1f);
    EXPECT_FLOAT_EQ(profiles[0][0].Samples[0], 0);
    EXPECT_FLOAT_EQ(profiles[0][0].Samples[1], 127 * c.factor);
    EXPECT_FLOAT_EQ(profiles[0][1].Samples[2], 3 * c.factor);
  }
}

TEST_F(OsuDecodSaraReaderTest, OsuHeaderValues) {
  struct Case {
    const char* field13;
    float factor;
  };
  // A volt value of 0 or below keeps the factor 16; a header without the
  // tokens keeps it too.
  for (const Case c : {Case{"0,1,0.5,2.5E-9;", 19.53125f}, Case{"0,1,0,2.5E-9;", 16},
                       Case{"0,1,-1,1e-9;", 16}, Case{"0;", 16}}) {
    SCOPED_TRACE(c.field13);
    // Set so that a 16 in the later cases comes from the header text and not from the swap
    // setting.
    ConversionRun.SwapBytesFlag = true;
    ASSERT_TRUE(ReadHeaderOnly(26, "H.DZ2", OsuFile(c.field13, 1, [](int, int) { return 128u; })));
    EXPECT_FLOAT_EQ(OsuDecodSaraReader.OsuSampleFactor, c.factor);
    // Reading the header must leave the file at the first trace, whatever field 13 holds.
    EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 1024);
  }
  EXPECT_FLOAT_EQ(OsuSampleFactorOf(0.5), 19.53125f);
}

TEST_F(OsuDecodSaraReaderTest, OsuLineCutInsideATraceKeepsTheWholeTraces) {
  Settings.ImportFormatName = "OSU DZ2";
  Bytes file = OsuFile("0,1,0.5,2.5E-9;", 3, [](int t, int) { return static_cast<unsigned>(130 + t); });
  // A trace takes 24 + 1000 bytes, so the third one is now 10 bytes short and must be dropped. The
  // last sample of the second is 131 - 128 = 3, times the factor 16.
  file.resize(file.size() - 10);
  const auto profiles = Import(26, "CUT.DZ2", file);
  ASSERT_EQ(profiles.size(), 1u);
  ASSERT_EQ(profiles[0].size(), 2u);
  EXPECT_FLOAT_EQ(profiles[0][1].Samples[499], 3 * 16);
}

// --- DECOD ------------------------------------------------------------------

TEST_F(OsuDecodSaraReaderTest, DecodHeaderValues) {
  struct Case {
    const char* unit;
    TDecodHeader header;
    float lineIncrement, perTick;
  };
  // The circumference of a wheel of 57.3 mm radius in metres, divided by 360 counts: about 0.001 m
  // per count, or 0.1 in the CM case.
  const float wheel = static_cast<float>(2 * std::numbers::pi * 0.0573 / 360);
  // The 500 in the header is in millimetres, hence 0.5 m or 50 cm. The last case has zero counts
  // and zero channels: the distance per count must become 0 instead of a division by zero, and the
  // channel count 1.
  for (const Case& c : {Case{"METER", {360, 500, 1, 20, 516, 57.3f}, 0.5f, wheel},
                        Case{"CM", {360, 500, 1, 20, 516, 57.3f}, 50, wheel * 100},
                        Case{"METER", {0, 500, 0, 20, 516, 57.3f}, 0.5f, 0}}) {
    SCOPED_TRACE(c.unit);
    // Set before the header is read, because the increments are converted to this unit while
    // reading.
    Header.DistanceDimension = c.unit;
    Bytes file = DecodHeader(c.header);
    // One whole trace has to follow, since a file without one is refused. The 516 in the header
    // gives 512 samples, as the 8 bytes before the samples count as four words.
    Append(file, DecodTrace(0, std::vector<int>(512, 0)));
    ASSERT_TRUE(ReadHeaderOnly(51, "H.DEC", file));
    EXPECT_FLOAT_EQ(+Header.LineIncrement, c.lineIncrement);
    EXPECT_NEAR(Header.DistancePerTick, c.perTick, 1e-6 * std::max(1.0f, c.perTick));
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, 0.1f);
    EXPECT_EQ(Header.SamplesPerTrace, 512);
    EXPECT_FLOAT_EQ(+Header.TimeRange, 51.2f);
    EXPECT_EQ(ConversionRun.ChannelCount, 1);
  }
}

// A wheel of one metre per count: H = 1000 / (2 pi) mm, A = 1.
TDecodHeader MetreWheel(unsigned channels) {
  // One count is one metre, so tests can compare positions with the counts directly. The 7 gives 7
  // - 4 = 3 samples per trace.
  return {1, 0, channels, 20, 7, static_cast<float>(1000 / (2 * std::numbers::pi))};
}

TEST_F(OsuDecodSaraReaderTest, DecodTwoChannelsShareTheScanPositionAlongXOrY) {
  for (const char* direction : {"X", "Y"}) {
    SCOPED_TRACE(direction);
    Settings.ImportFormatName = "DECOD";
    Header.ProfileDirection = direction;
    ImportSettings.ReadTraceIncrement = true;
    Bytes file = DecodHeader(MetreWheel(2));
    // The steps of 3 and 4 differ, so a mean of 3.5 cannot come from a single step.
    const std::uint32_t counts[] = {0, 3, 7};
    // The channels alternate within a scan and carry the same count. The first sample, 10s + c,
    // tells which scan and channel a trace came from.
    for (int s = 0; s < 3; ++s)
      for (int c = 0; c < 2; ++c)
        Append(file, DecodTrace(counts[s], {10 * s + c, 1, 2}));
    const auto profiles = Import(51, "TWO.DEC", file);
    ASSERT_EQ(profiles.size(), 2u);
    const bool x = std::string(direction) == "X";
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(profiles[static_cast<std::size_t>(c)].size(), 3u);
      for (int s = 0; s < 3; ++s) {
        const TWrittenTrace& t = profiles[static_cast<std::size_t>(c)][static_cast<std::size_t>(s)];
        EXPECT_FLOAT_EQ(t.Samples[0], 10 * s + c);
        EXPECT_NEAR(x ? t.Header.ReceiverX : t.Header.ReceiverY, counts[s], 1e-4);
        // The coordinate across the profile direction stays at zero.
        EXPECT_EQ(x ? t.Header.ReceiverY : t.Header.ReceiverX, 0);
        EXPECT_NEAR(t.Header.Distance, counts[s], 1e-4);
      }
    }
    // The mean step over the scans: 7 m over two steps.
    EXPECT_NEAR(Header.TraceIncrement, 3.5, 1e-4);
  }
}

TEST_F(OsuDecodSaraReaderTest, DecodLineCutInsideATraceEndsWithoutARepeatedTrace) {
  Settings.ImportFormatName = "DECOD";
  Bytes file = DecodHeader(MetreWheel(1));
  for (int t = 1; t <= 3; ++t)
    Append(file, DecodTrace(static_cast<std::uint32_t>(t), {t, 2 * t, 3 * t}));
  // Takes the last sample off the third trace. Two traces must remain, and the second must not
  // appear again in place of the broken one.
  file.resize(file.size() - 2);
  const auto profiles = Import(51, "CUT.DEC", file);
  ASSERT_EQ(profiles.size(), 1u);
  ASSERT_EQ(profiles[0].size(), 2u);
  EXPECT_EQ(profiles[0][1].Samples, (std::vector<float>{2, 4, 6}));
}

TEST_F(OsuDecodSaraReaderTest, DecodRefusesAHeaderWithoutAWholeTraceAndTakesTooManyChannelsAsOne) {
  Settings.ImportFormatName = "DECOD";
  TDecodHeader noSamples = MetreWheel(1);
  // Four words are just the 8 bytes before the samples, so no sample is left. The trace appended
  // below shows that data in the file does not help when the header gives no samples.
  noSamples.G = 4;
  Bytes file = DecodHeader(noSamples);
  Append(file, DecodTrace(0, {1, 2, 3}));
  EXPECT_TRUE(Import(51, "NONE.DEC", file, false).empty());
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("NONE.DEC"));
  EXPECT_TRUE(Written().empty());

  // With 40 channels in the header the file is read as one channel, so both traces land in the
  // same profile, one after the other.
  file = DecodHeader(MetreWheel(40));
  Append(file, DecodTrace(0, {1, 2, 3}));
  Append(file, DecodTrace(1, {4, 5, 6}));
  const auto profiles = Import(51, "MANY.DEC", file);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].size(), 2u);
}

// --- SARA DRM ---------------------------------------------------------------

TEST_F(OsuDecodSaraReaderTest, SaraKeysWithBlanksAndCapitals) {
  // Keys are matched without regard to case, blanks around the equals sign are allowed, and one
  // line may hold two keys. The rate 5000 gives the increment 1000 / 5000 = 0.2.
  ASSERT_TRUE(ReadHeaderOnly(52, "K.DRM",
                             SaraFile({"SPS = 5000", "NumeroCAMPIONI=1024", "coordinataX = 4 ShotX=7.5"},
                                      {std::vector<int>(1024, 1)})));
  EXPECT_FLOAT_EQ(+Header.TimeIncrement, 0.2f);
  EXPECT_EQ(Header.SamplesPerTrace, 1024);
  // The offsets are counted from 1; the receiver goes to the inline array and the shot to the
  // cross array.
  EXPECT_FLOAT_EQ(OsuDecodSaraReader.ChannelOffsetInline[1], 4);
  EXPECT_FLOAT_EQ(OsuDecodSaraReader.ChannelOffsetCross[1], 7.5f);
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), kSaraHeaderBytes);
}

TEST_F(OsuDecodSaraReaderTest, SaraReceiverPositionsPerTraceAndTheLineCoordinates) {
  ConversionRun.Dialog.ReadCoordinates = true;
  // The n-th coordinatax line belongs to the n-th trace, while the single shotx holds for the
  // whole line. The negative samples check that the 32-bit values are read with their sign.
  const Bytes file =
      SaraFile({"numerocampioni=2", "sps=1000", "shotx=5", "coordinatax=0", "coordinatax=1", "coordinatax=2"},
               {{1, -1}, {2, -2}, {3, -3}});
  ASSERT_TRUE(ReadHeaderOnly(52, "C.DRM", file));
  // Start and end come from the first and the last receiver position.
  EXPECT_EQ(Header.XStart, 0);
  EXPECT_EQ(Header.XEnd, 2);
  EXPECT_FLOAT_EQ(+Header.ShotPosition, 5);

  Settings.ImportFormatName = "SARA DRM";
  const auto profiles = Import(52, "C.DRM", file);
  ASSERT_EQ(profiles.size(), 1u);
  ASSERT_EQ(profiles[0].size(), 3u);
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(profiles[0][static_cast<std::size_t>(t)].Header.ReceiverX, t);
    EXPECT_EQ(profiles[0][static_cast<std::size_t>(t)].Header.ShotX, 5);
    EXPECT_EQ(profiles[0][static_cast<std::size_t>(t)].Samples, (std::vector<float>{t + 1.0f, -t - 1.0f}));
  }
}

TEST_F(OsuDecodSaraReaderTest, SaraTracesBeyondTheStoredPositionsStayAtZero) {
  Settings.ImportFormatName = "SARA DRM";
  std::vector<std::string> lines = {"numerocampioni=1", "sps=1000"};
  std::vector<std::vector<int>> traces;
  // Receiver k stands at position k and trace k holds the sample k, which gives 130 positions for
  // 130 traces.
  for (int k = 1; k <= 130; ++k) {
    lines.push_back("coordinatax=" + std::to_string(k));
    traces.push_back({k});
  }
  const auto profiles = Import(52, "LONG.DRM", SaraFile(lines, traces));
  ASSERT_EQ(profiles.size(), 1u);
  ASSERT_EQ(profiles[0].size(), 130u);
  // Positions are kept for 128 traces. Trace 128 still has its own, while traces 129 and 130 are
  // imported with the receiver at 0 instead of being dropped.
  EXPECT_EQ(profiles[0][127].Header.ReceiverX, 128);
  EXPECT_EQ(profiles[0][128].Header.ReceiverX, 0);
  EXPECT_EQ(profiles[0][129].Header.ReceiverX, 0);
}

TEST_F(OsuDecodSaraReaderTest, SaraFileWithoutAWholeTraceIsRefusedAndNothingWritten) {
  Settings.ImportFormatName = "SARA DRM";
  Bytes shortFile = SaraFile({"numerocampioni=4"}, {});
  // Ends inside the 50000-byte header.
  shortFile.resize(30000);
  // The header asks for four samples of 4 bytes, but 12 of the 16 bytes are there. Both files must
  // be refused with the same message and leave nothing written.
  Bytes cut = SaraFile({"numerocampioni=4"}, {{1, 2, 3}});
  for (const Bytes& file : {shortFile, cut}) {
    EXPECT_TRUE(Import(52, "S.DRM", file, false).empty());
    EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("S.DRM"));
    EXPECT_TRUE(Written().empty());
  }
}

} // namespace
