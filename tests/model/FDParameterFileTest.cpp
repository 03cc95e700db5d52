/*
 * Checks the text form of the FD parameter record: one value per line in a fixed order, 49 in all,
 * followed by a sample count and the samples when the signal type calls for them. The tests write
 * records out and compare the text, or read files back and compare fields or whole records. Paths
 * are built from the global Settings.ProjectDirectory, so the fixture points it at a temporary
 * directory before anything is written.
 */
#include "model/FDParameterFile.h"

#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using testsupport::ReadText;
using testsupport::TempDir;

// Lines joined with CR LF, the file's own line end.
std::string Crlf(const std::vector<std::string>& lines) {
  // The last line is terminated too, so the exact comparison also demands a line end at the end of
  // the file.
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

class FDParameterFile : public ::testing::Test {
protected:
  void SetUp() override {
    Settings = TSettings{};
    Settings.ProjectDirectory = dir.str();
    // The writer does not create missing folders, so MODEL has to exist before the first write.
    std::filesystem::create_directories(dir.path() / "MODEL");
    platform::Dialogs::EnableTestMode();
    platform::Dialogs::Reset();
  }
  TempDir dir;
};

TEST_F(FDParameterFile, DefaultRecordIsTheHandWrittenFile) {
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  bool failed = false;
  WriteFDParameterFile(rec, "m1", false, {}, failed);
  EXPECT_FALSE(failed);
  // Typed from the layout table: 6 + 1 reals, 3 integers, 9 + 4 reals, 22
  // integers, 4 reals.
  std::vector<std::string> expect;
  for (int i = 0; i < 6; ++i) expect.push_back("    0.0000");
  expect.push_back("    0.000000");
  for (int i = 0; i < 3; ++i) expect.push_back("         0");
  for (int i = 0; i < 9; ++i) expect.push_back("    0.0000");
  for (int i = 0; i < 4; ++i) expect.push_back("    0.000000");
  const char* ints[] = {"0", "0", "0", "0", "1", "0", "0", "1", "0", "2", "0", "1", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0"};
  for (const char* v : ints) expect.push_back(std::string(10 - std::strlen(v), ' ') + v);
  for (int i = 0; i < 4; ++i) expect.push_back("    0.000000");
  ASSERT_EQ(expect.size(), 49u);
  EXPECT_EQ(ReadText(dir.file("MODEL/m1.FDR")), Crlf(expect));
}

TEST_F(FDParameterFile, FullRecordAndWaveletRoundTrip) {
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  rec.XMin = -5, rec.XMax = 123.25f, rec.ZMin = 1, rec.ZMax = 50, rec.YMin = 2, rec.YMax = 3;
  rec.DeltaX = 0.125f, rec.Nx = 1025, rec.Nz = 392, rec.Ny = 8;
  rec.SourceX = 10.5f, rec.SourceZ = 0.25f, rec.CutY = 2.5f;
  rec.ReceiverStartX = 1, rec.ReceiverStartZ = 2, rec.Reserved15 = 7, rec.ReceiverEndX = 100, rec.ReceiverEndZ = 3;
  rec.Reserved18 = 8, rec.Reserved19 = 9, rec.TMax = 250, rec.DeltaT = 0.05f, rec.SignalPeriod = 10;
  rec.XZScaling = 2, rec.TimeScaling = 3, rec.SourceType = 2, rec.SignalType = 3, rec.BoundaryCondition = 4;
  rec.FreeSurface = 1, rec.WaveCode = 10, rec.Reserved31 = 6, rec.OutputType = 3;
  // Opposite patterns, 0 1 0 1 0 1 and 1 0 1 0 1 0, so that mixing up the two arrays would show.
  for (int i = 0; i < 6; ++i) rec.Excitation[i] = i % 2, rec.Registration[i] = (i + 1) % 2;
  rec.Reserved45[2] = 5, rec.Reserved57[15] = 6;
  rec.DeltaZ = 0.125f, rec.DeltaY = 0.5f, rec.MinFrequency = 20, rec.MaxFrequency = 2000;
  bool failed = false;
  WriteFDParameterFile(rec, "full", true, {0.5f, -1.0f, 0.25f}, failed);
  EXPECT_FALSE(failed);
  // Writing changes the record itself: it sets the dimension code and zeroes these reserved slots,
  // which were filled above to show it. The byte comparison at the end relies on rec being this
  // adjusted record.
  EXPECT_EQ(rec.DimensionCode, 11);
  EXPECT_EQ(rec.Reserved45[2], 0.0f);
  EXPECT_EQ(rec.Reserved57[15], 0.0f);
  const std::string text = ReadText(dir.file("MODEL/full.FDR"));
  std::vector<std::string> lines;
  for (std::size_t a = 0, b; (b = text.find("\r\n", a)) != std::string::npos; a = b + 2) lines.push_back(text.substr(a, b - a));
  // 49 parameters, one line for the sample count and 3 samples.
  ASSERT_EQ(lines.size(), 53u);
  EXPECT_EQ(lines[1], "  123.2500");
  EXPECT_EQ(lines[6], "    0.125000");
  EXPECT_EQ(lines[7], "      1025");
  EXPECT_EQ(lines[30], "        11"); // line 31: the dimension code
  // Reals with six decimals are padded to 12 characters, those with four decimals and the integers
  // to 10; the sample count has no padding.
  EXPECT_EQ(lines[48], " 2000.000000");
  EXPECT_EQ(lines[49], "3");
  EXPECT_EQ(lines[50], "    0.500000");
  EXPECT_EQ(lines[51], "   -1.000000");
  TFDParameterRecord back;
  ASSERT_TRUE(ReadFDParameterFile(back, dir.file("MODEL/full.FDR")));
  // A seismic record keeps the boundary code of its file.
  EXPECT_EQ(back.BoundaryCondition, 4);
  // Comparing bytes includes the reserved fields and demands exact floats: 0.05f, for example,
  // must come back from its decimal text as the same float.
  EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);
}

TEST_F(FDParameterFile, ShortDamagedAndMissingFilesKeepDefaults) {
  TFDParameterRecord defaults;
  InitFDParameterRecord(defaults);
  // 20 lines: the first 20 fields from the file, the rest defaults.
  std::string text;
  for (int i = 1; i <= 20; ++i) text += std::to_string(i) + (i >= 8 && i <= 10 ? "" : ".5") + "  comment\r\n";
  testsupport::WriteText(dir.file("MODEL/short.FDR"), text);
  TFDParameterRecord rec;
  rec.WaveCode = 77;
  ASSERT_TRUE(ReadFDParameterFile(rec, dir.file("MODEL/short.FDR")));
  EXPECT_EQ(rec.XMin, 1.5f);
  EXPECT_EQ(rec.Nx, 8);
  EXPECT_EQ(rec.Reserved19, 20.5f); // line 20
  EXPECT_EQ(rec.TMax, 0.0f);
  EXPECT_EQ(rec.WaveCode, 0);
  EXPECT_EQ(rec.BoundaryCondition, 1);
  EXPECT_EQ(rec.OutputType, 2);
  // A value that is no number ends the reading there.
  testsupport::WriteText(dir.file("MODEL/bad.FDR"), "1\r\n2\r\nxyz\r\n4\r\n");
  // The result is still true for a damaged file, so it does not tell a caller that reading stopped
  // early. The 4 after the bad line is not taken either, and ZMax stays 0.
  ASSERT_TRUE(ReadFDParameterFile(rec, dir.file("MODEL/bad.FDR")));
  EXPECT_EQ(rec.XMax, 2.0f);
  EXPECT_EQ(rec.ZMin, 0.0f);
  EXPECT_EQ(rec.ZMax, 0.0f);
  // A missing file: the defaults.
  rec.Nx = 5;
  EXPECT_FALSE(ReadFDParameterFile(rec, dir.file("MODEL/none.FDR")));
  EXPECT_EQ(std::memcmp(&rec, &defaults, sizeof rec), 0);
}

TEST_F(FDParameterFile, WaveletIsLimitedAndAFileThatCannotBeWrittenFails) {
  TFDParameterRecord rec;
  InitFDParameterRecord(rec);
  rec.SignalType = 3;
  const std::vector<float> longWavelet(kMaxWaveletSamples + 10, 1.0f);
  const std::vector<std::string> lines = FDParameterFileLines(rec, false, longWavelet);
  EXPECT_EQ(lines.size(), 50u + kMaxWaveletSamples);
  // The count line gives the limited number of samples, not the length passed in.
  EXPECT_EQ(lines[49], "65000");
  // With signal type 3 an empty wavelet still gets its count line, hence 50 lines instead of 49.
  EXPECT_EQ(FDParameterFileLines(rec, false, {}).size(), 50u);
  // Typed names stay in their folder; a file that cannot be made is told.
  EXPECT_EQ(FDParameterFileName("../../x"), dir.file("MODEL/x.FDR"));
  Settings.ProjectDirectory = dir.file("missing");
  bool failed = false;
  WriteFDParameterFile(rec, "m", false, {}, failed);
  EXPECT_TRUE(failed);
  // rfind from position 0 matches only at the start, so this checks the beginning of the message
  // and leaves the rest open.
  EXPECT_EQ(platform::Dialogs::LastText().rfind("error during saving FD-parameter file ", 0), 0u);
}

} // namespace
