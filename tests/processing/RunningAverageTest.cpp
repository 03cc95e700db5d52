// "running average" and "subtracting average" over a window of traces.
#include "SectionFilterFixture.h"

#include <cmath>

namespace {

using namespace sectiontest;

// Depends on both trace and sample, so a mean taken over the wrong traces or at the wrong sample
// differs. The added t keeps the one-sided windows at the profile's ends from matching a centred
// one.
float Wavy(int t, int i) { return static_cast<float>(std::sin(0.7 * t + 0.3 * i) * 10 + t); }

class RunningAverage : public SectionFilterProject {
protected:
  // Returns the input as read back from the file, so the expected means start from the stored
  // values.
  TSectionValues MakeWavy(int traces, int samples) {
    MakeInput({.Samples = samples, .Traces = traces, .Sample = Wavy});
    return ValuesOf(ReadProfile(Header.DataFileNames[1]));
  }
  // Reloads the input first, so several calls in one test all filter the same profile and not an
  // earlier result.
  TSectionValues Filter(const TFilterStep& s) {
    LoadInput(WriteProfileName());
    return ValuesOf(FilterAndRead(s));
  }
  // Returns the path of the input MakeWavy has written; it writes nothing itself.
  std::string WriteProfileName() const { return RawFolder() + "/LINE1.DAT"; }
};

// The mean of the traces k - h .. k + h that exist, at sample j (from 1).
double WindowMean(const TSectionValues& x, int k, int h, int j) {
  double sum = 0;
  int count = 0;
  // Traces outside the profile are left out of both the sum and the count. With 12 traces, k = 1
  // and h = 2 average traces 1 to 3 and divide by 3. At least one trace must lie in the window.
  for (int t = std::max(1, k - h); t <= std::min(static_cast<int>(x.size()), k + h); ++t, ++count)
    sum += x[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(j - 1)];
  return sum / count;
}

// The time window runs from sample round((t1 - StartTime) / dt) to
// round((t2 - StartTime) / dt): times 0 .. ns reach every sample.

TEST_F(RunningAverage, WindowWidthsAndEdges) {
  struct TCase {
    float Width;
    int H;
  };
  const TSectionValues x = MakeWavy(12, 6);
  // H is the number of traces taken on each side: half the width, rounded down, but at least 1.
  // Widths 4 and 5 both give 2, while 1, 0 and -3 all give 1, a mean of three traces.
  for (const TCase c : {TCase{4, 2}, TCase{5, 2}, TCase{1, 1}, TCase{0, 1}, TCase{7, 3}, TCase{-3, 1}}) {
    const TSectionValues out = Filter({.Name = "running average", .Fv1 = c.Width, .Fv2 = 0, .Fv3 = 6});
    ASSERT_EQ(out.size(), 12u);
    for (int k = 1; k <= 12; ++k)
      for (int j = 1; j <= 6; ++j)
        ASSERT_NEAR(out[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)],
                    WindowMean(x, k, c.H, j), 1e-4)
            << "width " << c.Width << " trace " << k << " sample " << j;
  }
  // The last, negative width is recorded as 0.
  const auto& applied =
      Header.ProcessingFlow[static_cast<std::size_t>(CountProcessingFlowSteps(Header.ProcessingFlow) - 1)];
  EXPECT_EQ(StepRecordName(applied), "running average");
  // The unary plus hands over the field's value as a temporary, where EXPECT_EQ would otherwise
  // bind a reference to the field itself.
  EXPECT_EQ(+applied.FilterValues[0], 0.0f);
}

// Shorter than the window: only the traces that exist are averaged.
TEST_F(RunningAverage, ProfileShorterThanTheWindowAveragesItsOwnTraces) {
  const TSectionValues x = MakeWavy(3, 4);
  const TSectionValues out = Filter({.Name = "running average", .Fv1 = 10, .Fv2 = 0, .Fv3 = 4});
  // The window around trace 2 with 5 on each side covers traces 1 to 3, so all three output traces
  // must hold the same mean.
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 4; ++j)
      EXPECT_NEAR(out[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)],
                  WindowMean(x, 2, 5, j), 1e-4);
}

TEST_F(RunningAverage, TimeWindowAndTaper) {
  const TSectionValues x = MakeWavy(10, 40);
  // Start after end: only sample j1 = 20 is filtered.
  const TSectionValues one = Filter({.Name = "running average", .Fv1 = 2, .Fv2 = 20, .Fv3 = 5});
  for (int k = 1; k <= 10; ++k)
    for (int j = 1; j <= 40; ++j) {
      const float got = one[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)];
      if (j == 20) {
        EXPECT_NEAR(got, WindowMean(x, k, 1, j), 1e-4);
      } else {
        // Compared exactly: samples outside the time window must come through unchanged, not
        // merely close.
        EXPECT_EQ(got, x[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)]);
      }
    }
  const TSectionValues sub =
      Filter({.Name = "subtracting average", .Fv1 = 4, .Fv2 = 10, .Fv3 = 35, .O1 = 0, .O2 = 10});
  // The window runs from sample 10 to 35 and O2 = 10 is the length of the taper: nothing is
  // subtracted at sample 10, the whole mean from sample 20 on. Indices 9, 19 and 38 are samples
  // 10, 20 and 39.
  for (int k = 1; k <= 10; ++k) {
    const auto& in = x[static_cast<std::size_t>(k - 1)];
    const auto& got = sub[static_cast<std::size_t>(k - 1)];
    EXPECT_NEAR(got[9], in[9], 1e-5);                             // sample j1: the input
    EXPECT_NEAR(got[19], in[19] - WindowMean(x, k, 2, 20), 1e-4); // j1 + 10: the full mean off
    EXPECT_EQ(got[38], in[38]);                                   // after j2
  }
}

TEST_F(RunningAverage, SlowMeanOfEqualTracesRemovesThem) {
  // The sample ignores the trace number, so the mean over any window equals the trace itself and
  // the difference is 0, also at the profile's ends.
  MakeInput({.Samples = 8, .Traces = 9, .Sample = [](int, int i) { return static_cast<float>(i * i); }});
  const TSectionValues out = Filter({.Name = "subtracting average", .Fv1 = 4, .Fv2 = 0, .Fv3 = 8, .O1 = 1});
  for (const auto& trace : out)
    for (float v : trace)
      EXPECT_NEAR(v, 0.0f, 1e-4);
}

TEST_F(RunningAverage, RefusesTooManySamplesAndTooWideWindows) {
  MakeWavy(5, 6);
  ExpectRefused({.Name = "running average", .Fv1 = 1100, .Fv2 = 0, .Fv3 = 5},
                "width of 1100 too big (1024 allowed)");
  // One sample above the limit of 32500.
  MakeInput({.Samples = 32501, .Traces = 2, .Sample = Wavy});
  ExpectRefused({.Name = "subtracting average", .Fv1 = 4, .Fv2 = 0, .Fv3 = 5},
                "run./sub.average filter only available for data with a max.number of samples 32500");
}

TEST_F(RunningAverage, CancelKeepsTheTracesWritten) {
  MakeWavy(200, 4);
  CancelAtTick(2);
  SetFilterStep({.Name = "running average", .Fv1 = 4, .Fv2 = 0, .Fv3 = 3});
  // Not run through FilterAndRead, which fails on a set cancel flag.
  RunFilter();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  ProcessingStatus.OnProcessMessages = nullptr;
  // Ties the step to its pump rhythm: the second tick must come when 100 of the 200 traces are
  // written.
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 100u);
}

} // namespace
