// The layer-show report: layer lists, cells, fixed-length lines, the
// languages, CSV as Python's csv reads it, the median and mode rules
// against Python's statistics, reversal and the device names.
#include "interpretation/LayerShowReport.h"

#include "interpretation/LayerShowFiles.h"
#include "model/DeviceSettings.h"
#include "platform/Dialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps carriage returns and form feeds as they are in the file. A file that cannot be
// opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What python3 prints for a script, or nullopt without python3.
std::optional<std::string> Python(const std::string& script) {
  // A trial import decides whether python3 can be used, so callers can tell a missing interpreter
  // from a wrong result.
  if (std::system("python3 -c 'import csv, statistics' >/dev/null 2>&1") != 0) return std::nullopt;
  // The script is passed to the shell in single quotes, so it must not contain one itself; the
  // scripts below use escaped double quotes for their strings.
  const std::string cmd = "python3 -c '" + script + "'";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    // fgets delivers at most 511 characters at a time, so longer output is put together from
    // several pieces.
    while (std::fgets(buf, sizeof buf, p))
      out += buf;
    pclose(p);
  }
  return out;
}

class LayerShowReport : public ::testing::Test {
protected:
  void SetUp() override {
    platform::Dialogs::Reset();
    // The device test redirects COM1 and COM2, so the settings are put back to their defaults for
    // the next test.
    DeviceSettings = TDeviceSettings{};
    o.LayerShowFileName = lay;
    o.OutputName = dir.file("R.REP");
    o.LayerShowStart = 0;
    o.LayerShowEnd = 4;
    o.LayerShowIncrement = 1;
    o.ReportLayerText = "1-2";
    o.DistanceDimension = "METER";
    o.VelocityDimension = "m/ns";
    o.TimeDimension = "ns";
  }
  // Five records 0..4 by 1: layer 1 at depth 2 + k, layer 2 at depth 5 + k.
  void Write(int records = 5) {
    std::ofstream out(lay, std::ios::binary);
    TLayerShowFileHeader h{};
    h.LayerCount = 100;
    h.VelocityKind = 1;
    // The flag selects the record form with 100 layers; the records written below have that size.
    h.FormatFlag = 1;
    h.Increment = 1;
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int k = 0; k < records; ++k) {
      TLayerShowRecord r{};
      r.Position = static_cast<float>(k);
      // In the order time, depth, velocity and amplitude: layer 1 in record 2 has time 12 and
      // depth 4.
      r.Items[0] = {static_cast<float>(10 + k), static_cast<float>(2 + k), 0.1f, 0, {}};
      r.Items[1] = {static_cast<float>(30 + k), static_cast<float>(5 + k), 0.12f, 0, {}};
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
  }
  std::vector<std::string> Lines(const std::string& path, int width) {
    const std::string bytes = Slurp(path);
    std::vector<std::string> lines;
    // Cuts by length and not by line ends, so a line that lost its line end still counts as one.
    // The check below makes sure that no partial line is left over.
    for (std::size_t k = 0; k + width + 2 <= bytes.size(); k += width + 2)
      lines.push_back(bytes.substr(k, width + 2));
    EXPECT_EQ(bytes.size() % static_cast<std::size_t>(width + 2), 0u);
    return lines;
  }
  testsupport::TempDir dir;
  std::string lay = dir.file("LS.LAY");
  TLayerShowReportOptions o;
};

TEST(LayerShowReportList, LayerListsFollowTheirReadingRules) {
  // Numbers come out ascending and without duplicates, and values outside 1 to 100 are dropped, so
  // 98-120 ends at 100. A range needs two different ends: 4-4 gives nothing. Of "2;3" just the 3
  // remains, while "2;" keeps the 2.
  const std::pair<const char*, std::vector<int>> cases[] = {{"1-3,5", {1, 2, 3, 5}},
                                                            {"5,3,3", {3, 5}},
                                                            {"3,3,3,5", {3, 5}},
                                                            {"4-4", {}},
                                                            {"2;3", {3}},
                                                            {"2;", {2}},
                                                            {"0,101", {}},
                                                            {"", {}},
                                                            {"98-120", {98, 99, 100}}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(ParseReportLayerList(text), expected) << text;
}

TEST(LayerShowReportCells, FieldsArePaddedAndEndInTheSeparator) {
  // The width includes the separator: nine characters of text fill a field of ten. The 14
  // characters of the longer heading are not cut, so its field simply becomes wider.
  std::string heading = "layer   7";
  PadReportField(heading, 10, '\t');
  EXPECT_EQ(heading, "layer   7\t");
  std::string longer = "a long heading";
  PadReportField(longer, 10, ',');
  EXPECT_EQ(longer, "a long heading,");
}

TEST(LayerShowReportStatistics, MedianAndModeFollowTheirRules) {
  float d = -1, t = -1;
  // The last argument picks the rule, 1 for the median and 2 for the mode. Depths and times are
  // summarised separately.
  SummarizeBlockValues({3, 1, 2}, {3, 1, 2}, d, t, 1);
  EXPECT_EQ(d, 1); // position 3 div 2 of the ascending values
  EXPECT_EQ(t, 1);
  SummarizeBlockValues({4, 1, 3, 2}, {4, 1, 3, 2}, d, t, 1);
  // 4 div 2 = 2, the second of the ascending values, so an even count gives the lower of the two
  // middle ones and not their average.
  EXPECT_EQ(d, 2);
  SummarizeBlockValues({5, 7, 5, 7}, {1, 2, 3, 4}, d, t, 2);
  // 5 and 7 both occur twice and 5 is met first.
  EXPECT_EQ(d, 5);
  // None of the times 1, 2, 3, 4 repeats. The result is then 2, which is also their median by the
  // rule above, and not the first value.
  EXPECT_EQ(t, 2);
  d = t = -1;
  SummarizeBlockValues({9}, {9}, d, t, 1);
  EXPECT_EQ(d, -1); // a single value leaves the means
  // A stretch with many more contributions than traces is summarised whole.
  std::vector<float> many(20000);
  for (std::size_t i = 0; i < many.size(); ++i)
    many[i] = static_cast<float>(many.size() - i);
  // The values are 20000 down to 1, so the ascending position 10000 holds exactly 10000.
  SummarizeBlockValues(many, many, d, t, 1);
  EXPECT_EQ(d, 10000);

  // Where the rules agree with Python: even counts are median_low, and mode
  // takes the first value met.
  const auto py = Python("import statistics as s; print(s.median_low([4,1,3,2,8,6]), s.mode([2,9,9,2,3]))");
  if (!py) GTEST_SKIP() << "python3 not available";
  float m = 0, mode = 0, unused = 0;
  SummarizeBlockValues({4, 1, 3, 2, 8, 6}, {4, 1, 3, 2, 8, 6}, m, unused, 1);
  SummarizeBlockValues({2, 9, 9, 2, 3}, {0, 0, 0, 0, 0}, mode, unused, 2);
  std::ostringstream ours;
  // Whole floats are printed by a stream without decimals, so the text can be compared directly
  // with the integers Python prints: 3 for the median and 2 for the mode.
  ours << m << ' ' << mode << '\n';
  EXPECT_EQ(*py, ours.str());
}

TEST_F(LayerShowReport, LinesAreFixedLengthWithTheEnglishHeadingsAndCells) {
  Write();
  // Velocity and thickness together give two columns for a layer, the depth column being replaced
  // by the thickness.
  o.ReportVelocity = true;
  o.ReportThickness = true;
  bool error = true;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  ASSERT_TRUE(r.Written);
  EXPECT_EQ(r.LineWidth, 70); // 10 + 2 x 2 x 10 = 50, raised to 7 cells
  const auto lines = Lines(o.OutputName, r.LineWidth);
  // The five data rows follow directly on the headings, and HeaderLines is where the tests find
  // the first of them.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(r.HeaderLines + 5));
  EXPECT_EQ(lines[0].substr(0, 51), "layer thicknesses and layer velocities to layer bou");
  EXPECT_EQ(lines[3].substr(0, 46), "output between     0.00 and     4.00 [METER]  ");
  EXPECT_EQ(lines[5].substr(0, 30), "average over    1 values.     ");
  EXPECT_EQ(lines[6].substr(0, 20), "         \tlayer   1\t");
  EXPECT_EQ(lines[7].substr(0, 30), "Position \tthickness\tvelocity \t");
  for (const std::string& l : lines)
    EXPECT_EQ(l.substr(l.size() - 2), "\r\n");
  // Row 2: position 1, layer 1 depth 3, layer 2 thickness 6 - 3.
  EXPECT_EQ(lines[static_cast<std::size_t>(r.HeaderLines + 1)].substr(0, 40),
            "    1.000\t    3.000\t    0.100\t    3.000\t");
}

TEST_F(LayerShowReport, GermanDepthsInMillimetresWithLayerHeadings) {
  Write();
  o.AxisLanguage = 1;
  // Depths are scaled to millimetres while positions stay in metres: layer 2 at 5 m in record 0 is
  // printed as 5000.000.
  o.DepthThicknessInMM = true;
  o.DistanceUnitsPerMeter = 1;
  o.ReportLayerText = "2";
  bool error = true;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  ASSERT_TRUE(r.Written);
  const auto lines = Lines(o.OutputName, r.LineWidth);
  EXPECT_EQ(lines[0].rfind("Schichttiefen und Schichtgeschwindigkeiten bis Schichtgrenze", 0), 0u);
  EXPECT_EQ(lines[3].rfind("Ausgabe zwischen ", 0), 0u);
  EXPECT_EQ(lines[6].substr(0, 22), "         \tSchicht   2\t");
  // The units line shows the same split, the distance dimension for the position and MM for the
  // depth.
  EXPECT_EQ(lines[8].substr(0, 20), "[METER]  \t[MM]     \t");
  EXPECT_EQ(lines[static_cast<std::size_t>(r.HeaderLines)].substr(0, 20), "    0.000\t 5000.000\t");
}

TEST_F(LayerShowReport, CsvIsReadBackByPythonsCsvModule) {
  Write();
  // This separator setting has to give commas, since csv.reader is called with its default
  // dialect.
  o.Separator = 2;
  o.OutputName = dir.file("R.CSV");
  o.ReportTravelTimes = true;
  bool error = true;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  ASSERT_TRUE(r.Written);
  // Picks the row of position 2, with depth 4 and time 12 for layer 1 and depth 7 and time 32 for
  // layer 2. float() accepts the padding blanks around the numbers.
  const auto py =
      Python("import csv\nrows=list(csv.reader(open(\"" + o.OutputName + "\", newline=\"\")))\nr=rows[" +
             std::to_string(r.HeaderLines + 2) + "]\nprint(len(rows), *[float(x) for x in r[:5]])");
  if (!py) GTEST_SKIP() << "python3 not available";
  // The row count must equal the number of report lines, so the heading lines have to be readable
  // as CSV rows too.
  EXPECT_EQ(*py, std::to_string(r.HeaderLines + 5) + " 2.0 4.0 12.0 7.0 32.0\n");
}

TEST_F(LayerShowReport, StepsAndAveragingAreWholeRecordsAndTheStartIsRaised) {
  Write();
  // The layer show begins at 0, so the start is raised to it. With records 1 apart the step of 2.2
  // becomes 2 records and the averaging length of 2.9 becomes 3.
  o.LayerShowStart = -3;
  o.LayerShowIncrement = 2.2f;
  o.LayerShowAverage = 2.9f;
  bool error = true;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  EXPECT_EQ(r.LayerShowStart, 0);
  EXPECT_EQ(r.LayerShowIncrement, 2);
  EXPECT_EQ(r.LayerShowAverage, 3);
  const auto lines = Lines(o.OutputName, r.LineWidth);
  // The heading is written with the adjusted start, not with the -3 that was asked for.
  EXPECT_EQ(lines[3].substr(0, 36), "output between     0.00 and     4.00");
}

TEST_F(LayerShowReport, ReversedChainageKeepsTheHeaderLinesInPlace) {
  Write();
  o.ReverseChainage = true;
  bool error = true;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  ASSERT_FALSE(error);
  const auto lines = Lines(o.OutputName, r.LineWidth);
  EXPECT_EQ(lines[0].rfind("layer depths", 0), 0u);
  // Data rows are reversed among themselves, from 4 down to 0, while the title stays the first
  // line of the file.
  EXPECT_EQ(lines[static_cast<std::size_t>(r.HeaderLines)].substr(0, 9), "    4.000");
  EXPECT_EQ(lines.back().substr(0, 9), "    0.000");
  // Only the report is left: the reversal's scratch file is gone.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files += e.is_regular_file();
  // The layer show and the report.
  EXPECT_EQ(files, 2);
}

TEST_F(LayerShowReport, ALineLongerThanItsWidthIsCutWithoutLineEnd) {
  Write();
  o.ReportLayerText = "1";
  // 80 characters do not fit the 70 of a line. It is cut at 72, the width plus the two places of
  // the line end, so the lines after it keep their fixed offsets.
  o.ReportCodeText = std::string(80, 'x');
  bool error = true;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  ASSERT_TRUE(r.Written);
  const auto lines = Lines(o.OutputName, r.LineWidth);
  EXPECT_EQ(lines[1], std::string(72, 'x'));
  EXPECT_EQ(platform::Dialogs::LastText(),
            "number of digits obviously too small - viewing of report may cause "
            "problems on different editors because of missing linefeed");
}

TEST_F(LayerShowReport, FailuresSayWhatAndLeaveTheFilesAsTheyWere) {
  Write();
  {
    std::ofstream old(o.OutputName, std::ios::binary);
    old << "previous report";
  }
  // A missing layer show has to be noticed before the output is opened, because opening it for
  // writing would empty the previous report.
  o.LayerShowFileName = dir.file("MISSING.LAY");
  bool error = false;
  EXPECT_FALSE(WriteLayerShowReport(o, error).Written);
  EXPECT_TRUE(error);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening layershowfile " + o.LayerShowFileName);
  EXPECT_EQ(Slurp(o.OutputName), "previous report");

  o.LayerShowFileName = lay;
  o.OutputName = dir.file("NOFOLDER/R.REP");
  EXPECT_FALSE(WriteLayerShowReport(o, error).Written);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening outputfile " + o.OutputName);

  // Summaries without comment markers on the line: nothing to write, and
  // nothing said.
  o.OutputName = dir.file("S.REP");
  o.SummaryConstructionData = true;
  // The message count is compared, since the last text alone could not show that nothing new was
  // said.
  const std::size_t shown = platform::Dialogs::Shown().size();
  for (bool hooked : {false, true}) {
    // Covers both ways of having no markers: no function connected at all, and a connected one
    // that finds none.
    LayerShowReportHooks.CollectCommentMarkerPositions =
        hooked ? [](const std::string&, bool) { return std::vector<double>{}; }
               : std::function<std::vector<double>(const std::string&, bool)>{};
    EXPECT_FALSE(WriteLayerShowReport(o, error).Written);
    EXPECT_EQ(platform::Dialogs::Shown().size(), shown);
    EXPECT_FALSE(std::filesystem::exists(o.OutputName));
  }
  // SetUp does not reset the hooks, so a test that changes them has to do so before it ends.
  LayerShowReportHooks = TLayerShowReportHooks{};
}

TEST_F(LayerShowReport, DeviceNamesLeadToTheSettingsPathsOnly) {
  Write();
  // Device names are matched without regard to case. A raw path or a port outside the settings
  // gives an empty result and so is not treated as a device.
  EXPECT_EQ(ReportDevicePath("com1"), "/dev/ttyS0");
  EXPECT_EQ(ReportDevicePath("Lpt2"), "/dev/lp1");
  EXPECT_EQ(ReportDevicePath("/dev/ttyS0"), "");
  EXPECT_EQ(ReportDevicePath("COM3"), "");

  // A device that cannot be opened: the message names its path, and nothing
  // is created there.
  DeviceSettings.COM2 = dir.file("no-such-device");
  o.OutputName = "com2";
  bool error = false;
  EXPECT_FALSE(WriteLayerShowReport(o, error).Written);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening outputfile " + DeviceSettings.COM2);
  EXPECT_FALSE(std::filesystem::exists(DeviceSettings.COM2));

  // An existing device gets the report and a form feed, and is not reversed.
  DeviceSettings.COM1 = dir.file("device");
  { std::ofstream(DeviceSettings.COM1).put('\0'); }
  // The file has to exist beforehand, since a missing device is not created. Writing one byte and
  // cutting the file back to 0 makes an empty one.
  std::filesystem::resize_file(DeviceSettings.COM1, 0);
  o.OutputName = "COM1";
  o.ReverseChainage = true;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  EXPECT_TRUE(r.Written && r.ToDevice);
  const std::string bytes = Slurp(DeviceSettings.COM1);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), '\f');
  // The row after the headings, at HeaderLines lines of LineWidth + 2 bytes, is still position 0:
  // output already sent to a device cannot be reordered.
  EXPECT_EQ(bytes.substr(static_cast<std::size_t>(r.HeaderLines * (r.LineWidth + 2)), 9), "    0.000");
}

} // namespace

TEST_F(LayerShowReport, SummaryStretchesRezeroAtTheirMarkerAndDropLayersSeenOnlyAtTheirEdges) {
  // Records 0..10; layer 1 everywhere, layer 2 only at 4 and 7, the first
  // and last record of the stretch between the markers at 3 and 7.
  {
    std::ofstream out(lay, std::ios::binary);
    TLayerShowFileHeader h{};
    h.LayerCount = 100;
    h.VelocityKind = 1;
    h.FormatFlag = 1;
    h.Increment = 1;
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (int k = 0; k <= 10; ++k) {
      TLayerShowRecord r{};
      r.Position = static_cast<float>(k);
      r.Items[0] = {10, 2, 0.1f, 0, {}};
      // Layer 2 gets no interior record in the stretch from 3 to 7, which is what the check for
      // single values looks for.
      if (k == 4 || k == 7) r.Items[1] = {30, 6, 0.12f, 0, {}};
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
  }
  LayerShowReportHooks.CollectCommentMarkerPositions = [](const std::string&, bool) {
    return std::vector<double>{3, 7};
  };
  o.LayerShowEnd = 10;
  o.TraceIncrement = 1;
  o.SummaryConstructionData = true;
  o.CommentMarkers = {{3, "gate"}, {7, "door"}};
  // Writes the report with the two options under test and returns its data rows as numbers.
  const auto rows = [&](bool rezero, bool single) {
    o.SummaryConstructionRezero = rezero;
    o.SummaryConstructionCheckForSingleValues = single;
    bool error = true;
    const TLayerShowReportResult r = WriteLayerShowReport(o, error);
    EXPECT_FALSE(error) << platform::Dialogs::LastText();
    std::vector<std::vector<double>> cells;
    const auto lines = Lines(o.OutputName, r.LineWidth);
    for (std::size_t k = static_cast<std::size_t>(r.HeaderLines); k < lines.size(); ++k) {
      std::vector<double> row;
      // Skips the first field, which holds the comment text and would make std::stod throw. Blank
      // cells are left out in the loop for the same reason.
      std::istringstream fields(lines[k].substr(lines[k].find('\t') + 1));
      for (std::string cell; std::getline(fields, cell, '\t');)
        if (cell.find_first_not_of(" \r\n") != std::string::npos) row.push_back(std::stod(cell));
      cells.push_back(row);
    }
    return cells;
  };
  const auto plain = rows(false, false);
  ASSERT_EQ(plain.size(), 3u);
  // Two markers divide the line into three stretches: start to 3, 3 to 7, and 7 to the end at 10.
  const double starts[] = {0, 3, 7}, ends[] = {3, 7, 10};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_GE(plain[i].size(), 4u);
    EXPECT_DOUBLE_EQ(plain[i][0], starts[i]) << i;
    EXPECT_DOUBLE_EQ(plain[i][1], ends[i]) << i;
  }
  // The cells are start, end, depth of layer 1 and depth of layer 2. Without the check, the two
  // edge records are enough to give layer 2 its depth of 6.
  EXPECT_DOUBLE_EQ(plain[1][3], 6.0); // layer 2 from its two edge records

  // Rezeroed: each stretch from the marker that opened it; single values
  // checked: the layer met only at the edges of its stretch gives 0.
  const auto checked = rows(true, true);
  ASSERT_EQ(checked.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_GE(checked[i].size(), 4u);
    EXPECT_DOUBLE_EQ(checked[i][0], 0.0) << i;
    // After rezeroing the end equals the length of the stretch: 3, 4 and 3.
    EXPECT_DOUBLE_EQ(checked[i][1], ends[i] - starts[i]) << i;
    EXPECT_DOUBLE_EQ(checked[i][2], 2.0) << i;
  }
  EXPECT_DOUBLE_EQ(checked[1][3], 0.0);
  LayerShowReportHooks = TLayerShowReportHooks{};
}

namespace {

// A layer show of records 0..n-1 by 1 with layer 1 at depths d1 and layer 2
// the thicknesses t2 below it, amplitudes alternating +-0.5.
void WriteLayers(const std::string& path, const std::vector<float>& d1, const std::vector<float>& t2) {
  std::ofstream out(path, std::ios::binary);
  TLayerShowFileHeader h{};
  h.LayerCount = 100;
  h.VelocityKind = 1;
  h.FormatFlag = 1;
  h.Increment = 1;
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  for (std::size_t k = 0; k < d1.size(); ++k) {
    TLayerShowRecord r{};
    r.Position = static_cast<float>(k);
    // Amplitudes of alternating sign cancel in the mean but not in the mean of the absolute
    // values, so the two amplitude columns can be told apart.
    const float a = k % 2 ? -0.5f : 0.5f;
    r.Items[0] = {10, d1[k], 0.1f, a, {}};
    // The file stores depths of boundaries, not thicknesses, so the thickness is added to the
    // boundary above: 2 + 3 = 5 in the second record.
    r.Items[1] = {30, d1[k] + t2[k], 0.1f, a, {}};
    out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
}

// Splits a line at the tabs and keeps the numeric cells. Blank cells are dropped, so an index
// counts filled cells and not columns.
std::vector<double> Cells(const std::string& line) {
  std::vector<double> cells;
  std::istringstream fields(line);
  for (std::string cell; std::getline(fields, cell, '\t');)
    if (cell.find_first_not_of(" \r\n") != std::string::npos) cells.push_back(std::stod(cell));
  return cells;
}

// For a line of blanks find_last_not_of returns npos; npos + 1 wraps to 0 and the result is an
// empty string.
std::string Trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(" \r\n") + 1); }

} // namespace

TEST_F(LayerShowReport, StatisticBlocksSummariseEachSectionAndTheWholeLine) {
  const std::vector<float> d1 = {1, 2, 3, 2, 2, 5, 7, 5, 7};
  const std::vector<float> t2 = {3, 3, 3, 3, 3, 1, 2, 3, 4};
  WriteLayers(lay, d1, t2);
  o.LayerShowEnd = 8;
  o.ReportStatisticSummary = true;
  bool error = true;

  // Without marker comments one block after the last row, over all rows.
  TLayerShowReportResult r = WriteLayerShowReport(o, error);
  ASSERT_FALSE(error) << platform::Dialogs::LastText();
  auto lines = Lines(o.OutputName, r.LineWidth);
  // Takes a line by its distance from the first data row. It captures by reference, so it follows
  // r and lines when a later report replaces them.
  const auto at = [&](std::size_t k) { return lines[static_cast<std::size_t>(r.HeaderLines) + k]; };
  // Nine rows and a block of five lines: title, length of the section, column headings and a line
  // for each of the two layers.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(r.HeaderLines + 9 + 5));
  EXPECT_EQ(Trimmed(at(9)), "statistics for");
  EXPECT_EQ(Trimmed(at(10)), "Length of section:     8.000");
  EXPECT_EQ(at(11).substr(0, 70),
            "abs.ampl.\tav.ampl. \tav.thick.\tstd.dev. \tmax.dev. \tnr.cores \tdev.(%)  \t");
  const auto whole1 = Cells(at(12)), whole2 = Cells(at(13));
  ASSERT_EQ(whole1.size(), 7u);
  ASSERT_EQ(whole2.size(), 7u);
  // The mean of the absolute amplitudes, which do not cancel.
  EXPECT_DOUBLE_EQ(whole1[0], 0.5);
  EXPECT_DOUBLE_EQ(whole1[1], 0.056); // 0.5 / 9, three decimals
  EXPECT_DOUBLE_EQ(whole1[4], 3);     // the step from 2 to 5
  EXPECT_DOUBLE_EQ(whole1[5], 0);
  // The largest deviation is taken from the depths 4, 5, 6, 5, 5, 6, 9, 8, 11 with a step of 3;
  // the thicknesses of layer 2 change by 2 at most.
  EXPECT_DOUBLE_EQ(whole2[4], 3); // layer 2's depth steps: 5 -> 6 -> 9 ...

  // With marker comments a block before the row of each marker: "gate" at 4.
  o.ReportMarkerComments = true;
  o.CommentMarkers = {{4, "gate"}};
  r = WriteLayerShowReport(o, error);
  lines = Lines(o.OutputName, r.LineWidth);
  // The marker splits the line, so there are two blocks of five lines among the nine rows.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(r.HeaderLines + 9 + 10));
  EXPECT_EQ(Trimmed(at(4)), "statistics for");
  EXPECT_EQ(Trimmed(at(5)), "Length of section:     4.000");
  // The rows of positions 0 to 3 come first, then the block of the section ending at 4, and only
  // then the row of position 4 with its comment.
  EXPECT_EQ(Trimmed(at(9)).substr(0, 9), "    4.000");
  EXPECT_EQ(Trimmed(at(9)).substr(Trimmed(at(9)).size() - 4), "gate");
  EXPECT_EQ(Trimmed(at(14)), "statistics for gate");
  EXPECT_EQ(Trimmed(at(15)), "Length of section:     4.000");
  const auto first1 = Cells(at(7)), first2 = Cells(at(8)), last1 = Cells(at(17)), last2 = Cells(at(18));
  ASSERT_EQ(first1.size(), 7u);
  ASSERT_EQ(last2.size(), 7u);
  EXPECT_DOUBLE_EQ(first1[1], 0.1); // (0.5 - 0.5 + 0.5 - 0.5 + 0.5) / 5
  // Depths 1, 2, 3, 2, 2 change by 1 at most; the step from 2 to 5 belongs to the next section.
  EXPECT_DOUBLE_EQ(first1[4], 1);
  // The standard deviation comes from the thicknesses, which are 3 in all five rows, although the
  // depths of layer 2 do vary.
  EXPECT_DOUBLE_EQ(first2[3], 0);
  EXPECT_DOUBLE_EQ(last1[4], 3); // from the row before the block

  // The means and deviations as Python's statistics has them: the rows of a
  // block measured against the mean of the section's records (the block
  // at the marker takes the marker's row, the section after it begins there).
  const auto py = Python(
      "import statistics as s, math\n"
      "d=lambda rows, sec: math.sqrt(sum((x-s.mean(sec))**2 for x in rows)/(len(rows)-1))\n"
      "a=[1,2,3,2,2,5,7,5,7]; b=[3,3,3,3,3,1,2,3,4]\n"
      "print(\"%.3f %.3f %.3f %.3f\" % (s.mean(a), s.stdev(a), s.mean(b), s.stdev(b)))\n"
      "print(\"%.3f %.3f\" % (s.mean(a[:5]), s.stdev(a[:5])))\n"
      "print(\"%.3f %.3f %.3f %.3f\" % (s.mean(a[5:]), d(a[5:], a[4:]), s.mean(b[5:]), d(b[5:], b[4:])))");
  if (!py) GTEST_SKIP() << "python3 not available";
  char ours[256];
  // Report cells carry three decimals, so printing them with %.3f restores the same text that
  // Python formats.
  std::snprintf(ours, sizeof ours, "%.3f %.3f %.3f %.3f\n%.3f %.3f\n%.3f %.3f %.3f %.3f\n", whole1[2],
                whole1[3], whole2[2], whole2[3], first1[2], first1[3], last1[2], last1[3], last2[2],
                last2[3]);
  EXPECT_EQ(*py, ours);
}

TEST_F(LayerShowReport, SummaryRowsCarryTheDeviationOfEachStretch) {
  // Stretches 0..3, 4..7 and 8..10 between the markers at 3 and 7.
  const std::vector<float> d1 = {1, 2, 3, 2, 4, 6, 4, 6, 9, 9, 9};
  // The thicknesses repeat within a stretch in a way that makes mean and median differ: 3, 2, 3, 2
  // has the mean 2.5 and the median 2 by the lower-middle rule.
  const std::vector<float> t2 = {1, 1, 1, 1, 3, 2, 3, 2, 5, 5, 5};
  WriteLayers(lay, d1, t2);
  LayerShowReportHooks.CollectCommentMarkerPositions = [](const std::string&, bool) {
    return std::vector<double>{3, 7};
  };
  o.LayerShowEnd = 10;
  o.TraceIncrement = 1;
  o.SummaryConstructionData = true;
  o.SummaryConstructionCheckForSingleValues = false;
  o.CommentMarkers = {{3, "gate"}, {7, "door"}};
  o.ReportThickness = true;
  o.ReportStatisticSummary = true;
  // Writes the report with the current options, checks the headings that are common to all three
  // runs and returns the numeric cells without the comment field.
  const auto run = [&] {
    bool error = true;
    const TLayerShowReportResult r = WriteLayerShowReport(o, error);
    EXPECT_FALSE(error) << platform::Dialogs::LastText();
    const auto lines = Lines(o.OutputName, r.LineWidth);
    EXPECT_EQ(r.LineWidth, 70); // 10 + 2 x 10 + 2 layers x 10, raised to 7 cells
    // A thickness column is followed by its own deviation column, so a row has six numbers: start,
    // end and two pairs.
    EXPECT_EQ(lines[7].substr(0, 60), "comment  \tStart    \tEnd      \tthickness\tstd.dev. \tthickness\t");
    EXPECT_EQ(lines[8].substr(0, 60), "         \t[METER]  \t[METER]  \t[METER]  \t[METER]  \t[METER]  \t");
    // The layer headings spread over the thickness and std.dev. columns.
    EXPECT_EQ(lines[6].substr(0, 51), std::string(9, ' ') + "\t" + std::string(9, ' ') + "\t" +
                                          std::string(9, ' ') + "\tlayer   1\t\tlayer   2\t");
    std::vector<std::vector<double>> rows;
    for (std::size_t k = static_cast<std::size_t>(r.HeaderLines); k < lines.size(); ++k)
      rows.push_back(Cells(lines[k].substr(lines[k].find('\t') + 1)));
    return rows;
  };
  auto rows = run();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows)
    ASSERT_EQ(row.size(), 6u);
  // Python gets the values of the three stretches directly. The first one, depths 1, 2, 3, 2, has
  // the mean 2.000 and the deviation 0.816.
  const auto py = Python("import statistics as s\n"
                         "for a, b in (([1,2,3,2],[1,1,1,1]), ([4,6,4,6],[3,2,3,2]), ([9,9,9],[5,5,5])):\n"
                         "  print(\"%.3f %.3f %.3f %.3f\" % (s.mean(a), s.stdev(a), s.mean(b), s.stdev(b)))");
  // A missing python3 leaves out this comparison alone; the median checks below do not need it and
  // still run.
  if (py) {
    std::string ours;
    for (const auto& row : rows) {
      char line[128];
      std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f\n", row[2], row[3], row[4], row[5]);
      ours += line;
    }
    EXPECT_EQ(*py, ours);
  }

  // "med": layer 2's thickness is the median of its thicknesses (2 of
  // 2, 2, 3, 3), or from the median depths 4 and 7 when calculated.
  o.SummaryAverage = 1;
  rows = run();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows[1][4], 2);
  // The option changes where the thickness comes from. The stretch has depths 4, 6, 4, 6 and 7, 8,
  // 7, 8 with the medians 4 and 7, so the thickness is 7 - 4 = 3 and no longer the median
  // thickness of 2.
  o.SummaryConstructionCalculateThicknesses = true;
  rows = run();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows[1][2], 4);
  EXPECT_DOUBLE_EQ(rows[1][4], 3);
  LayerShowReportHooks = TLayerShowReportHooks{};
}

TEST_F(LayerShowReport, LayerCodesAndCommentsHeadTheReport) {
  Write();
  o.ReportComments = true;
  o.CommentLines = {"site A", "day 2"};
  o.ReportLayerCodes = true;
  // A list shorter than the layers is allowed: the missing name leaves a blank cell, so the
  // columns after it keep their places.
  o.LayerCodeTexts = {"sand"}; // layer 2 has no name
  o.ReportVelocity = true;
  bool error = true;
  const TLayerShowReportResult r = WriteLayerShowReport(o, error);
  ASSERT_TRUE(r.Written);
  const auto lines = Lines(o.OutputName, r.LineWidth);
  // The two comment lines move the title to index 2, and the row of layer names adds one more
  // line, so the column headings move from index 7 to index 10.
  EXPECT_EQ(r.HeaderLines, 12);
  EXPECT_EQ(Trimmed(lines[0]), "site A");
  EXPECT_EQ(Trimmed(lines[1]), "day 2");
  EXPECT_EQ(lines[2].rfind("layer depths", 0), 0u);
  // With depth and velocity for a layer, its heading stands over the first of the two columns. The
  // row of names below uses the same spacing.
  EXPECT_EQ(lines[8].substr(0, 40), "         \tlayer   1\t\tlayer   2\t         ");
  EXPECT_EQ(lines[9].substr(0, 40), "         \tsand     \t\t         \t         ");
  EXPECT_EQ(lines[10].rfind("Position \tdepth    \tvelocity \tdepth    \t", 0), 0u);
}
