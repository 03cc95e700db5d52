// "prestack migration" through the filter dispatcher: where a zero-offset
// and a constant-offset trace land, the offset limits, the geometry errors,
// the refusals before any file exists, Cancel, and an analytic point
// diffractor against "Kirchhoff migration".
#include "processing/PrestackMigration.h"

#include "processing/FilterStepDispatcher.h"
#include "processing/PrestackCurvedRays.h"
#include "TraceEditFixture.h"

#include <cmath>
#include <filesystem>

using namespace traceedittest;

namespace {

inline constexpr double kPi = 3.14159265358979323846;

// The parameter file of the current input rewritten after change(Header).
template <typename F> void RewriteInputHeader(F change) {
  LoadInput(Header.DataFileNames[1]);
  change();
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  LoadInput(Header.DataFileNames[1]);
}

struct TPrestackRun {
  int Option1 = 0, Option2 = 0, Option3 = 0, Option4 = 2, Option5 = 0;
  float MaxDepth = 10, Velocity = 100, MinOffset = 0, MaxOffset = 1000;
};

class PrestackMigrationTest : public TraceEditProject {
protected:
  std::vector<TTraceCopy> Migrate(const TPrestackRun& run) {
    SetStep("prestack migration");
    StepGlobals.ProcessingLabel = 4;
    StepGlobals.StepOption1 = run.Option1;
    StepGlobals.StepOption2 = run.Option2;
    StepGlobals.StepOption3 = run.Option3;
    StepGlobals.StepOption4 = run.Option4;
    StepGlobals.StepOption5 = run.Option5;
    StepGlobals.StepFilterValue1 = run.MaxDepth;
    StepGlobals.StepFilterValue2 = run.Velocity;
    StepGlobals.StepFilterValue3 = run.MinOffset;
    StepGlobals.StepFilterValue4 = run.MaxOffset;
    return RunStep();
  }
  std::vector<TTraceCopy> RunStep() {
    TRunResult r;
    bool ownScale = false;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    EXPECT_TRUE(r.Found);
    if (ProcessingStatus.CancelRequested) return {};
    return ReadProfile(TraceIo.OutputDataFileName);
  }
  static float At(const std::vector<TTraceCopy>& p, int trace, int sample) {
    return p[static_cast<std::size_t>(trace - 1)].Samples[static_cast<std::size_t>(sample)];
  }
  // The trace and sample (both from 1) of the largest magnitude of the
  // section's first `samples` samples, and that magnitude.
  struct TPeak {
    int Trace = 0, Sample = 0;
    float Value = -1;
  };
  static TPeak Brightest(const std::vector<TTraceCopy>& p, int samples) {
    TPeak peak;
    for (int t = 1; t <= static_cast<int>(p.size()); ++t)
      for (int i = 1; i <= samples; ++i)
        if (std::fabs(At(p, t, i)) > peak.Value) peak = {t, i, std::fabs(At(p, t, i))};
    return peak;
  }
};

// 0.1 m per ms (100 m/s), 1 ms samples, 101 samples, depth 0..10 m: depth
// sample n lies at 0.1 (n - 1) m, two-way time 2 (n - 1) ms, input sample 2n - 1.
TEST_F(PrestackMigrationTest, AZeroOffsetTraceMapsTwoWayTimeToDepth) {
  MakeInput({.Samples = 101, .Traces = 1, .Sample = [](int, int i) { return static_cast<float>(i); }});
  const std::vector<TTraceCopy> out = Migrate({});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(At(out, 1, 1), 0.0f); // the surface point has no travel time to sum along
  for (int n = 2; n <= 51; ++n)
    EXPECT_FLOAT_EQ(At(out, 1, n), 2.0f * n - 1) << n;
  for (int n = 52; n <= 101; ++n)
    EXPECT_EQ(At(out, 1, n), 0.0f) << n; // beyond the recorded time
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 0.1f);
  EXPECT_EQ(Header.TimeDimension, Header.DistanceDimension);
  EXPECT_EQ(Header.YAxisName.rfind("DEPTH[", 0), 0u);
}

// Source and receiver 1 m apart around x = 0, a reflector 1.2 m deep:
// T = 2 sqrt(1.2^2 + 0.5^2) / 0.1 = 26 ms.
TEST_F(PrestackMigrationTest, AConstantOffsetPutsShotAndReceiverHalfTheSpacingAside) {
  MakeInput({.Samples = 101, .Traces = 1, .Sample = [](int, int i) { return i == 27 ? 1.0f : 0.0f; }});
  RewriteInputHeader([] { Header.SRDistance = 1.0f; });
  const std::vector<TTraceCopy> out = Migrate({.MaxDepth = 5});
  ASSERT_EQ(out.size(), 3u); // -0.5, 0 and 0.5 m
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileStart, -0.5);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileEnd, 0.5);
  for (int n = 1; n <= 101; ++n)
    EXPECT_EQ(At(out, 2, n), n == 25 ? 1.0f : 0.0f) << n; // 1.2 m is depth sample 25
  // Under the receiver (and under the shot) the rays are 0 and 1 m long
  // sideways: z + sqrt(z^2 + 1) = 2.6 m first reaches 26 ms at 1.1 m.
  for (int n = 1; n <= 101; ++n) {
    EXPECT_EQ(At(out, 1, n), n == 23 ? 1.0f : 0.0f) << n;
    EXPECT_EQ(At(out, 3, n), n == 23 ? 1.0f : 0.0f) << n;
  }
}

// Two traces of one shot at x = 0: trace 1 at zero offset (all zeros),
// trace 2 with its receiver 1 m away (all ones).
TEST_F(PrestackMigrationTest, TheOffsetLimitsChooseTheContributingTraces) {
  MakeInput({.Samples = 41,
             .Traces = 2,
             .TraceIncrement = 1,
             .Sample = [](int t, int) { return t == 2 ? 1.0f : 0.0f; },
             .Trace =
                 [](int t, TTraceHeaderRecord& h) {
                   h.ShotX = 0;
                   h.ReceiverX = t - 1;
                 }});
  RewriteInputHeader([] { Header.DataType = 1; });
  struct TCase {
    int Option4;
    float Min, Max;
    bool Reached;
  };
  for (const TCase& c : {TCase{0, 0, 0, false}, TCase{0, 0, 5, true}, TCase{1, 0, 0, false},
                         TCase{1, 0, 5, true}, TCase{2, 2, 5, false}}) {
    SCOPED_TRACE(c.Option4 * 100 + c.Max);
    LoadInput(RawFolder() + "/LINE1.DAT");
    const std::vector<TTraceCopy> out =
        Migrate({.Option4 = c.Option4, .MaxDepth = 4, .MinOffset = c.Min, .MaxOffset = c.Max});
    ASSERT_EQ(out.size(), 2u);
    double sum = 0;
    for (const TTraceCopy& t : out)
      for (int n = 1; n <= 41; ++n)
        sum += std::fabs(t.Samples[static_cast<std::size_t>(n)]);
    EXPECT_EQ(sum > 0, c.Reached);
    // A shot gather comes out as a constant-offset profile along x.
    EXPECT_EQ(Header.DataType, 0);
    EXPECT_EQ(Header.ProfileDirection, "X");
  }
}

// Two constant traces 1 m apart, time migration: under trace 1 the far trace
// reaches samples 1..36 only (2 sqrt(z^2 + 1) / v rounds to at most 40 ms), and the
// near one every sample but the surface. Where only one trace arrives the
// semblance is 0 and, once another sample has a positive one, so is the output.
TEST_F(PrestackMigrationTest, SemblanceZeroesSamplesReachedByASingleTrace) {
  MakeInput({.Samples = 41,
             .Traces = 2,
             .TraceIncrement = 1,
             .Sample = [](int, int) { return 1.0f; },
             .Trace = [](int t, TTraceHeaderRecord& h) { h.ShotX = h.ReceiverX = t - 1; }});
  RewriteInputHeader([] { Header.DataType = 1; });
  for (const int option5 : {0, 4}) {
    SCOPED_TRACE(option5);
    LoadInput(RawFolder() + "/LINE1.DAT");
    const std::vector<TTraceCopy> out = Migrate({.Option3 = 1, .Option5 = option5});
    ASSERT_EQ(out.size(), 2u);
    for (int n = 1; n <= 41; ++n) {
      const bool both = n >= 2 && n <= 36;
      EXPECT_FLOAT_EQ(At(out, 1, n), option5 == 0 || both ? 1.0f : 0.0f) << n;
    }
  }
}

TEST_F(PrestackMigrationTest, ImpossibleValuesAreRefusedBeforeAnyFileExists) {
  MakeInput({.Samples = 20, .Traces = 4});
  struct TCase {
    TPrestackRun Run;
    const char* Message;
  };
  for (const TCase& c : {TCase{{.Velocity = 0}, "velocity smaller/equal 0"},
                         TCase{{.Velocity = -5}, "velocity smaller/equal 0"},
                         TCase{{.MaxDepth = 0}, "max. depth must be greater than 0"}}) {
    platform::Dialogs::Reset();
    LoadInput(RawFolder() + "/LINE1.DAT");
    EXPECT_TRUE(Migrate(c.Run).empty());
    EXPECT_EQ(platform::Dialogs::LastText(), c.Message);
    EXPECT_TRUE(ProcFiles().empty());
  }
}

// Each trace its own ensemble, shot and receiver x fixed.
TEST_F(PrestackMigrationTest, BoreholeGeometriesAreIdentifiedOrRefused) {
  const auto line = [this](std::function<void(int, TTraceHeaderRecord&)> coordinates) {
    MakeInput({.Samples = 20, .Traces = 4, .Trace = [coordinates](int t, TTraceHeaderRecord& h) {
                 h.EnsembleNumber = t;
                 coordinates(t, h);
               }});
    RewriteInputHeader([] { Header.DataType = 2; });
  };
  line([](int t, TTraceHeaderRecord& h) {
    h.ReceiverY = t;
    h.ShotZ = -t;
  });
  platform::Dialogs::Reset();
  EXPECT_TRUE(Migrate({}).empty());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "the identification of the shot/receiver lines was not possible because both y- and "
            "z-coordinates of the shots/receivers vary - please check");
  EXPECT_TRUE(ProcFiles().empty());

  // Crosshole: shots and receivers both down the holes.
  line([](int t, TTraceHeaderRecord& h) {
    h.ReceiverZ = t;
    h.ShotZ = 2 * t;
  });
  platform::Dialogs::Reset();
  EXPECT_TRUE(Migrate({.Option1 = 2}).empty());
  EXPECT_EQ(
      platform::Dialogs::LastText(),
      "the calculation of traveltimes must be based on curved ray slow for this shot/receiver geometry");
  EXPECT_TRUE(ProcFiles().empty());
  // "curved ray slow" asks for the migrated trace increment, switches the
  // topography off and migrates.
  platform::Dialogs::Reset();
  platform::Dialogs::QueueInput("0.25");
  LoadInput(RawFolder() + "/LINE1.DAT");
  StepGlobals.StepOption8 = 1;
  const std::vector<TTraceCopy> out = Migrate({.Option1 = 3});
  EXPECT_EQ(platform::Dialogs::ModalsRun(), std::vector<std::string>{"InputQuery:trace increment"});
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(StepGlobals.StepOption8, 0);
  EXPECT_EQ(StepGlobals.StepOption1, 3);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 0.25f);
}

// Receivers down a borehole at x = 0 (z 1..4 m), the shot at the surface:
// along straight rays only the receiver at the top of the line falls on the
// one-trace surface grid; the others lie off it and add nothing.
TEST_F(PrestackMigrationTest, ReceiversOffTheSurfaceGridAddNothing) {
  MakeInput({.Samples = 41,
             .Traces = 4,
             .Sample = [](int t, int) { return t == 1 ? 0.0f : 1.0f; },
             .Trace =
                 [](int t, TTraceHeaderRecord& h) {
                   h.EnsembleNumber = t;
                   h.ShotX = h.ReceiverX = 0;
                   h.ReceiverZ = t;
                 }});
  RewriteInputHeader([] { Header.DataType = 2; });
  const std::vector<TTraceCopy> out = Migrate({.MaxDepth = 4});
  ASSERT_EQ(out.size(), 1u);
  for (int n = 1; n <= 41; ++n)
    EXPECT_EQ(At(out, 1, n), 0.0f) << n;
}

TEST_F(PrestackMigrationTest, ACancelSeenAtTheSecondTickLeavesFourTracesAndRecordsTheStep) {
  MakeInput({.Samples = 30, .Traces = 10});
  int ticks = 0;
  ProcessingStatus.OnProcessMessages = [&ticks] {
    if (++ticks == 2) ProcessingStatus.CancelRequested = true;
  };
  Migrate({.MaxDepth = 1});
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  EXPECT_EQ(out.size(), 4u);
  EXPECT_EQ(Header.TraceCount, 4);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileEnd, 1.5);
  std::string last;
  for (const auto& e : Header.ProcessingFlow)
    if (StepRecordUsed(e)) last = StepRecordName(e);
  EXPECT_EQ(last, "prestack migration");
}

float Ricker(double t, double f) {
  const double a = kPi * f * t;
  return static_cast<float>((1 - 2 * a * a) * std::exp(-a * a));
}

// A point diffractor at trace 31, 0.5 m deep, 0.1 m/ms, traces 0.05 m
// apart, 0.1 ms samples: apex at 10 ms, sample 101.
float Diffractor(int t, int i) {
  const double x = (t - 31) * 0.05, z = 0.5, v = 0.1;
  return 1000.0f * Ricker((i - 1) * 0.1 - 2 * std::sqrt(z * z + x * x) / v, 2.0);
}

TEST_F(PrestackMigrationTest, AZeroOffsetDiffractorMigratesLikeTheKirchhoffMigration) {
  const TProfileLayout layout{
      .Samples = 256, .Traces = 61, .TraceIncrement = 0.05f, .TimeIncrement = 0.1f, .Sample = Diffractor};
  MakeInput(layout);
  const std::vector<TTraceCopy> prestack = Migrate({.Option3 = 1, .Option5 = 1});
  ASSERT_EQ(prestack.size(), 61u);
  LoadInput(RawFolder() + "/LINE1.DAT");
  SetStep("Kirchhoff migration");
  StepGlobals.ProcessingLabel = 5;
  StepGlobals.StepFilterValue1 = 121; // the whole profile, as the prestack summation takes it
  StepGlobals.StepFilterValue2 = 100;
  StepGlobals.StepFilterValue4 = 25.5f;
  const std::vector<TTraceCopy> kirchhoff = RunStep();
  ASSERT_EQ(kirchhoff.size(), 61u);
  double pk = 0, pp = 0, kk = 0;
  for (int t = 29; t <= 33; ++t)
    for (int i = 95; i <= 107; ++i) {
      const double a = At(prestack, t, i), b = At(kirchhoff, t, i);
      pk += a * b;
      pp += a * a;
      kk += b * b;
    }
  ASSERT_GT(pp, 0);
  EXPECT_GE(pk / std::sqrt(pp * kk), 0.9);

  // In depth the apex lands at 0.5 m of trace 31 (depth sample 51 of 0..2.55 m).
  LoadInput(RawFolder() + "/LINE1.DAT");
  const std::vector<TTraceCopy> depth = Migrate({.Option5 = 1, .MaxDepth = 2.55f});
  const TPeak peak = Brightest(depth, 256);
  EXPECT_NEAR(peak.Trace, 31, 1);
  EXPECT_NEAR(peak.Sample, 51, 2);
}

// The diffractor on a shorter line (apex at trace 16, 0.5 m deep) for the
// curved rays, in depth down to 1 m (depth sample n at (n - 1) / 255 m).
float ShortLineDiffractor(int t, int i) { return Diffractor(t + 15, i); }

class PrestackCurvedRayTest : public PrestackMigrationTest {
protected:
  void SetUp() override {
    PrestackMigrationTest::SetUp();
    MakeInput({.Samples = 256,
               .Traces = 31,
               .TraceIncrement = 0.05f,
               .TimeIncrement = 0.1f,
               .Sample = ShortLineDiffractor});
    // 100 m/s everywhere, as the constant of the straight-ray tests.
    ProjectNameInputs.SecondDataFileName = WriteProfile(RawFolder(), "VEL.DAT",
                                                        {.Samples = 256,
                                                         .Traces = 31,
                                                         .TraceIncrement = 0.05f,
                                                         .TimeIncrement = 0.1f,
                                                         .Sample = [](int, int) { return 100.0f; }});
    LoadInput(RawFolder() + "/LINE1.DAT");
  }
  std::vector<TTraceCopy> Run(int option1) {
    LoadInput(RawFolder() + "/LINE1.DAT");
    return Migrate({.Option1 = option1, .Option2 = 2, .Option5 = 1, .MaxDepth = 1});
  }
};

TEST_F(PrestackCurvedRayTest, CurvedRaysOnAConstantVelocityFileMigrateLikeStraightRays) {
  const std::vector<TTraceCopy> straight = Run(1);
  ASSERT_EQ(straight.size(), 31u);
  for (int option1 : {2, 3}) {
    SCOPED_TRACE(option1 == 2 ? "curved ray fast" : "curved ray slow");
    const std::vector<TTraceCopy> curved = Run(option1);
    ASSERT_EQ(curved.size(), 31u);
    double sc = 0, ss = 0, cc = 0;
    for (int t = 14; t <= 18; ++t)
      for (int i = 118; i <= 138; ++i) {
        const double a = At(straight, t, i), b = At(curved, t, i);
        sc += a * b;
        ss += a * a;
        cc += b * b;
      }
    ASSERT_GT(cc, 0);
    EXPECT_GE(sc / std::sqrt(ss * cc), 0.95);
    // The apex in place: trace 16, 0.5 m (sample 128.5).
    const TPeak peak = Brightest(curved, 256);
    EXPECT_NEAR(peak.Trace, 16, 1);
    EXPECT_NEAR(peak.Sample, 128.5, 4);
    EXPECT_FALSE(std::filesystem::exists(CurvedRayTimeFileName()));
  }
}

TEST_F(PrestackCurvedRayTest, CancelWhileTheTablesAreMadeLeavesNoOutput) {
  for (int option1 : {2, 3}) {
    SCOPED_TRACE(option1);
    ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
    EXPECT_TRUE(Run(option1).empty());
    ProcessingStatus.OnProcessMessages = nullptr;
    EXPECT_TRUE(ProcessingStatus.CancelRequested);
    EXPECT_TRUE(ProcFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(CurvedRayTimeFileName()));
    ProcessingStatus.CancelRequested = false;
  }
}

// A borehole survey whose receivers start below the surface: the shot at
// x = 1 m on the surface, receivers down a borehole at x = 0 from 0.25 to
// 1 m, a diffractor at (0.5 m, 0.5 m) in 100 m/s. Each trace holds the
// arrival (|shot - D| + |D - receiver|) / v; along curved rays it comes back
// to trace 11 (x = 0.5 m) at depth sample 128.5 (0.5 m of 0..1 m) only when
// each receiver takes the times of its own depth.
TEST_F(PrestackCurvedRayTest, BoreholeReceiversBelowTheSurfaceKeepTheirDepths) {
  const auto receiverDepth = [](int t) { return 0.2 + 0.05 * t; };
  MakeInput({.Samples = 256,
             .Traces = 16,
             .TraceIncrement = 0.05f,
             .TimeIncrement = 0.1f,
             .Sample =
                 [&](int t, int i) {
                   const double arrival =
                       (std::hypot(0.5, 0.5) + std::hypot(0.5, 0.5 - receiverDepth(t))) / 0.1;
                   return 1000.0f * Ricker((i - 1) * 0.1 - arrival, 2.0);
                 },
             .Trace =
                 [&](int t, TTraceHeaderRecord& h) {
                   h.ShotX = 1, h.ShotZ = 0;
                   h.ReceiverX = 0, h.ReceiverZ = static_cast<float>(receiverDepth(t));
                 }});
  RewriteInputHeader([] { Header.DataType = 2; });
  for (int option1 : {2, 3}) {
    SCOPED_TRACE(option1 == 2 ? "curved ray fast" : "curved ray slow");
    LoadInput(RawFolder() + "/LINE1.DAT");
    const std::vector<TTraceCopy> out = Migrate({.Option1 = option1, .Option2 = 2, .Option5 = 1, .MaxDepth = 1});
    ASSERT_EQ(out.size(), 21u);
    const TPeak peak = Brightest(out, 256);
    EXPECT_GT(peak.Value, 0);
    EXPECT_NEAR(peak.Trace, 11, 1);
    EXPECT_NEAR(peak.Sample, 128.5, 6);
  }
}

// Flat ground from the headers puts the surface in the first row of every
// column: the curved-ray section is the one without topography.
TEST_F(PrestackCurvedRayTest, FlatTopographyGivesTheCurvedRaySectionWithoutTopography) {
  const std::vector<TTraceCopy> plain = Run(2);
  StepGlobals.StepOption8 = 3;
  const std::vector<TTraceCopy> flat = Run(2);
  StepGlobals.StepOption8 = 0;
  ASSERT_EQ(flat.size(), plain.size());
  for (std::size_t t = 0; t < plain.size(); ++t)
    for (std::size_t i = 1; i < plain[t].Samples.size(); ++i)
      ASSERT_NEAR(flat[t].Samples[i], plain[t].Samples[i], 1e-3f * (1 + std::fabs(plain[t].Samples[i])))
          << t << " " << i;
}

// Flat ground from the headers (every receiver at altitude 0) takes the
// per-position ray table and must give the section without topography,
// with and without the angle limit.
TEST_F(PrestackMigrationTest, FlatTopographyGivesTheSectionWithoutTopography) {
  MakeInput(
      {.Samples = 256, .Traces = 61, .TraceIncrement = 0.05f, .TimeIncrement = 0.1f, .Sample = Diffractor});
  for (const int adapt : {0, 1}) {
    SCOPED_TRACE(adapt);
    std::vector<std::vector<TTraceCopy>> runs;
    for (const int topography : {0, 3}) {
      LoadInput(RawFolder() + "/LINE1.DAT");
      SetStep("prestack migration");
      StepGlobals.ProcessingLabel = 6 + topography;
      StepGlobals.StepOption3 = 1;
      StepGlobals.StepOption4 = 2;
      StepGlobals.StepOption5 = 1;
      StepGlobals.StepOption6 = adapt;
      StepGlobals.StepOption7 = 30;
      StepGlobals.StepOption8 = topography;
      StepGlobals.StepFilterValue2 = 100;
      StepGlobals.StepFilterValue4 = 1000;
      runs.push_back(RunStep());
      ASSERT_EQ(runs.back().size(), 61u);
    }
    for (int t = 1; t <= 61; t += 6)
      for (int i = 1; i <= 256; ++i)
        ASSERT_NEAR(At(runs[1], t, i), At(runs[0], t, i), 1e-3f * (1 + std::fabs(At(runs[0], t, i))))
            << t << " " << i;
  }
}

// A point diffractor at x = 0.75 m (trace 16), 0.5 m deep, in a linear
// gradient v = 0.1 + 0.1 z m/ms (100 m/s at the surface, 150 m/s at the
// diffractor): the one-way time from the surface point at distance r is
// acosh(1 + k^2 r^2 / (2 v0 v(z))) / k, k = 0.1 / ms. The curved rays of the
// gradient raster bring the hyperbola back to its place; a constant 100 m/s
// (straight rays) puts it about 0.1 m higher.
TEST_F(PrestackCurvedRayTest, ADiffractorInAGradientMediumFocusesAtItsPlace) {
  const double v0 = 0.1, k = 0.1, xd = 0.75, zd = 0.5;
  const auto oneWay = [&](double x) {
    const double r2 = (x - xd) * (x - xd) + zd * zd;
    return std::acosh(1 + k * k * r2 / (2 * v0 * (v0 + k * zd))) / k;
  };
  MakeInput({.Samples = 256,
             .Traces = 31,
             .TraceIncrement = 0.05f,
             .TimeIncrement = 0.1f,
             .Sample = [&](int t, int i) {
               return 1000.0f * Ricker((i - 1) * 0.1 - 2 * oneWay((t - 1) * 0.05), 2.0);
             }});
  // The raster's samples are depths of 0.1 m: 100 m/s + 100 m/s per metre.
  ProjectNameInputs.SecondDataFileName = WriteProfile(RawFolder(), "VEL.DAT",
                                                      {.Samples = 256,
                                                       .Traces = 31,
                                                       .TraceIncrement = 0.05f,
                                                       .TimeIncrement = 0.1f,
                                                       .Sample = [](int, int i) { return 100.0f + 10.0f * (i - 1); }});
  for (int option1 : {2, 3}) {
    SCOPED_TRACE(option1 == 2 ? "curved ray fast" : "curved ray slow");
    const std::vector<TTraceCopy> out = Run(option1);
    ASSERT_EQ(out.size(), 31u);
    const TPeak peak = Brightest(out, 256);
    EXPECT_NEAR(peak.Trace, 16, 1);
    EXPECT_NEAR(peak.Sample, 128.5, 4); // 0.5 m of 0..1 m, within 0.016 m
  }
  LoadInput(RawFolder() + "/LINE1.DAT");
  const TPeak straight = Brightest(Migrate({.Option5 = 1, .MaxDepth = 1}), 256);
  EXPECT_NEAR(straight.Trace, 16, 1);
  EXPECT_LT(straight.Sample, 128.5 - 15);
}

TEST(PrestackGeometry, AFreshRunSeesASurfaceLineAfterABoreholeLine) {
  std::vector<TPrestackTrace> borehole(4);
  for (int k = 1; k <= 3; ++k)
    borehole[static_cast<std::size_t>(k)] = {k, 0, 0, 0, 5, 0, 1.0 * k};
  const TPrestackGeometry b = ClassifyPrestackGeometry(borehole, 2, 0, 1, 0);
  EXPECT_TRUE(b.ReceiversAlongDepth);
  EXPECT_FALSE(b.ShotsAlongDepth);
  EXPECT_DOUBLE_EQ(b.Receiver[3], 3.0);
  std::vector<TPrestackTrace> surface(4);
  for (int k = 1; k <= 3; ++k)
    surface[static_cast<std::size_t>(k)] = {1, 0, 0, 0, 1.0 * k, 0, 0};
  const TPrestackGeometry s = ClassifyPrestackGeometry(surface, 2, 0, 1, 0);
  EXPECT_FALSE(s.ReceiversAlongDepth);
  EXPECT_DOUBLE_EQ(s.XMin, 0);
  EXPECT_DOUBLE_EQ(s.XMax, 3);
}

} // namespace
