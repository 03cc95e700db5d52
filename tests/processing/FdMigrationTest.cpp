// "FD-migration" through the filter dispatcher with a velocity file of the
// profile's own grid.
#include "processing/FdMigration.h"

#include "processing/FilterStepDispatcher.h"
#include "processing/VelocityFile2D.h"
#include "TraceEditFixture.h"
#include "support/Fnv1a.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace traceedittest;

namespace {

inline constexpr double kPi = 3.14159265358979323846;

// A point diffractor at trace 26, 1 m deep, 100 m/s, traces 0.05 m apart,
// 0.1 ms samples: apex at 20 ms, sample 201; 1 kHz Ricker.
float Diffractor(int t, int i) {
  // Two-way travel time in ms at 0.1 m/ms. At trace 26 x is 0, so the arrival is 2 · 1 / 0.1 = 20
  // ms, which sample 201 reaches: (201 - 1) · 0.1 = 20.
  const double x = (t - 26) * 0.05, arrival = 2 * std::sqrt(1.0 + x * x) / 0.1;
  // Time is in ms, so 1 kHz enters as 1.0 per ms.
  const double a = kPi * 1.0 * ((i - 1) * 0.1 - arrival);
  return static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a));
}

// Runs the migration through the dispatcher on a line in the project and a velocity file in the
// raw folder. The velocity file has to match the line in traces and samples, and the line has to
// be loaded before Migrate.
class FdMigrationTest : public TraceEditProject {
protected:
  // Writes a constant velocity in m/ms under a fixed name, so a later call in the same test takes
  // the place of the earlier file.
  void VelocityFile(int traces, int samples, float velocity) {
    WriteProfile(RawFolder(), "VELOC0001.DAT",
                 {.FormatCode = 1,
                  .Samples = samples,
                  .Traces = traces,
                  .TraceIncrement = 0.05f,
                  .TimeIncrement = 0.1f,
                  .Sample = [velocity](int, int) { return velocity; }});
  }
  // Returns an empty vector when the run ended with a cancel request, which is how a refusal shows
  // up in the tests. An output profile is read only otherwise.
  std::vector<TTraceCopy> Migrate(float frequency, int option1 = 0) {
    SetStep("FD-migration");
    StepGlobals.ProcessingLabel = 5;
    StepGlobals.StepOption1 = option1;
    StepGlobals.StepFilterValue1 = frequency;
    TRunResult r;
    bool ownScale = false;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    EXPECT_TRUE(r.Found);
    if (ProcessingStatus.CancelRequested) return {};
    return ReadProfile(TraceIo.OutputDataFileName);
  }
  // Sums squares over 5 traces and 13 samples around the point. Nothing is clipped, so the point
  // must lie at least 2 traces and 6 samples inside the section.
  static double Energy(const std::vector<TTraceCopy>& p, int trace, int sample) {
    double e = 0;
    for (int t = trace - 2; t <= trace + 2; ++t)
      for (int i = sample - 6; i <= sample + 6; ++i)
        e += std::pow(p[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], 2);
    return e;
  }
};

} // namespace

TEST_F(FdMigrationTest, ADiffractorCollapsesWithEdgesAndTheFirstSampleKept) {
  const std::string line = MakeInput({.FormatCode = 3,
                                      .Samples = 300,
                                      .Traces = 51,
                                      .TraceIncrement = 0.05f,
                                      .TimeIncrement = 0.1f,
                                      .Sample = Diffractor});
  const std::vector<TTraceCopy> in = ReadProfile(line);
  VelocityFile(51, 300, 0.1f); // m/ms: 100 m/s
  LoadInput(line);
  const std::vector<TTraceCopy> out = Migrate(1000);
  ASSERT_EQ(out.size(), 51u);
  // The 15-degree continuation collapses the steep flanks only in part.
  EXPECT_GE(Energy(out, 26, 201), 2.5 * Energy(in, 26, 201));
  // Finds the strongest sample of the whole output, whatever its sign; after the collapse it must
  // lie within two traces and two samples of the apex.
  int trace = 0, sample = 0;
  float best = -1;
  for (int t = 1; t <= 51; ++t)
    for (int i = 1; i <= 300; ++i)
      if (std::fabs(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)]) > best) {
        best = std::fabs(out[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)]);
        trace = t, sample = i;
      }
  EXPECT_LE(std::abs(sample - 201), 2);
  EXPECT_LE(std::abs(trace - 26), 2);
  for (int i = 1; i <= 300; ++i) {
    // The outer traces take the values of their inner neighbours, so they equal traces 2 and 50
    // exactly.
    EXPECT_EQ(out[0].Samples[static_cast<std::size_t>(i)], out[1].Samples[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(out[50].Samples[static_cast<std::size_t>(i)], out[49].Samples[static_cast<std::size_t>(i)])
        << i;
  }
  // The continuation starts at sample 2, so sample 1 stays as read. Traces 1 and 51 are left out
  // because they hold their neighbours' values.
  for (int t = 2; t <= 50; ++t)
    EXPECT_EQ(out[static_cast<std::size_t>(t - 1)].Samples[1],
              in[static_cast<std::size_t>(t - 1)].Samples[1]);
}

namespace {

// The continuation written out from its definition: the section in single
// precision, each row's system of the mirrored Crank-Nicolson step solved by
// a plain Thomas elimination; levels 2, 4, 6, ... (step 2). v in m/s, dt in
// s, dx in m.
std::vector<std::vector<float>> ReferenceContinuation(std::vector<std::vector<float>> P,
                                                      const std::vector<std::vector<double>>& v, double dt,
                                                      double dx) {
  // P is indexed by trace from 0 and by sample from 1; element 0 of a trace is unused, hence the
  // size less one.
  const int nx = static_cast<int>(P.size()), nt = static_cast<int>(P[0].size()) - 1;
  // With dt = 1e-4 s and dx = 0.05 m, C is 1e-4 / (8 · 0.0025) = 0.005.
  const double C = dt / (8 * dx * dx);
  // Copies the inner neighbours to the outer traces at one sample. It needs at least two traces.
  const auto edges = [&](int t) {
    P[0][static_cast<std::size_t>(t)] = P[1][static_cast<std::size_t>(t)];
    P[static_cast<std::size_t>(nx - 1)][static_cast<std::size_t>(t)] =
        P[static_cast<std::size_t>(nx - 2)][static_cast<std::size_t>(t)];
  };
  for (int t = 1; t <= nt; ++t)
    edges(t);
  // An index one step outside returns the edge value itself, which is the mirrored boundary of the
  // step.
  const auto at = [](std::vector<double>& u, int x, int nx) {
    return u[static_cast<std::size_t>(std::clamp(x, 0, nx - 1))];
  };
  // One pass takes the section one level deeper and changes samples tau to nt; those above tau are
  // finished. The velocities come from sample tau - 1.
  for (int tau = 2; tau <= nt; tau += 2) {
    double mean = 0;
    for (int x = 0; x < nx; ++x)
      mean += v[static_cast<std::size_t>(x)][static_cast<std::size_t>(tau - 1)];
    // Half the distance travelled in one sample at the row's mean velocity. The mean serves for
    // the step alone; the lateral variation enters through v in a[x].
    const double s = dt * (mean / nx) / 2;
    std::vector<double> a(nx), b(nx), c(nx), X(nx), Y(nx), Z(nx), W(nx), d(nx);
    for (int x = 0; x < nx; ++x) {
      X[x] = Y[x] = P[static_cast<std::size_t>(x)][static_cast<std::size_t>(tau - 1)];
      // At 100 m/s in all traces s is 0.005, so a = 0.005 · 0.005 · 100 + 0.167 = 0.1695, b =
      // -0.1645 and c = 0.671. For positive velocities b stays above -0.167 and c above 2 |b|, so
      // the elimination below needs no pivoting.
      a[x] = C * s * v[static_cast<std::size_t>(x)][static_cast<std::size_t>(tau - 1)] + 0.167;
      b[x] = a[x] - 0.334;
      c[x] = 2 * b[x] + 1;
    }
    // Runs from the last sample upwards because a row needs the already continued row t + 1. For t
    // = nt there is no such row; X and Y then still hold row tau - 1 from the setup above.
    for (int t = nt; t >= tau; --t) {
      // Order matters here: Z takes the continued row t + 1 and W the same row before
      // continuation, and Y is then refilled from row t before the solution overwrites it in P.
      Z = X;
      W = Y;
      for (int x = 0; x < nx; ++x)
        Y[x] = P[static_cast<std::size_t>(x)][static_cast<std::size_t>(t)];
      for (int x = 0; x < nx; ++x)
        d[x] = (1 - 2 * a[x]) * (Y[x] + Z[x]) +
               a[x] * (at(Y, x - 1, nx) + at(Z, x - 1, nx) + at(Y, x + 1, nx) + at(Z, x + 1, nx)) -
               c[x] * W[x] + b[x] * (at(W, x - 1, nx) + at(W, x + 1, nx));
      // -b X[x-1] + c X[x] - b X[x+1] = d, the outer neighbours mirrored.
      std::vector<double> upper(nx), rhs(nx);
      // Forward elimination. In the first and last row the missing neighbour equals the unknown
      // itself, so its -b moves into the diagonal: c - b instead of c.
      for (int x = 0; x < nx; ++x) {
        const double diag = c[x] - (x == 0 ? b[x] : 0) - (x == nx - 1 ? b[x] : 0);
        const double m = diag - (x > 0 ? -b[x] * upper[x - 1] : 0);
        upper[x] = x < nx - 1 ? -b[x] / m : 0;
        rhs[x] = (d[x] - (x > 0 ? -b[x] * rhs[x - 1] : 0)) / m;
      }
      // Back substitution from the last trace, which has no right neighbour left in its equation.
      X[nx - 1] = rhs[nx - 1];
      for (int x = nx - 2; x >= 0; --x)
        X[x] = rhs[x] - upper[x] * X[x + 1];
      // P stores single precision, so the next level starts from rounded values, while X goes on
      // to row t - 1 in double.
      for (int x = 0; x < nx; ++x)
        P[static_cast<std::size_t>(x)][static_cast<std::size_t>(t)] = static_cast<float>(X[x]);
      // Overwrites the solved outer values in P with their neighbours'. X keeps the solved ones,
      // and the next row uses those.
      edges(t);
    }
  }
  return P;
}

} // namespace

// A laterally and vertically varying velocity: the routine against the
// continuation written out from its definition.
TEST_F(FdMigrationTest, TheContinuationEqualsItsDefinitionWrittenOut) {
  const int traces = 31, samples = 160;
  const std::string line = MakeInput(
      {.FormatCode = 3,
       .Samples = samples,
       .Traces = traces,
       .TraceIncrement = 0.05f,
       .TimeIncrement = 0.1f,
       .Sample = [](int t, int i) {
         // A diffractor 0.6 m deep at trace 16, with its apex at 12 ms. The sine added below puts
         // energy into every trace and depth, so the comparison doesn't rest on the wavelet alone.
         const double x = (t - 16) * 0.05, arrival = 2 * std::sqrt(0.36 + x * x) / 0.1;
         const double a = kPi * ((i - 1) * 0.1 - arrival);
         return static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a) + 30 * std::sin(0.3 * i + t));
       }});
  const std::vector<TTraceCopy> in = ReadProfile(line);
  const std::string velocities = WriteProfile(
      RawFolder(), "VELOC0001.DAT",
      {.FormatCode = 1,
       .Samples = samples,
       .Traces = traces,
       .TraceIncrement = 0.05f,
       .TimeIncrement = 0.1f,
       .Sample = [](int t, int i) { return 0.09f + 0.0004f * static_cast<float>(t) + 0.0001f * i; }});
  // The velocities are read back from the file, so that the reference works with the stored values
  // and not with the formula.
  const std::vector<TTraceCopy> stored = ReadProfile(velocities);
  LoadInput(line);
  const std::vector<TTraceCopy> out = Migrate(1000);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(traces));
  std::vector<std::vector<float>> P;
  std::vector<std::vector<double>> v;
  for (int t = 0; t < traces; ++t) {
    P.push_back(in[static_cast<std::size_t>(t)].Samples);
    std::vector<double>& row = v.emplace_back(static_cast<std::size_t>(samples) + 1, 0.0);
    // From m/ms in the file to the m/s that the reference expects.
    for (int i = 1; i <= samples; ++i)
      row[static_cast<std::size_t>(i)] =
          stored[static_cast<std::size_t>(t)].Samples[static_cast<std::size_t>(i)] * 1000.0;
  }
  // The float literals are widened, not written as doubles, because the increments are given to
  // the profile as floats; 0.1 in double would be a slightly different step.
  const std::vector<std::vector<float>> want =
      ReferenceContinuation(P, v, static_cast<double>(0.1f) / 1000, static_cast<double>(0.05f));
  double e = 0, sum = 0;
  for (int t = 0; t < traces; ++t)
    for (int i = 1; i <= samples; ++i) {
      const double w = want[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
      e += std::pow(out[static_cast<std::size_t>(t)].Samples[static_cast<std::size_t>(i)] - w, 2);
      sum += w * w;
    }
  // Root of the squared differences relative to the energy of the reference, so the limit doesn't
  // depend on the amplitude of the input.
  EXPECT_LE(std::sqrt(e / sum), 1e-5);
  // The continuation changed the section: the comparison is not of the input with itself.
  double changed = 0;
  for (int t = 0; t < traces; ++t)
    for (int i = 1; i <= samples; ++i)
      changed += std::pow(in[static_cast<std::size_t>(t)].Samples[static_cast<std::size_t>(i)] -
                              want[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)],
                          2);
  EXPECT_GE(std::sqrt(changed / sum), 0.05);
}

TEST_F(FdMigrationTest, EveryRefusalComesBeforeAnyFile) {
  MakeInput({.Samples = 40, .Traces = 6, .TraceIncrement = 0.05f, .TimeIncrement = 0.1f});
  // One sample fewer than the line's 40 is enough for a refusal.
  VelocityFile(6, 39, 0.1f);
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_TRUE(Migrate(1000).empty());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "number of points in x- and time-direction for data and velocity file not identical");
  VelocityFile(6, 40, 0.1f);
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_TRUE(Migrate(0).empty());
  EXPECT_EQ(platform::Dialogs::LastText(), "main frequency must be greater than 0");
  LoadInput(RawFolder() + "/LINE1.DAT");
  // L = 100 / (15 x 20000) m, D = 1e-4 s x 100 m/s: D / L = 30.
  EXPECT_TRUE(Migrate(20000).empty());
  EXPECT_EQ(platform::Dialogs::LastText(), "the timeincrement must be decreased by a factor of 30");
  // The frequency is valid again in this attempt, so the zero velocity is what stops it.
  VelocityFile(6, 40, 0);
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_TRUE(Migrate(1000).empty());
  EXPECT_EQ(platform::Dialogs::LastText(), "velocity smaller/equal 0");
  // Checked once at the end, which covers all four attempts.
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(FdMigrationTest, ACancelStillWritesEveryTraceOfThePartlyContinuedSection) {
  const std::string line = MakeInput({.FormatCode = 3,
                                      .Samples = 120,
                                      .Traces = 8,
                                      .TraceIncrement = 0.05f,
                                      .TimeIncrement = 0.1f,
                                      .Sample = Diffractor});
  VelocityFile(8, 120, 0.1f);
  LoadInput(line);
  // Requests the cancel at the first message poll of the run. The step is started directly because
  // Migrate returns nothing after a cancel, and the output has to be read here.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  SetStep("FD-migration");
  StepGlobals.ProcessingLabel = 5;
  StepGlobals.StepFilterValue1 = 1000;
  TRunResult r;
  bool ownScale = false;
  RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                nullptr);
  // The hook is global and would cancel later runs too, so it is removed before the checks.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 8u);
}

// The continuation's bytes: a digest of every output sample of a section
// with a laterally and vertically varying velocity and steps from the main
// frequency (option 1), taken from the kernel before its loops were fused;
// any change of an operation or its order shows as another digest.
TEST_F(FdMigrationTest, TheContinuationKeepsItsBytes) {
  const int traces = 97, samples = 240;
  const std::string line = MakeInput(
      {.FormatCode = 3,
       .Samples = samples,
       .Traces = traces,
       .TraceIncrement = 0.05f,
       .TimeIncrement = 0.1f,
       .Sample = [](int t, int i) {
         // The apex lies at trace 40, 0.7 m deep, at 14 ms. Being off the middle of the 97 traces,
         // it leaves the section without left-right symmetry.
         const double x = (t - 40) * 0.05, arrival = 2 * std::sqrt(0.49 + x * x) / 0.1;
         const double a = kPi * ((i - 1) * 0.1 - arrival);
         return static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a) + 30 * std::sin(0.3 * i + t));
       }});
  WriteProfile(RawFolder(), "VELOC0001.DAT",
               {.FormatCode = 1,
                .Samples = samples,
                .Traces = traces,
                .TraceIncrement = 0.05f,
                .TimeIncrement = 0.1f,
                .Sample = [](int t, int i) { return 0.09f + 0.0004f * static_cast<float>(t) + 0.0001f * i; }});
  for (const int option1 : {0, 1}) {
    // Loaded anew for both options, so that the second run starts from the line and not from the
    // first result.
    LoadInput(line);
    const std::vector<TTraceCopy> out = Migrate(option1 == 0 ? 300.0f : 100.0f, option1);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces));
    // The digest runs on from trace to trace, so their order counts as well. It starts at sample
    // 1, since element 0 of Samples is not part of the trace.
    std::uint64_t digest = testsupport::kFnv1aStart;
    for (const TTraceCopy& trace : out)
      digest = testsupport::Fnv1a(&trace.Samples[1], static_cast<std::size_t>(samples) * sizeof(float), digest);
    const std::uint64_t expected = option1 == 0 ? 0x657b53b6525250d0ull : 0x045fee47c52cd37cull;
    EXPECT_EQ(digest, expected) << "option 1 = " << option1 << ": 0x" << std::hex << digest;
  }
}
