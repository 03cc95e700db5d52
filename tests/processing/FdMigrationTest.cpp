// "FD-migration" through the filter dispatcher with a velocity file of the
// profile's own grid.
#include "processing/FdMigration.h"

#include "processing/FilterStepDispatcher.h"
#include "processing/VelocityFile2D.h"
#include "TraceEditFixture.h"

#include <cmath>

using namespace traceedittest;

namespace {

inline constexpr double kPi = 3.14159265358979323846;

// A point diffractor at trace 26, 1 m deep, 100 m/s, traces 0.05 m apart,
// 0.1 ms samples: apex at 20 ms, sample 201; 1 kHz Ricker.
float Diffractor(int t, int i) {
  const double x = (t - 26) * 0.05, arrival = 2 * std::sqrt(1.0 + x * x) / 0.1;
  const double a = kPi * 1.0 * ((i - 1) * 0.1 - arrival);
  return static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a));
}

class FdMigrationTest : public TraceEditProject {
protected:
  void VelocityFile(int traces, int samples, float velocity) {
    WriteProfile(RawFolder(), "VELOC0001.DAT",
                 {.FormatCode = 1,
                  .Samples = samples,
                  .Traces = traces,
                  .TraceIncrement = 0.05f,
                  .TimeIncrement = 0.1f,
                  .Sample = [velocity](int, int) { return velocity; }});
  }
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
    EXPECT_EQ(out[0].Samples[static_cast<std::size_t>(i)], out[1].Samples[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(out[50].Samples[static_cast<std::size_t>(i)], out[49].Samples[static_cast<std::size_t>(i)])
        << i;
  }
  for (int t = 2; t <= 50; ++t)
    EXPECT_EQ(out[static_cast<std::size_t>(t - 1)].Samples[1],
              in[static_cast<std::size_t>(t - 1)].Samples[1]);
}

TEST_F(FdMigrationTest, EveryRefusalComesBeforeAnyFile) {
  MakeInput({.Samples = 40, .Traces = 6, .TraceIncrement = 0.05f, .TimeIncrement = 0.1f});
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
  VelocityFile(6, 40, 0);
  LoadInput(RawFolder() + "/LINE1.DAT");
  EXPECT_TRUE(Migrate(1000).empty());
  EXPECT_EQ(platform::Dialogs::LastText(), "velocity smaller/equal 0");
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
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  SetStep("FD-migration");
  StepGlobals.ProcessingLabel = 5;
  StepGlobals.StepFilterValue1 = 1000;
  TRunResult r;
  bool ownScale = false;
  RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                nullptr);
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 8u);
}
