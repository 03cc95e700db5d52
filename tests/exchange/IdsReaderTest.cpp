// IDS .dt files built byte by byte: the data header and its description,
// the trace tags with their markers, the tagged area with the line and
// antenna positions, and the refusals of files without a data header.
#include "ImportFixture.h"

#include "datafile/OffsetTable.h"
#include "exchange/IdsReader.h"

using namespace importtest;
using platform::Dialogs;

namespace {

void Text(Bytes& b, const std::string& t) { b.insert(b.end(), t.begin(), t.end()); }
void Word(Bytes& b, std::uint32_t v) {
  const std::size_t at = b.size();
  b.resize(at + 4);
  Put32(b, at, v);
}
// Right-aligns a number in a 16-character field. The text must not be longer than 16 characters,
// because the unsigned subtraction would wrap.
std::string Number16(const std::string& v) { return std::string(16 - v.size(), ' ') + v; }
void Antenna(Bytes& b, const std::string& a, const std::string& bb) {
  Text(b, Number16(a));
  Text(b, Number16(bb));
  Text(b, Number16("0"));
  Text(b, "    0");
}

// The defaults describe a valid file of four traces without the tagged area; each test changes
// only the fields it is about.
struct TIdsFixture {
  bool taggedArea = false;
  std::string reverse = "0";
  int samples = 4;
  std::string description = "a b 5E-8 d e f g 0 0 0.05";
  std::int32_t triggerMode = 0, ticks = 0;
  // One tag for each trace, so the length of this list is also the trace count. The test expects
  // them to give the markers 0, 1, 101 and 102 in this order.
  std::vector<std::uint32_t> tags = {0x52, 0x652, 0x300952, 0x752};
  bool dataHeader = true;
};

Bytes IdsFile(const TIdsFixture& f) {
  Bytes b;
  Text(b, "IDS ");
  b.push_back(8);
  b.push_back(0);
  b.push_back(0);
  b.push_back(0);
  if (f.taggedArea) {
    Text(b, "FI00" + Number16(f.reverse));   // 8..28
    Text(b, "FX00" + Number16("10"));        // 28..48
    Text(b, "AC10");                         // 48
    for (std::uint32_t v : {0u, 1u, 0u, 1u}) //
      Word(b, v);                            // ..68
    Text(b, "AM00L" + Number16("100") + Number16("7"));
    // The record before ends at 68 + 5 + 32 = 105; the padding puts the next one at 108.
    b.resize(108, ' ');
    Text(b, "ATR0");
    Antenna(b, "0.2", "0.4");
    Antenna(b, "0.6", "0.8");
    b.resize(216, ' ');
  }
  // Without this word the header values and the description still follow, but nothing marks them
  // as a data header.
  if (f.dataHeader) Word(b, 0x48);
  // Eleven words follow, counted from 1: word 2 is the trace count, 3 the samples per trace, 9 the
  // trigger mode and 10 the ticks. The rest are 0.
  for (int k = 1; k <= 11; ++k)
    Word(b, k == 2    ? static_cast<std::uint32_t>(f.tags.size())
            : k == 3  ? static_cast<std::uint32_t>(f.samples)
            : k == 9  ? static_cast<std::uint32_t>(f.triggerMode)
            : k == 10 ? static_cast<std::uint32_t>(f.ticks)
                      : 0u);
  std::string d = f.description;
  // The description fills a fixed 160 characters, so the first trace tag starts at a known place.
  d.resize(160, ' ');
  Text(b, d);
  for (std::size_t t = 0; t < f.tags.size(); ++t) {
    Word(b, f.tags[t]);
    // Samples are negative to test the sign: trace index 2, sample 3 is stored as -(2 * 10 + 3) =
    // -23.
    for (int i = 0; i < f.samples; ++i)
      Word(b, static_cast<std::uint32_t>(-(static_cast<int>(t) * 10 + i)));
  }
  return b;
}

class IdsReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "IDS";
    // Stands in for the marker table: the comments "c" and "gps" get codes of their own, so the
    // markers show which text the reader passed for a tag.
    ConversionRun.LookupMarkerCommentCode = [](std::string& text, const std::string&) {
      return text == "c" ? 101 : text == "gps" ? 102 : 1;
    };
  }
  std::vector<TWrittenTrace> Import(const TIdsFixture& f, bool ok = true) {
    // A refused import writes no new profile, so one left from an earlier run would be returned as
    // its result.
    for (const std::string& n : RawFiles())
      std::filesystem::remove(Raw(n));
    testsupport::WriteAllBytes(Original("LINE__001.dt"), IdsFile(f));
    Choose({"LINE__001.dt"});
    EXPECT_EQ(Run(19), ok) << Dialogs::LastText();
    for (const std::string& n : RawFiles())
      if (n != "MESSROH.DAT" && n.size() > 4 && n.substr(n.size() - 4) == ".DAT") return ReadProfile(Raw(n));
    return {};
  }
};

TEST_F(IdsReaderTest, DataHeaderTracesAndMarkers) {
  TIdsFixture f;
  // The description's 5E-8 s is a range of 50 ns; over 500 samples that gives an increment of 0.1.
  f.samples = 500;
  const auto traces = Import(f);
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_FLOAT_EQ(Header.TimeRange, 50);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.1f);
  std::vector<int> markers;
  for (const auto& t : traces)
    markers.push_back(t.Header.Marker);
  EXPECT_EQ(markers, (std::vector<int>{0, 1, 101, 102}));
  EXPECT_FLOAT_EQ(traces[2].Samples[3], -23);
}

// The candidates in their order: in trigger mode 1 the ticks count, 200 * 0.01 = 2. In mode 0 the
// eighth token is taken if it is not 0, here 0.5, and otherwise the tenth, 0.05. Ticks of 200 have
// no effect in mode 0.
TEST_F(IdsReaderTest, TraceIncrementCandidates) {
  struct Case {
    const char* what;
    std::string description;
    std::int32_t mode, ticks;
    bool read;
    float increment;
  } cases[] = {{"ticks", "a b 5E-8 d e f g 0 0.01 0.05", 1, 200, true, 2},
               {"trace interval", "a b 5E-8 d e f g 0.5 0.01 0.05", 0, 200, true, 0.5f},
               {"trace increment", "a b 5E-8 d e f g 0 0.01 0.05", 0, 0, true, 0.05f},
               // Not read: the engine takes it from the line's coordinates 0 to 10.
               {"not asked", "a b 5E-8 d e f g 0 0.01 0.05", 0, 0, false, 10.0f / 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Repeated by hand because the cases share one test, and the header and settings of the case
    // before must not carry over.
    SetUp();
    ImportSettings.ReadTraceIncrement = c.read;
    TIdsFixture f;
    f.description = c.description;
    f.triggerMode = c.mode;
    f.ticks = c.ticks;
    ASSERT_EQ(Import(f).size(), 4u);
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.increment);
  }
}

TEST_F(IdsReaderTest, ReversedLineEndsAtTheAlongPositionLessTheAntennaMidpoint) {
  ConversionRun.Dialog.ReadCoordinates = true;
  ConversionRun.Dialog.ReadFileHeader = false; // not "old IDS-system"
  Header.ProfileDirection = "X";
  Header.ProfileConstantDirection = "Y";
  TIdsFixture f;
  f.taggedArea = true;
  f.reverse = "1";
  f.description = "a b 5E-8 d e f g 0 0 0.5";
  ASSERT_EQ(Import(f).size(), 4u);
  // along 100, midpoint (0.4 + 0.8) / 2, length 3 * 0.5.
  EXPECT_DOUBLE_EQ(Header.XEnd, 100 - 0.6);
  EXPECT_DOUBLE_EQ(Header.XStart, 100 - 0.6 - 1.5);
  // The table takes the mean of each antenna column: (0.2 + 0.6) / 2 = 0.4 and (0.4 + 0.8) / 2 =
  // 0.6.
  EXPECT_NEAR(OffsetTable.CorrectOffsetColumn2[1], 0.4, 1e-6);
  EXPECT_NEAR(OffsetTable.CorrectOffsetColumn3[1], 0.6, 1e-6);
  // The position across the line, 7, plus the first mean, 0.4.
  EXPECT_NEAR(Header.YStart, 7.4, 1e-9);
}

TEST_F(IdsReaderTest, FilesWithoutDataHeaderOrSamplesAreRefused) {
  TIdsFixture none;
  none.dataHeader = false;
  none.tags = {};
  Import(none, false);
  EXPECT_EQ(Dialogs::LastText(), kIdsNoDataHeaderMessage + Original("LINE__001.dt"));
  EXPECT_TRUE(RawFiles().empty() || RawFiles() == std::vector<std::string>{"MESSROH.PAR"});
  // Here the data header is present, so the file gets past that check and is refused for having no
  // samples, with a different message.
  TIdsFixture empty;
  empty.samples = 0;
  Import(empty, false);
  EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("LINE__001.dt"));
}

// The marker file keeps whatever precedes LINE and the digits after it. The token reader moves pos
// on by itself, takes runs of blanks and tabs as one separator and returns an empty text at the
// end.
TEST(IdsNamesTest, MarkerFileAndTokens) {
  EXPECT_EQ(IdsMarkerFileName("/d/LINE0007.dt"), "/d/mark0007.txt");
  EXPECT_EQ(IdsMarkerFileName("/d/ABCDLINE0007.dt"), "/d/ABCDmark0007.txt");
  std::size_t pos = 1;
  EXPECT_EQ(NextIdsToken(" a\tbb  c", pos), "a");
  EXPECT_EQ(NextIdsToken(" a\tbb  c", pos), "bb");
  EXPECT_EQ(NextIdsToken(" a\tbb  c", pos), "c");
  EXPECT_EQ(NextIdsToken(" a\tbb  c", pos), "");
}

} // namespace
