// The xy window filters: mean, median, the median high pass, dilation and
// erosion, as the filter dialog runs them.
#include "SectionFilterFixture.h"

#include "processing/XyWindowFilters.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace sectiontest;

// A rough section with every value distinct.
float Rough(int t, int i) {
  // A large multiple of a sine scatters neighbouring cells, yet the same t and i give the same
  // value again, so the expected section can be computed without reading the input file.
  const double v = std::sin(t * 12.9898 + i * 78.233) * 43758.5453;
  // Taking off the floor leaves a fraction from 0 up to 1 for negative v too, so the values start
  // at -100 and end near 100. The trace term raises the top slightly, by 0.5 at trace 500.
  return static_cast<float>((v - std::floor(v)) * 200.0 - 100.0 + 0.001 * t);
}

class XyFilters : public SectionFilterProject {
protected:
  // The section of `traces` x `samples` samples of Rough as the input.
  TSectionValues MakeRough(int traces, int samples) {
    // The generator counts traces and samples from 1 and the returned table from 0: v[0][0] is
    // Rough(1, 1).
    MakeInput({.Samples = samples, .Traces = traces, .Sample = Rough});
    TSectionValues v(static_cast<std::size_t>(traces));
    for (int t = 1; t <= traces; ++t)
      for (int i = 1; i <= samples; ++i)
        v[static_cast<std::size_t>(t - 1)].push_back(Rough(t, i));
    return v;
  }
  TSectionValues Filter(const TFilterStep& step) { return ValuesOf(FilterAndRead(step)); }
  // Puts the input back as the loaded profile. Without it a second filter in the same test would
  // not start from the unfiltered section.
  void Reload() { LoadInput(Header.DataFileNames[1]); }
};

// Interior cells (at least gx traces and gy samples from the edges) equal.
void ExpectInteriorNear(const TSectionValues& got, const std::vector<double>& want, int gx, int gy,
                        double tolerance, const std::string& what) {
  // A fatal assertion in a helper leaves the helper alone; the calling test goes on with its next
  // statement.
  ASSERT_FALSE(want.empty()) << what << ": python gave nothing";
  const std::size_t ns = got[0].size();
  // The python result is one flat list, trace after trace: sample i of trace t stands at t * ns +
  // i.
  ASSERT_EQ(want.size(), got.size() * ns) << what;
  // The half width is added to t instead of being taken from the size, as an unsigned difference
  // would wrap round on a section narrower than the window. With 30 traces and gx = 2, t runs from
  // 2 to 27.
  for (std::size_t t = static_cast<std::size_t>(gx); t + static_cast<std::size_t>(gx) < got.size(); ++t)
    for (std::size_t i = static_cast<std::size_t>(gy); i + static_cast<std::size_t>(gy) < ns; ++i)
      ASSERT_NEAR(got[t][i], want[t * ns + i], tolerance)
          << what << " trace " << t + 1 << " sample " << i + 1;
}

TEST_F(XyFilters, AverageAndMedianEqualScipyInTheInterior) {
  SKIP_WITHOUT_PYTHON("scipy.ndimage");
  const TSectionValues x = MakeRough(30, 40);
  // Fv1 counts traces and Fv2 samples, so the half widths are 2 and 3; the time window 0 to 39
  // takes in all 40 samples.
  const TSectionValues average =
      Filter({.Name = "average xy-filter", .Fv1 = 5, .Fv2 = 7, .Fv3 = 0, .Fv4 = 39});
  Reload();
  const TSectionValues median = Filter({.Name = "median xy-filter", .Fv1 = 5, .Fv2 = 7, .Fv3 = 0, .Fv4 = 39});
  const std::string folder = dir_.str();
  // The outer cells are left out because scipy mirrors the data at the border by default, while
  // the filter uses the cells that are present. The mean may differ by rounding.
  ExpectInteriorNear(
      average, RunPython(folder, x, "from scipy import ndimage\ny = ndimage.uniform_filter(x, size=(5, 7))"),
      2, 3, 1e-4, "average");
  // A median of 35 cells is one of the input values, hence the tolerance of zero.
  ExpectInteriorNear(
      median, RunPython(folder, x, "from scipy import ndimage\ny = ndimage.median_filter(x, size=(5, 7))"), 2,
      3, 0.0, "median");
}

TEST_F(XyFilters, EvenCountsWidenAndEdgesUseTheCellsPresent) {
  const TSectionValues x = MakeRough(12, 10);
  // An even count acts like the next odd one: 4 and 5 traces both reach 2 to each side, 2 and 3
  // samples both reach 1.
  const TSectionValues even = Filter({.Name = "average xy-filter", .Fv1 = 4, .Fv2 = 2, .Fv3 = 0, .Fv4 = 9});
  Reload();
  const TSectionValues odd = Filter({.Name = "average xy-filter", .Fv1 = 5, .Fv2 = 3, .Fv3 = 0, .Fv4 = 9});
  EXPECT_EQ(even, odd);
  // Trace 1, sample 1 of a 5 x 3 window: traces 1..3, samples 1..2.
  double sum = 0;
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 2; ++i)
      sum += x[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)];
  // The divisor is the 6 cells inside the section, not the 15 of the full window.
  EXPECT_NEAR(odd[0][0], sum / 6, 1e-4);
  // A 3 x 3 median at the corner has 4 cells: the upper middle value.
  Reload();
  const TSectionValues median = Filter({.Name = "median xy-filter", .Fv1 = 3, .Fv2 = 3, .Fv3 = 0, .Fv4 = 9});
  std::vector<float> corner{x[0][0], x[0][1], x[1][0], x[1][1]};
  std::sort(corner.begin(), corner.end());
  // Of the four sorted cells the third is taken; the two middle ones are not averaged.
  EXPECT_EQ(median[0][0], corner[2]);
}

TEST_F(XyFilters, WindowSizeLimits) {
  MakeRough(6, 8);
  const TSectionValues x = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  Reload();
  // 1025 traces: g = 512, accepted; on six traces every trace is the mean of all.
  const TSectionValues wide =
      Filter({.Name = "average xy-filter", .Fv1 = 1025, .Fv2 = 1, .Fv3 = 0, .Fv4 = 7});
  double sum = 0;
  for (const auto& trace : x)
    sum += trace[3];
  // Fv2 = 1 keeps the mean within one row, so sample 4 of the last trace is the sum of six values
  // over 6.
  EXPECT_NEAR(wide[5][3], sum / 6, 1e-4);
  Reload();
  // The message quotes the half width: 1027 / 2 gives 513, one more than the limit that 1025 just
  // meets.
  ExpectRefused({.Name = "average xy-filter", .Fv1 = 1027, .Fv2 = 1, .Fv3 = 0, .Fv4 = 7},
                "width of 513 too big (512 allowed)");
  // 255 x 255 is 65025 cells, just above 65000, while each half width of 127 is far below 512. So
  // it is the cell count that refuses this window.
  ExpectRefused({.Name = "median xy-filter", .Fv1 = 255, .Fv2 = 255, .Fv3 = 0, .Fv4 = 7},
                "size of xy-range too big (65000 allowed)");
  // This step takes its sample count from Fv4 instead of Fv2; with the median chosen by O1 = 2 it
  // meets the same cell limit.
  ExpectRefused({.Name = "subtracting average", .Fv1 = 255, .Fv4 = 255, .O1 = 2},
                "size of xy-range too big (");
  // The mean sorts nothing: the same window is accepted.
  FilterAndRead({.Name = "average xy-filter", .Fv1 = 255, .Fv2 = 255, .Fv3 = 0, .Fv4 = 7});
}

TEST_F(XyFilters, DilationAndErosionEqualScipyOnMagnitudes) {
  SKIP_WITHOUT_PYTHON("scipy.ndimage");
  const TSectionValues x = MakeRough(24, 30);
  // Footprint is a numpy expression for the element that Option selects; Half is its reach from
  // the centre, which sets how many edge cells the comparison leaves out.
  struct TCase {
    int Option;
    const char* Footprint;
    int Half;
  };
  // Option 1 is a cross of 5 cells and option 3 a diamond of 13. In option 4 the bound of 4
  // excludes nothing, as the corners of a 5 x 5 square have 2 + 2 = 4, so all 25 cells count.
  // Option 5 cuts the corners of a 7 x 7 square and leaves 37.
  const TCase cases[] = {
      {1, "np.array([[0,1,0],[1,1,1],[0,1,0]])", 1},
      {2, "np.ones((3,3))", 1},
      {3, "np.array([[abs(i)+abs(j)<=2 for j in range(-2,3)] for i in range(-2,3)])", 2},
      {4, "np.array([[abs(i)+abs(j)<=4 for j in range(-2,3)] for i in range(-2,3)])", 2},
      {5, "np.array([[abs(i)+abs(j)<=4 for j in range(-3,4)] for i in range(-3,4)])", 3},
  };
  for (const TCase& c : cases)
    for (const char* kind : {"dilation", "erosion"}) {
      // Each of the ten runs has to start from the input, not from the result of the run before.
      Reload();
      const TSectionValues got =
          Filter({.Name = std::string(kind) + " xy-filter", .Fv3 = 0, .Fv4 = 29, .O1 = c.Option});
      // Scipy is given the absolute values, so signs are removed here as well; this test says
      // nothing about the sign the filter writes.
      TSectionValues magnitude = got;
      for (auto& trace : magnitude)
        for (float& v : trace)
          v = std::fabs(v);
      const std::string f = std::string(kind) == "dilation" ? "maximum_filter" : "minimum_filter";
      // Largest and smallest values are picked from the input, not computed, so they have to agree
      // exactly.
      const std::vector<double> want = RunPython(dir_.str(), x,
                                                 "from scipy import ndimage\ny = ndimage." + f +
                                                     "(np.abs(x), footprint=" + c.Footprint + ")");
      ExpectInteriorNear(magnitude, want, c.Half, c.Half, 0.0,
                         std::string(kind) + " option " + std::to_string(c.Option));
    }
}

TEST_F(XyFilters, DiskAndSquareDifferOnlyAtTheCornersAndOptionSevenCopies) {
  // One spike: dilation spreads it over the element.
  MakeInput(
      {.Samples = 9, .Traces = 9, .Sample = [](int t, int i) { return t == 5 && i == 5 ? 50.0f : 1.0f; }});
  // On a background of 1 the spike of 50 grows to 5 cells with option 1 and to 9 with option 2,
  // which leaves the four diagonal neighbours as the difference.
  const TSectionValues disk = Filter({.Name = "dilation xy-filter", .Fv3 = 0, .Fv4 = 8, .O1 = 1});
  Reload();
  const TSectionValues square = Filter({.Name = "dilation xy-filter", .Fv3 = 0, .Fv4 = 8, .O1 = 2});
  int differing = 0;
  for (int t = 0; t < 9; ++t)
    for (int i = 0; i < 9; ++i)
      if (disk[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] !=
          square[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)]) {
        ++differing;
        // Trace 5 and sample 5 of the input have index 4 here.
        EXPECT_TRUE(std::abs(t - 4) == 1 && std::abs(i - 4) == 1) << t << " " << i;
      }
  EXPECT_EQ(differing, 4);
  Reload();
  const TSectionValues input = ValuesOf(ReadProfile(Header.DataFileNames[1]));
  for (const char* kind : {"dilation xy-filter", "erosion xy-filter"}) {
    Reload();
    EXPECT_EQ(Filter({.Name = kind, .Fv3 = 0, .Fv4 = 8, .O1 = 7}), input) << kind;
  }
}

TEST_F(XyFilters, LineModeFillsValleysBetweenOppositeNeighbours) {
  // Trace 5 is a valley between traces 4 and 6.
  MakeInput({.Samples = 5, .Traces = 9, .Sample = [](int t, int) {
               return t == 5 ? 1.0f : (t == 4 ? 6.0f : 4.0f);
             }});
  const TSectionValues out = Filter({.Name = "dilation xy-filter", .Fv3 = 0, .Fv4 = 4, .O1 = 0});
  // The valley of 1 lies between 6 and 4 and takes the larger neighbour, not their mean of 5.
  EXPECT_EQ(out[4][2], 6.0f);
  // Trace 2 is no valley: kept.
  EXPECT_EQ(out[1][2], 4.0f);
}

TEST_F(XyFilters, TimeWindowAndTaperOfTheMedianHighPass) {
  const TSectionValues x = MakeRough(10, 40);
  // Rows outside the window keep the input; a window after the last sample copies.
  EXPECT_EQ(Filter({.Name = "average xy-filter", .Fv1 = 3, .Fv2 = 3, .Fv3 = 50, .Fv4 = 60}), x);
  Reload();
  // The parameters are placed differently from the plain filters: the window is Fv1 = 5 traces by
  // Fv4 = 3 samples, and Fv2 = 10 to Fv3 = 30 is the time range.
  const TSectionValues high =
      Filter({.Name = "subtracting average", .Fv1 = 5, .Fv2 = 10, .Fv3 = 30, .Fv4 = 3, .O1 = 2, .O2 = 10});
  Reload();
  // The same 5 x 3 median over the whole time range is the reference that the high pass has to
  // subtract.
  const TSectionValues median = Filter({.Name = "median xy-filter", .Fv1 = 5, .Fv2 = 3, .Fv3 = 0, .Fv4 = 39});
  for (std::size_t t = 0; t < x.size(); ++t) {
    EXPECT_EQ(high[t][5], x[t][5]);                           // before the start row
    EXPECT_NEAR(high[t][10], x[t][10], 1e-5);                 // the start row: a = 1
    // The weight a of the input has run out by row 25, which leaves input minus median; at row 10
    // the input still passes whole.
    EXPECT_NEAR(high[t][25], x[t][25] - median[t][25], 1e-4); // past the taper
    EXPECT_EQ(high[t][35], x[t][35]);                         // after the end row
  }
}

TEST_F(XyFilters, SharpenEdgesIsRefusedWithoutOutput) {
  MakeRough(5, 6);
  // The window of 3 x 3 is within the limits, so the refusal comes from the step itself.
  ExpectRefused({.Name = "sharpen edges xy", .Fv1 = 3, .Fv2 = 3, .Fv4 = 5},
                "processing step sharpen edges xy not available");
}

TEST_F(XyFilters, CancelKeepsTheTracesWrittenAndTheStopFlag) {
  // The section must be long enough for the third tick to come well before its end.
  MakeRough(500, 8);
  CancelAtTick(3);
  SetFilterStep({.Name = "median xy-filter", .Fv1 = 3, .Fv2 = 3, .Fv3 = 0, .Fv4 = 7});
  RunFilter();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  // The hook is taken away before the output is read, so nothing can call it during that reading.
  ProcessingStatus.OnProcessMessages = nullptr;
  const std::vector<TTraceCopy> out = ReadProfile(TraceIo.OutputDataFileName);
  EXPECT_EQ(out.size(), 150u);
  // The header has to agree with the file after a cancel, so that the shortened profile can still
  // be read: 150 traces, the last one numbered 150.
  EXPECT_EQ(Header.TraceCount, 150);
  EXPECT_EQ(Val(out.back().Header.TraceNumber), 150);
}

TEST_F(XyFilters, LargeWindowAsksTheMemoryQuestion) {
  MakeRough(20, 50);
  // With no memory reported as available, even a 5 x 5 window on 20 traces brings up the question.
  WorkMemoryHooks.AvailableVirtualBytes = [] { return std::uint64_t{0}; };
  // The answer must be queued before the run, since the question is asked within it.
  Dialogs::QueueAnswer(platform::mrNo);
  SetFilterStep({.Name = "median xy-filter", .Fv1 = 5, .Fv2 = 5, .Fv3 = 0, .Fv4 = 49});
  RunFilter();
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_NE(Dialogs::LastText().find("kybte exceeds virtual availabe memory"), std::string::npos);
  // Answering no ends the step without leaving an output file behind.
  EXPECT_EQ(ProcFiles().size(), 0u);
}

} // namespace
