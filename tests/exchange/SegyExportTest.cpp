// The SEG-Y export checked from outside: python3-segyio of the system python
// reads what was written (skipped with a message when it is missing), and
// the program's own SEG-Y import reads it back to the same samples.
#include "ImportFixture.h"

#include "exchange/SegyExport.h"
#include "support/SyntheticProfile.h"

#include "platform/Ansi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace importtest;
using platform::Dialogs;

namespace {

// Writes synthetic profiles, exports them as SEG-Y and checks the result by three routes: raw
// bytes at computed offsets, the segyio library run in a separate Python process, and the import
// of the same program. WriteProfile makes the input, ExportSegy writes the file, ReadWithSegyio
// turns a text dump of it into a TSegyioView, and Reimport reads it into a new profile. Trace and
// sample numbers count from 1 in the profile callbacks but from 0 in the vectors, so the checks
// shift by one. The interval functions read the global Header, which has to be filled before they
// are called.
std::string SystemPython() {
  return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

struct TSegyioTrace {
  std::int64_t EnsembleIndex, CdpTrace, Scalar, ReceiverX, ReceiverY, Distance, Pick, Ensemble;
  std::vector<double> Samples;
};
// Status stays -1 when the script does not end normally; the other fields have a meaning only with
// Status 0.
struct TSegyioView {
  int Status = -1;
  std::int64_t Interval = 0, Format = 0, SamplesPerTrace = 0;
  std::vector<TSegyioTrace> Traces;
};

// segyio's reading of file; Status 2 when segyio is not installed.
TSegyioView ReadWithSegyio(const std::string& file, bool big) {
  const std::string script = file + ".py", dump = file + ".txt";
  // The stream is a temporary that is destroyed at the end of this statement, so the script is
  // flushed and closed before Python is started on it.
  std::ofstream(script) << R"(import sys
try:
    import segyio
except ImportError:
    sys.exit(2)
path, endian, dump = sys.argv[1], sys.argv[2], sys.argv[3]
F = segyio.TraceField
with segyio.open(path, ignore_geometry=True, endian=endian) as f, open(dump, "w") as out:
    out.write("%d %d %d\n" % (f.bin[segyio.BinField.Interval], f.bin[segyio.BinField.Format], len(f.samples)))
    for i in range(f.tracecount):
        h = f.header[i]
        fields = [h[F.TRACE_SEQUENCE_FILE], h[F.CDP], h[F.SourceGroupScalar], h[F.GroupX], h[F.GroupY],
                  h[F.offset], h[F.UnassignedInt2], h[F.INLINE_3D], h[F.CROSSLINE_3D]]
        out.write(" ".join(str(v) for v in fields) + " " + " ".join(repr(float(v)) for v in f.trace[i]) + "\n")
)";
  TSegyioView view;
  // The quotes keep a path with spaces together as one argument.
  const std::string command =
      SystemPython() + " '" + script + "' '" + file + "' " + (big ? "big" : "little") + " '" + dump + "'";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code itself. It has to be unpacked before it
  // can be compared with the 2 that the script uses for a missing segyio.
  view.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (view.Status != 0) return view;
  std::ifstream in(dump);
  in >> view.Interval >> view.Format >> view.SamplesPerTrace;
  std::string line;
  // The extraction above stops in front of the line end. Without this call the loop would first
  // get an empty rest of the line and add a trace with no samples.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream words(line);
    TSegyioTrace t{};
    std::int64_t sequence = 0;
    // The order is that of the fields list in the script. The sequence number comes first and is
    // read only to step over it; the last two are INLINE_3D, taken as Ensemble, and CROSSLINE_3D,
    // taken as CdpTrace.
    words >> sequence >> t.EnsembleIndex >> t.Scalar >> t.ReceiverX >> t.ReceiverY >> t.Distance >> t.Pick >>
        t.Ensemble >> t.CdpTrace;
    // The samples have no count in front of them; the loop takes numbers until the line is used
    // up.
    for (double v; words >> v;)
      t.Samples.push_back(v);
    view.Traces.push_back(t);
  }
  return view;
}

// The steps are binary fractions (0.15625 is 5/32), so the values pass through IEEE and IBM floats
// without rounding. Trace 1, sample 1 is 100 + 0.15625 - 21.5 = 78.65625.
float Sample(int t, int i) { return static_cast<float>(t * 100 + i * 0.15625 - (i % 3) * 21.5); }

class SegyExportTest : public ImportTest {
protected:
  void SetUp() override {
    ImportTest::SetUp();
    Dialogs::Reset();
    std::filesystem::create_directories(dir.path() / "SRC");
  }
  // Six traces in ensembles 5, 5, 5, 7, 7, 5, 0.25 ms apart.
  std::string WriteProfile(int formatCode) {
    testsupport::TSyntheticProfile p;
    p.Folder = (dir.path() / "SRC").string();
    p.FormatCode = formatCode;
    p.Samples = 7;
    p.Traces = 6;
    p.TimeIncrement = 0.25f;
    // Format 3 gets values with fractions. The other format used here holds 16-bit words, so it
    // gets whole numbers, from 51 (trace 1, sample 7) to 593 (trace 6, sample 1).
    p.Sample = formatCode == 3 ? Sample : [](int t, int i) { return static_cast<float>(t * 100 - i * 7); };
    p.Receiver = [](int t, double& x, double& y) {
      x = 12.3456 * t;
      y = -3.5 + t;
    };
    p.Trace = [](int t, TTraceHeaderRecord& h) {
      // Ensemble 5 comes back at trace 6 after the two traces of 7. That shows whether the
      // position within an ensemble restarts at a change of number: 1, 2, 3, 1, 2, 1.
      static const int ensembles[] = {5, 5, 5, 7, 7, 5};
      h.EnsembleNumber = ensembles[t - 1];
    };
    p.Parameters = [] { Header.TimeDimension = "ms"; };
    const std::string file = testsupport::WriteSyntheticProfile(p);
    return file;
  }
  std::vector<TWrittenTrace> Reimport(const std::string& name, bool big, bool ibm) {
    // Old raw files are removed first, because the loop at the end returns the first profile it
    // meets.
    for (const std::string& f : RawFiles())
      std::filesystem::remove(Raw(f));
    Settings.ImportFormatName = "SEGY";
    Header.TimeDimension = "ms";
    Header.SamplesPerTrace = 0;
    ConversionRun.Dialog.ReadFileHeader = true;
    // Despite its name the flag is set for IBM samples.
    ConversionRun.Dialog.IEEEBoolean = ibm;
    ImportSettings.SwapDataBytes = ImportSettings.SwapHeaderBytes = big;
    Choose({name});
    EXPECT_TRUE(Run(20)) << Dialogs::LastText();
    for (const std::string& f : RawFiles())
      if (f != "MESSROH.DAT" && f.size() > 4 && f.substr(f.size() - 4) == ".DAT") return ReadProfile(Raw(f));
    return {};
  }
};

TEST_F(SegyExportTest, EveryByteOrderAndSampleFormatReadsBackInSegyioAndTheImport) {
  struct Case {
    const char* name;
    bool big, ibm;
    int formatCode;
    std::int64_t segyFormat;
  };
  // The third case asks for IBM but expects format 5: without the byte swap the samples go out as
  // IEEE. The last one starts from a profile of 16-bit words and expects format 3, whatever the
  // IBM option says.
  const Case cases[] = {{"IBM.SGY", true, true, 3, 1},
                        {"IEEE_BIG.SGY", true, false, 3, 5},
                        {"IEEE_LITTLE.SGY", false, true, 3, 5},
                        {"WORDS.SGY", true, true, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = WriteProfile(c.formatCode);
    TSegyExportOptions options;
    options.SwapBytes = c.big;
    options.IbmFormat = c.ibm;
    options.CoordinateScaling = 100;
    // Two picks on the same trace: the later one is expected in the file, as 2250, which is 2.25
    // ms in microseconds.
    options.Picks = {{3, 1.5}, {3, 2.25}};
    std::vector<std::string> log;
    ASSERT_TRUE(
        ExportSegy(input, Original(c.name), options, {[&](const std::string& l) { log.push_back(l); }, {}}))
        << Dialogs::LastText();
    EXPECT_EQ(log.front(), "export trace no 0 from 6");

    const TSegyioView view = ReadWithSegyio(Original(c.name), c.big);
    if (view.Status == 2) GTEST_SKIP() << "python3 segyio is not installed";
    ASSERT_EQ(view.Status, 0);
    EXPECT_EQ(view.Interval, 250);
    EXPECT_EQ(view.Format, c.segyFormat);
    EXPECT_EQ(view.SamplesPerTrace, 7);
    ASSERT_EQ(view.Traces.size(), 6u);
    const std::int64_t indexes[] = {1, 2, 3, 1, 2, 1};
    const Bytes bytes = testsupport::ReadAllBytes(Original(c.name));
    for (int t = 1; t <= 6; ++t) {
      const TSegyioTrace& tr = view.Traces[static_cast<std::size_t>(t - 1)];
      EXPECT_EQ(tr.EnsembleIndex, indexes[t - 1]) << t;
      EXPECT_EQ(tr.CdpTrace, indexes[t - 1]) << t;
      EXPECT_EQ(tr.Ensemble, (t == 4 || t == 5) ? 7 : 5) << t;
      // In SEG-Y a negative scalar divides, so coordinates are stored in hundredths: receiver x of
      // trace 1 is 12.3456 m and goes out as 1235.
      EXPECT_EQ(tr.Scalar, -100);
      EXPECT_EQ(tr.ReceiverX, std::llround(1234.56 * t)) << t;
      EXPECT_EQ(tr.ReceiverY, 100 * (t - 3) - 50) << t;
      // The offset (0.5 m steps) goes out as it is, whatever the scalar.
      EXPECT_EQ(tr.Distance, std::lrint(0.5 * (t - 1))) << t;
      // segyio does not swap these unassigned bytes of little-endian files,
      // so they are read here.
      const std::size_t width = c.formatCode == 3 ? 4 : 2;
      // Text header and binary header take 3600 bytes, and a trace takes 240 plus its samples. For
      // trace 3 with four-byte samples the field starts at 3600 + 2 * 268 + 236 = 4372.
      const std::size_t at = 3600 + static_cast<std::size_t>(t - 1) * (240 + 7 * width) + 236;
      const std::int64_t pick =
          c.big ? (bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3])
                : (bytes[at + 3] << 24 | bytes[at + 2] << 16 | bytes[at + 1] << 8 | bytes[at]);
      EXPECT_EQ(pick, t == 3 ? 2250 : 0) << t;
      ASSERT_EQ(tr.Samples.size(), 7u);
      for (int i = 1; i <= 7; ++i) {
        const float expected = c.formatCode == 3 ? Sample(t, i) : static_cast<float>(t * 100 - i * 7);
        EXPECT_FLOAT_EQ(static_cast<float>(tr.Samples[static_cast<std::size_t>(i - 1)]), expected)
            << t << "/" << i;
      }
    }

    const auto traces = Reimport(c.name, c.big, c.ibm);
    ASSERT_EQ(traces.size(), 6u);
    for (int t = 1; t <= 6; ++t) {
      // The stored offset is a whole number, and lrint in the default rounding mode takes halves
      // to the even neighbour: 0.5 * (t - 1) gives 0, 0, 1, 2, 2, 2 for the six traces.
      const TTraceHeaderRecord& h = traces[static_cast<std::size_t>(t - 1)].Header;
      // The offset as segyio read it, the coordinates scaled back to metres.
      EXPECT_DOUBLE_EQ(+h.Distance, static_cast<double>(std::lrint(0.5 * (t - 1)))) << t;
      // Hundredths of a metre were stored, so half a step, 0.005, is the largest rounding error.
      EXPECT_NEAR(+h.ReceiverX, 12.3456 * t, 0.005) << t;
    }
    for (int t = 1; t <= 6; ++t)
      for (int i = 1; i <= 7; ++i)
        EXPECT_FLOAT_EQ(traces[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i - 1)],
                        c.formatCode == 3 ? Sample(t, i) : static_cast<float>(t * 100 - i * 7))
            << t << "/" << i;
  }
}

TEST_F(SegyExportTest, SampleIntervalAndCoordinateScalar) {
  struct Case {
    const char* unit;
    float increment;
    bool ps;
    std::int32_t interval;
    const char* warning;
  };
  // Without the ps flag the result is in microseconds: 0.25 ms gives 250, while 0.1 ns and 0.2
  // microseconds fall to 0, each with its own warning. 100 ms would be 100000 and is held at
  // 65535, the largest unsigned 16-bit value.
  const Case cases[] = {{"ms", 0.25f, false, 250, nullptr},
                        {"ns", 0.1f, false, 0, kSegyIntervalZeroMicroseconds},
                        {"ns", 0.1f, true, 100, nullptr},
                        {platform::kMicroSecondsText, 0.2f, false, 0, kSegyIntervalZeroInteger},
                        {"ps", 400, true, 400, nullptr},
                        {"ms", 100, false, 65535, nullptr}};
  for (const Case& c : cases) {
    Header.TimeDimension = c.unit;
    Header.TimeIncrement = c.increment;
    // Cleared for each case, so that a warning from the case before cannot pass for a new one.
    // EXPECT_STREQ takes two null pointers as equal.
    const char* warning = nullptr;
    EXPECT_EQ(SegySampleInterval(c.ps, warning), c.interval) << c.unit << " " << c.increment;
    EXPECT_STREQ(warning, c.warning) << c.unit << " " << c.increment;
  }
  // The scalar tells a reader how to undo the scaling: coordinates stored times 100 need -100, a
  // division, and those stored times 0.01 need 100, a multiplication.
  EXPECT_EQ(SegyCoordinateScalar(1), 1);
  EXPECT_EQ(SegyCoordinateScalar(100), -100);
  EXPECT_EQ(SegyCoordinateScalar(0.01), 100);
  EXPECT_EQ(SegyCoordinateScalar(0.1), 10);
}

// A radar line's nanosecond increment is no whole number of microseconds:
// written as such it would read as 0 (or rounded) everywhere, so it goes out
// in picoseconds with a report line; whole microseconds stay as they are,
// and so does an increment too long for picoseconds in 16 bits.
TEST_F(SegyExportTest, ARadarIntervalGoesOutInPicosecondsWhereMicrosecondsCannotHoldIt) {
  struct Case {
    float increment;
    std::int64_t interval;
    bool reported;
  };
  // 0.09375 ns is 93.75 ps and rounds to 94. 1512 ns would be 1512000 ps, far beyond 65535, so it
  // stays in microseconds and 1.512 rounds to 2.
  const Case cases[] = {{0.09375f, 94, true}, {0.8f, 800, true}, {2000.0f, 2, false}, {1512.0f, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.increment);
    testsupport::TSyntheticProfile p;
    p.Folder = (dir.path() / "SRC").string();
    p.Samples = 9;
    p.Traces = 5;
    p.TimeIncrement = c.increment;
    p.Parameters = [] { Header.TimeDimension = "ns"; };
    const std::string input = testsupport::WriteSyntheticProfile(p);
    std::vector<std::string> log;
    // Forgets the dialogs of the previous case, as the check below wants none shown at all.
    Dialogs::Reset();
    ASSERT_TRUE(ExportSegy(input, Original("RADAR.SGY"), TSegyExportOptions{},
                           {[&](const std::string& l) { log.push_back(l); }, {}}));
    // No warning of an interval of 0 any more.
    EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    const bool reported = std::find(log.begin(), log.end(), SegyPicosecondIntervalReport()) != log.end();
    EXPECT_EQ(reported, c.reported);
    const TSegyioView view = ReadWithSegyio(Original("RADAR.SGY"), true);
    if (view.Status == 2) GTEST_SKIP() << "python3 segyio is not installed";
    ASSERT_EQ(view.Status, 0);
    EXPECT_EQ(view.Interval, c.interval);
    EXPECT_EQ(view.Traces.size(), 5u);
    EXPECT_EQ(view.SamplesPerTrace, 9);
  }
  // The report takes its number from the global Header, so the increment is set here before the
  // text is compared.
  Header.TimeIncrement = 0.09375f;
  EXPECT_EQ(SegyPicosecondIntervalReport(),
            "sample interval 0.09375 ns is no whole number of \xB5s: written in ps (rule of \"ps/ns timeincr.\")");
}

TEST_F(SegyExportTest, CoordinatesBeyondTheFieldGetTheNearestValueAndALogLine) {
  testsupport::TSyntheticProfile p;
  p.Folder = (dir.path() / "SRC").string();
  p.Traces = 2;
  // 3.0e9 lies beyond 2147483647, the largest signed 32-bit value, and its negative lies below the
  // smallest.
  p.Receiver = [](int t, double& x, double&) { x = t == 1 ? 3.0e9 : -3.0e9; };
  const std::string input = testsupport::WriteSyntheticProfile(p);
  TSegyExportOptions options;
  // Little-endian output lets the test copy the fields straight into integers on a little-endian
  // machine.
  options.SwapBytes = false;
  std::vector<std::string> log;
  ASSERT_TRUE(
      ExportSegy(input, Original("BIG.SGY"), options, {[&](const std::string& l) { log.push_back(l); }, {}}));
  EXPECT_EQ(log.back(),
            "values beyond the range of their trace-header fields were written as the nearest possible");
  const Bytes bytes = testsupport::ReadAllBytes(Original("BIG.SGY"));
  std::int32_t x1, x2;
  std::memcpy(&x1, &bytes[3600 + 80], 4);
  // Receiver x sits 80 bytes into a trace header. The second header follows the two file headers,
  // the first trace header and its four-byte samples.
  std::memcpy(&x2, &bytes[3600 + 240 + 4 * p.Samples + 80], 4);
  EXPECT_EQ(x1, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(x2, std::numeric_limits<std::int32_t>::min());
}

TEST_F(SegyExportTest, ATruncatedProfileLeavesTheEarlierFileAsItWas) {
  const std::string input = WriteProfile(3);
  // Ten bytes are less than the 28 of the last trace's seven floats, so traces 1 to 5 stay whole
  // and reading fails at trace 6.
  std::filesystem::resize_file(input, std::filesystem::file_size(input) - 10);
  const std::string target = Original("OLD.SGY");
  std::ofstream(target) << "earlier";
  // The answer must be queued before the export, which asks in the middle of its run.
  Dialogs::QueueAnswer(platform::mrAbort);
  EXPECT_FALSE(ExportSegy(input, target, {}, {}));
  ASSERT_FALSE(Dialogs::Shown().empty());
  EXPECT_EQ(Dialogs::Shown().back().Text, "error during reading inputfile " + input + " - trace 6");
  const Bytes kept = testsupport::ReadAllBytes(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier");
  // A name with ".~" would be a temporary file left behind by the failed export.
  for (const auto& e : std::filesystem::directory_iterator(Original("")))
    EXPECT_EQ(e.path().filename().string().find(".~"), std::string::npos) << e.path();
}

} // namespace

namespace {

TEST_F(SegyExportTest, OriginalHeadersAreTakenOverInTheOriginalsByteOrder) {
  // An original of three traces, big-endian, with a text header of its own.
  const std::string first = WriteProfile(3); // float samples
  Header.TraceCount = 3;
  TSegyExportOptions big;
  ASSERT_TRUE(ExportSegy(first, Original("ORIG.SGY"), big, {}));
  Bytes orig = testsupport::ReadAllBytes(Original("ORIG.SGY"));
  // Two marks to look for in the new file: one in the text header, one in the first trace header.
  // Finding both shows that the headers were copied and not made anew.
  orig[5] = 0x7A;
  orig[3600 + 8] = 0x55; // a field of the first trace header
  testsupport::WriteAllBytes(Original("ORIG.SGY"), orig);

  // Six traces asked for little-endian: the original's order wins.
  const std::string input = WriteProfile(3);
  TSegyExportOptions o;
  o.SwapBytes = false;
  o.OriginalFile = Original("ORIG.SGY");
  std::vector<std::string> log;
  ASSERT_TRUE(
      ExportSegy(input, Original("NEW.SGY"), o, {[&](const std::string& l) { log.push_back(l); }, {}}))
      << Dialogs::LastText();
  const Bytes b = testsupport::ReadAllBytes(Original("NEW.SGY"));
  ASSERT_EQ(b.size(), 3600u + 6 * (240 + 7 * 4));
  EXPECT_EQ(b[5], 0x7A);
  EXPECT_EQ(b[3600 + 8], 0x55);
  EXPECT_EQ(b[3220] << 8 | b[3221], 7); // samples, big-endian
  // The original has fewer traces than the six exported, and the last log line has to say so.
  EXPECT_EQ(log.back(), kSegyOriginalShortMessage);
  // Read as big-endian although little-endian was asked for, since the original decides.
  const TSegyioView view = ReadWithSegyio(Original("NEW.SGY"), true);
  if (view.Status == 2) GTEST_SKIP() << "python3 segyio is not installed";
  ASSERT_EQ(view.Status, 0);
  ASSERT_EQ(view.Traces.size(), 6u);
  EXPECT_FLOAT_EQ(static_cast<float>(view.Traces[5].Samples[2]), Sample(6, 3));

  // No original chosen, or a foreign file: nothing written.
  TSegyExportOptions none;
  none.OriginalRequired = true;
  Dialogs::QueueAnswer(platform::mrOk);
  EXPECT_FALSE(ExportSegy(input, Original("NONE.SGY"), none, {}));
  EXPECT_EQ(Dialogs::LastText(), kSegyOriginalReadMessage);
  // 4000 bytes are more than the two file headers need, so reading them works and the refusal has
  // to come from the check of their contents. The first refusal, with no file named, gives the
  // read message instead.
  testsupport::WriteAllBytes(Original("TEXT.SGY"), Bytes(4000, 0xFF));
  none.OriginalFile = Original("TEXT.SGY");
  Dialogs::QueueAnswer(platform::mrAbort);
  EXPECT_FALSE(ExportSegy(input, Original("NONE.SGY"), none, {}));
  EXPECT_EQ(Dialogs::LastText(), kSegyOriginalCheckMessage);
  // Both refused exports had this target, so one check covers them.
  EXPECT_FALSE(std::filesystem::exists(Original("NONE.SGY")));
}

} // namespace
