// The statistics that compare many lines: the list numbering, the values of
// known profiles, a time window, a file without parameter file stopping the
// computation, the chart ranges and positions, and the CSV table.
#include "geometry/LineStatistics.h"

#include "model/HeaderGlobals.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares statistics of several lines with values worked out from small synthetic profiles. Write
// puts a profile into a temporary directory, SetLineStatisticsFiles turns paths into entries of
// s.Files, and ComputeLineStatistics fills the entries' Values together with the common Ranges and
// time span. The chart and CSV tests fill that structure by hand and need no data files. Header is
// global, so SetUp resets it before each test.
class LineStatisticsTest : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    Header.ShowHeaderReadErrors = false;
  }
  // Keep samples even: the alternating signs then cancel, so removing the trace mean changes
  // nothing and both the maximum and the mean of the absolute values equal the amplitude.
  std::string Write(const std::string& name, float amplitude, int samples = 16) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Name = name;
    p.Samples = samples;
    p.Traces = 3;
    p.TimeIncrement = 2.0f;
    p.StartTime = 10;
    // Alternating signs: a period of two samples.
    p.Sample = [amplitude](int, int i) { return i % 2 ? amplitude : -amplitude; };
    return testsupport::WriteSyntheticProfile(p);
  }
  testsupport::TempDir dir;
};

TEST_F(LineStatisticsTest, EntriesAreNumberedRightAlignedInListOrder) {
  std::vector<std::string> paths;
  for (int k = 1; k <= 12; ++k)
    paths.push_back(dir.file("L" + std::to_string(k) + ".DAT"));
  TLineStatistics s;
  SetLineStatisticsFiles(s, paths);
  ASSERT_EQ(s.Files.size(), 12u);
  EXPECT_EQ(s.Directory, dir.str());
  EXPECT_EQ(LineStatisticsEntryText(1, s.Files[0].Name), "   1 L1.DAT");
  EXPECT_EQ(LineStatisticsEntryText(12, s.Files[11].Name), "  12 L12.DAT");
  EXPECT_EQ(LineStatisticsEntryText(1234, "X"), "1234 X");
}

TEST_F(LineStatisticsTest, ValuesRangesAndTimeSpanOfTheFiles) {
  Write("A.DAT", 4);
  Write("B.DAT", 2, 32);
  // A marker in the global header, so that the last check of this test notices if the computation
  // leaves another file's header there.
  Header.DataFileNames[1] = "SHOWN.DAT";
  TLineStatistics s;
  SetLineStatisticsFiles(s, {dir.file("A.DAT"), dir.file("B.DAT")});
  ASSERT_TRUE(ComputeLineStatistics(s, {}));
  EXPECT_FLOAT_EQ(s.Files[0].Values[0], 4);
  EXPECT_FLOAT_EQ(s.Files[0].Values[1], 4);
  EXPECT_FLOAT_EQ(s.Files[1].Values[0], 2);
  // Sign change at every sample of 2 ns: 250 MHz.
  EXPECT_NEAR(s.Files[0].Values[2], 250, 20);
  EXPECT_FLOAT_EQ(s.Ranges[0].Low, 2);
  EXPECT_FLOAT_EQ(s.Ranges[0].High, 4);
  EXPECT_FLOAT_EQ(s.TimeStart, 10);
  // The span covers the longest file: A ends at 10 + 15 * 2 = 40, B with its 32 samples at 72.
  EXPECT_FLOAT_EQ(s.TimeEnd, 10 + 31 * 2);
  // The line the window shows keeps its header.
  EXPECT_EQ(Header.DataFileNames[1], "SHOWN.DAT");
}

TEST_F(LineStatisticsTest, TimeWindowLimitsTheSamples) {
  testsupport::TSyntheticProfile p;
  p.Folder = dir.str();
  p.Samples = 20;
  p.Traces = 2;
  p.TimeIncrement = 1.0f;
  // Alternating signs (the traces are de-meaned), large only in samples
  // 11..20 (times 10..19).
  p.Sample = [](int, int i) { return (i > 10 ? 9.0f : 1.0f) * (i % 2 ? 1 : -1); };
  testsupport::WriteSyntheticProfile(p);
  TLineStatistics s;
  // No Name was set above, so the profile has the default name LINE1.DAT.
  SetLineStatisticsFiles(s, {dir.file("LINE1.DAT")});
  // Both window ends are inclusive: 0 to 9 takes samples 1 to 10. One sample more would bring in a
  // 9.
  ASSERT_TRUE(ComputeLineStatistics(s, {true, 0, 9}));
  EXPECT_FLOAT_EQ(s.Files[0].Values[0], 1);
  ASSERT_TRUE(ComputeLineStatistics(s, {true, 10, 19}));
  EXPECT_FLOAT_EQ(s.Files[0].Values[0], 9);
  EXPECT_FLOAT_EQ(s.TimeStart, 10);
  EXPECT_FLOAT_EQ(s.TimeEnd, 19);
}

TEST_F(LineStatisticsTest, AnUnreadableFileStopsAndKeepsTheRest) {
  Write("A.DAT", 4);
  Write("C.DAT", 3);
  TLineStatistics s;
  SetLineStatisticsFiles(s, {dir.file("A.DAT"), dir.file("MISSING.DAT"), dir.file("C.DAT")});
  // 77 and -5 are values no computation would give here: C.DAT would yield 3 and the start time
  // 10. They survive only if the run ends at the missing file and leaves the common results alone.
  s.Files[2].Values[0] = 77;
  s.TimeStart = -5;
  EXPECT_FALSE(ComputeLineStatistics(s, {}));
  EXPECT_FLOAT_EQ(s.Files[0].Values[0], 4);
  EXPECT_FLOAT_EQ(s.Files[2].Values[0], 77);
  EXPECT_FLOAT_EQ(s.TimeStart, -5);
}

TEST_F(LineStatisticsTest, ChartRangeAndPositions) {
  TLineStatistics s;
  s.Files.resize(3);
  // Index 1 is the mean, the statistic asked for below.
  s.Ranges[1] = {5, 5};
  // Equal files without "start at 0": the range is one value.
  const auto collapsed = LineStatisticsYRange(s, TLineStatistic::Mean, false);
  EXPECT_EQ(collapsed.Low, collapsed.High);
  EXPECT_EQ(LineStatisticsYRange(s, TLineStatistic::Mean, true).Low, 0);
  struct {
    double x;
    int file;
  } cases[] = {{0.4, 0}, {0.6, 1}, {1.49, 1}, {2.5, 3}, {3.4, 3}, {3.6, 0}, {NAN, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(LineStatisticsFileAt(s, c.x), c.file) << c.x;
}

TEST_F(LineStatisticsTest, CsvUsesThePickExportWidthAndDecimals) {
  TLineStatistics s;
  s.Files.resize(2);
  s.Files[0].Name = "A.DAT";
  s.Files[0].Values[0] = 1.5f;
  s.Files[1].Name = "B.DAT";
  s.Files[1].Marked = true;
  s.Files[1].Values[2] = 100;
  const auto all = LineStatisticsCsv(s, false, 14, 6);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], "number  filename  max. value  mean value  dom.frequency ");
  EXPECT_EQ(all[1], "    1,A.DAT,      1.500000,      0.000000,      0.000000");
  const auto marked = LineStatisticsCsv(s, true, 8, 2);
  ASSERT_EQ(marked.size(), 2u);
  // The number is the place in the full list, not the row among the marked files, so B.DAT stays
  // 2.
  EXPECT_EQ(marked[1], "    2,B.DAT,    0.00,    0.00,  100.00");
}

} // namespace
