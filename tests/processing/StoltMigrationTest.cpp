// The 3D fk array and the Stolt migrations: the volume reader's padding and
// line bookkeeping, its memory question and size limit, the mapping's
// invariants, a point diffractor focused (and compared with the Kirchhoff
// summation), the refusals, and the 3D step with its semblance weighting.
#include "TraceEditFixture.h"

#include "datafile/FlowList.h"
#include "processing/Fk3DArray.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/FkWorkArray.h"
#include "processing/StoltMapping.h"
#include "processing/TraceLoopWorkers.h"
#include "support/Fnv1a.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace traceedittest;
using platform::Dialogs;

namespace {

constexpr double kPi = 3.14159265358979323846;

float Ricker(double t, double f) {
  const double a = kPi * f * t;
  return static_cast<float>((1 - 2 * a * a) * std::exp(-a * a));
}

// A point diffractor at trace 101 and depth 0.5 m, 0.1 m per time unit
// (100 m/s on the fixture's ms profiles), traces 0.01 m apart (fine enough
// that no dip of the hyperbola is aliased), 0.1 samples: its apex lies at
// sample 101.
float Diffractor(int t, int i) {
  const double x = (t - 101) * 0.01, z = 0.5, v = 0.1;
  const double arrival = 2 * std::sqrt(z * z + x * x) / v;
  return 1000.0f * Ricker((i - 1) * 0.1 - arrival, 1.0);
}

class StoltMigrationTest : public TraceEditProject {
protected:
  void TearDown() override {
    FkWork = TFkWorkGlobals{};
    Fk3D = TFk3DGlobals{};
    FkMemoryHooks = TFkMemoryHooks{};
    TraceEditProject::TearDown();
  }
  TRunResult Migrate(const std::string& step, float velocity, float start = 0, float end = 1e9,
                     int option1 = 0, int option2 = 0, float scaling = 1) {
    SetStep(step);
    StepGlobals.StepDialogCode = 0;
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepOption1 = option1;
    StepGlobals.StepOption2 = option2;
    StepGlobals.StepFilterValue1 = scaling;
    StepGlobals.StepFilterValue2 = velocity;
    StepGlobals.StepFilterValue3 = start;
    StepGlobals.StepFilterValue4 = end;
    TRunResult r;
    bool ownScale = false;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    EXPECT_TRUE(r.Found) << step;
    return r;
  }
  static double WindowEnergy(const std::vector<TTraceCopy>& p, int trace, int sample) {
    double e = 0;
    for (int t = trace - 2; t <= trace + 2; ++t)
      for (int i = sample - 6; i <= sample + 6; ++i)
        e += std::pow(p[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], 2);
    return e;
  }
  // A 3D file: `lines` lines of `traces` traces, the ensemble number of
  // line y being ensembles[y - 1].
  std::string Make3D(int lines, int traces, int samples, std::vector<int> ensembles,
                     std::function<float(int x, int y, int i)> sample) {
    const std::string data = MakeInput(
        {.Samples = samples,
         .Traces = lines * traces,
         .Sample = [=](int t, int i) { return sample((t - 1) % traces + 1, (t - 1) / traces + 1, i); },
         .Trace =
             [=](int t, TTraceHeaderRecord& h) {
               h.EnsembleNumber = ensembles[static_cast<std::size_t>((t - 1) / traces)];
             }});
    Header.ParameterFileName = ParameterFileNameOf(data);
    ReadFileHeaderRecord(1, 0, 0);
    Header.LineIncrement = 0.5f;
    Header.OutputParameterFileName = Header.ParameterFileName;
    EXPECT_TRUE(WriteFileHeaderRecord(false));
    LoadInput(data);
    return data;
  }
  // |analytic signal| of samples[1..n], by a direct DFT.
  static std::vector<double> Envelope(const std::vector<float>& samples) {
    const std::size_t n = samples.size() - 1;
    std::vector<std::complex<double>> spectrum(n);
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t i = 0; i < n; ++i)
        spectrum[k] += static_cast<double>(samples[i + 1]) * std::polar(1.0, -2 * kPi * k * i / n);
    std::vector<double> envelope(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      std::complex<double> z = spectrum[0];
      for (std::size_t k = 1; k < n; ++k) {
        const double weight = k < n / 2 ? 2 : (k == n / 2 ? 1 : 0);
        z += weight * spectrum[k] * std::polar(1.0, 2 * kPi * k * i / n);
      }
      envelope[i + 1] = std::abs(z) / n;
    }
    return envelope;
  }
  static std::vector<std::string> History() {
    std::vector<std::string> names;
    for (const auto& e : Header.ProcessingFlow)
      if (StepRecordUsed(e)) names.push_back(StepRecordName(e));
    return names;
  }
};

// Zero-mean along time, and nothing on the Nyquist line of the padded four
// lines (1 - 2 + 1 = 0) or of the 128 positions: the transforms lose nothing.
float Volume(int, int y, int i) {
  const float line = y == 2 ? 2.0f : 1.0f;
  return line * static_cast<float>(100 * std::sin(2 * kPi * 7 * (i - 1) / 512.0));
}

} // namespace

TEST_F(StoltMigrationTest, AVolumeIsPaddedToPowersOfTwoAndComesBackFromItsTransform) {
  Make3D(3, 100, 512, {4, 9, 4}, Volume);
  float maxAmplitude = 0, df = 0, dkx = 0, dky = 0, dt = 0;
  std::int32_t nt = 0, nx = 0, ny = 0;
  bool failed = true;
  ReadVolumeIntoFkArray3D(1, 512, 1, 100, 1, 3, 0, maxAmplitude, df, dkx, dky, dt, nt, nx, ny, failed,
                          ProcessingStatus.Memo1, false, kFkReadPlain);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  EXPECT_EQ(nt, 512);
  EXPECT_EQ(nx, 128);
  EXPECT_EQ(ny, 4);
  EXPECT_FLOAT_EQ(dky, 1000.0f / (4 * 500));
  EXPECT_GT(maxAmplitude, 0);
  TransformFkArray3DInverse(maxAmplitude, nt, nx, ny, ProcessingStatus.Memo1, failed, false);
  const TFk3DArray& a = Fk3D.FK3DArray;
  double worst = 0, padding = 0;
  for (int i = 1; i <= 512; i += 5)
    for (int x = 1; x <= 128; x += 3)
      for (int y = 1; y <= 4; ++y) {
        const float expected = (x <= 100 && y <= 3) ? Volume(x, y, i) : 0.0f;
        worst = std::max(worst, static_cast<double>(std::fabs(a(i, x, 2 * y - 1) - expected)));
        if (x > 100 || y > 3) padding = std::max(padding, std::fabs(static_cast<double>(a(i, x, 2 * y - 1))));
      }
  EXPECT_LT(worst, 1e-2) << "the third line follows a change of the ensemble number back to 4";
  EXPECT_LT(padding, 1e-2);
}

TEST_F(StoltMigrationTest, LinesOfEqualEnsembleNumberAreReadAsOneAndSamplesAreClipped) {
  const auto wave = [](int i) { return 40000 * std::sin(2 * kPi * 2 * (i - 1) / 16.0); };
  // Four stored lines of 8 traces, two by two of one ensemble number: two
  // lines of 16 traces.
  Make3D(4, 8, 16, {3, 3, 5, 5}, [&](int, int, int i) { return static_cast<float>(wave(i)); });
  float maxAmplitude = 0, df = 0, dkx = 0, dky = 0, dt = 0;
  std::int32_t nt = 0, nx = 0, ny = 0;
  bool failed = true;
  ReadVolumeIntoFkArray3D(1, 16, 1, 16, 1, 2, 0, maxAmplitude, df, dkx, dky, dt, nt, nx, ny, failed,
                          ProcessingStatus.Memo1, false, kFkReadPlain);
  ASSERT_FALSE(failed);
  TransformFkArray3DInverse(maxAmplitude, nt, nx, ny, ProcessingStatus.Memo1, failed, false);
  const TFk3DArray& a = Fk3D.FK3DArray;
  for (int i = 1; i <= 16; ++i) {
    const double clipped = std::clamp(wave(i), -32760.0, 32760.0);
    for (int x : {1, 12, 16})
      for (int y : {1, 2})
        EXPECT_NEAR(a(i, x, 2 * y - 1), clipped, 0.5) << i << " " << x << " " << y;
  }
}

TEST_F(StoltMigrationTest, TheMemoryQuestionAndTheSizeLimitStopTheRead) {
  Make3D(3, 100, 512, {1, 2, 3}, Volume);
  FkMemoryHooks.PhysicalMemoryBytes = [] { return std::uint64_t{1} << 20; };
  Dialogs::QueueAnswer(platform::mrNo);
  float maxAmplitude = 0, df = 0, dkx = 0, dky = 0, dt = 0;
  std::int32_t nt = 0, nx = 0, ny = 0;
  bool failed = false;
  ReadVolumeIntoFkArray3D(1, 512, 1, 100, 1, 3, 0, maxAmplitude, df, dkx, dky, dt, nt, nx, ny, failed,
                          ProcessingStatus.Memo1, false, kFkReadPlain);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText().rfind("needed memory of ", 0), 0u) << Dialogs::LastText();
  EXPECT_EQ(Fk3D.FK3DArray.Size(), 1u);
  FkMemoryHooks = TFkMemoryHooks{};
  ReadVolumeIntoFkArray3D(1, 40000, 1, 100, 1, 3, 0, maxAmplitude, df, dkx, dky, dt, nt, nx, ny, failed,
                          ProcessingStatus.Memo1, false, kFkReadPlain);
  EXPECT_TRUE(failed);
  EXPECT_EQ(Dialogs::LastText(), "max. number of 32500 samples exceeded");
  ReadVolumeIntoFkArray3D(1, 512, 5, 5, 1, 3, 0, maxAmplitude, df, dkx, dky, dt, nt, nx, ny, failed,
                          ProcessingStatus.Memo1, false, kFkReadPlain);
  EXPECT_TRUE(failed) << "a box of one trace position";
  EXPECT_FALSE(Dialogs::LastText().empty());
}

TEST_F(StoltMigrationTest, TheMappingKeepsZeroWavenumberAndARealSectionReal) {
  // A real random section in the fk array.
  MakeInput({.Samples = 64, .Traces = 32, .Sample = [](int t, int i) {
               return static_cast<float>(std::sin(t * 12.9898 + i * 78.233) * 43758.5453 -
                                         std::floor(std::sin(t * 12.9898 + i * 78.233) * 43758.5453) - 0.5);
             }});
  float maxAmplitude = 0, df = 0, dk = 0, dt = 0;
  std::int32_t nx = 0, nt = 0;
  bool stop = false;
  ReadSectionIntoFkArray(1, 32, 1, 64, 0, maxAmplitude, df, dk, dt, nx, nt, FkWork.FkWorkArray, stop,
                         ProcessingStatus.Memo1, false, kFkReadMigrationUnits);
  ASSERT_FALSE(stop);
  const TFkArray before = FkWork.FkWorkArray;
  StepGlobals.StepFilterValue2 = 0;
  EXPECT_FALSE(StoltMapFkArray(nx, nt, dt, dk, df));
  for (int r = 1; r <= nt; ++r)
    for (int c = 1; c <= 2 * nx; ++c)
      ASSERT_EQ(FkWork.FkWorkArray(r, c), before(r, c)) << "velocity 0 changes nothing";
  StepGlobals.StepFilterValue2 = 300;
  EXPECT_TRUE(StoltMapFkArray(nx, nt, dt, dk, df));
  for (int r = 2; r <= nt; ++r) {
    EXPECT_EQ(FkWork.FkWorkArray(r, 1), before(r, 1)) << "kx = 0, row " << r;
    EXPECT_EQ(FkWork.FkWorkArray(r, 2), before(r, 2));
  }
  // Every column is the mapping of that column alone (the array is mapped
  // in blocks of columns), at its lateral wavenumber |signed index| dk.
  const double v = StoltVelocity(), fd = 1.0 / (nt * static_cast<double>(dt));
  for (int c = 1; c <= nx; ++c) {
    std::vector<std::complex<float>> column(static_cast<std::size_t>(nt));
    for (int r = 1; r <= nt; ++r)
      column[static_cast<std::size_t>(r - 1)] = {before(r, 2 * c - 1), before(r, 2 * c)};
    const double kx = std::abs(c <= nx / 2 + 1 ? c - 1 : c - 1 - nx) * static_cast<double>(dk);
    StoltMapColumn(column, kx * kx, v, fd);
    for (int r = 1; r <= nt; ++r) {
      ASSERT_EQ(FkWork.FkWorkArray(r, 2 * c - 1), column[static_cast<std::size_t>(r - 1)].real()) << c << " " << r;
      ASSERT_EQ(FkWork.FkWorkArray(r, 2 * c), column[static_cast<std::size_t>(r - 1)].imag()) << c << " " << r;
    }
  }
  TransformFkArrayInverse(maxAmplitude, nx, nt, FkWork.FkWorkArray, ProcessingStatus.Memo1, stop);
  double real = 0, imaginary = 0;
  for (int r = 1; r <= nt; ++r)
    for (int c = 1; c <= nx; ++c) {
      real = std::max(real, std::fabs(static_cast<double>(FkWork.FkWorkArray(r, 2 * c - 1))));
      imaginary = std::max(imaginary, std::fabs(static_cast<double>(FkWork.FkWorkArray(r, 2 * c))));
    }
  EXPECT_GT(real, 0.05);
  EXPECT_LT(imaginary, 1e-5 * real * 100);
}

TEST_F(StoltMigrationTest, APointDiffractorFocusesAtItsApexLikeTheKirchhoffSummation) {
  MakeInput(
      {.Samples = 256, .Traces = 201, .TraceIncrement = 0.01f, .TimeIncrement = 0.1f, .Sample = Diffractor});
  const std::string input = Header.DataFileNames[1];
  const std::vector<TTraceCopy> in = ReadProfile(input);
  LoadInput(input);
  Migrate("fk migration (Stolt)", 100, 0, 1e9, 0, 0, 2);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> stolt = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(stolt.size(), 201u);
  EXPECT_GE(WindowEnergy(stolt, 101, 101), 10 * WindowEnergy(in, 101, 101));
  int trace = 0, sample = 0;
  float best = -1;
  for (std::size_t t = 0; t < stolt.size(); ++t)
    for (int i = 1; i <= 256; ++i)
      if (std::fabs(stolt[t].Samples[static_cast<std::size_t>(i)]) > best) {
        best = std::fabs(stolt[t].Samples[static_cast<std::size_t>(i)]);
        trace = static_cast<int>(t) + 1;
        sample = i;
      }
  EXPECT_LE(std::abs(trace - 101), 1);
  EXPECT_LE(std::abs(sample - 101), 1);
  EXPECT_EQ(StepRecordName(Header.ProcessingFlow[0]), "fk migration (Stolt)");

  LoadInput(input);
  SetStep("Kirchhoff migration");
  StepGlobals.StepDialogCode = 0;
  StepGlobals.ProcessingLabel = 4;
  StepGlobals.StepFilterValue1 = 201;
  StepGlobals.StepFilterValue2 = 100;
  StepGlobals.StepFilterValue3 = 0;
  StepGlobals.StepFilterValue4 = 25.4f;
  TRunResult k;
  bool ownScale = false;
  RunFilterStep(k.Abort, ProcessingStatus.CancelRequested, k.Found, true, true, ownScale, nullptr, nullptr,
                nullptr);
  const std::vector<TTraceCopy> kirchhoff = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(kirchhoff.size(), 201u);
  // The summation works on time-differentiated traces, so the two wavelets
  // differ in phase: their envelopes are compared.
  double sk = 0, ss = 0, skk = 0;
  for (int t = 99; t <= 103; ++t) {
    const std::vector<double> a = Envelope(stolt[static_cast<std::size_t>(t - 1)].Samples);
    const std::vector<double> b = Envelope(kirchhoff[static_cast<std::size_t>(t - 1)].Samples);
    for (int i = 95; i <= 107; ++i) {
      sk += a[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(i)];
      ss += a[static_cast<std::size_t>(i)] * a[static_cast<std::size_t>(i)];
      skk += b[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(i)];
    }
  }
  EXPECT_GE(sk / std::sqrt(ss * skk), 0.9);
}

TEST_F(StoltMigrationTest, TheMigratedSectionEqualsTheNumpyTranscription) {
  // data/stolt_reference.txt, written by data/make_stolt_reference.py.
  MakeInput({.Samples = 16, .Traces = 8, .TraceIncrement = 0.5f, .Sample = [](int x, int t) {
               return static_cast<float>(std::sin(0.9 * t + 1.7 * x) + std::cos(0.4 * t * x) / (1 + 0.1 * t));
             }});
  Migrate("fk migration (Stolt)", 370);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 8u);
  std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/processing/data/stolt_reference.txt");
  int trace = 0, sample = 0, lines = 0;
  double value = 0;
  while (in >> trace >> sample >> value) {
    ++lines;
    EXPECT_NEAR(out[static_cast<std::size_t>(trace - 1)].Samples[static_cast<std::size_t>(sample)], value,
                1e-5)
        << trace << " " << sample;
  }
  EXPECT_EQ(lines, 128);
}

TEST_F(StoltMigrationTest, MoreThan65000EnsemblesAreRefused) {
  MakeInput(
      {.Samples = 2, .Traces = 65001, .Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t; }});
  Migrate("fk migration (Stolt)", 100, 0, 1e9, 1);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(Dialogs::LastText(), "number of ensembles too big");
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(StoltMigrationTest, TheThreeDMappingReportsEveryTenthWavenumberAndStopsAtCancel) {
  Make3D(
      64, 2, 16,
      [] {
        std::vector<int> e(64);
        for (int y = 0; y < 64; ++y)
          e[static_cast<std::size_t>(y)] = y + 1;
        return e;
      }(),
      [](int x, int y, int i) { return static_cast<float>(std::sin(0.7 * i + 0.3 * x + 0.2 * y)); });
  float maxAmplitude = 0, df = 0, dkx = 0, dky = 0, dt = 0;
  std::int32_t nt = 0, nx = 0, ny = 0;
  bool failed = true;
  ReadVolumeIntoFkArray3D(1, 16, 1, 2, 1, 64, 0, maxAmplitude, df, dkx, dky, dt, nt, nx, ny, failed,
                          ProcessingStatus.Memo1, false, kFkReadMigrationUnits);
  ASSERT_FALSE(failed) << Dialogs::LastText();
  ASSERT_EQ(ny, 64);
  const TFk3DArray before = Fk3D.FK3DArray;
  StepGlobals.StepFilterValue2 = 100;
  std::vector<std::string> reports;
  ProcessingStatus.OnProcessMessages = [&] {
    reports.push_back(ProcessingStatus.Memo1.Lines().back());
    ProcessingStatus.CancelRequested = true;
  };
  ASSERT_TRUE(MigrateStolt3DPerKy(nt, nx, ny, dt, dkx, dky, df, ProcessingStatus.Memo1));
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  ASSERT_EQ(reports, std::vector<std::string>{"perform migration for ky: 10 of 32 data points"});
  // y columns of index 10 upward (positions 11.. and their mirrors) kept
  // their values; index 9 was mapped.
  const TFk3DArray& a = Fk3D.FK3DArray;
  bool kept = true, mapped = false;
  for (int r = 1; r <= nt; ++r)
    for (int x = 1; x <= nx; ++x) {
      kept = kept && a(r, x, 2 * 11 - 1) == before(r, x, 2 * 11 - 1) &&
             a(r, x, 2 * 55 - 1) == before(r, x, 2 * 55 - 1);
      mapped = mapped || a(r, x, 2 * 10 - 1) != before(r, x, 2 * 10 - 1);
    }
  EXPECT_TRUE(kept);
  EXPECT_TRUE(mapped);
}

TEST_F(StoltMigrationTest, RefusalsLeaveNoOutput) {
  struct TCase {
    double Start;
    float Velocity;
    const char* Message;
  };
  for (const TCase& c : {TCase{0, 0, "velocity smaller/equal 0"}, TCase{0, -3, "velocity smaller/equal 0"},
                         TCase{2, 100, "start time within fileheader must be 0"}}) {
    for (const char* step : {"fk migration (Stolt)", "3D-fk migration"}) {
      MakeInput({.Samples = 32, .Traces = 16, .StartTime = c.Start});
      Dialogs::Reset();
      Dialogs::EnableTestMode();
      Migrate(step, c.Velocity);
      EXPECT_TRUE(ProcessingStatus.CancelRequested) << step;
      EXPECT_EQ(Dialogs::LastText(), c.Message) << step;
      EXPECT_TRUE(ProcFiles().empty()) << step;
      ProcessingStatus.CancelRequested = false;
    }
  }
}

TEST_F(StoltMigrationTest, EnsemblesAreMigratedApartAndASingleTraceOneIsCopied) {
  MakeInput({.Samples = 64,
             .Traces = 9,
             .Sample = [](int t, int i) { return static_cast<float>(t * 10 + i % 5); },
             .Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t == 9 ? 2 : 1; }});
  Migrate("fk migration (Stolt)", 100, 0, 1e9, 1);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 9u);
  for (int i = 1; i <= 64; ++i)
    EXPECT_EQ(out[8].Samples[static_cast<std::size_t>(i)], 90.0f + i % 5) << "ensemble 2 has one trace";
}

TEST_F(StoltMigrationTest, TheWeightedThreeDStepRecordsTheSemblanceFirstAndLeavesNoScratchFiles) {
  Make3D(4, 16, 64, {1, 2, 3, 4}, [](int x, int y, int i) {
    return static_cast<float>(100 * std::sin(2 * kPi * 5 * (i - 1) / 64.0) * (1 + 0.1 * x + 0.2 * y));
  });
  Migrate("3D-fk migration", 100, 2, 0, 0, 1);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 64u);
  EXPECT_EQ(History(), (std::vector<std::string>{"3D-semblance", "3D-fk migration"}));
  EXPECT_EQ(+Header.ProcessingFlow[1].Options[2], 1);
  // Twice the 64 samples of a trace.
  EXPECT_EQ(+Header.ProcessingFlow[1].Options[3], 128);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("DUMMYDA1.DAT")));
  for (const std::string& f : ProcFiles())
    EXPECT_EQ(f.find("DUMMY"), std::string::npos) << f;
  EXPECT_EQ(ProcFiles().size(), 2u);
}

// The migration on the pool (the passes and the mapping; the threshold is
// set so low that this section takes it) writes the bytes of one thread for
// 1, 2 and 4 workers, and the bytes one worker wrote when the mapping came
// to interpolate between frequency samples (the digest was taken from that
// version on this section; the earlier one, of the nearest sample, was
// taken before the mapping ran on the pool and the blocks were read ahead).
TEST_F(StoltMigrationTest, OneTwoAndFourWorkersWriteTheSameBytesAsBefore) {
  MakeInput({.Samples = 400, .Traces = 300, .TraceIncrement = 0.01f, .TimeIncrement = 0.1f,
             .Sample = [](int t, int i) { return Diffractor(t, i) + Diffractor(t + 60, i + 90) * 0.5f; }});
  const std::string input = Header.DataFileNames[1];
  std::vector<std::uint64_t> digests;
  for (const int workers : {1, 2, 4}) {
    SetTraceLoopWorkerCount(workers);
    SetFkPassParallelThreshold(0);
    LoadInput(input);
    Migrate("fk migration (Stolt)", 100, 0, 1e9, 0, 0, 1.5f);
    ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
    const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
    ASSERT_EQ(out.size(), 300u);
    std::uint64_t h = testsupport::kFnv1aStart;
    for (const TTraceCopy& trace : out)
      h = testsupport::Fnv1a(&trace.Samples[1], 400 * sizeof(float), h);
    digests.push_back(h);
  }
  SetTraceLoopWorkerCount(0);
  SetFkPassParallelThreshold(kFkPassParallelThreshold);
  EXPECT_EQ(digests[1], digests[0]);
  EXPECT_EQ(digests[2], digests[0]);
  EXPECT_EQ(digests[0], 8062341804750729245ull) << std::hex << digests[0];
}

namespace {

// A line of one point diffractor at (x0, t0): a Ricker wavelet of peak
// frequency f along the closed-form hyperbola t = sqrt(t0² + 4 (x - x0)² / v²)
// (zero-offset, two-way times), traces dx and samples dt apart from 0.
struct TDiffractorLine {
  int Traces, Samples;
  double Dx, Dt, Frequency, Velocity, X0, T0;
  float Sample(int t, int i) const {
    const double x = (t - 1) * Dx, arrival = std::sqrt(T0 * T0 + 4 * (x - X0) * (x - X0) / (Velocity * Velocity));
    return 1000.0f * Ricker((i - 1) * Dt - arrival, Frequency);
  }
};

// The share of a migrated section's energy within +-hx (distance) and +-ht
// (time) of (x0, t0).
double FocusedShare(const std::vector<TTraceCopy>& p, const TDiffractorLine& l, double hx, double ht) {
  double inside = 0, all = 0;
  for (std::size_t t = 0; t < p.size(); ++t)
    for (int i = 1; i <= l.Samples; ++i) {
      const double e = std::pow(static_cast<double>(p[t].Samples[static_cast<std::size_t>(i)]), 2);
      all += e;
      if (std::fabs(static_cast<double>(t) * l.Dx - l.X0) <= hx + 1e-9 &&
          std::fabs((i - 1) * l.Dt - l.T0) <= ht + 1e-9)
        inside += e;
    }
  return all > 0 ? inside / all : 0;
}

} // namespace

// A radar line (0.05 m, 0.2 ns, 250 MHz, 0.1 m/ns) and a seismic section
// (12.5 m, 4 ms, 25 Hz, 2000 m/s), each diffractor on a line of its own:
// with the dialog's scaling factor 1 the migrated energy gathers about the
// apex. A transform no longer than the trace wraps the stretched late
// energy round in time, and the nearest frequency sample smears steep
// limbs: the radar line kept some 47 % and 21 % of it there, the seismic
// section 52 % and 26 % (the old scheme transcribed in numpy).
TEST_F(StoltMigrationTest, EachDiffractorsEnergyGathersAboutItsApex) {
  struct TCase {
    TDiffractorLine Line;
    const char* TimeUnit;
    float Velocity;
    double HalfWidth, HalfTime, Share;
  };
  const TCase cases[] = {
      {{400, 512, 0.05, 0.2, 0.25, 0.1, 6, 30}, "ns", 0.1f, 0.5, 4, 0.8},
      {{400, 512, 0.05, 0.2, 0.25, 0.1, 14, 60}, "ns", 0.1f, 0.5, 4, 0.8},
      {{1000, 1001, 12.5, 4, 0.025, 2, 332 * 12.5, 1000}, "ms", 2000, 125, 40, 0.9},
      {{1000, 1001, 12.5, 4, 0.025, 2, 666 * 12.5, 2000}, "ms", 2000, 125, 40, 0.9},
  };
  for (const TCase& c : cases) {
    const TDiffractorLine& l = c.Line;
    const std::string input = MakeInput({.Samples = l.Samples,
                                         .Traces = l.Traces,
                                         .TraceIncrement = static_cast<float>(l.Dx),
                                         .TimeIncrement = static_cast<float>(l.Dt),
                                         .Sample = [&l](int t, int i) { return l.Sample(t, i); }});
    Header.TimeDimension = c.TimeUnit;
    Header.DistanceDimension = "METER";
    Header.OutputParameterFileName = Header.ParameterFileName;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    LoadInput(input);
    Migrate("fk migration (Stolt)", c.Velocity);
    ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
    const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(l.Traces));
    // The output traces keep the input's length.
    EXPECT_EQ(Header.SamplesPerTrace, l.Samples);
    EXPECT_EQ(out[0].Samples.size(), static_cast<std::size_t>(l.Samples) + 1);
    const double share = FocusedShare(out, l, c.HalfWidth, c.HalfTime);
    EXPECT_GE(share, c.Share) << "diffractor at " << l.X0 << " / " << l.T0;
    std::printf("[ focus    ] %s diffractor at %g / %g: %.3f\n", c.TimeUnit, l.X0, l.T0, share);
  }
}

// The 3D form maps with the same interpolation: a volume of four equal
// radar lines holds only the y wavenumber 0, and the deeper diffractor
// gathers about its apex on every line as on the 2D line.
TEST_F(StoltMigrationTest, TheThreeDMigrationGathersADiffractorOnEveryLine) {
  const TDiffractorLine l{400, 512, 0.05, 0.2, 0.25, 0.1, 14, 60};
  Make3D(4, l.Traces, l.Samples, {1, 2, 3, 4}, [&l](int x, int, int i) { return l.Sample(x, i); });
  Header.TimeDimension = "ns";
  Header.TraceIncrement = static_cast<float>(l.Dx);
  Header.TimeIncrement = static_cast<float>(l.Dt);
  Header.TimeRange = static_cast<float>(l.Samples * l.Dt);
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  LoadInput(Header.DataFileNames[1]);
  Migrate("3D-fk migration", 0.1f);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  EXPECT_EQ(+Header.ProcessingFlow[0].Options[3], 1024) << "twice the trace";
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 4u * 400u);
  for (int y = 0; y < 4; ++y) {
    const std::vector<TTraceCopy> line(out.begin() + y * 400, out.begin() + (y + 1) * 400);
    EXPECT_GE(FocusedShare(line, l, 0.5, 4), 0.8) << "line " << y + 1;
  }
}

// The time samples of the transform the 3D step records (option 4): twice
// the trace whatever the scaling factor below 2, the factor's length above
// it, and, where twice the trace would pass the largest transform, that
// largest one.
TEST_F(StoltMigrationTest, TheTransformIsAtLeastTwiceTheTrace) {
  struct TCase {
    int Samples;
    float Scaling;
    int Transform;
  };
  for (const TCase& c : {TCase{64, 1, 128}, TCase{64, 0.5f, 128}, TCase{64, 2, 128}, TCase{64, 3, 192},
                         TCase{100, 1.3f, 200}, TCase{20000, 1, 32768}}) {
    Make3D(2, 2, c.Samples, {1, 2},
           [](int x, int y, int i) { return static_cast<float>(std::sin(0.3 * i + x + y)); });
    Migrate("3D-fk migration", 100, 0, 1e9, 0, 0, c.Scaling);
    ASSERT_FALSE(ProcessingStatus.CancelRequested) << c.Samples << " " << Dialogs::LastText();
    // Recorded in a 16-bit option: 32768 as its unsigned value.
    EXPECT_EQ(static_cast<std::uint16_t>(Header.ProcessingFlow[0].Options[3]), c.Transform)
        << c.Samples << " x " << c.Scaling;
    EXPECT_EQ(Header.SamplesPerTrace, c.Samples);
  }
}
