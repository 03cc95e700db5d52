// The degrees and UTM coordinates the pick exports write, checked by PROJ's
// own cs2cs: the KML's longitude/latitude of UTM picks go back to the
// picks' UTM, and the DXF's UTM of degree picks is what cs2cs makes of the
// degrees. The exports run with the conversions the 2D window gives them.
#include "geometry/GeoConversions.h"
#include "interpretation/PickExportsDxf.h"
#include "interpretation/PickExportsKml.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

namespace {

bool HaveCs2cs() { return std::system("command -v cs2cs >/dev/null 2>&1") == 0; }

using TPairs = std::vector<std::pair<double, double>>;

// cs2cs from WGS84 longitude/latitude to UTM zone 32 north, each point one
// line "lon lat"; empty when cs2cs fails.
TPairs Cs2csToUtm32(const TPairs& lonLat, const std::string& scratch) {
  std::ostringstream in;
  in.precision(12);
  for (auto [lon, lat] : lonLat)
    in << lon << ' ' << lat << '\n';
  testsupport::WriteText(scratch + ".in", in.str());
  const std::string command =
      "cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=32 +datum=WGS84 '" + scratch + ".in' >'" +
      scratch + ".out' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::vector<std::string> lines;
  platform::ReadTextLines(scratch + ".out", lines);
  TPairs utm;
  for (const std::string& l : lines) {
    std::istringstream fields(l);
    double e = 0, n = 0;
    if (fields >> e >> n) utm.emplace_back(e, n);
  }
  return utm;
}

class PickExportsProj : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    PickExportHooks = TPickExportHooks{};
    PickExportHooks.UtmToLatLon = [](const std::string& zone, double e, double n, double& lat, double& lon) {
      UtmToLatLon(zone, e, n, lat, lon);
    };
    PickExportHooks.LatLonToUtm = [](double lat, double lon, double& e, double& n) {
      std::string zone;
      bool failed = false;
      LatLonToUtm(lat, lon, e, n, zone, failed);
    };
    Settings.ProjectDirectory = dir.str();
    Settings.PickPlaces = 16;
    Settings.PickDecimalPlaces = 4;
    std::filesystem::create_directories(dir.path() / "ASCII");
  }
  void TearDown() override { PickExportHooks = TPickExportHooks{}; }
  // Picks whose receiver x and y are first and second of each pair.
  void Picks(const TPairs& xy) {
    for (std::size_t i = 0; i < xy.size(); ++i) {
      TPickRecord p{};
      p.RecX = xy[i].first;
      p.RecY = xy[i].second;
      p.Distance = static_cast<double>(i);
      p.Time = 10.0 + static_cast<double>(i);
      p.TraceNo = static_cast<std::int32_t>(i + 1);
      AppendPick(set, count, p);
    }
  }
  std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    platform::ReadTextLines(file, lines);
    return lines;
  }
  testsupport::TempDir dir;
  TotalLineGraphRecord set;
  std::int32_t count = 0;
};

TEST_F(PickExportsProj, KmlDegreesOfUtmPicksGoBackToTheirUtm) {
  if (!HaveCs2cs()) GTEST_SKIP() << "cs2cs (Debian proj-bin) not installed: the KML degrees are not checked";
  // Latitude on x: x holds the northing, y the easting.
  const TPairs utm = {{461987.245, 5205285.415}, {462512.5, 5206001.25}, {499999.875, 5300000.5}};
  TPairs northEast;
  for (auto [e, n] : utm)
    northEast.emplace_back(n, e);
  Picks(northEast);
  TKmlOptions o;
  o.Depths = 0;
  o.UtmToDegree = true;
  o.Zone = "utm32n";
  bool error = true;
  ExportPicksKml(count, set, error, "UTM", 1, o);
  ASSERT_FALSE(error);
  TPairs written;
  for (const std::string& l : Lines(dir.file("ASCII/UTM.kml"))) {
    const std::size_t at = l.find("<coordinates>");
    if (at == std::string::npos) continue;
    std::istringstream fields(l.substr(at + 13));
    double lon = 0, lat = 0;
    char comma = 0;
    ASSERT_TRUE(fields >> lon >> comma >> lat) << l;
    written.emplace_back(lon, lat);
  }
  ASSERT_EQ(written.size(), utm.size());
  const TPairs back = Cs2csToUtm32(written, dir.file("kml"));
  ASSERT_EQ(back.size(), utm.size());
  for (std::size_t i = 0; i < utm.size(); ++i) {
    EXPECT_NEAR(back[i].first, utm[i].first, 0.01) << "pick " << i + 1;
    EXPECT_NEAR(back[i].second, utm[i].second, 0.01) << "pick " << i + 1;
  }
}

TEST_F(PickExportsProj, DxfUtmOfDegreePicksIsWhatProjMakesOfThem) {
  if (!HaveCs2cs()) GTEST_SKIP() << "cs2cs (Debian proj-bin) not installed: the DXF UTM is not checked";
  // Latitude on x.
  const TPairs latLon = {{47.0, 8.5}, {47.0123, 8.5211}, {48.25, 11.75}};
  Picks(latLon);
  TDxfOptions o;
  o.UtmConversion = true;
  o.UsePickCode = false;
  o.Values.Depths = 0;
  bool error = true;
  ExportPicksDxf(count, set, error, "UTM", 1, o);
  ASSERT_FALSE(error);
  // Each POINT: layer (8), colour (62), then x (10) and y (20).
  const std::vector<std::string> lines = Lines(dir.file("ASCII/UTM.dxf"));
  TPairs written;
  for (std::size_t k = 0; k + 8 < lines.size(); ++k)
    if (lines[k] == "POINT" && lines[k + 5] == " 10" && lines[k + 7] == " 20")
      written.emplace_back(std::stod(lines[k + 6]), std::stod(lines[k + 8]));
  ASSERT_EQ(written.size(), latLon.size());
  TPairs lonLat;
  for (auto [lat, lon] : latLon)
    lonLat.emplace_back(lon, lat);
  const TPairs proj = Cs2csToUtm32(lonLat, dir.file("dxf"));
  ASSERT_EQ(proj.size(), latLon.size());
  for (std::size_t i = 0; i < proj.size(); ++i) {
    EXPECT_NEAR(written[i].first, proj[i].first, 0.01) << "pick " << i + 1;
    EXPECT_NEAR(written[i].second, proj[i].second, 0.01) << "pick " << i + 1;
  }
}

} // namespace
