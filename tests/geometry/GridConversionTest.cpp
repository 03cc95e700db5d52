// The grid conversions and the antenna offset correction of whole profiles.
#include "geometry/TraceHeaderOperations.h"

#include "base/ShortString.h"
#include "datafile/FileHeader.h"
#include "datafile/OffsetTable.h"
#include "geometry/GeoConversions.h"
#include "geometry/TraceHeaderOptions.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using testsupport::ReadAllBytes;
using testsupport::TSyntheticProfile;

class GridConversion : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    // The conversions write results such as the last zone back into these global options, so a
    // test would otherwise start with the settings of the one before.
    TraceHeaderOptions = TTraceHeaderOptions{};
    Settings.ProjectDirectory = dir.str();
    Settings.ProgramDataDirectory = dir.str();
    std::filesystem::create_directories(dir.path() / "ASCII");
  }
  // Projections set up during a test are given back after it, so none is carried into the next.
  void TearDown() override { ReleaseProjections(); }

  // Receiver (lat, lon) of trace t in x and y, the shot 0.01 degree east.
  std::string WriteGeographic(int traces, std::function<void(int, double&, double&)> latLon) {
    TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = traces;
    // The uneven distances of 7.5 per trace are there to be recognised again: the tests check that
    // a conversion of the coordinates leaves them alone.
    p.Trace = [latLon](int t, TTraceHeaderRecord& h) {
      double lat = 0, lon = 0;
      latLon(t, lat, lon);
      h.ReceiverX = lat;
      h.ReceiverY = lon;
      h.ShotX = lat;
      h.ShotY = lon + 0.01;
      h.Distance = 7.5 * t;
    };
    file = testsupport::WriteSyntheticProfile(p);
    // The operations reach the parameter file through this global name, so it has to point at the
    // file just written.
    Header.FourthParameterFileName = Header.OutputParameterFileName;
    return file;
  }
  std::vector<testsupport::TTraceCopy> Run(const std::string& op, bool expectFailed = false) {
    // Starts as the opposite of what is expected, so an operation that never sets the flag fails
    // the check in both directions.
    bool failed = !expectFailed;
    ApplyTraceHeaderOperation(file, op, failed);
    EXPECT_EQ(failed, expectFailed) << op << ": " << platform::Dialogs::LastText();
    return testsupport::ReadSyntheticProfile(file, true);
  }

  testsupport::TempDir dir;
  std::string file;
};

TEST_F(GridConversion, AutomaticUtmAcrossAZoneBorderStoresTheLastZone) {
  WriteGeographic(4, [](int t, double& lat, double& lon) {
    lat = 50;
    lon = 5.98 + 0.01 * t; // 5.99 and 6.00 in zone 31, 6.01 and 6.02 in 32
  });
  // With the automatic zone each trace is projected in the zone of its own longitude, so the
  // profile ends up with coordinates from two zones while a single zone name is stored, that of
  // the last trace.
  const auto traces = Run("UTM-conversion");
  for (int t = 1; t <= 4; ++t) {
    const auto& h = traces[t - 1].Header;
    double e = 0, n = 0;
    std::string zone;
    bool failed = false;
    // The expected values use the same expression for the longitude as the fixture, so trace 2
    // falls on the same side of the 6 degree border in both.
    LatLonToUtm(50, 5.98 + 0.01 * t, e, n, zone, failed);
    EXPECT_EQ(zone, t <= 1 ? "31U" : "32U") << t;
    EXPECT_DOUBLE_EQ(+h.ReceiverX, n); // the latitude was in x: the northing goes there
    EXPECT_DOUBLE_EQ(+h.ReceiverY, e);
    EXPECT_DOUBLE_EQ(+h.Distance, 7.5 * t);
    EXPECT_DOUBLE_EQ(+h.CmpX, (+h.ReceiverX + h.ShotX) / 2);
  }
  EXPECT_EQ(TraceHeaderOptions.UTMComboBox, "utm32n");
  EXPECT_EQ(TraceHeaderOptions.UTMActZone, "32U");
  // Emptied first, so the name found afterwards must have been read back from the stored profile.
  Header.UtmZone.clear();
  testsupport::ReadSyntheticProfile(file);
  EXPECT_EQ(Header.UtmZone, "utm32n");
}

TEST_F(GridConversion, ArcSecondsConvertLikeDegrees) {
  WriteGeographic(1, [](int, double& lat, double& lon) { lat = 50, lon = 8; });
  const auto degrees = Run("UTM-conversion");
  // 180000 / 3600 = 50 and 8 * 3600 / 3600 = 8, the same place as above.
  WriteGeographic(1, [](int, double& lat, double& lon) { lat = 180000, lon = 8 * 3600; });
  TraceHeaderOptions.UTMConversionDegree = kArcSeconds;
  // The shot is 0.01 arcseconds east here; compare the receivers.
  const auto seconds = Run("UTM-conversion");
  EXPECT_NEAR(+seconds[0].Header.ReceiverX, +degrees[0].Header.ReceiverX, 1e-6);
  EXPECT_NEAR(+seconds[0].Header.ReceiverY, +degrees[0].Header.ReceiverY, 1e-6);
}

TEST_F(GridConversion, DistinctZoneInFeetReturnsTheStartingDegrees) {
  WriteGeographic(3, [](int t, double& lat, double& lon) { lat = 47 + 0.1 * t, lon = 10 - 0.1 * t; });
  Header.DistanceDimension = "FOOT";
  const auto before = testsupport::ReadSyntheticProfile(file);
  // Set a second time because reading the profile refills Header.
  Header.DistanceDimension = "FOOT";
  TraceHeaderOptions.UTMConversionZone = kZoneDistinct;
  // The longitudes of 9.7 to 9.9 belong to zone 32, so the points are forced into a neighbouring
  // zone. The way back must use the same zone and the same unit, or the degrees would not return.
  TraceHeaderOptions.UTMComboBox = "utm33n";
  TraceHeaderOptions.UTMLatitudeCoordinate = kLatitudeInX;
  Run("UTM-conversion");
  TraceHeaderOptions.TypeEdit = "UTM-DEGREE-conversion";
  const auto back = Run("UTM-DEGREE-conversion");
  for (int t = 0; t < 3; ++t) {
    EXPECT_NEAR(+back[t].Header.ReceiverX, +before[t].Header.ReceiverX, 1e-9);
    EXPECT_NEAR(+back[t].Header.ReceiverY, +before[t].Header.ReceiverY, 1e-9);
    EXPECT_NEAR(+back[t].Header.ShotY, +before[t].Header.ShotY, 1e-9);
    EXPECT_DOUBLE_EQ(+back[t].Header.Distance, +before[t].Header.Distance);
  }
  EXPECT_EQ(Header.UtmZone, "utm33n");
}

TEST_F(GridConversion, PolarReceiverWithDistinctZoneUsesUps) {
  WriteGeographic(1, [](int, double& lat, double& lon) { lat = 85, lon = 20; });
  TraceHeaderOptions.UTMConversionZone = kZoneDistinct;
  TraceHeaderOptions.UTMComboBox = "utm34n";
  Run("UTM-conversion");
  bool shown = false;
  // The warning is searched among all messages shown, so its place in the order does not matter.
  for (const auto& m : platform::Dialogs::Shown())
    shown |= m.Text ==
             "lat < -80 or lat > 84. Therefore UPS-transformation is used. Choosen UTM-zone is not used!";
  EXPECT_TRUE(shown);
  // Only the first five characters are compared; the file must hold at least that many.
  std::vector<unsigned char> zone = ReadAllBytes(dir.file("zone.txt"));
  EXPECT_EQ(std::string(zone.begin(), zone.begin() + 5), "<ups>");
}

TEST_F(GridConversion, FailedProjectionLeavesTheProfile) {
  // Trace 2 holds no number: the projection fails there.
  WriteGeographic(3, [](int t, double& lat, double& lon) { lat = t == 2 ? std::nan("") : 47, lon = 10; });
  // Trace 1 can be projected without trouble before trace 2 fails. Unchanged bytes therefore show
  // that nothing is written until the whole profile has been converted, and the parameter file has
  // to stay as it was too.
  const auto bytes = ReadAllBytes(file);
  const auto parameters = ReadAllBytes(Header.FourthParameterFileName);
  TraceHeaderOptions.UTMConversionZone = kZoneDistinct;
  TraceHeaderOptions.UTMComboBox = "utm32n";
  Run("UTM-conversion", true);
  EXPECT_EQ(platform::Dialogs::LastText().rfind(kProjectionInitFailedMessage, 0), 0u);
  EXPECT_EQ(ReadAllBytes(file), bytes);
  EXPECT_EQ(ReadAllBytes(Header.FourthParameterFileName), parameters);
  // An automatic-zone run stops at a position out of range.
  WriteGeographic(2, [](int t, double& lat, double& lon) { lat = 47, lon = t == 2 ? 190 : 10; });
  const auto bytes2 = ReadAllBytes(file);
  TraceHeaderOptions.UTMConversionZone = kZoneAutomatic;
  Run("UTM-conversion", true);
  EXPECT_EQ(platform::Dialogs::LastText(), kGeographicRangeMessage);
  EXPECT_EQ(ReadAllBytes(file), bytes2);
}

TEST_F(GridConversion, NationalGridsWriteNorthToTheLatitudeCoordinate) {
  const struct {
    std::string Op;
    double Lat, Lon;
  } cases[] = {{"RD-conversion (netherlands)", 52.37, 4.9},
               {"Swiss CH1903", 46.95, 7.44},
               {"Swiss CH1903+_LV95", 46.95, 7.44},
               {"Swiss CH1903+_LV03", 46.95, 7.44}};
  for (const auto& c : cases) {
    // Longitude goes to x and latitude to y here, matching kLatitudeInY below; the other tests
    // mostly use the opposite arrangement.
    WriteGeographic(1, [&c](int, double& lat, double& lon) { lat = c.Lon, lon = c.Lat; });
    TraceHeaderOptions.UTMLatitudeCoordinate = kLatitudeInY;
    const auto t = Run(c.Op);
    double first = 0, second = 0;
    bool failed = false;
    if (c.Op[0] == 'R') {
      LatLonToRd(c.Lat, c.Lon, first, second);
    } else if (c.Op == "Swiss CH1903") {
      LatLonToSwissCH1903(c.Lat, c.Lon, first, second);
    } else {
      // This function returns its two values in the opposite order to the other two, so the
      // variables are passed exchanged and the checks below can stay the same for each grid. The
      // last digit of the name tells LV95 from LV03.
      LatLonToSwissPlus(c.Op.back() == '5' ? TSwissFrame::LV95 : TSwissFrame::LV03, c.Lat, c.Lon, second,
                        first, failed);
    }
    EXPECT_DOUBLE_EQ(+t[0].Header.ReceiverY, first) << c.Op;
    EXPECT_DOUBLE_EQ(+t[0].Header.ReceiverX, second) << c.Op;
    EXPECT_DOUBLE_EQ(+t[0].Header.Distance, 7.5);
  }
}

// --- antenna offset correction ---

class OffsetCorrection : public GridConversion {
protected:
  // Receiver, shot and midpoint share one point per trace, which makes the expected shift the same
  // for each of them.
  std::string WriteLine(int traces, std::function<void(int, double&, double&)> xy) {
    TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = traces;
    p.TraceIncrement = 0.1f;
    p.Receiver = xy;
    p.Trace = [xy](int t, TTraceHeaderRecord& h) {
      double x = 0, y = 0;
      xy(t, x, y);
      h.ShotX = x;
      h.ShotY = y;
      h.CmpX = x;
      h.CmpY = y;
    };
    file = testsupport::WriteSyntheticProfile(p);
    Header.FourthParameterFileName = Header.OutputParameterFileName;
    return file;
  }
  std::vector<testsupport::TTraceCopy> Correct(float a, float l, float n, float d) {
    bool failed = true;
    // The operation takes its numbers in another order than this helper: n comes first, then a, l
    // and d.
    ApplyTraceHeaderOperation(file, "correct for offset in profile direction", failed, n, a, l, d);
    EXPECT_FALSE(failed) << platform::Dialogs::LastText();
    return testsupport::ReadSyntheticProfile(file, true);
  }
};

TEST_F(OffsetCorrection, AlongTheLineTakesThePositionBehind) {
  WriteLine(20, [](int t, double& x, double& y) { x = 0.1 * (t - 1), y = 5; });
  const auto t = Correct(0.5f, 0, 3, 0);
  // The traces are 0.1 apart, so an offset of 0.5 reaches back five of them: trace 6 gets the
  // position of trace 1, 0.1 * (6 - 6) = 0. Earlier traces have no such predecessor.
  for (int i = 6; i <= 20; ++i) {
    EXPECT_NEAR(+t[i - 1].Header.ReceiverX, 0.1 * (i - 6), 1e-6) << i;
    EXPECT_DOUBLE_EQ(+t[i - 1].Header.ReceiverY, 5);
  }
  // Before the first trace the shift is geometric, 0.5 against the heading.
  EXPECT_NEAR(+t[0].Header.ReceiverX, -0.5, 1e-6);
  EXPECT_NEAR(+t[0].Header.ShotX, -0.5, 1e-6);
  EXPECT_NEAR(+t[0].Header.Distance, 0, 1e-9);
}

TEST_F(OffsetCorrection, LateralOffsetMovesAcrossTheTravel) {
  for (const float l : {1.0f, -1.0f}) {
    WriteLine(6, [](int t, double& x, double& y) { x = t, y = 0; });
    const auto t = Correct(0, l, 1, 0);
    // The line runs towards positive x, so right of travel is negative y: 1 gives y = -1, and -1
    // gives y = 1. Along the line nothing may move.
    for (int i = 2; i <= 6; ++i) {
      EXPECT_NEAR(+t[i - 1].Header.ReceiverX, i, 1e-9) << l;
      EXPECT_NEAR(+t[i - 1].Header.ReceiverY, -l, 1e-9) << l; // right of travel for l = 1
    }
  }
}

TEST_F(OffsetCorrection, OffsetsFileByChannelAndOneFlowStepPerRun) {
  // Each line holds a channel number and two offsets, the second being the lateral one.
  testsupport::WriteText(CorrectOffsetFileName(), "1 0 0\n2 0 0\n3 0 2\n");
  WriteLine(4, [](int t, double& x, double& y) { x = t, y = 0; });
  Header.ChannelNumber = 9; // no line: the file's last line holds
  TraceHeaderOptions.CorrectOffsetReadFromFile = true;
  TraceHeaderOptions.TraceHeaderWindowActive = true;
  // The arguments of 5 must have no effect while the file is in use; they would move the line by
  // far more than the 2 expected.
  auto t = Correct(5, 5, 1, 0);
  EXPECT_NEAR(+t[3].Header.ReceiverY, -2, 1e-9);
  // Counts the steps of this name in the profile's processing history. The two runs must leave 1
  // and then 2, so a step per trace or per channel would be noticed.
  auto flowSteps = [] {
    int n = 0;
    for (const auto& s : Header.ProcessingFlow)
      n += LoadShortString(s.Name, 20) == "correct for offset";
    return n;
  };
  EXPECT_EQ(flowSteps(), 1);
  Header.ChannelNumber = 2;
  t = Correct(5, 5, 1, 0);
  // The second run starts from the already corrected profile, so y = -2 is what the first run left
  // behind.
  EXPECT_NEAR(+t[3].Header.ReceiverY, -2, 1e-9); // channel 2: no shift
  EXPECT_EQ(flowSteps(), 2);
}

TEST_F(OffsetCorrection, MissingOffsetsFileLeavesTheProfile) {
  WriteLine(4, [](int t, double& x, double& y) { x = t, y = 0; });
  const auto bytes = ReadAllBytes(file);
  TraceHeaderOptions.CorrectOffsetReadFromFile = true;
  TraceHeaderOptions.TraceHeaderWindowActive = true;
  bool failed = false;
  // The along offset of 1 given here must not stand in for the missing file: the operation fails
  // and leaves the data file as it was.
  ApplyTraceHeaderOperation(file, "correct for offset in profile direction", failed, 1, 1, 0, 0);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading Correct offset file CorrectOffset.txt");
  EXPECT_EQ(ReadAllBytes(file), bytes);
}

} // namespace
