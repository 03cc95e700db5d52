/*
 * Tests the comparison of measured with computed picks, plus two ways of filling pick sets.
 * Pairing gives each measured pick the index of a computed one, and the statistics are taken over
 * those pairs as measured minus computed time. Other tests build picks from layer boundaries in
 * raster files and copy distances from the nearest measured pick. The two searches settle ties in
 * opposite ways: pairing takes the first candidate, the distance take-over the last. Both are also
 * run on pseudo-random picks against a plain loop that states the rule.
 */
#include "traveltimes/TravelTimeComparison.h"

#include "model/Settings.h"
#include "modelling/FDRasterFiles.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using platform::Dialogs;

// Fields not given here are zero, so the y and z coordinates of two such picks agree unless a test
// sets them.
TPickRecord Pick(double sx, double rx, double t, std::int32_t shot = 1) {
  TPickRecord p{};
  p.ShotX = sx, p.RecX = rx, p.Time = t, p.ShotNo = shot;
  return p;
}

TEST(TravelTimeComparison, PairingCases) {
  struct Case {
    const char* name;
    std::vector<TPickRecord> data, calc;
    TPairingOptions options;
    // One entry per measured pick: the index of its partner in calc, or -1 for none.
    std::vector<std::int32_t> partner;
  };
  TPickRecord yOff = Pick(0, 10, 1);
  yOff.RecY = 3;
  // The options are, in order: compare all coordinates, projection axis, tolerance, highlighted
  // shot only, and that shot's number. The defaults {} demand equal positions in all coordinates,
  // as the y case shows.
  const Case cases[] = {
      {"same source and receiver", {Pick(0, 10, 5)}, {Pick(0, 10, 4)}, {}, {0}},
      {"within the tolerance", {Pick(0, 10, 5)}, {Pick(0.4, 10.4, 4)}, {true, 0, 0.5f}, {0}},
      {"beyond it", {Pick(0, 10, 5)}, {Pick(0, 10.6, 4)}, {true, 0, 0.5f}, {-1}},
      {"a pick at its source never pairs", {Pick(10, 10, 5)}, {Pick(10, 10, 4)}, {}, {-1}},
      {"of two at one place only the first", {Pick(0, 10, 5)}, {Pick(0, 20, 1), Pick(0, 10, 4), Pick(0, 10, 3)}, {}, {1}},
      {"all coordinates: y counts", {yOff}, {Pick(0, 10, 4)}, {}, {-1}},
      {"x projection: y does not", {yOff}, {Pick(0, 10, 4)}, {false, 0, 0}, {0}},
      {"highlighted shot only", {Pick(0, 10, 5, 1), Pick(0, 10, 5, 2)}, {Pick(0, 10, 4)}, {true, 0, 0, true, 2}, {-1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PairTravelTimes(c.data.data(), static_cast<std::int32_t>(c.data.size()), c.calc.data(),
                              static_cast<std::int32_t>(c.calc.size()), c.options),
              c.partner);
  }
}

// The index against the rule applied pick by pick: the first computed pick
// in set order that pairs.
TEST(TravelTimeComparison, IndexFindsTheFirstPartnerOfEveryPick) {
  // The fixed seed repeats the same number sequence on each run. 5 shots times 40 receivers make
  // only 200 positions for 600 picks, so duplicates are certain and the choice of the first
  // partner is really exercised.
  std::mt19937 random(3);
  std::vector<TPickRecord> data, calc;
  for (int i = 0; i < 600; ++i) {
    data.push_back(Pick(random() % 5, random() % 40 * 0.5, 1));
    calc.push_back(Pick(random() % 5, random() % 40 * 0.5, 2));
  }
  // Receivers lie 0.5 apart and shots 1 apart. So 0.3 must pair just like 0, while 1.0 reaches two
  // receiver steps and one shot step to either side, with differences of exactly 1 still inside.
  for (const float tol : {0.0f, 0.3f, 1.0f}) {
    SCOPED_TRACE(tol);
    const TPairingOptions o{true, 0, tol};
    const std::vector<std::int32_t> got = PairTravelTimes(data.data(), 600, calc.data(), 600, o);
    for (int i = 0; i < 600; ++i) {
      std::int32_t want = -1;
      const TPickRecord& d = data[static_cast<std::size_t>(i)];
      // Stopping once want is set keeps the lowest index. A pick at its own source skips the loop
      // and stays at -1.
      for (int j = 0; j < 600 && want < 0 && d.ShotX != d.RecX; ++j) {
        const TPickRecord& c = calc[static_cast<std::size_t>(j)];
        if (std::fabs(d.ShotX - c.ShotX) <= tol && std::fabs(d.RecX - c.RecX) <= tol) want = j;
      }
      EXPECT_EQ(got[static_cast<std::size_t>(i)], want) << i;
    }
  }
}

TEST(TravelTimeComparison, StatisticsAndTheirLines) {
  const std::vector<TPickRecord> data{Pick(0, 10, 5), Pick(0, 20, 9), Pick(0, 30, 1), Pick(5, 5, 1)};
  const std::vector<TPickRecord> calc{Pick(0, 10, 4), Pick(0, 20, 12)};
  // Only the first two measured picks pair, with differences 5 - 4 = 1 and 9 - 12 = -3. The third
  // has no computed pick at its position and the fourth lies at its source.
  const TTravelTimeDifferences d = TravelTimeDifferences(data.data(), 4, calc.data(), 2, {});
  EXPECT_EQ(d.Pairs, 2);
  EXPECT_FLOAT_EQ(d.MeanDifference, -1);        // (1 - 3) / 2
  EXPECT_FLOAT_EQ(d.MeanAbsoluteDifference, 2); // (1 + 3) / 2
  EXPECT_FLOAT_EQ(d.Rms, std::sqrt(5.0f));      // sqrt((1 + 9) / 2)
  EXPECT_EQ(d.SmallestAbsolute, 1);
  EXPECT_EQ(d.LargestAbsolute, 3);
  // The lines labelled as totals carry the means, and the trailing blanks belong to the expected
  // text. The 4 passed in appears only as the maximum in the last line.
  EXPECT_EQ(TravelTimeDifferenceLines(d, 4),
            (std::vector<std::string>{"total absolute timedifference: 2 ", "total timedifference: -1 ",
                                      "RMS deviation: 2.236068 ", "nr. of identical positions: 2 of max. 4 "}));
  const TTravelTimeDifferences none = TravelTimeDifferences(data.data(), 4, calc.data(), 0, {});
  EXPECT_EQ(none.Pairs, 0);
  EXPECT_EQ(none.Rms, 0);
  // Without pairs the smallest difference is this huge value, not 0, so Pairs has to be looked at
  // before it is used.
  EXPECT_EQ(none.SmallestAbsolute, 1e20f);
}

TEST(TravelTimeComparison, PickSetFromTheModelRaster) {
  testsupport::TempDir dir;
  // Must agree with the width of 12 given to the column writers below.
  RasterFieldWidth = 12;
  // 4 columns of 6 rows, dx 2: layer 1 to row 2, then layer 2; column 3 is
  // layer 1 throughout; column 4 gets a third layer from row 5.
  std::string fdp, fdi;
  for (int c = 1; c <= 4; ++c) {
    float v[6], l[6];
    for (int r = 1; r <= 6; ++r) {
      l[r - 1] = c == 3 ? 1.0f : r <= 2 ? 1.0f : (c == 4 && r >= 5) ? 3.0f : 2.0f;
      // Layers 2 and 3 share one velocity, so the second boundary in column 4 can be found only
      // through the layer numbers.
      v[r - 1] = l[r - 1] == 1 ? 1000.0f : 2000.0f;
    }
    AppendRasterColumn(fdp, v, 6, 12, 4);
    AppendRasterIntegerColumn(fdi, l, 6, 12);
  }
  testsupport::WriteText(dir.file("m.FDP"), fdp);
  testsupport::WriteText(dir.file("m.FDI"), fdi);
  std::vector<TPickRecord> picks;
  // With the depth flag false the picks hold times. Each row adds 2 * dx / v, so the boundary row
  // 3 gets 4 + 4 + 2 = 10 ms. Receivers start at 100 and advance by dx per column.
  ASSERT_TRUE(ModelPickSet(dir.file("m.FDP"), dir.file("m.FDI"), 3, 5, 2, 100, 10, false, 0.3, picks));
  // Columns 1 and 2 cross one boundary, column 3 none (only 3 columns used).
  ASSERT_EQ(picks.size(), 2u);
  // Two-way time at row 3: rows 1, 2 at 1 m/ms, row 3 at 2 m/ms.
  EXPECT_DOUBLE_EQ(picks[0].Time, 2 * 2 / 1.0 * 2 + 2 * 2 / 2.0);
  EXPECT_EQ(picks[0].RecX, 100.0);
  EXPECT_EQ(picks[1].RecX, 102.0);
  // The code is the number of the layer that begins at the boundary.
  EXPECT_EQ(picks[0].Code, 2);
  EXPECT_EQ(picks[0].TraceNo, 1);
  // Depths: the time of a pick at row i is i * dx; column 4 gives two.
  ASSERT_TRUE(ModelPickSet(dir.file("m.FDP"), dir.file("m.FDI"), 4, 5, 2, 0, 10, true, 0.3, picks));
  // One pick each from columns 1 and 2 and two from column 4. Exactly four also shows that the two
  // picks of the previous call were replaced, not added to.
  ASSERT_EQ(picks.size(), 4u);
  EXPECT_DOUBLE_EQ(picks[2].Time, 3 * 2.0);
  EXPECT_DOUBLE_EQ(picks[3].Time, 5 * 2.0);
  EXPECT_EQ(picks[3].Code, 3);
  // No columns (an image narrower than its margins): no picks.
  ASSERT_TRUE(ModelPickSet(dir.file("m.FDP"), dir.file("m.FDI"), 0, 5, 2, 0, 10, true, 0.3, picks));
  EXPECT_TRUE(picks.empty());
  // Clears earlier dialogs, so that the text checked below must come from the failing call.
  Dialogs::Reset();
  EXPECT_FALSE(ModelPickSet(dir.file("none.FDP"), dir.file("m.FDI"), 3, 5, 2, 0, 10, false, 0.3, picks));
  EXPECT_EQ(Dialogs::LastText(), "error during assigning raster files");
}

} // namespace

namespace {

TPickRecord Measured(double sx, double rx, double distance) {
  TPickRecord p = Pick(sx, rx, 1);
  p.Distance = distance;
  return p;
}

// The nearest measured pick, found by hand on |shot - shot| + |rec - rec|.
TEST(TravelTimeComparison, DistancesOfTheNearestMeasuredPicks) {
  // Measured: shot 0 with receivers 10, 20, 30; shot 50 with 40, 60.
  const std::vector<TPickRecord> data = {Measured(0, 10, 110), Measured(0, 20, 120), Measured(0, 30, 130),
                                         Measured(50, 40, 540), Measured(50, 60, 560)};
  struct Case {
    const char* name;
    double shot, receiver;
    std::int32_t axis;
    double distance;
  };
  const Case cases[] = {
      {"same position", 0, 20, 0, 120},
      {"receiver nearer to 30 (measures 7 against 3)", 0, 27, 0, 130},
      {"shot and receiver both off: 0/30 measures 7, 0/20 17, 50/40 53", 4, 33, 0, 130},
      {"nearer the second shot: 50/40 measures 3, 50/60 23, 0/30 57", 47, 40, 0, 540},
      {"half way between 10 and 20: the later of the two", 0, 15, 0, 120},
      {"far beyond all: 50/60 measures 150", 200, 60, 0, 560},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPickRecord p = Pick(c.shot, c.receiver, 7);
    // Neither -1 nor the time 7 occurs in the measured picks, so a missing write to the distance
    // or a stray one to the time would show.
    p.Distance = -1;
    SynchronizePickDistances(&p, 1, data.data(), static_cast<std::int32_t>(data.size()), c.axis);
    EXPECT_EQ(p.Distance, c.distance);
    EXPECT_EQ(p.Time, 7); // only the distance is taken over
  }
}

TEST(TravelTimeComparison, DistanceTakeOverAxesPrecisionAndNoData) {
  // On the y axis the x coordinates do not count.
  TPickRecord a = Measured(0, 0, 1), b = Measured(100, 100, 2);
  a.ShotY = 5, a.RecY = 5, b.ShotY = 0, b.RecY = 1;
  const TPickRecord data[] = {a, b};
  TPickRecord c = Pick(100, 100, 1);
  c.ShotY = 5, c.RecY = 6; // y measures 1 to a, 10 to b
  SynchronizePickDistances(&c, 1, data, 2, 1);
  EXPECT_EQ(c.Distance, 1);
  SynchronizePickDistances(&c, 1, data, 2, 0); // on x it is b
  EXPECT_EQ(c.Distance, 2);
  // The distance passes through single precision.
  const TPickRecord fine = Measured(0, 10, 0.1);
  TPickRecord d = Pick(0, 10, 1);
  SynchronizePickDistances(&d, 1, &fine, 1, 0);
  // 0.1 has no exact binary form, so rounding to float changes it. The whole numbers used as
  // distances elsewhere would pass unchanged and hide the conversion.
  EXPECT_EQ(d.Distance, static_cast<double>(0.1f));
  EXPECT_NE(d.Distance, 0.1);
  // Nothing measured: the distance stays.
  d.Distance = 33;
  // A null array is passed along with a count of 0.
  SynchronizePickDistances(&d, 1, nullptr, 0, 0);
  EXPECT_EQ(d.Distance, 33);
}

// Many picks: the pruned search against the plain search over all
// measured picks (last of equals wins).
TEST(TravelTimeComparison, DistanceTakeOverMatchesTheFullSearch) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pos(0, 40);
  std::vector<TPickRecord> data, calc;
  // The index serves as distance and so identifies the pick. Whole-number positions make equal
  // measures frequent.
  for (int i = 0; i < 300; ++i) data.push_back(Measured(pos(rng), pos(rng), i));
  // Every second shot lies half way between whole positions, which adds ties between measured
  // shots on either side.
  for (int i = 0; i < 200; ++i) calc.push_back(Pick(pos(rng) + 0.5 * (i % 2), pos(rng), 1));
  std::vector<TPickRecord> fast = calc;
  SynchronizePickDistances(fast.data(), 200, data.data(), 300, 0);
  for (std::size_t c = 0; c < calc.size(); ++c) {
    double best = 1e20, distance = -1;
    for (const TPickRecord& d : data) {
      const double m = std::fabs(calc[c].ShotX - d.ShotX) + std::fabs(calc[c].RecX - d.RecX);
      // With <= a later pick of equal measure replaces the earlier one; < would keep the first.
      // All coordinates are multiples of 0.5, so the sums are exact and ties are true ties.
      if (m <= best) best = m, distance = d.Distance;
    }
    EXPECT_EQ(fast[c].Distance, distance) << c;
  }
}

} // namespace
