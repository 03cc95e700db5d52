// Automatic picking on synthetic profiles with onsets at known samples: each
// object type finds its onset within a sample, the edge cases of the search
// (a steep or flat slope, the half object width, the quality of two nearby
// candidates, the start-search distance of the reflector control), the
// refusals, the parameter files and the frequency trace against a scipy
// reference (data/make_autopick_frequency_reference.py).
#include "analysis2d/AutoPicking.h"

#include "model/HeaderGlobals.h"
#include "model/PickSets.h"
#include "platform/Dialogs.h"
#include "processing/SpectraFilters.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using platform::Dialogs;

namespace {

constexpr int kTraces = 20;
constexpr int kSamples = 256;
constexpr float kDx = 0.5f; // distance per trace
constexpr float kDt = 0.1f; // ns per sample

class AutoPickingTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    PickSets = TPickSetGlobals{};
    AutoPickHooks = TAutoPickHooks{};
    Dialogs::Reset();
    InitAutoPickParameters(p);
    p.TotalDistanceRange = 1;
    p.SearchStartTime = 0;
    p.SearchEndTime = kSamples * kDt;
  }
  void TearDown() override {
    PickSets = TPickSetGlobals{};
    AutoPickHooks = TAutoPickHooks{};
    testsupport::ResetProfileGlobals();
  }

  std::string Write(std::function<float(int t, int i)> sample) {
    testsupport::TSyntheticProfile s;
    s.Folder = dir.str();
    s.Samples = kSamples;
    s.Traces = kTraces;
    s.TraceIncrement = kDx;
    s.TimeIncrement = kDt;
    s.Sample = std::move(sample);
    return testsupport::WriteSyntheticProfile(s);
  }
  void Run(const std::string& file) {
    AutoPickTraces(0, file, p, nullptr, nullptr, 1, PickSets.ActualPickCount, PickSets.ActualPicks);
  }
  // The sample a pick's time lies on.
  static double SampleOf(const TPickRecord& pick) { return pick.Time / kDt + 1; }
  const TPickRecord& Pick(int i) const { return PickAt(PickSets.ActualPicks, i); }
  int Count() const { return PickSets.ActualPickCount; }

  testsupport::TempDir dir;
  TAutoPickParameterRecord p{};
};

// A sharp onset at sample 80 + t: a decaying eight-sample sine.
float Onset(int t, int i) {
  const int k = i - (80 + t);
  return k < 0 ? 0.0f : static_cast<float>(std::sin(2 * M_PI * k / 8.0) * std::exp(-k / 40.0));
}

// A positive bump over samples c - 2 .. c + 2.
float Bump(int i, int c, float amplitude) { return std::abs(i - c) <= 2 ? amplitude : 0.0f; }

TEST_F(AutoPickingTest, FirstArrivalsOnEveryTraceAtTheOnset) {
  const std::string file = Write(Onset);
  p.AutoPickType = kAutoPickFirstArrivals;
  p.AmpScale = 0.2f;
  p.AmpDiffScale = 1;
  Run(file);
  ASSERT_EQ(Count(), kTraces) << Dialogs::LastText();
  for (int i = 1; i <= Count(); ++i) {
    EXPECT_EQ(Pick(i).TraceNo, i);
    EXPECT_NEAR(SampleOf(Pick(i)), 80 + i, 1.0) << "trace " << i;
  }
}

// First arrivals on a noisy profile against the rules applied plainly: the
// frequency of every sample from the whole-trace median, every sample of
// the window looked at in both passes.
TEST_F(AutoPickingTest, FirstArrivalsEqualThePlainRulesOnANoisyProfile) {
  // Whole numbers, so that the samples come back from the file unchanged.
  const auto sample = [](int t, int i) {
    const float noise = static_cast<float>((t * 7919 + i * 104729) % 41 - 20);
    return std::round(200 * Onset(t, i + 3 * (t % 4))) + noise;
  };
  const std::string file = Write(sample);
  struct TCase {
    float AmpScale, AmpDiffScale;
    std::int32_t Polarity;
  } cases[] = {{0.2f, 1}, {0.5f, 0.3f}, {0.9f, 2}, {0.3f, 1, -1}};
  for (const TCase& c : cases) {
    p.AutoPickType = kAutoPickFirstArrivals;
    p.AmpScale = c.AmpScale;
    p.AmpDiffScale = c.AmpDiffScale;
    p.Polarity = c.Polarity == 0 ? 1 : c.Polarity;
    const auto sign = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    std::vector<std::vector<float>> s(kTraces + 1), f(kTraces + 1);
    std::vector<float> traceMax(kTraces + 1, 0.0f);
    double sum = 0;
    std::int64_t n = 0;
    for (int t = 1; t <= kTraces; ++t) {
      s[t].assign(kSamples + 1, 0.0f);
      for (int i = 1; i <= kSamples; ++i)
        s[t][i] = sample(t, i);
      f[t] = AutoPickFrequencyTrace(s[t], kSamples, kDt);
      for (int i = 1; i <= kSamples; ++i)
        if (sign(s[t][i]) == p.Polarity) traceMax[t] = std::max(traceMax[t], std::fabs(s[t][i]));
      for (int i = 1; i <= kSamples; ++i)
        if (f[t][i] > 0 && std::fabs(s[t][i]) / p.AmpScale > traceMax[t]) {
          sum += f[t][i];
          ++n;
        }
    }
    const double meanFreq = n > 0 ? sum / static_cast<double>(n) : 0;
    std::vector<std::pair<int, int>> expected;
    for (int t = 1; t <= kTraces; ++t)
      for (int i = 1; i <= kSamples; ++i) {
        const double ratio = std::fabs(s[t][i]) / p.AmpScale;
        const double contrast = -std::fabs(meanFreq - f[t][i]) / p.AmpDiffScale;
        if (ratio > traceMax[t] && contrast > -meanFreq && sign(s[t][i]) == p.Polarity) {
          expected.emplace_back(t, i);
          break;
        }
      }
    ClearPickSet(PickSets.ActualPicks, PickSets.ActualPickCount);
    Run(file);
    std::vector<std::pair<int, int>> got;
    for (int i = 1; i <= Count(); ++i)
      got.emplace_back(Pick(i).TraceNo, static_cast<int>(std::lround(SampleOf(Pick(i)))));
    EXPECT_EQ(got, expected) << c.AmpScale << " " << c.AmpDiffScale << " " << p.Polarity;
    EXPECT_FALSE(expected.empty());
  }
}

TEST_F(AutoPickingTest, SingleObjectStandsOutOfALayerAndNeedsItsPolarityRun) {
  // A layer on every trace has no contrast; the bump on trace 10 has.
  const std::string file =
      Write([](int t, int i) { return Bump(i, 200, 1) + (t == 10 ? Bump(i, 100, 2) : 0.0f); });
  p.AutoPickType = kAutoPickSingleObjects;
  p.AmpScale = 1;
  p.AmpDiffScale = 3;
  p.XSize = 1.0f; // two traces: half object 1
  p.YSize = 0.3f; // three samples: the polarity must hold one sample each side
  Run(file);
  ASSERT_EQ(Count(), 1) << Dialogs::LastText();
  EXPECT_EQ(Pick(1).TraceNo, 10);
  // Sample 98 has a zero above it; 99 is the first with a whole run.
  EXPECT_NEAR(SampleOf(Pick(1)), 99, 0.01);
  EXPECT_GT(Pick(1).Velocity, 0) << "the quality is kept with the pick";
}

TEST_F(AutoPickingTest, SingleObjectsWithinTheHalfObjectAndNearbyCandidates) {
  struct Case {
    const char* what;
    float xSize, xInterval;
    int traceA;
    float ampA;
    int traceB;
    float ampB;
    std::vector<int> picked;
  } const cases[] = {
      // Half object 3: trace 2 lies before it and is never picked.
      {"half object", 6 * kDx, 0, 2, 2, 12, 2, {12}},
      // Three traces apart inside the object width: the better one stays.
      {"stronger later", 4 * kDx, 0, 8, 1, 11, 2, {11}},
      {"stronger first", 4 * kDx, 4 * kDx, 8, 2, 11, 1, {8}},
      {"apart", 4 * kDx, 0, 5, 2, 16, 2, {5, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string file = Write([&](int t, int i) {
      return (t == c.traceA ? Bump(i, 100, c.ampA) : 0.0f) + (t == c.traceB ? Bump(i, 100, c.ampB) : 0.0f);
    });
    p.AutoPickType = kAutoPickSingleObjects;
    p.AmpScale = 1;
    p.AmpDiffScale = 3;
    p.XSize = c.xSize;
    p.XInterval = c.xInterval;
    Run(file);
    ASSERT_EQ(Count(), static_cast<int>(c.picked.size())) << Dialogs::LastText();
    for (int i = 1; i <= Count(); ++i)
      EXPECT_EQ(Pick(i).TraceNo, c.picked[static_cast<std::size_t>(i - 1)]);
  }
}

TEST_F(AutoPickingTest, ContinuousReflectorFollowsItsPreviousPickBeyondTheStartSearch) {
  // A dipping reflector (peak at 60 + t) and, on trace 10, a stronger event
  // 10 time units (100 samples) below it.
  const auto reflector = [](int t, int i) {
    const double r = std::exp(-std::pow((i - (60 + t)) / 2.0, 2));
    const double d = t == 10 ? 3 * std::exp(-std::pow((i - 170) / 2.0, 2)) : 0;
    return static_cast<float>(r + d);
  };
  struct Case {
    float startSearch;
    double sampleOnTrace10;
  } const cases[] = {{2.0f, 70}, {10.0f, 170}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startSearch);
    SetUp();
    const std::string file = Write(reflector);
    p.AutoPickType = kAutoPickContinuousReflector;
    p.AmpScale = 5; // max. timediff
    p.ControlPreviousPick = 1;
    p.XSize = c.startSearch;
    Run(file);
    ASSERT_EQ(Count(), kTraces) << Dialogs::LastText();
    for (int i = 1; i <= Count(); ++i) {
      const double expected = i == 10 ? c.sampleOnTrace10 : 60 + i;
      EXPECT_NEAR(SampleOf(Pick(i)), expected, 1.0) << "trace " << i;
    }
  }
}

TEST_F(AutoPickingTest, SearchWindowFollowsTheSlopeBelowNinetyDegrees) {
  Header.TimeIncrement = kDt;
  Header.SamplesPerTrace = kSamples;
  p.SearchStartDistance = 0;
  p.SearchStartTime = 2;
  p.SearchEndTime = 4;
  struct Case {
    float slope;
    int first, last;
  } const cases[] = {{0, 20, 40}, {45, 30, 50}, {90, 20, 40}, {120, 20, 40}, {-45, 10, 30}};
  for (const Case& c : cases) {
    p.Slope = c.slope;
    std::int32_t first = 0, last = 0;
    GetAutoPickSampleWindow(p, 1.0, first, last);
    EXPECT_EQ(first, c.first) << c.slope;
    EXPECT_EQ(last, c.last) << c.slope;
  }
  // Clamped into the trace.
  p.Slope = 0;
  p.SearchStartTime = -5;
  p.SearchEndTime = 1000;
  std::int32_t first = 0, last = 0;
  GetAutoPickSampleWindow(p, 0, first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, kSamples);
}

TEST_F(AutoPickingTest, CornersOfTheTiltedWindow) {
  p.SearchStartDistance = 0;
  p.SearchEndDistance = 10;
  p.SearchStartTime = 5;
  p.SearchEndTime = 8;
  p.Slope = 45;
  const double expected[4][2] = {{0, 5}, {10, 15}, {10, 18}, {0, 8}};
  for (int corner = 1; corner <= 4; ++corner) {
    double x = 0, t = 0;
    ASSERT_TRUE(GetAutoPickStartLine(p, corner, x, t));
    EXPECT_DOUBLE_EQ(x, expected[corner - 1][0]) << corner;
    EXPECT_NEAR(t, expected[corner - 1][1], 1e-5) << corner;
  }
  double x = 0, t = 0;
  EXPECT_FALSE(GetAutoPickStartLine(p, 5, x, t));
}

TEST_F(AutoPickingTest, RefusedRunsAddNoPicks) {
  const std::string file = Write(Onset);
  TPickRecord kept{};
  kept.TraceNo = 3;
  AppendPick(PickSets.ActualPicks, PickSets.ActualPickCount, kept);
  struct Case {
    const char* what;
    std::int32_t type;
    float ampScale, ampDiffScale;
    std::string file;
    std::string message;
  } const cases[] = {
      {"amplitude scale", kAutoPickSingleObjects, 0, 3, file, "autopick parameters wrong - please check"},
      {"contrast scale", kAutoPickFirstArrivals, 0.2f, 0, file, "autopick parameters wrong - please check"},
      {"missing file", kAutoPickFirstArrivals, 0.2f, 1, dir.file("NONE.DAT"),
       "error during opening file " + dir.file("NONE.DAT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dialogs::Reset();
    p.AutoPickType = c.type;
    p.AmpScale = c.ampScale;
    p.AmpDiffScale = c.ampDiffScale;
    Run(c.file);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Dialogs::LastText(), c.message);
  }
  // A profile cut short in its last trace gives no picks at all.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 10);
  Dialogs::Reset();
  Run(file);
  EXPECT_EQ(Count(), 1);
  EXPECT_NE(Dialogs::LastText().find("missing or incomplete"), std::string::npos) << Dialogs::LastText();
}

TEST_F(AutoPickingTest, ParameterFilesHoldTheWholeRecordOnly) {
  p.AutoPickType = kAutoPickContinuousReflector;
  p.Polarity = -1;
  p.Slope = 12.5f;
  p.Reserved3[19] = 7; // what the file holds goes back byte for byte
  p.UseOverallMaxValue = 1;
  const std::string api = dir.file("set.api");
  ASSERT_TRUE(SaveAutoPickParameterFile(api, p));
  const auto bytes = testsupport::ReadAllBytes(api);
  ASSERT_EQ(bytes.size(), 200u);
  TAutoPickParameterRecord back{};
  ASSERT_TRUE(LoadAutoPickParameterFile(api, back));
  EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);

  for (std::size_t size : {0u, 150u, 199u, 201u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> wrong(size, 0x11);
    testsupport::WriteAllBytes(dir.file("wrong.api"), wrong);
    Dialogs::Reset();
    TAutoPickParameterRecord unchanged = p;
    EXPECT_FALSE(LoadAutoPickParameterFile(dir.file("wrong.api"), unchanged));
    EXPECT_EQ(std::memcmp(&unchanged, &p, sizeof p), 0);
    EXPECT_EQ(Dialogs::LastText(), "error during assigning autopick parameterfile " + dir.file("wrong.api"));
  }
  Dialogs::Reset();
  EXPECT_FALSE(SaveAutoPickParameterFile(dir.file("no/such/folder/x.api"), p));
  EXPECT_EQ(Dialogs::LastText(),
            "error during assigning autopick parameterfile " + dir.file("no/such/folder/x.api"));
}

TEST_F(AutoPickingTest, FrequencyTraceMatchesTheHilbertReference) {
  std::ifstream in(std::string(KORVEX_SOURCE_DIR) +
                   "/tests/interpretation/data/autopick_frequency_reference.txt");
  ASSERT_TRUE(in);
  std::string line;
  std::getline(in, line);
  std::vector<float> x(1, 0.0f), reference(1, 0.0f);
  double v = 0, f = 0;
  while (in >> v >> f) {
    x.push_back(static_cast<float>(v));
    reference.push_back(static_cast<float>(f));
  }
  const auto n = static_cast<std::int32_t>(x.size() - 1);
  ASSERT_EQ(n, 512);
  const std::vector<float> got = AutoPickFrequencyTrace(x, n, kDt);
  // The ends of a non-periodic chirp carry the transform's edge effects.
  for (std::int32_t i = 40; i <= n - 40; ++i)
    EXPECT_NEAR(got[static_cast<std::size_t>(i)], reference[static_cast<std::size_t>(i)],
                0.02 * reference[static_cast<std::size_t>(i)])
        << "sample " << i;
}

// The frequency trace of the picker, taken trace after trace and over a
// window only, against the plain way: the instantaneous frequency of the
// padded trace, then for each sample the middle of its eleven neighbours
// sorted (the ends clamped).
TEST_F(AutoPickingTest, FrequencyWindowsEqualThePlainMedianOfTheInstantaneousFrequency) {
  const std::int32_t count = 300, n = 512;
  std::vector<float> x(static_cast<std::size_t>(count) + 1, 0.0f),
      padded(static_cast<std::size_t>(n) + 1, 0.0f);
  for (std::int32_t i = 1; i <= count; ++i)
    padded[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)] =
        static_cast<float>(std::sin(i * 0.3 + 0.002 * i * i) * (1 + i % 7));
  std::vector<float> raw(padded.size(), 0.0f);
  bool failed = true;
  ComputeInstantaneousAttribute(padded, raw, n, failed, "instant.frequency", kDt * 1000.0f);
  ASSERT_FALSE(failed);
  std::vector<float> plain(static_cast<std::size_t>(count) + 1, 0.0f);
  for (std::int32_t i = 1; i <= count; ++i) {
    std::vector<float> w;
    for (std::int32_t o = -5; o <= 5; ++o)
      w.push_back(raw[static_cast<std::size_t>(std::clamp(i + o, 1, count))]);
    std::sort(w.begin(), w.end());
    plain[static_cast<std::size_t>(i)] = w[5];
  }
  EXPECT_EQ(AutoPickFrequencyTrace(x, count, kDt), plain);
  TAutoPickFrequencyWork work;
  struct TWindow {
    std::int32_t First, Last;
  } windows[] = {{1, 300}, {1, 3}, {120, 180}, {296, 300}, {150, 150}, {1, 300}};
  for (const TWindow& w : windows) {
    const std::vector<float>& got = work.Compute(x, count, kDt, w.First, w.Last);
    for (std::int32_t k = w.First; k <= w.Last; ++k)
      ASSERT_EQ(got[static_cast<std::size_t>(k)], plain[static_cast<std::size_t>(k)])
          << w.First << ".." << w.Last << " sample " << k;
  }
}

} // namespace
