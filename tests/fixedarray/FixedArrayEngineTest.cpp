/*
 * Exercises the fixed-array engine on small line files with known samples, written into a
 * temporary project directory. The line-set tests load such files into the global FixedArray,
 * generate time slices, a transverse section or map samples from them, and read the results back
 * from files, output arrays or the report. The cursor tests need no line set: they fill a window's
 * distance and time range, set the axis margins and then convert between pixels and data. Results
 * also arrive in globals such as Header, ProfileRange and FixedArray, so a value must be checked
 * or copied before the next read or write replaces it.
 */
#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "datafile/ProfileUtilities.h"
#include "fixedarray/FixedArrayCursor.h"
#include "fixedarray/FixedArrayDisplay.h"
#include "fixedarray/FixedArrayLines.h"
#include "fixedarray/FixedArrayMapSlice.h"
#include "fixedarray/FixedArraySlices.h"
#include "fixedarray/FixedArrayState.h"
#include "graphics/PlotOptionsState.h"
#include "model/DisplayWindows.h"
#include "model/HeaderGlobals.h"
#include "model/PlotSettings.h"
#include "model/ProcessingStatus.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using platform::Dialogs;

class FixedArrayEngine : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    // The engine keeps its state in globals, so defaults are assigned before each test. A line
    // spacing left from an earlier test would, for instance, suppress the warning that the
    // single-line test expects.
    FixedArray = TFixedArrayGlobals{};
    PlotOptionsGlobals = TPlotOptionsGlobals{};
    ProcessingStatus = TProcessingStatusChannel{};
    // Set before any file is written, because slices, reports and sections are looked for under
    // the project directory and not next to the test.
    Settings.ProjectDirectory = dir.str();
    platform::CreateDirectories(dir.file("ROHDATA"));
    platform::CreateDirectories(dir.file("PROCDATA"));
  }

  // The defaults give 12 traces at 0.5, so a line runs from Start to Start + 5.5. Several
  // expectations below, and the numbers handed to the Python scripts, rest on these defaults and
  // must change with them.
  struct TLine {
    std::string Name;
    double Cross = 0;
    double Start = 0;
    int Samples = 40;
    int Traces = 12;
    float TraceIncrement = 0.5f;
    // Sample i of trace t; a signed value that differs from line to line when empty.
    std::function<float(int t, int i)> Sample;
    // Receivers at x = 100 + distance, y = 200 + cross position.
    bool Receivers = false;
  };
  static TLine Line(const std::string& name, double cross, double start = 0) {
    TLine l;
    l.Name = name;
    l.Cross = cross;
    l.Start = start;
    return l;
  }
  // A line running in X at Y = cross, its first trace at start; sample i
  // of trace t a signed value that differs from line to line.
  std::string Write(const TLine& l) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.file("ROHDATA");
    p.Name = l.Name;
    p.Samples = l.Samples;
    p.Traces = l.Traces;
    p.TraceIncrement = l.TraceIncrement;
    // Copied into a local so that the lambda holds its own number. The cross position is a phase
    // in the sine, which makes lines at 0 and 1 differ in the same trace and sample; traces count
    // from 1 in this formula.
    const double c = l.Cross;
    p.Sample = l.Sample ? l.Sample
                        : [c](int t, int i) { return static_cast<float>(100 * std::sin(0.37 * t + 0.21 * i + c)); };
    // Trace 1 lies at 100 + Start and each further trace one increment on, so with the defaults
    // trace 3 is at x = 101. Both axes carry different offsets, which makes exchanged coordinates
    // show.
    if (l.Receivers)
      p.Receiver = [l](int t, double& x, double& y) {
        x = 100 + l.Start + (t - 1) * static_cast<double>(l.TraceIncrement);
        y = 200 + l.Cross;
      };
    // Runs on the global Header to fill the parameter file. Equal Y ends state the line's cross
    // position, and with the defaults XEnd is Start + 11 x 0.5.
    p.Parameters = [l] {
      Header.XStart = l.Start;
      Header.XEnd = l.Start + (l.Traces - 1) * static_cast<double>(l.TraceIncrement);
      Header.YStart = Header.YEnd = l.Cross;
    };
    return testsupport::WriteSyntheticProfile(p);
  }
  // count lines "<prefix><j>.DAT" (j from 0) at cross positions j x spacing.
  std::vector<std::string> WriteSet(const std::string& prefix, int count, double spacing, int samples, int traces,
                                    const std::function<float(int t, int i)>& sample = nullptr) {
    std::vector<std::string> files;
    for (int j = 0; j < count; ++j) {
      TLine l = Line(prefix + std::to_string(j) + ".DAT", spacing * j);
      l.Samples = samples;
      l.Traces = traces;
      // A given function is shared by the whole set, so its lines hold identical values. With a
      // null one, Write falls back to its sine and the lines differ by their cross position.
      l.Sample = sample;
      files.push_back(Write(l));
    }
    return files;
  }
  // Counts exact matches among the dialogs since the last reset, so tests can demand that a
  // message came once and not merely that it came.
  static int Shown(const std::string& text) {
    int n = 0;
    for (const auto& s : Dialogs::Shown()) n += s.Text == text;
    return n;
  }

  testsupport::TempDir dir;
};

TEST_F(FixedArrayEngine, LinesAreOrderedByCrossPositionAndChecked) {
  struct TCase {
    const char* What;
    std::vector<double> Cross;
    int OtherSamples; // line index (0-based) written with 41 samples, -1 none
    int Expected;     // lines loaded
    double Spacing;
    const char* Message;
  };
  // Sorting 10, 0, 5 gives steps of 5. Two lines at 3 have a step of 0, which is replaced by 1 and
  // announced. One line with 41 samples among lines of 40 refuses the whole set, so the count is 0
  // and that row's spacing is not compared.
  const std::vector<TCase> cases = {
      {"10, 0, 5", {10, 0, 5}, -1, 3, 5, nullptr},
      {"equal positions", {3, 3}, -1, 2, 1, kLineSpacingMessage},
      {"decreasing names, increasing positions", {7, 9, 11, 13}, -1, 4, 2, nullptr},
      {"another sample count", {0, 5, 10}, 1, 0, 5, kInconsistentLinesMessage},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Dialogs::Reset();
    std::vector<std::string> files;
    for (std::size_t j = 0; j < c.Cross.size(); ++j) {
      TLine l;
      // Names run against the positions, so that the order is not the names'.
      l.Name = "L" + std::to_string(90 - j) + std::string(c.What).substr(0, 2) + ".DAT";
      l.Cross = c.Cross[j];
      // The index -1 matches no line, so those cases keep 40 samples throughout.
      if (static_cast<int>(j) == c.OtherSamples) l.Samples = 41;
      files.push_back(Write(l));
    }
    // The snapshot is what a refused set is compared with. The refused case stands last, so it
    // must leave the four lines at spacing 2 loaded by the case before it; as the first case it
    // would only be compared with an empty state.
    const TFixedArrayGlobals before = FixedArray;
    EXPECT_EQ(LoadFixedArrayLineSet(files), c.Expected > 0);
    // A refused set leaves the one before.
    EXPECT_EQ(FixedArray.FixedArrayLineCount, c.Expected > 0 ? c.Expected : before.FixedArrayLineCount);
    EXPECT_DOUBLE_EQ(FixedArray.LineSpacing, c.Expected > 0 ? c.Spacing : before.LineSpacing);
    if (c.Expected == 0) EXPECT_EQ(FixedArray.FixedArrayLineFiles, before.FixedArrayLineFiles);
    if (c.Message) {
      EXPECT_EQ(Shown(c.Message), 1);
    } else {
      EXPECT_TRUE(Dialogs::Shown().empty()) << Dialogs::LastText();
    }
    // Lines are numbered from 1 in these arrays, so the comparison starts with the pair 1 and 2.
    // Equal neighbours are allowed because of the case with two lines at 3.
    if (c.Expected > 0)
      for (int j = 2; j <= c.Expected; ++j)
        EXPECT_LE(FixedArray.FixedArrayLineCrossPositions[j - 1], FixedArray.FixedArrayLineCrossPositions[j]);
  }
  // 10, 0, 5 list as 0, 5, 10.
  Dialogs::Reset();
  std::vector<std::string> files;
  for (double c : {10.0, 0.0, 5.0}) files.push_back(Write(Line("C" + std::to_string(int(c)) + ".DAT", c)));
  ASSERT_TRUE(LoadFixedArrayLineSet(files));
  EXPECT_EQ(platform::ExtractFileName(FixedArray.FixedArrayLineFiles[1]), "C0.DAT");
  EXPECT_EQ(platform::ExtractFileName(FixedArray.FixedArrayLineFiles[2]), "C5.DAT");
  EXPECT_EQ(platform::ExtractFileName(FixedArray.FixedArrayLineFiles[3]), "C10.DAT");
  EXPECT_DOUBLE_EQ(FixedArray.FirstLineCrossPosition, 0);
  EXPECT_DOUBLE_EQ(FixedArray.LastLineCrossPosition, 10);
  // The lines have 40 samples one time unit apart from 0. The end time is therefore 40, the full
  // length of the trace, and not 39, the time of the last sample.
  EXPECT_FLOAT_EQ(FixedArray.SliceSetEndTime, 40);
}

TEST_F(FixedArrayEngine, ASingleLineWithoutKnownSpacingGetsOne) {
  // One line has no neighbour to measure a spacing from, and SetUp has cleared any earlier one, so
  // the loader has to warn and fall back to 1.
  ASSERT_TRUE(LoadFixedArrayLineSet({Write(Line("ONE.DAT", 4))}));
  EXPECT_EQ(Shown(kLineSpacingMessage), 1);
  EXPECT_DOUBLE_EQ(FixedArray.LineSpacing, 1);
  // A spacing known from a set before stays, without the warning.
  Dialogs::Reset();
  ASSERT_TRUE(LoadFixedArrayLineSet({Write(Line("ONE.DAT", 4))}));
  EXPECT_TRUE(Dialogs::Shown().empty());
}

TEST_F(FixedArrayEngine, AtMost128LinesAreTaken) {
  std::vector<std::string> files;
  // List order, name order and position order agree here, the fixed 1000 keeping the names equally
  // long, so the dropped line is number 129 by any of them. Very short lines keep the many files
  // small.
  for (int j = 1; j <= 129; ++j) {
    TLine l = Line("M" + std::to_string(1000 + j) + ".DAT", static_cast<double>(j));
    l.Samples = 4;
    l.Traces = 2;
    files.push_back(Write(l));
  }
  ASSERT_TRUE(LoadFixedArrayLineSet(files));
  EXPECT_EQ(FixedArray.FixedArrayLineCount, 128);
  EXPECT_DOUBLE_EQ(FixedArray.LastLineCrossPosition, 128);
  EXPECT_DOUBLE_EQ(FixedArray.LineSpacing, 1);
}

TEST_F(FixedArrayEngine, ALineWithoutItsParameterFileRefusesTheSet) {
  const std::string a = Write(Line("A.DAT", 0)), b = Write(Line("B.DAT", 5)), c = Write(Line("C.DAT", 10));
  // Only the middle line loses its parameter file while its data file stays. The load must still
  // fail as a whole, giving the message that names the file as well as the one for the set.
  platform::DeleteFile(ParameterFileNameOf(b));
  EXPECT_FALSE(LoadFixedArrayLineSet({a, b, c}));
  EXPECT_EQ(FixedArray.FixedArrayLineCount, 0);
  EXPECT_EQ(Shown(kInconsistentLinesMessage), 1);
  EXPECT_GE(Shown("error during reading parameterfile " + ParameterFileNameOf(b)), 1);
}

TEST_F(FixedArrayEngine, NamesFiltersAndSampleWindows) {
  // The last letter of the extension decides the partner: a .dat file goes with .PAR, while a
  // processed .00T keeps its digits and becomes .00R.
  EXPECT_EQ(ParameterFileNameOf("x.dat"), "x.PAR");
  EXPECT_EQ(ParameterFileNameOf("x.00T"), "x.00R");
  EXPECT_EQ(FixedArrayOpenFilter(TFixedArrayLineKind::ProcessedFiltered, ""), "procdata(*.??t)|*.??t");
  EXPECT_EQ(FixedArrayOpenFilter(TFixedArrayLineKind::ProcessedFiltered, "L*.02t"), "procdata - filter |L*.02t");
  EXPECT_EQ(FixedArrayOpenFilter(TFixedArrayLineKind::Raw, "x"), "rohdata(*.dat)|*.dat");
  EXPECT_EQ(platform::ExtractFileName(TimeSliceDataFileName(1)), "timeslice0001.00t");
  EXPECT_EQ(platform::ExtractFileName(TimeSliceParameterFileName(12)), "timeslice0012.00r");
  // Four digits are a minimum width: a number of five digits is written in full and not cut.
  EXPECT_EQ(platform::ExtractFileName(TimeSliceDataFileName(12345)), "timeslice12345.00t");
  // A span of 100 cut into windows of 10 samples at increment 1 gives 10 slices.
  EXPECT_EQ(TimeSliceCount(0, 100, 10, 1), 10);
  // t1, t2, ns -> first, last (t0 0, dt 1).
  const std::vector<std::tuple<double, double, int, int, int>> windows = {
      {20, 30, 100, 20, 30}, {0, 10, 100, 1, 10}, {-5, 3, 100, 1, 3}, {95, 105, 100, 95, 100},
      {150, 160, 100, 100, 100}, {-20, -10, 100, 1, 1}};
  // Sample numbers start at 1, so a window from 0 begins at 1 and one up to 105 ends at 100. A
  // window wholly outside the trace shrinks to the nearest single sample, as 150 to 160 becomes
  // 100 to 100, and never to an empty range.
  for (const auto& [t1, t2, ns, first, last] : windows) {
    std::int32_t a = 0, b = 0;
    TimeSliceSampleWindow(t1, t2, 0, 1, ns, a, b);
    EXPECT_EQ(a, first) << t1;
    EXPECT_EQ(b, last) << t1;
  }
  // A line starting at 1 while the first starts at 0 is shifted by (0 - 1) / 0.5 = -2 traces. An
  // increment of zero or less yields no shift, which avoids the division.
  EXPECT_EQ(LineTraceShift(0, 1, 0.5), -2);
  EXPECT_EQ(LineTraceShift(0, 1, 0), 0);
  EXPECT_EQ(LineTraceShift(0, 1, -0.5), 0);
}

TEST_F(FixedArrayEngine, TenSlicesOfSmoothingTenAndTheirReport) {
  // Sample i is -i: a slice's value is the mean of its sample numbers.
  ASSERT_TRUE(LoadFixedArrayLineSet(WriteSet("S", 3, 2, 120, 5, [](int, int i) { return -static_cast<float>(i); })));
  // Smoothing 10 over 0 to 100 gives windows 0 to 10, 10 to 20 and so on, so neighbours share
  // their border sample. Slice 3 averages the absolute values of samples 20 to 30: 275 / 11 = 25.
  ASSERT_EQ(GenerateTimeSlices(0, 100, 10), 10);
  const auto slice3 = testsupport::ReadSyntheticProfile(TimeSliceDataFileName(3), true);
  ASSERT_EQ(slice3.size(), 5u);
  // A slice is stored as a profile whose traces are the scans and whose samples are the lines.
  // Three lines therefore give 3 samples, the time increment holds the line spacing of 2, and the
  // start time of the slice, 20, moves to the cross position. Reading the file above has filled
  // Header and ProfileRange.
  EXPECT_EQ(Header.SamplesPerTrace, 3);
  EXPECT_FLOAT_EQ(static_cast<float>(Header.StartTime), 0);
  EXPECT_FLOAT_EQ(Header.TimeIncrement, 2);
  EXPECT_EQ(Header.DataType, 4);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileCrossStart, 20);
  for (int i = 1; i <= 3; ++i) EXPECT_FLOAT_EQ(slice3[2].Samples[i], 25) << "mean |-20..-30|";
  EXPECT_EQ(slice3[2].Header.TraceNumber, 3);
  EXPECT_EQ(slice3[2].Header.SampleCount, 3);
  EXPECT_FLOAT_EQ(slice3[2].Header.TimeDelay, 0);
  EXPECT_FALSE(platform::FileExists(TimeSliceDataFileName(11)));
  // The report is taken up; so is one written by hand in its form.
  TTimeSliceReport r;
  EXPECT_TRUE(CheckTimeSliceReport(r));
  EXPECT_EQ(r.SliceCount, 10);
  EXPECT_EQ(r.Smoothing, 10);
  std::string hand = "report output on " + TimeSliceReportFileName() +
                     "\n 0.00000000000000E+0000\n 1.00000000000000E+0002\n10\n10\n3\n";
  // The names must be those of the loaded set in its order. They follow the line count and start
  // at index 1, the first line.
  for (int j = 1; j <= 3; ++j) hand += FixedArray.FixedArrayLineFiles[static_cast<std::size_t>(j)] + "\n";
  testsupport::WriteText(TimeSliceReportFileName(), hand);
  r = {};
  EXPECT_TRUE(CheckTimeSliceReport(r));
  EXPECT_FLOAT_EQ(r.EndTime, 100);
  // The three refusals, in their order; the report's times are returned.
  const std::vector<std::pair<std::string, const char*>> refusals = {
      {"\n 0.00000000000000E+0000\n 1.00000000000000E+0002\n10\n9\n3\n", kSliceCountMessage},
      {"\n 0.00000000000000E+0000\n 1.00000000000000E+0002\n10\n10\n2\n", kSliceLineCountMessage},
      {"\n 0.00000000000000E+0000\n 1.00000000000000E+0002\n10\n10\n3\nX\n", kSliceLineNamesMessage}};
  // The first two bodies also lack the line names, so their messages show that the counts are
  // tested before the names. The last has the right counts and fails on the name X alone.
  for (const auto& [body, message] : refusals) {
    Dialogs::Reset();
    testsupport::WriteText(TimeSliceReportFileName(), "report" + body);
    // Cleared in each round, so that an end time of 100 must come from the refused report and
    // cannot be left over from the round before.
    r = {};
    EXPECT_FALSE(CheckTimeSliceReport(r));
    EXPECT_EQ(Dialogs::LastText(), message);
    EXPECT_FLOAT_EQ(r.EndTime, 100);
  }
  platform::DeleteFile(TimeSliceReportFileName());
  Dialogs::Reset();
  EXPECT_FALSE(CheckTimeSliceReport(r));
  EXPECT_EQ(Dialogs::LastText(), kSliceReportMissingMessage);
}

TEST_F(FixedArrayEngine, AStoppedGenerationLeavesNoReportAndNoSetBelowOne) {
  // With 2500 scans a progress point falls inside slice 1, which the callback below needs in order
  // to cancel there. The 8 samples at smoothing 2 make 4 slices.
  ASSERT_TRUE(LoadFixedArrayLineSet(WriteSet("K", 2, 1, 8, 2500)));
  ASSERT_EQ(GenerateTimeSlices(0, 8, 2), 4);
  ASSERT_TRUE(platform::FileExists(TimeSliceReportFileName()));
  // Cancel at the first progress point of slice 1.
  ProcessingStatus.OnProcessMessages = [] { ProcessingStatus.CancelRequested = true; };
  EXPECT_EQ(GenerateTimeSlices(0, 8, 2), 0);
  // The complete run before had left a report. It has to go, since it would describe a set that
  // the cancelled run no longer vouches for.
  EXPECT_FALSE(platform::FileExists(TimeSliceReportFileName()));
  // Only the callback is removed here, not the request it made. The next run must still produce
  // its 4 slices, so an old request may not carry over into it.
  ProcessingStatus.OnProcessMessages = nullptr;
  // A count below 1 writes nothing.
  ASSERT_EQ(GenerateTimeSlices(0, 8, 2), 4);
  // Start and end are equal, so the count is 0 and the run ends before it touches the report of
  // the set just written.
  EXPECT_EQ(GenerateTimeSlices(5, 5, 2), 0);
  EXPECT_TRUE(platform::FileExists(TimeSliceReportFileName()));
}

// A Cancel clicked while a set of fewer than a thousand scans is sliced:
// the status window is polled at every scan (it used to see its messages
// only every thousand scans, so neither its painting nor its Cancel came
// through), and the run ends with no slice set and no report.
TEST_F(FixedArrayEngine, ACancelWhileSlicingAShortSetEndsTheRun) {
  ASSERT_TRUE(LoadFixedArrayLineSet(WriteSet("Q", 2, 1, 8, 500)));
  int polls = 0;
  ProcessingStatus.OnPoll = [&polls] {
    ++polls;
    ProcessingStatus.CancelRequested = true;
  };
  EXPECT_EQ(GenerateTimeSlices(0, 8, 2), 0);
  // The callback holds a reference to the local counter, so it is taken out before the counter
  // goes out of scope.
  ProcessingStatus.OnPoll = nullptr;
  ProcessingStatus.CancelRequested = false;
  EXPECT_GT(polls, 0);
  EXPECT_FALSE(platform::FileExists(TimeSliceReportFileName()));
}

// numpy reads the lines by the record layout and computes every slice value
// and the transverse traces; two lines start two traces later than line 1.
TEST_F(FixedArrayEngine, SlicesAndTransverseSectionAgreeWithAnIndependentReading) {
  struct TSpec {
    const char* Name;
    double Cross, Start;
  };
  // The files are listed out of cross order, so the script's line numbers match only if the engine
  // has sorted the lines to 0, 5, 10, 15.
  const std::vector<TSpec> specs = {{"P3.DAT", 15, 0}, {"P1.DAT", 5, 1.0}, {"P0.DAT", 0, 0}, {"P2.DAT", 10, 1.0}};
  std::vector<std::string> files;
  std::ostringstream cs;
  // The first row repeats the shape of the lines, the second gives the slice times 0 to 30, the
  // smoothing 3 and the section distance 2.2. These numbers must stay equal to the defaults of
  // TLine and to the arguments of the engine calls below.
  cs << "40 12 0.5 1 0\n0 30 3 2.2\n";
  for (const TSpec& s : specs) {
    TLine l = Line(s.Name, s.Cross, s.Start);
    files.push_back(Write(l));
    cs << files.back() << " " << s.Cross << " " << s.Start << "\n";
  }
  testsupport::WriteText(dir.file("case.txt"), cs.str());
  const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/fixedarray/slice_check.py";
  // The script writes its expected values next to case.txt before the engine runs. A nonzero exit
  // status skips the test instead of failing it.
  if (std::system(("/usr/bin/python3 " + script + " " + dir.str() + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the independent check";
  ASSERT_TRUE(LoadFixedArrayLineSet(files));
  ASSERT_EQ(GenerateTimeSlices(0, 30, 3), 10);
  std::map<int, std::vector<testsupport::TTraceCopy>> slices;
  for (int s = 1; s <= 10; ++s) slices[s] = testsupport::ReadSyntheticProfile(TimeSliceDataFileName(s), true);
  std::ifstream in(dir.file("slices.txt"));
  int s = 0, k = 0, i = 0, n = 0;
  double expected = 0;
  while (in >> s >> k >> i >> expected) {
    ASSERT_EQ(slices[s].size(), 12u);
    // Traces in the copied vector count from 0 and the script's from 1, hence k - 1, while samples
    // are already indexed from 1. The tolerance grows with the value, about 0.005 at 50, because
    // means may round differently.
    EXPECT_NEAR(slices[s][static_cast<std::size_t>(k - 1)].Samples[static_cast<std::size_t>(i)], expected,
                1e-4 * (1 + std::fabs(expected)))
        << "slice " << s << " trace " << k << " line " << i;
    ++n;
  }
  // Without this count an empty or shortened result file would pass, as the loop would simply
  // compare less.
  EXPECT_EQ(n, 10 * 12 * 4);
  // Starts as true, so the check below holds only if the call itself clears it.
  bool error = true;
  // The distance 2.2 lies between two traces, at 2.0 and 2.5, so the section depends on how the
  // trace is chosen and on the shift of the two lines that start at 1.0.
  GenerateTransverseSection(2.2, error);
  ASSERT_FALSE(error);
  const auto transverse = testsupport::ReadSyntheticProfile(FixedArray.TransverseFileName, true);
  // The section has one trace per line. Its trace increment is thus the line spacing 5, and the
  // distance at which it was cut becomes its cross position.
  ASSERT_EQ(transverse.size(), 4u);
  EXPECT_FLOAT_EQ(Header.TraceIncrement, 5);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileStart, 0);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileCrossStart, 2.2);
  std::ifstream tin(dir.file("transverse.txt"));
  int q = 0;
  n = 0;
  while (tin >> i >> q >> expected) {
    EXPECT_FLOAT_EQ(transverse[static_cast<std::size_t>(i - 1)].Samples[static_cast<std::size_t>(q)],
                    static_cast<float>(expected))
        << "line " << i << " sample " << q;
    ++n;
  }
  EXPECT_EQ(n, 4 * 40);
}

// numpy reads the lines by the record layout and computes the web map's
// slice values: the mean absolute sample over the slice's window, scan by
// scan over the shown scans, line by line; each at its trace's receiver.
TEST_F(FixedArrayEngine, MapSliceAgreesWithAnIndependentReading) {
  std::vector<std::string> files;
  for (double cross : {0.0, 5.0, 10.0}) {
    TLine l = Line("M" + std::to_string(static_cast<int>(cross)) + ".DAT", cross);
    l.Receivers = true;
    files.push_back(Write(l));
  }
  ASSERT_TRUE(LoadFixedArrayLineSet(files));
  // Slice 3 of smoothing 4 then starts at 2 + 2 x 4 = 10 and ends at 14. With the total time
  // chosen, the slice number and smoothing passed along do not matter to the expected window.
  FixedArray.SliceSetStartTime = 2;
  ReadParameterFileOf(files[0]);
  // Copied at once, because later reads of parameter files overwrite the global Header.
  const double timeRange = Header.TimeRange;
  struct TCase {
    bool TotalTime;
    double Start, End;
  };
  // Slice 3 of smoothing 4 from 2 ms: 10 .. 14 ms; the whole trace.
  for (const TCase& c : {TCase{false, 10, 14}, TCase{true, 0, timeRange}}) {
    SCOPED_TRACE(c.TotalTime);
    std::ostringstream cs;
    cs << "40 12 1 0\n" << c.Start << " " << c.End << " 2 9\n";
    for (const std::string& f : files) cs << f << "\n";
    testsupport::WriteText(dir.file("case.txt"), cs.str());
    const std::string script = std::string(KORVEX_SOURCE_DIR) + "/tests/fixedarray/map_slice_check.py";
    if (std::system(("/usr/bin/python3 " + script + " " + dir.str() + " 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "/usr/bin/python3 with numpy is needed for the independent check";
    std::vector<TFixedArrayMapSample> samples;
    int told = 0;
    ASSERT_TRUE(ComputeFixedArrayMapSlice(c.TotalTime, 3, 4, 2, 9, samples, [&told](std::int32_t, std::int32_t) { ++told; }));
    ASSERT_EQ(samples.size(), 8u * 3u);
    EXPECT_EQ(told, 0) << "fewer than 100 scans";
    std::ifstream in(dir.file("map.txt"));
    int scan = 0, line = 0, n = 0;
    double expected = 0;
    while (in >> scan >> line >> expected) {
      // The running index pairs both lists by position alone, so the engine has to deliver the
      // lines of scan 2 first, then those of scan 3, and so on, just as the script writes them.
      const TFixedArrayMapSample& s = samples[static_cast<std::size_t>(n++)];
      EXPECT_NEAR(s.Value, expected, 1e-4 * (1 + expected)) << scan << " " << line;
      EXPECT_DOUBLE_EQ(s.ReceiverX, 100 + (scan - 1) * 0.5) << scan;
      EXPECT_DOUBLE_EQ(s.ReceiverY, 200 + 5.0 * (line - 1)) << line;
    }
    EXPECT_EQ(n, 24);
  }
  // Beyond the lines the scans are held to them.
  std::vector<TFixedArrayMapSample> samples;
  ASSERT_TRUE(ComputeFixedArrayMapSlice(false, 1, 1, -3, 50, samples));
  // Scans -3 to 50 shrink to 1 to 12, which over three lines makes 36 samples.
  EXPECT_EQ(samples.size(), 12u * 3u);
}

TEST_F(FixedArrayEngine, MapSliceNeedsTwoLinesAndAPositiveTimeIncrement) {
  const std::string a = Write(Line("N0.DAT", 0)), b = Write(Line("N1.DAT", 1));
  // Filled beforehand, so that the empty result below proves that the call clears its output even
  // when it has nothing to compute.
  std::vector<TFixedArrayMapSample> samples{{1, 2, 3}};
  ASSERT_TRUE(LoadFixedArrayLineSet({a, b}));
  // Lowered by hand after a valid load. One line is no failure: the call returns true and gives no
  // samples.
  FixedArray.FixedArrayLineCount = 1;
  EXPECT_TRUE(ComputeFixedArrayMapSlice(false, 1, 2, 1, 12, samples));
  EXPECT_TRUE(samples.empty()) << "one line draws nothing";
  FixedArray.FixedArrayLineCount = 2;
  // Fills Header with the line's own parameters first, so that the rewritten file differs in its
  // time increment alone. The set was loaded before this change, so the slice computation has to
  // find the bad value when it reads the file again.
  ReadParameterFileOf(a);
  Header.TimeIncrement = 0;
  Header.OutputParameterFileName = ParameterFileNameOf(a);
  ASSERT_TRUE(WriteFileHeaderRecord(false));
  Dialogs::Reset();
  EXPECT_FALSE(ComputeFixedArrayMapSlice(false, 1, 2, 1, 12, samples));
  EXPECT_EQ(Dialogs::LastText(), "timeincrement <= 0 for file " + FixedArray.FixedArrayLineFiles[1]);
}

TEST_F(FixedArrayEngine, TransverseSectionLeftOfTheFirstTraceUsesTraceOne) {
  const std::string a = Write(Line("T0.DAT", 0)), b = Write(Line("T1.DAT", 1));
  ASSERT_TRUE(LoadFixedArrayLineSet({a, b}));
  bool error = true;
  GenerateTransverseSection(-7, error);
  ASSERT_FALSE(error);
  const auto t = testsupport::ReadSyntheticProfile(FixedArray.TransverseFileName, true);
  ASSERT_EQ(t.size(), 2u);
  // Trace 1, sample 5 of Write's sine: 100 sin(1.42) is about 98.87 on the line at 0, and 100
  // sin(2.42) about 66.06 on the line at 1. Both show that -7 is held to the first trace.
  EXPECT_FLOAT_EQ(t[0].Samples[5], static_cast<float>(100 * std::sin(0.37 + 0.21 * 5 + 0)));
  EXPECT_FLOAT_EQ(t[1].Samples[5], static_cast<float>(100 * std::sin(0.37 + 0.21 * 5 + 1)));
  EXPECT_EQ(t[1].Header.TraceNumber, 2);
  EXPECT_DOUBLE_EQ(t[1].Header.ReceiverX, 0);
}

// Pixels of windows 10 and 12 and back, plain, flipped, slice-only flipped
// and rotated.
TEST_F(FixedArrayEngine, DataToPixelAndBackRoundTrip) {
  auto& d = DisplayWindows;
  // Both windows span 50 in distance and 100 in time, which is 200 pixels each way at these
  // scales.
  for (int w : {10, 12}) {
    d.WindowDistanceStart[w] = 2;
    d.WindowDistanceEnd[w] = 52;
    d.WindowTimeStart[w] = 10;
    d.WindowTimeEnd[w] = 110;
    d.WindowXPerPixel[w] = 0.25f;
    d.WindowYPerPixel[w] = 0.5f;
  }
  struct TCase {
    const char* What;
    bool Flip, SliceFlip, Rotate;
    int W;
    int ExpectedY; // pixel y of time 30 (top margin 40)
  };
  // Time 30 is (30 - 10) / 0.5 = 40 pixels from the start, or 160 from the end when flipped. The
  // full flip also takes the top margin from 40 to 0, while the slice-only flip keeps it and
  // leaves window 10 alone. Rotated, y follows the distance instead: (8 - 2) / 0.25 = 24.
  const std::vector<TCase> cases = {
      {"plain", false, false, false, 10, 40 + 40},     {"flipped", true, false, false, 10, 0 + 160},
      {"slice flip, line", false, true, false, 10, 80}, {"slice flip, slice", false, true, false, 12, 40 + 160},
      {"rotated", false, false, true, 10, 40 + 24},
  };
  const TFixedArrayReadoutOptions options;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    PlotSettings.FlipYAxis = c.Flip;
    PlotSettings.Rotate90Degree = c.Rotate;
    PlotOptionsGlobals.FlipYAxisOnlyTimeSlices = c.SliceFlip;
    // The margins depend on the flip and rotate settings, so they are set again after each change
    // and before any conversion.
    SetFixedArrayAxisMargins();
    std::int32_t x = 0, y = 0;
    FixedArrayDataToPixel(c.W, 30, 8, x, y);
    EXPECT_EQ(y, c.ExpectedY);
    double t = 0;
    const TFixedArrayPixelData r = FixedArrayPixelToData(x, y, c.W, t, options);
    EXPECT_NEAR(t, 30, 1e-9);
    EXPECT_NEAR(FixedArray.CursorDistance, 8, 1e-9);
    // The conversion returns time through its argument and distance through FixedArray; the screen
    // pair is exchanged when rotated, so the distance is then found in ScreenY.
    EXPECT_NEAR(c.Rotate ? r.ScreenY : r.ScreenX, 8, 1e-9);
    // From pixel to data and back must land on the same whole pixel. The offset of 3 keeps x and y
    // apart, so that exchanged axes would show.
    for (int px : {50, 77, 123}) {
      FixedArrayPixelToData(px, px + 3, c.W, t, options);
      std::int32_t bx = 0, by = 0;
      FixedArrayDataToPixel(c.W, t, FixedArray.CursorDistance, bx, by);
      EXPECT_EQ(bx, px);
      EXPECT_EQ(by, px + 3);
    }
  }
}

TEST_F(FixedArrayEngine, ReadoutsOverTheLineAndTheSlice) {
  const std::string a = Write(Line("R0.DAT", 0));
  auto& d = DisplayWindows;
  // The readout takes its samples from the file entered for window 10. It is entered after the
  // line is written, since writing works on Header too.
  Header.DataFileNames[10] = a;
  for (int w : {10, 12}) {
    d.WindowDistanceStart[w] = -2;
    d.WindowDistanceEnd[w] = 5.5;
    d.WindowTimeStart[w] = 0;
    d.WindowTimeEnd[w] = 40;
    d.WindowXPerPixel[w] = 0.5f;
    d.WindowYPerPixel[w] = 1;
  }
  SetFixedArrayAxisMargins();
  TFixedArrayReadoutOptions options;
  options.ShowAmplitudes = true;
  TFixedArrayReadouts r;
  // Trace 3 (distance 1.0), sample 6 (time 5).
  ShowFixedArrayCursorReadouts(10, 50 + 6, 40 + 5, options, r);
  // Column 6 is -2 + 6 x 0.5 = 1.0, two increments past trace 1, and row 5 is time 5, which is
  // sample 6 because sample 1 lies at time 0.
  EXPECT_EQ(FixedArray.CursorTraceNumber, 3);
  EXPECT_EQ(FixedArray.CursorSampleNumber, 6);
  EXPECT_EQ(r.WorkingInfo, "sample: 6 trace: 3");
  EXPECT_EQ(r.ShowCoordinates[2], "d: 1.000");
  EXPECT_DOUBLE_EQ(FixedArray.CursorTime, 5);
  EXPECT_NE(r.ShowDepthAmplitude[0], "A: 0.00000");
  // Left of trace 1: trace 0, amplitude 0.
  ShowFixedArrayCursorReadouts(10, 50 + 1, 40 + 5, options, r);
  // Column 1 is distance -1.5, inside the window but before the line starts at 0. The same readout
  // object is reused, so the amplitude text must really be replaced.
  EXPECT_EQ(FixedArray.CursorTraceNumber, 0);
  EXPECT_EQ(r.ShowDepthAmplitude[0], "A: 0.00000");
  // Over the slice the distance follows the mouse, the time stays the slice's.
  FixedArray.CurrentSliceTime = 17;
  ShowFixedArrayCursorReadouts(12, 50 + 10, 40 + 30, TFixedArrayReadoutOptions{}, r);
  EXPECT_EQ(r.ShowCoordinates[2], "d: 3.000");
  EXPECT_DOUBLE_EQ(FixedArray.CursorTime, 17);
  // Outside the data range nothing changes.
  const TFixedArrayReadouts before = r;
  // Column 100 would be distance 48, far beyond the window's end at 5.5.
  ShowFixedArrayCursorReadouts(12, 50 + 100, 40 + 30, TFixedArrayReadoutOptions{}, r);
  EXPECT_EQ(r.ShowCoordinates, before.ShowCoordinates);
}

// Trace-header distances that grow as 0.1 (t - 1)^2: the nearest header
// distance, not the regular grid, names the trace under the cursor.
TEST_F(FixedArrayEngine, WithTraceHeaderDistancesTheNearestTraceIsRead) {
  testsupport::TSyntheticProfile p;
  p.Folder = dir.file("ROHDATA");
  p.Name = "IRREG.DAT";
  p.Samples = 40;
  p.Traces = 12;
  // The value names its own trace and sample: 8006 can only be sample 6 of trace 8.
  p.Sample = [](int t, int i) { return static_cast<float>(1000 * t + i); };
  const auto at = [](int t) { return 0.1 * (t - 1) * (t - 1); };
  p.Trace = [at](int t, TTraceHeaderRecord& h) { h.Distance = at(t); };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  auto& d = DisplayWindows;
  Header.DataFileNames[10] = file;
  d.WindowDistanceStart[10] = -2;
  d.WindowDistanceEnd[10] = 10;
  d.WindowTimeStart[10] = 0;
  d.WindowTimeEnd[10] = 40;
  d.WindowXPerPixel[10] = 0.5f;
  d.WindowYPerPixel[10] = 1;
  PlotSettings.UseTraceHeaderDistances = true;
  SetFixedArrayAxisMargins();
  TFixedArrayReadoutOptions options;
  options.ShowAmplitudes = true;
  TFixedArrayReadouts r;
  // Column 14 is distance 5.0, nearest to 4.9 at trace 8, where a regular grid of 0.5 would name
  // trace 11. Column 5 is 0.5, nearest to 0.4 at trace 3, and column 23 is 9.5, nearest to 10.0 at
  // trace 11.
  for (int column : {14, 5, 23}) {
    // The pixel's distance and the nearest header distance, found here by
    // a plain search.
    const double distance = column * 0.5 - 2;
    int expected = 1;
    for (int t = 2; t <= p.Traces; ++t)
      if (std::fabs(at(t) - distance) < std::fabs(at(expected) - distance)) expected = t;
    const TFixedArrayPixelData data = ShowFixedArrayCursorReadouts(10, 50 + column, 40 + 5, options, r);
    EXPECT_EQ(FixedArray.CursorTraceNumber, expected) << distance;
    EXPECT_EQ(FixedArray.CursorSampleNumber, 6);
    EXPECT_FLOAT_EQ(data.Amplitude, 1000.0f * expected + 6) << distance;
  }
  PlotSettings.UseTraceHeaderDistances = false;
}

// Receivers at x = 100 + 2t, y = 50 - t; traces every 0.5 m from 0.
TEST_F(FixedArrayEngine, TheShownLineEndsAreTheReceiversOfTheFirstAndLastVisibleTrace) {
  testsupport::TSyntheticProfile p;
  p.Folder = dir.file("ROHDATA");
  p.Name = "ENDS.DAT";
  p.Samples = 10;
  p.Traces = 12;
  // The two coordinates change in opposite directions and by different steps, so exchanged axes or
  // ends would show.
  p.Receiver = [](int t, double& x, double& y) {
    x = 100 + 2.0 * t;
    y = 50 - 1.0 * t;
  };
  const std::string file = testsupport::WriteSyntheticProfile(p);
  auto& d = DisplayWindows;
  struct TCase {
    double Start, End;
    int First, Last;
  };
  // 1.2..3.9 shows the traces at 1.5 .. 3.5 (4 .. 8); a section wider than
  // the line ends at its first and last trace.
  for (const TCase c : {TCase{1.2, 3.9, 4, 8}, TCase{-5, 100, 1, 12}, TCase{0, 5.5, 1, 12}}) {
    // The bounds are taken from window 10 and the ends come back in FixedArray. For 1.2 to 3.9,
    // trace 4 gives (108, 46) and trace 8 gives (116, 42). In the last case both bounds fall
    // exactly on a trace, and those traces count as visible.
    d.WindowDistanceStart[10] = c.Start;
    d.WindowDistanceEnd[10] = c.End;
    ReadShownLineEnds(file);
    EXPECT_DOUBLE_EQ(FixedArray.ShownLineStartX, 100 + 2.0 * c.First) << c.Start;
    EXPECT_DOUBLE_EQ(FixedArray.ShownLineStartY, 50 - 1.0 * c.First) << c.Start;
    EXPECT_DOUBLE_EQ(FixedArray.ShownLineEndX, 100 + 2.0 * c.Last) << c.End;
    EXPECT_DOUBLE_EQ(FixedArray.ShownLineEndY, 50 - 1.0 * c.Last) << c.End;
  }
}

} // namespace
