// The KML export: placemarks per exported pick, colours by value, escaped
// names, and a parse by xmllint where the tool is installed.
#include "interpretation/PickExportsKml.h"

#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Fixture with five picks running north-east in steps of 0.01 degrees and with times 10 to 50.
// Latitude is in RecX and longitude in RecY, while KML writes longitude first, so a mix-up changes
// the coordinate text.
class Kml : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    PickExportHooks = TPickExportHooks{};
    Settings.ProjectDirectory = dir.str();
    Settings.PickPlaces = 10;
    Settings.PickDecimalPlaces = 2;
    std::filesystem::create_directories(dir.path() / "ASCII");
    for (int i = 1; i <= 5; ++i) {
      TPickRecord p{};
      p.RecX = 47.0 + 0.01 * i; // latitude
      p.RecY = 8.5 + 0.01 * i;  // longitude
      p.Distance = i;
      p.Time = 10.0 * i;
      AppendPick(set, count, p);
    }
  }
  std::string Text(const std::string& file) {
    std::vector<std::string> lines;
    platform::ReadTextLines(file, lines);
    std::string all;
    for (const std::string& l : lines)
      all += l + "\n";
    return all;
  }
  // Counts by searching on from one character after the last hit.
  static int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  }
  testsupport::TempDir dir;
  TotalLineGraphRecord set;
  std::int32_t count = 0;
};

// The name holds the characters that XML reserves. They stay as they are in the file name on disk
// but must be escaped inside the name element.
TEST_F(Kml, EveryNthPickIsAPlacemarkAtItsPosition) {
  TKmlOptions o;
  o.Depths = 0;
  bool error = true;
  // Every second of five picks leaves picks 2 and 4, so two placemarks.
  ExportPicksKml(count, set, error, "A&B<\"x\">", 2, o);
  ASSERT_FALSE(error);
  const std::string file = dir.file("ASCII/A&B<\"x\">.kml");
  const std::string text = Text(file);
  EXPECT_EQ(Occurrences(text, "<Placemark>"), 2);
  EXPECT_NE(text.find("<name>A&amp;B&lt;&quot;x&quot;&gt;.kml</name>"), std::string::npos);
  // Pick 2: longitude, latitude (15.10 each).
  EXPECT_NE(text.find("<coordinates>   8.5200000000,  47.0200000000</coordinates>"), std::string::npos);
  EXPECT_NE(text.find("<b>act value:      20.00<br>"), std::string::npos);
  // Values 10..50: pick 2 (20) lies half-way to red, pick 4 (40) half-way to
  // blue (colour digits blue, green, red).
  EXPECT_NE(text.find("<color>FF007F80</color>"), std::string::npos);
  // The colour scale spans the times of the whole set and not just of the exported picks. With 10
  // to 50, the times 20 and 40 sit at a quarter and three quarters; a scale from 20 to 40 would
  // put them at its ends.
  EXPECT_NE(text.find("<color>FF807F00</color>"), std::string::npos);
  if (std::system("xmllint --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint not installed (Debian libxml2-utils)";
  }
  // The copy gives the command line tool a plain name without reserved characters.
  const std::string copy = dir.file("ASCII/copy.kml");
  std::filesystem::copy_file(file, copy);
  EXPECT_EQ(std::system(("xmllint --noout '" + copy + "'").c_str()), 0);
}

TEST_F(Kml, DepthsElevationsAndUtm) {
  TKmlOptions o;
  o.Depths = 2;
  o.Velocity = 0.1f;
  // Elevations refer to the fixed height 100 here, so no trace headers are needed.
  o.UseTraceHeaderElevations = false;
  o.ElevationReference = 100;
  o.MinMaxMedValue = true;
  o.UtmToDegree = true;
  o.Zone = "utm32n";
  // Stands in for the real conversion. The different shifts, 1 for latitude and 2 for longitude,
  // reveal exchanged arguments: pick 1 goes from 47.01 and 8.51 to 48.01 and 10.51.
  PickExportHooks.UtmToLatLon = [](const std::string& zone, double e, double n, double& lat, double& lon) {
    EXPECT_EQ(zone, "utm32n");
    lat = n + 1;
    lon = e + 2;
  };
  bool error = true;
  ExportPicksKml(count, set, error, "E", 1, o);
  ASSERT_FALSE(error);
  const std::string text = Text(dir.file("ASCII/E.kml"));
  EXPECT_EQ(Occurrences(text, "<Placemark>"), 5);
  EXPECT_NE(text.find("<b>min elevation:"), std::string::npos);
  EXPECT_NE(text.find("<coordinates>  10.5100000000,  48.0100000000</coordinates>"), std::string::npos);
  // Starts as false, so the refusal of the empty name must set it.
  bool failed = false;
  ExportPicksKml(count, set, failed, "", 1, o);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "file name not specified");
}

} // namespace

namespace {

// Output of a shell command; "" when it fails.
std::string Shell(const std::string& command) {
  // Output of a command that ends with an error is thrown away, so callers need to test for an
  // empty text only.
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

// Two thinnings work one after the other: the export takes every second of 25 picks, which makes
// 12, and the waypoints count among those 12 and not among the original picks.
TEST_F(Kml, WaypointsEveryNthExportedPickLabelledByTraceOrDistance) {
  TotalLineGraphRecord many;
  std::int32_t n = 0;
  for (int i = 1; i <= 25; ++i) {
    TPickRecord p{};
    p.RecX = 47.0 + 0.001 * i;
    p.RecY = 8.5 + 0.001 * i;
    p.Distance = 0.5 * i;
    p.TraceNo = 100 + i;
    p.Time = i;
    AppendPick(many, n, p);
  }
  // Waypoints 2 labels by trace number, 1 by distance and 0 writes none. Pick 10 is trace 110 at
  // distance 0.5 * 10 = 5.00. Without the picks themselves, the two waypoints are the only
  // placemarks.
  struct TCase {
    std::int32_t waypoints, style;
    bool picks;
    std::vector<std::string> names;
    int placemarks;
  };
  // Every 2nd pick exported, a waypoint at every 5th of those: picks 10, 20.
  const TCase cases[] = {
      {2, 0, true, {"110", "120"}, 12 + 2},
      {1, 1, false, {"      5.00", "     10.00"}, 2},
      {0, 0, false, {}, 12},
  };
  for (const TCase& c : cases) {
    TKmlOptions o;
    o.Depths = 0;
    o.Waypoints = c.waypoints;
    o.WaypointsStyle = c.style;
    o.NthKmlPick = 5;
    o.WaypointDecimals = 2;
    o.ViewPicksWithCoordinates = c.picks;
    bool error = true;
    ExportPicksKml(n, many, error, "WAY", 2, o);
    ASSERT_FALSE(error);
    const std::string text = Text(dir.file("ASCII/WAY.kml"));
    EXPECT_EQ(Occurrences(text, "<Placemark>"), c.placemarks) << c.waypoints;
    for (const std::string& name : c.names)
      EXPECT_EQ(Occurrences(text, "<name>" + name + "</name>"), 1) << name;
    // Opaque white belongs to style 1 and appears once for each of the two waypoints.
    EXPECT_EQ(Occurrences(text, "<color>FFFFFFFF</color>"), c.style == 1 ? 2 : 0);
  }
  // A reader of its own: the placemarks and their positions as GDAL sees them.
  if (Shell("ogrinfo --version").empty()) GTEST_SKIP() << "ogrinfo not installed (Debian gdal-bin)";
  TKmlOptions o;
  o.Waypoints = 2;
  // With every pick exported, the waypoints fall on picks 5, 10, 15, 20 and 25, hence five points,
  // the first named 105.
  o.NthKmlPick = 5;
  o.ViewPicksWithCoordinates = false;
  bool error = true;
  ExportPicksKml(n, many, error, "OGR", 1, o);
  ASSERT_FALSE(error);
  const std::string info = Shell("ogrinfo -ro -al '" + dir.file("ASCII/OGR.kml") + "' 2>/dev/null");
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(Occurrences(info, "POINT ("), 5) << info;
  EXPECT_NE(info.find("Name (String) = 105"), std::string::npos) << info;
  // GDAL prints longitude before latitude. The closing bracket is left out of the search text, so
  // a third coordinate may follow.
  EXPECT_NE(info.find("POINT (8.505 47.005"), std::string::npos) << info;
  EXPECT_NE(info.find("POINT (8.525 47.025"), std::string::npos) << info;
}

} // namespace
