#include "datafile/ProfileRange.h"

#include "datafile/FileHeader.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

class ProfileRangeTest : public ::testing::Test {
protected:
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
    UpdateProfileRangeFromCoordinates(false);
    ExpectRange(10, 15, 3, 4);
    EXPECT_EQ(Header.XEnd, 15.0);
  }
}

TEST_F(ProfileRangeTest, BoreholeAndVspGathersRunAlongY) {
  for (int type : {5, 6}) {
    Header.DataType = type;
    Coordinates(1, 2, 20, 99, 7, 8);
    UpdateProfileRangeFromCoordinates(false);
    ExpectRange(20, 25, 1, 2);
    EXPECT_EQ(Header.YEnd, 25.0);
    EXPECT_EQ(Header.XEnd, 2.0);
  }
}

TEST_F(ProfileRangeTest, StraightLineHasItsEndFitted) {
  // Coordinates x 2..9, y 3..3, z 4..4: only a line along x is straight.
  Coordinates(2, 9, 3, 3, 4, 4);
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
  ExpectRange(6, 11, 1, 1);
  EXPECT_EQ(Header.ZEnd, 11.0);
}

TEST_F(ProfileRangeTest, UnknownConstantDirectionGivesNoCrossRange) {
  Coordinates(2, 9, 3, 5, 4, 4);
  Header.DataType = 7;
  Header.ProfileConstantDirection = "";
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
  EXPECT_EQ(Header.TimeRange, 50.0f);
  EXPECT_EQ(Settings.VelocityDimension, "ft/s");
  EXPECT_EQ(Header.FrequencyDimension, "HZ");
}

} // namespace
