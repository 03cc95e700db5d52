// ABEM and BISON-2 files built byte by byte and imported through the
// engine: ABEM window codes, coordinates of the receivers, BISON-2 sample
// formats with the packed exponent groups, header numbers that are none,
// traces beyond the header's count and files cut short.
#include "ImportFixture.h"
#include "SeismographBytes.h"

#include "exchange/AbemBisonReader.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// Runs a whole import for each test: the bytes go into an original file, the engine converts it,
// and the traces are read back from the data file it wrote.
class SeismographImportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
  }
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> files;
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") files.push_back(f);
    return files;
  }
  std::vector<TWrittenTrace> Import(std::int32_t code, const Bytes& file, bool expectOk = true) {
    // Results of an earlier import are removed first, so that the first file found below belongs
    // to this run and an empty list means that nothing was written. DataFiles returns a copy, so
    // deleting while looping is fine.
    for (const std::string& f : DataFiles())
      std::filesystem::remove(Raw(f));
    testsupport::WriteAllBytes(Original("line.dat"), file);
    Choose({"line.dat"});
    const bool ok = Run(code);
    EXPECT_EQ(ok, expectOk) << Dialogs::LastText();
    // A refused import may leave no data file, and taking the first name would then read past an
    // empty list.
    if (!ok || DataFiles().empty()) return {};
    return ReadProfile(Raw(DataFiles()[0]));
  }
};

// A code must match exactly: 2.5 is not rounded to a neighbour but gets the fallback, like
// negative codes and those above 7.
TEST(AbemWindowTest, CodesGiveTheirWindowOthers200) {
  const struct {
    double Code, Window;
  } cases[] = {{0, 25},   {1, 50},   {2, 100}, {3, 200}, {4, 500},  {5, 1000},
               {6, 2000}, {7, 5000}, {8, 200}, {9, 200}, {-1, 200}, {2.5, 200}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(AbemWindowOfCode(c.Code), c.Window) << c.Code;
}

TEST_F(SeismographImportTest, AbemTimeIncrementOfWindowCodeAndNonNumbers) {
  const struct {
    const char* Window;
    const char* Start;
    float Increment;
    // The increment is the window divided by 1000 samples: code 3 gives 200 / 1000 = 0.2 and code
    // 5 gives 1000 / 1000 = 1. Text that is no number counts as 0, so "fast" selects window 25 and
    // 0.025, and the start "x" becomes 0.
    double StartTime;
  } cases[] = {{"3", "1.5", 0.2f, 1.5}, {"9", "0", 0.2f, 0}, {"5", "x", 1.0f, 0}, {"fast", "-2", 0.025f, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Window);
    const auto traces = Import(9, AbemFile(AbemItems("0", "1", "23", c.Window, c.Start), 2));
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(Header.SamplesPerTrace, 1000);
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, c.Increment);
    EXPECT_DOUBLE_EQ(Header.StartTime, c.StartTime);
    // Trace 2 starts at 21 and rises by 1 per sample, so sample 999 is 1020. A wrong record length
    // would shift these values.
    EXPECT_FLOAT_EQ(traces[1].Samples[0], 21);
    EXPECT_FLOAT_EQ(traces[1].Samples[999], 1020); // the 24 spare words are not samples
  }
}

TEST_F(SeismographImportTest, AbemReceiversSpreadFromFirstToLastWithMidpoints) {
  Settings.ImportReadCoordinates = true;
  Header.DataType = 1;
  // The shot is at -6 and the 24 receivers run from 0 to 23, one unit apart.
  const auto traces = Import(9, AbemFile(AbemItems("-6", "0", "23", "3", "0"), 24));
  ASSERT_EQ(traces.size(), 24u);
  EXPECT_DOUBLE_EQ(traces[0].Header.ReceiverX, 0);
  EXPECT_DOUBLE_EQ(traces[23].Header.ReceiverX, 23);
  // The distance is the receiver position 23, not the 29 between shot and receiver. The midpoint
  // does use the shot: (-6 + 23) / 2 = 8.5.
  EXPECT_DOUBLE_EQ(traces[23].Header.Distance, 23);
  EXPECT_DOUBLE_EQ(traces[23].Header.CmpX, 8.5);
  EXPECT_DOUBLE_EQ(traces[0].Header.CmpX, -3);
  EXPECT_DOUBLE_EQ(traces[5].Header.ShotX, -6);
}

TEST_F(SeismographImportTest, AbemTraceCutShortEndsTheLineAndNoTraceWritesNothing) {
  Bytes file = AbemFile(AbemItems("0", "1", "23", "3", "0"), 3);
  // One missing byte makes the third trace incomplete. It is dropped as a whole and the import
  // still succeeds with two.
  file.resize(file.size() - 1);
  EXPECT_EQ(Import(9, file).size(), 2u);
  Bytes header = AbemFile(AbemItems("0", "1", "23", "3", "0"), 0);
  Import(9, header, false);
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("line.dat"));
  EXPECT_TRUE(DataFiles().empty());
}

TEST(BisonFormatTest, TheLastFormatLetterOfLine8Counts) {
  // Case does not matter, and letters other than W, L and F are passed over. In "Lw" the later w
  // wins, and a line without a format letter counts as W.
  const struct {
    const char* Line;
    int Code;
  } cases[] = {{"16 bit W", 0}, {"l", 1}, {"F", 2}, {"format W or f", 2}, {"Lw", 0}, {"", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(BisonFormatOfLine(c.Line), c.Code) << c.Line;
}

TEST(BisonFormatTest, PackedGroupTakesItsExponentNibbles) {
  Bytes g(10, 0);
  for (int j = 0; j < 4; ++j)
    Put16(g, 2 * j, 1);
  g[8] = 0x12; // E1
  g[9] = 0x34; // E2
  float out[4];
  // The exponent is 16 minus a nibble, and the second byte serves the first two values: nibbles 3
  // and 4 give 2^13 and 2^12, then 1 and 2 from the first byte give 2^15 and 2^14. The scaling 2
  // multiplies each result.
  DecodeBisonPackedGroup(g.data(), 2.0f, out);
  EXPECT_FLOAT_EQ(out[0], 2 * 8192.0f);  // 2^13
  EXPECT_FLOAT_EQ(out[1], 2 * 4096.0f);  // 2^12
  EXPECT_FLOAT_EQ(out[2], 2 * 32768.0f); // 2^15
  EXPECT_FLOAT_EQ(out[3], 2 * 16384.0f); // 2^14
  Put16(g, 0, 0xFFFE);                   // -2
  g[9] = 0x00;
  DecodeBisonPackedGroup(g.data(), 1.0f, out);
  // The 16-bit values are signed, and nibble 0 gives the largest exponent, 2^16.
  EXPECT_FLOAT_EQ(out[0], -2 * 65536.0f);
}

TEST_F(SeismographImportTest, BisonSampleFormatsThroughTheEngine) {
  // Set to 2 so that the table shows which formats apply it: -7 becomes -14 in the long format,
  // while the word 65535 stays as it is.
  Header.InputScaling = 2;
  Bytes words(2 * 2 * 3);
  for (int i = 0; i < 6; ++i)
    Put16(words, 2 * i, i == 0 ? 0xFFFF : static_cast<unsigned>(i));
  Bytes longs(4 * 3);
  Put32(longs, 0, static_cast<std::uint32_t>(-7));
  Put32(longs, 4, 5);
  Put32(longs, 8, 9);
  Bytes packed(10, 0);
  for (int j = 0; j < 4; ++j)
    Put16(packed, 2 * j, 1);
  packed[8] = 0x12;
  packed[9] = 0x34;
  const struct {
    const char* Name;
    Bytes File;
    std::vector<std::vector<float>> Samples;
  } cases[] = {
      // unsigned words, not scaled
      {"W", BisonFile("16 bit W", "2", "3", "0.5", "1", 2, words), {{65535, 1, 2}, {3, 4, 5}}},
      // 32-bit integers times the scaling
      {"l", BisonFile("l", "1", "3", "0.5", "1", 1, longs), {{-14, 10, 18}}},
      // packed groups, header ended by ETX
      {"F", BisonFile("F", "1", "4", "0.5", "1", 1, packed, true), {{16384, 8192, 65536, 32768}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto traces = Import(4, c.File);
    ASSERT_EQ(traces.size(), c.Samples.size());
    for (std::size_t t = 0; t < traces.size(); ++t)
      EXPECT_EQ(traces[t].Samples, c.Samples[t]);
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, 0.5);
    EXPECT_DOUBLE_EQ(Header.StartTime, 1);
  }
}

TEST_F(SeismographImportTest, BisonTraceCountEndsTheLineAndBadCountsAreRefused) {
  // Twelve bytes, enough for two traces of three words.
  Bytes words(2 * 2 * 3, 1);
  // The header announces 1 trace: the second is not read.
  EXPECT_EQ(Import(4, BisonFile("W", "1", "3", "0.5", "0", 1, words)).size(), 1u);
  // More traces announced than the file holds: the whole ones are kept.
  EXPECT_EQ(Import(4, BisonFile("W", "5", "3", "0.5", "0", 5, words)).size(), 2u);
  const struct {
    const char* Traces;
    const char* Samples;
  } refused[] = {{"none", "3"}, {"1", "many"}, {"1", "900000"}, {"0", "3"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.Traces) + " " + c.Samples);
    Import(4, BisonFile("W", c.Traces, c.Samples, "0.5", "0", 1, words), false);
    EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("line.dat"));
    EXPECT_TRUE(DataFiles().empty());
  }
}

TEST_F(SeismographImportTest, BisonLongTracesKeep65000Samples) {
  Bytes words(2 * 70000 * 2, 0);
  Put16(words, 2 * 70000, 7);  // first word of trace 2
  Put16(words, 2 * 64999, 9);  // last kept word of trace 1
  // Marks the place where trace 2 would seem to start if reading went on after the 65000 kept
  // samples. The rest of a long trace must be skipped, so trace 2 has to begin with 7 and not 11.
  Put16(words, 2 * 65000, 11); // first dropped word
  const auto traces = Import(4, BisonFile("W", "2", "70000", "0.5", "0", 2, words));
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0].Samples.size(), 65000u);
  EXPECT_FLOAT_EQ(traces[0].Samples[64999], 9);
  EXPECT_FLOAT_EQ(traces[1].Samples[0], 7);
}

} // namespace
