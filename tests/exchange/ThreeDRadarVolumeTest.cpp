// The 3D-Radar volume import on volume and navigation files built byte by
// byte: header forms, sample layouts, the navigation's offsets and positions,
// the sequences' profiles and the refusals of impossible headers.
#include "exchange/ThreeDRadarVolume.h"

#include "ImportFixture.h"
#include "ThreeDRadarBytes.h"
#include "exchange/ImportOptions.h"
#include "exchange/ImportRun.h"
#include "exchange/ThreeDRadarImportSteps.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using platform::Dialogs;

namespace {

using importtest::Bytes;
using importtest::TVolumeSpec;
using importtest::VolumeBytes;

// A test writes volume bytes and navigation text among the originals, runs Import and reads the
// profiles back from the raw folder. Options go in and header values come out through globals such
// as Header, StartupState and DataImportControls, so options must be set before Import, and Header
// is checked after ReadProfile, which refills it from the profile it reads.
class ThreeDRadarVolumeTest : public importtest::ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    std::filesystem::create_directories(dir.path() / "ASCII");
    DataImportControls = TDataImportControls{};
    // The expected samples are the stored numbers themselves, such as 11, 12, 13, so the input
    // must not be scaled.
    Header.InputScaling = 1;
    Dialogs::Reset();
  }
  void TearDown() override {
    Dialogs::Reset();
    ImportTest::TearDown();
  }
  void WriteVolume(const std::string& name, const TVolumeSpec& v) {
    testsupport::WriteAllBytes(Original(name), VolumeBytes(v));
  }
  void WriteNavigation(const std::string& name, const std::string& text) {
    testsupport::WriteText(Original(name), text);
  }
  // The import reports through its failed flag, which is turned round here. True does not mean
  // complete: a cancelled import returns true as well.
  bool Import(const std::vector<std::string>& names) {
    Choose(names);
    bool failed = false;
    Import3DRadarScanFiles(failed);
    return !failed;
  }
  // A missing file gives an empty string, so the comparison with the expected text fails instead
  // of the read.
  std::string CorrectOffset() const {
    std::ifstream in(dir.path() / "ASCII" / "CorrectOffset.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ThreeDRadarVolumeTest, KeyValuesAreNumberRunsBehindTheKey) {
  double v = 0;
  // A decimal comma counts as a point. A value without digits, an exponent without digits and a
  // blank before the quote are refused.
  EXPECT_TRUE(Read3DRadarKeyValue("a DeltaZ=\"1,5E-10\" b", "DeltaZ", v));
  EXPECT_DOUBLE_EQ(v, 1.5e-10);
  EXPECT_FALSE(Read3DRadarKeyValue("DeltaZ=\"x\"", "DeltaZ", v));
  EXPECT_FALSE(Read3DRadarKeyValue("DeltaZ=\"1e\"", "DeltaZ", v));
  EXPECT_FALSE(Read3DRadarKeyValue("DeltaZ= \"1\"", "DeltaZ", v));
  // The last character of the stem is dropped, so volumes that differ just in that digit share one
  // navigation file.
  EXPECT_EQ(NavigationFileNameOf("/d/SCAN001.vol"), "/d/SCAN00.nav");
}

TEST_F(ThreeDRadarVolumeTest, HeaderFormsAndSampleLayouts) {
  struct Case {
    std::int32_t headerLength, layout;
    std::string text;
    float timeIncrement;
  };
  // The expected increment is DeltaZ times 1e9, so 2E-10 gives 0.2; without DeltaZ it is 1. The
  // last case puts the key behind 66000 characters, where a search through the first 64 KB would
  // miss it.
  for (const Case& c :
       {Case{60, 32, "", 1.0f}, Case{68, 32, "", 1.0f}, Case{120, 32, "DeltaZ=\"2E-10\"\n", 0.2f},
        Case{100, 2, "x\nDeltaZ=\"1E-10\"\n", 0.1f}, Case{100, 7, "no delta\n", 1.0f},
        Case{70100, 32, std::string(66000, 'x') + "\nDeltaZ=\"3E-10\"\n", 0.3f}}) {
    SetUp();
    // The slots are counted for one case at a time, so those of the case before must go.
    shownSlots.clear();
    WriteVolume("LINE0001.vol", {c.headerLength, 3, 1, 2, c.layout, c.text});
    ASSERT_TRUE(Import({"LINE0001.vol"})) << c.headerLength;
    const auto traces = ReadProfile(Raw("LINE0001.DAT"));
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(Header.SamplesPerTrace, 3);
    EXPECT_NEAR(Header.TimeIncrement, c.timeIncrement, 1e-6);
    EXPECT_NEAR(Header.TimeRange, 3 * c.timeIncrement, 1e-5);
    // A stored value is 100 * channel + 10 * scan + sample, with channel and scan counted from 0
    // and sample from 1. The second scan of the first channel is therefore 11, 12, 13, whichever
    // of the three layouts holds it.
    EXPECT_EQ(traces[1].Samples, (std::vector<float>{11, 12, 13})) << c.headerLength << " " << c.layout;
    EXPECT_EQ(shownSlots.size(), 1u);
  }
}

TEST_F(ThreeDRadarVolumeTest, MultichannelWritesOneShiftedProfilePerChannel) {
  StartupState.ConversionSequence = kSequenceMultichannel;
  Header.ProfileConstantDirection = "Y";
  // Channels are placed by their distance from the first one: offsets -0.33, 0 and 0.33 put the
  // profiles at Y = 5, 5.33 and 5.66.
  Header.YStart = Header.YEnd = 5;
  WriteVolume("AREA001.vol", {60, 2, 3, 4, 32, ""});
  // The in-line offset is minus the mean velocity times RelativeScanTime: (2 + 4) / 2 = 3, so 0.5
  // gives -1.5 and 0.25 gives -0.75.
  WriteNavigation("AREA00.nav", "SampleSpacingX=\"0.05\"\n"
                                "TransverseOffset=\"-0.33\" RelativeScanTime=\"0.5\"\n"
                                "TransverseOffset=\"0\" RelativeScanTime=\"0\"\n"
                                "TransverseOffset=\"0.33\" RelativeScanTime=\"0.25\"\n"
                                "Lat=\"50.5\" Lon=\"8.25\" Velocity=\"2\"\n"
                                "Lat=\"50.6\" Lon=\"8.35\" Velocity=\"4\"\n");
  // AREA002.vol does not exist, yet the import succeeds: this sequence is expected to write the
  // profiles of the first name alone.
  ASSERT_TRUE(Import({"AREA001.vol", "AREA002.vol"}));
  EXPECT_EQ(RawFiles(), (std::vector<std::string>{"AREA001000.DAT", "AREA001000.PAR", "AREA001001.DAT",
                                                  "AREA001001.PAR", "AREA001002.DAT", "AREA001002.PAR"}));
  for (int c = 0; c < 3; ++c) {
    const auto traces = ReadProfile(Raw("AREA00100" + std::to_string(c) + ".DAT"));
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_EQ(Header.ChannelNumber, c + 1);
    EXPECT_NEAR(Header.YStart, 5 + 0.33 * c, 1e-6);
    EXPECT_NEAR(Header.TraceIncrement, 0.05, 1e-6);
    EXPECT_EQ(traces[0].Header.EnsembleNumber, c + 1);
    EXPECT_FLOAT_EQ(traces[2].Samples[0], static_cast<float>(100 * c + 21));
    // Scan s of every channel takes the s-th position line.
    EXPECT_DOUBLE_EQ(traces[1].Header.ShotX, 50.6);
    EXPECT_DOUBLE_EQ(traces[1].Header.ShotY, 8.35);
    // Four scans meet two position lines, so the third scan is left without a position.
    EXPECT_DOUBLE_EQ(traces[2].Header.ShotX, 0);
  }
  // Mean velocity 3: in-line offsets -1.5, 0, -0.75.
  EXPECT_EQ(CorrectOffset(), "1 -1.50000000000000E+0000 -3.30000000000000E-0001\r\n"
                             "2  0.00000000000000E+0000  0.00000000000000E+0000\r\n"
                             "3 -7.50000000000000E-0001  3.30000000000000E-0001\r\n");
}

TEST_F(ThreeDRadarVolumeTest, OtherSequencesWriteOneProfileOfAllChannels) {
  // This choice swaps the axes: longitude 8 goes to X and latitude 50 to Y, while the multichannel
  // test has latitude in X.
  DataImportControls.UTMLatitudeCoordinate.ItemIndex = 1;
  WriteVolume("AREA0001.vol", {60, 2, 3, 2, 32, ""});
  WriteNavigation("AREA000.nav", "TransverseOffset=\"0.1\"\nLat=\"50\" Lon=\"8\"\n");
  int updates = 0;
  // Three channels in one profile must bring one update, not three.
  ImportEngineHooks.UpdateTraceHeadersFromGps = [&updates](bool&) { ++updates; };
  ASSERT_TRUE(Import({"AREA0001.vol"}));
  const auto traces = ReadProfile(Raw("AREA0001.DAT"));
  ASSERT_EQ(traces.size(), 6u);
  EXPECT_EQ(Header.TraceCount, 6);
  EXPECT_EQ(updates, 1);
  // The channels follow one another, two scans long: 1, 1, 2, 2, 3, 3.
  for (int t = 0; t < 6; ++t)
    EXPECT_EQ(traces[static_cast<std::size_t>(t)].Header.EnsembleNumber, t / 2 + 1);
  EXPECT_DOUBLE_EQ(traces[0].Header.ShotX, 8);
  EXPECT_DOUBLE_EQ(traces[0].Header.ReceiverY, 50);
  // One offset line: the line increment stays, the file has one line.
  EXPECT_FLOAT_EQ(Header.LineIncrement, 0);
  EXPECT_EQ(CorrectOffset(), "1  0.00000000000000E+0000  1.00000000000000E-0001\r\n");
}

TEST_F(ThreeDRadarVolumeTest, NavigationStopsAfter1024OffsetEntries) {
  std::string nav;
  for (int i = 0; i < 1025; ++i)
    nav += "TransverseOffset=\"" + std::to_string(i) + "\"\n";
  // Entries are numbered from 0, so the last of the 1024 kept is 1023 and the entry with value
  // 1024 is dropped.
  const T3DRadarNavigation n = Scan3DRadarNavigation(SplitNavigationLines(nav));
  EXPECT_EQ(n.TransverseOffset.size(), 1024u);
  EXPECT_DOUBLE_EQ(n.TransverseOffset.back(), 1023);
}

TEST_F(ThreeDRadarVolumeTest, MultichannelWithOwnOffsetFileKeepsIt) {
  StartupState.ConversionSequence = kSequenceMultichannel;
  // The navigation file brings an offset of 0.5, so an unchanged text shows that the box kept the
  // import from writing its own.
  DataImportControls.UseCorrectOffsetFile.Checked = true;
  testsupport::WriteText((dir.path() / "ASCII" / "CorrectOffset.txt").string(), "1 0 0\n");
  WriteVolume("A0001.vol", {60, 2, 1, 1, 32, ""});
  WriteNavigation("A000.nav", "TransverseOffset=\"0.5\"\n");
  ASSERT_TRUE(Import({"A0001.vol"}));
  EXPECT_EQ(CorrectOffset(), "1 0 0\n");
}

TEST_F(ThreeDRadarVolumeTest, ImpossibleHeadersAreRefusedAndWriteNothing) {
  const Bytes good = VolumeBytes({60, 4, 2, 3, 32, ""});
  // One byte less than the header announces; shortHeader ends inside the 60-byte header itself.
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes shortHeader(good.begin(), good.begin() + 40);
  // Replaces a big-endian 32-bit field: 1025 becomes the bytes 0, 0, 4, 1. The fields changed
  // below are header length at 4, samples at 8, channels at 12 and scans at 16.
  auto withLong = [&good](std::size_t at, std::int32_t v) {
    Bytes b = good;
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k)
      b[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(u >> (24 - 8 * k));
    return b;
  };
  for (const Bytes& b :
       {truncated, shortHeader, withLong(4, 20), withLong(4, 1 << 30), withLong(8, 0), withLong(8, 70000),
        withLong(12, -1), withLong(12, 1025), withLong(16, 0), withLong(16, 0x7fffffff)}) {
    SetUp();
    testsupport::WriteAllBytes(Original("BAD01.vol"), b);
    EXPECT_FALSE(Import({"BAD01.vol"}));
    EXPECT_TRUE(RawFiles().empty());
    // SetUp has emptied the dialogs, so this asks for a single message per refused file.
    ASSERT_EQ(Dialogs::Shown().size(), 1u);
    EXPECT_NE(Dialogs::Shown()[0].Text.find("BAD01.vol"), std::string::npos);
  }
  SetUp();
  EXPECT_FALSE(Import({"MISSING1.vol"}));
  EXPECT_FALSE(Import({}));
}

TEST_F(ThreeDRadarVolumeTest, OverwriteRefusedKeepsTheEarlierProfile) {
  WriteVolume("LINE0001.vol", {60, 2, 1, 2, 32, ""});
  ASSERT_TRUE(Import({"LINE0001.vol"}));
  const Bytes before = testsupport::ReadAllBytes(Raw("LINE0001.DAT"));
  // Five scans in place of two would give a longer profile, so equal bytes show that the old one
  // was left alone.
  WriteVolume("LINE0001.vol", {60, 2, 1, 5, 32, ""});
  ImportSettings.CheckExistingFiles = true;
  Dialogs::QueueAnswer(platform::mrCancel);
  EXPECT_FALSE(Import({"LINE0001.vol"}));
  EXPECT_EQ(testsupport::ReadAllBytes(Raw("LINE0001.DAT")), before);
  EXPECT_EQ(RawFiles().size(), 2u);
}

TEST_F(ThreeDRadarVolumeTest, CancelKeepsWhatWasWritten) {
  WriteVolume("LINE0001.vol", {60, 2, 1, 25, 32, ""});
  // The cancel is requested when messages are first processed. Ten of the 25 traces are expected
  // to be kept, and the import still reports success.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  ASSERT_TRUE(Import({"LINE0001.vol"}));
  EXPECT_EQ(ReadProfile(Raw("LINE0001.DAT")).size(), 10u);
}

} // namespace
