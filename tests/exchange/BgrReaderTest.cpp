// The BGR radar formats: fields of the 1024-byte headers, the gain-table
// and start-time rules of the samples, the time block of the helicopter
// format, and whole files through the engine.
#include "ImportFixture.h"

#include "exchange/BgrReader.h"

#include <cmath>

using namespace importtest;
using platform::Dialogs;

namespace {

struct TBgrFields {
  Bytes bytes = Bytes(kBgrHeaderSize, ' ');
  TBgrFields& Set(int offset, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes.begin() + offset);
    return *this;
  }
};

// One header of samples samples at increment 0.5 (field 23 "500").
TBgrFields Standard(int samples, const std::string& start = "0") {
  TBgrFields f;
  f.Set(126, "10")
      .Set(140, "2")
      .Set(205, "100")
      .Set(211, "500")
      .Set(631, start)
      .Set(638, std::to_string(samples));
  return f;
}

class BgrReaderTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
  }
};

TEST_F(BgrReaderTest, HeaderFields) {
  // Unreadable receiver and shot x: from distance 10 and separation 2.
  TBgrHeader h = ParseBgrHeader(Standard(8).bytes.data(), 7);
  EXPECT_FALSE(h.ReceiverXRead);
  EXPECT_DOUBLE_EQ(h.Distance, 10);
  EXPECT_DOUBLE_EQ(h.TimeIncrement, 0.5);
  EXPECT_EQ(h.Samples, 8);
  // A field read up to the first character that does not belong to a number.
  double v = 0;
  const Bytes text = {'1', '2', '.', '5', 'x', ' '};
  EXPECT_TRUE(BgrFieldValue(text.data(), 0, 6, v));
  EXPECT_DOUBLE_EQ(v, 12.5);
  const Bytes blank = {' ', 0, ' '};
  EXPECT_FALSE(BgrFieldValue(blank.data(), 0, 3, v));
  // BGRBHRU: time range 0.2 becomes 200, increment 0.5, file length 1424.
  TBgrFields bhru;
  bhru.Set(205, "0.2").Set(210, "0.5").Set(680, "1424");
  h = ParseBgrHeader(bhru.bytes.data(), 18);
  EXPECT_EQ(h.Samples, 200);
  EXPECT_TRUE(h.GainTableMode);
  // BGREMRNEW: "f" means float samples; r, q and p all 0 the gain table.
  TBgrFields f = Standard(4);
  f.Set(275, "f");
  h = ParseBgrHeader(f.bytes.data(), 12);
  EXPECT_TRUE(h.FloatSamples);
  EXPECT_TRUE(h.GainTableMode);
  f.Set(594, "2");
  EXPECT_FALSE(ParseBgrHeader(f.bytes.data(), 12).GainTableMode);
}

TEST_F(BgrReaderTest, GainTableOfBgrEmrNew) {
  TBgrFields f = Standard(4);
  // g1 3, g2 5; entry 1 from 1 to 1.5 with gains 10 + 4 - 2.
  f.Set(297, "3").Set(317, "5").Set(326, "    1  1.5100402   ");
  const TBgrHeader h = ParseBgrHeader(f.bytes.data(), 12);
  ASSERT_FALSE(h.GainTable.empty());
  EXPECT_DOUBLE_EQ(h.GainTable[0].Gain, 12);
  Header.SamplesPerTrace = 4;
  Header.TimeIncrement = 0.5f;
  Header.InputScaling = 1;
  ConversionRun.Dialog.ReadFileHeader = true; // "correct gain"
  for (int i = 1; i <= 4; ++i)
    TraceIo.TraceSamples[static_cast<std::size_t>(i)] = 100;
  ApplyBgrSampleRules(12, h, 0, -1, true);
  const double general = std::pow(10.0, -8.0 / 20);
  EXPECT_NEAR(TraceIo.TraceSamples[1], 100 * general, 1e-3);                       // t = 0.5
  EXPECT_NEAR(TraceIo.TraceSamples[2], 100 * general * std::pow(10.0, 0.6), 1e-2); // t = 1
  EXPECT_NEAR(TraceIo.TraceSamples[3], 100 * general * std::pow(10.0, 0.6), 1e-2); // t = 1.5
  EXPECT_NEAR(TraceIo.TraceSamples[4], 100 * general, 1e-3);
}

TEST_F(BgrReaderTest, StartTimesOfTwoFilesAreAligned) {
  for (auto [name, start] : {std::pair{"A.BGR", "5"}, std::pair{"B.BGR", "8"}}) {
    Bytes b = Standard(8, start).bytes;
    for (int i = 0; i < 8; ++i) {
      b.push_back(static_cast<unsigned char>(i + 1));
      b.push_back(0);
    }
    testsupport::WriteAllBytes(Original(name), b);
  }
  Settings.ImportFormatName = "BGREMR";
  ConversionRun.Dialog.ReadFileHeader = false;
  Choose({"A.BGR", "B.BGR"});
  ASSERT_TRUE(Run(7)) << Dialogs::LastText();
  std::vector<TWrittenTrace> traces;
  for (const std::string& f : RawFiles())
    if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") traces = ReadProfile(Raw(f));
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_DOUBLE_EQ(Header.StartTime, 5);
  EXPECT_EQ(traces[0].Samples, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(traces[1].Samples, (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 2}));
  // The first file's header is kept beside the profile.
  std::string bge;
  for (const std::string& f : RawFiles())
    if (f.size() > 4 && f.substr(f.size() - 4) == ".BGE") bge = f;
  ASSERT_FALSE(bge.empty());
  const Bytes copy = testsupport::ReadAllBytes(Raw(bge));
  EXPECT_EQ(copy, Standard(8, "5").bytes);
  EXPECT_DOUBLE_EQ(+traces[0].Header.ReceiverX, 11);
  EXPECT_DOUBLE_EQ(+traces[0].Header.ShotX, 9);
}

TEST_F(BgrReaderTest, HelicopterTimeBlockAndRefusals) {
  const std::string block = "12:34:56.78  123";
  const TBgrTimeBlock t = ParseBgrHeliTimeBlock(reinterpret_cast<const unsigned char*>(block.data()));
  EXPECT_NEAR(t.Seconds, 12 * 3600 + 34 * 60 + 56.78, 1e-9);
  EXPECT_EQ(t.N, 123);
  const std::string shortN = "00:00:01.00    7";
  EXPECT_EQ(ParseBgrHeliTimeBlock(reinterpret_cast<const unsigned char*>(shortN.data())).N, -1);

  Settings.ImportFormatName = "BGREMRNEW";
  testsupport::WriteAllBytes(Original("CUT.BGR"), Bytes(500, ' '));
  testsupport::WriteAllBytes(Original("NOS.BGR"), Standard(0).bytes);
  for (const char* name : {"CUT.BGR", "NOS.BGR"}) {
    Dialogs::Reset();
    Choose({name});
    EXPECT_FALSE(Run(12)) << name;
    EXPECT_FALSE(Dialogs::LastText().empty()) << name;
  }
}

} // namespace
