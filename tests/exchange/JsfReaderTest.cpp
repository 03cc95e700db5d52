// JSF sonar message files built byte by byte and imported through the
// engine: the sample interval in the profile's time unit, the weighting
// exponent, traces of value pairs (also beyond what a trace keeps), the time
// of collection, the coordinate units, messages of other types, a file cut
// inside a trace and a file without any sonar trace.
#include "ImportFixture.h"
#include "SonarBytes.h"

#include "exchange/JsfReader.h"
#include "platform/Dialogs.h"

using namespace importtest;
using platform::Dialogs;

namespace {

class JsfReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    Settings.ImportFormatName = "JSF";
    Header.TimeDimension = "ns";
    Header.InputScaling = 1;
  }
  std::string Written() const {
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return f;
    return "";
  }
  std::vector<TWrittenTrace> Import(const Bytes& file, bool expectOk = true) {
    testsupport::WriteAllBytes(Original("LINE.JSF"), file);
    Choose({"LINE.JSF"});
    const bool ok = Run(28);
    EXPECT_EQ(ok, expectOk) << Dialogs::LastText();
    return ok ? ReadProfile(Raw(Written())) : std::vector<TWrittenTrace>{};
  }
  // A trace of single 16-bit samples (format 0) with the interval in ns.
  static Bytes Single(const std::vector<int>& samples, THeaderFields f = {}) {
    f.Words[114] = static_cast<int>(samples.size());
    if (!f.Longs.count(116)) f.Longs[116] = 20000;
    return JsfTrace(f, Words16(samples));
  }
};

TEST_F(JsfReaderTest, SampleIntervalInTheProfilesTimeUnit) {
  struct Case {
    const char* Unit;
    double Increment;
  } cases[] = {{"ns", 20000}, {"ms", 0.02}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Unit);
    ResetImportProject(dir.path());
    Header.TimeDimension = c.Unit;
    Header.InputScaling = 1;
    const auto traces = Import(Single({1, 2, 3}));
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NEAR(Header.TimeIncrement, c.Increment, c.Increment * 1e-6);
    EXPECT_EQ(Header.SamplesPerTrace, 3);
  }
}

TEST_F(JsfReaderTest, WeightingExponentScalesEverySample) {
  Header.InputScaling = 2;
  const auto traces = Import(Single({8, -16, 24}, {{{168, 3}}, {}}));
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].Samples, (std::vector<float>{2, -4, 6}));
}

TEST_F(JsfReaderTest, PairTracesKeepTheFirstValueOfEachPair) {
  // Format 1: two values per sample. 1000 samples are 4000 bytes; a trace
  // of 32600 samples keeps its first 32500 and the next trace still starts
  // at its own first byte.
  for (int n : {1000, 32600}) {
    SCOPED_TRACE(n);
    ResetImportProject(dir.path());
    Header.InputScaling = 1;
    std::vector<int> pairs;
    for (int i = 0; i < n; ++i) {
      pairs.push_back(i % 1000 + 1);
      pairs.push_back(-7);
    }
    Bytes file = JsfTrace({{{34, 1}, {114, n}}, {{116, 1000}}}, Words16(pairs));
    Append(file, JsfTrace({{{34, 1}, {114, n}}, {{116, 1000}}}, Words16(pairs)));
    const auto traces = Import(file);
    ASSERT_EQ(traces.size(), 2u);
    const int kept = std::min(n, kJsfMaxPairSamples);
    for (const auto& t : traces) {
      ASSERT_EQ(static_cast<int>(t.Samples.size()), n);
      EXPECT_EQ(t.Samples[0], 1);
      EXPECT_EQ(t.Samples[999], 1000);
      EXPECT_EQ(t.Samples[static_cast<std::size_t>(kept - 1)], (kept - 1) % 1000 + 1);
      if (kept < n) EXPECT_EQ(t.Samples[static_cast<std::size_t>(kept)], 0);
    }
  }
}

TEST_F(JsfReaderTest, TimeOfCollectionCoordinatesAndMarkers) {
  struct Case {
    int Units;
    std::int32_t X, XAlt;
    bool Degree;
    double Expected;
  } cases[] = {{1, 1500, 0, false, 1.5},
               {2, 600000, 0, false, 3600},
               {2, 600000, 0, true, 1},
               {2, 0, 600000, false, 3600},
               {0, 15, 0, false, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.Units << " x " << c.X << " degree " << c.Degree);
    ResetImportProject(dir.path());
    Header.TimeDimension = "ns";
    ConversionRun.Dialog.CoordSecInDegree = c.Degree;
    THeaderFields f{{{88, c.Units}, {160, 12}, {162, 30}, {164, 5}, {184, 7}}, {{80, c.X}, {72, c.XAlt}}};
    const auto traces = Import(Single({1}, f));
    ASSERT_EQ(traces.size(), 1u);
    const TTraceHeaderRecord& th = traces[0].Header;
    EXPECT_DOUBLE_EQ(th.TimeCollect, 45005);
    EXPECT_NEAR(th.ReceiverX, c.Expected, 1e-9);
    EXPECT_NEAR(th.ShotX, c.Expected, 1e-9);
    EXPECT_NE(th.Marker, 0);
  }
}

TEST_F(JsfReaderTest, OtherMessagesArePassedOverBySizeAndTheLongestTraceSetsTheLength) {
  ConversionRun.Dialog.ReadTraceHeader = true;
  Bytes file = JsfMessage(2002, Bytes(37, 0xAB));
  // A message longer than its trace header says: the next one starts where
  // the message size puts it.
  Append(file, JsfTrace({{{114, 2}}, {{116, 20000}}}, Words16({1, 2, 99})));
  Append(file, JsfMessage(3000, Bytes(5, 0x55)));
  Append(file, Single({3, 4, 5, 6}));
  Append(file, JsfMessage(9, {}));
  const auto traces = Import(file);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_EQ(traces[0].Samples, (std::vector<float>{1, 2, 0, 0}));
  EXPECT_EQ(traces[1].Samples, (std::vector<float>{3, 4, 5, 6}));
}

TEST_F(JsfReaderTest, ATraceCutByTheEndOfTheFileEndsTheLine) {
  Bytes file = Single({1, 2, 3});
  Append(file, Single({4, 5, 6}));
  file.resize(file.size() - 3);
  const auto traces = Import(file);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0].Samples, (std::vector<float>{1, 2, 3}));
}

TEST_F(JsfReaderTest, AFileWithoutSonarTraceWritesNothing) {
  for (const Bytes& file : {JsfMessage(2002, Bytes(40, 1)), Bytes(10, 0), Single({1, 2, 3, 4})}) {
    Bytes cut = file;
    if (cut.size() > 100) cut.resize(100);
    Import(cut, false);
    EXPECT_NE(Dialogs::LastText().find("no complete trace in "), std::string::npos) << Dialogs::LastText();
    EXPECT_EQ(Written(), "");
  }
}

} // namespace
