// "dispersion curve" through the trace-editing dispatcher on a synthetic
// shot record with one linear event: where the event lands in the fk and in
// the phase-shift image, the image geometry, dead traces and the refusals.
#include "TraceEditFixture.h"

#include "processing/DispersionCurves.h"
#include "processing/FkWorkArray.h"
#include "processing/RoutineTable.h"

#include <cmath>

using namespace traceedittest;
using platform::Dialogs;

namespace {

constexpr double kPi = 3.14159265358979323846;

// 48 traces 1 m apart, 1 ms samples: a Ricker of 40 Hz arriving at
// 20 ms + offset / 200 m/s; trace 7 is dead.
float Shot(int t, int i) {
  if (t == 7) return 0;
  // In ms: the event moves out by 5 ms per trace and reaches trace 48 at 20 + 235 = 255 ms, well
  // inside the 512 samples.
  const double arrival = 20 + (t - 1) * 1000.0 / 200;
  // Sample i lies at i - 1 ms; the division by 1000 turns ms into seconds to match the 40 Hz.
  const double a = kPi * 40 * ((i - 1) - arrival) / 1000;
  return static_cast<float>(1000 * (1 - 2 * a * a) * std::exp(-a * a));
}

class DispersionCurvesTest : public TraceEditProject {
protected:
  void SetUp() override {
    TraceEditProject::SetUp();
    AddDispersionCurveRoutines(TwoDRoutineTable());
  }
  void TearDown() override {
    // The work array is global and would otherwise carry over into the next test.
    FkWork = TFkWorkGlobals{};
    TraceEditProject::TearDown();
  }
  void MakeShot() {
    const std::string data = MakeInput({.Samples = 512, .Traces = 48, .TraceIncrement = 1, .Sample = Shot});
    Header.ParameterFileName = ParameterFileNameOf(data);
    // The header just written is read back, given its time unit and stored under the same name.
    // This has to happen before LoadInput, so that the step sees ms.
    ReadFileHeaderRecord(1, 0, 0);
    Header.TimeDimension = "ms";
    Header.OutputParameterFileName = Header.ParameterFileName;
    ASSERT_TRUE(WriteFileHeaderRecord(false));
    LoadInput(data);
  }
  // Method 0 makes the fk image, 1 the phase-shift image. The default velocities give (1000 - 50)
  // / 10 + 1 = 96 samples per output trace.
  TRunResult Dispersion(int method, float vmin = 50, float vmax = 1000, float dv = 10, float fmax = 100) {
    SetStep("dispersion curve");
    StepGlobals.ProcessingLabel = 1;
    StepGlobals.StepOption5 = method;
    StepGlobals.StepFilterValue1 = vmin;
    StepGlobals.StepFilterValue2 = vmax;
    StepGlobals.StepFilterValue3 = dv;
    StepGlobals.StepFilterValue4 = fmax;
    return Run();
  }
  // The sample (from 1) of the largest value of the trace nearest f Hz.
  static int PeakAt(const std::vector<TTraceCopy>& image, double f) {
    // Output traces are frequencies from 0 Hz upwards: 50 Hz at an increment of 1.953 Hz is 25.6,
    // so index 26.
    const std::size_t k = static_cast<std::size_t>(std::lround(f / Header.TraceIncrement));
    const std::vector<float>& s = image[k].Samples;
    return static_cast<int>(std::max_element(s.begin() + 1, s.end()) - s.begin());
  }
};

} // namespace

TEST_F(DispersionCurvesTest, TheFkImagePeaksAtTheEventsPhaseVelocity) {
  MakeShot();
  Dispersion(0);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> image = ReadProfile(TraceIo.OutputDataFileName);
  EXPECT_EQ(Header.SamplesPerTrace, 96);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 1000.0f / 512);
  EXPECT_EQ(static_cast<int>(image.size()), std::lround(100 / (1000.0 / 512)) + 1);
  EXPECT_EQ(Header.StartTime, 50);
  EXPECT_EQ(Header.XAxisName, "frequency [HZ]");
  for (const double f : {50.0, 60.0}) {
    // The time axis of the image carries velocity, so sample 16 stands for 50 + 15 * 10 = 200 m/s.
    // The peak may be one velocity step off.
    const double v = Header.StartTime + (PeakAt(image, f) - 1) * Header.TimeIncrement;
    EXPECT_LE(std::fabs(v - 200), 10) << f << " Hz";
  }
  EXPECT_EQ(+Header.ProcessingFlow[0].Options[1], 48);
}

TEST_F(DispersionCurvesTest, ThePhaseShiftImagePeaksAtTheEventsSlowness) {
  MakeShot();
  Dispersion(1);
  ASSERT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  const std::vector<TTraceCopy> image = ReadProfile(TraceIo.OutputDataFileName);
  ASSERT_EQ(Header.SamplesPerTrace, 96);
  // The 96 samples span 95 steps of slowness: (0.02 - 0.001) / 95 = 0.0002. The event's 1/200 =
  // 0.005 therefore belongs at sample 21.
  const double dp = (1.0 / 50 - 1.0 / 1000) / 95;
  EXPECT_NEAR(Header.StartTime, 1.0 / 1000, 1e-9);
  EXPECT_NEAR(Header.TimeIncrement, dp, 1e-9);
  for (const double f : {30.0, 40.0, 60.0}) {
    const double p = Header.StartTime + (PeakAt(image, f) - 1) * Header.TimeIncrement;
    // The extra one percent keeps single-precision rounding from failing a peak that is exactly
    // one step off.
    EXPECT_LE(std::fabs(p - 1.0 / 200), dp * 1.01) << f << " Hz";
  }
  // At 0 Hz no slowness causes a phase shift, so the frequency cannot tell velocities apart and
  // its trace is expected to be zero.
  for (std::size_t j = 1; j < image[0].Samples.size(); ++j)
    EXPECT_EQ(image[0].Samples[j], 0.0f) << "zero frequency, slowness " << j;
  for (const TTraceCopy& t : image)
    for (std::size_t j = 1; j < t.Samples.size(); ++j)
      ASSERT_TRUE(std::isfinite(t.Samples[j])) << "the dead trace 7 is passed over";
}

TEST_F(DispersionCurvesTest, AVelocityRangeThatWouldDivideByZeroIsRefusedBeforeAnyFile) {
  struct TCase {
    float Vmin, Vmax, Dv;
  };
  for (const int method : {0, 1})
    for (const TCase& c :
         {TCase{0, 1000, 10}, TCase{-50, 1000, 10}, TCase{50, 1000, 0}, TCase{300, 300, 10}}) {
      // Zero has no slowness, -50 to 1000 in steps of 10 passes through zero, a step of 0 gives no
      // sample count, and 300 to 300 leaves one sample and no interval to divide by.
      MakeShot();
      // Clears the messages of the previous case, so that the check below sees only this one's.
      Dialogs::Reset();
      Dialogs::EnableTestMode();
      Dispersion(method, c.Vmin, c.Vmax, c.Dv);
      EXPECT_TRUE(ProcessingStatus.CancelRequested) << method << " " << c.Vmin << " " << c.Dv;
      EXPECT_FALSE(Dialogs::Shown().empty());
      EXPECT_TRUE(ProcFiles().empty());
      // A refusal leaves the flag set; without the reset the next case would start out cancelled.
      ProcessingStatus.CancelRequested = false;
    }
}
