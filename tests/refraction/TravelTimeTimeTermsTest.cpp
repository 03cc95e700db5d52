/*
 * Checks the splitting of refraction travel times into one term per shot, one per receiver and a
 * common velocity, t = a_s + b_r + x / V. The numbering of receiver positions, the marking of
 * reciprocal pairs and the solver are tested alone, and also as whole runs from the working set to
 * the result picks and the text file. Expected values come from slow reference loops, closed
 * formulas and numpy's least squares. Matrices are stored shot by shot in one vector, and a time
 * of 0 means that the cell has no pick.
 */
#include "refraction/TravelTimeTimeTerms.h"

#include "model/HeaderGlobals.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "refraction/TravelTimeSets.h"
#include "refraction/TwoLayerModel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using platform::Dialogs;
using testsupport::TempDir;

// Distance stays 0 here, so the offsets in the analysis have to come from the coordinates.
TPickRecord Pick(double sx, double sy, double rx, double ry, double t, std::int32_t shot, std::int32_t code = 0) {
  TPickRecord p{};
  p.ShotX = sx, p.ShotY = sy, p.RecX = rx, p.RecY = ry, p.Time = t, p.ShotNo = shot, p.Code = code;
  return p;
}

class TimeTermTest : public ::testing::Test {
protected:
  void SetUp() override {
    TravelTimeAnalysis = TTravelTimeAnalysisState{};
    Settings = TSettings{};
    Header = THeaderGlobals{};
    Header.TimeDimension = "ms";
    Header.DistanceDimension = "METER";
    Settings.ProjectDirectory = dir.str();
    Dialogs::Reset();
  }
  void TearDown() override { TravelTimeAnalysis = TTravelTimeAnalysisState{}; }
  // The pick count is kept apart from the vector and must be set with it. A test that runs the
  // analysis twice calls this again, so the second run starts from fresh picks.
  void Use(const std::vector<TPickRecord>& picks) {
    WorkingSet().LineGraphValues = picks;
    StoreShortString(WorkingSet().LineGraphHeader.TimeDimension, 20, "ms");
    WorkingCount() = static_cast<std::int32_t>(picks.size());
  }
  std::vector<std::string> Lines(const std::string& file) const {
    // Binary mode keeps the CR, which text mode would swallow on some platforms; getline takes
    // away only the LF.
    std::ifstream f(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) {
      EXPECT_TRUE(!l.empty() && l.back() == '\r') << "line not ended by CR LF: " << l;
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
  TempDir dir;
};

// The quadratic numbering as it stands: take the unnumbered pick of smallest
// y, then x, one by one.
void NumberReceiversByPasses(TotalLineGraphRecord& set, std::int32_t count, std::int32_t& r) {
  // 0 marks a pick without a number, so numbers from an earlier pass over the set have to go
  // first.
  for (auto& p : set.LineGraphValues) p.TraceNo = 0;
  std::int32_t number = 1;
  double py = 0, px = 0;
  r = 0;
  for (std::int32_t pass = 1; pass <= count; ++pass) {
    double my = 1e20, mx = 1e20;
    std::int32_t at = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
      const TPickRecord& p = PickAt(set, i);
      if (p.TraceNo != 0) continue;
      if (p.RecY < my || (p.RecY == my && p.RecX < mx)) {
        my = p.RecY;
        mx = p.RecX;
        at = i;
      }
    }
    // The first pass has no predecessor: py and px are still 0, and a first receiver at x = 10
    // would otherwise get number 2. Later passes count up when the position moves on, so receivers
    // at 20, 10 and 10 m get 2, 1 and 1. The comparison is exact, which gives positions 1e-6 apart
    // different numbers.
    if (pass > 1 && (my > py || mx > px)) ++number;
    PickAt(set, at).TraceNo = number;
    r = std::max(r, number);
    py = my;
    px = mx;
  }
}

// The pairwise marks as they stand.
std::vector<std::int32_t> MarksByPairs(const TotalLineGraphRecord& set, const std::vector<TTimeTermCell>& cells,
                                       std::int32_t shots, std::int32_t receivers) {
  std::vector<std::int32_t> m(static_cast<std::size_t>(shots * receivers), 0);
  for (std::size_t a = 0; a < cells.size(); ++a)
    for (std::size_t d = a + 1; d < cells.size(); ++d) {
      const TPickRecord &pa = PickAt(set, cells[a].Pick), &pd = PickAt(set, cells[d].Pick);
      // A pair is reciprocal when each shot stands at the other's receiver within 1e-5. The last
      // condition leaves out two picks of one shot position, which would match when both were
      // recorded at the shot itself.
      if (std::fabs(pa.RecX - pd.ShotX) + std::fabs(pa.RecY - pd.ShotY) <= 1e-5 &&
          std::fabs(pa.ShotX - pd.RecX) + std::fabs(pa.ShotY - pd.RecY) <= 1e-5 &&
          std::fabs(pa.ShotX - pd.ShotX) + std::fabs(pa.ShotY - pd.ShotY) > 1e-8) {
        // Shot and receiver numbers start at 1. With 5 receivers, shot 2 and receiver 3 give (2 -
        // 1) * 5 + 3 - 1 = 7.
        m[static_cast<std::size_t>((cells[a].Shot - 1) * receivers + cells[a].Receiver - 1)] = 1;
        m[static_cast<std::size_t>((cells[d].Shot - 1) * receivers + cells[d].Receiver - 1)] = 1;
      }
    }
  return m;
}

TEST(TimeTermNumbering, FastNumbersAndMarksEqualThePlainPasses) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Positions on a small grid so that many coincide, a few 1e-6 apart.
    std::uniform_int_distribution<int> cell(0, 5), shotOf(1, 4), jitter(0, 9);
    TotalLineGraphRecord set;
    const int n = 5 + round;
    for (int i = 0; i < n; ++i) {
      const int s = shotOf(rng);
      // About one receiver in ten is shifted by 1e-6: the numbering tells it from its neighbour,
      // but the pair test with its 1e-5 does not. Every third round also spreads the receivers in
      // y, the first key of the order.
      const double rx = cell(rng) * 10 + (jitter(rng) == 0 ? 1e-6 : 0), ry = round % 3 == 0 ? cell(rng) : 0;
      set.LineGraphValues.push_back(Pick(s * 10.0, 0, rx, ry, 5, s));
    }
    // Both numberings write TraceNo into their set, so each needs its own copy.
    TotalLineGraphRecord plain = set;
    std::int32_t r = 0, rPlain = 0;
    NumberReceiverPositions(set, n, r);
    NumberReceiversByPasses(plain, n, rPlain);
    ASSERT_EQ(r, rPlain);
    for (int i = 1; i <= n; ++i) ASSERT_EQ(PickAt(set, i).TraceNo, PickAt(plain, i).TraceNo) << i;
    std::vector<TTimeTermCell> cells;
    // Leaving out every fourth pick makes a cell's place in the list differ from its pick number,
    // so mixing up the two would show.
    for (int i = 1; i <= n; ++i)
      if (i % 4 != 0) cells.push_back({i, PickAt(set, i).ShotNo, PickAt(set, i).TraceNo});
    std::vector<std::int32_t> m(static_cast<std::size_t>(4 * r), 0);
    MarkReciprocalPairs(set, cells, r, m);
    EXPECT_EQ(m, MarksByPairs(set, cells, 4, r));
  }
}

TEST(TimeTermNumbering, EqualPositionsShareANumber) {
  TotalLineGraphRecord set;
  set.LineGraphValues = {Pick(0, 0, 20, 0, 1, 1), Pick(0, 0, 10, 0, 1, 1), Pick(50, 0, 10, 0, 1, 2),
                         Pick(50, 0, 20, 0, 1, 2), Pick(50, 0, 5, 1, 1, 2)};
  std::int32_t r = 0;
  NumberReceiverPositions(set, 5, r);
  EXPECT_EQ(r, 3);
  std::vector<std::int32_t> numbers;
  for (const auto& p : set.LineGraphValues) numbers.push_back(p.TraceNo);
  // At y = 0 the receivers at 10 and 20 m get 1 and 2. The one at 5 m has the smallest x but lies
  // at y = 1, so it comes last with 3.
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{2, 1, 1, 2, 3}));
}

// Two reversed shots at 0 and 100 m, receivers every 10 m, t = 10 ms + d / 2.
std::vector<TPickRecord> ReversedShots() {
  std::vector<TPickRecord> picks;
  for (int s = 0; s < 2; ++s)
    for (int r = 0; r <= 10; ++r) {
      const double sx = 100.0 * s, rx = 10.0 * r;
      // The slope of 1 / 2 ms per metre stands for 2 m/ms, and the 10 ms left at offset 0 are to
      // be shared equally, 5 ms for the shot and 5 ms for the receiver. Both shots stand at
      // receiver positions, so the two picks with 100 m offset form a reciprocal pair, which the
      // split can be taken from.
      picks.push_back(Pick(sx, 0, rx, 0, 10 + std::fabs(rx - sx) / 2, s + 1));
    }
  return picks;
}

TEST_F(TimeTermTest, ReversedShotsGiveVelocitySplitAndEveryTerm) {
  Use(ReversedShots());
  WorkingSet().LineGraphValues[0].Code = 0;
  TTimeTermOptions o; // layer 0, minimum time 0: every pick
  TTimeTermRange range;
  const std::string file = TimeTermFileName("REV");
  ASSERT_TRUE(RunTimeTermAnalysis(o, file, range));
  // The picks are in m and ms; their 2 m/ms is reported as 2000 m/s.
  EXPECT_NEAR(range.Velocity, 2000, 1e-3);
  ASSERT_EQ(TravelTimeAnalysis.TravelTimePickCount, 11);
  for (const auto& r : TravelTimeAnalysis.TravelTimePicks.LineGraphValues) {
    EXPECT_NEAR(r.Time, 5, 1e-4) << r.RecX;
    EXPECT_EQ(r.RecX, r.ShotX);
    // Amplitude carries the depth, and no conversion to depths was asked for.
    EXPECT_EQ(r.Amplitude, 0);
  }
  // The same with the shots' terms.
  Use(ReversedShots());
  o.ShotTerms = true;
  ASSERT_TRUE(RunTimeTermAnalysis(o, file, range));
  ASSERT_EQ(TravelTimeAnalysis.TravelTimePickCount, 2);
  for (const auto& r : TravelTimeAnalysis.TravelTimePicks.LineGraphValues) EXPECT_NEAR(r.Time, 5, 1e-4);
  // The file beside the project's reports: the velocity, then the terms.
  EXPECT_EQ(file, platform::JoinPath(dir.str(), "REV.TimeTerm"));
  const std::vector<std::string> lines = Lines(file);
  // The second run has replaced the file of the first: one velocity line and two shot lines are
  // left, not eleven receiver lines. The last one starts with the term of 5 ms and the shot's x of
  // 100 m.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " 2000.000000");
  EXPECT_EQ(lines[2], "      5.000000    100.000000      0.000000      0.000000      0.000000");
}

TEST_F(TimeTermTest, SolverSplitsHalfTheInterceptWithoutReciprocalPairs) {
  // Shots at 0 and 40 m into receivers at 4, 8, 12 m: no pair, so the
  // split is half the intercept.
  const std::vector<float> x{4, 8, 12, 36, 32, 28};
  std::vector<float> t;
  for (float d : x) t.push_back(10 + d / 2);
  const std::vector<std::int32_t> m(6, 0);
  TTimeTermSolution s;
  SolveTimeTerms(3, 2, t, x, m, s);
  // Called directly, the solver stays in the units of its input, here m/ms, unlike the range
  // filled by a whole run.
  EXPECT_NEAR(s.Velocity, 2, 1e-6);
  EXPECT_NEAR(s.Intercept, 10, 1e-5);
  EXPECT_NEAR(s.Split, 5, 1e-5);
  for (double a : s.ShotTerms) EXPECT_NEAR(a, 5, 1e-5);
  for (double b : s.ReceiverTerms) EXPECT_NEAR(b, 5, 1e-5);
}

TEST_F(TimeTermTest, UndefinedVelocityAndForeignShotsLeaveNoNaN) {
  struct Case {
    const char* name;
    std::vector<TPickRecord> picks;
  };
  const std::vector<Case> cases = {
      // Every distance the same: no spread, the velocity is undefined.
      {"no spread", {Pick(0, 0, 10, 0, 5, 1), Pick(20, 0, 10, 0, 6, 2)}},
      {"no used cell", {Pick(0, 0, 10, 0, 0, 1), Pick(0, 0, 20, 0, 0, 1)}},
      // Shot numbers 0 and beyond the last one have no row.
      {"shot outside", {Pick(0, 0, 10, 0, 5, 0), Pick(0, 0, 20, 0, 7, 9), Pick(0, 0, 30, 0, 9, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.picks);
    TTimeTermOptions o;
    o.ConvertToDepths = true;
    o.FirstLayerVelocity = 500;
    TTimeTermRange range;
    const std::string file = TimeTermFileName("bad");
    // A set that allows no fit is still no failure: the run returns true, and the results and the
    // file must hold finite numbers.
    ASSERT_TRUE(RunTimeTermAnalysis(o, file, range));
    EXPECT_TRUE(std::isfinite(range.Velocity));
    for (const auto& r : TravelTimeAnalysis.TravelTimePicks.LineGraphValues) {
      EXPECT_TRUE(std::isfinite(r.Time));
      EXPECT_TRUE(std::isfinite(r.Amplitude));
    }
    std::ifstream f(file);
    // The file is searched as text, since a printed NaN or infinity would show up as nan or inf.
    const std::string text((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  }
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(TimeTermTest, TwoLayerModelGivesTheRefractorVelocityAndDepth) {
  std::int32_t n = 0;
  // With assign set, head waves carry code 2, and Layer = 2 below picks them out.
  TotalLineGraphRecord set = twolayer::Picks(n, true);
  WorkingSet() = set;
  WorkingCount() = n;
  TTimeTermOptions o;
  o.Layer = 2;
  o.ConvertToDepths = true;
  o.FirstLayerVelocity = 500;
  TTimeTermRange range;
  ASSERT_TRUE(RunTimeTermAnalysis(o, TimeTermFileName("TWOLAYER"), range));
  EXPECT_NEAR(range.Velocity, 2000, 1e-2);
  std::int32_t withTerm = 0;
  for (const auto& r : TravelTimeAnalysis.TravelTimePicks.LineGraphValues) {
    if (r.Time == 0) continue; // a receiver without head waves
    ++withTerm;
    // The intercept time is 20 * sqrt(4 - 0.25) / (0.5 * 2) = 38.73 ms, half of it for each term.
    // Turned back with the same velocities, 19.36 ms give the model's depth of 10 m.
    EXPECT_NEAR(r.Amplitude, 10, 1e-3) << r.RecX;
    EXPECT_EQ(r.Velocity, 500);
    EXPECT_EQ(r.Code, 2);
  }
  // Without this check the loop would also pass if every receiver were skipped. The line has 49
  // receivers, from 0 to 240 m every 5 m.
  EXPECT_GT(withTerm, 40);
}

TEST_F(TimeTermTest, AutomaticFirstLayerVelocitiesPerShot) {
  // Shot 1 with direct waves at 0.5 m/ms, shot 2 with a single one.
  std::vector<TPickRecord> picks;
  for (int r = 1; r <= 4; ++r) picks.push_back(Pick(0, 0, 5.0 * r, 0, 10.0 * r, 1, 1));
  // The head waves rise by 2.5 ms every 5 m, which is 2 m/ms. The depth needs this velocity and
  // that of the first layer.
  for (int r = 5; r <= 8; ++r) picks.push_back(Pick(0, 0, 5.0 * r, 0, 20 + 2.5 * r, 1, 2));
  picks.push_back(Pick(60, 0, 55, 0, 10, 2, 1));
  for (int r = 5; r <= 8; ++r) picks.push_back(Pick(60, 0, 60 - 5.0 * r, 0, 20 + 2.5 * r, 2, 2));
  Use(picks);
  TTimeTermOptions o;
  o.Layer = 2;
  o.ConvertToDepths = o.AutoVelocities = o.ShotTerms = true;
  TTimeTermRange range;
  ASSERT_TRUE(RunTimeTermAnalysis(o, TimeTermFileName("AUTO"), range));
  ASSERT_EQ(TravelTimeAnalysis.TravelTimePickCount, 2);
  const auto& r = TravelTimeAnalysis.TravelTimePicks.LineGraphValues;
  EXPECT_NEAR(r[0].Velocity, 500, 1e-2);
  EXPECT_NE(r[0].Amplitude, 0);
  // One direct pick gives no slope, so shot 2 gets no velocity and, in turn, no depth.
  EXPECT_EQ(r[1].Velocity, 0);
  EXPECT_EQ(r[1].Amplitude, 0);
}

TEST_F(TimeTermTest, WriteFailureIsShownAndTheRunGoesOn) {
  Use(ReversedShots());
  // Set before TimeTermFileName is called, since that builds the path from the current project
  // directory.
  Settings.ProjectDirectory = dir.file("missing/folder");
  TTimeTermRange range;
  ASSERT_TRUE(RunTimeTermAnalysis(TTimeTermOptions{}, TimeTermFileName("REV"), range));
  ASSERT_EQ(Dialogs::Shown().size(), 1u);
  // rfind with start 0 accepts only a match at the very beginning, so this tests the prefix of the
  // message.
  EXPECT_EQ(Dialogs::LastText().rfind("error during writing outputfile ", 0), 0u);
  EXPECT_EQ(TravelTimeAnalysis.TravelTimePickCount, 11);
  // A typed name keeps to the project folder.
  Settings.ProjectDirectory = dir.str();
  EXPECT_EQ(TimeTermFileName("../../x"), platform::JoinPath(dir.str(), "x.TimeTerm"));
  // Once the folder parts are gone, nothing of this name is left.
  EXPECT_EQ(TimeTermFileName(".."), "");
}

TEST_F(TimeTermTest, MatricesBeyondTheMemoryEndTheRunBeforeAnything) {
  // A shot number far beyond the set makes S x R cells that cannot exist.
  std::vector<TPickRecord> picks;
  for (int r = 0; r < 1000; ++r) picks.push_back(Pick(0, 0, r, 0, 5, 1));
  // 2147483647 shots by 1000 receivers would be more than 2 * 10^12 cells, a product that does not
  // fit into 32 bits either.
  picks.back().ShotNo = 2147483647;
  Use(picks);
  // A count that no run has produced: finding it unchanged shows that the run ended before it
  // touched the earlier results.
  TravelTimeAnalysis.TravelTimePickCount = 3;
  const std::string file = TimeTermFileName("HUGE");
  TTimeTermRange range;
  EXPECT_FALSE(RunTimeTermAnalysis(TTimeTermOptions{}, file, range));
  EXPECT_EQ(Dialogs::LastText().rfind("not enough memory for the time-term matrices", 0), 0u);
  EXPECT_EQ(TravelTimeAnalysis.TravelTimePickCount, 3);
  EXPECT_FALSE(platform::FileExists(file));
}

// numpy's least-squares solution of t = a_s + b_r + x / V over the used
// cells (t != 0): V, then the fitted time of every used cell in row order
// (the fitted times do not depend on the constant the terms leave free).
std::vector<double> NumpyTimeTerms(const TempDir& dir, std::int32_t shots, std::int32_t receivers,
                                   const std::vector<float>& t, const std::vector<float>& x) {
  const std::string in = dir.file("tt_in.txt"), out = dir.file("tt_out.txt"), py = dir.file("tt.py");
  {
    // The inner block closes the stream, so the data are written out before python reads them.
    std::ofstream f(in);
    // Nine significant digits are enough to give back every float exactly.
    f.precision(9);
    for (std::int32_t s = 0; s < shots; ++s)
      for (std::int32_t r = 0; r < receivers; ++r)
        if (t[static_cast<std::size_t>(s * receivers + r)] != 0)
          f << s << ' ' << r << ' ' << t[static_cast<std::size_t>(s * receivers + r)] << ' '
            << x[static_cast<std::size_t>(s * receivers + r)] << '\n';
  }
  // Each row of A belongs to one used cell: a 1 in the shot's column, a 1 in the receiver's column
  // after the S shots, and the offset in the last one. The last coefficient is therefore the
  // slowness, and its inverse is V. The temporary stream closes at the end of this statement,
  // before the script is run.
  std::ofstream(py) << "import numpy as np\n"
                       "d=np.loadtxt('" << in << "',ndmin=2)\n"
                       "S=" << shots << "; R=" << receivers << "\n"
                       "A=np.zeros((len(d),S+R+1))\n"
                       "A[np.arange(len(d)),d[:,0].astype(int)]=1\n"
                       "A[np.arange(len(d)),S+d[:,1].astype(int)]=1\n"
                       "A[:,-1]=d[:,3]\n"
                       "c=np.linalg.lstsq(A,d[:,2],rcond=None)[0]\n"
                       "np.savetxt('" << out << "',np.concatenate([[1.0/c[-1]],A@c]),fmt='%.12g')\n";
  // An empty result tells the caller that python or numpy could not do the job; the error text is
  // thrown away.
  if (std::system(("/usr/bin/python3 " + py + " 2>/dev/null").c_str()) != 0) return {};
  std::ifstream f(out);
  std::vector<double> v;
  for (double d; f >> d;) v.push_back(d);
  return v;
}

// The solver's fitted time of every used cell in row order.
std::vector<double> Fitted(const TTimeTermSolution& s, std::int32_t shots, std::int32_t receivers,
                           const std::vector<float>& t, const std::vector<float>& x) {
  std::vector<double> v;
  for (std::int32_t i = 0; i < shots; ++i)
    for (std::int32_t r = 0; r < receivers; ++r) {
      const auto k = static_cast<std::size_t>(i * receivers + r);
      // The same order and the same test for 0 as in the input written for numpy, so value k here
      // belongs to entry k + 1 there.
      if (t[k] != 0)
        v.push_back(s.ShotTerms[static_cast<std::size_t>(i)] + s.ReceiverTerms[static_cast<std::size_t>(r)] +
                    x[k] / s.Velocity);
    }
  return v;
}

TEST(TimeTermSolver, TermsAndVelocityEqualNumpyLeastSquares) {
  TempDir dir;
  struct Case {
    const char* name;
    std::int32_t shots, receivers;
    double holes;   // share of the cells without a pick
    bool separate;  // shots 0..S/2-1 and the rest see disjoint receivers
  };
  const std::vector<Case> cases = {
      {"full matrix", 7, 15, 0, false},
      {"incomplete", 9, 30, 0.45, false},
      {"more shots than receivers", 40, 12, 0.3, false},
      {"two separate spreads", 6, 20, 0.1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t S = c.shots, R = c.receivers;
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 0.2);
    std::uniform_real_distribution<double> draw(0, 1);
    std::vector<float> t(static_cast<std::size_t>(S * R), 0), x(t.size(), 0);
    std::vector<std::int32_t> m(t.size(), 0);
    for (std::int32_t s = 0; s < S; ++s)
      for (std::int32_t r = 0; r < R; ++r) {
        if (draw(rng) < c.holes) continue;
        // With 6 shots and 20 receivers, shots 0 to 2 see receivers 0 to 9 and the others 10 to
        // 19. Nothing but the velocity ties the two halves together, so each has a free constant
        // of its own.
        if (c.separate && (s < S / 2) != (r < R / 2)) continue;
        const double d = std::fabs(-3.0 + 17.0 * s - 5.0 * r) + 1;
        const auto k = static_cast<std::size_t>(s * R + r);
        x[k] = static_cast<float>(d);
        // The terms built in are 3 + 0.4 s and 2 + 0.1 (r % 4), the velocity is 2.2 m/ms. The
        // noise keeps any fit from being exact, so the solver has to find the least squares
        // solution itself and not just the model.
        t[k] = static_cast<float>(3 + 0.4 * s + 2 + 0.1 * (r % 4) + d / 2.2 + noise(rng));
      }
    const std::vector<double> expected = NumpyTimeTerms(dir, S, R, t, x);
    if (expected.empty()) GTEST_SKIP() << "/usr/bin/python3 with numpy not installed";
    TTimeTermSolution s;
    SolveTimeTerms(R, S, t, x, m, s);
    EXPECT_NEAR(s.Velocity, expected[0], 1e-4 * expected[0]);
    EXPECT_NEAR(s.Velocity, 2.2, 0.2);
    const std::vector<double> fitted = Fitted(s, S, R, t, x);
    ASSERT_EQ(fitted.size() + 1, expected.size());
    for (std::size_t k = 0; k < fitted.size(); ++k) ASSERT_NEAR(fitted[k], expected[k + 1], 1e-4) << k;
  }
}

// A refractor below a first layer of 800 m/s, 6 m (vertically) below the
// line's start and dipping by the given angle, with 2500 m/s: the head wave
// from a shot at xs to a receiver at xr, where one exists, has the time
// x cos(dip) / v2 + (hs + hr) cos(ic) / v1 (h the depths normal to the
// refractor, ic the critical angle), so the time terms give the apparent
// velocity v2 / cos(dip) and the normal depths.
struct TDippingRefractor {
  double Dip = 0;
  static constexpr double V1 = 0.8, V2 = 2.5; // m/ms
  // The vertical depth below the position times cos(Dip). At 10 degrees and 115 m this is (6 +
  // 20.28) * 0.985 = 25.9 m.
  double Normal(double at) const { return (6 + at * std::tan(Dip)) * std::cos(Dip); }
  // 0 where no head wave arrives.
  double Time(double xs, double xr) const {
    const double x = std::fabs(xr - xs), ic = std::asin(V1 / V2), h = Normal(xs) + Normal(xr);
    // Going down and coming up at the critical angle uses h * tan(ic) of the offset; only the rest
    // runs along the refractor. Without dip h is 12 m and tan(ic) 0.338, so the offset must exceed
    // 4.05 m, and a receiver 5 m away already has its head wave.
    if (x * std::cos(Dip) - h * std::tan(ic) <= 0) return 0;
    return x * std::cos(Dip) / V2 + h * std::cos(ic) / V1;
  }
};

TEST_F(TimeTermTest, DippingRefractorGivesApparentVelocityAndNormalDepths) {
  const double pi = std::acos(-1.0);
  const std::vector<std::vector<double>> geometries = {{0, 115}, {0, 55, 115}};
  for (double degrees : {0.0, 5.0, 10.0})
    for (const auto& shotsAt : geometries) {
      SCOPED_TRACE(std::to_string(degrees) + " degrees, " + std::to_string(shotsAt.size()) + " shots");
      const TDippingRefractor model{degrees * pi / 180};
      std::vector<TPickRecord> picks;
      for (std::size_t s = 0; s < shotsAt.size(); ++s)
        for (int r = 0; r < 24; ++r) {
          const double t = model.Time(shotsAt[s], 5.0 * r);
          if (t > 0) picks.push_back(Pick(shotsAt[s], 0, 5.0 * r, 0, t, static_cast<std::int32_t>(s + 1), 2));
        }
      const double apparent = 2500 / std::cos(model.Dip);
      for (bool shotTerms : {false, true}) {
        Use(picks);
        TTimeTermOptions o;
        o.Layer = 2;
        o.ShotTerms = shotTerms;
        o.ConvertToDepths = true;
        o.FirstLayerVelocity = 800;
        TTimeTermRange range;
        ASSERT_TRUE(RunTimeTermAnalysis(o, TimeTermFileName("DIP"), range));
        EXPECT_NEAR(range.Velocity, apparent, 0.01 * apparent);
        ASSERT_EQ(TravelTimeAnalysis.TravelTimePickCount, shotTerms ? static_cast<std::int32_t>(shotsAt.size()) : 24);
        for (const auto& r : TravelTimeAnalysis.TravelTimePicks.LineGraphValues)
          EXPECT_NEAR(r.Amplitude, model.Normal(r.RecX), 0.03 * model.Normal(r.RecX)) << r.RecX;
      }
      // numpy's least squares of the same cells: the same velocity and times.
      const auto S = static_cast<std::int32_t>(shotsAt.size()), R = 24;
      std::vector<float> t(static_cast<std::size_t>(S * R), 0), x(t.size(), 0);
      for (const TPickRecord& p : picks) {
        // Turns the receiver's x back into its column: 115 m is column 23. A plain cast would drop
        // to the column below if the quotient fell just short.
        const auto k = static_cast<std::size_t>((p.ShotNo - 1) * R + std::lround(p.RecX / 5));
        t[k] = static_cast<float>(p.Time);
        x[k] = static_cast<float>(std::fabs(p.RecX - p.ShotX));
      }
      const std::vector<double> expected = NumpyTimeTerms(dir, S, R, t, x);
      if (expected.empty()) continue; // numpy missing: the closed form above decides
      TTimeTermSolution s;
      SolveTimeTerms(R, S, t, x, std::vector<std::int32_t>(t.size(), 0), s);
      EXPECT_NEAR(s.Velocity, expected[0], 1e-4 * expected[0]);
      const std::vector<double> fitted = Fitted(s, S, R, t, x);
      ASSERT_EQ(fitted.size() + 1, expected.size());
      for (std::size_t k = 0; k < fitted.size(); ++k) ASSERT_NEAR(fitted[k], expected[k + 1], 1e-4) << k;
    }
}

} // namespace
