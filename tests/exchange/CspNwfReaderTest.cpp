// CSP and NWF files built byte by byte and imported through the engine:
// the time increment of each header, the start time, the samples, surplus
// samples and files cut short.
#include "ImportFixture.h"
#include "SeismographBytes.h"

#include "exchange/CspNwfReader.h"

using namespace importtest;
using platform::Dialogs;

namespace {

class CspNwfReaderTest : public ImportTest {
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
    for (const std::string& f : DataFiles())
      std::filesystem::remove(Raw(f));
    testsupport::WriteAllBytes(Original("shot.dat"), file);
    Choose({"shot.dat"});
    const bool ok = Run(code);
    EXPECT_EQ(ok, expectOk) << Dialogs::LastText();
    if (!ok || DataFiles().empty()) return {};
    return ReadProfile(Raw(DataFiles()[0]));
  }
};

TEST_F(CspNwfReaderTest, HeaderTimesOfBothFormats) {
  const struct {
    const char* Name;
    std::int32_t Code;
    Bytes File;
    float Increment;
    double Start;
  } cases[] = {
      {"CSP 0.00025 s", 3, CspFile(0.00025f, 2, 4, {1, 2}), 0.25f, 1.0},
      {"CSP negative start", 3, CspFile(0.001f, 2, -3, {1, 2}), 1.0f, -3.0},
      {"NWF 4000 Hz", 11, NwfFile(1, 2, 4000, 5, {1, 2}), 0.25f, 5.0},
      {"NWF 500 Hz", 11, NwfFile(1, 2, 500, -1, {1, 2}), 2.0f, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(Import(c.Code, c.File).size(), 1u);
    EXPECT_FLOAT_EQ(+Header.TimeIncrement, c.Increment);
    EXPECT_NEAR(Header.StartTime, c.Start, 1e-6);
  }
}

// The engine clears the increment before the header is read; a frequency
// of 0 is no division and leaves it so. A profile without a time increment
// is of no use: it is not written, and the run says why.
TEST_F(CspNwfReaderTest, NwfFrequencyZeroLeavesTheIncrementUnset) {
  Header.TimeIncrement = 0.125f;
  EXPECT_TRUE(Import(11, NwfFile(1, 2, 0, 0, {1, 2}), false).empty());
  EXPECT_EQ(Dialogs::LastText(), "timeincrement <= 0 in " + Original("shot.dat") + " - file not imported");
  EXPECT_TRUE(DataFiles().empty());
}

TEST_F(CspNwfReaderTest, SamplesOfBothFormatsAndATraceCutShort) {
  auto csp = CspFile(0.001f, 3, 0, {-100000, 2, 3, 4, 5, 6, 7});
  const auto a = Import(3, csp);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].Samples, (std::vector<float>{-100000, 2, 3}));
  EXPECT_EQ(a[1].Samples, (std::vector<float>{4, 5, 6}));
  const auto b = Import(11, NwfFile(9, 2, 1000, 0, {-32768, 32767, 3, -4, 5}));
  ASSERT_EQ(b.size(), 2u); // 9 announced, the fifth word alone is no trace
  EXPECT_EQ(b[0].Samples, (std::vector<float>{-32768, 32767}));
  EXPECT_EQ(b[1].Samples, (std::vector<float>{3, -4}));
}

TEST_F(CspNwfReaderTest, HeadersWithoutAWholeTraceWriteNothing) {
  const struct {
    const char* Name;
    std::int32_t Code;
    Bytes File;
  } cases[] = {
      {"CSP header cut short", 3, Bytes(300, 0)},
      {"CSP no samples", 3, CspFile(0.001f, 0, 0, {1, 2})},
      {"CSP trace larger than the file", 3, CspFile(0.001f, 60000, 0, {1, 2})},
      {"NWF header cut short", 11, Bytes(10, 0)},
      {"NWF trace larger than the file", 11, NwfFile(1, 5, 1000, 0, {1, 2})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Import(c.Code, c.File, false);
    EXPECT_EQ(Dialogs::LastText(), "no complete trace in " + Original("shot.dat"));
    EXPECT_TRUE(DataFiles().empty());
  }
}

} // namespace
