// The time-slice generation on small cases: a node fed by several traces,
// the class tables and name factors, the "no summing" series, the line
// limit, show lines, the report, the slice header, and runs that stop.
#include "Generate3DLinesFixture.h"

#include "platform/TextFile.h"
#include "volume3d/TimeSliceGeneration.h"

using namespace volume3dtest;

namespace {

// The parameters span a raster of three by three nodes: x and y run from 0 to 4 in steps of 2, so
// nodes lie at 0, 2 and 4. One slice is cut at time 1.
struct TimeSliceTest : ::testing::Test {
  TGenerationProject Project;
  TTimeSliceRun Run;
  // LineLimitAndRunErrors also calls this by hand between its cases. It restores the parameters
  // listed here and clears the dialogs, but leaves Run.Store and Run.Lines as the test set them.
  void SetUp() override {
    platform::Dialogs::EnableTestMode();
    platform::Dialogs::Reset();
    Run.LineDirectory = Project.Lines;
    auto& p = TimeSliceParameters;
    p.XStart = 0, p.XEnd = 4, p.YStart = 0, p.YEnd = 4;
    p.XRaster = p.YRaster = 2;
    p.XInterpolation = p.YInterpolation = 2;
    p.TimeBegin = 1, p.TimeEnd = 1, p.SliceCount = 1, p.Summing = 3;
  }
  void Add(const TLine& l) {
    WriteLine(Project.Lines, l);
    Run.Lines.push_back(l.Name);
  }
  bool Generate() {
    std::int32_t count = static_cast<std::int32_t>(Run.Lines.size());
    bool failed = false;
    RunTimeSliceGeneration(Run, count, failed);
    return !failed;
  }
  std::vector<std::string> Report() const {
    std::vector<std::string> lines;
    platform::ReadTextLines(TimeSliceReportFile(), lines);
    return lines;
  }
  std::vector<std::string> Procdata() const { return TGenerationProject::FilesIn(Project.Dir.file("PROCDATA")); }
};

} // namespace

TEST_F(TimeSliceTest, ThreeTracesInOneNodeHalveTheSum) {
  // Trace increment 0: all three traces fall on node (1, 1).
  const float values[] = {8, 4, 20};
  Add({.Name = "A.DAT", .Traces = 3, .Samples = 6, .TraceIncrement = 0,
       .Sample = [&](int t, int) { return values[t - 1]; }});
  ASSERT_TRUE(Generate()) << platform::Dialogs::LastText();
  const auto slice = testsupport::ReadSyntheticProfile(ProjectTree.GeneratedDataFileName, true);
  ASSERT_EQ(slice.size(), 3u);
  // The value is halved with each further trace, not divided by the trace count: 8 and 4 give 6,
  // then 6 and 20 give 13, where a plain mean would be 32 / 3. The result therefore depends on the
  // order of the traces.
  EXPECT_EQ(slice[0].Samples[1], ((8 + 4) / 2.0f + 20) / 2);
  // The slice header.
  EXPECT_EQ(Header.DataTypeName, "timeslice");
  EXPECT_EQ(Header.DataType, 4);
  EXPECT_EQ(Header.TraceCount, 3);
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_EQ(Header.ProfileDirection, "X");
  EXPECT_EQ(Header.ProfileConstantDirection, "Z");
  EXPECT_EQ(Header.XEnd, 4);
  EXPECT_EQ(Header.ZStart, 1);
  EXPECT_EQ(Header.ZEnd, 1);
  EXPECT_EQ(Header.LineNumber, TimeSliceParameters.FileNumber);
  // The samples of a slice run along y, so their unit is a distance like that of x, not a time.
  EXPECT_EQ(Header.TimeDimension, Header.DistanceDimension);
  EXPECT_EQ(Header.XAxisName.rfind("X-", 0), 0u) << Header.XAxisName;
  EXPECT_EQ(Header.YAxisName.rfind("Y-", 0), 0u) << Header.YAxisName;
  EXPECT_EQ(Header.TimesliceClassTable[1].Lower, -1995);
  EXPECT_EQ(slice[2].Header.Distance, 4);
  EXPECT_EQ(slice[2].Header.EnsembleNumber, 3);
  EXPECT_EQ(slice[2].Header.TimeDelay, 0);
}

TEST_F(TimeSliceTest, ClassTablesNameFactorsAndTraceValues) {
  const auto sym = TimesliceClassesFor(3), absolute = TimesliceClassesFor(0);
  EXPECT_EQ(sym[0], (std::pair<std::int16_t, std::int16_t>{0, 0}));
  // Summing 2 and 3 share a table for signed values: entries 1 to 14 are 285 wide, from -1995 to
  // -1995 + 14 · 285 = 1995.
  EXPECT_EQ(sym[1], (std::pair<std::int16_t, std::int16_t>{-1995, -1710}));
  EXPECT_EQ(sym[14], (std::pair<std::int16_t, std::int16_t>{1710, 1995}));
  EXPECT_EQ(sym[15], (std::pair<std::int16_t, std::int16_t>{0, 0}));
  EXPECT_EQ(TimesliceClassesFor(2), sym);
  // Summing 0 and 1 share a table that starts at 0 with steps of 142, so entry 14 runs from 13 ·
  // 142 = 1846 to 14 · 142 = 1988.
  EXPECT_EQ(absolute[1], (std::pair<std::int16_t, std::int16_t>{0, 142}));
  EXPECT_EQ(absolute[14], (std::pair<std::int16_t, std::int16_t>{1846, 1988}));
  EXPECT_EQ(TimesliceClassesFor(1), absolute);
  // The factor falls tenfold as the length grows tenfold: 0.005, 0.5 and 500 all scale to 5000.
  const std::pair<double, float> factors[] = {{0.005, 1000000}, {0.05, 100000}, {0.5, 10000}, {5, 1000},
                                              {50, 100},        {500, 10},      {1000, 1}};
  for (const auto& [length, factor] : factors) EXPECT_EQ(TimeSliceNameFactor(length), factor) << length;
  const float s[] = {0, -3, 1, -2, 0};
  // Both bounds are inclusive. Samples 1 to 3 are -3, 1 and -2: their mean magnitude is 6 / 3 = 2
  // and the largest is 3. Summing 2 keeps the sign, -4 / 4 = -1 over samples 1 to 4, and Summing 3
  // gives sample 2 itself.
  EXPECT_FLOAT_EQ(TimeSliceTraceValue(s, 1, 3, 0), 2);
  EXPECT_FLOAT_EQ(TimeSliceTraceValue(s, 1, 3, 1), 3);
  EXPECT_FLOAT_EQ(TimeSliceTraceValue(s, 1, 4, 2), -1);
  EXPECT_FLOAT_EQ(TimeSliceTraceValue(s, 2, 4, 3), 1);
}

TEST_F(TimeSliceTest, NoSummingSeriesOnTheSampleGrid) {
  Add({.Name = "A.DAT", .Traces = 3, .Samples = 40, .TraceIncrement = 2, .TimeIncrement = 0.5f});
  auto& p = TimeSliceParameters;
  // Neither time lies on the 0.5 ms samples. Five slices from 1 to 11.5 would need steps of 10.5 /
  // 4 = 2.625 ms, no whole number of samples; the slices advance by 2.5 ms instead, so the last
  // one lies at 11, short of the end time.
  p.TimeBegin = 1.2f, p.TimeEnd = 11.4f, p.SliceCount = 5;
  ASSERT_TRUE(Generate()) << platform::Dialogs::LastText();
  EXPECT_EQ(p.TimeBegin, 1);    // rounded to the samples and kept
  EXPECT_EQ(p.TimeEnd, 11.5f);
  EXPECT_EQ(p.SliceCount, 5);   // the entered value again
  const auto report = Report();
  // Three head lines, then two per slice: slice n has its name at index 2n + 1 and its time range
  // at 2n + 2.
  ASSERT_EQ(report.size(), 3u + 2 * 5);
  EXPECT_EQ(report[0], "report output on " + TimeSliceReportFile());
  EXPECT_EQ(report[1], "timeslice calculation based on the following files: ");
  EXPECT_EQ(report[2], "A.DAT");
  EXPECT_EQ(report[4], "time range: 1 - 1 [ms]");
  EXPECT_EQ(report[6], "time range: 3.5 - 3.5 [ms]");
  EXPECT_EQ(report[12], "time range: 11 - 11 [ms]");
  EXPECT_EQ(report[11], "5. timeslice: " + ProjectTree.GeneratedDataFileName);
  EXPECT_EQ(Procdata().size(), 10u); // five slices, data and parameter file each
}

TEST_F(TimeSliceTest, ShowLinesDrawsTheFirstWindowOnly) {
  Add({.Name = "A.DAT", .Traces = 3, .Samples = 10, .TraceIncrement = 2, .Y0 = 2});
  TimeSliceParameters.Summing = 0;
  TimeSliceParameters.TimeBegin = 0, TimeSliceParameters.TimeEnd = 4, TimeSliceParameters.SliceCount = 3;
  Run.Store = false;
  Run.PlanWidth = Run.PlanHeight = 100;
  int shown = 0;
  std::vector<TTimeSliceTrack> tracks;
  Run.ShowTracks = [&](const std::vector<TTimeSliceTrack>& t) {
    ++shown;
    tracks = t;
  };
  ASSERT_TRUE(Generate());
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(tracks.size(), 1u);
  ASSERT_EQ(tracks[0].size(), 3u);
  // Track points are scaled to the plan: x = 4 of 4 gives 100, y = 2 of 4 gives 50.
  EXPECT_EQ(tracks[0][2].X, 100);
  EXPECT_EQ(tracks[0][2].Y, 50);
  EXPECT_TRUE(Procdata().empty());
  const auto report = Report();
  // The head and a single slice, although SliceCount is 3; its name is empty because nothing is
  // stored.
  ASSERT_EQ(report.size(), 5u);
  EXPECT_EQ(report[3], "1. timeslice: ");
}

TEST_F(TimeSliceTest, LineLimitAndRunErrors) {
  WriteLine(Project.Lines, {.Name = "A.DAT", .Traces = 1, .Samples = 4});
  // One small file stands in for 5001 lines. The run warns, keeps 5000 of them and still succeeds.
  Run.Lines.assign(5001, "A.DAT");
  Run.Store = false;
  ASSERT_TRUE(Generate());
  EXPECT_EQ(platform::Dialogs::Shown().at(0).Text, "max. number of files is restricted to 5000");
  EXPECT_EQ(Report().size(), 2u + 5000 + 2);

  // Each case spoils the valid settings of SetUp in one respect. The last asks for 130000 / 2 + 1
  // = 65001 nodes in x, one above the limit.
  struct TCase {
    std::function<void(TTimeSliceParameters&)> Set;
    std::string Message;
  } cases[] = {
      {[](auto& p) { p.XEnd = p.XStart; }, "error for defining the xy-range of the timeslices"},
      {[](auto& p) { p.TimeBegin = 5, p.TimeEnd = 4; }, "error for defining the time-range of the timeslices"},
      {[](auto& p) { p.SliceCount = 0; }, "error for defining the time-range of the timeslices"},
      {[](auto& p) { p.YRaster = 0; }, "error for defining the rasterincrement in x- or y-direction"},
      {[](auto& p) { p.XEnd = 65000 * 2.0; },
       "max. size of the raster field reached (65000*65000)- please decrease xy-range or increase "
       "xy-rasterincrements"},
  };
  for (const TCase& c : cases) {
    SetUp();
    Run.Lines = {"A.DAT"};
    c.Set(TimeSliceParameters);
    EXPECT_FALSE(Generate());
    EXPECT_EQ(platform::Dialogs::LastText(), c.Message);
  }
  SetUp();
  Run.Lines.clear();
  EXPECT_FALSE(Generate());
  EXPECT_EQ(platform::Dialogs::LastText(), "no files loaded");
  EXPECT_TRUE(TimeSliceRunFailed);
}

TEST_F(TimeSliceTest, RasterBeyondMemoryAndCancelLeaveNoSlice) {
  // Thirty columns, x from 0 to 58, so that the interpolation is long enough to reach the tenth
  // column, where the cancel is noticed.
  Add({.Name = "A.DAT", .Traces = 30, .Samples = 4, .TraceIncrement = 2});
  TimeSliceParameters.XEnd = 58;
  // The raster needs more than these 100 bytes but far less than a Mbyte, hence the 0 in the
  // message.
  Read3DHooks.AvailableMemory = [] { return std::uint64_t{100}; };
  EXPECT_FALSE(Generate());
  EXPECT_EQ(platform::Dialogs::LastText(), "needed memory of 0 Mbyte exceeds available memory");
  Read3DHooks.AvailableMemory = [] { return std::uint64_t{1} << 40; };
  // Cancelled at the tenth column of the interpolation.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  EXPECT_FALSE(Generate());
  // ProcessingStatus is global, so a callback left in place would cancel later runs too.
  ProcessingStatus.OnProcessMessages = nullptr;
  EXPECT_TRUE(Procdata().empty());
}
