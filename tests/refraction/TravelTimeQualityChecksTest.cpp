/*
 * Measures how well travel times agree, either within one set through reciprocal pairs, where shot
 * and receiver change places, or between two sets with picks at the same positions. The pair
 * search yields pick numbers counted from 1, which the mean error and the report then take
 * together with the set. A plain double loop serves as the reference for the search, first on a
 * small hand-made set and then on random ones. The report also depends on the global number format
 * in Settings.
 */
#include "refraction/TravelTimeQualityChecks.h"

#include "model/Settings.h"
#include "refraction/TravelTimeSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TPickRecord Pick(double sx, double sy, double rx, double ry, double t, std::int32_t shot, std::int32_t code = 0) {
  TPickRecord p{};
  p.ShotX = sx, p.ShotY = sy, p.RecX = rx, p.RecY = ry, p.Time = t, p.ShotNo = shot, p.Code = code;
  return p;
}

TotalLineGraphRecord SetOf(const std::vector<TPickRecord>& picks) {
  TotalLineGraphRecord s;
  s.LineGraphValues = picks;
  return s;
}

// The pair search as it stands: every A against every B.
std::vector<TReciprocalPair> PairsByLoops(const TotalLineGraphRecord& set, std::int32_t count, std::int32_t shot,
                                          std::int32_t layer, float bin) {
  std::vector<TReciprocalPair> pairs;
  for (std::int32_t a = 1; a <= count; ++a) {
    const TPickRecord& A = PickAt(set, a);
    // The shot filter looks at A alone.
    if (shot != 0 && A.ShotNo != shot) continue;
    // Without a shot filter B starts at A, so a pair is found once. With a filter it starts at 1,
    // because the partner may stand earlier in the list.
    for (std::int32_t b = shot != 0 ? 1 : a; b <= count; ++b) {
      const TPickRecord& B = PickAt(set, b);
      if (layer != 0 && std::abs(B.Code) != layer) continue;
      // The x and y differences are added before the absolute value is taken, so opposite offsets
      // cancel. The last condition rejects shots at the same place, which also keeps a pick from
      // pairing with itself.
      if (std::fabs((A.RecX - B.ShotX) + (A.RecY - B.ShotY)) <= bin &&
          std::fabs((A.ShotX - B.RecX) + (A.ShotY - B.RecY)) <= bin &&
          std::fabs((A.ShotX - B.ShotX) + (A.ShotY - B.ShotY)) > 1e-8)
        pairs.push_back({a, b});
    }
  }
  return pairs;
}

std::vector<TPickRecord> TwoShots() {
  // Shots at 0 and 10 m, receivers every 5 m from 0 to 10 m; the pair is
  // shot 0 -> 10 m against shot 10 -> 0 m.
  return {Pick(0, 0, 0, 0, 0, 1, 1),   Pick(0, 0, 5, 0, 4, 1, 1),   Pick(0, 0, 10, 0, 8.25, 1, 2),
          Pick(10, 0, 0, 0, 8, 2, 2), Pick(10, 0, 5, 0, 4, 2, 1), Pick(10, 0, 10, 0, 0, 2, 1)};
}

TEST(ReciprocalTimes, PairsOfTheTableAndTheLoops) {
  const TotalLineGraphRecord set = SetOf(TwoShots());
  struct Case {
    const char* name;
    std::int32_t shot, layer;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  };
  // Picks 3 and 4 are the reciprocal pair. Filtering on shot 2 makes pick 4 the A side and turns
  // the pair round; both have code 2, so layer 1 finds none.
  const std::vector<Case> cases = {
      {"all: listed once", 0, 0, {{3, 4}}},
      {"shot filter 1", 1, 0, {{3, 4}}},
      {"shot filter 2: once for every filtered A", 2, 0, {{4, 3}}},
      // The layer filter applies to B only.
      {"layer 2 on B", 0, 2, {{3, 4}}},
      {"layer 1 on B", 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pairs = FindReciprocalPairs(set, 6, c.shot, c.layer, 2.5f);
    ASSERT_EQ(pairs.size(), c.pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      EXPECT_EQ(pairs[k].A, c.pairs[k].first);
      EXPECT_EQ(pairs[k].B, c.pairs[k].second);
    }
  }
  // Half of the 5 m receiver spacing.
  EXPECT_FLOAT_EQ(DefaultReciprocalBin(set, 6), 2.5f);
  // The one pair has 8.25 against 8.00.
  EXPECT_NEAR(MeanReciprocalTimeError(set, FindReciprocalPairs(set, 6, 0, 0, 2.5f)), 0.25, 1e-12);
}

TEST(ReciprocalTimes, DiagonalLineComparesSignedSums) {
  // +d in x and -d in y count as coincident.
  const TotalLineGraphRecord set =
      SetOf({Pick(0, 0, 10, 10, 5, 1), Pick(13, 7, 3, -3, 5.5, 2), Pick(13, 7, 20, 20, 9, 2)});
  // Receiver (10, 10) against shot (13, 7) gives -3 + 3 = 0, and shot (0, 0) against receiver (3,
  // -3) does too, while the shots are 13 + 7 = 20 apart.
  const auto pairs = FindReciprocalPairs(set, 3, 0, 0, 0.01f);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].A, 1);
  EXPECT_EQ(pairs[0].B, 2);
}

TEST(ReciprocalTimes, FastSearchEqualsTheLoops) {
  // The fixed seed repeats the same sequence, so a failing round can be run again.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pos(0, 8), code(0, 2), shotOf(0, 4);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    std::vector<TPickRecord> picks;
    for (int i = 0; i < 10 + 3 * round; ++i) {
      const int s = shotOf(rng);
      // Shots and receivers share a coarse grid, which makes coincidences frequent even with a bin
      // of 0. Odd rounds add y coordinates, even ones stay on the x axis.
      picks.push_back(Pick(s * 2.0, round % 2 ? s : 0, pos(rng) * 1.0, round % 2 ? pos(rng) * 0.5 : 0, i, s + 1,
                           code(rng)));
    }
    const TotalLineGraphRecord set = SetOf(picks);
    const auto n = static_cast<std::int32_t>(picks.size());
    for (float bin : {0.0f, 0.5f, 1.5f})
      for (std::int32_t shot : {0, 2})
        for (std::int32_t layer : {0, 1}) {
          const auto fast = FindReciprocalPairs(set, n, shot, layer, bin);
          const auto plain = PairsByLoops(set, n, shot, layer, bin);
          ASSERT_EQ(fast.size(), plain.size()) << bin << " " << shot << " " << layer;
          // The order counts as well as the content, so the search must list pairs as the loops
          // do, by A and then by B.
          for (std::size_t k = 0; k < fast.size(); ++k) {
            EXPECT_EQ(fast[k].A, plain[k].A);
            EXPECT_EQ(fast[k].B, plain[k].B);
          }
        }
  }
}

TEST(ReciprocalTimes, ReportLayout) {
  Settings = TSettings{};
  Settings.PickPlaces = 8;
  Settings.PickDecimalPlaces = 2;
  const TotalLineGraphRecord set = SetOf(TwoShots());
  const std::string text = ReciprocalReport(set, FindReciprocalPairs(set, 6, 0, 0, 2.5f));
  // Each pair prints A and then B with the places and decimals of Settings; the mean error keeps
  // four decimals regardless.
  EXPECT_EQ(text, "shot_x  shot_y  rec._x  rec._y  time\r\n"
                  "    0.00    0.00   10.00    0.00    8.25\r\n"
                  "   10.00    0.00    0.00    0.00    8.00\r\n" +
                      std::string(68, '-') +
                      "\r\n"
                      "\r\n"
                      "mean reciprocal time error:     0.2500\r\n");
  // The heading takes 38 characters with its line end. Without pairs the dashed line is missing
  // and the mean is 0.
  EXPECT_EQ(ReciprocalReport(set, {}).substr(38), "\r\nmean reciprocal time error:     0.0000\r\n");
  // Settings is global, so the changed format must not reach later tests.
  Settings = TSettings{};
}

TEST(TravelTimeDifferences, MatchesWithinTheBinAndSkipsPicksAtTheShot) {
  const TotalLineGraphRecord set = SetOf(TwoShots());
  std::vector<TPickRecord> second = TwoShots();
  // One more on each second time gives differences of -1 wherever nothing else is changed below.
  for (auto& p : second) p.Time += 1;
  second[1].Time = 2; // 4 - 2: a difference of +2
  second[4].RecX += 0.01; // outside the bin
  // A later duplicate never replaces the first match.
  second.push_back(Pick(10, 0, 0, 0, 100, 2));
  // Picks 1 and 6 have their receiver at the shot and pick 5 finds no partner. That leaves +2, -1
  // and -1: mean 0, mean absolute 4 / 3 and squares adding up to 6. Count stays the size of the
  // first set.
  const TTimeDifferences d = CompareWithSecondTravelTimes(set, 6, SetOf(second), 7, 0.001f);
  EXPECT_EQ(d.Matches, 3);
  EXPECT_EQ(d.Count, 6);
  EXPECT_NEAR(d.Mean, 0, 1e-12);
  EXPECT_NEAR(d.MeanAbsolute, 4.0 / 3, 1e-12);
  EXPECT_NEAR(d.Rms, std::sqrt(6.0 / 3), 1e-12);
  const auto lines = TimeDifferenceLines(d);
  EXPECT_EQ(lines[3], "nr. of identical positions: 3 of max. 6 ");
  EXPECT_EQ(lines[0], "total absolute timedifference: 1.333333 ");
  const TTimeDifferences none = CompareWithSecondTravelTimes(set, 6, SetOf({}), 0, 0.001f);
  EXPECT_EQ(none.Matches, 0);
  // With no match the result is zero instead of a division by the match count.
  EXPECT_EQ(none.Rms, 0);
}

} // namespace
