// The migration of borehole picks: envelopes of synthetic reflectors around
// a straight hole, the sectors of the class angles, the code classes, the
// *.VMZ columns, the failures and Cancel between classes.
#include "interpretation/BoreholeMigration.h"

#include "interpretation/PickExportsAscii.h"
#include "model/ProcessingStatus.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kVelocity = 0.1;
constexpr int kTraces = 41; // 0 .. 20 along the hole at 0.5

struct TVmzLine {
  std::int32_t Code = 0, Angle = 0;
  double P = 0, X = 0, Y = 0, Z = 0;
};

// Columns are fixed: code 8, angle 8, amplitude 8 (passed over), position 8, x 12, y 12 and z 10,
// 66 in all. A line that ends before a field makes substr or the number conversion throw, which
// fails the test.
TVmzLine Parse(const std::string& l) {
  return {std::stoi(l.substr(0, 8)),   std::stoi(l.substr(8, 8)),   std::stod(l.substr(24, 8)),
          std::stod(l.substr(32, 12)), std::stod(l.substr(44, 12)), std::stod(l.substr(56, 10))};
}

class Migration : public ::testing::Test {
protected:
  // The class angles are a global table, zeroed here so that a test which sets none migrates
  // towards angle 0, which is +z.
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    platform::Dialogs::Reset();
    ProcessingStatus = TProcessingStatusChannel{};
    VMAngles.fill(0);
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = kTraces;
    data = testsupport::WriteSyntheticProfile(p);
    // A straight hole along +y at the origin.
    std::string text;
    // The coordinates begin after 48 characters: x and y 12 wide, z 10. The hole is 20 long, just
    // what 41 traces at 0.5 cover.
    for (int y : {0, 20})
      text +=
          std::string(48, ' ') + FixedField(0, 12, 3) + FixedField(y, 12, 3) + FixedField(0, 10, 3) + "\n";
    testsupport::WriteText(dir.file("HOLE.TRJ"), text);
    run.Velocity = static_cast<float>(kVelocity);
    run.TrajectoryFile = dir.file("HOLE.TRJ");
    run.ResampledFile = dir.file("emrbohr.txt");
    run.OutputFile = dir.file("OUT.VMZ");
    run.TraceIncrement = 0.5;
    run.TraceCount = kTraces;
    run.StopCriterion1 = 500;
  }
  // One zero-offset pick per trace with the two-way time of `distance`
  // (the reflector's distance from trace position y) and code(trace).
  void Picks(const std::function<double(double y)>& distance, const std::function<int(int)>& code) {
    picks = {};
    count = 0;
    for (int i = 1; i <= kTraces; ++i) {
      TPickRecord p{};
      p.TraceNo = i;
      p.Distance = (i - 1) * 0.5;
      // The way there and back: distance 2 gives 2 * 2 / 0.1 = 40.
      p.Time = 2 * distance(p.Distance) / kVelocity;
      p.Amplitude = 100;
      p.Code = code(i);
      AppendPick(picks, count, p);
    }
  }
  // Starts with error set, so only a run that clears it passes. The raw text stays in `lines` for
  // tests that check columns; the result holds the same lines parsed, in file order.
  std::vector<TVmzLine> Run() {
    bool error = true;
    MigrateBoreholePicks(count, picks, data, run, error);
    EXPECT_FALSE(error) << platform::Dialogs::LastText();
    lines.clear();
    platform::ReadTextLines(run.OutputFile, lines);
    std::vector<TVmzLine> out;
    for (const std::string& l : lines)
      out.push_back(Parse(l));
    return out;
  }
  testsupport::TempDir dir;
  std::string data;
  TMigrationRun run;
  TotalLineGraphRecord picks;
  std::int32_t count = 0;
  std::vector<std::string> lines;
};

// Equal times at all positions give equal circles around the hole's points, and their envelope is
// a straight line: one point a trace, at z = 2 and x = 0.
TEST_F(Migration, APlaneAtDistanceRFromTheHoleIsFoundAtR) {
  Picks([](double) { return 2.0; }, [](int) { return 12; });
  const auto out = Run();
  ASSERT_EQ(out.size(), static_cast<std::size_t>(kTraces));
  for (const TVmzLine& l : out) {
    EXPECT_NEAR(l.Z, 2, 1e-3) << l.P;
    EXPECT_NEAR(l.X, 0, 1e-3) << l.P;
  }
  EXPECT_EQ(lines[0], "0012    " + std::string("       0     100    0.00       0.000       0.000     2.000"));
  EXPECT_EQ(lines[0].size(), 66u);
}

TEST_F(Migration, APointReflectorIsTheLowestPointOfTheEnvelope) {
  Picks([](double y) { return std::hypot(y - 10, 2.0); }, [](int) { return 1; });
  const auto out = Run();
  ASSERT_FALSE(out.empty());
  bool atReflector = false;
  for (const TVmzLine& l : out) {
    EXPECT_GE(l.Z, 2 - 1e-3) << l.P;
    // The exact comparison works because P is parsed from text with two decimals, and 10.00 gives
    // exactly 10.
    if (l.P == 10) atReflector = std::fabs(l.Z - 2) < 1e-3;
  }
  EXPECT_TRUE(atReflector);
}

TEST_F(Migration, TheClassAngleTurnsTheDirectionAroundTheHole) {
  // Angle 0 points to +z, 90 to +x and 180 to -z. Switching mirrors the angle, 360 - 90 = 270,
  // which points to -x. At 90 the result must be the same with and without ZRotation.
  const struct {
    int Angle;
    bool Switch, ZRotation;
    double X, Z;
  } cases[] = {{90, false, true, 2, 0},
               {90, false, false, 2, 0},
               {90, true, true, -2, 0},
               {180, false, true, 0, -2},
               {0, false, false, 0, 2}};
  for (const auto& c : cases) {
    VMAngles[1] = c.Angle;
    run.SwitchAngles = c.Switch;
    run.UseZRotation = c.ZRotation;
    Picks([](double) { return 2.0; }, [](int) { return 0; });
    const auto out = Run();
    ASSERT_EQ(out.size(), static_cast<std::size_t>(kTraces)) << c.Angle;
    // Index 20 is trace 21, half way along the hole and clear of its ends.
    EXPECT_NEAR(out[20].X, c.X, 1e-3) << c.Angle << " " << c.Switch << " " << c.ZRotation;
    EXPECT_NEAR(out[20].Z, c.Z, 1e-3) << c.Angle << " " << c.Switch << " " << c.ZRotation;
    EXPECT_EQ(out[20].Angle, c.Switch ? 360 - c.Angle : c.Angle); // the angle written is the class's
  }
}

TEST_F(Migration, SectorsAndCodeGroups) {
  // Each boundary is tested on both sides: 45 is still Up, 46 already Right. Up wraps around zero,
  // from 315 through 0 to 45.
  const struct {
    int Angle;
    TMigrationDirection Dir;
  } sectors[] = {
      {0, TMigrationDirection::Up},      {45, TMigrationDirection::Up},    {46, TMigrationDirection::Right},
      {135, TMigrationDirection::Right}, {136, TMigrationDirection::Down}, {225, TMigrationDirection::Down},
      {226, TMigrationDirection::Left},  {314, TMigrationDirection::Left}, {315, TMigrationDirection::Up}};
  for (const auto& s : sectors)
    EXPECT_EQ(MigrationDirectionOf(s.Angle), s.Dir) << s.Angle;
  VMAngles[1] = 10;
  VMAngles[2] = 20;
  // Codes 0 and 24 share entry 1 of the angle table and 25 is the first to take entry 2. The sign
  // does not count, so -7 finds the entry of 7.
  EXPECT_EQ(MigrationAngleOfCode(0), 10);
  EXPECT_EQ(MigrationAngleOfCode(24), 10);
  EXPECT_EQ(MigrationAngleOfCode(25), 20);
  EXPECT_EQ(MigrationAngleOfCode(-7), 10);
  // Short codes are filled with zeros to four places, longer ones keep all their digits; both are
  // left-aligned in eight columns.
  EXPECT_EQ(MigratedReflectorLine(12, 0, 0, 0, {}).substr(0, 8), "0012    ");
  EXPECT_EQ(MigratedReflectorLine(12345, 0, 0, 0, {}).substr(0, 8), "12345   ");
}

TEST_F(Migration, PicksAreMigratedClassByClassWithTheirGroupsAngle) {
  VMAngles[1] = 0;
  VMAngles[2] = 90;
  // Codes 3 and 30 take their angles from entries 1 and 2, so the two classes must come out with 0
  // and 90.
  Picks([](double) { return 2.0; }, [](int i) { return i <= 20 ? 3 : 30; });
  const auto out = Run();
  ASSERT_FALSE(out.empty());
  bool sawSecond = false;
  for (std::size_t k = 0; k < out.size(); ++k) {
    EXPECT_EQ(out[k].Angle, out[k].Code == 3 ? 0 : 90);
    if (out[k].Code == 30) sawSecond = true;
    if (sawSecond) EXPECT_EQ(out[k].Code, 30) << "classes follow one another";
  }
  EXPECT_TRUE(sawSecond);

  // A negative code belongs to the class of its value.
  run.AllCodes = true;
  // A range of just 7 still finds picks with code -7, and the output keeps their sign.
  run.MinCode = run.MaxCode = 7;
  Picks([](double) { return 2.0; }, [](int) { return -7; });
  const auto minus = Run();
  ASSERT_EQ(minus.size(), static_cast<std::size_t>(kTraces));
  EXPECT_EQ(lines[0].substr(0, 8), "-007    ");
}

TEST_F(Migration, CancelEndsTheRunAfterTheCurrentClass) {
  Picks([](double) { return 2.0; }, [](int i) { return i <= 20 ? 3 : 30; });
  // Cancel is pressed whenever messages are processed during the run. Class 3 is still written,
  // class 30 never is, and Run demands that ending this way is no error.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelButtonClick(); };
  const auto out = Run();
  ASSERT_FALSE(out.empty());
  for (const TVmzLine& l : out)
    EXPECT_EQ(l.Code, 3);
  EXPECT_FALSE(ProcessingStatus.Visible());
}

TEST_F(Migration, FailuresAreSaidAndLeaveNoOutput) {
  Picks([](double) { return 2.0; }, [](int) { return 1; });
  run.TrajectoryFile = dir.file("NONE.TRJ");
  bool error = false;
  MigrateBoreholePicks(count, picks, data, run, error);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during reading from borehole file " + run.TrajectoryFile);
  EXPECT_FALSE(std::filesystem::exists(run.OutputFile));

  run.TrajectoryFile = dir.file("HOLE.TRJ");
  run.OutputFile = dir.file("no/such/OUT.VMZ");
  MigrateBoreholePicks(count, picks, data, run, error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening outputfile " + run.OutputFile);

  // A profile that cannot be read is said once, not once a class.
  platform::Dialogs::Reset();
  run.OutputFile = dir.file("OUT.VMZ");
  MigrateBoreholePicks(count, picks, dir.file("NONE.DAT"), run, error);
  int said = 0;
  // Each matching message adds one; the Reset above keeps those of the earlier calls out.
  for (const auto& m : platform::Dialogs::Shown())
    said += m.Text == "error during opening file " + dir.file("NONE.DAT");
  EXPECT_EQ(said, 1);

  // No class to migrate: an empty file.
  run.OutputFile = dir.file("EMPTY.VMZ");
  // A lowest code above the highest leaves no class. Run demands success here as well, so this is
  // not a failure.
  run.MinCode = 10;
  run.MaxCode = 5;
  EXPECT_TRUE(Run().empty());
  EXPECT_TRUE(std::filesystem::exists(run.OutputFile));
}

} // namespace
