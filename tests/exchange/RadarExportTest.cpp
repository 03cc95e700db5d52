// The radar and instrument writers of the export: their byte and text
// layouts, and the round trip through the program's own readers of the
// formats it imports.
#include "ImportFixture.h"

#include "exchange/BgrEmrExport.h"
#include "exchange/ImportReport.h"
#include "exchange/RadarExport.h"

#include <cstring>
#include <sstream>

using namespace importtest;
using platform::Dialogs;

namespace {

// Reads width bytes with the lowest first, going from the top byte down. The sign is not extended:
// FF FF read with width 2 gives 65535, so callers cast to the signed type where negative values
// can occur.
std::int64_t Le(const Bytes& b, std::size_t at, int width) {
  std::uint64_t v = 0;
  for (int k = width - 1; k >= 0; --k)
    v = v << 8 | b[at + static_cast<std::size_t>(k)];
  return static_cast<std::int64_t>(v);
}
// The bytes are taken in the order of the machine, which matches the files on a little-endian one;
// memcpy allows any offset without an alignment rule.
float LeFloat(const Bytes& b, std::size_t at) {
  float f;
  std::memcpy(&f, &b[at], 4);
  return f;
}

// Returns just the pieces that are closed by the terminator: "a\r\nb" gives one line, and b is
// dropped. The line counts in the tests therefore also prove that the last line is terminated.
std::vector<std::string> TextLines(const std::string& file, const std::string& end = "\r\n") {
  const Bytes b = testsupport::ReadAllBytes(file);
  const std::string text(b.begin(), b.end());
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
    lines.push_back(text.substr(at, next - at));
  return lines;
}

// Trace and sample count from 1, so Sample(1, 3) is 100 - 21 = 79. The values are whole numbers,
// which integer formats can hold without rounding.
float Sample(int t, int i) { return static_cast<float>(t * 100 - i * 7); }

class RadarExportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    // The input profiles get a folder of their own, apart from the raw files that Reimport
    // deletes.
    std::filesystem::create_directories(dir.path() / "SRC");
  }
  std::string WriteProfile(int traces, int samples, const char* name = "LINE1.DAT",
                           std::function<float(int, int)> sample = Sample,
                           std::function<void(int, TTraceHeaderRecord&)> trace = {}) {
    testsupport::TSyntheticProfile p;
    p.Folder = (dir.path() / "SRC").string();
    p.Samples = samples;
    p.Name = name;
    p.Traces = traces;
    // Many expected values follow from these three: a sampling rate of 1000 / 0.5 = 2000, 1 / 0.25
    // = 4 traces per unit of length, and time zero at 5 / 0.5 = 10 samples.
    p.TimeIncrement = 0.5f;
    p.TraceIncrement = 0.25f;
    p.StartTime = -5;
    p.Sample = std::move(sample);
    p.Trace = std::move(trace);
    p.Parameters = [] {
      Header.TimeDimension = "ns";
      Header.NominalFrequency = 400;
      Header.SRDistance = 0.15f;
    };
    return testsupport::WriteSyntheticProfile(p);
  }
  bool Export(const std::string& format, const std::string& input, const std::string& output,
              const std::string& second = "", float scaling = 1) {
    // An empty second name has to stay empty to mean that there is no side file; Original("")
    // would be the path of the folder itself.
    return ExportRadarFormat(format, input, Original(output), second.empty() ? "" : Original(second), scaling,
                             {});
  }
  // dialogSamples: the samples per trace a format without header needs.
  std::vector<TWrittenTrace> Reimport(const std::string& file, const char* format, int code,
                                      int dialogSamples = 0) {
    // The explicit vector selects the overload for several files, which does the work.
    return Reimport(std::vector<std::string>{file}, format, code, dialogSamples);
  }
  std::vector<TWrittenTrace> Reimport(const std::vector<std::string>& files, const char* format, int code,
                                      int dialogSamples = 0) {
    // Old raw files are removed first, so the profile found at the end can only come from this
    // import.
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    Settings.ImportFormatName = format;
    Header.TimeDimension = "ns";
    // Replaces the count left by the export. With the default of 0, a correct SamplesPerTrace
    // afterwards shows that the import took it from the file.
    Header.SamplesPerTrace = dialogSamples;
    Choose(files);
    EXPECT_TRUE(Run(code)) << Dialogs::LastText();
    // MESSROH.DAT also ends in .DAT but is not the imported profile. If no profile is found, the
    // empty result makes the caller's check of the trace count fail.
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return ReadProfile(Raw(f));
    return {};
  }
};

TEST_F(RadarExportTest, RadanScansArePowersOfTwoWithTheirMarkWords) {
  // Trace 3 holds -32000 at sample 10 for the offset rule.
  const std::string clipped = WriteProfile(
      3, 500, "CLIP.DAT", [](int t, int i) { return t == 3 && i == 10 ? -40000.0f : Sample(t, i); },
      [](int t, TTraceHeaderRecord& h) { h.Marker = t == 2 ? 1 : 0; });
  ASSERT_TRUE(Export("RADAN 16Bit", clipped, "R16.DZT", "", 2));
  Bytes b = testsupport::ReadAllBytes(Original("R16.DZT"));
  // 500 samples are filled up to the next power of two, 512, behind a header of 1024 bytes.
  ASSERT_EQ(b.size(), 1024u + 3 * 512 * 2);
  EXPECT_EQ(Le(b, 0, 2), 255);
  EXPECT_EQ(Le(b, 4, 2), 512);
  EXPECT_EQ(Le(b, 6, 2), 16);
  // Scans per metre, the inverse of the trace increment of 0.25.
  EXPECT_FLOAT_EQ(LeFloat(b, 14), 4.0f);
  EXPECT_FLOAT_EQ(LeFloat(b, 22), -5.0f);
  // The time range covers the filled-up trace: 512 * 0.5 = 256, not 250.
  EXPECT_FLOAT_EQ(LeFloat(b, 26), 256.0f);
  EXPECT_EQ(Le(b, 52, 2), 1);
  // Takes trace and sample numbers from 1, as Sample does, and skips the header.
  const auto word = [&](int t, int i) {
    return Le(b, 1024 + static_cast<std::size_t>((t - 1) * 512 + i - 1) * 2, 2);
  };
  EXPECT_EQ(word(1, 1), 65535);
  // The second word of a scan carries the mark instead of data: 28672 for a trace without a marker
  // and 57600 for trace 2, which has one.
  EXPECT_EQ(word(1, 2), 28672);
  EXPECT_EQ(word(2, 2), 57600);
  EXPECT_EQ(word(1, 3), (2 * Sample(1, 3)) + 32768); // the data scaling applies
  // The sample is limited to -32000 before the offset is added: -32000 + 32768 = 768. Without the
  // limit the word would wrap round.
  EXPECT_EQ(word(3, 10), 768);
  // The filling is 32768, the zero level of the unsigned words; a 0 would read back as a strong
  // negative sample.
  for (int i = 501; i <= 512; ++i)
    EXPECT_EQ(word(2, i), 32768) << i;

  const std::string input = WriteProfile(7, 500, "SEVEN.DAT", Sample,
                                         [](int t, TTraceHeaderRecord& h) { h.Marker = t == 2 ? 1 : 0; });
  ASSERT_TRUE(Export("RADAN 32Bit", input, "R32.DZT", "", 2));
  b = testsupport::ReadAllBytes(Original("R32.DZT"));
  ASSERT_EQ(b.size(), 1024u + 7 * 512 * 4);
  // The 32-bit samples are signed and have no offset, so the cast has to restore the sign that Le
  // leaves out.
  const auto value = [&](int t, int i) {
    return static_cast<std::int32_t>(Le(b, 1024 + static_cast<std::size_t>((t - 1) * 512 + i - 1) * 4, 4));
  };
  // In this format the first value of a scan is its trace number, and the second is the mark,
  // 20000 or 0.
  EXPECT_EQ(value(7, 1), 7);
  EXPECT_EQ(value(2, 2), 20000);
  EXPECT_EQ(value(1, 2), 0);
  // The call passes a scaling of 2 and the value is still 400 - 21 = 379.
  EXPECT_EQ(value(4, 3), static_cast<std::int32_t>(Sample(4, 3))); // not scaled
  EXPECT_EQ(value(4, 512), 0);
}

TEST_F(RadarExportTest, PulseEkkoHeaderLinesAndTraceHeaders) {
  testsupport::WriteText(dir.file("COMMENT.FIL"), "first\r\nsecond\r\nthird comment\r\n");
  const std::string input = WriteProfile(3, 6, "LINE1.DAT", Sample, [](int t, TTraceHeaderRecord& h) {
    h.Marker = t == 2 ? 103 : (t == 3 ? 5 : 0);
  });
  Header.HeaderCommentLines[0] = "line comment";
  ASSERT_TRUE(Export("PULSEEKKO", input, "P.DT1", "P.HD"));
  // The header lines of this format end in two carriage returns and a line feed; splitting at the
  // usual pair would leave a stray character on each line.
  const auto lines = TextLines(Original("P.HD"), "\r\r\n");
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], "line comment");
  EXPECT_EQ(lines[3], "NUMBER OF TRACES   =     3");
  EXPECT_EQ(lines[4], "NUMBER OF PTS/TRC  =    6");
  // The start time of -5 at 0.5 per sample puts time zero at point 10.
  EXPECT_EQ(lines[5], "TIMEZERO AT POINT  =   10");
  EXPECT_EQ(lines[9], "STEP SIZE USED     =     0.2500");
  EXPECT_EQ(lines[11], "NOMINAL FREQUENCY  =   400.0000");
  EXPECT_EQ(lines[15], "SURVEY MODE        = Reflection ");
  const Bytes b = testsupport::ReadAllBytes(Original("P.DT1"));
  // Each trace has its own header of 128 bytes, followed by two bytes per sample.
  const std::size_t record = 128 + 6 * 2;
  ASSERT_EQ(b.size(), 3 * record);
  EXPECT_FLOAT_EQ(LeFloat(b, record + 0), 2);
  // The position counts from the first trace: (2 - 1) * 0.25.
  EXPECT_FLOAT_EQ(LeFloat(b, record + 4), 0.25f);
  EXPECT_FLOAT_EQ(LeFloat(b, record + 96), 1);
  // The comment field is 28 characters wide and filled with blanks: 13 + 15.
  EXPECT_EQ(std::string(b.begin() + record + 100, b.begin() + record + 128),
            "third comment" + std::string(15, ' '));
  EXPECT_FLOAT_EQ(LeFloat(b, 2 * record + 96), 0);
  EXPECT_EQ(std::string(b.begin() + 2 * record + 100, b.begin() + 2 * record + 128), std::string(28, ' '));
  EXPECT_EQ(static_cast<std::int16_t>(Le(b, 2 * record + 128, 2)), static_cast<std::int16_t>(Sample(3, 1)));
}

TEST_F(RadarExportTest, MalaTextHeadersInBothVariants) {
  const std::string input = WriteProfile(4, 6);
  ASSERT_TRUE(Export("MALA RD3", input, "M.RD3", "M.RAD"));
  auto lines = TextLines(Original("M.RAD"));
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "SAMPLES:   6");
  // The sampling frequency is 1000 / 0.5, and the time window further down is 6 * 0.5 = 3.
  EXPECT_EQ(lines[1], "FREQUENCY:  2000.000");
  EXPECT_EQ(lines[14], "ANTENNAS:   400");
  EXPECT_EQ(lines[18], "TIMEWINDOW:    3.0000");
  EXPECT_EQ(lines[22], "LAST TRACE:       4");
  // The data file has no header: 4 traces of 6 words of two bytes, 48 bytes in all.
  EXPECT_EQ(std::filesystem::file_size(Original("M.RD3")), 4u * 6 * 2);
  ASSERT_TRUE(Export("RAMAC-BOREHOLE", input, "B.RD3", "B.RAD"));
  lines = TextLines(Original("B.RAD"));
  ASSERT_EQ(lines.size(), 29u);
  // The borehole variant writes the value ahead of its label, the reverse of the other one.
  EXPECT_EQ(lines[0], "  2000.000,Sampling frequency");
  EXPECT_EQ(lines[5], "6 ,Number of samples");
  EXPECT_EQ(lines[8], "   -5.0000 ,start time   :");
  EXPECT_EQ(lines[10], "4 ,Measure no");
  EXPECT_EQ(lines[28], " 0 , Offset level");
}

// A profile whose traces hold no samples: the 16-bit writers have no words
// to write for them, and the header files still describe the profile.
TEST_F(RadarExportTest, TracesWithoutSamplesWriteNoWords) {
  const std::string input = WriteProfile(3, 0);
  for (const char* format : {"MALA RD3", "RAMAC-BOREHOLE"}) {
    SCOPED_TRACE(format);
    ASSERT_TRUE(Export(format, input, "E.RD3", "E.RAD")) << Dialogs::LastText();
    // file_size throws if the file is missing, so this also requires that an empty data file is
    // written.
    EXPECT_EQ(std::filesystem::file_size(Original("E.RD3")), 0u);
    EXPECT_TRUE(std::filesystem::exists(Original("E.RAD")));
  }
  // The formats of bytes and of 32-bit values alike: only their own header.
  const std::pair<const char*, std::uintmax_t> headerOnly[] = {{"GEOTEL", 512}, {"FREE 32BIT", 0}};
  for (const auto& [format, size] : headerOnly) {
    ASSERT_TRUE(Export(format, input, "E")) << format << " " << Dialogs::LastText();
    EXPECT_EQ(std::filesystem::file_size(Original("E")), size) << format;
  }
}

TEST_F(RadarExportTest, NwfGeotelAndFree32BitLayouts) {
  const std::string input = WriteProfile(3, 6);
  // Changed after the profile was written with 0.5: the expected 4000 is 1000 / 0.25, so the NWF
  // writer takes the increment from Header as it stands at the call.
  Header.TimeIncrement = 0.25f;
  ASSERT_TRUE(Export("NWF", input, "N"));
  const Bytes n = testsupport::ReadAllBytes(Original("N"));
  // The header is four 32-bit integers: traces, samples, sampling frequency and start time.
  ASSERT_EQ(n.size(), 16u + 3 * 6 * 2);
  EXPECT_EQ(Le(n, 0, 4), 3);
  EXPECT_EQ(Le(n, 4, 4), 6);
  EXPECT_EQ(Le(n, 8, 4), 4000);
  EXPECT_EQ(static_cast<std::int32_t>(Le(n, 12, 4)), -5);
  ASSERT_TRUE(Export("FREE 32BIT", input, "F"));
  const Bytes f = testsupport::ReadAllBytes(Original("F"));
  ASSERT_EQ(f.size(), 3u * 6 * 4);
  // With no header, sample 3 of trace 2 is value number 6 + 2 counted from 0, and holds 200 - 21 =
  // 179.
  EXPECT_FLOAT_EQ(LeFloat(f, (6 + 2) * 4), Sample(2, 3));
  ASSERT_TRUE(Export("GEOTEL", input, "G"));
  EXPECT_EQ(std::filesystem::file_size(Original("G")), 512u + 3 * 6);
  // A byte is the word divided by 16 plus 128, limited to 0 to 255. The division cuts towards
  // zero: -15 and 15 both give 128, where rounding down would turn -15 into 127. The outer values
  // give -1872 and 2128 and are limited.
  const std::int16_t words[] = {-32000, -15, 0, 15, 16, 32000};
  const int bytes[] = {0, 128, 128, 128, 129, 255};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(GeotelByte(words[k]), bytes[k]) << words[k];
  EXPECT_EQ(RadanWord(-32000), 768);
}

TEST_F(RadarExportTest, TheImportReadsTheWrittenFormatsBackToTheSameSamples) {
  struct Case {
    const char* format;
    const char* file;
    const char* second;
    const char* importName;
    int code;
    int firstCompared;
  };
  // The RADAN comparison starts at sample 3, since the first two positions hold the trace number
  // and mark words. The 16 samples are already a power of two, so no filling changes the count.
  const Case cases[] = {{"RADAN 16Bit", "RB.DZT", "", "RADAN", 1, 3},
                        {"RADAN 32Bit", "RC.DZT", "", "RADAN", 1, 3},
                        {"PULSEEKKO", "PE.DT1", "PE.HD", "PULSEEKKO", 5, 1},
                        {"MALA RD3", "MA.RD3", "MA.RAD", "MALA RD3", 8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string input = WriteProfile(5, 16);
    ASSERT_TRUE(Export(c.format, input, c.file, c.second)) << Dialogs::LastText();
    // The import's "16 bit data" for the PulseEKKO words.
    ConversionRun.Dialog.ReadTraceHeader = c.code == 5;
    const auto traces = Reimport(c.file, c.importName, c.code);
    ASSERT_EQ(traces.size(), 5u);
    EXPECT_EQ(Header.SamplesPerTrace, 16);
    for (int t = 1; t <= 5; ++t)
      for (int i = c.firstCompared; i <= 16; ++i)
        EXPECT_FLOAT_EQ(traces[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i - 1)],
                        Sample(t, i))
            << t << "/" << i;
  }
}

// The instrument formats without a reader of their own kind of header: the
// header values that the file holds come back with the samples.
TEST_F(RadarExportTest, NwfAndFree32BitReadBackToTheSameSamplesAndHeaders) {
  struct Case {
    const char* format;
    const char* importName;
    int code;
    int dialogSamples;
    bool hasTimeIncrement;
  };
  // FREE 32BIT stores bare values, so the import has to be told the 16 samples per trace, and
  // there is no time increment to compare.
  const Case cases[] = {{"NWF", "NWF", 11, 0, true}, {"FREE 32BIT", "FREE XXBIT", 42, 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const auto sample = [](int t, int i) { return static_cast<float>(t * 1000 - i * 37); };
    const std::string input = WriteProfile(5, 16, "LINE2.DAT", sample);
    ASSERT_TRUE(Export(c.format, input, "RT.DAT")) << Dialogs::LastText();
    const auto traces = Reimport("RT.DAT", c.importName, c.code, c.dialogSamples);
    ASSERT_EQ(traces.size(), 5u);
    EXPECT_EQ(Header.TraceCount, 5);
    EXPECT_EQ(Header.SamplesPerTrace, 16);
    if (c.hasTimeIncrement) EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
    for (int t = 1; t <= 5; ++t)
      for (int i = 1; i <= 16; ++i)
        EXPECT_FLOAT_EQ(traces[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i - 1)],
                        sample(t, i))
            << t << "/" << i;
  }
}

TEST_F(RadarExportTest, BgrEmrFilesReadBackToTheSameSamplesAndTimes) {
  // The ensemble number of a trace selects its block in the companion file, counted from 1.
  const std::string input =
      WriteProfile(2, 6, "NAME1234.DAT", Sample, [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t; });
  // The companion has one block of 1024 bytes per record: 8 characters of name and 1016 of
  // filling. The name gives the output file, with its blank turned into an underscore.
  testsupport::WriteText(dir.str() + "/ROHDATA/NAME1234.BGE",
                         "SHOT 001" + std::string(1016, ' ') + "SHOT 002" + std::string(1016, ' '));
  const std::string out = Original("");
  int written = 0;
  ASSERT_TRUE(ExportBgrEmr(input, dir.str(), out, {}, written)) << Dialogs::LastText();
  ASSERT_EQ(written, 2);
  // The two files of one trace each come back as a single profile of two traces.
  const auto traces = Reimport(std::vector<std::string>{"SHOT_001.BIN", "SHOT_002.BIN"}, "BGREMR", 7);
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(Header.SamplesPerTrace, 6);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
  EXPECT_FLOAT_EQ(Header.StartTime, -5.0f);
  for (int t = 1; t <= 2; ++t)
    for (int i = 1; i <= 6; ++i)
      EXPECT_FLOAT_EQ(traces[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i - 1)],
                      Sample(t, i))
          << t << "/" << i;
}

TEST_F(RadarExportTest, BgrEmrWritesOneFileForEveryTraceFromItsCompanionBlock) {
  // Trace 3 asks for record 5, which the companion written below does not have.
  const std::string input = WriteProfile(
      3, 6, "NAME1234.DAT", Sample, [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t == 3 ? 5 : t; });
  const std::string out = Original("");
  std::vector<std::string> log;
  int written = 0;
  EXPECT_FALSE(
      ExportBgrEmr(input, dir.str(), out, {[&](const std::string& l) { log.push_back(l); }, {}}, written));
  EXPECT_EQ(log.back(), "companion file " + dir.str() + "/ROHDATA/NAME1234.BGE not found - nothing written");

  // Different filling letters show which block was copied.
  std::string companion = "SHOT 001" + std::string(1016, 'x') + "SHOT 002" + std::string(1016, 'y');
  testsupport::WriteText(dir.str() + "/ROHDATA/NAME1234.BGE", companion);
  log.clear();
  ASSERT_TRUE(
      ExportBgrEmr(input, dir.str(), out, {[&](const std::string& l) { log.push_back(l); }, {}}, written));
  // A trace without a record is logged and left out, and the export still succeeds with the other
  // two.
  EXPECT_EQ(written, 2);
  EXPECT_EQ(log.front(), "trace 3: record 5 is not in the companion file - not written");
  const Bytes b = testsupport::ReadAllBytes(out + "/SHOT_002.BIN");
  ASSERT_EQ(b.size(), 1024u + 6 * 2);
  // The block is copied from the companion, and then fields at fixed columns are overwritten.
  // Column 300 lies outside them and keeps its y.
  const std::string block(b.begin(), b.begin() + 1024);
  EXPECT_EQ(block.substr(0, 8), "SHOT 002");
  EXPECT_EQ(block.substr(205, 5), "    3"); // time range 3 ns
  EXPECT_EQ(block.substr(211, 4), " 500");  // increment x 1000
  EXPECT_EQ(block.substr(631, 6), "    -5");
  EXPECT_EQ(block.substr(638, 6), "     6");
  EXPECT_EQ(block[300], 'y');
  EXPECT_EQ(static_cast<std::int16_t>(Le(b, 1024 + 2, 2)), static_cast<std::int16_t>(Sample(2, 2)));

  // Existing files: one question; Cancel keeps every file as it was.
  testsupport::WriteText(out + "/SHOT_001.BIN", "earlier");
  // The answer has to be queued before the call that raises the question.
  Dialogs::QueueAnswer(platform::mrCancel);
  EXPECT_FALSE(ExportBgrEmr(input, dir.str(), out, {}, written));
  // SHOT_001 and SHOT_002 both exist by now, and still a single question covers them.
  EXPECT_EQ(Dialogs::Shown().size(), 1u);
  EXPECT_EQ(Dialogs::LastText(), kBgrEmrOverwriteQuestion);
  const Bytes kept = testsupport::ReadAllBytes(out + "/SHOT_001.BIN");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
  Dialogs::QueueAnswer(platform::mrOk);
  EXPECT_TRUE(ExportBgrEmr(input, dir.str(), out, {}, written));
  // After OK the 7 bytes of text are replaced by a block of 1024 bytes and 6 words.
  EXPECT_EQ(std::filesystem::file_size(out + "/SHOT_001.BIN"), 1024u + 12);
}

TEST_F(RadarExportTest, AFailedExportLeavesNeitherDataNorSideFile) {
  const std::string input = WriteProfile(3, 6);
  // Cutting 4 bytes leaves the last trace incomplete, so the export meets the error with earlier
  // traces intact.
  std::filesystem::resize_file(input, std::filesystem::file_size(input) - 4);
  testsupport::WriteText(Original("OLD.DT1"), "earlier");
  Dialogs::QueueAnswer(platform::mrAbort);
  EXPECT_FALSE(Export("PULSEEKKO", input, "OLD.DT1", "OLD.HD"));
  // The earlier data file has to survive the failure unchanged, and no header file may remain that
  // describes data never delivered.
  const Bytes kept = testsupport::ReadAllBytes(Original("OLD.DT1"));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
  EXPECT_FALSE(std::filesystem::exists(Original("OLD.HD")));
}

} // namespace
