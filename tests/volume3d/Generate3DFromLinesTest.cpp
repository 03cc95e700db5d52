// The rules of the 3D generation from 2D lines on small cases: the raster,
// binning, interpolation ranges, limits, the time factor, the two-pass type,
// the equidistant stack with its warnings, and runs that stop.
#include "Generate3DLinesFixture.h"

#include "processing/TraceLoopWorkers.h"
#include "volume3d/Generate3DFromLines.h"

#include <cmath>
#include <fstream>

using namespace volume3dtest;

namespace {

// Runs the 2D-line builders on tiny line files and checks the written volume, the header globals
// and the dialog texts. A test writes its lines with Add, sets the grid with Raster where one is
// needed, and calls Build or, for the equidistant stack, BuildEquidistant3DFile; Output then reads
// the result back from disk. Run, the line files and the globals persist within a test, so a later
// round has to clear the line list before adding lines again. Trace buffers carry an extra element
// at index 0, so sample 1 of a trace is at index 1.
struct Generate3DTest : ::testing::Test {
  TGenerationProject Project;
  TGenerate3DRun Run;
  void SetUp() override {
    platform::Dialogs::EnableTestMode();
    platform::Dialogs::Reset();
    Run.LineDirectory = Project.Lines;
    Run.OutputDataFile = Project.Rohdata("CUBE.DAT");
  }
  void Add(const TLine& l) {
    WriteLine(Project.Lines, l);
    Run.Lines.push_back(l.Name);
  }
  // Raster from (0, 0) with the given ends and increments, no interpolation.
  static void Raster(double xe, double ye, float ix, float iy, float te) {
    auto& p = TimeSliceParameters;
    p.XStart = 0, p.XEnd = xe, p.YStart = 0, p.YEnd = ye;
    p.XRaster = ix, p.YRaster = iy;
    // A range equal to the increment reaches no neighbouring node. Tests that want interpolation
    // raise these fields after this call, which overwrites them.
    p.XInterpolation = ix, p.YInterpolation = iy;
    p.TimeEnd = te;
  }
  bool Build() {
    bool failed = true;
    BuildInterpolated3DFile(Run, failed);
    return !failed;
  }
  // The built file's traces (header globals then describe it).
  std::vector<testsupport::TTraceCopy> Output() const { return testsupport::ReadSyntheticProfile(Run.OutputDataFile, true); }
};

std::vector<std::string> Texts() {
  std::vector<std::string> t;
  for (const auto& m : platform::Dialogs::Shown()) t.push_back(m.Text);
  return t;
}

} // namespace

TEST_F(Generate3DTest, RasterExtentCountsWholeIncrements) {
  Add({.Name = "A.DAT", .Traces = 3, .Samples = 4, .TraceIncrement = 2});
  // The grid ends at 5 while its nodes lie at 0, 2 and 4, giving three by three. A time end of 1.5
  // at the line's increment of 0.5 gives 1.5 / 0.5 + 1 = 4 samples.
  Raster(5, 5, 2, 2, 1.5f);
  ASSERT_TRUE(Build()) << platform::Dialogs::LastText();
  const auto traces = Output();
  EXPECT_EQ(traces.size(), 9u); // Nx = Ny = Trunc(2.5) + 1
  EXPECT_EQ(Header.XEnd, 5);    // the entered x end stays
  EXPECT_EQ(Header.YEnd, 4);    // y end := ys + (Ny - 1) · iy
  EXPECT_EQ(Header.DataType, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 4);
  EXPECT_EQ(Header.TraceIncrement, 2);
  EXPECT_EQ(Header.LineIncrement, 2);
  EXPECT_EQ(traces[4].Header.TraceNumber, 5);
  EXPECT_EQ(traces[4].Header.EnsembleNumber, 2);
  EXPECT_EQ(Volume3DState.Volume3DFileName[1], Run.OutputDataFile);
}

TEST_F(Generate3DTest, TwoTracesOnOneNode) {
  // Trace increment 0: both traces sit on the first node.
  struct TCase {
    bool MaxAbs;
    float Second;
    float Expected;
  } cases[] = {
      {false, -500, -200}, // the mean (-500 + 100) / 2 is larger in magnitude
      {false, -250, 100},  // the mean -75 is not: the stored value stays
      {true, -250, -250},  // the larger magnitude
      {true, 50, 100},
  };
  for (const TCase& c : cases) {
    Run.Lines.clear();
    Add({.Name = "A.DAT", .Traces = 2, .Samples = 2, .TraceIncrement = 0,
         .Sample = [&](int t, int) { return t == 1 ? 100.0f : c.Second; }});
    Raster(2, 2, 2, 2, 0.5f);
    Run.AddByMaxAbs = c.MaxAbs;
    ASSERT_TRUE(Build());
    EXPECT_EQ(Output()[0].Samples[1], c.Expected) << c.MaxAbs << " " << c.Second;
  }
}

TEST_F(Generate3DTest, InterpolationRangeBelowOneAndAHalfIncrementsDoesNotInterpolate) {
  Add({.Name = "A.DAT", .Traces = 1, .Samples = 2, .X0 = 2, .Sample = [](int, int) { return 60.0f; }});
  for (float factor : {1.4f, 1.5f}) {
    Raster(4, 2, 2, 2, 0.5f);
    // This must follow Raster, which has just put the range back to 2. The ranges tried are 2.8
    // and 3.0: at 2.8 the node at x = 0 stays 0, at 3.0 it takes the 60 of its neighbour. The
    // factor 1.5 is exact in binary, so the limit itself is tested.
    TimeSliceParameters.XInterpolation = factor * 2;
    ASSERT_TRUE(Build());
    const auto traces = Output(); // 3 x 2 nodes, the trace at x node 2 of line 1
    EXPECT_EQ(traces[1].Samples[1], 60);
    EXPECT_EQ(traces[0].Samples[1], factor < 1.5f ? 0 : 60) << factor;
    EXPECT_EQ(traces[3].Samples[1], 0); // no y interpolation
  }
}

TEST_F(Generate3DTest, TimePointLimitAndTimeFactor) {
  Add({.Name = "A.DAT", .Traces = 1, .Samples = 12, .Sample = [](int, int k) { return 10.0f * k; }});
  // A single node is enough, as Trunc(1 / 2) + 1 = 1. The time end decides the sample count, not
  // the 12 samples of the line: 2047 steps make the 2048 points allowed, and one step more makes
  // 2049, which is refused.
  Raster(1, 1, 2, 2, 2047 * 0.5f);
  ASSERT_TRUE(Build()) << platform::Dialogs::LastText();
  EXPECT_EQ(Header.SamplesPerTrace, 2048);
  TimeSliceParameters.TimeEnd = 2048 * 0.5f;
  platform::Dialogs::Reset();
  EXPECT_FALSE(Build());
  EXPECT_EQ(platform::Dialogs::LastText(), "number of points in time-direction too big (max.:2048)- please reduce "
                                           "timeend or increase timeincrement of 2D-lines");

  // f = 3: sample 3z for output sample z, the time increment tripled.
  TimeSliceParameters.TimeEnd = 11 * 0.5f;
  Run.TimeFactor = 3;
  ASSERT_TRUE(Build());
  const auto traces = Output();
  EXPECT_EQ(Header.SamplesPerTrace, 4); // (11 + 1) div 3
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 1.5f);
  EXPECT_EQ(Header.StartTime, 0);
  EXPECT_EQ(std::vector<float>(traces[0].Samples.begin() + 1, traces[0].Samples.end()),
            (std::vector<float>{30, 60, 90, 120}));
}

TEST_F(Generate3DTest, TwoPassTypeTakesLinesByDirectionOrScanDirection) {
  Run.ConstructionType = 2;
  // A "Z" line takes part in no pass; the "X" line does.
  Add({.Name = "X.DAT", .Traces = 2, .Samples = 2, .TraceIncrement = 2, .Sample = [](int, int) { return 7.0f; }});
  Add({.Name = "Z.DAT", .Traces = 2, .Samples = 2, .TraceIncrement = 2, .Direction = "Z", .Y0 = 2,
       .Sample = [](int, int) { return 9.0f; }});
  Raster(2, 2, 2, 2, 0.5f);
  ASSERT_TRUE(Build());
  auto traces = Output();
  EXPECT_EQ(traces[0].Samples[1], 7);
  EXPECT_EQ(traces[2].Samples[1], 0);

  // Trace-header coordinates: with 9 of 10 traces scanned in x the
  // scan-direction mode takes the Z line's x-scanned traces in pass 1; with
  // 8 of 10 the lines go by their letter again.
  for (int scanned : {9, 8}) {
    Run.Lines.clear();
    TimeSliceParameters.Sorting = 1;
    Run.TraceHeaderSorting = true;
    Add({.Name = "Z.DAT", .Traces = 10, .Samples = 2, .Direction = "Z", .Sample = [](int, int) { return 9.0f; },
         .Trace = [scanned](int t, TTraceHeaderRecord& h) {
           h.ReceiverX = 0;
           h.ReceiverY = 2;
           h.ScanDirection = t <= scanned ? 1 : 0;
         }});
    ASSERT_TRUE(Build());
    traces = Output();
    EXPECT_EQ(traces[2].Samples[1], scanned == 9 ? 9 : 0) << scanned;
  }
}

TEST_F(Generate3DTest, EquidistantSingleLineIsTheLine) {
  Run.ConstructionType = 0;
  Run.LineIncrement = 1;
  Add({.Name = "A.DAT", .Traces = 3, .Samples = 4, .X0 = 5, .Y0 = 7});
  const TEquidistantResult r = BuildEquidistant3DFile(Run);
  ASSERT_TRUE(r.Done);
  const auto built = Output();
  EXPECT_EQ(Header.DataType, 3);
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.YStart, 7);
  const auto line = testsupport::ReadSyntheticProfile(platform::JoinPath(Project.Lines, "A.DAT"));
  ASSERT_EQ(built.size(), line.size());
  for (std::size_t t = 0; t < line.size(); ++t) {
    EXPECT_EQ(built[t].Samples, line[t].Samples);
    EXPECT_EQ(built[t].Header.EnsembleNumber, 1);
    EXPECT_EQ(built[t].Header.TraceNumber, line[t].Header.TraceNumber);
  }
  EXPECT_EQ(r.ListLines, (std::vector<std::string>{"A.DAT / profiledir.-start:5 / profile-const.:7"}));
}

TEST_F(Generate3DTest, EquidistantWarningsInTheirOrder) {
  struct TCase {
    int Samples;
    float Dt, Dx;
    double Start;
    std::vector<std::string> Warnings;
  } cases[] = {
      {6, 1.0f, 1, 0, {"warning - timeincrement and samples not equal for all lines"}},
      {4, 2.0f, 1, 0, {"warning - timeincrement not equal for all lines"}},
      {6, 0.5f, 2, 3,
       {"warning - number of samples not equal for all lines", "warning - traceincrement not equal for all lines",
        "warning - starttime not equal for all lines -  (correct 2D-lines e.g. using move starttime)"}},
  };
  // Line A has 4 samples, time increment 0.5, trace increment 1 and start time 0. When B differs
  // in both time increment and sample count, one joint warning stands for the two; otherwise the
  // differences are reported singly, in the order samples, trace increment, start time.
  for (const TCase& c : cases) {
    Run.Lines.clear();
    Run.ConstructionType = 0;
    Run.LineIncrement = 1;
    Add({.Name = "A.DAT", .Traces = 2, .Samples = 4});
    Add({.Name = "B.DAT", .Traces = 2, .Samples = c.Samples, .TraceIncrement = c.Dx, .TimeIncrement = c.Dt,
         .StartTime = c.Start});
    platform::Dialogs::Reset();
    ASSERT_TRUE(BuildEquidistant3DFile(Run).Done);
    EXPECT_EQ(Texts(), c.Warnings);
  }
  // Every trace has the first line's sample count (the longer line cut);
  // the shorter first line is padded to B's end (trace increment 2).
  const auto traces = Output();
  // Lines are padded by distance, not by trace count. B ends at x = 2, which A reaches with a
  // third, zero trace, while B keeps its two traces at 0 and 2, so 3 + 2 = 5.
  ASSERT_EQ(traces.size(), 5u);
  EXPECT_EQ(traces[2].Samples, std::vector<float>(5, 0.0f));
  EXPECT_EQ(traces[4].Samples.size(), 5u);
  EXPECT_EQ(traces[4].Samples[4], 204);
  EXPECT_EQ(traces[4].Header.EnsembleNumber, 2);
}

TEST_F(Generate3DTest, EquidistantUnreadableLineKeepsItsPlace) {
  Run.ConstructionType = 0;
  Run.LineIncrement = 1;
  Add({.Name = "A.DAT", .Traces = 2, .Samples = 3});
  Add({.Name = "B.DAT", .Traces = 2, .Samples = 3});
  Add({.Name = "C.DAT", .Traces = 2, .Samples = 3});
  std::filesystem::remove(platform::JoinPath(Project.Lines, "B.DAT"));
  ASSERT_TRUE(BuildEquidistant3DFile(Run).Done);
  EXPECT_EQ(platform::Dialogs::LastText(), "warning - file " + platform::JoinPath(Project.Lines, "B.DAT") +
                                               " could not be read - its line is filled with zero traces");
  const auto traces = Output();
  ASSERT_EQ(traces.size(), 6u);
  EXPECT_EQ(traces[2].Header.EnsembleNumber, 2);
  EXPECT_EQ(traces[2].Samples[1], 0);
  EXPECT_EQ(traces[4].Header.EnsembleNumber, 3);
  EXPECT_EQ(traces[4].Samples[1], 101);
}

TEST_F(Generate3DTest, StoppedRunsLeaveNoFile) {
  Add({.Name = "A.DAT", .Traces = 3, .Samples = 4, .TraceIncrement = 2});
  Raster(4, 4, 2, 2, 1.5f);
  // Cancel during the interpolation.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  // A name from an earlier run must not survive a stopped one, or it would stand for a volume that
  // is no longer in memory.
  Volume3DState.Volume3DFileName[1] = "earlier";
  EXPECT_FALSE(Build());
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(Volume3DState.Volume3DFileName[1].empty());
  EXPECT_TRUE(Volume3DState.Volume3D.Empty());
  EXPECT_TRUE(TGenerationProject::FilesIn(Project.Dir.file("ROHDATA")).empty());

  // The memory question answered No.
  Read3DHooks.AvailableMemory = [] { return std::uint64_t{100}; };
  // The grid of 9 traces with 4 samples needs more than the 100 bytes on offer but far less than a
  // megabyte, so the text reports 0 Mbyte. The answer is queued before the build that asks.
  platform::Dialogs::QueueAnswer(platform::mrNo);
  EXPECT_FALSE(Build());
  EXPECT_EQ(platform::Dialogs::LastText(),
            "needed memory of 0 Mbyte exceeds available virutual memory - do you want to proceed nevertheless?");
  EXPECT_TRUE(ProcessingStatus.CancelRequested);
  EXPECT_TRUE(TGenerationProject::FilesIn(Project.Dir.file("ROHDATA")).empty());

  // An unreadable line.
  ProcessingStatus.CancelRequested = false;
  Read3DHooks.AvailableMemory = [] { return std::uint64_t{1} << 40; };
  // A.DAT is still listed and readable. One unreadable line ends this kind of build without
  // output, unlike the equidistant stack, which fills the gap with zero traces.
  Run.Lines.push_back("MISSING.DAT");
  testsupport::WriteText(platform::JoinPath(Project.Lines, "MISSING.PAR"), "");
  EXPECT_FALSE(Build());
  EXPECT_TRUE(TGenerationProject::FilesIn(Project.Dir.file("ROHDATA")).empty());
}

TEST_F(Generate3DTest, WorkerCountDoesNotChangeTheBytes) {
  for (int j = 0; j < 5; ++j)
    Add({.Name = "L" + std::to_string(j) + ".DAT", .Traces = 40, .Samples = 16, .TraceIncrement = 1, .Y0 = 3.0 * j,
         .Sample = [j](int t, int k) { return static_cast<float>(std::sin(0.3 * t + 0.7 * k + j) * 1000); }});
  Raster(39, 12, 1, 1, 7.5f);
  // The lines lie 3 apart in y on a grid of increment 1, so the rows between them get their values
  // by interpolation alone.
  TimeSliceParameters.XInterpolation = 5;
  TimeSliceParameters.YInterpolation = 7;
  std::vector<std::string> bytes;
  for (int workers : {1, 4}) {
    SetTraceLoopWorkerCount(workers);
    ASSERT_TRUE(Build());
    std::ifstream in(Run.OutputDataFile, std::ios::binary);
    bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  SetTraceLoopWorkerCount(0);
  // Guards against two empty or cut-off files passing as equal; 40 * 5 * 16 = 3200 is a lower
  // bound in bytes.
  EXPECT_GT(bytes[0].size(), 40u * 5 * 16);
  EXPECT_EQ(bytes[0], bytes[1]);
}

TEST_F(Generate3DTest, MeanFilterInTimeDirection) {
  // Type 2 with the filter of half size 1: new[z] = sum over z-1..z+1 within
  // the column / sqrt(count), from the unfiltered column.
  Run.ConstructionType = 2;
  Run.MeanFilter = true;
  Run.MeanFilterSize = 1;
  const float column[] = {100, 200, -50, 400};
  Add({.Name = "X.DAT", .Traces = 1, .Samples = 4, .Sample = [&](int, int k) { return column[k - 1]; }});
  Raster(1, 1, 2, 2, 1.5f);
  ASSERT_TRUE(Build());
  // The ends of the column sum two terms and the middle samples three. The first is 100 + 200 =
  // 300, over sqrt(2) and rounded 212; the third is 200 - 50 + 400 = 550, over sqrt(3) and rounded
  // 318. Filtering in place would break this, as the second sample would enter the third sum as
  // 144 instead of 200.
  const std::vector<float> expected = {std::nearbyint(300 / std::sqrt(2.0f)), std::nearbyint(250 / std::sqrt(3.0f)),
                                       std::nearbyint(550 / std::sqrt(3.0f)), std::nearbyint(350 / std::sqrt(2.0f))};
  const auto traces = Output();
  EXPECT_EQ(std::vector<float>(traces[0].Samples.begin() + 1, traces[0].Samples.end()), expected);
}
