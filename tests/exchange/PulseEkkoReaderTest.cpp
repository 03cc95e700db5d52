/*
 * Checks the import of PulseEkko profiles, a text header paired with a binary .DT1 file, by
 * calling the reader's functions directly. Most tests write small files into dir, set options in
 * ConversionRun, then call either the header text reader alone or ReadHeaders followed by ReadAll.
 * That order matters, because the header phase settles the sample count and leaves the data file
 * open for the trace phase. Results arrive in shared globals such as Header, ConversionRun and
 * Dialogs, so tests that run several imports call SetUp between them to start each from fresh
 * values.
 */
#include "exchange/PulseEkkoReader.h"

#include "PulseEkkoBytes.h"
#include "ReaderTestFixture.h"

#include "datafile/FileHeader.h"
#include "datafile/TraceRecord.h"
#include "exchange/ImportReaderState.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

using platform::Dialogs;
using testsupport::TempDir;

namespace {

using importtest::Bytes;
using importtest::ClassicHd;
using importtest::Dt1Trace;
using importtest::Key;
using importtest::PutFloat;

class PulseEkkoReaderTest : public importtest::ImportReaderTest {
protected:
  void SetUp() override {
    ImportReaderTest::SetUp();
    // Must agree with Dt1Trace::words, which is true by default: the option tells the reader to
    // take two bytes per sample, and FloatSamples switches both.
    ConversionRun.Dialog.ReadTraceHeader = true; // "16 bit data"
  }

  // Reads a header text as the engine's header phase does.
  void ReadHd(const std::string& text, bool startTime = false, bool coordinates = false,
              bool increment = false) {
    // The sample count goes into ConversionRun.SampleCount by reference. The ASSERT leaves only
    // this helper when the file can't be opened; the calling test goes on.
    const std::string name = dir.file("LINE.HD");
    testsupport::WriteText(name, text);
    platform::TTextReader reader;
    ASSERT_TRUE(reader.Open(name));
    ReadPulseEkkoHdFile(reader, ConversionRun.SampleCount, startTime, coordinates, increment);
  }
  void WriteDt1(const std::vector<Dt1Trace>& traces, const std::string& name = "LINE.DT1") {
    Bytes file;
    for (const auto& t : traces) {
      Bytes b = t.Build();
      file.insert(file.end(), b.begin(), b.end());
    }
    testsupport::WriteAllBytes(dir.file(name), file);
  }
  // The flag starts as true, so a reader that returns without clearing it counts as failed. Either
  // file of the pair may be named, since the reader works out the other one.
  bool ReadHeaders(const std::string& chosen = "LINE.DT1") {
    bool failed = true;
    ReadPulseEkkoHeaders(dir.file(chosen), failed);
    return !failed;
  }
  struct Trace {
    TTraceHeaderRecord header;
    std::vector<float> samples;
  };
  // Collects traces until the reader reports failure, which is also how the end of the file shows.
  // Each trace is copied out of the shared header and sample buffers before the next read can
  // overwrite them.
  std::vector<Trace> ReadAll() {
    return ReadEveryTrace(
        [] {
          bool failed = false;
          ReadPulseEkkoTrace(false, failed);
          return !failed;
        },
        [] {
          return Trace{TraceIo.TraceHeader(), CurrentSamples()};
        });
  }
};

} // namespace

TEST_F(PulseEkkoReaderTest, ClassicAndSpacedHeaders) {
  for (const std::string separator : {"", " "}) {
    for (bool startTime : {false, true}) {
      // The framework has already run SetUp once; calling it again clears the header and the
      // dialogs that the previous combination filled.
      SetUp();
      // A value that differs from the file's 0.1 proves that the step size really replaces it.
      Header.TraceIncrement = 7;
      ReadHd(ClassicHd("500", "0.1", separator), startTime, false, true);
      EXPECT_EQ(Header.TraceCount, 120);
      EXPECT_EQ(Header.SamplesPerTrace, 500);
      EXPECT_EQ(ConversionRun.SampleCount, 500);
      // The interval is the time window over the points, 250 / 500 = 0.5. Time zero lies at point
      // 20, so with the start time option on, StartTime is -20 * 0.5 = -10; with it off, it stays
      // 0.
      EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
      EXPECT_FLOAT_EQ(Header.TimeRange, 250.0f);
      EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.1f);
      EXPECT_FLOAT_EQ(Header.NominalFrequency, 100.0f);
      EXPECT_FLOAT_EQ(Header.SRDistance, 1.0f);
      EXPECT_DOUBLE_EQ(Header.StartTime, startTime ? -10.0 : 0.0);
      EXPECT_EQ(Header.HeaderCommentLines[0], "1234 ");
      EXPECT_TRUE(Dialogs::Shown().empty());
      // The text lines fill comment parts of 20 characters (the spaced
      // layout's separator lines count as text lines too).
      if (!separator.empty()) continue;
      // The second text line has 43 characters and spreads over three parts of 20, 20 and 3. One
      // blank is added behind each text line, which is why the last part reads "0)  " with two
      // blanks.
      EXPECT_EQ(Header.HeaderCommentLines[1], "Data Collected with ");
      EXPECT_EQ(Header.HeaderCommentLines[2], "pE PRO (2011-00114-0");
      EXPECT_EQ(Header.HeaderCommentLines[3], "0)  ");
      EXPECT_EQ(Header.HeaderCommentLines[4], "2017-04-10 ");
    }
  }
}

TEST_F(PulseEkkoReaderTest, TraceIncrementAndCoordinateOptions) {
  // A negative step is made positive; the warning comes when the entered
  // coordinates run the other way.
  Header.ProfileDirection = "x";
  // The entered range rises from 0 to 10 while the file's step is -0.1, so the directions disagree
  // and one warning is due. With 10 to 0 below they agree and the sign is dropped silently.
  Header.XStart = 0;
  Header.XEnd = 10;
  ReadHd(ClassicHd("500", "-0.1"), false, false, true);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.1f);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kPulseEkkoNegativeIncrementMessage);

  SetUp();
  Header.XStart = 10;
  Header.XEnd = 0;
  ReadHd(ClassicHd("500", "-0.1"), false, false, true);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.1f);
  EXPECT_TRUE(Dialogs::Shown().empty());

  // "read coordinates": the positions become the profile's range.
  SetUp();
  // Both options are on, yet TraceIncrement stays 0: once the coordinates are read from the file,
  // the step size is not used.
  ReadHd(ClassicHd(), false, true, true);
  EXPECT_DOUBLE_EQ(Header.XStart, 0.0);
  EXPECT_NEAR(Header.XEnd, 11.9, 1e-12);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.0f);

  SetUp();
  Header.ProfileDirection = "X";
  // For DataType 5 with direction "Z" the file's range goes to the y coordinates, so YEnd becomes
  // 11.9 and ZEnd keeps 0.
  Header.DataType = 5; // borehole data run along y
  Header.ProfileDirection = "Z";
  ReadHd(ClassicHd(), false, true, false);
  EXPECT_NEAR(Header.YEnd, 11.9, 1e-12);
  EXPECT_DOUBLE_EQ(Header.ZEnd, 0.0);

  // Neither option: no trace increment from the file.
  SetUp();
  ReadHd(ClassicHd());
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.0f);
}

TEST_F(PulseEkkoReaderTest, UnreadableKeyBlock) {
  // Preset to 3 to show that a key block that can't be read sets the increment back to 0, even
  // though the increment option is off.
  Header.TraceIncrement = 3;
  ReadHd("line one\r\nline two\r\n" + Key("NUMBER OF TRACES   =", " many") + "\r\n", true, false, false);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.0f);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kPulseEkkoHeaderReadMessage);
  EXPECT_EQ(Dialogs::Shown()[0].Type, platform::TMsgDlgType::Information);

  SetUp();
  // Without any key line there is nothing that could fail to parse, so this text passes without a
  // message, unlike the unreadable value above.
  ReadHd("no key block at all\r\n");
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(PulseEkkoReaderTest, TracesWithHeaderFieldsMarkersAndScaling) {
  std::vector<std::string> asked;
  // Stands in for the comment lookup: it records each text it is asked about and returns 105, a
  // number the test can recognise as the marker of trace 2.
  ConversionRun.LookupMarkerCommentCode = [&](std::string& text, const std::string&) {
    asked.push_back(text);
    return 105;
  };
  testsupport::WriteText(dir.file("LINE.HD"), ClassicHd("4"));
  Dt1Trace a;
  a.position = 2.5f;
  a.topography = 101.25f;
  a.timeOfDay = 3600.5f;
  a.samples = {1, -2, 300, -32768};
  Dt1Trace b = a;
  b.number = 2;
  b.position = 1e25f; // absurd: 0
  b.commentFlag = 1;
  // Appending '\0' as a char keeps the zero byte inside the string, where a literal "pipe\0line"
  // would end at it. The reader is expected to drop that byte and look up "pipeline".
  b.comment = std::string("pipe") + '\0' + "line";
  b.samples = {5, 6, 7, 8};
  WriteDt1({a, b});
  Header.InputScaling = 0.5f;
  ASSERT_TRUE(ReadHeaders());
  // The header phase must leave the data file at its start, since the first trace record begins at
  // byte 0.
  EXPECT_EQ(ConversionRun.InputFile.PositionBytes(), 0);
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 2u);
  // Words are signed and multiplied by InputScaling, so -32768 * 0.5 gives -16384. Reading them as
  // unsigned would turn -2 into 65534.
  EXPECT_EQ(t[0].samples, (std::vector<float>{0.5f, -1.0f, 150.0f, -16384.0f}));
  EXPECT_EQ(t[1].samples, (std::vector<float>{2.5f, 3.0f, 3.5f, 4.0f}));
  // The unary plus yields a temporary value, so the macro binds no reference to the field inside
  // the record.
  EXPECT_EQ(+t[0].header.TraceNumber, 1);
  EXPECT_EQ(+t[0].header.SampleCount, 4);
  EXPECT_EQ(+t[0].header.EnsembleNumber, 1);
  EXPECT_DOUBLE_EQ(+t[0].header.Distance, 2.5);
  EXPECT_DOUBLE_EQ(+t[0].header.ShotZ, 101.25);
  EXPECT_DOUBLE_EQ(+t[0].header.ReceiverZ, 101.25);
  EXPECT_DOUBLE_EQ(+t[0].header.TimeCollect, 3600.5);
  EXPECT_EQ(+t[0].header.Marker, 0);
  EXPECT_DOUBLE_EQ(+t[1].header.Distance, 0.0);
  EXPECT_EQ(+t[1].header.Marker, 105);
  // One entry only: the first trace has comment flag 0 and must not trigger a lookup.
  EXPECT_EQ(asked, (std::vector<std::string>{"pipeline"}));
}

TEST_F(PulseEkkoReaderTest, FloatSamples) {
  // Goes with words = false below, so that both sides use four-byte floats. The value 1e6 would
  // not fit into a 16-bit word.
  ConversionRun.Dialog.ReadTraceHeader = false;
  testsupport::WriteText(dir.file("LINE.HD"), ClassicHd("3"));
  Dt1Trace a;
  a.words = false;
  a.samples = {1.25f, -7.5f, 1e6f};
  WriteDt1({a, a});
  ASSERT_TRUE(ReadHeaders("LINE.hd")); // the header file may be chosen, in any case
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].samples, (std::vector<float>{1.25f, -7.5f, 1e6f}));
}

TEST_F(PulseEkkoReaderTest, WithoutHeaderFileTheFirstRecordDecides) {
  Dt1Trace a;
  a.points = 3;
  // The interval comes from the record itself, 30 / 3 points = 10. The second window of 99 differs
  // clearly, so a reader that took the wrong one would give 33.
  a.window = 30; // value 7; value 9 is used only without it
  a.window2 = 99;
  a.samples = {1, 2, 3};
  WriteDt1({a, a});
  // The reader asks whether to go on without a header file, and the queued answer must be in place
  // before the call. Ok goes on; Cancel further down fails the import and closes the data file.
  Dialogs::QueueAnswer(platform::mrOk);
  ASSERT_TRUE(ReadHeaders());
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, kPulseEkkoNoHeaderFileMessage);
  EXPECT_TRUE(ConversionRun.TraceIncrementMissing);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_FLOAT_EQ(Header.TimeRange, 30.0f);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 10.0f);
  EXPECT_EQ(ReadAll().size(), 2u);

  SetUp();
  a.window = 0;
  WriteDt1({a});
  Dialogs::QueueAnswer(platform::mrOk);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_FLOAT_EQ(Header.TimeRange, 99.0f);

  SetUp();
  Dialogs::QueueAnswer(platform::mrCancel);
  EXPECT_FALSE(ReadHeaders());
  EXPECT_FALSE(ConversionRun.InputFile.IsOpen());
}

TEST_F(PulseEkkoReaderTest, MoreThan65000PointsKeepTheFirst65000) {
  testsupport::WriteText(dir.file("LINE.HD"), ClassicHd("70000"));
  Dt1Trace a;
  a.samples.assign(70000, 1);
  // The last sample that is kept gets a value of its own, so a loss or shift at the limit of 65000
  // shows up.
  a.samples[64999] = 9;
  Dt1Trace b = a;
  // Reading 4 as the first sample of trace 2 proves that the 5000 dropped samples of trace 1,
  // 10000 bytes, are skipped. That is why SampleCount keeps 70000 while SamplesPerTrace is cut to
  // 65000.
  b.samples[0] = 4;
  WriteDt1({a, b});
  ASSERT_TRUE(ReadHeaders());
  EXPECT_EQ(Header.SamplesPerTrace, 65000);
  EXPECT_EQ(ConversionRun.SampleCount, 70000);
  // The time window of the file spans its 70000 samples.
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 250.0f / 70000);
  EXPECT_FLOAT_EQ(Header.TimeRange, 65000 * (250.0f / 70000));
  auto t = ReadAll();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_FLOAT_EQ(t[0].samples[64999], 9.0f);
  EXPECT_FLOAT_EQ(t[1].samples[0], 4.0f);
}

TEST_F(PulseEkkoReaderTest, MissingShortAndCutFiles) {
  // No data file.
  testsupport::WriteText(dir.file("LINE.HD"), ClassicHd("4"));
  EXPECT_FALSE(ReadHeaders("LINE.HD"));
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text, "error during assigning import file " + dir.file("LINE.DT1"));

  // A data file without one whole record.
  SetUp();
  // 100 bytes are less than the 128 of a record's header alone.
  testsupport::WriteAllBytes(dir.file("LINE.DT1"), Bytes(100, 0));
  EXPECT_FALSE(ReadHeaders("LINE.HD"));
  EXPECT_EQ(Dialogs::LastText(), kPulseEkkoNoTracesMessage);

  // No sample count in either file.
  SetUp();
  // The header file written above gives 4 points and has to go, or the sample count would be
  // known. The default record holds 0 points, so neither source supplies one.
  std::filesystem::remove(dir.file("LINE.HD"));
  WriteDt1({Dt1Trace{}});
  Dialogs::QueueAnswer(platform::mrOk);
  EXPECT_FALSE(ReadHeaders());
  EXPECT_EQ(Dialogs::LastText(), kPulseEkkoNoSamplesMessage);

  // The second record ends early.
  SetUp();
  testsupport::WriteText(dir.file("LINE.HD"), ClassicHd("4"));
  Dt1Trace a;
  a.samples = {1, 2, 3, 4};
  WriteDt1({a, a});
  // A record is 128 bytes plus 4 words of 2, so two take 272 bytes and the file keeps 269. Trace 2
  // lacks its last 3 bytes: it is reported and dropped, and trace 1 still counts.
  std::filesystem::resize_file(dir.file("LINE.DT1"), 2 * (128 + 8) - 3);
  ASSERT_TRUE(ReadHeaders());
  EXPECT_EQ(ReadAll().size(), 1u);
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::Shown()[0].Text,
            "PulseEkko-file ends within trace 2 - the incomplete trace is not imported");
}

TEST_F(PulseEkkoReaderTest, FilePairing) {
  struct Case {
    const char* chosen;
    const char* header;
    const char* data;
  } cases[] = {
      {"/d/LINE01.HD", "/d/LINE01.HD", "/d/LINE01.DT1"},
      {"/d/line01.hd", "/d/line01.hd", "/d/line01.DT1"},
      {"/d/LINE01.DT1", "/d/LINE01.HD", "/d/LINE01.DT1"},
      {"/d/a.b/LINE", "/d/a.b/LINE.HD", "/d/a.b/LINE"},
  };
  for (const Case& c : cases) {
    std::string header, data;
    PulseEkkoFileNames(c.chosen, header, data);
    EXPECT_EQ(header, c.header) << c.chosen;
    EXPECT_EQ(data, c.data) << c.chosen;
  }
}

// Real files: trace count, samples, interval and samples of trace 1 as
// independent readers give them (REFERENCE_VALUES.txt of the samples folder).
TEST_F(PulseEkkoReaderTest, RealSampleFilesMatchTheReferenceValues) {
  const std::string root = testsupport::SamplesDirectory();
  // A missing folder skips the test, since the samples are optional. Once the folder exists, a
  // missing listed file is a failure, but the loop still goes on to the others.
  if (root.empty()) GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  struct Case {
    const char* file;
    int traces, samples;
    float dt;
    std::vector<float> first;
    int midStart;
    std::vector<float> mid;
  } cases[] = {
      {"dt1/NSGeophysics+GPRPy/ComOffs/XLINE00.DT1",
       531,
       1500,
       0.8f,
       {-279, -286, -143, 557},
       750,
       {-153, -148, -135, -131}},
      {"dt1/emanuelhuber+RGPR/2014_04_25_frenke/rawGPR/CMP.DT1",
       40,
       1000,
       0.4f,
       {-1118, -1200, -1160, -1217},
       500,
       {941, 887, 922, 906}},
      {"dt1/emanuelhuber+RGPR/2014_04_25_frenke/rawGPR/LINE01.DT1",
       46,
       1000,
       0.4f,
       {-709, -858, -858, -764},
       500,
       {-831, -794, -771, -916}},
  };
  for (const Case& c : cases) {
    const std::string path = root + "/" + c.file;
    if (!std::filesystem::exists(path)) {
      ADD_FAILURE() << "sample missing: " << path;
      continue;
    }
    SetUp();
    bool failed = true;
    ReadPulseEkkoHeaders(path, failed);
    ASSERT_FALSE(failed) << c.file << ": " << Dialogs::LastText();
    EXPECT_EQ(Header.TraceCount, c.traces) << c.file;
    EXPECT_EQ(Header.SamplesPerTrace, c.samples) << c.file;
    EXPECT_FLOAT_EQ(Header.TimeIncrement, c.dt) << c.file;
    auto t = ReadAll();
    EXPECT_EQ(static_cast<int>(t.size()), c.traces) << c.file;
    EXPECT_TRUE(Dialogs::Shown().empty()) << c.file << ": " << Dialogs::LastText();
    ASSERT_FALSE(t.empty());
    ExpectReferenceSamples(t[0].samples, c.first, c.midStart, c.mid, c.file);
    TearDown();
  }

  // A header whose data file is not among the samples: the header alone.
  const std::string hd = root + "/dt1/dlilien+ImpDAR/input_data/test_pe.HD";
  // Without this header the test ends quietly; the cases above have already been checked.
  if (!std::filesystem::exists(hd)) return;
  SetUp();
  platform::TTextReader reader;
  ASSERT_TRUE(reader.Open(hd));
  ReadPulseEkkoHdFile(reader, ConversionRun.SampleCount, true, false, true);
  EXPECT_EQ(Header.TraceCount, 2771);
  EXPECT_EQ(Header.SamplesPerTrace, 3000);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.1f);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1.0f);
  EXPECT_FLOAT_EQ(Header.NominalFrequency, 500.0f);
  EXPECT_FLOAT_EQ(Header.SRDistance, 0.1f);
  EXPECT_NEAR(Header.StartTime, -31.348, 1e-4);
}
