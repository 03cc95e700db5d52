// The ASCII writers of the export: their line layouts and number widths,
// the Geosoft labels and threshold, the 3D depth columns and the synthetic
// seismogram file.
#include "ImportFixture.h"

#include "exchange/AsciiExport.h"
#include "exchange/ExportBatch.h"

using namespace importtest;
using platform::Dialogs;

namespace {

// Returns just the lines closed by CR LF. Text after the last pair is left out, so a missing line
// end shows up as a missing line.
std::vector<std::string> Lines(const std::string& file) {
  const Bytes b = testsupport::ReadAllBytes(file);
  const std::string text(b.begin(), b.end());
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = text.find("\r\n", at)) != std::string::npos; at = next + 2)
    lines.push_back(text.substr(at, next - at));
  return lines;
}

// Splits at white space, for tests that care about the values and not the column widths.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string s; in >> s;)
    w.push_back(s);
  return w;
}

class AsciiExportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    std::filesystem::create_directories(dir.path() / "SRC");
  }
  // Trace and sample numbers passed to the callbacks start at 1. The fixed increments, 0.5 in time
  // and 0.25 along the profile, are the source of the coordinates expected in the tests.
  std::string WriteProfile(int traces, int samples, std::function<float(int, int)> sample = {},
                           std::function<void()> parameters = {}, int formatCode = 3,
                           std::function<void(int, TTraceHeaderRecord&)> trace = {}) {
    testsupport::TSyntheticProfile p;
    p.Folder = (dir.path() / "SRC").string();
    p.Samples = samples;
    p.Traces = traces;
    p.FormatCode = formatCode;
    p.TimeIncrement = 0.5f;
    p.TraceIncrement = 0.25f;
    p.Sample = std::move(sample);
    p.Parameters = std::move(parameters);
    p.Trace = std::move(trace);
    return testsupport::WriteSyntheticProfile(p);
  }
  bool Export(const std::string& format, const std::string& input, const TAsciiExportOptions& o = {}) {
    // The output name is the same for each call, so Out() shows the latest export.
    return ExportAsciiFormat(format, input, Original("OUT.ASC"), o);
  }
  std::vector<std::string> Out() const { return Lines(Original("OUT.ASC")); }
};

TEST_F(AsciiExportTest, ColumnsInThePickWidthWithTheTimeSliceSwap) {
  EXPECT_EQ(PickFormatted(1.5), "      1.500000");
  const std::string input = WriteProfile(2, 3, [](int t, int i) { return t + i * 0.5f; });
  ASSERT_TRUE(Export("ASCII-3COLUMS", input));
  auto lines = Out();
  ASSERT_EQ(lines.size(), 6u);
  // Samples run fastest, so the fifth line is trace 2, sample 2: x = 0.25, time = 0.5 and value 2
  // + 2 * 0.5 = 3.
  EXPECT_EQ(lines[4], "      0.250000       0.500000       3.000000");
  ASSERT_TRUE(Export("ASCII-4COLUMS", input));
  EXPECT_EQ(Words(Out()[1]), (std::vector<std::string>{"0.000000", "0.000000", "0.500000", "2.000000"}));

  // A time slice with Z constant: the time moves before y.
  const std::string slice = WriteProfile(2, 3, {}, [] {
    Header.DataType = 4;
    Header.ProfileConstantDirection = "Z";
  });
  Dialogs::Reset();
  ASSERT_TRUE(Export("ASCII-4COLUMS", slice));
  // The time 0.5 is now in the second column and y in the third, the reverse of the order checked
  // above.
  EXPECT_EQ(Words(Out()[1])[1], "0.500000");
  EXPECT_EQ(Words(Out()[1])[2], "0.000000");
}

TEST_F(AsciiExportTest, AllZeroDistancesWarnAfterACompleteFile) {
  // With start and end both 0 the profile has no extent of its own to offer.
  const std::string input = WriteProfile(2, 3, {}, [] { Header.XStart = Header.XEnd = 0; });
  TAsciiExportOptions o;
  o.TraceHeaderCoordinates = true;
  // The synthetic traces keep their distance; the 4-column layout reads the
  // CMP coordinates, which are 0 here.
  Dialogs::QueueAnswer(platform::mrOk);
  // The message needs an answer, queued above. It is a warning only: the export reports success
  // and all 2 x 3 lines are there.
  ASSERT_TRUE(Export("ASCII-4COLUMS", input, o));
  EXPECT_EQ(Dialogs::LastText(), kAsciiAllDistancesZeroMessage);
  EXPECT_EQ(Out().size(), 6u);
}

TEST_F(AsciiExportTest, MatricesByTraceAndBySample) {
  const std::string input = WriteProfile(
      3, 2, [](int t, int i) { return static_cast<float>(t * 10 + i); }, {}, 2);
  ASSERT_TRUE(Export("ASCII-MATRIX(TRACE/ROW)", input));
  EXPECT_EQ(Out(), (std::vector<std::string>{"     11     12", "     21     22", "     31     32"}));
  ASSERT_TRUE(Export("ASCII-MATRIX(TRACE/COL)", input));
  EXPECT_EQ(Out(), (std::vector<std::string>{"     11     21     31", "     12     22     32"}));
}

TEST_F(AsciiExportTest, TheMatrixImportReadsTheTraceRowsBack) {
  // Multiples of 0.25 are exact in binary and short in decimal, so the values can pass through
  // text without loss.
  const auto sample = [](int t, int i) { return static_cast<float>(t * 100 - i * 7.25); };
  const std::string input = WriteProfile(4, 6, sample);
  ASSERT_TRUE(Export("ASCII-MATRIX(TRACE/ROW)", input));
  Settings.ImportFormatName = "ASCII-MATRIX";
  Settings.FreeFileHeaderSize = 0;
  // Cleared so that the six samples per trace have to come from the rows of the file and not from
  // the export before.
  Header.SamplesPerTrace = 0;
  Choose({"OUT.ASC"});
  ASSERT_TRUE(Run(30)) << Dialogs::LastText();
  std::vector<TWrittenTrace> traces;
  for (const std::string& f : RawFiles())
    if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") traces = ReadProfile(Raw(f));
  ASSERT_EQ(traces.size(), 4u);
  for (int t = 1; t <= 4; ++t)
    for (int i = 1; i <= 6; ++i)
      EXPECT_FLOAT_EQ(traces[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i - 1)],
                      sample(t, i));
}

TEST_F(AsciiExportTest, TheThreeColumnImportReadsTheColumnsBack) {
  const auto sample = [](int t, int i) { return static_cast<float>(t * 100 - i * 7.25); };
  const std::string input = WriteProfile(4, 6, sample);
  ASSERT_TRUE(Export("ASCII-3COLUMS", input));
  Settings.ImportFormatName = "ASCII-3COLUMS";
  Settings.FreeFileHeaderSize = 0;
  // The columns hold the coordinates, so sample count, time increment and trace increment must all
  // be recovered from them.
  Header.SamplesPerTrace = 0;
  Choose({"OUT.ASC"});
  ASSERT_TRUE(Run(37)) << Dialogs::LastText();
  std::vector<TWrittenTrace> traces;
  for (const std::string& f : RawFiles())
    if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") traces = ReadProfile(Raw(f));
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(Header.SamplesPerTrace, 6);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.5f);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.25f);
  for (int t = 1; t <= 4; ++t)
    for (int i = 1; i <= 6; ++i)
      EXPECT_FLOAT_EQ(traces[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i - 1)],
                      sample(t, i));
}

TEST_F(AsciiExportTest, GeosoftLabelsAndThreshold) {
  // The expected factors are the powers of ten that lift the increment to at least 1: 0.05 x 100 =
  // 5 and 0.5 x 10 = 5, while 2 needs no scaling.
  EXPECT_EQ(GeosoftLabelFactor(0.05, 1), 100);
  EXPECT_EQ(GeosoftLabelFactor(0.5, 1), 10);
  EXPECT_EQ(GeosoftLabelFactor(2, 1), 1);
  const std::string input = WriteProfile(2, 3, [](int, int i) { return i == 2 ? 0.5f : 10.0f; });
  TAsciiExportOptions o;
  // Sample 2 is 0.5 and falls below this threshold, which leaves a label and two points for each
  // trace.
  o.Threshold = 6;
  o.XScale = 0; // taken as 1
  o.YScale = 2;
  o.CoordinateScaling = 10;
  ASSERT_TRUE(ExportAsciiFormat("ASCII-GEOSOFT_XYZ", input, Original("G.XYZ"), o));
  const auto lines = Lines(Original("G.XYZ"));
  ASSERT_EQ(lines.size(), 2u * (1 + 2));
  EXPECT_EQ(lines[0], "line          0");
  EXPECT_EQ(lines[3], "line          2"); // 0.25 x k = 10 = 2.5, rounded to even
  EXPECT_EQ(lines[4], "       0.250        0.000      100.000");
  // The third sample has time 1, doubled by YScale to 2. The value 10 is multiplied by
  // CoordinateScaling to 100, while x stays 0.25 despite the scale of 0.
  EXPECT_EQ(lines[5], "       0.250        2.000      100.000");
}

TEST_F(AsciiExportTest, ThreeDPointsWithDepthsAndAltitudes) {
  // The depths need this velocity together with its unit and the ns time axis set in the profile.
  Settings.PlotVelocity = 0.1f;
  Settings.VelocityDimension = "m/ns";
  const std::string input = WriteProfile(
      3, 2, {},
      [] {
        Header.TimeDimension = "ns";
        Header.LineIncrement = 2;
      },
      3, [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t < 3 ? 1 : 2; });
  TAsciiExportOptions o;
  o.DepthOutput = 2;
  o.AltitudeReference = 100;
  ASSERT_TRUE(Export("ASCII-3D_DATA", input, o));
  const auto lines = Out();
  ASSERT_EQ(lines.size(), 6u);
  // Trace 3 starts line 2: back to the start along, one line increment across.
  const auto w = Words(lines[5]);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_DOUBLE_EQ(std::stod(w[0]), 0);
  EXPECT_DOUBLE_EQ(std::stod(w[1]), 2);
  EXPECT_DOUBLE_EQ(std::stod(w[2]), 0.5);
  // 0.5 ns x 0.1 m/ns x 0.5 = 0.025 m below 100.
  EXPECT_NEAR(std::stod(w[3]), 99.975, 1e-9);
  // Trace 2 at x = 0.25. The exponent has four digits and the leading blank takes the place of a
  // sign.
  EXPECT_EQ(lines[2].substr(0, 23), " 2.50000000000000E-0001");
}

TEST_F(AsciiExportTest, SyntheticSeismogramLinesAndNormalisation) {
  const std::string input =
      WriteProfile(15, 40, [](int t, int i) { return t == 2 ? 0.0f : (i == 1 ? -2.0f : 1.0f); });
  ASSERT_TRUE(ExportAsciiFormat("ASCIISYNTH", input, Original("S.PSV"), {}));
  const auto lines = Lines(Original("S.PSV"));
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "    2    1    1    1");
  EXPECT_EQ(lines[4], "   15    1");
  // Three empty lines for 15 traces, then the time line.
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "    0.0000    0.0000  0.000500  0.000000  0.000000");
  EXPECT_EQ(lines[9], "        0.00000        0.00000    0");
  // One more than the 40 samples, then the largest absolute value of the trace, which scales the
  // numbers below.
  EXPECT_EQ(lines[10], "        41 2.0E+0000");
  EXPECT_EQ(lines[11].size(), 80u);
  // Samples are mapped around 50000 in fields of five: 1 / 2 gives 75000, and -2, the lowest, is
  // written as 1. Sixteen fields fill 80 characters, so 40 samples take two full lines and one of
  // 8 fields.
  EXPECT_EQ(lines[11].substr(0, 10), "    175000");
  EXPECT_EQ(lines[13].size(), 40u);
  EXPECT_EQ(lines[14], "        0.00000");
  // The all-zero trace 2: every sample at the mid value.
  EXPECT_EQ(lines[16], "        41 1.0E+0000");
  EXPECT_EQ(lines[17], std::string(16 * 5, ' ').replace(0, 80, [] {
    std::string s;
    for (int k = 0; k < 16; ++k)
      s += "50000";
    return s;
  }()));
}

TEST_F(AsciiExportTest, TheBatchNamesAndLogsTheAsciiFormats) {
  EXPECT_EQ(ExportExtension("ASCIISYNTH"), ".PSV");
  EXPECT_EQ(ExportExtension("ASCII-GEOSOFT_XYZ"), ".XYZ");
  EXPECT_EQ(ExportExtension("ASCII-MATRIX(TRACE/COL)"), ".ASC");
  EXPECT_EQ(ExportExtension("OYO16BIT"), ".DAT");
  EXPECT_EQ(ExportExtension("DISCO"), ".DSK");
  // A format can have an extension and still not be writable, so the name alone does not tell
  // whether an export is possible.
  EXPECT_FALSE(ExportFormatWritable("DISCO"));
}

} // namespace
