// The summation migrations through the filter dispatcher: aperture widths,
// the time window, a synthesised point diffractor, the topography and the
// raster velocity roads against the constant-velocity one.
#include "processing/KirchhoffMigration.h"

#include "processing/FilterStepDispatcher.h"
#include "TraceEditFixture.h"

#include <cmath>

using namespace traceedittest;

namespace {

inline constexpr double kPi = 3.14159265358979323846;

float Ricker(double t, double f) {
  const double a = kPi * f * t;
  return static_cast<float>((1 - 2 * a * a) * std::exp(-a * a));
}

// A point diffractor at trace 51 and depth 0.5 m, v = 0.1 m per time unit
// (100 m/s for the ms profiles of the fixture), traces 0.05 m apart, 0.1
// samples: apex at time 10, sample 101; a Ricker wavelet of 5 samples a
// period.
float Diffractor(int t, int i) {
  const double x = (t - 51) * 0.05, z = 0.5, v = 0.1;
  const double arrival = 2 * std::sqrt(z * z + x * x) / v;
  return 1000.0f * Ricker((i - 1) * 0.1 - arrival, 2.0);
}

// The parameter file of data says its time unit is unit.
void SetTimeUnit(const std::string& data, const std::string& unit) {
  Header.ParameterFileName = ParameterFileNameOf(data);
  ReadFileHeaderRecord(1, 0, 0);
  Header.TimeDimension = unit;
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
}

class KirchhoffMigrationTest : public TraceEditProject {
protected:
  std::vector<TTraceCopy> Migrate(const std::string& step, float width, float velocity, float start,
                                  float end, int option2 = 0, int option4 = 0) {
    SetStep(step);
    StepGlobals.ProcessingLabel = 3;
    StepGlobals.StepOption2 = option2;
    StepGlobals.StepOption4 = option4;
    StepGlobals.StepFilterValue1 = width;
    StepGlobals.StepFilterValue2 = velocity;
    StepGlobals.StepFilterValue3 = start;
    StepGlobals.StepFilterValue4 = end;
    TRunResult r;
    bool ownScale = false;
    RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                  nullptr);
    EXPECT_TRUE(r.Found) << step;
    if (ProcessingStatus.CancelRequested) return {};
    return ReadProfile(TraceIo.OutputDataFileName);
  }
  static double WindowEnergy(const std::vector<TTraceCopy>& p, int trace, int sample) {
    double e = 0;
    for (int t = trace - 2; t <= trace + 2; ++t)
      for (int i = sample - 6; i <= sample + 6; ++i)
        e += std::pow(p[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], 2);
    return e;
  }
  static void Peak(const std::vector<TTraceCopy>& p, int& trace, int& sample) {
    float best = -1;
    for (std::size_t t = 0; t < p.size(); ++t)
      for (int i = 1; i < 256; ++i)
        if (std::fabs(p[t].Samples[static_cast<std::size_t>(i)]) > best) {
          best = std::fabs(p[t].Samples[static_cast<std::size_t>(i)]);
          trace = static_cast<int>(t) + 1;
          sample = i;
        }
  }
};

float Varied(int t, int i) { return static_cast<float>(t * 10 + (i % 7) - 3); }

} // namespace

TEST_F(KirchhoffMigrationTest, WidthsUpToThreeSumThreeTracesAndTheWindowKeepsTheRest) {
  // A very fast velocity flattens the hyperbola: every trace adds its own sample i.
  for (const float width : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}) {
    MakeInput({.FormatCode = 3, .Samples = 20, .Traces = 9, .Sample = Varied});
    const std::vector<TTraceCopy> out = Migrate("diffraction stack", width, 1e6f, 5, 14);
    ASSERT_EQ(out.size(), 9u);
    const int half = width >= 4 ? 2 : 1;
    for (int i = 1; i <= 20; ++i) {
      const float got = out[4].Samples[static_cast<std::size_t>(i)];
      if (i >= 5 && i <= 14) {
        double sum = 0;
        for (int t = 5 - half; t <= 5 + half; ++t)
          sum += Varied(t, i);
        EXPECT_NEAR(got, 2 * sum / (2 * half + 1), 1e-3) << width << " " << i;
      } else {
        EXPECT_EQ(got, Varied(5, i)) << width << " " << i;
      }
    }
  }
  MakeInput({.FormatCode = 3, .Samples = 20, .Traces = 9, .Sample = Varied});
  const std::vector<TTraceCopy> kirchhoff = Migrate("Kirchhoff migration", 5, 100, 5, 14);
  ASSERT_EQ(kirchhoff.size(), 9u);
  for (int t = 1; t <= 9; ++t)
    for (const int i : {1, 2, 3, 4, 15, 20})
      EXPECT_EQ(kirchhoff[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)],
                Varied(t, i));
}

TEST_F(KirchhoffMigrationTest, APointDiffractorCollapsesToItsApex) {
  MakeInput({.FormatCode = 3,
             .Samples = 256,
             .Traces = 101,
             .TraceIncrement = 0.05f,
             .TimeIncrement = 0.1f,
             .Sample = Diffractor});
  const std::vector<TTraceCopy> in = ReadProfile(Header.DataFileNames[1]);
  LoadInput(Header.DataFileNames[1]);
  const std::vector<TTraceCopy> out = Migrate("Kirchhoff migration", 61, 100, 0, 25.4f);
  ASSERT_EQ(out.size(), 101u);
  EXPECT_GE(WindowEnergy(out, 51, 101), 10 * WindowEnergy(in, 51, 101));
  int trace = 0, sample = 0;
  Peak(out, trace, sample);
  EXPECT_LE(std::abs(trace - 51), 1);
  EXPECT_LE(std::abs(sample - 101), 1);
}

TEST_F(KirchhoffMigrationTest, ADiffractionStackOfASingleSampleHyperbolaPeaksAtItsApex) {
  const auto spike = [](int t, int i) {
    const double x = (t - 21) * 0.05, arrival = 2 * std::sqrt(0.25 + x * x) / 0.1;
    return static_cast<int>(std::nearbyint(arrival / 0.1)) + 1 == i ? 1.0f : 0.0f;
  };
  MakeInput({.FormatCode = 3,
             .Samples = 256,
             .Traces = 41,
             .TraceIncrement = 0.05f,
             .TimeIncrement = 0.1f,
             .Sample = spike});
  const std::vector<TTraceCopy> out = Migrate("diffraction stack", 41, 100, 0, 25.4f);
  ASSERT_EQ(out.size(), 41u);
  int trace = 0, sample = 0;
  Peak(out, trace, sample);
  EXPECT_EQ(trace, 21);
  EXPECT_EQ(sample, 101);
}

TEST_F(KirchhoffMigrationTest, FlatTopographyAndAConstantRasterEqualTheConstantVelocity) {
  // Radar data: velocities in m/ns, the raster as relative permittivities.
  const std::string line = MakeInput({.FormatCode = 3,
                                      .Samples = 256,
                                      .Traces = 41,
                                      .TraceIncrement = 0.05f,
                                      .TimeIncrement = 0.1f,
                                      .Sample = Diffractor});
  SetTimeUnit(line, "ns");
  LoadInput(line);
  const std::vector<TTraceCopy> plain = Migrate("Kirchhoff migration", 21, 0.1f, 0, 25.4f);
  LoadInput(Header.DataFileNames[1]);
  const std::vector<TTraceCopy> flat = Migrate("topography migration", 21, 0.1f, 0, 25.4f, 0, 2);
  // A raster of relative permittivity 9 is 0.1 m/ns for radar data.
  const std::string raster = WriteProfile(RawFolder(), "EPS.DAT",
                                          {.FormatCode = 3,
                                           .Samples = 64,
                                           .Traces = 5,
                                           .TraceIncrement = 0.5f,
                                           .TimeIncrement = 0.4f,
                                           .Sample = [](int, int) { return 9.0f; }});
  SetTimeUnit(raster, "ns");
  ProjectNameInputs.SecondDataFileName = raster;
  LoadInput(line);
  const std::vector<TTraceCopy> rastered = Migrate("Kirchhoff 2D-veloc", 21, 0, 0, 25.4f, 2);
  // The same raster for millisecond data is a velocity of 9 m/s.
  SetTimeUnit(line, "ms");
  LoadInput(line);
  const std::vector<TTraceCopy> slow = Migrate("Kirchhoff 2D-veloc", 21, 0, 0, 25.4f, 2);
  LoadInput(line);
  const std::vector<TTraceCopy> nine = Migrate("Kirchhoff migration", 21, 9, 0, 25.4f);
  ASSERT_EQ(slow.size(), 41u);
  ASSERT_EQ(nine.size(), 41u);
  for (int i = 1; i <= 256; ++i)
    EXPECT_NEAR(slow[20].Samples[static_cast<std::size_t>(i)], nine[20].Samples[static_cast<std::size_t>(i)],
                1e-3);
  ASSERT_EQ(plain.size(), 41u);
  ASSERT_EQ(flat.size(), 41u);
  ASSERT_EQ(rastered.size(), 41u);
  for (std::size_t t = 0; t < 41; ++t)
    for (int i = 1; i <= 256; ++i) {
      EXPECT_NEAR(flat[t].Samples[static_cast<std::size_t>(i)], plain[t].Samples[static_cast<std::size_t>(i)],
                  1e-3)
          << t << " " << i;
      EXPECT_NEAR(rastered[t].Samples[static_cast<std::size_t>(i)],
                  plain[t].Samples[static_cast<std::size_t>(i)], 1e-3)
          << t << " " << i;
    }
}

TEST_F(KirchhoffMigrationTest, AVelocityOfZeroIsRefusedWithoutOutput) {
  MakeInput({.Samples = 20, .Traces = 5});
  const std::vector<TTraceCopy> out = Migrate("Kirchhoff migration", 3, 0, 0, 10);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(), "velocity smaller/equal 0");
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(KirchhoffMigrationTest, AMissingTopographyFileStopsTheStep) {
  MakeInput({.Samples = 20, .Traces = 5});
  ProjectNameInputs.TopographyFileName = RawFolder() + "/none.txt";
  const std::vector<TTraceCopy> out = Migrate("topography migration", 3, 100, 0, 10, 0, 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during opening topography file " + RawFolder() + "/none.txt");
  EXPECT_TRUE(ProcFiles().empty());
  // A table of two-column lines holds no point.
  testsupport::WriteText(RawFolder() + "/two.txt", "1 2\n3 4\n");
  ProjectNameInputs.TopographyFileName = RawFolder() + "/two.txt";
  LoadInput(Header.DataFileNames[1]);
  EXPECT_TRUE(Migrate("topography migration", 3, 100, 0, 10, 0, 0).empty());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during reading topography file " + RawFolder() + "/two.txt");
}

TEST_F(KirchhoffMigrationTest, ACancelKeepsTheTracesWrittenAndRecordsTheStep) {
  MakeInput({.FormatCode = 3, .Samples = 20, .Traces = 120, .Sample = Varied});
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  SetStep("diffraction stack");
  StepGlobals.ProcessingLabel = 3;
  StepGlobals.StepFilterValue1 = 3;
  StepGlobals.StepFilterValue2 = 100;
  StepGlobals.StepFilterValue4 = 1;
  TRunResult r;
  bool ownScale = false;
  RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                nullptr);
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  EXPECT_EQ(out.size(), 50u);
  EXPECT_EQ(Header.TraceCount, 50);
  std::string last;
  for (const auto& e : Header.ProcessingFlow)
    if (StepRecordUsed(e)) last = StepRecordName(e);
  EXPECT_EQ(last, "diffraction stack");
}

TEST_F(KirchhoffMigrationTest, LinePartsKeepTheEnsemblesApart) {
  // Two ensembles of 4 traces, each of one constant value.
  MakeInput({.FormatCode = 3,
             .Samples = 10,
             .Traces = 8,
             .Sample = [](int t, int) { return t <= 4 ? 1.0f : 5.0f; },
             .Trace = [](int t, TTraceHeaderRecord& h) { h.EnsembleNumber = t <= 4 ? 1 : 2; }});
  SetStep("diffraction stack");
  StepGlobals.ProcessingLabel = 3;
  StepGlobals.StepOption1 = 1;
  StepGlobals.StepFilterValue1 = 5;
  StepGlobals.StepFilterValue2 = 1e6f;
  StepGlobals.StepFilterValue3 = 2;
  StepGlobals.StepFilterValue4 = 8;
  TRunResult r;
  bool ownScale = false;
  RunFilterStep(r.Abort, ProcessingStatus.CancelRequested, r.Found, true, true, ownScale, nullptr, nullptr,
                nullptr);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(out.size(), 8u);
  // Trace 4 sums traces 2..4 of its own ensemble only: 2 x 3 / 3.
  EXPECT_FLOAT_EQ(out[3].Samples[5], 2.0f);
  EXPECT_FLOAT_EQ(out[4].Samples[5], 10.0f);
}

TEST(DiffractionTimeIndex, LongTracesKeepTheirIndexBeyondSixteenBits) {
  // 50000 samples of 1: the apex of sample 40001 is itself.
  EXPECT_EQ(DiffractionTimeIndex(40000, 0, 1, 0, 0, 1), 40001);
  EXPECT_EQ(DiffractionTimeIndex(40000, 3, 0.1, 0, 0, 1),
            static_cast<int>(std::nearbyint(2 * std::sqrt(4e8 + 900.0)) + 1));
  EXPECT_EQ(DiffractionTimeIndex(10, 0, 0, 0, 0, 1), 0);  // no velocity
  EXPECT_EQ(DiffractionTimeIndex(10, 0, 1, 20, 0, 1), 0); // above the surface
}
