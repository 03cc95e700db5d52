/*
 * Picks with 3D coordinates are selected along a line parallel to one axis, and the text list they
 * come from is parsed. The selection is tested on rows built in memory and the reader on small
 * temporary files, so neither test depends on the other. Failures of the reader are checked
 * through its return value, the error text and the emptied row list.
 */
#include "refraction/TravelTimeExtract3D.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

// Code and both depths are fixed, unequal values, so a pick that mixes up its fields shows.
T3DTravelTime Row(double sx, double sy, double rx, double ry, double t = 5) {
  T3DTravelTime r;
  r.Time = t, r.Code = 2, r.ShotX = sx, r.ShotY = sy, r.RecX = rx, r.RecY = ry, r.ShotZ = 1, r.RecZ = 2;
  return r;
}

TEST(Extract3D, ShotsBySignedDeviationAndReceiversOnTheLine) {
  // Line along x at y = 10; shots across at 10, 13, 15, 7 and 4.
  const std::vector<T3DTravelTime> rows = {Row(0, 10, 5, 10), Row(0, 13, 5, 10), Row(0, 15, 5, 10),
                                           Row(0, 7, 5, 10),  Row(0, 4, 5, 10),  Row(0, 10, 5, 10 + 1e-9)};
  struct Case {
    float deviation;
    std::vector<double> shots;
  };
  // The sign chooses the side: 5 takes shots from 10 to 15, while -5 takes 7 but not the shot on
  // the line itself. The last row is missing throughout, as its receiver is 1e-9 off the line.
  for (const Case& c : {Case{0, {10}}, Case{5, {10, 13, 15}}, Case{-5, {7}}}) {
    SCOPED_TRACE(c.deviation);
    const auto picks = Select3DTravelTimes(rows, false, 10, c.deviation);
    ASSERT_EQ(picks.size(), c.shots.size());
    for (std::size_t i = 0; i < picks.size(); ++i) {
      EXPECT_EQ(picks[i].ShotY, c.shots[i]);
      EXPECT_EQ(picks[i].Distance, 5);
      EXPECT_EQ(picks[i].Code, 2);
      EXPECT_EQ(picks[i].ShotNo, 0);
    }
  }
  // A line along y at x = 20 exchanges x and y.
  const auto picks = Select3DTravelTimes({Row(20, 0, 20, 35)}, true, 20, 0);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].RecX, 35);
  EXPECT_EQ(picks[0].RecY, 20);
  EXPECT_EQ(picks[0].ShotX, 0);
  EXPECT_EQ(picks[0].ShotY, 20);
  EXPECT_EQ(picks[0].RecZ, 2);
}

TEST(Extract3D, ReadsRecordsAndRefusesTokensThatAreNoNumbers) {
  TempDir dir;
  const std::string file = dir.file("t3d.txt");
  // A record is eight numbers and may run over several lines; the rest of the line after the
  // eighth is ignored. The second record therefore starts at 2.5 and ends at 10.
  testsupport::WriteText(file, "1.5 2 0 0 0 10 0 0 comment\n2.5 1\n 5 6 7\n8 9 10 skipped\n\n   \n");
  std::vector<T3DTravelTime> rows;
  std::string error;
  ASSERT_TRUE(Read3DTravelTimeFile(file, rows, error));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Time, 1.5);
  EXPECT_EQ(rows[0].RecX, 10);
  EXPECT_EQ(rows[1].Code, 1);
  EXPECT_EQ(rows[1].ShotX, 5);
  EXPECT_EQ(rows[1].RecZ, 10);
  testsupport::WriteText(file, "1.5 2 0 0 0 10 0 0\n2.5 x 0 0 0 1 0 0\n");
  EXPECT_FALSE(Read3DTravelTimeFile(file, rows, error));
  EXPECT_EQ(error, "'x' is not a valid integer value");
  // The valid first record is dropped too, so a failed read leaves no partial list.
  EXPECT_TRUE(rows.empty());
  EXPECT_FALSE(Read3DTravelTimeFile(dir.file("none.txt"), rows, error));
  EXPECT_EQ(error, "error during opening 3D-pick file " + dir.file("none.txt"));
}

} // namespace
