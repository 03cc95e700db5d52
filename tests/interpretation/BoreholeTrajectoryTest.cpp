// The borehole trajectory: resampling at the profile positions against an
// independent numpy reference (data/make_borehole_reference.py), the
// resampled file's template lines, the failures, and the reading for
// drawing.
#include "interpretation/BoreholeTrajectory.h"

#include "platform/Dialogs.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

const std::string kData = std::string(KORVEX_SOURCE_DIR) + "/tests/interpretation/data/";

// Each point holds the position along the hole, then x, y and z.
struct TReferenceCase {
  std::string File;
  TResampleRequest Request;
  std::vector<std::array<double, 4>> Points;
};

// A case line opens a case, and the number lines after it are its points up to the next case line.
// The file must begin with a case line, as back() needs an entry. A file that cannot be opened
// gives an empty list, which the count of three in the test catches.
std::vector<TReferenceCase> ReferenceCases() {
  std::ifstream in(kData + "borehole_reference.txt");
  std::vector<TReferenceCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "case") {
      TReferenceCase c;
      std::size_t n = 0;
      s >> c.File >> c.Request.Resolution >> c.Request.Extrapolation >> c.Request.ProfileStart >>
          c.Request.TraceIncrement >> c.Request.TraceCount >> n;
      c.Request.TrajectoryFile = kData + c.File;
      cases.push_back(c);
      continue;
    }
    std::array<double, 4> v{};
    // Reads the line anew, since `s` has already taken the first number as its word.
    std::istringstream values(line);
    values >> v[0] >> v[1] >> v[2] >> v[3];
    cases.back().Points.push_back(v);
  }
  return cases;
}

class Borehole : public ::testing::Test {
protected:
  void SetUp() override { platform::Dialogs::Reset(); }
  std::string Text(const std::string& name, const std::string& text) {
    testsupport::WriteText(dir.file(name), text);
    return dir.file(name);
  }
  testsupport::TempDir dir;
};

TEST_F(Borehole, ResamplingFollowsTheArcLengthOfStraightAndBentHoles) {
  const auto cases = ReferenceCases();
  ASSERT_EQ(cases.size(), 3u);
  // A copy, so that the output path can be set while `cases` stays as read for the checks after
  // the loop.
  for (TReferenceCase c : cases) {
    c.Request.ResampledFile = dir.file("emrbohr.txt");
    TResampledBorehole b;
    ASSERT_TRUE(ResampleBoreholeTrajectory(c.Request, b)) << c.File;
    ASSERT_EQ(b.N, static_cast<std::int32_t>(c.Points.size())) << c.File;
    for (std::int32_t i = 1; i <= b.N; ++i) {
      // The resampled arrays count from 1, the reference points from 0.
      const auto& r = c.Points[static_cast<std::size_t>(i - 1)];
      EXPECT_NEAR(b.P[i], r[0], 1e-6) << c.File << " " << i;
      EXPECT_NEAR(b.X[i], r[1], 1e-6) << c.File << " " << i;
      EXPECT_NEAR(b.Y[i], r[2], 1e-6) << c.File << " " << i;
      EXPECT_NEAR(b.Z[i], r[3], 1e-6) << c.File << " " << i;
    }
    EXPECT_DOUBLE_EQ(b.Start.Y, b.Y[1]);
    EXPECT_DOUBLE_EQ(b.End.Z, b.Z[b.N]);
  }
  // k = 2 over 10 traces at 0.5: 0, 0.25 ... 4.75; 1.2 of extrapolation is
  // two increments at each end.
  EXPECT_DOUBLE_EQ(cases[0].Points.back()[0], 4.75);
  // 1.2 / 0.5 would be 2.4 increments; only whole ones count, so the first point is at -2 * 0.5 =
  // -1.
  EXPECT_DOUBLE_EQ(cases[1].Points.front()[0], -1.0);
  EXPECT_DOUBLE_EQ(cases[1].Points.back()[0], 20.5);
}

TEST_F(Borehole, TheResampledFileKeepsTheTemplateAndWidensTheZField) {
  TResampleRequest q;
  q.TrajectoryFile = kData + "borehole_straight.trj";
  q.TraceIncrement = 0.5;
  q.TraceCount = 3;
  q.ResampledFile = dir.file("emrbohr.txt");
  TResampledBorehole b;
  ASSERT_TRUE(ResampleBoreholeTrajectory(q, b));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(q.ResampledFile, lines));
  ASSERT_EQ(lines.size(), 3u);
  // The third trace lies at 2 * 0.5 = 1.00. After the first 48 columns x, y and z take 12 each,
  // which makes 84; in the trajectory read in, z is 10 wide.
  EXPECT_EQ(lines[2],
            "       2    0.10    1.00" + std::string(24, ' ') + "     100.000     201.000      50.000");
  EXPECT_EQ(lines[2].size(), 84u);
  // A short template takes each field at its end.
  EXPECT_EQ(ResampledBoreholeLine("ab", 1, {1, 2, 3}),
            "ab    0.10    1.00       1.000       2.000       3.000");
}

// Some failures return false silently, some return false with a message, and a failed write gives
// a message but still returns true.
TEST_F(Borehole, FailuresStopTheRunOrAreSaidOnce) {
  TResampleRequest q;
  q.TraceIncrement = 1;
  q.TraceCount = 5;
  TResampledBorehole b;
  q.TrajectoryFile = dir.file("NONE.trj");
  EXPECT_FALSE(ResampleBoreholeTrajectory(q, b));
  q.TrajectoryFile = Text("EMPTY.trj", "");
  EXPECT_FALSE(ResampleBoreholeTrajectory(q, b));
  EXPECT_TRUE(platform::Dialogs::Shown().empty()); // the migration says it

  q.TrajectoryFile = kData + "borehole_straight.trj";
  // One above the limit.
  q.TraceCount = 65001;
  EXPECT_FALSE(ResampleBoreholeTrajectory(q, b));
  EXPECT_EQ(platform::Dialogs::LastText(), "max. number 65000 of traces exceeded");

  // A one-point hole has no direction before its point.
  q.TrajectoryFile = Text("ONE.trj", std::string(48, ' ') + "       1.000       2.000     3.000");
  q.TraceCount = 3;
  // Start -1 lies before the only point. Positions there need the direction between two points, so
  // the run is refused.
  q.ProfileStart = -1;
  EXPECT_FALSE(ResampleBoreholeTrajectory(q, b));
  EXPECT_EQ(platform::Dialogs::LastText(), "profile start coordinate < 0");

  // An output that cannot be written is said once; the points are there.
  platform::Dialogs::Reset();
  q.TrajectoryFile = kData + "borehole_bent.trj";
  q.ProfileStart = 0;
  q.ResampledFile = dir.file("no/such/folder/emrbohr.txt");
  // The result is true because the caller can go on with the points in b; N is the TraceCount of 3
  // set above.
  EXPECT_TRUE(ResampleBoreholeTrajectory(q, b));
  EXPECT_EQ(b.N, 3);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening outputfile " + q.ResampledFile);
}

TEST_F(Borehole, DrawingReadsLengthAlongTheHoleAndSharesRanges) {
  TBoreholeCurve c;
  // Both reads below get the same ranges: the bent hole leaves MaxZ at 0, the straight one lifts
  // it to 50.
  TCurveRanges r;
  ASSERT_TRUE(ReadBoreholeTrajectory(kData + "borehole_bent.trj", c, r));
  ASSERT_EQ(c.Length.size(), 5u);
  // Length is the running sum of the distances between points: 5 after the first stretch, 20 at
  // the fifth point.
  EXPECT_FLOAT_EQ(c.Length[1], 5);
  EXPECT_FLOAT_EQ(c.Length[2], 5); // the repeated point adds nothing
  EXPECT_FLOAT_EQ(c.Length[4], 20);
  EXPECT_DOUBLE_EQ(r.MinZ, -16);
  EXPECT_DOUBLE_EQ(r.MaxZ, 0);
  ASSERT_TRUE(ReadBoreholeTrajectory(kData + "borehole_straight.trj", c, r));
  EXPECT_DOUBLE_EQ(r.MaxZ, 50); // widened, not reset
  EXPECT_DOUBLE_EQ(r.MaxLength, 20);
  EXPECT_FALSE(ReadBoreholeTrajectory(dir.file("NONE"), c, r));
}

} // namespace
