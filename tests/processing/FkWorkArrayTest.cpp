// The fk work array: the section reader (window, padding, limits, refusals)
// and the unitary 2D transform pair. The forward transform is checked
// against numpy's fft2 (data/fk_reference.txt, written by
// data/make_fk_reference.py).
#include "datafile/FileHeader.h"
#include "model/HeaderState.h"
#include "model/ProcessingStatus.h"
#include "model/StepGlobals.h"
#include "platform/Dialogs.h"
#include "processing/FkWorkArray.h"
#include "processing/TraceLoopWorkers.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"
#include "support/Fnv1a.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The section the reference script transforms.
float ReferenceSample(int t, int x) { return static_cast<float>(std::sin(0.7 * t + 1.3 * x) + 0.1 * t * x); }

// A section as the transforms see it: a[t][x], t 1..nt, x 1..nx.
using TSection = std::vector<std::vector<double>>;

TSection MakeSection(int nt, int nx, double (*f)(int, int)) {
  TSection a(static_cast<std::size_t>(nt) + 1, std::vector<double>(static_cast<std::size_t>(nx) + 1, 0.0));
  for (int t = 1; t <= nt; ++t)
    for (int x = 1; x <= nx; ++x)
      a[t][x] = f(t, x);
  return a;
}

// What forward then inverse leaves of a real section: the section without
// its mean along time (per trace) and without its Nyquist wavenumber
// component (per sample); their common part was removed only once.
TSection WithoutRemovedComponents(const TSection& a, int nt, int nx) {
  std::vector<double> mean(static_cast<std::size_t>(nx) + 1, 0.0),
      nyquist(static_cast<std::size_t>(nt) + 1, 0.0);
  double both = 0;
  for (int t = 1; t <= nt; ++t)
    for (int x = 1; x <= nx; ++x) {
      const double sign = (x % 2 == 1) ? 1.0 : -1.0;
      mean[x] += a[t][x] / nt;
      nyquist[t] += sign * a[t][x] / nx;
      both += sign * a[t][x] / (nt * nx);
    }
  TSection r = a;
  for (int t = 1; t <= nt; ++t)
    for (int x = 1; x <= nx; ++x) {
      const double sign = (x % 2 == 1) ? 1.0 : -1.0;
      r[t][x] = a[t][x] - mean[x] - sign * nyquist[t] + sign * both;
    }
  return r;
}

void FillArray(TFkArray& a, const TSection& s, int nt, int nx) {
  ASSERT_TRUE(a.Create(1, nt, 1, 2 * nx));
  for (int t = 1; t <= nt; ++t)
    for (int x = 1; x <= nx; ++x)
      a(t, 2 * x - 1) = static_cast<float>(s[t][x]);
}

class FkWorkArrayTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    testsupport::ResetProfileGlobals();
    FkWork = TFkWorkGlobals{};
    HeaderState = THeaderState{};
    ProcessingStatus = TProcessingStatusChannel{};
    StepGlobals = TStepGlobals{};
  }

  // Writes a profile (header globals describe it) and makes it the input.
  std::string Input(int samples, int traces, std::function<float(int, int)> sample, float dt = 1.0f,
                    float dx = 0.5f, double startTime = 0) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir_.str();
    p.Samples = samples;
    p.Traces = traces;
    p.TimeIncrement = dt;
    p.TraceIncrement = dx;
    p.StartTime = startTime;
    p.Sample = std::move(sample);
    const std::string data = testsupport::WriteSyntheticProfile(p);
    Header.DataFileNames[1] = data;
    return data;
  }

  struct TRead {
    float MaxAmplitude = -1, Df = 0, Dk = 0, Dt = 0;
    std::int32_t Nx = 0, Nt = 0;
    bool Failed = false;
  };
  TRead Read(int firstTrace, int lastTrace, int firstSample, int lastSample, int mode = kFkReadPlain,
             bool taper = false) {
    TRead r;
    ReadSectionIntoFkArray(firstTrace, lastTrace, firstSample, lastSample, 0, r.MaxAmplitude, r.Df, r.Dk,
                           r.Dt, r.Nx, r.Nt, FkWork.FkWorkArray, r.Failed, ProcessingStatus.Memo1, taper,
                           mode);
    return r;
  }

  testsupport::TempDir dir_;
};

TEST_F(FkWorkArrayTest, ForwardTransformMatchesNumpyFft2) {
  const int nt = 8, nx = 4;
  TFkArray a;
  ASSERT_TRUE(a.Create(1, nt, 1, 2 * nx));
  for (int t = 1; t <= nt; ++t)
    for (int x = 1; x <= nx; ++x)
      a(t, 2 * x - 1) = ReferenceSample(t, x);
  float maxAmplitude = 0;
  std::int32_t tx = nx, ts = nt;
  bool stop = true;
  TransformFkArrayForward(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
  EXPECT_FALSE(stop);

  std::ifstream in(std::string(KORVEX_SOURCE_DIR) + "/tests/processing/data/fk_reference.txt");
  ASSERT_TRUE(in.good());
  int row = 0, pair = 0, lines = 0;
  double re = 0, im = 0, largest = 0;
  while (in >> row >> pair >> re >> im) {
    ++lines;
    EXPECT_NEAR(a(row, 2 * pair - 1), re, 2e-6) << row << " " << pair;
    EXPECT_NEAR(a(row, 2 * pair), im, 2e-6) << row << " " << pair;
    largest = std::max(largest, std::hypot(re, im));
  }
  EXPECT_EQ(lines, nt * nx);
  EXPECT_NEAR(maxAmplitude, largest, 1e-5);
}

// Forward then inverse gives the section back, except its time mean and
// its Nyquist wavenumber component; each pass is unitary.
TEST_F(FkWorkArrayTest, RoundTripKeepsAllButTheRemovedComponents) {
  const int nt = 64, nx = 16;
  const TSection s =
      MakeSection(nt, nx, [](int t, int x) { return std::cos(0.37 * t * x) + 0.05 * t - 0.2 * x; });
  TFkArray a;
  FillArray(a, s, nt, nx);
  float maxAmplitude = 0;
  std::int32_t tx = nx, ts = nt;
  bool stop = false;
  TransformFkArrayForward(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
  EXPECT_GT(maxAmplitude, 0);
  for (int x = 1; x <= 2 * nx; ++x)
    EXPECT_EQ(a(1, x), 0.0f) << "zero frequency removed";
  for (int t = 1; t <= nt; ++t) {
    EXPECT_EQ(a(t, nx + 1), 0.0f) << "Nyquist wavenumber removed";
    EXPECT_EQ(a(t, nx + 2), 0.0f);
  }
  TransformFkArrayInverse(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
  EXPECT_EQ(maxAmplitude, 0.0f);
  const TSection expected = WithoutRemovedComponents(s, nt, nx);
  for (int t = 1; t <= nt; ++t)
    for (int x = 1; x <= nx; ++x) {
      EXPECT_NEAR(a(t, 2 * x - 1), expected[t][x], 2e-5) << t << " " << x;
      EXPECT_NEAR(a(t, 2 * x), 0.0, 2e-5);
    }
}

// The passes keep the bytes they had before their columns ran eight to a
// vector and the pool took whole passes: digests of the spectrum, its
// largest magnitude and the section back, on one worker and on four, of a
// section with rows of zeros (left out of the row transforms), a trace of
// zeros and the zeroed Nyquist column (left out of the column transforms).
TEST_F(FkWorkArrayTest, ThePassesKeepTheirBytes) {
  const int nt = 256, nx = 128;
  const TSection s = MakeSection(nt, nx, [](int t, int x) {
    if ((t >= 100 && t <= 111) || x == 20) return 0.0;
    return std::sin(0.07 * t * x) + 0.003 * t * x - 0.2;
  });
  const auto digest = [](const TFkArray& a, int rows, int columns, std::uint64_t h) {
    for (int t = 1; t <= rows; ++t)
      for (int x = 1; x <= columns; ++x) {
        const float v = a(t, x);
        h = testsupport::Fnv1a(&v, sizeof v, h);
      }
    return h;
  };
  for (const int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    SetTraceLoopWorkerCount(workers);
    SetFkPassParallelThreshold(workers > 1 ? 0 : kFkPassParallelThreshold);
    TFkArray a;
    FillArray(a, s, nt, nx);
    float maxAmplitude = 0;
    std::int32_t tx = nx, ts = nt;
    bool stop = false;
    TransformFkArrayForward(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
    std::uint32_t largest = 0;
    std::memcpy(&largest, &maxAmplitude, sizeof largest);
    const std::uint64_t spectrum = digest(a, nt, 2 * nx, testsupport::kFnv1aStart);
    TransformFkArrayInverse(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
    const std::uint64_t section = digest(a, nt, 2 * nx, testsupport::kFnv1aStart);
    SetTraceLoopWorkerCount(0);
    SetFkPassParallelThreshold(kFkPassParallelThreshold);
    ASSERT_FALSE(stop);
    EXPECT_EQ(spectrum, 0x33f8e8b75279c97cull);
    EXPECT_EQ(largest, 0x44be23d6u);
    EXPECT_EQ(section, 0x67cd173d699462abull);
  }
}

// The passes give the same bytes on four workers as on one (sections of
// the threshold lets this small one go to the pool).
TEST_F(FkWorkArrayTest, FourWorkersGiveTheBytesOfOne) {
  const int nt = 128, nx = 64;
  const TSection s = MakeSection(nt, nx, [](int t, int x) { return std::sin(0.11 * t * x) + 0.01 * t * x; });
  std::vector<std::vector<float>> spectra, sections;
  for (const int workers : {1, 4}) {
    SetTraceLoopWorkerCount(workers);
    SetFkPassParallelThreshold(0);
    TFkArray a;
    FillArray(a, s, nt, nx);
    float maxAmplitude = 0;
    std::int32_t tx = nx, ts = nt;
    bool stop = false;
    const auto copy = [&a, nt, nx] {
      std::vector<float> v;
      for (int t = 1; t <= nt; ++t)
        for (int x = 1; x <= 2 * nx; ++x)
          v.push_back(a(t, x));
      return v;
    };
    TransformFkArrayForward(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
    spectra.push_back(copy());
    TransformFkArrayInverse(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
    sections.push_back(copy());
  }
  SetTraceLoopWorkerCount(0);
  SetFkPassParallelThreshold(kFkPassParallelThreshold);
  ASSERT_EQ(spectra[0].size(), spectra[1].size());
  EXPECT_EQ(std::memcmp(spectra[0].data(), spectra[1].data(), spectra[0].size() * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(sections[0].data(), sections[1].data(), sections[0].size() * sizeof(float)), 0);
}

// A dipping plane wave of frequency bin 3 and wavenumber bin 5 lands in the
// two conjugate cells of the spectrum, with the increments of the profile.
TEST_F(FkWorkArrayTest, DippingPlaneWaveLandsAtItsFrequencyAndWavenumber) {
  const int nt = 64, nx = 32, kf = 3, kk = 5;
  Input(nt, nx, [&](int x, int t) {
    return static_cast<float>(std::cos(2 * kPi * (kf * (t - 1.0) / nt - kk * (x - 1.0) / nx)));
  });
  const TRead r = Read(1, nx, 1, nt);
  ASSERT_FALSE(r.Failed);
  EXPECT_EQ(r.Nt, nt);
  EXPECT_EQ(r.Nx, nx);
  EXPECT_FLOAT_EQ(r.Df, 1000.0f / (64 * 1.0f)) << "MHz for a ns profile";
  EXPECT_FLOAT_EQ(r.Dk, 1000.0f / (32 * 500.0f)) << "cycles per metre";
  EXPECT_FLOAT_EQ(r.Dt, 1.0f);
  const TFkArray& a = FkWork.FkWorkArray;
  const float peak = std::sqrt(static_cast<float>(nt * nx)) / 2;
  EXPECT_NEAR(r.MaxAmplitude, peak, 1e-3);
  // exp(+i...) transform: frequency +kf pairs with wavenumber -kk.
  const auto magnitude = [&](int row, int pair) {
    return std::hypot(a(row, 2 * pair - 1), a(row, 2 * pair));
  };
  EXPECT_NEAR(magnitude(kf + 1, nx - kk + 1), peak, 1e-3);
  EXPECT_NEAR(magnitude(nt - kf + 1, kk + 1), peak, 1e-3);
  double elsewhere = 0;
  for (int row = 1; row <= nt; ++row)
    for (int pair = 1; pair <= nx; ++pair)
      if (!(row == kf + 1 && pair == nx - kk + 1) && !(row == nt - kf + 1 && pair == kk + 1))
        elsewhere = std::max<double>(elsewhere, magnitude(row, pair));
  EXPECT_LT(elsewhere, 1e-3);
}

// The window is padded to powers of two: the traces after the last are
// zero, the samples after the last are data up to the padded end as far as
// the traces reach.
TEST_F(FkWorkArrayTest, WindowIsPaddedWithZeroTracesAndRealSamples) {
  const int samples = 120, traces = 40;
  Input(samples, traces, [](int t, int i) { return static_cast<float>(std::sin(0.1 * i * t) + 0.01 * t); });
  const TRead r = Read(3, 32, 5, 104); // 30 traces, 100 samples
  ASSERT_FALSE(r.Failed);
  EXPECT_EQ(r.Nt, 128);
  EXPECT_EQ(r.Nx, 32);
  EXPECT_EQ(FkWork.FkWindowFirstTrace, 3);
  EXPECT_EQ(FkWork.FkWindowLastTrace, 34);
  EXPECT_EQ(FkWork.FkWindowFirstSample, 5);
  EXPECT_EQ(FkWork.FkWindowLastSample, 132);
  EXPECT_EQ(HeaderState.SavedSamples, samples);
  EXPECT_EQ(HeaderState.SavedTraces, traces);

  float m = 0;
  std::int32_t nx = r.Nx, nt = r.Nt;
  bool stop = false;
  TransformFkArrayInverse(m, nx, nt, FkWork.FkWorkArray, ProcessingStatus.Memo1, stop);
  TSection padded(129, std::vector<double>(33, 0.0));
  for (int row = 1; row <= 128; ++row)
    for (int x = 1; x <= 30; ++x) {
      const int sample = 5 + row - 1, trace = 3 + x - 1;
      if (sample <= samples) padded[row][x] = std::sin(0.1 * sample * trace) + 0.01 * trace;
    }
  const TSection expected = WithoutRemovedComponents(padded, 128, 32);
  for (int row = 1; row <= 128; ++row)
    for (int x = 1; x <= 32; ++x)
      EXPECT_NEAR(FkWork.FkWorkArray(row, 2 * x - 1), expected[row][x], 2e-5) << row << " " << x;
}

TEST_F(FkWorkArrayTest, InvalidWindowsFailWithoutAMessage) {
  Input(16, 8, nullptr);
  TRead r = Read(0, 4, 1, 8);
  EXPECT_FALSE(r.Failed);
  EXPECT_EQ(FkWork.FkWindowFirstTrace, 1) << "first trace 0 is read as 1";
  EXPECT_EQ(r.Nx, 4);
  r = Read(4, 4, 1, 8);
  EXPECT_TRUE(r.Failed) << "last trace equal to first";
  r = Read(1, 4, 8, 8);
  EXPECT_TRUE(r.Failed) << "last sample equal to first";
  Header.TimeIncrement = 0;
  r = Read(1, 4, 1, 8);
  EXPECT_TRUE(r.Failed);
  Header.TimeIncrement = 1;
  Header.TraceIncrement = -1;
  r = Read(1, 4, 1, 8);
  EXPECT_TRUE(r.Failed);
  EXPECT_TRUE(platform::Dialogs::Shown().empty());
}

TEST_F(FkWorkArrayTest, PaddedCountsAbove32768AreRefused) {
  Input(8, 4, nullptr);
  TRead r = Read(1, 4, 1, 40000);
  EXPECT_TRUE(r.Failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "max. number of 32500 samples exceeded");
  r = Read(1, 40000, 1, 8);
  EXPECT_TRUE(r.Failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "max. number of 32500 traces exceeded");
  EXPECT_EQ(platform::Dialogs::Shown().size(), 2u);
  r = Read(1, 2, 1, 32768);
  EXPECT_FALSE(r.Failed) << "a window of exactly 32768 samples passes";
  EXPECT_EQ(r.Nt, 32768);
  EXPECT_EQ(platform::Dialogs::Shown().size(), 2u);
}

TEST_F(FkWorkArrayTest, MigrationUnitsNeedStartTimeZero) {
  Input(16, 8, nullptr, 1.0f, 0.5f, 3.0);
  TraceIo.OutputDataFileName = "out.00T";
  Header.OutputParameterFileName = "out.00R";
  TRead r = Read(1, 8, 1, 16, kFkReadMigrationUnits);
  EXPECT_TRUE(r.Failed);
  EXPECT_TRUE(TraceIo.OutputDataFileName.empty());
  EXPECT_TRUE(Header.OutputParameterFileName.empty());
  EXPECT_TRUE(platform::Dialogs::Shown().empty());

  Header.StartTime = 0;
  r = Read(1, 8, 1, 16, kFkReadMigrationUnits);
  ASSERT_FALSE(r.Failed);
  EXPECT_FLOAT_EQ(r.Df, 1.0f / 16) << "GHz for a ns profile";
  EXPECT_FLOAT_EQ(r.Dk, 1.0f / (8 * 0.5f)) << "cycles per metre";
}

TEST_F(FkWorkArrayTest, ConstantFieldModeIsNotTransformed) {
  Input(10, 5, nullptr);
  const TRead r = Read(1, 5, 1, 10, kFkReadConstantField);
  ASSERT_FALSE(r.Failed);
  const TFkArray& a = FkWork.FkWorkArray;
  ASSERT_EQ(a.High1(), 16);
  ASSERT_EQ(a.High2(), 16);
  for (int row = 1; row <= 16; ++row)
    for (int x = 1; x <= 8; ++x) {
      EXPECT_EQ(a(row, 2 * x - 1), 1000.0f);
      EXPECT_EQ(a(row, 2 * x), 0.0f);
    }
}

// A cancel in pass 1 ends it at its report; pass 2 still runs to its first
// report, and the flag stays set.
TEST_F(FkWorkArrayTest, CancelEndsEachPassAtItsNextReport) {
  const int nt = 128, nx = 64;
  TFkArray a;
  FillArray(a, MakeSection(nt, nx, [](int t, int x) { return 1.0 * t * x; }), nt, nx);
  int pumps = 0;
  ProcessingStatus.OnProcessMessages = [&] {
    ++pumps;
    ProcessingStatus.CancelRequested = true;
  };
  float m = 0;
  std::int32_t tx = nx, ts = nt;
  TransformFkArrayForward(m, tx, ts, a, ProcessingStatus.Memo1, ProcessingStatus.CancelRequested);
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(pumps, 2);
  EXPECT_EQ(ProcessingStatus.Memo1.Lines().back(), "transform in kx range - no: 50 of 64 traces");
  // Rows after the 50th were never transformed along the traces: the
  // imaginary parts of the untouched columns keep 0 there.
  EXPECT_EQ(a(51, 2 * 60), 0.0f);
  EXPECT_EQ(a(100, 2 * 60 - 1), static_cast<float>(100 * 60));
}

TEST_F(FkWorkArrayTest, TruncatedInputIsReportedAndFails) {
  const std::string data = Input(8, 6, nullptr);
  std::vector<unsigned char> bytes = testsupport::ReadAllBytes(data);
  bytes.resize(bytes.size() / 2);
  testsupport::WriteAllBytes(data, bytes);
  const TRead r = Read(1, 6, 1, 8);
  EXPECT_TRUE(r.Failed);
  ASSERT_EQ(platform::Dialogs::Shown().size(), 1u);
  EXPECT_NE(platform::Dialogs::LastText().find("missing or incomplete"), std::string::npos);
  Header.DataFileNames[1] = dir_.file("MISSING.DAT");
  EXPECT_TRUE(Read(1, 6, 1, 8).Failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during assigning inputfile " + dir_.file("MISSING.DAT"));
}

// The edge taper: cosine ramps of the held lengths, lowered for a short
// section (32 traces give 3, 64 samples give 6); the time ramps take
// precedence over the trace ramps.
TEST_F(FkWorkArrayTest, EdgeTaperWeightsTheSectionBeforeTheTransform) {
  const int nt = 64, nx = 32;
  Input(nt, nx, [](int t, int i) { return static_cast<float>(std::sin(0.3 * i + 0.2 * t)); });
  const TRead r = Read(1, nx, 1, nt, kFkReadPlain, true);
  ASSERT_FALSE(r.Failed);
  EXPECT_EQ(FkWork.FkTaperTraces, 3);
  EXPECT_EQ(FkWork.FkTaperSamples, 6);
  const auto ramp = [](int k, int n) { return 0.5 - 0.5 * std::cos(kPi * k / n); };
  TSection tapered(nt + 1, std::vector<double>(nx + 1, 0.0));
  for (int row = 1; row <= nt; ++row)
    for (int x = 1; x <= nx; ++x) {
      double w = 1;
      if (row <= 6)
        w = ramp(row, 6);
      else if (nt - row <= 6)
        w = ramp(nt - row, 6);
      else if (x <= 3)
        w = ramp(x, 3);
      else if (nx - x <= 3)
        w = ramp(nx - x, 3);
      tapered[row][x] = w * std::sin(0.3 * row + 0.2 * x);
    }
  float m = 0;
  std::int32_t tx = nx, ts = nt;
  bool stop = false;
  TransformFkArrayInverse(m, tx, ts, FkWork.FkWorkArray, ProcessingStatus.Memo1, stop);
  const TSection expected = WithoutRemovedComponents(tapered, nt, nx);
  for (int row = 1; row <= nt; ++row)
    for (int x = 1; x <= nx; ++x)
      EXPECT_NEAR(FkWork.FkWorkArray(row, 2 * x - 1), expected[row][x], 2e-5) << row << " " << x;
  // A later read of a tiny section lowers the lengths to 0; that read then
  // does not taper and divides by nothing.
  Input(8, 4, nullptr);
  EXPECT_FALSE(Read(1, 4, 1, 8, kFkReadPlain, true).Failed);
  EXPECT_EQ(FkWork.FkTaperTraces, 0);
  EXPECT_EQ(FkWork.FkTaperSamples, 0);
  EXPECT_FALSE(Read(1, 4, 1, 8, kFkReadPlain, true).Failed);
}

// The pending messages of a pass's report may run a second load that reads
// another section into the same array: the pass ends there (stop set)
// instead of going on over an array of another size.
// On the pool too: the reports come between the batches, while no worker is
// in the array (the sanitizers catch a worker left writing into the old
// one).
TEST_F(FkWorkArrayTest, PassEndsWhenItsArrayIsReplacedDuringAReport) {
  for (const int workers : {1, 4})
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(std::string(forward ? "forward" : "inverse") + ", workers " + std::to_string(workers));
    SetTraceLoopWorkerCount(workers);
    SetFkPassParallelThreshold(workers > 1 ? 0 : kFkPassParallelThreshold);
    const int nt = 512, nx = 512;
    TFkArray& a = FkWork.FkWorkArray;
    ASSERT_TRUE(a.Create(1, nt, 1, 2 * nx));
    a.Fill(1.0f);
    int reports = 0;
    ProcessingStatus.OnProcessMessages = [&] {
      if (reports++ == 0) ASSERT_TRUE(a.Create(1, 8, 1, 2 * 4));
    };
    float maxAmplitude = 0;
    std::int32_t tx = nx, ts = nt;
    bool stop = false;
    if (forward)
      TransformFkArrayForward(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
    else
      TransformFkArrayInverse(maxAmplitude, tx, ts, a, ProcessingStatus.Memo1, stop);
    ProcessingStatus.OnProcessMessages = nullptr;
    SetTraceLoopWorkerCount(0);
    SetFkPassParallelThreshold(kFkPassParallelThreshold);
    EXPECT_EQ(reports, 1) << "the pass went on after its array was replaced";
    EXPECT_TRUE(stop);
    EXPECT_EQ(a.High1(), 8);
  }
}

} // namespace
