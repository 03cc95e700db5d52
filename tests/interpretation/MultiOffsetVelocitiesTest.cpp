// Velocities from several source-receiver offsets: the least-spread fit of
// one reflector point on exact and noisy hyperbolae (the noisy one against
// scipy's least-squares fit of t^2 = t0^2 + x^2/v^2), the scan of profiles
// of other offsets for every pick, its table and the interpolation between
// two points.
#include "interpretation/MultiOffsetVelocities.h"

#include "datafile/FileHeader.h"
#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "platform/Dialogs.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using platform::Dialogs;

// x is the full source-receiver distance. With t0 = 40, x = 4 and v = 0.1 both terms are 1600, so
// the arrival is at 56.57.
double TwoWayTime(double t0, double x, double v) { return std::sqrt(t0 * t0 + (x / v) * (x / v)); }

// The factor f brings offset over velocity into the time unit: 1000 x 100 / 2000 = 50 ms in the
// last case, which with t0 = 50 arrives at 70.7 ms.
struct TFitCase {
  const char* unit;
  float f;
  double v, t0;
  std::vector<float> offsets;
};

TEST(MultiOffsetFit, ExactHyperbolaGivesVelocityTimeAndDepth) {
  const TFitCase cases[] = {
      {"ns", 1.0f, 0.1, 100, {1, 2, 3}},
      {"ns", 1.0f, 0.1, 100, {3, 1, 2}}, // any order: the smallest offset leads
      {"ms", 1000.0f, 2000, 50, {100, 200, 300}},
  };
  for (const TFitCase& c : cases) {
    std::vector<float> times;
    for (float x : c.offsets)
      times.push_back(static_cast<float>(TwoWayTime(c.t0, c.f * x, c.v)));
    // Negative starting values make a result that was never written fail the checks below.
    float v = -1, t = -1, z = -1;
    FitVelocityFromMultiOffsetTimes(c.offsets, times, static_cast<int>(times.size()), c.unit, c.f, v, t, z);
    const double step = std::string(c.unit) == "ns" ? 0.001 : 10;
    EXPECT_NEAR(v, c.v, step) << c.unit;
    // The smallest offset's zero-offset time at the fitted velocity.
    EXPECT_NEAR(t, c.t0, 0.01 * c.t0) << c.unit;
    // The depth has to follow from the fitted pair itself. Half the time is the one-way path and f
    // undoes the unit scaling: 2000 x 50 / 2 / 1000 = 50.
    EXPECT_NEAR(z, v * t / 2 / c.f, 1e-3 * z) << c.unit;
    EXPECT_NEAR(z, c.v * c.t0 / 2 / c.f, 0.02 * z) << c.unit;
  }
}

// All three outputs start at 5, so a sum of 0 shows that a failed fit clears them instead of
// leaving old values. In the second call the vectors still hold two pairs; the count of 1 alone
// rules out a fit.
TEST(MultiOffsetFit, NoResultWithoutStepsOrWithOnePair) {
  const std::vector<float> x{1, 2}, t{100, 101};
  float v = 5, time = 5, z = 5;
  FitVelocityFromMultiOffsetTimes(x, t, 2, "SAMPLE", 1, v, time, z);
  EXPECT_EQ(v + time + z, 0.0f);
  v = time = z = 5;
  FitVelocityFromMultiOffsetTimes(x, t, 1, "ns", 1, v, time, z);
  EXPECT_EQ(v + time + z, 0.0f);
  EXPECT_EQ(MultiOffsetVelocitySteps("ps"), 300);
  // The micro sign is the single byte B5, not its two-byte UTF-8 form. The hex escape ends before
  // the s, which is no hex digit.
  EXPECT_EQ(MultiOffsetVelocitySteps("\xB5s"), 1000);
  EXPECT_EQ(MultiOffsetVelocitySteps("NSEC"), 300); // older headers
  EXPECT_EQ(MultiOffsetVelocitySteps("MSEK"), 1000);
}

TEST(MultiOffsetFit, NoisyHyperbolaAgreesWithScipyLeastSquares) {
  testsupport::TempDir dir;
  std::vector<float> x, t;
  const double noise[] = {0.3, -0.2, 0.1, -0.3, 0.2, -0.1, 0.25, -0.15};
  std::ofstream table(dir.file("pairs.txt"));
  for (int k = 0; k < 8; ++k) {
    x.push_back(static_cast<float>(k + 1));
    // The first pair is 60.83 + 0.3 = 61.13 ns. Both the script and the fit below start from these
    // float values, though the text table rounds them to six significant digits.
    t.push_back(static_cast<float>(TwoWayTime(60, k + 1, 0.1) + noise[k]));
    table << x.back() << " " << t.back() << "\n";
  }
  // Closing flushes the buffered pairs to disk; the script started below could otherwise read an
  // incomplete table.
  table.close();
  const std::string script =
      std::string(KORVEX_SOURCE_DIR) + "/tests/interpretation/data/fit_hyperbola_lsq.py";
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  // The single quotes keep paths with spaces whole in the shell that popen starts.
  const std::string command = "/usr/bin/python3 '" + script + "' '" + dir.file("pairs.txt") + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {};
  const bool got = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
  // The exit status is known only after pclose, and closing here, before the skip and the
  // assertion can leave the test, keeps the pipe from leaking.
  const int status = pclose(pipe);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "scipy is not installed";
  ASSERT_TRUE(got && status == 0) << command;
  double vLsq = 0, t0Lsq = 0;
  std::istringstream(buffer) >> vLsq >> t0Lsq;
  ASSERT_NEAR(vLsq, 0.1, 0.01); // the reference itself is sound

  float v = 0, time = 0, z = 0;
  FitVelocityFromMultiOffsetTimes(x, t, 8, "ns", 1, v, time, z);
  // The two fits minimise different measures, so they agree only within bounds: 3 percent of the
  // velocity and 1 ns of about 60.
  EXPECT_NEAR(v, vLsq, 0.003);
  EXPECT_NEAR(time, t0Lsq, 1.0);
}

// Profiles of one line at other offsets: every trace carries one spike at
// the arrival of a reflection at t0 = 40 ns under ground of 0.1 m/ns.
class MultiOffsetScan : public ::testing::Test {
protected:
  // The header, the pick sets and the recorded dialogs are globals. Without a reset, picks would
  // pile up on those of the previous test and old messages would be counted.
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    PickSets = TPickSetGlobals{};
    Dialogs::Reset();
  }
  // The Parameters callback writes the offset into the global Header, so the tests set the header
  // fields they rely on after their calls of this method.
  std::string Profile(const std::string& name, float offset) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = name;
    p.Samples = 200;
    p.Traces = 11;
    p.TraceIncrement = 1;
    p.TimeIncrement = 0.5f;
    p.Sample = [offset](int, int i) {
      // For offset 2 the arrival is 44.72 ns, truncated to sample 90, where sample 1 is time 0.
      // The negative spike four samples later is three times as strong, so a scan that went by
      // absolute amplitude would pick the wrong time.
      const double t = TwoWayTime(40, offset, 0.1);
      const int s = static_cast<int>(std::trunc(t / 0.5)) + 1;
      return i == s ? 100.0f : (i == s + 4 ? -300.0f : 0.0f);
    };
    p.Parameters = [offset] { Header.SRDistance = offset; };
    return WriteSyntheticProfile(p);
  }
  // Distance runs against the trace number, so after sorting pick 1 is trace 1 at distance 10.
  // Time 40 is the zero-offset time of the synthetic reflection. Each call appends eleven more
  // picks.
  void Picks() {
    for (int d = 0; d <= 10; ++d) {
      TPickRecord r{};
      r.Distance = d;
      r.TraceNo = 11 - d; // reversed: the run sorts them
      r.Time = 40;
      r.Amplitude = 5;
      AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, r);
    }
  }
  std::string Text(const std::string& name) {
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testsupport::TempDir dir;
};

TEST_F(MultiOffsetScan, EveryPickGetsTheVelocityOfItsArrivalsAndTheTableIsWritten) {
  TMultiOffsetRun run;
  run.Files = {Profile("OFF2.05T", 2), Profile("OFF0.05T", 0), dir.file("GONE.05T"), Profile("OFF4.05T", 4)};
  // The offset 4 profile receives the secondary picks, which is why their amplitude is checked
  // against 4 and their time against the hyperbola at that offset.
  run.SecondLineFile = run.Files[3];
  Header.TimeDimension = "ns";
  Header.DistanceDimension = "METER";
  // The profiles have 11 traces, so 77 can survive the run only if the header is put back.
  Header.TraceCount = 77;
  run.MinVelocity = 0.05f;
  run.MaxVelocity = 0.2f;
  run.OutputFile = dir.file("MULTIOFFSETVEL.DAT");
  Picks();
  ASSERT_TRUE(PickMultiOffsetVelocities(run, PickSets.ActualPicks, PickSets.ActualPickCount));
  // The missing profile is named and left out; the header is the window's again.
  int named = 0;
  for (const auto& m : Dialogs::Shown())
    named += m.Text == "error during opening file " + run.Files[2];
  EXPECT_EQ(named, 1);
  EXPECT_EQ(Header.TraceCount, 77);
  EXPECT_EQ(PickSets.ActualPicks.LineGraphHeader.VelocityCode, 0);
  for (int i = 1; i <= 11; ++i) {
    const TPickRecord& p = PickAt(PickSets.ActualPicks, i);
    EXPECT_EQ(p.TraceNo, i); // sorted by trace
    // Only the two files with an offset count; both meet the positive
    // spike within a sample of 0.5 ns.
    EXPECT_NEAR(p.Velocity, 0.1, 0.01) << i;
  }
  ASSERT_EQ(PickSets.SecondaryPickCount, 11);
  const TPickRecord& s = PickAt(PickSets.SecondaryPicks, 1);
  EXPECT_FLOAT_EQ(s.Amplitude, 4);
  EXPECT_NEAR(s.Time, TwoWayTime(40, 4, PickAt(PickSets.ActualPicks, 1).Velocity), 1e-3);

  std::istringstream table(Text(run.OutputFile));
  std::string line;
  int lines = 0;
  while (std::getline(table, line)) {
    ++lines;
    // Two reals of 23 characters, the length checked in WriterFormat, and one separator make 47.
    ASSERT_EQ(line.size(), 47u) << line;
    double d = 0, v = 0;
    std::istringstream(line) >> d >> v;
    // Rows follow the sorted picks, so the first row holds distance 10.
    EXPECT_DOUBLE_EQ(d, PickAt(PickSets.ActualPicks, lines).Distance);
    EXPECT_FLOAT_EQ(static_cast<float>(v), PickAt(PickSets.ActualPicks, lines).Velocity);
  }
  EXPECT_EQ(lines, 11);
}

TEST_F(MultiOffsetScan, AveragingAlongTheLineAndNoOffsetLeavesVelocities) {
  TMultiOffsetRun run;
  run.Files = {Profile("OFF0.05T", 0)};
  Header.TimeDimension = "ns";
  run.MinVelocity = 0.05f;
  run.MaxVelocity = 0.2f;
  run.OutputFile = dir.file("T.DAT");
  Picks();
  for (int i = 1; i <= 11; ++i)
    PickAt(PickSets.ActualPicks, i).Velocity = 0.07f;
  ASSERT_TRUE(PickMultiOffsetVelocities(run, PickSets.ActualPicks, PickSets.ActualPickCount));
  EXPECT_FLOAT_EQ(PickAt(PickSets.ActualPicks, 5).Velocity, 0.07f);

  // A time unit without steps scans only the lowest velocity, whose arrival
  // meets no spike: every pick has the middle of the range.
  run.Files = {Profile("OFF2.05T", 2)};
  // At 0.05 the arrival for offset 2 is 56.57 ns, sample 114, while the spikes sit at samples 90
  // and 94. Averaging equal values afterwards leaves 0.125.
  Header.TimeDimension = "SAMPLE";
  run.AverageRange = 4;
  run.Median = true;
  ASSERT_TRUE(PickMultiOffsetVelocities(run, PickSets.ActualPicks, PickSets.ActualPickCount));
  for (int i = 1; i <= 11; ++i)
    EXPECT_FLOAT_EQ(PickAt(PickSets.ActualPicks, i).Velocity, 0.125f) << i;
}

TEST_F(MultiOffsetScan, TableThatCannotBeWrittenIsReported) {
  Picks();
  // The folder does not exist and must not be created, so opening the file fails.
  const std::string target = dir.file("NOFOLDER/T.DAT");
  EXPECT_FALSE(WritePickVelocityTable(target, PickSets.ActualPicks, PickSets.ActualPickCount));
  EXPECT_EQ(Dialogs::LastText(), "error during opening output file " + target);
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(PickVelocityInterpolation, StraightLineBetweenTwoPoints) {
  TotalLineGraphRecord set;
  std::int32_t count = 0;
  for (double d : {5.0, 10.0, 15.0, 20.0, 25.0}) {
    TPickRecord r{};
    r.Distance = d;
    r.Velocity = 7;
    AppendPick(set, count, r);
  }
  // The arguments are distance and velocity of one point, then of the other. The pick at 15 gets
  // 1000 + 5 / 10 x 1000 = 1500, the picks at the end points take the given values, and those
  // outside keep 7.
  EXPECT_TRUE(InterpolatePickVelocitiesBetween(set, count, 10, 1000, 20, 2000));
  const float expected[] = {7, 1000, 1500, 2000, 7};
  for (int i = 1; i <= 5; ++i)
    EXPECT_FLOAT_EQ(PickAt(set, i).Velocity, expected[i - 1]) << i;
  // Backwards or with equal values nothing changes.
  EXPECT_FALSE(InterpolatePickVelocitiesBetween(set, count, 20, 1, 10, 2));
  EXPECT_FALSE(InterpolatePickVelocitiesBetween(set, count, 10, 3, 20, 3));
  EXPECT_FLOAT_EQ(PickAt(set, 3).Velocity, 1500);
}

// A positive number or zero has a blank in the sign column, and the exponent always has a sign and
// four digits, so these texts are equally long and table columns line up.
TEST(GeneralReal, WriterFormat) {
  EXPECT_EQ(GeneralRealText(1500), " 1.50000000000000E+0003");
  EXPECT_EQ(GeneralRealText(-0.125), "-1.25000000000000E-0001");
  EXPECT_EQ(GeneralRealText(0), " 0.00000000000000E+0000");
}

} // namespace
