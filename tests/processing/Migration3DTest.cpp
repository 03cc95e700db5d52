// The 3D summation migrations through the filter dispatcher on 3D files
// whose lines are runs of one ensemble number: the refusals, the volume
// limits, the fold of one trace and of the 1 x 1 cross, a point diffractor
// synthesised by numpy collapsing under the Kirchhoff summation, the
// one-sample hyperboloid of the diffraction stack, the ring of lines
// against the whole volume and one worker against four.
#include "SectionFilterFixture.h"
#include "SegyioCube3D.h"
#include "Volume3DLayout.h"

#include "model/PlotSettings.h"
#include "processing/Fk3DArray.h"
#include "processing/Migration3D.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceLoopWorkers.h"
#include "signal/VelocityFile1D.h"

#include <cmath>
#include <sstream>

namespace {

using namespace sectiontest;
using volume3dlayout::Lines;

// 0.05 m between traces and lines, 0.1 time units a sample; the fixture's
// velocity 100 is 0.1 m per time unit.
constexpr float kDx = 0.05f, kDt = 0.1f;

class Migration3DTest : public SectionFilterProject {
protected:
  void TearDown() override {
    FkMemoryHooks = TFkMemoryHooks{};
    Migration3DHooks = TMigration3DHooks{};
    PlotSettings.UseTraceHeaderDistances = false;
    SetTraceLoopWorkerCount(0);
    SectionFilterProject::TearDown();
  }
  // lines x traces of samples `at(line, trace, sample)` (all from 1).
  void MakeVolume(const std::vector<int>& lines, int samples, std::function<float(int, int, int)> at) {
    std::vector<int> lineOf, traceOf;
    for (std::size_t l = 0; l < lines.size(); ++l)
      for (int t = 1; t <= lines[l]; ++t) lineOf.push_back(static_cast<int>(l) + 1), traceOf.push_back(t);
    MakeInput({.Samples = samples,
               .Traces = static_cast<int>(lineOf.size()),
               .TraceIncrement = kDx,
               .TimeIncrement = kDt,
               .Sample = [=](int k, int i) { return at(lineOf[k - 1], traceOf[k - 1], i); },
               .Trace = Lines(lines)});
    // The line increment is the parameter file's, as a 3D file carries it.
    Header.LineIncrement = kDx;
    Header.OutputParameterFileName = Header.ParameterFileName;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
  }
  std::vector<char> OutputBytes() const {
    std::ifstream f(TraceIo.OutputDataFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
};

float Ramp(int l, int t, int i) { return static_cast<float>(100 * l + 10 * t + i % 7 - 3); }

TEST_F(Migration3DTest, RefusalsComeInTheirOrderAndLeaveNothing) {
  const struct {
    const char* what;
    std::function<void()> set;
    TFilterStep step;
    const char* text;
  } cases[] = {
      {"trace increment", [] { Header.TraceIncrement = 0; }, {"3D-diffraction stack", 0.2f, 100, 0, 1},
       "traceincrement smaller/equal 0"},
      {"line increment", [] { Header.LineIncrement = -1; }, {"3D-Kirchh. migration", 0.2f, 100, 0, 1},
       "profileincrement smaller/equal 0"},
      {"velocity", [] {}, {"3D-Kirchh. migration", 0.2f, 0, 0, 1}, "velocity smaller/equal 0"},
      // 256 increments: half-width 128.
      {"half-width 128", [] {}, {"3D-diffraction stack", 256 * kDx, 100, 0, 1},
       "summation width too large - please decrease"},
      {"header distances", [] { PlotSettings.UseTraceHeaderDistances = true; },
       {"3D-diffraction stack", 0.2f, 100, 0, 1}, "summation width too large - please decrease"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeVolume({4, 4}, 8, Ramp);
    c.set();
    ExpectRefused(c.step, c.text);
    PlotSettings.UseTraceHeaderDistances = false;
  }
  // 254 increments (half-width 127) is accepted.
  MakeVolume({4, 4}, 8, Ramp);
  EXPECT_EQ(FilterAndRead({"3D-diffraction stack", 254 * kDx, 100, 0, 0.7f}).size(), 8u);
}

TEST_F(Migration3DTest, VolumesOf2048AreAcceptedAnd2049Refused) {
  const struct {
    std::vector<int> lines;
    int samples;
    const char* text; // nullptr: accepted
  } cases[] = {
      {{2048}, 2, nullptr},
      {{2049}, 2, "max. traces of 2048 reached in line drection - use 2D-filter compress"},
      {std::vector<int>(2048, 1), 2, nullptr},
      {std::vector<int>(2049, 1), 2, "max. lines of 2048 reached perpendicular to line drection - too many lines choosen"},
      {{2}, 2048, nullptr},
      {{2}, 2049, "max. sample points of 2048 reached in time direction - use 2D-filter compress"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines.size()) + " lines of " + std::to_string(c.lines[0]) + ", " +
                 std::to_string(c.samples) + " samples");
    MakeVolume(c.lines, c.samples, [](int, int, int) { return 1.0f; });
    const TFilterStep step{"3D-diffraction stack", 0, 100, 0, 1};
    if (c.text) {
      ExpectRefused(step, c.text);
    } else {
      std::size_t traces = 0;
      for (int n : c.lines) traces += static_cast<std::size_t>(n);
      EXPECT_EQ(FilterAndRead(step).size(), traces);
    }
  }
}

TEST_F(Migration3DTest, OneTraceFoldGivesTwiceTheInputOrItsDerivativeAndTheCrossCountsItTwice) {
  // An area below 1.5 increments sums nothing laterally.
  const int ns = 32;
  const auto wave = [](int l, int t, int i) {
    return static_cast<float>(1000 * std::sin(0.4 * i + l) * std::exp(-0.01 * (i - 16) * (i - 16)) + t);
  };
  MakeVolume({3, 3}, ns, wave);
  const TSectionValues in = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  // The window: samples 3 .. 28 (the window's indexes are the times over the
  // increment, without the + 1 of a sample number).
  const float t1 = 3 * kDt, t2 = 28 * kDt;
  const auto derivative = [&](const std::vector<float>& trace) {
    std::vector<float> work(kMaxSamples + 3, 0.0f);
    std::copy(trace.begin(), trace.end(), work.begin() + 1);
    SpectralDerivativeTrace(work, 32, 2, 0);
    return std::vector<float>(work.begin() + 1, work.begin() + 1 + ns);
  };
  const struct {
    const char* step;
    int shape;
    std::function<float(const std::vector<float>&, int)> expected;
  } cases[] = {
      {"3D-diffraction stack", 0, [](const std::vector<float>& x, int i) { return 2 * x[i]; }},
      {"3D-diffraction stack", 1, [](const std::vector<float>& x, int i) { return 2 * x[i]; }},
      {"3D-Kirchh. migration", 0, [&](const std::vector<float>& x, int i) { return derivative(x)[i]; }},
      {"3D-Kirchh. migration", 1,
       [&](const std::vector<float>& x, int i) { return static_cast<float>(std::sqrt(2.0) * derivative(x)[i]); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " shape " + std::to_string(c.shape));
    LoadInput(Header.DataFileNames[1]);
    const TSectionValues out = ValuesOf(FilterAndRead({.Name = c.step, .Fv1 = 1.4f * kDx, .Fv2 = 100, .Fv3 = t1,
                                                      .Fv4 = t2, .O1 = c.shape}));
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t k = 0; k < in.size(); ++k)
      for (int i = 0; i < ns; ++i) {
        const bool inside = i + 1 >= 3 && i + 1 <= 28;
        const float want = inside ? c.expected(in[k], i) : in[k][i];
        EXPECT_NEAR(out[k][i], want, 1e-3f * std::max(1.0f, std::fabs(want))) << k << "/" << i;
      }
  }
}

TEST_F(Migration3DTest, ApointDiffractorOfNumpyCollapsesToItsApex) {
  SKIP_WITHOUT_PYTHON("numpy");
  // numpy synthesises the diffractor: line 33, trace 33, depth 0.5 m, v 0.1,
  // a Ricker of 5 samples a period on t = 2 sqrt(z^2 + dx^2 + dy^2) / v.
  const int n = 160, side = 64;
  const std::string synth =
      "L, M, n = 64, 64, 160\n"
      "dx, dt, z, v, f = 0.05, 0.1, 0.5, 0.1, 2.0\n"
      "l, m = np.meshgrid(np.arange(1, L + 1), np.arange(1, M + 1), indexing='ij')\n"
      "r2 = ((l - 33) * dx) ** 2 + ((m - 33) * dx) ** 2\n"
      "T = 2 * np.sqrt(z * z + r2) / v\n"
      "t = np.arange(n) * dt\n"
      "a = np.pi * f * (t[None, None, :] - T[:, :, None])\n"
      "y = (1000 * (1 - 2 * a * a) * np.exp(-a * a)).reshape(L * M, n)\n";
  const std::vector<double> cube = RunPython(ProcFolder(), {}, synth);
  ASSERT_EQ(cube.size(), static_cast<std::size_t>(side * side * n));
  MakeVolume(std::vector<int>(side, side), n, [&](int l, int t, int i) {
    return static_cast<float>(cube[(static_cast<std::size_t>(l - 1) * side + (t - 1)) * n + (i - 1)]);
  });
  const TSectionValues in = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  // 15 increments: 7 traces and lines on each side.
  const TSectionValues out =
      ValuesOf(FilterAndRead({.Name = "3D-Kirchh. migration", .Fv1 = 15 * kDx, .Fv2 = 100, .Fv3 = 0, .Fv4 = 15.9f}));
  ASSERT_EQ(out.size(), in.size());
  TSectionValues both = in;
  both.insert(both.end(), out.begin(), out.end());
  const std::vector<double> r = RunPython(ProcFolder(), both,
                                          "a = x[:4096].reshape(64, 64, 160)\n"
                                          "b = x[4096:].reshape(64, 64, 160)\n"
                                          "w = (slice(30, 35), slice(30, 35), slice(94, 107))\n"
                                          "e = (b[w] ** 2).sum() / (a[w] ** 2).sum()\n"
                                          "p = np.unravel_index(np.argmax(np.abs(b)), b.shape)\n"
                                          "y = [e, p[0] + 1, p[1] + 1, p[2] + 1]\n");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_GE(r[0], 10.0) << "energy ratio in the apex window";
  EXPECT_NEAR(r[1], 33, 1) << "line";
  EXPECT_NEAR(r[2], 33, 1) << "trace";
  EXPECT_NEAR(r[3], 101, 1) << "sample";
}

// A one-sample hyperboloid: line 9, trace 9, apex at sample 41.
float Hyperboloid(int l, int t, int i) {
  const double r2 = std::pow((l - 9) * kDx, 2) + std::pow((t - 9) * kDx, 2);
  const double T = 2 * std::sqrt(0.2 * 0.2 + r2) / 0.1;
  return i == static_cast<int>(std::lround(T / kDt)) + 1 ? 1000.0f : 0.0f;
}

TEST_F(Migration3DTest, TheDiffractionStackOfAOneSampleHyperboloidPeaksAtItsApex) {
  // 80 samples: the far corners of the area arrive at sample 70.
  MakeVolume(std::vector<int>(17, 17), 80, Hyperboloid);
  const TSectionValues out =
      ValuesOf(FilterAndRead({.Name = "3D-diffraction stack", .Fv1 = 9 * kDx, .Fv2 = 100, .Fv3 = 0, .Fv4 = 6.3f}));
  ASSERT_EQ(out.size(), 17u * 17u);
  std::size_t best = 0;
  int bestSample = 0;
  for (std::size_t k = 0; k < out.size(); ++k)
    for (int i = 0; i < 80; ++i)
      if (out[k][i] > out[best][bestSample]) best = k, bestSample = i;
  EXPECT_EQ(best / 17 + 1, 9u) << "line";
  EXPECT_EQ(best % 17 + 1, 9u) << "trace";
  EXPECT_EQ(bestSample + 1, 41) << "sample";
  // Every sample of the 9 x 9 area adds 1000 there: 2 / 81 of 81 000.
  EXPECT_FLOAT_EQ(out[best][bestSample], 2000.0f);
}

TEST_F(Migration3DTest, RingOfLinesWholeVolumeAndWorkersGiveTheSameBytes) {
  const std::vector<int> lines(17, 17);
  std::vector<char> reference;
  for (const char* step : {"3D-Kirchh. migration", "3D-diffraction stack"})
    for (int shape : {0, 1})
      for (const auto& [whole, workers] : {std::pair{false, 1}, std::pair{true, 1}, std::pair{false, 4}}) {
        SCOPED_TRACE(std::string(step) + " shape " + std::to_string(shape) + (whole ? " whole" : " ring") +
                     " workers " + std::to_string(workers));
        MakeVolume(lines, 64, [](int l, int t, int i) { return Hyperboloid(l, t, i) + Ramp(l, t, i); });
        Migration3DHooks.WholeVolume = whole;
        SetTraceLoopWorkerCount(workers);
        // 7 increments: 3 lines on each side, so the ring of 8 wraps twice.
        FilterAndRead({.Name = step, .Fv1 = 7 * kDx, .Fv2 = 100, .Fv3 = 0, .Fv4 = 6.3f, .O1 = shape});
        if (!whole && workers == 1) reference = OutputBytes();
        else EXPECT_TRUE(OutputBytes() == reference);
        ASSERT_GT(reference.size(), 0u);
      }
}

TEST_F(Migration3DTest, AShortLineSumsZerosWhereItEndsAndKeepsItsTraces) {
  // Lines of 6, 4, 6 traces against 6, 6, 6 whose traces 5 and 6 of line 2
  // are zero: the traces both have are the same.
  const auto at = [](int l, int t, int i) { return l == 2 && t > 4 ? 0.0f : Ramp(l, t, i); };
  MakeVolume({6, 6, 6}, 16, at);
  const std::vector<TTraceCopy> full = FilterAndRead({"3D-diffraction stack", 3 * kDx, 100, 0, 1.5f});
  MakeVolume({6, 4, 6}, 16, at);
  const std::vector<TTraceCopy> shorter = FilterAndRead({"3D-diffraction stack", 3 * kDx, 100, 0, 1.5f});
  ASSERT_EQ(full.size(), 18u);
  ASSERT_EQ(shorter.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    const int f = k < 10 ? k : k + 2;
    EXPECT_EQ(shorter[k].Samples, full[f].Samples) << k;
    EXPECT_EQ(Val(shorter[k].Header.TraceNumber), k + 1);
  }
}

TEST_F(Migration3DTest, TheMemoryQuestionAnsweredNoWritesNothingAndCancelKeepsTheTracesWritten) {
  MakeVolume({60, 60}, 16, Ramp);
  FkMemoryHooks.PhysicalMemoryBytes = [] { return std::uint64_t{4} * 1024; };
  const auto before = ProcSnapshot();
  Dialogs::QueueAnswer(platform::mrNo);
  SetFilterStep({"3D-Kirchh. migration", 3 * kDx, 100, 0, 1.5f});
  RunFilter();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText().rfind("needed memory of ", 0), 0u) << Dialogs::LastText();
  EXPECT_TRUE(ProcSnapshot() == before);
  FkMemoryHooks = TFkMemoryHooks{};
  Dialogs::Reset();
  Dialogs::EnableTestMode();
  ProcessingStatus.CancelRequested = false;
  CancelAtTick(1);
  RunFilter();
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  // The first pump comes with the 50th trace written.
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 50u);
}

} // namespace

namespace {

TEST_F(Migration3DTest, TheTwoDVelocityStepOfAConstantModelMigratesAsTheConstantVelocity) {
  MakeVolume(std::vector<int>(9, 9), 64, [](int l, int t, int i) { return Hyperboloid(l, t, i) + Ramp(l, t, i); });
  const TSectionValues constant = ValuesOf(
      FilterAndRead({.Name = "3D-Kirchh. migration", .Fv1 = 5 * kDx, .Fv2 = 100, .Fv3 = 0, .Fv4 = 6.3f}));
  // A 2D model of one cut at 100 (m/s, the fixture's 0.1 m per time unit).
  testsupport::WriteText(RawFolder() + "/C.VEL", "c\nl\n0 0\n0 100\n100 100\n");
  VelocityFunctions = TVelocityFunctionGlobals{};
  VelocityFunctions.TwoDModelFileNames[1] = "C.VEL";
  VelocityFunctions.TwoDModelFileCount = 1;
  // Option 2: 0 follows every output trace, 2 takes the profile start.
  for (int source : {0, 2}) {
    SCOPED_TRACE(source);
    LoadInput(Header.DataFileNames[1]);
    const TSectionValues model = ValuesOf(
        FilterAndRead({.Name = "3D-Kirchh. 2D-vel.", .Fv1 = 5 * kDx, .Fv3 = 0, .Fv4 = 6.3f, .O2 = source}));
    ASSERT_EQ(model.size(), constant.size());
    for (std::size_t k = 0; k < model.size(); ++k)
      for (std::size_t i = 0; i < model[k].size(); ++i)
        ASSERT_NEAR(model[k][i], constant[k][i], 1e-3f * std::max(1.0f, std::fabs(constant[k][i]))) << k << "/" << i;
  }
  VelocityFunctions = TVelocityFunctionGlobals{};
}

// segyio's real cube (23 inlines of 18 crosslines, 75 samples), its
// inlines as lines: both migrations over 3 increments keep the input's 414
// traces, each with its line, and give finite values that differ from the
// input; over an area below 1.5 increments the diffraction stack is twice
// the input in its window and the input outside.
TEST_F(Migration3DTest, TheRealSegyCubeMigratesToFiniteValuesOnItsTraces) {
  const segyiocube::TCube cube = segyiocube::ReadFormat1msb();
  if (cube.File.empty()) GTEST_SKIP() << "no sample ../shared/samples/segy/equinor+segyio/multiformats/Format1msb.sgy";
  ASSERT_EQ(cube.Lines, std::vector<int>(23, 18));
  const int ns = cube.Samples;
  MakeVolume(cube.Lines, ns, [&](int l, int t, int i) {
    return cube.Values[(static_cast<std::size_t>(l - 1) * 18 + t - 1) * ns + i - 1];
  });
  const std::vector<TTraceCopy> input = ReadProfile(Header.DataFileNames[1]);
  const TSectionValues in = ValuesOf(input);
  ASSERT_EQ(in.size(), 414u);
  for (const char* step : {"3D-diffraction stack", "3D-Kirchh. migration"}) {
    SCOPED_TRACE(step);
    LoadInput(Header.DataFileNames[1]);
    const std::vector<TTraceCopy> out =
        FilterAndRead({.Name = step, .Fv1 = 3 * kDx, .Fv2 = 100, .Fv3 = 0, .Fv4 = (ns - 1) * kDt});
    ASSERT_EQ(out.size(), in.size());
    double change = 0;
    for (std::size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(Val(out[k].Header.EnsembleNumber), Val(input[k].Header.EnsembleNumber)) << k;
      for (int i = 0; i < ns; ++i) {
        ASSERT_TRUE(std::isfinite(out[k].Samples[i])) << k << "/" << i;
        change = std::max(change, std::fabs(static_cast<double>(out[k].Samples[i]) - in[k][i]));
      }
    }
    EXPECT_GT(change, 0.0);
  }
  LoadInput(Header.DataFileNames[1]);
  const float t1 = 10 * kDt, t2 = 60 * kDt;
  const TSectionValues one =
      ValuesOf(FilterAndRead({.Name = "3D-diffraction stack", .Fv1 = 1.4f * kDx, .Fv2 = 100, .Fv3 = t1, .Fv4 = t2}));
  ASSERT_EQ(one.size(), in.size());
  for (std::size_t k = 0; k < in.size(); ++k)
    for (int i = 0; i < ns; ++i) {
      const bool inside = i + 1 >= 10 && i + 1 <= 60;
      const float want = inside ? 2 * in[k][i] : in[k][i];
      EXPECT_NEAR(one[k][i], want, 1e-6f * std::max(1.0f, std::fabs(want))) << k << "/" << i;
    }
}

} // namespace
