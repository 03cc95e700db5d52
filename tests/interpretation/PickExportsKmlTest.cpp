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

TEST_F(Kml, EveryNthPickIsAPlacemarkAtItsPosition) {
  TKmlOptions o;
  o.Depths = 0;
  bool error = true;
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
  EXPECT_NE(text.find("<color>FF807F00</color>"), std::string::npos);
  if (std::system("xmllint --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint not installed (Debian libxml2-utils)";
  }
  const std::string copy = dir.file("ASCII/copy.kml");
  std::filesystem::copy_file(file, copy);
  EXPECT_EQ(std::system(("xmllint --noout '" + copy + "'").c_str()), 0);
}

TEST_F(Kml, DepthsElevationsAndUtm) {
  TKmlOptions o;
  o.Depths = 2;
  o.Velocity = 0.1f;
  o.UseTraceHeaderElevations = false;
  o.ElevationReference = 100;
  o.MinMaxMedValue = true;
  o.UtmToDegree = true;
  o.Zone = "utm32n";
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
  bool failed = false;
  ExportPicksKml(count, set, failed, "", 1, o);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "file name not specified");
}

} // namespace
