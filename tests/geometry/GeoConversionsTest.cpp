// The grid conversions against PROJ's own command-line tool: the closed UTM
// formulas within 1 cm, the init-file path within 1 mm, the national closed
// approximations within about a metre, CH1903+ exactly.
#include "geometry/GeoConversions.h"

#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The shell's exit status is the answer: 0 when cs2cs is found on the PATH. The comparison tests
// ask this first and skip themselves, so a machine without the tool reports a skip rather than a
// failure.
bool HaveCs2cs() { return std::system("command -v cs2cs >/dev/null 2>&1") == 0; }

// cs2cs from geographic WGS84 (given lat lon, EPSG's order) to the target;
// the two output numbers in the target's own axis order.
bool Cs2cs(const std::string& target, double lat, double lon, double& first, double& second) {
  char cmd[256];
  // The doubled percent sign leaves %.6f for cs2cs itself, so metres come back with six decimals,
  // enough for the 1e-5 m comparisons of the Swiss frames.
  std::snprintf(cmd, sizeof cmd, "echo '%.12f %.12f' | cs2cs -f %%.6f EPSG:4326 %s 2>/dev/null", lat, lon,
                target.c_str());
  FILE* pipe = popen(cmd, "r");
  if (!pipe) return false;
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  // The line must start with two numbers; whatever follows them, such as a height, is ignored. A
  // tool that prints nothing or an error mark gives false, and the callers' ASSERT_TRUE stops the
  // test.
  return got && std::sscanf(line, "%lf %lf", &first, &second) == 2;
}

// Zone 34 becomes EPSG:32634 in the north and EPSG:32734 in the south.
std::string UtmEpsg(int zone, bool south) { return "EPSG:" + std::to_string((south ? 32700 : 32600) + zone); }

class GeoConversions : public ::testing::Test {
protected:
  void SetUp() override { platform::Dialogs::Reset(); }
  // Runs after a failed ASSERT too, so projection state of one test does not reach the next, which
  // may use the same name zone.txt in another folder.
  void TearDown() override { ReleaseProjections(); }
};

TEST_F(GeoConversions, BandLetters) {
  // A band includes its southern edge: 72 is already X, 71.9 still W. X is the exception at the
  // top, reaching up to and including 84. Outside -80 to 84 the letter is Z at both poles.
  const struct {
    double Lat;
    char Band;
  } cases[] = {{84, 'X'},  {84.5, 'Z'},     {72, 'X'}, {71.9, 'W'}, {0, 'N'},     {-0.1, 'M'},
               {-80, 'C'}, {-80.0001, 'Z'}, {50, 'U'}, {-33, 'H'},  {63.99, 'V'}, {-90, 'Z'}};
  for (const auto& c : cases)
    EXPECT_EQ(UtmBandLetter(c.Lat), c.Band) << c.Lat;
}

TEST_F(GeoConversions, ClosedUtmMatchesCs2csWithinACentimetre) {
  if (!HaveCs2cs()) GTEST_SKIP() << "cs2cs (proj-bin) is not installed: the PROJ comparison is skipped";
  // The rows sit on zone edges and exceptions. By longitude alone 60 N 5 E is zone 31, but
  // south-west Norway belongs to 32; 75 N 10 E moves from 32 to 33 for Svalbard, while 84 N is no
  // longer moved. Longitude 6 opens zone 32, and 180 counts as -180, so both give zone 1. Past 84
  // the zone is still numbered and only the letter turns to Z.
  const struct {
    double Lat, Lon;
    int Zone;
    std::string Text;
  } cases[] = {
      {50, 8, 32, "32U"},    {60, 5, 32, "32V"},       {75, 10, 33, "33X"},   {84, 10, 32, "32X"},
      {84.5, 10, 32, "32Z"}, {-33.9, 18.4, 34, "34H"}, {10, -179.5, 1, "1P"}, {45, 180, 1, "1T"},
      {45, -180, 1, "1T"},   {52, 6, 32, "32U"},       {-80, 100, 47, "47C"}, {-10, -147, 6, "6L"},
  };
  for (const auto& c : cases) {
    double e = 0, n = 0;
    std::string zone;
    bool failed = false;
    LatLonToUtm(c.Lat, c.Lon, e, n, zone, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(zone, c.Text) << c.Lat << " " << c.Lon;
    double ee = 0, nn = 0;
    // The sign of the latitude picks the southern grid, whose northings carry 10,000 km; a missing
    // false northing would show here at once.
    ASSERT_TRUE(Cs2cs(UtmEpsg(c.Zone, c.Lat < 0), c.Lat, c.Lon, ee, nn));
    EXPECT_NEAR(e, ee, 0.01) << c.Text;
    EXPECT_NEAR(n, nn, 0.01) << c.Text;
  }
}

TEST_F(GeoConversions, ClosedUtmRangeErrorLeavesOutputs) {
  for (const auto& [lat, lon] : {std::pair{0.0, 180.1}, {0.0, -180.1}, {90.1, 0.0}, {-90.1, 0.0}}) {
    // Recognisable values that a conversion would overwrite: a refused position must leave all
    // three outputs as the caller had them.
    double e = 7, n = 8;
    std::string zone = "keep";
    bool failed = false;
    LatLonToUtm(lat, lon, e, n, zone, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(zone, "keep");
    EXPECT_EQ(platform::Dialogs::LastText(), kGeographicRangeMessage);
  }
}

TEST_F(GeoConversions, InverseClosedUtmReturnsTheDegrees) {
  // The zone is passed as utm, two digits and a hemisphere letter. A lower-case s means southern
  // northings; the capital S of the last row does not, since 47.2 must come back as a northern
  // latitude.
  const struct {
    double Lat, Lon;
    std::string Zone;
  } cases[] = {{50, 8, "utm32n"}, {-33.9, 18.4, "utm34s"}, {10, -179.5, "utm01n"}, {47.2, 9.4, "utm32S"}};
  for (const auto& c : cases) {
    double e = 0, n = 0;
    std::string zone;
    bool failed = false;
    LatLonToUtm(c.Lat, c.Lon, e, n, zone, failed);
    double lat = 0, lon = 0;
    UtmToLatLon(c.Zone, e, n, lat, lon);
    EXPECT_NEAR(lat, c.Lat, 1e-7) << c.Zone;
    EXPECT_NEAR(lon, c.Lon, 1e-7) << c.Zone;
  }
  // Zone 61 does not exist and xx is no number: both calls must return without touching lat and
  // lon.
  double lat = 5, lon = 6;
  UtmToLatLon("utm61n", 500000, 0, lat, lon);
  UtmToLatLon("utmxxn", 500000, 0, lat, lon);
  EXPECT_EQ(lat, 5);
  EXPECT_EQ(lon, 6);
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(GeoConversions, InitFileEntries) {
  testsupport::TempDir dir;
  // Mode 0 derives the zone from the position, mode 1 takes it from ZoneText. Here longitude 6
  // still falls in zone 31, unlike in the closed formulas, and is written with its central
  // meridian 3 E. Latitudes above 84 or below -80 switch to ups, even when a zone is named. With
  // Inverse set, Lon and Lat hold easting and northing, so 8000000 is not taken for a polar
  // latitude.
  const struct {
    int Mode;
    std::string ZoneText;
    double Lon, Lat;
    bool Inverse;
    std::string Id, Header, Parameters;
  } cases[] = {
      {0, "", 6, 52, false, "utm31n", "<utm31n> # utm Zone 31 n",
       "        proj=utm ellps=WGS84 lon_0=3d0E lat_0=0\r\n        x_0=500000 y_0=0\r\n"},
      {0, "", -100, 40, false, "utm14n", "<utm14n> # utm Zone 14 n",
       "        proj=utm ellps=WGS84 lon_0=99d0W lat_0=0\r\n        x_0=500000 y_0=0\r\n"},
      {0, "", 18.4, -33.9, false, "utm34s", "<utm34s> # utm Zone 34 S",
       "        proj=utm ellps=WGS84 zone=34 south\r\n"},
      {0, "", -180, 10, false, "utm1n", "<utm1n> # utm Zone 1 n",
       "        proj=utm ellps=WGS84 lon_0=177d0W lat_0=0\r\n        x_0=500000 y_0=0\r\n"},
      {0, "", 10, 84.0001, false, "ups", "<ups> # Universal Polaric", "        proj=ups ellps=WGS84\r\n"},
      {0, "", 10, -80.0001, false, "ups", "<ups> # Universal Polaric",
       "        proj=ups ellps=WGS84 south\r\n"},
      {1, "utm05n", 0, 85, false, "ups", "<ups>", "        proj=ups ellps=WGS84\r\n"},
      {1, "utm05s", 500000, 8000000, true, "utm05s", "<utm05s> # # utm Zone 05 s",
       "        proj=utm ellps=WGS84 zone=05 south\r\n"},
      {1, "utm32n", 500000, 5500000, true, "utm32n", "<utm32n> # # utm Zone 32 n",
       "        proj=utm ellps=WGS84 zone=32\r\n"},
  };
  for (const auto& c : cases) {
    std::string id;
    bool failed = true;
    WriteProjectionInitFile(c.Mode, c.ZoneText, dir.str(), c.Lon, c.Lat, "zone.txt", c.Inverse, id, failed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(id, c.Id);
    const std::string text = ReadFile(dir.file("zone.txt"));
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the header line is left open.
    EXPECT_EQ(text.rfind(c.Header, 0), 0u) << text;
    EXPECT_NE(text.find("\r\n" + c.Parameters + "        no_defs<>\r\n\r\n"), std::string::npos) << text;
  }
  std::string id = "keep";
  bool failed = false;
  WriteProjectionInitFile(0, "", dir.str(), 181, 0, "other.txt", false, id, failed);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(std::filesystem::exists(dir.file("other.txt")));
}

TEST_F(GeoConversions, InitFileProjectionMatchesCs2csWithinAMillimetre) {
  if (!HaveCs2cs()) GTEST_SKIP() << "cs2cs (proj-bin) is not installed: the PROJ comparison is skipped";
  testsupport::TempDir dir;
  // NorthFirst marks the two polar grids, for which cs2cs prints the northing first; a and b are
  // swapped for them before comparing. The utm33n row forces a point of zone 32 into the
  // neighbouring zone.
  const struct {
    int Mode;
    std::string ZoneText;
    double Lat, Lon;
    std::string Epsg;
    bool NorthFirst;
  } cases[] = {
      {0, "", 52, 6, "EPSG:32631", false},           {0, "", 50, 8, "EPSG:32632", false},
      {0, "", -33.9, 18.4, "EPSG:32734", false},     {0, "", 84, 10, "EPSG:32632", false},
      {0, "", -80, 100, "EPSG:32747", false},        {0, "", 84.0001, 10, "EPSG:32661", true},
      {0, "", -80.0001, 100, "EPSG:32761", true},    {1, "utm33n", 50, 8, "EPSG:32633", false},
      {1, "utm05s", -10, -150, "EPSG:32705", false},
  };
  for (const auto& c : cases) {
    std::string id;
    bool failed = false;
    WriteProjectionInitFile(c.Mode, c.ZoneText, dir.str(), c.Lon, c.Lat, "zone.txt", false, id, failed);
    ASSERT_FALSE(failed);
    double x = 0, y = 0;
    // Needs the file and the id from the call above, as the id names the entry to look up in
    // zone.txt.
    ProjLatLonToGrid(dir.str(), c.Lon, c.Lat, "zone.txt", id, x, y, failed);
    ASSERT_FALSE(failed) << platform::Dialogs::LastText();
    double a = 0, b = 0;
    ASSERT_TRUE(Cs2cs(c.Epsg, c.Lat, c.Lon, a, b));
    EXPECT_NEAR(x, c.NorthFirst ? b : a, 0.001) << c.Epsg;
    EXPECT_NEAR(y, c.NorthFirst ? a : b, 0.001) << c.Epsg;
    double lon = 0, lat = 0;
    ProjGridToLatLon(x, y, dir.str(), "zone.txt", id, lon, lat, failed);
    EXPECT_FALSE(failed);
    // 1e-9 degrees is about 0.1 mm on the ground.
    EXPECT_NEAR(lat, c.Lat, 1e-9);
    EXPECT_NEAR(lon, c.Lon, 1e-9);
  }
}

TEST_F(GeoConversions, FailedInitialisationGivesProjsText) {
  testsupport::TempDir dir;
  double x = 1, y = 2;
  bool failed = false;
  // No zone.txt was written to this folder, so the set-up must fail. The message has to start with
  // the fixed text and be longer than it, the surplus being the reason.
  ProjLatLonToGrid(dir.str(), 8, 50, "zone.txt", "utm32n", x, y, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  const std::string text = platform::Dialogs::LastText();
  EXPECT_EQ(text.rfind(kProjectionInitFailedMessage, 0), 0u) << text;
  EXPECT_GT(text.size(), std::string(kProjectionInitFailedMessage).size());
}

TEST_F(GeoConversions, NonFiniteProjectionIsAFailure) {
  testsupport::TempDir dir;
  std::string id;
  bool failed = false;
  // A header that holds no number passes the range test (no comparison
  // holds) but PROJ cannot convert it.
  WriteProjectionInitFile(1, "utm32n", dir.str(), 0, 0, "zone.txt", true, id, failed);
  // Preset so that a non-finite result written through would be seen.
  double x = 1, y = 2;
  ProjLatLonToGrid(dir.str(), 9, std::nan(""), "zone.txt", id, x, y, failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

TEST_F(GeoConversions, NationalGridsNearCs2cs) {
  if (!HaveCs2cs()) GTEST_SKIP() << "cs2cs (proj-bin) is not installed: the PROJ comparison is skipped";
  const std::pair<double, double> dutch[] = {
      {52.1551744, 5.38720621}, {52.37, 4.9}, {51.44, 5.48}, {53.2, 6.56}};
  for (const auto& [lat, lon] : dutch) {
    double x = 0, y = 0, ex = 0, ey = 0;
    LatLonToRd(lat, lon, x, y);
    ASSERT_TRUE(Cs2cs("EPSG:28992", lat, lon, ex, ey));
    EXPECT_NEAR(x, ex, 1.5) << lat;
    EXPECT_NEAR(y, ey, 1.5) << lat;
  }
  const std::pair<double, double> swiss[] = {{46.95108, 7.43864}, {47.37, 8.54}, {46.2, 6.15}, {46.0, 8.95}};
  for (const auto& [lat, lon] : swiss) {
    double north = 0, east = 0, ee = 0, en = 0;
    // This function returns north before east, whereas cs2cs and LatLonToSwissPlus give east
    // first; hence the crossed names in the comparisons.
    LatLonToSwissCH1903(lat, lon, north, east);
    ASSERT_TRUE(Cs2cs("EPSG:21781", lat, lon, ee, en));
    EXPECT_NEAR(east, ee, 1.5) << lat;
    EXPECT_NEAR(north, en, 1.5) << lat;
    bool failed = false;
    double e95 = 0, n95 = 0, c95e = 0, c95n = 0;
    LatLonToSwissPlus(TSwissFrame::LV95, lat, lon, e95, n95, failed);
    ASSERT_FALSE(failed) << platform::Dialogs::LastText();
    ASSERT_TRUE(Cs2cs("EPSG:2056", lat, lon, c95e, c95n));
    EXPECT_NEAR(e95, c95e, 1e-5);
    EXPECT_NEAR(n95, c95n, 1e-5);
    double e03 = 0, n03 = 0;
    // LV03 is compared with the same cs2cs values as the closed formula, but to 1e-5 m instead of
    // 1.5 m, as this path is no approximation.
    LatLonToSwissPlus(TSwissFrame::LV03, lat, lon, e03, n03, failed);
    ASSERT_FALSE(failed);
    EXPECT_NEAR(e03, ee, 1e-5);
    EXPECT_NEAR(n03, en, 1e-5);
  }
}

} // namespace
