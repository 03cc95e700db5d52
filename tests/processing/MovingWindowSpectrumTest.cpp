// "mov.window spectrum": time-frequency sections.
#include "SectionFilterFixture.h"

#include "processing/MovingWindowSpectrum.h"
#include "processing/RoutineTable.h"

#include <cmath>
#include <numbers>

namespace {

using namespace sectiontest;

class MovingSpectrum : public SectionFilterProject {
protected:
  // The time unit is set to "ms" so that an increment of 1.0 is a millisecond and frequencies come
  // out in Hz: a 16-point transform then has a spacing of 1000 / 16 = 62.5.
  void MsProfile(int traces, int samples, std::function<float(int, int)> sample = nullptr) {
    MakeInput({.Samples = samples, .Traces = traces, .TimeIncrement = 1.0f, .Sample = std::move(sample)});
    Header.TimeDimension = "ms";
  }
};

TEST_F(MovingSpectrum, SizesOfTheWindows) {
  MsProfile(3, 200);
  struct TCase {
    float Length;
    std::int32_t Padding;
    std::int32_t L, H, N, F;
    float Df;
  };
  // N is the window length L rounded up to a power of two, then enlarged by the padding: 10 gives
  // 16, and padding 3 makes it 64. F is N / 2. A length of 1 is raised to 2, and 1000 is cut to
  // 400, twice the 200 samples of the trace.
  for (const TCase c : {TCase{10, 0, 10, 5, 16, 8, 62.5f}, TCase{10, 3, 10, 5, 64, 32, 15.625f},
                        TCase{1, 0, 2, 1, 2, 1, 500}, TCase{1000, 0, 400, 200, 512, 256, 1000.0f / 512}}) {
    bool stop = false;
    TTwoDStepArgs args{stop, "mov.window spectrum", c.Padding, 0, 0, 0, c.Length, 10, 1,
                       100,  ProcessingStatus.Memo1};
    const TMovingWindowSizes z = MovingWindowSizesOf(args);
    EXPECT_EQ(z.L, c.L) << c.Length;
    EXPECT_EQ(z.H, c.H) << c.Length;
    EXPECT_EQ(z.N, c.N) << c.Length;
    EXPECT_EQ(z.F, c.F) << c.Length;
    EXPECT_FLOAT_EQ(z.Df, c.Df) << c.Length;
    EXPECT_EQ(z.W, 11);
  }
}

TEST_F(MovingSpectrum, AveragedSectionOfTheTraces) {
  // 0.125 cycles per 1 ms sample is 125 Hz on each trace. The amplitude alone grows with t, so
  // averaging the traces cannot move the peak.
  MsProfile(4, 120,
            [](int t, int i) { return static_cast<float>(t * std::sin(2 * std::numbers::pi * 0.125 * i)); });
  const std::vector<TTraceCopy> out =
      FilterAndRead({.Name = "mov.window spectrum", .Fv1 = 16, .Fv2 = 10, .Fv3 = 1, .Fv4 = 100});
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(Header.SamplesPerTrace, 11);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 62.5f);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 10.0f);
  EXPECT_EQ(Header.DistanceDimension, "HZ");
  // 125 Hz is trace 3; the windows centred at 10 .. 100 fill samples 1..10.
  for (int w = 1; w <= 10; ++w) {
    int peak = 1;
    for (int f = 1; f <= 8; ++f)
      if (out[static_cast<std::size_t>(f - 1)].Samples[static_cast<std::size_t>(w)] >
          out[static_cast<std::size_t>(peak - 1)].Samples[static_cast<std::size_t>(w)])
        peak = f;
    EXPECT_EQ(peak, 3) << "window " << w;
  }
  // Eleven time samples are laid out but ten windows are computed, so the last one has to stay
  // zero.
  for (const TTraceCopy& t : out)
    EXPECT_EQ(t.Samples[11], 0.0f);
}

TEST_F(MovingSpectrum, ChirpPeakFollowsItsInstantaneousFrequency) {
  // 50 Hz rising to 350 Hz over one second at 1 ms.
  const auto chirp = [](int, int i) {
    const double t = (i - 1) / 1000.0;
    // The frequency is the derivative of the phase in cycles, 50 + 300 t, which the check below
    // evaluates at each window centre.
    return static_cast<float>(std::sin(2 * std::numbers::pi * (50 * t + 150 * t * t)));
  };
  MsProfile(2, 1000, chirp);
  const std::vector<TTraceCopy> out =
      FilterAndRead({.Name = "mov.window spectrum", .Fv1 = 64, .Fv2 = 50, .Fv3 = 50, .Fv4 = 950, .O1 = 2});
  // Option 1 = 2 doubles the 64-sample window to 128 points, hence 64 output traces spaced 7.8125
  // Hz apart.
  const double df = 1000.0 / 128;
  ASSERT_EQ(out.size(), 64u);
  for (int w = 1; w <= Header.SamplesPerTrace; ++w) {
    const int centre = 50 + (w - 1) * 50;
    if (centre > 950) break;
    const double instantaneous = 50 + 300 * (centre - 1) / 1000.0;
    int peak = 1;
    for (int f = 1; f <= 64; ++f)
      if (out[static_cast<std::size_t>(f - 1)].Samples[static_cast<std::size_t>(w)] >
          out[static_cast<std::size_t>(peak - 1)].Samples[static_cast<std::size_t>(w)])
        peak = f;
    // Trace 1 is 0 Hz, hence peak - 1. At centre 500 the chirp has 199.7 Hz, between traces 26
    // (195.3) and 27 (203.1), so either passes a tolerance of one spacing.
    EXPECT_LE(std::fabs((peak - 1) * df - instantaneous), df) << "window at sample " << centre;
  }
}

TEST_F(MovingSpectrum, SplitModeWritesAFilePerTraceEachRecordingTheStepOnce) {
  MsProfile(6, 100);
  // Counted before the run, because the loop below reads the flow of each output file from the
  // same Header global.
  const int before = CountProcessingFlowSteps(Header.ProcessingFlow);
  // A typed path stays a name in PROCDATA.
  Dialogs::QueueInput("../SPEC");
  SetFilterStep({.Name = "mov.window spectrum",
                 .Fv1 = 10,
                 .Fv2 = 10,
                 .Fv3 = 1,
                 .Fv4 = 100,
                 .O2 = 1,
                 .O3 = 3,
                 .O4 = 5,
                 .O8 = 1});
  const TRunResult r = RunFilter();
  EXPECT_FALSE(ProcessingStatus.CancelRequested) << Dialogs::LastText();
  EXPECT_FALSE(r.Abort);
  std::vector<std::string> names = ProcFiles();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SPEC0003.00r", "SPEC0003.00t", "SPEC0004.00r", "SPEC0004.00t",
                                             "SPEC0005.00r", "SPEC0005.00t"}));
  for (const char* name : {"SPEC0003.00t", "SPEC0005.00t"}) {
    const std::vector<TTraceCopy> out = ReadProfile(ProcFolder() + "/" + name);
    EXPECT_EQ(out.size(), 8u) << name;
    // A flow carried on from one file to the next would give the third file before + 3.
    EXPECT_EQ(CountProcessingFlowSteps(Header.ProcessingFlow), before + 1) << name;
  }
}

TEST_F(MovingSpectrum, TooLongTransformIsRefusedBeforeOutput) {
  // A window of 40000 samples already needs 65536 points before option 1 asks for padding.
  MsProfile(2, 40000);
  ExpectRefused({.Name = "mov.window spectrum", .Fv1 = 40000, .Fv2 = 100, .Fv3 = 1, .Fv4 = 40000, .O1 = 4},
                "max. number of samples 65536 reached");
}

} // namespace
