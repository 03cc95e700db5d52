// The Velmor export: the fixed columns of a line, the amplitude classes, the
// antenna positions with and without trace headers, the reflector distance
// and the failures that leave an older file in place.
#include "interpretation/PickExportsVelmor.h"

#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/DiskSpace.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Fixture with a written profile of six traces and an initially empty pick set. The antenna offset
// is 2 in the global header but 30 in the trace headers, so the offset column tells which source
// an export used.
class Velmor : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    testsupport::TSyntheticProfile line;
    line.Folder = dir.str();
    line.Traces = 6;
    line.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ShotX = 100.0 * t;
      h.ReceiverX = 100.0 * t + 30;
    };
    data = testsupport::WriteSyntheticProfile(line);
    Header.DistanceDimension = "METER";
    Header.TimeDimension = "ns";
    Settings.VelocityDimension = "m/ns";
    Settings.ProjectDirectory = dir.str();
    Settings.CheckDiskSpace = false;
    Header.SRDistance = 2;
    std::filesystem::create_directories(dir.path() / "ASCII");
  }
  // The free space override is global; left in place it would reach the tests that run later.
  void TearDown() override { platform::ClearFreeSpaceOverride(); }
  void Add(std::int32_t trace, double d, double t, float amplitude, std::int32_t code = 1) {
    TPickRecord p{};
    p.TraceNo = trace;
    p.Distance = d;
    p.Time = t;
    p.Amplitude = amplitude;
    p.Code = code;
    AppendPick(set, count, p);
  }
  // The export takes the velocity by reference and may change it. Here it changes the local copy,
  // and ZeroVelocityBecomesTheDefault makes the call directly to see the new value.
  std::vector<std::string> Export(TVelmorOptions o, float v = 0.1f) {
    bool error = true;
    ExportPicksVmp(count, set, "BH1", data, error, v, o);
    EXPECT_FALSE(error) << platform::Dialogs::LastText();
    std::vector<std::string> lines;
    platform::ReadTextLines(dir.file("ASCII/BH1.VMP"), lines);
    return lines;
  }
  testsupport::TempDir dir;
  std::string data;
  TotalLineGraphRecord set;
  std::int32_t count = 0;
};

// The size of the amplitude counts, not its sign. 1000 / 2048 * 9 = 4.39, and 9 - 4 gives class 5.
// The step lies between 1820 (7.998, class 2) and 1821 (8.002, class 1). Larger values stay at
// class 1, and a reference of zero or below gives the weakest class.
TEST(VelmorClasses, StrongAmplitudesGetTheLowClasses) {
  struct TCase {
    float amplitude;
    std::int32_t classes;
    float reference;
    std::int32_t expected;
  };
  for (const TCase& c :
       {TCase{0, 9, 2048, 9}, TCase{1000, 9, 2048, 5}, TCase{-1000, 9, 2048, 5}, TCase{1820, 9, 2048, 2},
        TCase{1821, 9, 2048, 1}, TCase{50000, 9, 2048, 1}, TCase{1000, 9, 0, 9}, TCase{1000, 4, -2048, 4}})
    EXPECT_EQ(VelmorAmplitudeClass(c.amplitude, c.classes, c.reference), c.expected)
        << c.amplitude << " " << c.classes << " " << c.reference;
}

TEST(VelmorDistance, SemiMinorAxisOfTheTravelTimeEllipse) {
  // L = v t + a; R = sqrt((L/2)^2 - (a/2)^2).
  const double t = 100, v = 0.1, a = 2, L = v * t + a;
  EXPECT_NEAR(VelmorReflectorDistance(t, v, a, false), std::sqrt(L * L / 4 - a * a / 4), 1e-12);
  // The air trigger takes a / 0.221239 off the time first.
  const double t2 = t - a / 0.221239, L2 = v * t2 + a;
  EXPECT_NEAR(VelmorReflectorDistance(t, v, a, true), std::sqrt(L2 * L2 / 4 - a * a / 4), 1e-12);
  // An early pick with the air trigger has no ellipse.
  EXPECT_EQ(VelmorReflectorDistance(1, v, a, true), 0.0);
}

TEST_F(Velmor, LinesHoldTheirColumnsInTraceOrder) {
  // Trace 4 is added before trace 2 to show that the lines are sorted.
  Add(4, 200, 50, 0, 3);
  Add(2, 105.3, 100, 1000, 7);
  TVelmorOptions o;
  o.ObjectNumber = "OBJ1234567";
  o.DirectionPosition = "N,12.5";
  const std::vector<std::string> lines = Export(o);
  ASSERT_EQ(lines.size(), 2u);
  const std::string& l = lines[0]; // trace 2 first
  // The checks below cut the line at fixed positions, and their widths add up to 107.
  ASSERT_EQ(l.size(), 107u);
  // The object number has ten characters and is cut to the eight of its column.
  EXPECT_EQ(l.substr(0, 8), "OBJ12345");
  // Positions are written as a tenth of the pick's distance: 105.3 becomes 10.53.
  EXPECT_EQ(l.substr(8, 8), "   10.53");
  // The antennas stand half the offset to both sides, at 104.3 and 106.3. Divided by ten and
  // rounded that is 10 and 11.
  EXPECT_EQ(l.substr(16, 32), "10/11" + std::string(27, ' '));
  EXPECT_EQ(l.substr(48, 8), std::string(8, ' '));
  // The text is split at the comma into a direction of six characters and a position of twelve.
  EXPECT_EQ(l.substr(56, 6), "N     ");
  EXPECT_EQ(l.substr(62, 12), "12.5        ");
  EXPECT_EQ(l.substr(74, 8), "    2.00");
  EXPECT_EQ(l.substr(82, 8), "    0.10");
  // v t = 10, a = 2: R = sqrt(36 - 1).
  EXPECT_EQ(l.substr(90, 10), "     5.916");
  // Amplitude 1000 gives class 5, as in the class test with 9 classes and reference 2048. The
  // other pick has amplitude 0 and therefore the weakest class, 9.
  EXPECT_EQ(l.substr(100, 2), " 5");
  EXPECT_EQ(l.substr(102, 5), "    7");
  EXPECT_EQ(lines[1].substr(100, 7), " 9    3");
  // A text without comma fills only the direction column.
  o.DirectionPosition = "SOUTHWEST";
  EXPECT_EQ(Export(o)[0].substr(56, 18), "SOUTHW" + std::string(12, ' '));
}

// Trace 3 has its shot at 300 and its receiver at 330, which are written as 30/33 with offset 30.
// The profile ends at trace 6, so trace 40 gets zero positions but keeps the 30 of the line
// before.
TEST_F(Velmor, TraceHeaderPositionsAndTracesOutsideTheProfile) {
  Add(3, 50, 100, 0);
  Add(40, 60, 100, 0); // no such trace: 0 positions, the offset before
  TVelmorOptions o;
  o.UseTraceHeaderDistances = true;
  const std::vector<std::string> lines = Export(o);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(8, 8), "    5.00");
  EXPECT_EQ(lines[0].substr(16, 8), "30/33   ");
  EXPECT_EQ(lines[0].substr(74, 8), "   30.00");
  EXPECT_EQ(lines[1].substr(8, 8), "    0.00");
  EXPECT_EQ(lines[1].substr(16, 8), "0/0     ");
  EXPECT_EQ(lines[1].substr(74, 8), "   30.00");
}

TEST_F(Velmor, ZeroVelocityBecomesTheDefault) {
  Add(2, 10, 100, 0);
  float v = 0;
  bool error = true;
  // The velocity is passed as a variable because the export writes the default back into it.
  ExportPicksVmp(count, set, "BH1", data, error, v, {});
  EXPECT_FALSE(error);
  EXPECT_FLOAT_EQ(v, 0.13f);
}

TEST_F(Velmor, FailuresAreShownAndKeepTheOldFile) {
  Add(2, 10, 100, 0);
  const std::string old = dir.file("ASCII/BH1.VMP");
  testsupport::WriteText(old, "old");
  // The bytes are kept for comparison: a failed export must not have opened or shortened the
  // existing file.
  const std::vector<unsigned char> before = testsupport::ReadAllBytes(old);
  struct TCase {
    std::string name, dataFile, message;
    bool checkSpace;
  };
  const TCase cases[] = {
      {"", data, "file name not specified", false},
      {"BH1", dir.file("missing.dat"), "error during opening file " + dir.file("missing.dat"), false},
      {"BH1", data, "not enough space on disk for saving", true},
  };
  // The override applies to all three cases, but it matters only where the space check is switched
  // on. The first two therefore fail for their own reasons.
  platform::SetFreeSpaceOverride(50);
  for (const TCase& c : cases) {
    platform::Dialogs::Reset();
    Settings.CheckDiskSpace = c.checkSpace;
    float v = 0.1f;
    // Reset to false for each case, so a failure that does not set it is noticed.
    bool error = false;
    ExportPicksVmp(count, set, c.name, c.dataFile, error, v, {});
    EXPECT_TRUE(error) << c.message;
    EXPECT_EQ(platform::Dialogs::LastText(), c.message);
    EXPECT_EQ(testsupport::ReadAllBytes(old), before);
  }
}

} // namespace
