// MALA/RAMAC and ImpulseRadar files: the header layouts, the marker side
// files, the sample rules of each data file, the refusals of impossible
// headers, and the real instrument files.
#include "ImportFixture.h"
#include "MalaBytes.h"

#include "processing/RoutineTable.h"
#include "processing/TraceHeaderRewrites.h"

#include "datafile/OffsetTable.h"
#include "exchange/ImportTextRoutines.h"
#include "exchange/MalaReader.h"
#include "exchange/ImportRun.h"
#include "exchange/ObmBaseline.h"

#include <map>

using namespace importtest;
using platform::Dialogs;

namespace {

// Tests write their header and data files into the ORIGINAL folder, run the import by format name
// and code, and read back the one profile it leaves. The table tests call SetUp again for each
// case, so it has to stay repeatable.
class MalaReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Settings.ImportFormatName = "MALA RD3";
    Dialogs::Reset();
  }
  void Write(const std::string& name, const std::string& text) {
    testsupport::WriteText(Original(name), text);
  }
  // MESSROH.DAT is left out because it isn't an imported profile. The length test comes first,
  // since size() - 4 would wrap round for a shorter name.
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const std::string& n : RawFiles())
      if (n.size() > 4 && n.substr(n.size() - 4) == ".DAT" && n != "MESSROH.DAT") names.push_back(n);
    return names;
  }
  // A wrong number of files is reported without stopping, because a function that returns a value
  // can't use the fatal ASSERT macros. With no file the result is empty; with several, the first
  // one is read.
  std::vector<TWrittenTrace> OnlyProfile() {
    const auto files = DataFiles();
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::vector<TWrittenTrace>{} : ReadProfile(Raw(files[0]));
  }
};

// Header is not reset between the cases, so the zeros expected after the first case also prove
// that the reader clears what an earlier header left there. RadText fills the lines a case doesn't
// name with a value of 0.
TEST_F(MalaReaderTest, HeaderEntriesByLayout) {
  struct Case {
    const char* what;
    std::string text;
    bool readTraceIncrement;
    int samples;
    float timeIncrement, traceIncrement, antenna;
    int rawOffset, channels;
  } cases[] = {
      {"colon layout",
       RadText({{1, "SAMPLES:512"},
                {2, "FREQUENCY:  50000"},
                {11, "DISTANCE INTERVAL: 0.02"},
                {15, "ANTENNAS:500 MHz"}}),
       true, 512, 0.02f, 0.02f, 500, 0, 1},
      {"increment only when read", RadText({{1, "SAMPLES:512"}, {11, "DISTANCE INTERVAL:0.02"}}), false, 512,
       0, 0, 0, 0, 1},
      {"GHz antenna", RadText({{15, "ANTENNAS:1.6"}}), false, 0, 0, 0, 1600, 0, 1},
      {"decimal comma", RadText({{15, "ANTENNAS:1,6"}}), false, 0, 0, 0, 1600, 0, 1},
      {"antenna name", RadText({{15, "ANTENNAS:500_shielded_egrip"}}), false, 0, 0, 0, 500, 0, 1},
      {"second word", RadText({{15, "ANTENNAS: shielded 800"}}), false, 0, 0, 0, 800, 0, 1},
      {"zero frequency", RadText({{1, "SAMPLES:70000"}, {2, "FREQUENCY:0"}}), false, 65000, 0, 0, 0, 0, 1},
      {"channels", RadText({{3, "NUMBER_OF_CH:4"}}), false, 0, 0, 0, 0, 0, 4},
      {"too many channels", RadText({{3, "NUMBER_OF_CH:40"}}), false, 0, 0, 0, 0, 0, 1},
      {"comma layout",
       "1000,MHz\r\nx\r\nx\r\nx\r\nx\r\n256,samples\r\nx\r\nx\r\n-2.5,start\r\n" + std::string(19 * 3, 'x') +
           "\r\n" +
           [] {
             std::string s;
             for (int n = 11; n <= 28; ++n)
               s += "x\r\n";
             return s + "120 ,offset\r\n";
           }(),
       false, 256, 1, 0, 0, 120, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMalaHeaderValues values;
    ReadMalaRadLines(SplitInstrumentTextLines(c.text), values, false, c.readTraceIncrement);
    // Accepts either 70000 or 65000 in values, since only the limit in Header is fixed:
    // SamplesPerTrace must be 65000.
    EXPECT_EQ(values.Samples == 70000 ? 65000 : values.Samples, c.samples);
    EXPECT_EQ(Header.SamplesPerTrace, c.samples);
    // The increment is 1000 divided by the frequency: 1000 / 50000 = 0.02, and 1000 / 1000 = 1 in
    // the comma layout. A frequency of zero must give 0 and not a division by zero.
    EXPECT_FLOAT_EQ(Header.TimeIncrement, c.timeIncrement);
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.traceIncrement);
    // Small antenna numbers count as GHz and are turned into MHz, so both 1.6 and 1,6 give 1600,
    // while 500 and 800 stay as they are.
    EXPECT_FLOAT_EQ(Header.NominalFrequency, c.antenna);
    EXPECT_EQ(values.RawOffset, c.rawOffset);
    // A channel count of 40 is not cut down to a maximum but falls back to 1.
    EXPECT_EQ(values.ChannelCount, c.channels);
  }
}

TEST_F(MalaReaderTest, CommentAndCoordinatesOfTheHeader) {
  const std::string comment = "line across the old river bed near the bridge";
  Header.ProfileDirection = "X";
  TMalaHeaderValues values;
  ReadMalaRadLines(SplitInstrumentTextLines(RadText(
                       {{18, "COMMENT:" + comment}, {24, "STOP POSITION:12.5"}, {26, "START POSITION:2.5"}})),
                   values, true, true);
  // The 45 characters are cut at fixed places, not at words: 20, 20 and the last 5, "ridge".
  EXPECT_EQ(Header.HeaderCommentLines[0], comment.substr(0, 20));
  EXPECT_EQ(Header.HeaderCommentLines[1], comment.substr(20, 20));
  EXPECT_EQ(Header.HeaderCommentLines[2], comment.substr(40));
  EXPECT_DOUBLE_EQ(Header.XStart, 2.5);
  EXPECT_DOUBLE_EQ(Header.XEnd, 12.5);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0);
}

TEST_F(MalaReaderTest, ChannelOffsetsGoToCorrectOffsetFile) {
  std::filesystem::create_directories(dir.path() / "ASCII");
  ImportSettings.CorrectForOffset = true;
  TMalaHeaderValues values;
  ReadMalaRadLines(
      SplitInstrumentTextLines(RadText(
          {{3, "NUMBER_OF_CH:4"}, {4, "CH_X_OFFSETS: 0 0.1 0.2 0.3"}, {5, "CH_Y_OFFSETS: 0 0 0.5 0.5"}})),
      values, false, false);
  EXPECT_EQ(values.XOffsetCount, 4);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(CorrectOffsetFileName(), lines));
  ASSERT_EQ(lines.size(), 4u);
  // The table counts channels from 1, so index 4 is the fourth x offset, 0.3. The x offsets stand
  // in column 3 and the y offsets in column 2.
  EXPECT_FLOAT_EQ(OffsetTable.CorrectOffsetColumn3[4], 0.3f);
  EXPECT_FLOAT_EQ(OffsetTable.CorrectOffsetColumn2[3], 0.5f);
  // Without the tick nothing is written.
  std::filesystem::remove(CorrectOffsetFileName());
  // The file has just been removed, so if it exists after the second read, that read has written
  // it.
  ImportSettings.CorrectForOffset = false;
  ReadMalaRadLines(
      SplitInstrumentTextLines(RadText({{3, "NUMBER_OF_CH:4"}, {4, "CH_X_OFFSETS: 0 0.1 0.2 0.3"}})), values,
      false, false);
  EXPECT_FALSE(std::filesystem::exists(CorrectOffsetFileName()));
}

TEST_F(MalaReaderTest, Rd3ImportWithMarkersAndRawOffset) {
  Write("L1.RAD", RadText({{1, "SAMPLES:4"}, {2, "FREQUENCY:2000"}, {23, "LAST TRACE:30"}}));
  testsupport::WriteAllBytes(Original("L1.RD3"), Traces16(30, 4));
  // After the title line each number is a trace to mark. The second 10 adds nothing and 0 marks no
  // trace, which leaves 10 and 25.
  Write("L1.MRK", "MARKERS\r\n10\r\n10\r\n0\r\n25\r\n");
  std::string mkn;
  // Nine name lines and two filler lines come before the marker lines, which hold a trace number
  // and a kind: "5 2" puts pipe2 on trace 5.
  for (int k = 1; k <= 9; ++k)
    mkn += "NAME " + std::to_string(k) + "   pipe" + std::to_string(k) + "\r\n";
  mkn += "x\r\nx\r\n5 2\r\n7 1 3\r\n";
  Write("L1.MKN", mkn);
  // Stands in for the lookup of marker names. The two codes differ from each other and from the
  // plain marker 1, so the checks can tell which name was looked up.
  ConversionRun.LookupMarkerCommentCode = [](std::string& text, const std::string&) {
    return text == "pipe2" ? 102 : text == "pipe3" ? 103 : 0;
  };
  Choose({"L1.rd3"});
  ASSERT_TRUE(Run(8)) << Dialogs::LastText();
  const auto traces = OnlyProfile();
  ASSERT_EQ(traces.size(), 30u);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
  EXPECT_EQ(Header.MarkerFlag, 1);
  std::vector<int> marked;
  // The comparison with 1 leaves out the named markers on traces 5 and 7; k + 1 turns the index
  // into the trace number used in the .MRK file.
  for (std::size_t k = 0; k < traces.size(); ++k)
    if (traces[k].Header.Marker == 1) marked.push_back(static_cast<int>(k + 1));
  EXPECT_EQ(marked, (std::vector<int>{10, 25}));
  // Named markers: trace 5 of kind 2, trace 7 of the kind its third number gives.
  EXPECT_EQ(+traces[4].Header.Marker, 102);
  EXPECT_EQ(+traces[6].Header.Marker, 103);
  // Second trace, third sample, by the formula in Traces16: 2 * 100 + 2 + 1 = 203.
  EXPECT_FLOAT_EQ(traces[1].Samples[2], 203);
}

TEST_F(MalaReaderTest, RawOffsetAndLimitOfSixteenBitSamples) {
  std::string rad = "1000,a\r\n";
  for (int n = 2; n <= 28; ++n)
    rad += (n == 6 ? "2,b" : "0,c") + std::string("\r\n");
  rad += "120,d\r\n";
  Write("C.RAD", rad);
  Bytes b(4);
  Put16(b, 0, 32500);
  Put16(b, 2, 100);
  testsupport::WriteAllBytes(Original("C.RD3"), b);
  Choose({"C.RD3"});
  ASSERT_TRUE(Run(8)) << Dialogs::LastText();
  const auto traces = OnlyProfile();
  ASSERT_EQ(traces.size(), 1u);
  // The sample must end at the limit itself: 32500 - 120 = 32380 is still above 32000. Limiting
  // first and taking the offset off afterwards would give 31880.
  EXPECT_FLOAT_EQ(traces[0].Samples[0], 32000);
  // 100 - 120 = -20: the result may go below zero.
  EXPECT_FLOAT_EQ(traces[0].Samples[1], -20);
}

TEST_F(MalaReaderTest, Rd7AndImpulseRadarThirtyTwoBitTracesAreScaled) {
  Header.InputScaling = 0.5f;
  // Two traces of three samples with four bytes each; the same bytes serve for both formats.
  Bytes b(2 * 3 * 4);
  for (int i = 0; i < 6; ++i)
    Put32(b, static_cast<std::size_t>(i * 4), static_cast<std::uint32_t>(-1000 * (i + 1)));
  Write("S.RAD", RadText({{1, "SAMPLES:3"}, {2, "FREQUENCY:1000"}}));
  testsupport::WriteAllBytes(Original("S.RD7"), b);
  Settings.ImportFormatName = "MALA RD7";
  Choose({"S.RD7"});
  ASSERT_TRUE(Run(8)) << Dialogs::LastText();
  auto traces = OnlyProfile();
  ASSERT_EQ(traces.size(), 2u);
  // The sixth value is -6000, and the scaling of 0.5 makes it -3000.
  EXPECT_FLOAT_EQ(traces[1].Samples[2], -3000);

  // OnlyProfile expects a single data file, so the profile of the first import has to go before
  // the second one.
  for (const std::string& f : RawFiles())
    std::filesystem::remove(Raw(f));
  std::string iprh;
  const std::map<int, std::string> lines = {{1, "DATA VERSION: 32"},         {5, "ANTENNA: 300 MHz"},
                                            {6, "ANTENNA SEPARATION: 0.23"}, {7, "SAMPLES: 3"},
                                            {13, "FREQUENCY: 3200"},         {15, "LAST TRACE: 2"}};
  // The keys of the map count lines from 0, unlike those of RadText, which start at 1.
  for (int n = 0; n <= 20; ++n)
    iprh += (lines.count(n) ? lines.at(n) : "X: 0") + "\r\n";
  Write("I_0001.iprh", iprh);
  testsupport::WriteAllBytes(Original("I_0001.iprb"), b);
  Settings.ImportFormatName = "IMPULSERADAR";
  Choose({"I_0001.iprb"});
  ASSERT_TRUE(Run(48)) << Dialogs::LastText();
  traces = OnlyProfile();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_FLOAT_EQ(traces[0].Samples[0], -500);
  EXPECT_FLOAT_EQ(Header.NominalFrequency, 300);
  EXPECT_FLOAT_EQ(Header.SRDistance, 0.23f);
  // 1000 / 3200 = 0.3125.
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.3125f);
}

// The data file is GRID_1.RD6 but its headers are GRID.RAD and GRID.RHD, so the reader has to drop
// the number after the underscore to find them.
TEST_F(MalaReaderTest, Rd6GridLineTakesDirectionAndTracesPerLine) {
  Write("GRID.RAD", RadText({{1, "SAMPLES:2"}, {2, "FREQUENCY:1000"}}));
  Write("GRID.RHD", "A:0\r\nB:1\r\nC:0\r\nD:0\r\nE:0.05\r\nF:0.5\r\nG:7\r\nH:3\r\n");
  // The file starts with four bytes that belong to no trace. Each trace then takes 8 bytes: four
  // in front and two 16-bit samples from byte 4 on.
  Bytes b(4);
  for (int t = 0; t < 6; ++t) {
    Bytes trace(8, 0);
    Put16(trace, 4, static_cast<unsigned>(t + 1));
    Append(b, trace);
  }
  testsupport::WriteAllBytes(Original("GRID_1.RD6"), b);
  Settings.ImportFormatName = "MALA RD6";
  Choose({"GRID_1.RD6"});
  ASSERT_TRUE(Run(33)) << Dialogs::LastText();
  const auto traces = OnlyProfile();
  ASSERT_EQ(traces.size(), 6u);
  EXPECT_EQ(Header.ProfileDirection, "Y");
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.05f);
  std::vector<int> lines;
  for (const auto& t : traces)
    lines.push_back(t.Header.EnsembleNumber);
  // Entry H is 3, so the six traces fall into lines of three.
  EXPECT_EQ(lines, (std::vector<int>{1, 1, 1, 2, 2, 2}));
  EXPECT_FLOAT_EQ(traces[5].Samples[0], 6);
}

TEST_F(MalaReaderTest, Rd6RegroupingThatFailsIsNoSuccess) {
  Write("G.RAD", RadText({{1, "SAMPLES:2"}, {2, "FREQUENCY:1000"}}));
  Write("G.RHD", "A:0\r\nB:1\r\nC:0\r\nD:0\r\nE:0.05\r\nF:0.5\r\nG:2\r\nH:2\r\n");
  // The four bytes at the start and four traces of 8 bytes, all zero.
  testsupport::WriteAllBytes(Original("G_2.RD6"), Bytes(4 + 4 * 8, 0));
  Settings.ImportFormatName = "MALA RD6";
  ConversionRun.Dialog.ReadMarkerEvent = true; // "flip sorting": the lines are regrouped
  Choose({"G_2.RD6"});
  // Without its routine the regrouping step is refused: the refusal is
  // shown and the run reports no success.
  UnregisterTwoDRoutine("RewriteWithTraceHeaders");
  const bool ran = Run(33);
  // Puts the routine back right after the run and before any check, so that later tests in the
  // same process find the table complete.
  AddTraceHeaderRewriteRoutines(TwoDRoutineTable());
  EXPECT_FALSE(ran);
  EXPECT_FALSE(Dialogs::Shown().empty());
  // The profile stays as imported.
  EXPECT_EQ(OnlyProfile().size(), 4u);
}

TEST_F(MalaReaderTest, BaselinePlacesTheLinesAndAsksForAFileItLacks) {
  const std::string rad = RadText(
      {{1, "SAMPLES:2"}, {2, "FREQUENCY:1000"}, {11, "DISTANCE INTERVAL:0.5"}, {23, "LAST TRACE:11"}});
  // Both lines have 11 traces at 0.5, so each is (11 - 1) * 0.5 = 5 m long. The baseline file
  // lists only L1, which is what brings up the question about L2.
  for (const char* name : {"L1", "L2"}) {
    Write(std::string(name) + ".RAD", rad);
    testsupport::WriteAllBytes(Original(std::string(name) + ".RD3"), Traces16(11, 2));
  }
  Write("base.obm", "MALA baseline\r\nx\r\nstart x: 100\r\nstart y: 200\r\nend x: 100\r\nend y: 300\r\n"
                    "files: 1\r\nL1\r\ndistance: 2\r\nangle: 90\r\nposition: 10\r\n");
  StartupState.ConversionSequence = "parallel lines";
  ConversionRun.Dialog.ReadMarkerEvent = true; // "correct for baseline"
  const std::string obm = Original("base.obm");
  // Plays the user in the file dialog: the answer has to be queued before Run, which opens the
  // dialog and reads the name from Files.
  Dialogs::QueueModal("OpenDialog1", [obm] {
    ImportRunState.OpenDialog1.Files = {obm};
    return int(platform::mrOk);
  });
  Dialogs::QueueAnswer(platform::mrNo); // go on without a baseline for L2
  Choose({"L1.RD3", "L2.RD3"});
  ASSERT_TRUE(Run(8)) << Dialogs::LastText();
  // Exactly one message may appear, the question about the missing file.
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kObmMissingFileQuestion);
  EXPECT_EQ(ImportRunState.OpenDialog1.Filter, "baseline datafile|*.obm");
  // The raw name is the original one filled up with underscores to eight characters.
  ReadHeaderOf(Raw("L1______.DAT"));
  // Baseline along y from (100, 200): the line crosses it at y = 210, its
  // start 2 m before, its 5 m length along x.
  EXPECT_NEAR(Header.XStart, 98, 1e-9);
  EXPECT_NEAR(Header.XEnd, 103, 1e-9);
  EXPECT_NEAR(Header.YStart, 210, 1e-9);
  EXPECT_NEAR(Header.YEnd, 210, 1e-9);
  EXPECT_EQ(Header.ProfileDirection, "X");
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.5f);

  // Yes cancels the baseline: the lines keep the dialog's coordinates.
  for (const std::string& f : RawFiles())
    std::filesystem::remove(Raw(f));
  Dialogs::Reset();
  Dialogs::QueueModal("OpenDialog1", [obm] {
    ImportRunState.OpenDialog1.Files = {obm};
    return int(platform::mrOk);
  });
  Dialogs::QueueAnswer(platform::mrYes);
  // Set again so that the second run asks for a baseline whatever the first one left here;
  // cancelling must then clear it, as the last check shows.
  ConversionRun.Dialog.ReadMarkerEvent = true;
  // ReadHeaderOf has loaded the baseline's 98 and 103 into Header, so the coordinates of the
  // dialog are entered anew before the run.
  Header.XStart = 0;
  Header.XEnd = 10;
  ASSERT_TRUE(Run(8)) << Dialogs::LastText();
  ReadHeaderOf(Raw("L1______.DAT"));
  EXPECT_NEAR(Header.XStart, 0, 1e-9);
  EXPECT_FALSE(ConversionRun.Dialog.ReadMarkerEvent);
}

TEST(ObmBaselineTest, EntriesAndFurtherGroups) {
  const std::vector<std::string> lines = {"h",  "h",      "x1: 1",    "y1: 2", "x2: 3", "y2: 4",     "n: 1",
                                          "A1", "b: 1.5", "angle:",   "a:",    "s",     "s",         "s",
                                          "s",  "s",      "n: 2",     "A2",    "b: 2",  "angle: 45", "a: 3",
                                          "A3", "b:",     "angle: 1", "a: 1"};
  // The 7 is the angle for entries that leave theirs blank, and the extension is added to each
  // name. After the first group five more lines and a new count come before the next name.
  const TObmBaseline b = ParseObmLines(lines, ".rd3", 7);
  EXPECT_DOUBLE_EQ(b.X2, 3);
  ASSERT_EQ(b.Entries.size(), 2u); // "A3" has no distance: the list ends
  EXPECT_EQ(b.Entries[0].Name, "A1.rd3");
  EXPECT_DOUBLE_EQ(b.Entries[0].AngleDegrees, 7);
  // A blank "a:" reads as 0 and keeps the entry, unlike a blank distance.
  EXPECT_DOUBLE_EQ(b.Entries[0].A, 0);
  EXPECT_EQ(b.Entries[1].Name, "A2.rd3");
  EXPECT_DOUBLE_EQ(b.Entries[1].AngleDegrees, 45);
  EXPECT_DOUBLE_EQ(b.Entries[1].A, 3);
}

TEST_F(MalaReaderTest, RefusalsNameTheirReasonAndWriteNothing) {
  struct Case {
    const char* what;
    const char* format;
    std::int32_t code;
    const char* chosen;
    // Left empty, no .RAD file is written, which makes the header-missing cases.
    std::string rad;
    Bytes data;
    // Only the start of the message.
    std::string message;
  } cases[] = {
      {"header missing", "MALA RD3", 8, "N.RD3", "", Traces16(2, 4),
       "error during assigning import rad-file "},
      {"no samples", "MALA RD3", 8, "N.RD3", RadText({{1, "SAMPLES:0"}}), Traces16(2, 4),
       "no samples per trace within the header of "},
      {"no whole trace", "MALA RD3", 8, "N.RD3", RadText({{1, "SAMPLES:2000000000"}}), Traces16(2, 4),
       "no complete trace in "},
      {"rd6 of another extension", "MALA RD6", 33, "N.RD3", RadText({{1, "SAMPLES:4"}}), Traces16(2, 4),
       kMalaRd6ChoiceMessage},
      {"iprh missing", "IMPULSERADAR", 48, "N.iprb", "", Traces16(2, 4),
       "error during assigning import iprh-file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives every case a fresh project and an empty message list, so LastText can't come from the
    // case before.
    SetUp();
    // An N.RAD left by an earlier case would let a later header-missing case find a header.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ORIGINAL"))
      std::filesystem::remove(e.path());
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    if (!c.rad.empty()) Write("N.RAD", c.rad);
    testsupport::WriteAllBytes(Original(c.chosen), c.data);
    Settings.ImportFormatName = c.format;
    Choose({c.chosen});
    // The case of 2000000000 samples needs 4000000000 bytes per trace, more than a signed 32-bit
    // integer holds, so the size has to be worked out in a wider type to be refused properly.
    EXPECT_FALSE(Run(c.code));
    // rfind with position 0 tests only the beginning of the text, so the match is on the prefix.
    EXPECT_EQ(Dialogs::LastText().rfind(c.message, 0), 0u) << Dialogs::LastText();
    EXPECT_TRUE(DataFiles().empty());
  }
}

TEST_F(MalaReaderTest, TruncatedLastTraceIsDropped) {
  Write("T.RAD", RadText({{1, "SAMPLES:4"}, {2, "FREQUENCY:1000"}}));
  Bytes b = Traces16(3, 4);
  // 24 bytes less 3 leave 21: two whole traces of 8 bytes and 5 bytes that are dropped.
  b.resize(b.size() - 3);
  testsupport::WriteAllBytes(Original("T.RD3"), b);
  Choose({"T.RD3"});
  ASSERT_TRUE(Run(8)) << Dialogs::LastText();
  EXPECT_EQ(OnlyProfile().size(), 2u);
}

TEST_F(MalaReaderTest, RealMalaAndImpulseRadarFiles) {
  const std::string samples = testsupport::SamplesDirectory();
  if (samples.empty()) GTEST_SKIP() << "no sample folder ../shared/samples";
  struct Case {
    const char* folder;
    const char* file;
    const char* format;
    std::int32_t code;
    int traces, samples;
    float timeIncrement, antenna;
    int trace; // 1-based trace whose samples are compared
    std::vector<float> first;
    // Index from 0 into the samples, while trace counts from 1.
    int midStart;
    std::vector<float> mid;
  } cases[] = {
      {"mala/dlilien+ImpDAR/input_data",
       "ten_col.rd3",
       "MALA RD3",
       8,
       10,
       512,
       0.412169f,
       500,
       1,
       {2062, 2052, 2051, 2048},
       256,
       {2077, 2033, 2071, 2077}},
      {"impulseradar/jhunziker+GPR_SEAL/data",
       "beach_0001_0.iprb",
       "IMPULSERADAR",
       48,
       834,
       351,
       0.3125f,
       300,
       2,
       {15862, -25677, 8331, 6318},
       175,
       {-807008, -1274912, -1329308, -833189}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SetUp();
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    // Reads straight from the sample folder, so the files are not copied into the project.
    Settings.ImportDirectory = samples + "/" + c.folder;
    if (!std::filesystem::exists(Settings.ImportDirectory + "/" + c.file)) {
      // A missing sample is a failure, but the loop goes on so the other file is still tested.
      // Only a missing sample folder skips the test.
      ADD_FAILURE() << "sample missing: " << c.file;
      continue;
    }
    Settings.ImportFormatName = c.format;
    Choose({c.file});
    ASSERT_TRUE(Run(c.code)) << Dialogs::LastText();
    const auto traces = OnlyProfile();
    ASSERT_EQ(static_cast<int>(traces.size()), c.traces);
    EXPECT_EQ(Header.SamplesPerTrace, c.samples);
    EXPECT_NEAR(Header.TimeIncrement, c.timeIncrement, 1e-6);
    EXPECT_FLOAT_EQ(Header.NominalFrequency, c.antenna);
    const auto& s = traces[static_cast<std::size_t>(c.trace - 1)].Samples;
    for (std::size_t i = 0; i < c.first.size(); ++i)
      EXPECT_FLOAT_EQ(s[i], c.first[i]) << i;
    for (std::size_t i = 0; i < c.mid.size(); ++i)
      EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(c.midStart) + i], c.mid[i]) << i;
    // The first trace of this file is all zeros and would prove little about the sample values,
    // which is why the table compares trace 2.
    if (c.code == 48) {
      EXPECT_TRUE(
          std::all_of(traces[0].Samples.begin(), traces[0].Samples.end(), [](float v) { return v == 0; }));
      EXPECT_FLOAT_EQ(Header.SRDistance, 0.23f);
    }
  }
}

TEST(ImportTextRoutinesTest, DosDateKeywordAndTrailingNumbers) {
  // Time and date are two little-endian words. 0x9560 holds 18 hours, 43 minutes and 0 seconds;
  // 0x1EA5 holds year 15 after 1980, month 5 and day 5.
  const unsigned char dos[4] = {0x60, 0x95, 0xA5, 0x1E};
  EXPECT_EQ(FormatDosDateTime(dos), "1995-05-05 18:43:00");
  double v = 0;
  // The comma counts as a decimal point and the unit behind the number is ignored.
  EXPECT_TRUE(ReadNumberAfterKeyword("range=12,5ns", "range=", v));
  EXPECT_DOUBLE_EQ(v, 12.5);
  // Fails both when no number follows the keyword and when the keyword is absent.
  EXPECT_FALSE(ReadNumberAfterKeyword("range=ns", "range=", v));
  EXPECT_FALSE(ReadNumberAfterKeyword("none", "range=", v));
  std::string n;
  TrailingNumberAfterColon("baseline start x: 12.5 ", n);
  EXPECT_EQ(n, "12.5");
  // n still holds "12.5" here, so the empty result shows that text that isn't a number clears it.
  TrailingNumberAfterColon("name: line 7a", n);
  EXPECT_EQ(n, "");
  // CR alone, CR LF and LF alone each end one line, and the pair adds no empty line.
  EXPECT_EQ(SplitInstrumentTextLines("a\rb\r\nc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

} // namespace
