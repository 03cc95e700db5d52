/*
 * Tests how the profile range and the coordinate ends follow from the start coordinates, trace
 * count, trace increment and data type. The routines take their input from the global Header and
 * write back to Header, ProfileRange and Settings, so the tests set those globals, call one
 * routine and compare. The fixture's 11 traces at 0.5 give a length of 10 * 0.5 = 5, on which most
 * expected ends rest. FitProfileEndToLength runs the same relation with a cross span, and
 * ComputeSlopedTraceIncrement turns it round to get the increment from the coordinates.
 */
#include "datafile/ProfileRange.h"

#include "datafile/FileHeader.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

namespace {

class ProfileRangeTest : public ::testing::Test {
protected:
  // Resets the three globals first; the trace count and increment must come after the Header reset
  // or they would be lost.
  void SetUp() override {
    Header = THeaderGlobals{};
    Settings = TSettings{};
    ProfileRange = TProfileRangeGlobals{};
    Header.TraceCount = 11;
    Header.TraceIncrement = 0.5f;
  }
  void Coordinates(double xs, double xe, double ys, double ye, double zs, double ze) {
    Header.XStart = xs, Header.XEnd = xe, Header.YStart = ys, Header.YEnd = ye, Header.ZStart = zs,
    Header.ZEnd = ze;
  }
  void ExpectRange(double start, double end, double crossStart, double crossEnd) {
    // Exact comparison works because these values, whole numbers and halves, are represented
    // exactly in a double.
    EXPECT_EQ(ProfileRange.ProfileStart, start);
    EXPECT_EQ(ProfileRange.ProfileEnd, end);
    EXPECT_EQ(ProfileRange.ProfileCrossStart, crossStart);
    EXPECT_EQ(ProfileRange.ProfileCrossEnd, crossEnd);
  }
};

TEST_F(ProfileRangeTest, ShotGathersRunAlongX) {
  for (int type : {1, 2}) {
    Header.DataType = type;
    Coordinates(10, 99, 3, 4, 7, 8);
    // The end is moved for these types even with false: 99 is replaced by 10 + 5 = 15. The cross
    // range comes from y.
    UpdateProfileRangeFromCoordinates(false);
    ExpectRange(10, 15, 3, 4);
    EXPECT_EQ(Header.XEnd, 15.0);
  }
}

TEST_F(ProfileRangeTest, BoreholeAndVspGathersRunAlongY) {
  for (int type : {5, 6}) {
    Header.DataType = type;
    Coordinates(1, 2, 20, 99, 7, 8);
    // Here y carries the profile, 20 + 5 = 25, and x gives the cross range, so XEnd must stay 2.
    UpdateProfileRangeFromCoordinates(false);
    ExpectRange(20, 25, 1, 2);
    EXPECT_EQ(Header.YEnd, 25.0);
    EXPECT_EQ(Header.XEnd, 2.0);
  }
}

TEST_F(ProfileRangeTest, StraightLineHasItsEndFitted) {
  // Coordinates x 2..9, y 3..3, z 4..4: only a line along x is straight.
  Coordinates(2, 9, 3, 3, 4, 4);
  // Lower and upper case letters are both accepted for the directions.
  Header.ProfileDirection = "x";
  Header.ProfileConstantDirection = "Y";
  UpdateProfileRangeFromCoordinates(true);
  ExpectRange(2, 7, 3, 3);
  EXPECT_EQ(Header.XEnd, 7.0);

  // Without fitting the end stays.
  Coordinates(2, 9, 3, 3, 4, 4);
  UpdateProfileRangeFromCoordinates(false);
  EXPECT_EQ(Header.XEnd, 9.0);

  // A sloped line keeps its surveyed end.
  Coordinates(2, 9, 3, 8, 4, 4);
  UpdateProfileRangeFromCoordinates(true);
  // The range still ends at 2 + 5 = 7; it is the stored XEnd that keeps its 9.
  ExpectRange(2, 7, 3, 8);
  EXPECT_EQ(Header.XEnd, 9.0);

  // Along y and z likewise; the end of another direction is never moved.
  Coordinates(3, 3, 0, 0, 0, 0);
  Header.ProfileDirection = "Y";
  Header.ProfileConstantDirection = "Z";
  UpdateProfileRangeFromCoordinates(true);
  EXPECT_EQ(Header.YEnd, 5.0);
  EXPECT_EQ(Header.XEnd, 3.0);
  Coordinates(1, 1, 2, 2, 6, 0);
  Header.ProfileDirection = "Z";
  Header.ProfileConstantDirection = "X";
  UpdateProfileRangeFromCoordinates(true);
  // ZEnd was 0, below the start, and becomes 6 + 5 = 11.
  ExpectRange(6, 11, 1, 1);
  EXPECT_EQ(Header.ZEnd, 11.0);
}

TEST_F(ProfileRangeTest, UnknownConstantDirectionGivesNoCrossRange) {
  Coordinates(2, 9, 3, 5, 4, 4);
  Header.DataType = 7;
  Header.ProfileConstantDirection = "";
  // A stale value shows that the cross range is set to 0 and not merely left alone.
  ProfileRange.ProfileCrossStart = 99;
  UpdateProfileRangeFromCoordinates(true);
  ExpectRange(2, 7, 0, 0);
}

TEST_F(ProfileRangeTest, EndsWithTimeRangeAndVelocityUnit) {
  Header.SamplesPerTrace = 200;
  Header.TimeIncrement = 0.25f;
  Header.TimeRange = 1;
  Header.TimeDimension = "ms";
  Header.DistanceDimension = "FOOT";
  Settings.VelocityDimension = "m/ns";
  Header.DataType = 1;
  UpdateProfileRangeFromCoordinates(true);
  // The time range is 200 * 0.25 = 50, using the sample count and not the 199 intervals, and it
  // replaces the old value of 1.
  EXPECT_EQ(Header.TimeRange, 50.0f);
  // The unit is rebuilt from the header's "FOOT" and "ms", whatever it was before.
  EXPECT_EQ(Settings.VelocityDimension, "ft/s");
  EXPECT_EQ(Header.FrequencyDimension, "HZ");
}

TEST_F(ProfileRangeTest, FittingTheEndGivesTheLineItsLength) {
  // 11 traces 0.5 apart: a length of 5 (a reversed line: -5).
  struct Case {
    const char* what;
    int dataType;
    const char* along;
    const char* across;
    float increment;
    bool fitStart;
    double xs, xe, ys, ye, zs, ze;
    // The values with a leading w are the ones wanted after the call, in the same order as the
    // inputs.
    double wxs, wxe, wys, wye, wzs, wze;
  };
  // With a cross span the end follows from Pythagoras: length 5 and y span 3 leave sqrt(25 - 9) =
  // 4 along x, so XEnd is 1 + 4 = 5. With the start fitted it is XStart that moves, to 9 - 4 = 5.
  // Types 1, 2, 5 and 6 choose the axis themselves and ignore the direction letters; an unknown
  // direction letter acts as z.
  const Case cases[] = {
      {"straight along x", 0, "X", "Y", 0.5f, false, 2, 9, 3, 3, 4, 4, 2, 7, 3, 3, 4, 4},
      {"reversed along x", 0, "X", "Y", -0.5f, false, 10, 1, 3, 3, 0, 0, 10, 5, 3, 3, 0, 0},
      {"sloped: the cross span shortens the end", 0, "X", "Y", 0.5f, false, 1, 9, 0, 3, 0, 0, 1, 5, 0, 3, 0,
       0},
      {"sloped, start fitted", 0, "X", "Y", 0.5f, true, 1, 9, 0, 3, 0, 0, 5, 9, 0, 3, 0, 0},
      {"along y", 7, "Y", "X", 0.5f, false, 0, 0, 1, 2, 0, 0, 0, 0, 1, 6, 0, 0},
      {"along z, unknown letter", 4, "?", "X", 0.5f, false, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 2, 7},
      {"shot gather fits XEnd", 1, "Y", "Z", 0.5f, false, 3, 0, 0, 0, 0, 0, 3, 8, 0, 0, 0, 0},
      {"reversed shot gather", 2, "X", "Y", -0.5f, false, 3, 0, 0, 0, 0, 0, 3, -2, 0, 0, 0, 0},
      {"borehole fits YEnd", 5, "X", "Y", 0.5f, false, 1, 2, 4, 0, 0, 0, 1, 2, 4, 9, 0, 0},
      {"VSP fits YEnd", 6, "X", "Y", 0.5f, false, 1, 2, 4, 0, 0, 0, 1, 2, 4, 9, 0, 0},
      {"3D file: nothing", 3, "X", "Y", 0.5f, false, 0, 1, 0, 3, 0, 0, 0, 1, 0, 3, 0, 0},
      {"no constant letter: no cross span", 0, "X", "", 0.5f, false, 0, 1, 0, 3, 0, 0, 0, 5, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Header.DataType = c.dataType;
    Header.ProfileDirection = c.along;
    Header.ProfileConstantDirection = c.across;
    Header.TraceIncrement = c.increment;
    Coordinates(c.xs, c.xe, c.ys, c.ye, c.zs, c.ze);
    platform::Dialogs::Reset();
    FitProfileEndToLength(c.fitStart);
    EXPECT_TRUE(platform::Dialogs::Shown().empty());
    EXPECT_DOUBLE_EQ(Header.XStart, c.wxs);
    EXPECT_DOUBLE_EQ(Header.XEnd, c.wxe);
    EXPECT_DOUBLE_EQ(Header.YStart, c.wys);
    EXPECT_DOUBLE_EQ(Header.YEnd, c.wye);
    EXPECT_DOUBLE_EQ(Header.ZStart, c.wzs);
    EXPECT_DOUBLE_EQ(Header.ZEnd, c.wze);
  }
}

TEST_F(ProfileRangeTest, AConstantSpanLongerThanTheProfileRefusesTheFit) {
  // The y span of 6 exceeds the length of 5, so 25 - 36 is negative and has no real root. The call
  // must then report and leave the coordinates as they are.
  Coordinates(0, 9, 0, 6, 0, 0);
  platform::Dialogs::Reset();
  FitProfileEndToLength(false);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(), "profileconstant coordinates not correct");
  EXPECT_EQ(platform::Dialogs::Shown()[0].Type, platform::TMsgDlgType::Error);
  EXPECT_EQ(platform::Dialogs::Shown()[0].Buttons, platform::mbAbort);
  EXPECT_EQ(Header.XEnd, 9.0);
  EXPECT_EQ(Header.YEnd, 6.0);
}

TEST_F(ProfileRangeTest, SlopedTraceIncrementSpansTheDirectionPlane) {
  struct Case {
    const char* what;
    int dataType, traces;
    const char* along;
    const char* across;
    float want;
  };
  // Spans x 3, y 4, z 12 over 11 traces (10 intervals); 0.25 is the
  // increment before the call.
  const Case cases[] = {
      {"x and y", 0, 11, "X", "Y", 0.5f},       {"y and x", 0, 11, "Y", "X", 0.5f},
      {"x and z", 0, 11, "x", "z", 1.2369317f}, {"z and x", 7, 11, "Z", "X", 1.2369317f},
      {"y and z", 0, 11, "Y", "Z", 1.2649111f}, {"z and y", 0, 11, "Z", "Y", 1.2649111f},
      {"same letter", 0, 11, "X", "X", 0.25f},  {"unknown letter", 0, 11, "X", "Q", 0.25f},
      {"3D file", 3, 11, "X", "Y", 0.25f},      {"one trace", 0, 1, "X", "Y", 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Header.DataType = c.dataType;
    Header.TraceCount = c.traces;
    Header.ProfileDirection = c.along;
    Header.ProfileConstantDirection = c.across;
    // Set again for each case because a successful call overwrites it.
    Header.TraceIncrement = 0.25f;
    Coordinates(1, 4, 2, 6, 0, 12);
    ComputeSlopedTraceIncrement();
    EXPECT_FLOAT_EQ(Header.TraceIncrement, c.want);
  }
}

} // namespace
