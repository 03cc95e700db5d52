// "average 3D-filter" on 3D files whose lines are runs of one ensemble
// number: the box edge cases in closed form, scipy's uniform filter as the
// independent check, the memory question and Cancel.
#include "SectionFilterFixture.h"
#include "SegyioCube3D.h"
#include "Volume3DLayout.h"

#include "processing/Average3DFilter.h"
#include "processing/Fk3DArray.h"

#include <random>
#include <sstream>

namespace {

using namespace sectiontest;
using volume3dlayout::Lines;


// One test replaces the memory hook, and TearDown restores the default even when a check has ended
// that test early.
class Average3D : public SectionFilterProject {
protected:
  void TearDown() override {
    FkMemoryHooks = TFkMemoryHooks{};
    SectionFilterProject::TearDown();
  }
};

TEST(Average3DBox, EvenLengthsReachOneMoreCellAfterTheCentre) {
  // Lo and Hi are offsets from the centre cell, both included: length 4 covers -1 to 2, four
  // cells. Lengths of 1 and below, negative ones too, keep just the centre, while 1.6 is expected
  // as Lo 1 above Hi 0, a range without cells.
  const struct {
    float length;
    int lo, hi;
  } cases[] = {{1, 0, 0}, {0, 0, 0}, {-3, 0, 0}, {2, 0, 1}, {3, -1, 1}, {4, -1, 2}, {5, -2, 2}, {1.6f, 1, 0}};
  for (const auto& c : cases) {
    const TBoxReach r = AverageBoxReach(c.length);
    EXPECT_EQ(r.Lo, c.lo) << c.length;
    EXPECT_EQ(r.Hi, c.hi) << c.length;
  }
}

TEST_F(Average3D, BoxEdgeCasesOfTheStep) {
  // One run of the step: fv1, fv2 and fv3 are the box lengths in samples, traces and lines, and
  // the expected values come from a closed formula instead of a second filter.
  struct TCase {
    const char* what;
    std::vector<int> lines;
    int samples;
    std::function<float(int t, int i)> sample;
    float fv1, fv2, fv3;
    // Expected sample i of output trace t (both from 1).
    std::function<float(int t, int i)> expected;
  };
  // With at most 6 samples, 10 t + i differs in every cell, so a shifted or swapped sample cannot
  // pass unnoticed.
  const auto ramp = [](int t, int i) { return static_cast<float>(10 * t + i); };
  // The divisor is the number of box cells inside the volume. Three samples at the first one give
  // (1 + 2) / 2 = 1.5. The volume is as wide as its longest line, so zeros filling a shorter line
  // do count: trace 18 is the eighth of its line and gets (1 + 1 + 0) / 3.
  const std::vector<TCase> cases = {
      {"boxes 1, 1, 1 give the input", {4, 4}, 6, ramp, 1, 1, 1, ramp},
      {"3 samples: the neighbours, two at the ends", {5}, 6, [](int, int i) { return float(i); }, 3, 1, 1,
       [](int, int i) { return i == 1 ? 1.5f : i == 6 ? 5.5f : float(i); }},
      {"4 traces: t - 1 .. t + 2 of the same line", {6, 6}, 2,
       [](int t, int) { return float((t - 1) % 6 + 1); }, 1, 4, 1,
       [](int t, int) {
         // The position within the line restarts at 1 on trace 7, so a box that ran on into the
         // neighbouring line would change the mean.
         const int u = (t - 1) % 6 + 1;
         // The box is cut at the line's ends, and the mean of consecutive integers is half the sum
         // of first and last: u = 3 covers 2 to 5 and gives 3.5, u = 6 covers 5 and 6 and gives
         // 5.5.
         const int a = std::max(u - 1, 1), b = std::min(u + 2, 6);
         return (a + b) / 2.0f;
       }},
      {"lines of 10 and 8 traces: the missing ones count as zeros", {10, 8}, 3, [](int, int) { return 1.0f; }, 1,
       3, 1, [](int t, int) { return t == 18 ? 2.0f / 3.0f : 1.0f; }},
      {"2 lines: a line and the next", {3, 3, 3}, 2, [](int t, int) { return float((t - 1) / 3 + 1); }, 1, 1, 2,
       [](int t, int) {
         // Each line holds its own number, so a line and the next average to l + 0.5. The third
         // line has no successor and keeps 3.
         const int l = (t - 1) / 3 + 1;
         return l == 3 ? 3.0f : l + 0.5f;
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    int traces = 0;
    for (int n : c.lines) traces += n;
    MakeInput({.Samples = c.samples, .Traces = traces, .Sample = c.sample, .Trace = Lines(c.lines)});
    const std::vector<TTraceCopy> out =
        FilterAndRead({.Name = "average 3D-filter", .Fv1 = c.fv1, .Fv2 = c.fv2, .Fv3 = c.fv3});
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces));
    for (int t = 1; t <= traces; ++t) {
      TTraceHeaderRecord h{};
      // The same function that numbered the input fills a blank header, which gives the ensemble
      // number the output trace must still carry.
      Lines(c.lines)(t, h);
      EXPECT_EQ(Val(out[t - 1].Header.EnsembleNumber), Val(h.EnsembleNumber)) << "trace " << t;
      for (int i = 1; i <= c.samples; ++i) EXPECT_FLOAT_EQ(out[t - 1].Samples[i], c.expected(t, i)) << t << "/" << i;
    }
  }
}

TEST_F(Average3D, ALineBoxOfZeroIsOneLineAndIsRecordedAsZero) {
  MakeInput({.Samples = 4, .Traces = 6, .Trace = Lines({3, 3})});
  const std::vector<TTraceCopy> in = ReadProfile(Header.DataFileNames[1]);
  const std::vector<TTraceCopy> out = FilterAndRead({.Name = "average 3D-filter", .Fv1 = 1, .Fv2 = 1, .Fv3 = 0});
  // Exact equality holds because a box of one cell in every direction averages nothing.
  EXPECT_EQ(ValuesOf(out), ValuesOf(in));
  for (std::size_t k = 0; k < in.size(); ++k) EXPECT_EQ(Val(out[k].Header.TraceNumber), Val(in[k].Header.TraceNumber));
  const TProcessingStepRecord& applied = StepGlobals.AppliedProcessingStep;
  // The history keeps the 0 that was entered, not the one line actually used.
  EXPECT_EQ(applied.FilterValues[2], 0.0f);
  EXPECT_EQ(applied.FilterValues[1], 1.0f);
}

TEST_F(Average3D, MatchesScipysUniformFilterOfDataOverMask) {
  SKIP_WITHOUT_PYTHON("numpy, scipy.ndimage");
  const std::vector<int> lines = {7, 5, 7, 6};
  // m is the longest line and so the trace width of the padded volume; the four lines together
  // have 25 traces.
  const int ns = 23, m = 7;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-100, 100);
  std::vector<float> values(25 * ns);
  for (float& v : values) v = noise(random);
  // Trace t, sample i lies at (t - 1) * ns + i - 1 of the flat array, both counted from 1.
  MakeInput({.Samples = ns,
             .Traces = 25,
             .Sample = [&](int t, int i) { return values[static_cast<std::size_t>(t - 1) * ns + i - 1]; },
             .Trace = Lines(lines)});
  // Python gets the values read back from the profile, so both filters start from the same stored
  // samples.
  const TSectionValues in = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  for (const auto& box : {std::array<float, 3>{3, 4, 2}, std::array<float, 3>{5, 3, 3}, std::array<float, 3>{2, 6, 4}}) {
    // The number shows the box as digits for lines, traces and samples: 3, 4, 2 appears as 243.
    SCOPED_TRACE(box[0] + 10 * box[1] + 100 * box[2]);
    // The raw profile is loaded anew for each box, otherwise the step would filter the previous
    // result.
    LoadInput(RawFolder() + "/LINE1.DAT");
    const TSectionValues out =
        ValuesOf(FilterAndRead({.Name = "average 3D-filter", .Fv1 = box[0], .Fv2 = box[1], .Fv3 = box[2]}));
    std::ostringstream body;
    // The axes are lines, traces, samples, hence the reversed box order. For an even size scipy
    // reaches one cell further before the centre; origin -1 moves the box so that 4 covers -1 to 2
    // like the step. Outside cells are zeros in both f and w, so f / w divides by the cells inside
    // only: for values 1, 2 at an edge, 1 / (2/3) = 1.5. The mask is 1 on the padded traces too,
    // which therefore count as zeros.
    body << "import scipy.ndimage as nd\n"
         << "lines = [7, 5, 7, 6]\n"
         << "v = np.zeros((4, " << m << ", " << ns << "))\n"
         << "k = 0\n"
         << "for l, n in enumerate(lines):\n"
         << "    v[l, :n, :] = x[k:k + n]\n"
         << "    k += n\n"
         << "size = (" << box[2] << ", " << box[1] << ", " << box[0] << ")\n"
         << "size = tuple(int(s) for s in size)\n"
         << "origin = tuple(-1 if s % 2 == 0 else 0 for s in size)\n"
         << "f = nd.uniform_filter(v, size=size, mode='constant', origin=origin)\n"
         << "w = nd.uniform_filter(np.ones_like(v), size=size, mode='constant', origin=origin)\n"
         << "r = f / w\n"
         << "y = np.concatenate([r[l, :n, :] for l, n in enumerate(lines)])\n";
    const std::vector<double> want = RunPython(ProcFolder(), in, body.str());
    ASSERT_EQ(want.size(), 25u * ns);
    for (std::size_t t = 0; t < out.size(); ++t)
      for (int i = 0; i < ns; ++i) {
        const double w = want[t * ns + i];
        // The tolerance is relative for large values and stays at 1e-5 for values below 1, where a
        // mean may cancel to nearly zero.
        EXPECT_NEAR(out[t][i], w, 1e-5 * std::max(1.0, std::fabs(w))) << t << "/" << i;
      }
  }
}

// The real cube of segyio's test data (23 inlines of 18 crosslines, 75
// samples, IBM floats), its inlines as lines: the input equals segyio's
// reading of the file, and "average 3D-filter" equals scipy's uniform
// filter of that cube over the ones mask.
TEST_F(Average3D, RealSegyCubeMatchesScipyOnSegyiosReading) {
  SKIP_WITHOUT_PYTHON("numpy, scipy.ndimage, segyio");
  const segyiocube::TCube cube = segyiocube::ReadFormat1msb();
  if (cube.File.empty()) GTEST_SKIP() << "no sample ../shared/samples/segy/equinor+segyio/multiformats/Format1msb.sgy";
  ASSERT_EQ(cube.Samples, 75);
  // Parentheses make 23 entries of 18; braces would make a list of the two numbers.
  ASSERT_EQ(cube.Lines, std::vector<int>(23, 18));
  const int ns = cube.Samples, traces = 23 * 18;
  const std::string& file = cube.File;
  const std::vector<float>& values = cube.Values;
  const std::vector<int>& lines = cube.Lines;
  MakeInput({.Samples = ns,
             .Traces = traces,
             .Sample = [&](int t, int i) { return values[static_cast<std::size_t>(t - 1) * ns + i - 1]; },
             .Trace = Lines(lines)});
  const TSectionValues input = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  const std::string reading = "import segyio\n"
                              "with segyio.open('" + file + "') as f:\n"
                              "    c = segyio.tools.cube(f).astype(np.float64)\n";
  // This script ignores the values passed in and returns segyio's own reading, an independent
  // check of the input before any filtering.
  const std::vector<double> segyio = RunPython(ProcFolder(), input, reading + "y = c\n");
  ASSERT_EQ(segyio.size(), values.size());
  double largest = 0;
  for (std::size_t t = 0; t < input.size(); ++t)
    for (int i = 0; i < ns; ++i) {
      ASSERT_EQ(input[t][i], static_cast<float>(segyio[t * ns + i])) << t << "/" << i;
      largest = std::max(largest, std::fabs(segyio[t * ns + i]));
    }
  // The largest amplitude scales the tolerance further down. A cube of zeros would also match
  // trivially, so it is refused here.
  ASSERT_GT(largest, 0.0);
  for (const auto& box : {std::array<float, 3>{5, 5, 5}, std::array<float, 3>{4, 3, 2}, std::array<float, 3>{1, 6, 7}}) {
    SCOPED_TRACE(box[0] + 10 * box[1] + 100 * box[2]);
    LoadInput(RawFolder() + "/LINE1.DAT");
    const TSectionValues out =
        ValuesOf(FilterAndRead({.Name = "average 3D-filter", .Fv1 = box[0], .Fv2 = box[1], .Fv3 = box[2]}));
    ASSERT_EQ(out.size(), input.size());
    std::ostringstream body;
    // Every line has 18 traces, so the cube needs no padding, and the mask corrects only the boxes
    // cut at its faces.
    body << reading << "import scipy.ndimage as nd\n"
         << "size = (" << box[2] << ", " << box[1] << ", " << box[0] << ")\n"
         << "size = tuple(max(1, int(s)) for s in size)\n"
         << "origin = tuple(-1 if s % 2 == 0 else 0 for s in size)\n"
         << "f = nd.uniform_filter(c, size=size, mode='constant', origin=origin)\n"
         << "w = nd.uniform_filter(np.ones_like(c), size=size, mode='constant', origin=origin)\n"
         << "y = f / w\n";
    const std::vector<double> want = RunPython(ProcFolder(), input, body.str());
    ASSERT_EQ(want.size(), values.size());
    for (std::size_t t = 0; t < out.size(); ++t)
      for (int i = 0; i < ns; ++i)
        EXPECT_NEAR(out[t][i], want[t * ns + i], 1e-5 * largest) << t << "/" << i;
  }
}

TEST_F(Average3D, TheMemoryQuestionAnsweredNoWritesNothing) {
  MakeInput({.Samples = 64, .Traces = 40, .Trace = Lines({20, 20})});
  // With only 16 KiB reported, even this small profile raises the question.
  FkMemoryHooks.PhysicalMemoryBytes = [] { return std::uint64_t{16} * 1024; };
  const auto before = ProcSnapshot();
  // Answers are queued before the run, because the dialog is asked from inside it.
  Dialogs::QueueAnswer(platform::mrNo);
  SetFilterStep({.Name = "average 3D-filter", .Fv1 = 3, .Fv2 = 3, .Fv3 = 3});
  RunFilter();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // amount open.
  EXPECT_EQ(Dialogs::LastText().rfind("needed memory of ", 0), 0u) << Dialogs::LastText();
  EXPECT_TRUE(ProcSnapshot() == before);
  // Yes goes on.
  Dialogs::Reset();
  Dialogs::EnableTestMode();
  // The refused run left the flag set; it is cleared so that the check after the second run speaks
  // for that run alone. The small memory hook and the step settings stay in force.
  ProcessingStatus.CancelRequested = false;
  Dialogs::QueueAnswer(platform::mrYes);
  RunFilter();
  EXPECT_FALSE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 40u);
}

TEST_F(Average3D, CancelWhileWritingKeepsTheTracesWritten) {
  MakeInput({.Samples = 4, .Traces = 120, .Trace = Lines({60, 60})});
  // The reading ticks come first: pumps at the writing of traces 50 and 100.
  int ticks = 0;
  ProcessingStatus.OnProcessMessages = [&ticks] {
    // Just the first call sets the flag. The count below tells the outcomes apart: 50 when the
    // first writing pump stops the run, 100 when the second does, 120 when the flag is ignored.
    if (++ticks == 1) ProcessingStatus.CancelRequested = true;
  };
  SetFilterStep({.Name = "average 3D-filter", .Fv1 = 1, .Fv2 = 3, .Fv3 = 1});
  RunFilter();
  // The callback refers to the local counter, so it must be removed before the test returns.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_EQ(ReadProfile(TraceIo.OutputDataFileName).size(), 50u);
}

} // namespace
