// The GPS logs, coordinate tables and timed tracks into the trace headers:
// the NMEA pieces, each instrument's arrangement on small fixtures, and the
// real instrument files checked against an independent NMEA reading.
#include "geometry/GpsAsciiImport.h"
#include "geometry/GpsCoordinateTables.h"
#include "geometry/GpsTimeImport.h"
#include "geometry/NmeaSentences.h"
#include "geometry/TraceHeaderImport.h"

#include "datafile/FileHeader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

namespace {

using testsupport::ReadAllBytes;

// The standard output of a command, or nothing when it failed.
std::optional<std::string> Output(const std::string& command) {
  // The command goes through the shell, so callers may use pipes and have to quote their paths.
  // Its error output is dropped, which keeps failed probes from cluttering the test log.
  FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
    out.append(buffer, n);
  // pclose waits for the command to end and gives its status. Anything but 0 discards the text
  // already read, so a program that prints something and then fails counts as failed.
  return ::pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

// Both probes run the tool itself: a missing program or module ends with a nonzero status, which
// Output turns into nothing, and the test that asks then skips instead of failing.
bool HaveGpsbabel() { return Output("gpsbabel -V").has_value(); }
bool HaveNumpy() { return Output("/usr/bin/python3 -c 'import numpy'").has_value(); }

// Gives an empty string both when the samples folder is not configured and when the one file is
// absent, so callers need a single check before they skip.
std::string Sample(const std::string& relative) {
  const std::string root = testsupport::SamplesDirectory();
  if (root.empty()) return "";
  const std::string path = root + "/" + relative;
  return std::filesystem::exists(path) ? path : "";
}

// Latitude and longitude in decimal degrees of the first GGA sentence of a
// file, read by a few lines of Python.
std::optional<std::pair<double, double>> FirstFixByPython(const std::string& file,
                                                          const std::string& folder) {
  // The script splits the NMEA text by position: two digits of degrees for the latitude, three for
  // the longitude, the rest being minutes. 4800.6000 thus becomes 48 + 0.6 / 60 = 48.01, negated
  // for S or W. repr prints enough digits to restore the exact double.
  const std::string script = folder + "/firstfix.py";
  testsupport::WriteText(
      script, "import sys\n"
              "for l in open(sys.argv[1]):\n"
              "  f=l.strip().split(',')\n"
              "  if f[0] in ('$GPGGA','$GNGGA'):\n"
              "    la=float(f[2][:2])+float(f[2][2:])/60; lo=float(f[4][:3])+float(f[4][3:])/60\n"
              "    print(repr(-la if f[3]=='S' else la), repr(-lo if f[5]=='W' else lo)); break\n");
  const auto out = Output("/usr/bin/python3 '" + script + "' '" + file + "'");
  if (!out) return std::nullopt;
  std::istringstream in(*out);
  double la = 0, lo = 0;
  // A file without a GGA sentence makes the script print nothing yet end with status 0, so the
  // missing fix shows up only here, when the two numbers cannot be read.
  if (!(in >> la >> lo)) return std::nullopt;
  return std::make_pair(la, lo);
}

// Each test works in its own temporary folder. Write creates the profile and remembers its path in
// file; Log, Table and Read then act on that path, so Write has to come first. A test may call
// Write again to start from fresh headers.
class GpsImport : public ::testing::Test {
protected:
  // Settings, the profile header and the import hooks are globals that outlive a test, so they are
  // put back to a known state here, before any profile is written.
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    Settings.ProjectDirectory = dir.str();
    GeometryImportHooks = TGeometryImportHooks{};
  }
  // The trace callback receives trace numbers counted from 1 and may change the header of that
  // trace; the parameters callback can set fields of the global Header for the parameter file.
  // Either may be left empty.
  std::string Write(int traces, std::function<void(int, TTraceHeaderRecord&)> trace = {},
                    std::function<void()> parameters = {}) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = traces;
    p.Trace = trace;
    p.Parameters = parameters;
    file = testsupport::WriteSyntheticProfile(p);
    return file;
  }
  // The name matters to some tests: the IDS import looks for a companion file beside the log, so
  // L.gpt has to share its base name with L.GPS.
  std::string Text(const std::string& name, const std::string& text) {
    testsupport::WriteText(dir.file(name), text);
    return dir.file(name);
  }
  // The result is indexed from 0, so t[1] holds trace 2 throughout these tests.
  std::vector<testsupport::TTraceCopy> Read() { return testsupport::ReadSyntheticProfile(file, true); }
  // Returns true on success, the reverse of the importer's flag. The flag starts as true, so an
  // import that returned without setting it would count as failed.
  bool Log(const std::string& text, int kind, bool blank = false, std::int32_t offset = 0,
           const char* name = "L.GPS") {
    bool failed = true;
    ImportGpsAscii(failed, file, Text(name, text), offset, 0, kind, blank, false);
    return !failed;
  }
  // Same convention as Log. The delay is subtracted from the trace numbers of the table, and axis
  // 1 says that the latitude stands in y.
  bool Table(const std::string& text, int type, std::int32_t delay = 0, int axis = 0) {
    bool failed = true;
    ImportGpsCoordinateTable(failed, file, Text("T.TXT", text), delay, axis, type, false);
    return !failed;
  }
  testsupport::TempDir dir;
  std::string file;
};

// Two fixes ten seconds apart: 48.0 N, 11.5 E at 500 m and 48.01 N, 11.51 E at 520 m. The tests on
// them expect simple fractions of these differences. Both end in *00 although their contents
// differ, so these tests also depend on the log import not insisting on a matching checksum.
const char* kGga1 = "$GPGGA,120000.00,4800.0000,N,01130.0000,E,1,07,1.4,500.0,M,,M,,*00";
const char* kGga2 = "$GPGGA,120010.00,4800.6000,N,01130.6000,E,1,07,1.4,520.0,M,,M,,*00";

TEST(NmeaPieces, SentencesNumbersAndTimes) {
  // The flag is carried from call to call and makes the order of the checks matter: RMC and GSA
  // have codes of their own until a GGA sentence sets it, and from then on RMC yields 0.
  bool gga = false;
  EXPECT_EQ(ClassifyNmeaSentence("$GPRMC,1", gga), 3);
  EXPECT_EQ(ClassifyNmeaSentence("$GPGSA,1", gga), 4);
  EXPECT_EQ(ClassifyNmeaSentence("$GNGGA,1", gga), 1);
  EXPECT_TRUE(gga);
  EXPECT_EQ(ClassifyNmeaSentence("$GPRMC,1", gga), 0); // after a GGA sentence
  EXPECT_EQ(ClassifyNmeaSentence("$GPZDA,1", gga), 0);
  double v = 0;
  bool error = false;
  ParseDegreesMinutesText("4739.2552", v, false, error);
  EXPECT_NEAR(v, 47 + 39.2552 / 60, 1e-12);
  // With the third argument true the text is taken as a plain number, without splitting it into
  // degrees and minutes.
  ParseDegreesMinutesText("12218.5815", v, true, error);
  EXPECT_DOUBLE_EQ(v, 12218.5815);
  EXPECT_FALSE(error);
  ParseDegreesMinutesText("", v, false, error);
  EXPECT_TRUE(error);
  // Cleared by hand after the empty text above, so that the next check of the flag speaks for the
  // time parser alone.
  error = false;
  ParseNmeaTimeOfDay("221032.50", v, error);
  EXPECT_DOUBLE_EQ(v, 22 * 3600 + 10 * 60 + 32.5);
  // Hours that are no number count as zero without raising the error, leaving 10 * 60 + 32 = 632
  // s. The four digits further down are too short for a time and do raise it.
  ParseNmeaTimeOfDay("xx1032", v, error);
  EXPECT_FALSE(error);
  EXPECT_DOUBLE_EQ(v, 10 * 60 + 32);
  ParseNmeaTimeOfDay("2210", v, error);
  EXPECT_TRUE(error);
  // An empty field shifts the following ones; a sentence of empty fields has none.
  EXPECT_EQ(NmeaFields("$GPGGA,1,,2").size(), 2u);
  EXPECT_TRUE(NmeaFields("$GPGGA,,,,,,,").empty());
  // The largest unsigned 32-bit count, taken as hundredths of a second, is 42949672.95 s. Removing
  // 497 whole days of 86400 s leaves 8872.95, which is rounded to 8873.
  EXPECT_DOUBLE_EQ(ReduceToTimeOfDay(4294967295.0 / 100), std::nearbyint(42949672.95 - 86400 * 497));
  EXPECT_DOUBLE_EQ(ParseClockTime("01:02:03.5"), 3723.5);
  EXPECT_DOUBLE_EQ(ParseClockTime("xx:02:03"), 123);
  double tagged = 0;
  // The number is read from just behind the tag up to the quote, and a comma serves as decimal
  // point, so 45,5 gives 45.5. An empty element reports false instead of a zero that could pass
  // for a height.
  EXPECT_TRUE(ReadTaggedNumber("<trkpt lat=\"45,5\" lon=\"1e1\">", "lat=\"", tagged));
  EXPECT_DOUBLE_EQ(tagged, 45.5);
  EXPECT_FALSE(ReadTaggedNumber("<ele></ele>", "<ele>", tagged));
  double dm = 4830.0;
  // Works in place on degrees times 100 plus minutes: 4830.0 splits into 48 and 30, and 30 / 60
  // gives the half degree.
  DegreesMinutesToDegrees(dm);
  EXPECT_DOUBLE_EQ(dm, 48.5);
}

TEST_F(GpsImport, GssiLogPositionsItsTracesAndInterpolatesBetween) {
  Write(6);
  // With this set to 1 the trace named by the log gets marker 102, while trace 3, which is filled
  // in by interpolation, stays at 0.
  Settings.CommentMarkerGpsFile = 1;
  // A $GSSIS line gives the trace number for the fix that follows it, so the supports are traces 2
  // and 4. Between them the latitude grows by 0.005 per trace, which puts trace 3 at 48.005 and,
  // carried on past the last support, trace 6 at 48.02.
  const std::string log = std::string("$GSSIS,2,-1\n") + kGga1 + "\n$GSSIS,4,-1\n" + kGga2 + "\n";
  ASSERT_TRUE(Log(log, kGpsGssi, false, 0, "L.DZG")) << platform::Dialogs::LastText();
  const auto t = Read();
  // Latitude is stored in x and longitude in y, and shot and receiver get the same position. The
  // checks alternate between the two to cover both.
  EXPECT_NEAR(+t[1].Header.ShotX, 48.0, 1e-12);
  EXPECT_NEAR(+t[1].Header.ReceiverY, 11.5, 1e-12);
  EXPECT_NEAR(+t[3].Header.ShotX, 48.01, 1e-12);
  EXPECT_NEAR(+t[2].Header.ShotX, 48.005, 1e-12); // interpolated
  EXPECT_NEAR(+t[2].Header.ShotZ, 510, 1e-9);
  EXPECT_NEAR(+t[3].Header.TimeCollect, 12 * 3600 + 10, 1e-9);
  EXPECT_NEAR(+t[5].Header.ShotX, 48.02, 1e-12); // beyond the last: extrapolated
  EXPECT_DOUBLE_EQ(+t[1].Header.Distance, 0);
  EXPECT_EQ(+t[1].Header.Marker, 102);
  EXPECT_EQ(+t[2].Header.Marker, 0);
}

TEST_F(GpsImport, LogEdgeCases) {
  const std::string gga1 = kGga1, gga2 = kGga2;
  const std::string rmc = "$GPRMC,120000.00,A,4900.0000,N,01200.0000,E,0.1,1,070804,,*00";
  // The expected x values are chosen so that a wrongly kept line would show. A repeated fix kept
  // on trace 3 would give 48.0 instead of 48.0 + 0.01 / 3, as interpolated between traces 2 and 5.
  // An offset of 1 moves trace 1 to 0, where it is dropped, and trace 3 to 2; that one support
  // then fills trace 1 with 48.0, not with 48.01 from the dropped line.
  struct TCase {
    const char* Name;
    std::string Text;
    int Kind;
    std::int32_t Offset;
    int Trace; // a trace that must hold x
    double X;  // 0: the trace holds no position of its own
  } cases[] = {
      {"RMC after GGA unused", "Trace #2\n" + gga1 + "\n" + rmc + "\nTrace #4\n" + gga2 + "\n", kGpsPulseEkko,
       0, 2, 48.0},
      {"RMC alone is used, time 0", "3 " + rmc + "\n", kGpsUtsi, 0, 3, 49.0},
      {"repeated position not stored",
       "$GSSIS,2\n" + gga1 + "\n$GSSIS,3\n" + gga1 + "\n$GSSIS,5\n" + gga2 + "\n", kGpsGssi, 0, 3,
       48.0 + 0.01 / 3},
      {"trace numbers going back drop", "$GSSIS,2\n" + gga1 + "\n$GSSIS,1\n" + gga2 + "\n", kGpsGssi, 0, 1,
       48.0},
      {"offset below 1 ignored", "$GSSIS,1\n" + gga2 + "\n$GSSIS,3\n" + gga1 + "\n", kGpsGssi, 1, 1, 48.0},
      {"gp2 quoted sentences", "h\nh\nh\nh\nh\nh\n2 x \"" + gga1 + "\"\n", kGpsPulseEkko2, 0, 2, 48.0},
      {"utsi trace first", "3 " + gga2 + "\n", kGpsUtsi, 0, 3, 48.01},
  };
  for (const TCase& c : cases) {
    // A fresh profile for each case, since the import rewrites the headers and a position left by
    // the case before could hide a missing one.
    Write(5);
    ASSERT_TRUE(Log(c.Text, c.Kind, false, c.Offset)) << c.Name << ": " << platform::Dialogs::LastText();
    const auto t = Read();
    EXPECT_NEAR(+t[static_cast<std::size_t>(c.Trace - 1)].Header.ShotX, c.X, 1e-12) << c.Name;
    // The case name also selects this extra check, so renaming that case would silently drop it.
    // The sentence carries 12:00:00, but a position taken from RMC is stored with time 0.
    if (std::string(c.Name).find("time 0") != std::string::npos)
      EXPECT_DOUBLE_EQ(+t[2].Header.TimeCollect, 0);
  }
  // A GGA sentence of empty fields gives no position: the profile keeps its own.
  Write(3);
  // The import still reports success. That nothing was stored shows in trace 2, which keeps x = 0
  // and its original distance of 0.5.
  ASSERT_TRUE(Log("$GSSIS,2\n$GPGGA,,,,,,,,,,,\n", kGpsGssi, false, 0, "L.DZG"));
  EXPECT_DOUBLE_EQ(+Read()[1].Header.ShotX, 0);
  EXPECT_DOUBLE_EQ(+Read()[1].Header.Distance, 0.5);
}

TEST_F(GpsImport, IdsLogAtGpsMarkersOrByItsCompanionFile) {
  // The marker code of a GPS comment is found through this list in the project folder, so it has
  // to exist before the first import of the test.
  testsupport::WriteText(dir.file("COMMENT.FIL"), "GPS\nother\n");
  // GPS markers (code 101) on traces 2 and 4, another comment on 3.
  auto markers = [](int t, TTraceHeaderRecord& h) { h.Marker = t == 2 || t == 4 ? 101 : t == 3 ? 102 : 0; };
  const std::string log = std::string(kGga1) + "\n\n" + kGga2 + "\n";
  Write(5, markers);
  // Two markers and two GPS lines: the first line goes to trace 2 and the second to trace 4, the
  // blank line between them is passed over, and the matching counts raise no message.
  ASSERT_TRUE(Log(log, kGpsIds));
  auto t = Read();
  EXPECT_NEAR(+t[1].Header.ShotX, 48.0, 1e-12);
  EXPECT_NEAR(+t[3].Header.ShotX, 48.01, 1e-12);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // With blank lines considered the blank line takes the second marker.
  Write(5, markers);
  ASSERT_TRUE(Log(log, kGpsIds, true));
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
  // The blank line uses up trace 4, so the second fix finds no marker left. Trace 2 is then the
  // single support and its 48.0 spreads to trace 4.
  EXPECT_NEAR(+Read()[3].Header.ShotX, 48.0, 1e-12);
  // One GPS line for two markers.
  Write(5, markers);
  // A mismatch of the counts is a warning, not a failure: the import goes on and returns success.
  ASSERT_TRUE(Log(std::string(kGga1) + "\n", kGpsIds));
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(),
            "number of gps markers 2 does not coincide with number of gps lines 1 "
            "within gps-ascii file");
  // One more line that is no GPS line would fit the markers.
  platform::Dialogs::Reset();
  Write(5, markers);
  ASSERT_TRUE(Log(std::string(kGga1) + "\n\n", kGpsIds));
  EXPECT_EQ(platform::Dialogs::LastText(), "you may try with activated option consider blank lines");
  // The companion file: trace numbers from its digits, a line without digits gives none.
  Write(5);
  // Written only now, after the marker runs above, which therefore ran without a companion file.
  // The profile has no markers here, so the trace numbers can come from nowhere else: the first
  // fix goes to trace 3, the second to none.
  Text("L.gpt", "scan 3\nnone\n");
  ASSERT_TRUE(Log(std::string(kGga1) + "\n" + kGga2 + "\n", kGpsIds));
  t = Read();
  EXPECT_NEAR(+t[2].Header.ShotX, 48.0, 1e-12);
  EXPECT_NEAR(+t[4].Header.ShotX, 48.0, 1e-12); // only one support: its values everywhere
}

TEST_F(GpsImport, MissingLogSaysSoAndKeepsTheProfile) {
  Write(3);
  // The whole file is compared byte by byte after both failed imports, which also catches a header
  // rewritten with slightly different values.
  const auto before = ReadAllBytes(file);
  bool failed = false;
  ImportGpsAscii(failed, file, dir.file("NONE.GPS"), 0, 0, kGpsGssi, false, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening GPS ASCII-file " + dir.file("NONE.GPS"));
  ImportGpsCoordinateTable(failed, file, dir.file("NONE.cor"), 0, 0, kTableRamac, false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadAllBytes(file), before);
}

TEST_F(GpsImport, RealLogsGiveTheFixesAnIndependentReadingGives) {
  // Trace is where the first fix of each log has to land, because the reference reads just the
  // first GGA sentence of the file.
  const struct {
    const char* File;
    int Kind;
    int Trace;
  } logs[] = {{"dzt/dlilien+ImpDAR/input_data/test_gssi.DZG", kGpsGssi, 23},
              {"dt1/dlilien+ImpDAR/input_data/test_pe.GPS", kGpsPulseEkko, 1}};
  for (const auto& l : logs) {
    const std::string path = Sample(l.File);
    // Skipping returns from the whole test, so one absent log also leaves out the logs after it.
    if (path.empty()) GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
    const auto reference = FirstFixByPython(path, dir.str());
    if (!reference) GTEST_SKIP() << "/usr/bin/python3 cannot read " << path;
    // Long enough to contain trace 23 of the first log; a support outside the profile could not be
    // checked.
    Write(400);
    bool failed = true;
    ImportGpsAscii(failed, file, path, 0, 0, l.Kind, false, false);
    ASSERT_FALSE(failed) << platform::Dialogs::LastText();
    const TTraceHeaderRecord h = Read()[static_cast<std::size_t>(l.Trace - 1)].Header;
    EXPECT_NEAR(+h.ShotX, reference->first, 1e-9) << l.File;
    EXPECT_NEAR(+h.ShotY, reference->second, 1e-9) << l.File;
  }
}

TEST_F(GpsImport, CoordinateTablesOneLinePerLayout) {
  // Each text holds a single position, placed at Trace, together with the quirks of its layout. In
  // CSV and NWI the numbers are degrees and minutes, so 4830 is 48.5 and 1115 is 11.25; NWI lists
  // the pair the other way round, so its second number is expected in x. DB coordinates are
  // divided by 100: 1000 becomes 10.
  struct TCase {
    const char* Name;
    const char* Text;
    int Type;
    int Trace;
    double X, Y, Z;
  } cases[] = {
      {"RAMAC", "2,d,t,48.5S,S,11.25,W,300.5M\n", kTableRamac, 2, -48.5, -11.25, 300.5},
      {"RAMAC letters in the numbers", "2 d t 48.5 N 11.25 E 300.5 M\n", kTableRamac, 2, 48.5, 11.25, 300.5},
      {"WSKTRANS", "3,100,200,5\n", kTableWsktrans, 3, 100, 200, 5},
      {"CSV", "x,y,z,trace\n4830,1115,7,2\n", kTableCsv, 2, 48.5, 11.25, 7},
      {"NWI", "2 a b c 4830<1115>\n", kTableNwi, 2, 11.25, 48.5, 0},
      {"GEC", "1\n2\n3\n4\n5\n9 zone\n7\n8\n9\n10\n11\n12\n13\n14\n2,a,b,10,20,30\n", kTableGec, 2, 10, 20,
       30},
      {"DB", "h\nh\n0,002 3 1000 2000 4,5\n", kTableDb, 3, 10, 20, 4.5},
  };
  for (const TCase& c : cases) {
    Write(5);
    ASSERT_TRUE(Table(c.Text, c.Type)) << c.Name << ": " << platform::Dialogs::LastText();
    const TTraceHeaderRecord h = Read()[static_cast<std::size_t>(c.Trace - 1)].Header;
    EXPECT_NEAR(+h.ShotX, c.X, 1e-9) << c.Name;
    EXPECT_NEAR(+h.ReceiverY, c.Y, 1e-9) << c.Name;
    EXPECT_NEAR(+h.ShotZ, c.Z, 1e-9) << c.Name;
    // Only the DB layout brings a distance of its own, written with a decimal comma and scaled by
    // 1000, so 0,002 becomes 2. With the other layouts the single support lies at distance 0.
    EXPECT_NEAR(+h.Distance, c.Type == kTableDb ? 2 : 0, 1e-9) << c.Name;
    // The zone number comes from the sixth line of the GEC header, "9 zone", and is padded to two
    // digits.
    if (c.Type == kTableGec) EXPECT_EQ(Header.UtmZone, "utm09n");
  }
}

TEST_F(GpsImport, CoordinateTableEdgeCases) {
  // First line at (0, 0) kept, later (0, 0) and repeats dropped, trace delay.
  Write(6);
  // The delay of 1 turns the table's traces 3, 4, 5 and 6 into 2, 3, 4 and 5. The second line is
  // dropped for its x and y alone, although its height of 1 differs from the first. Supports
  // remain at trace 2 with x = 0 and trace 4 with x = 10, a slope of 5 per trace.
  ASSERT_TRUE(Table("3,0,0,0\n4,0,0,1\n5,10,10,1\n6,10,10,1\n", kTableWsktrans, 1));
  auto t = Read();
  EXPECT_DOUBLE_EQ(+t[1].Header.ShotX, 0);
  EXPECT_EQ(+t[1].Header.TraceNumber, 2); // support, numbered by the interpolation
  EXPECT_NEAR(+t[3].Header.ShotX, 10, 1e-12);
  EXPECT_NEAR(+t[2].Header.ShotX, 5, 1e-12);  // between 2 and 4: the (0,0) line was dropped
  EXPECT_NEAR(+t[4].Header.ShotX, 15, 1e-12); // the repeat was dropped: extrapolated
  // Latitude in y exchanges the pair; a trace number that is no integer drops its line.
  Write(3);
  // The first line holds 1 and 2 as its pair, so 2 is expected in x after the exchange. Were the
  // line for 2.5 rounded instead of dropped, its 9 would show up on trace 2 or 3.
  ASSERT_TRUE(Table("2,1,2,3\n2.5,9,9,9\n", kTableWsktrans, 0, 1));
  EXPECT_NEAR(+Read()[1].Header.ShotX, 2, 1e-12);
  // M-Master: marker number 2 is the second trace carrying a marker.
  Write(6, [](int t, TTraceHeaderRecord& h) { h.Marker = t == 2 || t == 5 ? 1 : 0; });
  // Traces 2 and 5 carry markers, so number 2 of the table means trace 5, t[4]. Two leading lines
  // are skipped, the fields holding x are ignored, and the sixth field sets the distance.
  ASSERT_TRUE(Table("h\nh\n2,7,8,x,x,12.5\n", kTableMMaster));
  t = Read();
  EXPECT_DOUBLE_EQ(+t[4].Header.ShotX, 7);
  EXPECT_DOUBLE_EQ(+t[4].Header.Distance, 12.5);
  // GEOX: the user-marker offsets of the third line.
  std::filesystem::create_directories(dir.path() / "ASCII");
  // Must be in place before the table is imported. The third offset, 3, is added to the height: 30
  // + 3 = 33.
  testsupport::WriteText(dir.file("ASCII/UserMarkers.Dat"), "a\nb\n1,2,3\n");
  Write(3);
  ASSERT_TRUE(Table("h\nh\nh\n2,10,20,30\n", kTableGeox));
  EXPECT_DOUBLE_EQ(+Read()[1].Header.ShotZ, 33);
}

TEST_F(GpsImport, RealRamacTableOnATenTraceProfile) {
  const std::string path = Sample("mala/dlilien+ImpDAR/input_data/ten_col.cor");
  if (path.empty()) GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
  Write(10);
  bool failed = true;
  ImportGpsCoordinateTable(failed, file, path, 0, 0, kTableRamac, false);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = Read();
  // Only trace 7 of the table lies within the profile.
  EXPECT_NEAR(+t[6].Header.ShotX, 75.63203, 1e-9);
  EXPECT_NEAR(+t[6].Header.ShotY, -35.98767333333, 1e-9);
  EXPECT_NEAR(+t[6].Header.ShotZ, 2663.65, 1e-9);
  // A single support within the profile gives its position to the other traces too, even to those
  // before it.
  EXPECT_NEAR(+t[0].Header.ShotX, 75.63203, 1e-9);
}

// Fixes at 100, 110, 130 s along x: 0, 10, 50.
const char* kTrack = "$GPGGA,000140.00,0.0,N,0.0,E,1,7,1,0.0,M\n"
                     "$GPGGA,000150.00,10.0,N,0.0,E,1,7,1,1.0,M\n"
                     "$GPGGA,000210.00,50.0,N,0.0,E,1,7,1,3.0,M\n";

TEST_F(GpsImport, TracesMatchedByTheirTimes) {
  const double times[] = {100, 105, 110, 120, 130, 135};
  // The last time lies 5 s behind the last fix, so that trace tests the continuation of the last
  // segment at its speed of 2 per second: 50 + 5 * 2 = 60. The trace at 120 s is halfway between
  // the fixes at 110 and 130 s and gets (10 + 50) / 2 = 30.
  Write(6, [&times](int t, TTraceHeaderRecord& h) { h.TimeCollect = times[t - 1]; });
  TGpsTimesOptions o;
  // The track uses plain numbers for easy arithmetic; with conversion on, 50.0 would be read as 50
  // minutes.
  o.NoDegreeConversion = true;
  bool failed = true;
  ImportGpsTimes(failed, file, Text("T.gps", kTrack), o);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = Read();
  const double x[] = {0, 5, 10, 30, 50, 60};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(+t[i].Header.ShotX, x[i], 1e-9) << i;
    EXPECT_NEAR(+t[i].Header.ReceiverX, x[i], 1e-9) << i;
  }
  EXPECT_NEAR(+t[3].Header.ShotZ, 2, 1e-9);
  // The trace times fit the track, so no warning may appear.
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(GpsImport, DeviationDropsAndTheNeighboursFillIn) {
  // By time alone the trace at 125 s would get 10 + 15 * 2 = 40. With the deviation check it is no
  // support and takes the middle of its neighbours by trace number, (10 + 50) / 2 = 30. The two
  // results differ, so the test can tell which way was used.
  const double times[] = {100, 110, 125, 130};
  Write(4, [&times](int t, TTraceHeaderRecord& h) { h.TimeCollect = times[t - 1]; });
  TGpsTimesOptions o;
  o.NoDegreeConversion = true;
  o.CheckDeviation = true;
  bool failed = true;
  ImportGpsTimes(failed, file, Text("T.gps", kTrack), o);
  ASSERT_FALSE(failed);
  const auto t = Read();
  EXPECT_NEAR(+t[1].Header.ShotX, 10, 1e-9);
  EXPECT_NEAR(+t[2].Header.ShotX, 30, 1e-9); // 15 s from its segment start: interpolated from 2 and 4
  // The trace keeps its own acquisition time even though its position was interpolated.
  EXPECT_NEAR(+t[2].Header.TimeCollect, 125, 1e-9);
}

TEST_F(GpsImport, ProfileWithoutTimesIsSpreadOverTheTrack) {
  // The scan rate is the profile's own, from its parameter file.
  Write(4, {}, [] { Header.ScansPerSecond = 5; });
  TGpsTimesOptions o;
  o.NoDegreeConversion = true;
  bool failed = true;
  ImportGpsTimes(failed, file, Text("T.gps", kTrack), o);
  ASSERT_FALSE(failed);
  // The track lasts 30 s for 4 traces, and 4 / 30 rounds to 0.13 scans per second. The profile's 5
  // is only shown beside it for comparison.
  EXPECT_EQ(platform::Dialogs::Shown().front().Text, "acquired scans/s: 5 / calc. scans/s: 0.13");
  // 7.5 s per trace at the mean speed of each segment (1 and 2 per s).
  const auto t = Read();
  // The traces fall at 0, 7.5, 15 and 22.5 s of the track. The first segment covers its 10 s at 1
  // per second; from there on 10 + 5 * 2 = 20 and 10 + 12.5 * 2 = 35.
  const double x[] = {0, 7.5, 20, 35};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(+t[i].Header.ShotX, x[i], 1e-9) << i;
}

TEST_F(GpsImport, TrackOutsideTheTraceTimesWarnsAndEmptyTrackKeepsTheProfile) {
  // Trace times of 501 to 503 s lie far behind the track, which ends at 130 s. The import warns
  // but still succeeds.
  Write(3, [](int t, TTraceHeaderRecord& h) { h.TimeCollect = 500 + t; });
  TGpsTimesOptions o;
  o.NoDegreeConversion = true;
  bool failed = true;
  ImportGpsTimes(failed, file, Text("T.gps", kTrack), o);
  EXPECT_FALSE(failed);
  EXPECT_EQ(
      platform::Dialogs::LastText().rfind("gps times did not fit in with the Korvexw traceheader times", 0),
      0u);
  // Taken after the first import, which has changed the headers, so the comparison below concerns
  // the empty track alone.
  const auto before = ReadAllBytes(file);
  ImportGpsTimes(failed, file, Text("E.gps", "$GPGGA,,,,\nnothing\n"), o);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "no usable gps position within " + dir.file("E.gps"));
  EXPECT_EQ(ReadAllBytes(file), before);
  // A truncated GPX point still reads its position, at time 0.
  o.Format = kTrackGpx;
  ImportGpsTimes(failed, file, Text("T.gpx", "<trkpt lat=\"1\" lon=\"2\"><time>2020</trkpt>"), o);
  EXPECT_FALSE(failed);
  EXPECT_DOUBLE_EQ(+Read()[0].Header.ShotX, 1);
}

// The positions of traces at the given times by numpy.interp of a track that
// gpsbabel wrote as CSV; the track's own times taken as seconds of the day.
std::vector<std::pair<double, double>> Reference(const std::string& track, const std::string& format,
                                                 const std::vector<double>& times,
                                                 const std::string& folder) {
  // std::to_string writes six decimals, ample for times given in tenths of a second. Python
  // accepts the comma left at the end of the list.
  std::string list;
  for (double t : times)
    list += std::to_string(t) + ",";
  // The clock times become seconds of the day, as the importer uses them. numpy.interp needs
  // rising times and holds the end values outside its range, so a track across midnight or sample
  // times beyond its ends would make a wrong reference.
  const std::string script =
      "import sys,csv,numpy\n"
      "r=list(csv.DictReader(sys.stdin))\n"
      "s=[sum(float(p)*m for p,m in zip(x['Time'].split(':'),(3600,60,1))) for x in r]\n"
      "t=[" +
      list +
      "]\n"
      "la=numpy.interp(t,s,[float(x['Latitude']) for x in r]); lo=numpy.interp(t,s,[float(x['Longitude']) "
      "for x in r])\n"
      "print(' '.join('%.9f %.9f'%(a,b) for a,b in zip(la,lo)))\n";
  testsupport::WriteText(folder + "/interp.py", script);
  // The status of a pipe is that of its last command. If gpsbabel fails, the script gets no rows,
  // numpy refuses the empty list, and the failure reaches Output that way.
  const auto out = Output("gpsbabel -t -i " + format + " -f '" + track +
                          "' -o unicsv,utc=0 -F - | /usr/bin/python3 '" + folder + "/interp.py'");
  std::vector<std::pair<double, double>> r;
  if (!out) return r;
  std::istringstream in(*out);
  double a = 0, b = 0;
  while (in >> a >> b)
    r.emplace_back(a, b);
  return r;
}

TEST_F(GpsImport, RealTracksAgreeWithAnIndependentInterpolation) {
  if (!HaveGpsbabel() || !HaveNumpy())
    GTEST_SKIP() << "gpsbabel or numpy under /usr/bin/python3 not installed";
  // Start and Step place twelve traces inside each track, the first set from 03:29:10.1 to
  // 03:29:28.8. The fractions put them between whole seconds, so the interpolation is tested and
  // not just the lookup of fixes.
  const struct {
    const char* File;
    const char* Babel;
    int Format;
    double Start, Step;
  } tracks[] = {
      {"nmea/GPSBabel+gpsbabel/track/nmea", "nmea", kTrackNmea, 3 * 3600 + 29 * 60 + 10.1, 1.7},
      {"gpx/tkrajina+gpxpy/test_files/cerknicko-jezero.gpx", "gpx", kTrackGpx, 14 * 3600 + 30 * 60, 37}};
  for (const auto& k : tracks) {
    const std::string path = Sample(k.File);
    if (path.empty()) GTEST_SKIP() << "samples folder not present (set KORVEX_SAMPLES)";
    std::vector<double> times;
    for (int i = 0; i < 12; ++i)
      times.push_back(k.Start + i * k.Step);
    const auto reference = Reference(path, k.Babel, times, dir.str());
    // The helper returns an empty list on failure. This check has to stop the test before the loop
    // below indexes the reference.
    ASSERT_EQ(reference.size(), times.size()) << k.File;
    Write(12,
          [&times](int t, TTraceHeaderRecord& h) { h.TimeCollect = times[static_cast<std::size_t>(t - 1)]; });
    // Degree conversion stays on here, unlike in the tests on the small track, since the NMEA file
    // holds real degrees and minutes.
    TGpsTimesOptions o;
    o.Format = k.Format;
    bool failed = true;
    ImportGpsTimes(failed, file, path, o);
    ASSERT_FALSE(failed) << platform::Dialogs::LastText();
    const auto t = Read();
    for (std::size_t i = 0; i < times.size(); ++i) {
      // gpsbabel writes six decimals.
      EXPECT_NEAR(+t[i].Header.ShotX, reference[i].first, 2e-6) << k.File << " trace " << i + 1;
      EXPECT_NEAR(+t[i].Header.ShotY, reference[i].second, 2e-6) << k.File << " trace " << i + 1;
    }
  }
}

} // namespace
