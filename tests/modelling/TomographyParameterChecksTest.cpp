/*
 * Checks the validation of tomography parameters and the scans over ray files that derive velocity
 * and coordinate ranges from them. The two validating functions return true when they have
 * reported a fault, the opposite sense of the velocity scan, which returns true on success.
 * Messages are collected by the dialogs in test mode and compared as a whole list, so their number
 * and order count as well as their wording. Ray files are small texts whose lines hold a time, a
 * second number and the x, y and z of two points.
 */
#include "modelling/TomographyParameterChecks.h"

#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Dialogs;

class TomographyParameterChecksTest : public ::testing::Test {
protected:
  // Test mode has to be on before a check reports something; the messages it records are then read
  // through Texts.
  void SetUp() override {
    Dialogs::EnableTestMode();
    Dialogs::Reset();
  }
  static std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (const auto& m : Dialogs::Shown()) t.push_back(m.Text);
    return t;
  }
  std::string Data(const char* name, const std::string& text) {
    const std::string f = dir.file(name);
    // Binary mode keeps the "\r\n" of the test data as written on every platform.
    std::ofstream(f, std::ios::binary) << text;
    return f;
  }
  testsupport::TempDir dir;
};

TEST_F(TomographyParameterChecksTest, RasterFromTheShownRange) {
  const std::string s20(20, 's'), s21(21, 's'), f16(16, 'f'), f17(17, 'f');
  const struct {
    const char* Case;
    std::string Start, Final;
    float Increment, XMax;
    bool ThreeD;
    std::vector<std::string> Messages;
    std::int32_t Nx, Ny;
    std::string StoredStart, StoredFinal;
  } cases[] = {
      {"names of 20 and 16", s20, f16, 2, 100, false, {}, 50, 0, s20, f16},
      // Reported, but stored and cut to 20 characters.
      {"final name of 17", "a", f17, 2, 100, false,
       {"length of filename of the final model must not exceed 16 characters"}, 50, 0, "a", f17},
      {"start name of 21", s21, "b", 2, 100, false,
       {"length of filename of the start model must not exceed 20 characters"}, 50, 0, s20, "b"},
      {"3D: y from its range", "a", "b", 2, 100, true, {}, 50, 5, "a", "b"},
      {"no increment", "a", "b", 0, 100, false, {"space increment <= 0"}, -1, -1, "", ""},
      {"no x range", "a", "b", 2, 0, false, {"error for xz-coordinates"}, -1, -1, "", ""},
      {"a range below half an increment", "a", "b", 2, 0.9f, false, {"error for xz-coordinates"}, 0, 0, "a", "b"},
  };
  for (const auto& c : cases) {
    Dialogs::Reset();
    TTomographyParameterRecord p;
    p.SpaceIncrement = c.Increment;
    p.YMin = 0, p.YMax = 10;
    // -1 is a marker: where it survives, the function gave up before computing the raster.
    p.IntervalsX = p.IntervalsY = -1;
    // Intervals are range / increment: 100 / 2 = 50 in x, 40 / 2 = 20 in z and, in 3D, 10 / 2 = 5
    // in y. A range of 0.9 gives 0.45, which rounds to 0 and is refused after the names and the
    // count have been stored, whereas a missing increment or range is refused before.
    const bool failed = SetTomographyRasterFromDisplayRange(p, c.Start, c.Final, 0, c.XMax, 0, 40, c.ThreeD, 11);
    EXPECT_EQ(failed, !c.Messages.empty()) << c.Case;
    EXPECT_EQ(Texts(), c.Messages) << c.Case;
    // The displayed range is stored even when the call reports a fault.
    EXPECT_EQ(p.XMax, c.XMax) << c.Case;
    EXPECT_EQ(p.IntervalsX, c.Nx) << c.Case;
    EXPECT_EQ(p.IntervalsY, c.Ny) << c.Case;
    EXPECT_EQ(TomographyStartModelName(p), c.StoredStart) << c.Case;
    EXPECT_EQ(TomographyFinalModelName(p), c.StoredFinal) << c.Case;
    if (c.Nx == 50) {
      EXPECT_EQ(p.IntervalsZ, 20) << c.Case;
      EXPECT_EQ(p.WaveCode, 11) << c.Case;
    }
  }
}

TEST_F(TomographyParameterChecksTest, StartChecks) {
  const struct {
    const char* Case;
    std::string Start, Final;
    bool Data;
    float Increment;
    std::vector<std::string> Messages;
  } cases[] = {
      {"all there", "a", "b", true, 1, {}},
      {"no start name stops at once", "", "", false, 0, {"no original modelname entered"}},
      {"each further fault", "a", "", false, 0,
       {"no final modelname entered", "no datafile choosen", "space increment <= 0"}},
      {"no data", "a", "b", false, 1, {"no datafile choosen"}},
  };
  for (const auto& c : cases) {
    Dialogs::Reset();
    TTomographyParameterRecord p;
    SetTomographyModelNames(p, c.Start, c.Final);
    p.SpaceIncrement = c.Increment;
    // A missing start name ends the check with a single message although the other entries are
    // wrong too. Past that point the faults are gathered, so one call can give three messages.
    EXPECT_EQ(CheckTomographyStart(p, c.Data), !c.Messages.empty()) << c.Case;
    EXPECT_EQ(Texts(), c.Messages) << c.Case;
  }
}

TEST_F(TomographyParameterChecksTest, VelocityAndCoordinateRangesOfTheData) {
  // Three rays; the blank lines and a line of fewer numbers name none.
  const std::string file = Data("d.tom",
                                "10 1 1000000 5 2 1000040 5 2\r\n"
                                "\r\n"
                                "4 2 1000010 0 8 1000010 3 0\r\n"
                                "1 2 3\r\n"
                                "0 3 1000020 1 1 1000030 1 1\r\n");
  const struct {
    const char* Case;
    bool ThreeD, DepthFromY;
    // 11 is a seismic code and multiplies the velocities by 1000: 40 / 10 = 4 becomes 4000. With
    // code 0 the plain quotient stays.
    std::int32_t WaveCode;
    float VMin, VMax, XMin, XMax, YMin, YMax, ZMin, ZMax;
  } cases[] = {
      // 2D from z: distances 40, 8 and 10 (y counts 0); time 0 gives 0.
      {"2D, depth z", false, false, 0, 0, 4, 0, 40, 0, 0, 0, 8},
      // 2D from y: 40, 3, 10.
      {"2D, depth y", false, true, 0, 0, 4, 0, 40, 0, 0, 0, 5},
      // 3D: 40, sqrt(9 + 64) = 8.544, 10; seismic times 1000.
      {"3D seismic", true, false, 11, 0, 4000, 0, 40, 0, 5, 0, 8},
  };
  for (const auto& c : cases) {
    TTomographyParameterRecord p;
    // The offset 1000000 is taken off the x values, so the range starts at 0. The first ray gives
    // the maximum, 40 / 10 = 4; the third has time 0, counts as velocity 0 and sets the minimum.
    // With depth from y, the y values 0 to 5 fill the z range and the y range stays 0.
    ASSERT_TRUE(ScanTomographyVelocityRange(file, c.ThreeD, c.DepthFromY, 1000000, c.WaveCode, p)) << c.Case;
    EXPECT_FLOAT_EQ(p.ShowRayMinVelocity, c.VMin) << c.Case;
    EXPECT_FLOAT_EQ(p.ShowRayMaxVelocity, c.VMax) << c.Case;
    EXPECT_FLOAT_EQ(p.RayXMin, c.XMin) << c.Case;
    EXPECT_FLOAT_EQ(p.RayXMax, c.XMax) << c.Case;
    EXPECT_FLOAT_EQ(p.RayYMin, c.YMin) << c.Case;
    EXPECT_FLOAT_EQ(p.RayYMax, c.YMax) << c.Case;
    EXPECT_FLOAT_EQ(p.RayZMin, c.ZMin) << c.Case;
    EXPECT_FLOAT_EQ(p.RayZMax, c.ZMax) << c.Case;
  }
  // The smallest velocity of rays with times: 8.544 / 4 in 3D without the
  // zero-time ray.
  TTomographyParameterRecord p;
  ASSERT_TRUE(ScanTomographyVelocityRange(Data("e.tom", "10 1 0 5 2 40 5 2\n4 2 10 0 8 10 3 0\n"), true, false, 0,
                                          0, p));
  // The second ray covers (0, 3, -8), length sqrt(73) = 8.544, in time 4, which gives 2.136 and is
  // less than the 40 / 10 = 4 of the first ray.
  EXPECT_NEAR(p.ShowRayMinVelocity, std::sqrt(73.0) / 4, 1e-6);
  // Nothing to read: the record stays as it was.
  TTomographyParameterRecord q;
  // A marker for both failures below: neither a missing file nor one of blank lines may change the
  // record.
  q.RayXMax = 7;
  EXPECT_FALSE(ScanTomographyVelocityRange(dir.file("missing.tom"), false, false, 0, 0, q));
  EXPECT_FALSE(ScanTomographyVelocityRange(Data("empty.tom", "\n\n"), false, false, 0, 0, q));
  EXPECT_EQ(q.RayXMax, 7);
}

TEST_F(TomographyParameterChecksTest, SecondCoordinateAlwaysZero) {
  const struct {
    const char* Case;
    std::string Text;
    // Expected is true just when the chosen coordinate is 0 in the whole file and the other one is
    // not, that is, when switching would help. A single non-zero value, such as the z of 1 in the
    // last case, is enough to end the all-zero state.
    bool ChosenY, Expected;
  } cases[] = {
      {"z all 0, y present, z chosen", "1 1 0 3 0 10 4 0\n1 1 0 0 0 10 2 0\n", false, true},
      {"z all 0, y present, y chosen", "1 1 0 3 0 10 4 0\n", true, false},
      {"y all 0, z present, y chosen", "1 1 0 0 3 10 0 4\n", true, true},
      {"both 0: no better choice", "1 1 0 0 0 10 0 0\n", false, false},
      {"both present", "1 1 0 1 3 10 0 4\n", false, false},
      {"one ray with z breaks all-zero", "1 1 0 3 0 10 4 0\n1 1 0 3 1 10 4 0\n", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChosenSecondCoordinateAlwaysZero(ScanSecondCoordinate(Data("s.tom", c.Text)), c.ChosenY), c.Expected)
        << c.Case;
  // A file that cannot be opened yields no finding, so there is no advice to switch.
  EXPECT_FALSE(ChosenSecondCoordinateAlwaysZero(ScanSecondCoordinate(dir.file("none.tom")), false));
}

} // namespace
