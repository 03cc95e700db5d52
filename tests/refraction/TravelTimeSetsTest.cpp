/*
 * Drives the travel-time pick routines and compares their results with slowly computed references,
 * closed-form times and recorded dialog texts. The routines work on a set of picks plus a separate
 * count that they may lower, so a test passes both and then reads picks through the 1-based
 * PickAt. The sort tests feed one input order to the fast sort and to ReferenceSort and demand
 * identical bytes, because the order among ties decides which repeated pick survives. The
 * remaining tests go through global state (working set, header, combined curves), which the
 * fixture resets before each test, and through pick files in a temporary project directory.
 */
#include "refraction/TravelTimeCombine.h"
#include "refraction/TravelTimeSets.h"

#include "interpretation/PickFiles.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "refraction/TwoLayerModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

using platform::Dialogs;

class TravelTimeSetsTest : public ::testing::Test {
protected:
  // The routines under test read and write globals, so each one starts from its default value
  // here. LINEDATA has to exist before a test writes or loads a pick file, and clearing the
  // dialogs keeps Shown from matching a text of an earlier test.
  void SetUp() override {
    TravelTimeAnalysis = TTravelTimeAnalysisState{};
    Settings = TSettings{};
    Header = THeaderGlobals{};
    PlotSettings = TPlotSettings{};
    Settings.ProjectDirectory = dir.str();
    platform::CreateDirectories(dir.file("LINEDATA"));
    Dialogs::Reset();
  }
  void TearDown() override { TravelTimeAnalysis = TTravelTimeAnalysisState{}; }

  // Value initialisation leaves the fields not passed in, such as ShotNo, ShotZ, RecZ and
  // Amplitude, at zero, so tests set just the ones they need.
  static TPickRecord Pick(double sx, double sy, double rx, double ry, double t, std::int32_t code = 0) {
    TPickRecord p{};
    p.ShotX = sx, p.ShotY = sy, p.RecX = rx, p.RecY = ry, p.Time = t, p.Code = code;
    return p;
  }
  // The set does not get a pick count here; callers keep it in their own variable and must pass it
  // along with the set.
  static TotalLineGraphRecord SetOf(const std::vector<TPickRecord>& picks, const char* time = "ms") {
    TotalLineGraphRecord s;
    StoreShortString(s.LineGraphHeader.TimeDimension, 20, time);
    StoreShortString(s.LineGraphHeader.DistanceDimension, 20, "METER");
    s.LineGraphValues = picks;
    return s;
  }
  // Writes the picks under the project directory and returns the path that the loading functions
  // take. The error flag starts as true so that the expectation proves the writer cleared it.
  std::string Write(const std::string& name, const std::vector<TPickRecord>& picks, const char* time) {
    TotalLineGraphRecord s = SetOf(picks, time);
    std::int32_t n = static_cast<std::int32_t>(picks.size());
    bool error = true;
    WritePickFile(n, s, error, name);
    EXPECT_FALSE(error);
    return dir.file("LINEDATA/" + name + ".PCK");
  }
  // Searches all recorded dialogs for exactly this text, where LastText would see just the latest
  // one; a load may report more than one thing.
  static bool Shown(const std::string& text) {
    for (const auto& m : Dialogs::Shown())
      if (m.Text == text) return true;
    return false;
  }

  testsupport::TempDir dir;
};

// Byte-wise equality of two record lists.
bool SameRecords(const std::vector<TPickRecord>& a, const std::vector<TPickRecord>& b) {
  // Comparing bytes lets a NaN match the same NaN, which == would reject, and it tells apart
  // records that tie on every sort key but differ in Amplitude.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const TPickRecord& x, const TPickRecord& y) {
           return std::memcmp(&x, &y, sizeof x) == 0;
         });
}

// The canonical order written out as the exchange passes define it, pick by
// pick (quadratic): the oracle of the fast sort.
void ReferenceSort(TotalLineGraphRecord& set, std::int32_t& count, bool renumber, bool useZ, bool byCode) {
  // An empty set has no mean distance and no first record, both of which the steps below rely on.
  if (count < 1) return;
  std::vector<TPickRecord>& v = set.LineGraphValues;
  v.resize(static_cast<std::size_t>(count));
  const std::size_t n = v.size();
  // With useZ the z coordinate takes the place of y throughout: in the tolerance, the ordering,
  // the shot comparison and the receiver comparison.
  const auto second = [useZ](const TPickRecord& p) { return useZ ? p.ShotZ : p.ShotY; };
  const auto recSecond = [useZ](const TPickRecord& p) { return useZ ? p.RecZ : p.RecY; };
  if (renumber)
    for (TPickRecord& p : v) p.ShotNo = 0;
  // The shot tolerance grows with the mean distance of the shots from the origin: a mean of 5000
  // gives 0.01, a mean of 50 gives 1e-6. A NaN mean fails all three comparisons and ends at 1e-6
  // too.
  double sum = 0;
  for (const TPickRecord& p : v) sum += std::sqrt(p.ShotX * p.ShotX + second(p) * second(p));
  const double m = sum / static_cast<double>(n);
  const double t = m >= 10000 ? 0.1 : m >= 1000 ? 0.01 : m >= 100 ? 0.001 : 1e-6;
  // This relation is not transitive. With a tolerance of 0.01, shots at 0, 0.006 and 0.012 match
  // their neighbours, but the outer two are 0.012 apart and do not match. The passes below
  // therefore depend on the sequence of comparisons, not just on the keys.
  const auto sameShot = [&](const TPickRecord& a, const TPickRecord& b) {
    return std::fabs(a.ShotX - b.ShotX) + std::fabs(second(a) - second(b)) <= t;
  };
  // Position i takes over every smaller pick at once, and the rest of the inner loop compares
  // against the new holder. Ties can change places: keys 2a, 2b, 1 become 1, 2b, 2a. Replacing
  // this with a library sort would change the expected results.
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (second(v[j]) < second(v[i]) || (second(v[j]) == second(v[i]) && v[j].ShotX < v[i].ShotX))
        std::swap(v[i], v[j]);
  // Runs on the order left by the shot pass and exchanges only picks of matching shots, so codes
  // ascend within a shot without mixing shots that lie apart.
  if (byCode)
    for (std::size_t i = 0; i + 1 < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        if (v[j].Code < v[i].Code && sameShot(v[i], v[j])) std::swap(v[i], v[j]);
  // The receiver key is the sum of both coordinates, so receivers at (3, 4) and (5, 2) tie.
  // Requiring equal codes keeps this pass from undoing the code order made before it.
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (v[j].RecX + recSecond(v[j]) < v[i].RecX + recSecond(v[i]) && sameShot(v[i], v[j]) &&
          (!byCode || v[i].Code == v[j].Code))
        std::swap(v[i], v[j]);
  std::int32_t number = 1;
  if (renumber) v[0].ShotNo = 1;
  // shotRef stays at the first pick of the current shot while recRef follows the last pick kept.
  // Shots at 0, 0.006 and 0.012 with tolerance 0.01 thus give two numbers: the third is measured
  // from 0, not from 0.006, and opens shot 2.
  TPickRecord shotRef = v[0], recRef = v[0];
  for (std::size_t k = 1; k < v.size();) {
    const double c = std::fabs(v[k].ShotX - shotRef.ShotX) + std::fabs(second(v[k]) - second(shotRef));
    const double e = std::fabs(v[k].RecX - recRef.RecX) + std::fabs(recSecond(v[k]) - recSecond(recRef));
    if (renumber) v[k].ShotNo = number;
    // A new shot also restarts the receiver reference, so a pick with the same receiver and time
    // as the last one of the previous shot is kept. A NaN distance is not greater than the
    // tolerance and stays in the current shot.
    if (c > t) {
      ++number;
      if (renumber) v[k].ShotNo = number;
      shotRef = recRef = v[k];
    } else if (e <= 1e-10 && std::fabs(v[k].Time - recRef.Time) <= 1e-10) {
      // The pick repeats the receiver and time of the last kept one and is dropped, whatever its
      // code. The index stays, because the next record moves into this place. Only neighbours are
      // compared: times 2, 3, 2 at one receiver all survive.
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    } else {
      recRef = v[k];
    }
    ++k;
  }
  // The count is handed back because dropped repeats have shortened the list.
  count = static_cast<std::int32_t>(v.size());
}

TEST_F(TravelTimeSetsTest, FastSortGivesTheOrderOfTheExchangePasses) {
  // Shuffled sets with repeated shots, receivers, times and codes: the
  // unstable exchange passes leave equal keys in an order of their own,
  // which decides the kept one of repeated picks.
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    std::vector<TPickRecord> picks;
    // Gives 1 to 9 shots with 5 to 44 picks each; the base on the next line switches between the
    // tolerances 0.01 and 1e-6.
    const int shots = 1 + round % 9, receivers = 5 + round % 40;
    const double base = round % 3 == 0 ? 5000 : round % 3 == 1 ? 50 : 0;
    for (int s = 0; s < shots; ++s)
      for (int r = 0; r < receivers; ++r) {
        const double sx = base + 10 * (s % 4), sy = (round % 5 == 0) ? 3.0 * (s / 4) : 0;
        TPickRecord p = Pick(sx, sy, base + 2.5 * (random() % 30), sy, static_cast<double>(random() % 4),
                             static_cast<std::int32_t>(random() % 3));
        p.Amplitude = static_cast<float>(picks.size()); // tells records apart
        picks.push_back(p);
        // The copy carries the same Amplitude as its original, so it does not matter which of the
        // two is dropped, while a wrong choice between different records still shows.
        if (random() % 5 == 0) picks.push_back(picks.back());
      }
    std::shuffle(picks.begin(), picks.end(), random);
    for (bool byCode : {false, true})
      for (bool renumber : {false, true}) {
        // Both sets must start from the same shuffled order, since the order among ties depends on
        // where the picks stood at the start.
        TotalLineGraphRecord fast = SetOf(picks), slow = SetOf(picks);
        std::int32_t nf = static_cast<std::int32_t>(picks.size()), ns = nf;
        SortTravelTimesByShotAndReceiver(fast, nf, renumber, false, byCode);
        ReferenceSort(slow, ns, renumber, false, byCode);
        ASSERT_EQ(nf, ns) << "round " << round;
        ASSERT_TRUE(SameRecords(fast.LineGraphValues, slow.LineGraphValues)) << "round " << round;
      }
  }
}

TEST_F(TravelTimeSetsTest, FastSortOfShotsWithDistinctReceiversGivesTheOrderOfTheExchangePasses) {
  // Many picks per shot position, each receiver once per shot (per code),
  // shots a little apart within the tolerance as well: the sort without
  // the passes' replay must still give their order and numbering.
  std::mt19937 random(19);
  struct TCase {
    const char* what;
    double base, jitter;
    bool byCode, alongY;
  };
  for (const TCase& c : {TCase{"plain", 1000, 0, false, false}, TCase{"shots within tolerance", 1000, 0.004, false, false},
                         TCase{"codes", 50, 0, true, false}, TCase{"line along y", 5000, 0, false, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<TPickRecord> picks;
    for (int s = 0; s < 25; ++s)
      for (int r = 0; r < 40; ++r) {
        // With the jitter, odd picks lie 0.004 from the even ones, inside the tolerance of 0.01
        // for shots near 1000, so both positions have to count as one shot.
        const double shot = c.base + 7.5 * s + (r % 2) * c.jitter;
        const double rec = c.base + 2.5 * (s + r);
        TPickRecord p = c.alongY ? Pick(0, shot, 0, rec, 0.4 * r + 1, 0) : Pick(shot, 0, rec, 0, 0.4 * r + 1, 0);
        if (c.byCode) {
          p.Code = r % 3;
          // Picks 0 and 1 then share a receiver under codes 0 and 1. Their times differ by 0.4, so
          // neither is dropped as a repeat.
          if (r % 3 == 1) p.RecX = c.base + 2.5 * (s + r - 1); // same receiver, other code
        }
        p.Amplitude = static_cast<float>(picks.size());
        picks.push_back(p);
      }
    std::shuffle(picks.begin(), picks.end(), random);
    for (bool renumber : {false, true}) {
      TotalLineGraphRecord fast = SetOf(picks), slow = SetOf(picks);
      std::int32_t nf = static_cast<std::int32_t>(picks.size()), ns = nf;
      SortTravelTimesByShotAndReceiver(fast, nf, renumber, false, c.byCode);
      ReferenceSort(slow, ns, renumber, false, c.byCode);
      ASSERT_EQ(nf, ns);
      EXPECT_TRUE(SameRecords(fast.LineGraphValues, slow.LineGraphValues));
      // Numbers ascend along the sorted list, so the last pick holds the number of shots: 25, also
      // when jitter gives each shot two positions.
      if (renumber) EXPECT_EQ(PickAt(fast, nf).ShotNo, 25);
    }
  }
}

// The sort against the passes written out, with and without codes, shot
// numbers and z (every combination, or only the two code settings with
// numbering along y for large sets).
void ExpectTheOrderOfTheExchangePasses(const std::vector<TPickRecord>& picks, bool everyCombination) {
  for (bool byCode : {false, true})
    for (bool renumber : {false, true})
      for (bool useZ : {false, true}) {
        // The reference is quadratic, so large sets run two of the eight combinations.
        if (!everyCombination && (!renumber || useZ)) continue;
        TotalLineGraphRecord fast, slow;
        fast.LineGraphValues = slow.LineGraphValues = picks;
        std::int32_t nf = static_cast<std::int32_t>(picks.size()), ns = nf;
        SortTravelTimesByShotAndReceiver(fast, nf, renumber, useZ, byCode);
        ReferenceSort(slow, ns, renumber, useZ, byCode);
        ASSERT_EQ(nf, ns) << byCode << renumber << useZ;
        ASSERT_TRUE(SameRecords(fast.LineGraphValues, slow.LineGraphValues)) << byCode << renumber << useZ;
      }
}

TEST_F(TravelTimeSetsTest, SortGivesTheOrderOfTheExchangePassesForEverySet) {
  // Sets drawn from few values so that every key ties often: repeated
  // shots and picks, shots that chain within the tolerance (a ~ b ~ c but
  // a !~ c), shots a little off in x and y, groups in descending and
  // shuffled order, codes, z as second coordinate, values that are not
  // finite, and sets of one and no record.
  std::mt19937 random(2024);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const auto draw = [&](const std::vector<double>& values) { return values[random() % values.size()]; };
  struct TCase {
    const char* what;
    double base, tolerance;
    std::vector<double> shotOffsets;
    bool withNonFinite;
  };
  // The base selects the tolerance class and the offsets place shots around it: at 5000, offsets 0
  // and 0.008 are one shot within 0.01, whereas 0 and 0.012 match just through 0.006.
  const std::vector<TCase> cases = {
      {"exact shots", 50, 1e-6, {0, 10, 20}, false},
      {"shots within the tolerance", 5000, 0.01, {0, 0.004, 0.008, 7.5, 7.504}, false},
      {"shots chaining", 5000, 0.01, {0, 0.006, 0.012, 0.018, 3, 3.006}, false},
      {"near the tolerance's edge", 150, 0.001, {0, 0.001, 0.0005, 0.0015, 0.002}, false},
      {"not finite", 50, 1e-6, {0, 10, 20}, true},
  };
  for (const TCase& c : cases)
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      // The first two rounds pin down the sets of no and of one drawn pick; later ones draw 2 to
      // 181, before repeats are added.
      const int n = round == 0 ? 0 : round == 1 ? 1 : 2 + static_cast<int>(random() % 180);
      std::vector<TPickRecord> picks;
      for (int k = 0; k < n; ++k) {
        TPickRecord p{};
        p.ShotX = c.base + draw(c.shotOffsets);
        p.ShotY = round % 3 == 0 ? draw(c.shotOffsets) : 0;
        p.ShotZ = draw(c.shotOffsets);
        p.RecX = c.base + 2.5 * static_cast<double>(random() % 8);
        p.RecY = round % 4 == 0 ? static_cast<double>(random() % 3) : 0;
        p.RecZ = static_cast<double>(random() % 3);
        p.Time = static_cast<double>(random() % 3);
        p.Code = static_cast<std::int32_t>(random() % 3) - 1;
        // About one pick in six gets a value that is not finite. ShotZ and RecZ are left alone, so
        // runs with z as second coordinate meet such values in x and in the time.
        if (c.withNonFinite && random() % 6 == 0) {
          const double bad = random() % 2 ? nan : (random() % 2 ? inf : -inf);
          switch (random() % 5) {
          case 0: p.ShotX = bad; break;
          case 1: p.ShotY = bad; break;
          case 2: p.RecX = bad; break;
          case 3: p.RecY = bad; break;
          default: p.Time = bad; break;
          }
        }
        p.Amplitude = static_cast<float>(k); // tells records apart
        picks.push_back(p);
        if (random() % 4 == 0) picks.push_back(p);
      }
      if (round % 5 == 1)
        std::sort(picks.begin(), picks.end(), [](const TPickRecord& a, const TPickRecord& b) {
          return a.ShotX > b.ShotX || (a.ShotX == b.ShotX && a.RecX > b.RecX);
        });
      ExpectTheOrderOfTheExchangePasses(picks, true);
      // A fatal assertion leaves just the helper it stands in, so the test has to ask for the
      // failure and stop by itself.
      if (HasFatalFailure()) return;
    }
  // Shots that chain: runs of 3 to 60 shots, each within the tolerance of
  // the next and not of the one after (steps between half the tolerance
  // and the tolerance itself, where the rounded distance falls on either
  // side), along x, along y or both, in every tolerance class, with isolated
  // shots and other chains beside them. The receivers move up, down or at
  // random from shot to shot, so the pick a pass holds walks along the chain
  // either way; receivers, times and codes tie, picks repeat, and the
  // shots come shuffled, in descending order, or ascending with the
  // receivers descending; large sets of some two thousand picks as well.
  const double bases[] = {50, 150, 5000, 20000};
  for (int round = 0; round < 120; ++round) {
    const double base = bases[round % 4];
    // Follows the tolerance the sort will derive from the mean distance. The shots stay close
    // enough to the base to keep its class, and every step of a chain is scaled by this value.
    const double t = base >= 10000 ? 0.1 : base >= 1000 ? 0.01 : base >= 100 ? 0.001 : 1e-6;
    const bool large = round % 10 == 9;
    const int chains = large ? 1 : 1 + static_cast<int>(random() % 3);
    const int drift = static_cast<int>(random() % 3); // receivers up, down, at random along a chain
    const int direction = static_cast<int>(random() % 3); // chain along x, y or both
    const int order = static_cast<int>(random() % 3);
    const int perShot = large ? 20 + static_cast<int>(random() % 16) : 1 + static_cast<int>(random() % 12);
    SCOPED_TRACE("chains, round " + std::to_string(round));
    std::vector<TPickRecord> picks;
    for (int c = 0; c < chains; ++c) {
      const int length = large ? 40 + static_cast<int>(random() % 21) : 3 + static_cast<int>(random() % 10);
      // Chains start 1000 tolerances apart, and the longest of several has 12 shots and so spans
      // at most 11 tolerances; neighbouring chains never touch.
      double along = 1000.0 * t * c; // chains far apart
      for (int s = 0; s < length; ++s) {
        const double fractions[] = {0.5, 0.6, 0.75, 0.9, 1.0};
        along += s == 0 ? 0 : t * fractions[random() % 5];
        // Shot distance is the sum of the x and y differences, so a diagonal chain puts half of
        // each step into either coordinate and keeps the same length of step.
        const double sx = direction == 1 ? base : base + (direction == 2 ? 0.5 * along : along);
        const double sy = direction == 0 ? 0 : direction == 1 ? along : 0.5 * along;
        // Moves the window of ten receiver positions by one position per shot, up or down, or by
        // -3 to 3 positions at random.
        const int shift = drift == 0 ? s : drift == 1 ? -s : static_cast<int>(random() % 7) - 3;
        for (int r = 0; r < perShot; ++r) {
          TPickRecord p = Pick(sx, sy, base + 2.5 * (shift + static_cast<int>(random() % 10)), 0,
                               static_cast<double>(random() % 3), static_cast<std::int32_t>(random() % 3));
          // Repeats the y position in z so that the chain also exists in the runs that sort with
          // z.
          p.ShotZ = sy;
          p.RecZ = static_cast<double>(random() % 2);
          p.Amplitude = static_cast<float>(picks.size());
          picks.push_back(p);
          if (random() % 6 == 0) picks.push_back(p);
        }
      }
      if (random() % 2) picks.push_back(Pick(base + 500.0 * t + c, 0, base, 0, 1)); // an isolated shot
    }
    if (order == 0)
      std::shuffle(picks.begin(), picks.end(), random);
    else
      std::stable_sort(picks.begin(), picks.end(), [order](const TPickRecord& a, const TPickRecord& b) {
        if (order == 1) return a.ShotY + a.ShotX > b.ShotY + b.ShotX;
        return a.ShotY + a.ShotX < b.ShotY + b.ShotX ||
               (a.ShotY + a.ShotX == b.ShotY + b.ShotX && a.RecX > b.RecX);
      });
    // Every other round searches without vector instructions.
    AllowTravelTimeSortVectorSearch(round % 2 == 0);
    ExpectTheOrderOfTheExchangePasses(picks, !large);
    AllowTravelTimeSortVectorSearch(true);
    if (HasFatalFailure()) return;
  }
}

TEST_F(TravelTimeSetsTest, SortEdgeCases) {
  struct TCase {
    const char* what;
    std::vector<TPickRecord> picks;
    std::int32_t expectedCount;
    std::int32_t expectedShots;
  };
  // Columns are the picks, the count after sorting and the number of shots. The same gap of 0.0005
  // exceeds the tolerance of 1e-6 near 50 but lies within the 0.01 used near 5000.
  const std::vector<TCase> cases = {
      {"empty", {}, 0, 0},
      {"repeat within 1e-10 collapses", {Pick(0, 0, 5, 0, 2.0), Pick(0, 0, 5, 0, 2.0 + 1e-11)}, 1, 1},
      {"same receiver, other time stays", {Pick(0, 0, 5, 0, 2.0), Pick(0, 0, 5, 0, 2.5)}, 2, 1},
      {"0.0005 apart near 50: two shots", {Pick(50, 0, 55, 0, 1), Pick(50.0005, 0, 60, 0, 2)}, 2, 2},
      {"0.0005 apart near 5000: one shot", {Pick(5000, 0, 5005, 0, 1), Pick(5000.0005, 0, 5010, 0, 2)}, 2, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TotalLineGraphRecord s = SetOf(c.picks);
    std::int32_t n = static_cast<std::int32_t>(c.picks.size());
    SortTravelTimesByShotAndReceiver(s, n, true, false, false);
    EXPECT_EQ(n, c.expectedCount);
    std::int32_t shots = 0;
    // Numbering starts at 1 and has no gaps, so the highest number equals the number of shots; an
    // empty set skips the loop and leaves 0.
    for (std::int32_t i = 1; i <= n; ++i) shots = std::max(shots, PickAt(s, i).ShotNo);
    EXPECT_EQ(shots, c.expectedShots);
  }
  EXPECT_DOUBLE_EQ(TravelTimeShotTolerance(SetOf({Pick(50, 0, 0, 0, 0)}), 1, false), 1e-6);
  EXPECT_DOUBLE_EQ(TravelTimeShotTolerance(SetOf({Pick(5000, 0, 0, 0, 0)}), 1, false), 0.01);
}

TEST_F(TravelTimeSetsTest, PlotRangeOfEmptySetAndOfALineAlongY) {
  auto& p = TravelTimeAnalysis.Plot;
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  EXPECT_FLOAT_EQ(p.XMin, -0.01f);
  EXPECT_FLOAT_EQ(p.XMax, 0.01f);
  EXPECT_FLOAT_EQ(p.TMin, -0.01f);
  EXPECT_FLOAT_EQ(p.TMax, 0.01f);
  // Receivers along y from 100 to 140 at x 7..8: the distance starts at the
  // smallest y and runs along the line.
  WorkingSet() = SetOf({Pick(7, 100, 8, 140, 20), Pick(7, 100, 7, 100, 0), Pick(7, 100, 7.5, 120, 10)});
  WorkingCount() = 3;
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  EXPECT_FLOAT_EQ(p.LineStartDistance, 100);
  EXPECT_FLOAT_EQ(p.LineStartX, 7);
  // The line runs from (7, 100) to (8, 140), a length of about 40.01. The full range adds one
  // percent of it on both sides, giving roughly 99.6 to 140.4; the time range of 20 likewise gains
  // 0.2 at the top.
  const float span = std::sqrt(1.0f + 1600.0f);
  EXPECT_NEAR(p.FullXMin, 100 - 0.01f * span, 1e-4);
  EXPECT_NEAR(p.FullXMax, 100 + span + 0.01f * span, 1e-4);
  EXPECT_NEAR(ReceiverDistance(PickAt(WorkingSet(), 3)), 100 + span, 1e-4);
  EXPECT_FLOAT_EQ(p.FullTMax, 20 + 0.2f);
}

TEST_F(TravelTimeSetsTest, LoadingMsAfterMicrosecondsConvertsWithoutWarningAndUndoRestores) {
  // Byte B5 is the micro sign in Latin-1, and the hex escape ends before the s because s is not a
  // hex digit.
  const std::string a = Write("A", {Pick(0, 0, 5, 0, 2000), Pick(0, 0, 10, 0, 4000)}, "\xB5s");
  const std::string b = Write("B", {Pick(20, 0, 15, 0, 3)}, "ms");
  LoadTravelTimeFiles({a, b}, 1);
  ASSERT_EQ(WorkingCount(), 3);
  EXPECT_EQ(Header.TimeDimension, "\xB5s");
  // The first file fixes the unit of the set, so 3 ms from the second file arrive as 3000
  // microseconds. Its shot at x = 20 sorts behind the one at 0 and becomes number 2.
  EXPECT_DOUBLE_EQ(PickAt(WorkingSet(), 3).Time, 3000);
  EXPECT_EQ(PickAt(WorkingSet(), 3).ShotNo, 2);
  EXPECT_FALSE(Shown("time or distance-dimension are different - please check"));
  // A file in another distance unit is warned about.
  TotalLineGraphRecord foot = SetOf({Pick(0, 0, 1, 0, 1)});
  StoreShortString(foot.LineGraphHeader.DistanceDimension, 20, "CM");
  std::int32_t one = 1;
  bool error = false;
  WritePickFile(one, foot, error, "C");
  LoadTravelTimeFiles({a, dir.file("LINEDATA/C.PCK")}, 1);
  EXPECT_TRUE(Shown("time or distance-dimension are different - please check"));
  // Undo after a load brings back the set before it, sorted.
  TakeTravelTimeUndoCopy();
  LoadTravelTimeFiles({b}, 1);
  EXPECT_EQ(WorkingCount(), 1);
  UndoTravelTimes();
  EXPECT_EQ(WorkingCount(), 3);
}

TEST_F(TravelTimeSetsTest, DistanceDimensionOtherThanMeterOrFootIsWarned) {
  TotalLineGraphRecord cm = SetOf({Pick(0, 0, 1, 0, 1)});
  StoreShortString(cm.LineGraphHeader.DistanceDimension, 20, "CM");
  std::int32_t one = 1;
  bool error = false;
  WritePickFile(one, cm, error, "CM");
  // A single file has nothing to differ from, so this message concerns the unit itself and not a
  // mismatch between files.
  LoadTravelTimeFiles({dir.file("LINEDATA/CM.PCK")}, 1);
  EXPECT_TRUE(Shown("distance-dimension must be meter or foot - please check"));
}

TEST_F(TravelTimeSetsTest, ResetAsksAndNoKeepsTheSet) {
  WorkingSet() = SetOf({Pick(0, 0, 5, 0, 2)});
  WorkingCount() = 1;
  // The answer has to be queued before the call, since the question is asked and answered inside
  // it.
  Dialogs::QueueAnswer(platform::mrNo);
  EXPECT_FALSE(ResetTravelTimes());
  EXPECT_EQ(WorkingCount(), 1);
  EXPECT_EQ(Dialogs::LastText(), "you want to reset all traveltimes - okay?");
  Dialogs::QueueAnswer(platform::mrYes);
  EXPECT_TRUE(ResetTravelTimes());
  EXPECT_EQ(WorkingCount(), 0);
  // The test takes no undo copy of its own here, so the restored pick shows that the confirmed
  // reset made one.
  UndoTravelTimes();
  EXPECT_EQ(WorkingCount(), 1);
}

TEST_F(TravelTimeSetsTest, ResampleMarksForwardAndReverseCurvesAndRefusesBadIncrements) {
  std::int32_t n = 0;
  TotalLineGraphRecord set = twolayer::Picks(n, false);
  SortTravelTimesByShotAndReceiver(set, n, true, false, false);
  TotalLineGraphRecord scratch;
  // Zero and negative steps never reach the end of the line, and 1e-30 would need an astronomical
  // number of points over 240 m. A refusal must leave both the picks and the count as they were.
  for (float bad : {0.0f, -5.0f, 1e-30f}) {
    TotalLineGraphRecord copy = set;
    std::int32_t m = n;
    EXPECT_FALSE(ResampleForwardReverseTravelTimes(copy, scratch, m, bad));
    EXPECT_EQ(m, n);
    EXPECT_TRUE(SameRecords(copy.LineGraphValues, set.LineGraphValues));
  }
  // One forward curve (the last forward pick's shot, 4) and one reverse
  // curve (shot 5) every 10 m over 0..240.
  std::int32_t m = n;
  ASSERT_TRUE(ResampleForwardReverseTravelTimes(set, scratch, m, 10));
  // A step of 10 m over 0 to 240 gives 25 points per curve, so 1 to 25 are forward and 26 to 50
  // reverse. ShotX no longer holds a position but the mark of the curve, 1 or -1. Pick 49 is the
  // reverse point at 23 * 10 = 230 m.
  ASSERT_EQ(m, 50);
  EXPECT_DOUBLE_EQ(PickAt(set, 1).ShotX, 1.0);
  EXPECT_DOUBLE_EQ(PickAt(set, 26).ShotX, -1.0);
  EXPECT_DOUBLE_EQ(PickAt(set, 2).RecX, 10);
  // Reverse shot 5 at 240: 230 lies 10 m from it (direct wave, 20 ms).
  EXPECT_NEAR(PickAt(set, 49).Time, 20, 1e-5);
}

TEST_F(TravelTimeSetsTest, CheckForwardReverseWarnsAboutShotsDoublesAndUnits) {
  Header.DistanceDimension = "CM";
  // Both receivers lie at larger x than the shot, so there is no reverse pick. The pair counts as
  // a double because shot and receiver agree, although the times 2 and 3 differ.
  TotalLineGraphRecord set = SetOf({Pick(0, 0, 5, 0, 2), Pick(0, 0, 5, 0, 3)});
  PickAt(set, 1).ShotNo = PickAt(set, 2).ShotNo = 1;
  CheckForwardReverseTravelTimes(set, 2);
  EXPECT_TRUE(Shown("forward or reverse shot number = 0"));
  EXPECT_TRUE(Shown("distance dimension must be either METER or FOOT"));
  EXPECT_TRUE(Shown("1 double picks found"));
  // Clears the messages of the first check; the last expectation of this test would otherwise find
  // the old text.
  Dialogs::Reset();
  Header.DistanceDimension = "METER";
  TotalLineGraphRecord us = SetOf({Pick(0, 0, 5, 0, 2000), Pick(0, 0, 10, 0, 3000), Pick(20, 0, 15, 0, 1000)},
                                  "\xB5s");
  // Shot numbers 1 and 2 belong to picks running toward larger x, and the pick from 20 back to 15
  // also has number 2. The check also converts the set in place, from 2000 microseconds to 2 ms.
  PickAt(us, 1).ShotNo = 1, PickAt(us, 2).ShotNo = 2, PickAt(us, 3).ShotNo = 2;
  CheckForwardReverseTravelTimes(us, 3);
  EXPECT_DOUBLE_EQ(PickAt(us, 1).Time, 2);
  EXPECT_TRUE(Shown("1 different forward and reverse shotnumbers found"));
  EXPECT_FALSE(Shown("forward or reverse shot number = 0"));
}

TEST_F(TravelTimeSetsTest, MeanOrMedianTakesTheLowerMiddle) {
  EXPECT_FLOAT_EQ(MeanOrMedianTime({1, 2, 6}, false), 3);
  EXPECT_FLOAT_EQ(MeanOrMedianTime({6, 1, 2}, true), 1);    // 3 div 2 = 1
  EXPECT_FLOAT_EQ(MeanOrMedianTime({4, 3, 2, 1}, true), 2); // 4 div 2 = 2
  // For one value, 1 div 2 gives position 0, which does not exist in a 1-based list, so the value
  // itself must come back.
  EXPECT_FLOAT_EQ(MeanOrMedianTime({5}, true), 5);
}

TEST_F(TravelTimeSetsTest, ShotCheckCorrectsTheForwardShot) {
  std::int32_t n = 0;
  WorkingSet() = twolayer::Picks(n, true);
  WorkingCount() = n;
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  // Only shots 3..5 keep their layer-2 picks.
  for (std::int32_t i = 1; i <= WorkingCount(); ++i)
    if (PickAt(WorkingSet(), i).ShotNo < 3) PickAt(WorkingSet(), i).Code = 0;
  auto& a = TravelTimeAnalysis;
  a.LayerNumber = 2;
  a.ForwardShotNumber = 0;
  a.ReverseShotNumber = 5;
  // The call corrects the number but still returns false, so combining takes another call. Forward
  // shot 0 becomes 3, the lowest with layer-2 picks; only then does the next call get as far as
  // the reverse shot, where 9 becomes 5.
  EXPECT_FALSE(CombineTravelTimeCurves(true));
  EXPECT_EQ(a.ForwardShotNumber, 3);
  EXPECT_EQ(Dialogs::LastText(), "forward shotnumber wrong - automatically set to min.number");
  a.ReverseShotNumber = 9;
  EXPECT_FALSE(CombineTravelTimeCurves(true));
  EXPECT_EQ(a.ReverseShotNumber, 5);
  EXPECT_EQ(Dialogs::LastText(), "Reverse shotnumber wrong - automatically set to max.number");
  // No pick carries code 7, so there is no shot number to fall back on and the call just reports
  // it.
  a.LayerNumber = 7;
  a.ForwardShotNumber = 1;
  EXPECT_FALSE(CombineTravelTimeCurves(true));
  EXPECT_EQ(Dialogs::LastText(), "no forward traveltimes assigned");
}

TEST_F(TravelTimeSetsTest, AutomaticCombineMatchesTheTwoLayerClosedFormAndBalanceIsIdempotent) {
  std::int32_t n = 0;
  WorkingSet() = twolayer::Picks(n, true);
  WorkingCount() = n;
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  auto& a = TravelTimeAnalysis;
  a.LayerNumber = 2;
  a.ForwardShotNumber = 1;
  a.ReverseShotNumber = 5;
  ASSERT_TRUE(CombineTravelTimeCurves(true));
  std::int32_t forward = 0, reverse = 0;
  // The combined curves live in a set and count of their own, apart from the working set. Shot 5
  // stands at 240 m, so its times follow the same closed form with the distance 240 - x.
  for (std::int32_t i = 1; i <= a.TravelTimePickCount; ++i) {
    const TPickRecord& p = PickAt(a.TravelTimePicks, i);
    if (p.ShotNo == 1) {
      ++forward;
      EXPECT_NEAR(p.Time, twolayer::HeadTime(p.RecX), 1e-4) << "forward at " << p.RecX;
    } else {
      ++reverse;
      EXPECT_EQ(p.ShotNo, 5);
      EXPECT_NEAR(p.Time, twolayer::HeadTime(240 - p.RecX), 1e-4) << "reverse at " << p.RecX;
    }
  }
  EXPECT_GT(forward, 40);
  EXPECT_GT(reverse, 40);
  const TShotBranches b = ScanShotBranches(a.TravelTimePicks, a.TravelTimePickCount, 1, 5);
  EXPECT_NEAR(b.ForwardVelocity, twolayer::V2, 1e-5);
  EXPECT_NEAR(b.ReverseVelocity, twolayer::V2, 1e-5);
  // Offset the reverse curve by 4 ms: balance splits it, a second balance
  // changes nothing.
  for (std::int32_t i = 1; i <= a.TravelTimePickCount; ++i)
    if (PickAt(a.TravelTimePicks, i).ShotNo == 5) PickAt(a.TravelTimePicks, i).Time += 4;
  BalanceCombinedTravelTimes();
  // This has to be a copy, since the second balance changes the same picks in place.
  const std::vector<TPickRecord> once = a.TravelTimePicks.LineGraphValues;
  const TShotBranches after = ScanShotBranches(a.TravelTimePicks, a.TravelTimePickCount, 1, 5);
  EXPECT_NEAR(PickAt(a.TravelTimePicks, after.ForwardLast).Time, twolayer::HeadTime(240) + 2, 1e-4);
  EXPECT_NEAR(PickAt(a.TravelTimePicks, after.ReverseFirst).Time, twolayer::HeadTime(240) + 2, 1e-4);
  BalanceCombinedTravelTimes();
  EXPECT_TRUE(SameRecords(once, a.TravelTimePicks.LineGraphValues));
}

TEST_F(TravelTimeSetsTest, ManualMergeAveragesCoincidentReceiversAndExtendsTheEnds) {
  std::int32_t n = 0;
  WorkingSet() = twolayer::Picks(n, true);
  WorkingCount() = n;
  ResetTravelTimePlotRange(WorkingSet(), WorkingCount(), true);
  auto& a = TravelTimeAnalysis;
  a.LayerNumber = 2;
  a.ForwardShotNumber = 1;
  a.ReverseShotNumber = 5;
  ASSERT_TRUE(CombineTravelTimeCurves(false)); // "get all": collected unchanged
  // Shot 2's forward head waves join shot 1's after relabelling; the picks
  // at a receiver both shots have become one mean time.
  a.Options.Median = false;
  ASSERT_TRUE(MergeCombinedTravelTimes());
  for (std::int32_t i = 2; i <= a.TravelTimePickCount; ++i) {
    const TPickRecord &p = PickAt(a.TravelTimePicks, i), &q = PickAt(a.TravelTimePicks, i - 1);
    // Several entries may remain at one receiver of a curve, but they must all carry the same
    // merged time.
    if (p.RecX == q.RecX && p.ShotX == q.ShotX) EXPECT_DOUBLE_EQ(p.Time, q.Time);
  }
  // At 100 m: shot 1's 100/2 + ti and shot 2's 40/2 + ti; their mean.
  bool found = false;
  for (std::int32_t i = 1; i <= a.TravelTimePickCount; ++i) {
    const TPickRecord& p = PickAt(a.TravelTimePicks, i);
    // Shot 2 is 40 m from this receiver and shot 1 is 100 m, so the mean is 35 ms plus the
    // intercept time. The found flag keeps the test from passing when no pick meets this
    // condition.
    if (p.RecX == 100 && p.ShotNo == 1) {
      EXPECT_NEAR(p.Time, (50 + 20) / 2.0 + twolayer::Ti, 1e-4);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  // Nothing reverse: refused, the set kept.
  TotalLineGraphRecord only = SetOf({Pick(0, 0, 5, 0, 1, 2)});
  PickAt(only, 1).ShotNo = 1;
  a.TravelTimePicks = only;
  a.TravelTimePickCount = 1;
  EXPECT_FALSE(MergeCombinedTravelTimes());
  EXPECT_EQ(Dialogs::LastText(), "no forward and/or reverse traveltimes found");
  EXPECT_EQ(a.TravelTimePickCount, 1);
}

TEST_F(TravelTimeSetsTest, CombinedCurvesAreSavedUnderOneNameComponentAndReloaded) {
  auto& a = TravelTimeAnalysis;
  a.TravelTimePicks = SetOf({Pick(0, 0, 5, 0, 1, 3), Pick(10, 0, 5, 0, 2, 3)});
  a.TravelTimePickCount = 2;
  // Just the last component of the name is used, so the file lands in LINEDATA despite the leading
  // directories. A name of two dots leaves nothing to call the file and is refused.
  ASSERT_TRUE(SaveCombinedTravelTimes("../../escaped"));
  EXPECT_TRUE(platform::FileExists(dir.file("LINEDATA/escaped.PCK")));
  EXPECT_FALSE(SaveCombinedTravelTimes(".."));
  // The stored picks carry code 3. A different current layer leads to a message, and the count is
  // still 2 afterwards.
  a.LayerNumber = 2;
  LoadCombinedTravelTimes(dir.file("LINEDATA/escaped.PCK"), 1);
  EXPECT_EQ(a.TravelTimePickCount, 2);
  EXPECT_EQ(Dialogs::LastText(), "layernumber 3 of stored combined picks not equal actual layernumber");
}

} // namespace
