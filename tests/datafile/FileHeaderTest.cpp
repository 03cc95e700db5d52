/*
 * Pins the stored form of parameter files, the rules applied when one is read or written, and the
 * defaults derived for a new profile. A typical test fills the global Header, writes it, clears
 * the global and reads the file back, so that a matching value can only come from the file. Others
 * patch single bytes of a record and decode it directly. Comparing raw bytes at fixed offsets
 * matters, because a field moved in both the encoder and the decoder would still pass a round
 * trip. Nearly everything goes through shared globals such as Header, Settings and DisplayWindows,
 * so the fixture resets them before each test.
 */
#include "datafile/FileHeader.h"

#include "base/ShortString.h"
#include "datafile/ProfileRange.h"
#include "datafile/TraceRecord.h"
#include "model/DisplayWindows.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <variant>

namespace {

using testsupport::ReadAllBytes;
using testsupport::TempDir;
using testsupport::WriteAllBytes;

// Gives each test fresh profile globals and a temporary folder of its own.
class FileHeaderTest : public ::testing::Test {
protected:
  void SetUp() override { testsupport::ResetProfileGlobals(); }
  // The free-space override and the recorded dialogs belong to the whole process and would
  // otherwise reach into the next test.
  void TearDown() override {
    platform::ClearFreeSpaceOverride();
    platform::Dialogs::Reset();
  }

  // Writes the current header globals as a parameter file and returns its bytes.
  std::vector<unsigned char> WriteCurrentHeader(const std::string& name) {
    // With false the writer uses OutputParameterFileName alone. Writing also changes Header
    // itself: counts are limited and the comment lines rebuilt, so a test that needs the written
    // state copies Header afterwards.
    Header.OutputParameterFileName = name;
    EXPECT_TRUE(WriteFileHeaderRecord(false));
    return ReadAllBytes(name);
  }

  // Reads name as the primary parameter file in the given mode, into slot 1.
  void ReadAs(const std::string& name, int mode) {
    // The last argument selects the name: 0 stands for ParameterFileName, 2 for
    // ThirdParameterFileName. The name has to be set after Header was cleared, since clearing
    // removes it too.
    Header.ParameterFileName = name;
    ReadFileHeaderRecord(1, mode, 0);
  }

  TempDir dir;
};

// A text of up to 20 characters takes 21 bytes, which is why neighbouring text offsets differ by
// 21.
std::string TextAt(const std::vector<unsigned char>& b, std::size_t o) { return LoadShortString(&b[o], 20); }
std::int32_t IntAt(const std::vector<unsigned char>& b, std::size_t o) {
  return GetField<std::int32_t>(b.data(), o);
}
double RealAt(const std::vector<unsigned char>& b, std::size_t o) { return GetField<double>(b.data(), o); }

// A header with a distinct value in every stored field.
void FillDistinctHeader() {
  // Starting from the reset leaves defaults in what is not set below, such as the other time-slice
  // classes, and some tests compare those as well.
  ResetFileHeaderGlobals();
  auto& h = Header;
  h.ManualFileName = "MANUAL";
  h.ProfileDirection = "Y";
  h.ProfileConstantDirection = "Z";
  h.DataTypeName = "AKUSTIKLOG";
  h.HeaderSpareText1 = "SPARE1";
  h.AcquisitionDate = "1.2.2020";
  h.UtmZone = "utm32n";
  h.PlotMode = "Wigglemode";
  h.ShowWiggleText = "NOLINIE";
  h.FileNameSpecification = "manual input";
  h.DistanceDimension = "CM";
  h.TimeDimension = "ms";
  h.HeaderSpareText2 = "SPARE2";
  h.XAxisName = "XA";
  h.YAxisName = "YA";
  h.ValueDimension = "mV";
  h.ProcessingAuxFileName = "AUX.DAT";
  h.SamplesPerTrace = 512;
  h.TraceCount = 1234;
  h.WiggleFillMode = 3;
  h.WiggleScaleNorm = 5;
  h.HeaderSpareInt1 = 6;
  h.LineNumber = 7;
  h.WiggleClip = 80;
  h.DataFormatCode = 3;
  h.HeaderSpareInt2 = 9;
  h.MarkerFlag = 1;
  h.GainPointCount = 2;
  h.DataType = 5;
  h.ImportFormatCode = 11;
  // Negative on purpose: the file holds the magnitude, 0.25. The fractions used here are exact in
  // binary, so float and double compare equal after the conversion.
  h.TraceIncrement = -0.25f;
  h.TimeIncrement = 0.5f;
  h.TimeRange = 256;
  h.StartTime = -1.5;
  h.DistancePerTick = 0.125f;
  h.WiggleScale = 2;
  h.InputScaling = 3;
  h.XStart = 10.5, h.YStart = 20.25, h.ZStart = 30.125;
  h.XEnd = 40.5, h.YEnd = 50.25, h.ZEnd = 60.125;
  h.PlotScale = 4;
  h.ShotPosition = 5.5f;
  h.SRDistance = 6.5f;
  h.NominalFrequency = 100;
  h.LineIncrement = 1.5f;
  h.CmpBinSize = 0.75f;
  h.OffsetBinSize = 0.375f;
  h.AmplitudeZeroLevel = 7.5f;
  h.ShotLateralOffset = 8.5f;
  h.ScansPerSecond = 9.5f;
  h.ChannelNumber = 2;
  h.TimesliceClassTable[2] = {-100, 100};
  h.HeaderCommentLines[0] = "first";
  // Index 11 is the last of the twelve comment lines, as index 39 is the last of the forty flow
  // entries. Filling both ends shows a wrong element size or count.
  h.HeaderCommentLines[11] = "last";
  h.GainPointTimes[0] = 10;
  h.GainPointValues[1] = -6;
  SetStepRecordName(h.ProcessingFlow[0], "dewow");
  h.ProcessingFlow[0].Options[2] = 42;
  SetStepRecordName(h.ProcessingFlow[39], "last step");
}

TEST_F(FileHeaderTest, EveryFieldIsStoredAtItsOffset) {
  FillDistinctHeader();
  const auto b = WriteCurrentHeader(dir.file("F.PAR"));
  ASSERT_EQ(b.size(), 3568u);

  using Expected = std::variant<std::string, std::int32_t, double>;
  // The type held by Value decides how the bytes are read: a text, a 32-bit integer or a double. A
  // whole number meant as a real therefore has to be written as 256.0, not 256.
  struct Field {
    std::size_t Offset;
    Expected Value;
  };
  // The trace count appears twice, at 424 and at 484, because the first place is limited to 64000.
  // Flow entries take 61 bytes each from 1128 on, so forty of them end at 1128 + 40 * 61 = 3568,
  // the size of the file.
  const Field fields[] = {
      {0, std::string("MANUAL")},
      {21, std::string("Y")},
      {42, std::string("Z")},
      {63, std::string("AKUSTIKLOG")},
      {84, std::string("SPARE1")},
      {105, std::string("1.2.2020")},
      {126, std::string("utm32n")},
      {147, std::string("")},
      {168, std::string("Wigglemode")},
      {189, std::string("NOLINIE")},
      {210, std::string("manual input")},
      {231, std::string("")},
      {252, std::string("CM")},
      {273, std::string("ms")},
      {294, std::string("SPARE2")},
      {315, std::string("XA")},
      {336, std::string("YA")},
      {357, std::string("mV")},
      {378, std::string("AUX.DAT")},
      {399, std::string("")},
      {420, 512},
      {424, 1234},
      {428, 3},
      {432, 5},
      {436, 6},
      {440, 0},
      {444, 7},
      {448, 80},
      {452, 3},
      {456, 9},
      {460, 1},
      {464, 2},
      {468, 5},
      {472, 11},
      {476, 0},
      {480, 0},
      {484, 1234},
      {488, 0},
      {492, 0.25},
      {500, 0.5},
      {508, 256.0},
      {516, -1.5},
      {524, 0.125},
      {532, 2.0},
      {540, 3.0},
      {548, 10.5},
      {556, 20.25},
      {564, 30.125},
      {572, 40.5},
      {580, 50.25},
      {588, 60.125},
      {596, 4.0},
      {604, 5.5},
      {612, 6.5},
      {620, 100.0},
      {628, 1.5},
      {636, 0.75},
      {644, 0.375},
      {716, std::string("first")},
      {716 + 11 * 21, std::string("last")},
      {1032, 7.5},
      {1040, 8.5},
      {1048, 9.5},
      {1056, 2.0},
      {1128, std::string("dewow")},
      {1128 + 39 * 61, std::string("last step")},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE("offset " + std::to_string(f.Offset));
    if (auto* s = std::get_if<std::string>(&f.Value))
      EXPECT_EQ(TextAt(b, f.Offset), *s);
    else if (auto* i = std::get_if<std::int32_t>(&f.Value))
      EXPECT_EQ(IntAt(b, f.Offset), *i);
    else
      EXPECT_EQ(RealAt(b, f.Offset), std::get<double>(f.Value));
  }
  // Time-slice class 3, gain points and a step option.
  EXPECT_EQ(GetField<std::int16_t>(b.data(), 652 + 8), -100);
  // A class takes four bytes from 652 on, the lower limit first and then the upper one, each as 16
  // bits. Class 3 therefore starts at 652 + 2 * 4.
  EXPECT_EQ(GetField<std::int16_t>(b.data(), 652 + 10), 100);
  EXPECT_EQ(GetField<std::int16_t>(b.data(), 652 + 4), -1995); // default class 2
  EXPECT_EQ(GetField<std::int16_t>(b.data(), 652 + 60), 0);    // default class 16
  // Gain times are floats from 968 on, and the eight of them end where the values begin, at 1000.
  // The second value thus lies at 1004.
  EXPECT_EQ(GetField<float>(b.data(), 968), 10.0f);
  EXPECT_EQ(GetField<float>(b.data(), 1004), -6.0f);
  // The options follow the 21 bytes of the name as 16-bit numbers, so option 2 lies 21 + 4 bytes
  // into the entry.
  EXPECT_EQ(GetField<std::int16_t>(b.data(), 1128 + 21 + 4), 42);
  // Reserved reals and integers of the tail are zero.
  for (std::size_t o = 1064; o < 1128; ++o)
    EXPECT_EQ(b[o], 0) << "byte " << o;
  // Encoding rebuilt the comment lines.
  EXPECT_EQ(Header.HeaderComment1, "first");
  EXPECT_EQ(Header.HeaderComment2, "last");
}

TEST_F(FileHeaderTest, RoundTripThroughTheFileKeepsEveryGlobal) {
  FillDistinctHeader();
  WriteCurrentHeader(dir.file("R.PAR"));
  // Copied after the write, because encoding may alter Header.
  const THeaderGlobals written = Header;
  Header = THeaderGlobals{};
  ReadAs(dir.file("R.PAR"), 0);
  ASSERT_FALSE(Header.HeaderReadFailed);
  const auto& h = Header;
  EXPECT_EQ(h.ManualFileName, "MANUAL");
  EXPECT_EQ(h.DataTypeName, "AKUSTIKLOG");
  EXPECT_EQ(h.AcquisitionDate, "1.2.2020");
  EXPECT_EQ(h.PlotMode, "Wigglemode");
  EXPECT_FALSE(h.ShowWiggleInPointMode); // "NOLINIE"
  EXPECT_EQ(h.FileNameSpecification, "manual input");
  EXPECT_EQ(h.DistanceUnitLabel, "CM");
  EXPECT_EQ(h.XAxisName, "XA");
  EXPECT_EQ(h.ValueDimension, "mV");
  EXPECT_EQ(h.SamplesPerTrace, 512);
  EXPECT_EQ(h.TraceCount, 1234);
  EXPECT_EQ(h.WiggleClip, 80);
  EXPECT_EQ(h.DataType, 5);
  // The sign of the increment is not stored, so -0.25 comes back as 0.25.
  EXPECT_EQ(h.TraceIncrement, 0.25f);
  EXPECT_EQ(h.StartTime, -1.5);
  EXPECT_EQ(h.PlotScale, 4.0f);
  EXPECT_EQ(h.AmplitudeZeroLevel, 7.5f);
  EXPECT_EQ(h.ChannelNumber, 2.0f);
  EXPECT_EQ(h.OffsetBinSize, 0.375f);
  EXPECT_EQ(h.TimesliceClassTable[2].Lower, -100);
  EXPECT_EQ(h.HeaderComment1, "first");
  EXPECT_EQ(h.HeaderComment2, "last");
  EXPECT_EQ(h.GainPointCount, 2);
  // Comparing the bytes of the whole flow also covers the options and the entries without a name.
  EXPECT_EQ(0, std::memcmp(h.ProcessingFlow.data(), written.ProcessingFlow.data(), sizeof(TProcessingFlow)));
  // Modes 0..2 replace the stored time range by samples x increment.
  EXPECT_EQ(h.TimeRange, 256.0f);
  EXPECT_TRUE(h.TimeAxisIsTime);
}

TEST_F(FileHeaderTest, SizeDecidesBetweenLegacyAndCurrentForm) {
  // A legacy record built from a header: 2196 and 2198 bytes are both legacy.
  FillDistinctHeader();
  TFileHeaderRecord rec;
  EncodeFileHeaderRecord(rec);
  TLegacyFileHeaderRecord leg;
  ConvertToLegacyFileHeader(rec, leg);
  // The legacy form holds the sample count in 16 bits and its reals as floats from 460 on, so
  // XStart, the eighth of them, lies at 460 + 28. Twenty flow entries from 976 on end at 976 + 20
  // * 61 = 2196.
  EXPECT_EQ(GetField<std::int16_t>(leg.Bytes.data(), 420), 512);
  EXPECT_EQ(GetField<std::int32_t>(leg.Bytes.data(), 452), 1234);
  EXPECT_EQ(GetField<float>(leg.Bytes.data(), 460 + 4 * 7), 10.5f); // XStart
  EXPECT_EQ(GetField<float>(leg.Bytes.data(), 920 + 4 * 3), 2.0f);  // ChannelNumber
  EXPECT_EQ(LoadShortString(&leg.Bytes[976], 20), "dewow");

  for (std::size_t size : {2196u, 2198u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> bytes(leg.Bytes.begin(), leg.Bytes.end());
    // At 2198 bytes two filler bytes follow the record. They must neither change a field nor turn
    // the file into the current form.
    bytes.resize(size, 0xEE);
    WriteAllBytes(dir.file("L.PAR"), bytes);
    Header = THeaderGlobals{};
    ReadAs(dir.file("L.PAR"), 0);
    EXPECT_FALSE(Header.HeaderReadFailed);
    EXPECT_EQ(Header.SamplesPerTrace, 512);
    EXPECT_EQ(Header.TraceCount, 1234);
    EXPECT_EQ(Header.XStart, 10.5);
    EXPECT_EQ(Header.ChannelNumber, 2.0f);
    EXPECT_EQ(Header.TimesliceClassTable[2].Upper, 100);
    EXPECT_EQ(Header.HeaderComment2, "last");
    EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "dewow");
    // Entries 21..40 do not exist in the legacy form.
    EXPECT_FALSE(StepRecordUsed(Header.ProcessingFlow[39]));
  }

  // 2199 bytes: the current form, its missing tail taken from a cleared record.
  Header = THeaderGlobals{};
  // All forty entries get a name, so an entry that reads as unused after the cut was really lost
  // with the tail.
  FillDistinctHeader();
  for (auto& step : Header.ProcessingFlow)
    SetStepRecordName(step, "step");
  auto full = WriteCurrentHeader(dir.file("N.PAR"));
  // Entry n starts at 1128 + 61 * (n - 1). Entry 17 ends at 2165 and survives whole, entry 18 runs
  // from 2165 to 2226 and is cut at 2199.
  full.resize(2199);
  WriteAllBytes(dir.file("N.PAR"), full);
  Header = THeaderGlobals{};
  ReadAs(dir.file("N.PAR"), 0);
  EXPECT_EQ(Header.TraceCount, 1234);
  EXPECT_EQ(Header.ChannelNumber, 2.0f);
  // Entry 18 is cut behind its name; entries from 19 on (byte 2226) lie behind the end.
  EXPECT_TRUE(StepRecordUsed(Header.ProcessingFlow[16]));
  EXPECT_FALSE(StepRecordUsed(Header.ProcessingFlow[18]));
  EXPECT_FALSE(StepRecordUsed(Header.ProcessingFlow[39]));
}

TEST_F(FileHeaderTest, WritingTheLegacyFormDropsFlowEntriesBeyondTwenty) {
  FillDistinctHeader();
  Header.OutputParameterFileName = dir.file("OLD.PAR");
  ASSERT_TRUE(WriteLegacyFileHeaderRecord(false));
  const auto b = ReadAllBytes(dir.file("OLD.PAR"));
  ASSERT_EQ(b.size(), 2196u);
  // The small integers are 16 bits wide here and start at 420, so the thirteenth lies at 444. In
  // the current form the same value is at 468 with 32 bits.
  EXPECT_EQ(GetField<std::int16_t>(b.data(), 420 + 2 * 12), 5); // DataType
  EXPECT_EQ(GetField<float>(b.data(), 460), 0.25f);
  Header = THeaderGlobals{};
  // Entry 40 was named before writing. The legacy form ends after entry 20, so it reads back as
  // unused while the first entry keeps its name.
  ReadAs(dir.file("OLD.PAR"), 0);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "dewow");
  EXPECT_FALSE(StepRecordUsed(Header.ProcessingFlow[39]));
  EXPECT_EQ(Header.DataType, 5);
}

TEST_F(FileHeaderTest, CountLimitsAndTheSixteenBitFallback) {
  // Both counts lie above their limits. The samples are cut to 65000 in the file and in Header
  // alike, while the full trace count survives at 484 and only its copy at 424 is cut to 64000.
  Header.TraceCount = 70000;
  Header.SamplesPerTrace = 65535;
  auto b = WriteCurrentHeader(dir.file("C.PAR"));
  EXPECT_EQ(IntAt(b, 424), 64000);
  EXPECT_EQ(IntAt(b, 484), 70000);
  EXPECT_EQ(IntAt(b, 420), 65000);
  EXPECT_EQ(Header.SamplesPerTrace, 65000);

  struct Case {
    std::int32_t At484;
    std::int16_t At424;
    std::int32_t Expected;
  };
  // The count at 484 is taken when it is usable: 0, -3 and 9999999 are refused, 9999998 is still
  // accepted. Otherwise the low 16 bits at 424 are read without a sign, so -1 there means 65535.
  for (const Case c :
       {Case{0, -1, 65535}, Case{9999999, 1500, 1500}, Case{-3, 7, 7}, Case{9999998, 7, 9999998}}) {
    SCOPED_TRACE(c.At484);
    PutField<std::int32_t>(b.data(), 484, c.At484);
    PutField<std::int32_t>(b.data(), 424, c.At424);
    WriteAllBytes(dir.file("C.PAR"), b);
    ReadAs(dir.file("C.PAR"), 0);
    EXPECT_EQ(Header.TraceCount, c.Expected);
    EXPECT_EQ(Header.HeaderTraceCount, c.Expected);
  }
}

TEST_F(FileHeaderTest, StoredTextsAreNormalisedOnDecoding) {
  TFileHeaderRecord rec;
  ClearFileHeaderRecord(rec);
  unsigned char* r = rec.Bytes.data();
  struct Case {
    const char* PlotMode;
    const char* TimeDim;
    const char* Naming;
    const char* ExpPlotMode;
    const char* ExpTimeDim;
    const char* ExpNaming;
  };
  // Older German words are mapped to the current ones. The plot mode is matched with its case, so
  // the lower-case wiggle-modus falls back to Pointmode, and so does an empty text. A naming text
  // that is not mapped stays as stored.
  const Case cases[] = {
      {"WIGGLE-MODUS", "NSEC", "NEIN", "Wigglemode", "ns", "manual input"},
      {"wiggle-modus", "MSEK", "JA", "Pointmode", "ms", "automatic name"},
      {"PUNKT-MODUS", "ns", "original name", "Pointmode", "ns", "original name"},
      {"", "N S", "", "Pointmode", "ns", ""}, // blanks removed first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.PlotMode);
    StoreShortString(r + 168, 20, c.PlotMode);
    StoreShortString(r + 273, 20, c.TimeDim);
    StoreShortString(r + 210, 20, c.Naming);
    // The same text is stored in each round, so the different outcomes of ShowWiggleInPointMode
    // come from the plot mode.
    StoreShortString(r + 189, 20, "Linie");
    // A value other than 1 makes the reset of the first plotted trace visible.
    Header.PlotFirstTrace = 9;
    DecodeFileHeaderRecord(rec, 1, 0);
    EXPECT_EQ(Header.PlotMode, c.ExpPlotMode);
    EXPECT_EQ(Header.TimeDimension, c.ExpTimeDim);
    EXPECT_EQ(Header.FileNameSpecification, c.ExpNaming);
    EXPECT_EQ(Header.ShowWiggleInPointMode, std::string(c.ExpPlotMode) == "Wigglemode");
    EXPECT_EQ(Header.PlotFirstTrace, 1);
  }

  // Blanks are removed from the unit and direction texts, not from the date.
  StoreShortString(r + 21, 20, " Y ");
  StoreShortString(r + 105, 20, "1. 2. 2020");
  // The unit label is derived after the blanks are gone, or MET ER would not be recognised as
  // METER.
  StoreShortString(r + 252, 20, "MET ER");
  DecodeFileHeaderRecord(rec, 1, 0);
  EXPECT_EQ(Header.ProfileDirection, "Y");
  EXPECT_EQ(Header.AcquisitionDate, "1. 2. 2020");
  EXPECT_EQ(Header.DistanceDimension, "METER");
  EXPECT_EQ(Header.DistanceUnitLabel, "m");
}

TEST_F(FileHeaderTest, AxisTitlesOfTwentyBlanksTakeTheDefault) {
  TFileHeaderRecord rec;
  ClearFileHeaderRecord(rec);
  StoreShortString(rec.Bytes.data() + 252, 20, "METER");
  StoreShortString(rec.Bytes.data() + 273, 20, "ns");
  // Exactly twenty blanks fill the field and ask for the default title, which is built from the
  // stored units. ZAxisName takes the same title as the Y axis.
  StoreShortString(rec.Bytes.data() + 315, 20, std::string(20, ' '));
  StoreShortString(rec.Bytes.data() + 336, 20, std::string(20, ' '));
  DecodeFileHeaderRecord(rec, 1, 0);
  EXPECT_EQ(Header.XAxisName, "DISTANCE [METER]");
  EXPECT_EQ(Header.YAxisName, "TIME [ns]");
  EXPECT_EQ(Header.ZAxisName, "TIME [ns]");

  // An empty title is not the same as a blank one: it stays empty. The Y title in the record is
  // still blank, but the user flag keeps the current title instead of the default.
  StoreShortString(rec.Bytes.data() + 315, 20, "");
  Header.UserYAxisName = true;
  Header.YAxisName = "MY TITLE";
  DecodeFileHeaderRecord(rec, 1, 0);
  EXPECT_EQ(Header.XAxisName, "");
  EXPECT_EQ(Header.YAxisName, "MY TITLE");
}

// A stored header with display settings that differ from the current ones.
TFileHeaderRecord DisplayRecord() {
  Header = THeaderGlobals{};
  Header.PlotMode = "Wigglemode";
  Header.ShowWiggleText = "LINIE";
  Header.WiggleClip = 50;
  Header.PlotScale = 3;
  Header.WiggleScale = 7;
  Header.InputScaling = 2;
  Header.AmplitudeZeroLevel = 0.5f;
  Header.ValueDimension = "dB";
  Header.LineNumber = 7;
  Header.FileNameSpecification = "manual input";
  Header.SamplesPerTrace = 100;
  Header.TimeIncrement = 0.5f;
  // Deliberately at odds with 100 samples * 0.5 = 50, so a test can tell the stored range from the
  // computed one.
  Header.TimeRange = 99;
  Header.TraceCount = 11;
  Header.TraceIncrement = 2;
  Header.XStart = 4;
  Header.DataFormatCode = 3;
  TFileHeaderRecord rec;
  EncodeFileHeaderRecord(rec);
  // The record keeps the values while the globals go back to their defaults, so the caller starts
  // from a Header that differs from the record.
  Header = THeaderGlobals{};
  return rec;
}

TEST_F(FileHeaderTest, DecodeModesTakeWhatTheyAreMeantTo) {
  const TFileHeaderRecord rec = DisplayRecord();
  // Each mode starts again from this copy; otherwise the display fields taken in mode 0 would
  // still be there in modes 1 to 3.
  const THeaderGlobals current = Header;

  for (int mode = 0; mode <= 3; ++mode) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Header = current;
    ProfileRange = TProfileRangeGlobals{};
    DisplayWindows = TDisplayWindows{};
    // Limits that no decoding of this record produces, which shows whether the plot range was kept
    // or reset.
    DisplayWindows.PlotXMin[1] = -7, DisplayWindows.PlotXMax[1] = 7;
    DecodeFileHeaderRecord(rec, 1, mode);
    // Fields of every mode.
    EXPECT_EQ(Header.SamplesPerTrace, 100);
    EXPECT_EQ(Header.DataFormatCode, 3);
    EXPECT_EQ(Header.TraceCount, 11);
    // Display fields: mode 0 only.
    const bool display = mode == 0;
    EXPECT_EQ(Header.PlotMode, display ? "Wigglemode" : current.PlotMode);
    EXPECT_EQ(Header.ShowWiggleInPointMode, display);
    EXPECT_EQ(Header.WiggleClip, display ? 50 : current.WiggleClip);
    EXPECT_EQ(Header.PlotScale, display ? 3.0f : current.PlotScale);
    EXPECT_EQ(Header.WiggleScale, display ? 7.0f : current.WiggleScale);
    EXPECT_EQ(Header.InputScaling, display ? 2.0f : current.InputScaling);
    EXPECT_EQ(Header.AmplitudeZeroLevel, display ? 0.5f : current.AmplitudeZeroLevel);
    EXPECT_EQ(Header.ValueDimension, display ? "dB" : current.ValueDimension);
    EXPECT_EQ(Header.LineNumber, display ? 7 : current.LineNumber);
    EXPECT_EQ(Header.FileNameSpecification, display ? "manual input" : current.FileNameSpecification);
    // Mode 3 stops after the gain points.
    if (mode == 3) {
      // The stored 99 stands, and the profile range keeps its cleared state because decoding ends
      // before it is set.
      EXPECT_EQ(Header.TimeRange, 99.0f);
      EXPECT_EQ(ProfileRange.ProfileEnd, 0.0);
    } else {
      // 100 samples * 0.5 replace the stored 99. The profile runs from XStart 4 over ten
      // increments of 2 to 24.
      EXPECT_EQ(Header.TimeRange, 50.0f);
      EXPECT_EQ(ProfileRange.ProfileStart, 4.0);
      EXPECT_EQ(ProfileRange.ProfileEnd, 24.0);
    }
    // Mode 2 keeps the plot range; 0 and 1 reset it to the whole profile.
    if (mode <= 1) {
      // The plot range reaches 1 beyond both ends of the profile, from 3 to 25, which makes the
      // width 22.
      EXPECT_EQ(DisplayWindows.PlotXMin[1], 3.0f);
      EXPECT_EQ(DisplayWindows.PlotXMax[1], 25.0f);
      EXPECT_EQ(DisplayWindows.PlotYMax[1], 50.0f);
      EXPECT_EQ(DisplayWindows.PlotXRange[1], 22.0f);
    } else {
      EXPECT_EQ(DisplayWindows.PlotXMin[1], -7.0f);
      // Mode 2 still computes the width from the kept limits, 7 - (-7) = 14. Mode 3 does not get
      // that far and leaves 0.
      EXPECT_EQ(DisplayWindows.PlotXRange[1], mode == 2 ? 14.0f : 0.0f);
    }
  }
}

TEST_F(FileHeaderTest, StoredTimeRangeZeroIsDerivedInModeThree) {
  TFileHeaderRecord rec = DisplayRecord();
  PutField<double>(rec.Bytes.data(), 508, 0.0);
  DecodeFileHeaderRecord(rec, 1, 3);
  // With nothing stored the range spans the gaps between the samples, (100 - 1) * 0.5 = 49.5.
  // Modes 0 to 2 multiply by the full sample count and get 50.
  EXPECT_EQ(Header.TimeRange, 49.5f);
}

// Three kinds of correction appear: a value is limited (101 to 100, 12 to 8), replaced by a fixed
// one (a negative or tiny scale becomes 1), or ignored so that the current global stays.
TEST_F(FileHeaderTest, OutOfRangeValuesAreCorrected) {
  TFileHeaderRecord rec;
  ClearFileHeaderRecord(rec);
  unsigned char* r = rec.Bytes.data();
  PutField<std::int32_t>(r, 448, 101); // WiggleClip
  PutField<double>(r, 540, -2);        // InputScaling
  PutField<double>(r, 596, 1e-21);     // PlotScale
  PutField<double>(r, 532, 0);         // WiggleScale: kept
  PutField<double>(r, 1032, 1e20);     // AmplitudeZeroLevel: kept
  PutField<double>(r, 1040, -1e21);    // ShotLateralOffset
  PutField<double>(r, 1048, 1e300);    // ScansPerSecond
  PutField<double>(r, 1056, 0);        // ChannelNumber
  PutField<double>(r, 644, 0);         // OffsetBinSize
  PutField<std::int32_t>(r, 464, 12);  // GainPointCount
  // These two must differ from both the stored value and the usual default, or a kept value could
  // not be told from a replaced one.
  Header.WiggleScale = 5;
  Header.AmplitudeZeroLevel = 0.25f;
  DecodeFileHeaderRecord(rec, 1, 0);
  EXPECT_EQ(Header.WiggleClip, 100);
  EXPECT_EQ(Header.InputScaling, 1.0f);
  EXPECT_EQ(Header.PlotScale, 1.0f);
  EXPECT_EQ(Header.WiggleScale, 5.0f);
  EXPECT_EQ(Header.AmplitudeZeroLevel, 0.25f);
  EXPECT_EQ(Header.ShotLateralOffset, 0.0f);
  EXPECT_EQ(Header.ScansPerSecond, 0.0f);
  // Zero becomes a tiny positive number here and for the offset bin size, so neither is zero after
  // decoding.
  EXPECT_EQ(Header.ChannelNumber, 1e-10f);
  EXPECT_EQ(Header.OffsetBinSize, 0.0001f);
  EXPECT_EQ(Header.GainPointCount, 8);
}

// A stored count of 1 does not hide later points: the value at 1000 + 4 * 4 belongs to point 5, so
// the count rises to 5.
TEST_F(FileHeaderTest, GainPointCountIsRaisedToTheLastUsedPoint) {
  TFileHeaderRecord rec;
  ClearFileHeaderRecord(rec);
  PutField<std::int32_t>(rec.Bytes.data(), 464, 1);
  PutField<float>(rec.Bytes.data(), 1000 + 4 * 4, 3.0f); // value of point 5
  DecodeFileHeaderRecord(rec, 1, 0);
  EXPECT_EQ(Header.GainPointCount, 5);
  EXPECT_EQ(Header.GainPointValues[4], 3.0f);
}

TEST_F(FileHeaderTest, ClearedRecordHoldsTheDefaults) {
  TFileHeaderRecord rec;
  // A pattern other than zero exposes bytes that the clearing leaves out.
  rec.Bytes.fill(0xAB);
  // Clearing a record also resets the directions in the global Header. Q and Y are set first so
  // that the return to X and Y shows.
  Header.ProfileConstantDirection = "Q";
  Header.ProfileDirection = "Y";
  ClearFileHeaderRecord(rec);
  EXPECT_EQ(Header.ProfileDirection, "X");
  const std::vector<unsigned char> b(rec.Bytes.begin(), rec.Bytes.end());
  EXPECT_EQ(TextAt(b, 21), "X");
  EXPECT_EQ(TextAt(b, 42), "Y");
  EXPECT_EQ(TextAt(b, 0), "");
  // Classes 2 to 15 divide -1995 to 1995 into steps of 285 without gaps: class 2 covers -1995 to
  // -1710, and the upper limit of one class is the lower limit of the next. Classes 1 and 16 stay
  // zero.
  for (int i = 2; i <= 15; ++i) {
    EXPECT_EQ(GetField<std::int16_t>(b.data(), 652 + 4 * (i - 1)), 285 * i - 2565);
    EXPECT_EQ(GetField<std::int16_t>(b.data(), 652 + 4 * (i - 1) + 2), 285 * i - 2280);
  }
  EXPECT_EQ(GetField<std::int16_t>(b.data(), 652), 0);
  for (std::size_t o = 716; o < 3568; ++o)
    ASSERT_EQ(b[o], 0) << "byte " << o;
}

TEST_F(FileHeaderTest, ResetGivesTheDefaultsOfANewProfile) {
  // Some of these values survive the reset and others do not, so all are set away from their
  // defaults first. The plot mode stays, while the unit CM goes back to METER.
  Header.PlotMode = "Wigglemode";
  Header.DistanceDimension = "CM";
  Header.CmpBinSize = 3;
  Header.OffsetBinSize = 4;
  Header.HeaderTraceCount = 77;
  Header.TraceCount = 5;
  Header.XStart = 9;
  SetStepRecordName(Header.ProcessingFlow[3], "x");
  Header.HeaderCommentLines[2] = "c";
  Settings.ImportFormatName = "RAMAC";
  ResetFileHeaderGlobals();
  const auto& h = Header;
  EXPECT_EQ(h.PlotMode, "Wigglemode");
  EXPECT_EQ(h.DistanceDimension, "METER");
  EXPECT_EQ(h.DistanceUnitLabel, "m");
  EXPECT_EQ(h.TimeDimension, "ns");
  EXPECT_EQ(h.XAxisName, "DISTANCE [METER]");
  EXPECT_EQ(h.YAxisName, "TIME [ns]");
  EXPECT_EQ(h.ProfileDirection, "X");
  EXPECT_EQ(h.ProfileConstantDirection, "Y");
  EXPECT_EQ(h.DataTypeName, "ZERO-OFFSET");
  EXPECT_EQ(h.ShowWiggleText, "LINIE");
  EXPECT_EQ(h.FileNameSpecification, "original name");
  EXPECT_EQ(h.ValueDimension, "AMPLITUDE");
  EXPECT_EQ(h.DataFormatCode, 2);
  EXPECT_EQ(h.WiggleFillMode, 50);
  EXPECT_EQ(h.WiggleScaleNorm, 4);
  EXPECT_EQ(h.WiggleClip, 100);
  EXPECT_EQ(h.HeaderSpareInt1, 1);
  EXPECT_EQ(h.PlotScale, 0.0625f);
  EXPECT_EQ(h.MarkerFlag, 0);
  EXPECT_EQ(h.TraceCount, 0);
  EXPECT_EQ(h.XStart, 0.0);
  EXPECT_EQ(h.ChannelNumber, 1.0f);
  EXPECT_EQ(h.InputScaling, 1.0f);
  EXPECT_EQ(h.TimesliceClassTable[1].Lower, -1995);
  EXPECT_FALSE(StepRecordUsed(h.ProcessingFlow[3]));
  EXPECT_EQ(h.HeaderCommentLines[2], "");
  // Not touched by the reset.
  EXPECT_EQ(h.HeaderTraceCount, 77);
  EXPECT_EQ(h.CmpBinSize, 3.0f);
  EXPECT_EQ(h.OffsetBinSize, 4.0f);

  // The import format decides the time unit, the plot scale and the marker flag, and an empty name
  // has a row of its own.
  struct Case {
    const char* Format;
    const char* Time;
    float PlotScale;
    int Marker;
  };
  // The micro sign is the single byte B5, as in Latin-1, not its two-byte UTF-8 form. The escape
  // ends before the s because s is no hexadecimal digit.
  for (const Case c :
       {Case{"RADAN", "ns", 1.0f, 1}, Case{"NICOLET", "\xB5s", 1.0f, 0}, Case{"SEGY", "ms", 0.0625f, 0},
        Case{"SEG2", "ms", 1.0f, 1}, Case{"", "ms", 1.0f, 0}}) {
    SCOPED_TRACE(c.Format);
    Settings.ImportFormatName = c.Format;
    // Unlike CM above, FOOT is kept by the reset, and the label ft follows from it.
    Header.DistanceDimension = "FOOT";
    ResetFileHeaderGlobals();
    EXPECT_EQ(Header.TimeDimension, c.Time);
    EXPECT_EQ(Header.PlotScale, c.PlotScale);
    EXPECT_EQ(Header.MarkerFlag, c.Marker);
    EXPECT_EQ(Header.DistanceDimension, "FOOT");
    EXPECT_EQ(Header.DistanceUnitLabel, "ft");
  }
}

TEST_F(FileHeaderTest, DefaultAxisTitlesByLanguageAndData) {
  struct Case {
    int Language;
    const char* Dist;
    const char* Time;
    const char* TypeName;
    int Type;
    const char* X;
    const char* Y;
  };
  // Language 0 is English and 1 is German, while 2 mixes them: the distance title is German and
  // the time title English. Titles that count traces carry no unit, and a time slice names a
  // distance on both axes.
  const Case cases[] = {
      {0, "METER", "ns", "ZERO-OFFSET", 0, "DISTANCE [METER]", "TIME [ns]"},
      {1, "METER", "ns", "ZERO-OFFSET", 0, "ENTFERNUNG [METER]", "ZEIT [ns]"},
      {2, "CM", "ms", "ZERO-OFFSET", 0, "ENTFERNUNG [CM]", "TIME [ms]"},
      {0, "TRACENR.", "ns", "ZERO-OFFSET", 0, "LOCATIONNUMBER", "TIME [ns]"},
      {1, "SPURNR.", "ns", "ZERO-OFFSET", 0, "LOKATIONSNUMMER", "ZEIT [ns]"},
      {0, "METER", "METER", "AKUSTIKLOG", 0, "DEPTH [METER]", "Z [METER]"},
      {1, "METER", "METER", "AKUSTIKLOG", 0, "TIEFE [METER]", "Z [METER]"},
      {0, "METER", "ns", "timeslice", 4, "X-DISTANCE [METER]", "Y-DISTANCE [METER]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    Settings.AxisLanguage = c.Language;
    Header.DistanceDimension = c.Dist;
    Header.TimeDimension = c.Time;
    Header.DataTypeName = c.TypeName;
    Header.DataType = c.Type;
    SetDefaultXAxisName();
    SetDefaultYAxisName();
    EXPECT_EQ(Header.XAxisName, c.X);
    EXPECT_EQ(Header.YAxisName, c.Y);
  }

  // The units METER and ns are left over from the last case above. True puts the frequency title
  // on the X axis with the distance unit, false on the Y axis with the time unit. Language 2 uses
  // the German word.
  Header.DataType = 0;
  Settings.AxisLanguage = 0;
  SetFrequencyAxisName(true);
  EXPECT_EQ(Header.XAxisName, "FREQUENCY [METER]");
  Settings.AxisLanguage = 1;
  SetFrequencyAxisName(false);
  EXPECT_EQ(Header.YAxisName, "FREQUENZ [ns]");
  Settings.AxisLanguage = 2;
  SetFrequencyAxisName(false);
  EXPECT_EQ(Header.YAxisName, "FREQUENZ [ns]");
}

TEST_F(FileHeaderTest, UserYAxisTitleSurvivesTheTimeUnitDefault) {
  Header.UserYAxisName = true;
  // The flag alone does not keep a title: the text comes from PlotSettings, and once that is empty
  // the default returns although the flag is still set.
  PlotSettings.UserYAxisText = "TWO-WAY TIME";
  Settings.ImportFormatName = "RADAN";
  SetTimeDimensionFromImportFormat();
  EXPECT_EQ(Header.YAxisName, "TWO-WAY TIME");
  PlotSettings.UserYAxisText.clear();
  SetTimeDimensionFromImportFormat();
  EXPECT_EQ(Header.YAxisName, "TIME [ns]");
}

TEST_F(FileHeaderTest, ParameterFileNamingRule) {
  struct Case {
    const char* Data;
    const char* Parameter;
  };
  // A name ending in .dat, in either case, gets .PAR; otherwise the last character becomes R.
  // Names that already end in R map to themselves, which the refusal of such data files builds on.
  for (const Case c : {Case{"/p/ROHDATA/LINE1.dat", "/p/ROHDATA/LINE1.PAR"}, Case{"LINE1.DAT", "LINE1.PAR"},
                       Case{"/p/PROCDATA/LINE1.05t", "/p/PROCDATA/LINE1.05R"}, Case{"LINE1.05T", "LINE1.05R"},
                       Case{"X.PAR", "X.PAR"}, Case{"X.05R", "X.05R"}, Case{"T", "R"}, Case{"", ""}}) {
    EXPECT_EQ(ParameterFileNameOf(c.Data), c.Parameter) << c.Data;
  }
}

TEST_F(FileHeaderTest, ReadHeaderOfDataFileUsesTheDerivedName) {
  Header.TraceCount = 17;
  WriteCurrentHeader(dir.file("LINE1.PAR"));
  Header = THeaderGlobals{};
  // The slot only holds the data file name. Reading derives the parameter file name from it and
  // leaves that name in both globals checked below.
  Header.DataFileNames[2] = dir.file("LINE1.dat");
  ReadHeaderOfDataFile(2);
  EXPECT_FALSE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.ParameterFileName, dir.file("LINE1.PAR"));
  EXPECT_EQ(Header.FourthParameterFileName, dir.file("LINE1.PAR"));
  EXPECT_EQ(Header.TraceCount, 17);

  // The name is found case-blind.
  Header = THeaderGlobals{};
  // The file on disk is LINE1.PAR, while the derived name starts with line1.
  Header.DataFileNames[1] = dir.file("line1.DAT");
  ReadHeaderOfDataFileKeepDisplay(1);
  EXPECT_FALSE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.TraceCount, 17);

  // An empty slot does nothing.
  Header = THeaderGlobals{};
  // Returning before the read begins leaves HeaderReadStarted false, so an empty slot can be told
  // from a failed read.
  ReadHeaderOfDataFile(3);
  EXPECT_FALSE(Header.HeaderReadStarted);
  EXPECT_TRUE(Header.ParameterFileName.empty());
}

TEST_F(FileHeaderTest, DataFileThatWouldBeItsOwnParameterFileIsRefused) {
  const std::string data = dir.file("X.05R");
  const std::vector<unsigned char> traces(300, 0x5A);
  WriteAllBytes(data, traces);
  Header.ParameterFileName = dir.file("OTHER.PAR");
  // The name ends in R, so the derived parameter file would be the data file itself. The refusal
  // comes before ParameterFileName is changed, and the earlier name stays.
  Header.DataFileNames[1] = data;
  ReadHeaderOfDataFile(1);
  EXPECT_TRUE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.ParameterFileName, dir.file("OTHER.PAR"));
  EXPECT_EQ(platform::Dialogs::LastText(), "data file has no parameterfile of its own: " + data);

  // Nor does a write ever replace a data file of a display slot.
  platform::Dialogs::Reset();
  // The data file is still in slot 1, so this target is refused. The second name is written all
  // the same, but the result is false because one of the two failed.
  Header.ParameterFileName = data;
  Header.SecondParameterFileName = dir.file("SECOND.PAR");
  EXPECT_FALSE(WriteFileHeaderRecord(true));
  EXPECT_TRUE(Header.HeaderWriteFailed);
  EXPECT_EQ(ReadAllBytes(data), traces);
  EXPECT_EQ(ReadAllBytes(dir.file("SECOND.PAR")).size(), 3568u);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Text, "parameterfile would overwrite a data file: " + data);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);

  // Also the output data file of a step, found case-blind.
  TraceIo.OutputDataFileName = dir.file("OUT.05T");
  WriteAllBytes(dir.file("OUT.05T"), traces);
  // With the slot empty, the protection now rests on OutputDataFileName alone. The target differs
  // from it in case, so an exact comparison would let the write through.
  Header.DataFileNames[1].clear();
  Header.OutputParameterFileName = dir.file("out.05t");
  EXPECT_FALSE(WriteFileHeaderRecord(false));
  EXPECT_EQ(ReadAllBytes(dir.file("OUT.05T")), traces);
}

TEST_F(FileHeaderTest, WriteWithTheFlagGoesToBothNames) {
  Header.TraceCount = 3;
  Header.ParameterFileName = dir.file("MESSROH.PAR");
  Header.SecondParameterFileName = dir.file("LINE.PAR");
  // With the flag set this name is ignored, and no file may appear under it.
  Header.OutputParameterFileName = dir.file("NOT.PAR");
  ASSERT_TRUE(WriteFileHeaderRecord(true));
  EXPECT_FALSE(Header.HeaderWriteFailed);
  EXPECT_EQ(ReadAllBytes(dir.file("MESSROH.PAR")), ReadAllBytes(dir.file("LINE.PAR")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("NOT.PAR")));
  // The number is the first character of the path minus 64, which gives 3 for C. For a slash, 47 -
  // 64 wraps in eight bits to 239.
  EXPECT_EQ(Header.ProjectDriveNumber, static_cast<std::uint8_t>('/' - 64));
}

TEST_F(FileHeaderTest, DiskSpaceCheck) {
  const std::string target = dir.file("D.PAR");
  WriteAllBytes(target, {1, 2, 3});
  Header.OutputParameterFileName = target;
  Settings.CheckDiskSpace = true;

  struct Case {
    std::optional<std::uint64_t> Free;
    bool Written;
  };
  // The free space must exceed the 3568 bytes of the record: 3568 is too little, 3569 is enough.
  // Unknown space counts as too little while the check is on.
  for (const Case c : {Case{std::nullopt, false}, Case{3568, false}, Case{3569, true}}) {
    SCOPED_TRACE(c.Free ? std::to_string(*c.Free) : "unknown");
    // Three bytes again in each round, so the size afterwards tells whether the old file was left
    // alone or replaced.
    WriteAllBytes(target, {1, 2, 3});
    platform::Dialogs::Reset();
    platform::SetFreeSpaceOverride(c.Free);
    EXPECT_EQ(WriteFileHeaderRecord(false), c.Written);
    EXPECT_EQ(Header.HeaderWriteFailed, !c.Written);
    EXPECT_EQ(ReadAllBytes(target).size(), c.Written ? 3568u : 3u);
    EXPECT_EQ(platform::Dialogs::LastText(), c.Written ? "" : "not enough space on disk for parameter file ");
  }

  // With the check off, space that cannot be determined is no obstacle.
  Settings.CheckDiskSpace = false;
  platform::SetFreeSpaceOverride(std::nullopt);
  EXPECT_TRUE(WriteFileHeaderRecord(false));
  EXPECT_EQ(ReadAllBytes(target).size(), 3568u);
}

TEST_F(FileHeaderTest, FailedWriteIsReported) {
  // The folder does not exist and the writer does not create it, so this write fails on its own
  // while the first name is still written.
  const std::string bad = dir.file("missing/folder/F.PAR");
  Header.ParameterFileName = dir.file("GOOD.PAR");
  Header.SecondParameterFileName = bad;
  EXPECT_FALSE(WriteFileHeaderRecord(true));
  EXPECT_TRUE(Header.HeaderWriteFailed);
  EXPECT_EQ(ReadAllBytes(dir.file("GOOD.PAR")).size(), 3568u);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Text, "error during writing parameterfile " + bad);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Buttons, static_cast<unsigned>(platform::mbAbort));

  // A rewrite that succeeds replaces the file whole and leaves no scratch file.
  Header.TraceCount = 9;
  // An empty second name is skipped and counts as no failure. One file in the folder afterwards
  // also shows that the failed write left nothing behind.
  Header.SecondParameterFileName.clear();
  EXPECT_TRUE(WriteFileHeaderRecord(true));
  EXPECT_FALSE(Header.HeaderWriteFailed);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
    ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(FileHeaderTest, ReadFailures) {
  // No primary name: failed, nothing shown.
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_TRUE(Header.HeaderReadFailed);
  EXPECT_TRUE(Header.HeaderReadStarted);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());

  // A file slot outside 0..3 or with an empty name reads nothing and is no failure.
  Header.ParameterFileName = dir.file("P.PAR");
  // P.PAR does not exist, so a successful result proves that the primary name was not tried in
  // place of the unusable slot.
  ReadFileHeaderRecord(1, 0, 5);
  EXPECT_FALSE(Header.HeaderReadFailed);
  ReadFileHeaderRecord(1, 0, 2);
  EXPECT_FALSE(Header.HeaderReadFailed);

  // A missing file: message, failed, globals unchanged.
  Header.TraceCount = 42;
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_TRUE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.TraceCount, 42);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading parameterfile " + dir.file("P.PAR"));
  platform::Dialogs::Reset();
  // Switching the messages off hides the dialog only; the failure is still reported in the flag.
  Header.ShowHeaderReadErrors = false;
  ReadFileHeaderRecord(1, 0, 0);
  EXPECT_TRUE(Header.HeaderReadFailed);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());

  // Slot 2 is read from the third name.
  Header.TraceCount = 8;
  WriteCurrentHeader(dir.file("THIRD.PAR"));
  // Cleared between writing and reading, so the 8 can only come from the file.
  Header.TraceCount = 0;
  Header.ThirdParameterFileName = dir.file("THIRD.PAR");
  ReadFileHeaderRecord(1, 0, 2);
  EXPECT_FALSE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.TraceCount, 8);

  // An empty file reads as a cleared legacy record without complaint.
  WriteAllBytes(dir.file("EMPTY.PAR"), {});
  ReadAs(dir.file("EMPTY.PAR"), 0);
  EXPECT_FALSE(Header.HeaderReadFailed);
  EXPECT_EQ(Header.TraceCount, 0);
}

TEST_F(FileHeaderTest, CoordinateRanges) {
  Header.XStart = 1, Header.XEnd = 2, Header.YStart = 3, Header.YEnd = 4, Header.ZStart = 5, Header.ZEnd = 6;
  // Both start at -1 so that a call that leaves them alone can be recognised.
  double s = -1, e = -1;
  Header.ProfileDirection = "y";
  GetProfileCoordinateRange(s, e);
  EXPECT_EQ(s, 3.0);
  EXPECT_EQ(e, 4.0);
  SetProfileCoordinateRange(10, 20);
  EXPECT_EQ(Header.YStart, 10.0);
  EXPECT_EQ(Header.YEnd, 20.0);
  Header.ProfileConstantDirection = "Z";
  // The shift moves both ends by the same amount, from 5 and 6 to 5.5 and 6.5, and keeps the
  // length.
  ShiftConstantCoordinateRange(0.5f);
  EXPECT_EQ(Header.ZStart, 5.5);
  EXPECT_EQ(Header.ZEnd, 6.5);
  GetConstantCoordinateRange(s, e);
  EXPECT_EQ(s, 5.5);
  SetConstantCoordinateRange(0, 1);
  EXPECT_EQ(Header.ZEnd, 1.0);
  // Another letter leaves everything unchanged.
  Header.ProfileDirection = "Q";
  s = e = -1;
  GetProfileCoordinateRange(s, e);
  EXPECT_EQ(s, -1.0);
  SetProfileCoordinateRange(100, 200);
  EXPECT_EQ(Header.XStart, 1.0);
  EXPECT_EQ(Header.YStart, 10.0);
  EXPECT_EQ(Header.ZStart, 0.0);
}

TEST_F(FileHeaderTest, TraceIncrementFromCoordinates) {
  struct Case {
    const char* Along;
    const char* Across;
    int Traces;
    float Expected;
  };
  Header.XStart = 0, Header.XEnd = 30, Header.YStart = 0, Header.YEnd = 40, Header.ZStart = 0,
  Header.ZEnd = 8;
  // The distance between the ends is divided by the gaps, one fewer than the traces: the root of
  // 30² + 40² is 50, and 50 / 10 = 5. An unknown letter adds nothing, and the same letter twice
  // counts once, so X with X gives 30 / 10 = 3. A single trace has no gap and gives 0.
  for (const Case c : {Case{"X", "Y", 11, 5.0f}, Case{"X", "Q", 11, 3.0f}, Case{"X", "X", 11, 3.0f},
                       Case{"Q", "Z", 9, 1.0f}, Case{"Y", "X", 2, 50.0f}, Case{"X", "Y", 1, 0.0f}}) {
    SCOPED_TRACE(std::string(c.Along) + c.Across);
    Header.ProfileDirection = c.Along;
    Header.ProfileConstantDirection = c.Across;
    Header.TraceIncrement = -1;
    ComputeTraceIncrementFromCoordinates(c.Traces);
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.Expected);
  }
}

TEST_F(FileHeaderTest, CommentMarkerText) {
  Settings.ProjectDirectory = dir.str();
  // Trailing blanks are dropped from the first line, but the second, a lone blank, has to survive
  // as one blank instead of becoming empty.
  testsupport::WriteText(dir.file("COMMENT.FIL"), "pipe crossing   \r\n \r\nend\r\n");
  struct Case {
    int Code;
    const char* Text;
  };
  // Code 101 means the first line, 102 the second and so on. A code beyond the last line, or one
  // of 100 or less, clears the text.
  for (const Case c : {Case{101, "pipe crossing"}, Case{102, " "}, Case{103, "end"}, Case{104, ""},
                       Case{100, ""}, Case{5, ""}}) {
    std::string text = "old";
    ReadCommentMarkerText(text, c.Code);
    EXPECT_EQ(text, c.Text) << c.Code;
  }
  std::filesystem::remove(dir.file("COMMENT.FIL"));
  // A missing file also replaces the old text by an empty one, and it does so without a message.
  std::string text = "old";
  ReadCommentMarkerText(text, 101);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

} // namespace
