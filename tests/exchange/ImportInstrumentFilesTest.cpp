// The engine over the instrument readers: RADAN channels and splits, GPS
// side files, SEG-Y increments, PulseEkko file pairs, and the real files.
#include "ImportFixture.h"

#include "exchange/RadanReader.h"
#include "exchange/SegyReader.h"
#include "exchange/ImportHeaderPrep.h"

#include <map>

using namespace importtest;
using platform::Dialogs;

namespace {

// Runs the whole import on files built in memory, with RADAN as the default format. Tests for
// other formats replace the format name and the dialog flags before calling Run.
class ImportInstrumentFilesTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Header.DataFormatCode = 2;
    ConversionRun.Dialog.ReadFileHeader = false;
    Settings.ImportFormatName = "RADAN";
    ImportSettings.ReadTraceIncrement = true;
  }
  // A RADAN file of one or more 16-bit channels with `scans` scans.
  void Radan(const std::string& name, int channels, int scans, unsigned samples = 8) {
    // The file begins with one header block per channel, each stating the full channel count,
    // followed by the scans of all channels interleaved. That is why scans * channels scans are
    // appended.
    Bytes b;
    for (int c = 0; c < channels; ++c)
      Append(b, DztHeader(samples, 16, static_cast<unsigned>(channels)));
    Append(b, DztScans16(scans * channels, samples));
    testsupport::WriteAllBytes(Original(name), b);
  }
  // Lists the profiles an import has produced. The length test demands at least one character
  // before the extension and also keeps substr within the string.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const std::string& n : RawFiles())
      if (n.size() > 4 && n.substr(n.size() - 4) == ".DAT") names.push_back(n);
    return names;
  }
};

} // namespace

TEST_F(ImportInstrumentFilesTest, RadanChannelsBecomeProfilesWithFollowingLineNumbers) {
  Radan("R4.DZT", 4, 6);
  Choose({"R4.DZT"});
  Header.LineNumber = 5;
  // The hook answers with an index counted from 0, so count - 1 selects the last of the four
  // channels.
  ImportEngineHooks.ChooseRadanChannel = [](int count) { return count - 1; };
  ASSERT_TRUE(Run(1));
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 4u);
  std::vector<int> lines;
  std::vector<float> channels;
  for (const std::string& f : files) {
    // ReadProfile also loads the header globals of the file it reads, which is what makes the two
    // lines after the check work; they would otherwise repeat the values of the last import.
    const auto traces = ReadProfile(Raw(f));
    EXPECT_EQ(traces.size(), 6u) << f;
    lines.push_back(Header.LineNumber);
    channels.push_back(Header.ChannelNumber);
  }
  EXPECT_EQ(lines, (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(channels, (std::vector<float>{1, 2, 3, 4}));
  // MESSROH.PAR keeps the first channel's header.
  ReadHeaderOf(Raw("MESSROH.DAT"));
  EXPECT_EQ(Header.LineNumber, 5);
  EXPECT_FLOAT_EQ(Header.ChannelNumber, 1);
  // Each channel writes its own report entry, but all carry the number 1 because they come from
  // the first chosen file.
  int entries = 0;
  for (const std::string& l : ReportLines())
    entries += l == "1.conversion:";
  EXPECT_EQ(entries, 4);
  // The chosen channel is the one shown.
  EXPECT_EQ(ProjectTree.ImportDataFileName, Raw(files[3]));
  // Trace t of the file went to channel (t - 1) mod 4: scan 2 of channel 3.
  const auto third = ReadProfile(Raw(files[2]));
  // Sample 3 of the scan with index k holds 10 * k + 2. Scan 2 of channel 3 has the index 4 + 2 =
  // 6 in the file, which gives 62.
  EXPECT_FLOAT_EQ(third[1].Samples[2], static_cast<float>(10 * (4 + 2) + 2));
}

TEST_F(ImportInstrumentFilesTest, MultichannelProfilesLieBesideTheLine) {
  Radan("M4.DZT", 4, 3);
  Choose({"M4.DZT"});
  StartupState.ConversionSequence = "multichannel";
  // In a multichannel run this is the sideways distance between neighbouring channels, so the four
  // profiles lie at Y = 2.0, 2.1, 2.2 and 2.3.
  ImportSettings.TraceIncrementPer2DLine = 0.1f;
  Header.YStart = Header.YEnd = 2;
  ASSERT_TRUE(Run(1));
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 4u);
  for (std::size_t c = 0; c < files.size(); ++c) {
    ReadHeaderOf(Raw(files[c]));
    EXPECT_NEAR(Header.YStart, 2 + 0.1 * static_cast<double>(c), 1e-6) << files[c];
  }
  // The run must hand the user's setting back unchanged after using it for the channel offsets.
  EXPECT_FLOAT_EQ(ImportSettings.TraceIncrementPer2DLine, 0.1f);
}

TEST_F(ImportInstrumentFilesTest, LongFilesAreSplitIntoContinuationProfiles) {
  Radan("LONG.DZT", 1, 25);
  Choose({"LONG.DZT"});
  ImportSettings.MaxTracesPerFile = 10;
  Header.LineNumber = 1;
  Header.XStart = 0;
  Header.XEnd = 0;
  ASSERT_TRUE(Run(1));
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 3u);
  // Keyed by line number, with the trace count and the start coordinate as value, so the checks do
  // not depend on the order in which the files are listed.
  std::map<int, std::pair<std::size_t, double>> byLine;
  for (const std::string& f : files) {
    const auto traces = ReadProfile(Raw(f));
    byLine[Header.LineNumber] = {traces.size(), Header.XStart};
  }
  // 20 scans per metre: each continuation starts 10 traces of 0.05 further.
  ASSERT_EQ(byLine.size(), 3u);
  EXPECT_EQ(byLine[1].first, 10u);
  EXPECT_EQ(byLine[11].first, 10u);
  EXPECT_EQ(byLine[21].first, 5u);
  EXPECT_NEAR(byLine[11].second, 0.5, 1e-6);
  EXPECT_NEAR(byLine[21].second, 1.0, 1e-6);
  // The part written last is the one shown, and its line number appears in the file name.
  EXPECT_EQ(ProjectTree.ImportDataFileName, Raw("LONG__21.DAT"));
  // The continuation's first trace is trace 11 of the file.
  EXPECT_FLOAT_EQ(ReadProfile(Raw("LONG__11.DAT"))[0].Samples[2], 10.0f * 10 + 2);
}

TEST_F(ImportInstrumentFilesTest, SplitBeyondLineNumber90StopsTheRun) {
  Radan("LONG.DZT", 1, 25);
  Choose({"LONG.DZT"});
  ImportSettings.MaxTracesPerFile = 10;
  Header.LineNumber = 85;
  EXPECT_FALSE(Run(1));
  // The line reached so far is complete; nothing half-written is left.
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& f : files)
    EXPECT_TRUE(std::filesystem::exists(Raw(ParameterFileNameOf(f)))) << f;
}

TEST_F(ImportInstrumentFilesTest, ImpossibleOrForeignHeaderWritesNothing) {
  // This file stands for the result of an earlier import. A refused file must leave it alone,
  // which the size check below tests with the 8 bytes of "previous".
  testsupport::WriteText(Raw("MESSROH.PAR"), "previous");
  // A sample width of 12 bits is refused with the message about bits, while the short text file
  // fails earlier because it cannot hold a header.
  Bytes b = DztHeader(8, 12, 1);
  Append(b, DztScans16(4, 8));
  testsupport::WriteAllBytes(Original("BAD.DZT"), b);
  testsupport::WriteText(Original("TEXT.DZT"), "this is no radar file");
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {{"BAD.DZT", kRadanBitsMessage}, {"TEXT.DZT", kRadanTooShortMessage}};
  for (const Case& c : cases) {
    // Clearing the dialogs ties the text checked below to the current row.
    Dialogs::Reset();
    Choose({c.file});
    EXPECT_FALSE(Run(1)) << c.file;
    EXPECT_EQ(Dialogs::LastText(), c.message) << c.file;
    EXPECT_EQ(RawFiles(), std::vector<std::string>{"MESSROH.PAR"}) << c.file;
    EXPECT_EQ(testsupport::ReadAllBytes(Raw("MESSROH.PAR")).size(), 8u);
    EXPECT_TRUE(shownSlots.empty());
  }
}

TEST_F(ImportInstrumentFilesTest, RadanGpsFileGivesTimesAndPositions) {
  Radan("GPS1.DZT", 1, 12);
  // Start block, ten (scan, tick) pairs, end block with end time 0.
  Bytes tmf(40, 0);
  Put32(tmf, 4, 1000);
  // Copies the bytes of the double as they lie in memory, which avoids an unaligned write into the
  // byte buffer.
  auto putDouble = [](Bytes& b, std::size_t at, double v) { std::memcpy(b.data() + at, &v, 8); };
  putDouble(tmf, 8, 4730.0); // 47 deg 30 min
  putDouble(tmf, 16, 800.0); // 8 deg
  putDouble(tmf, 24, 412.5);
  putDouble(tmf, 32, 10000.0); // 01:00:00 = 3600 s
  for (int k = 0; k < 10; ++k) {
    Bytes pair(8, 0);
    Put32(pair, 0, static_cast<std::uint32_t>(k));
    // Ticks are milliseconds: the pair for scan 3 has the tick 1000 + 18000, which is 18 seconds
    // after the start block's tick of 1000.
    Put32(pair, 4, static_cast<std::uint32_t>(1000 + 6000 * k));
    Append(tmf, pair);
  }
  Bytes end(40, 0);
  // The end time in this block stays 0, so it has to be computed from the ticks: 61000 - 1000 =
  // 60000 ticks are 60 seconds, and 3600 + 60 gives 3660.
  Put32(end, 4, 61000);
  putDouble(end, 8, 4731.0);
  Append(tmf, end);
  testsupport::WriteAllBytes(Original("GPS1.TMF"), tmf);
  Choose({"GPS1.DZT"});
  ASSERT_TRUE(Run(1));
  EXPECT_TRUE(ReportHas("gps-end time not available - has been created automatically"));
  EXPECT_TRUE(ReportHas("gps-start time    3600.00 gps-end time    3660.00"));
  EXPECT_TRUE(ReportHas("first scan          0 at time       1000"));
  const auto traces = ReadProfile(Raw(DataFiles().at(0)));
  ASSERT_EQ(traces.size(), 12u);
  EXPECT_DOUBLE_EQ(traces[0].Header.TimeCollect, 3600.0);
  // Positions are stored as degrees times 100 plus minutes, so 4730.0 becomes 47 + 30 / 60 = 47.5.
  EXPECT_NEAR(traces[0].Header.ReceiverX, 47.5, 1e-9);
  EXPECT_DOUBLE_EQ(traces[0].Header.ReceiverZ, 412.5);
  EXPECT_DOUBLE_EQ(traces[11].Header.TimeCollect, 3660.0);
  EXPECT_NEAR(traces[11].Header.ReceiverX, 47.0 + 31.0 / 60, 1e-9);
  // Without "read traceheader" the first and last traces get the times of the two blocks, while a
  // trace in between, such as this one, keeps 0.
  EXPECT_DOUBLE_EQ(traces[5].Header.TimeCollect, 0.0);

  // With "read traceheader" the pairs give the time of their scans.
  ConversionRun.Dialog.ReadTraceHeader = true;
  ASSERT_TRUE(Run(1));
  const auto timed = ReadProfile(Raw(DataFiles().at(0)));
  // Trace 4 belongs to scan 3, counted from 0, whose tick lies 18000 after the start.
  EXPECT_DOUBLE_EQ(timed[3].Header.TimeCollect, 3600.0 + 18.0);
}

namespace {

// Writes the high byte first. The conversion to unsigned comes before the shift, so a negative
// value is stored as its two's complement bytes; 1000 is stored as 03 E8.
void PutBig16(Bytes& b, std::size_t at, int v) {
  b[at] = static_cast<unsigned char>(static_cast<unsigned>(v) >> 8);
  b[at + 1] = static_cast<unsigned char>(v);
}
void PutBig32(Bytes& b, std::size_t at, std::int32_t v) {
  // The shift runs through 24, 16, 8 and 0, which puts the most significant byte at the lowest
  // address.
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] =
        static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (24 - 8 * i));
}

// A big-endian SEG-Y file of 16-bit samples whose trace k has the offset
// (distance) given.
Bytes SegyWithDistances(const std::vector<int>& distances, int samples) {
  // A SEG-Y file begins with a 3200-byte text header, filled here with EBCDIC blanks, and a
  // 400-byte binary header. Each trace then has a 240-byte header of its own before its samples.
  Bytes b(3200, 0x40);
  Bytes bin(400, 0);
  PutBig16(bin, 16, 1000); // interval
  PutBig16(bin, 20, samples);
  PutBig16(bin, 24, 3); // 2-byte integers
  Append(b, bin);
  for (int d : distances) {
    Bytes h(240, 0);
    // Offsets are counted from 0 here, so 36 is the field that SEG-Y places at bytes 37 to 40 of
    // the trace header.
    PutBig32(h, 36, d);
    PutBig16(h, 114, samples);
    Append(b, h);
    Bytes s(static_cast<std::size_t>(2 * samples), 0);
    // The distance is repeated as the first sample, so a test can tell which trace it has read
    // back.
    PutBig16(s, 0, d);
    Append(b, s);
  }
  return b;
}

} // namespace

TEST_F(ImportInstrumentFilesTest, SegyIncrementFollowsTheTraceDistances) {
  // Integer division gives the distances 0, 0, 1, 1, 2, 2 and so on up to 50. Neighbouring traces
  // thus differ by 0 or 1, and just the whole line shows the true increment: 50 over 100 intervals
  // is 0.5.
  std::vector<int> distances;
  for (int k = 0; k <= 100; ++k)
    distances.push_back(k / 2);
  distances.back() = 50;
  testsupport::WriteAllBytes(Original("D.SGY"), SegyWithDistances(distances, 6));
  Choose({"D.SGY"});
  Settings.ImportFormatName = "SEGY";
  ConversionRun.Dialog.ReadFileHeader = true;
  // The file is written in big-endian order, so headers and samples both need swapping.
  ImportSettings.SwapHeaderBytes = true;
  ImportSettings.SwapDataBytes = true;
  ImportSettings.ReadTraceIncrement = true;
  Header.XStart = Header.XEnd = 0;
  ASSERT_TRUE(Run(20));
  const auto traces = ReadProfile(Raw(DataFiles().at(0)));
  ASSERT_EQ(traces.size(), 101u);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_DOUBLE_EQ(Header.XEnd, 50.0);
  EXPECT_FLOAT_EQ(traces[100].Samples[0], 50.0f);
  // The first two traces have no distance, the third has one: the line
  // keeps the distances of its file, none computed from the increment.
  for (std::size_t k = 0; k < traces.size(); ++k)
    EXPECT_DOUBLE_EQ(traces[k].Header.Distance, distances[k]) << "trace " << k + 1;
}

TEST_F(ImportInstrumentFilesTest, PulseEkkoPairIsConvertedOnce) {
  auto key = [](std::string label, const std::string& value) {
    // The label is brought to exactly 20 characters, so that each value begins in the same column
    // of the header line.
    label.resize(20, ' ');
    return label + value + "\r\n";
  };
  testsupport::WriteText(Original("A.HD"),
                         "1234\r\nline\r\n2020-01-01\r\n" + key("NUMBER OF TRACES   =", " 3") +
                             key("NUMBER OF PTS/TRC  =", " 4") + key("TIMEZERO AT POINT  =", " 0") +
                             key("TOTAL TIME WINDOW  =", " 40") +
                             key("STARTING POSITION  =", " 0") + key("FINAL POSITION     =", " 1") +
                             key("STEP SIZE USED     =", " 0.5"));
  Bytes dt1;
  // Each trace is a 128-byte header of floats, with the trace number first and the number of
  // points at byte 8, followed by four 16-bit samples. Trace k holds k * 10 + j at point j, so
  // trace 3 reads 31 to 34.
  for (int k = 1; k <= 3; ++k) {
    Bytes h(128, 0);
    PutFloat(h, 0, static_cast<float>(k));
    PutFloat(h, 8, 4);
    Append(dt1, h);
    for (int j = 1; j <= 4; ++j) {
      Bytes w(2);
      Put16(w, 0, static_cast<unsigned>(k * 10 + j));
      Append(dt1, w);
    }
  }
  testsupport::WriteAllBytes(Original("A.DT1"), dt1);
  // Both files of the pair are chosen, as a user might do in the dialog. They share a base name
  // and must count as one import, not two.
  Choose({"A.DT1", "A.HD"});
  Settings.ImportFormatName = "PULSEEKKO";
  ConversionRun.Dialog.ReadTraceHeader = true; // "16 bit data"
  ASSERT_TRUE(Run(5));
  EXPECT_EQ(ImportSettings.MultiFileCount, 1);
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 1u);
  const auto traces = ReadProfile(Raw(files[0]));
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_EQ(traces[2].Samples, (std::vector<float>{31, 32, 33, 34}));
}

TEST_F(ImportInstrumentFilesTest, BaseNamesAndChannelNumbersOfTheFileList) {
  std::vector<std::string> list = {"LINE1.HD", "LINE1.DT1", "LINE2.DT1", "X"};
  std::int32_t count = 4;
  // LINE1.HD and LINE1.DT1 have the same base name, and the DT1 entry is the one that stays. The
  // list and the count are both changed in place. A name without an extension has an empty base
  // name, yet its entry is kept.
  ReduceToBaseNames(list, count);
  EXPECT_EQ(list, (std::vector<std::string>{"LINE1.DT1", "LINE2.DT1", "X"}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ImportBaseName("X"), "");
  struct Case {
    const char* name;
    int code;
    float channel;
  } cases[] = {{"LID10001.dt", 19, 1},
               {"PROFILE12.DZT", 1, 12},
               {"RAD_03.rd3", 8, 4},
               {"beach_0001_0.iprb", 48, 0},
               {"NODIGIT.DZT", 1, 7}};
  for (const Case& c : cases) {
    // Starting at 7 in each row shows whether the name was used: NODIGIT.DZT has no number in it
    // and must leave the 7 alone. The rd3 row expects 4 from a name ending in 03, one more than
    // its number.
    Header.ChannelNumber = 7;
    ChannelNumberFromLineName(c.name, c.code);
    EXPECT_FLOAT_EQ(Header.ChannelNumber, c.channel) << c.name;
  }
}

TEST(ImportFreeBinaryDecoding, SamplesByWidthAndByteOrder) {
  // This test has no fixture, so it resets the globals the decoder reads; values left by an
  // earlier test could otherwise change the byte order.
  Header = THeaderGlobals{};
  ConversionRun = TConversionRun{};
  Header.SamplesPerTrace = 2;
  struct Case {
    std::int32_t code;
    bool swapData, swapBytesBox, ibm;
    Bytes raw;
    float first, second;
  } cases[] = {
      {2, false, false, false, {128, 0}, 0, -2048},
      {23, false, false, false, {0x01, 0x80, 0xFF, 0xFF}, -32767, -1},
      {23, false, true, false, {0x01, 0x80, 0xFF, 0xFE}, 384, -2},
      {25, true, false, false, {0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFE}, 256, -2},
      {42, true, false, true, {0x42, 0x64, 0, 0, 0xC1, 0x10, 0, 0}, 100, -1},
      {42, true, false, false, {0x40, 0, 0, 0, 0, 0, 0, 0}, 1, 0},
      {42, false, false, false, {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}, 1, -2},
      {41, false, false, false, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0x10, 0xC0}, 1.5f, -4},
  };
  for (const Case& c : cases) {
    // Two separate flags control the byte order: the swapped 16-bit row sets the dialog box flag,
    // while the swapped 32-bit rows set the flag of the run. In the 8-bit row 128 is the zero
    // level and a step counts 16, so 0 becomes -128 * 16 = -2048.
    ConversionRun.SwapBytesFlag = c.swapData;
    ConversionRun.Dialog.SwapBytesBoolean = c.swapBytesBox;
    // With this flag a 32-bit value is read as IBM floating point: 42 64 00 00 means 0x64 / 256 *
    // 16 * 16 = 100.
    ConversionRun.Dialog.IEEEBoolean = c.ibm;
    DecodeFreeBinarySamples(c.code, c.raw.data(), 2);
    // The decoded samples start at index 1 of the trace buffer.
    EXPECT_FLOAT_EQ(TraceIo.TraceSamples[1], c.first) << c.code;
    EXPECT_FLOAT_EQ(TraceIo.TraceSamples[2], c.second) << c.code;
  }
}

// The trace distances of an imported RADAN line: from the scans per metre,
// or without them from the distance marks (one each "metres per mark");
// a line with neither keeps 0.
TEST_F(ImportInstrumentFilesTest, RadanTracesGetTheirDistancesFromIncrementOrMarks) {
  // One RADAN file per row. Without scans per metre the marks set the scale: 0.5 m over the 4
  // scans from 3 to 7 is 0.125 per scan, and over the 2 scans from 7 to 9 it is 0.25. The scans
  // before the first mark use the 0.125 of the first interval.
  struct Case {
    const char* Name;
    float ScansPerMetre, MetresPerMark;
    std::vector<int> Marks; // scans (from 1) with a mark word
    std::vector<double> Distances;
  };
  const Case cases[] = {
      {"INC.DZT", 20, 0.5f, {4}, {0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4}},
      // Marks at scans 3, 7 and 9: 0.5 m over 4 scans, then over 2 scans.
      {"MARKS.DZT", 0, 0.5f, {3, 7, 9}, {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 1.0, 1.25}},
      {"NONE.DZT", 0, 0, {3, 7}, std::vector<double>(9, 0.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Files of the previous row have to go, because each row expects exactly one profile in the
    // folder.
    for (const std::string& f : RawFiles()) std::filesystem::remove(Raw(f));
    Bytes b = DztHeader(8, 16, 1);
    PutFloat(b, 14, c.ScansPerMetre);
    // A value of 0 here makes marks useless as a scale, so the last row keeps distance 0 in spite
    // of its two marks.
    PutFloat(b, 18, c.MetresPerMark);
    Bytes scans = DztScans16(9, 8);
    // A mark sits in the second 16-bit word of its scan. With 8 words per scan, scan 3 has it at
    // word 2 * 8 + 1 = 17, which is byte 34.
    for (int m : c.Marks) Put16(scans, static_cast<std::size_t>((m - 1) * 8 + 1) * 2, 0xE100); // the up mark
    Append(b, scans);
    testsupport::WriteAllBytes(Original(c.Name), b);
    Choose({c.Name});
    ASSERT_TRUE(Run(1)) << Dialogs::LastText();
    const auto files = DataFiles();
    ASSERT_EQ(files.size(), 1u);
    const auto traces = ReadProfile(Raw(files[0]));
    ASSERT_EQ(traces.size(), c.Distances.size());
    for (std::size_t i = 0; i < traces.size(); ++i)
      EXPECT_NEAR(traces[i].Header.Distance, c.Distances[i], 1e-6) << "trace " << i + 1;
  }
}

TEST_F(ImportInstrumentFilesTest, RealRadanLineCarriesItsTraceDistances) {
  const std::string samples = testsupport::SamplesDirectory();
  // Without the sample folder the test counts as skipped, not failed.
  if (samples.empty()) GTEST_SKIP() << "no sample folder ../shared/samples";
  Settings.ImportDirectory = samples + "/dzt/NSGeophysics+GPRPy/GSSI";
  if (!std::filesystem::exists(Settings.ImportDirectory + "/FILE____032.DZT")) GTEST_SKIP() << "sample missing";
  Choose({"FILE____032.DZT"});
  ASSERT_TRUE(Run(1)) << Dialogs::LastText();
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 1u);
  const auto traces = ReadProfile(Raw(files[0]));
  ASSERT_EQ(traces.size(), 1040u);
  // 50 scans per metre in its header.
  EXPECT_NEAR(Header.TraceIncrement, 0.02, 1e-7);
  // ASSERT stops at the first wrong trace, which avoids up to 1040 failure messages for one shared
  // cause.
  for (std::size_t i = 0; i < traces.size(); ++i)
    ASSERT_NEAR(traces[i].Header.Distance, 0.02 * static_cast<double>(i), 1e-5) << "trace " << i + 1;
  // 1040 traces have 1039 intervals, and 1039 * 0.02 = 20.78.
  EXPECT_NEAR(traces.back().Header.Distance, 20.78, 1e-4);
}

TEST_F(ImportInstrumentFilesTest, RealInstrumentFiles) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty()) GTEST_SKIP() << "no sample folder ../shared/samples";
  struct Case {
    const char* folder;
    const char* file;
    const char* format;
    std::int32_t code;
    int traces;
    int samples;
  } cases[] = {
      {"dzt/NSGeophysics+GPRPy/GSSI", "FILE____032.DZT", "RADAN", 1, 1040, 512},
      {"dt1/NSGeophysics+GPRPy/ComOffs", "XLINE00.DT1", "PULSEEKKO", 5, 531, 1500},
      {"segy/equinor+segyio/test-data", "small.sgy", "SEGY", 20, 25, 50},
  };
  for (const Case& c : cases) {
    // The rows share one test, so the fixture is set up again and the profiles of the previous row
    // are removed; the file count below would otherwise be wrong.
    SetUp();
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    Settings.ImportDirectory = samples + "/" + c.folder;
    if (!std::filesystem::exists(Settings.ImportDirectory + "/" + c.file)) {
      // Once the sample folder exists, an absent file is a failure and not a skip, and the
      // remaining rows still run.
      ADD_FAILURE() << "sample missing: " << c.file;
      continue;
    }
    Settings.ImportFormatName = c.format;
    // The flags depend on the format: SEG-Y reads its file header and swaps bytes, while for
    // PulseEkko the trace header box means 16-bit data.
    ConversionRun.Dialog.ReadFileHeader = c.code == 20;
    ConversionRun.Dialog.ReadTraceHeader = c.code == 5;
    ImportSettings.SwapHeaderBytes = ImportSettings.SwapDataBytes = c.code == 20;
    Choose({c.file});
    ASSERT_TRUE(Run(c.code)) << c.file << " " << Dialogs::LastText();
    const auto files = DataFiles();
    ASSERT_EQ(files.size(), 1u) << c.file;
    const auto traces = ReadProfile(Raw(files[0]));
    EXPECT_EQ(static_cast<int>(traces.size()), c.traces) << c.file;
    EXPECT_EQ(Header.TraceCount, c.traces) << c.file;
    EXPECT_EQ(Header.SamplesPerTrace, c.samples) << c.file;
    EXPECT_EQ(ReportLines().at(2), "1.conversion:") << c.file;
  }
}

TEST_F(ImportInstrumentFilesTest, ImpossibleChannelCountMeansOneChannel) {
  // The header claims 40 channels, which the reader does not accept. All 5 scans must therefore
  // end up in a single profile.
  Bytes b = DztHeader(8, 16, 40);
  Append(b, DztScans16(5, 8));
  testsupport::WriteAllBytes(Original("C40.DZT"), b);
  Choose({"C40.DZT"});
  ASSERT_TRUE(Run(1));
  const auto files = DataFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadProfile(Raw(files[0])).size(), 5u);
}

TEST_F(ImportInstrumentFilesTest, RadanScanCutShortIsLeftOutAndReported) {
  Bytes b = DztHeader(8, 16, 1);
  Append(b, DztScans16(4, 8));
  // Four scans of 16 bytes lose 3 bytes, so 48 bytes of complete scans and a remainder of 13 are
  // left. The import still succeeds with three traces, and the report mentions the loss.
  b.resize(b.size() - 3);
  testsupport::WriteAllBytes(Original("CUT.DZT"), b);
  Choose({"CUT.DZT"});
  ASSERT_TRUE(Run(1));
  EXPECT_EQ(ReadProfile(Raw(DataFiles().at(0))).size(), 3u);
  EXPECT_TRUE(ReportHas("  inputfile truncated - the incomplete last trace has not been imported"));
}
