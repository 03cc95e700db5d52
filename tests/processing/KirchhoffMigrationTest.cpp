// The summation migrations through the filter dispatcher: aperture widths,
// the time window, a synthesised point diffractor, the topography and the
// raster velocity roads against the constant-velocity one.
#include "processing/KirchhoffMigration.h"

#include "base/NumericRoutines.h"
#include "datafile/UnitFactors.h"
#include "model/PlotSettings.h"
#include "processing/FilterStepDispatcher.h"
#include "processing/SpectraFilters.h"
#include "processing/TraceLoopWorkers.h"
#include "TraceEditFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace traceedittest;

namespace {

inline constexpr double kPi = 3.14159265358979323846;

// The wavelet is 1 at t = 0 and depends on the product f t alone, so t and f must be in reciprocal
// units.
float Ricker(double t, double f) {
  const double a = kPi * f * t;
  return static_cast<float>((1 - 2 * a * a) * std::exp(-a * a));
}

// A point diffractor at trace 51 and depth 0.5 m, v = 0.1 m per time unit
// (100 m/s for the ms profiles of the fixture), traces 0.05 m apart, 0.1
// samples: apex at time 10, sample 101; a Ricker wavelet of 5 samples a
// period.
float Diffractor(int t, int i) {
  // The arrival is the two-way time: trace 51 gives 2 x 0.5 / 0.1 = 10, and trace 61, 0.5 m aside,
  // gives 14.14. From 24 traces aside on it is 26 or more, past the end of a 256-sample trace, so
  // the outer traces hold next to nothing.
  const double x = (t - 51) * 0.05, z = 0.5, v = 0.1;
  const double arrival = 2 * std::sqrt(z * z + x * x) / v;
  return 1000.0f * Ricker((i - 1) * 0.1 - arrival, 2.0);
}

// The parameter file of data says its time unit is unit.
void SetTimeUnit(const std::string& data, const std::string& unit) {
  // The record is read, changed and written back under the same name, which is why the output name
  // is set to the input name. This leaves the global Header describing data, so callers load the
  // line they want to process afterwards.
  Header.ParameterFileName = ParameterFileNameOf(data);
  ReadFileHeaderRecord(1, 0, 0);
  Header.TimeDimension = unit;
  Header.OutputParameterFileName = Header.ParameterFileName;
  ASSERT_TRUE(WriteFileHeaderRecord(false));
}

// Runs a migration step through the dispatcher and measures the result. Trace numbers and sample
// numbers count from 1 in the helpers; a trace number is reduced by 1 to index the profile, while
// element 0 of Samples is left out.
class KirchhoffMigrationTest : public TraceEditProject {
protected:
  // Width, velocity, start and end of the time window go into StepFilterValue1 to 4 in that order.
  // The input must be loaded already: the tests call this straight after MakeInput, and use
  // LoadInput before a further run on an existing line.
  std::vector<TTraceCopy> Migrate(const std::string& step, float width, float velocity, float start,
                                  float end, int option2 = 0, int option4 = 0, int option5 = 0) {
    SetStep(step);
    StepGlobals.StepOption5 = option5;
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
    // A refused or cancelled run gives an empty vector without reading a file, so a test that
    // wants the traces of a cancelled run has to call RunFilterStep itself.
    if (ProcessingStatus.CancelRequested) return {};
    return ReadProfile(TraceIo.OutputDataFileName);
  }
  // The point diffractor of 101 traces (into `in`) migrated by step.
  std::vector<TTraceCopy> MigrateDiffractor(const std::string& step, float width,
                                            std::vector<TTraceCopy>& in) {
    MakeInput({.FormatCode = 3,
               .Samples = 256,
               .Traces = 101,
               .TraceIncrement = 0.05f,
               .TimeIncrement = 0.1f,
               .Sample = Diffractor});
    in = ReadProfile(Header.DataFileNames[1]);
    LoadInput(Header.DataFileNames[1]);
    // The velocity is 100 because the fixture's profiles are in ms and take m/s. The end time 25.4
    // is sample 254 at an increment of 0.1.
    return Migrate(step, width, 100, 0, 25.4f);
  }
  // Sums the squares over 5 traces by 13 samples. There is no bounds check, so the centre needs at
  // least two traces and six samples on each side; trace 51 and sample 101 cover traces 49 to 53
  // and samples 95 to 107.
  static double WindowEnergy(const std::vector<TTraceCopy>& p, int trace, int sample) {
    double e = 0;
    for (int t = trace - 2; t <= trace + 2; ++t)
      for (int i = sample - 6; i <= sample + 6; ++i)
        e += std::pow(p[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)], 2);
    return e;
  }
  static double TotalEnergy(const std::vector<TTraceCopy>& p) {
    double e = 0;
    for (const TTraceCopy& t : p)
      for (std::size_t i = 1; i < t.Samples.size(); ++i)
        e += std::pow(t.Samples[i], 2);
    return e;
  }
  // Looks at samples 1 to 255, so the traces must be at least that long. The strict comparison
  // keeps the first of several equal peaks, and the start value of -1 lets even an all-zero
  // profile set both results.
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

// Neighbouring traces differ by 10 and neighbouring samples mostly by 1, so a wrong trace and a
// wrong sample both show in a sum.
float Varied(int t, int i) { return static_cast<float>(t * 10 + (i % 7) - 3); }

} // namespace

TEST_F(KirchhoffMigrationTest, WidthsUpToThreeSumThreeTracesAndTheWindowKeepsTheRest) {
  // A very fast velocity flattens the hyperbola: every trace adds its own sample i.
  for (const float width : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}) {
    MakeInput({.FormatCode = 3, .Samples = 20, .Traces = 9, .Sample = Varied});
    const std::vector<TTraceCopy> out = Migrate("diffraction stack", width, 1e6f, 5, 14);
    ASSERT_EQ(out.size(), 9u);
    // Widths 0 to 3 reach one trace to each side, width 4 reaches two, so the aperture is 3 or 5
    // traces.
    const int half = width >= 4 ? 2 : 1;
    for (int i = 1; i <= 20; ++i) {
      const float got = out[4].Samples[static_cast<std::size_t>(i)];
      if (i >= 5 && i <= 14) {
        double sum = 0;
        for (int t = 5 - half; t <= 5 + half; ++t)
          sum += Varied(t, i);
        // The stack divides twice the sum by the number of traces, so even data come out doubled.
        // At sample 10 with width 3, traces 4 to 6 add 40 + 50 + 60 = 150, and 2 x 150 / 3 = 100.
        EXPECT_NEAR(got, 2 * sum / (2 * half + 1), 1e-3) << width << " " << i;
      } else {
        EXPECT_EQ(got, Varied(5, i)) << width << " " << i;
      }
    }
  }
  MakeInput({.FormatCode = 3, .Samples = 20, .Traces = 9, .Sample = Varied});
  const std::vector<TTraceCopy> kirchhoff = Migrate("Kirchhoff migration", 5, 100, 5, 14);
  ASSERT_EQ(kirchhoff.size(), 9u);
  // The Kirchhoff sum works on spectrally differentiated traces. Outside the window the output
  // must still be the raw input to the last bit, not that differentiated copy.
  for (int t = 1; t <= 9; ++t)
    for (const int i : {1, 2, 3, 4, 15, 20})
      EXPECT_EQ(kirchhoff[static_cast<std::size_t>(t - 1)].Samples[static_cast<std::size_t>(i)],
                Varied(t, i));
}

TEST_F(KirchhoffMigrationTest, APointDiffractorCollapsesToItsApex) {
  std::vector<TTraceCopy> in;
  // Width 61 reaches 30 traces to each side, enough for the 23 on which the hyperbola still
  // arrives within the record.
  const std::vector<TTraceCopy> out = MigrateDiffractor("Kirchhoff migration", 61, in);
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
    // The arrival is rounded to the nearest sample as in the summation. At the apex the hyperbola
    // therefore meets the spikes of up to 41 traces, while elsewhere it crosses only some of them,
    // which is why the peak can be demanded exactly.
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
  // With StepOption4 at 2 the elevations come from the trace headers instead of a topography file.
  // This test sets none, so there is no height difference to shift a travel time.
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
  // A velocity of 0 is accepted here because the raster supplies the velocities; the
  // constant-velocity step refuses it.
  const std::vector<TTraceCopy> rastered = Migrate("Kirchhoff 2D-veloc", 21, 0, 0, 25.4f, 2);
  // The same raster for millisecond data is a velocity of 9 m/s.
  SetTimeUnit(line, "ms");
  // Only the line has become ms data, the raster file still says ns. It is the unit of the
  // processed line that decides whether a raster value is a permittivity or a velocity.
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
  // The flag is checked as well as the empty result, since Migrate returns an empty vector on
  // account of it. The missing output file then shows that the refusal came before any writing.
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(platform::Dialogs::LastText(), "velocity smaller/equal 0");
  EXPECT_TRUE(ProcFiles().empty());
}

TEST_F(KirchhoffMigrationTest, AMissingTopographyFileStopsTheStep) {
  MakeInput({.Samples = 20, .Traces = 5});
  ProjectNameInputs.TopographyFileName = RawFolder() + "/none.txt";
  // StepOption4 at 0 reads the elevations from the named topography file.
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
  // Both runs return an empty profile, so the message is what tells them apart: this file was
  // opened, and the failure came in reading it.
  EXPECT_EQ(platform::Dialogs::LastText(),
            "error during reading topography file " + RawFolder() + "/two.txt");
}

TEST_F(KirchhoffMigrationTest, ACancelKeepsTheTracesWrittenAndRecordsTheStep) {
  MakeInput({.FormatCode = 3, .Samples = 20, .Traces = 120, .Sample = Varied});
  // The hook asks for the cancel as soon as the step lets messages be processed. By the time the
  // cancel takes effect 50 of the 120 traces are written.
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
  // The hook is global and would go on cancelling whatever runs next, so it is removed before
  // anything else is done.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  EXPECT_EQ(out.size(), 50u);
  // The header must count the traces really written, 50, not the 120 of the input, or the
  // shortened profile could not be read back properly.
  EXPECT_EQ(Header.TraceCount, 50);
  std::string last;
  // The loop runs through the used records, so last ends up as the most recent step in the flow.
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
  // StepOption1 at 1 asks for the separate line parts. Migrate has no argument for it, so the step
  // is set up by hand here.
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
  // Trace 5 sums traces 5 to 7 of the second ensemble: 2 x 15 / 3. Without the separation trace 4
  // would reach traces 2 to 6 and give 2 x 13 / 5 = 5.2.
  EXPECT_FLOAT_EQ(out[4].Samples[5], 10.0f);
}

namespace {

// The summations written out from their definitions, sample by sample with
// the angle functions, on the traces as read back: the reference for the
// tabled and vectorised routine.
struct TReferenceRun {
  bool Diffraction = false;
  // HalfWidth counts the traces to each side of the output trace. I1 and I2 are the first and last
  // output sample, both included and counted from 1.
  int HalfWidth = 1, I1 = 1, I2 = 1;
  bool AdaptWidth = false;
  // In radians, and read only when AdaptWidth is set.
  double ThetaMax = 0;
  bool HeaderDistances = false, Topography = false;
  // Velocity of output trace j at sample i, in header units.
  std::function<double(int j, int i)> Velocity;
};

// For each output sample inside the window it walks the aperture, works out the two-way travel
// time to each input trace, adds the nearest input sample with its weight, and normalises by the
// number of traces that contributed. dt, t0, dx and the velocities must share the header's units.
std::vector<std::vector<float>> ReferenceMigration(const std::vector<TTraceCopy>& in, const TReferenceRun& r,
                                                   double dt, double t0, double dx) {
  const int traces = static_cast<int>(in.size());
  const int n = static_cast<int>(in[0].Samples.size()) - 1;
  std::vector<std::vector<float>> x(in.size());
  for (std::size_t k = 0; k < in.size(); ++k) {
    x[k] = in[k].Samples;
    if (r.Diffraction) continue;
    // The derivative works in place on a power of two of samples, so the trace goes into a longer
    // buffer padded with zeros, and just its own n samples are copied back. The diffraction stack
    // skips this and sums the raw samples.
    std::vector<float> work(static_cast<std::size_t>(std::max(kMaxSamples, NextPowerOfTwo(n))) + 3, 0.0f);
    std::copy(in[k].Samples.begin() + 1, in[k].Samples.end(), work.begin() + 1);
    SpectralDerivativeTrace(work, NextPowerOfTwo(n), 2, 0);
    std::copy(work.begin() + 1, work.begin() + 1 + n, x[k].begin() + 1);
  }
  const auto position = [&](int k) {
    return r.HeaderDistances ? in[static_cast<std::size_t>(k - 1)].Header.Distance : (k - 1) * dx;
  };
  const auto elevation = [&](int k) {
    return r.Topography ? static_cast<double>(in[static_cast<std::size_t>(k - 1)].Header.ReceiverZ) : 0.0;
  };
  std::vector<std::vector<float>> out(in.size());
  for (int j = 1; j <= traces; ++j) {
    std::vector<float>& o = out[static_cast<std::size_t>(j - 1)];
    // Starting from the raw input leaves the samples outside I1 to I2 unchanged.
    o = in[static_cast<std::size_t>(j - 1)].Samples;
    for (int i = r.I1; i <= r.I2; ++i) {
      const double t = (i - 1) * dt + t0, v = r.Velocity(j, i);
      double sum = 0, fold = 0;
      for (int k = std::max(1, j - r.HalfWidth); k <= std::min(traces, j + r.HalfWidth); ++k) {
        // The angle for the weight uses the trace count times dx, even when the travel time uses
        // header distances. At t = 10 and v = 0.1 the depth is 0.5, so a trace 10 places aside
        // (0.5 m) lies at 45 degrees and is weighted by 0.707.
        const double lateral = std::abs(j - k) * dx, z = t * v / 2;
        const double theta = z > 0 ? std::atan(lateral / z) : 0.0;
        double w = r.Diffraction ? 1.0 : std::cos(theta);
        // A trace beyond the angle limit adds nothing to the sum but is still counted in fold
        // below, so the limit does not change the normalisation.
        if (r.AdaptWidth && theta > r.ThetaMax) w = 0;
        // The one-way time is corrected for the height difference between the two traces: at t =
        // 10 and v = 0.1, an output trace 0.02 m higher gives 5 - 0.2 = 4.8. A negative time has
        // no path, and the trace is left out of the sum and of fold.
        const double tau = t / 2 - (elevation(j) - elevation(k)) / v;
        if (tau < 0) continue;
        const double d = position(k) - position(j);
        const double T = 2 * std::sqrt(tau * tau + d * d / (v * v));
        // With tau = 5 and a trace 0.5 m aside at v = 0.1, T is 2 x sqrt(25 + 25) = 14.14, which
        // is sample 142 at an increment of 0.1. An index outside the trace is skipped without
        // being counted.
        const long index = std::lround(std::nearbyint((T - t0) / dt)) + 1;
        if (index < 1 || index > n) continue;
        sum += x[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(index)] * w;
        fold += 1;
      }
      // The Kirchhoff sum is divided by the root of twice the fold, so a fold of 50 gives 10,
      // while the stack divides by the fold itself. The lower bound of 2 cancels the factor 2 in
      // the next lines, so one or two traces give their plain sum, and an empty aperture gives 0
      // without a division by zero.
      double c = r.Diffraction ? fold : std::sqrt(2 * fold);
      if (c <= 2) c = 2;
      o[static_cast<std::size_t>(i)] = static_cast<float>(2 * sum / c);
    }
  }
  return out;
}

// The RMS of the difference over the RMS of the reference, all traces.
double RelativeRms(const std::vector<TTraceCopy>& got, const std::vector<std::vector<float>>& want) {
  double e = 0, s = 0;
  for (std::size_t t = 0; t < want.size(); ++t)
    for (std::size_t i = 1; i < want[t].size(); ++i) {
      e += std::pow(got[t].Samples[i] - want[t][i], 2);
      s += std::pow(want[t][i], 2);
    }
  // An all-zero reference would divide by zero, so the absolute error is returned in that case.
  return s > 0 ? std::sqrt(e / s) : std::sqrt(e);
}

// The ripple puts signal into the traces and samples the diffractor does not reach; on zeros
// there, a wrong index would go unnoticed.
float DiffractorAndRipple(int t, int i) {
  return Diffractor(t, i) + static_cast<float>(50 * std::sin(0.37 * i + 0.11 * t));
}

} // namespace

// Every road of the routine (the tables of a constant velocity over an
// aperture wider than 255 traces, the computed travel times of header
// distances and of the topography, the velocities of a raster) against the
// summation written out from its definition, and the same bytes with one
// worker and with four.
TEST_F(KirchhoffMigrationTest, EveryRoadMatchesTheSummationOfItsDefinitionWithAnyWorkerCount) {
  struct TCase {
    std::string Step;
    float Width;
    int Option2 = 0, Option4 = 0, Option5 = 0;
    bool HeaderDistances = false;
    float Start = 0, End = 25.4f;
  };
  // On 160 traces a width of 301 reaches 150 to each side, so the aperture is cut at the ends of
  // the line, while 2001 takes in all traces from anywhere. The second case limits the angle to 40
  // degrees, and the third keeps samples 3 to 190.
  const std::vector<TCase> cases = {
      {"Kirchhoff migration", 301, 0, 0, 0},
      {"Kirchhoff migration", 2001, 40, 0, 1},
      {"diffraction stack", 2001, 0, 0, 0, false, 0.3f, 19},
      {"Kirchhoff migration", 301, 0, 0, 0, true},
      {"topography migration", 41, 0, 2, 0},
      {"Kirchhoff 2D-veloc", 41, 2},
      {"diffraction 2D-veloc", 301, 2},
  };
  const auto header = [](int t, TTraceHeaderRecord& h) {
    // The distances depart from the even 0.05 m spacing by 0, 0.013 or 0.026 m but still increase
    // along the line. Each case gets these distances and elevations, so a road that should ignore
    // them is tested for that too.
    h.Distance = (t - 1) * 0.05f + 0.013f * static_cast<float>((t * 7) % 3);
    h.ReceiverZ = 0.02f * static_cast<float>(std::sin(0.2 * t));
  };
  // A time-sampled raster of velocities (m/s for the ms data) that grow with
  // time, alike on every raster trace.
  const auto rasterVelocity = [](int m) { return 80.0f + 0.5f * static_cast<float>(m); };
  const std::string raster = WriteProfile(RawFolder(), "VEL.DAT",
                                          {.FormatCode = 3,
                                           .Samples = 64,
                                           .Traces = 5,
                                           .TraceIncrement = 2.0f,
                                           .TimeIncrement = 0.37f,
                                           .Sample = [&](int, int m) { return rasterVelocity(m); }});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Step + " width " + std::to_string(c.Width));
    const std::string line = MakeInput({.FormatCode = 3,
                                        .Samples = 256,
                                        .Traces = 160,
                                        .TraceIncrement = 0.05f,
                                        .TimeIncrement = 0.1f,
                                        .Sample = DiffractorAndRipple,
                                        .Trace = header});
    const std::vector<TTraceCopy> in = ReadProfile(line);
    ProjectNameInputs.SecondDataFileName = raster;
    PlotSettings.UseTraceHeaderDistances = c.HeaderDistances;
    std::vector<TTraceCopy> out[2];
    for (const int workers : {1, 4}) {
      SetTraceLoopWorkerCount(workers);
      LoadInput(line);
      // The factor turns the velocity of 100 as entered into the header's units, which the
      // reference needs for its travel times.
      float factor = 1, perBase = 1;
      GetVelocityUnitFactor(factor, perBase, Settings.VelocityDimension, true);
      out[workers == 1 ? 0 : 1] =
          Migrate(c.Step, c.Width, 100, c.Start, c.End, c.Option2, c.Option4, c.Option5);
      // The reference is computed once, for the single worker. The run with four workers is
      // compared with that run below, sample for sample and without tolerance.
      if (workers > 1) continue;
      const bool twoD = c.Step.find("2D") != std::string::npos;
      TReferenceRun r;
      r.Diffraction = c.Step.find("diffraction") == 0;
      r.HalfWidth = static_cast<int>(c.Width) / 2;
      r.I1 = std::max(1, static_cast<int>(std::nearbyint(c.Start / 0.1)));
      r.I2 = std::min(256, static_cast<int>(std::nearbyint(c.End / 0.1)));
      r.AdaptWidth = c.Option5 == 1;
      r.ThetaMax = c.Option2 * kPi / 180;
      r.HeaderDistances = c.HeaderDistances;
      r.Topography = c.Step == "topography migration";
      r.Velocity = [&](int, int i) {
        if (!twoD) return 100.0 * factor;
        const double t = (i - 1) * static_cast<double>(0.1f);
        // The nearest raster sample is taken: time 10 falls on sample 28, a velocity of 94. The
        // raster ends at time 23.31, before the window does, so later times keep the last sample,
        // 64.
        const int m = std::clamp(static_cast<int>(std::nearbyint(t / static_cast<double>(0.37f))) + 1, 1, 64);
        // In single precision, as the raster's values are: a velocity that
        // rounds otherwise may move a travel time by one sample.
        return static_cast<double>(factor * rasterVelocity(m));
      };
      const std::vector<std::vector<float>> want =
          ReferenceMigration(in, r, static_cast<double>(0.1f), 0, static_cast<double>(0.05f));
      // The increments are passed as widened floats because the header holds them in single
      // precision; a plain 0.1 could round some travel times to the neighbouring sample.
      ASSERT_EQ(out[0].size(), want.size());
      EXPECT_LE(RelativeRms(out[0], want), 1e-5);
    }
    ASSERT_EQ(out[1].size(), out[0].size());
    for (std::size_t t = 0; t < out[0].size(); ++t)
      ASSERT_EQ(out[1][t].Samples, out[0][t].Samples) << "trace " << t + 1;
  }
  // The worker count and the distance setting are global and are put back for the tests that
  // follow.
  SetTraceLoopWorkerCount(0);
  PlotSettings.UseTraceHeaderDistances = false;
}

// The point diffractor focuses at its apex also when every trace of the
// profile is in the aperture of every other, on the worker pool: a share of
// the energy many times the input's within five traces and 13 samples of it.
TEST_F(KirchhoffMigrationTest, TheWholeApertureFocusesThePointDiffractorOnTheWorkers) {
  SetTraceLoopWorkerCount(4);
  for (const std::string step : {"Kirchhoff migration", "diffraction stack"}) {
    std::vector<TTraceCopy> in;
    const std::vector<TTraceCopy> out = MigrateDiffractor(step, 2001, in);
    ASSERT_EQ(out.size(), 101u) << step;
    // The diffraction stack averages: its focus holds a larger share of the
    // section's energy, not more energy.
    EXPECT_GE(WindowEnergy(out, 51, 101) / TotalEnergy(out), 3 * WindowEnergy(in, 51, 101) / TotalEnergy(in))
        << step;
    int trace = 0, sample = 0;
    Peak(out, trace, sample);
    EXPECT_LE(std::abs(trace - 51), 1) << step;
    EXPECT_LE(std::abs(sample - 101), 1) << step;
  }
  SetTraceLoopWorkerCount(0);
}

TEST(DiffractionTimeIndex, LongTracesKeepTheirIndexBeyondSixteenBits) {
  // 50000 samples of 1: the apex of sample 40001 is itself.
  EXPECT_EQ(DiffractionTimeIndex(40000, 0, 1, 0, 0, 1), 40001);
  // The one-way time is 20000 samples, and 3 / 0.1 = 30 is the lateral part. The result, 40001.045
  // before rounding, is again 40001, above the 32767 a signed 16-bit index can hold.
  EXPECT_EQ(DiffractionTimeIndex(40000, 3, 0.1, 0, 0, 1),
            static_cast<int>(std::nearbyint(2 * std::sqrt(4e8 + 900.0)) + 1));
  // An index of 0 means that the trace has nothing to add, which is unambiguous because samples
  // count from 1. In the next case the height takes 20 from a one-way time of 5, leaving a
  // negative time.
  EXPECT_EQ(DiffractionTimeIndex(10, 0, 0, 0, 0, 1), 0);  // no velocity
  EXPECT_EQ(DiffractionTimeIndex(10, 0, 1, 20, 0, 1), 0); // above the surface
}
