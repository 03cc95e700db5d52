// The web map's computations: which traces and picks are drawn on the live
// map and on its bitmap copy, where a trace position lands (latitude in x or
// y, UTM converted), the pick colours by time, the pixel mapping of the
// bitmap copy and the centre of the shown part of the primary line.
#include "geometry/WebMap.h"

#include "geometry/GeoConversions.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/LayerCodeTable.h"
#include "model/PickSets.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using platform::Dialogs;

class WebMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    WebMap = TWebMapState{};
    PickSets = TPickSetGlobals{};
  }
  void TearDown() override {
    WebMap = TWebMapState{};
    PickSets = TPickSetGlobals{};
  }
  // A line of n traces with receiver x = 8 + t / 10000, y = 49 + t / 10000.
  std::string Line(int traces, const std::string& name = "LINE1.DAT") {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = name;
    p.Traces = traces;
    p.Samples = 2;
    p.Receiver = [](int t, double& x, double& y) { x = 8 + t / 10000.0, y = 49 + t / 10000.0; };
    return testsupport::WriteSyntheticProfile(p);
  }
  static void AddPick(double time, double x, double y, int code = 1) {
    TPickRecord p{};
    p.Time = time, p.RecX = x, p.RecY = y, p.Code = code;
    AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, p);
  }
  testsupport::TempDir dir;
};

TEST_F(WebMapTest, TraceAndPickStepsOfLiveMapAndBitmap) {
  struct Case {
    int count, maxPicks;
    bool bitmap;
    int traceStep, pickStep;
  } cases[] = {
      {2500, 500, false, 3, 5}, {2500, 500, true, 1, 1},  {999, 500, false, 1, 1}, {1000, 500, false, 2, 2},
      {5000, 500, true, 2, 1},  {1600, 500, false, 2, 3}, {0, 500, false, 1, 1},   {400, 500, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(WebMapTraceStep(c.count, c.bitmap), c.traceStep);
    EXPECT_EQ(WebMapPickStep(c.count, c.maxPicks, c.bitmap), c.pickStep);
  }
}

TEST_F(WebMapTest, LineOf2500TracesTakesEveryThirdTraceLiveAndEveryTraceOnTheBitmap) {
  const std::string file = Line(2500);
  Header = THeaderGlobals{};
  TWebMapLinePath live, bitmap;
  ASSERT_TRUE(ReadWebMapLinePath(file, false, live));
  ASSERT_TRUE(ReadWebMapLinePath(file, true, bitmap));
  ASSERT_EQ(live.Traces.size(), 833u);
  EXPECT_EQ(live.Traces.front(), 3);
  EXPECT_EQ(live.Traces[1], 6);
  EXPECT_EQ(live.Traces.back(), 2499);
  ASSERT_EQ(bitmap.Traces.size(), 2500u);
  EXPECT_EQ(bitmap.Traces.back(), 2500);
  // The receiver of trace 3, latitude in y.
  EXPECT_NEAR(live.Points.front().Latitude, 49.0003, 1e-9);
  EXPECT_NEAR(live.Points.front().Longitude, 8.0003, 1e-9);
  // The header globals are as before.
  EXPECT_EQ(Header.TraceCount, 0);
}

TEST_F(WebMapTest, UnreadableDataFileIsReportedAndDrawsNothing) {
  Dialogs::Reset();
  TWebMapLinePath path;
  const std::string missing = dir.file("NOLINE.DAT");
  EXPECT_FALSE(ReadWebMapLinePath(missing, false, path));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning datafile " + missing);
  EXPECT_TRUE(path.Points.empty());
}

TEST_F(WebMapTest, LatitudeInYOrXAndUtmThroughTheZone) {
  double lon = 0, lat = 0;
  Settings.LatLongStoreCode = 1; // "y-coord"
  GenerateLatLonCoordinates(8.4, 49.0, lon, lat);
  EXPECT_DOUBLE_EQ(lat, 49.0);
  EXPECT_DOUBLE_EQ(lon, 8.4);
  Settings.LatLongStoreCode = 0; // "x-coord"
  GenerateLatLonCoordinates(8.4, 49.0, lon, lat);
  EXPECT_DOUBLE_EQ(lat, 8.4);
  EXPECT_DOUBLE_EQ(lon, 49.0);

  // UTM: easting in the longitude place, northing in the latitude place.
  WebMap.UtmToDegree = true;
  WebMap.UtmZone = "utm32n";
  Settings.LatLongStoreCode = 1;
  double expectedLat = 0, expectedLon = 0;
  UtmToLatLon("utm32n", 456000, 5428000, expectedLat, expectedLon);
  GenerateLatLonCoordinates(456000, 5428000, lon, lat);
  EXPECT_DOUBLE_EQ(lat, expectedLat);
  EXPECT_DOUBLE_EQ(lon, expectedLon);
  EXPECT_NEAR(lat, 49.0, 0.1);
  EXPECT_NEAR(lon, 8.4, 0.1);
}

// The image overlay takes the latitude from y whatever "latitude" says, and
// leaves the setting as it was; the outline of a box runs round its corners.
TEST_F(WebMapTest, OverlayCornersTakeTheLatitudeFromYAndAnOutlineClosesOnItsStart) {
  double lon = 0, lat = 0;
  Settings.LatLongStoreCode = 0; // "x-coord"
  GenerateLatLonCoordinatesLatitudeInY(8.4, 49.0, lon, lat);
  EXPECT_DOUBLE_EQ(lat, 49.0);
  EXPECT_DOUBLE_EQ(lon, 8.4);
  EXPECT_EQ(Settings.LatLongStoreCode, 0);
  // The outline follows the setting like a trace position.
  const std::vector<TLatLon> across = WebMapOutlineOf(8.4, 8.5, 49.0, 49.2);
  ASSERT_EQ(across.size(), 5u);
  EXPECT_DOUBLE_EQ(across[1].Latitude, 8.5);
  EXPECT_DOUBLE_EQ(across[1].Longitude, 49.0);
  Settings.LatLongStoreCode = 1;
  const std::vector<TLatLon> o = WebMapOutlineOf(8.4, 8.5, 49.0, 49.2);
  const double expected[5][2] = {{49.0, 8.4}, {49.0, 8.5}, {49.2, 8.5}, {49.2, 8.4}, {49.0, 8.4}};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_DOUBLE_EQ(o[k].Latitude, expected[k][0]) << k;
    EXPECT_DOUBLE_EQ(o[k].Longitude, expected[k][1]) << k;
  }
}

TEST_F(WebMapTest, PickColoursRunFromRedThroughGreenToBlue) {
  const auto rgb = [](int r, int g, int b) { return static_cast<TColor>(r | g << 8 | b << 16); };
  EXPECT_EQ(WebMapPickColor(10, 10, 30), rgb(255, 0, 0));
  EXPECT_EQ(WebMapPickColor(20, 10, 30), rgb(0, 255, 0));
  EXPECT_EQ(WebMapPickColor(30, 10, 30), rgb(0, 0, 255));
  EXPECT_EQ(WebMapPickColor(25, 10, 30), rgb(0, 127, 128)); // m = round(127.5) = 128
  EXPECT_EQ(WebMapPickColor(15, 10, 30), rgb(128, 127, 0));
  // All picks at one time: half is 0 and every pick is green.
  EXPECT_EQ(WebMapPickColor(7, 7, 7), rgb(0, 255, 0));
}

TEST_F(WebMapTest, PicksAreThinnedOnTheLiveMapAndColouredByTime) {
  Settings.LatLongStoreCode = 1;
  for (int i = 0; i < 1600; ++i)
    AddPick(i % 3 == 0 ? 20 : (i % 3 == 1 ? 10 : 30), 8.4, 49.0);
  const TWebMapPicks live = CollectWebMapPicks(500, false, false);
  const TWebMapPicks bitmap = CollectWebMapPicks(500, true, false);
  EXPECT_EQ(live.Picks.size(), 534u); // picks 1, 4, ..., 1600
  EXPECT_EQ(bitmap.Picks.size(), 1600u);
  EXPECT_DOUBLE_EQ(live.MinimumTime, 10);
  EXPECT_DOUBLE_EQ(live.MaximumTime, 30);
  // Pick 1 is at the middle time.
  EXPECT_EQ(live.Picks.front().Color, 0x00FF00u);
  EXPECT_DOUBLE_EQ(live.Picks.front().Position.Latitude, 49.0);
  EXPECT_DOUBLE_EQ(live.Picks.front().Position.Longitude, 8.4);
  PickSets = TPickSetGlobals{};
  EXPECT_TRUE(CollectWebMapPicks(500, false, false).Picks.empty());
}

TEST_F(WebMapTest, LayerColoursOfPickCodes) {
  for (int code : {3, 103, 100, 200})
    AddPick(1, 0, 0, code);
  for (std::size_t i = 0; i < LayerCodeTable.LayerShowColors.size(); ++i)
    LayerCodeTable.LayerShowColors[i] = static_cast<TColor>(i + 1);
  const TWebMapPicks picks = CollectWebMapPicks(500, true, true);
  ASSERT_EQ(picks.Picks.size(), 4u);
  EXPECT_EQ(picks.Picks[0].Color, 3u);
  EXPECT_EQ(picks.Picks[1].Color, 3u);
  EXPECT_EQ(picks.Picks[2].Color, 100u); // code mod 100 = 0 stands for 100
  EXPECT_EQ(picks.Picks[3].Color, 100u);
}

TEST_F(WebMapTest, BitmapPixelsFromTheBoundsAndBack) {
  SetWebMapBounds(50, 9, 49, 8, 400, 200);
  EXPECT_DOUBLE_EQ(WebMap.WebMapLatitudeScale, -200);
  EXPECT_DOUBLE_EQ(WebMap.WebMapLongitudeScale, 400);
  int x = 0, y = 0;
  WebMapPixelOf(49.5, 8.5, x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
  WebMapPixelOf(50, 8, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  double lat = 0, lon = 0;
  WebMapPositionOfPixel(100, 150, lat, lon);
  EXPECT_DOUBLE_EQ(lon, 8.25);
  EXPECT_DOUBLE_EQ(lat, 49.25);
  // A span of 0 gives a scale of 0.
  SetWebMapBounds(50, 9, 50, 9, 400, 200);
  EXPECT_EQ(WebMap.WebMapLatitudeScale, 0);
  EXPECT_EQ(WebMap.WebMapLongitudeScale, 0);
}

TEST_F(WebMapTest, ParameterFileOfADataFile) {
  EXPECT_EQ(WebMapParameterFileOf("/p/ROHDATA/LINE1.DAT"), "/p/ROHDATA/LINE1.PAR");
  EXPECT_EQ(WebMapParameterFileOf("/p/PROCDATA/LINE1.D1T"), "/p/PROCDATA/LINE1.PAR");
  EXPECT_EQ(WebMapParameterFileOf("/p/PROCDATA/LINE1.F1T"), "/p/PROCDATA/LINE1.F1R");
}

TEST_F(WebMapTest, CentreOfTheShownPartOfThePrimaryLine) {
  const std::string file = Line(101);
  Header.DataFileNames[1] = file;
  const double xStart = Header.XStart, xEnd = Header.XEnd, yEnd = Header.YEnd;
  // Traces are 0.5 apart from distance 0: the box shows traces 11..51.
  DisplayWindows.WindowDistanceStart[1] = 5;
  DisplayWindows.WindowDistanceEnd[1] = 25;
  double x = 0, y = 0;
  ASSERT_TRUE(WebMapCenterOfDisplayedLine(x, y));
  EXPECT_NEAR(x, 8 + 31 / 10000.0, 1e-9);
  EXPECT_NEAR(y, 49 + 31 / 10000.0, 1e-9);
  EXPECT_NEAR(WebMap.ShownXStart, 8.0011, 1e-9);
  EXPECT_NEAR(WebMap.ShownYEnd, 49.0051, 1e-9);
  // The line's own start and end coordinates are left as they were.
  EXPECT_EQ(Header.XStart, xStart);
  EXPECT_EQ(Header.XEnd, xEnd);
  EXPECT_EQ(Header.YEnd, yEnd);
  EXPECT_EQ(Header.DataFileNames[1], file);
  // Beyond the line's end the last trace stands for it.
  DisplayWindows.WindowDistanceEnd[1] = 1000;
  ASSERT_TRUE(WebMapCenterOfDisplayedLine(x, y));
  EXPECT_NEAR(WebMap.ShownXEnd, 8.0101, 1e-9);
}

} // namespace
