// The standard line geometry and its *.STD file.
#include "VelocityTestProject.h"

#include "velocity/LineGeometry.h"

#include <cmath>
#include <utility>

using namespace velocitytest;
using platform::Dialogs;

namespace {

class LineGeometryTest : public VelocityProject {
protected:
  TCmpGeometry g;
  void SetUp() override {
    VelocityProject::SetUp();
    AllocGeometryArrays(g, 72);
  }
  static TStandardGeometrySettings Moving() {
    TStandardGeometrySettings s;
    s.Channels = 24;
    s.FirstTrace = 1;
    s.LastTrace = 72;
    s.ShotIncrement = 10;
    s.ReceiverIncrement = 5;
    s.FirstReceiver = -60;
    s.LeftShotReceiver = -5;
    s.RightShotReceiver = 5;
    s.LastReceiver = 60;
    return s;
  }
};

TEST_F(LineGeometryTest, MovingAndFixedLines) {
  struct TCase {
    const char* Name;
    TStandardGeometrySettings S;
    bool Message;
    float LastReceiver;
    double Channel11, Channel12; // receiver x of the first shot's channels 11 and 12 (from 0)
  };
  TStandardGeometrySettings shortSpread = Moving();
  shortSpread.LastReceiver = 50;
  TStandardGeometrySettings noLeft = Moving();
  noLeft.LeftShotReceiver = -60;
  TStandardGeometrySettings fixed = Moving();
  fixed.GeometryMode = 1;
  fixed.Channels = 48;
  fixed.FirstReceiver = 0;
  fixed.ReceiverIncrement = 1;
  fixed.LastReceiver = 50;
  const TCase cases[] = {
      {"split spread", Moving(), false, 60, -5, 5},
      {"short far side", shortSpread, true, 60, -5, 5},
      {"no receiver before the gap", noLeft, true, 120, 60, 65},
      {"fixed line", fixed, true, 47, 11, 12},
  };
  for (const TCase& c : cases) {
    Dialogs::Reset();
    TStandardGeometrySettings s = c.S;
    ASSERT_TRUE(ApplyLineGeometry(s, g)) << c.Name;
    EXPECT_EQ(!Dialogs::Shown().empty(), c.Message) << c.Name;
    EXPECT_FLOAT_EQ(s.LastReceiver, c.LastReceiver) << c.Name;
    EXPECT_DOUBLE_EQ(g.ReceiverX[11], c.Channel11) << c.Name;
    EXPECT_DOUBLE_EQ(g.ReceiverX[12], c.Channel12) << c.Name;
    EXPECT_DOUBLE_EQ(g.CmpX[12], (g.ShotX[12] + g.ReceiverX[12]) / 2) << c.Name;
  }
}

TEST_F(LineGeometryTest, MeanderingGpsAndBadSettings) {
  TStandardGeometrySettings s = Moving();
  s.GeometryMode = 1;
  s.Meandering = true;
  s.FirstReceiver = 0;
  s.LastReceiver = 115;
  ASSERT_TRUE(ApplyLineGeometry(s, g));
  EXPECT_DOUBLE_EQ(g.ReceiverX[24], 115); // the second shot runs back
  EXPECT_DOUBLE_EQ(g.ReceiverX[47], 0);
  EXPECT_DOUBLE_EQ(g.ReceiverX[48], 0); // the third forward again
  // GPS positions: no shot increment warning, each spread along its line.
  for (int i = 0; i < 72; ++i) {
    g.ShotX[i] = 0;
    g.ShotY[i] = i;
  }
  TStandardGeometrySettings gps = Moving();
  gps.LineDirection = 4;
  gps.ShotIncrement = 0;
  gps.ShotStart = 2;
  Dialogs::Reset();
  ASSERT_TRUE(ApplyLineGeometry(gps, g));
  EXPECT_TRUE(Dialogs::Shown().empty());
  EXPECT_NEAR(g.ShotX[30], 0, 1e-9);
  EXPECT_NEAR(g.ShotY[30], 32, 1e-9);
  EXPECT_NEAR(g.Offsets[0], -60, 1e-9);
  // FirstTrace 0 and LastTrace beyond the profile; receiver increment 0.
  TStandardGeometrySettings zero = Moving();
  zero.FirstTrace = 0;
  zero.LastTrace = 500;
  zero.ReceiverIncrement = 0;
  Dialogs::QueueAnswer(platform::mrOk);
  ASSERT_TRUE(ApplyLineGeometry(zero, g));
  EXPECT_EQ(zero.FirstTrace, 1);
  EXPECT_EQ(zero.LastTrace, 72);
  EXPECT_EQ(Dialogs::LastText(), "receiver increment = 0");
  EXPECT_DOUBLE_EQ(g.ReceiverX[5], -60);
  Dialogs::QueueAnswer(platform::mrCancel);
  g.ReceiverX[5] = 7;
  EXPECT_FALSE(ApplyLineGeometry(zero, g));
  EXPECT_DOUBLE_EQ(g.ReceiverX[5], 7);
  TStandardGeometrySettings none = Moving();
  none.Channels = 0;
  EXPECT_FALSE(ApplyLineGeometry(none, g));
  EXPECT_EQ(Dialogs::LastText(), "error - channel nr <= 0");
}

TEST_F(LineGeometryTest, GpsDirectionsFromIndexesKeptOnTheProfile) {
  // A recorded track that runs along x for traces 1 .. 5 and then along y:
  // trace n at (n - 1, 0), then at (4, n - 5). Each shot stands 2 m ahead of
  // its trace along the direction from an earlier trace of the track.
  const auto track = [](int n) { return n <= 5 ? std::pair{n - 1.0, 0.0} : std::pair{4.0, n - 5.0}; };
  struct TCase {
    const char* Name;
    int FirstTrace;
    float ShotIncrement;
    int Trace, From; // the trace placed and the trace its direction starts from
  };
  const TCase cases[] = {
      // The first trace of the shot one span back would be 10 - 24: trace 1.
      {"span reaching before the profile", 10, 0, 30, 1},
      {"span inside the profile", 10, 0, 40, 10},
      // A span of 240 traces ends beyond trace 72: the direction of 1 -> 72.
      {"span beyond the last trace", 1, 10, 30, 1},
  };
  for (const TCase& c : cases) {
    for (int n = 1; n <= 72; ++n) {
      g.ShotX[static_cast<std::size_t>(n - 1)] = track(n).first;
      g.ShotY[static_cast<std::size_t>(n - 1)] = track(n).second;
    }
    TStandardGeometrySettings gps = Moving();
    gps.LineDirection = 4;
    gps.ShotStart = 2;
    gps.FirstTrace = c.FirstTrace;
    gps.ShotIncrement = c.ShotIncrement;
    Dialogs::Reset();
    ASSERT_TRUE(ApplyLineGeometry(gps, g)) << c.Name;
    const int to = c.ShotIncrement > 0 && c.Trace <= 240 ? 72 : c.Trace;
    const double phi = std::atan2(track(to).second - track(c.From).second, track(to).first - track(c.From).first);
    const auto i = static_cast<std::size_t>(c.Trace - 1);
    EXPECT_NEAR(g.ShotX[i], track(c.Trace).first + 2 * std::cos(phi), 1e-9) << c.Name;
    EXPECT_NEAR(g.ShotY[i], track(c.Trace).second + 2 * std::sin(phi), 1e-9) << c.Name;
    EXPECT_NEAR(g.CmpX[i], (g.ShotX[i] + g.ReceiverX[i]) / 2, 1e-9) << c.Name;
  }
}

TEST_F(LineGeometryTest, StandardGeometryFiles) {
  TStandardGeometrySettings s = Moving();
  s.ShotStart = 1.5f;
  s.GeometryMode = 1;
  s.LineDirection = 3;
  const auto lines = StandardGeometryLines(s);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[3], " 1.50000000000000E+0000");
  EXPECT_EQ(lines[8], "-6.00000000000000E+0001");
  Dialogs::QueueInput(std::string("spread"));
  ASSERT_TRUE(SaveStandardGeometryFile(s));
  TStandardGeometrySettings back;
  ASSERT_TRUE(LoadStandardGeometryFile(back, dir.str() + "/ASCII/spread.STD"));
  EXPECT_EQ(StandardGeometryLines(back), lines);
  // Typed by hand, with text after the numbers; 12 lines keep mode and direction.
  testsupport::WriteText(dir.str() + "/ASCII/HAND.STD",
                         "12\r\n1\r\n36 traces\r\n0\r\n2.5\r\n0\r\n1e0\r\n0\r\n-6\r\n-1\r\n1\r\n6\r\n");
  TStandardGeometrySettings hand;
  hand.GeometryMode = 0;
  hand.LineDirection = 0;
  ASSERT_TRUE(LoadStandardGeometryFile(hand, dir.str() + "/ASCII/HAND.STD"));
  EXPECT_EQ(hand.Channels, 12);
  EXPECT_EQ(hand.LastTrace, 36);
  EXPECT_FLOAT_EQ(hand.ShotIncrement, 2.5f);
  EXPECT_FLOAT_EQ(hand.FirstReceiver, -6);
  EXPECT_EQ(hand.GeometryMode, 0);
  EXPECT_EQ(hand.LineDirection, 0);
  EXPECT_FALSE(LoadStandardGeometryFile(hand, dir.str() + "/ASCII/NONE.STD"));
  EXPECT_EQ(Dialogs::LastText(), "error during opening Inputfile " + dir.str() + "/ASCII/NONE.STD");
  std::filesystem::remove_all(dir.path() / "ASCII");
  Dialogs::QueueInput(std::string("spread"));
  EXPECT_FALSE(SaveStandardGeometryFile(s));
  EXPECT_EQ(Dialogs::LastText(), "error during opening outputfile " + dir.str() + "/ASCII/spread.STD");
}

} // namespace
