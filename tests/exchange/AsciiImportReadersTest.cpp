// The text readers run on files built line by line, as the engine runs
// them: header phase once, then one call per trace.
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "exchange/AsciiImportReaders.h"
#include "exchange/ImportConversion.h"
#include "exchange/ImportReaderState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FloatText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using platform::Dialogs;

namespace {

class AsciiImportReadersTest : public ::testing::Test {
protected:
  void SetUp() override {
    Reset();
    separator = platform::DecimalSeparator();
    platform::SetDecimalSeparator('.');
    RegisterAsciiImportReaders();
  }
  void TearDown() override {
    platform::SetDecimalSeparator(separator);
    Reset();
  }
  static void Reset() {
    Header = THeaderGlobals{};
    Settings = TSettings{};
    ConversionRun = TConversionRun{};
    ProfileRange = TProfileRangeGlobals{};
    AsciiImport = TAsciiImportGlobals{};
    ResetTraceIoGlobals();
    Dialogs::Reset();
  }
  // Opens the file as the engine does and runs the header phase.
  bool Open(std::int32_t code, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
      text += l + "\r\n";
    const std::string name = tmp.file("INPUT.TXT");
    testsupport::WriteText(name, text);
    ConversionRun.ImportFileName = name;
    EXPECT_TRUE(ConversionRun.TextInput.Open(name));
    reader = FindImportFormatReader(code);
    EXPECT_NE(reader, nullptr);
    bool failed = false;
    if (reader && reader->ReadHeader) reader->ReadHeader(name, failed);
    return !failed;
  }
  bool AtEnd() const { return reader->AtEnd ? reader->AtEnd() : ConversionRun.TextInput.Eof(); }
  TImportTraceResult Next() {
    ++ConversionRun.TraceIndex;
    ++ConversionRun.TraceCounter;
    return reader->ReadTrace();
  }
  // Every trace of the file: its samples 1..SamplesPerTrace.
  std::vector<std::vector<float>> ReadAll() {
    std::vector<std::vector<float>> traces;
    while (!AtEnd()) {
      if (Next() != TImportTraceResult::Read) break;
      traces.emplace_back(TraceIo.TraceSamples.begin() + 1,
                          TraceIo.TraceSamples.begin() + 1 + Header.SamplesPerTrace);
    }
    return traces;
  }

  testsupport::TempDir tmp;
  const TImportFormatReader* reader = nullptr;
  char separator = '.';
};

using V = std::vector<float>;

} // namespace

TEST_F(AsciiImportReadersTest, MatrixLinesAreTracesOfEveryNumberRun) {
  Settings.FreeFileHeaderSize = 1;
  Settings.FreeTraceHeaderSize = 0;
  Header.InputScaling = 2;
  Header.TimeIncrement = 0.5f;
  ASSERT_TRUE(Open(30, {"comment", "1,5;2e3 x -4", "7 8"}));
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_EQ(Header.TimeRange, 2.0f);
  const auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0], (V{2, 10, 4000, -8}));
  EXPECT_EQ(traces[1], (V{14, 16, 0, 0})); // a shorter line leaves zeros
  EXPECT_EQ(TraceIo.TraceHeader().TraceNumber, 2);
  EXPECT_EQ(TraceIo.TraceHeader().SampleCount, 4);
}

TEST_F(AsciiImportReadersTest, MatrixKeepsAtMost65000SamplesAndRefusesAFileWithoutNumbers) {
  Settings.FreeFileHeaderSize = 0;
  Settings.FreeTraceHeaderSize = 0;
  std::string line;
  for (int i = 1; i <= 70000; ++i)
    line += std::to_string(i % 100) + " ";
  ASSERT_TRUE(Open(30, {line}));
  EXPECT_EQ(Header.SamplesPerTrace, 65000);
  ASSERT_EQ(Next(), TImportTraceResult::Read);
  EXPECT_EQ(TraceIo.TraceSamples[65000], 0.0f); // 65000 % 100
  EXPECT_EQ(TraceIo.TraceSamples[64999], 99.0f);

  Reset();
  RegisterAsciiImportReaders();
  EXPECT_FALSE(Open(30, {"<html> no data here </html>"}));
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_NE(Dialogs::Shown()[0].Text.find("error during reading ASCII-file"), std::string::npos);
}

TEST_F(AsciiImportReadersTest, OneColumnRepeatsAValueForAnEmptyLine) {
  Header.SamplesPerTrace = 4;
  ASSERT_TRUE(Open(31, {"1.5", "", "3", "4", "5", "6", "7", "8"}));
  const auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0], (V{1.5f, 1.5f, 3, 4}));
  EXPECT_EQ(traces[1], (V{5, 6, 7, 8}));

  Reset();
  RegisterAsciiImportReaders();
  platform::SetDecimalSeparator('.');
  Header.SamplesPerTrace = 2;
  ASSERT_TRUE(Open(31, {"1", "abc"}));
  EXPECT_EQ(Next(), TImportTraceResult::Failed);
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
}

TEST_F(AsciiImportReadersTest, AlpsTracesCarryTheirRangeAndSampleCount) {
  ASSERT_TRUE(Open(
      32, {"ALPS", "T20", "N4", "1", "2", "3", "4", "end", "ALPS", "T20", "N4", "5", "6", "7", "8", "end"}));
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_EQ(Header.TimeRange, 20.0f);
  EXPECT_EQ(Header.TimeIncrement, 5.0f);
  const auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[1], (V{5, 6, 7, 8}));

  Reset();
  RegisterAsciiImportReaders();
  platform::SetDecimalSeparator('.');
  EXPECT_FALSE(Open(32, {"ALPS", "T20", "N0"})); // no samples: impossible
}

TEST_F(AsciiImportReadersTest, ThreeColumnTracesEndWhereTheTimeFalls) {
  ASSERT_TRUE(Open(37, {"pos time value", "0 0 1", "0 1 2", "0 2 3", "0.5;0;4", "0.5\t1\t5", "0.5 2 6"}));
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_EQ(Header.TimeIncrement, 1.0f);
  const auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0], (V{1, 2, 3}));
  EXPECT_EQ(traces[1], (V{4, 5, 6}));
  EXPECT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_TRUE(ConversionRun.ReadTraceIncFlag);
  EXPECT_FALSE(ConversionRun.TraceIncrementMissing);
  const double receiverX = TraceIo.TraceHeader().ReceiverX; // a packed field
  EXPECT_EQ(receiverX, 0.5);

  Reset();
  RegisterAsciiImportReaders();
  platform::SetDecimalSeparator('.');
  EXPECT_FALSE(Open(37, {"title only"}));
}

TEST_F(AsciiImportReadersTest, GeotomcgPlacesTheSectionFromItsLastTrace) {
  std::vector<std::string> lines = {"1", "2", "3", "4", "5", "6", "x x x 3 x x 21", "header end"};
  for (int t = 0; t < 21; ++t)
    for (int i = 0; i < 3; ++i)
      lines.push_back(std::to_string(2 + i) + " " + std::to_string(t * 0.5) + " " +
                      std::to_string(t * 10 + i));
  ASSERT_TRUE(Open(39, lines));
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_EQ(Header.TraceCount, 21);
  const auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 21u);
  EXPECT_EQ(traces[20], (V{200, 201, 202}));
  EXPECT_EQ(Header.StartTime, 2.0);
  EXPECT_EQ(Header.TimeIncrement, 1.0f);
  EXPECT_EQ(Header.TraceIncrement, 0.5f);
  EXPECT_EQ(ProfileRange.ProfileStart, -10.0);
  EXPECT_EQ(ProfileRange.ProfileEnd, 0.0);
  EXPECT_EQ(Header.DistanceDimension, "METER");

  Reset();
  RegisterAsciiImportReaders();
  EXPECT_FALSE(Open(39, {"1", "2", "3", "4", "5", "6", "only three fields", "8"}));
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
}

TEST_F(AsciiImportReadersTest, QuarvenBlockHeaderThenMatrixLines) {
  std::vector<std::string> lines(24, "ignored: 99");
  lines[9] = "x start: 100";
  lines[10] = "x end: 200";
  lines[11] = "increment: 2.5";
  lines[12] = "traces per line: 40.6";
  lines[13] = "y start: 5";
  lines[14] = "y end: 50";
  lines[15] = "line increment: 1 5"; // blanks removed: 15
  lines[21] = "dt: 0.25";
  lines[22] = "samples: 3";
  lines.push_back("1 2 3");
  lines.push_back("4 5 6");
  Settings.FreeTraceHeaderSize = 7; // the block has no comment lines
  ASSERT_TRUE(Open(34, lines));
  EXPECT_EQ(AsciiImport.TracesPerLine, 41);
  EXPECT_EQ(Header.XEnd, 200.0);
  EXPECT_EQ(Header.LineIncrement, 15.0f);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_EQ(Header.DataType, 3);
  EXPECT_EQ(Header.DistanceDimension, "MM");
  const auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[1], (V{4, 5, 6}));
}

TEST_F(AsciiImportReadersTest, FdWavefieldSnapshotsInFixedFields) {
  // S = 10 samples: one line of eight fields and one of two.
  ASSERT_TRUE(Open(35, {"100 10 0", "3.5 0 1.0 0 0 0 0.2", "20000 7.5 0 2",
                        "       1.0       2.0       3.0"
                        "       4.0       5.0       6.0"
                        "       7.0      -8.0",
                        "       9.0      10.0"}));
  EXPECT_EQ(Header.TraceCount, 1048576); // not 2000000
  EXPECT_EQ(AsciiImport.TracesPerLine, 100);
  EXPECT_EQ(Header.SamplesPerTrace, 10);
  EXPECT_EQ(Header.StartTime, 1.0);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.2f);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.2f);
  EXPECT_EQ(Header.LineIncrement, 2.0f);
  EXPECT_EQ(Header.DataTypeName, "FD-Snapshots");
  const auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0], (V{1, 2, 3, 4, 5, 6, 7, -8, 9, 10}));

  Reset();
  RegisterAsciiImportReaders();
  EXPECT_FALSE(Open(35, {"100 0 0", "0 0 0 0 0 0 1", "1 0 0 0"})); // no samples
  // Counts beyond any import, even beyond the integers, are an impossible
  // header, not an overflow.
  for (const char* counts : {"2e22 10 0", "2000000 10 0"}) {
    Reset();
    RegisterAsciiImportReaders();
    EXPECT_FALSE(Open(35, {counts, "0 0 0 0 0 0 1", "1 0 0 0"})) << counts;
  }
  Reset();
  RegisterAsciiImportReaders();
  EXPECT_FALSE(Open(35, {"10 10 0", "0 0 0 0 0 0 1", "1e30 0 0 0"}));
}

TEST_F(AsciiImportReadersTest, MatrixFreqSpectraBecomeTracesAndEndWithTheLastTrace) {
  Settings.FreeTraceHeaderSize = 0;
  // Frequencies 0..3 (kHz in the file): step 1, eight-point transforms.
  // Trace 1 holds one real value (second matrix), trace 2 nothing.
  ASSERT_TRUE(Open(
      49, {"0 1000 2000 3000", "0 0", "0 0", "0 0", "0 0", "0 0", "500 0", "0 0", "0 0", "trailing text"}));
  EXPECT_EQ(AsciiImport.FrequencyMatrixTraceCount, 2);
  EXPECT_EQ(Header.SamplesPerTrace, 8);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, static_cast<float>(0.5 / 3 * 4 / 8));
  const auto traces = ReadAll();
  ASSERT_EQ(traces.size(), 2u);
  // Frequency 1 (the second line) is bin 1: one cosine period in eight samples.
  EXPECT_GT(std::fabs(traces[0][0]), 1.0f);
  EXPECT_NEAR(traces[0][1], traces[0][0] * std::cos(3.14159265 / 4), 1e-3);
  EXPECT_NEAR(traces[0][2], 0.0f, 1e-3);
  EXPECT_NEAR(traces[0][4], -traces[0][0], 1e-3);
  for (float v : traces[1])
    EXPECT_EQ(v, 0.0f);

  Reset();
  RegisterAsciiImportReaders();
  EXPECT_FALSE(Open(49, {"2000 1000", "1 1", "1 1"})); // the stop below the start
  EXPECT_EQ(Dialogs::Shown().size(), 1u);

  // A negative first frequency: the frequencies below the first bin are left
  // out, the rest still become traces.
  Reset();
  RegisterAsciiImportReaders();
  ASSERT_TRUE(Open(
      49, {"-1000 0 1000 2000", "0 0", "0 0", "0 0", "0 0", "500 0", "0 0", "0 0", "0 0", "trailing text"}));
  const auto shifted = ReadAll();
  ASSERT_EQ(shifted.size(), 2u);
  for (const auto& trace : shifted)
    for (float v : trace) EXPECT_TRUE(std::isfinite(v));
}

TEST(AsciiImportFields, FieldsNumbersAndTheTraceHeaderPreset) {
  std::size_t p = 0;
  const std::string line = "  12.\t 3;4 ";
  EXPECT_EQ(NextBlankSeparatedField(line, p), "12.0");
  EXPECT_EQ(NextBlankSeparatedField(line, p), "3;4");
  p = 0;
  NextColumnField(line, p);
  EXPECT_EQ(NextColumnField(line, p), "3");
  EXPECT_EQ(NextColumnField(line, p), "4");
  EXPECT_EQ(NextColumnField(line, p), "");
  EXPECT_EQ(TextAfterLastColon("time: a: 0. 5 "), "0.5");
  double v = 7;
  EXPECT_FALSE(PlainNumber("1.2.3", v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(PlainNumber("+2e3", v));
  EXPECT_EQ(v, 2000);

  AsciiImport = TAsciiImportGlobals{};
  AsciiImport.ShotX = 10;
  AsciiImport.ReceiverX = 6;
  Header.SamplesPerTrace = 70000;
  PresetImportTraceHeader();
  const double distance = TraceIo.TraceHeader().Distance; // a packed field
  EXPECT_EQ(distance, -4.0);                              // the receiver lies before the shot
  EXPECT_EQ(TraceIo.TraceHeader().SampleCount, 65000);
  AsciiImport = TAsciiImportGlobals{};
  Header = THeaderGlobals{};
  ResetTraceIoGlobals();
}
