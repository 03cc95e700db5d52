// The fixed-column ASCII export: the columns each choice adds, field widths,
// every n-th pick, and the coordinates of the picks' traces.
#include "interpretation/PickExportsAscii.h"
#include "interpretation/PickSaveDialog.h"
#include "interpretation/PickFiles.h"
#include "model/PlotWindowState.h"
#include "base/ShortString.h"
#include <cmath>
#include <tuple>

#include "datafile/ProfileRange.h"
#include "datafile/UnitFactors.h"
#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// Fixture with three picks appended in the order 5, 2, 3, so a test that expects trace 2 on the
// first line also proves the sorting. The other values are derived from the trace number: trace 2
// has distance 1.0, time 20, amplitude 200.5 and code 3, which lets a line be matched to its pick.
class AsciiColumns : public ::testing::Test {
protected:
  // Settings, Header, ProfileRange and the save controls are globals shared by the whole test
  // program, so they are set again before each test.
  void SetUp() override {
    platform::Dialogs::Reset();
    PickSaveControls = TPickSaveControls{};
    Settings.ProjectDirectory = dir.str();
    Settings.CrossholeLayout = false;
    Settings.PickPlaces = 10;
    Settings.PickDecimalPlaces = 2;
    Header.DistanceDimension = "METER";
    Header.TimeDimension = "ns";
    Settings.VelocityDimension = "m/ns";
    // An odd value on purpose: it comes back as 7.000 in the cross position column when no profile
    // is given.
    ProfileRange.ProfileCrossStart = 7;
    std::filesystem::create_directories(dir.path() / "ASCII");
    for (int t : {5, 2, 3}) {
      TPickRecord p{};
      p.TraceNo = t;
      p.Distance = 0.5 * t;
      p.Time = 10.0 * t;
      p.Amplitude = 100.25f * t;
      p.Code = t + 1;
      AppendPick(set, count, p);
    }
  }
  // Runs the column format and reads the result back. The name goes in as OUT.XYZ but the file is
  // ASCII/OUT.PCK, because the format decides the extension.
  std::vector<std::string> Export(const TAsciiColumnOptions& o, const std::string& dataFile = "") {
    bool error = false;
    ExportPicksAscii(count, set, error, "OUT.XYZ", dataFile, o, kAsciiColumnsFormat);
    EXPECT_FALSE(error);
    std::vector<std::string> lines;
    platform::ReadTextLines(dir.file("ASCII/OUT.PCK"), lines);
    return lines;
  }
  // Splits at white space, so it suits lines whose fields are separated by blanks. Where fields
  // touch each other the tests cut the line by position instead.
  static std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string s; in >> s;)
      f.push_back(s);
    return f;
  }
  testsupport::TempDir dir;
  TotalLineGraphRecord set;
  std::int32_t count = 0;
};

// The first export has all options off: depth and amplitude still fill their columns, but with
// zeros. The second switches the columns on and thins the picks.
TEST_F(AsciiColumns, PlainLinesHoldPositionCrossTimeDepthAmplitude) {
  const std::vector<std::string> lines = Export({});
  ASSERT_EQ(lines.size(), 3u);
  // Sorted by trace number first; P (10.3) C (10.3) t (12.6) depth (10.4) a (10.2).
  EXPECT_EQ(lines[0], "     1.000      7.000    20.000000     0.0000       0.00");
  TAsciiColumnOptions o;
  o.CheckDepths = o.CheckAmplitudes = o.CheckPickCodes = o.CheckTraceNumber = o.CheckDataFileName = true;
  o.Velocity = 0.1f;
  // Counting starts after the sorting: of traces 2, 3, 5 the second is trace 3, and no fourth pick
  // follows to give another line.
  o.EveryNth = 2;
  const std::vector<std::string> every = Export(o, "/x/line4.dat");
  ASSERT_EQ(every.size(), 1u); // the second of three
  // Trace 3 has time 30, so the depth is half the time by the velocity, 0.5 * 30 * 0.1 = 1.5. The
  // data file name loses its folder and is written in capitals.
  EXPECT_EQ(every[0], "LINE4.DAT      3      1.500      7.000    30.000000     1.5000     300.75       4");
}

TEST_F(AsciiColumns, CoordinatesComeFromThePicksTraces) {
  testsupport::TSyntheticProfile line;
  line.Folder = dir.str();
  line.Name = "LINE1.DAT";
  line.Traces = 6;
  line.Samples = 8;
  // Positions differ from trace to trace, so a coordinate taken from the wrong trace shows up in
  // the comparison.
  line.Receiver = [](int t, double& x, double& y) {
    x = 1000.5 + t;
    y = 123456.0 + t;
  };
  const std::string data = testsupport::WriteSyntheticProfile(line);
  TAsciiColumnOptions o;
  o.CheckXYZReccoordinates = true;
  const std::vector<std::string> lines = Export(o, data);
  ASSERT_EQ(lines.size(), 3u);
  const std::vector<std::string> f = Fields(lines[0]); // trace 2
  // The five fields of a plain line plus three coordinates, which stand between the cross position
  // and the time.
  ASSERT_EQ(f.size(), 8u);
  EXPECT_DOUBLE_EQ(std::stod(f[2]), 1000.5 + 2);
  EXPECT_DOUBLE_EQ(std::stod(f[3]), 123456.0 + 2);
  EXPECT_EQ(f[7], "0.00000"); // amplitude column (12.5) without "amplitudes"
  // A y of 123,458 needs more than 10 places with 2 decimals.
  EXPECT_EQ(platform::Dialogs::LastText(),
            "number of pick places too small - please increase within the global settings menu");
  // A profile that cannot be read is named, and nothing is written.
  std::filesystem::remove(dir.file("ASCII/OUT.PCK"));
  // Starts as false, so that true afterwards can only come from the failing export. The old
  // OUT.PCK was removed above for the same reason: its absence shows that the failed call wrote
  // nothing.
  bool error = false;
  ExportPicksAscii(count, set, error, "OUT", dir.file("missing.dat"), o, kAsciiColumnsFormat);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening file " + dir.file("missing.dat"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/OUT.PCK")));
}

// Checks the layouts line by line, using one pick with coordinates that differ from each other so
// that swapped columns are noticed.
TEST_F(AsciiColumns, TomographyAndGeoTomLinesFollowTheirLayouts) {
  // PickAt counts from 1 in the current order of the set. Before the first export that is the
  // order of appending, so index 1 is trace 5. The coordinates have to be set before exporting,
  // since sorting moves the pick to the end.
  PickAt(set, 1).ShotY = 4; // the trace-5 pick, last after sorting
  PickAt(set, 1).RecY = 6;
  PickAt(set, 1).RecX = 9;
  TAsciiColumnOptions o;
  bool error = false;
  ExportPicksAscii(count, set, error, "T3", "", o, kTomography3DFormat);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir.file("ASCII/T3.TOM"), lines));
  ASSERT_EQ(lines.size(), 3u);
  // t (W.D), code Int(10), six coordinates (W.D) from the pick.
  EXPECT_EQ(lines[2], "     50.00         6      0.00      4.00      0.00      9.00      6.00      0.00");
  // GeoTomCG: the index in the set first; "store y on z-coord" moves y.
  o.TomoUseYAsZ = true;
  // With 1 the last column holds the amplitude, 100.25 * 5 = 501.25, instead of the time. The y
  // values 4 and 6 move to the z columns and leave zeros behind.
  o.TomographyValue = 1;
  ExportPicksAscii(count, set, error, "G", "", o, kGeoTomFormat);
  ASSERT_TRUE(platform::ReadTextLines(dir.file("ASCII/G.3DD"), lines));
  EXPECT_EQ(lines[2], "    3      0.00      0.00      4.00      9.00      0.00      6.00    501.25");
  // 3D tomography with amplitudes: the exponent form.
  ExportPicksAscii(count, set, error, "A", "", o, kTomography3DFormat);
  ASSERT_TRUE(platform::ReadTextLines(dir.file("ASCII/A.TOM"), lines));
  // The first 33 characters are the exponent field of 23 and the code in 10 places. The amplitude
  // 501.25 appears as 5.0125 with exponent 2.
  EXPECT_EQ(lines[2].substr(0, 33), " 5.01250000000000E+0002         6");
  // The 2D form reads the trace coordinates: without a profile it fails.
  ExportPicksAscii(count, set, error, "T2", dir.file("none.dat"), o, kTomography2DFormat);
  EXPECT_TRUE(error);
}

// The fifth pick has no partner and gives no line, which is why five picks end in two lines.
TEST_F(AsciiColumns, PickDifferencesCompareEachSecondPickWithTheOneBefore) {
  // Five picks: two lines, pick 2 against 1 and pick 4 against 3.
  TotalLineGraphRecord pairs;
  std::int32_t n = 0;
  for (int i = 1; i <= 5; ++i) {
    TPickRecord p{};
    p.TraceNo = i;
    p.Distance = i;
    // Even picks are 2 later than odd ones, so the time difference of a pair is 12 - 10 = 2.
    p.Time = i % 2 == 0 ? 12.0 : 10.0;
    p.Code = 3;
    AppendPick(pairs, n, p);
  }
  TAsciiColumnOptions o;
  o.Velocity = 1;
  // An output path replaces the ASCII folder of the project. It is passed with its trailing slash,
  // and the file is then looked for in out.
  o.OutputPath = dir.file("out") + "/";
  std::filesystem::create_directories(dir.path() / "out");
  // Starts as true, so the check below also proves that a successful export clears the flag.
  bool error = true;
  ExportPicksAscii(n, pairs, error, "D", "", o, kPickDifferenceFormat);
  ASSERT_FALSE(error);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir.file("out/D.PCK"), lines));
  ASSERT_EQ(lines.size(), 2u);
  // The expected depth difference is scaled by the same unit factor that the library supplies, so
  // the test does not depend on its value.
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // P, dx, dd, dt, t1, t (W.D), code Int(10).
  EXPECT_EQ(lines[1], FixedField(4, 10, 2) + FixedField(1, 10, 2) + FixedField(0.5 * 2 * factor, 10, 2) +
                          FixedField(2, 10, 2) + FixedField(10, 10, 2) + FixedField(12, 10, 2) +
                          "         3");
}

TEST_F(AsciiColumns, AcquisitionTimesExchangeAndMeridianStripes) {
  testsupport::TSyntheticProfile line;
  line.Folder = dir.str();
  line.Traces = 6;
  line.Receiver = [](int t, double& x, double& y) {
    x = 10.5 + t;
    y = 20.25 + t;
  };
  // Shot positions lie 9 in x and 17.75 in y away from the receiver positions, so the two groups
  // of columns cannot be mistaken for each other.
  line.Trace = [](int t, TTraceHeaderRecord& h) {
    h.ShotX = 1.5 + t;
    h.ShotY = 2.5 + t;
    // 90061.25 is 86400 + 3600 + 60 + 1.25 seconds.
    h.TimeCollect = 90061.25 + t; // 1 day 1:01:01.25 plus t seconds
  };
  const std::string data = testsupport::WriteSyntheticProfile(line);
  TAsciiColumnOptions o;
  o.CheckTimes = true;
  o.CheckXYZShotReccoordinates = true;
  std::vector<std::string> lines = Export(o, data);
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::string> f = Fields(lines[0]); // trace 2
  // Five plain fields, three shot and three receiver coordinates, and five parts of the time.
  ASSERT_EQ(f.size(), 16u) << lines[0];
  // Trace 2 adds two seconds to 1.25, giving 3.25: day 1, hour 1, minute 1, second 3 and 25
  // hundredths. The next check fixes the width of these parts at four characters.
  EXPECT_EQ(std::vector<std::string>(f.end() - 5, f.end()),
            (std::vector<std::string>{"1", "1", "1", "3", "25"}));
  EXPECT_EQ(lines[0].substr(lines[0].size() - 20), "   1   1   1   3  25");
  EXPECT_EQ(f[0], "1.000");
  EXPECT_EQ(f[2], "3.50");  // shot x
  EXPECT_EQ(f[6], "22.25"); // receiver y
  // The stripe goes before the y texts with the latitude on x, else before x.
  struct TCase {
    std::int32_t latLong;
    const char *shotX, *shotY, *recX, *recY;
  };
  for (const TCase& c :
       {TCase{0, "3.50", "34.50", "12.50", "322.25"}, TCase{1, "33.50", "4.50", "312.50", "22.25"}}) {
    Settings.LatLongStoreCode = c.latLong;
    // The options carry over from the export above, so the times must be switched off to get back
    // to 11 fields.
    o.CheckTimes = false;
    o.AddMeridianStripes = true;
    o.MeridianStripe = 3;
    // Swaps the first two columns, so the cross position comes before the distance 1.000 of trace
    // 2.
    o.ExchangeDirAndConst = true;
    lines = Export(o, data);
    f = Fields(lines[0]);
    ASSERT_EQ(f.size(), 11u) << lines[0];
    EXPECT_EQ(f[0], "0.000"); // the profile's cross position first
    EXPECT_EQ(f[1], "1.000");
    EXPECT_EQ(f[2], c.shotX);
    EXPECT_EQ(f[3], c.shotY);
    EXPECT_EQ(f[5], c.recX);
    EXPECT_EQ(f[6], c.recY);
  }
}

TEST_F(AsciiColumns, AnglesOfThreeComponentEnsembles) {
  testsupport::TSyntheticProfile line;
  line.Folder = dir.str();
  line.Traces = 6;
  line.Samples = 16;
  // North and East move together: the principal axis lies at 45 degrees.
  line.Sample = [](int t, int i) {
    const float wave = static_cast<float>(std::sin(0.9 * i));
    return (t - 1) % 3 == 2 ? 0.1f * wave : wave;
  };
  // Numbers the components 1, 2, 3 within an ensemble. Traces 1 to 3 form the first ensemble and 4
  // to 6 the second, where the pick on trace 5 lies.
  line.Trace = [](int t, TTraceHeaderRecord& h) { h.FieldRecordNumber = (t - 1) % 3 + 1; };
  const std::string data = testsupport::WriteSyntheticProfile(line);
  // The fixture does not set these globals, so the test has to choose the analysis window itself.
  PlotWindowState.ThreeCompPlanes = 0;
  PlotWindowState.ThreeCompAnalysisWindow = 6;
  PlotWindowState.ThreeCompAnalysisStart = 0;
  PlotWindowState.ThreeCompGPR = false;
  TotalLineGraphRecord one;
  std::int32_t n = 0;
  TPickRecord p{};
  p.TraceNo = 5;
  p.Distance = 2;
  p.Time = 4;
  p.Amplitude = 1.5f;
  p.Code = 9;
  AppendPick(one, n, p);
  TAsciiColumnOptions o;
  o.CheckAngles = o.CheckAmplitudes = true;
  bool error = false;
  ExportPicksAscii(n, one, error, "ANG", data, o, kAsciiColumnsFormat);
  ASSERT_FALSE(error);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir.file("ASCII/ANG.PCK"), lines));
  ASSERT_EQ(lines.size(), 1u);
  // a (10.2), angle (10.2) and the code run into each other.
  const std::string& l = lines[0];
  // The widths of position, cross position, time, depth, amplitude, angle and code. The 1s are the
  // blanks between the first five fields; angle and code follow without one, hence the cutting by
  // position from the end of the line.
  ASSERT_EQ(l.size(), 10u + 1 + 10 + 1 + 12 + 1 + 10 + 1 + 10 + 10 + 8) << l;
  EXPECT_EQ(l.substr(l.size() - 28, 10), "      1.50");
  const double angle = std::stod(l.substr(l.size() - 18, 10));
  // An axis has no sense of direction, so an angle of 225 is as good as 45 and the remainder by
  // 180 is compared.
  EXPECT_NEAR(std::fmod(angle, 180.0), 45.0, 0.5) << l;
  EXPECT_EQ(l.substr(l.size() - 8), "       9");
}

// The profiles named in the pick files are not created, so names and coordinates must come from
// the pick files themselves.
TEST_F(AsciiColumns, SeveralPickFilesMergeInFileOrder) {
  std::filesystem::create_directories(dir.path() / "LINEDATA");
  for (const auto& [file, data, picks] :
       {std::tuple{"A.PCK", "FIRST.DAT", 3}, std::tuple{"B.PCK", "SECOND.DAT", 4}}) {
    TotalLineGraphRecord one;
    std::int32_t n = 0;
    for (int i = 1; i <= picks; ++i) {
      TPickRecord p{};
      p.TraceNo = i;
      // The time tells the source file: 301 to 303 come from A.PCK and 401 to 404 from B.PCK.
      p.Time = 100.0 * picks + i;
      p.ShotX = 1000 + i;
      AppendPick(one, n, p);
    }
    // Each file carries its own data file name in its header, and the merged export has to print
    // the one that belongs to the line.
    StoreShortString(one.LineGraphHeader.CorrDataFileName, 20, data);
    StoreShortString(one.LineGraphHeader.DistanceDimension, 20, "METER");
    StoreShortString(one.LineGraphHeader.TimeDimension, 20, "ns");
    bool error = false;
    std::string name = file;
    WritePickFile(n, one, error, name.substr(0, 1));
    ASSERT_FALSE(error);
  }
  TAsciiColumnOptions o;
  o.CheckDataFileName = true;
  bool error = false;
  ExportSeveralPickFilesAscii({"A.PCK", "B.PCK"}, error, "MERGED", o, kAsciiColumnsFormat);
  ASSERT_FALSE(error);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(dir.file("ASCII/MERGED.PCK"), lines));
  ASSERT_EQ(lines.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    ASSERT_EQ(f.size(), 10u) << lines[i];
    EXPECT_EQ(f[0], i < 3 ? "FIRST.DAT" : "SECOND.DAT");
    EXPECT_EQ(f[1], FixedField(i < 3 ? 301.0 + i : 401.0 + i - 3, 0, 6)); // time first
    EXPECT_EQ(f[4], FixedField(1001.0 + (i < 3 ? i : i - 3), 0, 2));      // shot x of the pick
  }
  // A file that is missing is reported; the others still go out.
  ExportSeveralPickFilesAscii({"A.PCK", "GONE.PCK"}, error, "HALF", o, kTomography3DFormat);
  // The flag was false after the merge above, so true is set by this call, although the three
  // lines of A.PCK are written.
  EXPECT_TRUE(error);
  ASSERT_TRUE(platform::ReadTextLines(dir.file("ASCII/HALF.TOM"), lines));
  EXPECT_EQ(lines.size(), 3u);
}

// -0.001 rounds to zero and then loses its sign. 123456.8 needs eight characters, so the field of
// five widens instead of cutting digits.
TEST(FixedFields, RightAlignedWithPointAndWidening) {
  EXPECT_EQ(ExponentField(-0.0125), "-1.25000000000000E-0002");
  EXPECT_EQ(FixedField(1.5, 8, 2), "    1.50");
  EXPECT_EQ(FixedField(-0.001, 6, 2), "  0.00");
  EXPECT_EQ(FixedField(123456.789, 5, 1), "123456.8");
}

} // namespace

namespace {

// numpy of the system's Python reads a column file: the shape, then every
// value, one row a line ("" when numpy is missing or cannot read the file).
std::string NumpyRows(const std::string& file, const std::string& scratch) {
  // ndmin=2 keeps a file of one line two-dimensional, so the shape has two numbers. repr prints
  // the values with full precision, which the close tolerances of the callers need.
  testsupport::WriteText(scratch + ".py", "import sys, numpy\n"
                                          "a = numpy.loadtxt(sys.argv[1], ndmin=2)\n"
                                          "print(a.shape[0], a.shape[1])\n"
                                          "for row in a: print(' '.join(repr(float(v)) for v in row))\n");
  const std::string command =
      "/usr/bin/python3 '" + scratch + ".py' '" + file + "' >'" + scratch + ".out' 2>&1";
  if (std::system(command.c_str()) != 0) return "";
  std::vector<std::string> lines;
  platform::ReadTextLines(scratch + ".out", lines);
  std::string all;
  for (const std::string& l : lines)
    all += l + "\n";
  return all;
}

bool NumpyPresent() { return std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0; }

// Reads what NumpyRows returns. For an empty text both counts stay 0 and no rows come back, so the
// callers check the number of rows before they index.
std::vector<std::vector<double>> Rows(const std::string& text) {
  std::istringstream in(text);
  std::size_t rows = 0, columns = 0;
  in >> rows >> columns;
  std::vector<std::vector<double>> v(rows, std::vector<double>(columns));
  for (auto& row : v)
    for (double& x : row)
      in >> x;
  return v;
}

TEST_F(AsciiColumns, NumpyReadsTheColumnAndTomographyFiles) {
  if (!NumpyPresent()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed (Debian python3-numpy)";
  TAsciiColumnOptions o;
  // The data file name stays off because the reader accepts numbers only.
  o.CheckDepths = o.CheckAmplitudes = o.CheckPickCodes = o.CheckTraceNumber = true;
  o.Velocity = 0.1f;
  Export(o);
  const auto columns = Rows(NumpyRows(dir.file("ASCII/OUT.PCK"), dir.file("np1")));
  ASSERT_EQ(columns.size(), 3u);
  float factor = 1, perBase = 1;
  std::string unit;
  GetVelocityUnitFactor(factor, perBase, unit, true);
  // Trace, position, cross position, time, depth, amplitude, code, sorted
  // by trace number (2, 3, 5).
  const int traces[] = {2, 3, 5};
  // The tolerances are half a unit of the last printed decimal: 5e-4 for three places, 5e-7 for
  // six. The depth of trace 2 is 0.5 * 20 * 0.1 = 1 times the unit factor.
  for (std::size_t i = 0; i < 3; ++i) {
    const double t = traces[i];
    ASSERT_EQ(columns[i].size(), 7u);
    EXPECT_EQ(columns[i][0], t);
    EXPECT_NEAR(columns[i][1], 0.5 * t, 5e-4);
    EXPECT_NEAR(columns[i][2], 7, 5e-4);
    EXPECT_NEAR(columns[i][3], 10 * t, 5e-7);
    EXPECT_NEAR(columns[i][4], 0.5 * 10 * t * 0.1 * factor, 5e-5);
    EXPECT_NEAR(columns[i][5], 100.25 * t, 5e-3);
    EXPECT_EQ(columns[i][6], t + 1);
  }

  // The 3D tomography lines: time, code, then source and receiver x y z.
  for (std::int32_t i = 1; i <= count; ++i) {
    // Different steps and signs per coordinate, so a column in the wrong place is noticed: pick 2
    // has shot y -41 and receiver y 1.5.
    TPickRecord& p = PickAt(set, i);
    p.ShotX = 1000 + i, p.ShotY = -20.5 * i, p.ShotZ = 3.25;
    p.RecX = 1010 + i, p.RecY = 0.75 * i, p.RecZ = -1;
  }
  bool error = true;
  ExportPicksAscii(count, set, error, "HOLE", "", TAsciiColumnOptions{}, kTomography3DFormat);
  ASSERT_FALSE(error);
  const auto tomography = Rows(NumpyRows(dir.file("ASCII/HOLE.TOM"), dir.file("np2")));
  ASSERT_EQ(tomography.size(), 3u);
  for (std::int32_t i = 1; i <= count; ++i) {
    // Row i - 1 is compared with pick i, which holds because exporting leaves the set itself in
    // trace order.
    const TPickRecord& p = PickAt(set, i);
    const std::vector<double>& row = tomography[static_cast<std::size_t>(i - 1)];
    ASSERT_EQ(row.size(), 8u);
    EXPECT_NEAR(row[0], p.Time * GetSubUnitTimeFactor(), 5e-3);
    EXPECT_EQ(row[1], p.Code);
    const double xyz[] = {p.ShotX, p.ShotY, p.ShotZ, p.RecX, p.RecY, p.RecZ};
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(row[static_cast<std::size_t>(2 + k)], xyz[k], 5e-3) << "pick " << i << " column " << 2 + k;
  }
}

} // namespace
