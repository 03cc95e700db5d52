// The rewrite every trace-header import goes through, the geometry tables,
// topography and column times, and the small coordinate services, on small
// profiles and text fixtures.
#include "geometry/GeometryFileImport.h"
#include "geometry/ProfileCoordinates.h"
#include "geometry/TopographyImport.h"
#include "geometry/TraceHeaderImport.h"

#include "datafile/FileHeader.h"
#include "datafile/ProfileRange.h"
#include "model/Settings.h"
#include "platform/Dialogs.h"
#include "platform/FileFaults.h"
#include "support/SyntheticProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

using testsupport::ReadAllBytes;

// Each test writes a small profile into its own temporary folder, runs one import on it and reads
// the file back to compare. Write sets the member file and Read reads that same file, so Write has
// to come first; a further Write gives a fresh profile without the changes of the import before.
class GeometryImport : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::ResetProfileGlobals();
    // The rewrite is expected to put its working file DUMMY.DAT into this folder.
    Settings.ProjectDirectory = dir.str();
    GeometryImportHooks = TGeometryImportHooks{};
  }
  // A failed ASSERT leaves a test early; without this its fault hook would go on failing file
  // operations in later tests.
  void TearDown() override { platform::faults::SetFaultHook({}); }
  // Traces at 0, 0.5, 1 ...; receiver z = 7 marks what the imports keep.
  std::string Write(int traces = 5) {
    testsupport::TSyntheticProfile p;
    p.Folder = dir.str();
    p.Traces = traces;
    p.Trace = [](int t, TTraceHeaderRecord& h) {
      h.ReceiverZ = 7;
      h.ShotZ = 7;
      // Differs for each trace, so a reader can be checked for the right one: trace 2 has 102.
      h.TimeCollect = 100 + t;
    };
    file = testsupport::WriteSyntheticProfile(p);
    return file;
  }
  std::string Text(const std::string& name, const std::string& text) {
    testsupport::WriteText(dir.file(name), text);
    return dir.file(name);
  }
  std::vector<testsupport::TTraceCopy> Read() { return testsupport::ReadSyntheticProfile(file, true); }
  testsupport::TempDir dir;
  std::string file;
};

TEST_F(GeometryImport, RewriteKeepsEveryRecordAndSampleAndChangesOnlyTheNamedField) {
  Write(6);
  const auto before = Read();
  TTraceHeaderRewrite r;
  // The callback gets trace numbers from 1, while the vectors below count from 0; hence k + 1 in
  // the expectation.
  r.Change = [](std::int32_t i, TTraceHeaderRecord& h) { h.ShotY = 10.0 * i; };
  ASSERT_TRUE(RewriteTraceHeaders(file, r)) << platform::Dialogs::LastText();
  const auto after = Read();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k) {
    // The unary plus hands the macro a copy of the value instead of a reference to the record's
    // field.
    EXPECT_DOUBLE_EQ(+after[k].Header.ShotY, 10.0 * (k + 1));
    TTraceHeaderRecord a = after[k].Header;
    // With the one intended change put back, the whole record must be equal byte for byte, so a
    // change in any other field is caught without naming it.
    a.ShotY = before[k].Header.ShotY;
    EXPECT_EQ(std::memcmp(&a, &before[k].Header, sizeof a), 0) << k;
    EXPECT_EQ(after[k].Samples, before[k].Samples) << k;
  }
  EXPECT_EQ(TraceIo.OutputDataFileName, dir.file("DUMMY.DAT"));
}

TEST_F(GeometryImport, AWriteFailureInEitherPassLeavesTheProfileByteForByte) {
  for (const auto op : {platform::faults::TFileOp::DataWrite, platform::faults::TFileOp::Rename}) {
    Write(5);
    const auto data = ReadAllBytes(file);
    const auto parameters = ReadAllBytes(ParameterFileNameOf(file));
    // Counts only operations of the kind under test, since the comparison before && stops the
    // increment for others. With DataWrite the fault comes after two of five traces are written;
    // with Rename all the data is already written.
    int seen = 0;
    platform::faults::SetFaultHook([op, &seen](platform::faults::TFileOp o, const std::string&) {
      // The third trace written, or the renaming of the finished file.
      return o == op && ++seen == (op == platform::faults::TFileOp::DataWrite ? 3 : 1);
    });
    bool failed = false;
    ImportGeometryFile(failed, file, Text("G.DST", "1 10 1 1\n5 50 5 5\n"), true);
    // Must go before the loop body ends, because the hook holds a reference to seen.
    platform::faults::SetFaultHook({});
    EXPECT_TRUE(failed);
    // Proves the faulty operation was reached, so the import did not fail earlier for another
    // reason.
    EXPECT_GE(seen, 1);
    EXPECT_EQ(ReadAllBytes(file), data);
    EXPECT_EQ(ReadAllBytes(ParameterFileNameOf(file)), parameters);
  }
}

// A second line open in the 2D window has a parameter file of its own: the
// import reads the profile's, so it rewrites all of its traces.
TEST_F(GeometryImport, ASecondLineOpenElsewhereDoesNotChangeTheProfilesLayout) {
  testsupport::TSyntheticProfile second;
  second.Folder = dir.str();
  second.Name = "SECOND.DAT";
  second.Traces = 2;
  const std::string other = testsupport::WriteSyntheticProfile(second);
  Write(5);
  const auto before = Read();
  // Points to a layout of two traces. An import that took its layout from here would not carry all
  // five traces over, which the size and the samples of the last trace would show.
  Header.SecondParameterFileName = ParameterFileNameOf(other);
  bool failed = true;
  ImportGeometryFile(failed, file, Text("G.DST", "1 10 1 1\n5 50 5 5\n"), true);
  EXPECT_FALSE(failed) << platform::Dialogs::LastText();
  const auto after = Read();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.back().Samples, before.back().Samples);
}

// The columns are trace, distance, shot x and y, receiver x and y, then the heights. Missing
// receiver columns take the shot of the same line, missing shot columns the values of the line
// before. Expected values of 7 for ShotZ, or a distance of 0.5 for trace 2 and 1.5 for trace 4,
// are those Write gave and mean the field was left alone. In the TraceCount row, five lines for
// trace 1 use up the five allowed, so the sixth is never applied.
TEST_F(GeometryImport, GeometryLinesByTraceNumber) {
  struct TCase {
    const char* Name;
    const char* Text;
    int Trace;
    double Distance, ShotX, ShotY, ReceiverX, ReceiverY, ShotZ;
  } cases[] = {
      {"all columns", "1 10 1 2 3 4 5 6\n", 1, 10, 1, 2, 3, 4, 5},
      {"receiver from this shot", "1 10 1 2 3 4\n3 30 7 8\n", 3, 30, 7, 8, 7, 8, 7},
      {"shot from the line before", "1 10 1 2\n2 20\n", 2, 20, 1, 2, 1, 2, 7},
      {"trailing blanks end the line", "1 10 1 2  \t\n2 20 3 4 5 6\n", 1, 10, 1, 2, 1, 2, 7},
      {"later line overwrites", "2 7\n2 9 1 1\n", 2, 9, 1, 1, 1, 1, 7},
      {"only TraceCount lines", "1 1\n1 1\n1 1\n1 1\n1 1\n2 5\n", 2, 0.5, 0, 0, 0, 0, 7},
      {"unset mark keeps the distance", "2 1e-10 5 6\n", 2, 0.5, 5, 6, 5, 6, 7},
      {"zero distances: shot to receiver", "1 0 0 0 3 4\n", 1, 5, 0, 0, 3, 4, 7},
      {"trace out of range skipped", "9 10 1 1\n", 4, 1.5, 0, 0, 0, 0, 7},
  };
  for (const TCase& c : cases) {
    // A new profile for each row, as otherwise values from the previous row would pass for kept
    // ones.
    Write(5);
    bool failed = true;
    ImportGeometryFile(failed, file, Text("G.DST", c.Text), false);
    ASSERT_FALSE(failed) << c.Name << ": " << platform::Dialogs::LastText();
    const TTraceHeaderRecord h = Read()[static_cast<std::size_t>(c.Trace - 1)].Header;
    EXPECT_DOUBLE_EQ(+h.Distance, c.Distance) << c.Name;
    EXPECT_DOUBLE_EQ(+h.ShotX, c.ShotX) << c.Name;
    EXPECT_DOUBLE_EQ(+h.ShotY, c.ShotY) << c.Name;
    EXPECT_DOUBLE_EQ(+h.ReceiverX, c.ReceiverX) << c.Name;
    EXPECT_DOUBLE_EQ(+h.ReceiverY, c.ReceiverY) << c.Name;
    EXPECT_DOUBLE_EQ(+h.ShotZ, c.ShotZ) << c.Name;
  }
}

TEST_F(GeometryImport, InterpolationFillsTheTracesBetweenTheNamedOnes) {
  Write(5);
  Settings.CommentMarkerGpsFile = 1;
  bool failed = true;
  ImportGeometryFile(failed, file, Text("G.DST", "1 0 0 0\n5 4 8 0\n"), true);
  ASSERT_FALSE(failed);
  const auto t = Read();
  for (int i = 1; i <= 5; ++i) {
    // Four steps lie between traces 1 and 5, so the distance grows by 4 / 4 = 1 and shot x by 8 /
    // 4 = 2. The file has no receiver columns, so the midpoints follow the shots.
    EXPECT_NEAR(+t[i - 1].Header.Distance, i - 1, 1e-9) << i;
    EXPECT_NEAR(+t[i - 1].Header.ShotX, 2.0 * (i - 1), 1e-9) << i;
    EXPECT_NEAR(+t[i - 1].Header.CmpX, 2.0 * (i - 1), 1e-9) << i;
    // With CommentMarkerGpsFile set, the traces named in the file get the marker and the
    // interpolated ones between them do not.
    EXPECT_EQ(+t[i - 1].Header.Marker, i == 1 || i == 5 ? 102 : 0) << i;
  }
}

TEST_F(GeometryImport, GeometryByDistanceInterpolatesAndExtrapolatesAtBothEnds) {
  Write(5); // nominal positions 0 .. 2
  Settings.CommentMarkerGpsFile = 1;
  bool failed = true;
  // The third line goes back and is dropped.
  ImportGeometryFileByDistance(failed, file,
                               Text("G.DST", "0 0.25 10 0\n0 1.0 17.5 1\n0 0.75 999 0\n0 1.25 20 0\n"));
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = Read();
  // The remaining lines place x = 10 at 0.25, 17.5 at 1.0 and 20 at 1.25, a slope of 10 per metre.
  // The trace at 0.5 gets 10 + 0.25 * 10 = 12.5; the one at 0, before the first line, 10 - 0.25 *
  // 10 = 7.5; the one at 2, past the last, 20 + 0.75 * 10 = 27.5.
  const double x[] = {7.5, 12.5, 17.5, 22.5, 27.5};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(+t[i].Header.ShotX, x[i], 1e-9) << i;
    EXPECT_NEAR(+t[i].Header.Distance, 0.5 * i, 1e-9) << i;
    EXPECT_DOUBLE_EQ(+t[i].Header.ReceiverZ, 7) << i; // no z columns: kept
  }
  EXPECT_DOUBLE_EQ(+t[2].Header.ShotY, 1); // the exact hit takes its line unchanged
  EXPECT_EQ(+t[2].Header.Marker, 102);
  // This trace was extrapolated and matches no line, so it gets no marker.
  EXPECT_EQ(+t[0].Header.Marker, 0);
}

TEST_F(GeometryImport, GeometryByDistanceRefusesFilesItCannotUse) {
  // The second text has two lines, but its distance falls from 3 to 2; the line going back is
  // dropped and the single one left is too few. A null Message stands for the reading error, whose
  // text ends with the file name and so cannot be a constant here.
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {{"1 0 1 1\n2 0 2 2\n", "all distancies within ASCII-file are 0"},
               {"1 3 1 1\n2 2 2 2\n", "number of lines within geometry file must be grreater than 1"},
               {"1 3 x 1\n", nullptr}};
  for (const auto& c : cases) {
    Write(5);
    const auto before = ReadAllBytes(file);
    bool failed = false;
    ImportGeometryFileByDistance(failed, file, Text("G.DST", c.Text));
    EXPECT_TRUE(failed);
    EXPECT_EQ(platform::Dialogs::LastText(),
              c.Message ? std::string(c.Message)
                        : "error during reading from geometry file " + dir.file("G.DST"));
    EXPECT_EQ(ReadAllBytes(file), before);
  }
  bool failed = false;
  ImportGeometryFile(failed, file, dir.file("NONE.DST"), false);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "error during opening geometry file " + dir.file("NONE.DST"));
}

TEST_F(GeometryImport, TopographyHeightsAndTheSurfaceLayout) {
  const std::vector<TTopographyPoint> points = {{0, 10}, {10, 20}};
  // Outside the surveyed points the height of the nearest end holds, with no extrapolation: 10
  // before the start, 20 past the end.
  EXPECT_DOUBLE_EQ(TopographyHeightAt(points, -5), 10);
  EXPECT_DOUBLE_EQ(TopographyHeightAt(points, 2.5), 12.5);
  EXPECT_DOUBLE_EQ(TopographyHeightAt(points, 10), 20);
  EXPECT_DOUBLE_EQ(TopographyHeightAt(points, 50), 20);

  Write(3);
  TTopographyOptions o;
  o.UpdateShotZ = o.UpdateReceiverZ = true;
  bool failed = true;
  ImportTopography(failed, file, Text("T.TOP", "10 20\n0 10\n\nbad line\n"), o); // sorted by x
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  auto t = Read();
  // Trace 3 lies at 1 m, a tenth of the way from height 10 to 20. The blank line and the one
  // without numbers are passed over.
  EXPECT_DOUBLE_EQ(+t[2].Header.ShotZ, 11); // nominal position 1
  EXPECT_DOUBLE_EQ(+t[2].Header.ReceiverZ, 11);

  // A 45 degree slope: 7.0711 along the surface is (5, 5); 0 stays at x = 0;
  // beyond the surveyed end the line goes on level.
  Write(3);
  // Sets shot x of the three traces to the distances along the surface that UseHeaderX makes the
  // import read.
  RewriteTraceHeaders(file, {.Change = [](std::int32_t i, TTraceHeaderRecord& h) {
                        h.ShotX = i == 1 ? 7.0710678 : i == 2 ? 0 : 14.142136 + 3;
                      }});
  o = {};
  o.UpdateShotZ = o.ApplyXZTopography = o.UseHeaderX = true;
  ImportTopography(failed, file, Text("T.TOP", "0 0\n10 10\n"), o);
  ASSERT_FALSE(failed);
  t = Read();
  EXPECT_NEAR(+t[0].Header.ShotX, 5, 1e-6);
  EXPECT_NEAR(+t[0].Header.ShotZ, 5, 1e-6);
  EXPECT_NEAR(+t[1].Header.ShotX, 0, 1e-12);
  EXPECT_NEAR(+t[1].Header.ShotZ, 0, 1e-12);
  // The slope is 14.142136 long and ends at (10, 10); the 3 m left over run level, giving x = 13
  // at height 10.
  EXPECT_NEAR(+t[2].Header.ShotX, 13, 1e-5);
  EXPECT_NEAR(+t[2].Header.ShotZ, 10, 1e-9);
}

TEST_F(GeometryImport, TopographyWithoutPointsOrWithoutZeroSaysSo) {
  Write(3);
  const auto before = ReadAllBytes(file);
  TTopographyOptions o;
  o.UpdateShotZ = true;
  bool failed = false;
  ImportTopography(failed, file, Text("T.TOP", "\nno numbers\n"), o);
  EXPECT_TRUE(failed);
  EXPECT_EQ(platform::Dialogs::LastText(), "no topography point within " + dir.file("T.TOP"));
  EXPECT_EQ(ReadAllBytes(file), before);
  o.ApplyXZTopography = true;
  ImportTopography(failed, file, Text("T.TOP", "1 4\n3 6\n"), o);
  // Only the layout along the surface needs a point at x = 0. The import reports that and still
  // succeeds, and trace 3 at 1 m gets the height 4 of the first point.
  EXPECT_FALSE(failed); // the elevations are still set
  EXPECT_EQ(platform::Dialogs::Shown().back().Text, "xz topography must have a value at x=0");
  EXPECT_DOUBLE_EQ(+Read()[2].Header.ShotZ, 4);
}

TEST_F(GeometryImport, ColumnTimesOfTheWantedChannelInterpolated) {
  Write(4);
  // channel, trace from 0, ..., time hhmmss.s in column 8
  const char* table = "header\n"
                      "1 0 x x x x x 130.5\n"
                      "2 1 x x x x x 999999\n"
                      "1 2 x x x x x 132.5\n";
  TColumnTable c;
  c.Channel = 1;
  bool failed = true;
  ImportTraceTimesFromColumns(failed, file, Text("INFO.txt", table), c);
  ASSERT_FALSE(failed) << platform::Dialogs::LastText();
  const auto t = Read();
  // 130.5 reads as 1 minute 30.5 seconds, so 90.5 s, and 132.5 as 92.5 s. The row of channel 2
  // must not count: trace 2 gets the mean 91.5, and trace 4 continues the line to 93.5.
  const double seconds[] = {90.5, 91.5, 92.5, 93.5};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(+t[i].Header.TimeCollect, seconds[i], 1e-9) << i;
}

TEST_F(GeometryImport, ColumnGapsBetweenAndBeyondKnownRows) {
  std::vector<std::int32_t> known(10, 0);
  std::vector<double> v(10, 0);
  // A known row holds its own number counted from 1, and 0 marks a gap. Rows 2 and 5 differ by 30
  // over three steps, so row 1 gets 20 - 10 = 10; rows 5 and 9 differ by 20 over four, so row 10
  // gets 70 + 5 = 75. Filled gaps are marked as known afterwards.
  known[1] = 2, v[1] = 20;
  known[4] = 5, v[4] = 50;
  known[8] = 9, v[8] = 70;
  InterpolateColumnGaps(known, v);
  EXPECT_DOUBLE_EQ(v[0], 10); // from rows 2 and 5
  EXPECT_DOUBLE_EQ(v[2], 30);
  EXPECT_DOUBLE_EQ(v[6], 60);
  EXPECT_DOUBLE_EQ(v[9], 75); // from rows 5 and 9
  for (int r = 0; r < 10; ++r)
    EXPECT_EQ(known[r], r + 1);

  // One known row gives no slope, so neither the values nor the marks may change.
  std::vector<std::int32_t> one(4, 0);
  std::vector<double> w = {1, 2, 3, 4};
  one[2] = 3;
  InterpolateColumnGaps(one, w);
  EXPECT_EQ(w, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(one, (std::vector<std::int32_t>{0, 0, 3, 0}));
}

TEST_F(GeometryImport, DirectionRangeGoesToTheCoordinatesOfTheDirection) {
  Header = THeaderGlobals{};
  Header.TraceCount = 5;
  Header.TraceIncrement = 2;
  Header.ProfileDirection = "Y";
  Header.ProfileConstantDirection = "X";
  // The range fits the header: five traces 2 apart span 8, from 3 to 11.
  SetProfileDirectionRange(3, 11);
  EXPECT_DOUBLE_EQ(Header.YStart, 3);
  EXPECT_DOUBLE_EQ(Header.YEnd, 11);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileStart, 3);
  EXPECT_DOUBLE_EQ(ProfileRange.ProfileEnd, 11);
  Header.ProfileDirection = "Z";
  SetProfileDirectionRange(1, 9);
  EXPECT_DOUBLE_EQ(Header.ZStart, 1);
}

TEST_F(GeometryImport, RangeWarningForLinesSpanningMoreAcrossThanAlong) {
  const struct {
    std::int32_t Type;
    const char *Along, *Across;
    bool Warns;
  } cases[] = {{0, "X", "Y", true},
               {7, "Y", "X", true},
               {4, "Z", "Y", true},
               {1, "X", "Y", false},
               {0, "X", "-", false}};
  for (const auto& c : cases) {
    // Empties the list of shown dialogs, so that a warning from an earlier row does not count for
    // this one.
    platform::Dialogs::Reset();
    platform::Dialogs::EnableTestMode();
    Header = THeaderGlobals{};
    Header.DataType = c.Type;
    Header.ProfileDirection = c.Along;
    Header.ProfileConstantDirection = c.Across;
    Header.XStart = 0, Header.XEnd = 2;
    Header.YStart = 0, Header.YEnd = 1;
    Header.ZStart = 0, Header.ZEnd = 1;
    // Makes the across axis the longer one in every row: 5 against 2 along x, otherwise x = 5
    // against y = 1, or y = 1 against z = 0.5. The two rows without a warning thus differ by their
    // data type or the missing across axis, not by their extents.
    if (c.Along[0] == 'X')
      Header.YEnd = 5;
    else
      Header.XEnd = 5, Header.ZEnd = 0.5;
    CheckProfileCoordinateRanges();
    EXPECT_EQ(!platform::Dialogs::Shown().empty(), c.Warns) << c.Type << c.Along << c.Across;
  }
}

TEST_F(GeometryImport, SingleTraceReadersStayInsideTheFile) {
  Write(3);
  // Values no trace of this file would give, so the checks can tell a kept distance from one that
  // was read. For trace 0 the sample value is set to 0 while the distance stays.
  float distance = 42, value = 9;
  ReadTraceSampleAndDistanceSingle(file, 0, 1, distance, value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(distance, 42);
  ReadTraceSampleAndDistanceSingle(file, 2, Header.SamplesPerTrace + 1, distance, value);
  EXPECT_EQ(distance, 42);
  ReadTraceSampleAndDistanceSingle(file, 3, 2, distance, value);
  EXPECT_FLOAT_EQ(distance, 1);
  EXPECT_FLOAT_EQ(value, testsupport::DefaultSample(3, 2));
  ReadOneTraceOfFile(file, 2);
  EXPECT_DOUBLE_EQ(+TraceIo.TraceHeader().TimeCollect, 102);
  // The header buffer still holds trace 2 from the call before.
  ReadOneTraceOfFile(file, 4); // beyond the file: nothing read
  EXPECT_DOUBLE_EQ(+TraceIo.TraceHeader().TimeCollect, 102);
}

} // namespace
