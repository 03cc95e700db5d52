// The bursts of live GPS synchronisation read into positions, the nearest
// trace and where the window puts it; the GGA fixes of a real receiver log
// against what gpsbabel reads from it.
#include "geometry/GpsSynchronization.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Builds a complete sentence with a valid checksum: the exclusive or of the characters between $
// and *, as two hexadecimal digits, then carriage return and line feed. The cases can thus vary
// their fields without being refused for the checksum.
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body)
    sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

TEST(GpsBurst, SentencesGivePositionsOrMoveNothing) {
  const struct {
    std::string Burst;
    bool Moves;
    double Latitude, Longitude;
  } cases[] = {
      {Sentence("GPGGA,120000,4530.000,N,00815.000,E,1,05,1.0,100,M,,M,,"), true, 45.5, 8.25},
      {Sentence("GPGGA,120000,4530.000,S,00815.000,W,1,05,1.0,100,M,,M,,"), true, -45.5, -8.25},
      {Sentence("GNGGA,120000,4530.000,N,00815.000,E,1,05,1.0,100,M,,M,,"), true, 45.5, 8.25},
      // RMC then GGA: the GGA's position.
      {Sentence("GPRMC,120000,A,1000.000,N,01000.000,E,0,0,010120,,") +
           Sentence("GPGGA,120000,4530.000,N,00815.000,E,1,05,1.0,100,M,,M,,"),
       true, 45.5, 8.25},
      // RMC alone, a GGA with a time but no fix, quality 0, a wrong checksum.
      {Sentence("GPRMC,120000,A,1000.000,N,01000.000,E,0,0,010120,,"), false, 0, 0},
      {Sentence("GPGGA,120000,,,,,0,00,,,M,,M,,"), false, 0, 0},
      {Sentence("GPGGA,120000,4530.000,N,00815.000,E,0,05,1.0,100,M,,M,,"), false, 0, 0},
      {"$GPGGA,120000,4530.000,N,00815.000,E,1,05,1.0,100,M,,M,,*00\r\n", false, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh state per case, so that a burst which moves nothing has to leave latitude and
    // longitude at their initial 0 and cannot show the position of the case before.
    TGpsBurstState s;
    const TGpsBurst b = ParseGpsBurst(c.Burst, s);
    EXPECT_EQ(b.Moves, c.Moves) << c.Burst;
    EXPECT_NEAR(s.Latitude, c.Latitude, 1e-12) << c.Burst;
    EXPECT_NEAR(s.Longitude, c.Longitude, 1e-12) << c.Burst;
  }
}

TEST(GpsBurst, TheStepFollowsFromTheSecondFix) {
  TGpsBurstState s;
  ParseGpsBurst(Sentence("GPGGA,1,4530.000,N,00815.000,E,1,05,1,1,M,,M,,"), s);
  // A single fix has nothing to be compared with, so the step stays 0. The second lies 6 minutes
  // further north, and 6 / 60 gives 0.1 degree.
  EXPECT_EQ(s.StepLatitude, 0);
  ParseGpsBurst(Sentence("GPGGA,2,4536.000,N,00815.000,E,1,05,1,1,M,,M,,"), s);
  EXPECT_NEAR(s.StepLatitude, 0.1, 1e-12);
  EXPECT_NEAR(s.StepLongitude, 0, 1e-12);
}

TEST(GpsTrace, NearestTraceAndItsPlaceInTheWindow) {
  // Trace numbers count from 1, and without any positions the answer is trace 1.
  const std::vector<double> x = {0, 1, 2, 1}, y = {0, 0, 0, 0};
  EXPECT_EQ(FindNearestGpsTrace(x, y, 1.2, 0), 2); // traces 2 and 4 tie: the smaller
  EXPECT_EQ(FindNearestGpsTrace(x, y, 1.5, 0), 2); // 2 and 3 at 0.5: the smaller
  EXPECT_EQ(FindNearestGpsTrace({}, {}, 1, 1), 1);
  // The results follow (5 - 1) * 0.5 = 2 for the trace's place on the axis, less nothing, half or
  // the whole of the window width of 10. The offset may become negative and is not cut off at 0.
  EXPECT_DOUBLE_EQ(GpsScrollOffset(5, 0.5, 0, 10), 2);
  EXPECT_DOUBLE_EQ(GpsScrollOffset(5, 0.5, 1, 10), -3);
  EXPECT_DOUBLE_EQ(GpsScrollOffset(5, 0.5, 2, 10), -8);
}

TEST(GpsTrace, ReceiverLogFixesAgreeWithGpsbabel) {
  const std::string samples = testsupport::SamplesDirectory();
  const std::string log = samples + "/nmea/GPSBabel+gpsbabel/track/nmea";
  if (samples.empty() || !std::ifstream(log)) GTEST_SKIP() << "no instrument samples";
  testsupport::TempDir dir;
  const std::string csv = dir.file("track.csv");
  if (std::system(("gpsbabel -t -i nmea -f '" + log + "' -o unicsv -F '" + csv + "' 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "gpsbabel is not installed";
  std::ifstream reference(csv);
  std::string line;
  // Skips the row of column names.
  std::getline(reference, line);
  std::ifstream in(log);
  // One state serves the whole log, as it would with live bursts.
  TGpsBurstState s;
  int compared = 0;
  while (std::getline(in, line)) {
    if (line.rfind("$GPGGA", 0) != 0) continue;
    if (!ParseGpsBurst(line, s).Moves) continue;
    std::string row;
    // Each accepted sentence consumes the next row of the reference. A fix accepted by one side
    // alone would shift the pairing from there on and show up as differing positions or as rows
    // missing or left over.
    ASSERT_TRUE(std::getline(reference, row)) << line;
    std::istringstream f(row);
    std::string no, lat, lon;
    std::getline(f, no, ',');
    std::getline(f, lat, ',');
    std::getline(f, lon, ',');
    EXPECT_NEAR(s.Latitude, std::stod(lat), 1e-6) << line;
    EXPECT_NEAR(s.Longitude, std::stod(lon), 1e-6) << line;
    ++compared;
  }
  // Guards against passing without having compared anything, for instance if no sentence were
  // accepted.
  EXPECT_GT(compared, 100);
  EXPECT_FALSE(std::getline(reference, line)) << "gpsbabel took a fix this reading left out";
}

} // namespace
